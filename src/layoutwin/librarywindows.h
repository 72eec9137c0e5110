#pragma once
// The layout library window (openLabel) and the layout import/export window
// (impexpLabels), each one shared instance reached through its accessor,
// and the lists that fill them from the templates index:
// parselabels::readlayoutsfolders (a group list) and readlayoutsnew (the
// layouts of the group selected in the window's group list).
#include "state/wiring.h"
#include "layoutwin/tabledwindow.h"
#include "uicommon/dialogsupport.h"

#include <QPointer>

class ButtonBox;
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

protected:
    // layoutsTarget: the window's target for parselabels::readlayoutsnew.
    LayoutGroupsWindow(const QString &name, const QString &title, const QSize &size, int layoutsTarget,
                       QWidget *parent);
    // Builds the window's table, which holds both lists.
    void buildWithLists(const tablewin::LayoutTable &table);
    // The selected group's layouts listed again, and the first selected.
    void relistLayouts();
    // Both windows block the main window while they show: Escape, the close
    // box and the window's Cancel or Close leave them with nothing changed.
    void closeRequested() override { closeWindow(); }

private:
    int m_layoutsTarget;
    kinds::Listbox *m_groups = nullptr;
    kinds::Listbox *m_layouts = nullptr;
};

class openLabel : public LayoutGroupsWindow {
    Q_OBJECT
public:
    explicit openLabel(QWidget *parent = nullptr);
    static openLabel *instance();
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

private:
    kinds::TextField *m_search = nullptr;
    ButtonBox *m_searchButton = nullptr;
    ButtonBox *m_open = nullptr;
};

class impexpLabels : public LayoutGroupsWindow {
    Q_OBJECT
public:
    explicit impexpLabels(QWidget *parent = nullptr);
    static impexpLabels *instance();
    static bool isOpen();

    // "Import Single Layout" (mode 0) and "Import Multiple Layouts" (mode 1).
    void import(int mode);
};

// Opening the layout chosen in the library: the main window's layout choice
// for the label page (main.doeditlayouts with code 34 and the layout's
// name, looked up in the folder lpath2 names), installed at start-up.
// Until then the window makes the layout current itself.
class LibraryOpen {
public:
    virtual ~LibraryOpen() = default;
    virtual void openLayout(const QString &name) = 0;
};
wiring::Slot<LibraryOpen> &libraryopen();

namespace parselabels {
// Fills a group list: target 0 the library's, 3 the import/export window's.
void readlayoutsfolders(int target);
// Fills the layout list of the library (target 0) or of the import/export
// window (target 8) with the layouts of the group selected in its group
// list, and makes that group's folder lpath2; target 8 closes the library.
void readlayoutsnew(int requester, int target);
// Ties the engine's list refreshes to these windows.
void linkLibraryWindows();
} // namespace parselabels
