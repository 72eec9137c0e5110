#include "platform/hotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLibrary>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>

namespace HotKeyMethods {

namespace {

// ---- Keys and modifiers ----

struct KeyInfo {
    int macCode;
    unsigned long keysym;  // X11 keysym
    int qtKey;
};

// The function keys by their Mac virtual key codes.
constexpr KeyInfo kKeys[] = {
    {122, 0xFFBE, Qt::Key_F1},  {120, 0xFFBF, Qt::Key_F2},  {99, 0xFFC0, Qt::Key_F3},
    {118, 0xFFC1, Qt::Key_F4},  {96, 0xFFC2, Qt::Key_F5},   {97, 0xFFC3, Qt::Key_F6},
    {98, 0xFFC4, Qt::Key_F7},   {100, 0xFFC5, Qt::Key_F8},  {101, 0xFFC6, Qt::Key_F9},
    {109, 0xFFC7, Qt::Key_F10}, {103, 0xFFC8, Qt::Key_F11}, {111, 0xFFC9, Qt::Key_F12},
};

const KeyInfo *keyFor(int macCode)
{
    for (const KeyInfo &k : kKeys)
        if (k.macCode == macCode)
            return &k;
    return nullptr;
}

// X11 modifier masks.
constexpr unsigned kShiftMask = 1u << 0, kLockMask = 1u << 1, kControlMask = 1u << 2, kMod1Mask = 1u << 3,
                   kMod2Mask = 1u << 4, kMod4Mask = 1u << 6;
// Caps Lock and Num Lock must not stop a hot key: it is grabbed with each.
constexpr unsigned kIgnoredMasks[] = {0, kLockMask, kMod2Mask, kLockMask | kMod2Mask};

struct Entry {
    int index = 0;
    int qtKey = 0;
    Qt::KeyboardModifiers qtMods;
    bool systemWide = false;
    int keycode = 0;      // X11 key code
    unsigned xMods = 0;   // X11 modifiers
};

// ---- libX11, loaded on first use ----

struct XErrorEventOpaque;
using XErrorHandlerFn = int (*)(Display *, XErrorEventOpaque *);

struct X11 {
    bool loaded = false;
    unsigned char (*KeysymToKeycode)(Display *, unsigned long) = nullptr;
    int (*GrabKey)(Display *, int, unsigned, unsigned long, int, int, int) = nullptr;
    int (*UngrabKey)(Display *, int, unsigned, unsigned long) = nullptr;
    unsigned long (*DefaultRootWindow)(Display *) = nullptr;
    int (*Sync)(Display *, int) = nullptr;
    XErrorHandlerFn (*SetErrorHandler)(XErrorHandlerFn) = nullptr;
};

X11 &x11()
{
    static X11 x;
    static bool tried = false;
    if (tried)
        return x;
    tried = true;
    static QLibrary lib(QStringLiteral("X11"), 6);
    if (!lib.load())
        return x;
    x.KeysymToKeycode = reinterpret_cast<decltype(x.KeysymToKeycode)>(lib.resolve("XKeysymToKeycode"));
    x.GrabKey = reinterpret_cast<decltype(x.GrabKey)>(lib.resolve("XGrabKey"));
    x.UngrabKey = reinterpret_cast<decltype(x.UngrabKey)>(lib.resolve("XUngrabKey"));
    x.DefaultRootWindow = reinterpret_cast<decltype(x.DefaultRootWindow)>(lib.resolve("XDefaultRootWindow"));
    x.Sync = reinterpret_cast<decltype(x.Sync)>(lib.resolve("XSync"));
    x.SetErrorHandler = reinterpret_cast<decltype(x.SetErrorHandler)>(lib.resolve("XSetErrorHandler"));
    x.loaded = x.KeysymToKeycode && x.GrabKey && x.UngrabKey && x.DefaultRootWindow && x.Sync && x.SetErrorHandler;
    return x;
}

Display *x11Display()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *native = app->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->display() : nullptr;
}

int g_grabErrors = 0;
int countGrabError(Display *, XErrorEventOpaque *)
{
    ++g_grabErrors;
    return 0;
}

// The X protocol's key press event as xcb delivers it.
struct XcbKeyEvent {
    uint8_t response_type;
    uint8_t detail;
    uint16_t sequence;
    uint32_t time;
    uint32_t root;
    uint32_t event;
    uint32_t child;
    int16_t root_x, root_y, event_x, event_y;
    uint16_t state;
    uint8_t same_screen;
    uint8_t pad0;
};
constexpr uint8_t kXcbKeyPress = 2;

// ---- The shared handler ----

class Dispatcher : public QObject, public QAbstractNativeEventFilter {
public:
    QHash<int, Entry> entries;
    int nextRef = 1;
    HotKeyAction *handler = nullptr;

    void fire(int index)
    {
        if (handler)
            handler->hotKey(index);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        const auto *ev = static_cast<const XcbKeyEvent *>(message);
        if ((ev->response_type & 0x7f) != kXcbKeyPress)
            return false;
        const unsigned mods = ev->state & ~(kLockMask | kMod2Mask) & 0xff;
        for (const Entry &e : std::as_const(entries)) {
            if (e.systemWide && e.keycode == ev->detail && e.xMods == mods) {
                fire(e.index);
                return true;
            }
        }
        return false;
    }

protected:
    // Application shortcuts: a key press in any window of the program.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            return QObject::eventFilter(watched, event);
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        for (const Entry &e : std::as_const(entries)) {
            if (!e.systemWide && e.qtKey == key->key() && e.qtMods == mods) {
                // Taken here, so the press goes no further.
                fire(e.index);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

Dispatcher *dispatcher()
{
    static QPointer<Dispatcher> d;
    if (!d) {
        auto *app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        d = new Dispatcher;
        d->setParent(app);
        app->installNativeEventFilter(d);
        app->installEventFilter(d);
    }
    return d;
}

HotKeyAction *&pendingHandler()
{
    static HotKeyAction *h = nullptr;
    return h;
}

bool grab(Entry &e, unsigned long keysym)
{
    Display *display = x11Display();
    if (!display)
        return false;
    X11 &x = x11();
    if (!x.loaded)
        return false;
    e.keycode = x.KeysymToKeycode(display, keysym);
    if (e.keycode == 0)
        return false;
    const unsigned long root = x.DefaultRootWindow(display);
    g_grabErrors = 0;
    XErrorHandlerFn previous = x.SetErrorHandler(countGrabError);
    for (unsigned extra : kIgnoredMasks)
        x.GrabKey(display, e.keycode, e.xMods | extra, root, 0 /*owner_events*/, 1 /*GrabModeAsync*/, 1);
    x.Sync(display, 0);
    x.SetErrorHandler(previous);
    if (g_grabErrors != 0) {
        // Another program holds the key: give back what was taken.
        for (unsigned extra : kIgnoredMasks)
            x.UngrabKey(display, e.keycode, e.xMods | extra, root);
        x.Sync(display, 0);
        return false;
    }
    return true;
}

void ungrab(const Entry &e)
{
    Display *display = x11Display();
    X11 &x = x11();
    if (!display || !x.loaded)
        return;
    const unsigned long root = x.DefaultRootWindow(display);
    for (unsigned extra : kIgnoredMasks)
        x.UngrabKey(display, e.keycode, e.xMods | extra, root);
    x.Sync(display, 0);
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
    // Each modifier asked for, as Qt and as X11 name it.
    const struct {
        bool wanted;
        Qt::KeyboardModifier qt;
        unsigned x;
    } modifiers[] = {
        {command, Qt::ControlModifier, kControlMask},
        {option, Qt::AltModifier, kMod1Mask},
        {control, Qt::MetaModifier, kMod4Mask},
        {shift, Qt::ShiftModifier, kShiftMask},
    };
    for (const auto &m : modifiers)
        if (m.wanted) {
            e.qtMods |= m.qt;
            e.xMods |= m.x;
        }
    if (x11Display()) {
        // Under X11 the key is system-wide or not at all: a key that another
        // program holds is reported as not registered.
        if (!grab(e, key->keysym))
            return 0;
        e.systemWide = true;
    }
    const int ref = d->nextRef++;
    d->entries.insert(ref, e);
    return ref;
}

void UnregisterHotKey(int reference)
{
    Dispatcher *d = dispatcher();
    if (!d || reference == 0 || !d->entries.contains(reference))
        return;
    const Entry e = d->entries.take(reference);
    if (e.systemWide)
        ungrab(e);
}

void setHandler(HotKeyAction *action)
{
    pendingHandler() = action;
    if (Dispatcher *d = dispatcher())
        d->handler = action;
}

bool isSystemWide(int reference)
{
    Dispatcher *d = dispatcher();
    return d && d->entries.value(reference).systemWide;
}

int registeredCount()
{
    Dispatcher *d = dispatcher();
    return d ? int(d->entries.size()) : 0;
}

} // namespace HotKeyMethods
