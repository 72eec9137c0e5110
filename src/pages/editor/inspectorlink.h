#pragma once
// The label editor's inspector on the main window: the shell's changes
// (LabelEditorSidebar's Changed) written into the page's layout, and what
// the shell's panels reach of the main window (windowSide), which is handed
// to the shell with the page's layout. The engine's feeds into the shell
// are installed by the part links (app/editorlinks.cpp).
namespace mainwin {
class main;
}
namespace sidebar {
class MainSide;
}

namespace editorpage {

// The main window's side of the inspector's panels: its label canvas drawn
// again, its record list refilled through the listed layout, the
// print-time fields' look-up sources, the record picker for the list's
// layout.
sidebar::MainSide &windowSide();

} // namespace editorpage

namespace app {

// The shell's Changed connected on the window's label editor page.
void installInspectorHandlers(mainwin::main &w);

} // namespace app
