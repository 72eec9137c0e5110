#pragma once
// The print record selection window (recordPrintSel): before a layout whose
// records come from a data source prints, it lists the source's rows (a
// model/view table over parselabels::RecordSelectionModel), lets the user
// search them and choose rows, and name a column that gives each record's
// number of copies. It hands back the chosen rows' tags and the result.
//
// The chosen rows are a set of tags that survives every reload: a search
// first stores what is selected among the rows shown (and forgets a shown
// row that was deselected), so a row hidden by the search keeps its state.
// Only tags of rows the source still lists are handed back.
#include "layout/recordselection.h"
#include "ui/table/tablewindow.h"

#include <QDialog>
#include <QSet>
#include <memory>

class ButtonBox;
class CSVRecordSet;
class QTableView;
namespace kinds {
class CheckBox;
class Label;
class TextField;
} // namespace kinds

class recordPrintSel : public QDialog, public tablewin::TableWindow {
    Q_OBJECT
public:
    explicit recordPrintSel(QWidget *parent = nullptr);
    ~recordPrintSel() override;
    QWidget *content() const override { return const_cast<recordPrintSel *>(this); }
    QObject *windowObject() override { return this; }

    // ---- Results ----
    // -1 nothing chosen, 1 "Print Selected", 2 "Print All".
    int retVal = -1;
    // The chosen tags in ascending order.
    QList<qint32> retRows;

    // ---- Controls ----
    QTableView *recordsTbl() const { return m_table; }
    parselabels::RecordSelectionModel *model() const { return m_model; }
    kinds::TextField *searchFld() const { return m_search; }
    kinds::TextField *colRepFld() const { return m_repeat; }
    kinds::CheckBox *firstRowChk() const { return m_firstRow; }
    kinds::Label *infoLbl() const { return m_info; }
    ButtonBox *searchBtn() const { return m_searchBtn; }
    ButtonBox *printBtn() const { return m_print; }
    ButtonBox *printAllBtn() const { return m_printAll; }
    ButtonBox *cancelBtn() const { return m_cancel; }
    ButtonBox *clearSelectionBtn() const { return m_clear; }

    // ---- Handlers ----
    void Event_Open();
    void searchBtn_Action();
    void colRepeatInfoBtn_Action();
    void firstRowChk_Action();
    void printBtn_Action();
    void printAllBtn_Action();
    void cancelBtn_Action();
    void clearSelectionBtn_Action();
    // Rebuilds the table from the source and selects the chosen rows again.
    void loadDataToTable();
    // Stores the shown rows' state into the chosen set.
    void saveSelection();
    const QSet<qint32> &selected() const { return m_selected; }
    // True once the choice ended (printed, cancelled, or nothing to list).
    bool ended() const { return m_ended; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reselect();

    QTableView *m_table = nullptr;
    parselabels::RecordSelectionModel *m_model = nullptr;
    kinds::TextField *m_search = nullptr;
    kinds::TextField *m_repeat = nullptr;
    kinds::CheckBox *m_firstRow = nullptr;
    kinds::Label *m_info = nullptr;
    QWidget *m_searchIcon = nullptr;
    ButtonBox *m_searchBtn = nullptr, *m_print = nullptr, *m_printAll = nullptr, *m_cancel = nullptr,
              *m_clear = nullptr, *m_help = nullptr;
    std::unique_ptr<CSVRecordSet> m_csv;
    QSet<qint32> m_selected;
    bool m_windowOpen = false;
    bool m_ended = false;
};

namespace parselabels {
// Shows the window modally over the active window and, unless it was
// cancelled, puts the chosen tags into csvRows (ascending). Returns the
// window's result (-1 cancelled, 1 or 2).
int chooseRecordsToPrint();
} // namespace parselabels
