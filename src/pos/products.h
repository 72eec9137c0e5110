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

#include "pos/files.h"
#include "state/money.h"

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

// The till roll's printed lines, 40 characters wide in four columns (5
// left, 15 left, 10 right, 10 right; a longer text widens its column):
// an entered line (the description's first 14 characters), and the
// checkout's foot, transaction line, served-by line, blank lines and the
// next receipt's head, each ending in its LF.
QString rollLineText(const RollLine &line);
QStringList checkoutText(const QString &due, Money tendered, Money change, int counter, const QDateTime &at,
                         const ReceiptSettings &settings);
// A text centred on the roll: 20 - ceil(L/2) blanks on each side, none when
// that is not positive.
QString rollCentred(const QString &text);

// The till roll: each line entered at the top with a running subtotal,
// printed (with "Print To Receipt Printer" ticked: each line one job of the
// receipt printer) and appended to the day's receipts file; a checkout
// against the amount due, printed and appended to the day's totals file;
// the counter advanced and saved.
class TillRoll {
public:
    explicit TillRoll(int counter, ReceiptSettings settings = {}) : m_counter(counter), m_settings(settings) {}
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
    // totals file (through csvtext, so a comma in the user stays inside its
    // field).
    std::optional<Money> checkout(Money tendered, const QString &user, const QDateTime &at, QString *message);
    // Advances the counter and saves it; false and why when not saved.
    bool pay(QString *error);
    void clear() { m_lines.clear(); }

private:
    void print(const QStringList &lines) const;
    int m_counter;
    ReceiptSettings m_settings;
    QList<RollLine> m_lines;
};

} // namespace pos
