#include "mainwindow/layoutbuilder.h"

#include <QWidget>
#include <memory>
#include <stdexcept>

#include "mainwindow/anchors.h"
#include "mainwindow/catalogue.h"
#include "mainwindow/controlfactory.h"
#include "mainwindow/eventwiring.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/pictures.h"
#include "ui/common/ButtonBox.h"

namespace mainwin {

namespace {
// The record's control as the messages name it: "name", or "name(index)".
QString who(const ControlRecord &r)
{
    return r.index >= 0 ? QStringLiteral("%1(%2)").arg(r.name).arg(r.index) : r.name;
}

[[noreturn]] void fail(const ControlRecord &r, const QString &why)
{
    throw std::logic_error((who(r) + QStringLiteral(": ") + why).toStdString());
}
} // namespace

QRect LayoutBuilder::designRect(const QObject *control)
{
    return control ? control->property("hxDesignRect").toRect() : QRect();
}

QSize LayoutBuilder::designSizeOf(const QWidget *container)
{
    const QVariant v = container->property("hxDesignSize");
    return v.isValid() ? v.toSize() : container->size();
}

QWidget *LayoutBuilder::containerFor(const ControlRecord &r, QRect *containerDesignRect)
{
    if (r.parent.isEmpty()) {
        *containerDesignRect = QRect(0, 0, main::DesignWidth, main::DesignHeight);
        return m_window.content();
    }
    QObject *p = r.parentIndex >= 0 ? m_window.ControlByNameIndex(r.parent, r.parentIndex)
                                    : m_window.ControlByName(r.parent);
    auto *pw = qobject_cast<QWidget *>(p);
    if (!pw)
        fail(r, QStringLiteral("container %1 does not exist (yet)").arg(r.parent));
    *containerDesignRect = designRect(pw);
    if (auto *panel = qobject_cast<kinds::PagePanel *>(pw)) {
        if (r.page < 1 || r.page > panel->panelCount())
            fail(r, QStringLiteral("page %1 of %2 does not exist").arg(r.page).arg(r.parent));
        QWidget *page = panel->page(r.page - 1);
        page->setProperty("hxDesignSize", containerDesignRect->size());
        return page;
    }
    return pw;
}

QObject *LayoutBuilder::build(const ControlRecord &r)
{
    if (!isKnownKind(r.kind))
        fail(r, QStringLiteral("unknown kind %1").arg(r.kind));
    const catalogue::SetClass *set = catalogue::findSet(r.name);
    if ((set != nullptr) != (r.index >= 0))
        fail(r, set ? QStringLiteral("a member of a set needs its index") : QStringLiteral("not a control set"));
    if (set && !set->members.contains(r.index))
        m_window.noteIssue(who(r) + QStringLiteral(": not a member of its set"));

    // 1. Make it in its container.
    const bool visual = isVisualKind(r.kind);
    QRect containerRect;
    QWidget *container = visual ? containerFor(r, &containerRect) : nullptr;
    QObject *c = makeControl(r.kind, container, &m_window);
    if (!c)
        fail(r, QStringLiteral("could not make a %1").arg(r.kind));
    c->setObjectName(r.name);
    c->setProperty("Index", r.index);
    if (auto *b = qobject_cast<ButtonBox *>(c))
        b->setIndex(r.index);

    // 2. Register it (a refused control is deleted again).
    std::unique_ptr<QObject> unregistered(c);
    m_window.AddControl(r.name, r.index, c);
    unregistered.release();

    // 3. Look it up again and apply the record.
    QObject *found = r.index >= 0 ? m_window.ControlByNameIndex(r.name, r.index) : m_window.ControlByName(r.name);
    if (found != c || !c->inherits(qtClassOfKind(r.kind).toLatin1().constData()))
        fail(r, QStringLiteral("is not a %1").arg(r.kind));
    if (!r.picture.isEmpty()) {
        if (auto *b = qobject_cast<ButtonBox *>(c))
            b->buttonImage = pictures::get(r.picture);
        else
            m_window.noteIssue(r.name + QStringLiteral(": a picture for a control without buttonImage"));
    }
    if (auto *w = qobject_cast<QWidget *>(c)) {
        const QRect design = r.hasRect ? r.rect : QRect();
        w->setProperty("hxDesignRect", design);
        if (r.hasRect) {
            w->setGeometry(design.translated(-containerRect.topLeft()));
            w->setProperty("hxDesignSize", design.size());
        }
        anchors::attach(w, r.locks, designSizeOf(container));
    }
    for (const auto &p : r.props)
        if (!applyDesignProperty(c, p.first, p.second))
            m_window.noteIssue(QStringLiteral("%1: %2 has no design property %3").arg(who(r), r.kind, p.first));
    // The record's visibility and enabled state have the last word (a field
    // type, for one, makes a field editable and enabled).
    if (auto *w = qobject_cast<QWidget *>(c)) {
        w->setEnabled(r.enabled);
        w->setVisible(r.visible);
    }

    // 4. Wire its events.
    const QStringList events = set ? set->events : r.events;
    for (const QString &ev : events)
        if (!wireEvent(m_window, c, r.name, r.index, ev))
            m_window.noteIssue(QStringLiteral("%1: cannot raise %2").arg(r.name, ev));
    return c;
}

void LayoutBuilder::build(const LayoutTable &table)
{
    for (const auto &r : table)
        build(r);
}

} // namespace mainwin
