/*
 * Each look-up hands a fixed WHERE clause and the values for it to one shared routine, which opens
 * a connection, runs the select, turns the result into text-only rows and drops the connection
 * again. Failure travels inside the returned Lookup: opened and ok record how far the call got,
 * and message() picks its wording from them.
 */
#include "thermalinstall/printersdb.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace printerinstall {

namespace {

// The columns read, by name; a file without one of them fails the select
// with SQLite's own "no such column" message.
const char *const kColumns =
    "make, model, type, resolution, defTemp, minTemp, maxTemp, defSpeed, minSpeed, maxSpeed, "
    "defGap, minGap, maxGap, defBarOff, minBarOff, maxBarOff, defLanguage";

// Columns are taken by position, so the indices must follow kColumns: make is 0, defTemp 4,
// defLanguage 16. A column inserted in the middle of that list shifts the indices after it. The
// query must already stand on a row.
PrinterRow rowOf(const QSqlQuery &q)
{
    // A NULL reads as the empty text, as every value is read as text.
    auto t = [&q](int i) { return q.value(i).toString(); };
    PrinterRow r;
    r.make = t(0);
    r.model = t(1);
    r.type = t(2);
    r.resolution = t(3);
    r.defTemp = t(4);
    r.minTemp = t(5);
    r.maxTemp = t(6);
    r.defSpeed = t(7);
    r.minSpeed = t(8);
    r.maxSpeed = t(9);
    r.defGap = t(10);
    r.minGap = t(11);
    r.maxGap = t(12);
    r.defBarOff = t(13);
    r.minBarOff = t(14);
    r.maxBarOff = t(15);
    r.defLanguage = t(16);
    return r;
}

// where and order become part of the SQL text itself, so they must be constants; only values are
// bound, one for each "?" and in the same order.
Lookup run(const QString &dbPath, const QString &where, const QString &order, const QStringList &values)
{
    static int serial = 0;
    const QString name = QStringLiteral("printersDB-%1").arg(++serial);
    Lookup result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        // Read-only: a missing file is not created, and nothing is written.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (dbPath.isEmpty() || !QFileInfo(dbPath).isFile()) {
            result.error = dbPath.isEmpty() ? QStringLiteral("the file printersDB is not found")
                                            : QStringLiteral("unable to open database file %1").arg(dbPath);
        } else if (!db.open()) {
            result.error = db.lastError().text();
        } else {
            result.opened = true;
            QSqlQuery q(db);
            const QString sql = QStringLiteral("SELECT %1 FROM printers WHERE %2%3")
                                    .arg(QLatin1String(kColumns), where, order);
            if (!q.prepare(sql)) {
                result.error = q.lastError().text();
            } else {
                for (const QString &v : values)
                    q.addBindValue(v);
                if (!q.exec()) {
                    result.error = q.lastError().text();
                } else {
                    // A select that matches nothing still ends with ok set and rows empty, so
                    // callers must test rows themselves.
                    while (q.next())
                        result.rows.append(rowOf(q));
                    result.ok = true;
                }
            }
            q.finish();
            db.close();
        }
    }
    // The inner block has destroyed db and q by now; Qt needs that before a connection is removed,
    // or it warns that the name is still in use.
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

QString Lookup::message() const
{
    if (ok)
        return {};
    if (!opened)
        return QStringLiteral("The database couldn't be opened. Error: ") + error;
    return QStringLiteral("Error: ") + error;
}

Lookup modelList(const QString &dbPath, const QString &make)
{
    // The clause is joined straight onto the WHERE text, hence its leading blank. With make fixed,
    // rowid decides the order.
    return run(dbPath, QStringLiteral("make = ?"), QStringLiteral(" ORDER BY make, rowid"), {make});
}

Lookup modelLookup(const QString &dbPath, const QString &model)
{
    return run(dbPath, QStringLiteral("model = ?"), QString(), {model});
}

Lookup makeModelLookup(const QString &dbPath, const QString &make, const QString &model)
{
    return run(dbPath, QStringLiteral("make = ? AND model = ?"), QString(), {make, model});
}

} // namespace printerinstall
