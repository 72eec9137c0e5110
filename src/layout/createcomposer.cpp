#include "layout/createcomposer.h"

#include "layout/loader.h"
#include "layout/newlayout.h"

#include <QLocale>
#include <cmath>

namespace createcomposer {

namespace {

bool blank(const QString &t) { return t.trimmed().isEmpty(); }
bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A length as the layout keeps it: the user's decimal comma written ".",
// everything else as typed.
QString withPoint(const QString &typed)
{
    const QString point = QLocale().decimalPoint();
    return point == QLatin1String(".") ? typed : QString(typed).replace(point, QLatin1String("."));
}

double length(const QString &typed) { return newlayout::typedLength(typed.trimmed()).value_or(0); }

// The table a record kind or a lookup names.
struct Table {
    const char *key, *table, *keyField, *source;
};
constexpr Table kTables[] = {
    {"halvxitem", "items", "itemfield0", "halvxitems"},
    {"halvxuser", "users", "userfield0", "halvxusers"},
    {"halvxloc", "locations", "locfield0", "halvxloc"},
};

const Table *ownTable(const Answers &a)
{
    for (int i = 0; i < 3; ++i)
        if (same(a.recordKind, a.kindTitles[i]))
            return &kTables[i];
    return nullptr;
}

// A lookup's table by its key. The log has no record key to relate a
// label to, so a lookup there gives no relationship.
const Table *lookupTable(const QString &key)
{
    for (const Table &t : kTables)
        if (same(key, QLatin1String(t.key)))
            return &t;
    return nullptr;
}

// The page as written: the typed size, or what the labels and the margin
// need when the typed size is smaller.
QString pageSize(const QString &page, const QString &count, const QString &size, const QString &margin)
{
    const double need = parselabels::cdblg(count) * length(size) + length(margin);
    return length(page) < need ? plainNumber(need) : withPoint(page);
}

} // namespace

QString plainNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString s = QString::number(value, 'f', 6);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

Composed compose(const Answers &a, const QStringList &items)
{
    Composed out;
    const bool database = a.setcsv == 2 || a.useDatabase;
    const Table *own = database ? ownTable(a) : nullptr;
    const QString keyField = own ? QString::fromLatin1(own->keyField) : QString();

    // Without a record kind there is no key to look the record up by.
    if (a.setcsv == 2 && own && !blank(a.fieldNames[0]) && !blank(a.lookups[0]))
        out.condition = QStringLiteral(" WHERE ") + keyField + QStringLiteral(" = '%<f2>'");

    QString h = QStringLiteral("<Label=|T=") + withPoint(a.top) + QStringLiteral("|L=") + withPoint(a.left) +
                QStringLiteral("|A=") + a.across + QStringLiteral("|D=") + a.down + QStringLiteral("|W=") +
                withPoint(a.width) + QStringLiteral("|H=") + withPoint(a.height);
    if (database) {
        h += QStringLiteral("|SELECT * FROM ") + (own ? QLatin1String(own->table) : QLatin1String()) +
             (blank(out.condition) ? QString() : out.condition) + QLatin1Char('|') +
             (own ? QLatin1String(own->source) : QLatin1String());
    } else {
        h += QLatin1Char('|');
        const bool noNames = blank(a.fieldNames[0]) && blank(a.fieldNames[1]) && blank(a.fieldNames[2]);
        const bool noLookups = a.lookups[0].isEmpty() && a.lookups[1].isEmpty() && a.lookups[2].isEmpty();
        if (a.setcsv == 1)
            h += QStringLiteral("|~");
        else if (noNames || noLookups)
            h += QStringLiteral(",|,");
        else
            h += QStringLiteral("|,");
    }
    h += QStringLiteral("|PW=") + pageSize(a.pageWidth, a.across, a.width, a.left);
    h += QStringLiteral("|PH=") + pageSize(a.pageHeight, a.down, a.height, a.top);

    std::array<QString, 3> looked;
    for (int n = 0; n < 3; ++n) {
        const QString name = a.fieldNames[n].trimmed();
        const QString &key = a.tableKeys[n];
        h += QLatin1Char('|') + name;
        if (!name.isEmpty() && !key.isEmpty())
            h += QLatin1Char('^');
        h += key;
        if (!key.isEmpty()) {
            h += QLatin1Char('~') + a.searchStrings[n];
            looked[n] = key;
        }
    }
    for (int n = 3; n < 6; ++n)
        if (!blank(a.fieldNames[n]))
            h += QLatin1Char('|') + a.fieldNames[n];
    h += QStringLiteral("|>");

    out.layout << h << QStringLiteral("<Title=") + a.name + QLatin1Char('>');
    if (a.useDatabase) {
        for (const QString &key : looked) {
            if (key.isEmpty() || (own && same(key, QLatin1String(own->key))))
                continue;
            if (const Table *t = lookupTable(key))
                out.layout << QStringLiteral("<Relationship|users|SELECT * FROM %1 WHERE %2 = '%<f3>'|%3|B|>")
                                  .arg(QLatin1String(t->table), QLatin1String(t->keyField), QLatin1String(t->source));
        }
    }
    out.layout << QStringLiteral("<Header>") << QStringLiteral("<Headings=||||||||||>") << QStringLiteral("</Header>")
               << QStringLiteral("#Layout descriptions start") << QStringLiteral("#Layout items come after this line");

    out.items = items;
    if (items.size() < 2) {
        out.layout << QStringLiteral("<Footer=>") << QStringLiteral("</Footer>");
    } else {
        for (QString &line : out.items)
            if (line.left(7).compare(QLatin1String("<Footer"), Qt::CaseInsensitive) == 0)
                line = QStringLiteral("<Footer=") + withPoint(a.footer) + QLatin1Char('>');
    }
    return out;
}

std::optional<Refusal> refusal(const Answers &a)
{
    const QString bar = QStringLiteral("|"), parts = QStringLiteral("|^~");
    const struct {
        const char *caption;
        const QString &text;
        const QString &breakers;
    } texts[] = {
        {"Top Margin:", a.top, bar},
        {"Left Margin:", a.left, bar},
        {"Number Across:", a.across, bar},
        {"Number Down:", a.down, bar},
        {"Width:", a.width, bar},
        {"Height:", a.height, bar},
        {"Page Width:", a.pageWidth, bar},
        {"Page Height:", a.pageHeight, bar},
        {"Footer Height:", a.footer, bar},
        {"On Screen Field 1:", a.fieldNames[0], parts},
        {"On Screen Field 2:", a.fieldNames[1], parts},
        {"On Screen Field 3:", a.fieldNames[2], parts},
        {"On Screen Field 4", a.fieldNames[3], parts},
        {"On Screen Field 5", a.fieldNames[4], parts},
        {"On Screen Field 6", a.fieldNames[5], parts},
        {"Search String:", a.searchStrings[0], parts},
        {"Search String:", a.searchStrings[1], parts},
        {"Search String:", a.searchStrings[2], parts},
        {"Lookup from database", a.tableKeys[0], parts},
        {"Lookup from database", a.tableKeys[1], parts},
        {"Lookup from database", a.tableKeys[2], parts},
    };
    for (const auto &t : texts) {
        bool breaks = t.text.contains(QLatin1Char('\r')) || t.text.contains(QLatin1Char('\n'));
        for (const QChar c : t.breakers)
            breaks = breaks || t.text.contains(c);
        if (breaks)
            return Refusal{QString::fromLatin1(t.caption), t.breakers};
    }
    return std::nullopt;
}

} // namespace createcomposer
