#pragma once
// The label editor's inspector on the main window: the shell's changes
// (LabelEditorSidebar's Changed) written into the page's layout. The
// engine's feeds into the shell are installed by the part links
// (app/editorlinks.cpp).
namespace mainwin {
class main;
}

namespace app {

// The shell's Changed connected on the window's label editor page.
void installInspectorHandlers(mainwin::main &w);

} // namespace app
