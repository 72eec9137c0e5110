/*
 * Turns whatever a control raises into a ControlEvent and hands it to TableWindow::raiseEvent.
 * wireEvent tries three routes in order: a signal with the event's name, joined to the EventRelay
 * slot that has the same parameter list; Qt's own textChanged for TextChange; and last an event
 * filter that all the widget events of one control share. Answers travel back in the same
 * ControlEvent: the handler writes its fields, and the slot then copies them through the signal's
 * out pointers. Open is raised once per control, so it has to be wired before raiseOpen runs or
 * the control is first shown.
 */
#include "uitable/eventwiring.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QCoreApplication>
#include <QMetaMethod>
#include <QPainter>
#include <QTextEdit>
#include <QWidget>
#include <memory>

#include "uitable/tablewindow.h"
#include "uicommon/uicommon.h"

namespace tablewin {

// The relay is the control's child and goes when the control does. It holds the window by
// reference, so the window has to outlive any signal that still arrives here.
EventRelay::EventRelay(TableWindow &window, QObject *control, const QString &name, int index, const QString &event)
    : QObject(control), m_window(window), m_control(control), m_name(name), m_index(index), m_event(event)
{
    window.keepRelay(this);
}

// Each raise starts from a fresh record, so an answer left by one handler call cannot leak into
// the next. The designated initialisers must keep the order in which ControlEvent declares its
// fields.
ControlEvent EventRelay::make() const
{
    return {.control = m_control, .name = m_name, .index = m_index, .event = m_event};
}

void EventRelay::raise(ControlEvent &e) { m_window.raiseEvent(e); }

void EventRelay::raiseFor(ControlEvent &e, bool *result)
{
    // The handler has finished when raise returns, so e.result is final here. It replaces what the
    // emitter had put in *result, even a true.
    raise(e);
    if (result)
        *result = e.result;
}

void EventRelay::onNone()
{
    ControlEvent e = make();
    raise(e);
}

void EventRelay::onXYBool(int x, int y, bool *result)
{
    ControlEvent e = make();
    e.x = x;
    e.y = y;
    raiseFor(e, result);
}

void EventRelay::onXY(int x, int y)
{
    ControlEvent e = make();
    e.x = x;
    e.y = y;
    raise(e);
}

void EventRelay::onKeyBool(const QString &key, bool *result)
{
    ControlEvent e = make();
    e.text = key;
    raiseFor(e, result);
}

void EventRelay::onText(const QString &text)
{
    ControlEvent e = make();
    e.text = text;
    raise(e);
}

void EventRelay::onPainter(QPainter *g)
{
    ControlEvent e = make();
    e.g = g;
    raise(e);
}

void EventRelay::onInt(int code)
{
    ControlEvent e = make();
    e.code = code;
    raise(e);
}

void EventRelay::onIntText(int code, const QString &text)
{
    ControlEvent e = make();
    e.code = code;
    e.text = text;
    raise(e);
}

void EventRelay::onTextVariant(const QString &text, const QVariant &value)
{
    ControlEvent e = make();
    e.text = text;
    e.value = value;
    raise(e);
}

void EventRelay::onBoolOut(bool *result)
{
    ControlEvent e = make();
    raiseFor(e, result);
}

// The handler leaves its socket object in e.socket. ServerSocket::take passes a pointer it set to
// null and drops the connection if it is still null afterwards.
void EventRelay::onSocket(QTcpSocket **socket)
{
    ControlEvent e = make();
    raise(e);
    if (socket)
        *socket = e.socket;
}

void EventRelay::onPainterInt(QPainter *g, int code)
{
    ControlEvent e = make();
    e.g = g;
    e.code = code;
    raise(e);
}

void EventRelay::onIntXY(int code, int x, int y)
{
    ControlEvent e = make();
    e.code = code;
    e.x = x;
    e.y = y;
    raise(e);
}

void EventRelay::onPage(const QString &url, int status, const QString &headers, const QByteArray &content)
{
    ControlEvent e = make();
    e.text = url;
    e.code = status;
    e.text2 = headers;
    e.data = content;
    raise(e);
}

void EventRelay::onAuth(const QString &realm, QString *name, QString *password, bool *accept)
{
    ControlEvent e = make();
    e.text = realm;
    raiseFor(e, accept);
    // Name and password are handed back whatever the answer; HTTPSocket reads them only when
    // accept came back true.
    if (name)
        *name = e.user;
    if (password)
        *password = e.password;
}

void EventRelay::onMenuXYBool(QMenu *menu, int x, int y, bool *result)
{
    ControlEvent e = make();
    e.menu = menu;
    e.x = x;
    e.y = y;
    raiseFor(e, result);
}

void EventRelay::onActionBool(QAction *item, bool *result)
{
    ControlEvent e = make();
    e.item = item;
    raiseFor(e, result);
}

void EventRelay::onTextOut(int code, QString *text)
{
    ControlEvent e = make();
    e.code = code;
    raise(e);
    if (text)
        *text = e.text;
}

void EventRelay::onIntBool(int code, bool *result)
{
    ControlEvent e = make();
    e.code = code;
    raiseFor(e, result);
}

void EventRelay::onPainterCellBool(QPainter *g, int row, int column, bool *result)
{
    ControlEvent e = make();
    e.g = g;
    e.code = row;
    e.x = column;
    // Plain raise, because raiseFor would overwrite the earlier answer: with *result true and a
    // handler that leaves e.result false, the cell must still count as drawn.
    raise(e);
    // A cell another receiver has drawn already (a list's owner) stays drawn.
    if (result)
        *result = *result || e.result;
}

namespace {

// The events that come from the widget's own Qt events rather than a signal.
class WidgetEventFilter : public QObject {
public:
    WidgetEventFilter(TableWindow &window, QObject *control, const QString &name, int index)
        : QObject(control), m_window(window), m_control(control), m_name(name), m_index(index)
    {
        control->installEventFilter(this);
        window.keepRelay(this);
    }

    // The events wired so far; one that is not listed is passed over without reaching the window.
    // A name listed twice still fires once, since it is only tested with contains.
    QStringList events;

    // Returns the control's one filter, making it at the first call; name and index count only
    // then. The pointer is kept in a dynamic property so that raiseOpen can find it from the
    // control alone, and the cast relies on nothing else writing that property.
    static WidgetEventFilter *of(TableWindow &window, QObject *control, const QString &name, int index)
    {
        auto *f = static_cast<WidgetEventFilter *>(control->property("hxEventFilter").value<QObject *>());
        if (!f) {
            f = new WidgetEventFilter(window, control, name, index);
            control->setProperty("hxEventFilter", QVariant::fromValue<QObject *>(f));
        }
        return f;
    }

    // Returning false lets the widget handle the event as usual. Only a context menu that was
    // shown and a Paint drawn here keep the event from it.
    bool eventFilter(QObject *watched, QEvent *ev) override
    {
        if (watched != m_control)
            return false;
        // The events a widget raises just as they happen, by name.
        static const QHash<QEvent::Type, QString> plain{{QEvent::FocusIn, QStringLiteral("GotFocus")},
                                                        {QEvent::FocusOut, QStringLiteral("LostFocus")},
                                                        {QEvent::Enter, QStringLiteral("MouseEnter")},
                                                        {QEvent::Leave, QStringLiteral("MouseExit")}};
        if (const auto it = plain.constFind(ev->type()); it != plain.cend()) {
            fire(*it);
            return false;
        }
        switch (ev->type()) {
        case QEvent::Show:
            open();
            break;
        case QEvent::ContextMenu:
            return contextMenu(static_cast<QContextMenuEvent *>(ev));
        case QEvent::Paint:
            return paintOver(ev);
        default:
            break;
        }
        return false;
    }

    // Open runs once: when the window opens (every control, shown or on a
    // page not shown yet), or at the first show of a control made later.
    void open()
    {
        if (m_opened)
            return;
        // Set before the handler runs, so a handler that hides and shows the control does not
        // raise Open again. It is set even when Open is not wired, and wiring it later then has no
        // effect.
        m_opened = true;
        fire(QStringLiteral("Open"));
    }

private:
    void fire(const QString &event)
    {
        if (!events.contains(event))
            return;
        ControlEvent e = make(event);
        m_window.raiseEvent(e);
    }

    ControlEvent make(const QString &event) const
    {
        return {.control = m_control, .name = m_name, .index = m_index, .event = event};
    }

    // The owner fills the menu (ConstructContextualMenu) and, when it says
    // so, the menu shows in place of the standard one; the chosen item goes
    // to ContextualMenuAction.
    bool contextMenu(QContextMenuEvent *ce)
    {
        if (!events.contains(QStringLiteral("ConstructContextualMenu")))
            return false;
        auto menu = std::make_unique<QMenu>();
        ControlEvent e = make(QStringLiteral("ConstructContextualMenu"));
        e.menu = menu.get();
        // The handler gets the position within the widget, while the menu is placed by the global
        // one.
        e.x = ce->pos().x();
        e.y = ce->pos().y();
        m_window.raiseEvent(e);
        if (!e.result || menu->actions().isEmpty())
            return false;
        QAction *chosen = uicommon::runPopupMenu(menu.get(), ce->globalPos());
        // The chosen action may belong to the menu, so it is raised while the menu still exists.
        if (chosen && events.contains(QStringLiteral("ContextualMenuAction"))) {
            ControlEvent a = make(QStringLiteral("ContextualMenuAction"));
            a.item = chosen;
            m_window.raiseEvent(a);
        }
        // True even when the user dismissed the menu without a choice, else the standard menu
        // would follow it.
        return true;
    }

    // A kind that raises no Paint of its own paints itself first; then the
    // owner draws over it, still within the same paint event.
    bool paintOver(QEvent *ev)
    {
        // sendEvent below brings the same paint event back through this filter. The flag makes
        // that inner pass return false, so the widget paints itself instead of recursing.
        if (m_inPaint || !events.contains(QStringLiteral("Paint")))
            return false;
        auto *w = static_cast<QWidget *>(m_control);
        m_inPaint = true;
        QCoreApplication::sendEvent(w, ev);
        m_inPaint = false;
        // Opened only after the widget's own painting is over, as a widget takes one active
        // painter at a time. Returning true then stops Qt from delivering the event again, which
        // would paint over the owner's drawing.
        QPainter g(w);
        ControlEvent e = make(QStringLiteral("Paint"));
        e.g = &g;
        m_window.raiseEvent(e);
        return true;
    }

    TableWindow &m_window;
    QObject *m_control;
    QString m_name;
    int m_index;
    bool m_opened = false;
    bool m_inPaint = false;
};

// Searches from the last method back, so a signal of the most derived class wins over an inherited
// one of the same name. The match is exact in case: "Connected" finds TCPSocket's signal, not
// QTcpSocket's connected.
int findSignal(const QMetaObject *mo, const QString &event)
{
    const QByteArray wanted = event.toLatin1();
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal && m.name() == wanted)
            return i;
    }
    return -1;
}

// Picks the slot by parameter types alone: (int, int, bool*) gives onXYBool. Two slots with the
// same list could not be told apart and the first would be taken, so each list must stay unique in
// EventRelay.
int findRelaySlot(const QMetaMethod &signal)
{
    const QMetaObject *mo = &EventRelay::staticMetaObject;
    const QList<QByteArray> want = signal.parameterTypes();
    // Starts past the inherited methods: QObject's deleteLater is a slot without parameters and
    // would otherwise match every signal that has none.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Slot && m.parameterTypes() == want)
            return i;
    }
    return -1;
}

} // namespace

// Does nothing for a control without a filter, that is, one with no widget event wired.
void raiseOpen(QObject *control)
{
    if (auto *f = static_cast<WidgetEventFilter *>(control->property("hxEventFilter").value<QObject *>()))
        f->open();
}

namespace {
// Each name needs its counterpart in WidgetEventFilter. A name added only here would make
// wireEvent return true for an event that never fires.
const QStringList &widgetEvents()
{
    static const QStringList list = {QStringLiteral("GotFocus"),   QStringLiteral("LostFocus"),
                                     QStringLiteral("MouseEnter"), QStringLiteral("MouseExit"),
                                     QStringLiteral("Open"),       QStringLiteral("ConstructContextualMenu"),
                                     QStringLiteral("ContextualMenuAction"), QStringLiteral("Paint")};
    return list;
}
} // namespace

bool canRaise(const QObject *control, const QString &event)
{
    if (!control)
        return false;
    // The signal comes first here as in wireEvent, so a kind that emits its own MouseEnter, such
    // as Label, is not also served by the filter.
    if (findSignal(control->metaObject(), event) >= 0)
        return true;
    if (event == QLatin1String("TextChange"))
        return qobject_cast<const QLineEdit *>(control) || qobject_cast<const QTextEdit *>(control);
    return control->isWidgetType() && widgetEvents().contains(event);
}

// Meant to be called once per event: each call on the signal or TextChange route adds another
// relay, and the handler would run once for each. The control must not be null.
bool wireEvent(TableWindow &window, QObject *control, const QString &name, int index, const QString &event)
{
    const QMetaObject *mo = control->metaObject();
    const int sig = findSignal(mo, event);
    if (sig >= 0) {
        const int slot = findRelaySlot(mo->method(sig));
        if (slot < 0)
            return false;
        auto *relay = new EventRelay(window, control, name, index, event);
        // Connecting by index checks no signature, so the exact match in findRelaySlot is what
        // makes the arguments line up. With both objects in one thread the call is direct, which
        // keeps the emitter's out pointers valid while the handler runs.
        return QMetaObject::connect(control, sig, relay, slot);
    }
    // Text change of the plain text kinds.
    if (event == QLatin1String("TextChange")) {
        // Reached only by controls without a TextChange signal of their own. onNone passes no text
        // on, so a handler reads it from the control.
        auto *relay = new EventRelay(window, control, name, index, event);
        if (auto *le = qobject_cast<QLineEdit *>(control))
            return QObject::connect(le, &QLineEdit::textChanged, relay, &EventRelay::onNone);
        if (auto *te = qobject_cast<QTextEdit *>(control))
            return QObject::connect(te, &QTextEdit::textChanged, relay, &EventRelay::onNone);
        delete relay;
        return false;
    }
    if (widgetEvents().contains(event) && qobject_cast<QWidget *>(control)) {
        WidgetEventFilter::of(window, control, name, index)->events << event;
        return true;
    }
    return false;
}

} // namespace tablewin
