#pragma once
// The login prompt: a heading, a password field and, when asked for, a
// user-name row, with OK and Cancel. It only collects: the caller reads the
// result (1 OK, 0 Cancel, -1 no answer) and the two entries. The start-up
// password asks through it (init::answer, through the UI service), without
// the user-name row.
//
// Return or Enter in the user name moves to the password; in the password
// it presses OK. Escape does nothing: the window is left by its buttons.
#include "uicommon/dialogsupport.h"

class ButtonBox;
class QLabel;
class QLineEdit;

class AnswerWindow : public commondialogs::SingleWindow<AnswerWindow> {
    Q_OBJECT
    friend class commondialogs::SingleWindow<AnswerWindow>;

public:
    // -1 until a button is pressed; 1 after OK, 0 after Cancel.
    int result = -1;

    QWidget *Canvas1() const { return m_userRow; }
    QLineEdit *user() const { return m_user; }
    QLineEdit *password() const { return m_password; }
    // The heading (0), the user name's caption (1), the password's (2).
    QLabel *ask1(int index) const;
    ButtonBox *PushButton1() const { return m_ok; }
    ButtonBox *PushButton2() const { return m_cancel; }

    void PushButton1_Action();
    void PushButton2_Action();

    // Shows the prompt modally over the window over (its top edge, centred
    // across it): heading and caption as the heading and the user row's
    // caption; an empty userCaption hides the user-name row, else the
    // password row's caption becomes it. Returns the result, the entries in
    // user and password after OK.
    static int ask(const QString &heading, const QString &caption, const QString &userCaption, QString &user,
                   QString &password, QWidget *over);

private:
    explicit AnswerWindow(QWidget *parent);
    QWidget *m_userRow = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_labels[3] = {};
    ButtonBox *m_ok = nullptr;
    ButtonBox *m_cancel = nullptr;
};
