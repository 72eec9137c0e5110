#pragma once
// What the personality code reaches above its own area, through interfaces
// (state/wiring.h) that their owners install:
//
//  - MainControls: the main window's controls, by their catalogue name and
//    member index (the item boxes "Itemfield", the user and location boxes
//    "Userfield", the import page's "ListBox8", "ListBox5", "ScrollBar1",
//    "PopupMenu1", "PopupMenu10", "impofilename", "irecnum" and the report
//    wizard's "ListBox6"), installed at start-up. The captions "Fieldlabel"
//    go through the preferences' main window (init::prefsmainwindow()),
//    which keeps them even before the window exists;
//  - TextEntry: the multi-line text entry window; the common window
//    (uicommon/textEntry.h) by default, a script in tests.
#include "state/wiring.h"

#include <QString>

#include <QStringList>
#include <optional>

class QObject;
class QWidget;

namespace personality {

class MainControls {
public:
    virtual ~MainControls() = default;
    // A control of the main window by name and member index (-1 for a
    // single control); nullptr when there is none.
    virtual QObject *control(const QString &name, int index) = 0;
    // What a personality sets on a box, applied once the box is made: now,
    // or when the window makes the page it holds back, so that setting what
    // a page shows does not make the page. The default applies it now.
    // Shows or hides the box (showBox).
    virtual void setBoxVisible(const QString &name, int index, bool visible)
    {
        showBox(control(name, index), visible);
    }
    // Gives an item box its field type and its popup values, each only when
    // one is given: a personality without a list for the line leaves the
    // box's list as it was (fillItemBox).
    virtual void setItemBox(const QString &name, int index, const std::optional<QString> &type,
                            const std::optional<QStringList> &values)
    {
        fillItemBox(control(name, index), type, values);
    }

    // The two settings on a box that is there (nothing for none, or for a
    // control of another kind).
    static void showBox(QObject *box, bool visible);
    static void fillItemBox(QObject *box, const std::optional<QString> &type,
                            const std::optional<QStringList> &values);
};
// Until the main window is installed: none.
wiring::Slot<MainControls> &maincontrols();

class TextEntry {
public:
    virtual ~TextEntry() = default;
    // Lets the user edit a text, shown within the parent (the main window
    // when none) with the label above the text; nothing when cancelled.
    virtual std::optional<QString> editText(const QString &label, const QString &text, QWidget *parent) = 0;
};
// The common text entry window; tests install a script.
wiring::Slot<TextEntry> &textentry();

// The main window's control of that name and index, or nullptr.
QObject *mainControl(const QString &name, int index = -1);

// Reads "datanames.fil" of the personality in use (without storing a
// fallback into the preference) into init::data2title, init::data1title and
// init::data3title (lines 2, 4 and 6, trimmed). When the file is missing it
// shows "Unable to load personality", changes nothing and answers false.
bool loadDataNames();

// The preference commands that serve a personality, with the current
// record-kind words in title case:
//   "Reset Default <Item word> List" (and the user and location words) and
//   "Reset Default Overdue List": the personality's "DefaultLists" layout
//   "Item List", "User List", "Location List" or "Show Overdue Items"
//   replaces the one in the label templates folder (nothing when the
//   personality has none);
//   "Reset <word> Field Names": the kind's captions from "fieldnames.fil",
//   then the preferences are saved.
// Answers false for any other command. keepLists: a list layout that the
// label templates folder holds already is left as it is (only a missing one
// is restored), see resetForRecordWords.
// A list layout the personality has that cannot be put in place is said in
// a box, or added to problems when the caller says it with more.
bool runResetCommand(const QString &command, bool keepLists = false, QStringList *problems = nullptr);
// The support folder's "LabelTemplates" (datastore::GetLabelTemplatesFolder).
QString labelTemplatesFolder();
// Copies one default list layout of the personality in use into the label
// templates folder; false when the personality has none or it fails, and
// then error (when given) says why: left empty, the personality has none.
// keepExisting: a layout of that name already there is left as it is.
bool resetDefaultList(const QString &layoutName, bool keepExisting = false, QString *error = nullptr);
// Writes the captions of a kind from "fieldnames.fil" of the personality in use.
void resetFieldNames(int kind);

// Reloads the record-kind words (loadDataNames(), then the preferences' main
// window rewrites its texts), then runs the preference commands
// "Reset Default <word> List" for the item, user and location words,
// "Reset <word> Field Names" for the same words, and "Reset Default Overdue
// List" last (runResetCommand). allKinds false: the item word only.
// keepLists: the personality in force applied again (at a start, or the
// settings window's OK) restores only the list layouts that are missing, so
// a list the user set with "Set List" is not undone; a change of
// personality and the reset commands themselves replace them.
// Lists that cannot be restored are said in one box, or added to problems.
void resetForRecordWords(bool allKinds, bool keepLists = false, QStringList *problems = nullptr);
// The commands resetForRecordWords runs, in order, with the current words.
QStringList resetCommands(bool allKinds);

// What the settings window does to make a personality the one in use, apart
// from its own controls: the preference, the record-kind words, the reset
// commands (for the item word only in the label editions), the personality's
// "Preferences"/"HXPrefs.prf" and "LabelTemplates" copied into use, and the
// preferences saved.
void usePersonality(const QString &name);

} // namespace personality
