/*
 * Keeps a window's controls, its event handlers and the layout parts whose controls are not made
 * yet. A held-back part is a list of records; looking up one of its controls, or calling
 * makePart(), builds the whole part at once. A name belongs either to a single control (index
 * below 0) or to a set of numbered members, not to both. Events are declared for each control
 * name, and a handler is taken just for a declared event.
 */
#include "uitable/tablewindow.h"

#include <QDebug>
#include <QObject>
#include <QVariant>
#include <algorithm>
#include <stdexcept>

#include "uitable/kinds.h"
#include "uitable/layoutbuilder.h"

namespace tablewin {

TableWindow::TableWindow(const QString &name, const QSize &designSize) : m_name(name), m_designSize(designSize) {}

TableWindow::~TableWindow()
{
    // The handlers go first, so an event raised while the relays are being deleted finds nothing
    // to call. A relay that is gone already reads as null, and deleting null does nothing.
    m_handlers.clear();
    for (const QPointer<QObject> &relay : std::as_const(m_relays))
        delete relay.data();
}

void TableWindow::build(const LayoutTable &table) { LayoutBuilder(*this).build(table); }

namespace {
// Member 3 of "cell" has the key "cell:3"; a single control has its bare name. ControlByName()
// relies on this when it looks up the name alone.
QString heldKey(const QString &name, int index)
{
    return index < 0 ? name : name + QLatin1Char(':') + QString::number(index);
}
} // namespace

void TableWindow::holdBack(const ControlRecord &record, int part)
{
    const QString key = heldKey(record.name, record.index);
    if (m_heldKeys.contains(key) || madeControl(record.name, record.index))
        throw std::logic_error(("the control " + key + " exists already").toStdString());
    checkRecord(record);
    // The events are declared now, so handlers can be set while the control is still waiting.
    declare(record.name, eventsFor(record));
    m_heldBack[part] << record;
    m_heldKeys.insert(key, part);
    // Set members share a name, so their records are counted. The name stops being held when the
    // count falls to zero in makePart().
    ++m_heldNames[record.name];
}

bool TableWindow::makePart(int part)
{
    const auto it = m_heldBack.find(part);
    if (it == m_heldBack.end())
        return false;
    // Taken out first: a lookup while the part is being made finds what is
    // made so far and does not start it again.
    const LayoutTable table = std::move(*it);
    m_heldBack.erase(it);
    for (const ControlRecord &r : table) {
        m_heldKeys.remove(heldKey(r.name, r.index));
        m_heldTexts.remove(heldKey(r.name, r.index));
        if (--m_heldNames[r.name] == 0)
            m_heldNames.remove(r.name);
    }
    QList<QObject *> made;
    made.reserve(table.size());
    LayoutBuilder builder(*this);
    for (const ControlRecord &r : table)
        made << builder.build(r);
    // These run once the whole part is built, in the order they were given. The keys are gone by
    // now, so a whenMade() for this part from inside one of them runs at once.
    const QList<std::function<void()>> then = m_whenMade.take(part);
    for (const auto &fn : then)
        fn();
    partMade(part, made);
    return true;
}

// Runs the function right away unless the control is held back. That includes a name the window
// does not have.
void TableWindow::whenMade(const QString &name, int index, std::function<void()> fn)
{
    const auto held = m_heldKeys.constFind(heldKey(name, index));
    if (held == m_heldKeys.cend())
        fn();
    else
        m_whenMade[*held] << std::move(fn);
}

QVariant TableWindow::heldProperty(const QString &name, int index, const QString &property) const
{
    const auto held = m_heldKeys.constFind(heldKey(name, index));
    if (held == m_heldKeys.cend())
        return {};
    QVariant value;
    // The search goes on after a match, so a property listed twice gives its last value, as
    // applying them in order would.
    for (const ControlRecord &r : m_heldBack.value(*held))
        if (r.name == name && r.index == index)
            for (const auto &p : r.props)
                if (p.first == property)
                    value = p.second;
    return value;
}

// A text in m_heldTexts wins over the record's own, even when it is empty.
QString TableWindow::heldText(const QString &name, int index) const
{
    const auto it = m_heldTexts.constFind(heldKey(name, index));
    return it != m_heldTexts.cend() ? *it : heldProperty(name, index, QStringLiteral("Text")).toString();
}

bool TableWindow::isHeldBack(const QString &name, int index) const { return m_heldKeys.contains(heldKey(name, index)); }

// A set counts once, and so does one that is partly made and partly held. Four singles, one set
// and two held names, one of them that set's, make 6.
int TableWindow::nameCount() const
{
    int n = int(m_singles.size() + m_sets.size());
    for (auto it = m_heldNames.cbegin(); it != m_heldNames.cend(); ++it)
        if (!m_singles.contains(it.key()) && !m_sets.contains(it.key()))
            ++n;
    return n;
}

void TableWindow::noteIssue(const QString &text)
{
    m_issues << text;
    qWarning().noquote() << m_name << "layout:" << text;
}

void TableWindow::declare(const QString &name, const QStringList &events)
{
    // Adds to what is known, so the members of a set pool their events under one name.
    QSet<QString> &known = m_declared[name];
    for (const QString &e : events)
        known.insert(e);
}

bool TableWindow::catalogueHas(const QString &control, const QString &event) const
{
    const auto it = m_declared.constFind(control);
    return it != m_declared.cend() && it->contains(event);
}

// ---- Registry --------------------------------------------------------------------

void TableWindow::AddControl(const QString &name, int index, QObject *control)
{
    if (!control || name.isEmpty())
        throw std::logic_error("a control needs a name");
    const bool isSet = index >= 0;
    if (isSet ? m_singles.contains(name) : m_sets.contains(name))
        throw std::logic_error(("the name " + name + " is taken by another kind of control").toStdString());
    if (isSet) {
        auto &members = m_sets[name];
        if (members.count(index))
            throw std::logic_error(QStringLiteral("%1(%2) exists already").arg(name).arg(index).toStdString());
        members[index] = control;
    } else {
        if (m_singles.contains(name))
            throw std::logic_error(("the control " + name + " exists already").toStdString());
        m_singles.insert(name, control);
    }
    m_order << control;
}

QObject *TableWindow::ControlByName(const QString &name) const
{
    if (QObject *c = m_singles.value(name, nullptr))
        return c;
    const auto held = m_heldKeys.constFind(name);
    // A positive m_leaveHeldBack makes lookups answer null for a waiting control and leave its
    // part unmade.
    if (held == m_heldKeys.cend() || m_leaveHeldBack > 0)
        return nullptr;
    // A const lookup may thus create controls and run whenMade() functions. The part number is
    // passed by value, since makePart() removes the entry it came from.
    const_cast<TableWindow *>(this)->makePart(*held);
    return m_singles.value(name, nullptr);
}

QObject *TableWindow::ControlByNameIndex(const QString &name, int index) const
{
    if (QObject *c = madeControl(name, index))
        return c;
    // Unlike ControlByName(), a negative index does not start a held part: it finds just a single
    // control that is made already.
    if (index < 0)
        return nullptr;
    const auto held = m_heldKeys.constFind(heldKey(name, index));
    if (held == m_heldKeys.cend() || m_leaveHeldBack > 0)
        return nullptr;
    const_cast<TableWindow *>(this)->makePart(*held);
    return madeControl(name, index);
}

// Looks without making anything, which lets holdBack() test for a duplicate without building a
// part.
QObject *TableWindow::madeControl(const QString &name, int index) const
{
    if (index < 0)
        return m_singles.value(name, nullptr);
    const auto it = m_sets.constFind(name);
    if (it == m_sets.cend())
        return nullptr;
    const auto m = it->find(index);
    return m == it->end() ? nullptr : m->second;
}

QList<QObject *> TableWindow::controlsInOrder() const
{
    QList<QObject *> out;
    for (const auto &p : m_order)
        out << p.data();
    return out;
}

// Lists waiting members along with the made ones and leaves their parts unmade. The sort merges
// the two groups.
QList<int> TableWindow::memberIndexes(const QString &name) const
{
    QList<int> out;
    const auto it = m_sets.constFind(name);
    if (it != m_sets.cend())
        for (const auto &m : *it)
            out << m.first;
    if (m_heldNames.contains(name)) {
        for (const LayoutTable &t : m_heldBack)
            for (const ControlRecord &r : t)
                if (r.name == name && r.index >= 0)
                    out << r.index;
        std::sort(out.begin(), out.end());
    }
    return out;
}

QString TableWindow::nameOf(const QObject *control) { return control ? control->objectName() : QString(); }

// Gives -1 for null and for a control without the property, the same mark for a single control
// that the lookups use.
int TableWindow::indexOf(const QObject *control)
{
    if (!control)
        return -1;
    const QVariant v = control->property("Index");
    return v.isValid() ? v.toInt() : -1;
}

// ---- Handlers ----------------------------------------------------------------------

bool TableWindow::setHandler(const QString &handlerName, Handler handler)
{
    // Event names hold no underscore; control names may.
    const int cut = handlerName.lastIndexOf(QLatin1Char('_'));
    // "my_list_Click" splits into "my_list" and "Click". A name with no underscore, or with its
    // only one in front, gives an empty control and is refused.
    const QString control = cut > 0 ? handlerName.left(cut) : QString();
    const QString event = cut > 0 ? handlerName.mid(cut + 1) : QString();
    if (control.isEmpty() || event.isEmpty() || !catalogueHas(control, event)) {
        noteIssue(QStringLiteral("handler %1: the window has no control %2 raising %3")
                      .arg(handlerName, control.isEmpty() ? handlerName : control, event));
        return false;
    }
    // An empty handler takes the present one away.
    if (handler)
        m_handlers.insert(handlerName, std::move(handler));
    else
        m_handlers.remove(handlerName);
    return true;
}

bool TableWindow::hasHandler(const QString &handlerName) const { return m_handlers.contains(handlerName); }

void TableWindow::raiseEvent(ControlEvent &e)
{
    // The index is not in the key, so the members of a set share one handler.
    const auto it = m_handlers.constFind(e.name + QLatin1Char('_') + e.event);
    if (it == m_handlers.cend())
        return;
    // A copy, so a handler may replace itself.
    const Handler h = *it;
    h(e);
}

// Starts from the top-level window, so any widget inside it will do, and reaches lists at every
// depth.
void commitOpenEdits(QWidget *w)
{
    if (!w)
        return;
    for (kinds::Listbox *list : w->window()->findChildren<kinds::Listbox *>())
        list->commitOpenEdit();
}

} // namespace tablewin
