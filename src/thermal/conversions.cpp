// Conversions to printer units and codes. The make and resolution are read
// live by the short forms; the long forms take them as arguments.
#include "thermal/thermalprinter.h"

#include <charconv>
#include <cmath>

namespace ThermalPrinter {

double val(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // The number's characters are ASCII: read from a copy as bytes by the
    // standard library's correctly rounded reader, which gives the same
    // double as QString::toDouble (both round to nearest) at a tenth of
    // its cost; a label's job reads a dozen numbers from its settings.
    const int length = i - start;
    char bytes[64];
    if (length < int(sizeof bytes)) {
        int k = 0;
        for (int j = start; j < i; ++j)
            bytes[k++] = char(text[j].unicode());
        // from_chars takes no "+" sign.
        const char *from = bytes[0] == '+' ? bytes + 1 : bytes;
        double v = 0;
        const auto [end, fault] = std::from_chars(from, bytes + length, v);
        if (fault == std::errc() && end == bytes + length)
            return v;
    }
    return text.mid(start, length).toDouble();
}

QString num(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

int whole(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int(v);
}

double convertFromMeas(double value, int unit, double r)
{
    // The order of the operations is part of the result: 76.2 mm at 203 is
    // (76.2 × 203) / 25.4 = 609, whereas 76.2 / 25.4 × 203 rounds up to 610.
    switch (unit) {
    case 0:
        return std::ceil(value * r);
    case 1:
        return std::ceil((value * r) / 2.54);
    case 2:
        return std::ceil((value * r) / 25.4);
    case 3:
        return std::ceil((value * r) / 72);
    case 4:
        return std::ceil((value / 25.4) * 100);
    case 5:
        return std::ceil(((value + std::ceil(value / 2)) / r) * 100);
    case 6:
        return std::ceil((value / r) * 100);
    case 7:
        return std::floor((((value * 25.4) / r) * 100)) / 100;
    case 8:
        return std::ceil(value / 25.4);
    case 9:
        return std::floor(value * 10);
    default:
        return 0;
    }
}

double convertFromMeas(double value, int unit)
{
    // The resolution setting holds for every make: a printer at 203 dots per
    // inch gets 203-dot lengths whatever its language.
    double r = val(setting("resolution"));
    if (r < 1)
        r = 300;
    return convertFromMeas(value, unit, r);
}

QString convertlength(const QString &text, int n)
{
    if (n < 0)
        n = 0;
    if (text.size() < n)
        return QString(n - text.size(), QLatin1Char('0')) + text;
    if (text.size() > n)
        return text.right(n);
    return text;
}

namespace {

int column(const QString &make, std::initializer_list<const char *> makes)
{
    int i = 0;
    for (const char *m : makes) {
        if (make.compare(QLatin1String(m), Qt::CaseInsensitive) == 0)
            return i;
        ++i;
    }
    return -1;
}

// A key with its code for each make of a table's columns.
template <size_t Makes> struct CodeRow {
    const char *key;
    const char *code[Makes];
};

// The code of key in column c of the rows; other's, for a key the rows do
// not hold. Nothing for a make that is no column.
template <size_t Makes, size_t Rows>
QString codeOf(const QString &key, int c, const CodeRow<Makes> (&rows)[Rows], const char *const (&other)[Makes])
{
    if (c < 0)
        return {};
    for (const CodeRow<Makes> &r : rows)
        if (key == QLatin1String(r.key))
            return QString::fromLatin1(r.code[c]);
    return QString::fromLatin1(other[c]);
}

// Speed codes: "Korvane", "DataMax", "Zebra EPL", "Zebra".
const CodeRow<4> kSpeeds[] = {
    {"1", {"1", "C", "0", "2"}},   {"1.5", {"1", "C", "1", "2"}}, {"2", {"2", "C", "2", "2"}},
    {"2.5", {"2", "D", "2", "3"}}, {"3", {"3", "E", "3", "3"}},   {"3.5", {"3", "F", "3", "4"}},
    {"4", {"3", "G", "4", "4"}},   {"4.5", {"3", "H", "4", "5"}}, {"5", {"3", "I", "5", "5"}},
    {"5.5", {"3", "J", "5", "6"}}, {"6", {"3", "K", "6", "6"}},   {"6.5", {"3", "L", "6", "6"}},
    {"7", {"3", "M", "6", "8"}},   {"7.5", {"3", "N", "6", "8"}}, {"8", {"3", "O", "6", "8"}},
};
const char *const kSpeedOther[4] = {"3", "", "", ""};

// Rotation codes: "Korvane", "DataMax", "Intermec C4", "Intermec IPL", "Zebra".
const CodeRow<5> kRotations[] = {
    {"90", {"3", "4", "3", "f3;", "R"}},
    {"180", {"2", "3", "2", "f2;", "I"}},
    {"270", {"1", "2", "1", "f1;", "B"}},
};
const char *const kRotationOther[5] = {"0", "1", "0", "", "N"};

} // namespace

QString convertspeed(const QString &speed, const QString &make)
{
    return codeOf(speed, column(make, {"Korvane", "DataMax", "Zebra EPL", "Zebra"}), kSpeeds, kSpeedOther);
}

QString convertspeed(const QString &speed) { return convertspeed(speed, setting("make")); }

QString convertrot(const QString &degrees, const QString &make)
{
    return codeOf(degrees, column(make, {"Korvane", "DataMax", "Intermec C4", "Intermec IPL", "Zebra"}), kRotations,
                  kRotationOther);
}

QString convertrot(const QString &degrees) { return convertrot(degrees, setting("make")); }

QString convertbarwidth(int w)
{
    if (w >= 10 && w <= 20)
        return QString(QChar('A' + (w - 10)));
    return QString::number(w);
}

namespace {

struct Step {
    double upTo;
    const char *text;
    double value;
};

template <std::size_t N>
const Step &firstStep(const Step (&table)[N], double p)
{
    for (const Step &s : table)
        if (p <= s.upTo)
            return s;
    return table[N - 1];
}

constexpr double kAbove = 1e300;

// The EZPL font letters and their line advances share the size bounds.
const Step kEzplFonts[] = {{6, "A", 9},   {8, "B", 12},  {10, "C", 15}, {12, "D", 18},
                           {14, "E", 21}, {18, "F", 27}, {24, "G", 36}, {kAbove, "H", 45}};

const Step kEpl2Fonts[] = {{6, ",1,1,1,", 9},   {7, ",2,1,1,", 10},  {10, ",3,1,1,", 15},
                           {12, ",4,1,1,", 18}, {14, ",2,2,2,", 21}, {18, ",1,3,3,", 27},
                           {20, ",3,2,2,", 30}, {24, ",4,2,2,", 36}, {30, ",3,3,3,", 45},
                           {36, ",4,3,3,", 54}, {kAbove, ",4,4,4,", 72}};

const Step kSmoothSizes[] = {{4, "A04", 0},  {5, "A05", 0},  {6, "A06", 0},  {8, "A08", 0},  {10, "A10", 0},
                             {12, "A12", 0}, {14, "A14", 0}, {18, "A18", 0}, {24, "A24", 0}, {30, "A30", 0},
                             {36, "A36", 0}, {48, "A48", 0}, {72, "A72", 0}, {kAbove, "", 0}};

} // namespace

double chlineheight(double points) { return firstStep(kEzplFonts, points).value; }

QString convertchfont(double points) { return QString::fromLatin1(firstStep(kEzplFonts, points).text); }

QString convertelfont(double points) { return QString::fromLatin1(firstStep(kEpl2Fonts, points).text); }

double epl2lineheight(double points) { return firstStep(kEpl2Fonts, points).value; }

QString datafontsmooth(int points) { return QString::fromLatin1(firstStep(kSmoothSizes, points).text); }

double convertdmfont(const QString &font)
{
    // Font heights in dots of the DPL bitmap fonts "0" to "8".
    static const int k203[] = {7, 13, 18, 27, 36, 52, 64, 32, 28};
    static const int k300[] = {10, 19, 27, 40, 53, 77, 95, 47, 41};
    int r = whole(val(setting("resolution")));
    if (r < 1)
        r = 203;
    double height = 0;
    if (font.size() == 1 && font[0] >= QLatin1Char('0') && font[0] <= QLatin1Char('8')) {
        const int i = font[0].unicode() - '0';
        if (r == 203)
            height = k203[i];
        else if (r == 300)
            height = k300[i];
    }
    return convertFromMeas(height, 5);
}

QString convertzebfont(const QString &height)
{
    double w = std::ceil(val(height) * 0.8);
    if (w < 10)
        w = 10;
    return num(w);
}

QString convertbarcode(const QString &type, const QString &readable, const QString &make)
{
    // Columns: "Korvane", "DataMax" with "Y", "DataMax" with "N", "Intermec C4",
    // "Intermec IPL", "Zebra".
    struct Row {
        const char *name;
        const char *code[6];
    };
    static const Row rows[] = {
        {"CODE39", {"A", "A", "a", "3", "c0;", "^B3"}},
        {"Code 39", {"A", "", "", "", "", ""}},
        {"CODE93", {"P", "O", "o", "9", "c1;", "^BA"}},
        {"COD128", {"Q", "E", "e", "1", "c6;", "^BC"}},
        {"Code 128", {"Q", "", "", "", "", ""}},
        {"EAN 128", {"Q2", "", "", "", "", ""}},
        {"EAN_13", {"E", "F", "f", "E30", "c7,0,2;", "^BE"}},
        {"Ean 13", {"E", "", "", "", "", ""}},
        {"EAN__8", {"B", "G", "g", "E80", "c7,0,1;", "^B8"}},
        {"ITF_14", {"N", "D", "d", "2", "c2;", "^B2"}},
        {"UPC_12", {"H", "B", "b", "UA0", "c7,0,3;", "^BU"}},
        {"UPCa", {"H", "", "", "", "", ""}},
    };
    int c = column(make, {"Korvane", "DataMax", "Intermec C4", "Intermec IPL", "Zebra"});
    if (c < 0)
        return {};
    if (c == 1) {
        if (readable == QLatin1String("N"))
            c = 2;
        else if (readable != QLatin1String("Y"))
            return {};
    } else if (c > 1) {
        ++c;
    }
    for (const Row &r : rows)
        if (type.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(r.code[c]);
    return {};
}

QString convertbarcode(const QString &type, const QString &readable)
{
    return convertbarcode(type, readable, setting("make"));
}

} // namespace ThermalPrinter
