#pragma once
// System-wide hot keys. Under X11 a key is grabbed on the root window
// (XGrabKey), so it reaches the program whichever application has the
// keyboard; libX11 is loaded when first needed, so the program also runs
// where it is missing. Without X11 (Wayland, the offscreen platform) the same
// keys work as application shortcuts: pressed in any window of the program.
//
// Key codes are the classic Mac virtual key codes the program's callers use
// (96 F5, 97 F6 ...); modifier flags: command is Control, option is Alt,
// control is Meta, shift is Shift.

namespace HotKeyMethods {

// What a hot key does: the program installs its action at start-up.
class HotKeyAction {
public:
    virtual ~HotKeyAction() = default;
    virtual void hotKey(int index) = 0;
};

// Registers a hot key and returns its reference (> 0), or 0 when it could
// not be registered (an unknown key code, or another program holds the key).
// The first registration installs the shared hot-key event handler.
int RegisterHotKey(int keyCode, bool command, bool option, bool control, bool shift, int index);

// Releases a hot key; an unknown reference or 0 is ignored.
void UnregisterHotKey(int reference);

// The action that every registered hot key reaches with its index (not
// owned); nullptr: the keys do nothing.
void setHandler(HotKeyAction *action);

// True when the reference is held as a system-wide (X11) hot key, false when
// it works as an application shortcut or is unknown.
bool isSystemWide(int reference);

// The references currently registered.
int registeredCount();

} // namespace HotKeyMethods
