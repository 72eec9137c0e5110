#pragma once
// What a user holds and has held, and what stands at a location: the list
// fillers of the booking page, the user details page and the location
// details page.
//
// A user's lists match the user id exactly (the user "12" sees neither the
// rows of "123" nor those of "A12"); an empty id matches nothing. A list
// that finds nothing shows one row of single spaces, which opens nothing on
// a double-click. The row loops let the window's events run once per row.
#include <QDate>
#include <QString>

namespace kinds {
class Listbox;
}
namespace datastore {
struct RunSettings;
}

namespace MainMod {

// The items the user holds now (curlist), into the list box: date, time,
// item id, description, due back, transaction, quantity. Overdue rows (due
// before today) get the row tag "O"; in booking modes 6 and 13 there is no
// due date and no tag. The list keeps its rows when the log database cannot
// be opened. On a local file the look-up reads the count of the loans and
// the rows in view; the list reads the others as they are shown or read.
void getuseritemscurrent(const QString &userId, kinds::Listbox *list);
// The same read with the settings the caller was handed (the connection,
// the databases' names, the booking mode).
void getuseritemscurrent(const QString &userId, kinds::Listbox *list, const datastore::RunSettings &settings);
// The user's booking history (log) into the user page's list main.ListBox4,
// in the same layout without the due date.
void getuseritems(const QString &userId);
// Sets year, month and day from a "yyyy-MM-dd" text (each field's leading
// number) on the date; always true.
bool parsesqldate(const QString &text, QDate &date);
// Whether a list's due-back text lies before today, read as the row tagging
// reads it: a text holding "-" as an SQL date, any other as a typed date. A
// text that reads as no date is not overdue.
bool isoverdue(const QString &due);
// The same on the day today.
bool isoverdue(const QString &due, const QDate &today);
// The same for a loan whose due moment (a seconds count) is known beside its
// due text: due today at a time of day (hired by the hour), it is overdue once
// that moment has passed; a due text not in year-month-day form (an import's
// dotted or worded date) counts by its moment. No moment: as isoverdue(due).
bool isoverdue(const QString &due, const QString &dueMoment);

// The items that stand at the location (itemfield35) into the location
// page's list main.ListBox3.
void getlocitems(const QString &locationId);
// The same read with the settings the caller was handed (the connection,
// the databases' names).
void getlocitems(const QString &locationId, const datastore::RunSettings &settings);

} // namespace MainMod

namespace useritems {
// The item description of the lists: itemfield4, 1, 2 and 3 each followed
// by one space, then "S/N: " and itemfield5 when that is not blank.
QString description(const QString &f4, const QString &f1, const QString &f2, const QString &f3, const QString &f5);
} // namespace useritems
