#pragma once
// The till's own files, in the folder "Personalities" of the support folder:
// the transaction counter "TamselPrefs", the receipt settings
// "SettingsPrefs" (both length-prefixed values: one byte of length, then
// that many bytes of UTF-8), the products database "TamselDB" (an SQLite
// file with one table, products, e0 to e32) and the day files
// "ReceiptsDB<date>.csv" and "ReceiptTotalsDB<date>.csv".
//
// The small files are written whole and atomically: a failed write leaves
// the old file and is reported. A text longer than a length byte can say is
// refused rather than cut. A file that is cut short or holds no number where
// one belongs reads as the defaults.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace pos {

// The folder of the till's files (made when missing); empty without a
// support folder.
QString tillFolder();

struct ReceiptSettings {
    QString business = QStringLiteral("A Company");
    QString header2 = QStringLiteral("Smallsville");
    QString vatNumber = QStringLiteral("GB 123456789");
    int endLines = 5;    // shown as "Blank Lines At Start:"
    int startLines = 5;  // shown as "Blank Lines At End:"
    int cashDrawer = 1;  // 1: print to the receipt printer
    bool operator==(const ReceiptSettings &) const = default;
};

// Length-prefixed values: the texts in order, each in UTF-8, or in Mac Roman
// when only that fits (a value an older till wrote, read back the same);
// nothing when one fits 255 bytes in neither.
std::optional<QByteArray> packValues(const QStringList &texts);
// The values a file holds from its first byte, at most count; a value cut
// short ends the list. Each is read as UTF-8 where its bytes are valid
// UTF-8, else as Mac Roman, the encoding of the older till's files.
QStringList unpackValues(const QByteArray &bytes, int count);

// What opening the till reads and makes: the counter, the settings, the
// products database and the day's two files. messages: what could not be
// read, written or made.
struct TillFiles {
    int counter = 1;
    ReceiptSettings settings;
    QStringList messages;
};
TillFiles openTillFiles(const QDate &today);

// Saves the counter or the settings; false and why when not written.
bool saveCounter(int counter, QString *error);
bool saveSettings(const ReceiptSettings &settings, QString *error);

// "ReceiptsDB" or "ReceiptTotalsDB", the short date with "-" for "/", ".csv".
QString dayFileName(const QString &stem, const QDate &day);

} // namespace pos
