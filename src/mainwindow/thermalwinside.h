#pragma once
// The main window's side of the thermal printer window: the window it is
// shown within, its therwinopen, the print entries the print log records and
// the layout page's batch. Whoever opens the thermal window hands it this
// (thermalwin::ThermalWin::open), and the start-up hands it to the window's
// install for a window the thermal output opens itself.
namespace thermalwin {
class MainSide;
}

namespace mainwin {

// Reads and writes the main window as it is when asked (none: nothing to
// show within, nothing visible, nothing told).
thermalwin::MainSide &thermalSide();

} // namespace mainwin
