#include "app/labelcanvas.h"

#include "state/enginestate.h"
#include "state/runstate.h"
#include "db/printrunstate.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/parselabel.h"
#include "layout/render.h"
#include "layout/screenframe.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "uitable/controlfactory.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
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

// The layout's header line: the saved text's first line, else the layout's
// "<Label" line.
QString headerLine()
{
    const QString saved = parselabels::document().headerLine();
    if (saved.startsWith(QLatin1String("<Label"), Qt::CaseInsensitive))
        return saved;
    for (const QString &line : parselabels::document().header())
        if (line.startsWith(QLatin1String("<Label"), Qt::CaseInsensitive))
            return line;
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

// The editor's scroll values (vertical, horizontal): 0 where the main
// window has no scroll bars.
QPoint LabelCanvas::scrollValues()
{
    if (!mainwin::exists())
        return {};
    mainwin::main &w = mainwin::instance();
    QScrollBar *v = w.ScrollBar2(), *h = w.ScrollBar3();
    // Scrolling moves the sheet: the canvas draws again whenever either bar moves.
    for (QScrollBar *bar : {v, h})
        if (bar && !m_watched.contains(bar)) {
            m_watched << bar;
            connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        }
    return {h ? h->value() : 0, v ? v->value() : 0};
}

void LabelCanvas::paintLayout(QPainter *g)
{
    g->fillRect(rect(), QColor(222, 222, 222));
    const QPoint scroll = scrollValues();
    if (parselabels::document().file.labellayoutname.isEmpty()) {
        drawNoLayout(g);
        return;
    }
    // A print run is drawing: the canvas waits for its next paint.
    if (parselabels::editor().indraw || parselabels::document().items().isEmpty())
        return;
    QScopedValueRollback<double> scale(parselabels::currentRun().scaler, m_zoom);
    QScopedValueRollback<bool> screen(parselabels::currentRun().onscreen, true);

    // The page's origin on the canvas is minus the scroll; it stays set for
    // the canvas's mouse handling until the next paint.
    parselabels::document().lmarg = lengths::Dots(-scroll.x());
    parselabels::document().tmarg = lengths::Dots(-scroll.y());
    // A layout read without the editor page (the one opened at start-up)
    // has its sheet in its header line alone, as a print run reads it.
    if (parselabels::document().pagewidth.mm.value <= 0 || parselabels::document().lwidth.mm.value <= 0) {
        const QString header = headerLine();
        if (!header.isEmpty())
            parselabels::parselabellayout(header);
    }
    const QRect frame = parselabels::screenFrame(parselabels::WalkScreen);
    setProperty("offsetX", -frame.x());
    setProperty("offsetY", -frame.y());
    parselabels::drawScreenSheet(g, frame);
    parselabels::drawEditMarks(g);

    // The sections of the layout: the header at the page's top left, one
    // label at the first position, the footer at the page's bottom.
    const QStringList &items = parselabels::document().items();
    const auto [headerStart, headerEnd, footerStart, footerEnd] = parselabels::sectionBounds(items);
    const int bodyEnd = footerStart > 0 ? footerStart : int(items.size()) - 1;
    const auto layout = LabelManager::CurrentLabelLayout();
    const bool tabs = parselabels::editor().editmode && init::tagora == 0;
    const double lm = parselabels::document().lmarg.value, tm = parselabels::document().tmarg.value;

    g->save();
    g->setRenderHint(QPainter::TextAntialiasing);
    parselabels::RunContext run;
    run.painter = g;
    run.mode = parselabels::WalkScreen;
    run.records = parselabels::document().records.dataSet.get();
    run.db = parselabels::document().records.globd.get();
    run.csv = layout ? layout->dataSetCSV.get() : nullptr;
    auto walk = [&](double x, double y, int section, int first, int last) {
        run.section = section;
        parselabels::parselabel(run, items, {x, y, first, last});
    };
    if (tabs && layout && layout->topMargin().value > 0)
        parselabels::drawtabline(g, int(layout->topMarginPx().value * m_zoom) - scroll.y(), width(),
                                 QStringLiteral("Header"));
    if (headerEnd >= 1)
        walk(lm, tm, 1, headerStart, headerEnd);
    const double bodyX = parselabels::toPoints(parselabels::document().lleft.mm.value) + lm;
    const double bodyY = parselabels::toPoints(parselabels::document().ltop.mm.value) + tm;
    if (tabs)
        parselabels::drawtabline(g, int(bodyY), width(), QStringLiteral("Body"));
    walk(bodyX, bodyY, 0, headerEnd, bodyEnd);
    if (footerStart > 0) {
        const double footerY = parselabels::toPoints(parselabels::document().pageheight.mm.value - parselabels::document().foothei) + tm;
        const auto footer = layout ? layout->Section(QStringLiteral("Footer")) : nullptr;
        if (parselabels::editor().editmode && footer && footer->HeightPx().value >= 1)
            parselabels::drawtabline(g, int(footerY), width(), QStringLiteral("Footer"));
        walk(parselabels::toPoints(0) + lm, footerY, 2, footerStart, footerEnd);
    }
    g->restore();
}

// "No Layout Selected" centred in large half-transparent letters, black
// over a white copy one unit lower.
void LabelCanvas::drawNoLayout(QPainter *g)
{
    const QString text = QStringLiteral("No Layout Selected");
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(40);
    f.setBold(true);
    g->save();
    g->setFont(f);
    const QFontMetrics fm(f);
    const int x = int((width() - fm.horizontalAdvance(text)) * 0.5);
    const int sh = fm.boundingRect(QRect(0, 0, width(), 0), Qt::TextWordWrap, text).height();
    const int top = int((height() - sh) * 0.5);
    g->setOpacity(0.5);
    g->setPen(Qt::white);
    g->drawText(x, top + 1 + fm.ascent(), text);
    g->setPen(Qt::black);
    g->drawText(x, top + fm.ascent(), text);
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
