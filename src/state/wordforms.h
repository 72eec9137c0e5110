#pragma once
// How the record-kind words (init::data1title and the others) are shown in
// captions and menus. One rule for every caller, so that the start-up
// captions and the personality captions of the main window never disagree.
#include <QString>

namespace wordforms {

// The ending that makes a record-kind word plural:
//   "es" when the word ends in "x" or "ch",
//   ""   when it already ends in "s",
//   "s"  otherwise (the empty word included).
// Letter case is ignored and the end of the whole text is examined, so
// "Tool Box" gives "es" and "BENCH" gives "es".
QString pluralEnding(const QString &word);

// The word followed by its plural ending.
inline QString plural(const QString &word) { return word + pluralEnding(word); }

// Title case: the first letter of every blank-separated word upper case,
// every other letter lower case ("fire extinguisher" -> "Fire Extinguisher",
// "LCD" -> "Lcd").
QString titleCase(const QString &text);

} // namespace wordforms
