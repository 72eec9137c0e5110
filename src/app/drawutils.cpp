/*
 * Helpers that paint gradients and list cells, fit pictures to a size and centre windows. The
 * gradient calls go straight on to uicommon, while the fitting, the centring and the cell pattern
 * are worked out here. No state is kept between calls; the history lists' background handlers call
 * drawcellline cell by cell.
 */
#include "app/drawutils.h"

#include "uicommon/uicommon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace MainMod {

void gradient(QPainter &g, const QSize &area, const QColor &top, const QColor &bottom, int corner, int x, int y,
              int width, int height)
{
    uicommon::gradient(g, area, top, bottom, corner, x, y, width, height);
}

void FillGradient(QPainter &g, const QSize &area, const QColor &top, const QColor &bottom, int corner, int insetTop,
                  int insetLeft, int insetBottom, int insetRight)
{
    uicommon::fillGradient(g, area, top, bottom, corner, insetTop, insetLeft, insetBottom, insetRight);
}

QImage ResizeToFit(const QImage &source, int width, int height)
{
    if (source.isNull() || width <= 0 || height <= 0)
        return {};
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    const int sw = source.width(), sh = source.height();
    QPainter p(&result);
    if (width < sw || height < sh) {
        // The smaller ratio keeps the proportions: a 300 x 200 source in 150 x 150 gives 0.5, so
        // it is drawn 150 x 100 at y 25, with transparent strips above and below.
        const double s = qMin(double(width) / sw, double(height) / sh);
        const int nw = int(sw * s), nh = int(sh * s);
        const int x = int((width - nw) / 2.0), y = int((height - nh) / 2.0);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRect(x, y, nw, nh), source);
    } else {
        // A source that fits already is centred at its own size, not enlarged.
        p.drawImage(QPoint(int((width - sw) / 2.0), int((height - sh) / 2.0)), source);
    }
    p.end();
    return result;
}

void center(QWidget *window)
{
    if (!window)
        return;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect a = screen->availableGeometry();
    // The frame is measured, title bar included, so the whole window is centred and not just its
    // contents.
    const QSize size = window->frameGeometry().size();
    window->move(a.x() + (a.width() - size.width()) / 2, a.y() + (a.height() - size.height()) / 2);
}

void setAutomaticQuoteSubstitutionEnabled(QWidget *textArea, bool enabled)
{
    Q_UNUSED(textArea);
    Q_UNUSED(enabled);
}

} // namespace MainMod

namespace init {

void drawcellline(QPainter &g, const QSize &cell, int row, bool selected)
{
    const int w = cell.width(), h = cell.height();
    if (w <= 0 || h <= 0)
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    if (row % 2 == 0)
        g.fillRect(QRect(0, 0, w, h), QColor(232, 235, 255));
    // The selection colour goes over the stripe, so it has to be filled second.
    if (selected)
        g.fillRect(QRect(0, 0, w, h), QColor(66, 82, 255));
    g.setOpacity(uicommon::opacityFor(90));
    g.setPen(Qt::black);
    g.drawLine(w - 1, 0, w - 1, h);
    g.setOpacity(uicommon::opacityFor(70));
    g.setPen(Qt::white);
    g.drawLine(0, 0, 0, h);
    g.restore();
}

bool contains(const QString &text, const QString &part) { return text.contains(part, Qt::CaseInsensitive); }

} // namespace init
