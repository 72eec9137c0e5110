#pragma once
// The item, user and location details pages' own controls: the picture
// wells and their buttons, the item page's tabs, history menu, date range and
// history list, the user, location and booking pages' current-item lists,
// the caption-editing strips, and the record list's group delete.
//
// The handlers are registered on the main window by name
// (installDetailPages, at start-up through mainwin::Application). What is
// read from outside the window (the picture file chosen, the record list's
// selection) comes through the small interfaces below, so tests answer them.
#include <QImage>
#include <QString>

class QPainter;
class QSize;

namespace mainwin {
class main;
}

namespace app {

// Registers the pages' handlers on the window.
void installDetailPages(mainwin::main &w);

// The item page's value-list arrow (0 to 14; 15 the location picker): the
// value list, or in caption-editing mode the list's editor.
void itemArrow(int index);

// ---- Pictures ----

// The open dialog of the picture wells ("From File", the well's menu, a
// click into the user or location well). An empty path is a cancel.
class PictureFileChooser {
public:
    virtual ~PictureFileChooser() = default;
    virtual QString choosePicture() = 0;
};
// nullptr puts the open dialog back.
void setPictureFileChooser(PictureFileChooser *chooser);

// Reads a picture file; a null picture for anything that is not a picture
// the toolkit can read, a folder, or a picture too large to hold.
QImage readPicture(const QString &path);
// A picture taken into the item well: 150 x 150, the source centred and
// scaled down to fit. Refused (false, nothing changes) while the pages are
// read-only; a null source keeps the well's picture and says "This format
// is not supported". Marks the record edited and redraws the well when a
// picture was taken.
bool takeItemPicture(const QImage &source);
// The form a user or location picture is kept in: at most 150 wide (a
// wider one scaled down in proportion), in 16-bit colour. Null for a null
// source.
QImage userPicture(const QImage &source);
// Draws a well's picture (or its empty frame and invitation) into a well
// of that size; item true for the item well's "No Image".
void drawWell(QPainter &g, const QSize &size, const QImage &picture, bool item);

// ---- Item tabs ----

// The item page's depreciation text (depvalues) from the cost, rates and
// purchase date boxes (32, 33, 34) as they stand.
void showDepreciation();

// main.doitemslayer: the item page's detail panel and list by code (0 the
// current holders, 2 the depreciation, 11 to 14 the booking history, the
// location history, the components and the reservations).
void doitemslayer(int code);

// ---- Caption editing ----

// The commands "Set " + word + " Field Names" (item, user or location word,
// title case) and "Set " + item word + " Popup Lists": the record shown is
// stored, then the page shows with its banner. False for any other command.
bool startCaptionEditing(const QString &command);

// ---- Record list ----

// The record list as group delete reads it: data rows, their selection,
// and the id of the record a row shows.
class RecordListSelection {
public:
    virtual ~RecordListSelection() = default;
    virtual int ListCountDOD() = 0;
    virtual int SelCountDOD() = 0;
    virtual bool Selected(int row) = 0;
    // The record id the row shows (the list layout's first column); empty
    // when there is none.
    virtual QString recordId(int row) = 0;
    // The table the listing's query reads: "items", "users", "locations",
    // or empty when it is none of them.
    virtual QString table() = 0;
    // The first selected data row, -1 for none.
    virtual int ListIndexDOD() = 0;
    // Selects the row in place of the one selected and scrolls it to the top.
    virtual void moveSelection(int from, int to) = 0;
};
// nullptr puts the record list page's own list back.
void setRecordListSelection(RecordListSelection *list);
// main.groupdelete: deletes the records of the selected rows of the record
// list after two questions, then lists the kind again.
void groupdelete();
// The details pages' "Previous" (step -1) and "Next" (step 1) on the page of
// that kind ("items", "users", "locations"): the record shown is committed
// when edited, then the record of the neighbouring row of the record list
// is shown. Nothing more at either end or without a selected row.
void browse(const QString &table, int step);

} // namespace app
