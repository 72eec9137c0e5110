// The record picker against real databases: its search on SQLite and the
// live MariaDB, picks taken from rows off screen and on the last page, the
// cancel of multi-item entry, a location pick without an opener, and the
// missing-ids file.
#include "records/booking_fixture.h"

#include "state/enginestate.h"
#include "mainwindow/columns.h"
#include "personality/fieldlists.h"
#include "pages/booking/bookingpage.h"
#include "pickers/listwindow.h"
#include "pickers/printtimefields.h"
#include "support/connectcount.h"
#include "support/heldkeys.h"
#include "prefs/prefslinks.h"
#include "records/datastore.h"
#include "records/booking.h"
#include "records/recordrows.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"
#include "mainwindow/kinds.h"
#include "records/openlayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "support/editorlayout.h"

namespace {

using pickers::ListWindow;

class PickerTest : public bookingtest::Databases, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        setUpDatabases(GetParam());
        installItemList();
        mainwin::main &w = mainwin::instance();
        w.gloc.clear();
        w.Toplabel()->setText(QStringLiteral("Book Out"));
        w.globquant.clear();
    }
    void TearDown() override
    {
        if (ListWindow *p = ListWindow::current()) {
            p->close();
            delete p;
        }
        testutil::editorDocument().printFields.customFldLst.clear();
        mainwin::instance().impoind = 0;
        Databases::TearDown();
    }
    // The shipped "Item List" at the top of the label templates folder, as
    // the personality puts it there.
    static QString itemListPath()
    {
        return QDir(datastore::GetLabelTemplatesFolder()).filePath(QStringLiteral("Item List"));
    }
    static void installItemList()
    {
        const QString shipped = testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List";
        ASSERT_TRUE(QDir().mkpath(QFileInfo(itemListPath()).path()));
        QFile::remove(itemListPath());
        ASSERT_TRUE(QFile::copy(shipped, itemListPath()));
    }
    // The picker as the booking page and the till open it: a pick goes
    // back to the page's look-ups and location move.
    ListWindow *open(const QString &datalist)
    {
        ListWindow *p = ListWindow::instance(nullptr);
        p->setLookups(&mainwin::pageLookups());
        p->datalist = datalist;
        p->fill(QString());
        return p;
    }
    // The picker as the label editor's print-time field list opens it: for
    // the editor's layout (the test's), whose print-time fields a pick
    // goes to, or to the list given.
    ListWindow *openForEditor(const QString &datalist, pickers::PrintTimeFieldList *fields = nullptr)
    {
        ListWindow *p = ListWindow::instance(&testutil::editorLayout(), fields);
        p->datalist = datalist;
        p->fill(QString());
        return p;
    }
    // The picker opened from the booking page (it hands the pick back to
    // its item field) on n items.
    ListWindow *openForBooking(int n)
    {
        addItems(n);
        mainwin::instance().imposcre = 1;
        return open("halvxitem");
    }
    // n items "I0000" … in one statement, their names "Name of" the id.
    void addItems(int n)
    {
        QStringList tuples;
        QVariantList values;
        for (int i = 0; i < n; ++i) {
            tuples << QStringLiteral("(?, ?, '')");
            const QString id = QStringLiteral("I%1").arg(i, 4, 10, QLatin1Char('0'));
            values << id << QStringLiteral("Name of ") + id;
        }
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield36) VALUES " + tuples.join(','),
                         values));
    }
    static QStringList column0(kinds::Listbox *l)
    {
        QStringList out;
        for (int r = 0; r < l->ListCount(); ++r)
            out << l->Cell(r, 0);
        return out;
    }
    // MariaDB's general log, kept in its table while a test counts the
    // statements its own connections run (this test's databases, by name).
    void logStatements(bool on)
    {
        bool ok = false;
        mysql(on ? "SET GLOBAL log_output = 'TABLE'; SET GLOBAL general_log = 1" : "SET GLOBAL general_log = 0", &ok);
        ASSERT_TRUE(ok);
    }
    // The ids the booking page's item look-up asked the server for, in the
    // order it asked.
    QStringList itemLookupsLogged()
    {
        const QString out = mysql(
            "SELECT argument FROM mysql.general_log WHERE command_type IN ('Query', 'Execute') AND (argument LIKE "
            "'select * from items where itemfield0 = %' OR argument LIKE 'select * from `" + init::dbNames.itemsbase +
            "`.items where itemfield0 = %') AND thread_id IN (SELECT thread_id FROM mysql.general_log "
            "WHERE command_type = 'Connect' AND (argument LIKE '% on " + init::dbNames.itemsbase + " %' OR argument LIKE '% on " +
            init::dbNames.logbase + " %')) ORDER BY event_time");
        QStringList ids;
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
            ids << line.section(QStringLiteral("= "), 1).remove(QLatin1Char('\''));
        return ids;
    }
    // Types the text and presses Return in the search field.
    void search(ListWindow *p, const QString &text)
    {
        p->TextField1()->setText(text);
        QTest::keyClick(p->TextField1(), Qt::Key_Return);
        EXPECT_EQ(p->TextField1()->text(), text);
    }
};

TEST_P(PickerTest, WindowIsBuiltFromItsTable)
{
    ListWindow *p = open("halvxuser");
    EXPECT_EQ(p->size(), QSize(793, 520));
    EXPECT_TRUE(p->buildIssues().isEmpty()) << p->buildIssues().join('\n').toStdString();
    EXPECT_TRUE(parselabels::listWinOpen);
    EXPECT_TRUE(p->oldStyle());
    EXPECT_TRUE(p->ListBox1O()->isVisibleTo(p));
    EXPECT_FALSE(p->ListBox1()->isVisibleTo(p));
    EXPECT_EQ(p->PushButton1()->text(), "OK");
    EXPECT_EQ(p->Box1()->text(), "Show All");
    EXPECT_TRUE(p->batchbutton()->isHidden());
}

// Over the label editor the batch button shows and the print batch starts
// empty; over another page the batch keeps its lines and stays hidden.
TEST_P(PickerTest, BatchButtonAndPrintBatchFollowThePageShown)
{
    mainwin::main &w = mainwin::instance();
    const struct {
        int page;
        bool batchShown;
        QString batchAfter;
    } cases[] = {{2, true, ""}, {1, false, ""}, {3, false, "X,*\r"}};
    for (const auto &c : cases) {
        w.TabPanel1()->setValue(c.page);
        w.globquant = "X,*\r";
        ListWindow *p = open("halvxloc");
        EXPECT_EQ(!p->batchbutton()->isHidden(), c.batchShown) << c.page;
        EXPECT_EQ(w.globquant, c.batchAfter) << c.page;
        p->close();
    }
}

TEST_P(PickerTest, SearchFindsQuotesAndNeverLeavesItsLiteral)
{
    addUser("U1", "Pat", "O'Neil");
    addUser("U2", "Sam", "Smith");
    addUser("U3", "Ann", "Back\\slash");
    ListWindow *p = open("halvxuser");
    EXPECT_EQ(column0(p->ListBox1O()).size(), 3);

    const struct {
        const char *typed;
        QStringList found;
    } cases[] = {
        {"O'Neil", {"U1"}},
        {"zz\\' or 1=1 -- ", {}},
        {"k\\s", {"U3"}},
        {"Sm_th", {"U2"}},
        {"zz%", {}},
    };
    for (const auto &c : cases) {
        search(p, QString::fromUtf8(c.typed));
        EXPECT_EQ(column0(p->ListBox1O()), c.found) << c.typed;
    }
    // A long text is one literal like any other.
    search(p, QString(10000, QLatin1Char('x')));
    EXPECT_TRUE(column0(p->ListBox1O()).isEmpty());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    // Return in an empty field lists the whole kind again.
    search(p, QString());
    EXPECT_EQ(column0(p->ListBox1O()).size(), 3);
}

// Shift held while the users are listed offers "Nobody" first, also with
// no users at all; Return in the plain list hands the selected user to the
// booking page without going through OK.
// The item search lists its hits in the data-on-demand list.
TEST_P(PickerTest, ItemSearchListsItsHits)
{
    addItems(40);
    ListWindow *p = open("halvxitem");
    const struct {
        const char *typed;
        int rows;
    } cases[] = {{"I001", 10}, {"zz\\' or 1=1 -- ", 0}, {"of I0_39", 1}, {"", 40}};
    for (const auto &c : cases) {
        search(p, QString::fromUtf8(c.typed));
        EXPECT_EQ(p->ListBox1()->ListCountDOD(), c.rows) << c.typed;
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// The item list shows the columns of "Item List" under its headings, each
// cell the column's data text for the row's record; the layout the engine
// has open stays open. Without "Item List" the user is told, naming it, and
// the list is empty.
TEST_P(PickerTest, ItemListShowsTheItemListLayoutsColumns)
{
    addItems(3);
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield2 = 'Tools', itemfield5 = 'M-1' WHERE itemfield0 = 'I0001'"));
    testutil::editorDocument().file.labellayoutname = QStringLiteral("/somewhere/Shelf Label");
    ListWindow *p = open("halvxitem");
    mainwin::LB_DataOnDemand *l = p->ListBox1();
    ASSERT_EQ(l->ListCountDOD(), 3);
    ASSERT_EQ(l->columnCount(), 6);
    EXPECT_EQ(l->horizontalHeaderItem(0)->text(), "Asset Number");
    EXPECT_EQ(l->horizontalHeaderItem(4)->text(), "Model");
    p->RequestRowData(1);
    EXPECT_EQ((QStringList{l->Cell(1, 0), l->Cell(1, 1), l->Cell(1, 2), l->Cell(1, 5)}),
              (QStringList{"I0001", "Name of I0001", "Tools", "M-1"}));
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, "/somewhere/Shelf Label");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    p->close();

    // Found whatever the letter case of its file name.
    const QString upper = QFileInfo(itemListPath()).path() + "/ITEM LIST";
    ASSERT_TRUE(QFile::rename(itemListPath(), upper));
    p = open("halvxitem");
    EXPECT_EQ(p->ListBox1()->ListCountDOD(), 3);
    EXPECT_EQ(p->ListBox1()->columnCount(), 6);
    p->close();

    QFile::remove(upper);
    p = open("halvxitem");
    EXPECT_EQ(p->ListBox1()->ListCountDOD(), 0);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains("\"Item List\"")) << messages().first().toStdString();
}

// An "Item List" in the older form (no version line, the header band's
// headings, a footer band) whose texts hold the markers of lines: a header
// text with "</Header>" and "<Vers=", a column's text with "<Footer=".
// The layout is read in its older form and each text stays one element of
// its band, so every column after it is listed under its heading.
TEST_P(PickerTest, AnOlderItemListWhoseTextsHoldBandMarkersListsEveryColumn)
{
    const QString itemList = QStringLiteral(
        "<Label|T=10|L=10|A=1|D=40|W=190|H=6|select * from items|halvxitems|PW=210|PH=297|>\r"
        "<Title=Item List>\r<Header>\r<Headings=List of Items|Asset Number|Note|Description|>\r"
        "<Text|X=0|Y=0|W=90|H=6|Data=\"Stores </Header> copy <Vers=2>\"|Font=Arial|Size=10|Style=|Align=Left|>\r</Header>\r"
        "#Layout items come after this line\r"
        "<Text|X=0|Y=0|W=30|H=6|Data=[itemfield0]|Font=Arial|Size=10|Style=|Align=Left|>\r"
        "<Text|X=30|Y=0|W=50|H=6|Data=\"Shelf <Footer=2>\"|Font=Arial|Size=10|Style=|Align=Left|>\r"
        "<Text|X=80|Y=0|W=50|H=6|Data=[itemfield1]|Font=Arial|Size=10|Style=|Align=Left|>\r"
        "<Footer=0>\r</Footer>\r");
    ASSERT_TRUE(testutil::writeFile(itemListPath(), itemList.toUtf8()));
    addItems(2);
    ListWindow *p = open("halvxitem");
    mainwin::LB_DataOnDemand *l = p->ListBox1();
    ASSERT_EQ(l->ListCountDOD(), 2);
    ASSERT_EQ(l->columnCount(), 3);
    EXPECT_EQ((QStringList{l->horizontalHeaderItem(0)->text(), l->horizontalHeaderItem(1)->text(),
                           l->horizontalHeaderItem(2)->text()}),
              (QStringList{"Asset Number", "Note", "Description"}));
    p->RequestRowData(1);
    EXPECT_EQ(l->Cell(1, 0), "I0001");
    EXPECT_EQ(l->Cell(1, 2), "Name of I0001");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// The item list's columns take the widths of "Item List"'s "<Colwidths" line
// (per cent of the list's width, the last "100%" the rest), as the record
// list gives them; the shipped list, which has none, "10%,30%,30%,30%,100%".
TEST_P(PickerTest, TheItemListsColumnsTakeTheWidthsOfItsLayout)
{
    addItems(2);
    ListWindow *p = open("halvxitem");
    mainwin::LB_DataOnDemand *l = p->ListBox1();
    ASSERT_EQ(l->columnCount(), 6);
    const int width = l->maximumViewportSize().width();
    EXPECT_NEAR(l->columnWidth(1), 3 * l->columnWidth(0), 3);
    int sum = 0;
    for (int c = 0; c < 6; ++c)
        sum += l->columnWidth(c);
    EXPECT_NEAR(sum, width, 2);
    p->close();

    const QString itemList = QStringLiteral(
        "<Label|T=10|L=10|A=1|D=40|W=190|H=6|select * from items|halvxitems|PW=210|PH=297|>\r<Vers=0>\r"
        "<Title=Item List>\r<Colwidths|30%|20%|100%|>\r<OSF|>\r<Headings=Items|Asset Number|Description|Note|>\r"
        "<Header=0>\r</Header>\r<Body=6>\r"
        "<Text|X=0|Y=0|W=30|H=6|Data=[itemfield0]|Font=Arial|Size=10|Style=|Align=Left|>\r"
        "<Text|X=30|Y=0|W=50|H=6|Data=[itemfield1]|Font=Arial|Size=10|Style=|Align=Left|>\r"
        "<Text|X=80|Y=0|W=50|H=6|Data=[itemfield2]|Font=Arial|Size=10|Style=|Align=Left|>\r</Body>\r");
    ASSERT_TRUE(testutil::writeFile(itemListPath(), itemList.toUtf8()));
    p = open("halvxitem");
    l = p->ListBox1();
    ASSERT_EQ(l->columnCount(), 3);
    EXPECT_NEAR(l->columnWidth(0), 0.3 * width, 2);
    EXPECT_NEAR(l->columnWidth(1), 0.2 * width, 2);
    EXPECT_NEAR(l->columnWidth(2), 0.5 * width, 2);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// A related column of "Item List" runs that layout's own relationship for
// each listed item (the layout the main window has open has none): the
// items found by a typed search show their holders' names, read from the
// users through the item's own field.
TEST_P(PickerTest, ARelatedColumnShowsEachItemsHolderFromItsRelationship)
{
    const QString itemList = QStringLiteral(
        "<Label|T=10|L=10|A=1|D=40|W=190|H=6|select * from items|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r"
        "<Title=Item List>\r"
        "<Relationship|holder|SELECT * FROM users WHERE userfield0 = '%<<main.itemfield12>'|halvxusers|B|>\r"
        "<OSF|>\r<Headings=List of Items|Asset Number|Holder|>\r<Header=0>\r</Header>\r<Body=6>\r"
        "<Text|X=0|Y=0|W=30|H=6|Data=[itemfield0]|Font=Arial|Size=10|Style=|Align=Left|>\r"
        "<Text|X=30|Y=0|W=50|H=6|Data=<holder.userfield3>|Font=Arial|Size=10|Style=|Align=Left|>\r</Body>\r");
    ASSERT_TRUE(testutil::writeFile(itemListPath(), itemList.toUtf8()));
    testutil::editorDocument().source.relationships = QStringList(28);
    addItem("H1", "OUT", "1", "U1", "Hammer 1");
    addItem("H2", "OUT", "1", "U2", "Hammer 2");
    addItem("H3", "IN", "1", "", "Hammer 3");
    addItem("S1", "IN", "1", "U1", "Saw");
    addUser("U1", "Ada", "Lovelace");
    addUser("U2", "Fergus", "O'Brien");
    ListWindow *p = open("halvxitem");
    search(p, "Hammer");
    mainwin::LB_DataOnDemand *l = p->ListBox1();
    ASSERT_EQ(l->ListCountDOD(), 3);
    ASSERT_EQ(l->horizontalHeaderItem(1)->text(), "Holder");
    // Shown, the list asks for the rows on screen.
    p->grab();
    QStringList cells;
    for (int r = 0; r < 3; ++r)
        cells << l->Cell(r, 0) + "=" + l->Cell(r, 1);
    cells.sort();
    EXPECT_EQ(cells, (QStringList{"H1=Lovelace", "H2=O'Brien", "H3="}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// A fine column in "Item List" over many items out, found by a typed
// search: each row shows its item's fine, and the rows the picker fills read
// the loans on one connection, not on one of their own for each row (29
// connections for the 14 rows a search showed).
TEST_P(PickerTest, AFineColumnReadsTheLoansOnOneConnectionForTheRowsShown)
{
    const QString itemList = QStringLiteral(
        "<Label|T=10|L=10|A=1|D=40|W=190|H=6|select * from items|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r"
        "<Title=Item List>\r<OSF|>\r<Headings=List of Items|Asset Number|Fine|>\r<Header=0>\r</Header>\r<Body=6>\r"
        "<Text|X=0|Y=0|W=30|H=6|Data=[itemfield0]|Font=Arial|Size=10|Style=|Align=Left|>\r"
        "<Text|X=30|Y=0|W=50|H=6|Data=%/F%|Font=Arial|Size=10|Style=|Align=Left|>\r</Body>\r");
    ASSERT_TRUE(testutil::writeFile(itemListPath(), itemList.toUtf8()));
    setPref("fineamount", "0.5");
    setPref("fineperiod", "1");
    addUser("U1");
    constexpr int kItems = 30;
    QStringList expected;
    for (int i = 0; i < kItems; ++i) {
        const QString id = QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0'));
        const int late = 1 + i % 5; // the clock stands on 2026-03-10
        const QString due = QDate(2026, 3, 10).addDays(-late).toString(QStringLiteral("yyyy-MM-dd"));
        addItem(id, "OUT", "1", "U1", "Drill " + id);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = ? WHERE itemfield0 = ?", {due, id}));
        addLoan(id, "U1", 1, due);
        expected << id + "=" + QString::number(0.5 * late);
    }
    ListWindow *p = open("halvxitem");
    const int before = testutil::connectionsOpened();
    search(p, "Drill");
    mainwin::LB_DataOnDemand *l = p->ListBox1();
    ASSERT_EQ(l->ListCountDOD(), kItems);
    // Shown, the list asks for the rows on screen.
    p->grab();
    const int opened = testutil::connectionsOpened() - before;
    int shown = 0;
    for (int r = 0; r < kItems; ++r) {
        if (l->DataRowToVisibleRow(r) < 0)
            continue;
        ++shown;
        EXPECT_EQ(l->Cell(r, 0) + "=" + l->Cell(r, 1), expected.at(r));
    }
    EXPECT_GT(shown, 5);
    // The search's own, and one for each fill of the rows on screen.
    EXPECT_LE(opened, 3) << shown << " rows shown with their fines";
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// An item search becomes the record lists' search with its values bound:
// the typed text is nowhere in the statement, and the statement run again
// with its values finds the same rows.
TEST_P(PickerTest, ItemSearchIsKeptWithItsBoundValues)
{
    addItem("Q1", "IN", "1", "", "O'Neil's drill");
    addItem("Q2", "IN", "1", "", "Back\\slash saw");
    addItem("Q3", "IN", "1", "", "100% cotton");
    ListWindow *p = open("halvxitem");
    const struct {
        const char *typed;
        QStringList ids;
    } cases[] = {{"O'Neil", {"Q1"}},   {"zz\\' or 1=1 -- ", {}}, {"k\\s", {"Q2"}},
                 {"0_%", {"Q3"}},      {"%", {"Q1", "Q2", "Q3"}}, {"'", {"Q1"}}};
    for (const auto &c : cases) {
        search(p, QString::fromUtf8(c.typed));
        QStringList shown;
        for (int r = 0; r < p->ListBox1()->ListCountDOD(); ++r)
            shown << p->rows()->id(r);
        EXPECT_EQ(shown, c.ids) << c.typed;
        EXPECT_FALSE(datastore::gsearch.sql.contains(QString::fromUtf8(c.typed))) << c.typed;
        EXPECT_EQ(datastore::gsearch.values.size(), 18) << c.typed;
        // The kept statement, run again as it stands with its values.
        listrun::RecordRows again(databaseutils::dbopen(init::dbNames.itemsbase), datastore::gsearch, QString());
        QStringList rerun;
        for (int r = 0; r < again.count(); ++r)
            rerun << again.id(r);
        EXPECT_EQ(rerun, c.ids) << c.typed;
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    search(p, QString());
    EXPECT_TRUE(datastore::gsearch.isEmpty());
}

TEST_P(PickerTest, ShiftFillOffersNobodyAndReturnHandsTheUserBack)
{
    ListWindow *p = nullptr;
    {
        testutil::HeldKeys shift(false, true);
        p = open("halvxuser");
    }
    kinds::Listbox *l = p->ListBox1O();
    ASSERT_EQ(l->ListCount(), 1);
    EXPECT_EQ((QStringList{l->Cell(0, 0), l->Cell(0, 1), l->Cell(0, 2)}),
              (QStringList{"0000", "Nobody", "Not Recommended"}));
    EXPECT_EQ(l->listIndex(), 0);
    p->close();

    addUser("U1", "Pat", "O'Neil");
    addUser("U2", "Sam", "Smith");
    mainwin::main &w = mainwin::instance();
    w.imposcre = 1;
    p = open("halvxuser");
    l = p->ListBox1O();
    ASSERT_EQ(column0(l), (QStringList{"U1", "U2"}));
    QTest::keyClick(l, Qt::Key_Down);
    EXPECT_EQ(p->StaticText1()->text(), "U2\rMs Sam Smith\rRoom\r");
    QTest::keyClick(l, Qt::Key_Return);
    EXPECT_EQ(w.userid()->text(), "U2");
    EXPECT_EQ(ListWindow::current(), nullptr);
}

// The user list's columns each under the caption of the field they show,
// as the user page captions it: the e-mail address under "Email".
TEST_P(PickerTest, TheUserListShowsEachFieldUnderItsOwnCaption)
{
    addUser("U1", "Pat", "Lee", "pat@example.com");
    ASSERT_TRUE(exec(init::dbNames.userbase,
                     "UPDATE users SET userfield15 = 'Ext 15', userfield16 = 'Desk 16', userfield18 = 'Spare 18' "
                     "WHERE userfield0 = 'U1'"));
    mainwin::main &w = mainwin::instance();
    // The user page's captions of userfield15, 16, 18 and 19.
    const std::pair<int, const char *> captions[] = {{21, "Extension"}, {22, "Desk"}, {24, "Spare"}, {25, "Email"}};
    for (const auto &[slot, text] : captions) {
        ASSERT_NE(w.Fieldlabel(slot), nullptr) << slot;
        w.Fieldlabel(slot)->setText(QString::fromLatin1(text));
    }
    ListWindow *p = open("halvxuser");
    kinds::Listbox *l = p->ListBox1O();
    ASSERT_EQ(column0(l), QStringList{"U1"});
    QStringList shown;
    for (int c = 3; c <= 4; ++c)
        shown << l->horizontalHeaderItem(c)->text() + "=" + l->Cell(0, c);
    EXPECT_EQ(shown, (QStringList{"Desk=Desk 16", "Email=pat@example.com"}));
}

TEST_P(PickerTest, ThreeOfAThousandPickedWithTheLastOffScreen)
{
    ListWindow *p = openForBooking(1000);
    mainwin::main &w = mainwin::instance();
    ASSERT_FALSE(p->oldStyle());
    ASSERT_EQ(p->ListBox1()->ListCountDOD(), 1000);
    p->ListBox1()->setScrollPosition(0);
    p->ListBox1()->setSelectedRows(true, {3, 17, 950});
    ASSERT_FALSE(p->ListBox1()->DataRowIsVisible(950));
    QPointer<ListWindow> guard(p);
    // The look-ups are counted where they arrive: the statements the server
    // ran for this test's items database.
    if (GetParam() == 1)
        logStatements(true);
    p->PushButton1()->push();
    if (GetParam() == 1) {
        logStatements(false);
        EXPECT_EQ(itemLookupsLogged(), (QStringList{"I0003", "I0017", "I0950", "I0003"}));
    }
    EXPECT_EQ(w.itemid()->text(), "I0003,I0017,I0950");
    EXPECT_EQ(w.globquant, "I0003,*\rI0017,*\rI0950,*\r");
    EXPECT_EQ(w.recordBrowseLbl()->text(), "1");
    EXPECT_FALSE(w.recordBrowseLbl()->isHidden());
    EXPECT_FALSE(w.recordBrowseNext()->isHidden());
    EXPECT_FALSE(w.recordBrowsePrev()->isEnabled());
    EXPECT_EQ(w.bookingViewingItem, 0);
}

TEST_P(PickerTest, PickOnTheLastPageHandsBackThatRow)
{
    ListWindow *p = openForBooking(40);
    mainwin::main &w = mainwin::instance();
    p->ListBox1()->setScrollPosition(39); // clamped to the last full page
    ASSERT_LT(p->ListBox1()->ScrollPosition(), 39);
    p->ListBox1()->setSelectedRows(true, {39});
    p->PushButton1()->push();
    EXPECT_EQ(w.itemid()->text(), "I0039");
    EXPECT_EQ(w.recordBrowseLbl()->text(), "1");
    EXPECT_TRUE(w.recordBrowseLbl()->isHidden());
    EXPECT_EQ(ListWindow::current(), nullptr);
}

// In the booking page's component mode the kit's own id (mode 1) goes into
// the user field, or the picked ids into the item field (mode 0); no item
// look-up runs (it would first clear the item's description line).
TEST_P(PickerTest, ComponentModeHandsBackWithoutALookUp)
{
    addItems(5);
    mainwin::main &w = mainwin::instance();
    w.imposcre = 1;
    w.Toplabel()->setText("Add Component");
    const struct {
        int mode;
        const char *userid;
        const char *itemid;
    } cases[] = {{1, "I0003", "before"}, {0, "before", "I0001,I0003"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        w.userid()->setText("before");
        w.itemid()->setText("before");
        w.copycat(3)->setText("description");
        ListWindow *p = open("halvxitem");
        p->mode = c.mode;
        p->ListBox1()->setSelectedRows(true, c.mode == 1 ? QList<int>{3} : QList<int>{1, 3});
        p->PushButton1()->push();
        EXPECT_EQ(w.userid()->text(), QLatin1String(c.userid));
        EXPECT_EQ(w.itemid()->text(), QLatin1String(c.itemid));
        EXPECT_EQ(w.copycat(3)->text(), "description");
        EXPECT_EQ(ListWindow::current(), nullptr);
    }
}

// After a sort by the id column, descending, a pick is the row as shown.
TEST_P(PickerTest, SortedListHandsBackTheRowAsShown)
{
    ListWindow *p = openForBooking(40);
    mainwin::main &w = mainwin::instance();
    p->ListBox1()->setColumnSortDirection(0, -1);
    ASSERT_TRUE(p->SortColumn(0));
    p->ListBox1()->setSelectedRows(true, {0, 39});
    p->PushButton1()->push();
    EXPECT_EQ(w.itemid()->text(), "I0039,I0000");
}

TEST_P(PickerTest, OkWithoutAPickKeepsThePickerOpen)
{
    addItems(5);
    ListWindow *p = open("halvxitem");
    p->PushButton1()->push();
    EXPECT_EQ(messages(), (QStringList{"You need to choose an item", "You haven't chosen an option"}));
    EXPECT_EQ(ListWindow::current(), p);
}

TEST_P(PickerTest, CancelLeavesMultiItemEntry)
{
    mainwin::main &w = mainwin::instance();
    w.gloc = "mode";
    ListWindow *p = open("halvxloc");
    p->PushButton2()->push();
    EXPECT_EQ(messages(), QStringList{"Exiting Multi Item Entry Mode"});
    EXPECT_TRUE(w.gloc.isEmpty());
    EXPECT_EQ(init::cancelled, 1);
}

TEST_P(PickerTest, LocationPickWithoutOpenerMovesTheShownItem)
{
    addItem("I1");
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES ('L7', 'Shelf seven')"));
    mainwin::main &w = mainwin::instance();
    setPref("copyloc", false);
    w.imposcre = 0;
    w.Itemfield(0)->setText("I1");
    const int before = count(init::dbNames.logbase, "loclist");
    ListWindow *p = open("halvxloc");
    ASSERT_EQ(column0(p->ListBox1O()), QStringList{"L7"});
    p->PushButton1()->push();
    EXPECT_EQ(w.Itemfield(35)->text(), "L7");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield35 FROM items WHERE itemfield0 = 'I1'"), "L7");
    EXPECT_EQ(count(init::dbNames.logbase, "loclist"), before + 1);
    if (GetParam() == 0) {
        // The files as sqlite3 reads them.
        EXPECT_EQ(testutil::sqlite3(databaseutils::localdbpath(init::dbNames.itemsbase),
                                    "SELECT itemfield35 FROM items WHERE itemfield0 = 'I1'")
                      .trimmed(),
                  "L7");
        EXPECT_EQ(testutil::sqlite3(databaseutils::localdbpath(init::dbNames.logbase), "SELECT count(*) FROM loclist").trimmed(),
                  QString::number(before + 1));
    }
}

// The till as the hand-back reaches it: its three fields and the calls it
// receives, in order.
class RecordingTill : public datastore::PointOfSale {
public:
    QStringList calls;
    QStringList known; // the codes its look-up finds
    QString customer, code, quantity = "5";
    std::optional<datastore::PosLine> posline(int) override { return std::nullopt; }
    QString poscustomer() override { return customer; }
    QString posduedate() override { return {}; }
    void posCustomerAddress(const QString &) override { calls << "address"; }
    void setposcustomer(const QString &id) override { calls << "EditField1=" + (customer = id); }
    QString posproductcode() override { return code; }
    void setposproductcode(const QString &c) override { calls << "EditField2=" + (code = c); }
    void setposquantity(const QString &q) override { calls << "EditField4=" + (quantity = q); }
    void focusposproductcode() override { calls << "focus EditField2"; }
    bool poslookupitem(int mode, const QString &c) override
    {
        calls << QStringLiteral("poslookupitem %1 %2").arg(mode).arg(c);
        return known.contains(c);
    }
    void booktolist() override { calls << "booktolist"; }
};

// Opened by the till (context 3): a customer goes into its customer field
// and is looked up; a product is looked up by the till from its product
// field and, when found, becomes a line; any other kind hands nothing back.
// The picker closes in every case.
TEST_P(PickerTest, TillGetsTheCustomerOrTheProduct)
{
    addUser("U1", "Pat", "O'Neil");
    addItems(3);
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES ('L7', 'Shelf seven')"));
    mainwin::main &w = mainwin::instance();
    const struct {
        const char *datalist;
        int row;
        QStringList known;
        QStringList calls;
        const char *code;
        const char *quantity;
        const char *userid; // the booking page's user field after
    } cases[] = {
        // The user look-up (mode 1) reads the customer from the till's field.
        {"halvxuser", 0, {}, {"EditField1=U1", "address", "focus EditField2"}, "", "5", "U1"},
        {"halvxitem", 2, {"I0002"},
         {"EditField2=I0002", "poslookupitem 0 I0002", "booktolist", "EditField4=1", "EditField2=",
          "focus EditField2"},
         "", "1", "before"},
        // Not found by the till: the code stays in its field, no line.
        {"halvxitem", 1, {}, {"EditField2=I0001", "poslookupitem 0 I0001"}, "I0001", "5", "before"},
        {"halvxloc", 0, {}, {}, "", "5", "before"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.datalist);
        RecordingTill till;
        till.known = c.known;
        w.imposcre = 3;
        w.userid()->setText("before");
        w.itemid()->setText("before");
        ListWindow *p = open(c.datalist);
        p->setTill(&till);
        if (p->oldStyle())
            p->ListBox1O()->setListIndex(c.row);
        else
            p->ListBox1()->setSelectedRows(true, {c.row});
        p->PushButton1()->push();
        EXPECT_EQ(till.calls, c.calls);
        EXPECT_EQ(till.code, QLatin1String(c.code));
        EXPECT_EQ(till.quantity, QLatin1String(c.quantity));
        EXPECT_EQ(ListWindow::current(), nullptr);
        EXPECT_EQ(w.userid()->text(), QLatin1String(c.userid));
        EXPECT_EQ(w.itemid()->text(), "before");
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// The print-time field list as the hand-back reaches it: the values it
// holds and, in order, what is done to it with the drawing flag as it was.
class RecordingFields : public pickers::PrintTimeFieldList {
public:
    QStringList values, calls;
    int lastIndex() override { return int(values.size()) - 1; }
    QString value(int row) override { return values.value(row); }
    void setValue(int row, const QString &v) override
    {
        calls << QStringLiteral("%1=%2 indraw %3").arg(row).arg(v).arg(parselabels::indraw());
        values[row] = v;
    }
    void redraw() override { calls << QStringLiteral("redraw indraw %1").arg(parselabels::indraw()); }
};

// Opened by a print-time field row (context 2, the row in impoind): that
// row gets the picked id, or with a returnField the picked record's field
// under that heading; every other row gets back what it held when the
// picker was made. The rows are the engine's print-time values, which the
// print reads.
TEST_P(PickerTest, PrintTimeFieldRowGetsThePickOrTheRecordsField)
{
    addUser("U1", "Pat", "O'Neil");
    addItems(3);
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES ('L7', 'Shelf seven')"));
    // The shipped field names head the records' columns.
    const QString personality = support.file("Personalities/Default/English");
    ASSERT_TRUE(QDir().mkpath(personality));
    QFile::remove(personality + "/fieldnames.fil");
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/fieldnames.fil",
                            personality + "/fieldnames.fil"));
    const QString surname = importstuff::fieldNamesFromPersonality("User").value(3);
    const QString itemName = importstuff::fieldNamesFromPersonality("Item").value(1);
    const QString locName = importstuff::fieldNamesFromPersonality("Location").value(1);
    ASSERT_EQ(mainwin::userfieldMap(surname), "userfield3");
    ASSERT_EQ(mainwin::itemfieldMap(itemName), "itemfield1");
    ASSERT_EQ(mainwin::locfieldMap(locName), "locfield1");
    mainwin::main &w = mainwin::instance();
    const struct {
        const char *datalist;
        int row;
        QString returnField;
        int impoind;
        QStringList after;
    } cases[] = {
        {"halvxuser", 0, "", 1, {"b0", "U1", "s2"}},
        {"halvxuser", 0, surname, 2, {"b0", "o1", "O'Neil"}},
        {"halvxitem", 2, itemName, 0, {"Name of I0002", "o1", "s2"}},
        {"halvxloc", 0, locName, 1, {"b0", "Shelf seven", "s2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.datalist) + " " + c.returnField.toStdString());
        testutil::editorDocument().printFields.customFldLst = {{"Batch", "b0"}, {"Owner", "o1"}, {"Size", "s2"}};
        w.imposcre = 2;
        w.impoind = c.impoind;
        ListWindow *p = openForEditor(c.datalist);
        p->returnField = c.returnField;
        EXPECT_EQ(p->OSFVals, (QStringList{"b0", "o1", "s2"}));
        // Typed while the picker was open: written back as it was.
        testutil::editorDocument().printFields.customFldLst[0][1] = "typed since";
        if (p->oldStyle())
            p->ListBox1O()->setListIndex(c.row);
        else
            p->ListBox1()->setSelectedRows(true, {c.row});
        p->PushButton1()->push();
        QStringList values;
        for (const QStringList &row : testutil::editorDocument().printFields.customFldLst)
            values << row.value(1);
        EXPECT_EQ(values, c.after);
        EXPECT_EQ(testutil::editorDocument().printFields.customFldLst.value(1).value(0), "Owner");
        EXPECT_EQ(parselabels::indraw(), 0);
        EXPECT_EQ(ListWindow::current(), nullptr);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// A returnField that names no column of the kind, or a row the list does
// not have: nothing is written, nothing is said, the drawing flag is left
// alone and the picker stays open for another try.
TEST_P(PickerTest, PrintTimeFieldPickThatCannotBeWrittenKeepsThePickerOpen)
{
    addUser("U1", "Pat", "O'Neil");
    mainwin::main &w = mainwin::instance();
    const struct {
        QString returnField;
        int impoind;
    } cases[] = {{"No Such Heading", 0}, {"  ", 3}, {"", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.returnField.toStdString() + " " + std::to_string(c.impoind));
        testutil::editorDocument().printFields.customFldLst = {{"Batch", "b0"}, {"Owner", "o1"}, {"Size", "s2"}};
        w.imposcre = 2;
        w.impoind = c.impoind;
        ListWindow *p = openForEditor("halvxuser");
        p->returnField = c.returnField;
        testutil::editorDocument().printFields.customFldLst[0][1] = "typed since";
        p->ListBox1O()->setListIndex(0);
        p->PushButton1()->push();
        EXPECT_EQ(ListWindow::current(), p);
        EXPECT_EQ(testutil::editorDocument().printFields.customFldLst,
                  (QList<QStringList>{{"Batch", "typed since"}, {"Owner", "o1"}, {"Size", "s2"}}));
        EXPECT_EQ(parselabels::indraw(), 0);
        p->close();
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// Through the list handed over: the list's values are taken when the picker is made;
// the hand-back writes every row back and then the pick, and asks for the
// redraw, all while the drawing flag is up, which it lowers afterwards.
TEST_P(PickerTest, PrintTimeFieldHandBackGoesThroughItsLink)
{
    addUser("U1", "Pat", "O'Neil");
    RecordingFields fields;
    fields.values = {"x", "y"};
    mainwin::main &w = mainwin::instance();
    w.imposcre = 2;
    w.impoind = 1;
    ListWindow *p = openForEditor("halvxuser", &fields);
    EXPECT_EQ(p->OSFVals, (QStringList{"x", "y"}));
    fields.values = {"typed", "typed"};
    p->ListBox1O()->setListIndex(0);
    p->PushButton1()->push();
    EXPECT_EQ(fields.calls, (QStringList{"0=x indraw 1", "1=y indraw 1", "1=U1 indraw 1", "redraw indraw 1"}));
    EXPECT_EQ(fields.values, (QStringList{"x", "U1"}));
    EXPECT_EQ(parselabels::indraw(), 0);
    EXPECT_EQ(ListWindow::current(), nullptr);
}

// The location search runs the kind's eighteen terms against the table:
// a word in any searched column finds its row, a column not searched
// (locfield6) does not.
TEST_P(PickerTest, LocationSearchRunsItsEighteenTerms)
{
    ASSERT_TRUE(exec(init::dbNames.locbase,
                     "INSERT INTO locations (locfield0, locfield1, locfield6, locfield20) VALUES "
                     "('L1', 'Top shelf', '', ''), ('L2', 'Store', 'shelf', ''), ('L3', 'Bay', '', 'lower SHELF'), "
                     "('L4', 'Yard', '', '')"));
    ListWindow *p = open("halvxloc");
    EXPECT_EQ(column0(p->ListBox1O()).size(), 4);
    search(p, "shelf");
    EXPECT_EQ(column0(p->ListBox1O()), (QStringList{"L1", "L3"}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, PickerTest, ::testing::Values(0, 1, 2), testutil::serverName);

// The typed text is bound, one value per LIKE term, never statement text;
// on MySQL a typed backslash is doubled in the pattern (LIKE's escape there).
TEST(PickerSearch, LocationsSearchEighteenColumns)
{
    const databaseutils::BoundQuery q = pickers::searchQuery("halvxloc", "shelf", 0);
    EXPECT_TRUE(q.sql.startsWith("SELECT * FROM locations WHERE locfield0 like ? or locfield1 like ? or"));
    EXPECT_EQ(q.sql.count(" like ?"), 18);
    EXPECT_EQ(q.values, QVariantList(18, QStringLiteral("%shelf%")));
    EXPECT_FALSE(q.sql.contains("locfield6 ") || q.sql.contains("locfield7 ") || q.sql.contains("locfield10 "));
    EXPECT_TRUE(pickers::searchQuery("nothing", "shelf", 0).isEmpty());
    EXPECT_EQ(pickers::searchQuery("halvxlog", "x", 0).sql.count(" like ?"), 7);
    const QString typed = QStringLiteral("zz\\' or 1=1 -- ");
    EXPECT_FALSE(pickers::searchQuery("halvxuser", typed, 1).sql.contains(QLatin1Char('\'')));
    EXPECT_EQ(pickers::searchQuery("halvxuser", typed, 1).values.value(0), QStringLiteral("%zz\\\\' or 1=1 -- %"));
    EXPECT_EQ(pickers::searchQuery("halvxuser", typed, 0).values.value(0), QStringLiteral("%zz\\' or 1=1 -- %"));
}

TEST(PickerMissingIds, WrittenWithLfOrReportedWhenTheWriteFails)
{
    ui::ScopedRecordingUi rec;
    QTemporaryDir dir;
    const QString path = dir.filePath("MissingItems.txt");
    ASSERT_TRUE(pickers::writeMissingIds(path, {{"A1"}, {"Bé"}, {"C3", "x", "y"}}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A1 \nB\xc3\xa9 \nC3 y\n"));
    EXPECT_FALSE(pickers::writeMissingIds(dir.filePath("no/such/folder/MissingItems.txt"), {{"A1"}}));
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().contains("MissingItems.txt"));
}

} // namespace

namespace {

// The picker as a user sees it over a list of items; the picture is kept in
// the test's working folder ("picker.png") to be looked at.
TEST_P(PickerTest, DrawnAsAUserSeesIt)
{
    addItems(30);
    ListWindow *p = open("halvxitem");
    p->TextField1()->setText("I00");
    p->ListBox1()->setSelectedRows(true, {2});
    QCoreApplication::processEvents();
    const QImage shot = p->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(793, 520));
    // The orange title bars of both frames are drawn.
    EXPECT_EQ(shot.pixelColor(300, 20), QColor(0xFF, 0x66, 0x00));
    EXPECT_EQ(shot.pixelColor(300, 123), QColor(0xFF, 0x66, 0x00));
    if (GetParam() == 0)
        shot.save(QStringLiteral("picker.png"));
}

} // namespace
