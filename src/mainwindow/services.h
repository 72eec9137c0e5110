#pragma once
// What the main window's events reach above its own area, through
// interfaces (state/wiring.h) that the application's start-up installs.
// What lies below the window (the backup scheduler, the personalities
// folder, the welcome window, the label-printer prompt) it calls directly,
// handing the welcome window what the application gives for its layout
// buttons. The pages above it add themselves (addPage).
#include "mainwindow/layoutrecord.h"
#include "state/wiring.h"
#include "uicommon/wellcome.h"

#include <vector>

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
    // Lets the parts around the pages that own handlers of the window's
    // controls (the frame, the start pages) register them on a newly built
    // window, before the pages' own (PagePart::installHandlers).
    virtual void installHandlers(main &window) = 0;
    // What the welcome window's layout buttons begin (the label editor's
    // wizard and library), handed to the welcome window the window's own
    // timer shows; none: the buttons only show the layouts page.
    virtual wellcome::Beginnings *layoutBeginnings() { return nullptr; }
};
// Until the application installs itself: no preferences are loaded (the
// window's own tests set them), closing ends the program
// (init::quitApplication(0)) and only the pages added (addPage) register
// handlers.
wiring::Slot<Application> &application();

// The tables of the pages whose libraries lie above the window: each page
// keeps its controls' design with its handlers, and the window builds them
// in its own creation order (layout_steps.cpp).
enum class PageTable {
    MoneyBox,
    RecordList,
    LabelEditor,
    ReportWizard,
    ImportWizard,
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
// A page whose library lies above the window: it hands the window its
// tables and connects its handlers on each window built. Each page library
// has one, which it adds itself (its link function); start-up adds every
// page before it builds the window (app::linkPageTables), a test of one
// page adds that page alone.
class PagePart {
public:
    virtual ~PagePart() = default;
    // The tables among `which` that the page keeps; empty for the others.
    virtual LayoutTable table(PageTable which) = 0;
    // Connects the page's handlers on a newly built window, after the
    // application's and before the window's opening steps.
    virtual void installHandlers(main &) {}
};
// Adds a page (once: a page added again keeps its place). The window is
// built from the tables of the pages added, in the order they were added,
// and installs their handlers in that order. While a page's table is
// missing, its controls are made bare from the catalogue, hidden and
// parked.
void addPage(PagePart &page);
// Takes every page out: the window is its frame again.
void removePages();
// The pages added, in order.
const std::vector<PagePart *> &pages();
// Counts the adds and removals, so that what is made from the tables is
// made again when they change.
int pagesChanged();
// The table `which` as the first page that keeps it answers; empty while no
// page added keeps it.
LayoutTable pagesTable(PageTable which);

// Installs the window's sides of the layers below it: the record
// procedures fill and read the details pages, the find field and the record
// list through recordScreen() (datastore::recordscreen()), and a
// personality's captions, shown boxes and value lists go into the window's
// controls (personality::maincontrols()), as do the preference load's
// captions, margins, find target and record words (init::PrefsMainWindow);
// and the layout engine reads the page a command starts from and the list
// run its list layouts through the window (linkLayoutSides, layoutsides.h).
void linkWindow();
// The last of those alone (prefsside.cpp).
void linkPrefsSide();

} // namespace mainwin
