#include "uitable/layoutbuilder.h"

#include <QWidget>
#include <memory>
#include <stdexcept>

#include "uitable/anchors.h"
#include "uitable/controlfactory.h"
#include "uitable/eventwiring.h"
#include "uitable/kinds.h"
#include "uitable/pictures.h"
#include "uitable/tablewindow.h"
#include "uicommon/ButtonBox.h"

namespace tablewin {

namespace {
// The record's control as the messages name it: "name", or "name(index)".
QString who(const ControlRecord &r)
{
    return r.index >= 0 ? QStringLiteral("%1(%2)").arg(r.name).arg(r.index) : r.name;
}

// Classes whose own parts are built later (the data-on-demand list, the
// label canvas, the editor sidebar) are made as their base kinds for now;
// their design properties stay on the control for those classes to read.
bool keepForeignProperty(QObject *c, const QString &kind, const QString &name, const QVariant &value)
{
    static const QStringList foreign = {QStringLiteral("LB_DataOnDemand"), QStringLiteral("labelcanvas"),
                                        QStringLiteral("SidebarContainer")};
    if (!foreign.contains(kind))
        return false;
    c->setProperty(name.toLatin1().constData(), value);
    return true;
}

// An event of such a class that its base kind cannot raise yet is kept by
// name on the control (hxPendingEvents), for the class to wire when it is
// registered.
bool keepForeignEvent(QObject *c, const QString &kind, const QString &event)
{
    if (!keepForeignProperty(c, kind, QStringLiteral("hxKind"), kind))
        return false;
    c->setProperty("hxPendingEvents", c->property("hxPendingEvents").toStringList() << event);
    return true;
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
        *containerDesignRect = QRect(QPoint(0, 0), m_window.designSize());
        return m_window.content();
    }
    QObject *p = r.parentIndex >= 0 ? m_window.ControlByNameIndex(r.parent, r.parentIndex)
                                    : m_window.ControlByName(r.parent);
    auto *pw = qobject_cast<QWidget *>(p);
    if (!pw)
        fail(r, QStringLiteral("container %1 does not exist (yet)").arg(r.parent));
    *containerDesignRect = designRect(pw);
    if (auto *panel = qobject_cast<kinds::PagePanel *>(pw)) {
        if (r.page < 1)
            fail(r, QStringLiteral("page %1 of %2 does not exist").arg(r.page).arg(r.parent));
        // A control placed on a page the panel does not have is made, but
        // never shown: it lives in a hidden holder outside the panel's pages.
        if (r.page > panel->panelCount()) {
            auto *holder = panel->findChild<QWidget *>(QStringLiteral("hxNoPage"), Qt::FindDirectChildrenOnly);
            if (!holder) {
                holder = new QWidget(panel);
                holder->setObjectName(QStringLiteral("hxNoPage"));
                holder->hide();
            }
            holder->setProperty("hxDesignSize", containerDesignRect->size());
            return holder;
        }
        QWidget *page = panel->page(r.page - 1);
        page->setProperty("hxDesignSize", containerDesignRect->size());
        return page;
    }
    return pw;
}

QObject *LayoutBuilder::build(const ControlRecord &r)
{
    // The control's text style is shown once, with all its design
    // properties set, rather than once for each of them.
    const kinds::TextStyled::Batch oneRestyle;
    if (!isKnownKind(r.kind))
        fail(r, QStringLiteral("unknown kind %1").arg(r.kind));
    m_window.checkRecord(r);

    // 1. Make it in its container.
    const bool visual = isVisualKind(r.kind);
    QRect containerRect;
    QWidget *container = visual ? containerFor(r, &containerRect) : nullptr;
    QObject *c = makeControl(r.kind, container, m_window.windowObject());
    if (!c)
        fail(r, QStringLiteral("could not make a %1").arg(r.kind));
    c->setObjectName(r.name);
    c->setProperty("Index", r.index);
    if (auto *b = qobject_cast<ButtonBox *>(c)) {
        b->setIndex(r.index);
        // Connected before anything else can connect to the button, so it
        // runs ahead of every handler of its Action.
        QObject::connect(b, &ButtonBox::Action, b, [b] { commitOpenEdits(b); });
    }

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
        if (!applyDesignProperty(c, p.first, p.second) && !keepForeignProperty(c, r.kind, p.first, p.second))
            m_window.noteIssue(QStringLiteral("%1: %2 has no design property %3").arg(who(r), r.kind, p.first));
    // The record's visibility and enabled state have the last word (a field
    // type, for one, makes a field editable and enabled).
    if (auto *w = qobject_cast<QWidget *>(c)) {
        w->setEnabled(r.enabled);
        w->setVisible(r.visible);
    }

    // 4. Wire its events.
    const QStringList events = m_window.eventsFor(r);
    m_window.declare(r.name, events);
    for (const QString &ev : events)
        if (!wireEvent(m_window, c, r.name, r.index, ev) && !keepForeignEvent(c, r.kind, ev))
            m_window.noteIssue(QStringLiteral("%1: cannot raise %2").arg(r.name, ev));
    return c;
}

void LayoutBuilder::build(const LayoutTable &table)
{
    for (const auto &r : table)
        build(r);
}

} // namespace tablewin
