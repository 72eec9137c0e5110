// The booking page: the green title bar, the framed list of the user's
// current bookings at the right, and in the middle the booking frame
// Canvas18 with its user block (ID entry, picture, details, comment) over
// its item block (ID entry, picture, status, description, comment), the
// hidden quantity and due-date groups and the "Book In/Out" button; the
// instruction panel at the left and the strip with the transaction number
// along the foot. The page (bookingpage::Page, bookingpage.cpp) takes these
// controls by their names once the window has made them. The four entry
// fields declare no events: the page connects their keys and the user
// field's focus itself, and a declared event would only relay each key and
// each change of their text to a handler by name that no one may register.
#include "pages/booking/pagetable.h"

#include "mainwindow/layout/pages.h"

namespace bookingpage {

using namespace mainwin::layout;
using namespace tablewin;

namespace {

// Goes with TabPanel1 alone, to say which of its pages holds a control. A control inside one of
// the page's own boxes or canvases names that container and gives no page, or 0.
constexpr int kBooking = 2; // Value 1

// An index of -1 marks a name that stands alone; 0 or more makes the label a member of a numbered
// set. Those sets reach beyond this page: the details pages write copycat 1 and 5 to 10 and read
// ScreenText 8, so a new label here must not take a number used there. Callers chain further set()
// calls for what differs, such as red text or Multiline.
ControlRecord text(const QString &name, int index, const QString &container, int l, int t, int w, int h,
                   const QString &value, int align = AlignDefault)
{
    return control("Label", name, index)
        .in(container)
        .at(l, t, w, h)
        .with(plainLabel("Arial", 12, true, align))
        .set("Text", value);
}

// The height is fixed at 20, the same as the find-glass button's, so that the two line up when
// given the same top.
ControlRecord entry(const QString &name, const QString &container, int l, int t, int w, const QString &help)
{
    return control("TextField", name)
        .in(container)
        .at(l, t, w, 20)
        .with(entryField("Helvetica", 10))
        .set("UseFocusRing", false)
        .set("HelpTag", help);
}

// The square lookup and calendar buttons with the find glass.
ControlRecord glassButton(const QString &name, const QString &container, int l, int t)
{
    // Starts from the shared outlined look and adds only what differs: corners of no radius, an
    // image and no text. Each caller places the button so that its last pixel column lies under
    // the entry's first: at 368 it is 21 wide and reaches 388, where the userid and itemid entries
    // begin.
    PropList p = outlinedButton();
    p.append({"cornerWidth", 0});
    p.append({"cornerHeight", 0});
    p.append({"hasImage", true});
    p += PropList{{"text", ""}};
    return control("ButtonBox", name).in(container).at(l, t, 21, 20).image("Viduriv").with(p).on({"Action"});
}

// The frame's filled buttons.
ControlRecord bookingButton(const QString &name, const QString &container, int l, int t, int locks,
                            const QString &caption)
{
    // The page number is worked out from the container, so a caller names only that: "TabPanel1"
    // gets kBooking, while "Canvas18" gets 0.
    return control("ButtonBox", name)
        .in(container, container == QLatin1String("TabPanel1") ? kBooking : 0)
        .at(l, t, 114, 20)
        .lock(locks)
        .with(filledButton())
        .set("text", caption)
        .on({"MouseDown", "MouseUp"});
}

// A hidden holder inside Canvas18. The label, entry and button of a group name it as their
// container and are not hidden themselves, so showing the group is enough to bring them up. It
// keeps to the frame's foot, as the Book In/Out button does.
ControlRecord group(const QString &name, int l, int t, int w, int h)
{
    return control("Canvas", name)
        .in("Canvas18")
        .at(l, t, w, h)
        .lock(LockLeft | LockBottom)
        .hidden()
        .with({{"Transparent", true}, {"AcceptFocus", false}});
}

// Positions are not relative to the container: ListBox9 at 703,165 lies inside currentListList at
// 692,113. Moving a container therefore means moving the records inside it by the same amount.
void itemBlock(LayoutTable &t)
{
    t << control("navInfoBar", "navInfoBar1")
             .in("TabPanel1", kBooking)
             .at(0, 66, 1023, 22)
             .lock(LockLeft | LockTop | LockRight)
             .with({{"title", "Allocation and Circulation"}, {"colour", rgb(0x009900)},
                    {"textColor", rgb(0xFFFFFF)}, {"Font", "System"}, {"textSize", 12}, {"Transparent", true}});
    t << control("RectBox", "currentListList")
             .in("TabPanel1", kBooking)
             .at(692, 113, 300, 379)
             .lock(LockAll)
             .with({{"title", "Current Booked Items"}, {"colour", rgb(0x009900)}, {"linesize", 3},
                    {"Transparent", true}});
    // Ten columns with ten tab-separated headings, the last three blank, but only eight widths.
    // The widths add up to 813 in a box 278 wide: Date, Time and Item ID take 213, which leaves 65
    // of the 200 for Desc before the user has to scroll.
    t << control("Listbox", "ListBox9")
             .in("currentListList")
             .at(703, 165, 278, 316)
             .lock(LockAll)
             .with(recordList(10, "60,53,100,200,100,100,100,100",
                              "Date \tTime \tItem ID\tDesc\tDue Back\tTransaction\tQuant\t \t \t ", "Arial", 12, 18))
             .on({"CellBackgroundPaint", "CellTextPaint", "DoubleClick"});
    t << text("ScreenText", 95, "currentListList", 703, 138, 278, 15, "Items in red are overdue", AlignCentre)
             .lock(LockLeft | LockTop | LockRight);
    // Locked at top and bottom, the frame grows in height with the window, and the rows inside it
    // that are locked to the bottom move down with its foot.
    t << control("Canvas", "Canvas18")
             .in("TabPanel1", kBooking)
             .at(251, 113, 421, 421)
             .lock(LockLeft | LockTop | LockBottom)
             .with({{"Transparent", true}})
             .on({"Paint"});
    t << text("comment1", -1, "Canvas18", 367, 423, 289, 23, "Item Comment")
             .set("TextColor", rgb(0xFF0000))
             .set("Multiline", true)
             .set("Transparent", true);
    // The text is only a placeholder. The handheld batches read this label back as the item's
    // status and also write to it, so it carries data as well as display.
    t << text("ItemStatus", -1, "Canvas18", 367, 292, 289, 22, "Item Status")
             .set("TextColor", rgb(0xFF0000))
             .set("Transparent", true);
    t << text("copycat", 3, "Canvas18", 367, 326, 285, 85, "Item Description").set("Multiline", true);
    t << control("Canvas", "Canvas17")
             .in("Canvas18")
             .at(260, 298, 100, 148)
             .with({{"DoubleBuffer", true}})
             .on({"Paint"});
    t << entry("itemid", "Canvas18", 388, 262, 268, "Scan or type the Item ID here then press return")
             .set("CueText", "Scan or type the ID");
    t << glassButton("Canvas14", "Canvas18", 368, 262);
    t << text("ScreenText", 1, "Canvas18", 259, 258, 102, 25, "Item ID", AlignRightEdge);
    t << group("due", 259, 500, 267, 29);
    t << text("ScreenText", 3, "due", 264, 502, 76, 15, "Due Back", AlignRightEdge);
    // The batches set this text directly, without showing the group around it.
    t << entry("dueback", "due", 366, 503, 150, "Press return to book in or out with this date");
    t << glassButton("Canvas15", "due", 346, 503);
    // Shares its row with ItemStatus, which runs from 367 to 656. This one is aligned right and
    // both are transparent, so neither paints over the other's text.
    t << text("StaticText18", -1, "Canvas18", 509, 296, 145, 19, "", AlignRightEdge).set("Transparent", true);
    t << group("bookquancan", 259, 467, 405, 29);
    t << text("ScreenText", 2, "bookquancan", 265, 469, 75, 20, "Quantity", AlignRightEdge);
    // As its help text tells the user, the sign gives the direction: -3 books three out, 3 books
    // three in.
    t << entry("BookQuantity", "bookquancan", 364, 472, 150,
               "Enter the -quantity to book out or the quantity to book in");
}

// Everything placed in Canvas18 here relies on the record for that frame in itemBlock.
void userBlock(LayoutTable &t)
{
    t << text("comment", -1, "Canvas18", 367, 201, 289, 16, "User Comment")
             .set("TextColor", rgb(0xFF0000))
             .set("Multiline", true)
             .set("Transparent", true);
    // The placeholder holds two lines parted by a carriage return, hence Multiline; at 36 high the
    // label has room for both.
    t << text("copycat", 12, "Canvas18", 367, 157, 289, 36, "User Details\rtest").set("Multiline", true);
    t << text("ScreenText", 0, "Canvas18", 259, 125, 102, 20, "User ID", AlignRightEdge);
    t << glassButton("Canvas3", "Canvas18", 368, 126);
    t << entry("userid", "Canvas18", 388, 126, 268, "Scan or type the ID here then press return")
             .set("CueText", "Scan or type the ID");
    t << control("Canvas", "Canvas13")
             .in("Canvas18")
             .at(260, 157, 100, 63)
             .with({{"Transparent", true}, {"AcceptFocus", true}, {"DoubleBuffer", true}, {"UseFocusRing", true}})
             .on({"Paint"});
    t << bookingButton("BookingBox", "Canvas18", 538, 504, LockLeft | LockBottom, "Book In/Out");
    // The two arrows differ in name, left edge and facing alone. Both start hidden, and the one
    // facing 1, recordBrowsePrev, also starts disabled, so showing it does not yet make it usable.
    for (const auto &[name, left, facing] :
         {std::tuple{"recordBrowseNext", 467, 0}, std::tuple{"recordBrowsePrev", 439, 1}}) {
        ControlRecord a = control("PopupArrow", name)
                              .in("Canvas18")
                              .at(left, 447, 18, 18)
                              .lock(LockLeft | LockBottom)
                              .hidden()
                              .set("Facing", facing)
                              .on({"MouseDown"});
        if (facing == 1)
            a.disabled();
        t << a;
    }
    // Written out in full because text() would give it Arial 12, where this label takes the System
    // font with size 0.
    t << control("Label", "recordBrowseLbl")
             .in("Canvas18")
             .at(447, 440, 20, 20)
             .lock(LockLeft | LockTop)
             .hidden()
             .with(plainLabel("System", 0, false, AlignCentre))
             .set("Transparent", true)
             .set("Text", "30");
    // Two canvases share the name Canvas10 and are told apart by index: 1 is the panel at the
    // left, 0 the strip along the foot.
    t << control("Canvas", "Canvas10", 1)
             .in("TabPanel1", kBooking)
             .at(27, 113, 201, 195)
             .with({{"Transparent", true}, {"AcceptFocus", false}});
    t << control("Canvas", "Canvas10", 0)
             .in("TabPanel1", kBooking)
             .at(20, 559, 983, 28)
             .lock(LockLeft | LockRight | LockBottom)
             .with({{"Transparent", true}, {"AcceptFocus", false}, {"DoubleBuffer", true}});
    // The last argument of in() picks Canvas10 number 0, the strip, whose area (20,559 and 983 by
    // 28) encloses this label. The batches replace the placeholder text with the transaction's.
    t << control("Label", "transactionid")
             .in("Canvas10", 0, 0)
             .at(29, 566, 283, 14)
             .lock(LockLeft | LockTop | LockRight)
             .with(labelOver("Helvetica", 12, true, AlignDefault, rgb(0xFFFFFF)))
             .set("Text", "Label:");
    // These two sit below the bookings list and are locked right and bottom, so they stay under it
    // as the list's frame stretches. At 114 wide, the first ends at 843 and leaves a gap of 9
    // before the second at 852.
    t << bookingButton("BookingBox1", "TabPanel1", 729, 505, LockRight | LockBottom, "Change User");
    t << bookingButton("BookingBox2", "TabPanel1", 852, 505, LockRight | LockBottom, "Clear Screen");
}

} // namespace

// itemBlock comes first because it declares Canvas18, the frame that userBlock fills. The table is
// built anew on each call and returned by value, so a caller may change its copy freely.
LayoutTable bookingTable() { return tableOf({itemBlock, userBlock}); }

} // namespace bookingpage
