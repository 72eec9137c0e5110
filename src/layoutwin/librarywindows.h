#pragma once
// The layout library window (openLabel) and the layout import/export window
// (impexpLabels), each one shared instance reached through its accessor,
// and the lists that fill them from the templates index:
// parselabels::readlayoutsfolders (a group list) and readlayoutsnew (the
// layouts of the group selected in the window's group list).
#include "ui/common/dialogsupport.h"

#include <QPointer>

class ButtonBox;
class QLineEdit;
class QListWidget;
class QTableWidget;

class openLabel : public commondialogs::CommonWindow {
    Q_OBJECT
public:
    // Windows are made through instance(): the open window, or a new one
    // made and shown.
    explicit openLabel(QWidget *parent = nullptr);
    static openLabel *instance();
    static bool isOpen();

    QListWidget *groupsLst() const { return m_groups; }
    QTableWidget *layoutLst() const { return m_layouts; }
    QLineEdit *labelsearch() const { return m_search; }
    ButtonBox *Canvas2() const { return m_searchButton; }
    ButtonBox *openBtn() const { return m_open; }
    // A search has run and the field was not emptied since.
    bool hasSearched = false;

    void groupsLst_Change();
    void runSearch();
    void labelsearch_TextChange();
    void openBtn_Action();

private:
    QListWidget *m_groups = nullptr;
    QTableWidget *m_layouts = nullptr;
    QLineEdit *m_search = nullptr;
    ButtonBox *m_searchButton = nullptr;
    ButtonBox *m_open = nullptr;
};

class impexpLabels : public commondialogs::CommonWindow {
    Q_OBJECT
public:
    explicit impexpLabels(QWidget *parent = nullptr);
    static impexpLabels *instance();
    static bool isOpen();

    QListWidget *groupsLst() const { return m_groups; }
    QListWidget *layoutLst() const { return m_layouts; }

    void groupsLst_Change();
    // "Import Single Layout" (mode 0) and "Import Multiple Layouts" (mode 1).
    void import(int mode);

private:
    QListWidget *m_groups = nullptr;
    QListWidget *m_layouts = nullptr;
};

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
