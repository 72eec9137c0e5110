#pragma once
// "Edit Popup Menu": the list of a pop-up print-time field's choices, one
// row each, added with "+", taken out with "-" (or Backspace and Delete),
// edited in place, handed back as Values when "Done" hides the window.
// Escape and the window's close leave it with the opener's rows as they
// were. The new-layout wizard's field list opens it for a pop-up field.
#include "layoutwin/tabledwindow.h"
#include "uicommon/dialogsupport.h"

#include <QStringList>

class ButtonBox;
namespace kinds {
class Listbox;
}

namespace layoutwin {

class ListBuilderWindow : public Tabled<commondialogs::CommonWindow> {
    Q_OBJECT
public:
    explicit ListBuilderWindow(QWidget *parent = nullptr);

    // The rows' texts at "Done", in order.
    QStringList Values;
    // The row added last (by the opener or by "+"); -1 before any.
    int LastIndex = -1;

    kinds::Listbox *mainLst() const { return m_list; }
    ButtonBox *addBtn() const { return m_add; }
    ButtonBox *remBtn() const { return m_rem; }
    ButtonBox *doneBtn() const { return m_done; }

    // The opener's rows.
    void addRow(const QString &text);

    // A key typed in the list (its one-character text); true when taken.
    bool mainLst_KeyDown(const QString &key);
    void mainLst_CellClick(int row, int column);
    void addBtn_Action();
    void remBtn_Action();
    void doneBtn_Action();

protected:
    void closeRequested() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openRow(int row);
    QStringList m_given;
    kinds::Listbox *m_list = nullptr;
    ButtonBox *m_add = nullptr, *m_rem = nullptr, *m_done = nullptr;
};

// The editor the wizard's print-time field list opens: the window filled,
// shown within parent, its Values.
QStringList editListValues(const QStringList &values, QWidget *parent);

} // namespace layoutwin
