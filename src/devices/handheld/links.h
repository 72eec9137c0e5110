#pragma once
// The portable reader's port, which the preference load and the settings
// window open through their callers.
namespace handheld {

// Opens the portable reader's port that the preference "pellory" names: on
// the import window's line while that window is open, else on the main
// window's (nothing before the main window is built).
void openReaderPort();

} // namespace handheld
