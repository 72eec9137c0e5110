#include "uicommon/progresswindows.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"

// ---- ActivityWindow -----------------------------------------------------

void ActivityWindow::addActivity(const QString &caption, const QRect &captionArea, const QRect &barArea)
{
    m_caption = commondialogs::addLabel(this, "Canvas1", caption, captionArea,
                                        {.font = uicommon::font(QStringLiteral("Arial"), 12, true),
                                         .align = Qt::AlignHCenter | Qt::AlignTop,
                                         .wrap = true});
    m_bar = commondialogs::place<QProgressBar>(this, "ProgressBar1", barArea);
    // No range: the bar only shows that something is going on.
    m_bar->setRange(0, 0);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
}

void ActivityWindow::paintEvent(QPaintEvent *e)
{
    CommonWindow::paintEvent(e);
    const QPixmap logo = commondialogs::picture(QStringLiteral("halvexbl.gif"));
    if (logo.isNull())
        return;
    QPainter g(this);
    g.drawPixmap(260, 10, logo);
}

// ---- booking ------------------------------------------------------------

booking::booking(QWidget *parent) : SingleWindow(parent, {.name = "booking", .size = {408, 88}})
{
    setWindowModality(Qt::ApplicationModal);

    m_text = QStringLiteral("Initialising");
    addActivity(m_text, QRect(14, 20, 380, 35), QRect(21, 67, 366, 12));

    // The timer fires once: the window closes.
    m_timer = commondialogs::startSingleShot(this, "Timer1", 1000);
    connect(m_timer, &QTimer::timeout, this, &booking::closeWindow);

    m_cancel = addButton("CancelButton", QStringLiteral("Cancel"), QRect(310, 90, 77, 22));
    m_cancel->hide();
    connect(m_cancel, &ButtonBox::Action, this, &booking::cancelPressed);
}

void booking::setCancellable(bool cancellable)
{
    m_cancel->setVisible(cancellable);
    setFixedSize(408, cancellable ? 122 : 88);
}

void booking::closeRequested()
{
    if (m_cancel->isVisible() && m_cancel->isEnabled())
        Q_EMIT cancelPressed();
}

void booking::opened(booking *w)
{
    commondialogs::centreOver(w, QApplication::activeWindow());
    w->show();
}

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
    const double left = m.x() + (m.width() - width()) / 2.0;
    move(int(left), m.y());
}

// ---- Waiting ------------------------------------------------------------

// Above every window, also other programs', without taking the focus or
// blocking anything.
Waiting::Waiting(QWidget *parent)
    : SingleWindow(parent, {.name = "Waiting",
                            .size = {408, 88},
                            .flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                     | Qt::WindowDoesNotAcceptFocus})
{
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_ShowWithoutActivating);

    addActivity(QStringLiteral("Processing ... Please wait"), QRect(14, 20, 374, 35), QRect(21, 67, 367, 12));
}

void Waiting::opened(Waiting *w)
{
    commondialogs::centreOver(w, nullptr);
    w->show();
}
