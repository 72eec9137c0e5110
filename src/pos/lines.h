#pragma once
// The lines of a till transaction and the product pane that edits one of
// them. A line keeps its nine cells as the till list shows them (the item
// code, description, quantity, unit price, discount, VAT per unit, line
// price with VAT, an unused cell and the charged quantity); every figure is
// worked out in hundredths (money.h) and written back as text.
//
// The discount of a pane is an amount off each unit, or a percentage when
// its text holds "%". A multi-buy offer "n for m" is counts: of every whole
// group of n units, m are charged; it is an offer only when 0 < m < n, so
// "0 for 2" or "3 for 10.00" charges every unit. No figure goes below zero:
// a discount larger than the price leaves the unit at 0.00.
#include <QList>
#include <QString>
#include <optional>

#include "state/money.h"

namespace pos {

struct Line {
    QString code;         // 0
    QString description;  // 1
    QString quantity;     // 2
    QString price;        // 3, VAT not included
    QString discount;     // 4
    QString vat;          // 5, VAT of one unit of the quantity (as booked)
    QString linePrice;    // 6, VAT included
    QString unused;       // 7
    QString charged;      // 8, the units paid for
    // Not shown: the VAT of the whole line, which the totals add. On a
    // multi-buy line only the charged units carry VAT, so the VAT of one
    // unit of the quantity is this shared out over all of them; empty, the
    // line's VAT is cell 5 times the charged units.
    QString lineVat;
    bool operator==(const Line &) const = default;
};

struct Offer {
    qint64 n = 0;
    qint64 m = 0;
    // The units charged for q under the offer.
    qint64 charged(qint64 q) const { return (q / n) * m + q % n; }
};
// The offer of a multi-buy text ("3 for 2"): " for " from the second
// character on, counts on both sides, 0 < m < n; nothing otherwise.
std::optional<Offer> readOffer(const QString &text);
// Whether the text is written as an offer at all (" for " from the second
// character on), whatever its counts.
bool looksLikeOffer(const QString &text);

// The product pane.
struct Pane {
    QString code;                      // the item code it shows
    QString description;
    QString entryQuantity = QStringLiteral("1");  // the quantity typed with a code
    QString quantity;                  // the pane's own quantity
    QString price;                     // unit price
    QString discount;
    QString vatRate;                   // "20%", "17.5"
    QString offer;                     // "3 for 2" or empty
    QString stock;                     // "4 available" or empty
    // What the line calculation writes.
    QString vatPerUnit;                // VAT of one unit of the quantity
    QString chargedVat;                // VAT of one charged unit
    QString lineVat;                   // VAT of the whole line
    QString linePrice;
    QString saving;                    // a multi-buy saving, or empty
    QString charged;
    // A refund on the terms of a multi-buy sale: the sale's unit price, the
    // discount of one unit it shows (the line's saving shared out, rounded
    // to the cent) and what the sale's units came to before VAT. While the
    // pane keeps that price and discount, its units pay back their share of
    // that amount, so the whole line pays back exactly what it was charged
    // and a part of it never more than its share; a rounded discount per
    // unit, multiplied up, would be a cent or more off. Empty (no units)
    // otherwise.
    struct SoldLine {
        QString price, discount;
        Money net;
        qint64 units = 0;
    } soldLine;
};

// The line calculation on the pane: VAT of one unit, the line's price with
// VAT, the multi-buy saving and the charged quantity. The VAT of one unit is
// the line's VAT shared out over its quantity (rounded to the cent), so that
// the booked units at that VAT come to the line's VAT also where a
// multi-buy offer leaves some units uncharged.
void calculateLine(Pane &pane);
// Empties what the pane shows of an item (its quantity, discount and VAT
// rate stay).
void resetPane(Pane &pane);

struct Totals {
    Money goods;  // total less VAT
    Money vat;
    Money total;
};

class Lines {
public:
    const QList<Line> &lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }
    int selected() const { return m_selected; }
    // Selects a row (-1 none); a row out of range selects none.
    void select(int row);
    // The first row of exactly that code; -1 for none. Codes that differ
    // only in case are items of their own in the items file ("d1" is not
    // "D1"), so a scan of one never joins the other's line.
    int find(const QString &code) const;
    // Appends a line and selects it.
    void append(const Line &line);
    // Writes the pane's figures into the selected line (its code stays);
    // nothing without a selection.
    void updateSelected(const Line &line);
    // Adds the pane's item: a new line, or the units merged into the line
    // of the same code. The pane is calculated first.
    void book(Pane &pane);
    // Removes the selected line and empties the pane; nothing without a
    // selection.
    void removeSelected(Pane &pane);
    // Shows a row in the pane (the looked-up item's pane comes first, then
    // the row's own figures over it).
    void showInPane(int row, Pane &pane) const;
    // The pane as a line (its code, quantity, description and figures).
    static Line lineOf(const Pane &pane);
    // The pane as its confirm keys write it back into its line, calculated
    // first. Where the calculation applied a multi-buy offer the line keeps
    // the offer as the booking wrote it: the saving of the whole line as its
    // discount, the charged quantity and the offer once after the product's
    // own description. An offer that no longer applies (fewer units) leaves
    // the discount empty and the description without it.
    static Line writtenBack(Pane &pane);
    void clear();
    Totals totals() const;

private:
    QList<Line> m_lines;
    int m_selected = -1;
};

} // namespace pos
