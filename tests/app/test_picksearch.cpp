// A record picker search kept as the record lists' search, through the
// program's own wiring on SQLite and the live MariaDB: the record list and
// the print run run it again with its bound values and give the rows the
// picker gave; the print record selection window lists the statement the
// print run reads, with a search or a sort in force, so a chosen row is the
// row printed.
#include "records/booking_fixture.h"

#include "app/menucommands.h"
#include "app/partlinks.h"
#include "state/enginestate.h"
#include "db/layoutquery.h"
#include "layout/loader.h"
#include "layout/recordsource.h"
#include "layoutwin/recordprintsel.h"
#include "pickers/listwindow.h"
#include "print/printrun.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "records/recordrows.h"
#include "records/openlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include "support/celltyping.h"
#include "support/editorlayout.h"

namespace {

namespace pl = parselabels;

class ExportTo final : public printrun::Dialogs {
public:
    QString file;
    QString exportFile(int) override { return file; }
    bool printDialog(QPrinter &) override { return false; }
};

class PickSearch : public bookingtest::Databases, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        setUpDatabases(GetParam());
        app::installMenuCommands();
        app::linkParts();
        // The main window built after the links, as the program builds it:
        // its record list is the data-on-demand list.
        mainwin::destroyInstance();
        mainwin::instance();
        const QString templates = datastore::GetLabelTemplatesFolder();
        ASSERT_TRUE(QDir().mkpath(templates));
        const QString shipped = testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List";
        QFile::remove(QDir(templates).filePath("Item List"));
        ASSERT_TRUE(QFile::copy(shipped, QDir(templates).filePath("Item List")));
        dialogs.file = QDir(templates).filePath("out.csv");

        addItem("P1", "IN", "1", "", "O'Neil's drill");
        addItem("P2", "IN", "1", "", "Saw");
        addItem("P3", "IN", "1", "", "O'Neil's saw");
        addItem("P4", "IN", "1", "", "Back\\slash O'Neil");
        addItem("P5", "IN", "1", "", "100% O'Neil");
        // The layout printed: each record's id on a line of the export.
        layout = QDir(templates).filePath("Ids");
        ASSERT_TRUE(testutil::writeFile(layout, "<Label|T=10|L=10|A=1|D=1|W=60|H=30|select * from items|halvxitems|"
                                                "PW=210|PH=297|False|>\r<Vers=0>\r<Title=Ids>\r"
                                                "<Headings=Ids|Asset|Name|>\r<Header=0>\r</Header>\r"
                                                "<Text|X=2|Y=2|W=56|H=6|Data=[itemfield0]|Font=Arial|Size=10|Style=|"
                                                "Align=Left|>\r<Footer=0>\r</Footer>\r"));
    }
    void TearDown() override
    {
        if (pickers::ListWindow *p = pickers::ListWindow::current()) {
            p->close();
            delete p;
        }
        datastore::gsearch.clear();
        testutil::editorDocument().source.zOrderBy.clear();
        Databases::TearDown();
    }

    // The picker's search as a user types it, and the ids the picker lists.
    QStringList pickerSearch(const QString &text)
    {
        pickers::ListWindow *p = pickers::ListWindow::instance(nullptr);
        p->datalist = QStringLiteral("halvxitem");
        p->fill(QString());
        p->TextField1()->clear();
        testutil::typeKeys(p->TextField1(), text);
        EXPECT_EQ(p->TextField1()->text(), text);
        QTest::keyClick(p->TextField1(), Qt::Key_Return);
        QStringList ids;
        for (int r = 0; r < p->ListBox1()->ListCountDOD(); ++r)
            ids << p->rows()->id(r);
        // Closed as Escape closes it, without OK or Cancel.
        p->close();
        delete p;
        EXPECT_EQ(init::overlaylist, 0);
        return ids;
    }
    // The record list filled by its list print.
    QStringList recordList()
    {
        mainwin::main &w = mainwin::instance();
        pl::templist() = w.ListBox1();
        QString query;
        pl::printlabel(testutil::editorLayout(), nullptr, query, -3, 0, 0);
        QStringList ids;
        if (const auto rows = listrun::currentRows())
            for (int r = 0; r < rows->count(); ++r)
                ids << rows->id(r);
        return ids;
    }
    // The layout opened as the program opens it and exported by the
    // installed print run: one id a line.
    // The rows given are those chosen for the export job (none: every row).
    QStringList printed(bool open = true, const QList<int> &rows = {})
    {
        if (open) {
            pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, layout);
            pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, layout, false);
        }
        QFile::remove(dialogs.file);
        if (rows.isEmpty()) {
            QString query;
            printrun::run(testutil::editorLayout(), testutil::editorLayout().run, nullptr, query, -2, 0, 0, nullptr,
                          dialogs);
        } else {
            label::PrintJob job = printrun::jobFromEntries(testutil::editorDocument(), parselabels::shownRecord(testutil::editorLayout().run));
            job.selection = rows;
            job.target.kind = label::PrintTarget::Kind::CommaExport;
            job.target.path = dialogs.file;
            printrun::showFaults(printrun::printJob(testutil::editorLayout(), job));
        }
        QStringList ids = QString::fromUtf8(testutil::readFile(dialogs.file)).split('\r', Qt::SkipEmptyParts);
        for (QString &id : ids)
            id = id.trimmed();
        return ids;
    }

    ExportTo dialogs;
    QString layout;
};

TEST_P(PickSearch, ThePickersSearchIsRunAgainByTheRecordListAndThePrint)
{
    const struct {
        const char *typed;
        QStringList ids;
    } cases[] = {
        {"O'Neil", {"P1", "P3", "P4", "P5"}},
        {"zz\\' or 1=1 -- ", {}},
        {"k\\s", {"P4"}},
        {"0_%", {"P5"}},
        {"S_w", {"P2", "P3"}},
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(pickerSearch(typed), c.ids) << c.typed;
        EXPECT_FALSE(datastore::gsearch.sql.contains(typed)) << c.typed;
        if (c.ids.isEmpty())
            continue; // nothing listed leaves the record list as it was
        EXPECT_EQ(recordList(), c.ids) << c.typed;
        EXPECT_EQ(printed(), c.ids) << c.typed;
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// Names beyond ASCII typed into the picker's search (the booking page's
// look-up by name opens it) in another letter case, or with their accents
// as combining marks, find their records; so does the text typed composed
// for a record stored with combining marks. The list sorted by a name
// column puts the names in the order of words.
TEST_P(PickSearch, NamesBeyondAsciiAreFoundInAnyCaseAndEitherFormAndSortedAsWords)
{
    const auto decomposed = [](const char *text) {
        return QString::fromUtf8(text).normalized(QString::NormalizationForm_D);
    };
    addItem("P6", "IN", "1", "", "José Müller");
    addItem("P7", "IN", "1", "", decomposed("Ελένη lamp"));
    addItem("P8", "IN", "1", "", "Дмитрий saw");
    const struct {
        QString typed;
        QStringList ids;
    } cases[] = {
        {"JOSÉ", {"P6"}},
        {decomposed("müller"), {"P6"}},
        {"ελένη", {"P7"}},
        {"дМИТРИЙ", {"P8"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pickerSearch(c.typed), c.ids) << c.typed.toStdString();

    // The whole list sorted by a click on its Description heading: the
    // names in the order of words, "Émile" among the E's.
    addItem("P9", "IN", "1", "", "Émile");
    pickers::ListWindow *p = pickers::ListWindow::instance(nullptr);
    p->datalist = QStringLiteral("halvxitem");
    p->fill(QString());
    p->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p, 3000));
    ASSERT_EQ(p->ListBox1()->horizontalHeaderItem(1)->text(), "Description");
    QHeaderView *header = p->ListBox1()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 20, header->height() / 2));
    QStringList ids;
    for (int r = 0; r < p->ListBox1()->ListCountDOD(); ++r)
        ids << p->ListBox1()->Cell(r, 0);
    EXPECT_EQ(ids, (QStringList{"P5", "P4", "P9", "P6", "P1", "P3", "P2", "P7", "P8"}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// With a search and with a sort in force, the selection window lists the
// rows the print reads, in its order: the row chosen is the row printed.
TEST_P(PickSearch, TheSelectionWindowListsTheStatementThePrintReads)
{
    // The window over the current layout: the ids it lists, and the ids
    // printed after the second listed row is chosen.
    const auto chooseSecond = [&](QStringList &listed, QStringList &out) {
        testutil::editorDocument().source.iscsv = 0;
        recordPrintSel w(testutil::editorLayout());
        w.Event_Open();
        for (int r = 0; r < w.model()->rowCount(); ++r)
            listed << w.model()->index(r, 0).data().toString().trimmed();
        ASSERT_GE(w.model()->rowCount(), 2) << listed.join(',').toStdString();
        w.recordsTbl()->selectionModel()->select(w.model()->index(1, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w.printBtn_Action();
        ASSERT_EQ(w.retVal, 1);
        out = printed(false, QList<int>(w.retRows.begin(), w.retRows.end()));
    };

    // A search: the picker's.
    ASSERT_EQ(pickerSearch("O'Neil"), (QStringList{"P1", "P3", "P4", "P5"}));
    pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, layout);
    pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, layout, false);
    QStringList listed, out;
    chooseSecond(listed, out);
    EXPECT_EQ(listed, (QStringList{"P1", "P3", "P4", "P5"}));
    EXPECT_EQ(out, QStringList{"P3"});

    // A sort of the record list, descending by id, and no search.
    datastore::gsearch.clear();
    const databaseutils::DbHandle items = databaseutils::dbopen(init::dbNames.itemsbase);
    testutil::editorDocument().source.zOrderBy =
        listrun::sortClause("itemfield0", false, true, databaseutils::sqlServerOf(items), items);
    listed.clear();
    out.clear();
    chooseSecond(listed, out);
    EXPECT_EQ(listed, (QStringList{"P5", "P4", "P3", "P2", "P1"}));
    EXPECT_EQ(out, QStringList{"P4"});
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, PickSearch, ::testing::Values(0, 1, 2), testutil::serverName);

} // namespace
