// Several booking stations, each its own process, booking shared single
// items, shared stock items and items of their own on one database (the
// live MariaDB server, SQLite files the processes share, and the MariaDB
// server again through its ODBC driver), also with one station killed at
// random moments. Afterwards the tables must agree with each other and
// with what the stations were told.
#include <gtest/gtest.h>

#include "db/databaseutils.h"
#include "records/bookingtables.h"
#include "station/station.h"
#include "support/mariadb.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

namespace du = databaseutils;

constexpr int kStations = 8;

// Bookings per station; the full load (500) is for runs by hand.
int bookingsPerStation()
{
    const int n = qEnvironmentVariableIntValue("HX_STATION_BOOKINGS");
    return n > 0 ? n : 120;
}

struct Journal {
    QSet<QString> written;   // told True
    QSet<QString> refused;   // told False
    QSet<QString> pending;   // begun, no answer (the station was killed)
    QStringList messages;
};

Journal readJournal(const QString &path)
{
    Journal j;
    const QStringList lines = QString::fromUtf8(testutil::readFile(path)).split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QString kind = line.section(' ', 0, 0);
        const QString number = line.section(' ', 1, 1);
        if (kind == "A")
            j.pending.insert(number);
        else if (kind == "R") {
            j.pending.remove(number);
            (line.section(' ', 2, 2) == "1" ? j.written : j.refused).insert(number);
        } else if (kind == "M")
            j.messages << line.mid(2);
    }
    return j;
}

class ManyStations : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    void TearDown() override
    {
        if (datastore::dbconn.server == 1 && !prefix.isEmpty()) {
            du::DbHandle db = du::dbopen(init::dbNames.logbase);
            for (const char *base : {"halvxitems", "halvxusers", "halvxloc", "halvxlog"})
                du::datasqlexecute(db, QStringLiteral("DROP DATABASE IF EXISTS `%1%2`").arg(prefix, base));
            du::dbclose(db);
        }
        du::closeSharedConnections();
        if (!odbcBase.isEmpty()) {
            station::useDatabases(1, QString());
            du::DbHandle db = du::dbopen(QString());
            du::datasqlexecute(db, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(odbcBase));
            du::dbclose(db);
        }
        datastore::dbconn.server = 0;
        datastore::dbconn.datalocation.clear();
    }
    // A database of the MariaDB server reached through the server's ODBC
    // driver, as a station set up for a server through ODBC reaches it: the
    // connection string the stations are given.
    QString odbcSource(bool kill)
    {
        const QString host = testutil::env("HX_MYSQL_HOST");
        if (host.isEmpty())
            return QString();
        odbcBase = QStringLiteral("hxst_%1_%2_odbc").arg(testutil::runTag()).arg(kill);
        station::useDatabases(1, QString());
        du::DbHandle db = du::dbopen(QString());
        const bool made = db && du::datasqlexecute(db, QStringLiteral("CREATE DATABASE `%1`").arg(odbcBase));
        du::dbclose(db);
        if (!made || !testutil::useMariaDbThroughOdbc(odbcBase))
            return QString();
        return datastore::dbconn.host;
    }
    std::unique_ptr<QProcess> station(const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(HX_STATION), args);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    // The shared files on tmpfs where there is one: the locking is the
    // same, and the disk's syncs stay out of the run time.
    QTemporaryDir dir{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/hxstations-XXXXXX")
                                                                 : QString()};
    QString prefix;
    QString odbcBase;
};

TEST_P(ManyStations, TablesAgreeWithEachOtherAndWithWhatTheStationsWereTold)
{
    const auto [server, kill] = GetParam();
    if (server == 1 && testutil::env("HX_MYSQL_HOST").isEmpty())
        HX_MISSING("no MariaDB server (HX_MYSQL_HOST)");
    QString where =
        server == 1 ? QStringLiteral("hxst_%1_%2_").arg(testutil::runTag()).arg(kill) : dir.path();
    if (server == 2 && (where = odbcSource(kill)).isEmpty())
        HX_MISSING("no MariaDB server reached through its ODBC driver");
    if (server == 1)
        prefix = where;
    const QString serverText = QString::number(server);
    {
        auto setup = station({"setup", serverText, where, QString::number(kStations)});
        ASSERT_TRUE(setup->waitForFinished(120000));
        ASSERT_EQ(setup->exitCode(), 0);
    }
    const int bookings = bookingsPerStation();
    QRandomGenerator rng(7 + server * 2 + kill);
    std::vector<std::unique_ptr<QProcess>> running;
    QStringList tags;
    for (int s = 1; s <= kStations; ++s) {
        const QString tag = QStringLiteral("S%1").arg(s);
        tags << tag;
        running.push_back(station({"run", serverText, where, QString::number(s), QString::number(bookings),
                            QString::number(rng.generate()), dir.filePath(tag), tag}));
    }
    if (kill) {
        // Station 1 dies at random moments and starts again, as a station
        // whose machine is switched off in the middle of its work.
        for (int round = 1; round <= 3; ++round) {
            running[0]->waitForFinished(int(rng.bounded(150, 900)));
            if (running[0]->state() == QProcess::NotRunning)
                break;
            running[0]->kill();
            running[0]->waitForFinished();
            const QString tag = QStringLiteral("S1r%1").arg(round);
            tags << tag;
            running[0] = station({"run", serverText, where, "1", QString::number(bookings / 2),
                                  QString::number(rng.generate()), dir.filePath(tag), tag});
        }
    }
    for (auto &p : running) {
        // A station may have ended before its turn here: waitForFinished
        // answers false for a process that has already finished.
        ASSERT_TRUE(p->state() == QProcess::NotRunning || p->waitForFinished(540000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }

    station::useDatabases(server, where);
    // The stations were told True for these bookings; each wrote its
    // history row with its own number, and nothing of the refused ones.
    QHash<QString, int> logNumbers;
    for (const QString &n : bookingdb::rows(init::dbNames.logbase, "SELECT dispnum FROM log WHERE dispnum <> ''"))
        ++logNumbers[n];
    int written = 0;
    for (const QString &tag : tags) {
        const Journal j = readJournal(dir.filePath(tag));
        written += int(j.written.size());
        for (const QString &m : j.messages)
            EXPECT_FALSE(m.contains("lock", Qt::CaseInsensitive) || m.contains("busy", Qt::CaseInsensitive) ||
                         m.contains("exception", Qt::CaseInsensitive))
                << tag.toStdString() << ": " << m.toStdString();
        for (const QString &n : j.written)
            EXPECT_EQ(logNumbers.value(n), 1) << n.toStdString();
        for (const QString &n : j.refused)
            EXPECT_EQ(logNumbers.value(n), 0) << n.toStdString();
        EXPECT_LE(j.pending.size(), 1) << tag.toStdString();
        int pendingWritten = 0;
        for (const QString &n : j.pending)
            pendingWritten += logNumbers.value(n);
        written += pendingWritten;
    }
    EXPECT_EQ(logNumbers.size(), written) << "history rows without a booking a station made";
    EXPECT_GT(written, kStations * bookings / 5);
    // Rows without a number are the book-ins of hand-overs.
    EXPECT_EQ(bookingdb::rows(init::dbNames.logbase, "SELECT count(*) FROM log WHERE dispnum = '' AND status <> 'IN'"),
              QStringList{"0"});

    // Per item: the stock and the loans add up to the stock it started
    // with, the history's net units are the units on loan, and a single
    // item is on one loan at most, that of its holder.
    QStringList items = station::sharedSingles() + station::sharedStock();
    for (int s = 1; s <= kStations; ++s)
        items += station::ownItems(s);
    for (const QString &item : items) {
        const bool stock = station::isStock(item);
        const QStringList row =
            bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield7, itemfield12, itemfield29 FROM items WHERE itemfield0 = '" +
                                        item + "'")
                .value(0)
                .split('|');
        ASSERT_EQ(row.size(), 3) << item.toStdString();
        const QStringList loans =
            bookingdb::rows(init::dbNames.logbase, "SELECT userid, units FROM curlist WHERE itemid = '" + item + "'");
        int onLoan = 0;
        for (const QString &l : loans)
            onLoan += l.section('|', 1, 1).toInt();
        EXPECT_EQ(row[2].toInt() + onLoan, stock ? station::kStockUnits : 1) << item.toStdString();
        const QString net = bookingdb::rows(init::dbNames.logbase, "SELECT sum(CASE WHEN status = 'OUT' THEN units ELSE -units END) "
                                                  "FROM log WHERE itemid = '" + item + "'")
                                .value(0);
        EXPECT_EQ(net.toInt(), onLoan) << item.toStdString();
        if (!stock) {
            ASSERT_LE(loans.size(), 1) << item.toStdString();
            if (row[0] == "OUT")
                EXPECT_EQ(loans, QStringList{row[1] + "|1"}) << item.toStdString();
            else
                EXPECT_TRUE(loans.isEmpty()) << item.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, ManyStations,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Bool()),
                         [](const auto &info) {
                             const int server = std::get<0>(info.param);
                             return std::string(server == 1 ? "MariaDB" : server == 2 ? "Odbc" : "SQLiteFiles") +
                                    (std::get<1>(info.param) ? "OneStationKilled" : "");
                         });

} // namespace
