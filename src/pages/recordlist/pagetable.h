#pragma once
// The record list page's table of control records (pagetable.cpp), which
// the main window builds in its creation order (mainwindow/layout_steps.cpp)
// when the program's start-up hands it the pages' tables.
#include "mainwindow/layoutrecord.h"

namespace recordlist {

tablewin::LayoutTable recordListTable();

} // namespace recordlist
