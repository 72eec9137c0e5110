#include "startpages/depositpage.h"

#include "state/exceptions.h"
#include "state/runstate.h"
#include "state/yield.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/commit.h"
#include "records/deposit.h"
#include "records/lookuputil.h"
#include "ui/uiservice.h"

namespace startpages {

namespace {

// Return, Enter and Tab end a field's entry.
bool endsEntry(const QString &key)
{
    return key.size() == 1 && (key.at(0) == QChar(13) || key.at(0) == QChar(3) || key.at(0) == QChar(9));
}

// A user-id field: the end of entry moves on to the amount; "=" is never
// typed into an id.
void userIdKey(mainwin::ControlEvent &e, kinds::TextField *amount)
{
    if (endsEntry(e.text)) {
        amount->setFocus();
        e.result = true;
        return;
    }
    e.result = e.text == QLatin1String("=");
}

// An amount field: the end of entry checks both fields and books from
// them; the pair is emptied after a booking.
void amountKey(mainwin::ControlEvent &e, kinds::TextField *userId, kinds::TextField *amount, int code)
{
    if (!endsEntry(e.text)) {
        e.result = false;
        return;
    }
    e.result = true;
    if (userId->text().trimmed().isEmpty()) {
        ui::msgbox(lookuputil::title(init::data2title) + QStringLiteral(" ID field must be filled in"));
        userId->setFocus();
        return;
    }
    if (amount->text().trimmed().isEmpty()) {
        ui::msgbox(QStringLiteral("Amount field must be filled in"));
        amount->setFocus();
        return;
    }
    bookDeposit(code);
}

class PageMoneyBox : public datastore::MoneyBox {
public:
    void book(int code, const QString &userid, const QString &amount) override
    {
        mainwin::main &w = mainwin::instance();
        const bool deposit = code % 10 == 1;
        (deposit ? w.EditField1() : w.EditField6())->setText(userid);
        (deposit ? w.EditField2() : w.EditField5())->setText(amount);
        bookDeposit(code);
    }
};

} // namespace

bool bookDeposit(int code)
{
    // Deposits, credits and debits are rows of the log: not in a read-only
    // database.
    if (datastore::refuseReadOnly())
        return false;
    try {
        mainwin::main &w = mainwin::instance();
        const bool refresh = code >= 20;
        const int c = refresh ? code - 10 : code;
        kinds::TextField *userField = nullptr;
        kinds::TextField *amountField = nullptr;
        bool deposit = false;
        if (c == 10) {
            userField = w.EditField6();
            amountField = w.EditField5();
        } else if (c == 11) {
            userField = w.EditField1();
            amountField = w.EditField2();
            deposit = true;
        } else {
            userField = w.userid();
            amountField = w.itemid();
            deposit = c != 0;
        }
        const bool bookingPage = userField == w.userid();

        const datastore::DepositOutcome out =
            datastore::dbwithdraw({.userid = userField->text(), .amount = amountField->text(), .deposit = deposit});
        for (const QString &message : out.messages)
            ui::msgbox(message);
        if (!out.done) {
            using Refusal = datastore::DepositOutcome::Refusal;
            if (out.refusal == Refusal::NoUser)
                userField->setFocus();
            else if (out.refusal == Refusal::BadAmount)
                amountField->setFocus();
            return false;
        }
        // The deposit window's user id can be typed over: the user page's
        // balance box takes the new balance only when the money moved on
        // the account of the user it shows, never another user's.
        if (refresh && userField->text().compare(w.Userfield(0)->text(), Qt::CaseInsensitive) == 0)
            w.Userfield(24)->setText(out.balance);
        // The booking page clears itself after a booked pair of its own.
        if (!bookingPage) {
            userField->clear();
            amountField->clear();
            userField->setFocus();
        }
        return true;
    } catch (...) {
        errors::logCaught("dbdeposit");
        ui::msgbox(QStringLiteral("dbdeposit exception"));
        return false;
    }
}

datastore::MoneyBox &moneyBox()
{
    static PageMoneyBox box;
    return box;
}

void installDepositPage(mainwin::main &w)
{
    // 11 credits and 10 debits from this page's field pairs.
    w.setHandler(QStringLiteral("EditField1_KeyDown"),
                 [&w](mainwin::ControlEvent &e) { userIdKey(e, w.EditField2()); });
    w.setHandler(QStringLiteral("EditField6_KeyDown"),
                 [&w](mainwin::ControlEvent &e) { userIdKey(e, w.EditField5()); });
    w.setHandler(QStringLiteral("EditField2_KeyDown"),
                 [&w](mainwin::ControlEvent &e) { amountKey(e, w.EditField1(), w.EditField2(), 11); });
    w.setHandler(QStringLiteral("EditField5_KeyDown"),
                 [&w](mainwin::ControlEvent &e) { amountKey(e, w.EditField6(), w.EditField5(), 10); });
    // Typing is not filtered.
    w.setHandler(QStringLiteral("EditField5_TextChange"), [](mainwin::ControlEvent &) {});
    w.setHandler(QStringLiteral("EditField6_TextChange"), [](mainwin::ControlEvent &) {});
    // Typing replaces the whole search text. A click's own press places the
    // caret after the focus came, so the selection is made once the click
    // is through, as the find field makes its own.
    w.setHandler(QStringLiteral("EditField7_GotFocus"), [&w](mainwin::ControlEvent &) {
        kinds::TextField *field = w.EditField7();
        yielding::atRest(field, [field] { field->selectAll(); });
    });
}

} // namespace startpages
