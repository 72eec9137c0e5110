// The till's windows as the program wires them: the tender's cash-register
// keys and balance, the discount and supervisor prompt, the till's files on
// a fresh folder, and one sale typed into the till and recorded (on SQLite
// files), in an English and a German locale.
#include "records/booking_fixture.h"

#include "app/menucommands.h"
#include "app/navigation.h"
#include "app/partlinks.h"
#include "devices/handheld/mobilewindow.h"
#include "pickers/listwindow.h"
#include "pos/files.h"
#include "uicommon/ButtonBox.h"
#include "pos/window/poswindow.h"
#include "pos/window/prompts.h"
#include "prefs/prefs.h"
#include "uicommon/CalBlock.h"
#include "uicommon/Choose.h"
#include "uitable/kinds.h"
#include "support/cupsjobs.h"
#include "pos/escposdecode.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

using namespace bookingtest;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class TillWindows : public Databases, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
        mainwin::destroyInstance();
        app::installMenuCommands();
        app::linkParts();
        setUpDatabases(0);
        if (HasFatalFailure())
            return;
        setPref("bookingmode", 8);
        setPref("vatrate", "20");
        setPref("loanperiod", "7");
        setPref("operators", "Sam\rKim");
        addUser("U1");
        init::numusers = 1;
        init::numitems = 2;
        // The main window's opening loads the preferences again.
        setPref("dispnumpre", "T");
        setPref("dispnumbody", "7");
        // What the main window's opening said about the test's bare support
        // folder is not the till's.
        rec.ui.clear();
        ASSERT_TRUE(exec(init::itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield7, itemfield29, itemfield31, "
                         "itemfield36) VALUES ('I1', 'Blue', 'Mug', 'IN', '5', '2.50', ''), "
                         "('I2', 'Tea', 'Pot', 'IN', '5', '5.00-3 for 2', '')"));
    }
    void TearDown() override
    {
        Choose::closeIfOpen();
        if (poswin::POS *t = poswin::POS::current())
            t->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QLocale::setDefault(QLocale::c());
        Databases::TearDown();
    }
    static void type(QWidget *w, const QString &text)
    {
        w->setFocus();
        QTest::keyClicks(w, text);
    }
    static void press(QWidget *w, Qt::Key k)
    {
        w->setFocus();
        QTest::keyClick(w, k);
    }
    // The window of that name shown over the till, once it is there.
    static void whenShown(const QString &name, std::function<void(QWidget *)> act)
    {
        QTimer::singleShot(0, [=] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == name && w->isVisible()) {
                    act(w);
                    // A window the keys did not close fails the test
                    // rather than waiting for ever.
                    if (w->isVisible()) {
                        ADD_FAILURE() << name.toStdString() << " stayed open";
                        static_cast<QDialog *>(w)->reject();
                    }
                    return;
                }
            }
            whenShown(name, act);
        });
    }
    QString tillFile(const QString &name) const { return support.path() + "/Personalities/" + name; }
};

TEST_P(TillWindows, TenderKeysComeInFromTheRight)
{
    poswin::Payment pay(pos::Money(1250), nullptr);
    pay.show();
    QStringList shown;
    for (QChar c : QStringLiteral("125")) {
        type(pay.cardField(), c);
        shown << pay.cardField()->text();
    }
    EXPECT_EQ(shown, (QStringList{"0.01", "0.12", "1.25"}));
    press(pay.cardField(), Qt::Key_Backspace);
    EXPECT_EQ(pay.cardField()->text(), "0.12");
    press(pay.cardField(), Qt::Key_Backspace);
    press(pay.cardField(), Qt::Key_Backspace);
    type(pay.cardField(), "2000");
    EXPECT_EQ(pay.balance()->text(), "-7.50");
    EXPECT_TRUE(pay.isVisible());
    for (int i = 0; i < 4; ++i)
        press(pay.cardField(), Qt::Key_Backspace);
    type(pay.cardField(), "750");
    EXPECT_EQ(pay.balance()->text(), "5.00");
    type(pay.cashField(), "x500");
    ASSERT_TRUE(pay.tender());
    EXPECT_EQ(pay.tender()->card, "7.50");
    EXPECT_EQ(pay.tender()->cash, "5.00");
    EXPECT_FALSE(pay.isVisible());
}

TEST_P(TillWindows, DiscountAndSupervisorPrompt)
{
    poswin::Password discount(poswin::Password::Kind::Discount, nullptr);
    discount.show();
    EXPECT_EQ(discount.prompt()->text(), "Enter Your % Discount");
    type(discount.entry(), "1a.-50");
    EXPECT_EQ(discount.entry()->text(), "150");
    press(discount.entry(), Qt::Key_Return);
    EXPECT_TRUE(discount.isVisible());  // above 100 the prompt stays
    discount.entry()->clear();
    type(discount.entry(), "007");
    press(discount.entry(), Qt::Key_Tab);
    EXPECT_EQ(discount.answer().value_or("<none>"), "7%");

    init::setsupervisor("boss");
    poswin::Password supervisor(poswin::Password::Kind::Supervisor, nullptr);
    supervisor.show();
    type(supervisor.entry(), " boss ");
    press(supervisor.entry(), Qt::Key_Enter);
    EXPECT_TRUE(supervisor.isVisible());  // the typed text is not trimmed
    supervisor.entry()->clear();
    type(supervisor.entry(), "boss");
    press(supervisor.entry(), Qt::Key_Return);
    EXPECT_EQ(init::superv, 1);
    EXPECT_FALSE(supervisor.isVisible());
}

// A day picked in the calendar is its answer; the till writes it into the
// due date in the short date form.
TEST_P(TillWindows, CalendarPick)
{
    poswin::calender cal(nullptr);
    cal.show();
    auto *block = cal.findChild<CalBlock *>("CalBlock1");
    ASSERT_TRUE(block);
    block->iddate2 = QDateTime(QDate(2026, 4, 2), QTime());
    Q_EMIT block->DateMade();
    EXPECT_EQ(cal.picked(), QDate(2026, 4, 2));
    EXPECT_FALSE(cal.isVisible());
}

// The till's "Batch Import" key with time stamps on: opening the reader's
// window changes nothing on the reader nor in the setting; a tick whose port
// will not open says so once, keeps the setting and leaves the box usable.
TEST_P(TillWindows, BatchImportKeepsTheTimeStampSetting)
{
    const QString missing = support.path() + "/no-such-port";
    struct Ports : kinds::SerialPorts {
        QStringList names;
        QStringList portNames() override { return names; }
    } ports;
    ports.names = {missing};
    wiring::Installing<kinds::SerialPorts> listed(kinds::serialPorts(), &ports);
    setPref("mobilereader", "Pellory I");
    setPref("pellory", missing);
    setPref("pellorytime", true);
    poswin::POS *till = poswin::POS::openFor("Book Out");
    ASSERT_TRUE(till);
    rec.ui.clear();
    auto *batchImport = till->single<ButtonBox>("crect1");
    ASSERT_TRUE(batchImport);
    QTest::mouseClick(batchImport, Qt::LeftButton, {}, QPoint(5, 5));
    handheld::mobilewindow *reader = handheld::mobilewindow::current();
    ASSERT_TRUE(reader);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_TRUE(init::prefsdictionary.Lookup("pellorytime", false).toBool());
    EXPECT_TRUE(reader->CheckBox1()->isChecked());
    EXPECT_TRUE(reader->CheckBox1()->isEnabled());

    QTest::mouseClick(reader->CheckBox1(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(messages(), QStringList{"Cannot open port"});
    EXPECT_TRUE(init::prefsdictionary.Lookup("pellorytime", false).toBool());
    EXPECT_TRUE(reader->CheckBox1()->isChecked());
    EXPECT_TRUE(reader->CheckBox1()->isEnabled());
    reader->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_P(TillWindows, FilesOnAFreshFolder)
{
    poswin::POS *till = poswin::POS::openFor("Book Out");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(bytesOf(tillFile("TamselPrefs")), QByteArray("\x01" "1"));
    EXPECT_TRUE(bytesOf(tillFile("SettingsPrefs")).startsWith("\x09" "A Company"));
    const QDate today = datastore::bookingnow().date();
    EXPECT_EQ(bytesOf(tillFile(pos::dayFileName("ReceiptsDB", today))),
              "Transaction Num,Date,Time,Quantity,ItemCode,Amount,Line Total,Vat Total\n");
    EXPECT_EQ(rows(init::logbase, "SELECT 1").size(), 1);
    EXPECT_EQ(till->EditField3(0)->text(), "A Company");
    till->EditField3(3)->setText("2");  // Blank Lines At End
    till->EditField3(4)->setText("7");  // Blank Lines At Start
    till->EditField3(0)->setText(QString(256, 'x'));
    rec.ui.clear();
    till->saveSettings();
    EXPECT_EQ(messages().size(), 1) << messages().join("\n").toStdString();
    EXPECT_TRUE(bytesOf(tillFile("SettingsPrefs")).startsWith("\x09" "A Company"));
    till->EditField3(0)->setText("Shop");
    till->saveSettings();
    const QStringList values = pos::unpackValues(bytesOf(tillFile("SettingsPrefs")), 6);
    EXPECT_EQ(values, (QStringList{"Shop", "Smallsville", "GB 123456789", "7", "2", "1"}));
    till->close();
    EXPECT_EQ(bytesOf(tillFile("TamselPrefs")), QByteArray("\x01" "2"));
}

// "Batch Import" opens the handheld reader's import window over the till on
// its in/out page, whose key books the reader's codes into the line list.
TEST_P(TillWindows, BatchImportOpensTheReadersInOutPage)
{
    poswin::POS *till = poswin::POS::openFor("Book Out");
    ASSERT_TRUE(till);
    auto *key = till->findChild<ButtonBox *>("crect1");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->geometry(), QRect(496, 664, 126, 22));
    ASSERT_EQ(handheld::mobilewindow::current(), nullptr);
    Q_EMIT key->Action();
    handheld::mobilewindow *reader = handheld::mobilewindow::current();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Canvas1()->value(), 1);
    EXPECT_TRUE(reader->isVisible());
    EXPECT_TRUE(reader->isModal());
    // A second press while it is open brings the same window.
    Q_EMIT key->Action();
    EXPECT_EQ(handheld::mobilewindow::current(), reader);
    reader->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    till->close();
}

// A sale typed into the till: the operator chosen, the customer looked up,
// two codes scanned (one twice), "=" and the tender; one row recorded, the
// page cleared under the next number.
TEST_P(TillWindows, OneSaleThroughTheTill)
{
    mainwin::dobuttons(61);  // Book Out
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    EXPECT_EQ(till->windowTitle(), "Korvane Mercatto - Sales");
    EXPECT_EQ(till->StaticText1(13)->text(), "Transaction ID: T8");
    ASSERT_TRUE(Choose::openWindow());
    Choose::openWindow()->BevelButton1_Action();
    EXPECT_EQ(till->StaticText1(26)->text(), "Operator: Sam");

    type(till->EditField(1), "U1");
    press(till->EditField(1), Qt::Key_Return);
    type(till->EditField(8), "O'Brien");
    // Codes no item has, whatever they hold, are looked up as values.
    for (const QString &code : {QString("I1' OR '1'='1"), QString("%"), QString("_"), QString("I\x01"), QString(200, '9')}) {
        rec.ui.clear();
        EXPECT_FALSE(till->scan(code));
        EXPECT_EQ(messages(), QStringList{"No such " + init::data1title}) << code.toStdString();
    }
    rec.ui.clear();
    EXPECT_EQ(till->lines().count(), 0);
    for (const char *code : {"I1", "I2", "I2", "I2"}) {
        type(till->EditField(2), code);
        press(till->EditField(2), Qt::Key_Return);
    }
    ASSERT_EQ(till->lines().count(), 2);
    EXPECT_EQ(till->ListBox1()->Cell(1, 2), "3");
    EXPECT_EQ(till->ListBox1()->Cell(1, 8), "2");
    EXPECT_EQ(till->ListBox1()->Cell(1, 6), "12.00");
    EXPECT_EQ(till->StaticText1(20)->text(), "15.00");
    EXPECT_EQ(till->StaticText1(28)->text(), "2.50");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();

    whenShown("Payment", [](QWidget *w) {
        auto *pay = static_cast<poswin::Payment *>(w);
        type(pay->cardField(), "1000");
        type(pay->cashField(), "500");
    });
    type(till->EditField(2), "=");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::logbase, "SELECT dispnum, data1, data, card, cash FROM transdata"),
              QStringList{"T8|Sam|Due|O'Brien|10.00|5.00"});
    EXPECT_EQ(rows(init::logbase, "SELECT itemid, units, dispnum FROM log ORDER BY itemid"),
              (QStringList{"I1|1|T8", "I2|3|T8"}));
    EXPECT_EQ(till->lines().count(), 0);
    EXPECT_EQ(till->StaticText1(13)->text(), "Transaction ID: T9");
    EXPECT_EQ(till->StaticText1(20)->text(), "0.00");
    EXPECT_TRUE(till->EditField(8)->text().isEmpty());
    EXPECT_TRUE(till->EditField(1)->text().isEmpty());

    // An abandoned tender leaves the page and records nothing.
    type(till->EditField(1), "U1");
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    whenShown("Payment", [](QWidget *w) { press(static_cast<poswin::Payment *>(w)->cardField(), Qt::Key_Escape); });
    rec.ui.clear();
    type(till->EditField(2), "=");
    EXPECT_EQ(count(init::logbase, "transdata"), 1);
    EXPECT_EQ(count(init::logbase, "log"), 2);
    EXPECT_EQ(till->lines().count(), 1);
    EXPECT_EQ(till->StaticText1(13)->text(), "Transaction ID: T9");

    // "/" asks a percentage and takes it off the line's unit price.
    whenShown("Password", [](QWidget *w) {
        auto *prompt = static_cast<poswin::Password *>(w);
        type(prompt->entry(), "10");
        press(prompt->entry(), Qt::Key_Return);
    });
    type(till->EditField(2), "/");
    EXPECT_EQ(till->EditField(6)->text(), "0.25");
    EXPECT_EQ(till->ListBox1()->Cell(0, 4), "0.25");
    EXPECT_EQ(till->ListBox1()->Cell(0, 6), "2.70");
}

// Each booking command opens the till in its mode.
TEST_P(TillWindows, ModesOfTheBookingCommands)
{
    const struct {
        const char *command, *title, *finish;
        int dispctrl;
        const char *top;
    } cases[] = {
        {"Book Out", "Korvane Mercatto - Sales", "Finish Transaction", 0, "Book Out"},
        {"Refund", "Korvane Mercatto - Refund", "Finish Refund", 0, "Book In"},
        {"Quick Quote", "Korvane Mercatto - Quick Quote", "Finish Transaction", 1, "Quick Quote"},
        {"Book Tickets", "Korvane Mercatto - Goods In", "Finish Transaction", 0, "Book Tickets"},
    };
    for (const auto &c : cases) {
        mainwin::instance().Toplabel()->setText(c.command);
        poswin::POS *till = poswin::POS::openFor(c.command);
        EXPECT_EQ(till->windowTitle(), c.title);
        EXPECT_EQ(till->StaticText1(34)->text(), c.finish) << c.command;
        EXPECT_EQ(mainwin::instance().dispctrl, c.dispctrl) << c.command;
        EXPECT_EQ(mainwin::instance().Toplabel()->text(), c.top);
        Choose::closeIfOpen();
        till->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The documents the till asks for, by kind.
class RecordedDocuments : public poswin::TillDocuments {
public:
    void printDocument(int kind, const QString &) override { kinds << kind; }
    QList<int> kinds;
};

// What the till prints reaches the receipt printer's raw queue: a sale's
// receipt and shop copy, the end-of-day report from the Total key, and the
// Print key (Ctrl+P) finishing the page with its invoice (a quick quote
// only once its quote lines are stored, found also under a number with an
// apostrophe).
TEST_P(TillWindows, ReceiptsReportAndThePrintKey)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxpos"))
        HX_MISSING("no test print scheduler with the queue hxpos");
    setPref("posprinter", "hxpos");
    setPref("copyreceipt", true);
    RecordedDocuments documents;
    poswin::tilldocuments().install(&documents);
    auto lines = [](const QByteArray &job) {
        const escposdecode::Job d = escposdecode::decode(job);
        EXPECT_TRUE(d.error.isEmpty()) << d.error.toStdString();
        return d.lines;
    };
    auto tender = [](const char *cash) {
        whenShown("Payment", [cash](QWidget *w) { type(static_cast<poswin::Payment *>(w)->cashField(), cash); });
    };

    mainwin::dobuttons(61);  // Book Out
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    Choose::openWindow()->BevelButton1_Action();
    type(till->EditField(1), "U1");
    press(till->EditField(1), Qt::Key_Return);
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    tender("300");
    type(till->EditField(2), "=");
    const QList<QByteArray> receipt = lines(queue.nextJob());
    EXPECT_EQ(receipt.value(0), "1    Blue Mug                  \t    #3.00");
    EXPECT_TRUE(receipt.contains(QByteArray(9, ' ') + "You were served by Sam")) << receipt.join('|').toStdString();
    EXPECT_TRUE(receipt.contains(QByteArray(8, ' ') + "2026-03-10 15:00 ID: T8")) << receipt.join('|').toStdString();
    EXPECT_EQ(lines(queue.nextJob()).value(0), QByteArray(13, ' ') + "Mercatto Copy");
    EXPECT_EQ(till->StaticText1(13)->text(), "Transaction ID: T9");

    QTest::keyClick(till, Qt::Key_F12);
    const QList<QByteArray> report = lines(queue.nextJob());
    EXPECT_TRUE(report.contains(QByteArray("Total Sales").leftJustified(21, ' ') + "\t\t    #3.00"))
        << report.join('|').toStdString();

    // Ctrl+P in Sales: finished, with the invoice.
    type(till->EditField(1), "U1");
    press(till->EditField(1), Qt::Key_Return);
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    tender("300");
    QApplication::setActiveWindow(till);
    QTest::keyClick(till->EditField(2), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(count(init::logbase, "transdata"), 2);
    EXPECT_EQ(documents.kinds, QList<int>{1});
    queue.nextJob();
    queue.nextJob();
    Choose::closeIfOpen();
    till->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A quick quote: nothing without stored quote lines.
    setPref("dispnumpre", "O'");
    mainwin::instance().Toplabel()->setText("Quick Quote");
    till = poswin::POS::openFor("Quick Quote");
    Choose::closeIfOpen();
    const QString number = till->StaticText1(13)->text().mid(16);
    type(till->EditField(1), "U1");
    press(till->EditField(1), Qt::Key_Return);
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    documents.kinds.clear();
    QApplication::setActiveWindow(till);
    QTest::keyClick(till->EditField(2), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(till->lines().count(), 1);
    EXPECT_TRUE(documents.kinds.isEmpty());
    ASSERT_TRUE(exec(init::logbase, "INSERT INTO quotes (dispnum, itemid) VALUES (?, 'I9')", {number}));
    QTest::keyClick(till->EditField(2), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(till->lines().count(), 0);
    EXPECT_EQ(documents.kinds, QList<int>{3});
    EXPECT_EQ(rows(init::logbase, "SELECT count(*) FROM quotes WHERE dispnum = ? AND itemid = 'I1'", {number}),
              QStringList{"1"});
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());

    // Without a transaction number the Print key does nothing.
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    documents.kinds.clear();
    init::prefsdictionary.Remove("dispnumbody");
    QTest::keyClick(till->EditField(2), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(till->lines().count(), 1);
    EXPECT_TRUE(documents.kinds.isEmpty());
    setPref("dispnumbody", "20");
    poswin::tilldocuments().install(nullptr);
}

// The entry fields' own keys: the quantity field hands its count to the
// pane, "*" goes to the pane's quantity, "+" to the line list, Tab in the
// customer field looks the customer up on the way past, a code not found
// stays selected, and Return in the due date adds the pane's item once more.
TEST_P(TillWindows, EntryFieldKeys)
{
    mainwin::dobuttons(61);
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    Choose::openWindow()->BevelButton1_Action();
    QApplication::setActiveWindow(till);

    type(till->EditField(1), "U1");
    press(till->EditField(1), Qt::Key_Tab);
    EXPECT_FALSE(till->StaticText1(33)->text().trimmed().isEmpty());
    type(till->EditField(1), "+");
    EXPECT_EQ(QApplication::focusWidget(), till->ListBox1());
    EXPECT_EQ(till->EditField(1)->text(), "U1");

    rec.ui.clear();
    type(till->EditField(2), "ZZ");
    press(till->EditField(2), Qt::Key_Return);
    EXPECT_EQ(till->EditField(2)->text(), "ZZ");
    EXPECT_EQ(till->EditField(2)->selectedText(), "ZZ");
    till->EditField(2)->clear();

    till->EditField(4)->setText("3");
    press(till->EditField(4), Qt::Key_Return);
    EXPECT_EQ(till->EditField(5)->text(), "3");
    EXPECT_EQ(QApplication::focusWidget(), till->EditField(2));
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    ASSERT_EQ(till->lines().count(), 1);
    type(till->EditField(2), "*");
    EXPECT_EQ(QApplication::focusWidget(), till->EditField(5));
    EXPECT_TRUE(till->EditField(2)->text().isEmpty());

    press(till->EditField(7), Qt::Key_Return);
    ASSERT_EQ(till->lines().count(), 2);
    EXPECT_EQ(till->lines().lines().at(1).code, "I1");
    EXPECT_EQ(QApplication::focusWidget(), till->EditField(2));
    press(till->EditField(7), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), till->EditField(2));
}

// A receipt the printer refuses after the sale is recorded: the question,
// and after No the sale stays recorded, the page is cleared and the number
// advanced.
TEST_P(TillWindows, APrintFailureAfterTheCommit)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxpos"))
        HX_MISSING("no test print scheduler with the queue hxpos");
    setPref("posprinter", "hxpos");
    ASSERT_EQ(testutil::run("cupsreject", {"hxpos"}), 0);
    mainwin::dobuttons(61);
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    Choose::openWindow()->BevelButton1_Action();
    type(till->EditField(1), "U1");
    press(till->EditField(1), Qt::Key_Return);
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    whenShown("Payment", [](QWidget *w) { type(static_cast<poswin::Payment *>(w)->cashField(), "300"); });
    type(till->EditField(2), "=");
    testutil::run("cupsaccept", {"hxpos"});
    EXPECT_EQ(rec.ui.questions(), QStringList{"Sending to printer failed check cables and power and try again?"});
    EXPECT_EQ(rows(init::logbase, "SELECT dispnum, cash FROM transdata"), QStringList{"T8|3.00"});
    EXPECT_EQ(till->lines().count(), 0);
    EXPECT_EQ(till->StaticText1(13)->text(), "Transaction ID: T9");
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());
}

// The till's picker buttons: the picker comes up modal over the modal till
// (not blocked behind it), and a pick of a customer is looked up, a pick of
// an item booked as if scanned.
TEST_P(TillWindows, PickersOverTheTill)
{
    // The databases' set-up took the till's links away again.
    poswin::installTill();
    mainwin::dobuttons(61);
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    Choose::openWindow()->BevelButton1_Action();
    // The pick once the picker is up (its list is filled before it shows).
    QTimer poll;
    std::function<void(pickers::ListWindow *)> pick;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        pickers::ListWindow *p = pickers::ListWindow::current();
        if (!p || !p->isVisible())
            return;
        poll.stop();
        // Modal itself, or the modal till would keep it from the mouse.
        EXPECT_EQ(QGuiApplication::modalWindow(), p->windowHandle());
        pick(p);
        if (pickers::ListWindow::current())
            pickers::ListWindow::current()->PushButton2()->push();
    });
    auto whenPicker = [&](std::function<void(pickers::ListWindow *)> f) {
        pick = f;
        poll.start(10);
    };
    whenPicker([](pickers::ListWindow *p) {
        p->ListBox1O()->setListIndex(0);
        p->PushButton1()->push();
    });
    till->single<ButtonBox>("Canvas6")->push();
    EXPECT_EQ(till->EditField(1)->text(), "U1") << messages().join("|").toStdString();
    EXPECT_FALSE(till->StaticText1(33)->text().trimmed().isEmpty());
    whenPicker([](pickers::ListWindow *p) {
        p->ListBox1()->setSelectedRows(true, {1});
        p->PushButton1()->push();
    });
    till->single<ButtonBox>("Canvas7")->push();
    ASSERT_EQ(till->lines().count(), 1);
    EXPECT_EQ(till->lines().lines().at(0).code, "I2");
    EXPECT_EQ(mainwin::instance().imposcre, 0);
    EXPECT_EQ(pickers::ListWindow::current(), nullptr);
}

// A sale typed on the X server's keyboard (xdotool) into the till: two
// codes, "=", the amount in the tender; a screenshot of the till is kept in
// the test's support folder (till.png).
using TillWindowsX11 = TillWindows;

TEST_P(TillWindowsX11, ASaleTypedOnTheKeyboard)
{
    mainwin::dobuttons(61);
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    Choose::openWindow()->BevelButton1_Action();
    till->EditField(1)->setText("U1");
    ASSERT_TRUE(till->lookupcustomer());
    till->activateWindow();
    till->EditField(2)->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(till));
    whenShown("Payment", [this](QWidget *w) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        static_cast<poswin::Payment *>(w)->cardField()->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::qWait(200);
        testutil::run("import", {"-window", "root", support.file("payment.png")});
        QProcess::execute("xdotool", {"type", "--delay", "30", "900"});
        QElapsedTimer t;
        t.start();
        while (w->isVisible() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    });
    for (const char *code : {"I1", "I2"}) {
        QProcess::execute("xdotool", {"type", "--delay", "30", code});
        QProcess::execute("xdotool", {"key", "Return"});
    }
    QElapsedTimer t;
    t.start();
    while (till->lines().count() < 2 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QByteArray focused;
    testutil::run("xdotool", {"getwindowfocus", "getwindowname"}, &focused);
    ASSERT_EQ(till->lines().count(), 2) << focused.toStdString() << " / "
                                        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
                                        << " [" << till->EditField(2)->text().toStdString() << "] " << messages().join("|").toStdString();
    EXPECT_EQ(till->StaticText1(20)->text(), "9.00");
    testutil::run("import", {"-window", "root", support.file("till.png")});
    QProcess::execute("xdotool", {"type", "="});
    t.restart();
    while (count(init::logbase, "transdata") == 0 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(rows(init::logbase, "SELECT dispnum, card, cash FROM transdata"), QStringList{"T8|9.00|0.00"});
    EXPECT_EQ(till->lines().count(), 0);
}

INSTANTIATE_TEST_SUITE_P(X11, TillWindowsX11, ::testing::Values("en_GB"),
                         [](const auto &) { return std::string("en"); });

INSTANTIATE_TEST_SUITE_P(Locales, TillWindows, ::testing::Values("en_GB", "de_DE"),
                         [](const auto &info) { return std::string(info.param).substr(0, 2); });

} // namespace
