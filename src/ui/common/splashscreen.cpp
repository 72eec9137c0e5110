#include "ui/common/splashscreen.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "app/state/runstate.h"
#include "ui/common/Canvas.h"
#include "ui/common/uicommon.h"

QPointer<commondialogs::CommonWindow> splashscreen::s_open;

splashscreen::splashscreen(QWidget *parent) : CommonWindow(parent)
{
    setObjectName(QStringLiteral("splashscreen"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Halvex Splash"));
    setFixedSize(435, 331);
    drawOutline = true;
    setAttribute(Qt::WA_DeleteOnClose);
    setInstanceSlot(&s_open);

    m_canvas = new Canvas(this);
    m_canvas->setObjectName(QStringLiteral("Canvas1"));
    m_canvas->setGeometry(0, 0, 435, 285);
    m_canvas->setFocusPolicy(Qt::NoFocus);
    connect(m_canvas, &Canvas::Paint, this, [this](QPainter *g) {
        if (!m_backdrop.isNull())
            g->drawPixmap(0, 0, m_backdrop);
    });
    connect(m_canvas, &Canvas::MouseDown, this,
            [this](int x, int y, bool *accept) { *accept = Canvas1_MouseDown(x, y); });
    connect(m_canvas, &Canvas::MouseUp, this, &splashscreen::Canvas1_MouseUp);

    m_edition = new QLabel(m_canvas);
    m_edition->setObjectName(QStringLiteral("StaticText2"));
    m_edition->setGeometry(272, 14, 143, 20);
    m_edition->setFont(uicommon::font(QStringLiteral("System"), 12));
    m_edition->setAlignment(Qt::AlignCenter);
    m_edition->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0); background: transparent;"));
    m_edition->setTextInteractionFlags(Qt::NoTextInteraction);
    m_edition->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setGeometry(39, 290, 364, 12);
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);

    m_loading = new QLabel(QStringLiteral("Loading Template Data ..."), this);
    m_loading->setObjectName(QStringLiteral("StaticText1"));
    m_loading->setGeometry(39, 305, 364, 20);
    m_loading->setFont(uicommon::font(QStringLiteral("Arial"), 12, true));
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0); background: transparent;"));
    m_loading->setTextInteractionFlags(Qt::NoTextInteraction);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &splashscreen::Timer1_Action);
    m_timer->start();
    // A splash closed by a click or a caller is gone: its timer never fires.
    connect(this, &CommonWindow::closed, m_timer, &QTimer::stop);

    Canvas1_Open();
    Event_Open();
}

splashscreen *splashscreen::instance()
{
    if (!s_open) {
        auto *w = new splashscreen(nullptr);
        s_open = w;
        commondialogs::centreOver(w, QApplication::activeWindow());
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
    }
    return static_cast<splashscreen *>(s_open.data());
}

splashscreen *splashscreen::openWindow() { return static_cast<splashscreen *>(s_open.data()); }

QString splashscreen::pictureFile()
{
    if (init::tagora == 1)
        return QStringLiteral("Wz.gif");
    if (init::proversion == 1)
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

void splashscreen::closeIfOpen()
{
    if (splashscreen *w = openWindow())
        w->closeWindow();
}

void splashscreen::Canvas1_Open() { m_canvas->update(); }

void splashscreen::Event_Open()
{
    m_backdrop = commondialogs::picture(pictureFile());
    m_canvas->update();
    if (init::schools == 1)
        m_edition->setText(QStringLiteral("Schools Version"));
}

bool splashscreen::Canvas1_MouseDown(int, int) { return true; }

void splashscreen::Canvas1_MouseUp(int, int) { closeWindow(); }

void splashscreen::Timer1_Action()
{
    m_timer->stop();
    closeWindow();
}
