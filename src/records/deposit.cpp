#include "records/deposit.h"

#include "state/exceptions.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "records/mainscreen.h"
#include "records/booking.h"
#include "records/lookuputil.h"
#include "ui/uiservice.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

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

namespace {
std::optional<double> readNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}
} // namespace

double parseBalance(const QString &text) { return readNumber(text).value_or(0.0); }

std::optional<double> parseAmount(const QString &text)
{
    const auto v = readNumber(text);
    if (!v || *v <= 0 || std::llround(*v * 100.0) <= 0)
        return std::nullopt;
    return v;
}

} // namespace deposit

void dbwithdraw(int code)
{
    try {
        auto &m = datastore::mainScreen();
        bool refresh = false;
        int c = code;
        if (c >= 20) {
            c -= 10;
            refresh = true;
        }
        kinds::TextField *userField = nullptr;
        kinds::TextField *amountField = nullptr;
        bool isDeposit = false;
        if (c == 10) {
            userField = m.EditField6();
            amountField = m.EditField5();
        } else if (c == 11) {
            userField = m.EditField1();
            amountField = m.EditField2();
            isDeposit = true;
        } else {
            userField = m.userid();
            amountField = m.itemid();
            isDeposit = c != 0;
        }
        const bool bookingPage = userField == m.userid();
        const QString userId = userField->text();
        const QString userWord = lu::title(init::data2title);

        // The movement row and the new balance are one unit: both are kept
        // or neither. The account's row is locked first, so two movements
        // on one account cannot both start from the same balance.
        enum class Outcome { NoUser, BadAmount, TooLittle, Moved };
        Outcome outcome = Outcome::NoUser;
        double balance = 0;
        QString newBalance;
        bool isDepositMove = isDeposit;
        BookingUnit unit(init::userbase, init::logbase);
        const bool moved = inbookingunit(unit, [&](BookingUnit &u) {
            const QString usersTable = u.table(QStringLiteral("users"));
            if (datastore::server == 0)
                u.run(QStringLiteral("update %1 set userfield0 = userfield0 where userfield0 = ?").arg(usersTable),
                      {userId});
            const QString lock = datastore::server == 1 ? QStringLiteral(" for update") : QString();
            RecordSetPtr row =
                u.query(QStringLiteral("select userfield24 from %1 where userfield0 = ?").arg(usersTable) + lock,
                        {userId});
            if (!lu::hasRow(row)) {
                lu::close(row);
                outcome = Outcome::NoUser;
                return false;
            }
            balance = deposit::parseBalance(lu::text(row, QStringLiteral("userfield24")));
            lu::close(row);
            const auto amount = deposit::parseAmount(amountField->text());
            if (!amount) {
                outcome = Outcome::BadAmount;
                return false;
            }
            const qint64 balanceCents = std::llround(balance * 100.0);
            const qint64 amountCents = std::llround(*amount * 100.0);
            if (!isDepositMove && amountCents > balanceCents) {
                outcome = Outcome::TooLittle;
                return false;
            }
            const qint64 newCents = isDepositMove ? balanceCents + amountCents : balanceCents - amountCents;
            newBalance = deposit::format(double(newCents) / 100.0);
            const QDateTime now = lu::now();
            const double units = double(isDepositMove ? amountCents : -amountCents) / 100.0;
            outcome = Outcome::Moved;
            u.run(QStringLiteral("insert into %1 (date, time, userid, units) values (?, ?, ?, ?)")
                      .arg(u.otherTable(QStringLiteral("depositlist"))),
                  {lu::sqlDate(now.date()), lu::shortTime(now.time()), userId, units}, true);
            u.run(QStringLiteral("update %1 set userfield24 = ? where userfield0 = ?").arg(usersTable),
                  {newBalance, userId});
            return true;
        });
        // What the database said about a movement that failed comes first.
        for (const QString &said : unit.takeMessages())
            ui::msgbox(said);
        if (!moved) {
            switch (outcome) {
            case Outcome::NoUser:
                ui::msgbox(QStringLiteral("No such User"));
                userField->setFocus();
                return;
            case Outcome::BadAmount:
                ui::msgbox(QStringLiteral("The amount must be a number greater than 0."));
                amountField->setFocus();
                return;
            case Outcome::TooLittle:
                ui::msgbox(QStringLiteral("This ") + userWord + QStringLiteral(" has only ") +
                           deposit::format(balance) + QStringLiteral(" on deposit. Withdrawal cancelled."));
                return;
            case Outcome::Moved:
                ui::msgbox(QStringLiteral("The deposit of this ") + userWord +
                           QStringLiteral(" was not changed: the movement could not be recorded."));
                return;
            }
        }

        ui::msgbox(QStringLiteral("This ") + userWord + QStringLiteral(" now has ") + newBalance +
                   (isDeposit ? QStringLiteral(" on deposit. Deposit accepted.")
                              : QStringLiteral(" on deposit. Withdrawal accepted.")));
        if (refresh)
            m.Userfield(24)->setText(newBalance);

        if (bookingPage) {
            lu::bookingpage()->resetbookingscreen();
        } else {
            userField->clear();
            amountField->clear();
            userField->setFocus();
        }
    } catch (...) {
        errors::logCaught("dbdeposit");
        ui::msgbox(QStringLiteral("dbdeposit exception"));
    }
}

} // namespace datastore
