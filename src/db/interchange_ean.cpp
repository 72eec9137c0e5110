/*
 * Turns text into an EAN-13 bar pattern with its readable digits. The public function screens out
 * blank data and other symbologies, then hands over to a local encoder, which computes the check
 * digit before it looks up the constant pattern tables.
 */
#include "db/interchange_ean.h"

namespace barcodes {

namespace {

// Module patterns of the EAN-13 digit sets.
const char *const kSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
const char *const kSetB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                               "0111001", "0000101", "0010001", "0001001", "0010111"};
// Each entry is the bitwise complement of its set A pattern, and set B is this set read backwards;
// a change to one table must keep both relations.
const char *const kSetC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                               "1001110", "1010000", "1000100", "1001000", "1110100"};
// Which of sets A (L) and B (G) the six left digits use, by the first digit.
const char *const kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                 "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

QString ean13(const QString &data)
{
    QString digits = data.left(13);
    while (digits.size() < 13)
        digits.append(QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const QChar c = digits.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
        sum += (c.unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    }
    // The thirteenth character is overwritten, whatever the caller gave. For 978030640615 the sum
    // is 93, so the digit is 7; the outer remainder turns 10 into 0 when the sum is a multiple of
    // ten.
    digits[12] = QLatin1Char(char('0' + (10 - sum % 10) % 10));

    auto digit = [&](int i) { return digits.at(i).unicode() - '0'; };
    QString bars = QStringLiteral("101");
    const char *parity = kParity[digit(0)];
    // The first digit gets no bars of its own; only the A/B choice carries it.
    for (int i = 1; i <= 6; ++i)
        bars += QLatin1String(parity[i - 1] == 'L' ? kSetA[digit(i)] : kSetB[digit(i)]);
    bars += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        bars += QLatin1String(kSetC[digit(i)]);
    bars += QStringLiteral("101");

    const QString text = digits.left(1) + QLatin1Char(';') + digits.mid(1, 6) + QLatin1Char(';') + digits.mid(7, 6);
    return bars + QLatin1Char('\r') + text;
}

} // namespace

QString makecode(const QString &symbology, const QString &data, int size, int height, int bwrs, const QString &hu,
                 int extra)
{
    (void)size;
    (void)height;
    (void)bwrs;
    (void)hu;
    (void)extra;
    // Without this test empty data would be filled up to thirteen zeros and encoded as a number.
    if (data.trimmed().isEmpty())
        return {};
    if (symbology.compare(QLatin1String("EAN 13"), Qt::CaseInsensitive) == 0)
        return ean13(data);
    return {};
}

} // namespace barcodes
