#pragma once
// The layout library window (openLabel) and the layout import/export window
// (impexpLabels), each one shared instance reached through its accessor,
// and the lists that fill them from the templates index:
// parselabels::readlayoutsfolders (a group list) and readlayoutsnew (the
// layouts of the group selected in the window's group list).
//
// Both add groups; the library also moves a layout to another group by
// dragging it onto the group (Alt held: a copy), duplicates it (nameDupe,
// layoutprompts.h) and deletes it (after its password, enterPassword); the
// import/export window exports one. The file work is layout/layoutfiles.h;
// a name already taken in the target folder is asked about first.
#include "layoutwin/layoutopens.h"
#include "layoutwin/tabledwindow.h"
#include "uicommon/dialogsupport.h"

#include <QPointer>

class ButtonBox;
class QMimeData;
namespace parselabels {
struct OpenLayout;
class LayoutListWindows;
} // namespace parselabels
namespace kinds {
class Listbox;
class TextField;
} // namespace kinds

// Both windows are built from tables: a list of the layout groups whose
// selection fills the list of that group's layouts; each list is a
// one-row-selectable list box. Windows are made through instance(): the
// open window, or a new one made and shown.
class LayoutGroupsWindow : public layoutwin::Tabled<commondialogs::CommonWindow> {
    Q_OBJECT
public:
    // One column of group names.
    kinds::Listbox *groupsLst() const { return m_groups; }
    kinds::Listbox *layoutLst() const { return m_layouts; }

    void groupsLst_Change();
    // The commands on a layout offered exactly while a layout row is chosen;
    // run at each change of the choice and after each refill of the list
    // (the fillers raise no change).
    virtual void offerLayoutCommands() = 0;

    // The add-group row: the name field, its cancel and add buttons.
    kinds::TextField *groupNameTxt() const { return m_groupName; }
    ButtonBox *addGroup() const { return m_addGroup; }
    // Makes the group of the typed name (or selects the group of that name
    // in another letter case); a refused name or a folder not made is
    // reported and the row stays.
    void addGroup_Action();

protected:
    // layoutsTarget: the window's target for parselabels::readlayoutsnew.
    LayoutGroupsWindow(const QString &name, const QString &title, const QSize &size, int layoutsTarget,
                       QWidget *parent);
    // Builds the window's table, which holds both lists and the add-group
    // row (groupNameTxt, cancelAddGroup, addGroup).
    void buildWithLists(const tablewin::LayoutTable &table);
    // The add-group row shown (MainMod::addingGroup on) or hidden.
    virtual void addingGroupNow();
    // The folder (ending "/") and group of a row of the layout list: after
    // a search the hit's own folder, else the listed group's.
    QString rowFolder(int row) const;
    QString rowGroup(int row) const;
    // The group whose layouts the window lists ("Main" before any). The
    // window's commands act on it, not on the engine's current group, which
    // the menus and other windows change while this one stays open or
    // hidden.
    QString listedGroup() const;
    // True when a search put the layout list's rows there.
    virtual bool listsSearchHits() const { return false; }
    // The selected group's layouts listed again, and the first selected.
    void relistLayouts();

public:
    // The templates index listed again for the group the window lists (or
    // "Main" when the group is gone), the chosen layout kept; search hits
    // stay. Raises no change: the engine's current group stays.
    void listIndexAgain();

protected:
    // Both windows block the main window while they show: Escape, the close
    // box and the window's Cancel or Close leave them with nothing changed.
    void closeRequested() override { closeWindow(); }

private:
    int m_layoutsTarget;
    QString m_group;
    kinds::Listbox *m_groups = nullptr;
    kinds::Listbox *m_layouts = nullptr;
    kinds::TextField *m_groupName = nullptr;
    ButtonBox *m_addGroup = nullptr;
};

class openLabel : public LayoutGroupsWindow {
    Q_OBJECT
public:
    // A library whose Open, duplicate and delete act for the label editor
    // of the layout given, through the opens it hands with it.
    openLabel(parselabels::OpenLayout &layout, layoutwin::LayoutOpens &opens, QWidget *parent = nullptr);
    // Closing the library ends a group being added.
    ~openLabel() override;
    // The open library, or a new one shown for that editor.
    static openLabel *instance(parselabels::OpenLayout &layout, layoutwin::LayoutOpens &opens);
    // The open library, or null.
    static openLabel *current();
    static bool isOpen();

    // The layout list has two columns: the layout's name and, after a
    // search, the name of the folder that holds it (kept, not seen).
    kinds::TextField *labelsearch() const { return m_search; }
    ButtonBox *Canvas2() const { return m_searchButton; }
    ButtonBox *openBtn() const { return m_open; }
    // A search has run and the field was not emptied since.
    bool hasSearched = false;

    void runSearch();
    void labelsearch_TextChange();
    void openBtn_Action();
    void layoutLst_DoubleClick();
    void newGroupBtn_Action();
    void cancelAddGroup_Action();
    void dupeLayoutBtn_Action();
    void delLayoutBtn_Action();
    void offerLayoutCommands() override;

    // Dragging a layout onto a group: what a drag of the layout list's row
    // carries (its name and group, in a type of this program's own; other
    // drops are ignored), and the drop on the groups list's row, a copy
    // when copy is true (Alt held), else a move.
    QMimeData *dragData(int row) const;
    void dropOnGroup(const QMimeData *data, int groupRow, bool copy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool listsSearchHits() const override { return hasSearched; }
    // White, with a grey line over the Open and Close buttons.
    void paintEvent(QPaintEvent *e) override;

private:
    void openRow(int row, bool takeFolder);
    kinds::TextField *m_search = nullptr;
    ButtonBox *m_searchButton = nullptr;
    ButtonBox *m_open = nullptr;
    QPoint m_pressAt;
    int m_pressRow = -1;
    parselabels::OpenLayout &m_layout;
    layoutwin::LayoutOpens &m_opens;
};

class impexpLabels : public LayoutGroupsWindow {
    Q_OBJECT
public:
    // The export's folder chooser is the opens' (chooseExportFolder).
    explicit impexpLabels(layoutwin::LibraryOpen &opens, QWidget *parent = nullptr);
    // The open window, or a new one shown, exporting through opens.
    static impexpLabels *instance(layoutwin::LibraryOpen &opens);
    // The open window, or a new one with the opens of the label editor the
    // library windows are linked to (linkLibraryWindows; the windows' own,
    // without a folder chooser, before any link): what a change of the
    // import's groups brings up.
    static impexpLabels *instance();
    static bool isOpen();

    // "Import Single Layout" (mode 0) and "Import Multiple Layouts" (mode 1).
    void import(int mode);
    // "Export Layout": the selected layout copied into the folder the user
    // chooses (folder given: that one); a file of its name there is asked
    // about first.
    void exportBtn_Action(const QString &folder = QString());
    void offerLayoutCommands() override;

protected:
    void addingGroupNow() override;

private:
    layoutwin::LibraryOpen &m_opens;
};

namespace parselabels {
// The label editor a library acts for when no opener brought it up (a
// change of the layout list while none is open): its layout, and the opens
// its page hands the windows it opens.
class LibraryEditor {
public:
    virtual ~LibraryEditor() = default;
    virtual OpenLayout &layout() = 0;
    virtual layoutwin::LayoutOpens &opens() = 0;
};

// Fills a group list: target 0 the library's, 3 the import/export window's.
void readlayoutsfolders(int target);
// Fills the layout list of the library (target 0) or of the import/export
// window (target 8) with the layouts of the group selected in its group
// list, and makes that group's folder lpath2; target 8 closes the library.
void readlayoutsnew(int requester, int target);
// These windows' lists, which every change of the templates index is handed
// (init::loadTemplatesArray and the rest, layout/templates.h): each window
// that exists lists the index again, and a change of the layout list also
// fills the library's.
LayoutListWindows &libraryWindowLists();
// A change of the layout list while no library is open brings one up for
// the label editor: editor gives the layout that library acts for (the
// editor's own, as its page holds it when the change comes) and the opens
// it is handed.
void linkLibraryWindows(LibraryEditor &editor);
} // namespace parselabels
