#pragma once
// The IP share (port 2081): one line per connection, "database|statement"
// or "database|startrec|endrec|statement", ended by CR LF. A query answers
// its rows (each value followed by "|", each row by CR), other statements
// "OK" or the database's error; the connection closes after the reply.
//
// A statement runs on the logical database it names and nowhere else, one
// statement at a time, for at most ten seconds; in read-only mode only
// queries run. Nothing a peer sends opens a window on this screen: the
// database layer runs quiet and its faults go to the log.
#include "net/parsers.h"
#include "net/server.h"

namespace net {

// The reply to one request line (the whole request handling).
QByteArray sqlselect(const ShareLine &line);

class IpShareServer : public Server {
    Q_OBJECT
public:
    explicit IpShareServer(QObject *parent = nullptr);
    // Also lets go of the connection its queries keep open.
    void StopListening() override;

protected:
    Outcome take(const QByteArray &buffer, bool quiet) override;
    QByteArray busyReply() const override;
    int laterSlots() const override;
    void abandoned(quint64 ticket, bool peerLeft) override;
};

} // namespace net
