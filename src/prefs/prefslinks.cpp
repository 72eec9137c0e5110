#include "prefs/prefslinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace init {

QString progname;

namespace {

class QtKeyboardAndScreens : public KeyboardAndScreens {
public:
    bool shiftDown() override { return held(Qt::ShiftModifier); }
    bool altDown() override { return held(Qt::AltModifier); }
    bool controlDown() override { return held(Qt::ControlModifier); }
    int screenCount() override
    {
        // qobject_cast gives null both for a console application and for none at all, so either
        // case counts as one screen.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return 1;
        return static_cast<int>(QGuiApplication::screens().size());
    }

private:
    static bool held(Qt::KeyboardModifier key)
    {
        // Asks the platform for the keys held now, not those of the last event handled, so Alt
        // held during the load is seen before events run.
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
               (QGuiApplication::queryKeyboardModifiers() & key);
    }
};

} // namespace

PrefsMainWindowRecord &prefsmainwindowrecord()
{
    // Built on first call, so the slot below can refer to it even during static initialization.
    static PrefsMainWindowRecord record;
    return record;
}

namespace {
// Until the main window is installed the preferences write into the record.
wiring::Slot<PrefsMainWindow> &prefsMainWindowSlot()
{
    static wiring::Slot<PrefsMainWindow> slot("init::PrefsMainWindow", prefsmainwindowrecord());
    return slot;
}
} // namespace

PrefsMainWindow &prefsmainwindow() { return prefsMainWindowSlot().get(); }

void installPrefsMainWindow(PrefsMainWindow *window) { prefsMainWindowSlot().install(window); }

wiring::Slot<KeyboardAndScreens> &keyboardandscreens()
{
    return wiring::slotOf<KeyboardAndScreens, QtKeyboardAndScreens, "init::KeyboardAndScreens">();
}

const wiring::AtLoad kRegistered{prefsMainWindowSlot};

} // namespace init

namespace datastore {
NextIds nextIds;
} // namespace datastore
