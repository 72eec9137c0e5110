// Every symbology name and every alias drawn at 300 dpi and checked against
// real readers: zbarimg and ZXingReader decode what they can read; the rest
// must match, sampled at module centres, the modules `zint --dump` prints for
// the same data and options.
#include "state/runstate.h"
#include "barcodes/barcodes.h"
#include "support/testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace barcodes;

namespace {

// Zbar and Zxing cases are drawn to a PNG and decoded by that reader; Dump cases are drawn too,
// but their pixels are sampled and compared with zint's modules; Fault cases are not drawn at all,
// as makecode must return an empty symbol.
enum How { Zbar, Zxing, Dump, Fault };

struct Case {
    const char *type;
    QString data;
    How how;
    // For a Fault case this is the message the symbol must carry; the test of over-long values
    // also allows it to be empty there, meaning that whatever message comes will do.
    QString expected;  // decoded text, or the zint options for a dump
    // Handed to makecode as its third argument and to humansShown. For two-dimensional codes it
    // carries a size instead, such as "25X25", or is empty. It stands last so that most rows can
    // leave it out.
    QString humans = QStringLiteral("1");
};

// Also the x and y the symbol is drawn at, so module 0 starts at dot 40 both in the canvas and in
// the saved picture; the sampling below counts from it.
const int kMargin = 40; // quiet zone around every symbol, in dots
// Passed to drawcode negated, which fixes the module at that many dots whatever the scale.
const int kLinearDots = 4;
// Passed to drawcode halved, as a matrix cell is drawn twice the module wide: -2 gives cells of 4
// dots. Column sampling adds kLinearDots / 2 for matrix symbols too, which hits the middle of a
// cell because both constants are 4.
const int kMatrixDots = 4;

// GS1 element strings as the readers print them: FNC1 as <GS> (ZXing) or
// the GS character (zbar).
const QString GS = QStringLiteral("\x1d");

// A case's position in this list names its picture and is its key in the table of drawings. The
// test asserts the length of the list, so adding or removing a row means changing that number as
// well.
QList<Case> cases()
{
    // Expected texts are what the reader prints after plain(), not the data given. ITF "12-34 56"
    // loses its punctuation, gains check digit 5 (6*3 + 5 + 4*3 + 3 + 2*3 + 1 = 45) and a leading
    // 0 to make the count even: 01234565. A UPC A comes back from zbar as 13 digits, with a 0 in
    // front.
    return {
        {"Codabar", "123456", Zbar, "A123456A"},
        {"Dynix", "123456", Zbar, "A123456B"},
        {"Code128 SetA", "ITEM-100000", Zbar, "ITEM-100000"},
        {"Code128 SetB", "Item-1", Zbar, "Item-1"},
        {"Code 93", "HALVEX-93", Zbar, "HALVEX-93"},
        {"UPC A", "01234567890", Zbar, "0012345678905"},
        {"ITF", "12-34 56", Zbar, "01234565"},
        {"ITF No Check Digit", "123456", Zbar, "123456"},
        {"ISSN", "0317-8471", Zbar, "9770317847001"},
        {"KIX", "1231FZ13XHS", Dump, "-b KIX"},
        {"Postnet", "12345", Dump, "-b POSTNET"},
        {"Royal Mail", "LE28HS9Z", Dump, "-b RM4SCC"},
        {"EAN 13", "12345", Zbar, "1234500000003"},
        {"EAN Presscode", "4006381333931", Zbar, "4006381333931"},
        {"ISBN 13", "978-0-306-40615-7", Zbar, "9780306406157"},
        {"ISMN", "9790260000438", Zbar, "9790260000438"},
        {"EAN 8", "1234567", Zbar, "12345670"},
        {"M&S 7A", "7654321", Zbar, "76543210"},
        {"M&S 7B", "7654321", Zbar, "76543210"},
        {"M&S 7C", "7654321", Zbar, "76543210"},
        {"Code 39", "HALVEX 39", Zbar, "HALVEX 39"},
        {"Italian Pharmacode Code 32", "12345678", Zbar, "3PRM8N"},
        {"PZN 7", "123456", Zbar, "-1234562"},
        {"HIBC", "A123BJC5D6E71", Zbar, "+A123BJC5D6E71G"},
        {"Dutch Pharmacode", "1234567", Zbar, "1234567"},
        {"Portuguese Pharmacode", "1234567", Zbar, "1234567"},
        {"Code 39 ACT", "ACT 123", Zbar, "ACT 123"},
        {"PZN 8", "1234562", Zbar, "-12345626"},
        {"CIP 7", "3400930", Zbar, "3400930"},
        {"Code 128", "ITEM-100000", Zbar, "ITEM-100000"},
        {"CIP 13", "3400930000001", Zbar, "3400930000001"},
        {"WHS PreMark", "(91) 1234 5", Zbar, "91123457"},
        {"Plessey", "1234ABCD", Dump, "-b PLESSEY"},
        {"MSI", "123456", Dump, "-b MSI_PLESSEY --vers=1"},
        {"Belgium Pharmaceutical", "123456", Dump, "-b MSI_PLESSEY --vers=2"},
        {"Laetus", "12345", Dump, "-b PHARMA"},
        {"Code 11", "123-45", Dump, "-b CODE11"},
        {"Code 2of5 A", "12345", Dump, "-b C25IND"},
        {"Code 2of5 B", "12345", Dump, "-b C25IATA"},
        {"Code 2of5 Matrix", "12345", Dump, "-b C25STANDARD"},
        {"Telepen", "HALVEX", Dump, "-b TELEPEN"},
        {"Telepen CLSI Dynix", "31234000123", Dump, "-b TELEPEN"},
        {"Telepen Limerick", "ABC123", Dump, "-b TELEPEN"},
        {"Telepen Numeric", "123456", Dump, "-b TELEPEN_NUM"},
        {"Telepen Ascii Numeric", "12AB", Dump, "-b TELEPEN"},
        {"Telepen Limerick Numeric", "1234", Dump, "-b TELEPEN_NUM"},
        {"Telepen Numeric Mod 11", "5678", Dump, "-b TELEPEN_NUM"},
        {"Telepen Image Data", "IMG1", Dump, "-b TELEPEN"},
        {"M&S BEL", "123", Fault, "Symbology not supported: M&S BEL"},
        {"M&S SHOE", "123", Fault, "Symbology not supported: M&S SHOE"},
        {"M&S TOP BOTTOM", "123", Fault, "Symbology not supported: M&S TOP BOTTOM"},
        {"EAN 128", "(01)12345678901231(10)AB1", Zbar, "0112345678901231" "10AB1"},
        {"SSCC 18", "123", Zbar, "00000000000000001236"},
        {"Databar 14", "1234567890123", Zbar, "0112345678901231"},
        {"Databar 14 Truncated", "1234567890123", Zbar, "0112345678901231"},
        {"Databar 14 Stacked", "1234567890123", Zbar, "0112345678901231"},
        {"Databar 14 Stacked Omnidirectional", "1234567890123", Zbar, "0112345678901231"},
        {"Databar 14 Limited", "1234567890123", Dump, "-b DBAR_LTD"},
        {"Databar 14 Expanded", "(01)12345678901231(3103)000123", Zbar, "01123456789012313103000123"},
        {"Databar 14 Expanded Stacked", "(01)12345678901231(10)AB12345", Zbar, "011234567890123110AB12345"},
        {"Datamatrix", "HALVEX DM", Zxing, "HALVEX DM", "16X16"},
        {"GS1 Datamatrix", "(01)12345678901231(10)AB1", Zxing, "011234567890123110AB1", ""},
        {"CIP Datamatrix", "(01)03400930000001(17)251231", Zxing, "010340093000000117251231", "24X24"},
        {"Code One", "HALVEX C1", Dump, "-b CODEONE", ""},
        {"Aztec", "HALVEX AZ", Zxing, "HALVEX AZ", ""},
        {"GS1 Aztec", "(01)12345678901231", Zxing, "0112345678901231", ""},
        {"Aztec Runes", "123", Dump, "-b AZRUNE", ""},
        {"Micro QRCode", "12345", Zxing, "12345", ""},
        {"Micro PDF417", "HALVEX", Dump, "-b MICROPDF417", ""},
        {"QRCode", "HALVEX QR", Zbar, "HALVEX QR", "25X25"},
        {"GS1 QRCode", "(01)12345678901231", Zxing, "0112345678901231", ""},
        {"PDF417", "HALVEX PDF417", Zxing, "HALVEX PDF417", "1"},
        // the aliases
        {"ITF 14", "1234567890123", Zbar, "12345678901231"},
        {"GS1 14", "1234567890123", Zbar, "12345678901231"},
        {"GS1 128", "0112345678901231|10AB1", Zbar, "0112345678901231" "10AB1"},
        {"GS1 13", "4006381333931", Zbar, "4006381333931"},
        {"JAN 13", "4912345678904", Zbar, "4912345678904"},
        {"GS1 8", "1234567", Zbar, "12345670"},
        {"GS1 12", "01234567890", Zbar, "0012345678905"},
        {"Belgium Pharmacode", "123456", Dump, "-b MSI_PLESSEY --vers=2"},
    };
}

// What the drawing pass keeps for the comparing pass. Fault cases leave no entry.
struct DrawnCase {
    QString file;
    int family = 0;
    int rows = 0; // pattern rows (linear) or bands (matrix)
    // As returned by drawcode, in dots and without the margins; the picture is cropped by it.
    double width = 0;
    // The rows of dots the bars of a linear symbol fill, the bottom one exclusive; the sampling
    // divides this stretch among the pattern rows.
    int barsTop = 0, barsBottom = 0;
};

// Readers drop the GS1 separators differently; compare without them.
QString plain(QString s)
{
    s.remove(GS);
    s.remove(QStringLiteral("<GS>"));
    // A symbology identifier is three characters, "]" and two more: "]C10112" becomes "0112".
    if (s.startsWith(QLatin1String("]")))
        s = s.mid(3);
    return s;
}

// Reads all the pictures in one run of zbarimg and returns file to text. A picture in which
// nothing was found has no entry, so the caller supplies its own "(unread)"; the exit code is not
// looked at, and a failed read shows up as such a gap.
QHash<QString, QString> zbarRead(const QStringList &files)
{
    QHash<QString, QString> out;
    QByteArray xml;
    testutil::run(QStringLiteral("zbarimg"), QStringList{QStringLiteral("-q"), QStringLiteral("--xml")} + files,
                  &xml);
    // A source element encloses the data found in its file, so the last href seen belongs to the
    // data that follows. The href has to equal the path passed in, as callers look results up by
    // that path.
    QXmlStreamReader r(xml);
    QString source;
    while (!r.atEnd()) {
        r.readNext();
        // Only the first data element of a picture counts; later finds in the same file are passed
        // over.
        if (r.isStartElement() && r.name() == QLatin1String("source"))
            source = r.attributes().value(QLatin1String("href")).toString();
        else if (r.isStartElement() && r.name() == QLatin1String("data") && !out.contains(source))
            out.insert(source, r.readElementText());
    }
    return out;
}

// Runs ZXingReader once a file, since its line is matched to the file by the call and not by the
// name printed. As in zbarRead, an unread file gets no entry.
QHash<QString, QString> zxingRead(const QStringList &files)
{
    QHash<QString, QString> out;
    for (const QString &f : files) {
        QByteArray text;
        testutil::run(QStringLiteral("ZXingReader"), {QStringLiteral("-escape"), QStringLiteral("-1"), f}, &text);
        // "<file> <format> "<content>""
        const QString line = QString::fromUtf8(text).section(QLatin1Char('\n'), 0, 0);
        // The content runs from the first quote to the one ending the line, so quotes inside it
        // survive. For a line of 17 characters ending in "HI" with its quotes, q is 13 and mid(14,
        // 2) gives HI.
        const qsizetype q = line.indexOf(QLatin1Char('"'));
        if (q >= 0 && line.endsWith(QLatin1Char('"')))
            out.insert(f, line.mid(q + 1, line.size() - q - 2));
    }
    return out;
}

// zint's modules, one string of "0" and "1" a row.
QStringList zintDump(const QString &options, const QString &data)
{
    // The options are split at single spaces, so no option value may contain one. The data goes as
    // an argument of its own and may.
    QByteArray out;
    const int rc = testutil::run(QStringLiteral("zint"),
                                 options.split(QLatin1Char(' ')) + QStringList{QStringLiteral("--dump"),
                                                                               QStringLiteral("-d"), data},
                                 &out);
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. Callers
    // assert that the rows are not empty instead.
    EXPECT_EQ(rc, 0) << options.toStdString();
    QStringList rows;
    for (const QByteArray &line : out.split('\n')) {
        QString bits;
        for (char c : line) {
            bool ok = false;
            // One hex digit is four modules, leftmost first, and needs its leading zeros: 5 is
            // "101" in binary and must become "0101", or all later columns would shift. Characters
            // that are no hex digit, such as spaces, are skipped.
            const int v = QString(QLatin1Char(c)).toInt(&ok, 16);
            if (ok)
                bits += QString::number(v, 2).rightJustified(4, QLatin1Char('0'));
        }
        // Lines without digits, like the empty piece after the final newline, must not count as
        // symbol rows.
        if (!bits.isEmpty())
            rows << bits;
    }
    return rows;
}

} // namespace

// Works in two passes: the first encodes, draws and saves each case, the second compares. Between
// them the readers run on the collected files, so that zbarimg starts once and not once a case.
// zbarimg, ZXingReader and zint must be installed.
TEST(Symbologies, EveryNameAndAliasReadsBack)
{
    const double scaler = 300.0 / 72.0;
    QTemporaryDir dir;
    // Setting HX_KEEP to a non-empty value leaves the pictures on disk, to look at a symbol that
    // failed.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("HX_KEEP"));
    ASSERT_TRUE(dir.isValid());
    const QList<Case> all = cases();
    ASSERT_EQ(all.size(), 80);

    // Keyed by the index in all. operator[] would insert a blank entry for a missing key, so the
    // second pass looks up only kinds that were drawn.
    QHash<int, DrawnCase> drawn;
    QStringList zbarFiles, zxingFiles;
    for (int i = 0; i < all.size(); ++i) {
        const Case &c = all[i];
        const Symbol symbol = makecode(c.type, c.data, c.humans);
        if (c.how == Fault) {
            EXPECT_TRUE(symbol.isEmpty()) << c.type;
            EXPECT_EQ(symbol.fault, c.expected) << c.type;
            continue;
        }
        ASSERT_FALSE(symbol.isEmpty()) << c.type << ": " << symbol.fault.toStdString();
        const bool matrix = symbol.symbology.isMatrix();
        DrawnCase d;
        d.family = symbol.symbology.family;
        // bands of four module rows, as the picture's height is counted
        d.rows = int(matrix ? (symbol.rows.size() + 3) / 4 : symbol.rows.size());
        // Comes to 62, and 62 * 2.8346 is 175 dots in the picture, close to 15 mm at 300 dpi.
        const int height = int(15 * scaler); // 15 mm
        const double size = 250;                            // text 25 dots
        // A matrix symbol's height follows from its rows and not from the height asked for, hence
        // the taller canvas.
        QImage img(2400, 400 + (matrix ? 1200 : 0), QImage::Format_Grayscale8);
        img.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // image is copied and saved.
            QPainter p(&img);
            d.width = drawcode(p, symbol,
                               {.x = kMargin, .y = kMargin, .size = size, .height = height,
                                .showText = humansShown(c.humans), .module = matrix ? -kMatrixDots / 2 : -kLinearDots, .scaler = scaler})
                          .width;
        }
        d.barsTop = kMargin;
        // The bottom edge less the 25 dots of text: 40 + 175 - 25 = 190, so the bars fill rows 40
        // to 189.
        d.barsBottom = kMargin + int(height * 2.8346) - 25;
        ASSERT_GT(d.width, 0) << c.type;
        // A matrix band is four cells of 4 dots: 21 module rows make 6 bands, 96 dots, and 176
        // with the margins. Linear pictures are 80 + 175 = 255 dots high.
        const int h = matrix ? kMargin * 2 + d.rows * 4 * kMatrixDots : kMargin * 2 + int(height * 2.8346);
        d.file = dir.filePath(QStringLiteral("%1.png").arg(i));
        // The crop starts at 0, 0, so canvas coordinates stay valid in the file. It has to stay
        // within the canvas: QImage::copy fills what lies outside with zero, which is black in
        // this format and would spoil the quiet zone.
        ASSERT_TRUE(img.copy(0, 0, int(d.width) + 2 * kMargin, h).save(d.file));
        drawn.insert(i, d);
        if (c.how == Zbar)
            zbarFiles << d.file;
        else if (c.how == Zxing)
            zxingFiles << d.file;
    }

    const QHash<QString, QString> zbar = zbarRead(zbarFiles);
    const QHash<QString, QString> zxing = zxingRead(zxingFiles);
    for (int i = 0; i < all.size(); ++i) {
        const Case &c = all[i];
        if (c.how == Zbar || c.how == Zxing) {
            const QHash<QString, QString> &read = c.how == Zbar ? zbar : zxing;
            // An unread picture compares as "(unread)", so the failure tells it from one read
            // wrongly.
            EXPECT_EQ(plain(read.value(drawn[i].file, QStringLiteral("(unread)"))), c.expected)
                << c.type << " in " << drawn[i].file.toStdString();
            continue;
        }
        if (c.how != Dump)
            continue;
        const DrawnCase &d = drawn[i];
        const QStringList rows = zintDump(c.expected, c.data);
        ASSERT_FALSE(rows.isEmpty()) << c.type;
        QImage img(d.file);
        const bool matrix = isMatrixFamily(d.family);
        QStringList got;
        // The grid sampled is zint's own. Columns that only pad a dump row fall on the white
        // margin, or past the picture, and read as "0" like the padding itself.
        for (int r = 0; r < rows.size(); ++r) {
            int y = 0;
            if (matrix) {
                // The middle of the cell: row 3 is 40 + 12 + 2 = 54, within dots 52 to 55.
                y = kMargin + r * kMatrixDots + kMatrixDots / 2;
            } else {
                const int area = d.barsBottom - d.barsTop;
                // The middle of row r when the rows share the height equally. With 150 dots and
                // two rows the offsets are 150 / 4 = 37 and 450 / 4 = 112, giving y 77 and 152.
                y = d.barsTop + int((2 * r + 1) * area / (2 * rows.size()));
            }
            QString bits;
            for (int col = 0; col < rows[r].size(); ++col) {
                const int x = kMargin + col * (matrix ? kMatrixDots : kLinearDots) + kLinearDots / 2;
                bits += (x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 128) ? QLatin1Char('1')
                                                                                             : QLatin1Char('0');
            }
            got << bits;
        }
        EXPECT_EQ(got, rows) << c.type;
    }
}

// The symbol is zint's own modules as a value: every module row, run by run,
// is the row `zint --dump` prints for the same data, with the light room an
// EAN keeps for its first digit at the sides; stacked and matrix symbols
// keep every row and the shape they are drawn in.
TEST(Symbologies, SymbolRowsAreTheEncodersModules)
{
    // A rows or columns of 0 means the case does not fix that number, and only the comparison with
    // the dump applies. room is the count of light modules expected on each side of a row.
    struct Case {
        const char *type, *data, *humans, *options;
        Shape shape;
        int rows, columns, room;
    } cases[] = {
        {"Code 128", "HX-128", "1", "-b CODE128", Shape::Linear, 1, 101, 0},
        {"EAN 13", "400638133393", "1", "-b EANX", Shape::Linear, 1, 95, 9},
        {"QRCode", "HALVEX", "", "-b QRCODE", Shape::Matrix, 21, 21, 0},
        {"PDF417", "HALVEX PDF417", "1", "-b PDF417", Shape::Stacked, 0, 0, 0},
        {"Postnet", "12345", "1", "-b POSTNET", Shape::Stacked, 2, 0, 0},
        {"Databar 14 Stacked", "1234567890123", "1", "-b DBAR_STK", Shape::DataBar, 0, 50, 0},
    };
    for (const Case &c : cases) {
        const Symbol s = makecode(c.type, c.data, c.humans);
        ASSERT_FALSE(s.isEmpty()) << c.type << ": " << s.fault.toStdString();
        EXPECT_EQ(s.shape, c.shape) << c.type;
        const QStringList dump = zintDump(c.options, c.data);
        ASSERT_FALSE(dump.isEmpty()) << c.type;
        EXPECT_EQ(s.rows.size(), dump.size()) << c.type;
        if (c.rows > 0)
            EXPECT_EQ(s.rows.size(), c.rows) << c.type;
        if (c.columns > 0)
            EXPECT_EQ(s.columns, c.columns) << c.type;
        // The row counts were only expected to match, not asserted, so the shorter one bounds the
        // loop.
        for (qsizetype r = 0; r < qMin(s.rows.size(), dump.size()); ++r) {
            QString bits;
            for (const barcodes::Run &run : s.rows[r]) {
                EXPECT_GT(run.modules, 0) << c.type;
                bits += QString(run.modules, run.dark ? QLatin1Char('1') : QLatin1Char('0'));
            }
            // the dump pads its rows to whole bytes
            const QString room(c.room, QLatin1Char('0'));
            // columns leaves out the room at the sides: an EAN 13 row has 9 + 95 + 9 = 113 modules
            // in its runs, while columns is 95.
            const QString zint = dump[r].left(s.columns);
            EXPECT_EQ(bits, room + zint + room) << c.type << " row " << r;
            // What is cut off must be padding alone; a dark module there would mean that columns
            // is too small.
            EXPECT_FALSE(dump[r].mid(s.columns).contains(QLatin1Char('1'))) << c.type << " row " << r;
        }
    }
    // Code 128's start character B and its stop's last bar, as widths.
    const Symbol code = makecode("Code 128", "HX-128", "1");
    // Six runs are one Code 128 character, 2 + 1 + 1 + 2 + 1 + 4 = 11 modules.
    const ModuleRow start = code.rows.first().mid(0, 6);
    EXPECT_EQ(start, (ModuleRow{{2, true}, {1, false}, {1, true}, {2, false}, {1, true}, {4, false}}));
    EXPECT_EQ(code.rows.first().last(), (barcodes::Run{2, true}));
    EXPECT_EQ(code.text, QStringLiteral("HX-128"));
    EXPECT_EQ(code.caption, QStringLiteral("HX-128"));
    EXPECT_TRUE(code.captionGroups.isEmpty());
    // EAN-13: the digits in three groups, the guards marked, the text below.
    const Symbol ean = makecode("EAN 13", "400638133393", "1");
    // Twelve digits went in; the thirteenth is the check digit, 20 + 3 * 23 = 89, which needs 1 to
    // reach 90.
    EXPECT_EQ(ean.caption, QStringLiteral("4006381333931"));
    // Asserted, as the lines below index the groups. They split the 13 digits into 1, 6 and 6.
    ASSERT_EQ(ean.captionGroups.size(), 3);
    EXPECT_EQ(ean.captionGroups[0], (TextGroup{0, 1, -1, 0, 7}));
    EXPECT_EQ(ean.captionGroups[1].from, 1);
    EXPECT_EQ(ean.captionGroups[2].count, 6);
    // Only the dark bars are marked, two each at the left, the centre and the right.
    int guards = 0;
    for (const barcodes::Run &run : ean.rows.first())
        guards += run.guard;
    EXPECT_EQ(guards, 6);
    // afterRun is an index into the runs of the row, light ones included, not a count of bars.
    EXPECT_TRUE(ean.rows.first()[ean.captionGroups[1].afterRun].guard);
    EXPECT_FALSE(ean.captionAbove);
    EXPECT_TRUE(makecode("WHS PreMark", "(91) 1234 5", "1").captionAbove);
}

// A value longer than its code holds is never cut to the code's length:
// that printed another number (an M&S 7A's first seven digits of a longer
// one, an EAN 13's first twelve) under a label nobody could tell from the
// right one. Each kind either refuses it, saying so, or carries it whole,
// as the reader finds.
TEST(Symbologies, AValueLongerThanItsCodeIsRefusedOrCarriedWhole)
{
    const QString tooLong = QStringLiteral("Input too long (%1 character maximum)");
    // This list hides the function cases() inside the test. The length is judged on the digits
    // left after punctuation: the ISBN row has 14 against 13, the ISSN row 9 against 8. The two
    // M&S rows of eight digits are taken as seven and a check digit; 1234567 gives 0, so a final 8
    // is refused and a final 0 is drawn.
    const QList<Case> cases = {
        {"M&S 7A", "123456789", Fault, tooLong.arg(7)},
        {"M&S 7B", "12345678", Fault, QStringLiteral("Invalid check digit '8', expecting '0'")},
        {"M&S 7C", "12345670", Zbar, "12345670"},
        {"EAN 13", "12345678901234567890", Fault, tooLong.arg(13)},
        {"ISBN 13", "978-0-306-40615-71", Fault, tooLong.arg(13)},
        {"EAN 8", "123456789", Fault, tooLong.arg(8)},
        {"UPC A", "12345678901234", Fault, tooLong.arg(12)},
        {"ISSN", "0317-84712", Fault, tooLong.arg(8)},
        {"SSCC 18", "1234567890123456789", Fault, tooLong.arg(17)},
        {"PZN 7", "123456789", Fault, tooLong.arg(7)},
        {"PZN 8", "123456789", Fault, ""},
        {"Databar 14", "123456789012345", Fault, ""},
        {"Codabar", "12345678901234567890", Zbar, "A12345678901234567890A"},
        {"Code 39", "HALVEX 1234567890123456", Zbar, "HALVEX 1234567890123456"},
        {"Code 93", "HALVEX-1234567890123456", Zbar, "HALVEX-1234567890123456"},
        {"Code 128", "ITEM-12345678901234567890", Zbar, "ITEM-12345678901234567890"},
        {"ITF No Check Digit", "12345678901234567890", Zbar, "12345678901234567890"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QHash<QString, QString> files; // file -> what the reader must find in it
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const Symbol symbol = makecode(c.type, c.data, c.humans);
        if (c.how == Fault) {
            EXPECT_TRUE(symbol.isEmpty()) << c.type << " " << c.data.toStdString();
            EXPECT_FALSE(symbol.fault.isEmpty()) << c.type << " " << c.data.toStdString();
            if (!c.expected.isEmpty())
                EXPECT_EQ(symbol.fault, c.expected) << c.type << " " << c.data.toStdString();
            continue;
        }
        ASSERT_FALSE(symbol.isEmpty()) << c.type << ": " << symbol.fault.toStdString();
        // Not cropped: the white canvas around the symbol serves as its quiet zone. The cases that
        // reach this point are all linear, so the linear module fits them.
        QImage img(3000, 300, QImage::Format_Grayscale8);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            drawcode(p, symbol,
                     {.x = kMargin, .y = kMargin, .size = 250, .height = 60, .showText = false,
                      .module = -kLinearDots, .scaler = 300.0 / 72.0});
        }
        // The name carries the case's index, which the last loop reads back to name the failing
        // type, as a QHash is walked in no set order.
        const QString file = dir.filePath(QStringLiteral("%1.png").arg(i));
        ASSERT_TRUE(img.save(file));
        files.insert(file, c.expected);
    }
    const QHash<QString, QString> read = zbarRead(files.keys());
    // Compared as read, without plain(): none of these cases holds a GS1 separator.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        EXPECT_EQ(read.value(it.key(), QStringLiteral("(unread)")), it.value())
            << cases[QFileInfo(it.key()).baseName().toInt()].type;
}
