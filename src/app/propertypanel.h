#pragma once
// The label editor page's older property panel (PagePanel3 and its pages,
// parked left of the window, which nothing brings into view): its pop-up
// choosers and their shared menu, the table chooser and field list the
// data-text translations read, the size box, the line width field and the
// property fields. Every write goes through the inspector's element writer
// (sidebar/elementwriter.h).
#include <QString>

namespace mainwin {
class main;
}

namespace app {

// The panel's handlers on the main window (installLabelEditorView runs it).
void installPropertyPanel(mainwin::main &w);

// main.popuphere_MouseDown: the chooser of that index fills ContextualMenu1
// and opens it (index 0: the symbology tree, applied at once).
void popupMouseDown(int index);
// main.ContextualMenu1_Action: the chosen row applied by the menu mode meni.
void contextualMenu1Action(const QString &text);
// main.tablPop_Open and main.tablPop_Change: the four sources, and the
// chosen source's captions in fieldLst's second column.
void tablPopOpen();
void tablPopChange();
// The table word last chosen in tablPop ("items", "users", "locations").
QString selectedTable();
// The size box: opened over the font controls' size field, and its OK.
void pointsizeMouseUp();
void sizeBoxCommit();

} // namespace app
