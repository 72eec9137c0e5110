#include "db/hxserver.h"
#include "state/yield.h"
#include "db/databaseutils.h"

#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace databaseutils {

std::shared_ptr<Listener> theconnection;
std::array<QString, 41> fnames;

namespace {

constexpr int kDefaultPort = 1919;
constexpr int kDefaultTimeoutMs = 30000;
constexpr qint64 kDefaultMaxReplyBytes = 64 * 1024 * 1024;
// How long one poll of the socket may block before the event loop runs again.
constexpr int kSliceMs = 10;
// fnames holds 39 names and their empty end entry from index 1 on.
constexpr int kMaxColumns = 39;

int g_port = kDefaultPort;
int g_timeoutMs = kDefaultTimeoutMs;
qint64 g_maxReplyBytes = kDefaultMaxReplyBytes;

const QByteArray kTerminator = QByteArrayLiteral("\r\n\r\n");
const QByteArray kOkEnd = QByteArrayLiteral("OK\r\n\r\n");

void yieldToEventLoop()
{
    if (QCoreApplication::instance())
        yielding::yield();
}

} // namespace

// One wait for a reply: the greeting after the connect, or the answer to a
// request.
struct HXExchange {
    QByteArray reply;
    bool done = false;
    int error = 0;   // 0, or an HXServerError when the exchange failed
    QString detail;  // the socket's error text for a broken connection
    QDeadlineTimer deadline;
};
using Exchange = HXExchange;
using ExchangePtr = std::shared_ptr<HXExchange>;

// The socket to the server. It carries one exchange at a time: `current` is
// the exchange whose reply is being read. Any wait, also one that an event
// handler started while another was waiting, reads on behalf of `current`,
// so a reply always goes to the request it answers.
class Listener : public QTcpSocket {
public:
    // Connects and waits for the greeting.
    ExchangePtr greet(const QString &host, int port)
    {
        auto ex = std::make_shared<Exchange>();
        ex->deadline = QDeadlineTimer(g_timeoutMs);
        current = ex;
        connectToHost(host, quint16(port));
        waitFor(ex);
        return ex;
    }

    // Writes one request once no other exchange is waiting, then waits for
    // its reply.
    ExchangePtr request(const QByteArray &bytes)
    {
        while (current && !broken)
            pumpOnce();
        auto ex = std::make_shared<Exchange>();
        if (broken) {
            finish(*ex, brokenError, brokenDetail);
            return ex;
        }
        // Bytes that came after the last reply answer nothing.
        if (bytesAvailable() > 0)
            readAll();
        current = ex;
        if (write(bytes) != bytes.size()) {
            fail(hxErrConnection, errorString());
            return ex;
        }
        flush();
        ex->deadline = QDeadlineTimer(g_timeoutMs);
        waitFor(ex);
        return ex;
    }

    bool isBroken() const { return broken; }

    // Ends the connection: the exchange in progress fails with that error,
    // and so does every exchange that was waiting for its turn.
    void fail(int error, const QString &detail)
    {
        if (!broken) {
            broken = true;
            brokenError = error;
            brokenDetail = detail;
        }
        if (current) {
            ExchangePtr ex = current;
            current.reset();
            finish(*ex, error, detail);
        }
        abort();
        // The next open connects again. Callers hold their own reference,
        // so this object outlives the call.
        if (theconnection.get() == this)
            theconnection.reset();
    }

private:
    static void finish(Exchange &ex, int error, const QString &detail)
    {
        ex.done = true;
        ex.error = error;
        ex.detail = detail;
    }

    void waitFor(const ExchangePtr &ex)
    {
        while (!ex->done)
            pumpOnce();
    }

    // One turn: let the event loop run, read what has arrived for the
    // current exchange, or wait a short slice for more.
    void pumpOnce()
    {
        if (broken || !current) {
            if (current)
                fail(brokenError, brokenDetail);
            return;
        }
        ExchangePtr ex = current;
        yieldToEventLoop();
        // Nothing else runs inside the yield; an exchange already ended stays ended.
        if (ex->done || broken || current != ex)
            return;
        if (bytesAvailable() > 0) {
            const QByteArray chunk = readAll();
            if (ex->reply.size() + chunk.size() > g_maxReplyBytes) {
                fail(hxErrTooLarge, QString());
                return;
            }
            ex->reply += chunk;
            if (ex->reply.endsWith(kTerminator)) {
                current.reset();
                ex->done = true;
                return;
            }
        }
        if (ex->deadline.hasExpired()) {
            fail(hxErrTimeout, QString());
            return;
        }
        if (state() == QAbstractSocket::UnconnectedState && bytesAvailable() == 0) {
            const bool closedByPeer = error() == QAbstractSocket::RemoteHostClosedError ||
                                      error() == QAbstractSocket::UnknownSocketError;
            fail(hxErrConnection, closedByPeer ? QStringLiteral("the server closed the connection") : errorString());
            return;
        }
        if (bytesAvailable() == 0)
            waitForReadyRead(int(qBound<qint64>(1, ex->deadline.remainingTime(), qint64(kSliceMs))));
    }

    ExchangePtr current;
    bool broken = false;
    int brokenError = 0;
    QString brokenDetail;
};

// ---- Settings ----

namespace hxserver {

int port() { return g_port; }
void setPort(int p) { g_port = p; }
int replyTimeoutMs() { return g_timeoutMs; }
void setReplyTimeoutMs(int ms) { g_timeoutMs = ms; }
qint64 maxReplyBytes() { return g_maxReplyBytes; }
void setMaxReplyBytes(qint64 bytes) { g_maxReplyBytes = bytes; }

void resetSettings()
{
    g_port = kDefaultPort;
    g_timeoutMs = kDefaultTimeoutMs;
    g_maxReplyBytes = kDefaultMaxReplyBytes;
}

void dropConnection()
{
    if (auto conn = theconnection) {
        theconnection.reset();
        conn->abort();
    }
}

// ---- Values written into the text ----

namespace {
QString literal(const QVariant &v)
{
    // Null as the other servers bind it: no value, or a null text or byte array.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull()) ||
        (v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull()))
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    QString text = v.typeId() == QMetaType::Bool ? QString::number(v.toBool() ? 1 : 0) : v.toString();
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
} // namespace

bool substituteValues(const QString &sql, const QVariantList &values, QString &out, QString *error)
{
    out.clear();
    out.reserve(sql.size());
    QChar quote;  // the quote character of the literal or identifier being read, or none
    qsizetype next = 0;
    qsizetype placeholders = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            // A doubled quote leaves and re-enters the literal at once.
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            ++placeholders;
            if (next < values.size())
                out += literal(values.at(next++));
        } else {
            out += c;
        }
    }
    if (placeholders != values.size()) {
        if (error)
            *error = QStringLiteral("The statement has %1 placeholders for %2 values").arg(placeholders).arg(values.size());
        out.clear();
        return false;
    }
    return true;
}

// ---- Select replies ----

int parseSelectReply(const QByteArray &reply, QStringList &names, std::vector<QVariantList> &rows, QString *error)
{
    // A reply that cannot be read leaves nothing behind.
    auto malformed = [&](const QString &why) {
        names.clear();
        rows.clear();
        if (error)
            *error = why;
        return int(hxErrMalformed);
    };
    names.clear();
    rows.clear();
    if (!reply.endsWith(kOkEnd))
        return malformed(QStringLiteral("the reply does not end with OK"));
    const qsizetype okPos = reply.size() - kOkEnd.size();
    const qsizetype headerEnd = reply.indexOf('\r');
    if (headerEnd < 0 || headerEnd >= okPos)
        return malformed(QStringLiteral("the reply has no line of column names"));
    const QByteArray header = reply.left(headerEnd);
    if (header.isEmpty())
        return malformed(QStringLiteral("the reply names no columns"));
    names = QString::fromUtf8(header).split(QLatin1Char(','));
    if (names.size() > kMaxColumns) {
        if (error)
            *error = QStringLiteral("the reply has %1 columns, more than %2").arg(names.size()).arg(kMaxColumns);
        names.clear();
        return hxErrTooManyColumns;
    }
    // The rows lie between the names' CR and the CR just before "OK".
    const qsizetype rowsStart = headerEnd + 1;
    const qsizetype rowsLength = okPos - 1 - rowsStart;
    if (rowsLength < 0)
        return 0;  // the names' CR is the one before "OK": no rows
    if (reply.at(okPos - 1) != '\r')
        return malformed(QStringLiteral("the last row is not ended by a line end"));
    const QByteArray text = reply.mid(rowsStart, rowsLength) + '\r';
    const qsizetype n = names.size();
    qsizetype pos = 0;
    while (pos < text.size()) {
        QVariantList row;
        for (;;) {
            if (text.at(pos) == '"') {
                QByteArray value;
                ++pos;
                for (;;) {
                    if (pos >= text.size()) {
                        return malformed(QStringLiteral("row %1 has a quoted field without its closing quote")
                                             .arg(rows.size() + 1));
                    }
                    const char c = text.at(pos);
                    if (c == '"') {
                        if (pos + 1 < text.size() && text.at(pos + 1) == '"') {
                            value += '"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        break;
                    }
                    value += c;
                    ++pos;
                }
                if (text.at(pos) != ',' && text.at(pos) != '\r') {
                    return malformed(QStringLiteral("row %1 has text after a closing quote").arg(rows.size() + 1));
                }
                row.append(QString::fromUtf8(value));
            } else {
                const qsizetype start = pos;
                while (text.at(pos) != ',' && text.at(pos) != '\r') {
                    if (text.at(pos) == '"') {
                        return malformed(QStringLiteral("row %1 has a quote inside an unquoted field")
                                             .arg(rows.size() + 1));
                    }
                    ++pos;
                }
                if (pos == start)
                    row.append(QVariant());
                else
                    row.append(QString::fromUtf8(text.constData() + start, pos - start));
            }
            // text ends with CR, so pos is on a "," or a CR here.
            if (text.at(pos++) == '\r')
                break;
        }
        if (row.size() != n)
            return malformed(
                QStringLiteral("row %1 has %2 fields for %3 columns").arg(rows.size() + 1).arg(row.size()).arg(n));
        rows.push_back(std::move(row));
    }
    return 0;
}

} // namespace hxserver

// ---- Opening ----

DbHandle openHXServDatabase(const QString &host, const QString &dbname, const QString &user, const QString &password)
{
    auto handle = std::make_shared<HXServDatabase>(host, dbname, user, password);
    if (theconnection)
        return handle;

    auto conn = std::make_shared<Listener>();
    static bool cleanupRegistered = false;
    if (!cleanupRegistered && QCoreApplication::instance()) {
        // The socket must go before the application object does.
        qAddPostRoutine([] { hxserver::dropConnection(); });
        cleanupRegistered = true;
    }
    theconnection = conn;
    const ExchangePtr greeting = conn->greet(host, hxserver::port());
    if (greeting->error != 0 || !greeting->reply.startsWith("OK")) {
        if (!conn->isBroken())
            conn->fail(hxErrConnection, QString());
        ui::msgbox(QStringLiteral(" Cannot access Halvex Server database ") + dbname +
                   QStringLiteral(". Please check connection settings and whether Halvex Server is running."));
        return nullptr;
    }
    return handle;
}

// ---- The handle ----

namespace {

QString failureText(const Exchange &ex)
{
    switch (ex.error) {
    case hxErrTimeout:
        return QStringLiteral("Halvex Server did not answer within %1 seconds. The connection was closed; "
                              "please check whether Halvex Server is running.")
            .arg(QString::number(hxserver::replyTimeoutMs() / 1000.0));
    case hxErrTooLarge:
        return QStringLiteral("Halvex Server sent a reply larger than %1 bytes. The connection was closed.")
            .arg(hxserver::maxReplyBytes());
    default:
        if (ex.detail.isEmpty())
            return QStringLiteral("There is no connection to Halvex Server. Please check whether Halvex Server is running.");
        return QStringLiteral("The connection to Halvex Server was lost (%1). Please check whether Halvex Server is running.")
            .arg(ex.detail);
    }
}

// The server's own text of a refusal: the reply without its terminator.
QString refusalText(const QByteArray &reply)
{
    QByteArray body = reply;
    if (body.endsWith(kTerminator))
        body.chop(kTerminator.size());
    return QString::fromUtf8(body).trimmed();
}

// Sends "<database>:<statement>" over the shared connection and waits for
// the reply; without a connection the exchange has failed at once.
ExchangePtr sendStatement(const QString &database, const QString &text)
{
    if (auto conn = theconnection)
        return conn->request((database + QLatin1Char(':') + text).toUtf8());
    auto ex = std::make_shared<Exchange>();
    ex->error = hxErrConnection;
    return ex;
}

} // namespace

HXServDatabase::HXServDatabase(const QString &host, const QString &dbname, const QString &user, const QString &)
    : m_host(host), m_user(user)
{
    DatabaseName = dbname;
}

bool HXServDatabase::isOpen() const { return theconnection && theconnection->state() == QAbstractSocket::ConnectedState; }

bool HXServDatabase::BeginTransaction()
{
    clearError();
    return false;
}

ExchangePtr HXServDatabase::exchange(const QString &sql, const QVariantList &values, bool statement)
{
    clearError();
    QString text;
    QString why;
    if (!hxserver::substituteValues(sql, values, text, &why)) {
        setError(why, hxErrPlaceholders);
        if (statement)
            ui::msgbox(why);
        return nullptr;
    }
    const ExchangePtr ex = sendStatement(DatabaseName, text);
    if (ex->error != 0) {
        const QString message = failureText(*ex);
        setError(message, ex->error);
        ui::msgbox(message);
        return nullptr;
    }
    if (!ex->reply.endsWith(kOkEnd)) {
        // A refused query is the server's answer to it, not a failed
        // exchange: it stays on the handle without a message, as on every
        // other server. A refused statement is shown.
        QString refusal = refusalText(ex->reply);
        if (statement && refusal.isEmpty())
            refusal = QStringLiteral("Halvex Server refused the statement.");
        setError(refusal, hxErrRefused);
        if (statement)
            ui::msgbox(refusal);
        return nullptr;
    }
    return ex;
}

bool HXServDatabase::SQLExecute(const QString &sql, const QVariantList &values)
{
    return exchange(sql, values, true) != nullptr;
}

RecordSetPtr HXServDatabase::SQLSelect(const QString &sql, const QVariantList &values)
{
    const ExchangePtr ex = exchange(sql, values, false);
    if (!ex)
        return nullptr;
    const bool isCount = sql.contains(QLatin1String("count(*)"), Qt::CaseInsensitive);
    if (!isCount && !sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
        setError(QStringLiteral("Only a select or a count can be read from Halvex Server"), hxErrNotSelect);
        return nullptr;
    }
    QStringList names;
    std::vector<QVariantList> rows;
    QString why;
    const int parsed = hxserver::parseSelectReply(ex->reply, names, rows, &why);
    if (parsed == hxErrTooManyColumns) {
        setError(why, parsed);
        ui::msgbox(QStringLiteral("sqlselect exception"));
        return nullptr;
    }
    if (parsed != 0) {
        const QString message = QStringLiteral("Halvex Server sent a reply that could not be read: %1.").arg(why);
        setError(message, parsed);
        ui::msgbox(message);
        return nullptr;
    }
    if (!isCount) {
        for (int i = 0; i < names.size(); ++i)
            fnames[size_t(i) + 1] = names.at(i);
        fnames[size_t(names.size()) + 1].clear();
    }
    return std::make_shared<HXRecordSet>(names, std::move(rows));
}

// ---- The result set ----

HXRecordSet::HXRecordSet(const QStringList &names, std::vector<QVariantList> rows)
    : m_names(names), m_rows(std::move(rows))
{
}

bool HXRecordSet::atEOF() const { return m_row >= int(m_rows.size()); }
bool HXRecordSet::atBOF() const { return m_row < 0; }

void HXRecordSet::MoveNext()
{
    if (m_row < int(m_rows.size()))
        ++m_row;
}

void HXRecordSet::MovePrevious()
{
    if (m_row >= 0)
        --m_row;
}

void HXRecordSet::MoveFirst() { m_row = 0; }

void HXRecordSet::MoveLast() { m_row = m_rows.empty() ? 0 : int(m_rows.size()) - 1; }

FieldPtr HXRecordSet::Field(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).isEmpty())
            return nullptr;
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return IdxField(i + 1);
    }
    return nullptr;
}

FieldPtr HXRecordSet::IdxField(int index) const
{
    if (index < 1 || index > m_names.size() || m_row < 0 || m_row >= int(m_rows.size()))
        return nullptr;
    const QVariantList &row = m_rows[size_t(m_row)];
    if (index > row.size())
        return nullptr;
    return std::make_shared<DatabaseField>(m_names.at(index - 1), row.at(index - 1));
}

int HXRecordSet::ColumnType(int index) const
{
    return index >= 1 && index <= m_names.size() ? QMetaType::QString : 0;
}

void HXRecordSet::Close()
{
    m_rows.clear();
    m_names.clear();
    m_row = 0;
}

} // namespace databaseutils
