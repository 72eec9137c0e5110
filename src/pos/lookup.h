#pragma once
// The till's look-up of an item by its code: the item's row becomes what the
// product pane shows (code, description, unit price, the discount or the
// multi-buy offer, the VAT rate, the stock) and its picture, kept in memory.
#include <QImage>
#include <QString>
#include <optional>

#include "pos/lines.h"

namespace pos {

// How the item's price text (itemfield31) and VAT text (itemfield32) fill
// the pane, with the customer's discount (the first "|" field of the
// looked-up customer's settings; empty when none) and the preference
// "vatrate":
// - the unit price is the part of the price text before its first "-";
// - an offer ("4.00-3 for 2", " for " from the second character of the
//   whole text on) shows its text, the discount "0.00", and no customer or
//   item discount applies;
// - otherwise a customer discount above 0 wins over the item's own (the
//   part after the first "-"); either as an amount, or as a percentage of
//   the unit price when written with "%"; neither: no discount text;
// - the VAT rate is the part of the VAT text after its first "-", else the
//   preference followed by "%" (the preference as it stands when it holds
//   its "%" already, so the pane never shows "20%%").
void applyPrices(Pane &pane, const QString &priceText, const QString &vatText, const QString &customerDiscount,
                 const QString &vatrate);

struct LookupResult {
    bool found = false;
    // "No such " and the item word, or the database's own failure.
    QString message;
    QImage picture;
};

// Looks the code up among the items (a bound value, whatever it holds) and
// on success fills the pane (the pane's quantity from its entry quantity,
// the stock with "batchmode") and calculates its line. The pane is left as
// it was when nothing is found, and also when the item's price is written
// below zero ("-3.00", "€-3,00"): a refund is taken in the till's refund
// mode, and such an item is refused with a message rather than sold at
// 0.00 with the amount as its discount.
LookupResult lookupItem(const QString &code, Pane &pane, const QString &customerDiscount);

// What a customer's sale of an item charged, as the sale's booked line
// holds it: the unit price, the discount (an amount off each unit, a
// percentage, or on a multi-buy line the saving of the whole line) and the
// VAT of one unit, without the sign a book-out against a book-in default
// writes.
struct SoldTerms {
    QString price, discount, tax;
    qint64 units = 0;
};

// The customer's last sale of the item (the newest booking out of it to
// that customer, ids without regard to letter case); nullopt when there is
// none, or with no customer named ("" or "0", a walk-in: whose sale it was
// is not known). A log that could not be read gives nullopt and its reason
// in failure.
std::optional<SoldTerms> lastSale(const QString &code, const QString &customer, QString *failure);

// The pane on the sale's terms: its unit price and its discount per unit
// (a multi-buy line's saving shared out over its units, the offer itself
// not applied again), calculated at the pane's VAT rate.
void applySoldTerms(Pane &pane, const SoldTerms &sold);

// A sale's refusal of a reserved item, said when its code is entered rather
// than at the finish: the booking's own words when the item's first
// reservation in the queue is another customer's (any reservation, with no
// customer or "0"); empty when the item may be sold.
QString reservedForAnother(const QString &code, const QString &customer);

} // namespace pos
