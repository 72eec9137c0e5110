#pragma once
// Writing a personality folder from what the personality editor holds: a
// copy of "Default" under the new name with its three definition files
// replaced, its default list layouts retitled and their column headings
// renamed, and the value lists edited in the editor.
//
// The folder is assembled in a hidden working folder beside the others and
// renamed into place only when it is complete, so a write that fails leaves
// the personalities as they were. An existing personality of the same name
// is replaced only after the user agrees, and keeps its value lists.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

namespace personality {

// A field's name when the editor loaded it (Left) and the name it is to
// have (Right).
struct Pair {
    QString Left;
    QString Right;
};
using Pairs = QList<Pair>;

struct Definition {
    QString name;                                  // as typed; trimmed for the folder
    QString itemWord, userWord, locationWord;      // as typed
    Pairs items, users, locations;
    QStringList itemTypes, userTypes, locationTypes;
    // Value lists edited in the editor, by file name ("datalist3"): the text
    // to write unchanged, or a blank text to remove the field's list.
    QMap<QString, QString> valueLists;
    // When an existing personality is replaced: true keeps its value lists
    // (the editor), false starts from Default's like a new one (the
    // database set-up).
    bool keepReplacedValueLists = true;
    // The value lists are exactly those of valueLists: the lists copied
    // with "Default" are dropped. The database set-up shows every item
    // field's pop-up values on its last page and renames the fields, so a
    // list it did not show would offer one field's values (Default's
    // categories, say) under another field's new name.
    bool onlyTheseValueLists = false;
};

// The three definition files' texts.
QString fieldnamesText(const Definition &d);
QString fieldtypesText(const Definition &d);
QString datanamesText(const Definition &d);

// Renames column headings in a layout's headings element ("<Headings=" up to
// the first ">" after it): every heading enclosed between two "|" (not the
// list title before the first) takes the Right of the first pair whose Left
// equals it ignoring letter case, for pairs whose Right is not empty. Each
// heading changes once, whatever it becomes, so names can be swapped and
// equal neighbouring headings both change. The rest of the text is returned
// unchanged; a text without a headings element unchanged.
QString Replacefieldnames(const QString &text, const Pairs &pairs);

// The default list layouts, in the order they are rewritten, with the
// record-kind key of the pairs that rename their headings.
struct DefaultList {
    QString file;
    QString key; // "items", "users", "locations"
};
const QList<DefaultList> &defaultLists();

// A default list layout's text with its titles carrying the record-kind
// words (title case, plural with "s") and its headings renamed.
QString rewriteDefaultList(const QString &file, const QString &text, const Definition &d);

enum class WriteOutcome {
    Written,   // the personality folder is in place
    Declined,  // the name is taken and the user chose not to overwrite it
    Refused,   // the name, a record word or a field name cannot be used (message shown)
    Failed     // something could not be read or written (message shown)
};

// Writes the personality. Asks "There is already a personality with this
// name." before replacing one, within the parent window.
WriteOutcome writePersonality(const Definition &d, QWidget *parent = nullptr);

} // namespace personality
