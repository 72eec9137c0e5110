#include "records/datastorelinks.h"

#include "records/recordscreen.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "records/displaykinds.h"
#include "records/insertnumbering.h"
#include "records/numbering.h"
#include "records/save.h"
#include "records/useritems.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QScopedValueRollback>

namespace datastore {

// ---- The record commit (commit.h) -------------------------------------------------

namespace {

// The caption-editing banner of a details page (its own flag: the page need
// not be shown).
bool bannerShown(int page) { return recordscreen()->editingCaptions(page); }

const char *kindOfPage(int page)
{
    switch (page) {
    case 4:
        return "items";
    case 5:
        return "users";
    case 7:
        return "locations";
    default:
        return nullptr;
    }
}

int shownPage() { return recordscreen()->shownPage(); }

// A store that fails may leave the page, whose change commits again: that
// inner commit is the one running and stores nothing.
bool committing = false;

// One store of the kind of page p, by the flag that is set. The page is
// asked afresh before each kind (pageNow), as a store that fails may leave
// the page.
template <class PageNow>
bool commitWith(PageNow pageNow)
{
    ScreenState &w = screenState();
    const bool adding = w.newrec == 1;
    if (committing || (!adding && w.update != 1))
        return true;
    const QScopedValueRollback<bool> guard(committing, true);
    recordscreen()->finishTyping();
    if (readonlymode()) {
        // A read-only database keeps its rows: the change stays on the page.
        const int p = pageNow();
        if (kindOfPage(p) && !bannerShown(p))
            ui::msgbox(QStringLiteral("This database is read only"));
        (adding ? w.newrec : w.update) = 0;
        return true;
    }
    bool stored = true;
    for (int page : {4, 5, 7}) {
        if (pageNow() != page || bannerShown(page))
            continue;
        // A box holding what it cannot take (a date box holding no date)
        // keeps the whole record back: the flags stay set, so the edit is
        // still pending once the user has put it right.
        if (recordscreen()->refusesTyped(page))
            return false;
        // An id typed with blanks round it is the id without them: the
        // booking page and the scanner look ids up trimmed, so a record
        // stored under the blanks could never be booked and would stand
        // beside the record that holds the id itself. The blanks go before
        // the id is tested and stored; the id of a record shown as it is
        // stored stays as it is.
        if (const recordkinds::RecordKind *k = recordkinds::byPage(page)) {
            const QString id = k->idText();
            if (id != id.trimmed() && (adding || id != k->currentId()))
                k->setText(0, id.trimmed());
        }
        const QString kind = QLatin1String(kindOfPage(page));
        if (adding) {
            const AddOutcome added = dbaddrecord(kind);
            // Nothing stored: the record stays new on the page, with what
            // was typed, for the next commit once its id or values are put
            // right.
            if (added == AddOutcome::NotStored)
                return false;
            if (added == AddOutcome::ValuesRefused) {
                // The row holds its id alone: the edits are stored by an update.
                w.newrec = 0;
                w.update = 1;
                return false;
            }
        }
        if (!adding)
            stored = dbupdate(kind) && stored;
    }
    // An update the database refused stays pending: the edits are still on
    // the page, and the next commit (the page left, Update pressed again)
    // stores them once they are put right.
    if (!stored)
        return false;
    // A new record's commit leaves update as it was: typed into before its
    // first store, it is written once more as an update by the next commit.
    (adding ? w.newrec : w.update) = 0;
    return true;
}

} // namespace

bool readonlymode() { return readonlymode(runSettings()); }

bool readonlymode(const RunSettings &settings)
{
    return settings.userLevel == 5 || Dictionary::boolOf(settings.prefs.Lookup(QStringLiteral("readonly"), false));
}

bool refuseReadOnly() { return refuseReadOnly(runSettings()); }

bool refuseReadOnly(const RunSettings &settings)
{
    if (!readonlymode(settings))
        return false;
    ui::msgbox(QStringLiteral("This database is read only"));
    return true;
}

bool updateornot() { return commitWith(shownPage); }

bool commitpage(int page)
{
    return commitWith([page] { return page; });
}

namespace {

// After a store refused on page p (the refusal was said), the person at the
// page may give the record up rather than put it right: a new record whose
// id they cannot think of, or New pressed by mistake, would otherwise keep
// them on the page for good. Yes empties the page and clears both flags, so
// the command goes on and no later commit tries the record again. A batch
// run has no one to ask: its record stays refused.
bool givenUp(int p)
{
    const recordkinds::RecordKind *k = recordkinds::byPage(p);
    if (!k || import != 0 || bannerShown(p))
        return false;
    if (!yesnobox(QStringLiteral("The record on the page could not be stored. Leave the page and lose its changes?"),
                  QStringLiteral("Leave Page")))
        return false;
    ScreenState &w = screenState();
    w.newrec = 0;
    w.update = 0;
    clearscreen(k->clearCode);
    return true;
}

} // namespace

bool updateorleave() { return updateornot() || givenUp(shownPage()); }

bool leavepage(int page) { return commitpage(page) || givenUp(page); }

// ---- The links ------------------------------------------------------------------------

namespace {

class OwnHistoryLists : public HistoryLists {
public:
    void getuseritems(const QString &userId) override { MainMod::getuseritems(userId); }
    void getuseritemscurrent(const QString &userId, kinds::Listbox *list) override
    {
        MainMod::getuseritemscurrent(userId, list);
    }
    void getlocitems(const QString &locationId) override { MainMod::getlocitems(locationId); }
};

class OwnInsertSteps : public InsertSteps {
public:
    bool recordalreadyexists(const QString &table, const QString &id, int mode) override
    {
        return datastore::recordalreadyexists(table, id, mode);
    }
    void serialinc(const QString &counter, const databaseutils::DbHandle &db) override
    {
        datastore::serialinc(counter, db);
    }
};

} // namespace

wiring::Slot<HistoryLists> &historylists()
{
    return wiring::slotOf<HistoryLists, OwnHistoryLists, "datastore::HistoryLists">();
}

wiring::Slot<InsertSteps> &insertsteps()
{
    return wiring::slotOf<InsertSteps, OwnInsertSteps, "datastore::InsertSteps">();
}

} // namespace datastore
