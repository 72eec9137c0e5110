#pragma once
// The till's second arrangement: a code looked up in its own products table
// ("TamselDB", files.h), or a cash amount typed behind a currency sign, as
// one till-roll line (quantity, description, unit price with VAT, line total
// and the line's VAT). The product's two stock counts are lowered by the
// quantity in the same step. No key of the till window starts it yet.
#include <QString>

#include "pos/money.h"

namespace pos {

struct RollLine {
    QString code;
    QString quantity;
    QString description;
    QString unitPrice;  // VAT included
    QString lineTotal;
    QString vatTotal;
};

struct FindOutcome {
    bool found = false;
    QString message;  // "No Items Found", a database's own message
    RollLine line;
};

// entry: the typed code (or "£10v", "$4.99", "€3"), quantity: the typed
// quantity, runningTotal: the till roll's total so far (a return may not
// take more than it), vatrate: the preference "vatrate" (a product without
// a rate of its own, and a "v" cash amount, carry it).
FindOutcome finditem(const QString &entry, const QString &quantity, Money runningTotal, const QString &vatrate);

} // namespace pos
