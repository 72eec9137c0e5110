#pragma once
// The money box's field handlers: a user id and an amount in the credit
// (EditField1, EditField2) and withdrawal (EditField6, EditField5) groups
// book through the deposit engine (the request read from the pair, the
// outcome's messages shown in order, the pair emptied after a booking); the search field selects its text when
// it takes the focus.

namespace datastore {
class MoneyBox;
}

namespace mainwin {
class main;
}

namespace startpages {

// Registers the page's handlers on the window.
void installDepositPage(mainwin::main &w);

// Books a deposit movement from the main window's field pair the code names
// (datastore::MoneyBox lists the codes) and shows the outcome on the page.
// True when it was booked; the booking page's pair (codes 0 and 1) is left
// for the page to clear.
bool bookDeposit(int code);

// The page's side of the deposit window, which the user page hands it as it
// opens it: the window's pair put into the page's pair and booked from
// there.
datastore::MoneyBox &moneyBox();

} // namespace startpages
