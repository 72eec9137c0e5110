// The data text's stored and display forms over one table: every pair both
// ways in plain and styled texts, the personality's positions and columns,
// relationships and print-time fields, and stored texts that come back byte
// for byte, also where no display form can stand for a code.
#include "layout/datafronts.h"
#include "layout/datatrans.h"
#include "layout/datatext.h"
#include "layout/loader.h"
#include "layout/rtftextedit.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "print/printrun.h"
#include "records/datastore.h"
#include "layout/rtf.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "state/dictionary.h"
#include "prefs/prefslinks.h"
#include "records/openlayout.h"
#include "state/runstate.h"
#include "layoutfixture.h"
#include "support/testutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <tuple>
#include "support/editorlayout.h"

// Failures show the texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace datatrans;
namespace du = databaseutils;

namespace {

const QString kDefaultCaptions[] = {QStringLiteral("Location"), QStringLiteral("Cost"), QStringLiteral("Price"),
                                    QStringLiteral("Reorder Level"), QStringLiteral("Units In Stock")};

// The personality folder "Odd": CR line ends, UTF-8, an empty name at item
// position 2, "Make & Model", "Größe", "Notes" twice, "Status" at 9 and
// "Mobile" at user position 8.
const char kOddNames[] = "<User>\rCode\rTitle\rName\rSurname\rJob Title\rAddress\rTown\rDepartment\rMobile\r"
                         "Telephone\r<Item>\rCode\rDescription\r\rMake & Model\rGr\xC3\xB6\xC3\x9F"
                         "e\rNotes\rNotes\rSize (mm)\rSupplier\rStatus\r<Location>\rLocation ID\rName\r<End>";

// The worked example's personality: items Code and Description, users Code
// ... with "Mobile" at position 8.
const char kLoanNames[] = "<User>\rCode\rTitle\rName\rSurname\rJob Title\rAddress\rTown\rDepartment\rMobile\r"
                          "<Item>\rCode\rDescription\r<Location>\rLocation ID\rName\r<End>";

class DataTransTest : public LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        init::data1title = QStringLiteral("Item");
        init::data2title = QStringLiteral("User");
        init::data3title = QStringLiteral("Location");
        for (int k = 0; k < 5; ++k)
            init::prefsmainwindow().setFieldLabel(personality::kFixedCaptionSlots[k], kDefaultCaptions[k]);
        // The Default personality as the program ships it.
        usePersonality(QStringLiteral("Default"),
                       testutil::readFile(QStringLiteral(HX_LAYOUT_FIXTURES
                                                         "/../../../share/HalvexPro/support/Personalities/Default/English/fieldnames.fil")));
    }

    // Puts a personality beside Default and makes it the one in use.
    void usePersonality(const QString &name, const QByteArray &fieldnames)
    {
        const QString english = support.file(QStringLiteral("Personalities/") + name + QStringLiteral("/English"));
        ASSERT_TRUE(QDir().mkpath(english));
        ASSERT_TRUE(testutil::writeFile(english + QStringLiteral("/fieldnames.fil"), fieldnames));
        init::prefsdictionary.setValue(QStringLiteral("personality"), name);
    }

    // The open layout: its header line with a source word, its relationship
    // lines and print-time fields.
    static void openLayout(const QString &source, const QStringList &relationships = {},
                           const QStringList &printNames = {})
    {
        QStringList header{QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|*|") + source + QStringLiteral("|>")};
        header += relationships;
        testutil::editorDocument().setHeader(header);
        testutil::editorDocument().printFields.customFldLst.clear();
        for (const QString &n : printNames)
            testutil::editorDocument().printFields.customFldLst << QStringList{n, QString()};
    }

    // Every form toStored writes comes back from its display form, plain
    // and styled.
    static void expectWholeTable()
    {
        const Translator t(fromOpenLayout(testutil::editorDocument()));
        int shownForms = 0;
        auto inForm = [](bool styled, const QString &text) { return styled ? rtf::write(rtf::fromPlain(text)) : text; };
        for (const bool styled : {false, true})
            for (const auto &[s, d] : t.pairs(false)) {
                const QString stored = inForm(styled, s);
                const QString shown = t.toStored(inForm(styled, d)).text;
                if (shown != stored)
                    continue; // another pair takes this display form
                bool exact = false;
                const QString back = t.toDisplay(stored, &exact);
                EXPECT_TRUE(exact) << stored.toStdString();
                EXPECT_EQ(back, inForm(styled, d));
                ++shownForms;
            }
        EXPECT_GT(shownForms, 40);
    }

    // joined: each paragraph break between two "^", as a styled text's
    // break between items is stored.
    static QString styledOf(const QStringList &paragraphs, bool joined = false)
    {
        rtf::Document d;
        for (qsizetype k = 0; k < paragraphs.size(); ++k) {
            const QString before = joined && k > 0 ? QStringLiteral("^") : QString();
            const QString after = joined && k + 1 < paragraphs.size() ? QStringLiteral("^") : QString();
            d.paragraphs << rtf::fromPlain(before + paragraphs[k] + after).paragraphs;
        }
        d.format(0, d.length(), [](rtf::Run &r) { r.bold = true; });
        return rtf::write(d);
    }

    static QString unrtfText(const QString &rtfText)
    {
        QTemporaryDir dir;
        const QString f = dir.filePath(QStringLiteral("t.rtf"));
        testutil::writeFile(f, rtfText.toUtf8());
        QByteArray out;
        EXPECT_EQ(testutil::run(QStringLiteral("unrtf"), {QStringLiteral("--text"), f}, &out), 0);
        return QString::fromUtf8(out);
    }

    // Both ways, plain and styled: each pair's stored form shows as its
    // display form and comes back in the same bytes.
    void expectPairs(const QList<std::pair<QString, QString>> &pairs, bool styledToo = true)
    {
        const Context c = fromOpenLayout(testutil::editorDocument());
        const Translator t(c);
        QStringList stored, shown;
        for (const auto &[s, d] : pairs) {
            bool exact = false;
            EXPECT_EQ(t.toDisplay(s, &exact), d) << s.toStdString();
            EXPECT_TRUE(exact) << s.toStdString();
            const Stored back = t.toStored(d);
            EXPECT_TRUE(back.ok()) << d.toStdString();
            EXPECT_EQ(back.text, s) << d.toStdString();
            if (!s.contains(QLatin1String("/r"))) {
                stored << s;
                shown << d;
            }
        }
        if (!styledToo || stored.isEmpty())
            return;
        // One styled text holding every pair, a paragraph each.
        const QString styledStored = styledOf(stored, true), styledShown = styledOf(shown);
        EXPECT_EQ(t.toDisplay(styledStored), styledShown);
        EXPECT_EQ(t.toStored(styledShown).text, styledStored);
        // unrtf's text output leaves out characters beyond ASCII; our reader
        // gives them.
        const QString text = unrtfText(styledShown), read = rtf::plainText(styledShown);
        for (const QString &d : shown) {
            QString ascii = d;
            ascii.removeIf([](QChar ch) { return ch.unicode() > 0x7F; });
            EXPECT_TRUE(text.contains(ascii)) << d.toStdString() << "\n" << text.toStdString();
            EXPECT_TRUE(read.contains(d)) << d.toStdString();
        }
    }
};

// Every fixed pair, both ways, plain and styled.
TEST_F(DataTransTest, FixedTokensBothWays)
{
    openLayout(QStringLiteral("halvxitems"));
    QList<std::pair<QString, QString>> rows = {
        {"[itemfield1]^\"-\"", "[Item.Description]&\"-\""},
        {"%*i", "{SerialNum}"},
        {"%companyInfo20%", "{companyLogo}"},
        {"%companyInfo0%", "{OrganisationName}"},
        {"%companyInfo4%^%companyInfo5%", "{Town/City}&{County/State}"},
        {"%Expiry+0012%", "{Expiry Date=0012}"},
        {"%Expiry%", "{Expiry Date}"},
        {"%label-id%", "{Label ID}"},
        {"\"//DATE\"", "{Today's Date}"},
        {"\"//DATEN\"", "{Today's Date (Numeric)}"},
        {"\"/\\\"", "{Time Now}"},
        {"mids([itemfield1],2,3)", "{Mid([Item.Description],2,3)}"},
        {"Excel(A1)^mids(Excel(B2),1,(2))", "{Excel(A1)}&{Mid({Excel(B2)},1,(2))}"},
        {"\"A\"^\"/r\"^\"B\"", "\"A\"\r\"B\""},
        {"\"x/ry\"", "\"x\ny\""},
        {"\"Tom & Jerry\"^\"a&b\"", "\"Tom & Jerry\"&\"a&b\""},
        // Only the parenthesis that closes a function gains its brace.
        {"\"Size (mm)}\"^mids(\"(a)\",1,2)", "\"Size (mm)}\"&{Mid(\"(a)\",1,2)}"},
        // Forms toStored never writes stay as they are.
        {"\"A\"/r\"B\"", "\"A\"/r\"B\""},
        {"\"A\"^\"/R\"^\"B\"", "\"A\"&\"/R\"&\"B\""},
        {"%Expiry+12345%^%Expiry+12%", "%Expiry+12345%&%Expiry+12%"},
    };
    for (int n : {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 13, 14})
        rows.append({QStringLiteral("%companyInfo%1%").arg(n), QString()});
    const QStringList words = {"Building", "Department", "Road", "PostalCode", "Country", "Telephone", "Fax",
                               "SalesTaxNo", "EmailAddress", "WebAddress", "OrganisationRegNo", "OrganisationTaxNo",
                               "UsrFld1", "UsrFld2", "UsrFld3", "BankDetails", "TermsAndConditions"};
    for (int k = 0; k < words.size(); ++k)
        rows[rows.size() - words.size() + k].second = QLatin1Char('{') + words[k] + QLatin1Char('}');
    expectPairs(rows);

    // Display forms are read in any letter case; the stored codes are written
    // as the table has them.
    const Context c = fromOpenLayout(testutil::editorDocument());
    // Stored codes too, as printing reads them: shown as their display
    // forms, stored back in the table's spelling ("%F2%" names no
    // print-time field of this layout and stays).
    {
        const Translator t(c);
        bool exact = false;
        EXPECT_EQ(t.toDisplay(QStringLiteral("%COMPANYINFO0%^%F2%^[ITEMFIELD1]"), &exact),
                  QStringLiteral("{OrganisationName}&%F2%&[Item.Description]"));
        EXPECT_TRUE(exact);
        EXPECT_EQ(t.toStored(QStringLiteral("{OrganisationName}&%F2%&[Item.Description]")).text,
                  QStringLiteral("%companyInfo0%^%F2%^[itemfield1]"));
    }
    // A quoted literal keeps its characters both ways, a display token or a
    // stored code in it included.
    for (const char *literal : {"\"Call {Fax} now\"", "\"Call %companyInfo9% now\"", "\"{Expiry Date=0012}\"",
                                "\"a\"^\"{Mid(x,1,2)}\""}) {
        SCOPED_TRACE(literal);
        const Translator t(c);
        bool exact = false;
        const QString text = QString::fromUtf8(literal);
        EXPECT_EQ(t.toDisplay(text, &exact), QString(text).replace(QStringLiteral("\"^\""), QStringLiteral("\"&\"")));
        EXPECT_TRUE(exact);
        EXPECT_EQ(t.toStored(t.toDisplay(text)).text, text);
    }
    // The expiry with its months, in any letter case.
    for (const char *stored : {"%expiry+0012%", "%EXPIRY+0012%", "%eXpiry%"}) {
        SCOPED_TRACE(stored);
        const Translator t(c);
        bool exact = false;
        const QString shown = t.toDisplay(QString::fromLatin1(stored), &exact);
        EXPECT_EQ(shown, QByteArray(stored).contains('+') ? QStringLiteral("{Expiry Date=0012}") : QStringLiteral("{Expiry Date}"));
        EXPECT_TRUE(exact);
        EXPECT_EQ(t.toStored(shown).text, QByteArray(stored).contains('+') ? QStringLiteral("%Expiry+0012%") : QStringLiteral("%Expiry%"));
    }
    EXPECT_EQ(toStored(QStringLiteral("{serialnum}&{expiry date=0006}&{MID(x,1,2)}&[item.description]"), c).text,
              QStringLiteral("%*i^%Expiry+0006%^mids(x,1,2)^[itemfield1]"));
    // A typed ")}" that closes no function keeps its brace.
    EXPECT_EQ(toStored(QStringLiteral("\"Size (mm)}\"&(a)}"), c).text, QStringLiteral("\"Size (mm)}\"^(a)}"));
    // Breaks typed outside a literal are break items, inside one "/r".
    EXPECT_EQ(toStored(QStringLiteral("\"A\"\r\n\"B\nC\""), c).text,
              QStringLiteral("\"A\"^\"/r\"^^\"/r\"^\"B/rC\""));
}

// Every position of the Default personality by the details pages' columns,
// the fixed item fields, the print-time rows and the related forms.
TEST_F(DataTransTest, DefaultPersonalityPositionsAndColumns)
{
    openLayout(QStringLiteral("halvxitems"), {}, {"Batch", "Expiry", "Operator", "Shift", "Line"});
    QList<std::pair<QString, QString>> rows;
    const QStringList items = importstuff::fieldNamesFromPersonality(QStringLiteral("Item"));
    const QStringList users = importstuff::fieldNamesFromPersonality(QStringLiteral("User"));
    const QStringList locations = importstuff::fieldNamesFromPersonality(QStringLiteral("Location"));
    ASSERT_EQ(items.size(), 16);
    ASSERT_EQ(users.size(), 18);
    const int itemColumns[] = {0, 1, 2, 3, 4, 5, 6, 16, 36, 19, 20, 21, 22, 23, 24, 25};
    const int userColumns[] = {0, 1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    for (int p = 0; p < 16; ++p)
        if (!items[p].isEmpty())
            rows.append({QStringLiteral("[itemfield%1]").arg(itemColumns[p]), "[Item." + items[p] + "]"});
    for (int p = 0; p < 18; ++p)
        if (!users[p].isEmpty())
            rows.append({QStringLiteral("[userfield%1]").arg(userColumns[p]), "[User." + users[p] + "]"});
    for (int p = 0; p < locations.size(); ++p)
        if (!locations[p].isEmpty())
            rows.append({QStringLiteral("[locfield%1]").arg(p), "[Location." + locations[p] + "]"});
    const std::pair<const char *, const char *> fixed[] = {
        {"[itemfield7]", "[Item.Status]"},          {"[itemfield35]", "[Item.Location]"},
        {"[itemfield32]", "[Item.Cost]"},           {"[itemfield31]", "[Item.Price]"},
        {"[itemfield15]", "[Item.Reorder Level]"},  {"[itemfield29]", "[Item.Units In Stock]"},
        {"[itemfield12]", "[Item.Loaned To]"},      {"[itemfield9]", "[Item.Due Back]"},
        {"[itemfield10]", "[Item.Booking Date]"},   {"[itemfield11]", "[Item.Booking Time]"},
        {"[itemfield13]", "[Item.Updated Date]"},   {"[itemfield14]", "[Item.Updated Time]"},
        {"%f2%^%f3%^%f4%", "{Batch}&{Expiry}&{Operator}"},
        {"%f8%^%f9%", "{Shift}&{Line}"},
        // Codes no row stands for keep their bytes.
        {"%f5%^%f10%^[itemfield8]^[userfield6]^[userfield10]^[itemfield23]", "%f5%&%f10%&[itemfield8]&[userfield6]&[userfield10]&[itemfield23]"},
    };
    for (const auto &[s, d] : fixed)
        rows.append({QString::fromUtf8(s), QString::fromUtf8(d)});
    ASSERT_TRUE(items[13].isEmpty()); // position 13 (column 23) is unused in Default
    expectPairs(rows);
    expectWholeTable();

    // The record picker's headings read the same columns.
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(personality::fieldColumn(personality::ItemKind, p), itemColumns[p]);
    for (int p = 0; p < 18; ++p)
        EXPECT_EQ(personality::fieldColumn(personality::UserKind, p), userColumns[p]);
    EXPECT_EQ(personality::fieldColumn(personality::UserKind, 18), -1);
}

// Relationships: the related form of a kind through the layout's own lines;
// "halvxloc" is the locations table's word both ways.
TEST_F(DataTransTest, RelatedForms)
{
    usePersonality(QStringLiteral("Loans"), kLoanNames);
    // The worked example: users' layout, items reached through Loans.
    init::data2title = QStringLiteral("Borrower");
    openLayout(QStringLiteral("halvxusers"),
               {"<Relationship|Loans|SELECT * FROM items WHERE itemfield12 = '%<userfield0>'|halvxitems|A",
                "<Relationship|Store|SELECT * FROM locations|halvxloc|A"},
               {"Batch", "Shift"});
    const Context c = fromOpenLayout(testutil::editorDocument());
    EXPECT_EQ(toStored(QStringLiteral("[Item.Description]&[Item.Status]&[Borrower.Code]&{Shift}"), c).text,
              QStringLiteral("<Loans.itemfield1>^[itemfield7]^[userfield0]^%f3%"));
    expectPairs({
        {"<Loans.itemfield1>^[itemfield7]^[userfield0]^%f3%", "[Item.Description]&[Item.Status]&[Borrower.Code]&{Shift}"},
        {"<Store.locfield1>", "[Location.Name]"},
        // The current-table form would come back related: it stays.
        {"[itemfield1]^[locfield1]", "[itemfield1]&[locfield1]"},
        {"[userfield11]", "[Borrower.Mobile]"},
    });

    // Two relationships to one table: only the last one's form shows.
    openLayout(QStringLiteral("halvxusers"), {"<Relationship|A|SELECT 1|halvxitems|A", "<Relationship|B|SELECT 1|HALVXITEMS|A",
                                              "<Relationship|C|SELECT 1|A", "<Relationship|D|SELECT x|y|halvxusers|A"});
    expectPairs({{"<A.itemfield1>^<B.itemfield1>^<C.userfield0>^<D.userfield0>", "<A.itemfield1>&[Item.Description]&<C.userfield0>&<D.userfield0>"},
                 {"[userfield0]", "[Borrower.Code]"}});
}

// The faults of the older translation, each as its own case.
TEST_F(DataTransTest, PositionsCaptionsAndCollisions)
{
    usePersonality(QStringLiteral("Odd"), kOddNames);
    openLayout(QStringLiteral("halvxitems"), {}, {"SerialNum", "Batch", "Batch", "", "%f3%", "{x}"});
    expectPairs({
        // Pairs by position: the empty name at 2 shifts nothing, its field stays.
        {"[itemfield3]^[itemfield4]^[itemfield2]", "[Item.Make & Model]&[Item.Gr\u00f6\u00dfe]&[itemfield2]"},
        // "Notes" twice and "Status" at 9: the codes stay; the first "Notes"
        // and the position's "Status" are read back.
        {"[itemfield5]^[itemfield6]^[itemfield19]^[itemfield7]", "[Item.Notes]&[itemfield6]&[Item.Status]&[itemfield7]"},
        {"[userfield11]^[itemfield35]", "[User.Mobile]&[Item.Location]"},
        // A print-time name equal to a token, equal names, a name that is a code.
        {"%f2%^%f3%^%f4%^%f8%^%f9%^%f10%", "%f2%&{Batch}&%f4%&%f8%&{%f3%}&{{x}}"},
    });
    const Context c = fromOpenLayout(testutil::editorDocument());
    EXPECT_EQ(toStored(QStringLiteral("[Item.Notes]&[Item.Status]&{Batch}"), c).text,
              QStringLiteral("[itemfield5]^[itemfield19]^%f3%"));
    expectPairs({{"mids([itemfield16],1,(2))", "{Mid([Item.Size (mm)],1,(2))}"}});
    expectWholeTable();

    // A print-time field whose display form would start a styled text: at
    // the start it keeps its code, elsewhere it shows by its name.
    openLayout(QStringLiteral("halvxitems"), {}, {"\\rtf1", "B", "\\RTF x"});
    expectPairs({{"%f2%", "%f2%"}, {"%f4%^%f2%", "%f4%&{\\rtf1}"}, {"%f3%^%f2%", "{B}&{\\rtf1}"}}, false);
    openLayout(QStringLiteral("halvxitems"), {}, {"SerialNum", "Batch", "Batch", "", "%f3%", "{x}"});

    // Equal titles: the user field whose display form is an item's stays.
    init::data2title = QStringLiteral("item");
    expectPairs({{"[userfield0]^[userfield1]", "[userfield0]&[item.Title]"}}, false);

    // A short list, and none: missing names are empty.
    usePersonality(QStringLiteral("Short"), "<User>\rId\r<Item>\rCode\r<Location>\r<End>");
    init::data2title = QStringLiteral("User");
    expectPairs({{"[itemfield0]^[itemfield1]^[userfield0]^[userfield2]", "[Item.Code]&[itemfield1]&[User.Id]&[userfield2]"}});
    usePersonality(QStringLiteral("None"), QByteArray());
    QFile::remove(support.file(QStringLiteral("Personalities/None/English/fieldnames.fil")));
    expectPairs({{"[itemfield0]^[itemfield7]", "[itemfield0]&[Item.Status]"}});
}

// "|" refused, line ends in a styled source refused, the text kept.
TEST_F(DataTransTest, RefusedTexts)
{
    openLayout(QStringLiteral("halvxitems"));
    const Context c = fromOpenLayout(testutil::editorDocument());
    // "^" inside a plain text's literal would cut it where it prints; one
    // after an unclosed quote is a join, as printing reads it.
    EXPECT_TRUE(toStored(QStringLiteral("\"abc^[itemfield1]"), c).ok());
    for (const QString &d : {QStringLiteral("\"a|b\""), QStringLiteral("{\\rtf1 a\rb}"), QStringLiteral("{\\rtf1 a|b}"),
                             QStringLiteral("\"x\"&\"a^b\"")}) {
        const Stored s = toStored(d, c);
        EXPECT_FALSE(s.ok()) << d.toStdString();
        EXPECT_EQ(s.text, d);
    }
}

// Hostile stored texts: unknown parts stay, the bytes come back, in bounded
// time.
TEST_F(DataTransTest, BadInputComesBack)
{
    usePersonality(QStringLiteral("Odd"), kOddNames);
    const QString longName = QString(1000, QLatin1Char('n')) + QStringLiteral("]");
    openLayout(QStringLiteral("halvxitems"), {"<Relationship|R|SELECT a|b FROM c|halvxitems|A", "<Relationship|S|x"},
               {"%f3%", "{x}", longName, "a]b"});
    const Context c = fromOpenLayout(testutil::editorDocument());
    const Translator t(c);
    QString big;
    while (big.size() < 100 * 1024)
        big += QStringLiteral("[itemfield1]^\"x (y)\"^mids([itemfield3],1,2)^%f2%^{x}^");
    const QStringList texts = {
        QStringLiteral("\"abc^[itemfield1]"),
        QStringLiteral("mids("),
        QStringLiteral("%Expiry+12345%"),
        QString(10000, QLatin1Char(')')),
        QStringLiteral("mids(") + QString(10000, QLatin1Char(')')),
        big,
        QStringLiteral("{\\rtf1{\\*\\generator x;}\\b [item\\b0 field1] %f\\i 2%}"),
        QStringLiteral("[itemfield1"),
        QStringLiteral("%f8%^%f9%^%f4%^[itemfield1]]"),
        QStringLiteral("{SerialNum}^\"&\"^&^\r\n"),
    };
    for (const QString &s : texts) {
        QElapsedTimer timer;
        timer.start();
        bool exact = false;
        const QString d = t.toDisplay(s, &exact);
        const Stored back = t.toStored(d);
        EXPECT_LT(timer.elapsed(), 2000) << s.left(40).toStdString();
        if (s.startsWith(QLatin1String("{SerialNum}"))) {
            EXPECT_FALSE(exact); // raw tokens, "&" and line ends have no display form
            continue;
        }
        EXPECT_TRUE(exact) << s.left(80).toStdString();
        EXPECT_EQ(back.text, s) << s.left(80).toStdString();
    }
}

// Data is the text after the field's first "=".
TEST(DataTransValue, AfterFirstEquals)
{
    EXPECT_EQ(dataValue(QStringLiteral("Data=a=b")), QStringLiteral("a=b"));
    EXPECT_EQ(dataValue(QStringLiteral("Data=")), QString());
}

} // namespace

namespace {

// A styled stored text as the editor stores one: formatted runs holding
// codes, a line break inside a paragraph, a centred second paragraph, each
// break between two "^".
QString styledStored()
{
    rtf::Document d;
    rtf::Paragraph p1;
    rtf::Run a;
    a.text = QStringLiteral("Size: ");
    a.font = QStringLiteral("Helvetica");
    a.halfPoints = 24;
    rtf::Run b = a;
    b.text = QStringLiteral("[itemfield4]^\"/\\\"^mids([itemfield3],1,2)^\n^%*i^");
    b.bold = true;
    p1.runs << a << b;
    rtf::Paragraph p2;
    p2.align = rtf::AlignCentre;
    rtf::Run c = a;
    c.text = QStringLiteral("^[itemfield35]^\"a|b=c\"^%Expiry+0012%");
    c.hasColour = true;
    c.colour = qRgb(200, 0, 0);
    p2.runs << c;
    d.paragraphs << p1 << p2;
    return rtf::write(d);
}

// A styled text shown in a text area and stored again from what the area
// holds: the same bytes; an edit in the area is stored as its codes.
TEST_F(DataTransTest, StyledTextThroughTheTextArea)
{
    usePersonality(QStringLiteral("Odd"), kOddNames);
    openLayout(QStringLiteral("halvxitems"));
    const Translator t(fromOpenLayout(testutil::editorDocument()));
    const QString stored = styledStored();
    bool exact = false;
    const QString shown = t.toDisplay(stored, &exact);
    ASSERT_TRUE(exact);
    QTextEdit area;
    rtfedit::setRtf(area.document(), shown);
    EXPECT_EQ(area.toPlainText(), QStringLiteral("Size: [Item.Gr\u00f6\u00dfe]&{Time Now}&{Mid([Item.Make & Model],1,2)}"
                                                 "\n{SerialNum}\n[Item.Location]&\"a|b=c\"&{Expiry Date=0012}"));
    EXPECT_EQ(rtfedit::rtfOf(area.document()), shown);
    EXPECT_EQ(t.toStored(rtfedit::rtfOf(area.document())).text, stored);
    EXPECT_TRUE(unrtfText(stored).contains(QLatin1String("[itemfield35]^\"a|b=c\"^%Expiry+0012%")));

    // Typed at the end, in the last run's format.
    QTextCursor end(area.document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("&{Label ID}"));
    const Stored typed = t.toStored(rtfedit::rtfOf(area.document()));
    ASSERT_TRUE(typed.ok());
    EXPECT_EQ(typed.text, QString(stored).replace(QStringLiteral("%Expiry+0012%"), QStringLiteral("%Expiry+0012%^%label-id%")));

    // A break between items stored without its joins (which printed only
    // the first line's items) gains them when stored again; saved once more
    // it stays as it is.
    const QString unjoined = QStringLiteral("{\\rtf1\\ansi\\pard\\plain \"one\"\\par\\pard\\plain\\b \"two\"^[itemfield1]\\line[itemfield0]}");
    const QString joined = QStringLiteral("{\\rtf1\\ansi\\pard\\plain \"one\"^\\par\\pard\\plain\\b ^\"two\"^[itemfield1]^\\line^[itemfield0]}");
    EXPECT_EQ(t.toStored(unjoined).text, joined);
    EXPECT_EQ(t.toStored(joined).text, joined);
    EXPECT_EQ(t.toStored(t.toDisplay(joined, &exact)).text, joined);
    EXPECT_TRUE(exact);
    // A break that only ends the text has nothing after it to join.
    const QString ending = QStringLiteral("{\\rtf1\\ansi\\pard\\plain [itemfield1]\\par\\pard\\par}");
    EXPECT_EQ(t.toStored(ending).text, ending);
}

// The editor's entries: sources and destinations by mode, the caret, the
// current-data copy, and the print-all question asked once.
TEST_F(DataTransTest, EditorEntries)
{
    openLayout(QStringLiteral(""));
    QStringList header = testutil::editorDocument().header();
    header[0] = QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|*||PW=0|PH=0|True|x");
    testutil::editorDocument().setHeader(header);
    testutil::editorDocument().source.lsqlstr = QStringLiteral("*");
    const QString stored = styledStored();
    testutil::editorDocument().setItems({QStringLiteral("<Text|X=2|Y=2|W=56|H=6|Data=") + stored + QStringLiteral("|Font=Arial|>"),
                                      QStringLiteral("<Barcode|X=2|Y=9|W=56|H=6|Data=[itemfield1]^%*i|>"),
                                      QStringLiteral("<Text|X=2|Y=9|W=56|H=6|Data=|>")});
    const QString shown = datafronts::processBackTmp(testutil::editorDocument(), stored);
    ASSERT_NE(shown, stored);
    QTextEdit dat, dat1, dat2, editorArea;
    const datafronts::Areas areas{&dat, &dat1, &dat2, &editorArea, &testutil::editorState()};
    auto caret = [](QTextEdit &e) { return e.textCursor().position(); };

    // Mode 2: the selected text element's data, styled, caret at 0.
    testutil::editorState().selecteditem = 0;
    testutil::editorState().itype = 2;
    datafronts::processBack(testutil::editorDocument(), 2, areas);
    EXPECT_EQ(rtfedit::rtfOf(dat.document()), shown);
    EXPECT_EQ(rtfedit::rtfOf(dat2.document()), shown);
    EXPECT_EQ(caret(dat), 0);

    // Mode 1 reads the area's styled text (not its plain text) and keeps
    // the caret where it stood.
    rtfedit::setRtf(dat.document(), stored);
    QTextCursor c = dat.textCursor();
    c.setPosition(7);
    dat.setTextCursor(c);
    for (int mode : {1, 5}) {
        datafronts::processBack(testutil::editorDocument(), mode, areas);
        EXPECT_EQ(rtfedit::rtfOf(dat.document()), shown) << mode;
        EXPECT_EQ(caret(dat), 7) << mode;
    }

    // Mode 0 writes the field-data editor too; 112 and 223 as their pages do.
    EXPECT_TRUE(editorArea.toPlainText().isEmpty()) << "a mode other than 0 wrote the field-data editor";
    datafronts::processBack(testutil::editorDocument(), 0, areas);
    EXPECT_EQ(rtfedit::rtfOf(editorArea.document()), shown);
    testutil::editorState().selecteditem = 1;
    testutil::editorState().itype = 1;
    dat1.setPlainText(QStringLiteral("[itemfield1]^%*i"));
    c = dat1.textCursor();
    c.setPosition(3);
    dat1.setTextCursor(c);
    datafronts::processBack(testutil::editorDocument(), 112, areas);
    EXPECT_EQ(dat.toPlainText(), QStringLiteral("[Item.Description]&{SerialNum}"));
    EXPECT_EQ(caret(dat), 3);
    EXPECT_EQ(dat1.toPlainText(), QStringLiteral("[itemfield1]^%*i"));
    datafronts::processBack(testutil::editorDocument(), 223, areas);
    EXPECT_EQ(dat.toPlainText(), QStringLiteral("[Item.Description]&{SerialNum}"));
    EXPECT_EQ(caret(dat1), 0);
    // An empty source changes nothing.
    testutil::editorState().selecteditem = 2;
    datafronts::processBack(testutil::editorDocument(), 2, areas);
    EXPECT_EQ(dat.toPlainText(), QStringLiteral("[Item.Description]&{SerialNum}"));

    // Storing: a barcode's plain text never asks; a text element's styled
    // text with item fields asks once while the layout takes no records.
    int asked = 0;
    auto yes = [&] {
        ++asked;
        return true;
    };
    const datatrans::Stored plain = datafronts::processTextm(testutil::editorDocument(), areas, yes);
    EXPECT_EQ(plain.text, QStringLiteral("[itemfield1]^%*i"));
    EXPECT_EQ(asked, 0);
    testutil::editorState().itype = 2;
    rtfedit::setRtf(dat.document(), shown);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(datafronts::processTextm(testutil::editorDocument(), areas, yes).text, stored);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(testutil::editorDocument().source.lsqlstr, QStringLiteral("SELECT * FROM items"));
    EXPECT_EQ(testutil::editorDocument().header()[0],
              QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items|halvxitems|PW=0|PH=0|"
                             "Item^halvxitem~SELECT * FROM items|x"));
    EXPECT_EQ(datafronts::printAllQuery(false), QStringLiteral("SELECT * FROM items WHERE itemfield0 = '%<f2>'"));

    // A text that cannot be stored is an error, never an empty text.
    testutil::editorState().itype = 1;
    dat.setPlainText(QStringLiteral("\"a|b\""));
    const datatrans::Stored refused = datafronts::processTextm(testutil::editorDocument(), areas, yes);
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(datafronts::processTextTmp(testutil::editorDocument(), QStringLiteral("x|y")).ok());
}

// The save sweep writes what toStored gives; the layout printed from its
// items before and after the display forms went through it reads the same.
TEST_F(DataTransTest, SweepStoresWhatTheTranslationGives)
{
    datastore::dbconn.server = 0;
    init::dbNames.itemsbase = QStringLiteral("halvxitems");
    du::createnewdb(init::dbNames.itemsbase);
    du::dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
    const du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    for (const auto &[id, name, count] : {std::tuple{"A1", "Drill", "4"}, {"A2", "Saw (large)", "7"}})
        ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("INSERT INTO items (itemfield0, itemfield1, itemfield29, itemfield35) VALUES (?, ?, ?, ?)"),
                                       {QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(count), QStringLiteral("Shed")}));
    du::dbclose(db);

    const QStringList stored = {QStringLiteral("[itemfield0]^\" \"^[itemfield1]^\" \"^mids([itemfield1],1,3)"),
                                QStringLiteral("\"at \"^[itemfield35]^\" (\"^[itemfield29]^\")\"")};
    QStringList lines{QStringLiteral("<Label|T=10|L=10|A=1|D=2|W=60|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|False|>"),
                      QStringLiteral("<Vers=0>"), QStringLiteral("<Title=Round>"), QStringLiteral("<Header=0>"), QStringLiteral("</Header>")};
    for (int k = 0; k < stored.size(); ++k)
        lines << QStringLiteral("<Text|X=2|Y=%1|W=56|H=6|Data=%2|Font=Arial|Size=10|Style=|Align=Left|>").arg(2 + 7 * k).arg(stored[k]);
    lines << QStringLiteral("<Footer=0>") << QStringLiteral("</Footer>");
    const QString path = put(QStringLiteral("Round"), (lines.join('\r') + '\r').toUtf8());

    auto printedText = [&](const QString &name) {
        parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
        parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
        const QString pdf = support.file(name);
        QString error;
        EXPECT_TRUE(printrun::printCurrentLayout(testutil::editorLayout(), pdf, QString(), 0, &error)) << error.toStdString();
        QByteArray text;
        if (testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}, &text) != 0)
            ADD_FAILURE() << "pdftotext (poppler-utils) is needed";
        return QString::fromUtf8(text);
    };
    const QString before = printedText(QStringLiteral("before.pdf"));
    EXPECT_TRUE(before.contains(QLatin1String("A2 Saw (large) Saw"))) << before.toStdString();
    EXPECT_TRUE(before.contains(QLatin1String("at Shed (7)"))) << before.toStdString();

    // The editor holds the display forms; the sweep stores them.
    const Translator t(fromOpenLayout(testutil::editorDocument()));
    QStringList shown, held;
    for (int i = 0; i < testutil::editorDocument().itemCount(); ++i)
        for (int f = 0; f < testutil::editorDocument().fieldCount(i); ++f)
            if (testutil::editorDocument().field(i, f).startsWith(QLatin1String("Data="))) {
                held << dataValue(testutil::editorDocument().field(i, f));
                shown << t.toDisplay(held.last());
                testutil::editorDocument().setField(i, f, QStringLiteral("Data=") + shown.last());
            }
    // The loader keeps older text elements' data as styled text.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(rtf::plainText(shown[0]), QStringLiteral("[Item.Asset Number]&\" \"&[Item.Description]&\" \"&{Mid([Item.Description],1,3)}"));
    EXPECT_EQ(rtf::plainText(shown[1]), QStringLiteral("\"at \"&[Item.Location]&\" (\"&[Item.Units In Stock]&\")\""));
    ASSERT_TRUE(parselabels::processText(testutil::editorDocument(), 33));
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += testutil::editorDocument().text().toUtf8();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(testutil::editorDocument().text().contains(QStringLiteral("Data=") + held[i] + QLatin1Char('|')));
    ASSERT_TRUE(testutil::writeFile(path, bytes));
    EXPECT_EQ(printedText(QStringLiteral("after.pdf")), before);
}

// The development tool: a layout's Text and Barcode data texts in file
// order, each with its display form and that stored again.
TEST(DataTextTool, OneJsonLinePerElement)
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("L"));
    ASSERT_TRUE(testutil::writeFile(
        path, "<Label|T=10|L=10|A=1|D=1|W=60|H=30|SELECT * FROM items|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r"
              "<Title=T>\r<Header=0>\r</Header>\r<Barcode|X=2|Y=9|W=56|H=6|Data=[itemfield0]^%*i|Type=Code 128|>\r"
              "<Box|X=1|Y=1|W=5|H=5|>\r<Barcode|X=2|Y=9|W=56|H=6|Data=\"a\"^[itemfield1]|Type=Code 128|>\r"
              "<Footer=0>\r</Footer>\r"));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    env.insert(QStringLiteral("HOME"), home.path());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(HX_DATATEXT), {QStringLiteral("--layout"), path});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QList<QByteArray> lines = tool.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QByteArray(R"({"back":"[itemfield0]^%*i","display":"[Item.Asset Number]&{SerialNum}","stored":"[itemfield0]^%*i"})"));
    EXPECT_EQ(lines[1], QByteArray(R"({"back":"\"a\"^[itemfield1]","display":"\"a\"&[Item.Description]","stored":"\"a\"^[itemfield1]"})"));

    // The print-time fields are the layout's, as loading it in the program
    // gives them: their codes show as the fields' names.
    ASSERT_TRUE(testutil::writeFile(
        path, "<Label|T=10|L=10|A=1|D=1|W=60|H=30||halvxitems|PW=210|PH=297|Batch^^^b0|Colour^P^A~B^A|>\r"
              "<Header>\r</Header>\r<Text|X=2|Y=2|W=50|H=8|Data=\"Batch \"^%f2%|Font=Arial|Size=12|Style=|Align=Left|>\r"
              "<Barcode|X=2|Y=9|W=56|H=6|Data=%f3%|Type=Code 128|>\r<Footer=0>\r</Footer>\r"));
    tool.start(QStringLiteral(HX_DATATEXT), {QStringLiteral("--layout"), path});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QList<QByteArray> fields = tool.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(fields.size(), 2);
    // An older text element's data is styled text, its braces escaped.
    EXPECT_TRUE(fields[0].contains(R"(\"Batch \"&\\{Batch\\})")) << fields[0].toStdString();
    EXPECT_EQ(fields[1], QByteArray(R"({"back":"%f3%","display":"{Colour}","stored":"%f3%"})"));
}

// Which source a display text names, case by case: the first test that holds
// decides, so the order of the cases in the table is the order of the rules.
TEST(DataSourceRecognition, Cases)
{
    using datafronts::SourceView;
    const QStringList names{"Batch", "Shift", "Lot", "Fourth", "", "", "", "Eighth"};
    const struct {
        const char *text;
        int itype, kind;
        bool single;
        const char *source;
        int page;
        const char *row1;     // caption|value, on the choosers' page
        int second;           // SourceView::Row
        const char *second2;  // its value
        const char *editor;   // editor button caption, "" none
        const char *shown;    // rewritten data text, nullptr none
        bool preview;
    } cases[] = {
        {"", 2, 0, false, "Text", 0, "", SourceView::Unchanged, "", "", nullptr, true},
        {"plain words", 1, 0, false, "Text", 0, "", SourceView::Unchanged, "", "", nullptr, true},
        {"\"abc\"", 2, 0, false, "Text", 0, "", SourceView::Unchanged, "", "", "abc", true},
        {"\"\"", 2, 0, false, "Text", 0, "", SourceView::Unchanged, "", "", "", true},
        // "&" inside the quotes: text from the scan, quotes kept.
        {"\"a & b\"", 2, 0, false, "Text", 0, "", SourceView::Unchanged, "", "", nullptr, true},
        {"&x", 2, 0, false, "Calculation", 2, "", SourceView::Unchanged, "", "Show Calculated Field Editor", nullptr, true},
        {"\"a\" & [Item.Name]", 1, 0, false, "Calculation", 2, "", SourceView::Unchanged, "", "Show Calculated Field Editor", nullptr, true},
        // A quote never closed hides every later "&".
        {"\"a & [Item.Name]", 2, 0, false, "Text", 0, "", SourceView::Unchanged, "", "", nullptr, true},
        {"[Item.Description]", 2, 0, false, "Database Field", 1, "Database|Item", SourceView::Shown, "Description", "", nullptr, false},
        {"[Item.Description]", 2, 0, true, "Database Field", 1, "Field|Description", SourceView::Hidden, "", "", nullptr, false},
        {"[Item", 2, 0, false, "Database Field", 1, "Database|Item", SourceView::Shown, "", "", nullptr, false},
        {"~CSV Column Item 1~", 1, 0, false, "CSV File", 1, "CSV Column|A", SourceView::Hidden, "", "", nullptr, false},
        {"~csv column item 27~", 1, 0, false, "CSV File", 1, "CSV Column|AA", SourceView::Hidden, "", "", nullptr, false},
        {"ExcelCell(C)", 2, 0, false, "Excel Worksheet", 1, "Worksheet Column|C", SourceView::Hidden, "", "", nullptr, false},
        {"ExcelCell(D", 2, 0, false, "Excel Worksheet", 1, "Worksheet Column|D", SourceView::Hidden, "", "", nullptr, false},
        {"DBField(price)", 2, 4, false, "FileMaker", 1, "FileMaker Field|price", SourceView::Hidden, "", "", nullptr, false},
        {"DBField(price)", 2, 3, false, "ODBC", 1, "ODBC Field|price", SourceView::Hidden, "", "", nullptr, false},
        {"AddressBook(First Name)", 2, 6, false, "Address Book", 1, "Address Book Field|First Name", SourceView::Hidden, "", "", nullptr, false},
        {"{Batch}", 2, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|Batch", SourceView::Hidden, "", "", "{Batch}", false},
        // Any brace term without "&": the text between the outer braces.
        {"{SerialNum}", 1, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|SerialNum", SourceView::Hidden, "", "", "{SerialNum}", false},
        // Before the quote test.
        {"\"x {y}\"", 2, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|x {y}", SourceView::Hidden, "", "", "\"x {y}\"", false},
        // Stored numbers: 2..4 rows 0..2, 5 and on row + 5.
        {"%f2%", 2, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|Batch", SourceView::Hidden, "", "", "{Batch}", false},
        {"%f4%", 2, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|Lot", SourceView::Hidden, "", "", "{Lot}", false},
        {"%f5%", 2, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|Batch", SourceView::Hidden, "", "", "{Batch}", false},
        {"%f8%", 2, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|Fourth", SourceView::Hidden, "", "", "{Fourth}", false},
        {"%f12%", 2, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|Eighth", SourceView::Hidden, "", "", "{Eighth}", false},
        // A code that names no field is shown as it stands, never as "{}".
        {"%f1%", 2, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|", SourceView::Hidden, "", "", nullptr, false},
        {"%f13%", 2, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|", SourceView::Hidden, "", "", nullptr, false},
        {"x%f", 2, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|", SourceView::Hidden, "", "", nullptr, false},
        // A "%f" inside a literal is text: it names no field.
        {"\"20%f2 mix\"", 2, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|", SourceView::Hidden, "", "", nullptr, false},
        {"\"20%f\"%f3%", 2, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|Shift", SourceView::Hidden, "", "", "{Shift}", false},
        {"\u00a7\u00a71\u00a7", 1, 0, false, "Serial Numbers", 2, "", SourceView::Unchanged, "", "Show Serial Numbers Editor", nullptr, false},
        {"\u00a7{x}", 1, 0, false, "Print Time Entry Field", 1, "Print Time Entry Field|{x", SourceView::Hidden, "", "", "\u00a7{x}", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const SourceView v = datafronts::recogniseSource(text, {c.itype, c.kind, c.single, names});
        EXPECT_EQ(v.source, QString::fromUtf8(c.source));
        EXPECT_EQ(v.page, c.page);
        if (c.page == 1)
            EXPECT_EQ(v.chooserCaption + '|' + v.chooserValue, QString::fromUtf8(c.row1));
        EXPECT_EQ(v.secondRow, c.second);
        EXPECT_EQ(v.secondValue, QString::fromUtf8(c.second2));
        EXPECT_EQ(v.editorCaption, QString::fromUtf8(c.editor));
        EXPECT_EQ(v.rewriteData, c.shown != nullptr);
        if (c.shown)
            EXPECT_EQ(v.shownData, QString::fromUtf8(c.shown));
        EXPECT_EQ(v.preview, c.preview);
    }
    // The kinds without data: the text page and nothing else.
    for (int kind : {3, 4, 5, 6, 0, 9}) {
        const SourceView v = datafronts::recogniseSource(QStringLiteral("[Item.Name]"), {kind, 0, false, names});
        EXPECT_TRUE(v.source.isNull()) << kind;
        EXPECT_EQ(v.page, 0);
        EXPECT_FALSE(v.preview);
        EXPECT_EQ(v.secondRow, SourceView::Unchanged);
    }
}

} // namespace
