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
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;

namespace init {

// Opens the settings window of the edition at a page: 0 to 9 the settings
// pages, 88, 98 and 108 the main window's import wizard for items, users and
// locations. With no settings window installed it opens the stand-in
// (settingslinks().standIn), as the program did before the window existed.
void showprefs(int page);
// The label editions' twin of showprefs.
void showprefsvendrix(int page);

// Fills the open settings window of the edition from the preferences.
void screenloadprefs();
// Reads the open settings window back into the preferences, writes
// "HXEPrefs.prf" (and "HXdbase.prf" when the database folder changed).
// False when something was refused or failed; a message naming it has then
// been shown, and the caller leaves the window open.
bool screensaveprefs();

// Selects the first row whose text equals text, letter case ignored; no row
// (-1) when none does. Nothing for a null pop-up.
void SetMenuSelection(QComboBox *menu, const QString &text);

// The texts of the settings code compare with this one equality.
bool sametext(const QString &a, const QString &b);

// What the binding reaches outside the preferences store. partlinks sets
// them at start-up; a member left empty is skipped.
struct SettingsLinks {
    // The numbering rows "*****" (read into the preferences; written from
    // them, true when the row was written).
    std::function<void(const QString &kind)> getserialnumber;
    std::function<bool(const QString &kind)> setserialnum;
    // The simple window that stands in while no settings window is installed.
    std::function<void(int page)> standIn;
    std::function<void()> closeSplash;
    // Turns the main window to its import wizard for 88, 98 or 108.
    std::function<void(int page)> importWizard;
    // The database set-up action (mode 1 from the label editions' opener).
    std::function<int(int mode)> setupdatabases;
    // Turns the main window to its start page (init::mainscreen).
    std::function<void()> mainToStartPage;
    std::function<void()> setdatanames;
    std::function<void()> redrawMain;
    // Whether the user level lets the settings window open (default: it
    // does); every way into the window asks it.
    std::function<bool()> allowed;
};

SettingsLinks &settingslinks();
void resetSettingsLinks();

// The binding's table, for tests and for the windows' own checks: every
// (key, control, index) of the edition, in the order of the load.
struct BoundControl {
    QString key;
    QString control;
    int index;
};
QList<BoundControl> boundcontrols(bool labelEdition);

} // namespace init
