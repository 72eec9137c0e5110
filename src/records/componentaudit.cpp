/*
 * Compares scanned kits with their component lists and, in the counting mode, takes missing parts
 * out of stock. The run opens the scan file and two databases, and the Auditor walks the file
 * section by section, adding text lines to the outcome. Quantities change through the items unit
 * during the walk but are committed only after it has ended. Trouble on the way is thrown as a
 * bulk::Stop and caught in the run, which closes everything, tells the user and hands back an
 * outcome without lines.
 */
#include "records/componentaudit.h"

#include "db/csvrecordset.h"
#include "db/databaseutils.h"
#include "records/bulkrun.h"
#include "records/datastore.h"
#include "records/lookuputil.h"
#include "state/csvtext.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <vector>

namespace datastore {

namespace du = databaseutils;

namespace {

// Both checks write this one name, so the result of one replaces that of the other.
const QString kResultFile = QStringLiteral("importcomponents.txt");

// Every row the audit looks at is looked at through here first.
QString firstField(const CSVRecordSet &rs)
{
    bulk::refuseOverlong(rs);
    // Columns count from 1. A row without a first column gives an empty id, which the walk skips
    // like a blank line.
    const CSVFieldPtr f = rs.IdxField(1);
    return f ? bulk::storedId(f->StringValue()) : QString();
}

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Tells that an id is there, not how often, which is why the counting check does not use it.
bool holds(const QStringList &ids, const QString &id)
{
    for (const QString &i : ids)
        if (same(i, id))
            return true;
    return false;
}

QString line(const QStringList &fields) { return csvtext::record(fields) + QLatin1Char('\r'); }

// One row of a kit's list. The name keeps its joining comma and is split only when a counted
// Missing line needs its two parts.
struct Entry {
    QString id;
    QString name;
};

// Holds references to the record set and the items unit, so both must outlive it. Items are read
// and changed through the unit, component lists through the separate log handle.
class Auditor {
public:
    Auditor(bool counts, CSVRecordSet &rs, bulk::Unit &items, const du::DbHandle &log)
        : m_counts(counts), m_rs(rs), m_items(items), m_log(log)
    {
    }

    // The rows A, a1, a2, A, B, b1, B make two sections: the inner loop collects a1 and a2 and
    // stops at the second A, and the outer loop's last step moves on to B. A section ends only at
    // its own id: with A's closing row left out, the rows B, b1, B would be read as scans of A.
    void walk(AuditOutcome &out)
    {
        int interval = 0, processed = 0;
        while (!m_rs.atEOF()) {
            const QString id = firstField(m_rs);
            // The numbering row is no item's id: it opens no section.
            if (!id.isEmpty() && id != QLatin1String("*****")) {
                // Taken before the scans move the record set on, so an error anywhere in the
                // section names its opening row.
                m_line = m_rs.RecordIndex + 1;
                const bool known = knownItem(id);
                m_rs.MoveNext();
                QStringList scanned;
                while (!m_rs.atEOF() && !same(firstField(m_rs), id)) {
                    const QString scan = firstField(m_rs);
                    if (!scan.isEmpty() && scan != QLatin1String("*****")) {
                        scanned << scan;
                        ++processed;
                        ++interval;
                    }
                    m_rs.MoveNext();
                    m_yield();
                }
                if (known)
                    out.lines += m_counts ? countedSection(id, scanned) : section(id, scanned);
                else
                    out.lines += missingMaster(id, scanned);
                // The opening row counts as one and the closing row as none: A, a1, a2, A raises
                // the count by 3.
                ++processed;
                ++interval;
            }
            // Tested after the section's lines are added, so no section is reported half read. The
            // run then writes and commits those lines as after a full walk.
            if (bulk::controlHeld()) {
                ui::msgbox(QStringLiteral("Import cancelled"));
                out.cancelled = true;
                return;
            }
            // Looked at between sections only: 120 scans in one section change the caption once,
            // and the interval restarts at 0.
            if (interval >= 50) {
                interval = 0;
                ui::service().progressSetCaption(
                    QStringLiteral("Component Checking In Progress...\rNow importing %1 %2").arg(init::data1title).arg(processed));
            }
            // Past the section's closing row.
            m_rs.MoveNext();
            m_yield();
        }
        bulk::refuseUnread(m_rs);
    }

private:
    // A look-up the database could not answer is no answer: read as "no
    // such master" or "no components" it would list a kit whose parts are
    // gone as complete, or leave the stock of a missing part as it was
    // while the check says it is done. The run stops and says why.
    void readable(const du::RecordSetPtr &rs, const du::DbHandle &db, const QString &what)
    {
        if (rs)
            return;
        const QString why = db ? db->ErrorMessage() : QString();
        // The line number goes in first and the other two texts together in one call, so a "%3"
        // within a scanned id is shown as it is and not taken for a place to fill.
        throw bulk::Stop{QStringLiteral("Line %1 of the file: the database could not read %2.%3")
                             .arg(m_line)
                             .arg(what, why.isEmpty() ? QString() : QStringLiteral(" (") + why + QStringLiteral(")"))};
    }

    // A failed look-up never comes out as false, because readable throws before the record set is
    // used.
    bool knownItem(const QString &id)
    {
        const du::RecordSetPtr rs = m_items.select(QStringLiteral("SELECT itemfield0 FROM items WHERE itemfield0 = ?"), {id});
        readable(rs, m_items.db(), QStringLiteral("the %1 \"%2\"").arg(init::data1title, id));
        const bool found = !rs->atEOF();
        if (rs)
            rs->Close();
        return found;
    }

    // A part attached twice appears twice, which the counting check relies on. A row without an id
    // is dropped, as no scan could match it.
    std::vector<Entry> components(const QString &master)
    {
        std::vector<Entry> list;
        const du::RecordSetPtr rs = du::datasqlselect(
            m_log, QStringLiteral("SELECT itemid, itename FROM complist WHERE masteritemid = ?"), {master});
        readable(rs, m_log, QStringLiteral("the component list of \"%1\"").arg(master));
        for (; !rs->atEOF(); rs->MoveNext()) {
            const du::FieldPtr id = rs->IdxField(1), name = rs->IdxField(2);
            if (id && !id->StringValue().isEmpty())
                list.push_back({id->StringValue(), name ? name->StringValue() : QString()});
        }
        if (rs)
            rs->Close();
        return list;
    }

    // Compares by presence alone: with a1 listed twice and scanned once, the kit is complete. An
    // extra id scanned twice does give two lines.
    QString section(const QString &master, const QStringList &scanned)
    {
        const std::vector<Entry> list = components(master);
        QStringList ids;
        for (const Entry &e : list)
            ids << e.id;
        QString lines;
        for (const QString &c : std::as_const(ids))
            if (!holds(scanned, c))
                lines += line({master, c, QStringLiteral("Missing")});
        for (const QString &s : scanned)
            if (!holds(ids, s))
                lines += line({master, s, QStringLiteral("Extra")});
        // No difference means complete, which also holds for a kit with an empty list and no
        // scans.
        if (lines.isEmpty())
            lines = line({master, QString(), QStringLiteral("Complete")});
        return lines;
    }

    // Pairs each list entry with a scan not used before. With a1 listed twice and scanned once,
    // the first entry takes the scan and the second gives a Missing line and goes to lowerStock.
    // Scans left over give no line here, unlike in the plain check.
    QString countedSection(const QString &master, const QStringList &scanned)
    {
        std::vector<bool> taken(scanned.size(), false);
        QString lines;
        for (const Entry &e : components(master)) {
            bool found = false;
            for (qsizetype i = 0; i < scanned.size() && !found; ++i)
                if (!taken[i] && same(scanned[i], e.id))
                    taken[i] = found = true;
            if (found)
                continue;
            // The stored name is "first,second": its two parts are two
            // fields. A description may hold commas of its own; the joining
            // comma is the last one.
            const qsizetype comma = e.name.lastIndexOf(QLatin1Char(','));
            // "Drill, 18V,Blue" has its last comma at position 10 and splits into "Drill, 18V" and
            // "Blue". A name without a comma goes whole into the first field.
            const QString first = comma < 0 ? e.name : e.name.left(comma);
            const QString second = comma < 0 ? QString() : e.name.mid(comma + 1);
            lines += line({master, e.id, QStringLiteral("1"), first, second, QStringLiteral("Missing")});
            lowerStock(e.id);
        }
        if (lines.isEmpty())
            lines = line({master, QString(), QStringLiteral("0"), QStringLiteral("Complete")});
        return lines;
    }

    // Asks for no component list and touches no stock in either mode.
    QString missingMaster(const QString &id, const QStringList &scanned)
    {
        QString lines = m_counts ? line({id, QString(), QStringLiteral("0"), QStringLiteral("Master Missing")})
                                 : line({id, QString(), QStringLiteral("Master Missing")});
        for (const QString &s : scanned)
            lines += m_counts ? line({id, s, QStringLiteral("-1"), QStringLiteral("Extra")})
                              : line({id, s, QStringLiteral("Extra")});
        return lines;
    }

    // Reads and writes through the same unit, so a part missing twice goes down in two steps: from
    // 3 to 2, then from 2 to 1.
    void lowerStock(const QString &id)
    {
        const du::RecordSetPtr rs = m_items.select(QStringLiteral("SELECT itemfield29 FROM items WHERE itemfield0 = ?"), {id});
        readable(rs, m_items.db(), QStringLiteral("the stock of the %1 \"%2\"").arg(init::data1title, id));
        if (rs->atEOF()) {
            // An item no longer there has no stock to lower.
            rs->Close();
            return;
        }
        const du::FieldPtr f = rs->IdxField(1);
        const double stored = bulk::storedQuantity(f ? f->StringValue() : QString());
        rs->Close();
        // A part with no unit in store (all of it out on loan, or found
        // missing before) has none to take away: its loan took it out of
        // store already, and lowered again it would stand below nothing,
        // so that it came back from the loan as none on the shelf.
        if (stored <= 0)
            return;
        // The lower bound matters for fractions: 0.5 less 1 is stored as 0, not as -0.5.
        m_items.exec(QStringLiteral("UPDATE items SET itemfield29 = ? WHERE itemfield0 = ?"),
                     {lookuputil::plainNumber(std::max(stored - 1, 0.0)), id},
                     QStringLiteral("Line %1 of the file: the database refused the %2 \"%3\".")
                         .arg(m_line)
                         .arg(init::data1title, id));
    }

    const bool m_counts;
    CSVRecordSet &m_rs;
    bulk::Unit &m_items;
    du::DbHandle m_log;
    bulk::Yield m_yield;
    int m_line = 0;
};

AuditOutcome run(bool counts, const QString &file, int mode)
{
    AuditOutcome out;
    // One flag for both checks, as they share this function: a call made while either is under way
    // gets an outcome with started false.
    static bool running = false;
    if (running)
        return out;
    const QString path = bulk::chosenScanFile(file, mode);
    if (path.isEmpty())
        return out;
    out.started = true;
    const QString nothing = counts ? QStringLiteral("Nothing was changed.") : QStringLiteral("Nothing was checked.");
    if (!QFileInfo(path).isReadable() || bulk::binaryFile(path)) {
        ui::msgbox(QStringLiteral("\"%1\" is not a readable text file. %2").arg(QFileInfo(path).fileName(), nothing));
        return out;
    }
    const bulk::Running done(running, true);

    bulk::repairLastLine(path);
    CSVRecordSet rs(path, CSVRecordSet::anyName, bulk::kRecordLimit);
    datastore::import = 1;
    ui::service().progressShow(QStringLiteral("Component Checking In Progress..."));
    bulk::Unit items(init::dbNames.itemsbase);
    const du::DbHandle log = du::dbopen(init::dbNames.logbase);
    Auditor auditor(counts, rs, items, log);
    const QString result = bulk::supportFile(kResultFile);
    QString failure;
    bool held = false;
    bool written = false;
    try {
        items.open();
        // A null handle is reported from inside the try block, so that this failure takes the same
        // closing steps and message as the others.
        if (!log)
            throw bulk::Stop{QStringLiteral("The database of the component lists could not be opened.")};
        auditor.walk(out);
        if (!out.lines.isEmpty()) {
            // The result and the quantities go together.
            QSaveFile f(result);
            // QSaveFile keeps the new text apart until its own commit, so a stop before that
            // leaves an earlier result file as it was.
            if (result.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(out.lines.toUtf8()) < 0)
                throw bulk::Stop{QStringLiteral("The result file \"%1\" could not be written.").arg(kResultFile)};
            items.commit();
            if (!f.commit())
                throw bulk::Stop{QStringLiteral("The result file \"%1\" could not be written.").arg(kResultFile)};
            written = true;
        } else {
            items.commit();
        }
    } catch (const bulk::Stop &stop) {
        failure = stop.why;
        held = stop.held;
    } catch (...) {
        failure = QStringLiteral("an unexpected error stopped it.");
    }
    const bool kept = !items.transactional();
    // Reached after success and failure alike, as the catch clauses only note what happened.
    // Everything is closed before a message box waits for the user.
    items.close();
    du::dbclose(log);
    rs.Close();
    ui::service().progressClose();
    if (!failure.isEmpty()) {
        // Rows another station held undid the whole check: the database
        // layer's sentence says already that nothing was stored.
        if (held && !kept)
            ui::msgbox(failure);
        else
            ui::msgbox(QStringLiteral("The component check stopped. %1 %2").arg(failure, nothing));
        // Lines found before the failure are dropped, so the caller has no result to list, though
        // started stays true.
        out.lines.clear();
        return out;
    }
    if (written) {
        out.resultFile = result;
        out.layout = counts ? QStringLiteral("MissingList2") : QStringLiteral("MissingList");
    }
    return out;
}

} // namespace

// The plain check changes no quantity; only the counting one below reaches lowerStock.
AuditOutcome checkcomponents(const QString &file, int mode) { return run(false, file, mode); }
AuditOutcome checkcomponents2(const QString &file, int mode) { return run(true, file, mode); }

} // namespace datastore
