#include "layout/odbcsource.h"

#include "db/myrecordset.h"
#include "layout/labelsources.h"
#include "ui/uiservice.h"

#include <QSqlDriver>
#include <sql.h>
#include <sqlext.h>

namespace odbcfilemaker {

namespace {

// The statement of the rows last read is finished, also for whoever still
// holds them (a print run's source, a list), so the connection can let go of
// its source: a driver refuses to disconnect under an open statement.
void finishRows(databaseutils::RecordSetPtr &rows)
{
    if (rows)
        rows->Close();
    rows.reset();
}

} // namespace

// The rows go before the connection they were read on.
Chosen::~Chosen() { finishRows(gmcc); }

namespace {

QString fromSql(const SQLCHAR *text, SQLSMALLINT length)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text), length);
}

// The driver manager's connection handle of the open connection, or null.
SQLHDBC connectionHandle()
{
    if (!gmDB() || !gmDB()->isOpen())
        return nullptr;
    const QVariant handle = gmDB()->db().driver()->handle();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return nullptr;
    return *static_cast<const SQLHANDLE *>(handle.data());
}

} // namespace

QStringList getodbcsources()
{
    QStringList names;
    SQLHENV env = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[512];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description,
                                        sizeof description, &descriptionLength))) {
        names << fromSql(name, std::min<SQLSMALLINT>(nameLength, SQL_MAX_DSN_LENGTH));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

// A value as the connection string takes it: the driver manager joins
// "DSN=", "UID=" and "PWD=" with ";", so a value holding ";", a brace or
// edge blanks goes in braces ("}" doubled), and a password such as "a;b"
// stays one password instead of adding attributes of its own.
QString connectionValue(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}')) &&
        value.trimmed() == value)
        return value;
    QString inner = value;
    inner.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

bool openodbcconnection(const QString &user, const QString &password)
{
    // The rows read on the connection before go before it does.
    finishRows(gmcc());
    gmDB().reset();
    gmDB() = std::make_shared<databaseutils::QtDatabase>(2, QStringLiteral("QODBC"));
    // Decimal columns as the database writes them (a price's 3.50), not
    // through a double (3.5).
    gmDB()->db().setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Moments and times print as the database writes them.
    gmDB()->setMomentsAsText(true);
    gmDB()->db().setDatabaseName(connectionValue(gmsource()));
    gmDB()->db().setUserName(connectionValue(user));
    gmDB()->db().setPassword(connectionValue(password));
    const bool ok = gmDB()->Connect();
    // The password lives in the connection only while it is being made.
    gmDB()->db().setPassword(QString());
    chosen().connectError.clear();
    if (!ok) {
        QString text = gmDB()->ErrorMessage();
        // A driver never should, but the password is kept out of the message.
        if (!password.isEmpty())
            text.replace(password, QStringLiteral("***"));
        chosen().connectError = text;
        ui::msgbox(QStringLiteral("Error: ") + text);
    }
    return ok;
}

bool connected() { return gmDB() && gmDB()->isOpen(); }

QStringList getodbctables()
{
    if (!connected())
        return {};
    return gmDB()->db().tables(QSql::Tables);
}

QString quotedTable(const QString &table)
{
    QString quote = QStringLiteral("\"");
    if (SQLHDBC hdbc = connectionHandle()) {
        SQLCHAR buffer[8] = {};
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_IDENTIFIER_QUOTE_CHAR, buffer, sizeof buffer, &length))) {
            const QString q = fromSql(buffer, std::min<SQLSMALLINT>(length, sizeof buffer - 1)).trimmed();
            // A blank answer means the driver quotes no identifiers.
            if (!q.isEmpty())
                quote = q;
        }
    }
    QString inner = table;
    inner.replace(quote, quote + quote);
    return quote + inner + quote;
}

void choosetable(const QString &table)
{
    gmcc().reset();
    gmTable() = quotedTable(table);
    gmcc() = LoadODBCData();
}

databaseutils::RecordSetPtr LoadODBCData()
{
    if (!gmDB())
        return nullptr;
    if (!gmDB()->isOpen()) {
        ui::msgbox(QStringLiteral("DB Error: ") + chosen().connectError);
        return nullptr;
    }
    auto failed = [] {
        ui::msgbox(QStringLiteral("DB Error: ") + gmDB()->ErrorMessage());
        return nullptr;
    };
    databaseutils::RecordSetPtr rows = gmDB()->SQLSelect(QStringLiteral("SELECT * FROM ") + gmTable());
    if (!rows || gmDB()->Error())
        return failed();
    databaseutils::RecordSetPtr count = gmDB()->SQLSelect(QStringLiteral("SELECT count(*) FROM ") + gmTable());
    if (!count || gmDB()->Error() || count->atEOF())
        return failed();
    const databaseutils::FieldPtr n = count->IdxField(1);
    gmrecordcount() = n ? n->IntegerValue() : 0;
    count->Close();
    return rows;
}

std::unique_ptr<parselabels::TableSource> tableSource(parselabels::RecordNeeds needs)
{
    const databaseutils::RecordSetPtr set = LoadODBCData();
    if (!set)
        return nullptr;
    gmcc() = set;
    // A driver's result need not know its size or move back: its rows are
    // read forward once and kept, counted by the table's count.
    auto rows = std::make_shared<My_RecordSet>(set, false);
    rows->setRecordCount(gmrecordcount());
    rows->MoveFirst();
    return std::make_unique<parselabels::TableSource>(rows, nullptr, QString(), std::move(needs));
}

} // namespace odbcfilemaker
