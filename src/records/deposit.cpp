#include "records/deposit.h"

#include "state/exceptions.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "records/booking.h"
#include "records/bookingforms.h"
#include "records/lookuputil.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace datastore {

using namespace databaseutils;
namespace lu = lookuputil;

namespace deposit {

QString format(double value)
{
    const qint64 cents = qint64(std::llround(value * 100.0));
    const qint64 whole = std::llabs(cents) / 100;
    const qint64 frac = std::llabs(cents) % 100;
    QString s = cents < 0 ? QStringLiteral("-") : QString();
    if (whole > 0)
        s += QString::number(whole);
    s += QLocale().decimalPoint();
    s += QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
    return s;
}

double parseBalance(const QString &text)
{
    // A balance as format() writes it: one separator followed by exactly two
    // digits. The separator is that of the station that wrote it, which is
    // not this one's when stations of two locales share the users database
    // or a support folder is moved; a grouping separator is never followed
    // by two digits alone, so either separator reads as the decimal one
    // here. Read by this locale's rules, "12,50" under a decimal point would
    // be no number, and the next movement would write over the money held.
    static const QRegularExpression written(QStringLiteral("^(-?)(\\d*)[.,](\\d\\d)$"));
    const QRegularExpressionMatch m = written.match(text.trimmed());
    if (m.hasMatch()) {
        const double cents = m.captured(2).toDouble() * 100.0 + m.captured(3).toDouble();
        return (m.captured(1).isEmpty() ? cents : -cents) / 100.0;
    }
    // A balance written otherwise (by hand on the user's page, or by an
    // older version) is the money held, read as the number it is, an
    // exponent included: it is not a typed amount to refuse, and read as 0
    // the next movement would write over it.
    const QString t = text.trimmed();
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

std::optional<double> parseAmount(const QString &text)
{
    auto v = bookingforms::typedvalue(text);
    // "12,50" under a decimal point: a single comma that no grouping
    // explains is the decimal separator its user meant, as a balance and a
    // fine read it, not a text that is no number.
    const QString t = text.trimmed();
    if (!v && t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        v = bookingforms::typedvalue(QString(t).replace(QLatin1Char(','), QLatin1Char('.')));
    if (!v || *v <= 0 || std::llround(*v * 100.0) <= 0)
        return std::nullopt;
    return v;
}

} // namespace deposit

DepositOutcome dbwithdraw(const DepositRequest &request)
{
    DepositOutcome out;
    try {
        const QString &userId = request.userid;
        const QString userWord = lu::title(init::data2title);

        // The movement row and the new balance are one unit: both are kept
        // or neither. The account's row is locked first, so two movements
        // on one account cannot both start from the same balance.
        using Refusal = DepositOutcome::Refusal;
        Refusal refusal = Refusal::NoUser;
        double balance = 0;
        QString newBalance;
        BookingUnit unit(init::dbNames.userbase, init::dbNames.logbase);
        const bool moved = inbookingunit(unit, [&](BookingUnit &u) {
            const QString usersTable = u.table(QStringLiteral("users"));
            // An update that changes nothing takes the row's write lock on a
            // local file and on any server behind ODBC; MariaDB reads it
            // with a lock below.
            if (datastore::dbconn.server == 0 || datastore::dbconn.server == 2)
                u.run(QStringLiteral("update %1 set userfield0 = userfield0 where userfield0 = ?").arg(usersTable),
                      {userId});
            const QString lock = datastore::dbconn.server == 1 ? QStringLiteral(" for update") : QString();
            RecordSetPtr row =
                u.query(QStringLiteral("select userfield24 from %1 where userfield0 = ?").arg(usersTable) + lock,
                        {userId});
            if (!lu::hasRow(row)) {
                lu::close(row);
                refusal = Refusal::NoUser;
                return false;
            }
            balance = deposit::parseBalance(lu::text(row, QStringLiteral("userfield24")));
            lu::close(row);
            const auto amount = deposit::parseAmount(request.amount);
            if (!amount) {
                refusal = Refusal::BadAmount;
                return false;
            }
            const qint64 balanceCents = std::llround(balance * 100.0);
            const qint64 amountCents = std::llround(*amount * 100.0);
            if (!request.deposit && amountCents > balanceCents) {
                refusal = Refusal::TooLittle;
                return false;
            }
            const qint64 newCents = request.deposit ? balanceCents + amountCents : balanceCents - amountCents;
            newBalance = deposit::format(double(newCents) / 100.0);
            const QDateTime now = lu::now();
            const double units = double(request.deposit ? amountCents : -amountCents) / 100.0;
            refusal = Refusal::NotRecorded;
            // A server holds the movement's texts to their columns' widths
            // and refuses a longer one: each is fitted as the bookings fit
            // their log rows (the id column takes a user id whole).
            const auto fit = [&u](const char *column, const QString &value) {
                return fittedcolumn(QStringLiteral("depositlist"), QLatin1String(column), value, u.settings());
            };
            u.run(QStringLiteral("insert into %1 (date, time, userid, units) values (?, ?, ?, ?)")
                      .arg(u.otherTable(QStringLiteral("depositlist"))),
                  {lu::sqlDate(now.date()), fit("time", lu::shortTime(now.time())), fit("userid", userId), units},
                  true);
            u.run(QStringLiteral("update %1 set userfield24 = ? where userfield0 = ?").arg(usersTable),
                  {newBalance, userId});
            return true;
        });
        // What the database said about a movement that failed comes first.
        out.messages = unit.takeMessages();
        if (!moved) {
            out.refusal = refusal;
            switch (refusal) {
            case Refusal::NoUser:
                out.messages << QStringLiteral("No such User");
                break;
            case Refusal::BadAmount:
                out.messages << QStringLiteral("The amount must be a number greater than 0.");
                break;
            case Refusal::TooLittle:
                out.messages << QStringLiteral("This ") + userWord + QStringLiteral(" has only ") +
                                    deposit::format(balance) + QStringLiteral(" on deposit. Withdrawal cancelled.");
                break;
            case Refusal::NotRecorded:
            case Refusal::Failed:
            case Refusal::None:
                out.refusal = Refusal::NotRecorded;
                out.messages << QStringLiteral("The deposit of this ") + userWord +
                                    QStringLiteral(" was not changed: the movement could not be recorded.");
                break;
            }
            return out;
        }

        out.done = true;
        out.refusal = Refusal::None;
        out.balance = newBalance;
        out.written = {QStringLiteral("depositlist"), QStringLiteral("users")};
        out.messages << QStringLiteral("This ") + userWord + QStringLiteral(" now has ") + newBalance +
                            (request.deposit ? QStringLiteral(" on deposit. Deposit accepted.")
                                             : QStringLiteral(" on deposit. Withdrawal accepted."));
    } catch (...) {
        errors::logCaught("dbdeposit");
        out.done = false;
        out.refusal = DepositOutcome::Refusal::Failed;
        out.messages << QStringLiteral("dbdeposit exception");
    }
    return out;
}

} // namespace datastore
