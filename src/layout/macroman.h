#pragma once
// Mac Roman text, the encoding of older layout files (Qt has no codec for
// it), and the decision between it and UTF-8 for a layout file's bytes.
#include <QByteArray>
#include <QString>

namespace parselabels {

// Decodes Mac Roman bytes; every byte maps to one character.
QString fromMacRoman(const QByteArray &bytes);
// Encodes as Mac Roman; a character the encoding lacks becomes "?".
QByteArray toMacRoman(const QString &text);

// A layout file's bytes as text: a leading byte-order mark (EF BB BF, or the
// six bytes C3 AF C2 BB C2 BF of a mark written through a converting stream)
// marks UTF-8 and is dropped; unmarked bytes that are valid UTF-8 and hold a
// byte of 0x80 or more are UTF-8 (files written without the mark); anything
// else is Mac Roman.
QString decodeLayoutBytes(const QByteArray &bytes);

} // namespace parselabels
