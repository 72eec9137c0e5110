#pragma once
// A MariaDB/MySQL connection's statements, prepared once on the server and
// run there with bound values through the client library's own statement
// interface (reached through dlsym in the library the QtSql driver has
// loaded). A run is one round trip: the values go with the execute, the
// rows come back with its answer, and they are read into the result set's
// own buffers, so that a text value comes back as stored (QtSql's driver
// decodes texts in a way that drops a leading U+FEFF).
#include "db/database.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

namespace databaseutils {

class MyStatements {
public:
    // The statements of the connection whose MYSQL handle is given; none
    // when the client library does not offer the interface.
    static std::unique_ptr<MyStatements> make(void *mysql);
    ~MyStatements();
    MyStatements(const MyStatements &) = delete;
    MyStatements &operator=(const MyStatements &) = delete;

    void *connection() const { return m_mysql; }

    // A select run with its values; its rows read whole. None on an error,
    // whose server text and number are handed back. A forward read's
    // result says it is one (RecordSet::ForwardOnly).
    RecordSetPtr select(const QString &sql, const QVariantList &values, bool forward, QString &error, int &code);
    // Any other statement (a select's rows are read and dropped).
    bool execute(const QString &sql, const QVariantList &values, QString &error, int &code);

private:
    explicit MyStatements(void *mysql) : m_mysql(mysql) {}
    struct Kept {
        QString sql;
        void *stmt = nullptr;
        unsigned long long used = 0;
    };
    // The prepared statement of that text (kept for its next run), or
    // none with the error handed back.
    void *statement(const QString &sql, QString &error, int &code);
    // A statement whose run failed is not kept: the next run prepares it
    // afresh (the server may have dropped it with the connection).
    void forget(void *stmt);
    // Binds the values and runs it; false with the error handed back.
    bool run(void *stmt, const QVariantList &values, QString &error, int &code);
    // The statement of that text run with the values; none with the error
    // handed back.
    void *prepareAndRun(const QString &sql, const QVariantList &values, QString &error, int &code);

    static constexpr std::size_t kMost = 64;
    void *m_mysql;
    std::vector<Kept> m_kept;
    unsigned long long m_clock = 0;
};

} // namespace databaseutils
