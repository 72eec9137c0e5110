#include "records/stockcount.h"

#include "db/csvrecordset.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "records/bulkrun.h"
#include "records/count.h"
#include "records/datastore.h"
#include "records/lookuputil.h"
#include "records/openlayout.h"
#include "state/numbertext.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <climits>

namespace datastore {

namespace du = databaseutils;

namespace {

const QString kNothing = QStringLiteral("Nothing was changed.");

// Every row the count looks at is looked at through here first.
QString firstField(const CSVRecordSet &rs)
{
    bulk::refuseOverlong(rs);
    const CSVFieldPtr f = rs.IdxField(1);
    return f ? bulk::storedId(f->StringValue()) : QString();
}

bool isDel(const QString &text) { return text.compare(QLatin1String("del"), Qt::CaseInsensitive) == 0; }

// A short number text of a count run (one to three characters).
bool shortNumber(const QString &text, double &value)
{
    if (text.isEmpty() || text.size() > 3)
        return false;
    bool ok = false;
    value = bulk::numberOf(text, &ok);
    return ok;
}

// The first row after an id that starts its count: a short number below
// 100, or "del" (a count of 0).
bool countRow(const QString &text)
{
    if (isDel(text))
        return true;
    double v = 0;
    return shortNumber(text, v) && v < 100;
}

// A number made whole toward zero; one past the 64-bit range holds at its
// end (and is then refused as too large), NaN reads 0.
qint64 whole(double v) { return numbertext::wholeNumber<qint64>(v); }

QString quantityText(double v)
{
    return lookuputil::plainNumber(v);
}

class Counter {
public:
    Counter(bool add, CSVRecordSet &rs, bulk::Unit &unit) : m_add(add), m_rs(rs), m_unit(unit) {}

    void walk(StockCountOutcome &out)
    {
        int interval = 0;
        while (!m_rs.atEOF()) {
            const QString id = firstField(m_rs);
            if (id.isEmpty()) {
                // A blank line is no scan.
                m_rs.MoveNext();
                m_yield();
                continue;
            }
            m_line = m_rs.RecordIndex + 1;
            if (isDel(id)) {
                // "del" where an id stands cancels the scan after it and is
                // never an id itself, whatever follows it: a user scans it
                // to take back a scan, and an item called "del" is never
                // meant.
                m_rs.MoveNext();
                if (!m_rs.atEOF())
                    m_rs.MoveNext();
                m_yield();
                continue;
            }
            qint64 count = 1;
            if (m_rs.FieldCount() == 2) {
                const CSVFieldPtr second = m_rs.IdxField(2);
                count = checked(whole(bulk::numberOf(second ? second->StringValue() : QString())), id);
                if (count == 0)
                    count = 1;
            } else {
                m_rs.MoveNext();
                if (m_rs.atEOF()) {
                    count = 1;
                } else if (countRow(firstField(m_rs))) {
                    count = countRun(id);
                } else {
                    m_rs.MovePrevious();
                    count = 1;
                }
            }
            if (id != QLatin1String("*****")) {
                item(id, count, out);
                ++out.handled;
                ++interval;
            }
            if (bulk::controlHeld()) {
                out.cancelled = true;
                return;
            }
            if (interval >= 50) {
                interval = 0;
                ui::service().progressSetCaption(QStringLiteral("Quantity Updating In Progress...\rNow importing %1 %2")
                                                     .arg(init::data1title)
                                                     .arg(out.handled));
            }
            m_rs.MoveNext();
            m_yield();
        }
        bulk::refuseUnread(m_rs);
    }

    int line() const { return m_line; }

private:
    qint64 checked(qint64 count, const QString &id) const
    {
        if (count > INT_MAX || count < INT_MIN)
            throw bulk::Stop{QStringLiteral("Line %1 of the file: the count of \"%2\" is too large.").arg(m_line).arg(id)};
        return count;
    }

    // The count rows after a one-field id: the first gives the count, each
    // later short number its next digits, "del" sets it back to 0. The row
    // that ends the run is read again as the next id.
    qint64 countRun(const QString &id)
    {
        const QString first = firstField(m_rs);
        double v = 0;
        qint64 count = isDel(first) ? 0 : whole((shortNumber(first, v), v));
        for (;;) {
            m_rs.MoveNext();
            if (m_rs.atEOF())
                return count;
            const QString text = firstField(m_rs);
            if (isDel(text)) {
                count = 0;
            } else if (text.isEmpty()) {
                // A blank line inside the run changes nothing.
            } else if (shortNumber(text, v)) {
                count = checked(count * 10 + whole(v), id);
            } else {
                m_rs.MovePrevious();
                return count;
            }
            m_yield();
        }
    }

    void item(const QString &id, qint64 count, StockCountOutcome &out)
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QString date = stampdate(now), time = stamptime(now);
        const QString refused = QStringLiteral("Line %1 of the file: the database refused the %2 \"%3\".")
                                    .arg(m_line)
                                    .arg(init::data1title, id);
        // The item's row is read under its lock: a booking at another
        // station changes its units in stock, and a count worked out from
        // what was stored before that booking committed would write over
        // the booking's units. MariaDB reads it with a locking read (the
        // last committed units, whatever the session's isolation); another
        // server behind ODBC takes the row with an update that changes
        // nothing first, as the booking engine does.
        const du::DbHandle &db = m_unit.db();
        const bool lockingRead =
            db->serverType() == 1 || (db->serverType() == 2 && du::dialectOf(db) == du::SqlDialect::MySql);
        if (db->serverType() == 2 && !lockingRead)
            m_unit.exec(QStringLiteral("UPDATE items SET itemfield0 = itemfield0 WHERE itemfield0 = ?"), {id}, refused);
        const du::RecordSetPtr rs = m_unit.select(QStringLiteral("SELECT itemfield29 FROM items WHERE itemfield0 = ?") +
                                                      (lockingRead ? QStringLiteral(" FOR UPDATE") : QString()),
                                                  {id});
        // A row another station kept held is no new item to add.
        if (!rs && db->HeldRows())
            throw bulk::Stop{db->ErrorMessage(), true};
        const bool known = rs && !rs->atEOF();
        if (known) {
            const du::FieldPtr f = rs->IdxField(1);
            const double stored = bulk::storedQuantity(f ? f->StringValue() : QString());
            rs->Close();
            const double quantity = m_add ? stored + double(count) : stored - double(count);
            m_unit.exec(QStringLiteral("UPDATE items SET itemfield13 = ?, itemfield14 = ?, itemfield29 = ?, "
                                       "itemfield30 = ? WHERE itemfield0 = ?"),
                        {du::textvalue(date), du::textvalue(time), quantityText(quantity), QStringLiteral("M"), id},
                        refused);
            return;
        }
        if (rs)
            rs->Close();
        const QString quantity = m_add ? QString::number(count) : QStringLiteral("0");
        // A new item counted more than once is marked as counted.
        if (m_add && count > 1)
            m_unit.exec(QStringLiteral("INSERT INTO items (itemfield0, itemfield7, itemfield13, itemfield14, "
                                       "itemfield29, itemfield30, itemfield36) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {id, QStringLiteral("NEW"), du::textvalue(date), du::textvalue(time), quantity,
                         QStringLiteral("M"), du::textvalue()},
                        refused);
        else
            m_unit.exec(QStringLiteral("INSERT INTO items (itemfield0, itemfield7, itemfield13, itemfield14, "
                                       "itemfield29, itemfield36) VALUES (?, ?, ?, ?, ?, ?)"),
                        {id, QStringLiteral("NEW"), du::textvalue(date), du::textvalue(time), quantity,
                         du::textvalue()},
                        refused);
        ++out.created;
    }

    const bool m_add;
    CSVRecordSet &m_rs;
    bulk::Unit &m_unit;
    bulk::Yield m_yield;
    int m_line = 0;
};

StockCountOutcome run(bool add, const QString &file, int mode)
{
    StockCountOutcome out;
    // The run lets the window redraw while it works: a second count asked
    // for meanwhile returns at once.
    static bool running = false;
    if (running)
        return out;
    const QString path = bulk::chosenScanFile(file, mode);
    if (path.isEmpty())
        return out;
    out.started = true;
    if (!QFileInfo(path).isReadable()) {
        ui::msgbox(QStringLiteral("The file \"%1\" could not be read. %2").arg(QFileInfo(path).fileName(), kNothing));
        return out;
    }
    if (bulk::binaryFile(path)) {
        ui::msgbox(QStringLiteral("\"%1\" is not a text file. %2").arg(QFileInfo(path).fileName(), kNothing));
        return out;
    }
    const bulk::Running done(running, true);

    bulk::repairLastLine(path);
    CSVRecordSet rs(path, CSVRecordSet::anyName, bulk::kRecordLimit);
    datastore::import = 1;
    ui::service().progressShow(QStringLiteral("Quantity Importing In Progress..."));
    bulk::Unit unit(init::dbNames.itemsbase);
    Counter counter(add, rs, unit);
    QString failure;
    bool held = false;
    try {
        unit.open();
        counter.walk(out);
        unit.commit();
        out.committed = true;
    } catch (const bulk::Stop &stop) {
        failure = stop.why;
        held = stop.held;
    } catch (...) {
        failure = QStringLiteral("an unexpected error stopped it.");
    }
    const bool kept = !unit.transactional();
    unit.close();
    rs.Close();
    ui::service().progressClose();
    if (!out.committed) {
        if (held && !kept)
            ui::msgbox(failure);
        else if (kept && out.handled > 0)
            ui::msgbox(QStringLiteral("The stock count stopped. %1 The %2 counted before it (%3) were kept.")
                           .arg(failure, init::data1title)
                           .arg(out.handled));
        else
            ui::msgbox(QStringLiteral("The stock count stopped. %1 %2").arg(failure, kNothing));
        if (!kept)
            out.handled = out.created = 0;
    } else if (out.cancelled) {
        // The rows counted before the Control key are stored: said, so that
        // a count stopped half-way is not taken for one that changed nothing.
        ui::msgbox(QStringLiteral("Import cancelled. The %1 counted before it (%2) were kept.")
                       .arg(init::data1title)
                       .arg(out.handled));
    }
    // The count as the record list's filter flag on the editor's layout
    // says (an import runs from a menu or a window, never inside a listing
    // or a print, so that is the layout the engine works on meanwhile).
    init::numitems = dbcount(QStringLiteral("items"));
    return out;
}

} // namespace

StockCountOutcome updatecounts(const QString &file, int mode) { return run(true, file, mode); }
StockCountOutcome removecounts(const QString &file, int mode) { return run(false, file, mode); }

} // namespace datastore
