/*
 * Ties the three record kinds to the live state that a save reads and changes. A look-up by table
 * or counter name yields one of three constant descriptions, whose accessors then choose by
 * number: some forward to the display's kind, the others reach into nextIds or the screen state.
 * All but fieldText return references, so assigning through one changes the shared state itself.
 */
#include "records/savekinds.h"

#include "state/runstate.h"
#include "records/datastore.h"
#include "records/displaykinds.h"
#include "records/recordscreen.h"

namespace datastore::savekinds {

// The leading number also indexes screenState().loaded and picks the columns dbupdate writes, so
// it must agree with both.
const Kind Items{0, "items", "itemfield", "item", "item", "itemserialstart", "itemprefix", "itemsuffix", 4, 0};
const Kind Users{1, "users", "userfield", "user", "user", "userserialstart", "userprefix", "usersuffix", 5, 0};
const Kind Locations{2, "locations", "locfield", "loc", "location", "locserialstart", "locprefix", "locsuffix", 7, 75};

namespace {
// The display's description of the same kind, which owns these values.
const recordkinds::RecordKind &shown(int number)
{
    // Any number but 0 or 1 lands on locations, so a fourth kind would silently share their state.
    return number == 0 ? recordkinds::Items : number == 1 ? recordkinds::Users : recordkinds::Locations;
}
} // namespace

QString &Kind::base() const { return shown(number).base(); }

int &Kind::count() const { return shown(number).count(); }

QString &Kind::body() const
{
    return number == 0 ? datastore::nextIds.item.body : number == 1 ? datastore::nextIds.user.body : datastore::nextIds.loc.body;
}

QString &Kind::prefix() const
{
    return number == 0 ? datastore::nextIds.item.prefix : number == 1 ? datastore::nextIds.user.prefix : datastore::nextIds.loc.prefix;
}

QString &Kind::suffix() const
{
    return number == 0 ? datastore::nextIds.item.suffix : number == 1 ? datastore::nextIds.user.suffix : datastore::nextIds.loc.suffix;
}

QString &Kind::currentId() const { return shown(number).currentId(); }

QImage &Kind::picture() const { return shown(number).picture(); }

int &Kind::position() const
{
    ScreenState &s = screenState();
    return number == 0 ? s.currentitem : number == 1 ? s.currentperson : s.currentlocation;
}

// Empty when the page lacks box n; a save then stops with an exception.
std::optional<QString> Kind::fieldText(int n) const { return shown(number).fieldText(n); }

const Kind *bytable(const QString &table)
{
    for (const Kind *k : {&Items, &Users, &Locations})
        if (table.compare(QLatin1String(k->table), Qt::CaseInsensitive) == 0)
            return k;
    return nullptr;
}

const Kind *bycounter(const QString &counter)
{
    for (const Kind *k : {&Items, &Users, &Locations})
        if (counter.compare(QLatin1String(k->counter), Qt::CaseInsensitive) == 0)
            return k;
    // Callers must test for null before using the result.
    return nullptr;
}

} // namespace datastore::savekinds
