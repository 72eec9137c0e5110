#pragma once
// The mail plugin's side of the reminder e-mail (libhxmail.so, which holds
// the libcurl SMTP client): one message's transfer at a time, driven from
// the event loop. A plain interface, so the plugin needs nothing of the
// program but this header, and the program loads libcurl and its TLS,
// Kerberos and LDAP libraries only when the first message goes out.
#include <QByteArray>
#include <QString>


class QObject;

namespace datastore {
namespace mail {

struct Envelope {
    // smtp://host:port or smtps://host:port (TLS from the first byte).
    QByteArray url;
    // On smtp://: upgrade with STARTTLS whenever the server offers it; with
    // requireTls, fail (tlsRefused) when it does not.
    bool requireTls = false;
    // Certificate authorities to trust instead of the system's (a PEM file).
    QByteArray caFile;
    // Empty user: no login.
    QByteArray user;
    QByteArray password;
    // "<address>"
    QByteArray from;
    QByteArray recipient;
    // Headers and body, CRLF line ends.
    QByteArray payload;
    int connectSeconds = 30;
    int transferSeconds = 120;
};

struct Outcome {
    bool sent = false;
    // The server offered no STARTTLS where it was required.
    bool tlsRefused = false;
    // The encrypted connection could not be made (no TLS on that port, a
    // certificate not trusted).
    bool tlsFailed = false;
    // The server closed the line, or sent nothing, in the middle of the
    // message's talk.
    bool dropped = false;
    // The server took no login with the user name and password given.
    bool loginRefused = false;
    // Ended unsent by abort().
    bool aborted = false;
    // Not sent for a reason of the connection, not of this message: the
    // server could not be reached or never answered, took no login, or
    // dropped the line. Any other message would fail the same way.
    bool connectionFailed = false;
    // The server turned the recipient away for good (a 5xx reply to RCPT
    // that is no refusal by policy): the address itself is refused, and
    // another message would still go.
    bool recipientRejected = false;
    // The server turned the recipient away by its policy (a 5.7.x reply to
    // RCPT): this address alone (a domain it will not deliver to), or every
    // address (relaying denied without a login); one message cannot tell.
    bool recipientByPolicy = false;
    // The client's own result code (0 when sent).
    int result = 0;
    // The server's last reply code (0 when none).
    long serverCode = 0;
    // Why it was not sent, in the client's words.
    QString reason;
};

// Where a transfer reports that it has ended: the queue that made it.
class TransferEnd {
public:
    // Called once a transfer has ended, on the event-loop thread; the
    // transfer's copy of the password is gone by then.
    virtual void ended(const Outcome &outcome) = 0;
    // Called while the mail client holds the thread waiting on the server,
    // about once a second: curl waits for the reply to the end of a message
    // inside its own call, even on its multi interface. Lets the program
    // yield (repaint, the work's Cancel); false ends the message unsent, as
    // abort() does.
    virtual bool waiting() = 0;

protected:
    ~TransferEnd() = default;
};

class Transfer {
public:
    virtual ~Transfer() = default;
    // Starts sending one message; false when the client could not start
    // (nothing is then on its way and TransferEnd hears nothing). The
    // connection of the last message is used again while the server keeps
    // it open; found closed (or closing, 421) before the message's text
    // went, the message goes once more on a new connection.
    // Given the envelope to own (moved in), so that its password is one copy
    // only, the one the transfer wipes.
    virtual bool start(Envelope envelope) = 0;
    // Ends the message on its way at once, unsent (the outcome's aborted
    // set); TransferEnd hears of it before this returns. Nothing when no
    // message is on its way.
    virtual void abort() = 0;
};

// The plugin's one entry point: a transfer whose sockets' notifiers and
// clock are children of `parent` (so a wait that lets the parent through
// lets the transfer through), reporting each message's end to `end` (which
// outlives it).
using TransferFactory = Transfer *(*)(QObject *parent, TransferEnd &end);
inline constexpr const char *kMailPlugin = "hxmail";
inline constexpr const char *kMailPluginEntry = "hx_mail_transfer_new";

} // namespace mail
} // namespace datastore
