#pragma once
// The three record kinds as the record display, find and creation operations
// address them: table, column prefix, counter word, logical database, record
// count, current id, picture slot, id box and pages.
#include <QString>

#include <optional>

class QImage;

namespace datastore::recordkinds {

struct RecordKind {
    int number;          // 0 items, 1 users, 2 locations (find, picture store)
    const char *table;   // "items", "users", "locations"
    const char *prefix;  // "itemfield", "userfield", "locfield"
    const char *counter; // "item", "user", "loc"
    const char *noun;    // "item", "user", "location" (messages)
    int boxOffset;       // the window's box of column n: Itemfield(n), Userfield(n), Userfield(75 + n)
    int page;            // value of TabPanel1 that shows the kind's page: 4, 5, 7
    int clearCode;       // clearscreen's page code: 4, 6, 5
    int createdLabel;    // ScreenText element of the creation label: 26, 24, 25
    int createdColumn;   // the creation stamp's column: 28, 10, 18
    int lastLoopColumn;  // last column of the display's field loop: 16, 26, 17

    QString tableName() const { return QLatin1String(table); }
    QString column(int n) const { return QLatin1String(prefix) + QString::number(n); }
    QString &base() const;      // init::dbNames.itemsbase, userbase, locbase
    int &count() const;         // init::numitems, numusers, numlocations
    QString &currentId() const; // datastore::currentitemdbindex ...
    QImage &picture() const;    // datastore::CurrentPicture, currentpicture2, currentpicture3
    QString proposedId() const; // prefix + body + suffix of the next automatic id
    // The details page's box of column n: its text (none without the box),
    // the text put into it (announce: its change raised also when the text
    // is the one shown), the keyboard put into it.
    std::optional<QString> fieldText(int n) const;
    QString text(int n) const { return fieldText(n).value_or(QString()); }
    QString idText() const { return text(0); }
    void setText(int n, const QString &text, bool announce = false) const;
    void focus(int n, bool selectAll = false) const;
    // The kind's word in title case (init::data1title ...).
    QString word() const;
};

extern const RecordKind Items;
extern const RecordKind Users;
extern const RecordKind Locations;

// The kind of a table word ("items", "users", "locations", letter case
// ignored); none for another word.
const RecordKind *byTable(const QString &word);
// The kind whose details page is that value of TabPanel1; none for another.
const RecordKind *byPage(int page);

} // namespace datastore::recordkinds
