// The window's 25 layout steps in creation order. Steps 0 and 1 build the
// window's own controls (layout_toolbar.cpp). The other steps build the
// pages; each returns the table of its controls, and until a page's table is
// written its controls are made bare from the control catalogue (hidden and
// parked, see main::createPlaceholders), so every name already answers.
//
//   step 2, 3      the page panel TabPanel1, the main-menu and money-box pages,
//                  the first controls of the record-list and label-editor pages
//   steps 4 - 6    the rest of the main menu, the report wizard, the import
//                  wizard's frame
//   step 7         the import wizard's steps
//   step 8         the record-list page, the details and import title bars,
//                  the label editor's date picker, scroll bars, rulers, sidebar
//   steps 9 - 12   the item details page and the start of the user details page
//   steps 13 - 16  the user and location details pages
//   steps 17, 18   the end of the location page, the booking page, a few
//                  parked holders
//   steps 19 - 24  the label editor's tool and property panels (parked until
//                  the editor moves them in) and the daily backup timer
#include "mainwindow/layoutrecord.h"

namespace mainwin::layout {

LayoutTable step0();
LayoutTable step1();

LayoutTable step(int n)
{
    switch (n) {
    case 0:
        return step0();
    case 1:
        return step1();
    default:
        // Steps 2 to 24: their pages' tables are added with those pages.
        return {};
    }
}

} // namespace mainwin::layout
