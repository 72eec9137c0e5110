#pragma once
// The three record kinds as the saving, numbering, counting and deleting
// operations address them. The record operations name a kind by its table
// ("items", "users", "locations"), the numbering operations by its counter
// word ("item", "user", "loc"); both letter case ignored.
#include <QString>

#include <optional>

class QImage;

namespace datastore::savekinds {

struct Kind {
    int number;            // 0 items, 1 users, 2 locations (picture kind)
    const char *table;     // "items", "users", "locations"
    const char *stem;      // "itemfield", "userfield", "locfield"
    const char *counter;   // "item", "user", "loc"
    const char *noun;      // "item", "user", "location"
    const char *counterKey; // "itemserialstart", ...
    const char *prefixKey;  // "itemprefix", ...
    const char *suffixKey;  // "itemsuffix", ...
    int page;              // TabPanel1 value of the details page: 4, 5, 7
    int boxOffset;         // the window's box of column n: Itemfield(n), Userfield(n), Userfield(75 + n)

    QString tableName() const { return QLatin1String(table); }
    QString column(int n) const { return QLatin1String(stem) + QString::number(n); }
    QString idColumn() const { return column(0); }

    QString &base() const;       // init::dbNames.itemsbase, userbase, locbase
    int &count() const;          // init::numitems, numusers, numlocations
    QString &body() const;       // datastore::nextIds.item.body, user.body, loc.body
    QString &prefix() const;     // datastore::nextIds.item.prefix, user.prefix, loc.prefix
    QString &suffix() const;     // datastore::nextIds.item.suffix, user.suffix, loc.suffix
    QString &currentId() const;  // datastore::currentitemdbindex, ...
    QImage &picture() const;     // datastore::CurrentPicture, currentpicture2, currentpicture3
    // The shown position of the kind (currentitem, ...: datastore::ScreenState).
    int &position() const;
    // The text of the details page's box of column n; none without the box.
    std::optional<QString> fieldText(int n) const;
};

extern const Kind Items;
extern const Kind Users;
extern const Kind Locations;

// The kind of a table word; none for another word.
const Kind *bytable(const QString &table);
// The kind of a counter word; none for another word.
const Kind *bycounter(const QString &counter);

// The id of the hidden numbering row of every record table.
inline QString numberingRowId() { return QStringLiteral("*****"); }

} // namespace datastore::savekinds
