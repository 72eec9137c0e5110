#pragma once
// The item, user and location details pages' tables of control records
// (itemtable.cpp, usertable.cpp, locationtable.cpp) and the pieces the three
// share (tablepieces.cpp). The main window builds them in its creation
// order (mainwindow/layout_steps.cpp) when the program's start-up hands it
// the pages' tables.
#include <initializer_list>

#include "mainwindow/layoutrecord.h"

namespace details {

// The item details page.
tablewin::LayoutTable itemTable();
// The user details page.
tablewin::LayoutTable userTable();
// The location details page, with its footer's step buttons and strip.
tablewin::LayoutTable locationTable();

// The details pages' shared pieces: the strip over the command bar in
// caption-editing mode, the "Previous" and "Next" record buttons at the
// foot's right, the "Main Data" group and the framed right half.
tablewin::ControlRecord captionEditingStrip(const QString &name, int page);
tablewin::ControlRecord recordStepButton(const QString &name, int page, int left, const QString &text);
tablewin::ControlRecord mainDataGroup(const QString &name, int page);
tablewin::ControlRecord sideGroup(const QString &name, int page);
// The picture corner of a details page's right half: the well, the buttons
// beside it and the splitter line between them.
tablewin::ControlRecord pictureWell(const QString &name, const QString &container, int page = 0);
tablewin::ControlRecord pictureButton(const QString &container, int index, int top, const QString &text);
tablewin::ControlRecord imageSplitter(const QString &name, const QString &container, int page = 0);
// The record list under a details page's right half, in the given design.
tablewin::ControlRecord historyList(const QString &name, const QString &group, const tablewin::PropList &design);
// The value-list arrows of a "Main Data" group's rows 2 to 18, beside the
// right end of their field; `rowTop` gives a row's top.
void valueListArrows(tablewin::LayoutTable &t, const QString &name, const QString &group, int (*rowTop)(int));
// The buttons of a details page's command bar in creation order, each told
// apart by mIndex; they stay at the foot's left.
struct CommandButton {
    int index, left;
    const char *text;
    int mIndex;
    bool arrow;
};
void addCommandBar(tablewin::LayoutTable &t, int page, std::initializer_list<CommandButton> buttons);

} // namespace details
