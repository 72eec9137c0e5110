#include "pos/window/poswindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "devices/handheld/mobilewindow.h"
#include "mainwindow/mainwindow.h"
#include "pickers/listwindow.h"
#include "pos/lookup.h"
#include "pos/window/prompts.h"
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
#include "uicommon/commondialogs.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"
#include "uitable/layoutrecord.h"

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

tablewin::ControlRecord label(int index, int x, int y, int w, int h, const QString &text = {}, int size = 12,
                              bool bold = false)
{
    return control(QStringLiteral("Label"), QStringLiteral("StaticText1"), index)
        .at(x, y, w, h)
        .set(QStringLiteral("TextSize"), size)
        .set(QStringLiteral("Bold"), bold)
        .set(QStringLiteral("Text"), text);
}
tablewin::ControlRecord caption(int index, int x, int y, int w, const QString &text)
{
    return control(QStringLiteral("Label"), QStringLiteral("caption"), index)
        .at(x, y, w, 22)
        .set(QStringLiteral("TextSize"), 12)
        .set(QStringLiteral("Text"), text);
}
tablewin::ControlRecord field(int n, int x, int y, int w, int h = 26)
{
    return control(QStringLiteral("TextField"), QStringLiteral("EditField%1").arg(n))
        .at(x, y, w, h)
        .set(QStringLiteral("TextSize"), 13)
        .on({QStringLiteral("KeyDown"), QStringLiteral("TextChange"), QStringLiteral("GotFocus")});
}
tablewin::ControlRecord button(const QString &name, int x, int y, int w, int h, const QString &text)
{
    return control(QStringLiteral("ButtonBox"), name)
        .at(x, y, w, h)
        .set(QStringLiteral("text"), text)
        .on({QStringLiteral("Action")});
}

LayoutTable table()
{
    LayoutTable t;
    t << label(0, 12, 8, 420, 22, QStringLiteral("Date:"))
      << label(13, 440, 8, 260, 22, {}, 12, true)
      << label(26, 710, 8, 278, 22, QStringLiteral("Operator: "), 12, true)
      << caption(0, 12, 44, 96, QStringLiteral("Customer ID"))
      << field(1, 110, 42, 126)
      << button(QStringLiteral("Canvas6"), 238, 44, 22, 22, QStringLiteral("…"))
      << caption(1, 272, 44, 70, QStringLiteral("Due Date"))
      << field(7, 344, 42, 110)
      << button(QStringLiteral("Canvas8"), 458, 42, 26, 26, QStringLiteral("…"))
      << label(33, 500, 38, 488, 64).set(QStringLiteral("Multiline"), true)
      << caption(2, 12, 82, 96, QStringLiteral("Product Code"))
      << field(2, 110, 78, 206, 30)
      << button(QStringLiteral("Canvas7"), 318, 82, 22, 22, QStringLiteral("…"))
      << caption(3, 352, 82, 60, QStringLiteral("Quantity"))
      << field(4, 416, 78, 60, 30).set(QStringLiteral("Text"), QStringLiteral("1"))
      << control(QStringLiteral("Listbox"), QStringLiteral("ListBox1"))
             .at(12, 118, 660, 340)
             .set(QStringLiteral("ColumnCount"), 9)
             .set(QStringLiteral("HasHeading"), true)
             .set(QStringLiteral("InitialValue"),
                  QStringLiteral("Code\tDescription\tQty\tPrice\tDiscount\tVAT\tLine Total\t\t"))
             .set(QStringLiteral("ColumnWidths"), QStringLiteral("90,200,44,70,70,60,88,0,0"))
             .on({QStringLiteral("Change"), QStringLiteral("KeyDown")})
      // The product pane.
      << control(QStringLiteral("RectBox"), QStringLiteral("RectBox1"))
             .at(684, 112, 304, 346)
             .set(QStringLiteral("title"), QStringLiteral("Product Details"))
      << label(51, 696, 140, 180, 22, {}, 12, true)
      << label(12, 696, 162, 280, 40).set(QStringLiteral("Multiline"), true)
      << control(QStringLiteral("Canvas"), QStringLiteral("Canvas4")).at(880, 138, 100, 100).on({QStringLiteral("Paint")})
      << caption(4, 696, 208, 80, QStringLiteral("Quantity"))
      << field(5, 780, 206, 90)
      << caption(5, 696, 240, 80, QStringLiteral("Price"))
      << field(12, 780, 238, 90)
      << caption(6, 696, 272, 80, QStringLiteral("Discount"))
      << field(6, 780, 270, 90)
      << caption(7, 696, 304, 80, QStringLiteral("VAT Rate"))
      << label(52, 780, 304, 90, 22)
      << label(62, 880, 304, 100, 22, {}, 12, true)
      << caption(8, 696, 330, 80, QStringLiteral("VAT"))
      << label(50, 780, 330, 90, 22)
      << caption(9, 696, 356, 80, QStringLiteral("Line Price"))
      << label(46, 780, 356, 90, 22, {}, 12, true)
      << label(48, 880, 356, 100, 22)
      << button(QStringLiteral("RoundRectangle11"), 696, 412, 136, 32, QStringLiteral("Update Item"))
      << button(QStringLiteral("RoundRectangle10"), 842, 412, 136, 32, QStringLiteral("Delete Item"))
      // Totals.
      << caption(10, 12, 472, 80, QStringLiteral("Subtotal:"))
      << label(4, 96, 472, 110, 22).set(QStringLiteral("TextAlign"), 3)
      << caption(11, 12, 498, 80, QStringLiteral("VAT:"))
      << label(28, 96, 498, 110, 22).set(QStringLiteral("TextAlign"), 3)
      << caption(12, 12, 530, 80, QStringLiteral("Total"))
      << label(20, 40, 552, 166, 40, {}, 24, true).set(QStringLiteral("TextAlign"), 3)
      // The customer block.
      << caption(13, 240, 472, 100, QStringLiteral("Buyer:"))
      << field(8, 344, 470, 200)
      << caption(14, 240, 502, 100, QStringLiteral("Contact Num:"))
      << field(9, 344, 500, 200)
      << caption(15, 240, 532, 100, QStringLiteral("Job Ref:"))
      << field(10, 344, 530, 200)
      << caption(16, 240, 562, 100, QStringLiteral("Job Num:"))
      << field(11, 344, 560, 200)
      // Receipt settings.
      << caption(17, 570, 472, 160, QStringLiteral("Business Name:"))
      << control(QStringLiteral("TextField"), QStringLiteral("EditField3"), 0).at(734, 470, 254, 24)
      << caption(18, 570, 498, 160, QStringLiteral("Receipt Header  2:"))
      << control(QStringLiteral("TextField"), QStringLiteral("EditField3"), 1).at(734, 496, 254, 24)
      << caption(19, 570, 524, 160, QStringLiteral("VAT Number:"))
      << control(QStringLiteral("TextField"), QStringLiteral("EditField3"), 2).at(734, 522, 254, 24)
      << caption(20, 570, 550, 160, QStringLiteral("Blank Lines At Start:"))
      << control(QStringLiteral("TextField"), QStringLiteral("EditField3"), 4).at(734, 548, 50, 24)
      << caption(21, 796, 550, 140, QStringLiteral("Blank Lines At End:"))
      << control(QStringLiteral("TextField"), QStringLiteral("EditField3"), 3).at(938, 548, 50, 24)
      << control(QStringLiteral("CheckBox"), QStringLiteral("CheckBox1"))
             .at(570, 576, 220, 24)
             .set(QStringLiteral("Caption"), QStringLiteral("Print To Receipt Printer"))
             .on({QStringLiteral("Action")})
      << button(QStringLiteral("PushButton5"), 888, 576, 100, 26, QStringLiteral("Save"))
      // The keys.
      << button(QStringLiteral("RoundRectangle8"), 12, 616, 200, 44, QStringLiteral("Finish Transaction (=)"))
      << label(34, 12, 662, 200, 20, QStringLiteral("Finish Transaction")).set(QStringLiteral("TextAlign"), 2)
      << button(QStringLiteral("crect2"), 222, 616, 150, 44, QStringLiteral("Refund"))
      << button(QStringLiteral("RoundRectangle12"), 382, 616, 200, 44, QStringLiteral("Cancel Transaction (F10)"))
      << button(QStringLiteral("RoundRectangle13"), 592, 616, 150, 44, QStringLiteral("New Operator (F11)"))
      << button(QStringLiteral("RoundRectangle5"), 752, 616, 116, 44, QStringLiteral("Total (F12)"))
      << button(QStringLiteral("RoundRectangle9"), 878, 616, 110, 44, QStringLiteral("Main Menu"))
      // Below the keys, where the row leaves room.
      << button(QStringLiteral("crect1"), 496, 664, 126, 22, QStringLiteral("Batch Import"));
    return t;
}

} // namespace

POS *POS::current() { return g_till.data(); }

POS::POS(QWidget *parent) : QDialog(parent), TableWindow(QStringLiteral("POS"), QSize(1000, 690))
{
    setObjectName(QStringLiteral("POS"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(1000, 690);
    setWindowModality(Qt::ApplicationModal);
    build(table());
    // The unused cell and the charged quantity go with each line unseen.
    ListBox1()->setColumnHidden(7, true);
    ListBox1()->setColumnHidden(8, true);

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
            QTimer::singleShot(0, EditField(n), [f = QPointer<kinds::TextField>(EditField(n))] {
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
        setHandler(QStringLiteral("EditField%1_KeyDown").arg(n), [this, n](ControlEvent &e) {
            if (isKey(e.text, key::Return) || isKey(e.text, key::Enter)) {
                e.result = true;
                updatecurrentitem();
            } else if (n == 6 && e.text == QLatin1String("/")) {
                e.result = true;
                percentdiscount();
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
            fillproductpane(m_lines.selected());
            EditField(5)->selectAll();
            EditField(5)->setFocus();
        }
    });
    setHandler(QStringLiteral("Canvas8_Action"), [this](ControlEvent &) {
        if (const auto d = calender::pick(this))
            EditField(7)->setText(bf::shortdate(*d));
    });
    setHandler(QStringLiteral("Canvas4_Paint"), [this](ControlEvent &e) {
        if (e.g && !m_picture.isNull())
            e.g->drawImage(QRect(0, 0, 100, 100), m_picture);
    });
    setHandler(QStringLiteral("RoundRectangle11_Action"), [this](ControlEvent &) { updatecurrentitem(); });
    setHandler(QStringLiteral("RoundRectangle10_Action"), [this](ControlEvent &) {
        m_lines.removeSelected(m_pane);
        m_picture = QImage();
        showLines();
        showPane();
    });
    setHandler(QStringLiteral("RoundRectangle8_Action"), [this](ControlEvent &) { newtransaction(0, 0); });
    setHandler(QStringLiteral("crect2_Action"), [this](ControlEvent &) {
        if (m_lines.count() > 0 &&
            datastore::yesnobox(QStringLiteral("Do you want to finish this transaction?"), QStringLiteral("Refund"), this))
            newtransaction(0, 0);
        else
            resetscreen(1);
        setMode(pos::Mode::Refund);
    });
    setHandler(QStringLiteral("RoundRectangle12_Action"), [this](ControlEvent &) {
        if (m_mode == pos::Mode::Refund)
            setMode(pos::Mode::Sales);
        resetscreen(1);
    });
    setHandler(QStringLiteral("RoundRectangle13_Action"), [this](ControlEvent &) { Choose::instance()->showWithin(this); });
    setHandler(QStringLiteral("RoundRectangle5_Action"), [this](ControlEvent &) { printendofday(); });
    setHandler(QStringLiteral("RoundRectangle9_Action"), [this](ControlEvent &) { close(); });
    // The handheld reader's import window on its in/out page: its "Book In/Out
    // Items" scans each code into this till's line list.
    setHandler(QStringLiteral("crect1_Action"), [](ControlEvent &) { handheld::mobilewindow::openForTill(); });
    setHandler(QStringLiteral("Canvas6_Action"), [this](ControlEvent &) { pick(QStringLiteral("halvxuser")); });
    setHandler(QStringLiteral("Canvas7_Action"), [this](ControlEvent &) { pick(QStringLiteral("halvxitem")); });

    // The clock of the status line.
    auto *clock = new QTimer(this);
    clock->setInterval(6000);
    connect(clock, &QTimer::timeout, this, &POS::showClock);
    clock->start();

    setHandler(QStringLiteral("CheckBox1_Action"), [this](ControlEvent &) {
        if (auto *box = single<kinds::CheckBox>(QStringLiteral("CheckBox1")))
            m_settings.cashDrawer = box->isChecked() ? 1 : 0;
    });
    setHandler(QStringLiteral("PushButton5_Action"), [this](ControlEvent &) { saveSettings(); });
}

POS::~POS() = default;

kinds::TextField *POS::EditField(int n) const { return single<kinds::TextField>(QStringLiteral("EditField%1").arg(n)); }
kinds::TextField *POS::EditField3(int index) const { return member<kinds::TextField>(QStringLiteral("EditField3"), index); }
kinds::Label *POS::StaticText1(int index) const { return member<kinds::Label>(QStringLiteral("StaticText1"), index); }
kinds::Listbox *POS::ListBox1() const { return single<kinds::Listbox>(QStringLiteral("ListBox1")); }

POS *POS::openFor(const QString &command)
{
    if (g_till)
        g_till->close();
    QWidget *parent = mainwin::exists() ? &mainwin::instance() : nullptr;
    auto *w = new POS(parent);
    g_till = w;
    const pos::Mode mode = pos::modeForCommand(command);
    if (mainwin::exists()) {
        mainwin::main &m = mainwin::instance();
        m.dispctrl = mode == pos::Mode::QuickQuote ? 1 : 0;
        if (mode == pos::Mode::Refund && m.Toplabel())
            m.Toplabel()->setText(QStringLiteral("Book In"));
    }
    w->init();
    w->setMode(mode);
    w->newtransaction(1, 0);
    w->show();
    w->raise();
    w->activateWindow();
    // The operator is asked once the till shows; the choice comes back
    // through the till's operator link.
    Choose::instance()->showWithin(w);
    return w;
}

void POS::init()
{
    const QDateTime now = datastore::bookingnow();
    init::ppath = QStringLiteral(":Personalities:");
    const pos::TillFiles files = pos::openTillFiles(now.date());
    m_counter = files.counter;
    m_settings = files.settings;
    for (const QString &m : files.messages)
        ui::msgbox(m);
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
    const QDateTime now = datastore::bookingnow();
    StaticText1(0)->setText(QStringLiteral("Date: ") + bf::shortdate(now.date()) + QStringLiteral(" Time: ") +
                            bf::shorttime(now.time()));
}

void POS::pick(const QString &datalist)
{
    if (!mainwin::exists())
        return;
    mainwin::instance().imposcre = 3;
    // The till is modal: a picker first shown without modality would stay
    // blocked behind it, so it is shown again as a modal window.
    if (pickers::ListWindow *w = pickers::ListWindow::instance()) {
        w->hide();
        w->setWindowModality(Qt::ApplicationModal);
    }
    pickers::openPicker(datalist, 0);
    if (mainwin::exists())
        mainwin::instance().imposcre = 0;
}

void POS::printendofday()
{
    if (!Password::askSupervisor(this))
        return;
    pos::printendofday(m_mode, datastore::bookingnow());
}

void POS::printcurrentscreen()
{
    // A failed look-up counts as none: outside a quick quote the page is
    // finished all the same. Without a transaction number nothing is done.
    QString number;
    try {
        number = pos::transactionNumber();
    } catch (...) {
        ui::tellCaught("transaction number");
        return;
    }
    if (pos::quoteStored(number) || m_mode != pos::Mode::QuickQuote)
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
    v.at = datastore::bookingnow();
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

void POS::saveSettings()
{
    m_settings.business = EditField3(0)->text();
    m_settings.header2 = EditField3(1)->text();
    m_settings.vatNumber = EditField3(2)->text();
    m_settings.startLines = int(pos::readUnits(EditField3(3)->text()));
    m_settings.endLines = int(pos::readUnits(EditField3(4)->text()));
    QString error;
    if (!pos::saveSettings(m_settings, &error))
        ui::msgbox(error);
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
    const pos::LookupResult r = pos::lookupItem(code, m_pane, m_customerDiscount);
    if (!r.found) {
        ui::msgbox(r.message);
        m_inlookup = false;
        return false;
    }
    m_picture = r.picture;
    showPane();
    m_inlookup = false;
    return true;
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
    if (r.found)
        m_picture = r.picture;
    m_pane = p;
    m_lines.showInPane(row, m_pane);
    showPane();
}

void POS::updatecurrentitem()
{
    if (m_lines.selected() < 0)
        return;
    readPane();
    pos::calculateLine(m_pane);
    m_lines.updateSelected(pos::Lines::lineOf(m_pane));
    showLines();
    showPane();
}

void POS::percentdiscount()
{
    const std::optional<QString> percent = Password::askDiscount(this);
    if (percent && pos::readRate(*percent) > 0) {
        readPane();
        m_pane.discount = pos::moneyText(pos::percentOf(pos::readMoney(m_pane.price), pos::readRate(*percent)));
        pos::calculateLine(m_pane);
        if (m_lines.selected() >= 0)
            m_lines.updateSelected(pos::Lines::lineOf(m_pane));
        showLines();
        showPane();
    }
    EditField(2)->setFocus();
}

bool POS::lookupcustomer()
{
    const QString id = EditField(1)->text().trimmed();
    m_customerDiscount.clear();
    if (id.isEmpty() || id == QLatin1String("0")) {
        StaticText1(33)->setText(QString());
        return !id.isEmpty();
    }
    userlookup::UserRecord user;
    try {
        user = userlookup::find(id);
    } catch (...) {
        // Not "no such" customer: the look-up could not be made.
        StaticText1(33)->setText(QString());
        ui::tellCaught("customer look-up");
        return false;
    }
    if (!user.found) {
        StaticText1(33)->setText(QString());
        // A users database that could not be opened was said by the
        // database layer.
        if (user.opened)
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
    s.buyer = EditField(8)->text();
    s.contact = EditField(9)->text();
    s.jobRef = EditField(10)->text();
    s.jobNum = EditField(11)->text();
    s.operatorName = StaticText1(26)->text().section(QLatin1Char(':'), 1, 1).trimmed();
    s.moment = datastore::bookingnow();
    return s;
}

void POS::newtransaction(int resetonly, int forceinvoice)
{
    if (resetonly == 0)
        finish(forceinvoice);
    else
        resetscreen(0);
    EditField(2)->selectAll();
    EditField(2)->setFocus();
}

void POS::finish(int forceinvoice)
{
    pos::Sale s = sale();
    // Whatever the booking refuses is said before any money is taken.
    const pos::SaleOutcome tried = pos::checkSale(s);
    if (!tried.done) {
        for (const QString &m : tried.messages)
            ui::msgbox(m);
        return;
    }
    if (pos::takesTender(m_mode)) {
        const std::optional<Tender> tender = Payment::take(m_lines.totals().total, this);
        // An abandoned tender leaves the page, its mode and its number.
        if (!tender)
            return;
        s.card = tender->card;
        s.cash = tender->cash;
    }
    const pos::SaleOutcome done = pos::recordSale(s);
    for (const QString &m : done.messages)
        ui::msgbox(m);
    if (!done.done)
        return;

    // Printed once the transaction is recorded: a failure to print is
    // said (or asked about) by the printing, and the transaction stays
    // recorded.
    const pos::ReceiptValues printed = receiptValues(s);
    auto receipt = [&](const QString &kind) { pos::printreceipt(printed, kind); };
    const QString customer = s.customer;
    if (m_mode == pos::Mode::QuickQuote) {
        tilldocuments()->printDocument(3, customer);
    } else if (m_mode != pos::Mode::GoodsIn) {
        const bool receipts = m_mode != pos::Mode::Refund || prefs().Bool(QStringLiteral("refundreceipt"));
        if (receipts) {
            receipt(QString());
            if (prefs().Bool(QStringLiteral("copyreceipt")))
                receipt(QStringLiteral("Mercatto"));
        }
        if (prefs().Bool(QStringLiteral("receipt")))
            tilldocuments()->printDocument(0, customer);
        if (prefs().Bool(QStringLiteral("PrintInvoice")) || forceinvoice == 1)
            tilldocuments()->printDocument(1, customer);
        if (prefs().Bool(QStringLiteral("PrintAddressNote")))
            tilldocuments()->printDocument(2, customer);
    }
    if (m_mode == pos::Mode::Refund)
        setMode(pos::Mode::Sales);
    resetscreen(0);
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
    m_pane.saving.clear();
    m_picture = QImage();
    showLines();
    showPane();
    bool timed = false;
    const QDateTime due = itemlookup::proposeddue(datastore::bookingnow(), prefs().Text(QStringLiteral("loanperiod")),
                                                  prefs().Int(QStringLiteral("loanoptions")), true, &timed);
    EditField(7)->setText(bf::shortdate(due.date()));
    for (int n : {1, 8, 9, 10, 11})
        EditField(n)->clear();
    m_customerDiscount.clear();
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
    // The Print key is the till's own while it is the active window: a
    // field passes it on to the window.
    if (e->matches(QKeySequence::Print)) {
        printcurrentscreen();
        return;
    }
    if (e->key() == Qt::Key_F11) {
        Choose::instance()->showWithin(this);
        return;
    }
    // Escape does not close the till: Main Menu does.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

void POS::closeEvent(QCloseEvent *e)
{
    ++m_counter;
    QString error;
    if (!pos::saveCounter(m_counter, &error))
        ui::msgbox(error);
    if (mainwin::exists())
        mainwin::instance().dispctrl = 0;
    QDialog::closeEvent(e);
}

// ---- Links ----

namespace {

class NoTillDocuments : public TillDocuments {
public:
    void printDocument(int, const QString &) override {}
};

// The till as the booking engine, the record picker and the operator
// chooser reach it; with no till open they find nothing.
class TillLinks : public datastore::PointOfSale, public commondialogs::TillOperator {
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
    void setOperator(const QString &name) override
    {
        if (POS *t = POS::current())
            t->setOperator(name);
    }
};

} // namespace

wiring::Slot<TillDocuments> &tilldocuments()
{
    return wiring::slotOf<TillDocuments, NoTillDocuments, "poswin::TillDocuments">();
}

void installTill()
{
    static TillLinks links;
    datastore::pointofsale().install(&links);
    commondialogs::tilloperator().install(&links);
}

} // namespace poswin
