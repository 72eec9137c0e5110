#pragma once
// The label editor page's side of the data-text editors (the field-data
// editor and the serial-number window, src/sidebar/): what they reach of the
// page in main-window mode, and the page's openers.
#include <QString>

namespace app {

// Installs the page behind sidebar::labelEditorHost(); app::linkParts runs it.
void installDataEditors();

// The page's data-editor button (Box4 member 37): the serial-number window
// while its caption reads "Show Serial Numbers Editor", else the field-data
// editor.
void dataEditorButton();
// The element-property menu's choices "Calculation" and "Serial Numbers":
// the button's caption set, then that editor opened.
void dataEditorChoice(const QString &choice);

} // namespace app
