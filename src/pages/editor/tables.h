#pragma once
// The label editor page's tables of control records, which the main window
// builds in its creation order (mainwindow/layout_steps.cpp) when the
// program's start-up hands it the pages' tables.
#include "mainwindow/layoutrecord.h"

namespace editorpage {

// The label editor's frame (pagetable.cpp).
tablewin::LayoutTable editorTable();
// The record-selection bar, the custom criteria rows and the editor's value
// holders, all outside the visible area (layout step 19, holdertables.cpp).
tablewin::LayoutTable recordSelectionHolders();
// The parked holders made at the end of layout step 18: tablPop, the size
// box Textpop with its captions and OK buttons, the menus ContextualMenu21
// and ContextualMenu1, and the line width field TextField5
// (holdertables.cpp).
tablewin::LayoutTable parkedHolders();
// The tool strip and the text-style, repeat-label and parked controls made
// with it (layout step 20, tooltable.cpp).
tablewin::LayoutTable toolStripTable();
// The classic property panels, parked left of the window (layout steps 21
// to 24, paneltables.cpp): PagePanel3 and its pages, the format panel, the
// format pages, with the "Print Options" button, the hidden user fields and
// the daily backup timer made among them.
tablewin::LayoutTable propertyPanelsStep21();
tablewin::LayoutTable propertyPanelsStep22();
tablewin::LayoutTable propertyPanelsStep23();
tablewin::LayoutTable propertyPanelsStep24();

// Adds the page to the main window: the tables above, and on each window
// built the page with its view (app::installLabelEditorView) and the
// inspector's link (app::installInspectorHandlers).
void link();

} // namespace editorpage
