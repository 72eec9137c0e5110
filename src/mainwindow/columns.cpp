// Column headings to fields: the heading of a record field, as the current
// personality (and, for items, the item page's captions) names it, to the
// table column that holds it. Used when the record picker returns one field
// of a picked record.
#include "mainwindow/columns.h"

#include "state/appstate.h"
#include "state/dictionary.h"
#include "personality/fieldlists.h"
#include "uitable/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/lookuputil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

namespace mainwin {

namespace {

using lookuputil::same;

// The kind's field names in the personality in use.
QStringList personalityNames(const QString &kind) { return importstuff::fieldNamesFromPersonality(kind); }

int positionOf(const QStringList &names, const QString &heading)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(heading, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A run of positions in the personality's field list and the column its
// first one is held in; the others follow on.
struct Span {
    int first, last, column;
};

// The "<prefix><column>" name of the kind's field with the heading, or an
// empty text when no span holds its position.
QString fieldFor(const char *kind, const QString &heading, const char *prefix, std::initializer_list<Span> spans)
{
    const int p = positionOf(personalityNames(QLatin1String(kind)), heading);
    for (const Span &s : spans) {
        if (p >= s.first && p <= s.last)
            return QLatin1String(prefix) + QString::number(s.column + p - s.first);
    }
    return {};
}

} // namespace

QString itemfieldMap(const QString &heading)
{
    const QString named = fieldFor("Item", heading, "itemfield", {{0, 6, 0}, {7, 7, 16}, {8, 8, 36}, {9, 15, 19}});
    if (!named.isEmpty())
        return named;

    // The item page's stock and price captions, paired with the boxes they
    // stand beside: 29 the location, 30 the cost, 31 the price, 32 the
    // re-order level, 35 the units in stock.
    mainwin::main &w = mainwin::instance();
    const struct {
        QString heading;
        const char *column;
    } fixed[] = {
        {QStringLiteral("Status"), "itemfield7"},
        {w.Fieldlabel(29)->text(), "itemfield35"},
        {w.Fieldlabel(30)->text(), "itemfield32"},
        {w.Fieldlabel(31)->text(), "itemfield31"},
        {w.Fieldlabel(32)->text(), "itemfield15"},
        {w.Fieldlabel(35)->text(), "itemfield29"},
        {QStringLiteral("Loaned To"), "itemfield12"},
        {QStringLiteral("Due Back"), "itemfield9"},
        {QStringLiteral("Booking Date"), "itemfield10"},
        {QStringLiteral("Booking Time"), "itemfield11"},
        {QStringLiteral("Updated Date"), "itemfield13"},
        {QStringLiteral("Updated Time"), "itemfield14"},
    };
    for (const auto &f : fixed) {
        if (!f.heading.isEmpty() && same(heading, f.heading))
            return QLatin1String(f.column);
    }
    return {};
}

QString userfieldMap(const QString &heading)
{
    // Positions 8 to 17 as the user page shows them, beside the boxes of
    // fields 11 to 20 (the fields the user find searches).
    return fieldFor("User", heading, "userfield", {{0, 5, 0}, {6, 6, 8}, {7, 7, 9}, {8, 17, 11}});
}

QString locfieldMap(const QString &heading)
{
    return fieldFor("Location", heading, "locfield", {{0, std::numeric_limits<int>::max(), 0}});
}

} // namespace mainwin
