#include "state/dayoftext.h"
#include "state/clock.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace label {
namespace {

// A two-digit year read by a "yy" form lands in 1900..1999: it is put in
// the century around today that the program gives every two-digit year
// (a purchase in "87" was long ago, a due date in "27" is ahead).
QDate centuryFixed(const QDate &d, const QString &format)
{
    if (d.isValid() && format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy")))
        return QDate(label::yearOfTwoDigits(d.year() % 100), d.month(), d.day());
    return d;
}

} // namespace

namespace {

std::optional<QDate> readDay(const QString &text, DayOrder order)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Year first, as the booking tables write it.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    if (const QRegularExpressionMatch m = iso.match(t); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    // The user's own formats. A short form with a two-digit year ("M/d/yy",
    // "dd.MM.yy") is read with a four-digit year as well, as people write
    // dates in full: 12/31/2026 is month first where the user's form is.
    const QLocale user;
    const QString shortForm = user.dateFormat(QLocale::ShortFormat);
    QString fullYear = shortForm;
    if (!fullYear.contains(QLatin1String("yyyy")))
        fullYear.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    for (const QString &format : {shortForm, fullYear, user.dateFormat(QLocale::LongFormat)}) {
        const QDate d = centuryFixed(user.toDate(t, format), format);
        if (d.isValid())
            return d;
    }
    // Three numbers with any of the usual separators, in the user's order
    // (month first where the short form puts the month first); under month
    // first a stored text that only reads day first (31/12/2026) is that
    // day, a typed one no date.
    static const QRegularExpression numbers(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    if (const QRegularExpressionMatch m = numbers.match(t); m.hasMatch()) {
        int year = m.captured(3).toInt();
        if (m.capturedLength(3) == 2)
            year = label::yearOfTwoDigits(year);
        const int first = m.captured(1).toInt();
        const int second = m.captured(2).toInt();
        // Month first only where the user's form begins with the month
        // ("M/d/yy"); under a year-first form (Sweden's "yyyy-MM-dd") three
        // numbers ending in the year are written day first, as "5/3/2027" is
        // the 5th of March there.
        const qsizetype month = shortForm.indexOf(QLatin1Char('M'));
        const bool monthFirst =
            month < shortForm.indexOf(QLatin1Char('d')) && month < shortForm.indexOf(QLatin1Char('y'));
        const QDate inOrder = monthFirst ? QDate(year, first, second) : QDate(year, second, first);
        if (inOrder.isValid())
            return inOrder;
        if (monthFirst && order == DayOrder::UsersFirst) {
            const QDate dayFirst(year, second, first);
            if (dayFirst.isValid())
                return dayFirst;
        }
    }
    const QLocale c = QLocale::c();
    for (const char *format : {"d MMM yyyy", "MMM d, yyyy", "d MMMM yyyy", "MMMM d, yyyy"}) {
        const QDate d = c.toDate(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    // What spreadsheets and other programs write besides the user's own
    // forms: year first with "/" or "." (2025/03/15, 2025.03.15), the
    // digits alone (20250315) and a month's short name between dashes
    // (15-Mar-2025, 15-Mar-25). Read last, so a text one of the forms above
    // reads keeps that reading.
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})([/.])(\\d{1,2})\\2(\\d{1,2})$"));
    if (const QRegularExpressionMatch m = yearFirst.match(t); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    if (const QRegularExpressionMatch m = digits.match(t); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    for (const QLocale &names : {c, user})
        for (const char *format : {"d-MMM-yyyy", "d-MMM-yy", "d-MMMM-yyyy"}) {
            const QDate d = centuryFixed(names.toDate(t, QLatin1String(format)), QLatin1String(format));
            if (d.isValid())
                return d;
        }
    return std::nullopt;
}

} // namespace

std::optional<QDate> dayOfText(const QString &text, DayOrder order)
{
    const std::optional<QDate> day = readDay(text, order);
    // A year typed with a leading zero ("15/03/0025") is a slip of the
    // finger, not a loan due or a purchase made in the year 25.
    if (day && order == DayOrder::UsersOnly && day->year() < 1000)
        return std::nullopt;
    return day;
}

namespace {

// The time of day alone, in the forms without a zone.
std::optional<QTime> clockOfText(const QString &text)
{
    // A fraction of a second is read and let go: bookings, due moments and
    // stamps are counted in whole seconds, and "14:30:00.000" is the
    // half-past-two a spreadsheet or a database writes.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d{1,9})?)?$"));
    if (const QRegularExpressionMatch m = re.match(text); m.hasMatch()) {
        const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.capturedLength(3) ? m.captured(3).toInt() : 0);
        return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
    }
    // The user's own forms, as the page writes a due time ("4:30 PM") and a
    // reader's dump its scans' times ("3:04:02 PM"): the long form is read
    // without its time zone, which those texts do not carry.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    for (const QLocale &user : {QLocale(), QLocale::system()})
        for (const QLocale::FormatType form : {QLocale::ShortFormat, QLocale::LongFormat}) {
            if (const QTime t = user.toTime(text, form); t.isValid())
                return t;
            QString withoutZone = user.timeFormat(form);
            withoutZone.remove(zone);
            if (const QTime t = user.toTime(text, withoutZone.trimmed()); t.isValid())
                return t;
        }
    return std::nullopt;
}

} // namespace

std::optional<TimeOfText> timeOfText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (const std::optional<QTime> local = clockOfText(t))
        return TimeOfText{*local, std::nullopt};
    // A zone after the time, as an exported moment carries it: "Z" or
    // "UTC" for UTC itself, or the hours (and minutes) ahead of it.
    static const QRegularExpression zoned(
        QStringLiteral("^(.*\\d(?:\\s*[AaPp]\\.?[Mm]\\.?)?)\\s*(?:([Zz]|UTC|GMT)|(?:UTC|GMT)?([+-])(\\d{2})(?::?(\\d{2}))?)$"));
    const QRegularExpressionMatch m = zoned.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    int offset = 0;
    if (!m.capturedLength(2)) {
        const int hours = m.captured(4).toInt();
        const int minutes = m.capturedLength(5) ? m.captured(5).toInt() : 0;
        if (hours > 14 || minutes > 59 || hours * 3600 + minutes * 60 > 14 * 3600)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (m.captured(3) == QLatin1String("-") ? -1 : 1);
    }
    const std::optional<QTime> clock = clockOfText(m.captured(1).trimmed());
    if (!clock)
        return std::nullopt;
    return TimeOfText{*clock, offset};
}

QDateTime localMoment(const QDate &day, const TimeOfText &time)
{
    if (!time.utcOffset)
        return QDateTime(day, time.time);
    return QDateTime(day, time.time, QTimeZone(*time.utcOffset)).toLocalTime();
}

} // namespace label
