// The label walk: one label, report band or list layout, line by line.
#include "layout/runcontext.h"
#include "state/yield.h"
#include "layout/parselabel.h"

#include "state/enginestate.h"
#include "state/runstate.h"
#include "state/wiring.h"
#include "layout/datatext.h"
#include "layout/drawers.h"
#include "layout/loader.h"
#include "layout/recordsource.h"
#include "layout/render.h"
#include "label/elements.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTextStream>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace parselabels {

namespace {

// No editor canvas is open until the label canvas installs itself.
class NoCanvasRedraw : public CanvasRedraw {
public:
    void redraw() override {}
};
wiring::Slot<CanvasRedraw> &canvasRedrawSlot()
{
    return wiring::slotOf<CanvasRedraw, NoCanvasRedraw, "parselabels::CanvasRedraw">();
}

// True while a walk is under way: a handler that runs during its yields and
// asks for another walk gets none.
bool gWalking = false;
// The screen walk runs inside the canvas's paint event, where the event loop
// must not turn: it draws a few elements and does not yield.
bool gNoYield = false;

bool startsWith(const QString &s, const char *prefix) { return s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive); }

// The data text of field 5: after its first "Data=", up to the next one.
QString dataOf(const QStringList &fields)
{
    return fields.size() <= 5 ? QString() : label::dataOfField(fields.at(5));
}

// An element line as the walk reads it: its fields, its place in
// millimetres, its turn and its data text. A run draws the same lines label
// after label, so each line is read once while it stays the same text.
struct ReadLine {
    QString line;  // the layout's own string, held: while held, its text cannot change
    bool valid = false;
    QStringList fields;
    double xmm = 0, ymm = 0;
    int rotation = 0;
    QString rawdata;
};

const ReadLine &readLine(const QString &line, int index)
{
    // Lines past this many are read afresh each time.
    constexpr int kMostKept = 4096;
    thread_local std::vector<ReadLine> kept;
    thread_local ReadLine scratch;
    ReadLine *r = &scratch;
    if (index >= 0 && index < kMostKept) {
        if (kept.size() <= static_cast<std::size_t>(index))
            kept.resize(index + 1);
        r = &kept[index];
        if (r->valid && r->line.constData() == line.constData() && r->line.size() == line.size())
            return *r;
    }
    r->line = line;
    r->valid = true;
    QString text = line;
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    r->fields = text.split(QLatin1Char('|'));
    r->xmm = cdblg(walk::value(r->fields, 1));
    r->ymm = cdblg(walk::value(r->fields, 2));
    r->rotation = r->fields.isEmpty() ? 0 : label::rotationOfTag(r->fields.at(0));
    r->rawdata = dataOf(r->fields);
    return *r;
}

int clampInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    constexpr double lim = 1e9;
    return int(std::trunc(std::clamp(v, -lim, lim)));
}

void writeRow(const RunState &state, QTextStream *out, int format)
{
    if (!out)
        return;
    QStringList cells;
    const QList<bool> &columns = exportChoices().exportColumns;
    for (int i = 0; i < state.linenumitems; ++i) {
        if (i >= columns.size() || !columns.at(i))
            continue;
        QString t = state.itemtext.value(i);
        if (format == 0 && t.contains(QLatin1Char(',')))
            t = QLatin1Char('"') + t + QLatin1Char('"');
        cells << t;
    }
    *out << cells.join(format == 0 ? QStringLiteral(",") : QStringLiteral("\t")) << '\n';
}

} // namespace

CanvasRedraw *canvasRedraw() { return canvasRedrawSlot().installed(); }
void setCanvasRedraw(CanvasRedraw *canvas) { canvasRedrawSlot().install(canvas); }

void yieldSliced()
{
    static QElapsedTimer since;
    if (!since.isValid()) {
        since.start();
        return;
    }
    if (gNoYield || since.elapsed() < 15)
        return;
    if (QCoreApplication::instance())
        yielding::yield();
    since.restart();
}

bool numbersItsLabels(const QStringList &lines)
{
    for (QString line : lines) {
        if (line.startsWith(QLatin1Char('\n')))
            line.remove(0, 1);
        // The lines the walk passes over: comments, section queries and
        // section markers.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || startsWith(line, "<S") ||
            startsWith(line, "<Head") || startsWith(line, "</") || startsWith(line, "<Foot") ||
            startsWith(line, "<Body"))
            continue;
        if (holdsSerialNumber(dataOf(line.split(QLatin1Char('|')))))
            return true;
    }
    return false;
}

int toPoints(double mm, double scaler) { return clampInt(mm / 25.4 * 72.0 * scaler); }

QString strg(double mm)
{
    if (!std::isfinite(mm))
        return QStringLiteral(".");
    QString s = QString::number(std::round(mm * 1000.0) / 1000.0, 'f', 3);
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    if (negative && s != QLatin1String("."))
        s.prepend(QLatin1Char('-'));
    return s;
}

namespace walk {

QString value(const QStringList &fields, int i)
{
    if (i < 0 || i >= fields.size())
        return {};
    const QString &f = fields.at(i);
    const qsizetype eq = f.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    const qsizetype next = f.indexOf(QLatin1Char('='), eq + 1);
    return next < 0 ? f.mid(eq + 1) : f.mid(eq + 1, next - eq - 1);
}

void need(const QStringList &fields, int n, const char *kind)
{
    if (fields.size() < n)
        throw WalkFault(QStringLiteral("a %1 line needs %2 fields, this one has %3")
                            .arg(QLatin1String(kind))
                            .arg(n)
                            .arg(fields.size())
                            .toStdString());
}

void collect(const QString &text, RunState &state)
{
    if (state.linenumitems >= 101)
        throw WalkFault("more than 101 texts in one row");
    if (state.itemtext.size() < 101)
        state.itemtext.resize(101);
    state.itemtext[state.linenumitems++] = text;
}

void fault(int lineindex, const QString &cause, RunState &run)
{
    // The editor draws the same layout again and again: a fault is listed once,
    // and the list stays short enough to be shown.
    const QString line = QStringLiteral("Element line %1: %2").arg(lineindex).arg(cause);
    QStringList &faults = run.datafaults;
    if (faults.size() < 1000 && !faults.contains(line))
        faults << line;
}

bool onRunPage(const RunState &state)
{
    return state.spage <= state.ipage && (state.epage <= 0 || state.ipage <= state.epage);
}

bool hugeLength(double units) { return !std::isfinite(units) || std::fabs(units) > kMaxPictureSide; }

} // namespace walk

void parselabel(OpenLayout &layout, RunState &run, RunContext &context, const QStringList &lines,
                const WalkBand &band)
{
    if (gWalking)
        return;
    QPainter *const g = context.painter;
    const int mode = context.mode;
    My_RecordSet *rs = context.records;
    static const QString kNoLayoutText;
    const QString &layouttext = context.layouttext ? *context.layouttext : kNoLayoutText;
    QScopedValueRollback<bool> guard(gWalking, true);
    QScopedValueRollback<bool> noYield(gNoYield, mode == WalkScreen);

    // The run this walk belongs to (the layout's own state between runs for
    // the editor's canvas).
    RunState &state = run;
    ++state.runCount;
    if (init::overlaylist == 0)
        state.linenumitems = 0;
    if (state.itemtext.size() < 101)
        state.itemtext.resize(101);

    const bool drawing = mode != -3;
    // Every element is drawn through the renderer: the painter's, or in a
    // thermal printer's command mode the printer's commands over it (sent
    // on the run's pages only; with no printer's language handed, they go
    // nowhere).
    label::PainterRenderer painterRenderer(g, yieldSliced);
    std::unique_ptr<label::CommandRenderer> commands;
    label::Renderer *renderer = &painterRenderer;
    if (drawing && state.thermalout == 2) {
        const bool send = walk::onRunPage(state);
        commands = state.commandOutput ? state.commandOutput->over(painterRenderer, send)
                                       : std::make_unique<label::CommandRenderer>(painterRenderer, send);
        renderer = commands.get();
    }
    // Lines beyond the layout's are passed over without walking them one by one.
    const int first = qMax(band.firstline, 0);
    const int last = qMin(band.lastline, int(lines.size()) - 1);
    int lineindex = first;
    try {
        for (lineindex = first; lineindex <= last; ++lineindex) {
            yieldSliced();
            // A handler that ran during the yield may have loaded another layout.
            if (lineindex >= lines.size())
                break;
            QString line = lines.at(lineindex);
            if (line.startsWith(QLatin1Char('\n')))
                line.remove(0, 1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            if (startsWith(line, "<S")) {
                // The section's query. Nothing opens a database for section
                // queries, so the records stay those of the run.
                layout.doc.source.lsqlstr = line.mid(5);
                continue;
            }
            // Section markers; "<Body=" is how the layout writer opens a
            // body section, so it is passed over like the others.
            if (startsWith(line, "<Head") || startsWith(line, "</") || startsWith(line, "<Foot") ||
                startsWith(line, "<Body"))
                continue;

            const ReadLine &read = readLine(lines.at(lineindex), lineindex);
            walk::Element e;
            e.g = g;
            e.r = renderer;
            e.fields = read.fields;
            walk::need(e.fields, 6, "element");
            e.x = clampInt(band.x + context.originx + toPoints(read.xmm, state.scaler));
            e.y = clampInt(band.y + context.originy + toPoints(read.ymm, state.scaler));
            e.x0 = e.x;
            e.rotation = read.rotation;
            e.rawdata = read.rawdata;
            e.lineindex = lineindex;
            e.mode = mode;
            e.sectioncode = context.section;
            e.rs = rs;
            e.db = context.db;
            e.row = context.row;
            e.run = &state;
            e.layout = &layout;

            if (!drawing) {
                // The list's column definitions: the plain text of each data text.
                walk::collect(rtf::plainText(e.rawdata), state);
                continue;
            }
            const QString tag = line.left(4);
            state.gtyp = tag;
            e.value = builddata(layout, state, rs, e.rawdata, context.csv, lineindex, layouttext, mode, context.row);
            // Shapes and pictures need a surface; without one they are evaluated only.
            const bool canDraw = g != nullptr;
            if (startsWith(tag, "<Tex")) {
                walk::drawText(e);
            } else if (startsWith(tag, "<Bar")) {
                walk::drawBarcode(e);
            } else if (!canDraw) {
                continue;
            } else if (startsWith(tag, "<Int")) {
                walk::drawIndicator(e);
            } else if (startsWith(tag, "<Lin")) {
                walk::drawLine(e);
            } else if (startsWith(tag, "<Rec")) {
                walk::drawRectangle(e);
            } else if (startsWith(tag, "<Cir")) {
                walk::drawCircle(e);
            } else if (startsWith(tag, "<Pic")) {
                walk::drawPicture(e);
            }
        }
    } catch (const std::exception &ex) {
        walk::fault(lineindex, QString::fromUtf8(ex.what()), state);
        // A box on every repaint of the editor would never end: the screen
        // keeps the fault in the list only. A print or export tells it
        // once, in its outcome, however many labels it ended.
        if (mode != -1) {
            if (state.underWay)
                ++state.walkFaults;
            else
                ui::msgbox(QStringLiteral("Exception in parselabel"));
        }
        return;
    }
    if (mode == -2)
        writeRow(state, context.exportfile, 0);
    else if (mode == -4)
        writeRow(state, context.exportfile, 1);
}

} // namespace parselabels
