#include "pages/editor/labelcanvas.h"
#include "pages/editor/editorpage.h"
#include "state/yield.h"
#include "ui/uiservice.h"
#include "pages/editor/propertypanel.h"

#include "uicommon/drawutils.h"
#include "pages/editor/layoutcommands.h"
#include "state/enginestate.h"
#include "state/lengthscanvas.h"
#include "state/runstate.h"
#include "db/layoutquery.h"
#include "db/printrunstate.h"
#include "layout/runcontext.h"
#include "layout/labelsources.h"
#include "layout/datafronts.h"
#include "layout/datatext.h"
#include "print/printrun.h"
#include "layout/editing.h"
#include "layout/inspector.h"
#include "layout/labelmodel.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"
#include "layout/parselabel.h"
#include "layout/render.h"
#include "layout/rtf.h"
#include "layout/ruler.h"
#include "layout/screenframe.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "sidebar/elementwriter.h"
#include "sidebar/printtimelist.h"
#include "sidebar/sidebarcontainer.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/popmenu.h"
#include "uicommon/uicommon.h"
#include "uitable/controlfactory.h"
#include "records/openlayout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <limits>

namespace app {

namespace pl = parselabels;

namespace {

// The walk's redraw request reaches the main window's canvas when there is one.
class MainCanvasRedraw : public pl::CanvasRedraw {
public:
    void redraw() override
    {
        if (!mainwin::exists())
            return;
        if (QWidget *c = mainwin::instance().canvas6())
            c->update();
    }
};

LabelCanvas *mainCanvas()
{
    return mainwin::exists() ? dynamic_cast<LabelCanvas *>(mainwin::instance().canvas6()) : nullptr;
}

// After a layout is read: the canvas takes the new sheet (its scroll ranges
// and picture), and the edit menu's "Edit Layout" and "Save Layout" can be
// chosen.
class EditorAfterRead : public pl::LayoutEditor {
public:
    void resizeCanvas() override
    {
        if (LabelCanvas *c = mainCanvas())
            c->Resize();
    }
    void enableLayoutMenus() override
    {
        if (!mainwin::exists())
            return;
        for (QAction *a : {mainwin::instance().edititem(), mainwin::instance().saveitem()})
            if (a)
                a->setEnabled(true);
    }
};

// The layout's header line: the saved text's first line, else the layout's
// "<Label" line.
QString headerLine(const label::Document &doc)
{
    const QString saved = doc.headerLine();
    if (saved.startsWith(QLatin1String("<Label"), Qt::CaseInsensitive))
        return saved;
    for (const QString &line : doc.header())
        if (line.startsWith(QLatin1String("<Label"), Qt::CaseInsensitive))
            return line;
    return {};
}

// A layout read without the editor page (the one opened at start-up) has
// its sheet in its header line alone, as a print run reads it.
void ensureSheet(pl::OpenLayout &layout, pl::RunState &run)
{
    const label::Document &doc = layout.doc;
    if (doc.file.labellayoutname.isEmpty())
        return;
    if (doc.pagewidth.mm.value <= 0 || doc.lwidth.mm.value <= 0) {
        const QString header = headerLine(doc);
        if (!header.isEmpty())
            pl::parselabellayout(layout, run, header);
    }
}

// A print or thermal run is drawing with the engine, or a print front has
// bound a layout of its own (its load, a box it shows): the canvas keeps its
// picture of the editor's layout until that is over.
bool runDrawing()
{
    return pl::runUnderWay() || pl::indraw() != 0 || editorpage::pageLayout().run.thermalout != 0 ||
           !pl::editorsLayout();
}

int clampedInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Moves a bar by delta; the bar holds its value within its range.
void moveBar(QScrollBar *bar, int delta)
{
    if (bar && delta != 0)
        bar->setValue(clampedInt(qint64(bar->value()) + delta));
}

} // namespace

namespace {
// A canvas point as a point of the page: the page's corner is at minus the
// canvas's scroll offsets.
pl::PagePoint onPage(double x, double y, int offsetX, int offsetY)
{
    return pl::pagePointOf(x, y, -offsetX, -offsetY, editorScale());
}

double scaleOf(const pl::OpenLayout &layout)
{
    const double s = layout.run.scaler;
    return s > 0 ? s : kStartScale;
}
} // namespace

double editorScale() { return scaleOf(editorpage::pageLayout()); }

LabelCanvas::LabelCanvas(QWidget *parent) : Canvas(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &Canvas::MouseDown, this, [this](int x, int y, bool *accept) {
        try {
            *accept = Event_MouseDown(x, y);
        } catch (...) {
            *accept = true; // the press ends where it failed
            ui::tellCaughtLater("label editor press");
        }
    });
    connect(this, &Canvas::MouseDrag, this, [this](int x, int y) {
        try {
            Event_MouseDrag(x, y);
        } catch (...) {
            ui::tellCaughtLater("label editor drag");
        }
    });
    connect(this, &Canvas::MouseUp, this, [this](int x, int y) {
        try {
            Event_MouseUp(x, y);
        } catch (...) {
            ui::tellCaughtLater("label editor release");
        }
    });
    connect(this, &Canvas::KeyDown, this, [this](const QString &key, bool *handled) {
        *handled = Event_KeyDown(key.isEmpty() ? 0 : key.at(0).unicode());
    });
}

int LabelCanvas::offsetX() const { return property("offsetX").toInt(); }
int LabelCanvas::offsetY() const { return property("offsetY").toInt(); }
bool LabelCanvas::showRulers() const { return property("showRulers").toBool(); }
void LabelCanvas::setShowRulers(bool on) { setProperty("showRulers", on); }

// The editor's scroll values (horizontal, vertical): 0 where the main
// window has no scroll bars.
void LabelCanvas::setEditedLayout(pl::OpenLayout &edited) { m_layout = &edited; }

// A canvas no page has handed a layout (one a test or a benchmark makes on
// its own) draws and edits the installed editor's.
pl::OpenLayout &LabelCanvas::editedLayout() const { return m_layout ? *m_layout : editorpage::editorsOwnLayout(); }

QPoint LabelCanvas::scrollValues()
{
    if (!mainwin::exists())
        return {};
    mainwin::main &w = mainwin::instance();
    QScrollBar *v = w.ScrollBar2(), *h = w.ScrollBar3();
    return {h ? h->value() : 0, v ? v->value() : 0};
}

void LabelCanvas::Draw()
{
    // A drawing asked for while one is under way (a redraw link the walk
    // reaches) would put a second painter on the picture: the next paint
    // draws it instead.
    if (Buffer.isNull() || m_drawing) {
        m_fresh = false;
        update();
        return;
    }
    const QScopedValueRollback drawing(m_drawing, true);
    ++m_draws;
    QPainter g(&Buffer);
    try {
        paintLayout(editedLayout(), &g, Buffer.size());
    } catch (...) {
        // A drawing ends with what it drew so far.
        ui::tellCaughtLater("label drawing");
    }
}

void LabelCanvas::DrawAndRefresh()
{
    // Within the canvas's own paint Qt paints nothing more: the paint under
    // way shows the picture, and one more comes round for the change.
    if (m_painting) {
        m_fresh = false;
        update();
        return;
    }
    Draw();
    // Qt paints a widget only in its paint event: the fresh picture is shown
    // by an immediate repaint, which does not draw it again.
    m_fresh = true;
    showNow();
}

void LabelCanvas::showNow()
{
    // A repaint inside a yield may come from within a paint of the window
    // (the preview yields while it reads its records): Qt would paint the
    // canvas inside its own paint. The paint that comes once the work is
    // back at rest draws the picture instead.
    if (m_painting || yielding::inYield()) {
        m_fresh = false;
        update();
        return;
    }
    repaint();
    m_fresh = false;
}

void LabelCanvas::resizeFor(pl::OpenLayout &layout, int width, int height)
{
    const label::Document &doc = layout.doc;
    width = std::clamp(width, 0, 16384);
    height = std::clamp(height, 0, 16384);
    if (mainwin::exists()) {
        // A resize comes outside any run: the header is read in the layout's
        // own state between runs.
        ensureSheet(layout, layout.run);
        const double s = scaleOf(layout);
        // The page at the editor's scale with a margin of 20 pixels; a bar
        // whose page fits goes to 0 and stops there.
        const lengths::CanvasPixels pw = lengths::CanvasPixels::fromMillimetres(doc.pagewidth.mm, s);
        const lengths::CanvasPixels ph = lengths::CanvasPixels::fromMillimetres(doc.pageheight.mm, s);
        auto fit = [](QScrollBar *bar, qint64 page, int shown) {
            if (!bar)
                return;
            if (shown < page) {
                bar->setMaximum(clampedInt(page - shown));
            } else {
                bar->setValue(0);
                bar->setMaximum(0);
            }
        };
        mainwin::main &w = mainwin::instance();
        fit(w.ScrollBar3(), qint64(pw.value) + 20, width);
        fit(w.ScrollBar2(), qint64(ph.value) + 20, height);
    }
    // A drawing under way holds its painter on the picture (a resize that a
    // yield of the preview's run delivers): the picture stays until it has
    // ended, and the next paint takes the new size.
    if (m_drawing) {
        m_fresh = false;
        update();
        return;
    }
    Buffer = width > 0 && height > 0 ? QImage(width, height, QImage::Format_RGB32) : QImage();
    if (!Buffer.isNull())
        Buffer.fill(Qt::white);
}

void LabelCanvas::Resize() { resizeFor(editedLayout(), this->width(), this->height()); }

void LabelCanvas::Resizeit(int width, int height)
{
    resizeFor(editedLayout(), width, height);
    DrawAndRefresh();
}

void LabelCanvas::paintEvent(QPaintEvent *)
{
    const QScopedValueRollback painting(m_painting, true);
    // The canvas took a size of its own (the edit mode's frame, a test):
    // its picture follows, the scroll ranges stay until the next Resize.
    if (Buffer.size() != size()) {
        Buffer = QImage(size(), QImage::Format_RGB32);
        Buffer.fill(Qt::white);
        m_fresh = false;
    }
    // The picture is drawn before the canvas's painter opens: a drawing may
    // have other controls painted at once (a ruler), and Qt ends every open
    // painter of the window's backing store when it flushes.
    if (!m_fresh && !runDrawing()) {
        // The preview's run yields while it reads its records: the window
        // is not painted again from inside this paint.
        const yielding::Painting painting;
        Draw();
    }
    QPainter g(this);
    g.drawImage(0, 0, Buffer);
}

void LabelCanvas::resizeEvent(QResizeEvent *e)
{
    Canvas::resizeEvent(e);
    // The canvas takes another frame without the window being resized (edit
    // mode's below the tool strip and beside the rulers, the rulers' button,
    // print mode's): the scroll ranges follow the size it has now, so the
    // bars still reach the page's far edges.
    Resize();
}

void LabelCanvas::wheelEvent(QWheelEvent *e)
{
    // The deltas in lines, positive towards the end of the page (down,
    // right), as the scroll bars count: Qt's wheel turned away from the user
    // is positive, and one notch is 120.
    const int lines = QApplication::wheelScrollLines();
    const QPoint a = e->angleDelta();
    canvas6MouseWheel(clampedInt(-qint64(a.x()) * lines / 120), clampedInt(-qint64(a.y()) * lines / 120));
    e->ignore();
}

void LabelCanvas::mousePressEvent(QMouseEvent *e)
{
    m_contextual = e->button() == Qt::RightButton;
    setFocus(Qt::MouseFocusReason);
    Canvas::mousePressEvent(e);
}

bool LabelCanvas::Event_MouseDown(int x, int y)
{
    pl::EditorState &ed = *editedLayout().editor;
    const int s0 = ed.selection;
    ax = x;
    ay = y;
    const pl::Hit hit = pl::getclickeditem(ed, editedLayout().doc, onPage(x, y, offsetX(), offsetY()));
    // Only a press that grabs an element's body holds back the first drag
    // step; a press on a handle or beside every element clears what an
    // earlier plain click left, so a handle's drag follows the pointer from
    // its first step.
    m_firstClick = hit.line >= 0 && hit.handle < 0 ? 1 : 0;
    m_dragged = false;
    if (ed.editmode) {
        if (ed.selection != s0)
            loadproperties(1);
        return true;
    }
    printModePress();
    return true;
}

void LabelCanvas::printModePress()
{
    // Preview edits nothing: only an element whose data is one quoted
    // literal stays selected, for the in-place text page; anything else
    // leaves no selection, so no command of the Edit menu or the tool strip
    // acts on an element the user only clicked while printing.
    pl::EditorState &ed = *editedLayout().editor;
    // A text element keeps its data as styled text: its words decide.
    const label::Document &doc = editedLayout().doc;
    const QString data = rtf::plainText(datafronts::gdataformat(doc, ed.selecteditem));
    const bool literal = ed.cfield != -1 && pl::checkalltext(data) == 0;
    if (!literal) {
        ed.selecteditem = -1;
        pl::resetxy(ed);
    }
    if (!mainwin::exists())
        return;
    mainwin::main &w = mainwin::instance();
    kinds::PagePanel *panel = w.PagePanel3();
    if (!literal) {
        if (panel)
            panel->setValue(0); // the margins
        w.setFocus(Qt::MouseFocusReason);
        return;
    }
    const datafronts::Areas areas{w.lblFldDat(), w.lblFldDat1(), w.lblFldDat2(), {}, &ed};
    if (areas.lblFldDat && areas.lblFldDat1) {
        datafronts::processBack(doc, 223, areas);
        areas.lblFldDat1->setPlainText(QString(data).remove(QLatin1Char('"')));
    }
    if (panel)
        panel->setValue(3); // the in-place text page
}

void LabelCanvas::Event_MouseDrag(int x, int y)
{
    pl::EditorState &ed = *editedLayout().editor;
    if (!ed.editmode || ed.cfield2 == -1 || m_contextual)
        return;
    m_dragged = true;
    // The two positions recorded before this step decide, so the first step
    // after a press moves unless the press was at 0, 0.
    if (ax != ax1 || ay != ay1) {
        if (m_firstClick == 1)
            m_firstClick = 0;
        else
            pl::dragTo(ed, editedLayout().doc, onPage(x, y, offsetX(), offsetY()));
    }
    ax1 = ax;
    ay1 = ay;
    ax = x;
    ay = y;
}

void LabelCanvas::Event_MouseUp(int x, int y)
{
    pl::EditorState &ed = *editedLayout().editor;
    if (!ed.editmode)
        return;
    if (m_contextual) {
        // The canvas's own menu: one row, "Delete", which deletes the
        // selected element as the delete key does. The window's navigation
        // menu shows it; its chosen row does not go on to the navigation
        // commands, which have no "Delete".
        if (!mainwin::exists())
            return;
        popmenu *menu = mainwin::instance().NavMenu();
        if (!menu)
            return;
        menu->DeleteAllRows();
        menu->Addrow(QStringLiteral("Delete"));
        menu->listIndex = -1;
        {
            const QSignalBlocker quiet(menu);
            menu->open(window());
        }
        if (menu->listIndex == 0)
            emit deleteRequested();
        return;
    }
    // A press and release with no drag step between is a click: it only
    // selects (a press on a handle holds back no drag step, so only this
    // keeps a click on a handle from being a resize).
    if ((ax != ax1 || ay != ay1) && m_firstClick == 0 && m_dragged) {
        pl::dragTo(ed, editedLayout().doc, onPage(x, y, offsetX(), offsetY()));
        pl::endDrag(ed);
    }
    ed.inmove = 0;
    ax1 = 0;
    ay1 = 0;
}

void LabelCanvas::keyPressEvent(QKeyEvent *e)
{
    // Shift+Delete is Cut on this platform, not a delete with Shift held:
    // taken for a delete it would throw the element away with nothing on
    // the clipboard for Paste. The menu's own Cut key never gets here.
    if (e->key() == Qt::Key_Delete && e->matches(QKeySequence::Cut)) {
        if (editedLayout().editor->editmode)
            emit cutRequested();
        return;
    }
    Canvas::keyPressEvent(e);
}

bool LabelCanvas::Event_KeyDown(int code)
{
    if (!editedLayout().editor->editmode)
        return true;
    // One point, to three decimals, a press.
    constexpr double kNudge = 0.353;
    switch (code) {
    case uicommon::key::Backspace:
    case uicommon::key::Delete:
        emit deleteRequested();
        break;
    case uicommon::key::Left:
    case uicommon::key::Right:
    case uicommon::key::Up:
    case uicommon::key::Down: {
        const double dx = code == uicommon::key::Left ? -kNudge : code == uicommon::key::Right ? kNudge : 0;
        const double dy = code == uicommon::key::Up ? -kNudge : code == uicommon::key::Down ? kNudge : 0;
        emit nudgeRequested(dx, dy);
        break;
    }
    default: break;
    }
    return true;
}

void LabelCanvas::paintLayout(pl::OpenLayout &layout, QPainter *g, const QSize &size)
{
    label::Document &doc = layout.doc;
    g->fillRect(QRect(QPoint(0, 0), size), QColor(222, 222, 222));
    const QPoint scroll = scrollValues();
    setProperty("offsetX", scroll.x());
    setProperty("offsetY", scroll.y());
    // A scroll bar moving: the rulers (and the floating one) follow the new
    // offsets.
    if (mainwin::exists() && mainwin::instance().isScroll) {
        mainwin::main &w = mainwin::instance();
        for (QWidget *r : {static_cast<QWidget *>(w.hRuler()), static_cast<QWidget *>(w.vRuler())})
            if (r)
                r->update();
        if (w.overRuler)
            if (QWidget *floating = ruler::openRuler())
                floating->update();
    }
    if (doc.file.labellayoutname.isEmpty()) {
        drawNoLayout(g, size);
        if (this == mainCanvas())
            hidePrintTimeFields();
        return;
    }
    if (doc.items().isEmpty())
        return;
    // Each drawing of the layout (a scroll, a repaint, the window
    // uncovered) draws what its queries read as it was opened or first
    // drawn for the record shown: a slow query holds the window once, not
    // at every paint. A changed query, another record or a write to the
    // database reads afresh.
    if (!layout.shownReads)
        layout.shownReads = std::make_shared<databaseutils::KeptReads>();
    const databaseutils::KeepingReads keeping(*layout.shownReads);
    const double zoom = scaleOf(layout);
    // The canvas draws outside any run: in its layout's own state, at the
    // canvas's zoom and on screen while it draws.
    pl::RunState &state = layout.run;
    QScopedValueRollback<double> scale(state.scaler, zoom);
    QScopedValueRollback<bool> screen(state.onscreen, true);
    // The walks draw for the layout's editor: its mode and selection.
    QScopedValueRollback<const pl::EditorState *> editing(state.editor, layout.editor);
    state.barMeasure = {};

    // The page's origin on the canvas is minus the scroll; it stays set for
    // the canvas's mouse handling until the next paint.
    doc.lmarg = lengths::Dots(-scroll.x());
    doc.tmarg = lengths::Dots(-scroll.y());
    ensureSheet(layout, state);
    const QRect frame = pl::screenFrame(doc, state, pl::WalkScreen);
    pl::drawScreenSheet(g, frame);
    pl::drawEditMarks(doc, state, g, zoom);

    // Preview is the print run's first page drawn on the canvas: the
    // layout's records read as a print reads them, every label of the sheet
    // and the report's rows, so the preview shows what the print shows.
    // A CSV layout whose data file was not chosen asks for it when its
    // header is read: the preview does not ask at every paint, it draws the
    // layout without records until a file is chosen.
    const bool awaitsDataFile =
        doc.source.cdbstr == QLatin1String("~") && doc.source.csvopen == 0;
    // The run for the page shown only: a redraw asked for while the layout
    // serves another page (the record list's list) reads nothing. The
    // preview draws and leaves the open layout's file and source settings
    // as it found them, whenever its paint comes.
    const bool shown = mainwin::exists() && mainwin::instance().TabPanel1() &&
                       mainwin::instance().TabPanel1()->value() == 2;
    if (!layout.editor->editmode && !awaitsDataFile && shown) {
        const QScopedValueRollback<label::LayoutFile> file(doc.file);
        const QScopedValueRollback<label::LayoutSource> source(doc.source);
        g->save();
        g->setRenderHint(QPainter::TextAntialiasing);
        QString query;
        printrun::run(layout, state, g, query, pl::WalkScreen, 0, 0);
        g->restore();
        return;
    }

    // The sections of the layout: the header at the page's top left, one
    // label at the first position, the footer at the page's bottom. That
    // label is the sheet's first: its serial numbers are the layout's next,
    // not moved on by the labels a print before counted.
    const QScopedValueRollback<qint64> firstLabel(doc.source.labelno, 0);
    const QStringList &items = doc.items();
    const auto [headerStart, headerEnd, footerStart, footerEnd] = pl::sectionBounds(items);
    const int bodyEnd = footerStart > 0 ? footerStart : int(items.size()) - 1;
    const auto model = LabelManager::CurrentLabelLayout(doc);
    const bool tabs = layout.editor->editmode && init::tagora == 0;
    const double lm = doc.lmarg.value, tm = doc.tmarg.value;
    const int width = size.width();

    g->save();
    g->setRenderHint(QPainter::TextAntialiasing);
    pl::RunContext run;
    run.painter = g;
    run.mode = pl::WalkScreen;
    run.records = layout.records.dataSet.get();
    run.db = layout.records.globd.get();
    run.csv = model ? model->dataSetCSV.get() : nullptr;
    // The shown record's stored picture and related fields, read before the
    // walk as a data source reads them: nothing is opened while drawing.
    const pl::RecordNeeds needs =
        pl::recordNeeds(layout, state, items, doc.source.relationships, doc.source.cdbstr, run.db);
    const label::Record row = pl::resolvedRecord(run.records, run.db, needs);
    run.row = &row;
    auto walk = [&](double x, double y, int section, int first, int last) {
        run.section = section;
        pl::parselabel(layout, state, run, items, {x, y, first, last});
    };
    if (tabs && model && model->topMargin().value > 0)
        pl::drawtabline(doc, g, int(model->topMarginPx().value * zoom) - scroll.y(), width, QStringLiteral("Header"));
    if (headerEnd >= 1)
        walk(lm, tm, 1, headerStart, headerEnd);
    const double bodyX = pl::toPoints(doc.lleft.mm.value, state.scaler) + lm;
    const double bodyY = pl::toPoints(doc.ltop.mm.value, state.scaler) + tm;
    if (tabs)
        pl::drawtabline(doc, g, int(bodyY), width, QStringLiteral("Body"));
    walk(bodyX, bodyY, 0, headerEnd, bodyEnd);
    if (footerStart > 0) {
        const double footerY = pl::toPoints(doc.pageheight.mm.value - doc.foothei, state.scaler) + tm;
        const auto footer = model ? model->Section(QStringLiteral("Footer")) : nullptr;
        if (layout.editor->editmode && footer && footer->HeightPx().value >= 1)
            pl::drawtabline(doc, g, int(footerY), width, QStringLiteral("Footer"));
        walk(pl::toPoints(0, state.scaler) + lm, footerY, 2, footerStart, footerEnd);
    }
    g->restore();
    // The selected barcode's drawn size goes into its line (the editor's
    // own document, which this canvas draws).
    pl::keepBarMeasure(*layout.editor, doc, state);
}

// "No Layout Selected" centred in large half-transparent letters, black
// over a white copy one unit lower.
void LabelCanvas::drawNoLayout(QPainter *g, const QSize &size)
{
    const QString text = QStringLiteral("No Layout Selected");
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(40);
    f.setBold(true);
    g->save();
    g->setFont(f);
    const QFontMetrics fm(f);
    const int x = int((size.width() - fm.horizontalAdvance(text)) * 0.5);
    const int sh = fm.boundingRect(QRect(0, 0, size.width(), 0), Qt::TextWordWrap, text).height();
    const int top = int((size.height() - sh) * 0.5);
    g->setOpacity(0.5);
    g->setPen(Qt::white);
    g->drawText(x, top + 1 + fm.ascent(), text);
    g->setPen(Qt::black);
    g->drawText(x, top + fm.ascent(), text);
    g->restore();
}

// With no layout open the sidebar lists no print-time fields: the rows it
// holds are the fields of the layout left behind, and the next layout that
// has fields shows the list again (the sidebar's TemplateLoaded).
void LabelCanvas::hidePrintTimeFields()
{
    auto *shell = qobject_cast<sidebar::SidebarContainer *>(mainwin::instance().LabelEditorSidebar());
    if (!shell || (shell->customFldLst()->isHidden() && shell->customFldListLbl()->isHidden()))
        return;
    shell->customFldLst()->setVisible(false);
    shell->customFldListLbl()->setVisible(false);
    shell->customFldLst()->refresh();
}

// ---- The handlers around the canvas ----------------------------------------------------

bool canvas6MouseWheel(int deltaX, int deltaY)
{
    if (!mainwin::exists())
        return false;
    mainwin::main &w = mainwin::instance();
    moveBar(w.ScrollBar2(), deltaY);
    moveBar(w.ScrollBar3(), deltaX);
    return false;
}

void scalegAction(pl::OpenLayout &layout, int index)
{
    if (!mainwin::exists())
        return;
    // The test comes before the step, so the scale ends one step past the
    // bound: from 203/72 it reaches 1.8194... and 8.8194....
    double &scale = layout.run.scaler;
    if (scale <= 0)
        scale = kStartScale;
    if (index == 1) {
        if (scale < 8)
            scale += 1;
    } else if (scale > 2) {
        scale -= 1;
    }
    mainwin::main &w = mainwin::instance();
    LabelCanvas *canvas = mainCanvas();
    if (canvas)
        canvas->Resizeit(canvas->width(), canvas->height());
    if (canvas && canvas->showRulers()) {
        for (QWidget *r : {static_cast<QWidget *>(w.hRuler()), static_cast<QWidget *>(w.vRuler())})
            if (r)
                r->update();
        if (w.overRuler)
            if (QWidget *floating = ruler::openRuler())
                floating->update();
    }
}

namespace {

// A scroll bar moved: the canvas draws at once (so the drawing sees the
// move and takes the rulers along), and the bar's own ruler is asked too.
void scrolled(QWidget *ownRuler)
{
    mainwin::main &w = mainwin::instance();
    w.isScroll = true;
    if (LabelCanvas *canvas = mainCanvas())
        canvas->showNow();
    else if (QWidget *other = w.canvas6())
        other->update();
    if (ownRuler)
        ownRuler->update();
    w.isScroll = false;
}

void paintRuler(QPainter *g, int orient)
{
    LabelCanvas *canvas = mainCanvas();
    pl::Drawruler(g, orient, mainwin::instance().meastype, editorScale(), canvas ? canvas->offsetX() : 0,
                  canvas ? canvas->offsetY() : 0, false);
}

void rulerClicked(QWidget *clicked, QWidget *other)
{
    int &unit = mainwin::instance().meastype;
    unit = unit + 1 > 3 ? 0 : unit + 1;
    if (clicked)
        clicked->update();
    if (other)
        other->update();
}

void showRulersAction()
{
    mainwin::main &w = mainwin::instance();
    LabelCanvas *canvas = mainCanvas();
    Canvas *h = w.hRuler(), *v = w.vRuler();
    kinds::ScrollBar *vertical = w.ScrollBar2(), *horizontal = w.ScrollBar3();
    if (!canvas || !h || !v || !vertical || !horizontal)
        return;
    const bool on = !canvas->showRulers();
    canvas->setShowRulers(on);
    h->resize(h->width(), on ? 25 : 0);
    v->resize(on ? 25 : 0, v->height());
    h->setVisible(on);
    v->setVisible(on);
    const int left = on ? v->x() + v->width() : v->x();
    const int top = on ? h->y() + h->height() : h->y();
    // The canvas reaches 2 pixels under each scroll bar.
    canvas->setGeometry(left, top, vertical->x() - left + 2, horizontal->y() - top + 2);
    h->raise();
    v->raise();
    vertical->raise();
    horizontal->raise();
    static_cast<QWidget &>(w).update();
}

void showOverRulerAction()
{
    mainwin::main &w = mainwin::instance();
    if (w.overRuler) {
        if (QWidget *open = ruler::openRuler())
            open->close();
        w.overRuler = false;
    } else {
        ruler::ruler()->show();
        w.overRuler = true;
    }
}

// The status panel's hint: its left edge and baseline in a W x H panel
// for a hint w pixels wide.
QPoint hintOrigin(int W, int H, int w) { return {int((W - w) / 2.0), int(H / 2.0 + 4)}; }

void paintStatus(const pl::EditorState &ed, QWidget *panel, QPainter *painter)
{
    if (!painter || !panel)
        return;
    QPainter &g = *painter;
    const int W = panel->width(), H = panel->height();
    const QString hint = ed.editmode
        ? QStringLiteral("Currently Editing Layout - Click an item to select and Crtl Click to show the properties menus")
        : QStringLiteral("Choose a Layout Group and then Choose a Layout from the menus at the top of the window");
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(200, 200, 200));
    g.drawRoundedRect(QRectF(0, 0, W, H), 5, 5);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(hintOrigin(W, H, QFontMetrics(f).horizontalAdvance(hint)), hint);
    g.restore();
}

// ---- The Design/Preview strip ----

void setSidebarEditMode(bool on) { pl::inspector()->setEditMode(on); }

void tabsOpen(GridDisplayListbox *tabs)
{
    if (!tabs)
        return;
    tabs->setItemCount(2);
    setSidebarEditMode(false);
}

void tabsSelectionChanged(pl::OpenLayout &layout, GridDisplayListbox *tabs, int index)
{
    if (!tabs)
        return;
    // Both cells change their look, the one left as well as the one chosen.
    tabs->viewport()->update();
    if (tabs->setting)
        return;
    pl::EditorState &ed = *layout.editor;
    const bool wanted = index == 0;
    if (wanted == ed.editmode)
        return;
    if (wanted)
        ed.selecteditem = -1;
    runEditLayouts(30, wanted ? QStringLiteral("Edit Layout") : QStringLiteral("Save Layout"));
    // The inspector and the strip follow the mode the command reached: no
    // layout, or a password refused, leaves print mode.
    const bool editing = ed.editmode;
    setSidebarEditMode(editing);
    if (tabs->selectedCell() != (editing ? 0 : 1)) {
        tabs->setting = true;
        tabs->setSelectedCell(editing ? 0 : 1);
        tabs->setting = false;
    }
}

void tabsCellPaint(GridDisplayListbox *tabs, QPainter *g, int index)
{
    if (!tabs || !g)
        return;
    const int W = tabs->CellWidth, H = tabs->CellHeight;
    const bool selected = index == tabs->selectedCell();
    MainMod::FillGradient(*g, QSize(W, H), selected ? QColor(55, 167, 250) : QColor(253, 253, 254),
                 selected ? QColor(44, 147, 248) : QColor(245, 246, 245), 0, 0, 0, 0, 0);
    g->save();
    g->setRenderHint(QPainter::Antialiasing, false);
    g->setOpacity(0.2);
    g->setPen(Qt::black);
    g->drawLine(0, 0, W, 0);
    g->drawLine(0, H - 1, W, H - 1);
    if (selected) {
        if (index == 0)
            g->drawLine(W - 1, 1, W - 1, H - 2);
        else
            g->drawLine(0, 1, 0, H - 2);
    }
    if (index == 0)
        g->drawLine(0, 1, 0, H - 2);
    else
        g->drawLine(W - 1, 1, W - 1, H - 2);
    g->setOpacity(1.0);
    QFont f = QApplication::font();
    f.setPixelSize(12);
    g->setFont(f);
    g->setPen(selected ? Qt::white : Qt::black);
    const QString caption = index == 0 ? QStringLiteral("Design") : index == 1 ? QStringLiteral("Preview") : QString();
    const QFontMetrics fm(f);
    const int wrapped = fm.boundingRect(QRect(0, 0, W, 0), Qt::TextWordWrap, caption).height();
    g->drawText(int((W - fm.horizontalAdvance(caption)) / 2.0), int((H - wrapped) / 2.0) + fm.ascent(), caption);
    g->restore();
}

// The tool strip's band: light grey, its left and bottom edges a faint line.
void paintStrip(QWidget *strip, QPainter *g)
{
    if (!g || !strip)
        return;
    const int W = strip->width(), H = strip->height();
    g->save();
    g->fillRect(QRect(0, 0, W, H), QColor(240, 240, 240));
    g->setOpacity(0.3);
    g->setPen(Qt::black);
    g->drawLine(0, 0, 0, H - 1);
    g->drawLine(0, H - 1, W, H - 1);
    g->restore();
}

// A text-style box ticked or cleared: its word added to or taken from the
// selected text's "Style=" field through the inspector's element writer, so
// the tool strip stores the style as the inspector does ("Bold^Italic") and
// gets the same kind check (a barcode's field 9 is its "Align=").
void writeStyle(pl::OpenLayout &layout, kinds::CheckBox *box, const char *word)
{
    // The boxes are being filled from the element, not changed by the user.
    if (layout.editor->inproperties || !box)
        return;
    sidebar::writeStyle(layout, QString::fromLatin1(word), box->isChecked());
}

} // namespace

// ---- The floating ruler window ------------------------------------------------------------

namespace ruler {

namespace {

const char *const kTitle = "Ruler - Move Me To Where You Need Me - Click To Change Units";

class RulerWindow : public QWidget {
public:
    explicit RulerWindow(QWidget *parent) : QWidget(parent, Qt::Tool)
    {
        setObjectName(QStringLiteral("ruler"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QString::fromLatin1(kTitle));
        setMinimumSize(38, 38);
        setMaximumSize(3200, 3200);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
        setAutoFillBackground(true);
        canvas = new Canvas(this);
        canvas->setObjectName(QStringLiteral("Canvas1"));
        canvas->setFocusPolicy(Qt::NoFocus);
        auto *fill = new QVBoxLayout(this);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(canvas);
        connect(canvas, &Canvas::Paint, this, [this](QPainter *g) {
            pl::Drawruler(g, m_orient, m_meastype, editorScale(), 0, 0, true);
        });
        connect(canvas, &Canvas::MouseDown, this, [](int, int, bool *accept) { *accept = true; });
        connect(canvas, &Canvas::MouseUp, this, [this](int x, int y) { click(x, y); });
        resize(575, 38);
    }
    int m_meastype = 2; // millimetres
    int m_orient = 0;   // horizontal
    Canvas *canvas = nullptr;

    void click(int x, int y)
    {
        auto nextUnit = [this] { m_meastype = m_meastype + 1 > 3 ? 0 : m_meastype + 1; };
        if (m_orient == 0) {
            if (y > 10)
                nextUnit();
            else if (x < 12)
                turn(1);
        } else {
            if (x > 10)
                nextUnit();
            else if (y < 12)
                turn(0);
        }
        canvas->update();
    }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (mainwin::exists())
            mainwin::instance().overRuler = false;
        QWidget::closeEvent(e);
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        // While the user sizes it the ruler keeps its thickness, from the
        // first drag on, turned or not.
        limits();
    }

private:
    // The ruler keeps a thickness of 38 and a length of 38 to 3800.
    void limits()
    {
        if (m_orient == 0)
            setMaximumSize(3800, 38);
        else
            setMaximumSize(38, 3800);
    }
    void turn(int orient)
    {
        m_orient = orient;
        const QSize turned(height(), width());
        setMaximumSize(3800, 3800);
        resize(turned);
        limits();
    }
};

QPointer<RulerWindow> g_window;

RulerWindow *windowOf(QWidget *w) { return dynamic_cast<RulerWindow *>(w); }

} // namespace

// A closed window is deleted once the event loop comes round; until then it
// no longer counts as open.
QWidget *openRuler() { return g_window && g_window->isVisible() ? g_window.data() : nullptr; }

QWidget *ruler()
{
    if (QWidget *open = openRuler())
        return open;
    QWidget *parent = mainwin::exists() ? &mainwin::instance() : nullptr;
    g_window = new RulerWindow(parent);
    // At the editing canvas's left edge, its top 18 pixels above the
    // canvas's top.
    if (QWidget *canvas = parent ? mainwin::instance().canvas6() : nullptr) {
        const QPoint at = canvas->mapToGlobal(QPoint(0, 0)) - QPoint(0, 18);
        g_window->setGeometry(QRect(at, g_window->size()));
    }
    g_window->show();
    return g_window;
}

int meastype(QWidget *window) { return windowOf(window) ? windowOf(window)->m_meastype : -1; }
int orient(QWidget *window) { return windowOf(window) ? windowOf(window)->m_orient : -1; }

void click(QWidget *window, int x, int y)
{
    if (RulerWindow *r = windowOf(window))
        r->click(x, y);
}

} // namespace ruler

// ---- Installation --------------------------------------------------------------------------

void installLabelCanvas()
{
    tablewin::registerKind(QStringLiteral("labelcanvas"),
                           [](QWidget *container, QObject *) -> QObject * { return new LabelCanvas(container); });
    static MainCanvasRedraw redraw;
    pl::setCanvasRedraw(&redraw);
    wiring::installStatic<EditorAfterRead>(pl::layouteditor());
}

void installLabelEditorView(mainwin::main &w)
{
    // The page object is made with the label editor's page, the first time
    // that page is shown or one of its controls is looked up: a start that
    // shows another page makes neither. Until then the editor's commands
    // work on the same layout (editorpage::pageLayout).
    w.whenMade(QStringLiteral("canvas6"), -1, [&w] {
        auto *page = new editorpage::Page(w, editorpage::editorsOwnLayout());
        // The strip opened before its handlers were in place.
        if (GridDisplayListbox *tabs = page->editPrevTabs; tabs && tabs->itemCount() == 0)
            tabsOpen(tabs);
    });

    // The daily backup check: once a day while the program runs (the
    // scheduler itself decides whether a backup is due).
    if (kinds::Timer *daily = w.checkDailyTimer()) {
        daily->setPeriod(24 * 60 * 60 * 1000);
        daily->setMode(2);
    }
}

void connectView(editorpage::Page &page)
{
    // A press the page takes (its drag and release follow), and one it
    // leaves to the control.
    auto takePress = [&page](Canvas *c) {
        if (c)
            QObject::connect(c, &Canvas::MouseDown, &page, [](int, int, bool *accept) {
                if (accept)
                    *accept = true;
            });
    };
    auto painted = [&page](Canvas *c, auto paint) {
        if (c)
            QObject::connect(c, &Canvas::Paint, &page, [c, paint](QPainter *g) { paint(c, g); });
    };
    auto pressed = [&page](ButtonBox *b, auto run) {
        if (b)
            QObject::connect(b, &ButtonBox::Action, &page, run);
    };
    if (auto *canvas = qobject_cast<LabelCanvas *>(page.canvas6)) {
        QObject::connect(canvas, &LabelCanvas::deleteRequested, &page, [&page] { pl::deleteitem(*page.layout.editor, page.layout.doc); });
        QObject::connect(canvas, &LabelCanvas::cutRequested, &page, [&page] { pl::itemcut(*page.layout.editor, page.layout.doc); });
        QObject::connect(canvas, &LabelCanvas::nudgeRequested, &page, [&page](double dx, double dy) {
            pl::moveSelection(*page.layout.editor, page.layout.doc, lengths::Millimetres(dx), lengths::Millimetres(dy));
        });
    }
    if (page.ScrollBar2)
        QObject::connect(page.ScrollBar2, &kinds::ScrollBar::ValueChanged, &page,
                         [&page] { scrolled(page.vRuler); });
    if (page.ScrollBar3)
        QObject::connect(page.ScrollBar3, &kinds::ScrollBar::ValueChanged, &page,
                         [&page] { scrolled(page.hRuler); });
    for (auto it = page.scaleg.cbegin(); it != page.scaleg.cend(); ++it)
        pressed(it.value(), [&page, index = it.key()] { scalegAction(page.layout, index); });
    painted(page.hRuler, [](Canvas *, QPainter *g) { paintRuler(g, 0); });
    painted(page.vRuler, [](Canvas *, QPainter *g) { paintRuler(g, 1); });
    takePress(page.hRuler);
    takePress(page.vRuler);
    takePress(page.Canvas5);
    if (page.hRuler)
        QObject::connect(page.hRuler, &Canvas::MouseUp, &page,
                         [&page] { rulerClicked(page.hRuler, page.vRuler); });
    if (page.vRuler)
        QObject::connect(page.vRuler, &Canvas::MouseUp, &page,
                         [&page] { rulerClicked(page.vRuler, page.hRuler); });
    painted(page.Canvas5, [&page](Canvas *c, QPainter *g) { paintStatus(*page.layout.editor, c, g); });
    if (GridDisplayListbox *tabs = page.editPrevTabs) {
        QObject::connect(tabs, &GridDisplayListbox::Open, &page, [tabs] { tabsOpen(tabs); });
        QObject::connect(tabs, &GridDisplayListbox::SelectionChanged, &page,
                         [&page, tabs](int index) { tabsSelectionChanged(page.layout, tabs, index); });
        QObject::connect(tabs, &GridDisplayListbox::CellPaint, &page,
                         [tabs](QPainter *g, int index) { tabsCellPaint(tabs, g, index); });
    }
    painted(page.toolbarCanv, [](Canvas *c, QPainter *g) { paintStrip(c, g); });
    auto style = [&page](kinds::CheckBox *box, const char *name) {
        if (box)
            QObject::connect(box, &kinds::CheckBox::Action, &page, [&page, box, name] { writeStyle(page.layout, box, name); });
    };
    style(page.CheckBox1, "Bold");
    style(page.CheckBox12, "Italic");
    style(page.CheckBox13, "Underline");
    // The copies field: the canvas redraws (inside its one-pixel edge).
    if (page.repeatlabel)
        QObject::connect(page.repeatlabel, &kinds::TextField::TextChange, &page, [&page] {
            if (QWidget *c = page.canvas6)
                c->update(1, 1, c->width() - 2, c->height() - 2);
        });
    pressed(page.showRulers, [] { showRulersAction(); });
    pressed(page.showOverRuler, [] { showOverRulerAction(); });
}

QPoint statusHintOrigin(int width, int height, int hintWidth) { return hintOrigin(width, height, hintWidth); }

} // namespace app
