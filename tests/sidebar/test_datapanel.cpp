// The data source panel: the sources a layout offers, the tokens its
// choices raise, the editors that only change the data on OK, and the page
// a loaded data text shows.
#include "sidebarfixture.h"

#include "layout/labelmodel.h"
#include "layout/odbcsource.h"
#include "sidebar/datapanels.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/fielddataeditor.h"
#include "sidebar/serialwindow.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "uitable/kinds.h"
#include "records/openlayout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QImage>
#include <QRadioButton>
#include <functional>
#include <QTimer>
#include "support/editorlayout.h"

namespace {

using namespace sidebar;

// Gives the whole "key=value" piece, key included, so a field that is there but empty comes back
// as "Data=" while a missing one comes back as an empty string. The line is cut at each "|", so a
// value holding one would be returned short.
QString fieldOf(const QString &line, const QString &key)
{
    for (const QString &f : line.split(QLatin1Char('|')))
        if (f.startsWith(key + QLatin1Char('=')))
            return f;
    return {};
}

// Presses a button of the first window of class W shown, once it shows
// (tried again for up to two seconds).
template <class W> void pressWhenShown(const char *button, int tries = 100)
{
    // Armed before the call that opens the window, because that call may not return until the
    // window has closed; the timer then fires from the event loop running meanwhile. With 20 ms a
    // try and tries counted from 100 down to 0, the wait is about two seconds.
    QTimer::singleShot(20, [button, tries] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *win = qobject_cast<W *>(w); win && win->isVisible()) {
                // The type of win depends on W, so the word template is needed here; without it
                // the "<" after single would be read as less-than.
                win->template single<ButtonBox>(QString::fromLatin1(button))->push();
                // A window left visible would be the first one found by the next helper looking
                // for the same class.
                if (win->isVisible())
                    win->hide();
                return;
            }
        // When the tries run out nothing is reported here; the test notices by the bytes or fields
        // it compares afterwards.
        if (tries > 0)
            pressWhenShown<W>(button, tries - 1);
    });
}

// Runs act on the first window of class W shown, once it shows (tried again
// for up to two seconds), then takes the window away if act left it.
template <class W> void whenShown(std::function<void(W *)> act, int tries = 100)
{
    // act and tries are captured by value, since whenShown has long returned when the timer fires.
    QTimer::singleShot(20, [act, tries] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *win = qobject_cast<W *>(w); win && win->isVisible()) {
                act(win);
                if (win->isVisible())
                    win->hide();
                return;
            }
        if (tries > 0)
            whenShown<W>(act, tries - 1);
    });
}

class DataPanel : public SidebarTest {
protected:
    // Walks down from the shell at each call, so no test keeps a pointer of its own to the panel.
    DataSidebarContainer *panel() { return shell.EditModeSidebarContainer1()->DataSidebar1()->DataSidebarContainer1(); }
};

TEST_F(DataPanel, SerialNumbersThenCancelLeavesTheBytes)
{
    open(QByteArray(kSixKinds));
    // The comma operator runs saved() first and then copies savedBytes, so before holds the bytes
    // of this very save. The outer parentheses are needed for the comma to be an operator in a
    // declaration.
    const QByteArray before = (saved(QStringLiteral("Before")), savedBytes);
    select(BarcodeLine);
    // Has to come before dataFrom_Action(), which opens the window this press closes.
    pressWhenShown<serialData>("cancelBtn");
    uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Serial Numbers")));
    panel()->dataFrom_Action();
    // Saves again to refresh savedBytes; without it the next line would compare the first save
    // with itself.
    saved();
    EXPECT_EQ(savedBytes, before);
    EXPECT_TRUE(changes.isEmpty()) << changes.join(',').toStdString();
}

// A calculation typed in the field-data editor and confirmed: a barcode
// keeps it as plain text, a text element as styled text; Cancel leaves the
// bytes. The serial-number window's OK writes its text.
TEST_F(DataPanel, EditorsOpenedFromTheSourceMenuWriteOnlyOnOk)
{
    // field is the start of the expected piece, not the whole of it: "Data={\rtf" says that the
    // text element's value became styled text without fixing the rest of the RTF. line counts
    // elements from the first one, without the header lines.
    const struct {
        int line;
        const char *source, *field;
    } cases[] = {
        {BarcodeLine, "Calculation", "Data=\"A\"^\"B\""},
        {TextLine, "Calculation", "Data={\\rtf"},
        {BarcodeLine, "Serial Numbers", "Data=\u00a7X.5..90.1.4\u00a7"},
    };
    // Both rounds of a case run on one opened layout, the cancelled one first. That round is
    // checked to leave changes empty, so what the list holds after the second round comes from OK
    // alone.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " " << c.source);
        // Cancelled first: the same bytes.
        open(QByteArray(kSixKinds));
        const QByteArray before = (saved(QStringLiteral("Before")), savedBytes);
        select(c.line);
        // The window class is a template argument and can't be picked at run time, hence the two
        // branches here and again for the confirmed round.
        const bool serial = QLatin1String(c.source) == QLatin1String("Serial Numbers");
        if (serial)
            pressWhenShown<serialData>("cancelBtn");
        else
            pressWhenShown<fieldDataEdit>("cancelBtn");
        {
            // The inner block ends this chooser before the second round sets up its own.
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QString::fromLatin1(c.source)));
            panel()->dataFrom()->push();
        }
        saved();
        EXPECT_EQ(savedBytes, before);
        EXPECT_TRUE(changes.isEmpty()) << changes.join(',').toStdString();

        if (serial)
            whenShown<serialData>([](serialData *w) {
                // The number is set through the window's own setData and written by its OK button,
                // the same button a user presses.
                w->setData(QStringLiteral("\u00a7X.5..90.1.4\u00a7"));
                w->single<ButtonBox>(QStringLiteral("okBtn"))->push();
            });
        else
            whenShown<fieldDataEdit>([](fieldDataEdit *w) {
                // Typed with "&" but expected with "^" in the barcode's line: "A"&"B" is saved as
                // "A"^"B".
                w->syntaxTxt()->setPlainText(QStringLiteral("\"A\"&\"B\""));
                w->single<ButtonBox>(QStringLiteral("okBtn"))->push();
            });
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QString::fromLatin1(c.source)));
            panel()->dataFrom()->push();
        }
        // value() gives an empty string for an index past the end, so a save with too few lines
        // fails the check below instead of stopping the program.
        const QString data = fieldOf(saved().value(c.line + HeaderLines), QStringLiteral("Data"));
        EXPECT_TRUE(data.startsWith(QString::fromUtf8(c.field))) << data.toStdString();
        // Exactly one entry: the confirmed edit is announced once, under the field's name.
        EXPECT_EQ(changes, QStringList{QStringLiteral("Data")});
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    }
}

TEST_F(DataPanel, LoadedTextsShowTheirSourceAndPage)
{
    // The pages fall into three groups: 0 for sources with a base to choose from, 1 for those
    // edited in a window of their own, 2 for plain text. Columns are named by letters as in a
    // spreadsheet, so item 28 is 26 + 2 and shows "AB". Empty and unrecognised texts fall to
    // "Text".
    const struct {
        const char *data, *source;
        int page;
        const char *base;
    } cases[] = {
        {"\"a&b\"", "Text", 2, nullptr},
        {"\"a\" & [Item.Name]", "Calculation", 1, nullptr},
        {"~CSV Column Item 28~", "CSV File", 0, "AB"},
        {"ExcelCell(C)", "Excel File", 0, "C"},
        {"DBField(col)", "ODBC", 0, "col"},
        {"{Batch}", "Print Time Fields", 0, "Batch"},
        {"\u00a71.1.0.99.1.4\u00a7", "Serial Numbers", 1, nullptr},
        {"plain", "Text", 2, nullptr},
        {"", "Text", 2, nullptr},
        {"{\\rtf", "Text", 2, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        // The same panel takes all the texts in turn, so a page or a base left over from the case
        // before would show up as a mismatch.
        panel()->setData(QString::fromUtf8(c.data));
        EXPECT_EQ(panel()->dataFrom()->text(), QString::fromLatin1(c.source));
        EXPECT_EQ(panel()->Panel()->value(), c.page);
        // A null base marks the sources whose page doesn't use this button; its text is then left
        // unchecked.
        if (c.base)
            EXPECT_EQ(panel()->basePopBtn()->text(), QString::fromLatin1(c.base));
    }
    // Loading a text into the panel is not an edit, so ten loads announce nothing.
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(DataPanel, TokensOfTheChoices)
{
    // column counts from 0 while the token counts from 1: column 2 gives "~CSV Column Item 3~".
    // The other sources build their token from base, and "Text" has none even when a base is
    // passed.
    struct {
        const char *source, *base, *field;
        int column;
        const char *token;
    } cases[] = {
        {"CSV File", "C", "", 2, "~CSV Column Item 3~"},
        {"Excel File", "AB", "", 0, "ExcelCell(AB)"},
        {"ODBC", "col", "", 0, "DBField(col)"},
        {"Print Time Fields", "Batch", "", 0, "{Batch}"},
        {"Address Book", "First Name", "", 0, "AddressBook(First Name)"},
        {"Text", "x", "", 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dataToken(QString::fromLatin1(c.source), QString::fromLatin1(c.base), QString::fromLatin1(c.field),
                            c.column),
                  QString::fromLatin1(c.token));
}

TEST_F(DataPanel, WithoutALayoutTheSourcesAreTextSerialsAndCalculation)
{
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
    // Names left in this list would add "Print Time Fields" to the sources, as the test of those
    // fields further down shows.
    panel()->PrintTimeNames.clear();
    // The extra parentheses around the list keep the commas inside its braces from being taken as
    // separators of the macro's arguments.
    EXPECT_EQ(panel()->sourceEntries(testutil::editorDocument()),
              (QStringList{"Text", "Serial Numbers", "Calculation"}));
}

// The sources over real data: a CSV file, the test run's ODBC source and a
// personality's field names, each chosen through the panel's own menus and
// saved by the engine.
class Sources : public DataPanel {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so the values below are laid over whatever it
        // prepares.
        DataPanel::SetUp();
        init::data1title = QStringLiteral("Item");
        init::data2title = QStringLiteral("User");
        init::data3title = QStringLiteral("Location");
        // Must name the same folder that names() writes to, Personalities/Plain.
        init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Plain"));
    }
    // A failed ASSERT returns from this helper and not from the test calling it, which goes on
    // with the failure recorded. Such an ASSERT also needs a function returning void.
    void names(const QByteArray &fieldnames)
    {
        const QString english = support.file(QStringLiteral("Personalities/Plain/English"));
        ASSERT_TRUE(QDir().mkpath(english));
        ASSERT_TRUE(testutil::writeFile(english + QStringLiteral("/fieldnames.fil"), fieldnames));
    }
    // The six kinds on a layout of that source word (header field 8).
    void openOn(const char *query, const char *source)
    {
        // Fills the two empty fields before "PW=": with "*" and "~" the "|||PW=" becomes
        // "|*|~|PW=". The number of bars stays three, so the fields after them keep their places.
        open(QByteArray(kSixKinds).replace("|||PW=", QByteArray("|") + query + "|" + source + "|PW="));
    }
    // A press on the button with the menu answered by entry; the entries
    // offered.
    static QStringList pick(ButtonBox *button, const QString &entry)
    {
        // offered is filled while push() runs and stays empty if no menu comes up, which the
        // dropped-table check relies on. An empty entry is used where just the list is wanted.
        QStringList offered;
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(entry, &offered));
        button->push();
        return offered;
    }
    QString savedData(int line)
    {
        // Saves the layout anew at each call, so it sees an edit made just before. line leaves out
        // the usual header lines; a test that adds header lines has to add them to line as well.
        return fieldOf(saved().value(line + HeaderLines), QStringLiteral("Data"));
    }
    QTemporaryDir dir;
};

TEST_F(Sources, ACsvLayoutOffersItsSourcesAndTheFilesColumns)
{
    const QString three = dir.filePath(QStringLiteral("three.csv"));
    ASSERT_TRUE(testutil::writeFile(three, "Code,Name,Price\r\nA1,Bolt,0.10\r\n"));
    // The file has to be named before the layout is opened, since its columns are counted at
    // loading.
    testutil::editorDocument().source.gdbstr = three;
    openOn("*", "~");
    select(BarcodeLine);
    EXPECT_EQ(pick(panel()->dataFrom(), QStringLiteral("CSV File")),
              (QStringList{"Text", "CSV File", "Serial Numbers", "Calculation"}));
    // Choosing the source writes at once, with the first column; no second choice is needed for a
    // complete token.
    EXPECT_EQ(savedData(BarcodeLine), QStringLiteral("Data=~CSV Column Item 1~"));
    EXPECT_EQ(pick(panel()->basePopBtn(), QStringLiteral("C")), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(savedData(BarcodeLine), QStringLiteral("Data=~CSV Column Item 3~"));
    EXPECT_EQ(panel()->basePopBtn()->text(), QStringLiteral("C"));

    // Files that give no columns, odd columns or very many: the count the
    // file gives (a missing one 20), the token of the column chosen, no
    // message. Each layout counts its own file.
    const QString wide = dir.filePath(QStringLiteral("wide.csv"));
    {
        QByteArray row;
        // One row of the numbers 1 to 10000, with a comma before each but the first, so that the
        // row has exactly 10000 columns.
        for (int c = 1; c <= 10000; ++c)
            row += (c > 1 ? "," : "") + QByteArray::number(c);
        ASSERT_TRUE(testutil::writeFile(wide, row + "\n"));
    }
    QByteArray binary;
    // 37 is odd, so any 256 steps in a row give all 256 byte values once; 4096 bytes hold each
    // value 16 times, with commas, quotes, line ends and zero bytes among them.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 37 + 11) % 256);
    const QString junk = dir.filePath(QStringLiteral("junk.csv"));
    ASSERT_TRUE(testutil::writeFile(junk, binary));
    const QString empty = dir.filePath(QStringLiteral("empty.csv"));
    ASSERT_TRUE(testutil::writeFile(empty, ""));
    // columns of -1 means the count is not checked, as for the junk file, and a null choice means
    // no column is picked. The letters work out in base 26: T is 20, and NTP is 14*676 + 20*26 +
    // 16 = 10000. With no columns to pick, the empty file keeps the "Item 1" written when the
    // source was chosen.
    const struct {
        QString file;
        int columns;
        const char *choice, *data;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.csv")), 20, "T", "Data=~CSV Column Item 20~"},
        {empty, 0, nullptr, "Data=~CSV Column Item 1~"},
        {wide, 10000, "NTP", "Data=~CSV Column Item 10000~"},
        {junk, -1, "A", "Data=~CSV Column Item 1~"},
        {three, 3, "B", "Data=~CSV Column Item 2~"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        testutil::editorDocument().source.gdbstr = c.file;
        openOn("*", "~");
        select(TextLine);
        pick(panel()->dataFrom(), QStringLiteral("CSV File"));
        // The null choice is turned into an empty text before the conversion.
        const QStringList columns = pick(panel()->basePopBtn(), QString::fromLatin1(c.choice ? c.choice : ""));
        if (c.columns >= 0)
            EXPECT_EQ(columns.size(), c.columns);
        // first() may not be called on an empty list, which the empty file gives.
        if (!columns.isEmpty())
            EXPECT_EQ(columns.first(), QStringLiteral("A"));
        const QStringList out = saved();
        EXPECT_EQ(fieldOf(out.value(TextLine + HeaderLines), QStringLiteral("Data")), QString::fromLatin1(c.data));
        // The closing "|>" shows that the element's line was written to its end.
        EXPECT_TRUE(out.value(TextLine + HeaderLines).endsWith(QLatin1String("|>")));
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    }
    // The same file grown while the layout is closed: counted again when it
    // is loaded again, kept while it stays open.
    ASSERT_TRUE(testutil::writeFile(three, "Code,Name,Price,Room,Shelf\r\n"));
    // The source still names three.csv, because that file is the last case of the table above;
    // moving the cases would change what is opened here.
    openOn("*", "~");
    select(TextLine);
    pick(panel()->dataFrom(), QStringLiteral("CSV File"));
    EXPECT_EQ(pick(panel()->basePopBtn(), QString()).size(), 5);
    ASSERT_TRUE(testutil::writeFile(three, "Code\r\n"));
    // The file now has a single column, yet five are offered: the count taken at loading holds
    // while the layout is open.
    EXPECT_EQ(pick(panel()->basePopBtn(), QString()).size(), 5);
}

TEST_F(Sources, OdbcListsTheTablesColumnsAndABadTableSaysSo)
{
    const QString dsn = testutil::env("HX_ODBC_DSN"), file = testutil::env("HX_ODBC_FILE");
    if (dsn.isEmpty() || file.isEmpty())
        HX_MISSING("the SQLite ODBC source is not configured");
    // The run's tag in the name keeps this table apart from those of other runs on the same
    // database file.
    const QString table = QStringLiteral("dsp%1").arg(testutil::runTag());
    testutil::sqlite3(file, QStringLiteral("CREATE TABLE %1(Code TEXT, Price TEXT, \"Gr\u00f6\u00dfe\" TEXT); "
                                           "INSERT INTO %1 VALUES ('a', '1', 'x');")
                                .arg(table));
    // The data source is set first, then the connection opened, then the table chosen, and the
    // layout comes last, so that the panel finds a table to read.
    odbcfilemaker::gmsource() = dsn;
    ASSERT_TRUE(odbcfilemaker::openodbcconnection(QString(), QString())) << messages().join('\n').toStdString();
    odbcfilemaker::choosetable(table);
    openOn("*", "ODBC");
    select(BarcodeLine);
    EXPECT_EQ(pick(panel()->dataFrom(), QStringLiteral("ODBC")), (QStringList{"Text", "ODBC", "Serial Numbers", "Calculation"}));
    // The base starts at the table's first column, and the line is written with it straight away.
    EXPECT_EQ(panel()->basePopBtn()->text(), QStringLiteral("Code"));
    EXPECT_EQ(savedData(BarcodeLine), QStringLiteral("Data=DBField(Code)"));
    EXPECT_EQ(pick(panel()->basePopBtn(), QStringLiteral("Gr\u00f6\u00dfe")), (QStringList{"Code", "Price", "Gr\u00f6\u00dfe"}));
    EXPECT_EQ(savedData(BarcodeLine), QStringLiteral("Data=DBField(Gr\u00f6\u00dfe)"));
    // Loaded again from the layout: the source and the column.
    select(TextLine);
    // Going to the text element and back makes the panel read the barcode's saved field instead of
    // showing what was last chosen.
    select(BarcodeLine);
    EXPECT_EQ(panel()->dataFrom()->text(), QStringLiteral("ODBC"));
    EXPECT_EQ(panel()->basePopBtn()->text(), QStringLiteral("Gr\u00f6\u00dfe"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    // A table without rows names no first column.
    testutil::sqlite3(file, QStringLiteral("DELETE FROM %1;").arg(table));
    // Choosing the same source again looks for the first column afresh; after the DELETE there is
    // no row to take it from.
    pick(panel()->dataFrom(), QStringLiteral("ODBC"));
    EXPECT_EQ(panel()->basePopBtn()->text(), QString());
    // but still offers its columns to choose from.
    EXPECT_EQ(pick(panel()->basePopBtn(), QStringLiteral("Price")), (QStringList{"Code", "Price", "Gr\u00f6\u00dfe"}));
    EXPECT_EQ(savedData(BarcodeLine), QStringLiteral("Data=DBField(Price)"));

    // The table gone: the database's error once, no columns, no change.
    testutil::sqlite3(file, QStringLiteral("DROP TABLE %1;").arg(table));
    // Taken after the table is gone but before the button is pressed, so the comparison below
    // covers the failed press alone.
    const QByteArray before = (saved(), savedBytes);
    EXPECT_TRUE(pick(panel()->basePopBtn(), QStringLiteral("Code")).isEmpty());
    // Stops the test unless there is exactly one message, since first() below needs one.
    ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("DB Error: "))) << messages().first().toStdString();
    saved();
    EXPECT_EQ(savedBytes, before);
}

// The layout's print-time fields, listed when it loads, offered as a source
// and stored as their codes; the address book, offered only for its source
// code, starts at its first field.
TEST_F(Sources, PrintTimeFieldsAndTheAddressBook)
{
    // "@" stands in for the two bytes C2 B1, the UTF-8 form of the plus-minus sign, four of which
    // part a field's name from its value. The replacement has to come last, after the line holding
    // the "@" signs has been put in.
    const QByteArray withFields =
        QByteArray(kSixKinds)
            .replace("<Title=Six>\r", "<Vers=0>\r<Title=Six>\r<OSF|Batch@@@@B42|Shift@@@@Early|>\r")
            .replace("@", "\xC2\xB1");
    open(withFields);
    // The two header lines more ("<Vers=0>", "<OSF|...>") come before it.
    auto barcodeData = [this] { return savedData(BarcodeLine + 2); };
    // Lists the layout's print-time names in the panel; the source is offered on the strength of
    // that list.
    shell.TemplateLoaded();
    ASSERT_EQ(panel()->PrintTimeNames, (QStringList{"Batch", "Shift"}));
    select(BarcodeLine);
    EXPECT_EQ(pick(panel()->dataFrom(), QStringLiteral("Print Time Fields")),
              (QStringList{"Text", "Serial Numbers", "Print Time Fields", "Calculation"}));
    // The stored code is the name's place in the list plus 2: Batch, at 0, gives %f2%, and Shift,
    // at 1, gives %f3%. The panel turns the code back into the name when the barcode is selected
    // again.
    EXPECT_EQ(barcodeData(), QStringLiteral("Data=%f2%"));
    EXPECT_EQ(pick(panel()->basePopBtn(), QStringLiteral("Shift")), (QStringList{"Batch", "Shift"}));
    EXPECT_EQ(barcodeData(), QStringLiteral("Data=%f3%"));
    select(TextLine);
    select(BarcodeLine);
    EXPECT_EQ(panel()->dataFrom()->text(), QStringLiteral("Print Time Fields"));
    EXPECT_EQ(panel()->basePopBtn()->text(), QStringLiteral("Shift"));

    // Changed while the layout is open, without loading it again: the sources are worked out at
    // each press of the button.
    testutil::editorDocument().source.label_type[0] = 6;
    EXPECT_TRUE(pick(panel()->dataFrom(), QStringLiteral("Address Book")).contains(QStringLiteral("Address Book")));
    EXPECT_EQ(panel()->Panel()->value(), 0);
    EXPECT_EQ(panel()->databaseLbl()->text(), QStringLiteral("Field"));
    EXPECT_EQ(panel()->basePopBtn()->text(), QStringLiteral("First Name"));
    EXPECT_EQ(barcodeData(), QStringLiteral("Data=AddressBook(First Name)"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(Sources, FieldNamesBlankOnesLeftOutPaddedOnesKept)
{
    names("<User>\rCode\r<Item>\r  Code  \r\r \rDescription\r Maker \r<Location>\rRoom\r<End>");
    // The items reach their locations through the relationship "room" (one
    // header line more before the elements).
    open(QByteArray(kSixKinds)
             .replace("|||PW=", "|SELECT * FROM items|halvxitems|PW=")
             .replace("<Title=Six>\r", "<Title=Six>\r<Relationship|room|SELECT * FROM locations WHERE locfield0 = "
                                       "'%<<main.itemfield5>'|halvxloc|B|>\r"));
    // One line further down because of the "<Relationship|...>" line put in after the title.
    auto textData = [this] { return savedData(TextLine + 1); };
    select(TextLine);
    pick(panel()->dataFrom(), QStringLiteral("Database Field"));
    EXPECT_EQ(panel()->fldPopBtn()->text(), QStringLiteral("  Code  "));
    EXPECT_EQ(textData(), QStringLiteral("Data=[itemfield0]"));
    const QStringList fields = pick(panel()->fldPopBtn(), QStringLiteral(" Maker "));
    // Compares the first four entries and leaves open what follows them. "Status" is not in the
    // names file; it is offered after the named fields and stands for itemfield7.
    EXPECT_EQ(fields.mid(0, 4), (QStringList{"  Code  ", "Description", " Maker ", "Status"}));
    EXPECT_EQ(textData(), QStringLiteral("Data=[itemfield4]"));
    pick(panel()->fldPopBtn(), QStringLiteral("Status"));
    EXPECT_EQ(textData(), QStringLiteral("Data=[itemfield7]"));
    EXPECT_EQ(pick(panel()->basePopBtn(), QStringLiteral("Location")), (QStringList{"Item", "User", "Location"}));
    // A field of another table is written with the relationship's name in angle brackets, where
    // the item's own fields stand in square ones.
    EXPECT_EQ(textData(), QStringLiteral("Data=<room.locfield0>"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(Sources, WithoutFieldNamesTheFieldIsEmptyAndNothingBreaks)
{
    openOn("SELECT * FROM items", "halvxitems");
    select(BarcodeLine);
    pick(panel()->dataFrom(), QStringLiteral("Database Field"));
    EXPECT_EQ(panel()->fldPopBtn()->text(), QString());
    // With no names given, "Status" heads the list. mid(0, 1) also works on an empty list, which
    // would then fail the comparison instead of stopping the program.
    EXPECT_TRUE(pick(panel()->fldPopBtn(), QStringLiteral("Code")).mid(0, 1) == QStringList{QStringLiteral("Status")});
    const QStringList out = saved();
    const QString line = out.value(BarcodeLine + HeaderLines);
    // The empty field name must not damage the element: its line still starts with its kind and
    // ends with "|>".
    EXPECT_TRUE(line.startsWith(QLatin1String("<Barcode|")) && line.endsWith(QLatin1String("|>"))) << line.toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// Data texts that are odd or broken, reported by the panel for a text and a
// barcode and loaded back from the saved line: each either stored whole or
// refused with a message, the line never cut, the panel showing a page.
TEST_F(DataPanel, OddDataTextsAreStoredWholeOrRefused)
{
    // 102,400 letters and the two quotes, 102,402 characters in all.
    const QString big = QStringLiteral("\"") + QString(100 * 1024, QLatin1Char('x')) + QStringLiteral("\"");
    const QString texts[] = {QString(),
                             QStringLiteral("%fxx"),
                             QStringLiteral("%f99"),
                             QStringLiteral("~CSV Column Item abc~"),
                             QStringLiteral("[.]"),
                             QStringLiteral("\"abc & [Item.Name]"),
                             QStringLiteral("{\\rtf"),
                             big};
    for (const int line : {TextLine, BarcodeLine}) {
        for (const QString &text : texts) {
            SCOPED_TRACE(testing::Message() << line << " " << text.left(40).toStdString());
            open(QByteArray(kSixKinds));
            const QStringList before = saved(QStringLiteral("Before"));
            select(line);
            // Drops messages from opening and selecting, so that those counted below come from the
            // odd text.
            rec.ui.clear();
            // The flag is up for this one call and down again before the save and the two
            // selections below.
            panel()->changing = true;
            panel()->setData(text);
            panel()->changing = false;
            const QStringList after = saved();
            // An ASSERT, because after is indexed below and must have as many lines as before.
            ASSERT_EQ(after.size(), before.size());
            const QString got = after[line + HeaderLines];
            EXPECT_TRUE(got.endsWith(QLatin1String("|>"))) << got.left(200).toStdString();
            // None of the texts holds a "|", so an element stored whole has as many bars as it
            // had; one more or less would shift the fields behind it.
            EXPECT_EQ(got.count(QLatin1Char('|')), before[line + HeaderLines].count(QLatin1Char('|')));
            // Two outcomes are allowed. Without a message a Data field must be there, and an empty
            // one passes, since fieldOf gives "Data=" for it. With a message the line must be just
            // as it was.
            if (messages().isEmpty())
                EXPECT_NE(fieldOf(got, QStringLiteral("Data")), QString()) << got.left(200).toStdString();
            else
                EXPECT_EQ(got, before[line + HeaderLines]);
            // An edit to one element must leave the lines of all the others, and the header, as
            // they were.
            for (int i = 0; i < after.size(); ++i)
                if (i != line + HeaderLines)
                    EXPECT_EQ(after[i], before[i]);
            // Shown again from the saved line.
            select(TextLine == line ? BarcodeLine : TextLine);
            select(line);
            // The panel has the pages 0 to 2; whatever text comes back from the line, one of them
            // has to be showing.
            EXPECT_GE(panel()->Panel()->value(), 0);
            EXPECT_LE(panel()->Panel()->value(), 2);
        }
    }
}

// The image source panel over real files: a loaded path shows "Choose
// Other" and changes nothing; a chosen file is written with its absolute
// path; a file gone by the time it is chosen, a very wide picture and a path
// with "|" in it.
class PictureChooser : public ImageFileChooser {
public:
    QString path;
    // Runs while the choice is being made, before the path is handed back, to stand for something
    // happening to the file behind an open dialog.
    std::function<void()> meanwhile;
    QString choosePicture(QWidget *) override
    {
        // Calling an empty std::function throws, and most cases leave it empty.
        if (meanwhile)
            meanwhile();
        return path;
    }
};

TEST_F(DataPanel, PicturePathsLoadedAndChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    QImage(40, 20, QImage::Format_RGB32).save(logo);
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    // One bit a pixel keeps the wide picture small: 20,000 pixels take 2,500 bytes a row.
    ASSERT_TRUE(QImage(20000, 2, QImage::Format_Mono).save(wide));
    // A "|" is an ordinary character in a file name here, but it parts the fields of a layout
    // line, so such a path can't be stored in one.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("a|b"))));
    const QString barred = dir.filePath(QStringLiteral("a|b/pic.png"));
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(barred));
    const QString gone = dir.filePath(QStringLiteral("gone.png"));

    PictureChooser chooser;
    // The chooser is a local object of this test and has to be taken out again before the test
    // returns, which the last line does.
    imagefilechooser().install(&chooser);
    ImageSidebarContainer *image = shell.EditModeSidebarContainer1()->DataSidebar1()->ImageSidebarContainer1();

    // Loaded from the layout: a path (also one whose file is gone).
    for (const QString &path : {logo, gone}) {
        SCOPED_TRACE(path.toStdString());
        open(QByteArray(kSixKinds).replace("<Picture|X=60|Y=20|W=20|H=20|Data=|",
                                           "<Picture|X=60|Y=20|W=20|H=20|Data=" + path.toUtf8() + "|"));
        const QByteArray before = (saved(QStringLiteral("Before")), savedBytes);
        select(PictureLine);
        EXPECT_TRUE(image->imgTypBtn(2)->isChecked());
        EXPECT_EQ(image->height(), 213);
        // isHidden() tells whether the button itself was hidden, whatever the state of the windows
        // around it.
        EXPECT_FALSE(image->chooseImgBtn()->isHidden());
        EXPECT_EQ(image->pathLbl()->text(), path);
        saved();
        EXPECT_EQ(savedBytes, before);
        EXPECT_TRUE(changes.isEmpty()) << changes.join(',').toStdString();
    }

    // Checked as the start of the line, so that choosing a picture may not move or resize the
    // element.
    const QString pictureLine = QStringLiteral("<Picture|X=60|Y=20|W=20|H=20|Data=");
    // meanwhile captures by reference, which works because the table is used up within this
    // function. The relative path is expected back in absolute form. The file deleted meanwhile is
    // written and removed again inside the chooser, and leaves the line unchanged without a
    // message.
    const struct {
        const char *what;
        QString chosen;
        std::function<void()> meanwhile;
        QString data;    // the Data field written, empty: the line unchanged
        bool message;
    } cases[] = {
        {"a PNG", logo, {}, QStringLiteral("Data=") + logo, false},
        {"a relative path", QDir::current().relativeFilePath(logo), {}, QStringLiteral("Data=") + logo, false},
        {"20,000 pixels wide", wide, {}, QStringLiteral("Data=") + wide, false},
        {"deleted meanwhile", gone, [&] { testutil::writeFile(gone, "x"), QFile::remove(gone); }, QString(), false},
        {"cancelled", QString(), {}, QString(), false},
        {"\"|\" in the path", barred, {}, QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        open(QByteArray(kSixKinds));
        const QStringList before = saved(QStringLiteral("Before"));
        select(PictureLine);
        // Picks the file source first, the one whose chooser button is pressed below.
        image->imgTypBtn(2)->click();
        rec.ui.clear();
        chooser.path = c.chosen;
        chooser.meanwhile = c.meanwhile;
        image->chooseImgBtn()->push();
        const QStringList after = saved();
        ASSERT_EQ(after.size(), before.size());
        const QString line = after[PictureLine + HeaderLines];
        // An unchanged line still has its empty field, so the piece to expect is "Data=" and not
        // an empty text.
        EXPECT_EQ(fieldOf(line, QStringLiteral("Data")), c.data.isEmpty() ? QStringLiteral("Data=") : c.data);
        EXPECT_TRUE(line.startsWith(pictureLine) && line.endsWith(QLatin1String("|>"))) << line.toStdString();
        EXPECT_EQ(line.count(QLatin1Char('|')), before[PictureLine + HeaderLines].count(QLatin1Char('|')));
        EXPECT_EQ(!messages().isEmpty(), c.message) << messages().join('\n').toStdString();
    }
    imagefilechooser().install(nullptr);
}

} // namespace
