#pragma once
// What the preferences load reaches outside the store: the main window's
// captions, margin fields, serial-number texts, position and find target;
// the data layer's next-id parts; the keyboard and screens; the default
// layout. The bundled copy the preferences start from is
// AppState::bundleresources().
//
// The main window installs itself as the PrefsMainWindow when it is built;
// until then a plain record keeps what the load sets, so nothing is lost and
// tests can look at it. The other parts are interfaces (state/wiring.h)
// that their owners install at start-up.
#include "state/wiring.h"

#include <QHash>
#include <QString>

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

// The keyboard and the screens, as the running application reports them.
class KeyboardAndScreens {
public:
    virtual ~KeyboardAndScreens() = default;
    virtual bool shiftDown() = 0;
    virtual bool altDown() = 0;
    // Held down to cancel a long run (the record import).
    virtual bool controlDown() = 0;
    virtual int screenCount() = 0;
};
// Answered by the toolkit; tests install their own keys and screens.
wiring::Slot<KeyboardAndScreens> &keyboardandscreens();

// The name of the program as the legacy preferences file gives it.
extern QString progname;

} // namespace init

namespace datastore {
// The parts of a kind's next automatic record id.
struct NextId {
    QString prefix;
    QString body; // the number part
    QString suffix;
};
// The next ids of the three kinds, read from the preferences and advanced by
// each automatic id a new record takes.
struct NextIds {
    NextId item;
    NextId user;
    NextId loc;
};
extern NextIds nextIds;
} // namespace datastore
