#include "uicommon/dialogsupport.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/bakedpictures.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QTimer>
#include <QWidget>

namespace commondialogs {

// ---- CommonWindow -------------------------------------------------------

ButtonBox *CommonWindow::addButton(const char *name, const QString &caption, const QRect &r, const ButtonRole &role)
{
    auto *b = place<ButtonBox>(this, name, r);
    b->setText(caption);
    b->cornerWidth = b->cornerHeight = 5;
    b->isDefault = role.isDefault;
    if (!role.takesFocus)
        b->setFocusPolicy(Qt::NoFocus);
    return b;
}

CommonWindow::CommonWindow(QWidget *parent) : QDialog(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The windows are drawn at fixed coordinates; no layout manager.
    setSizeGripEnabled(false);
}

CommonWindow::CommonWindow(QWidget *parent, const WindowFrame &frame) : CommonWindow(parent)
{
    setObjectName(QLatin1String(frame.name));
    setWindowFlags(frame.flags);
    setWindowTitle(frame.title);
    if (frame.resizable) {
        resize(frame.size);
        if (frame.minimum.isValid())
            setMinimumSize(frame.minimum);
    } else {
        setFixedSize(frame.size);
    }
    drawOutline = frame.outline;
}

void CommonWindow::closeWindow()
{
    if (m_slot && *m_slot == this)
        m_slot->clear();
    m_closed = true;
    m_allowClose = true;
    close();
    if (isVisible()) // a close that did not go through (no event loop yet)
        hide();
    m_allowClose = false;
}

void CommonWindow::reject()
{
    if (m_allowClose) {
        QDialog::reject();
        return;
    }
    closeRequested();
}

void CommonWindow::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    if (!e->spontaneous())
        Q_EMIT closed();
}

void CommonWindow::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    if (drawOutline) {
        QPainter g(this);
        g.setPen(QColor(160, 160, 160));
        g.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CommonWindow::addSizeGrip()
{
    auto *grip = place<QSizeGrip>(this, "sizeGrip", QRect(width() - 10, height() - 10, 10, 10));
    m_anchors.add(grip, Anchors::Right | Anchors::Bottom);
}

void CommonWindow::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    m_anchors.apply();
}

void CommonWindow::showWithin(QWidget *parent)
{
    if (parent && parentWidget() != parent) {
        const Qt::WindowFlags f = windowFlags();
        setParent(parent, f);
    }
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    placeSheet(this, parent);
    show();
    raise();
    activateWindow();
}

namespace {
void waitUntilClosed(CommonWindow *w)
{
    if (!w->isVisible())
        return;
    QEventLoop loop;
    QObject::connect(w, &CommonWindow::closed, &loop, &QEventLoop::quit);
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}
} // namespace

void CommonWindow::showModalWithin(QWidget *parent)
{
    QPointer<CommonWindow> self(this);
    showWithin(parent);
    if (self)
        waitUntilClosed(this);
}

void CommonWindow::showModal()
{
    QPointer<CommonWindow> self(this);
    setWindowModality(Qt::ApplicationModal);
    if (!isVisible())
        centreOver(this, QApplication::activeWindow());
    show();
    raise();
    if (self)
        waitUntilClosed(this);
}

// ---- Anchors ------------------------------------------------------------

void Anchors::add(QWidget *w, int sides)
{
    if (!w || !w->parentWidget())
        return;
    m_entries.append({w, sides, w->geometry(), w->parentWidget()->size()});
}

void Anchors::apply()
{
    for (const Entry &e : std::as_const(m_entries)) {
        if (!e.w || !e.w->parentWidget())
            continue;
        const QSize now = e.w->parentWidget()->size();
        const int dw = now.width() - e.parentDesign.width();
        const int dh = now.height() - e.parentDesign.height();
        QRect r = e.design;
        if ((e.sides & Left) && (e.sides & Right))
            r.setWidth(qMax(0, r.width() + dw));
        else if (e.sides & Right)
            r.moveLeft(r.left() + dw);
        if ((e.sides & Top) && (e.sides & Bottom))
            r.setHeight(qMax(0, r.height() + dh));
        else if (e.sides & Bottom)
            r.moveTop(r.top() + dh);
        e.w->setGeometry(r);
    }
}

// ---- Controls -----------------------------------------------------------

QWidget *addPanel(QWidget *parent, const char *name, const QRect &r, const QColor &fill)
{
    auto *w = place<QWidget>(parent, name, r);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, fill);
    w->setPalette(p);
    return w;
}

QLabel *addLabel(QWidget *parent, const char *name, const QString &text, const QRect &r, const LabelStyle &style)
{
    auto *l = place<QLabel>(parent, name, r, text);
    l->setFont(style.font);
    l->setStyleSheet(QStringLiteral("color: rgb(%1, %2, %3); background: transparent;")
                         .arg(style.colour.red())
                         .arg(style.colour.green())
                         .arg(style.colour.blue()));
    l->setAlignment(style.align);
    l->setWordWrap(style.wrap);
    l->setTextInteractionFlags(style.interaction);
    return l;
}

QTimer *startSingleShot(QObject *parent, const char *name, int ms)
{
    auto *t = new QTimer(parent);
    t->setObjectName(QLatin1String(name));
    t->setSingleShot(true);
    t->setInterval(ms);
    t->start();
    return t;
}

// ---- Pictures and texts -------------------------------------------------

QPixmap picture(const QString &fileName)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.constFind(fileName);
    if (it != cache.cend())
        return it.value();
    // The build keeps the splash pictures decoded (bakedpictures.h): the
    // same pixels without decoding the file at each start.
    QPixmap pm = uicommon::bakedPicture(fileName);
    if (pm.isNull())
        pm = QPixmap(QStringLiteral(":/HalvexPro/pictures/") + fileName);
    cache.insert(fileName, pm);
    return pm;
}

// ---- Placement ----------------------------------------------------------

void placeSheet(QWidget *sheet, QWidget *parent)
{
    if (!parent) {
        centreOver(sheet, nullptr);
        return;
    }
    const QRect pg = parent->window()->geometry();
    sheet->move(pg.x() + (pg.width() - sheet->width()) / 2, pg.y());
}

void centreOver(QWidget *w, QWidget *over)
{
    QRect area;
    if (over)
        area = over->window()->geometry();
    else if (QScreen *s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    else
        return;
    w->move(area.x() + (area.width() - w->width()) / 2, area.y() + (area.height() - w->height()) / 2);
}

} // namespace commondialogs
