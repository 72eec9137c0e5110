#pragma once
// The text of a new layout made by the step-by-step creation window
// ("Create Label"): the header line with the sheet, record query, data
// source and print-time fields, the title, a relationship line for each
// print-time field that looks up another table, the empty report header,
// the two comment lines and the footer. Pure: it reads the answers and the
// engine's element lines and gives the lines, nothing else.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace createcomposer {

// Everything the window's answers hold, as typed.
struct Answers {
    QString name;                        // the layout's name, as typed
    QString top, left, across, down;     // margins (mm) and labels across and down
    QString width, height;               // label size (mm)
    QString pageWidth, pageHeight;       // sheet size (mm)
    QString footer;                      // footer height (mm)
    int setcsv = 0;                      // 0 neither, 1 a CSV file, 2 the built-in database
    bool useDatabase = false;            // "Yes" to "save your product/item information"
    QString recordKind;                  // the record kind chosen, as shown
    std::array<QString, 3> kindTitles;   // the three record kinds' words, title case
    std::array<QString, 6> fieldNames;   // print-time fields 1 to 6
    std::array<QString, 3> lookups;      // what fields 1 to 3 look up, as shown ("" none)
    std::array<QString, 3> tableKeys;    // their table keys ("halvxitem" ...; "" none)
    std::array<QString, 3> searchStrings;// their record queries
};

struct Composed {
    QStringList layout;  // the head lines, the header line first
    QStringList items;   // the element lines, footer lines set
    QString condition;   // the record query's condition (" WHERE ...") or ""
};

// The lines of the new layout. items are the engine's element lines as the
// layout is made (one empty line for a new one: the footer band is then
// added to the head lines). The header never carries a password: a new
// layout is not protected, whatever the last one was. Lengths typed with
// the user's decimal comma are written with "."; the page is widened
// (heightened) to the labels across (down) and the margin when smaller.
Composed compose(const Answers &answers, const QStringList &items);

// A text the lines cannot hold: the caption of the first answer holding
// "|" or a line end ("^" and "~" as well in a print-time field's name and
// lookup, which they part), and those characters; none when all can stand.
struct Refusal {
    QString caption, breakers;
};
std::optional<Refusal> refusal(const Answers &answers);

} // namespace createcomposer
