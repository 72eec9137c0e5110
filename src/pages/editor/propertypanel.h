#pragma once
// The label editor page's older property panel (PagePanel3 and its pages,
// parked left of the window, which nothing brings into view): its pop-up
// choosers and their shared menu, the table chooser and field list the
// data-text translations read, the size box, the line width field and the
// property fields. Every write goes through the inspector's element writer
// (sidebar/elementwriter.h).
#include <QString>

class QPainter;

namespace parselabels {
struct OpenLayout;
}

namespace mainwin {
class main;
}

namespace app {

// main.popuphere_MouseDown: the chooser of that index fills ContextualMenu1
// and opens it (index 0: the symbology tree, applied at once).
void popupMouseDown(parselabels::OpenLayout &layout, int index);
// main.ContextualMenu1_Action: the chosen row applied by the menu mode meni.
void contextualMenu1Action(parselabels::OpenLayout &layout, const QString &text);
// main.tablPop_Open and main.tablPop_Change: the four sources, and the
// chosen source's captions in fieldLst's second column.
void tablPopOpen();
void tablPopChange(parselabels::OpenLayout &layout);
// The table word last chosen in tablPop ("items", "users", "locations").
QString selectedTable();
// The size box: opened over the font controls' size field, and its OK.
void pointsizeMouseUp();
void sizeBoxCommit(parselabels::OpenLayout &layout);
// main.setDefaults: after a new barcode type was written and rollovers(1)
// shows the name picked, the element's type name (as picked), alignment
// "Left" and human-readable setting ("1", or "24X24" for a square code,
// written into the line's field 11).
void setDefaults(parselabels::OpenLayout &layout);
// main.poprect: the pop-up field's arrow on its surface of that width
// (the height is not read); the pen is left in the arrow's grey.
void poprect(QPainter &g, int width, int height);

} // namespace app
