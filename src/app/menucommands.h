#pragma once
// What the menu commands reach in parts of the program other files of this
// area build: the main window's page dispatcher and its record and layout
// commands, the settings window, the label-printer installer, the item
// picture, the quick-start and About windows; and, as stand-ins until they
// are built, the layout editor's clipboard, the handheld-reader batch window
// and the online lookup. Each is an interface with one slot
// (state/wiring.h); start-up installs the program's parts
// (src/app/partlinks.cpp), tests install recorders.
#include "state/wiring.h"

#include <QImage>
#include <QString>
#include <QUrl>

namespace commondialogs {
class Navigation;
}

namespace mainwin {
class main;
}

class QWidget;

namespace app {

class MenuParts {
public:
    virtual ~MenuParts() = default;
    // main.dobuttons: switches the main window to a page by command code.
    // False when the record shown could not be stored: the page is kept
    // and nothing of the command ran.
    virtual bool dobuttons(int code) = 0;
    // main.buttonitems and main.buttonlayers: item, list, user and location
    // commands.
    virtual void buttonitems(int code) = 0;
    virtual void buttonlayers(int code) = 0;
    // main.doeditlayouts: layout commands by code and command text.
    virtual void doeditlayouts(int code, const QString &command) = 0;
    // main.dopreferences: the preferences commands by their text ("Settings",
    // "Database Settings", the caption and default-list modes, the restoring
    // of default lists and captions from the personality).
    virtual void dopreferences(const QString &command) = 0;
    // main.printcurrentitem: prints the shown item's label.
    virtual void printcurrentitem(int mode) = 0;
    // The label-printer installation window, shown modally.
    virtual void installPrinterWindow() = 0;
    // The ready-made report layout listed on the record list page.
    virtual void getoverduenew(const QString &layout) = 0;
    // Backs up one logical database or settings file.
    virtual void dbbackup(const QString &name) = 0;
    // Asks the desktop to open an address.
    virtual bool openUrl(const QUrl &url) = 0;
    // The quick-start windows and the About window.
    virtual void started() = 0;
    virtual void wellcome() = 0;
    virtual void about() = 0;
    // The picture on the clipboard (a null image when there is none).
    virtual QImage clipboardImage() = 0;
    // The main window's focused control.
    virtual QWidget *focusedControl() = 0;
    // Stores the item's new picture (a null picture empties it).
    virtual void setCurrentPicture(const QImage &picture) = 0;
    // Redraws the item picture well.
    virtual void redrawPicture() = 0;
};

// This area's own answers, the slot's default: the page dispatcher and page
// commands of the main window, the settings window and caption editing, the
// record list page for a report, the database backup, the desktop, the
// quick-start and About windows, the clipboard, the focus and the picture
// well. The layout commands, the item print, the printer installation and
// the pasted picture's store do nothing until start-up installs the
// program's parts (app::linkParts).
// The kind whose list layout the record list page's "Set List" sets while
// the default-list mode lasts (entered by "Set Default <word> List").
enum class DefaultList { None, Items, Locations, Users };
DefaultList &defaultListKind();
// "Set List": the layout the record list page shows becomes the kind's list
// layout ("Item List", "Location List" or "User List" of the label
// templates folder), written whole; false when nothing was set (no
// default-list mode, no layout, or the file could not be written, which
// the user is told).
bool setDefaultList();

class OwnMenuParts : public MenuParts {
public:
    bool dobuttons(int code) override;
    void buttonitems(int code) override;
    void buttonlayers(int code) override;
    void doeditlayouts(int, const QString &) override {}
    void dopreferences(const QString &command) override;
    void printcurrentitem(int) override {}
    void installPrinterWindow() override {}
    void getoverduenew(const QString &layout) override;
    void dbbackup(const QString &name) override;
    bool openUrl(const QUrl &url) override;
    void started() override;
    void wellcome() override;
    void about() override;
    QImage clipboardImage() override;
    QWidget *focusedControl() override;
    void setCurrentPicture(const QImage &) override {}
    void redrawPicture() override;
};

wiring::Slot<MenuParts> &menuparts();

// The label editor's edit flag and its clipboard and stacking commands
// ("itemcut", "itemcopy", "itempaste", "movetofront", "movetoback").
class LayoutEditing {
public:
    virtual ~LayoutEditing() = default;
    virtual int editmode() = 0;
    virtual void layoutOperation(const QString &operation) = 0;
};
wiring::Slot<LayoutEditing> &layoutediting();

// The handheld-reader batch window: 0 booking in, 1 booking out.
class ReaderBatchImport {
public:
    virtual ~ReaderBatchImport() = default;
    virtual void mobileimport(int mode) = 0;
};
wiring::Slot<ReaderBatchImport> &readerbatchimport();

// The online product lookup (first, code, mode), and the lookup of every
// new item.
class InternetLookup {
public:
    virtual ~InternetLookup() = default;
    virtual void ilookup(const QString &first, const QString &code, int mode) = 0;
    virtual void ilookupallnew() = 0;
};
wiring::Slot<InternetLookup> &internetlookup();

// Asks the page dispatcher (the dobuttons link) for a page, unless the user
// level refuses it (userlevels::pageAllowed). Every route into a page goes
// through here. False when the level refused the page or the dispatcher
// kept the page shown (its record refused): what the caller would do over
// the page does not happen.
bool gotoPage(int code);

// The page commands the windows and pages below run (the welcome window's
// layout buttons, the record list's listings, the report wizard's Cancel):
// this dispatcher under the user level's say, handed to them as they are
// opened or added to the window.
commondialogs::Navigation &pageNavigation();

// Binds the menu bar's commands and enabling to the application object's
// handlers, and the start-up's naming, user-level and opening-page steps to
// this area's procedures. Safe to call more than once.
void installMenuCommands();

} // namespace app
