#pragma once
// The program's one yield to the event loop.
//
// Long work (a list fill, a database open's retries, an import, a print run,
// a booking list, a peer's statement) runs on the one thread and lets the
// windows repaint now and then. It must not let anything else run: a key
// pressed, a click, a timer or a socket line handled in the middle of the
// work would run another handler inside this one (a picker cancelled before
// it is shown, a booking list changed while it is read, a second peer
// served inside the first one's statement).
//
// So a yield repaints and delivers only what the running work waits on:
//  - window-system events that are not user input (exposes, resizes), and
//    the paint and layout requests they make;
//  - events of the objects the work has let through with `Allow`: its own
//    progress window (its Cancel), its own network reply, serial port or
//    socket, and whatever those objects own;
//  - events posted for later delivery (queued calls: a network reply
//    handed over from Qt's network thread, a server worker's answer). A
//    queued call cannot be kept back and posted again (Qt neither copies
//    one nor says which thread made it), so the program makes its own
//    deferred calls through `atRest`, a timer the yield holds.
// User input to other windows, other timers and other sockets wait; so does
// the window manager's close of a window the work does not let through,
// which closes that window once the work has ended. Input
// that the window system holds stays queued there; input posted as an
// event is kept here, in order. Both arrive once, in order, as soon as the
// event loop is back at rest; timers and sockets that came due fire then.
#include "state/functionref.h"
#include <QtGlobal>

#include <functional>

class QObject;

namespace yielding {

// Repaints, on a time budget: returns at once when the program yielded less
// than about 15 ms ago, so a loop calls it once per row without cost (the
// budget reads the kernel's coarse clock, not the processor's counter).
void yield();

// The same without the budget, for a wait that polls its own device: lets
// the event loop wait up to `ms` milliseconds for something this work waits
// on (0: only what is pending now).
void pump(int ms = 0);

// Yields until `done` answers true or `timeoutMs` milliseconds have passed
// (negative: no limit); false on the time-out. For a work that waits on its
// own reply or device: let it through with `Allow` first.
bool waitUntil(FunctionRef<bool()> done, int timeoutMs);

// While alive, `object`'s events and those of everything it owns pass
// through a yield: a progress window with a Cancel button, a network reply,
// a serial port or a socket that the running work waits on. A window let
// through takes the user's input (other windows' input waits as before).
class Allow {
public:
    explicit Allow(QObject *object, bool takesInput = false);
    ~Allow();
    Allow(const Allow &) = delete;
    Allow &operator=(const Allow &) = delete;

private:
    QObject *m_object;
    bool m_input;
};

// While alive, a yield holds back every window's paint requests and
// exposes until the event loop is at rest: a paint that runs long work (the
// label editor's preview reads its records inside its paint) yields, and Qt
// would otherwise paint the window again from inside its own paint (Qt's
// "Recursive repaint detected", and a painter without its device). Its
// devices' and replies' events pass as before.
class Painting {
public:
    Painting();
    ~Painting();
    Painting(const Painting &) = delete;
    Painting &operator=(const Painting &) = delete;
};

// Runs `fn` once, from the event loop, never inside a yield: a yield lets
// queued calls through (a `QTimer::singleShot(0, ...)` among them, since it
// cannot tell them from a reply handed over by another thread), but holds
// timers until the work has ended. Every step the program defers on its own
// thread goes through here (a field's select-all once its click is
// through, the mail queue's next message, a server's next waiting request,
// a box): one asked for before or during a work runs after it, in the order
// asked, once. A step of an object the work lets through (`Allow`, as
// `context` or its owner) still runs inside the work's wait, as the mail
// queue's next message does while a message is being sent. `context` (may
// be null) ends the call if it is deleted first. On the program's thread
// only.
void atRest(QObject *context, std::function<void()> fn);

// True while a yield is delivering events.
bool inYield();

// How many yields have run since the start (the tests count them).
quint64 yieldCount();

// A test's view of the yields: called at the start of every yield that
// runs, with the count of yields so far. Only the tests set it, to act at a
// chosen moment of a long work as a user's key would.
using Observer = void (*)(quint64 count, void *context);
void setObserver(Observer observer, void *context);

} // namespace yielding
