// The import wizard's field list, the record preview and the conversion of
// tab-separated files.
#include "personalityfixture.h"

#include "db/csvrecordset.h"
#include "personality/importmapping.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace perstest;

namespace {

class ImportTest : public PersonalityTest {
protected:
    void SetUp() override
    {
        for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 29, 31, 32, 35, 119, 120, 121, 122, 123, 124, 125})
            init::prefsmainwindow().setFieldLabel(slot, QStringLiteral("C%1").arg(slot));
        for (int slot = 9; slot <= 26; ++slot)
            init::prefsmainwindow().setFieldLabel(slot, QStringLiteral("U%1").arg(slot));
        for (int slot = 75; slot <= 92; ++slot)
            init::prefsmainwindow().setFieldLabel(slot, QStringLiteral("L%1").arg(slot));
        init::prefsmainwindow().setFieldLabel(5, QString());
    }

    static QStringList col(const QTableWidget *t, int c)
    {
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r)
            out << (t->item(r, c) ? t->item(r, c)->text() : QString());
        return out;
    }

    QString file(const char *name, const QByteArray &bytes)
    {
        const QString path = support.file(QStringLiteral("in/") + QString::fromLatin1(name));
        write(path, bytes);
        return path;
    }

    // Python's csv module's reading of a file: a JSON list of records.
    static QJsonArray pythonCsv(const QString &path)
    {
        const QString script = QStringLiteral(
            "import csv, json, sys\n"
            "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
            "    print(json.dumps(list(csv.reader(f))))\n");
        QByteArray out, err;
        const int rc = testutil::run(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}, &out, &err);
        EXPECT_EQ(rc, 0) << err.toStdString();
        return QJsonDocument::fromJson(out).array();
    }

    FakeMain main;
};

TEST_F(ImportTest, ItemRowsInImportAndReportModes)
{
    auto *mapping = main.get<QTableWidget>("ListBox8");
    importstuff::fillimportlist(mapping, QStringLiteral("items"));
    EXPECT_EQ(col(mapping, 0), QStringList({"C0", "C1", "C2", "C3", "C4", "", "C6", "C8", "C7", "C119", "C120", "C121",
                                            "C122", "C123", "C124", "C125", "C29", "C31", "C32", "C35", "Loaned To",
                                            "Due Back", "Booking Date", "Booking Time", "Purchase Date"}));
    // The stock pane's captions name the boxes they stand beside on the
    // item page: "Location" (29) itemfield35, "Reorder Level" (32)
    // itemfield15, "Units In Stock" (35) itemfield29. The depreciation
    // pane's purchase date (34) is imported too; a report lists no such
    // row.
    EXPECT_EQ(col(mapping, 1), QStringList({"0", "1", "2", "3", "4", "5", "6", "36", "16", "19", "20", "21", "22", "23",
                                            "24", "25", "35", "31", "15", "29", "43", "40", "41", "42", "34"}));

    auto *report = main.get<QTableWidget>("ListBox6");
    importstuff::fillimportlist(report, QStringLiteral("items"));
    ASSERT_EQ(report->rowCount(), 25);
    EXPECT_EQ(report->item(9, 0)->text(), QStringLiteral("Status"));
    EXPECT_EQ(report->item(9, 1)->text(), QStringLiteral("7"));
    EXPECT_EQ(col(report, 1).mid(21), QStringList({"12", "9", "10", "11"}));

    // Captioned as a field of the main column is, the purchase date's row
    // says which of the two it is.
    init::prefsmainwindow().setFieldLabel(6, QStringLiteral("Purchase Date"));
    init::prefsmainwindow().setFieldLabel(34, QStringLiteral("Purchase Date"));
    importstuff::fillimportlist(mapping, QStringLiteral("items"));
    EXPECT_EQ(col(mapping, 0).at(6), QStringLiteral("Purchase Date"));
    EXPECT_EQ(col(mapping, 0).last(), QStringLiteral("Purchase Date (Depreciation)"));

    init::tagora = 1;
    importstuff::fillimportlist(mapping, QStringLiteral("items"));
    EXPECT_EQ(mapping->rowCount(), 16);
}

TEST_F(ImportTest, NameReversalChoiceIsRefilled)
{
    auto *reverse = main.get<QComboBox>("PopupMenu10");
    for (int i = 0; i < 2; ++i)
        importstuff::fillimportlist(main.get<QTableWidget>("ListBox8"), QStringLiteral("items"));
    ASSERT_EQ(reverse->count(), 7);
    EXPECT_EQ(reverse->itemText(0), QStringLiteral("Import As Is"));
    EXPECT_EQ(reverse->itemText(1), QStringLiteral("C1"));
    EXPECT_EQ(reverse->itemText(6), QStringLiteral("C6"));
    EXPECT_EQ(reverse->currentIndex(), 0);
}

TEST_F(ImportTest, UserAndLocationRows)
{
    auto *mapping = main.get<QTableWidget>("ListBox8");
    importstuff::fillimportlist(mapping, QStringLiteral("users"));
    ASSERT_EQ(mapping->rowCount(), 18);
    EXPECT_EQ(mapping->item(12, 0)->text(), QStringLiteral("U22"));
    EXPECT_EQ(mapping->item(17, 0)->text(), QStringLiteral("U21"));
    EXPECT_EQ(mapping->item(17, 1)->text(), QStringLiteral("21"));

    auto *report = main.get<QTableWidget>("ListBox6");
    importstuff::fillimportlist(report, QStringLiteral("users"));
    // Each row names the column its caption is the user page's caption
    // of: captions 22 to 26 stand for userfield16 to 20, caption 21 (the
    // last row) for userfield15.
    EXPECT_EQ(col(report, 1), QStringList({"0", "1", "2", "3", "4", "5", "8", "9", "11", "12", "13", "14", "16", "17",
                                           "18", "19", "20", "15"}));

    importstuff::fillimportlist(mapping, QStringLiteral("locations"));
    ASSERT_EQ(mapping->rowCount(), 18);
    EXPECT_EQ(mapping->item(0, 1)->text(), QStringLiteral("75"));
    EXPECT_EQ(mapping->item(17, 0)->text(), QStringLiteral("L92"));
}

TEST_F(ImportTest, PreviewShowsOneRecordAndFortyFillerRows)
{
    const QString path = file("three.csv", "id,name,\"a, b\"\r\n7,,\"say \"\"hi\"\"\"\r\n");
    auto *preview = main.get<QTableWidget>("ListBox5");
    main.get<QScrollBar>("ScrollBar1")->setValue(40);
    importstuff::loadfirstlineimport(preview, path, 2);
    ASSERT_EQ(preview->rowCount(), 43);
    EXPECT_EQ(col(preview, 0).mid(0, 3), QStringList({"7", " ", "say \"hi\""}));
    EXPECT_EQ(col(preview, 1).mid(0, 3), QStringList({"1", "2", "3"}));
    EXPECT_EQ(col(preview, 0).mid(3), QStringList(40, QStringLiteral("-Blank Line-")));
    EXPECT_EQ(col(preview, 1).mid(3), QStringList(40, QStringLiteral("B")));
    EXPECT_EQ(main.get<QScrollBar>("ScrollBar1")->value(), 0);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST_F(ImportTest, RecordPastTheEndShowsTheLastAndLowersTheNumber)
{
    QByteArray text;
    for (int i = 1; i <= 5; ++i)
        text += "r" + QByteArray::number(i) + ",x\n";
    const QString path = file("five.csv", text);
    main.get<QLabel>("impofilename")->setText(path);
    main.get<QLabel>("irecnum")->setText(QStringLiteral("6"));
    auto *preview = main.get<QTableWidget>("ListBox5");
    importstuff::loadfirstlineimport(preview, path, 6);
    EXPECT_EQ(main.get<QLabel>("irecnum")->text(), QStringLiteral("5"));
    ASSERT_EQ(preview->rowCount(), 42);
    EXPECT_EQ(preview->item(0, 0)->text(), QStringLiteral("r5"));
}

TEST_F(ImportTest, UnreadableChoicesGiveAnEmptyPreviewOrAMessage)
{
    auto *preview = main.get<QTableWidget>("ListBox5");
    importstuff::loadfirstlineimport(preview, file("data.txt", "a,b\n"), 1);
    EXPECT_EQ(preview->rowCount(), 0);
    importstuff::loadfirstlineimport(preview, support.file(QStringLiteral("missing.csv")), 1);
    EXPECT_EQ(preview->rowCount(), 0);
    EXPECT_TRUE(rec.ui.messages().isEmpty());

    importstuff::loadfirstlineimport(preview, file("ok.csv", "a\n"), 1);
    ASSERT_EQ(preview->rowCount(), 41);
    importstuff::loadfirstlineimport(preview, QString(), 1);
    EXPECT_EQ(rec.ui.messages(), QStringList({"Error opening import file check filename"}));
    EXPECT_EQ(preview->rowCount(), 41); // left as it was
}

TEST_F(ImportTest, TabConversionWritesQuotedFieldsWithCrLineEnds)
{
    struct Case {
        QByteArray tabs;
        QByteArray csv;
    } cases[] = {
        {"A\t1,5\t", "\"A\",\"1,5\",\"\"\r"},
        {"", "\"\"\r"},
        {"x\r\n\ny\n", "\"x\"\r\"\"\r\"y\"\r"},
        {"say \"hi\"\tz", "\"say \"\"hi\"\"\",\"z\"\r"},
        // A field in quotes (closed before a tab, a line end or the end of
        // the file) is one field, its line ends kept and its doubled quotes
        // made one; a quote elsewhere stands as it is.
        {"\"a\r\nb\"\t\"6\"\" c\nd\"\r\ne\r\n", "\"a\r\nb\",\"6\"\" c\nd\"\r\"e\"\r"},
        {"x\t\"a\r\nb\"", "\"x\",\"a\r\nb\"\r"},
        {"\"q\"\tz", "\"q\",\"z\"\r"},
        {"\"\"\t\"\"\"\"\"\"\n", "\"\",\"\"\"\"\"\"\r"},
        {"\"a\r\nb\"c\tz\n", "\"\"\"a\"\r\"b\"\"c\",\"z\"\r"},
        {"\"open\r\nnever closed", "\"\"\"open\"\r\"never closed\"\r"},
        // Among the characters of a field that proved no quoted field no
        // other opens: they are read as they stand.
        {"\"a\t\"b\r\nc\"\tz", "\"\"\"a\",\"\"\"b\"\r\"c\"\"\",\"z\"\r"},
    };
    int n = 0;
    for (const Case &c : cases) {
        ASSERT_TRUE(importstuff::tabconvert(file(QStringLiteral("t%1.txt").arg(n++).toLatin1().constData(), c.tabs)));
        EXPECT_EQ(read(support.file(QStringLiteral("tempcsv.csv"))), c.csv) << c.tabs.toStdString();
    }
    // A source that cannot be read leaves an empty file.
    ASSERT_TRUE(importstuff::tabconvert(support.file(QStringLiteral("nothing.txt"))));
    EXPECT_EQ(read(support.file(QStringLiteral("tempcsv.csv"))), QByteArray());
}

// The file is converted in blocks: a character of several bytes, a CR LF
// and a quote that straddle a block's edge come out as the line-by-line
// conversion gives them, and a large file costs no more memory than a block.
TEST_F(ImportTest, TabConversionInBlocksMatchesTheLineByLineForm)
{
    const int block = 64 * 1024;
    const QByteArray lead(block - 1, 'a');
    const struct {
        const char *name;
        QByteArray tabs;
    } cases[] = {
        {"a euro sign across the edge", lead + "\xe2\x82\xac\tb\n"},
        {"a CR LF across the edge", lead + "\r\nnext\tline"},
        {"a quote at the edge", lead + "\"q\"\t\n"},
        {"a sequence cut off by the end of the file", lead + "x\xe2\x82"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(importstuff::tabconvert(file("edge.txt", c.tabs))) << c.name;
        QByteArray expected;
        // Bytes pass as they stand: the reader of the converted file decodes them.
        const QString text = QString::fromLatin1(c.tabs);
        QStringList lines = text.split(QRegularExpression("\r\n|\r|\n"));
        if (lines.size() > 1 && lines.last().isEmpty())
            lines.removeLast();
        for (const QString &line : lines)
            expected += importstuff::csvLineFromTabs(line).toLatin1() + "\r";
        EXPECT_EQ(read(support.file(QStringLiteral("tempcsv.csv"))), expected) << c.name;
    }

    // 64 MB of tabbed lines: read whole it would take several times that.
    const QString big = support.file(QStringLiteral("in/big.txt"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray line = QByteArray(1000, 'v') + "\t\"w\"\t" + QByteArray(1000, 'x') + "\r\n";
        for (int i = 0; i < 64 * 1024 * 1024 / line.size(); ++i)
            ASSERT_EQ(f.write(line), line.size());
    }
    QFile status("/proc/self/status");
    const auto resident = [&](const char *key) {
        status.open(QIODevice::ReadOnly);
        qint64 kb = -1;
        for (const QByteArray &l : status.readAll().split('\n'))
            if (l.startsWith(key))
                kb = l.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
        status.close();
        return kb;
    };
    const qint64 before = resident("VmRSS:");
    QFile refs("/proc/self/clear_refs");
    ASSERT_TRUE(refs.open(QIODevice::WriteOnly));
    refs.write("5");
    refs.close();
    ASSERT_TRUE(importstuff::tabconvert(big));
    EXPECT_LT(resident("VmHWM:") - before, 32 * 1024);
    EXPECT_GT(QFileInfo(support.file(QStringLiteral("tempcsv.csv"))).size(), 64 * 1024 * 1024);
}

TEST_F(ImportTest, TabConversionRoundTripsThroughPythonAndTheCsvReader)
{
    const QList<QStringList> records = {
        {"Id", "Name", "Notes"},
        {"1", "Smith, John", "6\" ruler"},
        {"2", "", "\"quoted\", twice"},
        {"3", "Zoë", ",,,"},
        {"4", "  spaced  ", "say \"\""},
    };
    QByteArray tabs;
    for (const QStringList &r : records)
        tabs += r.join(QLatin1Char('\t')).toUtf8() + "\n";
    ASSERT_TRUE(importstuff::tabconvert(file("people.tab", tabs)));
    const QString temp = support.file(QStringLiteral("tempcsv.csv"));

    const QJsonArray parsed = pythonCsv(temp);
    ASSERT_EQ(parsed.size(), records.size());
    for (int r = 0; r < records.size(); ++r) {
        QStringList got;
        for (const QJsonValue &v : parsed.at(r).toArray())
            got << v.toString();
        EXPECT_EQ(got, records.at(r)) << r;
    }

    CSVRecordSet rs(temp);
    for (int r = 0; r < records.size(); ++r) {
        ASSERT_FALSE(rs.atEOF());
        QStringList got;
        for (int i = 1; i <= rs.FieldCount(); ++i)
            got << rs.IdxField(i)->StringValue();
        EXPECT_EQ(got, records.at(r)) << r;
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.atEOF());

    // With "Tab Seperated" chosen the preview reads the converted file.
    main.get<QComboBox>("PopupMenu1")->setCurrentIndex(1);
    auto *preview = main.get<QTableWidget>("ListBox5");
    importstuff::loadfirstlineimport(preview, QStringLiteral("/not/used"), 3);
    EXPECT_EQ(col(preview, 0).mid(0, 3), QStringList({"2", " ", "\"quoted\", twice"}));
}

TEST_F(ImportTest, EmptyTabFilePreviewsAsOneSpace)
{
    ASSERT_TRUE(importstuff::tabconvert(file("empty.txt", "")));
    main.get<QComboBox>("PopupMenu1")->setCurrentIndex(1);
    auto *preview = main.get<QTableWidget>("ListBox5");
    importstuff::loadfirstlineimport(preview, QStringLiteral("x"), 1);
    ASSERT_EQ(preview->rowCount(), 41);
    EXPECT_EQ(preview->item(0, 0)->text(), QStringLiteral(" "));
    EXPECT_EQ(preview->item(0, 1)->text(), QStringLiteral("1"));
}

TEST_F(ImportTest, UnwritableTemporaryFileIsReported)
{
    QDir().mkpath(support.file(QStringLiteral("tempcsv.csv/blocked")));
    EXPECT_FALSE(importstuff::tabconvert(file("a.txt", "a\tb\n")));
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().startsWith(QStringLiteral("Unable to write the temporary import file")));
}

// Quotes laid out so that each quoted field proves none only far on: a
// file of a few megabytes converts in well under a second (read again and
// again from each such quote it took minutes), its characters all there.
TEST_F(ImportTest, TabConversionTimeGrowsWithTheFileWhateverItsQuotes)
{
    QByteArray pairs = "\"";
    QByteArray runs = "\"";
    for (int i = 0; i < 600000; ++i) {
        pairs += "\"\"\t\r";
        runs += "a\t\"\"\"\"b\r";
    }
    for (const QByteArray &tabs : {pairs, runs}) {
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(importstuff::tabconvert(file("quotes.txt", tabs)));
        EXPECT_LT(clock.elapsed(), 5000) << tabs.left(12).toStdString();
        const QByteArray csv = read(support.file(QStringLiteral("tempcsv.csv")));
        EXPECT_EQ(csv.count('a'), tabs.count('a'));
        EXPECT_EQ(csv.count('b'), tabs.count('b'));
    }
}

} // namespace
