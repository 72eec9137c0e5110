#include "layout/screenframe.h"

#include "state/enginestate.h"
#include "layout/labelmodel.h"
#include "layout/parselabel.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

namespace parselabels {

namespace {

// The horizontal scroll value of the editor: the page origin is minus it.
int scrollX(const label::Document &doc) { return int(-doc.lmarg.value); }
int scrollY(const label::Document &doc) { return int(-doc.tmarg.value); }

int surfaceWidth(QPainter *g) { return g->device() ? g->device()->width() : 0; }
int surfaceHeight(QPainter *g) { return g->device() ? g->device()->height() : 0; }

} // namespace

QRect screenFrame(const label::Document &doc, const RunState &run, int mode)
{
    if (mode != -1)
        return {};
    const label::Document &d = doc;
    const double s = run.scaler;
    const auto layout = LabelManager::CurrentLabelLayout(doc);
    if (layout && layout->itemsAcross == 1 && layout->itemsDown == 1)
        return {int(toPoints(d.lleft.mm.value, s) + d.lmarg.value), int(toPoints(d.ltop.mm.value, s) + d.tmarg.value),
                toPoints(d.lwidth.mm.value, s), toPoints(d.lheight.mm.value, s)};
    return {int(d.lmarg.value), int(d.tmarg.value), toPoints(d.pagewidth.mm.value, s), toPoints(d.pageheight.mm.value, s)};
}

void drawScreenSheet(QPainter *g, const QRect &frame)
{
    if (!g || frame.isEmpty())
        return;
    g->save();
    // Six translucent rectangles, each a unit wider on every side: a soft
    // edge that darkens towards the sheet.
    // Only the ring of each rectangle outside the sheet is filled: the
    // sheet covers the rest, and a page far larger than the canvas would
    // otherwise be blended six times over.
    const QColor shadow(192, 192, 192, 51);
    for (int i = 1; i <= 5; ++i) {
        const QRect r(frame.x() - i, frame.y() - i, frame.width() + 2 * i, frame.height() + 2 * i);
        g->fillRect(QRect(r.left(), r.top(), r.width(), i), shadow);                  // top
        g->fillRect(QRect(r.left(), frame.bottom() + 1, r.width(), i), shadow);       // bottom
        g->fillRect(QRect(r.left(), frame.top(), i, frame.height()), shadow);         // left
        g->fillRect(QRect(frame.right() + 1, frame.top(), i, frame.height()), shadow); // right
    }
    g->fillRect(frame, Qt::white);
    g->restore();
}

void drawEditMarks(const label::Document &doc, const RunState &run, QPainter *g, double scale)
{
    const auto layout = LabelManager::CurrentLabelLayout(doc);
    if (!g || !editingOnScreen(run) || !layout)
        return;
    g->save();
    g->setPen(QPen(QColor(200, 200, 200), 1));
    g->setBrush(Qt::NoBrush);
    if (layout->leftMargin().value > 0) {
        const int x = int(layout->leftMarginPx().value * scale - scrollX(doc));
        g->drawLine(x, 0, x, surfaceHeight(g));
    }
    if (layout->itemsAcross > 1 || layout->itemsDown > 1) {
        double header = 0;
        if (layout->HasSection(QStringLiteral("Header")))
            if (const auto s = layout->Section(QStringLiteral("Header")))
                header = s->HeightPx().value;
        g->drawRect(int(layout->leftMarginPx().value * scale - scrollX(doc)), int(header * scale - scrollY(doc)),
                    int(layout->widthPx().value * scale), int(layout->heightPx().value * scale));
    }
    g->restore();
}

int drawtabline(const label::Document &doc, QPainter *g, int y, int width, const QString &name)
{
    (void)width;
    if (!g)
        return y;
    const int s = scrollX(doc);
    const QColor face(224, 224, 224), edge(100, 100, 100);
    g->save();
    g->setRenderHint(QPainter::Antialiasing, false);
    g->setPen(Qt::NoPen);
    g->setBrush(face);
    g->drawRoundedRect(QRect(-s, y - 16, 45, 16), 2.5, 2.5);
    g->fillRect(QRect(-s, y - 16, 40, 16), face);
    g->setBrush(Qt::NoBrush);
    g->setPen(edge);
    g->drawRoundedRect(QRect(-s, y - 16, 45 - 1, 16 - 1), 2.5, 2.5);
    g->drawRect(QRect(-s, y - 16, 40 - 1, 16 - 1));
    // The inner edge between the two outlines goes, and the tab opens at
    // its bottom onto the section line.
    g->fillRect(QRect(30 - s, y - 15, 10, 14), face);
    g->fillRect(QRect(-s, y - 5, 44, 5), face);
    g->drawLine(44 - s, y - 5, 44 - s, y);
    g->setPen(QColor(0, 0, 255));
    g->drawLine(0, y, surfaceWidth(g), y);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(10);
    f.setBold(true);
    g->setFont(f);
    g->setPen(Qt::black);
    const int w = QFontMetrics(f).horizontalAdvance(name);
    g->drawText(int((45 - w) / 2.0) - s, y - 5, name);
    g->restore();
    return y;
}

} // namespace parselabels
