#pragma once
// What the benchmarks share: the temporary folder their generated data goes
// into, a generated file written a MiB at a time, the local items file made
// as the program makes it, a timed pass, and the run of the registered
// benchmarks that each main ends with.
#include <benchmark/benchmark.h>

#include "state/runstate.h"
#include "db/database.h"
#include "db/databaseutils.h"
#include "ui/uiservice.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace bench {

// The folder generated data goes into, removed when the benchmark ends.
inline QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The folder generated databases go into: HX_BENCH_DIR when set (the files
// are kept between runs), else the temporary folder.
inline QString keptFolder()
{
    const QString kept = qEnvironmentVariable("HX_BENCH_DIR");
    return kept.isEmpty() ? tempDir().path() : kept;
}

// Writes the file name in the temporary folder from the lines line(i,
// written) gives for i = 0, 1, … until it gives an empty one; written is
// what has reached the file so far. Returns the file's path.
inline QString writeTempFile(const QString &name, const std::function<QByteArray(qint64 i, qint64 written)> &line)
{
    const QString path = tempDir().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray chunk;
    qint64 written = 0;
    for (qint64 i = 0;; ++i) {
        const QByteArray next = line(i, written);
        if (next.isEmpty())
            break;
        chunk += next;
        if (chunk.size() >= (1 << 20)) {
            written += f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return path;
}

// Makes the program use folder for its local database files.
inline void useLocalFolder(const QString &folder)
{
    datastore::dbconn.server = 0;
    datastore::dbconn.datalocation = folder + QLatin1Char('/');
}

// The local items file base, made and opened as the program does it, then
// given its table and rows by the statements, in order.
inline databaseutils::DbHandle makeItemsFile(const QString &base, const QStringList &statements)
{
    databaseutils::createnewdb(base);
    ui::ScopedRecordingUi rec;
    const databaseutils::DbHandle h = databaseutils::dbopen(base);
    if (!h)
        qFatal("cannot open the items file: %s", qPrintable(rec.ui.messages().join(QLatin1Char(' '))));
    for (const QString &sql : statements)
        if (!databaseutils::datasqlexecute(h, sql))
            qFatal("cannot fill the items file");
    return h;
}

// The items file "benchitems" in the temporary folder, made by the
// statements on the first call and kept open for the run.
inline const databaseutils::DbHandle &benchItems(const QStringList &statements)
{
    static const databaseutils::DbHandle db = [&statements] {
        useLocalFolder(tempDir().path());
        init::dbNames.itemsbase = QStringLiteral("benchitems");
        return makeItemsFile(init::dbNames.itemsbase, statements);
    }();
    return db;
}

// Times pass once per iteration; what it returns is kept from being
// optimised away.
template <class Pass> void timePasses(benchmark::State &state, Pass pass)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(pass());
}

// How a benchmark program takes arguments that are not Google Benchmark's.
enum class OtherArguments { Ignored, Refused };

// Runs the benchmarks the command line picks; called from main once the
// application object exists. Refused other arguments end it with 1.
inline int runAll(int argc, char **argv, OtherArguments others = OtherArguments::Ignored)
{
    benchmark::Initialize(&argc, argv);
    if (others == OtherArguments::Refused && benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
