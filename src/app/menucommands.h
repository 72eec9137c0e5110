#pragma once
// What the menu commands reach in parts of the program that other areas
// build: the main window's page dispatcher and its record and layout
// commands, the layout engine's clipboard, the label-printer installer, the
// handheld-reader batch window, the online lookup. Each member has a default
// that does the least the command needs (see menucommands.cpp); the owners of
// those parts set the members to their real procedures, and tests set them to
// record what happened.
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>

namespace mainwin {
class main;
}

class QWidget;

namespace app {

struct CommandLinks {
    // main.dobuttons: switches the main window to a page by command code.
    // Default: mainwin::dobuttons (navigation.cpp).
    std::function<void(int code)> dobuttons;
    // main.buttonitems and main.buttonlayers: item, list, user and location
    // commands. Default: mainwin::buttonitems, mainwin::buttonlayers.
    std::function<void(int code)> buttonitems;
    std::function<void(int code)> buttonlayers;
    // main.doeditlayouts: layout commands by code and command text.
    std::function<void(int code, const QString &command)> doeditlayouts;
    // main.dopreferences: "General Preferences" opens the settings window.
    std::function<void(const QString &command)> dopreferences;
    // main.printcurrentitem: prints the shown item's label.
    std::function<void(int mode)> printcurrentitem;
    // The layout engine's edit flag and its clipboard and stacking commands
    // ("itemcut", "itemcopy", "itempaste", "movetofront", "movetoback").
    std::function<int()> editmode;
    std::function<void(const QString &operation)> layoutOperation;
    // The label-printer installation window, shown modally.
    std::function<void()> installPrinterWindow;
    // The handheld-reader batch window: 0 booking in, 1 booking out.
    std::function<void(int mode)> mobileimport;
    // The online product lookup (first, code, mode).
    std::function<void(const QString &first, const QString &code, int mode)> ilookup;
    // The ready-made report layout listed on the record list page.
    std::function<void(const QString &layout)> getoverduenew;
    // Backs up one logical database or settings file.
    std::function<void(const QString &name)> dbbackup;
    // Asks the desktop to open an address.
    std::function<bool(const QUrl &url)> openUrl;
    // The quick-start windows and the About window.
    std::function<void()> started;
    std::function<void()> wellcome;
    std::function<void()> about;
    // The picture on the clipboard (a null image when there is none).
    std::function<QImage()> clipboardImage;
    // The main window's focused control.
    std::function<QWidget *()> focusedControl;
    // Stores the item's new picture (datastore::CurrentPicture; a null
    // picture empties it).
    std::function<void(const QImage &picture)> setCurrentPicture;
    // Redraws the item picture well.
    std::function<void()> redrawPicture;
};

CommandLinks &commandlinks();
// Puts every member back to its default.
void resetCommandLinks();
// Asks the page dispatcher (the dobuttons link) for a page, unless the user
// level refuses it (userlevels::pageAllowed). Every route into a page goes
// through here.
void gotoPage(int code);

// Binds the menu bar's commands and enabling to the application object's
// handlers, and the start-up's naming, user-level and opening-page steps to
// this area's procedures. Safe to call more than once.
void installMenuCommands();

} // namespace app
