// Which records a label print takes: the value typed into the layout's
// print-time list, or the one it shows when the layout is chosen again,
// selects them on the label page, and the shown record's label prints that
// record once; on SQLite files and on the live MariaDB
// server, onto the private scheduler's captured raw queue "hxraw", read back
// with pdftotext.
#include "wiredpages.h"

#include "layout/templates.h"
#include "layoutwin/librarywindows.h"
#include "layoutwin/recordprintsel.h"
#include "pages/editor/editorpage.h"
#include "pages/editor/layoutcommands.h"
#include "sidebar/printtimelist.h"
#include "sidebar/sidebarcontainer.h"
#include "support/celltyping.h"
#include "support/cupsjobs.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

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
    // in its table, its rows' first cells kept in `listed`); the words
    // printed, in order, or "no job".
    QStringList print()
    {
        listed.clear();
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            if (auto *sel = qobject_cast<recordPrintSel *>(QApplication::activeModalWidget())) {
                const QAbstractItemModel *rows = sel->recordsTbl()->model();
                for (int r = 0; r < rows->rowCount(); ++r)
                    listed << rows->index(r, 0).data().toString();
                sel->recordsTbl()->setFocus();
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

INSTANTIATE_TEST_SUITE_P(Servers, PrintRecords, ::testing::Values(0, 1));

} // namespace
