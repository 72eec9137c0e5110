#pragma once
// The main window's layout steps are tables of the table windows' control
// records (uitable/layoutrecord.h); the window's code names them as its own.
#include "uitable/layoutrecord.h"

namespace mainwin {

using namespace tablewin;

// The tables of the window's 25 layout steps, in creation order.
namespace layout {
LayoutTable step(int n);
// Keyboard orders that depart from creation order: each chain ("name" or
// "name:index") is tabbed through in its own order.
QList<QStringList> tabChains();
} // namespace layout

} // namespace mainwin
