#pragma once
// The operator chooser: the till asks who is working it. The names come from
// the preference "operators" (separated by carriage returns); OK, Return or
// Enter hands the shown name to whoever opened the chooser (operatorChosen:
// the till connects its own operator to it as it opens the chooser), Cancel
// or Escape leaves it as it was.
// Nothing can be typed into the list; Up and Down step through it.
#include "uicommon/dialogsupport.h"

class ButtonBox;
class QComboBox;
class QLabel;

// instance(): the open chooser, or a fresh one with the list filled from
// the preference.
class Choose : public commondialogs::SingleWindow<Choose> {
    Q_OBJECT
    friend class commondialogs::SingleWindow<Choose>;

public:
    QLabel *StaticText1() const { return m_heading; }
    QComboBox *PopupMenu1() const { return m_list; }
    ButtonBox *BevelButton1() const { return m_ok; }
    ButtonBox *BevelButton2() const { return m_cancel; }

    // Takes the shown name (OK, Return, Enter).
    void BevelButton1_Action();

    // The name handed over by the last OK (also when no one listens).
    QString chosen() const { return m_chosen; }

signals:
    // OK, Return or Enter took this name.
    void operatorChosen(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeRequested() override;

private:
    explicit Choose(QWidget *parent = nullptr);
    // Fills the list from the preference "operators".
    void PopupMenu1_Open();
    // The list's keys; all of them count as handled.
    void PopupMenu1_KeyDown(const QString &key);

    QLabel *m_heading = nullptr;
    QComboBox *m_list = nullptr;
    ButtonBox *m_ok = nullptr;
    ButtonBox *m_cancel = nullptr;
    QString m_chosen;
};
