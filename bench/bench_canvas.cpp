// The label editor's canvas: one Draw of a 300-element layout at zoom 3 in
// 646 x 496 (the sheet, its shadow, the sections and the walk into the
// canvas's picture) against the bare walk of the same elements onto a
// QImage of that size, each iteration one drawing; and a drag of one
// element over 60 steps through the editing engine, the canvas drawn after
// each step as the window does, against 60 bare walks.
#include "state/enginestate.h"
#include "pages/editor/labelcanvas.h"
#include "benchutil.h"
#include "layout/runcontext.h"
#include "layout/editing.h"
#include "layout/loader.h"
#include "layout/parselabel.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include "support/editorlayout.h"

namespace {

constexpr double kZoom = 3;
const QSize kCanvas(646, 496);

// 300 elements over an A4 page: rectangles, lines, circles and plain texts
// in turn, spread in a grid.
void loadLayout()
{
    QStringList items = {QStringLiteral("<Header>"), QStringLiteral("</Header>")};
    for (int i = 0; i < 300; ++i) {
        const QString x = QString::number(5 + (i % 15) * 13), y = QString::number(5 + (i / 15) * 14);
        switch (i % 4) {
        case 0: items << QStringLiteral("<Rectangle|X=%1|Y=%2|W=10|H=8|WW=1|Fill=0,0,255||>").arg(x, y); break;
        case 1: items << QStringLiteral("<Line|X=%1|Y=%2|W=10|H=1|WW=1|>").arg(x, y); break;
        case 2: items << QStringLiteral("<Circle|X=%1|Y=%2|W=8|H=8|WW=1|Fill=255,0,0||>").arg(x, y); break;
        default:
            items << parselabels::convertTextElement(
                QStringLiteral("<Text|X=%1|Y=%2|W=12|H=6|Data=\"Bin %3\"|Font=Arial|Size=9|Style=|Align=Left|>")
                    .arg(x, y, QString::number(i)));
        }
    }
    testutil::editorDocument().setItems(items);
    parselabels::parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=210|H=297||halvxitems|PW=210|PH=297|>"));
    testutil::editorDocument().file.labellayoutname = QStringLiteral("bench");
    testutil::editorLayout().run.scaler = kZoom;
}

void CanvasDraw(benchmark::State &state)
{
    loadLayout();
    app::LabelCanvas canvas;
    canvas.resize(kCanvas);
    canvas.Resize();
    for (auto _ : state)
        canvas.Draw();
}

void walkOnce(QImage &img)
{
    const QStringList &items = testutil::editorDocument().items();
    QPainter p(&img);
    p.fillRect(img.rect(), Qt::white);
    testutil::editorLayout().run.onscreen = true;
    parselabels::RunContext run;
    run.painter = &p;
    run.mode = parselabels::WalkScreen;
    parselabels::parselabel(testutil::editorLayout(), testutil::editorLayout().run, run, items, {0, 0, 0, int(items.size()) - 1});
    testutil::editorLayout().run.onscreen = false;
}

void BareWalk(benchmark::State &state)
{
    loadLayout();
    QImage img(kCanvas, QImage::Format_RGB32);
    for (auto _ : state)
        walkOnce(img);
}

constexpr int kDragSteps = 60;

// One iteration: a press on the first rectangle, 60 steps of a millimetre
// to the right, each committed into its line and drawn, and the release.
void CanvasDrag(benchmark::State &state)
{
    loadLayout();
    // The state of the editor whose layout the canvas edits.
    parselabels::EditorState &ed = *testutil::editorLayout().editor;
    ed.editmode = true;
    app::LabelCanvas canvas;
    canvas.resize(kCanvas);
    canvas.Resize();
    using lengths::Millimetres;
    for (auto _ : state) {
        parselabels::getclickeditem(ed, testutil::editorDocument(), {Millimetres(8), Millimetres(8)});
        for (int i = 1; i <= kDragSteps; ++i) {
            parselabels::dragTo(ed, testutil::editorDocument(), {Millimetres(8 + i % 20), Millimetres(8)});
            canvas.Draw();
        }
        parselabels::endDrag(ed);
    }
    ed.editmode = false;
}

// The same drawing in edit mode: the section tabs and every element's faint
// box besides.
void CanvasDrawDesign(benchmark::State &state)
{
    loadLayout();
    // The state of the editor whose layout the canvas edits.
    parselabels::EditorState &ed = *testutil::editorLayout().editor;
    ed.editmode = true;
    app::LabelCanvas canvas;
    canvas.resize(kCanvas);
    canvas.Resize();
    for (auto _ : state)
        canvas.Draw();
    ed.editmode = false;
}

void BareWalks(benchmark::State &state)
{
    loadLayout();
    QImage img(kCanvas, QImage::Format_RGB32);
    for (auto _ : state)
        for (int i = 0; i < kDragSteps; ++i)
            walkOnce(img);
}

} // namespace

BENCHMARK(BareWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(CanvasDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(CanvasDrawDesign)->Unit(benchmark::kMillisecond);
BENCHMARK(BareWalks)->Unit(benchmark::kMillisecond);
BENCHMARK(CanvasDrag)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv); // the canvas is a widget
    return bench::runAll(argc, argv);
}
