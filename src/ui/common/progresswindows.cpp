/*
 * Builds two fixed-size windows that show a caption, a logo and a bar without a range while work
 * goes on. Each class keeps at most one window reachable through its own s_open: instance()
 * creates, places and shows it when there is none, and openWindow() only looks. booking blocks the
 * program's other windows and closes itself when its timer fires, so longer work has to stop that
 * timer; Waiting has no timer and stays until it is closed from outside.
 */
#include "ui/common/progresswindows.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "ui/common/uicommon.h"

// QPointers, so they turn null when Qt deletes the window, and the next instance() call builds a
// new one instead of returning a dangling pointer.
QPointer<commondialogs::CommonWindow> booking::s_open;
QPointer<commondialogs::CommonWindow> Waiting::s_open;

namespace {
QLabel *captionLabel(QWidget *parent, const QString &text, const QRect &r)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("Canvas1"));
    l->setGeometry(r);
    l->setFont(uicommon::font(QStringLiteral("Arial"), 12, true));
    l->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0); background: transparent;"));
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

QProgressBar *activityBar(QWidget *parent, const QRect &r)
{
    auto *b = new QProgressBar(parent);
    b->setObjectName(QStringLiteral("ProgressBar1"));
    b->setGeometry(r);
    // No range: the bar only shows that something is going on.
    b->setRange(0, 0);
    b->setValue(0);
    b->setTextVisible(false);
    return b;
}

// Paints straight onto the widget, so it may be called only from that widget's paintEvent. A
// picture that cannot be loaded leaves the space empty.
void drawLogo(QWidget *w)
{
    const QPixmap logo = commondialogs::picture(QStringLiteral("halvexbl.gif"));
    if (logo.isNull())
        return;
    QPainter g(w);
    g.drawPixmap(260, 10, logo);
}
} // namespace

// ---- booking ------------------------------------------------------------

booking::booking(QWidget *parent) : CommonWindow(parent)
{
    setObjectName(QStringLiteral("booking"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QString());
    setFixedSize(408, 88);
    setWindowModality(Qt::ApplicationModal);
    drawOutline = true;
    setAttribute(Qt::WA_DeleteOnClose);
    setInstanceSlot(&s_open);

    m_text = QStringLiteral("Initialising");
    m_caption = captionLabel(this, m_text, QRect(14, 20, 380, 35));
    m_bar = activityBar(this, QRect(21, 67, 366, 12));

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &booking::Timer1_Action);
    m_timer->start();
}

// A window that is already open comes back as it is: neither its caption nor its running timer is
// reset.
booking *booking::instance()
{
    if (!s_open) {
        auto *w = new booking(nullptr);
        // Stored before show(), so a call to instance() made while the window is being shown finds
        // this one.
        s_open = w;
        commondialogs::centreOver(w, QApplication::activeWindow());
        w->show();
    }
    return static_cast<booking *>(s_open.data());
}

booking *booking::openWindow() { return static_cast<booking *>(s_open.data()); }

// m_text keeps the carriage returns for caption(); only the label gets the converted text.
void booking::setCaption(const QString &text)
{
    m_text = text;
    m_caption->setText(commondialogs::linesForDisplay(text));
}

void booking::placeOver(QWidget *main)
{
    if (!main)
        return;
    const QRect m = main->window()->geometry();
    // A main window at x 100 and 1000 wide gives 100 + (1000 - 408) / 2 = 396. For one narrower
    // than 408 the offset is negative and this window sticks out on both sides.
    const double left = m.x() + (m.width() - width()) / 2.0;
    move(int(left), m.y());
}

void booking::Timer1_Action()
{
    m_timer->stop();
    closeWindow();
}

// The base class paints first, so that its background does not cover the logo.
void booking::paintEvent(QPaintEvent *e)
{
    CommonWindow::paintEvent(e);
    drawLogo(this);
}

// ---- Waiting ------------------------------------------------------------

Waiting::Waiting(QWidget *parent) : CommonWindow(parent)
{
    setObjectName(QStringLiteral("Waiting"));
    // Above every window, also other programs', without taking the focus or
    // blocking anything.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setWindowTitle(QString());
    setFixedSize(408, 88);
    setWindowModality(Qt::NonModal);
    drawOutline = true;
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setInstanceSlot(&s_open);

    m_caption = captionLabel(this, QStringLiteral("Processing ... Please wait"), QRect(14, 20, 374, 35));
    m_bar = activityBar(this, QRect(21, 67, 367, 12));
}

// No owner is passed to centreOver(), so the place does not depend on which window is active.
Waiting *Waiting::instance()
{
    if (!s_open) {
        auto *w = new Waiting(nullptr);
        s_open = w;
        commondialogs::centreOver(w, nullptr);
        w->show();
    }
    return static_cast<Waiting *>(s_open.data());
}

Waiting *Waiting::openWindow() { return static_cast<Waiting *>(s_open.data()); }

void Waiting::paintEvent(QPaintEvent *e)
{
    CommonWindow::paintEvent(e);
    drawLogo(this);
}
