// The header line of a layout into the engine's sheet geometry, record query
// and data source (see loader.h).
#include "state/runstate.h"
#include "db/schema.h"
#include "state/enginestate.h"
#include "layout/datatext.h"
#include "layout/recordsource.h"
#include "records/bookingforms.h"
#include "layout/loader.h"
#include "layout/labelmodel.h"
#include "ui/uiservice.h"
#include "state/clock.h"
#include "records/openlayout.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <stdexcept>

namespace parselabels {

namespace {

QString field(const QString &text, QChar sep, int n)
{
    const QStringList parts = text.split(sep);
    return n >= 1 && n <= parts.size() ? parts[n - 1] : QString();
}

QString valueOf(const QString &f) { return field(f, QLatin1Char('='), 2); }

QString titleCase(const QString &text)
{
    QString out = text.toLower();
    bool start = true;
    for (QChar &c : out) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = c.isSpace();
    }
    return out;
}

QString layoutName(const label::Document &doc)
{
    const QString name = QFileInfo(doc.file.labellayoutname).fileName();
    return name.isEmpty() ? doc.file.labellayoutname : name;
}

// Step 9: the record list page's criteria rows from the print-time entry
// definitions of fields 12 to 17.
void criteriaRows(const RunState &run, const QStringList &fields)
{
    RecordPage &page = recordpage().get();
    const int rows = fields.size() > 15 ? 6 : 3;
    for (int r = 0; r < rows; ++r) {
        const QString def = fields.value(11 + r);
        const QString name = field(def, QLatin1Char('^'), 1);
        // A definition holds its parts joined by "^"; one without any is a
        // caption alone, as the report wizard writes for a custom field
        // ("Status", "Custom Field 1"). The invoice flag ("True", "False")
        // that the editor writes in the first of these fields is not a
        // criterion.
        const bool invoiceFlag = !def.contains(QLatin1Char('^')) &&
                                 (def.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                                  def.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0);
        if (name.isEmpty() || invoiceFlag || page.criteriaCaptionShown(r))
            continue;
        // The entry starts with the definition's default value.
        page.fillCriteriaRow(r, name, field(def, QLatin1Char('^'), 4), run.onscreen);
    }
    if (!run.onscreen)
        return;
    int height = 389, top = 132;
    if (page.criteriaEntryShown(0))
        height = 366, top = 158;
    if (page.criteriaEntryShown(1))
        height = 341, top = 183;
    if (page.criteriaEntryShown(2))
        height = 306, top = 217;
    page.placeRecordList(top, height);
}

// The layout's record query with its codes bound as values (lsqlstr and
// lsqlvalues); a query that is not one read-only SELECT is refused, named.
void bindQuery(OpenLayout &layout, RunState &run, const QString &query)
{
    const databaseutils::BoundQuery bound = databaseutils::bindQueryCodes(
        query, [&layout, &run](const QString &code) { return currentfieldformat(layout, run, code); });
    const QString problem = databaseutils::readOnlySelectProblem(bound.sql);
    label::Document &doc = layout.doc;
    if (problem.isEmpty()) {
        doc.source.lsqlstr = bound.sql;
        doc.source.lsqlvalues = bound.values;
    } else {
        doc.source.lsqlstr.clear();
        doc.source.lsqlvalues.clear();
        ui::msgbox(QStringLiteral("The query of the layout \"%1\" cannot be run: %2.").arg(layoutName(doc), problem));
    }
}

void parse(OpenLayout &layout, RunState &run, const QString &line)
{
    label::Document &doc = layout.doc;
    // The closing ">" ends the line, not its last field: with no, two, four
    // or five print-time fields it would read as a field of its own.
    QString open = line;
    if (open.endsWith(QLatin1Char('>')))
        open.chop(1);
    const QStringList fields = open.split(QLatin1Char('|'));
    auto f = [&](int n) { return n >= 1 && n <= fields.size() ? fields[n - 1] : QString(); };

    doc.file.filePass = valueOf(f(1));
    doc.file.passExists = !doc.file.filePass.trimmed().isEmpty();
    parseSheet(doc, line);

    const QString query = f(8);
    doc.source.lsqlstr = query;
    doc.source.lsqlvalues.clear();
    if (!query.isEmpty()) {
        if (query.startsWith(QLatin1Char('*'))) {
            doc.source.serialnumbermode = 1;
        } else {
            doc.source.serialnumbermode = 10;
            if (run.onscreen)
                doc.source.labelno = 0;
            if (!query.startsWith(QLatin1Char(',')))
                bindQuery(layout, run, query);
        }
    }

    // The "Choose File" button of the data file, shown again below for a
    // CSV layout.
    if (run.onscreen)
        recordpage()->showChooseDataFile(false);

    const QString source = f(9);
    doc.source.currentdbstr = source;
    doc.source.cdbstr = source;
    if (doc.source.label_type.size() < 3)
        doc.source.label_type.resize(3);
    doc.source.label_type[0] = 0;
    const QString table = builtInDatabase(source);
    const bool matched = !table.isNull();
    if (matched) {
        doc.source.currentdbstr = table;
        doc.source.label_type[0] = 2;
    }
    if (!matched) {
        if (source == QLatin1String("~")) {
            doc.source.label_type[0] = 1;
            if (doc.source.gdbstr.isEmpty()) {
                doc.source.csvopen = 0;
                setcsvfile(doc);
            }
            doc.source.currentdbstr = doc.source.gdbstr;
            if (run.onscreen)
                recordpage()->showChooseDataFile(true);
        } else if (source.compare(QLatin1String("Excel"), Qt::CaseInsensitive) == 0) {
            doc.source.label_type[0] = 3;
        } else if (source.compare(QLatin1String("Filemaker"), Qt::CaseInsensitive) == 0) {
            doc.source.label_type[0] = 4;
        } else if (source.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0) {
            doc.source.label_type[0] = 5;
        }
    }

    doc.source.label_type[1] = 0;

    if (shownPage(run) == 3)
        criteriaRows(run, fields);
}

} // namespace

void showCriteriaRows(RunState &run, const QString &headerLine)
{
    QString open = headerLine;
    if (open.endsWith(QLatin1Char('>')))
        open.chop(1);
    QScopedValueRollback<bool> screen(run.onscreen, true);
    criteriaRows(run, open.split(QLatin1Char('|')));
}

void parseSheet(label::Document &doc, const QString &headerLine)
{
    // The closing ">" ends the line, not its last field (see parse).
    QString open = headerLine;
    if (open.endsWith(QLatin1Char('>')))
        open.chop(1);
    const QStringList fields = open.split(QLatin1Char('|'));
    auto value = [&](int n) { return n >= 1 && n <= fields.size() ? valueOf(fields[n - 1]) : QString(); };
    auto num = [&](int n) { return cdblg(value(n)); };
    auto whole = [&](int n) { return wholeNumberOf(value(n)); };
    doc.ltop.set(lengths::Millimetres(num(2)));
    doc.lleft.set(lengths::Millimetres(num(3)));
    doc.lacross = whole(4);
    doc.ldown = whole(5);
    doc.lwidth.set(lengths::Millimetres(num(6)));
    doc.lheight.set(lengths::Millimetres(num(7)));
    doc.pagewidth.set(lengths::Millimetres(whole(10)));
    doc.pageheight.set(lengths::Millimetres(whole(11)));
}

void parselabellayout(OpenLayout &layout, RunState &run, const QString &headerLine)
{
    if (headerLine.isEmpty() || !headerLine.startsWith(QLatin1String("<Label"), Qt::CaseInsensitive)) {
        ui::msgbox(QString::fromLatin1(kInvalidLayout));
        return;
    }
    try {
        parse(layout, run, headerLine);
    } catch (const std::exception &e) {
        ui::msgbox(QStringLiteral("Exception in labellayout ") + QString::fromUtf8(e.what()));
    }
}

QString builtInDatabase(const QString &source)
{
    const struct {
        const char *alias;
        const QString *table;
    } aliases[] = {{"halvxitems", &init::dbNames.itemsbase},
                   {"halvxusers", &init::dbNames.userbase},
                   {"halvxloc", &init::dbNames.locbase},
                   {"halvxlog", &init::dbNames.logbase}};
    for (const auto &a : aliases)
        if (source.compare(QLatin1String(a.alias), Qt::CaseInsensitive) == 0)
            return a.table->isNull() ? QStringLiteral("") : *a.table;
    return {};
}

void rebindlayoutquery(OpenLayout &layout, RunState &run)
{
    const QString header = layout.doc.headerLine();
    if (!header.startsWith(QLatin1String("<Label"), Qt::CaseInsensitive))
        return;
    const QString query = header.section(QLatin1Char('|'), 7, 7);
    if (!query.isEmpty() && !query.startsWith(QLatin1Char('*')) && !query.startsWith(QLatin1Char(',')))
        bindQuery(layout, run, query);
}

namespace {
// An entry that a date code reads holds no date in the user's order. An
// empty entry, or several values (ids), is read as no date at all.
bool isNoDate(QString entry)
{
    if (entry.endsWith(QLatin1Char(',')))
        entry.chop(1);
    if (entry.contains(QLatin1String("\\,")) || entry.trimmed().isEmpty())
        return false;
    return !datastore::bookingforms::parsetypeddate(entry.trimmed());
}

bool entryIsNoDate(const OpenLayout &layout, const RunState &run, int n)
{
    return isNoDate(printtimeentry(layout.doc, run, n));
}

// The numbers of the print-time entries that a code of the text reads as a
// date, in the order the codes stand.
QList<int> dateCodes(const QString &text, const QRegularExpression &code)
{
    QList<int> numbers;
    for (QRegularExpressionMatchIterator it = code.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString digits;
        for (int g = 1; g <= code.captureCount() && digits.isEmpty(); ++g)
            digits = m.captured(g);
        bool numbered = false;
        const int n = digits.toInt(&numbered);
        if (numbered)
            numbers << n;
    }
    return numbers;
}

// The record query's date codes: "d%<f2>" and "%<df2>".
QList<int> queryDateCodes(const OpenLayout &layout)
{
    const QString header = layout.doc.headerLine();
    if (!header.startsWith(QLatin1String("<Label"), Qt::CaseInsensitive))
        return {};
    const QString query = header.section(QLatin1Char('|'), 7, 7);
    if (query.isEmpty() || query.startsWith(QLatin1Char('*')) || query.startsWith(QLatin1Char(',')))
        return {};
    static const QRegularExpression dateCode(QStringLiteral("d%<\\s*f(\\d+)\\s*>|%<\\s*df(\\d+)\\s*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    return dateCodes(query, dateCode);
}

// The query's date codes, then those of the layout's elements ("%df2%" as
// the layout files keep it, the braced "{df2}", escaped in a styled text,
// and the query forms), the elements as the editor holds them and the
// layout's text for the lines the run reads besides them: its
// relationships, counts and totals, whose queries hold the same codes.
QList<int> printDateCodes(const OpenLayout &layout)
{
    QList<int> numbers = queryDateCodes(layout);
    static const QRegularExpression dateCode(
        QStringLiteral("%\\s*df(\\d+)\\s*%|\\\\?\\{df(\\d+)\\\\?\\}|d%<\\s*f(\\d+)\\s*>|%<\\s*df(\\d+)\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList lines = layout.doc.items();
    lines += layout.doc.text().split(QLatin1Char('\r'));
    for (const QString &line : std::as_const(lines)) {
        if (line.contains(QLatin1String("df"), Qt::CaseInsensitive) || line.contains(QLatin1String("d%<"), Qt::CaseInsensitive))
            numbers += dateCodes(line, dateCode);
    }
    return numbers;
}

// A print-time entry that is no date where the print reads it as one: its
// number and the text that stands there.
struct NoDate {
    int n = 0;
    QString entry;
};

std::optional<NoDate> noDateInPrint(const OpenLayout &layout, const RunState &run)
{
    const QList<int> numbers = printDateCodes(layout);
    for (const int n : numbers)
        if (entryIsNoDate(layout, run, n))
            return NoDate{n, printtimeentry(layout.doc, run, n)};
    // A list of records to print (the picker's "key,count" lines, each
    // ended by CR) puts each line's key into the first print-time value,
    // which an element or a query reading "df2" then reads as a date.
    // Checked here, before the first line prints, rather than printed as
    // no day on its labels; an invoice's lines take its transaction's
    // number instead, and the record list's criteria are not those values.
    const RecordSource shown = shownRecord(run);
    if (!numbers.contains(2) || shown.page() == 3)
        return std::nullopt;
    const QStringList lines = shown.value(QStringLiteral("batch")).split(QLatin1Char('\r'));
    if (lines.size() < 2)
        return std::nullopt;
    if (const auto model = LabelManager::CurrentLabelLayout(layout.doc); model && model->invoice)
        return std::nullopt;
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QString key = lines[i].section(QLatin1Char(','), 0, 0);
        if (isNoDate(key))
            return NoDate{2, key};
    }
    return std::nullopt;
}
} // namespace

std::optional<int> unreadabledateentry(const OpenLayout &layout, const RunState &run)
{
    for (const int n : queryDateCodes(layout))
        if (entryIsNoDate(layout, run, n))
            return n;
    return std::nullopt;
}

std::optional<int> unreadabledateinprint(const OpenLayout &layout, const RunState &run)
{
    if (const std::optional<NoDate> found = noDateInPrint(layout, run))
        return found->n;
    return std::nullopt;
}

// A print-time field of date kind answered with no date in the user's
// order ("12/31/2026" where the day comes first) is said by its name, and
// the print stops: printed or put in the query, the answer would stand for
// no day at all.
bool refusesdateanswer(const OpenLayout &layout) { return refusesdateanswer(layout, layout.run); }

bool refusesdateanswer(const OpenLayout &layout, const RunState &run)
{
    const QString fault = dateanswerfault(layout, run);
    if (fault.isEmpty())
        return false;
    ui::msgbox(fault, QStringLiteral("Not a date"));
    return true;
}

QString dateanswerfault(const OpenLayout &layout, const RunState &run)
{
    const std::optional<NoDate> found = noDateInPrint(layout, run);
    if (!found)
        return {};
    const int n = found->n;
    const QStringList &rows = layout.doc.printFields.customFldLst.value(n <= 4 ? n - 2 : n - 5);
    const QString name = rows.value(0).trimmed();
    QString example = QLocale().dateFormat(QLocale::ShortFormat);
    if (!example.contains(QLatin1String("yyyy")))
        example.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    example = QLocale().toString(QDate(label::now().date().year(), 12, 31), example);
    return (name.isEmpty() ? QStringLiteral("This print-time field") : QLatin1Char('"') + name + QLatin1Char('"')) +
           QStringLiteral(" takes a date, such as ") + example + QStringLiteral(". \"") + found->entry.trimmed() +
           QStringLiteral("\" is not a date.");
}

databaseutils::CodeValue currentfieldformat(OpenLayout &layout, RunState &run, const QString &code)
{
    databaseutils::CodeValue v;
    const QString c = code.trimmed();
    if (c.startsWith(QLatin1String("search"), Qt::CaseInsensitive)) {
        QString text = titleCase(shownRecord(run).value(QStringLiteral("search")));
        // The value stands in a LIKE pattern, where MySQL reads a backslash
        // as an escape.
        if (datastore::dbconn.server == 1)
            text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.parts << QLatin1Char('%') + text + QLatin1Char('%');
        return v;
    }
    // The custom selection values "Custom1:" and "Custom2:" (labstart 2
    // and 3): the booking page hands a transaction's number and its user to
    // the transaction documents through them.
    if (c.startsWith(QLatin1String("custom"), Qt::CaseInsensitive)) {
        bool numbered = false;
        const int n = c.mid(6).toInt(&numbered);
        if (numbered && (n == 1 || n == 2))
            v.parts << shownRecord(run).entry(n + 1);
        return v;
    }
    // A field of the shown record: the text of its box on the details page
    // ("itemfield0" is the shown item's id), so a layout can select the
    // record on the screen.
    for (const char *field : {"itemfield", "userfield"}) {
        const QLatin1String prefix(field);
        if (c.startsWith(prefix, Qt::CaseInsensitive)) {
            bool numbered = false;
            const int n = c.mid(prefix.size()).toInt(&numbered);
            if (numbered)
                v.parts << shownRecord(run).value(QString(prefix) + QString::number(n));
            return v;
        }
    }
    // Today's date and the moment ("/q" the date as year-month-day, "/s" its
    // total seconds, "/d" and "/t"), as the data texts give them: a report
    // of the items due before today compares with them.
    if (c.startsWith(QLatin1Char('/'))) {
        v.parts << currentfieldformat(layout, run, c, nullptr, 0);
        return v;
    }
    const bool date = c.startsWith(QLatin1String("df"), Qt::CaseInsensitive);
    const QString rest = date ? c.mid(2) : c.startsWith(QLatin1Char('f'), Qt::CaseInsensitive) ? c.mid(1) : QString();
    bool ok = false;
    const int n = rest.toInt(&ok);
    if (!ok)
        return v;
    // On the record list page the criteria entry of that number; on the
    // layout page the value typed into the print-time list, as the data
    // texts read it.
    const QString typed = printtimeentry(layout.doc, run, n);
    v.parts = typed.split(QLatin1String("\\,"));
    if (date && v.parts.size() == 1) {
        // Read as the booking page reads a date: the user's forms with a
        // two- or a four-digit year, or year first. No day (an entry left
        // empty) is bound as NULL, which no stored day compares with: an
        // empty text or 0 would select by a day no one typed.
        const auto when = datastore::bookingforms::parsedate(v.parts[0]);
        v.parts[0] = when ? QString::number(databaseutils::totalseconds(when->date(), 0, 0, 0)) : QString();
    }
    return v;
}

} // namespace parselabels
