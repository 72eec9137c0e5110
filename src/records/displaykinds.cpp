#include "records/displaykinds.h"

#include "records/datastore.h"
#include "records/recordscreen.h"
#include "state/wordforms.h"

namespace datastore::recordkinds {

const RecordKind Items{0, "items", "itemfield", "item", "item", 0, 4, 4, 26, 28, 16};
const RecordKind Users{1, "users", "userfield", "user", "user", 0, 5, 6, 24, 10, 26};
const RecordKind Locations{2, "locations", "locfield", "loc", "location", 75, 7, 5, 25, 18, 17};

QString &RecordKind::base() const
{
    return number == 0 ? init::dbNames.itemsbase : number == 1 ? init::dbNames.userbase : init::dbNames.locbase;
}

int &RecordKind::count() const
{
    return number == 0 ? init::numitems : number == 1 ? init::numusers : init::numlocations;
}

QString &RecordKind::currentId() const
{
    return number == 0 ? currentitemdbindex : number == 1 ? currentuserdbindex : currentlocdbindex;
}

QImage &RecordKind::picture() const
{
    return number == 0 ? CurrentPicture : number == 1 ? currentpicture2 : currentpicture3;
}

QString RecordKind::proposedId() const
{
    if (number == 0)
        return datastore::nextIds.item.prefix + datastore::nextIds.item.body + datastore::nextIds.item.suffix;
    if (number == 1)
        return datastore::nextIds.user.prefix + datastore::nextIds.user.body + datastore::nextIds.user.suffix;
    return datastore::nextIds.loc.prefix + datastore::nextIds.loc.body + datastore::nextIds.loc.suffix;
}

std::optional<QString> RecordKind::fieldText(int n) const { return recordscreen()->fieldText(number, n); }

void RecordKind::setText(int n, const QString &text, bool announce) const
{
    recordscreen()->setFieldText(number, n, text, announce);
}

void RecordKind::focus(int n, bool selectAll) const { recordscreen()->focusField(number, n, selectAll); }

QString RecordKind::word() const
{
    return wordforms::titleCase(number == 0 ? init::data1title : number == 1 ? init::data2title : init::data3title);
}

const RecordKind *byTable(const QString &word)
{
    for (const RecordKind *k : {&Items, &Users, &Locations}) {
        if (word.compare(QLatin1String(k->table), Qt::CaseInsensitive) == 0)
            return k;
    }
    return nullptr;
}

const RecordKind *byPage(int page)
{
    for (const RecordKind *k : {&Items, &Users, &Locations}) {
        if (k->page == page)
            return k;
    }
    return nullptr;
}

} // namespace datastore::recordkinds
