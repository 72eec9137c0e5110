#pragma once
// askwin: a one-line text prompt with OK and Cancel, shown as a sheet over
// its opener. The caller sets the message and the field's caption, shows the
// window and reads the result after it has closed:
//
//   std::optional<QString> address = askwin::ask(
//       "Enter an email address to send to", "Email", false);
//   if (!address) return;   // cancelled: nothing to do
//
// OK, or Return in the field, confirms with the field's text. Cancel (and
// closing the window any other way) leaves no answer: the caller is told the
// prompt was cancelled and never gets a text to act on.
#include "uicommon/dialogsupport.h"

#include <QPointer>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class askwin : public commondialogs::CommonWindow {
    Q_OBJECT
public:
    enum class Result { Open, Confirmed, Cancelled };

    // The open window, or a fresh one.
    static askwin *instance();
    // Shows the window modally over parent (the active window when none is
    // given) with the message, the field's caption and the field masked or
    // not. The typed text, or nothing when the user cancelled. The program
    // asks through ui::service().prompt, which comes here once
    // commondialogs::install has routed it.
    static std::optional<QString> ask(const QString &message, const QString &caption, bool masked,
                                      QWidget *parent = nullptr);

    // The result, read after the window has closed: the field's text after
    // OK or Return, empty otherwise.
    QString answerText;
    Result result() const { return m_result; }
    bool cancelled() const { return m_result != Result::Confirmed; }

    // Controls: StaticText1(3) the message line, StaticText1(0) the field's
    // caption.
    QLabel *StaticText1(int index) const;
    QLineEdit *passFld() const { return m_field; }
    QPushButton *okBtn() const { return m_ok; }
    QPushButton *cancelBtn() const { return m_cancel; }

    void okBtn_Action();
    void cancelBtn_Action();
    // A key typed into the field (as a one-character string); true when the
    // window used it (Return confirms).
    bool passFld_KeyDown(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    // Escape or the window manager's close: no answer.
    void closeRequested() override;

private:
    explicit askwin(QWidget *parent = nullptr);
    QLabel *m_message = nullptr;
    QLabel *m_caption = nullptr;
    QLineEdit *m_field = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_ok = nullptr;
    Result m_result = Result::Open;
    static QPointer<commondialogs::CommonWindow> s_open;
};
