#pragma once
// Personality folders and the text files in them.
//
// A personality is a folder under the support folder's "Personalities"
// folder; its files lie in its "English" sub-folder:
//   "fieldnames.fil"  the display name of every field, sections "<User>",
//                     "<Item>", "<Location>" in that order, then "<End>"
//   "fieldtypes.fil"  the input type of every field ("Any", "Numeric",
//                     "Date", "Popup Only"), sections "<Item>", "<User>",
//                     "<Location>", then "<End>"
//   "datanames.fil"   "<User>", user word, "<Item>", item word, "<Location>",
//                     location word, "<End>"
//   "DataList"        one value list per field: "datalist", "userlist" or
//                     "loclist" followed by the field's line number
//   "DefaultLists"    the default list layouts
// Lines end with CR (character 13); the last line, "<End>", has none.
//
// The preference "personality" names the personality in use; a missing key,
// an empty value, a name that could not be a folder of its own or a folder
// that is not there all mean "Default".
//
// File and folder names are matched ignoring letter case, as the folders
// this format comes from did; the exact name is tried first.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace personality {

// The "Personalities" folder of the support folder (absolute path). When it
// is missing it is made from the bundled copy (or made empty when there is
// none), and a missing "Default" personality is put back from the bundled
// copy. Empty when there is no support folder; the caller checks that the
// folder exists.
QString GetPersonalitiesFolder();

// The "DataList" folder of the named personality, or of the personality in
// use for an empty name (which may store "Default" into the preference).
// The folder itself is neither made nor checked.
QString GetDataListFolder(const QString &name = QString());

// The record kinds, in the order the editor and the value lists number them.
enum Kind { ItemKind = 0, UserKind = 1, LocationKind = 2 };
// "Item", "User", "Location".
QString kindWord(Kind kind);
// "<Item>", "<User>", "<Location>".
QString marker(Kind kind);
// The value-list file prefix: "datalist", "userlist", "loclist".
QString valueListPrefix(Kind kind);
// The value-list file of a field line: prefix followed by the line in decimal.
QString valueListName(Kind kind, int line);

// The bundled copy's "Personalities" folder; empty when there is none.
QString bundledPersonalitiesFolder();

// The name of the personality in use. The fallbacks to "Default" store
// "Default" into the preference when storeFallback is set (every reader of
// the field lists does; the record-kind words reader does not).
QString currentPersonality(bool storeFallback = true);
// "Personalities"/name/"English" (empty when there is no Personalities
// folder). No fallback: the folder may be missing.
QString languageFolder(const QString &name);
// The "English" folder of the personality in use.
QString currentLanguageFolder(bool storeFallback = true);

// The personalities: every sub-folder of "Personalities" whose name could be
// a personality's (hidden folders, such as a write in progress, are not
// personalities), sorted by name.
QStringList listPersonalities();

// A name typed for a personality becomes a folder name: it may not hold "/",
// "\", "..", control characters or start with "."; it may not be blank.
// Returns the message that refuses it, or an empty text when it may be used.
QString nameRefusal(const QString &name);
inline bool validPersonalityName(const QString &name) { return nameRefusal(name).isEmpty(); }

// The path of an entry of a folder, matched ignoring letter case when no
// entry has the exact name; the exact path when nothing matches.
QString entryPath(const QString &folder, const QString &name);

// The whole text of a file as UTF-8; nothing when it cannot be opened.
std::optional<QString> readText(const QString &path, qint64 maxBytes = -1);
// CR LF and LF become CR.
QString crLineEnds(QString text);

// The lines of a kind's section of a section file's text: the lines after
// the first marker line up to the next line that starts with "<". A kind
// without a section, or a section with no lines, gives none.
QStringList readSection(const QString &text, Kind kind);

// What keeps the field names file of the personality in use from naming its
// fields, as a message for the user: the file missing, or a line starting
// with "<" that is no section marker (it ends its section, and the fields
// after it have no names), or more names of a kind than the details pages
// have rows for. An empty text when the file reads whole.
QString fieldNamesFileProblem();

struct Section {
    QString marker;      // "<Item>", ...
    QStringList lines;
};
// The text of a section file: every line followed by CR, "<End>" last
// without a line end.
QString sectionFileText(const QList<Section> &sections);

// Writes a text as UTF-8 in one piece through a temporary file that replaces
// the old file only when it is whole. False (with the reason) on failure.
bool writeFileAtomic(const QString &path, const QByteArray &data, QString *error = nullptr);
inline bool writeTextAtomic(const QString &path, const QString &text, QString *error = nullptr)
{
    return writeFileAtomic(path, text.toUtf8(), error);
}

// Copies a folder's content into another folder (made when missing),
// sub-folders included. False (with the reason) at the first item that
// cannot be copied.
bool copyFolder(const QString &from, const QString &to, QString *error = nullptr);

// The values of a value-list file: LF and CR LF read as CR, split at CR,
// each line trimmed and the blank ones left out, in file order, as the
// arrow beside the box offers the same list. Nothing when the file is
// missing or blank, nor when it is there but cannot be read (larger than
// kMostValueListBytes, not UTF-8 text, refused): then problem, when given,
// says why.
inline constexpr qint64 kMostValueListBytes = 1 << 20;
// A value-list file's bytes as text. The editors write UTF-8, read as it is
// (a leading byte-order mark dropped); a list an older program or another
// machine wrote holds its accents as single bytes, in Mac Roman or in
// Windows-1252, read in whichever of the two gives the text its letters.
QString valueListText(const QByteArray &bytes);
std::optional<QStringList> readValueList(const QString &path, QString *problem = nullptr);

// Title case: the first letter of every blank-separated word upper case,
// every other letter lower case.
QString titleCase(const QString &text);

} // namespace personality
