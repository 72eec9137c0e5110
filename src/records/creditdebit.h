#pragma once
// The deposit window "Credit or Debit": pays money into, or takes it out of,
// the deposit account of the user on the user details page. Two panels,
// "Credit" and "Withdrawal", each with a user id field and an amount field;
// Return, Enter or Tab in an amount field hands the pair to the money box
// page's side its opener handed in (datastore::MoneyBox, codes 21 and 20),
// which books it (datastore::dbwithdraw), and closes the window.
#include <QDialog>
#include <QPointer>

#include "uitable/kinds.h"

class ButtonBox;
namespace datastore {
class MoneyBox;
}

class Creditdebit : public QDialog {
    Q_OBJECT
public:
    // The captions of the two panels (members 0 to 5).
    class ScreenText : public kinds::Label {
    public:
        // A member with that index, built with member 0's design values
        // until the window places it.
        explicit ScreenText(int index, QWidget *parent = nullptr);
        // Member 0's design values, index 0, added to the window's set.
        explicit ScreenText(Creditdebit *window);
        int Index = 0;
    };

    // The one window of this class, created (not shown) on first reference;
    // released when it closes, so the next reference makes a new one.
    static Creditdebit &instance();
    static bool exists();
    // What the user page does when its balance box is clicked: shows the
    // window over the main window without waiting and writes the user id
    // into both user id fields; the pairs typed are booked through box.
    static Creditdebit &openFor(const QString &userId, datastore::MoneyBox &box);

    explicit Creditdebit(QWidget *parent = nullptr);
    ~Creditdebit() override;

    void Layout();
    void CreateControls();

    // Controls.
    kinds::RoundRectangle *RoundRectangle3() const { return m_rr3; }
    kinds::TextField *EditField1() const { return m_ef1; }
    kinds::TextField *EditField2() const { return m_ef2; }
    ScreenText *screenText(int index) const;
    kinds::RoundRectangle *RoundRectangle4() const { return m_rr4; }
    kinds::TextField *EditField5() const { return m_ef5; }
    kinds::TextField *EditField6() const { return m_ef6; }
    ButtonBox *Box1() const { return m_box1; }

    // Handlers; a key is a one-character text, true when it was dealt with.
    bool EditField1_KeyDown(const QString &key);
    bool EditField2_KeyDown(const QString &key);
    void EditField5_TextChange() {}
    bool EditField5_KeyDown(const QString &key);
    void EditField6_TextChange() {}
    bool EditField6_KeyDown(const QString &key);
    bool Box1_MouseDown() { return true; }
    void Box1_MouseUp();
    void Event_Open();

protected:
    void showEvent(QShowEvent *e) override;

private:
    friend class ScreenText;
    bool submit(kinds::TextField *userField, kinds::TextField *amountField, int code);
    static bool ends(const QString &key);

    kinds::RoundRectangle *m_rr3 = nullptr;
    kinds::RoundRectangle *m_rr4 = nullptr;
    kinds::TextField *m_ef1 = nullptr;
    kinds::TextField *m_ef2 = nullptr;
    kinds::TextField *m_ef5 = nullptr;
    kinds::TextField *m_ef6 = nullptr;
    ButtonBox *m_box1 = nullptr;
    QList<ScreenText *> m_texts;
    bool m_opened = false;
    // Where a pair goes once typed: the money box page's side.
    datastore::MoneyBox *m_box = nullptr;
};
