#pragma once
// A page's tests wire the window as its own library and the window link it,
// not as the whole program does: the test adds its page (and the pages it
// really stands on) with their link functions, then the window's sides for
// the layers below. What is left out is left out on purpose: a case that
// needs the program's frame, menus or start-up belongs under tests/app/.
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "personality/personalitylinks.h"
#include "personality/applypersonality.h"
#include "prefs/prefs.h"
#include "state/wiring.h"
#include "uicommon/commondialogs.h"

namespace pagetest {

// Before the databases' set-up builds the window: the pages are added
// already (each page's link), then the window's sides for the record
// procedures, the personalities and the preference load.
inline void linkWindow()
{
    mainwin::linkWindow();
}

// After the window is built: the preferences with the personality they
// name, as the program's window loads them as it opens (without the
// application its opening loads none).
inline void loadPreferences() { init::loadprefsWithPersonality(); }

// The page commands a page is handed when its test leaves the frame out:
// no dispatcher (a command shows no page and keeps going), every page
// allowed.
inline commondialogs::Navigation &frameLeftOut()
{
    struct NoFrame : commondialogs::Navigation {
        bool dobuttons(int) override { return true; }
        bool pageAllowed(int) override { return true; }
    };
    static NoFrame frame;
    return frame;
}

// Between cases: the window gone, the pages out, every slot back to what
// it answers before anything is linked, so that a case's links are its
// own.
inline void unlink()
{
    mainwin::destroyInstance();
    mainwin::removePages();
    wiring::uninstallAll();
}

} // namespace pagetest
