#pragma once
// What the main window's events call in other parts of the program. The
// application's start-up fills these in with the real routines (the
// preference loader, the key-code table, the closing routine, the backup
// scheduler, the label-printer prompt, the start-up choices window, the
// personalities folder); until it does, each does the least that keeps the
// window sound, as noted. Tests replace them to watch the calls.
#include <QString>
#include <functional>

namespace mainwin {

class main;

struct Services {
    // Loads every preference into init::prefsdictionary. Default: nothing.
    std::function<void()> loadprefs;
    // Fills the key-code table used to replay scanned codes. Default: nothing.
    std::function<void()> initkeycodes;
    // Commits the shown record, saves the preferences, closes the databases,
    // runs a due backup and ends the application.
    // Default: init::quitApplication(0).
    std::function<void()> closeapp;
    // The backup scheduler (force flag). Default: nothing.
    std::function<void(bool)> dbbackupprep;
    // The folder of the personalities (one sub-folder per personality).
    // Default: "Personalities" in the support folder, created when missing.
    std::function<QString()> personalitiesFolder;
    // Label edition: the "No Thermal Printers Found" prompt, shown modally,
    // then closed with the installer window. Default: nothing.
    std::function<void()> showPrinterInstall;
    // Label edition: the start-up choices window, attached to the window.
    // Default: nothing.
    std::function<void(main &)> showWellcome;
    // Lets the parts that own handlers of the window's controls register
    // them (main::setHandler) on a newly built window, before its opening
    // steps. Default: nothing.
    std::function<void(main &)> installHandlers;
};

Services &services();
// Puts every service back to its default (tests).
void resetServices();

} // namespace mainwin
