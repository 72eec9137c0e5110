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
