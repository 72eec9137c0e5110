#pragma once
// The main window as the preference load's PrefsMainWindow (captions,
// margin fields, find target, record words). Installed by app::linkParts.

namespace app {

void installPrefsWindow();

} // namespace app
