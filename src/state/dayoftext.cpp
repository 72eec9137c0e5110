#include "state/dayoftext.h"
#include "state/clock.h"

#include <QLocale>
#include <QRegularExpression>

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

std::optional<QDate> dayOfText(const QString &text)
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
    // first a text that only reads day first (31/12/2026) is that day.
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
        if (monthFirst) {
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

} // namespace label
