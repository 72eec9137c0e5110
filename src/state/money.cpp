#include "state/money.h"
#include "state/numbertext.h"

#include <QLocale>

#include <algorithm>

namespace pos {

namespace {

// Rounds a/b half away from zero (b > 0).
qint64 roundedDiv(__int128 a, __int128 b)
{
    const bool negative = a < 0;
    if (negative)
        a = -a;
    __int128 q = (a + b / 2) / b;
    return qint64(negative ? -q : q);
}

qint64 bound(__int128 v, qint64 limit)
{
    if (v > limit)
        return limit;
    if (v < -limit)
        return -limit;
    return qint64(v);
}

// The mark between the whole part and the fraction: "." as the till
// writes its own figures, and also "," where the user's locale writes
// decimals so. An item's price is typed on its page in the user's form
// ("12,50" in Germany) and read here from the stored text: taking only "."
// would charge 12.00 for it while the line shows 12,50.
bool isDecimalMark(QChar c)
{
    return c == QLatin1Char('.') ||
           (c == QLatin1Char(',') && QLocale().decimalPoint() == QLatin1String(","));
}

// The text with the group separators of its leading number taken out,
// where they can only be the user's thousands: "1.200,50" in Germany,
// "1,200.50" or "1,200" in Britain, "1 200,50" in France or Sweden (a plain
// blank for their no-break one). Groups are three digits each; without the
// decimal mark after them a "." stays the point ("1.200" is the till's 1.20,
// "0.175" a rate). Any other text comes back as it is.
QString ungrouped(const QString &text)
{
    const QLocale user;
    const QString group = user.groupSeparator(), point = user.decimalPoint();
    if (group.size() != 1 || point.size() != 1 || group == point)
        return text;
    const QChar g = group.at(0);
    const bool blank = g == QChar(0x00A0) || g == QChar(0x202F) || g == QLatin1Char(' ');
    auto isGroup = [&](QChar c) {
        return c == g || (blank && (c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F)));
    };
    auto isDigit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    const int n = int(text.size());
    int i = 0;
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    const int start = i;
    while (i < n && isDigit(text.at(i)))
        ++i;
    if (i == start || i - start > 3)
        return text;
    int groups = 0;
    while (i + 3 < n && isGroup(text.at(i)) && isDigit(text.at(i + 1)) && isDigit(text.at(i + 2)) &&
           isDigit(text.at(i + 3)) && (i + 4 == n || !isDigit(text.at(i + 4)))) {
        i += 4;
        ++groups;
    }
    if (groups == 0)
        return text;
    const bool pointAfter = i < n && text.at(i) == point.at(0);
    if (!pointAfter && g == QLatin1Char('.'))
        return text;
    QString out = text.left(start);
    for (int k = start; k < i; ++k)
        if (!isGroup(text.at(k)))
            out += text.at(k);
    return out + text.mid(i);
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// A price is often kept as a shelf or an invoice writes it, its currency's
// sign in front ("€3,00", "£3.00", "$ 3.00", "-€4.10", "€-4.10"): the amount
// is the number after the sign, as the record list's reports read it, where
// reading from the sign gave 0. A sign after the amount ("3,00 €") stands
// behind the number and is passed over as any other trailing text.
QString withoutCurrency(const QString &text)
{
    const int n = int(text.size());
    int i = 0;
    while (i < n && isBlank(text.at(i)))
        ++i;
    QString sign;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        sign = text.at(i++);
    if (i >= n || text.at(i).category() != QChar::Symbol_Currency)
        return text;
    ++i;
    while (i < n && isBlank(text.at(i)))
        ++i;
    return sign + text.mid(i);
}

// The leading decimal number of a text, as an integer scaled by 10^scale
// (the digits past the scale rounded half away from zero). A number kept
// with an exponent is the amount it writes ("1e1" is 10.00), as the
// reports and the databases' sums take it.
__int128 leading(const QString &grouped, int scale, bool allowFraction)
{
    const bool comma = QLocale().decimalPoint() == QLatin1String(",");
    const QString text = numbertext::exponentWrittenOut(ungrouped(withoutCurrency(grouped)),
                                                        comma ? QLatin1Char(',') : QLatin1Char('.'));
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Digits beyond what any till figure holds are counted but not kept.
    const __int128 cap = __int128(kMaxCents) * 1000;
    __int128 whole = 0;
    bool digits = false;
    while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
        digits = true;
        whole = std::min<__int128>(whole * 10 + (text.at(i).unicode() - '0'), cap);
        ++i;
    }
    __int128 scaled = whole;
    for (int k = 0; k < scale; ++k)
        scaled = std::min<__int128>(scaled * 10, cap);
    if (allowFraction && i < n && isDecimalMark(text.at(i))) {
        ++i;
        __int128 unit = 1;
        for (int k = 0; k < scale; ++k)
            unit *= 10;
        int place = 0;
        bool roundUp = false;
        while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
            const int d = text.at(i).unicode() - '0';
            digits = true;
            if (place < scale) {
                unit /= 10;
                scaled += d * unit;
            } else if (place == scale) {
                roundUp = d >= 5;
            }
            ++place;
            ++i;
        }
        if (roundUp)
            scaled += 1;
    }
    if (!digits)
        return 0;
    return negative ? -scaled : scaled;
}

} // namespace

Money readMoney(const QString &text) { return Money(bound(leading(text, 2, true), kMaxCents)); }

qint64 readRate(const QString &text) { return std::clamp<qint64>(bound(leading(text, 2, true), kMaxCents), 0, 1'000'000); }

qint64 readFraction(const QString &text) { return std::clamp<qint64>(bound(leading(text, 4, true), kMaxCents), 0, 1'000'000); }

qint64 readUnits(const QString &text) { return std::clamp<qint64>(bound(leading(text, 0, false), kMaxCents), 0, kMaxUnits); }

QString moneyText(Money m)
{
    const qint64 a = m.cents < 0 ? -m.cents : m.cents;
    QString s = QString::number(a / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    if (m.cents < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

Money percentOf(Money v, qint64 rate) { return Money(bound(roundedDiv(__int128(v.cents) * rate, 10000), kMaxCents)); }

Money times(Money v, qint64 n) { return Money(bound(__int128(v.cents) * n, kMaxCents)); }

Money share(Money v, qint64 n) { return n > 0 ? Money(roundedDiv(__int128(v.cents), n)) : Money(); }

} // namespace pos

namespace pos {

bool fractionKey(const QString &key)
{
    return key == QLatin1String(".") || key == QLatin1String(",") || key == QLocale().decimalPoint();
}

std::optional<QString> cashRegisterKey(const QString &text, const QString &key, bool selected)
{
    if (key.size() != 1)
        return std::nullopt;
    const char16_t k = key.at(0).unicode();
    // A price looked up from an item shows its stored text, which may carry
    // a currency sign or the user's decimal comma ("€3,00", "12,50"): the
    // keys go on from the amount that text reads as, as the line charges
    // it, where its sign or comma would have started the amount at 0.00.
    QString held = text;
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c.unicode() >= '0' && c.unicode() <= '9') || c == QLatin1Char('.');
    });
    if (const Money amount = readMoney(text); !plain && amount.cents > 0)
        held = moneyText(amount);
    QString digits;
    if (k == 8) {
        digits = held.left(held.size() - 1);
    } else if (k >= u'0' && k <= u'9') {
        digits = selected ? key : held + key;
    } else {
        return std::nullopt;
    }
    digits.remove(QLatin1Char('.'));
    // Whatever else the field held (pasted letters, a sign) is not an amount.
    for (QChar c : digits) {
        if (!c.isDigit() || c.unicode() > 127)
            return QStringLiteral("0.00");
    }
    // The digits are the amount in hundredths; leading zeros go. An amount
    // too long for the till keeps its old text.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() > 15)
        return text;
    const qint64 cents = digits.isEmpty() ? 0 : digits.toLongLong();
    if (cents > kMaxCents)
        return text;
    return moneyText(Money(cents));
}

} // namespace pos
