#pragma once
// A window's layout is a table of control records, one per control in
// creation order, fed to the one builder (layoutbuilder.h). A
// record holds what the window's design gives the control: its kind, name
// and set index, its container (the window, a group, or a page of a page
// panel), its place in window coordinates, its lock flags, visibility, and
// the kind's own design properties by name, in the order they are applied.
//
//   control("ButtonBox", "Box2", 6).in("Canvas16").at(631, 40, 94, 20)
//       .with(toolbarStyle).set("text", "Import")
//
// A control lists its events with on(), in wiring order (a window may give
// the members of a set their set's events instead, TableWindow::eventsFor).
#include <QColor>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tablewin {

enum Lock { LockLeft = 1, LockTop = 2, LockRight = 4, LockBottom = 8, LockAll = 15 };

using PropList = QList<QPair<QString, QVariant>>;

// A colour written &hRRGGBB in the design.
inline QColor rgb(unsigned int v) { return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

struct ControlRecord {
    QString kind;            // class to create ("ButtonBox", "Label", "Timer", ...)
    QString name;
    int index = -1;          // set member index; -1 for a single control
    QString parent;          // empty: the window itself
    int parentIndex = -1;    // when the parent is a set member
    int page = 0;            // page of a page-panel parent, counted from 1; 0 none
    QRect rect;              // window coordinates at the design size
    bool hasRect = false;    // non-visual controls have none
    int locks = 0;           // Lock flags
    bool visible = true;
    bool enabled = true;
    QString picture;         // application picture put into buttonImage first
    PropList props;
    QStringList events;

    ControlRecord &in(const QString &container, int pageNumber = 0, int containerIndex = -1)
    {
        parent = container;
        page = pageNumber;
        parentIndex = containerIndex;
        return *this;
    }
    ControlRecord &at(int left, int top, int width, int height)
    {
        rect = QRect(left, top, width, height);
        hasRect = true;
        return *this;
    }
    ControlRecord &lock(int flags)
    {
        locks = flags;
        return *this;
    }
    ControlRecord &hidden()
    {
        visible = false;
        return *this;
    }
    ControlRecord &disabled()
    {
        enabled = false;
        return *this;
    }
    ControlRecord &set(const QString &property, const QVariant &value)
    {
        for (auto &p : props)
            if (p.first == property) {
                p.second = value;
                return *this;
            }
        props.append({property, value});
        return *this;
    }
    ControlRecord &with(const PropList &list)
    {
        // A record's first group is most often all it has: taken whole
        // (shared until the record changes it), not copied pair by pair,
        // when no name in it repeats. Some 2,600 records are made at start.
        if (props.isEmpty() && !repeatsAName(list)) {
            props = list;
            return *this;
        }
        props.reserve(props.size() + list.size());
        for (const auto &p : list)
            set(p.first, p.second);
        return *this;
    }
    static bool repeatsAName(const PropList &list)
    {
        for (qsizetype i = 1; i < list.size(); ++i)
            for (qsizetype j = 0; j < i; ++j)
                if (list.at(i).first == list.at(j).first)
                    return true;
        return false;
    }
    ControlRecord &on(const QStringList &eventNames)
    {
        events = eventNames;
        return *this;
    }
    ControlRecord &image(const QString &pictureName)
    {
        picture = pictureName;
        return *this;
    }
    QVariant prop(const QString &property) const
    {
        for (const auto &p : props)
            if (p.first == property)
                return p.second;
        return {};
    }
};

inline ControlRecord control(const QString &kind, const QString &name, int index = -1)
{
    ControlRecord r;
    r.kind = kind;
    r.name = name;
    r.index = index;
    return r;
}

using LayoutTable = QList<ControlRecord>;

} // namespace tablewin
