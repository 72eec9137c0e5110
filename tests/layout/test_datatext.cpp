// Data texts evaluated for a record read from a real SQLite (and MariaDB)
// file: the token families, substrings, serial numbers written back on their
// own line, the label numbers, CSV columns in UTF-8, styled text, related
// fields bound as values, and failures that leave a line in the fault list.
#include "state/dictionary.h"
#include "state/clock.h"
#include "support/testclock.h"
#include "state/runstate.h"
#include "db/csvrecordset.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "layout/datatext.h"
#include "layout/labelsources.h"
#include "layout/parselabel.h"
#include "layout/runcontext.h"
#include "layout/rtf.h"
#include "datatextfixture.h"
#include "support/mariadb.h"
#include "support/sqltables.h"
#include "records/openlayout.h"
#include "support/testutil.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include "support/editorlayout.h"

using namespace parselabels;
namespace du = databaseutils;

namespace {

// A text and what it comes to.
struct TextCase {
    const char *text;
    QString want;
};

// Each case's text, read as UTF-8, comes to its wanted value through `f`.
template <typename F>
void expectEach(std::initializer_list<TextCase> cases, F f)
{
    for (const TextCase &c : cases)
        EXPECT_EQ(f(QString::fromUtf8(c.text)), c.want) << c.text;
}

} // namespace

class DataTextTest : public DataTextFixture {
protected:
    void SetUp() override
    {
        DataTextFixture::SetUp();
        init::dbNames.itemsbase = QStringLiteral("dtitems");
        init::dbNames.userbase = QStringLiteral("dtusers");
        for (const char *k : {"labelprefix", "labelsuffix", "itemprefix", "itemsuffix"})
            init::prefsdictionary.setValue(QLatin1String(k), QString());
        init::prefsdictionary.setValue(QStringLiteral("labserialstart"), QStringLiteral("0001"));
    }

    // One item row: itemfield0 to itemfield3, itemfield12 and seconds.
    void items(const QStringList &row)
    {
        du::createnewdb(init::dbNames.itemsbase);
        const du::DbHandle h = du::dbopen(init::dbNames.itemsbase);
        ASSERT_TRUE(h);
        ASSERT_TRUE(du::datasqlexecute(h, QStringLiteral("CREATE TABLE items (itemfield0 TEXT, itemfield1 TEXT, "
                                                         "itemfield2 TEXT, itemfield3 TEXT, itemfield12 TEXT, seconds TEXT)")));
        QVariantList values;
        for (const QString &v : row)
            values << v;
        ASSERT_TRUE(du::datasqlexecute(h, QStringLiteral("INSERT INTO items VALUES (?, ?, ?, ?, ?, ?)"), values));
        record = std::make_shared<My_RecordSet>(du::datasqlselect(h, QStringLiteral("SELECT * FROM items")), false);
        ASSERT_EQ(record->RecordCount(), 1);
    }
    QString eval(const QString &text, int element = 0, int mode = 0, CSVRecordSet *csv = nullptr)
    {
        return builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), text, csv, element, text, mode);
    }
};

TEST_F(DataTextTest, TokenFamiliesOnARecord)
{
    items({"ABCDEF", "AB", "CDEF", "O''Brien", "U1", "3000000000"});
    testutil::editorDocument().printFields.customFldLst = {{"Batch", "77"}};
    init::prefsdictionary.setValue(QStringLiteral("loanperiod"), QStringLiteral("14"));
    const QString today = QLocale().toString(QDate(2026, 3, 14), QLocale::ShortFormat);
    expectEach({
        {"", ""},
        {"Box^ 12", "Box 12"},
        {"Name: [itemfield3]!", "Name: O'Brien!"},
        {"[z3]", "CDEF"},
        {"[z12]", "AB"},
        {"[itemfield1] \"x\"", "[itemfield1] x"},
        {"\"A]B\"", "A\rB"},
        {"[nosuchfield]", ""},
        {"[seconds]", QLocale().toString(QDate(1999, 1, 24), QLocale::ShortFormat)},
        {"mids([itemfield0],2,3)", "BCD"},
        {"Code: mids([itemfield0],1,2)!", "Code: AB!"},
        {"mids([itemfield1]^[itemfield2],1,4)", "ABCD"},
        {"mids([itemfield1]^[itemfield2]^[itemfield0],1,4)", "ABCD"},
        {"Batch {f2} end", "Batch 77 end"},
        {"{f2}", "77"},
        {"{f9}", ""},
        {"%/d%", today},
        {"\"/q\"", "2026-03-14"},
        {"%Expiry%", QLocale().toString(QDate(2026, 3, 28), QLocale::ShortFormat)},
        {"%Expiry+0002%", QLocale().toString(QDate(2026, 5, 14), QLocale::ShortFormat)},
        {"%hello%", "hello"},
        {"%WHS-IP['08012345'+'678']", "080123456784"},
        {"%WHS-IP['08'+[itemfield0]]", "080"},
        {"<main.itemfield0>", "ABCDEF"},
        {"a<b", "a"},
        {"DBField(z1)", "ABCDEF"},
        {"^", ""},
        {"\u00a7", "0"},
        {"{Mid(", "Mid("},
        {"%<f2", "%"},
    }, [this](const QString &text) { return eval(text); });
    EXPECT_TRUE(testutil::editorLayout().run.databaseOn);
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join('\n').toStdString();
}

// A list column or an element is evaluated for every record with the same
// text: whichever record sets it is read against, in turn, and whatever
// result a set is given again, each reads the field where that result holds
// it (letter case ignored), row by row, in both forms of a record set.
TEST_F(DataTextTest, AFieldIsReadWhereEachRecordSetHoldsIt)
{
    du::createnewdb(init::dbNames.itemsbase);
    const du::DbHandle h = du::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(h);
    for (const char *sql : {"CREATE TABLE items (itemfield0 TEXT, itemfield1 TEXT)",
                            "INSERT INTO items VALUES ('A0', 'A1'), ('a0', 'a1')",
                            "CREATE TABLE others (itemfield1 TEXT, extra TEXT, ITEMFIELD0 TEXT)",
                            "INSERT INTO others VALUES ('B1', 'Bx', 'B0')", "CREATE TABLE bare (extra TEXT)",
                            "INSERT INTO bare VALUES ('C')"})
        ASSERT_TRUE(du::datasqlexecute(h, QString::fromLatin1(sql))) << sql;
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "read forward as the print run reads" : "rows kept");
        const auto open = [&](const char *table) {
            const QString sql = QStringLiteral("SELECT * FROM ") + QLatin1String(table);
            return forward ? du::selectreadonly(h, sql, {}, du::RowAccess::Forward) : du::datasqlselect(h, sql);
        };
        My_RecordSet a(open("items"), forward), b(open("others"), forward), c(open("bare"), forward);
        // One text object, handed in again and again as a list hands its columns.
        QString text = QStringLiteral("[itemfield0]");
        const QString around = QStringLiteral("Id: [itemfield0]!");
        // Parts, one of which takes the next one in.
        const QString joined = QStringLiteral("mids([itemfield0]^[itemfield1],2,2)^/^[itemfield1]");
        const struct {
            My_RecordSet *set;
            const char *want, *joined;
        } turns[] = {{&a, "A0", "0A/A1"}, {&b, "B0", "0B/B1"}, {&a, "A0", "0A/A1"},
                     {&c, "", "/"},       {&b, "B0", "0B/B1"}, {&a, "A0", "0A/A1"}};
        for (const auto &t : turns) {
            EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, t.set, text, nullptr, 0, text, 0), QLatin1String(t.want));
            EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, t.set, around, nullptr, 0, around, 0), QStringLiteral("Id: %1!").arg(QLatin1String(t.want)));
            EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, t.set, joined, nullptr, 0, joined, 0), QLatin1String(t.joined));
        }
        a.MoveNext();
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &a, text, nullptr, 0, text, 0), QStringLiteral("a0"));
        a.MoveNext();
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &a, text, nullptr, 0, text, 0), QString()) << "past the last record";
        // The set given another result reads it where that one holds it.
        a.RecSet(open("others"));
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &a, text, nullptr, 0, text, 0), QStringLiteral("B0"));
        a.RecSet(open("bare"));
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &a, around, nullptr, 0, around, 0), QStringLiteral("Id: !"));
        // The same text object changed names another field.
        text[10] = u'1';
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &b, text, nullptr, 0, text, 0), QStringLiteral("B1"));
        // Texts made afresh for each evaluation, as a report's are, and gone
        // after it: a new one of the same length where an old one was is
        // still read for what it says.
        const std::pair<const char *, const char *> fresh[] = {
            {"[itemfield0]", "B0"}, {"[itemfield1]", "B1"}, {"\"0123456789\"", "0123456789"}, {"x[extra]", "xBx"},
            {"[itemfield1]", "B1"}, {"[itemfield0]", "B0"}, {"\"Page 12345\"", "Page 12345"}, {"y[extra]", "yBx"}};
        for (int round = 0; round < 2; ++round)
            for (const auto &[made, want] : fresh)
                EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &b, QString::fromLatin1(made), nullptr, 0, {}, 0), QLatin1String(want)) << made;
    }
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join('\n').toStdString();
}

// A field is read from the record its data source resolved and hands to
// the evaluation, not from wherever the record set stands by then; at the
// end of the records the record is empty and so are its fields.
TEST_F(DataTextTest, FieldsAreReadFromTheRecordGiven)
{
    du::createnewdb(init::dbNames.itemsbase);
    const du::DbHandle h = du::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(h);
    ASSERT_TRUE(du::datasqlexecute(h, QStringLiteral("CREATE TABLE items (itemfield0 TEXT, itemfield1 TEXT)")));
    ASSERT_TRUE(du::datasqlexecute(h, QStringLiteral("INSERT INTO items VALUES ('A0', 'A1'), ('B0', 'B1')")));
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "read forward" : "rows kept");
        const QString sql = QStringLiteral("SELECT * FROM items");
        My_RecordSet rows(forward ? du::selectreadonly(h, sql, {}, du::RowAccess::Forward) : du::datasqlselect(h, sql),
                          forward);
        const QString text = QStringLiteral("[itemfield0]^/^[z2]^/^[nosuchfield]^/^<main.ITEMFIELD1>");
        const QString named = QStringLiteral("DBField(itemfield1)^/^DBField(z1)");
        const label::Record first = resolvedRecord(&rows, nullptr, {});
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &rows, text, nullptr, 0, {}, 0, &first), QStringLiteral("A0/A1//A1"));
        rows.MoveNext();
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &rows, text, nullptr, 0, {}, 0, &first), QStringLiteral("A0/A1//A1"));
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &rows, named, nullptr, 0, {}, 0, &first), QStringLiteral("A1/A0"));
        const label::Record second = resolvedRecord(&rows, nullptr, {});
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &rows, text, nullptr, 0, {}, 0, &second), QStringLiteral("B0/B1//B1"));
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &rows, named, nullptr, 0, {}, 0, &second), QStringLiteral("B1/B0"));
        EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join('\n').toStdString();
        // A field the record has not is a fault, as it always was.
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &rows, QStringLiteral("DBField(nosuchfield)"), nullptr, 3, {}, 0, &second), QString());
        ASSERT_EQ(testutil::editorLayout().run.datafaults.size(), 1);
        EXPECT_TRUE(testutil::editorLayout().run.datafaults[0].endsWith(QStringLiteral("no field nosuchfield")))
            << testutil::editorLayout().run.datafaults[0].toStdString();
        testutil::editorLayout().run.datafaults.clear();
        rows.MoveNext();
        const label::Record end = resolvedRecord(&rows, nullptr, {});
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &rows, text, nullptr, 0, {}, 0, &end), QStringLiteral("///"));
    }
}

// A related field, as a part or as a field code, reads the relationship's
// row as the data source read it on its move onto the record: the
// evaluation runs no query (a row changed since is not seen); without a
// resolved record it runs the relationship itself.
TEST_F(DataTextTest, RelatedFieldsReadTheRowTheSourceResolved)
{
    ASSERT_NO_FATAL_FAILURE(testutil::makeTable(
        init::dbNames.userbase, QStringLiteral("CREATE TABLE users (userfield0 TEXT, userfield1 TEXT)"),
        QStringLiteral("INSERT INTO users VALUES (?, ?)"), {{QStringLiteral("U1"), QStringLiteral("Owen")}}));
    items({"A", "", "", "", "U1", ""});
    testutil::editorDocument().source.relationships[0] =
        QStringLiteral("<Relationship|owner|SELECT * FROM users WHERE userfield0 = '%<<main.itemfield12>'|halvxusers");
    const QStringList texts = {QStringLiteral("Owner: <owner.userfield1>"), QStringLiteral("\"<owner.userfield1\"")};
    const label::Record row =
        resolvedRecord(record.get(), nullptr, recordNeeds(testutil::editorLayout(), testutil::editorLayout().run, texts, testutil::editorDocument().source.relationships, QString(), nullptr));
    const du::DbHandle users = du::dbopen(init::dbNames.userbase);
    ASSERT_TRUE(du::datasqlexecute(users, QStringLiteral("UPDATE users SET userfield1 = 'Zed'")));
    du::dbclose(users);
    for (const QString &text : texts) {
        const QString before = text.startsWith(QLatin1String("Owner")) ? QStringLiteral("Owner: ") : QString();
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), text, nullptr, 0, {}, 2, &row), before + QStringLiteral("Owen")) << text.toStdString();
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), text, nullptr, 0, {}, 2), before + QStringLiteral("Zed")) << text.toStdString();
    }
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join('\n').toStdString();
}

TEST_F(DataTextTest, FailuresGiveTheEmptyTextAndAFault)
{
    items({"ABCDEF", "", "", "", "", ""});
    for (const char *text : {"Keep ^DBField(itemfield9)", "mids([itemfield0],1,2^x", "mids(", "%Label-Id%"}) {
        if (QByteArray(text) == "%Label-Id%")
            init::prefsdictionary.Remove(QStringLiteral("labelsuffix"));
        testutil::editorLayout().run.datafaults.clear();
        EXPECT_EQ(eval(QString::fromLatin1(text), 4), QString()) << text;
        ASSERT_EQ(testutil::editorLayout().run.datafaults.size(), 1) << text;
        EXPECT_TRUE(testutil::editorLayout().run.datafaults[0].startsWith(QStringLiteral("Element line 4: \""))) << testutil::editorLayout().run.datafaults[0].toStdString();
    }
    // A long text with no tokens comes back whole, quickly.
    const QString big(100 * 1024, QLatin1Char('x'));
    EXPECT_EQ(eval(big), big);
}

TEST_F(DataTextTest, EditModePlaceholders)
{
    testutil::editorState().editmode = true;
    // A print made while the editor edits reads the record, no placeholder.
    testutil::editorLayout().run.gtyp = QStringLiteral("<Text");
    EXPECT_NE(eval(QStringLiteral("Id [itemfield0]")), QStringLiteral("Id databasefield"));
    EXPECT_NE(eval(QStringLiteral("mids([itemfield0],1,2)")), QStringLiteral("Mid String"));
    testutil::editorLayout().run.databaseOn = false;
    // The editor's canvas drawing shows placeholders.
    testutil::editorLayout().run.onscreen = true;
    testutil::editorLayout().run.editor = &testutil::editorState();
    testutil::editorLayout().run.gtyp = QStringLiteral("<Bar");
    EXPECT_EQ(eval(QStringLiteral("%itemfield0%")), QStringLiteral("501234567890"));
    testutil::editorLayout().run.gtyp = QStringLiteral("<Text");
    EXPECT_EQ(eval(QStringLiteral("%itemfield0%")), QStringLiteral("PrintTimeField"));
    EXPECT_EQ(eval(QStringLiteral("Id [itemfield0]")), QStringLiteral("Id databasefield"));
    EXPECT_EQ(eval(QStringLiteral("mids([itemfield0],1,2)")), QStringLiteral("Mid String"));
    EXPECT_EQ(eval(QStringLiteral("~CSV Column Item 28~")), QStringLiteral("CSV Column AB"));
    EXPECT_FALSE(testutil::editorLayout().run.databaseOn);
}

TEST_F(DataTextTest, SerialNumbers)
{
    const struct {
        const char *spec;
        int mode;
        bool screen;
        const char *want;
        const char *after; // the spec on the line afterwards
    } cases[] = {
        {"A.5.B.10.1.6", 2, false, "A00005B", "A.6.B.10.1.6"},
        {"A.5.B.10.1.6", 0, true, "A00008B", "A.5.B.10.1.6"},
        {"A.10.B.10.1.6", 2, false, "A00010B", "A.10.B.10.1.6"},
        {".007..99.1.4", 2, false, "00007", ".8..99.1.4"},
        {".123456..999999.1.3", 0, false, "3456", ".123456..999999.1.3"},
        {"ABCDE.5.GH.9.1.6", 0, false, "ABCDEGH", "ABCDE.5.GH.9.1.6"},
        {".99999999..999999999.1.9", 2, false, "0099999999", ".100000000..999999999.1.9"},
    };
    for (const auto &c : cases) {
        const QString spec = QString::fromUtf8(c.spec);
        // A header band before the element: the line is found by its place among the document's lines.
        testutil::editorDocument().setItems({"<Header|H=10", "<Text|0|0|10|5|Data=Head", "</Header>",
                      QStringLiteral("<Text|1|2|30|5|Data=Serial ^\u00a7%1\u00a7|F=Arial").arg(spec)});
        testutil::editorDocument().headlen = 2;
        testutil::editorLayout().run.onscreen = c.screen;
        testutil::editorDocument().source.labelno = 3;
        testutil::editorLayout().run.hasupdated = 0;
        EXPECT_EQ(eval(testutil::editorDocument().items()[3].section('|', 5, 5).mid(5), 3, c.mode), QStringLiteral("Serial ") + c.want) << c.spec;
        EXPECT_EQ(testutil::editorDocument().items()[3], QStringLiteral("<Text|1|2|30|5|Data=Serial ^\u00a7%1\u00a7|F=Arial").arg(QString::fromUtf8(c.after)))
            << c.spec;
        EXPECT_EQ(testutil::editorDocument().items()[1], QStringLiteral("<Text|0|0|10|5|Data=Head"));
        EXPECT_EQ(testutil::editorLayout().run.hasupdated, QByteArray(c.spec) != QByteArray(c.after) ? 1 : 0) << c.spec;
        EXPECT_TRUE(testutil::editorLayout().run.serialflag);
    }
    EXPECT_TRUE(testutil::editorDocument().text().contains(QStringLiteral("Data=Serial ^\u00a7.100000000..999999999.1.9\u00a7")));
    // Styled text keeps its own delimiters and its RTF.
    testutil::editorDocument().setItems({QStringLiteral("<Text|1|2|30|5|Data={\\rtf1 No \\u167A.1.B.3.1.4\\u167}")});
    EXPECT_EQ(eval(QStringLiteral("{\\rtf1 No \\u167A.1.B.3.1.4\\u167}"), 0, 2), QStringLiteral("{\\rtf1 No A001B}"));
    EXPECT_EQ(testutil::editorDocument().items()[0], QStringLiteral("<Text|1|2|30|5|Data={\\rtf1 No \\u167A.2.B.3.1.4\\u167}"));
}

TEST_F(DataTextTest, LabelNumbers)
{
    EXPECT_EQ(eval(QStringLiteral("%Label-Id%")), QStringLiteral("0001"));
    init::prefsdictionary.setValue(QStringLiteral("labelprefix"), QStringLiteral("SN-"));
    init::prefsdictionary.setValue(QStringLiteral("labelsuffix"), QStringLiteral("/A"));
    EXPECT_EQ(eval(QStringLiteral("Id %Label-Id% end")), QStringLiteral("Id SN-0001/A end"));
    init::prefsdictionary.setValue(QStringLiteral("labelprefix"), QString());
    init::prefsdictionary.setValue(QStringLiteral("labelsuffix"), QString());
    // The organisation's number and the serial, without blanks and brackets, and a check digit.
    const QString ip = eval(QStringLiteral("%Label-IP%"));
    EXPECT_TRUE(ip.startsWith(QStringLiteral("08073628104") + QStringLiteral("0001"))) << ip.toStdString();
    EXPECT_EQ(ip.size(), 16);
    init::prefsdictionary.setValue(QStringLiteral("labelidentityorg"), QStringLiteral("(09) 1"));
    EXPECT_TRUE(eval(QStringLiteral("%Label-IP%")).startsWith(QStringLiteral("0910001")));
    init::prefsdictionary.Remove(QStringLiteral("labelidentityorg"));
}

TEST_F(DataTextTest, CsvColumnsAreTakenAsUtf8)
{
    const QString path = support.file(QStringLiteral("data.csv"));
    ASSERT_TRUE(testutil::writeFile(path, QByteArray("A1,Caf\xC3\xA9 \xE2\x82\xAC\r\nB1\r\n")));
    CSVRecordSet csv(path);
    ASSERT_FALSE(csv.atEOF());
    EXPECT_EQ(eval(QStringLiteral("~CSV Column Item 2~"), 0, 0, &csv), QStringLiteral("Caf\u00e9 \u20ac"));
    EXPECT_EQ(eval(QStringLiteral("x ~CSV Column Item 1~ y"), 0, 0, &csv), QStringLiteral("A1"));
    for (const char *bad : {"~CSV Column Item 3~", "~CSV Column Item 0~", "~CSV Column Item 99999~"})
        EXPECT_EQ(eval(QString::fromLatin1(bad), 0, 0, &csv), QString()) << bad;
    csv.MoveNext();
    EXPECT_EQ(eval(QStringLiteral("~CSV Column Item 2~"), 0, 0, &csv), QString());
    EXPECT_EQ(eval(QStringLiteral("~CSV Column Item 1~")), QString()); // no CSV file

    // A Windows file's bytes (not UTF-8) are read as Windows-1252; NUL bytes
    // and ragged rows give what they hold.
    const QString windows = support.file(QStringLiteral("windows.csv"));
    ASSERT_TRUE(testutil::writeFile(windows, QByteArray("Caf\xE9 \x80,a\0b\r\nx\r\n", 15)));
    CSVRecordSet w(windows);
    EXPECT_EQ(eval(QStringLiteral("~CSV Column Item 1~"), 0, 0, &w), QStringLiteral("Caf\u00e9 \u20ac"));
    EXPECT_EQ(eval(QStringLiteral("~CSV Column Item 2~"), 0, 0, &w).size(), 3);
    w.MoveNext();
    EXPECT_EQ(eval(QStringLiteral("~CSV Column Item 1~^~CSV Column Item 2~"), 0, 0, &w), QStringLiteral("x"));
}

TEST_F(DataTextTest, ValuesInStyledTextAreEscaped)
{
    items({"a{b}\\c\u00e9\rz", "", "", "", "", ""});
    EXPECT_EQ(eval(QStringLiteral("{\\rtf1\\ansi [itemfield0]}")),
              QStringLiteral("{\\rtf1\\ansi a\\{b\\}\\\\c{\\uc0\\u233}\rz}"));
    EXPECT_EQ(eval(QStringLiteral("[itemfield0]")), QStringLiteral("a{b}\\c\u00e9\rz"));
    // Whatever fallback count the text sets, the value reads back whole.
    EXPECT_EQ(rtf::plainText(eval(QStringLiteral("{\\rtf1\\uc1 [itemfield0]}"))), QStringLiteral("a{b}\\c\u00e9z"));
}

// Every character of a value or of the layout's own styled text comes out
// of the evaluation as it went in: accents, "\u00DF", "\u20AC", CJK, an emoji,
// a combining mark, "\u00C2"; in styled text each reads back whole, and a
// token that replaces the whole styled text gives the bare value.
TEST_F(DataTextTest, EveryCharacterOfAValueOrALayoutTextSurvives)
{
    const QString all = QStringLiteral("Caf\u00e9 O'Brien \u00DF \u20AC \u65E5\u672C \U0001F600 e\u0301 \u00C2ge");
    items({all, "", "", "", "", ""});
    const QString csvFile = support.file(QStringLiteral("all.csv"));
    ASSERT_TRUE(testutil::writeFile(csvFile, all.toUtf8() + ",x\r\n"));
    CSVRecordSet csv(csvFile);
    const QString styledLayoutText = rtf::write(rtf::fromPlain(QStringLiteral("Name: ") + all));
    const QString styledField = rtf::write(rtf::fromPlain(QStringLiteral("Caf\u00e9 ^[itemfield0]^ Zo\u00eb")));
    const QString styledToken = rtf::write(rtf::fromPlain(QStringLiteral("~CSV Column Item 1~")));
    EXPECT_EQ(eval(QStringLiteral("[itemfield0]")), all);
    EXPECT_EQ(eval(QStringLiteral("~CSV Column Item 1~"), 0, 0, &csv), all);
    EXPECT_EQ(rtf::plainText(eval(styledLayoutText)), QStringLiteral("Name: ") + all);
    EXPECT_EQ(rtf::plainText(eval(styledField)), QStringLiteral("Caf\u00e9 ") + all + QStringLiteral(" Zo\u00eb"));
    EXPECT_EQ(eval(styledToken, 0, 0, &csv), all);
    // A database field by name and a print-time entry, bare and styled.
    testutil::editorDocument().printFields.customFldLst = {{"Batch", all}};
    EXPECT_EQ(eval(QStringLiteral("DBField(itemfield0)")), all);
    EXPECT_EQ(eval(rtf::write(rtf::fromPlain(QStringLiteral("DBField(itemfield0)")))), all);
    EXPECT_EQ(rtf::plainText(eval(rtf::write(rtf::fromPlain(QStringLiteral("x ^DBField(itemfield0)^ y"))))),
              QStringLiteral("x ") + all + QStringLiteral(" y"));
    EXPECT_EQ(eval(QStringLiteral("{f2}")), all);
    EXPECT_EQ(rtf::plainText(eval(rtf::write(rtf::fromPlain(QStringLiteral("\u00C0 {f2} \u00FF"))))),
              QStringLiteral("\u00C0 ") + all + QStringLiteral(" \u00FF"));
}

// The relationship "owner" finds its user by a value of the record, bound
// as a value whatever quotes or backslashes it holds.
static void ownerRelationship(DataTextTest *t, std::shared_ptr<My_RecordSet> &record)
{
    ASSERT_NO_FATAL_FAILURE(testutil::makeTable(
        init::dbNames.userbase, QStringLiteral("CREATE TABLE users (userfield0 VARCHAR(40), userfield1 VARCHAR(40))"),
        QStringLiteral("INSERT INTO users VALUES (?, ?)"),
        {{QStringLiteral("O'Brien"), QStringLiteral("Owen")},
         {QStringLiteral("x\\' or 1=1 --"), QStringLiteral("Mallory")},
         {QStringLiteral("other"), QStringLiteral("Zed")}}));
    testutil::editorDocument().source.relationships[0] = QStringLiteral("<Relationship|owner|SELECT * FROM users WHERE userfield0 = '%<<main.itemfield12>'|halvxusers");
    testutil::editorDocument().source.relationships[1] = QStringLiteral("<Relationship|wipe|UPDATE users SET userfield1 = 'gone'|halvxusers");
    for (const auto &[owner, want] : {std::pair{"O'Brien", "Owen"}, std::pair{"x\\' or 1=1 --", "Mallory"}, std::pair{"nobody", ""}}) {
        du::createnewdb(init::dbNames.itemsbase);
        const du::DbHandle h = du::dbopen(init::dbNames.itemsbase);
        du::datasqlexecute(h, QStringLiteral("DROP TABLE IF EXISTS items"));
        ASSERT_TRUE(du::datasqlexecute(h, QStringLiteral("CREATE TABLE items (itemfield0 VARCHAR(40), itemfield12 VARCHAR(40))")));
        ASSERT_TRUE(du::datasqlexecute(h, QStringLiteral("INSERT INTO items VALUES ('A', ?)"), {QString::fromLatin1(owner)}));
        record = std::make_shared<My_RecordSet>(du::datasqlselect(h, QStringLiteral("SELECT * FROM items")), false);
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), QStringLiteral("Owner: <owner.userfield1>"), nullptr, 0, {}, 2),
                  QStringLiteral("Owner: ") + want)
            << owner;
        du::dbclose(h);
    }
    // A print-time entry of several ids ("A\\,B") selects each of them.
    const du::DbHandle items = du::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(du::datasqlexecute(items, QStringLiteral("INSERT INTO items VALUES ('B', ''), ('C', '')")));
    testutil::editorDocument().source.relationships[2] = QStringLiteral("<Relationship|pick|SELECT COUNT(*) AS n FROM items WHERE itemfield0 = '%<f2>'|halvxitems");
    testutil::editorDocument().printFields.customFldLst = {{"Ids", "A\\,B"}};
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), QStringLiteral("<pick.n>"), nullptr, 0, {}, 2), QStringLiteral("2"));
    du::dbclose(items);
    // Only one read-only SELECT runs: the UPDATE is refused, the rows stay.
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), QStringLiteral("<wipe.userfield1>"), nullptr, 0, {}, 2), QString());
    const du::DbHandle u = du::dbopen(init::dbNames.userbase);
    const du::RecordSetPtr rs = du::datasqlselect(u, QStringLiteral("SELECT COUNT(*) FROM users WHERE userfield1 = 'gone'"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->IdxField(1)->StringValue(), QStringLiteral("0"));
    du::dbclose(u);
    (void)t;
}

TEST_F(DataTextTest, RelationshipOnSqlite) { ownerRelationship(this, record); }

TEST_F(DataTextTest, RelationshipOnMariaDB)
{
    if (!testutil::useMariaDb())
        HX_MISSING("no MariaDB server (HX_MYSQL_HOST)");
    // Databases of their own each time the case runs, also when it runs
    // again in the same process (--gtest_repeat): the last run's tables
    // are still there.
    static int runs = 0;
    ++runs;
    init::dbNames.itemsbase = QStringLiteral("hxdti_%1_%2").arg(testutil::runTag()).arg(runs);
    init::dbNames.userbase = QStringLiteral("hxdtu_%1_%2").arg(testutil::runTag()).arg(runs);
    ownerRelationship(this, record);
    record.reset();
    datastore::dbconn.server = 0;
}

TEST(DataTextHelpers, ColumnLetters)
{
    const std::pair<int, const char *> cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"},
                                                  {78, "BZ"}, {702, "ZZ"}, {703, "AAA"}, {0, "@"}};
    for (const auto &[n, want] : cases)
        EXPECT_EQ(colNumToString(n), QLatin1String(want)) << n;
}

TEST_F(DataTextTest, DateTimeAndCounterCodes)
{
    testutil::setClock([] { return QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)); });
    testutil::editorLayout().run.pagenumber = 12;
    const QString shortDate = QLocale().toString(QDate(2024, 3, 7), QLocale::ShortFormat);
    expectEach({
        {"a/r/r/rb", "a\r\rb"},
        {"a/rb", "a\rb"},
        {"a/Rb", "a\r\rb"},
        {"Page ##", "Page 12"},
        {"Printed ///DD/MM/YYYY///", "Printed 07/03/2024"},
        {"Use by ///+D30DD.MM.YY///", "Use by 06.04.24"},
        {"///hh:mm:ss///", "02:05:09"},
        {"///HH.mm///", "14.05"},
        {"///DD/MM/YY.///", "07/03/24."},
        {"///xy///", "xy"},
        {"///yy///", "2024"},
        {"///yyyy///", "20242024"},
        {"///Mm///", "03"},
        {"///mM///", "05"},
        {"///-D07DD///", "29"},
        {"///+X05DD///", "07"},
        {"x///+D05///y", "xy"},
        {"//////", "//////"},
        {"x//////", "x"},
        {"///", "///"},
        // Each group with its own offset.
        {"///DD/MM/// to ///+D10DD/MM///", "07/03 to 17/03"},
        {"//DDMMYY", "070324"},
        {"//yymmdd", "240307"},
        {"//date", shortDate},
        {"//DATEN", datetonum(shortDate)},
        {"/c", "/c"},
    }, [](const QString &text) { return dospecialchars(testutil::editorLayout().run, text); });
    testutil::setClock([] { return QDateTime(QDate(2024, 1, 31), QTime(12, 30)); });
    EXPECT_EQ(dospecialchars(testutil::editorLayout().run, QStringLiteral("///+M01DD/MM/YYYY///")), QStringLiteral("02/03/2024"));
    EXPECT_EQ(dospecialchars(testutil::editorLayout().run, QStringLiteral("///hh:mm///|///HH:mm///")), QStringLiteral("00:30|12:30"));
    testutil::editorLayout().run.globcount = QStringLiteral("42");
    testutil::editorLayout().run.globtotal[1] = QStringLiteral("5.00");
    testutil::editorLayout().run.globtotal[3] = QStringLiteral("-0.256");
    EXPECT_EQ(dospecialchars(testutil::editorLayout().run, QStringLiteral("/v1 /V3")), QStringLiteral("/v1 /V3")); // no calculations yet
    testutil::editorLayout().run.gcalc = 1;
    EXPECT_EQ(dospecialchars(testutil::editorLayout().run, QStringLiteral("/C items, /v1, /v12, /VR1, /V%3")), QStringLiteral("42 items, 5.00, 5.002, 5, -26%"));
    EXPECT_EQ(datetonum(QStringLiteral("2024-03-07")), QStringLiteral("20240307"));
}

TEST_F(DataTextTest, ClockReadOnlyForTextsWithADateMark)
{
    // A label's plain texts leave the clock alone; a text with a date or
    // time mark reads it once, however many marks it holds.
    int reads = 0;
    testutil::setClock([&reads] {
        ++reads;
        return QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9));
    });
    testutil::editorLayout().run.pagenumber = 3;
    const QString time = QLocale().toString(QTime(14, 5, 9), QLocale::ShortFormat);
    const struct {
        const char *text, *want;
        int reads;
    } cases[] = {
        {"Widget 12 kg", "Widget 12 kg", 0},
        {"1/2 in, page ##", "1/2 in, page 3", 0},
        {"a/rb/R", "a\rb\r\r", 0},
        {"x//ryz", "x/\ryz", 0}, // the line break takes the second slash
        {"//DDMMYY ///DD///", "070324 07", 1},
        {"at /\\", nullptr, 1},
    };
    for (const auto &c : cases) {
        reads = 0;
        const QString want = c.want ? QString::fromLatin1(c.want) : QStringLiteral("at ") + time;
        EXPECT_EQ(dospecialchars(testutil::editorLayout().run, QString::fromLatin1(c.text)), want) << c.text;
        EXPECT_EQ(reads, c.reads) << c.text;
    }
    // So do the field codes: a literal, text and a field code of another
    // family leave it alone; a date or time code reads it once.
    init::prefsdictionary.setValue(QStringLiteral("loanperiod"), QStringLiteral("14"));
    const struct {
        const char *text;
        QString want;
        int reads;
    } codes[] = {
        {"\"Widget\"", "Widget", 0},
        {"%hello%", "hello", 0},
        {"\"/c\"", "", 0},
        {"\"/q\"", "2024-03-07", 1},
        {"%/d%^\" \"^%/t%", QLocale().toString(QDate(2024, 3, 7), QLocale::ShortFormat) + " " + time, 2},
        {"%Expiry%", QLocale().toString(QDate(2024, 3, 21), QLocale::ShortFormat), 1},
    };
    for (const auto &c : codes) {
        reads = 0;
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QString::fromLatin1(c.text), nullptr, 0, {}, 0), c.want) << c.text;
        EXPECT_EQ(reads, c.reads) << c.text;
    }
}

// A tab-separated data file becomes "tempcsv.csv", which the program's CSV
// reader and Python's csv module both read back column for column.
TEST_F(DataTextTest, TabFileCopyKeepsEachValueInItsColumn)
{
    const QString tab = support.file(QStringLiteral("data.tab"));
    ASSERT_TRUE(testutil::writeFile(tab, QByteArray("id\tname\r\nA1\ta,b\r\nB2\tsay \"hi\"\r\n\r\nC3\tCaf\xC3\xA9\n \n")));
    const QString copy = csvDataFile(tab);
    ASSERT_EQ(QFileInfo(copy).fileName(), QStringLiteral("tempcsv.csv"));
    const QList<QStringList> want = {{"id", "name"}, {"A1", "a,b"}, {"B2", "say \"hi\""}, {""}, {"C3", "Caf\u00e9"}};
    CSVRecordSet csv(copy);
    QList<QStringList> read;
    for (; !csv.atEOF(); csv.MoveNext()) {
        QStringList row;
        for (int i = 1; i <= csv.FieldCount(); ++i)
            row << csv.IdxField(i)->StringValue();
        read << row;
    }
    EXPECT_EQ(read, want);

    QProcess py;
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"), QStringLiteral("import csv,json,sys;print(json.dumps(list(csv.reader(open(sys.argv[1],"
                                                   "encoding='utf-8',newline='')))))"),
              copy});
    ASSERT_TRUE(py.waitForFinished(20000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1].toArray().at(1).toString(), QStringLiteral("a,b"));
    EXPECT_EQ(rows[2].toArray().at(1).toString(), QStringLiteral("say \"hi\""));
    EXPECT_EQ(rows[4].toArray().at(1).toString(), QStringLiteral("Caf\u00e9"));

    // Values a spreadsheet quotes in its tab-separated text: a comma, a
    // quote, a tab and a line break inside stay one value of one record,
    // without the quotes; a quote inside an unquoted value and one that is
    // never closed are text. The same from "Unicode Text" (UTF-16, either
    // byte order) and after a UTF-8 byte order mark.
    const QString quoted = QStringLiteral("\"Smith, John\"\t\"5\"\" pipe\"\tx\r\n"
                                          "\"two\r\nlines\"\t\"a\tb\"\t\"\"\r\n"
                                          "4\" pipe\t\"Caf\u00e9\"\r\n"
                                          "\"open\tz\r\nlast\tw\r\n");
    const QList<QStringList> quotedWant = {{"Smith, John", "5\" pipe", "x"},
                                           {"two\r\nlines", "a\tb", ""},
                                           {"4\" pipe", "Caf\u00e9"},
                                           {"\"open", "z"},
                                           {"last", "w"}};
    QByteArray le = "\xFF\xFE", be = "\xFE\xFF";
    for (const QChar c : quoted) {
        le += char(c.unicode() & 0xFF), le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8), be += char(c.unicode() & 0xFF);
    }
    for (const auto &[name, bytes] : {std::pair{"quoted.txt", quoted.toUtf8()}, std::pair{"bom.txt", "\xEF\xBB\xBF" + quoted.toUtf8()},
                                      std::pair{"le.txt", le}, std::pair{"be.txt", be}}) {
        SCOPED_TRACE(name);
        const QString file = support.file(QString::fromLatin1(name));
        ASSERT_TRUE(testutil::writeFile(file, bytes));
        CSVRecordSet copied(csvDataFile(file));
        QList<QStringList> rows;
        for (; !copied.atEOF(); copied.MoveNext()) {
            QStringList row;
            for (int i = 1; i <= copied.FieldCount(); ++i)
                row << copied.IdxField(i)->StringValue();
            rows << row;
        }
        EXPECT_EQ(rows, quotedWant);
    }

    // A file whose first line holds no tab is read as it is.
    const QString plain = support.file(QStringLiteral("plain.tab"));
    ASSERT_TRUE(testutil::writeFile(plain, QByteArray("a,b\r\nc\td\r\n")));
    EXPECT_EQ(csvDataFile(plain), plain);
    EXPECT_EQ(csvDataFile(support.file(QStringLiteral("missing.tab"))), support.file(QStringLiteral("missing.tab")));
}

// The editor's display form saved: tokens, personality names, print-time
// names and joiners in the "Data=" fields only.
TEST_F(DataTextTest, DisplayFormIsSavedInTheStoredForm)
{
    init::data1title = QStringLiteral("Item");
    init::data2title = QStringLiteral("User");
    // The personality in use: five item names (the rest of the list is
    // absent) and the user names with a blank one.
    const QString english = support.file(QStringLiteral("Personalities/Default/English"));
    ASSERT_TRUE(QDir().mkpath(english));
    ASSERT_TRUE(testutil::writeFile(english + QStringLiteral("/fieldnames.fil"),
                                    "<User>\rId\rFirst\rLast\r\r<Item>\rAsset No\rDescription\rCategory\rMake\r"
                                    "Status Note\r<Location>\r<End>"));
    testutil::editorDocument().printFields.customFldLst = {{"Batch", ""}, {"Qty", ""}, {"Size", ""}, {"Colour", ""}, {"SerialNum", ""}};
    testutil::editorDocument().setHeader({QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items WHERE a = 'x&y'|halvxitems|>")});
    testutil::editorDocument().setItems({
        QStringLiteral("<Text|0|0|10|5|Data=[Item.Description]&{Today's Date}|F=A&B"),
        QStringLiteral("<Text|0|0|10|5|Data=\"Tom & Jerry\"&{Expiry Date=2031}&{Expiry Date=203}&{expiry date}"),
        QStringLiteral("<Text|0|0|10|5|Data={Batch}&{Colour}&{SerialNum}&[User.]&[Item.Status]"),
        QStringLiteral("<Text|0|0|10|5|Data={Mid([Item.Asset No],1,2)}&\"a\"b\"&c"),
        QStringLiteral("<Text|0|0|10|5|Data={\\rtf1 \\{Label ID\\} \\{Mid(x,1,2)\\} end)}"),
    });
    ASSERT_TRUE(processText(testutil::editorDocument(), 33));
    const QStringList lines = testutil::editorDocument().text().split('\r');
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], testutil::editorDocument().header()[0]);
    EXPECT_EQ(lines[1], "<Text|0|0|10|5|Data=[itemfield1]^\"//DATE\"|F=A&B");
    EXPECT_EQ(lines[2], "<Text|0|0|10|5|Data=\"Tom & Jerry\"^%Expiry+2031%^{Expiry Date=203}^%Expiry%");
    // User position 3 has no name, so no caption stands for its field: an
    // empty caption is left as typed rather than guessed.
    EXPECT_EQ(lines[3], "<Text|0|0|10|5|Data=%f2%^%f8%^%*i^[User.]^[itemfield7]");
    // The quote flag starts again with each data text.
    EXPECT_EQ(lines[4], "<Text|0|0|10|5|Data=mids([itemfield0],1,2)^\"a\"b\"&c");
    EXPECT_EQ(lines[5], "<Text|0|0|10|5|Data={\\rtf1 %label-id% mids(x,1,2) end)}");
    EXPECT_EQ(lines[6], "");
}

TEST(DataTextChecks, SyntaxAndPlainLiterals)
{
    const std::pair<const char *, int> syntax[] = {
        {"", 6},
        {"[", 0},
        {"[Item.Name]", 0},
        {"[ItemName]", 5},
        {"[Item.Name", 1},
        {"[Name]&\"a.b\"", 1},
        {"\"a\"&\"b\"", 0},
        {"\"a\" & \"b\"", 4},
        {"\"a\"&&\"b\"", 0},
        {"\"a\"&\"", 0},
        {"{Mid([Item.Name],1,3)}&\"x\"", 0},
        {"{Mid([Item.Name],,3)}", 8},
        {"{Mid([Item.Name],1)}", 9},
        {"{Mid(Data,start,length)}", 6},
        {"{Mid([Item.Name],1,3", 0},
        {"ExcelCell(A1)&ExcelCell(B12)&\"x\"", 0},
        {"excelcell(A1)", 0},
        {"ExcelCell(A1", 0},
        {"{Batch", 2},
        {"~CSV Column A", 10},
        {"\"open", 3},
        {"\u00a7A.1.B.9.1.4", 7},
        {"plain", 6},
        {"[Item.Name]\r{Batch}", 0},
    };
    for (const auto &[text, code] : syntax)
        EXPECT_EQ(checksyntax(QString::fromUtf8(text)), code) << text;
    EXPECT_EQ(checkMessage(4), QStringLiteral("You calculation has a & missing"));
    const std::pair<const char *, int> literal[] = {
        {"\"Fragile\"", 0}, {"\"Page ##\"", 0}, {"\"Made on //DATE\"", 6}, {"\"a\"^\"b\"", 6}, {"\"", 0}, {"", 6}, {"x", 6},
    };
    for (const auto &[text, code] : literal)
        EXPECT_EQ(checkalltext(QString::fromUtf8(text)), code) << text;
    // A long text without items is checked at once.
    EXPECT_EQ(checksyntax(QLatin1Char('"') + QString(100 * 1024, QLatin1Char('x'))), 3);
}

// A layout its owner keeps apart from the editor's (a booking page's
// document, a print job's copy) walked for a run of its own: its print-time
// fields, serial numbers, page number and count are its own and the run's,
// and neither the editor's layout nor the idle run hears of it.
TEST_F(DataTextTest, AWalkReadsAndWritesTheLayoutAndRunItIsGiven)
{
    testutil::editorDocument().setItems({QStringLiteral("<Text|1|2|30|5|Data=Bound \u00a7B.1..9.1.4\u00a7")});
    testutil::editorDocument().printFields.customFldLst = {{"Batch", "bound"}};
    const QStringList boundLines = testutil::editorDocument().items();
    testutil::editorLayout().run.pagenumber = 1;
    testutil::editorLayout().run.hasupdated = 0;
    testutil::editorLayout().run.globcount.clear();
    testutil::editorLayout().run.linenumitems = 0;

    OpenLayout own;
    own.doc.setItems({QStringLiteral("<Text|X=1|Y=2|W=60|H=5|Data=Lot ^{f2}^ no ^\u00a7N.5..9.1.4\u00a7^ page ## of "
                                     "/c|Font=Arial|Size=10|Style=Plain|Align=Left|>"),
                      QStringLiteral("<Barcode|X=1|Y=8|W=40|H=10|Data=[itemfield0]|Type=Code 128|Width=40|Align=Left|"
                                     "Item=100|Humans=1|>")});
    own.doc.printFields.customFldLst = {{"Batch", "77"}};
    RunState run;
    run.pagenumber = 3;
    run.globcount = QStringLiteral("12");
    items({"ABC123", "AB", "CDEF", "X", "U1", "0"});

    RunContext context;
    context.mode = WalkCommaExport;
    context.records = record.get();
    WalkBand band;
    band.lastline = 1;
    parselabel(own, run, context, own.doc.items(), band);

    ASSERT_EQ(run.linenumitems, 2) << run.datafaults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.itemtext[0], QStringLiteral("Lot 77 no N0005 page 3 of 12"));
    EXPECT_EQ(run.itemtext[1], QStringLiteral("ABC123"));
    EXPECT_EQ(testutil::editorDocument().items(), boundLines);
    EXPECT_EQ(testutil::editorLayout().run.linenumitems, 0);

    // A printed label moves the serial number on in the given layout's
    // line, and the run (not the idle state) says so.
    const QString text = own.doc.items()[0].section(QLatin1Char('|'), 5, 5).mid(5);
    EXPECT_EQ(builddata(own, run, record.get(), text, nullptr, 0, text, 2), QStringLiteral("Lot 77 no N0005 page ## of /c"));
    EXPECT_EQ(own.doc.items()[0], QStringLiteral("<Text|X=1|Y=2|W=60|H=5|Data=Lot ^{f2}^ no ^\u00a7N.6..9.1.4\u00a7^ page "
                                                 "## of /c|Font=Arial|Size=10|Style=Plain|Align=Left|>"));
    EXPECT_EQ(run.hasupdated, 1);
    EXPECT_EQ(testutil::editorDocument().items(), boundLines);
    EXPECT_EQ(testutil::editorLayout().run.hasupdated, 0);
    EXPECT_EQ(testutil::editorLayout().run.linenumitems, 0);

    // The editor's layout and the idle run read as they did before the walk.
    EXPECT_EQ(eval(QStringLiteral("{f2}")), QStringLiteral("bound"));
    EXPECT_EQ(dospecialchars(testutil::editorLayout().run, QStringLiteral("p##")), QStringLiteral("p1"));
    EXPECT_EQ(dospecialchars(run, QStringLiteral("p##")), QStringLiteral("p3"));
}
