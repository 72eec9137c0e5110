#pragma once
// The label editor's changes to the open layout, element by element, without
// a widget: which element lies under a point, the drag that moves or resizes
// it, nudges, centring, deletion, the stacking order within its section, one
// field or measurement of the selected element, new elements, and the
// element clipboard. Every function works on the document it is given
// (label/document.h) and a change rebuilds its text; the selection and the
// drag are the editor's state given with it (EditorState,
// state/enginestate.h). The label editor's page hands its own layout and
// state (editorpage::Page::layout: the document and OpenLayout::editor), so
// a layout that a print or load binds meanwhile is never the one a click
// edits, and the engine reads no editor of its own.
//
// What a change does to the window (a repaint, a beep, the keyboard focus,
// the position and size fields) goes through one interface, EditorWindow,
// which start-up points at the main window; until then only the beep and
// the canvas redraw link (render.h) act. The inspector beside the canvas is
// fed through its own (inspector.h).
//
// Coordinates: element lines hold millimetres measured from their section
// (body: from the label's margins; header: from the page's corner; footer:
// from the page's left edge and the footer's top). Points given to the
// functions here are millimetres on the page.
#include "state/lengths.h"

#include <QByteArray>
#include <QString>

namespace label {
class Document;
}

namespace parselabels {

struct EditorState;

// ---- The selected element ----

// The selected element as its line reads, and the drag under way. Which
// element is selected, and whether a drag is under way (inmove), are the
// editor's state (EditorState); these are only read while one is. The label
// editor keeps them (records/openlayout.h): a new editor selects nothing.
struct ElementEdit {
    // Rotation, place and size (a barcode's printed width), data text, font
    // or symbology, size or scale, style, alignment, human-readable setting,
    // line width and corner radius.
    int grot = 0, gsize = 0, glwid = 0, glrad = 0;
    lengths::Millimetres ggx, ggy, ggw, ggh;
    QString gdataformat, gfont, gspec, galign, ghum;
    // The held handle (0..7, -1 for a move); the element's frame in its
    // section (its on-screen size); the grab point's offset from the frame's
    // origin.
    int resizePos = -1;
    lengths::Millimetres cx, cy, cw, ch, cox, coy;
    // A cut that took the last element of its section leaves nothing
    // selected: the document, its section and the text the cut left, so
    // that a paste straight after it (nothing pressed or changed between)
    // puts the element back there.
    const label::Document *cutFrom = nullptr;
    int cutSection = 0;
    QString cutLeft;
};
ElementEdit &elementEdit();

// ---- The window side ----

class EditorWindow {
public:
    enum Field { LeftField, TopField, WidthField, HeightField };
    virtual ~EditorWindow() = default;
    virtual void beep();
    // The editing canvas draws again (erase: its background first).
    virtual void repaint(bool erase);
    // The keyboard focus: the canvas after a grab, the left position field
    // when an element was looked at.
    virtual void focusCanvas() {}
    virtual void focusLeftField() {}
    // The width and height fields: a barcode's width is its scale, a
    // two-dimensional symbol's height follows from it.
    virtual void enableSizeFields(bool width, bool height) { (void)width, (void)height; }
    // The position and size the fields and the sidebar show.
    virtual void showPosition(const QString &x, const QString &y) { (void)x, (void)y; }
    virtual void showSize(const QString &w, const QString &h, bool barcode) { (void)w, (void)h, (void)barcode; }
    // The text a property field holds now.
    virtual QString fieldText(Field field) { (void)field; return {}; }
    // The page's own property panels show the element of that line (with
    // no line, nothing selected). The inspector is fed apart (inspector.h).
    virtual void loadItem(const QString &line) { (void)line; }
};
EditorWindow &editorWindow();
// nullptr puts the default back. The object is not owned.
void setEditorWindow(EditorWindow *window);

// ---- Sections ----

enum Section { HeaderSection = 1, BodySection = 0, FooterSection = 2 };

// A point of the page, from its top left corner.
struct PagePoint {
    lengths::Millimetres x, y;
};

// The lines of a section among the item lines, [first, last]; empty
// (last < first) when it holds none. The body runs to the last line when the
// layout has no footer line.
struct LineRange {
    int first = 0, last = -1;
    bool contains(int i) const { return i >= first && i <= last; }
};
LineRange sectionLines(const label::Document &doc, Section section);
// The section a line stands in.
Section sectionOf(const label::Document &doc, int line);
// Where a section's first element goes (paste, send to back, new
// elements): the header's first line; the body's first line after
// "</Header>" and the comment lines that follow it; the line after the
// footer's opening line.
int sectionFront(const label::Document &doc, Section section);
// Where a line goes to stand last in its section (bring to front).
int sectionEnd(const label::Document &doc, Section section);

// ---- Selection ----

// The selected element's line (ed.selecteditem), -1 when none: no element
// line there, or cfield, cfield2 and selection all -1 (as the parts that
// end a selection leave them).
int selectedLine(const EditorState &ed, const label::Document &doc);
// Selects the element line at that index and reads its properties into the
// editor's state; false (nothing changed) when it is no element line.
bool selectitem(EditorState &ed, label::Document &doc, int line);
// Nothing selected, no drag origin.
void resetxy(EditorState &ed);

// ---- Hit test and drag ----

struct Hit {
    int line = -1;   // the element's line, -1 for none
    int handle = -1; // the resize handle 0..7, -1 for the body of the element
    Section section = BodySection;
};
// A point of the canvas (pixels) on the page whose top left corner the
// canvas draws at origin (pixels), at pixelsPerPoint.
PagePoint pagePointOf(double x, double y, double originX, double originY, double pixelsPerPoint);
// The element under a point of the page (mm): of the section under the
// point, the last line (the one drawn over the others) whose box, or one of
// whose handles (within 3 points), holds it.
Hit hitTest(label::Document &doc, PagePoint at);
// A press: the element under the point becomes the selected one and a drag
// starts (a move, or a resize by the handle); a press on no element ends the
// selection. The canvas repaints.
Hit getclickeditem(EditorState &ed, label::Document &doc, PagePoint at);
// The drag under way follows the pointer (mm on the page): a move places the
// element's origin where the grab's offset puts it, a resize moves the held
// handle's edges. The element stays within its section; widths below 4 mm
// and negative sizes are held at the limits.
void dragTo(EditorState &ed, label::Document &doc, PagePoint at);
// The drag ends (the pointer was released).
void endDrag(EditorState &ed);
// The selected element moved by (dx, dy) mm (the arrow keys' nudge), held
// within its section and the page as a drag is.
void moveSelection(EditorState &ed, label::Document &doc, lengths::Millimetres dx, lengths::Millimetres dy);
// The selected element's edges at a handle moved by (dx, dy) mm.
void resizeSelection(EditorState &ed, label::Document &doc, int handle, lengths::Millimetres dx, lengths::Millimetres dy);
// The selected element centred across the label (direction 0) or down it,
// by the size the property fields show.
void itemcentre(EditorState &ed, label::Document &doc, int direction);
// The rotation in elementEdit().grot written into the selected element's
// tag ("<Text=90"; lines, rectangles and circles keep their tag) and shown.
void commitRotation(const EditorState &ed, label::Document &doc);
// The tool strip's turn: grot a quarter turn on (past 359 back to 0), then
// committed. Nothing selected: only grot changes.
void rotateSelection(const EditorState &ed, label::Document &doc);

// ---- Fields ----

// setitem (render.h): field n (from 1) of the selected element's line
// becomes text (its key and value); a text holding "|", CR or LF, or a field
// number outside the line: a beep and nothing changed.
// The element's "x", "y", "w" or "h" in millimetres ("#.0#######": ".5",
// "12.0"); a barcode's width is its scale and is not written; a place past
// the page is held within it as a drag holds it. A line that is no element
// line: a beep.
bool setmeasurement(const EditorState &ed, label::Document &doc, const QString &letter, lengths::Millimetres value);
// The selected element's place and size as its line holds them (a
// barcode's printed width) shown in the position and size fields and kept
// as the values they show, after the inspector wrote one: its writes leave
// them as they were, and centring reads them.
void showSelectedGeometry(const EditorState &ed, const label::Document &doc);
// A millimetre value as setmeasurement writes it.
QString measurementText(lengths::Millimetres value);

// ---- Lines ----

// The selected element's line and its separator out of the layout; nothing
// selected afterwards.
void deleteitem(EditorState &ed, label::Document &doc);
// The selected element last in its own section (drawn over the rest: to
// the front) or first (drawn beneath them: to the back); its separator
// moves with it; the element stays selected.
void movetofront(EditorState &ed, label::Document &doc);
void movetoback(EditorState &ed, label::Document &doc);
// A new element of a kind (0 barcode, 1 text, 2 rectangle, 3 picture,
// 4 circle, 5 line) in a section, near the top left of what the canvas shows
// (its scroll, in mm); selected. False when the section has no room (no
// header or footer: the message says so).
bool addanitem(EditorState &ed, label::Document &doc, int kind, Section section, PagePoint scroll);

// ---- Property loading ----

// The look of a styled text as the front reads it off its text area: at
// the caret or over the selection, and of its first run and paragraph.
struct TextLook {
    enum Align { Default, Left, Centre, Right, Other };
    bool caretAtStart = true; // selection start 0, length 0
    bool hasRuns = false;     // some text, so some style run
    bool bold = false, italic = false, underline = false;
    double size = 0;          // points
    QString selectionFont, firstRunFont;
    Align selectionAlign = Default, firstParagraphAlign = Default;
};
// What the text page's font controls show for it: the three style states,
// the size ("12", "10.5"), the font name and the alignment word ("Left",
// "Centre", "Right"; empty for an alignment none of them names). Nothing
// (set false) for a caret at the start of an empty text. The alignment
// word becomes elementEdit().galign too.
struct FontPalette {
    bool set = false;
    bool bold = false, italic = false, underline = false;
    QString size, font, align;
};
FontPalette loadfontpallette(const TextLook &look);

// ---- Clipboard ----

// The element clipboard's own type. The record is the element's line,
// U+00FF and its separator line, in UTF-8.
inline constexpr const char *kElementMime = "application/x-halvexpro-element";
QByteArray elementRecord(const QString &line);
// The element line a record holds, null when it holds none (no element
// tag, a line break or section line, or too long).
QString elementOfRecord(const QByteArray &record);
// Copy puts the selected element on the system clipboard; cut also takes it
// (and its separator) out and selects what followed in its section; paste
// puts the clipboard's element at the front of the selected element's
// section, the selection staying on its element. Nothing selected: nothing.
void itemcopy(const EditorState &ed, label::Document &doc);
void itemcut(EditorState &ed, label::Document &doc);
void itempaste(EditorState &ed, label::Document &doc);

// The layout's text again from its header and item lines (every change ends
// with this).
void rebuildText(label::Document &doc);

} // namespace parselabels
