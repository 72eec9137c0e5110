#include "records/deposit.h"

#include "app/state/exceptions.h"
#include "app/state/runstate.h"
#include "db/databaseutils.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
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
    DbHandle users;
    DbHandle log;
    RecordSetPtr rs;
    try {
        auto &m = mainwin::instance();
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

        users = dbopen(init::userbase);
        if (users)
            users->BeginTransaction();
        // On MySQL the row stays locked until the movement is recorded, so two
        // movements on one account cannot both start from the same balance.
        const QString lock = datastore::server == 1 ? QStringLiteral(" for update") : QString();
        rs = users ? datasqlselect(users, QStringLiteral("select userfield24 from users where userfield0 = ?") + lock,
                                   {userId})
                   : nullptr;
        if (!lu::hasRow(rs)) {
            lu::close(rs);
            endtransaction(users, false);
            ui::msgbox(QStringLiteral("No such User"));
            userField->setFocus();
            lu::close(users);
            return;
        }
        const double balance = deposit::parseBalance(lu::text(rs, QStringLiteral("userfield24")));
        lu::close(rs);

        const auto amount = deposit::parseAmount(amountField->text());
        if (!amount) {
            endtransaction(users, false);
            lu::close(users);
            ui::msgbox(QStringLiteral("The amount must be a number greater than 0."));
            amountField->setFocus();
            return;
        }
        const qint64 balanceCents = std::llround(balance * 100.0);
        const qint64 amountCents = std::llround(*amount * 100.0);
        if (!isDeposit && amountCents > balanceCents) {
            endtransaction(users, false);
            lu::close(users);
            ui::msgbox(QStringLiteral("This ") + userWord + QStringLiteral(" has only ") + deposit::format(balance) +
                       QStringLiteral(" on deposit. Withdrawal cancelled."));
            return;
        }
        const qint64 newCents = isDeposit ? balanceCents + amountCents : balanceCents - amountCents;
        const QString newBalance = deposit::format(double(newCents) / 100.0);

        bool ok = datasqlexecute(users, QStringLiteral("update users set userfield24 = ? where userfield0 = ?"),
                                 {newBalance, userId});
        if (ok) {
            const QDateTime now = lu::now();
            const double units = double(isDeposit ? amountCents : -amountCents) / 100.0;
            log = dbopen(init::logbase);
            ok = log && datasqlexecute(log,
                                       QStringLiteral("insert into depositlist (date, time, userid, units) "
                                                      "values (?, ?, ?, ?)"),
                                       {lu::sqlDate(now.date()), lu::shortTime(now.time()), userId, units});
            lu::close(log);
        }
        if (!endtransaction(users, ok)) {
            lu::close(users);
            ui::msgbox(QStringLiteral("The deposit of this ") + userWord +
                       QStringLiteral(" was not changed: the movement could not be recorded."));
            return;
        }
        lu::close(users);

        ui::msgbox(QStringLiteral("This ") + userWord + QStringLiteral(" now has ") + newBalance +
                   (isDeposit ? QStringLiteral(" on deposit. Deposit accepted.")
                              : QStringLiteral(" on deposit. Withdrawal accepted.")));
        if (refresh)
            m.Userfield(24)->setText(newBalance);

        if (bookingPage) {
            lu::bookingpage().resetbookingscreen();
        } else {
            userField->clear();
            amountField->clear();
            userField->setFocus();
        }
    } catch (...) {
        lu::close(rs);
        if (users && users->inTransaction())
            endtransaction(users, false);
        lu::close(users);
        lu::close(log);
        errors::logCaught("dbdeposit");
        ui::msgbox(QStringLiteral("dbdeposit exception"));
    }
}

} // namespace datastore
