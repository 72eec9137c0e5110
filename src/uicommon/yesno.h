#pragma once
// The program's own Yes/No question: a sheet on its parent window with a
// blue heading bar holding the short title, an icon, the question and the
// buttons No and Yes. Each answer closes the window, and the next question
// gets a fresh one. Return (or a line feed) answers Yes; no other key does
// anything.
//
// Questions that may be cancelled (ui::service().question with withCancel)
// show a third button, Cancel, to the left of No; Escape then presses it.
#include "uicommon/dialogsupport.h"
#include "ui/uiservice.h"

class ButtonBox;
class Canvas;
class QLabel;

// instance() gives the open question window, or a fresh one in the design
// state (title "Save?", question "Untitled"), not shown until the caller
// shows it; openWindow() the open one, null when none is open.
class yesno : public commondialogs::SingleWindow<yesno> {
    Q_OBJECT
    friend class commondialogs::SingleWindow<yesno>;

public:
    // Asks a question (datastore.yesnobox): puts the texts in, shows the
    // window within the parent (the main window when none is given) and
    // waits for the answer; unanswered when the window went without one.
    static ui::Answer ask(const QString &question, const QString &title, bool withCancel = false,
                          QWidget *parent = nullptr, ui::Answer unanswered = ui::Answer::No);

    // Puts the texts in and shows or hides the Cancel button; the caller then
    // shows the window (showWithin / showModalWithin).
    void setQuestion(const QString &question, const QString &title, bool withCancel = false);

    QLabel *notifLbl2() const { return m_title; }
    QLabel *notifLbl() const { return m_question; }
    ButtonBox *noBtn() const { return m_no; }
    ButtonBox *yesBtn() const { return m_yes; }
    ButtonBox *cancelBtn() const { return m_cancel; }

    // Answers No, as the No button does.
    void noBtn_Action() { finish(ui::Answer::No); }

    // The answer given, once a button has been pressed.
    bool hasAnswer() const { return m_hasAnswer; }
    ui::Answer answer() const { return m_answer; }

Q_SIGNALS:
    void answered(ui::Answer answer);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeRequested() override;

private:
    explicit yesno(QWidget *parent = nullptr);
    void finish(ui::Answer a);
    void Rectangle1_Paint(QPainter *g);
    void Canvas2_Paint(QPainter *g);
    // Return and line feed push Yes; every key counts as handled.
    void handleKey(const QString &key);

    Canvas *m_bar = nullptr;
    QLabel *m_title = nullptr;
    Canvas *m_icon = nullptr;
    QLabel *m_question = nullptr;
    ButtonBox *m_no = nullptr;
    ButtonBox *m_yes = nullptr;
    ButtonBox *m_cancel = nullptr;
    bool m_hasAnswer = false;
    ui::Answer m_answer = ui::Answer::No;
};
