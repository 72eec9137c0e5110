#pragma once
// The label editor's inspector on the main window: the engine's feeds reach
// the main window's shell (LabelEditorSidebar), and its changes reach the
// main window's LabelEditorSidebar_Changed.
namespace mainwin {
class main;
}

namespace app {

// The inspector's kinds for the window builder and the engine's link to the
// main window's shell. Safe to call more than once.
void installInspector();
// The shell's Changed connected on the window's label editor page.
void installInspectorHandlers(mainwin::main &w);

} // namespace app
