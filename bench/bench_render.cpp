// 5,000 labels of two text elements (record fields, styled as the layout
// loader stores them) and one Code 128 of the record's id, walked onto a
// 300-dpi QImage through parselabels::parselabel, against drawing the same
// texts with QPainter::drawText in the same boxes and the same bars from
// zint with fillRect directly. Each benchmark iteration is the whole batch.
#include "state/enginestate.h"
#include "benchutil.h"
#include "db/myrecordset.h"
#include "layout/runcontext.h"
#include "layout/loader.h"
#include "layout/parselabel.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <zint.h>

#include <cmath>
#include "support/editorlayout.h"

namespace {

constexpr int kLabels = 5000;
constexpr double kDpi = 300;
// Pixels per point, about 4.167. Direct multiplies its font sizes in points by it, and px() uses
// it to turn millimetres into pixels.
constexpr double kScaler = kDpi / 72.0;

// The recursion stops once i reaches %1, which is kLabels - 1 because counting starts at 0: i runs
// from 0 to 4999, giving ids ITEM-100000 to ITEM-104999. Both SetItemsProcessed calls rely on this
// row count.
const QStringList kItemsSql = {
    QStringLiteral("CREATE TABLE items (itemfield0 TEXT, itemfield1 TEXT)"),
    QStringLiteral("INSERT INTO items WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                   "SELECT 'ITEM-' || (100000 + i), 'Cordless drill ' || (i % 977) || ' with case' FROM c")
        .arg(kLabels - 1)};
databaseutils::DbHandle items() { return bench::benchItems(kItemsSql); }

const QString kQuery = QStringLiteral("SELECT * FROM items");
// 60 by 30 mm at 300 dpi.
const QSize kLabel(int(60 / 25.4 * kDpi), int(30 / 25.4 * kDpi));

void Walk(benchmark::State &state)
{
    // The walk takes its scale and elements from the shared editor layout and document, so they
    // are set once here, before the timed loop.
    testutil::editorLayout().run.scaler = kScaler;
    testutil::editorLayout().run.onscreen = false;
    testutil::editorDocument().setItems({
        parselabels::convertTextElement(
            QStringLiteral("<Text|X=2|Y=2|W=56|H=7|Data=[itemfield0]|Font=Arial|Size=14|Style=Bold|Align=Left|>")),
        parselabels::convertTextElement(
            QStringLiteral("<Text|X=2|Y=9|W=56|H=8|Data=[itemfield1]|Font=Arial|Size=10|Style=|Align=Left|>")),
        QStringLiteral("<Barcode|X=2|Y=17|W=100%|H=10|Data=[itemfield0]|Type=Code 128|Width=40|Align=Left|Item=|Humans=0|>"),
    });
    QImage img(kLabel, QImage::Format_RGB32);
    for (auto _ : state) {
        // Each iteration walks the records to their end, so the query is run afresh every time.
        // Direct does the same, which leaves the query's cost in both timings.
        My_RecordSet record(databaseutils::datasqlselect(items(), kQuery), true);
        QPainter p(&img);
        parselabels::RunContext run;
        // run holds bare pointers to p and record; both are declared before it and so outlive it.
        run.painter = &p;
        run.records = &record;
        for (; !record.atEOF(); record.MoveNext()) {
            // One image serves every label, so without this fill the previous label would show
            // through.
            p.fillRect(img.rect(), Qt::white);
            // The final 2 is the index of the last element, the barcode, and must follow the list
            // if elements are added or removed.
            parselabels::parselabel(testutil::editorLayout(), testutil::editorLayout().run, run, testutil::editorDocument().items(), {0, 0, 0, 2});
        }
    }
    // A data fault noted during the walk marks the benchmark as failed instead of letting its time
    // stand.
    if (!testutil::editorLayout().run.datafaults.isEmpty())
        state.SkipWithError(testutil::editorLayout().run.datafaults.first().toUtf8().constData());
    state.SetItemsProcessed(state.iterations() * kLabels);
}

// Millimetres to whole pixels, cut off rather than rounded: 2 mm is 23.6 and gives 23, 56 mm is
// 661.4 and gives 661.
int px(double mm) { return int(mm / 25.4 * 72 * kScaler); }

void Direct(benchmark::State &state)
{
    QImage img(kLabel, QImage::Format_RGB32);
    QFont bold(QStringLiteral("Arial"));
    // 14 points come to 58.3 and give 58 pixels; the plain font's 10 points come to 41.7 and give
    // 41.
    bold.setPixelSize(int(std::floor(14 * kScaler)));
    bold.setBold(true);
    QFont plain(QStringLiteral("Arial"));
    plain.setPixelSize(int(std::floor(10 * kScaler)));
    const QRect box1(px(2), px(2), px(56), px(7)), box2(px(2), px(9), px(56), px(8));
    // 4.167 is rounded to 4, so that each module covers whole pixels and neighbouring dark modules
    // join without gaps.
    const int module = int(std::lround(kScaler));
    const int barTop = px(17), barHeight = int(10 * kScaler * 2.8346);
    for (auto _ : state) {
        const databaseutils::RecordSetPtr rs = databaseutils::datasqlselect(items(), kQuery);
        QPainter p(&img);
        for (; !rs->atEOF(); rs->MoveNext()) {
            p.fillRect(img.rect(), Qt::white);
            const QString id = databaseutils::getfield(rs, QStringLiteral("itemfield0"))->StringValue();
            const QString name = databaseutils::getfield(rs, QStringLiteral("itemfield1"))->StringValue();
            p.setPen(Qt::black);
            p.setFont(bold);
            p.drawText(box1, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, id);
            p.setFont(plain);
            p.drawText(box2, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, name);
            zint_symbol *sym = ZBarcode_Create();
            sym->symbology = BARCODE_CODE128;
            // The bytes are kept in a variable because the encoder is handed a pointer into them.
            const QByteArray data = id.toLatin1();
            ZBarcode_Encode(sym, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
            // zint packs the modules eight to a byte, lowest bit first: column 10 is bit 2 of byte
            // 1, and its bar starts at 23 + 10 * 4 = 63 pixels.
            for (int c = 0; c < sym->width; ++c)
                if (sym->encoded_data[0][c / 8] & (1 << (c % 8)))
                    p.fillRect(QRect(px(2) + c * module, barTop, module, barHeight), Qt::black);
            ZBarcode_Delete(sym);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}

} // namespace

BENCHMARK(Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(Walk)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts
    return bench::runAll(argc, argv);
}
