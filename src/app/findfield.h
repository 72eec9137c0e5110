#pragma once
// The find field at the window's top right (Search): Return, line feed or
// Enter commits a shown record, starts browsing again from the first hit and
// finds; the field's text is selected whole when it gets the focus.
#include <QStringList>

namespace mainwin {
class main;
}

namespace app {

// main.dofind: checks the find field and the record count of the kind the
// find mode names (findctrl's tens digit), then runs the search.
void dofind();
// The find mode menu's nine rows, built from the current record-kind words:
// "Find <Item word>'s Containing", "'s Equal To", "'s Starting", then the
// user and location words; row r is the mode (r / 3 + 1) * 10 + r % 3.
QStringList findModeTexts();
// The mode button (Canvas2): fills the mode menu (Contextualfind; the three
// item rows alone in the label edition) and pops it up at the mouse.
void openFindModeMenu();
// A row picked from the mode menu: the mode whose text it is, the caption
// over the find field, the find field emptied and focused.
void chooseFindMode(const QString &text);
void installFindField(mainwin::main &w);

} // namespace app
