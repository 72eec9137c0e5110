// Data text evaluation (see datatext.h).
#include "layout/datatext.h"
#include "state/yield.h"
#include "label/datasource.h"
#include "platform/savefile.h"

#include "state/checkdigits.h"
#include "state/dictionary.h"
#include "state/enginestate.h"
#include "state/money.h"
#include "state/numbertext.h"
#include "state/runstate.h"
#include "db/csvrecordset.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "db/querycodes.h"
#include "db/schema.h"
#include "layout/excelimport.h"
#include "layout/recordsource.h"
#include "layout/rtf.h"
#include "layout/loader.h"
#include "records/bookingforms.h"
#include "records/datastore.h"

#include "state/appstate.h"
#include "state/clock.h"
#include "records/openlayout.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QRegularExpression>
#include <QLocale>
#include <QTextEdit>
#include <QtNumeric>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace parselabels {

namespace du = databaseutils;

namespace {

// A failure that ends the evaluation of the whole data text; its text is
// the cause written to the fault list.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The scopes that hold evaluation off the event loop.
int noTurnScopes = 0;
// The parts evaluated since the last look at the yield's budget.
unsigned partsSinceYield = 0;

// One event-loop turn at most every 15 ms: a long print or list run stays
// responsive without paying for a turn after every part. The budget is the
// yield's own (its coarse clock); only every 16th part asks for it, so most
// parts pay an increment, not a call.
inline void yieldSliced()
{
    if (noTurnScopes > 0)
        return;
    if ((++partsSinceYield & 15U) != 0)
        return;
    yielding::yield();
}

// Piece k (from 1) of text when it is cut at every sep (letter case
// ignored); empty beyond the last. Found by searching, without cutting the
// whole text: evaluation runs once per cell of every listed record.
QString piece(const QString &text, int k, const QString &sep)
{
    if (k < 1)
        return {};
    // Only letters have a case: a separator without one ("[", ",", "%"…,
    // nearly every one a data text splits at) is found by the plain search,
    // a single character by the character search, both several times
    // faster than the search that folds case.
    bool letters = false;
    for (const QChar ch : sep)
        letters = letters || ch.toLower() != ch.toUpper();
    const auto find = [&](qsizetype from) {
        if (letters)
            return text.indexOf(sep, from, Qt::CaseInsensitive);
        return sep.size() == 1 ? text.indexOf(sep.front(), from) : text.indexOf(sep, from);
    };
    qsizetype from = 0;
    for (int i = 1; i < k; ++i) {
        const qsizetype at = find(from);
        if (at < 0)
            return {};
        from = at + sep.size();
    }
    const qsizetype end = find(from);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

bool has(const QString &text, const char *what) { return text.contains(QLatin1String(what), Qt::CaseInsensitive); }

int count(const QString &text, QChar c) { return int(text.count(c)); }

// The leading number of a text, truncated and held to int's range.
int leadingInt(const QString &text) { return wholeNumberOf(text); }

// A whole number of a layout or a record in 64 bits, held to the range.
qint64 wholeNumber64(double v) { return numbertext::wholeNumber<qint64>(v); }

// A sum that stops at the ends of the 64-bit range.
qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// A value as read. Values arrive decoded (UTF-8 or Windows-1252 files, the
// database's own text), so a U+00C2 in them is a real letter, never the stray
// lead byte of a misread no-break space: nothing is taken out.
QString cleaned(QString value) { return value; }

// A moment in total seconds (from the start of 1 January 1904, local wall
// clock) as the system's short date.
QString shortDateOfSeconds(double seconds)
{
    const qint64 days = wholeNumber64(seconds) / 86400;
    return QLocale().toString(QDate(1904, 1, 1).addDays(days), QLocale::ShortFormat);
}

// A "seconds" field's text as it prints. A count of seconds is its day's
// short date; a date already written out ("2027-02-14", "14/02/2027", or
// "14.02.27" as an import in the user's own form leaves it) prints as it
// stands rather than as the first seconds of 1904 read from its first
// digits. An empty field, or a count of 0, holds no date: it prints
// nothing, not 1 January 1904, which nobody entered.
QString secondsFieldText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (t.contains(QLatin1Char('/')) || t.contains(QLatin1Char('-')))
        return text;
    bool count = false;
    const double seconds = QLocale::c().toDouble(t, &count);
    if (!count || !std::isfinite(seconds))
        return text;
    if (wholeNumber64(seconds) == 0)
        return {};
    return shortDateOfSeconds(seconds);
}

QString dateTotalSeconds(const QDateTime &t)
{
    return QString::number(du::totalseconds(t.date(), t.time().hour(), t.time().minute(), t.time().second()));
}

// A value of the shown record that a code names: without a page the
// command started from the code fails.
QString shownValue(const RunState &run, const QString &code)
{
    const RecordSource shown = shownRecord(run);
    if (!shown.hasWindow())
        throw Failure(QStringLiteral("no shown record for %1").arg(code).toStdString());
    return shown.value(code);
}

QString pref(const QString &key)
{
    if (!init::prefsdictionary.HasKey(key))
        throw Failure(QStringLiteral("no preference \"%1\"").arg(key).toStdString());
    return init::prefsdictionary.Text(key);
}

// Two decimals, half a cent rounded away from zero as the till and the
// booking round a price: the micro-unit step first takes off the binary
// noise of the reading (12.555 is held as 12.55499…, 20.10 × 5 % as
// 1.00499…), which would otherwise print the cent below. Amounts too large
// for that step are written as they are.
QString format2(double v)
{
    if (!std::isfinite(v) || std::fabs(v) >= 1e9)
        return QString::number(v, 'f', 2);
    return QString::number(std::round(std::round(v * 1e6) / 1e4) / 100.0, 'f', 2);
}

// A field of the record by name; null when the record has no such column
// (the adapter answers a missing name with a nameless empty field).
My_FieldPtr namedField(My_RecordSet *record, const QString &name)
{
    if (!record)
        return nullptr;
    My_FieldPtr f = record->Field(name);
    return f && !f->Name().isEmpty() ? f : nullptr;
}

// The field that the field rule names: "z" and a digit is a column by
// position, any other name a column by name; null when there is none.
My_FieldPtr fieldByRule(My_RecordSet *record, const QString &name)
{
    if (!record)
        return nullptr;
    if (name.startsWith(QLatin1Char('z'), Qt::CaseInsensitive)) {
        const QChar last = name.isEmpty() ? QChar() : name.back();
        if (!last.isDigit())
            return nullptr;
        const int column = last.digitValue();
        return column >= 1 && column <= record->FieldCount() ? record->IdxField(column) : nullptr;
    }
    return namedField(record, name);
}

// The text of the field that the field rule names, as fieldByRule's field
// gives it; false when there is none. A column by name is read without
// making a field of it: the record list and the print run read a few
// columns of every record.
bool fieldTextByRule(My_RecordSet *record, QStringView name, QString &text)
{
    if (!record)
        return false;
    if (!name.isEmpty() && (name.front() == u'z' || name.front() == u'Z')) {
        const My_FieldPtr f = fieldByRule(record, name.toString());
        if (f)
            text = f->StringValue();
        return bool(f);
    }
    QVariant value;
    if (!record->FieldValue(name, value))
        return false;
    text = du::DatabaseField::textOf(value);
    return true;
}

// The entry typed for print-time field n: the record list's criteria entry
// on that page, else the sidebar's row of that field.
QString printTimeEntry(const label::Document &doc, const RunState &run, int n)
{
    // In 64 bits: the number comes from the layout and may be any int.
    const qint64 k = n;
    const RecordSource shown = shownRecord(run);
    if (shown.page() == 3)
        return k + 3 <= std::numeric_limits<int>::max() ? shown.entry(int(k + 3)) : QString();
    const qint64 row = k <= 4 ? k - 2 : k - 5;
    if (row < 0 || row >= doc.printFields.customFldLst.size() || doc.printFields.customFldLst[row].size() < 2)
        return {};
    return doc.printFields.customFldLst[row][1];
}

// A print-time entry code ("f" n or "df" n): the entry typed, cut into its
// parts when several values were typed ("A\\,B"); a single date-mode entry
// becomes its date's total seconds.
QStringList printTimeParts(const label::Document &doc, const RunState &run, const QString &code)
{
    const bool date = code.startsWith(QLatin1Char('d'), Qt::CaseInsensitive);
    QString entry = printTimeEntry(doc, run, leadingInt(code.mid(date ? 2 : 1)));
    if (entry.endsWith(QLatin1Char(',')))
        entry.chop(1);
    QStringList parts = entry.split(QLatin1String("\\,"));
    if (date && parts.size() < 2) {
        // Read as the booking page reads a date: the user's forms with a
        // two- or a four-digit year (31.12.2026 as much as 31.12.26), or
        // year first. An entry that gives no day (left empty; no date,
        // which the print refuses before it starts) is no value at all: a
        // query binds it as NULL, which no day compares with, where a 0
        // would stand for 1 January 1904 and select by it.
        const auto when = datastore::bookingforms::parsedate(entry);
        const QDate d = when ? when->date() : QDate();
        parts = QStringList{d.isValid() ? QString::number(du::totalseconds(d, 0, 0, 0)) : QString()};
    }
    return parts;
}

// A field of the record being drawn by name: the data source's record when
// the run hands one, else the record set's current row; throws when the
// record has no such field. Only called with one of them present.
QString recordText(My_RecordSet *record, const label::Record *row, const QString &name)
{
    if (row) {
        if (!row->position(name))
            throw Failure(("no field " + name).toStdString());
        return du::DatabaseField::textOf(row->value(name));
    }
    const My_FieldPtr f = namedField(record, name);
    if (!f)
        throw Failure(("no field " + name).toStdString());
    return f->StringValue();
}

QString priceOf(const RunState &run, int n, My_RecordSet *record, const label::Record *row)
{
    const QString name = n == 1 ? QStringLiteral("itemfield31") : QStringLiteral("itemfield32");
    QString source;
    if (record || row) {
        source = recordText(record, row, name);
    } else {
        source = shownValue(run, QStringLiteral("itemfield%1").arg(n == 1 ? 31 : 32));
    }
    const QStringList parts = numbertext::priceParts(source);
    const QString first = parts.value(0);
    const QString second = parts.value(1);
    // The price and tax texts are typed on the item's page in the user's
    // own form ("12,50" in Germany); a shelf label reads them as the till
    // and the booking charge them, not up to the comma.
    const auto amount = [](const QString &text) { return double(pos::readMoney(text).cents) / 100.0; };
    switch (n) {
    case 1:
    case 3:
        return format2(amount(first));
    case 2:
        if (second.isEmpty())
            return source;
        if (!second.contains(QLatin1Char('%')))
            return format2(amount(second));
        return format2(amount(first) * amount(second) / 100.0);
    case 4:
        return second;
    default:
        return source;
    }
}

QString total(const RunState &run, int n)
{
    if (n < 0 || n >= run.globtotal.size())
        throw Failure("no such total");
    return run.globtotal[n];
}

QString roundedMask(double v, bool percent)
{
    const double r = std::round(percent ? v * 100.0 : v);
    return QString::number(wholeNumber64(r)) + (percent ? QStringLiteral("%") : QString());
}

// ---- The serial-number spec and the label numbers ----

// The characters a piece of a styled data text stands for: inside styled
// text a typed literal is styled text itself ("Caf{\\u233}"), and its
// escapes are never the characters it shows. Plain text as it is.
QString charactersOf(bool styled, const QString &piece)
{
    if (!styled || (!piece.contains(QLatin1Char('\\')) && !piece.contains(QLatin1Char('{')) &&
                    !piece.contains(QLatin1Char('}'))))
        return piece;
    return rtf::plainText(QStringLiteral("{\\rtf1 ") + piece + QLatin1Char('}'));
}

QString zeroPadded(const QString &number, int digits)
{
    if (digits <= 0)
        return {};
    const QString run = QString(29, QLatin1Char('0')) + number;
    return run.right(digits);
}

// The line of the element whose spec moved on gets the advanced spec in
// place of the old one, inside the same delimiters; the rest of its data
// text (other parts, styled text) stays as it was.
void writeBackSerial(label::Document &doc, int elementIndex, const QString &delimiter, const QString &oldSpec,
                     const QString &newSpec)
{
    if (elementIndex < 0 || elementIndex >= doc.itemCount())
        return;
    QString line = doc.item(elementIndex);
    const QString from = delimiter + oldSpec + delimiter;
    const int at = line.indexOf(from);
    if (at < 0)
        return;
    line.replace(at, from.size(), delimiter + newSpec + delimiter);
    doc.setItem(elementIndex, line);
    QString text;
    for (const QString &l : doc.header())
        text += l + QLatin1Char('\r');
    for (const QString &l : doc.items())
        text += l + QLatin1Char('\r');
    doc.setText(text);
}

QString serialValue(OpenLayout &layout, RunState &run, const QString &spec, const QString &delimiter, int elementIndex,
                    int mode, bool styled)
{
    label::Document &doc = layout.doc;
    run.serialflag = true;
    const QStringList f = spec.split(QLatin1Char('.'));
    auto fieldAt = [&](int i) { return i < f.size() ? f[i] : QString(); };
    const QString prefix = fieldAt(0), current = fieldAt(1), suffix = fieldAt(2);
    // In a styled text the prefix and suffix stand in its source ("N{\\u176}"):
    // the label shows, and the length counts, the characters they stand for;
    // the serial text written back keeps its source form. The blank that ends the
    // opening "\\u167" is no character of the prefix.
    const QString shownPrefix =
        charactersOf(styled, styled && delimiter.startsWith(QLatin1Char('\\')) && prefix.startsWith(QLatin1Char(' '))
                                 ? prefix.mid(1)
                                 : prefix);
    const QString shownSuffix = charactersOf(styled, suffix);
    const QString end = fieldAt(3), increment = fieldAt(4), length = fieldAt(5);
    // Counters are whole numbers: read and written in plain digits, however long.
    // Held to the 64-bit range, and the sums stop at its ends; a counter
    // past the range is shown as written and not counted on.
    const double read = cdblg(current);
    const qint64 currentNumber = wholeNumber64(read);
    const bool counts =
        currentNumber < std::numeric_limits<qint64>::max() && double(currentNumber) == std::trunc(read);
    const QString shown = run.onscreen ? QString::number(saturatedSum(currentNumber, doc.source.labelno)) : current;
    const int digits = numbertext::wholeNumber<int>(cdblg(length) + 1 - double(shownPrefix.size() + shownSuffix.size()));
    const QString value = shownPrefix + zeroPadded(shown, digits) + shownSuffix;
    if (mode == 2 && counts && double(currentNumber) < cdblg(end)) {
        const QString next = QString::number(currentNumber + 1);
        run.hasupdated = 1;
        // The editor of the layout (when it is the editor's) has the element
        // whose number moved on as its field.
        if (layout.editor)
            layout.editor->cfield = elementIndex;
        const QString advanced = QStringList{prefix, next, suffix, end, increment, length}.join(QLatin1Char('.'));
        writeBackSerial(doc, elementIndex, delimiter, spec, advanced);
    }
    return value;
}

QString labelId() { return pref(QStringLiteral("labelprefix")) + pref(QStringLiteral("labserialstart")) + pref(QStringLiteral("labelsuffix")); }

// The organisation's number that the label identity number begins with.
QString labelIdentityNumber()
{
    const QString org =
        init::prefsdictionary.Lookup(QStringLiteral("labelidentityorg"), QStringLiteral("(08) 0 7362810 4")).toString();
    return barcodes::WHSCheckDigit(org + labelId(), 0);
}

// ---- One evaluation ----

struct Context {
    // The layout the text belongs to (its print-time fields, relationships
    // and serial numbers; the records its query opened) and the run it is
    // evaluated for.
    OpenLayout &layout;
    RunState &run;
    My_RecordSet *record;
    CSVRecordSet *csv;
    int elementIndex;
    int mode;
    bool styled; // the top-level data text is styled (RTF): values are escaped
    // The record as its data source resolved it: its related fields are read
    // from it (null: a list cell, whose relationships run as it is filled).
    const label::Record *row = nullptr;
};

inline QString evaluate(const Context &c, const QString &dataText);

// A value as it goes into the data text.
QString put(const Context &c, const QString &value) { return c.styled ? rtfEscapeValue(value) : value; }

// A value that becomes the whole part (the token at mark and the text
// around it): escaped where the part stands inside the styled text. Where
// it replaces the text's own opening and is all the text, the element
// shows the value as plain text, which stays unescaped; with more parts to
// follow, the opening (its fonts and formats) stays before the value, so
// the rest is still read as the styled text it is.
QString putAlone(const Context &c, const QStringList &parts, const QString &part, const QString &value, const char *mark)
{
    if (!c.styled)
        return value;
    if (!part.startsWith(QLatin1String("{\\rtf"), Qt::CaseInsensitive))
        return rtfEscapeValue(value);
    if (parts.size() == 1)
        return value;
    const qsizetype at = part.indexOf(QLatin1String(mark), 0, Qt::CaseInsensitive);
    return (at > 0 ? part.left(at) : QString()) + rtfEscapeValue(value);
}

// The characters a piece of the data text being evaluated stands for.
QString shownText(const Context &c, const QString &piece) { return charactersOf(c.styled, piece); }

// Nested evaluations give plain text for their caller.
QString nested(const Context &c, const QString &text)
{
    Context n = c;
    n.styled = false;
    return evaluate(n, text);
}

QString substring(const Context &c, QStringList &parts, int i)
{
    QString part = parts[i];
    // A source in brackets (a cell or a field) is evaluated first and the
    // token rebuilt around its text.
    if (count(part, QLatin1Char(')')) >= 2) {
        const int p = int(part.indexOf(QLatin1Char('('))) + 1;
        const int k = count(part, QLatin1Char(','));
        const int cc = count(part, QLatin1Char(')'));
        const QString source = k >= 2 ? piece(part, k - 1, QStringLiteral(",")).mid(p) : QString();
        part = part.left(p) + nested(c, source) + piece(part, cc, QStringLiteral(")")) + QLatin1Char(')') +
               piece(part, cc + 1, QStringLiteral(")"));
    }
    // A source that held "^" was cut into several parts: join them again.
    int need = 1;
    while (count(part, QLatin1Char(')')) != need) {
        if (i + 1 >= parts.size())
            throw Failure("a substring token is not closed");
        const bool nestedOpen = count(part, QLatin1Char('(')) >= 2;
        part += QLatin1Char('^') + parts[i + 1];
        parts.removeAt(i + 1);
        if (nestedOpen)
            ++need;
        yieldSliced();
    }
    const QString inner = piece(piece(part, 2, QStringLiteral("mids(")), 1, QStringLiteral(")"));
    const QString source = piece(inner, 1, QStringLiteral(","));
    const int start = leadingInt(piece(inner, 2, QStringLiteral(",")));
    const int length = leadingInt(piece(inner, 3, QStringLiteral(",")));
    const QString text = nested(c, source);
    QString value;
    if (editingOnScreen(c.run)) {
        value = QStringLiteral("Mid String");
    } else if (length > 0) {
        const int from = start <= 0 ? 0 : start - 1;
        const int take = start <= 0 ? length - 1 : length;
        value = take > 0 ? text.mid(from, take) : QString();
    }
    return piece(part, 1, QStringLiteral("mids(")) + put(c, value) + piece(part, need + 1, QStringLiteral(")"));
}

QString fieldPlaceholder(const RunState &run) { return run.gtyp.startsWith(QLatin1String("<Bar"), Qt::CaseInsensitive) ? QStringLiteral("501234567890") : QStringLiteral("PrintTimeField"); }

// A part of a field reference and text around it, taken apart: the name
// runs from the first "[" to the next "]" or "[", the text before the first
// "[" and the text between the first "]" and the next "]" stay around the
// value.
struct Reference {
    QString text;    // the part itself (held, so its characters stay as they are)
    QString before;  // the text before the first "["
    QString after;   // the text between the first "]" and the next one
    QString name;
    bool byRule = false;   // a name led by "z": the field rule finds it
    bool seconds = false;  // the "seconds" field, shown as a date
    // The place the name was found at in the record set read last, while
    // that set's result stays the same (My_RecordSet::Generation).
    quint64 generation = 0;
    int column = -1;
};

Reference takeApart(const QString &part)
{
    // The marks are found in one walk over the part (a cell is a few
    // characters: a search call for each mark cost more than the walk).
    const QStringView whole(part);
    const qsizetype size = whole.size();
    qsizetype open = -1, nextOpen = size, firstClose = -1, secondClose = size, closeAfterOpen = -1;
    for (qsizetype k = 0; k < size; ++k) {
        const char16_t u = whole[k].unicode();
        if (u == u'[') {
            if (open < 0)
                open = k;
            else if (nextOpen == size)
                nextOpen = k;
        } else if (u == u']') {
            if (firstClose < 0)
                firstClose = k;
            else if (secondClose == size)
                secondClose = k;
            if (open >= 0 && closeAfterOpen < 0)
                closeAfterOpen = k;
        }
    }
    Reference r;
    r.text = part;
    // The name: from the first "[" to the first "]" after it, unless a
    // second "[" comes first.
    const qsizetype nameEnd = closeAfterOpen >= 0 && closeAfterOpen < nextOpen ? closeAfterOpen : nextOpen;
    r.name = whole.mid(open + 1, nameEnd - open - 1).toString();
    r.before = whole.left(open).toString();
    if (firstClose >= 0)
        r.after = whole.mid(firstClose + 1, secondClose - firstClose - 1).toString();
    r.byRule = !r.name.isEmpty() && (r.name.front() == u'z' || r.name.front() == u'Z');
    r.seconds = r.name.size() == 7 && r.name.compare(QLatin1String("seconds"), Qt::CaseInsensitive) == 0;
    return r;
}

// The text of the referenced field of the record, as the field rule gives
// it; false when there is none. The name is looked for once per record
// set's result (by the result's own rule for names) and read by its place
// at every later record. Where the record's data source resolved it (row),
// the value is read from that record, as the source read it on its move
// onto it: the record set only says where a name stands.
[[gnu::noinline]] bool generalReferencedText(My_RecordSet *record, const label::Record *row, Reference &r,
                                           QString &text)
{
    if (!record)
        return false;
    // A place beyond the record's fields (none at the end of the records)
    // is no field of it.
    const auto fromRow = [&](int place) {
        if (place < 1 || place > row->fieldCount())
            return false;
        text = du::DatabaseField::textOf(row->value(place));
        return true;
    };
    if (r.byRule && row) {
        // "z" and a digit: the field at that place.
        const QChar last = r.name.back();
        return last.isDigit() && fromRow(last.digitValue());
    }
    if (!r.byRule) {
        if (r.generation != record->Generation()) {
            const int column = record->ColumnOf(r.name);
            r.generation = column >= 0 ? record->Generation() : 0;
            r.column = column;
        }
        if (r.generation != 0) {
            if (row)
                return fromRow(r.column);
            return record->TextAt(r.column, text);
        }
    }
    return fieldTextByRule(record, r.name, text);
}

// The same for the common cell, a column by name of a record set with no
// resolved record: its place is looked up once per result and read there,
// with nothing else of the general case on the way (it runs for every cell).
inline bool referencedText(My_RecordSet *record, const label::Record *row, Reference &r, QString &text)
{
    if (!record || row || r.byRule || r.generation == 0 || r.generation != record->Generation())
        return generalReferencedText(record, row, r, text);
    return record->TextAt(r.column, text);
}

// Whether a value holds a quote, which its stored form escapes. The value
// of every cell is looked at, so four characters are compared at a time: a
// character equal to the quote becomes a zero lane after the exclusive or,
// and only a word with a zero lane keeps a lane's top bit in the test.
inline bool holdsQuote(QStringView value)
{
    constexpr quint64 ones = 0x0001000100010001ULL, tops = 0x8000800080008000ULL;
    constexpr quint64 apostrophes = 0x0027002700270027ULL, quotes = 0x0022002200220022ULL;
    const char16_t *at = value.utf16();
    const char16_t *const end = at + value.size();
    for (; end - at >= 4; at += 4) {
        quint64 lanes;
        std::memcpy(&lanes, at, sizeof lanes);
        const quint64 a = lanes ^ apostrophes, q = lanes ^ quotes;
        if ((((a - ones) & ~a) | ((q - ones) & ~q)) & tops)
            return true;
    }
    for (; at != end; ++at)
        if (*at == u'\'' || *at == u'"')
            return true;
    return false;
}

// The value of a reference on its way into the text, past the plain cell:
// a date of the "seconds" field (read: the value is the record's), a stored
// quote, a styled text, the text around the reference. Apart from
// fieldReference, whose common cell then pays for none of it.
[[gnu::noinline]] QString finishedValue(const Context &c, const Reference &r, QString value, bool read)
{
    if (read && r.seconds)
        value = secondsFieldText(value);
    if (holdsQuote(value))
        value = datastore::sqlunescape(value);
    if (c.styled)
        value = rtfEscapeValue(value);
    if (r.before.isEmpty() && r.after.isEmpty())
        return value;
    QString out;
    out.reserve(r.before.size() + value.size() + r.after.size());
    out.append(r.before).append(value).append(r.after);
    return out;
}

QString fieldReference(const Context &c, Reference &r)
{
    if (editingOnScreen(c.run))
        return finishedValue(c, r, QStringLiteral("databasefield"), false);
    c.run.databaseOn = true;
    // The value is read straight into the text the cell gives: a cell is
    // built for every record, and each copy on the way was a tenth of it.
    QString value;
    const bool read = referencedText(c.record, c.row, r, value);
    // The common cell: the whole part is the reference and its value needs
    // nothing done to it.
    if (!c.styled && !r.seconds && r.before.isEmpty() && r.after.isEmpty() && !holdsQuote(value))
        return value;
    return finishedValue(c, r, std::move(value), read);
}

// What a data text comes to before any record is read, kept for each text
// met: a list's column or a label's element is evaluated for every record,
// and taking the text apart again (and finding its field by name again) was
// most of a cell's cost. What is kept follows from the text alone (a field's
// place from the record set's result besides), so evaluation reads as it
// did; the same text object handed in again is found by where its
// characters are, any other by its characters. Evaluation runs on the one
// thread that reads records.
template <class Form>
class Kept {
public:
    explicit Kept(Form (*make)(const QString &)) : m_make(make) {}
    // The form of the text met last at the place of its characters; null
    // for a text not met there.
    Form *recent(const QString &text) const
    {
        const Recent &recent = slot(text);
        // The entry holds the text it was met as, so no other text can
        // stand at the same place with the same length while it is kept.
        return recent.text.constData() == text.constData() && recent.text.size() == text.size() ? recent.form
                                                                                              : nullptr;
    }
    Form &of(const QString &text)
    {
        if (Form *form = recent(text))
            return *form;
        auto found = m_byText.find(text);
        if (found == m_byText.end()) {
            if (m_byText.size() >= kMost) {
                m_recent.fill({});
                m_byText.clear();
            }
            found = m_byText.emplace(text, std::make_unique<Form>(m_make(text))).first;
        }
        slot(text) = {text, found->second.get()};
        return *found->second;
    }

private:
    struct Recent {
        QString text;
        Form *form = nullptr;
    };
    std::size_t at(const QString &text) const { return (quintptr(text.constData()) >> 4) % m_recent.size(); }
    Recent &slot(const QString &text) { return m_recent[at(text)]; }
    const Recent &slot(const QString &text) const { return m_recent[at(text)]; }
    // A layout has some dozens of data texts; a run through ever new ones
    // starts again past this many.
    static constexpr std::size_t kMost = 1024;
    Form (*m_make)(const QString &);
    std::array<Recent, 64> m_recent{};
    std::unordered_map<QString, std::unique_ptr<Form>> m_byText;
};

// Texts of a layout's size are kept; a longer one is taken apart each time.
constexpr qsizetype kLongestKept = 1024;

// The data texts and parts of one field reference, taken apart.
// At namespace scope rather than in their functions: a cell's look-up then
// tests no guard of a first use.
Kept<Reference> keptReferences(takeApart);
inline Kept<Reference> &references() { return keptReferences; }

// A data text's parts between "^".
QStringList partsOf(const QString &text)
{
    return text.contains(QLatin1Char('^')) ? text.split(QLatin1Char('^')) : QStringList{text};
}

Kept<QStringList> keptPartLists(partsOf);
inline Kept<QStringList> &keptParts() { return keptPartLists; }

// A part of one field reference and text around it evaluated.
QString fieldReference(const Context &c, const QString &part)
{
    if (part.size() <= kLongestKept)
        return fieldReference(c, references().of(part));
    Reference r = takeApart(part);
    return fieldReference(c, r);
}

// The text of a "DBField(" name; false when the record has no such field.
// Where the data source resolved the record, its value is read from that
// record at the place the record set gives the name (the number of fields
// a "z" place is checked against is the record set's, as it always was).
bool dbFieldText(const Context &c, const QString &name, QString &text)
{
    if (c.row && name.startsWith(QLatin1Char('z'), Qt::CaseInsensitive)) {
        const QChar last = name.back();
        const int column = last.isDigit() ? last.digitValue() : 0;
        if (column < 1 || column > c.record->FieldCount())
            return false;
        text = du::DatabaseField::textOf(c.row->value(column));
        return true;
    }
    if (c.row) {
        const int place = c.record->ColumnOf(name);
        if (place == 0)
            return false;
        if (place > 0) {
            if (place > c.row->fieldCount())
                return false;
            text = du::DatabaseField::textOf(c.row->value(place));
            return true;
        }
    }
    const My_FieldPtr f = fieldByRule(c.record, name);
    if (f)
        text = f->StringValue();
    return bool(f);
}

// The text of the worksheet cell a cell code names in the row being drawn.
// The code names a column by its letters ("ExcelCell(B)"); a cell reference
// ("ExcelCell(B1)") names the column of that cell, never another row. The
// row is the one the worksheet source handed; without one (a walk over no
// worksheet record) the loaded sheet's current row is read.
QString sheetCell(const Context &c, const QString &argument)
{
    QString letters = argument.trimmed();
    while (!letters.isEmpty() && letters.back().isDigit())
        letters.chop(1);
    if (c.row && c.row->kind() == label::Record::Kind::SheetRow)
        return cleaned(c.row->value(letters).toString());
    return cleaned(excelimport::getcell(letters, QString::number(excelimport::excelline())));
}

QString evaluatePart(const Context &c, QStringList &parts, int i)
{
    const QString part = parts[i];
    // Which marks the part holds at all, in one pass; the family tests below
    // only run where their mark is present (every "%..." name holds a "%",
    // every "...(" function a "(").
    bool paren = false, percent = false, bracket = false, quote = false;
    for (const QChar ch : part) {
        const char16_t u = ch.unicode();
        paren |= u == '(';
        percent |= u == '%';
        bracket |= u == '[';
        quote |= u == '"';
    }
    if (bracket && !paren && !percent && !quote) {
        // The common list cell: a field reference and text around it.
        return fieldReference(c, part);
    }
    if (paren && has(part, "mids("))
        return substring(c, parts, i);
    if (part.contains(QLatin1Char('"'))) {
        QString literal = piece(part, 2, QStringLiteral("\""));
        literal.replace(QLatin1Char(']'), QLatin1Char('\r'));
        // A literal of a styled text is styled text already: it stays as it
        // was typed (its accents, its own formatting) unless a code of it
        // gave another value, which goes in escaped as every value does.
        const QString shown = shownText(c, literal);
        const QString value = currentfieldformat(c.layout, c.run, shown, c.record, 1, c.row);
        return piece(part, 1, QStringLiteral("\"")) + (c.styled && value == shown ? literal : put(c, value)) +
               piece(part, 3, QStringLiteral("\""));
    }
    const QString pct = QStringLiteral("%");
    if (percent && has(part, "%Expiry"))
        return piece(part, 1, pct) + put(c, currentfieldformat(c.layout, c.run, piece(part, 2, pct), c.record, 0, c.row)) + piece(part, 3, pct);
    if (percent && has(part, "%Label-IP%"))
        return piece(part, 1, pct) + put(c, labelIdentityNumber()) + piece(part, 3, pct);
    if (percent && has(part, "%Label-Id%"))
        return piece(part, 1, pct) + put(c, labelId()) + piece(part, 3, pct);
    if (percent && has(part, "%WHS-IP[")) {
        QString expression = piece(piece(part, 2, QStringLiteral("[")), 1, QStringLiteral("]"));
        expression.replace(QLatin1Char('\''), QLatin1Char('"')).replace(QLatin1Char('+'), QLatin1Char('^'));
        return putAlone(c, parts, part, barcodes::WHSCheckDigit(nested(c, expression), 0), "%WHS-IP[");
    }
    if (paren && has(part, "ExcelCell(")) {
        // No worksheet is loaded until a spreadsheet is chosen as the data file.
        const QString letters = piece(piece(part, 2, QStringLiteral("(")), 1, QStringLiteral(")"));
        if (editingOnScreen(c.run))
            return QStringLiteral("Excel Column ") + letters;
        return putAlone(c, parts, part, sheetCell(c, letters), "ExcelCell(");
    }
    if (paren && has(part, "DBField(")) {
        const QString name = piece(piece(part, 2, QStringLiteral("(")), 1, QStringLiteral(")"));
        if (editingOnScreen(c.run))
            return QStringLiteral("DBField ") + name;
        if (!c.record)
            return {};
        QString text;
        if (!dbFieldText(c, name, text))
            throw Failure(("no field " + name).toStdString());
        return putAlone(c, parts, part, cleaned(text), "DBField(");
    }
    if (part.contains(QLatin1Char('[')))
        return fieldReference(c, part);
    if (part.contains(QLatin1Char('<'))) {
        const QString reference = piece(piece(part, 2, QStringLiteral("<")), 1, QStringLiteral(">")) + QLatin1Char('>');
        const QString value = editingOnScreen(c.run) ? QStringLiteral("relatedfield")
                                                : relatedfieldformat(c.layout, c.run, reference, c.record, c.layout.doc.source.relationships, c.row);
        return piece(part, 1, QStringLiteral("<")) + put(c, value) + piece(part, 2, QStringLiteral(">"));
    }
    if (part.contains(QLatin1Char('~'))) {
        const int n = leadingInt(piece(piece(part, 2, QStringLiteral("~")), 4, QStringLiteral(" ")));
        if (editingOnScreen(c.run))
            return QStringLiteral("CSV Column ") + colNumToString(n);
        if (n < 1)
            return {};
        // The row the CSV source handed; a walk without one (a list cell, the
        // editor's canvas over a record of the layout's table) reads the
        // layout's file where it stands. The reader gives the file's UTF-8
        // text; it is taken as it is.
        if (c.row && c.row->kind() == label::Record::Kind::CsvRow)
            return n <= c.row->fieldCount() ? putAlone(c, parts, part, cleaned(c.row->value(n).toString()), "~") : QString();
        if (!c.csv)
            return {};
        const CSVFieldPtr f = c.csv->IdxField(n);
        return f ? putAlone(c, parts, part, cleaned(f->StringValue()), "~") : QString();
    }
    const QString u167 = QStringLiteral("\\u167");
    if (part.contains(QChar(0x00A7)) || part.contains(u167)) {
        const QString delimiter = part.contains(u167) ? u167 : QString(QChar(0x00A7));
        const QString value = serialValue(c.layout, c.run, piece(part, 2, delimiter), delimiter, c.elementIndex, c.mode, c.styled);
        return piece(part, 1, delimiter) + put(c, value) + piece(part, 3, delimiter);
    }
    if (part.contains(QLatin1Char('%'))) {
        const QString value = editingOnScreen(c.run) ? fieldPlaceholder(c.run) : currentfieldformat(c.layout, c.run, piece(part, 2, pct), c.record, 0, c.row);
        return piece(part, 1, pct) + put(c, value) + piece(part, 3, pct);
    }
    // In styled text a typed brace is written "\\{" and every bare brace is
    // the text's own grouping ("{\\u233}" of an accented letter), never a
    // print-time field.
    if (part.contains(QLatin1String("\\{")) || (!c.styled && part.contains(QLatin1Char('{')))) {
        const bool escaped = part.contains(QLatin1String("\\{"));
        const QString open = escaped ? QStringLiteral("\\{") : QStringLiteral("{");
        const QString close = escaped ? QStringLiteral("\\}") : QStringLiteral("}");
        // The name stands between the marks of its own form (in styled text
        // the first bare brace opens the text itself).
        QString name = piece(piece(part, 2, open), 1, close);
        if (name.endsWith(QLatin1Char('\\')))
            name.chop(1);
        const QString value = editingOnScreen(c.run) ? fieldPlaceholder(c.run) : currentfieldformat(c.layout, c.run, name, c.record, 0, c.row);
        return piece(part, 1, open) + put(c, value) + piece(part, 2, close);
    }
    return part;
}

// A data text not met before at the same place (see evaluate).
[[gnu::noinline]] QString evaluateWalked(const Context &c, const QString &dataText)
{
    // The common list cell, a data text of one field reference and text
    // around it, goes straight to the reference: the marks evaluatePart
    // looks for, and "^", found in one walk, with no list made.
    // One table look-up a character: the cell is walked for every record.
    enum : unsigned char { Bracket = 1, Other = 2 };
    static constexpr auto kMarks = [] {
        std::array<unsigned char, 128> t{};
        t['['] = Bracket;
        t['('] = t['%'] = t['"'] = t['^'] = Other;
        return t;
    }();
    unsigned marks = 0;
    for (const QChar ch : dataText)
        if (const char16_t u = ch.unicode(); u < 128)
            marks |= kMarks[u];
    if (marks == Bracket) {
        QString value = fieldReference(c, dataText);
        yieldSliced();
        return value;
    }
    // A copy of the kept parts: the parts are replaced by their values here.
    QStringList parts = dataText.size() <= kLongestKept ? keptParts().of(dataText) : partsOf(dataText);
    for (int i = 0; i < parts.size(); ++i) {
        parts[i] = evaluatePart(c, parts, i);
        yieldSliced();
    }
    // One part is its own value: joining would only copy it.
    return parts.size() == 1 ? std::move(parts.first()) : parts.join(QString());
}

QString evaluate(const Context &c, const QString &dataText)
{
    // A one-reference text met before at the same place (a list's column,
    // a label's element, at every record) is not walked again, and its
    // value is the reference's. The rest is apart, so this stays small
    // enough to go into its callers.
    if (Reference *r = references().recent(dataText)) {
        QString value = fieldReference(c, *r);
        yieldSliced();
        return value;
    }
    return evaluateWalked(c, dataText);
}

} // namespace

bool holdsSerialNumber(const QString &dataText)
{
    // The tests evaluatePart makes before its serial-number test, in its
    // order: a part that one of them takes is no serial number, whatever
    // marks it holds.
    const QChar section(0x00A7);
    const QString u167 = QStringLiteral("\\u167");
    if (!dataText.contains(section) && !dataText.contains(u167))
        return false;
    const auto takenBefore = [](const QString &part) {
        const bool paren = part.contains(QLatin1Char('(')), percent = part.contains(QLatin1Char('%'));
        if (part.contains(QLatin1Char('"')) || part.contains(QLatin1Char('[')) || part.contains(QLatin1Char('<')) ||
            part.contains(QLatin1Char('~')))
            return true;
        if (paren && (has(part, "mids(") || has(part, "ExcelCell(") || has(part, "DBField(")))
            return true;
        return percent && (has(part, "%Expiry") || has(part, "%Label-IP%") || has(part, "%Label-Id%") ||
                           has(part, "%WHS-IP["));
    };
    for (const QString &part : partsOf(dataText))
        if ((part.contains(section) || part.contains(u167)) && !takenBefore(part))
            return true;
    return false;
}

QString printtimeentry(const label::Document &doc, const RunState &run, int n) { return printTimeEntry(doc, run, n); }

NoEventTurns::NoEventTurns() { ++noTurnScopes; }
NoEventTurns::~NoEventTurns() { --noTurnScopes; }

QString builddata(OpenLayout &layout, RunState &run, My_RecordSet *record, const QString &dataText,
                  CSVRecordSet *csvRecord, int elementIndex, const QString &passText, int mode, const label::Record *row)
{
    // The pass's text is no part of the evaluation: nested parts are
    // evaluated from the context alone.
    (void)passText;
    const Context c{layout, run, record, csvRecord, elementIndex, mode,
                    !dataText.isEmpty() && dataText.front() == u'{' &&
                        dataText.startsWith(QLatin1String("{\\rtf"), Qt::CaseInsensitive),
                    row};
    try {
        return evaluate(c, dataText);
    } catch (const std::exception &e) {
        // The label prints the empty text; the run says which element and why.
        run.datafaults << QStringLiteral("Element line %1: \"%2\": %3")
                          .arg(elementIndex)
                          .arg(dataText.left(200), QString::fromUtf8(e.what()));
        return {};
    }
}

QString currentfieldformat(OpenLayout &layout, RunState &run, const QString &code, My_RecordSet *record, int literal,
                           const label::Record *row)
{
    try {
        auto starts = [&](const char *k) { return code.startsWith(QLatin1String(k), Qt::CaseInsensitive); };
        auto numberAfter = [&](int at) { return leadingInt(code.mid(at)); };
        if (literal == 0 && starts("search")) {
            QString words = shownRecord(run).value(QStringLiteral("search")).toLower();
            bool start = true;
            for (QChar &ch : words) {
                if (start && ch.isLetter())
                    ch = ch.toUpper();
                start = ch.isSpace();
            }
            return QLatin1Char('%') + words + QLatin1Char('%');
        }
        QString value = code;
        // The clock is read for a date or time code only, once: a label's
        // literals come here for every record, and reading the clock cost
        // more than all the rest of a literal.
        std::optional<QDateTime> moment;
        const auto t = [&moment]() -> const QDateTime & {
            if (!moment)
                moment = label::now();
            return *moment;
        };
        if (literal == 0) {
            if (starts("userfield"))
                value = shownValue(run, QStringLiteral("userfield%1").arg(numberAfter(9)));
            if (starts("itemfield"))
                value = shownValue(run, QStringLiteral("itemfield%1").arg(numberAfter(9)));
            if (starts("CompanyInfo"))
                value = pref(QStringLiteral("companyinfo(%1)").arg(numberAfter(11)));
            // "custom1" and "custom2": the custom selection values (labstart
            // 2 and 3), a transaction's number and its user on its documents.
            if (starts("custom") && (numberAfter(6) == 1 || numberAfter(6) == 2))
                value = shownValue(run, QStringLiteral("entry%1").arg(numberAfter(6) + 1));
            if (starts("Depreciation")) {
                QString table;
                if (record || row) {
                    QString cost = recordText(record, row, QStringLiteral("itemfield32")).trimmed();
                    cost.remove(QChar(0x00C2));
                    table = depreciationTable(cost, recordText(record, row, QStringLiteral("itemfield33")),
                                              recordText(record, row, QStringLiteral("itemfield34")));
                }
                value = depreciationLine(table, numberAfter(12));
            }
            if (starts("Price"))
                value = priceOf(run, numberAfter(5), record, row);
            if (starts("Expiry")) {
                const QString plus = code.section(QLatin1Char('+'), 1);
                if (code.contains(QLatin1Char('+')) && !plus.isEmpty())
                    value = QLocale().toString(t().date().addMonths(int(cdblg(plus.left(4)))), QLocale::ShortFormat);
                else
                    value = QLocale().toString(t().addSecs(qint64(cdblg(pref(QStringLiteral("loanperiod"))) * 86400)).date(),
                                               QLocale::ShortFormat);
            }
            if (starts("f") || starts("df")) {
                const QStringList parts = printTimeParts(layout.doc, run, code);
                QString entry = starts("df") ? printTimeEntry(layout.doc, run, leadingInt(code.mid(2))) : QString();
                if (entry.endsWith(QLatin1Char(',')))
                    entry.chop(1);
                if (starts("df") && parts.size() < 2 && entry.trimmed().isEmpty()) {
                    // A date left unanswered prints nothing: its count of
                    // seconds, 0, would stand for 1 January 1904.
                    value.clear();
                } else if (parts.size() < 2) {
                    value = parts.value(0);
                } else {
                    QStringList quoted;
                    for (QString p : parts)
                        quoted << p.replace(QLatin1Char('\''), QLatin1String("''"));
                    value = quoted.join(QLatin1String("' or itemfield0 = '"));
                }
            }
        }
        // Every code below begins with "/", "*" or "<" (none with a letter):
        // any other text, as most literals, is none of them.
        const QChar lead = code.isEmpty() ? QChar() : code.front();
        if (lead != u'/' && lead != u'*' && lead != u'<')
            return cleaned(value);
        if (starts("/d"))
            value = QLocale().toString(t().date(), QLocale::ShortFormat);
        if (starts("/q"))
            value = t().date().toString(QStringLiteral("yyyy-MM-dd"));
        if (starts("/s"))
            value = dateTotalSeconds(t());
        if (starts("/t"))
            value = QLocale().toString(t().time(), QLocale::ShortFormat);
        if (starts("/c"))
            value = run.globcount;
        if (starts("/v"))
            value = total(run, numberAfter(2));
        if (starts("/VR"))
            value = roundedMask(cdblg(total(run, numberAfter(3))), false);
        if (starts("/V%"))
            value = roundedMask(cdblg(total(run, numberAfter(3))), true);
        if (starts("*i"))
            value = pref(QStringLiteral("itemprefix")) + run.serialstring + pref(QStringLiteral("itemsuffix"));
        if (starts("*u"))
            value = pref(QStringLiteral("userprefix")) + run.serialstring + pref(QStringLiteral("usersuffix"));
        if (starts("<"))
            value = relatedfieldformat(layout, run, code.mid(1) + QLatin1Char('>'), record, layout.doc.source.relationships,
                                       row);
        if (starts("/F")) {
            if (!record && !row)
                throw Failure("no record for the fine");
            // A fine is owed while the item is out. A book-in leaves the
            // day of the return as the due-back date, so an item back on
            // the shelf, late or early, would gather a fine from the next
            // day on, on every label and report of the fines owed; the
            // reminders fine only the items out, and the labels agree. A
            // record without the status column is fined by its date alone.
            // An item out is fined by its loans, each by its own due date:
            // the item's date is its latest loan's, which by itself left a
            // stock item's earlier loans, long overdue, owing nothing.
            const auto has = [&](const QString &name) {
                return row ? row->position(name) > 0 : namedField(record, name) != nullptr;
            };
            const QString status = QStringLiteral("itemfield7");
            const QString id = QStringLiteral("itemfield0");
            const QString user = QStringLiteral("userfield0");
            // A user's record has no due date of its own: it owes what the
            // user's loans owe, as the user's reminder totals them. Read
            // for a due date it had none, and the label printed nothing.
            if (!has(QStringLiteral("itemfield9")) && has(user)) {
                const QString userid = recordText(record, row, user);
                try {
                    value = usersFine(userid, row ? &row->loanFine() : nullptr);
                } catch (const std::exception &e) {
                    run.datafaults << QStringLiteral("The fine of %1 could not be worked out: %2")
                                          .arg(userid, QString::fromUtf8(e.what()));
                    throw;
                }
            } else if (has(status) && recordText(record, row, status).trimmed().compare(QLatin1String("OUT"),
                                                                                         Qt::CaseInsensitive) != 0) {
                value = QStringLiteral("0");
            } else {
                const QString due = recordText(record, row, QStringLiteral("itemfield9"));
                const std::optional<QString> item =
                    has(status) && has(id) ? std::optional<QString>(recordText(record, row, id)) : std::nullopt;
                try {
                    value = overdueFine(due, item, row ? &row->loanFine() : nullptr);
                } catch (const std::exception &e) {
                    // The loans that could not be read are said after the
                    // run: an empty fine on the label is no fine of nothing.
                    run.datafaults << QStringLiteral("The fine of %1 could not be worked out: %2")
                                          .arg(item.value_or(due), QString::fromUtf8(e.what()));
                    throw;
                }
            }
        }
        return cleaned(value);
    } catch (const std::exception &) {
        return {};
    }
}

QStringList reportRelationships(const QString &layoutText)
{
    QStringList table(28);
    // Lines end with CR, LF or CR LF (a file not yet read by the loader).
    static const QRegularExpression ends(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = layoutText.split(ends);
    int slot = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        auto starts = [&line](const char *key) { return line.startsWith(QLatin1String(key), Qt::CaseInsensitive); };
        // The title line, and the version line the layout writer puts before it.
        if (starts("<Vers") || starts("<Title"))
            continue;
        if (starts("<Relationship")) {
            // Slots past the table's end are not kept: only the first four
            // are ever read.
            if (slot < table.size())
                table[slot] = line;
        } else if (!starts("<Colwidths") && !starts("<Repeat") && !starts("<Calculations") && !starts("<Count") &&
                   !starts("<Total")) {
            break;
        }
        ++slot;
    }
    return table;
}

QStringList reportColumnWidths(const QString &layoutText)
{
    static const QRegularExpression ends(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = layoutText.split(ends);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        auto starts = [&line](const char *key) { return line.startsWith(QLatin1String(key), Qt::CaseInsensitive); };
        if (starts("<Vers") || starts("<Title") || starts("<Relationship") || starts("<Repeat") ||
            starts("<Calculations") || starts("<Count") || starts("<Total"))
            continue;
        if (!starts("<Colwidths"))
            break;
        QStringList entries = line.trimmed().split(QLatin1Char('|')).mid(1);
        // The closing ">" stands alone after the last "|", or on the last
        // entry of a line written without it.
        if (!entries.isEmpty() && entries.last().trimmed() == QLatin1String(">"))
            entries.removeLast();
        else if (!entries.isEmpty() && entries.last().endsWith(QLatin1Char('>')))
            entries.last().chop(1);
        for (QString &entry : entries)
            entry = entry.trimmed();
        return entries;
    }
    return {};
}

int relationshipSlot(const QString &relation, const QStringList &relationships)
{
    for (int slot = 0; slot < 4 && slot < relationships.size(); ++slot)
        if (!relationships[slot].isEmpty() && relationships[slot].contains(relation, Qt::CaseInsensitive))
            return slot;
    return -1;
}

RelatedDatabases::~RelatedDatabases()
{
    for (const auto &[name, db] : std::as_const(m_open))
        du::dbclose(db);
}

du::DbHandle RelatedDatabases::open(const QString &name)
{
    for (const auto &[kept, db] : std::as_const(m_open))
        if (kept == name)
            return db;
    du::DbHandle db = du::dbopen(name);
    m_open.append({name, db});
    return db;
}

label::RelatedRow resolveRelationship(OpenLayout &layout, RunState &run, const QString &line, My_RecordSet *record,
                                      RelatedDatabases *databases)
{
    label::RelatedRow row;
    row.resolved = true;
    const QString query = piece(line, 3, QStringLiteral("|"));
    const QString base = piece(line, 4, QStringLiteral("|"));
    // The codes' values are bound to the statement, never written into it.
    const du::BoundQuery bound = du::bindQueryCodes(query, [&](const QString &code) {
        const QString c = cleaned(code);
        du::CodeValue v;
        if (c.startsWith(QLatin1Char('f'), Qt::CaseInsensitive) || c.startsWith(QLatin1String("df"), Qt::CaseInsensitive)) {
            v.parts = printTimeParts(layout.doc, run, c);
            return v;
        }
        v.parts << currentfieldformat(layout, run, c, record, 0);
        return v;
    });
    // A refused or failing query is the fault of every element that reads
    // the relationship: the run's fault list says why its text is empty.
    const QString problem = du::readOnlySelectProblem(bound.sql);
    if (!problem.isEmpty()) {
        row.fault = QStringLiteral(": ") + problem;
        return row;
    }
    // A line cut short names no database: nothing is opened (or waited for).
    if (base.trimmed().isEmpty()) {
        row.fault = QStringLiteral(" names no database");
        return row;
    }
    du::DbHandle db;
    bool opened = false;
    // The layout's own source is the run's open database; without one (a
    // list that reads its rows itself) the source is opened by its name.
    if (base.compare(layout.doc.source.currentdbstr, Qt::CaseInsensitive) == 0 && !layout.doc.source.currentdbstr.isEmpty() &&
        layout.records.globd) {
        db = layout.records.globd;
    } else {
        QString name = base;
        if (base.compare(QLatin1String("halvxitems"), Qt::CaseInsensitive) == 0)
            name = init::dbNames.itemsbase;
        else if (base.compare(QLatin1String("halvxusers"), Qt::CaseInsensitive) == 0)
            name = init::dbNames.userbase;
        else if (base.compare(QLatin1String("halvxloc"), Qt::CaseInsensitive) == 0)
            name = init::dbNames.locbase;
        else if (base.compare(QLatin1String("halvxlog"), Qt::CaseInsensitive) == 0)
            name = init::dbNames.logbase;
        if (databases) {
            db = databases->open(name);
        } else {
            db = du::dbopen(name);
            opened = true;
        }
    }
    if (!db) {
        row.fault = QStringLiteral(": the database ") + base + QStringLiteral(" cannot be opened");
        return row;
    }
    QString error;
    const du::RecordSetPtr rs = du::layoutselect(db, bound.sql, bound.values, &error);
    if (rs) {
        // The whole first row: every field a text of the layout reads of it.
        if (!rs->atEOF()) {
            for (int f = 1; f <= rs->FieldCount(); ++f) {
                const du::FieldPtr field = rs->IdxField(f);
                row.names << (field ? field->Name() : QString());
                row.values << (field ? field->StringValue() : QString());
            }
        }
        rs->Close();
    }
    if (opened)
        du::dbclose(db);
    if (!rs)
        row.fault = QStringLiteral(": ") + (error.isEmpty() ? QStringLiteral("the query failed") : error);
    return row;
}

QString relatedfieldformat(OpenLayout &layout, RunState &run, const QString &reference, My_RecordSet *record,
                           const QStringList &relationships, const label::Record *resolved)
{
    const int dot = int(reference.indexOf(QLatin1Char('.')));
    if (dot < 0)
        return {};
    const QString relation = reference.left(dot);
    const QString fieldName = reference.mid(dot + 1).chopped(reference.size() > dot + 1 ? 1 : 0);
    // A "seconds" field is a moment in total seconds, shown as its date;
    // one that holds a date already (a loan's due date, kept as
    // "2027-02-14") is that date, as the field reference shows it, not the
    // first days of 1904 read from its year.
    auto finish = [&](const QString &text) {
        if (fieldName.compare(QLatin1String("seconds"), Qt::CaseInsensitive) == 0)
            return cleaned(secondsFieldText(text).trimmed());
        return cleaned(text.trimmed());
    };
    if (relation.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0) {
        // The record as its data source resolved it, where one is given: its
        // first field of the name, as the record set finds a plain name (a
        // name with a dot is the record set's to match).
        if (resolved && !fieldName.contains(QLatin1Char('.'))) {
            const int place = fieldName.isEmpty() ? 0 : resolved->position(fieldName);
            return place > 0 ? finish(du::DatabaseField::textOf(resolved->value(place))) : QString();
        }
        const My_FieldPtr f = namedField(record, fieldName);
        return f ? finish(f->StringValue()) : QString();
    }
    const int slot = relationshipSlot(relation, relationships);
    if (slot < 0)
        return {};
    // The record's data source ran the relationship when it moved onto the
    // record; a list cell (no resolved record) runs it now.
    const label::RelatedRow *kept = resolved ? resolved->related(slot) : nullptr;
    const label::RelatedRow row = kept ? label::RelatedRow() : resolveRelationship(layout, run, relationships[slot], record);
    const label::RelatedRow &r = kept ? *kept : row;
    if (!r.fault.isEmpty())
        throw Failure(("relationship " + relation + r.fault).toStdString());
    bool found = false;
    const QString value = r.value(fieldName, &found);
    return found ? finish(value) : QString();
}

namespace {

QString two(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// One date group's format walked over the moment (after its offset).
QString formatGroup(const QString &format, const QDateTime &m)
{
    QString out;
    const QDate d = m.date();
    const QTime t = m.time();
    for (int i = 0; i < format.size();) {
        const QString pair = format.mid(i, 2);
        const QChar first = format[i];
        auto is = [&](const char *token) { return pair.compare(QLatin1String(token), Qt::CaseInsensitive) == 0; };
        if (is("YY")) {
            if (first == QLatin1Char('y')) {
                out += QString::number(d.year());
                i += 2;
            } else if (format.mid(i + 2, 2).compare(QLatin1String("YY"), Qt::CaseInsensitive) == 0) {
                out += QString::number(d.year());
                i += 4;
            } else {
                out += two(d.year() % 100);
                i += 2;
            }
        } else if (is("MM")) {
            out += first == QLatin1Char('M') ? two(d.month()) : two(t.minute());
            i += 2;
        } else if (is("DD")) {
            out += two(d.day());
            i += 2;
        } else if (is("hh")) {
            out += first == QLatin1Char('h') ? two(t.hour() % 12) : two(t.hour());
            i += 2;
        } else if (is("ss")) {
            out += two(t.second());
            i += 2;
        } else {
            out += first;
            ++i;
        }
    }
    return out;
}

// The moment moved by a group's offset: "+" or "-", a unit letter (Y, M, D,
// h, m; exact case) and an amount of two characters.
QDateTime withOffset(const QDateTime &moment, const QString &group, QString &format)
{
    format = group;
    if (!group.startsWith(QLatin1Char('+')) && !group.startsWith(QLatin1Char('-')))
        return moment;
    format = group.mid(4);
    const int sign = group.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QString amountText = group.mid(2, 2);
    int amount = 0;
    for (const QChar ch : amountText) {
        if (!ch.isDigit())
            break;
        amount = amount * 10 + ch.digitValue();
    }
    amount *= sign;
    const QChar unit = group.size() > 1 ? group[1] : QChar();
    QDateTime m = moment;
    // Years, then months, minutes, days and hours, each normalised at once.
    auto addMonthsRolling = [](QDateTime dt, int months) {
        // A day beyond the new month's end carries into the next month.
        const QDate d = dt.date();
        const QDate first = QDate(d.year(), d.month(), 1).addMonths(months);
        return QDateTime(first.addDays(d.day() - 1), dt.time());
    };
    if (unit == QLatin1Char('Y'))
        m = addMonthsRolling(m, 12 * amount);
    else if (unit == QLatin1Char('M'))
        m = addMonthsRolling(m, amount);
    else if (unit == QLatin1Char('m'))
        m = m.addSecs(60LL * amount);
    else if (unit == QLatin1Char('D'))
        m = m.addDays(amount);
    else if (unit == QLatin1Char('h'))
        m = m.addSecs(3600LL * amount);
    return m;
}

QString otherMarks(const RunState &run, QString s);

} // namespace

QString dospecialchars(const RunState &run, const QString &text)
{
    // Every mark below starts with "/" or "#": most texts of a label hold
    // neither and come back as they are, without a look at the clock.
    if (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('#')))
        return text;
    QString s = text;
    s.replace(QLatin1String("/r/r"), QLatin1String("/r"));
    s.replace(QLatin1String("/r"), QLatin1String("\r"));
    s.replace(QLatin1String("/R"), QLatin1String("\r\r"));
    // The number of the page being laid out, from 1.
    s.replace(QLatin1String("##"), QString::number(run.pagenumber));
    // The clock is read, and the dates formatted, only for a text with a
    // date or time mark ("///", "//DATE" and the like, "/\\"); the marks
    // above never make one.
    if (!s.contains(QLatin1String("//")) && !s.contains(QLatin1String("/\\")))
        return otherMarks(run, s);
    const QDateTime snap = label::now();
    const QString shortDate = QLocale().toString(snap.date(), QLocale::ShortFormat);
    const QString colonDate = QString::number(snap.date().year()) + QLatin1Char(':') + two(snap.date().month()) +
                              QLatin1Char(':') + two(snap.date().day());
    // Every date group, each with its own offset from the same moment; the
    // formatted value is never searched again.
    const QString marker = QStringLiteral("///");
    QString done;
    for (;;) {
        const int open = int(s.indexOf(marker));
        const int close = open < 0 ? -1 : int(s.indexOf(marker, open + 3));
        if (close < 0)
            break;
        QString format;
        const QDateTime m = withOffset(snap, s.mid(open + 3, close - open - 3), format);
        const QString before = s.left(open);
        const QString value = formatGroup(format, m);
        const QString after = s.mid(close + 3);
        if (done.isEmpty() && before.isEmpty() && value.isEmpty() && after.isEmpty())
            return text;
        done += before + value;
        s = after;
    }
    s = done + s;
    for (const char *f : {"YYMMDD", "YYDDMM", "MMDDYY", "DDMMYY"})
        s.replace(QLatin1String("//") + QLatin1String(f), datestring(QLatin1String(f), colonDate), Qt::CaseInsensitive);
    s.replace(QLatin1String("//DATEN"), datetonum(shortDate), Qt::CaseInsensitive);
    s.replace(QLatin1String("//DATE"), shortDate, Qt::CaseInsensitive);
    s.replace(QLatin1String("/\\"), QLocale().toString(snap.time(), QLocale::ShortFormat));
    return otherMarks(run, s);
}

namespace {

// The count and the running totals, after the dates.
QString otherMarks(const RunState &run, QString s)
{
    if (!run.globcount.isEmpty())
        s.replace(QLatin1String("/c"), run.globcount, Qt::CaseInsensitive);
    if (run.gcalc > 0) {
        for (int n = 15; n >= 0; --n) {
            const QString v = n < run.globtotal.size() ? run.globtotal[n] : QString();
            if (v.isEmpty())
                continue;
            const QString num = QString::number(n);
            s.replace(QLatin1String("/v") + num, v, Qt::CaseInsensitive);
            s.replace(QLatin1String("/VR") + num, roundedMask(cdblg(v), false), Qt::CaseInsensitive);
            s.replace(QLatin1String("/V%") + num, roundedMask(cdblg(v), true), Qt::CaseInsensitive);
        }
    }
    return s;
}

} // namespace

QString datestring(const QString &format, const QString &colonDate)
{
    const QStringList f = colonDate.split(QLatin1Char(':'));
    auto at = [&](int i) { return i < f.size() ? f[i] : QString(); };
    QString out;
    for (int i = 0; i < format.size();) {
        const QString pair = format.mid(i, 2);
        if (pair.compare(QLatin1String("YY"), Qt::CaseInsensitive) == 0) {
            out += at(0).right(2);
            i += 2;
        } else if (pair.compare(QLatin1String("MM"), Qt::CaseInsensitive) == 0) {
            out += at(1);
            i += 2;
        } else if (pair.compare(QLatin1String("DD"), Qt::CaseInsensitive) == 0) {
            out += at(2);
            i += 2;
        } else {
            out += format[i];
            ++i;
        }
    }
    return out;
}

QString datetonum(const QString &date)
{
    QString s = date;
    s.replace(QLatin1Char('-'), QLatin1Char('/'));
    s.remove(QLatin1Char('/'));
    return s;
}

namespace {

// One record's values as a comma-separated line. The bytes are kept as they
// are (whatever their encoding); only the separators change and a value that
// would split or open a quote is quoted.
QByteArray csvLine(const QList<QByteArray> &values)
{
    QByteArray out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        const QByteArray &v = values[i];
        if (v.contains(',') || v.contains('"') || v.contains('\r') || v.contains('\n'))
            out += '"' + QByteArray(v).replace("\"", "\"\"") + '"';
        else
            out += v;
    }
    return out;
}

// The values of one tab-separated record, its line end taken off. A value
// that begins with a quote is quoted, as spreadsheets write a value holding
// a quote, a tab or a line break (and some, a comma): it ends at the next
// quote that is not doubled, a doubled quote inside is one quote, and tabs
// and line ends inside are its text; anything after its closing quote up to
// the next tab is kept. False when a quoted value is still open at the end
// of the text (its record goes on in the next line).
bool tabValues(const QByteArray &record, QList<QByteArray> &values)
{
    values.clear();
    qsizetype n = record.size();
    while (n > 0 && (record.at(n - 1) == '\n' || record.at(n - 1) == '\r'))
        --n;
    qsizetype i = 0;
    for (;;) {
        QByteArray value;
        if (i < n && record.at(i) == '"') {
            bool closed = false;
            qsizetype j = i + 1;
            for (; j < record.size(); ++j) {
                if (record.at(j) != '"') {
                    value += record.at(j);
                } else if (j + 1 < record.size() && record.at(j + 1) == '"') {
                    value += '"';
                    ++j;
                } else {
                    closed = true;
                    ++j;
                    break;
                }
            }
            if (!closed)
                return false;
            i = j;
        }
        const qsizetype tab = record.indexOf('\t', i);
        const qsizetype end = tab < 0 || tab > n ? n : tab;
        if (end > i)
            value += record.mid(i, end - i);
        values << value;
        if (end >= n)
            return true;
        i = end + 1;
    }
}

// A quoted value left open runs on for at most this many lines; past them
// (or at the end of the file) its quote is taken as text, line by line.
constexpr int kQuotedLines = 10000;

} // namespace

QString csvDataFile(const QString &chosen)
{
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly))
        return chosen;
    // A spreadsheet's "Unicode Text" is tab-separated UTF-16 with its byte
    // order mark: read as its UTF-8 text.
    QBuffer decoded;
    QIODevice *source = &file;
    const QByteArray mark = file.peek(2);
    if (mark == "\xFF\xFE" || mark == "\xFE\xFF") {
        QStringDecoder utf16(mark == "\xFF\xFE" ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        file.skip(2);
        decoded.setData(QString(utf16(file.readAll())).toUtf8());
        if (!decoded.open(QIODevice::ReadOnly))
            return chosen;
        source = &decoded;
    }
    QIODevice &in = *source;
    QByteArray first = in.readLine();
    if (!first.contains('\t'))
        return chosen;
    // A UTF-8 byte order mark is no text of the first value.
    if (first.startsWith("\xEF\xBB\xBF"))
        first.remove(0, 3);
    const QString support = AppState::supportLoc();
    if (support.isEmpty())
        return chosen;
    const QString copyPath = QDir(support).absoluteFilePath(QStringLiteral("tempcsv.csv"));
    QSaveFile out(copyPath);
    if (!out.open(QIODevice::WriteOnly))
        return chosen;
    QList<QByteArray> values;
    // Each value as it stands between tabs, quotes and all.
    auto literal = [&values](const QByteArray &line) {
        QByteArray text = line;
        while (text.endsWith('\n') || text.endsWith('\r'))
            text.chop(1);
        values = text.split('\t');
    };
    QByteArray line = first;
    for (;;) {
        // A record: the line, and the lines a quoted value holds.
        QList<QByteArray> lines{line};
        QByteArray record = line;
        bool whole = tabValues(record, values);
        while (!whole && !in.atEnd() && lines.size() < kQuotedLines) {
            lines << in.readLine();
            record += lines.last();
            whole = tabValues(record, values);
            yieldSliced();
        }
        if (!whole) {
            // No closing quote: the lines as they stand, the quote as text;
            // the line after the first starts the next record.
            for (qsizetype k = lines.size() - 1; k > 0; --k)
                in.seek(in.pos() - lines.at(k).size());
            literal(lines.first());
            record = lines.first();
        }
        const bool last = in.atEnd();
        // A blank last line is left out; blank lines inside are kept.
        if (!(last && record.trimmed().isEmpty()))
            out.write(csvLine(values) + "\r\n");
        if (last)
            break;
        line = in.readLine();
        yieldSliced();
    }
    return platform::commitWhole(out) ? copyPath : chosen;
}

int checksyntax(const QString &text)
{
    const int n = int(text.size());
    const QChar section(0x00A7), rightQuote(0x201D);
    auto startsAt = [&](int i, const char *what) {
        return QStringView(text).mid(i).startsWith(QLatin1String(what), Qt::CaseInsensitive);
    };
    if (n == 0)
        return 6;
    const QChar first = text[0];
    if (first != QLatin1Char('[') && first != QLatin1Char('{') && first != QLatin1Char('"') && first != section &&
        first != QLatin1Char('~') && !startsAt(0, "ExcelCell(") && !startsAt(0, "DBField(") && !startsAt(0, "AddressBook("))
        return 6;
    // The length of a call's argument: up to the next ")", else to the end.
    auto argument = [&](int from) {
        const int close = int(text.indexOf(QLatin1Char(')'), from));
        return close < 0 ? n - from : close - from;
    };
    int i = 0;
    while (i < n - 1) {
        if (startsAt(i, "ExcelCell("))
            i += 10 + argument(i + 10) + 1;
        if (i < n && startsAt(i, "DBField("))
            i += 8 + argument(i + 8) + 2;
        if (i < n && startsAt(i, "AddressBook("))
            i += 12 + argument(i + 12) + 2;
        if (i < n && startsAt(i, "{Mid(")) {
            const int close = int(text.indexOf(QLatin1String(")}"), i + 5));
            const QStringList parts = text.mid(i + 5, close < 0 ? -1 : close - i - 5).split(QLatin1Char(','));
            if (parts.value(1).isEmpty())
                return 8;
            if (parts.value(2).isEmpty())
                return 9;
            if (const int code = checksyntax(parts[0]))
                return code;
            if (close < 0)
                return 0;
            i = close + 2;
            continue;
        }
        if (i >= n)
            break;
        const QChar c = text[i];
        auto closing = [&](QChar ch, int from, int code) {
            const int j = int(text.indexOf(ch, from));
            if (j < 0)
                throw code;
            return j;
        };
        // A field's name may hold brackets of its own ("Size [mm]"): the
        // reference closes at the first "]" after its "." that closes no "["
        // of the name, else at the first "]" after the ".".
        auto referenceEnd = [&](int dot) {
            int depth = 0;
            for (int k = dot + 1; k < n; ++k) {
                if (text[k] == QLatin1Char('['))
                    ++depth;
                else if (text[k] == QLatin1Char(']') && depth-- == 0)
                    return k;
            }
            return closing(QLatin1Char(']'), dot + 1, 1);
        };
        try {
            if (c == section)
                i = closing(section, i + 1, 7) + 1;
            else if (c == QLatin1Char('['))
                i = referenceEnd(closing(QLatin1Char('.'), i + 1, 5)) + 1;
            else if (c == QLatin1Char('{'))
                i = closing(QLatin1Char('}'), i + 1, 2) + 1;
            else if (c == QLatin1Char('~'))
                i = closing(QLatin1Char('~'), i + 1, 10) + 1;
            else if (c == QLatin1Char('"'))
                i = closing(QLatin1Char('"'), i + 1, 3) + 1;
            else if (c == rightQuote)
                i = closing(rightQuote, i + 1, 3) + 1;
        } catch (int code) {
            return code;
        }
        if (i < n && text[i] != QLatin1Char('&') && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            return 4;
        ++i;
    }
    return 0;
}

QString checkMessage(int code)
{
    static const char16_t *const messages[] = {
        u"Your relationship has a ] missing",
        u"Your relationship has a } missing",
        u"Your calculation has a \" missing",
        u"You calculation has a & missing",
        u"Your relationship has a . missing",
        u"Your calculation has its opening item missing, ie [ { ~ or \"",
        u"Your serial number has a \u00a7 missing",
        u"Your Mid String needs a start",
        u"Your Mid String needs a length",
        u"Your relationship has a ~ missing",
    };
    if (code < 1 || code > int(std::size(messages)))
        return {};
    return QString::fromUtf16(messages[code - 1]);
}

int checkalltext(const QString &text)
{
    if (text.isEmpty() || text[0] != QLatin1Char('"'))
        return 6;
    for (int i = 1; i < text.size() - 1; ++i) {
        const QChar c = text[i];
        if (c == QChar(0x00A7) || c == QLatin1Char('<') || c == QLatin1Char('"') ||
            (c == QLatin1Char('/') && text[i + 1] == QLatin1Char('/')))
            return 6;
    }
    return 0;
}

QString colNumToString(int column)
{
    if (column == 0)
        return QString(QChar(64));
    QString out;
    for (int n = column; n > 0; n = (n - 1) / 26)
        out.prepend(QChar(65 + (n - 1) % 26));
    return out;
}

QString rtfEscapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar ch : value) {
        const ushort u = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}'))
            out += QLatin1Char('\\') + ch;
        else if (u > 127)
            // A group of its own that says no fallback character follows,
            // whatever the surrounding text's \\uc count is.
            out += QStringLiteral("{\\uc0\\u%1}").arg(qint16(u));
        else
            out += ch;
    }
    return out;
}

} // namespace parselabels
