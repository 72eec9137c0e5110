#pragma once
// The money box page's table of control records (moneyboxtable.cpp), kept
// with its handlers (depositpage.cpp); the main window builds it in its
// creation order (mainwindow/layout_steps.cpp) when the program's start-up
// hands it the pages' tables.
#include "mainwindow/layoutrecord.h"

namespace startpages {

// The money box (deposits and withdrawals).
tablewin::LayoutTable moneyBoxTable();
// Adds the table to the main window (its handlers are the start pages',
// installed with the frame's).
void linkMoneyBox();

} // namespace startpages
