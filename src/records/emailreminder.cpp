#include "records/emailreminder.h"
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
#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>

#include <curl/curl.h>

#include <functional>
#include <map>
#include <memory>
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
    // Told the outcome once the transfer has ended (true: the server took it).
    std::function<void(bool)> done;
};

QString oneLine(const QString &text) { return datastore::replacedInTurn(text, {{"\r", " "}, {"\n", " "}}); }

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 126)
            return false;
    return true;
}

// A header value: as it is when plain ASCII, else as an encoded word.
QByteArray headerText(const QString &text)
{
    const QString t = oneLine(text);
    if (isAscii(t))
        return t.toLatin1();
    return "=?UTF-8?B?" + t.toUtf8().toBase64() + "?=";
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

class MailQueue : public QObject {
public:
    MailQueue()
    {
        static const bool globalInit = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        Q_UNUSED(globalInit);
        m_multi = curl_multi_init();
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &MailQueue::socketCallback);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &MailQueue::timerCallback);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { action(CURL_SOCKET_TIMEOUT, 0); });
    }

    ~MailQueue() override
    {
        if (m_easy) {
            curl_multi_remove_handle(m_multi, m_easy);
            curl_easy_cleanup(m_easy);
        }
        if (m_recipients)
            curl_slist_free_all(m_recipients);
        m_watches.clear();
        curl_multi_cleanup(m_multi);
    }

    void enqueue(Job job)
    {
        m_queue.enqueue(std::move(job));
        if (!m_easy)
            yielding::atRest(this, [this] { startNext(); });
    }

    int pending() const { return int(m_queue.size()) + (m_easy ? 1 : 0); }

private:
    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    static int socketCallback(CURL *, curl_socket_t s, int what, void *userp, void *)
    {
        static_cast<MailQueue *>(userp)->watch(s, what);
        return 0;
    }

    static int timerCallback(CURLM *, long timeoutMs, void *userp)
    {
        auto *q = static_cast<MailQueue *>(userp);
        if (timeoutMs < 0)
            q->m_timer.stop();
        else
            q->m_timer.start(int(timeoutMs));
        return 0;
    }

    static size_t readCallback(char *buffer, size_t size, size_t count, void *userp)
    {
        auto *q = static_cast<MailQueue *>(userp);
        const QByteArray &data = q->m_job.payload;
        const qsizetype left = data.size() - q->m_offset;
        const qsizetype n = qMin<qsizetype>(left, qsizetype(size * count));
        if (n > 0) {
            memcpy(buffer, data.constData() + q->m_offset, size_t(n));
            q->m_offset += n;
        }
        return size_t(n);
    }

    void watch(curl_socket_t s, int what)
    {
        if (what == CURL_POLL_REMOVE) {
            auto it = m_watches.find(s);
            if (it != m_watches.end()) {
                // The notifier may be the one whose signal is running now;
                // it stops watching at once, since curl closes the socket.
                for (auto *n : {&it->second.read, &it->second.write})
                    if (*n) {
                        (*n)->setEnabled(false);
                        n->release()->deleteLater();
                    }
                m_watches.erase(it);
            }
            return;
        }
        Watch &w = m_watches[s];
        if (!w.read) {
            w.read = std::make_unique<QSocketNotifier>(qintptr(s), QSocketNotifier::Read, this);
            connect(w.read.get(), &QSocketNotifier::activated, this, [this, s] { action(s, CURL_CSELECT_IN); });
            w.write = std::make_unique<QSocketNotifier>(qintptr(s), QSocketNotifier::Write, this);
            connect(w.write.get(), &QSocketNotifier::activated, this, [this, s] { action(s, CURL_CSELECT_OUT); });
        }
        w.read->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
        w.write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    }

    void action(curl_socket_t s, int mask)
    {
        int running = 0;
        curl_multi_socket_action(m_multi, s, mask, &running);
        int left = 0;
        while (CURLMsg *msg = curl_multi_info_read(m_multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_easy) {
                const CURLcode result = msg->data.result;
                finish(result);
                break;
            }
        }
    }

    void startNext()
    {
        if (m_easy || m_queue.isEmpty())
            return;
        m_job = m_queue.dequeue();
        m_offset = 0;
        m_error[0] = 0;
        m_easy = curl_easy_init();
        if (!m_easy) {
            report(QStringLiteral("The mail client could not be started."));
            if (m_job.done)
                m_job.done(false);
            return;
        }
        const QString scheme = m_job.implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp");
        QString host = m_job.host;
        if (host.contains(QLatin1Char(':')))
            host = QLatin1Char('[') + host + QLatin1Char(']');
        m_url = (scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(m_job.port)).toUtf8();
        curl_easy_setopt(m_easy, CURLOPT_URL, m_url.constData());
        curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_error);
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT, long(g_connectSeconds));
        curl_easy_setopt(m_easy, CURLOPT_TIMEOUT, long(g_transferSeconds));
        if (!m_job.implicitTls)
            // Upgrade whenever the server offers it; a login demands it.
            curl_easy_setopt(m_easy, CURLOPT_USE_SSL, long(m_job.login ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        if (!g_caFile.isEmpty()) {
            m_caFile = g_caFile.toLocal8Bit();
            curl_easy_setopt(m_easy, CURLOPT_CAINFO, m_caFile.constData());
        }
        if (m_job.login) {
            m_user = m_job.user.toUtf8();
            m_password = m_job.password.toUtf8();
            curl_easy_setopt(m_easy, CURLOPT_USERNAME, m_user.constData());
            curl_easy_setopt(m_easy, CURLOPT_PASSWORD, m_password.constData());
        }
        m_from = ("<" + m_job.from.trimmed() + ">").toUtf8();
        curl_easy_setopt(m_easy, CURLOPT_MAIL_FROM, m_from.constData());
        m_recipients = curl_slist_append(nullptr, ("<" + m_job.recipient + ">").toUtf8().constData());
        curl_easy_setopt(m_easy, CURLOPT_MAIL_RCPT, m_recipients);
        curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, &MailQueue::readCallback);
        curl_easy_setopt(m_easy, CURLOPT_READDATA, this);
        curl_easy_setopt(m_easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_job.payload.size()));
        curl_multi_add_handle(m_multi, m_easy);
    }

    void finish(CURLcode result)
    {
        long code = 0;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code);
        curl_multi_remove_handle(m_multi, m_easy);
        curl_easy_cleanup(m_easy);
        m_easy = nullptr;
        curl_slist_free_all(m_recipients);
        m_recipients = nullptr;
        // The password leaves memory with the transfer.
        m_password.fill('\0');
        m_password.clear();
        m_job.password.fill(QLatin1Char('\0'));
        m_job.password.clear();

        QPointer<kinds::SMTPSocket> socket = m_job.socket;
        if (result == CURLE_OK) {
            if (socket)
                Q_EMIT socket->MailSent();
        } else {
            QString reason;
            if (result == CURLE_USE_SSL_FAILED)
                reason = QStringLiteral("The mail server %1 offers no encrypted connection (STARTTLS), so the "
                                        "password was not sent and the message was not sent.")
                             .arg(m_job.host);
            else
                reason = QString::fromUtf8(m_error[0] ? m_error : curl_easy_strerror(result)).trimmed();
            if (code >= 400)
                reason += QStringLiteral(" (server reply %1)").arg(code);
            // A refusal by the server is the socket's ServerError, which the
            // main window shows; any other failure is said here.
            if (code >= 400 && socket)
                Q_EMIT socket->ServerError(int(code), reason);
            else
                report(reason);
            if (socket)
                Q_EMIT socket->Error(int(result));
        }
        if (m_job.done)
            std::exchange(m_job.done, nullptr)(result == CURLE_OK);
        yielding::atRest(this, [this] { startNext(); });
    }

    void report(const QString &reason) { ui::msgbox(QStringLiteral("Error: ") + reason); }

    CURLM *m_multi = nullptr;
    CURL *m_easy = nullptr;
    curl_slist *m_recipients = nullptr;
    QQueue<Job> m_queue;
    Job m_job;
    qsizetype m_offset = 0;
    QByteArray m_url, m_from, m_user, m_password, m_caFile;
    char m_error[CURL_ERROR_SIZE] = {};
    QTimer m_timer{this}; // a child, so that a wait that lets the queue through lets its clock through
    std::map<curl_socket_t, Watch> m_watches;
};

MailQueue &queue()
{
    static MailQueue *q = new MailQueue; // lives for the run
    return *q;
}

} // namespace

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
        header("From", headerText(from.trimmed()));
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

// Builds the message from the preferences and queues it; false (and the
// reason shown) when it cannot go.
bool queueMessage(const QString &recipient, const QString &body, const QString &subject,
                  std::function<void(bool)> done)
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
        if (auth) {
            job.password = pref("emailOutPass");
            if (job.password.isEmpty())
                job.password = platform::credentials::lookup(init::prefssecretservice, QStringLiteral("emailOutPass"))
                                   .value_or(QString());
        }
        job.login = auth && !job.user.isEmpty();
        job.from = pref("emailFromAddr");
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
            return false;
        }
        if (job.recipient.isEmpty() || job.recipient.contains(badAddress) || job.from.contains(badAddress)) {
            ui::msgbox(QStringLiteral("Error: \"") + mail::oneLine(job.recipient) +
                       QStringLiteral("\" is not an e-mail address."));
            return false;
        }
        job.payload = mail::compose(job.from, job.recipient, subject, body);
        job.done = std::move(done);
        mail::queue().enqueue(std::move(job));
        return true;
    } catch (...) {
        // Nothing was queued.
        ui::tellCaught("e-mail");
        return false;
    }
}

} // namespace

void emailreminder(const QString &recipient, const QString &body, const QString &subject)
{
    queueMessage(recipient, body, subject, nullptr);
}

bool mail::send(const QString &recipient, const QString &body, const QString &subject)
{
    if (!QCoreApplication::instance())
        return false;
    struct Outcome {
        bool ended = false;
        bool sent = false;
    };
    auto outcome = std::make_shared<Outcome>();
    const bool queued = queueMessage(recipient, body, subject, [outcome](bool sent) {
        outcome->ended = true;
        outcome->sent = sent;
    });
    if (!queued)
        return false;
    // The connection and transfer time-outs bound the wait; a quit of the
    // application ends it too (the message then counts as not sent).
    {
        // The mail queue's own sockets and clock are let through the wait.
        const yielding::Allow own(&queue());
        yielding::waitUntil([outcome] { return outcome->ended; }, -1);
    }
    return outcome->ended && outcome->sent;
}

} // namespace datastore
