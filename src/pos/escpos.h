#pragma once
// The receipt printer's jobs as bytes: the ESC/POS commands every job shares,
// text in the character table each job selects (Windows-1252, which holds
// "€" and every Latin-1 letter; the printer's own default table, code page
// 437, has no "€"), the layout rules of a 40-character line (centred lines,
// the amount field behind the currency byte, total lines), the logo raster
// and the tail that ends each job with the cut and prints the next ticket's
// logo and organisation header.
//
// Text never carries a command: a control byte of a description or an
// organisation line (ESC p would open the drawer, GS V cut the paper) is
// written as "?", as is a character the table has no place for (which the
// printing says). Under the U.K. set the byte "#" prints as the pound sign,
// so a "#" of a text is framed by the U.S. set and back.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace pos::escpos {

// Commands.
inline const QByteArray kDrawerPulse("\x1b\x70\x00\x19\xfa", 5);
inline const QByteArray kUnidirectionalOff("\x1b\x55\x00", 3);
inline const QByteArray kLineSpacing48("\x1b\x33\x30", 3);
inline const QByteArray kCharsetUK("\x1b\x52\x03", 3);
inline const QByteArray kCharsetUSA("\x1b\x52\x00", 3);
// ESC t 16: the character table Windows-1252 for the upper half.
inline const QByteArray kTable1252("\x1b\x74\x10", 3);
inline const QByteArray kCut("\x1d\x56\x41\x00", 4);
inline const QByteArray kRasterHeader("\x1d\x76\x30\x00\x46\x00\xb4\x00", 8);
// The preamble of every job: the drawer opens, unidirectional printing off,
// line spacing 48, the U.K. character set (under which "#" prints as the
// pound sign), the character table Windows-1252.
QByteArray preamble();

// The logo canvas and its raster.
constexpr int kCanvasWidth = 560;
constexpr int kCanvasHeight = 180;
constexpr int kRasterBytes = 8 + kCanvasHeight * kCanvasWidth / 8;  // 12,608

// Text in the selected table, composed first (an "e" followed by a combining
// acute prints as the one "é"): ASCII as it is, the characters of the
// table's upper half by their place, control bytes and anything else "?".
// Under the U.K. set (ukSet) a "#" is written as ESC R 0, "#", ESC R 3.
QByteArray printerText(const QString &text, bool ukSet = true);
// The number of characters printerText prints of a text.
int printedLength(const QString &text);
// The character of the table at a byte of its upper half, a null character
// where the table has none (tests check the table against iconv).
QChar tableChar(unsigned char byte);
// The characters of a text, each once, that the table has no place for and
// that print as "?" (control characters are not counted: they are no
// character of a name).
QString unprintable(const QString &text);

// A text centred on the 40-character line: 20 - ceil(L/2) blanks in front
// (none when that is not positive; a longer text is written whole), then the
// line ends.
QByteArray centred(const QString &text, int lineEnds = 1);
// "#" and the amount right-aligned in 9 characters; a longer amount widens
// the field rather than losing the "#" or its digits.
QByteArray amountField(const QString &amount);
// The label padded to 21, two tabs, the amount field, the line ends.
QByteArray totalLine(const QString &label, const QString &amount, int lineEnds = 1);
// The text left-aligned in width characters, cut to it when cut is true,
// else widened.
QByteArray padded(const QString &text, int width, bool cut);

// What the tail of every job reads: the web address, the logo file and the
// organisation header (name, road, town, postal code, telephone, sales-tax
// number).
struct Tail {
    QString web;
    QString logo;
    QStringList header;  // the first five lines
    QString taxNumber;
};
// The tail's values from the preferences ("companyinfo(12)", "(20)", "(0)",
// "(3)", "(4)", "(6)", "(8)", "(10)"); a key the preferences lack reads empty.
Tail tailFromPrefs();

// The white canvas with the logo drawn on it without smoothing: scaled to
// 180 rows when higher, centred (a wider logo is cut at both sides). Null
// when the file is no picture the bounded reader accepts (missing, a folder,
// not a picture, too large): the job then prints without a raster.
QImage logoCanvas(const QString &path);
// The raster command and the canvas's 180 rows of 70 bytes, a dot for each
// pure black pixel.
QByteArray raster(const QImage &canvas);
// The tail: the web line, LF LF, the cut, the raster, the header lines.
QByteArray tail(const Tail &values);

} // namespace pos::escpos
