#pragma once
// Column headings to fields: the heading of a record field, as the current
// personality (and, for items, the item page's captions) names it, to the
// table column that holds it ("" when none does).
#include <QString>

namespace datastore {

QString itemfieldMap(const QString &heading);
QString userfieldMap(const QString &heading);
QString locfieldMap(const QString &heading);

} // namespace datastore
