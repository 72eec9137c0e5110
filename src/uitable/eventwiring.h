#pragma once
// Wires a control's event to its window's handler of that control and
// event. A control raises an event through a Qt signal named after it
// (ButtonBox::MouseDown, kinds::Timer::Action ...); the wiring finds the
// signal by name and relays its arguments in a ControlEvent. The events a
// kind has no signal for (focus, pointer enter and exit, text change,
// contextual menus, open) are taken from the widget's own Qt events.
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QPainter;
class QTcpSocket;

namespace tablewin {

class TableWindow;
struct ControlEvent;

// True when the control has a way to raise the event.
bool canRaise(const QObject *control, const QString &event);
// Returns false when the control has no way to raise the event.
bool wireEvent(TableWindow &window, QObject *control, const QString &name, int index, const QString &event);

// Raises the control's Open event now, unless it has run already.
void raiseOpen(QObject *control);

// Receives one signal of one control and raises the window's handler. The
// slots cover the argument lists the control kinds use.
class EventRelay : public QObject {
    Q_OBJECT
public:
    EventRelay(TableWindow &window, QObject *control, const QString &name, int index, const QString &event);
    void raise(ControlEvent &e);

public Q_SLOTS:
    void onNone();
    void onXYBool(int x, int y, bool *result);
    void onXY(int x, int y);
    void onKeyBool(const QString &key, bool *result);
    void onText(const QString &text);
    void onPainter(QPainter *g);
    void onInt(int code);
    void onIntText(int code, const QString &text);
    void onBoolOut(bool *result);
    void onSocket(QTcpSocket **socket);
    void onPainterInt(QPainter *g, int code);
    void onIntXY(int code, int x, int y);
    void onPage(const QString &url, int status, const QString &headers, const QByteArray &content);
    void onAuth(const QString &realm, QString *name, QString *password, bool *accept);
    void onMenuXYBool(QMenu *menu, int x, int y, bool *result);
    void onActionBool(QAction *item, bool *result);
    void onTextOut(int code, QString *text);
    // A list heading: code is the column.
    void onIntBool(int code, bool *result);
    // A list cell: g the cell's painter, code the row, x the column.
    void onPainterCellBool(QPainter *g, int row, int column, bool *result);
    // A named value (the inspector's Changed): text the name, value the value.
    void onTextVariant(const QString &text, const QVariant &value);

private:
    ControlEvent make() const;
    // Raises e, then hands the handler's answer back through result (when
    // the signal gave one).
    void raiseFor(ControlEvent &e, bool *result);
    TableWindow &m_window;
    QObject *m_control;
    QString m_name;
    int m_index;
    QString m_event;
};

} // namespace tablewin
