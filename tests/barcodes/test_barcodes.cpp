// The barcode module on its own: check digits, the symbology table's
// preparation and codes, faults and bad input, and the drawing rules measured
// on a QImage.
#include "app/App.h"
#include "state/checkdigits.h"
#include "state/runstate.h"
#include "barcodes/barcodes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace barcodes;

namespace {

QString lastLine(const QByteArray &p)
{
    return QString::fromUtf8(p.mid(p.lastIndexOf('\r') + 1));
}

struct Canvas {
    QImage img{1200, 400, QImage::Format_RGB32};
    Canvas() { img.fill(Qt::white); }
    bool dark(int x, int y) const { return qGray(img.pixel(x, y)) < 128; }
    // The lowest dark pixel of column x, -1 when none.
    int lowest(int x) const
    {
        for (int y = img.height() - 1; y >= 0; --y)
            if (dark(x, y))
                return y;
        return -1;
    }
};

double draw(Canvas &c, const QByteArray &pattern, int module, double size = 0, int height = 20,
            const QString &humans = QStringLiteral("0"), bool recordHeight = false)
{
    QPainter p(&c.img);
    return drawcode(p, pattern, 10, 10, size, height, humans, 0, QString(), module, 0, 0, recordHeight);
}

class Barcodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        parselabels::scaler = 203.0 / 72.0;
        parselabels::thermalout = parselabels::gthermal = 0;
        parselabels::onscreen = false;
        parselabels::barcodeinst = false;
        parselabels::gBarHei = 0;
        parselabels::ghei = 0;
    }
};

} // namespace

TEST(CheckDigits, Table)
{
    struct Case {
        QString got, want;
    } cases[] = {
        {calcheck("629104150021"), "6291041500213"},
        {calcheck("400638133393"), "4006381333931"},
        {calcheck(""), "0"},
        {calcheck("A1"), calcheck("01").replace(0, 2, "A1")},
        {isbncheck("9780306406157"), "0306406152"},
        {isbncheck("9780804429573"), "080442957X"},
        {isbncheck("9780000000002"), "0000000000"}, // weighted sum 0: k = 11 gives "0"
        {WHSCheckDigit("(91) 1234 5", 0), "91123457"},
        {WHSCheckDigit("(91) 1234 5", 1), "(91) 1234 5 7"},
        {WHSCheckDigit("91", 0), "910"},
        {btrim("<12;34:>"), ">1234<"},
        {setlen("42", 5), "00042"},
        {setlen("123456", 4), "3456"},
        {setlen("", 3), "000"},
        {setlen("123", 0), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST_F(Barcodes, PreparationAndCodes)
{
    struct Case {
        const char *type;
        QString data;
        int family, variant;
        QString text; // the last line, the human-readable text
    } cases[] = {
        {"EAN 13", "12345", 0, 0, "1234500000003"},
        {"ean 13", "1234567890128", 0, 0, "1234567890128"},
        {"EAN 13", "1234567890120", 0, 0, "1234567890128"}, // a wrong check digit is recomputed
        {"JAN 13", "12345", 0, 0, "1234500000003"},
        {"GS1 13", "12345", 0, 0, "1234500000003"},
        {"EAN 8", "1234567", 3, 0, "12345670"},
        {"GS1 8", "1234567", 3, 0, "12345670"},
        {"UPC A", "012345678905999", 10, 0, "012345678905"},
        {"GS1 12", "01234567890", 10, 0, "012345678905"},
        {"ISSN", "0317-8471", 2, 0, "9770317847001"},
        {"ISBN 13", "978-0-306-40615-7", 1, 0, "9780306406157"},
        {"ISMN", "979-0-2600-0043", 1, 2, "9790260000438"},
        {"ITF", "12-34 56", 4, 0, "01234565"},
        {"ITF 14", "12-34 56", 4, 0, "01234565"},
        {"GS1 14", "1234567890123", 4, 0, "12345678901231"},
        {"SSCC 18", "123", 7, 0, "(00)000000000000001236"},
        {"WHS PreMark", "(91) 1234 5", 5, 99, "(91) 1234 5 7"},
        {"EAN 128", "(01)12345678901231(10)AB1", 7, 0, "(01)12345678901231(10)AB1"},
        {"GS1 128", "0112345678901231|10AB1", 7, 0, "(01)12345678901231(10)AB1"},
        {"EAN 128", QString("011234567890123110AB1") + QChar(134) + "3103000123", 7, 0,
         "(01)12345678901231(10)AB1(3103)000123"},
        {"Belgium Pharmacode", "123456", 35, 1, ""},
        {"Databar 14 Expanded Stacked", "(01)12345678901231", 37, 6, ""},
        {"PZN 8", "1234562", 6, 14, ""},
        {"Datamatrix", "HALVEX", 38, 0, ""},
        {"Micro QRCode", "12345", 45, 0, ""},
    };
    for (const Case &c : cases) {
        const QByteArray p = makecode(c.type, c.data, 100, 10, 0, "1", 0);
        ASSERT_FALSE(p.isEmpty()) << c.type << " " << lastfault().toStdString();
        EXPECT_EQ(codenum, c.family) << c.type;
        EXPECT_EQ(variation, c.variant) << c.type;
        if (!c.text.isEmpty())
            EXPECT_EQ(lastLine(p), c.text) << c.type;
        EXPECT_TRUE(lastfault().isEmpty()) << c.type;
    }
    // The paired names of the older table each draw their own symbology.
    const char *pairs[][2] = {{"Telepen", "Code 2of5 A"}, {"Telepen CLSI Dynix", "Code 2of5 Matrix"}};
    for (auto &pair : pairs)
        EXPECT_NE(makecode(pair[0], "12345", 0, 0, 0, "1"), makecode(pair[1], "12345", 0, 0, 0, "1")) << pair[0];
}

TEST_F(Barcodes, BlankUnknownAndUnsupported)
{
    makecode("QRCode", "x", 0, 0, 0, "");
    ASSERT_EQ(codenum, 40);
    makecode("Belgium Pharmaceutical", "123", 0, 0, 0, "");
    ASSERT_EQ(variation, 1);
    EXPECT_TRUE(makecode("Code 128", "   ", 0, 0, 0, "1").isEmpty());
    EXPECT_EQ(codenum, 35);
    EXPECT_EQ(variation, 1);
    EXPECT_TRUE(makecode("Codeblock Z", "123", 0, 0, 0, "1").isEmpty());
    EXPECT_EQ(codenum, 35);
    EXPECT_EQ(variation, 0);
    EXPECT_TRUE(lastfault().isEmpty());
    for (const char *name : {"M&S BEL", "M&S SHOE", "m&s top bottom"}) {
        EXPECT_TRUE(makecode(name, "123", 0, 0, 0, "1").isEmpty());
        EXPECT_EQ(lastfault(), QStringLiteral("Symbology not supported: ") + name);
    }
    EXPECT_EQ(symbologyNames().size(), 72);
}

// Input the encoder cannot take comes back empty with the encoder's message;
// what it can take draws. Nothing crashes.
TEST_F(Barcodes, BadInput)
{
    const QString longText(10000, QLatin1Char('7'));
    const QString withNul = QStringLiteral("AB") + QChar(0) + QStringLiteral("CD");
    struct Case {
        const char *type;
        QString data;
        const char *humans;
        bool encodes;
    } cases[] = {
        {"Code 128", longText, "1", false},
        {"QRCode", longText, "", false},
        {"EAN 13", "12ab5", "1", false},
        {"EAN 128", "(99)12(01)123", "1", false},
        {"EAN 128", "(01)123", "1", false},
        {"Datamatrix", "HALVEX", "99X99", true},       // not a size: chosen by the encoder
        {"Datamatrix", "HALVEX", "abc", true},
        {"Datamatrix", longText.left(100), "10X10", false},
        {"QRCode", longText.left(100), "21X21", false},
        {"QRCode", "héllo wörld ✓", "", true},
        {"Code 128", "café", "1", true},
        {"Code 39", "café", "1", false},
        {"Code 128", withNul, "1", true},
        {"Postnet", "12a", "1", false},
    };
    Canvas canvas;
    for (const Case &c : cases) {
        const QByteArray p = makecode(c.type, c.data, 100, 10, 0, c.humans);
        EXPECT_EQ(!p.isEmpty(), c.encodes) << c.type << " " << c.data.left(20).toStdString();
        EXPECT_EQ(lastfault().isEmpty(), c.encodes) << c.type << " " << lastfault().toStdString();
        for (int module : {0, -3, 1000})
            draw(canvas, isMatrixFamily(codenum) ? p : widthstring(p), module, 100, 10, "1");
    }
    // Patterns that no encoder wrote.
    const QByteArray odd[] = {"", "\r", "abc", QByteArray(5000, '\x01'), QByteArray("\x01\x01\xff\r\r\r"),
                              QByteArray(300, '\x7f')};
    for (int family : {0, 3, 4, 5, 7, 10, 30, 33, 37, 38, 40}) {
        codenum = family;
        variation = family == 37 ? 6 : 0;
        for (const QByteArray &p : odd)
            for (int module : {0, -3, 1000})
                draw(canvas, p, module, 100, 10, "1", true);
    }
}

TEST_F(Barcodes, LinearElements)
{
    codenum = 5;
    variation = 0;
    Canvas c;
    EXPECT_EQ(draw(c, "\rtext", -3), 0);
    EXPECT_EQ(draw(c, "3\r", -3), draw(c, "\xfd\r", -3));
    EXPECT_EQ(draw(c, "3\r", -3), 9);
    EXPECT_EQ(draw(c, "o\x01o\r", -3), 3);
    // module -3: every module 3 dots whatever the scale
    parselabels::scaler = 600.0 / 72.0;
    EXPECT_EQ(draw(c, "\x02" "1\x01\r", -3), 12);
    // module 100: one point, two for ITF, four for thermal output
    parselabels::scaler = 2.0;
    EXPECT_EQ(draw(c, "\x01\r", 100), 2);
    codenum = 4;
    EXPECT_EQ(draw(c, "\x01\r", 100), 4);
    codenum = 5;
    parselabels::thermalout = 1;
    EXPECT_EQ(draw(c, "\x01\r", 100), 8);
    parselabels::gthermal = 2;
    EXPECT_EQ(draw(c, "\x01\r", 100), 2);
    parselabels::thermalout = 0;
    // a module that rounds to 0: nothing on the screen, one dot on a printer
    EXPECT_EQ(draw(c, "\x01\x01\r", 10), 2);
    parselabels::onscreen = true;
    EXPECT_EQ(draw(c, "\x01\x01\r", 10), 0);
}

// Where each bar of line 1 ends: guard bars ts / 2 above the bottom edge,
// the others ts above it, text shown or not; WHS PreMark bars start 2 ts
// below the top.
TEST_F(Barcodes, BarEndsAndGuards)
{
    parselabels::scaler = 300.0 / 72.0;
    const double size = 200; // ts 20
    const int height = 40;   // bottom edge 10 + int(40 * 2.8346) = 123
    const int bottom = 123;
    struct Case {
        const char *type, *data;
        QList<int> guards;
        int ts;
        int top;
    } cases[] = {
        {"EAN 13", "12345", {0, 1, 14, 15, 28, 29}, 20, 10},
        {"UPC A", "01234567890", {0, 1, 2, 3, 14, 15, 26, 27, 28, 29}, 20, 10},
        {"EAN 8", "1234567", {0, 1, 10, 11, 20, 21}, 20, 10},
        {"Code 128", "ITEM-1", {}, 20, 10},
        {"WHS PreMark", "(91) 1234 5", {}, 20, 10 + 40},
    };
    for (const Case &k : cases) {
        for (const char *humans : {"0", "1"}) {
            Canvas c;
            const QByteArray p = widthstring(makecode(k.type, k.data, 0, 0, 0, humans));
            QPainter painter(&c.img);
            drawcode(painter, p, 10, 10, size, height, humans, 0, QString(), -3, 0, 0, false);
            painter.end();
            int x = 10;
            int index = 0;
            for (char b : p.left(p.indexOf('\r'))) {
                const int e = (b >= 1 && b <= 5) ? b : (b >= '1' && b <= '5' ? -(b - '0') : 0);
                if (e > 0) {
                    const bool guard = k.guards.contains(index);
                    // the middle of the bar, clear of the ITF bearer box
                    const int mid = x + e * 3 / 2;
                    int low = bottom;
                    while (low > 10 && !c.dark(mid, low))
                        --low;
                    if (QByteArray(humans) == "0" || guard)
                        EXPECT_EQ(low, bottom - (guard ? k.ts / 2 : k.ts) - 1)
                            << k.type << " bar " << index << " text " << humans;
                    int high = 0;
                    while (high < bottom && !c.dark(mid, high))
                        ++high;
                    if (QByteArray(humans) == "0")
                        EXPECT_EQ(high, k.top) << k.type << " bar " << index;
                    ++index;
                }
                x += 3 * (e < 0 ? -e : e);
            }
            EXPECT_GT(index, 10) << k.type;
        }
    }
}

// The ITF bearer box is drawn with the text off; the text of a DataBar symbol
// aligned left starts at x.
TEST_F(Barcodes, BearerBoxAndDataBarText)
{
    parselabels::scaler = 300.0 / 72.0;
    Canvas itf;
    {
        QPainter g(&itf.img);
        const QByteArray p = widthstring(makecode("ITF", "1234", 0, 0, 0, "0"));
        drawcode(g, p, 10, 10, 200, 20, "0", 0, QString(), -3, 0, 0, false);
    }
    EXPECT_TRUE(itf.dark(10, 30));  // left side of the box, in the light modules before the bars
    EXPECT_TRUE(itf.dark(40, 10));  // its top
    // its bottom edge is ts above the bottom edge (66), ts doubled to 40: the
    // 14-dot pen covers 19 to 32
    EXPECT_TRUE(itf.dark(40, 32));
    EXPECT_FALSE(itf.dark(40, 34));
    Canvas bar;
    {
        QPainter g(&bar.img);
        const QByteArray p = makecode("Databar 14", "1234567890123", 0, 0, 0, "1");
        drawcode(g, p, 10, 10, 200, 30, "1", 0, QString(), -3, 0, 0, false);
    }
    int first = -1;
    for (int x = 0; x < 60 && first < 0; ++x)
        for (int y = 10 + int(30 * 2.8346) - 19; y < 10 + int(30 * 2.8346) + 5 && first < 0; ++y)
            if (bar.dark(x, y))
                first = x;
    EXPECT_GE(first, 10);
    EXPECT_LE(first, 13);
}

TEST_F(Barcodes, MatrixAndDataBarDrawing)
{
    codenum = 38;
    Canvas c;
    // six bands, every one ending with CR; the last field is not a row
    QByteArray six;
    for (int i = 0; i < 6; ++i)
        six += "tet\r";
    EXPECT_EQ(draw(c, six, -2, 0, 20, "0", true), 12.0); // cell 4, three columns
    EXPECT_EQ(parselabels::gBarHei, -1);
    EXPECT_EQ(parselabels::ghei, 6 * 16);
    EXPECT_TRUE(c.dark(10, 10 + 6 * 16 - 1));
    EXPECT_FALSE(c.dark(10, 10 + 6 * 16));
    EXPECT_FALSE(c.dark(15, 20)); // "e": an empty column
    Canvas d;
    draw(d, "f\r", -2, 0, 20, "0", true); // bottom cell only
    EXPECT_TRUE(d.dark(10, 10 + 12));
    EXPECT_FALSE(d.dark(10, 10 + 11));
    EXPECT_EQ(parselabels::ghei, 16 - 8 + 4);
    draw(d, "g\r", -2, 0, 20, "0", true); // third cell row dark, bottom row empty
    EXPECT_EQ(parselabels::ghei, 16 - 8 + 4);
    parselabels::ghei = 7;
    parselabels::gBarHei = 0;
    draw(d, "t\r", -2, 0, 20, "0", false);
    EXPECT_EQ(parselabels::ghei, 7);
    EXPECT_EQ(parselabels::gBarHei, 0);
    EXPECT_EQ(draw(d, "tttt\r", 0, 0, 20, "0", false), 0); // module under 1: cells of 0

    // DataBar Stacked: upper row, a one-module separator right under it, lower row
    codenum = 37;
    variation = 2;
    Canvas s;
    const QByteArray stacked = QByteArray("\x02\x82\x01\r") + QByteArray("\x81\x01\r") +
                               QByteArray("\x01\x81\x02\r") + QByteArray("\x05\r") + "text";
    const double w = draw(s, stacked, -2, 0, 30, "0");
    EXPECT_EQ(w, 10.0);
    // bottom edge 10 + 85, no text: the symbol rows share 85 less the 2-dot separator
    EXPECT_TRUE(s.dark(10, 50));
    EXPECT_FALSE(s.dark(10, 51));
    EXPECT_TRUE(s.dark(12, 52));
    EXPECT_FALSE(s.dark(12, 53));
    EXPECT_TRUE(s.dark(10, 53));
    EXPECT_TRUE(s.dark(10, 93));
    EXPECT_FALSE(s.dark(10, 94)); // rows after the lower row are not drawn
}

// Bars written straight into a 32-bit image come out as the painter would
// fill them, over a background that changes from line to line and under the
// painter's shift.
TEST_F(Barcodes, DirectImageFillMatchesThePainter)
{
    parselabels::scaler = 300.0 / 72.0;
    struct Sym {
        const char *type, *data, *humans;
    } syms[] = {{"Code 128", "ITEM-100000", "0"}, {"EAN 13", "12345", "0"}, {"QRCode", "HALVEX", ""},
                {"Databar 14 Stacked", "1234567890123", "0"}, {"PDF417", "HALVEX", "0"}};
    for (const Sym &s : syms) {
        QImage back(700, 300, QImage::Format_RGB32);
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                back.setPixel(x, y, (y / 7) % 3 == 0 || (x > 100 && x < 120) ? qRgb(200, y % 256, 90)
                                                                              : qRgb(255, 255, 255));
        QByteArray p = makecode(s.type, s.data, 0, 0, 0, s.humans);
        if (!isMatrixFamily(codenum) && codenum != 37)
            p = widthstring(p);
        QImage direct = back;
        QImage painted = back;
        {
            QPainter g(&direct);
            g.translate(5, 3);
            drawcode(g, p, 10, 10, 0, 40, s.humans, 0, s.type, -3, 0, 0, false);
        }
        {
            QPainter g(&painted);
            g.setClipRect(painted.rect()); // a clip keeps the painter's own filling
            g.translate(5, 3);
            drawcode(g, p, 10, 10, 0, 40, s.humans, 0, s.type, -3, 0, 0, false);
        }
        EXPECT_NE(direct, back) << s.type;
        EXPECT_EQ(direct, painted) << s.type;
    }
}

// The Data Matrix sizes the program offers (loaded at start-up) each give a
// symbol of exactly that many rows and columns.
TEST_F(Barcodes, EveryOfferedDataMatrixSizeIsThatSize)
{
    barcodes::codeDataSizes.clear();
    App::loadCodeSizes();
    ASSERT_EQ(barcodes::codeDataSizes.size(), 23);
    for (const QString &size : barcodes::codeDataSizes) {
        const QByteArray p = makecode("Datamatrix", "HX", 0, 0, 0, size);
        ASSERT_FALSE(p.isEmpty()) << size.toStdString();
        const int rows = size.section(QLatin1Char('X'), 0, 0).toInt();
        const int cols = size.section(QLatin1Char('X'), 1, 1).toInt();
        const QList<QByteArray> bands = p.split('\r');
        EXPECT_EQ(bands.size() - 1, (rows + 3) / 4) << size.toStdString();
        EXPECT_EQ(bands.first().size(), cols) << size.toStdString();
        // the last module row is the solid finder edge of a Data Matrix
        const int bit = 8 >> ((rows - 1) % 4);
        EXPECT_TRUE((static_cast<unsigned char>(bands.at(bands.size() - 2).at(0)) - 101) & bit) << size.toStdString();
    }
    barcodes::codeDataSizes.clear();
    // A QR size text chooses a version only when it is one: 17 + 4v modules.
    struct Qr {
        const char *size;
        int modules;
    } qrs[] = {{"25X25", 25}, {"57x57", 57}, {"24X24", 21}, {"25X29", 21}, {"abc", 21}};
    for (const Qr &q : qrs)
        EXPECT_EQ(makecode("QRCode", "HI", 0, 0, 0, q.size).indexOf('\r'), q.modules) << q.size;
}
