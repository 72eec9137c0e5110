// The field-data editor's CSV column list of a 100 MB file (counted from
// its first record) against CSVRecordSet opening the file and reading its
// first record, and against the full record count CSVRecordSet makes by
// default. README keeps the ratio.
#include "benchutil.h"
#include "db/csvrecordset.h"
#include "sidebar/editorhost.h"
#include "sidebar/fielddataeditor.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QCoreApplication>
#include "support/editorlayout.h"

namespace {

const QString &bigFile()
{
    static const QString path = bench::writeTempFile(QStringLiteral("big.csv"), [](qint64 i, qint64 written) {
        if (written >= 100LL * 1024 * 1024)
            return QByteArray();
        return QByteArray("A") + QByteArray::number(i) + ",\"Drill, large\",Shed 4,12.50,2026-03-01,\"say \"\"hi\"\"\"\n";
    });
    return path;
}

void ColumnList(benchmark::State &state)
{
    testutil::editorDocument().source.gdbstr = bigFile();
    bench::timePasses(state, [] {
        sidebar::noLabelEditorPage().csvCount() = -1;
        return qint64(fieldDataEdit::rowsFor(testutil::editorDocument(), QStringLiteral("CSV Items")).size());
    });
}

void FirstRecord(benchmark::State &state)
{
    const QString path = bigFile();
    bench::timePasses(state, [&] {
        CSVRecordSet rs(path, CSVRecordSet::Counting::FirstOnly);
        return qint64(rs.FieldCount());
    });
}

void CountedRecordSet(benchmark::State &state)
{
    const QString path = bigFile();
    bench::timePasses(state, [&] {
        CSVRecordSet rs(path);
        return qint64(rs.FieldCount());
    });
}

BENCHMARK(ColumnList)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(CountedRecordSet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runAll(argc, argv);
}
