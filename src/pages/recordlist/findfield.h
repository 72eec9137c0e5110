#pragma once
// The find field at the window's top right (Search): Return, line feed or
// Enter commits a shown record, starts browsing again from the first hit and
// finds; the field's text is selected whole when it gets the focus. Its
// mode (the window's findctrl) says which kind of record it finds, and how
// the text is matched.
#include <QString>
#include <QStringList>

#include <optional>

namespace recordlist {

// The kind of record a find reads: the tens digit of the window's findctrl.
enum class FindKind : int { Items = 1, Users = 2, Locations = 3 };
// How the text is matched: findctrl's units digit.
enum class FindMatch : int { Containing = 0, EqualTo = 1, Starting = 2 };
struct FindMode {
    FindKind kind;
    FindMatch match;
    // The mode as findctrl holds it: kind * 10 + match.
    int code() const { return static_cast<int>(kind) * 10 + static_cast<int>(match); }
    // The mode findctrl holds (its match as held), or none when its tens
    // digit names no kind.
    static std::optional<FindMode> of(int code);
};

// main.dofind: checks the find field and the record count of the kind the
// find mode names, then runs the search.
void dofind();
// The find mode menu's nine rows, built from the current record-kind words:
// "Find <Item word>'s Containing", "'s Equal To", "'s Starting", then the
// user and location words; row r is the kind r / 3 + 1 matched the way r % 3.
QStringList findModeTexts();
// The mode button (Canvas2): fills the mode menu (Contextualfind; the three
// item rows alone in the label edition) and pops it up at the mouse.
void openFindModeMenu();
// A row picked from the mode menu: the mode whose text it is, the caption
// over the find field, the find field emptied and focused.
void chooseFindMode(const QString &text);
// A key in the find field: Return, line feed or Enter finds and is taken
// (true); any other key is left to the field.
bool findFieldKey(const QString &key);
// A key in the money box page's search field (EditField7): Return, line
// feed or Enter finds the users holding its text, as the find field does in
// the mode "containing" of users, which stays the find field's mode, and
// empties the search field; taken (true). Any other key is left to it.
bool userSearchKey(const QString &key);

} // namespace recordlist
