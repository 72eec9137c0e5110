#include "pos/window/poswindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QApplication>
#include <QTimer>
#include "state/clock.h"

#include "devices/handheld/mobilewindow.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/printdialogs.h"
#include "pickers/listwindow.h"
#include "pos/lookup.h"
#include "pos/window/prompts.h"
#include "pos/window/tillkey.h"
#include "print/transactiondocs.h"
#include "uitable/controlfactory.h"
#include "records/booking.h"
#include "records/bookingforms.h"
#include "records/datastore.h"
#include "records/itemlookup.h"
#include "records/userlookup.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "ui/uiservice.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Choose.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"
#include "uitable/layoutrecord.h"
#include "state/yield.h"

namespace poswin {

namespace {

using tablewin::control;
using tablewin::ControlEvent;
using tablewin::LayoutTable;
namespace key = uicommon::key;
namespace bf = datastore::bookingforms;

QPointer<POS> g_till;

Dictionary &prefs() { return init::prefsdictionary; }

bool isKey(const QString &k, char16_t c) { return k.size() == 1 && k.at(0) == QChar(c); }
bool confirming(const QString &k) { return isKey(k, key::Return) || isKey(k, key::Enter) || isKey(k, key::Tab); }

// The window's design. Positions are window coordinates (the builder places
// a child within its parent). Labels are bold black Helvetica 12, left-
// aligned, unless their row says otherwise; text fields bold Helvetica 14
// with a border on white.
const QString kHelvetica = QStringLiteral("Helvetica");
const QString kTill = QStringLiteral("TabPanel1");  // page 1: the till, page 3: the receipt settings
const QString kPane = QStringLiteral("PagePanel1");

enum LabelStyle { Plain = 1, Right = 2, Centre = 4, White = 8, Hidden = 16, Opaque = 32, Red = 64, Lines = 128 };

tablewin::ControlRecord label(int index, int x, int y, int w, int h, const QString &text, const QString &parent,
                              int style = 0, int size = 12)
{
    auto r = control(QStringLiteral("Label"), QStringLiteral("StaticText1"), index)
                 .at(x, y, w, h)
                 .set(QStringLiteral("TextFont"), kHelvetica)
                 .set(QStringLiteral("TextSize"), size)
                 .set(QStringLiteral("Bold"), !(style & Plain))
                 .set(QStringLiteral("TextAlign"), style & Right ? 3 : style & Centre ? 2 : 1)
                 .set(QStringLiteral("Transparent"), !(style & Opaque))
                 .set(QStringLiteral("Multiline"), bool(style & Lines))
                 .set(QStringLiteral("Text"), text);
    if (style & White)
        r.set(QStringLiteral("TextColor"), QColor(Qt::white));
    if (style & Red)
        r.set(QStringLiteral("TextColor"), QColor(Qt::red));
    if (style & Opaque)
        r.set(QStringLiteral("BackColor"), QColor(Qt::white));
    if (style & Hidden)
        r.hidden();
    if (!parent.isEmpty())
        r.in(parent, parent == kTill || parent == kPane ? 1 : 0);
    return r;
}
// A value label of the product pane: 14 pixels high, right-aligned, opaque.
tablewin::ControlRecord value(int index, int x, int y, int w, int style = 0)
{
    return label(index, x, y, w, 14, QString(), QStringLiteral("RoundRectangle3"), Right | Opaque | style);
}
tablewin::ControlRecord field(const QString &name, int x, int y, int w, int h, const QString &parent,
                              const QString &text = {}, bool right = false)
{
    auto r = control(QStringLiteral("TextField"), name)
                 .at(x, y, w, h)
                 .set(QStringLiteral("TextFont"), kHelvetica)
                 .set(QStringLiteral("TextSize"), 14)
                 .set(QStringLiteral("Bold"), true)
                 .set(QStringLiteral("Border"), true)
                 .set(QStringLiteral("BackColor"), QColor(Qt::white))
                 .set(QStringLiteral("Alignment"), right ? 3 : 0)
                 .set(QStringLiteral("Text"), text)
                 .on({QStringLiteral("KeyDown"), QStringLiteral("TextChange"), QStringLiteral("GotFocus")});
    if (!parent.isEmpty())
        r.in(parent, parent == kTill || parent == kPane ? 1 : 0);
    return r;
}
tablewin::ControlRecord field(int n, int x, int y, int w, int h, const QString &parent, const QString &text = {},
                              bool right = false)
{
    return field(QStringLiteral("EditField%1").arg(n), x, y, w, h, parent, text, right);
}
// The customer block's areas: several lines possible, Return never makes one.
tablewin::ControlRecord area(int n, int y)
{
    return control(QStringLiteral("TextArea"), QStringLiteral("EditField%1").arg(n))
        .at(346, y, 121, 19)
        .in(QStringLiteral("RoundRectangle7"))
        .set(QStringLiteral("TextFont"), kHelvetica)
        .set(QStringLiteral("TextSize"), 14)
        .set(QStringLiteral("Bold"), true)
        .set(QStringLiteral("Border"), true)
        .set(QStringLiteral("BackColor"), QColor(Qt::white))
        .set(QStringLiteral("ScrollbarVertical"), false)
        .on({QStringLiteral("KeyDown")});
}
tablewin::ControlRecord box(const QString &name, int x, int y, int w, int h, const QString &parent, QRgb border,
                            int width, QRgb fill = 0xFFFFFF)
{
    auto r = control(QStringLiteral("RoundRectangle"), name)
                 .at(x, y, w, h)
                 .set(QStringLiteral("BorderColor"), QColor(border))
                 .set(QStringLiteral("BorderWidth"), width)
                 .set(QStringLiteral("FillColor"), QColor(fill))
                 .set(QStringLiteral("OvalWidth"), 16)
                 .set(QStringLiteral("OvalHeight"), 16);
    if (!parent.isEmpty())
        r.in(parent, parent == kTill || parent == kPane ? 1 : 0);
    return r;
}
// A key: the program's rounded key in one colour; its captions are labels
// inside it.
tablewin::ControlRecord tillKey(const QString &name, int x, int y, int w, int h, const QString &parent, QRgb colour)
{
    auto r = control(QStringLiteral("crect"), name)
                 .at(x, y, w, h)
                 .set(QStringLiteral("FillColor"), QColor(colour))
                 .set(QStringLiteral("BorderColor"), QColor(colour))
                 .set(QStringLiteral("BorderWidth"), 0)
                 .on({QStringLiteral("MouseDown"), QStringLiteral("MouseUp")});
    if (!parent.isEmpty())
        r.in(parent, parent == kTill || parent == kPane ? 1 : 0);
    return r;
}
// A small picker or calendar button beside a field.
tablewin::ControlRecord picker(const QString &name, int x, int y, const QString &parent)
{
    return control(QStringLiteral("Canvas"), name)
        .at(x, y, 21, 20)
        .in(parent)
        .on({QStringLiteral("Paint"), QStringLiteral("MouseDown"), QStringLiteral("MouseUp")});
}
tablewin::ControlRecord button(const QString &name, int x, int y, int w, const QString &text, const QString &parent,
                               int page = 0)
{
    return control(QStringLiteral("ButtonBox"), name)
        .at(x, y, w, 20)
        .in(parent, page)
        .set(QStringLiteral("text"), text)
        .on({QStringLiteral("Action")});
}
// A field of the receipt settings page: 158 by 22, plain 12 points.
tablewin::ControlRecord setting(int index, int x, int y, const QString &parent, int page)
{
    return control(QStringLiteral("TextField"), QStringLiteral("EditField3"), index)
        .at(x, y, 158, 22)
        .in(parent, page)
        .set(QStringLiteral("TextFont"), kHelvetica)
        .set(QStringLiteral("TextSize"), 12)
        .set(QStringLiteral("Border"), true)
        .set(QStringLiteral("BackColor"), QColor(Qt::white));
}
tablewin::ControlRecord settingLabel(int index, int x, int y, int w, int h, const QString &text, const QString &parent,
                                     int page)
{
    return label(index, x, y, w, h, text, QString(), Plain | Right).in(parent, page);
}

// The face of the small buttons beside the fields: a light grey shape
// rounded on its left, square where it meets its field, and a magnifier.
void paintPickerFace(QPainter &g, const QSize &size)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(240, 240, 240));
    g.drawRoundedRect(QRectF(0, 0, size.width() * 2, size.height()), 7.5, 7.5);
    QPen pen(QColor(90, 90, 90));
    pen.setWidthF(1.6);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(QRectF(4, 5, 8, 8));
    g.drawLine(QPointF(11, 12), QPointF(15, 16));
    g.restore();
}

LayoutTable table()
{
    const QString settings = kTill;  // page 3
    LayoutTable t;
    t << control(QStringLiteral("PagePanel"), kTill).at(6, 10, 790, 642).set(QStringLiteral("PanelCount"), 3)
      // The line list.
      << box(QStringLiteral("RoundRectangle6"), 20, 107, 771, 382, kTill, 0xFF8000, 3)
      << control(QStringLiteral("RectBox"), QStringLiteral("RoundRectangle15"))
             .at(30, 157, 751, 323)
             .in(QStringLiteral("RoundRectangle6"))
             .set(QStringLiteral("title"), QStringLiteral("Current Items."))
             .set(QStringLiteral("colour"), QColor(0x93, 0x93, 0x93))
             .set(QStringLiteral("linesize"), 3);
    const QString frame = QStringLiteral("RoundRectangle15");
    t << label(7, 43, 189, 75, 16, QStringLiteral("Item No."), frame)
      << label(8, 128, 189, 131, 16, QStringLiteral("Description."), frame)
      << label(15, 332, 189, 75, 16, QStringLiteral("Quantity."), frame)
      << label(16, 427, 189, 64, 16, QStringLiteral("Price."), frame, Right)
      << label(29, 501, 189, 91, 16, QStringLiteral("Discount."), frame, Right)
      << label(17, 617, 189, 47, 16, QStringLiteral("VAT"), frame, Right)
      << label(19, 692, 189, 75, 16, QStringLiteral("Line Inc Vat."), frame)
      << picker(QStringLiteral("Canvas9"), 751, 124, QStringLiteral("RoundRectangle6")).hidden()
      << control(QStringLiteral("Listbox"), QStringLiteral("ListBox1"))
             .at(35, 210, 740, 261)
             .in(QStringLiteral("RoundRectangle6"))
             .set(QStringLiteral("ColumnCount"), 9)
             .set(QStringLiteral("HasHeading"), false)
             .set(QStringLiteral("DefaultRowHeight"), 16)
             .set(QStringLiteral("TextFont"), kHelvetica)
             .set(QStringLiteral("TextSize"), 12)
             .set(QStringLiteral("ColumnWidths"), QStringLiteral("100,200,50,100,100,100,75,100,0"))
             // The list scrolls up and down only: its figures end at 725
             // pixels, inside the list even beside its vertical bar, and
             // past them lie only the spare column (empty on every line) and
             // the hidden charged quantity, which a sideways bar would offer
             // to scroll to as though something were there.
             .set(QStringLiteral("ScrollbarHorizontal"), false)
             .on({QStringLiteral("Change"), QStringLiteral("KeyDown"), QStringLiteral("DoubleClick")})
      << label(13, 501, 124, 243, 20, QStringLiteral("Transaction ID: "), QStringLiteral("RoundRectangle6"), Right)
      // The entry box.
      << box(QStringLiteral("RoundRectangle2"), 20, 22, 771, 66, kTill, 0x800080, 3)
      << field(2, 511, 53, 187, 22, QStringLiteral("RoundRectangle2"))
      << label(18, 511, 29, 187, 20, QStringLiteral("Scan or Type Product Code"), QStringLiteral("RoundRectangle2"))
      << field(4, 710, 53, 62, 21, QStringLiteral("RoundRectangle2"), QStringLiteral("1")).hidden()
      << label(2, 710, 28, 62, 20, QStringLiteral("Quantity"), QStringLiteral("RoundRectangle2"), Hidden)
      << control(QStringLiteral("Rectangle"), QStringLiteral("Rectangle1"))
             .at(28, 28, 454, 55)
             .in(QStringLiteral("RoundRectangle2"))
             .set(QStringLiteral("FillColor"), QColor(Qt::white))
             .set(QStringLiteral("BorderWidth"), 0)
      << field(1, 57, 53, 187, 22, QStringLiteral("Rectangle1"))
      << label(31, 57, 29, 224, 18, QStringLiteral("Customer ID - 0 For No Address"), QStringLiteral("Rectangle1"))
      << field(7, 339, 53, 87, 22, QStringLiteral("Rectangle1"))
      << label(55, 339, 29, 97, 20, QStringLiteral("Due Date"), QStringLiteral("Rectangle1"))
      << picker(QStringLiteral("Canvas8"), 314, 53, QStringLiteral("Rectangle1"))
      << picker(QStringLiteral("Canvas6"), 34, 54, QStringLiteral("RoundRectangle2"))
      << picker(QStringLiteral("Canvas7"), 488, 53, QStringLiteral("RoundRectangle2"))
      // The totals.
      << box(QStringLiteral("RoundRectangle1"), 494, 501, 296, 114, kTill, 0x408000, 3)
      << label(3, 504, 514, 150, 16, QStringLiteral("Subtotal:"), QStringLiteral("RoundRectangle1"), Right, 14)
      << label(4, 664, 512, 110, 16, QStringLiteral("0.00"), QStringLiteral("RoundRectangle1"), Right, 14)
      << label(20, 664, 574, 110, 26, QStringLiteral("0.00"), QStringLiteral("RoundRectangle1"), Right, 18)
      << label(27, 504, 537, 150, 16, QStringLiteral("VAT:"), QStringLiteral("RoundRectangle1"), Right, 14)
      << label(28, 664, 536, 110, 16, QStringLiteral("0.00"), QStringLiteral("RoundRectangle1"), Right, 14)
      << tillKey(QStringLiteral("RoundRectangle5"), 540, 567, 112, 37, QStringLiteral("RoundRectangle1"), 0x408000)
      << label(11, 593, 574, 51, 24, QStringLiteral("Total"), QStringLiteral("RoundRectangle5"), Right | White, 18)
      << label(14, 548, 583, 26, 17, QStringLiteral("F12"), QStringLiteral("RoundRectangle5"), White | Hidden)
      // The receipt settings page; the group box first, so the fields over
      // it stay in front.
      << control(QStringLiteral("RectBox"), QStringLiteral("GroupBox1"))
             .at(217, 63, 359, 272)
             .in(settings, 3)
             .set(QStringLiteral("title"), QStringLiteral("Receipt"))
             .set(QStringLiteral("colour"), QColor(0x93, 0x93, 0x93))
             .set(QStringLiteral("linesize"), 1)
      << setting(0, 390, 93, settings, 3)
      << settingLabel(21, 277, 94, 100, 20, QStringLiteral("Business Name:"), settings, 3)
      << setting(1, 390, 123, settings, 3)
      << settingLabel(22, 236, 124, 141, 20, QStringLiteral("Receipt Header  2:"), settings, 3)
      << setting(2, 390, 153, settings, 3)
      << settingLabel(23, 277, 154, 100, 20, QStringLiteral("VAT Number:"), settings, 3)
      << setting(3, 391, 185, settings, 3)
      << settingLabel(24, 247, 186, 131, 21, QStringLiteral("Blank Lines At End:"), settings, 3)
      << control(QStringLiteral("CheckBox"), QStringLiteral("CheckBox1"))
             .at(391, 260, 158, 24)
             .in(QStringLiteral("GroupBox1"))
             .set(QStringLiteral("Caption"), QStringLiteral("Print To Receipt Printer"))
             .on({QStringLiteral("Action")})
      << setting(4, 391, 218, QStringLiteral("GroupBox1"), 0)
      << settingLabel(25, 247, 219, 131, 21, QStringLiteral("Blank Lines At Start:"), QStringLiteral("GroupBox1"), 0)
      << button(QStringLiteral("PushButton5"), 480, 296, 69, QStringLiteral("Save"), QStringLiteral("GroupBox1"))
      << button(QStringLiteral("PushButton7"), 479, 480, 69, QStringLiteral("OK"), settings, 3)
      << control(QStringLiteral("Rectangle"), QStringLiteral("Placard3"))
             .at(217, 354, 359, 84)
             .in(settings, 3)
             .set(QStringLiteral("FillColor"), QColor(0xEE, 0xEE, 0xEE))
             .set(QStringLiteral("BorderColor"), QColor(0x99, 0x99, 0x99))
             .set(QStringLiteral("BorderWidth"), 1)
      << button(QStringLiteral("PushButton3"), 412, 368, 137, QStringLiteral("Delete User"), QStringLiteral("Placard3"))
      << button(QStringLiteral("PushButton4"), 412, 400, 137, QStringLiteral("Add User"), QStringLiteral("Placard3"))
      // The customer block.
      << box(QStringLiteral("RoundRectangle7"), 20, 501, 462, 114, kTill, 0x0000FF, 3)
      << label(32, 32, 509, 157, 16, QStringLiteral("Customer Address"), QStringLiteral("RoundRectangle7"))
      << label(33, 33, 528, 222, 77, QStringLiteral("-"), QStringLiteral("RoundRectangle7"), Plain | Lines)
      << area(8, 513)
      << label(58, 266, 515, 77, 17, QStringLiteral("Buyer:"), QStringLiteral("RoundRectangle7"), Right)
      << area(9, 537)
      << label(59, 256, 539, 87, 17, QStringLiteral("Contact Num:"), QStringLiteral("RoundRectangle7"), Right)
      << area(10, 561)
      << label(57, 266, 563, 77, 17, QStringLiteral("Job Ref:"), QStringLiteral("RoundRectangle7"), Right)
      << area(11, 584)
      << label(60, 266, 586, 77, 17, QStringLiteral("Job Num:"), QStringLiteral("RoundRectangle7"), Right)
      // The keys.
      << tillKey(QStringLiteral("RoundRectangle8"), 630, 622, 161, 25, kTill, 0x800080)
      << label(34, 656, 627, 129, 16, QStringLiteral("Finish Transaction"), QStringLiteral("RoundRectangle8"),
               Right | White, 14)
      << label(35, 638, 632, 26, 14, QStringLiteral("="), QStringLiteral("RoundRectangle8"), White)
      << tillKey(QStringLiteral("RoundRectangle9"), 20, 622, 126, 25, kTill, 0x666666)
      << label(36, 55, 627, 77, 16, QStringLiteral("Main Menu"), QStringLiteral("RoundRectangle9"), Right | White, 14)
      << label(37, 28, 632, 26, 14, QStringLiteral("F8"), QStringLiteral("RoundRectangle9"), White | Hidden)
      << tillKey(QStringLiteral("RoundRectangle12"), 158, 622, 169, 25, kTill, 0xFF0000)
      << label(42, 173, 627, 148, 16, QStringLiteral("Cancel Transaction"), QStringLiteral("RoundRectangle12"),
               Right | White, 14)
      << label(43, 166, 632, 26, 14, QStringLiteral("F10"), QStringLiteral("RoundRectangle12"), White | Hidden)
      << tillKey(QStringLiteral("RoundRectangle13"), 339, 622, 148, 25, kTill, 0x666666)
      << label(53, 374, 627, 108, 16, QStringLiteral("New Operator"), QStringLiteral("RoundRectangle13"),
               Right | White, 14)
      << label(54, 347, 632, 26, 14, QStringLiteral("F11"), QStringLiteral("RoundRectangle13"), White | Hidden)
      // The status bar.
      << box(QStringLiteral("RoundRectangle4"), 13, 664, 989, 26, QString(), 0x000000, 0, 0x999999)
      << label(26, 24, 668, 297, 20, QStringLiteral("Operator:"), QStringLiteral("RoundRectangle4"), White)
      << label(0, 764, 669, 223, 20, QStringLiteral("Date:"), QStringLiteral("RoundRectangle4"), White | Right)
      // The handheld reader's import key keeps its own place below the
      // keys; its caption label is the key's own text.
      << control(QStringLiteral("ButtonBox"), QStringLiteral("crect1"))
             .at(496, 664, 126, 22)
             .set(QStringLiteral("text"), QStringLiteral("Batch Import"))
             .on({QStringLiteral("Action")})
      << label(56, 504, 627, 110, 16, QStringLiteral("Batch Import"), kTill, Right | White | Hidden, 14)
      // The product pane.
      << control(QStringLiteral("PagePanel"), kPane).at(801, 10, 212, 642).set(QStringLiteral("PanelCount"), 2)
      << box(QStringLiteral("RoundRectangle3"), 806, 22, 196, 467, kPane, 0x800080, 3)
      << value(5, 921, 157, 62)
      << value(6, 899, 132, 80)
      << value(10, 932, 32, 30)
      << label(9, 817, 31, 100, 20, QStringLiteral("Product Details"), QStringLiteral("RoundRectangle3"))
      << label(41, 826, 54, 60, 20, QStringLiteral("Quantity:"), QStringLiteral("RoundRectangle3"), Right)
      << field(5, 922, 53, 62, 21, QStringLiteral("RoundRectangle3"), QStringLiteral("1"))
      << value(51, 828, 82, 155)
      << value(12, 828, 101, 155)
      << label(1, 822, 129, 69, 20, QStringLiteral("Price:"), QStringLiteral("RoundRectangle3"), Right)
      << field(12, 923, 124, 62, 21, QStringLiteral("RoundRectangle3"), QStringLiteral("0.00"), true)
      << label(44, 831, 152, 60, 20, QStringLiteral("Discount:"), QStringLiteral("RoundRectangle3"), Right)
      << field(6, 924, 150, 62, 21, QStringLiteral("RoundRectangle3"), QStringLiteral("0.00"), true)
      << label(49, 860, 177, 30, 20, QStringLiteral("VAT:"), QStringLiteral("RoundRectangle3"), Right)
      << value(52, 813, 180, 46)
      << value(50, 902, 180, 80)
      << label(45, 821, 201, 70, 20, QStringLiteral("Line Price:"), QStringLiteral("RoundRectangle3"), Right)
      << value(46, 903, 204, 80)
      << control(QStringLiteral("Canvas"), QStringLiteral("Canvas4"))
             .at(856, 232, 100, 100)
             .in(QStringLiteral("RoundRectangle3"))
             .on({QStringLiteral("Paint")})
      << label(62, 833, 348, 150, 14, QString(), QStringLiteral("RoundRectangle3"), Centre | Red)
      << label(47, 822, 374, 70, 20, QStringLiteral("In Stock:"), QStringLiteral("RoundRectangle3"), Right)
      << value(48, 904, 377, 80)
      << tillKey(QStringLiteral("RoundRectangle11"), 825, 411, 161, 25, QStringLiteral("RoundRectangle3"), 0x666666)
      << label(39, 860, 416, 120, 16, QStringLiteral("Update Item"), QStringLiteral("RoundRectangle11"), Right | White,
               14)
      << label(40, 833, 421, 47, 14, QStringLiteral("Return"), QStringLiteral("RoundRectangle11"), White)
      << tillKey(QStringLiteral("RoundRectangle10"), 825, 446, 161, 25, QStringLiteral("RoundRectangle3"), 0xFF0000)
      << label(30, 860, 451, 120, 16, QStringLiteral("Delete Item"), QStringLiteral("RoundRectangle10"), Right | White,
               14)
      << label(38, 833, 456, 26, 14, QStringLiteral("DEL"), QStringLiteral("RoundRectangle10"), White | Hidden)
      << box(QStringLiteral("RoundRectangle14"), 806, 500, 196, 115, kPane, 0x999999, 3, 0x999999)
      << control(QStringLiteral("Canvas"), QStringLiteral("Canvas5")).at(853, 507, 100, 100).in(QStringLiteral("RoundRectangle14"))
      << tillKey(QStringLiteral("crect2"), 876, 622, 126, 25, kPane, 0xFF7F00)
      << label(61, 884, 626, 110, 16, QStringLiteral("Refund"), QStringLiteral("crect2"), Right | White, 14)
      // Beyond the right edge, never seen: what the line calculation hands
      // to the pane's write-back of a multi-buy line.
      << field(14, 1104, 542, 62, 21, QString(), QStringLiteral("0.00"), true)
      << field(13, 1104, 509, 62, 21, QString(), QStringLiteral("0.00"), true);
    return t;
}

} // namespace

POS *POS::current() { return g_till.data(); }

void registerTillKinds()
{
    static const bool once = [] {
        tablewin::registerKind(
            QStringLiteral("crect"), [](QWidget *parent, QObject *) -> QObject * { return new TillKey(parent); }, true,
            QStringLiteral("crect"));
        return true;
    }();
    (void)once;
}

POS::POS(QWidget *parent) : QDialog(parent), TableWindow(QStringLiteral("POS"), QSize(1026, 703))
{
    setObjectName(QStringLiteral("POS"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(1026, 703);
    setWindowModality(Qt::ApplicationModal);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    registerTillKinds();
    build(table());
    // The charged quantity goes with each line unseen.
    ListBox1()->setColumnHidden(8, true);
    // The two fields beyond the edge are the calculation's, not the
    // operator's: Tab never lands in them.
    for (int n : {13, 14})
        EditField(n)->setFocusPolicy(Qt::NoFocus);
    // A key acts on its click: the press is taken so the release comes here.
    auto onKey = [this](const QString &name, std::function<void()> act) {
        setHandler(name + QStringLiteral("_MouseDown"), [](ControlEvent &e) { e.result = true; });
        setHandler(name + QStringLiteral("_MouseUp"), [act](ControlEvent &) { act(); });
    };

    setHandler(QStringLiteral("EditField2_KeyDown"), [this](ControlEvent &e) {
        const QString k = e.text;
        const QString code = EditField(2)->text();
        if (isKey(k, key::Return) || isKey(k, key::Enter)) {
            e.result = true;
            if (code.trimmed().isEmpty())
                return;
            if (code == QLatin1String("****"))
                newtransaction(0, 0);
            else
                scan(code);
            // A code not found stays, selected, for the next scan to replace.
            EditField(2)->selectAll();
        } else if (k == QLatin1String("=")) {
            e.result = true;
            newtransaction(0, 0);
        } else if (k == QLatin1String("*")) {
            e.result = true;
            EditField(5)->selectAll();
            EditField(5)->setFocus();
        } else if (k == QLatin1String("+")) {
            e.result = true;
            ListBox1()->setFocus();
        } else if (k == QLatin1String("/") && !(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
            // With Control held "/" is typed into the code.
            e.result = true;
            percentdiscount();
        }
    });
    setHandler(QStringLiteral("EditField1_KeyDown"), [this](ControlEvent &e) {
        const QString id = EditField(1)->text();
        if (isKey(e.text, key::Return) || (isKey(e.text, key::Enter) && !id.trimmed().isEmpty())) {
            e.result = true;
            if (lookupcustomer())
                EditField(2)->setFocus();
        } else if (isKey(e.text, key::Tab) && id != QLatin1String("0")) {
            // Looked up on the way past; the focus moves on as usual.
            lookupcustomer();
        } else if (e.text == QLatin1String("+")) {
            e.result = true;
            ListBox1()->setFocus();
        }
    });
    setHandler(QStringLiteral("EditField4_KeyDown"), [this](ControlEvent &e) {
        if (isKey(e.text, key::Return) || isKey(e.text, key::Enter) || e.text == QLatin1String("+")) {
            e.result = true;
            EditField(5)->setText(EditField(4)->text());
            EditField(2)->setFocus();
        } else if (isKey(e.text, key::Tab)) {
            e.result = true;
            EditField(5)->setFocus();
        }
    });
    setHandler(QStringLiteral("EditField7_KeyDown"), [this](ControlEvent &e) {
        if (isKey(e.text, key::Return) || isKey(e.text, key::Enter) || e.text == QLatin1String("+")) {
            e.result = true;
            // The pane's item once more as a line of its own (only when the
            // pane shows an item: an empty pane is no line to sell).
            if (!m_pane.code.isEmpty()) {
                EditField(5)->setText(EditField(4)->text());
                readPane();
                pos::calculateLine(m_pane);
                m_lines.append(pos::Lines::lineOf(m_pane));
                showLines();
                showPane();
            }
            EditField(2)->clear();
            EditField(2)->setFocus();
        } else if (isKey(e.text, key::Tab)) {
            e.result = true;
            EditField(2)->setFocus();
        }
    });
    for (int n : {4, 7})
        setHandler(QStringLiteral("EditField%1_GotFocus").arg(n), [this, n](ControlEvent &) {
            yielding::atRest(EditField(n), [f = QPointer<kinds::TextField>(EditField(n))] {
                if (f)
                    f->selectAll();
            });
        });
    for (int n : {5, 6, 12}) {
        setHandler(QStringLiteral("EditField%1_TextChange").arg(n), [this](ControlEvent &) {
            // The page's own fills and the figures it writes back do not
            // calculate again.
            if (m_showing)
                return;
            readPane();
            pos::calculateLine(m_pane);
            showPane();
        });
        // Focus selects the whole amount, so the first key replaces it. A
        // click places the caret after the focus arrives: the selection is
        // made again once the click is through, unless typing began.
        setHandler(QStringLiteral("EditField%1_GotFocus").arg(n), [this, n](ControlEvent &) {
            kinds::TextField *f = EditField(n);
            if (n == 5)
                m_quantityFraction = false;
            f->selectAll();
            yielding::atRest(f, [f = QPointer<kinds::TextField>(f), was = f->text()] {
                if (f && f->hasFocus() && f->text() == was)
                    f->selectAll();
            });
        });
        setHandler(QStringLiteral("EditField%1_KeyDown").arg(n), [this, n](ControlEvent &e) {
            const QString k = e.text;
            const bool fraction = n == 5 && m_quantityFraction;
            if (n == 5)
                m_quantityFraction = false;
            if (confirming(k)) {
                // Tab too: the pane decides where the focus goes.
                e.result = true;
                if (m_lines.selected() < 0)
                    return;
                writeBackPane();
                (n == 5 ? EditField(6) : EditField(2))->setFocus();
            } else if (k == QLatin1String("+")) {
                e.result = true;
                ListBox1()->setFocus();
            } else if (n == 6 && k == QLatin1String("/")) {
                e.result = true;
                percentdiscount();
            } else if (n == 5) {
                // The quantity is typed as usual, in whole units. The digits
                // of a fraction go with its refused decimal point: "2.5"
                // typed is 2 units, not 25.
                const bool digit = k.size() == 1 && k.at(0).unicode() >= '0' && k.at(0).unicode() <= '9';
                m_quantityFraction = pos::fractionKey(k) || (fraction && digit);
                e.result = m_quantityFraction;
            } else {
                // The price and the discount are amounts keyed as on a cash
                // register; the quantity is typed as usual.
                e.result = true;
                kinds::TextField *f = EditField(n);
                if (const std::optional<QString> t = pos::cashRegisterKey(f->text(), k, f->hasSelectedText())) {
                    f->setText(*t);
                    f->setCursorPosition(int(f->text().size()));
                }
            }
        });
    }
    setHandler(QStringLiteral("ListBox1_Change"), [this](ControlEvent &) {
        if (!m_showing)
            fillproductpane(ListBox1()->listIndex());
    });
    setHandler(QStringLiteral("ListBox1_KeyDown"), [this](ControlEvent &e) {
        if (isKey(e.text, key::Tab)) {
            e.result = true;
            EditField(2)->setFocus();
        } else if (isKey(e.text, key::Return) && m_lines.selected() >= 0) {
            e.result = true;
            editSelectedQuantity();
        }
    });
    // The double-click's own mouse events are the list's: the pane takes
    // the focus once they are through.
    setHandler(QStringLiteral("ListBox1_DoubleClick"), [this](ControlEvent &) {
        yielding::atRest(this, [this] {
            if (m_lines.selected() >= 0)
                editSelectedQuantity();
        });
    });
    // The customer block: Return, Enter and Tab walk down the four fields
    // and on to the product code, never into the receipt settings.
    for (int n : {8, 9, 10, 11})
        setHandler(QStringLiteral("EditField%1_KeyDown").arg(n), [this, n](ControlEvent &e) {
            if (confirming(e.text)) {
                e.result = true;
                if (n == 11)
                    EditField(2)->setFocus();
                else
                    EditArea(n + 1)->setFocus();
            }
        });
    onKey(QStringLiteral("Canvas8"), [this] {
        if (const auto d = calender::pick(this))
            EditField(7)->setText(bf::shortdate(*d));
    });
    for (const char *name : {"Canvas6", "Canvas7", "Canvas8", "Canvas9"})
        setHandler(QString::fromLatin1(name) + QStringLiteral("_Paint"), [this, name](ControlEvent &e) {
            if (auto *c = single<QWidget>(QString::fromLatin1(name)); c && e.g)
                paintPickerFace(*e.g, c->size());
        });
    setHandler(QStringLiteral("Canvas4_Paint"), [this](ControlEvent &e) {
        if (e.g && !m_picture.isNull())
            e.g->drawImage(QRect(0, 0, 100, 100), m_picture);
    });
    // As after Return in the price or the discount: the line is done, and
    // the next thing keyed is the next code, not more of the quantity.
    onKey(QStringLiteral("RoundRectangle11"), [this] {
        if (m_lines.selected() < 0)
            return;
        updatecurrentitem();
        EditField(2)->setFocus();
        EditField(2)->selectAll();
    });
    onKey(QStringLiteral("RoundRectangle10"), [this] {
        const bool removed = m_lines.selected() >= 0;
        m_lines.removeSelected(m_pane);
        m_picture = QImage();
        showLines();
        showPane();
        // The key takes no focus: it stayed in the list or the pane's field
        // the line was picked or edited in, and the next code scanned went
        // there and was lost. With the line gone the pane is empty, and the
        // next thing keyed is the next code.
        if (removed) {
            EditField(2)->setFocus();
            EditField(2)->selectAll();
        }
    });
    // The finish key leaves refund mode once it has finished the refund;
    // "=" and "****" keep the mode for the next refund. A refund whose
    // tender was abandoned, or that was refused, stays on the page as a
    // refund: in sales mode the next finish would sell the returned goods
    // and charge the customer for them.
    onKey(QStringLiteral("RoundRectangle8"), [this] {
        if (newtransaction(0, 0) && m_mode == pos::Mode::Refund)
            setMode(pos::Mode::Sales);
    });
    // The Refund key finishes or drops the lines on the page, then takes
    // refunds. A transaction its finish did not finish (the tender
    // abandoned, a refusal said) stays on the page in its own mode: as a
    // refund, the goods just sold would be taken back and their money paid
    // out.
    onKey(QStringLiteral("crect2"), [this] {
        if (m_lines.count() > 0 &&
            datastore::yesnobox(QStringLiteral("Do you want to finish this transaction?"),
                                QStringLiteral("Finish Transaction?"), this)) {
            if (!newtransaction(0, 0))
                return;
        } else {
            resetscreen(1);
        }
        setMode(pos::Mode::Refund);
    });
    onKey(QStringLiteral("RoundRectangle12"), [this] {
        if (m_mode == pos::Mode::Refund)
            setMode(pos::Mode::Sales);
        resetscreen(1);
        // The page is empty: the next scan is the next sale's first code.
        EditField(2)->setFocus();
    });
    onKey(QStringLiteral("RoundRectangle13"), [this] { askOperator(); });
    onKey(QStringLiteral("RoundRectangle5"), [this] { printendofday(); });
    onKey(QStringLiteral("RoundRectangle9"), [this] { mainMenu(); });
    // The handheld reader's import window on its in/out page: its "Book In/Out
    // Items" scans each code into this till's line list.
    setHandler(QStringLiteral("crect1_Action"), [](ControlEvent &) { handheld::mobilewindow::openForTill(till()); });
    onKey(QStringLiteral("Canvas6"), [this] { pick(QStringLiteral("halvxuser")); });
    onKey(QStringLiteral("Canvas7"), [this] { pick(QStringLiteral("halvxitem")); });
    onKey(QStringLiteral("Canvas9"), [this] { pick(QStringLiteral("halvxitem")); });
    // The receipt settings page: OK goes back to the till page, asking
    // first about changes Save has not written; the user keys only note
    // which one was pressed.
    setHandler(QStringLiteral("PushButton7_Action"), [this](ControlEvent &) {
        if (leaveSettings())
            showPage(0);
    });
    setHandler(QStringLiteral("PushButton3_Action"), [this](ControlEvent &) { m_delmode = 1; });
    setHandler(QStringLiteral("PushButton4_Action"), [this](ControlEvent &) { m_delmode = 2; });

    // The Print key and Ctrl+, are the till's own whichever of its
    // controls has the focus (see eventFilter).
    qApp->installEventFilter(this);

    // The clock of the status line.
    auto *clock = new QTimer(this);
    clock->setInterval(6000);
    connect(clock, &QTimer::timeout, this, &POS::showClock);
    clock->start();
    showClock();

    setHandler(QStringLiteral("CheckBox1_Action"), [this](ControlEvent &) {
        if (auto *box = single<kinds::CheckBox>(QStringLiteral("CheckBox1")))
            m_settings.cashDrawer = box->isChecked() ? 1 : 0;
    });
    setHandler(QStringLiteral("PushButton5_Action"), [this](ControlEvent &) { saveSettings(); });
}

POS::~POS() = default;

kinds::TextField *POS::EditField(int n) const { return single<kinds::TextField>(QStringLiteral("EditField%1").arg(n)); }
kinds::TextArea *POS::EditArea(int n) const { return single<kinds::TextArea>(QStringLiteral("EditField%1").arg(n)); }

void POS::showPage(int page)
{
    if (auto *panel = single<kinds::PagePanel>(QStringLiteral("TabPanel1")))
        panel->setValue(page);
}

int POS::page() const
{
    auto *panel = single<kinds::PagePanel>(QStringLiteral("TabPanel1"));
    return panel ? panel->value() : -1;
}
kinds::TextField *POS::EditField3(int index) const { return member<kinds::TextField>(QStringLiteral("EditField3"), index); }
kinds::Label *POS::StaticText1(int index) const { return member<kinds::Label>(QStringLiteral("StaticText1"), index); }
kinds::Listbox *POS::ListBox1() const { return single<kinds::Listbox>(QStringLiteral("ListBox1")); }

POS *POS::openFor(const QString &command, pickers::BookingLookups *lookups)
{
    if (g_till)
        g_till->close();
    QWidget *parent = mainwin::exists() ? &mainwin::instance() : nullptr;
    auto *w = new POS(parent);
    g_till = w;
    w->m_lookups = lookups;
    const pos::Mode mode = pos::modeForCommand(command);
    if (mainwin::exists()) {
        mainwin::main &m = mainwin::instance();
        m.dispctrl = mode == pos::Mode::QuickQuote ? mainwin::main::TillQuickQuote : mainwin::main::PlainBooking;
        if (mode == pos::Mode::Refund && m.Toplabel())
            m.Toplabel()->setText(QStringLiteral("Book In"));
    }
    w->init();
    w->setMode(mode);
    w->newtransaction(1, 0);
    w->show();
    w->raise();
    w->activateWindow();
    // The operator is asked once the till shows.
    w->askOperator();
    return w;
}

void POS::keepPageTitle(int page, const QString &title)
{
    m_titledPage = page;
    m_pageTitle = title;
}

void POS::init()
{
    const QDateTime now = label::now();
    const pos::TillFiles files = pos::openTillFiles(now.date());
    m_counter = files.counter;
    m_settings = files.settings;
    m_stored = files.settings;
    for (const QString &m : files.messages)
        ui::msgbox(m);
    showSettings();
}

void POS::showSettings()
{
    EditField3(0)->setText(m_settings.business);
    EditField3(1)->setText(m_settings.header2);
    EditField3(2)->setText(m_settings.vatNumber);
    EditField3(4)->setText(QString::number(m_settings.endLines));
    EditField3(3)->setText(QString::number(m_settings.startLines));
    if (auto *box = single<kinds::CheckBox>(QStringLiteral("CheckBox1")))
        box->setChecked(m_settings.cashDrawer == 1);
}

void POS::showClock()
{
    const QDateTime now = label::now();
    StaticText1(0)->setText(QStringLiteral("Date: ") + bf::shortdate(now.date()) + QStringLiteral(" Time: ") +
                            bf::shorttime(now.time()));
}

void POS::pick(const QString &datalist)
{
    if (!mainwin::exists())
        return;
    mainwin::instance().imposcre = 3;
    // The picker is modal from its first showing, so over the modal till it
    // takes the mouse and keys.
    pickers::openPicker(datalist, 0, m_lookups, &till());
    if (mainwin::exists())
        mainwin::instance().imposcre = 0;
}

void POS::printendofday()
{
    if (!Password::askSupervisor(this))
        return;
    pos::printendofday(m_mode, label::now());
}

void POS::printcurrentscreen()
{
    // A failed query counts as no quote lines: outside a quick quote the
    // page is finished all the same. Without a log database or a
    // transaction number nothing is done.
    QString number;
    try {
        number = pos::transactionNumber();
    } catch (...) {
        ui::tellCaught("transaction number");
        return;
    }
    const std::optional<bool> stored = pos::quoteStored(number);
    if (!stored)
        return;
    if (*stored || m_mode != pos::Mode::QuickQuote)
        newtransaction(0, 1);
}

pos::ReceiptValues POS::receiptValues(const pos::Sale &sale) const
{
    pos::ReceiptValues v;
    v.mode = m_mode;
    for (const pos::Line &l : m_lines.lines())
        v.items.append({l.quantity, l.description, l.linePrice});
    v.goods = StaticText1(4)->text();
    v.vat = StaticText1(28)->text();
    v.total = StaticText1(20)->text();
    v.cash = sale.cash;
    v.card = sale.card;
    if (m_mode == pos::Mode::Refund) {
        v.cash.prepend(QLatin1Char('-'));
        v.card.prepend(QLatin1Char('-'));
    }
    v.operatorLabel = StaticText1(26)->text();
    v.transactionLabel = StaticText1(13)->text();
    v.at = sale.moment;
    return v;
}

void POS::setMode(pos::Mode mode)
{
    m_mode = mode;
    setWindowTitle(pos::modeTitle(mode));
    StaticText1(34)->setText(mode == pos::Mode::Refund ? QStringLiteral("Finish Refund")
                                                       : QStringLiteral("Finish Transaction"));
}

void POS::setOperator(const QString &name)
{
    m_operator = name;
    StaticText1(26)->setText(QStringLiteral("Operator: ") + name);
}

void POS::askOperator()
{
    // The name chosen comes back to this till; a chooser already open (asked
    // for again with F11) is connected once.
    Choose *chooser = Choose::instance();
    connect(chooser, &Choose::operatorChosen, this, &POS::setOperator, Qt::UniqueConnection);
    chooser->showWithin(this);
}

pos::ReceiptSettings POS::typedSettings() const
{
    pos::ReceiptSettings typed = m_settings;
    typed.business = EditField3(0)->text();
    typed.header2 = EditField3(1)->text();
    typed.vatNumber = EditField3(2)->text();
    typed.startLines = int(pos::readUnits(EditField3(3)->text()));
    typed.endLines = int(pos::readUnits(EditField3(4)->text()));
    return typed;
}

bool POS::saveSettings()
{
    m_settings = typedSettings();
    // The blank-line counts are whole numbers: a count typed with words,
    // below zero or with a fraction is read to the number the receipts
    // will feed, and the page shows that number rather than what was typed.
    EditField3(3)->setText(QString::number(m_settings.startLines));
    EditField3(4)->setText(QString::number(m_settings.endLines));
    QString error;
    if (!pos::saveSettings(m_settings, &error)) {
        ui::msgbox(error);
        return false;
    }
    m_stored = m_settings;
    return true;
}

bool POS::leaveSettings()
{
    // The texts and counts are written only by the page's Save, and the
    // printer box is in force only until the till closes: leaving them
    // unsaved would lose them without a word, the page showing them still
    // while the receipts print the old ones.
    if (page() != 2 || typedSettings() == m_stored)
        return true;
    const ui::Answer answer = ui::service().question(QStringLiteral("Save the changes to the receipt settings?"),
                                                     QStringLiteral("Save Changes?"), true, this);
    if (answer == ui::Answer::Cancel)
        return false;
    // Not written: the reason was shown, and the page stays with the edits.
    if (answer == ui::Answer::Yes)
        return saveSettings();
    m_settings = m_stored;
    showSettings();
    return true;
}

void POS::readPane()
{
    m_pane.quantity = EditField(5)->text();
    m_pane.price = EditField(12)->text();
    m_pane.discount = EditField(6)->text();
    m_pane.entryQuantity = EditField(4)->text();
}

void POS::showPane()
{
    const bool was = m_showing;
    m_showing = true;
    auto put = [](auto *c, const QString &t) {
        if (c->text() != t)
            c->setText(t);
    };
    put(EditField(5), m_pane.quantity);
    put(EditField(12), m_pane.price);
    put(EditField(6), m_pane.discount);
    StaticText1(51)->setText(m_pane.code);
    StaticText1(12)->setText(m_pane.description);
    StaticText1(52)->setText(m_pane.vatRate);
    StaticText1(62)->setText(m_pane.offer);
    StaticText1(50)->setText(m_pane.vatPerUnit);
    StaticText1(46)->setText(m_pane.linePrice);
    StaticText1(48)->setText(m_pane.stock);
    put(EditField(13), m_pane.saving);
    put(EditField(14), m_pane.charged);
    if (QWidget *c = single<QWidget>(QStringLiteral("Canvas4")))
        c->update();
    m_showing = was;
}

void POS::showLines()
{
    const bool was = m_showing;
    m_showing = true;
    kinds::Listbox *list = ListBox1();
    list->DeleteAllRows();
    for (const pos::Line &l : m_lines.lines())
        list->AddRow({l.code, l.description, l.quantity, l.price, l.discount, l.vat, l.linePrice, l.unused, l.charged});
    // The amounts stand right, under their right-aligned headings.
    for (int r = 0; r < list->rowCount(); ++r)
        for (int c = 3; c <= 6; ++c)
            if (QTableWidgetItem *item = list->item(r, c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    list->setListIndex(m_lines.selected());
    m_showing = was;
    showTotals();
}

void POS::showTotals()
{
    const pos::Totals t = m_lines.totals();
    StaticText1(4)->setText(pos::moneyText(t.goods));
    StaticText1(28)->setText(pos::moneyText(t.vat));
    StaticText1(20)->setText(pos::moneyText(t.total));
}

bool POS::poslookupitem(int, const QString &code)
{
    if (code.isEmpty())
        return true;
    // A look-up asked for while another one waits on its message: the pane
    // is not this code's, so nothing is to be booked from it.
    if (m_inlookup)
        return false;
    m_inlookup = true;
    readPane();
    const pos::Pane before = m_pane;
    const pos::LookupResult r = pos::lookupItem(code, m_pane, m_customerDiscount);
    if (!r.found) {
        ui::msgbox(r.message);
        m_inlookup = false;
        return false;
    }
    // A sale cannot book out an item another customer has reserved: said
    // now, for this code, not for the whole sale at its finish.
    if (m_mode == pos::Mode::Sales) {
        const QString refused = pos::reservedForAnother(m_pane.code, EditField(1)->text());
        if (!refused.isEmpty()) {
            m_pane = before;
            ui::msgbox(refused);
            m_inlookup = false;
            return false;
        }
    }
    takeSoldTerms(m_pane);
    m_picture = r.picture;
    showPane();
    m_inlookup = false;
    return true;
}

void POS::takeSoldTerms(pos::Pane &pane)
{
    // A refund pays back what the customer's sale charged, not the price
    // the item has today (a discount given, a price changed since). With
    // no sale to be found (a walk-in, a sale from before the log was kept)
    // the item's own terms stand; a log that could not be read is said.
    if (m_mode != pos::Mode::Refund)
        return;
    QString failure;
    if (const std::optional<pos::SoldTerms> sold = pos::lastSale(pane.code, EditField(1)->text(), &failure))
        pos::applySoldTerms(pane, *sold);
    else if (!failure.isEmpty())
        ui::msgbox(failure + QStringLiteral("; the refund is at the item's own price."));
}

void POS::booktolist()
{
    readPane();
    m_lines.book(m_pane);
    // The pane shows the line the item went to, merged units and all.
    m_lines.showInPane(m_lines.selected(), m_pane);
    showLines();
    showPane();
}

bool POS::scan(const QString &code)
{
    if (!poslookupitem(0, code))
        return false;
    booktolist();
    EditField(4)->setText(QStringLiteral("1"));
    EditField(2)->clear();
    EditField(2)->setFocus();
    return true;
}

void POS::fillproductpane(int row)
{
    if (row < 0 || row >= m_lines.count())
        return;
    m_lines.select(row);
    const pos::Line &l = m_lines.lines().at(row);
    QString discount = m_customerDiscount;
    pos::Pane p = m_pane;
    p.entryQuantity = l.quantity;
    const pos::LookupResult r = pos::lookupItem(l.code, p, discount);
    // A refund's line keeps the sale's terms when the pane edits it: the
    // item's offer of today, applied again, would pay back a multi-buy's
    // units at the full price.
    if (r.found) {
        takeSoldTerms(p);
        m_picture = r.picture;
    } else {
        // A line whose item is gone from the file (or a look-up that
        // failed) says so; the pane still shows the line as it was sold.
        ui::msgbox(r.message);
    }
    m_pane = p;
    m_lines.showInPane(row, m_pane);
    showPane();
}

void POS::updatecurrentitem() { writeBackPane(); }

void POS::writeBackPane()
{
    if (m_lines.selected() < 0)
        return;
    readPane();
    const pos::Line l = pos::Lines::writtenBack(m_pane);
    m_lines.updateSelected(l);
    m_pane.description = l.description;
    // The pane shows the discount the line took (bounded by the price).
    if (!pos::looksLikeOffer(m_pane.offer))
        m_pane.discount = l.discount;
    // The pane shows the units the line now holds: a quantity typed with
    // words behind it, below zero or past the most one line takes is read
    // to whole units, and the pane must not go on showing what was typed.
    m_pane.quantity = l.quantity;
    showLines();
    showPane();
}

void POS::editSelectedQuantity()
{
    fillproductpane(m_lines.selected());
    EditField(5)->setFocus();
    EditField(5)->selectAll();
}

void POS::mainMenu()
{
    // Lines on the page are not recorded by leaving: the operator says so
    // first.
    if (m_lines.count() > 0 &&
        !datastore::yesnobox(QStringLiteral("Leave the till and drop the lines of this transaction?"),
                             QStringLiteral("Main Menu"), this))
        return;
    m_dropAnswered = true;
    if (mainwin::exists()) {
        mainwin::main &m = mainwin::instance();
        if (m.TabPanel1())
            m.TabPanel1()->setValue(0);
        m.show();
        m.QWidget::update();
    }
    close();
}

void POS::percentdiscount()
{
    const std::optional<QString> percent = Password::askDiscount(this);
    if (percent && pos::readRate(*percent) > 0) {
        readPane();
        // The percentage becomes an amount off each unit at once.
        EditField(6)->setText(
            pos::moneyText(pos::percentOf(pos::readMoney(m_pane.price), pos::readRate(*percent))));
        readPane();
        pos::calculateLine(m_pane);
        showPane();
        writeBackPane();
    }
    EditField(2)->setFocus();
}

bool POS::lookupcustomer()
{
    const QString id = EditField(1)->text().trimmed();
    m_customerDiscount.clear();
    if (id == QLatin1String("0")) {
        StaticText1(33)->setText(QString());
        return true;
    }
    // An empty id is no customer: said like any id not found.
    userlookup::UserRecord user;
    if (!id.isEmpty()) {
        try {
            user = userlookup::find(id);
        } catch (...) {
            // Not "no such" customer: the look-up could not be made.
            StaticText1(33)->setText(QString());
            ui::tellCaught("customer look-up");
            return false;
        }
    }
    if (!user.found) {
        StaticText1(33)->setText(QString());
        // A users database that could not be opened was said by the
        // database layer; an empty id was looked up nowhere.
        if (id.isEmpty() || user.opened)
            ui::msgbox(QStringLiteral("No such ") + init::data2title);
        return false;
    }
    const QStringList &f = user.fields;
    auto at = [&](int i) { return i < f.size() ? f.at(i) : QString(); };
    StaticText1(33)->setText(at(1) + QLatin1Char(' ') + at(2) + QLatin1Char(' ') + at(3) + QLatin1Char('\n') + at(5) +
                             QLatin1Char('\n') + at(8) + QLatin1Char(' ') + at(9));
    m_customerDiscount = user.settings.section(QLatin1Char('|'), 0, 0);
    return true;
}

pos::Sale POS::sale() const
{
    pos::Sale s;
    s.mode = m_mode;
    s.lines = m_lines.lines();
    s.customer = EditField(1)->text().trimmed();
    s.due = EditField(7)->text();
    // As typed: the toolkit's plain text would turn a no-break space into a
    // plain one, and the row the invoice prints from would lose it.
    s.buyer = uicommon::typedText(EditArea(8)->document());
    s.contact = uicommon::typedText(EditArea(9)->document());
    s.jobRef = uicommon::typedText(EditArea(10)->document());
    s.jobNum = uicommon::typedText(EditArea(11)->document());
    s.operatorName = StaticText1(26)->text().section(QLatin1Char(':'), 1, 1).trimmed();
    s.moment = label::now();
    return s;
}

bool POS::newtransaction(int resetonly, int forceinvoice)
{
    bool finished = true;
    if (resetonly == 0)
        finished = finish(forceinvoice);
    else
        resetscreen(0);
    EditField(2)->selectAll();
    EditField(2)->setFocus();
    return finished;
}

bool POS::finish(int forceinvoice)
{
    pos::Sale s = sale();
    // Whatever the booking refuses is said before any money is taken.
    const pos::SaleOutcome tried = pos::checkSale(s);
    if (!tried.done) {
        for (const QString &m : tried.messages)
            ui::msgbox(m);
        return false;
    }
    if (pos::takesTender(m_mode)) {
        const std::optional<Tender> tender = Payment::take(m_lines.totals().total, this);
        // An abandoned tender leaves the page, its mode and its number.
        if (!tender)
            return false;
        s.card = tender->card;
        s.cash = tender->cash;
    }
    // The transaction is made when its money is taken, however long the
    // tender stayed open: the row the day's totals select on and the
    // receipt's date line tell the same moment, also across midnight.
    s.moment = label::now();
    const pos::SaleOutcome done = pos::recordSale(s);
    for (const QString &m : done.messages)
        ui::msgbox(m);
    if (!done.done)
        return false;

    // Printed once the transaction is recorded: a failure to print is
    // said (or asked about) by the printing, and the transaction stays
    // recorded.
    const pos::ReceiptValues printed = receiptValues(s);
    auto receipt = [&](const QString &kind) { pos::printreceipt(printed, kind); };
    // The page printer's documents are the sale's: its customer and the
    // number it was booked under.
    auto document = [&](int kind) {
        printrun::printTransactionDocument(kind, s.customer, done.dispnum, mainwin::printDialogs());
    };
    if (m_mode == pos::Mode::QuickQuote) {
        document(printrun::Quotation);
    } else if (m_mode != pos::Mode::GoodsIn) {
        const bool receipts = m_mode != pos::Mode::Refund || prefs().Bool(QStringLiteral("refundreceipt"));
        if (receipts) {
            // Asked to print with nowhere to print to: said once for the
            // sale, whatever copies it has; the sale stays booked.
            if (m_settings.cashDrawer == 1 && pos::receiptQueue().isEmpty())
                ui::msgbox(QStringLiteral("No receipt printer is chosen, so the receipt was not printed: choose "
                                          "one beside \"POS Printer\" on the Receipts tab of the settings"));
            receipt(QString());
            if (prefs().Bool(QStringLiteral("copyreceipt")))
                receipt(QStringLiteral("Mercatto"));
        }
        if (prefs().Bool(QStringLiteral("receipt")))
            document(printrun::ShippingReceipt);
        if (prefs().Bool(QStringLiteral("PrintInvoice")) || forceinvoice == 1)
            document(printrun::Invoice);
        if (prefs().Bool(QStringLiteral("PrintAddressNote")))
            document(printrun::AddressLabel);
    }
    resetscreen(0);
    return true;
}

void POS::resetscreen(int keepnumber)
{
    if (keepnumber == 0 && !pos::advanceTransactionCounter())
        ui::msgbox(QStringLiteral("The transaction number ") + prefs().Text(QStringLiteral("dispnumbody")) +
                   QStringLiteral(" is too large to be advanced"));
    const QString number = QStringLiteral("Transaction ID: ") + pos::transactionNumber();
    if (mainwin::exists() && mainwin::instance().transactionid())
        mainwin::instance().transactionid()->setText(number);
    StaticText1(13)->setText(number);
    m_lines.clear();
    StaticText1(33)->setText(QString());
    EditField(2)->clear();
    EditField(4)->setText(QStringLiteral("1"));
    pos::resetPane(m_pane);
    m_pane.quantity.clear();
    m_pane.discount.clear();
    m_pane.vatPerUnit.clear();
    m_pane.chargedVat.clear();
    m_pane.lineVat.clear();
    m_pane.saving.clear();
    m_picture = QImage();
    showLines();
    showPane();
    bool timed = false;
    const QDateTime due = itemlookup::proposeddue(label::now(), prefs().Text(QStringLiteral("loanperiod")),
                                                  prefs().Int(QStringLiteral("loanoptions")), true, &timed);
    EditField(7)->setText(bf::shortdate(due.date()));
    EditField(1)->clear();
    for (int n : {8, 9, 10, 11})
        EditArea(n)->clear();
    m_customerDiscount.clear();
}

bool POS::eventFilter(QObject *watched, QEvent *event)
{
    // The Print key and Ctrl+, (the usual settings key, for the receipt
    // settings' own page; OK there returns) are the till's own while one of
    // its controls has the focus. They are taken before the control sees
    // them: the pane's price and discount take every key they are given as
    // an amount key, and the quantity refuses ",".
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == this) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->matches(QKeySequence::Print)) {
                printcurrentscreen();
                return true;
            }
            if (k->matches(QKeySequence::Preferences) ||
                (k->key() == Qt::Key_Comma && (k->modifiers() & Qt::ControlModifier))) {
                showPage(2);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void POS::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F10) {
        if (m_mode == pos::Mode::Refund)
            setMode(pos::Mode::Sales);
        resetscreen(1);
        return;
    }
    if (e->key() == Qt::Key_F12) {
        printendofday();
        return;
    }
    if (e->key() == Qt::Key_F11) {
        askOperator();
        return;
    }
    // Escape does not close the till: Main Menu does.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

void POS::closeEvent(QCloseEvent *e)
{
    // The close box on the settings page leaves it as its OK does.
    if (!m_dropAnswered && !leaveSettings()) {
        e->ignore();
        return;
    }
    // The close box leaves the lines on the page as the Main Menu key does,
    // so it asks the same question first: a No keeps the till open with the
    // transaction as it stands.
    if (m_lines.count() > 0 && !m_dropAnswered &&
        !datastore::yesnobox(QStringLiteral("Leave the till and drop the lines of this transaction?"),
                             QStringLiteral("Main Menu"), this)) {
        e->ignore();
        return;
    }
    m_dropAnswered = true;
    ++m_counter;
    QString error;
    if (!pos::saveCounter(m_counter, &error))
        ui::msgbox(error);
    if (mainwin::exists()) {
        mainwin::main &m = mainwin::instance();
        m.dispctrl = mainwin::main::PlainBooking;
        // The booking command wrote its name ("Book Out", "Refund"...) over
        // the main window's title for the till to read; the till never
        // brings up a page of its own, so the page it was opened over would
        // go on being titled with the command once the till's close box has
        // closed it. That page gets the title it had back; a page shown
        // since (the Main Menu key's) titled itself.
        auto *pages = m.TabPanel1();
        if (pages && m.Toplabel()) {
            if (pages->value() == 0 || pages->value() == 8)
                m.Toplabel()->setText(QStringLiteral("Main Menu"));
            else if (pages->value() == m_titledPage)
                m.Toplabel()->setText(m_pageTitle);
        }
    }
    QDialog::closeEvent(e);
}

// ---- Links ----

namespace {

// The till as the booking engine, the record picker and the handheld import
// window reach it; with no till open they find nothing.
class TillLinks : public datastore::PointOfSale {
public:
    std::optional<datastore::PosLine> posline(int row) override
    {
        POS *t = POS::current();
        if (!t || row < 0 || row >= t->lines().count())
            return std::nullopt;
        const pos::Line &l = t->lines().lines().at(row);
        return datastore::PosLine{l.code, l.quantity, l.price, l.discount, l.vat};
    }
    QString poscustomer() override { return POS::current() ? POS::current()->EditField(1)->text() : QString(); }
    QString posduedate() override { return POS::current() ? POS::current()->EditField(7)->text() : QString(); }
    void posCustomerAddress(const QString &address) override
    {
        if (POS *t = POS::current())
            t->StaticText1(33)->setText(address);
    }
    void setposcustomer(const QString &id) override
    {
        if (POS *t = POS::current()) {
            t->EditField(1)->setText(id);
            t->lookupcustomer();
        }
    }
    QString posproductcode() override { return POS::current() ? POS::current()->EditField(2)->text() : QString(); }
    void setposproductcode(const QString &code) override
    {
        if (POS *t = POS::current())
            t->EditField(2)->setText(code);
    }
    void setposquantity(const QString &quantity) override
    {
        if (POS *t = POS::current())
            t->EditField(4)->setText(quantity);
    }
    void focusposproductcode() override
    {
        if (POS *t = POS::current())
            t->EditField(2)->setFocus();
    }
    bool poslookupitem(int mode, const QString &code) override
    {
        return POS::current() && POS::current()->poslookupitem(mode, code);
    }
    void booktolist() override
    {
        if (POS *t = POS::current())
            t->booktolist();
    }
};

} // namespace

datastore::PointOfSale &till()
{
    static TillLinks links;
    return links;
}

} // namespace poswin
