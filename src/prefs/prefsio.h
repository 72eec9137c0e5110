#pragma once
// Small pieces shared by the readers and writers of the preference files.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class Dictionary;

namespace prefsio {

// Reports a preference-file failure to the system log (and the debug output).
void log(const QString &text);

// Replaces the file as a whole through a temporary file renamed over it, so
// a failed write leaves the previous file as it was. On failure logs
// "Can't save prefs at: " + path and returns false.
bool writeAtomic(const QString &path, const QByteArray &data);

// The path of a file in the preferences folder; empty when there is no folder.
QString prefpath(const QString &name);

enum class ReadResult { Absent, Read, Failed };
// The largest preference file read whole.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
// Reads a preference file whole, or its first limit bytes when limit is not
// negative. No path or no file there: Absent. There but not a file that can
// be read, or read whole and larger than kMaxFileBytes: logs "Can't read
// prefs at: " + path and gives Failed. data is empty unless the read
// succeeded.
ReadResult readFile(const QString &path, QByteArray &data, qint64 limit = -1);

// Bytes that carry no character set: UTF-8 when they are valid UTF-8 (an
// incomplete sequence cut off at the very end is dropped), else Latin-1.
QString bytesToText(const QByteArray &bytes);

// ---- The "<!!!" key "!!!>" value format ----

// A value is written so that it can hold neither record mark: the character
// ESC (27) goes in between "<" and "!!!" and between "!!!" and ">", and an
// ESC already in the text is doubled. Text without ESC and without the marks
// is written unchanged.
QString escapeValue(const QString &text);
// The inverse: a doubled ESC gives one, a single ESC is dropped.
QString unescapeValue(const QString &text);

// The records of a whole key/value text, in file order, unescaped.
QList<QPair<QString, QString>> parseRecords(const QString &text);
// The text of a record.
QString record(const QString &key, const QString &value);

} // namespace prefsio
