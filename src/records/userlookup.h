#pragma once
// The booking user look-up: a user id becomes the user's record (its name
// text, comment, point-of-sale settings, fields, picture and whether the
// user holds overdue items). The booking page fills its fields from it
// (MainMod::lookupuser, pages/booking/bookingrun.h); the booking engine reads
// the names of a hand-over with it.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

namespace datastore {
struct RunSettings;
}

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
    // With the picture asked for: the stored picture, or pictureFailed when
    // it could not be read.
    QImage picture;
    bool pictureFailed = false;
};
// Reads the user with that id (and the stored picture when withPicture);
// throws when the users database refuses the look-up or the record cannot
// be read: a failure is never "no such user".
UserRecord find(const QString &id, bool withPicture = false);
// The same with the settings the caller was handed (the connection, the
// databases' names).
UserRecord find(const QString &id, bool withPicture, const datastore::RunSettings &settings);
// Whether the user holds items past their due date at that moment; false
// when the items database cannot be opened.
bool holdsOverdue(const QString &id, const QDateTime &now);
bool holdsOverdue(const QString &id, const QDateTime &now, const datastore::RunSettings &settings);
} // namespace userlookup
