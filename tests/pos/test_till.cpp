// The till's windows as the program wires them: the tender's cash-register
// keys and balance, the discount and supervisor prompt, the till's files on
// a fresh folder, and one sale typed into the till and recorded (on SQLite
// files), in an English and a German locale.
#include "records/booking_fixture.h"
#include "state/clock.h"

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
#include "platform/credentialstore.h"
#include "records/datastore.h"
#include "settings/settingswindow.h"
#include "thermaldriver/thermaldriver.h"
#include "uicommon/Tabbar.h"
#include "uicommon/CalBlock.h"
#include "uicommon/Choose.h"
#include "uitable/kinds.h"
#include "support/heldfile.h"
#include "support/cupsjobs.h"
#include "support/painted.h"
#include "pos/escposdecode.h"
#include "support/fakebundle.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QSet>
#include <QTextEdit>
#include <QApplication>
#include <QDir>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

using namespace bookingtest;

namespace {

// What a sale finished with "Print To Receipt Printer" ticked says when no
// receipt printer is chosen.
const QString noPrinter = QStringLiteral(
    "No receipt printer is chosen, so the receipt was not printed: choose one beside \"POS Printer\" on the "
    "Receipts tab of the settings");

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class TillWindows : public Databases, public ::testing::WithParamInterface<const char *> {
protected:
    // The database the till records into: the SQLite files here, the
    // MariaDB server where another station shares it.
    virtual int server() const { return 0; }
    // The program's bundled copy, as its start-up finds it.
    testutil::ProgramsBundle programsBundle;
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
        mainwin::destroyInstance();
        app::installMenuCommands();
        app::linkParts();
        setUpDatabases(server());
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
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield7, itemfield29, itemfield31, "
                         "itemfield36) VALUES ('I1', 'Blue', 'Mug', 'IN', '5', '2.50', ''), "
                         "('I2', 'Tea', 'Pot', 'IN', '5', '5.00-3 for 2', '')"));
    }
    void TearDown() override
    {
        ++s_generation;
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
    static inline int s_generation = 0;  // a test's waits end with it
    static void whenShown(const QString &name, std::function<void(QWidget *)> act)
    {
        QTimer::singleShot(0, [=, generation = s_generation] {
            if (generation != s_generation)
                return;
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

    // Keys typed where the window's focus is, one after the other, as a
    // keyboard sends them: "\r" Return, "\x03" Enter, "\t" Tab, "\x19"
    // Back-tab, "\b" Backspace, "\x1b" Escape, "\x1c" Left, "\x7f" Delete.
    static void keys(QWidget *window, const QString &typed)
    {
        for (QChar c : typed) {
            QWidget *to = window->focusWidget() ? window->focusWidget() : window;
            switch (c.unicode()) {
            case '\r': QTest::keyClick(to, Qt::Key_Return); break;
            case 3: QTest::keyClick(to, Qt::Key_Enter); break;
            case '\t': QTest::keyClick(to, Qt::Key_Tab); break;
            case 25: QTest::keyClick(to, Qt::Key_Backtab); break;
            case '\b': QTest::keyClick(to, Qt::Key_Backspace); break;
            case 27: QTest::keyClick(to, Qt::Key_Escape); break;
            case 28: QTest::keyClick(to, Qt::Key_Left); break;
            case 127: QTest::keyClick(to, Qt::Key_Delete); break;
            default: QTest::keyClick(to, c.toLatin1()); break;
            }
        }
    }
    // The window the X server's keyboard and mouse go to, as the operator's
    // would: focus and selection follow only in an active window.
    static void active(QWidget *w)
    {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << w->objectName().toStdString();
    }
    // A click on one of the till's keys or small buttons.
    static void clickKey(poswin::POS *till, const char *name)
    {
        QWidget *k = till->single<QWidget>(name);
        ASSERT_TRUE(k) << name;
        QTest::mouseClick(k, Qt::LeftButton, {}, k->rect().center());
    }
    // A click into a field, as the operator moves there.
    static void clickInto(QWidget *w)
    {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            w = area->viewport();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 4, w->height() / 2));
        QCoreApplication::processEvents();
    }
    // The till from the booking page's Book Out, its operator chosen and
    // the customer U1 looked up.
    poswin::POS *openSale()
    {
        mainwin::dobuttons(61);
        // The main window's opening lists the thermal queues while it
        // shows, through the one yield; a test types faster than any user,
        // so it lets that listing end first (its yield holds the field's
        // select-all after a click until it has ended).
        ThermalDriver::installedPrinters();
        poswin::POS *till = poswin::POS::current();
        if (!till)
            return nullptr;
        Choose::openWindow()->BevelButton1_Action();
        active(till);
        clickInto(till->EditField(1));
        keys(till, "U1\r");
        return till;
    }
    // Finishes the sale with "=" and tenders the amount typed in the
    // payment window (keyed from the right, as the card amount takes it).
    void finishSale(poswin::POS *till, const QString &tendered)
    {
        whenShown("Payment", [tendered](QWidget *w) {
            active(w);
            keys(w, tendered + "\r\r");
        });
        clickInto(till->EditField(2));
        rec.ui.clear();
        keys(till, "=");
    }
    // The customer put right as U1 and the transaction finished with the
    // finish key, 3.00 tendered in cash.
    void finishForU1(poswin::POS *till)
    {
        clickInto(till->EditField(1));
        QTest::keyClick(till->EditField(1), Qt::Key_A, Qt::ControlModifier);
        keys(till, "U1\r");
        whenShown("Payment", [](QWidget *w) {
            active(w);
            keys(w, "\t300\r");
        });
        clickKey(till, "RoundRectangle8");
    }
    // The till closed and I1 back on the shelf, five in stock, for the next
    // case of a table.
    void closeAndRestock(poswin::POS *till)
    {
        till->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const char *reset : {"DELETE FROM transdata", "DELETE FROM log", "DELETE FROM curlist"})
            ASSERT_TRUE(exec(init::dbNames.logbase, reset));
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield29 = '5', itemfield7 = 'IN' WHERE itemfield0 = 'I1'"));
    }
    static QString cells(poswin::POS *till, int row, std::initializer_list<int> columns)
    {
        QStringList c;
        for (int col : columns)
            c << till->ListBox1()->Cell(row, col);
        return c.join('|');
    }
    // The name of the control with the focus in a window: "EditField5",
    // "ListBox1"...
    static QString focusOf(QWidget *window)
    {
        QWidget *f = window->focusWidget();
        return f ? f->objectName() : QStringLiteral("<none>");
    }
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
    // An exact tender waits for its Return in the cash amount.
    EXPECT_TRUE(pay.isVisible());
    press(pay.cashField(), Qt::Key_Return);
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
    EXPECT_TRUE(discount.isVisible());  // above 100 the prompt stays, and says why
    EXPECT_EQ(messages(), QStringList{"A discount cannot be more than 100%."});
    EXPECT_EQ(discount.entry()->selectedText(), "150");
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
    const QDate today = label::now().date();
    EXPECT_EQ(bytesOf(tillFile(pos::dayFileName("ReceiptsDB", today))),
              "Transaction Num,Date,Time,Quantity,ItemCode,Amount,Line Total,Vat Total\n");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT 1").size(), 1);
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

// The till's counter or settings file there but failing as it is read (a
// disk or share giving an input/output error; /proc/self/mem fails so at
// its start): the till opened from the booking page's Book Out says which,
// where it went on as if the file were empty.
TEST_P(TillWindows, AFileThatFailsAsItIsReadIsSaid)
{
    ASSERT_TRUE(QDir().mkpath(support.path() + "/Personalities"));
    for (const char *name : {"TamselPrefs", "SettingsPrefs"}) {
        SCOPED_TRACE(name);
        for (const char *other : {"TamselPrefs", "SettingsPrefs"})
            QFile::remove(tillFile(other));
        ASSERT_TRUE(QFile::link("/proc/self/mem", tillFile(name)));
        rec.ui.clear();
        mainwin::dobuttons(61);
        QFile::remove(tillFile(name));
        ASSERT_TRUE(poswin::POS::current());
        EXPECT_EQ(messages().value(0), "\"" + QString(name) + "\" could not be read: Input/output error")
            << messages().join("\n").toStdString();
        Choose::closeIfOpen();
        poswin::POS::current()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Settings an older till wrote in Mac Roman: read as that, shown, and saved
// again without a word, in UTF-8 where that fits the length byte, else in
// the bytes they were.
TEST_P(TillWindows, SettingsAnOlderTillWroteAreReadAndSavedAgain)
{
    const QByteArray accents(200, '\x8E'); // "é" in Mac Roman, 200 times
    const struct {
        QByteArray heading;
        QString shown;
        QByteArray saved; // the heading's bytes after the save
    } cases[] = {
        {"Caf\x8E Ren\x8E", QString::fromUtf8("Café René"), "Caf\xC3\xA9 Ren\xC3\xA9"},
        {accents, QString(200, QChar(0xE9)), accents},
        {QByteArray(255, '\xA5'), QString(255, QChar(0x2022)), QByteArray(255, '\xA5')},
        // Valid UTF-8 stays UTF-8.
        {"Caf\xC3\xA9", QString::fromUtf8("Café"), "Caf\xC3\xA9"},
    };
    ASSERT_TRUE(QDir().mkpath(support.path() + "/Personalities"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.heading.toStdString());
        const QByteArray rest = "\x0bSmallsville\x0cGB 123456789\x01" "2\x01" "7\x01" "1";
        const QByteArray file = char(quint8(c.heading.size())) + c.heading + rest;
        {
            QFile f(tillFile("SettingsPrefs"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        rec.ui.clear();
        poswin::POS *till = poswin::POS::openFor("Book Out");
        ASSERT_TRUE(till);
        EXPECT_EQ(till->EditField3(0)->text(), c.shown);
        till->saveSettings();
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(bytesOf(tillFile("SettingsPrefs")), char(quint8(c.saved.size())) + c.saved + rest);
        till->close();
    }
}

// The blank-line counts typed on the receipt settings page and saved: the
// file holds whole numbers, and the page shows the numbers saved, not
// what was typed.
TEST_P(TillWindows, TheBlankLineCountsShowWhatWasSaved)
{
    const struct {
        const char *typed;
        const char *saved;
    } cases[] = {{"abc", "0"}, {"3 lines", "3"}, {"-2", "0"}, {"2.7", "2"}, {"12", "12"}};
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    QTest::keyClick(till->EditField(2), Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_EQ(till->page(), 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        for (int index : {3, 4}) {
            clickInto(till->EditField3(index));
            QTest::keyClick(till->EditField3(index), Qt::Key_A, Qt::ControlModifier);
            keys(till, c.typed);
        }
        clickKey(till, "PushButton5");
        EXPECT_EQ(till->EditField3(3)->text(), c.saved);
        EXPECT_EQ(till->EditField3(4)->text(), c.saved);
        const QByteArray file = bytesOf(tillFile("SettingsPrefs"));
        const QByteArray count = char(quint8(qstrlen(c.saved))) + QByteArray(c.saved);
        EXPECT_TRUE(file.endsWith(count + count + "\x01" "1")) << file.toStdString();
    }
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

// The reader's "Book In/Out Items" from the till's "Batch Import": ids typed
// into the reader's scan box, one per line, become the sale's lines, looked
// up as a code typed into the till is (an unknown code says so and the run
// goes on); the sale tendered books them.
TEST_P(TillWindows, BatchImportBooksTheScansIntoTheSale)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    rec.ui.clear();
    clickKey(till, "crect1");
    handheld::mobilewindow *reader = handheld::mobilewindow::current();
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->Canvas1()->value(), 1);
    active(reader);
    clickInto(reader->EditField1());
    keys(reader, "I1\rZZ\rI2\r\rI2\rI1,x\rI2");
    // Return in the scan box makes a new line: the window stays open.
    ASSERT_EQ(handheld::mobilewindow::current(), reader);
    EXPECT_EQ(reader->scanList(), "I1\rZZ\rI2\r\rI2\rI1,x\rI2");
    QPointer<handheld::mobilewindow> open(reader);
    QTest::mouseClick(reader->Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(open);
    EXPECT_EQ(messages(), (QStringList{"No such " + init::data1title, "No such " + init::data1title}));
    ASSERT_EQ(till->lines().count(), 2);
    EXPECT_EQ(cells(till, 0, {0, 2}), "I1|1");
    EXPECT_EQ(cells(till, 1, {0, 2, 6}), "I2|3|12.00");
    EXPECT_TRUE(till->EditField(2)->text().isEmpty());
    EXPECT_EQ(till->EditField(4)->text(), "1");
    EXPECT_EQ(till->StaticText1(20)->text(), "15.00");
    rec.ui.clear();
    whenShown("Payment", [](QWidget *w) {
        auto *pay = static_cast<poswin::Payment *>(w);
        type(pay->cashField(), "1500");
        press(pay->cashField(), Qt::Key_Return);
    });
    active(till);
    clickInto(till->EditField(2));
    keys(till, "=");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units, dispnum FROM log ORDER BY itemid"),
              (QStringList{"I1|1|T8", "I2|3|T8"}));
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT dispnum, cash FROM transdata"), QStringList{"T8|15.00"});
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
    // A no-break space typed to hold two words together is stored as typed,
    // where the invoice printed from the row shows it.
    type(till->EditArea(8), QString::fromUtf8("O'Brien\u00a0& Sons"));
    type(till->EditArea(9), QString::fromUtf8("Ann\u00a0Lee"));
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
        press(pay->cashField(), Qt::Key_Return);
    });
    type(till->EditField(2), "=");
    // The fresh till prints to the receipt printer, and none is chosen here.
    EXPECT_EQ(messages(), QStringList{noPrinter});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT dispnum, data1, data2, data, card, cash FROM transdata"),
              QStringList{QString::fromUtf8("T8|Sam|Ann\u00a0Lee|Due|O'Brien\u00a0& Sons|10.00|5.00")});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units, dispnum FROM log ORDER BY itemid"),
              (QStringList{"I1|1|T8", "I2|3|T8"}));
    EXPECT_EQ(till->lines().count(), 0);
    EXPECT_EQ(till->StaticText1(13)->text(), "Transaction ID: T9");
    EXPECT_EQ(till->StaticText1(20)->text(), "0.00");
    EXPECT_TRUE(till->EditArea(8)->toPlainText().isEmpty());
    EXPECT_TRUE(till->EditField(1)->text().isEmpty());

    // An abandoned tender leaves the page and records nothing.
    type(till->EditField(1), "U1");
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    whenShown("Payment", [](QWidget *w) { press(static_cast<poswin::Payment *>(w)->cardField(), Qt::Key_Backtab); });
    rec.ui.clear();
    type(till->EditField(2), "=");
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 1);
    EXPECT_EQ(count(init::dbNames.logbase, "log"), 2);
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

// Another station on the same data folder holds the log file in a write
// transaction for two seconds while a sale is tendered: the sale waits its
// turn and is recorded once the station lets go, not refused at once (the
// till reads the log for a free number before it writes there, and SQLite
// answers such a write busy without waiting).
TEST_P(TillWindows, ASaleWhileAnotherStationBrieflyHoldsTheLogWaitsItsTurn)
{
    mainwin::dobuttons(61);  // Book Out
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    ASSERT_TRUE(Choose::openWindow());
    Choose::openWindow()->BevelButton1_Action();
    type(till->EditField(1), "U1");
    press(till->EditField(1), Qt::Key_Return);
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    ASSERT_EQ(till->lines().count(), 1);
    rec.ui.clear();
    // The station takes the file while the payment is asked, after the
    // till has tried the sale's lines and before it records them.
    std::optional<testutil::HeldFile> station;
    QElapsedTimer took;
    whenShown("Payment", [&](QWidget *w) {
        station.emplace(databaseutils::localdbpath(init::dbNames.logbase), 2);
        auto *pay = static_cast<poswin::Payment *>(w);
        type(pay->cashField(), "300");
        took.start();
        press(pay->cashField(), Qt::Key_Return);
    });
    type(till->EditField(2), "=");
    ASSERT_TRUE(station && station->held);
    EXPECT_GE(took.elapsed(), 1000);
    EXPECT_EQ(messages(), QStringList{noPrinter});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT dispnum, cash FROM transdata"), QStringList{"T8|3.00"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units, dispnum FROM log"), QStringList{"I1|1|T8"});
    EXPECT_EQ(till->lines().count(), 0);
}

// A read-only database takes no sale: finishing one says so before any
// money is asked, and nothing is recorded.
TEST_P(TillWindows, AReadOnlyDatabaseTakesNoSale)
{
    setPref("readonly", true);
    mainwin::dobuttons(61);  // Book Out
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    ASSERT_TRUE(Choose::openWindow());
    Choose::openWindow()->BevelButton1_Action();
    type(till->EditField(1), "U1");
    press(till->EditField(1), Qt::Key_Return);
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    ASSERT_EQ(till->lines().count(), 1);
    rec.ui.clear();
    bool asked = false;
    whenShown("Payment", [&asked](QWidget *w) {
        asked = true;
        press(static_cast<poswin::Payment *>(w)->cardField(), Qt::Key_Backtab);
    });
    type(till->EditField(2), "=");
    EXPECT_FALSE(asked);
    EXPECT_EQ(messages(), QStringList{"This database is read only"});
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 0);
    EXPECT_EQ(count(init::dbNames.logbase, "log"), 0);
    EXPECT_EQ(till->lines().count(), 1);
}

// An item's price is typed on its page in the user's own form and stored
// as typed ("12,50" in Germany): the till charges that amount, with the
// item's discount and the VAT on it. Each sale is tendered exactly, which the payment window takes only
// when the total is what the till asks.
TEST_P(TillWindows, PricesWrittenInTheLocalFormAreCharged)
{
    const bool comma = QLocale().decimalPoint() == QLatin1String(",");
    // The texts with "," where the locale writes decimals so.
    auto local = [comma](const char *text) {
        QString t = QString::fromUtf8(text);
        return comma ? t.replace(QLatin1Char('.'), QLatin1Char(',')) : t;
    };
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield7, itemfield29, itemfield31, "
                     "itemfield36) VALUES ('P1', 'Saw', '', 'IN', '9', ?, ''), ('P2', 'File', '', 'IN', '9', ?, ''), "
                     "('P3', 'Rasp', '', 'IN', '9', ?, ''), ('P4', 'Lathe', '', 'IN', '9', ?, ''), "
                     "('P5', 'Plane', '', 'IN', '9', ?, '')",
                     {local("12.50"), local("12.50-10%"), local("12.50-0.50"),
                      // With the thousands grouped as the user writes them.
                      comma ? QStringLiteral("1.200,50") : QStringLiteral("1,200.50"),
                      // Kept with an exponent: fifteen, as a report sums it.
                      local("1.5e1")}));
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    const struct {
        const char *entry;
        const char *discount, *linePrice;
    } cases[] = {
        {"P1", "", "15.00"},       // 12.50 and 20 % VAT
        {"P2", "1.25", "13.50"},   // 10 % off
        {"P3", "0.50", "14.40"},   // 0.50 off
        {"P4", "", "1440.60"},     // 1200.50, not 1.20
        {"P5", "", "18.00"},       // 15.00, not 1.50
    };
    for (const auto &c : cases) {
        const QString entry = local(c.entry);
        const std::string what = entry.toStdString();
        rec.ui.clear();
        type(till->EditField(2), entry);
        press(till->EditField(2), Qt::Key_Return);
        EXPECT_TRUE(messages().isEmpty()) << what << ": " << messages().join("\n").toStdString();
        ASSERT_EQ(till->lines().count(), 1) << what;
        EXPECT_EQ(cells(till, 0, {4, 6}), QString("%1|%2").arg(c.discount, c.linePrice)) << what;
        EXPECT_EQ(till->StaticText1(20)->text(), QString::fromLatin1(c.linePrice)) << what;
        finishSale(till, QString::fromLatin1(c.linePrice).remove(QLatin1Char('.')));
        EXPECT_EQ(messages(), QStringList{noPrinter}) << what;
        EXPECT_EQ(count(init::dbNames.logbase, "transdata"), &c - cases + 1) << what;
        EXPECT_EQ(till->lines().count(), 0) << what;
        clickInto(till->EditField(1));
        keys(till, "U1\r");
    }
}

// A price kept with its currency's sign, as a shelf or an invoice writes it,
// is charged as that amount; a price written below zero is refused when its
// code is entered (a refund has its own key), never sold at 0.00; the price
// keys go on from the amount; and a standard VAT rate saved with its "%"
// shows once.
TEST_P(TillWindows, PricesWithTheirCurrencySign)
{
    const bool comma = QLocale().decimalPoint() == QLatin1String(",");
    auto local = [comma](const char *text) {
        QString t = QString::fromUtf8(text);
        return comma ? t.replace(QLatin1Char('.'), QLatin1Char(',')) : t;
    };
    setPref("vatrate", "20%");
    const struct {
        const char *code, *price, *linePrice;  // no line price: refused
    } cases[] = {
        {"C1", "€3.00", "3.60"},
        {"C2", "£3.00", "3.60"},
        {"C3", "$ 3.00", "3.60"},
        {"C4", "3.00 €", "3.60"},
        {"C5", "€3.00-10%", "3.24"},
        {"C6", "-3.00", nullptr},
        {"C7", "€-3.00", nullptr},
        {"C8", "-£3.00", nullptr},
    };
    for (const auto &c : cases)
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield7, itemfield29, itemfield31, "
                         "itemfield36) VALUES (?, 'Cup', '', 'IN', '9', ?, '')",
                         {QString::fromLatin1(c.code), local(c.price)}));
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    int booked = 0;
    for (const auto &c : cases) {
        const std::string what = local(c.price).toStdString();
        rec.ui.clear();
        type(till->EditField(2), c.code);
        press(till->EditField(2), Qt::Key_Return);
        if (!c.linePrice) {
            EXPECT_EQ(messages(), QStringList{QString("The price of %1 is below zero (\"%2\"), so it cannot be sold: "
                                                      "take a refund with the Refund key")
                                                  .arg(c.code, local(c.price))})
                << what;
            EXPECT_EQ(till->lines().count(), booked) << what;
            continue;
        }
        EXPECT_TRUE(messages().isEmpty()) << what << ": " << messages().join("\n").toStdString();
        ASSERT_EQ(till->lines().count(), ++booked) << what;
        EXPECT_EQ(till->ListBox1()->Cell(booked - 1, 6), c.linePrice) << what;
        EXPECT_EQ(till->StaticText1(52)->text(), "20%") << what;
    }
    // The price keys go on from the amount the item's text reads as: the
    // last digit dropped and keyed again, the line is what it was.
    clickInto(till->EditField(12));
    keys(till, "\b");
    EXPECT_EQ(till->EditField(12)->text(), "0.30");
    keys(till, "0\r");
    EXPECT_EQ(cells(till, 4, {3, 6}), "3.00|3.24");
    EXPECT_EQ(till->StaticText1(20)->text(), "17.64");
    finishSale(till, "1764");
    EXPECT_EQ(messages(), QStringList{noPrinter});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT card FROM transdata"), QStringList{"17.64"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT COUNT(*) FROM log WHERE dispnum = 'T8'"), QStringList{"5"});
}

// The operator asked again, with F11 or the "New Operator" key: the name
// chosen is the till's operator; Escape leaves the one before.
TEST_P(TillWindows, TheOperatorAskedAgainBecomesTheTills)
{
    mainwin::dobuttons(61);  // Book Out
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    ASSERT_TRUE(Choose::openWindow());
    Choose::openWindow()->BevelButton1_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(till->StaticText1(26)->text(), "Operator: Sam");
    const struct {
        const char *name;
        std::function<void()> ask;
        std::vector<Qt::Key> keys;  // typed into the chooser's list
        const char *shown;
    } cases[] = {
        {"F11, Down, Return", [&] { press(till->EditField(2), Qt::Key_F11); }, {Qt::Key_Down, Qt::Key_Return},
         "Operator: Kim"},
        {"New Operator, Escape", [&] { clickKey(till, "RoundRectangle13"); }, {Qt::Key_Escape}, "Operator: Kim"},
        {"New Operator, Return", [&] { clickKey(till, "RoundRectangle13"); }, {Qt::Key_Return}, "Operator: Sam"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.ask();
        Choose *chooser = Choose::openWindow();
        ASSERT_TRUE(chooser);
        for (Qt::Key k : c.keys)
            QTest::keyClick(chooser->PopupMenu1(), k);
        EXPECT_EQ(Choose::openWindow(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(till->StaticText1(26)->text(), c.shown);
    }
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

// The text of a page printer's job (a PDF), as pdftotext reads it.
QByteArray pdfText(const QByteArray &job)
{
    EXPECT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("job.pdf");
    QByteArray text;
    EXPECT_TRUE(testutil::writeFile(pdf, job));
    EXPECT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
    return text;
}

// No page job comes within half a second; one that does is named by its text.
void expectNoJob(testutil::CupsQueue &pages)
{
    const QByteArray job = pages.nextJob(500);
    EXPECT_TRUE(job.isEmpty()) << "a job came: " << (job.startsWith("%PDF") ? pdfText(job) : job.left(200)).toStdString();
}

// What the till prints reaches the receipt printer's raw queue: a sale's
// receipt and shop copy, the end-of-day report from the Total key, and the
// Print key (Ctrl+P) finishing the page with its invoice, which the page
// printer's queue receives from the shipped layout for the sale's number (a
// quick quote's quotation only once its quote lines are stored, found also
// under a number with an apostrophe).
TEST_P(TillWindows, ReceiptsReportAndThePrintKey)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxpos"))
        HX_MISSING("no test print scheduler with the queue hxpos");
    setPref("posprinter", "hxpos");
    setPref("copyreceipt", true);
    testutil::CupsQueue pages;
    if (!pages.open("hxraw"))
        HX_MISSING("no test print scheduler with the queue hxraw");
    setPref("defaultprinter", "hxraw");
    setPref("hideprintdialog", true);
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_FALSE(templates.isEmpty());
    for (const char *name : {"Invoice", "Quotation"}) {
        QFile::remove(templates + "/" + name);
        ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/" + name,
                                templates + "/" + name))
            << name;
    }
    auto lines = [](const QByteArray &job) {
        const escposdecode::Job d = escposdecode::decode(job);
        EXPECT_TRUE(d.error.isEmpty()) << d.error.toStdString();
        return d.lines;
    };
    auto tender = [](const char *cash) {
        whenShown("Payment", [cash](QWidget *w) {
            type(static_cast<poswin::Payment *>(w)->cashField(), cash);
            press(static_cast<poswin::Payment *>(w)->cashField(), Qt::Key_Return);
        });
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
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 2);
    const QByteArray invoice = pdfText(pages.nextJob());
    EXPECT_TRUE(invoice.contains("Invoice T9")) << invoice.toStdString();
    EXPECT_TRUE(invoice.contains("I1")) << invoice.toStdString();
    expectNoJob(pages);
    queue.nextJob();
    queue.nextJob();

    // Ctrl+P with the focus back in the pane's discount, just keyed there:
    // the same finish and invoice.
    type(till->EditField(1), "U1");
    press(till->EditField(1), Qt::Key_Return);
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    clickInto(till->EditField(6));
    keys(till, "10\r");
    clickInto(till->EditField(6));
    tender("288");
    QApplication::setActiveWindow(till);
    QTest::keyClick(till->EditField(6), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 3);
    EXPECT_EQ(till->lines().count(), 0);
    EXPECT_TRUE(pdfText(pages.nextJob()).contains("Invoice T10"));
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
    QApplication::setActiveWindow(till);
    QTest::keyClick(till->EditField(2), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(till->lines().count(), 1);
    expectNoJob(pages);
    ASSERT_TRUE(exec(init::dbNames.logbase, "INSERT INTO quotes (dispnum, itemid) VALUES (?, 'I9')", {number}));
    QTest::keyClick(till->EditField(2), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(till->lines().count(), 0);
    const QByteArray quotation = pdfText(pages.nextJob());
    EXPECT_TRUE(quotation.contains("Quotation " + number.toUtf8())) << quotation.toStdString();
    EXPECT_TRUE(quotation.contains("I9")) << quotation.toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT count(*) FROM quotes WHERE dispnum = ? AND itemid = 'I1'", {number}),
              QStringList{"1"});
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());

    // Without a transaction number the Print key does nothing.
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    init::prefsdictionary.Remove("dispnumbody");
    QTest::keyClick(till->EditField(2), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(till->lines().count(), 1);
    expectNoJob(pages);
    setPref("dispnumbody", "20");
}

// A sale rung up before midnight and tendered after it is the new day's:
// its row, its receipt's date line and that day's report agree.
TEST_P(TillWindows, ASaleTenderedAfterMidnightIsTheNewDays)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxpos"))
        HX_MISSING("no test print scheduler with the queue hxpos");
    setPref("posprinter", "hxpos");
    setPref("copyreceipt", false);
    // A Sunday night: the tender is taken on Monday, in the next week.
    QDateTime at(QDate(2026, 3, 15), QTime(23, 59, 50));
    testutil::setClock([&at] { return at; });
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I1\r");
    whenShown("Payment", [&at](QWidget *w) {
        at = QDateTime(QDate(2026, 3, 16), QTime(0, 0, 10));
        active(w);
        keys(w, "300\r\r");
    });
    clickInto(till->EditField(2));
    rec.ui.clear();
    keys(till, "=");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT date FROM transdata"), QStringList{"2026-03-16"});
    const escposdecode::Job receipt = escposdecode::decode(queue.nextJob());
    EXPECT_TRUE(receipt.lines.contains(QByteArray(8, ' ') + "2026-03-16 00:00 ID: T8"))
        << receipt.lines.join('|').toStdString();
    QTest::keyClick(till, Qt::Key_F12);
    const escposdecode::Job report = escposdecode::decode(queue.nextJob());
    for (const char *label : {"Total Sales", "Total Weeks Sales"})
        EXPECT_TRUE(report.lines.contains(QByteArray(label).leftJustified(21, ' ') + "\t\t    #3.00"))
            << label << ": " << report.lines.join('|').toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// A line's VAT is the VAT its price holds, taken once on the line's whole
// amount, so the goods (the total less VAT) are the items' prices without
// VAT however many units a line holds: on the till's totals, on the
// receipt and in the tender recorded. Items at 0.99 and 0.01, VAT 20 %.
TEST_P(TillWindows, TheGoodsAreThePricesWithoutTheirVat)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxpos"))
        HX_MISSING("no test print scheduler with the queue hxpos");
    setPref("posprinter", "hxpos");
    setPref("copyreceipt", false);
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield7, itemfield29, itemfield31, "
                     "itemfield36) VALUES ('R1', 'Wing', 'Nut', 'IN', '100', '0.99', ''), "
                     "('R2', 'Tack', '', 'IN', '100', '0.01', '')"));
    // A total line of the receipt as the printer's decoder reads it.
    auto totalLine = [](const char *label, const QString &amount) {
        return QByteArray(label).leftJustified(21, ' ') + "\t\t" + ("#" + amount.toLatin1()).rightJustified(9, ' ');
    };
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    const struct {
        const char *scans;  // entry quantity and code, scan after scan
        const char *goods, *vat, *total;
    } cases[] = {
        {"10 R1", "9.90", "1.98", "11.88"},
        {"10 R1 1 R1", "10.89", "2.18", "13.07"},  // 0.99 and its 0.20 VAT added
        {"3 R2", "0.03", "0.01", "0.04"},
        {"3 R2 2 R1", "2.01", "0.41", "2.42"},
    };
    for (const auto &c : cases) {
        const std::string what = c.scans;
        const QStringList scans = QString::fromLatin1(c.scans).split(' ');
        for (int i = 0; i + 1 < scans.size(); i += 2) {
            till->EditField(4)->clear();
            type(till->EditField(4), scans.at(i));
            press(till->EditField(4), Qt::Key_Return);
            type(till->EditField(2), scans.at(i + 1));
            press(till->EditField(2), Qt::Key_Return);
        }
        EXPECT_EQ(till->StaticText1(4)->text(), QString(c.goods)) << what;
        EXPECT_EQ(till->StaticText1(28)->text(), QString(c.vat)) << what;
        EXPECT_EQ(till->StaticText1(20)->text(), QString(c.total)) << what;
        const QString number = till->StaticText1(13)->text().mid(16);
        finishSale(till, QString::number(QString::fromLatin1(c.total).remove(QLatin1Char('.')).toInt()));
        EXPECT_TRUE(messages().isEmpty()) << what << ": " << messages().join("\n").toStdString();
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT card FROM transdata WHERE dispnum = ?", {number}),
                  QStringList{c.total})
            << what;
        const escposdecode::Job receipt = escposdecode::decode(queue.nextJob());
        EXPECT_TRUE(receipt.error.isEmpty()) << what << ": " << receipt.error.toStdString();
        for (const QByteArray &line : {totalLine("Goods", c.goods), totalLine("VAT", c.vat), totalLine("Total", c.total)})
            EXPECT_TRUE(receipt.lines.contains(line)) << what << ": " << receipt.lines.join('|').toStdString();
        clickInto(till->EditField(1));
        keys(till, "U1\r");
    }
}

// A line of ten thousand units prints its quantity whole and keeps its
// amount in the totals' column: the description gives up the place.
TEST_P(TillWindows, AFiveFigureQuantityKeepsTheAmountOnItsLine)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxpos"))
        HX_MISSING("no test print scheduler with the queue hxpos");
    setPref("posprinter", "hxpos");
    setPref("copyreceipt", false);
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield7, itemfield29, itemfield31, "
                     "itemfield36) VALUES ('S1', 'Countersunk', 'wood screws 4x40mm', 'IN', '20000', '0.01', '')"));
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    till->EditField(4)->clear();
    type(till->EditField(4), "10000");
    press(till->EditField(4), Qt::Key_Return);
    type(till->EditField(2), "S1");
    press(till->EditField(2), Qt::Key_Return);
    ASSERT_EQ(till->StaticText1(20)->text(), "120.00");
    finishSale(till, "12000");
    const escposdecode::Job receipt = escposdecode::decode(queue.nextJob());
    ASSERT_TRUE(receipt.error.isEmpty()) << receipt.error.toStdString();
    const QByteArray line = receipt.lines.value(0);
    EXPECT_EQ(line, "10000 Countersunk wood screws 4\t  #120.00");
    // As the totals' lines: the amount field starts at the 33rd place.
    EXPECT_EQ(line.indexOf('\t'), 31);
    EXPECT_EQ(QByteArray("Total").leftJustified(21, ' ') + "\t\t  #120.00",
              receipt.lines.value(receipt.lines.indexOf(QByteArray()) + 3));
}

// With "Print To Receipt Printer" ticked and no receipt printer chosen, a
// finished sale is booked and says once that its receipt went nowhere; the
// printer is then picked beside "POS Printer" on the settings' Receipts tab
// (opened from the main window's Preferences), and the next sale's receipt
// and shop copy reach it without a word.
TEST_P(TillWindows, ReceiptPrinterIsChosenInTheSettings)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxpos"))
        HX_MISSING("no test print scheduler with the queue hxpos");
    setPref("copyreceipt", true);
    auto sell = [&](const char *code) {
        poswin::POS *till = openSale();
        if (!till)
            return;
        keys(till, QString::fromLatin1(code) + "\r");
        whenShown("Payment", [](QWidget *w) {
            type(static_cast<poswin::Payment *>(w)->cashField(), "300");
            press(static_cast<poswin::Payment *>(w)->cashField(), Qt::Key_Return);
        });
        rec.ui.clear();
        keys(till, "=");
    };

    sell("I1");
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    auto *ticked = till->single<kinds::CheckBox>("CheckBox1");
    ASSERT_TRUE(ticked);
    EXPECT_TRUE(ticked->isChecked());
    EXPECT_EQ(messages(), QStringList{noPrinter});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT dispnum, cash FROM transdata"), QStringList{"T8|3.00"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, dispnum FROM log"), QStringList{"I1|T8"});
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());
    Choose::closeIfOpen();
    till->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The settings from the main window, on the Receipts tab.
    app::menuparts()->dopreferences(QStringLiteral("General Preferences"));
    ASSERT_TRUE(settingsui::settings::isOpen());
    settingsui::settings *prefs = settingsui::settings::instance();
    active(prefs);
    auto *tabs = qobject_cast<Tabbar *>(prefs->control("defaultTabs"));
    ASSERT_TRUE(tabs);
    QList<int> widths;
    for (const QString &n : tabs->tabNames())
        widths << Tabbar::nameWidth(n);
    const Tabbar::Geometry g = Tabbar::geometryFor(widths, tabs->width());
    const int receiptsTab = int(tabs->tabNames().indexOf("Receipts"));
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      QPoint(g.tabMinX + receiptsTab * g.tabWidth + g.tabWidth / 2, tabs->height() / 2));
    auto *chooser = qobject_cast<QComboBox *>(prefs->control("prefpop", 11));
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(chooser->isVisible());
    EXPECT_TRUE(QRect(QPoint(), prefs->size()).contains(QRect(chooser->mapTo(prefs, QPoint()), chooser->size())));
    EXPECT_EQ(prefs->screentext(45)->text(), "POS Printer");
    EXPECT_TRUE(prefs->screentext(45)->isVisible());
    EXPECT_EQ(chooser->currentText(), "Not Connected");
    chooser->setFocus();
    for (int n = 0; n < chooser->count() && chooser->currentText() != "hxpos"; ++n)
        QTest::keyClick(chooser, Qt::Key_Down);
    ASSERT_EQ(chooser->currentText(), "hxpos");
    QTest::mouseClick(prefs->Box2(1), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(settingsui::settings::isOpen() && settingsui::settings::instance()->isVisible());

    sell("I1");
    ASSERT_TRUE(poswin::POS::current());
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 2);
    const escposdecode::Job receipt = escposdecode::decode(queue.nextJob());
    EXPECT_EQ(receipt.lines.value(0), "1    Blue Mug                  \t    #3.00");
    EXPECT_EQ(escposdecode::decode(queue.nextJob()).lines.value(0), QByteArray(13, ' ') + "Mercatto Copy");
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
    whenShown("Payment", [](QWidget *w) {
        type(static_cast<poswin::Payment *>(w)->cashField(), "300");
        press(static_cast<poswin::Payment *>(w)->cashField(), Qt::Key_Return);
    });
    type(till->EditField(2), "=");
    testutil::run("cupsaccept", {"hxpos"});
    EXPECT_EQ(rec.ui.questions(), QStringList{"Sending to printer failed check cables and power and try again?"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT dispnum, cash FROM transdata"), QStringList{"T8|3.00"});
    EXPECT_EQ(till->lines().count(), 0);
    EXPECT_EQ(till->StaticText1(13)->text(), "Transaction ID: T9");
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());
}

// A stopped receipt printer (as CUPS leaves one it could not reach) takes
// the sale's receipt, its shop copy and the end-of-day report and holds
// them: said once for the sale and once for the report, and all three
// print once the printer is started again.
TEST_P(TillWindows, AStoppedReceiptPrinterSaysTheJobsWait)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxpos"))
        HX_MISSING("no test print scheduler with the queue hxpos");
    setPref("posprinter", "hxpos");
    setPref("copyreceipt", true);
    const auto start = qScopeGuard([] { testutil::run("cupsenable", {"hxpos"}); });
    ASSERT_EQ(testutil::run("cupsdisable", {"hxpos"}), 0);
    mainwin::dobuttons(61);
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    Choose::openWindow()->BevelButton1_Action();
    type(till->EditField(1), "U1");
    press(till->EditField(1), Qt::Key_Return);
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    rec.ui.clear();
    whenShown("Payment", [](QWidget *w) {
        type(static_cast<poswin::Payment *>(w)->cashField(), "300");
        press(static_cast<poswin::Payment *>(w)->cashField(), Qt::Key_Return);
    });
    type(till->EditField(2), "=");
    QTest::keyClick(till, Qt::Key_F12);
    const QString stopped = "The printer \"hxpos\" is stopped: the job waits in its queue and prints once the "
                            "printer is started again in the system's printer settings.";
    EXPECT_EQ(messages(), QStringList(2, stopped));
    EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join('|').toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT dispnum, cash FROM transdata"), QStringList{"T8|3.00"});
    EXPECT_TRUE(queue.nextJob(1500).isEmpty()) << "a job printed while the queue was stopped";
    ASSERT_EQ(testutil::run("cupsenable", {"hxpos"}), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(queue.nextJob().isEmpty()) << "job " << i;
}

// The receipt printer's queue deleted while the till is open: the sale is
// recorded and the receipt's failure says which printer is gone, without
// the question to try again that can never succeed.
TEST_P(TillWindows, AReceiptPrinterDeletedWhileTheTillIsOpenIsNamed)
{
    const auto gone = qScopeGuard([] { testutil::run("lpadmin", {"-x", "hxposgone"}); });
    ASSERT_EQ(testutil::run("lpadmin", {"-p", "hxposgone", "-E", "-v", "socket://127.0.0.1:9"}), 0);
    setPref("posprinter", "hxposgone");
    mainwin::dobuttons(61);
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    Choose::openWindow()->BevelButton1_Action();
    type(till->EditField(1), "U1");
    press(till->EditField(1), Qt::Key_Return);
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    ASSERT_EQ(testutil::run("lpadmin", {"-x", "hxposgone"}), 0);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    whenShown("Payment", [](QWidget *w) {
        type(static_cast<poswin::Payment *>(w)->cashField(), "300");
        press(static_cast<poswin::Payment *>(w)->cashField(), Qt::Key_Return);
    });
    type(till->EditField(2), "=");
    EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join('|').toStdString();
    EXPECT_EQ(messages(), QStringList{"The receipt printer \"hxposgone\" is no longer in the system's printer settings, "
                                      "so nothing was printed: choose another one beside \"POS Printer\" on the "
                                      "Receipts tab of the settings."});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT dispnum, cash FROM transdata"), QStringList{"T8|3.00"});
    EXPECT_EQ(till->StaticText1(13)->text(), "Transaction ID: T9");
}

// The till's picker buttons: the picker comes up modal over the modal till
// (not blocked behind it), and a pick of a customer is looked up, a pick of
// an item booked as if scanned.
TEST_P(TillWindows, PickersOverTheTill)
{
    // The item list's columns are those of the shipped "Item List" layout,
    // which a first start puts in place.
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    QFile::remove(QDir(templates).filePath("Item List"));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List",
                            QDir(templates).filePath("Item List")));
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
    clickKey(till, "Canvas6");
    EXPECT_EQ(till->EditField(1)->text(), "U1") << messages().join("|").toStdString();
    EXPECT_FALSE(till->StaticText1(33)->text().trimmed().isEmpty());
    whenPicker([](pickers::ListWindow *p) {
        p->ListBox1()->setSelectedRows(true, {1});
        p->PushButton1()->push();
    });
    clickKey(till, "Canvas7");
    ASSERT_EQ(till->lines().count(), 1) << messages().join("|").toStdString();
    EXPECT_EQ(till->lines().lines().at(0).code, "I2");
    EXPECT_EQ(mainwin::instance().imposcre, 0);
    EXPECT_EQ(pickers::ListWindow::current(), nullptr);
}

// The product pane keyed as a till operator keys it: the price and discount
// as cash-register amounts (a key over the selected amount starts again),
// the quantity typed; Return, Enter and Tab write the pane into the line and
// move on (quantity to discount, price and discount to the product code);
// "+" goes to the line list and is not typed.
TEST_P(TillWindows, ProductPaneKeys)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I1\r");
    ASSERT_EQ(till->lines().count(), 1);
    const struct {
        int field;  // clicked into first; 0 keeps the focus where it is
        const char *typed;
        const char *text;   // the field's text afterwards
        const char *focus;  // where the focus is afterwards
        const char *line;   // quantity|price|discount|line price|charged
    } steps[] = {
        {12, "5", "0.05", "EditField12", "1|2.50||3.00|1"},
        {0, "1", "0.51", "EditField12", "1|2.50||3.00|1"},
        {0, "\b", "0.05", "EditField12", "1|2.50||3.00|1"},
        {0, "a.-\x1b\x1c\x7f", "0.05", "EditField12", "1|2.50||3.00|1"},
        {0, "\b300", "3.00", "EditField12", "1|2.50||3.00|1"},
        {0, "\r", "3.00", "EditField2", "1|3.00||3.60|1"},
        {5, "4\t", "4", "EditField6", "4|3.00||14.40|4"},
        {6, "5\x03", "0.05", "EditField2", "4|3.00|0.05|14.16|4"},
        {6, "+", "0.05", "ListBox1", "4|3.00|0.05|14.16|4"},
        {12, "+", "3.00", "ListBox1", "4|3.00|0.05|14.16|4"},
        {5, "+", "4", "ListBox1", "4|3.00|0.05|14.16|4"},
        // A quantity is whole units: its decimal points are refused.
        {5, "3.,\r", "3", "EditField6", "3|3.00|0.05|10.62|3"},
        // ... and so are the digits behind them: 2 units, not 25.
        {5, "2.5\r", "2", "EditField6", "2|3.00|0.05|7.08|2"},
        {5, "4,75\b1\r", "1", "EditField6", "1|3.00|0.05|3.54|1"},
        {5, "2\r", "2", "EditField6", "2|3.00|0.05|7.08|2"},
        {0, "\t", "2", "EditField2", "2|3.00|0.05|7.08|2"},
    };
    kinds::TextField *field = nullptr;
    for (const auto &s : steps) {
        if (s.field) {
            field = till->EditField(s.field);
            clickInto(field);
        }
        keys(till, s.typed);
        const std::string at = std::string(s.typed) + " in EditField" + field->objectName().mid(9).toStdString();
        EXPECT_EQ(field->text(), QString(s.text)) << at;
        EXPECT_EQ(focusOf(till), QString(s.focus)) << at;
        EXPECT_EQ(cells(till, 0, {2, 3, 4, 6, 8}), QString(s.line)) << at;
    }
    EXPECT_EQ(till->StaticText1(20)->text(), "7.08");

    // An amount off keyed beyond the price stops at the price: the line is
    // free and books the discount given.
    clickInto(till->EditField(6));
    keys(till, "99999\r");
    EXPECT_EQ(till->EditField(6)->text(), "3.00");
    EXPECT_EQ(cells(till, 0, {2, 3, 4, 6, 8}), "2|3.00|3.00|0.00|2");
    const QString number = till->StaticText1(13)->text().mid(16);
    finishSale(till, "0");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units, price, discount FROM log WHERE dispnum = ?", {number}),
              QStringList{"I1|2|3.00|3.00"});
    clickInto(till->EditField(1));
    keys(till, "U1\r");
    keys(till, "I1\r");

    // Without a selected line the confirm keys change nothing and the
    // focus stays.
    clickKey(till, "RoundRectangle10");
    ASSERT_EQ(till->lines().count(), 0);
    clickInto(till->EditField(5));
    keys(till, "\r");
    EXPECT_EQ(focusOf(till), "EditField5");
}

// Ctrl+, opens the receipt settings from whichever field has the focus,
// the pane's amounts too (they take every key they are given), and keys
// nothing into that field.
TEST_P(TillWindows, TheSettingsKeyFromEveryField)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I1\r");
    ASSERT_EQ(till->lines().count(), 1);
    for (int n : {1, 2, 5, 6, 12}) {
        kinds::TextField *field = till->EditField(n);
        clickInto(field);
        const QString was = field->text();
        ASSERT_EQ(focusOf(till), field->objectName());
        QTest::keyClick(field, Qt::Key_Comma, Qt::ControlModifier);
        EXPECT_EQ(till->page(), 2) << "from " << field->objectName().toStdString();
        EXPECT_EQ(field->text(), was) << field->objectName().toStdString();
        clickKey(till, "PushButton7");
        ASSERT_EQ(till->page(), 0);
    }
    EXPECT_EQ(cells(till, 0, {2, 3, 4, 6}), "1|2.50||3.00");
}

// A multi-buy line edited in the pane keeps its offer as the booking wrote
// it: the saving as its discount, the charged quantity, the offer once after
// the description; below the offer's count the offer is gone from the line.
// The booked sale carries the saving.
TEST_P(TillWindows, MultiBuyLineThroughThePane)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I2\rI2\rI2\r");
    ASSERT_EQ(till->lines().count(), 1);
    const char *offer = "Tea Pot 3 for 2|3|5.00|5.00|12.00|2";
    ASSERT_EQ(cells(till, 0, {1, 2, 3, 4, 6, 8}), offer);
    const struct {
        int field;
        const char *typed;
        const char *line;  // description|quantity|price|discount|line price|charged
    } steps[] = {
        {6, "\b\r", offer},
        {6, "\b\b\r", offer},
        {5, "5\r", "Tea Pot 3 for 2|5|5.00|5.00|24.00|4"},
        {5, "2\r", "Tea Pot|2|5.00||12.00|2"},
        {5, "3\r", offer},
    };
    for (const auto &s : steps) {
        clickInto(till->EditField(s.field));
        keys(till, s.typed);
        EXPECT_EQ(cells(till, 0, {1, 2, 3, 4, 6, 8}), QString(s.line)) << s.typed << " in EditField" << s.field;
    }
    EXPECT_EQ(till->StaticText1(20)->text(), "12.00");

    whenShown("Payment", [](QWidget *w) {
        active(w);
        keys(w, "1200\r\r");
    });
    clickInto(till->EditField(2));
    keys(till, "=");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units, price, discount FROM log"), QStringList{"I2|3|5.00|5.00"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT card, cash FROM transdata"), QStringList{"12.00|0.00"});
}

// A multi-buy line's VAT is that of its charged units, shown and booked as
// the VAT of one unit of its quantity (the line's VAT shared out and
// rounded to the cent), so the booked units at their tax come to the line's
// VAT within that rounding; the transaction's VAT stays the charged units'.
// Items at 5.00 under "3 for 2", VAT 20 %.
TEST_P(TillWindows, MultiBuyLineVatPerBookedUnit)
{
    // Enough in stock for every case.
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield7, itemfield29, itemfield31, "
                     "itemfield36) VALUES ('I3', 'Tea', 'Cup', 'IN', '50', '5.00-3 for 2', '')"));
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    const struct {
        int units;
        const char *perUnit, *lineVat, *total, *tendered;
    } cases[] = {
        {3, "0.67", "2.00", "12.00", "1200"},  // 2 charged
        {7, "0.71", "5.00", "30.00", "3000"},  // 5 charged: 4.97 booked
        {2, "1.00", "2.00", "12.00", "1200"},  // below the offer: all charged
        {1, "1.00", "1.00", "6.00", "600"},
    };
    for (const auto &c : cases) {
        const std::string what = std::to_string(c.units) + " units";
        clickInto(till->EditField(2));
        for (int n = 0; n < c.units; ++n)
            keys(till, "I3\r");
        ASSERT_EQ(till->lines().count(), 1) << what;
        EXPECT_EQ(cells(till, 0, {2, 5, 6}), QString("%1|%2|%3").arg(c.units).arg(c.perUnit, c.total)) << what;
        EXPECT_EQ(till->StaticText1(50)->text(), QString(c.perUnit)) << what;
        EXPECT_EQ(till->StaticText1(28)->text(), QString(c.lineVat)) << what;
        EXPECT_EQ(till->StaticText1(20)->text(), QString(c.total)) << what;
        const QString number = till->StaticText1(13)->text().mid(16);
        finishSale(till, QString::fromLatin1(c.tendered));
        EXPECT_EQ(messages(), QStringList{noPrinter}) << what;
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units, tax FROM log WHERE dispnum = ?", {number}),
                  QStringList{QString("I3|%1|%2").arg(c.units).arg(c.perUnit)})
            << what;
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT card FROM transdata WHERE dispnum = ?", {number}), QStringList{c.total})
            << what;
        // The booked tax over the line's units against the line's VAT.
        qint64 booked = 0;
        for (const QString &r : rows(init::dbNames.logbase, "SELECT units, tax FROM log WHERE dispnum = ?", {number}))
            booked += r.section('|', 0, 0).toLongLong() * pos::readMoney(r.section('|', 1, 1)).cents;
        EXPECT_LE(std::abs(booked - pos::readMoney(c.lineVat).cents) * 2, c.units) << what;
        // The next sale's customer.
        clickInto(till->EditField(1));
        keys(till, "U1\r");
    }
}

// A quantity typed into the entry field is booked as the units the till
// charges for it: the whole number the text begins with, no more than the
// till's million, and the item's stock moves by the same units. Typed into
// the product pane, the pane then shows those units.
TEST_P(TillWindows, TheStockMovesByTheUnitsTheLineCharges)
{
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield7, itemfield29, itemfield31, "
                     "itemfield36) VALUES ('Q1', 'Nail', 'Box', 'IN', '5000000', '0.01', '')"));
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    // Typed into the entry field before the scan, or into the product
    // pane's quantity of the line scanned ("*" reaches it, Return writes
    // the line back).
    const struct {
        const char *typed;
        bool inPane;
        int units;
        const char *total;
    } cases[] = {
        {"99999999999", false, 1000000, "12000.00"},  // VAT 20 %
        {"3 boxes", false, 3, "0.04"},
        {"2 dozen", true, 2, "0.02"},
        {"99999999999", true, 1000000, "12000.00"},
        {"-2", true, 0, "0.00"},
    };
    qint64 stock = 5000000;
    for (const auto &c : cases) {
        const std::string what = std::string(c.typed) + (c.inPane ? " in the pane" : "");
        till->EditField(4)->clear();
        type(till->EditField(4), c.inPane ? "1" : c.typed);
        press(till->EditField(4), Qt::Key_Return);
        type(till->EditField(2), "Q1");
        press(till->EditField(2), Qt::Key_Return);
        if (c.inPane) {
            active(till);
            type(till->EditField(2), "*");
            ASSERT_EQ(QApplication::focusWidget(), till->EditField(5)) << what;
            till->EditField(5)->clear();
            type(till->EditField(5), c.typed);
            press(till->EditField(5), Qt::Key_Return);
            // The pane shows the line's units, not the text typed.
            EXPECT_EQ(till->EditField(5)->text(), QString::number(c.units)) << what;
        }
        ASSERT_EQ(till->lines().count(), 1) << what;
        EXPECT_EQ(cells(till, 0, {2}), QString::number(c.units)) << what;
        const QString number = till->StaticText1(13)->text().mid(16);
        EXPECT_EQ(till->StaticText1(20)->text(), QString::fromLatin1(c.total)) << what;
        // Tendered exactly: the total's digits.
        finishSale(till, QString::number(QString::fromLatin1(c.total).remove(QLatin1Char('.')).toInt()));
        EXPECT_EQ(messages(), QStringList{noPrinter}) << what;
        // A line of no units books nothing.
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units FROM log WHERE dispnum = ?", {number}),
                  c.units ? QStringList{QString("Q1|%1").arg(c.units)} : QStringList{})
            << what;
        stock -= c.units;
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'Q1'"),
                  QStringList{QString::number(stock)})
            << what;
        clickInto(till->EditField(1));
        keys(till, "U1\r");
    }
}

// A line taken off with the Delete Item key, picked in the list or edited
// in the pane first, a line changed with Update Item, or the sale dropped
// with Cancel Transaction: the next code scanned goes into the code field
// and is sold, not typed into the list or the pane's field and lost.
TEST_P(TillWindows, TheCodeScannedAfterDeleteOrUpdateItemIsSold)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I1\rI2\r");
    ASSERT_EQ(till->lines().count(), 2);
    kinds::Listbox *list = till->ListBox1();
    const struct {
        const char *code;
        const char *edited;  // typed into the quantity first, or nothing
    } cases[] = {{"I2", nullptr}, {"I1", "3\r"}};
    for (const auto &c : cases) {
        const int row = till->lines().lines().at(0).code == QLatin1String(c.code) ? 0 : 1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 1)).center());
        if (c.edited) {
            clickInto(till->EditField(5));
            keys(till, c.edited);
        }
        clickKey(till, "RoundRectangle10");
        ASSERT_EQ(till->lines().count(), 1) << c.code;
        keys(till, QString(c.code) + "\r");
        ASSERT_EQ(till->lines().count(), 2) << c.code;
        EXPECT_EQ(cells(till, 1, {0, 2}), QString(c.code) + "|1") << c.code;
    }
    // The same after Update Item: the quantity keyed, the key clicked, and
    // the next code sold rather than typed into the quantity.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 1)).center());
    clickInto(till->EditField(5));
    keys(till, "2");
    clickKey(till, "RoundRectangle11");
    keys(till, "I2\r");
    EXPECT_EQ(cells(till, 0, {0, 2}), "I2|2");
    EXPECT_EQ(cells(till, 1, {0, 2}), "I1|2");
    EXPECT_EQ(till->StaticText1(20)->text(), "18.00");
    const QString number = till->StaticText1(13)->text().mid(16);
    finishSale(till, "1800");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units FROM log WHERE dispnum = ? ORDER BY itemid", {number}),
              (QStringList{"I1|2", "I2|2"}));

    // And after Cancel Transaction: the next sale's first code is sold.
    clickInto(till->EditField(1));
    keys(till, "U1\rI1\r");
    clickInto(till->EditField(5));
    clickKey(till, "RoundRectangle12");
    ASSERT_EQ(till->lines().count(), 0);
    keys(till, "I2\r");
    ASSERT_EQ(till->lines().count(), 1);
    EXPECT_EQ(cells(till, 0, {0, 2}), "I2|1");
}

// A code scanned again joins the line of exactly its code, on that line's
// terms: "d1" is an item of its own beside "D1", and a second mug after a
// 15 % discount keyed on the first is charged as the line shows it, so the
// booked price and discount come to the money taken.
TEST_P(TillWindows, AScanAgainJoinsItsOwnLineOnItsTerms)
{
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield7, itemfield29, itemfield31, "
                     "itemfield36) VALUES ('D1', 'Big', 'Box', 'IN', '5', '1.00', ''), "
                     "('d1', 'Small', 'Box', 'IN', '7', '9.00', '')"));
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    for (const char *code : {"D1", "d1", "I1"})
        keys(till, QString(code) + "\r");
    whenShown("Password", [](QWidget *w) {
        active(w);
        keys(w, "15\r");
    });
    keys(till, "/");
    keys(till, "I1\r");
    ASSERT_EQ(till->lines().count(), 3);
    EXPECT_EQ(cells(till, 0, {0, 1, 2, 6}), "D1|Big Box|1|1.20");
    EXPECT_EQ(cells(till, 1, {0, 1, 2, 6}), "d1|Small Box|1|10.80");
    // 2 x (2.50 - 0.38) = 4.24, and its 0.85 VAT.
    EXPECT_EQ(cells(till, 2, {0, 2, 3, 4, 6}), "I1|2|2.50|0.38|5.09");
    EXPECT_EQ(till->StaticText1(20)->text(), "17.09");
    const QString number = till->StaticText1(13)->text().mid(16);
    finishSale(till, "1709");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT card FROM transdata WHERE dispnum = ?", {number}),
              QStringList{"17.09"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units, price, discount FROM log WHERE dispnum = ? ORDER BY rowid",
                   {number}),
              (QStringList{"D1|1|1.00|", "d1|1|9.00|", "I1|2|2.50|0.38"}));
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield29 FROM items ORDER BY itemfield0"),
              (QStringList{"D1|4", "I1|3", "I2|5", "d1|6"}));
}

// The loan's due date typed over the one the till proposes, under a
// month-first setting: 31/12/2026 (a month 31 there) is refused before any
// tender is asked for, and nothing is lent; typed in the user's order the
// sale lends until that day.
TEST_P(TillWindows, ADueDateIsReadOnlyInTheUsersOrder)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I1\r");
    ASSERT_EQ(till->lines().count(), 1);
    const auto typeDue = [&](const char *due) {
        clickInto(till->EditField(7));
        QTest::keyClick(till->EditField(7), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(till->EditField(7), QString::fromLatin1(due));
    };
    typeDue("31/12/2026");
    whenShown("Payment", [](QWidget *w) {
        ADD_FAILURE() << "a tender was asked for";
        active(w);
        keys(w, "\x19");
    });
    clickInto(till->EditField(2));
    rec.ui.clear();
    keys(till, "=");
    ++s_generation;
    EXPECT_EQ(messages(), QStringList{"The due date \"31/12/2026\" is not a date"});
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 0);
    EXPECT_TRUE(rows(init::dbNames.logbase, "SELECT itemid FROM curlist").isEmpty());

    typeDue("12/31/2026");
    finishSale(till, "300");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid, seconds FROM curlist"),
              QStringList{"I1|U1|2026-12-31"});
}

// A quantity keyed as "-1" is no units: the line sells nothing, and the
// item stays in, with no loan of nothing falling due for the customer.
TEST_P(TillWindows, ALineOfNoUnitsBooksNothing)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I1\r*");
    ASSERT_EQ(focusOf(till), "EditField5");
    keys(till, "-1\r");
    EXPECT_EQ(cells(till, 0, {2, 6}), "0|0.00");
    const QString number = till->StaticText1(13)->text().mid(16);
    finishSale(till, "0");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT card FROM transdata WHERE dispnum = ?", {number}),
              QStringList{"0.00"});
    EXPECT_TRUE(rows(init::dbNames.logbase, "SELECT itemid, units FROM log").isEmpty());
    EXPECT_TRUE(rows(init::dbNames.logbase, "SELECT itemid, userid FROM curlist").isEmpty());
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield29, itemfield7 FROM items WHERE itemfield0 = 'I1'"),
              QStringList{"5|IN"});
}

// A refund takes back what the customer bought: three sold, five refunded
// is refused before any money is paid out, and leaves the stock and the
// customer's loan as the sale left them; the three refunded come back.
TEST_P(TillWindows, ARefundTakesBackNoMoreThanTheCustomerHolds)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    const auto line = [&](const char *units) {
        till->EditField(4)->clear();
        type(till->EditField(4), units);
        press(till->EditField(4), Qt::Key_Return);
        type(till->EditField(2), "I1");
        press(till->EditField(2), Qt::Key_Return);
    };
    const auto refund = [&](const char *units, const char *tendered) {
        clickKey(till, "crect2");
        clickInto(till->EditField(1));
        keys(till, "U1\r");
        line(units);
        // A refund refused asks for no tender: one asked for is abandoned.
        whenShown("Payment", [tendered](QWidget *w) {
            active(w);
            if (!tendered)
                ADD_FAILURE() << "a tender was asked for";
            keys(w, tendered ? QString("\t") + tendered + "\r" : QString("\x19"));
        });
        rec.ui.clear();
        clickKey(till, "RoundRectangle8");
        ++s_generation;
    };
    const QString stock = "SELECT itemfield29 FROM items WHERE itemfield0 = 'I1'";
    const QString loans = "SELECT userid, units FROM curlist";
    line("3");
    finishSale(till, "900");
    EXPECT_EQ(rows(init::dbNames.itemsbase, stock), QStringList{"2"});
    EXPECT_EQ(rows(init::dbNames.logbase, loans), QStringList{"U1|3"});

    refund("5", nullptr);
    EXPECT_EQ(messages(), QStringList{"This User has only 3 of this Item booked out"});
    EXPECT_EQ(rows(init::dbNames.itemsbase, stock), QStringList{"2"});
    EXPECT_EQ(rows(init::dbNames.logbase, loans), QStringList{"U1|3"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT status, units FROM log ORDER BY rowid"), QStringList{"OUT|3"});
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 1);

    clickKey(till, "RoundRectangle12");
    refund("3", "900");
    EXPECT_EQ(rows(init::dbNames.itemsbase, stock), QStringList{"5"});
    EXPECT_TRUE(rows(init::dbNames.logbase, loans).isEmpty());
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT status, units FROM log ORDER BY rowid"), (QStringList{"OUT|3", "IN|3"}));
}

// A refund pays back what the sale charged: a discount keyed on the sale's
// line, and a multi-buy's saving shared over the units it covered, not the
// item's price of today. Part of each line comes back; the shelf and the
// customer's loan take back those units, the money box pays out the rest.
TEST_P(TillWindows, ARefundPaysWhatTheSaleCharged)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    const auto line = [&](const char *units, const char *code) {
        till->EditField(4)->clear();
        type(till->EditField(4), units);
        press(till->EditField(4), Qt::Key_Return);
        type(till->EditField(2), code);
        press(till->EditField(2), Qt::Key_Return);
    };
    line("3", "I1");
    clickInto(till->EditField(6));
    keys(till, "50\r");
    line("3", "I2");
    ASSERT_EQ(cells(till, 0, {2, 3, 4, 6}), "3|2.50|0.50|7.20");
    ASSERT_EQ(cells(till, 1, {2, 3, 4, 6}), "3|5.00|5.00|12.00");
    finishSale(till, "1920");
    ASSERT_EQ(rows(init::dbNames.logbase, "SELECT cash, card FROM transdata"), QStringList{"0.00|19.20"});

    clickKey(till, "crect2");
    ASSERT_EQ(till->windowTitle(), "Korvane Mercatto - Refund");
    clickInto(till->EditField(1));
    keys(till, "U1\r");
    line("2", "I1");
    line("1", "I2");
    EXPECT_EQ(cells(till, 0, {2, 3, 4, 6}), "2|2.50|0.50|4.80");
    EXPECT_EQ(cells(till, 1, {2, 3, 4, 6}), "1|5.00|1.67|4.00");
    EXPECT_EQ(till->StaticText1(20)->text(), "8.80");
    // The line brought into the pane and its quantity changed keeps the
    // sale's terms, not the item's offer of today: all three units pay
    // back the 12.00 the line was charged, two of them their share of it
    // (the saving shared out per unit is 1.67, which multiplied up would
    // pay back 11.99 and 7.99).
    kinds::Listbox *list = till->ListBox1();
    for (int row : {0, 1})
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 1)).center());
    ASSERT_EQ(till->StaticText1(51)->text(), "I2");
    const struct {
        const char *units, *line, *total;
    } parts[] = {{"3", "3|5.00|1.67|12.00", "16.80"}, {"2", "2|5.00|1.67|8.00", "12.80"}};
    for (const auto &p : parts) {
        clickInto(till->EditField(5));
        QTest::keyClick(till->EditField(5), Qt::Key_A, Qt::ControlModifier);
        keys(till, QString::fromLatin1(p.units) + "\r");
        EXPECT_EQ(cells(till, 1, {2, 3, 4, 6}), QString::fromLatin1(p.line));
        EXPECT_EQ(till->StaticText1(20)->text(), QString::fromLatin1(p.total));
    }
    whenShown("Payment", [](QWidget *w) {
        active(w);
        keys(w, "\t1280\r");
    });
    rec.ui.clear();
    clickKey(till, "RoundRectangle8");
    ++s_generation;
    EXPECT_EQ(messages(), QStringList{noPrinter});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT cash, card FROM transdata ORDER BY rowid"),
              (QStringList{"0.00|19.20", "-12.80|-0.00"}));
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield29 FROM items ORDER BY itemfield0"),
              (QStringList{"I1|4", "I2|4"}));
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units FROM curlist ORDER BY itemid"),
              (QStringList{"I1|1", "I2|1"}));
}

// The tender keyed: the heading and instruction, amounts from the right, a
// digit over a selection starting again, keys that are no amount consumed
// (Escape too), Return moving from card to cash and back until the tender
// is exact, no closing by itself; Back-tab in the card amount abandons.
TEST_P(TillWindows, TenderKeys)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I1\r");
    ASSERT_EQ(till->lines().count(), 1) << focusOf(till).toStdString() << " " << messages().join("|").toStdString();
    ASSERT_EQ(focusOf(till), "EditField2");
    bool checked = false;
    whenShown("Payment", [&checked](QWidget *w) {
        auto *pay = static_cast<poswin::Payment *>(w);
        active(w);
        pay->grab().save(QCoreApplication::applicationDirPath() + "/payment.png");
        EXPECT_EQ(pay->heading()->text(), "Add Payment Details Below");
        EXPECT_EQ(pay->instruction()->text(), "Enter Amounts And Press Return To Exit This Screen");
        EXPECT_EQ(pay->member<kinds::Label>("StaticText1", 3)->text(), "3.00");
        EXPECT_EQ(pay->balance()->text(), "3.00");
        EXPECT_EQ(focusOf(w), "EditField1");
        EXPECT_EQ(pay->cardField()->selectedText(), "0.00");
        const struct {
            const char *typed;
            const char *card, *cash, *still, *focus;
            bool selected;  // the focused amount wholly selected
        } steps[] = {
            {"125", "1.25", "0.00", "1.75", "EditField1", false},
            {"\b", "0.12", "0.00", "2.88", "EditField1", false},
            {"a.\x1b\x1c\x7f", "0.12", "0.00", "2.88", "EditField1", false},
            {"\r", "0.12", "0.00", "2.88", "EditField2", true},
            {"500", "0.12", "5.00", "-2.12", "EditField2", false},
            {"\r", "0.12", "5.00", "-2.12", "EditField1", true},
            {"1", "0.01", "5.00", "-2.01", "EditField1", false},
            {"\t", "0.01", "5.00", "-2.01", "EditField2", true},
            {"\x19\x1b", "0.01", "5.00", "-2.01", "EditField2", true},
            {"\b\b\b", "0.01", "0.00", "2.99", "EditField2", false},
            {"299", "0.01", "2.99", "0.00", "EditField2", false},
        };
        for (const auto &s : steps) {
            keys(w, s.typed);
            const QString shown = pay->cardField()->text() + "|" + pay->cashField()->text() + "|" +
                                  pay->balance()->text() + "|" + focusOf(w);
            EXPECT_EQ(shown, QString("%1|%2|%3|%4").arg(s.card, s.cash, s.still, s.focus)) << s.typed;
            auto *f = static_cast<kinds::TextField *>(w->focusWidget());
            EXPECT_EQ(f->hasSelectedText() && f->selectedText() == f->text(), s.selected) << s.typed;
            EXPECT_TRUE(w->isVisible()) << s.typed;
        }
        keys(w, "\x03");
        checked = true;
    });
    keys(till, "=");
    EXPECT_TRUE(checked);
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT card, cash FROM transdata"), QStringList{"0.01|2.99"});

    // Back-tab (Shift+Tab) in the card amount abandons: nothing recorded,
    // the page and its number stay; in the cash amount it did nothing.
    keys(till, "I1\r");
    const QString number = till->StaticText1(13)->text();
    whenShown("Payment", [](QWidget *w) {
        active(w);
        keys(w, "300");
        QTest::keyClick(w->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    });
    keys(till, "=");
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 1);
    EXPECT_EQ(till->lines().count(), 1);
    EXPECT_EQ(till->StaticText1(13)->text(), number);
}

// The customer block walks on Return, Enter and Tab, without a line break,
// and hands on to the product code; an empty customer id is no customer.
TEST_P(TillWindows, CustomerBlockKeys)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    EXPECT_EQ(focusOf(till), "EditField2");
    const struct {
        int field;
        const char *typed;
        const char *text;
        const char *focus;
    } steps[] = {
        {8, "Ann\r", "Ann", "EditField9"},
        {9, "0123\x03", "0123", "EditField10"},
        {10, "R1\t", "R1", "EditField11"},
        {11, "J2\r", "J2", "EditField2"},
        {11, "\t", "J2", "EditField2"},
    };
    for (const auto &s : steps) {
        clickInto(till->EditArea(s.field));
        keys(till, s.typed);
        EXPECT_EQ(till->EditArea(s.field)->toPlainText(), QString(s.text)) << s.field;
        EXPECT_EQ(focusOf(till), QString(s.focus)) << s.field;
    }
    rec.ui.clear();
    till->EditField(1)->clear();
    clickInto(till->EditField(1));
    keys(till, "\r");
    EXPECT_EQ(messages(), QStringList{"No such " + init::data2title});
    EXPECT_EQ(focusOf(till), "EditField1");
    rec.ui.clear();
    keys(till, "0\r");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_EQ(focusOf(till), "EditField2");
}

// The line list: a double-click or Return on a line brings it into the pane
// with its quantity selected for typing; Tab goes to the product code.
TEST_P(TillWindows, LineListKeys)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I1\rI2\r");
    ASSERT_EQ(till->lines().count(), 2);
    kinds::Listbox *list = till->ListBox1();
    const QRect row0 = list->visualRect(list->model()->index(0, 1));
    // A double-click as the window system delivers it: a click, then a
    // press that comes with the double-click, and its release.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row0.center());
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row0.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row0.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row0.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(focusOf(till), "EditField5");
    EXPECT_EQ(till->StaticText1(51)->text(), "I1");
    EXPECT_EQ(till->EditField(5)->selectedText(), "1");
    till->grab().save(QCoreApplication::applicationDirPath() + "/till-lines.png");
    keys(till, "+");
    EXPECT_EQ(focusOf(till), "ListBox1");
    keys(till, "\t");
    EXPECT_EQ(focusOf(till), "EditField2");
    keys(till, "+");
    QTest::keyClick(list, Qt::Key_Down);
    keys(till, "\r");
    EXPECT_EQ(focusOf(till), "EditField5");
    EXPECT_EQ(till->StaticText1(51)->text(), "I2");

    // A line whose item has gone from the file says so when it is shown,
    // and the pane shows the line as it was sold.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 = 'I1'"));
    rec.ui.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row0.center());
    EXPECT_EQ(rec.ui.messages(), QStringList{"No such " + init::data1title});
    EXPECT_EQ(till->StaticText1(51)->text(), "I1");
    EXPECT_EQ(till->EditField(5)->text(), "1");
}

// The line list with a few lines and with more than it shows at once (its
// vertical bar then takes room): every figure of every line stands inside
// the list, so there is nothing to scroll sideways to and no sideways bar.
TEST_P(TillWindows, TheLineListShowsEveryFigureWithoutASidewaysBar)
{
    for (int i = 3; i <= 20; ++i)
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield7, itemfield29, itemfield31, "
                         "itemfield36) VALUES (?, 'Long', 'Description', 'IN', '5', '1234.50', '')",
                         {QStringLiteral("I%1").arg(i)}));
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    kinds::Listbox *list = till->ListBox1();
    const struct {
        int lines;
        bool vertical;
    } cases[] = {{2, false}, {20, true}};
    int entered = 0;
    for (const auto &c : cases) {
        while (entered < c.lines)
            keys(till, QStringLiteral("I%1\r").arg(++entered));
        ASSERT_EQ(till->lines().count(), c.lines);
        QCoreApplication::processEvents();
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), c.vertical) << c.lines;
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << c.lines;
        const QFontMetrics fm(list->font());
        for (int r = 0; r < list->rowCount(); ++r)
            for (int col = 0; col <= 6; ++col) {
                const QRect cell = list->visualRect(list->model()->index(r, col));
                const int need = fm.horizontalAdvance(list->Cell(r, col));
                EXPECT_LE(cell.left() + std::min(need, cell.width()), list->viewport()->width())
                    << c.lines << " lines, row " << r << " column " << col;
            }
    }
}

// Refunds: the Refund key asks "Finish Transaction?"; a refund finished
// with "=" or "****" stays in refund mode, the finish key leaves it.
TEST_P(TillWindows, RefundMode)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I1\r");
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    clickKey(till, "crect2");
    ASSERT_EQ(rec.ui.events.size(), 1);
    EXPECT_EQ(rec.ui.events.at(0).title, "Finish Transaction?");
    EXPECT_EQ(rec.ui.events.at(0).text, "Do you want to finish this transaction?");
    EXPECT_EQ(till->lines().count(), 0);
    EXPECT_EQ(till->windowTitle(), "Korvane Mercatto - Refund");
    EXPECT_EQ(till->StaticText1(34)->text(), "Finish Refund");
    auto tender = [] {
        whenShown("Payment", [](QWidget *w) {
            active(w);
            keys(w, "\t300\r");
        });
    };
    // "*" is a key of its own in the product code: "****" arrives whole, as
    // a scanner's paste.
    QApplication::clipboard()->setText("****");
    for (const char *finish : {"=", "paste"}) {
        clickInto(till->EditField(1));
        keys(till, "U1\r");
        keys(till, "I1\r");
        tender();
        if (QByteArray(finish) == "paste") {
            QTest::keyClick(till->EditField(2), Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(till->EditField(2)->text(), "****");
            keys(till, "\r");
        } else {
            keys(till, finish);
        }
        EXPECT_EQ(till->lines().count(), 0) << finish;
        EXPECT_EQ(till->windowTitle(), "Korvane Mercatto - Refund") << finish;
    }
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 2);
    clickInto(till->EditField(1));
    keys(till, "U1\r");
    keys(till, "I1\r");
    tender();
    clickKey(till, "RoundRectangle8");
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 3);
    EXPECT_EQ(till->windowTitle(), "Korvane Mercatto - Sales");
    EXPECT_EQ(till->StaticText1(34)->text(), "Finish Transaction");
}

// A refund the finish key did not finish (its tender abandoned in the
// payment window, or refused for an unknown customer) stays on the page as
// a refund: the next finish takes the goods back and pays the money out,
// rather than selling them to the customer again.
TEST_P(TillWindows, ARefundThatDidNotFinishStaysARefund)
{
    const struct {
        const char *name;
        const char *customer;
        QStringList said;
    } cases[] = {
        {"tender abandoned", "U1", {}},
        {"customer refused", "NOSUCH", {"No such " + init::data2title + " NOSUCH"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        poswin::POS *till = openSale();
        ASSERT_TRUE(till);
        clickKey(till, "crect2");  // Refund, with no lines: no question
        ASSERT_EQ(till->windowTitle(), "Korvane Mercatto - Refund");
        clickInto(till->EditField(1));
        keys(till, QString::fromLatin1(c.customer) + "\r");
        clickInto(till->EditField(2));
        keys(till, "I1\r");
        ASSERT_EQ(till->lines().count(), 1);
        const bool tendered = c.said.isEmpty();
        if (tendered)
            whenShown("Payment", [](QWidget *w) {
                active(w);
                keys(w, "\x19");  // back-tab in the card field
            });
        rec.ui.clear();
        clickKey(till, "RoundRectangle8");
        EXPECT_EQ(messages(), c.said);
        EXPECT_EQ(till->windowTitle(), "Korvane Mercatto - Refund");
        EXPECT_EQ(till->StaticText1(34)->text(), "Finish Refund");
        EXPECT_EQ(till->lines().count(), 1);
        EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 0);

        // The customer put right, the refund is finished as one.
        finishForU1(till);
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT card, cash FROM transdata"), QStringList{"-0.00|-3.00"});
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, status, units FROM log"), QStringList{"I1|IN|1"});
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'I1'"),
                  QStringList{"6"});
        EXPECT_EQ(till->lines().count(), 0);
        EXPECT_EQ(till->windowTitle(), "Korvane Mercatto - Sales");
        EXPECT_EQ(till->StaticText1(34)->text(), "Finish Transaction");

        ASSERT_NO_FATAL_FAILURE(closeAndRestock(till));
    }
}

// The Refund key over a sale, Yes to "Finish Transaction?": a sale whose
// finish stopped short (its tender abandoned, or refused for an unknown
// customer) stays on the page as a sale, and is finished as one.
TEST_P(TillWindows, ASaleTheRefundKeyDidNotFinishStaysASale)
{
    const struct {
        const char *name;
        const char *customer;
        QStringList said;
    } cases[] = {
        {"tender abandoned", "U1", {}},
        {"customer refused", "NOSUCH", {"No such " + init::data2title + " NOSUCH"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        poswin::POS *till = openSale();
        ASSERT_TRUE(till);
        clickInto(till->EditField(1));
        QTest::keyClick(till->EditField(1), Qt::Key_A, Qt::ControlModifier);
        keys(till, QString::fromLatin1(c.customer) + "\r");
        clickInto(till->EditField(2));
        keys(till, "I1\r");
        ASSERT_EQ(till->lines().count(), 1);
        if (c.said.isEmpty())
            whenShown("Payment", [](QWidget *w) {
                active(w);
                keys(w, "\x19");  // back-tab in the card field
            });
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        clickKey(till, "crect2");
        EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to finish this transaction?"});
        EXPECT_EQ(messages(), c.said);
        EXPECT_EQ(till->windowTitle(), "Korvane Mercatto - Sales");
        EXPECT_EQ(till->StaticText1(34)->text(), "Finish Transaction");
        EXPECT_EQ(till->lines().count(), 1);
        EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 0);

        finishForU1(till);
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT card, cash FROM transdata"), QStringList{"0.00|3.00"});
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, status, units FROM log"), QStringList{"I1|OUT|1"});
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'I1'"),
                  QStringList{"4"});
        EXPECT_EQ(till->lines().count(), 0);
        EXPECT_EQ(till->windowTitle(), "Korvane Mercatto - Sales");

        ASSERT_NO_FATAL_FAILURE(closeAndRestock(till));
    }
}

// Main Menu: with lines on the page the operator is asked first; the main
// window then shows its first page.
TEST_P(TillWindows, MainMenuKey)
{
    // The booking page the till was opened from.
    mainwin::instance().TabPanel1()->setValue(1);
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I1\r");
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    clickKey(till, "RoundRectangle9");
    EXPECT_EQ(rec.ui.questions().size(), 1);
    EXPECT_EQ(poswin::POS::current(), till);
    EXPECT_EQ(till->lines().count(), 1);
    rec.ui.answers = {ui::Answer::Yes};
    clickKey(till, "RoundRectangle9");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(poswin::POS::current(), nullptr);
    EXPECT_EQ(rec.ui.questions().size(), 2) << "asked once by the key, not again by the closing";
    EXPECT_EQ(mainwin::instance().TabPanel1()->value(), 0);
}

// The till opened from the main menu page by each booking command, then
// left by its close box: the main menu shows again under its own title,
// not under the command the till was opened with.
TEST_P(TillWindows, TheCloseBoxLeavesTheMainMenuTitled)
{
    mainwin::main &m = mainwin::instance();
    m.TabPanel1()->setValue(0);
    const struct {
        int code;
        const char *command;
    } cases[] = {{60, "Book In"}, {61, "Book Out"}, {62, "Quick Quote"}, {63, "Refund"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        mainwin::dobuttons(c.code);
        poswin::POS *till = poswin::POS::current();
        ASSERT_TRUE(till);
        Choose::openWindow()->BevelButton1_Action();
        // Over the main window, titled with the command while the till is up.
        EXPECT_NE(m.Toplabel()->text(), "Main Menu");
        active(till);
        till->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(poswin::POS::current(), nullptr);
        EXPECT_EQ(m.TabPanel1()->value(), 0);
        EXPECT_EQ(m.Toplabel()->text(), "Main Menu");
    }
}

// The till opened over another page by a booking command, then left by its
// close box: that page shows again under its own title, not under the
// command the till was opened with.
TEST_P(TillWindows, TheCloseBoxGivesOtherPagesTheirTitlesBack)
{
    mainwin::main &m = mainwin::instance();
    const struct {
        int pageCommand;
        int bookingCommand;
    } cases[] = {{4, 61}, {6, 60}, {8, 63}, {8, 62}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "page command " << c.pageCommand << ", booking " << c.bookingCommand);
        ASSERT_TRUE(mainwin::dobuttons(c.pageCommand));
        const int page = m.TabPanel1()->value();
        const QString title = m.Toplabel()->text();
        ASSERT_NE(page, 0);
        ASSERT_FALSE(title.isEmpty());
        mainwin::dobuttons(c.bookingCommand);
        poswin::POS *till = poswin::POS::current();
        ASSERT_TRUE(till);
        Choose::openWindow()->BevelButton1_Action();
        EXPECT_NE(m.Toplabel()->text(), title);
        active(till);
        till->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(poswin::POS::current(), nullptr);
        EXPECT_EQ(m.TabPanel1()->value(), page);
        EXPECT_EQ(m.Toplabel()->text(), title);
    }
}

// The Print key with a log database that cannot be opened does nothing
// beyond the opening's own message: no tender, the page stays. (A local
// database file that cannot be opened ends the program; a server's missing
// database is said and the program goes on.)
TEST_P(TillWindows, PrintKeyWithoutALogDatabase)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I1\r");
    ASSERT_EQ(till->lines().count(), 1);
    const QString saved = init::dbNames.logbase;
    if (!testutil::useMariaDb())
        HX_MISSING("no MariaDB server");
    init::dbNames.logbase = QStringLiteral("hxnolog_%1").arg(testutil::runTag());
    bool tendered = false;
    whenShown("Payment", [&tendered](QWidget *w) {
        tendered = true;
        static_cast<QDialog *>(w)->reject();
    });
    rec.ui.clear();
    QTest::keyClick(till->EditField(2), Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::processEvents();
    datastore::dbconn.server = 0;
    init::dbNames.logbase = saved;
    EXPECT_FALSE(tendered);
    EXPECT_EQ(till->lines().count(), 1);
    EXPECT_EQ(messages(), QStringList{"Cannot access database(s). Please check access privileges"});
}

// The till window against its design: every control of the layout in its
// place (window coordinates), inside its parent, with its caption and shown
// or hidden as designed; the labels' indexes 0 to 62 each once.
TEST_P(TillWindows, TheWindowAsDesigned)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    EXPECT_EQ(till->size(), QSize(1026, 703));
    // name, label index (-1: not a label), parent, place, caption (nullptr:
    // set when the till opens), hidden.
    const struct {
        const char *name;
        int index;
        const char *parent;
        int x, y, w, h;
        const char *caption;
        bool hidden;
    } rows[] = {
        {"TabPanel1", -1, "POS", 6, 10, 790, 642, nullptr, false},
        {"PagePanel1", -1, "POS", 801, 10, 212, 642, nullptr, false},
        {"RoundRectangle4", -1, "POS", 13, 664, 989, 26, nullptr, false},
        {"StaticText1", 26, "RoundRectangle4", 24, 668, 297, 20, nullptr, false},
        {"StaticText1", 0, "RoundRectangle4", 764, 669, 223, 20, nullptr, false},
        {"EditField13", -1, "POS", 1104, 509, 62, 21, nullptr, false},
        {"EditField14", -1, "POS", 1104, 542, 62, 21, nullptr, false},
        // The till page.
        {"RoundRectangle2", -1, "TabPanel1", 20, 22, 771, 66, nullptr, false},
        {"Rectangle1", -1, "RoundRectangle2", 28, 28, 454, 55, nullptr, false},
        {"EditField1", -1, "Rectangle1", 57, 53, 187, 22, nullptr, false},
        {"StaticText1", 31, "Rectangle1", 57, 29, 224, 18, "Customer ID - 0 For No Address", false},
        {"EditField7", -1, "Rectangle1", 339, 53, 87, 22, nullptr, false},
        {"StaticText1", 55, "Rectangle1", 339, 29, 97, 20, "Due Date", false},
        {"Canvas8", -1, "Rectangle1", 314, 53, 21, 20, nullptr, false},
        {"Canvas6", -1, "RoundRectangle2", 34, 54, 21, 20, nullptr, false},
        {"Canvas7", -1, "RoundRectangle2", 488, 53, 21, 20, nullptr, false},
        {"EditField2", -1, "RoundRectangle2", 511, 53, 187, 22, "", false},
        {"StaticText1", 18, "RoundRectangle2", 511, 29, 187, 20, "Scan or Type Product Code", false},
        {"EditField4", -1, "RoundRectangle2", 710, 53, 62, 21, "1", true},
        {"StaticText1", 2, "RoundRectangle2", 710, 28, 62, 20, "Quantity", true},
        {"RoundRectangle6", -1, "TabPanel1", 20, 107, 771, 382, nullptr, false},
        {"StaticText1", 13, "RoundRectangle6", 501, 124, 243, 20, nullptr, false},
        {"Canvas9", -1, "RoundRectangle6", 751, 124, 21, 20, nullptr, true},
        {"RoundRectangle15", -1, "RoundRectangle6", 30, 157, 751, 323, nullptr, false},
        {"StaticText1", 7, "RoundRectangle15", 43, 189, 75, 16, "Item No.", false},
        {"StaticText1", 8, "RoundRectangle15", 128, 189, 131, 16, "Description.", false},
        {"StaticText1", 15, "RoundRectangle15", 332, 189, 75, 16, "Quantity.", false},
        {"StaticText1", 16, "RoundRectangle15", 427, 189, 64, 16, "Price.", false},
        {"StaticText1", 29, "RoundRectangle15", 501, 189, 91, 16, "Discount.", false},
        {"StaticText1", 17, "RoundRectangle15", 617, 189, 47, 16, "VAT", false},
        {"StaticText1", 19, "RoundRectangle15", 692, 189, 75, 16, "Line Inc Vat.", false},
        {"ListBox1", -1, "RoundRectangle6", 35, 210, 740, 261, nullptr, false},
        {"RoundRectangle1", -1, "TabPanel1", 494, 501, 296, 114, nullptr, false},
        {"StaticText1", 3, "RoundRectangle1", 504, 514, 150, 16, "Subtotal:", false},
        {"StaticText1", 4, "RoundRectangle1", 664, 512, 110, 16, "0.00", false},
        {"StaticText1", 27, "RoundRectangle1", 504, 537, 150, 16, "VAT:", false},
        {"StaticText1", 28, "RoundRectangle1", 664, 536, 110, 16, "0.00", false},
        {"RoundRectangle5", -1, "RoundRectangle1", 540, 567, 112, 37, nullptr, false},
        {"StaticText1", 11, "RoundRectangle5", 593, 574, 51, 24, "Total", false},
        {"StaticText1", 14, "RoundRectangle5", 548, 583, 26, 17, "F12", true},
        {"StaticText1", 20, "RoundRectangle1", 664, 574, 110, 26, "0.00", false},
        {"RoundRectangle7", -1, "TabPanel1", 20, 501, 462, 114, nullptr, false},
        {"StaticText1", 32, "RoundRectangle7", 32, 509, 157, 16, "Customer Address", false},
        {"StaticText1", 33, "RoundRectangle7", 33, 528, 222, 77, nullptr, false},
        {"EditField8", -1, "RoundRectangle7", 346, 513, 121, 19, "", false},
        {"StaticText1", 58, "RoundRectangle7", 266, 515, 77, 17, "Buyer:", false},
        {"EditField9", -1, "RoundRectangle7", 346, 537, 121, 19, "", false},
        {"StaticText1", 59, "RoundRectangle7", 256, 539, 87, 17, "Contact Num:", false},
        {"EditField10", -1, "RoundRectangle7", 346, 561, 121, 19, "", false},
        {"StaticText1", 57, "RoundRectangle7", 266, 563, 77, 17, "Job Ref:", false},
        {"EditField11", -1, "RoundRectangle7", 346, 584, 121, 19, "", false},
        {"StaticText1", 60, "RoundRectangle7", 266, 586, 77, 17, "Job Num:", false},
        {"RoundRectangle9", -1, "TabPanel1", 20, 622, 126, 25, nullptr, false},
        {"StaticText1", 36, "RoundRectangle9", 55, 627, 77, 16, "Main Menu", false},
        {"StaticText1", 37, "RoundRectangle9", 28, 632, 26, 14, "F8", true},
        {"RoundRectangle12", -1, "TabPanel1", 158, 622, 169, 25, nullptr, false},
        {"StaticText1", 42, "RoundRectangle12", 173, 627, 148, 16, "Cancel Transaction", false},
        {"StaticText1", 43, "RoundRectangle12", 166, 632, 26, 14, "F10", true},
        {"RoundRectangle13", -1, "TabPanel1", 339, 622, 148, 25, nullptr, false},
        {"StaticText1", 53, "RoundRectangle13", 374, 627, 108, 16, "New Operator", false},
        {"StaticText1", 54, "RoundRectangle13", 347, 632, 26, 14, "F11", true},
        {"RoundRectangle8", -1, "TabPanel1", 630, 622, 161, 25, nullptr, false},
        {"StaticText1", 34, "RoundRectangle8", 656, 627, 129, 16, "Finish Transaction", false},
        {"StaticText1", 35, "RoundRectangle8", 638, 632, 26, 14, "=", false},
        // The receipt settings page.
        {"GroupBox1", -1, "TabPanel1", 217, 63, 359, 272, nullptr, false},
        {"EditField3", 0, "TabPanel1", 390, 93, 158, 22, nullptr, false},
        {"StaticText1", 21, "TabPanel1", 277, 94, 100, 20, "Business Name:", false},
        {"EditField3", 1, "TabPanel1", 390, 123, 158, 22, nullptr, false},
        {"StaticText1", 22, "TabPanel1", 236, 124, 141, 20, "Receipt Header  2:", false},
        {"EditField3", 2, "TabPanel1", 390, 153, 158, 22, nullptr, false},
        {"StaticText1", 23, "TabPanel1", 277, 154, 100, 20, "VAT Number:", false},
        {"EditField3", 3, "TabPanel1", 391, 185, 158, 22, nullptr, false},
        {"StaticText1", 24, "TabPanel1", 247, 186, 131, 21, "Blank Lines At End:", false},
        {"CheckBox1", -1, "GroupBox1", 391, 260, 158, 24, "Print To Receipt Printer", false},
        {"EditField3", 4, "GroupBox1", 391, 218, 158, 22, nullptr, false},
        {"StaticText1", 25, "GroupBox1", 247, 219, 131, 21, "Blank Lines At Start:", false},
        {"PushButton5", -1, "GroupBox1", 480, 296, 69, 20, "Save", false},
        {"PushButton7", -1, "TabPanel1", 479, 480, 69, 20, "OK", false},
        {"Placard3", -1, "TabPanel1", 217, 354, 359, 84, nullptr, false},
        {"PushButton3", -1, "Placard3", 412, 368, 137, 20, "Delete User", false},
        {"PushButton4", -1, "Placard3", 412, 400, 137, 20, "Add User", false},
        // The product pane.
        {"RoundRectangle3", -1, "PagePanel1", 806, 22, 196, 467, nullptr, false},
        {"StaticText1", 9, "RoundRectangle3", 817, 31, 100, 20, "Product Details", false},
        {"StaticText1", 10, "RoundRectangle3", 932, 32, 30, 14, "", false},
        {"StaticText1", 41, "RoundRectangle3", 826, 54, 60, 20, "Quantity:", false},
        {"EditField5", -1, "RoundRectangle3", 922, 53, 62, 21, nullptr, false},
        {"StaticText1", 51, "RoundRectangle3", 828, 82, 155, 14, "", false},
        {"StaticText1", 12, "RoundRectangle3", 828, 101, 155, 14, "", false},
        {"StaticText1", 1, "RoundRectangle3", 822, 129, 69, 20, "Price:", false},
        {"EditField12", -1, "RoundRectangle3", 923, 124, 62, 21, nullptr, false},
        {"StaticText1", 6, "RoundRectangle3", 899, 132, 80, 14, "", false},
        {"StaticText1", 44, "RoundRectangle3", 831, 152, 60, 20, "Discount:", false},
        {"EditField6", -1, "RoundRectangle3", 924, 150, 62, 21, nullptr, false},
        {"StaticText1", 5, "RoundRectangle3", 921, 157, 62, 14, "", false},
        {"StaticText1", 49, "RoundRectangle3", 860, 177, 30, 20, "VAT:", false},
        {"StaticText1", 52, "RoundRectangle3", 813, 180, 46, 14, nullptr, false},
        {"StaticText1", 50, "RoundRectangle3", 902, 180, 80, 14, nullptr, false},
        {"StaticText1", 45, "RoundRectangle3", 821, 201, 70, 20, "Line Price:", false},
        {"StaticText1", 46, "RoundRectangle3", 903, 204, 80, 14, nullptr, false},
        {"Canvas4", -1, "RoundRectangle3", 856, 232, 100, 100, nullptr, false},
        {"StaticText1", 62, "RoundRectangle3", 833, 348, 150, 14, "", false},
        {"StaticText1", 47, "RoundRectangle3", 822, 374, 70, 20, "In Stock:", false},
        {"StaticText1", 48, "RoundRectangle3", 904, 377, 80, 14, "", false},
        {"RoundRectangle11", -1, "RoundRectangle3", 825, 411, 161, 25, nullptr, false},
        {"StaticText1", 39, "RoundRectangle11", 860, 416, 120, 16, "Update Item", false},
        {"StaticText1", 40, "RoundRectangle11", 833, 421, 47, 14, "Return", false},
        {"RoundRectangle10", -1, "RoundRectangle3", 825, 446, 161, 25, nullptr, false},
        {"StaticText1", 30, "RoundRectangle10", 860, 451, 120, 16, "Delete Item", false},
        {"StaticText1", 38, "RoundRectangle10", 833, 456, 26, 14, "DEL", true},
        {"RoundRectangle14", -1, "PagePanel1", 806, 500, 196, 115, nullptr, false},
        {"Canvas5", -1, "RoundRectangle14", 853, 507, 100, 100, nullptr, false},
        {"crect2", -1, "PagePanel1", 876, 622, 126, 25, nullptr, false},
        {"StaticText1", 61, "crect2", 884, 626, 110, 16, "Refund", false},
    };
    auto textOf = [](QObject *o) -> QString {
        if (auto *l = qobject_cast<QLabel *>(o))
            return l->text();
        if (auto *f = qobject_cast<QLineEdit *>(o))
            return f->text();
        if (auto *a = qobject_cast<QTextEdit *>(o))
            return a->toPlainText();
        if (auto *c = qobject_cast<QAbstractButton *>(o))
            return c->text();
        if (auto *b = qobject_cast<ButtonBox *>(o))
            return b->text();
        return "<no text>";
    };
    auto within = [](QWidget *w, const QString &parent) {
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            if (p->objectName() == parent)
                return true;
            if (p->isWindow())
                break;
        }
        return false;
    };
    QSet<int> labels;
    for (const auto &r : rows) {
        const QString name = r.index >= 0 ? QString("%1(%2)").arg(r.name).arg(r.index) : QString(r.name);
        QWidget *w = r.index >= 0 ? till->member<QWidget>(r.name, r.index) : till->single<QWidget>(r.name);
        if (!w) {
            ADD_FAILURE() << name.toStdString() << " is missing";
            continue;
        }
        if (QByteArray(r.name) == "StaticText1")
            labels.insert(r.index);
        const QRect at(w->mapTo(till, QPoint(0, 0)), w->size());
        EXPECT_EQ(at, QRect(r.x, r.y, r.w, r.h)) << name.toStdString();
        EXPECT_TRUE(QByteArray(r.parent) == "POS" ? w->parentWidget() == till : within(w, r.parent))
            << name.toStdString() << " is not in " << r.parent;
        if (r.caption)
            EXPECT_EQ(textOf(w), QString(r.caption)) << name.toStdString();
        EXPECT_EQ(w->isHidden(), r.hidden) << name.toStdString();
    }
    // Every label of the set is in the table, and none more.
    EXPECT_EQ(labels.size(), 62);  // 56, the Batch Import key's caption, is its own text
    for (int i = 0; i <= 62; ++i) {
        EXPECT_TRUE(till->member<QWidget>("StaticText1", i)) << "label " << i;
    }
    EXPECT_FALSE(till->member<QWidget>("StaticText1", 63));
    // The first page shows the till; the settings page is the third.
    EXPECT_EQ(till->page(), 0);
    QTest::keyClick(till->EditField(2), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(till->page(), 2);
    EXPECT_TRUE(till->EditField3(0)->isVisible());
    clickKey(till, "PushButton7");
    EXPECT_EQ(till->page(), 0);
    EXPECT_TRUE(till->EditField(2)->isVisible());
    // Kept beside the test program, to be looked at beside the design.
    till->grab().save(QCoreApplication::applicationDirPath() + "/till-design.png");
}

// The supervisor password before the Total key's report, and the discount
// prompt of "/" in the pane's discount, keyed through the till: a wrong or
// blank-padded password keeps the prompt with the entry selected, Tab and
// Enter act as Return, Escape prints nothing; the discount takes digits and
// Backspace only and becomes an amount off each unit.
TEST_P(TillWindows, SupervisorAndDiscountKeys)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxpos"))
        HX_MISSING("no test print scheduler with the queue hxpos");
    setPref("posprinter", "hxpos");
    init::setsupervisor("boss");
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    auto prompt = [](std::vector<std::pair<const char *, bool>> steps) {
        whenShown("Password", [steps](QWidget *w) {
            active(w);
            auto *p = static_cast<poswin::Password *>(w);
            EXPECT_EQ(p->single<kinds::Label>("StaticText2")->text(), "Press Esc To Cancel");
            p->grab().save(QCoreApplication::applicationDirPath() + "/password.png");
            for (const auto &[typed, open] : steps) {
                keys(w, typed);
                EXPECT_EQ(w->isVisible(), open) << typed;
                if (open && QByteArray(typed).endsWith('\r'))
                    EXPECT_EQ(p->entry()->selectedText(), p->entry()->text()) << typed;
            }
        });
    };
    prompt({{" boss \r", true}, {"bos", true}, {"s\t", false}});
    clickKey(till, "RoundRectangle5");
    EXPECT_FALSE(queue.nextJob().isEmpty());
    prompt({{"bos\x03", true}, {"\x1b", false}});
    clickKey(till, "RoundRectangle5");
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());

    keys(till, "I1\r");
    prompt({{"1a.-\x1c", true}, {"5\b0\x03", false}});
    clickInto(till->EditField(6));
    keys(till, "/");
    EXPECT_EQ(till->EditField(6)->text(), "0.25");
    EXPECT_EQ(cells(till, 0, {4, 6}), "0.25|2.70");
    EXPECT_EQ(focusOf(till), "EditField2");
    prompt({{"50\x1b", false}});
    clickInto(till->EditField(6));
    keys(till, "/");
    EXPECT_EQ(cells(till, 0, {4, 6}), "0.25|2.70");
}

// A supervisor code kept in the keyring, and the keyring out of reach at
// the next opening: the code is not known, which is not "no code". The
// Total key says why and prints nothing, no prompt is shown, and the save
// of that opening left the keyring's code as it was.
TEST_P(TillWindows, TheTotalKeyIsRefusedWhileTheSupervisorCodeCannotBeRead)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxpos"))
        HX_MISSING("no test print scheduler with the queue hxpos");
    setPref("posprinter", "hxpos");
    init::setsupervisor("boss");
    ASSERT_TRUE(init::writeprefs());
    ASSERT_FALSE(init::unkeptsecrets().contains("supervisor"));
    // The next run knows only what the files and the keyring give it.
    init::prefsdictionary.setValue("supervisor", QString());
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    struct BusBack {
        QByteArray bus;
        ~BusBack()
        {
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
            platform::credentials::resetAvailability();
        }
    } back{bus};
    // No session bus, as the program marks one it found missing (a
    // connection the run already holds would otherwise answer).
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    platform::credentials::resetAvailability();
    init::loadprefs();
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    EXPECT_TRUE(init::supervisorunread());
    whenShown("Password", [](QWidget *w) {
        ADD_FAILURE() << "the prompt was shown";
        static_cast<QDialog *>(w)->reject();
    });
    rec.ui.clear();
    clickKey(till, "RoundRectangle5");
    ++s_generation;
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("The supervisor code cannot be checked")) << messages()[0].toStdString();

    // The keyring back: the next opening reads the code it kept.
    till->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    platform::credentials::resetAvailability();
    mainwin::destroyInstance();
    init::loadprefs();
    till = openSale();
    ASSERT_TRUE(till);
    EXPECT_FALSE(init::supervisorunread());
    EXPECT_TRUE(init::checksupervisor("boss"));
}

// An item another customer has reserved is refused when its code is
// entered, in the booking's words, and the line is not taken; for the
// customer who reserved it the code books.
TEST_P(TillWindows, AReservedItemIsRefusedAtEntry)
{
    addUser("U2");
    ASSERT_TRUE(exec(init::dbNames.logbase, "INSERT INTO reservelist (itemid, userid) VALUES ('I1', 'U2')"));
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    rec.ui.clear();
    keys(till, "I1\r");
    EXPECT_EQ(messages(), QStringList{"This Item is reserved by another User, Unable to book out"});
    EXPECT_EQ(till->lines().count(), 0);
    EXPECT_EQ(till->EditField(2)->selectedText(), "I1");
    keys(till, "I2\r");
    EXPECT_EQ(till->lines().count(), 1);
    rec.ui.clear();
    clickInto(till->EditField(1));
    QTest::keyClick(till->EditField(1), Qt::Key_A, Qt::ControlModifier);
    keys(till, "U2\r");
    keys(till, "I1\r");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_EQ(till->lines().count(), 2);
}

// The receipt head takes the organisation's name, town and sales tax number
// in place of its stand-in texts; a text typed into the settings stays.
TEST_P(TillWindows, ReceiptHeadFromTheOrganisation)
{
    setPref("companyinfo(0)", "Shop Ltd");
    setPref("companyinfo(4)", "Leeds");
    setPref("companyinfo(10)", "GB 999");
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    EXPECT_EQ(till->EditField3(0)->text(), "Shop Ltd");
    EXPECT_EQ(till->EditField3(1)->text(), "Leeds");
    EXPECT_EQ(till->EditField3(2)->text(), "GB 999");
    EXPECT_TRUE(bytesOf(tillFile("SettingsPrefs")).startsWith("\x08" "Shop Ltd" "\x05" "Leeds"));
    // Typed on the settings page and saved, the head is the operator's.
    QTest::keyClick(till->EditField(2), Qt::Key_Comma, Qt::ControlModifier);
    clickInto(till->EditField3(1));
    QTest::keyClick(till->EditField3(1), Qt::Key_A, Qt::ControlModifier);
    keys(till, "York");
    clickKey(till, "PushButton5");
    Choose::closeIfOpen();
    till->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setPref("companyinfo(4)", "Hull");
    till = openSale();
    ASSERT_TRUE(till);
    EXPECT_EQ(till->EditField3(1)->text(), "York");
}

// Receipt settings typed and left by the page's OK without its Save: the
// till asks. Cancel keeps the page with what was typed; No puts back what
// the file holds; Yes writes the file, and a save the file refuses (a name
// longer than it takes) keeps the page with the edits and writes nothing.
TEST_P(TillWindows, LeavingTheReceiptSettingsUnsavedAsksFirst)
{
    const QString kAsked = QStringLiteral("Save the changes to the receipt settings?");
    const struct {
        const char *name;
        QString typed;
        std::vector<ui::Answer> answers;
        int page;         // the page shown after OK
        QString shown;    // the name field then
        QString stored;   // the name the file holds
        int messages;
    } cases[] = {
        {"Cancel", "Corner Shop", {ui::Answer::Cancel}, 2, "Corner Shop", "A Company", 0},
        {"No", "Corner Shop", {ui::Answer::No}, 0, "A Company", "A Company", 0},
        {"Yes", "Corner Shop", {ui::Answer::Yes}, 0, "Corner Shop", "Corner Shop", 0},
        {"Yes refused", QString(256, 'x'), {ui::Answer::Yes}, 2, QString(256, 'x'), "Corner Shop", 1},
    };
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    auto *printer = till->single<kinds::CheckBox>("CheckBox1");
    ASSERT_TRUE(printer);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = bytesOf(tillFile("SettingsPrefs"));
        if (till->page() != 2)
            QTest::keyClick(till->EditField(2), Qt::Key_Comma, Qt::ControlModifier);
        ASSERT_EQ(till->page(), 2);
        const bool ticked = printer->isChecked();
        clickInto(till->EditField3(0));
        QTest::keyClick(till->EditField3(0), Qt::Key_A, Qt::ControlModifier);
        keys(till, c.typed);
        QTest::mouseClick(printer, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_NE(printer->isChecked(), ticked);
        rec.ui.clear();
        rec.ui.answers.assign(c.answers.begin(), c.answers.end());
        clickKey(till, "PushButton7");
        EXPECT_EQ(rec.ui.questions(), QStringList{kAsked});
        EXPECT_EQ(messages().size(), c.messages) << messages().join("|").toStdString();
        EXPECT_EQ(till->page(), c.page);
        EXPECT_EQ(till->EditField3(0)->text(), c.shown);
        const QStringList stored = pos::unpackValues(bytesOf(tillFile("SettingsPrefs")), 6);
        EXPECT_EQ(stored.value(0), c.stored);
        // Left, the printer box shows what the file holds.
        if (c.page == 0)
            EXPECT_EQ(stored.value(5), printer->isChecked() ? "1" : "0");
        if (c.stored == pos::unpackValues(before, 6).value(0))
            EXPECT_EQ(bytesOf(tillFile("SettingsPrefs")), before);
        // Only a page that went back to what the file holds, or was saved,
        // is left: nothing more is asked then.
        if (c.page == 0) {
            QTest::keyClick(till->EditField(2), Qt::Key_Comma, Qt::ControlModifier);
            rec.ui.clear();
            clickKey(till, "PushButton7");
            EXPECT_TRUE(rec.ui.questions().isEmpty());
            EXPECT_EQ(till->page(), 0);
        }
    }
    // The refused name given up: the page shows what the file holds.
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    clickKey(till, "PushButton7");
    EXPECT_EQ(till->page(), 0);
    EXPECT_EQ(till->EditField3(0)->text(), "Corner Shop");
    EXPECT_EQ(pos::unpackValues(bytesOf(tillFile("SettingsPrefs")), 6).value(0), "Corner Shop");
}

// What the paper shows of a receipt line, read back through iconv from the
// character table the job chose.
QString shownText(const escposdecode::Job &job, qsizetype line)
{
    EXPECT_TRUE(job.commands.contains("table 16")) << job.commands.join(", ").toStdString();
    QByteArray out;
    testutil::run("iconv", {"-f", "CP1252", "-t", "UTF-8"}, &out, nullptr, job.shown.value(line));
    return QString::fromUtf8(out);
}

// Every character of the item's name, the operator's name and the shop's
// head reaches the paper: accents (one typed as a letter and its combining
// mark), "€", "Ÿ", and a "#" that prints as "#" beside the amounts' pound
// sign; a character the printer has no place for is said once for the sale.
TEST_P(TillWindows, TheReceiptPrintsTheTextsItHolds)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxpos"))
        HX_MISSING("no test print scheduler with the queue hxpos");
    setPref("posprinter", "hxpos");
    setPref("copyreceipt", true);
    setPref("operators", QString::fromUtf8("Zo\u00eb\rKim"));
    setPref("companyinfo(0)", QString::fromUtf8("Caf\u00e9 \u0178 \u20ac"));
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield7, itemfield29, itemfield31, "
                     "itemfield36) VALUES ('E1', ?, ?, 'IN', '5', '2.50', '')",
                     {QString::fromUtf8("Cre\u0300me br\u00fbl\u00e9e"), QString::fromUtf8("#8 \u20ac \u4e2d")}));
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "E1\r");
    finishSale(till, "300");
    EXPECT_EQ(messages(), QStringList{QString::fromUtf8("The receipt printer has no character for \u4e2d: each prints as \"?\"")});
    const escposdecode::Job receipt = escposdecode::decode(queue.nextJob());
    ASSERT_TRUE(receipt.error.isEmpty()) << receipt.error.toStdString();
    EXPECT_EQ(shownText(receipt, 0), QString::fromUtf8("1    Cr\u00e8me br\u00fbl\u00e9e #8 \u20ac ?       \t    \u00a33.00"));
    QStringList shown;
    for (qsizetype i = 0; i < receipt.shown.size(); ++i)
        shown << shownText(receipt, i);
    EXPECT_TRUE(shown.contains(QString(9, ' ') + QString::fromUtf8("You were served by Zo\u00eb")))
        << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QString(16, ' ') + QString::fromUtf8("Caf\u00e9 \u0178 \u20ac")))
        << shown.join('|').toStdString();
    const escposdecode::Job copy = escposdecode::decode(queue.nextJob());
    EXPECT_EQ(shownText(copy, 2), shownText(receipt, 0));

    // The report prints the shop's head too, and says what of it cannot print.
    setPref("companyinfo(4)", QString::fromUtf8("Leeds \u5e97"));
    rec.ui.clear();
    QTest::keyClick(till, Qt::Key_F12);
    EXPECT_EQ(messages(), QStringList{QString::fromUtf8("The receipt printer has no character for \u5e97: each prints as \"?\"")});
    const escposdecode::Job report = escposdecode::decode(queue.nextJob());
    shown.clear();
    for (qsizetype i = 0; i < report.shown.size(); ++i)
        shown << shownText(report, i);
    EXPECT_TRUE(shown.contains(QString(16, ' ') + QString::fromUtf8("Caf\u00e9 \u0178 \u20ac")))
        << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QString(16, ' ') + "Leeds ?")) << shown.join('|').toStdString();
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
        EXPECT_TRUE(testutil::waitForPaint(w));
        testutil::run("import", {"-window", "root", support.file("payment.png")});
        QProcess::execute("xdotool", {"type", "--delay", "30", "900"});
        // On to the cash amount, and the exact tender closes.
        QProcess::execute("xdotool", {"key", "--delay", "60", "Return", "Return"});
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
    while (count(init::dbNames.logbase, "transdata") == 0 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT dispnum, card, cash FROM transdata"), QStringList{"T8|9.00|0.00"});
    EXPECT_EQ(till->lines().count(), 0);
}

// The reader's scan box over the till, typed on the X server's keyboard:
// Return there starts the next line (nothing else takes it), and "Book
// In/Out Items" gives the till its lines.
TEST_P(TillWindowsX11, BatchImportTypedOnTheKeyboard)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    clickKey(till, "crect1");
    handheld::mobilewindow *reader = handheld::mobilewindow::current();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reader));
    active(reader);
    clickInto(reader->EditField1());
    ASSERT_EQ(QApplication::focusWidget(), reader->EditField1());
    for (const char *code : {"I1", "I2", "I2"}) {
        QProcess::execute("xdotool", {"type", "--delay", "30", code});
        QProcess::execute("xdotool", {"key", "Return"});
    }
    QElapsedTimer t;
    t.start();
    while (reader->scanList() != "I1\rI2\rI2\r" && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(reader->scanList(), "I1\rI2\rI2\r");
    ASSERT_EQ(handheld::mobilewindow::current(), reader);
    EXPECT_EQ(till->lines().count(), 0);
    QTest::mouseClick(reader->Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(handheld::mobilewindow::current(), nullptr);
    ASSERT_EQ(till->lines().count(), 2);
    EXPECT_EQ(cells(till, 0, {0, 2}), "I1|1");
    EXPECT_EQ(cells(till, 1, {0, 2}), "I2|2");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// The till's close box, pressed as the window manager presses it, with a
// line on the page: it asks as the Main Menu key does. No keeps the till
// open with its line; Yes closes it, and nothing was recorded.
TEST_P(TillWindowsX11, TheCloseBoxAsksBeforeDroppingTheLines)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    keys(till, "I1\r");
    ASSERT_EQ(till->lines().count(), 1);
    const QString closebox = testutil::env("HX_SOURCE_DIR") + QStringLiteral("/tests/walk/closebox.py");
    ASSERT_TRUE(QFileInfo::exists(closebox)) << closebox.toStdString();
    const QString window = QString::number(till->winId());
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    ASSERT_EQ(QProcess::execute("python3", {closebox, window}), 0);
    QElapsedTimer t;
    t.start();
    while (rec.ui.questions().isEmpty() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(rec.ui.questions(), QStringList{"Leave the till and drop the lines of this transaction?"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(poswin::POS::current(), till);
    EXPECT_TRUE(till->isVisible());
    EXPECT_EQ(till->lines().count(), 1);

    rec.ui.answers = {ui::Answer::Yes};
    ASSERT_EQ(QProcess::execute("python3", {closebox, window}), 0);
    t.restart();
    while (poswin::POS::current() && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(poswin::POS::current(), nullptr);
    EXPECT_EQ(rec.ui.questions().size(), 2);
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 0);
}

// The till's close box on the receipt settings page with a name typed and
// not saved: it asks as the page's OK does, and Cancel keeps the till open
// on the page with the name; No then closes it with the file as it was.
TEST_P(TillWindowsX11, TheCloseBoxOnTheSettingsPageAsksAboutTheirChanges)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    const QByteArray before = bytesOf(tillFile("SettingsPrefs"));
    QTest::keyClick(till->EditField(2), Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_EQ(till->page(), 2);
    clickInto(till->EditField3(0));
    QTest::keyClick(till->EditField3(0), Qt::Key_A, Qt::ControlModifier);
    keys(till, "Corner Shop");
    const QString closebox = testutil::env("HX_SOURCE_DIR") + QStringLiteral("/tests/walk/closebox.py");
    const QString window = QString::number(till->winId());
    for (const ui::Answer answer : {ui::Answer::Cancel, ui::Answer::No}) {
        rec.ui.clear();
        rec.ui.answers = {answer};
        ASSERT_EQ(QProcess::execute("python3", {closebox, window}), 0);
        QElapsedTimer t;
        t.start();
        while (rec.ui.questions().isEmpty() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(rec.ui.questions(), QStringList{"Save the changes to the receipt settings?"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (answer == ui::Answer::Cancel) {
            ASSERT_EQ(poswin::POS::current(), till);
            EXPECT_EQ(till->page(), 2);
            EXPECT_EQ(till->EditField3(0)->text(), "Corner Shop");
        }
    }
    QElapsedTimer t;
    t.start();
    while (poswin::POS::current() && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(poswin::POS::current(), nullptr);
    EXPECT_EQ(bytesOf(tillFile("SettingsPrefs")), before);
}

// Two tills on one MariaDB database, each with its own running number: the
// other station has recorded a sale (its line and its payment) under the
// number this till shows. The
// sale here takes the next free number, and both sales stay apart (they
// were recorded under one number, and its receipts, invoice and the day's
// takings ran together).
class TillOnServer : public TillWindows {
protected:
    int server() const override { return 1; }
};

TEST_P(TillOnServer, ANumberAnotherStationRecordedIsPassedOver)
{
    mainwin::dobuttons(61); // Book Out
    poswin::POS *till = poswin::POS::current();
    ASSERT_TRUE(till);
    ASSERT_EQ(till->StaticText1(13)->text(), "Transaction ID: T8");
    ASSERT_TRUE(Choose::openWindow());
    Choose::openWindow()->BevelButton1_Action();

    // The other station, on a connection of its own.
    bool ok = false;
    mysql("INSERT INTO `" + init::dbNames.logbase +
              "`.transdata (dispnum, data1, data, card, cash) VALUES ('T8', 'Kim', 'Due|', '0.00', '9.00')",
          &ok);
    ASSERT_TRUE(ok);
    mysql("INSERT INTO `" + init::dbNames.logbase +
              "`.log (date, time, seconds, itemid, userid, username, status, dispnum, units) VALUES "
              "('2026-03-10', '15:00', '3', 'I2', 'U1', 'Ann', 'OUT', 'T8', '1')",
          &ok);
    ASSERT_TRUE(ok);

    type(till->EditField(1), "U1");
    press(till->EditField(1), Qt::Key_Return);
    type(till->EditField(2), "I1");
    press(till->EditField(2), Qt::Key_Return);
    ASSERT_EQ(till->lines().count(), 1);
    rec.ui.clear();
    whenShown("Payment", [](QWidget *w) {
        auto *pay = static_cast<poswin::Payment *>(w);
        type(pay->cashField(), "300");
        press(pay->cashField(), Qt::Key_Return);
    });
    type(till->EditField(2), "=");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT dispnum, data1, cash FROM transdata ORDER BY dispnum"),
              (QStringList{"T8|Kim|9.00", "T9|Sam|3.00"}));
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, dispnum FROM log ORDER BY itemid"),
              (QStringList{"I1|T9", "I2|T8"}));
    EXPECT_EQ(messages(),
              (QStringList{"Transaction T8 is recorded already; this one is recorded as T9.",
                           noPrinter}));
    EXPECT_EQ(till->StaticText1(13)->text(), "Transaction ID: T10");
    EXPECT_EQ(init::prefsdictionary.Lookup("dispnumbody", QString()).toString(), "10");
}

// The server finds an item whatever the letter case of the code typed:
// the code scanned again in the other case joins the item's line, and the
// sale books the units together under the item's own code, not as a
// second line of the same item.
TEST_P(TillOnServer, ACodeTypedInTheOtherCaseJoinsItsLine)
{
    poswin::POS *till = openSale();
    ASSERT_TRUE(till);
    clickInto(till->EditField(2));
    keys(till, "I1\ri1\r");
    ASSERT_EQ(till->lines().count(), 1);
    EXPECT_EQ(cells(till, 0, {0, 2, 6, 8}), "I1|2|6.00|2");
    EXPECT_EQ(till->StaticText1(20)->text(), "6.00");
    finishSale(till, "600");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units FROM log"), QStringList{"I1|2"});
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'I1'"),
              QStringList{"3"});
}

INSTANTIATE_TEST_SUITE_P(Server, TillOnServer, ::testing::Values("en_GB"),
                         [](const auto &) { return std::string("MariaDB"); });

INSTANTIATE_TEST_SUITE_P(X11, TillWindowsX11, ::testing::Values("en_GB"),
                         [](const auto &) { return std::string("en"); });

INSTANTIATE_TEST_SUITE_P(Locales, TillWindows, ::testing::Values("en_GB", "de_DE"),
                         [](const auto &info) { return std::string(info.param).substr(0, 2); });

} // namespace

