#pragma once
// Money on the till, and on the booking page, which records what the till
// would charge for the same price text: whole hundredths, rounded half away
// from zero, written with "." whatever the locale. Quantities are whole units. Rates and
// percentages are read to the hundredth of a percent, so every figure of a
// line is integer arithmetic and a receipt adds up to the penny.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace pos {

// The largest amount a till figure holds (a hundred thousand million in
// hundredths): a typed "1e308" or a long row of digits stops here instead
// of overflowing.
constexpr qint64 kMaxCents = 10'000'000'000'000LL;
// The largest count of units on one line.
constexpr qint64 kMaxUnits = 1'000'000;

struct Money {
    qint64 cents = 0;
    constexpr Money() = default;
    constexpr explicit Money(qint64 c) : cents(c) {}
    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr auto operator<=>(Money, Money) = default;
    Money operator+(Money o) const { return Money(cents + o.cents); }
    Money operator-(Money o) const { return Money(cents - o.cents); }
    Money &operator+=(Money o) { cents += o.cents; return *this; }
};

// The decimal number a text begins with: blanks, an optional sign, a
// currency sign with or without blanks after it ("€3,00", "$ 3.00"),
// digits and at most one "." (or "," where the user's locale writes
// decimals with a comma) with digits after it, and an exponent with its
// digits ("1e1" is 10.00, as every other reader of a stored number takes
// it: numbertext::exponentWrittenOut); anything behind ("%", " for ") is
// ignored, and a text that begins with no number reads as 0. The value is in hundredths (thousandths before rounding) and bounded
// by kMaxCents.
Money readMoney(const QString &text);
// A rate or percentage ("17.5%", "20") in hundredths of a percent: 1750,
// 2000. Bounded to 0 .. 1,000,000 (10,000 %); a negative text reads as 0.
qint64 readRate(const QString &text);
// A rate written as a fraction ("0.175") in hundredths of a percent: 1750;
// bounded as readRate.
qint64 readFraction(const QString &text);
// A count (the entry quantity, the parts of "3 for 2", a charged
// quantity): the whole number the text begins with, 0 .. kMaxUnits.
qint64 readUnits(const QString &text);

// Two decimals with "." and a "-" only when below zero: "0.00", "-7.50";
// never "-0.00".
QString moneyText(Money m);
// v × rate / 10000 in hundredths, rounded half away from zero.
Money percentOf(Money v, qint64 rate);
// v × n, bounded.
Money times(Money v, qint64 n);
// v ÷ n in hundredths, rounded half away from zero; 0 when n is not
// positive.
Money share(Money v, qint64 n);

} // namespace pos

namespace pos {

// A key typed into an amount on a cash register: digits come in from the
// right as hundredths ("0.00", then 1, 2, 5: "0.01", "0.12", "1.25"), a digit
// typed over a selection starts the amount again, Backspace drops the last
// digit whatever is selected ("1.25" to "0.12", "0.00" stays). A text in
// another form that reads as an amount ("€3,00", "12,50" under a decimal
// comma) goes on from that amount. Any other key changes nothing (nothing
// is returned). An amount that would pass kMaxCents is not grown either.
std::optional<QString> cashRegisterKey(const QString &text, const QString &key, bool selected);
// A key that would make a typed quantity a fraction: "." or ",", or the
// decimal point of the locale. Lines are sold, booked and counted in whole
// units (the booking takes a quantity's whole part), so a quantity field
// refuses it rather than show units it does not charge.
bool fractionKey(const QString &key);

} // namespace pos
