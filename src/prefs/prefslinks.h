#pragma once
// What the preferences load reaches outside the store: the main window's
// captions, margin fields, serial-number texts, position and find target;
// the data layer's next-id parts; the keyboard and screens; the reader port,
// the default layout and the current personality.
//
// The main window installs itself as the PrefsMainWindow when it is built;
// until then a plain record keeps what the load sets, so nothing is lost and
// tests can look at it. The other links are hooks that their owners set; a
// hook left empty is skipped.
#include <QHash>
#include <QString>
#include <functional>

namespace init {

class PrefsMainWindow {
public:
    virtual ~PrefsMainWindow() = default;
    // Caption n of the field-label control array `Fieldlabel`.
    virtual void setFieldLabel(int index, const QString &text) = 0;
    virtual QString fieldLabel(int index) const = 0;
    // Field n (0 top, 1 left) of the layout margin fields `Margins`.
    virtual void setMargin(int index, const QString &text) = 0;
    virtual QString margin(int index) const = 0;
    virtual void setCurrentUserSerialNum(const QString &text) = 0;
    virtual void setCurrentItemSerialNum(const QString &text) = 0;
    virtual void setLeft(int left) = 0;
    virtual void setTop(int top) = 0;
    virtual int left() const = 0;
    virtual int top() const = 0;
    // The find target (10: items).
    virtual void setFindCtrl(int target) = 0;
    // Reloads the record-kind words of the current personality into the texts.
    virtual void setdatanames() = 0;
};

// Keeps what the load sets until the real window exists.
class PrefsMainWindowRecord : public PrefsMainWindow {
public:
    void setFieldLabel(int index, const QString &text) override { labels.insert(index, text); }
    QString fieldLabel(int index) const override { return labels.value(index); }
    void setMargin(int index, const QString &text) override { margins.insert(index, text); }
    QString margin(int index) const override { return margins.value(index); }
    void setCurrentUserSerialNum(const QString &text) override { currentuserserialnum = text; }
    void setCurrentItemSerialNum(const QString &text) override { currentitemserialnum = text; }
    void setLeft(int l) override { leftEdge = l; }
    void setTop(int t) override { topEdge = t; }
    int left() const override { return leftEdge; }
    int top() const override { return topEdge; }
    void setFindCtrl(int target) override { findctrl = target; }
    void setdatanames() override { ++datanamesCalls; }

    QHash<int, QString> labels;
    QHash<int, QString> margins;
    QString currentuserserialnum;
    QString currentitemserialnum;
    int leftEdge = 0;
    int topEdge = 0;
    int findctrl = 0;
    int datanamesCalls = 0;
};

// The installed main window, or the record when none is installed.
PrefsMainWindow &prefsmainwindow();
// Installs the main window (not owned); nullptr goes back to the record.
void installPrefsMainWindow(PrefsMainWindow *window);
// The record used while no window is installed (tests read it).
PrefsMainWindowRecord &prefsmainwindowrecord();

struct PrefsHooks {
    // Keyboard and screens; by default asked of the running application.
    std::function<bool()> shiftDown;
    std::function<bool()> altDown;
    std::function<int()> screenCount;
    // Opens the portable reader's serial port named by "pellory".
    std::function<void()> downloadpellory;
    // The label templates folder; empty skips the default layout.
    std::function<QString()> labelTemplatesFolder;
    // Makes the layout file at this path current (layout name, load without
    // the record-list treatment, selection cleared).
    std::function<void(const QString &path)> loadDefaultLayout;
    // Applies a personality (empty name: the current one).
    std::function<void(const QString &name)> loadPersonality;
    // The application's bundled resources folder; empty when there is none.
    std::function<QString()> bundleResources;
};

// The hooks in use; set members to link a part of the program.
PrefsHooks &prefshooks();
// Puts every hook back to its default (tests).
void resetPrefsHooks();

// The name of the program as the legacy preferences file gives it.
extern QString progname;

} // namespace init

namespace datastore {
// Parts of the next automatic record ids: prefix, number part, suffix.
extern QString nextuserprefix;
extern QString nextuserbody;
extern QString nextusersuffix;
extern QString nextitemprefix;
extern QString nextitembody;
extern QString nextitemsuffix;
extern QString nextlocprefix;
extern QString nextlocbody;
extern QString nextlocsuffix;
} // namespace datastore
