// Column headings to fields: the heading of a record field, as the current
// personality (and, for items, the item page's captions) names it, to the
// table column that holds it. Used when the record picker returns one field
// of a picked record.
#include "mainwindow/columns.h"

#include "app/state/appstate.h"
#include "app/state/dictionary.h"
#include "personality/fieldlists.h"
#include "ui/table/kinds.h"
#include "mainwindow/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace datastore {

namespace {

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

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

QString itemfieldMap(const QString &heading)
{
    const int p = positionOf(personalityNames(QStringLiteral("Item")), heading);
    int column = -1;
    if (p >= 0 && p <= 6)
        column = p;
    else if (p == 7)
        column = 16;
    else if (p == 8)
        column = 36;
    else if (p >= 9 && p <= 15)
        column = p + 10;
    if (column >= 0)
        return QStringLiteral("itemfield") + QString::number(column);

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
    const int p = positionOf(personalityNames(QStringLiteral("User")), heading);
    int column = -1;
    if (p >= 0 && p <= 5)
        column = p;
    else if (p == 6)
        column = 8;
    else if (p == 7)
        column = 9;
    else if (p >= 8 && p <= 17)
        // As the user page shows them, beside the boxes of fields 11 to 20
        // (the fields the user find searches).
        column = p + 3;
    return column >= 0 ? QStringLiteral("userfield") + QString::number(column) : QString();
}

QString locfieldMap(const QString &heading)
{
    const int p = positionOf(personalityNames(QStringLiteral("Location")), heading);
    return p >= 0 ? QStringLiteral("locfield") + QString::number(p) : QString();
}

} // namespace datastore
