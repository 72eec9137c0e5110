#pragma once
// The binding between the settings windows and the preferences: opening the
// window of the edition at a page, filling its controls from
// init::prefsdictionary and reading them back.
//
// One table of rows (settingsbinding.cpp) drives both the load and the save
// of both windows; settings that are not plain rows are named rules.
//
// What the binding keeps between a load and the next save: for each row
// whether it was filled, and the state its control showed at the end of the
// load. A row that could not be filled (key missing, control missing, a
// value the control cannot show, a row index outside the pop-up) is logged
// and skipped; the save stores its key only when the user changed the
// control, so a design value never overwrites a stored one.
#include "state/wiring.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;

namespace init {

class SettingsWindows;

// What the binding reaches above the preferences: interfaces that the one
// who opens the settings window hands down.

// The numbering rows "*****" of the record layer.
class Numbering {
public:
    virtual ~Numbering() = default;
    // Reads a kind's row into the preferences.
    virtual void getserialnumber(const QString &kind) = 0;
    // Writes a kind's row from them; true when the row was written.
    virtual bool setserialnum(const QString &kind) = 0;
    // The running number a kind's row holds, read without touching the
    // preferences; empty when there is no row or it cannot be read.
    virtual QString storedCounter(const QString &kind) = 0;
};

// The start-up around the settings window.
class SettingsStartup {
public:
    virtual ~SettingsStartup() = default;
    // Opens the window that stands in when the opening is handed no
    // settings windows.
    virtual void standIn(int page) = 0;
    virtual void closeSplash() = 0;
    // Whether the user level lets the settings window open; every way into
    // the window asks it.
    virtual bool allowed() = 0;
};

// The application and its main window, as the settings opening reaches them.
class SettingsApplication {
public:
    virtual ~SettingsApplication() = default;
    // Turns the main window to its import wizard for 88, 98 or 108.
    virtual void importWizard(int page) = 0;
    // The database set-up action (mode 1 from the label editions' opener).
    virtual int setupdatabases(int mode) = 0;
    // Turns the main window to its start page (init::mainscreen).
    virtual void mainToStartPage() = 0;
    virtual void setdatanames() = 0;
    virtual void redrawMain() = 0;
    // Shows the details pages' value-list arrows of the lists the
    // personality in use has, once a personality is put in use or its lists
    // are written: the page on show must not keep the old personality's.
    virtual void showValueListArrows() {}
};

// What the opening of the window at a page reaches: the settings windows
// (nullptr for none yet: the stand-in opens) and the opener's start-up and
// application.
struct SettingsOpener {
    SettingsWindows *windows;
    SettingsStartup &startup;
    SettingsApplication &application;
};

// Opens the settings window of the edition at a page: 0 to 9 the settings
// pages, 88, 98 and 108 the main window's import wizard for items, users and
// locations. Without settings windows it opens the opener's stand-in
// (SettingsStartup::standIn), as the program did before the window existed.
void showprefs(int page, const SettingsOpener &opener);
// The label editions' twin of showprefs.
void showprefsvendrix(int page, const SettingsOpener &opener);

// The steps of both settings windows: the page panel value that shows a
// step (0 to 9) in the edition's window, -1 for none; and the steps
// "Next >" and "< Back" walk, in order. The label window's steps 0 to 5
// are its sections; 6 to 9 (mobile settings, databases, welcome, set-up
// done) complete its first run. The money-box edition (main screen 8)
// leaves out the label window's serial numbers.
int settingsPageOfStep(int step, bool labelEdition);
QList<int> settingsStepSequence(bool labelEdition);

// Fills the open settings window of the edition from the preferences, the
// running numbers from the numbering rows.
void screenloadprefs(SettingsWindows &windows, Numbering &numbering);
// Shows the numbering rows again in the open settings window's numbering
// fields (the digits and each kind's prefix, running number and suffix),
// read into the preferences first: after the upgrade import has carried an
// earlier installation's numbering, OK must store that, not what the
// window showed before.
void screenloadnumbering(SettingsWindows &windows, Numbering &numbering);
// Reads the open settings window back into the preferences and the
// numbering rows, writes "HXEPrefs.prf" (and "HXdbase.prf" when the
// database folder changed). False when something was refused or failed; a
// message naming it has then been shown, and the caller leaves the window
// open.
bool screensaveprefs(SettingsWindows &windows, Numbering &numbering);

// Selects the first row whose text equals text, letter case ignored; no row
// (-1) when none does. Nothing for a null pop-up.
void SetMenuSelection(QComboBox *menu, const QString &text);

// The texts of the settings code compare with this one equality.
bool sametext(const QString &a, const QString &b);

// The binding's table, for tests and for the windows' own checks: every
// (key, control, index) of the edition, in the order of the load.
struct BoundControl {
    QString key;
    QString control;
    int index;
};
QList<BoundControl> boundcontrols(bool labelEdition);

} // namespace init
