#include "records/dbimport.h"

#include "state/runstate.h"
#include "db/csvrecordset.h"
#include "db/databaseutils.h"
#include "prefs/prefslinks.h"
#include "records/bulkrun.h"
#include "records/count.h"
#include "records/datastore.h"
#include "records/numbering.h"
#include "records/onlinelookup.h"
#include "records/savekinds.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <climits>

namespace datastore {

namespace du = databaseutils;

namespace {

// A failure part-way through the run: everything is rolled back and the
// reason shown.
struct Stop {
    QString why;
};

const QString kNothing = QStringLiteral("Nothing was imported.");

// A cell of the column map read as a whole number ("B", empty or text: 0).
int mapNumber(const QStringList &list, int row)
{
    if (row < 0 || row >= list.size())
        return 0;
    bool ok = false;
    const double n = list.at(row).trimmed().toDouble(&ok);
    return ok ? static_cast<int>(n) : 0;
}

// A cell's value as it is stored: up to the first CR LF only.
QString cellValue(const CSVRecordSet &rs, int column)
{
    const CSVFieldPtr f = rs.IdxField(column);
    QString v = f ? f->StringValue() : QString();
    const int crlf = v.indexOf(QLatin1String("\r\n"));
    if (crlf >= 0)
        v.truncate(crlf);
    return v;
}

bool controlHeld() { return init::keyboardandscreens()->controlDown(); }

// Lets the window redraw about every 15 ms of work.
class Yield {
public:
    Yield() { m_clock.start(); }
    void operator()()
    {
        if (m_clock.elapsed() < 15 || !QCoreApplication::instance())
            return;
        QCoreApplication::processEvents();
        m_clock.restart();
    }

private:
    QElapsedTimer m_clock;
};

bool binaryFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(64 * 1024).contains('\0');
}

// A line with nothing on it, or only empty fields (",,,"), is no record:
// it would otherwise take an automatic id and make an empty one.
bool blankLine(const CSVRecordSet &rs)
{
    for (int f = 1; f <= rs.FieldCount(); ++f)
        if (!rs.IdxField(f)->StringValue().isEmpty())
            return false;
    return true;
}

class Importer {
public:
    Importer(const savekinds::Kind &k, const ImportRun &run, CSVRecordSet &rs) : m_k(k), m_run(run), m_rs(rs)
    {
        // The column map is read once for the run, not for every record.
        for (int r = 0; r < run.fieldNumbers.size(); ++r)
            m_fieldNo << mapNumber(run.fieldNumbers, r);
        for (int r = 0; r < run.fileColumns.size(); ++r)
            m_fileCol << mapNumber(run.fileColumns, r);
    }

    // Looking ids up online: each lookup writes its own item (and cover)
    // as it is answered, so no handle is held and no transaction wraps it.
    bool lookingUp() const { return m_run.lookup && m_k.number == 0; }
    // The service gave no reply: the rows after it would fare the same.
    bool offline() const { return m_offline; }

    void open()
    {
        if (lookingUp())
            return;
        m_db = du::dbopen(m_k.base());
        if (!m_db)
            throw Stop{QStringLiteral("The %1 database could not be opened.").arg(QLatin1String(m_k.noun))};
        // The own server answers each statement on its own: no transaction.
        if (m_db->serverType() != 3 && !m_db->BeginTransaction())
            throw Stop{m_db->ErrorMessage()};
    }

    // Walks the records; false when the user cancelled.
    ImportResult walk()
    {
        ImportResult result;
        const QString title = m_k.number == 0 ? init::data1title : m_k.number == 1 ? init::data2title : init::data3title;
        const int total = m_rs.RecordCount();
        if (!m_rs.atEOF() && m_run.skipFirstLine)
            m_rs.MoveNext();
        int interval = 0;
        while (!m_rs.atEOF()) {
            if (!blankLine(m_rs)) {
                ++result.read;
                m_record = m_rs.RecordIndex + 1;
                if (m_k.number == 0)
                    ui::service().progressSetCaption(
                        QStringLiteral("Retrieving Item %1 of %2").arg(m_record).arg(total));
                if (record())
                    m_written = ++result.written;
                ++interval;
            }
            if (m_offline)
                break;
            if (controlHeld()) {
                ui::msgbox(QStringLiteral("Import cancelled"));
                result.cancelled = true;
                break;
            }
            m_rs.MoveNext();
            if (interval >= 50 || m_rs.atEOF()) {
                interval = 0;
                ui::service().progressSetCaption(QStringLiteral("Importing In Progress...\rNow importing %1 %2")
                                                     .arg(title)
                                                     .arg(result.read));
            }
            m_yield();
        }
        return result;
    }

    du::DbHandle db() const { return m_db; }
    // Records written so far (kept on the own server when the run stops).
    int written() const { return m_written; }
    bool numbered() const { return m_numbered; }

private:
    QString stopAt(const QString &why) const { return QStringLiteral("Line %1 of the file: %2").arg(m_record).arg(why); }

    void exec(const QString &sql, const QVariantList &values)
    {
        // Inside the run's transaction the statement is kept prepared for
        // the next record, and the window's turn comes with the run's own
        // yield; the own server answers each statement by itself.
        bool ok = false;
        if (m_db->inTransaction()) {
            ok = m_db->SQLExecuteKept(sql, values);
            if (!ok)
                ui::msgbox(m_db->ErrorMessage());
        } else {
            // The database's own error text is shown by datasqlexecute.
            ok = du::datasqlexecute(m_db, sql, values);
        }
        if (!ok)
            throw Stop{stopAt(QStringLiteral("the database refused the record."))};
    }

    QString automaticId()
    {
        m_numbered = true;
        const QString counter = QLatin1String(m_k.counter);
        const QString id = getserialnumber(counter, m_db);
        serialinc(counter, m_db);
        if (id.isEmpty())
            throw Stop{stopAt(QStringLiteral("no automatic id could be given."))};
        return id;
    }

    // The record's id; empty when it has none and is not written.
    QString recordId()
    {
        const QString id = fileId();
        // That row holds the kind's numbering, not a record.
        if (id == savekinds::numberingRowId())
            throw Stop{stopAt(QStringLiteral("the id \"%1\" is kept for the numbering.").arg(id))};
        return id;
    }

    QString fileId()
    {
        const QString idColumn = m_run.fileColumns.value(0).trimmed();
        if (idColumn.isEmpty() || idColumn == QLatin1String("B"))
            return automaticId();
        const int column = mapNumber(m_run.fileColumns, 0);
        const CSVFieldPtr f = m_rs.IdxField(column);
        if (!f)
            throw Stop{stopAt(QStringLiteral("it has no column %1 for the id.").arg(idColumn))};
        const QString text = f->StringValue();
        // A blank id is not padded: as zeros every blank id would be one
        // record, each row overwriting the one before.
        if (m_run.padding > 0 && !text.trimmed().isEmpty())
            return padrunningnumber(text, m_run.padding);
        // Items only: a blank first column gets an automatic id.
        if (m_k.number == 0 && column == 1 && text.trimmed().isEmpty())
            return automaticId();
        return text;
    }

    bool exists(const QString &id)
    {
        // The id is the table's key: an indexed look-up, its statement kept
        // prepared for the next record.
        du::RecordSetPtr rs =
            m_db->SQLSelectKept(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(m_k.idColumn(), m_k.tableName()), {id});
        const bool found = rs && !rs->atEOF();
        if (rs)
            rs->Close();
        return found;
    }

    // One SET item: field n of the kind gets the value in its stored form.
    void set(int field, const QString &value, bool asStored = false)
    {
        m_columns << m_k.column(field);
        m_values << du::textvalue(asStored ? value : storedform(value));
    }

    // The file column facing map row r, when it holds a value for this record.
    bool column(int row, int maxColumn, int &column)
    {
        column = m_fileCol.value(row);
        return column >= 1 && column <= maxColumn && column <= m_rs.FieldCount();
    }

    void itemFields()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const int rows = m_run.fieldNumbers.size();
        for (int r = 1; r <= 23 && r < rows; ++r) {
            int field = m_fieldNo.value(r);
            if (r >= 20)
                field = field == 43 ? 12 : field - 31;
            int col = 0;
            if (!column(r, INT_MAX, col) || field < 1 || field >= 37)
                continue;
            QString value = cellValue(m_rs, col);
            if (r <= 10 && m_run.reverseField > 0 && field == m_run.reverseField)
                value = reversename(value);
            if (r >= 20) {
                if (field == 12) {
                    // Who holds it decides its status; the change is stamped.
                    set(7, value.isEmpty() ? QStringLiteral("NEW") : QStringLiteral("OUT"), true);
                    set(13, stampdate(now), true);
                    set(14, stamptime(now), true);
                } else if (field == 9 || field == 10) {
                    value = importdate(value, m_run.swapDates);
                }
            }
            set(field, value);
            m_yield();
        }
    }

    void personFields()
    {
        static const int userFields[] = {1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
        // Users: the field list's rows reach userfield19; locations locfield17.
        const int last = m_k.number == 1 ? 19 : 17;
        for (int r = 1; r < m_run.fieldNumbers.size(); ++r) {
            const int field = m_k.number == 1 ? (r <= 17 ? userFields[r - 1] : last + 1) : r;
            if (field > last)
                break;
            int col = 0;
            if (column(r, 36, col))
                set(field, cellValue(m_rs, col));
            m_yield();
        }
    }

    // One record: made when its id is new, then its mapped fields written.
    bool record()
    {
        const QString id = recordId();
        if (id.isEmpty())
            return false;
        if (lookingUp())
            return lookup(id);
        m_columns.clear();
        m_values.clear();
        if (m_k.number == 0)
            itemFields();
        else
            personFields();
        if (!exists(id)) {
            // A new id: one row with its values (a new item's notes empty
            // unless the file maps them).
            if (m_k.number == 0 && !m_columns.contains(QLatin1String("itemfield36"))) {
                m_columns << QStringLiteral("itemfield36");
                m_values << du::textvalue();
            }
            m_columns.prepend(m_k.idColumn());
            m_values.prepend(id);
            exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(m_k.tableName(), m_columns.join(QStringLiteral(", ")),
                          QStringList(m_columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                 m_values);
        } else if (!m_columns.isEmpty()) {
            QStringList sets;
            for (const QString &c : std::as_const(m_columns))
                sets << c + QStringLiteral(" = ?");
            m_values << id;
            exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                     .arg(m_k.tableName(), sets.join(QStringLiteral(", ")), m_k.idColumn()),
                 m_values);
        }
        return true;
    }

    // The id goes to the online lookup, which makes the item when it is
    // missing, fills it from the reply and stores the cover under the id;
    // the file's other columns are not read.
    bool lookup(const QString &id)
    {
        onscreen = 0;
        ifield = id;
        const bool answered = ilookup(id, 0);
        onscreen = 1;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        m_offline = !answered;
        return answered;
    }

    const savekinds::Kind &m_k;
    const ImportRun &m_run;
    CSVRecordSet &m_rs;
    du::DbHandle m_db;
    bool m_offline = false;
    int m_record = 0;
    bool m_numbered = false;
    int m_written = 0;
    QList<int> m_fieldNo, m_fileCol;
    QStringList m_columns;
    QVariantList m_values;
    Yield m_yield;
};

// The file checks before anything is opened; false after a message.
bool readable(const ImportRun &run)
{
    const QFileInfo chosen(run.chosenFile);
    if (run.chosenFile.trimmed().isEmpty() || !chosen.isFile() || !QFileInfo(run.readFile).isFile()) {
        ui::msgbox(QStringLiteral("Import cancelled no file chosen"));
        return false;
    }
    if (!chosen.isReadable() || !QFileInfo(run.readFile).isReadable()) {
        ui::msgbox(QStringLiteral("The file \"%1\" could not be read. %2").arg(chosen.fileName(), kNothing));
        return false;
    }
    if (binaryFile(run.chosenFile) || binaryFile(run.readFile)) {
        ui::msgbox(QStringLiteral("\"%1\" is not a text file. %2").arg(chosen.fileName(), kNothing));
        return false;
    }
    if (QFileInfo(run.readFile).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0) {
        ui::msgbox(QStringLiteral("Only files ending in \".csv\" are read as comma separated, and \"%1\" does not "
                                  "(choose \"Tab Seperated\" for a tab separated file). %2")
                       .arg(chosen.fileName(), kNothing));
        return false;
    }
    return true;
}

} // namespace

QString reversename(const QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '));
    const int n = words.size();
    const QString last = words.last();
    const QString second = n >= 2 ? words.at(n - 2) : QString();
    const QString third = n >= 3 ? words.at(n - 3) : QString();
    const auto particle = [](const QString &w) {
        for (const char *p : {"Du", "Von", "Da", "Le", "La", "De", "Van"})
            if (w.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QStringList surname;
    if (!second.isEmpty() && second.at(0).unicode() >= 'a' && second.at(0).unicode() <= 'z')
        surname = {second, last};
    else if (n >= 3 && particle(third))
        surname = {third, second, last};
    else if (particle(second))
        surname = {second, last};
    else
        surname = {last};
    const QString family = surname.join(QLatin1Char(' '));
    const int given = qMax(0, static_cast<int>(name.size() - family.size()));
    return family + QStringLiteral(", ") + name.left(given);
}

QString importdate(const QString &seconds, bool swap)
{
    // An empty cell is no date (not the scale's first day, 1 January 1904).
    if (seconds == QLatin1String("0") || seconds.trimmed().isEmpty())
        return {};
    double n = seconds.trimmed().toDouble();
    if (n < 0)
        n = 2147483647.0 - n - 95385600.0;
    const QDateTime moment = QDateTime(QDate(1904, 1, 1), QTime(0, 0)).addSecs(static_cast<qint64>(n));
    QString text = stampdate(moment);
    if (swap) {
        const QStringList parts = text.split(QLatin1Char('/'));
        text = parts.value(1) + QLatin1Char('/') + parts.value(0) + QLatin1Char('/') + parts.value(2);
    }
    return text;
}

ImportResult dbimport2(const QString &kind, const ImportRun &run)
{
    ImportResult result;
    // The run lets the window redraw while it works: an Import pressed
    // meanwhile returns at once.
    static bool running = false;
    if (running)
        return result;
    const savekinds::Kind *k = savekinds::bytable(kind);
    if (!k || !readable(run))
        return result;
    const bulk::Running done(running);
    CSVRecordSet rs(run.readFile);
    datastore::import = 1;
    ui::service().progressShow(QStringLiteral("Importing In Progress..."));
    Importer importer(*k, run, rs);
    QString failure;
    try {
        importer.open();
        result = importer.walk();
        if (importer.db() && importer.db()->inTransaction() && !du::endtransaction(importer.db(), true))
            throw Stop{importer.db()->ErrorMessage()};
        result.committed = true;
    } catch (const Stop &stop) {
        failure = stop.why;
    } catch (...) {
        failure = QStringLiteral("an unexpected error stopped it.");
    }
    // The own server has kept each record as it went.
    const bool kept = importer.db() && !importer.db()->inTransaction() && importer.written() > 0;
    if (!result.committed) {
        if (importer.db())
            du::endtransaction(importer.db(), false);
        result = ImportResult{};
    }
    du::dbclose(importer.db());
    rs.Close();
    ui::service().progressClose();

    if (!result.committed) {
        if (kept)
            ui::msgbox(QStringLiteral("The import stopped. %1 The %2 records before it were kept.")
                           .arg(failure)
                           .arg(importer.written()));
        else
            ui::msgbox(QStringLiteral("The import stopped. %1 %2").arg(failure, kNothing));
        // The counter in the database went back with the records: read it
        // again so the next automatic id is not one past a number never used.
        if (importer.numbered())
            getserialnumber(QLatin1String(k->counter));
    } else if (importer.offline()) {
        // The lookup has said why; the items answered before it stay.
    } else if (result.read == 0) {
        ui::msgbox(QStringLiteral("No records could be read from \"%1\". %2")
                       .arg(QFileInfo(run.chosenFile).fileName(), kNothing));
    } else if (datastore::import == 2) {
        ui::msgbox(QStringLiteral("Duplicated id numbers were found. Could not update some records."));
    }
    datastore::import = 0;
    k->count() = dbcount(kind);
    return result;
}

} // namespace datastore
