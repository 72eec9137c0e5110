#include "startpages/delete.h"
#include "ui/uiservice.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/quiet.h"
#include "db/schema.h"
#include "uitable/kinds.h"
#include "mainwindow/mainwindow.h"
#include "prefs/prefs.h"
#include "records/datastore.h"
#include "records/deposit.h"
#include "records/savekinds.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <optional>

namespace startpages {

using namespace datastore;

namespace du = databaseutils;
using savekinds::Kind;

namespace {

struct StatementFailed {};

// Set while a caller says held rows itself (see dbdelete): their refusal
// is logged, not shown; every other refusal is shown as before.
bool heldSaidByCaller = false;

void exec(const du::DbHandle &db, const QString &sql, const QVariantList &values = {})
{
    if (!heldSaidByCaller) {
        if (!du::datasqlexecute(db, sql, values))
            throw StatementFailed();
        return;
    }
    const bool quietAlready = du::Quiet::active();
    QString refusal;
    bool ok = false;
    {
        const du::Quiet quiet;
        ok = du::datasqlexecute(db, sql, values, &refusal);
    }
    if (ok)
        return;
    if (!db->HeldRows()) {
        if (quietAlready)
            qWarning().noquote() << refusal;
        else
            ui::msgbox(refusal);
    }
    throw StatementFailed();
}

// The history rows that refer to one record of a kind (table, column).
QList<QPair<QString, QString>> linkedRows(const Kind &k)
{
    if (k.number == 0)
        return {{"log", "itemid"}, {"curlist", "itemid"}, {"complist", "masteritemid"}};
    if (k.number == 1)
        return {{"log", "userid"}};
    return {{"loclist", "locid"}};
}

// The other kinds whose pictures live in the same table of the same
// database as this kind's.
QList<const Kind *> sharingPictures(const Kind &k)
{
    QList<const Kind *> out;
    for (const Kind *o : {&savekinds::Items, &savekinds::Users, &savekinds::Locations}) {
        if (o != &k && o->base() == k.base() && du::picturetablename(o->number) == du::picturetablename(k.number))
            out << o;
    }
    return out;
}

// "AND ID NOT IN (...)" for the ids that another kind sharing the picture
// table still holds.
QString keepOthersPictures(const Kind &k)
{
    QString sql;
    for (const Kind *o : sharingPictures(k))
        sql += QStringLiteral(" AND ID NOT IN (SELECT %1 FROM %2)").arg(o->idColumn(), o->tableName());
    return sql;
}

bool recordExists(const du::DbHandle &db, const Kind &k, const QString &id)
{
    du::RecordSetPtr rs =
        du::datasqlselect(db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(k.idColumn(), k.tableName()), {id});
    const bool found = rs && !rs->atEOF();
    if (rs)
        rs->Close();
    return found;
}

// Keeps or undoes the deletion. The records database is kept first: a
// delete it cannot keep (its file read by another program until the wait
// for it ends) then takes nothing from the history either, and the user is
// told, with the database's reason, that the record stays. The history's
// rows follow a record that went. True when the records went.
bool endTransactions(const du::DbHandle &records, const du::DbHandle &log, bool ok, const QString &what)
{
    const bool separate = log && log != records;
    if (!ok) {
        if (separate)
            du::endtransaction(log, false);
        du::endtransaction(records, false);
        return false;
    }
    if (!du::endtransaction(records, true)) {
        const QString reason = records->ErrorMessage();
        if (separate)
            du::endtransaction(log, false);
        ui::msgbox(what + QStringLiteral(" not deleted: ") + reason);
        return false;
    }
    if (separate && !du::endtransaction(log, true))
        ui::msgbox(QStringLiteral("The linked lists and log could not be changed: ") + log->ErrorMessage());
    return true;
}

// Runs the statements of one deletion as one unit over the records database
// and, when given, the history database: all are kept or none. Closes both
// handles. True when the records went; `what` names them in a message
// ("The item "I1" was"). The program's own server has no transactions: it
// runs each statement as it comes, so there the statements run one by one.
template <typename Statements>
bool runDeletion(du::DbHandle &db, du::DbHandle &log, const QString &what, Statements statements, bool &held)
{
    const bool units = db->serverType() != 3;
    bool ok = !units || (db->BeginTransaction() && (!log || log == db || log->BeginTransaction()));
    try {
        if (!ok)
            throw StatementFailed();
        statements();
    } catch (const StatementFailed &) {
        ok = false;
        held = db->HeldRows() || (log && log->HeldRows());
    }
    if (units)
        ok = endTransactions(db, log, ok, what);
    if (log != db)
        du::dbclose(log);
    du::dbclose(db);
    log.reset();
    db.reset();
    return ok;
}

// Takes, inside the deletion's unit of work, the locks a booking of the
// record takes, so a booking another station is making is either done
// before the loans are counted or waits until the deletion is: the
// items' file and then the history's on SQLite (in a booking's order), the
// item's or the user's row on a server (an update that changes nothing
// takes that row's write lock on MariaDB and on any server behind ODBC, and
// a row another station holds is given up on as every statement's is). A
// booking holds its user's row from before it writes the loan, and a
// booking that comes after finds the user gone. A user's loans on MariaDB
// are read with a locking read as well, which holds back a new loan of that
// user's until the deletion is kept or undone.
// Without an id every row of the kind is taken, for emptying it.
void holdLoans(const Kind &k, const du::DbHandle &db, const du::DbHandle &log, const std::optional<QString> &id)
{
    const int type = db->serverType();
    const bool item = k.number == 0;
    if (type == 0) {
        // A user's file too, which a deposit takes first (before the
        // history's) to change the balance.
        exec(db, QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(k.tableName()));
        exec(log, QStringLiteral("DELETE FROM curlist WHERE 1 = 0"));
    } else if (type == 1 || type == 2) {
        const QString update = QStringLiteral("UPDATE %1 SET %2 = %2").arg(k.tableName(), k.idColumn());
        if (id)
            exec(db, update + QStringLiteral(" WHERE %1 = ?").arg(k.idColumn()), {*id});
        else
            exec(db, update);
    }
}

// The open loans of the item or the user, read in the deletion's unit of
// work after holdLoans. A read that fails leaves its reason in `failure`,
// to be said once the unit is undone.
int openLoans(const Kind &k, const du::DbHandle &log, const QString &id, QString &failure)
{
    const bool item = k.number == 0;
    const QString share = !item && log->serverType() == 1 ? QStringLiteral(" LOCK IN SHARE MODE") : QString();
    du::RecordSetPtr rs = du::datasqlselect(
        log, QStringLiteral("SELECT COUNT(*) FROM curlist WHERE %1 = ?").arg(item ? "itemid" : "userid") + share, {id});
    if (!rs) {
        // Held rows are said by a caller that says them itself.
        if (!(heldSaidByCaller && log->HeldRows()))
            failure = log->ErrorMessage();
        throw StatementFailed();
    }
    const du::FieldPtr n = rs->atEOF() ? du::FieldPtr() : rs->IdxField(1);
    const int loans = n ? n->IntegerValue() : 0;
    rs->Close();
    return loans;
}

// The money the user has on deposit, read in the deletion's unit of work
// after holdLoans, which holds the user's row (or file) as a deposit takes
// it. A read that fails leaves its reason in `failure`.
double depositIn(const Kind &k, const du::DbHandle &db, const QString &id, QString &failure)
{
    const QString share = db->serverType() == 1 ? QStringLiteral(" LOCK IN SHARE MODE") : QString();
    du::RecordSetPtr rs = du::datasqlselect(
        db, QStringLiteral("SELECT userfield24 FROM %1 WHERE %2 = ?").arg(k.tableName(), k.idColumn()) + share, {id});
    if (!rs) {
        if (!(heldSaidByCaller && db->HeldRows()))
            failure = QStringLiteral("The deposit held by ") + id + QStringLiteral(" could not be read: ") +
                      db->ErrorMessage();
        throw StatementFailed();
    }
    const du::FieldPtr f = rs->atEOF() ? du::FieldPtr() : rs->IdxField(1);
    const double held = f ? datastore::deposit::parseBalance(f->StringValue()) : 0.0;
    rs->Close();
    return held;
}

// The items' table as a location deletion's connection names it: the
// locations' own database may hold it; on local files the items' file is
// attached to the connection before its unit begins (attachItems), on
// MariaDB the items' database is named, through ODBC every table lies in
// the one database. (Other servers count before the questions only.)
QString itemsTableOf(const du::DbHandle &db)
{
    if (init::dbNames.itemsbase == savekinds::Locations.base() || db->serverType() == 2)
        return QStringLiteral("items");
    if (db->serverType() == 0)
        return QStringLiteral("deleteitems.items");
    return du::quoteIdentifier(init::dbNames.itemsbase, 1) + QStringLiteral(".items");
}

// Joins the items' file to a location deletion's connection on local files,
// so that its unit reads the items under the same lock a move of an item
// takes. Outside any transaction, as SQLite asks. False, said, when the
// file cannot be joined: nothing is deleted then.
bool attachItems(const du::DbHandle &db)
{
    if (db->serverType() != 0 || init::dbNames.itemsbase == savekinds::Locations.base())
        return true;
    const QString path = du::localdbpath(init::dbNames.itemsbase);
    if (QFileInfo::exists(path) && db->SQLExecute(QStringLiteral("ATTACH DATABASE ? AS deleteitems"), {path}))
        return true;
    ui::msgbox(QStringLiteral("The ") + QLatin1String(savekinds::Locations.noun) +
               QStringLiteral(" was not deleted: the items it may hold could not be read. ") + db->ErrorMessage());
    return false;
}

// The items standing in the location, counted in the deletion's unit of
// work: on local files under the items' file's write lock (a move of an
// item takes it too), on MariaDB with a locking read, which holds back a
// move into the location until the deletion is kept or undone. A count made
// before the questions says nothing of an item moved there from another
// station while they were open. A read that fails leaves its reason in
// `failure`.
int itemsStanding(const du::DbHandle &db, const QString &id, QString &failure)
{
    const int type = db->serverType();
    const QString items = itemsTableOf(db);
    if (type == 0)
        exec(db, QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(items));
    const QString share = type == 1 ? QStringLiteral(" LOCK IN SHARE MODE") : QString();
    du::RecordSetPtr rs = du::datasqlselect(
        db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE itemfield35 = ? AND itemfield0 <> '*****'").arg(items) + share,
        {id});
    if (!rs) {
        if (!(heldSaidByCaller && db->HeldRows()))
            failure = QStringLiteral("The items standing in ") + id + QStringLiteral(" could not be read: ") +
                      db->ErrorMessage();
        throw StatementFailed();
    }
    const du::FieldPtr n = rs->atEOF() ? du::FieldPtr() : rs->IdxField(1);
    const int standing = n ? n->IntegerValue() : 0;
    rs->Close();
    return standing;
}

// Shows the record now at the position, or the main screen when the page's
// kind has no records left.
void followUpPage(const Kind &k, int position)
{
    mainwin::main &w = mainwin::instance();
    auto follow = [&](int page, int count) {
        if (w.TabPanel1()->value() != page)
            return;
        if (count < 1)
            w.TabPanel1()->setValue(init::mainscreen);
        else
            dbgoto(position, k.tableName(), 0);
    };
    follow(5, init::numusers);
    follow(4, init::numitems);
    follow(7, init::numlocations);
}

// The frame both deletions share: for a known kind (its table name) opens
// its database and, for a linked deletion or an item's or a user's, the history database; when `proceed` agrees runs
// `statements` over both as one unit (runDeletion), then on success
// `recount`, saves the preferences and on success `show`. Preferences are
// saved whenever the database was reached, also when a step throws. An id
// names the one record deleted; without one the kind's records go.
template <typename Proceed, typename Statements, typename Recount, typename Show>
Deletion deleteFrom(const QString &kind, int linked, const std::optional<QString> &id, Proceed proceed,
                    Statements statements, Recount recount, Show show)
{
    const Kind *found = savekinds::bytable(kind);
    if (!found)
        return Deletion::NotDeleted;
    const Kind &k = *found;
    du::DbHandle db, log;
    bool reached = false;
    try {
        db = du::dbopen(k.base());
        if (!db)
            return Deletion::NotDeleted;
        reached = true;
        if (!proceed(k, db)) {
            du::dbclose(db);
            init::saveprefs();
            return Deletion::NotDeleted;
        }
        if (linked == 1 || k.number == 0 || k.number == 1) {
            // Without the history database the records still go; their rows stay.
            log = k.base() == init::dbNames.logbase ? db : du::dbopen(init::dbNames.logbase);
        }
        const QString what = id ? QStringLiteral("The %1 \"%2\" was").arg(QLatin1String(k.noun), *id)
                                : QStringLiteral("The %1s were").arg(QLatin1String(k.noun));
        bool held = false;
        const bool ok = runDeletion(db, log, what, [&] { statements(k, db, log); }, held);
        if (ok)
            recount(k);
        init::saveprefs();
        if (ok)
            show(k);
        return ok ? Deletion::Deleted : held ? Deletion::Held : Deletion::NotDeleted;
    } catch (...) {
        if (log && log != db)
            du::dbclose(log);
        du::dbclose(db);
        if (reached)
            init::saveprefs();
        ui::tellCaught("delete");
    }
    return Deletion::NotDeleted;
}

} // namespace

DeleteOutcome dbdelete(const QString &id, const QString &kind, int linked, bool sayHeld)
{
    heldSaidByCaller = !sayHeld;
    const struct Said {
        ~Said() { heldSaidByCaller = false; }
    } said;
    DeleteOutcome outcome;
    QString failure;
    outcome.result = deleteFrom(
        kind, linked, id,
        [&](const Kind &k, const du::DbHandle &db) {
            return recordExists(db, k, id) && (k.number != 2 || attachItems(db));
        },
        [&](const Kind &k, const du::DbHandle &db, const du::DbHandle &log) {
            // The loans are counted again here, where the record goes: a
            // count made before the questions says nothing of a booking
            // made from another station while they were open, and a loan
            // left naming a record that is gone has nothing to book in.
            // Without the history to count in, the record stays.
            if (k.number == 0 || k.number == 1) {
                if (!log)
                    throw StatementFailed();
                holdLoans(k, db, log, id);
                outcome.loans = openLoans(k, log, id, failure);
                if (outcome.loans != 0)
                    throw StatementFailed();
            }
            // So is the user's money on deposit: one taken at another
            // station while the questions were open would go with the
            // record, and nobody could be paid it back.
            if (k.number == 1) {
                outcome.deposit = depositIn(k, db, id, failure);
                if (outcome.deposit > 0)
                    throw StatementFailed();
            }
            // And a location's items: one moved there at another station
            // while the questions were open would name a place that is gone.
            if (k.number == 2 && db->serverType() <= 2) {
                outcome.standing = itemsStanding(db, id, failure);
                if (outcome.standing > 0)
                    throw StatementFailed();
            }
            if (log && linked == 1) {
                for (const auto &[table, column] : linkedRows(k))
                    exec(log, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, column), {id});
            }
            // A deleted user's places in the items' reservation queues go with
            // the user, history kept or not: left behind, the first of them
            // refuses every other user the item, and no cancellation can take
            // it away, as that asks for a user on file.
            if (log && k.number == 1)
                exec(log, QStringLiteral("DELETE FROM reservelist WHERE userid = ?"), {id});
            // So does a deleted item's queue: its holders would wait for it
            // for good, listed with no name on their page, with no
            // cancellation able to take them out (it asks for an item on
            // file), and an item given the same id again would come back
            // reserved by them.
            if (log && k.number == 0)
                exec(log, QStringLiteral("DELETE FROM reservelist WHERE itemid = ?"), {id});
            // A deleted item leaves the kits it was a part of: its row would
            // stay in each kit's list for good, as detaching asks for an item
            // on file, and every audit of the kit would find it missing.
            if (log && k.number == 0)
                exec(log, QStringLiteral("DELETE FROM complist WHERE itemid = ?"), {id});
            exec(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(k.tableName(), k.idColumn()), {id});
            exec(db,
                 QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(du::picturetablename(k.number)) +
                     keepOthersPictures(k),
                 {id});
        },
        [](const Kind &k) {
            int &position = k.position();
            if (position > 0)
                position -= 1;
            if (k.count() > 0)
                k.count() -= 1;
        },
        [](const Kind &k) { followUpPage(k, k.position()); });
    if (!failure.isEmpty())
        ui::msgbox(failure);
    return outcome;
}

DeleteAllOutcome dbdeleteall(const QString &keep, const QString &kind, int linked)
{
    DeleteAllOutcome outcome;
    QStringList holders;
    QHash<QString, double> deposits; // the users kept for their money on deposit
    QSet<QString> loanHolders;       // the ids kept for their loans
    QStringList onDeposit;
    QString failure;
    deleteFrom(
        kind, linked, std::nullopt, [](const Kind &k, const du::DbHandle &db) { return k.number != 2 || attachItems(db); },
        [&](const Kind &k, const du::DbHandle &db, const du::DbHandle &log) {
            // The locations that items stand in keep every location, read
            // where they go, under the lock a move of an item takes: the
            // look before the question says nothing of an item moved into
            // one at another station while it was open.
            if (k.number == 2 && db->serverType() <= 2) {
                const QString items = itemsTableOf(db);
                if (db->serverType() == 0)
                    exec(db, QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(items));
                const QString share = db->serverType() == 1 ? QStringLiteral(" LOCK IN SHARE MODE") : QString();
                du::RecordSetPtr rs = du::datasqlselect(
                    db,
                    QStringLiteral("SELECT DISTINCT l.%1 FROM %2 l, %3 i WHERE i.itemfield35 = l.%1 AND l.%1 <> ? AND "
                                   "i.itemfield0 <> '*****' ORDER BY l.%1")
                            .arg(k.idColumn(), k.tableName(), items) +
                        share,
                    {keep});
                if (!rs) {
                    failure = QStringLiteral("The items standing in the ") + QLatin1String(k.noun) +
                              QStringLiteral("s could not be read, so no ") + QLatin1String(k.noun) +
                              QStringLiteral(" was deleted: ") + db->ErrorMessage();
                    throw StatementFailed();
                }
                for (; !rs->atEOF(); rs->MoveNext())
                    if (const du::FieldPtr f = rs->IdxField(1))
                        outcome.standing << f->StringValue();
                rs->Close();
                if (!outcome.standing.isEmpty())
                    throw StatementFailed();
            }
            // Users who hold items stay, read where the users go, under the
            // locks a booking takes: deleted, their loans would name nobody,
            // with nothing left to book in. (An item's loans go with the
            // items, as the history does.)
            QVariantList kept{keep};
            // Loans that cannot be read keep every user: any of them may
            // hold items. Rows another station held are said as such.
            if (k.number == 1) {
                if (!log) {
                    outcome.loansUnread = true;
                    throw StatementFailed();
                }
                try {
                    holdLoans(k, db, log, std::nullopt);
                } catch (const StatementFailed &) {
                    outcome.loansUnread = !log->HeldRows() && !db->HeldRows();
                    throw;
                }
                const QString share = log->serverType() == 1 ? QStringLiteral(" LOCK IN SHARE MODE") : QString();
                du::RecordSetPtr rs =
                    du::datasqlselect(log, QStringLiteral("SELECT DISTINCT userid FROM curlist") + share);
                if (!rs) {
                    if (log->HeldRows())
                        failure = log->ErrorMessage();
                    else
                        outcome.loansUnread = true;
                    throw StatementFailed();
                }
                for (; !rs->atEOF(); rs->MoveNext())
                    if (const du::FieldPtr f = rs->IdxField(1))
                        holders << f->StringValue();
                rs->Close();
                holders.removeAll(keep);
                for (const QString &h : holders)
                    kept << h;
                loanHolders = QSet<QString>(holders.begin(), holders.end());
            }
            // So do users with money on deposit, read under the lock a
            // deposit takes: the desk holds it for them, and with the
            // record gone nobody could be paid it back.
            if (k.number == 1) {
                const QString share = db->serverType() == 1 ? QStringLiteral(" LOCK IN SHARE MODE") : QString();
                du::RecordSetPtr rs = du::datasqlselect(
                    db, QStringLiteral("SELECT %1, userfield24 FROM %2 WHERE %1 <> ?").arg(k.idColumn(), k.tableName()) +
                            share,
                    {keep});
                if (!rs) {
                    failure = QStringLiteral("The deposits could not be read, so no ") + QLatin1String(k.noun) +
                              QStringLiteral(" was deleted: ") + db->ErrorMessage();
                    throw StatementFailed();
                }
                for (; !rs->atEOF(); rs->MoveNext()) {
                    const du::FieldPtr id = rs->IdxField(1), balance = rs->IdxField(2);
                    const double held = balance ? datastore::deposit::parseBalance(balance->StringValue()) : 0.0;
                    if (id && held > 0) {
                        deposits.insert(id->StringValue(), held);
                        if (!holders.contains(id->StringValue()))
                            kept << id->StringValue();
                    }
                }
                rs->Close();
            }
            const QVariantList held = kept.mid(1);
            // " AND column NOT IN (?, ...)" for the holders' ids, bound after the kept id.
            const auto spare = [&](const QString &column) {
                if (held.isEmpty())
                    return QString();
                return QStringLiteral(" AND %1 NOT IN (").arg(column) +
                       QStringList(held.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
            };
            if (log && linked == 1) {
                QStringList tables;
                for (const auto &row : linkedRows(k))
                    if (!tables.contains(row.first))
                        tables << row.first;
                for (const QString &t : tables) {
                    if (k.number == 1 && !held.isEmpty())
                        exec(log, QStringLiteral("DELETE FROM %1 WHERE 1 = 1").arg(t) + spare(QStringLiteral("userid")), held);
                    else
                        exec(log, QStringLiteral("DELETE FROM %1").arg(t));
                }
            }
            if (log && k.number == 1)
                exec(log, QStringLiteral("DELETE FROM reservelist WHERE userid <> ?") + spare(QStringLiteral("userid")),
                     kept);
            if (log && k.number == 0)
                exec(log, QStringLiteral("DELETE FROM reservelist WHERE itemid <> ?"), {keep});
            // Pictures first, while the records they belong to are still there
            // to tell them from the other kinds' pictures.
            const QString pictures = du::picturetablename(k.number);
            const QString sparePictures = spare(QStringLiteral("ID"));
            if (sharingPictures(k).isEmpty())
                exec(db, QStringLiteral("DELETE FROM %1 WHERE ID <> ?").arg(pictures) + sparePictures, kept);
            else
                exec(db,
                     QStringLiteral("DELETE FROM %1 WHERE ID <> ? AND ID IN (SELECT %2 FROM %3)")
                             .arg(pictures, k.idColumn(), k.tableName()) +
                         keepOthersPictures(k) + sparePictures,
                     kept);
            exec(db,
                 QStringLiteral("DELETE FROM %1 WHERE %2 <> ?").arg(k.tableName(), k.idColumn()) +
                     spare(k.idColumn()),
                 kept);
            // Named are the holders still on file (a loan may name a user
            // gone before).
            if (!held.isEmpty()) {
                du::RecordSetPtr left = du::datasqlselect(
                    db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> ? ORDER BY %1").arg(k.idColumn(), k.tableName()), {keep});
                if (!left)
                    throw StatementFailed();
                holders.clear();
                for (; !left->atEOF(); left->MoveNext())
                    if (const du::FieldPtr f = left->IdxField(1))
                        holders << f->StringValue();
                left->Close();
                // Named for their deposits are those who hold no items.
                QStringList byLoans;
                for (const QString &id : std::as_const(holders)) {
                    if (deposits.contains(id) && !loanHolders.contains(id))
                        onDeposit << id + QStringLiteral(" (") + datastore::deposit::format(deposits.value(id)) +
                                         QLatin1Char(')');
                    else
                        byLoans << id;
                }
                loanHolders = QSet<QString>(byLoans.begin(), byLoans.end());
            }
        },
        [&](const Kind &k) {
            outcome.deleted = true;
            k.position() = 0;
            // The holders still on file are the kind's records now.
            k.count() = int(holders.size());
        },
        [](const Kind &) { mainwin::instance().TabPanel1()->setValue(init::mainscreen); });
    if (!failure.isEmpty())
        ui::msgbox(failure);
    if (outcome.deleted) {
        for (const QString &id : std::as_const(holders))
            if (loanHolders.contains(id))
                outcome.kept << id;
        outcome.onDeposit = onDeposit;
    }
    return outcome;
}

} // namespace startpages

namespace startpages {

namespace {

// The rows of curlist whose column (userid or itemid) holds the id; -1 when
// the log database cannot be read.
int loansBy(const QString &column, const QString &id, const char *who)
{
    du::DbHandle db = du::dbopen(init::dbNames.logbase);
    if (!db)
        return -1;
    int n = -1;
    try {
        du::RecordSetPtr rs =
            du::datasqlselect(db, QStringLiteral("SELECT COUNT(*) FROM curlist WHERE %1 = ?").arg(column), {id});
        if (rs && !rs->atEOF() && rs->IdxField(1))
            n = rs->IdxField(1)->IntegerValue();
        if (rs)
            rs->Close();
    } catch (...) {
        ui::tellCaught(who);
        n = -1;
    }
    du::dbclose(db);
    return n;
}

} // namespace

int currentloans(const QString &userId) { return loansBy(QStringLiteral("userid"), userId, "currentloans"); }

int itemloans(const QString &itemId) { return loansBy(QStringLiteral("itemid"), itemId, "itemloans"); }

int itemsat(const QString &locationId)
{
    du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    if (!db)
        return -1;
    int n = -1;
    try {
        du::RecordSetPtr rs = du::datasqlselect(
            db, QStringLiteral("SELECT COUNT(*) FROM items WHERE itemfield35 = ? AND itemfield0 <> '*****'"), {locationId});
        if (rs && !rs->atEOF() && rs->IdxField(1))
            n = rs->IdxField(1)->IntegerValue();
        if (rs)
            rs->Close();
    } catch (...) {
        ui::tellCaught("itemsat");
        n = -1;
    }
    du::dbclose(db);
    return n;
}

std::optional<QStringList> locationsinuse()
{
    // The places the items name first, then which of them are on file: the
    // two tables may lie in two databases.
    QStringList named;
    {
        du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
        if (!db)
            return std::nullopt;
        du::RecordSetPtr rs = du::datasqlselect(
            db, QStringLiteral("SELECT DISTINCT itemfield35 FROM items WHERE itemfield35 <> '' AND itemfield0 <> '*****'"));
        if (!rs) {
            du::dbclose(db);
            return std::nullopt;
        }
        for (; !rs->atEOF(); rs->MoveNext())
            if (const du::FieldPtr f = rs->IdxField(1))
                named << f->StringValue();
        rs->Close();
        du::dbclose(db);
    }
    QStringList inUse;
    if (named.isEmpty())
        return inUse;
    const Kind &k = savekinds::Locations;
    du::DbHandle db = du::dbopen(k.base());
    if (!db)
        return std::nullopt;
    for (const QString &id : std::as_const(named)) {
        du::RecordSetPtr rs = du::datasqlselect(
            db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? AND %1 <> '*****'").arg(k.idColumn(), k.tableName()), {id});
        if (!rs) {
            du::dbclose(db);
            return std::nullopt;
        }
        if (!rs->atEOF()) {
            const du::FieldPtr f = rs->IdxField(1);
            const QString stored = f ? f->StringValue() : id;
            if (!inUse.contains(stored, Qt::CaseInsensitive))
                inUse << stored;
        }
        rs->Close();
    }
    du::dbclose(db);
    return inUse;
}

std::optional<double> depositheld(const QString &userId)
{
    const Kind &k = savekinds::Users;
    du::DbHandle db = du::dbopen(k.base());
    if (!db)
        return std::nullopt;
    std::optional<double> held;
    try {
        du::RecordSetPtr rs = du::datasqlselect(
            db, QStringLiteral("SELECT userfield24 FROM %1 WHERE %2 = ?").arg(k.tableName(), k.idColumn()), {userId});
        if (rs) {
            held = 0.0;
            if (!rs->atEOF() && rs->IdxField(1))
                held = datastore::deposit::parseBalance(rs->IdxField(1)->StringValue());
            rs->Close();
        } else {
            ui::msgbox(QStringLiteral("The deposit held by ") + userId +
                       QStringLiteral(" could not be read: ") + db->ErrorMessage());
        }
    } catch (...) {
        ui::tellCaught("depositheld");
        held.reset();
    }
    du::dbclose(db);
    return held;
}

} // namespace startpages
