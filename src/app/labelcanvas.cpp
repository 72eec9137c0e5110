#include "app/labelcanvas.h"

#include "app/state/enginestate.h"
#include "db/printrunstate.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/parselabel.h"
#include "layout/render.h"
#include "mainwindow/mainwindow.h"
#include "ui/table/controlfactory.h"

#include <QPainter>
#include <QScopedValueRollback>

namespace app {

namespace {

// The walk's redraw request reaches the main window's canvas when there is one.
class MainCanvasRedraw : public parselabels::CanvasRedraw {
public:
    void redraw() override
    {
        if (!mainwin::exists())
            return;
        if (QWidget *c = mainwin::instance().canvas6())
            c->update();
    }
};

// The label's width and height in mm: the sheet geometry once the header
// has been parsed, else the header line's own fields 6 and 7.
QSizeF labelSize()
{
    if (parselabels::lwidth > 0 && parselabels::lheight > 0)
        return {parselabels::lwidth, parselabels::lheight};
    for (const QString &line : std::as_const(parselabels::labellayout)) {
        if (!line.startsWith(QLatin1String("<Label"), Qt::CaseInsensitive))
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        auto mm = [&](int i) { return i < f.size() ? parselabels::cdblg(f[i].section(QLatin1Char('='), 1, 1)) : 0.0; };
        return {mm(5), mm(6)};
    }
    return {};
}

} // namespace

LabelCanvas::LabelCanvas(QWidget *parent) : Canvas(parent)
{
    connect(this, &Canvas::Paint, this, [this](QPainter *g) { paintLayout(g); });
}

void LabelCanvas::setZoom(double zoom)
{
    if (zoom > 0 && zoom != m_zoom) {
        m_zoom = zoom;
        update();
    }
}

void LabelCanvas::paintLayout(QPainter *g)
{
    g->fillRect(rect(), QColor(0xDD, 0xDD, 0xDD));
    // A print run is drawing: the canvas waits for its next paint.
    if (parselabels::indraw || parselabels::labelitems.isEmpty())
        return;
    QScopedValueRollback<double> scale(parselabels::scaler, m_zoom);
    QScopedValueRollback<bool> screen(parselabels::onscreen, true);
    const QSizeF mm = labelSize();
    const int w = mm.width() > 0 ? parselabels::toPoints(mm.width()) : width() - 2 * kMargin;
    const int h = mm.height() > 0 ? parselabels::toPoints(mm.height()) : height() - 2 * kMargin;
    g->fillRect(QRect(kMargin, kMargin, w, h), Qt::white);
    g->save();
    g->setRenderHint(QPainter::TextAntialiasing);
    My_RecordSet *rs = parselabels::dataSet.get();
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout();
    parselabels::parselabel(g, rs, kMargin, kMargin, QString(), 0, 0, parselabels::WalkScreen, nullptr, 1,
                            parselabels::globd.get(), layout ? layout->dataSetCSV.get() : nullptr, 0,
                            int(parselabels::labelitems.size()) - 1);
    g->restore();
}

void installLabelCanvas()
{
    tablewin::registerKind(QStringLiteral("labelcanvas"),
                           [](QWidget *container, QObject *) -> QObject * { return new LabelCanvas(container); });
    static MainCanvasRedraw redraw;
    parselabels::setCanvasRedraw(&redraw);
}

} // namespace app
