// The record list page as its library adds it to the window, on SQLite
// files and on the live MariaDB server: the find mode menu, the page's
// "New", the count of a whole-table listing and a list layout's criteria.
// A listing begun from the main menu, the frame's page commands and the
// label editor's layout are the whole program's, on its wiring.
#include "records/booking_fixture.h"
#include "wiredpages.h"
#include "pages/pagelinks.h"
#include "support/listlayout.h"
#include "support/painted.h"
#include "support/celltyping.h"
#include "startuprecorder.h"

#include "app/App.h"
#include "pages/editor/editmode.h"
#include "pages/editor/layoutcommands.h"
#include "app/navigation.h"
#include "app/printcurrentlayout.h"

#include "app/menucommands.h"
#include "app/partlinks.h"
#include "pages/recordlist/findfield.h"
#include "pages/recordlist/recordlistpage.h"
#include "pages/details/detailpages.h"
#include "app/startupparts.h"
#include "state/clock.h"
#include "state/wiring.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/macroman.h"
#include "records/openlayout.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/services.h"
#include "personality/personalityfiles.h"
#include "uicommon/LimitedField.h"
#include "uicommon/Options.h"
#include "db/schema.h"
#include "records/count.h"
#include "records/listrun.h"
#include "records/recordrows.h"
#include "records/userlist.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/commondialogs.h"
#include "uicommon/uicommon.h"
#include "support/testutil.h"
#include "support/testclock.h"
#include "personality/applypersonality.h"
#include "state/yield.h"
#include <QScopeGuard>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QHeaderView>
#include <QSaveFile>
#include <QMessageBox>
#include <QAbstractButton>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include "support/editorlayout.h"

using namespace bookingtest;

namespace {

// A list layout's criterion row: a location chosen from the locations.
const QString kLocationCriterion = QStringLiteral("Location^halvxloc~SELECT * FROM locations|");

// The record list page as its library adds it to the window, with the
// details pages its rows and its "New" open, over the window's sides for
// the record procedures and the personalities.
class RecordList : public bookingtest::Databases, public ::testing::WithParamInterface<int> {
protected:
    virtual void link()
    {
        recordlist::link(pagetest::frameLeftOut());
        details::link();
        pagetest::linkWindow();
    }
    // The program's window loads them as it opens; without the
    // application its opening loads none.
    virtual void loadPreferences() { pagetest::loadPreferences(); }
    void SetUp() override
    {
        pagetest::unlink();
        link();
        setUpDatabases(GetParam());
        if (IsSkipped() || HasFatalFailure())
            return;
        // The window is made again, as the program makes it once: after
        // the links. Its opening installs its handlers (once: a second
        // install would run every handler twice).
        mainwin::destroyInstance();
        w();
        loadPreferences();
        ASSERT_NE(list(), nullptr);
        w().TabPanel1()->setValue(0);
        // The item list layout as a personality puts it in place.
        const QString shipped = testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List";
        QFile::remove(itemListPath());
        ASSERT_TRUE(QFile::copy(shipped, itemListPath()));
        init::data3title = "location";
        init::tagora = 0;
        setPref("readonly", false);
        rec.ui.clear();
    }
    void TearDown() override
    {
        testutil::editorLayout().records.dataSet.reset();
        testutil::editorLayout().records.globd.reset();
        init::tagora = 0;
        apptest::resetStartup();
        commondialogs::uninstall();
        LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
        bookingtest::Databases::TearDown();
        pagetest::unlink();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    static QString itemListPath() { return QDir(datastore::GetLabelTemplatesFolder()).filePath("Item List"); }
    // An "Item List" of that title, headings and Body elements (data texts).
    static void writeItemList(const QString &title, const QStringList &headings, const QStringList &dataTexts,
                              bool body = true)
    {
        QStringList columns;
        for (const QString &data : dataTexts)
            columns << testutil::listColumn(data);
        ASSERT_TRUE(testutil::writeFile(itemListPath(), testutil::listLayout("select * from items", "", title,
                                                                             QStringList{title} + headings, columns, body)));
    }
    static QStringList rowCells(int row)
    {
        QStringList out;
        for (int c = 0; c < list()->columnCount(); ++c)
            out << list()->Cell(row, c);
        return out;
    }
    static mainwin::LB_DataOnDemand *list() { return dynamic_cast<mainwin::LB_DataOnDemand *>(w().ListBox1()); }
    static void press(QWidget *button)
    {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(4, 4));
    }
    // A click on the list's heading of that column, and what it posts run.
    static void clickHeading(int column)
    {
        QHeaderView *header = list()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 20, header->height() / 2));
        QCoreApplication::processEvents();
    }
    // The ids of the listed rows, in order.
    static QStringList ids()
    {
        QStringList out;
        for (int r = 0; r < list()->ListCountDOD(); ++r)
            out << list()->Cell(r, 0);
        return out;
    }
};

// The same page in the whole program, for what lies around it there: the
// main menu's commands that list the records, the frame's page commands
// (the paging buttons, and the new record and the listing again that the
// page's "New" and group delete ask the frame for) and the label editor's
// layout.
class RecordListInProgram : public RecordList {
protected:
    void link() override
    {
        app::linkPageTables();
        app::installMenuCommands();
        app::linkParts();
    }
    void loadPreferences() override {}
};

// The same on the server, reached directly and through its ODBC driver.
class ServerRecordListInProgram : public RecordListInProgram {};

// The mode button's menu: nine rows from the current words (three in the
// label edition); a pick sets the mode, the caption over the find field
// and empties the field.
TEST_P(RecordList, TheFindModeMenuSetsTheModeAndItsCaption)
{
    init::data1title = "asset";
    w().Canvas2()->show();
    const struct {
        int tagora;
        QString pick;
        int rows, mode;
    } cases[] = {
        {0, "Find User's Starting", 9, 22},
        {0, "Find Location's Equal To", 9, 31},
        {1, "Find Asset's Containing", 3, 10},
        {1, "Find User's Starting", 3, 10}, // not offered: nothing changes
    };
    for (const auto &c : cases) {
        init::tagora = c.tagora;
        w().findctrl = 10;
        w().Search()->setText("typed");
        QStringList offered;
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(c.pick, &offered));
            press(w().Canvas2());
        }
        EXPECT_EQ(offered.size(), c.rows) << offered.join(" / ").toStdString();
        EXPECT_EQ(w().findctrl, c.mode) << c.pick.toStdString();
        if (offered.contains(c.pick)) {
            EXPECT_EQ(w().findtext()->text(), c.pick);
            EXPECT_EQ(w().Search()->text(), "");
        }
    }
}

// The mode's caption is the find field's cue: typed text takes its place,
// and it shows again over the emptied field.
TEST_P(RecordList, TheFindCaptionGivesWayToTypedText)
{
    w().show();
    kinds::TextField *field = w().Search();
    kinds::Label *caption = w().findtext();
    ASSERT_TRUE(field && caption);
    ASSERT_TRUE(caption->isVisible());
    field->setFocus();
    QTest::keyClicks(field, "Drill");
    EXPECT_FALSE(caption->isVisible());
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(caption->isVisible());
    // A pick in the mode menu empties the field: the caption shows again.
    QTest::keyClicks(field, "Drill");
    w().Canvas2()->show();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Find User's Starting"));
        press(w().Canvas2());
    }
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), "Find User's Starting");
}

TEST_P(RecordList, TheFindModeMenuRowsReadInOrder)
{
    init::data1title = "asset";
    w().findctrl = 21;
    QStringList offered;
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("\x01none", &offered));
        press(w().Canvas2());
    }
    EXPECT_EQ(offered.join("|"), "Find Asset's Containing|Find Asset's Equal To|Find Asset's Starting|"
                                 "Find User's Containing|Find User's Equal To|Find User's Starting|"
                                 "Find Location's Containing|Find Location's Equal To|Find Location's Starting");
    // Dismissed: the mode stays.
    EXPECT_EQ(w().findctrl, 21);
}

// "New" on the record list page: the first kind whose word the list's
// title holds gets its details page and a new record; no kind, nothing.
TEST_P(RecordListInProgram, NewStartsARecordOfTheListedKind)
{
    const struct {
        QString title;
        int page;
    } cases[] = {
        {"Popular", 3},
        {"Item and User List", 4},
        {"User Details", 5},
        {"Location List", 7},
    };
    for (const auto &c : cases) {
        w().newrec = 0;
        w().TabPanel1()->setValue(3);
        ASSERT_EQ(w().TabPanel1()->value(), 3);
        w().repTitleLbl()->setText(c.title);
        w().listNewBtn()->push();
        EXPECT_EQ(w().TabPanel1()->value(), c.page) << c.title.toStdString();
        EXPECT_EQ(w().newrec, c.page == 3 ? 0 : 1) << c.title.toStdString();
    }
}

// The whole-table listing counts its records exactly: a table holding only
// its numbering row has none.
TEST_P(RecordList, TheItemListCountsItsRecordsWithoutTheNumberingRow)
{
    init::data1title = "asset";
    addItem("*****");
    w().TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    EXPECT_EQ(w().countfiel()->text(), "Number of Assets: 0");
    EXPECT_EQ(w().ScrollBar4()->maximum(), 0);
    EXPECT_EQ(list()->ListCountDOD(), 0);

    for (int i = 1; i <= 7; ++i)
        addItem(QStringLiteral("C%1").arg(i));
    MainMod::getitemlist("SELECT * FROM items");
    // The list run keeps the listing's count line.
    EXPECT_EQ(w().countfiel()->text(), "Number of Assets: 7");
    EXPECT_EQ(list()->ListCountDOD(), 7);
    // A list run of its own (a report, a find) writes what it listed.
    datastore::gsearch = du::BoundQuery("SELECT * FROM items WHERE itemfield0 <> ?", {QStringLiteral("C1")});
    QString query;
    parselabels::printlabel(testutil::editorLayout(), nullptr, query, -3, 0, 0);
    datastore::gsearch.clear();
    EXPECT_EQ(w().countfiel()->text(), "6 Listed");
}

// A listing longer than the first window of rows: the page shows that
// window at once and takes the count once the first screen is painted; the
// list layout gives its columns without holding the table's records.
TEST_P(RecordList, ALongListShowsItsFirstScreenBeforeItIsCounted)
{
    init::data1title = "asset";
    const QString layout = itemListPath();
    ASSERT_TRUE(testutil::writeFile(
        layout,
        testutil::listLayout("select * from items", "", "Item List", {"List of Items", "Asset Number", "Name"},
                             {testutil::listColumn("[itemfield0]"), testutil::listColumn("[itemfield1]", 30)})));
    const int n = listrun::RecordRows::kWindow + 20;
    addItem("*****");
    for (int i = 0; i < n; ++i)
        addItem(QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0')));
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    EXPECT_EQ(list()->ListCountDOD(), listrun::RecordRows::kWindow);
    EXPECT_EQ(list()->Cell(0, 1), "Name of L0000");
    // The layout object has its columns and headings, not the table.
    const LabelManager::LayoutPtr current = listrun::recordListLayout().doc.model;
    ASSERT_TRUE(current);
    EXPECT_EQ(current->headings.value(1), "Name");
    EXPECT_TRUE(current->recordsLeftOut);
    EXPECT_FALSE(current->dataSet);
    // The same layout read for a print holds every record.
    const LabelManager::KorvaneLabelLayout printed(testutil::editorLayout(), testutil::editorLayout().run,
                                                   LabelManager::LayoutFile{layout},
                                                   parselabels::decodeLayoutBytes(testutil::readFile(layout)), false);
    ASSERT_TRUE(printed.dataSet);
    EXPECT_EQ(printed.dataSet->Count(), n + 1);

    QCoreApplication::processEvents();
    EXPECT_EQ(list()->ListCountDOD(), n);
    EXPECT_EQ(w().countfiel()->text(), QStringLiteral("Number of Assets: %1").arg(n));
    list()->setScrollPosition(n);
    EXPECT_EQ(list()->Cell(n - 1, 0), QStringLiteral("L%1").arg(n - 1, 4, 10, QLatin1Char('0')));

    // A sort before the count arrives keeps the rows and takes the count.
    datastore::gsearch = du::BoundQuery("SELECT * FROM items WHERE itemfield7 = ?", {QStringLiteral("IN")});
    QString query;
    w().countfiel()->setText(QString());
    parselabels::printlabel(testutil::editorLayout(), nullptr, query, -3, 0, 0);
    datastore::gsearch.clear();
    EXPECT_EQ(list()->ListCountDOD(), listrun::RecordRows::kWindow);
    list()->setColumnSortDirection(0, -1);
    list()->setSortedColumn(0);
    list()->Sort();
    EXPECT_EQ(list()->Cell(0, 0), QStringLiteral("L%1").arg(n - 1, 4, 10, QLatin1Char('0')));
    QCoreApplication::processEvents();
    EXPECT_EQ(list()->ListCountDOD(), n);
    EXPECT_EQ(w().countfiel()->text(), QStringLiteral("%1 Listed").arg(n));
    EXPECT_EQ(list()->Cell(0, 0), QStringLiteral("L%1").arg(n - 1, 4, 10, QLatin1Char('0')));
}

// A list layout's criterion: its header names the caption, its query reads
// the entry through a code; Return in the entry lists the matching items,
// the entry's text a bound value whatever it holds.
TEST_P(RecordList, ACriterionListsTheItemsItNames)
{
    ASSERT_TRUE(testutil::writeTemplate(
        "Popular Reports", "Items At",
        testutil::listLayout("SELECT * FROM items WHERE itemfield35 = '%<f2>'", kLocationCriterion, "Items At",
                             {"Items At", "Asset Number"}, {testutil::listColumn("[itemfield0]")})));
    const QString places[] = {"O'Brien\\", "O'Brien", "Store"};
    int n = 0;
    for (const QString &place : places) {
        for (int i = 0; i < 2; ++i) {
            const QString id = QStringLiteral("P%1").arg(++n);
            addItem(id);
            ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = ? WHERE itemfield0 = ?", {place, id}));
        }
    }
    addItem("*****");
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getoverduenew("Items At");
    EXPECT_EQ(w().startlabel(10)->text(), "Location");
    EXPECT_TRUE(w().startlabel(10)->isVisibleTo(&w()));
    ASSERT_TRUE(w().labstart(5)->isVisibleTo(&w()));
    EXPECT_EQ(list()->ListCountDOD(), 0);

    const struct {
        QString entry;
        QStringList ids;
    } cases[] = {
        {"O'Brien\\", {"P1", "P2"}},
        {"Store", {"P5", "P6"}},
        {"%<f3>", {}},
        {"' OR '1'='1", {}},
        {QString(10000, 'x') + "\"", {}},
    };
    for (const auto &c : cases) {
        w().labstart(5)->setText(c.entry);
        QTest::keyClick(w().labstart(5), Qt::Key_Return);
        QStringList got = ids();
        got.sort();
        EXPECT_EQ(got, c.ids) << c.entry.left(20).toStdString();
    }
    // A sort keeps the criterion's value.
    w().labstart(5)->setText("O'Brien\\");
    QTest::keyClick(w().labstart(5), Qt::Key_Return);
    list()->setColumnSortDirection(0, -1);
    list()->setSortedColumn(0);
    list()->Sort();
    EXPECT_EQ(ids(), (QStringList{"P2", "P1"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// A criterion the list's query reads as a date ("d%<f2>", its day's count
// of seconds) under a British setting: a day typed in the user's order, with
// "/", "." or "-", lists the items due before it; one that is no date there
// (3/15/2025, a month 15; a 31 April; a word) is refused by the criterion's
// name with the keyboard back in it, and the list stays as it was instead
// of listing items as due before 1904 or before a text.
TEST_P(RecordList, ADateCriterionTakesOnlyADateInTheUsersOrder)
{
    struct Restore {
        QLocale was;
        ~Restore() { QLocale::setDefault(was); }
    } restore{QLocale()};
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ASSERT_TRUE(testutil::writeTemplate(
        "Popular Reports", "Due Before",
        testutil::listLayout("SELECT * FROM items WHERE itemfield17 < d%<f2>", "Due Before^^^|", "Due Before",
                             {"Due Before", "Asset Number"}, {testutil::listColumn("[itemfield0]")})));
    const auto seconds = [](const QDate &d) { return QString::number(databaseutils::totalseconds(d, 0, 0, 0)); };
    addItem("D1");
    addItem("D2");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield17 = ? WHERE itemfield0 = 'D1'",
                     {seconds(QDate(2025, 3, 1))}));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield17 = ? WHERE itemfield0 = 'D2'",
                     {seconds(QDate(2025, 3, 20))}));
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getoverduenew("Due Before");
    kinds::TextField *entry = w().labstart(5);
    ASSERT_TRUE(entry->isVisibleTo(&w()));
    const struct {
        const char *typed;
        QStringList ids; // empty: refused
    } cases[] = {
        {"15/03/2025", {"D1"}},    {"3/15/2025", {}},  {"21.03.2025", {"D1", "D2"}},
        {"31/04/2025", {}},        {"15-03-25", {"D1"}}, {"soon", {}},
        {"21/03/2025 14:30", {"D1", "D2"}},
    };
    QStringList shown;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        rec.ui.clear();
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, QString::fromLatin1(c.typed));
        QTest::keyClick(entry, Qt::Key_Return);
        QStringList got = ids();
        got.sort();
        if (!c.ids.isEmpty()) {
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
            EXPECT_EQ(got, c.ids);
            shown = got;
            continue;
        }
        ASSERT_EQ(rec.ui.messages().size(), 1);
        EXPECT_EQ(rec.ui.messages().first(),
                  QStringLiteral("\"Due Before\" takes a date, such as 31/12/%1. \"%2\" is not a date.")
                      .arg(label::now().date().year())
                      .arg(QLatin1String(c.typed)));
        EXPECT_EQ(QApplication::focusWidget(), entry);
        EXPECT_EQ(got, shown) << "the list stays as it was";
    }
}

// The report wizard's "Custom Field 1 When Used" writes the criterion's
// caption alone (no "^" parts) into the header, its query reading the
// entry: listed from the main menu page through Items > Popular Reports,
// the report shows a criterion row of that caption on the record list
// page, whose entry lists the items it names. The invoice flag the editor
// writes in that place ("False", "True") shows no row.
TEST_P(RecordListInProgram, AReportWizardsCustomFieldIsACriterionAndTheInvoiceFlagIsNot)
{
    for (const auto &[id, status] : {std::pair{"P1", "OUT"}, {"P2", "IN"}, {"P3", "OUT"}, {"P4", ""}}) {
        addItem(id);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = ? WHERE itemfield0 = ?", {status, id}));
    }
    list()->resize(967, 424);
    const struct {
        const char *field12;
        const char *caption;  // nullptr: no criterion row
    } cases[] = {{"Status", "Status"}, {"Custom Field 1", "Custom Field 1"}, {"False", nullptr}, {"true", nullptr}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field12);
        const QString name = QStringLiteral("By Status %1").arg(++n);
        // The header line as the wizard writes it (page height as "PL=").
        const QByteArray text = "<Label|T=27|L=10|A=1|D=20|W=210|H=10|SELECT * FROM items WHERE itemfield7 = '%<f2>'"
                                "|halvxitems|PW=210|PL=297|" +
                                QByteArray(c.field12) + "|||>\r<Title=" + name.toUtf8() +
                                ">\r<Colwidths|100%|100%|>\r<Header>\r<Headings=" + name.toUtf8() +
                                "|Asset Number|>\r</Header>\r"
                                "<Text|X=0|Y=0|W=190|H=10|Data=[itemfield0]|Font=Helvetica|Size=10|Style=|Align=Left|Item=0>\r";
        ASSERT_TRUE(testutil::writeTemplate("Popular Reports", name, text));
        w().TabPanel1()->setValue(0);
        app::showpopular(name, 1);
        ASSERT_EQ(w().TabPanel1()->value(), 3);
        if (!c.caption) {
            EXPECT_FALSE(w().startlabel(10)->isVisibleTo(&w()));
            EXPECT_FALSE(w().labstart(5)->isVisibleTo(&w()));
            continue;
        }
        EXPECT_EQ(w().startlabel(10)->text(), QString::fromLatin1(c.caption));
        EXPECT_TRUE(w().startlabel(10)->isVisibleTo(&w()));
        ASSERT_TRUE(w().labstart(5)->isVisibleTo(&w()));
        // Before a criterion is typed the query runs with an empty one,
        // which matches P4's empty status, as an empty criterion reads, on
        // every driver.
        EXPECT_EQ(list()->ListCountDOD(), 1);
        for (const auto &[entry, want] : {std::pair{"OUT", QStringList{"P1", "P3"}}, {"IN", QStringList{"P2"}},
                                          {"NOTHING", QStringList{}}}) {
            w().labstart(5)->setText(entry);
            QTest::keyClick(w().labstart(5), Qt::Key_Return);
            QStringList got = ids();
            got.sort();
            EXPECT_EQ(got, want) << entry;
        }
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// A date criterion ("df" code) reads the entry as the booking page reads a
// date, in the user's forms with two- or four-digit years, and compares its
// total seconds; an entry that is no date is refused, and the list stays.
TEST_P(RecordList, ADateCriterionReadsTheEntryInTheUsersForms)
{
    ASSERT_TRUE(testutil::writeTemplate(
        "Popular Reports", "Due On",
        testutil::listLayout("SELECT * FROM items WHERE itemfield20 = '%<df2>'", kLocationCriterion, "Due On",
                             {"Due On", "Asset Number"}, {testutil::listColumn("[itemfield0]")})));
    const std::pair<const char *, QDate> due[] = {{"D1", QDate(2026, 12, 31)}, {"D2", QDate(2027, 1, 2)}};
    for (const auto &[id, day] : due) {
        addItem(id);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield20 = ? WHERE itemfield0 = ?",
                         {QString::number(databaseutils::totalseconds(day, 0, 0, 0)), id}));
    }
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getoverduenew("Due On");
    ASSERT_TRUE(w().labstart(5)->isVisibleTo(&w()));
    const QLocale before;
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const struct {
        QLocale locale;
        QString entry;
        QStringList ids;
    } cases[] = {
        {de, "31.12.2026", {"D1"}}, {de, "31.12.26", {"D1"}}, {de, "02.01.2027", {"D2"}},
        {us, "12/31/2026", {"D1"}}, {us, "1/2/27", {"D2"}},   {us, "2026-12-31", {"D1"}},
        {de, "31.02.2027", {"D1"}},
    };
    for (const auto &c : cases) {
        QLocale::setDefault(c.locale);
        rec.ui.clear();
        w().labstart(5)->setFocus();
        w().labstart(5)->selectAll();
        QTest::keyClicks(w().labstart(5), c.entry);
        QTest::keyClick(w().labstart(5), Qt::Key_Return);
        EXPECT_EQ(ids(), c.ids) << c.locale.name().toStdString() << " " << c.entry.toStdString();
        // The day its month lacks is refused; the list before it stays.
        EXPECT_EQ(rec.ui.messages().size(), c.entry == "31.02.2027" ? 1 : 0)
            << rec.ui.messages().join("\n").toStdString();
    }
    QLocale::setDefault(before);
}

// The item list through its layout: the Body elements' fields are the
// columns under the layout's headings, the numbering row is not a row, and
// a sort on a field the item kind types "Numeric" orders as the database's
// CAST does.
TEST_P(RecordList, TheItemListShowsItsLayoutsColumnsAndSortsNumbersAsNumbers)
{
    const QString english = QDir(personality::GetPersonalitiesFolder()).filePath("Default/English");
    ASSERT_TRUE(QDir().mkpath(english));
    QString types = "<Item>\r";
    for (int k = 0; k < 20; ++k)
        types += k == 8 ? "Numeric\r" : "Any\r";
    ASSERT_TRUE(testutil::writeFile(english + "/fieldtypes.fil", (types + "<User>\rAny\r<Location>\rAny\r<End>\r").toUtf8()));
    ASSERT_TRUE(testutil::writeFile(
        itemListPath(),
        testutil::listLayout("select * from items", "", "Item List", {"List of Items", "Asset Number", "Count", "Name"},
                             {testutil::listColumn("[itemfield0]"), testutil::listColumn("[itemfield16]", 30),
                              testutil::listColumn("[itemfield1]", 60)})));
    const char *counts[] = {"10", "9", "100", "", "-3"};
    addItem("*****");
    for (int i = 0; i < 5; ++i) {
        const QString id = QStringLiteral("N%1").arg(i);
        addItem(id);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield16 = ? WHERE itemfield0 = ?", {counts[i], id}));
    }
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    ASSERT_EQ(list()->ListCountDOD(), 5);
    ASSERT_EQ(list()->columnCount(), 3);
    EXPECT_EQ(list()->horizontalHeaderItem(1)->text(), "Count");
    EXPECT_EQ(list()->Cell(0, 2), "Name of N0");

    list()->setColumnSortDirection(1, 1);
    list()->setSortedColumn(1);
    list()->Sort();
    QStringList shown;
    for (int r = 0; r < 5; ++r)
        shown << list()->Cell(r, 1);
    // The database's own CAST order of the same values.
    const QString cast = GetParam() == 1 ? "SIGNED" : "INTEGER";
    QString reference;
    if (GetParam() == 0)
        reference = testutil::sqlite3(support.file(init::dbNames.itemsbase + ".hdb"),
                                      "SELECT itemfield16 FROM items WHERE itemfield0 <> '*****' ORDER BY CAST(itemfield16 AS " +
                                          cast + ")");
    else
        reference = mysql("SELECT itemfield16 FROM `" + init::dbNames.itemsbase +
                          "`.items WHERE itemfield0 <> '*****' ORDER BY CAST(itemfield16 AS SIGNED)");
    EXPECT_EQ(shown.join("\n"), reference.trimmed());
    EXPECT_EQ(shown.join(","), "-3,,9,10,100");
    // Return on a sorted row opens the record it shows.
    list()->setListIndexDOD(false, 3);
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(w().Itemfield(0)->text(), "N0");
}

// The listings the Items and Users menus open: Return on a row, or a
// double-click on it, shows that row's record on its details page (the
// list does not stay on screen), titled with its kind, with the row as the
// page's browsing position.
TEST_P(RecordListInProgram, ReturnOrADoubleClickShowsTheRowsRecordOnItsDetailsPage)
{
    for (const char *id : {"R1", "R2", "R3"})
        addItem(id);
    for (const char *id : {"U1", "U2"})
        addUser(id);
    init::numitems = 3;
    init::numusers = 2;
    list()->resize(967, 424);
    const struct {
        const char *menu;
        bool doubleClick;
        int row;
        int page;
        const char *title;
        const char *id;
    } cases[] = {
        {"NavigationItemDetails", false, 2, 4, "Item Details", "R3"},
        {"NavigationItemDetails", true, 1, 4, "Item Details", "R2"},
        {"NavigationUserDetails", true, 1, 5, "User Details", "U2"},
        {"NavigationUserDetails", false, 0, 5, "User Details", "U1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.menu) + (c.doubleClick ? " double-click" : " Return"));
        w().TabPanel1()->setValue(0);
        App::menuCommand(c.menu);
        ASSERT_EQ(w().TabPanel1()->value(), 3);
        ASSERT_GT(list()->ListCountDOD(), c.row);
        if (c.doubleClick) {
            // The row as a user points at it: two clicks on it.
            QPoint at;
            for (int y = 0; y < list()->viewport()->height() && at.isNull(); ++y)
                if (list()->CoordinatesToDataRow(30, y + list()->viewport()->y()) == c.row)
                    at = QPoint(30, y + 3);
            ASSERT_FALSE(at.isNull());
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        } else {
            list()->setListIndexDOD(false, c.row);
            QTest::keyClick(list(), Qt::Key_Return);
        }
        EXPECT_EQ(w().TabPanel1()->value(), c.page);
        EXPECT_EQ(w().Toplabel()->text(), c.title);
        if (c.page == 4) {
            EXPECT_EQ(w().Itemfield(0)->text(), c.id);
            EXPECT_EQ(w().currentitem, c.row);
        } else {
            EXPECT_EQ(w().Userfield(0)->text(), c.id);
            EXPECT_EQ(w().currentperson, c.row);
        }
    }
}

// A row whose record another station deleted since the list was made:
// Return or a double-click says the record is gone and the list stays,
// instead of the details page showing the record it showed before under
// the gone one's place.
TEST_P(RecordListInProgram, ARowWhoseRecordWasDeletedElsewhereSaysItIsGone)
{
    for (const char *id : {"R1", "R2", "R3"})
        addItem(id);
    init::numitems = 3;
    list()->resize(967, 424);
    App::menuCommand("NavigationItemDetails");
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    list()->setListIndexDOD(false, 0);
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(w().TabPanel1()->value(), 4);
    ASSERT_EQ(w().Itemfield(0)->text(), "R1");
    press(w().Box2(8));
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_EQ(ids(), (QStringList{"R1", "R2", "R3"}));
    // The other station's delete.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 = 'R2'"));
    rec.ui.clear();
    list()->setListIndexDOD(false, 1);
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(rec.ui.messages(), QStringList{"The Item \"R2\" cannot be found."});
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_EQ(w().currentitem, 0);
    // A row still on file opens as before.
    rec.ui.clear();
    list()->setListIndexDOD(false, 2);
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(w().TabPanel1()->value(), 4);
    EXPECT_EQ(w().Itemfield(0)->text(), "R3");
}

// Back on the list from the details page of one of its rows: the list shows
// what was stored and deleted there (the row's new text, the deleted row
// gone, the count with it), keeping its place, and its rows open the
// records they show.
TEST_P(RecordListInProgram, BackOnTheListItShowsWhatTheDetailsPageStoredAndDeleted)
{
    addItem("R1", "IN", "1", "", "Drill");
    addItem("R2", "IN", "1", "", "Saw");
    addItem("R3", "IN", "1", "", "Ladder");
    init::numitems = 3;
    list()->resize(967, 424);
    App::menuCommand("NavigationItemDetails");
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_EQ(ids(), (QStringList{"R1", "R2", "R3"}));
    const QString counted = w().countfiel()->text();
    ASSERT_TRUE(counted.endsWith("3")) << counted.toStdString();
    const auto open = [](int row) {
        list()->setListIndexDOD(false, row);
        QTest::keyClick(list(), Qt::Key_Return);
        ASSERT_EQ(w().TabPanel1()->value(), 4);
    };

    // The description typed over, and the back arrow without Update.
    open(1);
    ASSERT_EQ(w().Itemfield(0)->text(), QString("R2"));
    w().Itemfield(1)->setFocus();
    QTest::keyClick(w().Itemfield(1), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w().Itemfield(1), "claw hammer");
    press(w().Box2(8));
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'R2'"),
              QStringList{"Claw Hammer"});
    EXPECT_EQ(rowCells(1).mid(0, 2), (QStringList{"R2", "Claw Hammer"}));
    EXPECT_EQ(list()->SelectedRows(), QList<int>{1});

    // Deleted on its page (Yes, and Yes to its linked rows), then back.
    open(1);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
    press(w().Box4(16));
    ASSERT_EQ(rec.ui.questions().size(), 2);
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 = 'R2'"), QStringList{});
    press(w().Box2(8));
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_EQ(ids(), (QStringList{"R1", "R3"}));
    EXPECT_EQ(w().countfiel()->text(), QString(counted).replace(counted.size() - 1, 1, "2"));
    // The row where the deleted one stood opens the record it shows.
    open(1);
    EXPECT_EQ(w().Itemfield(0)->text(), QString("R3"));
    EXPECT_EQ(w().Itemfield(1)->text(), QString("Ladder"));
}

// The overdue list asked for from another page with its layout gone from
// "Popular Reports": the message names it, and nothing of the listing shown
// before stays (the page's return to the listing it had left read that
// listing again, and its count stood under the overdue list's title).
TEST_P(RecordListInProgram, AnOverdueListWhoseLayoutIsGoneLeavesNothingOfTheListingBefore)
{
    addItem("R1");
    addItem("R2");
    init::numitems = 2;
    list()->resize(967, 424);
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("Popular Reports");
    ASSERT_TRUE(QDir().mkpath(group));
    QFile::remove(QDir(group).filePath("Show Overdue Items"));
    App::menuCommand("NavigationItemDetails");
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_EQ(ids(), (QStringList{"R1", "R2"}));
    ASSERT_EQ(w().countfiel()->text(), "Number of Items: 2");
    // Away to the booking page, then the list from the menu.
    w().TabPanel1()->setValue(1);
    rec.ui.clear();
    App::menuCommand("NavigationListOverdueItems");
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"The list layout \"Show Overdue Items\" is missing or empty, so nothing can be listed."});
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_EQ(list()->ListCountDOD(), 0);
    EXPECT_EQ(w().countfiel()->text(), "");
}

// A find made on the record list, then the overdue and the out-items lists
// asked for from the menu while its hits are shown: each list shows its own
// records, not the find's hits under its title, and its export writes
// each record's fields under the list's headings.
TEST_P(RecordListInProgram, TheOverdueAndOutListsAfterAFindListTheirOwnRecords)
{
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("Popular Reports");
    ASSERT_TRUE(QDir().mkpath(group));
    for (const char *name : {"Show Overdue Items", "Show Out Items"}) {
        QFile::remove(QDir(group).filePath(name));
        ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/Popular Reports/" +
                                    name,
                                QDir(group).filePath(name)));
    }
    const QString yesterday = label::now().date().addDays(-1).toString("yyyy-MM-dd");
    const QString nextWeek = label::now().date().addDays(7).toString("yyyy-MM-dd");
    addItem("D1", "IN", "1", "", "Drill, \"big\"");
    addItem("D2", "IN", "1", "", "Drill small");
    addItem("L1", "OUT", "1", "U1", QString::fromUtf8("Leiter, \"gro\xc3\x9f\""));
    addItem("S1", "OUT", "1", "U2", "Saw");
    // Fields the lists do not show, between those they do.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield2 = 'Tools', itemfield3 = 'SN-9'"));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = ? WHERE itemfield0 = 'L1'", {yesterday}));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = ? WHERE itemfield0 = 'S1'", {nextWeek}));
    init::numitems = 4;
    list()->resize(967, 424);
    const struct {
        const char *what;
        std::function<void()> ask;
        QStringList listed;
    } cases[] = {
        {"overdue", [] { App::menuCommand("NavigationListOverdueItems"); }, {"L1"}},
        {"out", [] { app::pageNavigation().dobuttons(111); }, {"L1", "S1"}},
    };
    // An exported line: the fields under the list's headings (number,
    // description, holder, due date), in that order.
    const QMap<QString, QString> lines{
        {"L1", QString::fromUtf8("\"L1\",\"Leiter, \"\"gro\xc3\x9f\"\"\",\"U1\",\"") + yesterday + "\","},
        {"S1", "\"S1\",\"Saw\",\"U2\",\"" + nextWeek + "\","},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The find on the page, as the user types it.
        w().TabPanel1()->setValue(0);
        w().findctrl = 10;
        w().Search()->setText("Drill");
        QTest::keyClick(w().Search(), Qt::Key_Return);
        ASSERT_EQ(w().TabPanel1()->value(), 3);
        ASSERT_EQ(ids(), (QStringList{"D1", "D2"}));
        rec.ui.clear();
        c.ask();
        EXPECT_EQ(w().TabPanel1()->value(), 3);
        QStringList listed = ids();
        listed.sort();
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(w().countfiel()->text(), QStringLiteral("%1 Listed").arg(c.listed.size()));
        // The page's export writes the records shown.
        const QString file = dir.filePath(QString::fromLatin1(c.what) + ".csv");
        apptest::ExportAnswers answers(file);
        recordlist::exportCSV(",", app::pageNavigation());
        answers.stop();
        QStringList written = QString::fromUtf8(testutil::readFile(file)).split('\r', Qt::SkipEmptyParts);
        written.sort();
        QStringList expected;
        for (const QString &id : c.listed)
            expected << lines.value(id);
        EXPECT_EQ(written, expected);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    }
    datastore::gsearch.clear();
}

// The overdue list comes in the order of its due dates, on every server,
// whatever order the items were stored in.
TEST_P(RecordListInProgram, TheOverdueListComesInTheOrderOfItsDueDates)
{
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("Popular Reports");
    ASSERT_TRUE(QDir().mkpath(group));
    QFile::remove(QDir(group).filePath("Show Overdue Items"));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/LabelTemplates/Popular Reports/Show Overdue Items",
                            QDir(group).filePath("Show Overdue Items")));
    // Stored in id order, due in another: 31 January, 28 February, 1 February.
    const struct {
        const char *id, *due, *seconds;
    } items[] = {{"A1", "2026-01-31", "3852748800"}, {"A2", "2026-02-28", "3855168000"}, {"A3", "2026-02-01", "3852835200"}};
    for (const auto &i : items) {
        addItem(i.id, "OUT", "1", "U1");
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = ?, itemfield17 = ? WHERE itemfield0 = ?",
                         {QString(i.due), QString(i.seconds), QString(i.id)}));
    }
    init::numitems = 3;
    list()->resize(967, 424);
    w().TabPanel1()->setValue(0);
    App::menuCommand("NavigationListOverdueItems");
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_EQ(ids(), (QStringList{"A1", "A3", "A2"}));
    EXPECT_EQ(w().countfiel()->text(), "3 Listed");
}

// The overdue list names each overdue loan once, booked on the booking
// page: a stock item lent to two users is listed under each user whose loan
// is past due, though the item's own row holds the later loan; an item
// imported as out with no loan row is listed from its own row.
TEST_P(RecordListInProgram, TheOverdueListNamesEachOverdueLoanOnce)
{
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("Popular Reports");
    ASSERT_TRUE(QDir().mkpath(group));
    QFile::remove(QDir(group).filePath("Show Overdue Items"));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/LabelTemplates/Popular Reports/Show Overdue Items",
                            QDir(group).filePath("Show Overdue Items")));
    addUser("U1");
    addUser("U2", "Bob", "Jones");
    addItem("A1", "IN");
    addItem("S1", "IN", "3");
    addItem("I1", "OUT", "1", "U3");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-01' WHERE itemfield0 = 'I1'"));
    init::numitems = 3;
    init::numusers = 2;
    // The preferences as the program's window loads them as it opens.
    init::loadprefsWithPersonality();
    mainwin::main &m = w();
    m.show();
    QApplication::setActiveWindow(&m);
    const auto book = [&](const char *item, const char *due, const char *user) {
        App::menuCommand("NavigationBookInOut");
        ASSERT_EQ(m.TabPanel1()->value(), 1);
        // A second unit of a stock item already out is lent on the Book Out page.
        if (QLatin1String(item) == QLatin1String("S1") && QLatin1String(user) == QLatin1String("U2"))
            m.Toplabel()->setText("Book Out");
        m.userid()->setFocus();
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), QString::fromLatin1(user));
        QTest::keyClick(m.userid(), Qt::Key_Return);
        QTest::keyClicks(m.itemid(), QString::fromLatin1(item));
        QTest::keyClick(m.itemid(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), m.dueback())
            << m.Toplabel()->text().toStdString() << rec.ui.messages().join("\n").toStdString();
        m.dueback()->selectAll();
        QTest::keyClicks(m.dueback(), QString::fromLatin1(due));
        QTest::keyClick(m.dueback(), Qt::Key_Return);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << item << ": " << rec.ui.messages().join("\n").toStdString();
        rec.ui.clear();
    };
    ASSERT_NO_FATAL_FAILURE(book("A1", "2026-03-12", "U1"));
    ASSERT_NO_FATAL_FAILURE(book("S1", "2026-03-12", "U1"));
    ASSERT_NO_FATAL_FAILURE(book("S1", "2026-03-20", "U2"));
    ASSERT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield12 FROM items WHERE itemfield0 = 'S1'"), "U2");
    const struct {
        int day;
        QStringList listed;
    } cases[] = {
        {18, {"I1 U3 2026-03-01", "A1 U1 2026-03-12", "S1 U1 2026-03-12"}},
        {25, {"I1 U3 2026-03-01", "A1 U1 2026-03-12", "S1 U1 2026-03-12", "S1 U2 2026-03-20"}},
    };
    list()->resize(967, 424);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day);
        testutil::setClock([day = c.day] { return QDateTime(QDate(2026, 3, day), QTime(15, 0)); });
        m.TabPanel1()->setValue(0);
        App::menuCommand("NavigationListOverdueItems");
        ASSERT_EQ(m.TabPanel1()->value(), 3);
        QStringList listed;
        for (int r = 0; r < list()->ListCountDOD(); ++r)
            listed << QStringList{list()->Cell(r, 0), list()->Cell(r, 2), list()->Cell(r, 3)}.join(' ');
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(m.countfiel()->text(), QStringLiteral("%1 Listed").arg(c.listed.size()));
    }
}

// The out-items list whose loans cannot be read from the log database (its
// loans' table held by another station): the user is told, and no list of one row for each item under
// its last holder stands in for the loans. Once the log database reads
// again the list is whole.
TEST_P(ServerRecordListInProgram, AnOutListWhoseLoansCannotBeReadSaysSoAndListsNothing)
{
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("Popular Reports");
    ASSERT_TRUE(QDir().mkpath(group));
    QFile::remove(QDir(group).filePath("Show Out Items"));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/LabelTemplates/Popular Reports/Show Out Items",
                            QDir(group).filePath("Show Out Items")));
    // A stock item with a unit out to each of two users.
    addItem("S1", "OUT", "2", "U2", "Saw");
    addLoan("S1", "U1", 1, "2026-03-10");
    addLoan("S1", "U2", 1, "2026-03-20");
    init::numitems = 1;
    list()->resize(967, 424);
    const auto listed = [&] {
        rec.ui.clear();
        w().TabPanel1()->setValue(0);
        app::pageNavigation().dobuttons(111);
        QStringList holders;
        for (int r = 0; r < list()->ListCountDOD(); ++r)
            holders << list()->Cell(r, 0) + " " + list()->Cell(r, 2);
        holders.sort();
        return holders;
    };
    ASSERT_EQ(listed(), (QStringList{"S1 U1", "S1 U2"}));
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    {
        // Another station holds the loans' table of the log database.
        const QString base = GetParam() == 2 ? odbcBase : init::dbNames.logbase;
        testutil::HeldRows station(QStringLiteral("LOCK TABLES `%1`.curlist WRITE").arg(base));
        ASSERT_TRUE(station.held);
        EXPECT_EQ(listed(), QStringList{});
        EXPECT_EQ(w().countfiel()->text(), "");
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{"The loans could not be read from the log database, so the list of items out is not "
                              "shown. Another station is holding the loans. Try again in a moment; if this goes on, "
                              "check the log database."});
        ASSERT_TRUE(station.release());
    }
    EXPECT_EQ(listed(), (QStringList{"S1 U1", "S1 U2"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// The group delete over records of which another station keeps three held:
// the other goes, the three stay whole (their places in the kits too), are
// waited for once and named once at the end, not each with a box saying
// nothing was stored while the other went; once let go, they are deleted.
TEST_P(ServerRecordListInProgram, TheGroupDeleteNamesOnceTheRecordsAnotherStationHoldsAndKeepsThemWhole)
{
    for (const char *id : {"D1", "D2", "D3", "D4"})
        addItem(id);
    for (const char *id : {"D1", "D2", "D3", "D4"})
        ASSERT_TRUE(exec(init::dbNames.logbase, "INSERT INTO complist (masteritemid, itemid, itename) VALUES ('K', ?, 'Blade,')",
                         {QString::fromLatin1(id)}));
    init::numitems = 4;
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    list()->resize(967, 424);
    auto rowPoint = [](int row) {
        for (int y = 0; y < list()->viewport()->height(); ++y)
            if (list()->CoordinatesToDataRow(30, y + list()->viewport()->y()) == row)
                return QPoint(30, y + 3);
        return QPoint();
    };
    const auto deleteListed = [&](int listed) {
        w().TabPanel1()->setValue(3);
        MainMod::getitemlist("SELECT * FROM items");
        ASSERT_EQ(list()->ListCountDOD(), listed);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(listed - 1));
        ASSERT_EQ(list()->SelCountDOD(), listed);
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
        press(w().listDelete());
        EXPECT_EQ(rec.ui.questions().size(), 2);
    };
    const QString items = "SELECT itemfield0 FROM items WHERE itemfield0 <> '*****' ORDER BY itemfield0";
    const QString parts = "SELECT itemid FROM complist ORDER BY itemid";
    {
        // Each row by its key: a read of a few rows of so small a table
        // may scan it whole, and then holds every row.
        QStringList locks;
        for (const char *id : {"D1", "D2", "D3"})
            locks << QStringLiteral("SELECT itemfield0 FROM `%1`.items WHERE itemfield0 = '%2' FOR UPDATE")
                         .arg(GetParam() == 2 ? odbcBase : init::dbNames.itemsbase, QLatin1String(id));
        testutil::HeldRows station(locks.join("; "));
        ASSERT_TRUE(station.held);
        QElapsedTimer took;
        took.start();
        deleteListed(4);
        // One wait for held rows, not one for each held record.
        EXPECT_LT(took.elapsed(), 6500);
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{"Another station was changing these Items and did not let go of them in time: they were "
                              "not deleted. Try again in a moment.\rD1, D2, D3"});
        EXPECT_EQ(rows(init::dbNames.itemsbase, items), (QStringList{"D1", "D2", "D3"}));
        EXPECT_EQ(rows(init::dbNames.logbase, parts), (QStringList{"D1", "D2", "D3"}));
        EXPECT_EQ(ids(), (QStringList{"D1", "D2", "D3"}));
        ASSERT_TRUE(station.release());
    }
    deleteListed(3);
    EXPECT_TRUE(rec.ui.messages().isEmpty() ||
                rec.ui.messages() == QStringList{"You don't have any Items to track, I am creating you an Item"})
        << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.itemsbase, items), QStringList{});
    EXPECT_EQ(rows(init::dbNames.logbase, parts), QStringList{});
}

// Another station takes money on deposit for a user while the group
// delete's question is open: its deposit is still being kept when the
// delete reaches that user (the user's row held, the balance not yet
// there to read), so only the delete's look inside its own work can see it.
// The user stays, named with the money, and so do the deposit and its
// row; the other user goes.
TEST_P(ServerRecordListInProgram, TheGroupDeleteKeepsAUserGivenMoneyOnDepositAtAnotherStationMeanwhile)
{
    databaseutils::dbcreatetablesB(init::dbNames.logbase, QStringLiteral("depositlist"));
    addUser("U1");
    addUser("U2");
    init::numusers = 2;
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    w().TabPanel1()->setValue(3);
    list()->resize(967, 424);
    MainMod::getuserlist("SELECT * FROM users");
    ASSERT_EQ(list()->ListCountDOD(), 2);
    auto rowPoint = [](int row) {
        for (int y = 0; y < list()->viewport()->height(); ++y)
            if (list()->CoordinatesToDataRow(30, y + list()->viewport()->y()) == row)
                return QPoint(30, y + 3);
        return QPoint();
    };
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(1));
    ASSERT_EQ(list()->SelCountDOD(), 2);

    const QString log = GetParam() == 2 ? odbcBase : init::dbNames.logbase;
    const QString users = GetParam() == 2 ? odbcBase : init::dbNames.userbase;
    const QString nap = testutil::ownSleep(1.5);
    QProcess station;
    station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    struct AnsweredLate : ui::RecordingUi {
        std::function<void()> whileAsked;
        ui::Answer question(const QString &text, const QString &title, bool withCancel, QWidget *parent) override
        {
            if (questions().size() == 1 && whileAsked)
                std::exchange(whileAsked, {})();
            return RecordingUi::question(text, title, withCancel, parent);
        }
    } asked;
    asked.answers = {ui::Answer::Yes, ui::Answer::No};
    // At the second question the other station's deposit of 12.50 to U1 is
    // under way: its row written, its balance set, not yet kept.
    asked.whileAsked = [&] {
        station.start("mariadb",
                      testutil::MariaDbClient::fromEnv().arguments(
                          QStringLiteral("BEGIN; INSERT INTO `%1`.depositlist (date, time, userid, units) VALUES "
                                         "('2026-03-01', '10:00', 'U1', 12.5); UPDATE `%2`.users SET userfield24 = "
                                         "'12.50' WHERE userfield0 = 'U1'; SELECT %3; COMMIT;")
                              .arg(log, users, nap)));
        ASSERT_TRUE(station.waitForStarted());
        const QString sleeping = QStringLiteral("SELECT count(*) FROM information_schema.PROCESSLIST "
                                                "WHERE STATE = 'User sleep' AND INFO LIKE '%%1%'")
                                     .arg(nap);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mysql(sleeping) == "1"; }, 20000));
    };
    ui::install(&asked);
    const auto back = qScopeGuard([&] { ui::install(&rec.ui); });
    press(w().listDelete());
    ASSERT_TRUE(station.waitForFinished(30000));
    EXPECT_EQ(station.exitCode(), 0);
    EXPECT_EQ(asked.questions().size(), 2);
    EXPECT_EQ(asked.messages(),
              QStringList{"This User still has money on deposit and was not deleted. Withdraw it first.\rU1 (12.50)"});
    EXPECT_EQ(rows(init::dbNames.userbase, "SELECT userfield0, userfield24 FROM users WHERE userfield0 IN ('U1', 'U2')"),
              QStringList{"U1|12.50"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid FROM depositlist"), QStringList{"U1"});
    EXPECT_EQ(ids(), QStringList{"U1"});
}

// The user list exported from the page: under each heading the field its
// column shows (the name, the surname, the department, the telephone and
// the e-mail address), not the users table's first fields in turn.
TEST_P(RecordListInProgram, TheUserListExportsTheFieldsUnderItsHeadings)
{
    const QString userList = QDir(datastore::GetLabelTemplatesFolder()).filePath("User List");
    QFile::remove(userList);
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/User List",
                            userList));
    addUser("U1", QString::fromUtf8("Zo\xc3\xab"), "O'Neil, Jr.", "zoe@example.org");
    ASSERT_TRUE(exec(init::dbNames.userbase, "UPDATE users SET userfield9 = 'Lab', userfield12 = '0123'"));
    init::numusers = 1;
    // The export shows the item list afterwards.
    addItem("I1");
    init::numitems = 1;
    list()->resize(967, 424);
    w().TabPanel1()->setValue(0);
    App::menuCommand("NavigationUserDetails");
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_EQ(ids(), QStringList{"U1"});
    QTemporaryDir dir;
    const QString file = dir.filePath("users.csv");
    apptest::ExportAnswers answers(file);
    recordlist::exportCSV(",", app::pageNavigation());
    answers.stop();
    EXPECT_EQ(QString::fromUtf8(testutil::readFile(file)),
              QString::fromUtf8("\"U1\",\"Zo\xc3\xab\",\"O'Neil, Jr.\",\"Lab\",\"0123\",\"zoe@example.org\",\r"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// Export File to a file that is already there asks, in the program's own
// question, before it replaces it: No goes back to the save dialog and
// leaves the file as it was, Yes replaces it with the export.
TEST_P(RecordListInProgram, ExportingOverAFileAsksBeforeReplacingIt)
{
    const QString userList = QDir(datastore::GetLabelTemplatesFolder()).filePath("User List");
    QFile::remove(userList);
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/User List",
                            userList));
    addUser("U1", "Ann", "Lee", "ann@example.org");
    init::numusers = 1;
    addItem("I1");
    init::numitems = 1;
    list()->resize(967, 424);
    w().TabPanel1()->setValue(0);
    App::menuCommand("NavigationUserDetails");
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath("users.csv");
    ASSERT_TRUE(testutil::writeFile(file, "kept"));
    // A box of Qt's own, should one come up, is noted and answered Yes, so
    // the export ends either way.
    // After No, the file as the save dialog shows again.
    QStringList qtBoxes;
    QByteArray afterNo;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        if (rec.ui.questions().size() == 1 && afterNo.isEmpty())
            afterNo = testutil::readFile(file);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                qtBoxes << box->text();
                if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                    yes->click();
            }
    });
    boxes.start(20);
    rec.ui.answers = {ui::Answer::No, ui::Answer::Yes};
    apptest::ExportAnswers answers(file);
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("CSV (comma seperated values)"));
        QTest::mouseClick(w().listExportBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    answers.stop();
    boxes.stop();
    EXPECT_TRUE(qtBoxes.isEmpty()) << qtBoxes.join('|').toStdString();
    EXPECT_EQ(rec.ui.questions(),
              QStringList(2, "The file \"users.csv\" already exists. Do you want to replace it?"));
    EXPECT_EQ(afterNo, "kept");
    EXPECT_TRUE(testutil::readFile(file).startsWith("\"U1\",\"Ann\"")) << testutil::readFile(file).toStdString();
}

// Another station deletes an item while a long item list is exported (at the
// export's first yield, as a user at the other station would at any
// moment): the file holds every record once, none skipped, none repeated,
// and no empty line where a record was. (The rows were read window by
// window by their place, so the rows after the deleted one moved up past
// the window boundary: one was skipped, and a blank line closed the file.)
TEST_P(RecordListInProgram, AnExportHoldsEachRecordOnceWhileAnotherStationDeletesOne)
{
    constexpr int kItems = 1200;
    for (int first = 1; first <= kItems; first += 200) {
        QStringList values;
        for (int i = first; i < first + 200; ++i)
            values << QStringLiteral("('X%1', 'Tool %1', 'IN', '')").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield36) VALUES " + values.join(',')));
    }
    init::numitems = kItems;
    list()->resize(967, 424);
    w().TabPanel1()->setValue(0);
    App::menuCommand("NavigationItemDetails");
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    // The list shows its first screen at once; the export reads them all.
    ASSERT_GT(list()->ListCountDOD(), 0);
    ASSERT_EQ(list()->Cell(0, 0), "X0001");

    // The other station: its own client on the shared database.
    struct Station {
        std::function<void()> deleteOne;
        bool done = false;
    } station;
    const int server = GetParam();
    station.deleteOne = [this, server] {
        const QString sql = "DELETE FROM %1 WHERE itemfield0 = 'X0002'";
        if (server == 0) {
            testutil::sqlite3(databaseutils::localdbpath(init::dbNames.itemsbase), sql.arg("items"));
        } else {
            bool ok = false;
            mysql(sql.arg("`" + (server == 2 ? odbcBase : init::dbNames.itemsbase) + "`.items"), &ok);
            EXPECT_TRUE(ok);
        }
    };
    yielding::setObserver(
        [](quint64, void *context) {
            auto *s = static_cast<Station *>(context);
            if (!s->done) {
                s->done = true;
                s->deleteOne();
            }
        },
        &station);
    const auto noObserver = qScopeGuard([] { yielding::setObserver(nullptr, nullptr); });

    QTemporaryDir dir;
    const QString file = dir.filePath("items.csv");
    apptest::ExportAnswers answers(file);
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("CSV (comma seperated values)"));
        QTest::mouseClick(w().listExportBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    answers.stop();
    yielding::setObserver(nullptr, nullptr);
    EXPECT_TRUE(station.done);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

    const QStringList lines = QString::fromUtf8(testutil::readFile(file)).split('\r', Qt::SkipEmptyParts);
    QStringList exported;
    for (const QString &line : lines) {
        const QString id = line.section(',', 0, 0).remove('"');
        EXPECT_FALSE(id.isEmpty()) << "a line without its record: " << line.toStdString();
        exported << id;
    }
    const QStringList stored = rows(init::dbNames.itemsbase,
                                    "SELECT itemfield0 FROM items WHERE itemfield0 <> '*****' ORDER BY itemfield0");
    ASSERT_EQ(stored.size(), kItems - 1);
    QStringList sorted = exported;
    sorted.sort();
    EXPECT_EQ(sorted.removeDuplicates(), 0);
    // Read before or after the delete: every record stored now, and the
    // deleted one at most once.
    sorted.removeAll("X0002");
    QStringList missing, extra;
    for (const QString &id : stored)
        if (!sorted.contains(id))
            missing << id;
    for (const QString &id : sorted)
        if (!stored.contains(id))
            extra << id;
    EXPECT_TRUE(missing.isEmpty()) << "left out: " << missing.join(' ').toStdString();
    EXPECT_TRUE(extra.isEmpty()) << "not stored: " << extra.join(' ').toStdString();
}

// Each Body element's data text evaluated for the row's record: a field and
// a related field of the record; a text of several fields, "[]", a field the
// records do not have and a field empty for the record give empty cells.
// The list's title and headings are the layout's.
TEST_P(RecordList, TheListLayoutsDataTextsAreEvaluatedForEachRecord)
{
    writeItemList("Asset Register", {"Id", "Name", "Where", "Both", "Blank", "Unknown", "Count"},
                  {"[itemfield0]", "[itemfield1]", "<main.itemfield35>", "[itemfield0] [itemfield1]", "[]",
                   "[nosuchfield]", "[itemfield16]"});
    addItem("*****");
    addItem("E1");
    addItem("E2", "IN", "1", "", "Saw");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = ?, itemfield16 = ? WHERE itemfield0 = ?",
                     {"Store", "4", "E2"}));
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    ASSERT_EQ(list()->ListCountDOD(), 2);
    ASSERT_EQ(list()->columnCount(), 7);
    EXPECT_EQ(w().repTitleLbl()->text(), "Asset Register");
    EXPECT_EQ(list()->horizontalHeaderItem(2)->text(), "Where");
    EXPECT_EQ(rowCells(0), (QStringList{"E1", "Name of E1", "", "", "", "", ""}));
    EXPECT_EQ(rowCells(1), (QStringList{"E2", "Saw", "Store", "", "", "", "4"}));
    // Sorting by the related column lists in the query's own order; by a
    // field, in the field's.
    list()->setColumnSortDirection(1, -1);
    list()->setSortedColumn(1);
    list()->Sort();
    EXPECT_EQ(rowCells(0).at(0), "E2");
    list()->setSortedColumn(2);
    list()->Sort();
    EXPECT_EQ(rowCells(0).at(0), "E1");

    // More than 30 elements: 30 columns. No body: the headings over empty
    // cells, a row for each record all the same.
    writeItemList("Item List", {"A"}, QStringList(32, "[itemfield0]"));
    MainMod::getitemlist("SELECT * FROM items");
    EXPECT_EQ(list()->columnCount(), 30);
    EXPECT_EQ(list()->Cell(1, 29), "E2");
    writeItemList("Item List", {"A", "B"}, {}, false);
    MainMod::getitemlist("SELECT * FROM items");
    EXPECT_EQ(list()->ListCountDOD(), 2);
    EXPECT_EQ(rowCells(1), (QStringList{"", ""}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// The item list's column widths come from its layout's "<Colwidths" line as
// the layout set-up window writes it (per cent of the list's width, a last
// "100%" taking the rest), "10%,30%,30%,30%,100%" without one. Every column
// shows within the list, which cannot scroll sideways: more headings than
// widths share the rest, widths of more than the list are narrowed in
// proportion, an entry that is no per cent takes the default's, and a
// list of fewer columns than widths fills the list with its last column.
TEST_P(RecordListInProgram, TheItemListsColumnsTakeTheWidthsOfItsLayout)
{
    addItem("C1", "IN", "1", "", "Drill");
    mainwin::main &m = w();
    m.resize(1023, 600);
    m.show();
    ASSERT_TRUE(testutil::waitForPaint(m.content()));
    const struct {
        const char *line; // the "<Colwidths" line; none when empty
        int columns;
        std::vector<double> shares; // of the list's width, per column
    } cases[] = {
        {"<Colwidths|25%|40%|100%|>", 3, {0.25, 0.40, 0.35}},
        {"<Colwidths|50%|100%|>", 4, {0.50, 1 / 6.0, 1 / 6.0, 1 / 6.0}},
        {"<Colwidths|20%|30%|25%|100%|>", 2, {0.20, 0.80}},
        {"<Colwidths|abc||40%|100%|>", 4, {0.10, 0.30, 0.40, 0.20}},
        {"<Colwidths|60%|60%|>", 2, {0.50, 0.50}},
        {"<Colwidths|30%|30%|40%|>", 3, {0.30, 0.30, 0.40}},
        {"", 4, {0.10, 0.30, 0.30, 0.30}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        QStringList headings, columns;
        for (int i = 0; i < c.columns; ++i) {
            headings << QStringLiteral("H%1").arg(i);
            columns << testutil::listColumn("[itemfield1]");
        }
        QByteArray text = testutil::listLayout("select * from items", "", "Item List",
                                               QStringList{QStringLiteral("Stock %1").arg(++n)} + headings, columns);
        if (*c.line)
            text.replace("<Title=Item List>\r", "<Title=Item List>\r" + QByteArray(c.line) + "\r");
        ASSERT_TRUE(testutil::writeFile(itemListPath(), text));
        m.TabPanel1()->setValue(0);
        App::menuCommand("NavigationItemDetails");
        ASSERT_EQ(m.TabPanel1()->value(), 3);
        ASSERT_EQ(list()->columnCount(), c.columns);
        ASSERT_EQ(list()->Cell(0, 0), "Drill");
        const int width = list()->viewport()->width();
        int sum = 0;
        for (int i = 0; i < c.columns; ++i) {
            EXPECT_NEAR(list()->columnWidth(i), c.shares[size_t(i)] * width, 2) << "column " << i << " of " << width;
            sum += list()->columnWidth(i);
        }
        EXPECT_NEAR(sum, width, 2);
    }
    // A user's widened column stays while they look at a record and come
    // back; the next listing takes the layout's widths again.
    QHeaderView *header = list()->horizontalHeader();
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 60, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, y));
    const int widened = list()->columnWidth(0);
    ASSERT_GT(widened, 0.10 * list()->viewport()->width() + 40);
    list()->setListIndexDOD(false, 0);
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(m.TabPanel1()->value(), 4);
    press(m.Box2(8));
    ASSERT_EQ(m.TabPanel1()->value(), 3);
    EXPECT_EQ(list()->columnWidth(0), widened);
    App::menuCommand("NavigationItemDetails");
    ASSERT_EQ(m.TabPanel1()->value(), 3);
    EXPECT_NEAR(list()->columnWidth(0), 0.10 * list()->viewport()->width(), 2);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// A column that is one field reference reads the field straight; any other
// data text goes through the data-text engine. Both show what the engine
// shows: the field's value as stored (quotes unescaped), nothing for an
// empty field, and nothing for a reference with text around it (the cell
// names no field of the records).
TEST_P(RecordList, PlainFieldAndDataTextColumnsShowTheEnginesCells)
{
    const QStringList dataTexts{"[itemfield1]", "[ITEMFIELD1]",    "Name: [itemfield1]", "[itemfield1] each",
                                "[itemfield1]^[itemfield0]", "[ itemfield1 ]", "<main.itemfield1>"};
    writeItemList("Item List", QStringList(dataTexts.size(), "H"), dataTexts);
    addItem("*****");
    const struct {
        QString id, name;
        QStringList cells;
    } cases[] = {
        {"E1", "Saw", {"Saw", "Saw", "", "", "", "", "Saw"}},
        {"E2", "O'Brien's", {"O'Brien's", "O'Brien's", "", "", "", "", "O'Brien's"}},
        {"E3", "5\" bolt", {"5\" bolt", "5\" bolt", "", "", "", "", "5\" bolt"}},
        {"E4", "", {"", "", "", "", "", "", ""}},
    };
    for (const auto &c : cases) {
        addItem(c.id);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = ? WHERE itemfield0 = ?", {c.name, c.id}));
    }
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    ASSERT_EQ(list()->ListCountDOD(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(rowCells(r), cases[r].cells) << cases[r].id.toStdString() << ": " << rowCells(r).join("|").toStdString();
    // The same cells after the list reads its rows again (a scroll away and back).
    list()->setScrollPosition(3);
    list()->setScrollPosition(0);
    EXPECT_EQ(rowCells(0), cases[0].cells);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// A related column of the list layout runs the layout's own relationship
// for each listed record: a find typed as a user types it lists the items
// with their holders' names, read from the users through the item's own
// field; an item that names nobody shows nothing there.
TEST_P(RecordList, ARelatedColumnShowsEachItemsHolderFromItsRelationship)
{
    init::data1title = "asset";
    QByteArray text = testutil::listLayout("select * from items", "", "Holders", {"Holders", "Id", "Holder"},
                                           {testutil::listColumn("[itemfield0]"), testutil::listColumn("<holder.userfield3>", 30)});
    const QByteArray title = "<Title=Holders>\r";
    ASSERT_GT(text.indexOf(title), 0);
    text.insert(text.indexOf(title) + title.size(),
                "<Relationship|holder|SELECT * FROM users WHERE userfield0 = '%<<main.itemfield12>'|halvxusers|B|>\r");
    ASSERT_TRUE(testutil::writeFile(itemListPath(), text));
    addItem("*****");
    addItem("H1", "OUT", "1", "U1", "Hammer 1");
    addItem("H2", "OUT", "1", "U2", "Hammer 2");
    addItem("H3", "IN", "1", "", "Hammer 3");
    addUser("U1", "Ada", "Lovelace");
    addUser("U2", "Fergus", "O'Brien");
    // as start-up counts them
    init::numitems = datastore::dbcount(QStringLiteral("items"));
    list()->resize(967, 424);
    w().Canvas2()->show();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Find Asset's Containing"));
        press(w().Canvas2());
    }
    w().Search()->setText("Hammer");
    QTest::keyClick(w().Search(), Qt::Key_Return);
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_EQ(list()->ListCountDOD(), 3);
    EXPECT_EQ(rowCells(0), (QStringList{"H1", "Lovelace"}));
    EXPECT_EQ(rowCells(1), (QStringList{"H2", "O'Brien"}));
    EXPECT_EQ(rowCells(2), (QStringList{"H3", ""}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    datastore::gsearch.clear();
}

// A missing or empty "Item List": a message naming it and an empty list,
// for the whole-table listing and for a find, also over a list shown before.
TEST_P(RecordList, AMissingOrEmptyItemListSaysSoAndListsNothing)
{
    addItem("M1");
    init::numitems = 1;
    list()->resize(967, 424);
    const QString shipped = QString::fromUtf8(testutil::readFile(itemListPath()));
    for (bool find : {false, true}) {
        for (const char *content : std::initializer_list<const char *>{"", " \r\r", nullptr}) {
            ASSERT_TRUE(testutil::writeFile(itemListPath(), shipped.toUtf8()));
            w().TabPanel1()->setValue(3);
            MainMod::getitemlist("SELECT * FROM items");
            ASSERT_EQ(list()->ListCountDOD(), 1);
            QFile::remove(itemListPath());
            if (content)
                ASSERT_TRUE(testutil::writeFile(itemListPath(), QByteArray(content)));
            rec.ui.clear();
            if (find) {
                w().findctrl = 10;
                w().Search()->setText("M1");
                recordlist::dofind();
            } else {
                MainMod::getitemlist("SELECT * FROM items");
            }
            EXPECT_EQ(rec.ui.messages(),
                      QStringList{"The list layout \"Item List\" is missing or empty, so nothing can be listed."})
                << (find ? "find" : "item list");
            EXPECT_EQ(list()->ListCountDOD(), 0) << (find ? "find" : "item list");
        }
    }
}

// A find typed on the start page with the shipped "Item List": the list
// layout is read for the record list before its page shows, and like the
// page's own listings it is read without its records (the list reads them
// in windows); a copy of every found record would grow the program with
// the table.
TEST_P(RecordList, AFindFromAnotherPageReadsItsListLayoutWithoutTheRecords)
{
    for (int i = 0; i < 250; ++i)
        addItem(QStringLiteral("F%1").arg(1000 + i), "IN", "1", "", QStringLiteral("Drill %1").arg(i));
    init::numitems = 250;
    list()->resize(967, 424);
    w().TabPanel1()->setValue(0);
    w().findctrl = 10;
    w().Search()->setText("Drill");
    QTest::keyClick(w().Search(), Qt::Key_Return);
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_GT(list()->ListCountDOD(), 0);
    EXPECT_EQ(list()->Cell(0, 1), "Drill 0");
    const LabelManager::LayoutPtr layout = listrun::recordListLayout().doc.model;
    ASSERT_TRUE(layout);
    EXPECT_EQ(QFileInfo(layout->filepath).fileName(), "Item List");
    EXPECT_FALSE(layout->dataSet) << layout->recordCount << " records copied into the layout";
    EXPECT_EQ(layout->recordCount, 0);
    // Every heading shows, the last column's ("Serial Number", its column
    // given the list's whole width) too: dark text in the heading row of
    // each column's visible part.
    {
        const QImage image = list()->grab().toImage();
        const QHeaderView *header = list()->horizontalHeader();
        ASSERT_EQ(list()->columnCount(), 6);
        EXPECT_EQ(list()->horizontalHeaderItem(5)->text(), "Serial Number");
        for (int c = 0; c < list()->columnCount(); ++c) {
            const int left = header->sectionViewportPosition(c);
            const int right = qMin(left + header->sectionSize(c), image.width());
            int ink = 0;
            for (int x = left; x < right; ++x)
                for (int y = 2; y < mainwin::LB_DataOnDemand::kHeaderHeight - 2; ++y)
                    ink += QColor(image.pixelColor(x, y)).lightness() < 100;
            EXPECT_GT(ink, 10) << "heading " << c << " not drawn";
        }
    }
    // The list still reads every found row, in windows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list()->ListCountDOD() == 250; }, 3000));
    EXPECT_EQ(list()->ListCountDOD(), 250);
    list()->setScrollPosition(240);
    EXPECT_EQ(list()->Cell(249, 0), "F1249");
    // The find stays in force for the page's reports: the next test starts
    // without it.
    datastore::gsearch.clear();
}

// Another station on the same file or server adds the first records after
// this one started with none: a find here finds them, as the list of the
// whole table would, instead of saying there are none on record.
TEST_P(RecordList, AFindFindsRecordsAnotherStationAddedSinceStartUp)
{
    // As start-up counted them on empty tables.
    init::numitems = init::numusers = 0;
    addItem("E1", "IN", "1", "", "Drill");
    addUser("U7", "Nadia", "Perez");
    list()->resize(967, 424);
    const struct {
        int mode;
        const char *typed;
        const char *id;
        int &count;
    } finds[] = {{10, "Drill", "E1", init::numitems}, {20, "Nadia", "U7", init::numusers}};
    for (const auto &f : finds) {
        SCOPED_TRACE(f.typed);
        rec.ui.clear();
        w().TabPanel1()->setValue(0);
        w().findctrl = f.mode;
        w().Search()->setFocus();
        QTest::keyClicks(w().Search(), f.typed);
        QTest::keyClick(w().Search(), Qt::Key_Return);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(w().TabPanel1()->value(), 3);
        ASSERT_EQ(list()->ListCountDOD(), 1);
        EXPECT_EQ(list()->Cell(0, 0), f.id);
        EXPECT_EQ(f.count, 1);
    }
    datastore::gsearch.clear();
}

// The titles over a find's hits and the item list's count line give the
// item word its own plural ending ("Boxes", "Benches"), and the word alone
// over a single hit.
TEST_P(RecordListInProgram, ListTitlesGiveTheItemWordItsOwnPlural)
{
    addItem("B1", "IN", "1", "", "Red crate");
    addItem("B2", "IN", "1", "", "Red tin");
    addItem("B3", "IN", "1", "", "Blue tin");
    init::numitems = 3;
    list()->resize(967, 424);
    const struct {
        const char *word, *many, *one;
    } cases[] = {{"box", "Boxes", "Box"}, {"bench", "Benches", "Bench"}, {"asset", "Assets", "Asset"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        init::data1title = QString::fromLatin1(c.word);
        for (const auto &[typed, title] : {std::pair{"Red", QString::fromLatin1(c.many) + " Found"},
                                           std::pair{"Blue", QString::fromLatin1(c.one) + " Found"}}) {
            rec.ui.clear();
            w().TabPanel1()->setValue(0);
            w().Search()->setFocus();
            QTest::keyClicks(w().Search(), QString::fromLatin1(typed));
            QTest::keyClick(w().Search(), Qt::Key_Return);
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
            ASSERT_EQ(w().TabPanel1()->value(), 3);
            EXPECT_EQ(w().repTitleLbl()->text(), title) << typed;
        }
        App::menuCommand("NavigationItemDetails");
        ASSERT_EQ(w().TabPanel1()->value(), 3);
        ASSERT_EQ(list()->ListCountDOD(), 3);
        EXPECT_EQ(w().countfiel()->text(), QStringLiteral("Number of %1: 3").arg(QLatin1String(c.many)));
    }
    datastore::gsearch.clear();
}

// The money box page's search field: Tab moves on; a click into it selects
// what it holds, so typing replaces it; Return, Enter or line feed finds the
// users holding the text typed, lists them and empties the field. The find
// field goes on finding users, under the caption it had.
TEST_P(RecordListInProgram, TheMoneyBoxSearchFieldFindsUsers)
{
    addUser("U7", "Nadia", "Perez");
    addUser("U8", "Omar", "Nadeau");
    addUser("U9", "Ann", "Lee");
    init::numusers = 3;
    list()->resize(967, 424);
    w().show();
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    w().TabPanel1()->setValue(8);
    w().findctrl = 10;
    const QString caption = w().findtext()->text();
    kinds::TextField *field = w().EditField7();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, "nad");
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(w().TabPanel1()->value(), 8);
    EXPECT_EQ(field->text(), "nad");
    EXPECT_FALSE(field->hasFocus());

    const auto lineFeed = [](QWidget *to) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier, QStringLiteral("\n"));
        QApplication::sendEvent(to, &press);
    };
    const struct {
        const char *typed;
        std::function<void(QWidget *)> end;
        QStringList found;
    } cases[] = {
        {"lee", [](QWidget *to) { QTest::keyClick(to, Qt::Key_Return); }, {"U9"}},
        {"nad", [](QWidget *to) { QTest::keyClick(to, Qt::Key_Enter); }, {"U7", "U8"}},
        {"omar", lineFeed, {"U8"}},
    };
    for (const auto &c : cases) {
        rec.ui.clear();
        // Into the field as a user goes: a click, whatever it holds.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
        ASSERT_TRUE(field->hasFocus()) << c.typed;
        if (!field->text().isEmpty())
            EXPECT_TRUE(QTest::qWaitFor([&] { return field->selectedText() == field->text(); }, 2000)) << c.typed;
        QTest::keyClicks(field, c.typed);
        c.end(field);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << c.typed << ": " << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(w().TabPanel1()->value(), 3) << c.typed;
        EXPECT_EQ(ids(), c.found) << c.typed;
        EXPECT_EQ(field->text(), QString()) << c.typed;
        EXPECT_EQ(w().findctrl, 20) << c.typed;
        EXPECT_EQ(w().findtext()->text(), caption) << c.typed;
        w().TabPanel1()->setValue(8);
    }
    // Blanks are nothing to find.
    rec.ui.clear();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
    QTest::keyClicks(field, "  ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(rec.ui.messages(), QStringList{"Please enter something to search for"});
    EXPECT_EQ(field->text(), QString());
    // The find field at the top now finds users too.
    rec.ui.clear();
    QTest::mouseClick(w().Search(), Qt::LeftButton, {}, QPoint(4, w().Search()->height() / 2));
    if (!w().Search()->text().isEmpty())
        EXPECT_TRUE(QTest::qWaitFor([&] { return w().Search()->selectedText() == w().Search()->text(); }, 2000));
    QTest::keyClicks(w().Search(), "nadia");
    QTest::keyClick(w().Search(), Qt::Key_Return);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(ids(), QStringList{"U7"});
    datastore::gsearch.clear();
}

// The export writes one field per heading of the list layout: the listed
// records' fields in the selection's column order (not the cells the list
// shows through the layout's elements), "" past the selection's columns.
TEST_P(RecordList, TheExportWritesTheRecordsFieldsUnderTheLayoutsHeadings)
{
    ASSERT_TRUE(testutil::writeTemplate(
        "Popular Reports", "Export Check",
        testutil::listLayout("SELECT itemfield0, itemfield7, itemfield1 FROM items WHERE itemfield0 <> '*****' "
                             "ORDER BY itemfield0",
                             "", "Export Check", {"Export Check", "Id", "Status", "Name", "Extra"},
                             {testutil::listColumn("[itemfield1]")})));
    addItem("0001", "OUT", "1", "", "Drill");
    addItem("0002", "IN", "1", "", "Saw");
    // The record count as the program keeps it (the item list is shown
    // again after the export).
    init::numitems = 2;
    w().TabPanel1()->setValue(3);
    list()->resize(967, 424);
    MainMod::getoverduenew("Export Check");
    ASSERT_EQ(list()->ListCountDOD(), 2);
    ASSERT_EQ(list()->Cell(0, 0), "Drill");
    QTemporaryDir dir;
    const QString path = dir.filePath("check.csv");
    apptest::ExportAnswers answers(path);
    // Through the page commands the page was handed as it was added.
    recordlist::Page *page = recordlist::Page::of(w());
    ASSERT_NE(page, nullptr);
    recordlist::exportCSV(",", page->navigation);
    answers.stop();
    EXPECT_EQ(testutil::readFile(path), QByteArray("\"0001\",\"OUT\",\"Drill\",\"\",\r\"0002\",\"IN\",\"Saw\",\"\",\r"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// The rows as the page paints them: every other row tinted down to the foot
// of the list, below the data too; the selected row in the selection colour
// with its text in white, the others' text in black.
TEST_P(RecordList, RowsAreStripedToTheFootAndTheSelectedRowStandsOut)
{
    if (GetParam() != 0)
        return;
    for (int i = 1; i <= 3; ++i)
        addItem(QStringLiteral("P%1").arg(i));
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    ASSERT_EQ(list()->ListCountDOD(), 3);
    list()->setListIndexDOD(false, 1);
    const QImage image = list()->grab().toImage();
    auto at = [&image](int row, int x) {
        return image.pixelColor(x, mainwin::LB_DataOnDemand::kHeaderHeight + row * 22 + 11).rgb();
    };
    const QRgb tint = QColor(232, 235, 255).rgb(), chosen = QColor(66, 82, 255).rgb(), white = qRgb(255, 255, 255);
    // Right of the id, inside its column.
    const int x = list()->columnWidth(0) - 8;
    ASSERT_GT(x, 40);
    EXPECT_EQ(at(0, x), tint);
    EXPECT_EQ(at(1, x), chosen);
    EXPECT_EQ(at(2, x), tint);
    EXPECT_EQ(at(3, x), white);
    EXPECT_EQ(at(4, x), tint);
    EXPECT_EQ(at(10, x), tint);
    // The ids' text: dark on row 0, white on the selected row.
    auto inks = [&](int row, auto test) {
        int n = 0;
        for (int x = 2; x < 40; ++x)
            for (int y = 4; y < 18; ++y)
                n += test(QColor(image.pixelColor(x, mainwin::LB_DataOnDemand::kHeaderHeight + row * 22 + y)));
        return n;
    };
    EXPECT_GT(inks(0, [](const QColor &c) { return c.lightness() < 80; }), 10);
    EXPECT_GT(inks(1, [](const QColor &c) { return c.lightness() > 240; }), 10);
    EXPECT_EQ(inks(1, [](const QColor &c) { return c.lightness() < 80; }), 0);
}

// The list layout is read once while its file is unchanged: a second find
// parses nothing, and every change to the file shows at the next find,
// whether it keeps the file's size and its time of last change (rewritten
// in place, or replaced by a new file, the old time put back) or is saved by
// the program's own layout save.
TEST_P(RecordList, AChangedItemListIsReadAgainByTheNextFind)
{
    if (GetParam() != 0)
        return;
    for (int i = 0; i < 3; ++i)
        addItem(QStringLiteral("D%1").arg(i), "IN", "1", "", QStringLiteral("Drill %1").arg(i));
    init::numitems = 3;
    list()->resize(967, 424);
    // Layouts of the same size: a heading and a column changed.
    auto layout = [](const QString &heading, const QString &column) {
        return testutil::listLayout("select * from items", "", "Item List", {"Item List", "Id", heading},
                                    {testutil::listColumn("[itemfield0]"), testutil::listColumn(column, 30)});
    };
    auto find = [&] {
        w().TabPanel1()->setValue(0);
        w().findctrl = 10;
        w().Search()->setText("Drill");
        QTest::keyClick(w().Search(), Qt::Key_Return);
        EXPECT_EQ(w().TabPanel1()->value(), 3);
    };
    auto shown = [&] {
        QStringList out;
        for (int c = 0; c < list()->columnCount(); ++c)
            out << list()->horizontalHeaderItem(c)->text();
        return out << rowCells(0);
    };
    struct stat before {};
    auto keepTimes = [&] { ASSERT_EQ(::stat(QFile::encodeName(itemListPath()).constData(), &before), 0); };
    // The file's time of last change as it was before the write.
    auto putTimesBack = [&] {
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(itemListPath()).constData(), times, 0), 0);
    };
    ASSERT_TRUE(testutil::writeFile(itemListPath(), layout("Name", "[itemfield1]")));
    find();
    EXPECT_EQ(shown(), (QStringList{"Id", "Name", "D0", "Drill 0"}));
    const int parses = label::Document::parseCount();
    find();
    EXPECT_EQ(label::Document::parseCount(), parses) << "an unchanged list layout parsed again";
    EXPECT_EQ(shown(), (QStringList{"Id", "Name", "D0", "Drill 0"}));

    const struct {
        const char *how;
        QByteArray bytes;
        std::function<void(const QByteArray &)> write;
        QStringList shows;
    } changes[] = {
        {"rewritten in place", layout("Stat", "[itemfield7]"),
         [&](const QByteArray &bytes) {
             keepTimes();
             QFile f(itemListPath());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_EQ(f.write(bytes), bytes.size());
             f.close();
             putTimesBack();
         },
         {"Id", "Stat", "D0", "IN"}},
        {"replaced by a new file", layout("Code", "[itemfield0]"),
         [&](const QByteArray &bytes) {
             keepTimes();
             QSaveFile f(itemListPath());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_EQ(f.write(bytes), bytes.size());
             ASSERT_TRUE(f.commit());
             putTimesBack();
         },
         {"Id", "Code", "D0", "D0"}},
        {"saved by the program", layout("Name", "[itemfield1]"),
         [&](const QByteArray &bytes) {
             EXPECT_EQ(parselabels::writeLayoutFile(itemListPath(), bytes, "Overwrite Item List?", "Overwrite?"),
                       parselabels::SaveOutcome::Written);
         },
         {"Id", "Name", "D0", "Drill 0"}},
    };
    for (const auto &c : changes) {
        c.write(c.bytes);
        ASSERT_EQ(testutil::readFile(itemListPath()), c.bytes) << c.how;
        find();
        EXPECT_EQ(shown(), c.shows) << c.how;
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// A text met again down a column is drawn from the layout kept at its
// second sight: it looks exactly as its first, straight drawing (row 0
// against rows 2 and 4 on the tint, row 1 against row 3 on white), kerned
// pairs and all; a text met once is drawn as ever.
TEST_P(RecordList, ATextRepeatedDownAColumnLooksAsItsFirstDrawing)
{
    if (GetParam() != 0)
        return;
    writeItemList("Item List", {"Id", "Kind"}, {"[itemfield0]", "[itemfield1]"});
    for (int i = 1; i <= 6; ++i) {
        const QString id = QStringLiteral("R%1").arg(i);
        addItem(id);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = ? WHERE itemfield0 = ?",
                         {"To Wa AV Tools", id}));
    }
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    ASSERT_EQ(list()->ListCountDOD(), 6);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(rowCells(r), (QStringList{QStringLiteral("R%1").arg(r + 1), "To Wa AV Tools"}));
    const QImage image = list()->grab().toImage();
    auto cell = [&](int row, int column) {
        QRect r = list()->visualItemRect(list()->item(row, column));
        r.moveTopLeft(list()->viewport()->mapTo(list(), r.topLeft()));
        return image.copy(r);
    };
    const QImage first = cell(0, 1);
    int ink = 0;
    for (int x = 0; x < first.width(); ++x)
        for (int y = 0; y < first.height(); ++y)
            ink += QColor(first.pixel(x, y)).lightness() < 80;
    EXPECT_GT(ink, 20);
    EXPECT_EQ(cell(2, 1), first);
    EXPECT_EQ(cell(4, 1), first);
    EXPECT_EQ(cell(3, 1), cell(1, 1));
    EXPECT_NE(cell(1, 1), first);
    // Drawn again (a scroll away and back), straight or kept, the same.
    list()->setScrollPosition(1);
    list()->setScrollPosition(0);
    EXPECT_EQ(list()->grab().toImage(), image);
}

// A field holding line breaks (LF, CR LF, CR) shows on its one line with a
// space where each break is, as the same words typed with spaces: not with
// the lines' words run together.
TEST_P(RecordList, ALineBreakInAFieldShowsAsASpace)
{
    if (GetParam() != 0)
        return;
    writeItemList("Item List", {"Id", "Description"}, {"[itemfield0]", "[itemfield1]"});
    const QStringList descriptions = {"line one line two", "-", "line one\nline two", "-", "line one\r\nline two", "-",
                                      "line one\rline two"};
    for (int i = 0; i < descriptions.size(); ++i) {
        const QString id = QStringLiteral("R%1").arg(i + 1);
        addItem(id);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = ? WHERE itemfield0 = ?",
                         {descriptions[i], id}));
    }
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    ASSERT_EQ(list()->ListCountDOD(), descriptions.size());
    const QImage image = list()->grab().toImage();
    auto cell = [&](int row, int column) {
        QRect r = list()->visualItemRect(list()->item(row, column));
        r.moveTopLeft(list()->viewport()->mapTo(list(), r.topLeft()));
        return image.copy(r);
    };
    // The rows of one tint: 0 (typed with a space), 2, 4 and 6.
    const QImage spaced = cell(0, 1);
    for (int row : {2, 4, 6})
        EXPECT_EQ(cell(row, 1), spaced) << "row " << row << " does not read as the words with a space";
}

// The page paints the rows on screen at once (one stripe a row, one edge a
// column): the picture is the one the cells give painted one by one, as
// they are whenever the window handles a cell event itself. Shown here with
// a selected row, texts met again (kept layouts) and once, one that runs
// past its column's edge and one that cannot be kept, empty cells and the
// striped rows below the data; and again for a part of the list repainted.
TEST_P(RecordList, RowsPaintedAtOnceLookAsTheirCellsPaintedOneByOne)
{
    if (GetParam() != 0)
        return;
    writeItemList("Item List", {"Name", "Id", "Kind"}, {"[itemfield1]", "[itemfield0]", "[itemfield2]"});
    const QStringList names{"A name long enough to run past the edge of its column", QStringLiteral("Cafe\u0301 Zo\u00eb"),
                            "Tools", "Tools", "", "Tools"};
    for (int i = 0; i < names.size(); ++i) {
        const QString id = QStringLiteral("Q%1").arg(i + 1);
        addItem(id);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = ?, itemfield2 = ? WHERE itemfield0 = ?",
                         {names.at(i), i % 2 ? "Hand" : "", id}));
    }
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    ASSERT_EQ(list()->ListCountDOD(), names.size());
    ASSERT_EQ(rowCells(1), (QStringList{names.at(1), "Q2", "Hand"}));
    list()->setListIndexDOD(false, 2);
    const QRect part(150, 30, 400, 60);
    const QImage together = list()->grab().toImage();
    const QImage partTogether = list()->grab(part).toImage();

    int cells = 0;
    auto count = [&cells](tablewin::ControlEvent &) { ++cells; };
    ASSERT_TRUE(w().setHandler("ListBox1_CellBackgroundPaint", count));
    ASSERT_TRUE(w().setHandler("ListBox1_CellTextPaint", count));
    const QImage oneByOne = list()->grab().toImage();
    EXPECT_GT(cells, 0);
    EXPECT_EQ(together, oneByOne);
    EXPECT_EQ(partTogether, list()->grab(part).toImage());
    w().setHandler("ListBox1_CellBackgroundPaint", {});
    w().setHandler("ListBox1_CellTextPaint", {});
    cells = 0;
    EXPECT_EQ(list()->grab().toImage(), together);
    EXPECT_EQ(cells, 0);
}

// A scroll paints every row on screen again: a row's stripe follows its
// data row, also in a cell whose text is the same as the one shown there
// before (here every row's kind), which the text's change alone would not
// have painted again.
TEST_P(RecordList, AScrolledListShowsEachRowsStripeAlsoWhereTheTextStays)
{
    if (GetParam() != 0)
        return;
    writeItemList("Item List", {"Id", "Kind"}, {"[itemfield0]", "[itemfield2]"});
    for (int i = 1; i <= 30; ++i) {
        const QString id = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        addItem(id);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield2 = 'Tools' WHERE itemfield0 = ?", {id}));
    }
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    ASSERT_EQ(list()->ListCountDOD(), 30);
    // The part of the rows each painting of the list covers.
    struct Painted : QObject {
        QRegion region;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    } painted;
    list()->viewport()->installEventFilter(&painted);
    QCoreApplication::processEvents();
    const QRect rows = list()->viewport()->rect();
    for (int position : {1, 2, 5, 4}) {
        painted.region = QRegion();
        list()->setScrollPosition(position);
        QCoreApplication::processEvents();
        EXPECT_EQ(painted.region.intersected(rows), QRegion(rows)) << "scrolled to " << position;
    }
    list()->viewport()->removeEventFilter(&painted);
}

// The paging commands of the buttons First, Prev and Next: Next moves the
// list down by the page limit and the rows kept between pages (168), Prev
// up by the limit (150), First to the top, each from the row at the top
// now; First and Prev can be used only below the top, Next only while rows
// follow.
TEST_P(RecordListInProgram, ThePagingButtonsMoveTheListAndShowWhereItCanGo)
{
    if (GetParam() != 0)
        return;
    importstuff::grecordlimit = 150;
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 399) "
                     "INSERT INTO items (itemfield0, itemfield1, itemfield36) SELECT printf('G%03d', i), 'x', '' FROM n"));
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    // More rows than the first window: they are counted once it is shown.
    QCoreApplication::processEvents();
    ASSERT_EQ(list()->ListCountDOD(), 400);
    auto enabled = [] {
        QString out;
        for (int i : {24, 25, 26})
            out += w().Box4(i)->isEnabled() ? '1' : '0';
        return out;
    };
    // The last page ends with the last row that shows whole (18 of the 19
    // rows on screen, the 19th cut off by the list's foot).
    const int last = 400 - 18;
    const struct {
        int button, top;
        QString enabled;
    } steps[] = {{26, 168, "111"}, {25, 18, "111"}, {24, 0, "001"}, {26, 168, "111"}, {26, 336, "111"},
                 {26, last, "110"}, {25, last - 150, "111"}};
    EXPECT_EQ(enabled(), "001");
    for (const auto &step : steps) {
        mainwin::recordCommandButton(step.button);
        EXPECT_EQ(list()->ScrollPosition(), step.top) << step.button;
        EXPECT_EQ(list()->Cell(step.top, 0), QStringLiteral("G%1").arg(step.top, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(enabled(), step.enabled) << step.button << " to " << step.top;
    }
    // Scrolled by hand, Prev moves up from the row now at the top.
    w().ScrollBar4()->setValue(200);
    mainwin::recordCommandButton(25);
    EXPECT_EQ(list()->ScrollPosition(), 50);
}

// The end of a long list, reached by the End key, the scroll bar dragged
// to its foot or Down from the last row: the last item reads in a row that
// shows whole, and the row cut off below it shows nothing. A list of 19
// items (as many rows as are on screen, the last one cut off) scrolls too.
TEST_P(RecordListInProgram, TheLastItemOfAListShowsWholeAtItsEnd)
{
    if (GetParam() != 0)
        return;
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    list()->resize(967, 424);
    w().TabPanel1()->setValue(3);
    const struct {
        int count;
        const char *how;
    } cases[] = {{400, "End"}, {400, "bar"}, {400, "Down"}, {19, "End"}, {19, "bar"}, {19, "Down"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, " << c.how);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 LIKE 'G%'"));
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                        "INSERT INTO items (itemfield0, itemfield1, itemfield36) "
                                        "SELECT printf('G%03d', i), 'x', '' FROM n")
                             .arg(c.count - 1)));
        MainMod::getitemlist("SELECT * FROM items");
        QCoreApplication::processEvents();
        ASSERT_EQ(list()->ListCountDOD(), c.count);
        ASSERT_EQ(list()->rowCount(), 19) << "19 rows on screen, the last one cut off";
        list()->setFocus();
        const QString how = c.how;
        if (how == "End") {
            QTest::keyClick(list(), Qt::Key_End);
        } else if (how == "bar") {
            EXPECT_TRUE(w().ScrollBar4()->isEnabled());
            w().ScrollBar4()->setValue(w().ScrollBar4()->maximum());
        } else {
            // The last row read whole before the list moves is the one
            // above the cut-off row; Down from it, and Down again.
            QTest::keyClick(list(), Qt::Key_Down);
            for (int r = 0; r < c.count; ++r)
                QTest::keyClick(list(), Qt::Key_Down);
        }
        QCoreApplication::processEvents();
        const int lastRow = c.count - 1;
        const int v = list()->DataRowToVisibleRow(lastRow);
        ASSERT_GE(v, 0) << "the last item is on screen";
        EXPECT_EQ(list()->Cell(lastRow, 0), QStringLiteral("G%1").arg(lastRow, 3, 10, QLatin1Char('0')));
        EXPECT_LE(list()->rowViewportPosition(v) + list()->rowHeight(v), list()->viewport()->height())
            << "the last item's row shows whole";
        EXPECT_EQ(w().ScrollBar4()->value(), list()->ScrollPosition());
        EXPECT_EQ(w().ScrollBar4()->maximum(), c.count - 18);
        for (int below = v + 1; below < list()->rowCount(); ++below) {
            const QTableWidgetItem *cell = list()->item(below, 0);
            EXPECT_TRUE(!cell || cell->text().isEmpty()) << "the cut-off row below holds " << cell->text().toStdString();
        }
        if (how == "Down")
            EXPECT_TRUE(list()->Selected(lastRow));
        QTest::keyClick(list(), Qt::Key_Home);
        EXPECT_EQ(list()->ScrollPosition(), 0);
    }
}

// The default-list banner: a grey rounded strip with its text in white,
// centred.
TEST_P(RecordList, TheDefaultListBannerIsAGreyStripWithWhiteText)
{
    if (GetParam() != 0)
        return;
    w().TabPanel1()->setValue(3);
    QWidget *banner = w().listlabels();
    ASSERT_NE(banner, nullptr);
    banner->show();
    const QImage image = banner->grab().toImage();
    EXPECT_EQ(image.pixelColor(10, banner->height() / 2).rgb(), qRgb(200, 200, 200));
    int whiteLeft = 0, whiteMiddle = 0;
    // The rows clear of the rounded corners.
    for (int y = 6; y < banner->height() - 6; ++y) {
        for (int x = 0; x < 40; ++x)
            whiteLeft += image.pixelColor(x, y).lightness() > 250;
        for (int x = banner->width() / 2 - 100; x < banner->width() / 2 + 100; ++x)
            whiteMiddle += image.pixelColor(x, y).lightness() > 250;
    }
    EXPECT_EQ(whiteLeft, 0);
    EXPECT_GT(whiteMiddle, 100);
}

// Backspace and Delete in the list start the group delete of the selected
// row (its first question, answered No: the record stays); other keys stay
// the list's. The page's "Delete" asks the same, and Yes to both questions
// deletes the row's record and lists the items again.
TEST_P(RecordListInProgram, BackspaceAndDeleteStartTheGroupDelete)
{
    addItem("D1");
    addItem("D2");
    w().TabPanel1()->setValue(3);
    list()->resize(967, 424);
    MainMod::getitemlist("SELECT * FROM items");
    ASSERT_EQ(list()->ListCountDOD(), 2);
    const int stored = count(init::dbNames.itemsbase, "items");
    list()->setListIndexDOD(false, 0);
    const QString asked = "Are you sure you wish to delete these records?\rYou cannot undo deleted items";
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_X}) {
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::No};
        QTest::keyClick(list(), key);
        EXPECT_EQ(rec.ui.questions(), key == Qt::Key_X ? QStringList{} : QStringList{asked}) << int(key);
    }
    EXPECT_EQ(count(init::dbNames.itemsbase, "items"), stored);

    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
    press(w().listDelete());
    EXPECT_EQ(rec.ui.questions().value(0), asked);
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 IN ('D1', 'D2')"), QStringList{"D2"});
    EXPECT_EQ(ids(), QStringList{"D2"});
}

// The group delete leaves the items booked out and the users who hold
// items, and names them (one in the singular): deleted, their loans would
// stay naming a record that is gone, with nothing left to book in. The
// others go.
TEST_P(RecordListInProgram, TheGroupDeleteKeepsWhatIsBookedOut)
{
    addUser("U1");
    addUser("U2");
    addItem("D1", "OUT", "1", "U1");
    addLoan("D1", "U1", 1);
    addItem("D2");
    addItem("D3", "OUT", "1", "U1");
    addLoan("D3", "U1", 1);
    const struct {
        const char *kind;
        std::function<void()> listing;
        int listed;
        QStringList kept;
        const char *select;
        const char *message;
    } cases[] = {
        {"items", [] { MainMod::getitemlist("SELECT * FROM items"); }, 3, {"D1", "D3"},
         "SELECT itemfield0 FROM items WHERE itemfield0 IN ('D1', 'D2', 'D3')",
         "These Items are booked out and were not deleted. Book them in first.\rD1, D3"},
        {"users", [] { MainMod::getuserlist("SELECT * FROM users"); }, 2, {"U1"},
         "SELECT userfield0 FROM users WHERE userfield0 IN ('U1', 'U2')",
         "This User still has Items booked out and was not deleted. Book them in first.\rU1"},
    };
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        w().TabPanel1()->setValue(3);
        list()->resize(967, 424);
        c.listing();
        ASSERT_EQ(list()->ListCountDOD(), c.listed);
        // Every row: a click on the first, a Shift-click on the last.
        auto rowPoint = [](int row) {
            for (int y = 0; y < list()->viewport()->height(); ++y)
                if (list()->CoordinatesToDataRow(30, y + list()->viewport()->y()) == row)
                    return QPoint(30, y + 3);
            return QPoint();
        };
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(c.listed - 1));
        ASSERT_EQ(list()->SelCountDOD(), c.listed);
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
        press(w().listDelete());
        EXPECT_EQ(rec.ui.questions().size(), 2);
        EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromLatin1(c.message)});
        const QString base =
            QLatin1String(c.kind) == QLatin1String("items") ? init::dbNames.itemsbase : init::dbNames.userbase;
        EXPECT_EQ(rows(base, QString::fromLatin1(c.select)), c.kept);
        EXPECT_EQ(ids(), c.kept);
    }
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid FROM curlist WHERE userid = 'U1' ORDER BY itemid"),
              (QStringList{"D1", "D3"}));
}

// Nor does the group delete take a user who has money on deposit: the desk
// holds it for them. The user is named with the sum; the others go.
TEST_P(RecordListInProgram, TheGroupDeleteKeepsAUserWithMoneyOnDeposit)
{
    // The deposit movements' table, as the start-up check makes it.
    databaseutils::dbcreatetablesB(init::dbNames.logbase, QStringLiteral("depositlist"));
    addUser("U1");
    addUser("U2");
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    // A credit typed into the money box page.
    w().TabPanel1()->setValue(8);
    w().EditField1()->setFocus();
    QTest::keyClicks(w().EditField1(), "U1");
    QTest::keyClick(w().EditField1(), Qt::Key_Return);
    QTest::keyClicks(w().EditField2(), "12.5");
    QTest::keyClick(w().EditField2(), Qt::Key_Return);
    ASSERT_EQ(rec.ui.messages(), QStringList{"This User now has 12.50 on deposit. Deposit accepted."});

    w().TabPanel1()->setValue(3);
    list()->resize(967, 424);
    MainMod::getuserlist("SELECT * FROM users");
    ASSERT_EQ(list()->ListCountDOD(), 2);
    auto rowPoint = [](int row) {
        for (int y = 0; y < list()->viewport()->height(); ++y)
            if (list()->CoordinatesToDataRow(30, y + list()->viewport()->y()) == row)
                return QPoint(30, y + 3);
        return QPoint();
    };
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(1));
    ASSERT_EQ(list()->SelCountDOD(), 2);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    press(w().listDelete());
    EXPECT_EQ(rec.ui.questions().size(), 2);
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"This User still has money on deposit and was not deleted. Withdraw it first.\rU1 (12.50)"});
    EXPECT_EQ(rows(init::dbNames.userbase, "SELECT userfield0, userfield24 FROM users WHERE userfield0 IN ('U1', 'U2')"),
              QStringList{"U1|12.50"});
    EXPECT_EQ(ids(), QStringList{"U1"});
}

// Every row of a list selected (a click on the first, a Shift-click on the
// last) and deleted: with none of the kind left, the program starts a new
// record of it on its details page, and the list, with its count line,
// holds none of the deleted rows.
TEST_P(RecordListInProgram, TheGroupDeleteOfEveryRowLeavesNoneOfThemInTheList)
{
    for (const char *id : {"U1", "U2", "U3"})
        addUser(id);
    for (const char *id : {"R1", "R2"})
        addItem(id);
    for (const char *id : {"L1", "L2"})
        ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES (?, 'Store')", {id}));
    init::numusers = 3;
    init::numitems = 2;
    init::numlocations = 2;
    const struct {
        const char *menu, *table, *idColumn;
        int rows, page;
        const char *message;
    } cases[] = {
        {"NavigationUserDetails", "users", "userfield0", 3, 5,
         "You don't have any Users to track, I am creating you a User"},
        {"NavigationItemDetails", "items", "itemfield0", 2, 4,
         "You don't have any Items to track, I am creating you an Item"},
        {"NavigationLocation", "locations", "locfield0", 2, 7,
         "You don't have any Locations to track, I am creating you a location"},
    };
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    list()->resize(967, 424);
    auto rowPoint = [](int row) {
        for (int y = 0; y < list()->viewport()->height(); ++y)
            if (list()->CoordinatesToDataRow(30, y + list()->viewport()->y()) == row)
                return QPoint(30, y + 3);
        return QPoint();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        const QString base = QLatin1String(c.table) == QLatin1String("users")   ? init::dbNames.userbase
                             : QLatin1String(c.table) == QLatin1String("items") ? init::dbNames.itemsbase
                                                                                : init::dbNames.locbase;
        App::menuCommand(c.menu);
        ASSERT_EQ(w().TabPanel1()->value(), 3);
        ASSERT_EQ(list()->ListCountDOD(), c.rows);
        const QString counted = w().countfiel()->text();
        ASSERT_TRUE(counted.contains(QString::number(c.rows))) << counted.toStdString();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(c.rows - 1));
        ASSERT_EQ(list()->SelCountDOD(), c.rows);
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
        press(w().listDelete());
        EXPECT_EQ(rec.ui.questions().size(), 2);
        EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(rows(base, QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> '*****'").arg(c.idColumn, c.table)),
                  QStringList{});
        EXPECT_EQ(w().TabPanel1()->value(), c.page);
        EXPECT_EQ(list()->ListCountDOD(), 0);
        EXPECT_EQ(w().countfiel()->text(), QString(counted).replace(QString::number(c.rows), "0"));
        press(w().Box2(4)); // "Menu"
        ASSERT_EQ(w().TabPanel1()->value(), 0);
    }
}

// Control+A in the list selects every row, also those scrolled out of view,
// and the group delete then deletes them all; a click on one row selects
// that row alone again.
TEST_P(RecordListInProgram, SelectAllInTheListTakesTheRowsOffScreenToo)
{
    QStringList users;
    for (int i = 0; i < 30; ++i)
        users << QStringLiteral("U%1").arg(i, 2, 10, QLatin1Char('0'));
    for (const QString &id : users)
        addUser(id);
    init::numusers = 30;
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    list()->resize(967, 424);
    App::menuCommand("NavigationUserDetails");
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_EQ(list()->ListCountDOD(), 30);
    ASSERT_LT(list()->VisibleRowCount(), 30);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
    ASSERT_EQ(list()->SelCountDOD(), 1);
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list()->SelCountDOD(), 30);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_EQ(list()->SelectedRows(), QList<int>{0});
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(rec.ui.questions().size(), 2);
    EXPECT_EQ(rows(init::dbNames.userbase, "SELECT userfield0 FROM users WHERE userfield0 <> '*****'"), QStringList{});
    EXPECT_EQ(list()->ListCountDOD(), 0);
}

// A list sorted by a click on a heading: the rows selected by clicks are
// the records the group delete deletes, and the details page's Next steps
// from a row opened from it to the record the list shows below that row.
TEST_P(RecordListInProgram, ASortedListDeletesAndStepsThroughTheRecordsItShows)
{
    // Names in the reverse order of the ids.
    const QStringList ids = {"S1", "S2", "S3", "S4", "S5", "S6"};
    for (int i = 0; i < ids.size(); ++i)
        addItem(ids[i], "IN", "1", "", QString(QChar('F' - i)) + " tool");
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    w().TabPanel1()->setValue(3);
    list()->resize(967, 424);
    MainMod::getitemlist("SELECT * FROM items");
    ASSERT_EQ(RecordList::ids(), ids);
    // A click on the Description heading.
    ASSERT_EQ(list()->horizontalHeaderItem(1)->text(), "Description");
    clickHeading(1);
    ASSERT_EQ(RecordList::ids(), (QStringList{"S6", "S5", "S4", "S3", "S2", "S1"}));
    auto rowPoint = [](int row) {
        for (int y = 0; y < list()->viewport()->height(); ++y)
            if (list()->CoordinatesToDataRow(30, y + list()->viewport()->y()) == row)
                return QPoint(30, y + 3);
        return QPoint();
    };
    // Rows 0 and 1 (S6 and S5) by a click and a Shift-click, row 4 (S2)
    // by a Ctrl-click.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(4));
    ASSERT_EQ(list()->SelCountDOD(), 3);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
    QTest::keyClick(list(), Qt::Key_Delete);
    ASSERT_EQ(rec.ui.questions().size(), 2);
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 LIKE 'S%' ORDER BY itemfield0"),
              (QStringList{"S1", "S3", "S4"}));

    // Sorted again; the second row (S3) opened, then Next: the row below
    // it, S1.
    ASSERT_EQ(RecordList::ids(), (QStringList{"S1", "S3", "S4"}));
    clickHeading(1);
    ASSERT_EQ(RecordList::ids(), (QStringList{"S4", "S3", "S1"}));
    list()->setListIndexDOD(false, 1);
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(w().Itemfield(0)->text(), "S3");
    QTest::mouseClick(w().itemDetNext(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(w().Itemfield(0)->text(), "S1");
}

// A record opened from a found and sorted list and deleted on its details
// page gives way to the row above it in the list (the new first row when it
// was the first), and Previous and Next go on through the rows the list
// now holds: none of them stops on the deleted record.
TEST_P(RecordListInProgram, ARecordDeletedOnItsPageGivesWayToItsNeighbourInTheList)
{
    // Names in the reverse order of the ids; one more that the find leaves out.
    const QStringList ids = {"S1", "S2", "S3", "S4", "S5", "S6"};
    for (int i = 0; i < ids.size(); ++i)
        addItem(ids[i], "IN", "1", "", QString(QChar('F' - i)) + " tool");
    addItem("S0", "IN", "1", "", "Ladder");
    init::numitems = 7;
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    list()->resize(967, 424);
    w().TabPanel1()->setValue(0);
    w().findctrl = 10;
    w().Search()->setFocus();
    QTest::keyClicks(w().Search(), "tool");
    QTest::keyClick(w().Search(), Qt::Key_Return);
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_EQ(list()->horizontalHeaderItem(1)->text(), "Description");
    clickHeading(1);
    ASSERT_EQ(RecordList::ids(), (QStringList{"S6", "S5", "S4", "S3", "S2", "S1"}));
    const auto shown = [] { return w().Itemfield(0)->text(); };
    const auto step = [](ButtonBox *button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10)); };
    const auto deleteShown = [this] {
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
        press(w().Box4(16));
        ASSERT_EQ(rec.ui.questions().size(), 2);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    };

    // The third row (S4) opened and deleted: its page shows the row above.
    list()->setListIndexDOD(false, 2);
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(shown(), "S4");
    deleteShown();
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 = 'S4'"), QStringList{});
    EXPECT_EQ(w().TabPanel1()->value(), 4);
    EXPECT_EQ(shown(), "S5");
    EXPECT_EQ(w().currentitem, 1);
    step(w().itemDetNext());
    EXPECT_EQ(shown(), "S3");
    step(w().itemDetPrev());
    EXPECT_EQ(shown(), "S5");
    step(w().itemDetPrev());
    EXPECT_EQ(shown(), "S6");

    // The first row deleted: the new first row.
    deleteShown();
    EXPECT_EQ(shown(), "S5");
    step(w().itemDetNext());
    EXPECT_EQ(shown(), "S3");
    press(w().Box2(8));
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_EQ(RecordList::ids(), (QStringList{"S5", "S3", "S2", "S1"}));
    EXPECT_EQ(list()->SelectedRows(), QList<int>{1});

    // A user of the user list sorted by name, deleted by the user page's
    // "Delete": the user above it in the list.
    addUser("U1", "Cleo");
    addUser("U2", "Bea");
    addUser("U3", "Ada");
    init::numusers = 3;
    App::menuCommand("NavigationUserDetails");
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_EQ(list()->horizontalHeaderItem(1)->text(), "Name");
    clickHeading(1);
    ASSERT_EQ(RecordList::ids(), (QStringList{"U3", "U2", "U1"}));
    list()->setListIndexDOD(false, 1);
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(w().Userfield(0)->text(), "U2");
    ButtonBox *deleteUser = nullptr;
    for (ButtonBox *b : w().findChildren<ButtonBox *>())
        if (b->isVisible() && b->text() == "Delete")
            deleteUser = b;
    ASSERT_NE(deleteUser, nullptr);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
    press(deleteUser);
    ASSERT_EQ(rec.ui.questions().size(), 2);
    EXPECT_EQ(rows(init::dbNames.userbase, "SELECT userfield0 FROM users WHERE userfield0 = 'U2'"), QStringList{});
    EXPECT_EQ(w().TabPanel1()->value(), 5);
    EXPECT_EQ(w().Userfield(0)->text(), "U3");
    step(w().userDetNext());
    EXPECT_EQ(w().Userfield(0)->text(), "U1");
}

// The list's place on the page, with and without a layout's criteria rows,
// at the window's own size and enlarged: the list lies below the criteria
// shown, its bottom edge above the page's buttons and inside the window,
// its scroll bar beside it; listing another layout on the page leaves no
// criteria row of the one before.
TEST_P(RecordList, TheListStaysBetweenTheCriteriaAndTheButtons)
{
    if (GetParam() != 0)
        return;
    ASSERT_TRUE(testutil::writeTemplate(
        "Popular Reports", "Two Criteria",
        testutil::listLayout("SELECT * FROM items WHERE itemfield35 = '%<f2>' OR itemfield0 = '%<f3>'",
                             kLocationCriterion + QStringLiteral("Id^^^|"), "Two Criteria",
                             {"Two Criteria", "Asset Number"}, {testutil::listColumn("[itemfield0]")})));
    addItem("G1");
    mainwin::main &m = w();
    m.show();
    for (const QSize size : {QSize(), QSize(1023, 600), QSize(1400, 900), QSize(1023, 600)}) {
        if (size.isValid())
            m.resize(size + (m.size() - m.content()->size()));
        // The page laid out at its size, as the user sees it.
        ASSERT_TRUE(testutil::waitForPaint(m.content()));
        const std::string at = std::to_string(m.content()->width()) + "x" + std::to_string(m.content()->height());
        auto check = [&](int rows) {
            const QRect list = m.ListBox1()->geometry();
            const QRect bar = m.ScrollBar4()->geometry();
            const QRect page = m.ListBox1()->parentWidget()->rect();
            int below = 0;
            for (int f = 5; f < 5 + rows; ++f) {
                ASSERT_TRUE(m.labstart(f)->isVisible()) << at << " entry " << f;
                below = std::max(below, m.labstart(f)->geometry().bottom() + 1);
            }
            for (int f = 5 + rows; f <= 7; ++f)
                EXPECT_FALSE(m.labstart(f)->isVisible()) << at << " entry " << f;
            // The list's top in the window.
            EXPECT_EQ(m.ListBox1()->mapTo(m.content(), QPoint(0, 0)).y(), rows == 0 ? 132 : rows == 1 ? 158 : 183)
                << at;
            EXPECT_GE(list.top(), below) << at;
            for (QWidget *button : {static_cast<QWidget *>(m.listDelete()), static_cast<QWidget *>(m.listExportBtn()),
                                    static_cast<QWidget *>(m.listNewBtn())})
                EXPECT_LT(list.bottom(), button->geometry().top()) << at << " " << button->objectName().toStdString();
            EXPECT_LE(m.listDelete()->geometry().bottom(), page.bottom()) << at;
            EXPECT_LE(m.ListBox1()->mapTo(m.content(), QPoint(0, list.height())).y(), m.content()->height()) << at;
            EXPECT_EQ(bar.top(), list.top() + 1) << at;
            // The bar lies inside its one-pixel backing, level with the list.
            EXPECT_NEAR(bar.bottom(), list.bottom(), 2) << at;
            EXPECT_GE(list.height(), 200) << at;
        };
        m.TabPanel1()->setValue(0);
        m.TabPanel1()->setValue(3);
        check(0);
        MainMod::getoverduenew("Two Criteria");
        check(2);
        // Another layout listed while the page is shown.
        MainMod::getitemlist("SELECT * FROM items");
        check(0);
        MainMod::getoverduenew("Two Criteria");
        check(2);
        // Shown again from another page.
        m.TabPanel1()->setValue(0);
        m.TabPanel1()->setValue(3);
        check(0);
    }
}

// The page with a criterion and its rows, grabbed to
// HX_BINARY_DIR/pages/app-recordlist.png to look at (under an X server when
// run by hand with QT_QPA_PLATFORM=xcb).
TEST_P(RecordList, ThePageToLookAt)
{
    if (GetParam() != 0)
        return;
    ASSERT_TRUE(testutil::writeTemplate(
        "Popular Reports", "Items At",
        testutil::listLayout("SELECT itemfield0, itemfield1, itemfield7, itemfield35 FROM items "
                             "WHERE itemfield35 = '%<f2>'",
                             kLocationCriterion, "Items At", {"Items At", "Asset Number"},
                             {testutil::listColumn("[itemfield0]")})));
    for (int i = 1; i <= 30; ++i) {
        const QString id = QStringLiteral("A-%1").arg(1000 + i);
        addItem(id, i % 3 ? "IN" : "OUT", "1", "", QStringLiteral("Drill %1").arg(i));
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = ? WHERE itemfield0 = ?",
                         {i % 2 ? "Store Room" : "Workshop", id}));
    }
    mainwin::main &m = w();
    m.resize(1023, 600);
    m.show();
    m.TabPanel1()->setValue(3);
    MainMod::getoverduenew("Items At");
    ASSERT_NE(list(), nullptr);
    ASSERT_NE(m.labstart(5), nullptr);
    m.labstart(5)->setText("Store Room");
    QTest::keyClick(m.labstart(5), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list()->ListCountDOD() == 15; }, 3000));
    EXPECT_EQ(list()->ListCountDOD(), 15);
    list()->setListIndexDOD(false, 2);
    ASSERT_TRUE(testutil::waitForPaint(m.content()));
    const QDir dir(QDir(testutil::env("HX_BINARY_DIR")).filePath(QStringLiteral("pages")));
    QDir().mkpath(dir.path());
    const QString path = dir.filePath(QStringLiteral("app-recordlist.png"));
    EXPECT_TRUE(m.content()->grab().save(path, "PNG")) << path.toStdString();

    // The shipped item list over a few items: its title, headings and the
    // stripes below the rows; to app-recordlist-items.png.
    exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 > 'A-1006'");
    m.TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    EXPECT_EQ(list()->ListCountDOD(), 6);
    list()->setListIndexDOD(false, 1);
    ASSERT_TRUE(testutil::waitForPaint(m.content()));
    const QString items = dir.filePath(QStringLiteral("app-recordlist-items.png"));
    EXPECT_TRUE(m.content()->grab().save(items, "PNG")) << items.toStdString();
}

// What the record list learns of its layout stays with that layout: after a
// listing whose cells show fields, the label editor's layout, which shows no
// database data, still drops its record selection bar on leaving edit mode.
TEST_P(RecordListInProgram, AListingLeavesTheEditorsRecordBarToTheEditorsLayout)
{
    if (GetParam() != 0)
        return;
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(testutil::writeFile(QDir(templates).filePath("Plain"),
                                    "<Label|T=0|L=0|A=1|D=1|W=100|H=50|||PW=100|PH=50|>\r<Title=Plain>\r"
                                    "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                                    "<Text|X=2|Y=2|W=30|H=10|Data=\"Fragile\"|Font=Arial|Size=12|Style=Plain|Align=Left|>\r"
                                    "#Next Item\r<Footer=0>\r</Footer>\r"));
    parselabels::lpath2() = templates + QLatin1Char('/');
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Plain")));
    addItem("*****");
    addItem("B1", "IN", "1", "", "Bench");
    init::numitems = 1; // as start-up counts the table
    mainwin::main &m = w();
    m.TabPanel1()->setValue(3);
    App::menuCommand("NavigationItemDetails");
    ASSERT_EQ(list()->ListCountDOD(), 1);
    ASSERT_EQ(list()->Cell(0, 0), "B1");
    EXPECT_TRUE(listrun::listedLayout().run.databaseOn);

    // The label editor's Design tab, then its Preview tab.
    m.TabPanel1()->setValue(2);
    QWidget *tabs = m.editPrevTabs()->viewport();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() / 4, tabs->height() / 2));
    ASSERT_TRUE(testutil::editorState().editmode);
    rec.ui.answers = {ui::Answer::No};
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * 3 / 4, tabs->height() / 2));
    EXPECT_FALSE(testutil::editorState().editmode);
    ASSERT_NE(m.selRecord(), nullptr);
    EXPECT_TRUE(m.selRecord()->isHidden());
    EXPECT_FALSE(testutil::editorLayout().run.databaseOn);
}

// On the server alone: the server drops the connection while the list's
// rows are on their way (a restart part way through a long list), after
// the first rows came. The list says the rows could not be read and shows
// none, not the first rows as if they were all.
class ServerRecordList : public RecordList {};

TEST_P(ServerRecordList, AListTheServerCutsOffPartWaySaysSoAndListsNothing)
{
    const QString items = "`" + init::dbNames.itemsbase + "`";
    // Rows long enough that the first ones leave the server before the one
    // it stops at, which waits while the server drops the connection.
    QStringList rows;
    for (int i = 1; i <= 80; ++i)
        rows << QStringLiteral("('C%1', REPEAT('n', 2000))").arg(i, 2, 10, QLatin1Char('0'));
    bool ok = false;
    mysql("INSERT INTO " + items + ".items (itemfield0, itemfield36) VALUES " + rows.join(','), &ok);
    ASSERT_TRUE(ok);
    mysql("RENAME TABLE " + items + ".items TO " + items + ".itemrows", &ok);
    ASSERT_TRUE(ok);
    mysql("CREATE VIEW " + items + ".items AS SELECT *, IF(itemfield0 = 'C70', SLEEP(5), 0) AS slept FROM " + items +
              ".itemrows",
          &ok);
    ASSERT_TRUE(ok);
    QStringList client = testutil::MariaDbClient::fromEnv().arguments({});
    client.resize(client.size() - 2); // without its "-e" statement
    QProcess dropper;
    dropper.start("bash",
                  QStringList{"-c",
                              "for i in $(seq 100); do sleep 0.05; ids=$(mariadb \"$@\" -e \"$0\"); "
                              "[ -n \"$ids\" ] && [ \"$ids\" != NULL ] && break; done; "
                              "for id in ${ids//,/ }; do mariadb \"$@\" -e \"KILL CONNECTION $id\"; done",
                              "SELECT GROUP_CONCAT(id) FROM information_schema.processlist WHERE state = 'User sleep' AND db = '" +
                                  init::dbNames.itemsbase + "'"} +
                      client);
    ASSERT_TRUE(dropper.waitForStarted());
    w().TabPanel1()->setValue(3);
    MainMod::getitemlist("SELECT * FROM items");
    dropper.waitForFinished(10000);
    EXPECT_EQ(list()->ListCountDOD(), 0);
    EXPECT_EQ(messages(), QStringList{"The list could not be read: Lost connection to the database server while the "
                                      "rows were read"});

    // The server back, the next listing lists every row.
    mysql("DROP VIEW " + items + ".items; RENAME TABLE " + items + ".itemrows TO " + items + ".items", &ok);
    ASSERT_TRUE(ok);
    rec.ui.clear();
    MainMod::getitemlist("SELECT * FROM items");
    EXPECT_EQ(list()->ListCountDOD(), 80);
    EXPECT_EQ(w().countfiel()->text(), "Number of Items: 80");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// Names beyond ASCII typed into the find field in another letter case, or
// with their accents as combining marks (as a name pasted from another
// system's file names comes), find their records on every server; the list
// sorted by a name column puts them in the order of words.
TEST_P(RecordListInProgram, NamesBeyondAsciiAreFoundInAnyCaseAndSortedAsWords)
{
    const auto decomposed = [](const char *text) {
        return QString::fromUtf8(text).normalized(QString::NormalizationForm_D);
    };
    addItem("N1", "IN", "1", "", "José Müller");
    addItem("N2", "IN", "1", "", decomposed("Émile Zola"));
    addItem("N3", "IN", "1", "", "Ελένη lamp");
    addItem("N4", "IN", "1", "", "Дмитрий saw");
    addItem("N5", "IN", "1", "", "zebra");
    addItem("N6", "IN", "1", "", "Zimmer");
    addItem("N7", "IN", "1", "", "bach");
    addItem("N8", "IN", "1", "", "Ærø ferry");
    addItem("N9", "IN", "1", "", "Łódź");
    init::numitems = 9;
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    list()->resize(967, 424);
    const struct {
        int mode;
        QString typed;
        QStringList ids;
    } cases[] = {
        {10, "JOSÉ", {"N1"}},
        {10, "MÜLLER", {"N1"}},
        {12, "ελένη", {"N3"}},
        {10, "ДМИТРИЙ", {"N4"}},
        {12, "émile", {"N2"}},
        {10, decomposed("josé"), {"N1"}},
        {11, "ZEBRA", {"N5"}},
        {11, "josé müller", {"N1"}},
    };
    for (const auto &c : cases) {
        rec.ui.clear();
        w().TabPanel1()->setValue(0);
        w().findctrl = c.mode;
        w().Search()->clear();
        w().Search()->setFocus();
        testutil::typeKeys(w().Search(), c.typed);
        ASSERT_EQ(w().Search()->text(), c.typed);
        QTest::keyClick(w().Search(), Qt::Key_Return);
        EXPECT_TRUE(messages().isEmpty()) << c.typed.toStdString() << ": " << messages().join("\n").toStdString();
        EXPECT_EQ(w().TabPanel1()->value(), 3) << c.typed.toStdString();
        EXPECT_EQ(RecordList::ids(), c.ids) << c.typed.toStdString();
    }

    // Sorted by its Description heading: the names in the order of words,
    // not of their bytes (which put "Zimmer" before "bach" and the accented
    // names last): "Ærø" among the A's, "Łódź" among the L's.
    MainMod::getitemlist("SELECT * FROM items");
    ASSERT_EQ(list()->horizontalHeaderItem(1)->text(), "Description");
    clickHeading(1);
    EXPECT_EQ(RecordList::ids(), (QStringList{"N8", "N7", "N2", "N1", "N9", "N5", "N6", "N3", "N4"}));
}

// The items can no longer be read (their table renamed on the server, as a
// restore half done or a grant taken away leaves it) while an item opened
// from the list is shown: Next on its page and Next from the Search menu
// say so in the server's words, and the page goes on showing that item at
// its place, rather than standing still without a word. Once the table is
// back, Next shows the next item.
TEST_P(ServerRecordListInProgram, ANextTheServerCannotReadIsSaidAndThePageKeepsItsItem)
{
    addItem("S1", "IN", "1", "", "A tool");
    addItem("S2", "IN", "1", "", "B tool");
    init::numitems = 2;
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    w().TabPanel1()->setValue(0);
    w().findctrl = 10;
    w().Search()->setFocus();
    QTest::keyClicks(w().Search(), "tool");
    QTest::keyClick(w().Search(), Qt::Key_Return);
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_EQ(RecordList::ids(), (QStringList{"S1", "S2"}));
    list()->setListIndexDOD(false, 0);
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(w().Itemfield(0)->text(), "S1");
    testutil::TableAway items(GetParam() == 2 ? odbcBase : init::dbNames.itemsbase, "items");
    ASSERT_TRUE(items.away);
    const struct {
        const char *route;
        std::function<void()> act;
    } routes[] = {
        {"Next on the page", [] { QTest::mouseClick(w().itemDetNext(), Qt::LeftButton, {}, QPoint(10, 10)); }},
        {"Search menu's Next", [] { App::menuCommand(QStringLiteral("SearchShowNextSetOfRecords")); }},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        rec.ui.clear();
        r.act();
        const QString said = rec.ui.messages().join("\n");
        EXPECT_EQ(rec.ui.messages().size(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains("could not be read")) << said.toStdString();
        EXPECT_TRUE(said.contains("items_away") || said.contains("items' doesn't exist")) << said.toStdString();
        EXPECT_EQ(w().TabPanel1()->value(), 4);
        EXPECT_EQ(w().Itemfield(0)->text(), "S1");
        EXPECT_EQ(w().Itemfield(1)->text(), "A tool");
        EXPECT_EQ(datastore::currentitemdbindex, "S1");
        EXPECT_EQ(w().currentitem, 0);
    }
    ASSERT_TRUE(items.back());
    rec.ui.clear();
    QTest::mouseClick(w().itemDetNext(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(w().Itemfield(0)->text(), "S2");
}

// A find the server cannot run (the items' table renamed under a listed
// find) says so in the server's words: it is no find without hits, which
// would say "Unable to find item" and empty the find field. The text typed
// stays to be found again, the list keeps its rows, and once the table is
// back the same Return finds.
TEST_P(ServerRecordListInProgram, AFindTheServerCannotRunIsNotTakenForNoHits)
{
    addItem("S1", "IN", "1", "", "A tool");
    addItem("S2", "IN", "1", "", "B saw");
    init::numitems = 2;
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    w().TabPanel1()->setValue(0);
    w().findctrl = 10;
    w().Search()->setFocus();
    QTest::keyClicks(w().Search(), "tool");
    QTest::keyClick(w().Search(), Qt::Key_Return);
    ASSERT_EQ(RecordList::ids(), QStringList{"S1"});
    testutil::TableAway items(GetParam() == 2 ? odbcBase : init::dbNames.itemsbase, "items");
    ASSERT_TRUE(items.away);
    w().Search()->setFocus();
    w().Search()->selectAll();
    QTest::keyClicks(w().Search(), "saw");
    rec.ui.clear();
    QTest::keyClick(w().Search(), Qt::Key_Return);
    const QString said = rec.ui.messages().join("\n");
    EXPECT_EQ(rec.ui.messages().size(), 1) << said.toStdString();
    EXPECT_FALSE(said.contains("Unable to find")) << said.toStdString();
    EXPECT_TRUE(said.contains("could not be searched")) << said.toStdString();
    EXPECT_TRUE(said.contains("items_away") || said.contains("items' doesn't exist")) << said.toStdString();
    EXPECT_EQ(w().Search()->text(), "saw");
    EXPECT_EQ(RecordList::ids(), QStringList{"S1"});
    ASSERT_TRUE(items.back());
    rec.ui.clear();
    w().Search()->setFocus();
    QTest::keyClick(w().Search(), Qt::Key_Return);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(RecordList::ids(), QStringList{"S2"});
}

INSTANTIATE_TEST_SUITE_P(Backend, ServerRecordList, ::testing::Values(1), [](const auto &) { return "MariaDB"; });

INSTANTIATE_TEST_SUITE_P(Backends, RecordList, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 0 ? "SQLite" : "MariaDB"; });
INSTANTIATE_TEST_SUITE_P(Backends, RecordListInProgram, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 0 ? "SQLite" : "MariaDB"; });
// The same program over the MariaDB server reached through its ODBC driver,
// one database holding every table: names and casts are written as MariaDB
// reads them, not as the standard's double quotes it reads as text.
INSTANTIATE_TEST_SUITE_P(Odbc, RecordListInProgram, ::testing::Values(2),
                         [](const auto &) { return "MariaDbThroughOdbc"; });
INSTANTIATE_TEST_SUITE_P(Backend, ServerRecordListInProgram, ::testing::Values(1, 2), testutil::serverName);

// A record whose change on its details page moves it in the sorted list:
// back on the list, the selection is still that record, in its new row and
// on screen, not the record that came into its old row; the group delete
// that follows deletes it and nothing else.
TEST_P(RecordListInProgram, ARecordMovedByItsChangeStaysTheSelectedRowBackOnTheList)
{
    addItem("R1", "IN", "1", "", "Drill");
    addItem("R2", "IN", "1", "", "Saw");
    addItem("R3", "IN", "1", "", "Ladder");
    for (int i = 0; i < 40; ++i)
        addItem(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), "IN", "1", "", QStringLiteral("Pliers %1").arg(i));
    init::numitems = 43;
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 3000));
    list()->resize(967, 424);
    App::menuCommand("NavigationItemDetails");
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_EQ(list()->horizontalHeaderItem(1)->text(), "Description");
    clickHeading(1);
    ASSERT_EQ(details::recordListSelection().recordId(0), "R1");
    ASSERT_EQ(details::recordListSelection().recordId(1), "R3");
    ASSERT_LT(list()->VisibleRowCount(), 43);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
    ASSERT_EQ(list()->SelectedRows(), QList<int>{0});
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(w().TabPanel1()->value(), 4);
    ASSERT_EQ(w().Itemfield(0)->text(), QString("R1"));
    w().Itemfield(1)->setFocus();
    QTest::keyClick(w().Itemfield(1), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w().Itemfield(1), "Wrench");
    press(w().Box2(8));
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'R1'"),
              QStringList{"Wrench"});
    details::RecordListSelection &listed = details::recordListSelection();
    ASSERT_EQ(listed.ListCountDOD(), 43);
    ASSERT_EQ(listed.recordId(0), "R3");
    ASSERT_EQ(listed.recordId(42), "R1");
    EXPECT_EQ(list()->SelectedRows(), QList<int>{42});
    EXPECT_TRUE(list()->DataRowIsVisible(42));

    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
    QTest::keyClick(list(), Qt::Key_Delete);
    ASSERT_EQ(rec.ui.questions().size(), 2);
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 LIKE 'R%' ORDER BY itemfield0"),
              (QStringList{"R2", "R3"}));
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT count(*) FROM items WHERE itemfield0 LIKE 'P%'"), QStringList{"40"});
}

} // namespace
