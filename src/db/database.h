#pragma once
// The database handle, result set and column types that every caller of the
// database layer holds: a thin layer over QtSql (SQLite, MySQL, ODBC) that a
// Halvex Server handle also implements.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <optional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QSqlError;
struct sqlite3;

namespace databaseutils {

// One column of the current row: its name and a copy of its value.
class DatabaseField {
public:
    DatabaseField() = default;
    DatabaseField(const QString &name, const QVariant &value) : m_name(name), m_value(value) {}
    QString Name() const { return m_name; }
    QVariant Value() const { return m_value; }
    bool IsNull() const { return m_value.isNull(); }
    QString StringValue() const;
    // A value as StringValue gives it, with no field made.
    static QString textOf(const QVariant &value);
    int IntegerValue() const;
    qint64 Int64Value() const;
    double DoubleValue() const;
    bool BooleanValue() const;
    QByteArray BytesValue() const;

private:
    QString m_name;
    QVariant m_value;
};
using FieldPtr = std::shared_ptr<DatabaseField>;

// A result set. Rows are numbered from 0, columns from 1. After a select the
// first row is current (atEOF() is true at once for an empty result).
// EOF and BOF are macros of the C library, hence atEOF()/atBOF().
class RecordSet {
public:
    virtual ~RecordSet() = default;
    virtual bool atEOF() const = 0;
    virtual bool atBOF() const = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;
    virtual void MoveFirst() = 0;
    virtual void MoveLast() = 0;
    // The column of that name of the current row (letter case ignored); none when missing.
    virtual FieldPtr Field(const QString &name) const = 0;
    // The column at that position (from 1) of the current row; none outside 1..FieldCount.
    virtual FieldPtr IdxField(int index) const = 0;
    // The value of the column of that name of the current row, without
    // making a field of it (a data text reads a few columns of every row);
    // false when the column is missing.
    virtual bool FieldValue(QStringView name, QVariant &value) const
    {
        const FieldPtr f = Field(name.toString());
        if (!f || f->Name().isEmpty())
            return false;
        value = f->Value();
        return true;
    }
    // A column's place (from 1) for reading it at every row by ValueAt: the
    // column FieldValue finds for the name, 0 when FieldValue finds none; -1
    // when a result cannot say (it finds names its own way at every row).
    // A data text reads the same few names at every row: found once, they
    // are read by place.
    virtual int ColumnOf(QStringView name) const
    {
        (void)name;
        return -1;
    }
    // The value at a place ColumnOf gave, of the current row, as FieldValue
    // gives it; false with no current row or no such place.
    virtual bool ValueAt(int column, QVariant &value) const
    {
        const FieldPtr f = IdxField(column);
        if (!f || f->Name().isEmpty())
            return false;
        value = f->Value();
        return true;
    }
    // The same value as its text (DatabaseField::textOf), without the
    // value made first: a data text reads the text of a few columns of
    // every row.
    virtual bool TextAt(int column, QString &text) const
    {
        QVariant value;
        if (!ValueAt(column, value))
            return false;
        text = DatabaseField::textOf(value);
        return true;
    }
    virtual int FieldCount() const = 0;
    // The name of the column at that position (from 1), also with no
    // current row: an empty result still names its columns (a table
    // without rows offers its fields to the editor). Empty outside
    // 1..FieldCount.
    virtual QString FieldName(int index) const
    {
        const FieldPtr f = IdxField(index);
        return f ? f->Name() : QString();
    }
    virtual int RecordCount() const = 0;
    // The column's type code (QMetaType id of the column), 0 when unknown.
    virtual int ColumnType(int index) const { (void)index; return 0; }
    // The table the column at that position (from 1) was read from, as the
    // driver names it; empty when it cannot say or for a computed column.
    // A name "table.column" finds a column by it (ColumnLookup), so a
    // result that keeps another's rows keeps these too.
    virtual QString ColumnTable(int index) const
    {
        (void)index;
        return {};
    }
    // Why reading the rows stopped early (the server's text), empty when
    // they all came: a statement stopped on its way is not its rows so far.
    virtual QString Failure() const { return {}; }
    // True when stepping back runs the statement again (a result read
    // forward only): a caller going back far starts from the first row.
    virtual bool ForwardOnly() const { return false; }
    virtual void Close() = 0;
    virtual void Edit() {}
    virtual void Update() {}
    virtual void DeleteRecord() {}
};
using RecordSetPtr = std::shared_ptr<RecordSet>;

// A handle on one logical database. Errors of the last operation stay on the
// handle (Error, ErrorMessage, ErrorCode) where callers may read them.
// What the person at the screen is told when a statement met rows another
// station kept held until the connection stopped waiting for them.
QString heldRowsText();

// How long one of the program's statements on a MariaDB or MySQL server
// waits for rows (and tables) another station holds before the server gives
// up on it (see boundLockWaits).
inline constexpr int kRowLockWaitSeconds = 3;
inline constexpr int kTableLockWaitSeconds = 5;

// A run of many separate stores, one after another (a handheld batch of
// scans, the record list's group delete), waits for held rows once while
// one of these lives on its thread: once a statement of the run has been
// given up on for rows another station held, the run's later statements on
// a server (or on a local file another program holds) do not wait for held
// rows again but are refused at once, each its own store's refusal, so that
// a hundred held scans do not stand the window still for a hundred waits.
// The connections go back to their own wait at their next statement after
// the run.
class OneLockWait {
public:
    OneLockWait();
    ~OneLockWait();
    OneLockWait(const OneLockWait &) = delete;
    OneLockWait &operator=(const OneLockWait &) = delete;
    // A statement of the run on this thread has been given up on already.
    static bool spent();
};

// While one lives on its thread, a statement that finds its rows or its
// file held writes no line of its own to the log: its caller says the hold
// once (a local file's open, which tries the file eleven times, says it when
// it gives up).
class HeldNotLogged {
public:
    HeldNotLogged();
    ~HeldNotLogged();
    HeldNotLogged(const HeldNotLogged &) = delete;
    HeldNotLogged &operator=(const HeldNotLogged &) = delete;
    static bool active();
};

class Database {
public:
    virtual ~Database() = default;
    // The server type this handle belongs to (datastore::dbconn.server numbering).
    virtual int serverType() const = 0;
    // Runs one query; none on a database error.
    virtual RecordSetPtr SQLSelect(const QString &sql, const QVariantList &values = {}) = 0;
    // The same query for a reader that only moves forward (the record
    // list's windows and rows, the print run): a handle that can reads it
    // without keeping the rows it has passed. The result counts its rows
    // and may still step back, by running the statement again.
    virtual RecordSetPtr SQLSelectForward(const QString &sql, const QVariantList &values = {})
    {
        return SQLSelect(sql, values);
    }
    // Runs one statement; false on a database error.
    virtual bool SQLExecute(const QString &sql, const QVariantList &values = {}) = 0;
    // The same two for the few statements a unit of work runs again and
    // again with other values: a handle that can keeps the statement
    // prepared on its connection for the next run of the same text (a
    // result set hands its statement back when it is closed or goes). A
    // handle that keeps none runs them as SQLSelect and SQLExecute.
    virtual RecordSetPtr SQLSelectKept(const QString &sql, const QVariantList &values)
    {
        return SQLSelect(sql, values);
    }
    virtual bool SQLExecuteKept(const QString &sql, const QVariantList &values) { return SQLExecute(sql, values); }
    virtual bool Commit() = 0;
    virtual bool Rollback() = 0;
    virtual void Close() = 0;
    virtual bool isOpen() const = 0;

    // Several statements as one unit: between BeginTransaction and
    // CommitTransaction/RollbackTransaction the statements of
    // datasqlexecute are neither committed nor rolled back one by one.
    virtual bool BeginTransaction() = 0;
    bool inTransaction() const { return m_inTransaction; }

    bool Error() const { return m_error; }
    QString ErrorMessage() const { return m_errorMessage; }
    // The last statement gave up on rows (or a table, or a local file)
    // another session held past the connection's lock wait, or lost a
    // deadlock to it: the statement stored nothing, and ErrorMessage says
    // so in the program's words (heldRowsText) rather than the server's
    // ("Lock wait timeout exceeded; try restarting transaction", "database
    // is locked"), which go to the log.
    bool HeldRows() const { return m_heldRows; }
    // The handle's error numbers are MariaDB's or MySQL's: its own
    // connection, or an ODBC one whose driver names such a server.
    void setMySqlErrors(bool on) { m_mySqlErrors = on; }
    // The driver's native error code (SQLite extended code, MySQL error number, ...); 0 when none.
    int ErrorCode() const { return m_errorCode; }
    void clearError();

    QString DatabaseName;  // the logical database name it was opened for

protected:
    void setError(const QString &message, int code);
    // The file of a local (SQLite) database, which its write refusals
    // name; empty for a server's.
    virtual QString localFile() const { return {}; }
    bool m_error = false;
    QString m_errorMessage;
    int m_errorCode = 0;
    bool m_heldRows = false;
    bool m_mySqlErrors = false;
    bool m_inTransaction = false;
};
using DbHandle = std::shared_ptr<Database>;

class MyStatements;

// The prepared statements a connection keeps for their next run, by their
// text; at most a few dozen (a connection that runs ever new texts keeps
// the first ones).
class KeptStatements {
public:
    // The statement of that text, taken out (none when it is not kept).
    std::unique_ptr<class QSqlQuery> take(const QString &sql);
    // Keeps a prepared statement that has finished its run.
    void put(const QString &sql, std::unique_ptr<class QSqlQuery> query);
    ~KeptStatements();

private:
    static constexpr std::size_t kMost = 48;
    std::unordered_map<QString, std::unique_ptr<class QSqlQuery>> m_queries;
};

// A handle over a QtSql connection (local file, MySQL, ODBC).
class QtDatabase : public Database {
public:
    QtDatabase(int serverType, const QString &driver);
    ~QtDatabase() override;
    int serverType() const override { return m_serverType; }
    RecordSetPtr SQLSelect(const QString &sql, const QVariantList &values = {}) override;
    RecordSetPtr SQLSelectForward(const QString &sql, const QVariantList &values = {}) override;
    // The results of SQLSelect and SQLSelectForward hand moments and times
    // as the texts the database writes (for label data, which prints them).
    void setMomentsAsText(bool on) { m_momentsAsText = on; }
    bool SQLExecute(const QString &sql, const QVariantList &values = {}) override;
    // SQLite and MySQL keep the statements; ODBC drivers run them plain.
    RecordSetPtr SQLSelectKept(const QString &sql, const QVariantList &values) override;
    bool SQLExecuteKept(const QString &sql, const QVariantList &values) override;
    bool Commit() override;
    bool Rollback() override;
    void Close() override;
    bool isOpen() const override;
    bool BeginTransaction() override;

    // Opens the connection with the values set on db(); false with the error kept.
    bool Connect();
    QSqlDatabase &db() { return m_db; }
    QString localFile() const override { return m_serverType == 0 ? m_db.databaseName() : QString(); }
    QString connectionName() const { return m_connectionName; }
    // Keeps the driver's error on the handle (its own text and code).
    void keepError(const QSqlError &e);

private:
    // Before a statement on a MariaDB or MySQL server: the session's lock
    // waits set to none while a OneLockWait run has met held rows, and
    // back to their own once it has not.
    void followLockWait();
    bool m_noLockWait = false;

    // The kept statement of that text run with the values, or a new one
    // prepared and run; none with the error kept.
    std::unique_ptr<class QSqlQuery> runKept(const QString &sql, const QVariantList &values);

    // A select on MariaDB/MySQL, run so that its text values read whole
    // (see database.cpp); none with the error kept.
    RecordSetPtr selectOnMySql(const QString &sql, const QVariantList &values, bool forward);
    // MariaDB: the connection's statements prepared on the server and run
    // through the client library (see mystatements.h); none on another
    // server, closed, or where the library does not offer them.
    MyStatements *myStatements();
    RecordSetPtr selectOnMy(MyStatements &my, const QString &sql, const QVariantList &values, bool forward);
    bool executeOnMy(MyStatements &my, const QString &sql, const QVariantList &values);

    // A local file runs its kept statements on SQLite itself (see
    // database.cpp); false when the statement is one it leaves to QtSql.
    bool runLiteKept(const QString &sql, const QVariantList &values, bool &handled);
    // A local file's forward-only result read on SQLite itself; none when
    // the statement is one it leaves to QtSql.
    RecordSetPtr selectLiteForward(const QString &sql, const QVariantList &values);
    // The same over a kept statement (see LiteSelects), for SQLSelectKept.
    RecordSetPtr selectLiteKept(const QString &sql, const QVariantList &values);
    // The local file's own SQLite handle; none on another server, closed,
    // or when a value is one it does not bind itself (QtSql binds those).
    sqlite3 *liteHandle(const QVariantList &values);

    int m_serverType;
    bool m_momentsAsText = false;
    // Qt's name for the connection: random, so that no count is kept for
    // the run and a name looked up later (the share's worker clones the
    // ODBC connection by it) never reaches a connection made since.
    QString m_connectionName;
    QSqlDatabase m_db;
    // The local file's kept statements, prepared on the connection's own
    // SQLite handle; finalized before the connection closes.
    std::unique_ptr<class LiteStatements> m_lite;
    // The forward-only results read on that handle that are still open:
    // they are closed before the connection is.
    std::shared_ptr<class LiteResults> m_liteResults;
    // The local file's kept selects, handed to one result at a time;
    // finalized after the open results are closed, before the connection.
    std::shared_ptr<class LiteSelects> m_liteSelects;
    bool m_pendingTransaction = false;  // a statement-level transaction is open
    // Made when the connection keeps its first statement, gone with the
    // connection (a result set that outlives it hands its statement to
    // nobody).
    std::shared_ptr<KeptStatements> m_kept;
    // MariaDB's statements kept on the server; closed before the
    // connection is.
    std::unique_ptr<MyStatements> m_my;
};

// A result set over a QSqlQuery.

// A result's column for a name: a data text asks for the same few names at
// every row, spelled the same way each time, so those already asked are
// found by an exact comparison before the record's search that ignores
// letter case. They come in the same order at every row, so the search
// starts after the name found last.
class ColumnLookup {
public:
    // names: the record's column names, as fieldName gives them (the
    // record's own search copies each column it passes to read its name).
    int columnOf(const QSqlRecord &columns, const QStringList &names, QStringView name) const;

private:
    mutable std::vector<std::pair<QString, int>> m_asked;  // as asked, with their columns
    mutable std::size_t m_next = 0;                        // where the next search starts
};
// The values of a statement on an ODBC connection, bound by the program
// itself (see runQuery): the driver reads them from here when the statement
// runs, and again when it runs once more.
struct OdbcValues;

class QtRecordSet : public RecordSet {
public:
    explicit QtRecordSet(std::unique_ptr<class QSqlQuery> query);
    // Over an ODBC statement whose values the program bound itself: they
    // are bound again for each further run (a count, a step back).
    QtRecordSet(std::unique_ptr<class QSqlQuery> query, std::shared_ptr<OdbcValues> odbc);
    // Over a kept statement, handed back to home when closed or gone.
    QtRecordSet(std::unique_ptr<class QSqlQuery> query, std::weak_ptr<KeptStatements> home, const QString &sql);
    // What runs a MariaDB/MySQL statement afresh: its connection, its text
    // and values (set into the server's variables and prepared again), and
    // the EXECUTE that reads it.
    struct MySqlStatement {
        QSqlDatabase db;
        QString sql;
        QVariantList values;
        QString execute;
    };
    // Over a MariaDB/MySQL result read as text rows: each text value is
    // checked against the bytes the server sent (the driver's decoding
    // drops a leading U+FEFF, which is the value's own), and a step back
    // runs the statement afresh into the query.
    QtRecordSet(std::unique_ptr<class QSqlQuery> query, MySqlStatement statement);
    ~QtRecordSet() override;
    bool atEOF() const override;
    bool atBOF() const override;
    void MoveNext() override;
    void MovePrevious() override;
    void MoveFirst() override;
    void MoveLast() override;
    FieldPtr Field(const QString &name) const override;
    FieldPtr IdxField(int index) const override;
    bool FieldValue(QStringView name, QVariant &value) const override;
    int ColumnOf(QStringView name) const override;
    bool ValueAt(int column, QVariant &value) const override;
    int FieldCount() const override;
    QString FieldName(int index) const override;
    int RecordCount() const override;
    int ColumnType(int index) const override;
    QString ColumnTable(int index) const override;
    QString Failure() const override;
    bool ForwardOnly() const override { return m_forward; }
    void setMomentsAsText(bool on) { m_momentsAsText = on; }
    void Close() override;

private:
    std::unique_ptr<class QSqlQuery> m_query;
    QSqlRecord m_columns;      // the result's columns, read once
    QStringList m_names;       // their names, read once
    int m_row = 0;             // current row; -1 before the first, m_count past the last
    mutable int m_count = -1;  // counted on first request
    bool m_forward = false;    // forward-only result (counted by a second run)
    bool m_momentsAsText = false; // see QtDatabase::setMomentsAsText
    std::weak_ptr<KeptStatements> m_home;  // where a kept statement goes back
    QString m_sql;
    ColumnLookup m_lookup;

    // MariaDB/MySQL text rows: the result's handle and the statement to run
    // again.
    void *m_myResult = nullptr;
    std::optional<MySqlStatement> m_again;

    // ODBC: the values the statement ran with, bound by the program, and
    // those of the last second statement (a count).
    std::shared_ptr<OdbcValues> m_odbc;
    mutable std::shared_ptr<OdbcValues> m_odbcAgain;
    // Binds the values the statement ran with to q, a second statement.
    bool bindAgain(class QSqlQuery &q) const;

    // The value of column i of the current row, whole.
    QVariant valueOf(int i) const;
    void takeMyResult();
    int columnOf(QStringView name) const;
    bool countBySelect() const;
    // A forward-only result: counts its rows by running its statement a
    // second time and reading it through.
    bool countByRun() const;
    // A forward-only result: runs the statement again and reads forward
    // to that row (-1: before the first).
    void rerunTo(int row);
};

} // namespace databaseutils
