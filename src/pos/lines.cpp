#include "pos/lines.h"

#include <algorithm>

namespace pos {

namespace {

const QString kFor = QStringLiteral(" for ");

Money nonNegative(Money m) { return m.cents < 0 ? Money() : m; }

// The discount a line takes from its pane. An amount off beyond the price
// is the whole price: the line is free, and the discount it books is the
// one given, not the 999.99 keyed against a 5.00 item. Only what goes into
// a line is bounded: the pane's own figures are left alone while a price
// or a discount is keyed digit by digit.
QString givenDiscount(const Pane &pane)
{
    if (pane.discount.contains(QLatin1Char('%')))
        return pane.discount;
    const Money p = nonNegative(readMoney(pane.price));
    return readMoney(pane.discount) > p ? moneyText(p) : pane.discount;
}

} // namespace

bool looksLikeOffer(const QString &text) { return text.indexOf(kFor) >= 1; }

std::optional<Offer> readOffer(const QString &text)
{
    const int at = int(text.indexOf(kFor));
    if (at < 1)
        return std::nullopt;
    Offer o;
    o.n = readUnits(text.left(at));
    o.m = readUnits(text.mid(at + kFor.size()));
    if (o.m <= 0 || o.m >= o.n)
        return std::nullopt;
    return o;
}

void calculateLine(Pane &pane)
{
    const qint64 rate = readRate(pane.vatRate);
    pane.saving.clear();
    const qint64 q = readUnits(pane.quantity);
    qint64 charged = q;
    const Money p = nonNegative(readMoney(pane.price));
    Money unit;
    bool multibuy = false;
    std::optional<Money> soldShare;
    if (pane.discount.contains(QLatin1Char('%'))) {
        unit = nonNegative(p - percentOf(p, readRate(pane.discount)));
    } else if (looksLikeOffer(pane.offer) && pane.discount == QLatin1String("0.00")) {
        multibuy = true;
        unit = p;
        if (const auto offer = readOffer(pane.offer); offer && q >= offer->n) {
            charged = offer->charged(q);
            pane.saving = moneyText(times(p, q) - times(p, charged));
        }
    } else {
        unit = nonNegative(p - nonNegative(readMoney(pane.discount)));
        const Pane::SoldLine &sold = pane.soldLine;
        if (sold.units > 0 && pane.price == sold.price && pane.discount == sold.discount) {
            // The share of the sale's amount, and never more than the
            // share of what the sale charged with its VAT.
            Money a = share(times(sold.net, q), sold.units);
            const Money whole = sold.net + percentOf(sold.net, rate);
            while (a.cents > 0 &&
                   __int128(a.cents + percentOf(a, rate).cents) * sold.units > __int128(whole.cents) * q)
                a = a - Money(1);
            soldShare = a;
        }
    }
    pane.charged = QString::number(charged);
    const Money chargedVat = percentOf(unit, rate);
    const Money amount = multibuy ? times(p, charged) : soldShare ? *soldShare : times(unit, q);
    // The line's VAT is the VAT its price holds, taken once on the whole
    // amount: a unit's VAT rounded to the cent and multiplied up would
    // leave the goods (total less VAT) off by the rounding of every unit.
    const Money lineVat = percentOf(amount, rate);
    pane.chargedVat = moneyText(chargedVat);
    pane.lineVat = moneyText(lineVat);
    pane.vatPerUnit = moneyText(q > 0 ? share(lineVat, q) : chargedVat);
    pane.linePrice = moneyText(amount + lineVat);
}

void resetPane(Pane &pane)
{
    pane.code.clear();
    pane.description.clear();
    pane.linePrice.clear();
    pane.stock.clear();
    pane.offer.clear();
    pane.price.clear();
    pane.soldLine = {};
}

void Lines::select(int row) { m_selected = row >= 0 && row < count() ? row : -1; }

int Lines::find(const QString &code) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_lines.at(i).code == code)
            return i;
    }
    return -1;
}

void Lines::append(const Line &line)
{
    Line l = line;
    l.unused.clear();
    m_lines.append(l);
    m_selected = count() - 1;
}

void Lines::updateSelected(const Line &line)
{
    if (m_selected < 0)
        return;
    Line &l = m_lines[m_selected];
    l.quantity = line.quantity;
    l.description = line.description;
    l.price = line.price;
    l.discount = line.discount;
    l.vat = line.vat;
    l.linePrice = line.linePrice;
    l.charged = line.charged;
    l.lineVat = line.lineVat;
}

Line Lines::lineOf(const Pane &pane)
{
    Line l;
    l.code = pane.code;
    // The units the pane charges (calculateLine), not the text typed.
    l.quantity = QString::number(readUnits(pane.quantity));
    l.description = pane.description;
    l.price = pane.price;
    l.discount = givenDiscount(pane);
    l.vat = pane.vatPerUnit;
    l.linePrice = pane.linePrice;
    l.charged = pane.charged;
    l.lineVat = pane.lineVat;
    return l;
}

Line Lines::writtenBack(Pane &pane)
{
    calculateLine(pane);
    Line l = lineOf(pane);
    QString description = pane.description;
    const QString suffix = QLatin1Char(' ') + pane.offer;
    if (!pane.offer.isEmpty() && description.endsWith(suffix))
        description.chop(suffix.size());
    const bool multibuy = looksLikeOffer(pane.offer) && pane.discount == QLatin1String("0.00");
    if (multibuy) {
        l.discount = pane.saving;
        if (!pane.saving.isEmpty())
            description += suffix;
    }
    l.description = description;
    return l;
}

void Lines::book(Pane &pane)
{
    calculateLine(pane);
    const Money p = nonNegative(readMoney(pane.price));
    const int row = find(pane.code);
    Line l;
    l.code = pane.code;
    l.price = pane.price;
    if (row < 0) {
        const qint64 q = readUnits(pane.entryQuantity);
        qint64 charged = q;
        QString suffix;
        l.discount = givenDiscount(pane);
        if (readMoney(pane.saving).cents > 0) {
            l.discount = QStringLiteral("0.00");
            if (const auto offer = readOffer(pane.offer); offer && q >= offer->n) {
                charged = offer->charged(q);
                l.discount = moneyText(times(p, q) - times(p, charged));
                suffix = QLatin1Char(' ') + pane.offer;
            }
        }
        // The line shows, and books, the units it charges for.
        l.quantity = QString::number(q);
        l.description = pane.description + suffix;
        // The VAT held in the line's price, as the line calculation took it.
        const Money lineVat = readMoney(pane.lineVat);
        l.vat = moneyText(q > 0 ? share(lineVat, q) : readMoney(pane.chargedVat));
        l.lineVat = moneyText(lineVat);
        l.linePrice = pane.linePrice;
        l.charged = QString::number(charged);
        append(l);
        return;
    }
    select(row);
    const qint64 q = std::min(kMaxUnits, readUnits(pane.entryQuantity) + readUnits(m_lines.at(row).quantity));
    qint64 charged = q;
    QString suffix;
    const Money vat = readMoney(pane.chargedVat);
    const Line &held = m_lines.at(row);
    Money lineVat;
    if (looksLikeOffer(pane.offer)) {
        l.discount = QStringLiteral("0.00");
        if (const auto offer = readOffer(pane.offer); offer && q >= offer->n) {
            charged = offer->charged(q);
            l.discount = moneyText(times(p, q) - times(p, charged));
            suffix = QLatin1Char(' ') + pane.offer;
        }
        lineVat = times(vat, charged);
        l.linePrice = moneyText(times(vat + p, charged));
    } else if (held.price != pane.price || held.discount != pane.discount) {
        // The line carries terms of its own (a discount or a price keyed on
        // it): the units scanned again join it on those terms, figured over
        // all its units. Adding the new units' own price would charge an
        // amount that the line's price and discount, which the booking
        // records, do not come to.
        Pane terms = pane;
        terms.quantity = QString::number(q);
        terms.price = held.price;
        terms.discount = held.discount;
        terms.offer.clear();
        calculateLine(terms);
        l.price = held.price;
        l.discount = held.discount;
        l.linePrice = terms.linePrice;
        lineVat = readMoney(terms.lineVat);
    } else {
        l.discount = givenDiscount(pane);
        // The units just scanned add their price and the VAT it holds.
        l.linePrice = moneyText(readMoney(pane.linePrice) + readMoney(held.linePrice));
        const Money heldVat =
            held.lineVat.isEmpty() ? times(readMoney(held.vat), readUnits(held.charged)) : readMoney(held.lineVat);
        lineVat = heldVat + readMoney(pane.lineVat);
    }
    l.quantity = QString::number(q);
    l.description = pane.description + suffix;
    l.vat = moneyText(q > 0 ? share(lineVat, q) : vat);
    l.lineVat = moneyText(lineVat);
    l.charged = QString::number(charged);
    updateSelected(l);
}

void Lines::removeSelected(Pane &pane)
{
    if (m_selected < 0)
        return;
    m_lines.removeAt(m_selected);
    m_selected = -1;
    resetPane(pane);
    pane.quantity.clear();
    pane.discount.clear();
}

void Lines::showInPane(int row, Pane &pane) const
{
    if (row < 0 || row >= count())
        return;
    const Line &l = m_lines.at(row);
    pane.quantity = l.quantity;
    pane.code = l.code;
    pane.description = l.description;
    pane.price = l.price;
    pane.discount = looksLikeOffer(pane.offer) ? QStringLiteral("0.00") : l.discount;
    pane.vatPerUnit = l.vat;
    pane.lineVat = l.lineVat;
    pane.linePrice = l.linePrice;
}

void Lines::clear()
{
    m_lines.clear();
    m_selected = -1;
}

Totals Lines::totals() const
{
    Totals t;
    for (const Line &l : m_lines) {
        t.vat += l.lineVat.isEmpty() ? times(readMoney(l.vat), readUnits(l.charged)) : readMoney(l.lineVat);
        t.total += readMoney(l.linePrice);
    }
    t.goods = t.total - t.vat;
    return t;
}

} // namespace pos
