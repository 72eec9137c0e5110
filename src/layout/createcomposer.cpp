#include "layout/createcomposer.h"

#include "layout/classicform.h"

namespace createcomposer {

namespace {

bool blank(const QString &t) { return t.trimmed().isEmpty(); }
bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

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

} // namespace

Composed compose(const Answers &a, const QStringList &items)
{
    Composed out;
    const bool database = a.setcsv == 2 || a.useDatabase;
    const Table *own = database ? ownTable(a) : nullptr;
    const QString keyField = own ? QString::fromLatin1(own->keyField) : QString();

    // Without a record kind there is no key to look the record up by.
    if (a.setcsv == 2 && own && !blank(a.fieldNames[0]) && !blank(a.lookups[0]))
        out.condition = QStringLiteral(" WHERE ") + keyField + QStringLiteral(" = '%<f2>'");

    // The sheet and data source, and the print-time fields: 1 to 3 each in
    // its place, named ones of 4 to 6 after them. No password: a new layout
    // is not protected, whatever the last one was.
    classicform::Sheet sheet{a.top, a.left, a.across, a.down, a.width, a.height, {}, {}, a.pageWidth, a.pageHeight};
    if (database) {
        sheet.query = QStringLiteral("SELECT * FROM ") + (own ? QString::fromLatin1(own->table) : QString()) + out.condition;
        sheet.source = own ? QString::fromLatin1(own->source) : QString();
    } else {
        const bool noNames = blank(a.fieldNames[0]) && blank(a.fieldNames[1]) && blank(a.fieldNames[2]);
        const bool noLookups = a.lookups[0].isEmpty() && a.lookups[1].isEmpty() && a.lookups[2].isEmpty();
        if (a.setcsv == 1)
            sheet.source = QStringLiteral("~");
        else if (noNames || noLookups)
            sheet.query = sheet.source = QStringLiteral(",");
        else
            sheet.source = QStringLiteral(",");
    }
    QStringList specs;
    std::array<QString, 3> looked;
    for (int n = 0; n < 3; ++n) {
        const QString name = a.fieldNames[n].trimmed();
        const QString &key = a.tableKeys[n];
        QString spec = name;
        if (!name.isEmpty() && !key.isEmpty())
            spec += QLatin1Char('^');
        spec += key;
        if (!key.isEmpty()) {
            spec += QLatin1Char('~') + a.searchStrings[n];
            looked[n] = key;
        }
        specs << spec;
    }
    for (int n = 3; n < 6; ++n)
        if (!blank(a.fieldNames[n]))
            specs << a.fieldNames[n];
    const QString h = classicform::headerLine(QString(), sheet, specs);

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
                line = QStringLiteral("<Footer=") + classicform::withPoint(a.footer) + QLatin1Char('>');
    }
    return out;
}

std::optional<Refusal> refusal(const Answers &a)
{
    const QString bar = QStringLiteral("|"), parts = QStringLiteral("|^~");
    // A print-time field's name stands alone in its header field, and a
    // header field that ends in ">" is read as the header's end: the field
    // would not be asked for, and every field after it would move up one.
    const QString names = QStringLiteral("|^~>");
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
        {"On Screen Field 1:", a.fieldNames[0], names},
        {"On Screen Field 2:", a.fieldNames[1], names},
        {"On Screen Field 3:", a.fieldNames[2], names},
        {"On Screen Field 4", a.fieldNames[3], names},
        {"On Screen Field 5", a.fieldNames[4], names},
        {"On Screen Field 6", a.fieldNames[5], names},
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
