// Record insertion: the record typed on a details page becomes a new row of
// its table, with its picture; when it took the proposed automatic id the
// numbering moves on by one.
//
// The row is written in two statements (an insert that creates it with its
// id, then one update of every column the page gives), each with its values
// bound: page values in the stored text form, the id, the fixed values and
// the stamps exactly. The record count and the current id follow the row:
// they change only once the insert has stored it.
#include "records/datastore.h"
#include "db/quiet.h"
#include "state/yield.h"

#include "state/exceptions.h"
#include "records/recordscreen.h"
#include "prefs/prefs.h"
#include "records/datastorelinks.h"
#include "records/save.h"
#include "records/insertnumbering.h"
#include "records/numbering.h"
#include "records/displaykinds.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QScopeGuard>

namespace datastore {

namespace du = databaseutils;
using recordkinds::RecordKind;

namespace {

struct AddFailed : std::runtime_error {
    AddFailed() : std::runtime_error("the database did not open") {}
};

// The statement's values and assignments, gathered field by field.
struct Assignments {
    QStringList sets;
    QVariantList values;
    const RecordKind &k;

    explicit Assignments(const RecordKind &kind) : k(kind) {}
    void add(int field, const QString &value)
    {
        sets << k.column(field) + QStringLiteral(" = ?");
        values << du::textvalue(value);
        if (QCoreApplication::instance())
            yielding::yield();
    }
    // A value typed on the page, in the stored text form.
    void page(int field, int box) { add(field, storedform(k.text(box))); }
    void page(int field) { page(field, field); }
};

void itemAssignments(Assignments &a, const QString &date, const QString &time, const QString &created)
{
    const RecordKind &k = a.k;
    for (int n = 1; n <= 6; ++n)
        a.page(n);
    a.add(7, QStringLiteral("NEW"));
    for (int n = 9; n <= 12; ++n)
        a.page(n);
    a.add(13, date);
    a.add(14, time);
    a.page(15);
    a.page(16);
    for (int n = 19; n <= 25; ++n)
        a.page(n);
    a.add(28, created);
    const QString quantity = k.text(29);
    if (quantity.isEmpty()) {
        a.add(29, QStringLiteral("1"));
    } else {
        a.add(29, storedform(quantity));
        bool number = false;
        const double units = quantity.trimmed().toDouble(&number);
        if (number && units > 1)
            a.add(30, QStringLiteral("M"));
    }
    for (int n = 31; n <= 35; ++n)
        a.page(n);
    a.page(36);
}

void userAssignments(Assignments &a, const QString &date, const QString &time, const QString &seconds,
                     const QString &created)
{
    for (int n = 1; n <= 9; ++n)
        a.page(n);
    a.add(10, created);
    for (int n = 11; n <= 20; ++n)
        a.page(n);
    a.add(21, date);
    a.add(22, time);
    a.add(23, seconds);
    for (int n = 24; n <= 26; ++n)
        a.page(n);
}

void locationAssignments(Assignments &a, const QString &date, const QString &time, const QString &seconds,
                         const QString &created)
{
    for (int n = 1; n <= 17; ++n)
        a.page(n);
    a.add(18, created);
    a.add(21, date);
    a.add(22, time);
    a.add(23, seconds);
}

// The database refused a row because its key is taken: SQLite's constraint
// code (19, or the extended primary-key and unique codes), MariaDB/MySQL's
// duplicate entry, SQL Server's primary-key and unique-index codes, or the
// Halvex Server's own text.
bool isDuplicateKeyError(const du::DbHandle &db)
{
    if (!db || !db->Error())
        return false;
    switch (db->ErrorCode()) {
    case 19:
    case 1555:
    case 2067:
    case 1062:
    case 2627:
    case 2601:
        return true;
    default:
        return db->ErrorMessage() == QLatin1String("Insert failed: primary key violation");
    }
}

// The id a new record is stored under. The page was offered the next
// automatic id when New was pressed; another station sharing the database
// may have stored a record under that number since. The record typed here
// then takes the next free number, said, rather than being dropped as a
// duplicate. Any other id stays as typed (a taken one is refused below).
QString idToStore(const RecordKind &k)
{
    const QString id = k.idText();
    if (import != 0 || id.trimmed().isEmpty() || id != k.proposedId() ||
        !insertsteps()->recordalreadyexists(k.tableName(), id, 1))
        return id;
    const QString next = nextfreeserialnumber(QLatin1String(k.counter));
    if (next.trimmed().isEmpty() || next == id || insertsteps()->recordalreadyexists(k.tableName(), next, 1))
        return id;
    k.setText(0, next);
    ui::msgbox(QStringLiteral("The %1 id \"%2\" was given to another %1 meanwhile; this %1 is stored as \"%3\".")
                   .arg(QLatin1String(k.noun), id, next));
    return next;
}

} // namespace

AddOutcome dbaddrecord(const QString &kindWord)
{
    const RecordKind *k = recordkinds::byTable(kindWord);
    try {
        du::DbHandle db;
        // Closed however the insert ends.
        const auto closeDb = qScopeGuard([&db] { du::dbclose(db); });
        if (!k) {
            init::saveprefs();
            return AddOutcome::Stored;
        }
        const QString id = idToStore(*k);
        const bool taken = insertsteps()->recordalreadyexists(k->tableName(), id, 0);
        if (taken || id.trimmed().isEmpty()) {
            // A taken id was reported by the test; a blank one is said here,
            // so the typed record is not dropped without a word.
            if (!taken && import == 0)
                ui::msgbox(QStringLiteral("You cannot enter empty id numbers"));
            // A person at the page keeps it with what they typed, so that
            // the id can be changed and the record stored after all; only a
            // batch run, which has no one at the page, goes back to the
            // start page.
            if (import != 0)
                recordscreen()->showPage(init::mainscreen);
            init::saveprefs();
            return AddOutcome::NotStored;
        }

        db = du::dbopen(k->base());
        if (!db)
            throw AddFailed{};
        const QDateTime now = QDateTime::currentDateTime();
        const QString date = stampdate(now);
        const QString time = stamptime(now);
        const QString seconds = stampseconds(now);
        const QString created = date + QLatin1Char('|') + time;

        bool ok;
        bool stored = false;
        bool valuesRefused = false;
        QString refusal;
        // The record stored, its picture refused: why, said with the outcome.
        bool pictureLeft = false;
        QString pictureRefused;
        // Until its values are stored, the page holds no record as stored:
        // an update after a refusal writes every box.
        screenState().loaded[k->number] = {};
        // The id's row and its values go in as one: when the values are
        // refused, nothing of the record is left in the table. A row with
        // the id alone would outlive a record the user then gives up, show
        // in every list, and take the id from the next record typed in.
        // A unit the connection already holds open is its owner's to end.
        const bool unit = !db->inTransaction() && db->BeginTransaction();
        const auto endUnit = qScopeGuard([&db, unit] {
            if (unit)
                du::endtransaction(db, false);
        });
        {
            // A refusal is said once, below: an id another station stored
            // since the test above (its row uncommitted then) in the
            // program's words, not in the server's as well.
            const du::Quiet quiet;
            if (k->number == 0)
                ok = du::datasqlexecute(db,
                                        QStringLiteral("INSERT INTO items (itemfield0, itemfield36) VALUES (?, ?)"),
                                        {id, du::textvalue()});
            else
                ok = du::datasqlexecute(
                    db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(k->tableName(), k->column(0)), {id});
        }

        if (ok) {
            // The page goes on showing the record, and a user's next update
            // writes its boxes back, the creation stamp's among them: the box
            // holds what is stored, as a load of the row would leave it.
            if (k->createdColumn <= k->lastLoopColumn)
                k->setText(k->createdColumn, created);

            Assignments a(*k);
            if (k->number == 0)
                itemAssignments(a, date, time, created);
            else if (k->number == 1)
                userAssignments(a, date, time, seconds, created);
            else
                locationAssignments(a, date, time, seconds, created);
            QVariantList values = a.values;
            values << id;
            {
                // A refusal is said once, below, with what became of the edits.
                const du::Quiet quiet;
                ok = du::datasqlexecute(db,
                                        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                            .arg(k->tableName(), a.sets.join(QStringLiteral(", ")), k->column(0)),
                                        values, &refusal);
                if (ok && unit && !du::endtransaction(db, true)) {
                    ok = false;
                    refusal = db->ErrorMessage();
                }
                if (!ok && !unit) {
                    // A connection without transactions takes the id's row
                    // back by hand; should that fail too, the row holds the
                    // id alone, as the outcome says.
                    const bool takenBack = du::datasqlexecute(
                        db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(k->tableName(), k->column(0)), {id});
                    valuesRefused = !takenBack;
                }
            }
            if (ok || valuesRefused) {
                stored = true;
                // The row is stored: it counts, and later edits of the page address it.
                k->count() += 1;
                k->currentId() = id;
            } else {
                ui::msgbox(QStringLiteral("The %1 \"%2\" could not be stored; your changes are still on the page.\n\n%3")
                               .arg(QLatin1String(k->noun), id, refusal));
                init::saveprefs();
                return AddOutcome::NotStored;
            }
            if (ok) {
                // The page now holds the stored record: a later commit of
                // the page writes what is typed over since (a booking, or
                // another station, may change the rest meanwhile).
                rememberStored(k->number, id);
                // The picture goes in a row of its own once the record is
                // committed. Refused (another station holds that row, the
                // server went away), the record stays stored and its id
                // taken: the user is told just that, and the picture stays
                // on the page for an update to store.
                db->clearError();
                bool pictureStored = false;
                {
                    const du::Quiet quiet;
                    pictureStored = AddPictureToDatabase(db, id, k->picture(), k->number);
                }
                if (pictureStored) {
                    screenState().loaded[k->number].picture = k->picture();
                } else {
                    pictureRefused = db->HeldRows() ? QStringLiteral("Another station was changing its picture and "
                                                                     "did not let go of it in time.")
                                                    : db->ErrorMessage().trimmed();
                    pictureLeft = true;
                }
            }
        }

        if (valuesRefused) {
            ui::msgbox(QStringLiteral("The %1 \"%2\" could not be stored; your changes are still on the page.\n\n%3")
                           .arg(QLatin1String(k->noun), id, refusal));
            // The row is there under the id: the next new record takes the
            // next one.
            if (id == k->proposedId())
                insertsteps()->serialinc(QLatin1String(k->counter), db);
        } else if (!ok) {
            if (isDuplicateKeyError(db))
                ui::msgbox(QStringLiteral(
                    "Duplicated ID number. Could not add record. Please check serial number settings."));
            else if (!stored && db->HeldRows())
                // Said as a store of the page that met them is said.
                ui::msgbox(QStringLiteral("The %1 \"%2\" could not be stored; your changes are still on the page.\n\n%3")
                               .arg(QLatin1String(k->noun), id, db->ErrorMessage()));
            else if (!db->ErrorMessage().isEmpty())
                ui::msgbox(db->ErrorMessage());
        } else if (id == k->proposedId()) {
            insertsteps()->serialinc(QLatin1String(k->counter), db);
        }
        if (ok && pictureLeft)
            ui::msgbox(QStringLiteral("The %1 \"%2\" was stored, but its picture was not; the picture is still on the "
                                      "page: press Update again to store it.")
                           .arg(QLatin1String(k->noun), id) +
                       (pictureRefused.isEmpty() ? QString() : QStringLiteral("\n\n") + pictureRefused));
        init::saveprefs();
        // The row is stored without its picture: the page goes on as after
        // values refused, the record no longer new and its picture an edit
        // the next commit stores.
        if (valuesRefused || (ok && pictureLeft))
            return AddOutcome::ValuesRefused;
        // An insert the database refused (the id stored meanwhile by another
        // station) stored nothing: the record is still only on the page.
        return stored ? AddOutcome::Stored : AddOutcome::NotStored;
    } catch (const RecordCheckFailed &) {
        // Said and logged by the test; nothing was added, the record stays
        // on the page.
        init::saveprefs();
        return AddOutcome::NotStored;
    } catch (...) {
        errors::logCaught("dbaddrecord");
        ui::msgbox(QStringLiteral("Error adding record"));
        init::saveprefs();
    }
    return AddOutcome::Stored;
}

} // namespace datastore
