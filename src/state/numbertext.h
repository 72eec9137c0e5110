#pragma once
// Numbers as the layouts and the label printers write them.
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace numbertext {

// A number read from a layout or a typed field as a whole number of the
// integer type: truncated toward 0 and held to the type's range, so that a
// huge or negative value written into a file cannot overflow the conversion;
// NaN and infinity (no number a user could mean) read 0.
template <class Int> Int wholeNumber(double value)
{
    static_assert(std::is_integral_v<Int>);
    if (!std::isfinite(value))
        return 0;
    const double v = std::trunc(value);
    if (v >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    if (v <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return Int(v);
}

// Whether a number a user typed is written out in full, without an
// exponent ("1e1", "2E3"). Counts and amounts are typed digit by digit; an
// exponent in one is a slip or a code scanned into the wrong box, and the
// readers of such texts did not agree on it (the till read "1e1" as 1, the
// booking page and the settings as 10). It is refused as no number, so
// the user sees what was typed and types the number meant.
inline bool writtenOut(const QString &typed)
{
    return !typed.contains(QLatin1Char('e'), Qt::CaseInsensitive);
}

// An amount as a user types it into a setting: in the user's number form,
// with a point, or with a single comma (and no point) meant as the decimal
// point ("12,50" under a decimal point); nothing when it is no number or
// is not written out (writtenOut).
inline std::optional<double> typedAmount(const QString &typed)
{
    const QString t = typed.trimmed();
    if (!writtenOut(t))
        return std::nullopt;
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok && t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        v = QLocale::c().toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The text with the number it begins with written out in full where that
// number carries an exponent ("1e1 each" gives "10 each", "-2.5E-1" gives
// "-0.25"); any other text comes back as it is. A count or an amount kept
// with an exponent is refused where it is typed, but one can still be
// stored (an import, an older program, a box that takes any text), and it
// must mean one amount to every reader: the databases' own sums, the
// record's number and the reports read "1e1" as ten, so the readers that
// take the number a text begins with (the till, the labels, the copies)
// read it so too, rather than stopping at the "e". An exponent needs a
// digit after it ("2e" and "3 each" stay as they are); it moves the point
// at most 400 places, past the largest double, so that "1e999" is as far
// out of every range as the 400 digits it writes. The point is ".", and
// also the mark a reader of the user's decimal comma passes.
inline QString exponentWrittenOut(const QString &text, QChar otherPoint = QLatin1Char('.'))
{
    const qsizetype n = text.size();
    auto digit = [&text, n](qsizetype i) {
        return i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9';
    };
    qsizetype i = 0;
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    const qsizetype numberStart = i;
    QString digits;
    while (digit(i))
        digits += text[i++];
    const qsizetype wholeDigits = digits.size();
    QChar decimalPoint = QLatin1Char('.');
    if (i < n && (text[i] == QLatin1Char('.') || text[i] == otherPoint)) {
        decimalPoint = text[i];
        ++i;
        while (digit(i))
            digits += text[i++];
    }
    if (digits.isEmpty() || i >= n || (text[i] != QLatin1Char('e') && text[i] != QLatin1Char('E')))
        return text;
    qsizetype j = i + 1;
    bool below = false;
    if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
        below = text[j++] == QLatin1Char('-');
    if (!digit(j))
        return text;
    int exponent = 0;
    while (digit(j)) {
        exponent = qMin(exponent * 10 + (text[j].unicode() - '0'), 400);
        ++j;
    }
    const qsizetype point = wholeDigits + (below ? -exponent : exponent);
    QString number;
    if (point <= 0)
        number = QLatin1Char('0') + decimalPoint + QString(-point, QLatin1Char('0')) + digits;
    else if (point >= digits.size())
        number = digits + QString(point - digits.size(), QLatin1Char('0'));
    else
        number = digits.left(point) + decimalPoint + digits.mid(point);
    return text.left(numberStart) + number + text.mid(j);
}

// The number at the start of a text, written with "." whatever the locale:
// an optional sign, digits, a point and digits, an exponent as
// exponentWrittenOut reads it; 0 when there is none.
inline double leadingDecimal(const QString &text)
{
    const QString t = exponentWrittenOut(text.trimmed());
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    double whole = 0;
    bool digits = false;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        whole = whole * 10 + (t[i].unicode() - '0');
        digits = true;
        ++i;
    }
    double frac = 0, scale = 1;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            frac = frac * 10 + (t[i].unicode() - '0');
            scale *= 10;
            digits = true;
            ++i;
        }
    }
    if (!digits)
        return 0;
    const double v = whole + frac / scale;
    return negative ? -v : v;
}

// The number with two decimals and no 0 before the point ("#.00": ".50",
// "-.25", "1234.57").
inline QString twoDecimals(double value)
{
    QString s = QString::number(value, 'f', 2);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

// A price text cut at its "-" into the price and what is taken off it
// ("12.50-1.25", "8.40-17.5%"). The sign of an exponent is no cut: a price
// kept as "2.5E-1" is a quarter, not "2.5E" less 1, as every other reader
// of the price takes it.
inline QStringList priceParts(const QString &source)
{
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] != QLatin1Char('-'))
            continue;
        const bool exponentSign = i >= 2 && (source[i - 1] == QLatin1Char('e') || source[i - 1] == QLatin1Char('E')) &&
                                  source[i - 2].isDigit() && i + 1 < source.size() && source[i + 1].isDigit();
        if (exponentSign)
            continue;
        parts << source.mid(from, i - from);
        from = i + 1;
    }
    parts << source.mid(from);
    return parts;
}

} // namespace numbertext
