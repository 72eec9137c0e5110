// A barcode set up only through the inspector's panels (the symbology menu,
// the data source menus), saved by the engine and printed by bench/printrun
// from the support folder's own items database: the bars decode (pdftoppm,
// zbarimg) to the item's id with its check digit. A user's field chosen
// through the same menus on an item layout prints through the layout's
// relationship to the users (pdftotext), or is refused with the reason.
#include "sidebarfixture.h"
#include "support/printrunfolder.h"

#include "db/databaseutils.h"
#include "db/schema.h"
#include "layout/newlayout.h"
#include "sidebar/barcodepanel.h"
#include "sidebar/datapanels.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/panels.h"
#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "records/openlayout.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include "support/editorlayout.h"

namespace du = databaseutils;

namespace {

using namespace sidebar;

const char kNames[] = "<User>\rCode\rFirst Name\rMiddle Name\rSurname\r<Item>\rCode\rDescription\r<Location>\rLocation ID\r<End>";

class PanelPrint : public SidebarTest {
protected:
    void SetUp() override
    {
        SidebarTest::SetUp();
        init::data1title = QStringLiteral("Item");
        init::data2title = QStringLiteral("User");
        init::data3title = QStringLiteral("Location");
        const QString english = support.file(QStringLiteral("Personalities/Plain/English"));
        ASSERT_TRUE(QDir().mkpath(english));
        ASSERT_TRUE(testutil::writeFile(english + QStringLiteral("/fieldnames.fil"), kNames));
        init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Plain"));
    }
    EditModeSidebarContainer *panels() { return shell.EditModeSidebarContainer1(); }
    // A 90 x 40 mm label on the items (or the users, table 1), as the
    // new-layout wizard writes it, with the lines given after its title and
    // before its footer.
    void openShelf(const QStringList &afterTitle, const QStringList &elements, int table = 0)
    {
        newlayout::Entries e;
        e.name = QStringLiteral("Shelf");
        e.top = e.left = QStringLiteral("10");
        e.across = QStringLiteral("1");
        e.down = QStringLiteral("1");
        e.width = QStringLiteral("90");
        e.height = QStringLiteral("40");
        e.pageWidth = QStringLiteral("210");
        e.pageHeight = QStringLiteral("297");
        e.sourceCell = 3;
        e.tableCell = table;
        e.locale = QLocale::c();
        QStringList lines = newlayout::layoutLines(e);
        const qsizetype title = lines.indexOf(QStringLiteral("<Title=Shelf>"));
        ASSERT_GT(title, 0);
        for (qsizetype i = 0; i < afterTitle.size(); ++i)
            lines.insert(title + 1 + i, afterTitle[i]);
        const qsizetype footer = lines.indexOf(QStringLiteral("<Footer=>"));
        ASSERT_GT(footer, 0);
        for (qsizetype i = 0; i < elements.size(); ++i)
            lines.insert(footer + i, elements[i]);
        open("\xEF\xBB\xBF" + (lines.join(QLatin1Char('\r')) + QLatin1Char('\r')).toUtf8(), QStringLiteral("Shelf"));
    }
    // Selects the first element whose line begins with the kind.
    void selectFirst(const char *kind)
    {
        for (int i = 0; i < testutil::editorDocument().items().size(); ++i)
            if (testutil::editorDocument().item(i).startsWith(QLatin1String(kind))) {
                select(i);
                return;
            }
        ADD_FAILURE() << "no element " << kind;
    }
    // The symbology chosen from the menu path on a barcode set to the item's
    // Code through the data panel, the saved layout printed for an item of
    // that id: what zbarimg reads off the page at 300 dpi and what
    // pdftotext finds printed on it.
    // With `said`, the print may tell the user something: what it told.
    void printOnTheItemsId(const char *menu, const QString &id, QByteArray *decoded, QByteArray *text,
                           QByteArray *said = nullptr)
    {
        for (const char *tool : {"pdftoppm", "zbarimg", "pdftotext"})
            if (testutil::run(QString::fromLatin1(tool), {QStringLiteral("-v")}) < 0) {
                HX_MISSING(std::string(tool) + " (poppler-utils, zbar-tools)");
            }
        openShelf({}, {QStringLiteral("<Barcode|X=5|Y=5|W=100%|H=25|Data=\"1\"|Type=Code 128|Width=80|Align=Left|"
                                      "Item=100|Humans=1|>")});
        selectFirst("<Barcode");
        {
            uicommon::ScopedMenuChooser pick(uicommon::choosePath(QString::fromLatin1(menu)));
            panels()->ItemSpecificSidebarContainer1()->BarcodeSidebar1()->BarcodeButton_MouseDown();
        }
        DataSidebarContainer *data = panels()->DataSidebar1()->DataSidebarContainer1();
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Database Field")));
            data->dataFrom()->push();
        }
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Code")));
            data->fldPopBtn()->push();
        }
        const QStringList bars = saved(QStringLiteral("Shelf")).filter(QRegularExpression(QStringLiteral("^<Barcode")));
        ASSERT_EQ(bars.size(), 1);
        EXPECT_TRUE(bars.first().contains(QLatin1String("|Data=[itemfield0]|"))) << bars.first().toStdString();
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        testutil::PrintRunFolder printing;
        ASSERT_EQ(printing.create({{id, QStringLiteral("Pallet")}}), QString());
        const QString layout = printing.layout(QStringLiteral("Shelf"));
        ASSERT_TRUE(testutil::writeFile(layout, savedBytes));
        const QString pdf = printing.file(QStringLiteral("shelf.pdf"));
        QByteArray err;
        const int rc = printing.print(layout, pdf, &err);
        if (said)
            *said = err;
        else
            ASSERT_EQ(rc, 0) << err.toStdString();
        const QString page = printing.file(QStringLiteral("page"));
        ASSERT_EQ(testutil::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                             QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, page}),
                  0);
        testutil::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), page + QStringLiteral(".png")}, decoded);
        testutil::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, text);
        *decoded = decoded->trimmed();
        *text = text->trimmed();
    }
};

TEST_F(PanelPrint, Gs113OnTheItemsIdDecodesWithItsCheckDigit)
{
    for (const char *tool : {"pdftoppm", "zbarimg"})
        if (testutil::run(QString::fromLatin1(tool), {QStringLiteral("-v")}) < 0) {
            HX_MISSING(std::string(tool) + " (poppler-utils, zbar-tools)");
        }

    // A 90 x 40 mm label on the items, as the new-layout wizard writes it,
    // with one barcode of another symbology and literal data.
    newlayout::Entries e;
    e.name = QStringLiteral("Shelf");
    e.top = e.left = QStringLiteral("10");
    e.across = QStringLiteral("1");
    e.down = QStringLiteral("1");
    e.width = QStringLiteral("90");
    e.height = QStringLiteral("40");
    e.pageWidth = QStringLiteral("210");
    e.pageHeight = QStringLiteral("297");
    e.sourceCell = 3;
    e.tableCell = 0;
    e.locale = QLocale::c();
    QStringList lines = newlayout::layoutLines(e);
    const qsizetype footer = lines.indexOf(QStringLiteral("<Footer=>"));
    ASSERT_GT(footer, 0);
    lines.insert(footer, QStringLiteral("<Barcode|X=5|Y=5|W=100%|H=25|Data=123|Type=Code 128|Width=57|Align=Left|"
                                        "Item=100|Humans=1|>"));
    lines.insert(footer + 1, QStringLiteral("#Next Item"));
    open("\xEF\xBB\xBF" + (lines.join(QLatin1Char('\r')) + QLatin1Char('\r')).toUtf8(), QStringLiteral("Shelf"));

    int barcode = -1;
    for (int i = 0; i < testutil::editorDocument().items().size(); ++i)
        if (testutil::editorDocument().item(i).startsWith(QLatin1String("<Barcode")))
            barcode = i;
    ASSERT_GE(barcode, 0);
    select(barcode);

    {
        uicommon::ScopedMenuChooser pick(uicommon::choosePath(QStringLiteral("GS1 Codes/GS1 13")));
        panels()->ItemSpecificSidebarContainer1()->BarcodeSidebar1()->BarcodeButton_MouseDown();
    }
    DataSidebarContainer *data = panels()->DataSidebar1()->DataSidebarContainer1();
    {
        QStringList offered;
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Database Field"), &offered));
        data->dataFrom()->push();
        EXPECT_TRUE(offered.contains(QStringLiteral("Database Field"))) << offered.join(',').toStdString();
    }
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Code")));
        data->fldPopBtn()->push();
    }
    const QStringList out = saved(QStringLiteral("Shelf"));
    const QStringList bars = out.filter(QRegularExpression(QStringLiteral("^<Barcode")));
    ASSERT_EQ(bars.size(), 1) << out.join('\n').toStdString();
    const QString line = bars.first();
    EXPECT_TRUE(line.contains(QLatin1String("|Data=[itemfield0]|"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QLatin1String("|Type=EAN 13|"))) << line.toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();

    // The saved file printed where the program keeps its items.
    testutil::PrintRunFolder printing;
    ASSERT_EQ(printing.create({{QStringLiteral("501234567890"), QStringLiteral("Shelf bracket")}}), QString());
    const QString layout = printing.layout(QStringLiteral("Shelf"));
    ASSERT_TRUE(testutil::writeFile(layout, savedBytes));
    const QString pdf = printing.file(QStringLiteral("shelf.pdf"));
    QByteArray err;
    ASSERT_EQ(printing.print(layout, pdf, &err), 0) << err.toStdString();

    const QString page = printing.file(QStringLiteral("page"));
    ASSERT_EQ(testutil::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, page}),
              0);
    QByteArray decoded;
    testutil::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), page + QStringLiteral(".png")}, &decoded);
    EXPECT_EQ(decoded.trimmed(), QByteArray("EAN-13:5012345678900"));
}

// "ITF 14" and "GS1 14" of the symbology menu on the item's id: a carton's
// GTIN-14 typed whole (its check digit last) and its first 13 digits alone
// print the same 14-digit ITF-14, read back by zbarimg and printed under
// the bars; never a 16-digit code with a second check digit after the
// first.
TEST_F(PanelPrint, Itf14OnTheItemsIdDecodesAsTheFourteenDigitCode)
{
    for (const char *tool : {"pdftoppm", "zbarimg", "pdftotext"})
        if (testutil::run(QString::fromLatin1(tool), {QStringLiteral("-v")}) < 0) {
            HX_MISSING(std::string(tool) + " (poppler-utils, zbar-tools)");
        }
    const struct {
        const char *menu, *id, *decoded;
    } cases[] = {
        {"Retail Codes/ITF 14", "15012345678907", "15012345678907"},
        {"GS1 Codes/GS1 14", "15012345678907", "15012345678907"},
        {"Retail Codes/ITF 14", "1501234567890", "15012345678907"},
        // A wrong last digit is the data's own: it is kept and checked.
        {"Retail Codes/ITF 14", "1501234567890 3", "0150123456789030"},
        {"Retail Codes/ITF 14", "1-50-12345-67890-7", "15012345678907"},
        // Other lengths keep their digits; the check digit is added.
        {"Retail Codes/ITF 14", "12345", "123457"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " on " + c.id);
        rec.ui.clear();
        openShelf({}, {QStringLiteral("<Barcode|X=5|Y=5|W=100%|H=25|Data=\"1\"|Type=Code 128|Width=80|Align=Left|"
                                      "Item=100|Humans=1|>")});
        selectFirst("<Barcode");
        {
            uicommon::ScopedMenuChooser pick(uicommon::choosePath(QString::fromLatin1(c.menu)));
            panels()->ItemSpecificSidebarContainer1()->BarcodeSidebar1()->BarcodeButton_MouseDown();
        }
        DataSidebarContainer *data = panels()->DataSidebar1()->DataSidebarContainer1();
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Database Field")));
            data->dataFrom()->push();
        }
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Code")));
            data->fldPopBtn()->push();
        }
        const QStringList bars = saved(QStringLiteral("Shelf")).filter(QRegularExpression(QStringLiteral("^<Barcode")));
        ASSERT_EQ(bars.size(), 1);
        EXPECT_TRUE(bars.first().contains(QLatin1String("|Data=[itemfield0]|"))) << bars.first().toStdString();
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();

        testutil::PrintRunFolder printing;
        ASSERT_EQ(printing.create({{QString::fromLatin1(c.id), QStringLiteral("Carton")}}), QString());
        const QString layout = printing.layout(QStringLiteral("Shelf"));
        ASSERT_TRUE(testutil::writeFile(layout, savedBytes));
        const QString pdf = printing.file(QStringLiteral("shelf.pdf"));
        QByteArray err;
        ASSERT_EQ(printing.print(layout, pdf, &err), 0) << err.toStdString();
        const QString page = printing.file(QStringLiteral("page"));
        ASSERT_EQ(testutil::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                             QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, page}),
                  0);
        QByteArray decoded;
        testutil::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), page + QStringLiteral(".png")}, &decoded);
        EXPECT_EQ(decoded.trimmed(), QByteArray("I2/5:") + c.decoded);
        QByteArray text;
        testutil::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text);
        EXPECT_EQ(text.trimmed(), QByteArray(c.decoded));
    }
}

// The text printed under the bars is the data the bars carry, every
// character of it: a ":" or ";" of the id is printed, and "<" and ">" are
// printed as they are, not swapped.
TEST_F(PanelPrint, TheTextUnderTheBarsIsTheDataTheyCarry)
{
    const struct {
        const char *menu, *id, *decoded, *printed;
    } cases[] = {
        {"Industrial Codes/Code 128", "BAY 12:30 <A>;B", "CODE-128:BAY 12:30 <A>;B", "BAY 12:30 <A>;B"},
        {"Industrial Codes/Codabar", "12:34", "CODABAR:A12:34A", "A12:34A"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " on " + c.id);
        rec.ui.clear();
        QByteArray decoded, text;
        printOnTheItemsId(c.menu, QString::fromUtf8(c.id), &decoded, &text);
        EXPECT_EQ(decoded.toUpper(), QByteArray(c.decoded).toUpper());
        EXPECT_EQ(text, QByteArray(c.printed));
    }
}

// "SSCC 18" on an id that holds the whole code, as a pallet label or a
// warehouse system shows it (its 18 digits with the check digit last, with
// or without its AI in front), prints that pallet's code, as its first 17
// digits alone do; never the last 17 characters taken as data, which drop
// the first digit and read another pallet. Data that is no SSCC is said.
TEST_F(PanelPrint, Sscc18TypedWholePrintsThatPalletsCode)
{
    for (const char *id : {"340123450000000000", "(00)340123450000000000", "00340123450000000000", "34012345000000000"}) {
        SCOPED_TRACE(id);
        rec.ui.clear();
        QByteArray decoded, text;
        printOnTheItemsId("Retail Codes/SSCC 18", QString::fromLatin1(id), &decoded, &text);
        EXPECT_EQ(decoded, QByteArray("CODE-128:00340123450000000000"));
        EXPECT_EQ(text, QByteArray("(00)340123450000000000"));
    }
    // An id that is no SSCC (letters in it, or more digits than a whole
    // code) is said and nothing is printed for it: its letters went into
    // the bars, and the last 17 of its digits read as another pallet.
    const struct {
        const char *id, *said;
    } refused[] = {
        {"ABC123", "Invalid character in data (digits only)"},
        {"(00)34012345000000000X", "Invalid character in data (digits only)"},
        {"1340123450000000000", "Input too long (17 character maximum)"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.id);
        rec.ui.clear();
        QByteArray decoded, text, said;
        printOnTheItemsId("Retail Codes/SSCC 18", QString::fromLatin1(c.id), &decoded, &text, &said);
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_TRUE(decoded.isEmpty()) << decoded.toStdString();
    }
}

// "ISBN 13" on a book's id: the thirteen digits, hyphenated or not, and an
// older book's ten-character ISBN (its check character an "X" too) print
// that book's ISBN-13, never the ten characters filled with zeros.
TEST_F(PanelPrint, Isbn13OnABooksIdPrintsItsIsbn13)
{
    const struct {
        const char *id, *isbn13;
    } cases[] = {
        {"978-0-306-40615-7", "9780306406157"},
        {"0-306-40615-2", "9780306406157"},
        {"0306406152", "9780306406157"},
        {"080442957X", "9780804429573"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        rec.ui.clear();
        QByteArray decoded, text;
        printOnTheItemsId("Publishing Codes/ISBN 13", QString::fromLatin1(c.id), &decoded, &text);
        EXPECT_EQ(decoded, QByteArray("EAN-13:") + c.isbn13);
        // The digits stand in their groups between the guard bars.
        EXPECT_EQ(text.replace(" ", ""), QByteArray(c.isbn13));
    }
}

// "PZN 7" and "PZN 8" on a drug's id as its pack prints it, the check digit
// last ("PZN-" in front or not), print that drug's number, as its digits
// before the check digit do; never the check digit taken as data, which
// read as another drug. A check digit that is not the number's, or an id
// longer than the number, is said and nothing is printed for it.
TEST_F(PanelPrint, PznOnADrugsIdPrintsThatDrugsNumber)
{
    const struct {
        const char *menu, *id, *decoded, *printed;
    } cases[] = {
        {"Medical Codes/PZN 7", "1234562", "CODE-39:-1234562", "*-1234562*"},
        {"Medical Codes/PZN 7", "PZN-1234562", "CODE-39:-1234562", "*-1234562*"},
        {"Medical Codes/PZN 7", "123456", "CODE-39:-1234562", "*-1234562*"},
        {"Medical Codes/PZN 8", "12345626", "CODE-39:-12345626", "PZN -12345626"},
        {"Medical Codes/PZN 8", "PZN-12345626", "CODE-39:-12345626", "PZN -12345626"},
        {"Medical Codes/PZN 8", "1234562", "CODE-39:-12345626", "PZN -12345626"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " on " + c.id);
        rec.ui.clear();
        QByteArray decoded, text;
        printOnTheItemsId(c.menu, QString::fromLatin1(c.id), &decoded, &text);
        EXPECT_EQ(decoded, QByteArray(c.decoded));
        EXPECT_EQ(text, QByteArray(c.printed));
    }
    // An id longer than the PZN (an eight-digit PZN on a PZN 7) is said too:
    // its last digits alone were another drug's number.
    const struct {
        const char *menu, *id, *said;
    } refused[] = {
        {"Medical Codes/PZN 7", "1234567", "Invalid check digit '7'"},
        {"Medical Codes/PZN 8", "12345627", "Invalid check digit '7'"},
        {"Medical Codes/PZN 7", "12345626", "Input too long (7 character maximum)"},
        {"Medical Codes/PZN 7", "PZN-12345626", "Input too long (7 character maximum)"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(std::string(c.menu) + " on " + c.id);
        rec.ui.clear();
        QByteArray decoded, text, said;
        printOnTheItemsId(c.menu, QString::fromLatin1(c.id), &decoded, &text, &said);
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_TRUE(decoded.isEmpty()) << decoded.toStdString();
    }
}

// "GS1 128" on an id that holds an element string as a scanner hands it
// over from a GS1 symbol, its variable fields ended by the group separator
// (ASCII 29): it prints the same symbol as the bar the program writes.
TEST_F(PanelPrint, Gs1128OnAnElementStringAsScannedPrintsIt)
{
    for (const char *id : {"0112345678901231" "10AB1\x1d" "3103000123", "0112345678901231" "10AB1|3103000123"}) {
        SCOPED_TRACE(id);
        rec.ui.clear();
        QByteArray decoded, text;
        printOnTheItemsId("GS1 Codes/GS1 128", QString::fromLatin1(id), &decoded, &text);
        EXPECT_EQ(decoded.replace('\x1d', ""), QByteArray("CODE-128:0112345678901231" "10AB1" "3103000123"));
        EXPECT_EQ(text, QByteArray("(01)12345678901231(10)AB1(3103)000123"));
    }
}

// Data Source > Database Field > User > Surname on a text of an item layout.
// With the layout's relationship to the users the field is stored as that
// relationship's field and the item's holder's surname is printed; without
// one the choice is refused with the reason and the element keeps an item
// field, never a user field that would print empty. On a users layout the
// menu starts on the users' fields, and an item field is refused alike.
TEST_F(PanelPrint, AUsersFieldOnAnItemLayoutPrintsThroughItsRelationship)
{
    if (testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) < 0) {
        HX_MISSING("pdftotext (poppler-utils)");
    }
    const QString holder =
        QStringLiteral("<Relationship|holder|SELECT * FROM users WHERE userfield0 = '%<<main.itemfield12>'|halvxusers|B|>");
    const struct {
        const char *name;
        int table;            // the wizard's table: 0 items, 1 users
        QStringList afterTitle;
        const char *own;      // the Database menu's start
        const char *kind;     // the kind chosen from it
        const char *stored;   // the text's data as saved
        const char *message;  // the start of what the choice says, or nullptr
    } cases[] = {
        {"with the relationship", 0, {holder}, "Item", "User", "|Data=<holder.userfield3>|", nullptr},
        {"without a relationship", 0, {}, "Item", "User", "|Data=[itemfield0]|",
         "This layout prints from the Item records and has no relationship to the User records, so User fields would "
         "print empty."},
        {"a users layout", 1, {}, "User", "Item", "|Data=[userfield0]|",
         "This layout prints from the User records and has no relationship to the Item records, so Item fields would "
         "print empty."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        openShelf(c.afterTitle, {QStringLiteral("<Text|X=5|Y=5|W=80|H=10|Data=\"Holder\"|Font=Arial|Size=14|Style=|"
                                                "Align=Left|>"),
                                 QStringLiteral("#Next Item")},
                  c.table);
        selectFirst("<Text");
        DataSidebarContainer *data = panels()->DataSidebar1()->DataSidebarContainer1();
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Database Field")));
            data->dataFrom()->push();
        }
        EXPECT_EQ(data->basePopBtn()->text(), QLatin1String(c.own));
        QStringList kinds;
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QLatin1String(c.kind), &kinds));
            data->basePopBtn()->push();
        }
        EXPECT_EQ(kinds, (QStringList{"Item", "User", "Location"}));
        if (!c.message) {
            QStringList fields;
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Surname"), &fields));
            data->fldPopBtn()->push();
            EXPECT_EQ(fields, (QStringList{"Code", "First Name", "Middle Name", "Surname"}));
            EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        } else {
            ASSERT_EQ(messages().size(), 1);
            EXPECT_TRUE(messages().first().startsWith(QLatin1String(c.message))) << messages().first().toStdString();
            EXPECT_EQ(data->basePopBtn()->text(), QLatin1String(c.own));
        }
        const QStringList out = saved(QStringLiteral("Shelf"));
        const QStringList texts = out.filter(QRegularExpression(QStringLiteral("^<Text")));
        ASSERT_EQ(texts.size(), 1) << out.join('\n').toStdString();
        EXPECT_TRUE(texts.first().contains(QLatin1String(c.stored))) << texts.first().toStdString();
        if (c.message)
            continue;

        // Printed where the program keeps its items and users: item B is
        // held by U1.
        testutil::PrintRunFolder printing;
        ASSERT_EQ(printing.create({}), QString());
        ASSERT_EQ(printing.store(QStringLiteral("halvxitems"), QStringLiteral("items"),
                                 {QStringLiteral("itemfield0"), QStringLiteral("itemfield1"), QStringLiteral("itemfield12")},
                                 {{QStringLiteral("B"), QStringLiteral("Drill"), QStringLiteral("U1")}}),
                  QString());
        ASSERT_EQ(printing.store(QStringLiteral("halvxusers"), QStringLiteral("users"),
                                 {QStringLiteral("userfield0"), QStringLiteral("userfield1"), QStringLiteral("userfield3")},
                                 {{QStringLiteral("U1"), QStringLiteral("Ada"), QStringLiteral("Lovelace")},
                                  {QStringLiteral("U2"), QStringLiteral("Fergus"), QStringLiteral("O'Brien")}}),
                  QString());
        const QString layout = printing.layout(QStringLiteral("Shelf"));
        ASSERT_TRUE(testutil::writeFile(layout, savedBytes));
        const QString pdf = printing.file(QStringLiteral("shelf.pdf"));
        QByteArray err;
        ASSERT_EQ(printing.print(layout, pdf, &err), 0) << err.toStdString();
        QByteArray text;
        ASSERT_EQ(testutil::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text), 0);
        EXPECT_EQ(text.simplified(), QByteArray("Lovelace")) << err.toStdString();
    }
}

} // namespace
