#pragma once
// The window's own table (its frame: the page panel with the main menu),
// the styles every page's table shares, and the picker that lays a step out
// of the tables. The booking, details, record list and label editor pages
// and the start pages (the money box, the report and import wizards) keep
// their tables in their own libraries, which add them to the window
// (addPage, mainwindow/services.h). A layout step picks its controls out of
// the tables in the window's creation order, so the order lives in one
// place (layout_steps.cpp) and the design of each control in its page's
// file.
#include "mainwindow/layoutrecord.h"
#include "mainwindow/services.h"

namespace mainwin::layout {

// Page panel, main menu and the few window-level controls made with it.
LayoutTable mainMenuPage();

// A page's table as the pages added answer it, asked for once while the
// same pages are added.
LayoutTable pageTable(PageTable which);

// The keys ("name" or "name:index") of a table's records, in its order.
QStringList keysOf(const LayoutTable &table);

// The records named in `order` ("name" or "name:index"), taken from the
// window's and the pages' tables in that order. A name no table holds is a
// fault of the tables and throws std::logic_error; while a page's table is
// missing (no page added keeps it), the names no table holds are left out
// and the window makes those controls bare (main::createPlaceholders).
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

// The design of a record page's history or item list: a heading row, single
// selection, resizable columns, scroll bars when needed, no grid.
PropList recordList(int columns, const QString &widths, const QString &headings, const QString &font, int size,
                    int rowHeight);

// A scroll bar of the pages, 0 to `maximum` in steps of 1 and 20, taking
// the focus; a live one scrolls while its thumb is dragged.
ControlRecord scrollBar(const QString &name, int maximum, bool live);

// A page's table from its parts, each adding its controls in creation order.
LayoutTable tableOf(std::initializer_list<void (*)(LayoutTable &)> parts);

// Label alignment codes as the kinds read them.
enum Align { AlignDefault = 0, AlignLeftEdge = 1, AlignCentre = 2, AlignRightEdge = 3 };

} // namespace mainwin::layout
