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
// The import wizard.
LayoutTable importWizardPage();
// The item details page.
LayoutTable itemDetailsPage();
// The user details page.
LayoutTable userDetailsPage();
// The location details page, with its footer's step buttons and strip.
LayoutTable locationDetailsPage();
// The booking page: its item block and list, then its user block, frame
// strips and buttons.
LayoutTable bookingPage();
// The record-selection bar, the custom criteria rows and the editor's value
// holders, all outside the visible area (layout step 19).
LayoutTable recordSelectionHolders();
// The label editor's parked holders made at the end of layout step 18:
// tablPop, the size box Textpop with its captions and OK buttons, the menus
// ContextualMenu21 and ContextualMenu1, and the line width field TextField5.
LayoutTable editorParkedHolders();
// The label editor's tool strip and the text-style, repeat-label and parked
// controls made with it (layout step 20).
LayoutTable editorToolStrip();
// The label editor's classic property panels, parked left of the window
// (layout steps 21 to 24): PagePanel3 and its pages, the format panel, the
// format pages, with the "Print Options" button, the hidden user fields and
// the daily backup timer made among them.
LayoutTable propertyPanelsStep21();
LayoutTable propertyPanelsStep22();
LayoutTable propertyPanelsStep23();
LayoutTable propertyPanelsStep24();

// The keys ("name" or "name:index") of a table's records, in its order.
QStringList keysOf(const LayoutTable &table);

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
// A plain label laid over a bar or banner: transparent, its text in `colour`.
PropList labelOver(const QString &font, double size, bool bold, int align, const QColor &colour);
// A filled rectangle with a border of `border` pixels in `edge` colour.
PropList filledRect(const QColor &fill, int border, const QColor &edge);
// A bordered one-line entry field, black on white.
PropList entryField(const QString &font, double size);

// The details pages' shared pieces: the strip over the command bar in
// caption-editing mode, the "Previous" and "Next" record buttons at the
// foot's right, the "Main Data" group and the framed right half.
ControlRecord captionEditingStrip(const QString &name, int page);
ControlRecord recordStepButton(const QString &name, int page, int left, const QString &text);
ControlRecord mainDataGroup(const QString &name, int page);
ControlRecord sideGroup(const QString &name, int page);
// The picture corner of a details page's right half: the well, the buttons
// beside it and the splitter line between them.
ControlRecord pictureWell(const QString &name, const QString &container, int page = 0);
ControlRecord pictureButton(const QString &container, int index, int top, const QString &text);
ControlRecord imageSplitter(const QString &name, const QString &container, int page = 0);
// The record list under a details page's right half, in the given design.
ControlRecord historyList(const QString &name, const QString &group, const PropList &design);
// The value-list arrows of a "Main Data" group's rows 2 to 18, beside the
// right end of their field; `rowTop` gives a row's top.
void valueListArrows(LayoutTable &t, const QString &name, const QString &group, int (*rowTop)(int));
// The buttons of a details page's command bar in creation order, each told
// apart by mIndex; they stay at the foot's left.
struct CommandButton {
    int index, left;
    const char *text;
    int mIndex;
    bool arrow;
};
void addCommandBar(LayoutTable &t, int page, std::initializer_list<CommandButton> buttons);
// The design of a record page's history or item list: a heading row, single
// selection, resizable columns, scroll bars when needed, no grid.
PropList recordList(int columns, const QString &widths, const QString &headings, const QString &font, int size,
                    int rowHeight);

// A scroll bar of the pages, 0 to `maximum` in steps of 1 and 20, taking
// the focus; a live one scrolls while its thumb is dragged.
ControlRecord scrollBar(const QString &name, int maximum, bool live);

// The wizards' pieces on a step (a page) of their page panel: a caption
// "ScreenText" in Helvetica 12 bold, and a pop-up menu.
ControlRecord stepCaption(const QString &panel, int index, int step, int l, int t, int w, int h, const QString &text,
                          int align);
ControlRecord stepMenu(const QString &panel, const QString &name, int step, int l, int t, int w, int h,
                       const QString &font, const QStringList &events);

// A page's table from its parts, each adding its controls in creation order.
LayoutTable tableOf(std::initializer_list<void (*)(LayoutTable &)> parts);

// Label alignment codes as the kinds read them.
enum Align { AlignDefault = 0, AlignLeftEdge = 1, AlignCentre = 2, AlignRightEdge = 3 };

} // namespace mainwin::layout
