// Importing records through the import wizard as the program wires it: real
// CSV and tab files chosen, the column map as the wizard shows it, the Import
// button pushed, the rows read back from SQLite files and the live MariaDB.
#include "wiredpages.h"

#include "app/App.h"
#include "app/menucommands.h"
#include "db/schema.h"
#include "mainwindow/lb_dataondemand.h"
#include "support/listlayout.h"
#include "app/partlinks.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "startpages/importwizard.h"
#include "records/dbimport.h"
#include "support/heldfile.h"
#include "support/heldkeys.h"
#include "state/yield.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/progresswindows.h"
#include "state/runstate.h"
#include "support/testutil.h"
#include "support/unwritable.h"
#include "support/mariadb.h"
#include "db/databaseutils.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

class Import : public apptest::WiredImport, public ::testing::WithParamInterface<int> {
protected:
    int backend() override { return GetParam(); }
    void prepare() override
    {
        init::mainscreen = 0;
        rec.ui.clear();
    }
    // Opens the wizard for a kind, chooses the file (tab separated when
    // asked), sets the options and pushes Import.
    void import(const QString &kind, const QString &path, bool tab = false, int padding = 0, bool skipFirst = false)
    {
        startpages::openImportWizard(kind);
        w().PopupMenu1()->setListIndex(0);
        w().PopupMenu3()->setListIndex(0);
        w().PopupMenu2()->setListIndex(0);
        w().CheckBox5()->setChecked(skipFirst);
        w().CheckBox8()->setChecked(false);
        chooser.path = path;
        w().Box4(19)->push();
        if (tab)
            w().PopupMenu1()->setListIndex(1);
        w().PopupMenu3()->setListIndex(padding == 0 ? 0 : padding - 1);
        // What the preview said is not the import's to answer for.
        rec.ui.clear();
        w().BevelButton1(17)->push();
    }
    QStringList items(const QString &columns = "itemfield0, itemfield1, itemfield2")
    {
        return rows(init::dbNames.itemsbase,
                    "SELECT " + columns + " FROM items WHERE itemfield0 <> '*****' ORDER BY itemfield0");
    }
};

TEST_P(Import, ACsvFileBecomesItemsAndASecondImportUpdatesThem)
{
    // UTF-8, quoted commas, doubled quotes, a single quote in an id, a line
    // end inside a quoted value (kept), CRLF, LF and CR line ends, a heading
    // line and a blank last line.
    const QByteArray csv = "Code,Name,Maker\r\n"
                           "A1,\"Kettle, steel\",Caf\xc3\xa9 M\xc3\xbcller\r\n"
                           "12'A,\"5\"\" pan\",\"two\r\nlines\"\n"
                           "A3,Desk,Oak\r"
                           "\r\n";
    import("items", file("items.csv", csv), false, 0, true);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items("itemfield0, itemfield1, itemfield2, itemfield36"),
              QStringList({"12'A|5\"\" pan|two\r\nlines|", "A1|Kettle, steel|Caf\u00e9 M\u00fcller|", "A3|Desk|Oak|"}));
    EXPECT_EQ(init::numitems, 3);
    EXPECT_EQ(w().TabPanel1()->value(), 0);
    EXPECT_EQ(datastore::import, 0);
    EXPECT_FALSE(rec.ui.progressOpen);

    // The same ids again: updated in place, no new rows, unmapped fields kept.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield5 = 'kept' WHERE itemfield0 = 'A1'"));
    import("items", file("again.csv", "A1,Kettle,Tefal\n12'A,Pan,\n"));
    EXPECT_EQ(items(), QStringList({"12'A|Pan|", "A1|Kettle|Tefal", "A3|Desk|Oak"}));
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield5 FROM items WHERE itemfield0 = 'A1'"), "kept");
    EXPECT_EQ(init::numitems, 3);
}

// The user's drag of a row of the file's preview: pressed on the row, let
// go over the row it goes before.
void dragRow(kinds::Listbox *list, int from, int to)
{
    QWidget *viewport = list->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, list->visualItemRect(list->item(from, 0)).center());
    const QPoint at = list->visualItemRect(list->item(to, 0)).center();
    QMimeData data;
    data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
}

// The preview's rows as "value=column" ("B" a blank line), up to the blank
// lines at the end.
QStringList lined(kinds::Listbox *list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->Cell(r, 0) + "=" + list->Cell(r, 1);
    while (!out.isEmpty() && out.last() == "-Blank Line-=B")
        out.removeLast();
    return out;
}

// A "-Blank Line-" dragged between the columns lines the file up with the
// fields; ">>" and "<<" show the other records in the same alignment, a
// shorter record with its missing column empty in its place, and the import
// stores every record by it.
TEST_P(Import, TheBlankLinesLineTheColumnsUpForEveryRecordShown)
{
    startpages::openImportWizard("items");
    w().PopupMenu1()->setListIndex(0);
    w().CheckBox5()->setChecked(false);
    chooser.path = file("lined.csv", "A1,Kettle,Steel\r\nA2,Lamp\r\nA3,Desk,Oak\r\n");
    w().Box4(19)->push();
    kinds::Listbox *preview = w().ListBox5();
    ASSERT_EQ(lined(preview), QStringList({"A1=1", "Kettle=2", "Steel=3"}));
    dragRow(preview, 3, 1);
    ASSERT_EQ(lined(preview), QStringList({"A1=1", "-Blank Line-=B", "Kettle=2", "Steel=3"}));
    w().Box4(21)->push(); // >>
    EXPECT_EQ(w().irecnum()->text(), "2");
    EXPECT_EQ(lined(preview), QStringList({"A2=1", "-Blank Line-=B", "Lamp=2", " =3"}));
    w().Box4(21)->push();
    EXPECT_EQ(lined(preview), QStringList({"A3=1", "-Blank Line-=B", "Desk=2", "Oak=3"}));
    w().Box4(20)->push(); // <<
    w().Box4(20)->push();
    EXPECT_EQ(w().irecnum()->text(), "1");
    EXPECT_EQ(lined(preview), QStringList({"A1=1", "-Blank Line-=B", "Kettle=2", "Steel=3"}));
    rec.ui.clear();
    w().BevelButton1(17)->push(); // Import
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items(), QStringList({"A1|NULL|Kettle", "A2|NULL|Lamp", "A3|NULL|Desk"}));
}

TEST_P(Import, NewItemsGetTheStatusAndStampsOfAnItemMadeOnThePage)
{
    import("items", file("new.csv", "N1,Drill\nN2,Saw\n"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QStringList got = items("itemfield0, itemfield7, itemfield13, itemfield14, itemfield28");
    ASSERT_EQ(got.size(), 2);
    for (const QString &row : got) {
        const QStringList f = row.split('|');
        ASSERT_EQ(f.size(), 6) << row.toStdString();
        EXPECT_EQ(f[1], "NEW") << row.toStdString();
        EXPECT_FALSE(f[2].isEmpty()) << row.toStdString();
        EXPECT_FALSE(f[3].isEmpty()) << row.toStdString();
        // The creation stamp is "date|time", as the page stores it.
        EXPECT_EQ(f[4] + "|" + f[5], f[2] + "|" + f[3]) << row.toStdString();
    }
    // A known item imported again keeps what its bookings made of it.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = 'OUT', itemfield13 = 'then' WHERE itemfield0 = 'N1'"));
    import("items", file("again.csv", "N1,Drill 2\n"));
    EXPECT_EQ(items("itemfield0, itemfield1, itemfield7, itemfield13").first(), "N1|Drill 2|OUT|then");
}

TEST_P(Import, UsersAndLocationsTakeTheirFieldsInMapOrderAndIdsArePadded)
{
    import("users", file("people.csv", "7,Mr,Lee,Ann\n12345,Ms,Kim,Bo\n"), false, 5);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.userbase, "SELECT userfield0, userfield1, userfield2, userfield3 FROM users "
                                   "WHERE userfield0 <> '*****' ORDER BY userfield0"),
              QStringList({"00007|Mr|Lee|Ann", "12345|Ms|Kim|Bo"}));
    EXPECT_EQ(init::numusers, 2);

    import("locations", file("rooms.csv", "R1,Lab,North\n,Empty id,\n"));
    EXPECT_EQ(rows(init::dbNames.locbase, "SELECT locfield0, locfield1, locfield2 FROM locations "
                                  "WHERE locfield0 <> '*****' ORDER BY locfield0"),
              QStringList({"R1|Lab|North"}));
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"1 of the 2 records read had nothing in column 1, the id column, and were not imported."});
}

// Ids longer than the padding asked for keep every digit but leading
// zeros: cut to the width, "10001" and "20001" would both be "0001", and
// the second record would be written over the first.
TEST_P(Import, IdsLongerThanThePaddingAreNotCutIntoOneAnother)
{
    const struct {
        const char *kind, *table, *columns;
    } cases[] = {{"items", "items", "itemfield0, itemfield1"},
                 {"users", "users", "userfield0, userfield1"},
                 {"locations", "locations", "locfield0, locfield1"}};
    for (const auto &c : cases) {
        import(c.kind, file("long-ids.csv", "10001,One\n20001,Two\n7,Three\nAB-123456,Four\n000123,Five\n"), false, 4);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << c.kind << rec.ui.messages().join("\n").toStdString();
        const QString base = c.table == QLatin1String("items")   ? init::dbNames.itemsbase
                             : c.table == QLatin1String("users") ? init::dbNames.userbase
                                                                 : init::dbNames.locbase;
        const QString id = QString(c.columns).section(',', 0, 0);
        EXPECT_EQ(rows(base, QStringLiteral("SELECT %1 FROM %2 WHERE %3 <> '*****' ORDER BY %3").arg(c.columns, c.table, id)),
                  QStringList({"0007|Three", "0123|Five", "10001|One", "20001|Two", "AB-123456|Four"}))
            << c.kind;
    }
    EXPECT_EQ(init::numitems, 5);
}

// Items whose id stands in another column than the first: a record whose id
// cell is empty is left out, and the run says how many were, instead of
// ending as if it had taken them all.
TEST_P(Import, RecordsLeftOutForAnEmptyIdAreCounted)
{
    startpages::openImportWizard("items");
    w().PopupMenu1()->setListIndex(0);
    w().PopupMenu3()->setListIndex(0);
    w().CheckBox5()->setChecked(true);
    chooser.path = file("second.csv", "Name,Code,Maker\nKettle,B1,Tefal\nLamp,,Ikea\nDesk,B3,Oak\nBin,  ,Elm\n");
    w().Box4(19)->push();
    // The code column dragged up against the id field.
    dragRow(w().ListBox5(), 1, 0);
    ASSERT_EQ(lined(w().ListBox5()), QStringList({"Code=2", "Name=1", "Maker=3"}));
    rec.ui.clear();
    w().BevelButton1(17)->push();
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"1 of the 4 records read had nothing in column 2, the id column, and were not imported."});
    // A cell of blanks is an id as it stands.
    EXPECT_EQ(items(), QStringList({"  |Bin|Elm", "B1|Kettle|Tefal", "B3|Desk|Oak"}));
    EXPECT_EQ(init::numitems, 3);
}

TEST_P(Import, ABlankIdRowGivesEveryRecordAnAutomaticId)
{
    setPref("serialdigits", 6);
    setPref("itemserialstart", "000041");
    setPref("itemprefix", "");
    setPref("itemsuffix", "");
    datastore::nextIds.item.body = "000041"; // as start-up reads it from the preferences
    startpages::openImportWizard("items");
    chooser.path = file("names.csv", "Lamp,Red\nChair,Blue\n");
    w().Box4(19)->push();
    // The user drags a blank row up against the id field.
    kinds::Listbox *map = w().ListBox5();
    const int rowsBefore = map->rowCount();
    for (int r = rowsBefore - 1; r >= 1; --r) {
        map->setCell(r, 0, map->Cell(r - 1, 0));
        map->setCell(r, 1, map->Cell(r - 1, 1));
    }
    map->setCell(0, 0, "-Blank Line-");
    map->setCell(0, 1, "B");
    w().BevelButton1(17)->push();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items(), QStringList({"000041|Lamp|Red", "000042|Chair|Blue"}));
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield2 FROM items WHERE itemfield0 = '*****'"), "000043");
}

// A blank id takes the next automatic id that no record has: an id the
// file gave an earlier row, or an item stored before, is passed over, so no
// record of the file is written over another.
TEST_P(Import, AutomaticIdsPassOverTheIdsRecordsAlreadyHave)
{
    setPref("serialdigits", 6);
    setPref("itemserialstart", "000041");
    setPref("itemprefix", "");
    setPref("itemsuffix", "");
    datastore::nextIds.item.body = "000041";
    addItem("000043", "IN", "", "", "Stored");
    import("items", file("mixed.csv", "000041,Lamp\n,Chair\n,Bin\n000046,Desk\n,Box\n,Tray\n"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items("itemfield0, itemfield1"),
              QStringList({"000041|Lamp", "000042|Chair", "000043|Stored", "000044|Bin", "000045|Box", "000046|Desk",
                           "000047|Tray"}));
    EXPECT_EQ(init::numitems, 7);
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield2 FROM items WHERE itemfield0 = '*****'"), "000048");
}

TEST_P(Import, ABadRowImportsNothing)
{
    addItem("OLD");
    const QString before = snapshot();
    // The id is in column 2; the third record has no second column.
    startpages::openImportWizard("items");
    chooser.path = file("short.csv", "x,B1,one\ny,B2,two\nz\nw,B4,four\n");
    w().Box4(19)->push();
    kinds::Listbox *map = w().ListBox5();
    map->setCell(0, 1, "2");
    map->setCell(1, 1, "3");
    map->setCell(2, 1, "B");
    w().BevelButton1(17)->push();
    EXPECT_EQ(rec.ui.messages(), QStringList{"The import stopped. Line 3 of the file: it has no column 2 for the id. "
                                             "Nothing was imported."});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(w().TabPanel1()->value(), 0);
    EXPECT_EQ(datastore::import, 0);
    EXPECT_FALSE(rec.ui.progressOpen);
}

// A value in quotes left open (text after its closing quote, or no
// closing quote at all) would run on over the commas and line ends after
// it and take the records there into itself: the run names its line and
// imports nothing, whether the records it would take end the file or stand
// before another quote, and also when it is the heading line.
TEST_P(Import, AValueInQuotesLeftOpenImportsNothing)
{
    addItem("OLD");
    const QString before = snapshot();
    const struct {
        const char *name;
        QByteArray bytes;
        bool skipFirst;
        int line;
    } cases[] = {
        {"text after the closing quote", "A1,Kettle,Oak\nA2,\"Best\" lamp,Ash\nA3,Desk,Pine\nA4,Bin,Elm\n", false, 2},
        {"text after the closing quote, another quote later",
         "A1,\"Best\" kettle,Oak\nA2,Lamp,Ash\nA3,\"Desk\",Pine\nA4,Bin,Elm\n", false, 1},
        {"no closing quote", "A1,Kettle,Oak\nA2,Lamp,\"Ash\nA3,Desk,Pine\n", false, 2},
        {"in the heading line", "Code,\"Name\" (short),Wood\nA1,Kettle,Oak\nA2,Lamp,Ash\n", true, 1},
    };
    for (const auto &c : cases) {
        import("items", file("open.csv", c.bytes), false, 0, c.skipFirst);
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{QStringLiteral("The import stopped. Line %1 of the file: a value in quotes is not closed "
                                             "where it ends (a quote inside a value in quotes is written twice: \"\"). "
                                             "Nothing was imported.")
                                  .arg(c.line)})
            << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
        EXPECT_EQ(datastore::import, 0) << c.name;
        EXPECT_FALSE(rec.ui.progressOpen) << c.name;
    }
}

TEST_P(Import, BadFilesAreRefusedWithAMessage)
{
    addItem("OLD");
    const QString before = snapshot();
    const QString moved = file("moved.csv", "M1,Moved\n");
    const struct {
        QString path;
        bool tab;
        QString message;
    } cases[] = {
        {file("empty.csv", ""), false, "No records could be read from \"empty.csv\". Nothing was imported."},
        {file("blank.csv", "\r\n\n"), false, "No records could be read from \"blank.csv\". Nothing was imported."},
        {file("picture.csv", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), false,
         "\"picture.csv\" is not a text file. Nothing was imported."},
        {file("list.txt", "T1,Text\n"), false,
         "Only files ending in \".csv\" are read as comma separated, and \"list.txt\" does not (choose \"Tab "
         "Seperated\" for a tab separated file). Nothing was imported."},
        {moved, false, "Import cancelled no file chosen"},
    };
    for (const auto &c : cases) {
        startpages::openImportWizard("items");
        w().PopupMenu1()->setListIndex(0);
        chooser.path = c.path;
        w().Box4(19)->push();
        if (c.path == moved)
            QFile::rename(moved, dir.filePath("elsewhere.csv"));
        rec.ui.clear();
        w().BevelButton1(17)->push();
        EXPECT_EQ(rec.ui.lastMessage(), c.message) << c.path.toStdString();
        EXPECT_EQ(snapshot(), before) << c.path.toStdString();
        EXPECT_EQ(datastore::import, 0);
    }
}

// A spreadsheet saves a cell of two lines as one quoted field holding its
// line break (CR LF from Windows, LF from others), in a file whose records
// end in CR LF: each kind keeps both lines of the cell, and the records
// after it are their own, from a comma or a tab separated file.
TEST_P(Import, ACellOfTwoLinesKeepsBothLinesAndTheRecordsAfterIt)
{
    const struct {
        const char *kind;
        bool tab;
        QByteArray file;
        QString table, columns;
        QStringList stored;
    } cases[] = {
        {"items", false,
         "A1,\"Kettle\r\nsteel\",Oak\r\nA2,Lamp,\"two\nlines\"\r\nA3,\"6\"\" ruler\r\n\r\nboxed\",\"Pine\"\r\nA4,Desk,Ash\r\n",
         "items", "itemfield0, itemfield1, itemfield2",
         {"A1|Kettle\r\nsteel|Oak", "A2|Lamp|two\nlines", "A3|6\"\" ruler\r\n\r\nboxed|Pine", "A4|Desk|Ash"}},
        {"items", true,
         "A1\t\"Kettle\r\nsteel\"\tOak\r\nA2\tLamp\t\"two\nlines\"\r\nA3\t\"6\"\" ruler\r\n\r\nboxed\"\t\"Pine\"\r\n"
         "A4\tDesk\tAsh\r\n",
         "items", "itemfield0, itemfield1, itemfield2",
         {"A1|Kettle\r\nsteel|Oak", "A2|Lamp|two\nlines", "A3|6\"\" ruler\r\n\r\nboxed|Pine", "A4|Desk|Ash"}},
        {"users", false, "U1,Mr,\"Lee\r\nSenior\",Ann\r\nU2,Ms,Kim,Bo\r\n", "users",
         "userfield0, userfield1, userfield2, userfield3", {"U1|Mr|Lee\r\nSenior|Ann", "U2|Ms|Kim|Bo"}},
        {"locations", true, "R1\t\"Lab\r\nNorth wing\"\tB\r\nR2\tStore\tC\r\n", "locations",
         "locfield0, locfield1, locfield2", {"R1|Lab\r\nNorth wing|B", "R2|Store|C"}},
    };
    for (const auto &c : cases) {
        const QString name = QString(c.kind) + (c.tab ? " (tab)" : " (comma)");
        import(c.kind, file(c.tab ? "cells.txt" : "cells.csv", c.file), c.tab);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << name.toStdString() << rec.ui.messages().join("\n").toStdString();
        const QString base = c.table == "items" ? init::dbNames.itemsbase
                             : c.table == "users" ? init::dbNames.userbase
                                                  : init::dbNames.locbase;
        const QString id = c.columns.section(',', 0, 0);
        EXPECT_EQ(rows(base, "SELECT " + c.columns + " FROM " + c.table + " WHERE " + id + " <> '*****' ORDER BY " + id),
                  c.stored)
            << name.toStdString();
        ASSERT_TRUE(exec(base, "DELETE FROM " + c.table + " WHERE " + id + " <> '*****'"));
    }
}

TEST_P(Import, ATabFileKeepsItsQuotesAndCommas)
{
    import("items", file("tabs.txt", "T1\tSmith, \"Jo\"\tOak\r\nT2\t\tPine\n"), true);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items(), QStringList({"T1|Smith, \"\"Jo\"\"|Oak", "T2||Pine"}));
}

// Text in UTF-16 with its byte order mark, little or big end first.
QByteArray utf16(const QString &text, bool littleEndFirst)
{
    QByteArray out = littleEndFirst ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
        out += littleEndFirst ? QByteArray(1, low) + QByteArray(1, high) : QByteArray(1, high) + QByteArray(1, low);
    }
    return out;
}

// Files as spreadsheets and older programs save them: "CSV UTF-8" with its
// byte order mark and every cell quoted, a tab file in Windows-1252, a tab
// file with a mark before a cell of two lines, a comma file saved in
// "Unicode" (UTF-16), and ids set out with blanks around their digits. The
// preview shows the first id as it is imported, and every record keeps its
// id and its text.
TEST_P(Import, FilesSavedBySpreadsheetsKeepTheirIdsAndAccents)
{
    const struct {
        const char *name;
        const char *file;
        QByteArray bytes;
        int padding;
        QString firstShown;
        QStringList stored;
    } cases[] = {
        {"a marked file of quoted cells", "marked.csv",
         "\xEF\xBB\xBF\"A1\",\"Kettle, steel\",\"Oak\"\r\n\"A2\",\"Lamp\",\"Ash\"\r\n", 0, "A1",
         {"A1|Kettle, steel|Oak", "A2|Lamp|Ash"}},
        {"a Windows tab file", "latin.txt", "T1\tCaf\xe9 M\xfcller\t\xa3" "5\r\nT2\tNa\xefve\t\x80" "3\r\n", 0, "T1",
         {"T1|Caf\u00e9 M\u00fcller|\u00a35", "T2|Na\u00efve|\u20ac3"}},
        {"a marked tab file that begins with a cell of two lines", "marked.txt",
         "\xEF\xBB\xBF\"B1\r\nB\"\tKettle\tOak\r\nB2\tLamp\tAsh\r\n", 0, "B1\r\nB",
         {"B1\r\nB|Kettle|Oak", "B2|Lamp|Ash"}},
        {"a comma file in UTF-16, little end first", "unicode.csv",
         utf16(QString::fromUtf8("A1,\"Caf\u00e9, M\u00fcller\",\u20ac5\r\nA2,\"two\r\nlines\",\U0001F600\r\n"), true), 0, "A1",
         {"A1|Caf\u00e9, M\u00fcller|\u20ac5", "A2|two\r\nlines|\U0001F600"}},
        {"a comma file in UTF-16, big end first", "unicode.csv",
         utf16(QString::fromUtf8("B1,Na\u00efve,\u00a33\nB2,Desk,Oak"), false), 0, "B1",
         {"B1|Na\u00efve|\u00a33", "B2|Desk|Oak"}},
        {"ids with blanks round their digits", "blanks.csv", " 42,Lamp,Ash\n7 ,Desk,Oak\n  123456,Bin,Elm\n", 6, " 42",
         {"000007|Desk|Oak", "000042|Lamp|Ash", "123456|Bin|Elm"}},
    };
    for (const auto &c : cases) {
        const bool tab = QString(c.file).endsWith(".txt");
        startpages::openImportWizard("items");
        w().PopupMenu1()->setListIndex(0);
        w().CheckBox5()->setChecked(false);
        chooser.path = file(c.file, c.bytes);
        w().Box4(19)->push();
        if (tab)
            w().PopupMenu1()->setListIndex(1);
        EXPECT_EQ(w().ListBox5()->Cell(0, 0), c.firstShown) << c.name;
        w().PopupMenu3()->setListIndex(c.padding == 0 ? 0 : c.padding - 1);
        rec.ui.clear();
        w().BevelButton1(17)->push();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << c.name << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(items(), c.stored) << c.name;
        EXPECT_EQ(init::numitems, c.stored.size()) << c.name;
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 <> '*****'"));
    }
}

// The program's own tab-separated export puts every value in quotes, and a
// spreadsheet quotes a cell that holds a quote or a comma: imported back,
// the records are updated under their own ids with the values as they
// were, not made again under ids in quotes.
TEST_P(Import, AnExportedTabListImportedBackUpdatesItsRecords)
{
    addItem("0001", "OUT", "1", "", "Drill");
    addItem("0002", "IN", "1", "", "Saw");
    import("items", file("list.tsv", "\"0001\"\t\"Drill, cordless\"\t\"OUT\"\t\r\"0002\"\t\"6\"\" Saw\"\t\"IN\"\t\r"), true);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items("itemfield0, itemfield1, itemfield2"),
              QStringList({"0001|Drill, cordless|OUT", "0002|6\"\" Saw|IN"}));
    EXPECT_EQ(init::numitems, 2);
}

TEST_P(Import, LoanedToSetsTheStatusNamesAreTurnedRoundAndDatesConverted)
{
    startpages::openImportWizard("items");
    chooser.path = file("loans.csv", "L1,John Smith,Ann Lee,86400\nL2,Cher,,0\n");
    w().Box4(19)->push();
    w().PopupMenu10()->setListIndex(1); // names in field 1
    // The map: id, field 1, then Loaned To (row 20) and Due Back (row 21).
    kinds::Listbox *map = w().ListBox5();
    ASSERT_EQ(w().ListBox8()->Cell(20, 1), "43");
    ASSERT_EQ(w().ListBox8()->Cell(21, 1), "40");
    for (int r = 2; r < 24; ++r)
        map->setCell(r, 1, "B");
    map->setCell(20, 1, "3");
    map->setCell(21, 1, "4");
    rec.ui.clear();
    w().BevelButton1(17)->push();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QString day = QLocale::system().toString(QDate(1904, 1, 2), QLocale::ShortFormat);
    EXPECT_EQ(items("itemfield0, itemfield1, itemfield7, itemfield12, itemfield9"),
              QStringList({"L1|Smith, John |OUT|Ann Lee|" + day, "L2|Cher, |NEW||"}));

    // "UK dd/mm/yy -> US mm/dd/yy dates": a date of three "/" parts has its
    // day and month swapped; one the system writes otherwise stays whole.
    w().PopupMenu2()->setListIndex(1);
    rec.ui.clear();
    w().BevelButton1(17)->push();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QStringList parts = day.split('/');
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield9 FROM items WHERE itemfield0 = 'L1'"),
              parts.size() == 3 ? parts[1] + "/" + parts[0] + "/" + parts[2] : day);
}

// Loans imported with their holder and their due date (a count of
// seconds, as the older program's files keep it) on 10 March: "List
// Overdue Items" lists the one due on 9 March and not the one due on the
// 20th. (The due date is stored in the system's short form, which the list
// cannot compare; with no due moment beside it no imported loan was ever
// listed as overdue.)
TEST_P(Import, AnImportedLoanPastItsDueDateIsListedAsOverdue)
{
    ASSERT_TRUE(testutil::installBundled("Popular Reports", "LabelTemplates/Popular Reports/Show Overdue Items"));
    auto seconds = [](const QDate &d) { return QString::number(databaseutils::totalseconds(d, 0, 0, 0)); };
    startpages::openImportWizard("items");
    chooser.path = file("loans.csv", ("L1,Drill,Ann Lee," + seconds(QDate(2026, 3, 9)) + "\nL2,Saw,Ann Lee," +
                                      seconds(QDate(2026, 3, 20)) + "\n")
                                         .toUtf8());
    w().Box4(19)->push();
    // The map: id, field 1, then Loaned To (row 20) and Due Back (row 21).
    kinds::Listbox *map = w().ListBox5();
    for (int r = 2; r < 24; ++r)
        map->setCell(r, 1, "B");
    map->setCell(20, 1, "3");
    map->setCell(21, 1, "4");
    rec.ui.clear();
    w().BevelButton1(17)->push();
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    ASSERT_EQ(items("itemfield0, itemfield7"), QStringList({"L1|OUT", "L2|OUT"}));

    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w().ListBox1());
    ASSERT_NE(list, nullptr);
    list->resize(967, 424);
    w().TabPanel1()->setValue(0);
    App::menuCommand("NavigationListOverdueItems");
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    QStringList ids;
    for (int r = 0; r < list->ListCountDOD(); ++r)
        ids << list->Cell(r, 0);
    EXPECT_EQ(ids, QStringList{"L1"});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// Loans imported under a British setting with due dates written out: a
// day in the user's order is kept with its due moment; one that reads as no
// date there (3/15/2025, a month 15; a 31 April) is left out of its item,
// which keeps its holder, and the run ends by naming each one with its id.
// With "US mm/dd/yy -> UK dd/mm/yy dates" chosen, 3/15/2025 is the 15th of
// March.
TEST_P(Import, ADueDateThatIsNoDateInTheUsersOrderIsLeftOutAndSaid)
{
    struct Restore {
        QLocale was;
        ~Restore() { QLocale::setDefault(was); }
    } restore{QLocale()};
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    startpages::openImportWizard("items");
    chooser.path = file("loans.csv", "L1,Drill,Ann Lee,15/03/2025\nL2,Saw,Ann Lee,3/15/2025\nL3,Axe,Bob,31/04/2025\n");
    w().Box4(19)->push();
    // The map: id, field 1, then Loaned To (row 20) and Due Back (row 21).
    kinds::Listbox *map = w().ListBox5();
    for (int r = 2; r < 24; ++r)
        map->setCell(r, 1, "B");
    map->setCell(20, 1, "3");
    map->setCell(21, 1, "4");
    rec.ui.clear();
    w().BevelButton1(17)->push();
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"2 dates in the file could not be read and were left out: \"3/15/2025\" (L2), "
                          "\"31/04/2025\" (L3). Dates are read in the order of your regional settings; \"Convert "
                          "Imported Dates\" swaps the day and month of dates written the other way round."});
    const QString due = QString::number(databaseutils::totalseconds(QDate(2025, 3, 15), 0, 0, 0));
    EXPECT_EQ(items("itemfield0, itemfield7, itemfield12, itemfield9, itemfield17"),
              QStringList({"L1|OUT|Ann Lee|15/03/2025|" + due, "L2|OUT|Ann Lee|NULL|NULL", "L3|OUT|Bob|NULL|NULL"}));

    w().PopupMenu2()->setListIndex(2); // "US mm/dd/yy -> UK dd/mm/yy dates"
    rec.ui.clear();
    w().BevelButton1(17)->push();
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"2 dates in the file could not be read and were left out: \"15/03/2025\" (L1), "
                          "\"31/04/2025\" (L3). Dates are read in the order of your regional settings; \"Convert "
                          "Imported Dates\" swaps the day and month of dates written the other way round."});
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield9, itemfield17 FROM items WHERE itemfield0 = 'L2'"),
              QStringList{"15/3/2025|" + due});
}

// Due dates written out as spreadsheets write them (year first with "/",
// the digits alone, a month's name between dashes, a time after the date):
// each loan gets its due moment beside the date, so "List Overdue Items"
// lists the ones past their day and not the one due in 2099, and the
// digits alone are the day they spell (as seconds they were a day of 1904).
TEST_P(Import, ADueDateWrittenOutCountsForTheOverdueList)
{
    ASSERT_TRUE(testutil::installBundled("Popular Reports", "LabelTemplates/Popular Reports/Show Overdue Items"));
    struct Loan {
        const char *id, *due;
        QDateTime moment;
    };
    const QDateTime day(QDate(2026, 3, 9), QTime(0, 0));
    const Loan loans[] = {{"L1", "2026/03/09", day},
                          {"L2", "20260309", day},
                          {"L3", "9-Mar-2026", day},
                          {"L4", "2026-03-09 14:30", QDateTime(QDate(2026, 3, 9), QTime(14, 30))},
                      // A moment exported with its fraction of a second and
                      // its zone: due at the local moment of that instant.
                      {"L6", "2026-03-09T14:30:00.000", QDateTime(QDate(2026, 3, 9), QTime(14, 30))},
                      {"L7", "2026-03-09T14:30:00Z",
                       QDateTime(QDate(2026, 3, 9), QTime(14, 30), QTimeZone(0)).toLocalTime()},
                      {"L8", "2026-03-09 14:30+01:00",
                       QDateTime(QDate(2026, 3, 9), QTime(14, 30), QTimeZone(3600)).toLocalTime()},
                          {"L5", "2099/03/20", QDateTime(QDate(2099, 3, 20), QTime(0, 0))}};
    QByteArray csv;
    for (const Loan &l : loans)
        csv += QByteArray(l.id) + ",Drill,Ann Lee," + l.due + "\n";
    startpages::openImportWizard("items");
    chooser.path = file("loans.csv", csv);
    w().Box4(19)->push();
    // The map: id, field 1, then Loaned To (row 20) and Due Back (row 21).
    kinds::Listbox *map = w().ListBox5();
    for (int r = 2; r < 24; ++r)
        map->setCell(r, 1, "B");
    map->setCell(20, 1, "3");
    map->setCell(21, 1, "4");
    rec.ui.clear();
    w().BevelButton1(17)->push();
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    for (const Loan &l : loans) {
        SCOPED_TRACE(l.due);
        const QTime t = l.moment.time();
        EXPECT_EQ(value(init::dbNames.itemsbase, QStringLiteral("SELECT itemfield17 FROM items WHERE itemfield0 = '%1'")
                                                     .arg(QLatin1String(l.id))),
                  QString::number(databaseutils::totalseconds(l.moment.date(), t.hour(), t.minute(), t.second())));
    }
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield9 FROM items WHERE itemfield0 = 'L2'"),
              QLocale::system().toString(QDate(2026, 3, 9), QLocale::ShortFormat));
    // A "-" date written otherwise than the tables' day form is stored in it.
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield9 FROM items WHERE itemfield0 = 'L3'"), "2026-03-09");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield9 FROM items WHERE itemfield0 = 'L4'"), "2026-03-09");
    for (const char *id : {"L6", "L7", "L8"})
        EXPECT_EQ(value(init::dbNames.itemsbase,
                        QStringLiteral("SELECT itemfield9 FROM items WHERE itemfield0 = '%1'").arg(QLatin1String(id))),
                  "2026-03-09")
            << id;

    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w().ListBox1());
    ASSERT_NE(list, nullptr);
    list->resize(967, 424);
    w().TabPanel1()->setValue(0);
    App::menuCommand("NavigationListOverdueItems");
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    QStringList ids;
    for (int r = 0; r < list->ListCountDOD(); ++r)
        ids << list->Cell(r, 0);
    ids.sort();
    EXPECT_EQ(ids, QStringList({"L1", "L2", "L3", "L4", "L6", "L7", "L8"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

TEST_P(Import, HoldingControlCancelsAfterTheRecordInHandAndKeepsIt)
{
    const QString path = file("long.csv", "C1,One\nC2,Two\nC3,Three\n");
    {
        testutil::HeldKeys control(false, false, true);
        import("items", path);
    }
    EXPECT_EQ(rec.ui.messages(), QStringList{"Import cancelled: 1 record was imported and kept."});
    EXPECT_EQ(items("itemfield0, itemfield1"), QStringList{"C1|One"});
    EXPECT_EQ(init::numitems, 1);
    EXPECT_EQ(datastore::import, 0);
    EXPECT_FALSE(rec.ui.progressOpen);
}

// Quit typed while a long import shows its progress window with Cancel
// (the window in front): the import ends as it would, its outcome said,
// then the program quits, once, by its usual Quit path.
TEST_P(Import, QuitTypedDuringTheImportQuitsOnceItHasEnded)
{
    QByteArray csv;
    for (int i = 0; i < 20000; ++i)
        csv += "Q" + QByteArray::number(i) + ",Row " + QByteArray::number(i) + "\n";
    const QString path = file("quit.csv", csv);
    rec.ui.realProgress = true;
    w().show();
    QApplication::setActiveWindow(&w());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    QList<int> quits;
    testutil::onQuit([&quits](int code) { quits << code; });
    init::quitcode = -1;
    // The keyboard's state is the last key event's: Control is let go
    // afterwards, as the user's hand is, or every import after this one
    // would be cancelled at once.
    const auto letGo = qScopeGuard([] {
        QWidget any;
        QTest::keyRelease(&any, Qt::Key_Control);
        init::quitcode = -1;
        testutil::onQuit(nullptr);
    });
    struct Press {
        quint64 at = 0;
        bool pressed = false;
        bool sawProgress = false;
        QList<int> *quits;
        bool quitInside = false;
    } press{0, false, false, &quits};
    yielding::setObserver(
        [](quint64 count, void *context) {
            auto *p = static_cast<Press *>(context);
            if (!p->quits->isEmpty())
                p->quitInside = true;
            if (p->pressed)
                return;
            if (p->at == 0) {
                p->at = count + 5;
                return;
            }
            if (count < p->at)
                return;
            p->pressed = true;
            p->sawProgress = booking::openWindow() != nullptr;
            QWidget *to = QApplication::activeWindow() ? QApplication::activeWindow() : &mainwin::instance();
            if (QApplication::focusWidget())
                to = QApplication::focusWidget();
            QTest::keyClick(to, Qt::Key_Q, Qt::ControlModifier);
        },
        &press);
    import("items", path);
    yielding::setObserver(nullptr, nullptr);
    EXPECT_TRUE(press.pressed);
    EXPECT_TRUE(press.sawProgress);
    EXPECT_FALSE(press.quitInside);
    // Control held down cancels an import after the record in hand: the
    // records before it are kept and said.
    const int kept = value(init::dbNames.itemsbase, "SELECT COUNT(*) FROM items WHERE itemfield0 <> '*****'").toInt();
    EXPECT_GT(kept, 0);
    EXPECT_EQ(rec.ui.messages(), kept == 20000 ? QStringList{}
                                               : QStringList{QStringLiteral("Import cancelled: %1 records were "
                                                                            "imported and kept.")
                                                                 .arg(QLocale().toString(kept))});
    EXPECT_TRUE(quits.isEmpty()) << "quit before the import's outcome was said";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !quits.isEmpty(); }, 3000));
    QTest::qWait(50);
    EXPECT_EQ(quits, QList<int>{0});
}

// Control pressed half-way through a file of 50,000 rows: the rows imported
// before it stay, and the message says how many, the count stored.
TEST_P(Import, ControlPressedHalfWayThroughALargeFileSaysHowManyWereKept)
{
    QByteArray csv;
    for (int i = 0; i < 50000; ++i)
        csv += "H" + QByteArray::number(i) + ",Row " + QByteArray::number(i) + "\n";
    const QString path = file("half.csv", csv);
    testutil::HeldKeys keys;
    struct Press {
        testutil::HeldKeys *keys;
        quint64 at = 0;
    } press{&keys};
    yielding::setObserver(
        [](quint64 count, void *context) {
            auto *p = static_cast<Press *>(context);
            if (p->at == 0)
                p->at = count + 5;
            else if (count >= p->at)
                p->keys->control = true;
        },
        &press);
    import("items", path);
    yielding::setObserver(nullptr, nullptr);
    const QString kept =
        value(init::dbNames.itemsbase, "SELECT COUNT(*) FROM items WHERE itemfield0 <> '*****'");
    ASSERT_GT(kept.toInt(), 0);
    ASSERT_LT(kept.toInt(), 50000);
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Import cancelled: %1 records were imported and kept.")
                                                 .arg(QLocale().toString(kept.toInt()))});
    EXPECT_EQ(init::numitems, kept.toInt());
    EXPECT_FALSE(rec.ui.progressOpen);
}

// A file that cannot be read to its end: one another program cuts short
// while the import reads it (at the run's fifth turn of the window), and
// one on a disk that fails as it is read (/proc/self/mem fails so at its
// start). The import stops there, says why, and keeps nothing, where it
// took the end of what it could read for the end of the file and ended as
// if it had imported every record.
TEST_P(Import, AFileThatCannotBeReadToItsEndImportsNothingAndSaysSo)
{
    QByteArray csv;
    for (int i = 0; i < 50000; ++i)
        csv += "C" + QByteArray::number(i) + ",Row " + QByteArray::number(i) + "\n";
    const QString cut = file("cut.csv", csv);
    const QString failing = dir.filePath("failing.csv");
    ASSERT_TRUE(QFile::link("/proc/self/mem", failing));
    const struct {
        QString path;
        const char *why;
    } cases[] = {
        {cut, "it is shorter than when it was opened: another program changed it while it was read"},
        {failing, "Input/output error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        struct Cutter {
            QString path;
            quint64 at = 0;
        } cutter{cut};
        if (c.path == cut) {
            yielding::setObserver(
                [](quint64 count, void *context) {
                    auto *k = static_cast<Cutter *>(context);
                    if (k->at == 0)
                        k->at = count + 5;
                    else if (count == k->at)
                        QFile::resize(k->path, 1000);
                },
                &cutter);
        }
        import("items", c.path);
        yielding::setObserver(nullptr, nullptr);
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join("\n").toStdString();
        const QString said = rec.ui.messages().first();
        EXPECT_TRUE(said.startsWith("The import stopped. Line ")) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral(" of the file: the file could not be read from there on (%1). Nothing "
                                                 "was imported.")
                                      .arg(QLatin1String(c.why))))
            << said.toStdString();
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT COUNT(*) FROM items WHERE itemfield0 <> '*****'"), "0");
        EXPECT_FALSE(rec.ui.progressOpen);
    }
}

// A tab file on a disk that fails as it is read (/proc/self/mem fails so at
// its start) is said as such when Import converts it, and nothing is
// imported, where it was converted as an empty file and taken for one.
TEST_P(Import, ATabFileThatCannotBeReadIsSaid)
{
    const QString failing = dir.filePath("failing.txt");
    ASSERT_TRUE(QFile::link("/proc/self/mem", failing));
    import("items", failing, true);
    EXPECT_EQ(rec.ui.messages(), QStringList{"The file \"failing.txt\" could not be read to its end (Input/output "
                                             "error). Choose it again once it can be read."});
    EXPECT_EQ(items(), QStringList());
}

TEST_P(Import, TheLookupOptionWithoutALookupServiceSaysSoOnceAndWritesNothing)
{
    // No lookup service address is set by default: nothing is sent, and
    // the file's columns are not imported in its place.
    startpages::openImportWizard("items");
    chooser.path = file("codes.csv", "9780140449136,Odyssey\n9780140449137,Iliad\n");
    w().Box4(19)->push();
    w().CheckBox8()->setChecked(true);
    rec.ui.clear();
    w().BevelButton1(17)->push();
    EXPECT_EQ(rec.ui.messages(), QStringList{"Invalid Internet Connection, please check your connection"});
    EXPECT_TRUE(items("itemfield0, itemfield1").isEmpty());
    EXPECT_EQ(datastore::onscreen, 1);
    EXPECT_FALSE(rec.ui.progressOpen);
}

TEST_P(Import, TheRunShowsItsProgressAndGoesOnToTheSetUpStepItCameFrom)
{
    // Opened from the first-use set-up (step above 7): back to its step 5.
    w().preflayer = 9;
    import("locations", file("rooms.csv", "R1,Lab\nR2,Hall\n"));
    EXPECT_EQ(w().TabPanel1()->value(), 11);
    EXPECT_EQ(w().preflayer, 5);
    QStringList progress;
    for (const auto &e : rec.ui.events)
        if (e.kind.startsWith("progress"))
            progress << e.kind + ": " + e.text;
    EXPECT_EQ(progress, QStringList({"progress: Importing In Progress...",
                                     "progress-caption: Importing In Progress...\rNow importing location 2",
                                     "progress-close: "}));
}

// Blank ids are not padded into one record, a record of empty fields is no
// record, and an empty date cell stores no date.
TEST_P(Import, BlankIdsAndEmptyRecordsAndDatesWriteNothing)
{
    setPref("serialdigits", 6);
    setPref("itemserialstart", "000500");
    setPref("itemprefix", "N");
    setPref("itemsuffix", "");
    datastore::nextIds.item.prefix = "N";
    datastore::nextIds.item.body = "000500";
    // A row of a byte order mark alone is blank too, and one before an id
    // is no part of it.
    import("items", file("padded.csv", "42,Lamp\n,Chair\n,,,\n\"\",\"\"\n\xEF\xBB\xBF\n\xEF\xBB\xBF" "7,Desk\n"), false, 6);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items("itemfield0, itemfield1"), QStringList({"000007|Desk", "000042|Lamp", "N000500|Chair"}));
    EXPECT_EQ(init::numitems, 3);

    // Due Back: "0", an empty cell and a count no calendar reaches store
    // no date; a date already written out is no count of seconds.
    startpages::openImportWizard("items");
    chooser.path =
        file("due.csv", "D1,0\nD2,\nD3,86400\nD4,1e30\nD5,inf\nD6,nan\nD7,-1e30\nD8,-inf\nD9,25/12/2026\n");
    w().Box4(19)->push();
    w().PopupMenu3()->setListIndex(0);
    kinds::Listbox *map = w().ListBox5();
    for (int r = 1; r < 24; ++r)
        map->setCell(r, 1, "B");
    map->setCell(21, 1, "2");
    rec.ui.clear();
    w().BevelButton1(17)->push();
    const QString day = QLocale::system().toString(QDate(1904, 1, 2), QLocale::ShortFormat);
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield9, itemfield36 FROM items WHERE itemfield0 LIKE 'D%' "
                                    "ORDER BY itemfield0"),
              QStringList({"D1||", "D2||", "D3|" + day + "|", "D4||", "D5||", "D6||", "D7||", "D8||", "D9|25/12/2026|"}));
}

TEST_P(Import, TheNumberingRowIsNoRecord)
{
    const QString before = snapshot();
    import("items", file("stars.csv", "S1,Fine\n*****,Numbering\n"));
    EXPECT_EQ(rec.ui.lastMessage(), "The import stopped. Line 2 of the file: the id \"*****\" is kept for the "
                                    "numbering. Nothing was imported.");
    EXPECT_EQ(snapshot(), before);
}

// Peak resident memory since the last reset, and the reset (Linux: writing
// 5 to clear_refs starts the peak again from what is resident now).
qint64 peakKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
void resetPeak()
{
    QFile refs("/proc/self/clear_refs");
    ASSERT_TRUE(refs.open(QIODevice::WriteOnly));
    refs.write("5");
}
qint64 residentKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A record of more than a megabyte is refused with its line and the run
// rolled back: a 10 MB value is never written cut or half way, wherever it
// stands, and reading it costs no more memory than the limit.
TEST_P(Import, ARecordOfMoreThanAMegabyteImportsNothing)
{
    addItem("OLD");
    const QString before = snapshot();
    const QByteArray tenMb(10 * 1024 * 1024, 'x');
    QByteArray lines;
    for (int i = 0; i < 100000; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    const struct {
        const char *name;
        QByteArray record;
    } cases[] = {
        {"a 10 MB name", "A2," + tenMb + ",Oak"},
        {"a 10 MB value in a column the map leaves out", "A2,Chair,Oak,,,,,,,,,,,,,,,,,,,,,,,,," + tenMb},
        {"a quoted value of 100,000 lines", "A2,\"" + lines + "\",Oak"},
    };
    for (const auto &c : cases) {
        const QString path = file("long.csv", "A1,Desk,Pine\n" + c.record + "\nA3,Lamp,Ash\n");
        const qint64 resident = residentKb();
        resetPeak();
        import("items", path);
        EXPECT_EQ(rec.ui.messages(), QStringList{"The import stopped. Line 2 of the file: it is longer than 1 MB, more "
                                                 "than any record can hold. Nothing was imported."})
            << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
        EXPECT_EQ(datastore::import, 0) << c.name;
        // The 10 MB record whole would be 30 MB and more (its bytes and its text).
        EXPECT_LT(peakKb() - resident, 16 * 1024) << c.name;
    }
}

// The folder of the databases cannot take the records (a share or stick
// mounted read-only, a full disk): the import says so once, naming the file
// and what to do, keeps nothing of the file and leaves the records stored
// before as they were; with the folder writable again the same file comes
// in whole.
class ImportIntoLocalFiles : public Import {};

TEST_P(ImportIntoLocalFiles, AnUnwritableFolderIsSaidOnceAndNothingIsImported)
{
    addItem("OLD");
    const QString before = snapshot();
    const QFileInfo itemsFile(databaseutils::localdbpath(init::dbNames.itemsbase));
    const QString csv = file("new.csv", "N1,Lamp\nN2,Chair\nN3,Desk\n");
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    using Kind = testutil::UnwritableFolder::Kind;
    const struct {
        const char *name;
        Kind kind;
        QString tail;
    } cases[] = {
        {"read-only folder", Kind::ReadOnly,
         QStringLiteral("the file or its folder \"%1\" is read-only. Check the rights on that folder and the file, "
                        "then try again.")
             .arg(itemsFile.absolutePath())},
        {"full disk", Kind::Full, QStringLiteral("the disk it is on is full. Free some space on that disk, then try again.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testutil::UnwritableFolder unwritable(c.kind, itemsFile.absolutePath(), scratch.filePath(c.name));
        ASSERT_TRUE(unwritable.ready());
        import("items", csv);
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join("\n---\n").toStdString();
        const QString said = rec.ui.messages().first();
        EXPECT_TRUE(said.startsWith("The import stopped. ")) << said.toStdString();
        EXPECT_TRUE(said.contains("\" could not be written: " + c.tail)) << said.toStdString();
        EXPECT_TRUE(said.endsWith("Nothing was imported.")) << said.toStdString();
        EXPECT_FALSE(rec.ui.progressOpen);
        ASSERT_TRUE(unwritable.release());
        EXPECT_EQ(snapshot(), before);
    }
    import("items", csv);
    EXPECT_EQ(items("itemfield0, itemfield1"), QStringList({"N1|Lamp", "N2|Chair", "N3|Desk", "OLD|Name of OLD"}));
}

// The items file cannot take the run: another program holds it for writing
// (a second copy of the program, a database tool), or the file is damaged
// where the records go (its catalogue whole, so it opens). The import says
// once, in the program's words, what is wrong and what to do, and that
// nothing was imported; none of SQLite's own words ("database is locked",
// "database disk image is malformed") reach the box, and the records stored
// before stay as they were. Once the file is sound and free again the same
// file comes in whole.
TEST_P(ImportIntoLocalFiles, AFileHeldOrDamagedIsSaidInTheProgramsWordsAndNothingIsImported)
{
    addItem("OLD");
    const QString before = snapshot();
    const QString itemsFile = databaseutils::localdbpath(init::dbNames.itemsbase);
    const QString name = QFileInfo(itemsFile).fileName();
    const QString csv = file("new.csv", "N1,Lamp\nN2,Chair\nN3,Desk\n");
    QFile sound(itemsFile);
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray good = sound.readAll();
    sound.close();
    const int root = testutil::sqlite3(itemsFile, "SELECT rootpage FROM sqlite_master WHERE name = 'items'").trimmed().toInt();
    const int pageSize = testutil::sqlite3(itemsFile, "PRAGMA page_size").trimmed().toInt();
    ASSERT_GT(root, 1);
    QByteArray damaged = good;
    damaged.replace(qsizetype(root - 1) * pageSize, pageSize, QByteArray(pageSize, 'Z'));
    const QString damagedSaid = "The import stopped. The database file \"" + name +
                                "\" is damaged. Restore it from a backup, then try again. Nothing was imported.";
    const struct {
        const char *name;
        bool held;  // else damaged
        QString csv;
        QString says;
    } cases[] = {
        {"held for writing", true, csv, testutil::heldRowsSaid()},
        {"damaged", false, csv, damagedSaid},
        // The ids are given by the numbering, which the same file keeps.
        {"damaged, automatic ids", false, file("blank.csv", ",Lamp\n,Chair\n"), damagedSaid},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        {
            std::optional<testutil::HeldFile> station;
            if (c.held) {
                station.emplace(itemsFile);
                ASSERT_TRUE(station->held);
            } else {
                ASSERT_TRUE(testutil::writeFile(itemsFile, damaged));
            }
            import("items", c.csv);
        }
        EXPECT_EQ(rec.ui.messages(), QStringList{c.says});
        EXPECT_FALSE(rec.ui.progressOpen);
        ASSERT_TRUE(testutil::writeFile(itemsFile, good));
        EXPECT_EQ(snapshot(), before);
    }
    rec.ui.clear();
    import("items", csv);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items("itemfield0, itemfield1"), QStringList({"N1|Lamp", "N2|Chair", "N3|Desk", "OLD|Name of OLD"}));
}

// Another program holds the items file for writing a moment longer (a
// second copy of the program storing an edit) when Import is pushed: the
// import waits for it, as a booking does, and then imports the file whole,
// rather than give up at once.
TEST_P(ImportIntoLocalFiles, AFileHeldAMomentIsWaitedFor)
{
    addItem("OLD");
    const QString csv = file("new.csv", "N1,Lamp\nN2,Chair\nN3,Desk\n");
    testutil::HeldFile station(databaseutils::localdbpath(init::dbNames.itemsbase), 2);
    ASSERT_TRUE(station.held);
    QElapsedTimer took;
    took.start();
    import("items", csv);
    EXPECT_GE(took.elapsed(), 1000);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items("itemfield0, itemfield1"), QStringList({"N1|Lamp", "N2|Chair", "N3|Desk", "OLD|Name of OLD"}));
}

// Another program holds the items file (a database tool, a second copy of
// the program) while the user imports into it: one message says the import
// stopped, why the file could not be opened and that nothing came in (the
// open's own box came first, then the import's); once the file is let go
// the same import stores every record.
TEST_P(ImportIntoLocalFiles, AFileAnotherProgramHoldsIsSaidInOneMessage)
{
    const QString csv = file("new.csv", "N1,Lamp\nN2,Chair\n");
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {databaseutils::localdbpath(init::dbNames.itemsbase)});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), QByteArray("held"));
    const auto keepRunning = qScopeGuard([] { databaseutils::dontbackup = false; });
    import("items", csv);
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"The import stopped. The database " + init::dbNames.itemsbase +
                          " couldn't be opened. It is probably in use by something else, restart and try again. "
                          "Nothing was imported."});
    EXPECT_FALSE(rec.ui.progressOpen);
    holder.write("COMMIT;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    rec.ui.clear();
    import("items", csv);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items("itemfield0, itemfield1"), QStringList({"N1|Lamp", "N2|Chair"}));
}

// A file of a gigabyte is read in blocks: imported whole, in one run, with
// memory that does not grow with the file. Its rows are 64 KB, most of
// them in a column the map leaves out, so the run's time is the reading.
class LargeImport : public Import {};

TEST_P(LargeImport, AGigabyteFileIsImportedWithBoundedMemory)
{
    // On tmpfs where there is one: a gigabyte written to disk is slow.
    QTemporaryDir big(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/hx-import-XXXXXX") : QString());
    ASSERT_TRUE(big.isValid());
    const QString path = big.filePath("big.csv");
    constexpr int kRows = 16384;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray filler(64 * 1024 - 1, 'f');
        for (int i = 0; i < kRows; ++i) {
            const QByteArray head = QByteArray::number(100000 + i) + ",Row " + QByteArray::number(i) + ",";
            ASSERT_EQ(f.write(head + filler.left(filler.size() - head.size()) + "\n"), filler.size() + 1);
        }
        ASSERT_GE(f.size(), qint64(1) << 30);
    }
    startpages::openImportWizard("items");
    chooser.path = path;
    w().Box4(19)->push();
    kinds::Listbox *map = w().ListBox5();
    for (int r = 2; r < map->rowCount(); ++r)
        map->setCell(r, 1, "B");
    rec.ui.clear();
    const qint64 resident = residentKb();
    resetPeak();
    w().BevelButton1(17)->push();
    const qint64 grown = peakKb() - resident;
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(init::numitems, kRows);
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = '116383'"), "Row 16383");
    EXPECT_LT(grown, 48 * 1024);
}

// Another station imports a file of the same ids at the same moment: its
// row for one of them is stored while this import runs, after this import
// found the id missing. That record is updated with the file's values, as
// an id already on file is, and the import goes on to its end, instead of
// stopping on the server's refusal of a second row under the id and
// keeping nothing.
class ImportOnServer : public Import {};

TEST_P(ImportOnServer, AnIdAnotherStationImportsMeanwhileIsUpdated)
{
    const QString base = GetParam() == 2 ? odbcBase : init::dbNames.itemsbase;
    const QString path = file("tools.csv", "T100,Hammer,Tool\r\nT101,Saw,Tool\r\nT102,Ladder,Steps\r\n");
    // The other station's import, its row of T101 held a moment before its
    // commit.
    QProcess station;
    station.start("mariadb",
                  testutil::MariaDbClient::fromEnv().arguments(
                      QStringLiteral("USE `%1`; START TRANSACTION; INSERT INTO items (itemfield0, itemfield1, "
                                     "itemfield7) VALUES ('T101', 'Their saw', 'NEW'); SELECT SLEEP(1.5); COMMIT;")
                          .arg(base)));
    ASSERT_TRUE(station.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return mysql("SELECT count(*) FROM information_schema.PROCESSLIST WHERE STATE = 'User sleep' "
                         "AND INFO LIKE '%SLEEP(1.5)%'")
                       .trimmed() == "1";
        },
        20000));
    import("items", path);
    station.waitForFinished(30000); // false when it ended already
    ASSERT_EQ(station.state(), QProcess::NotRunning);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items("itemfield0, itemfield1, itemfield2, itemfield7"),
              QStringList({"T100|Hammer|Tool|NEW", "T101|Saw|Tool|NEW", "T102|Ladder|Steps|NEW"}));
}

// Another station keeps the row of an id the file holds in an open
// transaction (the server's own lock wait left as it is): the import gives
// up within a few seconds, says so once in the program's words, not in the
// server's, and imports nothing; once the other station lets go, the same
// import stores every record.
TEST_P(ImportOnServer, ARowAnotherStationHoldsStopsTheImportWithinSecondsAndItGoesThroughOnceLetGo)
{
    const QString base = GetParam() == 2 ? odbcBase : init::dbNames.itemsbase;
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield1) VALUES ('T101', 'Old saw')"));
    const QString path = file("tools.csv", "T100,Hammer,Tool\r\nT101,Saw,Tool\r\nT102,Ladder,Steps\r\n");
    testutil::HeldRows station(
        QStringLiteral("SELECT itemfield0 FROM `%1`.items WHERE itemfield0 = 'T101' FOR UPDATE").arg(base));
    ASSERT_TRUE(station.held);
    QElapsedTimer took;
    took.start();
    import("items", path);
    EXPECT_LT(took.elapsed(), 8000);
    EXPECT_EQ(rec.ui.messages(), QStringList{testutil::heldRowsSaid()});
    EXPECT_EQ(items(), QStringList({"T101|Old saw|NULL"}));

    ASSERT_TRUE(station.release());
    rec.ui.clear();
    import("items", path);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items(), QStringList({"T100|Hammer|Tool", "T101|Saw|Tool", "T102|Ladder|Steps"}));
}

INSTANTIATE_TEST_SUITE_P(Servers, ImportOnServer, ::testing::Values(1, 2), testutil::serverName);

INSTANTIATE_TEST_SUITE_P(Servers, ImportIntoLocalFiles, ::testing::Values(0), testutil::serverName);
INSTANTIATE_TEST_SUITE_P(Servers, LargeImport, ::testing::Values(0),
                         [](const ::testing::TestParamInfo<int> &) { return std::string("SQLite"); });

INSTANTIATE_TEST_SUITE_P(Servers, Import, ::testing::Values(0, 1, 2), testutil::serverName);

TEST(ImportValues, NamesAreTurnedRound)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"John Smith", "Smith, John "},       {"Anna van Dyke", "van Dyke, Anna "},
        {"Ludwig Van Beethoven", "Van Beethoven, Ludwig "},
        {"Jean De La Fontaine", "De La Fontaine, Jean "},
        {"Cher", "Cher, "},                   {"", ", "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(datastore::reversename(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(ImportValues, DatesAreSecondsSince1904)
{
    EXPECT_EQ(datastore::importdate("0", false), "");
    const QString day = QLocale::system().toString(QDate(1904, 1, 2), QLocale::ShortFormat);
    EXPECT_EQ(datastore::importdate("86400", false), day);
    const QStringList parts = day.split('/');
    // The system's date is swapped when it is written with "/", else it stays whole.
    EXPECT_EQ(datastore::importdate("86400", true),
              parts.size() == 3 ? parts[1] + "/" + parts[0] + "/" + parts[2] : day);
    // A date written out stands as it is, its day and month swapped when asked.
    EXPECT_EQ(datastore::importdate("25/12/2026", false), "25/12/2026");
    EXPECT_EQ(datastore::importdate("25/12/2026", true), "12/25/2026");
    EXPECT_EQ(datastore::importdate("next week", true), "next week");
}

} // namespace
