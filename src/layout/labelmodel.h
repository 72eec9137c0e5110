#pragma once
// The layout as objects: a layout (sheet geometry, query, data source, title,
// print-time fields, headings, named sections), its sections, its elements
// and its print-time fields, read from layout text in either form (the older
// form every producer writes, and the versioned form "<Vers=" that Save
// writes), and the layout's own records (layout/korvanerecordset.h).
//
// An open reads its file once into the open layout's document
// (label/document.h); the layout object of that open is made from the
// same text, held by the document, and its elements view the document's
// lines (viewDocument), so the typed form the rest of the program reads and
// the lines the engine walks and the writer writes are one. Readers never
// report
// malformed text: missing markers give empty values, missing header fields
// keep the start values, text that is no number reads 0.
#include "state/dictionary.h"
#include "db/database.h"
#include "layout/korvanerecordset.h"
#include "state/lengths.h"

#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CSVRecordSet;
namespace label {
class Document;
struct LayoutSource;
}
namespace parselabels {
struct OpenLayout;
struct RunState;
}

namespace LabelManager {

using lengths::LengthPair;
using lengths::Millimetres;
using lengths::Pixels;

// One element of a section: kind, rotation, data text, geometry in
// millimetres with pixel twins kept in step by the setters, and every other
// pair of its line in a dictionary (keys ignore letter case and keep the
// order they were first stored in, so a line is written back in its order).
//
// An element of the open layout views its line in the open layout's document
// (viewLine): it reads its values from that line's fields, read again only
// when the line's text has changed, so an edit through the document shows
// at once; its setters change the field they stand for in that line through
// the document, so the document's writer writes them, and the other fields
// stay as they were. An element made from a line of its own (a layout read
// apart from the open one, the text constructor) or from values holds them
// itself.
class KorvaneLabelItem {
public:
    KorvaneLabelItem() = default;
    // The element reader: one element line.
    explicit KorvaneLabelItem(const QString &line);
    KorvaneLabelItem(const QString &type, Pixels x, Pixels y, Pixels width, Pixels height, const QString &data);

    // The kind ("<Kind" of the line), the rotation ("<Kind=N."), the data
    // text and the other pairs.
    QString type() const { return values().type; }
    void setType(const QString &kind);
    int rotation() const { return values().rotation; }
    void setRotation(int degrees);
    QString data() const { return values().data; }
    void setData(const QString &text);
    const Dictionary &properties() const { return values().properties; }
    // Adds the pair or replaces its value (keeping its place and spelling).
    void setProperty(const QString &key, const QString &value);
    // Takes the pair out of the element (and out of its line); false when
    // the element has no such pair.
    bool removeProperty(const QString &key);

    Millimetres x() const { return values().x.mm; }
    Millimetres y() const { return values().y.mm; }
    Millimetres width() const { return values().width.mm; }
    Millimetres height() const { return values().height.mm; }
    Millimetres right() const { return values().right.mm; }
    Millimetres bottom() const { return values().bottom.mm; }
    Pixels xPx() const { return values().x.px; }
    Pixels yPx() const { return values().y.px; }
    Pixels widthPx() const { return values().width.px; }
    Pixels heightPx() const { return values().height.px; }
    Pixels rightPx() const { return values().right.px; }
    Pixels bottomPx() const { return values().bottom.px; }

    // x and width refresh right; y and height refresh bottom; right and
    // bottom set width and height.
    void setX(Millimetres v) { setLength(Length::X, v); }
    void setXPx(Pixels p) { setLength(Length::X, p); }
    void setY(Millimetres v) { setLength(Length::Y, v); }
    void setYPx(Pixels p) { setLength(Length::Y, p); }
    void setWidth(Millimetres v) { setLength(Length::Width, v); }
    void setWidthPx(Pixels p) { setLength(Length::Width, p); }
    void setHeight(Millimetres v) { setLength(Length::Height, v); }
    void setHeightPx(Pixels p) { setLength(Length::Height, p); }
    void setRight(Millimetres v) { setWidth(v - x()); }
    void setBottom(Millimetres v) { setHeight(v - y()); }

    // The text stored under the key (letter case ignored), else empty.
    QString GetProperty(const QString &key) const;
    // The pixel rectangle as drawn: width and height exchanged when turned.
    QRect Rect() const;
    void SetRect(const QRectF &r);
    // The element line in the versioned form, without a line end.
    QString StringValue() const;

    // ---- The document line the element views ----
    // From now on the element reads and writes the line with that id in the
    // document (label::Document::itemId/headerId); the line it was made from
    // is let go. When the line leaves the document the element keeps the
    // values it read last. A line the document does not hold changes
    // nothing.
    void viewLine(label::Document *document, quint64 line);
    label::Document *viewedDocument() const { return mdoc; }
    quint64 viewedLine() const { return mdoc ? mid : 0; }

    // The values as read from a line, and where in the line each came from.
    struct Values {
        QString type;
        int rotation = 0;
        QString data;
        Dictionary properties;
        lengths::LengthPair x, y, width, height, right, bottom;

        bool turned() const { return rotation == 90 || rotation == 270; }
        void refreshRight() { right = x + (turned() ? height : width); }
        void refreshBottom() { bottom = y + (turned() ? width : height); }
    };

private:
    friend class KorvaneLabelLayout;
    enum class Length { X, Y, Width, Height };
    // The values, read again first when the viewed line's text changed (or,
    // for an element made from a line of its own, read on first use).
    const Values &values() const;
    // Millimetres or Pixels.
    template <class Unit> void setLength(Length which, Unit v);
    void lengthWritten(Length which);
    // Field `key` of the viewed line becomes key=value (the line's pieces
    // that gave the value now, "Data" all of a quoted value's pieces).
    void writeField(const QString &key, const QString &value);
    void writeKind();

    mutable Values mv;
    // The line the element was made from, not read yet (empty when read).
    mutable QString mline;
    mutable bool munread = false;
    // The viewed line and the fields its values were read from.
    mutable label::Document *mdoc = nullptr;
    mutable quint64 mid = 0;
    mutable int mhint = -1;
    mutable QStringList mread;
};
using ItemPtr = std::shared_ptr<KorvaneLabelItem>;

// One named band of a layout with its height and elements. A section of the
// open layout whose opening line is a line of the document ("<Name=height>")
// views it as its elements view theirs: its height is read from that line
// and setHeight writes it there. A section the reader makes up (the older
// form's header and body) holds its height itself.
class KorvaneLabelSection {
public:
    KorvaneLabelSection() = default;
    // The section's block: opening line "<Name=height>", element lines,
    // closing line "</Name>" (comment lines "#..." and empty lines skipped).
    explicit KorvaneLabelSection(const QString &text);

    QString Title;
    std::vector<ItemPtr> items;

    Millimetres Height() const { return height().mm; }
    Pixels HeightPx() const { return height().px; }
    void setHeight(Millimetres h);
    void setHeightPx(Pixels p);

    // The block again, every line ended by CR.
    QString StringValue() const;

    // The document line of the opening line, as KorvaneLabelItem::viewLine.
    void viewLine(label::Document *document, quint64 line);
    quint64 viewedLine() const { return mdoc ? mid : 0; }

private:
    friend class KorvaneLabelLayout;
    const LengthPair &height() const;
    void heightWritten();

    mutable LengthPair mHeight;
    QString mopening; // the opening line as read, until it views a line
    mutable label::Document *mdoc = nullptr;
    mutable quint64 mid = 0;
    mutable int mhint = -1;
    mutable QStringList mread;
};
using SectionPtr = std::shared_ptr<KorvaneLabelSection>;

// A value the user supplies when the layout is printed: a free entry, a
// choice from a list, or a look-up in one of the built-in tables.
struct KorvaneOnScreenField {
    KorvaneOnScreenField() = default;
    // A list field from an older-form definition "name^P^items^default".
    KorvaneOnScreenField(const QString &name, const QString &definition);
    KorvaneOnScreenField(const QString &name, const QString &database, const QString &sql, const QString &field,
                         const QString &defaultValue);

    QString name;
    QString database; // "halvxitem", "halvxuser", "halvxloc" for a look-up
    QString sql;
    QString field;
    QString defaultValue;
    bool popup = false;
    QString popupItems; // entries joined by "~"
};

// Names the file a layout object is read from (the text constructor takes a
// plain text).
struct LayoutFile {
    QString path;
};

class KorvaneLabelLayout;

// Asks for a CSV layout's data file: the open dialog for CSV files, through
// the UI service, opening in the folder startIn (see csvStartFolder). A
// path, or empty when the user cancelled.
QString chooseCsvFile(const QString &startIn);

// The folder the CSV file question for the layout opens in: that of the
// file it last read, else that of the file last taken for a layout of the
// document, when the folder is still there (a moved or deleted file is
// looked for beside where it was); empty (the dialog's own choice)
// otherwise.
QString csvStartFolder(const KorvaneLabelLayout *layout, const label::LayoutSource &source);

class KorvaneLabelLayout {
public:
    // Every property at its start value.
    KorvaneLabelLayout();
    // Reads the file (decoded as the engine decodes layout files) and loads
    // the data; a missing file or an empty path leaves the start values.
    // withoutRecords: everything is read as for a load, but the records of
    // a database query are left out (recordsLeftOut), for a list that reads
    // its rows itself in windows.
    // The data is loaded for the layout the object belongs to (a workbook,
    // ODBC or CSV choice goes into its document's source; its query codes
    // read it and the run).
    explicit KorvaneLabelLayout(parselabels::OpenLayout &layout, parselabels::RunState &run, const LayoutFile &file,
                                bool withoutRecords = false);
    // The same from the text already read and decoded from that file (the
    // loader's one read of an open).
    KorvaneLabelLayout(parselabels::OpenLayout &layout, parselabels::RunState &run, const LayoutFile &file,
                       const QString &text, bool withoutRecords);
    // Reads the file as the file constructor does but loads no data (a
    // reader that wants the layout's columns and headings, not its
    // records). Null when the file cannot be read.
    static std::shared_ptr<KorvaneLabelLayout> readWithoutData(const LayoutFile &file);
    ~KorvaneLabelLayout();
    KorvaneLabelLayout(const KorvaneLabelLayout &) = delete;
    KorvaneLabelLayout &operator=(const KorvaneLabelLayout &) = delete;

    // Stored properties.
    bool csvLabel = false;
    QString csvPath;
    QString database;
    std::shared_ptr<DataManager::KorvaneRecordSet> dataSet;
    std::shared_ptr<CSVRecordSet> dataSetCSV;
    databaseutils::DbHandle db;
    bool dbLabel = false;
    bool excelLabel = false;
    std::vector<KorvaneOnScreenField> fieldNames;
    bool filemakerLabel = false;
    QString filepath; // empty for an object built from text
    QStringList headings;
    bool invoice = false;
    int itemsAcross = 0;
    int itemsDown = 0;
    QString listTitle;
    bool odbcLabel = false;
    bool OSFLabel = false;
    QString password;
    int recordCount = 0;
    // The layout was read without the records of its database query:
    // dataSet and recordCount stay empty until reloadDataSet loads them.
    bool recordsLeftOut = false;
    std::vector<SectionPtr> sections;
    bool serialNumbersLabel = false;
    QString sqlString;
    QString title;

    // Geometry pairs: setting either member stores the other through the
    // conversions.
#define HX_LENGTH_PAIR(name, Name)                                                                                    \
    Millimetres name() const { return m##name.mm; }                                                                  \
    Pixels name##Px() const { return m##name.px; }                                                                   \
    void set##Name(Millimetres v) { m##name.set(v); }                                                                \
    void set##Name##Px(Pixels p) { m##name.set(p); }
    HX_LENGTH_PAIR(cornerRadius, CornerRadius)
    HX_LENGTH_PAIR(height, Height)
    HX_LENGTH_PAIR(leftMargin, LeftMargin)
    HX_LENGTH_PAIR(pageHeight, PageHeight)
    HX_LENGTH_PAIR(pageWidth, PageWidth)
    HX_LENGTH_PAIR(topMargin, TopMargin)
    HX_LENGTH_PAIR(width, Width)
#undef HX_LENGTH_PAIR

    // Appends the element to the section at that index (from 0); an index
    // past the last section, or a negative one, adds nothing.
    void AddItem(int section, const ItemPtr &item);
    bool HasSection(const QString &name) const;
    // The first section of that name (letter case ignored), or none.
    SectionPtr Section(const QString &name) const;

    // The older form into a fresh object, then its data.
    void loadOldLayout(parselabels::OpenLayout &layout, parselabels::RunState &run, const QString &text);
    // The older form again, without the data and with fewer flags.
    void ReloadOldLayoutWithoutData(const QString &text);
    // Loads the data again (the print-time entries may have changed), the
    // records of a layout read without them too.
    void reloadDataSet(parselabels::OpenLayout &layout, parselabels::RunState &run);
    // Reads the file again, keeping the data; false (with the message
    // "Error: Layout Moved or Deleted") when the file is gone.
    bool ReloadWithoutData();

    // The elements view the document's lines: every element made from a
    // line of the text is matched, in order, with the document's line that
    // the file holds as that same text, and from then on reads and writes
    // that line (see KorvaneLabelItem::viewLine). The loader calls this for
    // the open layout once the document has parsed the file. Returns how
    // many elements view a line.
    int viewDocument(label::Document &document);

    // Writes the versioned form atomically. An empty path writes nothing and
    // succeeds; a failed write leaves the old file whole and gives false with
    // the reason in *error.
    bool Save(const QString &path, QString *error = nullptr) const;
    // The text Save writes.
    QString versionedText() const;

private:
    enum class Mode { Load, Reload };
    // A load (Mode::Load) loads the data for layout and run, which it needs.
    void readText(const QString &text, Mode mode, parselabels::OpenLayout *layout = nullptr,
                  parselabels::RunState *run = nullptr);
    void readVersioned(const QString &copy, Mode mode);
    void readOld(const QString &text, Mode mode);
    void loadDataSet(parselabels::OpenLayout &layout, parselabels::RunState &run);
    void loadFromDatabase(parselabels::OpenLayout &layout, parselabels::RunState &run);
    void loadFromCsv(label::Document &doc);

    LengthPair mcornerRadius, mheight, mleftMargin, mpageHeight, mpageWidth, mtopMargin, mwidth;
};
using LayoutPtr = std::shared_ptr<KorvaneLabelLayout>;

// The written version of the versioned form; nothing changes it.
inline constexpr double labelVersion = 0;

// The layout object the document was opened with last, or none. Making
// another one current closes the previous layout's database handle (a
// closed one is harmless).
LayoutPtr CurrentLabelLayout(const label::Document &doc);
void setCurrentLabelLayout(label::Document &doc, const LayoutPtr &layout);

// A millimetre value or a version as the versioned form writes it: "." as
// the decimal point, at most seven significant digits, no trailing zeros, no
// decimal point for a whole value, never an exponent.
QString plainDecimal(double value);

} // namespace LabelManager
