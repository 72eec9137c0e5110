#pragma once
// Helpers for the control tests: render a widget offscreen, read pixels,
// send pointer events straight to a widget, and record signal order.
#include <QColor>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <ostream>

#include "support/qtprint.h"

inline std::ostream &operator<<(std::ostream &os, const QColor &c)
{
    return os << "(" << c.red() << ", " << c.green() << ", " << c.blue() << ")";
}

namespace uitest {

// Renders the widget over a known backdrop (without the window background
// a top-level widget would otherwise get).
inline QImage render(QWidget *w, const QColor &backdrop = QColor(10, 20, 30))
{
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(backdrop);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

inline QColor rgb(const QImage &img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    return QColor(c.red(), c.green(), c.blue());
}

// True when some pixel of the rectangle has the colour.
inline bool anyPixel(const QImage &img, const QRect &r, const QColor &c, int tolerance = 0)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!img.rect().contains(x, y))
                continue;
            const QColor p = img.pixelColor(x, y);
            if (qAbs(p.red() - c.red()) <= tolerance && qAbs(p.green() - c.green()) <= tolerance
                && qAbs(p.blue() - c.blue()) <= tolerance)
                return true;
        }
    return false;
}

inline void mouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButtons held = Qt::NoButton,
                  Qt::MouseButton button = Qt::LeftButton)
{
    if (type == QEvent::MouseMove)
        button = Qt::NoButton;
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
inline void press(QWidget *w, QPoint p) { mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton); }
inline void release(QWidget *w, QPoint p) { mouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton); }
inline void move(QWidget *w, QPoint p) { mouse(w, QEvent::MouseMove, p, Qt::NoButton); }
inline void drag(QWidget *w, QPoint p) { mouse(w, QEvent::MouseMove, p, Qt::LeftButton); }
inline void doubleClick(QWidget *w, QPoint p) { mouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton); }
inline void click(QWidget *w, QPoint p)
{
    press(w, p);
    release(w, p);
}
inline void enter(QWidget *w, QPoint p = {1, 1})
{
    QEnterEvent e{QPointF(p), QPointF(p), QPointF(w->mapToGlobal(p))};
    QCoreApplication::sendEvent(w, &e);
}
inline void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace uitest
