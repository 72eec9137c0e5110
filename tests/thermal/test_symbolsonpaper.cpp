// Every symbology of the alias table, and the names it stands for, on one
// layout printed the way the program prints: bench/printrun to a PDF (read
// at 300 dpi through pdftoppm) and to a thermal printer's raw queue as a
// label picture (the dots of the job's graphic). Each symbol decodes with its
// data in zbarimg or ZXingReader (a GS1 128 record value's bar separating
// its fields too), and no symbol reaches past the frame its element gives
// it. The two MSI names (Belgium) no reader here decodes; the encoder's own
// test compares their modules with zint. The symbologies a label printer
// draws itself are printed in each printer language's own commands too,
// and keep within their frames there.
#include "support/cupsjobs.h"
#include "support/testutil.h"
#include "zplread.h"

#include <QDir>
#include <QRegularExpression>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The GS1 check digit of a run of digits (weights 3 and 1 from the right).
QString withCheck(const QString &digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits.at(digits.size() - 1 - i).digitValue() * (i % 2 == 0 ? 3 : 1);
    return digits + QString::number((10 - sum % 10) % 10);
}

struct Symbol {
    const char *type;
    QString data;      // a literal, or a data text reading the record
    QStringList reads; // what a reader may give for it (GS1 separators left out)
};

// The layout's one record: a GS1 element string whose fields a bar
// separates, as a record holds it.
const QByteArray kRecord = "0195012345678903|10XY2\r\n";

QList<Symbol> symbols()
{
    return {
        {"ITF", "1234567890123", {"12345678901231"}},
        {"ITF 14", "4006381333932", {withCheck("4006381333932")}},
        {"GS1 14", "9501234567890", {withCheck("9501234567890")}},
        {"EAN 128", "(01)12345678901231(10)AB1", {"011234567890123110AB1"}},
        {"GS1 128", "(01)95012345678903(10)XY2", {"019501234567890310XY2"}},
        {"EAN 13", "4006381333931", {"4006381333931"}},
        {"GS1 13", "978030640615", {"9780306406157"}},
        {"JAN 13", "4912345678904", {"4912345678904"}},
        {"EAN 8", "1234567", {"12345670"}},
        {"GS1 8", "9638507", {withCheck("9638507")}},
        {"UPC A", "01234567890", {"012345678905", "0012345678905"}},
        {"GS1 12", "03600029145", {withCheck("03600029145"), "0" + withCheck("03600029145")}},
        {"Code 128", "HX-128-a", {"HX-128-a"}},
        {"QRCode", "HALVEX QR", {"HALVEX QR"}},
        {"Datamatrix", "HALVEX DM", {"HALVEX DM"}},
        {"GS1 128", "~CSV Column Item 1~", {"019501234567890310XY2"}},
    };
}

bool isMatrix(const Symbol &s) { return QByteArray(s.type) == "QRCode" || QByteArray(s.type) == "Datamatrix"; }

// Two columns of symbols on one label 200 mm wide: each element's frame is
// 90 mm from its X (or the narrow frame, in which an ITF symbol and its
// caption at the element's size would not fit), the element 16 mm high.
constexpr int kLabelWidth = 200, kLabelHeight = 200, kFrame = 90, kNarrowFrame = 40, kRow = 24, kHeight = 16;

QByteArray layoutText(int frame = kFrame, const QList<Symbol> &list = symbols(), int labelHeight = kLabelHeight)
{
    QByteArray text = "<Label|T=0|L=0|A=1|D=1|W=" + QByteArray::number(kLabelWidth) + "|H=" + QByteArray::number(labelHeight) +
                      "||~|PW=" + QByteArray::number(kLabelWidth) + "|PH=" + QByteArray::number(labelHeight) +
                      "|False|>\r<Vers=0>\r<Title=Symbols>\r<Header=0>\r</Header>\r";
    for (int i = 0; i < list.size(); ++i) {
        const int x = 5 + (i % 2) * 100, y = 4 + (i / 2) * kRow;
        const bool matrix = isMatrix(list[i]);
        text += "<Barcode|X=" + QByteArray::number(x) + "|Y=" + QByteArray::number(y) + "|W=100|H=" + QByteArray::number(kHeight) + "|Data=" +
                (list[i].data.startsWith(QLatin1Char('~')) ? list[i].data.toUtf8() : "\"" + list[i].data.toUtf8() + "\"") + "|Type=" + list[i].type + "|Width=" + QByteArray::number(frame) +
                "|Align=Left|Item=100|Humans=" + (matrix ? "" : "1") + "|>\r";
    }
    return text + "<Footer=0>\r</Footer>\r";
}

// What the readers decode in a picture, GS1 separators and symbology
// prefixes left out.
QStringList decoded(const QString &picture)
{
    QStringList out;
    auto add = [&out](QString s) {
        s.remove(QChar(0x1d));
        s.remove(QStringLiteral("<GS>"));
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    };
    QByteArray zbar;
    testutil::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), picture}, &zbar);
    for (const QByteArray &line : zbar.split('\n'))
        add(QString::fromUtf8(line));
    QByteArray zxing;
    testutil::run(QStringLiteral("ZXingReader"), {QStringLiteral("-1"), picture}, &zxing);
    for (const QByteArray &line : zxing.split('\n')) {
        const QString l = QString::fromUtf8(line);
        const qsizetype q = l.indexOf(QLatin1Char('"'));
        if (q >= 0 && l.endsWith(QLatin1Char('"')))
            add(l.mid(q + 1, l.size() - q - 2));
    }
    return out;
}

// The symbols a picture does not give back, by type: each element's part
// of the picture (its frame and a margin of white around it) read alone.
QStringList missing(const QString &picture, double dotsPerMm, const QString &folder, int frame = kFrame,
                    const QList<Symbol> &list = symbols())
{
    const QImage image(picture);
    QStringList out;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].reads.isEmpty()) // a symbol no reader here is given
            continue;
        const int x = 5 + (i % 2) * 100, y = 4 + (i / 2) * kRow;
        QRect part(int((x - 4) * dotsPerMm), int((y - 3) * dotsPerMm), int((frame + 8) * dotsPerMm),
                   int((kRow - 1) * dotsPerMm));
        // A small square symbol is read from its own dots and a margin of
        // 2 mm: ZXing misses one in a wide white field.
        if (isMatrix(list[i])) {
            QRect dark;
            for (int py = part.top(); py <= part.bottom() && py < image.height(); ++py)
                for (int px = part.left(); px <= part.right() && px < image.width(); ++px)
                    if (qGray(image.pixel(px, py)) < 128)
                        dark |= QRect(px, py, 1, 1);
            const int m = int(2 * dotsPerMm);
            part = dark.adjusted(-m, -m, m, m);
        }
        const QString file = QDir(folder).filePath(QStringLiteral("symbol-%1.png").arg(i));
        if (!image.copy(part).save(file)) {
            out << QString::fromLatin1(list[i].type) + " (not cut out)";
            continue;
        }
        const QStringList got = decoded(file);
        bool found = false;
        for (const QString &r : list[i].reads)
            found |= got.contains(r);
        if (!found)
            out << QString::fromLatin1(list[i].type) + " (read: " + got.join(QLatin1Char('/')) + ")";
    }
    return out;
}

// The elements (by type) whose dark dots reach past their frame: in each
// element's band of rows, a dark dot right of its X + frame and left of the
// next column.
QStringList overflowing(const QImage &image, double dotsPerMm, int frame = kFrame, const QList<Symbol> &list = symbols())
{
    QStringList out;
    for (int i = 0; i < list.size(); ++i) {
        const int x = 5 + (i % 2) * 100, y = 4 + (i / 2) * kRow;
        const int from = int((x + frame + 1) * dotsPerMm), to = int(qMin(x + 99, kLabelWidth) * dotsPerMm);
        bool over = false;
        for (int py = int(y * dotsPerMm); py < int((y + kHeight) * dotsPerMm) && py < image.height() && !over; ++py)
            for (int px = from; px < to && px < image.width() && !over; ++px)
                over = qGray(image.pixel(px, py)) < 128;
        if (over)
            out << QString::fromLatin1(list[i].type);
    }
    return out;
}

// The symbologies the label printers draw with their own barcode commands,
// each in a frame of kCommandFrame mm: narrower than the symbol at its
// element's narrow bar of 4 dots (EAN 8's fits as it is). With each, what
// the printer encodes for the data (ITF's leading zero, EAN's check digit
// made by the printer) as zint names and takes it, and whether its bars are
// narrow and wide elements rather than modules.
struct CommandSymbol {
    Symbol symbol;
    const char *zint;
    QString encoded;
    bool twoWidths;
};

QList<CommandSymbol> commandSymbols()
{
    return {
        {{"Code 39", "HX39-A", {"HX39-A"}}, "CODE39", "HX39-A", true},
        {{"Code 93", "HX-93", {"HX-93"}}, "CODE93", "HX-93", false},
        {{"Code 128", "HX-128-a", {"HX-128-a"}}, "CODE128", "HX-128-a", false},
        {{"EAN 13", "4006381333931", {"4006381333931"}}, "EANX", "400638133393", false},
        // Short EAN data is filled with zeros on the right, on paper and in
        // the printer's commands alike.
        {{"EAN 13", "400638", {withCheck("400638000000")}}, "EANX", "400638000000", false},
        {{"EAN 8", "1234567", {"12345670"}}, "EANX", "1234567", false},
        {{"UPC A", "01234567890", {"012345678905", "0012345678905"}}, "UPCA", "01234567890", false},
        // ITF carries the check digit the picture adds (and the printer's
        // leading zero for an odd count of digits with it); "ITF No Check
        // Digit" carries the digits alone.
        {{"ITF", "1234567890123", {"12345678901231"}}, "C25INTER", "12345678901231", true},
        {{"ITF", "1234-5678 9012", {withCheck("0123456789012")}}, "C25INTER", withCheck("0123456789012"), true},
        // A carton's GTIN-14 typed whole as "ITF 14": its own check digit
        // goes, and the printer gets the 14 digits the picture draws.
        {{"ITF 14", "15012345678907", {"15012345678907"}}, "C25INTER", "15012345678907", true},
        {{"ITF No Check Digit", "123456789012", {"123456789012"}}, "C25INTER", "123456789012", true},
    };
}

QList<Symbol> plainSymbols(const QList<CommandSymbol> &list)
{
    QList<Symbol> out;
    for (const CommandSymbol &c : list)
        out << c.symbol;
    return out;
}

constexpr int kCommandFrame = 40, kCommandLabelHeight = 148;

// zint's module row of the data as runs of one colour, dark first (its
// dump: hexadecimal digits of four modules, the last padded with light).
QList<int> zintRuns(const char *symbology, const QString &data)
{
    QByteArray dump;
    if (testutil::run(QStringLiteral("zint"), {QStringLiteral("--dump"), QStringLiteral("-b"), QString::fromLatin1(symbology),
                                               QStringLiteral("-d"), data},
                      &dump) != 0)
        return {};
    QByteArray bits;
    for (const char c : dump.trimmed()) {
        bool ok = false;
        const int v = QByteArray(1, c).toInt(&ok, 16);
        if (ok)
            for (int b = 3; b >= 0; --b)
                bits += (v >> b) & 1 ? '1' : '0';
    }
    while (bits.endsWith('0'))
        bits.chop(1);
    QList<int> runs;
    for (qsizetype i = 0; i < bits.size();) {
        qsizetype j = i;
        while (j < bits.size() && bits[j] == bits[i])
            ++j;
        runs << int(j - i);
        i = j;
    }
    return runs;
}

// The dots across those bars at the narrow and wide bar a command sets:
// for a symbology of two widths a run of one module is a narrow element
// and a longer one a wide element; otherwise each module is a narrow bar.
qint64 dotsAcross(const QList<int> &runs, bool twoWidths, int narrow, int wide)
{
    qint64 dots = 0;
    for (const int r : runs)
        dots += twoWidths ? (r == 1 ? narrow : wide) : qint64(r) * narrow;
    return dots;
}

// A barcode command of a job: its data and the narrow and wide bar it sets.
struct SentBarcode {
    QString data;
    int narrow = 0, wide = 0;
};

// The barcode commands of a job in the make's language (EPL2, EZPL, DPL,
// ZPL, whose ^BY sets a wide bar of two narrow ones; Intermec IPL, whose
// wide bar is three narrow ones, the printer's own ratio, as the job sets
// only the narrow bar).
QList<SentBarcode> sentBarcodes(const QByteArray &job, const QString &make)
{
    static const QRegularExpression epl2(QStringLiteral(R"re(^B\d+,\d+,\d+,[^,]*,(\d+),(\d+),\d+,[BN],"(.*)"$)re"));
    static const QRegularExpression ezpl(QStringLiteral(R"re(^B[A-Z0-9]+,\d+,\d+,(\d+),(\d+),-?\d+,\d+,[01],(.*)$)re"));
    static const QRegularExpression dpl(QStringLiteral(R"re(^[1-4][A-Za-z]([0-9A-O])([0-9A-O])\d{3}.{4}\d{4}(.*)$)re"));
    static const QRegularExpression ipl(QStringLiteral(R"re(;d3,([^;]*);i[01];h\d+;w(\d+);)re"));
    static const QRegularExpression zpl(QStringLiteral(R"re(\^BY(\d+),2\^FO\d+,\d+\^B[^^]*\^FH\^FD([^^]*)\^FS)re"));
    auto width = [](const QString &c) { return c.at(0).isDigit() ? c.toInt() : 10 + (c.at(0).unicode() - 'A'); };
    QList<SentBarcode> out;
    const QString text = QString::fromLatin1(job);
    if (make == QLatin1String("Zebra")) {
        for (auto it = zpl.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            out << SentBarcode{m.captured(2), m.captured(1).toInt(), 2 * m.captured(1).toInt()};
        }
        return out;
    }
    if (make == QLatin1String("Intermec IPL")) {
        for (auto it = ipl.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            out << SentBarcode{m.captured(1), m.captured(2).toInt(), 3 * m.captured(2).toInt()};
        }
        return out;
    }
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]+"));
    for (const QString &line : text.split(lineEnds, Qt::SkipEmptyParts)) {
        QRegularExpressionMatch m;
        if (make == QLatin1String("Intermec C4") && (m = epl2.match(line)).hasMatch())
            out << SentBarcode{m.captured(3), m.captured(1).toInt(), m.captured(2).toInt()};
        else if (make == QLatin1String("Korvane") && (m = ezpl.match(line)).hasMatch())
            out << SentBarcode{m.captured(3), m.captured(1).toInt(), m.captured(2).toInt()};
        else if (make == QLatin1String("Datamax") && (m = dpl.match(line)).hasMatch())
            out << SentBarcode{m.captured(3), width(m.captured(2)), width(m.captured(1))};
    }
    return out;
}

class SymbolsOnPaper : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *tool : {"pdftoppm", "zbarimg", "ZXingReader"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                HX_MISSING(std::string(tool) + " (poppler-utils, zbar-tools, zxing-cpp-tools)");
        if (!queue.open(QStringLiteral("hxraw")))
            HX_MISSING("the private cupsd with its raw queue hxraw");
        ASSERT_TRUE(home.isValid());
        layout = QDir(home.path()).filePath(QStringLiteral("Symbols"));
        ASSERT_TRUE(testutil::writeFile(layout, layoutText()));
        data = QDir(home.path()).filePath(QStringLiteral("record.csv"));
        ASSERT_TRUE(testutil::writeFile(data, kRecord));
    }
    // printrun with a home of its own (no support folder: the layout reads
    // its one record from a CSV file).
    void printrun(const QStringList &args)
    {
        QByteArray err;
        const int rc = printrunStatus(args, &err);
        ASSERT_EQ(rc, 0) << err.toStdString();
    }
    int printrunStatus(const QStringList &args, QByteArray *err)
    {
        const QByteArray xdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        const int rc = testutil::run(QStringLiteral(HX_PRINTRUN), QStringList{QStringLiteral("--layout"), layout, QStringLiteral("--data"), data} + args,
                                     nullptr, err);
        qputenv("XDG_DATA_HOME", xdg);
        return rc;
    }
    // The layout printed in the printer's own commands of the make, 203 dpi.
    QByteArray nativeJob(const char *make)
    {
        printrun({QStringLiteral("--thermal"), QStringLiteral("hxraw"), QStringLiteral("--native"), QStringLiteral("--make"),
                  QString::fromLatin1(make)});
        return queue.nextJob();
    }
    QString file(const QString &name) const { return QDir(home.path()).filePath(name); }

    QTemporaryDir home;
    QString layout, data;
    testutil::CupsQueue queue;
};

TEST_F(SymbolsOnPaper, EverySymbolDecodesWithinItsFrameFromThePdf)
{
    const QString pdf = file(QStringLiteral("symbols.pdf"));
    printrun({QStringLiteral("--output"), pdf});
    ASSERT_EQ(testutil::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                                          file(QStringLiteral("page"))}),
              0);
    const QString png = file(QStringLiteral("page.png"));
    EXPECT_EQ(missing(png, 300 / 25.4, home.path()).join(", ").toStdString(), "");
    EXPECT_EQ(overflowing(QImage(png), 300 / 25.4).join(", ").toStdString(), "");
}

TEST_F(SymbolsOnPaper, EverySymbolDecodesWithinItsFrameFromTheThermalPicture)
{
    printrun({QStringLiteral("--thermal"), QStringLiteral("hxraw")});
    const QByteArray job = queue.nextJob();
    const QList<Download> graphics = downloads(job);
    ASSERT_EQ(graphics.size(), 1) << job.left(400).toStdString();
    // The label picture as the printer gets it, 8 dots a millimetre.
    QString why;
    const QImage label = graphicPicture(graphics[0], &why);
    ASSERT_FALSE(label.isNull()) << why.toStdString();
    const QString png = file(QStringLiteral("label.png"));
    ASSERT_TRUE(label.save(png));
    EXPECT_EQ(missing(png, 8, home.path()).join(", ").toStdString(), "");
    EXPECT_EQ(overflowing(label, 8).join(", ").toStdString(), "");
}

// Frames narrower than the symbols at their element's size: each symbol is
// made smaller to keep within its frame, bars and caption (ITF's caption,
// twice the size, among them), on the PDF, where each still decodes, and
// in the thermal printer's label picture.
TEST_F(SymbolsOnPaper, EverySymbolKeepsWithinANarrowFrameOnThePdfAndTheThermalPicture)
{
    ASSERT_TRUE(testutil::writeFile(layout, layoutText(kNarrowFrame)));
    const QString pdf = file(QStringLiteral("narrow.pdf"));
    printrun({QStringLiteral("--output"), pdf});
    ASSERT_EQ(testutil::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-gray"),
                                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                                          file(QStringLiteral("narrow"))}),
              0);
    const QString png = file(QStringLiteral("narrow.png"));
    EXPECT_EQ(missing(png, 600 / 25.4, home.path(), kNarrowFrame).join(", ").toStdString(), "");
    EXPECT_EQ(overflowing(QImage(png), 600 / 25.4, kNarrowFrame).join(", ").toStdString(), "");

    printrun({QStringLiteral("--thermal"), QStringLiteral("hxraw")});
    const QByteArray job = queue.nextJob();
    const QList<Download> graphics = downloads(job);
    ASSERT_EQ(graphics.size(), 1) << job.left(400).toStdString();
    QString why;
    const QImage label = graphicPicture(graphics[0], &why);
    ASSERT_FALSE(label.isNull()) << why.toStdString();
    EXPECT_EQ(overflowing(label, 8, kNarrowFrame).join(", ").toStdString(), "");
}

// The printers' own barcode commands fit their bars to the element: each
// symbology, in a frame narrower than it at its element's narrow bar, is
// printed with the widest narrow bar at which it keeps within the frame, and
// with the number the same layout's PDF decodes to (ITF's check digit,
// EAN's zeros). The ZPL job is drawn by the ZPL renderer, where each symbol
// decodes to it and none reaches past its frame; in the other languages each
// command carries the digits the printer encodes, and the bars it sets
// (zint's modules of those digits at the command's narrow and wide bar) are
// within the frame.
TEST_F(SymbolsOnPaper, ThePrintersOwnBarcodeCommandsKeepWithinTheirFrames)
{
    if (!zplRendererInstalled())
        HX_MISSING("zpl-renderer-js (npm ci in tests/thermal/zpl)");
    if (QStandardPaths::findExecutable(QStringLiteral("zint")).isEmpty())
        HX_MISSING("zint (zint)");
    const QList<CommandSymbol> list = commandSymbols();
    const QList<Symbol> plain = plainSymbols(list);
    ASSERT_TRUE(testutil::writeFile(layout, layoutText(kCommandFrame, plain, kCommandLabelHeight)));

    // The same layout on paper: each symbol decodes to the digits the table
    // gives, which the printers' commands must carry too.
    const QString pdf = file(QStringLiteral("commands.pdf"));
    printrun({QStringLiteral("--output"), pdf});
    ASSERT_EQ(testutil::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-gray"),
                                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                                          file(QStringLiteral("commands"))}),
              0);
    EXPECT_EQ(missing(file(QStringLiteral("commands.png")), 600 / 25.4, home.path(), kCommandFrame, plain).join(", ").toStdString(), "");

    QByteArray zpl = nativeJob("Zebra");
    ASSERT_TRUE(zpl.startsWith("^XA")) << zpl.left(200).toStdString();
    QByteArray rendered, err;
    const QString out = file(QStringLiteral("zpl"));
    ASSERT_EQ(renderZpl(zpl, file(QStringLiteral("job.zpl")), out, kLabelWidth, kCommandLabelHeight, &rendered, &err), 0)
        << err.toStdString();
    const QString png = out + QStringLiteral("/label-0.png");
    // The renderer draws ZPL's Code 39, Code 128, EAN 13 and ITF; its Code
    // 93, EAN 8 and UPC-A come out as their text, and are measured below.
    QList<Symbol> drawn;
    for (const Symbol &s : plain)
        drawn << (QStringList{"Code 93", "EAN 8", "UPC A"}.contains(QString::fromLatin1(s.type)) ? Symbol{s.type, s.data, {}} : s);
    EXPECT_EQ(missing(png, 8, home.path(), kCommandFrame, drawn).join(", ").toStdString(), "") << zpl.toStdString();
    EXPECT_EQ(overflowing(QImage(png), 8, kCommandFrame, plain).join(", ").toStdString(), "") << zpl.toStdString();

    for (const char *make : {"Zebra", "Intermec C4", "Korvane", "Datamax", "Intermec IPL"}) {
        const QByteArray job = make == QByteArray("Zebra") ? zpl : nativeJob(make);
        const QList<SentBarcode> sent = sentBarcodes(job, QString::fromLatin1(make));
        EXPECT_EQ(sent.size(), list.size()) << make << "\n" << job.toStdString();
        for (const CommandSymbol &c : list) {
            // The digits the printer encodes from a command's data: an ITF
            // of an odd count takes a leading zero.
            const bool itf = QByteArray(c.symbol.type).startsWith("ITF");
            auto encodes = [itf](const SentBarcode &b) { return itf && b.data.size() % 2 == 1 ? "0" + b.data : b.data; };
            const auto it = std::find_if(sent.begin(), sent.end(), [&](const SentBarcode &b) { return encodes(b) == c.encoded; });
            ASSERT_NE(it, sent.end()) << make << " " << c.symbol.type << " " << c.symbol.data.toStdString() << " is not sent as "
                                      << c.encoded.toStdString() << "\n" << job.toStdString();
            if (itf)
                EXPECT_TRUE(c.symbol.reads.contains(encodes(*it))) << make << " " << encodes(*it).toStdString();

            const QList<int> runs = zintRuns(c.zint, c.encoded);
            ASSERT_FALSE(runs.isEmpty()) << c.zint;
            EXPECT_GE(it->narrow, 1) << make << " " << c.symbol.type;
            EXPECT_LE(dotsAcross(runs, c.twoWidths, it->narrow, it->wide), kCommandFrame * 8)
                << make << " " << c.symbol.type << " narrow " << it->narrow << " wide " << it->wide;
            // A symbol that fits at its element's narrow bar keeps it (DPL
            // writes half the element's).
            if (QByteArray(c.symbol.type) == "EAN 8")
                EXPECT_EQ(it->narrow, make == QByteArray("Datamax") ? 2 : 4) << make;
        }
    }
}

// A symbol wider than its element even at one dot a bar is not sent to the
// printer in any language; the run says why.
TEST_F(SymbolsOnPaper, APrintersOwnBarcodeWiderThanItsFrameAtOneDotIsRefused)
{
    const QList<Symbol> one = {{"Code 128", "HX-128-a", {"HX-128-a"}}};
    ASSERT_TRUE(testutil::writeFile(layout, layoutText(10, one, 30)));
    for (const char *make : {"Zebra", "Intermec C4", "Korvane", "Datamax", "Intermec IPL"}) {
        QByteArray err;
        EXPECT_NE(printrunStatus({QStringLiteral("--thermal"), QStringLiteral("hxraw"), QStringLiteral("--native"),
                                  QStringLiteral("--make"), QString::fromLatin1(make)},
                                 &err),
                  0)
            << make;
        EXPECT_TRUE(err.contains("wider than its element")) << make << " " << err.toStdString();
        const QByteArray job = queue.nextJob();
        EXPECT_FALSE(job.contains("HX-128-a")) << make << "\n" << job.toStdString();
    }
}

} // namespace
