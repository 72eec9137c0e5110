/*
 * Lays out a small login form and runs it modally, handing back a code and the typed entries.
 * ask() drives it: it sets the texts, shows or hides the user row and blocks until the window
 * closes. The button handlers store their code in result and close; a handler on the closed signal
 * then copies result and both fields into locals of ask(), which outlive the window.
 */
#include "uicommon/AnswerWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"

namespace {
commondialogs::LabelStyle captionStyle(bool wrap = false)
{
    return {.font = uicommon::font(QStringLiteral("Arial"), 12, true),
            .align = Qt::AlignLeft | Qt::AlignVCenter,
            .wrap = wrap};
}
} // namespace

AnswerWindow::AnswerWindow(QWidget *parent)
    : SingleWindow(parent, {.name = "AnswerWindow", .size = {421, 171}})
{
    // The user-name row: hiding its holder hides the row.
    m_userRow = commondialogs::place<QWidget>(this, "Canvas1", QRect(26, 58, 337, 29));
    // Positions inside the row are relative to it, so the row's origin (26, 58) is taken off: x is
    // 201 - 26 = 175, which puts this field at 201 in the window, in line with the password field.
    m_user = commondialogs::place<QLineEdit>(m_userRow, "user", QRect(201 - 26, 62 - 58, 134, 22));
    m_labels[1] = commondialogs::addLabel(m_userRow, "ask1_1", QStringLiteral("User name"),
                                          QRect(73 - 26, 68 - 58, 116, 19), captionStyle());
    m_password = commondialogs::place<QLineEdit>(this, "password", QRect(201, 99, 134, 22));
    m_password->setEchoMode(QLineEdit::Password);
    for (QLineEdit *field : {m_user, m_password})
        field->setFont(uicommon::font(QStringLiteral("Arial"), 12));
    m_ok = addButton("PushButton1", QStringLiteral("OK"), QRect(336, 133, 70, 20), {.takesFocus = false});
    m_cancel = addButton("PushButton2", QStringLiteral("Cancel"), QRect(253, 133, 70, 20), {.takesFocus = false});
    m_labels[0] = commondialogs::addLabel(
        this, "ask1_0", commondialogs::linesForDisplay(QStringLiteral("Type your User Name and Password\r"
                                                                      "To log into the database server")),
        QRect(31, 14, 360, 38), captionStyle(true));
    m_labels[2] = commondialogs::addLabel(this, "ask1_2", QStringLiteral("Password"), QRect(73, 103, 116, 19),
                                          captionStyle());
    setTabOrder(m_user, m_password);

    connect(m_user, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, m_ok, &ButtonBox::push);
    connect(m_ok, &ButtonBox::Action, this, &AnswerWindow::PushButton1_Action);
    connect(m_cancel, &ButtonBox::Action, this, &AnswerWindow::PushButton2_Action);
}

QLabel *AnswerWindow::ask1(int index) const { return index >= 0 && index < 3 ? m_labels[index] : nullptr; }

void AnswerWindow::PushButton1_Action()
{
    // Set before closing, because the closed handler in ask() reads it.
    result = 1;
    closeWindow();
}

void AnswerWindow::PushButton2_Action()
{
    result = 0;
    closeWindow();
}

int AnswerWindow::ask(const QString &heading, const QString &caption, const QString &userCaption, QString &user,
                      QString &password, QWidget *over)
{
    QPointer<AnswerWindow> w = instance();
    // Stays -1 unless a button handler runs, which tells any other way of closing apart from
    // Cancel's 0.
    w->result = -1;
    w->m_labels[0]->setText(commondialogs::linesForDisplay(heading));
    w->m_labels[1]->setText(caption);
    if (userCaption.isEmpty()) {
        w->m_userRow->hide();
        w->m_password->setFocus();
    } else {
        w->m_labels[2]->setText(userCaption);
        w->m_userRow->show();
        w->m_user->setFocus();
    }
    if (over) {
        // At the window's top edge, centred across it.
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        const QRect frame = over->frameGeometry();
        // For a frame 1000 wide and this window at 421, the offset is 289.5, cut to 289. Over a
        // narrower frame it turns negative and the window sticks out on both sides.
        w->move(frame.left() + int((frame.width() - w->width()) / 2.0), frame.top());
    }
    // Kept while the window closes: it is gone once the modal loop ends.
    int result = -1;
    QString typedUser, typedPassword;
    QObject::connect(w, &CommonWindow::closed, w, [&, w] {
        result = w->result;
        typedUser = w->m_user->text();
        typedPassword = w->m_password->text();
    });
    w->showModal();
    // Cancel or no answer leaves the caller's strings untouched. OK writes both, even with the
    // user row hidden; user then takes the hidden field's text.
    if (result == 1) {
        user = typedUser;
        password = typedPassword;
    }
    return result;
}
