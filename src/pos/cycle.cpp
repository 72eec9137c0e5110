#include "pos/cycle.h"
#include "state/exceptions.h"
#include "state/clock.h"

#include <limits>

#include "prefs/prefs.h"
#include "records/booking.h"
#include "records/commit.h"
#include "records/bookingforms.h"
#include "records/userlookup.h"
#include "state/dictionary.h"
#include "state/runstate.h"

namespace pos {

namespace {

namespace bf = datastore::bookingforms;
using datastore::BookingUnit;

Dictionary &prefs() { return init::prefsdictionary; }

// Books every line in the unit; false (the reason told to the unit) at the
// first line the engine refuses.
bool bookLines(BookingUnit &u, const Sale &sale, const QString &dispnum)
{
    const bool in = booksIn(sale.mode);
    datastore::BookingFlags flags;
    flags.quote = sale.mode == Mode::QuickQuote;
    for (const Line &line : sale.lines) {
        const int units = int(readUnits(line.quantity));
        // A line of no units (a quantity keyed as "-1" reads as none) hands
        // nothing over and takes nothing back: booked, it would put the item
        // out to the customer, with a loan of nothing falling due.
        if (units <= 0)
            continue;
        const BookingUnit::ItemRow row = u.lockItem(line.code);
        if (!row.found) {
            u.tell(QStringLiteral("No such ") + init::data1title + QLatin1Char(' ') + line.code);
            return false;
        }
        if (!in && !flags.quote) {
            const int available = row.stock.isEmpty() ? 1 : int(bf::numberof(row.stock));
            if (available < units) {
                u.tell(QStringLiteral("You cannot book ") + line.code +
                       QStringLiteral(" out as there are not enough available"));
                return false;
            }
        }
        // A refund takes back what the customer bought: more units than the
        // customer's loan holds would put on the shelf units no one sold,
        // as a return at the desk would. A customer with no loan of the
        // item (a walk-in sale, or one from before its loans were kept)
        // still has the goods taken back; goods in are a delivery.
        if (sale.mode == Mode::Refund) {
            const int held = datastore::loanUnits(u, line.code, sale.customer);
            if (held > 0 && units > held) {
                u.tell(datastore::onlyHeldMessage(held, u.settings()));
                return false;
            }
        }
        if (!datastore::bookinout(in ? QStringLiteral("IN") : QStringLiteral("OUT"), line.code, sale.customer,
                                  QString(), QString(), QString(), dispnum, in ? QString() : sale.due, row.stock,
                                  units, 0, QString(), line.price, line.discount, line.vat,
                                  in ? row.holder : QString(), &u, flags))
            return false;
    }
    return true;
}

// The row's date and time are the booking tables' own forms ("2026-03-10",
// "15:00"): they fit the row's ten characters in every locale and the day's
// and week's totals select on them.
void insertPayment(BookingUnit &u, const Sale &sale, const QString &dispnum)
{
    QString card = sale.card, cash = sale.cash;
    if (sale.mode == Mode::QuickQuote) {
        card.clear();
        cash.clear();
    } else if (sale.mode == Mode::Refund) {
        card.prepend(QLatin1Char('-'));
        cash.prepend(QLatin1Char('-'));
    }
    const Stamp at = stampOf(sale.moment.isValid() ? sale.moment : label::now());
    u.run(QStringLiteral("INSERT INTO ") + u.table(QStringLiteral("transdata")) +
              QStringLiteral(" (dispnum, data1, data2, data3, data4, data, card, cash, date, time, week) VALUES "
                             "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {dispnum, sale.operatorName, sale.contact, sale.jobRef, sale.jobNum, QStringLiteral("Due|") + sale.buyer,
           card, cash, at.date, at.time, at.week});
}

// The number the sale is recorded under. Each station keeps its own
// running number, and two tills on one shared database count each on its
// own: a number whose lines another till has recorded since is passed
// over (the two sales' receipts, invoices and the day's takings would
// otherwise run together under one number), and the station's count goes
// on from the number taken. Said, as the page showed the other number. The
// booked lines are what is read: every transaction books its lines before
// its payment row, and the payment rows may be held by a station that is
// recording one.
QString freeTransactionNumber(BookingUnit &u)
{
    const QString prefix = prefs().Text(QStringLiteral("dispnumpre"));
    const QString shown = prefs().Text(QStringLiteral("dispnumbody"));
    QString body = shown;
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM ") + u.table(QStringLiteral("log")) + QStringLiteral(" WHERE dispnum = ?");
    // Bounded: a station that far behind takes the number it has.
    for (int tries = 0; tries < 1000; ++tries) {
        const databaseutils::RecordSetPtr rs = u.query(sql, {prefix + body});
        const bool taken = rs && !rs->atEOF() && rs->IdxField(1) && rs->IdxField(1)->IntegerValue() > 0;
        if (rs)
            rs->Close();
        if (!taken)
            break;
        const std::optional<QString> next = nextTransactionCounter(body);
        if (!next)
            break;
        body = *next;
    }
    if (body != shown) {
        prefs().setValue(QStringLiteral("dispnumbody"), body);
        u.tell(QStringLiteral("Transaction %1 is recorded already; this one is recorded as %2.")
                   .arg(prefix + shown, prefix + body));
    }
    return prefix + body;
}

// The checks that need no booking unit; empty when they pass.
QStringList refusals(const Sale &sale)
{
    // A read-only database records no sale: said before any money is taken.
    if (datastore::readonlymode())
        return {QStringLiteral("This database is read only")};
    QStringList out;
    const QString customer = sale.customer.trimmed();
    if (!booksIn(sale.mode) && customer.isEmpty())
        out << QStringLiteral("Please enter the ") + init::data2title + QStringLiteral(" first");
    if (!customer.isEmpty() && customer != QLatin1String("0")) {
        userlookup::UserRecord user;
        try {
            user = userlookup::find(customer);
            if (!user.found)
                out << (user.opened ? QStringLiteral("No such ") + init::data2title + QLatin1Char(' ') + customer
                                    : QStringLiteral("The ") + init::data2title + QLatin1Char(' ') + customer +
                                          QStringLiteral(" could not be looked up"));
        } catch (...) {
            // Not "no such" customer: the look-up could not be made.
            errors::logCaught("till user look-up");
            out << errors::caughtText("till user look-up");
        }
    }
    if (!booksIn(sale.mode) && !sale.lines.isEmpty() && !bf::parsetypeddate(sale.due))
        out << QStringLiteral("The due date \"") + sale.due + QStringLiteral("\" is not a date");
    if (takesTender(sale.mode)) {
        QString card = sale.card, cash = sale.cash;
        if (sale.mode == Mode::Refund) {
            card.prepend(QLatin1Char('-'));
            cash.prepend(QLatin1Char('-'));
        }
        if (!fitsAmountColumn(card) || !fitsAmountColumn(cash))
            out << QStringLiteral("The amount is too large to be recorded");
    }
    return out;
}

} // namespace

QString modeTitle(Mode mode)
{
    switch (mode) {
    case Mode::Sales:
        return QStringLiteral("Korvane Mercatto - Sales");
    case Mode::Refund:
        return QStringLiteral("Korvane Mercatto - Refund");
    case Mode::QuickQuote:
        return QStringLiteral("Korvane Mercatto - Quick Quote");
    case Mode::GoodsIn:
        break;
    }
    return QStringLiteral("Korvane Mercatto - Goods In");
}

Mode modeForCommand(const QString &command)
{
    if (command.compare(QLatin1String("Book Out"), Qt::CaseInsensitive) == 0)
        return Mode::Sales;
    if (command.compare(QLatin1String("Quick Quote"), Qt::CaseInsensitive) == 0)
        return Mode::QuickQuote;
    if (command.compare(QLatin1String("Refund"), Qt::CaseInsensitive) == 0)
        return Mode::Refund;
    return Mode::GoodsIn;
}

bool booksIn(Mode mode) { return mode == Mode::Refund || mode == Mode::GoodsIn; }
bool takesTender(Mode mode) { return mode == Mode::Sales || mode == Mode::Refund; }

Stamp stampOf(const QDateTime &at)
{
    return {bf::sqldate(at.date()), bf::timeofday(at.time()), bf::weektext(at.date())};
}

QStringList weekDates(const QDate &day)
{
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    QStringList out;
    for (int i = 0; i < 7; ++i)
        out << bf::sqldate(monday.addDays(i));
    return out;
}

bool fitsAmountColumn(const QString &amount) { return amount.size() <= 10; }

SaleOutcome checkSale(const Sale &sale)
{
    SaleOutcome out;
    out.dispnum = transactionNumber();
    out.messages = refusals(sale);
    if (!out.messages.isEmpty())
        return out;
    bool booked = false;
    BookingUnit unit;
    datastore::inbookingunit(unit, [&](BookingUnit &u) {
        booked = bookLines(u, sale, out.dispnum);
        // Only a trial: nothing of it stays.
        return false;
    });
    out.messages << unit.takeMessages();
    out.done = booked;
    return out;
}

SaleOutcome recordSale(const Sale &sale)
{
    SaleOutcome out;
    out.dispnum = transactionNumber();
    out.messages = refusals(sale);
    if (!out.messages.isEmpty())
        return out;
    BookingUnit unit;
    const bool ok = datastore::inbookingunit(unit, [&](BookingUnit &u) {
        out.dispnum = freeTransactionNumber(u);
        if (!bookLines(u, sale, out.dispnum))
            return false;
        if (sale.mode != Mode::GoodsIn)
            insertPayment(u, sale, out.dispnum);
        return true;
    });
    out.messages << unit.takeMessages();
    out.done = ok;
    if (!ok && out.messages.isEmpty())
        out.messages << QStringLiteral("The transaction could not be recorded; nothing was booked");
    return out;
}

QString transactionNumber()
{
    return prefs().Text(QStringLiteral("dispnumpre")) + prefs().Text(QStringLiteral("dispnumbody"));
}

std::optional<QString> nextTransactionCounter(const QString &body)
{
    const QString t = body.trimmed();
    qint64 n = 0;
    int i = 0;
    while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128) {
        const int digit = t.at(i).unicode() - '0';
        if (n > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        n = n * 10 + digit;
        ++i;
    }
    if (n == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return QString::number(n + 1);
}

bool advanceTransactionCounter()
{
    const std::optional<QString> next = nextTransactionCounter(prefs().Text(QStringLiteral("dispnumbody")));
    if (!next)
        return false;
    prefs().setValue(QStringLiteral("dispnumbody"), *next);
    init::saveprefs();
    return true;
}

} // namespace pos
