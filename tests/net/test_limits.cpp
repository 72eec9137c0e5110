// A thousand connections on each server's port, as the program starts the
// servers: 999 held idle by one peer, another peer still answered within a
// second, the idle ones closed (those past the peer's own share at once,
// the rest at the time limit), and the memory they cost bounded.
#include "app/App.h"
#include "net/ipshare.h"
#include "net/scannerserver.h"
#include "net/sharing.h"
#include "net/webshare.h"
#include "netfixture.h"
#include "settings/settingswindow.h"
#include "state/dictionary.h"
#include "ui/uiservice.h"

TEST(Limits, AThousandConnectionsAPort)
{
    ui::ScopedRecordingUi rec;
    init::prefsdictionary.Clear();
    init::prefsdictionary.setValue(QStringLiteral("enablewebshare"), true);
    init::prefsdictionary.setValue(QStringLiteral("enableipshare"), true);
    App::startstopserver();
    settingsui::settings::applySharing();
    struct Case {
        int port;
        net::Server *server;
        QByteArray request;
        QByteArray reply;
    } cases[] = {
        {6789, App::sServer, "GET /index.html HTTP/1.1\r\n", "NOK\\n"},
        {2080, &net::webShare(), "GET /nothere.html HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n", net::kNotFound},
        {2081, &net::ipShare(), "nodb|select 1\r\n", "Invalid Command"},
    };
    for (const Case &c : cases) {
        if (!c.server || !c.server->isListening())
            HX_MISSING("a server port is taken on this machine");
        const int time = c.server->RequestTime;
        c.server->RequestTime = 3000;
        // 127.0.0.2 is this machine too (the whole of 127/8 is loopback).
        const nettest::Held h = nettest::hold(c.port, 999, c.request, QStringLiteral("127.0.0.2"));
        EXPECT_EQ(h.reply, c.reply) << c.port;
        EXPECT_LT(h.answerSeconds, 1.0) << c.port;
        EXPECT_EQ(h.closed, 999) << c.port;
        EXPECT_LT(h.rssGrowthKb, 50 * 1024) << c.port;
        c.server->RequestTime = time;
        c.server->StopListening();
    }
    init::prefsdictionary.Clear();
}

// One peer taking every connection the IP share has room for locks no
// other peer out: past its own share its connections are closed at once,
// another address is answered; and the listen queue holds a burst of as
// many clients as the server takes.
TEST(Limits, OnePeerCannotTakeEveryConnection)
{
    ui::ScopedRecordingUi rec;
    init::prefsdictionary.Clear();
    init::prefsdictionary.setValue(QStringLiteral("enableipshare"), true);
    settingsui::settings::applySharing();
    if (!net::ipShare().isListening())
        HX_MISSING("port 2081 is taken on this machine");
    QByteArray listening;
    testutil::run(QStringLiteral("ss"), {QStringLiteral("-Hltn"), QStringLiteral("sport = :2081")}, &listening);
    for (const QByteArray &line : listening.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 3)
            EXPECT_GE(fields.at(2).toInt(), 1000) << line.toStdString();  // the backlog
    }
    EXPECT_FALSE(listening.trimmed().isEmpty());
    const int time = net::ipShare().RequestTime;
    net::ipShare().RequestTime = 3000;
    const nettest::Held h = nettest::hold(2081, 1000, "nodb|select 1\r\n", QStringLiteral("127.0.0.2"));
    EXPECT_EQ(h.reply, "Invalid Command");
    EXPECT_LT(h.answerSeconds, 1.0);
    EXPECT_EQ(h.closed, 1000);
    net::ipShare().RequestTime = time;
    net::ipShare().StopListening();
    init::prefsdictionary.Clear();
}
