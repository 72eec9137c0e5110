#include "records/components.h"
#include "state/exceptions.h"

#include "db/databaseutils.h"
#include "records/datastore.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QDateTime>

namespace datastore {

namespace du = databaseutils;

namespace {

enum class ItemLookup { Found, Missing, Failed };

// The item of that id: its id as stored and its two name fields joined by
// a comma. Failed when the database could not be asked (opened, or the
// select refused), which is said here unless the database layer said it:
// that is no answer about the item, and no reason to call it missing.
ItemLookup itemName(const RunSettings &settings, const QString &id, QString *name, QString *stored)
{
    const du::DbHandle db = du::dbopen(settings.names.itemsbase, settings);
    if (!db)
        return ItemLookup::Failed;
    const du::RecordSetPtr rs = du::datasqlselect(
        db, QStringLiteral("SELECT itemfield1, itemfield2, itemfield0 FROM items WHERE itemfield0 = ?"), {id});
    if (!rs) {
        const QString why = db->ErrorMessage();
        du::dbclose(db);
        ui::msgbox(QStringLiteral("The item \"%1\" could not be looked up: %2")
                       .arg(id, why.isEmpty() ? QStringLiteral("the database refused the look-up.") : why));
        return ItemLookup::Failed;
    }
    const bool found = !rs->atEOF();
    if (found && name) {
        const du::FieldPtr one = rs->IdxField(1), two = rs->IdxField(2);
        *name = (one ? one->StringValue() : QString()) + QLatin1Char(',') + (two ? two->StringValue() : QString());
    }
    if (found && stored) {
        const du::FieldPtr key = rs->IdxField(3);
        *stored = key ? key->StringValue() : id;
    }
    rs->Close();
    du::dbclose(db);
    return found ? ItemLookup::Found : ItemLookup::Missing;
}

} // namespace

ComponentOutcome dbattachcomponent(const QString &master, const QString &component, int mode,
                                   const RunSettings &settings)
{
    try {
        QString masterItem = master, componentItem = component;
        // A look-up that failed keeps both ids on the page for another try.
        if (!master.trimmed().isEmpty()) {
            const ItemLookup kit = itemName(settings, master, nullptr, &masterItem);
            if (kit == ItemLookup::Failed)
                return ComponentOutcome::Failed;
            if (kit == ItemLookup::Missing) {
                ui::msgbox(QStringLiteral("No such Item"));
                return ComponentOutcome::NoMaster;
            }
        }
        QString name;
        const ItemLookup part = itemName(settings, component, &name, &componentItem);
        if (part == ItemLookup::Failed)
            return ComponentOutcome::Failed;
        if (part == ItemLookup::Missing) {
            ui::msgbox(QStringLiteral("No such item"));
            return ComponentOutcome::NoComponent;
        }
        // The two ids name one item when they are the same text, or when the
        // database found the same item for both (a server that ignores
        // trailing spaces finds "KIT" for "KIT "): a kit is never a part of
        // itself, or every audit of it would find it missing.
        if (component.compare(master, Qt::CaseInsensitive) == 0 ||
            componentItem.compare(masterItem, Qt::CaseInsensitive) == 0) {
            ui::msgbox(QStringLiteral("You cannot insert an item into itself"));
            return ComponentOutcome::Itself;
        }
        // The kit's list keeps a component's name in 90 characters, while
        // its two name fields may hold 100 each: a longer name is cut to
        // what the list keeps, as a booking cuts the holder's name, rather
        // than the server refusing the component.
        name = name.left(90);
        // The row names each item as typed, letter case kept; an id the
        // server found for a text that differs from it by more than case (a
        // space after it) is stored as the item's own id, or the audits,
        // which hold a kit's list against the scans text for text, would
        // find the part both missing and extra.
        const auto kept = [](const QString &typed, const QString &stored) {
            return typed.compare(stored, Qt::CaseInsensitive) == 0 ? typed : stored;
        };
        const QDateTime now = QDateTime::currentDateTime();
        // A list the database did not change is no change: the database
        // layer has said why, and the page keeps the ids for another try.
        const du::DbHandle log = du::dbopen(settings.names.logbase, settings);
        if (!log)
            return ComponentOutcome::Failed;
        bool changed = false;
        if (mode == 0) {
            changed = du::datasqlexecute(log,
                               QStringLiteral("INSERT INTO complist (date, time, seconds, masteritemid, itemid, itename, "
                                              "username) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                               {now.date().toString(QStringLiteral("yyyy-MM-dd")), du::textvalue(stamptime(now)),
                                stampseconds(now), du::textvalue(kept(master, masterItem)),
                                du::textvalue(kept(component, componentItem)),
                                du::textvalue(name), du::textvalue()});
        } else {
            // A part the kit does not list has nothing to remove: said, and
            // the ids stay on the page, rather than the page clearing as
            // though the part had come off the kit (a mistyped id, or the
            // wrong kit, would otherwise pass for done).
            const du::FieldPtr listed = du::firstcolumn(du::datasqlselect(
                log, QStringLiteral("SELECT count(*) FROM complist WHERE masteritemid = ? AND itemid = ?"),
                {du::textvalue(master), du::textvalue(component)}));
            if (listed && listed->StringValue().toLongLong() == 0) {
                du::dbclose(log);
                ui::msgbox(QStringLiteral("The %1 %2 is not a component of %3. Nothing was removed.")
                               .arg(settings.titles.item, component, master));
                return ComponentOutcome::NotListed;
            }
            changed = du::datasqlexecute(log, QStringLiteral("DELETE FROM complist WHERE masteritemid = ? AND itemid = ?"),
                                         {du::textvalue(master), du::textvalue(component)});
        }
        du::dbclose(log);
        return changed ? ComponentOutcome::Done : ComponentOutcome::Failed;
    } catch (...) {
        errors::logCaught("dbchange component");
        ui::msgbox(QStringLiteral("dbchange component exception"));
        return ComponentOutcome::Failed;
    }
}

} // namespace datastore
