// The barcode module on its own: check digits, the symbology table's
// preparation and codes, faults and bad input, and the drawing rules measured
// on a QImage.
#include "app/App.h"
#include "state/checkdigits.h"
#include "state/runstate.h"
#include "barcodes/barcodes.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

#include <limits>
#include <numeric>

using namespace barcodes;

namespace {

// A symbol of the given family made by hand, one row per list of runs: a
// positive count is that many dark modules, a negative one light modules.
Symbol symbolOf(int family, int variant, const QList<QList<int>> &rows, Shape shape = Shape::Linear)
{
    Symbol s;
    s.symbology = {QStringLiteral("made"), family, variant};
    s.shape = shape;
    for (const QList<int> &row : rows) {
        ModuleRow r;
        for (int n : row)
            r << barcodes::Run{n < 0 ? -n : n, n > 0};
        s.rows << r;
        // Summed wide: a row of two 2^30 runs is one of the odd inputs.
        const qint64 width = std::accumulate(row.begin(), row.end(), qint64(0),
                                             [](qint64 a, int n) { return a + (n < 0 ? -qint64(n) : n); });
        s.columns = qMax(s.columns, int(std::min<qint64>(width, std::numeric_limits<int>::max())));
    }
    return s;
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

// The output a symbol is drawn for: a 203 dpi printer unless a case says
// otherwise.
struct Output {
    double scaler = 203.0 / 72.0;
    bool onscreen = false;
    bool thermalPicture = false;
};

Drawn drawn(Canvas &c, const Symbol &s, int module, double size = 0, int height = 20,
            const QString &humans = QStringLiteral("0"), Output out = {})
{
    QPainter p(&c.img);
    return drawcode(p, s,
                    {.x = 10, .y = 10, .size = size, .height = height, .showText = humansShown(humans), .module = module,
                     .scaler = out.scaler, .onscreen = out.onscreen, .thermalPicture = out.thermalPicture});
}

double draw(Canvas &c, const Symbol &s, int module, double size = 0, int height = 20,
            const QString &humans = QStringLiteral("0"), Output out = {})
{
    return drawn(c, s, module, size, height, humans, out).width;
}

class Barcodes : public ::testing::Test {};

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
        {"JAN 13", "12345", 0, 0, "1234500000003"},
        {"GS1 13", "12345", 0, 0, "1234500000003"},
        {"EAN 8", "1234567", 3, 0, "12345670"},
        {"GS1 8", "1234567", 3, 0, "12345670"},
        {"UPC A", "012345678905", 10, 0, "012345678905"},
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
        const Symbol p = makecode(c.type, c.data, "1");
        ASSERT_FALSE(p.isEmpty()) << c.type << " " << p.fault.toStdString();
        EXPECT_EQ(p.symbology.family, c.family) << c.type;
        EXPECT_EQ(p.symbology.variant, c.variant) << c.type;
        EXPECT_EQ(p.symbology, symbology(c.type)) << c.type;
        if (!c.text.isEmpty())
            EXPECT_EQ(p.text, c.text) << c.type;
        EXPECT_TRUE(p.fault.isEmpty()) << c.type;
    }
    // The paired names of the older table each draw their own symbology.
    const char *pairs[][2] = {{"Telepen", "Code 2of5 A"}, {"Telepen CLSI Dynix", "Code 2of5 Matrix"}};
    for (auto &pair : pairs)
        EXPECT_NE(makecode(pair[0], "12345", "1").rows, makecode(pair[1], "12345", "1").rows) << pair[0];
}

TEST_F(Barcodes, BlankUnknownAndUnsupported)
{
    ASSERT_EQ(makecode("QRCode", "x", "").symbology.family, 40);
    ASSERT_EQ(makecode("Belgium Pharmaceutical", "123", "").symbology.variant, 1);
    // Blank data and unknown names give an empty symbol and no fault; the
    // symbol says which symbology was asked for.
    const Symbol blank = makecode("Code 128", "   ", "1");
    EXPECT_TRUE(blank.isEmpty());
    EXPECT_EQ(blank.symbology.family, 5);
    EXPECT_TRUE(blank.fault.isEmpty());
    const Symbol unknown = makecode("Codeblock Z", "123", "1");
    EXPECT_TRUE(unknown.isEmpty());
    EXPECT_FALSE(unknown.symbology.known());
    EXPECT_TRUE(unknown.fault.isEmpty());
    for (const char *name : {"M&S BEL", "M&S SHOE", "m&s top bottom"}) {
        const Symbol s = makecode(name, "123", "1");
        EXPECT_TRUE(s.isEmpty());
        EXPECT_EQ(s.fault, QStringLiteral("Symbology not supported: ") + name);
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
        {"EAN 13", "1234567890120", "1", false}, // a wrong check digit is refused, not replaced
        {"UPC A", "012345678905999", "1", false}, // longer than the code holds: refused, not cut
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
        const Symbol p = makecode(c.type, c.data, c.humans);
        EXPECT_EQ(!p.isEmpty(), c.encodes) << c.type << " " << c.data.left(20).toStdString();
        EXPECT_EQ(p.fault.isEmpty(), c.encodes) << c.type << " " << p.fault.toStdString();
        for (int module : {0, -3, 1000})
            draw(canvas, p, module, 100, 10, "1");
    }
    // Symbols that no encoder made: no rows, empty rows, runs of no or
    // negative width, very long rows, runs far wider than any symbol.
    const QList<QList<QList<int>>> odd = {
        {}, {{}}, {{}, {}, {}}, {{0, 0, -0}}, {QList<int>(5000, 1)}, {{1, 1, -1}, {}, {}}, {{300}, {-300}},
        {{1 << 30, -(1 << 30)}},
    };
    for (int family : {0, 3, 4, 5, 7, 10, 30, 33, 37, 38, 40}) {
        for (const auto &rows : odd) {
            for (Shape shape : {Shape::Linear, Shape::Stacked, Shape::DataBar, Shape::Matrix}) {
                Symbol s = symbolOf(family, family == 37 ? 6 : 0, rows, shape);
                s.caption = QStringLiteral("1234567890123");
                s.captionGroups = {{0, 5, 99, 1}, {3, 20, -5, 1}, {-2, 3, 0, 1}};
                if (!s.rows.isEmpty() && !s.rows.first().isEmpty())
                    s.rows.first().first().modules = -4;
                for (int module : {0, -3, 1000})
                    draw(canvas, s, module, 100, 10, "1");
            }
        }
    }
}

TEST_F(Barcodes, LinearElements)
{
    const auto code128 = [](const QList<int> &runs) { return symbolOf(5, 0, {runs}); };
    Canvas c;
    Symbol textOnly = code128({});
    textOnly.caption = QStringLiteral("text");
    EXPECT_EQ(draw(c, textOnly, -3), 0);
    // a run drawn as one or cut in pieces is as wide
    EXPECT_EQ(draw(c, code128({-3}), -3), draw(c, code128({-1, -1, -1}), -3));
    EXPECT_EQ(draw(c, code128({-3}), -3), 9);
    EXPECT_EQ(draw(c, code128({0, 1, 0}), -3), 3);
    // module -3: every module 3 dots whatever the scale
    const QString none = QStringLiteral("0");
    EXPECT_EQ(draw(c, code128({2, -1, 1}), -3, 0, 20, none, {.scaler = 600.0 / 72.0}), 12);
    // module 100: one point, two for ITF, four for a thermal picture
    EXPECT_EQ(draw(c, code128({1}), 100, 0, 20, none, {.scaler = 2.0}), 2);
    EXPECT_EQ(draw(c, symbolOf(4, 0, {{1}}), 100, 0, 20, none, {.scaler = 2.0}), 4);
    EXPECT_EQ(draw(c, code128({1}), 100, 0, 20, none, {.scaler = 2.0, .thermalPicture = true}), 8);
    // a module that rounds to 0: nothing on the screen, one dot on a printer
    EXPECT_EQ(draw(c, code128({1, 1}), 10, 0, 20, none, {.scaler = 2.0}), 2);
    EXPECT_EQ(draw(c, code128({1, 1}), 10, 0, 20, none, {.scaler = 2.0, .onscreen = true}), 0);
}

// Where each bar of line 1 ends: guard bars ts / 2 above the bottom edge,
// the others ts above it, text shown or not; WHS PreMark bars start 2 ts
// below the top.
TEST_F(Barcodes, BarEndsAndGuards)
{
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
            const Symbol p = makecode(k.type, k.data, humans);
            ASSERT_FALSE(p.isEmpty()) << k.type;
            QPainter painter(&c.img);
            drawcode(painter, p, {.x = 10, .y = 10, .size = size, .height = height, .showText = humansShown(humans), .module = -3});
            painter.end();
            int x = 10;
            int index = 0;
            for (const barcodes::Run &run : p.rows.first()) {
                const int e = run.dark ? run.modules : -run.modules;
                if (e > 0) {
                    const bool guard = k.guards.contains(index);
                    EXPECT_EQ(run.guard, guard) << k.type << " bar " << index;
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
    Canvas itf;
    {
        QPainter g(&itf.img);
        const Symbol p = makecode("ITF", "1234", "0");
        drawcode(g, p, {.x = 10, .y = 10, .size = 200, .height = 20, .module = -3});
    }
    // The box fills the symbol's rectangle from (10, 10) down to ts above
    // the bottom edge (66, ts doubled to 40: row 26); of its 16 rows a sixth
    // each side, 2 dots, are the box, whose 4.8 modules would leave the
    // bars no room. The bars and their quiet zones stand inside it.
    EXPECT_TRUE(itf.dark(10, 18));  // its left side
    EXPECT_FALSE(itf.dark(9, 18));  // nothing outside it
    EXPECT_TRUE(itf.dark(40, 10));  // its top
    EXPECT_TRUE(itf.dark(40, 25));  // its bottom
    EXPECT_FALSE(itf.dark(40, 26));
    EXPECT_FALSE(itf.dark(13, 18)); // the quiet zone inside the box is light
    int darkInRow = 0;              // and the bars stand between top and bottom
    for (int x = 12; x < 200; ++x)
        darkInRow += itf.dark(x, 18);
    EXPECT_GT(darkInRow, 20);
    Canvas bar;
    {
        QPainter g(&bar.img);
        const Symbol p = makecode("Databar 14", "1234567890123", "1");
        drawcode(g, p, {.x = 10, .y = 10, .size = 200, .height = 30, .showText = true, .module = -3});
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
    const auto matrix = [](const QList<QList<int>> &rows) { return symbolOf(38, 0, rows, Shape::Matrix); };
    Canvas c;
    // 24 module rows of a dark, a light and a dark column
    const Symbol six = matrix(QList<QList<int>>(24, {1, -1, 1}));
    const Drawn sixDrawn = drawn(c, six, -2, 0, 20, "0");
    EXPECT_EQ(sixDrawn.width, 12.0); // cell 4, three columns
    EXPECT_EQ(sixDrawn.height, 6 * 16);
    EXPECT_TRUE(c.dark(10, 10 + 6 * 16 - 1));
    EXPECT_FALSE(c.dark(10, 10 + 6 * 16));
    EXPECT_FALSE(c.dark(15, 20)); // an empty column
    Canvas d;
    // a last band of four rows counts its lower two rows only where they
    // hold a dark cell
    const Drawn bottomOnly = drawn(d, matrix({{-1}, {-1}, {-1}, {1}}), -2, 0, 20, "0");
    EXPECT_TRUE(d.dark(10, 10 + 12));
    EXPECT_FALSE(d.dark(10, 10 + 11));
    EXPECT_EQ(bottomOnly.height, 16 - 8 + 4);
    EXPECT_EQ(drawn(d, matrix({{-1}, {-1}, {1}, {-1}}), -2, 0, 20, "0").height, 16 - 8 + 4);
    EXPECT_EQ(drawn(d, matrix({{1}, {1}, {1}, {1}}), -2, 0, 20, "0").height, 16);
    EXPECT_EQ(drawn(d, matrix({{1}, {1}}), -2, 0, 20, "0").height, 16 - 8);
    // linear symbols have no height of their own
    EXPECT_EQ(drawn(d, symbolOf(5, 0, {{1, -1, 1}}), -2, 0, 20, "0").height, 0);
    // A module under one unit: no cells on the screen, cells of two units
    // on paper, where the symbol must not go missing.
    EXPECT_EQ(draw(d, matrix(QList<QList<int>>(4, {1, 1, 1, 1})), 0, 0, 20, "0", {.onscreen = true}), 0);
    EXPECT_EQ(draw(d, matrix(QList<QList<int>>(4, {1, 1, 1, 1})), 0, 0, 20, "0"), 8);

    // DataBar Stacked: upper row, a one-module separator right under it, lower row
    Canvas s;
    Symbol stacked = symbolOf(37, 2, {{2, -2, 1}, {-1, 1}, {1, -1, 2}, {5}}, Shape::DataBar);
    stacked.caption = QStringLiteral("text");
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
        const Symbol p = makecode(s.type, s.data, s.humans);
        const Placement at{.x = 10, .y = 10, .height = 40, .showText = humansShown(s.humans), .module = -3};
        QImage direct = back;
        QImage painted = back;
        {
            QPainter g(&direct);
            g.translate(5, 3);
            drawcode(g, p, at);
        }
        {
            QPainter g(&painted);
            g.setClipRect(painted.rect()); // a clip keeps the painter's own filling
            g.translate(5, 3);
            drawcode(g, p, at);
        }
        EXPECT_NE(direct, back) << s.type;
        EXPECT_EQ(direct, painted) << s.type;
    }
}

} // namespace

namespace {

// A vector device that counts what the painter asks of its engine.
class CountingEngine : public QPaintEngine {
public:
    CountingEngine() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override { brushes += bool(state.state() & DirtyBrush); }
    void drawRects(const QRect *, int n) override { ++fills, rects += n; }
    void drawRects(const QRectF *, int n) override { ++fills, rects += n; }
    void drawPath(const QPainterPath &) override { ++others; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++others; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++others; }
    Type type() const override { return User; }
    int fills = 0, rects = 0, brushes = 0, others = 0;
};

class CountingDevice : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: case PdmHeight: return 2000;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 300;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }
    mutable CountingEngine engine;
};

TEST_F(Barcodes, VectorDeviceGetsOneFillPerSymbol)
{
    // On a PDF or printer every symbol is one fill of all its dark
    // rectangles, with the brush set once; replayed onto a picture, the
    // rectangles are the pixels the painter draws bar by bar.
    const struct {
        const char *type, *data, *humans;
    } syms[] = {{"Code 128", "ITEM-100000", "0"}, {"EAN 13", "12345", "0"}, {"QRCode", "HALVEX", ""},
                {"Databar 14 Stacked", "1234567890123", "0"}, {"PDF417", "HALVEX", "0"}};
    for (const auto &s : syms) {
        const Symbol p = makecode(s.type, s.data, s.humans);
        const Placement at{.x = 10, .y = 10, .height = 40, .showText = false, .module = -3};
        CountingDevice device;
        {
            QPainter g(&device);
            drawcode(g, p, at);
        }
        EXPECT_EQ(device.engine.fills, 1) << s.type;
        EXPECT_GT(device.engine.rects, 10) << s.type;
        EXPECT_LE(device.engine.brushes, 2) << s.type; // set and set back
        EXPECT_EQ(device.engine.others, 0) << s.type;

        QPicture recorded;
        {
            QPainter g(&recorded);
            drawcode(g, p, at);
        }
        QImage replayed(700, 300, QImage::Format_RGB32), painted = replayed;
        replayed.fill(Qt::white);
        painted.fill(Qt::white);
        {
            QPainter g(&replayed);
            g.drawPicture(0, 0, recorded);
        }
        {
            QPainter g(&painted);
            g.setClipRect(painted.rect()); // the painter's own fill, bar by bar
            drawcode(g, p, at);
        }
        EXPECT_EQ(replayed, painted) << s.type;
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
        const Symbol p = makecode("Datamatrix", "HX", size);
        ASSERT_FALSE(p.isEmpty()) << size.toStdString();
        EXPECT_EQ(p.shape, Shape::Matrix);
        const int rows = size.section(QLatin1Char('X'), 0, 0).toInt();
        const int cols = size.section(QLatin1Char('X'), 1, 1).toInt();
        EXPECT_EQ(p.rows.size(), rows) << size.toStdString();
        EXPECT_EQ(p.columns, cols) << size.toStdString();
        // the last module row is the solid finder edge of a Data Matrix
        EXPECT_EQ(p.rows.last(), (ModuleRow{barcodes::Run{cols, true}})) << size.toStdString();
    }
    barcodes::codeDataSizes.clear();
    // A QR size text chooses a version only when it is one: 17 + 4v modules.
    struct Qr {
        const char *size;
        int modules;
    } qrs[] = {{"25X25", 25}, {"57x57", 57}, {"24X24", 21}, {"25X29", 21}, {"abc", 21}};
    for (const Qr &q : qrs)
        EXPECT_EQ(makecode("QRCode", "HI", q.size).columns, q.modules) << q.size;
}

} // namespace
