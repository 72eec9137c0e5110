#pragma once
// The Halvex Server client: one shared TCP connection (port 1919) that every
// logical database and every caller of the run uses, and the handle and
// result set that carry its exchanges.
//
// The exchange:
//   server -> client  greeting, beginning with "OK", ending with CR LF CR LF
//   client -> server  "<database name>:<SQL text>" as UTF-8, nothing around it
//   server -> client  reply, ending with CR LF CR LF
// A reply that ends with "OK" CR LF CR LF succeeded; any other reply is the
// server's refusal and its text (without the terminator) is the error text.
//
// A select reply reads:
//   <name>,<name>,...CR
//   <row> CR            (one line per row)
//   OK CR LF CR LF
// Fields of a row are separated by ","; a field that holds ",", CR, LF or a
// double quote is written in double quotes with inner double quotes doubled;
// an empty unquoted field is NULL and "" is an empty text.
//
// The client runs on the event-loop thread. While it waits for a reply it
// keeps polling the socket and lets the event loop run, so the windows stay
// live; an exchange that an event handler starts meanwhile is held back until
// the reply in progress has arrived (requests carry no terminator, so they
// must never overlap).
#include "db/database.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace databaseutils {

class Listener;
struct HXExchange;

// The one socket of the run; none before the first open and after the
// connection failed (the next open then connects again).
extern std::shared_ptr<Listener> theconnection;
// Column names of the last select, from index 1 on, ended by an empty entry.
extern std::array<QString, 41> fnames;

// Client-side error codes on the handle (ErrorCode()); a refusal by the
// server carries hxErrRefused.
enum HXServerError {
    hxErrRefused = -1,      // the server answered without "OK"
    hxErrTimeout = -2,      // no complete reply within the reply time-out
    hxErrConnection = -3,   // no connection, or the connection broke
    hxErrMalformed = -4,    // a reply that cannot be read
    hxErrTooLarge = -5,     // a reply larger than the size limit
    hxErrPlaceholders = -6, // "?" count and value count differ
    hxErrNotSelect = -7,    // a query that is neither a select nor a count
    hxErrTooManyColumns = -8, // a select reply with more than 39 columns
};

namespace hxserver {
// TCP port of the server (1919).
int port();
void setPort(int port);
// How long a reply (and the greeting after the connect) is awaited, in ms.
int replyTimeoutMs();
void setReplyTimeoutMs(int ms);
// Largest reply accepted, in bytes; a larger one ends the connection.
qint64 maxReplyBytes();
void setMaxReplyBytes(qint64 bytes);
// Puts port, time-out and size limit back to their defaults.
void resetSettings();
// Drops the shared socket (application end, tests).
void dropConnection();

// The SQL text with each "?" placeholder outside quotes replaced by its
// value as an SQL string literal with single quotes doubled (NULL for a null
// value, X'..' for bytes). False with *error set when the counts differ.
bool substituteValues(const QString &sql, const QVariantList &values, QString &out, QString *error = nullptr);

// Reads a complete select reply (terminator included). 0 when it was read
// (names and rows filled), else hxErrMalformed or hxErrTooManyColumns with
// *error set.
int parseSelectReply(const QByteArray &reply, QStringList &names, std::vector<QVariantList> &rows,
                      QString *error = nullptr);
} // namespace hxserver

// The handle of type 3: it has no connection of its own and carries the
// logical database name that prefixes each request over the shared socket.
class HXServDatabase : public Database {
public:
    HXServDatabase(const QString &host, const QString &dbname, const QString &user, const QString &password);
    int serverType() const override { return 3; }
    // The select exchange: a result set, or none (refusal, failed exchange).
    RecordSetPtr SQLSelect(const QString &sql, const QVariantList &values = {}) override;
    // The execute exchange: true when the server answered "OK".
    bool SQLExecute(const QString &sql, const QVariantList &values = {}) override;
    // The server commits each statement itself.
    bool Commit() override { return true; }
    bool Rollback() override { return true; }
    void Close() override {}
    bool isOpen() const override;
    // Statements cannot be grouped over this server: always false.
    bool BeginTransaction() override;

    QString host() const { return m_host; }
    QString userName() const { return m_user; }

private:
    // Writes the values into the statement and exchanges it with the server.
    // None when that failed or the server refused it, with the error kept;
    // a failed exchange is shown, a placeholder fault and a refusal only for
    // a statement (not a query).
    std::shared_ptr<HXExchange> exchange(const QString &sql, const QVariantList &values, bool statement);

    QString m_host;
    QString m_user;
};

// The result set of a select over the server: rows held in memory.
class HXRecordSet : public RecordSet {
public:
    HXRecordSet(const QStringList &names, std::vector<QVariantList> rows);
    bool atEOF() const override;
    bool atBOF() const override;
    void MoveNext() override;
    void MovePrevious() override;
    void MoveFirst() override;
    void MoveLast() override;
    // Walks the column names as fnames is walked: letter case ignored, the
    // first match wins, an empty name ends the walk.
    FieldPtr Field(const QString &name) const override;
    FieldPtr IdxField(int index) const override;
    int FieldCount() const override { return int(m_names.size()); }
    int RecordCount() const override { return int(m_rows.size()); }
    int ColumnType(int index) const override;
    void Close() override;

private:
    QStringList m_names;
    std::vector<QVariantList> m_rows;
    int m_row = 0;
};

} // namespace databaseutils
