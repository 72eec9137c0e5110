// Bookings per second with 1, 2, 4 and 8 booking stations, each its own
// process, on one database: the live MariaDB server of HX_MYSQL_HOST (or,
// with the argument "sqlite", SQLite files in a temporary folder). Every
// station books shared single items, shared stock items and its own items
// as the booking page does (tests/station). The stations are set up first
// and then started together; the time runs until the last one is done.
//
//   bench_stations [sqlite] [bookings per station, default 500]
//                  [station counts, default 1,2,4,8] [runs, e.g. 5x; default 1x]
//
// With several runs each station count is set up and timed that many
// times, one run after the other, and its median and range are printed.
// The load of the machine at the start is printed first; a run whose
// stations did not report every booking they were given fails.
#include "db/databaseutils.h"
#include "station/station.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace du = databaseutils;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int server = args.contains(QStringLiteral("sqlite")) ? 0 : 1;
    int bookings = 500;
    int runs = 1;
    QList<int> counts{1, 2, 4, 8};
    for (const QString &a : args.mid(1)) {
        if (a.endsWith(QLatin1Char('x')) && a.chopped(1).toInt() > 0) {
            runs = a.chopped(1).toInt();
        } else if (a.contains(QLatin1Char(','))) {
            counts.clear();
            for (const QString &n : a.split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (n.toInt() > 0)
                    counts << n.toInt();
        } else if (a.toInt() > 0) {
            bookings = a.toInt();
        }
    }
    if (server == 1 && qEnvironmentVariableIsEmpty("HX_MYSQL_HOST")) {
        std::fprintf(stderr, "HX_MYSQL_HOST, HX_MYSQL_USER and HX_MYSQL_PASSWORD name the server\n");
        return 2;
    }
    {
        QFile load(QStringLiteral("/proc/loadavg"));
        if (load.open(QIODevice::ReadOnly))
            std::printf("Load at the start: %s\n", load.readAll().trimmed().constData());
    }
    std::printf("| Stations | Bookings | Seconds | Bookings per second | Messages about locks |\n|---|---|---|---|---|\n");
    for (const int stations : counts) {
        std::vector<double> rates;
        for (int run = 0; run < runs; ++run) {
            QTemporaryDir dir;
            const QString where =
                server == 1 ? QStringLiteral("hxbench_%1_%2_%3_").arg(app.applicationPid()).arg(stations).arg(run)
                            : dir.path();
            const QString serverText = QString::number(server);
            QProcess setup;
            setup.start(QStringLiteral(HX_STATION), {"setup", serverText, where, QString::number(stations)});
            if (!setup.waitForFinished(120000) || setup.exitCode() != 0) {
                std::fprintf(stderr, "set-up failed\n");
                return 1;
            }
            std::vector<std::unique_ptr<QProcess>> running;
            for (int s = 1; s <= stations; ++s) {
                auto p = std::make_unique<QProcess>();
                p->setProcessChannelMode(QProcess::SeparateChannels);
                p->setStandardErrorFile(QProcess::nullDevice());
                const QString tag = QStringLiteral("S%1").arg(s);
                p->start(QStringLiteral(HX_STATION), {"run", serverText, where, QString::number(s),
                                                      QString::number(bookings), QString::number(1000 + s),
                                                      dir.filePath(tag), tag, "wait"});
                running.push_back(std::move(p));
            }
            for (auto &p : running) {
                while (!p->canReadLine() && p->waitForReadyRead(60000)) {
                }
                p->readLine();
            }
            QElapsedTimer timer;
            timer.start();
            // Every station gets its start before any is waited for: a write
            // left in a process's buffer would only go out when that process is
            // waited on, and the stations would run one after the other.
            for (auto &p : running)
                p->write("go\n");
            for (auto &p : running)
                p->waitForBytesWritten(10000);
            for (auto &p : running)
                p->waitForFinished(-1);
            const double seconds = double(timer.elapsed()) / 1000.0;
            int lockMessages = 0;
            int reported = 0;
            for (int s = 1; s <= stations; ++s) {
                const QByteArray j = [&] {
                    QFile f(dir.filePath(QStringLiteral("S%1").arg(s)));
                    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                }();
                for (const QByteArray &line : j.split('\n')) {
                    if (line.startsWith("M ") && (line.contains("ock") || line.contains("busy")))
                        ++lockMessages;
                    if (line.startsWith("R "))
                        ++reported;
                }
            }
            if (reported != stations * bookings) {
                std::fprintf(stderr, "the stations reported %d bookings of %d\n", reported, stations * bookings);
                return 1;
            }
            rates.push_back(stations * bookings / seconds);
            std::printf("| %d | %d | %.1f | %.0f | %d |\n", stations, stations * bookings, seconds,
                        stations * bookings / seconds, lockMessages);
            std::fflush(stdout);
            if (server == 1) {
                station::useDatabases(1, where);
                du::DbHandle db = du::dbopen(init::dbNames.logbase);
                for (const char *base : {"halvxitems", "halvxusers", "halvxloc", "halvxlog"})
                    du::datasqlexecute(db, QStringLiteral("DROP DATABASE IF EXISTS `%1%2`").arg(where, base));
                du::dbclose(db);
            }
        }
        if (runs > 1) {
            std::sort(rates.begin(), rates.end());
            std::printf("| %d | median of %d runs | | %.0f (%.0f-%.0f) | |\n", stations, runs, rates[rates.size() / 2],
                        rates.front(), rates.back());
            std::fflush(stdout);
        }
    }
    return 0;
}
