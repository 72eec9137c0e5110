// The label editions' settings window `settingsVendrix`: its tables. The
// window is the asset window's class (settingswindow.cpp) run on these
// tables and on the label design at the end of this file. It keeps every
// control name and index of the asset window so that the one preference
// binding fills and reads both; what the label editions do not offer is
// parked outside the visible area (right of 813 or below 493) or hidden.
#include "settings/settingsdesign.h"
#include "settings/settingswindow.h"

#include "state/runstate.h"

namespace settingsui {

namespace {

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;

// The names that in() is given for the three panels the builders share; each must equal the name
// its PagePanel is created under further down. They are built during this file's static
// initialisation, so the builder functions must not run from another file's static initialiser,
// where these strings could still be empty.
const QString pp = QStringLiteral("prefpanel");
const QString bs = QStringLiteral("bookingsettings");
const QString p1 = QStringLiteral("PagePanel1");

// Shared by st() and fl(), which add TextAlign and Text for the single caption. Multiline is off
// here, so a text that needs more than one line goes through note() instead.
const tablewin::PropList caption12 = {{QStringLiteral("TextFont"), QStringLiteral("Helvetica")},
                                      {QStringLiteral("TextSize"), 12},
                                      {QStringLiteral("Bold"), true},
                                      {QStringLiteral("Multiline"), false},
                                      {QStringLiteral("Transparent"), true}};
// The look of the entry fields and of the two large text areas on the organisation page. A caller
// that wants another size sets it after this list has been applied, as the database name fields do
// with size 12.
const tablewin::PropList arial10 = {{QStringLiteral("TextFont"), QStringLiteral("Arial")},
                                    {QStringLiteral("TextSize"), 10}};

// The index ties a button to what it does: box2(16, ...) is the button that {16, Act::Section, 1}
// in labelDesign() acts on, so a renumbered button needs its action entry and its entries in the
// control lists there changed too. The default width suits the strip: from 20 to 146, short of the
// preference panel at 158. The caption is read as Latin-1, so a character outside that set cannot
// be passed here.
ControlRecord box2(int index, const char *caption, int x, int y, int w = 126, int h = 20)
{
    return control("ButtonBox", "Box2", index)
        .at(x, y, w, h)
        .with(style::button)
        .set("text", QString::fromLatin1(caption))
        .on(style::buttonEvents);
}

// A caption; align 1 left, 2 centre, 3 right (ending before its field).
ControlRecord st(int index, int x, int y, int w, const QString &t, int align = 1)
{
    // With align 3 the text ends at x + w, so the caller picks the width to stop just short of the
    // field: on the serial page 310 + 200 = 510, and the prefix field starts at 519.
    return control("Label", "ScreenText", index).at(x, y, w, 18).with(caption12).set("TextAlign", align).set("Text", t);
}
// Captions of the second set, "Fieldlabel1", in the same style as st(). The two sets are numbered
// apart: ScreenText 12 is "Opening Screen" while Fieldlabel1 12 is "Organisation Name". An index
// must therefore be free within its own set, and the page titles and notes take numbers from the
// same two sets.
ControlRecord fl(int index, int x, int y, int w, const QString &t, int align = 1)
{
    return control("Label", "Fieldlabel1", index).at(x, y, w, 18).with(caption12).set("TextAlign", align).set("Text", t);
}
// An explanatory text of several lines.
ControlRecord note(const char *set, int index, int x, int y, int w, int h, const QString &t, bool bold = false)
{
    // Size 12 is the starting value. Several callers chain .set("TextSize", 11) or 10 onto the
    // result, which relies on a later set of a property replacing the earlier one.
    return control("Label", set, index)
        .at(x, y, w, h)
        .with(style::text)
        .set("TextFont", QStringLiteral("Helvetica"))
        .set("TextSize", 12)
        .set("Bold", bold)
        .set("Text", t);
}
// A page title on the blue band.
ControlRecord title(const char *set, int index, int page, const char *t)
{
    // Places the title on a page of the preference panel, so a caller needs no in() of its own.
    // The position is in window coordinates although the title belongs to the panel: the panel
    // starts at 158, 12 and the title at 186, 14.
    return control("Label", set, index).in(pp, page).at(186, 14, 500, 24).with(style::title).set("Text",
                                                                                                   QString::fromLatin1(t));
}
// An entry field of the fixed height 18. A limit of 0 means that no LimitText is set at all, as
// for the location fields and the organisation details. The fields of the serial page pass index
// -1, the value arrangeLabelRows() later looks them up with.
ControlRecord field(const char *name, int index, int x, int y, int w, int limit = 0)
{
    // Plain auto keeps a record of its own, so nothing here refers to the temporaries of the chain
    // once the statement ends.
    auto f = control("TextField", name, index).at(x, y, w, 18).with(arial10);
    if (limit > 0)
        f.set("LimitText", limit);
    // The numbered preference fields get their KeyDown event here, so their callers need not name
    // it. Fields of other names, such as the serial number prefixes, have their events added by
    // the caller.
    if (QLatin1String(name) == QLatin1String("mainprefs"))
        f.on({QStringLiteral("KeyDown")});
    return f;
}
// Check boxes are told apart by name and carry no index, so each name may be used once in the
// window. Without a help text the HelpTag property is left out rather than set empty.
ControlRecord check(const char *name, int x, int y, int w, const char *t, const char *help = nullptr)
{
    auto c = control("CheckBox", name).at(x, y, w, 20).with(style::arial12).set("Caption", QString::fromLatin1(t));
    if (help)
        c.set("HelpTag", QString::fromLatin1(help));
    return c;
}
// The record names no choices, just the Open and Change events. The indexes 0 to 11 run across
// several pages and both panels, so a new popup needs a number that none of them uses.
ControlRecord pop(int index, int x, int y, int w)
{
    return control("PopupMenu", "prefpop", index)
        .at(x, y, w, 20)
        .with(style::arial12)
        .on({QStringLiteral("Open"), QStringLiteral("Change")});
}

// The strip, the button row, the hidden section buttons and the parked
// controls at the window's top level.
void frame(LayoutTable &t)
{
    // The background takes the full 813 by 493 that labelDesign() gives as the window size, and it
    // is the first control in the table. A change of the window size has to be made in both
    // places, and the parking positions right of 813 and below 493 depend on it.
    t << control("Canvas", "Rectangle1").at(0, 0, 813, 493).lock(tablewin::LockLeft | tablewin::LockTop).on(
        {QStringLiteral("Paint")});
    // The visible strip is ordered by its y values and not by index: Organisation (17) at 30,
    // Serial Numbers (16) at 58, Other Settings (18) at 87 and Personalities (20) at 116.
    t << box2(16, "Serial Numbers", 20, 58);
    t << box2(20, "Personalities", 20, 116);
    t << box2(18, "Other Settings", 20, 87);
    // The four buttons at the lower right are tied to the right and bottom edges. Cancel ends at
    // 638 + 78 = 716 and OK starts at 722; Back and Next stand in the same two columns one row
    // higher.
    const int br = tablewin::LockRight | tablewin::LockBottom;
    t << box2(0, "Cancel", 638, 461, 78, 22).lock(br);
    t << box2(1, "OK", 722, 461, 78, 22).lock(br);
    t << box2(24, "Next >", 722, 434, 78, 22).lock(br);
    t << box2(25, "< Back", 638, 434, 78, 22).lock(br);
    t << box2(17, "Organisation", 20, 30);
    // The member call binds tighter than <<, so the record is marked hidden before it goes into
    // the table. These buttons lie inside the window area, where position alone would not keep
    // them out of sight.
    t << box2(19, "Passwords", 20, 215).hidden();
    t << box2(21, "Mobile Settings", 20, 244).hidden();
    // This one is out of sight twice over, by its top of 527 below the window's 493 and by being
    // hidden. Showing it alone would not bring it into view.
    t << box2(23, "Databases", 26, 527).hidden();
    t << box2(28, "Import Items", 20, 273).hidden();
    t << box2(29, "Import Users", 20, 301).hidden();
    t << box2(30, "Import Locations", 20, 330).hidden();
    // Parked by position alone, with its top at 659; it is not marked hidden.
    t << control("popmenu", "NavMenu").at(26, 659, 32, 32).on({QStringLiteral("Action")});
    t << check("CheckBox2", 176, 447, 152, "Despatch Booking Mode",
               "Allow booking in / out of more than one item at once to the same person")
             .hidden();
    // Index 2 still appears in the action table and in the first control list of labelDesign(), so
    // the button has to stay in the table although it is out of view.
    t << box2(2, "Internet Settings", 26, 584).hidden();
    t << box2(3, "Other Options", 20, 358).set("Popup", true).hidden();
    t << check("CheckBox1f", 176, 465, 193, "Print Dispatch Address Return Slip",
               "Print a return address slip when booking")
             .hidden();
    // Parked right of the window.
    t << field("CompanyInfo", 20, 864, 122, 155);
    // The parked mainprefs fields fill the gaps in the numbering of the visible ones: 28, 31, 9
    // and 10 are used on no other page. Leaving one out would remove the control of that index
    // from the window.
    t << field("mainprefs", 28, 1028, 170, 100, 25).hidden();
    t << box2(5, "Resize Database Images", 841, 171, 178, 20).hidden();
    t << field("mainprefs", 31, 864, 93, 100, 30);
    t << st(17, 864, 234, 130, QStringLiteral("Fennick Data Location")).hidden();
    t << box2(8, "Set", 1066, 237, 72, 20).hidden();
    t << field("mainprefs", 9, 876, 265, 270, 25).hidden();
    t << field("mainprefs", 10, 877, 330, 270, 25).hidden();
    t << control("PopupMenu", "PopupMenu10").at(1008, 299, 141, 19).with(style::arial12).hidden().on(
        {QStringLiteral("Change")});
    t << st(18, 864, 299, 130, QStringLiteral("Dunmere  Port")).hidden();
    t << box2(32, "Clear", 1077, 358, 72, 20).hidden();
    t << box2(31, "Download", 864, 358, 72, 20).hidden();
}

// The booking panel, parked below the window: page 1 booking, receipts and
// screens; page 2 locations, fines and point of sale.
void booking(LayoutTable &t)
{
    // The panel is listed before the controls that name it as their parent. It covers 235 to 852
    // across and 554 to 881 down, and the rows below are placed in those same window coordinates.
    t << control("PagePanel", "bookingsettings").at(235, 554, 617, 327).set("PanelCount", 2);
    // in1 and in2 take the finished record by value and add the panel page, so a line moves to the
    // other page by changing the wrapper alone.
    const auto in1 = [](ControlRecord r) { return r.in(bs, 1); };
    const auto in2 = [](ControlRecord r) { return r.in(bs, 2); };
    // The left edges of the four columns: captions and fields of the left half, then of the right
    // half. A right-aligned caption of the left half ends at 245 + 170 = 415, five short of its
    // field at 420; on the right 560 + 130 = 690 stands before 700.
    const int lx = 245, lc = 420, rx = 560, rc = 700;
    // The running top of the current row. The row function below changes it by reference, and
    // setting it back to 560 starts a new column.
    int y = 560;
    // Steps down first and then returns the new top, so the first row of a column lies at 577 and
    // not at 560. A caption calls row() and the field beside it reads plain y in a later
    // statement; a second call for the same line would put the field 17 lower than its caption.
    const auto row = [&y] { return y += 17; };
    // Page 1, left column.
    t << in1(check("CheckBox16", 464, y, 120, "Skip Field", "Skip the due back field"));
    // The first call of row(): this caption and the popup after it both get the top 577, while the
    // check box before them keeps the starting 560.
    t << in1(st(10, lx, row(), 170, QStringLiteral("Loan Options"), 3));
    t << in1(pop(1, lc, y, 116));
    t << in1(st(11, lx, row(), 170, QStringLiteral("Booking Mode"), 3));
    t << in1(pop(4, lc, y, 223));
    t << in1(st(37, lx, row(), 170, QStringLiteral("Booking Process Name"), 3));
    t << in1(field("mainprefs", 29, lc, y, 171, 25));
    t << in1(st(44, lx, row(), 170, QStringLiteral("Initial Booking Direction"), 3));
    t << in1(pop(10, lc, y, 116));
    t << in1(check("CheckBox13", lx, row(), 300, "Mobile Reader Screen Is Default Booking Screen",
                   "Allow booking in / out of more than one of an item at once"));
    t << in1(check("despatchnote", lx, row(), 300, "Print Receipt / Despatch Note When Booking",
                   "Print a receipt when booking out."));
    t << in1(check("despatchnote1", lx, row(), 300, "Print Invoice When Booking", "Print an invoice when booking out."));
    t << in1(check("CheckBox1", lx, row(), 300, "Print Despatch Label When Booking",
                   "Print a despatch label when booking out."));
    // The eight rows before this one put the caption at 560 + 9 * 17 = 713. Inserting a row higher
    // up moves everything after it in the column, with no position to edit.
    t << in1(st(40, lx, row(), 170, QStringLiteral("Default Printer"), 3));
    t << in1(pop(8, lc, y, 223));
    t << in1(check("CheckBox19", lx, row(), 300, "Hide Print Dialog"));
    t << in1(check("CheckBox9", lx, row(), 300, "Confirm When Booking", "Show a confirmation screen when booking."));
    t << in1(check("CheckBox4", lx, row(), 300, "Show Overdue items when booking",
                   "Show Overdue Items In The Booking Window"));
    t << in1(check("CheckBox5", lx, row(), 300, "Book Multiples Of The Same Item (Inventory/Stock Control)",
                   "Allow booking in / out of more than one of a single item at once. Do notn enable if all your "
                   "items are unique."));
    // Page 1, right column.
    y = 560;
    t << in1(st(12, rx, row(), 130, QStringLiteral("Opening Screen"), 3));
    t << in1(pop(0, rc, y, 94));
    t << in1(check("CheckBox3", rx, row(), 280, "Select ID Box on New Record",
                   "Select the ID box when creating a new record to allow entry of a new serial number"));
    t << in1(check("CheckBox8", rx, row(), 280, "Reorder Level Warning at Startup"));
    t << in1(st(39, rx, row(), 130, QStringLiteral("Items Default Layer"), 3));
    t << in1(pop(7, rc, y, 116));
    t << in1(check("CheckBox18", rx, row(), 280, "Copy Location Name To Field 2", "Copy location field to field 2"));
    t << in1(check("CheckBox7", rx, row(), 280, "Make Entry Screens Read Only", "Make the entry screens read only"));
    t << in1(st(42, rx, row(), 130, QStringLiteral("Use Due Date Quantities"), 3));
    t << in1(pop(9, rc, y, 104));
    t << in1(st(43, rx, row(), 130, QStringLiteral("Limit Number Items Per User To"), 3));
    t << in1(field("mainprefs", 32, rc, y, 43, 25));
    t << in1(check("CheckBox20", rx, row(), 280, "Convert Old ISBNs To New"));
    // The row comes from row() here as well, but the size is given in full, because the default
    // width of 126 is meant for the strip at the left.
    t << in1(box2(6, "Export Databases For Upgrade", rx, row(), 229, 20));
    t << in1(box2(7, "Import Upgrade Databases", rx, row(), 229, 20));
    // Page 2, left column.
    y = 560;
    t << in2(st(21, lx, row(), 130, QStringLiteral("Customise Header")));
    t << in2(box2(15, "Set", 380, y, 72, 16));
    t << in2(st(20, lx, row(), 130, QStringLiteral("Backup location")));
    t << in2(box2(9, "Set", 380, y, 72, 16));
    // This field takes a row of its own beneath its caption and Set button. No limit is passed, so
    // a long path is not cut to the 25 characters many other preference fields allow.
    t << in2(field("mainprefs", 1, lx, row(), 188).set("HelpTag", QStringLiteral("Location of backup data")));
    t << in2(st(22, lx, row(), 130, QStringLiteral("Database location")));
    t << in2(box2(22, "Set", 380, y, 72, 16));
    t << in2(field("mainprefs", 22, lx, row(), 188));
    t << in2(check("CheckBox21", lx, row(), 300, "Ask For Database Location On Startup"));
    // Two captions and two fields share this row, so row() is called once and the others read y.
    // From lx = 245 the amount field spans 339 to 383, the period caption 387 to 467, and the
    // popup starts at 471.
    t << in2(st(13, lx, row(), 90, QStringLiteral("Fine Amount"), 3));
    t << in2(field("mainprefs", 23, lx + 94, y, 44, 25)
                 .set("Text", QStringLiteral("0"))
                 .set("HelpTag", QStringLiteral("Amount to fine borrower.")));
    t << in2(st(14, lx + 142, y, 80, QStringLiteral("Fine Period"), 3));
    t << in2(pop(2, lx + 226, y, 94));
    t << in2(st(45, lx, row(), 100, QStringLiteral("POS Printer"), 3));
    t << in2(pop(11, lx + 104, y, 223));
    t << in2(check("CheckBox22", lx, row(), 250, "Print Refund Receipt"));
    t << in2(check("CheckBox23", lx, row(), 250, "Print Duplicate Receipt"));
    t << in2(st(47, lx, row(), 110, QStringLiteral("Supervisor Code"), 3));
    // The supervisor code carries the Password property, like the access passwords on their own
    // page.
    t << in2(field("mainprefs", 33, lx + 114, y, 108, 25).set("Password", true));
    // Page 2, right column.
    t << in2(st(46, 600, 562, 246, QStringLiteral("Operators")));
    // Placed with fixed numbers because it is a block beside the rows and not one of them. It ends
    // at 582 + 282 = 864, inside the panel's lower edge at 881.
    t << in2(control("TextArea", "operators").at(600, 582, 246, 282));
    // The two page selectors and an unused label, parked.
    t << box2(37, "Booking", 249, 526, 90, 20);
    // The two selectors stand at 526, above the panel and below the visible window. Their actions
    // count the booking pages from 0: button 37 gives 0 for the page filled through in1, button 36
    // gives 1 for the page filled through in2.
    t << box2(36, "Extras", 353, 526, 90, 20);
    t << note("Fieldlabel1", 24, 20, 704, 126, 71, QString(), true);
}

// Builds the numbering page with a row for items, users, transactions, locations and labels. What
// the user sees is settled later: arrangeLabelRows() hides three of the rows and lifts the label
// row into the user row's place, so the positions here are starting positions. The user row has to
// stay in the table, because its tops are the target of that move.
void serialPage(LayoutTable &t)
{
    const auto in = [](ControlRecord r) { return r.in(pp, 1); };
    // The four lists differ in which focus event is wired and whether a text change is reported:
    // the start numbers listen to LostFocus and KeyDown alone, prefixes and the length fields also
    // to TextChange, and the user, location and label suffixes to GotFocus in place of LostFocus.
    const QStringList lost = {QStringLiteral("LostFocus"), QStringLiteral("KeyDown"), QStringLiteral("TextChange")};
    const QStringList got = {QStringLiteral("GotFocus"), QStringLiteral("KeyDown"), QStringLiteral("TextChange")};
    const QStringList start = {QStringLiteral("LostFocus"), QStringLiteral("KeyDown")};
    const QStringList count = {QStringLiteral("LostFocus"), QStringLiteral("TextChange"), QStringLiteral("KeyDown")};
    // Gives index -1 to fields that are known by name alone, which keeps the rows below short.
    const auto f = [](const char *name, int x, int y, int w) { return field(name, -1, x, y, w); };
    t << title("ScreenText", 30, 1, "Serial Number Preferences");
    t << in(note("ScreenText", 94, 186, 60, 609, 60,
                 QStringLiteral("These settings control the serial number allocated to the next new record in each "
                                "database.\n\nSet the numbers here to tie in with your numbering system.")));
    t << in(note("ScreenText", 29, 186, 350, 609, 64,
                 QStringLiteral("Please note if you set the number to less than the largest number in the database "
                                "you will not be able to add any new items.\n\nYou must press return after entering "
                                "a new number in this section to save the number."),
                 true));
    t << in(st(24, 310, 186, 200, QStringLiteral("Pad with 0 to"), 3));
    // Starts with the text "6"; the length field of the label row further down starts with "10"
    // and listens to the same events.
    t << in(f("serialdigits", 519, 186, 30).set("Text", QStringLiteral("6")).on(count));
    t << in(st(31, 555, 186, 200, QStringLiteral("characters after prefix")));
    t << in(st(25, 509, 212, 50, QStringLiteral("Prefix"), 2));
    t << in(st(26, 631, 212, 50, QStringLiteral("Suffix"), 2));
    // One number row: its caption index and text, the names of its three fields, its top, and
    // whether the suffix field takes the GotFocus list.
    struct Row {
        int caption;
        const char *text, *prefix, *start, *suffix;
        int y;
        bool suffixOnGot;
    };
    // The rows that differ just in names and position are built by the loop. For the item row it
    // yields ScreenText 28 with itemprefix, itemserialstart and itemsuffix at the top 230.
    const Row rows[] = {
        {28, "Next Item Serial Number", "itemprefix", "itemserialstart", "itemsuffix", 230, false},
        {27, "Next User Serial Number", "userprefix", "userserialstart", "usersuffix", 254, true},
    };
    for (const Row &r : rows) {
        t << in(st(r.caption, 310, r.y, 200, QString::fromLatin1(r.text), 3));
        t << in(f(r.prefix, 519, r.y, 30).on(lost));
        // The item row's start field stands one pixel further left, at 552, than the start fields
        // of the other rows.
        t << in(f(r.start, r.caption == 28 ? 552 : 553, r.y, 85).on(start));
        t << in(f(r.suffix, 641, r.y, 30).on(r.suffixOnGot ? got : lost));
    }
    // The transaction row is hidden from the start, and arrangeLabelRows() hides it once more with
    // the user and location rows.
    t << in(st(23, 310, 278, 200, QStringLiteral("Next Transaction Number"), 3)).hidden();
    t << in(f("dispnumpre", 519, 278, 30)).hidden();
    t << in(f("dispnumbody", 553, 278, 85)).hidden();
    t << in(st(32, 310, 300, 200, QStringLiteral("Next Location Serial Number"), 3));
    t << in(f("locprefix", 519, 300, 30).on(lost));
    t << in(f("locserialstart", 553, 300, 85).on(start));
    t << in(f("locsuffix", 641, 300, 30).on(got));
    // The label row is built at 321 and ends up at 254, the top of the user row. Its length field
    // and the caption "Length" stand to the right of the suffix, where the user row has nothing,
    // and are moved along with it.
    t << in(st(48, 310, 321, 200, QStringLiteral("Next Label/Report Serial Number"), 3));
    t << in(f("labprefix1", 519, 321, 30).on(lost));
    t << in(f("labserialstart1", 553, 321, 85).on(start));
    t << in(f("labsuffix1", 641, 321, 30).on(got));
    t << in(f("labdigits1", 705, 321, 30).set("Text", QStringLiteral("10")).on(count));
    t << in(st(49, 741, 321, 50, QStringLiteral("Length"), 2));
}

// A page of one field and two check boxes. The expiry field shows "365" until something else is
// put into it; its limit of 25 characters bounds the length and does not check that a number was
// typed.
void otherSettingsPage(LayoutTable &t)
{
    const auto in = [](ControlRecord r) { return r.in(pp, 2); };
    t << title("Fieldlabel1", 23, 2, "Other Settings");
    t << in(check("CheckBox24", 186, 70, 428, "Save On Screen Fields To Comma Seperated Text File With Each Print"));
    t << in(st(7, 186, 100, 220, QStringLiteral("Auto Expiry Date Time (days)"), 3));
    t << in(field("mainprefs", 0, 410, 100, 44, 25)
                .set("Text", QStringLiteral("365"))
                .set("HelpTag", QStringLiteral("Type the number of days to be automatically shown when booking")));
    t << in(check("CheckBox17", 186, 128, 300, "Auto Capitalise Fields", "Capitalise fields automatically"));
}

// Two sub-pages inside page 3: the first takes the name, address and logo, the second the bank
// details, terms and user fields. The CompanyInfo index runs through both, with 0 to 12 in the
// first loop, 13 and 14 for the text areas and 15 to 19 in the second loop; 20 is parked by
// frame(). The index says which detail a field holds, so entries must not be reordered without
// regard to it.
void organisationPage(LayoutTable &t)
{
    const auto in = [](ControlRecord r) { return r.in(pp, 3); };
    t << title("Fieldlabel1", 22, 3, "Your Organisation Information");
    t << in(note("Fieldlabel1", 26, 186, 56, 609, 28,
                 QStringLiteral("These are your organisation details, they will be used on reports for the titles to "
                                "do with your organisation."))
                .set("TextSize", 11));
    // Nested inside page 3 and listed before its own controls. Its two pages match the two
    // captions of the tab bar that labelTable() adds at the end. Its children use window
    // coordinates too: the last address row at 371 would lie outside a panel 294 high if it were
    // counted from the panel's top.
    t << in(control("PagePanel", "PagePanel1").at(171, 111, 617, 294).set("PanelCount", 2).lock(
        tablewin::LockLeft | tablewin::LockBottom));
    // The caption's index in the Fieldlabel1 set and its text. The field's index is not stored, as
    // it follows from the position in the array.
    struct Detail {
        int caption;
        const char *text;
    };
    // The caption numbers jump from 21 to 27 because 22 to 26 are taken in the same set by page
    // titles and notes. The order of the entries decides the CompanyInfo index: "Organisation
    // Name" is 0 and "Website Address" is 12.
    static const Detail details[] = {{12, "Organisation Name"}, {13, "Building"},     {14, "Department"},
                                     {15, "Road"},              {16, "Town / City"},  {17, "County / State"},
                                     {18, "Postal Code"},       {19, "Country"},      {20, "Telephone"},
                                     {21, "Fax"},               {27, "Sales Tax Number"}, {28, "Email Address"},
                                     {29, "Website Address"}};
    // The bound has to match the number of entries in details. Rows are 20 apart, so the
    // telephone, at position 8, gets its caption and CompanyInfo 8 at 131 + 160 = 291.
    for (int i = 0; i < 13; ++i) {
        const int y = 131 + i * 20;
        t << fl(details[i].caption, 193, y, 150, QString::fromLatin1(details[i].text), 3).in(p1, 1);
        t << field("CompanyInfo", i, 355, y, 155).in(p1, 1);
    }
    t << fl(33, 529, 131, 140, QStringLiteral("Organisation Logo")).in(p1, 1);
    t << box2(11, "Remove", 677, 129, 80, 20).in(p1, 1);
    t << control("Canvas", "Canvas1")
             .in(p1, 1)
             .at(529, 168, 235, 221)
             .on({QStringLiteral("MouseDown"), QStringLiteral("MouseUp"), QStringLiteral("Paint"),
                  QStringLiteral("Open")});
    t << fl(31, 186, 119, 237, QStringLiteral("Bank Details")).in(p1, 2);
    // Paragraphs of several lines, as in the asset window.
    t << control("TextArea", "CompanyInfo", 13).in(p1, 2).at(186, 139, 237, 110).with(arial10).set("AcceptTabs", false);
    t << fl(32, 186, 261, 237, QStringLiteral("Terms And Conditions")).in(p1, 2);
    t << control("TextArea", "CompanyInfo", 14).in(p1, 2).at(186, 281, 237, 110).with(arial10);
    // Continues the numbering after the two text areas: entry 0 belongs to CompanyInfo 15 and
    // entry 4 to CompanyInfo 19.
    static const Detail extras[] = {{34, "Organisation Reg Number"},
                                    {35, "Organisation Tax Number"},
                                    {36, "User Field 1"},
                                    {37, "User Field 2"},
                                    {38, "User Field 3"}};
    const int ys[6] = {139, 162, 185, 208, 230, 255};
    for (int i = 0; i < 5; ++i) {
        t << fl(extras[i].caption, 435, ys[i], 170, QString::fromLatin1(extras[i].text), 3).in(p1, 2);
        t << field("CompanyInfo", 15 + i, 617, ys[i], 155).in(p1, 2);
    }
    // The tax rate fills the sixth line of the column but is a preference and no organisation
    // detail, so it is mainprefs 27 and stands outside the loop. Its field is 44 wide and leaves
    // room for the percent sign at 669.
    t << st(19, 435, 255, 170, QStringLiteral("Sales Tax Rate"), 3).in(p1, 2);
    t << field("mainprefs", 27, 617, 255, 44, 25)
             .in(p1, 2)
             .set("Text", QStringLiteral("20"))
             .set("HelpTag", QStringLiteral("Type the sales tax (VAT, TVA, IVA) rate here"));
    t << st(33, 669, 255, 20, QStringLiteral("%")).in(p1, 2);
}

// The access levels and their passwords, under one check box that enables them. The section button
// for this page is hidden in frame().
void passwordsPage(LayoutTable &t)
{
    const auto in = [](ControlRecord r) { return r.in(pp, 4); };
    t << title("Fieldlabel1", 6, 4, "Access Passwords");
    t << in(note("Fieldlabel1", 25, 186, 58, 609, 88,
                 QStringLiteral("The access passwords allow you to control access for people using the system. The "
                                "default is notr to have passwords, which allows everybody using the system to access "
                                "any part of Halvex.\n\nThere are various levels of access from Full access (which "
                                "allows access to anything and reading and writing to records) to Read Only Access, "
                                "(which only allows reading records, not writing to them)"))
                .set("TextSize", 11));
    t << in(control("CheckBox", "PrefsCheckBox", 0)
                .at(186, 153, 200, 19)
                .with(style::arial12)
                .set("Bold", true)
                .set("Caption", QStringLiteral("Enable Password Access")));
    // Pairs a caption index with its text. Number 6 is left out because the title of this very
    // page is Fieldlabel1 6.
    const QPair<int, const char *> rows[] = {{5, "Admin (Full) Access"}, {7, "Admin (Reports) Access"},
                                             {8, "Editing Access"},      {9, "Reports Access"},
                                             {10, "Edit and Import Access"}, {11, "Read Only Access"}};
    // The tops are listed one by one because the spacing is uneven, between 24 and 26.
    const int ys[6] = {203, 228, 252, 276, 302, 327};
    for (int i = 0; i < 6; ++i) {
        t << in(fl(rows[i].first, 196, ys[i], 200, QString::fromLatin1(rows[i].second), 3));
        // The position in the list chooses the preference: full access is mainprefs 3 and read
        // only access is mainprefs 8. Swapping two rows above would attach a password to another
        // access level.
        t << in(field("mainprefs", 3 + i, 404, ys[i], 117, 30).set("Password", true));
    }
}

// Pairs each sentence with its button in rows at 270, 306, 342 and 376. Buttons 13 and 10 get
// their delete and edit actions in labelDesign(), added to the shared ones.
void personalitiesPage(LayoutTable &t)
{
    const auto in = [](ControlRecord r) { return r.in(pp, 5); };
    t << title("Fieldlabel1", 3, 5, "Personalities");
    t << in(note("Fieldlabel1", 4, 186, 61, 605, 164,
                 QStringLiteral("Personalities allow you to quickly customise the way the software works. \n\nThese "
                                "prebuilt settings name the databases, select sets of labels. Name the fields and "
                                "also set the default lists.\n\nYou do not need to choose a personality, the software "
                                "already has preset names for the three databases and their fields.\n\nChoose a "
                                "personality below. \n\nClick OK to apply it."),
                 true));
    t << in(st(53, 186, 237, 302, QStringLiteral("The current personality is shown in this box >")));
    // Shows the current personality and is disabled, so the name is changed through the buttons
    // and not by typing. The three sets replace the Arial 10 that field() applied, so the name
    // matches the bold note above.
    t << in(field("mainprefs", 2, 492, 237, 134, 25)
                .set("TextFont", QStringLiteral("Helvetica"))
                .set("TextSize", 12)
                .set("Bold", true)
                .disabled());
    t << in(st(54, 186, 270, 302, QStringLiteral("Choose a personality from the popup >")));
    // The Popup property marks this button as one that opens a menu, as on the hidden Other
    // Options button.
    t << in(box2(12, "Personality", 493, 270, 95, 20).set("Popup", true));
    t << in(st(52, 186, 306, 302, QStringLiteral("Click the button to create a new personality >")));
    t << in(box2(38, "Create New", 493, 306, 95, 20));
    t << in(st(51, 186, 342, 302, QStringLiteral("Click the button to edit the current personality >")));
    t << in(box2(10, "Edit Current", 493, 342, 95, 20));
    t << in(st(50, 186, 376, 302, QStringLiteral("Click the button to delete the current personality >")));
    t << in(box2(13, "Delete Current", 493, 376, 95, 20));
}

// The device type popup stands on the page itself, while the serial port line lies in a panel
// within it, so the line can be shown or put away by turning that panel's page.
void mobilePage(LayoutTable &t)
{
    const auto in = [](ControlRecord r) { return r.in(pp, 6); };
    t << title("Fieldlabel1", 1, 6, "Mobile Settings");
    t << in(note("Fieldlabel1", 2, 186, 68, 445, 65,
                 QStringLiteral("Halvex can be connected to mobile handheld devices such as the Korvane Dunmere II "
                                "and Pellory III.\n\nChoose a default mobile device here.")));
    t << in(st(41, 186, 145, 135, QStringLiteral("Mobile Reader Type")));
    t << in(control("PopupMenu", "PopupMenu12")
                .at(327, 145, 141, 20)
                .with(style::arial12)
                .on({QStringLiteral("Open"), QStringLiteral("Change")}));
    t << in(control("PagePanel", "PagePanel2").at(174, 173, 443, 100).set("PanelCount", 2).lock(
        tablewin::LockLeft | tablewin::LockBottom));
    // These two are placed directly in page 2 of the inner panel and not through the in() wrapper,
    // which would put them on the outer page. Nothing in this table is placed on page 1 of the
    // inner panel, so the line is out of sight while that page is up.
    t << st(8, 186, 182, 135, QStringLiteral("Serial Port")).in("PagePanel2", 2);
    t << pop(5, 327, 182, 141).in("PagePanel2", 2);
}

// The numbered steps run down the left: the database type, the five names, then the set-up button.
// The column at the right holds six connection fields that are hidden when the window is built.
void databasePage(LayoutTable &t)
{
    const auto in = [](ControlRecord r) { return r.in(pp, 7); };
    t << title("Fieldlabel1", 0, 7, "Database Settings");
    t << in(note("ScreenText", 15, 186, 55, 614, 76,
                 QStringLiteral("If you are using Halvex for the first time click \"Setup Database\" to start using "
                                "Halvex with its built in Halvex databases immediately.\n\nUse the popup menu below to "
                                "setup Halvex to work with other datasources such as MySQL. However only choose these "
                                "options if you are sure what you are doing."))
                .set("TextSize", 11));
    t << in(st(2, 186, 136, 160, QStringLiteral("1. Select database type")));
    t << in(control("PopupMenu", "PopupMenu11")
                .at(351, 134, 150, 20)
                .set("TextFont", QStringLiteral("Arial"))
                .set("TextSize", 10)
                .set("Bold", true)
                .on({QStringLiteral("Open"), QStringLiteral("Change")}));
    t << in(st(82, 509, 159, 276, QStringLiteral("2.1 Enter any database specific information required."))).hidden();
    t << in(note("ScreenText", 6, 186, 164, 295, 46,
                 QStringLiteral("2. Set Database Names \n    (these can all be the same database)\n    Names must be "
                                "the same for ODBC connections"),
                 true)
                .set("TextSize", 11));
    // The captions 75 to 79 go with mainprefs 17 to 21 in the same order, so the log database,
    // fourth in the list, is mainprefs 20.
    const QPair<int, const char *> names[] = {{75, "Items Database"},
                                              {76, "User Database"},
                                              {77, "Location Database"},
                                              {78, "Log Database"},
                                              {79, "Dispatch Database"}};
    const int nameY[5] = {214, 240, 266, 292, 318};
    for (int i = 0; i < 5; ++i) {
        t << in(st(names[i].first, 221, nameY[i], 120, QString::fromLatin1(names[i].second), 3));
        t << in(field("mainprefs", 17 + i, 353, nameY[i], 140).set("TextSize", 12));
    }
    // The connection column: caption set member, field member.
    const QPair<int, int> conn[] = {{68, 11}, {72, 15}, {73, 16}, {69, 12}, {70, 13}, {71, 14}};
    // The tops belong to the order of conn, which is the order on screen and not that of the field
    // numbers: mainprefs 11 stands at 188, then 15 at 215, 16 at 243 and 12 at 270.
    const int connY[6] = {188, 215, 243, 270, 299, 326};
    for (int i = 0; i < 6; ++i) {
        t << in(st(conn[i].first, 520, connY[i], 120, QStringLiteral("c"), 3)).hidden();
        // Held in a variable so that one of the six can be given a further property before it is
        // wrapped and hidden. The size 12 replaces the 10 set by field().
        auto f = field("mainprefs", conn[i].second, 650, connY[i], 140).set("TextSize", 12);
        // The test is on the preference index and not on the loop position, so it stays with
        // mainprefs 16 if the column is reordered.
        if (conn[i].second == 16)
            f.set("Password", true);
        t << in(f).hidden();
    }
    t << in(st(36, 186, 370, 450, QStringLiteral("3. Now click Setup Database to connect to and initialise the database.")));
    t << in(box2(26, "Setup Database", 653, 366, 130, 20));
}

// The two pages of a first run: page 8 greets and offers two ways to go on, page 9 closes the
// set-up. Their controls name their page with in() at the end of the chain, which has the same
// effect as the in wrapper of the other builders.
void setupPages(LayoutTable &t)
{
    t << title("ScreenText", 34, 8, "Welcome To Tagora");
    t << note("ScreenText", 35, 186, 70, 299, 278,
              QStringLiteral("Thankyou for choosing Tagora. In order to get started Tagora needs some information "
                             "about how you want to use it.\n\nThere are many options to use in Tagora, which are "
                             "explained in the accompanying PDF format manual.\n\nYou can also navigate using the < "
                             "Back and Next > buttons.\n\nClick \"Setup Tagora\u201d to get started,.\n\nOr click \"Use "
                             "Default Settings\" to use Tagora with its defaults, no other buttons will work at this "
                             "stage."))
             .set("TextSize", 11)
             .in(pp, 8);
    // Of the buttons in this table, these two and the titles and notes around them are what pages
    // 8 and 9 add; Back, Next, Cancel and OK belong to frame() and stand outside the panel.
    t << box2(33, "Use Default Settings", 186, 353, 145, 20).in(pp, 8);
    t << box2(27, "Setup Tagora", 186, 381, 145, 20).in(pp, 8);
    t << title("ScreenText", 0, 9, "Tagora Is Setup");
    t << note("ScreenText", 1, 186, 70, 299, 320,
              QStringLiteral("Now you have setup Tagora you can start to use it.\n\nAs you have no existing items or "
                             "users, you can make new items, or users by clicking the New button next to the Items or "
                             "Users buttons on the Main Menu Screen.\n\nOr you can now import data from existing CSV "
                             "files using import menu at the top of the main screen.\n\nTo look up an item from the "
                             "internet scan the Barcode number into the item id box at the top of the items screen. A "
                             "lookup will occur and your item details filled in.\n\nClick the OK button to be taken to "
                             "the Main Menu screen.\n\nFrom here you can control all of Halvexs' functions.\n\nif you "
                             "need to change any preferences in the future click the Preferences Popup at the top of "
                             "the window and choose Settings to be taken to this section again."))
             .set("TextSize", 11)
             .in(pp, 9);
}

// Fills the tenth and last page of the preference panel. Look-up options come first, then the
// proxy, the connection test with its timeout, and the sharing switches.
void internetPage(LayoutTable &t)
{
    const auto in = [](ControlRecord r) { return r.in(pp, 10); };
    t << title("Fieldlabel1", 30, 10, "Internet Settings");
    t << in(check("CheckBox6", 186, 77, 260, "Auto lookup items on the internet",
                  "Automatically lookup ISBN's by the internet"));
    t << in(st(9, 186, 103, 105, QStringLiteral("Field To Lookup")));
    t << in(pop(6, 298, 102, 204));
    t << in(check("CheckBox12", 186, 133, 260, "Prices In US Dollars", "Get US prices"));
    t << in(note("ScreenText", 3, 186, 165, 300, 35,
                 QStringLiteral("Web Proxy Server (leave blank if you don't have one)\nFormat  address:port  ie "
                                "192.168.2.1:8080"))
                .set("TextSize", 10)
                .set("Bold", true));
    // One help text serves the address, user name and password fields of the proxy.
    const QString proxyHelp = QStringLiteral("Location of Proxy Server For Web Access");
    // The address may have 255 characters where the user name and password stop at 25, so a long
    // host name still fits.
    t << in(field("mainprefs", 24, 186, 199, 251, 255).set("HelpTag", proxyHelp));
    t << in(st(4, 186, 227, 60, QStringLiteral("Username")));
    t << in(field("mainprefs", 25, 249, 226, 188, 25).set("HelpTag", proxyHelp));
    t << in(st(5, 186, 251, 60, QStringLiteral("Password")));
    t << in(field("mainprefs", 26, 249, 250, 188, 25).set("HelpTag", proxyHelp).set("Password", true));
    // This caption and its popup are disabled but not hidden, so they remain visible and cannot be
    // used.
    t << in(st(16, 186, 289, 80, QStringLiteral("Email Reminder"))).disabled();
    t << in(pop(3, 271, 284, 101)).disabled();
    t << in(box2(4, "Check Internet Connection", 186, 321, 185, 20));
    // Hidden, though it keeps its place beside the connection test button.
    t << in(check("CheckBox14", 384, 323, 200, "Alternate Connection Mode")).hidden();
    t << in(st(38, 186, 356, 80, QStringLiteral("Timeout (Secs)")));
    t << in(field("mainprefs", 30, 270, 354, 100, 25));
    t << in(check("CheckBox15", 384, 355, 200, "Show Debug Windows"));
    t << in(check("CheckBox10", 186, 385, 190, "Enable Websharing (Port 2080)"));
    t << in(check("CheckBox11", 384, 385, 170, "IP Sharing (Port 2081)"));
}

// Collects the table in a fixed order: the window's own controls, the parked booking panel, the
// preference panel, then the pages that lie in it. Panels are listed ahead of the controls that
// name them as parent, and a new page should keep to that.
LayoutTable labelTable()
{
    LayoutTable t;
    frame(t);
    booking(t);
    // PanelCount has to cover the highest page number passed to in(pp, ...), which is 10 for the
    // internet page. The panel's right edge is 158 + 655 = 813, the width of the window.
    t << control("PagePanel", "prefpanel")
             .at(158, 12, 655, 403)
             .set("PanelCount", 10)
             .lock(tablewin::LockLeft | tablewin::LockTop)
             .on({QStringLiteral("Change")});
    serialPage(t);
    otherSettingsPage(t);
    organisationPage(t);
    passwordsPage(t);
    personalitiesPage(t);
    mobilePage(t);
    databasePage(t);
    setupPages(t);
    internetPage(t);
    // The captions are parted by a carriage return, giving two tabs for the two pages of
    // PagePanel1. The bar ends at 84 + 28 = 112, where that panel begins at 111, so it reads as
    // the panel's heading.
    t << control("Tabbar", "organisationTabs")
             .in(pp, 3)
             .at(166, 84, 649, 28)
             .set("Tabs", QStringLiteral("Organisation\rExtras"))
             .set("ShowTopLines", true)
             .lock(tablewin::LockLeft | tablewin::LockTop)
             .on({QStringLiteral("TabChanged")});
    return t;
}

// The open event: the label editions number items and labels only, so the
// label row takes the user row's place; the user, transaction and location
// rows are hidden.
void arrangeLabelRows(settings &w)
{
    // Looks controls up by name with index -1, as they were created. The cast gives null for a
    // control that is absent or no widget, and such a name is passed over.
    for (const char *name : {"userprefix", "userserialstart", "usersuffix", "dispnumpre", "dispnumbody", "locprefix",
                             "locserialstart", "locsuffix"})
        if (auto *c = qobject_cast<QWidget *>(w.control(QString::fromLatin1(name), -1)))
            c->hide();
    // The captions of the three hidden rows: 27 for users, 23 for transactions and 32 for
    // locations. They are numbered, so they need a loop of their own.
    for (int i : {27, 23, 32})
        if (auto *c = qobject_cast<QWidget *>(w.control(QStringLiteral("ScreenText"), i)))
            c->hide();
    // Reads the top from the live control and not from the table, so the move follows wherever the
    // user row stands now. A hidden widget keeps its position, which is why the rows can be hidden
    // first. The result is 0 for a missing control.
    const auto topOf = [&w](const char *name, int index) {
        auto *c = qobject_cast<QWidget *>(w.control(QString::fromLatin1(name), index));
        return c ? c->y() : 0;
    };
    // Changes the top and keeps the left edge. Positions are relative to the parent widget, which
    // works here because the label row and the user row lie on the same page.
    const auto moveTo = [&w](const char *name, int index, int top) {
        if (auto *c = qobject_cast<QWidget *>(w.control(QString::fromLatin1(name), index)))
            c->move(c->x(), top);
    };
    // Each part of the label row takes the top of its counterpart: caption 48 goes from 321 to
    // 254, the top of caption 27, and prefix and start number follow in the same way.
    moveTo("ScreenText", 48, topOf("ScreenText", 27));
    moveTo("labprefix1", -1, topOf("userprefix", -1));
    moveTo("labserialstart1", -1, topOf("userserialstart", -1));
    // Three controls share the suffix's top, because the length field and its caption have no
    // counterpart in the user row.
    const int suffixTop = topOf("usersuffix", -1);
    moveTo("labsuffix1", -1, suffixTop);
    moveTo("labdigits1", -1, suffixTop);
    moveTo("ScreenText", 49, suffixTop);
}

} // namespace

// Hands out the one description of this window by reference. It is built on the first call and
// lives until the program ends, so callers may keep the reference.
const WindowDesign &labelDesign()
{
    // The members are filled by position, so their order must stay that of WindowDesign.
    // labelTable and arrangeLabelRows are passed as functions and do not run here. The section
    // numbers in the actions do not follow the panel's page numbers: Organisation is section 0 and
    // lies on page 3, Personalities is section 3 and lies on page 5. The buttons named in the two
    // Box2 lists are built by frame().
    static const WindowDesign d{
        "settingsVendrix",
        813,
        493,
        true,
        true,
        labelTable,
        sharedBox2Actions() + QList<Box2Action>{{13, Act::DeletePersonality},
                                                {10, Act::EditPersonality},
         {16, Act::Section, 1},
         {17, Act::Section, 0},
         {18, Act::Section, 2},
         {20, Act::Section, 3},
         {19, Act::Section, 5},
         {21, Act::Section, 6},
         {23, Act::Section, 7},
         {2, Act::Section, 1},
         {36, Act::BookingPage, 1},
         {37, Act::BookingPage, 0}},
        // The organisation page follows the database set-up in a label
        // first run: "< Back" would lead back to the set-up, so it goes;
        // "Next >" stays, or the first run could not go on.
        {{8, false, false, false, true, true},
         {7, true, true, false, false, false},
         {2, true, false, false, false, false},
         {4, false, false, true, false, false}},
        {{"Box2", 0},  {"Box2", 1},  {"Box2", 2},  {"Box2", 3},  {"Box2", 16}, {"Box2", 17}, {"Box2", 18},
         {"Box2", 19}, {"Box2", 20}, {"Box2", 21}, {"Box2", 23}, {"Box2", 28}, {"Box2", 29}, {"Box2", 30}},
        {{"Box2", 0}, {"Box2", 1}, {"Box2", 16}, {"Box2", 17}, {"Box2", 20}},
        {0, 1, 2, 4, 6, 7, 8, 9, 10, 11},
        true,
        arrangeLabelRows,
    };
    return d;
}

} // namespace settingsui
