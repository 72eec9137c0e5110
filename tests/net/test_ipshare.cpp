// The IP share as the settings switch starts it, on local SQLite files and
// on the live MariaDB server: rows and their windows, the fixed replies, the
// duplicate test and the record count, one statement on its own database,
// read-only mode, and peers from elsewhere closed at accept.
#include "net/ipshare.h"
#include "net/sharing.h"
#include "netfixture.h"
#include "records/bookingtables.h"
#include "settings/settingswindow.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "support/cleanstate.h"
#include "db/databaseutils.h"
#include "support/mariadb.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTimer>
#include <QTemporaryDir>

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

using nettest::exchange;

namespace {

class IpShare : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        testutil::defaultDatabaseNames();
        init::prefsdictionary.Clear();
        datastore::dbconn.datalocation = dir.path() + QLatin1Char('/');
        if (GetParam() == 1) {
            if (!testutil::useMariaDb())
                HX_MISSING("no MariaDB server");
            const QString prefix = QStringLiteral("hxnet_%1_").arg(testutil::runTag());
            for (QString *base : {&init::dbNames.itemsbase, &init::dbNames.userbase, &init::dbNames.locbase, &init::dbNames.logbase})
                *base = prefix + *base;
        }
        datastore::startingup = true;
        bookingdb::createTables();
        datastore::startingup = false;
        QStringList values;
        for (int i = 1; i <= 120; ++i)
            values << QStringLiteral("('A%1', 'Tool %1')").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "insert into items (itemfield0, itemfield1) values " + values.join(',')));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "update items set itemfield1 = 'Drill' where itemfield0 = 'A001'"));
        ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "update items set itemfield1 = 'Saw' where itemfield0 = 'A002'"));
        init::prefsdictionary.setValue(QStringLiteral("enableipshare"), true);
        net::ipShare().StopListening();
        settingsui::settings::applySharing();
        if (!net::ipShare().isListening())
            HX_MISSING("port 2081 is taken on this machine");
    }
    void TearDown() override
    {
        net::ipShare().StopListening();
        if (GetParam() == 1 && !testutil::env("HX_MYSQL_HOST").isEmpty()) {
            for (const QString &db : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase, init::dbNames.logbase})
                testutil::MariaDbClient::fromEnv().run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
        }
        init::prefsdictionary.Clear();
        testutil::defaultDatabaseNames();
    }
    // One request line on the items database.
    QByteArray ask(const QString &rest)
    {
        return exchange(2081, QList<QByteArray>{(init::dbNames.itemsbase + rest + "\r\n").toUtf8()}).bytes;
    }
    static QByteArray rows(int from, int to)
    {
        QByteArray out;
        for (int i = from; i <= to; ++i)
            out += "A" + QByteArray::number(i).rightJustified(3, '0') + "|\r";
        return out;
    }
    QTemporaryDir dir;
    ui::ScopedRecordingUi rec;
};

const QString kIds = QStringLiteral("select itemfield0 from items order by itemfield0");

TEST_P(IpShare, RowsAndTheirWindows)
{
    EXPECT_EQ(ask("|select itemfield0, itemfield1 from items where itemfield0 in ('A001', 'A002') order by itemfield0"),
              "A001|Drill|\rA002|Saw|\r");
    struct Case {
        QString window;
        QByteArray reply;
    } cases[] = {
        {"|" + kIds, rows(1, 100)},
        {"|11|20|" + kIds, rows(11, 20)},
        {"|1|1|" + kIds, rows(1, 1)},
        {"|0|0|" + kIds, rows(1, 100)},
        {"|-4|-1|" + kIds, rows(1, 100)},
        {"|x|y|" + kIds, rows(1, 100)},
        {"|115|200|" + kIds, rows(115, 120)},
        {"|30|20|" + kIds, "No Records Returned"},
        {"|select itemfield0 from items where itemfield0 = 'none'", "No Records Returned"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ask(c.window), c.reply) << c.window.toStdString();
    // Split in two pieces and sent slowly: one request once its line ends.
    EXPECT_EQ(exchange(2081, {(init::dbNames.itemsbase + "|select itemfield1 from items where itemfield0 = 'A002'").toUtf8(), "\r\n"},
                       0.3)
                  .bytes,
              "Saw|\r");
    // A value that holds the separators goes out escaped.
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "update items set itemfield1 = ? where itemfield0 = 'A003'",
                                {QString::fromUtf8(" a|b\rc\xc3\x82 ")}));
    EXPECT_EQ(ask("|select itemfield1 from items where itemfield0 = 'A003'"), "a%7Cb%0Dc|\r");
}

TEST_P(IpShare, FixedReplies)
{
    const QByteArray browser = "Invalid Command, if you are using a web browser to access this interface it will not work.";
    struct Case {
        QByteArray line;
        QByteArray reply;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", "|nvalid Syntax   database|startrec|endrec|sql"},
        {"GET /a|b HTTP/1.1\r\n", browser},
        {"nodb|select 1\r\n", "Invalid Command"},
        {"|select 1\r\n", "Invalid Command"},
        {"../halvxitems|select 1\r\n", "Invalid Command"},
        {(init::dbNames.itemsbase + "|select 'a'|'b'\r\n").toUtf8(), "|nvalid Syntax   database|startrec|endrec|sql"},
        {(init::dbNames.itemsbase + "|1|2|3|4|select 1\r\n").toUtf8(), "|nvalid Syntax   database|startrec|endrec|sql"},
    };
    for (const Case &c : cases) {
        const nettest::Reply r = exchange(2081, c.line);
        EXPECT_EQ(r.bytes, c.reply) << c.line.toStdString();
        EXPECT_TRUE(r.eof) << c.line.toStdString();
    }
    // Letter case of the database name does not matter.
    EXPECT_EQ(exchange(2081, (init::dbNames.itemsbase.toUpper() + "|select itemfield1 from items where itemfield0 = 'A001'\r\n")
                                 .toUtf8())
                  .bytes,
              "Drill|\r");
}

TEST_P(IpShare, InsertsAndTheRecordCount)
{
    init::numitems = 120;
    EXPECT_EQ(ask("|insert into items (itemfield0, itemfield1) values ('A001', 'Again')"), "Record already exists");
    EXPECT_EQ(init::numitems, 120);
    EXPECT_EQ(ask("|insert into items (itemfield0, itemfield1) values ('B001', 'New')"), "OK");
    EXPECT_EQ(init::numitems, 121);
    const QByteArray failed = ask("|insert into items (itemfield0, nosuchcolumn) values ('B002', 'x')");
    EXPECT_FALSE(failed.isEmpty());
    EXPECT_NE(failed, "OK");
    EXPECT_EQ(init::numitems, 121);
    EXPECT_EQ(ask("|select itemfield1 from items where itemfield0 in ('A001', 'B001', 'B002') order by itemfield0"),
              "Drill|\rNew|\r");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

TEST_P(IpShare, OneStatementOnItsOwnDatabase)
{
    const bool maria = GetParam() == 1;
    QStringList refused{"|delete from items where itemfield0 = 'A003'; delete from items",
                        "|select itemfield0 from items; delete from items"};
    if (maria)
        refused << "|select itemfield0 from items into outfile '/tmp/hxnet_out'"
                << "|load data local infile '/etc/passwd' into table items"
                << "|update items set itemfield1 = load_file('/etc/passwd')";
    else
        refused << "|attach database '" + dir.filePath("other.hdb") + "' as other"
                << "|vacuum into '" + dir.filePath("copy.hdb") + "'";
    for (const QString &line : refused) {
        const QByteArray reply = ask(line);
        EXPECT_FALSE(reply.isEmpty()) << line.toStdString();
        EXPECT_NE(reply, "OK") << line.toStdString();
    }
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
    EXPECT_FALSE(QFile::exists(dir.filePath("other.hdb")));
    EXPECT_FALSE(QFile::exists(dir.filePath("copy.hdb")));
    EXPECT_EQ(ask("|delete from items where itemfield0 = 'A120';"), "OK");
    EXPECT_EQ(ask("|select count(*) from items"), "119|\r");

    // Read only: queries still answer, nothing else runs.
    init::prefsdictionary.setValue(QStringLiteral("readonly"), true);
    EXPECT_EQ(ask("|delete from items"), "This database is read only");
    EXPECT_EQ(ask("|select count(*) from items"), "119|\r");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

TEST_P(IpShare, PeersFromElsewhereAreClosedAtAccept)
{
    if (!nettest::addPeerAddresses())
        HX_MISSING("cannot add the peers' addresses (ip addr, the test run's network namespace)");
    init::prefsdictionary.setValue(QStringLiteral("ipsharepeers"), QStringLiteral("10.77.0.1"));
    net::ipShare().StopListening();
    settingsui::settings::applySharing();
    const QByteArray line = (init::dbNames.itemsbase + "|select itemfield1 from items where itemfield0 = 'A001'\r\n").toUtf8();
    EXPECT_EQ(exchange(2081, {line}, 0, "10.77.0.1", "10.77.0.1").bytes, "Drill|\r");
    const nettest::Reply other = exchange(2081, {line}, 0, "10.77.0.2", "10.77.0.1");
    EXPECT_TRUE(other.bytes.isEmpty());
    EXPECT_TRUE(other.eof || other.reset);
    // Switched off, it stops.
    init::prefsdictionary.setValue(QStringLiteral("enableipshare"), false);
    settingsui::settings::applySharing();
    EXPECT_FALSE(net::ipShare().isListening());
}

// Switched off, the share runs no more lines: one whose connection was open
// before, finished after the switch, is closed unanswered and changes
// nothing.
TEST_P(IpShare, ALineFinishedAfterTheSwitchIsOffIsNotRun)
{
    QTimer::singleShot(700, [] {
        init::prefsdictionary.setValue(QStringLiteral("enableipshare"), false);
        settingsui::settings::applySharing();
    });
    const nettest::Reply r =
        exchange(2081, {(init::dbNames.itemsbase + "|delete from ").toUtf8(), QByteArray("items\r\n")}, 2.0);
    EXPECT_FALSE(net::ipShare().isListening());
    EXPECT_TRUE(r.bytes.isEmpty()) << r.bytes.toStdString();
    EXPECT_TRUE(r.eof || r.reset);
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "select count(*) from items"), QStringList{"120"});
}

INSTANTIATE_TEST_SUITE_P(Servers, IpShare, ::testing::Values(0, 1), testutil::serverName);

// On a local file the queries of a run of lines share one connection: it
// sees the program's own writes, never holds them up, and follows the file
// at the database's path when another is put in its place.
class IpShareLocalFile : public IpShare {};

TEST_P(IpShareLocalFile, QueriesFollowTheFileAtTheDatabasesPath)
{
    const QString query = "|select itemfield1 from items where itemfield0 = 'A001'";
    EXPECT_EQ(ask(query), "Drill|\r");
    // The program writes while the connection is open; the next line sees it.
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "update items set itemfield1 = 'Hammer' where itemfield0 = 'A001'"));
    EXPECT_EQ(ask(query), "Hammer|\r");
    EXPECT_EQ(ask("|update items set itemfield1 = 'Chisel' where itemfield0 = 'A001'"), "OK");
    EXPECT_EQ(ask(query), "Chisel|\r");

    // A restored copy put in the file's place is what the next line reads.
    const QString file = databaseutils::localdbpath(init::dbNames.itemsbase);
    const QString copy = dir.filePath("restored.hdb");
    ASSERT_TRUE(QFile::copy(file, copy));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "update items set itemfield1 = 'Lost' where itemfield0 = 'A001'"));
    EXPECT_EQ(ask(query), "Lost|\r");
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
    EXPECT_EQ(ask(query), "Chisel|\r");

    // A file that is no database in its place: answered as a first open
    // of it is, with the end of the stream.
    QFile bad(copy);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
    const nettest::Reply broken = exchange(2081, QList<QByteArray>{(init::dbNames.itemsbase + query + "\r\n").toUtf8()});
    EXPECT_TRUE(broken.bytes.isEmpty()) << broken.bytes.toStdString();
    EXPECT_TRUE(broken.eof);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, IpShareLocalFile, ::testing::Values(0), testutil::serverName);

// SQL from a peer on a local file runs under the authorizer: the FTS3
// tokenizer's pointers, virtual tables, extensions, PRAGMAs, triggers and
// views are refused before anything runs, the ordinary reads and writes
// still answer, and the program and its file come out whole.
TEST_P(IpShareLocalFile, PeerSqlRunsUnderTheAuthorizer)
{
    // The tokenizer attack as a peer sends it: a virtual table, a pointer
    // registered after the kept connection has gone and come back, a read.
    const QByteArray made = ask("|create virtual table ftdemo using fts3(body)");
    EXPECT_NE(made, "OK");
    EXPECT_FALSE(made.isEmpty());
    nettest::serveFor(2500);
    const QByteArray pointer = ask("|select fts3_tokenizer('simple', x'4141414141414141')");
    EXPECT_TRUE(pointer.contains("not authorized")) << pointer.toStdString();
    const QByteArray address = ask("|select fts3_tokenizer('simple')");
    EXPECT_TRUE(address.contains("not authorized")) << address.toStdString();
    EXPECT_FALSE(ask("|select * from ftdemo where ftdemo match 'a'").contains('|'));

    struct Case {
        QString line;
        bool allowed;
    } cases[] = {
        {"|select load_extension('/usr/lib/x86_64-linux-gnu/libsqlite3.so.0')", false},
        {"|select sqlite_version()", false},
        {"|select sqlite_compileoption_get(0)", false},
        {"|pragma writable_schema = 1", false},
        {"|pragma journal_mode = off", false},
        {"|select * from pragma_database_list", false},
        {"|create trigger t after insert on items begin delete from items; end", false},
        {"|create view v as select * from items", false},
        {"|create temp table t2 (x)", false},
        {"|insert into sqlite_master values ('table', 'x', 'x', 0, 'create table x(y)')", false},
        {"|update items set itemfield1 = upper(itemfield1) where itemfield0 = 'A002'", true},
        {"|create table extra (x integer)", true},
        {"|insert into extra (x) values (1)", true},
        {"|create index extra_x on extra (x)", true},
        {"|drop table extra", true},
    };
    for (const Case &c : cases) {
        const QByteArray reply = ask(c.line);
        if (c.allowed)
            EXPECT_EQ(reply, "OK") << c.line.toStdString();
        else
            EXPECT_TRUE(reply != "OK" && !reply.isEmpty() && !reply.contains('|')) << c.line.toStdString() << ": "
                                                                                    << reply.toStdString();
    }
    EXPECT_EQ(ask("|select count(*), hex('a'), lower(itemfield1), length(itemfield0) from items where itemfield1 like "
                  "'SA%' group by itemfield1"),
              "1|61|saw|4|\r");
    const QString file = databaseutils::localdbpath(init::dbNames.itemsbase);
    EXPECT_EQ(testutil::sqlite3(file, "pragma integrity_check"), "ok");
    EXPECT_EQ(testutil::sqlite3(file, "select count(*) from items"), "120");
    EXPECT_EQ(testutil::sqlite3(file, "select count(*) from sqlite_master where name in ('ftdemo', 't', 'v', 'x')"), "0");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// Six hundred peers at once on a logical database whose file is missing:
// each open waits and retries, letting the window run; the other lines wait
// their turn instead of running inside it. The program stays up, the
// window answers, and the next line is served.
TEST_P(IpShareLocalFile, SixHundredLinesOnAMissingDatabase)
{
    ASSERT_FALSE(QFile::exists(databaseutils::localdbpath(init::dbNames.dispbase)));
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
    nettest::ClickProbe probe;
    const qint64 before = probe.settledKb();
    QElapsedTimer took;
    took.start();
    const nettest::Flood f = nettest::flood(2081, 600, (init::dbNames.dispbase + "|select 1\r\n").toUtf8(), {"--wait", "40"});
    EXPECT_EQ(f.opened, 600);
    EXPECT_EQ(f.unanswered, 0);
    // Unanswered: the database cannot be opened (the end of the stream).
    EXPECT_EQ(f.count(""), 600);
    EXPECT_LT(probe.worstMs(), 100);
    // Known as one that cannot be opened after the first: the others are
    // answered at once, not after retries each (and the probe clicked all
    // the while).
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_GT(probe.clicks(), 0);
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
    nettest::serveFor(300);
    const qint64 after = nettest::heldKb();
    EXPECT_LT(after - before, 8 * 1024) << "held " << before << " kB before, " << after << " kB after";
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A line that comes while a long query lets the window run waits its turn
// and is answered after it, even from a peer that has ended its sending side
// (as nc -N does); the long query's own answer is whole.
// The long query reads the items three and a half times over (a hundred
// million rows): on two loaded cores four times took more than the share's
// ten seconds.
TEST_P(IpShareLocalFile, ALineDuringALongQueryWaitsItsTurn)
{
    nettest::ClickProbe probe;
    QProcess heavy;
    heavy.start(nettest::python(),
                {nettest::script(), "exchange", "2081",
                 QString::fromLatin1((init::dbNames.itemsbase + nettest::kLongQuery + "\r\n").toUtf8().toHex())});
    ASSERT_TRUE(heavy.waitForStarted(5000));
    nettest::serveFor(400);
    const nettest::Reply light = exchange(2081, {(init::dbNames.itemsbase + "|select count(*) from items\r\n").toUtf8()}, 0, {},
                                          QStringLiteral("127.0.0.1"), true);
    EXPECT_EQ(light.bytes, "120|\r");
    QElapsedTimer t;
    t.start();
    while (heavy.state() != QProcess::NotRunning && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QByteArray out = heavy.readAllStandardOutput();
    EXPECT_TRUE(out.contains(QByteArray(nettest::kLongQueryCount).toHex())) << out.toStdString();
    EXPECT_LT(probe.worstMs(), 100);
}

// A peer's write on a local file that would run for ever is stopped at its
// ten seconds and answered "interrupted"; one whose peer leaves while it
// runs is stopped at once, and the next peer's line, which waited its turn,
// is answered moments later. Neither stores anything, and the window
// answers throughout.
TEST_P(IpShareLocalFile, ALongWriteStopsAtItsTimeOrWhenItsPeerLeaves)
{
    const QByteArray endless =
        (init::dbNames.itemsbase +
         "|update items set itemfield1 = (select count(*) from (with recursive c(x) as (select 1 union all "
         "select x + 1 from c) select x from c)) where itemfield0 = 'A001'\r\n")
            .toUtf8();
    nettest::ClickProbe probe;
    // The longest the program's thread went without serving a timer.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    sinceTick.start();
    ticks.start(10);
    QElapsedTimer t;
    t.start();
    // The answer comes at the statement's ten seconds: the peer waits past
    // them (its own wait is ten seconds unless told).
    EXPECT_EQ(exchange(2081, {endless}, 0, nettest::freshPeer(), QStringLiteral("127.0.0.1"), false, 20).bytes,
              "interrupted");
    EXPECT_GE(t.elapsed(), 9500);
    EXPECT_LT(t.elapsed(), 15000);

    const QString leaver = nettest::freshPeer();
    QProcess leaving;
    leaving.start(nettest::python(),
                  {"-c", QStringLiteral("import socket,time\n"
                                        "s=socket.create_connection(('127.0.0.1',2081),source_address=('%2',0))\n"
                                        "s.sendall(bytes.fromhex('%1'))\n"
                                        "time.sleep(1.0)\n"
                                        "s.close()\n")
                             .arg(QString::fromLatin1(endless.toHex()), leaver)});
    ASSERT_TRUE(leaving.waitForStarted(5000));
    t.restart();
    while (leaving.state() != QProcess::NotRunning && t.elapsed() < 10000)
        nettest::serveFor(20);
    t.restart();
    EXPECT_EQ(ask("|select itemfield1 from items where itemfield0 = 'A001'"), "Drill|\r");
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_LT(probe.worstMs(), 100);
    EXPECT_LT(longestGap, 250);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// Every kind of value a query gives comes out as it is stored: whole and
// real numbers, texts in any script, blobs, NULL and an empty text; from a
// table's columns of every declared type, the same whether the query is
// answered from a statement kept for its kind or read afresh (a comment
// makes it so).
TEST_P(IpShareLocalFile, ValuesOfEveryKind)
{
    EXPECT_EQ(ask("|select 42, -7, 9223372036854775807, 1.0, 0.1 + 0.2, 1e20, 1.5e-7, -0.0, 2.5, 'naïve €', "
                  "x'616263', null, '', '  padded  ', cast('12' as integer), cast(3 as real)"),
              "42|-7|9223372036854775807|1|0.30000000000000004|1e+20|1.5e-07|0|2.5|na\xC3\xAFve \xE2\x82\xAC|abc|||padded|12|3|\r");
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "create table kinds (k text, i integer, r real, t text, b blob, "
                                                 "n numeric, d date, f boolean, v varchar(5))"));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "insert into kinds values ('a', 1, 1, 1, 1, 1, 1, 1, 1), "
                                                 "('b', 'x', 'y', 2.5, 'z', '007', '2024-01-02', 'true', 'long text'), "
                                                 "('c', 1.5, 3, x'00ff', x'e282ac', 1e300, 0.1, 0, null), "
                                                 "('d', '', ' ', '|', char(13), -0.0, 12.0, null, 'ünï'), "
                                                 "('e', char(9) || 'tab', 'x' || char(160), 'aÂb', ' 12 ', "
                                                 "char(11), 'a' || char(13) || 'b', '\t', 9223372036854775807)"));
    const QString all = "|select * from kinds where k >= 'a' order by k";
    const QByteArray kept = ask(all);
    EXPECT_EQ(kept, ask(all + " -- read afresh"));
    EXPECT_EQ(kept.count('\r'), 5) << kept.toStdString();
    EXPECT_TRUE(kept.endsWith("e|tab|x|ab|12||a%0Db||9223372036854775807|\r")) << kept.toStdString();
    EXPECT_TRUE(kept.startsWith("a|1|1|1|1|1|1|1|1|\r")) << kept.toStdString();
}

// The same query with other texts in its quotes is answered from the
// statement prepared for the first: each text is a value, never SQL; the
// check and the authorizer still refuse what they refused; a table the
// program changes meanwhile is read as it is now.
TEST_P(IpShareLocalFile, QueriesOfOneShapeWithOtherTexts)
{
    const QString shape = "|select itemfield1 from items where itemfield0 = '%1'";
    struct Case {
        QString text;
        QByteArray reply;
    } cases[] = {
        {"A001", "Drill|\r"},
        {"A002", "Saw|\r"},
        {"x''; delete from items; select ''1", "No Records Returned"},
        {"A00'' or ''1''=''1", "No Records Returned"},
        {"A001", "Drill|\r"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ask(shape.arg(c.text)), c.reply) << c.text.toStdString();
    for (const QString &line : {shape.arg("A001") + "; delete from items", shape.arg("A001") + "; vacuum",
                                QString("|select fts3_tokenizer('simple')"), QString("|select fts3_tokenizer('x')")}) {
        const QByteArray reply = ask(line);
        EXPECT_TRUE(reply != "OK" && !reply.isEmpty() && !reply.contains('|')) << line.toStdString() << ": "
                                                                                << reply.toStdString();
    }
    // A NUL in the quotes is read as SQLite reads the text, kept or not.
    const QString nul = shape.arg(QString("A001") + QChar(0) + "x");
    EXPECT_EQ(ask(nul), ask(nul + " -- read afresh"));
    EXPECT_FALSE(ask(nul).isEmpty());
    // A quoted text SQLite reads as a name still answers.
    EXPECT_EQ(ask("|select itemfield1 from 'items' where itemfield0 = 'A002'"), "Saw|\r");
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");

    const QString kept = "|select * from shapes where a = 'k'";
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "create table shapes (a text, b text)"));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "insert into shapes values ('k', 'one')"));
    EXPECT_EQ(ask(kept), "k|one|\r");
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "alter table shapes add column c text default 'new'"));
    EXPECT_EQ(ask(kept), "k|one|new|\r");
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "drop table shapes"));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "create table shapes (a text)"));
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "insert into shapes values ('k')"));
    EXPECT_EQ(ask(kept), "k|\r");
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "drop table shapes"));
    EXPECT_TRUE(ask(kept).contains("no such table")) << ask(kept).toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A peer sending ever new queries cannot make the program keep them all:
// three hundred large ones, each answered, leave the memory about where it
// was.
TEST_P(IpShareLocalFile, APeerCannotGrowTheKeptStatements)
{
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
    const qint64 before = nettest::rssKb();
    QStringList values;
    for (int i = 0; i < 8000; ++i)
        values << QString::number(1000000 + i);
    const QByteArray line = (init::dbNames.itemsbase + "|select {n} in (" + values.join(',') + ")\r\n").toUtf8();
    const QJsonObject out =
        QJsonDocument::fromJson(nettest::runServed(nettest::python(), {nettest::script(), "lines", "2081", "300",
                                                                       QString::fromLatin1(line.toHex())},
                                                   180000))
            .object();
    EXPECT_EQ(out.value("answered").toInt(), 300);
    EXPECT_EQ(out.value("replies").toObject().value(QString::fromLatin1(QByteArray("0|\r").toHex())).toInt(), 300);
    EXPECT_LT(nettest::rssKb() - before, 48 * 1024);
}

// A run of lines: the last of two hundred thousand costs the program what the
// first did (the statement time they spend together is kept per slice of
// time, not per line added up again for every line), and each is answered.
TEST_P(IpShareLocalFile, ALinesCostDoesNotGrowWithTheLinesBeforeIt)
{
    const QByteArray line = (init::dbNames.itemsbase + "|select itemfield1 from items where itemfield0 = 'A002'\r\n").toUtf8();
    // The processor time this program spends serving n lines of a peer:
    // the event loop waits for the peer's next connection without spinning.
    auto serve = [&](int n) {
        QProcess peer;
        QEventLoop loop;
        QObject::connect(&peer, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(180000, &loop, &QEventLoop::quit);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        peer.start(nettest::python(),
                   {nettest::script(), "lines", "2081", QString::number(n), QString::fromLatin1(line.toHex())});
        loop.exec();
        getrusage(RUSAGE_SELF, &after);
        const QJsonObject out = QJsonDocument::fromJson(peer.readAllStandardOutput()).object();
        // A line gone wrong shows how: its number, how its connection ended
        // and what it was answered.
        const std::string odd = QJsonDocument(QJsonObject{{"replies", out.value("replies")}, {"odd", out.value("odd")}})
                                    .toJson(QJsonDocument::Compact)
                                    .toStdString();
        EXPECT_EQ(out.value("answered").toInt(), n) << odd;
        EXPECT_EQ(out.value("replies").toObject().value(QString::fromLatin1(QByteArray("Saw|\r").toHex())).toInt(), n)
            << odd;
        auto us = [](const rusage &r) {
            return qint64(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000 + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
        };
        return us(after) - us(before);
    };
    // Summed again for every line, the time of the lines before adds about
    // 30 us to each line per hundred thousand of them: after two hundred
    // thousand, some 45 % of what a line costs by itself (some 130 us here),
    // clear of the 27 % a loaded machine has been seen to add.
    // The check is a ratio of processor times within this one process, each
    // side the best of five runs: other programs on the machine slow one
    // run or another. A burst of other work can outlast five runs, so the
    // later side takes five more before it is judged: a cost that grew with
    // the lines before is in every run, a busy stretch is not.
    auto best = [&](int n) { return std::min({serve(n), serve(n), serve(n), serve(n), serve(n)}); };
    const qint64 first = best(5000);
    serve(200000);
    qint64 last = best(5000);
    if (double(last) >= 1.35 * double(first))
        last = std::min(last, best(5000));
    EXPECT_LT(double(last), 1.35 * double(first))
        << "first 5000 lines " << first << " us, 5000 after 225000: " << last << " us";
}

// A reply is bounded: a value past the limit, more rows than a line reads
// and more bytes than it sends are each refused with a reason, and the
// memory they would have taken is never taken.
TEST_P(IpShareLocalFile, RepliesAreBounded)
{
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
    nettest::ClickProbe probe;
    const qint64 before = probe.settledKb();
    const QByteArray huge = ask("|select hex(randomblob(50000000)) from items limit 10");
    EXPECT_TRUE(huge.contains("too big")) << huge.left(200).toStdString();
    const QString rows = "|1|20000|select x from (with recursive c(x) as (select 1 union all select x + 1 from c "
                         "limit 20000) select x from c)";
    EXPECT_TRUE(ask(rows).startsWith("The reply is too large")) << ask(rows).left(200).toStdString();
    EXPECT_TRUE(ask("|select hex(randomblob(1000000)) from items").startsWith("The reply is too large"));
    // Within the bounds, the window asked for still comes whole.
    EXPECT_EQ(ask("|9998|10000|select x from (with recursive c(x) as (select 1 union all select x + 1 from c "
                  "limit 20000) select x from c)"),
              "9998|\r9999|\r10000|\r");
    EXPECT_LT(probe.peakKb() - before, 120 * 1024);
    EXPECT_LT(probe.worstMs(), 100);
    nettest::serveFor(300);
    const qint64 after = nettest::heldKb();
    EXPECT_LT(after - before, 8 * 1024) << "held " << before << " kB before, " << after << " kB after";
    EXPECT_EQ(testutil::sqlite3(databaseutils::localdbpath(init::dbNames.itemsbase), "pragma integrity_check"), "ok");
}

// A function whose cost grows faster than its input is bounded within its
// one call (the time limit is only looked at between the library's
// steps): the long instr(), replace(), LIKE, GLOB and trim() lines are each
// answered within a second, as a result or as an error, while the window
// keeps answering clicks and the next peer's cheap line is served; the
// functions still give the library's own results.
TEST_P(IpShareLocalFile, CostlyFunctionsAreBoundedWithinOneCall)
{
    EXPECT_EQ(ask("|select instr('h\u00e9llo w\u00f6rld', 'w\u00f6'), instr(x'0102ff03', x'ff03'), instr('abc', ''), "
                  "instr('abc', 'x'), replace('abcabc', 'bc', 'X'), replace('abc', '', 'X'), trim('xxhixx', 'x'), "
                  "ltrim('  a '), rtrim('ab\u00e9\u00e9', '\u00e9'), 'Saw' like 's_w', 'Saw' like 'x%', 'a%b' like "
                  "'a\\%b' escape '\\', 'Saw' glob 'S*', 'Saw' glob '[a-z]*'"),
              "7|3|1|0|aXaX|abc|hi|a|ab|1|0|1|1|0|\r");
    nettest::ClickProbe probe;
    const qint64 before = probe.settledKb();
    const QString a4m = "replace(hex(zeroblob(2000000)), '0', 'a')";
    const QString f = "instr(replace(hex(zeroblob(800000)),'0','a'),printf('%sb',replace(hex(zeroblob(400000)),'0','a')))";
    struct Case {
        QString line;
        QByteArray reply;  // empty: an error, any text without a row
    } cases[] = {
        {"|select " + f + "," + f + "," + f, "0|0|0|\r"},
        {"|select length(replace(" + a4m + ", printf('%sb', replace(hex(zeroblob(20000)), '0', 'a')), 'x'))",
         "4000000|\r"},
        {"|select " + a4m + " like printf('%%%sb', replace(hex(zeroblob(500)), '0', 'a'))", {}},
        {"|select " + a4m + " glob printf('*%sb', replace(hex(zeroblob(500)), '0', 'a'))", {}},
        {"|select length(trim(hex(zeroblob(1000000)), printf('%s0', replace(hex(zeroblob(20000)), '0', 'b'))))", {}},
        {"|update items set itemfield1 = " + f + " where itemfield0 = 'A003'", "OK"},
    };
    for (const Case &c : cases) {
        QElapsedTimer t;
        t.start();
        const QByteArray reply = ask(c.line);
        EXPECT_LT(t.elapsed(), 1000) << c.line.left(120).toStdString();
        if (c.reply.isEmpty())
            EXPECT_TRUE(!reply.isEmpty() && !reply.contains('|') && reply != "OK")
                << c.line.left(120).toStdString() << ": " << reply.left(200).toStdString();
        else
            EXPECT_EQ(reply, c.reply) << c.line.left(120).toStdString();
        t.restart();
        EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
        EXPECT_LT(t.elapsed(), 1000);
    }
    EXPECT_LT(probe.worstMs(), 100);
    nettest::serveFor(300);
    const qint64 after = nettest::heldKb();
    EXPECT_LT(after - before, 8 * 1024) << "held " << before << " kB before, " << after << " kB after";
    const QString file = databaseutils::localdbpath(init::dbNames.itemsbase);
    EXPECT_EQ(testutil::sqlite3(file, "pragma integrity_check"), "ok");
    EXPECT_EQ(testutil::sqlite3(file, "select itemfield1 from items where itemfield0 = 'A003'"), "0");
}

// A reply is bounded as its row is built: many large columns (the line of
// a thousand is 23 KB) are refused before their memory is taken, and the
// columns of a result are bounded.
TEST_P(IpShareLocalFile, RowsAreBoundedAsTheyAreBuilt)
{
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
    nettest::ClickProbe probe;
    const qint64 before = probe.settledKb();
    for (int columns : {10, 100, 1000}) {
        QStringList values;
        for (int i = 0; i < columns; ++i)
            values << "hex(zeroblob(2000000))";
        for (const QString &line : {"|select " + values.join(','), "|select " + values.join(',') + " from items"}) {
            const QByteArray reply = ask(line);
            EXPECT_TRUE(!reply.isEmpty() && !reply.contains('|')) << columns << ": " << reply.left(200).toStdString();
        }
    }
    QStringList narrow;
    for (int i = 0; i < 201; ++i)
        narrow << QString::number(i);
    EXPECT_FALSE(ask("|select " + narrow.join(',')).contains('|'));
    narrow.removeLast();
    EXPECT_TRUE(ask("|select " + narrow.join(',')).endsWith("|199|\r"));
    EXPECT_LT(probe.peakKb() - before, 120 * 1024);
    EXPECT_LT(probe.worstMs(), 100);
    nettest::serveFor(300);
    const qint64 after = nettest::heldKb();
    EXPECT_LT(after - before, 8 * 1024) << "held " << before << " kB before, " << after << " kB after";
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
}

// What the authorizer never sees is bounded too: a column's DEFAULT runs no
// function off the list (a built-in or the R-tree's), AUTOINCREMENT's
// counters are the library's own, and a query's temporary storage (a sort
// of many rows) is held in bounded memory, not in a file that grows.
TEST_P(IpShareLocalFile, WhatTheAuthorizerDoesNotSeeIsBoundedToo)
{
    const QString file = databaseutils::localdbpath(init::dbNames.itemsbase);
    testutil::sqlite3(file, "create table seqt (id integer primary key autoincrement, x); insert into seqt (x) values (1)");
    ASSERT_EQ(testutil::sqlite3(file, "select seq from sqlite_sequence where name = 'seqt'"), "1");
    EXPECT_EQ(ask("|create table dv (a, b default (sqlite_version()))"), "OK");
    EXPECT_EQ(ask("|create table dr (a, b default (rtreenode(2, x'000000000000000000000000')))"), "OK");
    const QStringList refused{
        "|insert into dv (a) values (1)",
        "|insert into dr (a) values (1)",
        "|update sqlite_sequence set seq = 9223372036854775807",
        "|insert into sqlite_sequence (name, seq) values ('items', 9223372036854775807)",
    };
    for (const QString &line : refused) {
        const QByteArray reply = ask(line);
        EXPECT_TRUE(reply != "OK" && !reply.isEmpty()) << line.toStdString() << ": " << reply.toStdString();
    }
    EXPECT_EQ(ask("|select count(*) from dv"), "0|\r");
    EXPECT_EQ(ask("|select count(*) from dr"), "0|\r");
    EXPECT_EQ(ask("|insert into seqt (x) values (2)"), "OK");
    EXPECT_EQ(testutil::sqlite3(file, "select seq from sqlite_sequence where name = 'seqt'"), "2");

    // The program's temporary files, as the library makes them (deleted
    // once open), seen through this process's open files while the sort runs.
    qint64 largestTemp = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::AllEntries)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            if (target.contains(QLatin1String("etilqs_")))
                largestTemp = qMax(largestTemp, QFileInfo(fds.filePath(fd)).size());
        }
    });
    look.start(20);
    const qint64 before = nettest::rssKb();
    nettest::ClickProbe probe;
    QElapsedTimer t;
    t.start();
    const QByteArray sorted = ask("|1|1|select x from (with recursive c(x) as (select 1 union all select x + 1 "
                                  "from c limit 3000000) select x, randomblob(250) as r from c) order by r");
    EXPECT_FALSE(sorted.contains('|')) << sorted.toStdString();
    EXPECT_LT(t.elapsed(), 11000);
    look.stop();
    EXPECT_LT(largestTemp, 8 * 1024 * 1024);
    EXPECT_LT(probe.peakKb() - before, 120 * 1024);
    EXPECT_LT(probe.worstMs(), 100);
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
    EXPECT_EQ(testutil::sqlite3(file, "pragma integrity_check"), "ok");
}

// On MariaDB the statement check reads the text as the server does:
// comments it runs, other databases, the server's own statements and
// variables, and "--1" as minus minus one, are all refused; nothing of them
// reaches the data.
class IpShareMariaDb : public IpShare {};

TEST_P(IpShareMariaDb, WhatTheServerWouldRunIsRefused)
{
    QFile::remove(QStringLiteral("/tmp/hxnet_m_out"));
    const QStringList refused{
        "|update items set itemfield1 = 'x' /*M! , itemfield1 = load_file('/etc/hostname') */ where itemfield0 = 'A001'",
        "|update items set itemfield1 = 'x' /*!50000 , itemfield1 = load_file('/etc/hostname') */ where itemfield0 = 'A001'",
        "|/*M! select 1 into outfile '/tmp/hxnet_m_out' */",
        "|select * from mysql.user",
        "|select user from `mysql`.`user`",
        "|select 1 --1; delete from items",
        "|select @@datadir",
        "|set global max_connections = 10",
        "|grant all on *.* to 'hxevil'@'%'",
        "|create user hxevil identified by 'x'",
        "|delete from information_schema.tables",
        "|update mysql.user set host = '%'",
    };
    for (const QString &line : refused) {
        const QByteArray reply = ask(line);
        EXPECT_TRUE(reply != "OK" && !reply.isEmpty() && !reply.contains('|')) << line.toStdString() << ": "
                                                                                << reply.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/hxnet_m_out")));
    EXPECT_EQ(ask("|select itemfield1 from items where items.itemfield0 = 'A001'"), "Drill|\r");
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
    EXPECT_EQ(ask("|update items set itemfield1 = 'Saw 2' where items.itemfield0 = 'A002'"), "OK");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// The server's own walls, with the least-privilege account the README
// gives (made here as it says): a no-break space after "--" hides nothing
// from the check, a second statement is never run nor answered "OK", "..."
// under ANSI_QUOTES is a name the check reads, and DATA DIRECTORY is
// refused, on a statement line and on a query line alike. The data, the
// other databases and the file system come out as they were.
TEST_P(IpShareMariaDb, ThePeersRightsAreTheServersOwn)
{
    const QString socket = testutil::env("HX_MYSQL_SOCKET");
    ASSERT_FALSE(socket.isEmpty());
    const auto root = [&](const QString &sql) {
        QByteArray out, err;
        const int rc = testutil::run(QStringLiteral("mariadb"),
                                     {"--no-defaults", "--socket=" + socket, "-uroot", "-N", "-B", "-e", sql}, &out, &err);
        EXPECT_EQ(rc, 0) << sql.toStdString() << ": " << err.toStdString();
        return QString::fromUtf8(out).trimmed();
    };
    const QString host = testutil::env("HX_MYSQL_HOST").section(':', 0, 0);
    const QString account = QStringLiteral("'hxshare'@'%1'").arg(host);
    root(QStringLiteral("DROP USER IF EXISTS %1").arg(account));
    root(QStringLiteral("CREATE USER %1 IDENTIFIED BY 'hxsharepass'").arg(account));
    for (const QString *db : {&init::dbNames.itemsbase, &init::dbNames.userbase, &init::dbNames.locbase, &init::dbNames.logbase})
        root(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX, ALTER ON `%1`.* TO %2")
                 .arg(*db, account));
    const QString items = "`" + init::dbNames.itemsbase + "`";
    const QString users = "`" + init::dbNames.userbase + "`";
    // A column whose name is a no-break space, so that "-- <U+00A0>" reads
    // as minus minus a column on the server.
    root(QStringLiteral("CREATE TABLE %1.nb (`\u00a0` int)").arg(items));
    root(QStringLiteral("INSERT INTO %1.nb VALUES (0)").arg(items));
    const QString outside = QStringLiteral("/tmp/hxnet_dd_%1").arg(testutil::runTag());
    QDir(outside).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString oldMode = root(QStringLiteral("SELECT @@GLOBAL.sql_mode"));
    datastore::dbconn.dbusername = QStringLiteral("hxshare");
    datastore::dbconn.dbpassword = QStringLiteral("hxsharepass");
    struct Case {
        QString line;
        bool ansiQuotes;
    } cases[] = {
        {"|insert into nb select 1 from nb where 1 --\u00a0 ; drop table " + users + ".users", false},
        {"|update items set itemfield1 = 'x' where itemfield0 = 'A001' --\u00a0 ; drop table " + users + ".users",
         false},
        {"|select count(*) from nb where 1 --\u00a0 ; drop table " + users + ".users", false},
        {"|select count(*) from \"" + init::dbNames.userbase + "\".users", true},
        {"|update items set itemfield1 = (select max(userfield0) from \"" + init::dbNames.userbase + "\".users)", true},
        {"|create table dd (x int) data directory='" + outside + "'", false},
        {"|create table di (x int, key (x)) engine=MyISAM index directory='" + outside + "'", false},
    };
    for (const Case &c : cases) {
        if (c.ansiQuotes)
            root(QStringLiteral("SET GLOBAL sql_mode = CONCAT(@@GLOBAL.sql_mode, ',ANSI_QUOTES')"));
        const QByteArray reply = ask(c.line);
        if (c.ansiQuotes)
            root(QStringLiteral("SET GLOBAL sql_mode = '%1'").arg(oldMode));
        EXPECT_TRUE(reply != "OK" && !reply.isEmpty() && !reply.contains('|'))
            << c.line.toStdString() << ": " << reply.toStdString();
    }
    datastore::dbconn.dbusername = testutil::env("HX_MYSQL_USER");
    datastore::dbconn.dbpassword = testutil::env("HX_MYSQL_PASSWORD");
    EXPECT_EQ(root(QStringLiteral("SELECT @@GLOBAL.sql_mode")), oldMode);
    EXPECT_EQ(root(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = '%1' AND "
                                  "table_name = 'users'")
                       .arg(init::dbNames.userbase)),
              "1");
    EXPECT_EQ(root(QStringLiteral("SELECT count(*) FROM %1.nb").arg(items)), "1");
    EXPECT_EQ(root(QStringLiteral("SELECT count(*) FROM %1.items WHERE itemfield1 = 'Drill'").arg(items)), "1");
    EXPECT_EQ(root(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = '%1' AND "
                                  "table_name IN ('dd', 'di')")
                       .arg(init::dbNames.itemsbase)),
              "0");
    EXPECT_TRUE(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // The account's own rights still serve the ordinary lines.
    datastore::dbconn.dbusername = QStringLiteral("hxshare");
    datastore::dbconn.dbpassword = QStringLiteral("hxsharepass");
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
    EXPECT_EQ(ask("|update items set itemfield1 = 'Saw 3' where itemfield0 = 'A002'"), "OK");
    EXPECT_EQ(ask("|select itemfield1 from items where itemfield0 = 'A002'"), "Saw 3|\r");
    datastore::dbconn.dbusername = testutil::env("HX_MYSQL_USER");
    datastore::dbconn.dbpassword = testutil::env("HX_MYSQL_PASSWORD");
    root(QStringLiteral("DROP USER %1").arg(account));
    QDir(outside).removeRecursively();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

} // namespace

namespace {

// The test run's server as its administrator (the test's own connection).
QString mariaRoot(const QString &sql)
{
    QByteArray out, err;
    const int rc = testutil::run(QStringLiteral("mariadb"),
                                 {"--no-defaults", "--socket=" + testutil::env("HX_MYSQL_SOCKET"), "-uroot", "-N", "-B",
                                  "-e", sql},
                                 &out, &err);
    EXPECT_EQ(rc, 0) << sql.toStdString() << ": " << err.toStdString();
    return QString::fromUtf8(out).trimmed();
}

// The least-privilege account README gives, made as it says, for the lines
// the program sends while it lives.
class ShareAccount {
public:
    ShareAccount()
    {
        m_account = QStringLiteral("'hxshare'@'%1'").arg(testutil::env("HX_MYSQL_HOST").section(':', 0, 0));
        mariaRoot(QStringLiteral("DROP USER IF EXISTS %1").arg(m_account));
        mariaRoot(QStringLiteral("CREATE USER %1 IDENTIFIED BY 'hxsharepass'").arg(m_account));
        for (const QString *db : {&init::dbNames.itemsbase, &init::dbNames.userbase, &init::dbNames.locbase, &init::dbNames.logbase})
            mariaRoot(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX, ALTER ON `%1`.* TO %2")
                          .arg(*db, m_account));
        datastore::dbconn.dbusername = QStringLiteral("hxshare");
        datastore::dbconn.dbpassword = QStringLiteral("hxsharepass");
    }
    ~ShareAccount()
    {
        datastore::dbconn.dbusername = testutil::env("HX_MYSQL_USER");
        datastore::dbconn.dbpassword = testutil::env("HX_MYSQL_PASSWORD");
        mariaRoot(QStringLiteral("DROP USER IF EXISTS %1").arg(m_account));
    }

private:
    QString m_account;
};

// Serves the event loop until the condition holds; false when it did not
// within ms.
template <typename Condition>
bool servedUntil(Condition condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A peer's statement longer than the ten seconds the server lets one run:
// 120 items five times over, 25 billion rows (four times over, 207 million,
// a fast machine counted in less).
const QString kHeavy = QStringLiteral("|select count(*) from items a, items b, items c, items d, items e");

// The server's statements of the share's account that read the items over
// and over.
int heavyRunning()
{
    return mariaRoot(QStringLiteral("SELECT count(*) FROM information_schema.processlist WHERE user = 'hxshare' AND "
                                    "info LIKE '%items a, items b%'"))
        .toInt();
}

// While one peer's slow statement runs on the server, the window answers a
// click within 100 ms, another peer's cheap line is answered within a
// second, and the program's memory comes back afterwards; the slow one
// itself is stopped by the server at its ten seconds.
TEST_P(IpShareMariaDb, ASlowStatementHoldsNeitherTheWindowNorTheOtherPeers)
{
    ShareAccount account;
    ASSERT_EQ(ask("|select count(*) from items"), "120|\r");
    const qint64 before = nettest::rssKb();
    // The slow peer's budget is its own and not yet spent, whatever ran
    // before (the share keeps a peer's time for a minute).
    const QString slowPeer = nettest::freshPeer();
    QProcess heavy;
    heavy.start(nettest::python(), {nettest::script(), "exchange", "2081",
                                    QString::fromLatin1((init::dbNames.itemsbase + kHeavy + "\r\n").toUtf8().toHex()),
                                    "--source", slowPeer});
    ASSERT_TRUE(heavy.waitForStarted(5000));
    ASSERT_TRUE(servedUntil([] { return heavyRunning() == 1; }, 5000));
    nettest::ClickProbe probe;
    for (const QString &cheap : {QStringLiteral("|select itemfield1 from items where itemfield0 = 'A001'"),
                                 QStringLiteral("|update items set itemfield1 = 'Saw 2' where itemfield0 = 'A002'")}) {
        QElapsedTimer t;
        t.start();
        const nettest::Reply reply = exchange(2081, {(init::dbNames.itemsbase + cheap + "\r\n").toUtf8()}, 0,
                                              QStringLiteral("127.0.0.2"));
        EXPECT_LT(t.elapsed(), 1000) << cheap.toStdString();
        EXPECT_EQ(reply.bytes, cheap.contains("update") ? QByteArray("OK") : QByteArray("Drill|\r"));
    }
    EXPECT_EQ(heavyRunning(), 1);
    ASSERT_TRUE(servedUntil([&] { return heavy.state() == QProcess::NotRunning; }, 20000));
    const QByteArray out = QByteArray::fromHex(
        QJsonDocument::fromJson(heavy.readAllStandardOutput()).object().value("reply").toString().toLatin1());
    EXPECT_FALSE(out.contains('|')) << out.toStdString();
    // Stopped by the server: gone from its process list within moments of
    // the reply (on a loaded machine the list can lag the reply a little;
    // the statement itself would run for minutes).
    EXPECT_TRUE(servedUntil([] { return heavyRunning() == 0; }, 3000));
    EXPECT_LT(probe.worstMs(), 100);
    EXPECT_GT(probe.clicks(), 50);
    nettest::serveFor(300);
    EXPECT_LT(nettest::rssKb(), before + before / 5);
    EXPECT_EQ(mariaRoot(QStringLiteral("SELECT itemfield1 FROM `%1`.items WHERE itemfield0 = 'A002'").arg(init::dbNames.itemsbase)),
              "Saw 2");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A peer that closes its connection while its statement runs stops the
// statement on the server at once (it is gone from the server's list of
// statements within a second), and the share answers the next peer.
TEST_P(IpShareMariaDb, APeerThatLeavesStopsItsStatement)
{
    ShareAccount account;
    QProcess leaving;
    const QString leaver = nettest::freshPeer();
    const QString code = QStringLiteral(
                             "import socket,time\n"
                             "s=socket.create_connection(('127.0.0.1',2081),source_address=('%2',0))\n"
                             "s.sendall(bytes.fromhex('%1'))\n"
                             "time.sleep(1.0)\n"
                             "s.close()\n")
                             .arg(QString::fromLatin1((init::dbNames.itemsbase + kHeavy + "\r\n").toUtf8().toHex()), leaver);
    leaving.start(nettest::python(), {"-c", code});
    ASSERT_TRUE(leaving.waitForStarted(5000));
    ASSERT_TRUE(servedUntil([] { return heavyRunning() == 1; }, 5000));
    ASSERT_TRUE(servedUntil([&] { return leaving.state() == QProcess::NotRunning; }, 5000));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(servedUntil([] { return heavyRunning() == 0; }, 12000));
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(exchange(2081, {(init::dbNames.itemsbase + "|select count(*) from items\r\n").toUtf8()}, 0, leaver)
                  .bytes,
              "120|\r");
}

// A server that takes connections and never answers them: the share's
// workers all wait on it, for lines whose peers have gone at their time
// limit. The next line is answered busy at once; it never runs on the
// program's thread, where its open would hold the window as long as the
// server keeps it waiting.
TEST_P(IpShareMariaDb, LinesWhileEveryWorkerWaitsAreBusyNotRunHere)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QString host = datastore::dbconn.host;
    datastore::dbconn.host = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    net::ipShare().RequestTime = 800;
    const QByteArray line = (init::dbNames.itemsbase + "|select count(*) from items\r\n").toUtf8();
    for (int i = 2; i <= 5; ++i)
        EXPECT_TRUE(exchange(2081, {line}, 0, QStringLiteral("127.0.0.%1").arg(i)).bytes.isEmpty());
    nettest::ClickProbe probe;
    QElapsedTimer t;
    t.start();
    const nettest::Reply r = exchange(2081, {line}, 0, QStringLiteral("127.0.0.6"));
    EXPECT_EQ(r.bytes, "The IP share is busy: try again later");
    EXPECT_LT(t.elapsed(), 700);
    EXPECT_LT(probe.worstMs(), 100);
    // The silent server goes: the workers' opens fail and they are free.
    silent.close();
    datastore::dbconn.host = host;
    net::ipShare().RequestTime = 20000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return exchange(2081, {line}).bytes == "120|\r"; }, 40000));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A server that stops answering in the middle of a peer's statement (a
// link that passes the connection and its first statements, then holds
// the statement and passes nothing more): the peer's line ends after a
// bounded wait, closed without rows, instead of holding its worker, and the
// peer, for ever.
TEST_P(IpShareMariaDb, AStatementTheServerNeverAnswersEndsAfterABoundedWait)
{
    QString host;
    int port = 0;
    databaseutils::splitHostPort(datastore::dbconn.host, host, port);
    ASSERT_NE(port, 0);
    // The link: forwards both ways; the piece that holds the trigger is
    // kept, and that connection passes nothing more.
    const QString link = QStringLiteral(R"(
import socket, sys, threading
up = (sys.argv[1], int(sys.argv[2]))
ls = socket.socket(); ls.bind(('127.0.0.1', 0)); ls.listen(16)
print(ls.getsockname()[1], flush=True)
def pump(a, b, watch):
    try:
        while True:
            d = a.recv(65536)
            if not d:
                b.shutdown(socket.SHUT_WR); return
            if watch and b'stallhere' in d.lower():
                threading.Event().wait()
            b.sendall(d)
    except OSError:
        return
while True:
    c, _ = ls.accept()
    s = socket.create_connection(up)
    threading.Thread(target=pump, args=(c, s, True), daemon=True).start()
    threading.Thread(target=pump, args=(s, c, False), daemon=True).start()
)");
    QProcess forwarder;
    forwarder.start(nettest::python(), {"-c", link, host, QString::number(port)});
    ASSERT_TRUE(forwarder.waitForStarted(5000));
    const auto stop = qScopeGuard([&] {
        forwarder.kill();
        forwarder.waitForFinished(5000);
    });
    ASSERT_TRUE(forwarder.waitForReadyRead(5000));
    const int linkPort = forwarder.readLine().trimmed().toInt();
    ASSERT_GT(linkPort, 0);
    const QString saved = datastore::dbconn.host;
    datastore::dbconn.host = QStringLiteral("127.0.0.1:%1").arg(linkPort);
    const int wait = databaseutils::serverAnswerSeconds;
    databaseutils::serverAnswerSeconds = 2;
    const auto restore = qScopeGuard([&] {
        datastore::dbconn.host = saved;
        databaseutils::serverAnswerSeconds = wait;
    });
    ASSERT_EQ(ask("|select count(*) from items"), "120|\r");

    QElapsedTimer t;
    t.start();
    const nettest::Reply r = exchange(
        2081, {(init::dbNames.itemsbase + "|select count(*) from items where itemfield1 <> 'stallhere'\r\n").toUtf8()});
    EXPECT_TRUE(r.eof) << "the peer got no answer in 10 s";
    EXPECT_LT(t.elapsed(), 8000);
    EXPECT_FALSE(r.bytes.contains('|')) << r.bytes.toStdString();
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
}

// Every kind of value a query gives on MariaDB comes out as the database
// layer gives it elsewhere in the program: numbers, dates and times, texts
// in any script, blobs and NULL.
TEST_P(IpShareMariaDb, ValuesOfEveryKind)
{
    const QString items = "`" + init::dbNames.itemsbase + "`";
    mariaRoot(QStringLiteral("CREATE TABLE %1.vk (i int, u bigint unsigned, d double, f float, n decimal(10,2), "
                             "dt datetime, ts timestamp null, da date, t time, y year, "
                             "s varchar(20) character set utf8mb4, b blob, z text)")
                  .arg(items));
    mariaRoot(QStringLiteral("INSERT INTO %1.vk VALUES (-7, 18446744073709551615, 0.1, 1.5, 12.50, "
                             "'2024-02-29 13:04:05', '2024-03-01 00:00:01', '2024-02-29', '-838:59:59', 2024, "
                             "'A|b\\rc', 'bl\\0b', ''), (NULL, NULL, 1e300, NULL, NULL, '0000-00-00 00:00:00', NULL, "
                             "NULL, '13:04:05', NULL, CONVERT(x'c3a9e282ac' USING utf8mb4), NULL, NULL)")
                  .arg(items));
    const QByteArray all = ask("|select * from vk order by i desc");
    EXPECT_EQ(all.toHex().toStdString(),
              QByteArray("-7|18446744073709551615|0.1|1.5|12.5|2024-02-29T13:04:05.000|2024-03-01T00:00:01.000|"
                         "2024-02-29|-838:59:59|2024|A%7Cb%0Dc|bl\0b||\r||1e+300||||||13:04:05||\xc3\xa9\xe2\x82\xac|||\r",
                         162).toHex().toStdString());
    EXPECT_EQ(ask("|select s, n * 2, d from vk where i is null"), "\xc3\xa9\xe2\x82\xac||1e+300|\r");
}

// A result far past the reply's bounds is never held whole: the rows are
// read as the server sends them and the reading stops at 4 MB, so the
// program's peak memory grows by little more than that, and the window
// answers meanwhile.
TEST_P(IpShareMariaDb, ALargeResultIsNotHeldWhole)
{
    ASSERT_EQ(ask("|select count(*) from items"), "120|\r");
    nettest::serveFor(200);
    const auto peakKb = [] {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return qint64(0);
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return qint64(0);
    };
    const qint64 before = nettest::rssKb();
    // The peak is counted from here.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    ASSERT_TRUE(clear.open(QIODevice::WriteOnly));
    ASSERT_EQ(clear.write("5"), 1);
    clear.close();
    nettest::ClickProbe probe;
    // 120 rows of 3 MB each: 360 MB held whole.
    const QByteArray reply = ask("|select repeat(itemfield0, 1000000) from items");
    EXPECT_TRUE(reply.startsWith("The reply is too large")) << reply.left(80).toStdString();
    EXPECT_LT(peakKb() - before, 100 * 1024);
    EXPECT_LT(probe.worstMs(), 100);
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
}

// Another station keeps an item's row held in an open transaction (the
// server's own lock wait left as it is): a peer's line that changes it is
// answered within a few seconds, in the program's words, with nothing
// stored, and its worker is free for the next line; once the other station
// lets go, the same line is stored.
TEST_P(IpShareMariaDb, ALineThatMeetsARowAnotherStationHoldsIsAnsweredWithinSeconds)
{
    const QString line = QStringLiteral("|update items set itemfield1 = 'Saw 2' where itemfield0 = 'A002'");
    const QString name =
        QStringLiteral("SELECT itemfield1 FROM `%1`.items WHERE itemfield0 = 'A002'").arg(init::dbNames.itemsbase);
    testutil::HeldRows station(
        QStringLiteral("SELECT itemfield0 FROM `%1`.items WHERE itemfield0 = 'A002' FOR UPDATE").arg(init::dbNames.itemsbase));
    ASSERT_TRUE(station.held);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(QString::fromUtf8(ask(line)), testutil::heldRowsSaid());
    EXPECT_LT(t.elapsed(), 6000);
    EXPECT_EQ(testutil::MariaDbClient::fromEnv().run(name), "Saw");
    EXPECT_EQ(ask("|select itemfield1 from items where itemfield0 = 'A001'"), "Drill|\r");

    ASSERT_TRUE(station.release());
    EXPECT_EQ(ask(line), "OK");
    EXPECT_EQ(testutil::MariaDbClient::fromEnv().run(name), "Saw 2");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// In read-only mode a peer's query takes none of the server's named locks,
// which every account shares and the desk takes for each user it books for:
// a query that would hold one while it counts is refused at once.
TEST_P(IpShareMariaDb, AQueryTakesNoneOfTheServersNamedLocks)
{
    ShareAccount account;
    init::prefsdictionary.setValue(QStringLiteral("readonly"), true);
    const QString line = QStringLiteral("|select get_lock('hxnet.held', 0) + (select count(*) from items a, items b, "
                                        "items c, items d, items e)");
    QProcess heavy;
    heavy.start(nettest::python(), {nettest::script(), "exchange", "2081",
                                    QString::fromLatin1((init::dbNames.itemsbase + line + "\r\n").toUtf8().toHex()),
                                    "--source", nettest::freshPeer()});
    ASSERT_TRUE(heavy.waitForStarted(5000));
    // Looked at while such a line would still be counting.
    nettest::serveFor(1500);
    EXPECT_EQ(mariaRoot(QStringLiteral("SELECT IS_USED_LOCK('hxnet.held') IS NULL")), "1");
    ASSERT_TRUE(servedUntil([&] { return heavy.state() == QProcess::NotRunning; }, 30000));
    const QByteArray reply = QByteArray::fromHex(
        QJsonDocument::fromJson(heavy.readAllStandardOutput()).object().value("reply").toString().toLatin1());
    EXPECT_TRUE(!reply.isEmpty() && !reply.contains('|')) << reply.toStdString();
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, IpShareMariaDb, ::testing::Values(1), testutil::serverName);

// The IP share over the program's ODBC connection: its source's own SQLite
// driver, and the MariaDB server through its ODBC driver. Each line runs on
// a worker on a connection of its own, cloned from the program's.
class IpShareOdbc : public ::testing::Test {
protected:
    // The program's ODBC connection to the source, its items table filled.
    void open(bool maria)
    {
        testutil::defaultDatabaseNames();
        init::prefsdictionary.Clear();
        if (maria) {
            if (!testutil::useMariaDb() || testutil::env("HX_ODBC_MARIADB_DSN").isEmpty())
                HX_MISSING("no MariaDB ODBC source");
            // The program reaches the server through its ODBC source alone.
            datastore::dbconn.server = 2;
            m_maria = QStringLiteral("hxnetodbc_%1").arg(testutil::runTag());
            mariaRoot(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_maria));
            mariaRoot(QStringLiteral("CREATE DATABASE `%1`").arg(m_maria));
            QString host;
            int port = 3306;
            databaseutils::splitHostPort(testutil::env("HX_MYSQL_HOST"), host, port);
            datastore::dbconn.host = QStringLiteral("DRIVER=MariaDB;SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5")
                                  .arg(host)
                                  .arg(port)
                                  .arg(m_maria, testutil::env("HX_MYSQL_USER"), testutil::env("HX_MYSQL_PASSWORD"));
        } else {
            if (testutil::env("HX_ODBC_DSN").isEmpty())
                HX_MISSING("no ODBC source");
            datastore::dbconn.server = 2;
            datastore::dbconn.host = testutil::env("HX_ODBC_DSN");
            QFile::remove(testutil::env("HX_ODBC_FILE"));
        }
        databaseutils::openODBCdb();
        ASSERT_TRUE(databaseutils::dbg1) << rec.ui.lastMessage().toStdString();
        db = databaseutils::dbg1;
        ASSERT_TRUE(databaseutils::datasqlexecute(
            db, QStringLiteral("CREATE TABLE items (itemfield0 VARCHAR(60), itemfield1 VARCHAR(200))")));
        QStringList values;
        for (int i = 1; i <= 120; ++i)
            values << QStringLiteral("('A%1', 'Tool %1')").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(databaseutils::datasqlexecute(db, "INSERT INTO items VALUES " + values.join(',')));
        init::prefsdictionary.setValue(QStringLiteral("enableipshare"), true);
        net::ipShare().StopListening();
        settingsui::settings::applySharing();
        if (!net::ipShare().isListening())
            HX_MISSING("port 2081 is taken on this machine");
    }
    void TearDown() override
    {
        net::ipShare().StopListening();
        db.reset();
        databaseutils::closeSharedConnections();
        if (!m_maria.isEmpty())
            mariaRoot(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_maria));
        datastore::dbconn.server = 0;
        datastore::dbconn.host.clear();
        init::prefsdictionary.Clear();
        testutil::defaultDatabaseNames();
    }
    QByteArray ask(const QString &rest, const QString &source = {})
    {
        return exchange(2081, QList<QByteArray>{(init::dbNames.itemsbase + rest + "\r\n").toUtf8()}, 0, source).bytes;
    }
    int count(const QString &where)
    {
        const databaseutils::FieldPtr f = databaseutils::firstcolumn(
            databaseutils::datasqlselect(db, QStringLiteral("SELECT count(*) FROM items WHERE ") + where));
        return f ? f->StringValue().toInt() : -1;
    }
    databaseutils::DbHandle db;
    QString m_maria;
    ui::ScopedRecordingUi rec;
};

// A count of the source's 120 items joined with themselves, sized to run
// about three seconds on this machine as it is loaded now: SQLite's own
// join loop is timed first on a copy in memory. No fixed size serves every
// machine: the count a loaded two-core machine needed to outlast the first
// replies took more than the share's ten seconds there, and a fast machine
// finished it in half a second, before the replies it was to outlast were
// asked for.
struct SlowCount {
    QString query;
    QByteArray reply;
};
static SlowCount slowCountOfAbout3s()
{
    double rowsPerSecond = 0;
    {
        QSqlDatabase mem = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("join rate"));
        mem.setDatabaseName(QStringLiteral(":memory:"));
        if (mem.open()) {
            QSqlQuery q(mem);
            q.exec(QStringLiteral("create table items (x)"));
            for (int i = 0; i < 120; ++i)
                q.exec(QStringLiteral("insert into items values (%1)").arg(i));
            QElapsedTimer t;
            t.start();
            // 120 x 120 x 120 x 20 rows: a tenth of a second on a fast machine.
            q.exec(QStringLiteral("select count(*) from items a, items b, items c, (select * from items limit 20) d"));
            if (q.next() && q.value(0).toLongLong() == 34560000LL)
                rowsPerSecond = 34560000.0 / double(std::max<qint64>(t.nsecsElapsed(), 1)) * 1e9;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("join rate"));
    const double cube = 120.0 * 120 * 120;
    const double wanted = std::max(rowsPerSecond * 3.0, cube);
    const qint64 m = qint64(std::ceil(wanted / (cube * 120)));
    const qint64 l = std::clamp<qint64>(std::llround(wanted / (cube * double(m))), 1, 120);
    return {QStringLiteral("|select count(*) from items a, items b, items c, (select * from items limit %1) d, "
                           "(select * from items limit %2) e")
                .arg(l)
                .arg(m),
            QByteArray::number(qint64(cube) * l * m) + "|\r"};
}

// While one peer's slow query runs on the source, the window answers a
// click within 100 ms and another peer's cheap query within a second, and
// the slow one still gives its whole count.
TEST_F(IpShareOdbc, ASlowQueryHoldsNeitherTheWindowNorTheOtherPeers)
{
    const SlowCount slow = slowCountOfAbout3s();
    open(false);
    ASSERT_EQ(ask("|select count(*) from items"), "120|\r");
    const qint64 before = nettest::rssKb();
    nettest::ClickProbe probe;
    QProcess heavy;
    heavy.start(nettest::python(), {nettest::script(), "exchange", "2081",
                                    QString::fromLatin1((init::dbNames.itemsbase + slow.query + "\r\n").toUtf8().toHex()),
                                    "--source", nettest::freshPeer()});
    ASSERT_TRUE(heavy.waitForStarted(5000));
    nettest::serveFor(500);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ask("|select itemfield1 from items where itemfield0 = 'A001'", "127.0.0.2"), "Tool 001|\r");
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(heavy.state(), QProcess::Running);
    // A write waits for the read to end (the file's lock), and lands.
    EXPECT_EQ(ask("|update items set itemfield1 = 'Saw' where itemfield0 = 'A002'", "127.0.0.2"), "OK");
    ASSERT_TRUE(servedUntil([&] { return heavy.state() == QProcess::NotRunning; }, 60000));
    const QByteArray out = QByteArray::fromHex(
        QJsonDocument::fromJson(heavy.readAllStandardOutput()).object().value("reply").toString().toLatin1());
    EXPECT_EQ(out, slow.reply);
    EXPECT_LT(probe.worstMs(), 100);
    EXPECT_EQ(count("itemfield1 = 'Saw'"), 1);
    nettest::serveFor(300);
    EXPECT_LT(nettest::rssKb(), before + before / 5);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A query on a SQLite file behind the source is stopped by the driver when
// its peer leaves (the file's lock is given back within a second: a write
// lands at once) and at its time limit, answered then as on a local file;
// the window answers a click within 100 ms throughout.
TEST_F(IpShareOdbc, AQueryOnASqliteSourceStopsWhenItsPeerLeavesOrItsTimeIsUp)
{
    open(false);
    ASSERT_EQ(ask("|select count(*) from items"), "120|\r");
    const QString endless = QString::fromLatin1(
        (init::dbNames.itemsbase + "|select count(*) from items a, items b, items c, items d, items e\r\n").toUtf8().toHex());
    // A peer that sends the query and, once it runs, leaves; and one that
    // waits for its answer as long as it takes.
    const QString leaves = QStringLiteral(
        "import socket,sys,time\n"
        "s=socket.socket();s.bind((sys.argv[2],0));s.connect(('127.0.0.1',2081))\n"
        "s.sendall(bytes.fromhex(sys.argv[1]));time.sleep(0.7);s.close()\n");
    const QString waits = QStringLiteral(
        "import json,socket,sys,time\n"
        "s=socket.socket();s.bind((sys.argv[2],0));s.connect(('127.0.0.1',2081));s.settimeout(30)\n"
        "t=time.time();s.sendall(bytes.fromhex(sys.argv[1]));d=b''\n"
        "while True:\n"
        "  c=s.recv(65536)\n"
        "  if not c: break\n"
        "  d+=c\n"
        "print(json.dumps({'reply':d.hex(),'s':time.time()-t}))\n");
    nettest::ClickProbe probe;
    QProcess leaver;
    // Each from an address whose budget nothing has spent yet.
    leaver.start(nettest::python(), {"-c", leaves, endless, nettest::freshPeer()});
    ASSERT_TRUE(servedUntil([&] { return leaver.state() == QProcess::NotRunning; }, 10000));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ask("|update items set itemfield1 = 'Saw' where itemfield0 = 'A002'", "127.0.0.2"), "OK");
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(count("itemfield1 = 'Saw'"), 1);

    QProcess waiter;
    waiter.start(nettest::python(), {"-c", waits, endless, nettest::freshPeer()});
    ASSERT_TRUE(servedUntil([&] { return waiter.state() == QProcess::NotRunning; }, 40000));
    const QJsonObject out = QJsonDocument::fromJson(waiter.readAllStandardOutput()).object();
    EXPECT_EQ(QByteArray::fromHex(out.value("reply").toString().toLatin1()), "interrupted")
        << waiter.readAllStandardError().toStdString();
    EXPECT_GT(out.value("s").toDouble(), 9.5);
    EXPECT_LT(out.value("s").toDouble(), 12.0);
    EXPECT_LT(probe.worstMs(), 100);
    EXPECT_EQ(ask("|select itemfield1 from items where itemfield0 = 'A002'", "127.0.0.2"), "Saw|\r");
}

// Through an ODBC source whose server is MariaDB the text is read as that
// server reads it, as on a direct connection: another database's table,
// read or written, and a comment the server runs are refused; the other
// database and the items come out as they were.
TEST_F(IpShareOdbc, AMariaDbSourceReadsTheTextAsTheServerDoes)
{
    open(true);
    const QString other = m_maria + QStringLiteral("_other");
    mariaRoot(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(other));
    mariaRoot(QStringLiteral("CREATE DATABASE `%1`").arg(other));
    mariaRoot(QStringLiteral("CREATE TABLE `%1`.t (v VARCHAR(20))").arg(other));
    mariaRoot(QStringLiteral("INSERT INTO `%1`.t VALUES ('secret')").arg(other));
    const QStringList refused{
        "|select v from `" + other + "`.t",
        "|select itemfield0 from items union select v from " + other + " . t",
        "|delete from `" + other + "`.t",
        "|update items set itemfield1 = 'x' /*M! , itemfield1 = 'hidden' */ where itemfield0 = 'A001'",
        "|update items set itemfield1 = 'x' /*!50000 , itemfield1 = 'hidden' */ where itemfield0 = 'A001'",
    };
    for (const QString &line : refused) {
        const QByteArray reply = ask(line);
        EXPECT_TRUE(reply != "OK" && !reply.isEmpty() && !reply.contains('|') && !reply.contains("secret"))
            << line.toStdString() << ": " << reply.toStdString();
    }
    EXPECT_EQ(mariaRoot(QStringLiteral("SELECT count(*) FROM `%1`.t").arg(other)), "1");
    EXPECT_EQ(count("itemfield1 = 'Tool 001'"), 1);
    EXPECT_EQ(ask("|select itemfield1 from items where itemfield0 = 'A002'"), "Tool 002|\r");
    EXPECT_EQ(ask("|update items set itemfield1 = 'Saw' where itemfield0 = 'A002'"), "OK");
    EXPECT_EQ(count("itemfield1 = 'Saw'"), 1);
    mariaRoot(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(other));
}

// The same through the program's ODBC source on the MariaDB server: a
// peer's line that meets a row another station keeps held is answered
// within a few seconds in the program's words, nothing stored, and goes
// through once the row is let go.
TEST_F(IpShareOdbc, ALineThatMeetsARowAnotherStationHoldsIsAnsweredWithinSeconds)
{
    open(true);
    const QString line = QStringLiteral("|update items set itemfield1 = 'Saw' where itemfield0 = 'A002'");
    testutil::HeldRows station(
        QStringLiteral("SELECT itemfield0 FROM `%1`.items WHERE itemfield0 = 'A002' FOR UPDATE").arg(m_maria));
    ASSERT_TRUE(station.held);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(QString::fromUtf8(ask(line)), testutil::heldRowsSaid());
    EXPECT_LT(t.elapsed(), 6000);
    EXPECT_EQ(count("itemfield1 = 'Saw'"), 0);

    ASSERT_TRUE(station.release());
    EXPECT_EQ(ask(line), "OK");
    EXPECT_EQ(count("itemfield1 = 'Saw'"), 1);
}

// A query line runs in a read-only session: a function that writes, which
// the text check cannot see into, is refused by the server, and nothing is
// written; a statement line still writes.
TEST_F(IpShareOdbc, AQueryNeverWrites)
{
    open(true);
    QByteArray out, err;
    ASSERT_EQ(testutil::run(QStringLiteral("mariadb"),
                            {"--no-defaults", "--socket=" + testutil::env("HX_MYSQL_SOCKET"), "-uroot", "--delimiter=//",
                             "-e",
                             QStringLiteral("CREATE FUNCTION `%1`.hxwrite() RETURNS INT MODIFIES SQL DATA BEGIN INSERT "
                                            "INTO `%1`.items VALUES ('W1', 'written'); RETURN 1; END")
                                 .arg(m_maria)},
                            &out, &err),
              0)
        << err.toStdString();
    const QByteArray reply = ask("|select hxwrite()");
    EXPECT_FALSE(reply.contains('|')) << reply.toStdString();
    EXPECT_FALSE(reply.isEmpty());
    EXPECT_EQ(count("itemfield0 = 'W1'"), 0);
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
    EXPECT_EQ(ask("|update items set itemfield1 = 'Saw' where itemfield0 = 'A002'"), "OK");
    EXPECT_EQ(count("itemfield1 = 'Saw'"), 1);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A SQLite file behind the source takes what a local file takes: triggers,
// views, temporary and virtual tables, PRAGMAs, extensions (also from a
// column's default) and the tokenizer's pointers are refused before
// anything runs, a value one call would make far past the bound fails
// without the program's memory growing, the ordinary reads and writes still
// answer, and the file comes out whole.
TEST_F(IpShareOdbc, ASqliteSourceTakesOnlyWhatALocalFileTakes)
{
    open(false);
    struct Case {
        QString line;
        bool allowed;
    } cases[] = {
        {"|create trigger hxt after insert on items begin delete from items; end", false},
        {"|create view hxv as select * from items", false},
        {"|create temp table hxtemp (x)", false},
        {"|create virtual table hxft using fts3(body)", false},
        {"|pragma writable_schema = 1", false},
        {"|pragma journal_mode = off", false},
        {"|pragma user_version = 7", false},
        // A library of this machine loaded, and a function of it run.
        {"|select load_extension('/usr/lib/x86_64-linux-gnu/libsqlite3.so.0', 'sqlite3_os_init')", false},
        {"|select fts3_tokenizer('simple')", false},
        {"|select * from pragma_database_list", false},
        {"|select sqlite_compileoption_get(0)", false},
        {"|select fts3_tokenizer('simple', x'4141414141414141')", false},
        // A function in a column's default runs on each insert, unseen by
        // a check of the insert's own text.
        {"|create table dv (a, b default (load_extension('/usr/lib/x86_64-linux-gnu/libsqlite3.so.0', "
         "'sqlite3_os_init')))",
         true},
        {"|insert into dv (a) values (1)", false},
        {"|update items set itemfield1 = 'Saw' where itemfield0 = 'A002'", true},
        {"|create table hxextra (x integer)", true},
        {"|create index hxextra_x on hxextra (x)", true},
        {"|drop table hxextra", true},
    };
    for (const Case &c : cases) {
        const QByteArray reply = ask(c.line);
        if (c.allowed)
            EXPECT_EQ(reply, "OK") << c.line.toStdString();
        else
            EXPECT_TRUE(reply != "OK" && !reply.isEmpty() && !reply.contains('|'))
                << c.line.toStdString() << ": " << reply.toStdString();
    }
    // One call whose work grows faster than its input runs in its bounded
    // version, as on a local file: answered at once, not run for a minute
    // past any stop while the lines behind it wait.
    QElapsedTimer t;
    t.start();
    const QByteArray slow = ask("|select instr(hex(zeroblob(2000000)), printf('%s1', hex(zeroblob(1000000))))");
    EXPECT_EQ(slow, "0|\r");
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(ask("|select itemfield0 from items where itemfield1 like 'saw'"), "A002|\r");
    // One call that would make a value of 600 MB is bounded as on a local
    // file: the program's memory stays within the bound while it runs.
    const qint64 before = nettest::rssKb();
    nettest::ClickProbe probe;
    const QByteArray huge = ask("|select length(hex(zeroblob(300000000)))");
    EXPECT_TRUE(!huge.isEmpty() && !huge.contains('|')) << huge.toStdString();
    EXPECT_LT(probe.peakKb() - before, 120 * 1024);
    EXPECT_LT(probe.worstMs(), 100);
    EXPECT_EQ(ask("|select count(*) from items"), "120|\r");
    EXPECT_EQ(count("itemfield1 = 'Saw'"), 1);
    const QString file = testutil::env("HX_ODBC_FILE");
    EXPECT_EQ(testutil::sqlite3(file, "select count(*) from sqlite_master where name like 'hx%'"), "0");
    EXPECT_EQ(testutil::sqlite3(file, "pragma user_version"), "0");
    EXPECT_EQ(testutil::sqlite3(file, "select count(*) from dv"), "0");
    EXPECT_EQ(testutil::sqlite3(file, "pragma integrity_check"), "ok");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

} // namespace
