#pragma once
// The day a text names, in every form the program reads a date: the
// user's short and long forms (a two-digit year as yearOfTwoDigits reads
// it), "yyyy-MM-dd", three numbers in the user's order, the English month
// names, and what spreadsheets write besides (2025/03/15, 20250315,
// 15-Mar-2025). The booking forms, the fines, the depreciation and the
// date boxes' calendar read dates through it, so that they agree.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QString>

#include <optional>

namespace label {

// Whether three numbers are read only in the user's order. A text stored
// by an import or another program may be written the other way round, and
// "31/12/2026" found under a month-first form can only be the last day of
// the year; a date typed into a box is the user's own and reads in the
// user's order alone, so "31/12/2026" typed in the United States (a month
// 31), like "3/15/2025" typed in Britain, is no date rather than a day the
// user may not have meant. A typed year below 1000 ("15/03/0025", a slip
// of the finger) is no date either.
enum class DayOrder { UsersFirst, UsersOnly };

// Nothing when the text, trimmed, is no date.
std::optional<QDate> dayOfText(const QString &text, DayOrder order = DayOrder::UsersFirst);

// A time of day as a text gives it, and the zone it names, if any.
struct TimeOfText {
    QTime time;
    // Seconds ahead of UTC of a zone written after the time ("Z", "UTC",
    // "+01:00", "-0500", "+01"); none for a time on the local clock.
    std::optional<int> utcOffset;
};

// The time of day a text names: "14:05" or "14:05:30", with a fraction of
// a second ("14:05:30.250", "14:05:30,5", dropped: the program counts whole
// seconds) and a zone after it, as databases and spreadsheets export a
// moment; or the user's or the system's short or long time form ("2:05 PM",
// "2:05:30 PM"), also with a zone after it. Nothing when the text, trimmed,
// is no time of day or names a zone no clock keeps (beyond 14 hours).
std::optional<TimeOfText> timeOfText(const QString &text);

// The moment on the local wall clock of a day and a time read on it: a time
// in a zone is moved to the local clock, which may change its day.
QDateTime localMoment(const QDate &day, const TimeOfText &time);

} // namespace label
