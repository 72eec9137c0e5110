#pragma once
// The main window's navigation: the page and command dispatcher, the page
// change, the item, user and location page commands, the back command, the
// home button and the toolbar's direct buttons, the read-only state of the
// details pages' value-list arrows and the value-list choice.
//
// They are methods of the window `main` in the program's design; they live
// here, above the record layer they drive; installNavigation gives the
// window its frame (app/frame.h), which connects the frame's controls to
// them.
#include "uicommon/popmenu.h"

#include <QString>

class popmenu;

namespace mainwin {

class main;

// main.dobuttons: shows the page of a command code (0 and 60-64 booking
// modes, 1 and 111 ready-made lists, 3, 5, 12 record lists, 4, 6, 13 new
// records, 44, 66 duplicates, 21 multiple new items, 14-20 booking
// sub-modes, 2, 7, 8, 9 pages, 10 quit, 11 backup, 104-106 empty a kind's
// database). Every call first commits the shown record and ends the
// caption and list-column editing modes; a code outside the table does
// nothing more. In read-only mode every code that would create or delete
// records says "This database is read only" and does nothing. False when
// the commit was refused (said): the page keeps the record, its edits and
// its title, nothing of the code ran, and a caller that would go on over
// the page (a window opened over the layouts page) stops too.
bool dobuttons(int code);

// The page title over a ready-made list (code 1 the overdue items, 111 the
// items out): the list's title above the rows is the layout's own, and
// the page's would otherwise stay the one of the page left.
QString readyListTitle(int code);

// main.buttonitems: the item page's and the record list's commands (0, 1
// previous and next item; 3 list items; 4 new, 5 delete, 6 group delete;
// 7 layouts page; 8, 9, 10 next, previous, first list page; 11, 13 export;
// 12 commit, or with Alt held reset the item's loans).
void buttonitems(int code);
// main.buttonlayers: the user and location pages' commands (0, 1 previous
// and next user; 2, 6, 8, 26 commit; 3 list users; 4, 24 new; 5, 25
// delete; 7 the report wizard page).
void buttonlayers(int code);
// main.goback: the page shown before, a details page with its record
// reloaded by id.
void goback();

// At the end of every command the user starts (the dispatcher, the
// toolbar's menu rows): the title the page then shows is the one the page
// memory keeps for it when a later command leaves it.
void commandDone();

// main.TabPanel1_Change: what every page switch does, whoever makes it.
void TabPanel1_Change();

// Before the program ends: the record of the details page shown is
// stored; one the database refuses asks whether to quit without it
// (false: No, the program goes on with the page as it is).
bool mayCloseWithRecord();
// The menus' row tags (uicommon/popmenu.h).
using ::getrowtag;
using ::getRowNameFromTag;

// main.MenuButton_Action: ends the shown page's editing state and shows the
// start page.
void MenuButton_Action();
// main.Box2_MouseUp: the toolbar's and details pages' direct buttons.
void Box2_MouseUp(int index);
// The record commands of the user, location and item pages' command
// buttons (Box4 by each button's mIndex) and the list page's paging
// buttons; other numbers belong to the layout commands.
void recordCommandButton(int mIndex);

// The drop-down menus: main.Box2_MouseDown (the toolbar's Items, Users,
// Locations, Book In/Out, Import and Preferences) and main.Box3_MouseDown
// (the main menu and money-box pages' menu buttons) build the menu for the
// edition, level, booking mode, page, words and Alt key into NavMenu and
// open it; false for a button with a menu, true for the others.
// main.NavMenu_Action runs the chosen row: the command of the row the menu
// offered, else the menu's rule for other rows (layout, personality,
// history, lookup and print menus that other buttons fill).
bool Box2_MouseDown(int index);
bool Box3_MouseDown(int index);
void Box3_MouseUp(int index);
// main.Box4_MouseDown by the pressed button's mIndex: 0, the label editor
// page's "Layout Options", opens its menu (navlistchoice 30) and answers
// false; every other button answers true, so its release runs it.
bool Box4_MouseDown(int mIndex);
void NavMenu_Action(const QString &item);
// main.mainLayoutsBtn_Action: the toolbar's layouts button builds and runs a
// menu of its own, with the "Popular Reports" submenu; a report chosen there
// runs as that report whatever its name.
void mainLayoutsBtn_Action();

// Parts the menus and buttons reach: the popular-report dialog and the
// popular reports themselves.
class PageCommandParts {
public:
    virtual ~PageCommandParts() = default;
    virtual void createPopularReport() = 0;
    // main.showpopular: a layout of the "Popular Reports" group listed on
    // the record list page (mode 1) or opened in the label editor (0).
    virtual void showPopular(const QString &layout, int mode) = 0;
};
// The installed parts; the program's own (the report column dialog and
// main.showpopular) unless a test installs others. nullptr puts the
// program's own back.
PageCommandParts &pageCommandParts();
void setPageCommandParts(PageCommandParts *parts);

// The read-only refusal of a Box2 member (9, 13, 14, 15) or of the import
// routes: true (and the message shown) when read-only mode refuses it.
bool refusedReadOnly();

} // namespace mainwin

namespace app {
// Makes the frame (app::Frame) of a newly built main window.
void installNavigation(mainwin::main &w);
} // namespace app
