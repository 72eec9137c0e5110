#pragma once
// Running a layout chosen from a menu by its name, without opening it in
// the label editor first: a layout of the shown record's group printed for
// that record (the details pages' "Print" menus), and a layout of the group
// "Popular Reports" opened on the label editor page or listed on the record
// list page.
#include <QString>

namespace app {

// main.printcurrentlayout: the page shown picks the record kind (the item
// page, the user page, else locations), whose id goes into labstart(2) and
// whose group ("CurrentItem", "CurrentUser", "CurrentLocation") becomes the
// current one; the layout of that name in the group's folder is loaded.
// Mode 0 prints it on the page printer; any other mode draws it on the
// editor canvas and opens the thermal printer window with the label's width
// (times the labels across) and length, to print from there.
void printcurrentlayout(const QString &name, int mode);

// main.showpopular: leaves edit mode, resets the print fields and the
// selection criteria, shows the label editor page and makes "Popular
// Reports" the current group. Mode 0 opens the layout of that name there;
// any other mode runs it as a list on the record list page ("You need to
// select a layout" for no name), the layout staying the current one.
void showpopular(const QString &name, int mode);

// datastore.createreport: a report layout of the label templates folder's
// root group listed on the record list page. flag 0 shows that page first
// and gives the list the focus after; any other flag leaves the page in
// view. A layout whose data is a CSV file reads source (the audits' result
// file) without asking for one.
void createreport(const QString &name, int flag, const QString &source = {});

// The condition of the items due for re-ordering, which the start-up's
// check and the "Reorder Levels" layout share: a re-order level is set and
// the quantity in stock is at or below it, compared as numbers.
extern const char *const kReorderCondition;

// datastore.checkreorders: true when some item is due for re-ordering and
// "Reorder Levels" was listed on the record list page (the start-up then
// stays there); false when none is, or the items cannot be read.
bool checkreorders();

} // namespace app
