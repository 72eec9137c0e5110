#pragma once
// Null-safe steps on a window's controls. A page may lack a control (an
// edition without it, a page not built yet): the step on it does nothing.
#include <QString>
#include <QWidget>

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

// A control's own visibility flag: one on a page not shown still counts.
inline bool shown(const QWidget *control) { return control && !control->isHidden(); }

} // namespace app::controls
