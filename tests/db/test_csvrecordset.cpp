// The CSV record set over real files: the reader's state machine, line ends,
// malformed text, positions and re-reading, across the read buffer's edges.
#include <gtest/gtest.h>

#include "db/csvrecordset.h"
#include "support/testutil.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using Records = std::vector<QStringList>;

struct Read {
    Records records;
    int recordCount = -2;
    int errorNo = -2;
    bool eofAtOnce = false;
};

// The sequential reader every caller uses: read the current record, MoveNext, go on until EOF.
Records readAll(CSVRecordSet &rs)
{
    Records out;
    while (!rs.atEOF()) {
        QStringList rec;
        for (int i = 1; i <= rs.FieldCount(); ++i)
            rec << rs.IdxField(i)->StringValue();
        out.push_back(rec);
        rs.MoveNext();
    }
    return out;
}

class CsvFiles : public ::testing::Test {
protected:
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("data.csv"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testutil::writeFile(path, bytes));
        return path;
    }
    Read read(const QByteArray &bytes)
    {
        CSVRecordSet rs(write(bytes));
        Read r;
        r.eofAtOnce = rs.atEOF();
        r.recordCount = rs.RecordCount();
        r.errorNo = rs.errorNo;
        r.records = readAll(rs);
        return r;
    }
    QTemporaryDir dir;
};

QString u(const char *s) { return QString::fromUtf8(s); }

struct Case {
    const char *name;
    QByteArray bytes;
    Records expected;
    int errorNo = -1;
};

TEST_F(CsvFiles, StateMachineCases)
{
    const std::vector<Case> cases = {
        {"plain, no line end", "a,b,c", {{"a", "b", "c"}}},
        {"spaces kept", " a , b ", {{" a ", " b "}}},
        {"trailing comma at end of file adds nothing", "a,b,", {{"a", "b"}}},
        {"trailing comma before LF adds an empty field", "a,b,\n", {{"a", "b", ""}}},
        {"trailing comma before CR", "a,b,\r", {{"a", "b", ""}}},
        {"trailing comma before CR LF", "a,b,\r\nc", {{"a", "b", ""}, {"c"}}},
        {"LF, CR and CR LF read the same", "a\nb\rc\r\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"CR LF at end of file", "a,b\r\n", {{"a", "b"}}},
        {"CR CR is a blank line", "a\r\rb", {{"a"}, {""}, {"b"}}},
        {"LF CR is two line ends", "a\n\rb", {{"a"}, {""}, {"b"}}},
        {"blank line in the middle", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"blank line at the end is one more record", "a\n\n", {{"a"}, {""}}},
        {"empty fields", ",,\n", {{"", "", ""}}},
        {"doubled quotes inside quotes", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
        {"quoted commas and line ends", "\"a,b\",\"l1\r\nl2\nl3\rl4\"\n", {{"a,b", "l1\r\nl2\nl3\rl4"}}},
        {"empty quoted field", "\"\",x\n", {{"", "x"}}},
        {"empty quoted field at end of file adds nothing", "x,\"\"", {{"x"}}},
        {"quoted field at end of file", "x,\"y\"", {{"x", "y"}}},
        {"text after a closing quote goes on quoted", "\"ab\"cd,ef\",g\n", {{"abcd,ef", "g"}}},
        {"quote inside an unquoted field is data", "a,12\" ruler,b\n", {{"a", "12\" ruler", "b"}}},
        {"quote ending an unquoted field", "5',6\"\nx", {{"5'", "6\""}, {"x"}}},
        {"space before a quote makes it data", " \"x,y\"\n", {{" \"x", "y\""}}},
        {"unclosed quote keeps the rest of the file", "a,\"bc\nd,e", {{"a", "bc\nd,e"}}, 2},
        {"unclosed quote right at the end", "a,\"", {{"a"}}, 2},
        // A last line that is one quoted field, closed or not, is a record
        // of one empty field, as Python's csv reads it.
        {"empty quoted field alone on the last line", "a\n\"\"", {{"a"}, {""}}},
        {"lone open quote on the last line", "a\n\"", {{"a"}, {""}}, 2},
        {"empty quoted field alone in the file", "\"\"", {{""}}},
        {"NUL byte is data", QByteArray("a\0b,c\n", 6), {{QString::fromUtf8("a\0b", 3), "c"}}},
        {"byte order mark belongs to the first field", "\xEF\xBB\xBFid,name\n", {{QChar(0xFEFF) + QString("id"), "name"}}},
        {"byte order marks inside fields", "a\xEF\xBB\xBF,\xEF\xBB\xBF\xEF\xBB\xBF\n",
         {{QString("a") + QChar(0xFEFF), QString(2, QChar(0xFEFF))}}},
        {"UTF-8 text", "caf\xC3\xA9,\xE2\x82\xAC\n", {{u("caf\xC3\xA9"), u("\xE2\x82\xAC")}}},
        {"long and accented fields in a later record",
         "x,y,z\nabcdefghijklmnopqrst\xC3\xA9,12345678\xC3\xBC,0123456789abcdef\n",
         {{"x", "y", "z"}, {u("abcdefghijklmnopqrst\xC3\xA9"), u("12345678\xC3\xBC"), "0123456789abcdef"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read(c.bytes);
        EXPECT_EQ(r.records, c.expected);
        EXPECT_EQ(r.recordCount, static_cast<int>(c.expected.size()));
        EXPECT_EQ(r.errorNo, c.errorNo);
        EXPECT_FALSE(r.eofAtOnce);
    }
}

TEST_F(CsvFiles, EmptyFileCountsOneAndIsAtEofAtOnce)
{
    CSVRecordSet rs(write(QByteArray()));
    EXPECT_TRUE(rs.atEOF());
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.FieldCount(), 0);
    EXPECT_EQ(rs.IdxField(1), nullptr);
    EXPECT_EQ(rs.errorNo, -1);
    rs.MoveNext();
    rs.MoveLast();
    EXPECT_TRUE(rs.atEOF());
}

TEST_F(CsvFiles, ExtensionAndMissingFile)
{
    write("a\n", QStringLiteral("UPPER.CSV"));
    CSVRecordSet upper(dir.filePath(QStringLiteral("UPPER.CSV")));
    EXPECT_FALSE(upper.atEOF());
    EXPECT_EQ(upper.errorNo, -1);

    CSVRecordSet txt(write("a,b\n", QStringLiteral("data.txt")));
    EXPECT_EQ(txt.errorNo, 1);
    EXPECT_TRUE(txt.atEOF());
    EXPECT_EQ(txt.RecordCount(), -1);
    EXPECT_EQ(txt.FieldCount(), 0);
    EXPECT_TRUE(txt.myFile.isEmpty());
    txt.MoveFirst();  // nothing to reopen
    EXPECT_TRUE(txt.atEOF());

    CSVRecordSet missing(dir.filePath(QStringLiteral("nosuch.csv")));
    EXPECT_EQ(missing.errorNo, -1);
    EXPECT_TRUE(missing.atEOF());
    EXPECT_EQ(missing.RecordCount(), -1);

    // A folder with the right extension cannot be read: nothing, and no hang.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    CSVRecordSet folder(dir.filePath(QStringLiteral("folder.csv")));
    EXPECT_TRUE(folder.atEOF());
    folder.MoveLast();
    EXPECT_TRUE(folder.atEOF());
}

TEST_F(CsvFiles, FieldsByNumberOnly)
{
    CSVRecordSet rs(write("a,b\nc,d\n"));
    EXPECT_EQ(rs.Field(QStringLiteral("a")), nullptr);
    EXPECT_EQ(rs.IdxField(0), nullptr);
    EXPECT_EQ(rs.IdxField(-1), nullptr);
    EXPECT_EQ(rs.IdxField(3), nullptr);
    ASSERT_NE(rs.IdxField(2), nullptr);
    auto f = rs.IdxField(2);
    f->StringValue(QStringLiteral("changed"));
    EXPECT_EQ(rs.IdxField(2)->StringValue(), QStringLiteral("b"));  // the record is not changed
    EXPECT_EQ(testutil::readFile(rs.myFile), QByteArray("a,b\nc,d\n"));

    // A field or a text a caller keeps does not change when the next record is read.
    CSVFieldPtr held = rs.IdxField(1);
    const QString text = rs.IdxField(2)->StringValue();
    rs.MoveNext();
    EXPECT_EQ(rs.IdxField(1)->StringValue(), QStringLiteral("c"));
    EXPECT_EQ(rs.IdxField(2)->StringValue(), QStringLiteral("d"));
    EXPECT_EQ(held->StringValue(), QStringLiteral("a"));
    EXPECT_EQ(text, QStringLiteral("b"));
}

TEST_F(CsvFiles, ByteOrderMarkKeptOnEveryRead)
{
    CSVRecordSet rs(write("\xEF\xBB\xBFid\n"));
    const QString expected = QString(QChar(0xFEFF)) + QStringLiteral("id");
    EXPECT_EQ(rs.IdxField(1)->StringValue(), expected);
    EXPECT_EQ(rs.IdxField(1)->StringValue(), expected);  // the field object is filled anew
}

TEST_F(CsvFiles, PositionsAndReReading)
{
    CSVRecordSet rs(write("ab\r\ncd\ref\n"));
    EXPECT_EQ(rs.RecordCount(), 3);
    const std::vector<std::pair<qint64, QString>> expected = {{0, "ab"}, {4, "cd"}, {7, "ef"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rs.RecordIndex, i);
        EXPECT_EQ(rs.fileloc, expected[i].first);
        EXPECT_EQ(rs.IdxField(1)->StringValue(), expected[i].second);
        EXPECT_EQ(rs.lastrecord, i == 2);
        // Back to the start of the record: it stays current and reads again, with the same number.
        rs.MovePrevious();
        EXPECT_EQ(rs.IdxField(1)->StringValue(), expected[i].second);
        rs.MoveNext();
        EXPECT_EQ(rs.IdxField(1)->StringValue(), expected[i].second);
        EXPECT_EQ(rs.RecordIndex, i);
        EXPECT_EQ(rs.fileloc, expected[i].first);
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.atEOF());
    rs.MoveFirst();
    EXPECT_EQ(rs.RecordIndex, 0);
    rs.MoveLast();
    EXPECT_EQ(rs.IdxField(1)->StringValue(), QStringLiteral("ef"));
    EXPECT_EQ(rs.RecordIndex, 2);
    EXPECT_FALSE(rs.atEOF());
}

TEST_F(CsvFiles, CloseThenMoveFirstReopens)
{
    CSVRecordSet rs(write("a\nb\nc\n"));
    rs.MoveNext();
    rs.Close();
    EXPECT_TRUE(rs.atEOF());
    EXPECT_EQ(rs.FieldCount(), 0);
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.MoveNext();
    rs.MoveLast();  // no file open: must not loop
    rs.MovePrevious();
    EXPECT_TRUE(rs.atEOF());
    rs.MoveFirst();
    EXPECT_FALSE(rs.atEOF());
    EXPECT_EQ(rs.RecordIndex, 0);
    EXPECT_EQ(readAll(rs), (Records{{"a"}, {"b"}, {"c"}}));
}

// Every byte of a tricky tail lands in turn on the edge between two buffer
// loads; the records must not depend on where the edge falls, and each
// record must read again after MovePrevious, also across the edge.
TEST_F(CsvFiles, BufferEdgesChangeNothing)
{
    const QByteArray tail = "\"a\"\"b\",c\r\nd\re,\"x\r\ny\"\"\"\r\n\"q\"z,\"\"\r\nlast,";
    const Records tailRecords = {{"a\"b", "c"}, {"d"}, {"e", "x\r\ny\""}, {"qz,\"\r\nlast,"}};
    const qint64 edge = CSVRecordSet::kBufferSize;
    for (qint64 at = edge - tail.size() - 2; at <= edge + 2; ++at) {
        SCOPED_TRACE(at);
        // A first record of length at - 1 plus its LF puts the tail at byte "at".
        QByteArray bytes(at - 1, 'p');
        bytes += '\n';
        bytes += tail;
        CSVRecordSet rs(write(bytes));
        EXPECT_EQ(rs.RecordCount(), 1 + static_cast<int>(tailRecords.size()));
        EXPECT_EQ(rs.errorNo, 2);  // the last quoted field never closes
        Records got;
        std::vector<qint64> locs;
        while (!rs.atEOF()) {
            QStringList rec;
            for (int i = 1; i <= rs.FieldCount(); ++i)
                rec << rs.IdxField(i)->StringValue();
            rs.MovePrevious();
            rs.MoveNext();
            QStringList again;
            for (int i = 1; i <= rs.FieldCount(); ++i)
                again << rs.IdxField(i)->StringValue();
            EXPECT_EQ(again, rec);
            got.push_back(rec);
            locs.push_back(rs.fileloc);
            rs.MoveNext();
        }
        ASSERT_EQ(got.size(), tailRecords.size() + 1);
        EXPECT_EQ(got[0], QStringList{QString(at - 1, QLatin1Char('p'))});
        EXPECT_EQ(Records(got.begin() + 1, got.end()), tailRecords);
        EXPECT_EQ(locs[1], at);
        EXPECT_EQ(locs[2], at + tail.indexOf("d\r"));
    }
}

// A record past the limit keeps no more than the limit, says so, and leaves
// the records after it whole, whatever makes it long: one huge field, a
// quoted field across line ends, or a run of empty fields.
TEST_F(CsvFiles, ARecordPastTheLimitIsCutAndTheNextReadsWhole)
{
    const qint64 limit = 4096;
    const QByteArray big(3 * CSVRecordSet::kBufferSize, 'x');
    QByteArray quoted = "\"";
    for (int i = 0; i < 2000; ++i)
        quoted += "line " + QByteArray::number(i) + "\r\n";
    quoted += "\"";
    const struct {
        const char *name;
        QByteArray longRecord;
    } cases[] = {
        {"one huge field", "A2," + big},
        {"a quoted field across line ends", "A2," + quoted},
        {"empty fields", "A2" + QByteArray(20000, ',')},
    };
    for (const auto &c : cases) {
        CSVRecordSet rs(write("A1,one\n" + c.longRecord + "\nA3,three\n"), CSVRecordSet::Counting::All, limit);
        EXPECT_EQ(rs.RecordCount(), 3) << c.name;
        EXPECT_FALSE(rs.Overlong()) << c.name;
        rs.MoveNext();
        EXPECT_TRUE(rs.Overlong()) << c.name;
        qint64 held = rs.FieldCount();
        for (int i = 1; i <= rs.FieldCount(); ++i)
            held += rs.IdxField(i)->StringValue().size();
        EXPECT_LE(held, limit) << c.name;
        EXPECT_EQ(rs.IdxField(1)->StringValue(), "A2") << c.name;
        rs.MoveNext();
        EXPECT_FALSE(rs.Overlong()) << c.name;
        EXPECT_EQ(readAll(rs), Records({{"A3", "three"}})) << c.name;
    }
    // Without a limit the same record is read whole.
    CSVRecordSet whole(write("A2," + big + "\n"));
    EXPECT_FALSE(whole.Overlong());
    EXPECT_EQ(whole.IdxField(2)->StringValue().size(), big.size());
}

// Which records hold a value in quotes left open: text after its closing
// quote, or the end of the file inside it. A doubled quote, a quote inside
// an unquoted value and a value in quotes across line ends are sound.
TEST_F(CsvFiles, ARecordTellsWhenAValueInQuotesIsLeftOpen)
{
    CSVRecordSet rs(write("a,\"say \"\"hi\"\"\",12\" ruler\n\"l1\r\nl2\",x\n\"Best\" kettle,y\nz,\"w\"\nv,\"open\n"));
    QList<bool> open;
    for (; !rs.atEOF(); rs.MoveNext())
        open << rs.OpenQuote();
    // The third record takes the line after it into itself, up to the next
    // quote; the fourth's open quote runs to the end of the file.
    EXPECT_EQ(open, QList<bool>({false, false, true, true}));
}

// A reader that asks for it passes over a byte order mark at the start of
// the file, so a quoted first field reads as quoted; only there.
TEST_F(CsvFiles, AByteOrderMarkCanBePassedOver)
{
    CSVRecordSet rs(write("\xEF\xBB\xBF\"id, first\",name\n\xEF\xBB\xBFx\n"), CSVRecordSet::Counting::All, 0,
                    CSVRecordSet::Mark::Dropped);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(readAll(rs), Records({{"id, first", "name"}, {QChar(0xFEFF) + QString("x")}}));
    rs.MoveFirst();
    EXPECT_EQ(rs.IdxField(1)->StringValue(), "id, first");
}

TEST_F(CsvFiles, LargeFileCountsAndReadsEveryRecord)
{
    QByteArray bytes;
    const int n = 50000;
    for (int i = 0; i < n; ++i)
        bytes += QByteArray::number(i) + ",\"name " + QByteArray::number(i) + ", x\",z" + (i % 2 ? "\r\n" : "\n");
    CSVRecordSet rs(write(bytes));
    ASSERT_GT(bytes.size(), 10 * CSVRecordSet::kBufferSize);
    EXPECT_EQ(rs.RecordCount(), n);
    int i = 0;
    for (; !rs.atEOF(); rs.MoveNext(), ++i) {
        ASSERT_EQ(rs.FieldCount(), 3) << i;
        ASSERT_EQ(rs.IdxField(1)->StringValue().toInt(), i);
        ASSERT_EQ(rs.IdxField(2)->StringValue(), QStringLiteral("name %1, x").arg(i));
    }
    EXPECT_EQ(i, n);
}

} // namespace
