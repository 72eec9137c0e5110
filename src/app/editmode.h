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
// mode was on and writing the layout file on Yes. Calling it with false in
// print mode asks nothing and writes nothing.
void InEditMode(bool on, bool passwordAccepted = false);

} // namespace mainwin
