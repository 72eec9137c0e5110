// The window's 25 layout steps in creation order. Steps 0 and 1 build the
// window's own controls (layout_toolbar.cpp). The other steps build the
// pages: each lists its controls in creation order and takes their records
// from the window's tables (layout/) and the pages' tables, which the page
// libraries keep and add to the window (addPage). Controls whose page has
// no table are made bare from the control catalogue (hidden and parked, see
// main::createPlaceholders), so every name already answers.
//
//   step 2, 3      the page panel TabPanel1, the main-menu and money-box pages,
//                  the first controls of the record-list and label-editor pages
//   steps 4 - 6    the rest of the main menu, the report wizard, the import
//                  wizard's frame and its first controls
//   step 7         the rest of the import wizard's steps
//   step 8         the record-list page, the details and import title bars,
//                  the label editor's date picker, scroll bars, rulers, sidebar
//   steps 9 - 17   the record list's "New" and banner and the editor's
//                  divider, then the item, user and location details pages
//                  and the booking page's item block, 30 controls a step
//   step 18        the booking page's user block, strips and buttons, the
//                  location page's footer, the record list's title and
//                  "Set List", the main menu's hidden title bar and the
//                  editor's parked holders (the table chooser, the size
//                  box, the property menus, the line width field)
//   step 19        the record-selection bar, the custom criteria rows and the
//                  editor's value holders, outside the visible area
//   step 20        the label editor's tool strip (parked until edit mode moves
//                  it in), its text-style boxes and parked holders
//   steps 21 - 24  the label editor's property panels (parked left of the
//                  window), the "Print Options" button, hidden user fields
//                  and the daily backup timer
#include <stdexcept>

#include "mainwindow/layout/pages.h"

namespace mainwin::layout {

LayoutTable step0();
LayoutTable step1();

namespace {

// Creation order is z-order (later lies above) and tab order; each list is
// one step of the window's creation, at most 30 controls.
const QStringList kStep2 = {
    "handle",       "itemcover:3",   "ContextualMenu2", "TabPanel1",     "Rectangle16", "canvas6",
    "startlabel:10", "startlabel:11", "startlabel:12",  "labstart:7",    "labstart:6",  "labstart:5",
    "RoundRectangle10", "ScreenText:33", "Box3:5",      "Box3:6",        "ScreenText:35", "copycat:4",
    "listExportBtn", "listDelete",   "Box4:24",         "Box4:25",       "Box4:26",     "RoundRectangle1",
    "Box3:7",       "Box3:9",        "Box3:13",         "Box3:15",       "RoundRectangle6", "Box3:8",
};
const QStringList kStep3 = {
    "Box3:11",       "Box3:14",       "RoundRectangle3", "EditField1",    "EditField2",    "ScreenText:17",
    "ScreenText:18", "ScreenText:19", "RoundRectangle4", "ScreenText:21", "ScreenText:22", "EditField5",
    "EditField6",    "ScreenText:20", "RoundRectangle5", "EditField7",    "ScreenText:23", "RoundRectangle7",
    "ScreenText:28", "Box3:0",        "RoundRectangle8", "ScreenText:32", "ScreenText:31", "ScreenText:30",
    "Box3:2",        "Box3:1",        "Box3:10",         "Box3:37",       "Box3:38",       "Box3:39",
};
// The end of the main menu, two buttons of the record list, then the report
// wizard to the end of step 6.
const QStringList kStep4 = {
    "RoundRectangle9", "ScreenText:29", "Box3:40",       "ScreenText:34", "Box3:3",      "Box3:22",
    "RoundRectangle11", "Box3:21",      "Box4:6",        "Box4:5",        "ScreenText:78", "RoundRectangle19",
    "PagePanel1",      "Box4:27",       "Box4:28",       "ListBox6",      "ScreenText:49", "PopupMenu4",
    "ScreenText:51",   "ScreenText:50", "ScreenText:48", "ListBox7",      "reportedit:10", "ScreenText:66",
    "PopupMenu5",      "ScreenText:56", "PopupMenu9",    "ScreenText:52", "reportedit:7",  "ScreenText:62",
};
const QStringList kStep5 = {
    "reportedit:3",  "ScreenText:54", "ScreenText:53", "reportedit:2",  "ScreenText:61", "reportedit:6",
    "reportedit:1",  "ScreenText:59", "reportedit:0",  "ScreenText:58", "ScreenText:57", "reportedit:9",
    "ScreenText:65", "reportedit:8",  "ScreenText:64", "ScreenText:63", "reportedit:5",  "ScreenText:80",
    "Rectangle12",   "ScreenText:84", "Rectangle13",   "ScreenText:85", "Rectangle14",   "ScreenText:86",
    "Rectangle15",   "ScreenText:87", "BevelButton1:0", "BevelButton1:1", "BevelButton1:2", "BevelButton1:3",
};
// The end of the report wizard; the import wizard follows (importWizardRun).
const QStringList kStep6 = {
    "BevelButton1:5", "BevelButton1:6", "BevelButton1:7", "BevelButton1:8", "BevelButton1:9",
    "BevelButton1:10", "BevelButton1:4", "PopupMenu8",    "PopupMenu7",     "PopupMenu6",
    "reportedit:4",   "ScreenText:60",  "ScreenText:55",
};
// The record list, the detail and import title bars, and the label
// editor's drawing area and groups.
const QStringList kStep8 = {
    "listPrintBtn",     "RoundRectangle17", "ScreenText:4",     "countfiel",        "layoutname",
    "ListBox1",         "RoundRectangle31", "RoundRectangle20", "RoundRectangle29", "RoundRectangle26",
    "ScrollBack",       "ScrollBar4",       "CalBlock1:1",      "ScrollBar2",       "ScrollBar3",
    "scaleg:0",         "scaleg:1",         "hRuler",           "vRuler",           "RoundRectangle15",
    "LabelEditorSidebar", "RoundRectangle14", "Box4:0",         "Box4:34",          "Box4:36",
    "editPrevTabs",     "RoundRectangle13",
};

// The booking page's user block and the footers made with it.
const QStringList kStep18 = {
    "comment",       "copycat:12",   "ScreenText:0",   "Canvas3",     "userid",      "Canvas13",
    "BookingBox",    "recordBrowseNext", "recordBrowsePrev", "recordBrowseLbl", "Canvas10:1", "Canvas10:0",
    "transactionid", "BookingBox1",  "BookingBox2",    "locDetNext",  "locDetPrev",  "locationlabels",
    "Box4:7",        "navInfoBar2",  "repTitleLbl",
};

// The import wizard in its own creation order: its frame and first
// controls end step 6, most of it is step 7, its last two begin step 8.
// Without its table the run is empty and its controls are made bare.
constexpr int kImportInStep6 = 17, kImportInStep7 = 25;
QStringList importWizardRun() { return keysOf(pageTable(PageTable::ImportWizard)); }

constexpr int kFirstDetailStep = 9, kLastDetailStep = 17, kPerStep = 30;

// Steps 9 to 17 in one run: each page table is in its own creation order,
// and the steps cut the run into 30s. Made once for the page tables
// installed, not once for each of the nine steps.
QStringList makeDetailRun();
const QStringList &detailRun()
{
    static int madeFrom = -1;
    static QStringList run;
    const int now = pagesChanged();
    if (run.isEmpty() || madeFrom != now) {
        run = makeDetailRun();
        madeFrom = now;
    }
    return run;
}

QStringList makeDetailRun()
{
    QStringList r = {"seperatorRect", "listNewBtn", "listlabels"};
    r += keysOf(pageTable(PageTable::ItemDetails));
    r += keysOf(pageTable(PageTable::UserDetails));
    r += keysOf(pageTable(PageTable::LocationDetails));
    r += keysOf(pageTable(PageTable::Booking));
    r.removeIf([](const QString &k) { return kStep18.contains(k); });
    if (r.size() > (kLastDetailStep - kFirstDetailStep + 1) * kPerStep)
        throw std::logic_error("the detail pages hold more controls than their steps");
    return r;
}

} // namespace

QList<QStringList> tabChains()
{
    return {
        // The item page's stock page: the picture well first, the units in
        // stock last although its row is the top one.
        {"Canvas8", "Itemfield:15", "Itemfield:31", "Itemfield:32", "Itemfield:35", "Itemfield:29"},
        // Its depreciation page: the rates before the purchase date.
        {"Itemfield:33", "Itemfield:34"},
        // Its status page: the end of the date range before its start.
        {"datesearchend", "datesearchstart"},
        // The user page's side panel.
        {"ListBox4", "Userfield:24", "Canvas11", "Userfield:25", "Userfield:26"},
    };
}

LayoutTable step(int n)
{
    switch (n) {
    case 0:
        return step0();
    case 1:
        return step1();
    case 2:
        return pick(kStep2);
    case 3:
        return pick(kStep3);
    case 4:
        return pick(kStep4);
    case 5:
        return pick(kStep5);
    case 6:
        return pick(kStep6) + pick(importWizardRun().mid(0, kImportInStep6));
    case 7:
        return pick(importWizardRun().mid(kImportInStep6, kImportInStep7));
    case 8:
        return pick(importWizardRun().mid(kImportInStep6 + kImportInStep7)) + pick(kStep8);
    case 18:
        return pick(kStep18) + pageTable(PageTable::EditorParkedHolders);
    case 19:
        return pageTable(PageTable::RecordSelectionHolders);
    case 20:
        return pageTable(PageTable::EditorToolStrip);
    case 21:
        return pageTable(PageTable::PropertyPanels21);
    case 22:
        return pageTable(PageTable::PropertyPanels22);
    case 23:
        return pageTable(PageTable::PropertyPanels23);
    case 24:
        return pageTable(PageTable::PropertyPanels24);
    default:
        if (n >= kFirstDetailStep && n <= kLastDetailStep)
            return pick(detailRun().mid((n - kFirstDetailStep) * kPerStep, kPerStep));
        // The other pages' tables are added with those pages.
        return {};
    }
}

} // namespace mainwin::layout
