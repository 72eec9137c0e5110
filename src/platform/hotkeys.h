#pragma once
// The print keys. They act while a window of the program is active, as
// application shortcuts: a press in any window of the program reaches the
// action, and no key is taken from the other programs on the desktop (a
// key grab on the X root window would steal F5 from every browser and
// terminal on a shared display).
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
// not be registered (an unknown key code). The first registration installs
// the shared key handler.
int RegisterHotKey(int keyCode, bool command, bool option, bool control, bool shift, int index);

// Releases a hot key; an unknown reference or 0 is ignored.
void UnregisterHotKey(int reference);

// The action that every registered hot key reaches with its index (not
// owned); nullptr: the keys do nothing.
void setHandler(HotKeyAction *action);

// The references currently registered.
int registeredCount();

} // namespace HotKeyMethods
