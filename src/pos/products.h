#pragma once
// The till's second arrangement: a code looked up in its own products table
// ("TamselDB", files.h), or a cash amount typed behind a currency sign, as
// one till-roll line (quantity, description, unit price with VAT, line total
// and the line's VAT). The product's two stock counts are lowered by the
// quantity in the same step. No key of the till window starts it yet.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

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

// The till roll: each line entered at the top with a running subtotal and
// appended to the day's receipts file; a checkout against the amount due,
// appended to the day's totals file; the counter advanced and saved.
class TillRoll {
public:
    explicit TillRoll(int counter) : m_counter(counter) {}
    int counter() const { return m_counter; }
    const QList<RollLine> &lines() const { return m_lines; }
    Money subtotal() const;
    // Enters the line (first in the list) and appends its receipts line
    // ("7,<date>,<time>,2,A100,1.50,3.00,0.45"; a comma inside a text
    // becomes a blank, so a field never splits); why the file was not
    // written, or empty.
    QString add(const RollLine &line, const QDateTime &at);
    // The change of a tender against the amount due (the subtotal); none
    // and "Please tender correct amount" when it is short. A checkout
    // appends "<number>,<date>,<time>,<amount due>,<user>" to the day's
    // totals file.
    std::optional<Money> checkout(Money tendered, const QString &user, const QDateTime &at, QString *message);
    // Advances the counter and saves it; false and why when not saved.
    bool pay(QString *error);
    void clear() { m_lines.clear(); }

private:
    int m_counter;
    QList<RollLine> m_lines;
};

} // namespace pos
