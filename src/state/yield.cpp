#include "yield.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <memory>
#include <time.h>
#include <vector>

namespace yielding {
namespace {

constexpr qint64 kBudgetMs = 15;

// The kernel's coarse clock is a read of a value the kernel keeps up to date
// (a few nanoseconds, no system call even under a virtual machine), and its
// few milliseconds of resolution are ample for a 15 ms budget.
qint64 coarseMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

struct Allowed {
    QPointer<QObject> object;
    const QObject *key; // the object as given, to find its entry once it has gone
    bool input;
};

struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

bool isUserInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

class Gate : public QObject {
public:
    int depth = 0;
    int painting = 0; // Painting scopes alive
    quint64 count = 0;
    qint64 last = -kBudgetMs;
    std::vector<Allowed> allowed;
    std::vector<Held> held;
    Observer observer = nullptr;
    void *context = nullptr;
    bool replayWired = false;

    bool lets(const QObject *r, bool input) const
    {
        for (const QObject *o = r; o; o = o->parent()) {
            for (const Allowed &a : allowed)
                if (a.object == o && (a.input || !input))
                    return true;
        }
        return false;
    }
    bool anyInputWindow() const
    {
        for (const Allowed &a : allowed)
            if (a.input && a.object)
                return true;
        return false;
    }
    bool anyDevice() const
    {
        for (const Allowed &a : allowed)
            if (!a.input && a.object)
                return true;
        return false;
    }

    bool eventFilter(QObject *r, QEvent *e) override
    {
        if (depth == 0)
            return false;
        const QEvent::Type t = e->type();
        if (painting > 0 && (t == QEvent::UpdateRequest || t == QEvent::Expose)) {
            // The window is painted once the paint under way has ended.
            held.push_back(Held{QPointer<QObject>(r), std::unique_ptr<QEvent>(e->clone())});
            wireReplay();
            return true;
        }
        if (t == QEvent::SockAct || t == QEvent::SockClose) {
            // A socket that is not this work's stays ready, and its notifier
            // fires again once the loop is at rest: nothing is lost.
            return !lets(r, false);
        }
        if (t == QEvent::Timer) {
            if (lets(r, false))
                return false;
            // A timer that is not this work's (it comes through only while
            // the work lets one of its own through) fires once the loop is at
            // rest, not an interval later.
            const int id = static_cast<QTimerEvent *>(e)->timerId();
            bool known = false;
            for (const Held &h : held)
                known = known || (h.receiver == r && h.event->type() == QEvent::Timer &&
                                  static_cast<QTimerEvent *>(h.event.get())->timerId() == id);
            if (!known)
                held.push_back(Held{QPointer<QObject>(r), std::make_unique<QTimerEvent>(id)});
            wireReplay();
            return true;
        }
        if (t == QEvent::Close && r->isWidgetType() && e->spontaneous() && !lets(r, true)) {
            // The window manager's close of a window the work does not let
            // through (the main window while a picker's list fills, with no
            // modal window of the work in front to keep the close away): its
            // handler would commit, save, close the databases and quit from
            // inside the work. Refused for now, and
            // asked again once the work has ended, as the window's own
            // close, which the user's click was.
            e->ignore();
            held.push_back(Held{QPointer<QObject>(r), std::unique_ptr<QEvent>(e->clone())});
            wireReplay();
            return true;
        }
        if (!isUserInput(t))
            return false;
        if (lets(r, true))
            return false;
        // While a window of the work takes input, what reaches its native
        // window is routed on to the widget under it, where this filter sees
        // it again; the modal window keeps other windows' input away.
        if (r->isWindowType() && anyInputWindow())
            return false;
        held.push_back(Held{QPointer<QObject>(r), std::unique_ptr<QEvent>(e->clone())});
        wireReplay();
        return true;
    }

    // Held input is handed on at the event loop's next turn outside a
    // yield: the work has ended then.
    void wireReplay()
    {
        if (replayWired)
            return;
        if (auto *d = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
            replayWired = true;
            // An event loop about to wait, or any turn of one outside a
            // yield (a test's wait, a modal window's loop), finds the work
            // ended.
            QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { replay(); });
            QObject::connect(d, &QAbstractEventDispatcher::awake, this, [this] { replay(); });
        }
    }
    void replay()
    {
        if (depth != 0 || painting != 0 || held.empty())
            return;
        std::vector<Held> now;
        now.swap(held);
        for (Held &h : now) {
            if (!h.receiver)
                continue;
            // A held close runs the widget's whole close (the event, then
            // the hide), in its place among the held input.
            if (h.event->type() == QEvent::Close)
                QMetaObject::invokeMethod(h.receiver, "close", Qt::QueuedConnection);
            else
                QCoreApplication::postEvent(h.receiver, h.event.release());
        }
    }
};

Gate *gate()
{
    static Gate *g = nullptr;
    auto *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (!g) {
        g = new Gate;
        g->moveToThread(app->thread());
        // The gate filters only while a work yields (pump puts it in place):
        // outside a yield every event passes untouched.
        // The application object outlives every work; the gate goes with it.
        g->setParent(app);
        QObject::connect(app, &QObject::destroyed, [] { g = nullptr; });
    }
    return g;
}

} // namespace

void pump(int ms)
{
    Gate *g = gate();
    if (!g)
        return;
    ++g->count;
    if (g->observer)
        g->observer(g->count, g->context);
    // Without a device or reply of its own the work waits on nothing the
    // dispatcher delivers: timers and sockets are not even looked at.
    QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
    if (!g->anyDevice())
        flags |= QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    if (!g->anyInputWindow())
        flags |= QEventLoop::ExcludeUserInputEvents;
    // First among the application's filters for the yield: a filter put in
    // place after the gate was made (the print keys') would otherwise see
    // held input before it and act on it inside the work. Qt walks its list
    // of filters as it stands, so a filter whose own eventFilter yields must
    // take the event it was given (the print keys' does).
    auto *app = QCoreApplication::instance();
    if (g->depth++ == 0)
        app->installEventFilter(g);
    if (ms > 0)
        QCoreApplication::processEvents(flags, ms);
    else
        QCoreApplication::processEvents(flags);
    if (--g->depth == 0)
        app->removeEventFilter(g);
    g->last = coarseMs();
}

void yield()
{
    Gate *g = gate();
    if (!g || coarseMs() - g->last < kBudgetMs)
        return;
    pump(0);
}

bool waitUntil(FunctionRef<bool()> done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs < 0 ? qint64(-1) : qint64(timeoutMs));
    for (;;) {
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        pump();
        if (done())
            return true;
        // Nothing this work waits on is pending: a short sleep, not a spin.
        QThread::msleep(1);
    }
}

Allow::Allow(QObject *object, bool takesInput) : m_object(object), m_input(takesInput)
{
    if (Gate *g = gate())
        g->allowed.push_back(Allowed{QPointer<QObject>(object), object, takesInput});
}

Allow::~Allow()
{
    Gate *g = gate();
    if (!g)
        return;
    for (auto it = g->allowed.end(); it != g->allowed.begin();) {
        --it;
        if (it->key == m_object && it->input == m_input) {
            g->allowed.erase(it);
            break;
        }
    }
}

Painting::Painting()
{
    if (Gate *g = gate())
        ++g->painting;
}

Painting::~Painting()
{
    if (Gate *g = gate())
        --g->painting;
}

void atRest(QObject *context, std::function<void()> fn)
{
    // A timer object of its own: its zero-interval timer arrives as a timer
    // event, which a yield holds and delivers once its work has ended.
    auto *timer = new QTimer(context ? context : QCoreApplication::instance());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn = std::move(fn)] {
        timer->deleteLater();
        fn();
    });
    timer->start(0);
}

bool inYield()
{
    Gate *g = gate();
    return g && g->depth > 0;
}

quint64 yieldCount()
{
    Gate *g = gate();
    return g ? g->count : 0;
}

void setObserver(Observer observer, void *context)
{
    if (Gate *g = gate()) {
        g->observer = observer;
        g->context = context;
    }
}

} // namespace yielding
