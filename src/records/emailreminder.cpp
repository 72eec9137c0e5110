#include "records/emailreminder.h"
#include "records/mailtransfer.h"
#include "platform/plugins.h"
#include "state/yield.h"

#include "state/dictionary.h"
#include "state/runstate.h"
#include "uitable/kinds.h"
#include "records/datastore.h"
#include "records/recordscreen.h"
#include "platform/credentialstore.h"
#include "prefs/prefs.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QQueue>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace datastore {
namespace mail {

namespace {

QString g_caFile;
int g_connectSeconds = 30;
int g_transferSeconds = 120;

// One message with the connection settings of the moment it was queued.
struct Job {
    QString host;
    int port = 25;
    bool implicitTls = false;
    bool login = false;
    QString user;
    QString password;
    QString from;
    QString recipient;
    QByteArray payload;
    QPointer<kinds::SMTPSocket> socket;
    // Told the outcome once the transfer has ended.
    std::function<void(Delivery)> done;
    // Whether the one who waits on it no longer does (the work's Cancel);
    // none for a message nobody waits on.
    std::function<bool()> unwanted;
    // The queue's own number of it, for a cancel.
    quint64 id = 0;
};

QString oneLine(const QString &text) { return datastore::replacedInTurn(text, {{"\r", " "}, {"\n", " "}}); }

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 126)
            return false;
    return true;
}

// Encoded words ("=?UTF-8?B?...?="), each of at most 75 characters as
// readers expect, on lines of their own joined by folding white space,
// which a reader drops between two encoded words. No character is split
// between two words.
QByteArray encodedWords(const QString &text)
{
    constexpr qsizetype kBytesPerWord = 45; // 60 characters of base64
    QList<QByteArray> words;
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            n = 2;
        const QByteArray one = text.mid(i, n).toUtf8();
        i += n - 1;
        if (!bytes.isEmpty() && bytes.size() + one.size() > kBytesPerWord) {
            words << "=?UTF-8?B?" + bytes.toBase64() + "?=";
            bytes.clear();
        }
        bytes += one;
    }
    if (!bytes.isEmpty() || words.isEmpty())
        words << "=?UTF-8?B?" + bytes.toBase64() + "?=";
    return words.join("\r\n ");
}

// A header value: as it is when plain ASCII, else as encoded words. A long
// value is folded onto lines of its own, at its spaces when it is ASCII:
// mail servers refuse a line of a message longer than 998 characters ("500
// Line too long"), so a long subject stopped its reminder from going.
QByteArray headerText(const QString &text)
{
    constexpr qsizetype kLine = 76;
    const QString t = oneLine(text);
    if (!isAscii(t))
        return encodedWords(t);
    if (t.size() <= kLine)
        return t.toLatin1();
    QByteArray out;
    qsizetype lineLength = 0;
    const QStringList words = t.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArray word = words.at(i).toLatin1();
        // A word no line can hold goes as encoded words, which fold.
        if (word.size() > 900)
            return encodedWords(t);
        if (i > 0) {
            // Never a line of blanks alone: a run of spaces stays on its line.
            if (lineLength > 0 && !word.isEmpty() && lineLength + 1 + word.size() > kLine) {
                out += "\r\n";
                lineLength = 0;
            }
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
    }
    return out;
}

// The sender as typed on the e-mail page: an address alone, or a name with
// the address in angle brackets ("Loans Desk <loans@example.com>"), the way
// mail programs write it and offices copy it from them. False when it is
// neither (a stray bracket, a line break).
bool splitSender(const QString &typed, QString &name, QString &address)
{
    static const QRegularExpression named(QStringLiteral("^([^<>]*)<([^<>]*)>$"));
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]"));
    static const QRegularExpression bad(QStringLiteral("[\\r\\n<>]"));
    const QString t = typed.trimmed();
    const QRegularExpressionMatch m = named.match(t);
    if (!m.hasMatch()) {
        name.clear();
        address = t;
        return !t.contains(bad);
    }
    name = m.captured(1).trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    address = m.captured(2).trimmed();
    return !address.isEmpty() && !name.contains(breaks) && !address.contains(breaks);
}

// An address a mail server can deliver to: a name and a domain on either
// side of one "@", with no blank in it. A mail server takes "ann.example.org"
// or "ann@" as it takes any text, and the message is lost on its way, where
// nobody at the desk learns of it.
bool looksLikeAddress(const QString &address)
{
    static const QRegularExpression form(QStringLiteral("^[^\\s@]+@[^\\s@.][^\\s@]*$"));
    return form.match(address).hasMatch() && !address.endsWith(QLatin1Char('.'));
}

// The From header: the address, behind its name when one was typed (quoted,
// or an encoded word when it is not plain ASCII).
QByteArray senderHeader(const QString &typed)
{
    QString name, address;
    if (!splitSender(typed, name, address) || name.isEmpty())
        return headerText(typed.trimmed());
    QByteArray shown;
    if (isAscii(name)) {
        QString quoted = name;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        shown = '"' + quoted.toLatin1() + '"';
    } else {
        shown = encodedWords(name);
    }
    return shown + " <" + headerText(address) + ">";
}

QByteArray dateHeader(const QDateTime &now)
{
    const int offset = now.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

// The server address of the preferences, with an optional ":port".
void splitServer(const QString &server, QString &host, int &port)
{
    static const QRegularExpression re(QStringLiteral("^\\[?([^\\[\\]]+?)\\]?:(\\d{1,5})$"));
    const QString s = server.trimmed();
    const QRegularExpressionMatch m = re.match(s);
    if (m.hasMatch() && !m.captured(1).contains(QLatin1Char(':')) && m.captured(2).toInt() > 0 &&
        m.captured(2).toInt() < 65536) {
        host = m.captured(1);
        port = m.captured(2).toInt();
        return;
    }
    host = s;
}

class MailQueue : public QObject, private TransferEnd {
public:
    ~MailQueue() override
    {
        // Before the QObject's own end deletes its children: the transfer is
        // one of them, held here by its interface.
        delete m_transfer;
    }

    void enqueue(Job job)
    {
        m_queue.enqueue(std::move(job));
        if (!m_busy)
            yielding::atRest(this, [this] { startNext(); });
    }

    int pending() const { return int(m_queue.size()) + (m_busy ? 1 : 0); }

    quint64 nextId() { return ++m_ids; }

    // Ends that message unsent, on its way or still waiting; its caller
    // hears Cancelled, and nothing is said.
    void cancel(quint64 id)
    {
        if (m_busy && m_job.id == id && m_transfer) {
            m_transfer->abort();
            return;
        }
        for (qsizetype i = 0; i < m_queue.size(); ++i)
            if (m_queue.at(i).id == id) {
                Job job = m_queue.takeAt(i);
                if (job.done)
                    job.done(Delivery::Cancelled);
                return;
            }
    }

private:
    // The mail plugin's transfer, made at the first message; null (with
    // the reason in m_missing) when the plugin cannot be loaded.
    Transfer *transfer()
    {
        if (m_transfer || !m_missing.isEmpty())
            return m_transfer;
        const auto make = reinterpret_cast<TransferFactory>(
            platform::pluginSymbol(QString::fromLatin1(kMailPlugin), kMailPluginEntry, &m_missing));
        if (!make)
            return nullptr;
        m_transfer = make(this, *this);
        return m_transfer;
    }

    void startNext()
    {
        if (m_busy || m_queue.isEmpty())
            return;
        m_job = m_queue.dequeue();
        Transfer *t = transfer();
        if (!t) {
            report(m_missing);
            failStarting();
            return;
        }
        const QString scheme = m_job.implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp");
        QString host = m_job.host;
        if (host.contains(QLatin1Char(':')))
            host = QLatin1Char('[') + host + QLatin1Char(']');
        Envelope e;
        e.url = (scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(m_job.port)).toUtf8();
        // Upgrade whenever the server offers it; a login demands it.
        e.requireTls = m_job.login;
        e.caFile = g_caFile.toLocal8Bit();
        if (m_job.login) {
            e.user = m_job.user.toUtf8();
            e.password = m_job.password.toUtf8();
        }
        // The transfer holds the one copy of the password from here on.
        m_job.password.fill(QLatin1Char('\0'));
        m_job.password.clear();
        e.from = ("<" + m_job.from.trimmed() + ">").toUtf8();
        e.recipient = ("<" + m_job.recipient + ">").toUtf8();
        e.payload = std::move(m_job.payload);
        e.connectSeconds = g_connectSeconds;
        e.transferSeconds = g_transferSeconds;
        m_busy = true;
        if (!t->start(std::move(e))) {
            m_busy = false;
            report(QStringLiteral("The mail client could not be started."));
            failStarting();
        }
    }

    // A message that never went out: its caller hears so, and the next one goes.
    void failStarting()
    {
        if (m_job.done)
            std::exchange(m_job.done, nullptr)(Delivery::ConnectionFailed);
        yielding::atRest(this, [this] { startNext(); });
    }

    void ended(const Outcome &outcome) override { finish(outcome); }

    // The mail client holds the thread, waiting on the server: the windows
    // repaint, and the work that waits on the message may take its Cancel.
    bool waiting() override
    {
        yielding::yield();
        return !(m_job.unwanted && m_job.unwanted());
    }

    void finish(const Outcome &outcome)
    {
        m_busy = false;
        QPointer<kinds::SMTPSocket> socket = m_job.socket;
        if (outcome.aborted) {
            // The user's Cancel: nothing to tell.
        } else if (outcome.sent) {
            if (socket)
                Q_EMIT socket->MailSent();
        } else {
            QString reason;
            if (outcome.tlsRefused)
                reason = QStringLiteral("The mail server %1 offers no encrypted connection (STARTTLS), so the "
                                        "password was not sent and the message was not sent.")
                             .arg(m_job.host);
            // The client's own words alone ("OpenSSL/3.0: error:0A00010B:SSL
            // routines::wrong version number", "response reading failed")
            // told the desk nothing it could act on.
            else if (outcome.tlsFailed)
                reason = QStringLiteral("No encrypted connection could be made with the mail server %1 (%2). Check "
                                        "\"Use SSL\" and the server's port on the e-mail page of the settings.")
                             .arg(serverName(), outcome.reason);
            // Said as "Login denied" alone, the desk did not learn which
            // setting to put right.
            else if (outcome.loginRefused)
                reason = QStringLiteral("The mail server %1 refused the login of %2 (%3). Check the user name and "
                                        "the password on the e-mail page of the settings.")
                             .arg(serverName(), m_job.user, outcome.reason);
            else if (outcome.dropped)
                reason = QStringLiteral("The mail server %1 closed the connection before the message was sent (%2).")
                             .arg(serverName(), outcome.reason);
            else
                reason = outcome.reason;
            const long code = outcome.serverCode;
            if (code >= 400)
                reason += QStringLiteral(" (server reply %1)").arg(code);
            // A refusal by the server is the socket's ServerError, which the
            // main window shows; any other failure is said here.
            if (code >= 400 && socket)
                Q_EMIT socket->ServerError(int(code), reason);
            else
                report(reason);
            if (socket)
                Q_EMIT socket->Error(outcome.result);
        }
        if (m_job.done)
            std::exchange(m_job.done, nullptr)(outcome.sent               ? Delivery::Sent
                                               : outcome.aborted          ? Delivery::Cancelled
                                               : outcome.connectionFailed ? Delivery::ConnectionFailed
                                               : outcome.recipientByPolicy ? Delivery::RefusedByPolicy
                                               : outcome.recipientRejected ? Delivery::Rejected
                                                                           : Delivery::Refused);
        yielding::atRest(this, [this] { startNext(); });
    }

    void report(const QString &reason) { ui::msgbox(QStringLiteral("Error: ") + reason); }

    // The server of the message in hand as the e-mail page names it.
    QString serverName() const { return m_job.host + QLatin1Char(':') + QString::number(m_job.port); }

    Transfer *m_transfer = nullptr;
    quint64 m_ids = 0;
    QString m_missing;
    bool m_busy = false;
    QQueue<Job> m_queue;
    Job m_job;
};

MailQueue &queue()
{
    static MailQueue *q = new MailQueue; // lives for the run
    return *q;
}

} // namespace

bool usableSender(const QString &typed)
{
    QString name, address;
    return splitSender(typed, name, address) && looksLikeAddress(address);
}

bool usableAddress(const QString &address)
{
    static const QRegularExpression bad(QStringLiteral("[\\r\\n<>]"));
    const QString t = address.trimmed();
    return !t.contains(bad) && looksLikeAddress(t);
}

int pending() { return queue().pending(); }

void setExtraCaFile(const QString &path) { g_caFile = path; }

void setTimeouts(int connectSeconds, int transferSeconds)
{
    g_connectSeconds = connectSeconds;
    g_transferSeconds = transferSeconds;
}

QByteArray compose(const QString &from, const QString &recipient, const QString &subject, const QString &body)
{
    const bool html = body.contains(QLatin1String("<html")) || body.contains(QLatin1String("<HTML"));
    QByteArray out;
    auto header = [&out](const char *name, const QByteArray &value) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    };
    header("Date", dateHeader(QDateTime::currentDateTime()));
    if (!from.trimmed().isEmpty())
        header("From", senderHeader(from));
    header("To", headerText(recipient));
    header("Subject", headerText(subject));
    header("Message-ID", "<" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@halvex>");
    header("X-Mailer", "Halvex SMTP");
    header("MIME-Version", "1.0");
    header("Content-Type", html ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    header("Content-Transfer-Encoding", "base64");
    out += "\r\n";
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray encoded = text.toUtf8().toBase64();
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        out += encoded.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

} // namespace mail

namespace {

// Builds the message from the preferences and queues it; when it cannot
// go, the reason is shown and the answer says whether any other message
// could (a recipient's address) or not (the settings).
std::optional<mail::Delivery> queueMessage(const QString &recipient, const QString &body, const QString &subject,
                                           std::function<void(mail::Delivery)> done, quint64 *queued = nullptr,
                                           std::function<bool()> unwanted = nullptr)
{
    try {
        auto pref = [](const char *key) {
            return Dictionary::textOf(init::prefsdictionary.Lookup(QString::fromLatin1(key), QString()));
        };
        auto flag = [](const char *key) {
            return Dictionary::boolOf(init::prefsdictionary.Lookup(QString::fromLatin1(key), false));
        };
        mail::Job job;
        const QString server = pref("emailOutSrv");
        job.implicitTls = flag("emailUseSSL");
        job.port = job.implicitTls ? 465 : 25;
        mail::splitServer(server, job.host, job.port);
        const bool auth = flag("emailUseAuth");
        job.user = auth ? pref("emailOutUsr") : QString();
        job.login = auth && !job.user.isEmpty();
        // The password the keyring does not hold (this account's keyring
        // never had it, or was replaced) is no empty password: logged in
        // with one, the server's refusal read as a wrong password, and
        // nothing said where the password had gone.
        QString unkept;
        if (auth) {
            job.password = pref("emailOutPass");
            if (job.password.isEmpty()) {
                QString error;
                const std::optional<QString> kept =
                    platform::credentials::lookup(init::prefssecretservice, QStringLiteral("emailOutPass"), &error);
                job.password = kept.value_or(QString());
                if (!kept && job.login)
                    unkept = error.isEmpty()
                                 ? QStringLiteral("The password of the mail server is not in the keyring")
                                 : QStringLiteral("The password of the mail server could not be read from the "
                                                  "keyring (%1)")
                                       .arg(mail::oneLine(error));
            }
        }
        const QString sender = pref("emailFromAddr");
        QString senderName;
        const bool senderOk = mail::splitSender(sender, senderName, job.from);
        job.recipient = recipient.trimmed();

        // The socket shows the settings of the latest call.
        kinds::SMTPSocket *socket = recordscreen()->mailSocket();
        if (socket) {
            socket->Address = job.host;
            socket->Port = job.port;
            socket->Username = job.user;
            job.socket = socket;
        }

        static const QRegularExpression badAddress(QStringLiteral("[\\r\\n<>]"));
        if (job.host.isEmpty()) {
            ui::msgbox(QStringLiteral("Error: No outgoing mail server is set."));
            return mail::Delivery::ConnectionFailed;
        }
        if (!unkept.isEmpty()) {
            ui::msgbox(QStringLiteral("Error: ") + unkept +
                       QStringLiteral(", so the message was not sent. Type the password on the e-mail page of the "
                                      "settings and press OK."));
            return mail::Delivery::ConnectionFailed;
        }
        if (!senderOk) {
            ui::msgbox(QStringLiteral("Error: The From Address \"") + mail::oneLine(sender.trimmed()) +
                       QStringLiteral("\" is not an e-mail address."));
            return mail::Delivery::ConnectionFailed;
        }
        if (job.recipient.isEmpty() || job.recipient.contains(badAddress) ||
            !mail::looksLikeAddress(job.recipient)) {
            ui::msgbox(QStringLiteral("Error: \"") + mail::oneLine(job.recipient) +
                       QStringLiteral("\" is not an e-mail address."));
            return mail::Delivery::Rejected;
        }
        job.payload = mail::compose(sender, job.recipient, subject, body);
        job.done = std::move(done);
        job.unwanted = std::move(unwanted);
        job.id = mail::queue().nextId();
        if (queued)
            *queued = job.id;
        mail::queue().enqueue(std::move(job));
        return std::nullopt;
    } catch (...) {
        // Nothing was queued.
        ui::tellCaught("e-mail");
        return mail::Delivery::ConnectionFailed;
    }
}

} // namespace

void emailreminder(const QString &recipient, const QString &body, const QString &subject)
{
    queueMessage(recipient, body, subject, nullptr);
}

mail::Delivery mail::deliver(const QString &recipient, const QString &body, const QString &subject)
{
    if (!QCoreApplication::instance())
        return Delivery::ConnectionFailed;
    struct Outcome {
        bool ended = false;
        Delivery delivery = Delivery::ConnectionFailed;
    };
    auto outcome = std::make_shared<Outcome>();
    quint64 id = 0;
    if (const auto refused = queueMessage(
            recipient, body, subject,
            [outcome](Delivery delivery) {
                outcome->ended = true;
                outcome->delivery = delivery;
            },
            &id, [] { return ui::service().progressCancelled(); }))
        return *refused;
    // The connection and transfer time-outs bound the wait; a quit of the
    // application ends it too (the message then counts as not sent). So
    // does the Cancel of the work's progress window: without it, a server
    // that answers slowly or not at all held the window until the time-out
    // ended the message, two minutes once the server had greeted.
    {
        // The mail queue's own sockets and clock are let through the wait.
        const yielding::Allow own(&queue());
        // A clock of the queue's own wakes the wait to look at the Cancel,
        // which a server that sends nothing for a while would not.
        QTimer look(&queue());
        look.start(50);
        yielding::waitUntil([outcome] { return outcome->ended || ui::service().progressCancelled(); }, -1);
    }
    if (!outcome->ended)
        queue().cancel(id);
    return outcome->ended ? outcome->delivery : Delivery::Cancelled;
}

bool mail::send(const QString &recipient, const QString &body, const QString &subject)
{
    return deliver(recipient, body, subject) == Delivery::Sent;
}

} // namespace datastore
