// The symbology table and the encoder over zint.
#include "barcodes/barcodes.h"

#include "state/checkdigits.h"

#include <QHash>
#include <QRegularExpression>
#include <zint.h>

#include <cstddef>
#include <cstring>

#include <memory>

namespace barcodes {

namespace {

// How a row's data is prepared before zint sees it.
enum class Prep {
    None,
    Ean13,   // first 12 characters of the data padded with zeros; zint adds the check digit
    Isbn,    // the same after the hyphens are gone
    Ean8,    // first 7 characters of the padded data
    Upc,     // first 11 characters of the padded data
    Issn,    // 977, the first 7 ISSN digits, 00
    Ms7,     // seven digits as given (EAN-8), longer refused
    Itf,     // hyphens and blanks dropped
    Whs,     // the WHS PreMark coded form
    Sscc,    // 00, 17 digits and their check digit, as GS1 AI 00
    Codabar, // start and stop characters added when missing
    Dynix,
    Gs1,     // AIs in zint's bracket form
    Gtin,    // a DataBar GTIN without its AI
    Pzn7,    // "-", six digits and their modulo-11 check digit, as Code 39
    Pzn8,    // the digits before the check digit, which zint adds
};

enum Flag { kGs1 = 1, kUnsupported = 2 };

struct Row {
    const char *name;
    int family;
    int variant;
    int zint;
    int option2;
    Prep prep;
    int flags;
};

// The 72 names. Where zint has no symbology of the name the row draws its
// base symbology with the data as given (see ARCHITECTURE.md).
const Row kRows[] = {
    {"Codabar", 8, 0, BARCODE_CODABAR, 0, Prep::Codabar, 0},
    {"Dynix", 8, 1, BARCODE_CODABAR, 0, Prep::Dynix, 0},
    {"Code128 SetA", 5, 0, BARCODE_CODE128, 0, Prep::None, 0},
    {"Code128 SetB", 5, 0, BARCODE_CODE128B, 0, Prep::None, 0},
    {"Code 93", 28, 0, BARCODE_CODE93, 0, Prep::None, 0},
    {"UPC A", 10, 0, BARCODE_UPCA, 0, Prep::Upc, 0},
    {"ITF", 4, 0, BARCODE_C25INTER, 1, Prep::Itf, 0},
    {"ITF No Check Digit", 4, 0, BARCODE_C25INTER, 0, Prep::None, 0},
    {"ISSN", 2, 0, BARCODE_EANX, 0, Prep::Issn, 0},
    {"KIX", 30, 1, BARCODE_KIX, 0, Prep::None, 0},
    {"Postnet", 31, 0, BARCODE_POSTNET, 0, Prep::None, 0},
    {"Royal Mail", 30, 0, BARCODE_RM4SCC, 0, Prep::None, 0},
    {"EAN 13", 0, 0, BARCODE_EANX, 0, Prep::Ean13, 0},
    {"EAN Presscode", 0, 0, BARCODE_EANX, 0, Prep::Ean13, 0},
    {"ISBN 13", 1, 0, BARCODE_EANX, 0, Prep::Isbn, 0},
    {"ISMN", 1, 2, BARCODE_EANX, 0, Prep::Isbn, 0},
    {"EAN 8", 3, 0, BARCODE_EANX, 0, Prep::Ean8, 0},
    {"M&S 7A", 16, 0, BARCODE_EANX, 0, Prep::Ms7, 0},
    {"M&S 7B", 16, 0, BARCODE_EANX, 0, Prep::Ms7, 0},
    {"M&S 7C", 16, 0, BARCODE_EANX, 0, Prep::Ms7, 0},
    {"Code 39", 6, 0, BARCODE_CODE39, 0, Prep::None, 0},
    {"Italian Pharmacode Code 32", 6, 0, BARCODE_CODE32, 0, Prep::None, 0},
    {"PZN 7", 6, 0, BARCODE_CODE39, 0, Prep::Pzn7, 0},
    {"HIBC", 6, 0, BARCODE_HIBC_39, 0, Prep::None, 0},
    {"Dutch Pharmacode", 6, 0, BARCODE_CODE39, 0, Prep::None, 0},
    {"Portuguese Pharmacode", 6, 0, BARCODE_CODE39, 0, Prep::None, 0},
    {"Code 39 ACT", 6, 0, BARCODE_CODE39, 0, Prep::None, 0},
    {"PZN 8", 6, 14, BARCODE_PZN, 0, Prep::Pzn8, 0},
    {"CIP 7", 6, 15, BARCODE_CODE39, 0, Prep::None, 0},
    {"Code 128", 5, 0, BARCODE_CODE128, 0, Prep::None, 0},
    {"CIP 13", 5, 14, BARCODE_CODE128, 0, Prep::None, 0},
    {"WHS PreMark", 5, 99, BARCODE_CODE128, 0, Prep::Whs, 0},
    {"Plessey", 20, 0, BARCODE_PLESSEY, 0, Prep::None, 0},
    {"MSI", 35, 0, BARCODE_MSI_PLESSEY, 1, Prep::None, 0},
    {"Belgium Pharmaceutical", 35, 1, BARCODE_MSI_PLESSEY, 2, Prep::None, 0},
    {"Laetus", 17, 0, BARCODE_PHARMA, 0, Prep::None, 0},
    {"Code 11", 19, 0, BARCODE_CODE11, 0, Prep::None, 0},
    {"Code 2of5 A", 21, 0, BARCODE_C25IND, 0, Prep::None, 0},
    {"Code 2of5 B", 21, 1, BARCODE_C25IATA, 0, Prep::None, 0},
    {"Code 2of5 Matrix", 21, 2, BARCODE_C25STANDARD, 0, Prep::None, 0},
    {"Telepen", 36, 0, BARCODE_TELEPEN, 0, Prep::None, 0},
    {"Telepen CLSI Dynix", 36, 2, BARCODE_TELEPEN, 0, Prep::None, 0},
    {"Telepen Limerick", 36, 3, BARCODE_TELEPEN, 0, Prep::None, 0},
    {"Telepen Numeric", 36, 12, BARCODE_TELEPEN_NUM, 0, Prep::None, 0},
    {"Telepen Ascii Numeric", 36, 15, BARCODE_TELEPEN, 0, Prep::None, 0},
    {"Telepen Limerick Numeric", 36, 14, BARCODE_TELEPEN_NUM, 0, Prep::None, 0},
    {"Telepen Numeric Mod 11", 36, 16, BARCODE_TELEPEN_NUM, 0, Prep::None, 0},
    {"Telepen Image Data", 36, 17, BARCODE_TELEPEN, 0, Prep::None, 0},
    {"M&S BEL", 13, 0, 0, 0, Prep::None, kUnsupported},
    {"M&S SHOE", 34, 0, 0, 0, Prep::None, kUnsupported},
    {"M&S TOP BOTTOM", 34, 0, 0, 0, Prep::None, kUnsupported},
    {"EAN 128", 7, 0, BARCODE_GS1_128, 0, Prep::Gs1, kGs1},
    {"SSCC 18", 7, 0, BARCODE_GS1_128, 0, Prep::Sscc, kGs1},
    {"Databar 14", 37, 0, BARCODE_DBAR_OMN, 0, Prep::Gtin, 0},
    {"Databar 14 Truncated", 37, 1, BARCODE_DBAR_OMN, 0, Prep::Gtin, 0},
    {"Databar 14 Stacked", 37, 2, BARCODE_DBAR_STK, 0, Prep::Gtin, 0},
    {"Databar 14 Stacked Omnidirectional", 37, 3, BARCODE_DBAR_OMNSTK, 0, Prep::Gtin, 0},
    {"Databar 14 Limited", 37, 4, BARCODE_DBAR_LTD, 0, Prep::Gtin, 0},
    {"Databar 14 Expanded", 37, 5, BARCODE_DBAR_EXP, 0, Prep::Gs1, kGs1},
    {"Databar 14 Expanded Stacked", 37, 6, BARCODE_DBAR_EXPSTK, 0, Prep::Gs1, kGs1},
    {"Datamatrix", 38, 0, BARCODE_DATAMATRIX, 0, Prep::None, 0},
    {"GS1 Datamatrix", 38, 1, BARCODE_DATAMATRIX, 0, Prep::Gs1, kGs1},
    {"CIP Datamatrix", 38, 3, BARCODE_DATAMATRIX, 0, Prep::Gs1, kGs1},
    {"Code One", 44, 0, BARCODE_CODEONE, 0, Prep::None, 0},
    {"Aztec", 43, 0, BARCODE_AZTEC, 0, Prep::None, 0},
    {"GS1 Aztec", 43, 1, BARCODE_AZTEC, 0, Prep::Gs1, kGs1},
    {"Aztec Runes", 43, 2, BARCODE_AZRUNE, 0, Prep::None, 0},
    {"Micro QRCode", 45, 0, BARCODE_MICROQR, 0, Prep::None, 0},
    {"Micro PDF417", 41, 0, BARCODE_MICROPDF417, 0, Prep::None, 0},
    {"QRCode", 40, 0, BARCODE_QRCODE, 0, Prep::None, 0},
    {"GS1 QRCode", 40, 1, BARCODE_QRCODE, 0, Prep::Gs1, kGs1},
    {"PDF417", 33, 0, BARCODE_PDF417, 0, Prep::None, 0},
};

struct Alias {
    const char *from;
    const char *to;
};

// Names the editor's menus and older layouts write for a stored name.
const Alias kAliases[] = {
    {"ITF 14", "ITF"},         {"GS1 14", "ITF"},   {"GS1 128", "EAN 128"}, {"GS1 13", "EAN 13"},
    {"JAN 13", "EAN 13"},      {"GS1 8", "EAN 8"},  {"GS1 12", "UPC A"},
    {"Belgium Pharmacode", "Belgium Pharmaceutical"},
};

const QHash<QString, const Row *> &rowIndex()
{
    static const QHash<QString, const Row *> index = [] {
        QHash<QString, const Row *> h;
        for (const Row &r : kRows)
            h.insert(QString::fromLatin1(r.name).toLower(), &r);
        for (const Alias &a : kAliases)
            h.insert(QString::fromLatin1(a.from).toLower(), h.value(QString::fromLatin1(a.to).toLower()));
        return h;
    }();
    return index;
}

// The Data Matrix size texts in zint's size numbering (option 2).
int dataMatrixSize(const QString &text)
{
    static const QHash<QString, int> sizes = {
        {"10X10", 1},  {"12X12", 2},  {"14X14", 3},  {"16X16", 4},  {"18X18", 5},  {"20X20", 6},
        {"22X22", 7},  {"24X24", 8},  {"26X26", 9},  {"32X32", 10}, {"36X36", 11}, {"40X40", 12},
        {"44X44", 13}, {"48X48", 14}, {"52X52", 15}, {"64X64", 16}, {"72X72", 17}, {"8X18", 25},
        {"8X32", 26},  {"12X26", 27}, {"12X36", 28}, {"16X36", 29}, {"16X48", 30},
    };
    return sizes.value(text.trimmed().toUpper(), 0);
}

// A QR size text names a version only when it is one: 17 + 4v modules square.
int qrVersion(const QString &text)
{
    const QStringList parts = text.trimmed().toUpper().split(QLatin1Char('X'));
    if (parts.size() != 2 || parts[0] != parts[1])
        return 0;
    bool ok = false;
    const int n = parts[0].toInt(&ok);
    if (!ok || n < 21 || n > 177 || (n - 17) % 4 != 0)
        return 0;
    return (n - 17) / 4;
}

QString padded13(const QString &data)
{
    return (data + QStringLiteral("0000000000000000000")).left(13);
}

// The two-dimensional symbols that name their character set (an ECI).
bool carriesCharacterSet(int zint)
{
    return zint == BARCODE_QRCODE || zint == BARCODE_DATAMATRIX || zint == BARCODE_AZTEC || zint == BARCODE_PDF417 ||
           zint == BARCODE_MICROPDF417 || zint == BARCODE_CODEONE;
}

// Code 39 and HIBC have capitals only, and the encoder turns small letters
// into capitals without a word: "shelf-7b" printed bars that every reader
// reads as "SHELF-7B", another code than the one typed.
bool capitalsOnly(int zint) { return zint == BARCODE_CODE39 || zint == BARCODE_HIBC_39; }

bool hasSmallLetters(const QString &text)
{
    for (QChar c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            return true;
    return false;
}

bool beyondLatin1(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

// A number typed whole, its GS1 check digit last (`count` digits in all):
// true, and the digits before the check digit in `coded` for the encoder,
// which makes that digit again. Cut to the digits before it, a wrong check
// digit was replaced without a word, and the label carried another number
// than the record it was printed for (4006381333932 printed 4006381333931,
// whose scan finds no item): a wrong one is refused in `fault`. False when
// the data is not `count` digits.
bool typedWithCheckDigit(const QString &data, int count, QString &coded, QString &fault)
{
    static const QRegularExpression allDigits(QStringLiteral("^[0-9]+$"));
    const QString digits = data.trimmed();
    if (digits.size() != count || !allDigits.match(digits).hasMatch())
        return false;
    coded = digits.left(count - 1);
    const QChar want = calcheck(coded).back();
    if (digits.back() != want)
        fault = QStringLiteral("Invalid check digit '%1', expecting '%2'").arg(digits.back()).arg(want);
    return true;
}

// Data longer than the number a fixed-length code holds, its check digit
// included: cut to the digits before the check digit, a record's longer
// number printed as another one (12345678901234567890 as EAN 13 scanned
// 1234567890128) without a word, so it is refused in `fault`. Shorter data
// is filled with zeros as before.
bool tooLongFor(const QString &data, int count, QString &fault)
{
    if (data.trimmed().size() <= count)
        return false;
    fault = QStringLiteral("Input too long (%1 character maximum)").arg(count);
    return true;
}

// The digits of a UPC-A for the encoder, which adds the check digit to
// eleven. Twelve digits are the number typed whole; thirteen are its EAN-13
// form, a "0" in front, as a scanner reads a UPC-A: its first eleven made
// another product's code (0012345678905 printed 001234567895). Thirteen
// digits that do not start with "0" are no UPC-A at all.
QString upcDigits(const QString &data, QString &fault)
{
    QString coded;
    if (typedWithCheckDigit(data, 12, coded, fault))
        return coded;
    const QString digits = data.trimmed();
    if (digits.size() == 13 && digits.front() >= QLatin1Char('0') && digits.front() <= QLatin1Char('9') &&
        typedWithCheckDigit(digits.mid(1), 12, coded, fault)) {
        if (digits.front() != QLatin1Char('0'))
            fault = QStringLiteral("Input wrong length (an EAN-13 that is a UPC-A starts with 0)");
        return coded;
    }
    if (tooLongFor(data, 12, fault))
        return {};
    return padded13(data).left(11);
}

// Length of the AI at the start of `s` and of its data when the data has a
// fixed length (0 when it runs to the next FNC1 or the end).
void aiShape(const QString &s, int &aiLen, int &dataLen)
{
    const int two = s.left(2).toInt();
    aiLen = 2;
    dataLen = 0;
    switch (two) {
    case 0: dataLen = 18; break;
    case 1: case 2: case 3: dataLen = 14; break;
    case 4: dataLen = 16; break;
    case 11: case 12: case 13: case 14: case 15: case 16: case 17: dataLen = 6; break;
    case 20: dataLen = 2; break;
    case 23: case 24: case 25: case 40: case 42: aiLen = 3; break;
    case 41: aiLen = 3; dataLen = 13; break;
    case 31: case 32: case 33: case 34: case 35: case 36: aiLen = 4; dataLen = 6; break;
    case 39: case 43: case 70: case 72: case 80: case 81: case 82: aiLen = 4; break;
    case 71: aiLen = 3; break;
    default: break;
    }
}

// The marks that end a variable field of an element string: the layout's
// bar, the bar font's character 134 (and the "†" it reads as in Unicode),
// and the group separator, ASCII 29, that a scanner hands over for FNC1
// when it reads a GS1 symbol.
bool isFnc1(QChar c)
{
    return c == QLatin1Char('|') || c.unicode() == 134 || c.unicode() == 0x2020 || c.unicode() == 0x1D;
}

// GS1 data as "(nn)data", "[nn]data" or raw AIs with FNC1 ("|" or character
// 134) after variable-length fields, in zint's bracket form.
QString gs1Brackets(const QString &data)
{
    QString s = data.trimmed();
    if (s.contains(QLatin1Char('(')) || s.contains(QLatin1Char('['))) {
        QString out;
        for (QChar c : s) {
            if (c == QLatin1Char('('))
                out += QLatin1Char('[');
            else if (c == QLatin1Char(')'))
                out += QLatin1Char(']');
            else if (!isFnc1(c))
                out += c;
        }
        return out;
    }
    QString out;
    int i = 0;
    while (i < s.size()) {
        while (i < s.size() && isFnc1(s.at(i)))
            ++i;
        if (i >= s.size())
            break;
        int aiLen = 0;
        int dataLen = 0;
        aiShape(s.mid(i, 2), aiLen, dataLen);
        out += QLatin1Char('[') + s.mid(i, aiLen) + QLatin1Char(']');
        i += aiLen;
        int end = i;
        if (dataLen > 0) {
            end = qMin<int>(s.size(), i + dataLen);
        } else {
            while (end < s.size() && !isFnc1(s.at(end)))
                ++end;
        }
        out += s.mid(i, end - i);
        i = end;
    }
    return out;
}

// A book number without its hyphens. An older book's ten-character ISBN
// (nine digits and its check character, "X" for ten) stands for the
// ISBN-13 "978" and those nine digits, as the record search reads it: the
// ten characters filled to thirteen were a barcode of no book at all
// (0-306-40615-2 read 0306406152009). The symbol makes the check digit.
QString isbnDigits(const Row &row, const QString &data)
{
    QString digits = QString(data).remove(QLatin1Char('-'));
    static const QRegularExpression ten(QStringLiteral("^[0-9]{9}[0-9Xx]$"));
    if (row.family == 1 && row.variant == 0 && ten.match(digits.trimmed()).hasMatch())
        return QStringLiteral("978") + digits.trimmed().left(9);
    return digits;
}

// The 17 digits an SSCC carries before its check digit: the data's last 17
// characters, filled with zeros in front. The code may also be typed whole,
// as a pallet label or a warehouse system shows it: its AI "(00)" in front,
// or its 18 digits with the check digit last (after "00" too). Those 18
// give their first 17, and the check digit is made again from them, as an
// EAN 13's is; their last 17 would have dropped the first digit and taken
// the check digit for data, and printed another pallet's code.
// Anything else is no SSCC and is refused: letters went into the bars as
// they were, and the last 17 of a longer number read as another pallet.
QString ssccDigits(const QString &data, QString &fault)
{
    QString s = data.trimmed();
    if (s.startsWith(QLatin1String("(00)")) || s.startsWith(QLatin1String("[00]")))
        s = s.mid(4).trimmed();
    static const QRegularExpression whole(QStringLiteral("^(00)?[0-9]{18}$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    if (whole.match(s).hasMatch())
        s = s.right(18).left(17);
    else if (!digits.match(s).hasMatch())
        fault = QStringLiteral("Invalid character in data (digits only)");
    else if (s.size() > 17)
        fault = QStringLiteral("Input too long (17 character maximum)");
    return (QStringLiteral("00000000000000000") + s).right(17);
}

QString gtin(const QString &data)
{
    QString s = data.trimmed();
    if (s.startsWith(QLatin1String("(01)")) || s.startsWith(QLatin1String("[01]")))
        s = s.mid(4);
    else if (s.size() == 16 && s.startsWith(QLatin1String("01")))
        s = s.mid(2);
    return s;
}

// A PZN as a pack prints it ("PZN-1234562", "PZN - 12345626") or as its
// digits alone: the digits, with "PZN", the hyphen and blanks dropped.
QString pznDigits(const QString &data)
{
    QString s = data.trimmed();
    if (s.startsWith(QLatin1String("PZN"), Qt::CaseInsensitive))
        s = s.mid(3);
    return s.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
}

// A PZN typed whole, its check digit last (`count` digits in all, each of
// the others weighted by `weight`, modulo 11): the digits before it, when
// it is theirs. Read as data, the check digit made another drug's number;
// a wrong one is refused, as the encoder refuses a wrong PZN 8.
bool pznWhole(QString &digits, int count, int (*weight)(int), QString &fault)
{
    static const QRegularExpression allDigits(QStringLiteral("^[0-9]+$"));
    if (digits.size() != count || !allDigits.match(digits).hasMatch())
        return false;
    int sum = 0;
    for (int i = 0; i < count - 1; ++i)
        sum += weight(i) * (digits.at(i).unicode() - '0');
    const QChar want = sum % 11 == 10 ? QLatin1Char('?') : QChar(u'0' + sum % 11);
    if (digits.back() != want) {
        fault = QStringLiteral("Invalid check digit '%1' in PZN %2").arg(digits.back()).arg(digits);
        return true;
    }
    digits.chop(1);
    return true;
}

// The seven-character PZN: six digits weighted 2 to 7, modulo 11; a
// remainder of 10 has no check digit and the number is refused.
QString pzn7(const QString &data, QString &fault)
{
    QString whole = pznDigits(data);
    const bool typedWhole = pznWhole(whole, 7, [](int i) { return i + 2; }, fault);
    if (!fault.isEmpty())
        return QString();
    // A longer number is no PZN 7 (an eight-digit PZN, most often): its last
    // six digits made another drug's number, printed without a word.
    if (!typedWhole && whole.size() > 7) {
        fault = QStringLiteral("Input too long (7 character maximum)");
        return QString();
    }
    const QString digits = (typedWhole ? whole : data.trimmed().right(6)).rightJustified(6, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 6; ++i) {
        if (!digits.at(i).isDigit() || digits.at(i).unicode() > '9') {
            fault = QStringLiteral("Invalid character in data (digits only)");
            return QString();
        }
        sum += (i + 2) * (digits.at(i).unicode() - '0');
    }
    if (sum % 11 == 10) {
        fault = QStringLiteral("Invalid PZN, check digit is '10'");
        return QString();
    }
    return QStringLiteral("-") + digits + QChar(u'0' + sum % 11);
}

// The digits of a PZN 8 for the encoder, which adds the check digit to
// seven: typed whole, its eight digits give their first seven.
QString pzn8(const QString &data, QString &fault)
{
    QString digits = pznDigits(data);
    pznWhole(digits, 8, [](int i) { return i + 1; }, fault);
    return fault.isEmpty() ? digits : QString();
}

QString codabar(const QString &data, QChar start, QChar stop)
{
    const QString s = data.trimmed();
    auto isGuard = [](QChar c) {
        const QChar u = c.toUpper();
        return u == QLatin1Char('A') || u == QLatin1Char('B') || u == QLatin1Char('C') || u == QLatin1Char('D');
    };
    if (s.size() >= 2 && isGuard(s.front()) && isGuard(s.back()))
        return s;
    return start + s + stop;
}

bool moduleSet(const zint_symbol *sym, int row, int col)
{
    return (sym->encoded_data[row][col >> 3] >> (col & 7)) & 1;
}

// One module row of the symbol as runs, with `room` light modules at each side.
ModuleRow runsOf(const zint_symbol *sym, int row, int room)
{
    ModuleRow out;
    if (room > 0)
        out << Run{room, false};
    int col = 0;
    while (col < sym->width) {
        const bool dark = moduleSet(sym, row, col);
        int end = col + 1;
        while (end < sym->width && moduleSet(sym, row, end) == dark)
            ++end;
        if (!out.isEmpty() && out.last().dark == dark)
            out.last().modules += end - col;
        else
            out << Run{end - col, dark};
        col = end;
    }
    if (room > 0) {
        if (!out.isEmpty() && !out.last().dark)
            out.last().modules += room;
        else
            out << Run{room, false};
    }
    return out;
}

// The guard bars of EAN-13 (and the codes drawn like it: families 0 to 2),
// UPC-A (10) and EAN-8 (3), counted as bars from the left, and the bars
// whose right edge the digit groups start from.
void markGuards(Symbol &s)
{
    const int family = s.symbology.family;
    if (s.rows.isEmpty() || !(family <= 3 || family == 10))
        return;
    ModuleRow &row = s.rows.first();
    int marks[3] = {-1, -1, -1};
    int bar = 0;
    for (int i = 0; i < row.size(); ++i) {
        Run &r = row[i];
        if (!r.dark)
            continue;
        const int k = bar++;
        const bool single = r.modules == 1;
        if (family == 10 && (k == 2 || k == 3 || k == 26 || k == 27)) {
            r.guard = true;
            if (k == 3)
                marks[0] = i;
        } else if (family != 3 && single && (k == 0 || k == 1 || k == 14 || k == 15 || k == 28 || k == 29)) {
            r.guard = true;
            if (k == 1)
                marks[0] = i;
            if (k == 15)
                marks[1] = i;
            if (k == 29)
                marks[2] = i;
        } else if (family == 3 && single && (k == 0 || k == 1 || k == 10 || k == 11 || k == 20 || k == 21)) {
            r.guard = true;
            if (k == 1)
                marks[0] = i;
            if (k == 11)
                marks[1] = i;
            if (k == 21)
                marks[2] = i;
        }
    }
    // The digits stand in groups between the guards when the text is whole.
    auto after = [&marks](int m, int from, int count) { return TextGroup{from, count, marks[m], 1}; };
    const qsizetype n = s.caption.size();
    if (family <= 2 && n >= 13)
        s.captionGroups = {TextGroup{0, 1, -1, 0}, after(0, 1, 6), after(1, 7, 6)};
    else if (family == 3 && n >= 8)
        s.captionGroups = {after(0, 0, 4), after(1, 4, 4)};
    else if (family == 10 && n >= 12)
        s.captionGroups = {TextGroup{0, 1, -1, 0}, after(0, 1, 5), after(1, 6, 5), after(2, 11, 1)};
}

// The human-readable text as it is printed: what a family cannot show
// dropped. The encoder's text is the data the bars carry, character for
// character, with no bar-font marks in it: a ":" or ";" is the data's own
// and is printed, and "<" and ">" stay as they are (taking them for marks
// printed "12:30 <A>" as "1230 >A<" under bars that read "12:30 <A>"). An
// element string's AIs already stand in brackets.
QString captionOf(int family, const QString &text)
{
    if (family == 4 || family == 6) {
        QString t;
        for (QChar c : text.left(100))
            if (c.unicode() >= 32 && c.unicode() <= 126)
                t += c;
        return t;
    }
    QString t = text;
    if (family == 7) {
        t.remove(QChar(134));
        t.remove(QChar(220));
    }
    return t;
}

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

// One symbol serves every encoding of a thread: a new symbol clears its
// 30 KB of module rows, and a sheet of labels encodes thousands (a twentieth
// of a print job's instructions went on that). Between two uses the library
// clears what the last encoding wrote, and every setting goes back to what
// a new symbol holds.
class ReusedSymbol {
public:
    ReusedSymbol() : m_symbol(ZBarcode_Create())
    {
        if (m_symbol)
            m_fresh = std::make_unique<zint_symbol>(*m_symbol);
    }

    zint_symbol *take()
    {
        if (!m_symbol)
            return nullptr;
        if (m_used) {
            ZBarcode_Clear(m_symbol.get());
            std::memcpy(static_cast<void *>(m_symbol.get()), m_fresh.get(), offsetof(zint_symbol, text));
        }
        m_used = true;
        return m_symbol.get();
    }

private:
    std::unique_ptr<zint_symbol, SymbolDeleter> m_symbol;
    std::unique_ptr<zint_symbol> m_fresh;
    bool m_used = false;
};

} // namespace

QStringList symbologyNames()
{
    QStringList names;
    for (const Row &r : kRows)
        names << QString::fromLatin1(r.name);
    return names;
}

QString canonicalName(const QString &name)
{
    for (const Alias &a : kAliases)
        if (name.compare(QLatin1String(a.from), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(a.to);
    return name;
}

QString itfDigits(const QString &data)
{
    QString digits = QString(data).remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    static const QRegularExpression fourteen(QStringLiteral("^[0-9]{14}$"));
    if (fourteen.match(digits).hasMatch() && calcheck(digits.left(13)) == digits)
        digits.chop(1);
    return digits;
}

bool isMatrixFamily(int family)
{
    return family == 38 || family == 40 || family == 43 || family == 44 || family == 45;
}

bool takesElementString(const Symbology &symbology)
{
    const Row *row = rowIndex().value(symbology.name.toLower(), nullptr);
    return row && (row->flags & kGs1) && row->prep == Prep::Gs1;
}

Symbology symbology(const QString &name)
{
    const Row *row = rowIndex().value(name.trimmed().toLower(), nullptr);
    if (!row)
        return {};
    return {QString::fromLatin1(row->name), row->family, row->variant};
}

Symbol makecode(const QString &codeType, const QString &data, const QString &humans)
{
    Symbol s;
    const Row *row = rowIndex().value(codeType.trimmed().toLower(), nullptr);
    if (!row)
        return s;
    s.symbology = {QString::fromLatin1(row->name), row->family, row->variant};
    if (data.trimmed().isEmpty())
        return s;
    QString &fault = s.fault;
    if (row->flags & kUnsupported) {
        fault = QStringLiteral("Symbology not supported: ") + codeType;
        return s;
    }

    QString coded = data;
    QString human; // replaces zint's text when set
    switch (row->prep) {
    case Prep::None: break;
    case Prep::Ean13:
        if (!typedWithCheckDigit(data, 13, coded, fault) && !tooLongFor(data, 13, fault))
            coded = padded13(data).left(12);
        break;
    // The hyphens of a book number go before it is filled to 13 characters,
    // so a hyphenated number keeps all its digits.
    case Prep::Isbn:
        if (const QString digits = isbnDigits(*row, data);
            !typedWithCheckDigit(digits, 13, coded, fault) && !tooLongFor(digits, 13, fault))
            coded = padded13(digits).left(12);
        break;
    case Prep::Ean8:
        if (!typedWithCheckDigit(data, 8, coded, fault) && !tooLongFor(data, 8, fault))
            coded = padded13(data).left(7);
        break;
    case Prep::Upc: coded = upcDigits(data, fault); break;
    case Prep::Issn:
        if (const QString digits = QString(data).remove(QLatin1Char('-')); !tooLongFor(digits, 8, fault))
            coded = QStringLiteral("977") + padded13(digits).left(7) + QStringLiteral("00");
        break;
    // An M&S number is seven digits, drawn as an EAN 8 with its check digit
    // made by the encoder; typed whole, the eighth is that check digit. Its
    // first seven of a longer one were another product's code, printed
    // without a word.
    case Prep::Ms7:
        if (!typedWithCheckDigit(data, 8, coded, fault) && !tooLongFor(data, 7, fault))
            coded = data.trimmed();
        break;
    case Prep::Itf: coded = itfDigits(data); break;
    case Prep::Whs:
        coded = WHSCheckDigit(data.trimmed(), 0);
        human = WHSCheckDigit(data, 1);
        break;
    case Prep::Sscc: {
        const QString d17 = ssccDigits(data, fault);
        if (!fault.isEmpty())
            return s;
        const QString full = calcheck(QStringLiteral("00") + d17);
        coded = QStringLiteral("[00]") + full.mid(2);
        human = QStringLiteral("(00)") + d17 + full.right(1);
        break;
    }
    case Prep::Codabar: coded = codabar(data, QLatin1Char('A'), QLatin1Char('A')); break;
    case Prep::Dynix: coded = codabar(data, QLatin1Char('A'), QLatin1Char('B')); break;
    case Prep::Gs1: coded = gs1Brackets(data); break;
    case Prep::Pzn7:
        coded = pzn7(data, fault);
        if (!fault.isEmpty())
            return s;
        break;
    case Prep::Pzn8:
        coded = pzn8(data, fault);
        if (!fault.isEmpty())
            return s;
        break;
    case Prep::Gtin: coded = row->family == 37 && row->variant >= 5 ? gs1Brackets(data) : gtin(data); break;
    }
    if (!fault.isEmpty())
        return s;
    if (capitalsOnly(row->zint) && hasSmallLetters(coded)) {
        fault = QStringLiteral("%1 has no small letters: type the text in capitals, or choose Code 128, which keeps "
                               "them")
                    .arg(QString::fromLatin1(row->name));
        return s;
    }

    thread_local ReusedSymbol reused;
    zint_symbol *const sym = reused.take();
    if (!sym) {
        fault = QStringLiteral("Out of memory");
        return s;
    }
    sym->symbology = row->zint;
    sym->input_mode = (row->flags & kGs1) ? GS1_MODE : UNICODE_MODE;
    sym->option_2 = row->option2;
    if (row->zint == BARCODE_DATAMATRIX)
        sym->option_2 = dataMatrixSize(humans);
    else if (row->zint == BARCODE_QRCODE)
        sym->option_2 = qrVersion(humans);
    // Text beyond Latin-1 in a symbol that carries its character set goes as
    // UTF-8, said so in the symbol. Left to choose, the encoder takes the
    // first single-byte set that holds the text (ISO 8859-7 for a "€", 8859-2
    // for a "–"), which readers do not all know: ZXing read "Preis 10€" as
    // "Preis 10" and a replacement character.
    if (!(row->flags & kGs1) && carriesCharacterSet(row->zint) && beyondLatin1(coded))
        sym->eci = 26;
    const QByteArray bytes = coded.toUtf8();
    const int rc = ZBarcode_Encode(sym, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                   int(bytes.size()));
    if (rc >= ZINT_ERROR) {
        fault = QString::fromUtf8(sym->errtxt);
        return s;
    }
    if (sym->rows <= 0 || sym->width <= 0) {
        fault = QStringLiteral("Nothing encoded");
        return s;
    }

    const int family = row->family;
    s.columns = sym->width;
    if (isMatrixFamily(family)) {
        s.shape = Shape::Matrix;
        for (int r = 0; r < sym->rows; ++r)
            s.rows << runsOf(sym, r, 0);
        return s;
    }
    // EAN and UPC leave room on the left for their first digit; ITF keeps
    // its bearer box clear of the bars.
    const int room = family == 37 ? 0 : (family <= 2 || family == 10) ? 9 : (family == 4 ? 10 : 0);
    for (int r = 0; r < sym->rows; ++r)
        s.rows << runsOf(sym, r, room);
    const bool stackable = family == 30 || family == 31 || family == 33 || family == 41;
    s.shape = family == 37 ? Shape::DataBar : (stackable && sym->rows > 1) ? Shape::Stacked : Shape::Linear;
    if (human.isEmpty())
        human = QString::fromUtf8(reinterpret_cast<const char *>(sym->text));
    if (human.isEmpty())
        human = data;
    human.remove(QLatin1Char('\r'));
    // The text goes through UTF-8 as the symbol's bytes did: what cannot be
    // written in it comes back as the replacement character.
    s.text = QString::fromUtf8(human.toUtf8());
    s.caption = captionOf(family, s.text);
    s.captionAbove = family == 5 && row->variant == 99;
    s.captionBold = family <= 3;
    s.bearerBox = family == 4;
    markGuards(s);
    return s;
}

} // namespace barcodes
