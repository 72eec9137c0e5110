#include "layout/classicform.h"

#include "layout/labelmodel.h"
#include "layout/loader.h"

#include <QLocale>

#include <cmath>

namespace classicform {

namespace {

bool startsWith(const QString &line, const char *tag) { return line.startsWith(QLatin1String(tag), Qt::CaseInsensitive); }
bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
// Field n (from 0) of split fields; empty beyond the end.
QString part(const QStringList &f, qsizetype n) { return n < f.size() ? f[n] : QString(); }
// The text after a keyed field's first "=", up to a second one.
QString keyed(const QString &f) { return f.section(QLatin1Char('='), 1, 1); }

const QChar kPlusMinus(0x00B1);

// The kinds of head line the form owns.
enum Kind { Title, Colwidths, Rel1, Rel2, Rel3, Calculations, Total, HeaderTag, Headings, Osf, Other };

// What each head line after the header is to the form; the first line of
// each kind, the first three relationships.
std::vector<Kind> kindsOf(const QStringList &head, bool versioned)
{
    std::vector<Kind> kinds(size_t(head.size()), Other);
    bool seen[Other] = {};
    int relations = 0;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QString &l = head[i];
        Kind k = Other;
        if (startsWith(l, "<Title="))
            k = Title;
        else if (startsWith(l, "<Headings="))
            k = Headings;
        else if (startsWith(l, "<Colwid"))
            k = Colwidths;
        else if (startsWith(l, "<Calcul"))
            k = Calculations;
        else if (startsWith(l, "<Total"))
            k = Total;
        else if (startsWith(l, "<Relati"))
            k = relations < 3 ? Kind(Rel1 + relations++) : Other;
        else if (startsWith(l, "<Header"))
            k = HeaderTag;
        else if (versioned && startsWith(l, "<OSF|"))
            k = Osf;
        if (k != Other && !seen[k]) {
            seen[k] = true;
            kinds[size_t(i)] = k;
        }
    }
    return kinds;
}

bool isVersioned(const QStringList &head)
{
    for (const QString &l : head)
        if (startsWith(l, "<Vers="))
            return true;
    return false;
}

QString sectionLetter(const QString &section)
{
    if (same(section, QStringLiteral("Header")))
        return QStringLiteral("H");
    if (same(section, QStringLiteral("Body")))
        return QStringLiteral("B");
    return QString();
}

// One "<OSF|" entry for a row: name, table, query, field and starting
// value parted by "±"; a row on no table its name (and starting value).
QString osfEntry(const newlayout::PrintTimeRow &row, const newlayout::KindTitles &titles)
{
    const QString name = row.name.trimmed();
    const struct {
        const QString &title;
        const char *table, *query;
    } kinds[] = {{titles.items, "halvxitem", "select * from items"},
                 {titles.users, "halvxuser", "select * from users"},
                 {titles.locations, "halvxloc", "select * from locations"}};
    for (const auto &k : kinds)
        if (same(row.source, k.title)) {
            QString e = name + kPlusMinus + QLatin1String(k.table) + kPlusMinus + QLatin1String(k.query);
            if (!row.values.isEmpty() || !row.start.isEmpty())
                e += kPlusMinus + row.values + kPlusMinus + row.start;
            return e;
        }
    return row.start.isEmpty() ? name : name + QString(4, kPlusMinus) + row.start;
}

// A computed length as the layout engine reads it back: digits, "." and
// at most four decimals, never an exponent ("1e+08" would read as 1 mm).
QString plainDecimal(double mm)
{
    if (!std::isfinite(mm))
        return QStringLiteral("0");
    QString s = QString::number(mm, 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

} // namespace

QString withPoint(const QString &typed)
{
    const QString point = QLocale().decimalPoint();
    return point == QLatin1String(".") ? typed : QString(typed).replace(point, QLatin1String("."));
}

QString shownLength(const QString &stored)
{
    const QString point = QLocale().decimalPoint();
    return point == QLatin1String(".") ? stored : QString(stored).replace(QLatin1Char('.'), point);
}

bool breaksLine(const QString &text)
{
    return text.contains(QLatin1Char('|')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QString headerLine(const QString &password, const Sheet &s, const QStringList &specs)
{
    // A page narrower (lower) than its labels and margin takes their sum, in
    // the plain decimal form.
    // Lengths are read in the user's number format or with "." and written
    // with "."; a count is its leading number.
    auto length = [](const QString &t) { return newlayout::typedLength(t).value_or(0); };
    auto atLeast = [&length](const QString &page, const QString &count, const QString &size, const QString &margin) {
        const double need = parselabels::cdblg(count) * length(size) + length(margin);
        return length(page) < need ? plainDecimal(need) : withPoint(page);
    };
    QString line = QStringLiteral("<Label=") + password + QStringLiteral("|T=") + withPoint(s.top) + QStringLiteral("|L=") +
                   withPoint(s.left) + QStringLiteral("|A=") + s.across + QStringLiteral("|D=") + s.down +
                   QStringLiteral("|W=") + withPoint(s.width) + QStringLiteral("|H=") + withPoint(s.height) +
                   QLatin1Char('|') + s.query + QLatin1Char('|') + s.source + QStringLiteral("|PW=") +
                   atLeast(s.pageWidth, s.across, s.width, s.left) + QStringLiteral("|PH=") +
                   atLeast(s.pageHeight, s.down, s.height, s.top) + QLatin1Char('|');
    for (const QString &spec : specs)
        line += spec + QLatin1Char('|');
    return line + QLatin1Char('>');
}

Form readForm(const QStringList &head, const QStringList &items)
{
    Form form;
    form.versioned = isVersioned(head);
    const QStringList f = head.value(0).split(QLatin1Char('|'));
    form.password = part(f, 0).section(QLatin1Char('='), 1);
    Sheet &s = form.sheet;
    s.top = keyed(part(f, 1));
    s.left = keyed(part(f, 2));
    s.across = keyed(part(f, 3));
    s.down = keyed(part(f, 4));
    s.width = keyed(part(f, 5));
    s.height = keyed(part(f, 6));
    s.query = part(f, 7);
    s.source = part(f, 8);
    s.pageWidth = keyed(part(f, 9));
    s.pageHeight = keyed(part(f, 10));
    if (!form.versioned)
        for (int i = 0; i < 3; ++i) {
            const QString e = part(f, 11 + i);
            form.entries[size_t(i)] = e.endsWith(QLatin1Char('>')) ? QString() : e;
        }

    const std::vector<Kind> kinds = kindsOf(head, form.versioned);
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QStringList p = head[i].split(QLatin1Char('|'));
        switch (kinds[size_t(i)]) {
        case Headings: {
            // The line's closing ">" is no title: a line of fewer than ten
            // titles (the shipped lists', a quick report's) has it among
            // them, and the form could then not write the title back.
            QStringList titles = p;
            if (!titles.isEmpty() && titles.last().endsWith(QLatin1Char('>')))
                titles.last().chop(1);
            for (int n = 0; n < 10; ++n)
                form.headings[size_t(n)] = n == 0 ? part(titles, 0).mid(10) : part(titles, n);
            break;
        }
        case Colwidths:
            for (int n = 0; n < 10; ++n) {
                const QString w = part(p, n + 1);
                form.widths[size_t(n)] = w == QLatin1String("100%") || w == QLatin1String(">") ? QString() : w;
            }
            break;
        case Calculations: {
            // The closing ">" stands on the last value written, wherever
            // the empty ones left out put it.
            QStringList v = p.mid(1);
            if (!v.isEmpty() && v.last().endsWith(QLatin1Char('>')))
                v.last().chop(1);
            form.calcs = v.value(0);
            form.calcDb = v.value(1);
            for (int n = 0; n < 5; ++n)
                form.calc[size_t(n)] = v.value(2 + n);
            break;
        }
        case Total:
            form.total = part(p, 1);
            break;
        case Rel1:
        case Rel2:
        case Rel3: {
            Relation &r = form.relations[size_t(kinds[size_t(i)] - Rel1)];
            r.name = part(p, 1);
            r.query = part(p, 2);
            r.database = part(p, 3);
            const QString letter = part(p, 4);
            r.section = same(letter, QStringLiteral("H"))   ? QStringLiteral("Header")
                        : same(letter, QStringLiteral("B")) ? QStringLiteral("Body")
                                                            : QStringLiteral("None");
            break;
        }
        default:
            break;
        }
    }
    if (items.size() >= 2)
        for (const QString &line : items)
            if (startsWith(line, "<Footer="))
                form.footerHeight = QString(line).remove(QLatin1String("<Footer="), Qt::CaseInsensitive).remove(QLatin1Char('>'));
    return form;
}

QStringList headLines(const Form &form, const QList<newlayout::PrintTimeRow> &rows, const newlayout::KindTitles &titles,
                      const QStringList &oldHead)
{
    const bool versioned = isVersioned(oldHead);
    const std::vector<Kind> oldKinds = kindsOf(oldHead, versioned);

    // The header: a classic layout's print-time fields are its tail, the
    // invoice mark "I" kept after them; a versioned layout's tail stays.
    QStringList specs;
    const QStringList oldHeader = oldHead.value(0).split(QLatin1Char('|'));
    if (versioned) {
        for (qsizetype i = 11; i < oldHeader.size(); ++i)
            if (!oldHeader[i].endsWith(QLatin1Char('>')))
                specs << oldHeader[i];
    } else {
        for (const newlayout::PrintTimeRow &row : rows)
            specs << newlayout::printTimeSpec(row, titles);
        for (qsizetype i = 11; i < oldHeader.size(); ++i)
            if (same(oldHeader[i].trimmed(), QStringLiteral("I")))
                specs << oldHeader[i];
    }
    const QString header = headerLine(form.password, form.sheet, specs);

    // The lines the form owns, in the order it writes them.
    std::vector<std::pair<Kind, QString>> owned;
    owned.push_back({Title, QStringLiteral("<Title=") + form.name + QLatin1Char('>')});
    if (!form.headings[0].isEmpty() && !form.widths[0].isEmpty()) {
        QString line = QStringLiteral("<Colwidths|");
        for (size_t n = 0; n < 10; ++n)
            if (!form.headings[n].isEmpty() && !form.widths[n].isEmpty())
                line += form.widths[n] + QLatin1Char('|');
        line += line.count(QLatin1Char('|')) + 1 > 10 ? QStringLiteral(">") : QStringLiteral("100%|>");
        owned.push_back({Colwidths, line});
    }
    for (size_t n = 0; n < 3; ++n) {
        const Relation &r = form.relations[n];
        if (r.name.isEmpty() || r.database.isEmpty() || r.section.isEmpty())
            continue;
        owned.push_back({Kind(Rel1 + int(n)), QStringLiteral("<Relationship|") + r.name + QLatin1Char('|') + r.query +
                                                  QLatin1Char('|') + r.database + QLatin1Char('|') +
                                                  sectionLetter(r.section) + QStringLiteral("|>")});
    }
    if (!form.calcs.isEmpty()) {
        QString line = QStringLiteral("<Calculations|") + form.calcs;
        for (const QString &v : {form.calcDb, form.calc[0], form.calc[1], form.calc[2], form.calc[3], form.calc[4]})
            if (!v.isEmpty())
                line += QLatin1Char('|') + v;
        owned.push_back({Calculations, line + QLatin1Char('>')});
    }
    if (!form.total.isEmpty())
        owned.push_back({Total, QStringLiteral("<Total|") + form.total + QLatin1Char('|') + form.calcDb + QStringLiteral("|>")});
    // A "<Header" line of the layout's own (a band height) keeps its text.
    QString headerTag = QStringLiteral("<Header>");
    for (qsizetype i = 1; i < oldHead.size(); ++i)
        if (oldKinds[size_t(i)] == HeaderTag)
            headerTag = oldHead[i];
    if (versioned) {
        QString osf = QStringLiteral("<OSF|");
        for (const newlayout::PrintTimeRow &row : rows)
            if (!row.name.trimmed().isEmpty())
                osf += osfEntry(row, titles) + QLatin1Char('|');
        owned.push_back({Osf, osf + QLatin1Char('>')});
    }
    owned.push_back({HeaderTag, headerTag});
    QString headings = QStringLiteral("<Headings=");
    for (const QString &h : form.headings)
        headings += h + QLatin1Char('|');
    owned.push_back({Headings, headings + QLatin1Char('>')});

    // Merged with the old lines: each old line of the form's is replaced
    // where it stood (new ones before it in the form's order), every other
    // line stays in place; new lines left over close the head.
    QStringList out{header};
    size_t next = 0;
    auto emitThrough = [&](Kind k) {
        size_t at = next;
        while (at < owned.size() && owned[at].first != k)
            ++at;
        if (at == owned.size())
            return; // the form no longer writes this line
        for (; next <= at; ++next)
            out << owned[next].second;
    };
    for (qsizetype i = 1; i < oldHead.size(); ++i) {
        if (oldKinds[size_t(i)] == Other)
            out << oldHead[i];
        else
            emitThrough(oldKinds[size_t(i)]);
    }
    for (; next < owned.size(); ++next)
        out << owned[next].second;
    return out;
}

QStringList itemLines(const Form &form, const QStringList &items)
{
    QStringList out = items;
    if (out.size() < 2)
        return out;
    for (QString &line : out)
        if (startsWith(line, "<Footer"))
            line = QStringLiteral("<Footer=") + withPoint(form.footerHeight) + QLatin1Char('>');
    return out;
}

QList<newlayout::PrintTimeRow> rowsOf(const std::vector<LabelManager::KorvaneOnScreenField> &fields,
                                      const newlayout::KindTitles &titles,
                                      FunctionRef<QString(const QString &table)> firstField)
{
    QList<newlayout::PrintTimeRow> rows;
    for (const LabelManager::KorvaneOnScreenField &f : fields) {
        newlayout::PrintTimeRow row{f.name, QStringLiteral("Don't Select"), QStringLiteral("No Fields"), f.defaultValue};
        if (f.popup) {
            row.source = QStringLiteral("Popup Menu");
            row.values = f.popupItems.trimmed().isEmpty() ? QStringLiteral("No Items") : f.popupItems;
        } else {
            const struct {
                const char *database, *table;
                const QString &title;
            } kinds[] = {{"halvxitem", "items", titles.items},
                         {"halvxuser", "users", titles.users},
                         {"halvxloc", "locations", titles.locations}};
            for (const auto &k : kinds)
                if (same(f.database, QLatin1String(k.database))) {
                    row.source = k.title;
                    if (!f.field.trimmed().isEmpty()) {
                        row.values = f.field;
                    } else {
                        // Equal titles offer the earlier kind's fields.
                        for (const auto &e : kinds)
                            if (same(e.title, k.title)) {
                                row.values = firstField ? firstField(QLatin1String(e.table)) : QString();
                                break;
                            }
                    }
                    break;
                }
        }
        rows << row;
    }
    return rows;
}

QStringList builtInBlankTemplate()
{
    return {QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items WHERE itemfield0 = '%<f2>'|halvxitems|"
                           "PW=50|PH=25|Barcode^halvxitem~SELECT * FROM items|||>"),
            QStringLiteral("<Header>"),
            QStringLiteral("</Header>"),
            QStringLiteral("#Layout descriptions start"),
            QStringLiteral("#Layout items come after this line"),
            QStringLiteral("<Footer>"),
            QStringLiteral("</Footer>")};
}

} // namespace classicform
