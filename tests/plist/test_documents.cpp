// XMLDictionary's documents, checked against python3's plistlib (which
// writes the fixtures and reads what we write) and xmllint, through
// bench/plistcat as well as in-process.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <limits>

#include <gtest/gtest.h>

#include "plist/values.h"
#include "plist/xmldictionary.h"
#include "plisttools.h"

using plist::XMLDictionary;

namespace {

// The fixture behind the tests below. GoogleTest builds a new object for each TEST_F, so every
// test starts with its own empty temporary folder, and names such as out.plist can be reused
// between tests without one seeing another's files.
class Documents : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!plisttest::toolsPresent())
            HX_MISSING("python3 and xmllint are needed");
        // A fatal failure in SetUp keeps the test body from running, so an unbuilt plistcat is
        // reported once, with its path, and not as a series of failed exit codes.
        ASSERT_TRUE(QFileInfo::exists(plisttest::plistcat())) << qPrintable(plisttest::plistcat());
    }
    // Gives a path inside the temporary folder without creating anything, so it serves for inputs
    // and for outputs still to be written.
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Runs the built program and returns its exit code, or -1 if it could not be started or took
    // longer than 60 seconds. Tests that expect a refusal compare with exactly 1, so a hang cannot
    // pass for one.
    int plistcat(const QStringList &args, const QByteArray &tz = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The zone is set in the child's environment only. The test process keeps its own, and an
        // empty tz leaves whatever the child inherits.
        if (!tz.isEmpty())
            env.insert(QStringLiteral("TZ"), QString::fromLatin1(tz));
        p.setProcessEnvironment(env);
        p.start(plisttest::plistcat(), args);
        if (!p.waitForFinished(60000))
            return -1;
        return p.exitCode();
    }
    // Removes the folder with its contents when the fixture is destroyed, at the end of each test.
    QTemporaryDir dir;
};

// Writes one property list to the path in argv[1]. The two powers of two lie outside the 32-bit
// range on either side, the bytes need base64, and the nesting mixes dictionaries with lists in
// both directions. The datetime has no zone, and plistlib writes it as UTC.
const char kFixture[] = R"(
import plistlib, datetime, sys
d = {"Name": "Box", "big": 2**40, "neg": -2**35, "quarter": .25, "yes": True,
     "when": datetime.datetime(2014, 3, 7, 9, 5, 0),
     "bytes": bytes(range(100)),
     "nest": {"inner": {"deep": "x"}, "list": [1, "two", [3.5, False], {"k": "v"}]}}
open(sys.argv[1], "wb").write(plistlib.dumps(d))
)";

const char kEqual[] = R"(
import plistlib, sys
a = plistlib.load(open(sys.argv[1], "rb"))
b = plistlib.load(open(sys.argv[2], "rb"))
print("equal" if a == b else "differ: %r\n%r" % (a, b))
)";

TEST_F(Documents, PlistlibReadsBackWhatItWroteThroughBothForms)
{
    plisttest::python(QString::fromLatin1(kFixture), {file("in.plist")});
    ASSERT_EQ(plistcat({file("in.plist"), file("out.plist")}), 0);
    // print ends its line with a newline, hence trimmed(). On a mismatch the output holds both
    // values, so the failure message shows what differs.
    EXPECT_EQ(plisttest::python(QString::fromLatin1(kEqual), {file("in.plist"), file("out.plist")}).trimmed(), "equal");
    EXPECT_TRUE(plisttest::wellFormed(file("out.plist")));

    // xmldict keeps the local calendar fields of the UTC instant.
    ASSERT_EQ(plistcat({QStringLiteral("--xmldict"), file("in.plist"), file("out.xml")}, "America/New_York"), 0);
    EXPECT_TRUE(plisttest::wellFormed(file("out.xml")));
    const QByteArray xml = testutil::readFile(file("out.xml"));
    // New York is five hours behind UTC on 7 March 2014, as summer time began two days later, so
    // 09:05 becomes 04:05. The zone has to be passed to plistcat for this text not to depend on
    // the machine.
    EXPECT_TRUE(xml.contains("\t<date>2014-03-07 04:05:00</date>\n")) << xml.constData();
    // 2**40 and -2**35 from the fixture, written in full: neither fits 32 bits, so a narrowing to
    // int on the way would show here.
    EXPECT_TRUE(xml.contains("<integer>1099511627776</integer>"));
    EXPECT_TRUE(xml.contains("<integer>-34359738368</integer>"));
    // ... and back, read in the same zone, to the same instant.
    ASSERT_EQ(plistcat({file("out.xml"), file("back.plist")}, "America/New_York"), 0);
    // No option tells plistcat that its input is an xmldict; the same call reads either form and
    // writes a property list. The date text carries no zone, so reading it under another TZ would
    // give a different instant and "differ".
    EXPECT_EQ(plisttest::python(QString::fromLatin1(kEqual), {file("in.plist"), file("back.plist")}).trimmed(), "equal");
}

TEST_F(Documents, OneEntryDocumentsLineByLine)
{
    Dictionary d;
    d.setValue(QStringLiteral("Name"), QStringLiteral("Box"));
    // The second argument picks the form: true for a property list, false for an xmldict. The
    // whole text is compared, so any change of header, indentation or final newline fails here.
    EXPECT_EQ(XMLDictionary::ExportXMLString(d, true),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                         "<plist version=\"1.0\">\n"
                         "<dict>\n"
                         "\t<key>Name</key>\n"
                         "\t<string>Box</string>\n"
                         "</dict>\n"
                         "</plist>\n"));
    const QList<QByteArray> lines = XMLDictionary::ExportXMLString(d, false).split('\n');
    EXPECT_EQ(lines.value(1),
              "<!DOCTYPE xmldict PUBLIC \"-//Orvendel//DTD XMLDICT 1.1//EN\" "
              "\"http://www.orvendel.com/DTDs/XMLDictionary-1.1.dtd\">");
    // In this form the root element is itself the dictionary, so the entries follow it directly
    // with no dict element between. The last, empty item is what split leaves after the final
    // newline.
    EXPECT_EQ(lines.mid(2), QList<QByteArray>({"<xmldict version=\"1.1\">", "\t<key>Name</key>",
                                               "\t<string>Box</string>", "</xmldict>", ""}));
    // Empty: the start tag's line directly followed by the end tag's.
    EXPECT_TRUE(XMLDictionary::ExportXMLString(Dictionary(), true).endsWith("<dict>\n</dict>\n</plist>\n"));
    EXPECT_TRUE(XMLDictionary::ExportXMLString(Dictionary(), false).endsWith("<xmldict version=\"1.1\">\n</xmldict>\n"));
}

TEST_F(Documents, DataLinesOf45AtTheElementsIndentation)
{
    Dictionary inner, d;
    // 100 bytes make 34 base64 groups of four characters, padding included: 136 characters, or
    // three lines of 45 and one of 1.
    inner.setValue(QStringLiteral("b"), QByteArray(100, 'x'));
    d.setValue(QStringLiteral("inner"), plist::fromDictionary(inner));
    const QList<QByteArray> lines = XMLDictionary::ExportXMLString(d, true).split('\n');
    const qsizetype at = lines.indexOf("\t\t<data>");
    // indexOf gives -1 when the line is absent; without this stop the loop would start at the top
    // of the document and report meaningless lengths.
    ASSERT_GE(at, 0);
    QList<int> lengths;
    for (qsizetype i = at + 1; i < lines.size() && lines.at(i) != "\t\t</data>"; ++i) {
        EXPECT_TRUE(lines.at(i).startsWith("\t\t")) << lines.at(i).constData();
        // The two leading tabs are not part of the 45 characters.
        lengths << int(lines.at(i).size() - 2);
    }
    EXPECT_EQ(lengths, QList<int>({45, 45, 45, 1}));
    EXPECT_EQ(lines.value(at - 1), "\t\t<key>b</key>");
    // Counting from the start tag, four data lines take at + 1 to at + 4 and the end tag at + 5,
    // so the enclosing dictionary closes at at + 6, one tab further out.
    EXPECT_EQ(lines.value(at + 6), "\t</dict>");
}

TEST_F(Documents, RealsColoursAndKindsWithoutAnElement)
{
    // The text is the shortest that reads back as the same double, so 1/3 needs 16 digits and
    // 0.1234567890123456789 needs 17. A zero before the point is dropped (0.25 gives .25, and 0
    // gives .0), a whole number gains .0, and exponent forms stay as they are.
    const QList<QPair<double, const char *>> reals = {
        {3, "3.0"}, {0.25, ".25"}, {-1.5, "-1.5"}, {1.0 / 3, ".3333333333333333"}, {0, ".0"}, {1e-20, "1e-20"},
        {0.1234567890123456789, ".12345678901234568"}, {4e-16, "4e-16"}, {-2.5e300, "-2.5e+300"}, {1e16, "1e+16"}};
    for (const auto &[value, text] : reals)
        EXPECT_EQ(XMLDictionary::realText(value), QString::fromLatin1(text)) << value;

    Dictionary d;
    d.setValue(QStringLiteral("red"), QColor(255, 0, 0));
    d.setValue(QStringLiteral("blue"), QColor(0, 0, 255));
    d.setValue(QStringLiteral("black"), QColor(0, 0, 0));
    d.setValue(QStringLiteral("none"), QVariant());
    d.setValue(QStringLiteral("single"), QVariant(0.5f));
    d.setValue(QStringLiteral("file"), QVariant::fromValue(plist::FileRef{file("")}));
    const QByteArray xml = XMLDictionary::ExportXMLString(d, false);
    // Colours are one hexadecimal number without leading zeros: blue is 0x0000FF and so #FF, black
    // is #0. A reader has to take the digits as a number, not as pairs per channel.
    for (const char *c : {"<color>#FF0000</color>", "<color>#FF</color>", "<color>#0</color>", "<null/>", "<real>.5</real>"})
        EXPECT_TRUE(xml.contains(c)) << c;
    Dictionary back;
    ASSERT_TRUE(XMLDictionary::LoadXMLText(back, xml));
    // The file entry has no expected text above; it is covered by this round trip, which every
    // kind must survive in the xmldict form.
    for (const char *k : {"red", "blue", "black", "none", "single", "file"})
        EXPECT_TRUE(plist::valuesEqual(back.Value(QString::fromLatin1(k)), d.Value(QString::fromLatin1(k)))) << k;
    // A property list has no element for them: false, which reads back as false.
    const QByteArray plistText = XMLDictionary::ExportXMLString(d, true);
    // The five are red, blue, black, none and file. Of the six entries only single has a
    // property-list element, checked next.
    EXPECT_EQ(plistText.count("<false/>"), 5);
    EXPECT_TRUE(plistText.contains("<real>.5</real>"));
}

TEST_F(Documents, RefusedDocumentsChangeNothingAndPlistcatWritesNothing)
{
    // Each row has a reason of its own to be refused: version, root content, broken or truncated
    // XML, entities, depth. The cut-off text already holds a complete key, so it shows that a
    // partial reading does not reach the dictionary. In the entity row each definition repeats the
    // one before, so the expansion multiplies. The 300 nested dictionaries are well-formed, which
    // leaves depth as the only ground.
    const QList<QPair<const char *, QByteArray>> refused = {
        {"plist 1.1", "<plist version=\"1.1\"><dict><key>a</key><string>x</string></dict></plist>"},
        {"xmldict 1.2", "<xmldict version=\"1.2\"><key>a</key><string>x</string></xmldict>"},
        {"array first", "<plist version=\"1.0\"><array><string>x</string></array></plist>"},
        {"root of text", "<plist version=\"1.0\">just text</plist>"},
        {"not XML", "this is { not xml"},
        {"cut off", "<plist version=\"1.0\"><dict><key>a</key><string>x"},
        {"empty", ""},
        {"undefined entity", "<plist><dict><key>a</key><string>&nope;</string></dict></plist>"},
        {"entity bomb",
         "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
         "<plist><dict><key>a</key><string>&d;&d;&d;&d;&d;&d;&d;&d;</string></dict></plist>"},
        {"nested too deeply", "<xmldict>" + QByteArray("<key>k</key><dict>").repeated(300) +
                                  QByteArray("</dict>").repeated(300) + "</xmldict>"},
    };
    for (const auto &[what, text] : refused) {
        Dictionary d;
        // An entry that was there before the load; a count still at 1 afterwards means that
        // nothing was added and the dictionary was not cleared.
        d.setValue(QStringLiteral("kept"), 1);
        EXPECT_FALSE(XMLDictionary::LoadXMLText(d, text)) << what;
        EXPECT_EQ(d.Count(), 1) << what;
        ASSERT_TRUE(testutil::writeFile(file("bad.plist"), text));
        // The output exists beforehand with known content, so a program that opened it for writing
        // before the input had been accepted would be caught by the truncated file.
        ASSERT_TRUE(testutil::writeFile(file("out.plist"), "untouched"));
        EXPECT_EQ(plistcat({file("bad.plist"), file("out.plist")}), 1) << what;
        EXPECT_EQ(testutil::readFile(file("out.plist")), "untouched") << what;
    }
    // A file that cannot be created.
    EXPECT_FALSE(XMLDictionary::SaveXML(Dictionary(), file("no/such/folder/x.plist"), true));
}

TEST_F(Documents, LenientReadingOfOddElements)
{
    Dictionary d;
    // Element names match in any letter case, as PList and INTEGER show. An element of unknown
    // kind takes its key with it, two keys in a row store nothing, and the entries after such a
    // spot must still be read correctly.
    ASSERT_TRUE(XMLDictionary::LoadXMLText(d, "<PList><dict>"
                                              "<key>u</key><unknown>x</unknown>"
                                              "<key>twice</key><key>again</key><string>lost</string>"
                                              "<key>i1</key><integer>12.9</integer>"
                                              "<key>i2</key><INTEGER>-3.7</INTEGER>"
                                              "<key>i3</key><integer>abc</integer>"
                                              "<key>i64</key><integer>9000000000</integer>"
                                              "<key>huge</key><integer>1e30</integer>"
                                              "<key>low</key><integer>-9223372036854775808</integer>"
                                              "<key>below</key><integer>-9223372036854775809</integer>"
                                              "<key>above</key><integer>18446744073709551616</integer>"
                                              "<key>b64</key><data>!!not base64!!</data>"
                                              "<key>sp</key><string>  </string>"
                                              "<key>utc</key><date>2014-03-07T09:05:00Z</date>"
                                              "<key>list</key><array><key>ignored</key><integer>1</integer><true/></array>"
                                              "</dict><ignored/></PList>"));
    EXPECT_FALSE(d.HasKey(QStringLiteral("u")));
    EXPECT_FALSE(d.HasKey(QStringLiteral("twice")));
    EXPECT_FALSE(d.HasKey(QStringLiteral("again")));
    // Data that cannot be decoded leaves its key out, unlike the integer abc, which is stored as
    // 0.
    EXPECT_FALSE(d.HasKey(QStringLiteral("b64")));
    EXPECT_EQ(d.Value(QStringLiteral("i1")), QVariant(12));
    // Fractions are cut towards zero: -3.7 gives -3, where rounding down would give -4.
    EXPECT_EQ(d.Value(QStringLiteral("i2")), QVariant(-3));
    EXPECT_EQ(d.Value(QStringLiteral("i3")), QVariant(0));
    // 9000000000 is above 2147483647, the largest 32-bit int, so the value has to be held as a
    // 64-bit integer.
    EXPECT_EQ(d.Value(QStringLiteral("i64")).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(d.Value(QStringLiteral("i64")).toLongLong(), 9000000000LL);
    EXPECT_EQ(d.Value(QStringLiteral("huge")).toDouble(), 1e30);
    // The last 64-bit integer, and beyond 64 bits the number as a real.
    EXPECT_EQ(d.Value(QStringLiteral("low")), QVariant(std::numeric_limits<qint64>::min()));
    // The type check matters here: as a double, -9223372036854775809 rounds to the same value as
    // the 64-bit minimum, so the number alone could not tell the two cases apart.
    EXPECT_EQ(d.Value(QStringLiteral("below")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(d.Value(QStringLiteral("below")).toDouble(), -9223372036854775809.0);
    EXPECT_EQ(d.Value(QStringLiteral("above")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(d.Value(QStringLiteral("above")).toDouble(), 18446744073709551616.0);
    EXPECT_EQ(d.Value(QStringLiteral("sp")), QVariant(QStringLiteral("  ")));
    // Both sides are compared in UTC, so the result does not depend on the zone of the machine.
    EXPECT_EQ(d.Value(QStringLiteral("utc")).toDateTime().toUTC(), QDateTime(QDate(2014, 3, 7), QTime(9, 5), Qt::UTC));
    // A key element inside an array is skipped and does not consume the value after it.
    EXPECT_EQ(plist::toList(d.Value(QStringLiteral("list"))), QVariantList({1, true}));
    // A document without a version is accepted.
    Dictionary v;
    EXPECT_TRUE(XMLDictionary::LoadXMLText(v, "<xmldict><key>a</key><true/></xmldict>"));
}

// Documents another writer made: plistlib and this reader read the same
// values from the same bytes (what plistcat writes from its reading
// plistlib reads as equal), and a save of what was read reads back the same.
TEST_F(Documents, OtherWritersDocumentsReadAsPlistlibReadsThem)
{
    // Each entry is a key and value placed alone in a dictionary. Whitespace around numbers,
    // hexadecimal integers (0x1F is 31) and the extremes of double are included. Carriage returns
    // appear as &#13; because an XML parser turns a literal one into a newline; a writer that put
    // them out raw would lose them on the next reading, in keys as in strings.
    const char *const entries[] = {
        "<key>r</key><real>\n 1.5\n</real>",
        "<key>r</key><real>\t-2.5e-3 </real>",
        "<key>i</key><integer>0x1F</integer>",
        "<key>i</key><integer>0XfFfFfFfFfF</integer>",
        "<key>i</key><integer>\n-42\n</integer>",
        "<key>s</key><string>one&#13;two&#13;&#10;three</string>",
        "<key>cr&#13;key</key><string>x</string>",
        "<key>r</key><real>4e-16</real>",
        "<key>r</key><real>0.1234567890123456789</real>",
        "<key>r</key><real>1e300</real>",
        "<key>r</key><real>-2.2250738585072014e-308</real>",
        "<key>r</key><real>5e-324</real>",
        "<key>r</key><real>inf</real>",
        // Past the double's range: infinity; below it: zero.
        "<key>r</key><real>1e400</real>",
        "<key>r</key><real> -1E400 </real>",
        "<key>r</key><real>1e-400</real>",
        "<key>a</key><array><real>0.1</real><real>123456789012345678</real></array>",
    };
    // Comparing repr keeps types apart: 1 and 1.0, equal under ==, differ here. It also depends on
    // key order, which cannot matter with one entry per document.
    const char kSame[] = R"(
import plistlib, sys
a = plistlib.load(open(sys.argv[1], "rb"))
b = plistlib.load(open(sys.argv[2], "rb"))
print("equal" if repr(a) == repr(b) else "differ: %r\n%r" % (a, b))
)";
    for (const char *entry : entries) {
        // Names the entry in any failure below, since all of them share the same lines of code.
        SCOPED_TRACE(entry);
        const QByteArray doc = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>") +
                               entry + "</dict></plist>\n";
        QFile in(file("other.plist"));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        in.write(doc);
        // Closing flushes the buffered bytes; plistcat, a separate process, could otherwise read
        // an empty file.
        in.close();
        ASSERT_EQ(plistcat({file("other.plist"), file("ours.plist")}), 0);
        EXPECT_EQ(plisttest::python(QString::fromLatin1(kSame), {file("other.plist"), file("ours.plist")}).trimmed(),
                  "equal");
        // Saved and read again: the same values.
        Dictionary first, again;
        ASSERT_TRUE(XMLDictionary::LoadXMLText(first, doc));
        ASSERT_TRUE(XMLDictionary::LoadXMLText(again, XMLDictionary::ExportXMLString(first, true)));
        // Key(0) is used next, so a document that lost its entry has to stop the test here.
        ASSERT_EQ(first.Count(), 1);
        EXPECT_TRUE(plist::valuesEqual(again.Value(first.Key(0)), first.Value(first.Key(0))));
        // Checked apart from the value, for the entry whose key contains a carriage return.
        EXPECT_EQ(again.Key(0), first.Key(0));
    }
}

TEST_F(Documents, LoadingMergesIntoWhatTheDictionaryHolds)
{
    Dictionary nested, d;
    nested.setValue(QStringLiteral("keep"), 1);
    d.setValue(QStringLiteral("a"), QStringLiteral("A"));
    d.setValue(QStringLiteral("b"), QStringLiteral("old"));
    d.setValue(QStringLiteral("n"), plist::fromDictionary(nested));
    d.setValue(QStringLiteral("l"), QVariantList({1, 2, 3}));
    ASSERT_TRUE(XMLDictionary::LoadXMLText(
        d, "<plist version=\"1.0\"><dict><key>b</key><string>new</string><key>c</key><string>C</string>"
           "<key>n</key><dict><key>add</key><integer>2</integer></dict>"
           "<key>l</key><array><integer>9</integer></array></dict></plist>"));
    // Keys keep their order of insertion: b is replaced in its old place, and only c, which is
    // new, goes to the end.
    EXPECT_EQ(d.Keys(), QStringList({"a", "b", "n", "l", "c"}));
    EXPECT_EQ(d.Value(QStringLiteral("b")), QVariant(QStringLiteral("new")));
    const Dictionary n = plist::toDictionary(d.Value(QStringLiteral("n")));
    // A dictionary met under an existing key is merged in turn, so keep survives beside add.
    EXPECT_EQ(n.Keys(), QStringList({"keep", "add"}));
    // Lists are replaced whole, not merged by position: {1, 2, 3} becomes {9}, not {9, 2, 3}.
    EXPECT_EQ(plist::toList(d.Value(QStringLiteral("l"))), QVariantList({9}));
}

} // namespace
