#pragma once
// The pages of the main window as tables of control records, one table per
// page (in any order), and the styles the pages share. A layout step picks
// its controls out of these tables in the window's creation order, so the
// order lives in one place (layout_steps.cpp) and the design of each control
// in its page's file.
#include "mainwindow/layoutrecord.h"

namespace mainwin::layout {

// Page panel, main menu and the few window-level controls made with it.
LayoutTable mainMenuPage();
// The money box (deposits and withdrawals).
LayoutTable moneyBoxPage();
// The record list.
LayoutTable recordListPage();
// The label editor's frame.
LayoutTable labelEditorPage();
// The report wizard.
LayoutTable reportWizardPage();

// The records named in `order` ("name" or "name:index"), taken from the
// page tables in that order. A name no table holds is a fault of the tables
// and throws std::logic_error.
LayoutTable pick(const QStringList &order);

// Shared looks.
PropList blackButtonColours();
// The large filled buttons of the main menu.
PropList filledButton();
// The outlined buttons of the money box and the record list.
PropList outlinedButton();
// A plain single-line label of the pages.
PropList plainLabel(const QString &font, double size, bool bold, int align);
// A bordered one-line entry field, black on white.
PropList entryField(const QString &font, double size);

// Label alignment codes as the kinds read them.
enum Align { AlignDefault = 0, AlignLeftEdge = 1, AlignCentre = 2, AlignRightEdge = 3 };

} // namespace mainwin::layout
