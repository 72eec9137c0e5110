// The servers' plumbing, as the program starts its three servers, with real
// peers at once (tests/net/plumbing.py): a heavy query holds neither the
// window nor the other servers, each peer spends a budget of its own, a
// peer that leaves ends its query, a full server lets its quietest
// connection go, and all buffers together are bounded.
// (A test program of its own: the budgets it spends last a minute.)
#include "app/App.h"
#include "mainwindow/mainwindow.h"
#include "net/ipshare.h"
#include "net/scannerserver.h"
#include "net/sharing.h"
#include "net/webshare.h"
#include "netfixture.h"
#include "records/bookingtables.h"
#include "settings/settingswindow.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "support/cleanstate.h"
#include "ui/uiservice.h"

#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace {

struct Result {
    QByteArray reply;
    bool eof = false;
    double sent = 0, answered = 99;
};

// Runs the peers at once while the event loop runs; each with its reply
// and times (seconds from the start). every() is called every 20 ms.
QList<Result> peers(const QJsonArray &plan, const std::function<void()> &every = {}, double limit = 30)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(nettest::python(), {testutil::env("HX_SOURCE_DIR") + "/tests/net/plumbing.py", "peers"});
    EXPECT_TRUE(p.waitForStarted(5000));
    p.write(QJsonDocument(QJsonObject{{"peers", plan}, {"limit", limit}}).toJson(QJsonDocument::Compact));
    p.closeWriteChannel();
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (every)
            every();
    }
    QList<Result> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("results").toArray()) {
        const QJsonObject o = v.toObject();
        out << Result{QByteArray::fromHex(o.value("reply").toString().toLatin1()), o.value("eof").toBool(),
                      o.value("sent_s").toDouble(), o.value("answer_s").toDouble(99)};
    }
    return out;
}

QJsonObject peer(int port, const QString &source, const QByteArray &data, double start = 0,
                 const QString &end = "keep", double endAfter = 0)
{
    return {{"port", port}, {"source", source}, {"data", QString::fromLatin1(data.toHex())}, {"start", start},
            {"end", end}, {"end_after", endAfter}};
}

class Plumbing : public ::testing::Test {
protected:
    void SetUp() override
    {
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
        init::prefsdictionary.setValue(QStringLiteral("enablewebshare"), true);
        init::prefsdictionary.setValue(QStringLiteral("enableipshare"), true);
        mainwin::destroyInstance();
        mainwin::main &w = mainwin::instance();
        field = new QLineEdit(&w);
        w.show();
        field->show();
        field->setFocus();
        App::startstopserver();
        settingsui::settings::applySharing();
        if (App::serv != 1 || !net::webShare().isListening() || !net::ipShare().isListening())
            HX_MISSING("a server port is taken on this machine");
    }
    void TearDown() override
    {
        net::ipShare().StopListening();
        net::webShare().StopListening();
        if (App::sServer)
            App::sServer->StopListening();
        App::serv = 0;
        mainwin::destroyInstance();
        init::prefsdictionary.Clear();
        testutil::defaultDatabaseNames();
    }
    QByteArray items(const QString &sql) const { return (init::dbNames.itemsbase + "|" + sql + "\r\n").toUtf8(); }
    QByteArray heavy() const { return items("select count(*) from items a, items b, items c, items d, items e"); }
    QByteArray cheap() const { return items("select count(*) from items"); }

    ui::ScopedRecordingUi rec;
    QTemporaryDir dir;
    QLineEdit *field = nullptr;
};

// Two heavy lines of one peer: the window, the scanner and the web share
// answer within a second meanwhile; another peer's cheap line goes before
// the first peer's second heavy one; the first peer has spent its own
// budget (busy), the other is still answered.
TEST_F(Plumbing, AHeavyQueryHoldsNeitherTheWindowNorTheOtherServers)
{
    nettest::ClickProbe probe;
    field->setText("before");
    const QList<Result> r = peers({
        peer(2081, "127.0.0.2", heavy()),
        peer(2081, "127.0.0.2", heavy(), 0.2),
        peer(2081, "127.0.0.3", cheap(), 0.5),
        peer(6789, "127.0.0.4", "GET /?scan=DURING HTTP/1.1\r\n", 1.0),
        peer(2080, "127.0.0.4", "GET /nothere.html HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n", 1.5),
    });
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0].reply, "interrupted");
    EXPECT_EQ(r[3].reply, "OK\\n");
    EXPECT_LT(r[3].answered - r[3].sent, 1.0);
    EXPECT_EQ(field->text(), "DURING");
    EXPECT_TRUE(r[4].reply.startsWith("HTTP/1.1 404")) << r[4].reply.left(40).toStdString();
    EXPECT_LT(r[4].answered - r[4].sent, 1.0);
    // The other peer's cheap line had its turn between the heavy ones.
    EXPECT_EQ(r[2].reply, "120|\r");
    EXPECT_LT(r[2].answered, r[1].answered);
    EXPECT_LT(r[2].answered, 12.0);
    EXPECT_LT(probe.worstMs(), 100);
    EXPECT_GT(probe.clicks(), 200);
    // Its own twenty seconds spent: that peer is busy, the others are not.
    const QList<Result> after = peers({peer(2081, "127.0.0.2", cheap()), peer(2081, "127.0.0.3", cheap(), 0.2)});
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].reply, "The IP share is busy: try again later");
    EXPECT_EQ(after[1].reply, "120|\r");
    EXPECT_EQ(testutil::sqlite3(databaseutils::localdbpath(init::dbNames.itemsbase), "pragma integrity_check"), "ok");
}

// A peer that closes, or ends its sending side, while its query runs ends
// the query: another peer's cheap line is answered within a second, and
// the leaver's budget kept what it had not spent.
TEST_F(Plumbing, APeerThatLeavesEndsItsQuery)
{
    struct Case {
        const char *end;
        const char *leaver;
        const char *other;
    } cases[] = {{"close", "127.0.0.6", "127.0.0.7"}, {"shut", "127.0.0.8", "127.0.0.9"}};
    for (const Case &c : cases) {
        const QList<Result> r = peers({peer(2081, c.leaver, heavy(), 0, c.end, 0.5), peer(2081, c.other, cheap(), 1.0)});
        ASSERT_EQ(r.size(), 2);
        EXPECT_TRUE(r[0].reply.isEmpty()) << c.end << ": " << r[0].reply.toStdString();
        EXPECT_EQ(r[1].reply, "120|\r") << c.end;
        EXPECT_LT(r[1].answered - r[1].sent, 1.0) << c.end;
        // Nine of its ten seconds are still its own: a heavy line again is
        // stopped by the line's own limit, not answered busy.
        EXPECT_EQ(peers({peer(2081, c.leaver, cheap())}).value(0).reply, "120|\r") << c.end;
    }
}

// A thousand idle connections from four addresses fill each server: a new
// peer is still answered within a second, the connection that sent least
// for longest giving way to it.
TEST_F(Plumbing, AFullServerLetsItsQuietestConnectionGo)
{
    struct Case {
        int port;
        QByteArray request;
        QByteArray reply;
    } cases[] = {
        {6789, "GET /index.html HTTP/1.1\r\n", "NOK\\n"},
        {2080, "GET /nothere.html HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n", net::kNotFound},
        {2081, "nodb|select 1\r\n", "Invalid Command"},
    };
    for (const Case &c : cases) {
        QProcess p;
        p.start(nettest::python(), {testutil::env("HX_SOURCE_DIR") + "/tests/net/plumbing.py", "crowd",
                                    QString::number(c.port), "1000", "127.0.1.1,127.0.1.2,127.0.1.3,127.0.1.4",
                                    "127.0.1.9", QString::fromLatin1(c.request.toHex())});
        ASSERT_TRUE(p.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        EXPECT_EQ(o.value("held").toInt(), 1000) << c.port;
        EXPECT_EQ(QByteArray::fromHex(o.value("reply").toString().toLatin1()), c.reply) << c.port;
        EXPECT_LT(o.value("answer_s").toDouble(99), 1.0) << c.port;
        EXPECT_EQ(o.value("open").toInt(), 999) << c.port;
        nettest::serveFor(300);
    }
}

// Six hundred connections sending a quarter of a megabyte each while a
// heavy query keeps the IP share's queue: what all of them buffer together
// stays within the bound, the memory comes back, and the scanner still
// answers within a second.
TEST_F(Plumbing, AllBuffersTogetherAreBounded)
{
    nettest::serveFor(300);
    const qint64 before = nettest::rssKb();
    qint64 peakKb = before, peakBuffered = 0;
    QJsonArray plan{peer(2081, "127.0.2.1", heavy())};
    for (int i = 0; i < 600; ++i) {
        QJsonObject big = peer(2081, QStringLiteral("127.0.2.%1").arg(2 + i % 3), {}, 0.3);
        big.insert("size", 250000);
        plan << big;
    }
    plan << peer(6789, "127.0.2.9", "GET /?scan=BUFFERS HTTP/1.1\r\n", 4.0);
    // Sampled on a timer of its own: it fires whenever the event loop runs.
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        peakKb = qMax(peakKb, nettest::rssKb());
        peakBuffered = qMax(peakBuffered, net::Server::bufferedBytes());
    });
    sample.start(20);
    const QList<Result> r = peers(plan);
    sample.stop();
    ASSERT_EQ(r.size(), 602);
    EXPECT_EQ(r[601].reply, "OK\\n");
    EXPECT_LT(r[601].answered - r[601].sent, 1.0);
    EXPECT_LE(peakBuffered, net::Server::kBuffersLimit + 256 * 1024);
    EXPECT_LT(peakKb - before, 100 * 1024);
    nettest::serveFor(500);
    EXPECT_EQ(net::Server::bufferedBytes(), 0);
    EXPECT_LT(nettest::rssKb(), before * 12 / 10 + 2048);
}

// Sixty peers at once naming a logical database whose file is missing: it
// is known as one that cannot be opened after the first line, so every
// line is closed unanswered at once; the scanner and the web share, asked
// meanwhile, answer within a second.
TEST_F(Plumbing, ADatabaseThatCannotBeOpenedIsAnsweredAtOnce)
{
    ASSERT_FALSE(QFile::exists(databaseutils::localdbpath(init::dbNames.dispbase)));
    nettest::ClickProbe probe;
    field->setText("before");
    QJsonArray plan;
    for (int i = 0; i < 60; ++i)
        plan << peer(2081, QStringLiteral("127.0.3.%1").arg(1 + i % 4), (init::dbNames.dispbase + "|select 1\r\n").toUtf8(),
                     0.01 * i);
    plan << peer(6789, "127.0.3.9", "GET /?scan=MISSING HTTP/1.1\r\n", 0.1);
    plan << peer(2080, "127.0.3.9", "GET /nothere.html HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n", 0.2);
    const QList<Result> r = peers(plan);
    ASSERT_EQ(r.size(), 62);
    double last = 0;
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(r[i].reply.isEmpty() && r[i].eof) << i;
        last = qMax(last, r[i].answered);
    }
    EXPECT_LT(last, 3.0);
    EXPECT_EQ(r[60].reply, "OK\\n");
    EXPECT_LT(r[60].answered - r[60].sent, 1.0);
    EXPECT_EQ(field->text(), "MISSING");
    EXPECT_TRUE(r[61].reply.startsWith("HTTP/1.1 404"));
    EXPECT_LT(r[61].answered - r[61].sent, 1.0);
    EXPECT_LT(probe.worstMs(), 100);
    // The items database still answers.
    EXPECT_EQ(peers({peer(2081, "127.0.3.1", cheap())}).value(0).reply, "120|\r");
}

} // namespace
