// Conversions to printer units and codes, and the make chains, as tables of
// cases; settings texts as a user may type them never throw and fall back.
#include "thermalfixture.h"

#include <cstring>

using namespace ThermalPrinter;

using Conversions = ThermalTest;

// The unit number selects both the source and the target measure: 0 to 3 turn inches, centimetres,
// millimetres and points into dots, and the higher ones have targets and rounding of their own. A
// unit outside the known range gives 0.
TEST_F(Conversions, LengthsAtAResolution)
{
    // Dots are rounded by adding a half and cutting: 38 mm at 203 is 303.7, so 304, but -10 mm is
    // -79.92, which becomes -79.42 and then -79. Unit 4 rounds up instead (39.37 to 40), unit 7
    // keeps two decimals (12.51), and unit 9 cuts tenths (382.5 to 382).
    struct Case {
        double value;
        int unit;
        double dpi;
        double want;
    } cases[] = {
        {38, 2, 203, 304},   {38, 2, 300, 449},  {10, 2, 203, 80},   {76.2, 2, 203, 609}, {25.4, 2, 203, 203},
        {-10, 2, 203, -79},  {25.4, 4, 203, 100}, {10, 4, 203, 40},   {13, 5, 203, 10},    {100, 6, 203, 50},
        {100, 7, 203, 12.51}, {38, 8, 203, 2},    {101.6, 8, 203, 4}, {76.2, 8, 203, 4},   {38.25, 9, 203, 382},
        {0.15, 9, 203, 1},   {1, 0, 203, 203},   {2.54, 1, 300, 300}, {72, 3, 300, 300},  {5, 10, 203, 0},
        {5, -1, 203, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(convertFromMeas(c.value, c.unit, c.dpi), c.want) << c.value << " unit " << c.unit << " at " << c.dpi;
}

// Without a dpi argument the conversion reads the resolution setting. 25.4 mm is one inch, so the
// result is the resolution in use.
TEST_F(Conversions, ResolutionSettingForEveryMake)
{
    struct Case {
        const char *make;
        const char *resolution;
        // Empty, wordy and negative texts fall back to 300. The 2.5 counts as a valid resolution,
        // and its inch of 2.5 dots rounds to 3.
        double want; // 25.4 mm in dots
    } cases[] = {
        {"GODEX EZ Series", "203", 203}, {"Eltron", "203", 203},   {"Intermec C4", "600", 600},
        {"Zebra ZPL", "203", 203},       {"Zebra ZPL", "", 300},    {"Korvane", "abc", 300},
        {"Korvane", "-5", 300},          {"Korvane", "2.5", 3},     {"Korvane", "300 dpi", 300},
    };
    for (const Case &c : cases) {
        set("make", QString::fromLatin1(c.make));
        set("resolution", QString::fromLatin1(c.resolution));
        EXPECT_EQ(convertFromMeas(25.4, 2), c.want) << c.make << " " << c.resolution;
    }
    set("make", QStringLiteral("Eltron"));
    set("resolution", QStringLiteral("203"));
    EXPECT_EQ(convertFromMeas(38, 2), 304); // the "Eltron" test label's width
}

// Unknown input mostly yields an empty code rather than an error, and the answer depends on the
// make: "Ignore" as a speed is 3 in EZPL but empty in DPL, and a 45 degree turn becomes the
// upright code of DPL and ZPL but nothing in IPL.
TEST_F(Conversions, TextsAndCodes)
{
    // convertlength works on characters, not numbers: short texts get zeros in front, even before
    // a minus sign (00-5), and long ones keep their last characters (7.5 to .5). Bar widths from
    // 10 to 20 become A to K, and others stay as digits. Font size limits belong to the smaller
    // font, so 6 is still A and 6.1 is B.
    struct Case {
        QString got, want;
    } cases[] = {
        {convertlength("7", 2), "07"},
        {convertlength("12345", 4), "2345"},
        {convertlength("", 3), "000"},
        {convertlength("-5", 4), "00-5"},
        {convertlength("7.5", 2), ".5"},
        {convertspeed("Ignore", "Korvane"), "3"},
        {convertspeed("Ignore", "datamax"), ""},
        {convertspeed("2.5", "DataMax"), "D"},
        {convertspeed("9", "Zebra EPL"), ""},
        {convertspeed("4", "Zebra"), "4"},
        {convertspeed("4", "Zebra ZPL"), ""},
        {convertspeed("1", "Intermec C4"), ""},
        {convertrot("45", "DataMax"), "1"},
        {convertrot("45", "Zebra"), "N"},
        {convertrot("45", "Intermec IPL"), ""},
        {convertrot("90", "Intermec IPL"), "f3;"},
        {convertrot("270", "Korvane"), "1"},
        {convertrot("90", "Zebra EPL"), ""},
        {convertbarwidth(9), "9"},
        {convertbarwidth(10), "A"},
        {convertbarwidth(20), "K"},
        {convertbarwidth(21), "21"},
        {convertbarwidth(-1), "-1"},
        {datafontsmooth(-3), "A04"},
        {datafontsmooth(4), "A04"},
        {datafontsmooth(7), "A08"},
        {datafontsmooth(72), "A72"},
        {datafontsmooth(73), ""},
        {convertchfont(0), "A"},
        {convertchfont(6), "A"},
        {convertchfont(6.1), "B"},
        {convertchfont(24), "G"},
        {convertchfont(24.5), "H"},
        {convertelfont(7), ",2,1,1,"},
        {convertelfont(7.5), ",3,1,1,"},
        {convertelfont(20), ",3,2,2,"},
        {convertelfont(37), ",4,4,4,"},
        {convertzebfont("8"), "10"},
        {convertzebfont("10"), "10"},
        {convertzebfont("13"), "11"},
        {convertzebfont("20"), "16"},
        {convertzebfont("50"), "40"},
        {convertbarcode("code 39", "Y", "Korvane"), "A"},
        {convertbarcode("EAN 13", "Y", "Korvane"), "E"},
        {convertbarcode("EAN 8", "Y", "Korvane"), ""},
        {convertbarcode("CODE39", "N", "DataMax"), "a"},
        {convertbarcode("CODE39", "0", "DataMax"), ""},
        {convertbarcode("UPC_12", "Y", "Zebra"), "^BU"},
        {convertbarcode("Code 128", "Y", "Zebra"), ""},
        {convertbarcode("COD128", "Y", "Zebra ZPL"), ""},
        {convertbarcode("EAN_13", "Y", "Intermec IPL"), "c7,0,2;"},
        {num(58.4), "58.4"},
        {num(-12), "-12"},
    };
    // The conversions have all run by now, while the table was being built, so this loop just
    // compares the texts.
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST_F(Conversions, StepsAndPitches)
{
    // The step is one and a half times the font size, 9 for 6 and 36 for 24. A size in between
    // takes the next step up, 12 for 6.5; sizes below 6 stay at 9, and those above 30 at 45.
    const std::pair<double, double> lines[] = {{6, 9}, {6.5, 12}, {24, 36}, {30, 45}, {100, 45}, {0, 9}, {-4, 9}};
    for (auto [p, want] : lines)
        EXPECT_EQ(chlineheight(p), want) << p;

    // The pitch depends on resolution and font together, and an unknown pair gives 0. An empty
    // resolution is not read as 300 here: font 0 gives 4 with it and 5 at 300.
    struct Case {
        const char *resolution;
        const char *font;
        double want;
    } pitches[] = {{"203", "3", 21}, {"203", "9", 0}, {"300", "0", 5}, {"600", "4", 0}, {"", "0", 4}};
    set("make", QStringLiteral("DataMax"));
    for (const Case &c : pitches) {
        set("resolution", QString::fromLatin1(c.resolution));
        EXPECT_EQ(convertdmfont(QString::fromLatin1(c.font)), c.want) << c.resolution << " " << c.font;
    }
}

// val skips leading blanks, reads as far as the number goes and ignores the rest, so " 7x" is 7. A
// text with no digits, a lone minus included, is 0.
TEST_F(Conversions, NumbersTypedIntoSettings)
{
    const std::pair<const char *, double> cases[] = {{"", 0},   {"abc", 0},  {"-5", -5},  {"2.5", 2.5},
                                                     {" 7x", 7}, {"1.05", 1.05}, {"-", 0}, {".5", 0.5}};
    for (auto [text, want] : cases)
        EXPECT_DOUBLE_EQ(val(QString::fromLatin1(text)), want) << text;

    // The number read is exactly the double Qt reads from the same digits,
    // to the last bit and the sign of zero: sizes in millimetres that no
    // double holds, signs, a point at either end, more digits than a
    // double keeps, and a number too long for the short way.
    const QString longNumber = QString(70, QLatin1Char('9')) + QStringLiteral(".5");
    const QString texts[] = {QStringLiteral("101.6"), QStringLiteral("152.25"), QStringLiteral("0.1"),
                             QStringLiteral("+5"), QStringLiteral("-0"), QStringLiteral("5."), QStringLiteral("-.5"),
                             QStringLiteral("12345678901234567890"), QStringLiteral("1.00000000000000011102230246251565404"),
                             QStringLiteral("0.30000000000000004"), longNumber};
    for (const QString &text : texts) {
        const double want = text.toDouble();
        // The blanks and the "mm" are put on for val alone, so the number has to be found inside
        // other text.
        const double got = val(QStringLiteral("  ") + text + QStringLiteral("mm"));
        // The bytes are compared because == holds 0 and -0 to be equal, and a tolerance would hide
        // a difference in the last bit.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text.toStdString() << ": " << got << " against " << want;
    }
}

// The bitmap family, the native family and the two maintenance commands are looked up separately
// and need not agree: a make may have TSPL bitmaps but EZPL label commands, or a calibration
// command without any bitmap family.
TEST_F(Conversions, MakeChains)
{
    struct Case {
        const char *make;
        Family bitmap, native;
        // Case does not matter, as the capitals of the DPL row show, but a trailing blank does:
        // "TSC " belongs to no family. A longer name can differ from the one it begins with, as
        // the BMP row does from the TSPL row above it.
        QByteArray calibration, reset;
    } cases[] = {
        {"Korvane", Family::TSPL, Family::EZPL, "", "~Z\r"},
        {"DATAMAX", Family::DPL, Family::DPL, "", "\x01#\r"},
        {"Zebra ZPL", Family::ZPL, Family::None, "~JC\r\n", "~JR\r\n"},
        {"Brady", Family::TSPL, Family::None, "xa\r\n", "^default\r\n"},
        {"Brady BMP", Family::BMP, Family::None, "", ""},
        {"Zebra", Family::None, Family::ZPL, "", ""},
        {"Intermec C4", Family::None, Family::EPL2, "xa\r\n", "^default\r\n"},
        {"TSC ", Family::None, Family::None, "", ""},
        {"", Family::None, Family::None, "", ""},
    };
    for (const Case &c : cases) {
        const QString make = QString::fromLatin1(c.make);
        EXPECT_EQ(familyOf(bitmapChain, make), c.bitmap) << c.make;
        EXPECT_EQ(familyOf(nativeChain, make), c.native) << c.make;
        EXPECT_EQ(calibrationCommand(make), c.calibration) << c.make;
        EXPECT_EQ(resetCommand(make), c.reset) << c.make;
    }
}

// Guards against stale answers: whatever is remembered between reads must give way when a setting
// changes or everything is reset.
TEST_F(Conversions, SettingsReadAsTheyStandNow)
{
    // A setting read, changed and read again; a name's buffer that holds
    // another name at the next read; the fresh texts back after a reset.
    set("make", QStringLiteral("TSC"));
    EXPECT_EQ(setting("make"), QLatin1String("TSC"));
    set("make", QStringLiteral("DYMO"));
    EXPECT_EQ(setting("make"), QLatin1String("DYMO"));
    // One buffer serves all the reads, so each name arrives at the same address. A lookup that
    // remembered names by pointer would return the previous setting's value.
    char name[16];
    const std::pair<const char *, const char *> reads[] = {
        {"make", "DYMO"}, {"type", "Thermal Transfer"}, {"nosuch", ""}, {"density", "7"}, {"make", "DYMO"}};
    // "make" is read first and last, so an answer left over from the names in between would show.
    // The unknown name gives an empty text.
    for (auto [control, want] : reads) {
        std::strcpy(name, control);
        EXPECT_EQ(setting(name), QLatin1String(want)) << control;
    }
    // The reset brings back the fixture's starting texts, so the make set above must be gone.
    standInThermalWin().reset();
    EXPECT_EQ(setting("make"), QLatin1String("Korvane"));
}
