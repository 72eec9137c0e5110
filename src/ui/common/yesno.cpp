/*
 * Asks a Yes/No question, with Cancel on request, in one shared window. ask() fills the window,
 * shows it modally and returns the answer; buttons and keys all lead to finish(), which stores the
 * answer, sets datastore::yes and emits answered() before closing. The window is deleted on
 * closing, so ask() takes the answer from the signal and not from the window. Whether the Cancel
 * button is visible also decides what Escape and a close request do.
 */
#include "ui/common/yesno.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "app/state/runstate.h"
#include "ui/common/ButtonBox.h"
#include "ui/common/Canvas.h"
#include "ui/common/commondialogs.h"
#include "ui/common/uicommon.h"

using commondialogs::Anchors;

QPointer<commondialogs::CommonWindow> yesno::s_open;

namespace {
// The buttons take no focus, so that key presses go to the window, whose keyPressEvent() maps them
// to buttons.
ButtonBox *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &r, bool isDefault)
{
    auto *b = new ButtonBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setGeometry(r);
    b->cornerWidth = b->cornerHeight = 5;
    b->borderWidth = 1;
    b->textAlign = 1;
    b->isDefault = isDefault;
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

yesno::yesno(QWidget *parent) : CommonWindow(parent)
{
    setObjectName(QStringLiteral("yesno"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QString());
    resize(449, 153);
    setMinimumSize(64, 64);
    drawOutline = true;
    setAttribute(Qt::WA_DeleteOnClose);
    setInstanceSlot(&s_open);
    // The window itself has to accept the focus, because its buttons refuse it.
    setFocusPolicy(Qt::StrongFocus);

    m_bar = new Canvas(this);
    m_bar->setObjectName(QStringLiteral("Rectangle1"));
    m_bar->setGeometry(0, 0, 449, 39);
    connect(m_bar, &Canvas::Paint, this, &yesno::Rectangle1_Paint);

    m_title = new QLabel(QStringLiteral("Save?"), m_bar);
    m_title->setObjectName(QStringLiteral("notifLbl2"));
    m_title->setGeometry(22, 9, 427, 20);
    m_title->setFont(uicommon::font(QStringLiteral("Arial"), 15));
    m_title->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255); background: transparent;"));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setWordWrap(false);

    m_icon = new Canvas(this);
    m_icon->setObjectName(QStringLiteral("Canvas2"));
    m_icon->setGeometry(20, 51, 80, 80);
    connect(m_icon, &Canvas::Paint, this, &yesno::Canvas2_Paint);
    // The icon passes its keys on.
    connect(m_icon, &Canvas::KeyDown, this, [](const QString &, bool *handled) { *handled = false; });

    m_question = new QLabel(QStringLiteral("Untitled"), this);
    m_question->setObjectName(QStringLiteral("notifLbl"));
    m_question->setGeometry(104, 51, 335, 57);
    m_question->setFont(uicommon::font(QStringLiteral("Arial"), 12));
    m_question->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0); background: transparent;"));
    m_question->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_question->setWordWrap(true);

    m_no = makeButton(this, "noBtn", QStringLiteral("No"), QRect(267, 116, 80, 28), false);
    m_yes = makeButton(this, "yesBtn", QStringLiteral("Yes"), QRect(359, 116, 80, 28), true);
    m_cancel = makeButton(this, "cancelBtn", QStringLiteral("Cancel"), QRect(175, 116, 80, 28), false);
    m_cancel->hide();
    connect(m_yes, &ButtonBox::Action, this, &yesno::yesBtn_Action);
    connect(m_no, &ButtonBox::Action, this, &yesno::noBtn_Action);
    connect(m_cancel, &ButtonBox::Action, this, &yesno::cancelBtn_Action);
    // Keys that arrive at the Yes button follow the same rules as keys sent to the window;
    // reporting them as handled keeps the button from acting on them as well.
    connect(m_yes, &ButtonBox::KeyDown, this, [this](const QString &key, bool *handled) {
        handleKey(key);
        *handled = true;
    });

    m_anchors.add(m_bar, Anchors::Left | Anchors::Top);
    m_anchors.add(m_title, Anchors::Left | Anchors::Top | Anchors::Right);
    m_anchors.add(m_question, Anchors::All);
    m_anchors.add(m_no, Anchors::Right | Anchors::Bottom);
    m_anchors.add(m_yes, Anchors::Right | Anchors::Bottom);
    m_anchors.add(m_cancel, Anchors::Right | Anchors::Bottom);
}

// Only creates the window; showing it is left to ask() or the caller.
yesno *yesno::instance()
{
    if (!s_open)
        s_open = new yesno(nullptr);
    return static_cast<yesno *>(s_open.data());
}

yesno *yesno::openWindow() { return static_cast<yesno *>(s_open.data()); }

// Sets all three parts each time, because the window may still carry those of an earlier question.
void yesno::setQuestion(const QString &question, const QString &title, bool withCancel)
{
    m_question->setText(commondialogs::linesForDisplay(question));
    m_title->setText(title);
    m_cancel->setVisible(withCancel);
}

ui::Answer yesno::ask(const QString &question, const QString &title, bool withCancel, QWidget *parent)
{
    yesno *w = instance();
    w->setQuestion(question, title, withCancel);
    // The answer arrives through the signal: the window deletes itself once
    // it has closed.
    ui::Answer result = datastore::yes ? ui::Answer::Yes : ui::Answer::No;
    // The lambda writes to a local variable of ask(), so the connection must not outlive this
    // call. With w as the context, Qt drops it when the window is deleted; otherwise it is cut by
    // hand below. If no answer is emitted, result keeps the value taken from datastore::yes.
    const QMetaObject::Connection c =
        QObject::connect(w, &yesno::answered, w, [&result](ui::Answer a) { result = a; });
    // The window may be gone when showModalWithin() returns, and w would then dangle; the guard
    // turns null in that case.
    QPointer<yesno> guard(w);
    w->showModalWithin(parent ? parent : commondialogs::mainWindow());
    if (guard)
        QObject::disconnect(c);
    return result;
}

// The signal goes out before closeWindow(), while the window and the connection made by ask()
// still exist. For Cancel datastore::yes becomes false, just as for No, so only the Answer value
// tells those two apart.
void yesno::finish(ui::Answer a)
{
    m_answer = a;
    m_hasAnswer = true;
    datastore::yes = a == ui::Answer::Yes;
    Q_EMIT answered(a);
    closeWindow();
}

void yesno::yesBtn_Action() { finish(ui::Answer::Yes); }
void yesno::noBtn_Action() { finish(ui::Answer::No); }
void yesno::cancelBtn_Action() { finish(ui::Answer::Cancel); }

// Return pushes Yes. Escape pushes Cancel when that button is visible; otherwise it does nothing,
// and the user has to choose Yes or No.
void yesno::handleKey(const QString &key)
{
    if (key == QString(QChar(uicommon::key::Return)) || key == QStringLiteral("\n"))
        m_yes->push();
    else if (key == QString(QChar(uicommon::key::Escape)) && m_cancel->isVisible())
        m_cancel->push();
}

// Each key is accepted, known or not, and the base class does not see it, so no other handling of
// Escape or Return gets in.
void yesno::keyPressEvent(QKeyEvent *e)
{
    handleKey(uicommon::keyString(e));
    e->accept();
}

void yesno::closeRequested()
{
    // Only the buttons close the question; a question that may be
    // cancelled takes the window manager's close as Cancel.
    if (m_cancel->isVisible())
        m_cancel->push();
}

void yesno::resizeEvent(QResizeEvent *e)
{
    CommonWindow::resizeEvent(e);
    m_anchors.apply();
}

// The fill is drawn before the opacity is lowered and stays solid; only the edge lines let it
// shine through. At a height of 39 the black lines lie at y 0 and 38, the white ones at 1 and 37.
void yesno::Rectangle1_Paint(QPainter *g)
{
    const int w = m_bar->width(), h = m_bar->height();
    g->fillRect(0, 0, w, h, QColor(0, 103, 186));
    g->setOpacity(uicommon::opacityFor(75));
    uicommon::drawLine(*g, 0, 0, w, 0, Qt::black);
    uicommon::drawLine(*g, 0, h - 1, w, h - 1, Qt::black);
    uicommon::drawLine(*g, 0, 1, w, 1, Qt::white);
    uicommon::drawLine(*g, 0, h - 2, w, h - 2, Qt::white);
}

void yesno::Canvas2_Paint(QPainter *g)
{
    const QPixmap pic = commondialogs::picture(QStringLiteral("tgIconNew.png"));
    if (pic.isNull())
        return;
    // The picture is stretched to the canvas, 80 by 80, whatever its own size, and smoothing keeps
    // the scaled edges from looking jagged.
    g->setRenderHint(QPainter::SmoothPixmapTransform);
    g->drawPixmap(QRect(0, 0, m_icon->width(), m_icon->height()), pic, pic.rect());
}
