#pragma once
// The start-up's ties to the main window frame: the window made and shown
// through its accessor, and the edition changes reaching its controls and
// menus.
namespace edition {
class Surface;
}
class QWidget;

namespace app {

// The main window, made, opened and shown on the first call.
QWidget *mainWindow();
// The main window as the edition changes reach it; the window is made on
// the first change.
edition::Surface &mainSurface();

} // namespace app
