#include "uicommon/progresswindows.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "state/yield.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/menukeys.h"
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

void booking::keyPressEvent(QKeyEvent *e)
{
    // The window's menu keys act only while it is the active window, and
    // this one is in front of it while the work runs: Quit (Control+Q) typed
    // now would be lost. Like other input that waits for the work, the key
    // runs its item once the work has ended, through the usual item (Quit
    // asks about unsaved edits there), once.
    const Qt::KeyboardModifiers menuKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const int key = e->key();
    const bool modifierOnly = key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
                              key == Qt::Key_Shift || key == Qt::Key_AltGr || key == Qt::Key_unknown;
    if (m_over && (e->modifiers() & menuKeys) && !modifierOnly) {
        const QKeySequence typed(e->keyCombination());
        const QPointer<QWidget> over = m_over;
        if (uicommon::menuItemForKey(over->findChild<QMenuBar *>(), typed)) {
            e->accept();
            yielding::atRest(over, [over, typed] {
                if (!over)
                    return;
                if (QAction *item = uicommon::menuItemForKey(over->findChild<QMenuBar *>(), typed))
                    item->trigger();
            });
            return;
        }
    }
    SingleWindow::keyPressEvent(e);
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
    m_over = main->window();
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
