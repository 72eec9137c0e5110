#pragma once
// Filling a list box with the field names of a record kind, as the field
// lists of the program show them. The names come from the personality in
// use (the personality area above, through the interface
// PersonalityFieldNames that it installs) and, for items, from the captions
// of the main window's field labels as the preferences keep them.
#include "state/wiring.h"

#include <QString>
#include <QStringList>

class QTreeWidget;

namespace importstuff {

class PersonalityFieldNames {
public:
    virtual ~PersonalityFieldNames() = default;
    // The display names of a kind's fields ("Item", "User" or "Location"),
    // in the personality's order.
    virtual QStringList fieldNames(const QString &kind) = 0;
};
// Until the personality area installs itself: no names.
wiring::Slot<PersonalityFieldNames> &personalityfieldnames();

// Empties the list, then adds one row per field of the table ("items",
// "users", anything else for locations) with the field's name in columns 0
// and 1: the personality's names, empty ones skipped; for items then
// "Status", the captions of field labels 29, 30, 31, 32 and 35
// (init::prefsmainwindow()), and the six
// booking fields.
void fillfieldnamelist(QTreeWidget *list, const QString &table);

// The rows fillfieldnamelist adds for a table, in order.
QStringList fieldnamerows(const QString &table);

} // namespace importstuff
