#include "devices/handheld/mobilewindow.h"
#include "state/yield.h"

#include "devices/handheld/parsers.h"
#include "mainwindow/mainwindow.h"
#include "records/bookingforms.h"
#include "records/commit.h"
#include "records/componentaudit.h"
#include "records/datastore.h"
#include "records/itemlookup.h"
#include "records/recordscreen.h"
#include "records/stockcount.h"
#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "ui/uiservice.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/CalBlock.h"
#include "uicommon/LimitedField.h"
#include "uicommon/Canvas.h"
#include "uicommon/popmenu.h"
#include "uitable/controlfactory.h"
#include "uitable/kinds.h"
#include "uitable/layoutrecord.h"
#include "state/clock.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QSaveFile>
#include <QScopedValueRollback>

namespace handheld {

QPointer<mobilewindow> mobilewindow::s_open;

namespace {

// The record shown on a details page is stored before the window opens over
// it (not under a location page's caption editing). False when the database
// refused it: the window does not open, and the page keeps the record and
// its edits, which the window's close would otherwise load over.
bool storedShownRecord()
{
    if (!mainwin::exists())
        return true;
    mainwin::main &m = mainwin::instance();
    const int page = m.TabPanel1() ? m.TabPanel1()->value() : -1;
    const QString top = m.Toplabel() ? m.Toplabel()->text() : QString();
    if (page == 4 || page == 5 || (page == 7 && !top.right(5).contains(QLatin1String("names"))))
        return datastore::updateornot();
    return true;
}

using tablewin::control;
using tablewin::LayoutTable;
using tablewin::rgb;

constexpr Qt::CaseSensitivity ci = Qt::CaseInsensitive;

QString pref(const char *key)
{
    return init::prefsdictionary.Lookup(QString::fromLatin1(key), QString()).toString();
}

// Until start-up installs the record layer's runs with their listings.
// The two kinds this window brings: an editable combo box (the discount)
// and a progress bar.
class ComboBox : public QComboBox {
public:
    explicit ComboBox(QWidget *parent) : QComboBox(parent) { setEditable(true); }
};

void registerKinds()
{
    static const bool done = [] {
        if (!tablewin::isKnownKind(QStringLiteral("ComboBox")))
            tablewin::registerKind(
                QStringLiteral("ComboBox"), [](QWidget *c, QObject *) -> QObject * { return new ComboBox(c); }, true,
                QStringLiteral("QComboBox"));
        if (!tablewin::isKnownKind(QStringLiteral("ProgressBar")))
            tablewin::registerKind(
                QStringLiteral("ProgressBar"), [](QWidget *c, QObject *) -> QObject * { return new QProgressBar(c); },
                true, QStringLiteral("QProgressBar"));
        return true;
    }();
    (void)done;
}

const QStringList kButtonEvents = {QStringLiteral("MouseDown"), QStringLiteral("MouseUp")};

tablewin::ControlRecord box2(int index, const QString &parent, int page, int x, int y, int w, const char *text)
{
    tablewin::ControlRecord r = control(QStringLiteral("ButtonBox"), QStringLiteral("Box2"), index);
    if (!parent.isEmpty())
        r.in(parent, page);
    return r.at(x, y, w, 20)
        .with({{QStringLiteral("borderWidth"), 1},
               {QStringLiteral("cornerWidth"), 5},
               {QStringLiteral("cornerHeight"), 5},
               {QStringLiteral("UseDefaultColors"), true},
               {QStringLiteral("UseDefaultFont"), true},
               {QStringLiteral("showsMouseOver"), true},
               {QStringLiteral("showsMouseDown"), true}})
        .set(QStringLiteral("text"), QString::fromLatin1(text))
        .on(kButtonEvents);
}

tablewin::ControlRecord screenText(int index, const QString &parent, int page, int x, int y, int w, int h,
                                   const QString &text, bool multiline = true)
{
    tablewin::ControlRecord r = control(QStringLiteral("Label"), QStringLiteral("ScreenText"), index);
    if (!parent.isEmpty())
        r.in(parent, page);
    return r.at(x, y, w, h)
        .set(QStringLiteral("TextFont"), QStringLiteral("Arial"))
        .set(QStringLiteral("TextSize"), 12)
        .set(QStringLiteral("Multiline"), multiline)
        .set(QStringLiteral("Text"), text);
}

tablewin::ControlRecord staticText(const char *name, const QString &parent, int x, int y, int w, int h,
                                   const char *text)
{
    return control(QStringLiteral("Label"), QString::fromLatin1(name))
        .in(parent)
        .at(x, y, w, h)
        .set(QStringLiteral("TextFont"), QStringLiteral("Arial"))
        .set(QStringLiteral("TextSize"), 12)
        .set(QStringLiteral("Multiline"), true)
        .set(QStringLiteral("Text"), QString::fromLatin1(text));
}

LayoutTable table()
{
    const QString settings = QStringLiteral("RoundRectangle11"), pages = QStringLiteral("PagePanel1"),
                  processing = QStringLiteral("RoundRectangle111"), duePanel = QStringLiteral("due");
    const QString instructions =
        QStringLiteral("Make sure the Pellory III is connected. Hold the trigger until the unit makes a scale tone. "
                       "The light on the scanner will go constant when it is connected.\n\n"
                       "Make sure the cursor is flashing in the box below.\n\n"
                       "Then click the trigger again to download.");
    LayoutTable t;
    t << control(QStringLiteral("RectBox"), settings)
             .at(21, 50, 593, 227)
             .set(QStringLiteral("title"), QStringLiteral("Barcode Reader Settings"))
             .set(QStringLiteral("colour"), rgb(0x939393))
             .set(QStringLiteral("linesize"), 3)
      << control(QStringLiteral("PagePanel"), pages).in(settings).at(45, 117, 546, 148).set(QStringLiteral("PanelCount"), 3)
      << box2(32, pages, 1, 141, 198, 72, "Clear").hidden()
      << screenText(3, pages, 1, 63, 234, 507, 17, {})
      << screenText(2, pages, 1, 238, 125, 79, 19, QStringLiteral("Reader Port"), false)
      << control(QStringLiteral("PopupMenu"), QStringLiteral("PopupMenu10"))
             .in(pages, 1)
             .at(326, 123, 249, 19)
             .on({QStringLiteral("Change")})
      << screenText(4, pages, 2, 60, 128, 299, 52, QStringLiteral("Copy or scan the data into the box below."))
      << staticText("StaticText3", pages, 56, 129, 157, 35, "2. Choose the Port the reader will be connected to")
             .in(pages, 1)
      << control(QStringLiteral("CheckBox"), QStringLiteral("CheckBox1"))
             .in(pages, 1)
             .at(333, 154, 227, 20)
             .set(QStringLiteral("Caption"), QStringLiteral("Enable Time Stamp In Unit"))
             .on({QStringLiteral("Action")})
      << box2(33, pages, 1, 238, 154, 79, "Set Time")
      << screenText(6, pages, 1, 238, 180, 332, 36,
                    QStringLiteral("Plug the jack cable into the bottom of the reader to download."))
      << screenText(7, pages, 3, 68, 133, 507, 106, instructions)
      << box2(34, pages, 1, 238, 207, 79, "Download")
      << box2(31, pages, 1, 57, 219, 72, "Download").hidden()
      << screenText(8, pages, 1, 327, 210, 241, 41,
                    QStringLiteral("Click 'Download' then plugin the scanner immediately to download the data."))
      << staticText("StaticText2", settings, 58, 86, 257, 17, "1. Choose a Barcode Reader Type")
      << control(QStringLiteral("PopupMenu"), QStringLiteral("PopupMenu1"))
             .in(settings)
             .at(327, 84, 248, 20)
             .on({QStringLiteral("Change")})
      << control(QStringLiteral("Rectangle"), QStringLiteral("Rectangle1"))
             .at(-1, -1, 627, 39)
             .set(QStringLiteral("FillColor"), rgb(0x1F222B))
             .set(QStringLiteral("BorderWidth"), 0)
      << screenText(1, QStringLiteral("Rectangle1"), 0, 21, 7, 388, 27,
                    QStringLiteral("Barcode Reader Batch Download Processing"), false)
             .set(QStringLiteral("TextSize"), 18)
             .set(QStringLiteral("Bold"), true)
             .set(QStringLiteral("TextColor"), rgb(0xFFFFFF))
      // Below and right of the visible area, as designed: the code still
      // writes to them.
      << control(QStringLiteral("ProgressBar"), QStringLiteral("ProgressBar1")).at(471, 652, 332, 12)
      << control(QStringLiteral("Timer"), QStringLiteral("Timer1"))
             .with({{QStringLiteral("Mode"), 0}, {QStringLiteral("Period"), 30000}})
             .on({QStringLiteral("Action")})
      << screenText(0, {}, 0, 284, 652, 293, 19, QStringLiteral("Imported Data Is Shown Below"), false)
      << box2(1, {}, 0, 642, 22, 197, "Import Data With Internet Lookup").hidden()
      << box2(3, {}, 0, 642, 123, 197, "Add Items To Stock (Inventory)").hidden()
      << box2(4, {}, 0, 642, 49, 197, "Find Missing Components").hidden()
      << box2(5, {}, 0, 642, 73, 197, "Import Data With Internet Lookup").hidden()
      << box2(6, {}, 0, 642, 98, 197, "Show Count Differences").hidden()
      << screenText(5, {}, 0, 638, 193, 197, 19, {}, false)
             .set(QStringLiteral("TextSize"), 10)
             .set(QStringLiteral("Bold"), true)
      << box2(7, {}, 0, 642, 151, 197, "Remove Items From Stock").hidden()
      << control(QStringLiteral("popmenu"), QStringLiteral("navmenu")).at(88, 639, 32, 32).on({QStringLiteral("Action")})
      << control(QStringLiteral("RectBox"), processing)
             .at(21, 289, 593, 285)
             .set(QStringLiteral("title"), QStringLiteral("Data Processing"))
             .set(QStringLiteral("colour"), rgb(0x9933CC))
             .set(QStringLiteral("linesize"), 3)
      << box2(0, processing, 0, 509, 521, 72, "Close")
      << control(QStringLiteral("PagePanel"), QStringLiteral("Canvas1"))
             .in(processing)
             .at(45, 511, 223, 36)
             .set(QStringLiteral("PanelCount"), 2)
      << box2(8, QStringLiteral("Canvas1"), 1, 58, 519, 197, "Process Barcodes").set(QStringLiteral("Popup"), true)
      << box2(2, QStringLiteral("Canvas1"), 2, 58, 519, 197, "Book In/Out Items")
      << staticText("StaticText1", processing, 56, 481, 514, 18,
                    "2. Choose Below How To Process The Imported Barcodes.")
      << control(QStringLiteral("TextArea"), QStringLiteral("EditField1"))
             .in(processing)
             .at(49, 324, 532, 90)
             .set(QStringLiteral("TextSize"), 12)
      << control(QStringLiteral("Canvas"), duePanel).in(processing).at(45, 427, 532, 42).hidden()
      << control(QStringLiteral("Canvas"), QStringLiteral("Canvas3"))
             .in(duePanel)
             .at(158, 439, 21, 20)
             .on({QStringLiteral("Paint"), QStringLiteral("MouseDown"), QStringLiteral("MouseUp")})
      << control(QStringLiteral("TextField"), QStringLiteral("dueback"))
             .in(duePanel)
             .at(179, 439, 150, 20)
             .set(QStringLiteral("TextFont"), QStringLiteral("Arial"))
             .set(QStringLiteral("TextSize"), 10)
             .set(QStringLiteral("HelpTag"), QStringLiteral("Press return to book in or out with this date"))
      << staticText("StaticText4", duePanel, 58, 442, 81, 18, "Due Back")
      << staticText("StaticText5", duePanel, 348, 441, 99, 18, "Discount as %")
      << control(QStringLiteral("ComboBox"), QStringLiteral("discount")).in(duePanel).at(441, 438, 127, 20)
      << control(QStringLiteral("CalBlock"), QStringLiteral("CalBlock1"))
             .at(158, 285, 271, 154)
             .hidden()
             .on({QStringLiteral("DateMade")});
    return t;
}

// The page of PagePanel1 and the further steps of each reader type.
int pageOfReader(int row) { return row == 1 ? 1 : row == 3 || row == 4 ? 0 : 2; }

} // namespace

QStringList readerTypes()
{
    return {QStringLiteral("Choose A Reader"), QStringLiteral("Other Barcode Reader"),
            QStringLiteral("Pellory III/Dunmere II"), QStringLiteral("Pellory I"), QStringLiteral("Dunmere II")};
}

// ---- Building ----

mobilewindow::mobilewindow(QWidget *parent)
    : QDialog(parent), TableWindow(QStringLiteral("mobilewindow"), QSize(DesignWidth, DesignHeight))
{
    registerKinds();
    setObjectName(QStringLiteral("mobilewindow"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(DesignWidth, DesignHeight);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    build(table());

    setHandler(QStringLiteral("Box2_MouseDown"), [this](tablewin::ControlEvent &e) { e.result = Box2_MouseDown(e.index); });
    setHandler(QStringLiteral("Box2_MouseUp"), [this](tablewin::ControlEvent &e) { Box2_MouseUp(e.index); });
    setHandler(QStringLiteral("PopupMenu1_Change"), [this](tablewin::ControlEvent &) { PopupMenu1_Change(); });
    setHandler(QStringLiteral("PopupMenu10_Change"), [this](tablewin::ControlEvent &) { PopupMenu10_Change(); });
    setHandler(QStringLiteral("CheckBox1_Action"), [this](tablewin::ControlEvent &) { CheckBox1_Action(); });
    setHandler(QStringLiteral("navmenu_Action"), [this](tablewin::ControlEvent &e) { navmenu_Action(e.text); });
    setHandler(QStringLiteral("Timer1_Action"), [this](tablewin::ControlEvent &) { Timer1_Action(); });
    setHandler(QStringLiteral("CalBlock1_DateMade"), [this](tablewin::ControlEvent &) { CalBlock1_DateMade(); });
    // The press is taken, so that the calendar button gets its release.
    setHandler(QStringLiteral("Canvas3_MouseDown"), [](tablewin::ControlEvent &e) { e.result = true; });
    setHandler(QStringLiteral("Canvas3_MouseUp"), [this](tablewin::ControlEvent &) { Canvas3_MouseUp(); });
    setHandler(QStringLiteral("Canvas3_Paint"), [this](tablewin::ControlEvent &e) {
        if (!e.g)
            return;
        QPainter &g = *e.g;
        g.setRenderHint(QPainter::Antialiasing);
        const QWidget *c = single<Canvas>(QStringLiteral("Canvas3"));
        const int w = c ? c->width() : 21, h = c ? c->height() : 20;
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, 2 * w, h), 7.5, 7.5);
        g.fillPath(rounded, QColor(240, 240, 240));
        // A small calendar page.
        g.setPen(QColor(90, 90, 90));
        g.drawRect(QRect(5, 5, 11, 10));
        g.fillRect(QRect(5, 5, 12, 3), QColor(153, 51, 204));
    });

    // The controls' own openings: the reader types, the default due-back
    // date, the discount rows.
    {
        kinds::PopupMenu *types = PopupMenu1();
        const QSignalBlocker quiet(types);
        for (const QString &row : readerTypes())
            types->AddRow(row);
        types->setListIndex(0);
    }
    PopupMenu1_Change();
    Canvas1()->setValue(0);
    dueback_Open();
    discount_Open();

    mainwin::main *m = mainwin::exists() ? &mainwin::instance() : nullptr;
    m_line = std::make_unique<ReaderLine>(m ? &m->dataav : nullptr);
    connect(m_line.get(), &ReaderLine::exchangeControls, this, &mobilewindow::exchangeControls);
    connect(m_line.get(), &ReaderLine::status, this, [this](const QString &text) {
        if (kinds::Label *l = ScreenText(0))
            l->setText(text);
    });
    connect(m_line.get(), &ReaderLine::progress, this, [this](int value, int maximum) {
        if (QProgressBar *b = ProgressBar1()) {
            b->setMaximum(qMax(0, maximum));
            b->setValue(qBound(0, value, qMax(0, maximum)));
        }
    });
}

mobilewindow::~mobilewindow()
{
    if (!m_closed)
        Event_Close();
}

mobilewindow *mobilewindow::current()
{
    // A closed window is on its way out: it is no longer the open one.
    return s_open && !s_open->m_closed ? s_open.data() : nullptr;
}

mobilewindow *mobilewindow::openFor(int mode, BatchPage &page, AuditListing listAudit)
{
    if (current())
        return current();
    if (!storedShownRecord())
        return nullptr;
    mainwin::main *m = mainwin::exists() ? &mainwin::instance() : nullptr;
    if (m)
        m->imposcre = 1;
    auto *w = new mobilewindow(m);
    s_open = w;
    w->m_forImport = true;
    w->setBatchPage(&page);
    w->m_listAudit = std::move(listAudit);
    if (mode == 1) {
        w->due()->setVisible(true);
    } else {
        w->dueback()->clear();
        w->due()->setVisible(false);
    }
    w->Event_Open();
    w->setWindowModality(Qt::WindowModal);
    if (m)
        w->move(m->geometry().center().x() - DesignWidth / 2, m->geometry().top());
    w->show();
    w->raise();
    return w;
}

mobilewindow *mobilewindow::openForTill(datastore::PointOfSale &till)
{
    if (mobilewindow *open = current()) {
        open->m_till = &till;
        return open;
    }
    if (!storedShownRecord())
        return nullptr;
    mainwin::main *m = mainwin::exists() ? &mainwin::instance() : nullptr;
    auto *w = new mobilewindow(m);
    s_open = w;
    w->m_till = &till;
    w->Canvas1()->setValue(1);
    w->Event_Open();
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    w->raise();
    return w;
}

void mobilewindow::mobileimport(int mode, BatchPage &page, AuditListing listAudit)
{
    QPointer<mobilewindow> w = openFor(mode, page, std::move(listAudit));
    if (!w)
        return;
    QEventLoop loop;
    connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

// ---- Accessors ----

ButtonBox *mobilewindow::Box2(int index) const { return member<ButtonBox>(QStringLiteral("Box2"), index); }
kinds::Label *mobilewindow::ScreenText(int index) const
{
    return member<kinds::Label>(QStringLiteral("ScreenText"), index);
}
kinds::PopupMenu *mobilewindow::PopupMenu1() const { return single<kinds::PopupMenu>(QStringLiteral("PopupMenu1")); }
kinds::PopupMenu *mobilewindow::PopupMenu10() const { return single<kinds::PopupMenu>(QStringLiteral("PopupMenu10")); }
kinds::CheckBox *mobilewindow::CheckBox1() const { return single<kinds::CheckBox>(QStringLiteral("CheckBox1")); }
kinds::PagePanel *mobilewindow::PagePanel1() const { return single<kinds::PagePanel>(QStringLiteral("PagePanel1")); }
kinds::PagePanel *mobilewindow::Canvas1() const { return single<kinds::PagePanel>(QStringLiteral("Canvas1")); }
kinds::TextArea *mobilewindow::EditField1() const { return single<kinds::TextArea>(QStringLiteral("EditField1")); }
QWidget *mobilewindow::due() const { return single<QWidget>(QStringLiteral("due")); }
kinds::TextField *mobilewindow::dueback() const { return single<kinds::TextField>(QStringLiteral("dueback")); }
QComboBox *mobilewindow::discount() const { return single<QComboBox>(QStringLiteral("discount")); }
CalBlock *mobilewindow::CalBlock1() const { return single<CalBlock>(QStringLiteral("CalBlock1")); }
QProgressBar *mobilewindow::ProgressBar1() const { return single<QProgressBar>(QStringLiteral("ProgressBar1")); }
popmenu *mobilewindow::navmenu() const { return single<popmenu>(QStringLiteral("navmenu")); }
kinds::Timer *mobilewindow::Timer1() const { return single<kinds::Timer>(QStringLiteral("Timer1")); }

QString mobilewindow::scanList() const
{
    // The text box keeps its lines with the toolkit's line ends; the list's
    // are CR.
    QString t = EditField1()->toPlainText();
    t.replace(QChar(0x2029), kCR).replace(QChar(10), kCR);
    return t;
}

void mobilewindow::setScanList(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(kCR, QChar(10));
    EditField1()->setPlainText(t);
}

// ---- Opening and closing ----

void mobilewindow::Event_Open()
{
    if (mainwin::exists()) {
        // The record shown was stored as the window was opened.
        mainwin::main &m = mainwin::instance();
        const int page = m.TabPanel1() ? m.TabPanel1()->value() : -1;
        if (page == 3 && m.TabPanel1())
            m.TabPanel1()->setValue(0);
    }
    const QStringList ports = kinds::serialPorts()->portNames();
    if (!ports.isEmpty()) {
        const QSignalBlocker quiet(PopupMenu10());
        PopupMenu10()->DeleteAllRows();
        for (const QString &p : ports)
            PopupMenu10()->AddRow(p);
        PopupMenu10()->setListIndex(-1);
    }
    // Restoring the stored choices raises the controls' events: the guard
    // keeps them from storing, opening or sending anything.
    const QString reader = pref("mobilereader");
    {
        const QSignalBlocker quiet(PopupMenu1());
        PopupMenu1()->setListIndex(int(readerTypes().indexOf(reader)));
    }
    PopupMenu1_Change();
    if (init::prefsdictionary.Lookup(QStringLiteral("pellorytime"), false).toBool())
        CheckBox1()->setChecked(true);
    const QString port = pref("pellory");
    if (!port.isEmpty() && port != QLatin1String("Not Connected") && port != QLatin1String("Bluetooth-Modem") &&
        PopupMenu1()->listIndex() != 4)
        PopupMenu10()->setListIndex(PopupMenu10()->findText(port));
    m_opening = false;
}

void mobilewindow::Event_Close()
{
    m_closed = true;
    if (!mainwin::exists())
        return;
    mainwin::main &m = mainwin::instance();
    if (m_forImport)
        m.imposcre = 0;
    m_opening = false;
    const int page = m.TabPanel1() ? m.TabPanel1()->value() : -1;
    auto reload = [](QLineEdit *f, const char *kind) {
        if (f)
            datastore::dbitemgoto(f->text(), QString::fromLatin1(kind), 0);
    };
    if (page == 4)
        reload(m.Itemfield(0), "items");
    else if (page == 5)
        reload(m.Userfield(0), "users");
    else if (page == 7)
        reload(m.Userfield(75), "locations");
}

void mobilewindow::closeWindow()
{
    if (m_closed)
        return;
    Event_Close();
    hide();
    deleteLater();
}

// The window's own close (Alt+F4, Escape) is its Close button's.
void mobilewindow::closeEvent(QCloseEvent *e)
{
    e->ignore();
    if (!m_closed)
        Box2_MouseUp(0);
}

void mobilewindow::reject() { Box2_MouseUp(0); }

void mobilewindow::PopupMenu1_Change()
{
    const int row = PopupMenu1()->listIndex();
    if (row < 0 || row >= readerTypes().size())
        return;
    PagePanel1()->setValue(pageOfReader(row));
    const bool terminal = row == 4;
    if (row == 3 || terminal) {
        ScreenText(3)->setText(terminal ? QStringLiteral("Put the Dunmere into download mode by holding the both the "
                                                         "buttons until the unit beeps, about 10 seconds.")
                                        : QString());
        Box2(31)->setVisible(terminal);
        Box2(32)->setVisible(terminal);
        // The serial page's portable-reader controls are not the terminal's.
        for (int i : {33, 34})
            Box2(i)->setVisible(!terminal);
        CheckBox1()->setVisible(!terminal);
        for (int i : {6, 8})
            ScreenText(i)->setVisible(!terminal);
        if (!m_opening || terminal) {
            const QString port = pref(terminal ? "dunmere" : "pellory");
            const QScopedValueRollback quiet(datastore::startingup, true);
            const QSignalBlocker still(PopupMenu10());
            PopupMenu10()->setListIndex(PopupMenu10()->findText(port));
        }
    }
    EditField1()->setFocus();
}

void mobilewindow::PopupMenu10_Change()
{
    if (m_opening)
        return;
    const QString text = PopupMenu10()->listIndex() < 0 ? QString() : PopupMenu10()->Text();
    if (PopupMenu1()->Text() == QLatin1String("Pellory I")) {
        if (!text.isEmpty() && text != QLatin1String("Not Connected") && !datastore::startingup) {
            init::prefsdictionary.setValue(QStringLiteral("pellory"), text);
            m_line->downloadpellory();
        }
    } else {
        init::prefsdictionary.setValue(QStringLiteral("dunmere"), text);
        if (kinds::Serial *port = m_line->port()) {
            port->setBaudCode(8);
            port->setBitsCode(3);
            port->setStopCode(0);
            port->setParityCode(0);
        }
    }
}

QString mobilewindow::portRow() const
{
    const int row = PopupMenu10()->listIndex();
    return row < 0 ? QString() : PopupMenu10()->List(row);
}

void mobilewindow::exchangeControls(bool enabled)
{
    m_exchanging = !enabled;
    if (enabled) {
        if (ButtonBox *b = Box2(33))
            b->setEnabled(true);
        CheckBox1()->setEnabled(true);
    } else {
        CheckBox1()->setEnabled(false);
        if (ButtonBox *b = Box2(33))
            b->setEnabled(false);
    }
}

void mobilewindow::Timer1_Action()
{
    ScreenText(0)->setText(QStringLiteral("Data"));
    ProgressBar1()->setValue(0);
    ui::msgbox(QStringLiteral("The Korvane Handheld Is Not Connected, not in download mode, or Is Powered Down"));
}

// ---- The due-back panel ----

void mobilewindow::dueback_Open()
{
    // A loan counted in hours or minutes is due at its hour, written as the
    // booking page proposes it: the date alone would lend it as due at the
    // start of today, overdue at once.
    bool timed = false;
    const QDateTime due = itemlookup::proposeddue(label::now(), pref("loanperiod"),
                                                  init::prefsdictionary.Lookup(QStringLiteral("loanoptions"), 0).toInt(),
                                                  true, &timed);
    dueback()->setText(itemlookup::duebacktext(due, timed));
}

void mobilewindow::discount_Open()
{
    QComboBox *d = discount();
    d->addItem(QStringLiteral("0"));
    for (const char *row : {"5%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%"})
        d->addItem(QString::fromLatin1(row));
    d->setCurrentIndex(0);
}

void mobilewindow::Canvas3_MouseUp()
{
    CalBlock1()->iddate2 = label::now();
    CalBlock1()->show();
    CalBlock1()->raise();
    CalBlock1()->update();
}

void mobilewindow::CalBlock1_DateMade()
{
    dueback()->setText(datastore::bookingforms::shortdate(CalBlock1()->iddate2.date()));
    CalBlock1()->hide();
}

// ---- The processing commands ----

QString mobilewindow::itemWord() const { return wordforms::titleCase(init::data1title); }

QStringList mobilewindow::menuRows() const
{
    const QString item = itemWord();
    const QString user = wordforms::titleCase(init::data2title);
    const QString ending = datastore::screenState().ending;
    const int mode = init::prefsdictionary.Lookup(QStringLiteral("bookingmode"), 0).toInt();
    QStringList rows;
    bool stock = true;
    if (mode == 9 || mode == 10) {
        rows << QStringLiteral("Process ") + item + ending;
        stock = false;
    } else if (mode == 12) {
        rows << QStringLiteral("Record Attendance For ") + item + ending;
        stock = false;
    } else if (mode == 2 || mode == 6) {
        stock = false;
    } else if (mode == 0 || mode == 3) {
        rows << QStringLiteral("Book ") + item + QStringLiteral("s In/Out");
    } else {
        rows << QStringLiteral("Book ") + item + QStringLiteral("s Out to ") + user + QStringLiteral("s")
             << QStringLiteral("Book ") + item + QStringLiteral("s In from ") + user + QStringLiteral("s");
    }
    rows << QStringLiteral("-");
    if (stock)
        rows << QStringLiteral("Import New Item Data With Internet Lookup")
             << QStringLiteral("Import New Item Data Without Internet Lookup")
             << QStringLiteral("Find Missing Components") << QStringLiteral("Add Items To Stock (Inventory)")
             << QStringLiteral("Remove Items From Stock (Inventory)")
             << QStringLiteral("Find Missing Stock (Inventory)");
    return rows;
}

bool mobilewindow::Box2_MouseDown(int index)
{
    if (index == 8) {
        navlistchoice = 8;
        popmenu *menu = navmenu();
        menu->DeleteAllRows();
        for (const QString &row : menuRows())
            menu->Addrow(row);
        menu->open(this);
    }
    return false;
}

void mobilewindow::Box2_MouseUp(int index)
{
    switch (index) {
    case 0:
        // The line's exchange belongs to this window: it ends first.
        if (m_exchanging)
            return;
        // Scans in the list that no run has processed are not booked by
        // closing, and a reader that was cleared after its download no
        // longer has them: the user says so first, and a No keeps the
        // window with its list.
        if (!scanList().trimmed().isEmpty() && scanList() != m_handledList &&
            !datastore::yesnobox(QStringLiteral("Close the window and drop the scans in the list?"),
                                 QStringLiteral("Close"), this))
            return;
        init::prefsdictionary.setValue(QStringLiteral("mobilereader"), PopupMenu1()->Text());
        if (mainwin::exists() && m_forImport)
            mainwin::instance().imposcre = 0;
        due()->hide();
        closeWindow();
        break;
    case 1:
        itemautoimport(0);
        break;
    case 2:
        batchinout();
        break;
    case 3:
        navmenu_Action(QStringLiteral("Add Items To Stock (Inventory)"));
        break;
    case 4:
        navmenu_Action(QStringLiteral("Find Missing Components"));
        break;
    case 7:
        navmenu_Action(QStringLiteral("Remove Items From Stock (Inventory)"));
        break;
    case 31:
        downloaddata();
        break;
    case 32:
        cleardunmere();
        break;
    case 33:
        settime();
        break;
    case 34:
        downloadpellory1();
        break;
    default:
        break;
    }
}

void mobilewindow::navmenu_Action(const QString &row)
{
    const QString item = itemWord();
    const QString user = wordforms::titleCase(init::data2title);
    const QString ending = datastore::screenState().ending;
    const QString processed = item + QStringLiteral("s have been processed");
    auto is = [&](const QString &text) { return row == text; };
    // The rows that make items of the scans or change the items' stock: a
    // read-only program says so and keeps the window with its list. The
    // bookings are not changes to the records and stay offered.
    const QStringList writesRecords{QStringLiteral("Import New Item Data With Internet Lookup"),
                                    QStringLiteral("Import New Item Data Without Internet Lookup"),
                                    QStringLiteral("Add Items To Stock (Inventory)"),
                                    QStringLiteral("Remove Items From Stock (Inventory)")};
    if (writesRecords.contains(row) && datastore::refuseReadOnly())
        return;
    QPointer<mobilewindow> self(this);
    auto after = [&](const BatchRun &run, const QString &message) {
        // A run that did nothing (a cancelled pick, an empty or refused
        // list) says nothing.
        if (self)
            self->noteHandled(run);
        if (run.closeWindow && self)
            self->closeWindow();
        if (run.processed > 0)
            ui::msgbox(message);
    };
    if (is(QStringLiteral("Process ") + item + ending)) {
        if (m_page)
            after(handheld::timedbatchprocess(*m_page, 1, batchInput()), processed);
    } else if (is(QStringLiteral("Record Attendance For ") + item + ending)) {
        if (m_page)
            after(handheld::timedbatchprocess(*m_page, 0, batchInput()), processed);
    } else if (is(QStringLiteral("Book ") + item + QStringLiteral("s In from ") + user + QStringLiteral("s"))) {
        if (m_page)
            after(handheld::batchbooking(*m_page, 0, batchInput()), processed);
    } else if (is(QStringLiteral("Book ") + item + QStringLiteral("s Out to ") + user + QStringLiteral("s")) ||
               is(QStringLiteral("Book ") + item + QStringLiteral("s In/Out"))) {
        if (m_page)
            after(handheld::batchbooking(*m_page, 1, batchInput()), processed);
    } else if (is(QStringLiteral("Import New Item Data With Internet Lookup"))) {
        QString list = scanList();
        const BatchRun run = handheld::itemautoimport(0, &list, ScreenText(5));
        setScanList(list);
        noteHandled(run);
        if (run.processed > 0)
            ui::msgbox(item + QStringLiteral("s have been imported"));
    } else if (is(QStringLiteral("Import New Item Data Without Internet Lookup"))) {
        QString list = scanList();
        const BatchRun run = handheld::itemautoimport(1, &list, ScreenText(5));
        noteHandled(run);
        if (run.processed > 0)
            ui::msgbox(item + QStringLiteral("s have been imported"));
    } else if (is(QStringLiteral("Find Missing Components"))) {
        handOff(QStringLiteral("autoimport.txt"), 0);
    } else if (is(QStringLiteral("Add Items To Stock (Inventory)"))) {
        handOff(QStringLiteral("autoimport3.txt"), 2);
    } else if (is(QStringLiteral("Remove Items From Stock (Inventory)"))) {
        handOff(QStringLiteral("autoimport2.txt"), 3);
    } else if (is(QStringLiteral("Find Missing Stock (Inventory)"))) {
        handOff(QStringLiteral("autoimport.txt"), 1);
    }
}

BatchInput mobilewindow::batchInput()
{
    BatchInput in;
    in.scanList = scanList();
    in.dueback = !due()->isHidden() ? dueback()->text() : QString();
    in.discount = discount()->currentText();
    in.gbdate = &gbdate;
    in.gbtime = &gbtime;
    return in;
}

void mobilewindow::handOff(const QString &file, int routine)
{
    if ((routine == 2 || routine == 3) && mainwin::exists() && mainwin::instance().TabPanel1())
        mainwin::instance().TabPanel1()->setValue(init::mainscreen);
    // The hand-off files live in the support folder, written whole or not
    // at all. One that cannot be written runs nothing and says so: the
    // window keeps its list for another try (unsaid, the command looked as
    // if it had been ignored).
    const QString path = QDir(AppState::supportLoc()).filePath(file);
    QSaveFile out(path);
    const auto refused = [&out, &path] {
        ui::msgbox(QStringLiteral("The scans could not be written to ") + QDir::toNativeSeparators(path) +
                   QStringLiteral(" (") + out.errorString() + QStringLiteral("); nothing was changed"));
    };
    if (!out.open(QIODevice::WriteOnly)) {
        refused();
        return;
    }
    out.write((scanList().trimmed() + kCR).toUtf8());
    if (!out.commit()) {
        refused();
        return;
    }
    yielding::pump(10);
    // The record layer's runs, as the menus' commands run them.
    const auto audited = [this](const datastore::AuditOutcome &out) {
        if (out.started && m_listAudit)
            m_listAudit(out);
    };
    // The item page's position counts the items a count made.
    const auto counted = [](const datastore::StockCountOutcome &out) {
        if (mainwin::exists())
            mainwin::instance().currentitem += out.created;
    };
    switch (routine) {
    case 0:
        audited(datastore::checkcomponents(path, 1));
        break;
    case 1:
        audited(datastore::checkcomponents2(path, 1));
        break;
    case 2:
        counted(datastore::updatecounts(path, 1));
        break;
    default:
        counted(datastore::removecounts(path, 1));
        break;
    }
    closeWindow();
}

// ---- The routines ----

void mobilewindow::downloadpellory1()
{
    const bool intoList = mainwin::exists() && mainwin::instance().imposcre == 1;
    const Download d = m_line->download(intoList, true);
    if (d.kind == Download::IntoList)
        setScanList(d.scanList);
}

void mobilewindow::downloadpellory2()
{
    const bool intoList = mainwin::exists() && mainwin::instance().imposcre == 1;
    const Download d = m_line->download(intoList, false);
    if (d.kind == Download::IntoList)
        setScanList(d.scanList);
}

void mobilewindow::settime()
{
    bool portOpen = true;
    if (!m_line->clockExchange(ReaderLine::Clock::SetTime, false, &portOpen) && portOpen)
        ui::msgbox(QStringLiteral(
            "The reader did not confirm the settings. Check that it is plugged in and try again."));
}

void mobilewindow::CheckBox1_Action()
{
    mainwin::main *m = mainwin::exists() ? &mainwin::instance() : nullptr;
    if ((m && m->dataav != 0) || m_opening)
        return;
    CheckBox1()->setEnabled(false);
    init::prefsdictionary.setValue(QStringLiteral("pellorytime"), CheckBox1()->isChecked());
    dotime();
}

void mobilewindow::dotime()
{
    const bool stamps = init::prefsdictionary.Lookup(QStringLiteral("pellorytime"), false).toBool();
    bool portOpen = true;
    if (!m_line->clockExchange(ReaderLine::Clock::DoTime, stamps, &portOpen)) {
        // The reader keeps what it had: so do the box and the preference.
        init::prefsdictionary.setValue(QStringLiteral("pellorytime"), !stamps);
        if (s_open) {
            const QSignalBlocker quiet(CheckBox1());
            CheckBox1()->setChecked(!stamps);
        }
        // A port that would not open has been said; the reader was never
        // asked, so it is not blamed.
        if (portOpen)
            ui::msgbox(QStringLiteral(
                "The reader did not confirm the settings. Check that it is plugged in and try again."));
    }
    // The tick disabled the box; no exchange holds the line any more.
    if (s_open && !m_exchanging)
        CheckBox1()->setEnabled(true);
}

void mobilewindow::dotime2()
{
    const bool stamps = init::prefsdictionary.Lookup(QStringLiteral("pellorytime"), false).toBool();
    m_line->clockExchange(ReaderLine::Clock::DoTime2, stamps);
}

void mobilewindow::clearscanner()
{
    mainwin::main *m = mainwin::exists() ? &mainwin::instance() : nullptr;
    if (!m)
        return;
    try {
        m_line->clearUnit();
    } catch (const std::exception &e) {
        qWarning("clear scanner: %s", e.what());
        m->dataav = Idle;
        ui::msgbox(QStringLiteral("clear scanner"));
    }
}

void mobilewindow::downloaddata()
{
    const QString port = portRow();
    const TerminalDownload d = m_line->terminalDownload(port);
    if (d.kind == TerminalDownload::Done)
        setScanList(d.scanList);
}

void mobilewindow::cleardunmere()
{
    if (portRow().isEmpty()) {
        ui::msgbox(QStringLiteral("The Dunmere is not connected please setup and try again"));
        return;
    }
    m_line->terminalClear(portRow());
    yielding::yield();
}

void mobilewindow::batchbooking(int mode)
{
    if (!m_page)
        return;
    const BatchRun run = handheld::batchbooking(*m_page, mode, batchInput());
    if (run.closeWindow)
        closeWindow();
}

void mobilewindow::timedbatchprocess(int mode)
{
    if (!m_page)
        return;
    const BatchRun run = handheld::timedbatchprocess(*m_page, mode, batchInput());
    if (run.closeWindow)
        closeWindow();
}

void mobilewindow::noteHandled(const BatchRun &run)
{
    if (run.processed > 0)
        m_handledList = scanList();
}

void mobilewindow::batchinout()
{
    const BatchRun run = handheld::batchinout(scanList(), m_till);
    noteHandled(run);
    if (run.closeWindow)
        closeWindow();
}

void mobilewindow::itemautoimport(int mode)
{
    QString list = scanList();
    const BatchRun run = handheld::itemautoimport(mode, &list, ScreenText(5));
    setScanList(list);
    noteHandled(run);
}

} // namespace handheld
