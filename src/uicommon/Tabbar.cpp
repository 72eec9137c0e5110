#include "uicommon/Tabbar.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <stdexcept>

#include "uicommon/uicommon.h"

namespace {
QFont stripFont()
{
    return uicommon::font(QStringLiteral("System"), 12);
}
} // namespace

int Tabbar::Geometry::tabAt(int x) const
{
    if (tabWidth <= 0 || !(tabMinX < x && x < tabMaxX))
        return -1;
    return (x - tabMinX) / tabWidth;
}

Tabbar::Geometry Tabbar::geometryFor(const QList<int> &nameWidths, int controlWidth)
{
    int wmax = 0;
    for (int w : nameWidths)
        wmax = qMax(wmax, w);
    Geometry g;
    g.tabWidth = wmax + 20;
    const int total = int(nameWidths.size()) * g.tabWidth;
    g.tabMinX = (controlWidth - total) / 2;
    g.tabMaxX = g.tabMinX + total;
    return g;
}

int Tabbar::nameWidth(const QString &name)
{
    return QFontMetrics(stripFont()).horizontalAdvance(name);
}

Tabbar::Tabbar(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    connect(uicommon::appActivityNotifier(), &uicommon::AppActivity::changed, this, [this] { update(); });
}

QString Tabbar::tabs() const
{
    QString out;
    for (const QString &n : m_names)
        out += n + QLatin1Char('\r');
    return out;
}

void Tabbar::setTabs(const QString &text)
{
    m_names = text.split(QLatin1Char('\r'));
    update();
}

void Tabbar::setSelectedTab(int value)
{
    if (value > int(m_names.size()) - 1)
        return;
    mselectedTab = value;
    Q_EMIT TabChanged(value);
    update();
}

void Tabbar::addTab(const QString &name)
{
    m_names.append(name);
    update();
}

void Tabbar::insertTab(const QString &name, int index)
{
    if (index < 0 || index > m_names.size())
        throw std::out_of_range("Tabbar::insertTab: index out of range");
    m_names.insert(index, name);
    update();
}

void Tabbar::removeTab(int index)
{
    if (index < 0 || index >= m_names.size())
        throw std::out_of_range("Tabbar::removeTab: index out of range");
    m_names.removeAt(index);
    update();
}

void Tabbar::removeAllTabs()
{
    m_names.clear();
    update();
}

void Tabbar::mousePressEvent(QMouseEvent *e)
{
    const int t = m_geo.tabAt(e->position().toPoint().x());
    if (t >= 0)
        m_hoveringTab = t;
    m_mouseIsDown = true;
    m_pointerInside = true;
}

void Tabbar::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (e->buttons() == Qt::NoButton) {
        m_pointerInside = true;
        if (!m_mouseIsDown) {
            const int t = m_geo.tabAt(p.x());
            if (t >= 0)
                m_hoveringTab = t;
        }
        return;
    }
    // A drag. Leaving the control during it counts as leaving (the press no
    // longer holds its tab); coming back picks up the tab under the pointer.
    const bool inside = rect().contains(p);
    if (!inside) {
        if (m_pointerInside)
            exitControl();
        return;
    }
    m_pointerInside = true;
    if (!m_mouseIsDown) {
        const int t = m_geo.tabAt(p.x());
        if (t >= 0)
            m_hoveringTab = t;
        update();
    }
}

void Tabbar::mouseReleaseEvent(QMouseEvent *e)
{
    const int x = e->position().toPoint().x();
    if (m_geo.tabAt(x) >= 0 && m_hoveringTab != -1) {
        mselectedTab = m_hoveringTab;
        m_hoveringTab = -1;
    }
    m_mouseIsDown = false;
    update();
    Q_EMIT TabChanged(mselectedTab);
}

void Tabbar::exitControl()
{
    m_pointerInside = false;
    m_mouseIsDown = false;
    m_hoveringTab = -1;
    update();
}

void Tabbar::enterEvent(QEnterEvent *)
{
    m_pointerInside = true;
}

void Tabbar::leaveEvent(QEvent *)
{
    exitControl();
}

void Tabbar::dragLeaveEvent(QDragLeaveEvent *)
{
    m_hoveringTab = -1;
    update();
}

void Tabbar::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_opened) {
        m_opened = true;
        setSelectedTab(mselectedTab);
    }
}

void Tabbar::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(e);
}

void Tabbar::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing, false);
    const int W = width(), H = height();
    const QFont f = stripFont();
    g.setFont(f);
    const QFontMetrics fm(f);

    const QColor back(240, 239, 240);
    g.fillRect(rect(), back);
    uicommon::drawRect(g, rect(), QColor(200, 200, 200));
    if (!showTopLines)
        g.fillRect(QRect(1, 0, W - 2, 2), back);

    QList<int> widths;
    for (const QString &n : m_names)
        widths << fm.horizontalAdvance(n);
    m_geo = geometryFor(widths, W);
    const int tw = m_geo.tabWidth;

    const int a = fm.ascent();
    const int baseline = (H - a) / 2 + (a - 1);
    int t = m_geo.tabMinX;
    for (int i = 0; i < m_names.size(); ++i, t += tw) {
        g.setOpacity(1.0);
        const bool isSelected = i == mselectedTab;
        if (isSelected) {
            uicommon::fillGradient(g, size(), QColor(55, 167, 250), QColor(44, 147, 248), 0, 0, t, 0, W - t - tw);
            uicommon::drawRect(g, QRect(t - 1, 0, tw + 1, H), QColor(14, 140, 233));
        } else {
            const QColor top(253, 253, 254), bottom(245, 246, 245);
            uicommon::fillGradient(g, size(), top, bottom, 0, 0, t, 0, W - t - tw);
            const QColor edge(189, 189, 189);
            if (i == mselectedTab + 1) {
                uicommon::drawRect(g, QRect(t, 0, tw, H), edge);
                uicommon::fillGradient(g, size(), top, bottom, 0, 1, t, 1, W - t - 2);
            } else {
                uicommon::drawRect(g, QRect(t - 1, 0, tw + 1, H), edge);
            }
        }
        g.setPen(isSelected ? QColor(255, 255, 255) : QColor(66, 62, 62));
        g.drawText(QPoint(t + (tw - fm.horizontalAdvance(m_names.at(i))) / 2, baseline), m_names.at(i));
    }
}
