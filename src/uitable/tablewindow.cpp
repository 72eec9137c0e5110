#include "uitable/tablewindow.h"

#include <QDebug>
#include <QObject>
#include <QVariant>
#include <stdexcept>

#include "uitable/kinds.h"
#include "uitable/layoutbuilder.h"

namespace tablewin {

TableWindow::TableWindow(const QString &name, const QSize &designSize) : m_name(name), m_designSize(designSize) {}

TableWindow::~TableWindow()
{
    m_handlers.clear();
    for (const QPointer<QObject> &relay : std::as_const(m_relays))
        delete relay.data();
}

void TableWindow::build(const LayoutTable &table) { LayoutBuilder(*this).build(table); }

void TableWindow::noteIssue(const QString &text)
{
    m_issues << text;
    qWarning().noquote() << m_name << "layout:" << text;
}

void TableWindow::declare(const QString &name, const QStringList &events)
{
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

QObject *TableWindow::ControlByName(const QString &name) const { return m_singles.value(name, nullptr); }

QObject *TableWindow::ControlByNameIndex(const QString &name, int index) const
{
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

QList<int> TableWindow::memberIndexes(const QString &name) const
{
    QList<int> out;
    const auto it = m_sets.constFind(name);
    if (it != m_sets.cend())
        for (const auto &m : *it)
            out << m.first;
    return out;
}

QString TableWindow::nameOf(const QObject *control) { return control ? control->objectName() : QString(); }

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
    const QString control = cut > 0 ? handlerName.left(cut) : QString();
    const QString event = cut > 0 ? handlerName.mid(cut + 1) : QString();
    if (control.isEmpty() || event.isEmpty() || !catalogueHas(control, event)) {
        noteIssue(QStringLiteral("handler %1: the window has no control %2 raising %3")
                      .arg(handlerName, control.isEmpty() ? handlerName : control, event));
        return false;
    }
    if (handler)
        m_handlers.insert(handlerName, std::move(handler));
    else
        m_handlers.remove(handlerName);
    return true;
}

bool TableWindow::hasHandler(const QString &handlerName) const { return m_handlers.contains(handlerName); }

void TableWindow::raiseEvent(ControlEvent &e)
{
    const auto it = m_handlers.constFind(e.name + QLatin1Char('_') + e.event);
    if (it == m_handlers.cend())
        return;
    // A copy, so a handler may replace itself.
    const Handler h = *it;
    h(e);
}

void commitOpenEdits(QWidget *w)
{
    if (!w)
        return;
    for (kinds::Listbox *list : w->window()->findChildren<kinds::Listbox *>())
        list->commitOpenEdit();
}

} // namespace tablewin
