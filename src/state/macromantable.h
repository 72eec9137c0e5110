#pragma once
// The one Mac Roman table: the characters of the bytes 0x80 to 0xFF. Kept
// here, below every library, so that each reader of files older programs
// wrote (layouts, the till's files, value lists) decodes them alike.
#include <QByteArray>
#include <QString>

namespace macroman {

// The character of a Mac Roman byte; bytes below 0x80 are ASCII.
char16_t character(unsigned char b);
// Mac Roman bytes as text; every byte is one character.
QString decode(const QByteArray &bytes);

} // namespace macroman
