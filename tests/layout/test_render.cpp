// The label walk: elements drawn on a QImage and through QPdfWriter, read
// back with pdftoppm, pdftotext and zbarimg; picture fitting and turning;
// the export and list modes; the thermal commands; bad input.
#include "state/enginestate.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/myrecordset.h"
#include "db/schema.h"
#include "layout/runcontext.h"
#include "layout/labelsources.h"
#include "layout/datatext.h"
#include "layout/parselabel.h"
#include "records/datastore.h"
#include "records/picturedecode.h"
#include "support/badpictures.h"
#include "layout/render.h"
#include "support/cleanstate.h"
#include "support/testutil.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QDateTime>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include "support/editorlayout.h"

using namespace parselabels;

namespace {

struct Walk {
    testutil::CleanState clean;
    LabelEditor editor; // each walk on a layout of its own
    ui::RecordingUi ui;
    Walk()
    {
        ui::install(&ui);
        testutil::editorLayout().run.itemtext = QStringList(101);
        testutil::editorLayout().run.scaler = 1.0;
    }
    ~Walk()
    {
        ui::install(nullptr);
        testutil::editorLayout().run.commandOutput = nullptr;
        setCanvasRedraw(nullptr);
    }
};

// One walk of the engine's element lines with its run context made from
// these parts, as the print run makes it.
void walkWith(QPainter *g, My_RecordSet *rs, double bx, double by, double ox, double oy, int mode, QTextStream *out,
              databaseutils::Database *db, int first, int last, const label::Record *row = nullptr)
{
    RunContext run;
    run.row = row;
    run.painter = g;
    run.records = rs;
    run.originx = ox;
    run.originy = oy;
    run.mode = mode;
    run.exportfile = out;
    run.db = db;
    parselabel(testutil::editorLayout(), testutil::editorLayout().run, run, testutil::editorDocument().items(), {bx, by, first, last});
}

void walkOn(QPainter *g, const QStringList &lines, int mode = 2, QTextStream *out = nullptr, double bx = 0,
            double by = 0)
{
    testutil::editorDocument().setItems(lines);
    My_RecordSet *rs = nullptr;
    walkWith(g, rs, bx, by, 0, 0, mode, out, nullptr, 0, int(lines.size()) - 1);
}

QImage drawnLabel(int w, int h, const QStringList &lines, double dpi)
{
    testutil::editorLayout().run.scaler = dpi / 72.0;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    walkOn(&p, lines);
    return img;
}

bool dark(QRgb p) { return qGray(p) < 128; }

// The bounding box of the dark pixels inside an area.
QRect inkIn(const QImage &img, const QRect &area)
{
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    const QRect a = area.intersected(img.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (dark(img.pixel(x, y)))
                l = qMin(l, x), t = qMin(t, y), r = qMax(r, x), b = qMax(b, y);
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

QString zbar(const QImage &img, QTemporaryDir &dir, const QString &name)
{
    QImage framed(img.width() + 80, img.height() + 80, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter(&framed).drawImage(40, 40, img);
    const QString f = dir.filePath(name);
    framed.save(f);
    QByteArray out;
    testutil::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), f}, &out);
    return QString::fromUtf8(out).trimmed();
}

} // namespace

TEST(Render, ToPoints)
{
    testutil::CleanState clean;
    struct Case {
        double mm, scale;
        int want;
    } cases[] = {{25.4, 1, 72}, {10, 1, 28}, {10, 203.0 / 72.0, 79}, {-10, 1, -28}, {0.5, 1, 1}, {1e300, 1, 1000000000}};
    for (const Case &c : cases) {
        testutil::editorLayout().run.scaler = c.scale;
        EXPECT_EQ(toPoints(c.mm, testutil::editorLayout().run.scaler), c.want) << c.mm << " at " << c.scale;
    }
    EXPECT_EQ(strg(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(strg(0.25), QStringLiteral(".25"));
    EXPECT_EQ(strg(3), QStringLiteral("3."));
    EXPECT_EQ(strg(0), QStringLiteral("."));
    EXPECT_EQ(strg(1.23456), QStringLiteral("1.235"));
    EXPECT_EQ(strg(-1.5), QStringLiteral("-1.5"));
}

TEST(Render, LineRunsToItsCorner)
{
    Walk w;
    const QImage img = drawnLabel(100, 50, {QStringLiteral("<Line|X=0|Y=0|W=25|H=10|WW=1|||>")}, 72);
    EXPECT_TRUE(dark(img.pixel(0, 0)));
    EXPECT_TRUE(dark(img.pixel(68, 25)));
    EXPECT_EQ(inkIn(img, img.rect()), QRect(QPoint(0, 0), QPoint(68, 25)));
    // The offsets are added to the truncated position: 28 + 0.6 + 0.5 is 29.
    QImage img2(100, 50, QImage::Format_RGB32);
    img2.fill(Qt::white);
    {
        QPainter p(&img2);
        testutil::editorDocument().setItems({QStringLiteral("<Rectangle|X=10|Y=0|W=2|H=2|WW=1||||>")});
        My_RecordSet *rs = nullptr;
        walkWith(&p, rs, 0.6, 0, 0.5, 0, 2, nullptr, nullptr, 0, 0);
    }
    EXPECT_EQ(inkIn(img2, img2.rect()).left(), 29);
}

TEST(Render, RectangleFillCornersAndIndicator)
{
    Walk w;
    const QImage img = drawnLabel(200, 100,
                             {QStringLiteral("<Rectangle|X=0|Y=0|W=20|H=10|WW=2|Fill=255,0,0||>"),
                              QStringLiteral("<Int|X=30|Y=0|W=10|H=10|Data=\"in\"|C=OUT-255,0,0~IN-0,160,0~||>"),
                              QStringLiteral("<Int|X=45|Y=0|W=10|H=10|Data=\"T\"|C=OUT-255,0,0~IN-0,160,0~||>"),
                              QStringLiteral("<Int|X=60|Y=0|W=10|H=10|Data=\"Q\"|C=OUT-255,0,0~IN-0,160,0~||>")},
                             72);
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(55, 27), qRgb(0, 0, 0)); // 20 by 10 mm is 56 by 28 units, outline inside
    EXPECT_EQ(img.pixel(56, 10), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(90, 10), qRgb(0, 160, 0));  // IN found, letter case ignored
    EXPECT_EQ(img.pixel(130, 10), qRgb(255, 0, 0)); // T found inside OUT
    EXPECT_EQ(img.pixel(175, 10), qRgb(255, 255, 255));
}

// While the layout is edited its selected element shows its frame and
// handles, and the other elements their faint outlines, on the screen only:
// a print walk made meanwhile draws the elements alone and writes nothing
// back into the layout.
TEST(Render, SelectionMarksAreDrawnOnTheScreenNeverOnAPrint)
{
    Walk w;
    const QStringList lines{QStringLiteral("<Barcode|X=5|Y=5|W=100%|H=8|Data=\"AB12\"|Type=Code 128|Width=60|Align=Left|Item=|Humans=1|>"),
                            QStringLiteral("<Rectangle|X=5|Y=20|W=20|H=10|WW=1||||>")};
    auto walked = [&](int mode) {
        testutil::editorLayout().run.scaler = 1.0;
        QImage img(200, 120, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        walkOn(&p, lines, mode);
        return img;
    };
    auto blueIn = [](const QImage &img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == qRgb(54, 149, 250);
        return n;
    };
    const QImage printed = walked(WalkPrint);
    ASSERT_LT(inkIn(printed, printed.rect()).width(), 200);
    testutil::editorState().editmode = true;
    for (const int selected : {0, 1}) {
        testutil::editorState().selecteditem = selected;
        testutil::editorState().itype = selected == 0 ? 1 : 4;
        EXPECT_EQ(walked(WalkPrint), printed) << "selected " << selected;
        EXPECT_EQ(testutil::editorDocument().items(), lines) << "nothing is written back by a print";
        // Another front's screen walk of the layout shows no marks either.
        testutil::editorLayout().run.onscreen = true;
        EXPECT_EQ(blueIn(walked(WalkScreen)), 0) << "selected " << selected;
        // The editor's canvas walks as the screen, for its editor.
        testutil::editorLayout().run.editor = &testutil::editorState();
        const QImage screen = walked(WalkScreen);
        testutil::editorLayout().run.onscreen = false;
        testutil::editorLayout().run.editor = nullptr;
        EXPECT_GT(blueIn(screen), 20) << "selected " << selected;
        EXPECT_NE(screen, printed);
    }
    testutil::editorState().editmode = false;
}

TEST(Render, PictureFittingAndTiling)
{
    testutil::CleanState clean;
    QImage wide(100, 50, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    QImage box(60, 60, QImage::Format_ARGB32);
    box.fill(Qt::white);
    {
        QPainter p(&box);
        ASSERT_TRUE(drawrotatedpicture(p, 0, 0, 50, 50, 0, QString(), wide));
    }
    EXPECT_EQ(inkIn(box.convertToFormat(QImage::Format_RGB32), box.rect()), QRect(0, 0, 50, 25));

    // 30 by 30 tiles in 100 by 50: four columns and two rows, cut at the edges.
    QImage tile(30, 30, QImage::Format_ARGB32);
    tile.fill(Qt::white);
    tile.setPixel(0, 0, qRgb(0, 0, 0));
    QImage tiled(120, 60, QImage::Format_RGB32);
    tiled.fill(Qt::white);
    {
        QPainter p(&tiled);
        ASSERT_TRUE(drawrotatedpicture(p, 0, 0, 100, 50, 0, QStringLiteral("1"), tile));
    }
    int marks = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (dark(tiled.pixel(x, y))) {
                ++marks;
                EXPECT_EQ(x % 30, 0);
                EXPECT_EQ(y % 30, 0);
                EXPECT_LT(x, 100);
                EXPECT_LT(y, 50);
            }
    EXPECT_EQ(marks, 8);
    // A scaling text of " 1" or 7 is Aspect Fit: one copy, enlarged.
    QImage fit(120, 60, QImage::Format_RGB32);
    fit.fill(Qt::white);
    {
        QPainter p(&fit);
        drawrotatedpicture(p, 0, 0, 100, 50, 0, QStringLiteral(" 1"), tile);
    }
    EXPECT_FALSE(dark(fit.pixel(30, 30)));
}

TEST(Render, QuarterTurnsMoveEveryPixel)
{
    testutil::CleanState clean;
    QImage src(40, 100, QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 40; ++x)
            src.setPixel(x, y, qRgb(x, y, 7));
    const QImage r90 = RotatePicture(90, src, 32).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(r90.size(), QSize(100, 40));
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(r90.pixel(0, y), qRgb(y, 99, 7)) << y; // the source's bottom row
    const QImage r270 = RotatePicture(270, src, 32).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(r270.size(), QSize(100, 40));
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(r270.pixel(0, y), qRgb(39 - y, 0, 7)) << y; // the top row, right to left
    const QImage r180 = RotatePicture(180, src, 32).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(r180.size(), QSize(40, 100));
    int off = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 40; ++x)
            off += r180.pixel(x, y) != qRgb(39 - x, 99 - y, 7);
    EXPECT_EQ(off, 0); // no row or column cut off
    // Other angles keep the size; -90 is 270.
    EXPECT_EQ(RotatePicture(45, src, 32).size(), QSize(40, 100));
    EXPECT_EQ(RotatePicture(-90, src, 32), r270.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_TRUE(RotatePicture(90, QImage(), 32).isNull());
}

TEST(Render, Code128ReadsAtEveryRotation)
{
    Walk w;
    QTemporaryDir dir;
    for (int angle : {0, 90, 180, 270}) {
        // The stored width (1 mm) is far less than the symbol: a turned
        // symbol is still drawn whole.
        const QString line =
            QStringLiteral("<Barcode=%1|X=2|Y=2|W=100%|H=12|Data=\"ITEM-12345\"|Type=Code 128|Width=1|Align=Left|Item=|Humans=1|>")
                .arg(angle);
        const QImage img = drawnLabel(700, 700, {line}, 300);
        const QString read = zbar(img, dir, QStringLiteral("c%1.png").arg(angle));
        if (read.isEmpty() && !QFile::exists(QStringLiteral("/usr/bin/zbarimg"))) {
            HX_MISSING("zbarimg is not installed");
        }
        EXPECT_EQ(read, QStringLiteral("ITEM-12345")) << "rotation " << angle;
    }
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join(QLatin1Char('\n')).toStdString();
}

TEST(Render, SampleDigitsOnlyWhileEditing)
{
    Walk w;
    const QString line = QStringLiteral("<Barcode|X=2|Y=2|W=100%|H=12|Data=\"12AB56\"|Type=EAN 13|Width=30|Align=Left|Item=|Humans=1|>");
    const QImage printed = drawnLabel(500, 200, {line}, 300);
    EXPECT_TRUE(inkIn(printed, printed.rect()).isNull()); // nothing drawn
    ASSERT_EQ(testutil::editorLayout().run.datafaults.size(), 1);
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.first().startsWith(QStringLiteral("Element line 0: \"12AB56\" as EAN 13:")))
        << testutil::editorLayout().run.datafaults.first().toStdString();
    testutil::editorLayout().run.datafaults.clear();
    // A print made while the editor edits encodes the value as it is.
    testutil::editorState().editmode = true;
    EXPECT_TRUE(inkIn(drawnLabel(500, 200, {line}, 300), printed.rect()).isNull());
    ASSERT_EQ(testutil::editorLayout().run.datafaults.size(), 1);
    testutil::editorLayout().run.datafaults.clear();
    // A screen walk of another front's (no editor) encodes it as it is too.
    testutil::editorLayout().run.onscreen = true;
    EXPECT_TRUE(inkIn(drawnLabel(500, 200, {line}, 300), printed.rect()).isNull());
    ASSERT_EQ(testutil::editorLayout().run.datafaults.size(), 1);
    testutil::editorLayout().run.datafaults.clear();
    // The editor's canvas shows sample digits.
    testutil::editorLayout().run.editor = &testutil::editorState();
    const QImage edited = drawnLabel(500, 200, {line}, 300);
    EXPECT_FALSE(inkIn(edited, edited.rect()).isNull());
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty());
    // As long as a whole number of the symbology, its check digit included,
    // the sample digits show too.
    for (const auto &[type, data] : {std::pair{"EAN 13", "[itemfield12]"}, std::pair{"ISBN 13", "[itemfield12]"},
                                     std::pair{"EAN 8", "[field1]"}, std::pair{"UPC A", "[itemfield1]"},
                                     std::pair{"UPC A", "[itemfield12]"}}) {
        const QImage sample = drawnLabel(
            500, 200,
            {QStringLiteral("<Barcode|X=2|Y=2|W=100%|H=12|Data=\"%1\"|Type=%2|Width=30|Align=Left|Item=|Humans=1|>")
                 .arg(QLatin1String(data), QLatin1String(type))},
            300);
        EXPECT_FALSE(inkIn(sample, sample.rect()).isNull()) << type << " " << data;
        EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty())
            << testutil::editorLayout().run.datafaults.join(QLatin1Char('\n')).toStdString();
        testutil::editorLayout().run.datafaults.clear();
    }
}

TEST(Render, MeasuredWidthWrittenBackOnlyWhenItChanges)
{
    Walk w;
    struct Counter : CanvasRedraw {
        int n = 0;
        void redraw() override { ++n; }
    } canvas;
    setCanvasRedraw(&canvas);
    testutil::editorState().editmode = true;
    // The walk of the editor's canvas, which writes what it measured into
    // the selected line after it.
    testutil::editorLayout().run.onscreen = true;
    testutil::editorLayout().run.editor = &testutil::editorState();
    testutil::editorState().selecteditem = testutil::editorState().cfield = 0;
    testutil::editorDocument().setHeader({QStringLiteral("<Header|>")});
    QStringList lines = {QStringLiteral("<Barcode|X=2|Y=2|W=100%|H=12|Data=\"AB12\"|Type=Code 128|Width=3|Align=Left|Item=|Humans=1|>")};
    testutil::editorLayout().run.scaler = 1;
    QImage img(400, 200, QImage::Format_RGB32);
    QPainter p(&img);
    walkOn(&p, lines, -1);
    EXPECT_EQ(canvas.n, 0); // the walk itself writes nothing
    EXPECT_TRUE(testutil::editorLayout().run.barMeasure.measured);
    keepBarMeasure(testutil::editorState(), testutil::editorDocument(), testutil::editorLayout().run);
    EXPECT_EQ(canvas.n, 1);
    const QString width = testutil::editorDocument().items()[0].split(QLatin1Char('|')).at(7);
    EXPECT_TRUE(width.startsWith(QStringLiteral("Width="))) << width.toStdString();
    EXPECT_NE(width, QStringLiteral("Width=3"));
    EXPECT_TRUE(testutil::editorDocument().text().contains(width));
    walkOn(&p, testutil::editorDocument().items(), -1);
    keepBarMeasure(testutil::editorState(), testutil::editorDocument(), testutil::editorLayout().run);
    EXPECT_EQ(canvas.n, 1); // the same width: no write, no redraw
}

TEST(Render, ExportAndListModes)
{
    Walk w;
    exportChoices().exportColumns = {true, true, true};
    const QStringList lines = {
        QStringLiteral("<Text|X=0|Y=0|W=40|H=10|Data={\\rtf1\\ansi\\pard\\plain\\fs24 Styled, text}|Font=Arial|Size=12|Style=|Align=Left|>"),
        QStringLiteral("<Rectangle|X=0|Y=0|W=20|H=10|WW=1||||>"),
        QStringLiteral("<Text|X=0|Y=0|W=40|H=10|Data=\"Plain\"|Font=Arial|Size=12|Style=|Align=Left|>"),
    };
    QString row;
    QTextStream out(&row);
    walkOn(nullptr, lines, -2, &out);
    out.flush();
    EXPECT_EQ(row, QStringLiteral("\"Styled, text\",Plain\n"));
    row.clear();
    walkOn(nullptr, lines, -4, &out);
    out.flush();
    EXPECT_EQ(row, QStringLiteral("Styled, text\tPlain\n"));

    walkOn(nullptr, lines, -3);
    EXPECT_EQ(testutil::editorLayout().run.linenumitems, 3);
    EXPECT_EQ(testutil::editorLayout().run.itemtext.mid(0, 3), (QStringList{QStringLiteral("Styled, text"), QString(), QStringLiteral("\"Plain\"")}));

    // The 102nd collected text ends the walk.
    QStringList many;
    for (int i = 0; i < 102; ++i)
        many << QStringLiteral("<Rectangle|X=0|Y=0|W=1|H=1|WW=1||||>");
    walkOn(nullptr, many, -3);
    EXPECT_EQ(testutil::editorLayout().run.linenumitems, 101);
    EXPECT_EQ(w.ui.messages(), QStringList{QStringLiteral("Exception in parselabel")});
}

TEST(Render, ThermalCommandsAndReentry)
{
    Walk w;
    testutil::editorLayout().run.thermalout = 2;
    struct Reentering : CommandOutput {
        int runsSeen = -1;
        QStringList texts, barcodes;
        // The walk's renderer in command mode: each command as its fields,
        // in the order of the printer's text and barcode commands.
        struct Commands : label::CommandRenderer {
            Commands(label::Renderer &surface, bool send, Reentering &to)
                : label::CommandRenderer(surface, send)
                , out(to)
            {
            }
            Reentering &out;
            void sendText(const labelcommands::Text &c) override
            {
                out.texts << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                                 .arg(c.x)
                                 .arg(c.y)
                                 .arg(c.size)
                                 .arg(c.reverse ? QStringLiteral("R") : QString(), c.text)
                                 .arg(c.rotation)
                                 .arg(c.dplFont)
                                 .arg(c.spacing);
                // A handler that asks for a walk while this one runs gets none.
                const int before = testutil::editorLayout().run.runCount;
                My_RecordSet *rs = nullptr;
                walkWith(nullptr, rs, 0, 0, 0, 0, 2, nullptr, nullptr, 0, 0);
                out.runsSeen = testutil::editorLayout().run.runCount - before;
            }
            label::Fault sendBarcode(const labelcommands::Barcode &c) override
            {
                out.barcodes << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                                    .arg(c.x)
                                    .arg(c.y)
                                    .arg(c.height)
                                    .arg(c.narrow)
                                    .arg(c.type, c.symbology.name, c.humans, c.data)
                                    .arg(c.rotation);
                return {};
            }
        };
        std::unique_ptr<label::CommandRenderer> over(label::Renderer &surface, bool send) override
        {
            return std::make_unique<Commands>(surface, send, *this);
        }
    } t;
    testutil::editorLayout().run.commandOutput = &t;
    walkOn(nullptr,
           {QStringLiteral("<Text|X=0|Y=0|W=40|H=10|Data=\"Hello\"|Font=Arial|Size=10|Style=|Align=Left|>"),
            QStringLiteral("<Barcode|X=0|Y=0|W=25%|H=12|Data=\"ABC\"|Type=Code 128|Width=30|Align=Left|Item=|Humans=1|>"),
            QStringLiteral("<Rectangle|X=0|Y=0|W=20|H=10|WW=1||||>")},
           2, nullptr, 12, 30);
    EXPECT_EQ(t.texts, QStringList{QStringLiteral("12|30|10||Hello|0||0")});
    EXPECT_EQ(t.barcodes, QStringList{QStringLiteral("12|30|12|2|Code 128|Code 128|1|ABC|0")});
    EXPECT_EQ(t.runsSeen, 0);
    // Outside the run's pages nothing goes out.
    testutil::editorLayout().run.spage = 2;
    walkOn(nullptr, {QStringLiteral("<Text|X=0|Y=0|W=40|H=10|Data=\"Hello\"|Font=Arial|Size=10|Style=|Align=Left|>")});
    EXPECT_EQ(t.texts.size(), 1);
    // Back on the run's pages, at the origin.
    testutil::editorLayout().run.spage = 1;
    const QStringList hi{QStringLiteral("<Text|X=0|Y=0|W=40|H=10|Data=\"Hi\"|Font=Arial|Size=10|Style=|Align=Left|>")};
    walkOn(nullptr, hi);
    EXPECT_EQ(t.texts.mid(1), QStringList{QStringLiteral("0|0|10||Hi|0||0")});
    // A run in command mode with no printer's language handed sends nothing.
    testutil::editorLayout().run.commandOutput = nullptr;
    walkOn(nullptr, hi);
    EXPECT_EQ(t.texts.size(), 2);
}

TEST(Render, BadInputNeverCrashes)
{
    QTemporaryDir dir;
    const QString corrupt = dir.filePath(QStringLiteral("corrupt.png"));
    testutil::writeFile(corrupt, QByteArray("\x89PNG\r\n\x1a\n garbage", 17));
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    QImage(20000, 1, QImage::Format_Mono).save(huge);
    QString nested = QStringLiteral("{\\rtf1 ");
    for (int i = 0; i < 5000; ++i)
        nested += QLatin1Char('{');
    nested += QStringLiteral("deep");
    struct Case {
        const char *name;
        QString line;
        bool message; // "Exception in parselabel"
        bool fault;   // a line in the fault list
    } cases[] = {
        {"short text line", QStringLiteral("<Text|X=1|Y=2|W=3"), true, true},
        {"short plain text", QStringLiteral("<Text|X=1|Y=2|W=3|H=4|Data=\"a\"|Font=Arial|Size=12"), true, true},
        {"short rectangle", QStringLiteral("<Rectangle|X=0|Y=0|W=20|H=10|WW=1|"), true, true},
        {"non-numeric place", QStringLiteral("<Text|X=abc|Y=1e400|W=zz|H=-5|Data=\"a\"|Font=Arial|Size=x|Style=|Align=|>"), false, false},
        {"huge picture box", QStringLiteral("<Picture|X=0|Y=0|W=100000|H=10|Data=%1|Scaling=4").arg(huge.left(0) + corrupt.left(0) + dir.filePath(QStringLiteral("ok.png"))), false, true},
        {"huge barcode box", QStringLiteral("<Barcode=90|X=0|Y=0|W=100%|H=100000|Data=\"A\"|Type=Code 128|Width=100000|Align=|Item=|Humans=1|>"), false, true},
        {"rotation 45", QStringLiteral("<Text=45|X=1|Y=1|W=30|H=10|Data=\"turned\"|Font=Arial|Size=12|Style=|Align=Left|>"), false, false},
        {"rotation -90", QStringLiteral("<Text=-90|X=1|Y=1|W=30|H=10|Data=\"turned\"|Font=Arial|Size=12|Style=|Align=Left|>"), false, false},
        {"malformed rtf", QStringLiteral("<Text|X=1|Y=1|W=30|H=10|Data={\\rtf1 {\\b cut \\'zz \\u99999999 text|Font=|Size=12|Style=|Align=|>"), false, false},
        {"deeply nested rtf", QStringLiteral("<Text|X=1|Y=1|W=30|H=10|Data=%1|Font=|Size=12|Style=|Align=|>").arg(nested), false, false},
        {"corrupt picture", QStringLiteral("<Picture|X=0|Y=0|W=10|H=10|Data=%1|Scaling=").arg(corrupt), false, false},
        {"20,000-pixel picture", QStringLiteral("<Picture|X=0|Y=0|W=10|H=10|Data=%1|Scaling=").arg(huge), false, true},
        {"indicator without ~", QStringLiteral("<Int|X=0|Y=0|W=10|H=10|Data=\"IN\"|C=IN-0,160,0|1|>"), false, false},
        {"unknown symbology", QStringLiteral("<Barcode|X=0|Y=0|W=100%|H=10|Data=\"A\"|Type=Nonesuch|Width=3|Align=|Item=|Humans=1|>"), false, true},
    };
    QImage ok(20, 20, QImage::Format_RGB32);
    ok.fill(Qt::red);
    ok.save(dir.filePath(QStringLiteral("ok.png")));
    for (const Case &c : cases) {
        Walk w;
        QImage img(300, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        // A rectangle after the bad line shows whether the walk went on.
        walkOn(&p, {c.line, QStringLiteral("<Rectangle|X=90|Y=90|W=5|H=5||Fill=0,0,255||>")});
        EXPECT_EQ(!w.ui.messages().isEmpty(), c.message) << c.name;
        EXPECT_EQ(!testutil::editorLayout().run.datafaults.isEmpty(), c.fault) << c.name << ": " << testutil::editorLayout().run.datafaults.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(img.pixel(258, 258) == qRgb(0, 0, 255), !c.message) << c.name;
    }
}

TEST(Render, OverlongWordIsBrokenAndTheRestShown)
{
    Walk w;
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        FormattedText text(rtf::fromPlain(QStringLiteral("Supercalifragilisticexpialidocious tail")), 1.0);
        const FormattedText rest = DrawStyledText(p, text, 0, 0, 60, 200);
        EXPECT_TRUE(rest.StyleRuns.isEmpty());
        EXPECT_EQ(p.font(), QFont()); // the painter's settings are back
    }
    const QRect ink = inkIn(img, img.rect());
    EXPECT_LE(ink.right(), 60);
    EXPECT_GT(ink.height(), 40); // several lines
    // A box too low for the first line draws nothing and gives all back.
    QPainter p(&img);
    FormattedText text(rtf::fromPlain(QStringLiteral("a b")), 1.0);
    EXPECT_EQ(DrawStyledText(p, text, 0, 0, 100, 3).StyleRuns.size(), 1);
    // Nothing fits a width of 0.
    EXPECT_EQ(DrawStyledText(p, text, 0, 0, 0, 100).StyleRuns.size(), 1);
}

// A single line that fits is drawn without the line breaker; it must land
// on the pixels a paragraph of the same text does (the line end sends that
// one through the breaker), at every alignment, on the first drawing and
// again once its face and width are known.
TEST(Render, OneLineDrawsAsTheBrokenLineDoes)
{
    Walk w;
    struct Case {
        const char *text;
        int align;
        bool bold;
    };
    const Case cases[] = {
        {"Name0001 Drill", rtf::AlignLeft, true},
        {"Loc0001 Store", rtf::AlignCentre, false},
        {"Loc0001 Store", rtf::AlignRight, false},
        {"", rtf::AlignLeft, false},
    };
    auto draw = [](const QString &text, int align, bool bold, int h, FormattedText *rest) {
        QImage img(200, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        FormattedTextRun run;
        run.Text = text;
        run.TextFont = QStringLiteral("Arial");
        run.TextSize = 15;
        run.Bold = bold;
        run.Alignment = align;
        FormattedText t;
        t.StyleRuns << run;
        *rest = DrawStyledText(p, t, 10, 5, 180, h);
        EXPECT_EQ(p.font(), QFont());
        return img;
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        FormattedText rest;
        const QImage broken = draw(text + QLatin1Char('\n'), c.align, c.bold, 30, &rest);
        EXPECT_TRUE(rest.StyleRuns.isEmpty()) << c.text;
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(draw(text, c.align, c.bold, 30, &rest), broken) << c.text << " round " << round;
            EXPECT_TRUE(rest.StyleRuns.isEmpty()) << c.text;
        }
        EXPECT_EQ(inkIn(broken, broken.rect()).isEmpty(), text.isEmpty()) << c.text;
        // A box too low for the line draws nothing and hands the text back.
        const QImage none = draw(text, c.align, c.bold, 3, &rest);
        EXPECT_TRUE(inkIn(none, none.rect()).isEmpty()) << c.text;
        ASSERT_EQ(rest.StyleRuns.size(), 1) << c.text;
        EXPECT_EQ(rest.StyleRuns.first().Text, text);
    }
    // Too wide for one line: broken at its space as before.
    FormattedText rest;
    const QImage two = draw(QStringLiteral("Name0001 Drill Name0001 Drill Name0001 Drill"), rtf::AlignLeft, false, 40, &rest);
    EXPECT_GT(inkIn(two, two.rect()).height(), 20);
}

TEST(Render, PdfPlacesElementsAsTheImageDoes)
{
    Walk w;
    QTemporaryDir dir;
    const QStringList lines = {
        QStringLiteral("<Rectangle|X=3|Y=3|W=30|H=12|WW=2||||>"),
        QStringLiteral("<Line|X=40|Y=4|W=25|H=1|WW=2|||>"),
        QStringLiteral("<Text|X=3|Y=20|W=30|H=20|Data=\"Alpha bravo charlie delta echo foxtrot golf hotel\"|Font=Arial|Size=12|Style=|Align=Left|>"),
        QStringLiteral("<Barcode|X=3|Y=45|W=100%|H=10|Data=\"HX-4242\"|Type=Code 128|Width=30|Align=Left|Item=|Humans=0|>"),
    };
    const double mmW = 80, mmH = 65;
    const int pxW = int(mmW / 25.4 * 300), pxH = int(mmH / 25.4 * 300);
    const QImage img = drawnLabel(pxW, pxH, lines, 300);
    if (!qEnvironmentVariableIsEmpty("HX_RENDER_SNAP"))
        img.save(qEnvironmentVariable("HX_RENDER_SNAP"));

    const QString pdf = dir.filePath(QStringLiteral("label.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QSizeF(mmW, mmH), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        testutil::editorLayout().run.scaler = 300 / 72.0;
        QPainter p(&writer);
        walkOn(&p, lines);
    }
    QByteArray text;
    if (testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}, &text) != 0) {
        HX_MISSING("pdftotext (poppler-utils) is not installed");
    }
    // The words wrapped into several lines, in their order.
    const QString words = QString::fromUtf8(text).simplified();
    EXPECT_TRUE(words.startsWith(QStringLiteral("Alpha bravo charlie delta echo foxtrot golf hotel"))) << words.toStdString();
    EXPECT_GE(QString::fromUtf8(text).count(QLatin1Char('\n')), 3);

    const QString base = dir.filePath(QStringLiteral("page"));
    ASSERT_EQ(testutil::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                                         QStringLiteral("-singlefile"), pdf, base}),
              0);
    const QImage page = QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    const QRect areas[] = {
        QRect(0, 0, 440, 200),     // rectangle
        QRect(450, 0, 500, 120),   // line
        QRect(0, 220, pxW, 280),   // text
        QRect(0, 520, pxW, 250),   // barcode
    };
    for (const QRect &a : areas) {
        const QRect mine = inkIn(img, a), theirs = inkIn(page, a);
        ASSERT_FALSE(mine.isNull());
        EXPECT_LE(std::abs(mine.left() - theirs.left()), 1) << a.x() << "," << a.y();
        EXPECT_LE(std::abs(mine.top() - theirs.top()), 1) << a.x() << "," << a.y();
        EXPECT_LE(std::abs(mine.right() - theirs.right()), 1) << a.x() << "," << a.y();
        EXPECT_LE(std::abs(mine.bottom() - theirs.bottom()), 1) << a.x() << "," << a.y();
    }
}

TEST(Render, StoredPictureComesFromThePicturesTable)
{
    Walk w;
    QTemporaryDir dir;
    testutil::defaultDatabaseNames();
    datastore::dbconn.datalocation = dir.path() + QLatin1Char('/');
    databaseutils::createnewdb(init::dbNames.itemsbase);
    const databaseutils::DbHandle db = databaseutils::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(db);
    ASSERT_TRUE(databaseutils::datasqlexecute(db, QStringLiteral("CREATE TABLE items (itemid TEXT)")));
    ASSERT_TRUE(databaseutils::datasqlexecute(db, QStringLiteral("INSERT INTO items VALUES ('A1'), ('B2')")));
    databaseutils::createpicturetable(db, 0);
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    red.save(&buf, "PNG");
    ASSERT_TRUE(databaseutils::datasqlexecute(db, QStringLiteral("INSERT INTO Pictures (ID, Picture) VALUES (?, ?)"),
                                              {QStringLiteral("A1"), png}));
    const QImage before = datastore::CurrentPicture;

    testutil::editorDocument().setItems({QStringLiteral("<Picture|X=0|Y=0|W=20|H=10|Data=|Scaling=4")});
    // The label's data source reads the record's picture as it moves onto
    // the record; the walk that draws it is given no database.
    TableSource source(
        std::make_shared<My_RecordSet>(
            databaseutils::datasqlselect(db, QStringLiteral("SELECT * FROM items ORDER BY itemid")), true),
        db, QString(), recordNeeds(testutil::editorLayout(), testutil::editorLayout().run, testutil::editorDocument().items(), QStringList(28), QStringLiteral("halvxitems"), db.get()));
    auto draw = [&] {
        QImage img(100, 50, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        walkWith(&p, source.recordSet(), 0, 0, 0, 0, 2, nullptr, nullptr, 0, 0, &source.record());
        return img;
    };
    // The pictures table emptied after the move: the label still shows the
    // picture read then, as nothing is read while drawing.
    ASSERT_TRUE(databaseutils::datasqlexecute(db, QStringLiteral("DELETE FROM Pictures")));
    EXPECT_EQ(draw().pixel(30, 10), qRgb(255, 0, 0)); // A1's picture stretched over 56 by 28
    EXPECT_EQ(draw().pixel(30, 10), qRgb(255, 0, 0));
    source.next();
    EXPECT_EQ(draw().pixel(30, 10), qRgb(255, 255, 255)); // B2 has none
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty());
    EXPECT_EQ(datastore::CurrentPicture, before);
}

// A stored picture whose frame overruns its bytes, on every label of a run
// and as a file a layout names: refused before decoding, quickly, listed
// once with its record, and not decoded again for the next label.
TEST(Render, OverrunningPicturesAreRefusedOnceAndNamed)
{
    Walk w;
    datastore::forgetPictureVerdicts();
    QTemporaryDir dir;
    testutil::defaultDatabaseNames();
    datastore::dbconn.datalocation = dir.path() + QLatin1Char('/');
    databaseutils::createnewdb(init::dbNames.itemsbase);
    const databaseutils::DbHandle db = databaseutils::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(db);
    ASSERT_TRUE(databaseutils::datasqlexecute(db, QStringLiteral("CREATE TABLE items (itemid TEXT)")));
    ASSERT_TRUE(databaseutils::datasqlexecute(db, QStringLiteral("INSERT INTO items VALUES ('A1'), ('B2')")));
    databaseutils::createpicturetable(db, 0);
    ASSERT_TRUE(databaseutils::datasqlexecute(db, QStringLiteral("INSERT INTO Pictures (ID, Picture) VALUES (?, ?)"),
                                              {QStringLiteral("A1"), badpictures::overrunPng()}));
    ASSERT_TRUE(databaseutils::datasqlexecute(db, QStringLiteral("INSERT INTO Pictures (ID, Picture) VALUES (?, ?)"),
                                              {QStringLiteral("B2"), badpictures::truncatedJpeg()}));
    const QString file = dir.filePath(QStringLiteral("cut.jpg"));
    ASSERT_TRUE(testutil::writeFile(file, badpictures::truncatedJpeg()));

    testutil::editorDocument().setItems({QStringLiteral("<Picture|X=0|Y=0|W=20|H=10|Data=|Scaling=4"),
                  QStringLiteral("<Picture|X=0|Y=0|W=20|H=10|Data=%1|Scaling=4").arg(file)});
    QElapsedTimer t;
    t.start();
    int decodes = 0;
    for (int round = 0; round < 25; ++round) {
        TableSource source(
            std::make_shared<My_RecordSet>(
                databaseutils::datasqlselect(db, QStringLiteral("SELECT * FROM items ORDER BY itemid")), true),
            db, QString(), recordNeeds(testutil::editorLayout(), testutil::editorLayout().run, testutil::editorDocument().items(), QStringList(28), QStringLiteral("halvxitems"), db.get()));
        for (int label = 0; label < 2; ++label) {
            QImage img(100, 50, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            walkWith(&p, source.recordSet(), 0, 0, 0, 0, 2, nullptr, nullptr, 0, 1, &source.record());
            p.end();
            EXPECT_EQ(img.pixel(30, 10), qRgb(255, 255, 255)); // nothing drawn
            source.next();
        }
        if (round == 0)
            decodes = datastore::pictureDecodeCount();
    }
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(datastore::pictureDecodeCount(), decodes);
    // The record's pictures are named once each; the file is no record's
    // and leaves its element empty without a line, as any unreadable file.
    EXPECT_EQ(testutil::editorLayout().run.datafaults,
              QStringList({QStringLiteral("Element line 0: the picture of item \"A1\" is refused: its PNG chunk \"tEXt\" "
                                          "declares 2000000000 bytes where 56 remain"),
                           QStringLiteral("Element line 0: the picture of item \"B2\" is refused: the JPEG picture ends "
                                          "before its end marker")}))
        << testutil::editorLayout().run.datafaults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w.ui.messages().isEmpty());
}

// Pictures whose decoded form is more than the run keeps (a few bytes of
// GIF can declare 2521 by 10024 pixels, 101 MB decoded): read at a scale
// that stays kept, so every label draws it and it is decoded once.
TEST(Render, APictureTooLargeToKeepIsDecodedOncePerRun)
{
    Walk w;
    datastore::forgetPictureVerdicts();
    QTemporaryDir dir;
    const auto gif = [](int width, int height) {
        QByteArray b("GIF89a");
        b += char(width & 0xFF), b += char(width >> 8), b += char(height & 0xFF), b += char(height >> 8);
        b += QByteArray("\x80\x00\x00" "\xFF\x00\x00" "\xFF\x00\x00", 9); // two colours
        b += QByteArray("\x2C\x00\x00\x00\x00", 5);
        b += char(width & 0xFF), b += char(width >> 8), b += char(height & 0xFF), b += char(height >> 8);
        b += QByteArray("\x00\x02\x02\x44\x01\x00\x3B", 7); // clear, one pixel, end
        return b;
    };
    const struct {
        int width, height;
    } cases[] = {{2521, 10024}, {10024, 2521}, {5000, 5000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const QString file = dir.filePath(QStringLiteral("big%1.gif").arg(c.width));
        ASSERT_TRUE(testutil::writeFile(file, gif(c.width, c.height)));
        const QStringList items = {QStringLiteral("<Picture|X=0|Y=0|W=20|H=10|Data=%1|Scaling=4").arg(file)};
        const int decodes = datastore::pictureDecodeCount();
        for (int labelNo = 0; labelNo < 4; ++labelNo)
            EXPECT_NE(drawnLabel(100, 50, items, 72).pixel(30, 10), qRgb(255, 255, 255)); // drawn
        EXPECT_EQ(datastore::pictureDecodeCount(), decodes + 1);
        EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join('\n').toStdString();
    }
}

// A picture file a layout names is read and hashed once while it stands
// unchanged, not at every label; a file written since (even to the same
// size with its old modification time put back) shows its new picture,
// and one that is gone leaves the element empty.
TEST(Render, APictureFileIsReadAgainOnlyWhenItChanged)
{
    Walk w;
    datastore::forgetPictureVerdicts();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("logo.bmp"));
    const auto write = [&](QRgb colour) {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(file, "BMP"));
    };
    const QStringList items = {QStringLiteral("<Picture|X=0|Y=0|W=20|H=10|Data=%1|Scaling=4").arg(file)};
    const auto drawn = [&] { return drawnLabel(100, 50, items, 72).pixel(30, 10); };

    write(qRgb(255, 0, 0));
    const qint64 size = QFileInfo(file).size();
    const QDateTime modified = QFileInfo(file).lastModified();
    // Just written, the file is read at each label: it may be written again
    // within the coarse tick of the file times.
    int reads = datastore::pictureFileReadCount();
    EXPECT_EQ(drawn(), qRgb(255, 0, 0));
    EXPECT_EQ(drawn(), qRgb(255, 0, 0));
    EXPECT_EQ(datastore::pictureFileReadCount(), reads + 2);
    // Until the file has not changed for a second (its status change time,
    // which no program can set back, a little more than a second old).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(file).metadataChangeTime().msecsTo(QDateTime::currentDateTime()) > 1050; }, 5000));
    EXPECT_EQ(drawn(), qRgb(255, 0, 0)); // settled: read once more, then kept
    reads = datastore::pictureFileReadCount();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(drawn(), qRgb(255, 0, 0));
    EXPECT_EQ(datastore::pictureFileReadCount(), reads);

    write(qRgb(0, 0, 255));
    ASSERT_EQ(QFileInfo(file).size(), size);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(QFileInfo(file).lastModified(), modified);
    EXPECT_EQ(drawn(), qRgb(0, 0, 255));
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(drawn(), qRgb(255, 255, 255));
    // A file over the limit is refused unread (a sparse one: no disk used).
    QFile big(dir.filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(datastore::kMaxPictureFileBytes + 1));
    big.close();
    reads = datastore::pictureFileReadCount();
    const datastore::PictureRead refused = datastore::readPictureFile(big.fileName());
    EXPECT_TRUE(refused.tooLarge);
    EXPECT_TRUE(refused.image.isNull());
    EXPECT_EQ(datastore::pictureFileReadCount(), reads);
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join(QLatin1Char('\n')).toStdString();
}

TEST(Render, PlainTextAlignmentAndTheSerialMark)
{
    Walk w;
    const auto box = [](const char *align) {
        const QImage img = drawnLabel(300, 60,
                                 {QStringLiteral("<Text|X=0|Y=0|W=100|H=20|Data=\"Mid\"|Font=Arial|Size=12|Style=|Align=%1|>")
                                      .arg(QLatin1String(align))},
                                 72);
        return inkIn(img, img.rect());
    };
    const QRect left = box("Left"), centre = box("centre"), right = box("Right"), center = box("Center");
    EXPECT_LE(left.left(), 2);
    EXPECT_EQ(center, left); // only "Centre" centres
    EXPECT_LE(std::abs((centre.left() + centre.right()) / 2 - 141), 2);
    EXPECT_GE(right.right(), 280);
    EXPECT_LE(right.right(), 283);

    // "§" is written as exactly \u167: the evaluation finds the serial spec.
    const QString stored = rtf::write(rtf::fromPlain(QStringLiteral("No \u00A7A.1.B.3.1.4\u00A7")));
    EXPECT_TRUE(stored.contains(QLatin1String("\\u167A.1.B.3.1.4\\u167"))) << stored.toStdString();
    // A digit or blank after the mark keeps its place when read back.
    const QString marks = QStringLiteral("\u00A71 \u00A7x \u00A7  end\u00A7");
    EXPECT_EQ(rtf::read(rtf::write(rtf::fromPlain(marks))).plainText(), marks);
    testutil::editorDocument().setItems({QStringLiteral("<Text|X=0|Y=0|W=100|H=20|Data=") + stored + QStringLiteral("|Font=|Size=12|Style=|Align=|>")});
    EXPECT_EQ(rtf::plainText(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, stored, nullptr, 0, QString(), 0)), QStringLiteral("No A001B"));
}

TEST(Render, ALongWalkYieldsAndAWalkAskedForMeanwhileReturnsAtOnce)
{
    Walk w;
    QStringList many;
    for (int i = 0; i < 3000; ++i)
        many << QStringLiteral("<Text|X=1|Y=1|W=50|H=10|Data=\"Line %1 of the long walk\"|Font=Arial|Size=12|Style=|Align=Left|>").arg(i);
    int during = -1;
    QTimer::singleShot(0, [&] {
        const int before = testutil::editorLayout().run.runCount;
        My_RecordSet *rs = nullptr;
        walkWith(nullptr, rs, 0, 0, 0, 0, 2, nullptr, nullptr, 0, 0);
        during = testutil::editorLayout().run.runCount - before;
    });
    const QImage img = drawnLabel(800, 400, many, 300);
    EXPECT_EQ(during, 0); // the timer ran inside the walk, and its walk did nothing
    EXPECT_FALSE(inkIn(img, img.rect()).isNull());
}

TEST(Render, TurnedTextWidthStringAndOverflow)
{
    Walk w;
    // W 50 mm by H 10 mm turned 90: 10 mm wide and 50 mm high from (X, Y + 1).
    const QImage img = drawnLabel(200, 200,
                             {QStringLiteral("<Text=90|X=10|Y=10|W=50|H=10|Data=\"Turned text here\"|Font=Arial|Size=12|Style=|Align=Left|>")},
                             72);
    const QRect ink = inkIn(img, img.rect());
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), 28);
    EXPECT_LE(ink.right(), 28 + 28);
    EXPECT_GE(ink.top(), 29);
    EXPECT_LE(ink.bottom(), 29 + 141);
    EXPECT_GT(ink.height(), ink.width()); // the words run down the page

    // Bar-width codes: the first line converted, the last byte and the text line kept.
    EXPECT_EQ(charToDots2(32), '1');
    EXPECT_EQ(charToDots2(190), char(1));
    EXPECT_EQ(charToDots2(65), 'o');
    EXPECT_EQ(createwidthstring2(QByteArray("\x14 \x82*", 4)), QByteArray("\x01" "1\x02*", 4));
    EXPECT_EQ(createwidthstring2(QByteArray("\x14 \rAB")), QByteArray("\x01" "1\rAB"));
    EXPECT_EQ(createwidthstring2(QByteArray("\rAB")), QByteArray("\rAB"));
    EXPECT_EQ(createwidthstring2(QByteArray()), QByteArray());

    // Four lines in a box of two: two drawn, the rest handed back in order.
    QImage page(300, 300, QImage::Format_RGB32);
    QPainter p(&page);
    FormattedText four(rtf::fromPlain(QStringLiteral("one\ntwo\nthree\nfour")), 1.0);
    const int lineHeight = int(QFontMetricsF([] {
                                   QFont f(QStringLiteral("Arial"));
                                   f.setPixelSize(12);
                                   return f;
                               }(), &page).height());
    const FormattedText rest = DrawStyledText(p, four, 0, 0, 300, 2 * lineHeight + 1);
    EXPECT_EQ(rtf::write(rest.ToDocument()).contains(QLatin1String("three")), true);
    EXPECT_EQ(rest.ToDocument().plainText(), QStringLiteral("three\nfour"));
}

TEST(Render, RangesBeyondTheLayoutAndEmptyRanges)
{
    Walk w;
    exportChoices().exportColumns = {true};
    testutil::editorDocument().setItems({QStringLiteral("<Text|X=0|Y=0|W=40|H=10|Data=\"One\"|Font=Arial|Size=12|Style=|Align=Left|>")});
    QString row;
    QTextStream out(&row);
    My_RecordSet *rs = nullptr;
    const int before = testutil::editorLayout().run.runCount;
    walkWith(nullptr, rs, 0, 0, 0, 0, -2, &out, nullptr, -5, INT_MAX);
    walkWith(nullptr, rs, 0, 0, 0, 0, -2, &out, nullptr, 1, 0); // nothing walked
    out.flush();
    EXPECT_EQ(row, QStringLiteral("One\n\n"));
    EXPECT_EQ(testutil::editorLayout().run.runCount, before + 2);
    EXPECT_EQ(testutil::editorLayout().run.linenumitems, 0);
}

// A body section as the layout writer writes it ("<Body=6>" ... "</Body>"):
// its markers are passed over and its elements walked, with no fault.
TEST(Render, BodySectionMarkersArePassedOver)
{
    Walk w;
    exportChoices().exportColumns = {true, true};
    testutil::editorDocument().setItems({QStringLiteral("<Body=6>"),
                  QStringLiteral("<Text|X=0|Y=0|W=40|H=6|Data=\"One\"|Font=Arial|Size=10|Style=|Align=Left|>"),
                  QStringLiteral("<Text|X=40|Y=0|W=40|H=6|Data=\"Two\"|Font=Arial|Size=10|Style=|Align=Left|>"),
                  QStringLiteral("</Body>")});
    QString row;
    QTextStream out(&row);
    My_RecordSet *rs = nullptr;
    testutil::editorLayout().run.datafaults.clear();
    walkWith(nullptr, rs, 0, 0, 0, 0, -2, &out, nullptr, 0, 3);
    out.flush();
    EXPECT_EQ(row, QStringLiteral("One,Two\n"));
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join('\n').toStdString();
}

