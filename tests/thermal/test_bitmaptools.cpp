// The bitmap jobs read back by other programs: a ZPL compressed-hex decoder
// written from ZPL's public description (checked on CUPS's own rastertolabel
// first), a DYMO raster decoder (likewise), pcxtoppm on the PCX images,
// zpl-renderer-js on ZPL rewritten as plain hex, and zbarimg on each
// family's picture decoded back to PBM.
#include "bitmapfixture.h"
#include "testlabel.h"
#include "zplread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

using namespace ThermalPrinter;

namespace {

// DYMO raster commands to rows of bpr bytes: ESC B lead, ESC D length, SYN
// and the bytes of a row, ESC f 1 n for n blank rows; ESC L and ESC Q take
// two bytes, ESC q one; other escapes and bytes between commands set nothing.
Rows decodeDymo(const QByteArray &job, int bpr)
{
    Rows rows;
    int lead = 0, length = bpr;
    for (int i = 0; i < job.size(); ++i) {
        const char c = job[i];
        if (c == 22) {
            QByteArray row(bpr, '\0');
            row.replace(lead, length, job.mid(i + 1, length));
            rows.append(row.left(bpr));
            i += length;
        } else if (c == 27 && i + 1 < job.size()) {
            const char k = job[++i];
            if (k == 'B')
                lead = uchar(job[++i]);
            else if (k == 'D')
                length = uchar(job[++i]);
            else if (k == 'f')
                i += 1, rows.append(Rows(uchar(job[++i]), QByteArray(bpr, '\0')));
            else if (k == 'L' || k == 'Q')
                i += 2;
            else if (k == 'q')
                i += 1;
        }
    }
    return rows;
}

Rows packed(const QImage &pic, Darkness test)
{
    const LabelBitmap bits(pic, test);
    Rows rows;
    for (int y = 0; y < bits.height(); ++y)
        rows.append(bits.row(y));
    return rows;
}

Rows withoutTrailingBlankRows(Rows rows)
{
    while (!rows.isEmpty() && rows.last().count('\0') == rows.last().size())
        rows.removeLast();
    return rows;
}

// A raster page for CUPS's filters: one bit a dot, 1 for ink.
bool writeRaster(const QString &path, const Rows &rows, int width, int resolution)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    cups_raster_t *r = cupsRasterOpen(fd, CUPS_RASTER_WRITE);
    cups_page_header2_t h{};
    h.HWResolution[0] = h.HWResolution[1] = unsigned(resolution);
    h.PageSize[0] = unsigned(width * 72 / resolution);
    h.PageSize[1] = unsigned(rows.size() * 72 / resolution);
    h.cupsWidth = unsigned(width);
    h.cupsHeight = unsigned(rows.size());
    h.cupsBitsPerColor = h.cupsBitsPerPixel = 1;
    h.cupsBytesPerLine = unsigned((width + 7) / 8);
    h.cupsColorOrder = CUPS_ORDER_CHUNKED;
    h.cupsColorSpace = CUPS_CSPACE_K;
    h.cupsNumColors = 1;
    h.NumCopies = 1;
    bool ok = cupsRasterWriteHeader2(r, &h) != 0;
    for (const QByteArray &row : rows)
        ok = ok && cupsRasterWritePixels(r, reinterpret_cast<unsigned char *>(const_cast<char *>(row.constData())),
                                         unsigned(row.size())) == unsigned(row.size());
    cupsRasterClose(r);
    ::close(fd);
    return ok;
}

// Rows as a 1-bit picture, dark dots black.
QImage toImage(const Rows &rows, int width)
{
    QImage img(width, int(rows.size()), QImage::Format_Mono);
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < rows.size(); ++y)
        memcpy(img.scanLine(y), rows[y].constData(), std::min<qsizetype>(rows[y].size(), img.bytesPerLine()));
    return img;
}

class Tools : public BitmapTest {
protected:
    void SetUp() override
    {
        BitmapTest::SetUp();
        picture = drawTestLabel({304, 144}, QStringLiteral("HX-4711"));
    }
    // Runs a tool; a missing tool ends the test.
    bool need(const char *tool)
    {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
            !QFileInfo::exists(QString::fromLatin1(tool))) {
            return false;
        }
        return true;
    }
    QString zbar(const QImage &img, const QString &name)
    {
        const QString path = support.file(name + QStringLiteral(".pbm"));
        EXPECT_TRUE(img.convertToFormat(QImage::Format_Mono).save(path, "PBM"));
        return QString::fromLatin1(zbarimg(path));
    }
    // count rows of 38 bytes from at, of a family whose dark dots are 0
    // bits, as rows whose dark dots are 1 bits.
    static Rows darkZeroRows(const QByteArray &job, qsizetype at, int count)
    {
        Rows rows;
        for (int y = 0; y < count; ++y) {
            QByteArray r = job.mid(at + y * 38, 38);
            for (char &b : r)
                b = char(~b);
            rows.append(r);
        }
        return rows;
    }
    // CUPS's label filter on a raster page, with a PPD of its sample driver.
    QByteArray rastertolabel(const char *ppd, const Rows &rows, int width, int resolution)
    {
        const QString ppds = support.file(QStringLiteral("ppd"));
        QByteArray err;
        EXPECT_EQ(testutil::run(QStringLiteral("ppdc"), {QStringLiteral("-d"), ppds, QStringLiteral("/usr/share/cups/drv/sample.drv")},
                                nullptr, &err),
                  0)
            << err.toStdString();
        const QString raster = support.file(QStringLiteral("page.ras"));
        EXPECT_TRUE(writeRaster(raster, rows, width, resolution));
        qputenv("PPD", QFile::encodeName(ppds + QLatin1Char('/') + QLatin1String(ppd)));
        QByteArray out;
        EXPECT_EQ(testutil::run(QStringLiteral("/usr/lib/cups/filter/rastertolabel"),
                                {QStringLiteral("1"), QStringLiteral("hx"), QStringLiteral("label"), QStringLiteral("1"),
                                 QString(), raster},
                                &out, &err),
                  0)
            << err.toStdString();
        qunsetenv("PPD");
        return out;
    }
    QImage picture;
};

TEST_F(Tools, ZplDecoderRoundTripsEveryRunLength)
{
    // Runs of 1 to 4,219 digits and beyond, in mid-row and at the row's end,
    // of "0", "F" and another digit.
    QString why;
    int checked = 0;
    std::vector<int> lengths;
    for (int n = 1; n <= 4300; ++n)
        lengths.push_back(n);
    for (int n : {4219 * 2 - 1, 4219 * 2, 4219 * 2 + 1, 9001, 12657, 12658})
        lengths.push_back(n);
    for (const char digit : {'0', 'F', '7'}) {
        for (const int n : lengths) {
            for (const bool atEnd : {false, true}) {
                QByteArray row = "1" + QByteArray(n, digit);
                if (!atEnd)
                    row += "2";
                if (row.size() % 2)
                    row.prepend('3');
                QByteArray out;
                zplCompressRow(row.constData(), int(row.size()), out);
                Rows rows;
                ASSERT_TRUE(decodeZpl(out, int(row.size() / 2), &rows, &why)) << why.toStdString() << " " << n;
                ASSERT_EQ(rows.size(), 1);
                ASSERT_EQ(rows[0].toHex().toUpper(), row) << digit << " x" << n << (atEnd ? " at the end" : "");
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 3 * 2 * int(lengths.size()));

    // Rows of many short and long runs of a few digits, so that runs begin
    // and end at every place of the compressor's 16- and 64-digit blocks.
    QRandomGenerator rng(34);
    for (int r = 0; r < 3000; ++r) {
        const int bytes = 1 + int(rng.bounded(160));
        QByteArray row;
        while (row.size() < 2 * bytes)
            row += QByteArray(1 + int(rng.bounded(rng.bounded(2) ? 4 : 90)), "0F7A"[rng.bounded(4)]);
        row.truncate(2 * bytes);
        QByteArray out;
        zplCompressRow(row.constData(), int(row.size()), out);
        Rows rows;
        ASSERT_TRUE(decodeZpl(out, bytes, &rows, &why)) << why.toStdString() << " " << row.toStdString();
        ASSERT_EQ(rows.size(), 1);
        ASSERT_EQ(rows[0].toHex().toUpper(), row);
        EXPECT_LE(out.size(), row.size());
    }

    // Two labels in a row, with repeated rows (":"): each download decodes
    // to its own picture; the second label's first row is not ":".
    set("make", "Zebra ZPL");
    QImage second = blank({304, 144});
    QPainter(&second).fillRect(0, 0, 304, 30, Qt::black);
    const QByteArray j = job([&] {
        picout = picture;
        sendcanvas(picout);
        picout = second;
        sendcanvas(picout);
    });
    const QList<Download> dl = downloads(j);
    ASSERT_EQ(dl.size(), 2);
    const QImage pictures[] = {picture, second};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(dl[i].bpr, 38);
        EXPECT_EQ(dl[i].total, 5472);
        EXPECT_FALSE(dl[i].data.startsWith(':'));
        EXPECT_TRUE(dl[i].data.contains(':'));
        Rows rows;
        ASSERT_TRUE(decodeZpl(dl[i].data, dl[i].bpr, &rows, &why)) << why.toStdString();
        EXPECT_EQ(rows, packed(pictures[i], Darkness::Luminance)) << "label " << i + 1;
    }
}

TEST_F(Tools, ZplDecoderAgreesWithCupsEncoder)
{
    if (!need("ppdc") || !need("/usr/lib/cups/filter/rastertolabel")) {
        HX_MISSING("CUPS's ppdc and rastertolabel (cups-ppdc, cups)");
    }
    const Rows rows = packed(picture, Darkness::Luminance);
    const QByteArray cups = rastertolabel("zebra.ppd", rows, 304, 203);
    const QList<Download> dl = downloads(cups);
    ASSERT_EQ(dl.size(), 1) << cups.left(200).toStdString();
    EXPECT_EQ(dl[0].bpr, 38);
    Rows theirs, ours;
    QString why;
    ASSERT_TRUE(decodeZpl(dl[0].data, dl[0].bpr, &theirs, &why)) << why.toStdString();
    EXPECT_EQ(theirs, rows);
    lastscanline.clear();
    ASSERT_TRUE(decodeZpl(zebraencode(picture, 0, 304, picture).toLatin1(), 38, &ours, &why)) << why.toStdString();
    EXPECT_EQ(ours, rows);
}

TEST_F(Tools, DymoDecoderOnCupsThenOurs)
{
    if (!need("ppdc") || !need("/usr/lib/cups/filter/rastertolabel")) {
        HX_MISSING("CUPS's ppdc and rastertolabel (cups-ppdc, cups)");
    }
    // Blank rows above, between and below the printed ones.
    QImage pic = blank({304, 700});
    {
        QPainter p(&pic);
        p.drawImage(0, 20, picture);
        p.fillRect(100, 500, 30, 2, Qt::black);
    }
    const Rows rows = packed(pic, Darkness::Blue);
    const Rows cups = decodeDymo(rastertolabel("dymo.ppd", rows, 304, 300), 38);
    EXPECT_EQ(withoutTrailingBlankRows(cups), withoutTrailingBlankRows(rows));

    set("make", "DYMO");
    set("resolution", "300");
    const Rows ours = decodeDymo(label(pic), 38);
    EXPECT_EQ(ours, withoutTrailingBlankRows(rows));
    EXPECT_EQ(zbar(toImage(ours, 304), QStringLiteral("dymo")), "HX-4711");
}

TEST_F(Tools, PcxCopiesReadByPcxtoppm)
{
    if (!need("pcxtoppm")) {
        HX_MISSING("pcxtoppm (netpbm)");
    }
    struct Case {
        const char *make;
        int width; // of the image the rows hold
    } cases[] = {{"Datamax", 320}, {"TEC", 304}, {"Intermec DP", 304}};
    for (const Case &c : cases) {
        set("make", QString::fromLatin1(c.make));
        const QByteArray j = label(picture);
        QByteArray pcx;
        if (c.make[0] == 'D') {
            const int at = int(j.indexOf("ICPgfx1\r")) + 8;
            pcx = j.mid(at, j.lastIndexOf("\r\r\x02L") - at);
        } else if (c.make[0] == 'T') {
            const int at = int(j.indexOf(",6,")) + 3;
            pcx = j.mid(at, j.lastIndexOf(QByteArray("\n\0\x1bXS", 5)) - at);
        } else {
            static const QRegularExpression load(QStringLiteral("IMAGE LOAD\"PCXTMP.PCX\",(\\d+),\"\"\r\n"));
            const auto m = load.match(QString::fromLatin1(j));
            ASSERT_TRUE(m.hasMatch());
            pcx = j.mid(m.capturedEnd(), m.captured(1).toInt());
            EXPECT_TRUE(j.mid(m.capturedEnd() + pcx.size()).startsWith("\r\nPRPOS 0,0\r\n"));
        }
        // The header as the printers get it.
        EXPECT_EQ(pcx.left(4), QByteArray("\x0a\x05\x01\x01")) << c.make;
        EXPECT_EQ(pcx.mid(16, 6), QByteArray("\xff\xff\xff\0\0\0", 6)) << c.make;
        EXPECT_EQ(pcx.mid(65, 1), QByteArray("\x01")) << c.make;
        const QString path = support.file(QStringLiteral("label.pcx"));
        if (c.make[0] != 'D') {
            // As sent, the maxima are the width and height themselves: one
            // row and one column more than the rows hold.
            ASSERT_TRUE(testutil::writeFile(path, pcx));
            QByteArray err;
            EXPECT_NE(testutil::run(QStringLiteral("pcxtoppm"), {path}, nullptr, &err), 0) << c.make;
            EXPECT_TRUE(err.contains("unexpected end of file")) << c.make << ": " << err.toStdString();
        }
        // The copy: maxima width − 1 and height − 1, palette entry 0 black.
        QByteArray copy = pcx;
        copy.replace(8, 4, make2byte(c.width - 1) + make2byte(143));
        copy.replace(16, 6, QByteArray("\0\0\0\xff\xff\xff", 6));
        ASSERT_TRUE(testutil::writeFile(path, copy));
        QByteArray ppm, err;
        ASSERT_EQ(testutil::run(QStringLiteral("pcxtoppm"), {path}, &ppm, &err), 0) << c.make << err.toStdString();
        const QImage img = QImage::fromData(ppm);
        ASSERT_EQ(img.size(), QSize(c.width, 144)) << c.make;
        int wrong = 0;
        for (int y = 0; y < 144; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += (qGray(img.pixel(x, y)) < 128) != (x < 304 && isDark(Darkness::Blue, picture.pixel(x, y)));
        EXPECT_EQ(wrong, 0) << c.make;
    }
}

TEST_F(Tools, ZplRendererReadsPlainHexRewrite)
{
    if (!zplRendererInstalled()) {
        HX_MISSING("zpl-renderer-js (npm ci in tests/thermal/zpl)");
    }
    set("make", "Zebra ZPL");
    QByteArray j = label(picture);
    const QList<Download> dl = downloads(j);
    ASSERT_EQ(dl.size(), 1);
    ASSERT_EQ(dl[0].bpr, 38);
    QString why;
    ASSERT_TRUE(withPlainHex(j, &why)) << why.toStdString();
    const QString out = support.file(QStringLiteral("png"));
    QByteArray stdoutText, err;
    ASSERT_EQ(renderZpl(j, support.file(QStringLiteral("label.zpl")), out, 38, 20, &stdoutText, &err), 0)
        << err.toStdString();
    const QImage png(out + QStringLiteral("/label-0.png"));
    ASSERT_FALSE(png.isNull());
    // The label is as wide as the print width (^PW304): the picture's last
    // four columns fall off its right edge.
    ASSERT_EQ(png.size(), QSize(304, 160));
    int wrong = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const bool inside = x >= 4 && y >= 6 && y < 150;
            wrong += (qGray(png.pixel(x, y)) < 128) != (inside && luminance(picture.pixel(x - 4, y - 6)) < kThreshold);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(zbarimg(out + QStringLiteral("/label-0.png")), "HX-4711");
}

TEST_F(Tools, PicturesDecodeBackForZbarimg)
{
    if (!need("zbarimg")) {
        HX_MISSING("zbarimg (zbar-tools)");
    }
    // EZPL: "G", the row length, the row, CR.
    set("make", "C.ITOH EZ Series");
    QByteArray j = label(picture);
    Rows rows;
    for (int at = int(j.indexOf("~G\r")) + 3; j[at] == 'G'; at += 38 + 3)
        rows.append(j.mid(at + 2, 38));
    EXPECT_EQ(rows, packed(picture, Darkness::Blue));
    EXPECT_EQ(zbar(toImage(rows, 304), QStringLiteral("ezpl")), "HX-4711");

    // TSPL: B × H bytes after BITMAP, dark dots 0 bits.
    set("make", "TSC");
    j = label(picture);
    rows = darkZeroRows(j, j.indexOf(",1,") + 3, 144);
    EXPECT_EQ(rows, packed(picture, Darkness::Blue));
    EXPECT_EQ(zbar(toImage(rows, 304), QStringLiteral("tspl")), "HX-4711");

    // EPL2: strips of GW commands, luminance test, dark dots 0 bits.
    set("make", "Zebra EPL");
    j = label(picture);
    rows.clear();
    static const QRegularExpression gw(QStringLiteral("GW10,(\\d+),(\\d+),(\\d+),"));
    const QString text = QString::fromLatin1(j);
    for (auto it = gw.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        EXPECT_EQ(m.captured(1).toInt(), rows.size());
        rows += darkZeroRows(j, m.capturedEnd(), m.captured(3).toInt());
    }
    EXPECT_EQ(rows, packed(picture, Darkness::Luminance));
    EXPECT_EQ(zbar(toImage(rows, 304), QStringLiteral("epl2")), "HX-4711");

    // BMP: run bytes (0 to 126 white, 128 to 254 dark, 127 for 127 dots).
    set("make", "BMP");
    j = label(picture);
    rows.clear();
    for (int at = 3; at < j.size() - 4;) {
        QByteArray r(38, '\0');
        if (j.mid(at, 4) == QByteArray("\x1bZ\x01\0", 4)) {
            at += 4;
        } else {
            EXPECT_EQ(j.mid(at, 2), QByteArray("\x1bh"));
            const int n = uchar(j[at + 2]);
            int x = 0, pending = 0;
            for (int i = 0; i < n; ++i) {
                const int v = uchar(j[at + 4 + i]);
                if (v == 127) {
                    pending += 127;
                    continue;
                }
                const bool dark = v > 127;
                const int len = pending + (dark ? v - 127 : v + 1);
                if (dark)
                    for (int k = x; k < x + len; ++k)
                        r[k / 8] = char(uchar(r[k / 8]) | (0x80 >> (k % 8)));
                x += len;
                pending = 0;
            }
            at += 4 + n;
        }
        rows.append(r);
    }
    EXPECT_EQ(rows, packed(picture, Darkness::BlueUpTo));
    EXPECT_EQ(zbar(toImage(rows, 304), QStringLiteral("bmp")), "HX-4711");
}

} // namespace
