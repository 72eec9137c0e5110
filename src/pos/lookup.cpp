/*
 * Turns a typed code into a priced product pane and can put that pane on the terms a customer was
 * charged before. lookupItem reads the item's row, applyPrices splits its price and VAT texts, and
 * calculateLine then works out the line, so the texts must be set first. lastSale reads a booked
 * line from the log in the form applySoldTerms takes; that one needs a pane already filled, since
 * it keeps the pane's quantity and VAT rate. reservedForAnother stands apart and reads just the
 * head of the reservation queue.
 */
#include "pos/lookup.h"
#include "state/exceptions.h"
#include "state/wordforms.h"

#include "db/databaseutils.h"
#include "records/itemlookup.h"
#include "records/reserve.h"
#include "state/dictionary.h"
#include "state/runstate.h"

namespace pos {

// The parts are cut at "-" alone: "4.00-10%" gives the price "4.00" and the discount "0.40", while
// "4.00-0.50" gives the discount "0.50". A percentage needs the price, so the price is read before
// discountOf is used.
void applyPrices(Pane &pane, const QString &priceText, const QString &vatText, const QString &customerDiscount,
                 const QString &vatrate)
{
    const QString p1 = priceText.section(QLatin1Char('-'), 0, 0);
    const QString p2 = priceText.section(QLatin1Char('-'), 1, 1);
    pane.price = p1;
    const Money price = readMoney(p1);
    auto discountOf = [&](const QString &text) {
        if (text.contains(QLatin1Char('%')))
            return moneyText(percentOf(price, readRate(text)));
        return moneyText(readMoney(text));
    };
    if (looksLikeOffer(priceText)) {
        pane.offer = p2;
        pane.discount = QStringLiteral("0.00");
    } else {
        pane.offer.clear();
        // Tested as an amount above zero, so an empty, zero or negative customer discount falls
        // through to the item's own.
        if (readMoney(customerDiscount).cents > 0)
            pane.discount = discountOf(customerDiscount);
        else if (!p2.isEmpty())
            pane.discount = discountOf(p2);
        else
            pane.discount.clear();
    }
    const QString v = vatText.section(QLatin1Char('-'), 1, 1);
    const QString standard = vatrate.trimmed().endsWith(QLatin1Char('%')) ? vatrate : vatrate + QLatin1Char('%');
    pane.vatRate = v.isEmpty() ? standard : v;
}

namespace {

// Whether a price text is an amount below zero: nothing but blanks or a
// currency sign before its first "-", and a number after it ("-3.00",
// "- 3.00", "€-3,00", "-£3.00"). The "-" also parts the price from its
// discount, so such a text reads as no price with the amount as discount.
bool belowZero(const QString &priceText)
{
    // The first "-" decides: in "4.00-0.50" a "4" stands before it, so the text is a price with a
    // discount and not an amount below zero.
    const int dash = int(priceText.indexOf(QLatin1Char('-')));
    if (dash < 0)
        return false;
    auto filler = [](QChar c) { return c.isSpace() || c.category() == QChar::Symbol_Currency; };
    for (int i = 0; i < dash; ++i)
        if (!filler(priceText.at(i)))
            return false;
    for (int i = dash + 1; i < priceText.size(); ++i) {
        const QChar c = priceText.at(i);
        // The first digit, point or comma after the "-" settles the answer: "-.50" is an amount,
        // "-." is not.
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','))
            return c.isDigit() || (i + 1 < priceText.size() && priceText.at(i + 1).isDigit());
        if (!filler(c))
            return false;
    }
    return false;
}

} // namespace

LookupResult lookupItem(const QString &code, Pane &pane, const QString &customerDiscount)
{
    LookupResult r;
    itemlookup::ItemRecord item;
    try {
        item = itemlookup::find(code, true);
    } catch (...) {
        // Not "no such" item: the look-up could not be made.
        errors::logCaught("till item look-up");
        r.message = errors::caughtText("till item look-up");
        return r;
    }
    if (!item.found) {
        r.message = QStringLiteral("No such ") + init::data1title;
        return r;
    }
    if (belowZero(item.field(31))) {
        r.message = QStringLiteral("The price of ") + code + QStringLiteral(" is below zero (\"") + item.field(31) +
                    QStringLiteral("\"), so it cannot be sold: take a refund with the Refund key");
        return r;
    }
    // The work is done on a copy and assigned once complete, so a step that throws on the way
    // leaves no half-filled pane behind.
    Pane next = pane;
    // Another item, or the item looked up again: no sale's terms yet.
    next.soldLine = {};
    next.quantity = pane.entryQuantity;
    // The code as the item is kept: a server finds "i1" or "I1 " for the
    // item I1, and the line, its merges and its booking are that item's.
    next.code = item.field(0).isEmpty() ? code : item.field(0);
    next.description = item.field(1) + QLatin1Char(' ') + item.field(2);
    applyPrices(next, item.field(31), item.field(32), customerDiscount,
                init::prefsdictionary.Text(QStringLiteral("vatrate")));
    if (init::prefsdictionary.Bool(QStringLiteral("batchmode"))) {
        // An item without a stock text shows "1 available". Without "batchmode" the pane's former
        // stock text stays as it was.
        const QString stock = item.field(29);
        next.stock = (stock.isEmpty() ? QStringLiteral("1") : stock) + QStringLiteral(" available");
    }
    calculateLine(next);
    pane = next;
    r.found = true;
    // A failed picture does not fail the look-up: found is already true and the picture stays a
    // null QImage.
    if (!item.pictureFailed)
        r.picture = item.picture;
    return r;
}

std::optional<SoldTerms> lastSale(const QString &code, const QString &customer, QString *failure)
{
    namespace du = databaseutils;
    const QString who = customer.trimmed();
    if (code.isEmpty() || who.isEmpty() || who == QLatin1String("0"))
        return std::nullopt;
    const du::DbHandle db = du::dbopen(init::dbNames.logbase);
    if (!db) {
        if (failure)
            *failure = QStringLiteral("The sale could not be looked up");
        return std::nullopt;
    }
    // Sorted newest first, so the first row is the sale wanted and no other is read.
    const du::RecordSetPtr rs = du::datasqlselect(
        db,
        QStringLiteral("SELECT price, discount, tax, units FROM log WHERE itemid = ? AND lower(userid) = lower(?) "
                       "AND status = 'OUT' AND units > 0 ORDER BY date DESC, time DESC, seconds DESC"),
        {du::textvalue(code), du::textvalue(who)});
    std::optional<SoldTerms> out;
    if (!rs) {
        // Read before dbclose below, as the text comes from the open handle.
        const QString why = db->ErrorMessage();
        if (failure)
            *failure = QStringLiteral("The sale could not be looked up: ") + why;
    } else {
        if (!rs->atEOF()) {
            // Fields count from 1 in the order of the SELECT, so 1 is the price and 4 the units. A
            // missing field reads as an empty text, and one leading "-" is dropped: "-1.50" gives
            // "1.50".
            auto text = [&](int i) {
                QString t = rs->IdxField(i) ? rs->IdxField(i)->StringValue().trimmed() : QString();
                if (t.startsWith(QLatin1Char('-')))
                    t.remove(0, 1);
                return t;
            };
            SoldTerms t{text(1), text(2), text(3), rs->IdxField(4) ? rs->IdxField(4)->IntegerValue() : 0};
            out = t;
        }
        rs->Close();
    }
    du::dbclose(db);
    return out;
}

void applySoldTerms(Pane &pane, const SoldTerms &sold)
{
    pane.price = sold.price;
    pane.offer.clear();
    pane.discount = sold.discount;
    pane.soldLine = {};
    const Money saving = readMoney(sold.discount);
    if (!sold.discount.contains(QLatin1Char('%')) && saving.cents > 0 && sold.units > 1) {
        // The booked line says an amount; it is one unit's discount unless
        // the VAT the line booked tells a multi-buy saving of all its units.
        Pane asBooked = pane;
        // The trial uses the booked number of units, because the tax it is compared with belongs
        // to that line; the pane itself keeps its own quantity.
        asBooked.quantity = QString::number(sold.units);
        calculateLine(asBooked);
        if (readMoney(asBooked.vatPerUnit) != readMoney(sold.tax)) {
            Pane shared = asBooked;
            shared.discount = moneyText(share(saving, sold.units));
            calculateLine(shared);
            if (readMoney(shared.vatPerUnit) == readMoney(sold.tax)) {
                pane.discount = shared.discount;
                // Take 3 units at 4.00 with a saving of 4.00: the share is 1.33 a unit and the net
                // 12.00 - 4.00 = 8.00. Three units at 2.67 would come to 8.01, so the exact net is
                // kept in soldLine beside the rounded share.
                const Money net = times(readMoney(sold.price), sold.units) - saving;
                pane.soldLine = {pane.price, shared.discount, net.cents > 0 ? net : Money(), sold.units};
            }
        }
    }
    calculateLine(pane);
}

QString reservedForAnother(const QString &code, const QString &customer)
{
    namespace du = databaseutils;
    const du::DbHandle db = du::dbopen(init::dbNames.logbase);
    if (!db)
        return {};
    const du::RecordSetPtr rs =
        du::datasqlselect(db, QStringLiteral("SELECT userid FROM reservelist WHERE itemid = ?") +
                                  datastore::reservequeueorder(),
                          {du::textvalue(code)});
    QString reserver;
    // Kept apart from the reserver's text, so that a reservation with an empty userid still counts
    // as one.
    bool reserved = false;
    if (rs && !rs->atEOF()) {
        reserved = true;
        if (rs->IdxField(1))
            reserver = rs->IdxField(1)->StringValue();
    }
    if (rs)
        rs->Close();
    du::dbclose(db);
    if (!reserved || datastore::samereserver(reserver, customer.trimmed(), datastore::runSettings()))
        return {};
    return QStringLiteral("This ") + wordforms::titleCase(init::data1title) + QStringLiteral(" is reserved by another ") +
           wordforms::titleCase(init::data2title) + QStringLiteral(", Unable to book out");
}

} // namespace pos
