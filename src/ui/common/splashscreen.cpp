/*
 * Shows a picture with a loading bar beneath it, either at startup, where a timer closes it after
 * a second, or as an about box, where it waits for a click. The constructor builds the parts,
 * starts the timer and then loads the picture through Event_Open(); the canvas draws whatever
 * m_backdrop holds. Picture and edition text follow the init flags as they stand at construction,
 * so those must be set before the first instance() call.
 */
#include "ui/common/splashscreen.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "app/state/runstate.h"
#include "ui/common/Canvas.h"
#include "ui/common/uicommon.h"

splashscreen::splashscreen(QWidget *parent)
    : SingleWindow(parent, {.name = "splashscreen", .title = QStringLiteral("Halvex Splash"), .size = {435, 331}})
{
    m_canvas = commondialogs::place<Canvas>(this, "Canvas1", QRect(0, 0, 435, 285));
    m_canvas->setFocusPolicy(Qt::NoFocus);
    connect(m_canvas, &Canvas::Paint, this, [this](QPainter *g) {
        if (!m_backdrop.isNull())
            g->drawPixmap(0, 0, m_backdrop);
    });
    connect(m_canvas, &Canvas::MouseDown, this,
            [this](int x, int y, bool *accept) { *accept = Canvas1_MouseDown(x, y); });
    connect(m_canvas, &Canvas::MouseUp, this, &splashscreen::Canvas1_MouseUp);

    m_edition = commondialogs::addLabel(m_canvas, "StaticText2", QString(), QRect(272, 14, 143, 20),
                                        {.font = uicommon::font(QStringLiteral("System"), 12),
                                         .align = Qt::AlignCenter});
    // The label lies on the canvas; without this a click on its text would not reach the canvas
    // and close the window.
    m_edition->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_bar = commondialogs::place<QProgressBar>(this, "ProgressBar1", QRect(39, 290, 364, 12));
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);

    m_loading = commondialogs::addLabel(this, "StaticText1",
                                        QStringLiteral("Loading Template Data ..."), QRect(39, 305, 364, 20),
                                        {.font = uicommon::font(QStringLiteral("Arial"), 12, true),
                                         .align = Qt::AlignCenter});

    m_timer = commondialogs::startSingleShot(this, "Timer1", 1000);
    connect(m_timer, &QTimer::timeout, this, &splashscreen::Timer1_Action);
    // A splash closed by a click or a caller is gone: its timer never fires.
    connect(this, &CommonWindow::closed, m_timer, &QTimer::stop);

    Canvas1_Open();
    Event_Open();
}

void splashscreen::opened(splashscreen *w)
{
    commondialogs::centreOver(w, QApplication::activeWindow());
    // Set before show(), since Qt does not apply a new modality to a window that is already
    // visible.
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
}

// tagora is tested first and wins when proversion is 1 as well.
QString splashscreen::pictureFile()
{
    if (init::tagora == 1)
        return QStringLiteral("Wz.gif");
    if (init::proversion == 1)
        return QStringLiteral("HX1.png");
    return QStringLiteral("HX.png");
}

void splashscreen::showAtStartup() { instance()->showModal(); }

// Stopping the timer keeps the window open until it is clicked. The height of 280 cuts off the
// strip from 290 down, where the hidden bar and loading text sit.
void splashscreen::showAbout()
{
    instance()->Timer1()->stop();
    instance()->StaticText1()->hide();
    instance()->ProgressBar1()->hide();
    instance()->setFixedSize(instance()->width(), 280);
    instance()->show();
}

void splashscreen::Canvas1_Open() { m_canvas->update(); }

void splashscreen::Event_Open()
{
    m_backdrop = commondialogs::picture(pictureFile());
    m_canvas->update();
    if (init::schools == 1)
        m_edition->setText(QStringLiteral("Schools Version"));
}

// The result goes back through the accept flag of the canvas's signal; the window closes on the
// release, not on the press.
bool splashscreen::Canvas1_MouseDown(int, int) { return true; }

void splashscreen::Canvas1_MouseUp(int, int) { closeWindow(); }

void splashscreen::Timer1_Action()
{
    m_timer->stop();
    closeWindow();
}
