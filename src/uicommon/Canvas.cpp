/*
 * Turns Qt's paint, mouse, key and drop events into signals, so that an owner can draw and handle
 * the area without subclassing it. Mouse presses are negotiated: the slot's answer to MouseDown is
 * kept in m_tracking, and that flag gates the MouseDrag and MouseUp signals that follow. Drops are
 * tested on entry and read again on release, pictures ahead of file paths and text.
 */
#include "uicommon/Canvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QUrl>

#include "uicommon/uicommon.h"

Canvas::Canvas(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAcceptDrops(true);
}

void Canvas::paintEvent(QPaintEvent *e)
{
    QPainter g(this);
    m_painted = e->region();
    Q_EMIT Paint(&g);
    m_painted = QRegion();
}

void Canvas::mousePressEvent(QMouseEvent *e)
{
    // Starts false, so a press that no slot accepts brings neither MouseDrag nor MouseUp.
    bool accept = false;
    const QPoint p = e->position().toPoint();
    Q_EMIT MouseDown(p.x(), p.y(), &accept);
    m_tracking = accept;
}

void Canvas::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    // With a button held after a refused press nothing is raised, not even MouseMove.
    if (e->buttons() != Qt::NoButton) {
        if (m_tracking)
            Q_EMIT MouseDrag(p.x(), p.y());
    } else {
        Q_EMIT MouseMove(p.x(), p.y());
    }
}

void Canvas::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    const QPoint p = e->position().toPoint();
    Q_EMIT MouseUp(p.x(), p.y());
}

void Canvas::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    Q_EMIT DoubleClick(p.x(), p.y());
    // A double click is also a press, as on every other control.
    mousePressEvent(e);
}

void Canvas::enterEvent(QEnterEvent *)
{
    Q_EMIT MouseEnter();
}

void Canvas::leaveEvent(QEvent *)
{
    Q_EMIT MouseExit();
}

void Canvas::keyPressEvent(QKeyEvent *e)
{
    if (!uicommon::keptByKeyDown(this, e))
        QWidget::keyPressEvent(e);
}

namespace {
// Local files win over text. A dropped web link has no local path, so its text is used if the drop
// carries any.
QString droppedText(const QMimeData *m)
{
    if (!m)
        return {};
    QStringList paths;
    for (const QUrl &u : m->urls())
        if (u.isLocalFile())
            paths << u.toLocalFile();
    if (!paths.isEmpty())
        return paths.join(QLatin1Char('\n'));
    return m->hasText() ? m->text() : QString();
}

QImage droppedPicture(const QMimeData *m)
{
    return m && m->hasImage() ? qvariant_cast<QImage>(m->imageData()) : QImage();
}
} // namespace

void Canvas::dragEnterEvent(QDragEnterEvent *e)
{
    if ((isSignalConnected(QMetaMethod::fromSignal(&Canvas::DropPicture)) && e->mimeData() &&
         e->mimeData()->hasImage()) ||
        (isSignalConnected(QMetaMethod::fromSignal(&Canvas::DropObject)) && !droppedText(e->mimeData()).isEmpty()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void Canvas::dropEvent(QDropEvent *e)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&Canvas::DropPicture))) {
        const QImage picture = droppedPicture(e->mimeData());
        // hasImage() on entry does not prove that the data converts to a QImage; a null picture
        // falls through to the paths and text.
        if (!picture.isNull()) {
            e->acceptProposedAction();
            Q_EMIT DropPicture(picture);
            return;
        }
    }
    const QString dropped = droppedText(e->mimeData());
    if (dropped.isEmpty())
        return e->ignore();
    e->acceptProposedAction();
    Q_EMIT DropObject(dropped);
}
