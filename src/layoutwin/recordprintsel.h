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
#include "layoutwin/tabledwindow.h"
#include "uitable/kinds.h"

#include <QDialog>
#include <QSet>
#include <QTableView>
#include <memory>

class CSVRecordSet;
namespace label {
class Document;
}
namespace parselabels {
struct OpenLayout;
}

class recordPrintSel : public layoutwin::Tabled<QDialog> {
    Q_OBJECT
public:
    // layout: the layout whose records are listed; its source takes the
    // column for repeats.
    explicit recordPrintSel(parselabels::OpenLayout &layout, QWidget *parent = nullptr);
    ~recordPrintSel() override;

    // ---- Results ----
    // -1 nothing chosen, 1 "Print Selected", 2 "Print All".
    int retVal = -1;
    // The chosen tags in ascending order.
    QList<qint32> retRows;

    // ---- Controls ----
    QTableView *recordsTbl() const { return single<QTableView>(QStringLiteral("recordsTbl")); }
    parselabels::RecordSelectionModel *model() const { return m_model; }
    kinds::TextField *searchFld() const { return single<kinds::TextField>(QStringLiteral("searchFld")); }
    kinds::TextField *colRepFld() const { return single<kinds::TextField>(QStringLiteral("colRepFld")); }
    kinds::CheckBox *firstRowChk() const { return single<kinds::CheckBox>(QStringLiteral("firstRowChk")); }
    kinds::Label *infoLbl() const { return single<kinds::Label>(QStringLiteral("infoLbl")); }
    ButtonBox *searchBtn() const { return single<ButtonBox>(QStringLiteral("searchBtn")); }
    ButtonBox *printBtn() const { return single<ButtonBox>(QStringLiteral("printBtn")); }
    ButtonBox *printAllBtn() const { return single<ButtonBox>(QStringLiteral("printAllBtn")); }
    ButtonBox *cancelBtn() const { return single<ButtonBox>(QStringLiteral("cancelBtn")); }
    ButtonBox *clearSelectionBtn() const { return single<ButtonBox>(QStringLiteral("clearSelectionBtn")); }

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

    // The search field's left cap, drawn here.
    QWidget *searchIcon() const { return single<QWidget>(QStringLiteral("searchIcon")); }
    // Hands back the chosen tags and the result, and closes.
    void finish(const QList<qint32> &rows, int result);

    parselabels::RecordSelectionModel *m_model = nullptr;
    parselabels::OpenLayout &m_layout;
    label::Document &m_doc;
    std::unique_ptr<CSVRecordSet> m_csv;
    QSet<qint32> m_selected;
    bool m_windowOpen = false;
    bool m_ended = false;
};

namespace parselabels {
// Shows the window modally over the active window and, unless it was
// cancelled, hands the chosen tags (ascending) to chosen: the job the front
// is building, or what it hands the window that prints later. Returns the
// window's result (-1 cancelled, 1 or 2).
int chooseRecordsToPrint(OpenLayout &layout, QList<int> &chosen);
} // namespace parselabels
