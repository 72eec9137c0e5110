#include "prefs/settingssurface.h"

#include "state/wiring.h"

namespace init {

namespace {
// Until the settings area is installed no settings window is open or made.
class NoSettingsWindows : public SettingsWindows {
public:
    SettingsSurface *openWindow(bool) override { return nullptr; }
    SettingsSurface *window(bool) override { return nullptr; }
};
wiring::Slot<SettingsWindows> &settingsWindowsSlot()
{
    return wiring::slotOf<SettingsWindows, NoSettingsWindows, "init::SettingsWindows">();
}
} // namespace

void setSettingsWindows(SettingsWindows *windows) { settingsWindowsSlot().install(windows); }

SettingsWindows *settingsWindows() { return settingsWindowsSlot().installed(); }

} // namespace init
