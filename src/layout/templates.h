#pragma once
// The layouts of the label templates folder by group (init::labelTemplatesArray:
// row 0 the group "Main", the templates folder itself; rows 1 on the
// sub-folders; columns 1 on the layouts; at most 1001 rows and columns),
// the lists the windows fill from it, and the layout search.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <type_traits>

namespace parselabels {
class LayoutListWindows;
}

namespace init {
// Builds the index from the templates folder (skipping names that begin with
// "." and the folder "Templates"); the library windows that exist list it
// again. Each change below tells the library windows' lists it is handed.
void loadTemplatesArray(parselabels::LayoutListWindows &windows);
// A new group in the first free row, the group rows sorted by name.
void insertingroupsarray(const QString &name);
// A layout name into the current group's row (parselabels::labelfolder,
// "Main" when empty), the row sorted; hide 1 hides the library window. A
// row that holds the name already keeps one entry of it, in the letter case
// given (a file written over the name in other letter case replaced it).
void insertintemplatesarray(const QString &name, int hide, parselabels::LayoutListWindows &windows);
// A layout name into a group's row ("Main": the templates folder itself)
// unless the row holds it already (in other letter case: that entry takes
// the name's spelling), the row sorted: the layout lists read
// afterwards offer it, and the library windows that exist list it at once
// (windows.indexChanged).
void addtotemplatesgroup(const QString &group, const QString &name, parselabels::LayoutListWindows &windows);
// Blanks the first cell holding the name in the given row (rowFlag not 0)
// or in row init::layoutindex.
void deleteintemplatesarray(const QString &name, int rowFlag, int row, parselabels::LayoutListWindows &windows);

// The label stock sizes of Templates/Labels.tmp: per size the three cells
// shown (name, "W x H", "A across x D down") and the whole line as its tag.
// A file that is there but cannot be read is said, and gives none.
struct StockSize {
    QStringList cells;
    QString tag;
};
QList<StockSize> labelSizes();
// A stock line read as its fields mean: 1 name, 2 across, 3 down (as
// written), 4 label width, 5 height, 6 top margin, 7 the step down from one
// label to the next, 8 left margin, 9 the step across, 19 page width, 20
// page height (millimetres with "."; a missing or non-numeric one reads 0).
// A step larger than the label (a sheet with gaps between its labels) is
// the width or height given. An empty field 19 is a page of one label: the
// page takes the label's size. Every reader of the stock list (the wizard's size page and
// the classic forms) reads a line through this.
struct StockEntry {
    QString name, across, down;
    double width = 0, height = 0, top = 0, left = 0, pageWidth = 0, pageHeight = 0;
    bool pageOfOneLabel = false;
};
StockEntry stockEntry(const QString &line);
// Appends the sizes to a list box of three columns (a QTableWidget), each
// line as its row's data (Qt::UserRole of column 0); sets no selection.
template <class List> void LoadLabelSizes(List *list)
{
    if (!list)
        return;
    if (list->columnCount() < 3)
        list->setColumnCount(3);
    for (const StockSize &s : labelSizes()) {
        const int r = list->rowCount();
        list->insertRow(r);
        for (int c = 0; c < 3; ++c)
            list->setItem(r, c, new typename std::remove_pointer_t<decltype(list->item(0, 0))>(s.cells[c]));
        list->item(r, 0)->setData(Qt::UserRole, s.tag);
    }
}

// The print queues "lpstat -v" lists, in its order.
QStringList printQueues();
// The queue names of a device listing ("device for NAME: URI" lines).
QStringList queuesFromListing(const QString &listing);
// Appends the queues to a pop-up menu (a QComboBox) and selects its first entry.
template <class Menu> void getprinterlist(Menu *menu)
{
    if (!menu)
        return;
    for (const QString &q : printQueues())
        menu->addItem(q);
    if (menu->count() > 0)
        menu->setCurrentIndex(0);
}
// Makes the queue the printing system's default ("lpoptions -d"); a failure
// shows "Error code: " and the tool's exit status.
void SetDefaultPrinter(const QString &queue);
} // namespace init

namespace parselabels {
// The group names in row order ("Main" first).
QStringList groupNames();
// The layouts of the groups named so (letter case ignored), in row and
// column order.
QStringList layoutNames(const QString &group);
// The folder of a group: the templates folder for "" and "Main".
QString groupFolder(const QString &group);

// The layout search below the current group's folder: every entry whose
// path below it matches ".*" text ".*" (a POSIX basic expression, letter
// case ignored), as its name and the name of the folder holding it. None
// when nothing is to change (no folder, an invalid pattern, an unreadable
// folder, no hit).
std::optional<QList<QPair<QString, QString>>> findlabels(const QString &searchText);
// The same below the folder of the group named so; groups, when given,
// takes the group each hit lies in ("Main" for the templates folder), the
// folder to act on, which the shown folder name cannot always tell.
std::optional<QList<QPair<QString, QString>>> findlabels(const QString &searchText, const QString &group,
                                                         QStringList *groups = nullptr);
} // namespace parselabels

namespace MainMod {
// Imports layout files into a group: mode 0 the one file (".lbl" only),
// mode 1 every ".lbl" file of the folder and every other file whose first
// line holds "<Label=". ".lbl" is taken out of each name. An empty file
// (the user chose none) imports nothing. The import's groups and the index
// are listed again in the windows given.
void importLabel(const QString &file, int mode, const QString &group, parselabels::LayoutListWindows &windows);
} // namespace MainMod
