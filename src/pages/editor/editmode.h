#pragma once
// The label editor's two modes: print mode draws the layout as it prints,
// edit mode brings the element tool strip into view above the canvas and
// lets the engine select and change elements. main.InEditMode is the one
// switch between them; leaving edit mode offers to save the layout.

namespace mainwin {

// main.InEditMode: true enters edit mode (a layout must be open; a
// protected layout asks for its password first, and the password prompt
// calls again with passwordAccepted once the password matched), false
// enters print mode, asking "Save any changes to the layout?" when edit
// mode was on and the layout was changed, and writing the layout file on Yes. Calling it with false in
// print mode asks nothing and writes nothing. False when the layout could
// not be written on Yes: the message names the file and edit mode stays on,
// so a caller about to open or print another layout stops.
bool InEditMode(bool on, bool passwordAccepted = false);

// True while edit mode is on with a layout open whose lines differ from
// those edit mode began with or the editor last wrote.
bool layoutEditsUnsaved();

// Before the program closes: unsaved layout edits ask "Save any changes to
// the layout?" with Cancel. Yes writes the layout, No lets the edits go.
// False keeps the program open: Cancel, or the file could not be written.
bool mayCloseWithLayoutEdits();

} // namespace mainwin

namespace app {

// The engine's window side on the main window: the canvas, the position
// and size fields. Start-up installs it (the Edit menu's element commands,
// which run the engine on the editor's layout, the part links install).
void installLayoutEditing();

} // namespace app
