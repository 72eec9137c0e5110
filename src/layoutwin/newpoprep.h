#pragma once
// The report column chooser "Create Popular Report" (newPopRep): the user
// picks a record kind, moves its fields from the available list into the
// ordered report fields, and sets each chosen column's width in percent on
// a scrolling strip of width rows (colWidthContainer); moving one width
// rebalances the others so the total stays 100 (reportcolumns::balance).
// OK hands nothing on (the choice is read from the window); Cancel closes.
#include "layoutwin/tabledwindow.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

class ButtonBox;
class QSlider;
namespace kinds {
class Label;
class Listbox;
class PopupMenu;
class ScrollBar;
class TextField;
} // namespace kinds

class newPopRep;

// One width row: the column's name, a slider of 0 to 100 and the same
// width as a number.
class colWidthContainer : public layoutwin::Tabled<QWidget> {
    Q_OBJECT
public:
    colWidthContainer(newPopRep *owner, int index, const QString &title, QWidget *parent);

    QSlider *widSlider() const { return m_slider; }
    kinds::TextField *widLbl() const { return m_number; }
    kinds::Label *titleLbl() const { return m_title; }
    int index = 0;
    // True while code sets the slider: no rebalancing then.
    bool setting = false;

    void widSlider_ValueChanged();
    void widLbl_Enter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    newPopRep *m_owner;
    QSlider *m_slider = nullptr;
    kinds::TextField *m_number = nullptr;
    kinds::Label *m_title = nullptr;
};

class newPopRep : public layoutwin::Tabled<QDialog> {
    Q_OBJECT
public:
    explicit newPopRep(QWidget *parent = nullptr);

    kinds::PopupMenu *dbSelPop() const { return m_kind; }
    kinds::Listbox *availLst() const { return m_avail; }
    kinds::Listbox *repLst() const { return m_report; }
    kinds::ScrollBar *colWidScroll() const { return m_scroll; }
    kinds::Label *testLbl() const { return m_status; }
    ButtonBox *okBtn() const { return m_ok; }
    ButtonBox *cancelBtn() const { return m_cancel; }
    const QList<QPointer<colWidthContainer>> &widthContainers() const { return m_rows; }
    // The chosen widths in row order.
    QList<int> widths() const;

    void Event_Open();
    void dbSelPop_Change();
    void addToRepBtn_Action();
    void remFromRepBtn_Action();
    void addAllToRepBtn_Action();
    void remAllFromRepBtn_Action();
    void colWidScroll_ValueChanged();
    void addColWid(const QString &name);
    void loadWidthContainers();
    void reloadColWidths();
    // The user moved row index to value: the others are rebalanced.
    void valueChanged(int index, int value);

private:
    QStringList sectionFields() const;
    // Both lists and the width rows emptied; then, offering, every field of
    // the chosen record kind made available.
    void clearLists();
    void offerAllFields();

    kinds::PopupMenu *m_kind = nullptr;
    kinds::Listbox *m_avail = nullptr;
    kinds::Listbox *m_report = nullptr;
    kinds::ScrollBar *m_scroll = nullptr;
    QWidget *m_strip = nullptr;
    kinds::Label *m_status = nullptr;
    ButtonBox *m_ok = nullptr;
    ButtonBox *m_cancel = nullptr;
    QList<QPointer<colWidthContainer>> m_rows;
    int m_colWidYPos = 0;
    int m_scrollPrev = 0;
};
