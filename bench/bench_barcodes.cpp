// Encoding and drawing 10,000 Code 128 symbols ("ITEM-100000" on) and 10,000
// QR codes onto a QImage through makecode and drawcode, against zint's own
// encode-and-rasterise call (ZBarcode_Encode_and_Buffer) of the same data at
// the same module size. Each benchmark iteration is the whole batch.
#include "state/runstate.h"
#include "barcodes/barcodes.h"
#include "benchutil.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <zint.h>

namespace {

constexpr int kCount = 10000;

QByteArray itemText(int i)
{
    return QByteArray("ITEM-") + QByteArray::number(100000 + i);
}

// Ours: bars 150 dots high with the text under them, as zint draws them at
// its default height; 3 dots a module for Code 128 (module -3); the matrix cell is twice
// the whole module width, so QR gets module -2 and 4 dots a module.
void runOurs(benchmark::State &state, const char *type, int module, const QString &humans)
{
    // About the size of zint's own bitmaps; cleared once, as zint's are new.
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    // One painter for the batch, as the label renderer has one for its page.
    QPainter p(&img);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            const barcodes::Symbol symbol = barcodes::makecode(type, QString::fromLatin1(itemText(i)), humans);
            benchmark::DoNotOptimize(barcodes::drawcode(
                p, symbol,
                {.x = 10, .y = 10, .size = 250, .height = 62, .showText = barcodes::humansShown(humans), .module = module}));
        }
    }
}

// zint: scale 1 is 2 pixels a module, so 1.5 gives 3 and 2 gives 4.
void runZint(benchmark::State &state, int symbology, float scale, bool text)
{
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            zint_symbol *sym = ZBarcode_Create();
            sym->symbology = symbology;
            sym->scale = scale;
            sym->show_hrt = text ? 1 : 0;
            const QByteArray data = itemText(i);
            ZBarcode_Encode_and_Buffer(sym, reinterpret_cast<const unsigned char *>(data.constData()),
                                       int(data.size()), 0);
            benchmark::DoNotOptimize(sym->bitmap);
            ZBarcode_Delete(sym);
        }
    }
}

void BM_Code128_makecode_drawcode(benchmark::State &s) { runOurs(s, "Code 128", -3, QStringLiteral("1")); }
void BM_Code128_zint_buffer(benchmark::State &s) { runZint(s, BARCODE_CODE128, 1.5f, true); }
void BM_QR_makecode_drawcode(benchmark::State &s) { runOurs(s, "QRCode", -2, QString()); }
void BM_QR_zint_buffer(benchmark::State &s) { runZint(s, BARCODE_QRCODE, 2.0f, false); }

} // namespace

BENCHMARK(BM_Code128_makecode_drawcode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Code128_zint_buffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QR_makecode_drawcode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QR_zint_buffer)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts for the human-readable text
    return bench::runAll(argc, argv, bench::OtherArguments::Refused);
}
