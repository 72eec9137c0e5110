#pragma once
// Waits until a shown widget has painted what the test changed, so that a
// picture taken next (the widget's grab or the X server's screen) shows it
// as the user sees it, however slowly the machine runs.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace testutil {

// Counts the paint events of a widget and of everything inside it (a page
// covered by its children paints only through them).
class PaintsSeen : public QObject {
public:
    explicit PaintsSeen(QWidget *w) : m_w(w) { qApp->installEventFilter(this); }
    ~PaintsSeen() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && m_w && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (w == m_w || m_w->isAncestorOf(w))
                ++count;
        }
        return false;
    }
    int count = 0;

private:
    QPointer<QWidget> m_w;
};

// Asks the widget to paint again and runs the event loop until it has; the
// layouts and moves posted before the request are handled before it. False
// when no paint came within ms (a hidden widget never paints).
inline bool waitForPaint(QWidget *w, int ms = 5000)
{
    PaintsSeen seen(w);
    w->update();
    return QTest::qWaitFor([&] { return seen.count > 0; }, ms);
}

} // namespace testutil
