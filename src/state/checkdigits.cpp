/*
 * Computes GS1, ISBN-10 and WHS check digits and reshapes short number texts. The GS1 and WHS
 * functions share one modulo-10 helper, while the ISBN one does its own weighted sum. No state is
 * kept and no input is refused: a character other than 0 to 9 counts as 0.
 */
#include "state/checkdigits.h"

namespace barcodes {
namespace {

int digitValue(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
}

// GS1 modulo 10 over the text: from the right, the last character and every
// second one before it weigh 3.
int mod10(const QString &text)
{
    // "odd" counts from the right, last character first: 400638133393 gives 20 + 3 * 23 = 89, so
    // the digit is 1.
    int odd = 0;
    int even = 0;
    for (qsizetype i = text.size() - 1, n = 0; i >= 0; --i, ++n)
        (n % 2 == 0 ? odd : even) += digitValue(text.at(i));
    const int r = (even + 3 * odd) % 10;
    return r == 0 ? 0 : 10 - r;
}

} // namespace

QString calcheck(const QString &text)
{
    return text + QChar(u'0' + mod10(text));
}

QString isbncheck(const QString &text)
{
    int sum = 0;
    // Positions past the end of a short text count 0. 9780306406157 sums to 130, so k is 2 and the
    // result 0306406152.
    for (int pos = 4, weight = 10; pos <= 12; ++pos, --weight)
        sum += weight * (pos <= text.size() ? digitValue(text.at(pos - 1)) : 0);
    const int k = 11 - sum % 11;
    const QString body = text.mid(3, 9);
    if (k == 10)
        return body + QLatin1Char('X');
    if (k == 11)
        return body + QLatin1Char('0');
    return body + QChar(u'0' + k);
}

QString WHSCheckDigit(const QString &text, int mode)
{
    QString clean = text.trimmed();
    clean.remove(QLatin1Char(' '));
    clean.remove(QLatin1Char('('));
    clean.remove(QLatin1Char(')'));
    // The two skipped characters still appear in the returned text.
    const QChar check(u'0' + mod10(clean.mid(2)));
    if (mode == 0)
        return clean + check;
    return text + QLatin1Char(' ') + check;
}

QString btrim(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char(':'))
            continue;
        if (c == QLatin1Char('<'))
            out += QLatin1Char('>');
        else if (c == QLatin1Char('>'))
            out += QLatin1Char('<');
        else
            out += c;
    }
    return out;
}

QString setlen(const QString &text, int count)
{
    if (count <= 0)
        return QString();
    // "12345" cut to 3 is "345"; "7" becomes "007".
    QString out = count < text.size() ? text.right(count) : text;
    if (out.size() < count)
        out.prepend(QString(count - out.size(), QLatin1Char('0')));
    return out;
}

} // namespace barcodes
