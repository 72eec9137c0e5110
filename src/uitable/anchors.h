#pragma once
// Lock flags: a control keeps its distance to each locked edge of its
// container when the container is resized. Locked left and right it
// stretches, locked only right it moves with the right edge, with no lock it
// keeps its place (the same vertically). Containers are resized by their own
// locks first, so the rule applies level by level.
//
// The rule works on the change of the container's size, so a control that
// code has moved keeps its new distances from then on.
#include <QSize>

class QWidget;

namespace tablewin::anchors {

// Ties a control to its parent widget's edges. containerDesignSize is the
// size the parent has at design (the control's place was given for it).
void attach(QWidget *control, int locks, const QSize &containerDesignSize);
// Makes the controls of a container follow its current size now (for a
// container resized while hidden, which gets its resize event only later).
void followNow(QWidget *container);
// The lock flags of a control (0 when none were attached).
int locksOf(const QWidget *control);

} // namespace tablewin::anchors
