#pragma once
// Column headings to fields: the heading of a record field, as the current
// personality (and, for items, the item page's captions) names it, to the
// table column that holds it ("" when none does).
#include <QString>

namespace mainwin {

// An item heading: one of the personality's item fields, else a stock or
// price caption of the item page (location, cost, price, re-order level,
// units in stock).
QString itemfieldMap(const QString &heading);

// A user heading: one of the personality's user fields.
QString userfieldMap(const QString &heading);

// A location heading: one of the personality's location fields.
QString locfieldMap(const QString &heading);

} // namespace mainwin
