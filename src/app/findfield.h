#pragma once
// The find field at the window's top right (Search): Return, line feed or
// Enter commits a shown record, starts browsing again from the first hit and
// finds; the field's text is selected whole when it gets the focus.
namespace mainwin {
class main;
}

namespace app {

// main.dofind: checks the find field and the record count of the kind the
// find mode names (findctrl's tens digit), then runs the search.
void dofind();
void installFindField(mainwin::main &w);

} // namespace app
