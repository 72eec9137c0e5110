/*
 * Builds the thermal printing dialog from a table of control records, fills its lists, connects
 * its events and hands its settings to the print output. Opening goes through open(), which
 * creates one window, runs Event_Open and shows it; closing saves the settings and gives up the
 * shared pointer, so the next request builds a fresh window. The output reads settings by control
 * name, through copies of the texts that follow the edit fields. install() registers the provider
 * through which code elsewhere reaches the window, opening it when there is none.
 */
#include "thermalwin/thermalwin.h"

#include "state/runstate.h"
#include "thermaldriver/thermaldriver.h"
#include "thermal/thermalprinter.h"
#include "thermalwin/thermallinks.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/menukeys.h"
#include "uicommon/popmenu.h"
#include "uitable/controlfactory.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTabBar>

namespace thermalwin {

// The current window, or null. Being a QPointer it also turns null if the dialog is destroyed some
// other way, while closeEvent clears it earlier, before the deferred deletion.
QPointer<ThermalWin> ThermalWin::s_window;

namespace {

// The table below also uses this width for TabPanel1 and for the details bar, so the three stay
// equal.
constexpr int kWidth = 397;
// Height of the full design. At run time the window is 140 high with the details closed and 432 or
// 463 with them open.
constexpr int kDesignHeight = 463;

} // namespace

// ---- Control kinds of the window ---------------------------------------------

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent)
{
    // Any text may be typed, so a value outside the list is possible and the text, not the row, is
    // the box's value.
    setEditable(true);
    // Without this, Return in the box would add the typed text to its list and shift what later
    // row numbers mean.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(15);
    // This signal comes for typed characters as well as for a chosen row, so a Change reaction can
    // meet a half-typed value.
    connect(this, &QComboBox::currentTextChanged, this, [this] { Q_EMIT Change(); });
}

// Finds the first entry equal to the text without regard to case, or -1 if there is none.
int ComboBox::rowOf(const QString &t) const
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(t, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Keeps a tab bar and a stack of pages in step: a click on a tab sets the panel's value, and a
// change of the value moves the bar.
TabPanel::TabPanel(QWidget *parent) : kinds::PagePanel(parent), m_bar(new QTabBar(this))
{
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    // The comparison stops the loop between the two connections: when the bar is only following
    // the panel, the values already agree and nothing is set again.
    connect(m_bar, &QTabBar::currentChanged, this, [this](int i) {
        if (i != value())
            setValue(i);
    });
    connect(this, &kinds::PagePanel::Change, this, [this] { m_bar->setCurrentIndex(value()); });
    // The stack raises the page it shows, and a page covers the strip of the
    // tabs: the bar goes back on top, or after the first switch the page
    // would take every click on the tabs.
    connect(this, &QStackedWidget::currentChanged, m_bar, &QWidget::raise);
}

// Joins the tab names with CR, the form setTabs takes, so the result can be passed back to it
// unchanged.
QString TabPanel::tabs() const
{
    QStringList t;
    for (int i = 0; i < m_bar->count(); ++i)
        t << m_bar->tabText(i);
    return t.join(QLatin1Char('\r'));
}

// Replaces all the tabs by the CR-separated names, one page for each. An empty string still splits
// into one empty name and so leaves one page.
void TabPanel::setTabs(const QString &names)
{
    const QStringList t = names.split(QLatin1Char('\r'));
    // The pages come before the tabs, because the first tab added to an empty bar becomes current
    // at once and signals a page to show.
    setPanelCount(int(t.size()));
    while (m_bar->count())
        m_bar->removeTab(0);
    for (const QString &n : t)
        m_bar->addTab(n);
    m_bar->setCurrentIndex(value());
}

void TabPanel::resizeEvent(QResizeEvent *e)
{
    kinds::PagePanel::resizeEvent(e);
    // The bar takes its preferred size and is centred at the top: a bar 250 wide in a panel 350
    // wide starts at (350 - 250) / 2 = 50.
    const QSize hint = m_bar->sizeHint();
    m_bar->setGeometry((width() - hint.width()) / 2, 0, hint.width(), hint.height());
    m_bar->raise();
}

namespace {

// Makes the two control kinds of this window known to the table builder. It has to run before
// build(), since the table names them; the static flag keeps the second and later windows from
// registering them again.
void registerKinds()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    tablewin::registerKind(
        QStringLiteral("thermalCombo"), [](QWidget *p, QObject *) -> QObject * { return new ComboBox(p); }, true,
        QStringLiteral("thermalwin::ComboBox"));
    tablewin::registerKind(
        QStringLiteral("thermalTabPanel"), [](QWidget *p, QObject *) -> QObject * { return new TabPanel(p); }, true,
        QStringLiteral("thermalwin::TabPanel"));
}

// ---- The layout table ----------------------------------------------------------

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LockBottom;
using tablewin::LockLeft;
using tablewin::LockRight;
using tablewin::LockTop;

// The numbers are stored as they are in the TextAlign property, so they are values of that
// property and not just an order.
enum Align { Left = 1, Centre = 2, Right = 3 };

ControlRecord label(const char *name, int l, int t, int w, int h, const char *text, Align a = Right,
                    const char *font = "Helvetica", double size = 12, bool bold = false)
{
    return control("Label", QString::fromLatin1(name))
        .at(l, t, w, h)
        .set("Text", QString::fromUtf8(text))
        .set("TextAlign", int(a))
        .set("TextFont", QString::fromLatin1(font))
        .set("TextSize", size)
        .set("Bold", bold);
}

// An index of 0 or more makes the field a member of a control array. The name labelnum is used for
// members 0, 1 and 2, which share the handler labelnum_KeyDown; -1 is a single control.
ControlRecord field(const char *name, int l, int t, int w, int h, const char *text, const char *font = "Helvetica",
                    double size = 12, int index = -1)
{
    return control("TextField", QString::fromLatin1(name), index)
        .at(l, t, w, h)
        .set("Text", QString::fromUtf8(text))
        .set("TextFont", QString::fromLatin1(font))
        .set("TextSize", size);
}

// The box is created without entries; fillLists supplies them, or port_Open for the queue box.
ControlRecord combo(const char *name, int l, int t, int w, int h)
{
    return control("thermalCombo", QString::fromLatin1(name)).at(l, t, w, h);
}

// The caption goes into the property "text" or "Caption" as asText says. Each button asks for the
// Action event, which is answered by the handler set under the button's name followed by _Action.
ControlRecord button(const char *name, int l, int t, int w, int h, const char *caption, bool asText = false)
{
    return control("ButtonBox", QString::fromLatin1(name))
        .at(l, t, w, h)
        .set(asText ? "text" : "Caption", QString::fromLatin1(caption))
        .on({QStringLiteral("Action")});
}

// Places are in window coordinates even for nested controls: make, at top 427, lies within
// extraSetCanv, which runs from 145 to 451. Containers are listed before the controls put in them.
// Several rows lie outside the 397-wide window, such as port at 422 and labelnum 0 at -120; the
// user can't see them, but the print output still reads their values, so they can't be dropped as
// leftovers.
tablewin::LayoutTable thermalTable()
{
    const QStringList mouse{QStringLiteral("MouseDown"), QStringLiteral("MouseUp")};
    const int L = LockLeft | LockTop;
    // The page number passed on is one more than the digit in the helper's name: p0 gives page 1
    // and p2 gives page 3.
    auto p0 = [](ControlRecord r) { return r.in(QStringLiteral("TabPanel1"), 1); };
    auto p2 = [](ControlRecord r) { return r.in(QStringLiteral("TabPanel1"), 3); };
    auto details = [](ControlRecord r) { return r.in(QStringLiteral("extraSetCanv")); };
    // Makes a helper for one page of the inner tab panel. Pages count from 1 here, in the order of
    // the names in the Tabs property.
    auto tab = [](int n) { return [n](ControlRecord r) { return r.in(QStringLiteral("TabPanel2"), n); }; };
    auto basic = tab(1), extra = tab(2), maint = tab(3);
    return {
        control("PagePanel", "TabPanel1").at(0, 14, kWidth, 449).lock(tablewin::LockAll)
            .set("PanelCount", 4).set("Value", 0).on({QStringLiteral("Change")}),
        p2(field("EditField5", 136, 105, 201, 22, "+H123ABCDEF12345678L", "System")),
        p2(label("StaticText7", 32, 106, 100, 20, "Barcode 1:", Right, "System")),
        p2(label("StaticText8", 30, 138, 100, 20, "Barcode 2:", Right, "System")),
        p2(field("EditField6", 136, 137, 201, 22, "+$$3261231", "System")),
        p2(label("StaticText28", 29, 169, 136, 20, "Number of Copies:", Right, "System")),
        p2(field("EditField7", 179, 168, 157, 22, "1", "System")),
        p2(button("PushButton8", 233, 211, 97, 20, "Print Labels")),
        p0(field("copies", 187, 79, 118, 20, "1")).on({QStringLiteral("KeyDown")}),
        p0(label("StaticText33", 20, 78, 159, 20, "Number Of Duplicates To Print")),
        p0(button("PushButton10", 314, 49, 69, 20, "Print", true)),
        p0(button("PushButton11", 314, 78, 69, 20, "Close")),
        p0(field("labelnum", 187, 49, 118, 20, "1", "Helvetica", 12, 1)).on({QStringLiteral("KeyDown")}),
        p0(label("StaticText10", 20, 48, 159, 20, "Number of Labels To Print")),
        p0(control("Canvas", "extraSetCanv").at(6, 145, 383, 306).lock(LockLeft | LockRight | LockBottom)),
        details(combo("make", 151, 427, 133, 20)).lock(L).on({QStringLiteral("Change")}),
        details(label("StaticText221", 34, 427, 105, 20, "Printer Type")).lock(L),
        details(control("thermalTabPanel", "TabPanel2").at(19, 194, 350, 224).lock(L)
                    .set("Tabs", QStringLiteral("Basic Settings\rExtra Settings\rMaintainance")).set("Value", 0)),
        basic(combo("type", 158, 229, 175, 20)),
        basic(label("StaticText19", 41, 231, 105, 20, "Print Mode")),
        basic(combo("prspeed", 158, 256, 175, 20)),
        basic(label("StaticText16", 41, 258, 105, 20, "Print speed")),
        basic(combo("density", 158, 283, 175, 20)),
        basic(label("StaticText20", 41, 285, 105, 20, "Darkness")),
        basic(label("StaticText18", 41, 311, 105, 20, "Stock Type")),
        basic(combo("sensing", 158, 309, 175, 20)).on({QStringLiteral("Change")}),
        basic(combo("Gap", 158, 335, 175, 20)),
        basic(label("StaticText27", 41, 337, 105, 20, "Gap/Black Width")),
        basic(combo("resolution", 158, 387, 175, 20)),
        basic(label("StaticText22", 41, 389, 105, 20, "Resolution")),
        extra(label("StaticText14", 39, 313, 105, 20, "Labels per cut")),
        extra(combo("cutter", 156, 309, 175, 20)),
        extra(combo("orientation", 156, 283, 175, 20)),
        extra(label("StaticText21", 39, 285, 105, 20, "Orientation")),
        extra(combo("reverse", 156, 256, 175, 20)),
        extra(label("StaticText34", 39, 258, 105, 20, "Reverse")),
        extra(combo("peeler", 156, 229, 175, 20)),
        extra(label("StaticText12", 39, 231, 105, 20, "Peeler Rewinder")),
        basic(label("StaticText36", 27, 363, 119, 20, "BarBell Tear Offset")),
        basic(combo("barbell", 158, 361, 175, 20)),
        basic(label("StaticText37", 339, 363, 24, 20, "mm", Left)),
        maint(button("testconnect", 256, 233, 80, 20, "Test")).lock(L),
        maint(label("Label6", 53, 232, 183, 20, "Send a test label to the printer")).lock(L),
        maint(button("factory", 256, 266, 80, 20, "Default")).lock(L),
        maint(label("Label7", 53, 265, 183, 20, "Reset printer to factory defaults")).lock(L),
        maint(button("calibrate", 256, 299, 80, 20, "Calibrate")).lock(L),
        maint(label("Label8", 53, 298, 183, 20, "Calibrate printer if possible")).lock(L),
        extra(label("Label9", 39, 337, 105, 20, "Use Printer Settings")),
        extra(combo("printersettings", 156, 335, 175, 20)),
        details(label("StaticText31", 26, 149, 72, 20, "Label Width")).lock(L),
        details(field("width1", 106, 149, 49, 20, "38")).lock(L),
        details(label("StaticText29", 159, 149, 29, 20, "mm", Left)).lock(L),
        details(label("StaticText25", 200, 149, 72, 20, "Label Length")).lock(L),
        details(field("FeedLength", 280, 149, 49, 20, "19")).lock(L),
        details(label("StaticText30", 333, 149, 31, 20, "mm", Left)).lock(L),
        details(field("topoff", 280, 174, 49, 20, "0")).lock(L),
        details(label("Label2", 200, 174, 72, 20, "Top Offset")).lock(L),
        details(label("Label3", 159, 174, 29, 20, "mm", Left)).lock(L).hidden().disabled(),
        details(label("Label4", 333, 174, 31, 20, "mm", Left)).lock(L).hidden().disabled(),
        details(label("Label5", 26, 174, 72, 20, "Left Offset")).lock(L),
        details(field("leftoff", 106, 174, 49, 20, "0")).lock(L),
        p0(label("StaticText4", 20, 19, 80, 20, "Choose Printer", Left)),
        p0(control("Rectangle", "Rectangle1").at(107, 19, 179, 20)
               .set("TopLeftColor", QColor(147, 147, 147)).set("BottomRightColor", QColor(147, 147, 147))
               .set("FillColor", QColor(255, 255, 255))),
        label("StaticText35", 116, 19, 164, 20, "No Printer Selected", Left).in(QStringLiteral("Rectangle1")),
        p0(control("Canvas", "Canvas3").at(285, 19, 20, 20).lock(L)
               .on({QStringLiteral("MouseDown"), QStringLiteral("Paint")})),
        p0(button("refrBtn", 314, 19, 69, 20, "Refresh", true)),
        // The bar's place is set after every change of the window's height
        // (top 116), so it is not tied to the bottom edge as well.
        p0(control("Rectangle", "extraBut").at(0, 111, kWidth, 24).lock(LockLeft)
               .set("TopLeftColor", QColor(163, 163, 163)).set("BottomRightColor", QColor(168, 168, 168))
               .set("FillColor", QColor(199, 199, 199)).on(mouse)),
        control("PopupArrow", "PopupArrow2").in(QStringLiteral("extraBut")).at(270, 120, 10, 10).lock(L)
            .set("Facing", 3).on(mouse),
        label("Label1", 130, 112, 138, 20, "Show Printer Details", Centre, "System", 0).in(QStringLiteral("extraBut"))
            .lock(L).on(mouse),
        control("Serial", "Serial1").set("Baud", 8).set("Bits", 3).set("Parity", 0).set("Stop", 0),
        control("Canvas", "Canvas22").at(800, 2, 16, 16).lock(LockTop | LockRight),
        combo("Pauselength", 691, 339, 50, 20),
        field("adjust", 656, 302, 49, 20, "0", "Helvetica", 10),
        combo("defaultfont", 664, 146, 80, 20).hidden(),
        button("PushButton4", 409, 428, 69, 20, "1").hidden(),
        button("PushButton5", 405, 399, 69, 20, "2").hidden(),
        button("PushButton6", 405, 460, 69, 20, "Header").hidden(),
        label("StaticText11", 416, 345, 263, 12, "Send a pause after commands are sent to the printer", Right, "Arial",
              10, true).set("Multiline", true),
        label("StaticText13", 569, 172, 90, 14, "Media darkness", Right, "Arial", 10, true).hidden(),
        label("StaticText24", 588, 150, 73, 14, "Font selection", Right, "Arial", 10, true).hidden(),
        label("StaticText26", 576, 306, 74, 13, "Adjust ( + / - )", Right, "Arial", 10, true),
        combo("medadj", 664, 168, 80, 20).hidden(),
        button("PushButton2", 382, 544, 96, 20, "Label Layer").hidden(),
        combo("DMsens", 661, 203, 80, 20),
        label("StaticText23", 584, 207, 73, 14, "Paper sensing", Right, "Arial", 10, true),
        button("PushButton9", 69, 525, 96, 20, "Save Settings").hidden(),
        combo("logit", 232, 553, 80, 20).hidden(),
        label("StaticText17", 146, 557, 73, 14, "Send to", Right, "Arial", 10, true).hidden(),
        control("popmenu", "popupdata").at(41, 604, 32, 32).on({QStringLiteral("Action")}),
        combo("port", 422, 82, 210, 20).on({QStringLiteral("Change")}),
        control("PopupArrow", "PopupArrow1").at(464, 14, 10, 10).set("Facing", 2),
        button("testconnect1", 323, 697, 96, 20, "Send"),
        field("labelnum", 208, 697, 80, 22, "", "System", 12, 2).on({QStringLiteral("KeyDown")}),
        control("popmenu", "popupdata1").at(569, 399, 32, 32),
        control("Canvas", "BevelButton1").at(535, 36, 22, 22).on({QStringLiteral("MouseDown")}),
        field("labelnum", -120, 50, 80, 20, "1", "Helvetica", 12, 0).on({QStringLiteral("KeyDown")}),
        label("StaticText9", -193, 49, 61, 20, "From Label"),
        control("Canvas", "Canvas1").at(-397, 153, 357, 33).hidden(),
        combo("speed", -339, 160, 87, 18).in(QStringLiteral("Canvas1")).on({QStringLiteral("Change")}),
        combo("bits", -245, 160, 54, 18).in(QStringLiteral("Canvas1")).on({QStringLiteral("Change")}),
        combo("parity", -184, 160, 56, 18).in(QStringLiteral("Canvas1")).on({QStringLiteral("Change")}),
        combo("stop", -122, 160, 77, 18).in(QStringLiteral("Canvas1")).on({QStringLiteral("Change")}),
        label("StaticText5", -397, 163, 48, 18, "Settings", Right, "Arial", 10, true).in(QStringLiteral("Canvas1")),
    };
}

// The settings controls the output reads by name (the live settings table).
const char *const kLiveControls[] = {
    "make", "type", "prspeed", "density", "sensing", "Gap", "resolution", "cutter", "orientation", "reverse",
    "peeler", "barbell", "printersettings", "width1", "FeedLength", "adjust", "copies", "DMsens", "medadj",
    "defaultfont", "logit", "Pauselength", "leftoff", "topoff", "speed", "bits", "parity", "stop", "port",
};

// Both ends are included: range(0, 2) gives "0", "1", "2". If from is greater than to, the list is
// empty.
QStringList range(int from, int to)
{
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << QString::number(i);
    return l;
}

} // namespace

// ---- The window -------------------------------------------------------------------

ThermalWin::ThermalWin(MainSide &side)
    : QDialog(nullptr), TableWindow(QStringLiteral("ThermalWin"), QSize(kWidth, kDesignHeight)), m_side(side)
{
    // close() therefore also deletes the dialog, once control is back in the event loop. A
    // reference got from instance() must not be kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    // Quitting the program closes the window as its Close button does, so
    // what was changed in it is saved for the next run: the program's end
    // deletes its windows without a close event.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { close(); });
}

// Deletion comes later than the close, and a new window may have been opened in between. The
// comparison leaves that newer window's pointer alone.
ThermalWin::~ThermalWin()
{
    if (s_window == this)
        s_window = nullptr;
}

// False from the moment a window accepts its close, even while the object still waits to be
// deleted.
bool ThermalWin::exists() { return !s_window.isNull(); }

// Gives the open window, or makes one that belongs to no main window.
ThermalWin &ThermalWin::instance() { return open(noMainWindow()); }

// The side counts only when a window has to be made; with one already open the argument is
// ignored.
ThermalWin &ThermalWin::open(MainSide &side)
{
    if (!s_window) {
        // The pointer is still null while the constructor runs, so code called from there must not
        // ask for instance() or open(), which would start another window. From Event_Open on, such
        // a call gets this one.
        s_window = new ThermalWin(side);
        s_window->Event_Open();
        s_window->show();
    }
    return *s_window;
}

void ThermalWin::Layout()
{
    setObjectName(QStringLiteral("ThermalWin"));
    setWindowTitle(QStringLiteral("Korvane Thermal Printing"));
    // No window buttons; the Close button closes it. Not resizable by the
    // user (its own code sets the height).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setSizeGripEnabled(false);
    setFixedSize(kWidth, kDesignHeight);
    setProperty("hxDesignSize", QSize(kWidth, kDesignHeight));
}

// Fixes both the smallest and the largest size, so code can change the height while the user
// can't.
void ThermalWin::setHeight(int h) { setFixedSize(kWidth, h); }

// The order matters: kinds before the table that names them, then the name lookup and the text
// copies, and the lists last, so that the entries they start on reach copies already connected.
void ThermalWin::CreateControls()
{
    registerKinds();
    build(thermalTable());
    for (const char *name : kLiveControls)
        m_live.insert(QString::fromLatin1(name), ControlByName(QString::fromLatin1(name)));
    // The print run's first and last label.
    m_live.insert(QStringLiteral("labelnum(0)"), labelnum(0));
    // The keys include the index in brackets, since the print run asks for its first and last
    // label as "labelnum(0)" and "labelnum(1)".
    m_live.insert(QStringLiteral("labelnum(1)"), labelnum(1));
    // Gives every live control with an edit line a plain string that follows it, so the output can
    // read a setting without searching for the control. A name without such a control is skipped
    // and reads as empty.
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        QLineEdit *edit = qobject_cast<QLineEdit *>(it.value());
        if (auto *b = qobject_cast<QComboBox *>(it.value()))
            edit = b->lineEdit();
        if (!edit)
            continue;
        // Each string is allocated on its own because the lambda, m_liveText and the lookup cache
        // all hold its address. Strings stored directly in the vector would move when it grows.
        m_texts.push_back(std::make_unique<QString>(edit->text()));
        QString *kept = m_texts.back().get();
        // textChanged comes for text set by code as well as typed text, so the copy can't fall
        // behind; textEdited would miss the former.
        connect(edit, &QLineEdit::textChanged, this, [kept](const QString &t) { *kept = t; });
        m_liveText.insert(it.key(), kept);
    }
    if (auto *b = button(QStringLiteral("PushButton10")))
        b->isDefault = true;
    fillLists();
    installHandlers();
    // Canvas22 moves itself to the window's top left when it is made.
    if (auto *c = qobject_cast<QWidget *>(ControlByName(QStringLiteral("Canvas22"))))
        c->move(0, c->y());
}

void ThermalWin::fillLists()
{
    // Each box's entries and the entry it starts on (-1: none), in creation
    // order. The selections run the change reactions, as a user's would.
    const QStringList makes = {"C.ITOH EZ Series", "GODEX EZ Series", "Korvane", "Brady", "Datamax", "Citizen",
                               "Citizen Z Series", "Zebra EPL", "Argox PPLB", "Argox PPLA", "Argox PPLZ",
                               "Zebra ZPL", "TSC", "TEC", "Intermec DP", "DYMO", "Brady BMP"};
    // Rows of this list: 0 is "No Reverse", 1 to 11 are 0 to 100 percent in tens, 12 is "Ignore
    // Reverse" and 13 the 90 percent default. Row 13 is the start entry below and is also set by
    // number in make_Change, so an inserted row needs both changed.
    QStringList reverse = {"No Reverse"};
    for (int p = 0; p <= 100; p += 10)
        reverse << QStringLiteral("%1 percent after print").arg(p);
    reverse << "Ignore Reverse" << "Reverse Default 90 Percent";
    QStringList fonts;
    for (char c = 'A'; c <= 'Z'; ++c)
        fonts << QString(QLatin1Char(c));
    fonts << range(0, 9);
    // The last value is a row, not the value shown. Row 1 of Gap, which counts from 1, is "2"; row
    // 1 of resolution is "300"; row 14 of speed is "115200". The order of speed, bits, parity and
    // stop matters too, because serial_Change passes the row on as the port's code.
    const QList<std::tuple<const char *, QStringList, int>> lists = {
        {"make", makes, 0},
        {"type", {"Direct Thermal", "Thermal Transfer", "Ignore"}, 1},
        {"prspeed", QStringList{"Ignore"} + range(1, 12), 4},
        {"density", range(0, 20), 13},
        {"sensing", {"Plain Paper", "Gap", "Mark"}, 1},
        {"Gap", range(1, 10), 1},
        {"resolution", {"203", "300", "600"}, 1},
        {"cutter", range(0, 100), 0},
        {"orientation", {"Normal", "Rotated"}, 0},
        {"reverse", reverse, 13},
        {"peeler", {"Ignore", "Tear Bar", "Peeler On", "Enable Rewinder"}, 0},
        {"barbell", range(0, 12), 1},
        {"printersettings", {"No", "Yes"}, -1},
        {"Pauselength", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "15", "20", "25", "30"}, 0},
        {"defaultfont", fonts, -1},
        {"medadj", range(-30, 30), -1},
        {"DMsens", {"Continuous paper", "Edge sensing"}, 1},
        {"logit", {"Printer", "Log ('Printlog')"}, 0},
        {"speed", {"300", "600", "1200", "1800", "2400", "3600", "4800", "7200", "9600", "14400", "19200", "28800",
                   "38400", "57600", "115200", "230400", "460800"}, 14},
        {"bits", {"5", "6", "7", "8"}, 3},
        {"parity", {"None", "Odd", "Even"}, 0},
        {"stop", {"1 Stop Bit", "1.5 Stop Bits", "2 Stop Bits"}, 0},
    };
    for (const auto &[name, entries, start] : lists) {
        ComboBox *box = combo(QString::fromLatin1(name));
        if (!box)
            continue;
        // Silences the box's own signals while it is filled. Its edit line is a separate object
        // and still reports, so the text copies stay right.
        const QSignalBlocker quiet(box);
        box->addItems(entries);
        // Adding entries to an empty box selects the first one. Going back to none leaves the
        // boxes marked -1 blank and makes a later selection of row 0 a real change that signals.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    // The selections on creation, with their reactions.
    for (const auto &[name, entries, start] : lists)
        if (start >= 0)
            combo(QString::fromLatin1(name))->setCurrentIndex(start);
    // The queue box is not in the table above: its entries come from the system's print queues,
    // and the first one becomes the output's port.
    port_Open();
}

// A handler is found by the control's name, an underscore and the event, and the control's row in
// the table must list that event. A renamed control therefore needs its handler renamed here as
// well.
void ThermalWin::installHandlers()
{
    using tablewin::ControlEvent;
    auto on = [this](const char *handler, std::function<void(ControlEvent &)> h) {
        setHandler(QString::fromLatin1(handler), std::move(h));
    };
    on("TabPanel1_Change", [this](ControlEvent &) { TabPanel1_Change(); });
    on("PushButton8_Action", [this](ControlEvent &) { PushButton8_Action(); });
    on("PushButton10_Action", [this](ControlEvent &) { PushButton10_Action(); });
    on("PushButton11_Action", [this](ControlEvent &) { PushButton11_Action(); });
    // Return, or the character with code 3, typed in a number field presses Print. keyPressEvent
    // does the same for the Return and Enter keys that reach the window itself.
    auto returnPrints = [this](ControlEvent &e) {
        if (e.text == QStringLiteral("\r") || e.text == QString(QChar(3))) {
            if (auto *b = button(QStringLiteral("PushButton10")))
                b->push();
            e.result = true;
        }
    };
    on("copies_KeyDown", returnPrints);
    on("labelnum_KeyDown", returnPrints);
    on("make_Change", [this](ControlEvent &) { make_Change(); });
    // While ThermalPrinter::opened() runs, startingup is set and a change of the stock type is
    // passed over.
    on("sensing_Change", [this](ControlEvent &) {
        if (!startingup)
            sensoryes();
    });
    // The four boxes share one reaction that is told the box's name. The lambda keeps only the
    // pointer, which works because the names are string literals and live as long as the program.
    for (const char *box : {"speed", "bits", "parity", "stop"})
        on(QStringLiteral("%1_Change").arg(QLatin1String(box)).toLatin1().constData(),
           [this, box](ControlEvent &) { serial_Change(QString::fromLatin1(box)); });
    on("testconnect_Action", [this](ControlEvent &) { testconnect_Action(); });
    on("factory_Action", [this](ControlEvent &) { factory_Action(); });
    on("calibrate_Action", [this](ControlEvent &) { calibrate_Action(); });
    on("testconnect1_Action", [this](ControlEvent &) { testconnect1_Action(); });
    on("PushButton9_Action", [this](ControlEvent &) { PushButton9_Action(); });
    on("PushButton2_Action", [this](ControlEvent &) { PushButton2_Action(); });
    on("port_Change", [this](ControlEvent &) { port_Change(); });
    on("popupdata_Action", [this](ControlEvent &e) { popupdata_Action(e.text); });
    auto takeMouse = [](ControlEvent &e) { e.result = true; };
    on("extraBut_MouseDown", takeMouse);
    on("Label1_MouseDown", takeMouse);
    on("PopupArrow2_MouseDown", takeMouse);
    // The height matters only when the click opens the details. The bar and its label open to 432,
    // the arrow below to 463; closing goes to 140 from any of them.
    on("extraBut_MouseUp", [this](ControlEvent &) { toggleDetails(432); });
    on("Label1_MouseUp", [this](ControlEvent &) { toggleDetails(432); });
    on("PopupArrow2_MouseUp", [this](ControlEvent &) { toggleDetails(463); });
    // The menu is filled anew each time, so it shows the printers installed at that moment. The
    // choice comes back later through popupdata_Action.
    auto openMenu = [this](ControlEvent &e) {
        fillprintmenu(popupdata());
        popupdata()->open(this);
        e.result = true;
    };
    on("Canvas3_MouseDown", openMenu);
    // Does the same as the chooser button but sets the event's result back to false afterwards, so
    // the call to openMenu has to come first.
    on("BevelButton1_MouseDown", [openMenu](ControlEvent &e) {
        openMenu(e);
        e.result = false;
    });
    // Reads the shared printer list again; the name shown and the chosen queue stay as they are.
    on("refrBtn_Action", [](ControlEvent &) { ThermalDriver::GetInstalledPrinters(); });
    on("Canvas3_Paint", [](ControlEvent &e) {
        // The chooser button: a grey gradient, square on the left, rounded
        // on the right, with a down arrow 17 points from its right edge.
        QPainter &g = *e.g;
        const auto *c = qobject_cast<QWidget *>(e.control);
        const int w = c->width(), h = c->height();
        g.setRenderHint(QPainter::Antialiasing);
        QLinearGradient grad(0, 0, 0, h);
        grad.setColorAt(0, QColor(254, 255, 254));
        grad.setColorAt(1, QColor(238, 238, 238));
        QPainterPath shape;
        // The half-pixel inset puts the one-pixel outline on pixel centres, so that it is drawn
        // sharp.
        shape.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2.5, 2.5);
        g.fillPath(shape, grad);
        g.setPen(QColor(125, 125, 125));
        g.drawPath(shape);
        // Paints over the left half, rounded corners and outline included. The three lines after
        // it draw the top, left and bottom edges again with square corners, so they must follow
        // this fill.
        g.fillRect(QRectF(0, 0.5, w / 2, h - 1), grad);
        g.drawLine(QPointF(0.5, 0.5), QPointF(w / 2, 0.5));
        g.drawLine(QPointF(0.5, 0.5), QPointF(0.5, h - 0.5));
        g.drawLine(QPointF(0.5, h - 0.5), QPointF(w / 2, h - 0.5));
        QPainterPath arrow;
        // For the 20-wide canvas the arrow runs from x 3 to 15 at y 7, with its tip at x 9, y 13.
        arrow.moveTo(w - 17, 7);
        arrow.lineTo(w - 17 + 12, 7);
        arrow.lineTo(w - 17 + 6, 13);
        arrow.closeSubpath();
        g.fillPath(arrow, QColor(102, 102, 102));
    });
}

// Reads the control itself. An unknown name, or a control of another type, gives an empty string.
QString ThermalWin::text(const QString &control) const
{
    QObject *c = m_live.value(control);
    if (auto *b = qobject_cast<QComboBox *>(c))
        return b->currentText();
    if (auto *f = qobject_cast<QLineEdit *>(c))
        return f->text();
    return {};
}

// Fast form for names given as literals: it looks up by the address of the name and returns the
// kept copy of the text, so repeated reads neither build a QString from the name nor search the
// map.
QString ThermalWin::text(const char *control) const
{
    // Open addressing on the address; a name met at a taken slot of another
    // address goes on to the next slot.
    const size_t n = m_fast.size();
    // Multiplying spreads nearby addresses, and the shift by 57 leaves the top 7 bits, 0 to 127,
    // which the remainder brings into the table's size.
    size_t i = size_t((quint64(reinterpret_cast<quintptr>(control)) * 0x9E3779B97F4A7C15ull) >> 57) % n;
    for (size_t probes = 0; probes < n; ++probes, i = (i + 1) % n) {
        Fast &f = m_fast[i];
        // The address alone is not enough: a buffer may be used again for another name, so the
        // stored text must match as well.
        if (f.key == control && qstrcmp(f.name.constData(), control) == 0)
            return *f.text;
        // Takes a free slot, or renews the one whose address now holds a different name. An
        // unknown name is remembered as pointing to the empty m_none, so this lookup must not be
        // used before CreateControls has filled m_liveText.
        if (!f.key || f.key == control) {
            f.key = control;
            f.name = QByteArray(control);
            f.text = m_liveText.value(QString::fromLatin1(control), &m_none);
            return *f.text;
        }
    }
    // All slots are held by other addresses: the value is looked up the slow way and not
    // remembered.
    return *m_liveText.value(QString::fromLatin1(control), &m_none);
}

// A box gets the value as if typed, whether its list has it or not, and its current row does not
// move. Code that goes by the row, as serial_Change does, still sees the old one. An unknown name
// is ignored.
void ThermalWin::setText(const QString &control, const QString &value)
{
    QObject *c = m_live.value(control);
    if (auto *b = qobject_cast<QComboBox *>(c))
        b->setEditText(value);
    else if (auto *f = qobject_cast<QLineEdit *>(c))
        f->setText(value);
}

ComboBox *ThermalWin::combo(const QString &name) const { return single<ComboBox>(name); }
kinds::TextField *ThermalWin::field(const QString &name) const { return single<kinds::TextField>(name); }
kinds::TextField *ThermalWin::labelnum(int index) const
{
    return member<kinds::TextField>(QStringLiteral("labelnum"), index);
}
kinds::Label *ThermalWin::StaticText35() const { return single<kinds::Label>(QStringLiteral("StaticText35")); }
ButtonBox *ThermalWin::button(const QString &name) const { return single<ButtonBox>(name); }
popmenu *ThermalWin::popupdata() const { return single<popmenu>(QStringLiteral("popupdata")); }
kinds::PagePanel *ThermalWin::TabPanel1() const { return single<kinds::PagePanel>(QStringLiteral("TabPanel1")); }
kinds::Serial *ThermalWin::Serial1() const { return single<kinds::Serial>(QStringLiteral("Serial1")); }
QWidget *ThermalWin::extraSetCanv() const { return single<QWidget>(QStringLiteral("extraSetCanv")); }

// 1 means the details are closed and 3 that they are open; 0 means there is no arrow.
int ThermalWin::facing() const
{
    auto *a = single<kinds::PopupArrow>(QStringLiteral("PopupArrow2"));
    return a ? a->Facing : 0;
}

// Qt hides a window whose parent changes, hence the show() afterwards. The flags are passed along
// because setParent without them would turn the dialog into a plain child inside the main window.
void ThermalWin::ShowWithin(QWidget *parent)
{
    // Transient for the main window, which stays usable behind it.
    if (parent && parentWidget() != parent)
        setParent(parent, windowFlags());
    show();
    raise();
    activateWindow();
}

// ---- Opening and closing ------------------------------------------------------------

void ThermalWin::Event_Open()
{
    startingup = true;
    ThermalPrinter::opened(); // graphics mode and control strings
    startingup = false;
    m_saveFailureSaid = false;
    m_printLogFailureSaid = false;
    // Comes after startingup is cleared, so a box changed by the saved settings is not held back
    // by the guards in make_Change and serial_Change.
    loadthermprefs();
    TabPanel1()->setValue(0);
    if (auto *c = field(QStringLiteral("copies"))) {
        c->setFocus();
        c->selectAll();
    }
    // The details closed.
    extraSetCanv()->setVisible(false);
    extraSetCanv()->setEnabled(false);
    // Has to follow the setValue(0) above, whose Change reaction can set the height to 432.
    setHeight(140);
    if (auto *a = single<kinds::PopupArrow>(QStringLiteral("PopupArrow2"))) {
        // toggleDetails takes its state from this value, so it must agree with the hidden canvas;
        // otherwise the first click would close what is already closed.
        a->Facing = 1;
        a->update();
    }
    // The bar is placed relative to TabPanel1, whose top is at 14: window position 116 becomes
    // 102.
    if (auto *bar = single<QWidget>(QStringLiteral("extraBut")))
        bar->move(bar->x(), 116 - 14);
    // Changing the parent hides the window; open() shows it once this method has returned.
    if (QWidget *w = m_side.mainWindow())
        setParent(w, windowFlags());
    m_side.setTherwinopen(1);
    // The cursor ends in the number of labels. The duplicates field was focused earlier just to
    // have its text selected.
    labelnum(1)->setFocus();
}

void ThermalWin::Event_Close()
{
    savethermsettings();
    m_side.setTherwinopen(0);
}

void ThermalWin::closeEvent(QCloseEvent *e)
{
    // A close can arrive twice, for example from the program's end while the deletion is still
    // pending; the settings are saved the first time only. This happens before the pointer is
    // cleared, so a call to instance() during the saving still finds this window and does not open
    // a new one.
    if (!m_closing) {
        m_closing = true;
        Event_Close();
    }
    // The next reference makes a fresh window, never this closing one.
    if (s_window == this)
        s_window = nullptr;
    QDialog::closeEvent(e);
}

void ThermalWin::keyPressEvent(QKeyEvent *e)
{
    // Return prints from anywhere in the window, and the key goes no further, so QDialog does not
    // pick a button of its own.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (auto *b = button(QStringLiteral("PushButton10")))
            b->push();
        return;
    }
    if (e->key() == Qt::Key_Escape)
        return; // no close box: only the Close button closes it
    // The window does not block the main window, so the program's Quit
    // works from it as from the main window; the quit closes this window,
    // which keeps its settings.
    if (uicommon::runQuitKeyOf(m_side.mainWindow(), e))
        return;
    QDialog::keyPressEvent(e);
}

// The first page gets 432 and puts the bar back in its place; the other pages get the full 463.
void ThermalWin::TabPanel1_Change()
{
    if (TabPanel1()->value() == 0) {
        setHeight(432);
        if (auto *bar = single<QWidget>(QStringLiteral("extraBut")))
            bar->move(bar->x(), 116 - 14);
    } else {
        setHeight(463);
    }
}

// Switches the details by the arrow: 1 is closed and becomes 3, any other value closes. Canvas,
// height and arrow change together, since the arrow is the only record of the state.
void ThermalWin::toggleDetails(int openHeight)
{
    auto *arrow = single<kinds::PopupArrow>(QStringLiteral("PopupArrow2"));
    if (arrow->Facing == 1) {
        extraSetCanv()->setVisible(true);
        extraSetCanv()->setEnabled(true);
        setHeight(openHeight);
        arrow->Facing = 3;
    } else {
        extraSetCanv()->setVisible(false);
        extraSetCanv()->setEnabled(false);
        setHeight(140);
        arrow->Facing = 1;
    }
    arrow->update();
    if (auto *bar = single<QWidget>(QStringLiteral("extraBut")))
        bar->move(bar->x(), 116 - 14);
}

void ThermalWin::make_Change()
{
    if (startingup)
        return;
    // Only an empty reverse box is filled, with the 90 percent default in row 13; a choice already
    // made is kept. As the reaction runs for each typed character, it takes effect once the whole
    // name stands in the box.
    ComboBox *r = combo(QStringLiteral("reverse"));
    if (text(QStringLiteral("make")).compare(QLatin1String("Zebra ZPL"), Qt::CaseInsensitive) == 0 && r &&
        r->currentText().isEmpty())
        r->setCurrentIndex(13);
}

void ThermalWin::serial_Change(const QString &box)
{
    if (startingup)
        return;
    kinds::Serial *s = Serial1();
    // The row is itself the code given to the port: "9600" is row 8 of speed and sets baud code 8,
    // and "8" is row 3 of bits and sets code 3. With no row selected the port is left alone.
    const int code = combo(box)->currentIndex();
    if (!s || code < 0)
        return;
    if (box == QLatin1String("speed"))
        s->setBaudCode(code);
    else if (box == QLatin1String("bits"))
        s->setBitsCode(code);
    else if (box == QLatin1String("parity"))
        s->setParityCode(code);
    else
        s->setStopCode(code);
}

void ThermalWin::sensoryes()
{
    // Neither hook changes a control; the stock type is only looked at.
    const QString make = text(QStringLiteral("make"));
    // For these makes a stock type from the list ends here without effect; another text goes to
    // sensorno(), as every other make does.
    if (make.compare(QLatin1String("C.ITOH EZ Series"), Qt::CaseInsensitive) == 0 ||
        make.compare(QLatin1String("Eltron"), Qt::CaseInsensitive) == 0) {
        const QString s = text(QStringLiteral("sensing"));
        if (s.compare(QLatin1String("Plain Paper"), Qt::CaseInsensitive) != 0 &&
            s.compare(QLatin1String("Mark"), Qt::CaseInsensitive) != 0 &&
            s.compare(QLatin1String("Gap"), Qt::CaseInsensitive) != 0)
            sensorno();
    } else {
        sensorno();
    }
}

// Picks the stock type hook for a make: 0 does nothing, 1 calls sensoryes and 2 calls sensorno. A
// make not listed does nothing either. Case is ignored, so "Datamax" from the make list matches
// "DataMax" here.
void ThermalWin::setpops(const QString &make)
{
    static const QList<QPair<QStringList, int>> hooks = {
        {{"C.ITOH EZ Series", "GODEX EZ Series"}, 0}, {{"Korvane"}, 1}, {{"DataMax"}, 2}, {{"Eltron"}, 0},
        {{"Intermec C4"}, 1}, {{"Intermec IPL", "Zebra"}, 2},
    };
    for (const auto &[names, hook] : hooks)
        for (const QString &n : names)
            if (make.compare(n, Qt::CaseInsensitive) == 0) {
                // sensoryes reads the make from its box and not from this method's argument, so
                // the box should already hold the new make.
                if (hook == 1)
                    sensoryes();
                else if (hook == 2)
                    sensorno();
                return;
            }
}

// ---- Installation ---------------------------------------------------------------------

namespace {

// A read of the thermal output while no window is open (the printer
// installation's calibration) opens the window within the side the
// start-up handed over.
class Provider : public ThermalPrinter::ThermalWinProvider {
public:
    explicit Provider(MainSide &side) : m_side(&side) {}
    void within(MainSide &side) { m_side = &side; }
    ThermalPrinter::LiveSettings &thermalWin() override { return ThermalWin::open(*m_side); }

private:
    // Not owned: the side must live as long as the output may ask for the window.
    MainSide *m_side;
};

} // namespace

// The static provider takes its side from the first call alone, so within() is what makes a later
// call count. Its static lifetime keeps the pointer given to ThermalPrinter valid after this
// function returns.
void install(MainSide &side)
{
    static Provider provider(side);
    provider.within(side);
    ThermalPrinter::setThermalWin(&provider);
}

} // namespace thermalwin
