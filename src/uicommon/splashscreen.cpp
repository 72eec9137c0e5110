#include "uicommon/splashscreen.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "state/runstate.h"
#include "uicommon/Canvas.h"
#include "uicommon/uicommon.h"

splashscreen::splashscreen(QWidget *parent)
    : SingleWindow(parent, {.name = "splashscreen", .title = QStringLiteral("Halvex Splash"), .size = {435, 331}})
{
    m_canvas = commondialogs::place<Canvas>(this, "Canvas1", QRect(0, 0, 435, 285));
    m_canvas->setFocusPolicy(Qt::NoFocus);
    m_backdrop = commondialogs::picture(pictureFile());
    connect(m_canvas, &Canvas::Paint, this, [this](QPainter *g) {
        if (!m_backdrop.isNull())
            g->drawPixmap(0, 0, m_backdrop);
    });
    // A click on the picture closes the splash.
    connect(m_canvas, &Canvas::MouseDown, this, [](int, int, bool *accept) { *accept = true; });
    connect(m_canvas, &Canvas::MouseUp, this, &splashscreen::closeWindow);

    m_edition = commondialogs::addLabel(m_canvas, "StaticText2", QString(), QRect(272, 14, 143, 20),
                                        {.font = uicommon::font(QStringLiteral("System"), 12),
                                         .align = Qt::AlignCenter});
    m_edition->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (init::editionFlags.schools == 1)
        m_edition->setText(QStringLiteral("Schools Version"));

    m_bar = commondialogs::place<QProgressBar>(this, "ProgressBar1", QRect(39, 290, 364, 12));
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);

    m_loading = commondialogs::addLabel(this, "StaticText1",
                                        QStringLiteral("Loading Template Data ..."), QRect(39, 305, 364, 20),
                                        {.font = uicommon::font(QStringLiteral("Arial"), 12, true),
                                         .align = Qt::AlignCenter});

    m_timer = commondialogs::startSingleShot(this, "Timer1", 1000);
    connect(m_timer, &QTimer::timeout, this, &splashscreen::closeWindow);
    // A splash closed by a click or a caller is gone: its timer never fires.
    connect(this, &CommonWindow::closed, m_timer, &QTimer::stop);
}

void splashscreen::opened(splashscreen *w)
{
    commondialogs::centreOver(w, QApplication::activeWindow());
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
}

QString splashscreen::pictureFile()
{
    if (init::tagora == 1)
        return QStringLiteral("Wz.gif");
    if (init::editionFlags.proversion == 1)
        return QStringLiteral("HX1.png");
    return QStringLiteral("HX.png");
}

void splashscreen::showAtStartup() { instance()->showModal(); }

void splashscreen::showAbout()
{
    instance()->Timer1()->stop();
    instance()->StaticText1()->hide();
    instance()->ProgressBar1()->hide();
    instance()->setFixedSize(instance()->width(), 280);
    instance()->show();
}
