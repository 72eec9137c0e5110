#pragma once
// What the parts below the label editor page reach of it, installed at
// start-up (app::linkParts): the inspector's feeds into the main window's
// shell, and the layout library's, the
// new-layout wizard's and the password prompt's ends. Each calls down into
// the page (src/pages/editor/); the windows below reach it through their
// slots until whoever opens them hands the page down.

#include "uicommon/wellcome.h"

namespace app {

// The inspector's kinds for the window builder and the engine's link to the
// main window's shell. Safe to call more than once.
void installInspector();
// Ties the layout library's Open, the new-layout wizard's Create and the
// layout password prompt to the layout choice and edit mode.
void installLayoutChoice();
// What the welcome window's layout buttons begin (the label editor's
// wizard, the library over the layouts page), handed to it by each opener.
wellcome::Beginnings &layoutBeginnings();

} // namespace app
