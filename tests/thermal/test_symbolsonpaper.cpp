// Every symbology of the alias table, and the names it stands for, on one
// layout printed the way the program prints: bench/printrun to a PDF (read
// at 300 dpi through pdftoppm) and to a thermal printer's raw queue as a
// label picture (the dots of the job's graphic). Each symbol decodes with its
// data in zbarimg or ZXingReader (a GS1 128 record value's bar separating
// its fields too), and no symbol reaches past the frame its element gives
// it. The two MSI names (Belgium) no reader here decodes; the encoder's own
// test compares their modules with zint.
#include "support/cupsjobs.h"
#include "support/testutil.h"
#include "zplread.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

QByteArray layoutText(int frame = kFrame)
{
    const QList<Symbol> list = symbols();
    QByteArray text = "<Label|T=0|L=0|A=1|D=1|W=" + QByteArray::number(kLabelWidth) + "|H=" + QByteArray::number(kLabelHeight) +
                      "||~|PW=" + QByteArray::number(kLabelWidth) + "|PH=" + QByteArray::number(kLabelHeight) +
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
QStringList missing(const QString &picture, double dotsPerMm, const QString &folder, int frame = kFrame)
{
    const QImage image(picture);
    QStringList out;
    const QList<Symbol> list = symbols();
    for (int i = 0; i < list.size(); ++i) {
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
QStringList overflowing(const QImage &image, double dotsPerMm, int frame = kFrame)
{
    QStringList out;
    const QList<Symbol> list = symbols();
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
        const QByteArray xdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QByteArray err;
        const int rc = testutil::run(QStringLiteral(HX_PRINTRUN), QStringList{QStringLiteral("--layout"), layout, QStringLiteral("--data"), data} + args,
                                     nullptr, &err);
        qputenv("XDG_DATA_HOME", xdg);
        ASSERT_EQ(rc, 0) << err.toStdString();
    }
    QString file(const QString &name) const { return QDir(home.path()).filePath(name); }

    QTemporaryDir home;
    QString layout, data;
    testutil::CupsQueue queue;
};

} // namespace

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
