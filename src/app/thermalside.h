#pragma once
// The thermal printer window's ties to the program: the main window's side
// of it (thermalwin::MainSide) and the layout commands' thermal print, which
// shows the window attached to the main window.
namespace app {

// Installs the window as the live thermal settings and the main window's
// side; run by linkParts.
void linkThermalWindow();

// The layout commands' thermal print: the window shown within the main
// window; while it is open there, the current layout's label width (labels
// across times label width) and height go into it.
void showThermalWindow();

} // namespace app
