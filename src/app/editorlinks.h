#pragma once
// What the parts below the label editor page reach of it: the inspector's
// feeds into the main window's shell, installed at start-up
// (app::linkParts), and what the welcome window's layout buttons begin.
// Each calls down into the page (src/pages/editor/); the layout windows
// are handed the page's layout and opens by whoever opens them.

#include "uicommon/wellcome.h"

namespace app {

// The inspector's kinds for the window builder and the engine's link to the
// main window's shell. Safe to call more than once.
void installInspector();
// What the welcome window's layout buttons begin (the label editor's
// wizard, the library over the layouts page), handed to it by each opener.
wellcome::Beginnings &layoutBeginnings();

} // namespace app
