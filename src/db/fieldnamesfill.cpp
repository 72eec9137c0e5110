#include "db/fieldnamesfill.h"

#include "prefs/prefslinks.h"

#include <QTreeWidget>

namespace importstuff {

namespace {
class NoFieldNames : public PersonalityFieldNames {
public:
    QStringList fieldNames(const QString &) override { return {}; }
};
} // namespace

wiring::Slot<PersonalityFieldNames> &personalityfieldnames()
{
    return wiring::slotOf<PersonalityFieldNames, NoFieldNames, "importstuff::PersonalityFieldNames">();
}

QStringList fieldnamerows(const QString &table)
{
    const QString kind = table == QLatin1String("items")   ? QStringLiteral("Item")
                         : table == QLatin1String("users") ? QStringLiteral("User")
                                                           : QStringLiteral("Location");
    QStringList rows;
    for (const QString &name : personalityfieldnames()->fieldNames(kind))
        if (!name.isEmpty())
            rows.append(name);
    if (table == QLatin1String("items")) {
        rows.append(QStringLiteral("Status"));
        for (int label : {29, 30, 31, 32, 35})
            rows.append(init::prefsmainwindow().fieldLabel(label));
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
