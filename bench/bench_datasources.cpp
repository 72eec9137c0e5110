// The label data sources against their plain counterparts:
//  - the print record selection table loading a 100,000-row CSV file and
//    running one search, against CSVRecordSet reading every field alone;
//  - one sheet of a 50,000 x 5 workbook (openpyxl, inline strings and
//    numbers) read by excelimport, against xlsx2csv converting the same
//    sheet (one run of the tool each iteration, wall time).
// The files are generated into a temporary folder on first use.
#include "state/enginestate.h"
#include "benchutil.h"
#include "db/csvrecordset.h"
#include "layout/excelimport.h"
#include "layout/recordselection.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QCoreApplication>
#include <QProcess>
#include "support/editorlayout.h"

namespace {

constexpr int kCsvRows = 100000;
constexpr int kSheetRows = 50000;

// The static is initialised at the first call, so both CSV benchmarks read the one file and later
// calls just return its path.
const QString &csvFile()
{
    static const QString path = bench::writeTempFile(QStringLiteral("rows.csv"), [](qint64 i, qint64) -> QByteArray {
        // The empty array ends the file, after row 99,999.
        if (i >= kCsvRows)
            return {};
        // Row 978 reads ITEM-100978,"Widget 1, large",Room 28,6. The quotes keep the comma inside
        // the second field, so a record has four fields, and a reader has to handle quoting to get
        // them right.
        return "ITEM-" + QByteArray::number(100000 + i) + ",\"Widget " + QByteArray::number(i % 977) + ", large\",Room " +
               QByteArray::number(i % 50) + "," + QByteArray::number(i % 9) + "\r\n";
    });
    return path;
}

const QString &workbook()
{
    // A write-only openpyxl workbook starts with no sheet of its own, so Data is sheet 1, the
    // number both workbook benchmarks ask for.
    static const QString path = [] {
        const QString p = bench::tempDir().filePath(QStringLiteral("sheet.xlsx"));
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook(write_only=True)\nws = wb.create_sheet('Data')\n"
                                 "for i in range(%1):\n"
                                 "    ws.append(['ITEM-%d' % (100000 + i), 'Widget %d' % (i % 977), 'Room %d' % (i % 50), i % 9, i * 0.5])\n"
                                 "wb.save(sys.argv[1])\n")
                      .arg(kSheetRows),
                  p});
        // waitForFinished is also false when python3 can't be started or takes over five minutes.
        // qFatal then ends the whole program, since neither workbook benchmark has anything to
        // read.
        if (!py.waitForFinished(300000) || py.exitCode() != 0)
            qFatal("python3 could not make the workbook: %s", py.readAllStandardError().constData());
        return p;
    }();
    return path;
}

void BM_CsvRecordSetAlone(benchmark::State &state)
{
    for (auto _ : state) {
        CSVRecordSet rs(csvFile());
        qsizetype chars = 0;
        // Fields count from 1, so the inner loop runs up to and including FieldCount().
        for (rs.MoveFirst(); !rs.atEOF(); rs.MoveNext())
            for (int f = 1; f <= rs.FieldCount(); ++f)
                chars += rs.IdxField(f)->StringValue().size();
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_CsvRecordSetAlone)->Unit(benchmark::kMillisecond);

void BM_SelectionTableLoadAndSearch(benchmark::State &state)
{
    testutil::editorDocument().source.iscsv = 1;
    for (auto _ : state) {
        CSVRecordSet rs(csvFile());
        parselabels::RecordSelectionModel model;
        // The model is handed a pointer to rs. Declared after it, the model is destroyed first in
        // each iteration.
        model.load(testutil::editorLayout(), testutil::editorLayout().run, &rs, false);
        // Apart from case, the text occurs in rows whose i % 977 is 97 or 970 to 976: 817 of the
        // 100,000.
        model.setSearch(QStringLiteral("widget 97"));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_SelectionTableLoadAndSearch)->Unit(benchmark::kMillisecond);

void BM_WorkbookSheet(benchmark::State &state)
{
    // Set before the loop, so that making the workbook isn't timed.
    excelimport::excelfile() = workbook();
    for (auto _ : state) {
        // A non-empty result counts as failure.
        if (!excelimport::selectworksheet(1).isEmpty())
            state.SkipWithError("the workbook did not load");
        benchmark::DoNotOptimize(excelimport::celldata()->size());
    }
}
BENCHMARK(BM_WorkbookSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Xlsx2csvSheet(benchmark::State &state)
{
    const QString path = workbook();
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("xlsx2csv"), {QStringLiteral("-s"), QStringLiteral("1"), path});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            state.SkipWithError("xlsx2csv failed");
        benchmark::DoNotOptimize(p.readAllStandardOutput().size());
    }
}
// The conversion runs in a child process, whose work this process's CPU time would miss; wall time
// covers it.
BENCHMARK(BM_Xlsx2csvSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runAll(argc, argv);
}
