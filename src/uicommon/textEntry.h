#pragma once
// The text entry window: a sheet in which the user edits, in a multi-line
// text area, the text of a field or list cell of another window. The caller
// creates one for each use (it is not shared), puts the text in, shows it
// within its own window and reads the result afterwards:
//
//   textEntry w;                       // or new, kept until read
//   w.mainTxt()->setPlainText(text);   // and w.myText = text
//   w.showModalWithin(parent);
//   if (!w.didCancel) store(w.myText);
//
// Ok sets didCancel false and myText to the text area's plain text; Cancel,
// and every other way of closing, leaves myText as the caller set it and
// didCancel true. Return in the text area starts a new line; Tab moves the
// focus. When the window is resized the text area takes the new room and the
// buttons keep to the bottom-right corner.
#include "uicommon/dialogsupport.h"

class ButtonBox;
class QLabel;
class QTextEdit;

class textEntry : public commondialogs::CommonWindow {
    Q_OBJECT
public:
    explicit textEntry(QWidget *parent = nullptr);

    // The text handed back, and whether the window was left without Ok.
    QString myText;
    bool didCancel = true;

    QTextEdit *mainTxt() const { return m_text; }
    ButtonBox *okBtn() const { return m_ok; }
    ButtonBox *cancelBtn() const { return m_cancel; }
    QLabel *mainLbl() const { return m_label; }

    void okBtn_Action();

protected:
    // Cancel, Escape or the window manager's close.
    void closeRequested() override;

private:
    QLabel *m_label = nullptr;
    QTextEdit *m_text = nullptr;
    ButtonBox *m_cancel = nullptr;
    ButtonBox *m_ok = nullptr;
};
