#pragma once
// The label editor's canvas (canvas6, kind "labelcanvas") and the controls
// around it with which the user looks at the layout: the zoom buttons, the
// scroll bars and the wheel, the docked rulers and the floating ruler
// window, the status panel, the Design/Preview strip and the rulers'
// buttons of the tool strip.
//
// The canvas draws into its own picture (Buffer): on the grey backdrop the
// current layout's sheet (the page, or the label of a one-label layout)
// with its shadow, moved by the editor's scroll bars, and through the label
// walk in screen mode the header, one label and the footer at the editor's
// scale (the editor's layout's scaler between runs, 203/72 after start-up); in edit
// mode the section tabs and the selection marks too. With no layout it says
// so. While a print or thermal run is under way it shows its last picture
// and draws nothing.
#include "uicommon/Canvas.h"

#include <QImage>
#include <QList>
#include <QPoint>

class QLineEdit;

namespace label {
class Document;
}
namespace parselabels {
struct OpenLayout;
}

namespace mainwin {
class main;
}

namespace app {

class LabelCanvas : public Canvas {
    Q_OBJECT
public:
    explicit LabelCanvas(QWidget *parent = nullptr);

    // Pointer bookkeeping of presses and drag steps, in canvas pixels: the
    // last recorded position and the one before it (0 after a release in
    // edit mode).
    int ax = 0, ax1 = 0, ay = 0, ay1 = 0;
    // The off-screen picture every paint draws and copies.
    QImage Buffer;
    // The scroll with which the canvas last drew (canvas pixels).
    int offsetX() const;
    int offsetY() const;
    bool showRulers() const;
    void setShowRulers(bool on);
    // How many times Draw ran: the window's paint and every zoom step.
    int drawCount() const { return m_draws; }

    // The layout the canvas draws and edits: the one its page hands it.
    void setEditedLayout(parselabels::OpenLayout &layout);
    parselabels::OpenLayout &editedLayout() const;

    // Redraws Buffer from its layout.
    void Draw();
    // Draw, then shows Buffer at once.
    void DrawAndRefresh();
    // Paints the canvas at once, drawing it first: a scroll shows the page
    // moved before the rulers follow. Within a paint under way (the
    // canvas's own, or whatever paint a long work's yield runs in, where a
    // resize delivered by the yield moves the scroll bars) Qt cannot paint
    // again: the canvas is painted once that paint is done.
    void showNow();
    // The scroll bars' maxima for the page at the editor's scale and the
    // canvas's own size, and a new empty Buffer; no drawing.
    void Resize();
    // The same for the size given, then DrawAndRefresh. The main window
    // calls it by name when it is resized on the editor's page.
    Q_INVOKABLE void Resizeit(int width, int height);

    // The key handler: code is the character code of the key (8 backspace,
    // 127 delete, 28 to 31 the arrows). Every key is taken, in both modes;
    // only edit mode acts on one.
    // A press hit-tests the layout's elements (a changed selection reloads
    // the property panels), each drag step drags what the press grabbed and
    // a release commits it, all on the canvas's layout.
    bool Event_KeyDown(int code);
    bool Event_MouseDown(int x, int y);
    void Event_MouseDrag(int x, int y);
    void Event_MouseUp(int x, int y);

signals:
    // In edit mode: the delete keys and the contextual menu's "Delete" ask
    // for the selected element to go; an arrow key asks for it to move by
    // millimetres across and down. The page connects them to its layout.
    void deleteRequested();
    // In edit mode: the platform's Cut key that is no menu key (Shift+Delete
    // under X) asks for the selected element to go to the clipboard, as the
    // Edit menu's Cut sends it, so that Paste brings it back.
    void cutRequested();
    void nudgeRequested(double dx, double dy);

protected:
    void paintEvent(QPaintEvent *) override;
    void wheelEvent(QWheelEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // A press in print mode after the hit test: the in-place text page for
    // a quoted literal, else the margins and no selection.
    void printModePress();
    void paintLayout(parselabels::OpenLayout &layout, QPainter *g, const QSize &size);
    void hidePrintTimeFields();
    void drawNoLayout(QPainter *g, const QSize &size);
    void resizeFor(parselabels::OpenLayout &layout, int width, int height);
    QPoint scrollValues();
    bool m_contextual = false; // the last press was a contextual click
    bool m_fresh = false;      // Buffer was just drawn: the paint only shows it
    bool m_painting = false;   // inside paintEvent
    bool m_drawing = false;    // inside Draw
    int m_draws = 0;
    // 1 from a press that grabs an element's body until the first drag
    // step, which only clears it: a plain click (no move) leaves the element
    // where its line puts it, without rewriting its place.
    int m_firstClick = 0;
    bool m_dragged = false; // a drag step came since the last press
    parselabels::OpenLayout *m_layout = nullptr;
};

// The editor's drawing scale: the editor's layout's scaler between runs
// (pixels per point),
// 203/72 until start-up has set it.
double editorScale();
constexpr double kStartScale = 203.0 / 72.0;

// Registers the canvas class for the kind, the walk's redraw link to the
// main window's canvas and the engine's editor link (the canvas resized and
// the edit menus enabled after a layout read). Safe to call more than once.
void installLabelCanvas();
// The window's label editor page (editorpage::Page, over the installed
// editor's layout) with its view, tool strip, value holders and property
// panel connected, and the daily backup check's timer started.
void installLabelEditorView(mainwin::main &w);

// main.addanitem: a new element of a kind (0 barcode, 1 text, 2 rectangle,
// 3 picture, 4 circle, 5 line) in a section (0 header, 1 body, 2 footer),
// near the top left of what the canvas shows, in the label editor's layout
// (its document, selected in its editor's state).
void addElement(parselabels::OpenLayout &layout, int kind, int section);
// An element button's press: its kind kept in main.ite, then the element
// made in the body, or the section menu asked first when the layout has a
// header (or a footer, outside the label-design editions).
void createElementAction(parselabels::OpenLayout &layout, int kind);
// main.ContextualMenu2_Action: the section menu's row chosen.
void sectionMenuAction(parselabels::OpenLayout &layout, const QString &row);

// The editor's value holders (editorholders.cpp): a margin caption's click
// edits its value in the text entry window, a margin changed redraws the
// label, the no-selection panel paints its notice.
// The field a caption of the startlabel set edits here: the margins ("Left
// Margin:" 7 edits Margins 1, "Top Margin:" 8 Margins 0) and the copies
// field beside "Repeat Label:" (5); null for the rest (the criteria
// captions are the record list page's, "Times" names none).
QLineEdit *captionField(int caption);
void startlabelMouseUp(int caption);
// The no-selection panel's notice on a panel width pixels wide.
void paintNoSelection(QPainter &g, int width);

// parselabels.loadproperties (propertyload.cpp): the selected element's
// kind page and values into the classic property panels, its place and
// size into the arrange fields (mode 1 also its data text in display form
// and its kind's page); nothing selected shows the no-selection page.
// inproperties is set meanwhile.
void loadproperties(int mode);

// The status panel's hint (Canvas5): its left edge and baseline in a panel
// of width x height for a hint hintWidth pixels wide.
QPoint statusHintOrigin(int width, int height, int hintWidth);

// main.canvas6_MouseWheel: the bars move by the deltas; false (not handled).
bool canvas6MouseWheel(int deltaX, int deltaY);
// main.scaleg_Action: index 1 zooms in, any other out, the layout's
// drawing scale.
void scalegAction(parselabels::OpenLayout &layout, int index);

// The floating ruler window ("ruler"): open while the main window's
// overRuler is true.
namespace ruler {
// The open window, made (and shown) when there is none.
QWidget *ruler();
// The open window or null; never makes one.
QWidget *openRuler();
// The window's unit and orientation (0 horizontal, 1 vertical).
int meastype(QWidget *window);
int orient(QWidget *window);
// A click (button up) on the window's canvas at x, y.
void click(QWidget *window, int x, int y);
} // namespace ruler

} // namespace app
