/*
 * Collects a new label's name, sheet sizes and print-time fields in steps, saves the layout and
 * opens it in the label editor. A table of control records describes the window; the constructor
 * builds the controls from it, wires their signals to the handlers and fills the menus. The page
 * panel's value is the step on show, and the steps do not run in number order: 6 (name), 0 (stock
 * list), 1 (custom sizes), 2 to 4 (data source), 5 (field names). The controls hold most of the
 * answers, with setcsv beside them for the data source. Create gathers them through answers(),
 * checks, composes and saves in processdetails, and createLayout then opens the result and closes
 * the window.
 */
#include "layoutwin/createlabel.h"
#include "layoutwin/librarywindows.h"

#include "layout/createcomposer.h"
#include "layout/newlayout.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "layout/templates.h"
#include "layoutwin/newlayoutwizard.h"
#include "personality/importmapping.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPointer>

namespace pl = parselabels;

namespace {

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;
using tablewin::rgb;

// The one window of this kind. The pointer turns null by itself when the window is deleted, which
// WA_DeleteOnClose brings about on closing, so isOpen and instance can test it without being told.
QPointer<createLabel> g_create;

constexpr int kWidth = 756;
// Window heights by step: 158 for the name, 250 for the question pages, 605 for the rest. The
// bottom bar's buttons stand at y 571, so they are in view at 605 alone; the shorter steps need
// buttons of their own on the page.
constexpr int kFull = 605, kQuestion = 250, kFirst = 158;
// The two tops that onScrCanv moves between: 368 makes room for the lookup panel above it, 158
// closes the gap when that panel is hidden.
constexpr int kPanelShownTop = 368, kPanelHiddenTop = 158;

// The page panel's pages as the builder counts them (from 1).
ControlRecord onPage(ControlRecord r, int value) { return r.in(QStringLiteral("PagePanel1"), value + 1); }

// The text style of a label. The defaults mean "leave the property unset": a null font, size 0 and
// align 0 write nothing into the record, while the colour is written in both cases, black or
// white.
struct Look {
    const char *font = nullptr; // "Helvetica", "Arial", "System"
    int size = 0;
    bool bold = false, white = false;
    int align = 0; // 0 left, 2 centred, 3 right
};

// Positions here and in the other makers count from the window's corner, also for a nested
// control. The field pageh lies in RoundRectangle1, which is 81 tall and starts at y 360, yet its
// own y is 408: inside 360 to 441. Moving a panel therefore means moving the records inside it
// too.
ControlRecord label(const char *name, const char *parent, int x, int y, int w, int h, const QString &text, Look look)
{
    ControlRecord r = control(QStringLiteral("Label"), QString::fromLatin1(name)).at(x, y, w, h);
    if (parent)
        r.in(QString::fromLatin1(parent));
    r.set(QStringLiteral("Text"), text).set(QStringLiteral("Transparent"), true);
    if (look.font)
        r.set(QStringLiteral("TextFont"), QString::fromLatin1(look.font));
    if (look.size)
        r.set(QStringLiteral("TextSize"), look.size);
    if (look.bold)
        r.set(QStringLiteral("Bold"), true);
    r.set(QStringLiteral("TextColor"), look.white ? QColor(Qt::white) : QColor(Qt::black));
    if (look.align)
        r.set(QStringLiteral("TextAlign"), look.align);
    // A carriage return in the text turns on several lines. A long text without one does not get
    // this, so explain1 and explain11 set Multiline themselves in the table.
    if (text.contains(QLatin1Char('\r')))
        r.set(QStringLiteral("Multiline"), true);
    return r;
}

// An index of -1 marks a control that stands alone; 0 and up make it a member of a set sharing the
// name, as customFld 0 to 5. A null text or a size of 0 leaves that property unset.
ControlRecord field(const char *name, int index, const char *parent, int x, int y, int w, int h, const char *text = nullptr,
                    int size = 12)
{
    ControlRecord r = control(QStringLiteral("TextField"), QString::fromLatin1(name), index).at(x, y, w, h);
    if (parent)
        r.in(QString::fromLatin1(parent));
    if (text)
        r.set(QStringLiteral("Text"), QString::fromLatin1(text));
    if (size)
        r.set(QStringLiteral("TextSize"), size);
    return r;
}

// Sets two separate properties, "text" and "Caption", which may differ: createBtn21 has the text
// "Yes" and the caption "Custom Size". When changing a button's wording, look at both, and at the
// handlers, since PagePanel1_Change sets the text again and PopupMenu4_Change a caption.
ControlRecord button(const char *name, int index, const char *parent, int x, int y, int w, int h, const char *text,
                     const char *caption)
{
    ControlRecord r = control(QStringLiteral("ButtonBox"), QString::fromLatin1(name), index).at(x, y, w, h);
    if (parent)
        r.in(QString::fromLatin1(parent));
    return r.set(QStringLiteral("text"), QString::fromLatin1(text)).set(QStringLiteral("Caption"), QString::fromLatin1(caption));
}

// A borderless block of colour, with fill written as 0xRRGGBB: 0x327BBC is the blue of the title
// strips.
ControlRecord rectangle(const char *name, const char *parent, int x, int y, int w, int h, unsigned fill)
{
    ControlRecord r = control(QStringLiteral("Rectangle"), QString::fromLatin1(name)).at(x, y, w, h);
    if (parent)
        r.in(QString::fromLatin1(parent));
    return r.set(QStringLiteral("FillColor"), rgb(fill)).set(QStringLiteral("BorderWidth"), 0);
}

// A white box with a rounded blue border, used to group fields. The parent has to be named: there
// is no branch for null here as there is in label or field.
ControlRecord panel(const char *name, const char *parent, int x, int y, int w, int h)
{
    return control(QStringLiteral("RoundRectangle"), QString::fromLatin1(name))
        .in(QString::fromLatin1(parent))
        .at(x, y, w, h)
        .set(QStringLiteral("FillColor"), QColor(Qt::white))
        .set(QStringLiteral("BorderColor"), rgb(0x5D9CFF))
        .set(QStringLiteral("BorderWidth"), 2)
        .set(QStringLiteral("OvalWidth"), 16)
        .set(QStringLiteral("OvalHeight"), 16);
}

// Takes no parent: a canvas gets its page from an onPage call around it, or stays on the window
// itself as DBManPanel does.
ControlRecord canvasAt(const char *name, int x, int y, int w, int h)
{
    return control(QStringLiteral("Canvas"), QString::fromLatin1(name)).at(x, y, w, h);
}

// The height is fixed at 20. PopupMenu8 passes a null parent and gets its place from the onPage
// call around this one.
ControlRecord popupMenu(const char *name, const char *parent, int x, int y, int w, int size = 0)
{
    ControlRecord r = control(QStringLiteral("PopupMenu"), QString::fromLatin1(name)).in(QString::fromLatin1(parent)).at(x, y, w, 20);
    if (size)
        r.set(QStringLiteral("TextSize"), size);
    return r;
}

// The names spell the values: first letter the font, then the size, b for bold, w for white, and a
// closing R or C for right or centred.
const Look H12b{"Helvetica", 12, true}, H12bR{"Helvetica", 12, true, false, 3}, H12bC{"Helvetica", 12, true, false, 2},
    H16w{"Helvetica", 16, true, true}, S12{"System", 12}, S12R{"System", 12, false, false, 3},
    S12C{"System", 12, false, false, 2}, A12b{"Arial", 12, true}, A12bR{"Arial", 12, true, false, 3},
    A12bC{"Arial", 12, true, false, 2};

QString q(const char *text) { return QString::fromUtf8(text); }

// The window's design, in the order the controls are made and stacked.
LayoutTable design()
{
    // A parent stands above its children throughout the table, for instance Rectangle5 before its
    // buttons and PagePanel1 before the pages. Keep to that when adding a record, as the controls
    // are made in this order.
    LayoutTable t;
    // The white ground, the bottom bar and its buttons.
    t << rectangle("Rectangle5", nullptr, 0, 0, 756, 605, 0xFFFFFF)
      << rectangle("Seperator", "Rectangle5", 0, 563, 756, 1, 0xC6C6C6)
      << button("cancelBtn", -1, "Rectangle5", 489, 571, 124, 28, "Untitled", "Cancel")
      << button("backBtn", -1, "Rectangle5", 489, 571, 124, 28, "Untitled", "< Back").hidden()
      << button("createBtn", -1, "Rectangle5", 622, 571, 124, 28, "Untitled", "Next").disabled();
    // Value holders outside the window's area.
    t << label("StaticText26", nullptr, 779, 394, 100, 20, q("Footer Height:"), A12bR).hidden()
      << label("StaticText27", nullptr, 986, 403, 26, 20, q("mm"), A12b).hidden()
      << field("footh", -1, nullptr, 897, 403, 80, 22).hidden()
      << control(QStringLiteral("Listbox"), QStringLiteral("DBFieldsLst")).at(779, 0, 223, 285).hidden()
      << field("customFld", 5, nullptr, 918, 671, 156, 22, nullptr, 0).hidden()
      << field("customFld", 4, nullptr, 918, 643, 156, 22, nullptr, 0).hidden()
      << field("customFld", 3, nullptr, 918, 616, 156, 22, nullptr, 0).hidden()
      << label("StaticText48", nullptr, 806, 673, 107, 21, q("On Screen Field 6"), A12b).hidden()
      << label("StaticText49", nullptr, 806, 645, 107, 21, q("On Screen Field 5"), A12b).hidden()
      << label("StaticText50", nullptr, 806, 612, 107, 21, q("On Screen Field 4"), A12b).hidden()
      << field("fld1lab1", -1, nullptr, 806, 519, 120, 22)
      << field("fld2lab1", -1, nullptr, 806, 545, 120, 22)
      << field("fld3lab1", -1, nullptr, 806, 573, 120, 22);
    // Eight pages, with values 0 to 7; the records below use 0 to 6. The panel ends at y 561, just
    // above the separator at 563, so the bottom bar stays uncovered on the full-height pages.
    t << control(QStringLiteral("PagePanel"), QStringLiteral("PagePanel1")).at(0, 0, 757, 561).set(QStringLiteral("PanelCount"), 8);

    // Page 1: "Step 3 - Check The Label Size".
    t << onPage(canvasAt("step3Canv", 0, 0, 757, 541), 1)
      << rectangle("Rectangle1", "step3Canv", 0, 0, 756, 40, 0x327BBC)
      << label("StaticText21", "Rectangle1", 20, 10, 695, 18, q("Step 3 - Check The Label Size"), H16w)
      << label("StaticText9", "step3Canv", 41, 53, 404, 20, q("Set Your Layout Options Below."), S12)
      << panel("RoundRectangle1", "step3Canv", 51, 360, 655, 81)
      << label("StaticText321", "RoundRectangle1", 131, 372, 479, 37,
               q("If your layout is on a larger sheet ie an A4 set these to the size of the sheet.\r"
                 "Do not set these for continuous rolls of labels."),
               S12C)
      << label("StaticText30", "RoundRectangle1", 589, 408, 29, 22, q("mm"), S12)
      << field("pageh", -1, "RoundRectangle1", 500, 408, 80, 22, "0")
      << label("StaticText8", "RoundRectangle1", 393, 408, 100, 22, q("Page Height:"), S12R)
      << label("StaticText31", "RoundRectangle1", 304, 408, 26, 22, q("mm"), S12)
      << field("pagew", -1, "RoundRectangle1", 215, 408, 80, 22, "0")
      << label("StaticText32", "RoundRectangle1", 104, 408, 100, 22, q("Page Width:"), S12R)
      << panel("RoundRectangle2", "step3Canv", 52, 212, 652, 129)
      << label("StaticText32111", "RoundRectangle2", 112, 226, 568, 37,
               q("Set the number of layouts across the width of the backing or page.\r"
                 "Make sure you set the Number Down to 1 for continuous rolls of labels."),
               S12C)
      << field("lwidth", -1, "RoundRectangle2", 218, 306, 80, 22, "0")
      << label("StaticText57", "RoundRectangle2", 105, 306, 100, 22, q("Width:"), S12R)
      << label("StaticText35", "RoundRectangle2", 106, 271, 100, 20, q("Number Across:"), S12R)
      << field("numacross", -1, "RoundRectangle2", 217, 269, 80, 22, "1")
      << field("numdown", -1, "RoundRectangle2", 502, 269, 80, 22, "1")
      << label("StaticText37", "RoundRectangle2", 397, 272, 100, 20, q("Number Down:"), S12R)
      << label("StaticText28", "RoundRectangle2", 396, 306, 100, 22, q("Height:"), S12R)
      << field("lheight", -1, "RoundRectangle2", 503, 306, 80, 22, "0")
      << label("StaticText29", "RoundRectangle2", 592, 306, 29, 22, q("mm"), S12)
      << label("StaticText34", "RoundRectangle2", 307, 306, 26, 22, q("mm"), S12)
      << panel("RoundRectangle3", "step3Canv", 52, 85, 652, 110)
      << label("StaticText3211", "RoundRectangle3", 100, 106, 568, 37,
               q("If your layout is on a larger sheet ie an A4 set these to the margins on the sheet.\r"
                 "Do not set these for continuous rolls of labels."),
               S12C)
      << label("StaticText39", "RoundRectangle3", 587, 153, 29, 20, q("mm"), S12)
      << field("leftm", -1, "RoundRectangle3", 498, 151, 80, 22, "0")
      << label("StaticText40", "RoundRectangle3", 393, 154, 100, 20, q("Left Margin:"), S12R)
      << label("StaticText41", "RoundRectangle3", 302, 154, 26, 20, q("mm"), S12)
      << field("topm", -1, "RoundRectangle3", 213, 152, 80, 22, "0")
      << label("StaticText42", "RoundRectangle3", 102, 154, 100, 20, q("Top Margin:"), S12R);

    // Pages 2 to 4: the data-source questions.
    t << onPage(label("StaticText261", nullptr, 129, 30, 498, 57,
                      q("Do you want to use the internal database to fill the layouts fields?\r"
                        "You can store all your label information in the database and\r"
                        "recall it when printing, so you only need to design one label for all your products."),
                      A12bC),
                2)
      << onPage(button("createBtn21", -1, nullptr, 395, 109, 124, 22, "Yes", "Custom Size"), 2)
      << onPage(button("createBtn211", -1, nullptr, 240, 109, 124, 22, "No", "Custom Size"), 2)
      << onPage(button("createBtn212", -1, nullptr, 395, 100, 124, 22, "Yes", "Custom Size"), 3)
      << onPage(button("createBtn2111", -1, nullptr, 240, 100, 124, 22, "No", "Custom Size"), 3)
      << onPage(label("StaticText2611", nullptr, 129, 45, 498, 43,
                      q("Do you want to fill your layout with information imported from a csv file?\r"
                        "For example exported from Excel or Numbers."),
                      A12bC),
                3)
      << onPage(button("createBtn2121", -1, nullptr, 316, 128, 124, 22, "Yes", "Next"), 4)
      << onPage(label("StaticText26111", nullptr, 129, 52, 498, 21, q("Choose the internal database to use on the label."),
                      A12bC),
                4);

    // Page 5: "Step 4 - Set On Screen Field Names".
    t << onPage(canvasAt("onScrCanv", 12, 47, 724, 407), 5) << panel("RoundRectangle4", "onScrCanv", 412, 76, 303, 269)
      << label("StaticText51", "RoundRectangle4", 426, 236, 128, 21, q("Lookup from database"), H12bR)
      << popupMenu("PopupMenu2", "RoundRectangle4", 566, 171, 131)
      << popupMenu("PopupMenu7", "RoundRectangle4", 566, 302, 131)
      << field("customFld", 2, "RoundRectangle4", 565, 274, 131, 22, nullptr, 0)
      << label("StaticText47", "RoundRectangle4", 451, 274, 108, 21, q("On Screen Field 3:"), H12b)
      << field("customFld", 1, "RoundRectangle4", 565, 205, 131, 22, nullptr, 0)
      << label("StaticText46", "RoundRectangle4", 451, 206, 108, 21, q("On Screen Field 2:"), H12b)
      << field("customFld", 0, "RoundRectangle4", 566, 142, 131, 22, nullptr, 0)
      << label("StaticText1", "RoundRectangle4", 452, 143, 108, 21, q("On Screen Field 1:"), H12b)
      << popupMenu("PopupMenu3", "RoundRectangle4", 566, 235, 131)
      << label("StaticText52", "RoundRectangle4", 425, 172, 130, 21, q("Lookup from database"), H12bR)
      << label("StaticText53", "RoundRectangle4", 426, 301, 128, 21, q("Lookup from database"), H12bR)
      << label("StaticText11", "RoundRectangle4", 421, 98, 281, 21, q("Enter Field Information Below"),
               Look{"Helvetica", 14, true, false, 2})
      << label("explain1", "onScrCanv", 54, 89, 313, 56,
               q("On screen fields allow you to lookup records from the internal database or to enter typed variable "
                 "data onto your label at print time (ie Batch numbers etc)."),
               H12bC)
             .set(QStringLiteral("Multiline"), true)
      << label("databaseban", "onScrCanv", 63, 155, 283, 114,
               q("To select single items in the database.\r"
                 "You need at least one field name filled in and one 'Lookup from database' popup selected.\r\r"
                 "Leave field names and popups blank to print all items in the database."),
               H12bC)
             .hidden()
      << label("explain11", "onScrCanv", 50, 273, 313, 57,
               q("On screen fields can then be simply connected to the fields on your label when you design it."), H12bC)
             .set(QStringLiteral("Multiline"), true)
      << onPage(rectangle("Rectangle6", nullptr, 0, 1, 756, 36, 0x327BBC), 5)
      << label("StaticText213", "Rectangle6", 41, 7, 695, 18, q("Step 4 - Set On Screen Field Names"), H16w)
      << onPage(popupMenu("PopupMenu8", nullptr, 269, 79, 218), 4);

    // Page 6: "Step 1 - Create A New Label".
    t << onPage(label("StaticText19", nullptr, 162, 68, 173, 13, q("1. Give the label a name"), H12b), 6)
      << onPage(field("EditField11", -1, nullptr, 324, 63, 269, 22), 6)
      << onPage(rectangle("Rectangle4", nullptr, 0, 0, 756, 40, 0x327BBC), 6)
      << label("StaticText24", "Rectangle4", 20, 10, 607, 18, q("Step 1 - Create A New Label"), H16w)
      << onPage(button("createBtn21211", -1, nullptr, 595, 116, 124, 22, "Next", "Next"), 6);

    // Page 0: "Step 2 - Set Size And Layout".
    t << onPage(canvasAt("step2Canv", 0, 0, 757, 546), 0)
      << label("StaticText43", "step2Canv", 30, 51, 372, 20, q("Double Click To Choose A Layout Size From The List Below."), S12)
      << control(QStringLiteral("Listbox"), QStringLiteral("Labelsizes1"))
             .in(QStringLiteral("step2Canv"))
             .at(20, 80, 716, 423)
             .set(QStringLiteral("ColumnCount"), 3)
             .set(QStringLiteral("ColumnWidths"), QStringLiteral("234,233"))
             .set(QStringLiteral("DefaultRowHeight"), 30)
             .set(QStringLiteral("TextSize"), 12)
      << rectangle("Rectangle2", "step2Canv", 0, 0, 756, 40, 0x327BBC)
      << label("StaticText22", "Rectangle2", 20, 10, 497, 18, q("Step 2 - Set Size And Layout"), H16w)
      << label("StaticText431", "step2Canv", 103, 515, 358, 20,
               q("Label Not Listed?  Click This Button To Set A Custom Size >"), S12)
      << button("createBtn2", -1, "step2Canv", 469, 511, 124, 28, "Custom Size", "Custom Size")
      << onPage(button("createBtn21212", -1, nullptr, 42, 116, 124, 22, "Cancel", "Cancel"), 6);

    // More holders outside the area: the lookup panel and its question,
    // the serial-number box, "Carry On" and the spare "Next >".
    t << button("BevelButton1", 4, nullptr, 938, 296, 86, 22, "Untitled", "Done").hidden()
      << button("BevelButton1", 3, nullptr, 857, 360, 145, 22, "Untitled", "Add On Screen Fields")
      << field("fld3labsql", -1, nullptr, 944, 763, 173, 21).hidden()
      << label("StaticText54", nullptr, 857, 763, 82, 21, q("Search String:"), H12b).hidden()
      << label("StaticText55", nullptr, 857, 735, 82, 21, q("Search String:"), H12b).hidden()
      << field("fld2labsql", -1, nullptr, 944, 736, 173, 21).hidden()
      << field("fld1labsql", -1, nullptr, 944, 709, 173, 21).hidden()
      << label("StaticText56", nullptr, 857, 708, 82, 21, q("Search String:"), H12b).hidden()
      << control(QStringLiteral("RadioButton"), QStringLiteral("useDatabase"), 1)
             .at(666, -265, 48, 20)
             .set(QStringLiteral("Caption"), q("No"))
             .set(QStringLiteral("Value"), true)
      << control(QStringLiteral("RadioButton"), QStringLiteral("useDatabase"), 0)
             .at(610, -265, 54, 20)
             .set(QStringLiteral("Caption"), q("Yes"))
      << label("StaticText44", nullptr, 12, -261, 594, 15,
               q("1. Do you want to save your product/item information from the labels so you can quickly recall it later?"),
               H12b)
      << canvasAt("DBManPanel", 0, -236, 724, 209)
      << label("StaticText3", "DBManPanel", 14, -118, 14, 16, q("4."), A12b)
      << label("StaticText2", "DBManPanel", 12, -226, 512, 15,
               q("2. If the answer to question 1 is yes select the database to store the information in >"), H12b)
      << popupMenu("PopupMenu1", "DBManPanel", 529, -229, 180, 12)
      << label("StaticText18", "DBManPanel", 12, -194, 673, 18,
               q("3. Set what you want to lookup in the database (To select everything in the database leave this "
                 "section blank)"),
               H12b)
      << field("EditField10", -1, "DBManPanel", 532, -163, 118, 22)
      << label("StaticText58", "DBManPanel", 499, -162, 25, 20, q("Or"), H12bC)
      << popupMenu("PopupMenu4", "DBManPanel", 369, -163, 118, 12)
      << popupMenu("PopupMenu5", "DBManPanel", 297, -163, 60, 12)
      << label("StaticText59", "DBManPanel", 269, -163, 25, 20, q("Is"), H12bC)
      << popupMenu("PopupMenu6", "DBManPanel", 143, -163, 116, 12)
      << label("StaticText33", "DBManPanel", 28, -164, 100, 20, q("Lookup where"), H12bR)
      << label("StaticText23", "DBManPanel", 26, -114, 666, 81,
               q("You need at least one on screen field if you are looking information up from the databases.\r\r"
                 "Or if you want to add typed information (ie a date) at print time.\r\r"
                 "Enter the names for the fields below in section 5."),
               H12b)
      << control(QStringLiteral("CheckBox"), QStringLiteral("serialCheckBox"))
             .at(109, 687, 539, 22)
             .set(QStringLiteral("Caption"),
                  q("Use the top two fields as serial number fields to make a series or numbers when printing."))
             .set(QStringLiteral("TextFont"), q("Helvetica"))
             .set(QStringLiteral("TextSize"), 12)
             .set(QStringLiteral("Bold"), true)
             .hidden()
      << button("createBtn1", -1, nullptr, 393, 637, 124, 22, "Untitled", "Carry On")
      << label("customFieldsTxt2", nullptr, -29, 636, 663, 21,
               q("3. Or click \"Carry On\" to create the label without using on screen fields."), H12b)
      << button("nextBtn", -1, nullptr, 782, 466, 124, 22, "Untitled", "Next >").disabled();
    // The records placed outside the 756 x 605 area still take part. answers() reads footh, the
    // fld holders, useDatabase and PopupMenu1 from there, and the menu and radio calls do not test
    // for a missing control, so taking such a record out of the table breaks the reading.
    return t;
}

// A missing field reads as empty text, the same as one left blank.
QString text(const QLineEdit *f) { return f ? f->text() : QString(); }
void setText(QLineEdit *f, const QString &t)
{
    if (f)
        f->setText(t);
}
// Spaces alone count as blank, so a name or size made of them is treated as not filled in.
bool blank(const QString &t) { return t.trimmed().isEmpty(); }
// Ignores case, so menu rows can be matched with the data titles however either is capitalised.
bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
// Does nothing for a null widget, as does enableControl below; code that calls a control directly
// has no such cover.
void showControl(QWidget *w, bool v)
{
    if (w)
        w->setVisible(v);
}
void enableControl(QWidget *w, bool v)
{
    if (w)
        w->setEnabled(v);
}

// A stock length as the size fields show it: the user's number format,
// no grouping, no trailing zeros.
QString shownLength(double mm) { return newlayout::lengthForEditing(mm); }

// The layout name stands in the title line and names the file, which no
// folder takes past 255 bytes: refused on the first step, not after the
// last one as a file that could not be created.
bool nameRefused(const QString &name)
{
    // True means refused, with the reason already shown, so a caller has just to return. Called on
    // the name step and again in processdetails before saving.
    if (pl::acceptableTitledName(name))
        return false;
    ui::msgbox(QStringLiteral("A layout name cannot be empty, hold \"/\", \"\\\", \"|\", \"<\", \">\", a leading \".\" "
                              "or control characters, or be longer than 255 bytes."));
    return true;
}

} // namespace

// ---- Building and opening --------------------------------------------------------

createLabel::createLabel(pl::OpenLayout &layout, layoutwin::NewLayoutOpen &opens, QWidget *parent)
    : Tabled(QStringLiteral("createLabel"), QSize(kWidth, kFull), parent), m_layout(layout), m_opens(opens)
{
    fixTitled(QStringLiteral("Create Label"));
    // Comes before the connections below: button, popup and field find the controls by the names
    // given in the table, and the results are used without a null test.
    build(design());

    connect(button("cancelBtn"), &ButtonBox::Action, this, [this] { cancelBtn_Action(); });
    connect(button("backBtn"), &ButtonBox::Action, this, [this] { backBtn_Action(); });
    connect(button("createBtn"), &ButtonBox::Action, this, [this] { createBtn_Action(); });
    connect(button("nextBtn"), &ButtonBox::Action, this, [this] { nextBtn_Action(); });
    connect(button("createBtn21211"), &ButtonBox::Action, this, [this] { createBtn21211_Action(); });
    // The name step's Cancel, needed because cancelBtn is out of view at that height. It closes
    // without the canvas redraw that cancelBtn_Action adds.
    connect(button("createBtn21212"), &ButtonBox::Action, this, [this] { closeWindow(); });
    connect(button("createBtn2"), &ButtonBox::Action, this, [this] { createBtn2_Action(); });
    connect(button("createBtn1"), &ButtonBox::Action, this, [this] { createLayout(); });
    // The question pages.
    connect(button("createBtn21"), &ButtonBox::Action, this, [this] {
        // setcsv is the data source: 2 the internal database, 1 a csv file, 0 neither. It is set
        // ahead of the page change because PagePanel1_Change reads it to decide whether page 5
        // shows the lookup menus.
        setcsv = 2;
        // With tagora at 1, lookupPopup_Open gives the lookup menus just the first data title, and
        // the page that asks which database to use is passed over.
        if (init::tagora == 1) {
            showPage(5, kFull);
            // Comes after showPage. For a database label PagePanel1_Change leaves Create disabled,
            // and the text change of a field name is what enables it again; filled in earlier, the
            // name would have its effect undone by the page change.
            prefill();
        } else {
            showPage(4, kQuestion);
        }
    });
    // No to the database leads to the csv question; setcsv is settled by the answer given there.
    connect(button("createBtn211"), &ButtonBox::Action, this, [this] { showPage(3, kQuestion); });
    connect(button("createBtn212"), &ButtonBox::Action, this, [this] {
        setcsv = 1;
        showPage(5, kFull);
    });
    connect(button("createBtn2111"), &ButtonBox::Action, this, [this] {
        showPage(5, kFull);
        setcsv = 0;
    });
    connect(button("createBtn2121"), &ButtonBox::Action, this, [this] {
        // The database chosen on this page is the one the label's records
        // come from: the record kind (the lookup panel's, which the window
        // keeps out of sight) takes it, and so does field 1's lookup.
        const int chosen = popup("PopupMenu8")->listIndex();
        // The choice is carried over by row number, not by text: both menus hold the three data
        // titles in the same order, but PopupMenu1 shows them in title case.
        kinds::PopupMenu *kind = popup("PopupMenu1");
        // Leaves PopupMenu1 as it was when no row is chosen (-1) or the row does not exist there.
        if (chosen >= 0 && chosen < kind->ListCount())
            kind->setListIndex(chosen);
        showPage(5, kFull);
        // Has to follow the transfer above, since prefill takes field 1's lookup from PopupMenu1's
        // row.
        prefill();
    });
    // The table holds members 3 and 4 of this set and no others, so a loop from 0 would ask for
    // buttons that do not exist.
    for (int i : {3, 4})
        connect(BevelButton1(i), &ButtonBox::Action, this, [this, i] { BevelButton1_Action(i); });
    // Member 0 is "Yes" and member 1 is "No", the one switched on at the start.
    for (int i : {0, 1})
        connect(useDatabase(i), &kinds::RadioButton::Action, this, [this, i] { useDatabase_Action(i); });

    connect(PagePanel1(), &kinds::PagePanel::Change, this, [this] { PagePanel1_Change(); });
    connect(EditField11(), &kinds::TextField::KeyDown, this,
            [this](const QString &key, bool *handled) { EditField11_KeyDown(key, handled); });

    kinds::Listbox *sizes = Labelsizes1();
    // One click fills in the sizes; a double click fills them in and goes on to the next step.
    connect(sizes, &QTableWidget::cellClicked, this, [this](int row, int) { Labelsizes1_CellClick(row); });
    connect(sizes, &kinds::Listbox::DoubleClick, this, [this] { Labelsizes1_DoubleClick(); });
    connect(sizes, &kinds::Listbox::CellBackgroundPaint, this,
            [this](QPainter *g, int row, int column, bool *) { Labelsizes1_CellBackgroundPaint(g, row, column); });
    // Leaving one of these boxes replaces a blank with its default and runs checkSizes, which ties
    // the page size to the label size where needed.
    for (const char *name : {"footh", "pageh", "pagew", "lwidth", "numacross", "numdown", "lheight", "leftm", "topm"}) {
        kinds::TextField *f = field(name);
        connect(f, &kinds::TextField::LostFocus, this, [this, f] { sizeField_LostFocus(f); });
    }
    for (int i = 0; i < 6; ++i)
        connect(customFld(i), &kinds::TextField::TextChange, this, [this] { customFld_TextChange(); });
    // The order fixes which menu belongs to which field: PopupMenu2 to field 1, PopupMenu3 to
    // field 2, PopupMenu7 to field 3. lookupPopup_Change and answers() repeat the list, and the
    // three have to agree.
    const char *lookups[] = {"PopupMenu2", "PopupMenu3", "PopupMenu7"};
    for (int n = 0; n < 3; ++n)
        connect(popup(lookups[n]), &kinds::PopupMenu::Change, this, [this, n] { lookupPopup_Change(n); });
    connect(serialCheckBox(), &kinds::CheckBox::Action, this, [this] { serialCheckBox_Action(); });
    connect(popup("PopupMenu1"), &kinds::PopupMenu::Change, this, [this] { PopupMenu1_Change(); });
    connect(field("EditField10"), &kinds::TextField::KeyDown, this, [this](const QString &, bool *) { EditField10_KeyDown(); });
    connect(popup("PopupMenu4"), &kinds::PopupMenu::Change, this, [this] { PopupMenu4_Change(); });
    connect(popup("PopupMenu6"), &kinds::PopupMenu::Change, this, [this] { PopupMenu6_Change(); });

    // The controls' own openings, then the window's.
    init::LoadLabelSizes(sizes);
    for (const char *name : lookups)
        lookupPopup_Open(popup(name));
    PopupMenu4_Open();
    PopupMenu5_Open();
    {
        kinds::PopupMenu *kinds8 = popup("PopupMenu8");
        for (const QString &t : {init::data1title, init::data2title, init::data3title})
            kinds8->AddRow(t);
        kinds8->setListIndex(0);
    }
    // Runs once the menus above are filled and the handlers wired, and leaves the window on the
    // name step.
    Event_Open();
    // The sheet as first shown, handed to sheetRefusal later together with the current one. Taken
    // last so that the starting values count as shown and not as typed.
    m_shown = sheet();
}

createLabel *createLabel::instance(pl::OpenLayout &layout, layoutwin::NewLayoutOpen &opens)
{
    // A closed window may still wait for its deletion, with the pointer not yet null. Clearing
    // just forgets it, so that a new one is made below; the old one is deleted through
    // WA_DeleteOnClose.
    if (g_create && g_create->isClosed())
        g_create.clear();
    // The layout and the opens are used for a new window alone. While one is open it is returned
    // as it is, with those it was built on, whatever is passed here.
    if (!g_create) {
        g_create = new createLabel(layout, opens);
        g_create->setAttribute(Qt::WA_DeleteOnClose);
    }
    return g_create;
}

bool createLabel::isOpen() { return !g_create.isNull() && !g_create->isClosed(); }

void createLabel::showStepByStep(pl::OpenLayout &layout, layoutwin::NewLayoutOpen &opens, QWidget *parent)
{
    // Each opening starts afresh, on step 1.
    if (isOpen())
        delete g_create.data();
    // The delete above has made the shared pointer null, so this builds a new window on the layout
    // passed in and no earlier answers carry over.
    createLabel *w = instance(layout, opens);
    w->showWithin(parent);
    // The focus set in Event_Open was set before the window was on show; this puts the cursor in
    // the name box once it is.
    if (kinds::TextField *name = w->EditField11())
        name->setFocus();
}

void createLabel::Event_Open()
{
    kinds::PopupMenu *kind = popup("PopupMenu1");
    // Shown in title case. PopupMenu1_Change and answers() apply the same conversion to the titles
    // before comparing or passing them on, so a change of wording here has to be made there too.
    for (const QString &t : {init::data1title, init::data2title, init::data3title})
        kind->AddRow(wordforms::titleCase(t));
    kind->setListIndex(0);
    // Page 6 is the first step, although it has the highest number in use.
    PagePanel1()->setValue(6);
    EditField11()->setFocus();
    setcsv = 0;
    sqlString.clear();
    // At 158 the window just takes in the name step, whose lowest controls end at y 138.
    setHeight(kFirst);
}

// Fixes the size, so the user cannot stretch the window and bring the controls parked outside its
// area into view.
void createLabel::setHeight(int height) { setFixedSize(kWidth, height); }

bool createLabel::focusNextPrevChild(bool next)
{
    // The table has many controls out of view, so Tab first looks for one on show; the base class
    // moves the focus when that reports false.
    return uicommon::tabToShownControl(this, next) || Tabled::focusNextPrevChild(next);
}

void createLabel::showPage(int page, int height)
{
    // Turning the page runs PagePanel1_Change, which sets up the Next button for the new page. The
    // height has to be given along with the page, because pages do not know their own.
    PagePanel1()->setValue(page);
    setHeight(height);
}

// ---- Controls --------------------------------------------------------------------

kinds::PagePanel *createLabel::PagePanel1() const { return single<kinds::PagePanel>(QStringLiteral("PagePanel1")); }
// The accessors here find controls by name at run time. A record renamed in the table has to be
// renamed in the callers as well; the compiler will not point out a stale name.
kinds::TextField *createLabel::field(const char *name) const { return single<kinds::TextField>(QString::fromLatin1(name)); }
// Members 0 to 2 are on page 5; 3 to 5 are hidden holders, though answers() reads all six.
kinds::TextField *createLabel::customFld(int index) const { return member<kinds::TextField>(QStringLiteral("customFld"), index); }
ButtonBox *createLabel::button(const char *name) const { return single<ButtonBox>(QString::fromLatin1(name)); }
ButtonBox *createLabel::BevelButton1(int index) const { return member<ButtonBox>(QStringLiteral("BevelButton1"), index); }
kinds::RadioButton *createLabel::useDatabase(int index) const
{
    return member<kinds::RadioButton>(QStringLiteral("useDatabase"), index);
}
kinds::PopupMenu *createLabel::popup(const char *name) const { return single<kinds::PopupMenu>(QString::fromLatin1(name)); }
kinds::Listbox *createLabel::Labelsizes1() const { return single<kinds::Listbox>(QStringLiteral("Labelsizes1")); }
kinds::CheckBox *createLabel::serialCheckBox() const { return single<kinds::CheckBox>(QStringLiteral("serialCheckBox")); }
kinds::Label *createLabel::label(const char *name) const { return single<kinds::Label>(QString::fromLatin1(name)); }
Canvas *createLabel::canvas(const char *name) const { return single<Canvas>(QString::fromLatin1(name)); }

// ---- The steps -------------------------------------------------------------------

void createLabel::createBtn21211_Action()
{
    const QString name = text(EditField11());
    // Tested ahead of nameRefused so that an empty box gets a plain request for a name and not the
    // list of forbidden characters.
    if (blank(name)) {
        ui::msgbox(QStringLiteral("You need to enter a name for the label"));
        return;
    }
    // The name becomes the file's and stands in the title line: refused
    // here, before the steps that follow, when it cannot.
    if (nameRefused(name))
        return;
    showPage(0, kFull);
}

void createLabel::EditField11_KeyDown(const QString &key, bool *handled)
{
    // Return in the name box works as its Next button. Marking the key handled reports that it has
    // been dealt with here.
    if (key == QLatin1String("\r") || key == QLatin1String("\n")) {
        button("createBtn21211")->push();
        *handled = true;
    }
}

void createLabel::createBtn_Action()
{
    const int page = PagePanel1()->value();
    // From the stock list this goes straight to the first question, passing over page 1: a stock
    // brings its sizes with it, and page 1 is for sizes typed by hand.
    if (page == 0 || page == 1) {
        // Told on the page that holds the boxes, which keep what was typed.
        if (sizesRefused())
            return;
        showPage(2, kQuestion);
    } else if (page == 5) {
        // On page 5 the same button reads "Create" and makes the layout.
        createLayout();
    } else {
        showPage(page + 1, kFull);
        enableControl(button("createBtn"), true);
    }
}

void createLabel::PagePanel1_Change()
{
    ButtonBox *next = button("createBtn");
    const int page = PagePanel1()->value();
    // Next opens up when both sizes hold some text, and "0" counts as text here; createBtn2_Action
    // tests for zero afterwards.
    if (page == 1) {
        showControl(BevelButton1(4), false);
        showControl(canvas("DBManPanel"), false);
        next->setEnabled(!blank(text(field("lwidth"))) && !blank(text(field("lheight"))));
        next->setText(QStringLiteral("Next"));
    } else if (page == 5) {
        next->setVisible(true);
        const bool database = setcsv == 2;
        // A database label needs a field name before it can be created, so Create waits for one.
        // For the other sources the names are optional and Create is ready at once.
        next->setEnabled(!database);
        showControl(label("databaseban"), database);
        next->setText(QStringLiteral("Create"));
        // The captions and menus for lookups have no use without the database and go out of sight
        // together with the hint.
        for (const char *name : {"StaticText51", "StaticText52", "StaticText53"})
            showControl(label(name), database);
        for (const char *name : {"PopupMenu2", "PopupMenu3", "PopupMenu7"})
            showControl(popup(name), database);
    }
    // Also reached on pages without a branch above, where the button is repainted and otherwise
    // left alone.
    next->update();
}

void createLabel::prefill()
{
    // Field 1 looks the label's own record up: the lookup rows stand in the
    // record kinds' order.
    customFld(0)->setText(QStringLiteral("Barcode"));
    kinds::PopupMenu *lookup = popup("PopupMenu2");
    const int kind = popup("PopupMenu1")->listIndex();
    // The last row of the lookup menu is the blank one, hence the minus 1. With five rows (three
    // titles, Log, blank) kind 2 is below 4 and row 2 is chosen. With two rows (one title, blank)
    // kind 1 is not below 1, so row 0 is chosen and not the blank. A kind of -1 also gives 0.
    lookup->setListIndex(kind > 0 && kind < lookup->ListCount() - 1 ? kind : 0);
}

void createLabel::cancelBtn_Action()
{
    closeWindow();
    // There may be no canvas to redraw, so the pointer is tested. Nothing of the window itself is
    // used after the close.
    if (pl::CanvasRedraw *c = pl::canvasRedraw())
        c->redraw();
}

void createLabel::backBtn_Action()
{
    PagePanel1()->setValue(PagePanel1()->value() - 1);
    // Cancel and Back share one place, at 489, 571, so showing one means hiding the other.
    showControl(button("cancelBtn"), true);
    showControl(button("backBtn"), false);
    showControl(button("createBtn"), true);
}

void createLabel::nextBtn_Action()
{
    const int page = PagePanel1()->value();
    // Unlike createBtn_Action, this goes from the stock list to the size page and checks no sizes
    // on the way; processdetails checks them before anything is written.
    if (page == 0) {
        PagePanel1()->setValue(1);
        field("topm")->setFocus();
        setHeight(kFull);
    } else if (page == 1) {
        showPage(2, kQuestion);
    } else {
        showPage(page + 1, kFull);
    }
}

// ---- The size pages --------------------------------------------------------------

void createLabel::applyStock(const QString &line)
{
    // The one reader of the stock list: field 19 the page width, 20 its
    // height; an empty field 19 a page of one label.
    const init::StockEntry e = init::stockEntry(line);
    // Lengths go through shownLength to take the user's number format; the counts across and down
    // are put in as the stock line holds them.
    setText(field("topm"), shownLength(e.top));
    setText(field("leftm"), shownLength(e.left));
    setText(field("numacross"), e.across);
    setText(field("numdown"), e.down);
    setText(field("lwidth"), shownLength(e.width));
    setText(field("lheight"), shownLength(e.height));
    // The page boxes copy the label boxes, so this has to come after the width and height above
    // have been filled.
    if (e.pageOfOneLabel) {
        setText(field("pagew"), text(field("lwidth")));
        setText(field("pageh"), text(field("lheight")));
    } else {
        setText(field("pagew"), shownLength(e.pageWidth));
        setText(field("pageh"), shownLength(e.pageHeight));
    }
    // The stock's own page is the one a count of more than one gives back.
    m_pageWidthKept = text(field("pagew"));
    // Stored directly because checkSizes keeps a page size just when a box becomes locked. Suppose
    // the last stock was one across, leaving the width locked, and this one is three across on a
    // page 210 wide: checkSizes unlocks the box and puts the kept width back. Without these two
    // lines that would be the earlier page's width, written over the 210.
    m_pageHeightKept = text(field("pageh"));
    checkSizes();
    // Taken after checkSizes, which may rewrite the page boxes, so that a stock's values count as
    // shown and not as the user's changes.
    m_shown = sheet();
}

void createLabel::Labelsizes1_CellClick(int row)
{
    kinds::Listbox *list = Labelsizes1();
    // The row's tag carries the whole stock line that applyStock reads; the range test keeps out a
    // row that is not in the list.
    if (row >= 0 && row < list->ListCount())
        applyStock(list->RowTag(row).toString());
}

void createLabel::Labelsizes1_DoubleClick()
{
    // The same reading as a click, then the page turns.
    kinds::Listbox *list = Labelsizes1();
    const int row = list->listIndex();
    // No row is chosen, for instance after a double click on the empty part of the list.
    if (row < 0)
        return;
    applyStock(list->RowTag(row).toString());
    // Goes through the Next button, so the size check in createBtn_Action covers a double click as
    // well. applyStock has just set whether the button is enabled.
    button("createBtn")->push();
}

void createLabel::Labelsizes1_CellBackgroundPaint(QPainter *g, int row, int column)
{
    kinds::Listbox *list = Labelsizes1();
    const int w = list->columnWidth(column), h = list->rowHeight(row);
    // Tints rows 0, 2, 4 and so on; the others keep the list's own ground.
    if (row % 2 == 0)
        g->fillRect(0, 0, w, h, QColor(0xF3, 0xF6, 0xFA));
    // Draws a line at the right edge of the first two of the three columns; the last one needs no
    // divider.
    if (column < 2) {
        g->setPen(QColor(0xE7, 0xE7, 0xE7));
        g->drawLine(w - 1, 0, w - 1, h);
    }
}

void createLabel::checkSizes()
{
    // Compares text, not numbers: " 1 " matches "1" after trimming, but "1.0" does not.
    auto is = [this](const char *name, const char *value) { return text(field(name)).trimmed() == QLatin1String(value); };
    kinds::TextField *pageh = field("pageh"), *pagew = field("pagew");
    // One label that way: the page is the label. The page the box held is
    // kept, and given back when the count is more than one again, so that
    // trying one across and going back to three leaves the page typed or
    // taken from the stock, not the label's size.
    auto lockTo = [](bool one, bool &locked, QString &kept, kinds::TextField *page, kinds::TextField *label) {
        page->setEnabled(!one);
        if (one) {
            // The page size is kept on the first pass alone. With a page of 210 and a label of 70,
            // going to one across keeps 210 and shows 70. On the next call the box already holds
            // 70, and keeping that would lose the 210 that is due back when the count rises.
            if (!locked) {
                kept = page->text();
                locked = true;
            }
            // Repeated on each call while locked, so the page follows a later change of the
            // label's size.
            page->setText(label->text());
        } else if (locked) {
            locked = false;
            page->setText(kept);
        }
    };
    // The count down decides the page height and the count across the page width; each has its own
    // lock and kept value.
    lockTo(is("numdown", "1"), m_pageHeightLocked, m_pageHeightKept, pageh, field("lheight"));
    lockTo(is("numacross", "1"), m_pageWidthLocked, m_pageWidthKept, pagew, field("lwidth"));
    bool zero = false;
    // Runs after the locks, since they may have just copied a label size of "0" into a page box.
    // Margins and footer are left out, as zero is a normal value for them.
    for (const char *name : {"numacross", "numdown", "lwidth", "lheight", "pageh", "pagew"})
        zero = zero || is(name, "0");
    button("createBtn")->setEnabled(!zero);
}

void createLabel::sizeField_LostFocus(kinds::TextField *f)
{
    if (blank(f->text())) {
        // A blank count becomes 1 and a blank length 0. A length of 0 in the label or page boxes
        // then keeps Next disabled through checkSizes, while a margin of 0 does not.
        const bool count = f == field("numacross") || f == field("numdown");
        f->setText(count ? QStringLiteral("1") : QStringLiteral("0"));
    }
    checkSizes();
}

void createLabel::createBtn2_Action()
{
    PagePanel1()->setValue(1);
    field("topm")->setFocus();
    setHeight(kFull);
    const QString w = text(field("lwidth")), h = text(field("lheight"));
    // Has to come after the page change, whose handler enables Next for sizes that are not blank.
    // With both boxes at "0" it is enabled there and disabled again here.
    if (blank(w) || blank(h) || pl::cdblg(w.trimmed()) == 0 || pl::cdblg(h.trimmed()) == 0)
        button("createBtn")->setEnabled(false);
}

// ---- The print-time fields page --------------------------------------------------

void createLabel::customFld_TextChange()
{
    ButtonBox *create = button("createBtn");
    // With "No" chosen, one name among the first three fields is enough for Create.
    if (useDatabase(1)->isChecked()) {
        create->setEnabled(!blank(text(customFld(0))) || !blank(text(customFld(1))) || !blank(text(customFld(2))));
    } else if (useDatabase(0)->isChecked()) {
        // With "Yes" chosen, the field picked in PopupMenu4 decides. Row 0, or no row, leaves the
        // button as it is.
        const int row = popup("PopupMenu4")->listIndex();
        if (row >= 1 && row <= 3)
            create->setEnabled(!blank(text(customFld(row - 1))));
    }
}

void createLabel::lookupPopup_Open(kinds::PopupMenu *menu)
{
    // Filled with no row chosen: the first row added would choose itself.
    const QSignalBlocker quiet(menu);
    menu->AddRow(init::data1title);
    // These rows exist with tagora at 0 alone, so the menu has five rows or two, counting the
    // blank one added below.
    if (init::tagora == 0) {
        menu->AddRow(init::data2title);
        menu->AddRow(init::data3title);
        menu->AddRow(QStringLiteral("Log"));
    }
    // The blank row stands for no lookup. It has to stay last, because prefill leaves out the last
    // row when it picks one.
    menu->AddRow(QString());
    menu->setListIndex(-1);
}

void createLabel::lookupPopup_Change(int n)
{
    // Three lists in step: entry n gives field n + 1 its menu, the holder of its table key and the
    // holder of its query. answers() later reads the two holders, so they are how a choice reaches
    // the layout.
    const char *menus[] = {"PopupMenu2", "PopupMenu3", "PopupMenu7"};
    const char *keys[] = {"fld1lab1", "fld2lab1", "fld3lab1"};
    const char *queries[] = {"fld1labsql", "fld2labsql", "fld3labsql"};
    const QString shown = popup(menus[n])->Text();
    kinds::TextField *key = field(keys[n]), *query = field(queries[n]);
    const struct {
        QString word;
        const char *key, *query;
    } rows[] = {{init::data1title, "halvxitem", "SELECT * FROM items"},
                {init::data2title, "halvxuser", "SELECT * FROM users"},
                {init::data3title, "halvxloc", "SELECT * FROM locations"},
                {QStringLiteral("Log"), "halvxlog", "SELECT * FROM log"}};
    // The first row whose word matches fills both holders. A text that matches none and is not
    // empty leaves them as they were.
    for (const auto &r : rows)
        if (same(shown, r.word)) {
            key->setText(QString::fromLatin1(r.key));
            query->setText(QString::fromLatin1(r.query));
            return;
        }
    if (shown.isEmpty())
        key->setText(QString()); // the search string stays
}

void createLabel::serialCheckBox_Action()
{
    const bool on = serialCheckBox()->isChecked();
    // Switched on, the first two fields become the start and end of the series and are closed to
    // typing. Switched off, both are emptied and opened again, so a name typed before does not
    // come back.
    customFld(0)->setText(on ? QStringLiteral("Start Serial Num") : QString());
    customFld(0)->setEnabled(!on);
    customFld(1)->setText(on ? QStringLiteral("End Serial Num") : QString());
    customFld(1)->setEnabled(!on);
    kinds::PopupMenu *fields = popup("PopupMenu4");
    // Keeps PopupMenu4_Change from running while the rows are taken out and put back, as it would
    // clear or fill the field names.
    const QSignalBlocker quiet(fields);
    fields->DeleteAllRows();
    fields->AddRow(QString());
    if (!on) {
        fields->AddRow(QStringLiteral("On Screen Field 1 (When Used)"));
        fields->AddRow(QStringLiteral("On Screen Field 2 (When Used)"));
    }
    fields->AddRow(QStringLiteral("On Screen Field 3 (When Used)"));
    fields->setListIndex(-1);
}

void createLabel::BevelButton1_Action(int index)
{
    if (index == 3) {
        // Button 3 puts the lookup panel away and moves the fields up into its place, showing
        // button 4; button 4 brings the panel back and moves them down. Only the top changes; the
        // left edge is kept.
        showControl(BevelButton1(4), true);
        showControl(canvas("DBManPanel"), false);
        canvas("onScrCanv")->move(canvas("onScrCanv")->x(), kPanelHiddenTop);
    } else if (index == 4) {
        showControl(canvas("DBManPanel"), true);
        canvas("onScrCanv")->move(canvas("onScrCanv")->x(), kPanelShownTop);
    }
}

// ---- The lookup panel ------------------------------------------------------------

void createLabel::useDatabase_Action(int index)
{
    Canvas *fields = canvas("onScrCanv");
    if (index == 0) {
        // Create is ready at once on "Yes": unlike on the "No" side below, the field names are not
        // tested here.
        button("createBtn")->setEnabled(true);
        showControl(canvas("DBManPanel"), true);
        fields->move(fields->x(), kPanelShownTop);
        // The serial-number option is dropped along with its box when the database is chosen.
        serialCheckBox()->setChecked(false);
        serialCheckBox()->setVisible(false);
    } else {
        showControl(BevelButton1(4), false);
        showControl(canvas("DBManPanel"), false);
        fields->move(fields->x(), kPanelHiddenTop);
        // The same test as customFld_TextChange makes for "No", repeated because the names may
        // have been typed before the choice changed.
        button("createBtn")->setEnabled(!blank(text(customFld(0))) || !blank(text(customFld(1))) ||
                                        !blank(text(customFld(2))));
    }
}

void createLabel::PopupMenu1_Change()
{
    const QString shown = popup("PopupMenu1")->Text();
    QString kind;
    // Pairs the titles, which are set elsewhere and shown to the user, with the fixed words
    // fillimportlist is given. If no title matches, the word passed on stays empty.
    const struct {
        QString title;
        const char *kind;
    } kinds[] = {{init::data1title, "items"}, {init::data2title, "users"}, {init::data3title, "locations"}};
    for (const auto &k : kinds)
        if (same(shown, wordforms::titleCase(k.title))) {
            kind = QString::fromLatin1(k.kind);
            break;
        }
    kinds::Listbox *list = single<kinds::Listbox>(QStringLiteral("DBFieldsLst"));
    importstuff::fillimportlist(list, kind);
    kinds::PopupMenu *where = popup("PopupMenu6");
    // Without this, the rows being added and the final -1 could run PopupMenu6_Change, which
    // switches Create on or off.
    const QSignalBlocker quiet(where);
    where->DeleteAllRows();
    // Column 0 of the list becomes the row's text and column 1 its tag; a missing cell gives an
    // empty text. The blank row added after the loop stands for looking up everything, and
    // PopupMenu6_Change knows it by its being last.
    for (int r = 0; r < list->rowCount(); ++r) {
        where->AddRow(list->item(r, 0) ? list->item(r, 0)->text() : QString());
        where->setRowTag(where->ListCount() - 1, list->item(r, 1) ? list->item(r, 1)->text() : QString());
    }
    where->AddRow(QString());
    where->setListIndex(-1);
}

void createLabel::EditField10_KeyDown()
{
    const bool typed = !blank(text(field("EditField10")));
    kinds::PopupMenu *fields = popup("PopupMenu4");
    // A typed value and a field asked at print time are alternatives, so text in the box closes
    // the menu.
    fields->setEnabled(!typed);
    button("createBtn")->setEnabled(typed || fields->listIndex() != 0);
}

void createLabel::PopupMenu4_Open()
{
    kinds::PopupMenu *fields = popup("PopupMenu4");
    {
        // Adding the first row chooses it, and that would run PopupMenu4_Change, so the signal is
        // held back for this one row.
        const QSignalBlocker quiet(fields);
        fields->AddRow(QString());
    }
    for (const char *row : {"On Screen Field 1 (When Used)", "On Screen Field 2 (When Used)", "On Screen Field 3 (When Used)"})
        fields->AddRow(QString::fromLatin1(row));
    fields->setListIndex(0);
}

void createLabel::PopupMenu4_Change()
{
    kinds::PopupMenu *fields = popup("PopupMenu4");
    ButtonBox *add = BevelButton1(3);
    const int row = fields->listIndex();
    add->setCaption(QStringLiteral("Add On Screen Fields"));
    add->resize(148, add->height());
    // The first row is blank and means no print-time field: the first three names are emptied and
    // the box for a typed value is opened.
    if (row == 0) {
        for (int i = 0; i < 3; ++i)
            customFld(i)->setText(QString());
        enableControl(field("EditField10"), true);
    } else {
        const QString shown = fields->Text();
        for (int i = 0; i < 3; ++i)
            if (shown == QStringLiteral("On Screen Field %1 (When Used)").arg(i + 1))
                customFld(i)->setText(QStringLiteral("Enter Data"));
    }
    // Judged after the names above have been set, so a name just filled in with "Enter Data"
    // counts.
    ButtonBox *create = button("createBtn");
    if (row >= 1 && row <= 3)
        create->setEnabled(!blank(text(customFld(row - 1))));
    else if (row == 0)
        create->setEnabled(!blank(text(field("EditField10"))));
    else
        create->setEnabled(true);
}

void createLabel::PopupMenu5_Open()
{
    kinds::PopupMenu *op = popup("PopupMenu5");
    for (const char *row : {"=", "like", "<", ">"})
        op->AddRow(QString::fromLatin1(row));
    op->setListIndex(0);
}

void createLabel::PopupMenu6_Change()
{
    kinds::PopupMenu *where = popup("PopupMenu6");
    // The last row is the blank one, for looking up everything. The test for 0 or more matters
    // with an empty list, where no row is -1 and the last row works out as 0 - 1, also -1, and the
    // two would match.
    if (where->listIndex() >= 0 && where->listIndex() == where->ListCount() - 1) {
        popup("PopupMenu4")->setListIndex(0);
        setText(field("EditField10"), QString());
        // Comes last because choosing row 0 of PopupMenu4 can run its handler, which disables
        // Create while the typed value is empty.
        button("createBtn")->setEnabled(true);
    } else {
        // Another row names a column to search, so Create waits until a value is typed or a field
        // is picked for it.
        button("createBtn")->setEnabled(false);
    }
}

// ---- The layout ------------------------------------------------------------------

createcomposer::Answers createLabel::answers() const
{
    // A plain copy of what the controls hold, neither trimmed nor checked; the checks are made on
    // the result in processdetails and sizesRefused.
    createcomposer::Answers a;
    a.name = text(EditField11());
    a.top = text(field("topm"));
    a.left = text(field("leftm"));
    a.across = text(field("numacross"));
    a.down = text(field("numdown"));
    a.width = text(field("lwidth"));
    a.height = text(field("lheight"));
    a.pageWidth = text(field("pagew"));
    a.pageHeight = text(field("pageh"));
    a.footer = text(field("footh"));
    a.setcsv = setcsv;
    a.useDatabase = useDatabase(0)->isChecked();
    a.recordKind = popup("PopupMenu1")->Text();
    // In title case like the rows of PopupMenu1, so that recordKind can be compared with them.
    a.kindTitles = {wordforms::titleCase(init::data1title), wordforms::titleCase(init::data2title),
                    wordforms::titleCase(init::data3title)};
    for (int i = 0; i < 6; ++i)
        a.fieldNames[i] = text(customFld(i));
    // In the constructor's order, so that lookup n goes with field name n.
    const char *menus[] = {"PopupMenu2", "PopupMenu3", "PopupMenu7"};
    for (int n = 0; n < 3; ++n) {
        a.lookups[n] = popup(menus[n])->Text();
        // Builds the holder's name from the number: n = 0 gives "fld1lab1". The temporary byte
        // array lives until the whole statement ends, so the pointer is good for the call to
        // field; do not store it in a variable first.
        a.tableKeys[n] = text(field(QStringLiteral("fld%1lab1").arg(n + 1).toLatin1().constData()));
        a.searchStrings[n] = text(field(QStringLiteral("fld%1labsql").arg(n + 1).toLatin1().constData()));
    }
    return a;
}

classicform::Sheet createLabel::sheet() const
{
    const createcomposer::Answers a = answers();
    // Filled by position, so the order has to follow the members of Sheet. The two empty entries
    // are values this window has no boxes for.
    return {a.top, a.left, a.across, a.down, a.width, a.height, {}, {}, a.pageWidth, a.pageHeight};
}

bool createLabel::sizesRefused()
{
    // The page grows to its labels when smaller, never past the largest
    // page; the boxes by their captions on the size page.
    classicform::SheetForm form;
    form.page = classicform::PagePolicy::Grows;
    std::optional<QString> refused = classicform::sheetRefusal(sheet(), m_shown, form);
    // The footer is looked at when the sheet has passed, so the user gets one message at a time.
    if (!refused)
        refused = classicform::footerRefusal(text(field("footh")), text(field("lheight")), "Footer Height:");
    if (!refused)
        return false;
    ui::msgbox(*refused);
    return true;
}

bool createLabel::processdetails()
{
    // The answers are read once, and the checks on name and characters and the composing all use
    // this copy. The name, the characters and the sizes are tested in turn, and nothing is written
    // until all three pass.
    const createcomposer::Answers a = answers();
    if (nameRefused(a.name))
        return false;
    if (const auto refused = createcomposer::refusal(a)) {
        QStringList quoted;
        // Lists the forbidden characters in quotes: x and y come out as "x", "y".
        for (const QChar c : refused->breakers)
            quoted << QLatin1Char('"') + QString(c) + QLatin1Char('"');
        // Both values go in through one call to arg, so a percent sign and digit inside the
        // caption is not taken for a place to fill.
        ui::msgbox(QStringLiteral("The field \"%1\" cannot hold %2 or a line end.")
                       .arg(refused->caption, quoted.join(QStringLiteral(", "))));
        return false;
    }
    if (sizesRefused())
        return false;
    // A new layout: no element lines yet, so its footer band goes with the
    // head lines and a lone empty line is not written.
    const createcomposer::Composed c = createcomposer::compose(a, {QString()});
    sqlString = c.condition;
    const QStringList items = c.items.size() < 2 ? QStringList() : c.items;
    const QString target = QDir(pl::groupFolder(pl::labelfolder())).absoluteFilePath(a.name);
    // Asked before saving; afterwards the file would be there in either case, and a new one could
    // not be told from one written over.
    const bool existed = QFileInfo::exists(target);
    // An outcome other than Written ends here with false, before the lists are reloaded or the
    // canvas redrawn, and createLayout then leaves the window open.
    if (pl::savetemplatelines(m_layout.doc, 1, a.name, c.layout, items) != pl::SaveOutcome::Written)
        return false;
    // A new file joins its group's list; one written over is listed already.
    if (!existed)
        init::loadTemplatesArray(pl::libraryWindowLists());
    if (pl::CanvasRedraw *r = pl::canvasRedraw())
        r->redraw();
    return true;
}

bool createLabel::createLayout()
{
    // On refusal or a failed save the window stays as it is, with what was typed still in the
    // boxes.
    if (!processdetails())
        return false;
    // The layout opens from the folder the save wrote it into (lpath2),
    // before the window closes: the opening lets pending events run, and
    // the window's deletion must wait for the button that pressed Create.
    const QString name = text(EditField11());
    const QString &group = pl::labelfolder();
    // An empty group and "Main" in whatever case both mean the main folder.
    const bool main = group.isEmpty() || group.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0;
    // The caption names the group unless it is the main one: "Jam" in the group "Food" shows as
    // "Food > Jam", in the main folder as "Jam". The name itself is passed without the group.
    m_opens.openCaptionedInEditMode(m_layout, name, main ? name : group + QStringLiteral(" > ") + name);
    closeWindow();
    if (pl::CanvasRedraw *r = pl::canvasRedraw())
        r->redraw();
    return true;
}
