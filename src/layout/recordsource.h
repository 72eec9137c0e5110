#pragma once
// The record a command is for, handed to the engine as a value. The front
// that starts a print, a listing or a layout read (the details page's Print,
// the record list, the booking page's documents, the print keys) reads its
// boxes once into a RecordSource; the engine answers query codes such as
// "%<itemfield0>" from it and never reads a window control. What the engine
// shows on the page that started the command goes back up through one
// interface, RecordPage, which start-up installs.
#include "state/labelrun.h"
#include "state/wiring.h"

#include <QHash>
#include <QString>
#include <functional>

namespace parselabels {

class RecordSource {
public:
    // Answers a code the source does not hold as a value (a tool's or a
    // test's own page); the front of the program fills values only.
    using Lookup = std::function<QString(const QString &code)>;

    RecordSource() = default;
    // A source of a page: page is the main window's page the command
    // started on (2 the label editor, 3 the record list, 0 none).
    explicit RecordSource(int page, Lookup lookup = {}) : m_page(page), m_window(true), m_lookup(std::move(lookup)) {}

    // The page the command started on; 0 without a window.
    int page() const { return m_page; }
    // False for the source of no window: a data text that names a box of
    // the page then fails instead of reading an empty one.
    bool hasWindow() const { return m_window; }

    // Values by code, codes matched ignoring case:
    //   "search"         the find field's text
    //   "itemfieldN"     the shown item's field N (its box on the details page)
    //   "userfieldN"     the shown user's field N
    //   "entryN"         the print entries (N 0 and 1 the first label across
    //                    and down, 2 and 3 the custom values, 5 on the
    //                    record list's criteria)
    //   "copies"         the copies of each label
    void set(const QString &code, const QString &value) { m_values.insert(code.toLower(), value); }
    QString value(const QString &code) const
    {
        const auto it = m_values.constFind(code.toLower());
        if (it != m_values.constEnd())
            return *it;
        return m_lookup ? m_lookup(code) : QString();
    }
    QString entry(int n) const { return value(QStringLiteral("entry%1").arg(n)); }
    QString itemField(int n) const { return value(QStringLiteral("itemfield%1").arg(n)); }
    QString userField(int n) const { return value(QStringLiteral("userfield%1").arg(n)); }

private:
    int m_page = 0;
    bool m_window = false;
    QHash<QString, QString> m_values;
    Lookup m_lookup;
};

// The record list page's criteria rows (up to six, from the print-time
// entry definitions of header fields 12 to 17): row r has a caption and an
// entry, whose number in the page's entries is kCriteriaEntryFirst + r.
inline constexpr int kCriteriaEntryFirst = 5;

// The page that starts a command, as the engine reaches it: what it shows
// now, read once into a value, and the few things the engine shows on it.
class RecordPage {
public:
    virtual ~RecordPage() = default;
    // What the page shows now.
    virtual RecordSource shownRecord() = 0;
    // Only the page shown now; a page that can answer it without reading
    // every box overrides it (the loader and the header ask it often).
    virtual int shownPage() { return shownRecord().page(); }
    // The record list's criteria rows: whether row r's caption and entry
    // are set visible, and filling row r (its caption and the entry's
    // starting value), showing it when show is set.
    virtual bool criteriaCaptionShown(int row) = 0;
    virtual bool criteriaEntryShown(int row) = 0;
    virtual void fillCriteriaRow(int row, const QString &caption, const QString &entry, bool show) = 0;
    // The record list's place (top and height).
    virtual void placeRecordList(int top, int height) = 0;
    // The data file's "Choose File" button, shown for a CSV layout.
    virtual void showChooseDataFile(bool shown) = 0;
    // A list layout's title over the record list.
    virtual void showReportTitle(const QString &title) = 0;
    // A quantity line's copies became the page's copies of each label.
    virtual void keepCopies(const QString &copies) = 0;
};
// Until start-up installs the main window's: no window (page 0, nothing
// shown, nothing kept); a data text that names a box then fails.
wiring::Slot<RecordPage> &recordpage();

// The record source a run answers from: the one its front handed it
// (run.record), else what the page shows now.
RecordSource shownRecord(const RunState &run);
// shownRecord(run).page(), without reading the page's boxes.
int shownPage(const RunState &run);

} // namespace parselabels
