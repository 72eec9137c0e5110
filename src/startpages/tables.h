#pragma once
// The start pages' tables of control records, kept with their handlers: the
// money box (moneyboxtable.cpp, handlers in depositpage.cpp), the report
// wizard (reportwizardtable.cpp, handlers in reportwizard.cpp) and the
// import wizard (importwizardtable.cpp, handlers in importwizard.cpp). The
// main window builds them in its creation order
// (mainwindow/layout_steps.cpp) when the program's start-up hands it the
// pages' tables.
#include "mainwindow/layoutrecord.h"

namespace startpages {

// The money box (deposits and withdrawals).
tablewin::LayoutTable moneyBoxTable();
// The report wizard.
tablewin::LayoutTable reportWizardTable();
// The import wizard.
tablewin::LayoutTable importWizardTable();

// The wizards' pieces on a step (a page) of their page panel: a caption
// "ScreenText" in Helvetica 12 bold, and a pop-up menu.
tablewin::ControlRecord stepCaption(const QString &panel, int index, int step, int l, int t, int w, int h,
                                    const QString &text, int align);
tablewin::ControlRecord stepMenu(const QString &panel, const QString &name, int step, int l, int t, int w, int h,
                                 const QString &font, const QStringList &events);

// Adds the three tables to the main window (their handlers are the start
// pages', installed with the frame's).
void link();

} // namespace startpages
