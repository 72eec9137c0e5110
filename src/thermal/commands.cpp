// The native label commands: header, text, barcode and print command of each
// printer language. Record data goes into a field of the language in a form
// that cannot end the field or start a command of its own.
#include "thermal/thermalprinter.h"
#include "state/yield.h"

#include "state/checkdigits.h"
#include "state/enginestate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <utility>
#include <cmath>

namespace ThermalPrinter {

namespace {

QString field(const QStringList &parts, int n) { return n < parts.size() ? parts[n] : QString(); }

bool same(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

Family nativeFamily() { return familyOf(nativeChain, setting("make")); }

void out(const QString &command) { writetocurrentport(command); }

bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

// The wide bar of a narrow bar n: twice as wide, except 5 for 3.
double widePair(double n) { return n == 3 ? 5 : 2 * n; }

} // namespace

QString zplField(const QString &data)
{
    // The label runs in UTF-8 (^CI28 in its header): every character is its
    // UTF-8 bytes, and the bytes beyond ASCII go as _hh like the command
    // characters, so the field is plain ASCII whatever it holds.
    const QByteArray bytes = data.toUtf8();
    QString r;
    r.reserve(bytes.size());
    for (const char ch : bytes) {
        const uchar b = uchar(ch);
        if (b == '^' || b == '~' || b == '_' || b < 0x20 || b >= 0x7F)
            r += QLatin1Char('_') + QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        else
            r += QLatin1Char(char(b));
    }
    return r;
}

QString epl2Field(const QString &data)
{
    QString r;
    r.reserve(data.size());
    for (QChar c : data) {
        if (isControl(c))
            continue;
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

QString plainField(const QString &data)
{
    QString r;
    r.reserve(data.size());
    for (QChar c : data)
        if (!isControl(c))
            r += c;
    return r;
}

QString iplField(const QString &data)
{
    QString r = plainField(data);
    r.remove(QLatin1Char(';'));
    return r;
}

TextFields TextFields::parse(const QString &params)
{
    const QStringList p = params.split(QLatin1Char('|'));
    return {field(p, 0), field(p, 1), field(p, 2), field(p, 3), field(p, 4), field(p, 5), field(p, 6), field(p, 7)};
}

BarcodeFields BarcodeFields::parse(const QString &params)
{
    const QStringList p = params.split(QLatin1Char('|'));
    return {field(p, 0), field(p, 1), field(p, 2), field(p, 3), field(p, 4), field(p, 5), field(p, 6), field(p, 7)};
}

// ---- Label header ------------------------------------------------------------------

namespace {

void ezplHeader(const QStringList &p)
{
    graphicsmode = whole(val(field(p, 2)));
    const QString &e = cr;
    out(QStringLiteral("^H") + convertlength(setting("density"), 2) + e);
    out(QStringLiteral("^S") + convertspeed(setting("prspeed")) + e);
    const QString sensing = setting("sensing");
    const double a = val(setting("adjust"));
    if (same(sensing, "Plain Paper"))
        out(QStringLiteral("^Q") + field(p, 1) + QStringLiteral(",0,") + setting("FeedLength") + e);
    else if (same(sensing, "Mark"))
        out(QStringLiteral("^Q") + field(p, 1) + QLatin1Char(',') + setting("Gap") + QLatin1Char(',') +
            (a < 0 ? num(-a) + QLatin1Char('-') : num(a) + QLatin1Char('+')) + e);
    else if (same(sensing, "Gap"))
        // Label length and gap, the gap found by the printer's sensor.
        out(QStringLiteral("^Q") + field(p, 1) + QLatin1Char(',') + setting("Gap") + e);
    out(QStringLiteral("^W") + num(std::floor(val(field(p, 0)))) + e);
    out((same(setting("type"), "Direct Thermal") ? QStringLiteral("^AD") : QStringLiteral("^AT")) + e);
    const QString peeler = setting("peeler");
    out((val(peeler) > 0 ? QStringLiteral("^O1") : QStringLiteral("^O0")) + e);
    if (val(peeler) > 0)
        out(QStringLiteral("^E") + peeler.trimmed() + e);
    const QString cutter = setting("cutter");
    if (val(cutter) > 0)
        out(QStringLiteral("^D") + cutter.trimmed() + e);
    out(QStringLiteral("^P1") + e);
    out((graphicsmode == 0 ? QStringLiteral("^L") : QStringLiteral("~G")) + e);
}

void dplHeader(const QStringList &p)
{
    const QString part = field(p, 2);
    const bool setup = part.isEmpty() || same(part, "o");
    const bool label = part.isEmpty() || same(part, "p");
    if (setup) {
        glength = convertFromMeas(val(field(p, 1)), 4);
        out(stx + QStringLiteral("n") + cr);
        out(stx + QStringLiteral("V0") + cr);
        out(stx + QStringLiteral("e") + cr);
        if (same(setting("DMsens"), "Continuous paper"))
            out(stx + QStringLiteral("c") + convertlength(num(glength), 4) + cr);
        else
            out(stx + QStringLiteral("c0000") + cr);
        const QString type = setting("type");
        if (same(type, "Direct Thermal"))
            out(stx + QStringLiteral("KcMTD") + cr);
        else if (same(type, "Thermal Transfer"))
            out(stx + QStringLiteral("KcMTT") + cr);
        const double m = std::max(500.0, std::min(9999.0, 3 * glength));
        out(stx + QStringLiteral("M") + convertlength(num(m), 4) + cr);
    }
    if (label) {
        out(stx + QStringLiteral("L") + cr);
        out(QStringLiteral("n") + cr);
        out(QStringLiteral("A2") + cr);
        out(QStringLiteral("P") + convertspeed(setting("prspeed")) + cr);
        out(QStringLiteral("H") + convertlength(setting("density"), 2) + cr);
    }
}

void epl2Header(const QStringList &p)
{
    const QString length = num(whole(convertFromMeas(val(field(p, 1)), 2)));
    const QString width = num(whole(convertFromMeas(val(field(p, 0)), 2)));
    const double a = val(setting("adjust"));
    const QString gap = num(convertFromMeas(val(setting("Gap")), 2));
    const QString offset = num(convertFromMeas(a < 0 ? -a : a, 2));
    const QString &e = lineend;
    out(QStringLiteral("N") + e);
    out(QStringLiteral("I8,0,001") + e);
    const QString sensing = setting("sensing");
    if (same(sensing, "Plain Paper")) {
        out(QStringLiteral("Q") + num(convertFromMeas(val(setting("FeedLength")), 2)) + QStringLiteral(",0") + e);
    } else if (same(sensing, "Gap") || same(sensing, "Mark")) {
        // A black mark's width is written with a "B" before it.
        const QString mark = same(sensing, "Mark") ? QStringLiteral("B") : QString();
        QString q = QStringLiteral("Q") + length + QLatin1Char(',') + mark + gap;
        if (a < 0)
            q += QStringLiteral(",-") + offset;
        else if (a > 0)
            q += QStringLiteral(",+") + offset;
        out(q + e);
    }
    out(QStringLiteral("q") + width + e);
    out(QStringLiteral("S") + convertspeed(setting("prspeed")) + e);
    out(QStringLiteral("D") + setting("density") + e);
    out((same(setting("orientation"), "Normal") ? QStringLiteral("ZT") : QStringLiteral("ZB")) + e);
}

void iplHeader(const QStringList &p)
{
    const QString length = num(whole(convertFromMeas(val(field(p, 1)), 2)));
    const QString width = num(whole(convertFromMeas(val(field(p, 0)), 2)));
    const QString sensing = setting("sensing");
    const QString media = same(sensing, "Gap") ? QStringLiteral("T1") : same(sensing, "Mark") ? QStringLiteral("T2")
                                                                                             : QStringLiteral("T0");
    const auto cmd = [](const QString &body) { out(stx + body + etx); };
    cmd(si + media);
    cmd(QString(QChar(16)));
    cmd(si + length);
    cmd(si + width);
    cmd(esc + QStringLiteral("C"));
    cmd(esc + QStringLiteral("P"));
    cmd(esc + QStringLiteral("E1;F1;"));
    inmecfld = -1;
}

void zplHeader(const QStringList &p)
{
    const QString length = num(whole(convertFromMeas(val(field(p, 1)), 2)));
    out(QStringLiteral("^XA"));
    // Text fields in UTF-8, so a label holds every character its font has.
    out(QStringLiteral("^CI28"));
    out(same(setting("DMsens"), "Continuous paper") ? QStringLiteral("^MNN") : QStringLiteral("^MNY"));
    out(same(setting("type"), "Thermal Transfer") ? QStringLiteral("^MTT") : QStringLiteral("^MTD"));
    out(same(setting("orientation"), "Rotated") ? QStringLiteral("^POI") : QStringLiteral("^PON"));
    out(QStringLiteral("^MD") + setting("medadj").trimmed());
    out(QStringLiteral("^LH0,0"));
    out(QStringLiteral("^PR") + convertspeed(setting("prspeed")));
    out(QStringLiteral("^LL") + length);
    out(QStringLiteral("^FWN"));
}

} // namespace

void dostart(const QString &params)
{
    progresson();
    // Each language opens a label with its own header; the others send none.
    static const std::pair<Family, void (*)(const QStringList &)> headers[] = {
        {Family::EZPL, ezplHeader}, {Family::DPL, dplHeader}, {Family::EPL2, epl2Header},
        {Family::IPL, iplHeader},   {Family::ZPL, zplHeader},
    };
    const Family family = nativeFamily();
    for (const auto &[f, header] : headers)
        if (f == family)
            header(params.split(QLatin1Char('|')));
}

// ---- Text fields ---------------------------------------------------------------------

namespace {

// Moves a position one line step on: forward runs down the label, right
// along x, back up, left against x.
enum class Move { Down, Right, Up, Left };

void step(Move m, double s, double &x, double &y)
{
    switch (m) {
    case Move::Down:
        y += s;
        break;
    case Move::Right:
        x += s;
        break;
    case Move::Up:
        y -= s;
        break;
    case Move::Left:
        x -= s;
        break;
    }
}

Move moveOf(const QString &code, const char *right, const char *up, const char *left)
{
    if (code == QLatin1String(right))
        return Move::Right;
    if (code == QLatin1String(up))
        return Move::Up;
    if (code == QLatin1String(left))
        return Move::Left;
    return Move::Down;
}

QString exchangePounds(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() == 163)
            c = QChar(156);
        else if (c.unicode() == 156)
            c = QChar(163);
    }
    return text;
}

} // namespace

void dotext(const TextFields &f)
{
    progresson();
    const Family family = nativeFamily();
    if (family == Family::None)
        return;
    const double size = val(f.size);
    const double spacing = val(f.spacing);
    const QString text = family == Family::EPL2 ? exchangePounds(f.text) : f.text;
    const QStringList lines = text.split(QChar(13));
    const QString rot = convertrot(f.rotation);
    double x = val(f.x), y = val(f.y);
    std::function<QString(const QString &)> command;
    double lineStep = 0;
    Move move = Move::Down;
    switch (family) {
    case Family::EZPL: {
        y -= size * f.scaler;
        if (y < 0)
            y = 0;
        const QString font = convertchfont(std::floor(size * 1.1));
        command = [&, font](const QString &line) {
            return QStringLiteral("A") + font + QLatin1Char(',') + num(x) + QLatin1Char(',') + num(y) +
                   QStringLiteral(",1,1,1,") + rot + QLatin1Char(',') + plainField(line) + cr;
        };
        lineStep = chlineheight(size) + spacing;
        move = moveOf(rot, "3", "2", "1");
        break;
    }
    case Family::DPL: {
        x = convertFromMeas(x, 6);
        y = convertFromMeas(y, 6);
        const bool bitmapFont = f.dplfont.size() == 1 && f.dplfont[0] >= QLatin1Char('0') && f.dplfont[0] <= QLatin1Char('8');
        const QString font = bitmapFont ? f.dplfont + QStringLiteral("11000")
                                        : QStringLiteral("911") + datafontsmooth(whole(size));
        command = [&, font](const QString &line) {
            return rot + font + convertlength(num(glength - y), 4) + convertlength(num(x), 4) + plainField(line) + cr;
        };
        lineStep = (bitmapFont ? convertdmfont(f.dplfont) : convertFromMeas(size, 5)) + convertFromMeas(spacing, 6);
        move = moveOf(rot, "4", "3", "2");
        break;
    }
    case Family::EPL2: {
        const QString font = convertelfont(size);
        command = [&, font](const QString &line) {
            return QStringLiteral("A") + num(x) + QLatin1Char(',') + num(y) + QLatin1Char(',') + rot + font + f.reverse +
                   QStringLiteral(",\"") + epl2Field(line) + QLatin1Char('"') + lineend;
        };
        lineStep = epl2lineheight(size) + spacing;
        move = moveOf(rot, "3", "2", "1");
        break;
    }
    case Family::IPL: {
        command = [&](const QString &line) {
            ++inmecfld;
            return stx + QStringLiteral("H") + num(inmecfld) + QStringLiteral(";o") + num(x) + QLatin1Char(',') + num(y) +
                   QLatin1Char(';') + rot + QStringLiteral("c25;d3,") + iplField(line) + QLatin1Char(';') +
                   iplField(f.size) + QLatin1Char(';') + etx;
        };
        lineStep = 1.5 * size + spacing;
        move = moveOf(rot, "f1;", "f2;", "f3;");
        break;
    }
    case Family::ZPL: {
        const QString sizeText = size < 10 ? QStringLiteral("10") : f.size;
        const QString reverse = same(f.reverse, "R") ? QStringLiteral("^FR") : QString();
        const QString font = QStringLiteral("^A") + setting("defaultfont") + rot + QLatin1Char(',') + sizeText +
                             QLatin1Char(',') + convertzebfont(sizeText) + reverse;
        command = [&, font](const QString &line) {
            return QStringLiteral("^FO") + num(x) + QLatin1Char(',') + num(y) + font + QStringLiteral("^FH^FD") +
                   zplField(line) + QStringLiteral("^FS");
        };
        lineStep = 1.5 * val(sizeText) + spacing;
        move = moveOf(rot, "B", "I", "R");
        break;
    }
    default:
        return;
    }
    if (lines.size() <= 1) {
        out(command(text));
        return;
    }
    // Long texts give the event loop a turn now and then, not after every line.
    QElapsedTimer sinceYield;
    sinceYield.start();
    for (const QString &line : lines) {
        out(command(line));
        step(move, lineStep, x, y);
        if (sinceYield.elapsed() >= 15) {
            yielding::yield();
            sinceYield.restart();
        }
    }
}

void dotext(const QString &params, double scaler)
{
    TextFields f = TextFields::parse(params);
    f.scaler = scaler;
    dotext(f);
}

// ---- Barcode fields --------------------------------------------------------------------

void dobarcode(const BarcodeFields &f)
{
    progresson();
    const Family family = nativeFamily();
    const double x = val(f.x), y = val(f.y);
    switch (family) {
    case Family::EZPL: {
        const double n = val(f.width);
        const QString rot = convertrot(f.rotation);
        const QString code = convertbarcode(f.type, f.readable);
        QString data = EAN128Encode(f.data);
        if (!data.isEmpty()) {
            const ushort first = data[0].unicode();
            if (first >= 135 && first <= 137)
                data[0] = QChar('A' + (first - 135));
        }
        data.replace(QChar(134), QStringLiteral("&G"));
        data.replace(QChar(196), QStringLiteral("&G"));
        data.replace(QChar(186), QStringLiteral("&E"));
        data.replace(QChar(141), QStringLiteral("&D"));
        const bool readable = f.readable.isEmpty() || f.readable == QLatin1String("Y") || f.readable == QLatin1String("1");
        out(QStringLiteral("B") + code + QLatin1Char(',') + num(x) + QLatin1Char(',') + num(y) + QLatin1Char(',') + num(n) +
            QLatin1Char(',') + num(widePair(n)) + QLatin1Char(',') + num(convertFromMeas(val(f.height) - 3, 2)) +
            QLatin1Char(',') + rot + QLatin1Char(',') + (readable ? QStringLiteral("1") : QStringLiteral("0")) +
            QLatin1Char(',') + plainField(data) + cr);
        break;
    }
    case Family::DPL: {
        const double n = std::ceil(whole(val(f.width)) / 2.0);
        double h = convertFromMeas(val(f.height), 4);
        if (h < 1)
            h = 1;
        const double column = convertFromMeas(x, 6);
        const double top = convertFromMeas(y, 6);
        out(convertrot(f.rotation) + convertbarcode(f.type, f.readable) + convertbarwidth(whole(widePair(n))) +
            convertbarwidth(whole(n)) + convertlength(num(h), 3) + convertlength(num(glength - (top + h)), 4) +
            convertlength(num(column), 4) + plainField(f.data) + cr);
        break;
    }
    case Family::EPL2: {
        const double n = val(f.width);
        out(QStringLiteral("B") + num(x) + QLatin1Char(',') + num(y) + QLatin1Char(',') + convertrot(f.rotation) +
            QLatin1Char(',') + convertbarcode(f.type, f.readable) + QLatin1Char(',') + num(n) + QLatin1Char(',') +
            num(widePair(n)) + QLatin1Char(',') + num(convertFromMeas(val(f.height), 2)) + QLatin1Char(',') +
            (f.readable == QLatin1String("Y") ? QStringLiteral("B") : QStringLiteral("N")) + QStringLiteral(",\"") +
            epl2Field(f.data) + QLatin1Char('"') + lineend);
        break;
    }
    case Family::IPL: {
        ++inmecfld;
        out(stx + QStringLiteral("B") + num(inmecfld) + QStringLiteral(";o") + num(x) + QLatin1Char(',') + num(y) +
            QLatin1Char(';') + convertbarcode(f.type, f.readable) + convertrot(f.rotation) + QStringLiteral("d3,") +
            iplField(f.data) + QLatin1Char(';') +
            (f.readable == QLatin1String("Y") ? QStringLiteral("i1;") : QStringLiteral("i0;")) + QStringLiteral("h") +
            num(convertFromMeas(val(f.height), 2)) + QLatin1Char(';') +
            (val(f.width) >= 1 ? QStringLiteral("w") + num(whole(val(f.width))) + QLatin1Char(';') : QString()) + etx);
        break;
    }
    case Family::ZPL: {
        out(QStringLiteral("^BY") + f.width + QStringLiteral(",2"));
        const QString h = num(convertFromMeas(val(f.height), 2));
        const QString rot = convertrot(f.rotation);
        const QString code = convertbarcode(f.type, f.readable);
        const QString &flag = f.readable;
        QString part;
        if (code == QLatin1String("^BA") || code == QLatin1String("^B2") || code == QLatin1String("^BU"))
            part = code + rot + QLatin1Char(',') + h + QLatin1Char(',') + flag + QStringLiteral(",N,N");
        else if (code == QLatin1String("^B3"))
            part = code + rot + QStringLiteral(",N,") + h + QLatin1Char(',') + flag + QStringLiteral(",N");
        else if (code == QLatin1String("^B8") || code == QLatin1String("^BE"))
            part = code + rot + QLatin1Char(',') + h + QLatin1Char(',') + flag + QStringLiteral(",N");
        else if (code == QLatin1String("^BC"))
            part = code + rot + QLatin1Char(',') + h + QLatin1Char(',') + flag + QStringLiteral(",N,N,N");
        // In a Code 128 field the printer reads ">" and the character after
        // it as a code set switch or a function character, after ^FH has
        // made its bytes; ">0" is the character ">" itself.
        const QString data = code == QLatin1String("^BC") ? QString(f.data).replace(QLatin1Char('>'), QLatin1String(">0")) : f.data;
        out(QStringLiteral("^FO") + num(x) + QLatin1Char(',') + num(y) + part + QStringLiteral("^FH^FD") + zplField(data) +
            QStringLiteral("^FS"));
        break;
    }
    default:
        break;
    }
}

void dobarcode(const QString &params) { dobarcode(BarcodeFields::parse(params)); }

QString commandSymbology(const barcodes::Symbology &symbology, const QString &layoutName)
{
    static const struct {
        const char *table, *command;
    } names[] = {
        {"Code 39", "CODE39"}, {"Code 93", "CODE93"}, {"Code 128", "COD128"}, {"EAN 13", "EAN_13"},
        {"EAN 8", "EAN__8"},   {"ITF", "ITF_14"},     {"UPC A", "UPC_12"},
        {"ITF No Check Digit", "ITF_14"},
    };
    for (const auto &n : names)
        if (symbology.name == QLatin1String(n.table))
            return QString::fromLatin1(n.command);
    return layoutName;
}

void dotext(const labelcommands::Text &c)
{
    // The fields as the commands write them; the text is not cut or joined.
    dotext(TextFields{QString::number(c.x), QString::number(c.y), QString::number(c.size),
                      c.reverse ? QStringLiteral("R") : QString(), c.text, QString::number(c.rotation), c.dplFont,
                      c.spacing != 0 ? QString::number(c.spacing) : QString(), c.scaler});
}

qint64 barsAcross(const QString &symbology, const QString &data, bool readable, qint64 n, qint64 w)
{
    auto is = [&symbology](const char *name) { return symbology == QLatin1String(name); };
    // Code 39's and Code 93's own characters; any other takes two (the
    // full-ASCII pairs).
    auto basic = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               QStringLiteral("-. $/+%").contains(c);
    };
    if (is("Code 39")) {
        // Start and stop, each character of nine elements (three wide) and
        // a narrow gap between characters.
        qint64 chars = 2;
        for (const QChar c : data)
            chars += basic(c) ? 1 : 2;
        return chars * (6 * n + 3 * w) + (chars - 1) * n;
    }
    if (is("Code 93")) {
        // Start, two check characters and stop of nine modules, and the
        // closing bar.
        qint64 chars = 4;
        for (const QChar c : data)
            chars += basic(c) ? 1 : 2;
        return (chars * 9 + 1) * n;
    }
    if (is("Code 128") || is("EAN 128")) {
        // Every character in code set B, eleven modules (a control character
        // shifted to set A takes two), with start, check digit and the stop of
        // thirteen: no printer's choice of code sets draws more.
        qint64 chars = is("EAN 128") ? 4 : 3;
        for (const QChar c : data)
            chars += c.unicode() >= 0x20 && c.unicode() < 0x7F ? 1 : 2;
        return (chars * 11 + 2) * n;
    }
    if (is("ITF") || is("ITF No Check Digit")) {
        // Pairs of digits (an odd count takes a leading zero), each of six
        // narrow and four wide elements; the start of four narrow and the
        // stop of a wide bar and two narrow elements.
        qint64 digits = 0;
        for (const QChar c : data)
            digits += c.isDigit() ? 1 : 0;
        const qint64 pairs = (digits + 1) / 2;
        return pairs * (6 * n + 4 * w) + 6 * n + w;
    }
    if (is("EAN 13") || is("EAN 8") || is("UPC A")) {
        const qint64 modules = is("EAN 8") ? 67 : 95;
        return (modules + (is("UPC A") && readable ? 9 : 0)) * n;
    }
    return 0;
}

QString dolayoutbarcode(const labelcommands::Barcode &c)
{
    // The narrow bar as each language writes it and the wide bar the printer
    // then draws: DPL takes half the element's narrow bar, Intermec IPL's
    // wide bars are three narrow ones.
    const Family family = nativeFamily();
    const QString readable = c.humans == QLatin1String("1") ? QStringLiteral("Y") : c.humans;
    const QString symbologyCommand = commandSymbology(c.symbology, c.type);
    qint64 narrow = c.narrow;
    if (family == Family::DPL)
        narrow = (qint64(c.narrow) + 1) / 2;
    auto wide = [family](qint64 n) { return family == Family::ZPL ? 2 * n : family == Family::IPL ? 3 * n : qint64(widePair(double(n))); };
    QString data = c.data;
    // EAN and UPC go as the digits the picture encodes (the data filled
    // with zeros on the right and cut to its length before the check
    // digit), and the printer adds the check digit: a printer fills short
    // data on the left, which would print another number.
    const int eanDigits = c.symbology.name == QLatin1String("EAN 13") ? 12
                          : c.symbology.name == QLatin1String("EAN 8") ? 7
                          : c.symbology.name == QLatin1String("UPC A") ? 11
                                                                        : 0;
    if (eanDigits > 0)
        data = (data + QString(eanDigits, QLatin1Char('0'))).left(eanDigits);
    // ITF goes with the digits the picture of the same layout draws: its
    // hyphens and blanks dropped and, unless the layout chose "ITF No Check
    // Digit", the GS1 check digit appended here. The printers' own check
    // digit options are not used: for an even count of digits some pad
    // before weighing and some after, and the number would then depend on
    // the printer. An odd count the printer fills with a leading zero, as
    // the picture does.
    if (c.symbology.isItf()) {
        data.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
        if (c.symbology.name == QLatin1String("ITF"))
            data = barcodes::calcheck(barcodes::itfDigits(data));
    }
    auto across = [&](qint64 n) {
        return barsAcross(c.symbology.name, data, readable == QLatin1String("Y"), n, wide(n));
    };
    if (c.frame > 0 && family != Family::None && !convertbarcode(symbologyCommand, readable).isEmpty() && across(1) > 0) {
        while (narrow > 1 && across(narrow) > c.frame)
            --narrow;
        if (narrow < 1 || across(narrow) > c.frame)
            return QStringLiteral("\"%1\" as %2 is %3 dots across at one dot a bar, wider than its element's %4")
                .arg(c.data.left(100), c.type)
                .arg(across(1))
                .arg(c.frame);
    }
    if (family == Family::DPL)
        narrow *= 2;
    // The height goes as a plain decimal the length conversion reads back
    // exactly; "1" in Humans is the printers' "Y".
    dobarcode(BarcodeFields{QString::number(c.x), QString::number(c.y), QString::number(c.height, 'f', 17),
                            QString::number(narrow), symbologyCommand, readable, data, QString::number(c.rotation)});
    return {};
}

// ---- Print command ------------------------------------------------------------------------

void doprin(const QString &quantity)
{
    progresson();
    const double count = val(quantity);
    switch (nativeFamily()) {
    case Family::DPL:
        out(QStringLiteral("Q") + convertlength(count > 9999 ? QStringLiteral("9999") : quantity, 4) + cr);
        out(QStringLiteral("E") + cr);
        break;
    case Family::EPL2:
        out(QStringLiteral("P") + quantity + lineend);
        break;
    case Family::EZPL:
        out(QStringLiteral("E") + cr);
        if (count > 1)
            out(QStringLiteral("~P") + num(count - 1) + cr);
        break;
    case Family::IPL:
        out(stx + QStringLiteral("R") + etx);
        out(stx + QChar(30) + quantity + QChar(23) + etx);
        break;
    case Family::ZPL:
        out(QStringLiteral("^PQ") + quantity);
        out(QStringLiteral("^XZ"));
        if (same(setting("orientation"), "Rotated"))
            out(QStringLiteral("^XA^PON^XZ"));
        break;
    default:
        break;
    }
}

} // namespace ThermalPrinter
