#pragma once
// Modifier keys held for a scope: the keyboard the program reads through
// init::keyboardandscreens(), answered by the test while this object lives.
#include "app/state/wiring.h"
#include "prefs/prefslinks.h"

namespace testutil {

class HeldKeys : public init::KeyboardAndScreens {
public:
    explicit HeldKeys(bool alt = false, bool shift = false)
        : alt(alt), shift(shift), m_installed(init::keyboardandscreens(), this)
    {
    }
    bool shiftDown() override { return shift; }
    bool altDown() override { return alt; }
    int screenCount() override { return 1; }
    bool alt;
    bool shift;

private:
    wiring::Installing<init::KeyboardAndScreens> m_installed;
};

} // namespace testutil
