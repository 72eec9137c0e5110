#pragma once
// The run-wide part of the application object: the support folder and the
// properties every area reads. `App` derives from it, so `App::supportLoc()`
// and `App::Name` keep their names; areas below the application read them as
// `AppState::…` without seeing the QApplication subclass.
#include <QString>
#include <array>
#include <functional>

class HTTPServer;

class AppState {
public:
    // The support folder (absolute path, no trailing separator), existing
    // and filled. Once found it is cached; a read that finds the cached
    // folder gone or emptied runs the search again (see
    // App::locateSupportFolder). Empty when the folder cannot be made.
    static QString supportLoc();
    // Sets the cached folder (tests point it at a folder of their own).
    static void setSupportLoc(const QString &path);
    // The search that supportLoc() runs when nothing usable is cached (the
    // application's, App::locateSupportFolder).
    class SupportLocator {
    public:
        virtual ~SupportLocator() = default;
        virtual QString locate() = 0;
    };
    // Installs the search (not owned); without one, supportLoc() only
    // returns the cached value.
    static void setSupportLocator(SupportLocator *locator);

    // The bundled copy of the support folder for the running edition:
    // "support", "supportSchools" or "supporttagora" inside the program's
    // resources folder (share/HalvexPro one or two folders above the
    // executable: the install tree's bin/, the build tree's src/app/). Cached
    // on first use. The setter replaces it without a test; a null path goes
    // back to the search, an empty one means there is no bundled copy.
    static QString bundleresources();
    static void setBundleresources(const QString &path);

    static QString Name;                  // the product name of the running edition
    static int tickets;                   // 1 in the ticketing edition
    static std::array<int, 6> hotkeyref;  // references of the system-wide hot keys
    static bool isActive;                 // true while the program is the active application
    static int serv;                      // 1 while this object's scanner-input server listens
    static HTTPServer *sServer;           // the scanner-input server, made on its first start
};
