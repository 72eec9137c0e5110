#pragma once
// The reminder e-mail: one message per call, sent through the main window's
// SMTP socket (main.TCPSocket2) to the mail server of the preferences.
//
// The transfer is libcurl's SMTP client, driven from the event loop (curl's
// multi interface, its sockets watched by QSocketNotifier and its time-outs
// by a QTimer), so the call returns at once and the window stays live while
// the message goes out. It lives in the mail plugin (libhxmail.so, see
// records/mailtransfer.h), loaded with the first message; without the plugin
// each message is reported as not sent, saying which file is missing. Messages wait in one queue and are sent one after
// another, in the order of the calls.
//
// Connection: "emailUseSSL" on gives port 465 with TLS from the first byte;
// off gives port 25, where the client upgrades with STARTTLS whenever the
// server offers it. A login ("emailUseAuth" with a user name) is only ever
// made over an encrypted connection: a server on port 25 that offers no
// STARTTLS gets no password, and the message is not sent (the failure is
// reported). Without a user name the message goes without a login, plain
// when the server cannot encrypt. The server address may carry a port
// (host:port), which replaces 465 or 25. The password is the preference
// "emailOutPass" (the in-memory copy the preferences store keeps of its
// credential-store item), else the credential store's item itself.
//
// A message that cannot be sent (no connection, refused login, the server's
// error reply, time-out) is reported in a message box "Error: " + reason;
// the socket's Error event follows. A sent message raises MailSent.
#include <QByteArray>
#include <QString>

namespace datastore {

// Queues one message to one recipient and starts sending. The body is sent
// as HTML when it contains "<html" or "<HTML", else as plain text. Every
// message carries the header "X-Mailer: Halvex SMTP".
void emailreminder(const QString &recipient, const QString &body, const QString &subject);

namespace mail {

// How one message went.
enum class Delivery {
    // The mail server took it.
    Sent,
    // Refused for itself for the moment (a 4xx reply: the mailbox busy, the
    // server short of room): the next message may still go, and this one
    // may go when sent again later.
    Refused,
    // Refused for itself for good: an address that is no e-mail address, or
    // the server's permanent refusal (a 5xx reply) of its recipient, not by
    // its policy. Sent again it would be refused the same way until the
    // address is put right; the next message may still go.
    Rejected,
    // Refused for its recipient by the server's policy (a 5.7.x reply to
    // RCPT): either this address alone is one the server will not deliver
    // to (a blocked domain), or it takes no address from this sender
    // (relaying denied without a login). The next message tells which: one
    // the server takes shows the refusal was this address's.
    RefusedByPolicy,
    // Not sent for a reason no other message would escape: the mail server
    // could not be reached or never answered, took no login or dropped the
    // line, or the mail settings name no server or no usable sender.
    ConnectionFailed,
    // Not sent: the user's Cancel in the progress window of the work that
    // waited on it ended it on its way.
    Cancelled,
};

// Queues one message as emailreminder does, then lets the event loop run
// until that message has gone out or failed (the connection and transfer
// time-outs bound the wait), or until the Cancel of the progress window
// open meanwhile is pressed, which ends the message unsent. The reminder run sends through this, so it
// knows whether every reminder went out, and stops at a connection that
// fails instead of waiting on it once more for every reminder.
Delivery deliver(const QString &recipient, const QString &body, const QString &subject);
// The same; true when the mail server took the message.
bool send(const QString &recipient, const QString &body, const QString &subject);

// Messages queued or on their way (0 when the queue is idle).
int pending();
// Certificate authorities to trust instead of the system's (a PEM file;
// empty for the system's). Used by tests that run their own mail server.
void setExtraCaFile(const QString &path);
// The longest a connection may take to open, and a whole transfer, in
// seconds.
void setTimeouts(int connectSeconds, int transferSeconds);

// Whether a sender as typed on the e-mail page (an address alone, or a name
// with the address in angle brackets) names an address a mail server takes.
bool usableSender(const QString &typed);
// Whether an address alone is one a mail server can deliver to.
bool usableAddress(const QString &address);

// The message text as it goes to the server (headers and body, CRLF line
// ends). Exposed for the tests.
QByteArray compose(const QString &from, const QString &recipient, const QString &subject, const QString &body);

} // namespace mail
} // namespace datastore
