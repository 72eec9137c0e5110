#pragma once
// The booking user lookup: the user id typed or scanned on the booking page
// (mode 0) or the customer id of the point of sale (mode 1) becomes the
// user's name on the page, the user's point-of-sale settings, picture and
// current items, and a warning when the user holds overdue items.
#include <QString>
#include <QStringList>

namespace MainMod {

// False when no user has the id, when the users database cannot be opened
// (the database layer has said why; the booking must not go on), or when an
// error interrupted the lookup. True when the user was found (overdue items
// or not), or when the lookup did not run: another lookup was running (the
// running flag is cleared) or, in mode 0, the user field is empty.
bool lookupuser(int mode);

} // namespace MainMod

namespace userlookup {
// The user name text of the booking front ends: title, code 8, first name,
// code 8, surname, ", ", userfield4, three spaces, userfield5.
QString nametext(const QString &f1, const QString &f2, const QString &f3, const QString &f4, const QString &f5);

// A user's record as the booking reads it.
struct UserRecord {
    // No user has the id, or the users database could not be opened (the
    // database layer has said why; opened false).
    bool found = false;
    bool opened = false;
    QString id;
    // userfield1 ... userfield13 (index 0 unused).
    QStringList fields;
    QString name;      // nametext of fields 1 to 5
    QString comment;   // userfield20
    QString settings;  // the point-of-sale settings: userfield26 "|" userfield25
};
// Reads the user with that id; throws when the record cannot be read.
UserRecord find(const QString &id);
} // namespace userlookup
