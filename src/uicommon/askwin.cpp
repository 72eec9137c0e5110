#include "uicommon/askwin.h"

#include "uicommon/uicommon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QPointer<commondialogs::CommonWindow> askwin::s_open;

askwin::askwin(QWidget *parent) : CommonWindow(parent)
{
    setObjectName(QStringLiteral("askwin"));
    setFixedSize(410, 135);
    setWindowTitle(QString());
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    const QFont font = uicommon::font(QStringLiteral("System"), 12);

    m_message = new QLabel(QStringLiteral("Please enter an adminstrator password below"), this);
    m_message->setObjectName(QStringLiteral("StaticText1_3"));
    m_message->setGeometry(0, 0, 410, 49);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setAutoFillBackground(true);

    m_caption = new QLabel(QStringLiteral("Password"), this);
    m_caption->setObjectName(QStringLiteral("StaticText1_0"));
    m_caption->setGeometry(20, 62, 58, 20);
    m_caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("passFld"));
    m_field->setGeometry(90, 61, 300, 22);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->installEventFilter(this);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelBtn"));
    m_cancel->setGeometry(240, 97, 69, 20);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("okBtn"));
    m_ok->setGeometry(321, 97, 69, 20);
    // Neither button answers Return; the field does.
    for (QPushButton *b : {m_cancel, m_ok}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_message, m_caption, m_field, m_cancel, m_ok})
        w->setFont(font);
    connect(m_ok, &QPushButton::clicked, this, &askwin::okBtn_Action);
    connect(m_cancel, &QPushButton::clicked, this, &askwin::cancelBtn_Action);
    setInstanceSlot(&s_open);
}

askwin *askwin::instance()
{
    if (!s_open)
        s_open = new askwin(nullptr);
    return static_cast<askwin *>(s_open.data());
}

QLabel *askwin::StaticText1(int index) const
{
    switch (index) {
    case 0:
        return m_caption;
    case 3:
        return m_message;
    default:
        return nullptr;
    }
}

void askwin::okBtn_Action()
{
    answerText = m_field->text();
    m_result = Result::Confirmed;
    closeWindow();
}

void askwin::cancelBtn_Action()
{
    answerText.clear();
    m_result = Result::Cancelled;
    closeWindow();
}

bool askwin::passFld_KeyDown(const QString &key)
{
    if (key == QString(QChar(uicommon::key::Return))) {
        okBtn_Action();
        return true;
    }
    return false;
}

bool askwin::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_field && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (passFld_KeyDown(uicommon::keyString(k)))
            return true;
    }
    return CommonWindow::eventFilter(watched, e);
}

void askwin::closeRequested()
{
    answerText.clear();
    m_result = Result::Cancelled;
    closeWindow();
}

std::optional<QString> askwin::ask(const QString &message, const QString &caption, bool masked, QWidget *parent)
{
    QPointer<askwin> w = instance();
    w->m_field->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    w->m_message->setText(message);
    w->m_caption->setText(caption);
    w->m_field->clear();
    w->m_field->setFocus();
    w->showModalWithin(parent ? parent : QApplication::activeWindow());
    if (!w)
        return std::nullopt;
    const std::optional<QString> answer =
        w->cancelled() ? std::nullopt : std::optional<QString>(w->answerText);
    w->deleteLater();
    return answer;
}
