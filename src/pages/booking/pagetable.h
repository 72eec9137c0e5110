#pragma once
// The booking page's table of control records (pagetable.cpp), which the
// main window builds in its creation order (mainwindow/layout_steps.cpp)
// when the program's start-up hands it the pages' tables.
#include "mainwindow/layoutrecord.h"

namespace bookingpage {

// The booking page: its item block and list, then its user block, frame
// strips and buttons.
tablewin::LayoutTable bookingTable();

} // namespace bookingpage
