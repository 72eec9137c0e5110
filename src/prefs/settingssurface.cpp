#include "prefs/settingssurface.h"

namespace init {

namespace {
SettingsWindows *g_windows = nullptr;
}

void setSettingsWindows(SettingsWindows *windows) { g_windows = windows; }

SettingsWindows *settingsWindows() { return g_windows; }

} // namespace init
