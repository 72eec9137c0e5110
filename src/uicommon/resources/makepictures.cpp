// Draws the pictures that the common windows carry among the application's
// resources (splash pictures, product logo, question icon). The files in
// pictures/ are its output and are checked in; run it again only to change
// the artwork:
//
//   g++ -std=c++20 -fPIC makepictures.cpp -o /tmp/makepictures \
//       $(pkg-config --cflags --libs Qt6Gui) && \
//   QT_QPA_PLATFORM=offscreen /tmp/makepictures pictures
//
// Qt reads GIF but cannot write it, so the two pictures that the windows
// load as GIF files are written by the small encoder below.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QColor kBlue(0, 103, 186);
const QColor kDeep(0, 62, 122);
const QColor kLight(125, 175, 236);
const QColor kPale(232, 235, 255);
const QColor kOrange(242, 140, 40);

QFont sans(int px, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// A luggage tag: a body with a pointed end, an eyelet and bar-code stripes.
void drawTag(QPainter &p, const QRectF &r, const QColor &body, const QColor &ink, const QColor &hole)
{
    const double w = r.width(), h = r.height();
    QPainterPath path;
    path.moveTo(r.left() + w * 0.30, r.top());
    path.lineTo(r.right() - h * 0.08, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + h * 0.08);
    path.lineTo(r.right(), r.bottom() - h * 0.08);
    path.quadTo(r.right(), r.bottom(), r.right() - h * 0.08, r.bottom());
    path.lineTo(r.left() + w * 0.30, r.bottom());
    path.lineTo(r.left(), r.center().y());
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawPath(path);
    p.setBrush(hole);
    const double hr = h * 0.11;
    p.drawEllipse(QPointF(r.left() + w * 0.20, r.center().y()), hr, hr);
    // Bar code.
    p.setBrush(ink);
    const int widths[] = {2, 1, 3, 1, 1, 2, 1, 3, 2, 1, 1, 2, 3, 1, 2};
    double x = r.left() + w * 0.40;
    const double unit = (w * 0.52) / 34.0;
    bool bar = true;
    for (int k : widths) {
        if (bar)
            p.drawRect(QRectF(x, r.top() + h * 0.22, k * unit, h * 0.56));
        x += k * unit * 1.15;
        bar = !bar;
    }
}

QImage icon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, QColor(40, 140, 225));
    g.setColorAt(1, kDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.2, s * 0.2);
    p.save();
    p.translate(s / 2, s / 2);
    p.rotate(-18);
    drawTag(p, QRectF(-s * 0.36, -s * 0.2, s * 0.72, s * 0.4), Qt::white, kBlue, kDeep);
    p.restore();
    return img;
}

QImage logo()
{
    QImage img(136, 44, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.save();
    p.translate(20, 22);
    p.rotate(-18);
    drawTag(p, QRectF(-17, -10, 34, 20), QColor(190, 214, 244), Qt::white, Qt::white);
    p.restore();
    p.setPen(QColor(170, 200, 238));
    p.setFont(sans(28, true));
    p.drawText(QRect(40, 0, 96, 44), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("halvex"));
    return img;
}

// The splash backdrop: white top with the product name, a blue band below
// with a strip of tags and bar codes.
QImage splash(const QString &name, const QString &suffix, const QString &subtitle, const QString &tagline,
              const QColor &accent, const QColor &band, const QColor &bandDeep, bool flat)
{
    QImage img(435, 285, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Band.
    const QRectF bandRect(0, 180, 435, 105);
    if (flat) {
        p.fillRect(bandRect, band);
        p.fillRect(QRectF(0, 180, 435, 4), bandDeep);
    } else {
        QLinearGradient g(0, 180, 0, 285);
        g.setColorAt(0, band);
        g.setColorAt(1, bandDeep);
        p.fillRect(bandRect, g);
    }
    // Stripes of a bar code along the band.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, flat ? 255 : 60));
    if (flat)
        p.setBrush(band.lighter(118));
    unsigned state = 7;
    for (double x = 16; x < 419;) {
        state = state * 1103515245u + 12345u;
        const int w = 1 + int((state >> 16) % 4);
        p.drawRect(QRectF(x, 236, w, 34));
        x += w + 2 + int((state >> 20) % 4);
    }
    p.setPen(Qt::white);
    p.setFont(sans(15, true));
    p.drawText(QRectF(0, 194, 435, 26), Qt::AlignCenter, tagline);

    // Tag mark and name.
    p.save();
    p.translate(78, 96);
    p.rotate(-18);
    drawTag(p, QRectF(-52, -30, 104, 60), accent, Qt::white, Qt::white);
    p.restore();

    p.setFont(sans(58, true));
    const QFontMetrics fm(p.font());
    const int x0 = 150;
    p.setPen(QColor(30, 34, 43));
    p.drawText(x0, 118, name);
    if (!suffix.isEmpty()) {
        const int nameW = fm.horizontalAdvance(name);
        p.setFont(sans(30, true, true));
        p.setPen(accent);
        p.drawText(x0 + nameW + 8, 118, suffix);
    }
    p.setPen(QColor(110, 110, 110));
    p.setFont(sans(13));
    p.drawText(QRectF(x0 + 2, 128, 280, 20), Qt::AlignLeft | Qt::AlignVCenter,
               subtitle);
    return img;
}

// ---- GIF writer --------------------------------------------------------
// A palette of the 256 most frequent colours (the pictures are flat
// artwork, so that is close to exact), every pixel mapped to the nearest
// entry, and LZW codes written at a fixed 9-bit width with a clear code
// every 250 codes, which every decoder reads.

struct BitWriter {
    QByteArray bytes;
    quint32 acc = 0;
    int bits = 0;
    void put(int code, int width)
    {
        acc |= quint32(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    void flush()
    {
        if (bits > 0)
            bytes.append(char(acc & 0xFF));
        acc = 0;
        bits = 0;
    }
};

bool writeGif(const QImage &src, const QString &path)
{
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y) & 0xFFFFFF];
    std::vector<std::pair<int, QRgb>> byCount;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byCount.emplace_back(it.value(), it.key());
    // Ties by colour value, so that the output does not change between runs.
    std::sort(byCount.begin(), byCount.end(),
              [](auto &a, auto &b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    std::vector<QRgb> palette;
    for (size_t i = 0; i < byCount.size() && i < 256; ++i)
        palette.push_back(byCount[i].second);
    while (palette.size() < 256)
        palette.push_back(0);
    QHash<QRgb, int> nearest;
    auto indexOf = [&](QRgb c) {
        auto it = nearest.constFind(c);
        if (it != nearest.cend())
            return it.value();
        int best = 0;
        long bestD = -1;
        for (int i = 0; i < 256; ++i) {
            const long dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                       db = qBlue(c) - qBlue(palette[i]);
            const long d = dr * dr + dg * dg + db * db;
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = i;
            }
        }
        nearest.insert(c, best);
        return best;
    };

    QByteArray out("GIF89a");
    auto le16 = [&](int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    le16(img.width());
    le16(img.height());
    out.append(char(0xF7)); // global colour table of 256 entries, 8 bits
    out.append(char(0));
    out.append(char(0));
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(',');
    le16(0);
    le16(0);
    le16(img.width());
    le16(img.height());
    out.append(char(0));
    out.append(char(8)); // minimum code size

    BitWriter bw;
    const int clear = 256, eoi = 257;
    int sinceClear = 0;
    bw.put(clear, 9);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (sinceClear == 250) {
                bw.put(clear, 9);
                sinceClear = 0;
            }
            bw.put(indexOf(img.pixel(x, y) & 0xFFFFFF), 9);
            ++sinceClear;
        }
    bw.put(eoi, 9);
    bw.flush();
    for (int i = 0; i < bw.bytes.size(); i += 255) {
        const QByteArray chunk = bw.bytes.mid(i, 255);
        out.append(char(chunk.size()));
        out.append(chunk);
    }
    out.append(char(0));
    out.append(';');

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(out) == out.size();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("pictures");
    QDir().mkpath(dir);
    auto at = [&](const char *name) { return QDir(dir).filePath(QString::fromLatin1(name)); };
    bool ok = true;
    ok &= icon(128).save(at("tgIconNew.png"));
    ok &= icon(150).save(at("tgIconNewSmall.png"));
    ok &= writeGif(logo(), at("halvexbl.gif"));
    const QString assets = QStringLiteral("Track, book and label everything you own");
    ok &= splash(QStringLiteral("Halvex"), QStringLiteral("Pro"), assets,
                 QStringLiteral("Asset tracking  \u00B7  Booking  \u00B7  Labels"), kBlue, kBlue, kDeep, false)
              .save(at("HX1.png"));
    ok &= splash(QStringLiteral("Halvex"), QString(), assets, QStringLiteral("Asset tracking  \u00B7  Booking  \u00B7  Labels"),
                 kBlue, QColor(50, 123, 188), kDeep, false)
              .save(at("HX.png"));
    ok &= writeGif(splash(QStringLiteral("Tagora"), QString(),
                          QStringLiteral("Labels for thermal and page printers"),
                          QStringLiteral("Design and print labels"), kOrange, QColor(50, 123, 188),
                          QColor(30, 90, 150), true),
                   at("Wz.gif"));
    std::printf("%s\n", ok ? "written" : "failed");
    return ok ? 0 : 1;
}
