#pragma once
// The booking user lookup: the user id typed or scanned on the booking page
// (mode 0) or the customer id of the point of sale (mode 1) becomes the
// user's name on the page, the user's point-of-sale settings, picture and
// current items, and a warning when the user holds overdue items.
#include <QString>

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
} // namespace userlookup
