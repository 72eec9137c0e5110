// Linked into a program beside its own main(): ends the program as soon as
// its main window has painted and the event loop has run dry, so that the
// whole process's time (taken from outside) is the time to a usable window.
// It hooks in when the application object is made, so the program's main()
// is compiled as it ships, unchanged. Nothing is clicked: the splash window
// goes when the start-up lets it go.
//
// HX_PROBE_END says which end is timed (a bench tool's own switch, read
// only by this probe): "painted" (the default) ends at the main window
// painted and idle; "splash" also waits for the splash window to have gone
// by itself. A bare window has no splash: both ends are its painted window.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWidget>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

#ifdef HX_PROBE_PROGRAM
#include "app/startupparts.h"
#endif

namespace {

// The program builds and paints its main window in its open event, whose
// steps yield to the event loop; at step 23 it shows the splash window,
// which waits by design (a modal loop of its own) before the last steps.
// The main window is there for the user once the start-up reached the
// splash; the whole start-up is done at its last step.
bool reachedStep(int step)
{
#ifdef HX_PROBE_PROGRAM
    const QStringList &steps = app::steplog();
    return !steps.isEmpty() && steps.last().section(QLatin1Char(' '), 0, 0).toInt() >= step;
#else
    Q_UNUSED(step);
    return true;
#endif
}

class PaintedAndIdle : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->objectName() == QLatin1String("splashscreen"))
            m_splashGone = true;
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
    bool ended() const
    {
#ifdef HX_PROBE_PROGRAM
        if (m_waitForSplash)
            return m_splashGone && reachedStep(29);
#endif
        return reachedStep(23);
    }

    // Idle: a zero timer found no paint of the main window since the one
    // before it, twice running.
    void settle(int seen)
    {
        if (m_paints == seen && ended() && ++m_quiet >= 2) {
            // What stands open at the end, for a look at what was timed.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    std::fprintf(stderr, "open: %s\n", qPrintable(w->windowTitle()));
            std::fflush(nullptr);
            _exit(0);
        }
        if (m_paints != seen || !ended())
            m_quiet = 0;
        const int now = m_paints;
        // While the start-up still runs (inside a modal loop of its own),
        // look again a millisecond later rather than spinning its loop.
        QTimer::singleShot(ended() ? 0 : 1, this, [this, now] { settle(now); });
    }

    int m_paints = 0;
    int m_quiet = 0;
    bool m_waiting = false;
    bool m_splashGone = false;
    const bool m_waitForSplash = qgetenv("HX_PROBE_END") == "splash";
};

void install()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        qApp->installEventFilter(new PaintedAndIdle);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
