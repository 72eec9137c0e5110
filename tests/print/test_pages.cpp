// Printed pages read back: where labels land on the sheet (pdftotext
// -bbox), that their barcodes decode (pdftoppm at 300 dpi and zbarimg), and
// the same job through bench/printrun to a PDF and to the raw print queue.
#include "printfixture.h"

#include "support/cupsjobs.h"
#include "records/openlayout.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include "support/editorlayout.h"

using namespace printtest;
namespace pl = parselabels;

namespace {

struct Word {
    int page = 0;
    double x = 0, y = 0;
};

// Every word of the PDF with its page and top-left corner in points.
QMap<QString, Word> words(const QString &pdf)
{
    QByteArray out;
    EXPECT_EQ(testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &out), 0);
    QMap<QString, Word> found;
    int page = 0;
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (const QByteArray &line : out.split('\n')) {
        if (line.contains("<page "))
            ++page;
        const QRegularExpressionMatch m = word.match(QString::fromUtf8(line));
        if (m.hasMatch())
            found.insert(m.captured(3), Word{page, m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return found;
}

QString pdfInfo(const QString &pdf)
{
    QByteArray out;
    testutil::run(QStringLiteral("pdfinfo"), {pdf}, &out);
    return QString::fromUtf8(out);
}

// The Code 128 symbols zbarimg reads on every page at 300 dpi.
QStringList decoded(const QString &pdf, const QString &folder)
{
    EXPECT_EQ(testutil::run(QStringLiteral("pdftoppm"),
                            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                             pdf, QDir(folder).filePath(QStringLiteral("page"))}),
              0);
    QStringList codes;
    for (const QString &png : QDir(folder).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        QByteArray out;
        testutil::run(QStringLiteral("zbarimg"),
                      {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                       QStringLiteral("-Scode128.enable"), QDir(folder).filePath(png)},
                      &out);
        for (const QByteArray &c : out.split('\n'))
            if (!c.trimmed().isEmpty())
                codes << QString::fromUtf8(c.trimmed());
    }
    codes.sort();
    return codes;
}

class Pages : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // Before the first job of the process: the print system's client
        // keeps the scheduler it first reached.
        letterOpen = letter.open(QStringLiteral("hxletter"));
        for (const char *tool : {"pdftotext", "pdfinfo", "pdftoppm", "zbarimg"})
            if (testutil::run(QString::fromLatin1(tool), {QStringLiteral("-v")}) < 0) {
                HX_MISSING(std::string(tool) + " (poppler-utils, zbar-tools)");
            }
    }

    // The sheet of the timing job: 3 × 7 labels of 66 × 38.1 mm on A4 from
    // (7.2, 15.1) mm; name, location and the id's Code 128 with its text.
    QString sheetLayout()
    {
        const QString path = support.file(QStringLiteral("Sheet"));
        EXPECT_TRUE(testutil::writeFile(
            path, "<Label|T=15.1|L=7.2|A=3|D=7|W=66|H=38.1||~|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Sheet>\r"
                  "<Header=0>\r</Header>\r"
                  "<Text|X=3|Y=2|W=60|H=6|Data=~CSV Column Item 2~|Font=Arial|Size=11|Style=Bold|Align=Left|>\r"
                  "<Text|X=3|Y=9|W=60|H=5|Data=~CSV Column Item 3~|Font=Arial|Size=9|Style=|Align=Left|>\r"
                  "<Barcode|X=3|Y=16|W=100|H=18|Data=~CSV Column Item 1~|Type=Code 128|Width=57|Align=Left|Item=100|"
                  "Humans=1|>\r<Footer=0>\r</Footer>\r"));
        return path;
    }
    // Rows with the ids INV-000000 to INV-<rows - 1>, no heading line.
    QString sheetData(int rows)
    {
        QByteArray data;
        for (int i = 0; i < rows; ++i)
            data += QStringLiteral("INV-%1,Name%2 Drill,Loc%2 Store\r\n")
                        .arg(i, 6, 10, QLatin1Char('0'))
                        .arg(i, 4, 10, QLatin1Char('0'))
                        .toUtf8();
        return csv(QStringLiteral("items.csv"), data);
    }
    testutil::CupsQueue letter;
    bool letterOpen = false;
    static QString id(int i) { return QStringLiteral("INV-%1").arg(i, 6, 10, QLatin1Char('0')); }

    // The ids on a 3-page job of 50 rows: page 3 holds 42 to 48 down its
    // first column and 49 atop its second; every barcode decodes.
    void checkFiftyRowJob(const QString &pdf)
    {
        const QString info = pdfInfo(pdf);
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();
        const QMap<QString, Word> w = words(pdf);
        // The id's text under its bars, 3 mm in from the label's left edge.
        const double column1 = (7.2 + 3) / 25.4 * 72, column2 = (7.2 + 66 + 3) / 25.4 * 72;
        for (int i = 42; i <= 48; ++i) {
            ASSERT_TRUE(w.contains(id(i))) << id(i).toStdString();
            EXPECT_EQ(w[id(i)].page, 3);
            EXPECT_NEAR(w[id(i)].x, column1, 1.0);
            if (i > 42)
                EXPECT_NEAR(w[id(i)].y - w[id(i - 1)].y, 38.1 / 25.4 * 72, 1.0);
        }
        ASSERT_TRUE(w.contains(id(49)));
        EXPECT_EQ(w[id(49)].page, 3);
        EXPECT_NEAR(w[id(49)].x, column2, 1.0);
        EXPECT_NEAR(w[id(49)].y, w[id(42)].y, 0.5);
        EXPECT_EQ(w[id(0)].page, 1);
        EXPECT_EQ(w[id(21)].page, 2);
        QStringList ids;
        for (int i = 0; i < 50; ++i)
            ids << id(i);
        QTemporaryDir images;
        EXPECT_EQ(decoded(pdf, images.path()), ids);
    }
};

TEST_F(Pages, AThreeByTwoSheetFromTheSecondColumnAndRow)
{
    // Four records; the start fields say column 2, row 2.
    const QString data = csv(QStringLiteral("four.csv"), "R1\r\nR2\r\nR3\r\nR4\r\n");
    open(layout(QStringLiteral("Four"), data, QString(), {QStringLiteral("~CSV Column Item 1~")}, 3, 2));
    windows.installControls();
    windows.text = [](const QString &name, int index) {
        return name == QLatin1String("labstart") && index <= 1 ? QStringLiteral("2") : QString();
    };
    const QString pdf = support.file(QStringLiteral("four.pdf"));
    QString error;
    ASSERT_TRUE(printrun::printCurrentLayout(testutil::editorLayout(), pdf, QString(), 0, &error)) << error.toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QMap<QString, Word> w = words(pdf);
    // Label (c, r) of 60 × 30 mm from (10, 10) mm; its text 2 mm in.
    auto at = [](int c, int r) {
        return QPointF((10 + 60 * (c - 1) + 2) / 25.4 * 72, (10 + 30 * (r - 1) + 2) / 25.4 * 72);
    };
    const struct {
        const char *text;
        int page, column, row;
    } places[] = {{"R1", 1, 2, 2}, {"R2", 1, 3, 1}, {"R3", 1, 3, 2}, {"R4", 2, 1, 1}};
    for (const auto &p : places) {
        ASSERT_TRUE(w.contains(QString::fromLatin1(p.text))) << p.text;
        const Word &word = w[QString::fromLatin1(p.text)];
        EXPECT_EQ(word.page, p.page) << p.text;
        EXPECT_NEAR(word.x, at(p.column, p.row).x(), 1.5) << p.text;
        EXPECT_NEAR(word.y, at(p.column, p.row).y(), 4.0) << p.text;
    }
    EXPECT_TRUE(pdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
}

TEST_F(Pages, FiftyRowsMakeThreeA4PagesOfDecodableLabels)
{
    const QString pdf = support.file(QStringLiteral("sheet.pdf"));
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral(HX_PRINTRUN),
                            {QStringLiteral("--layout"), sheetLayout(), QStringLiteral("--data"), sheetData(50),
                             QStringLiteral("--output"), pdf},
                            nullptr, &err),
              0)
        << err.toStdString();
    checkFiftyRowJob(pdf);
}

TEST_F(Pages, TheSameJobReachesTheRawQueueAsThatPdf)
{
    testutil::CupsQueue queue;
    if (!queue.open(QStringLiteral("hxraw"))) {
        HX_MISSING("the private cupsd with its raw queue hxraw");
    }
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral(HX_PRINTRUN),
                            {QStringLiteral("--layout"), sheetLayout(), QStringLiteral("--data"), sheetData(50),
                             QStringLiteral("--queue"), QStringLiteral("hxraw")},
                            nullptr, &err),
              0)
        << err.toStdString();
    const QByteArray job = queue.nextJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(60).toStdString();
    const QString arrived = support.file(QStringLiteral("arrived.pdf"));
    ASSERT_TRUE(testutil::writeFile(arrived, job));
    checkFiftyRowJob(arrived);

    // A queue the scheduler does not have is refused, not printed elsewhere.
    ASSERT_EQ(testutil::run(QStringLiteral(HX_PRINTRUN),
                            {QStringLiteral("--layout"), sheetLayout(), QStringLiteral("--data"), sheetData(2),
                             QStringLiteral("--queue"), QStringLiteral("no-such-queue")},
                            nullptr, &err),
              1);
    EXPECT_TRUE(err.contains("There is no print queue \"no-such-queue\"")) << err.toStdString();
}

// Every character of a file, a layout and a styled text reaches the PDF,
// the page pictures and the export as it was: accents, "\u00DF", "\u20AC",
// CJK, a combining mark, "\u00C2"; and an emoji. Qt's PDF writer maps no
// character beyond the first 65,536 back to text, so the emoji is looked
// for as ink on the picture and as bytes in the export.
TEST_F(Pages, EveryCharacterReachesThePdfThePictureAndTheExport)
{
    const QString name = QStringLiteral("Caf\u00E9 O'Brien");
    const QString rest = QStringLiteral("Zo\u00EB Stra\u00DFe \u20AC5 \u65E5\u672C e\u0301 \u00C2ge");
    const QString emoji = QStringLiteral("\U0001F600");
    const QString data = csv(QStringLiteral("names.csv"), (name + ',' + rest + ',' + emoji + QStringLiteral("\r\n")).toUtf8());
    // The second and third texts are styled: a literal beside a value, and
    // a literal alone.
    const QString path = layout(QStringLiteral("Names"), QStringLiteral("~"), QString(),
                                {QStringLiteral("~CSV Column Item 1~"), QStringLiteral("~CSV Column Item 2~"),
                                 QStringLiteral("Na\u00EFve ^~CSV Column Item 1~^ \u20AC"),
                                 QStringLiteral("Caf\u00E9 \u00DF \u4E2D\u6587"), QStringLiteral("~CSV Column Item 3~")});
    const QStringList lines = {name, rest, QStringLiteral("Na\u00EFve ") + name + QStringLiteral(" \u20AC"),
                               QStringLiteral("Caf\u00E9 \u00DF \u4E2D\u6587")};

    // The PDF through the print run as started by bench/printrun.
    const QString pdf = support.file(QStringLiteral("names.pdf"));
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral(HX_PRINTRUN),
                            {QStringLiteral("--layout"), path, QStringLiteral("--data"), data, QStringLiteral("--output"), pdf},
                            nullptr, &err),
              0)
        << err.toStdString();
    QByteArray text;
    ASSERT_EQ(testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &text), 0);
    QStringList printed;
    for (const QString &l : QString::fromUtf8(text).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            printed << l.trimmed();
    EXPECT_EQ(printed, lines) << text.toStdString();

    // The same labels as a picture: every text line has its ink, the emoji's too.
    const QString png = support.file(QStringLiteral("names.png"));
    ASSERT_EQ(testutil::run(QStringLiteral(HX_PRINTRUN), {QStringLiteral("--layout"), path, QStringLiteral("--data"), data,
                                                         QStringLiteral("--output"), png, QStringLiteral("--dpi"),
                                                         QStringLiteral("254")},
                            nullptr, &err),
              0)
        << err.toStdString();
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    // At 10 dots a millimetre: the fifth text's box is 12 to 68 mm across
    // and 40 to 46 mm down.
    int ink = 0;
    for (int y = 400; y < 460; ++y)
        for (int x = 120; x < 680; ++x)
            ink += qGray(picture.pixel(x, y)) < 128;
    EXPECT_GT(ink, 50) << "the emoji left no ink";

    // The export row: the file's bytes again, the styled text as it shows.
    testutil::editorDocument().source.gdbstr = data;
    open(path);
    const QByteArray exported = exportRun();
    EXPECT_EQ(exported, (name + ',' + rest + ',' + lines[2] + ',' + lines[3] + ',' + emoji + QLatin1Char('\r')).toUtf8())
        << exported.toStdString();
}

// The paper: the layout's page (PW, PH) on every target, a PDF, the page
// pictures and a page printer whatever its queue's own paper; a layout that
// gives no page prints on the queue's own default paper, or on the page
// set-up chosen in the session.
TEST_F(Pages, ThePaperIsTheLayoutsPageOrThePrintersOwn)
{
    if (!letterOpen) {
        HX_MISSING("the private cupsd with its Letter queue hxletter");
    }
    const QString label = support.file(QStringLiteral("Label"));
    ASSERT_TRUE(testutil::writeFile(
        label, "<Label|T=0|L=0|A=1|D=1|W=100|H=60||~|PW=100|PH=60|False|>\r<Vers=0>\r<Title=Label>\r<Header=0>\r"
               "</Header>\r<Text|X=3|Y=2|W=90|H=6|Data=~CSV Column Item 1~|Font=Arial|Size=11|Style=|Align=Left|>\r"
               "<Footer=0>\r</Footer>\r"));
    const QString data = sheetData(2);
    const QRegularExpression labelPage(QStringLiteral("Page size:\\s+283(\\.\\d+)? x 170(\\.\\d+)? pts"));
    auto printrun = [&](const QStringList &out) {
        QByteArray err;
        EXPECT_EQ(testutil::run(QStringLiteral(HX_PRINTRUN),
                                QStringList{QStringLiteral("--data"), data} + out, nullptr, &err),
                  0)
            << err.toStdString();
    };
    auto arrived = [&] {
        const QByteArray job = letter.nextJob();
        EXPECT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
        const QString pdf = support.file(QStringLiteral("arrived.pdf"));
        EXPECT_TRUE(testutil::writeFile(pdf, job));
        return pdfInfo(pdf);
    };

    // 100 x 60 mm to a PDF and to pictures.
    const QString pdf = support.file(QStringLiteral("label.pdf"));
    printrun({QStringLiteral("--layout"), label, QStringLiteral("--output"), pdf});
    EXPECT_TRUE(pdfInfo(pdf).contains(labelPage)) << pdfInfo(pdf).toStdString();
    EXPECT_TRUE(pdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    const QString png = support.file(QStringLiteral("label.png"));
    printrun({QStringLiteral("--layout"), label, QStringLiteral("--output"), png, QStringLiteral("--dpi"), QStringLiteral("254")});
    EXPECT_EQ(QImage(png).size(), QSize(1000, 600));

    // On the Letter queue: the A4 sheet layout on A4, the label on its own
    // page.
    printrun({QStringLiteral("--layout"), sheetLayout(), QStringLiteral("--queue"), QStringLiteral("hxletter")});
    QString info = arrived();
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();
    printrun({QStringLiteral("--layout"), label, QStringLiteral("--queue"), QStringLiteral("hxletter")});
    info = arrived();
    EXPECT_TRUE(info.contains(labelPage)) << info.toStdString();

    // File > Print's job on the queue the preferences name: the A4 sheet on
    // A4 with a page set-up chosen or not; the sheet without a page of its
    // own on the queue's default paper, then on the page set-up chosen in
    // the session.
    init::prefsdictionary.setValue(QStringLiteral("defaultprinter"), QStringLiteral("hxletter"));
    init::prefsdictionary.setValue(QStringLiteral("hideprintdialog"), true);
    testutil::editorDocument().source.gdbstr = data;
    open(sheetLayout());
    printrun::printerprintlabel(testutil::editorLayout(), testutil::editorLayout().run, answers);
    info = arrived();
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();
    printrun::printsettings = QStringLiteral("size=A5;orientation=0;margins=0,0,0,0");
    printrun::printerprintlabel(testutil::editorLayout(), testutil::editorLayout().run, answers);
    info = arrived();
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();
    printrun::printsettings.clear();
    const QString pageless = support.file(QStringLiteral("Pageless"));
    ASSERT_TRUE(testutil::writeFile(pageless, testutil::readFile(sheetLayout()).replace("|PW=210|PH=297|", "|PW=|PH=|")));
    testutil::editorDocument().source.gdbstr = data;
    open(pageless);
    printrun::printerprintlabel(testutil::editorLayout(), testutil::editorLayout().run, answers);
    info = arrived();
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792 pts (letter)"))) << info.toStdString();
    printrun::printsettings = QStringLiteral("size=A5;orientation=0;margins=0,0,0,0");
    printrun::printerprintlabel(testutil::editorLayout(), testutil::editorLayout().run, answers);
    printrun::printsettings.clear();
    info = arrived();
    EXPECT_TRUE(info.contains(QStringLiteral("420 x 595 pts (A5)"))) << info.toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

} // namespace
