#pragma once
// The item, user and location details pages' own controls: the field boxes,
// the picture wells and their buttons, the item page's tabs, history menu,
// date range and history list, the user, location and booking pages'
// current-item lists, the value-list arrows, the caption-editing strips and
// the pages' Previous and Next.
//
// The main window builds the pages' controls from its tables and hosts
// them; the page (details::Page, made for each window by
// installDetailPages) holds them typed and connects them to its handlers.
// What is read from outside the window (the picture file chosen, the record
// list's selection) comes through the small interfaces below, so tests
// answer them.
#include <QImage>
#include <QObject>
#include <QString>

#include <map>

class ButtonBox;
class Canvas;
class LimitedField;
class QEvent;
class QPainter;
class QSize;

namespace kinds {
class Label;
class Listbox;
class PopupArrow;
class TextField;
}

namespace mainwin {
class main;
}

namespace details {

// Makes the window's details pages (a child of the window).
void installDetailPages(mainwin::main &w);
// Adds the three pages to the main window: their tables, and the pages
// made with their controls on each window built (installDetailPages).
void link();

// The item page's value-list arrow (0 to 14; 15 the location picker): the
// value list, or in caption-editing mode the list's editor.
void itemArrow(int index);
// The value-list arrows of the details pages ("datalist", "userlist",
// "loclist" and the arrow's member): the list's file fills the shared
// pop-up, a chosen row goes into its field and the record counts as edited.
// Nothing in read-only mode.
void valueListArrow(const char *kind, int member);
// The row chosen in that pop-up: into the field of the list last opened
// (main::popuplistchoice) on the details page shown; nothing on another
// page.
void valueListChosen(const QString &text);
// Which value-list arrows of the details pages show: every item arrow in
// caption-editing mode, none of them read-only, else those whose list file
// the personality has (all item arrows on a "Pre..." heading); the location
// picker always.
void showValueListArrows();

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
// The picture a paste takes: the clipboard's own picture, else the picture
// file copied in a file manager (the clipboard holds its address). A copied
// file that is gone, too large or no picture is said and gives a null
// picture; a clipboard with neither gives a null picture without a word.
QImage pastedPicture();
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
// A booking made elsewhere of that item: the item list, when it lists that
// item's holders or history, is filled again (a range that reads as no
// date leaves it as it is; the page says so when the user runs it).
void relistBookedItem(const QString &itemId);
// The same for the user page: the list its caption names is filled again
// for that user.
void relistBookedUser(const QString &userId);
// A row chosen in the history menus the item page's "History" (menu 41)
// and the user page's (42) open in the window's shared menu: the list it
// names, the user page's choice kept as its default. Nothing for another
// menu.
void historyMenuChosen(int menu, const QString &row);

// ---- Caption editing ----

// The commands "Set " + word + " Field Names" (item, user or location word,
// title case) and "Set " + item word + " Popup Lists": the record shown is
// stored, then the page shows with its banner. False for any other command.
bool startCaptionEditing(const QString &command);

// ---- Record list ----

// The record list as the pages' Previous and Next and the group delete read
// it: data rows, their selection, and the id of the record a row shows.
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
// The installed list: the record list page's own unless a test installs
// another; nullptr puts the page's own back.
RecordListSelection &recordListSelection();
void setRecordListSelection(RecordListSelection *list);
// The details pages' "Previous" (step -1) and "Next" (step 1) on the page of
// that kind ("items", "users", "locations"): the record shown is committed
// when edited, then the record of the neighbouring row of the record list
// is shown. Nothing more at either end or without a selected row.
void browse(const QString &table, int step);
// A record deleted from its details page, when it was opened from the
// record list: listedRowOf, asked before the delete, gives the selected row
// of the list when that row shows the record (the list reading that kind),
// else -1. showListedAfterDelete, given that row, reads the list's rows
// again without the record and shows the row before it (the new first row
// when it was the first), selected, so that "Previous" and "Next" go on
// from the neighbours the list shows. Nothing when the row is -1, the record
// is still listed there (the delete did not go through) or the page shown
// is no longer the kind's.
int listedRowOf(const QString &table, const QString &id);
void showListedAfterDelete(const QString &table, const QString &id, int row);

// The details pages over the window that hosts them: their controls, named
// as the window's table names them (null, or no member, where an edition
// lacks one), each connected to the page's handler of its event.
class Page : public QObject {
    Q_OBJECT
public:
    explicit Page(mainwin::main &w);
    // The page of a window, or nullptr before installDetailPages.
    static Page *of(const mainwin::main &w);

    mainwin::main &window;

    // The field boxes: the item page's (Itemfield), the user page's and,
    // from 75 on, the location page's (Userfield); the holder line.
    std::map<int, LimitedField *> Itemfield;
    std::map<int, kinds::TextField *> Userfield;
    kinds::TextField *const superuser;
    // The captions and, in caption-editing mode, the hover mark and the
    // in-place editor.
    std::map<int, kinds::Label *> Fieldlabel;
    Canvas *const hover;
    kinds::TextField *const hoverfield;
    // The caption-editing banners (the record list page's, shown while the
    // default lists are chosen, is connected by installDetailPages when that
    // page is made).
    Canvas *const itemlabels;
    Canvas *const userlabels;
    Canvas *const locationlabels;
    // The value-list arrows of the item (15 the location picker), user and
    // location pages, and the item page's location arrow.
    std::map<int, kinds::PopupArrow *> PopupArrow1;
    std::map<int, kinds::PopupArrow *> usrPopupData;
    std::map<int, kinds::PopupArrow *> locPopupData;
    kinds::PopupArrow *const PopupArrow2;
    // The item page's tabs (0 "Details", 1 "History", 2 "Depreciation",
    // 3 "Status") and the user page's "History" (5).
    std::map<int, ButtonBox *> Box5;
    // The history list's date range and the lists.
    kinds::TextField *const datesearchstart;
    kinds::TextField *const datesearchend;
    kinds::Listbox *const ListBox2;
    kinds::Listbox *const ListBox3;
    kinds::Listbox *const ListBox4;
    kinds::Listbox *const ListBox9;
    // The item well and its buttons, the user and location wells.
    Canvas *const Canvas8;
    ButtonBox *const ItemImageFileBtn;
    ButtonBox *const ItemImgCamBtn;
    ButtonBox *const ItemImgRemBtn;
    Canvas *const Canvas11;
    Canvas *const Canvas12;
    // Previous and Next of the three pages.
    ButtonBox *const itemDetPrev;
    ButtonBox *const itemDetNext;
    ButtonBox *const userDetPrev;
    ButtonBox *const userDetNext;
    ButtonBox *const locDetPrev;
    ButtonBox *const locDetNext;

protected:
    // The events the item boxes and the item well raise through no signal
    // of their own: the boxes' focus, the well's menu.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectFields();
    void connectCaptions();
    void connectHistory();
    void connectPictures();
    void connectSteps();
};

} // namespace details
