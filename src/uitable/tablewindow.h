#pragma once
// What every window built from tables has: the registry of its controls by
// name (and index for a set member), the table of its event handlers by
// "<control>_<event>", the catalogue of the names and events it declares,
// and the problems met while building it.
//
// A window class derives from its Qt window class and from TableWindow,
// builds its tables with build() and registers its handlers with
// setHandler(). A handler for a control or event the window's catalogue
// does not have is refused and noted as a build issue, so a misspelt name
// shows in the window's tests instead of never firing.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>

#include "uitable/layoutrecord.h"

class QAction;
class QMenu;
class QPainter;
class QTcpSocket;
class QWidget;

namespace tablewin {

// What a control's event hands its handler. Only the fields of the event's
// arguments are filled; result is the event's Boolean result (MouseDown
// taken, KeyDown handled, ConstructContextualMenu shows the menu).
struct ControlEvent {
    QObject *control = nullptr;
    QString name;        // the control's (or set's) name
    int index = -1;      // the member's index, -1 for a single control
    QString event;       // "MouseDown", "Action", ...
    int x = 0, y = 0;
    int code = 0;        // an integer argument (error code, cell, segment)
    QString text;        // a text argument (chosen row, key, realm, URL)
    QString text2;       // a second text argument (headers, message)
    QByteArray data;     // a data argument (page content)
    QVariant value;      // a value argument (a named change's value)
    QPainter *g = nullptr;
    QMenu *menu = nullptr;
    QAction *item = nullptr;
    QTcpSocket *socket = nullptr; // AddSocket: the socket that takes the connection
    QString user, password;       // AuthenticationRequired answers
    bool result = false;
};
using Handler = std::function<void(ControlEvent &)>;

class TableWindow {
public:
    // name: the window's name in messages; designSize: the size of its
    // content at design, in which the tables give their places.
    TableWindow(const QString &name, const QSize &designSize);
    virtual ~TableWindow();
    TableWindow(const TableWindow &) = delete;
    TableWindow &operator=(const TableWindow &) = delete;

    // The widget the window-level controls go into, and the window itself
    // (the parent of the non-visual controls).
    virtual QWidget *content() const = 0;
    virtual QObject *windowObject() = 0;
    QSize designSize() const { return m_designSize; }
    QString windowName() const { return m_name; }

    // Builds a table into the window (declaring its names and events).
    void build(const LayoutTable &table);
    // Keeps a record of the table for later: its name and events are
    // declared now (so handlers can be set for it), the control is made with
    // the rest of its part (`part`, any number the window chooses) when any
    // of them is first looked up, or by makePart(part). Records of one part
    // are made in the order they were kept.
    void holdBack(const ControlRecord &record, int part);
    // Makes the controls held back for the part (nothing when none are);
    // true when it made any.
    bool makePart(int part);
    // Runs fn once the control of that name (and index) is made: now when it
    // is made already or is not held back, else right after its part is
    // made (before partMade), in the order given. For a part's handlers that
    // connect to its controls themselves.
    void whenMade(const QString &name, int index, std::function<void()> fn);
    // Runs fn on the control of that name (and index) when it is made, as
    // whenMade does, without making its part: a caption or a visibility set
    // on a held-back page is the page's once it is made. fn gets nullptr
    // when the window has no such control. (A template: fn is kept once, in
    // the step whenMade keeps.)
    template <class Fn>
    void withControl(const QString &name, int index, Fn fn)
    {
        whenMade(name, index, [this, name, index, fn = std::move(fn)] { fn(madeControl(name, index)); });
    }
    // While one lives, a lookup of a held-back control answers nullptr and
    // makes nothing: for work that sets what a page shows, which the page
    // takes when it is made.
    class LeaveHeldBack {
    public:
        explicit LeaveHeldBack(const TableWindow &w) : m_window(w) { ++m_window.m_leaveHeldBack; }
        ~LeaveHeldBack() { --m_window.m_leaveHeldBack; }
        LeaveHeldBack(const LeaveHeldBack &) = delete;
        LeaveHeldBack &operator=(const LeaveHeldBack &) = delete;

    private:
        const TableWindow &m_window;
    };
    // The value a held-back control's record gives the property (as its
    // table spells it, "Text"), read without making its part: what the
    // control shows once made, for a reader that must not make a page (one
    // inside a paint). Invalid when the control is not held back or its
    // record does not set it.
    QVariant heldProperty(const QString &name, int index, const QString &property) const;
    // The text a held-back control shows once made: the last one given by
    // withText, else its record's "Text".
    QString heldText(const QString &name, int index) const;
    // Sets the text of a control with setText (C its class) now when it is
    // made, else once its part is made (as withControl does), so that
    // heldText reads it meanwhile.
    template <class C>
    void withText(const QString &name, int index, const QString &text)
    {
        if (isHeldBack(name, index))
            m_heldTexts.insert(index < 0 ? name : name + QLatin1Char(':') + QString::number(index), text);
        withControl(name, index, [text](QObject *o) {
            if (auto *c = qobject_cast<C *>(o))
                c->setText(text);
        });
    }
    // True when the control of that name (and index) is held back.
    bool isHeldBack(const QString &name, int index = -1) const;
    // True while the part has controls held back.
    bool partHeldBack(int part) const { return m_heldBack.contains(part); }

    // ---- Registry of controls ----
    // Adds a control under its name (and index for a set member; -1 for a
    // single control). Throws std::logic_error when the name (and index) is
    // taken or a name is used both as a set and as a single control.
    void AddControl(const QString &name, int index, QObject *control);
    // A held-back control is made (with its part) by its lookup: every path
    // to a control comes through these two.
    QObject *ControlByName(const QString &name) const;
    QObject *ControlByNameIndex(const QString &name, int index) const;
    // The control if it has been made, without making it.
    QObject *madeControl(const QString &name, int index = -1) const;
    // The registered control as a class, or nullptr.
    template <class T> T *single(const QString &name) const { return qobject_cast<T *>(ControlByName(name)); }
    template <class T> T *member(const QString &name, int index) const
    {
        return qobject_cast<T *>(ControlByNameIndex(name, index));
    }
    // Counts and member lists take held-back controls in; controlsInOrder
    // holds the controls made so far.
    int controlCount() const { return int(m_order.size() + m_heldKeys.size()); }
    int nameCount() const;
    QList<QObject *> controlsInOrder() const;
    QList<int> memberIndexes(const QString &name) const;
    static QString nameOf(const QObject *control);
    static int indexOf(const QObject *control);

    // ---- Event handlers ----
    // Registers (or, with an empty handler, removes) the handler
    // "<control>_<event>". Returns false, registering nothing and noting a
    // build issue, when the catalogue has no such control or event.
    bool setHandler(const QString &handlerName, Handler handler);
    bool hasHandler(const QString &handlerName) const;
    // The handler registered under the name (empty when none), so that a
    // part handling some members of a set can pass the others on.
    Handler handler(const QString &handlerName) const { return m_handlers.value(handlerName); }
    // Runs the handler "<name>_<event>" for a control event; nothing when none.
    void raiseEvent(ControlEvent &e);
    // Keeps an object that relays a control's events to this window, so the
    // window takes it away when it goes: the controls outlive this part of
    // the window while the widget is torn down, and their focus and hide
    // events must not reach a window that is no longer there.
    void keepRelay(QObject *relay) { m_relays << relay; }

    // ---- Catalogue and checks ----
    // True when the window has a control of that name that raises the event.
    virtual bool catalogueHas(const QString &control, const QString &event) const;
    // The events wired on a record's control (the record's own by default).
    virtual QStringList eventsFor(const ControlRecord &r) const { return r.events; }
    // Checks a record before it is built; throws std::logic_error on a
    // structural fault, notes smaller ones.
    virtual void checkRecord(const ControlRecord &) {}
    // Problems met while building (unknown design properties, events that
    // could not be wired, refused handlers); empty for a sound window.
    const QStringList &buildIssues() const { return m_issues; }
    void noteIssue(const QString &text);
    // Declares a control's name and the events it raises.
    void declare(const QString &name, const QStringList &events);

protected:
    // Called after makePart has made a part's controls (in their order).
    virtual void partMade(int /*part*/, const QList<QObject *> & /*controls*/) {}

private:
    QString m_name;
    QSize m_designSize;
    QStringList m_issues;
    QHash<QString, QObject *> m_singles;
    QHash<QString, std::map<int, QObject *>> m_sets;
    QList<QPointer<QObject>> m_order;
    QHash<QString, Handler> m_handlers;
    QHash<QString, QSet<QString>> m_declared;
    QList<QPointer<QObject>> m_relays;
    QHash<int, LayoutTable> m_heldBack;
    QHash<QString, int> m_heldKeys; // "name" or "name:index" -> part
    QHash<QString, int> m_heldNames; // held-back records per name
    QHash<int, QList<std::function<void()>>> m_whenMade;
    QHash<QString, QString> m_heldTexts; // texts given to held-back controls
    mutable int m_leaveHeldBack = 0;
};

// Commits the cell being edited in every list of the window that holds w
// (its pages and embedded windows included). The program's buttons take no
// focus, so a click on one leaves a cell editor open and its text outside
// the list; every button built from a table runs this before its Action,
// so a command that reads a list reads what the user typed.
void commitOpenEdits(QWidget *w);

} // namespace tablewin
