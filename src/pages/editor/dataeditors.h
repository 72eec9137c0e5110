#pragma once
// The label editor page's side of the data-text editors (the field-data
// editor and the serial-number window, src/sidebar/): what they reach of the
// page in main-window mode, and the page's openers.
#include <QString>

class QTextEdit;
namespace sidebar {
class LabelEditorHost;
}

namespace editorpage {

// The page as the data-text editors reach it in main-window mode, handed to
// them as the page opens them (and to the inspector's panels through the
// page's side): its data-text area, the property reload and store, the
// picture controls' state, the main window and its CSV column count.
sidebar::LabelEditorHost &dataEditorPage();

} // namespace editorpage

namespace app {

// The page's data-editor button (Box4 member 37): the serial-number window
// while its caption reads "Show Serial Numbers Editor", else the field-data
// editor.
void dataEditorButton();
// The element-property menu's choices "Calculation" and "Serial Numbers":
// the button's caption set, then that editor opened.
void dataEditorChoice(const QString &choice);

// main.setprops: the text of a data-text area (its right double quotation
// marks made plain quotes first) stored as the selected text's or barcode's
// data: a data expression in its stored form (the page's data-text area
// translated), plain wording as one quoted literal; a text with a syntax
// error stores nothing. A translation that fails, or a text that would
// split the line, is shown and stores nothing.
void setprops(QTextEdit *area);

} // namespace app
