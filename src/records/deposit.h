#pragma once
// The users' deposit accounts: a money balance kept as text in userfield24,
// credited and debited by dbwithdraw, each accepted movement recorded as one
// row of depositlist in the log database.
#include <QString>
#include <optional>

namespace datastore {

// Credits or debits a deposit account. The code names the field pair the
// user id and the amount come from, the direction and what follows:
//   0 / 1   withdrawal / deposit from the booking page (main.userid and
//           main.itemid); the booking page is reset afterwards
//   10 / 11 withdrawal (main.EditField6, main.EditField5) / deposit
//           (main.EditField1, main.EditField2) of the money-box page; the
//           pair is emptied afterwards, focus to the user id field
//   20 / 21 as 10 / 11 (filled by the deposit window), and the user page's
//           balance box (main.Userfield 24) shows the new balance
// The balance is read, changed and written, and the movement recorded, as
// one unit: when the movement cannot be recorded the balance keeps its old
// value. Every outcome is shown in a message box.
void dbwithdraw(int code);

namespace deposit {
// A balance in the "#.00" pattern: no leading zero, the locale's decimal
// separator, two decimals, "-" in front of a negative value (12.5 gives
// "12.50", 0.5 ".50", 0 ".00").
QString format(double value);
// A balance text read by the locale's rules (the C locale's "." is also
// taken); empty or no number reads as 0.
double parseBalance(const QString &text);
// An amount typed by the user: a number greater than 0, or nothing.
std::optional<double> parseAmount(const QString &text);
} // namespace deposit

} // namespace datastore
