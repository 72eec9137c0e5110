// The import wizard driven through the program's own wiring: its buttons
// pushed, its menus chosen, real CSV, tab and ".txt" files previewed.
#include "wiredpages.h"

#include "app/App.h"
#include "app/menucommands.h"
#include "app/navigation.h"
#include "app/partlinks.h"
#include "db/databaseutils.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "personality/importmapping.h"
#include "support/testutil.h"
#include "startpages/importwizard.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"

#include <QFile>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace {

class ImportWizard : public apptest::WiredImport {
protected:
    void prepare() override
    {
        startpages::openImportWizard("items");
        rec.ui.clear();
    }
    void choose(const QString &path)
    {
        chooser.path = path;
        w().Box4(19)->push();
    }
    QStringList values()
    {
        QStringList out;
        for (int r = 0; r < w().ListBox5()->rowCount(); ++r)
            if (w().ListBox5()->Cell(r, 0) != "-Blank Line-")
                out << w().ListBox5()->Cell(r, 0);
        return out;
    }
    int blankLines()
    {
        int n = 0;
        for (int r = 0; r < w().ListBox5()->rowCount(); ++r)
            n += w().ListBox5()->Cell(r, 0) == "-Blank Line-" && w().ListBox5()->Cell(r, 1) == "B";
        return n;
    }
};

TEST_F(ImportWizard, AFileMustBeChosenFirst)
{
    EXPECT_EQ(w().TabPanel1()->value(), 6);
    EXPECT_EQ(w().PagePanel2()->value(), 0);
    EXPECT_EQ(w().Toplabel()->text(), "Item Data Import Instructions");
    EXPECT_FALSE(w().BevelButton1(14)->isEnabled());
    ASSERT_EQ(w().PopupMenu1()->count(), 2);
    w().PopupMenu1()->setListIndex(1);
    EXPECT_EQ(rec.ui.messages(), QStringList{"Select a file first"});
    EXPECT_EQ(w().PopupMenu1()->listIndex(), 0);
    // Stepping and importing do nothing without a file.
    w().Box4(21)->push();
    EXPECT_EQ(w().ListBox5()->rowCount(), 0);
    chooser.path.clear();
    w().Box4(19)->push(); // cancelled
    EXPECT_FALSE(w().BevelButton1(14)->isEnabled());
}

TEST_F(ImportWizard, TheChosenFileIsPreviewedRecordByRecord)
{
    // CRLF line ends, a quoted comma and a doubled quote.
    choose(file("books.csv", "A1,\"Kettle, steel\",\"5\"\" pan\"\r\nA2,Lamp,\r\nA3,Desk,Oak\r\n"));
    EXPECT_TRUE(w().BevelButton1(14)->isEnabled());
    EXPECT_EQ(w().irecnum()->text(), "1");
    EXPECT_EQ(values(), QStringList({"A1", "Kettle, steel", "5\" pan"}));
    EXPECT_EQ(blankLines(), 40);
    w().Box4(21)->push();
    EXPECT_EQ(w().irecnum()->text(), "2");
    EXPECT_EQ(values(), QStringList({"A2", "Lamp", " "}));
    w().Box4(21)->push();
    w().Box4(21)->push(); // past the last record: stays on the last
    EXPECT_EQ(w().irecnum()->text(), "3");
    EXPECT_EQ(values().first(), "A3");
    for (int i = 0; i < 4; ++i)
        w().Box4(20)->push(); // not below the first
    EXPECT_EQ(w().irecnum()->text(), "1");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

    // Next, Back and Cancel walk the steps.
    w().BevelButton1(14)->push();
    EXPECT_EQ(w().PagePanel2()->value(), 1);
    w().BevelButton1(15)->push();
    EXPECT_EQ(w().PagePanel2()->value(), 2);
    w().BevelButton1(18)->push();
    EXPECT_EQ(w().PagePanel2()->value(), 1);
    w().BevelButton1(12)->push();
    EXPECT_EQ(w().Toplabel()->text(), "Main Menu");
}

// A record longer than the ones shown before it brings its extra columns
// in after the others, one after another and before the blank lines, and
// keeps them there when a shorter record is shown again: each stands
// against the field the import gives it.
TEST_F(ImportWizard, ALongerRecordsExtraColumnsFollowOneAnother)
{
    choose(file("rooms.csv", "L1,Hall\r\nL2,Store,B,1,R\r\nL3,Attic\r\n"));
    auto columns = [this] {
        QStringList out;
        for (int r = 0; r < 7 && r < w().ListBox5()->rowCount(); ++r)
            out << w().ListBox5()->Cell(r, 1);
        return out;
    };
    const struct {
        const char *shown;
        int by;  // ">>" pushed (1) or "<<" (-1)
        QStringList column, value;
    } steps[] = {
        {"the first record", 0, {"1", "2", "B", "B", "B", "B", "B"}, {"L1", "Hall"}},
        {"the longer second", 1, {"1", "2", "3", "4", "5", "B", "B"}, {"L2", "Store", "B", "1", "R"}},
        {"the shorter third", 1, {"1", "2", "3", "4", "5", "B", "B"}, {"L3", "Attic", " ", " ", " "}},
        {"the first again", -2, {"1", "2", "3", "4", "5", "B", "B"}, {"L1", "Hall", " ", " ", " "}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.shown);
        for (int i = 0; i < std::abs(s.by); ++i)
            w().Box4(s.by > 0 ? 21 : 20)->push();
        EXPECT_EQ(columns(), s.column);
        EXPECT_EQ(values(), s.value);
        EXPECT_EQ(blankLines(), 40);
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

TEST_F(ImportWizard, ATabFileIsConvertedWhenChosenWhileTabIsSelected)
{
    const QString first = file("first.csv", "F1\tone\r\n");
    const QString second = file("second.txt", "S1\ttwo, \"quoted\"\n");
    choose(first);
    EXPECT_EQ(values(), QStringList{"F1\tone"}); // read as comma separated: one value
    w().PopupMenu1()->setListIndex(1);
    EXPECT_EQ(values(), QStringList({"F1", "one"}));
    // A second file chosen while "Tab Seperated" stays selected is shown,
    // not the converted copy of the first.
    choose(second);
    EXPECT_EQ(values(), QStringList({"S1", "two, \"quoted\""}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// "Tab Seperated" left chosen from the import before, and a comma-separated
// file chosen under it: no line holds a tab, and each whole line would be
// one value, stored as a record's id. The user is told so, and how to put
// it right, when the file is chosen and when the type is changed to tab;
// a real tab file, and a comma file under "CSV - Comma Seperated", are
// previewed without a word. Clicks and keys go to the wizard's controls.
TEST_F(ImportWizard, ACommaFileUnderTabSeparatedIsSaid)
{
    const QString tools = file("tools.csv", "T100,Hammer,Stanley\r\nT101,Saw,Bahco\r\n");
    const QString tabbed = file("tabbed.txt", "P1\tPaul\r\n");
    const QString said = "No line of \"tools.csv\" holds a tab, so each line would be imported as one value "
                         "(choose \"CSV - Comma Seperated\" for a comma separated file).";
    // The import before: a tab file, "Tab Seperated" chosen for it.
    chooser.path = tabbed;
    QTest::mouseClick(w().Box4(19), Qt::LeftButton, {}, QPoint(5, 5));
    rec.ui.clear();
    QTest::keyClick(w().PopupMenu1(), Qt::Key_Down);
    ASSERT_EQ(w().PopupMenu1()->currentText(), "Tab Seperated");
    EXPECT_EQ(values(), QStringList({"P1", "Paul"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    // The comma file chosen while it stays chosen.
    chooser.path = tools;
    QTest::mouseClick(w().Box4(19), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(values(), QStringList{"T100,Hammer,Stanley"});
    EXPECT_EQ(rec.ui.messages(), QStringList{said});
    // Put right: comma separated, the file shown again in its three
    // values, nothing said.
    rec.ui.clear();
    QTest::keyClick(w().PopupMenu1(), Qt::Key_Up);
    ASSERT_EQ(w().PopupMenu1()->currentText(), "CSV - Comma Seperated");
    EXPECT_EQ(values(), QStringList({"T100", "Hammer", "Stanley"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    // The type changed to tab with the comma file chosen.
    QTest::keyClick(w().PopupMenu1(), Qt::Key_Down);
    EXPECT_EQ(rec.ui.messages(), QStringList{said});
    // Put right again and imported: each record in its fields.
    QTest::keyClick(w().PopupMenu1(), Qt::Key_Up);
    rec.ui.clear();
    QTest::mouseClick(w().BevelButton1(17), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.itemsbase,
                   "SELECT itemfield0, itemfield1 FROM items WHERE itemfield0 NOT IN ('*****') ORDER BY itemfield0"),
              QStringList({"T100|Hammer", "T101|Saw"}));
}

TEST_F(ImportWizard, AnEmptyPreviewSaysWhy)
{
    const QString failing = dir.filePath("failing.csv");
    ASSERT_TRUE(QFile::link("/proc/self/mem", failing));
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {file("empty.csv", ""), "No records could be read from \"empty.csv\": the file is empty."},
        {file("list.txt", "a,b\n"), "Only files ending in \".csv\" are read as comma separated, and \"list.txt\" does "
                                   "not (choose \"Tab Seperated\" for a tab separated file)."},
        {dir.filePath("gone.csv"), "The file \"gone.csv\" could not be read."},
        // On a disk that fails as it is read (/proc/self/mem fails so).
        {failing, "The file \"failing.csv\" could not be read (Input/output error)."},
    };
    for (const auto &c : cases) {
        rec.ui.clear();
        choose(c.path);
        EXPECT_EQ(rec.ui.lastMessage(), c.message) << c.path.toStdString();
    }
}

// A spreadsheet program's own workbook chosen on step 1 (a real .xlsx, an
// .xls by its first bytes) or another file that is no text: the user is
// told at once what to do, nothing is previewed, "Tab Seperated" chosen
// afterwards converts nothing (the copy the import reads keeps what it
// held) and goes back, and Import stores nothing. Clicks and keys go to
// the wizard's own controls.
TEST_F(ImportWizard, AWorkbookOrOtherNoTextIsRefusedWithWhatToDo)
{
    const QString xlsx = dir.filePath("people.xlsx");
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"),
                             QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook()\n"
                                            "wb.active.append(['W1', 'Tripod'])\nwb.save(sys.argv[1])"),
                             xlsx},
                            nullptr, &err),
              0)
        << err.toStdString();
    const QString workbook = QStringLiteral("\"%1\" is a spreadsheet workbook, not a text file. Save it from your "
                                            "spreadsheet program as CSV (comma separated) and choose that file.");
    const struct {
        QString path, message;
    } cases[] = {
        {xlsx, workbook.arg("people.xlsx")},
        {file("old.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0W1,Tripod\r\n", 20)), workbook.arg("old.xls")},
        {file("photo.csv", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)),
         "\"photo.csv\" is not a text file. Choose a comma or tab separated text file."},
    };
    const QByteArray before = "earlier,copy\r\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        {
            QFile copy(importstuff::tempCsvPath());
            ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
            copy.write(before);
        }
        startpages::openImportWizard("items");
        w().PopupMenu1()->setListIndex(0);
        w().ListBox5()->setRowCount(0);
        rec.ui.clear();
        chooser.path = c.path;
        QTest::mouseClick(w().Box4(19), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(rec.ui.messages(), QStringList{c.message});
        EXPECT_EQ(w().ListBox5()->rowCount(), 0);
        rec.ui.clear();
        QTest::keyClick(w().PopupMenu1(), Qt::Key_Down);  // "Tab Seperated"
        EXPECT_EQ(rec.ui.messages(), QStringList{c.message});
        EXPECT_EQ(w().PopupMenu1()->listIndex(), 0);
        EXPECT_EQ(w().ListBox5()->rowCount(), 0);
        QFile copy(importstuff::tempCsvPath());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), before);
        rec.ui.clear();
        QTest::mouseClick(w().BevelButton1(17), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT count(*) FROM items WHERE itemfield0 NOT IN ('*****')"),
                  QStringList{"0"});
    }
}

TEST_F(ImportWizard, TheOneScrollBarMovesBothLists)
{
    QByteArray row;
    for (int i = 0; i < 60; ++i)
        row += "v" + QByteArray::number(i) + ",";
    choose(file("wide.csv", row + "\n"));
    // More fields than the list shows at once (a long personality).
    while (w().ListBox8()->rowCount() < 60)
        w().ListBox8()->AddRow(QStringList{"Extra", "99"});
    w().PagePanel2()->setValue(1);
    w().show();
    QCoreApplication::processEvents();
    w().ScrollBar1()->setValue(20);
    EXPECT_EQ(w().ListBox8()->rowAt(0), 20);
    EXPECT_EQ(w().ListBox5()->rowAt(0), 20);
}

// Step 2 for each kind, its scroll bar stepped down with the arrow key to
// its end: wherever it stands, each list shows whole rows only (none cut at
// the bottom) and row r of the fields stands level with row r of the values
// while there are fields; on the way every field has shown whole.
TEST_F(ImportWizard, EveryFieldShowsWholeAndLevelWithItsValue)
{
    for (const char *kind : {"items", "users", "locations"}) {
        startpages::openImportWizard(kind);
        choose(file("tools.csv", "T100,Hammer,Tool\r\nT101,Saw,Tool\r\n"));
        w().BevelButton1(14)->push(); // Next
        ASSERT_EQ(w().PagePanel2()->value(), 1) << kind;
        w().show();
        QCoreApplication::processEvents();
        kinds::Listbox *fields = w().ListBox8();
        kinds::Listbox *values = w().ListBox5();
        ASSERT_GT(fields->rowCount(), 0) << kind;
        QSet<int> seen;
        QScrollBar *bar = w().ScrollBar1();
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Home);
        for (int step = 0; step <= bar->maximum(); ++step) {
            QCoreApplication::processEvents();
            const std::string at = std::string(kind) + " at " + std::to_string(bar->value());
            for (kinds::Listbox *list : {fields, values})
                for (int r = 0; r < list->rowCount(); ++r) {
                    const QRect row = list->visualRect(list->model()->index(r, 0));
                    const bool whole = row.top() >= 0 && row.bottom() < list->viewport()->height();
                    const bool out = row.bottom() < 0 || row.top() >= list->viewport()->height();
                    EXPECT_TRUE(whole || out) << at << ": " << list->objectName().toStdString() << " row " << r
                                              << " cut at " << row.top() << ".." << row.bottom();
                    if (list == fields && whole)
                        seen.insert(r);
                }
            const int top = fields->rowAt(0);
            EXPECT_EQ(values->rowAt(0), top) << at;
            EXPECT_EQ(values->visualRect(values->model()->index(top, 0)).top(),
                      fields->visualRect(fields->model()->index(top, 0)).top())
                << at;
            if (seen.contains(fields->rowCount() - 1))
                break;
            QTest::keyClick(bar, Qt::Key_Down);
        }
        EXPECT_EQ(seen.size(), fields->rowCount()) << kind;
    }
}

TEST_F(ImportWizard, TheSeparatorsAreABlackLineOverAWhiteOne)
{
    for (Canvas *separator : {w().Seperator(), w().Seperator1(), w().Seperator2()}) {
        QImage img(separator->size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        separator->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int x : {0, 500, separator->width() - 1}) {
            // 70 % transparent: an alpha of about 0.3 x 255.
            EXPECT_EQ(QColor::fromRgba(img.pixel(x, 0)).rgb(), qRgb(0, 0, 0)) << x;
            EXPECT_EQ(QColor::fromRgba(img.pixel(x, 1)).rgb(), qRgb(255, 255, 255)) << x;
            for (int y : {0, 1})
                EXPECT_NEAR(qAlpha(img.pixel(x, y)), 76, 1) << x << " " << y;
            EXPECT_EQ(qAlpha(img.pixel(x, 2)), 0) << x;
        }
    }
}

TEST_F(ImportWizard, TheKindIsTheOneTheWizardWasOpenedFor)
{
    // Words that begin alike ("Book", "Booker") no longer decide the kind.
    init::data1title = "book";
    init::data2title = "booker";
    startpages::openImportWizard("users");
    EXPECT_EQ(w().Toplabel()->text(), "Booker Data Import Instructions");
    EXPECT_EQ(startpages::importKind(), "users");
    EXPECT_FALSE(w().PopupMenu10()->isVisibleTo(w().content()));
    w().BevelButton1(17)->push();
    EXPECT_EQ(rec.ui.messages(), QStringList{"Import cancelled no file chosen"});
    choose(file("people.csv", "U9,Ann\n"));
    rec.ui.clear();
    w().BevelButton1(17)->push();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    // Into the users, not the items.
    EXPECT_EQ(rows(init::dbNames.userbase, "SELECT userfield0, userfield1 FROM users WHERE userfield0 = 'U9'"),
              QStringList{"U9|Ann"});
    EXPECT_EQ(count(init::dbNames.itemsbase, "items"), 0);
}

} // namespace

namespace {

TEST_F(ImportWizard, EveryOpenerOpensTheWizardForAKind)
{
    // The main menu's Import (code 9) and the application menu's command.
    for (const auto &open : {std::function<void()>([] { mainwin::dobuttons(9); }),
                             std::function<void()>([] { App::menuCommand(QStringLiteral("NavigationImport")); })}) {
        startpages::openImportWizard("users");
        w().MenuButton()->push();
        open();
        EXPECT_EQ(w().TabPanel1()->value(), 6);
        EXPECT_EQ(startpages::importKind(), "items");
        EXPECT_EQ(w().Toplabel()->text(), "Item Data Import Instructions");
        EXPECT_GT(w().ListBox8()->rowCount(), 20);
    }
    // The layout options' report command opens the report wizard.
    app::menuparts()->doeditlayouts(30, QStringLiteral("Create or Edit QuickReport/Label"));
    EXPECT_EQ(w().TabPanel1()->value(), 12);
    EXPECT_EQ(w().Toplabel()->text(), "QuickReport Editor");
    EXPECT_EQ(w().PopupMenu4()->count(), 3);
}

} // namespace

namespace {

// The window as start-up opens it, the import wizard not opened yet.
class ImportWizardFirstShown : public apptest::WiredImport {};

// The wizard's page and the report wizard's are not made while the window
// opens; the application menu's Import command makes the page as it
// shows, with its controls opened (their menus filled) and handled.
TEST_F(ImportWizardFirstShown, ThePageIsMadeWhenTheMenuFirstShowsIt)
{
    mainwin::main &m = w();
    for (const char *name : {"PagePanel2", "PopupMenu1", "ListBox8", "PagePanel1", "PopupMenu4"}) {
        EXPECT_EQ(m.madeControl(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_TRUE(m.isHeldBack(QString::fromLatin1(name))) << name;
    }
    EXPECT_TRUE(m.catalogueHas(QStringLiteral("PopupMenu1"), QStringLiteral("Change")));
    // The application menu's Import command.
    App::menuCommand(QStringLiteral("NavigationImport"));
    ASSERT_EQ(m.TabPanel1()->value(), 6);
    ASSERT_NE(m.madeControl(QStringLiteral("PagePanel2")), nullptr);
    EXPECT_EQ(startpages::importKind(), "items");
    EXPECT_EQ(m.Toplabel()->text(), "Item Data Import Instructions");
    EXPECT_EQ(m.PagePanel2()->value(), 0);
    EXPECT_TRUE(m.PagePanel2()->isVisibleTo(m.content()));
    EXPECT_GT(m.ListBox8()->rowCount(), 20);
    EXPECT_FALSE(m.BevelButton1(14)->isEnabled());
    // Its type menu was filled by its Open and its Change is handled.
    rec.ui.clear();
    ASSERT_EQ(m.PopupMenu1()->count(), 2);
    m.PopupMenu1()->setListIndex(1);
    EXPECT_EQ(rec.ui.messages(), QStringList{"Select a file first"});
    // Every control of the catalogue is still the window's, once.
    EXPECT_EQ(m.controlCount(), 716);
    EXPECT_TRUE(m.buildIssues().isEmpty()) << m.buildIssues().join('\n').toStdString();
}

} // namespace

namespace {

// A spreadsheet's "Unicode Text" (UTF-16 with its byte order mark, tab
// separated, CR LF) is previewed and imported as its text, accents and all,
// not refused as a binary file for the zero bytes of its characters.
TEST_F(ImportWizard, ASpreadsheetsUnicodeTextIsPreviewedAndStored)
{
    kinds::Listbox *fields = w().ListBox8();
    ASSERT_NE(fields, nullptr);
    QStringList line(fields->rowCount());
    int location = -1;
    for (int r = 0; r < fields->rowCount(); ++r)
        if (fields->Cell(r, 0) == "Location")
            location = r;
    ASSERT_GT(location, 0);
    line[0] = "Z9";
    line[location] = "Café crème €";
    const QString text = line.join('\t') + "\r\n";
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        QByteArray bytes(little ? "\xFF\xFE" : "\xFE\xFF");
        for (const QChar c : text) {
            const char low = char(c.unicode() & 0xff), high = char(c.unicode() >> 8);
            bytes.append(little ? low : high).append(little ? high : low);
        }
        choose(file(little ? "unicode-le.txt" : "unicode-be.txt", bytes));
        w().PopupMenu1()->setListIndex(1);  // "Tab Seperated"
        EXPECT_TRUE(values().contains("Café crème €")) << values().join('|').toStdString();
        EXPECT_EQ(values().value(0), "Z9");
        rec.ui.clear();
        w().BevelButton1(17)->push();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield35 FROM items WHERE itemfield0 = 'Z9'"),
                  QStringList{"Café crème €"});
        exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 = 'Z9'");
        startpages::openImportWizard("items");
    }
}

// A file whose columns face the field list's rows one for one: each column
// is stored in the field its row's caption stands beside on the details
// page. A user's column facing "Email" is the address the reminders mail
// and the one facing "Notes" the notes; an item's column facing "Units In
// Stock" is the units in stock the bookings count, "Location" the location
// and "Reorder Level" the re-order level. The purchase date the
// depreciation is reckoned from has its row and is read as the due dates
// are: a count of seconds is its day in the system's form, a day written
// with a month's name is stored year first.
TEST_F(ImportWizard, EachColumnIsStoredInTheFieldItsRowIsCaptionedFor)
{
    const QString purchased = QLocale::system().toString(QDate(2024, 3, 15), QLocale::ShortFormat);
    const QByteArray seconds = QByteArray::number(databaseutils::totalseconds(QDate(2024, 3, 15), 0, 0, 0));
    const struct {
        const char *kind, *id;
        std::vector<std::pair<const char *, const char *>> cells; // the row's caption, the column's value
        QString base;
        const char *query;
        QString stored;
    } cases[] = {
        {"users", "U7", {{"Mobile", "07700 900123"}, {"Email", "ann@example.com"}, {"Notes", "Likes tea"}},
         init::dbNames.userbase, "SELECT userfield13, userfield18, userfield19, userfield20 FROM users WHERE userfield0 = 'U7'",
         "07700 900123||ann@example.com|Likes tea"},
        {"items", "S7", {{"Units In Stock", "12"}, {"Location", "Bay 4"}, {"Reorder Level", "3"}}, init::dbNames.itemsbase,
         "SELECT itemfield29, itemfield35, itemfield15 FROM items WHERE itemfield0 = 'S7'", "12|Bay 4|3"},
        {"items", "S8", {{"Purchase Date", "15-Mar-2024"}, {"Serial Number", "SN-1"}}, init::dbNames.itemsbase,
         "SELECT itemfield34, itemfield5 FROM items WHERE itemfield0 = 'S8'", "2024-03-15|SN-1"},
        {"items", "S9", {{"Purchase Date", seconds.constData()}}, init::dbNames.itemsbase,
         "SELECT itemfield34 FROM items WHERE itemfield0 = 'S9'", purchased},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        startpages::openImportWizard(QLatin1String(c.kind));
        kinds::Listbox *fields = w().ListBox8();
        ASSERT_NE(fields, nullptr);
        QStringList captions;
        for (int r = 0; r < fields->rowCount(); ++r)
            captions << fields->Cell(r, 0);
        QStringList line(int(captions.size()));
        line[0] = QLatin1String(c.id);
        for (const auto &[caption, value] : c.cells) {
            const int row = int(captions.indexOf(QLatin1String(caption)));
            ASSERT_GT(row, 0) << caption << " in " << captions.join('|').toStdString();
            line[row] = QLatin1String(value);
        }
        choose(file(QLatin1String(c.kind) + ".csv", line.join(',').toUtf8() + "\n"));
        rec.ui.clear();
        w().BevelButton1(17)->push();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(rows(c.base, c.query), QStringList{c.stored});
    }
}

} // namespace
