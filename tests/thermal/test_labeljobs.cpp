// Every printer family's whole job for one full-width label, pinned by its
// size and digest: a label with a barcode, solid bars longer than any one
// run count says, greys at the darkness threshold, single dots and a grainy
// photo, sent in colour and as a 1-bit picture, with each width of the
// pixel loops. A change to an encoder that moves one byte of any family's
// output shows here.
#include "bitmapfixture.h"

#include "barcodes/barcodes.h"
#include "state/enginestate.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

using namespace ThermalPrinter;

namespace {

// 812 × 406 dots: 4 × 2 in at 203 dpi, no text (so no font version can
// move a dot).
QImage pinnedLabel()
{
    QImage img(812, 406, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        const barcodes::Symbol symbol =
            barcodes::makecode(QStringLiteral("Code 128"), QStringLiteral("HX-100234"), QStringLiteral("0"));
        barcodes::drawcode(p, symbol, {.x = 20, .y = 10, .size = 250, .height = 120, .module = -3, .scaler = 203.0 / 72.0});
        // A bar of 620 dark dots (77 bytes, over 63 and 127 in one run) and
        // one to the right edge.
        p.fillRect(20, 150, 620, 24, Qt::black);
        p.fillRect(700, 150, 112, 8, Qt::black);
        // Greys at the threshold: 129, 130 and 131 in every channel, and in
        // blue alone.
        const int greys[] = {129, 130, 131};
        for (int i = 0; i < 3; ++i) {
            p.fillRect(20 + 100 * i, 190, 90, 6, QColor(greys[i], greys[i], greys[i]));
            p.fillRect(20 + 100 * i, 200, 90, 6, QColor(255, 255, greys[i]));
            p.fillRect(20 + 100 * i, 210, 90, 6, QColor(greys[i], 255, 255));
        }
    }
    // Single dots on white paper, one in each column of eight.
    for (int x = 0; x < 812; x += 9)
        img.setPixel(x, 230 + x % 7, qRgb(0, 0, 0));
    // A photo: a gradient with grain, every channel about the threshold.
    QRandomGenerator rng(83);
    for (int y = 250; y < 406; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 380; x < 812; ++x) {
            const int g = int(rng.bounded(48));
            line[x] = qRgb(std::min(255, 60 + (x - 380) / 3 + g), std::min(255, 80 + (y - 250) / 2 + g),
                           std::min(255, 90 + (x + y) % 90 + g));
        }
    }
    return img;
}

} // namespace

using LabelJobs = BitmapTest;

TEST_F(LabelJobs, EveryFamilysJobOfOneLabelIsPinned)
{
    struct Case {
        const char *make;
        qsizetype colourSize;
        const char *colour;
        qsizetype monoSize;
        const char *mono;
    } cases[] = {
        {"GODEX EZ Series", 42677, "2213f234dbfa6723", 42677, "861d4e5c94038d7b"},
        {"TSC", 41556, "5edc98a353bfe119", 41556, "e703dd3ef74f0fbe"},
        {"Zebra EPL", 41609, "172c26fc9e8e008b", 41609, "f9c259506d0230ed"},
        {"Zebra ZPL", 17780, "a0b2a56f30ed0584", 16875, "1304dc30355148fa"},
        {"Datamax", 26326, "b48b5441942d1260", 26115, "0fdf377ba9943f74"},
        {"TEC", 26170, "1362be1cddd9cf20", 26087, "3317022c1822f154"},
        {"Intermec DP", 27460, "e077d6e85d3db02c", 27377, "1aacdb431ffc6659"},
        {"DYMO", 26052, "f160bde5f1e08001", 22744, "6c4f9ec80c7d6945"},
        {"Brady BMP", 31241, "038779b521f253b2", 32345, "31e62e49b192278f"},
    };
    const QImage colour = pinnedLabel();
    const QImage mono = colour.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    auto digest = [](const QByteArray &bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16).toStdString();
    };
    set({{"width1", "101.5"}, {"FeedLength", "50.75"}});
    for (const int widest : {512, 256, 128}) {
        widestVectors() = widest;
        for (const Case &c : cases) {
            set("make", QString::fromLatin1(c.make));
            const QByteArray a = label(colour);
            EXPECT_EQ(a.size(), c.colourSize) << c.make << " in colour, " << widest << " bits";
            EXPECT_EQ(digest(a), c.colour) << c.make << " in colour, " << widest << " bits";
            const QByteArray b = label(mono);
            EXPECT_EQ(b.size(), c.monoSize) << c.make << " in 1 bit, " << widest << " bits";
            EXPECT_EQ(digest(b), c.mono) << c.make << " in 1 bit, " << widest << " bits";
        }
    }
    widestVectors() = 512;
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(LabelJobs, RandomLabelsGoOutTheSameAtEveryWidth)
{
    // Pictures of every width up to 400 dots, rows of dark and white runs of
    // every length, greys about the threshold, repeated and blank rows: each
    // family's job is the same whichever width of loops forms it.
    const char *makes[] = {"GODEX EZ Series", "TSC", "Zebra EPL", "Zebra ZPL", "Datamax",
                           "TEC",             "Intermec DP", "DYMO", "Brady BMP"};
    QRandomGenerator rng(91);
    const QRgb shades[] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(129, 129, 129), qRgb(130, 130, 130),
                           qRgb(255, 255, 129), qRgb(131, 131, 131)};
    for (int picture = 0; picture < 120; ++picture) {
        QImage img(8 + int(rng.bounded(393)), 1 + int(rng.bounded(90)), QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            const int kind = int(rng.bounded(4));
            if (y > 0 && kind == 0) { // the row before again
                std::memcpy(line, img.constScanLine(y - 1), size_t(img.width()) * sizeof(QRgb));
                continue;
            }
            for (int x = 0; x < img.width();) {
                const int run = kind == 1 ? 1 + int(rng.bounded(3)) : 1 + int(rng.bounded(rng.bounded(2) ? 12 : 300));
                const QRgb c = kind == 2 ? shades[1] : shades[rng.bounded(6)];
                for (int k = 0; k < run && x < img.width(); ++k, ++x)
                    line[x] = rng.bounded(8) ? c : qRgb(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)));
            }
        }
        for (const char *make : makes) {
            set("make", QString::fromLatin1(make));
            QByteArray first;
            for (const int widest : {512, 256, 128}) {
                widestVectors() = widest;
                const QByteArray j = label(img);
                if (widest == 512)
                    first = j;
                else
                    ASSERT_EQ(j.toHex().toStdString(), first.toHex().toStdString())
                        << make << " " << img.width() << " x " << img.height() << " in " << widest << " bits";
            }
        }
    }
    widestVectors() = 512;
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
}
