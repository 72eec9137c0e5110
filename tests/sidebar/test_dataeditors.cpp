// The field-data editor and the serial-number window, driven in process
// through their own controls: the source menu and its lists over real CSV
// files, a real workbook and the test run's ODBC source, token insertion,
// OK's checks and what it writes in either mode, the record-query question,
// and the serial-number text both ways.
#include "sidebar/editorhost.h"
#include "sidebar/fielddataeditor.h"
#include "sidebar/serialwindow.h"

#include "layout/datatext.h"
#include "layout/editing.h"
#include "layout/render.h"
#include "layout/excelimport.h"
#include "layout/labelmodel.h"
#include "layout/odbcsource.h"
#include "layout/rtf.h"
#include "layout/rtftextedit.h"
#include "personality/fieldlists.h"
#include "prefs/prefslinks.h"
#include "state/dictionary.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "state/runstate.h"
#include "support/testutil.h"
#include "support/painted.h"
#include "ui/uiservice.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>
#include "support/editorlayout.h"

// GoogleTest finds PrintTo through the namespace of the argument's type, so the overload has to
// stand where QString does, also when Qt is built inside a namespace of its own. With it, a failed
// comparison prints readable text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace pl = parselabels;

namespace {

// The label editor page as the editors see it in main-window mode.
class PageHost : public sidebar::LabelEditorHost {
public:
    QTextEdit area;
    // -1 means that no columns have been counted yet. The editor gets this variable by reference
    // through csvCount and leaves its count here, so the value outlives a single window.
    int count = -1;
    int reloads = 0;
    QTextEdit *dataArea() override { return &area; }
    // Adds one only for mode 1, the reload that Cancel asks for; a call with another mode leaves
    // the counter alone.
    void loadproperties(int mode) override { reloads += mode == 1; }
    bool pictureOptionsVisible() override { return false; }
    QWidget *mainWindow() override { return nullptr; }
    int &csvCount() override { return count; }
    QList<QTextEdit *> stored;
    // Only notes which area was handed over and stores nothing in the layout. A test can thus tell
    // a window that asks the page to store its text from one that writes the element itself.
    void setprops(QTextEdit *a) override { stored << a; }
};

// Names are separated by carriage returns under a heading for each record kind. The blank third
// item name is deliberate: lists leave it out, but it keeps its number, so Code, Description and
// Maker are itemfield0, itemfield1 and itemfield3.
const char kNames[] = "<User>\rCode\rTitle\rName\r<Item>\rCode\rDescription\r\rMaker\r<Location>\rLocation ID\rName\r<End>";

// The open document, the editor state and the init values are shared by the whole process. A test
// therefore fills them through the helpers first and makes its window afterwards, since a window
// builds its source menu and first list from them when it is made.
class DataEditors : public ::testing::Test {
protected:
    // Gives the three record kinds their titles, writes the field names for the personality
    // "Plain" and leaves no layout current.
    void SetUp() override
    {
        init::data1title = QStringLiteral("Item");
        init::data2title = QStringLiteral("User");
        init::data3title = QStringLiteral("Location");
        // 0 is the full program; the source-menu test sets 1 for the label edition.
        init::tagora = 0;
        const QString english = support.file(QStringLiteral("Personalities/Plain/English"));
        ASSERT_TRUE(QDir().mkpath(english));
        ASSERT_TRUE(testutil::writeFile(english + QStringLiteral("/fieldnames.fil"), kNames));
        init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Plain"));
        // Each caption carries its slot number, so a row such as "Cap29" in a list shows which
        // slot it was read from.
        for (const int slot : personality::kFixedCaptionSlots)
            init::prefsmainwindow().setFieldLabel(slot, QStringLiteral("Cap%1").arg(slot));
        LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
    }
    // Takes back the current layout and the edition flag, which would otherwise reach the next
    // test.
    void TearDown() override
    {
        LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
        init::tagora = 0;
    }

    // The open layout: its header line (source word in field 8), its
    // relationship lines, its elements and print-time fields.
    static void openLayout(const QString &source, const QStringList &relationships = {},
                           const QStringList &printNames = {}, const QStringList &items = {})
    {
        // Split at the bars this header has 14 parts, numbered from 0: the record query "*" is
        // part 7, the source word part 8, "True" part 11 and "y" part 13. The record-query test
        // reads these positions, so a part added here would shift them.
        QStringList header{QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|*|") + source +
                           QStringLiteral("|PW=0|PH=0|True|x|y")};
        header += relationships;
        testutil::editorDocument().setHeader(header);
        testutil::editorDocument().setItems(items);
        // The loader is not used here, so header, items, full text and source word are each set by
        // hand and have to agree with one another. The text is the same lines, each ended by a
        // carriage return.
        QString text = header.join(QLatin1Char('\r')) + QLatin1Char('\r');
        for (const QString &i : items)
            text += i + QLatin1Char('\r');
        testutil::editorDocument().setText(text);
        testutil::editorDocument().source.cdbstr = source;
        // Emptied first because the list belongs to the shared document and may hold names from an
        // earlier call. Each entry is a pair of name and value, the value still empty.
        testutil::editorDocument().printFields.customFldLst.clear();
        for (const QString &n : printNames)
            testutil::editorDocument().printFields.customFldLst << QStringList{n, QString()};
    }
    // A current layout reading a data source of one kind.
    static void sourceKind(bool LabelManager::KorvaneLabelLayout::*flag)
    {
        // The layout is built from the document's present text, so openLayout has to run before
        // this. The member pointer lets a single helper set the CSV, Excel or ODBC flag, and the
        // flag is set before the layout becomes current.
        auto layout = std::make_shared<LabelManager::KorvaneLabelLayout>(
            testutil::editorLayout(), testutil::editorLayout().run, LabelManager::LayoutFile{}, testutil::editorDocument().text(), false);
        (*layout).*flag = true;
        LabelManager::setCurrentLabelLayout(testutil::editorDocument(), layout);
    }
    static QStringList entries(fieldDataEdit &w)
    {
        QStringList e;
        for (int i = 0; i < w.tablPop()->ListCount(); ++i)
            e << w.tablPop()->List(i);
        return e;
    }
    static QStringList shownRows(fieldDataEdit &w)
    {
        QStringList rows;
        // The names stand in column 1; column 0 stays blank, as the list test checks.
        for (int r = 0; r < w.fieldLst()->ListCount(); ++r)
            rows << w.fieldLst()->Cell(r, 1);
        return rows;
    }
    static void choose(fieldDataEdit &w, const QString &entry)
    {
        // An unknown entry gives -1 and fails here with its name. The assertion leaves only this
        // helper, and the calling test goes on.
        const int i = w.tablPop()->findText(entry);
        ASSERT_GE(i, 0) << entry.toStdString();
        {
            // Holds back the menu's own signal while the entry is set, so that the handler runs
            // just once, through the direct call below.
            const QSignalBlocker quiet(w.tablPop());
            w.tablPop()->setListIndex(i);
        }
        w.tablPop_Change();
    }
    static void typeText(fieldDataEdit &w, const QString &text)
    {
        w.syntaxTxt()->setPlainText(text);
        // The caret is put at the end explicitly, so that a token inserted next follows the text
        // wherever setPlainText leaves the caret.
        QTextCursor c = w.syntaxTxt()->textCursor();
        c.movePosition(QTextCursor::End);
        w.syntaxTxt()->setTextCursor(c);
    }
    // A double-click on the row of that text.
    static void doubleClick(fieldDataEdit &w, const QString &row)
    {
        const QStringList rows = shownRows(w);
        // If two rows have the same text, the first one is taken.
        const int r = int(rows.indexOf(row));
        ASSERT_GE(r, 0) << row.toStdString();
        // The row is made current before the signal goes out, because the signal itself does not
        // say which row was meant. Emitting it directly works on a window that was never shown.
        w.fieldLst()->setListIndex(r);
        Q_EMIT w.fieldLst()->DoubleClick();
    }
    QStringList messages() const { return rec.ui.messages(); }

    testutil::SupportFolder support;
    // Messages and questions are recorded here instead of waiting for a user, and questions are
    // answered from rec.ui.answers. Tests that look at messages case by case clear the record in
    // between.
    ui::ScopedRecordingUi rec;
    PageHost host;
    QTemporaryDir dir;
};

// The source menu for each kind of layout (Default titles).
TEST_F(DataEditors, SourceMenuByLayout)
{
    const QStringList fixed{QStringLiteral("Organisation"), QStringLiteral("Organisation Extras"),
                            QStringLiteral("Other Functions")};
    // The fourth part of a relationship line, here halvxitems, names the record table that the
    // layout is joined to.
    const QString toItems = QStringLiteral("<Relationship|Loans|SELECT * FROM items|halvxitems|x|");
    const QString toUsers = QStringLiteral("<Relationship|Who|SELECT * FROM users|halvxusers|x|");
    struct Case {
        const char *what;
        QString source;
        QStringList relationships;
        // Null for a layout that reads the database itself; otherwise the flag that sourceKind
        // sets.
        bool LabelManager::KorvaneLabelLayout::*flag;
        int tagora;
        QStringList printNames;
        QStringList menu;
    };
    // The expected order is the layout's own source, the fixed entries, then the related kinds and
    // the print-time fields. An items layout related to items and users gets only User again after
    // the fixed entries, since Item is its own kind. The label edition offers Item alone and
    // passes over the relationship to users. Two print-time names with a blank one between them
    // still make a single entry.
    const Case cases[] = {
        {"database layout", QStringLiteral("halvxitems"), {}, nullptr, 0, {},
         QStringList{QStringLiteral("Item"), QStringLiteral("User"), QStringLiteral("Location")} + fixed},
        {"CSV layout related to items", QStringLiteral("~"), {toItems}, &LabelManager::KorvaneLabelLayout::csvLabel, 0, {},
         QStringList{QStringLiteral("CSV Items")} + fixed + QStringList{QStringLiteral("Item")}},
        {"label edition", QStringLiteral("halvxitems"), {toUsers}, nullptr, 1, {}, QStringList{QStringLiteral("Item")} + fixed},
        {"items layout related to users and items", QStringLiteral("halvxitems"), {toItems, toUsers}, nullptr, 0, {},
         QStringList{QStringLiteral("Item"), QStringLiteral("User"), QStringLiteral("Location")} + fixed +
             QStringList{QStringLiteral("User")}},
        {"print-time fields", QStringLiteral("halvxitems"), {}, &LabelManager::KorvaneLabelLayout::excelLabel, 0,
         {QStringLiteral("Batch"), QString(), QStringLiteral("Shift")},
         QStringList{QStringLiteral("Excel Items")} + fixed + QStringList{QStringLiteral("On Screen Fields")}},
        {"ODBC layout", QStringLiteral("ODBC"), {}, &LabelManager::KorvaneLabelLayout::odbcLabel, 0, {},
         QStringList{QStringLiteral("ODBC Items")} + fixed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        openLayout(c.source, c.relationships, c.printNames);
        // Without this, a case with no flag would still see the CSV or Excel layout of the case
        // before it.
        LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
        if (c.flag)
            sourceKind(c.flag);
        init::tagora = c.tagora;
        // A new window for each case, made only after the layout and the edition are in place.
        fieldDataEdit w(testutil::editorLayout(), nullptr, host);
        EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues().join('\n').toStdString();
        EXPECT_EQ(entries(w), c.menu);
        EXPECT_EQ(w.tablPop()->listIndex(), 0);
    }
    // The window's design: size, title, the hidden controls right of it.
    init::tagora = 0;
    // The last case left an ODBC layout open; the checks from here on concern only the window's
    // form.
    fieldDataEdit w(testutil::editorLayout(), nullptr, host);
    EXPECT_EQ(w.size(), QSize(520, 576));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Field Edit Data"));
    for (const char *hidden : {"divBtn", "multiBtn", "pilcrowBtn", "minusBtn", "brackBtn", "plusBtn", "seriBtn"}) {
        EXPECT_TRUE(w.button(hidden)->isHidden()) << hidden;
        // The window is 520 wide, so a control starting at 520 or beyond lies outside it even if
        // something were to show it.
        EXPECT_GE(w.button(hidden)->x(), 520) << hidden;
    }
    EXPECT_FALSE(w.button("seriBtn")->isEnabled());
    EXPECT_TRUE(w.modifiersLst()->isHidden());
}

// A field of another record kind goes into the text only through one of
// the layout's relationships; without one the double-click says why and the
// text stays as it was.
TEST_F(DataEditors, AnotherKindsFieldNeedsARelationship)
{
    const QString toUsers = QStringLiteral("<Relationship|Who|SELECT * FROM users|halvxusers|x|");
    // An empty text means that the double-click must insert nothing, and a null message that none
    // may appear.
    const struct {
        const char *what;
        QString source;
        QStringList relationships;
        const char *entry, *row, *text, *message;
    } cases[] = {
        {"items layout related to users", QStringLiteral("halvxitems"), {toUsers}, "User", "Name", "[User.Name]", nullptr},
        {"items layout", QStringLiteral("halvxitems"), {}, "User", "Name", "",
         "This layout prints from the Item records and has no relationship to the User records"},
        {"locations layout", QStringLiteral("halvxloc"), {}, "Item", "Maker", "",
         "This layout prints from the Location records and has no relationship to the Item records"},
        {"locations layout, its own field", QStringLiteral("halvxloc"), {}, "Location", "Name", "[Location.Name]", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rec.ui.clear();
        openLayout(c.source, c.relationships);
        fieldDataEdit w(testutil::editorLayout(), nullptr, host);
        choose(w, QString::fromLatin1(c.entry));
        // Emptied so that the comparison below sees only what the double-click put in.
        typeText(w, QString());
        doubleClick(w, QString::fromLatin1(c.row));
        EXPECT_EQ(w.syntaxTxt()->toPlainText(), QString::fromUtf8(c.text));
        if (c.message) {
            ASSERT_EQ(messages().size(), 1);
            // Only the beginning is compared, so the message may go on after it.
            EXPECT_TRUE(messages().first().startsWith(QLatin1String(c.message))) << messages().first().toStdString();
        } else {
            EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        }
    }
}

// The lists of each source, and each row's token inserted at the selection.
TEST_F(DataEditors, ListsAndTokens)
{
    openLayout(QStringLiteral("halvxitems"), {}, {QStringLiteral("Batch"), QStringLiteral("Shift")});
    fieldDataEdit w(testutil::editorLayout(), nullptr, host);
    // The first entry's list is there at once: the personality's non-empty
    // names, "Status", the five captions, the six booking fields.
    EXPECT_EQ(w.selectedTable, QStringLiteral("items"));
    // The blank name between Description and Maker must not appear as a row. "Status" and the rows
    // after it are added by the program and do not come from the names file.
    QStringList items{QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Maker"), QStringLiteral("Status")};
    for (const int slot : personality::kFixedCaptionSlots)
        items << QStringLiteral("Cap%1").arg(slot);
    items << QStringLiteral("Loaned To") << QStringLiteral("Due Back") << QStringLiteral("Booking Date")
          << QStringLiteral("Booking Time") << QStringLiteral("Updated Date") << QStringLiteral("Updated Time");
    EXPECT_EQ(shownRows(w), items);
    choose(w, QStringLiteral("Location"));
    EXPECT_EQ(w.selectedTable, QStringLiteral("locations"));
    // Locations show just the names from the file; the captions and booking fields belong to
    // items.
    EXPECT_EQ(shownRows(w), (QStringList{QStringLiteral("Location ID"), QStringLiteral("Name")}));

    struct Rows {
        const char *entry;
        int count;
        const char *first, *last;
    };
    for (const Rows &r : {Rows{"Organisation", 13, "Organisation Name", "Website Address"},
                          Rows{"Organisation Extras", 7, "Organisation Reg Number", "Terms And Conditions"},
                          Rows{"Other Functions", 6, "Expiry Date", "Mid String"}}) {
        choose(w, QString::fromLatin1(r.entry));
        choose(w, QString::fromLatin1(r.entry)); // twice: the same list
        const QStringList rows = shownRows(w);
        ASSERT_EQ(rows.size(), r.count) << r.entry;
        EXPECT_EQ(rows.first(), QString::fromLatin1(r.first));
        EXPECT_EQ(rows.last(), QString::fromLatin1(r.last));
        EXPECT_TRUE(w.fieldLst()->Cell(0, 0).isEmpty());
    }

    // Insertion replaces the selection; nothing is added around the token.
    typeText(w, QStringLiteral("xabcx"));
    QTextCursor c = w.syntaxTxt()->textCursor();
    // Positions 1 to 4 select "abc" in "xabcx", so the token must replace those three letters and
    // leave the outer ones standing.
    c.setPosition(1);
    c.setPosition(4, QTextCursor::KeepAnchor);
    w.syntaxTxt()->setTextCursor(c);
    doubleClick(w, QStringLiteral("Time Now"));
    EXPECT_EQ(w.syntaxTxt()->toPlainText(), QStringLiteral("x{Time Now}x"));
    struct Insert {
        const char *entry, *row, *token;
    };
    // Record fields become [Kind.Field]. Organisation entries lose their spaces, so "Postal Code"
    // gives {PostalCode}, whereas {Time Now} above keeps its space. "Mid String" inserts a pattern
    // whose argument names the user has to replace; the OK test shows that pattern refused when
    // left as it is.
    for (const Insert &i : {Insert{"Organisation", "Postal Code", "{PostalCode}"},
                            Insert{"Organisation Extras", "Bank Details", "{BankDetails}"},
                            Insert{"Other Functions", "Mid String", "{Mid(Data,start,length)}"},
                            Insert{"Item", "Maker", "[Item.Maker]"}, Insert{"On Screen Fields", "Batch", "{Batch}"}}) {
        typeText(w, QString());
        choose(w, QString::fromLatin1(i.entry));
        doubleClick(w, QString::fromLatin1(i.row));
        EXPECT_EQ(w.syntaxTxt()->toPlainText(), QString::fromLatin1(i.token)) << i.entry;
    }
    // tokenFor needs no window, so the forms for sources with no layout open here can be checked
    // directly. The CSV form stands between tildes, Excel takes the column letter, and ODBC and
    // Filemaker share DBField.
    EXPECT_EQ(fieldDataEdit::tokenFor(QStringLiteral("CSV Items"), QStringLiteral("CSV Column Item 3")),
              QStringLiteral("~CSV Column Item 3~"));
    EXPECT_EQ(fieldDataEdit::tokenFor(QStringLiteral("Excel Items"), QStringLiteral("B")), QStringLiteral("ExcelCell(B)"));
    EXPECT_EQ(fieldDataEdit::tokenFor(QStringLiteral("ODBC Items"), QStringLiteral("Price")), QStringLiteral("DBField(Price)"));
    EXPECT_EQ(fieldDataEdit::tokenFor(QStringLiteral("Filemaker Items"), QStringLiteral("Price")), QStringLiteral("DBField(Price)"));
    // A row that the list does not have gives an empty string, not a token made up from its name.
    EXPECT_EQ(fieldDataEdit::tokenFor(QStringLiteral("Organisation"), QStringLiteral("Nothing")), QString());

    // The buttons: "+" appends at the end whatever the caret; the quotes
    // put the caret between them; "&" replaces the selection.
    typeText(w, QStringLiteral("[A.x]&[B.y]"));
    c = w.syntaxTxt()->textCursor();
    // The caret is put inside the first field on purpose: a "+" inserted there would break up
    // "[A.x]".
    c.setPosition(3);
    w.syntaxTxt()->setTextCursor(c);
    Q_EMIT w.button("plusBtn")->Action();
    EXPECT_EQ(w.syntaxTxt()->toPlainText(), QStringLiteral("[A.x]&[B.y]+"));
    // The text is now 12 characters long, so the caret stands behind the new sign.
    EXPECT_EQ(w.syntaxTxt()->textCursor().position(), 12);
    typeText(w, QStringLiteral("ab"));
    Q_EMIT w.button("strBtn")->Action();
    EXPECT_EQ(w.syntaxTxt()->toPlainText(), QStringLiteral("ab\"\""));
    // Two letters and the opening quote make 3, the place where the literal is to be typed.
    EXPECT_EQ(w.syntaxTxt()->textCursor().position(), 3);
    c = w.syntaxTxt()->textCursor();
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    w.syntaxTxt()->setTextCursor(c);
    Q_EMIT w.button("BevelButton1")->Action();
    EXPECT_EQ(w.syntaxTxt()->toPlainText(), QStringLiteral("&\"\""));
    // The sign must arrive at the end of the text, although the insertion before it was made at
    // the start.
    w.modifiersLst()->setListIndex(4);
    Q_EMIT w.modifiersLst()->DoubleClick();
    EXPECT_EQ(w.syntaxTxt()->toPlainText(), QStringLiteral("&\"\"\u2265"));
    Q_EMIT w.button("clearBtn")->Action();
    EXPECT_TRUE(w.syntaxTxt()->toPlainText().isEmpty());

    // No "fieldnames.fil": the item list keeps only the program's own rows.
    ASSERT_TRUE(QFile::remove(support.file(QStringLiteral("Personalities/Plain/English/fieldnames.fil"))));
    fieldDataEdit bare(testutil::editorLayout(), nullptr, host);
    // Dropping the first three rows takes away Code, Description and Maker and leaves Status, the
    // five captions and the six booking fields.
    EXPECT_EQ(shownRows(bare), items.mid(3));
}

// The CSV column list: the first record's fields, 20 for a missing file,
// none for a ".txt", the count kept until reset; a 100 MB file counted from
// its first record.
TEST_F(DataEditors, CsvColumns)
{
    const QString csv = dir.filePath(QStringLiteral("five.csv"));
    // Five columns: the quoted "b,c" is one field although it holds a comma. The second record is
    // shorter and must not affect the count.
    ASSERT_TRUE(testutil::writeFile(csv, "Größe,\"b,c\",d,e,f\n1,2\n"));
    const QString txt = dir.filePath(QStringLiteral("five.txt"));
    ASSERT_TRUE(testutil::writeFile(txt, "a,b,c,d,e\n"));
    struct Case {
        QString path;
        int rows;
    };
    for (const Case &c : {Case{csv, 5}, Case{dir.filePath(QStringLiteral("missing.csv")), 20}, Case{txt, 0},
                          Case{QString(), 20}}) {
        SCOPED_TRACE(c.path.toStdString());
        openLayout(QStringLiteral("~"));
        sourceKind(&LabelManager::KorvaneLabelLayout::csvLabel);
        testutil::editorDocument().source.gdbstr = c.path;
        // Set back to -1 so that each window counts for itself; a kept number would be used
        // instead, as the later check with 20 shows.
        host.count = -1;
        fieldDataEdit w(testutil::editorLayout(), nullptr, host);
        const QStringList rows = shownRows(w);
        ASSERT_EQ(rows.size(), c.rows);
        if (c.rows > 0) {
            EXPECT_EQ(rows.first(), QStringLiteral("CSV Column Item 1"));
            EXPECT_EQ(rows.last(), QStringLiteral("CSV Column Item %1").arg(c.rows));
        }
        // The result is left with the host in each case, including the 0 for a text file, which is
        // a finished count and differs from -1.
        EXPECT_EQ(host.count, c.rows);
    }
    // Kept: the missing file's 20 serve a later window whatever the file.
    testutil::editorDocument().source.gdbstr = csv;
    host.count = 20;
    fieldDataEdit kept(testutil::editorLayout(), nullptr, host);
    EXPECT_EQ(shownRows(kept).size(), 20);

    // A 100 MB file: the first record only.
    const QString big = dir.filePath(QStringLiteral("big.csv"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray line("a,b,c,d,e,f,g\n");
        QByteArray block;
        // Whole 14-byte lines are added until the block reaches 1 MB, which gives 74,899 lines or
        // 1,048,586 bytes. A hundred blocks make the file without holding it all in memory, and
        // the inner scope closes it before it is counted.
        while (block.size() < 1024 * 1024)
            block += line;
        for (int i = 0; i < 100; ++i)
            f.write(block);
    }
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(fielddata::csvColumnCount(big), 7);
    // The limit is meant to fail a count that reads on through the file after the first record.
    EXPECT_LT(t.elapsed(), 200);
}

// The worksheet's columns (a 28-column workbook made by openpyxl) and the
// ODBC table's fields, with a failing query said once.
TEST_F(DataEditors, WorksheetAndOdbcColumns)
{
    const QString book = dir.filePath(QStringLiteral("wide.xlsx"));
    QByteArray err;
    // Needs python3 with openpyxl on the machine; if the script fails, its error output becomes
    // the test's message.
    ASSERT_EQ(testutil::run(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"),
                             QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook()\n"
                                            "for c in range(1, 29): wb.active.cell(row=1, column=c, value='v%d' % c)\n"
                                            "wb.save(sys.argv[1])\n"),
                             book},
                            nullptr, &err),
              0)
        << err.toStdString();
    excelimport::excelfile() = book;
    // selectworksheet returns a text, and an empty one means that the sheet was opened.
    ASSERT_TRUE(excelimport::selectworksheet(1).isEmpty());
    openLayout(QStringLiteral("Excel"));
    sourceKind(&LabelManager::KorvaneLabelLayout::excelLabel);
    {
        fieldDataEdit w(testutil::editorLayout(), nullptr, host);
        const QStringList rows = shownRows(w);
        ASSERT_EQ(rows.size(), 28);
        // Columns are named by letters, and the 28 cross the point where one letter no longer
        // suffices: row 25, counted from 0, is Z, and AA and AB follow.
        EXPECT_EQ(rows.mid(25), (QStringList{QStringLiteral("Z"), QStringLiteral("AA"), QStringLiteral("AB")}));
    }

    const QString dsn = testutil::env("HX_ODBC_DSN"), file = testutil::env("HX_ODBC_FILE");
    // Checked only here so that the worksheet part above runs on machines without the ODBC source.
    if (dsn.isEmpty() || file.isEmpty())
        HX_MISSING("the SQLite ODBC source is not configured");
    // The run's tag in the table name keeps test runs that share the database file from touching
    // each other's table.
    const QString table = QStringLiteral("fde%1").arg(testutil::runTag());
    testutil::sqlite3(file, QStringLiteral("CREATE TABLE %1(Code TEXT, Price TEXT, \"Größe\" TEXT); "
                                           "INSERT INTO %1 VALUES ('a', '1', 'x');")
                                .arg(table));
    openLayout(QStringLiteral("ODBC"));
    sourceKind(&LabelManager::KorvaneLabelLayout::odbcLabel);
    // Without a connection: an empty list, no message.
    {
        fieldDataEdit w(testutil::editorLayout(), nullptr, host);
        EXPECT_TRUE(shownRows(w).isEmpty());
        EXPECT_TRUE(messages().isEmpty());
    }
    odbcfilemaker::gmsource() = dsn;
    ASSERT_TRUE(odbcfilemaker::openodbcconnection(QString(), QString())) << messages().join('\n').toStdString();
    odbcfilemaker::choosetable(table);
    // This window stays open to the end of the test, and the failing query is later made through
    // it.
    fieldDataEdit w(testutil::editorLayout(), nullptr, host);
    EXPECT_EQ(shownRows(w), (QStringList{QStringLiteral("Code"), QStringLiteral("Price"), QStringLiteral("Größe")}));
    doubleClick(w, QStringLiteral("Price"));
    EXPECT_EQ(w.syntaxTxt()->toPlainText(), QStringLiteral("DBField(Price)"));
    // A table without rows still offers its fields (the editor opens on them).
    testutil::sqlite3(file, QStringLiteral("DELETE FROM %1;").arg(table));
    {
        fieldDataEdit empty(testutil::editorLayout(), nullptr, host);
        EXPECT_EQ(shownRows(empty), (QStringList{QStringLiteral("Code"), QStringLiteral("Price"), QStringLiteral("Größe")}));
        doubleClick(empty, QStringLiteral("Code"));
        EXPECT_EQ(empty.syntaxTxt()->toPlainText(), QStringLiteral("DBField(Code)"));
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    testutil::sqlite3(file, QStringLiteral("DROP TABLE %1;").arg(table));
    rec.ui.clear();
    // Going to another entry and back makes the open window ask for the fields again, now that the
    // table is gone.
    choose(w, QStringLiteral("Organisation"));
    choose(w, QStringLiteral("ODBC Items"));
    EXPECT_TRUE(shownRows(w).isEmpty());
    // Exactly one message: the failure must not be repeated for the same query.
    ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("DB Error: "))) << messages().first().toStdString();
    // After the failed query the connection no longer counts as open.
    EXPECT_FALSE(odbcfilemaker::gmcc());
}

// OK: each check's message, the window staying and nothing written; typed
// quotes straightened; a text the translation refuses leaves the element.
TEST_F(DataEditors, OkChecksAndRefuses)
{
    const QString line = QStringLiteral("<Barcode|X=2|Y=9|W=56|H=6|Data=[itemfield1]|Type=Code 128|>");
    openLayout(QStringLiteral("halvxitems"), {}, {}, {line});
    // Item 0 is selected as a barcode. In these tests itype 1 stands for a barcode and 2 for a
    // text element, and cfield is -1 when nothing is selected.
    testutil::editorState().selecteditem = 0;
    testutil::editorState().cfield = 0;
    testutil::editorState().itype = 1;
    struct Case {
        QString text;
        int fault;
    };
    // The number is the one that checkMessage turns into words. Spaces around "&" count as a
    // missing "&", so the second and third texts both give 4. "[Item" has no field name and gives
    // 5, while "[Item.A" lacks only its bracket and gives 1. The unchanged Mid pattern and the 100
    // KB text get the same 6 as an empty text.
    const Case cases[] = {
        {QString(), 6},
        {QStringLiteral("[Item.A] & [Item.B]"), 4},
        {QStringLiteral("[Item.A][Item.B]"), 4},
        {QStringLiteral("[Item"), 5},
        {QStringLiteral("[Item.A"), 1},
        {QStringLiteral("{Mid(Data,start,length)}"), 6},
        {QStringLiteral("{Mid([Item.A],1,)}"), 9},
        {QStringLiteral("\"abc"), 3},
        {QStringLiteral("{Batch"), 2},
        {QString(100 * 1024, QLatin1Char('x')), 6},
    };
    for (const Case &c : cases) {
        // A refused OK leaves the window open, so from the second round on this returns the same
        // window, as the check further down confirms.
        fieldDataEdit *w = fieldDataEdit::instance(testutil::editorLayout(), host);
        w->show();
        typeText(*w, c.text);
        rec.ui.clear();
        Q_EMIT w->button("okBtn")->Action();
        EXPECT_EQ(messages(), QStringList{pl::checkMessage(c.fault)}) << c.text.left(40).toStdString();
        EXPECT_EQ(fieldDataEdit::openInstance(), w);
        // The page's area shows the text already.
        EXPECT_EQ(host.area.toPlainText(), c.text);
        EXPECT_EQ(testutil::editorDocument().item(0), line);
    }
    EXPECT_EQ(pl::checkMessage(4), QStringLiteral("You calculation has a & missing"));

    // "|" in a literal passes the check, but no layout line can hold it.
    fieldDataEdit *w = fieldDataEdit::instance(testutil::editorLayout(), host);
    // Correct as a calculation, but the bar separates the fields of a layout line, so storing it
    // would split the Data field in two.
    typeText(*w, QStringLiteral("\"a|b\""));
    rec.ui.clear();
    Q_EMIT w->button("okBtn")->Action();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QLatin1String("\"|\""))) << messages().first().toStdString();
    EXPECT_EQ(fieldDataEdit::openInstance(), w);
    EXPECT_EQ(testutil::editorDocument().item(0), line);
    // The refused text must not remain behind as the accepted one either.
    EXPECT_TRUE(w->ourSyntax.isEmpty());

    // Typographic quotes are straightened and the literal stored.
    typeText(*w, QStringLiteral("\u201Cabc\u201D"));
    rec.ui.clear();
    Q_EMIT w->button("okBtn")->Action();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(testutil::editorDocument().item(0), QStringLiteral("<Barcode|X=2|Y=9|W=56|H=6|Data=\"abc\"|Type=Code 128|>"));
    // The window is closed with a deferred delete. No event loop runs in the test, so the pending
    // deletions are delivered by hand; only then does openInstance return null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fieldDataEdit::openInstance(), nullptr);
}

// OK in main-window mode writes the stored form into the element; panel
// mode only hides, and hands back RTF for a text element, plain text for a
// barcode; Cancel in each mode.
TEST_F(DataEditors, OkAndCancelInBothModes)
{
    // The same calculation in RTF form, used for the page, for the text element and for both panel
    // windows below.
    const QString styled = rtf::write(rtf::fromPlain(QStringLiteral("\"Größe \"&[Item.Maker]")));
    openLayout(QStringLiteral("halvxitems"), {}, {},
               {QStringLiteral("<Barcode|X=2|Y=9|W=56|H=6|Data=x|Type=Code 128|>"),
                QStringLiteral("<Text|X=2|Y=2|W=56|H=6|Data=y|Font=Arial|>")});
    // With a real query in place the layout already takes records, so OK does not stop to ask
    // about printing all items.
    testutil::editorDocument().source.lsqlstr = QStringLiteral("SELECT * FROM items");
    testutil::editorState().cfield = 0;
    testutil::editorState().selecteditem = 0;
    testutil::editorState().itype = 1;
    host.area.setPlainText(QStringLiteral("\"Tag \"&[Item.Description]&{SerialNum}"));
    fieldDataEdit::openFromLabelEditor(testutil::editorLayout(), host);
    fieldDataEdit *w = fieldDataEdit::openInstance();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->syntaxTxt()->toPlainText(), host.area.toPlainText());
    // The caret starts behind the loaded text, so a token inserted first continues it.
    EXPECT_EQ(w->syntaxTxt()->textCursor().position(), int(host.area.toPlainText().size()));
    Q_EMIT w->button("okBtn")->Action();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    // The stored form differs from the typed one: "&" becomes "^", [Item.Description] becomes
    // [itemfield1] and {SerialNum} becomes %*i. The other fields of the line stay as they were.
    EXPECT_EQ(testutil::editorDocument().item(0), QStringLiteral("<Barcode|X=2|Y=9|W=56|H=6|Data=\"Tag \"^[itemfield1]^%*i|Type=Code 128|>"));
    EXPECT_EQ(pl::elementEdit().gdataformat, QStringLiteral("\"Tag \"^[itemfield1]^%*i"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The text element: the styled text stored in its RTF, the run kept.
    testutil::editorState().selecteditem = 1;
    // The kind has to change together with the selected item, because it decides whether the
    // window works with RTF or with plain text.
    testutil::editorState().itype = 2;
    rtfedit::setRtf(host.area.document(), styled);
    fieldDataEdit::openFromLabelEditor(testutil::editorLayout(), host);
    w = fieldDataEdit::openInstance();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->result(), styled);
    Q_EMIT w->button("okBtn")->Action();
    // Field 5 counted from 0, the tag being field 0, is Data; cutting five characters below
    // removes "Data=".
    const QString data = testutil::editorDocument().field(1, 5);
    EXPECT_TRUE(data.startsWith(QLatin1String("Data={\\rtf"))) << data.toStdString();
    // Maker is stored as itemfield3 and not as itemfield2, because the blank name before it keeps
    // its number.
    EXPECT_EQ(rtf::plainText(data.mid(5)), QStringLiteral("\"Größe \"^[itemfield3]"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Cancel from the page: the element's properties reloaded, closed.
    fieldDataEdit::openFromLabelEditor(testutil::editorLayout(), host);
    w = fieldDataEdit::openInstance();
    Q_EMIT w->button("cancelBtn")->Action();
    // Cancel asks the page for one reload, and neither OK before it may have caused another.
    EXPECT_EQ(host.reloads, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fieldDataEdit::openInstance(), nullptr);
    // Nothing selected: no window.
    testutil::editorState().cfield = -1;
    fieldDataEdit::openFromLabelEditor(testutil::editorLayout(), host);
    EXPECT_EQ(fieldDataEdit::openInstance(), nullptr);
    testutil::editorState().cfield = 0;

    // Panel mode: a barcode's text in and out as plain text, even when it
    // came as RTF; OK hides with cancelled false; nothing is written.
    const QString before = testutil::editorDocument().text();
    for (const int kind : {1, 2}) {
        testutil::editorState().itype = kind;
        fieldDataEdit p(testutil::editorLayout(), nullptr, host);
        // This flag chooses panel mode, in which the caller and not the window stores the result.
        // The window is therefore only hidden, and its result and its cancelled flag can still be
        // read afterwards.
        p.returningToSidebar = true;
        p.loadText(styled);
        p.show();
        Q_EMIT p.button("okBtn")->Action();
        EXPECT_FALSE(p.isVisible());
        EXPECT_FALSE(p.cancelled);
        // A barcode cannot carry styles, so the RTF given to it comes back as bare text; a text
        // element must get back exactly what went in.
        if (kind == 1)
            EXPECT_EQ(p.result(), QStringLiteral("\"Größe \"&[Item.Maker]"));
        else
            EXPECT_EQ(p.result(), styled);
        fieldDataEdit q(testutil::editorLayout(), nullptr, host);
        q.returningToSidebar = true;
        q.show();
        Q_EMIT q.button("cancelBtn")->Action();
        EXPECT_TRUE(q.cancelled);
        EXPECT_FALSE(q.isVisible());
    }
    EXPECT_EQ(testutil::editorDocument().text(), before);
}

// The record-query question: asked once while the layout takes no records
// and reads the asset database; Yes and No set the header as they say; a
// CSV layout reaching items through a relationship is never asked.
TEST_F(DataEditors, PrintAllQuestion)
{
    struct Case {
        QString source;
        ui::Answer answer;
        bool asked;
        QString query;
    };
    // An empty source word is treated as the items database, and the header names halvxitems
    // afterwards. Yes selects all items, while No limits the query to one record by its
    // itemfield0. The CSV layout keeps its "*" although its relationship leads to items.
    const Case cases[] = {
        {QString(), ui::Answer::Yes, true, QStringLiteral("SELECT * FROM items")},
        {QStringLiteral("halvxitems"), ui::Answer::No, true, QStringLiteral("SELECT * FROM items WHERE itemfield0 = '%<f2>'")},
        {QStringLiteral("~"), ui::Answer::Yes, false, QStringLiteral("*")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        openLayout(c.source, {QStringLiteral("<Relationship|Loans|SELECT * FROM items|halvxitems|x|")}, {},
                   {QStringLiteral("<Barcode|X=2|Y=9|W=56|H=6|Data=x|Type=Code 128|>")});
        // "*" is the query of a layout that takes no records yet, the state in which the question
        // may come up.
        testutil::editorDocument().source.lsqlstr = QStringLiteral("*");
        testutil::editorState().cfield = testutil::editorState().selecteditem = 0;
        testutil::editorState().itype = 1;
        rec.ui.clear();
        rec.ui.answers = {c.answer};
        // OK is given in two windows one after the other. The first answer changes the query, so
        // the second window must find nothing left to ask; only one answer has been prepared.
        for (int k = 0; k < 2; ++k) {
            fieldDataEdit p(testutil::editorLayout(), nullptr, host);
            p.returningToSidebar = true;
            p.loadText(QStringLiteral("[Item.Code]"));
            Q_EMIT p.button("okBtn")->Action();
        }
        EXPECT_EQ(rec.ui.questions().size(), c.asked ? 1 : 0);
        EXPECT_EQ(testutil::editorDocument().source.lsqlstr, c.query);
        const QStringList f = testutil::editorDocument().header()[0].split(QLatin1Char('|'));
        // Still 14 parts with the last one unchanged: the answer replaces parts of the header in
        // place and adds none.
        ASSERT_EQ(f.size(), 14);
        EXPECT_EQ(f[13], QStringLiteral("y"));
        if (c.asked) {
            EXPECT_EQ(f[7], c.query);
            EXPECT_EQ(f[8], QStringLiteral("halvxitems"));
            // The part that held "True" now names the item kind with its table and the query for
            // all items.
            EXPECT_EQ(f[11], QStringLiteral("Item^halvxitem~SELECT * FROM items"));
            EXPECT_EQ(rec.ui.events.last().title, QStringLiteral("Do you want to print all items in the database?"));
        } else {
            EXPECT_EQ(f[8], c.source);
        }
    }
}

// The serial-number text read into the six fields and written
// back with its minimums, in both modes; a prefix or suffix the format
// cannot carry refused; digits only in the number fields.
TEST_F(DataEditors, SerialNumbers)
{
    // The section sign opens and closes a serial text; dots separate the six parts between.
    const QString S(QChar(0xA7));
    struct Case {
        QString data;
        QString written;
    };
    // The second, fourth and fifth parts are raised to at least 1 and the sixth to at least 2, so
    // six zeros become 0.1.0.1.1.2. Missing parts get those same minimums: A.5.B becomes
    // A.5.B.1.1.2. Text that is no serial number falls back to the window's starting values, which
    // end in 10. A seventh part is dropped, and a section sign inside the prefix is removed, so A
    // and B join to AB.
    const Case cases[] = {
        {S + "0.0.0.0.0.0" + S, S + "0.1.0.1.1.2" + S},
        {QString(), S + ".1..1.1.10" + S},
        {QStringLiteral("not one"), S + ".1..1.1.10" + S},
        {S + "A.5.B" + S, S + "A.5.B.1.1.2" + S},
        {S + "P.1.S.9.1.4.X" + S, S + "P.1.S.9.1.4" + S},
        {S + "A" + S + "B.1.S.9.1.4" + S, S + "AB.1.S.9.1.4" + S},
        {S + "INV-.1..500.1.8" + S, S + "INV-.1..500.1.8" + S},
        {S + "x.50.y.10.0.1" + S, S + "x.50.y.10.1.2" + S},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        serialData w(testutil::editorLayout(), nullptr, host);
        EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues().join('\n').toStdString();
        w.returningToSidebar = true;
        w.setData(c.data);
        // Until OK is pressed the window hands back the text just as it was given, with no
        // minimums applied.
        EXPECT_EQ(w.Data(), c.data);
        w.show();
        Q_EMIT w.okBtn()->Action();
        EXPECT_EQ(w.Data(), c.written);
        EXPECT_FALSE(w.cancelled);
        EXPECT_FALSE(w.isVisible());
    }
    serialData design(testutil::editorLayout(), nullptr, host);
    EXPECT_EQ(design.size(), QSize(373, 370));
    EXPECT_EQ(design.pref(4)->text(), QStringLiteral("1"));
    EXPECT_EQ(design.inc()->text(), QStringLiteral("10"));
    EXPECT_TRUE(design.fieldLst()->isHidden());
    // The hidden menu starts at or beyond the window's width of 373, so it lies outside the
    // visible part.
    EXPECT_GE(design.tablPop()->x(), 373);

    // Digits only, at most 13, 13, 10 and 2 of them.
    serialData typed(testutil::editorLayout(), nullptr, host);
    // The prefix and the suffix, fields 0 and 2, are left out because they may hold letters.
    const std::pair<kinds::TextField *, int> limits[] = {{typed.pref(1), 13}, {typed.pref(3), 13}, {typed.pref(4), 10}, {typed.inc(), 2}};
    for (const auto &[f, n] : limits) {
        f->clear();
        f->insert(QStringLiteral("a1b2"));
        // A mixed insert is refused as a whole; its digits are not picked out to leave "12".
        EXPECT_EQ(f->text(), QString()) << n;
        f->insert(QString(20, QLatin1Char('7')));
        // An insert that is too long may be refused or cut short, but it must not exceed the
        // limit.
        EXPECT_TRUE(f->text().isEmpty() || f->text().size() <= n) << n;
        f->clear();
        // Typed singly, the digits are accepted up to the limit and the rest of the twenty are
        // ignored.
        for (int k = 0; k < 20; ++k)
            QTest::keyClick(f, Qt::Key_7);
        EXPECT_EQ(f->text().size(), n);
        QTest::keyClick(f, Qt::Key_A);
        EXPECT_EQ(f->text(), QString(n, QLatin1Char('7')));
    }

    // Prefix and suffix holding a separator, an end mark or "|": refused
    // with the character named, nothing changed, the window open.
    for (const auto &[index, bad] : {std::pair{0, "."}, {2, "\u00a7"}, {0, "|"}}) {
        serialData w(testutil::editorLayout(), nullptr, host);
        w.returningToSidebar = true;
        w.setData(S + "A.5.B.9.1.4" + S);
        w.pref(index)->setText(QStringLiteral("x") + QString::fromUtf8(bad));
        w.show();
        rec.ui.clear();
        Q_EMIT w.okBtn()->Action();
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages().first().contains(QLatin1Char('"') + QString::fromUtf8(bad) + QLatin1Char('"')))
            << messages().first().toStdString();
        EXPECT_TRUE(w.isVisible());
        // The earlier serial text must survive the refusal, so that cancelling afterwards still
        // gives back what was there.
        EXPECT_EQ(w.Data(), S + "A.5.B.9.1.4" + S);
    }

    // Main-window mode: made from the page's area; OK puts the serial
    // text there and has the page store it; Cancel reloads the element and closes.
    openLayout(QStringLiteral("halvxitems"), {}, {}, {QStringLiteral("<Text|X=2|Y=2|W=56|H=6|Data=y|Font=Arial|>")});
    testutil::editorState().cfield = testutil::editorState().selecteditem = 0;
    host.area.setPlainText(S + "0.0.0.0.0.0" + S);
    serialData::openFromLabelEditor(testutil::editorLayout(), host);
    serialData *m = serialData::openInstance();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pref(0)->text(), QStringLiteral("0"));
    // The field shows the 0 it was given, below the minimum of 2; values are raised when OK is
    // pressed and not when they are read.
    EXPECT_EQ(m->inc()->text(), QStringLiteral("0"));
    Q_EMIT m->okBtn()->Action();
    EXPECT_EQ(host.area.toPlainText(), S + "0.1.0.1.1.2" + S);
    // The page stores its area (the window itself writes no line).
    EXPECT_EQ(host.stored, QList<QTextEdit *>{&host.area});
    EXPECT_EQ(testutil::editorDocument().item(0), QStringLiteral("<Text|X=2|Y=2|W=56|H=6|Data=y|Font=Arial|>"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(serialData::openInstance(), nullptr);
    serialData::openFromLabelEditor(testutil::editorLayout(), host);
    Q_EMIT serialData::openInstance()->cancelBtn()->Action();
    // One reload in all: it comes from this Cancel, and the OK before it asked for none.
    EXPECT_EQ(host.reloads, 1);
    serialData panel(testutil::editorLayout(), nullptr, host);
    panel.returningToSidebar = true;
    panel.setData(S + "A.5.B" + S);
    panel.show();
    Q_EMIT panel.cancelBtn()->Action();
    EXPECT_TRUE(panel.cancelled);
    EXPECT_EQ(panel.Data(), S + "A.5.B" + S);

    // The hidden list as it is written: items less its last eight rows,
    // users with "Custom3" last, print-time names.
    openLayout(QStringLiteral("halvxitems"), {}, {QStringLiteral("Batch"), QString(), QStringLiteral("Shift")});
    serialData lists(testutil::editorLayout(), nullptr, host);
    // The test fills the hidden menu itself, so the indexes 0 to 3 used below follow the order of
    // this list.
    for (const char *e : {"Item", "User", "On Screen Fields", "Other"})
        lists.tablPop()->AddRow(QString::fromLatin1(e));
    auto rows = [&lists] {
        QStringList r;
        for (int i = 0; i < lists.fieldLst()->ListCount(); ++i)
            r << lists.fieldLst()->Cell(i, 1);
        return r;
    };
    // Here the menu's own signal is left to work, so setting the index is enough to refill the
    // list.
    lists.tablPop()->setListIndex(0);
    // The full item list has 3 names, Status, 5 captions and 6 booking fields, 15 in all. Without
    // the last eight, seven remain, so the last two captions go along with the booking fields.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Maker"),
                                   QStringLiteral("Status"), QStringLiteral("Cap29"), QStringLiteral("Cap30"),
                                   QStringLiteral("Cap31")}));
    lists.tablPop()->setListIndex(1);
    // "Custom3" stands in the place of the third name, so "Name" from the file does not appear.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Code"), QStringLiteral("Title"), QStringLiteral("Custom3")}));
    EXPECT_EQ(lists.selectedTable, QStringLiteral("users"));
    lists.tablPop()->setListIndex(2);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Batch"), QStringLiteral("Shift")}));
    lists.tablPop()->setListIndex(3);
    // "Other" matches no source, so the rows and the table name stay as they were. The table is
    // still users, because the print-time fields did not change it either.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Batch"), QStringLiteral("Shift")}));
    EXPECT_EQ(lists.selectedTable, QStringLiteral("users"));
}

// Both windows over a window as the label editor shows them, grabbed for a
// look (build/dataeditors/*.png).
TEST_F(DataEditors, ScreenshotsX11)
{
    // Windows are placed over one another and the whole screen is grabbed below, which this test
    // does only under X11.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        HX_MISSING("the screenshots need an X server");
    openLayout(QStringLiteral("halvxitems"), {}, {QStringLiteral("Batch")},
               {QStringLiteral("<Text|X=2|Y=2|W=56|H=6|Data=y|Font=Arial|>")});
    testutil::editorState().cfield = testutil::editorState().selecteditem = 0;
    testutil::editorState().itype = 2;
    QWidget main;
    main.resize(900, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 3000));
    // The pictures go to the build folder if the variable names one, and otherwise to the system's
    // temporary folder.
    const QDir out(QDir(qEnvironmentVariable("HX_BINARY_DIR", QDir::tempPath())).filePath(QStringLiteral("dataeditors")));
    QDir().mkpath(out.path());

    fieldDataEdit f(testutil::editorLayout(), nullptr, host);
    f.loadText(rtf::write(rtf::fromPlain(QStringLiteral("\"Tag \"&[Item.Description]&{SerialNum}"))));
    f.showWithin(&main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, 3000));
    // An exposed window need not have drawn its contents yet, so the picture is taken only after a
    // paint.
    ASSERT_TRUE(testutil::waitForPaint(&f));
    const QImage shot = f.grab().toImage();
    EXPECT_TRUE(shot.save(out.filePath(QStringLiteral("fielddataeditor.png"))));
    // The header band and the list's stripes (row 0 is the current row of
    // the focused list).
    EXPECT_EQ(shot.pixelColor(260, 15), QColor(0, 103, 186));
    // The list's rows are taken as 25 pixels high starting at y = 127. Adding 12 aims at the
    // middle of a row, so y = 164 is in row 1 and y = 189 in row 2, and the two must have
    // different colours.
    EXPECT_EQ(shot.pixelColor(21 + 240, 127 + 25 + 12), QColor(250, 250, 250));
    EXPECT_EQ(shot.pixelColor(21 + 240, 127 + 50 + 12), QColor(241, 244, 247));
    // Past the last of the 16 rows the stripes go on.
    f.tablPop()->setListIndex(f.tablPop()->findText(QStringLiteral("On Screen Fields")));
    ASSERT_TRUE(testutil::waitForPaint(&f));
    const QImage few = f.grab().toImage();
    // The list now has a single row. Row 3, at y = 214, is empty and must still have the colour of
    // row 1.
    EXPECT_EQ(few.pixelColor(21 + 240, 127 + 25 * 3 + 12), QColor(250, 250, 250));
    EXPECT_TRUE(few.save(out.filePath(QStringLiteral("fielddataeditor-onscreen.png"))));
    // Hidden so that the picture of the whole screen shows the serial window alone over the main
    // one.
    f.hide();

    serialData s(testutil::editorLayout(), nullptr, host);
    s.setData(QString(QChar(0xA7)) + QStringLiteral("INV-.1..500.1.8") + QChar(0xA7));
    s.showWithin(&main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s, 3000));
    ASSERT_TRUE(testutil::waitForPaint(&s));
    EXPECT_TRUE(s.grab().save(out.filePath(QStringLiteral("serialwindow.png"))));
    // The screen: the sheet over the window it belongs to.
    EXPECT_TRUE(main.screen()->grabWindow(0).save(out.filePath(QStringLiteral("over-main.png"))));
}

} // namespace
