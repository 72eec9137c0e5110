#pragma once
// The field lists of the personality in use, for every part of the program
// that shows, maps or offers the fields of a record kind. Nothing is cached:
// each call reads the files (or the captions) as they stand.
#include <QString>
#include <QStringList>

namespace importstuff {

// The first record (0-based) of the current list page or print batch.
extern int currentstartrecord;

// The display names of a kind's fields ("Item", "User" or "Location"), one
// per field line; none when "fieldnames.fil" is missing or has no section
// for the kind.
QStringList fieldNamesFromPersonality(const QString &kind);
// The type words of a kind's fields, one per line. When the personality has
// no "fieldtypes.fil" one is written first with "Any" for every named field
// of the three kinds.
QStringList fieldTypesFromPersonality(const QString &kind);
// The chooser list of a table's fields ("items", "users", "locations") by
// the captions the main window shows now, with the item pseudo-fields.
QStringList getFieldNames(const QString &table);

} // namespace importstuff

namespace personality {

// Where field line n of each kind is shown on the details pages: the caption
// slot of the main window's "Fieldlabel" set and the index of its box
// ("Itemfield" for items, "Userfield" for users and locations); -1 for a line
// the pages have no row for (items 16 and on, users and locations 18 and on).
int itemCaptionSlot(int line);
int itemBoxIndex(int line);
int userCaptionSlot(int line);
int userBoxIndex(int line);
int locationCaptionSlot(int line);
int locationBoxIndex(int line);

// The number of field lines the details pages have for each kind.
inline constexpr int kItemLines = 16;
inline constexpr int kUserLines = 18;
inline constexpr int kLocationLines = 18;

// The caption of a "Fieldlabel" slot as the main window shows it now.
QString caption(int slot);

// The table column that field line (position) n of a kind names, as the
// details pages store it: items 0-6 itself, 7 column 16, 8 column 36, 9-15
// column n + 10; users 0-5 itself, 6 and 7 column n + 2, 8-17 column n + 3;
// locations column n. -1 for a position no column stands for. Everything
// that turns a personality name into a column (the data texts, the record
// picker's headings) reads this one table.
int fieldColumn(int kind, int position);

// The item fields the program names itself, in the order they are offered
// after the personality's names: a fixed caption, or the item page caption
// slot whose text names the field, and the column it is paired with (the
// caption beside a box names that box's column: slot 29 the location,
// column 35).
struct FixedItemField {
    const char *caption; // null: the text of captionSlot
    int captionSlot;
    int column;
};
inline constexpr FixedItemField kFixedItemFields[] = {
    {"Status", -1, 7},       {nullptr, 29, 35},      {nullptr, 30, 32},        {nullptr, 31, 31},
    {nullptr, 32, 15},       {nullptr, 35, 29},      {"Loaned To", -1, 12},    {"Due Back", -1, 9},
    {"Booking Date", -1, 10}, {"Booking Time", -1, 11}, {"Updated Date", -1, 13}, {"Updated Time", -1, 14},
};
// The caption slots of the fixed item fields, in the order above.
inline constexpr int kFixedCaptionSlots[] = {29, 30, 31, 32, 35};

} // namespace personality
