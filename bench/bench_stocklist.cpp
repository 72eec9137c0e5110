// The wizard's label stock list from a Labels.tmp of 100,000 lines:
//  - QFile::readLine and a split at every comma, the floor;
//  - init::labelSizes, the three cells and the tag of every line;
//  - the size page's list filled from it (the page built, its first
//    entry applied), as the wizard opens.
#include "benchutil.h"
#include "state/appstate.h"
#include "layout/layoutlinks.h"
#include "layout/templates.h"
#include "layoutwin/newlayoutwizard.h"
#include "uitable/kinds.h"

#include <QApplication>
#include <QDir>

namespace {

constexpr int kLines = 100000;

// The file is made on the first call only; later calls return the stored path. The benchmarks that
// never use the path still call this, because the code they time reads the list from disk.
const QString &stockFile()
{
    static const QString path = [] {
        const QString templates = parselabels::templatesFolder();
        QDir(templates).mkpath(QStringLiteral("Templates"));
        const QString p = QDir(templates).filePath(QStringLiteral("Templates/Labels.tmp"));
        const QString made = bench::writeTempFile(QStringLiteral("Labels.tmp"), [](qint64 i, qint64) -> QByteArray {
            if (i > kLines)
                return {};
            if (i == 0)
                return "Name,Across,Down,Width,Height\n";
            return "Stock " + QByteArray::number(i) + "," + QByteArray::number(1 + i % 4) + "," +
                   QByteArray::number(1 + i % 12) + ",63.5,38.1,15.15,38.1,7.2,,,,,,,,,,,210,297\n";
        });
        // QFile::copy does not overwrite, so a list already in place would make it fail.
        QFile::remove(p);
        if (!QFile::copy(made, p))
            qFatal("cannot place the stock list");
        return p;
    }();
    return path;
}

void BM_ReadLineAndSplit(benchmark::State &state)
{
    for (auto _ : state) {
        QFile f(stockFile());
        f.open(QIODevice::ReadOnly);
        qsizetype fields = 0;
        // The heading is read but not counted.
        f.readLine();
        while (!f.atEnd())
            fields += QString::fromUtf8(f.readLine()).split(QLatin1Char(',')).size();
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_ReadLineAndSplit)->Unit(benchmark::kMillisecond);

void BM_LabelSizes(benchmark::State &state)
{
    stockFile();
    // Checked before timing: if the list were read from another folder or cut short, the benchmark
    // would time the wrong amount of work.
    if (init::labelSizes().size() != kLines)
        qFatal("the stock list reads %d lines from %s", int(init::labelSizes().size()), qPrintable(stockFile()));
    for (auto _ : state)
        benchmark::DoNotOptimize(init::labelSizes().size());
}
BENCHMARK(BM_LabelSizes)->Unit(benchmark::kMillisecond);

void BM_SizePageList(benchmark::State &state)
{
    stockFile();
    for (auto _ : state) {
        // The page is built and destroyed in every iteration, so its teardown is part of the time.
        LabelCreateNewSize page;
        benchmark::DoNotOptimize(page.sizesLst()->ListCount());
    }
}
BENCHMARK(BM_SizePageList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object and before stockFile() asks for the templates folder, so
    // that paths based on the data home lead to the temporary folder and not the user's own.
    qputenv("XDG_DATA_HOME", bench::tempDir().path().toUtf8());
    QApplication app(argc, argv);
    AppState::setSupportLoc(bench::tempDir().path());
    return bench::runAll(argc, argv);
}
