#pragma once
// The texts of the two classic layout forms ("Paper Setup" and the older
// label creator), as pure functions of what the forms hold: the header
// line a form composes, the whole "Paper Setup" form read from and written
// back into the layout's line arrays, and the check that a typed text can
// stand in a field of a layout line.
#include "layout/newlayout.h"
#include "state/functionref.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace LabelManager {
struct KorvaneOnScreenField;
}

namespace classicform {
// The sheet and data source both forms share: header fields 1 to 10.
struct Sheet {
    QString top, left, across, down, width, height, query, source, pageWidth, pageHeight;
};
// The largest page side a sheet may take, in millimetres: 200 inches, the
// largest page a PDF holds, and beyond any paper a printer feeds.
inline constexpr double kLargestPage = 5080;
// The smallest label side, in millimetres.
inline constexpr double kSmallestLabel = 1;

// The header line "<Label=" password "|T=" ... "|PH=" page height "|", each
// print-time field entry and "|", and ">". A page smaller than the
// labels across (down) and the margin is written as that sum, when the sum
// is a page (at most kLargestPage); otherwise as typed. Lengths go out
// with "." whatever the user's decimal point. Given the sheet as the window
// showed it, a direction (across, down) the user left as shown keeps a
// page that holds its labels side by side (a quick report's rows span the
// page and keep their margin inside it): the paper stays what it was.
QString headerLine(const QString &password, const Sheet &sheet, const QStringList &specs,
                   const Sheet *shown = nullptr);
// The boxes a window names when it refuses a sheet, by their captions.
struct SheetBoxes {
    const char *across, *down, *width, *height, *left, *top, *pageWidth, *pageHeight;
};
// How a window's page meets its labels.
enum class PagePolicy {
    // A page typed must hold its labels; one left empty (or 0), or left as
    // the form showed it when it was then as large as its labels, takes the
    // size its labels need ("Paper Setup").
    EmptyFollows,
    // The page is written as typed and must hold its labels (the new-layout
    // wizard, whose page must be more than 0).
    AsTyped,
    // A page smaller than its labels is widened (heightened) to them, up
    // to the largest page ("Create Label").
    Grows,
};
// A window that judges sheets: its boxes, its page, and whether one label
// across (down) locks the page width (height) to the label's, so that the
// page box is the label's and never the one to change.
struct SheetForm {
    SheetBoxes boxes{"Number Across:", "Number Down:", "Width:",       "Height:",
                     "Left Margin:",   "Top Margin:",  "Page Width:", "Page Height:"};
    PagePolicy page = PagePolicy::EmptyFollows;
    bool oneLabelLocksPage = false;
};
// Why a sheet typed into a window cannot make a page: the message, naming
// the box and the values it takes; none when it can. Every window that
// makes a sheet judges it by this one rule. Only what the user changed
// from the sheet the window showed is judged: a box left as shown is not
// judged on its own, and a direction (across, down) only when one of its
// four boxes changed, so a layout written elsewhere is written back as it
// stood, and a stock size filled in from the list is taken as it is.
std::optional<QString> sheetRefusal(const Sheet &typed, const Sheet &shown, const SheetForm &form = {});
// Why a footer height typed into a window cannot be the layout's: the
// message naming the box; none when it can be. The footer lies within the
// label: from 0 to the label's height; left empty it is no footer.
std::optional<QString> footerRefusal(const QString &footer, const QString &labelHeight, const char *box);
// The same for a footer that lies at the foot of the page ("Paper Setup"):
// from 0 to the page's height as the header line writes it, and a text
// that is no number says how to write one.
std::optional<QString> pageFooterRefusal(const QString &footer, const Sheet &sheet, const char *box);
// A text that cannot stand in a layout line: it holds "|" or a line end.
bool breaksLine(const QString &text);
// A length as the layout keeps it: the user's decimal comma written ".",
// the rest as typed.
QString withPoint(const QString &typed);
// A length of the layout as the form shows it, in the user's format.
QString shownLength(const QString &stored);

// One relationship of a report: its name, query, database and the section
// it stands in ("Header", "Body" or "None" as the form's choice shows it).
struct Relation {
    QString name, query, database, section;
};

// Everything "Paper Setup" shows of a layout, as text. Lengths are as the
// layout holds them (with "."); the window shows them in the user's
// format.
struct Form {
    QString name;
    QString password; // the header's field 0 after "<Label=", carried as read
    Sheet sheet;
    QString footerHeight;
    std::array<QString, 10> headings, widths;
    std::array<Relation, 3> relations;
    QString calcs, calcDb, total;
    std::array<QString, 5> calc;
    // Header fields 12 to 14: the older form's three print-time entries,
    // which the window's hidden rows hold.
    std::array<QString, 3> entries;
    // The layout carries a "<Vers=" line: its print-time fields stand in
    // its "<OSF|" line, and its header's tail is not print-time fields.
    bool versioned = false;
};

// The form as the layout's head lines (element 0 the header line) and item
// lines give it. Missing fields read as empty; a relationship without a
// section letter reads "None"; the calculations line's closing ">" leaves
// whichever field is its last. Only the first line of each kind counts, and
// only the first three relationships.
Form readForm(const QStringList &head, const QStringList &items);

// The head lines the form writes: the header line (with the print-time
// rows' entries, or for a versioned layout its tail as it was and the rows
// in its "<OSF|" line), the title, column widths, relationships,
// calculations, total, "<Header>" and headings. Lines of oldHead the form
// does not show (a fourth relationship, "<Vers=", comments ...) stay where
// they stood among the others, and a "<Header" line keeps its own text.
// The header line keeps the page of a direction left as shown (headerLine).
QStringList headLines(const Form &form, const QList<newlayout::PrintTimeRow> &rows,
                      const newlayout::KindTitles &titles, const QStringList &oldHead, const Sheet *shown = nullptr);
// The item lines with every "<Footer" line set to the form's footer
// height; a layout of fewer than two item lines keeps them unchanged.
QStringList itemLines(const Form &form, const QStringList &items);

// The print-time field list's rows for a layout's print-time fields: a
// fixed list as "Popup Menu" (its values, or "No Items"), a look-up on a
// record kind as that kind's title with its field (or the kind's first
// field, from firstField("items" / "users" / "locations")), anything else
// "Don't Select" with "No Fields".
QList<newlayout::PrintTimeRow> rowsOf(const std::vector<LabelManager::KorvaneOnScreenField> &fields,
                                      const newlayout::KindTitles &titles,
                                      FunctionRef<QString(const QString &table)> firstField);

// The blank layout a new classic layout starts from, seven lines.
QStringList builtInBlankTemplate();
} // namespace classicform
