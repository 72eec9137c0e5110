// The stock counts, the kits and their reports as the program wires them
// (the menu commands bound, the parts linked, the window's handlers
// installed), on SQLite files read back with the sqlite3 tool and on the
// live MariaDB server read back with its client: the main menu's "Book
// In/Out" rows with the file picked in the real open dialog, and the booking
// page's component modes.
#include "records/booking_fixture.h"
#include "wiredpages.h"
#include "support/mariadb.h"

#include "pages/booking/bookingpage.h"
#include "personality/personalityfiles.h"
#include "app/menucommands.h"
#include "app/navigation.h"
#include "app/printcurrentlayout.h"
#include "pages/recordlist/recordlistpage.h"
#include "devices/handheld/mobilewindow.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/services.h"
#include "state/appstate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/popmenu.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QProcess>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTableWidgetItem>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <utility>
#include <QRegularExpression>

namespace {

// Answers the open dialog of scanned ids while it lives: the file name
// typed in and opened, or the dialog cancelled for an empty path.
class ScanFileAnswer {
public:
    explicit ScanFileAnswer(const QString &path)
    {
        QObject::connect(&m_driver, &QTimer::timeout, [this, path] {
            auto *dialog = mainwin::instance().findChild<QFileDialog *>("scanFileDialog");
            if (!dialog || !dialog->isVisible())
                return;
            title = dialog->windowTitle();
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit")) {
                name->setText(path);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        m_driver.start(20);
    }
    QString title;

private:
    QTimer m_driver;
};

class StockCommands : public apptest::WiredWindow {
protected:
    void SetUp() override
    {
        setUpWindow();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The window as the program builds it, after the parts are linked
        // (its record list the data-on-demand list).
        mainwin::destroyInstance();
        mainwin::application()->installHandlers(w());
        w().TabPanel1()->setValue(0);
        init::mainscreen = 0;
        init::userlevel = 0;
        init::data1title = "item";
        init::data2title = "user";
        init::data3title = "location";
        setPref("readonly", false);
        rec.ui.clear();
    }
    // Through the server's own client: sqlite3 on the local file, mariadb
    // on the server; through ODBC every table lies in the one database the
    // source names.
    QString cli(const QString &base, const QString &sql)
    {
        if (GetParam() == 0)
            return testutil::sqlite3(support.file(base + ".hdb"), sql).trimmed();
        return mysql("USE `" + (GetParam() == 2 ? odbcBase : base) + "`; " + sql);
    }
    // A row of the main menu page's "Book In/Out" menu, pressed as a user
    // presses it.
    void mainMenu(const QString &row)
    {
        ButtonBox *button = w().Box3(0);
        ASSERT_NE(button, nullptr);
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(row));
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    }
    // The scans typed into the reader window's box, as the booking menu
    // opens it for a reader user, and a row of its processing menu chosen.
    void fromReader(const QStringList &scans, const QString &row)
    {
        setPref("mobilereaderscreen", true);
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            handheld::mobilewindow *reader = handheld::mobilewindow::current();
            if (!reader || ran)
                return;
            ran = true;
            poll.stop();
            QTextEdit *box = reader->EditField1();
            box->setFocus();
            for (int i = 0; i < scans.size(); ++i) {
                if (i)
                    QTest::keyClick(box, Qt::Key_Return);
                QTest::keyClicks(box, scans.at(i));
            }
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(row));
            QTest::mousePress(reader->Box2(8), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(reader->Box2(8), Qt::LeftButton, {}, QPoint(5, 5));
            if (handheld::mobilewindow::current())
                handheld::mobilewindow::current()->Box2_MouseUp(0);
        });
        poll.start(10);
        mainMenu("Book Items In/Out to Users");
        setPref("mobilereaderscreen", false);
        EXPECT_TRUE(ran);
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The record list's rows as shown, each row's cells joined by "|".
    static QStringList listed()
    {
        auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w().ListBox1());
        EXPECT_NE(list, nullptr);
        QStringList out;
        for (int r = 0; list && r < list->ListCountDOD(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->Cell(r, c);
            out << cells.join('|');
        }
        return out;
    }
    QTemporaryDir dir;
};

TEST_P(StockCommands, AddAndRemoveItemCountsFromTheMainMenuWithAChosenFile)
{
    addItem("A1", "IN", "4");
    addItem("B2", "IN", "");
    w().currentitem = 2;
    {
        ScanFileAnswer answer(file("counted.txt", "A1\r1\r2\rB2,3\rNEW1\r"));
        mainMenu("Add Item Counts");
        EXPECT_EQ(answer.title, "Choose a file of scanned ids");
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield0, itemfield29, itemfield7 FROM items WHERE itemfield0 <> '*****' "
                                   "ORDER BY itemfield0"),
              GetParam() == 0 ? "A1|16|IN\nB2|3|IN\nNEW1|1|NEW" : "A1\t16\tIN\nB2\t3\tIN\nNEW1\t1\tNEW");
    EXPECT_EQ(init::numitems, 3);
    // The item page's position counts the item the count made.
    EXPECT_EQ(w().currentitem, 3);
    {
        ScanFileAnswer answer(file("out.txt", "A1,6\r\nNEW2\rNEW3,2\r"));
        mainMenu("Remove Item Counts");
    }
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'A1'"), "10");
    EXPECT_EQ(w().currentitem, 5);

    // The dialog cancelled: nothing counted, the start page.
    w().TabPanel1()->setValue(3);
    rec.ui.clear();
    {
        ScanFileAnswer answer("");
        mainMenu("Add Item Counts");
    }
    EXPECT_EQ(rec.ui.messages(), QStringList{"Update cancelled no file chosen"});
    EXPECT_EQ(w().TabPanel1()->value(), 0);
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'A1'"), "10");
}

// The units an item already holds, read as the booking page reads them
// before the count is added or the missing part taken off: what the item
// page stored as typed, in the user's number form (a decimal comma here) or
// with words after the number, is not lost to a count of its own.
TEST_P(StockCommands, CountsAndTheStockAuditKeepTheUnitsAnItemHeld)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    const struct {
        const char *id, *stored, *counted;
    } cases[] = {
        {"P1", "12 boxes", "14"}, {"P2", "2,5", "4.5"},  {"P3", "1.125", "3.125"}, {"P4", " 7 ", "9"},
        {"P5", "", "2"},          {"P6", "none", "2"},   {"P7", "-3", "-1"},  {"P8", "1,125", "3.125"},
    };
    QByteArray scans;
    for (const auto &c : cases) {
        addItem(c.id, "IN", c.stored);
        scans += QByteArray(c.id) + ",2\r";
    }
    {
        ScanFileAnswer answer(file("counted.txt", scans));
        mainMenu("Add Item Counts");
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    for (const auto &c : cases)
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = ?", {QString::fromLatin1(c.id)}),
                  QStringList{QString::fromLatin1(c.counted)})
            << c.id << " held \"" << c.stored << "\"";

    // The kit audit with counts takes one off what the missing part held.
    addItem("K", "IN", "1");
    addItem("Q1", "IN", "3,5");
    addItem("Q2", "IN", "4 in the van");
    for (const char *part : {"Q1", "Q2"})
        ASSERT_TRUE(exec(init::dbNames.logbase, "INSERT INTO complist (masteritemid, itemid, itename) VALUES ('K', ?, 'Part,')",
                         {QString::fromLatin1(part)}));
    fromReader({"K", "K"}, "Find Missing Stock (Inventory)");
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 IN ('Q1', 'Q2') ORDER BY itemfield29"),
              QStringList({"2.5", "3"}));
}

// The kit audit with counts takes a missing part's unit out of store only
// while the store holds one: a part out on loan was taken out of store by
// its loan, and one found missing before has none left; neither is taken
// below nothing, so the loan's return puts it back on the shelf as one.
TEST_P(StockCommands, TheStockAuditTakesNoPartBelowNothingInStore)
{
    setPref("multiitem", true);
    addUser("U1");
    addItem("K", "IN", "1");
    const struct {
        const char *id, *status, *stored, *after;
    } parts[] = {
        {"Q1", "OUT", "0", "0"},   // lent out: its loan took it out of store
        {"Q2", "IN", "2", "1"},    // two in store, one missing
        {"Q3", "IN", "0", "0"},    // found missing before
        {"Q4", "IN", "0.5", "0"},  // less than a unit left
        {"Q5", "IN", "-2", "-2"},  // a shortfall stored by hand is left as it is
    };
    for (const auto &p : parts) {
        addItem(p.id, p.status, p.stored, QString::fromLatin1(p.status) == "OUT" ? "U1" : "");
        ASSERT_TRUE(exec(init::dbNames.logbase, "INSERT INTO complist (masteritemid, itemid, itename) VALUES ('K', ?, 'Part,')",
                         {QString::fromLatin1(p.id)}));
    }
    addLoan("Q1", "U1", 1);
    fromReader({"K", "K"}, "Find Missing Stock (Inventory)");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    for (const auto &p : parts)
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = ?", {QString::fromLatin1(p.id)}),
                  QStringList{QString::fromLatin1(p.after)})
            << p.id << " held \"" << p.stored << "\"";
    // Every part is still listed missing from the kit.
    EXPECT_EQ(listed().size(), 5) << listed().join("\n").toStdString();
}

// The booking page's component modes: master in the user id field,
// component in the item id field.
TEST_P(StockCommands, TheComponentModesAttachAndDetach)
{
    addItem("KIT");
    addItem("DRILL", "IN", "1", "", "Drill");
    addItem("BIT");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield2 = 'Blue' WHERE itemfield0 = 'DRILL'"));
    auto run = [&](const QString &mode, const QString &master, const QString &component) {
        w().TabPanel1()->setValue(1);
        w().Toplabel()->setText(mode);
        w().userid()->setText(master);
        w().itemid()->setText(component);
        rec.ui.clear();
        mainwin::processbookinout();
    };
    const QString list = "SELECT masteritemid, itemid, itename FROM complist ORDER BY itemid, masteritemid";
    run("Set Item Component", "KIT", "DRILL");
    run("Set Item Component", "KIT", "DRILL");
    run("Set Item Component", "KIT", "BIT");
    run("Set Item Component", "BIT", "DRILL");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, list),
              QStringList({"KIT|BIT|Name of BIT,", "BIT|DRILL|Drill,Blue", "KIT|DRILL|Drill,Blue",
                           "KIT|DRILL|Drill,Blue"}));
    EXPECT_TRUE(w().userid()->text().isEmpty());

    // One detach removes both rows of the pair, and only that pair.
    run("Remove Item Component", "KIT", "DRILL");
    EXPECT_EQ(rows(init::dbNames.logbase, list), QStringList({"KIT|BIT|Name of BIT,", "BIT|DRILL|Drill,Blue"}));

    const struct {
        QString master, component, message;
        QWidget *focus;
    } refused[] = {
        {"NONE", "DRILL", "No such Item", w().userid()},
        {"KIT", "NONE", "No such item", w().itemid()},
        {"KIT", "KIT", "You cannot insert an item into itself", nullptr},
    };
    for (const auto &r : refused) {
        run("Set Item Component", r.master, r.component);
        EXPECT_EQ(rec.ui.messages(), QStringList{r.message});
        if (r.focus) {
            EXPECT_EQ(w().userid()->text(), r.master);
        }
    }
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT count(*) FROM complist"), QStringList{"2"});
}

// Scanned on the booking page's component mode, an id with a space after
// it names the item the database finds for it: on a server that ignores
// trailing spaces the kit itself, which is refused as a part of itself
// rather than stored as one (every audit of the kit would then find it
// missing). No row is written, on any server.
TEST_P(StockCommands, AKitIsNoPartOfItselfWhateverSpacesFollowItsId)
{
    addItem("KIT");
    addItem("BIT");
    init::numitems = 3;
    // The local file finds no item for an id with a space after it; the
    // server finds the kit.
    const bool server = GetParam() != 0;
    const QString itself = "You cannot insert an item into itself";
    const struct {
        const char *master, *part;
        QString local;
    } cases[] = {{"KIT ", "KIT", "No such Item"}, {"KIT", "kit ", "No such item"}, {"kit  ", "KIT", "No such Item"}};
    for (const auto &[master, part, local] : cases) {
        SCOPED_TRACE(std::string(master) + "|" + part);
        rec.ui.clear();
        mainMenu("Add An Item as a component of another");
        ASSERT_EQ(w().Toplabel()->text(), "Set Item Component");
        ASSERT_EQ(w().focusWidget(), w().userid());
        QTest::keyClicks(w().userid(), master);
        QTest::keyClick(w().userid(), Qt::Key_Return);
        ASSERT_EQ(w().focusWidget(), w().itemid());
        QTest::keyClicks(w().itemid(), part);
        QTest::keyClick(w().itemid(), Qt::Key_Return);
        EXPECT_EQ(rec.ui.messages(), QStringList{server ? itself : local});
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT count(*) FROM complist"), QStringList{"0"});
        w().userid()->clear();
        w().itemid()->clear();
    }
    // The kit takes its real part as before.
    rec.ui.clear();
    mainMenu("Add An Item as a component of another");
    QTest::keyClicks(w().userid(), "KIT");
    QTest::keyClick(w().userid(), Qt::Key_Return);
    QTest::keyClicks(w().itemid(), "BIT");
    QTest::keyClick(w().itemid(), Qt::Key_Return);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT masteritemid, itemid FROM complist"), QStringList{"KIT|BIT"});
}

// A part scanned with a space after its id, on a server that finds the
// item for it, is stored under the id the item has: the kit's audit then
// matches the part's own scan and finds the kit complete, not the part
// missing and its scan extra. The local file finds no such item.
TEST_P(StockCommands, APartScannedWithASpaceAfterItsIdIsKeptUnderItsItemsId)
{
    addItem("KIT");
    addItem("BIT");
    init::numitems = 3;
    rec.ui.clear();
    mainMenu("Add An Item as a component of another");
    ASSERT_EQ(w().Toplabel()->text(), "Set Item Component");
    QTest::keyClicks(w().userid(), "KIT");
    QTest::keyClick(w().userid(), Qt::Key_Return);
    QTest::keyClicks(w().itemid(), "BIT ");
    QTest::keyClick(w().itemid(), Qt::Key_Return);
    if (GetParam() == 0) {
        EXPECT_EQ(rec.ui.messages(), QStringList{"No such item"});
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT count(*) FROM complist"), QStringList{"0"});
        return;
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT concat('[', masteritemid, '|', itemid, ']') FROM complist"),
              QStringList{"[KIT|BIT]"});
    {
        ScanFileAnswer answer(file("kit.txt", "KIT\r\nBIT\r\nKIT\r\n"));
        mainMenu("Check For Missing Components");
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(listed(), QStringList{"KIT||Complete"});
}

// Removing a part the kit does not list (another kit's part, or one taken
// off already) says so and leaves both ids on the page for a correction;
// the kit's list is as it was. The part the kit does list comes off.
TEST_P(StockCommands, RemovingAPartTheKitDoesNotListIsSaidAndChangesNothing)
{
    addItem("KIT");
    addItem("DRILL");
    addItem("BIT");
    init::numitems = 4;
    const auto scan = [&](const QString &menuRow, const QString &master, const QString &part) {
        rec.ui.clear();
        mainMenu(menuRow);
        EXPECT_EQ(w().focusWidget(), w().userid());
        QTest::keyClicks(w().userid(), master);
        QTest::keyClick(w().userid(), Qt::Key_Return);
        QTest::keyClicks(w().itemid(), part);
        QTest::keyClick(w().itemid(), Qt::Key_Return);
    };
    const QString attach = "Add An Item as a component of another", detach = "Remove An Item as a component of another";
    const QString list = "SELECT masteritemid, itemid FROM complist ORDER BY masteritemid, itemid";
    scan(attach, "KIT", "DRILL");
    scan(attach, "DRILL", "BIT");
    ASSERT_EQ(rows(init::dbNames.logbase, list), QStringList({"DRILL|BIT", "KIT|DRILL"}));

    const struct {
        const char *master, *part;
        QStringList messages, after;
    } cases[] = {
        {"KIT", "BIT", {"The item BIT is not a component of KIT. Nothing was removed."}, {"DRILL|BIT", "KIT|DRILL"}},
        {"KIT", "DRILL", {}, {"DRILL|BIT"}},
        {"KIT", "DRILL", {"The item DRILL is not a component of KIT. Nothing was removed."}, {"DRILL|BIT"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.master) + "|" + c.part);
        scan(detach, c.master, c.part);
        EXPECT_EQ(rec.ui.messages(), c.messages);
        EXPECT_EQ(rows(init::dbNames.logbase, list), c.after);
        if (c.messages.isEmpty()) {
            EXPECT_TRUE(w().userid()->text().isEmpty());
        } else {
            EXPECT_EQ(w().userid()->text(), c.master);
            EXPECT_EQ(w().itemid()->text(), c.part);
            EXPECT_EQ(w().focusWidget(), w().itemid());
        }
        w().userid()->clear();
        w().itemid()->clear();
    }
}

// A component whose two name fields together run longer than a kit's list
// keeps (both may hold 100 characters, the list's name 90): it is attached,
// its name cut to what the list holds, on every server.
TEST_P(StockCommands, AComponentWithALongNameIsAttached)
{
    const QString first = QString(60, QChar('a')) + QStringLiteral(" cordless drill"),
                  second = QStringLiteral("Tefal ") + QString(30, QChar('b'));
    addItem("KIT");
    addItem("DRILL", "IN", "1", "", first);
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield2 = ? WHERE itemfield0 = 'DRILL'", {second}));
    w().TabPanel1()->setValue(1);
    w().Toplabel()->setText("Set Item Component");
    w().userid()->setText("KIT");
    w().itemid()->setText("DRILL");
    rec.ui.clear();
    mainwin::processbookinout();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT masteritemid, itemid, itename FROM complist"),
              QStringList{"KIT|DRILL|" + (first + "," + second).left(90)});
    EXPECT_TRUE(w().userid()->text().isEmpty());
}

TEST_P(StockCommands, TheKitAuditFromTheMainMenuListsItsResult)
{
    for (const char *id : {"A", "a1", "a2", "a3"})
        addItem(id);
    for (const char *id : {"a1", "a3"})
        ASSERT_TRUE(exec(init::dbNames.logbase, "INSERT INTO complist (masteritemid, itemid, itename) VALUES ('A', ?, '')",
                         {QString::fromLatin1(id)}));
    {
        ScanFileAnswer answer(file("kit.txt", "A\r\na1\r\na2\r\nA\r\n"));
        mainMenu("Check For Missing Components");
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_EQ(listed(), QStringList({"A|a3|Missing", "A|a2|Extra"}));
    EXPECT_EQ(w().repTitleLbl()->text(), "Missing Components");

    // The dialog cancelled: the start page.
    rec.ui.clear();
    {
        ScanFileAnswer answer("");
        mainMenu("Check For Missing Components");
    }
    EXPECT_EQ(rec.ui.messages(), QStringList{"Update cancelled no file chosen"});
    EXPECT_EQ(w().TabPanel1()->value(), 0);
}

// A kit list the database cannot read is no complete kit: the audit from
// the main menu and the stock audit from the reader window stop and say
// so; the last result stays as it was, no kit is listed as complete and no
// part's stock changes.
TEST_P(StockCommands, AKitListTheDatabaseCannotReadIsNoCompleteKit)
{
    addItem("K", "IN", "1");
    addItem("c1", "IN", "5");
    ASSERT_TRUE(exec(init::dbNames.logbase, "INSERT INTO complist (masteritemid, itemid, itename) VALUES ('K', 'c1', 'Part,')"));
    const QString result = QDir(AppState::supportLoc()).filePath("importcomponents.txt");
    {
        QFile f(result);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("EARLIER,,Complete\r");
    }
    // The component lists' table gone from under the program, as a server
    // that lost it would answer.
    cli(init::dbNames.logbase, "ALTER TABLE complist RENAME TO complist_away");
    const auto restore = qScopeGuard([&] { cli(init::dbNames.logbase, "ALTER TABLE complist_away RENAME TO complist"); });
    const struct {
        const char *route;
        std::function<void()> run;
        const char *nothing;
    } routes[] = {
        {"Check For Missing Components",
         [&] {
             ScanFileAnswer answer(file("kit.txt", "K\r\nc1\r\nK\r\n"));
             mainMenu("Check For Missing Components");
         },
         "Nothing was checked."},
        {"Find Missing Stock (Inventory)", [&] { fromReader({"K", "K"}, "Find Missing Stock (Inventory)"); },
         "Nothing was changed."},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        rec.ui.clear();
        w().TabPanel1()->setValue(0);
        r.run();
        const QStringList said = rec.ui.messages().filter("The component check stopped.");
        ASSERT_EQ(said.size(), 1) << rec.ui.messages().join("\n").toStdString();
        EXPECT_TRUE(said.first().contains("component list of \"K\"")) << said.first().toStdString();
        EXPECT_TRUE(said.first().endsWith(r.nothing)) << said.first().toStdString();
        EXPECT_NE(w().TabPanel1()->value(), 3);
        EXPECT_EQ(testutil::readFile(result), QByteArray("EARLIER,,Complete\r"));
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'c1'"), QStringList{"5"});
    }
}

// The stock audit as the reader window runs it: the scans typed into its
// box, "Find Missing Stock (Inventory)" chosen from its processing menu.
// Each cell of the list is read with the heading above it: a missing part's
// name is two fields (its description and category) and the result the
// sixth; a complete kit and an unknown master carry their result in the
// fourth field, as the result file writes them.
TEST_P(StockCommands, TheStockAuditFromTheReaderWindowListsEachFieldUnderItsHeading)
{
    addItem("K", "IN", "1");
    addItem("c1", "IN", "5");
    addItem("c2", "IN", "3");
    addItem("c3", "IN", "4");
    addItem("K2", "IN", "1");
    addItem("d1", "IN", "2");
    // c3's description has a comma of its own: its stored name is
    // "Lens, 85mm" and "Kit part" joined by the last comma.
    for (const auto &[master, part, name] :
         {std::tuple{"K", "c1", "Body,Kit part"}, std::tuple{"K", "c2", "Lens,Kit part"},
          std::tuple{"K", "c3", "Lens, 85mm,Kit part"}, std::tuple{"K2", "d1", "Drill,Tool"}})
        ASSERT_TRUE(exec(init::dbNames.logbase, "INSERT INTO complist (masteritemid, itemid, itename) VALUES (?, ?, ?)",
                         {QString::fromLatin1(master), QString::fromLatin1(part), QString::fromLatin1(name)}));
    fromReader({"K", "c1", "x9", "K", "K2", "d1", "k2", "X", "b1", "X"}, "Find Missing Stock (Inventory)");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_EQ(w().repTitleLbl()->text(), "Missing Stock");
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w().ListBox1());
    ASSERT_NE(list, nullptr);
    QStringList shown;
    for (int r = 0; r < list->ListCountDOD(); ++r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) {
            const QTableWidgetItem *heading = list->horizontalHeaderItem(c);
            cells << (heading ? heading->text() : QString()) + "=" + list->Cell(r, c);
        }
        shown << cells.join('|');
    }
    EXPECT_EQ(shown, QStringList({"Master=K|Component=c2|Count=1|Name=Lens|Category=Kit part|Result=Missing",
                                  "Master=K|Component=c3|Count=1|Name=Lens, 85mm|Category=Kit part|Result=Missing",
                                  "Master=K2|Component=|Count=0|Name=Complete|Category=|Result=",
                                  "Master=X|Component=|Count=0|Name=Master Missing|Category=|Result=",
                                  "Master=X|Component=b1|Count=-1|Name=Extra|Category=|Result="}));
    // A click on the Component heading puts the rows in its order, a second
    // click in the reverse order: the cells stay the rows' own.
    w().show();
    QHeaderView *header = list->horizontalHeader();
    const auto clickComponent = [header] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 20, header->height() / 2));
    };
    clickComponent();
    EXPECT_EQ(listed(), QStringList({"K2||0|Complete||", "X||0|Master Missing||", "X|b1|-1|Extra||",
                                     "K|c2|1|Lens|Kit part|Missing", "K|c3|1|Lens, 85mm|Kit part|Missing"}));
    clickComponent();
    EXPECT_EQ(listed(), QStringList({"K|c3|1|Lens, 85mm|Kit part|Missing", "K|c2|1|Lens|Kit part|Missing",
                                     "X|b1|-1|Extra||", "K2||0|Complete||", "X||0|Master Missing||"}));
    // The part not scanned is one fewer in stock; the rest are as they were.
    QStringList stock = rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield29 FROM items WHERE itemfield0 <> '*****'");
    stock.sort();
    EXPECT_EQ(stock, QStringList({"K2|1", "K|1", "c1|5", "c2|2", "c3|3", "d1|2"}));
}

// Items at or below their re-order level, compared as numbers: the start-up
// check lists them through "Reorder Levels".
TEST_P(StockCommands, TheReorderCheckListsTheItemsDue)
{
    const struct {
        const char *id, *level, *stock;
    } items[] = {{"R1", "10", "9"}, {"R2", "9", "10"}, {"R3", "", ""}, {"R4", "10", "10"}, {"R5", "2.5", "2"}};
    for (const auto &i : items) {
        addItem(i.id, "IN", i.stock);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield15 = ? WHERE itemfield0 = ?", {i.level, i.id}));
    }
    w().TabPanel1()->setValue(0);
    EXPECT_TRUE(app::checkreorders());
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_EQ(listed(), QStringList({"R1|Name of R1|10|9", "R4|Name of R4|10|10", "R5|Name of R5|2.5|2"}));
    // Exported from the page, each record's level and stock stand under the
    // "Reorder Level" and "In Stock" headings.
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("reorder.csv");
        // The item list the export shows afterwards counts them.
        init::numitems = 5;
        apptest::ExportAnswers answers(file);
        recordlist::exportCSV(",", app::pageNavigation());
        answers.stop();
        QStringList lines = QString::fromUtf8(testutil::readFile(file)).split('\r', Qt::SkipEmptyParts);
        lines.sort();
        EXPECT_EQ(lines, QStringList({"\"R1\",\"Name of R1\",\"10\",\"9\",", "\"R4\",\"Name of R4\",\"10\",\"10\",",
                                      "\"R5\",\"Name of R5\",\"2.5\",\"2\","}));
    }
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 IN ('R1', 'R4', 'R5')"));
    w().TabPanel1()->setValue(0);
    EXPECT_FALSE(app::checkreorders());
    EXPECT_EQ(w().TabPanel1()->value(), 0);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// The handheld exchange from the navigation menu, its folder and files
// named as the handheld's software or a memory card spells them: the
// export replaces the item file of another letter case, and the returned
// file is applied wherever its name's letter case differs (an item changed
// in the handheld's Windows-1252, one with a comma, one new; the one the
// handheld dropped stays). A note the handheld got cut to its 48
// characters and sent back so keeps its whole text; one changed there is
// taken. The numbering row is no item to apply.
TEST_P(StockCommands, TheHandheldExchangeFromTheMenuFindsItsFilesAndKeepsWholeNotes)
{
    const QDir exchange(dir.filePath("SYNC"));
    ASSERT_TRUE(exchange.mkpath("."));
    setPref("sptdata", dir.filePath("sync"));
    file("SYNC/halvexmtp.txt", ",OLD,From an older exchange,,,,,,,,IN,\r");
    addItem("A1", "OUT", "1", "", "Kettle, steel");
    addItem("B2", "IN", "1", "", "Plain");
    addItem("C3", "IN", "1", "", "Dropped");
    const QString note = "Descaled in March.\r\nKeep the lid, the spare is in the van.";
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield36 = ? WHERE itemfield0 IN ('A1', 'B2')", {note}));
    const auto navigation = [](const QString &row) {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(row));
        QTest::mousePress(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
    };
    navigation("Export Mobile Data from Items");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    QStringList written = exchange.entryList(QDir::Files);
    written.sort(Qt::CaseInsensitive);
    EXPECT_EQ(written, QStringList({"HalvexC.txt", "HalvexFormMTP.txt", "halvexmtp.txt"}));
    QByteArray items = testutil::readFile(exchange.filePath("halvexmtp.txt"));
    QStringList lines = QString::fromUtf8(items).split('\r', Qt::SkipEmptyParts);
    lines.sort();
    const QString cut = "\"Descaled in March.-Keep the lid, the spare is i\"";
    EXPECT_EQ(lines, QStringList({",A1,\"Kettle, steel\",,,,,,," + cut + ",OUT,", ",B2,Plain,,,,,,," + cut + ",IN,",
                                  ",C3,Dropped,,,,,,,,IN,"}));

    // Back from the handheld on a card, upper case: A1 booked in, B2
    // renamed and its note rewritten, D4 new; the numbering row that an
    // item file of an older exchange held passed over.
    const QString numbering = "SELECT itemfield1, itemfield7 FROM items WHERE itemfield0 = '*****'";
    const QStringList numberingBefore = rows(init::dbNames.itemsbase, numbering);
    file("SYNC/HALVEXPTM.TXT", (lines.at(0).chopped(4) + "In,\r").toUtf8() +
                                   ",B2,Pl\xe4in,,,,,,,Checked,OUT,\r,*****,Handheld,,,,,,,,IN,\r,D4,New one,b,c,d,e,f,,,New,");
    rec.ui.clear();
    w().TabPanel1()->setValue(3);
    navigation("Import Mobile Data to Items");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(w().TabPanel1()->value(), 0);
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield1, itemfield2, itemfield7 FROM items WHERE itemfield0 "
                                            "<> '*****' ORDER BY itemfield0"),
              QStringList({"A1|Kettle, steel||IN", "B2|Pläin||OUT", "C3|Dropped|NULL|IN", "D4|New one|b|NEW"}));
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield36 FROM items WHERE itemfield0 IN ('A1', 'B2') ORDER BY itemfield0"),
              QStringList({note, "Checked"}));
    EXPECT_EQ(rows(init::dbNames.itemsbase, numbering), numberingBefore);
    EXPECT_EQ(init::numitems, 4);
}

// A value list that is there but fails as it is read (a disk or share
// giving an input/output error; /proc/self/mem fails so at its start) is
// said by the export from the menu, and goes to the handheld as a list it
// could not read, not as an empty one; the lists beside it go whole.
TEST_P(StockCommands, TheHandheldExportSaysWhichValueListItCouldNotRead)
{
    setPref("sptdata", dir.filePath("sync"));
    addItem("A1", "IN", "1", "", "Kettle");
    const QDir lists(personality::GetDataListFolder(QString()));
    ASSERT_TRUE(lists.mkpath("."));
    for (const QString &f : lists.entryList(QDir::Files | QDir::System))
        QFile::remove(lists.filePath(f));
    ASSERT_TRUE(QFile::link("/proc/self/mem", lists.filePath("userlist")));
    {
        QFile f(lists.filePath("datalist2"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Red\rBlue\r");
    }
    uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Export Mobile Data from Items"));
    QTest::mousePress(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
    QFile::remove(lists.filePath("userlist"));
    EXPECT_EQ(rec.ui.messages(), QStringList{"The value list \"userlist\" (Input/output error) could not be read: the "
                                             "handheld's form has no entries for it. Export again once it can be read."});
    const QString form = QString::fromUtf8(testutil::readFile(dir.filePath("sync/HalvexFormMTP.txt")));
    EXPECT_EQ(form.section('\r', 1), "\r\r7:datalist2:|Red|Blue|\r\r\r\r\r\r\r");
    EXPECT_EQ(testutil::readFile(dir.filePath("sync/HalvexMTP.txt")), ",A1,Kettle,,,,,,,,IN,\r");
}

// Value lists written in Mac Roman or in Windows-1252 reach the handheld's
// form with their accents, as the UTF-8 list beside them does.
TEST_P(StockCommands, TheHandheldExportCarriesTheAccentsOfListsInOlderEncodings)
{
    setPref("sptdata", dir.filePath("sync"));
    addItem("A1", "IN", "1", "", "Kettle");
    const QDir lists(personality::GetDataListFolder(QString()));
    ASSERT_TRUE(lists.mkpath("."));
    for (const QString &f : lists.entryList(QDir::Files | QDir::System))
        QFile::remove(lists.filePath(f));
    for (const auto &[name, bytes] : {std::pair<QString, QByteArray>{"userlist", "Caf\xC3\xA9\r"},
                                      {"datalist1", "Caf\x8E\rM\x9Fller\r"},
                                      {"datalist2", "Caf\xE9\rM\xFCller\r"}}) {
        QFile f(lists.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Export Mobile Data from Items"));
    QTest::mousePress(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QString form = QString::fromUtf8(testutil::readFile(dir.filePath("sync/HalvexFormMTP.txt")));
    EXPECT_EQ(form.section('\r', 1), "7:Users:|Café|\r7:datalist1:|Café|Müller|\r7:datalist2:|Café|Müller|\r\r\r\r\r\r\r");
}

// The items that cannot be read (their table gone from under the program,
// as a server that lost it would answer): the export from the menu says so
// and writes nothing, where it wrote an empty item file for the handheld
// and said nothing.
TEST_P(StockCommands, TheHandheldExportOfItemsThatCannotBeReadWritesNothing)
{
    setPref("sptdata", dir.filePath("sync"));
    addItem("A1", "IN", "1", "", "Kettle");
    cli(init::dbNames.itemsbase, "ALTER TABLE items RENAME TO items_away");
    const auto restore = qScopeGuard([&] { cli(init::dbNames.itemsbase, "ALTER TABLE items_away RENAME TO items"); });
    uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Export Mobile Data from Items"));
    QTest::mousePress(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
    const QStringList said = rec.ui.messages();
    ASSERT_EQ(said.size(), 1) << said.join("\n").toStdString();
    EXPECT_TRUE(said.first().startsWith("The items could not be read (") &&
                said.first().endsWith("). The files for the handheld were not written."))
        << said.first().toStdString();
    EXPECT_EQ(QDir(dir.filePath("sync")).entryList(QDir::Files), QStringList());
}

// The exchange folder set on a disk that is not connected (the folder above
// it is not there): the export from the menu says so and makes nothing,
// where it made the folders anew on this disk and wrote the files there,
// where the handheld's side never looks.
TEST_P(StockCommands, TheHandheldExportToAFolderOnADiskNotThereSaysSo)
{
    setPref("sptdata", dir.filePath("usb/sync"));
    addItem("A1", "IN", "1", "", "Kettle");
    uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Export Mobile Data from Items"));
    QTest::mousePress(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(rec.ui.messages(), QStringList{"The folder \"" + dir.filePath("usb") + "\" that holds the exchange "
                                             "folder is not there. Connect the disk or share it is on, or set another "
                                             "exchange folder in the preferences."});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("usb")));
}

// The message service as the test's, which cuts the file a run reads short
// as its progress window shows: another program writing the file anew
// while the run reads it.
struct CuttingUi : ui::RecordingUi {
    QString cut;
    void progressShow(const QString &caption) override
    {
        RecordingUi::progressShow(caption);
        if (!cut.isEmpty())
            QFile::resize(std::exchange(cut, QString()), 6);
    }
};

// A file of scans, or the handheld's returned file, cut short while the
// menu's run reads it (past the first block it read): the run stops, says
// at which line and why, and keeps nothing, where it took the end of what
// it could read for the end of the file and said it was done.
TEST_P(StockCommands, AScanFileCutShortWhileItIsReadChangesNothingAndIsSaid)
{
    addItem("A1", "IN", "4");
    addItem("K", "IN", "1");
    ASSERT_TRUE(exec(init::dbNames.logbase, "INSERT INTO complist (masteritemid, itemid, itename) VALUES ('K', 'A1', 'Part')"));
    setPref("sptdata", dir.filePath("sync"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sync"));
    // Blank lines between the scans: read past without a look-up.
    const QByteArray gap(200000, '\r');
    const struct {
        const char *row;
        QString file;
        QByteArray bytes;
        const char *said;
    } cases[] = {
        {"Add Item Counts", "counted.txt", "A1,2\r" + gap + "A1,3\r", "The stock count stopped. %1 Nothing was changed."},
        {"Check For Missing Components", "kit.txt", "K\rA1\r" + gap + "K\r", "The component check stopped. %1 Nothing was checked."},
        {"Import Mobile Data to Items", "sync/HalvexPTM.txt", ",A1,Kettle,b,c,d,e,f,,,Out,\r" + gap + ",B2,Pot,b,c,d,e,f,,,In,\r",
         "%1 Nothing was imported."},
    };
    const QString items = "SELECT itemfield0, itemfield1, itemfield7, itemfield29 FROM items WHERE itemfield0 <> '*****' "
                          "ORDER BY itemfield0";
    const QStringList before = rows(init::dbNames.itemsbase, items);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        CuttingUi cutting;
        cutting.cut = file(c.file, c.bytes);
        ui::install(&cutting);
        if (QString(c.row).startsWith("Import Mobile")) {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(c.row));
            QTest::mousePress(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            ScanFileAnswer answer(dir.filePath(c.file));
            mainMenu(c.row);
        }
        ui::install(&rec.ui);
        const QStringList said = cutting.messages();
        EXPECT_EQ(said.size(), 1) << said.join("\n").toStdString();
        if (said.size() != 1)
            continue;
        const QRegularExpression line("^Line \\d+ of the file: the file could not be read from there on \\(it is "
                                      "shorter than when it was opened: another program changed it while it was "
                                      "read\\)\\.$");
        const QString head = QString::fromLatin1(c.said).section(QStringLiteral("%1"), 0, 0);
        const QString tail = QString::fromLatin1(c.said).section(QStringLiteral("%1"), 1);
        EXPECT_TRUE(said.first().startsWith(head) && said.first().endsWith(tail) &&
                    line.match(said.first().mid(head.size()).chopped(tail.size())).hasMatch())
            << said.first().toStdString();
        EXPECT_EQ(rows(init::dbNames.itemsbase, items), before);
        EXPECT_FALSE(cutting.progressOpen);
    }
}

// Files of scanned ids, and the handheld's returned file, saved as
// "Unicode" text (UTF-16 with its mark, as Windows' editors and many
// scanner programs save it), in either byte order and without a last line
// end: read as the text they hold, from the menus.
TEST_P(StockCommands, ScansSavedAsUtf16AreReadAsTheirText)
{
    const auto utf16 = [](const QString &text, bool little) {
        QByteArray bytes = little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        for (QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            bytes += little ? QByteArray(1, lo) + QByteArray(1, hi) : QByteArray(1, hi) + QByteArray(1, lo);
        }
        return bytes;
    };
    addItem("A1", "IN", "4");
    addItem("K", "IN", "1");
    addItem("Zoë", "IN", "3");
    ASSERT_TRUE(exec(init::dbNames.logbase, "INSERT INTO complist (masteritemid, itemid, itename) VALUES ('K', 'Zoë', 'Part,x')"));
    {
        ScanFileAnswer answer(file("counted.txt", utf16("A1\r\nZoë,3", true)));
        mainMenu("Add Item Counts");
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield29 FROM items WHERE itemfield0 <> '*****' "
                                            "ORDER BY itemfield29"),
              QStringList({"K|1", "A1|5", "Zoë|6"}));
    {
        ScanFileAnswer answer(file("kit.txt", utf16("K\rzoë\rX9\rK", false)));
        mainMenu("Check For Missing Components");
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(listed(), QStringList{"K|X9|Extra"});
    // Each file's last line now ends, in the file's own byte order: still
    // the text it was for an editor, or the next run.
    EXPECT_EQ(testutil::readFile(dir.filePath("counted.txt")), utf16("A1\r\nZoë,3\r", true));
    EXPECT_EQ(testutil::readFile(dir.filePath("kit.txt")), utf16("K\rzoë\rX9\rK\r", false));

    setPref("sptdata", dir.filePath("sync"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sync"));
    file("sync/HalvexPTM.txt", utf16(",A1,Kettle,b,c,d,e,f,,,Out,", true));
    uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Import Mobile Data to Items"));
    QTest::mousePress(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield1, itemfield7 FROM items WHERE itemfield0 = 'A1'"),
              QStringList{"Kettle|OUT"});
}

INSTANTIATE_TEST_SUITE_P(Servers, StockCommands, ::testing::Values(0, 1, 2), testutil::serverName);

class StockCommandsOnServer : public StockCommands {};

// Another station keeps a counted item's row held in an open transaction
// (the server's own lock wait left as it is): the count gives up within a
// few seconds, says so once in the program's words, not in the server's
// ("Lock wait timeout exceeded; try restarting transaction"), and changes
// nothing; once the other station lets go, the same count is stored.
TEST_P(StockCommandsOnServer, ARowAnotherStationHoldsStopsTheCountWithinSecondsAndItGoesThroughOnceLetGo)
{
    addItem("A1", "IN", "4");
    const QString path = file("counted.txt", "NEW1\rA1,3\r");
    const QString stock = "SELECT itemfield0, itemfield29 FROM items WHERE itemfield0 <> '*****' ORDER BY itemfield0";
    testutil::HeldRows station(QStringLiteral("SELECT itemfield0 FROM `%1`.items WHERE itemfield0 = 'A1' FOR UPDATE")
                                   .arg(GetParam() == 2 ? odbcBase : init::dbNames.itemsbase));
    ASSERT_TRUE(station.held);
    QElapsedTimer took;
    took.start();
    {
        ScanFileAnswer answer(path);
        mainMenu("Add Item Counts");
    }
    EXPECT_LT(took.elapsed(), 8000);
    EXPECT_EQ(rec.ui.messages(), QStringList{testutil::heldRowsSaid()});
    EXPECT_EQ(cli(init::dbNames.itemsbase, stock), "A1\t4");

    ASSERT_TRUE(station.release());
    rec.ui.clear();
    {
        ScanFileAnswer answer(path);
        mainMenu("Add Item Counts");
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.itemsbase, stock), "A1\t7\nNEW1\t1");
}

// The handheld exchange's returned file and the stock audit of a kit each
// meet an item another station keeps held: each gives up within a few
// seconds and says once, in the program's words, that nothing was stored
// (not that sentence followed by a second "nothing" of its own), and
// stores nothing; once the other station lets go, the same run is stored.
TEST_P(StockCommandsOnServer, AnExchangeOrAStockAuditThatMeetsAHeldRowSaysSoOnceAndGoesThroughOnceLetGo)
{
    addItem("A1", "IN", "4");
    addItem("K", "IN", "1");
    addItem("P1", "IN", "3");
    ASSERT_TRUE(exec(init::dbNames.logbase, "INSERT INTO complist (masteritemid, itemid, itename) VALUES ('K', 'P1', 'Blade,x')"));
    setPref("sptdata", dir.filePath("sync"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sync"));
    const struct {
        const char *name, *held;
        std::function<void()> run;
        const char *read, *before, *after;
    } cases[] = {
        {"Import Mobile Data", "A1",
         [&] {
             file("sync/HalvexPTM.txt", ",A1,Kettle,b,c,d,e,f,,,Out,\r");
             uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Import Mobile Data to Items"));
             QTest::mousePress(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseRelease(w().Box3(6), Qt::LeftButton, {}, QPoint(5, 5));
         },
         "SELECT itemfield1, itemfield7 FROM items WHERE itemfield0 = 'A1'", "Name of A1\tIN", "Kettle\tOUT"},
        {"Find Missing Stock", "P1", [&] { fromReader({"K", "K"}, "Find Missing Stock (Inventory)"); },
         "SELECT itemfield29 FROM items WHERE itemfield0 = 'P1'", "3", "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            testutil::HeldRows station(QStringLiteral("SELECT itemfield0 FROM `%1`.items WHERE itemfield0 = '%2' FOR UPDATE")
                                           .arg(GetParam() == 2 ? odbcBase : init::dbNames.itemsbase, c.held));
            ASSERT_TRUE(station.held);
            rec.ui.clear();
            QElapsedTimer took;
            took.start();
            c.run();
            EXPECT_LT(took.elapsed(), 8000);
            EXPECT_EQ(rec.ui.messages(), QStringList{testutil::heldRowsSaid()});
            EXPECT_EQ(cli(init::dbNames.itemsbase, c.read), c.before);
            ASSERT_TRUE(station.release());
        }
        rec.ui.clear();
        c.run();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(cli(init::dbNames.itemsbase, c.read), c.after);
    }
}

// Another station books one of an item's units out while a count of that
// item is being stored here: its row held, its units changed, committed a
// moment later. The count waits for it and adds to what it left, so the
// booking's unit is not written over with the units the item had before.
TEST_P(StockCommandsOnServer, ACountAddsToWhatABookingAtAnotherStationLeftMeanwhile)
{
    addItem("A1", "IN", "4");
    const QString items = QStringLiteral("`%1`.items").arg(GetParam() == 2 ? odbcBase : init::dbNames.itemsbase);
    QProcess station;
    station.start("mariadb", testutil::MariaDbClient::fromEnv().arguments(
                                 QStringLiteral("BEGIN; SELECT itemfield0 FROM %1 WHERE itemfield0 = 'A1' FOR UPDATE; "
                                                "SELECT SLEEP(1.75); UPDATE %1 SET itemfield29 = '3' WHERE "
                                                "itemfield0 = 'A1'; COMMIT;")
                                     .arg(items)));
    ASSERT_TRUE(station.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return mysql("SELECT count(*) FROM information_schema.PROCESSLIST WHERE STATE = 'User sleep' "
                         "AND INFO LIKE '%SLEEP(1.75)%'")
                       .trimmed() == "1";
        },
        20000));
    {
        ScanFileAnswer answer(file("counted.txt", "A1,2\r"));
        mainMenu("Add Item Counts");
    }
    station.waitForFinished(30000); // false when it ended already
    ASSERT_EQ(station.state(), QProcess::NotRunning);
    ASSERT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'A1'"), "5");
}

INSTANTIATE_TEST_SUITE_P(Servers, StockCommandsOnServer, ::testing::Values(1, 2), testutil::serverName);

} // namespace
