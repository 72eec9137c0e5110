// The writer of the interchange file.
#include "db/interchange.h"
#include "platform/savefile.h"

#include "state/runstate.h"
#include "db/backup.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "state/checkdigits.h"
#include "db/interchange_p.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cerrno>
#include <cstring>
#include <exception>

namespace databaseutils {

bool convertoldisbns = false;

namespace {

using namespace interchange;

// A value as text or bytes, converted as the database layer reads it.
QString valueText(const QVariant &v) { return DatabaseField(QString(), v).StringValue(); }
QByteArray valueBytes(const QVariant &v) { return DatabaseField(QString(), v).BytesValue(); }

// The item ids that the ISBN conversion changes, old id to new. An id is
// changed only when it is a valid ISBN-10 and its EAN-13 number is not
// already the id of another item, so that no two items end up with one id.
QHash<QString, QString> isbnConversions(const DbHandle &current, const QString &currentName)
{
    QHash<QString, QString> map;
    if (!convertoldisbns)
        return map;
    const bool own = currentName != init::dbNames.itemsbase;
    DbHandle db = own ? dbopen(init::dbNames.itemsbase) : current;
    if (!db)
        return map;
    QList<Column> columns;
    if (tableColumns(db, QStringLiteral("items"), columns) && !columns.isEmpty()) {
        const QString sql = QStringLiteral("SELECT %1 FROM %2")
                                .arg(quoteIdentifier(columns.first().name, sqlServerOf(db)),
                                     quoteIdentifier(QStringLiteral("items"), sqlServerOf(db)));
        if (RecordSetPtr rs = db->SQLSelect(sql)) {
            QSet<QString> ids;
            QStringList candidates;
            for (; !rs->atEOF(); rs->MoveNext()) {
                const FieldPtr f = rs->IdxField(1);
                const QString id = f ? f->StringValue() : QString();
                ids.insert(id);
                if (isvalidisbn10(id))
                    candidates << id;
            }
            rs->Close();
            for (const QString &id : candidates) {
                const QString ean = updateisbns(id);
                if (ean != id && !ids.contains(ean))
                    map.insert(id, ean);
            }
        }
    }
    if (own)
        dbclose(db);
    return map;
}

class Writer {
public:
    explicit Writer(QSaveFile &file) : m_file(file) {}
    bool line(const QString &text)
    {
        QByteArray bytes = text.toUtf8();
        bytes.append('\r');
        return put(bytes);
    }
    bool put(const QByteArray &bytes)
    {
        if (m_file.write(bytes) == bytes.size())
            return true;
        // A short write leaves no error on the device; the system's error
        // number tells why (a full disk, the file-size limit).
        const int err = errno;
        if (m_file.error() != QFileDevice::NoError)
            m_failure = m_file.errorString();
        else
            m_failure = QStringLiteral("the file could not be written whole") +
                        (err ? QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(err))) : QString());
        return false;
    }
    QString failure() const { return m_failure; }

private:
    QSaveFile &m_file;
    QString m_failure;
};

// Writes every table of the open database; false with the reason in `failure`.
bool writeDatabase(const DbHandle &db, const QString &name, Writer &out, QString &failure)
{
    auto writeFailed = [&] {
        failure = out.failure();
        return false;
    };
    if (!out.line(QString()) || !out.line(QStringLiteral("Database:") + name))
        return writeFailed();

    ui::service().progressShow(QStringLiteral("Exporting In Progress..."));

    QStringList tables;
    auto *qt = dynamic_cast<QtDatabase *>(db.get());
    if (!qt || !tableNames(db, tables)) {
        failure = QStringLiteral("the tables of the database cannot be listed");
        return false;
    }
    const int type = db->serverType();
    const QHash<QString, QString> converted = isbnConversions(db, name);
    // Under ODBC every record kind's picture table lives in the one
    // database, and "Pictures" is the items' own.
    const bool itemsDatabase = name == init::dbNames.itemsbase || type == 2;
    // Under ODBC's SQL Server flavour the picture column holds base64 text.
    const bool picturesAsText = type == 2 && datastore::dbconn.servertype == 0;

    for (const QString &table : tables) {
        QList<Column> columns;
        if (!tableColumns(db, table, columns)) {
            failure = QStringLiteral("the columns of table %1 cannot be listed").arg(table);
            return false;
        }
        const bool picture = isPictureTable(table);
        QString fields = QStringLiteral("Fields:");
        for (const Column &c : columns)
            fields += QString(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char(',');
        if (!out.line(QString()) || !out.line(QStringLiteral("Table:") + table) || !out.line(fields))
            return writeFailed();

        const QString quoted = quoteIdentifier(table, sqlServerOf(db));
        RecordSetPtr countRs = db->SQLSelect(QStringLiteral("SELECT COUNT(*) FROM ") + quoted);
        if (!countRs || countRs->atEOF()) {
            failure = QStringLiteral("table %1 cannot be counted: %2").arg(table, db->ErrorMessage());
            return false;
        }
        const qint64 count = countRs->IdxField(1)->Int64Value();
        countRs->Close();
        if (!out.line(QStringLiteral("Record Count:%1").arg(count)) || !out.line(QString()))
            return writeFailed();

        // Which columns carry an item id that the ISBN conversion moves.
        QList<bool> follows(columns.size(), false);
        if (!converted.isEmpty()) {
            for (int j = 0; j < columns.size(); ++j) {
                const QString &c = columns[j].name;
                if (picture)
                    follows[j] = itemsDatabase && !isPictureColumn(c) &&
                                 table.compare(QLatin1String("Pictures"), Qt::CaseInsensitive) == 0;
                else if (table.compare(QLatin1String("items"), Qt::CaseInsensitive) == 0)
                    follows[j] = j == 0;
                else
                    follows[j] = c.compare(QLatin1String("itemid"), Qt::CaseInsensitive) == 0 ||
                                 c.compare(QLatin1String("masteritemid"), Qt::CaseInsensitive) == 0;
            }
        }

        // The records are streamed: one forward pass, each written as it is read.
        QSqlQuery q(qt->db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT * FROM ") + quoted)) {
            failure = QStringLiteral("table %1 cannot be read: %2").arg(table, q.lastError().text());
            return false;
        }
        const QSqlRecord rec = q.record();
        QList<int> index;
        for (const Column &c : columns)
            index << rec.indexOf(c.name);

        const QString progressLine =
            picture ? QStringLiteral("Now Exporting data in ") : QStringLiteral("Now Exporting Data in ");
        qint64 i = 0;
        while (q.next()) {
            letEventsRun();
            QString row;
            for (int j = 0; j < columns.size(); ++j) {
                const QVariant v = index[j] >= 0 ? q.value(index[j]) : QVariant();
                if (picture && isPictureColumn(columns[j].name)) {
                    QByteArray bytes = valueBytes(v);
                    if (picturesAsText) {
                        auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
                        if (decoded)
                            bytes = *decoded;
                    }
                    row += QStringLiteral("Image:") + QString::fromLatin1(bytes.toBase64()) +
                           QStringLiteral(":EndImage,");
                    continue;
                }
                QString text = valueText(v);
                if (follows[j])
                    text = converted.value(text, text);
                if (picture)
                    row += escapeBare(text) + QLatin1Char(',');
                else
                    row += QLatin1Char('\'') + escapePlain(text) + QStringLiteral("',");
            }
            if (!out.line(row))
                return writeFailed();
            ++i;
            if (i % 50 == 0) {
                letEventsRun();
                ui::service().progressSetCaption(QStringLiteral("Export In Progress...\r") + progressLine + table +
                                                 QStringLiteral(" %1 of %2").arg(i).arg(count));
            }
        }
        if (q.lastError().isValid()) {
            failure = QStringLiteral("table %1 could not be read to its end: %2").arg(table, q.lastError().text());
            return false;
        }
        q.finish();
        if (!out.line(QString()) || !out.line(QStringLiteral("EndTable:") + table))
            return writeFailed();
    }
    return true;
}

} // namespace

bool isvalidisbn10(const QString &text)
{
    if (text.size() != 10)
        return false;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        const QChar c = text.at(i);
        int v;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            v = c.unicode() - '0';
        else if (i == 9 && (c == QLatin1Char('X') || c == QLatin1Char('x')))
            v = 10;
        else
            return false;
        sum += (10 - i) * v;
    }
    return sum % 11 == 0;
}

QString updateisbns(const QString &isbn)
{
    // The EAN-13 of a book: "978", the first nine characters of its ISBN-10
    // and the EAN check digit; text that is not digits stays as it was.
    const QString twelve = QStringLiteral("978") + isbn.left(9);
    for (QChar c : twelve)
        if (!c.isDigit() || c.unicode() > 127)
            return isbn;
    if (twelve.size() != 12)
        return isbn;
    return barcodes::calcheck(twelve);
}

bool exportdatabase(const QString &name, const QString &kind, int flags)
{
    (void)kind;
    (void)flags;
    DbHandle db = dbopen(name);
    if (!db) {
        // The open has said what it says about the failure.
        ui::service().progressClose();
        return false;
    }
    const QString path = exportFile(name);
    QString failure;
    bool ok = false;
    if (path.isEmpty()) {
        failure = QStringLiteral("there is no support folder");
    } else {
        QDir().mkpath(exportsFolder());
        // Written beside the old file and put in its place only when whole,
        // so a failed export (full disk, a read error) leaves the old file.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            failure = file.errorString();
        } else {
            Writer out(file);
            try {
                ok = writeDatabase(db, name, out, failure);
            } catch (const std::exception &e) {
                ok = false;
                failure = QString::fromLocal8Bit(e.what());
            }
            if (ok && !platform::commitWhole(file)) {
                ok = false;
                failure = platform::failureText(file);
            }
            if (!ok)
                file.cancelWriting();
        }
    }
    dbclose(db);
    ui::service().progressClose();
    if (!ok) {
        ui::msgbox(QStringLiteral("The database \"%1\" could not be exported: %2.\rAny earlier file %3 stays as it was.")
                       .arg(name, failure, QDir::toNativeSeparators(path)));
    }
    return ok;
}

void exportforimport()
{
    const QStringList names = upgradeDatabases();
    {
        const BackupRun run;
        for (const QString &name : names)
            dbbackup(name);
    }

    const QString folder = exportsFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        ui::msgbox(QStringLiteral("Cannot create Exports folder"));
        return;
    }
    for (const QString &name : names)
        exportdatabase(name, name == init::dbNames.itemsbase ? QStringLiteral("items") : QStringLiteral("pictures"), 0);
}

} // namespace databaseutils
