// The dictionary type and the value conversions every reader relies on.
#include <gtest/gtest.h>

#include "state/dictionary.h"

#include <cmath>

TEST(Dictionary, KeysIgnoreLetterCaseAndKeepFirstSpellingAndOrder)
{
    Dictionary d;
    d.setValue(QStringLiteral("emailOutSrv"), QStringLiteral("a"));
    d.setValue(QStringLiteral("vatrate"), 20);
    // The same key in other letters: the value is replaced, but the entry keeps its place and its
    // first spelling, so the count stays 2.
    d.setValue(QStringLiteral("EMAILOUTSRV"), QStringLiteral("b"));
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Keys(), (QStringList{QStringLiteral("emailOutSrv"), QStringLiteral("vatrate")}));
    EXPECT_TRUE(d.HasKey(QStringLiteral("EmailOutSrv")));
    EXPECT_EQ(d.Value(QStringLiteral("emailoutsrv")).toString(), QStringLiteral("b"));
    EXPECT_EQ(d.Key(1), QStringLiteral("vatrate"));
}

TEST(Dictionary, AbsentKeyThrowsAndLookupFallsBack)
{
    Dictionary d;
    // Reading an absent key is an error for the plain and the typed readers alike. Only Lookup()
    // takes a fallback, here 7.
    EXPECT_THROW(d.Value(QStringLiteral("missing")), KeyNotFoundException);
    EXPECT_THROW(d.Int(QStringLiteral("missing")), KeyNotFoundException);
    EXPECT_EQ(d.Lookup(QStringLiteral("missing"), 7).toInt(), 7);
}

TEST(Dictionary, RemoveKeepsPositionsConsistent)
{
    Dictionary d;
    for (int i = 0; i < 5; ++i)
        d.setValue(QStringLiteral("k%1").arg(i), i);
    // Removal ignores letter case as well, and its result tells whether there was anything to
    // remove.
    EXPECT_TRUE(d.Remove(QStringLiteral("K1")));
    EXPECT_FALSE(d.Remove(QStringLiteral("k1")));
    EXPECT_EQ(d.Keys(), (QStringList{"k0", "k2", "k3", "k4"}));
    // Removing k1 moves k4 from position 4 to 3. A lookup that still used the old position would
    // miss it.
    EXPECT_EQ(d.Int(QStringLiteral("k4")), 4);
    d.setValue(QStringLiteral("k3"), 33);
    // A key that was removed and set again counts as new and goes to the end, while k3 above was
    // replaced in place.
    d.setValue(QStringLiteral("k1"), 11);
    EXPECT_EQ(d.Keys(), (QStringList{"k0", "k2", "k3", "k4", "k1"}));
    EXPECT_EQ(d.Int(QStringLiteral("k3")), 33);
}

TEST(Dictionary, TextForms)
{
    EXPECT_EQ(Dictionary::textOf(true), QStringLiteral("True"));
    EXPECT_EQ(Dictionary::textOf(false), QStringLiteral("False"));
    EXPECT_EQ(Dictionary::textOf(-42), QStringLiteral("-42"));
    // Too large for a 32-bit int, so it has to be a double, yet its text shows neither a decimal
    // point nor an exponent.
    EXPECT_EQ(Dictionary::textOf(3912345678.0), QStringLiteral("3912345678"));
    EXPECT_EQ(Dictionary::textOf(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(Dictionary::textOf(QStringLiteral("x")), QStringLiteral("x"));
}

TEST(Dictionary, TextConvertsToFlagsAndNumbers)
{
    struct Case {
        const char *text;
        bool flag;
        int number;
    };
    // The words true and false are read in any letter case. Other text goes by the number it
    // begins with: "12abc" gives 12 and true, "2.9" is cut to 2, and "yes" has no number, so it
    // gives 0 and false.
    const Case cases[] = {
        {"True", true, 1},  {"TRUE", true, 1},  {"false", false, 0}, {"FaLsE", false, 0}, {"1", true, 1},
        {"0", false, 0},    {"-7", true, -7},   {"12abc", true, 12}, {"abc", false, 0},    {"", false, 0},
        {" 30", true, 30},  {"2.9", true, 2},   {"yes", false, 0},   {"-", false, 0},
    };
    for (const Case &c : cases) {
        const QVariant v(QString::fromLatin1(c.text));
        EXPECT_EQ(Dictionary::boolOf(v), c.flag) << c.text;
        EXPECT_EQ(Dictionary::intOf(v), c.number) << c.text;
    }
    EXPECT_DOUBLE_EQ(Dictionary::doubleOf(QVariant(QStringLiteral("3912345678"))), 3912345678.0);
    // The exponent belongs to the number and the letter after it is ignored: 1.5 times 1000.
    EXPECT_DOUBLE_EQ(Dictionary::doubleOf(QVariant(QStringLiteral("1.5e3x"))), 1500.0);
}

TEST(Dictionary, EveryKindSurvivesItsTextForm)
{
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so the
    // negated literal would have a wider type.
    const QVariant values[] = {QVariant(true), QVariant(false), QVariant(0), QVariant(-1), QVariant(2147483647),
                               QVariant(-2147483647 - 1), QVariant(3912345678.0), QVariant(-0.5)};
    for (const QVariant &v : values) {
        const QVariant back(Dictionary::textOf(v));
        EXPECT_EQ(Dictionary::boolOf(back), Dictionary::boolOf(v)) << Dictionary::textOf(v).toStdString();
        // Compares the two readings with each other, not with a fixed number, so for 3912345678 it
        // asks only that the double and its text give the same int.
        EXPECT_EQ(Dictionary::intOf(back), Dictionary::intOf(v)) << Dictionary::textOf(v).toStdString();
        EXPECT_DOUBLE_EQ(Dictionary::doubleOf(back), Dictionary::doubleOf(v));
    }
}

// A small dictionary compares its keys in turn, a larger one keeps an index:
// both find, replace and remove alike, also across the change.
TEST(Dictionary, SmallAndIndexedDictionariesAgree)
{
    // Removing one key and adding another takes 8 entries to 7 and back, and 9 to 8 and back, so
    // the sizes are crossed in both directions.
    for (const int n : {3, 8, 9, 40}) {
        Dictionary d;
        for (int i = 0; i < n; ++i)
            d.setValue(QStringLiteral("Key%1").arg(i), i);
        d.setValue(QStringLiteral("KEY0"), -1);
        EXPECT_EQ(d.Count(), n) << n;
        EXPECT_EQ(d.Int(QStringLiteral("key0")), -1) << n;
        EXPECT_TRUE(d.Remove(QStringLiteral("kEy1"))) << n;
        EXPECT_FALSE(d.HasKey(QStringLiteral("Key1"))) << n;
        // The last key has moved down one place since Key1 went. With n = 3 this is Key2, which
        // must still give 2.
        EXPECT_EQ(d.Int(QStringLiteral("KEY%1").arg(n - 1)), n - 1) << n;
        // A key outside ASCII, whose upper-case form in Unicode is the two letters SS, must be
        // found at each size.
        d.setValue(QStringLiteral("ß"), 7);
        EXPECT_EQ(d.Lookup(QStringLiteral("ß"), 0).toInt(), 7) << n;
        EXPECT_EQ(d.Keys().first(), QStringLiteral("Key0")) << n;
        EXPECT_EQ(d.Keys().last(), QStringLiteral("ß")) << n;
        d.Clear();
        EXPECT_FALSE(d.HasKey(QStringLiteral("Key0"))) << n;
    }
}

// The number a text begins with, whole numbers added up on their own and
// the rest parsed: both must read a text as the parse alone reads it.
TEST(Dictionary, LeadingNumberReadsWholeAndFractionalNumbersAlike)
{
    struct Case {
        const char *text;
        double number;
    };
    // Fifteen digits always fit a double exactly, since it holds whole numbers exactly up to 2^53,
    // about 9.007e15. Reading stops at the first character that cannot continue the number:
    // "17-05" gives 17, and "12e" gives 12 because no digits follow the e.
    const Case cases[] = {
        {"2026", 2026},
        {"03", 3},
        {" \t17-05", 17},
        {"+8", 8},
        {"-12abc", -12},
        {"000000000000001", 1},
        {"999999999999999", 999999999999999.0},
        {"1234567890123456789", 1234567890123456789.0},  // past fifteen digits: the parse's rounding
        {"-1234567890123456", -1234567890123456.0},
        {"2.5kg", 2.5},
        {"-.5", -0.5},
        {"7.", 7},
        {"1e3", 1000},
        {"12e", 12},
        {"1e-2x", 0.01},
        {"", 0},
        {"-", 0},
        {"abc", 0},
        {"\xd9\xa3", 0},  // an Arabic-Indic digit is not a number here
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The comparison is exact, with no tolerance, so a difference in the last bit would fail.
        // The text is decoded as UTF-8 because the two bytes of the last case form one character.
        EXPECT_EQ(Dictionary::leadingNumber(QString::fromUtf8(c.text)), c.number);
    }
    // Negative zero stays negative, as the parse gives it.
    EXPECT_TRUE(std::signbit(Dictionary::leadingNumber(QStringLiteral("-0"))));
    // Zero and negative zero compare equal, so the table above could not tell them apart; only the
    // sign bit does.
    EXPECT_FALSE(std::signbit(Dictionary::leadingNumber(QStringLiteral("0"))));
}
