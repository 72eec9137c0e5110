#pragma once
// What the personality code reaches outside its own area, through links
// that the owners set when the program starts:
//
//  - the main window's controls, by their catalogue name and member index
//    (the item boxes "Itemfield", the user and location boxes "Userfield",
//    the import page's "ListBox8", "ListBox5", "ScrollBar1", "PopupMenu1",
//    "PopupMenu10", "impofilename", "irecnum" and the report wizard's
//    "ListBox6"). The captions "Fieldlabel" go through the preferences' main
//    window link (init::prefsmainwindow()), which keeps them even before the
//    window exists;
//  - the main window's record-kind words reload and its preference commands;
//  - the multi-line text entry window;
//  - the settings window's switch to a personality.
//
// Every link has a default that does what can be done without its owner, so
// the program and the tests work before the owners set them.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace personality {

struct Links {
    // A control of the main window by name and member index (-1 for a single
    // control); nullptr when there is none. Default: none.
    std::function<QObject *(const QString &name, int index)> control;
    // Reloads the record-kind words of the personality in use and rewrites
    // the window texts that carry them. Default: loadDataNames(), then the
    // preferences' main window link's setdatanames().
    std::function<void()> setdatanames;
    // A preference command of the main window. Default: runResetCommand().
    std::function<void(const QString &command)> dopreferences;
    // Lets the user edit a text in the text entry window, shown within the
    // parent with the label above the text; nothing when cancelled.
    // Default: a plain modal window of the same shape.
    std::function<std::optional<QString>(const QString &label, const QString &text, QWidget *parent)> textEntry;
    // Makes a personality the one in use from the settings window (after the
    // editor has written it). Default: usePersonality().
    std::function<void(const QString &name)> switchPersonality;
};

Links &links();
// Puts every link back to its default (tests).
void resetLinks();

// The control named by the links, or nullptr.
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
// Answers false for any other command.
bool runResetCommand(const QString &command);
// The label templates folder (the preferences' link, else "LabelTemplates"
// in the support folder).
QString labelTemplatesFolder();
// Copies one default list layout of the personality in use into the label
// templates folder; false when the personality has none or it fails.
bool resetDefaultList(const QString &layoutName);
// Writes the captions of a kind from "fieldnames.fil" of the personality in use.
void resetFieldNames(int kind);

// Reloads the record-kind words (the setdatanames link), then sends through
// the dopreferences link "Reset Default <word> List" for the item, user and
// location words, "Reset <word> Field Names" for the same words, and
// "Reset Default Overdue List" last. allKinds false: the item word only.
void resetForRecordWords(bool allKinds);

// What the settings window does to make a personality the one in use, apart
// from its own controls: the preference, the record-kind words, the reset
// commands (for the item word only in the label editions), the personality's
// "Preferences"/"HXPrefs.prf" and "LabelTemplates" copied into use, and the
// preferences saved.
void usePersonality(const QString &name);

// Sets the preferences load's personality hook to init::loadPersonality.
void installHooks();

} // namespace personality
