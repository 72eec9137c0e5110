#pragma once
// The keystroke replay of a reader's stream: each character becomes the
// key press and release a keyboard would give for it (its Qt key, Shift
// where a US keyboard needs it, and the character as the event's text),
// sent at once to the application's focused widget. Nothing goes to the
// rest of the desktop.
#include <QString>
#include <array>

namespace handheld {

// keycodes2: the Qt key for each character code 0..255 (0 where none);
// a constant table, made on first use.
const std::array<int, 256> &keycodes2();

// Types the text into the focused widget, one tick (1/60 s) a character:
// CR is Return (after the events so far are handled), LF nothing, Tab the
// Tab key, 32..126 their keys, anything else nothing.
void sendkeys(const QString &text);

// The reader's own maker and model words replaced by ours, as typed and as
// an unrecognised dump shows them.
QString replayWords(QString text);

} // namespace handheld
