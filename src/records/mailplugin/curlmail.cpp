// The mail plugin (libhxmail.so): libcurl's SMTP client driven from the
// event loop, curl's multi interface with its sockets watched by
// QSocketNotifier and its time-outs by a QTimer.
#include "records/mailtransfer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>
#include <sys/socket.h>

#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace datastore {
namespace mail {
namespace {

class CurlTransfer : public QObject, public Transfer {
public:
    CurlTransfer(QObject *parent, TransferEnd &end) : QObject(parent), m_end(end)
    {
        static const bool globalInit = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        Q_UNUSED(globalInit);
        m_multi = curl_multi_init();
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlTransfer::socketCallback);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlTransfer::timerCallback);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { action(CURL_SOCKET_TIMEOUT, 0); });
    }

    ~CurlTransfer() override
    {
        if (m_easy) {
            curl_multi_remove_handle(m_multi, m_easy);
            curl_easy_cleanup(m_easy);
        }
        if (m_recipients)
            curl_slist_free_all(m_recipients);
        forget();
        m_watches.clear();
        curl_multi_cleanup(m_multi);
    }

    void abort() override
    {
        if (!m_easy)
            return;
        // Taken off mid-talk, curl says QUIT first and waits for the reply,
        // which a server that barely answers holds back: the line is shut
        // first, so that it ends at once.
        for (const auto &watched : m_watches)
            ::shutdown(watched.first, SHUT_RDWR);
        m_aborting = true;
        finish(CURLE_ABORTED_BY_CALLBACK);
    }

    bool start(Envelope envelope) override
    {
        if (m_easy || !m_multi)
            return false;
        m_envelope = std::move(envelope);
        m_freshRetry = false;
        if (!begin(false)) {
            forget();
            return false;
        }
        return true;
    }

private:
    // Hands the envelope in hand to curl; on a connection of its own when
    // `fresh`, else on the one the last message left open, if any.
    bool begin(bool fresh)
    {
        m_offset = 0;
        m_error[0] = 0;
        m_easy = curl_easy_init();
        if (!m_easy)
            return false;
        if (fresh)
            curl_easy_setopt(m_easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(m_easy, CURLOPT_URL, m_envelope.url.constData());
        curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_error);
        // The server's own words of a refusal ("550 5.1.1 <x@y>: no such
        // mailbox"): curl's error text gives only the command and the code.
        m_lastReply.clear();
        m_lastCommand.clear();
        m_refusedCommand.clear();
        curl_easy_setopt(m_easy, CURLOPT_DEBUGFUNCTION, &CurlTransfer::debugCallback);
        curl_easy_setopt(m_easy, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(m_easy, CURLOPT_VERBOSE, 1L);
        // The reply to the end of the message is waited for inside curl's
        // call, not through the multi interface: a server slow to take the
        // message held the window, unpainted and deaf to the run's Cancel,
        // until it answered. curl asks the progress function about once a
        // second while it waits; that call lets the program yield.
        curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::progressCallback);
        curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT, long(m_envelope.connectSeconds));
        curl_easy_setopt(m_easy, CURLOPT_TIMEOUT, long(m_envelope.transferSeconds));
        if (!m_envelope.url.startsWith("smtps:"))
            // Upgrade whenever the server offers it; a login demands it.
            curl_easy_setopt(m_easy, CURLOPT_USE_SSL, long(m_envelope.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        if (!m_envelope.caFile.isEmpty())
            curl_easy_setopt(m_easy, CURLOPT_CAINFO, m_envelope.caFile.constData());
        if (!m_envelope.user.isEmpty()) {
            curl_easy_setopt(m_easy, CURLOPT_USERNAME, m_envelope.user.constData());
            curl_easy_setopt(m_easy, CURLOPT_PASSWORD, m_envelope.password.constData());
        }
        curl_easy_setopt(m_easy, CURLOPT_MAIL_FROM, m_envelope.from.constData());
        m_recipients = curl_slist_append(nullptr, m_envelope.recipient.constData());
        curl_easy_setopt(m_easy, CURLOPT_MAIL_RCPT, m_recipients);
        curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, &CurlTransfer::readCallback);
        curl_easy_setopt(m_easy, CURLOPT_READDATA, this);
        curl_easy_setopt(m_easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_envelope.payload.size()));
        curl_multi_add_handle(m_multi, m_easy);
        return true;
    }

    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    static int socketCallback(CURL *, curl_socket_t s, int what, void *userp, void *)
    {
        static_cast<CurlTransfer *>(userp)->watch(s, what);
        return 0;
    }

    static int timerCallback(CURLM *, long timeoutMs, void *userp)
    {
        auto *t = static_cast<CurlTransfer *>(userp);
        if (timeoutMs < 0)
            t->m_timer.stop();
        else
            t->m_timer.start(int(timeoutMs));
        return 0;
    }

    // Keeps the server's latest refusal (a reply of 4xx or 5xx); nothing
    // else of the talk (the login and the message pass here too, and are
    // not kept). Curl's QUIT after a refusal gets a reply of its own.
    // Of the commands only the verb is kept, so that the refusal can be
    // told by the command it answered (the verb of AUTH, never its data).
    static int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *userp)
    {
        auto *t = static_cast<CurlTransfer *>(userp);
        if (type == CURLINFO_HEADER_OUT && size >= 4) {
            t->m_lastCommand = QByteArray(data, 4).toUpper();
            return 0;
        }
        if (type != CURLINFO_HEADER_IN || size < 1 || (data[0] != '4' && data[0] != '5'))
            return 0;
        t->m_lastReply = QByteArray(data, qsizetype(size)).trimmed();
        t->m_refusedCommand = t->m_lastCommand;
        return 0;
    }

    // Called by curl at every step, and about once a second while it holds
    // the thread waiting on the server. Only a call that comes well into
    // one call of ours into curl is such a wait: it yields, and ends the
    // message when the program no longer waits on it.
    static int progressCallback(void *userp, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto *t = static_cast<CurlTransfer *>(userp);
        if (!t->m_inCurl || t->m_inCurlClock.elapsed() < 200 || !t->m_easy)
            return 0;
        if (t->m_end.waiting())
            return 0;
        // Ended this way curl says QUIT and waits for its reply, as after
        // abort(): the line is shut first, so that it ends at once.
        curl_socket_t active = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(t->m_easy, CURLINFO_ACTIVESOCKET, &active) == CURLE_OK && active != CURL_SOCKET_BAD)
            ::shutdown(active, SHUT_RDWR);
        for (const auto &watched : t->m_watches)
            ::shutdown(watched.first, SHUT_RDWR);
        t->m_aborting = true;
        return 1;
    }

    static size_t readCallback(char *buffer, size_t size, size_t count, void *userp)
    {
        auto *t = static_cast<CurlTransfer *>(userp);
        const QByteArray &data = t->m_envelope.payload;
        const qsizetype left = data.size() - t->m_offset;
        const qsizetype n = qMin<qsizetype>(left, qsizetype(size * count));
        if (n > 0) {
            std::memcpy(buffer, data.constData() + t->m_offset, size_t(n));
            t->m_offset += n;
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
        // A yield from inside curl's own wait lets this transfer's sockets
        // and clock through; curl takes no call while in one of its own,
        // and reads that socket itself. A clock missed is run once curl is
        // back.
        if (m_inCurl) {
            m_timerMissed = m_timerMissed || s == CURL_SOCKET_TIMEOUT;
            return;
        }
        int running = 0;
        m_inCurl = true;
        m_inCurlClock.start();
        curl_multi_socket_action(m_multi, s, mask, &running);
        m_inCurl = false;
        if (std::exchange(m_timerMissed, false) && m_easy && !m_timer.isActive())
            m_timer.start(0);
        int left = 0;
        while (CURLMsg *msg = curl_multi_info_read(m_multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_easy) {
                const CURLcode result = msg->data.result;
                finish(result);
                break;
            }
        }
    }

    void finish(CURLcode result)
    {
        Outcome outcome;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &outcome.serverCode);
        long connects = -1;
        curl_easy_getinfo(m_easy, CURLINFO_NUM_CONNECTS, &connects);
        curl_multi_remove_handle(m_multi, m_easy);
        curl_easy_cleanup(m_easy);
        m_easy = nullptr;
        curl_slist_free_all(m_recipients);
        m_recipients = nullptr;
        outcome.sent = result == CURLE_OK;
        outcome.aborted = std::exchange(m_aborting, false);
        outcome.result = int(result);
        outcome.tlsRefused = result == CURLE_USE_SSL_FAILED;
        outcome.loginRefused = result == CURLE_LOGIN_DENIED;
        outcome.tlsFailed = result == CURLE_SSL_CONNECT_ERROR || result == CURLE_PEER_FAILED_VERIFICATION ||
                            result == CURLE_SSL_CERTPROBLEM || result == CURLE_SSL_CACERT_BADFILE;
        outcome.dropped = outcome.serverCode < 400 && (result == CURLE_RECV_ERROR || result == CURLE_GOT_NOTHING ||
                                                       result == CURLE_SEND_ERROR);
        // The line the last message left open, closed by the server as the
        // next one began on it (a server that takes one message, or a few,
        // per connection, or closes the line after a pause), with or without
        // a 421 first: that message goes again once, on a connection of its
        // own. Ended there, the run stopped after the server's first
        // messages of each start. Not once its text has gone, which the
        // server may have taken.
        const bool closing = outcome.dropped || outcome.serverCode == 421;
        if (closing && !outcome.sent && !outcome.aborted && connects == 0 && m_lastCommand != "DATA" &&
            !std::exchange(m_freshRetry, true)) {
            m_lastReply.clear();
            m_lastCommand.clear();
            m_refusedCommand.clear();
            if (begin(true))
                return;
        }
        // A refusal of this message (its sender, recipient or content) is a
        // server reply of 4xx or 5xx to a command of the message; curl says
        // SEND_ERROR for MAIL, RCPT and DATA, WEIRD_SERVER_REPLY for the
        // reply to the message's end. Everything else is the connection's.
        //
        // Of those, some are the connection's all the same, as every other
        // message would meet them: 421 (the server closing the line: too
        // busy, too many messages) and a refusal of the sender (MAIL). A
        // recipient refused by the server's policy (5.7.x) is told apart:
        // relaying denied meets every address, a blocked domain only its
        // own, and only the next message can say which it was.
        const bool refusal =
            outcome.serverCode >= 400 && (result == CURLE_SEND_ERROR || result == CURLE_WEIRD_SERVER_REPLY);
        const bool ofRecipient = refusal && m_refusedCommand == "RCPT";
        const bool byPolicy = enhancedStatus(m_lastReply).startsWith("5.7.");
        outcome.connectionFailed =
            !outcome.sent && (!refusal || outcome.serverCode == 421 || m_refusedCommand == "MAIL");
        outcome.recipientByPolicy = !outcome.sent && !outcome.connectionFailed && ofRecipient && byPolicy;
        outcome.recipientRejected = !outcome.sent && !outcome.connectionFailed && !outcome.recipientByPolicy &&
                                    ofRecipient && outcome.serverCode >= 500;
        if (!outcome.sent) {
            outcome.reason = QString::fromUtf8(m_error[0] ? m_error : curl_easy_strerror(result)).trimmed();
            // A refusal in the server's words, when its latest refusal is
            // the one curl reports.
            if (outcome.serverCode >= 400 && m_lastReply.startsWith(QByteArray::number(outcome.serverCode)))
                outcome.reason += QStringLiteral(": ") + QString::fromUtf8(m_lastReply);
        }
        m_lastReply.clear();
        m_lastCommand.clear();
        m_refusedCommand.clear();
        forget();
        m_end.ended(outcome);
    }

    // The enhanced status code of a reply ("550 5.1.1 No such user" gives
    // "5.1.1"); empty when it has none.
    static QByteArray enhancedStatus(const QByteArray &reply)
    {
        const QList<QByteArray> words = reply.mid(4).trimmed().split(' ');
        const QByteArray first = words.isEmpty() ? QByteArray() : words.first();
        return first.count('.') == 2 && first.size() >= 5 && (first[0] == '4' || first[0] == '5') ? first
                                                                                                   : QByteArray();
    }

    // The password leaves memory with the transfer.
    void forget()
    {
        m_envelope.password.fill('\0');
        m_envelope.password.clear();
        m_envelope.payload.clear();
    }

    TransferEnd &m_end;
    CURLM *m_multi = nullptr;
    CURL *m_easy = nullptr;
    curl_slist *m_recipients = nullptr;
    Envelope m_envelope;
    qsizetype m_offset = 0;
    char m_error[CURL_ERROR_SIZE] = {};
    QByteArray m_lastReply;
    bool m_aborting = false;
    // The message in hand already went again on a connection of its own.
    bool m_freshRetry = false;
    // In a call into curl, since when, and whether curl's clock came due
    // meanwhile.
    bool m_inCurl = false;
    QElapsedTimer m_inCurlClock;
    bool m_timerMissed = false;
    // The verb of the latest command sent, and of the one the latest
    // refusal answered.
    QByteArray m_lastCommand;
    QByteArray m_refusedCommand;
    QTimer m_timer{this}; // a child, so that a wait that lets the transfer through lets its clock through
    std::map<curl_socket_t, Watch> m_watches;
};

} // namespace
} // namespace mail
} // namespace datastore

extern "C" Q_DECL_EXPORT datastore::mail::Transfer *hx_mail_transfer_new(QObject *parent,
                                                                         datastore::mail::TransferEnd &end)
{
    return new datastore::mail::CurlTransfer(parent, end);
}
