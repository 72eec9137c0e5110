#pragma once
// The money box's field handlers: a user id and an amount in the credit
// (EditField1, EditField2) and withdrawal (EditField6, EditField5) groups
// book through the deposit engine; the search field selects its text when
// it takes the focus.

namespace mainwin {
class main;
}

namespace startpages {

// Registers the page's handlers on the window.
void installDepositPage(mainwin::main &w);

} // namespace startpages
