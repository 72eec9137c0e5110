// Thermal bitmap output: a 4 × 6 in label at 203 dots per inch (812 × 1218
// dots) with 8 styled text lines, a Code 128 and a 360 × 360 photo, drawn
// into picout by the label walk (and, for comparison, with QPainter
// directly), against sendcanvas encoding that label for each printer family
// (into an open spool job; the label is taken back out after each run so the
// job does not grow). Each encoding also reports its time against reading
// the walked picture once (vs_read, the median of interleaved pairs), the
// floor of any encoder of a colour picture. For stable figures run it on
// one core with repetitions, e.g. taskset -c 5 bench_thermal
// --benchmark_filter='BM_Encode/|ReadPicture' --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true, and read the medians. The peer is CUPS's own rastertolabel filter, the encoder a Linux
// user's label printer runs, turning the same label, as a 203 dpi one-bit
// CUPS raster of 50 pages, into ZPL and DYMO (BM_RasterToLabel, per label,
// the filter's process included). Run with QT_QPA_PLATFORM=offscreen. To
// compare a change with the build before it, keep a copy of that build's
// libhx_thermalbitmap.so and run with HX_BENCH_BASELINE naming the copy:
// BM_EncodeVsBaseline sets the two against each other in one process.
#include "state/enginestate.h"
#include "state/runstate.h"
#include "barcodes/barcodes.h"
#include "benchutil.h"
#include "db/myrecordset.h"
#include "layout/runcontext.h"
#include "layout/loader.h"
#include "layout/parselabel.h"
#include "thermalbitmap/bitmap.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <cups/raster.h>
#include <dlfcn.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <unistd.h>
#include "support/editorlayout.h"

using namespace ThermalPrinter;

namespace {

const QSize kLabel(812, 1218);

// A photo-like picture: smooth shading with grain, colours and greys.
const QImage &photo()
{
    static const QImage img = [] {
        QImage p(360, 360, QImage::Format_RGB32);
        QRandomGenerator rng(7);
        for (int y = 0; y < 360; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(p.scanLine(y));
            for (int x = 0; x < 360; ++x) {
                const int g = int(rng.bounded(40));
                line[x] = qRgb(std::min(255, (x * 255) / 360 + g), std::min(255, (y * 255) / 360 + g),
                               std::min(255, ((x + y) * 255) / 720 + g));
            }
        }
        return p;
    }();
    return img;
}

void drawLabel(QImage &img)
{
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setPen(Qt::black);
    const char *lines[] = {"HalvexPro Asset", "Item 100234",     "Laptop 14 inch", "Location: Store B",
                           "Due 2026-12-24",  "Owner: J. Smith", "Serial 7781-AX", "Handle with care"};
    for (int i = 0; i < 8; ++i) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(28 + 4 * (i % 3));
        f.setBold(i % 2 == 0);
        f.setItalic(i % 3 == 1);
        f.setUnderline(i == 7);
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        p.drawText(30, 50 + 48 * i, QString::fromLatin1(lines[i]));
    }
    testutil::editorLayout().run.scaler = 203.0 / 72.0;
    testutil::editorLayout().run.onscreen = false;
    static const barcodes::Symbol symbol =
        barcodes::makecode(QStringLiteral("Code 128"), QStringLiteral("ITEM-100234"), QStringLiteral("0"));
    barcodes::drawcode(p, symbol, {.x = 30, .y = 440, .size = 250, .height = 200, .module = -3});
    p.drawImage(226, 800, photo());
}

// The same label as layout elements, drawn by the label walk the thermal
// print run uses: eight styled text lines, a Code 128 of the item id and the
// photo as a picture file (read by the walk at each label, as a run does).
void walkLabel(QImage &img)
{
    static const QStringList items = [] {
        const QString file = bench::tempDir().filePath(QStringLiteral("photo.png"));
        if (!photo().save(file))
            qFatal("cannot write the photo");
        const char *lines[] = {"HalvexPro Asset", "Item 100234",     "Laptop 14 inch", "Location: Store B",
                               "Due 2026-12-24",  "Owner: J. Smith", "Serial 7781-AX", "Handle with care"};
        const char *styles[] = {"Bold", "Italic", "Bold", "", "Bold+Italic", "Italic", "Bold", "Underline"};
        QStringList out;
        for (int i = 0; i < 8; ++i)
            out << parselabels::convertTextElement(
                QStringLiteral("<Text|X=4|Y=%1|W=90|H=6|Data=%2|Font=Liberation Sans|Size=%3|Style=%4|Align=Left|>")
                    .arg(4 + 6 * i)
                    .arg(QString::fromLatin1(lines[i]))
                    .arg(10 + 2 * (i % 3))
                    .arg(QString::fromLatin1(styles[i])));
        out << QStringLiteral(
            "<Barcode|X=4|Y=55|W=100%|H=20|Data=ITEM-100234|Type=Code 128|Width=40|Align=Left|Item=|Humans=0|>");
        out << QStringLiteral("<Picture|X=28|Y=100|W=45|H=45|Data=%1|Scaling=5|>").arg(file);
        return out;
    }();
    testutil::editorLayout().run.scaler = 203.0 / 72.0;
    testutil::editorLayout().run.onscreen = false;
    testutil::editorDocument().setItems(items);
    img.fill(Qt::white);
    QPainter p(&img);
    parselabels::RunContext run;
    run.painter = &p;
    parselabels::parselabel(testutil::editorLayout(), testutil::editorLayout().run, run, testutil::editorDocument().items(), {0, 0, 0, int(items.size()) - 1});
}

void BM_RenderWalk(benchmark::State &s)
{
    QImage img(kLabel, QImage::Format_RGB32);
    for (auto _ : s) {
        walkLabel(img);
        benchmark::DoNotOptimize(img.constBits());
    }
    if (!testutil::editorLayout().run.datafaults.isEmpty())
        s.SkipWithError(testutil::editorLayout().run.datafaults.first().toUtf8().constData());
}

void BM_Render(benchmark::State &s)
{
    QImage img(kLabel, QImage::Format_RGB32);
    for (auto _ : s) {
        drawLabel(img);
        benchmark::DoNotOptimize(img.constBits());
    }
}

// Reading the picture once: every byte of it loaded in the widest vectors
// the processor has, four loads in flight, nothing computed but their
// bytewise minimum. No encoder of a colour picture can do less.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) unsigned readPicture256(const QImage &img)
{
    __m256i least = _mm256_set1_epi8(-1);
    const auto *p = reinterpret_cast<const __m256i *>(img.constBits());
    const qsizetype n = img.sizeInBytes() / 32;
    for (qsizetype i = 0; i + 4 <= n; i += 4)
        least = _mm256_min_epu8(least, _mm256_min_epu8(_mm256_min_epu8(_mm256_loadu_si256(p + i), _mm256_loadu_si256(p + i + 1)),
                                                       _mm256_min_epu8(_mm256_loadu_si256(p + i + 2), _mm256_loadu_si256(p + i + 3))));
    return unsigned(_mm256_movemask_epi8(least));
}

__attribute__((target("avx512f,avx512bw"))) unsigned readPicture512(const QImage &img)
{
    __m512i least = _mm512_set1_epi8(-1);
    const auto *p = img.constBits();
    const qsizetype n = img.sizeInBytes() / 64;
    for (qsizetype i = 0; i + 4 <= n; i += 4)
        least = _mm512_min_epu8(least, _mm512_min_epu8(_mm512_min_epu8(_mm512_loadu_si512(p + 64 * i), _mm512_loadu_si512(p + 64 * (i + 1))),
                                                       _mm512_min_epu8(_mm512_loadu_si512(p + 64 * (i + 2)), _mm512_loadu_si512(p + 64 * (i + 3)))));
    return unsigned(_mm512_cmpeq_epi8_mask(least, _mm512_setzero_si512()));
}

bool canReadPicture() { return __builtin_cpu_supports("avx2"); }

unsigned readPicture(const QImage &img)
{
    static const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return wide ? readPicture512(img) : readPicture256(img);
}
#else
bool canReadPicture() { return false; }
unsigned readPicture(const QImage &) { return 0; }
#endif

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + qsizetype(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The make's printer on a 4 × 6 in label, its support folder in dir, and
// picout the label's size.
void setUpPrinter(const QTemporaryDir &dir, const char *make)
{
    init::prefolder = dir.path() + QLatin1Char('/');
    standInThermalWin().reset();
    standInThermalWin().setText(QStringLiteral("make"), QString::fromLatin1(make));
    standInThermalWin().setText(QStringLiteral("width1"), QStringLiteral("101.6"));
    standInThermalWin().setText(QStringLiteral("FeedLength"), QStringLiteral("152.25"));
    picout = QImage(kLabel, QImage::Format_RGB32);
}

// Each iteration is a pair, timed apart: the picture read once (the floor),
// then the label encoded. The time reported is the encoding's alone;
// vs_read is the median of the pairs' ratios, so that both sides of each
// ratio are measured in the same moments of a shared machine, on the same
// picture in the same caches.
void encode(benchmark::State &s, const char *make, bool oneBit)
{
    QTemporaryDir dir;
    setUpPrinter(dir, make);
    walkLabel(picout);
    if (oneBit)
        picout = picout.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    if (qEnvironmentVariableIsSet("HX_BENCH_SHOT")) picout.save(qEnvironmentVariable("HX_BENCH_SHOT"));
    const bool pairs = !oneBit && canReadPicture();
    openport();
    qint64 bytes = 0;
    std::vector<double> ratios, floors;
    for (auto _ : s) {
        QElapsedTimer t;
        qint64 read = 0;
        if (pairs) {
            t.start();
            benchmark::DoNotOptimize(readPicture(picout));
            read = t.nsecsElapsed();
        }
        marklabel();
        const qsizetype before = spoolfiler.bytes().size();
        t.start();
        sendcanvas(picout);
        const qint64 took = t.nsecsElapsed();
        bytes = spoolfiler.bytes().size() - before;
        droplabel();
        s.SetIterationTime(double(took) / 1e9);
        if (pairs && read > 0) {
            ratios.push_back(double(took) / double(read));
            floors.push_back(double(read) / 1e6);
        }
    }
    if (!ratios.empty()) {
        s.counters["vs_read"] = median(ratios);
        s.counters["read_ms"] = median(floors);
    }
    // HX_BENCH_JOBS names a folder that gets each family's label job, to
    // compare the bytes of two builds of the encoders.
    if (qEnvironmentVariableIsSet("HX_BENCH_JOBS")) {
        marklabel();
        const qsizetype before = spoolfiler.bytes().size();
        sendcanvas(picout);
        QFile out(QDir(qEnvironmentVariable("HX_BENCH_JOBS"))
                      .filePath(QString::fromLatin1(make) + (oneBit ? QLatin1String(".1bit") : QLatin1String(""))));
        if (!out.open(QIODevice::WriteOnly) || out.write(spoolfiler.bytes().mid(before)) < 0)
            qFatal("cannot write the job");
        droplabel();
    }
    closeport();
    s.counters["job_bytes"] = double(bytes);
}

void BM_Encode(benchmark::State &s, const char *make) { encode(s, make, false); }

// HX_BENCH_BASELINE names a copy of another build's encoder library
// (libhx_thermalbitmap.so, kept from before a change): each family's label
// is then also encoded by that copy's sendcanvas in the same process, the
// two taking turns at every iteration (which goes first alternating), each
// after its own read of the picture. vs_base is the median of the
// iterations' ratios, ours over the copy's: runs of a whole process each
// move by ±0.3 on the shared machine, far more than a change being
// measured, while both sides of one iteration see the same moment. The
// copy is loaded with its own symbols first, so that its calls inside
// itself stay in it; the layers below it are this process's.
using SendCanvas = void (*)(const QImage &);

SendCanvas baselineSendcanvas()
{
    static const SendCanvas send = []() -> SendCanvas {
        const QByteArray path = qgetenv("HX_BENCH_BASELINE");
        void *library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!library)
            qFatal("HX_BENCH_BASELINE: %s", dlerror());
        // ThermalPrinter::sendcanvas(const QImage &), as GCC names it.
        void *symbol = dlsym(library, "_ZN14ThermalPrinter10sendcanvasERK6QImage");
        if (!symbol)
            qFatal("HX_BENCH_BASELINE: no sendcanvas in %s", path.constData());
        return reinterpret_cast<SendCanvas>(symbol);
    }();
    return send;
}

void BM_EncodeVsBaseline(benchmark::State &s, const char *make)
{
    if (!canReadPicture()) {
        s.SkipWithError("no AVX2");
        return;
    }
    const SendCanvas theirs = baselineSendcanvas();
    const SendCanvas ours = [](const QImage &picture) { sendcanvas(picture); };
    QTemporaryDir dir;
    setUpPrinter(dir, make);
    walkLabel(picout);
    openport();
    std::vector<double> ourRatios, theirRatios, versus;
    bool same = true;
    QByteArray ourJob;
    qint64 iteration = 0;
    for (auto _ : s) {
        double took[2] = {0, 0}, read[2] = {0, 0};
        for (int turn = 0; turn < 2; ++turn) {
            const int side = (turn + int(iteration % 2)) % 2; // 0 ours, 1 theirs
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(readPicture(picout));
            read[side] = double(t.nsecsElapsed());
            marklabel();
            const qsizetype before = spoolfiler.bytes().size();
            t.start();
            (side == 0 ? ours : theirs)(picout);
            took[side] = double(t.nsecsElapsed());
            if (iteration == 0) {
                const QByteArray job = spoolfiler.bytes().mid(before);
                if (side == 0)
                    ourJob = job;
                else
                    same = same && job == ourJob;
            }
            droplabel();
        }
        if (iteration == 0 && !same)
            break;
        ++iteration;
        s.SetIterationTime(took[0] / 1e9);
        ourRatios.push_back(took[0] / read[0]);
        theirRatios.push_back(took[1] / read[1]);
        versus.push_back(took[0] / took[1]);
    }
    closeport();
    if (!same) {
        s.SkipWithError("the baseline's job is not the same bytes");
        return;
    }
    s.counters["vs_read"] = median(ourRatios);
    s.counters["base_vs_read"] = median(theirRatios);
    s.counters["vs_base"] = median(versus);
}

// The print run's own order: each label walked into picout, then encoded
// at once, both timed at each label; "share" is the encoding's time over
// the walk's, summed over the labels, so that both are measured in the same
// moments of a shared machine (and the encoder reads a picture just drawn).
void BM_EncodeShare(benchmark::State &s, const char *make)
{
    QTemporaryDir dir;
    setUpPrinter(dir, make);
    openport();
    double walked = 0, encoded = 0;
    for (auto _ : s) {
        QElapsedTimer t;
        t.start();
        walkLabel(picout);
        const qint64 walk = t.nsecsElapsed();
        marklabel();
        sendcanvas(picout);
        const qint64 both = t.nsecsElapsed();
        droplabel();
        walked += double(walk);
        encoded += double(both - walk);
    }
    closeport();
    s.counters["walk_ms"] = walked / 1e6 / double(s.iterations());
    s.counters["encode_ms"] = encoded / 1e6 / double(s.iterations());
    s.counters["share"] = encoded / walked;
}
// The same label as a 1-bit picture (black dots dark): rows are copied.
void BM_Encode1Bit(benchmark::State &s, const char *make) { encode(s, make, true); }

// The 1-bit picture made from the walked one, for the renderer's side.
void BM_Render1Bit(benchmark::State &s)
{
    QImage img(kLabel, QImage::Format_RGB32);
    for (auto _ : s) {
        walkLabel(img);
        QImage mono = img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        benchmark::DoNotOptimize(mono.constBits());
    }
}

// The floor under every colour encoding on its own: the walked label's
// 4 MB read once.
void BM_ReadPicture(benchmark::State &s)
{
    if (!canReadPicture()) {
        s.SkipWithError("no AVX2");
        return;
    }
    QImage img(kLabel, QImage::Format_RGB32);
    walkLabel(img);
    for (auto _ : s)
        benchmark::DoNotOptimize(readPicture(img));
}
BENCHMARK(BM_ReadPicture)->Unit(benchmark::kMillisecond);

// The walked label's rows packed to one bit a dot under one darkness test,
// a band of rows at a time as the families pack them: the part of every
// colour encoding that reads the picture.
// The peer's input: the walked label as a one-bit CUPS raster of kPeerPages
// pages, a dot black where the encoders print it (blue below 130).
constexpr int kPeerPages = 50;

QString peerRaster(const QTemporaryDir &dir)
{
    QImage img(kLabel, QImage::Format_RGB32);
    walkLabel(img);
    const int rowBytes = (kLabel.width() + 7) / 8;
    std::vector<unsigned char> rows(size_t(rowBytes) * size_t(kLabel.height()), 0);
    for (int y = 0; y < kLabel.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        unsigned char *out = rows.data() + size_t(y) * size_t(rowBytes);
        for (int x = 0; x < kLabel.width(); ++x)
            if (qBlue(line[x]) < 130)
                out[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
    const QString path = dir.filePath(QStringLiteral("label.ras"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return {};
    cups_raster_t *raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE);
    cups_page_header2_t h;
    std::memset(&h, 0, sizeof h);
    h.HWResolution[0] = h.HWResolution[1] = 203;
    h.PageSize[0] = 288; // 4 x 6 in, in points
    h.PageSize[1] = 432;
    h.ImagingBoundingBox[2] = 288;
    h.ImagingBoundingBox[3] = 432;
    h.NumCopies = 1;
    h.cupsWidth = unsigned(kLabel.width());
    h.cupsHeight = unsigned(kLabel.height());
    h.cupsBitsPerColor = 1;
    h.cupsBitsPerPixel = 1;
    h.cupsBytesPerLine = unsigned(rowBytes);
    h.cupsColorOrder = CUPS_ORDER_CHUNKED;
    h.cupsColorSpace = CUPS_CSPACE_K;
    bool ok = raster != nullptr;
    for (int page = 0; ok && page < kPeerPages; ++page)
        ok = cupsRasterWriteHeader2(raster, &h) &&
             cupsRasterWritePixels(raster, rows.data(), unsigned(rows.size())) == rows.size();
    if (raster)
        cupsRasterClose(raster);
    ::close(fd);
    return ok ? path : QString();
}

// CUPS's rastertolabel over the raster, with the PPD of CUPS's own sample
// driver for the printer: the time per label of the whole filter run.
void BM_RasterToLabel(benchmark::State &s, const char *ppd)
{
    const QString filter = QStringLiteral("/usr/lib/cups/filter/rastertolabel");
    const QString drivers = QStringLiteral("/usr/share/cups/drv/sample.drv");
    if (!QFileInfo::exists(filter) || !QFileInfo::exists(drivers)) {
        s.SkipWithError("CUPS's rastertolabel or its sample drivers are not installed");
        return;
    }
    QTemporaryDir dir;
    const QString raster = peerRaster(dir);
    if (raster.isEmpty() ||
        QProcess::execute(QStringLiteral("ppdc"), {QStringLiteral("-d"), dir.path(), drivers}) != 0) {
        s.SkipWithError("cannot write the raster or the printer descriptions");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PPD"), dir.filePath(QString::fromLatin1(ppd)));
    const QString out = dir.filePath(QStringLiteral("job"));
    for (auto _ : s) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(out);
        p.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(filter, {QStringLiteral("1"), QStringLiteral("bench"), QStringLiteral("label"), QStringLiteral("1"),
                         QString(), raster});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            s.SkipWithError("rastertolabel failed");
            return;
        }
        s.SetIterationTime(double(t.nsecsElapsed()) / 1e9 / kPeerPages);
    }
    s.counters["job_bytes"] = double(QFileInfo(out).size()) / kPeerPages;
}
BENCHMARK_CAPTURE(BM_RasterToLabel, ZPL, "zebra.ppd")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RasterToLabel, DYMO, "dymo.ppd")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Pack(benchmark::State &s, Darkness test)
{
    QImage img(kLabel, QImage::Format_RGB32);
    walkLabel(img);
    const LabelBitmap bits(img, test);
    std::vector<uchar> band(size_t(bits.rowBytes()) * kBandRows);
    for (auto _ : s) {
        for (int y = 0; y < bits.height(); y += kBandRows)
            bits.packRows(y, std::min(kBandRows, bits.height() - y), band.data(), bits.rowBytes());
        benchmark::DoNotOptimize(band.data());
    }
}

// The walked label's rows (blue test, dark dots 0 bits, as the PCX
// families pack them) run-length encoded, the packing not counted.
void BM_PcxRows(benchmark::State &s)
{
    QImage img(kLabel, QImage::Format_RGB32);
    walkLabel(img);
    const LabelBitmap bits(img, Darkness::Blue);
    const int n = bits.rowBytes();
    QByteArray rows(qsizetype(n) * bits.height(), Qt::Uninitialized);
    for (int y = 0; y < bits.height(); ++y)
        bits.packRow(y, reinterpret_cast<uchar *>(rows.data()) + qsizetype(y) * n, true);
    std::vector<char> out(size_t(2 * rows.size()));
    for (auto _ : s) {
        char *o = out.data();
        for (int y = 0; y < bits.height(); ++y)
            o = pcxEncodeRow(reinterpret_cast<const uchar *>(rows.constData()) + qsizetype(y) * n, n, o);
        benchmark::DoNotOptimize(o);
    }
}

} // namespace

BENCHMARK(BM_PcxRows)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pack, Blue, Darkness::Blue)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pack, Luminance, Darkness::Luminance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render1Bit)->Unit(benchmark::kMillisecond);
#define HX_FAMILY(name, make)                                                                                  \
    BENCHMARK_CAPTURE(BM_Encode, name, make)->UseManualTime()->Unit(benchmark::kMillisecond);                  \
    BENCHMARK_CAPTURE(BM_Encode1Bit, name, make)->UseManualTime()->Unit(benchmark::kMillisecond);              \
    BENCHMARK_CAPTURE(BM_EncodeShare, name, make)->Unit(benchmark::kMillisecond);
HX_FAMILY(EZPL, "GODEX EZ Series")
HX_FAMILY(TSPL, "TSC")
HX_FAMILY(EPL2, "Zebra EPL")
HX_FAMILY(ZPL, "Zebra ZPL")
HX_FAMILY(DPL, "Datamax")
HX_FAMILY(TEC, "TEC")
HX_FAMILY(IntermecDP, "Intermec DP")
HX_FAMILY(DYMO, "DYMO")
HX_FAMILY(BMP, "Brady BMP")

// What a label costs besides its dots: each family's job of a label of one
// row of eight dots (its settings read, its commands formed, the job
// written), the part of every label that no picture size changes.
namespace {
void BM_LabelFixed(benchmark::State &s, const char *make)
{
    QTemporaryDir dir;
    setUpPrinter(dir, make);
    picout = QImage(QSize(8, 1), QImage::Format_RGB32);
    picout.fill(Qt::white);
    openport();
    for (auto _ : s) {
        marklabel();
        sendcanvas(picout);
        droplabel();
    }
    closeport();
}
} // namespace
#define HX_FIXED(name, make) BENCHMARK_CAPTURE(BM_LabelFixed, name, make)->Unit(benchmark::kMicrosecond);
HX_FIXED(EZPL, "GODEX EZ Series")
HX_FIXED(TSPL, "TSC")
HX_FIXED(EPL2, "Zebra EPL")
HX_FIXED(ZPL, "Zebra ZPL")
HX_FIXED(DPL, "Datamax")
HX_FIXED(TEC, "TEC")
HX_FIXED(IntermecDP, "Intermec DP")
HX_FIXED(DYMO, "DYMO")
HX_FIXED(BMP, "Brady BMP")

// `bench_thermal --count MAKE|read LABELS`: the label encoded (or the
// picture read) LABELS times and nothing else, for a count of instructions
// taken from outside (bench/bench_thermal_ir.sh runs it under callgrind at
// two counts: the difference is what the labels past the first cost, the
// same on a quiet machine as on a loaded one). Prints the job's bytes.
int countRun(const char *make, int labels)
{
    const bool read = std::strcmp(make, "read") == 0;
    QTemporaryDir dir;
    setUpPrinter(dir, read ? "Zebra ZPL" : make);
    walkLabel(picout);
    if (read) {
        unsigned sum = 0;
        for (int i = 0; i < labels; ++i)
            sum += readPicture(picout);
        std::printf("read %d pictures (%u)\n", labels, sum);
        return 0;
    }
    openport();
    marklabel();
    const qsizetype before = spoolfiler.bytes().size();
    for (int i = 0; i < labels; ++i)
        sendcanvas(picout);
    std::printf("%s: %d labels, %lld bytes\n", make, labels, (long long)(spoolfiler.bytes().size() - before));
    droplabel();
    closeport();
    return 0;
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts for the text lines
    if (argc == 4 && std::strcmp(argv[1], "--count") == 0)
        return countRun(argv[2], std::atoi(argv[3]));
    if (qEnvironmentVariableIsSet("HX_BENCH_BASELINE")) {
        const std::pair<const char *, const char *> families[] = {
            {"EZPL", "GODEX EZ Series"}, {"TSPL", "TSC"}, {"EPL2", "Zebra EPL"},         {"ZPL", "Zebra ZPL"},
            {"DPL", "Datamax"},          {"TEC", "TEC"},  {"IntermecDP", "Intermec DP"}, {"DYMO", "DYMO"},
            {"BMP", "Brady BMP"}};
        for (const auto &[name, make] : families)
            benchmark::RegisterBenchmark((std::string("BM_EncodeVsBaseline/") + name).c_str(), BM_EncodeVsBaseline,
                                         make)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    return bench::runAll(argc, argv, bench::OtherArguments::Refused);
}
