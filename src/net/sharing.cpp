/*
 * Holds one lazily made instance of each share server and matches its listening state to its
 * preference.
 */
#include "net/sharing.h"

#include "state/dictionary.h"
#include "state/runstate.h"
#include "net/ipshare.h"
#include "net/webshare.h"

#include <QCoreApplication>

namespace net {

WebShareServer &webShare()
{
    // Made at the first call, which must come after the application object exists, or instance()
    // gives a null parent.
    static WebShareServer *server = new WebShareServer(QCoreApplication::instance());
    return *server;
}

IpShareServer &ipShare()
{
    static IpShareServer *server = new IpShareServer(QCoreApplication::instance());
    return *server;
}

void applySharing()
{
    // Filling this table constructs both servers, even with both preferences off.
    const struct {
        const char *key;
        Server &server;
    } servers[] = {{"enablewebshare", webShare()}, {"enableipshare", ipShare()}};
    for (const auto &s : servers) {
        // A missing key counts as off.
        const bool on = init::prefsdictionary.Lookup(QString::fromLatin1(s.key), false).toBool();
        if (!on)
            s.server.StopListening();
        else if (!s.server.isListening())
            s.server.Listen();
    }
}

} // namespace net
