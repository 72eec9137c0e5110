#pragma once
// The field-name pickers: a list box of field names and the pop-up menu of
// field captions with their column tags.
#include <QString>
#include <QStringList>

class QAbstractItemView;
class popmenu;

namespace importstuff {

// Empties the list and fills it with the fields of a table ("items",
// "users", any other word for locations): the personality's non-empty names,
// and for items then "Status", the captions of labels 29, 30, 31, 32 and 35
// and the six booking fields. Every row shows its name in column 0 and
// carries it in column 1. Takes a table list (QTableWidget, the main
// window's list boxes) or a tree list (QTreeWidget); other views are left
// alone.
void fillfieldnamelist(QAbstractItemView *list, const QString &table);
// The rows fillfieldnamelist adds for a table, in order.
QStringList fieldNameListRows(const QString &table);

// Empties the pop-up and fills it with the captions the main window shows
// for the table's fields ("items", "users", "locations"), each with its
// field number as the row's tag; for items also "Status" and (outside the
// label editions) the stock and booking rows.
void fillfieldnamepopup(popmenu *menu, const QString &table);

} // namespace importstuff
