#pragma once
// The web share (port 2080): the pages of share/HalvexPro/webshare/ for a
// browser, with the record-kind words, the shared menu and the booking
// values filled into their tags, and book-out and book-in forms posted back
// to it, booked through the booking engine.
//
// Pages are read only from that folder (a path that leaves it, by ".." or a
// link, is not found). Every value put into a page is HTML-escaped. A form
// books only when the request's Host names this machine and its Origin (or,
// without one, its Referer) names the same host and port: a page of another
// site cannot make a visitor's browser book. In read-only mode nothing is
// booked and the page says so.
//
// A form's answer sends the browser on (303) to its page under a name that
// shows the form's outcome, so a refresh or a step back asks for that page
// again rather than posting the form a second time.
#include "net/parsers.h"
#include "net/server.h"
#include "startpages/webbooking.h"

#include <QElapsedTimer>
#include <QString>

#include <optional>

class QTimer;

namespace net {

// The bytes of the answers that do not depend on the pages.
extern const QByteArray kNotFound;   // a page that is not there
extern const QByteArray kForbidden;  // a form from another site

class WebShareServer : public Server {
    Q_OBJECT
public:
    explicit WebShareServer(QObject *parent = nullptr);

    // The page folder; share/HalvexPro/webshare beside the program unless set.
    static QString pagesFolder();
    static void setPagesFolder(const QString &folder);

    // The whole answer to one request (bytes of a complete request).
    QByteArray answer(const HttpRequest &request) const;

protected:
    Outcome take(const QByteArray &buffer, bool quiet) override;
    QByteArray busyReply() const override;
    void abandoned(quint64 ticket, bool peerLeft) override;

private:
    QByteArray page(const QByteArray &target) const;
    QByteArray form(const HttpRequest &request) const;
    bool sameSite(const HttpRequest &request) const;
    void tryAgain();

    // A form whose store (a booking, a new item) found its local file held
    // by another connection (a peer's write through the IP share, another station's
    // booking) is not answered yet: the window's thread would stand still
    // for the file inside the request. It waits, and the share reads none of
    // its other requests meanwhile, while a timer (held by the program's
    // yield) tries it again from the event loop, until the file is free or
    // the file's wait has passed since its first try.
    struct HeldForm {
        quint64 ticket = 0;
        HttpRequest request;
        QElapsedTimer since;
    };
    std::optional<HeldForm> m_held;
    QTimer *m_retry = nullptr;
    // Set by form(): its store found the file held and was not answered.
    mutable bool m_foundHeld = false;
    // The held form's last try: its answer is given whatever it is.
    bool m_lastTry = false;
    // What its checks found at its first try (they are not made again).
    mutable startpages::WebChecks m_checks;
};

} // namespace net
