/*
 * Turns key presses in the program's widgets into calls of one installed action. Registration
 * translates a Mac key code and modifier flags into Qt terms and stores them under a reference
 * number; an event filter on the application object compares each fresh press with the stored
 * entries. The action may be installed before or after the application object exists, but keys can
 * be registered only once it does.
 */
#include "platform/hotkeys.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>

namespace HotKeyMethods {

namespace {

struct KeyInfo {
    int macCode;
    int qtKey;
};

// The function keys by their Mac virtual key codes.
constexpr KeyInfo kKeys[] = {
    {122, Qt::Key_F1}, {120, Qt::Key_F2}, {99, Qt::Key_F3},   {118, Qt::Key_F4},
    {96, Qt::Key_F5},  {97, Qt::Key_F6},  {98, Qt::Key_F7},   {100, Qt::Key_F8},
    {101, Qt::Key_F9}, {109, Qt::Key_F10}, {103, Qt::Key_F11}, {111, Qt::Key_F12},
};

const KeyInfo *keyFor(int macCode)
{
    for (const KeyInfo &k : kKeys)
        if (k.macCode == macCode)
            return &k;
    return nullptr;
}

struct Entry {
    int index = 0;
    int qtKey = 0;
    Qt::KeyboardModifiers qtMods;
};

// ---- The shared handler ----

// Sees every key press the program's windows receive; another program's
// presses never reach it, so their keys stay theirs.
class Dispatcher : public QObject {
public:
    // Keyed by reference and unordered: if two entries share a combination, just one of them
    // fires, and which one is not defined.
    QHash<int, Entry> entries;
    int nextRef = 1;
    HotKeyAction *handler = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt delivers a press to the window object before the focused widget; skipping objects
        // that are not widgets leaves the match to the widget's delivery.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        // A key held down acts once, not at every repeat.
        if (key->isAutoRepeat())
            return QObject::eventFilter(watched, event);
        // Drops flags such as the keypad's, which would otherwise spoil the exact comparison
        // below. Shift+F5 therefore does not trigger an entry for plain F5.
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        for (const Entry &e : std::as_const(entries)) {
            if (e.qtKey == key->key() && e.qtMods == mods) {
                // Taken here, so the press goes no further.
                if (handler)
                    handler->hotKey(e.index);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

Dispatcher *dispatcher()
{
    // The application owns the filter and deletes it; the QPointer then turns null, so a later
    // application object gets a new filter with no entries and numbering from 1.
    static QPointer<Dispatcher> d;
    if (!d) {
        auto *app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        d = new Dispatcher;
        d->setParent(app);
        app->installEventFilter(d);
    }
    return d;
}

// Remembers the action independently of the filter, for when it is set before there is an
// application to filter.
HotKeyAction *&pendingHandler()
{
    static HotKeyAction *h = nullptr;
    return h;
}

} // namespace

int RegisterHotKey(int keyCode, bool command, bool option, bool control, bool shift, int index)
{
    const KeyInfo *key = keyFor(keyCode);
    Dispatcher *d = dispatcher();
    if (!key || !d)
        return 0;
    if (!d->handler && pendingHandler())
        d->handler = pendingHandler();

    Entry e;
    e.index = index;
    e.qtKey = key->qtKey;
    if (command)
        e.qtMods |= Qt::ControlModifier;
    if (option)
        e.qtMods |= Qt::AltModifier;
    if (control)
        e.qtMods |= Qt::MetaModifier;
    if (shift)
        e.qtMods |= Qt::ShiftModifier;
    // Numbers are not reused within one filter, so releasing an old reference twice cannot remove
    // a newer key.
    const int ref = d->nextRef++;
    d->entries.insert(ref, e);
    return ref;
}

void UnregisterHotKey(int reference)
{
    Dispatcher *d = dispatcher();
    if (!d || reference == 0)
        return;
    d->entries.remove(reference);
}

void setHandler(HotKeyAction *action)
{
    // The action is kept as a plain pointer, so it must outlive its use here or be replaced with
    // nullptr first. Without an action, a matching press is still consumed.
    pendingHandler() = action;
    if (Dispatcher *d = dispatcher())
        d->handler = action;
}

int registeredCount()
{
    Dispatcher *d = dispatcher();
    return d ? int(d->entries.size()) : 0;
}

} // namespace HotKeyMethods
