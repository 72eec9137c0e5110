#pragma once
// Null-safe steps on a window's controls. A page may lack a control (an
// edition without it, a page not built yet): the step on it does nothing.
#include <QString>
#include <QWidget>

#include "uitable/tablewindow.h"

namespace app::controls {

template <class C>
void setText(C *control, const QString &text)
{
    if (control)
        control->setText(text);
}

inline void setShown(QWidget *control, bool shown)
{
    if (control)
        control->setVisible(shown);
}

template <class C>
void hide(C *control)
{
    if (control)
        control->setVisible(false);
}

// The same steps on a control of a window that may hold the control's page
// back: done now when the control is made, else when its page is, so that a
// caption or a hidden button does not make a page the start does not show.
template <class C>
void setText(tablewin::TableWindow &w, const QString &name, int index, const QString &text)
{
    w.withText<C>(name, index, text);
}

inline void hide(tablewin::TableWindow &w, const QString &name, int index)
{
    w.withControl(name, index, [](QObject *o) { hide(qobject_cast<QWidget *>(o)); });
}

// A control's own visibility flag: one on a page not shown still counts.
inline bool shown(const QWidget *control) { return control && !control->isHidden(); }

} // namespace app::controls
