#pragma once
// What the main window's events reach above its own area, through
// interfaces (state/wiring.h) that the application's start-up installs.
// What lies below the window (the backup scheduler, the personalities
// folder, the welcome window, the label-printer prompt) it calls directly,
// handing the welcome window what the application gives for its layout
// buttons; the preference load goes through the application, which owns
// when the preferences are read.
#include "mainwindow/layoutrecord.h"
#include "state/wiring.h"
#include "uicommon/wellcome.h"

namespace mainwin {

class main;

// The application around the window.
class Application {
public:
    virtual ~Application() = default;
    // Loads every preference into init::prefsdictionary (init::loadprefs).
    virtual void loadprefs() = 0;
    // Commits the shown record, saves the preferences, closes the
    // databases, runs a due backup and ends the application.
    virtual void closeapp() = 0;
    // Asked before the window closes (Quit, the window's close button):
    // false keeps the program open, as a user's Cancel does.
    virtual bool mayClose() { return true; }
    // Lets the parts that own handlers of the window's controls register
    // them (main::setHandler) on a newly built window, before its opening
    // steps.
    virtual void installHandlers(main &window) = 0;
    // What the welcome window's layout buttons begin (the label editor's
    // wizard and library), handed to the welcome window the window's own
    // timer shows; none: the buttons only show the layouts page.
    virtual wellcome::Beginnings *layoutBeginnings() { return nullptr; }
};
// Until the application installs itself: no preferences are loaded (the
// window's own tests set them), closing ends the program
// (init::quitApplication(0)) and no part registers handlers.
wiring::Slot<Application> &application();

// The tables of the pages whose libraries lie above the window: each page
// keeps its controls' design with its handlers, and the window builds them
// in its own creation order (layout_steps.cpp).
enum class PageTable {
    MoneyBox,
    RecordList,
    LabelEditor,
    ItemDetails,
    UserDetails,
    LocationDetails,
    Booking,
    // The label editor's and the print's value holders outside the visible
    // area (layout step 19), its parked holders (end of step 18), its tool
    // strip (step 20) and its classic property panels (steps 21 to 24).
    RecordSelectionHolders,
    EditorParkedHolders,
    EditorToolStrip,
    PropertyPanels21,
    PropertyPanels22,
    PropertyPanels23,
    PropertyPanels24,
};
class PageTables {
public:
    virtual ~PageTables() = default;
    virtual LayoutTable table(PageTable which) = 0;
};
// The pages' tables (installed at start-up, before the window is built).
// Until then no page has a table: the window is its frame, and every
// control of the pages is made bare from the catalogue, hidden and parked.
wiring::Slot<PageTables> &pageTables();

} // namespace mainwin
