// Heavy statements from peers, on a local file as the settings switch
// starts the IP share: each runs on the budget of a line and all of them on
// one budget together, one at a time, while the window keeps answering.
// (A test program of its own: the budget it spends lasts a minute.)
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

TEST(HeavyQueries, OneBudgetForAllAndTheWindowAnswers)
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

    const qint64 before = nettest::rssKb();
    nettest::ClickProbe probe;
    QElapsedTimer t;
    t.start();
    // Three cross joins of 25 billion rows at once, from a peer whose
    // budget nothing has spent yet.
    const QString peer = nettest::freshPeer();
    const nettest::Flood f = nettest::flood(
        2081, 3, (init::dbNames.itemsbase + "|select count(*) from items a, items b, items c, items d, items e\r\n").toUtf8(),
        {"--wait", "40", "--source", peer});
    const qint64 took = t.elapsed();
    EXPECT_EQ(f.opened, 3);
    EXPECT_EQ(f.unanswered, 0);
    EXPECT_GE(f.count("interrupted"), 1) << f.replies.keys().join(',').toStdString();
    for (auto it = f.replies.begin(); it != f.replies.end(); ++it)
        EXPECT_TRUE(it.key() == "interrupted" || it.key() == "The IP share is busy: try again later" || it.key().isEmpty())
            << it.key().toStdString();
    // The whole budget of a minute, not three lines' time.
    EXPECT_LT(took, 22000);
    EXPECT_LT(probe.worstMs(), 100);
    EXPECT_GT(probe.clicks(), 200);
    // Spent: the next line is answered busy at once, and nothing is lost.
    const QByteArray next =
        nettest::exchange(2081, {(init::dbNames.itemsbase + "|select count(*) from items\r\n").toUtf8()}, 0, peer).bytes;
    EXPECT_EQ(next, "The IP share is busy: try again later");
    EXPECT_EQ(testutil::sqlite3(databaseutils::localdbpath(init::dbNames.itemsbase), "select count(*) from items"), "120");
    EXPECT_EQ(testutil::sqlite3(databaseutils::localdbpath(init::dbNames.itemsbase), "pragma integrity_check"), "ok");
    nettest::serveFor(300);
    EXPECT_LT(nettest::rssKb(), before * 12 / 10 + 2048);
    net::ipShare().StopListening();
    init::prefsdictionary.Clear();
    testutil::defaultDatabaseNames();
}
