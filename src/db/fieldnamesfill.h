#pragma once
// Filling a list box with the field names of a record kind, as the field
// lists of the program show them. The names come from the personality in
// use and, for items, from the captions the main window shows; both are
// reached through links that their owners set.
#include <QString>
#include <QStringList>
#include <functional>

class QTreeWidget;

namespace importstuff {

struct FieldNameLinks {
    // The display names of a kind's fields ("Item", "User" or "Location"),
    // in the personality's order (default: none).
    std::function<QStringList(const QString &kind)> fieldNamesFromPersonality;
    // The caption of the main window's field label n (default: the caption
    // the preferences load gave that label).
    std::function<QString(int index)> fieldLabel;
};
FieldNameLinks &fieldnamelinks();
void resetFieldNameLinks();

// Empties the list, then adds one row per field of the table ("items",
// "users", anything else for locations) with the field's name in columns 0
// and 1: the personality's names, empty ones skipped; for items then
// "Status", the captions of field labels 29, 30, 31, 32 and 35, and the six
// booking fields.
void fillfieldnamelist(QTreeWidget *list, const QString &table);

// The rows fillfieldnamelist adds for a table, in order.
QStringList fieldnamerows(const QString &table);

} // namespace importstuff
