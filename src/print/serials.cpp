// Serial numbers and export lines of the print run (see printrun.h).
#include "print/printrun.h"

#include "state/dictionary.h"
#include "layout/loader.h"

namespace printrun {

QString leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int end = 0;
    // isDigit also accepts digits of other scripts; the 128 limit keeps to 0-9, which the carry in
    // nextSerial relies on.
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    int start = 0;
    // Stops before the last digit, so "000" gives "0", not an empty text.
    while (start < end - 1 && t[start] == QLatin1Char('0'))
        ++start;
    return end == 0 ? QStringLiteral("0") : t.mid(start, end - start);
}

QString padSerial(const QString &number, int digits)
{
    const QString n = leadingNumber(number);
    // Zero written with no digits asked for is the empty text, as before.
    if (digits <= 0)
        return n == QLatin1String("0") ? QString() : n;
    // A number wider than digits is kept whole, never cut.
    return n.size() >= digits ? n : QString(digits - n.size(), QLatin1Char('0')) + n;
}

// Counts on the text itself, so a long serial overflows no integer: "0199" with 4 digits goes
// through "199" and "200" to "0200".
QString nextSerial(const QString &text, int digits)
{
    QString n = leadingNumber(text);
    int i = n.size() - 1;
    for (; i >= 0; --i) {
        if (n[i] != QLatin1Char('9')) {
            n[i] = QChar(n[i].unicode() + 1);
            break;
        }
        n[i] = QLatin1Char('0');
    }
    // Every digit was a 9 and is now 0: "999" becomes "1000".
    if (i < 0)
        n.prepend(QLatin1Char('1'));
    return padSerial(n, digits);
}

int compareNumbers(const QString &a, const QString &b)
{
    const QString x = leadingNumber(a), y = leadingNumber(b);
    // Without leading zeros the longer number is the larger, and equal lengths order correctly as
    // text.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    const int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void advanceLabelSerial()
{
    const int digits = int(parselabels::cdblg(init::prefsdictionary.Lookup(QStringLiteral("labdigits"), QStringLiteral("10")).toString()));
    const QString start = init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QStringLiteral("0001")).toString();
    // The stored start takes the new width too: with 10 digits, "0001" is saved as "0000000002".
    init::prefsdictionary.setValue(QStringLiteral("labserialstart"), nextSerial(start, digits));
}

} // namespace printrun
