#pragma once
// Helpers for the common-window tests: find controls by object name, wait
// for windows to close, answer a waiting window from a timer, and flush the
// windows that delete themselves.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "state/dictionary.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/commondialogs.h"
#include "uitest.h"

namespace dialogtest {

template <class T>
T *child(QWidget *w, const char *name)
{
    return w ? w->findChild<T *>(QLatin1String(name)) : nullptr;
}

// Clicks a ButtonBox of a window by its object name, with a real press and
// release in its middle.
inline bool clickButton(QWidget *w, const char *name)
{
    auto *b = child<ButtonBox>(w, name);
    if (!b)
        return false;
    const QPoint mid(b->width() / 2, b->height() / 2);
    uitest::enter(b, mid);
    uitest::click(b, mid);
    return true;
}

inline void key(QWidget *w, int qtKey, const QString &text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QCoreApplication::sendEvent(w, &release);
}

// Lets the windows that closed delete themselves.
inline void flush()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Runs the event loop until cond holds or ms have passed; true when it held.
inline bool waitFor(const std::function<bool()> &cond, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs act from the event loop once find() gives a window, so that a call
// that waits for a window can be answered. Gives up after 5 seconds (the
// window is then closed so that nothing waits for ever).
template <class W>
void answerLater(const std::function<W *()> &find, const std::function<void(W *)> &act)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, find, act] {
        W *w = find();
        if (w && w->isVisible()) {
            timer->stop();
            act(w);
        } else if (clock->elapsed() > 5000) {
            timer->stop();
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->isModal())
                    top->hide();
        } else {
            return;
        }
        timer->deleteLater();
        delete clock;
    });
    timer->start(20);
}

// A main window of the test's own for the common windows.
struct MainWindowAt : commondialogs::MainWindowHost {
    explicit MainWindowAt(QWidget *w) : window(w) { commondialogs::mainwindowhost().install(this); }
    ~MainWindowAt() { commondialogs::mainwindowhost().install(nullptr); }
    QWidget *mainWindow() override { return window; }
    QWidget *window;
};

// Resets what the common windows read between tests.
struct Fresh {
    Fresh()
    {
        wiring::uninstallAll();
        init::prefsdictionary.Clear();
    }
    ~Fresh()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                top->hide();
        flush();
        wiring::uninstallAll();
        init::prefsdictionary.Clear();
    }
};

} // namespace dialogtest
