// Which records a label print takes: the value typed into the layout's
// print-time list, or the one it shows when the layout is chosen again,
// selects them on the label page, and the shown record's label prints that
// record once; on SQLite files and on the live MariaDB
// server, onto the private scheduler's captured raw queue "hxraw", read back
// with pdftotext.
#include "wiredpages.h"

#include "layout/templates.h"
#include "layoutwin/datasourcewindows.h"
#include "layoutwin/librarywindows.h"
#include "layout/odbcsource.h"
#include "layoutwin/recordprintsel.h"
#include "db/databaseutils.h"
#include "pages/editor/editorpage.h"
#include "pages/editor/layoutcommands.h"
#include "sidebar/printtimelist.h"
#include "sidebar/sidebarcontainer.h"
#include "support/celltyping.h"
#include "support/connectcount.h"
#include "support/cupsjobs.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

using namespace apptest;
namespace pl = parselabels;

namespace {

// Each character typed as a key of its own, accented ones included.
void typeText(QWidget *field, const QString &text)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

class PrintRecords : public WiredPages, public ::testing::WithParamInterface<int> {
protected:
    int backend() override { return GetParam(); }
    void prepare() override
    {
        if (!queue.open("hxraw"))
            HX_MISSING("the private cupsd with its raw queue hxraw");
        setPref("defaultprinter", "hxraw");
        setPref("hideprintdialog", true);
        pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
        w().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
        w().TabPanel1()->setValue(2);
    }
    void TearDown() override
    {
        editorpage::pageEditor().editmode = false;
        WiredPages::TearDown();
    }
    // The layout written and chosen on the page.
    void choose(const char *name, const QString &query, const QString &prompt = QString())
    {
        const QString text = QStringLiteral("<Label|T=10|L=10|A=1|D=8|W=60|H=30|%1|halvxitems|PW=210|PH=297|%2|>\r"
                                            "<Title=%3>\r<Header=0>\r</Header>\r"
                                            "<Text|X=2|Y=2|W=50|H=8|Data=[itemfield1]|Font=Arial|Size=12|Style=|"
                                            "Align=Left|>\r<Footer=0>\r</Footer>\r")
                                 .arg(query, prompt.isEmpty() ? QStringLiteral("False") : prompt,
                                      QLatin1String(name));
        ASSERT_TRUE(testutil::writeTemplate(QString(), name, text.toUtf8()));
        ASSERT_TRUE(app::runLayoutChoice(34, QString::fromLatin1(name)));
    }
    // The value typed into the print-time list's first row.
    void typeEntry(const QString &value)
    {
        auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
        ASSERT_NE(shell, nullptr);
        auto *list = shell->findChild<sidebar::PrintTimeList *>();
        ASSERT_NE(list, nullptr);
        testutil::clickCell(list, 0, 1);
        QLineEdit *editor = testutil::openCellEditor(list);
        ASSERT_NE(editor, nullptr);
        typeText(editor, value);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // The page's Print, every row chosen in the records window (Control-A
    // in its table, its rows' first cells kept in `listed`), or what
    // `picking` does in it; the words printed, in order, or "no job".
    QStringList print(const std::function<void(recordPrintSel &)> &picking = {})
    {
        listed.clear();
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            if (auto *sel = qobject_cast<recordPrintSel *>(QApplication::activeModalWidget())) {
                const QAbstractItemModel *rows = sel->recordsTbl()->model();
                for (int r = 0; r < rows->rowCount(); ++r)
                    listed << rows->index(r, 0).data().toString();
                sel->recordsTbl()->setFocus();
                if (picking) {
                    picking(*sel);
                    return;
                }
                QTest::keyClick(sel->recordsTbl(), Qt::Key_A, Qt::ControlModifier);
                testutil::clickButton(sel->printBtn());
            }
        });
        chooser.start(50);
        QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
        chooser.stop();
        const QByteArray job = queue.nextJob(3000);
        if (job.isEmpty())
            return {QStringLiteral("no job")};
        if (!job.startsWith("%PDF"))
            return {QStringLiteral("not a PDF")};
        const QString pdf = dir.filePath(QStringLiteral("job%1.pdf").arg(++jobs));
        EXPECT_TRUE(testutil::writeFile(pdf, job));
        QByteArray text;
        EXPECT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
        return QString::fromUtf8(text).split(QRegularExpression("[\f\n]+"), Qt::SkipEmptyParts);
    }
    testutil::CupsQueue queue;
    QStringList listed;
    QTemporaryDir dir;
    int jobs = 0;
};

// A criterion the layout quotes ('%<f2>') typed empty asks for the records
// whose field is empty, as the quotes read; a quote typed in a value is
// part of it; a value nothing matches prints nothing and says so.
TEST_P(PrintRecords, TheValueTypedForAQuotedCriterionSelectsItsRecordsEvenEmpty)
{
    addItem("A1", "IN", "1", "", "First");
    addItem("A2", "IN", "1", "Ann O'Neil", "Second");
    addItem("A3", "IN", "1", "", "Third");
    choose("By holder", "SELECT * FROM items WHERE itemfield12 = '%<f2>' ORDER BY itemfield0", "Holder");
    const struct {
        const char *typed;
        QStringList printed;
    } cases[] = {
        {"Ann O'Neil", {"Second"}},
        {"", {"First", "Third"}},
        {"Nobody", {"no job"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        rec.ui.clear();
        typeEntry(QString::fromUtf8(c.typed));
        EXPECT_EQ(print(), c.printed);
        if (c.printed == QStringList{"no job"})
            EXPECT_FALSE(rec.ui.messages().isEmpty()) << "a print of nothing said nothing";
        else
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    }
}

// The window that picks the records stands as a sheet of the main window:
// its parent the main window, at its top edge, centred across it (it was
// centred over whichever window had the focus, or on the screen when none
// had, and then hung below the main window); the print goes on as chosen.
TEST_P(PrintRecords, TheRecordsWindowStandsAtTheMainWindowsTopEdge)
{
    addItem("S1", "IN", "1", "", "Sheet");
    choose("Sheet", "SELECT * FROM items ORDER BY itemfield0");
    QRect placed;
    QWidget *parent = nullptr;
    EXPECT_EQ(print([&](recordPrintSel &sel) {
                  placed = sel.frameGeometry();
                  parent = sel.parentWidget();
                  QTest::keyClick(sel.recordsTbl(), Qt::Key_A, Qt::ControlModifier);
                  testutil::clickButton(sel.printBtn());
              }),
              QStringList({"Sheet"}));
    const QRect main = w().geometry();
    EXPECT_EQ(parent, &w());
    // A sheet hangs from the top of the main window's contents.
    EXPECT_EQ(placed.top(), main.top()) << "the main window's top " << main.top();
    EXPECT_NEAR(placed.center().x(), main.center().x(), 3);
}

// "Times" 3 and a start at label down 2 typed on the label page for a
// sheet, then the item page: File > Print and the page's Print menu print
// the shown item's label once, at its one place, not three sheets of it or
// a start refused.
TEST_P(PrintRecords, TheShownItemsLabelTakesNoCopiesOrStartTypedOnTheLabelPage)
{
    addItem("O'B1", "IN", "1", "", "Quoted");
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("CurrentItem");
    ASSERT_TRUE(QDir().mkpath(group));
    QFile::remove(group + "/ItemLabel");
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/LabelTemplates/CurrentItem/ItemLabel",
                            group + "/ItemLabel"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    choose("All", "SELECT * FROM items ORDER BY itemfield0");
    for (const auto &r : apptest::shownItemPrintRoutes(w())) {
        SCOPED_TRACE(r.route);
        w().TabPanel1()->setValue(2);
        testutil::typeOver(w().repeatlabel(), "3");
        testutil::typeOver(w().labstart(1), "2");
        w().TabPanel1()->setValue(4);
        datastore::dbitemgoto("O'B1", "items", 0);
        ASSERT_EQ(w().Itemfield(0)->text(), "O'B1");
        rec.ui.clear();
        r.print();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QByteArray job = queue.nextJob(3000);
        ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
        const QString pdf = dir.filePath(QStringLiteral("current%1.pdf").arg(++jobs));
        ASSERT_TRUE(testutil::writeFile(pdf, job));
        QByteArray text;
        ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
        EXPECT_EQ(QString::fromUtf8(text).split(QRegularExpression("[\f\n]+"), Qt::SkipEmptyParts),
                  QStringList({"Quoted", "O'B1"}));
    }
}

// A layout whose print-time value starts as "IN", printed with "OUT"
// typed, then chosen again after the item page: its list shows "IN" again,
// and the records window lists, and the print prints, the records of "IN".
TEST_P(PrintRecords, ALayoutChosenAgainSelectsByTheValueItsListShows)
{
    addItem("E", "OUT");
    addItem("F", "IN");
    addItem("G", "IN");
    choose("By status", "SELECT * FROM items WHERE itemfield7 = '%<f2>' ORDER BY itemfield0", "Status wanted^^^IN");
    typeEntry("OUT");
    EXPECT_EQ(print(), QStringList{"Name of E"});
    w().TabPanel1()->setValue(4);
    w().TabPanel1()->setValue(2);
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("By status")));
    auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
    ASSERT_NE(shell, nullptr);
    auto *list = shell->findChild<sidebar::PrintTimeList *>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Cell(0, 1), QStringLiteral("IN"));
    rec.ui.clear();
    EXPECT_EQ(print(), QStringList({"Name of F", "Name of G"}));
    EXPECT_EQ(listed, QStringList({"Name of F", "Name of G"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A workbook layout chosen on the label page: the workbook is asked for
// once (the sheet chooser as start-up wires it, its second sheet picked),
// the rows ticked in the records window print from that sheet as it shows
// them, and a second print asks nothing again. A workbook chosen next that
// cannot be read prints nothing and says so, instead of blank labels for
// the rows the sheet before had.
TEST_P(PrintRecords, AWorkbookLayoutPrintsTheTickedRowsOfTheChosenSheet)
{
    const QString good = dir.filePath(QStringLiteral("stock.xlsx")), bad = dir.filePath(QStringLiteral("damaged.xlsx"));
    const char *script = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.title = "Notes"
wb.active["A1"] = "not this sheet"
ws = wb.create_sheet("Stock")
for r, (code, off) in enumerate([("BK-001", 0.15), ("BK-002", 0.2), ("BK-003", 0.05)], 1):
    ws.cell(r, 1, code); ws.cell(r, 3, off).number_format = "0%"
wb.save(sys.argv[1])
)";
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), good},
                            nullptr, &err),
              0)
        << err.toStdString() << " (python3-openpyxl)";
    ASSERT_TRUE(testutil::writeFile(bad, "Id,Name\r1,a\r"));
    const auto layoutText = [](const char *title) {
        return QStringLiteral("<Label|T=10|L=10|A=1|D=8|W=60|H=30||Excel|PW=210|PH=297|False|>\r"
                              "<Title=%1>\r<Header=0>\r</Header>\r"
                              "<Text|X=2|Y=2|W=50|H=8|Data=ExcelCell(A)|Font=Arial|Size=12|Style=|Align=Left|>\r"
                              "<Text|X=2|Y=12|W=50|H=8|Data=ExcelCell(C)|Font=Arial|Size=12|Style=|Align=Left|>\r"
                              "<Footer=0>\r</Footer>\r")
            .arg(QLatin1String(title))
            .toUtf8();
    };
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Stock labels", layoutText("Stock labels")));
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Other labels", layoutText("Other labels")));
    // The sheet chooser each time it shows: the second sheet, then OK.
    QStringList sheets;
    QTimer sheet;
    QObject::connect(&sheet, &QTimer::timeout, [&] {
        auto *chooser = qobject_cast<ExcelSelect *>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible())
            return;
        QStringList names;
        for (int i = 0; i < chooser->PopupMenu1()->ListCount(); ++i)
            names << chooser->PopupMenu1()->List(i);
        sheets << names.join(QLatin1Char(','));
        if (names.size() > 1)
            chooser->PopupMenu1()->setListIndex(1);
        testutil::clickButton(chooser->nextBtn());
    });
    sheet.start(20);
    const auto fileQuestions = [this] {
        int n = 0;
        for (const auto &e : rec.ui.events)
            n += e.kind == QLatin1String("file");
        return n;
    };
    rec.ui.clear();
    rec.ui.realFiles = false;
    rec.ui.fileAnswers = {good, bad};
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Stock labels")));
    EXPECT_EQ(sheets, QStringList{QStringLiteral("Notes,Stock")});
    // Rows 1 and 3 ticked: a click, then a Control-click.
    EXPECT_EQ(print([](recordPrintSel &sel) {
                  testutil::clickCell(sel.recordsTbl(), 0, 0);
                  const QRect third = sel.recordsTbl()->visualRect(sel.recordsTbl()->model()->index(2, 0));
                  QTest::mouseClick(sel.recordsTbl()->viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
                  testutil::clickButton(sel.printBtn());
              }),
              QStringList({"BK-001", "15%", "BK-003", "5%"}));
    EXPECT_EQ(listed, QStringList({"BK-001", "BK-002", "BK-003"}));
    EXPECT_EQ(print([](recordPrintSel &sel) { testutil::clickButton(sel.printAllBtn()); }),
              QStringList({"BK-001", "15%", "BK-002", "20%", "BK-003", "5%"}));
    EXPECT_EQ(fileQuestions(), 1);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();

    // The next layout's workbook cannot be read: the chooser says why, and
    // Print All prints nothing and says so.
    rec.ui.clear();
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Other labels")));
    EXPECT_EQ(fileQuestions(), 1);
    ASSERT_FALSE(rec.ui.messages().isEmpty());
    EXPECT_TRUE(rec.ui.messages().first().contains(QLatin1String("damaged.xlsx"))) << rec.ui.messages().first().toStdString();
    rec.ui.clear();
    EXPECT_EQ(print([](recordPrintSel &sel) { testutil::clickButton(sel.printAllBtn()); }), QStringList{"no job"});
    // (The page's preview of the layout may say it too, once.)
    EXPECT_FALSE(rec.ui.messages().isEmpty()) << "a print of nothing said nothing";
    for (const QString &m : rec.ui.messages())
        EXPECT_EQ(m, QStringLiteral("You need to choose an excel file"));
    sheet.stop();
}

// A workbook written as Excel writes one (here by xlsxwriter): a cell of
// two lines pasted from Windows holds its CR as "_x000D_", and a text that
// itself looks like such a code has its underscore written as "_x005F_".
// Each prints as the cell shows it.
TEST_P(PrintRecords, AWorkbookCellPrintsItsTextNotTheWorkbooksEscapes)
{
    const QString book = dir.filePath(QStringLiteral("escapes.xlsx"));
    const char *script = R"(
import sys, xlsxwriter
wb = xlsxwriter.Workbook(sys.argv[1])
ws = wb.add_worksheet()
ws.write_string(0, 0, "Box 1\r\nShelf 2")
ws.write_string(1, 0, "Ref _x0041_")
wb.close()
)";
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), book},
                            nullptr, &err),
              0)
        << err.toStdString() << " (python3-xlsxwriter)";
    ASSERT_TRUE(testutil::writeTemplate(
        QString(), "Shelf labels",
        "<Label|T=10|L=10|A=1|D=8|W=60|H=30||Excel|PW=210|PH=297|False|>\r<Title=Shelf labels>\r<Header=0>\r</Header>\r"
        "<Text|X=2|Y=2|W=50|H=20|Data=ExcelCell(A)|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r"));
    // The sheet chooser, should it show: its one sheet.
    QTimer sheet;
    QObject::connect(&sheet, &QTimer::timeout, [] {
        if (auto *chooser = qobject_cast<ExcelSelect *>(QApplication::activeModalWidget()); chooser && chooser->isVisible())
            testutil::clickButton(chooser->nextBtn());
    });
    sheet.start(20);
    rec.ui.clear();
    rec.ui.realFiles = false;
    rec.ui.fileAnswers = {book};
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Shelf labels")));
    EXPECT_EQ(print([](recordPrintSel &sel) { testutil::clickButton(sel.printAllBtn()); }),
              QStringList({"Box 1", "Shelf 2", "Ref _x0041_"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// An ODBC layout chosen on the label page, its source and table picked in
// the chooser as start-up wires it: each column prints as the database
// shows it (a moment with a blank, not "T" and milliseconds; a time of
// day; an id with its leading zeros), in the records window as on paper.
TEST_P(PrintRecords, AnOdbcLayoutPrintsItsColumnsAsTheDatabaseShowsThem)
{
    const QString dsn = testutil::env("HX_ODBC_DSN"), file = testutil::env("HX_ODBC_FILE");
    if (dsn.isEmpty() || file.isEmpty())
        HX_MISSING("the SQLite ODBC source is not configured");
    const QString table = QStringLiteral("shown%1").arg(testutil::runTag());
    testutil::sqlite3(file, QStringLiteral("DROP TABLE IF EXISTS %1;"
                                           "CREATE TABLE %1(due DATETIME, code VARCHAR(10), at TIME);"
                                           "INSERT INTO %1 VALUES ('2024-12-24 18:30:05', '007', '09:05:00');")
                                .arg(table));
    ASSERT_TRUE(testutil::writeTemplate(
        QString(), "Shown values",
        "<Label|T=10|L=10|A=1|D=8|W=80|H=40||ODBC|PW=210|PH=297|False|>\r<Title=Shown values>\r<Header=0>\r</Header>\r"
        "<Text|X=2|Y=2|W=70|H=8|Data=DBField(code)|Font=Arial|Size=12|Style=|Align=Left|>\r"
        "<Text|X=2|Y=20|W=70|H=8|Data=DBField(due)|Font=Arial|Size=12|Style=|Align=Left|>\r"
        "<Text|X=2|Y=29|W=70|H=8|Data=DBField(at)|Font=Arial|Size=12|Style=|Align=Left|>\r"
        "<Footer=0>\r</Footer>\r"));
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *chooser = qobject_cast<ODBCSelect *>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible())
            return;
        chooser->PopupMenu1()->setListIndex(chooser->PopupMenu1()->findText(dsn));
        testutil::clickButton(chooser->nextBtn());
        chooser->PopupMenu2()->setListIndex(chooser->PopupMenu2()->findText(table));
        testutil::clickButton(chooser->nextBtn1());
    });
    answer.start(20);
    rec.ui.clear();
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Shown values")));
    const QStringList printed = print([](recordPrintSel &sel) { testutil::clickButton(sel.printAllBtn()); });
    answer.stop();
    EXPECT_EQ(printed.join(QLatin1Char('|')), QStringLiteral("007|2024-12-24 18:30:05|09:05:00"));
    // The records window lists the moment as the label prints it.
    EXPECT_EQ(listed, QStringList{QStringLiteral("2024-12-24 18:30:05")});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    odbcfilemaker::gmcc().reset();
    odbcfilemaker::gmDB().reset();
    testutil::sqlite3(file, QStringLiteral("DROP TABLE %1;").arg(table));
}

// The same layout's table gone from its ODBC source since it was chosen:
// the database's answer is said once, not followed by a CSV file's fault
// ("Error loading csv"), the records window closes and nothing is printed.
TEST_P(PrintRecords, AnOdbcTableGoneSinceItWasChosenIsSaidOnce)
{
    const QString dsn = testutil::env("HX_ODBC_DSN"), file = testutil::env("HX_ODBC_FILE");
    if (dsn.isEmpty() || file.isEmpty())
        HX_MISSING("the SQLite ODBC source is not configured");
    const QString table = QStringLiteral("gone%1").arg(QCoreApplication::applicationPid());
    testutil::sqlite3(file, QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1(code VARCHAR(10));"
                                           "INSERT INTO %1 VALUES ('007');")
                                .arg(table));
    ASSERT_TRUE(testutil::writeTemplate(
        QString(), "Codes",
        "<Label|T=10|L=10|A=1|D=8|W=80|H=40||ODBC|PW=210|PH=297|False|>\r<Title=Codes>\r<Header=0>\r</Header>\r"
        "<Text|X=2|Y=2|W=70|H=8|Data=DBField(code)|Font=Arial|Size=12|Style=|Align=Left|>\r"
        "<Footer=0>\r</Footer>\r"));
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *chooser = qobject_cast<ODBCSelect *>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible())
            return;
        chooser->PopupMenu1()->setListIndex(chooser->PopupMenu1()->findText(dsn));
        testutil::clickButton(chooser->nextBtn());
        chooser->PopupMenu2()->setListIndex(chooser->PopupMenu2()->findText(table));
        testutil::clickButton(chooser->nextBtn1());
    });
    answer.start(20);
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Codes")));
    answer.stop();
    testutil::sqlite3(file, QStringLiteral("DROP TABLE %1;").arg(table));
    rec.ui.clear();
    EXPECT_EQ(print([](recordPrintSel &sel) { testutil::clickButton(sel.cancelBtn()); }), QStringList{"no job"});
    ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join("\n---\n").toStdString();
    EXPECT_TRUE(rec.ui.messages().first().startsWith("DB Error: ")) << rec.ui.messages().first().toStdString();
    EXPECT_TRUE(rec.ui.messages().first().contains("no such table: " + table)) << rec.ui.messages().first().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    odbcfilemaker::gmcc().reset();
    odbcfilemaker::gmDB().reset();
}

// A report of the items out with each one's fine, printed from the label
// page: every label shows its own loan's fine (each unit of a loan of
// several units fined), and the run reads the loans
// on one connection for the whole report, not on a connection of its own
// for each label (on the server, one report of a few hundred items used up
// its connections).
TEST_P(PrintRecords, AReportOfFinesReadsTheLoansOnOneConnection)
{
    setPref("fineamount", "0.5");
    setPref("fineperiod", "1");
    addUser("U1");
    constexpr int kItems = 40;
    QStringList expected;
    std::map<std::string, int> opened;
    for (int i = 0; i < kItems; ++i) {
        const QString id = QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0'));
        const int late = 1 + i % 5; // the clock stands on 2026-03-10
        const QString due = QDate(2026, 3, 10).addDays(-late).toString(QStringLiteral("yyyy-MM-dd"));
        addItem(id, "OUT", "1", "U1");
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = ? WHERE itemfield0 = ?", {due, id}));
        const int units = i % 3 == 0 ? 3 : 1;
        addLoan(id, "U1", units, due);
        expected << id + QStringLiteral(" fine ") + QString::number(0.5 * late * units);
    }
    // The connections a print of the report opens, its text given.
    const auto printOf = [&](const char *name, const char *text, QStringList &printed) {
        ASSERT_TRUE(testutil::writeTemplate(
            QString(), name,
            QByteArray("<Label|T=10|L=10|A=1|D=8|W=60|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|"
                       "PW=210|PH=297|False|>\r<Title=") +
                name + ">\r<Header=0>\r</Header>\r<Text|X=2|Y=2|W=50|H=8|Data=" + text +
                "|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r"));
        ASSERT_TRUE(app::runLayoutChoice(34, QString::fromLatin1(name)));
        const int before = testutil::connectionsOpened();
        printed = print([](recordPrintSel &sel) { testutil::clickButton(sel.printAllBtn()); });
        opened[name] = testutil::connectionsOpened() - before;
    };
    QStringList ids, fines;
    rec.ui.clear();
    ASSERT_NO_FATAL_FAILURE(printOf("Items", "[itemfield0]", ids));
    ASSERT_NO_FATAL_FAILURE(printOf("Fines", "[itemfield0]^ fine ^%/F%", fines));
    EXPECT_EQ(ids.size(), kItems);
    EXPECT_EQ(fines, expected);
    // One for the print's records and one for the page's own picture of
    // the first label, whatever the number of labels.
    EXPECT_LE(opened["Fines"], opened["Items"] + 2) << "connections opened by a report of " << kItems << " fines";
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// On the local files, which the user can find damaged.
class LocalPrintRecords : public PrintRecords {};

// The records window of a layout over the items, when the database fails
// it: the file damaged says so once, as its open does, and the window
// closes, having nothing to list; a query the database refuses says what
// the database said. Neither is a CSV file's fault ("Error loading csv"),
// nothing is printed, and the program goes on: with the file whole again
// the same print prints.
TEST_P(LocalPrintRecords, ADatabaseThatFailsTheRecordsWindowIsSaidAsTheDatabasesFault)
{
    addItem("A1", "IN", "1", "", "Drill");
    QList<int> quits;
    testutil::onQuit([&quits](int code) { quits << code; });
    const auto noQuitHandler = qScopeGuard([] {
        testutil::onQuit(nullptr);
        databaseutils::dontbackup = false;
    });
    const QString items = support.file(init::dbNames.itemsbase + ".hdb");
    const QByteArray good = testutil::readFile(items);
    const auto cancel = [](recordPrintSel &sel) { testutil::clickButton(sel.cancelBtn()); };

    ASSERT_NO_FATAL_FAILURE(choose("Shelf", "SELECT * FROM items ORDER BY itemfield0"));
    ASSERT_TRUE(testutil::writeFile(items, QByteArray(200, 'x') + good.mid(200)));
    QTest::qWait(20);
    rec.ui.clear();
    EXPECT_EQ(print(cancel), QStringList{"no job"});
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"The database " + init::dbNames.itemsbase +
                          " couldn't be opened. It is probably damaged. Restore from backup."});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(testutil::writeFile(items, good));

    // The items table's first page overwritten: the file opens, its
    // catalogue whole, and the database refuses the layout's query.
    ASSERT_NO_FATAL_FAILURE(choose("Shelf", "SELECT * FROM items ORDER BY itemfield0"));
    const int root = testutil::sqlite3(items, "SELECT rootpage FROM sqlite_master WHERE name = 'items'").trimmed().toInt();
    const int pageSize = testutil::sqlite3(items, "PRAGMA page_size").trimmed().toInt();
    ASSERT_GT(root, 1);
    QByteArray broken = good;
    broken.replace(qsizetype(root - 1) * pageSize, pageSize, QByteArray(pageSize, 'Z'));
    ASSERT_TRUE(testutil::writeFile(items, broken));
    QTest::qWait(20);
    rec.ui.clear();
    EXPECT_EQ(print(cancel), QStringList{"no job"});
    EXPECT_EQ(rec.ui.messages(), QStringList{"The records could not be read from the database " +
                                             init::dbNames.itemsbase +
                                             ": database disk image is malformed. Check the layout's query and the "
                                             "database, then try again."});
    ASSERT_TRUE(testutil::writeFile(items, good));

    ASSERT_NO_FATAL_FAILURE(choose("Shelf", "SELECT * FROM items ORDER BY itemfield0"));
    QTest::qWait(20);
    rec.ui.clear();
    EXPECT_EQ(print(), QStringList{"Drill"});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n---\n").toStdString();
    EXPECT_TRUE(quits.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Servers, PrintRecords, ::testing::Values(0, 1));
INSTANTIATE_TEST_SUITE_P(Local, LocalPrintRecords, ::testing::Values(0));

} // namespace
