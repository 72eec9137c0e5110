#include "uicommon/drawutils.h"

#include "uicommon/uicommon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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

QImage averagedDown(const QImage &source, const QSize &size)
{
    // The toolkit averages only pictures of 32 bits a dot; a one-bit or
    // palette picture (a PNG of two colours, a GIF) would be sampled.
    const QImage full = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                         : QImage::Format_RGB32);
    return full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
        // Scaled by the smaller ratio, in whole numbers: the side that limits
        // takes the box's length exactly (sw * (width / sw) in floating point
        // falls just short of width for some widths, 281 among them, and a
        // dot's column stayed empty), the other its share, truncated, but at
        // least one dot, so that a very thin picture is not lost altogether.
        int nw = width, nh = height;
        if (qint64(width) * sh <= qint64(height) * sw)
            nh = int(std::max<qint64>(1, qint64(sh) * width / sw));
        else
            nw = int(std::max<qint64>(1, qint64(sw) * height / sh));
        const int x = int((width - nw) / 2.0), y = int((height - nh) / 2.0);
        // Averaged down, not sampled: a painter's smooth drawing takes a
        // few dots of the source for each dot drawn, and a photo many times
        // larger than the box would come out speckled.
        if (nw > 0 && nh > 0)
            p.drawImage(QPoint(x, y), MainMod::averagedDown(source, QSize(nw, nh)));
    } else {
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

namespace {
const QColor kTint(232, 235, 255);
const QColor kSelection(66, 82, 255);
} // namespace

void drawcellline(QPainter &g, const QSize &cell, int row, bool selected)
{
    const int w = cell.width(), h = cell.height();
    if (w <= 0 || h <= 0)
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    if (row % 2 == 0)
        g.fillRect(QRect(0, 0, w, h), kTint);
    if (selected)
        g.fillRect(QRect(0, 0, w, h), kSelection);
    g.setOpacity(uicommon::opacityFor(90));
    g.setPen(Qt::black);
    g.drawLine(w - 1, 0, w - 1, h);
    g.setOpacity(uicommon::opacityFor(70));
    g.setPen(Qt::white);
    g.drawLine(0, 0, 0, h);
    g.restore();
}

void drawcellrows(QPainter &g, const std::vector<CellRow> &rows, const std::vector<std::pair<int, int>> &columns)
{
    if (rows.empty() || columns.empty())
        return;
    const int left = columns.front().first;
    const int right = columns.back().first + columns.back().second;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    // The fills are opaque and each lies in its own row: one per row.
    for (const CellRow &r : rows) {
        if (r.height <= 0)
            continue;
        if (r.selected)
            g.fillRect(QRect(left, r.top, right - left, r.height), kSelection);
        else if (r.row % 2 == 0)
            g.fillRect(QRect(left, r.top, right - left, r.height), kTint);
    }
    // The edges, drawn with some opacity, touch each pixel once: a line
    // down each run of rows that meet, clipped to the run as each cell's
    // line is clipped to its cell.
    QList<QLine> dark, light;
    auto edges = [&](int top, int bottom) {
        if (bottom <= top)
            return;
        dark.clear();
        light.clear();
        for (const auto &[x, w] : columns) {
            dark << QLine(x + w - 1, top, x + w - 1, bottom);
            light << QLine(x, top, x, bottom);
        }
        g.setClipRect(QRect(left, top, right - left, bottom - top), Qt::IntersectClip);
        g.setOpacity(uicommon::opacityFor(90));
        g.setPen(Qt::black);
        g.drawLines(dark);
        g.setOpacity(uicommon::opacityFor(70));
        g.setPen(Qt::white);
        g.drawLines(light);
    };
    int top = rows.front().top;
    int bottom = top;
    for (const CellRow &r : rows) {
        if (r.height <= 0)
            continue;
        if (r.top != bottom) {
            g.save();
            edges(top, bottom);
            g.restore();
            top = r.top;
        }
        bottom = r.top + r.height;
    }
    edges(top, bottom);
    g.restore();
}

bool contains(const QString &text, const QString &part) { return text.contains(part, Qt::CaseInsensitive); }

} // namespace init
