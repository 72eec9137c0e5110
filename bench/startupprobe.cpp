// Linked into a program beside its own main(): ends the program as soon as
// its main window has painted and the event loop has run dry, so that the
// whole process's time (taken from outside) is the time to a usable window.
// It hooks in when the application object is made, so the program's main()
// is compiled as it ships, unchanged. The start-up's splash window waits a
// second by design; the probe clicks it away as soon as it shows, as a user
// may, so that the figure is the start-up's work and not that second.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

#ifdef HX_PROBE_PROGRAM
#include "app/startupparts.h"
#endif

namespace {

// The program paints its main window while its open event is still going
// (its steps yield to the event loop), so there the end is also its last
// step having run.
bool startupDone()
{
#ifdef HX_PROBE_PROGRAM
    const QStringList &steps = app::steplog();
    return !steps.isEmpty() && steps.last().startsWith(QLatin1String("29 "));
#else
    return true;
#endif
}

class PaintedAndIdle : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("splashscreen"))
            QTimer::singleShot(0, this, [watched] { clickAway(static_cast<QWidget *>(watched)); });
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (qobject_cast<QMainWindow *>(w->window())) {
                ++m_paints;
                if (!m_waiting) {
                    m_waiting = true;
                    QTimer::singleShot(0, this, [this] { settle(m_paints); });
                }
            }
        }
        return false;
    }

private:
    static void clickAway(QWidget *splash)
    {
        QWidget *picture = splash->findChild<QWidget *>(QStringLiteral("Canvas1"));
        if (!picture)
            return;
        const QPoint at(10, 10);
        QTest::mouseClick(picture, Qt::LeftButton, {}, at);
    }

    // Idle: a zero timer found no paint of the main window since the one
    // before it, twice running.
    void settle(int seen)
    {
        if (m_paints == seen && startupDone() && ++m_quiet >= 2) {
            // What stands open at the end, for a look at what was timed.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    std::fprintf(stderr, "open: %s\n", qPrintable(w->windowTitle()));
            std::fflush(nullptr);
            _exit(0);
        }
        if (m_paints != seen || !startupDone())
            m_quiet = 0;
        const int now = m_paints;
        // While the start-up still runs (inside a modal loop of its own),
        // look again a millisecond later rather than spinning its loop.
        QTimer::singleShot(startupDone() ? 0 : 1, this, [this, now] { settle(now); });
    }

    int m_paints = 0;
    int m_quiet = 0;
    bool m_waiting = false;
};

void install()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        qApp->installEventFilter(new PaintedAndIdle);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
