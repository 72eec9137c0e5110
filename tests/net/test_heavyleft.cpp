// A peer that gives up on its heavy query while the next peer's line waits
// behind it: the next line runs once the query given up has stopped, on the
// worker as queries on a local file do, and the program's timers keep
// running meanwhile. (A file of its own: the budgets its lines spend last a
// minute, and another file's heavy lines would leave this one none.)
#include "net/ipshare.h"
#include "net/sharing.h"
#include "netfixture.h"
#include "records/bookingtables.h"
#include "settings/settingswindow.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "support/cleanstate.h"
#include "db/databaseutils.h"
#include "ui/uiservice.h"

#include <QTemporaryDir>

TEST(HeavyQueryLeft, TheLineAfterAQueryGivenUpRunsOnTheWorkerOnceThatQueryHasStopped)
{
    ui::ScopedRecordingUi rec;
    QTemporaryDir dir;
    testutil::defaultDatabaseNames();
    init::prefsdictionary.Clear();
    datastore::dbconn.datalocation = dir.path() + QLatin1Char('/');
    datastore::startingup = true;
    bookingdb::createTables();
    datastore::startingup = false;
    QStringList values;
    for (int i = 1; i <= 120; ++i)
        values << QStringLiteral("('A%1', 'Tool %1')").arg(i);
    ASSERT_TRUE(bookingdb::exec(init::dbNames.itemsbase, "insert into items (itemfield0, itemfield1) values " + values.join(',')));
    init::prefsdictionary.setValue(QStringLiteral("enableipshare"), true);
    settingsui::settings::applySharing();
    if (!net::ipShare().isListening())
        HX_MISSING("port 2081 is taken on this machine");

    // The program's timers: the longest gap between two ticks of one that
    // should tick every 20 ms.
    QElapsedTimer sinceTick;
    qint64 worstGap = 0;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (sinceTick.isValid())
            worstGap = qMax(worstGap, sinceTick.elapsed());
        sinceTick.start();
    });

    // The first peer's query would run to the end of its line's time; the
    // peer leaves after half a second. Three times over: whether the next
    // line is taken before the stopped query's end has come back from the
    // worker is a matter of timing. (The three spend some six seconds of
    // the peer's twenty a minute.)
    const QString heavy = QString::fromLatin1(
        (init::dbNames.itemsbase + "|select count(*) from items a, items b, items c, items d, items e\r\n")
            .toUtf8()
            .toHex());
    // One peer of its own for the three rounds, whose budget no earlier run
    // of the case has spent.
    const QString peer = nettest::freshPeer();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        QProcess first;
        first.start(nettest::python(), {nettest::script(), QStringLiteral("exchange"), QStringLiteral("2081"), heavy,
                                        QStringLiteral("--leave"), QStringLiteral("0.5"), QStringLiteral("--source"),
                                        peer});
        ASSERT_TRUE(first.waitForStarted(5000));
        nettest::serveFor(150);
        worstGap = 0;
        sinceTick.invalidate();
        ticker.start();
        QElapsedTimer t;
        t.start();
        // The second waits its turn, and is answered in full.
        const QByteArray second =
            nettest::exchange(2081, {(init::dbNames.itemsbase + nettest::kLongQuery + "\r\n").toUtf8()}, 0, peer).bytes;
        const qint64 took = t.elapsed();
        ticker.stop();
        EXPECT_EQ(second, nettest::kLongQueryCount);
        EXPECT_LT(took, 9000);
        // Run here, the second line would hold the timers for all of its
        // run, most of the time it took; on the worker, for no more than a
        // machine this loaded stalls the process.
        EXPECT_LT(worstGap, qMax<qint64>(250, took / 3))
            << "the timers stood still while the second line ran, " << worstGap << " of " << took << " ms";
        for (int i = 0; i < 200 && first.state() != QProcess::NotRunning; ++i)
            nettest::serveFor(50);
    }
    EXPECT_EQ(testutil::sqlite3(databaseutils::localdbpath(init::dbNames.itemsbase), "select count(*) from items"), "120");
    net::ipShare().StopListening();
    init::prefsdictionary.Clear();
    testutil::defaultDatabaseNames();
}
