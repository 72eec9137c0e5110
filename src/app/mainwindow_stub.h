#pragma once
// Until the main window frame is built, the program shows an empty window.
void showMainWindow();
