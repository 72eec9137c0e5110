#pragma once
// The record list page of the main window: the list of items, users or
// locations a listing shows, with its "New", "Delete" and "Export File"
// buttons, its criteria fields (labstart, under their captions startlabel),
// its paging and its count; and the find field at the window's top right
// that fills it.
//
// The list box (ListBox1, the data-on-demand list box) shows the list run's
// rows through the list layout's columns (each Body element's data text
// evaluated for the row's record, under the layout's headings and title),
// fills the rows on screen from the windows the rows read, paints them
// (striped, the selection in its colour), hands over the page's scroll bar
// (ScrollBar4) and keeps the paging buttons' states, sorts by re-reading the
// rows in the pressed column's order, and opens the record of the selected
// row on Return or a double-click. A listing whose layout is missing or
// empty says so.
//
// The main window builds the page's controls from its table and hosts the
// page; the page (recordlist::Page, made for each window by
// installRecordListPage) holds them typed and connects them to its
// handlers.
#include <QObject>
#include <QString>

#include <array>
#include <memory>

class ButtonBox;
class popmenu;

namespace listrun {
class RecordRows;
}

namespace kinds {
class Label;
class Listbox;
class PagePanel;
class ScrollBar;
class TextField;
}

namespace commondialogs {
class Navigation;
}

namespace mainwin {
class main;
}

namespace recordlist {

// The main window's pages (its page panel's values) the record list and
// the find field lead to.
enum MainPage : int { BookingPage = 1, RecordListPage = 3, ItemPage = 4, UserPage = 5, LocationPage = 7 };

// The main window's page commands (mainwin::dobuttons) the page runs: the
// listing of a kind and a new record of it.
enum Command : int { ListItems = 3, NewItem = 4, ListUsers = 5, NewUser = 6, ListLocations = 12, NewLocation = 13 };

// Makes the window's record list page (a child of the window, running its
// listings and new records through navigation) and hands the window the
// page's side its listings show their rows through.
void installRecordListPage(mainwin::main &w, commondialogs::Navigation &navigation);
// Adds the page to the main window: its table, its list made as the
// data-on-demand list box, and the page made on each window built
// (installRecordListPage) over the page commands the adder hands it.
void link(commondialogs::Navigation &navigation);

// The page's "New": the first record kind whose word the list's title holds
// (items, users, locations) gets its details page and a new record.
void newFromList(commondialogs::Navigation &navigation);
// A committed criterion: on the record list page the list layout runs again
// with its query bound to the values now typed; elsewhere the label editor's
// canvas is redrawn. Nothing while a label or list is being drawn.
void commitCriteria();
// Exports the listed records: "," a CSV file, any other separator a TSV
// file. Asks which columns (and whether a heading line) through the export
// field chooser, then for the file; shows the item list again afterwards.
void exportCSV(const QString &separator, commondialogs::Navigation &navigation);
// The list's place and criteria rows are the window's
// (mainwindow/layoutsides.h).

// The record list page over the window that hosts it: its controls, named
// as the window's table names them (null where an edition lacks one), each
// connected to the page's handler of its event.
class Page : public QObject {
    Q_OBJECT
public:
    Page(mainwin::main &w, commondialogs::Navigation &pageCommands);
    // The page of a window, or nullptr before installRecordListPage.
    static Page *of(const mainwin::main &w);

    mainwin::main &window;
    // The window's page commands (main.dobuttons) its listings and new
    // records run through, handed by whoever added the page.
    commondialogs::Navigation &navigation;
    // The list page's own controls are null until that page is made (the
    // first time it is shown or looked up); the find field is the frame's.
    // The list and its scroll bar.
    kinds::Listbox *ListBox1 = nullptr;
    kinds::ScrollBar *ScrollBar4 = nullptr;
    // "New", "Delete", "Export File".
    ButtonBox *listNewBtn = nullptr;
    ButtonBox *listDelete = nullptr;
    ButtonBox *listExportBtn = nullptr;
    // A value field and the caption over it: the label's start position
    // (fields 0, 1), the hidden print values (2 to 4, 8 to 10) and the
    // record list's criteria (5 to 7). A click on the caption or a double
    // press in the field edits the value in the text dialog; Return, Tab or
    // Enter commits it.
    struct Criterion {
        kinds::Label *caption = nullptr;
        kinds::TextField *field = nullptr;
    };
    std::array<Criterion, 11> criteria{};
    // The find field, the mode's caption over it, the mode button and its
    // menu.
    kinds::TextField *Search = nullptr;
    kinds::Label *findtext = nullptr;
    ButtonBox *Canvas2 = nullptr;
    popmenu *Contextualfind = nullptr;

private:
    void connectCriterion(const Criterion &c);
    // The window's page panel changed its page: entering this page shows
    // none of the last listing's criteria rows, and coming back to the
    // listing it left reads its rows again. Showing the page again is no
    // entry.
    void pageChanged();
    kinds::PagePanel *pagePanel = nullptr;
    int shownPage = -1;
    // The rows the list showed when another page was shown.
    std::weak_ptr<listrun::RecordRows> leftWith;
};

} // namespace recordlist
