#include "db/fieldnamesfill.h"

#include "prefs/prefslinks.h"

#include <QTreeWidget>

namespace importstuff {

FieldNameLinks &fieldnamelinks()
{
    static FieldNameLinks links;
    return links;
}

void resetFieldNameLinks() { fieldnamelinks() = FieldNameLinks(); }

QStringList fieldnamerows(const QString &table)
{
    const FieldNameLinks &links = fieldnamelinks();
    const QString kind = table == QLatin1String("items")   ? QStringLiteral("Item")
                         : table == QLatin1String("users") ? QStringLiteral("User")
                                                           : QStringLiteral("Location");
    QStringList rows;
    if (links.fieldNamesFromPersonality) {
        for (const QString &name : links.fieldNamesFromPersonality(kind))
            if (!name.isEmpty())
                rows.append(name);
    }
    if (table == QLatin1String("items")) {
        rows.append(QStringLiteral("Status"));
        for (int label : {29, 30, 31, 32, 35})
            rows.append(links.fieldLabel ? links.fieldLabel(label) : init::prefsmainwindow().fieldLabel(label));
        rows << QStringLiteral("Loaned To") << QStringLiteral("Due Back") << QStringLiteral("Booking Date")
             << QStringLiteral("Booking Time") << QStringLiteral("Updated Date") << QStringLiteral("Updated Time");
    }
    return rows;
}

void fillfieldnamelist(QTreeWidget *list, const QString &table)
{
    if (!list)
        return;
    list->clear();
    for (const QString &name : fieldnamerows(table))
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{name, name}));
}

} // namespace importstuff
