#pragma once
// The users' deposit accounts: a money balance kept as text in userfield24,
// credited and debited by dbwithdraw, each accepted movement recorded as one
// row of depositlist in the log database.
#include "state/wiring.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace datastore {

// One movement on a deposit account, as the money box page, the deposit
// window or the booking page asks for it: the texts of its user id and
// amount fields, and the direction.
struct DepositRequest {
    QString userid;
    QString amount;
    bool deposit = false; // false: a withdrawal
};

// What a movement hands back; the engine shows none of it.
struct DepositOutcome {
    bool done = false;
    // Why it was not made: no such user (the operator goes back to the user
    // id), an amount that is not a number above 0 (back to the amount), a
    // withdrawal larger than the balance, the movement not recorded (the
    // balance keeps its value), an error.
    enum class Refusal { None, NoUser, BadAmount, TooLittle, NotRecorded, Failed };
    Refusal refusal = Refusal::None;
    // What the database said first, then the verdict, in the order shown.
    QStringList messages;
    // The new balance, when done.
    QString balance;
    // The tables written: "depositlist", "users".
    QStringList written;
};

// Credits or debits a deposit account. The balance is read, changed and
// written, and the movement recorded, as one unit: when the movement cannot
// be recorded the balance keeps its old value.
DepositOutcome dbwithdraw(const DepositRequest &request);

// The money box page's side, which the deposit window hands its pair to
// (its opener hands the window the page's side).
// The code names the field pair and what follows:
//   0 / 1   withdrawal / deposit from the booking page's user and item id
//           fields; the booking page is reset afterwards
//   10 / 11 withdrawal (EditField6, EditField5) / deposit (EditField1,
//           EditField2) of the money box page; the pair is emptied
//           afterwards, focus to the user id field
//   20 / 21 as 10 / 11 (handed over by the deposit window), and the user
//           page's balance box shows the new balance
// Every message of the outcome is shown in a message box, in order.
class MoneyBox {
public:
    virtual ~MoneyBox() = default;
    // Puts the texts into the code's field pair of the money box page and
    // books from it.
    virtual void book(int code, const QString &userid, const QString &amount) = 0;
};

namespace deposit {
// A balance in the "#.00" pattern: no leading zero, the locale's decimal
// separator, two decimals, "-" in front of a negative value (12.5 gives
// "12.50", 0.5 ".50", 0 ".00").
QString format(double value);
// A balance text: the "#.00" pattern with either decimal separator, else
// read by the locale's rules (the C locale's "." is also taken); empty or no
// number reads as 0.
double parseBalance(const QString &text);
// An amount typed by the user: a number greater than 0, or nothing. A
// single comma that the locale's grouping does not explain is read as the
// decimal separator ("12,50" under a decimal point is 12.50).
std::optional<double> parseAmount(const QString &text);
} // namespace deposit

} // namespace datastore
