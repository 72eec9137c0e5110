#pragma once
// The clock and the text forms of the booking engine and the record saving
// and numbering operations: how dates, times, moments, weeks and numbers are
// written into the booking tables and read back from the fields of the
// booking page.
//
// Every operation of these modules that needs the present moment reads the
// one clock (state/clock.h), which tests set.
#include <QDateTime>
#include <QString>
#include <optional>

namespace datastore {

namespace bookingforms {

// "yyyy-MM-dd": the date form of the booking tables and the item's loan
// fields; it sorts as text in date order.
QString sqldate(const QDate &date);
// "HH:mm": the time of day of the booking tables, 24-hour clock.
QString timeofday(const QTime &time);
// The moment as its total seconds since 1904-01-01 00:00 local wall clock,
// in decimal digits.
QString secondstext(const QDateTime &moment);
qint64 totalsecondsof(const QDateTime &moment);
// The moment of a total-seconds count (the inverse of totalsecondsof).
QDateTime fromtotalseconds(double seconds);
// The ISO week number of the date, in decimal digits.
QString weektext(const QDate &date);

// The system's short date and time forms (the details pages' save stamps).
QString shortdate(const QDate &date);
QString shorttime(const QTime &time);

// Reads a date typed or shown on the booking page: the system's short and
// long date forms, "yyyy-MM-dd", day/month/year with "/", "." or "-", and
// what spreadsheets write besides ("2025/03/15", "2025.03.15", "20250315",
// "15-Mar-2025"). An optional time of day ("14:05" or "14:05:30") may
// follow after a blank or a "T", with a fraction of a second and a zone
// ("14:05:30.000Z", "14:05+01:00"; a zoned moment is read as the local
// moment of the same instant); without one the moment is the start of the
// day. Nothing when the text is not a date.
std::optional<QDateTime> parsedate(const QString &text);
// A date as a user types it into a box of the program: read as parsedate
// reads it, but three numbers only in the user's order (label::DayOrder),
// so a box refuses what would otherwise be stored as another day than the
// one the user's order names, or as a day the user did not mean. A text it
// reads, parsedate reads as the same moment.
std::optional<QDateTime> parsetypeddate(const QString &text);
// Reads a time of day as label::timeOfText does: "14:05", "14:05:30",
// "14:05:30.250", the user's or system's short or long time form ("2:05
// PM"), any of them with a zone after it (the local time of that instant
// today). Nothing when the text is not a time of day.
std::optional<QTime> parsetime(const QString &text);

// A quantity or stock text read as a number in the system's number format
// (a "." decimal point is also taken); a text that is no number reads as the
// number it begins with, or 0.
double numberof(const QString &text);
// A count of units written by the program (a loan's units carried by a
// book-all-in entry) as a whole number: its size, whole part. A number
// beyond any count reads as the largest count, so a book-out of it meets the
// stock check and a return the loan's units as more than there are, instead
// of wrapping round to a negative count that put units on the shelf; a text
// that is no number reads as 0. What a user types goes through typedunits.
int wholeunits(const QString &text);
// A quantity typed for a booking, as the units it books: empty books one
// unit; otherwise the text must be a number in the user's number format (a
// "." decimal point is also taken) whose size is a whole number of at least
// 1 (the sign only chooses the way where a page lets it). Nothing for a text
// that is no number, "inf", "nan", a fraction or a size below 1: such a text
// asks for no units or for part of one, and booking one unit for it moved
// stock no one asked for. A size beyond any count reads as the largest
// count, as wholeunits does.
std::optional<int> typedunits(const QString &text);

// A number as a user types it: the user's format first, then with a "."
// decimal point; nothing when it is neither (an empty text included), not
// finite, or written with an exponent ("1e1": numbertext::writtenOut).
std::optional<double> typedvalue(const QString &text);
// Whether a typed quantity reads as a number at all (empty counts as one);
// a number that typedunits refuses is then the wrong size, not no number.
bool typednumber(const QString &text);
// A number as stock text: whole numbers without a decimal part ("3", "-1"),
// others with the digits they need ("1.5").
QString numbertext(double value);

} // namespace bookingforms
} // namespace datastore
