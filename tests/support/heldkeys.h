#pragma once
// Modifier keys held for a scope: the keyboard the program reads through
// init::keyboardandscreens(), answered by the test while this object lives.
#include "state/wiring.h"
#include "prefs/prefslinks.h"

namespace testutil {

class HeldKeys : public init::KeyboardAndScreens {
public:
    explicit HeldKeys(bool alt = false, bool shift = false, bool control = false)
        : alt(alt), shift(shift), control(control), m_installed(init::keyboardandscreens(), this)
    {
    }
    bool shiftDown() override { return shift; }
    bool altDown() override { return alt; }
    bool controlDown() override { return control; }
    int screenCount() override { return 1; }
    bool alt;
    bool shift;
    bool control;

private:
    wiring::Installing<init::KeyboardAndScreens> m_installed;
};

} // namespace testutil
