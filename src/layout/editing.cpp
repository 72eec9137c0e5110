// The label editor's element changes (see editing.h).
#include "layout/editing.h"

#include "layout/inspector.h"

#include "layout/loader.h"
#include "layout/render.h"
#include "records/openlayout.h"
#include "state/enginestate.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace parselabels {

using lengths::Millimetres;

// ---- The window side ----

void EditorWindow::beep() { QApplication::beep(); }
void EditorWindow::repaint(bool)
{
    if (CanvasRedraw *c = canvasRedraw())
        c->redraw();
}

namespace {

EditorWindow *g_window = nullptr;

ElementEdit &el() { return elementEdit(); }

constexpr double kPointsPerMm = 72.0 / 25.4;
// A handle is held within this many points of it.
constexpr double kHandleReach = 3.0;
// The narrowest element a drag leaves.
constexpr double kMinWidthMm = 4.0;
// The longest element line the clipboard carries: a styled data text is
// long, a megabyte is no element.
constexpr qsizetype kMaxElementLine = 256 * 1024;

const QString kSeparator = QStringLiteral("#Next Item");

bool starts(const QString &line, const char *prefix)
{
    return line.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}
bool isSeparator(const QString &line) { return line.trimmed().compare(kSeparator, Qt::CaseInsensitive) == 0; }

// The kind code a line's tag gives: 1 barcode, 2 text, 3 line, 4 rectangle,
// 5 picture, 6 circle; 0 for a line that is no element.
int kindOf(const QString &line)
{
    static const struct {
        const char *tag;
        int kind;
    } tags[] = {{"<B", 1}, {"<T", 2}, {"<L", 3}, {"<R", 4}, {"<P", 5}, {"<C", 6}};
    // The "<Label" and "<Title" lines and the closing lines are no elements,
    // though their first letters are tags; nor is a section's opening line
    // ("<Body=0>"): an element's fields stand after "|", and a marker line
    // holds none.
    if (starts(line, "<Label") || starts(line, "<Title") || starts(line, "</") || !line.contains(QLatin1Char('|')))
        return 0;
    for (const auto &t : tags)
        if (starts(line, t.tag))
            return t.kind;
    return 0;
}
bool isElement(const label::Document &d, int i) { return i >= 0 && i < d.itemCount() && kindOf(d.item(i)) != 0; }

// A field's value: after its first "=", up to the next.
QString valueOf(const QString &field)
{
    const qsizetype eq = field.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : field.mid(eq + 1).section(QLatin1Char('='), 0, 0);
}
QString fieldValue(const label::Document &d, int line, int n) { return valueOf(d.field(line, n)); }
double number(const label::Document &d, int line, int n) { return cdblg(fieldValue(d, line, n)); }

// The rotation a tag holds ("<Text=90{..."), 0 for none.
int rotationOf(const QString &tag)
{
    const qsizetype eq = tag.indexOf(QLatin1Char('='));
    if (eq < 0)
        return 0;
    return wholeNumberOf(tag.mid(eq + 1).section(QLatin1Char('{'), 0, 0));
}
bool turned(int rotation) { return rotation == 90 || rotation == 270; }

// Where the header's closing line and the footer's opening line stand: the
// last of each, -1 for none.
struct Bounds {
    int headerEnd = -1, footerStart = -1;
};
Bounds bounds(const label::Document &d)
{
    Bounds b;
    const QStringList &items = d.items();
    for (int i = 0; i < items.size(); ++i) {
        // Every change looks its sections up: element lines are passed
        // over by their second letter before any word is compared.
        const QString &l = items[i];
        if (l.size() < 4 || l.at(0) != QLatin1Char('<'))
            continue;
        const QChar second = l.at(1).toLower();
        if (second == QLatin1Char('/') && starts(l, "</He"))
            b.headerEnd = i;
        else if (second == QLatin1Char('f') && starts(l, "<Foo"))
            b.footerStart = i;
    }
    return b;
}
// The document's section indexes after lines came or went.
void keepBounds(label::Document &d)
{
    const Bounds b = bounds(d);
    d.headlen = qMax(0, b.headerEnd);
    d.footlen = b.footerStart;
}

// A layout opened away from the editor page has its sheet in its header
// line alone, as a print run reads it: the margins and the page come from
// there before a point is placed in a section. Only the sheet is read, into
// this document: placing a point binds no query and opens no data source.
void ensureSheet(label::Document &d)
{
    if (d.pagewidth.mm.value > 0 && d.lwidth.mm.value > 0)
        return;
    for (const QString &line : d.header())
        if (starts(line, "<Label")) {
            parseSheet(d, line);
            return;
        }
}

// The section's origin on the page (mm).
PagePoint originOf(const label::Document &d, Section section)
{
    switch (section) {
    case HeaderSection:
        return {};
    case FooterSection:
        return {Millimetres(0), Millimetres(d.pageheight.mm.value - d.foothei)};
    case BodySection:
        break;
    }
    return {d.lleft.mm, d.ltop.mm};
}

// A mark that tells selections apart and is never -1 for a selected line.
int markOf(const label::Document &d, int line) { return d.headlen + 2 * line; }

void forgetCut() { el().cutFrom = nullptr, el().cutLeft.clear(); }

// A value still being typed in the inspector (a line size, a barcode's
// height, a font size: taken when the box is left) belongs to the element
// selected while it was typed. It goes in before a command adds, copies,
// moves, stacks or turns elements, which would otherwise reload the
// inspector over it or copy the element without it.
void takeInspectorEdit() { inspector()->CommitPending(); }

void markSelected(EditorState &ed, label::Document &d, int line, Section section)
{
    forgetCut();
    ed.selecteditem = line;
    ed.cfield = line - d.headlen;
    ed.cfield2 = ed.selection = markOf(d, line);
    ed.inheader = section;
}

// The element's box in its section, mm: its place, and its size as the
// screen shows it (a turned element's width and height exchanged; a
// barcode's width is the one it printed).
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};
Box boxOf(const label::Document &d, int line)
{
    const int kind = kindOf(d.item(line));
    Box b{number(d, line, 1), number(d, line, 2), number(d, line, kind == 1 ? 7 : 3), number(d, line, 4)};
    if (turned(rotationOf(d.field(line, 0))))
        std::swap(b.w, b.h);
    return b;
}

// The handle of the box a point (section mm) is near, -1 for none.
int handleAt(const Box &b, double px, double py, bool line)
{
    auto near = [](double mm) { return std::abs(mm) * kPointsPerMm <= kHandleReach; };
    const bool r = near(px - (b.x + b.w)), bo = near(py - (b.y + b.h)), l = near(px - b.x), t = near(py - b.y);
    const bool mx = near(px - (b.x + b.w / 2)), my = near(py - (b.y + b.h / 2));
    int handle = -1;
    if (bo) {
        if (r)
            handle = 0;
        else if (l && !line)
            handle = 1;
        else if (mx && !line)
            handle = 4;
    }
    if (t) {
        if (mx && !line)
            handle = 5;
        else if (l)
            handle = 2;
        else if (r && !line)
            handle = 3;
    }
    if (my && !line) {
        if (l)
            handle = 6;
        else if (r)
            handle = 7;
    }
    return handle;
}

// A point (section mm) within a handle's reach of a line element's length,
// from its corner to the far corner of its box: a line that lies flat or
// stands upright has a box with no inside to press on.
bool alongLine(const Box &b, double px, double py)
{
    const double dx = b.w, dy = b.h, length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - b.x) * dx + (py - b.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (b.x + t * dx), py - (b.y + t * dy)) * kPointsPerMm <= kHandleReach;
}

// The line written back, a closing ">" restored when a field replaced the
// last one; the layout text rebuilt.
void putFields(label::Document &d, int line, QStringList fields)
{
    QString text = fields.join(QLatin1Char('|'));
    if (!text.endsWith(QLatin1Char('>')))
        text += QLatin1Char('>');
    d.setItem(line, text);
}

// A millimetre value as a line holds it; nothing below 0, written "0".
QString mmText(double mm) { return mm > 0 ? strg(mm) : QStringLiteral("0"); }

// The selected element (none: an empty line) shown in the page's property
// panels and in the inspector.
void showSelected(const QString &line)
{
    editorWindow().loadItem(line);
    if (line.trimmed().isEmpty()) {
        inspector()->Deselect();
        return;
    }
    inspector()->LoadItem(line);
    // The Arrange tab's turn is the element's own, so a click on another
    // turn always changes it (and one on its own changes nothing).
    inspector()->LoadRotation(rotationOf(line.section(QLatin1Char('|'), 0, 0)));
}

// The farthest a drag takes an element's corner (section mm): a header
// element stays above the body, a body element above the footer, and every
// element's corner 1 mm inside the page's right and bottom edges. The
// canvas shows the page and no more, so an element dragged past it could
// never be pressed on again; within these limits a part of it stays on the
// page, where a press finds it. Infinite where the sheet gives no bound.
PagePoint farthestCorner(const label::Document &d, Section section)
{
    constexpr double none = std::numeric_limits<double>::infinity();
    const double top = d.ltop.mm.value, pw = d.pagewidth.mm.value, ph = d.pageheight.mm.value;
    const double x = pw > 0 ? qMax(0.0, pw - originOf(d, section).x.value - 1) : none;
    double y = none;
    if (section == HeaderSection && top > 0)
        y = top - 1;
    else if (ph > 0 && section == FooterSection)
        y = qMax(0.0, d.foothei - 1);
    else if (ph > 0)
        y = qMax(0.0, ph - d.foothei - qMax(0.0, top) - 1);
    return {Millimetres(x), Millimetres(y)};
}

// Writes the element's place (section mm) into its line, within its section
// and the page (farthestCorner): nothing above or left of it.
void commitPosition(const EditorState &ed, label::Document &d, int line, double x, double y, bool keepInSection)
{
    if (keepInSection) {
        const PagePoint limit = farthestCorner(d, Section(ed.inheader));
        x = qMin(x, limit.x.value);
        y = qMin(y, limit.y.value);
    }
    const QString xt = mmText(x), yt = mmText(y);
    QStringList f = d.fields(line);
    if (f.size() < 3) {
        editorWindow().beep();
        return;
    }
    f[1] = QStringLiteral("X=") + xt;
    f[2] = QStringLiteral("Y=") + yt;
    putFields(d, line, f);
    el().ggx = Millimetres(cdblg(xt));
    el().ggy = Millimetres(cdblg(yt));
    editorWindow().showPosition(xt, yt);
    inspector()->LoadPosition(numberForm(cdblg(xt)), numberForm(cdblg(yt)));
    rebuildText(d);
    editorWindow().repaint(false);
}

// Writes the frame (cx, cy, cw, ch: section mm, on-screen size) into the
// line: a turned element keeps its unturned size, a barcode its scale and
// printed width.
void commitFrame(label::Document &d, int line)
{
    const int kind = kindOf(d.item(line));
    const bool barcode = kind == 1;
    QStringList f = d.fields(line);
    if (f.size() < 5) {
        editorWindow().beep();
        return;
    }
    // A line may stand upright as it may lie flat: the least width is not
    // a line's.
    const bool turn = turned(rotationOf(f[0]));
    // A turned barcode's bars run across the screen: their height is the
    // frame's width.
    double w = qMax(kind == 3 ? 0.0 : kMinWidthMm, el().cw.value);
    double h = qMax(0.0, barcode && turn ? el().cw.value : el().ch.value);
    const QString xt = mmText(el().cx.value), yt = mmText(el().cy.value);
    QString wt = mmText(w), ht = mmText(h);
    f[1] = QStringLiteral("X=") + xt;
    f[2] = QStringLiteral("Y=") + yt;
    if (barcode) {
        f[4] = QStringLiteral("H=") + ht;
    } else {
        f[3] = QStringLiteral("W=") + (turn ? ht : wt);
        f[4] = QStringLiteral("H=") + (turn ? wt : ht);
    }
    putFields(d, line, f);
    el().ggx = Millimetres(cdblg(xt));
    el().ggy = Millimetres(cdblg(yt));
    // The fields show the size the line holds, as a press shows it and as a
    // size typed there is written: a turned element's on-screen width is
    // its height.
    const bool exchange = turn && !barcode;
    if (!barcode)
        el().ggw = Millimetres(exchange ? h : w);
    el().ggh = Millimetres(exchange ? w : h);
    const QString shownW = barcode ? mmText(el().ggw.value) : exchange ? ht : wt;
    const QString shownH = exchange ? wt : ht;
    editorWindow().showPosition(xt, yt);
    editorWindow().showSize(shownW, shownH, barcode);
    inspector()->LoadPosition(numberForm(cdblg(xt)), numberForm(cdblg(yt)));
    inspector()->LoadSize(numberForm(cdblg(shownW)), numberForm(cdblg(shownH)));
    rebuildText(d);
    editorWindow().repaint(false);
}

// Reads the element line's properties into the editor's values.
void readProperties(EditorState &ed, label::Document &d, int line)
{
    const QString text = d.item(line);
    const int kind = kindOf(text);
    el().grot = rotationOf(d.field(line, 0));
    if (kind == 0)
        return;
    el().ggx = Millimetres(number(d, line, 1));
    el().ggy = Millimetres(number(d, line, 2));
    el().gdataformat = fieldValue(d, line, 5);
    ed.itype = kind;
    if (kind == 1) {
        el().ggh = Millimetres(number(d, line, 4));
        el().ggw = Millimetres(number(d, line, 7));
        el().gspec = fieldValue(d, line, 6);
        el().gsize = wholeNumberOf(fieldValue(d, line, 3));
        el().galign = fieldValue(d, line, 8);
        el().ghum = fieldValue(d, line, 10);
        return;
    }
    el().ggw = Millimetres(number(d, line, 3));
    el().ggh = Millimetres(number(d, line, 4));
    switch (kind) {
    case 2:
        el().gfont = fieldValue(d, line, 6);
        el().gsize = wholeNumberOf(fieldValue(d, line, 7));
        el().gspec = fieldValue(d, line, 8);
        el().galign = fieldValue(d, line, 9);
        break;
    case 4:
        el().glrad = wholeNumberOf(fieldValue(d, line, 7));
        [[fallthrough]];
    case 3:
    case 6:
        el().glwid = wholeNumberOf(fieldValue(d, line, 5));
        [[fallthrough]];
    default:
        el().gdataformat.clear();
    }
}

// Takes the element's line and the separator after it out; the number of
// lines taken.
int takeOut(label::Document &d, int line)
{
    const int taken = line + 1 < d.itemCount() && isSeparator(d.item(line + 1)) ? 2 : 1;
    d.removeItems(line, taken);
    return taken;
}

// Selects an element line whose section is known.
void selectIn(EditorState &ed, label::Document &d, int line, Section section)
{
    readProperties(ed, d, line);
    markSelected(ed, d, line, section);
    if (ed.editmode)
        showSelected(d.item(line));
}

void clearSelection(EditorState &ed)
{
    ed.selecteditem = -1;
    resetxy(ed);
    el().gdataformat.clear();
    showSelected(QString());
}

} // namespace

namespace {
struct SelectedElement : EditorPart {
    ElementEdit edit;
};
} // namespace

ElementEdit &elementEdit() { return editorPart<SelectedElement>(EditorPartSlot::ElementEdit).edit; }

EditorWindow &editorWindow()
{
    static EditorWindow fallback;
    return g_window ? *g_window : fallback;
}
void setEditorWindow(EditorWindow *window) { g_window = window; }

void rebuildText(label::Document &d)
{
    // Written into the old text's own buffer, sized once: a layout of
    // thousands of elements is rebuilt on every change without a fresh
    // allocation of its size.
    const QStringList &header = d.header(), &items = d.items();
    qsizetype size = 1;
    for (const QString &l : header)
        size += l.size() + 1;
    for (const QString &l : items)
        size += l.size() + 1;
    QString text = d.text();
    d.setText(QString());
    text.resize(0);
    text.reserve(size);
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (i)
            text += QLatin1Char('\r');
        text += header[i];
    }
    if (!text.endsWith(QLatin1Char('\r')))
        text += QLatin1Char('\r');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            text += QLatin1Char('\r');
        text += items[i];
    }
    d.setText(text);
}

// ---- Sections ----

LineRange sectionLines(const label::Document &d, Section section)
{
    const Bounds b = bounds(d);
    const int last = d.itemCount() - 1;
    switch (section) {
    case HeaderSection:
        return {0, b.headerEnd - 1};
    case FooterSection:
        return b.footerStart < 0 ? LineRange{} : LineRange{b.footerStart + 1, last};
    case BodySection:
        break;
    }
    return {b.headerEnd + 1, b.footerStart < 0 ? last : b.footerStart - 1};
}

Section sectionOf(const label::Document &d, int line)
{
    const Bounds b = bounds(d);
    if (line <= b.headerEnd)
        return HeaderSection;
    if (b.footerStart >= 0 && line > b.footerStart)
        return FooterSection;
    return BodySection;
}

int sectionFront(const label::Document &d, Section section)
{
    const LineRange r = sectionLines(d, section);
    int front = r.first;
    // The body's comment lines ("#Layout descriptions start", ...) stay
    // ahead of its elements, and so does its opening line in a layout of
    // named sections ("<Body=0>"): an element before it is in no section
    // for the layout's reader.
    if (section == BodySection)
        while (front <= r.last && ((d.item(front).startsWith(QLatin1Char('#')) && !isSeparator(d.item(front))) ||
                                   starts(d.item(front), "<Body")))
            ++front;
    return front;
}

// Before "</Header>", before the footer's opening line (the end of a layout
// without one), before "</Footer>"; in a body of named sections before its
// "</Body>".
int sectionEnd(const label::Document &d, Section section)
{
    const Bounds b = bounds(d);
    int end = d.itemCount();
    if (section == HeaderSection)
        end = b.headerEnd;
    else if (section == BodySection && b.footerStart >= 0)
        end = b.footerStart;
    else if (section == FooterSection && end > 0 && starts(d.item(end - 1), "</Fo"))
        end -= 1;
    if (section == BodySection)
        for (int i = end - 1; i > b.headerEnd; --i)
            if (starts(d.item(i), "</Body"))
                return i;
    return end;
}

// ---- Selection ----

int selectedLine(const EditorState &ed, const label::Document &d)
{
    // The selected line is selecteditem, the one the canvas marks. A header
    // element right before "</Header>" has cfield -1 and is selected all
    // the same; the parts that end a selection set cfield, cfield2 and
    // selection to -1 together.
    const int line = ed.selecteditem;
    if (!isElement(d, line) || (ed.cfield == -1 && ed.cfield2 == -1 && ed.selection == -1))
        return -1;
    return line;
}

bool selectitem(EditorState &ed, label::Document &d, int line)
{
    if (!isElement(d, line))
        return false;
    selectIn(ed, d, line, sectionOf(d, line));
    return true;
}

void resetxy(EditorState &ed)
{
    ed.cfield = ed.cfield2 = ed.selection = -1;
    el().resizePos = -1;
}

// ---- Hit test and drag ----

PagePoint pagePointOf(double x, double y, double originX, double originY, double pixelsPerPoint)
{
    if (!(pixelsPerPoint > 0))
        return {};
    return {Millimetres((x - originX) / pixelsPerPoint / kPointsPerMm),
            Millimetres((y - originY) / pixelsPerPoint / kPointsPerMm)};
}

Hit hitTest(label::Document &d, PagePoint at)
{
    ensureSheet(d);
    Hit hit;
    const double top = d.ltop.mm.value;
    const bool footer = bounds(d).footerStart >= 0 && d.foothei > 0;
    if (at.y.value < top)
        hit.section = HeaderSection;
    else if (footer && at.y.value >= d.pageheight.mm.value - d.foothei)
        hit.section = FooterSection;
    const PagePoint o = originOf(d, hit.section);
    const double px = at.x.value - o.x.value, py = at.y.value - o.y.value;
    const LineRange range = sectionLines(d, hit.section);
    // The element drawn over the others is the one pressed on: the lines
    // are tried from the section's last, which is drawn last.
    for (int i = range.last; i >= range.first; --i) {
        const int kind = kindOf(d.item(i));
        if (kind == 0)
            continue;
        const Box b = boxOf(d, i);
        const int handle = handleAt(b, px, py, kind == 3);
        const bool inside = (px >= b.x && px <= b.x + b.w && py >= b.y && py <= b.y + b.h) ||
                            (kind == 3 && alongLine(b, px, py));
        if (handle >= 0 || inside) {
            hit.line = i;
            hit.handle = handle;
            return hit;
        }
    }
    return hit;
}

Hit getclickeditem(EditorState &ed, label::Document &d, PagePoint at)
{
    forgetCut();
    inspector()->CommitPending();
    const Hit hit = hitTest(d, at);
    if (hit.line < 0) {
        ed.inheader = BodySection;
        // The inspector follows the editor's selection only in edit mode;
        // in print mode it keeps the print-time field list.
        ed.selecteditem = -1;
        resetxy(ed);
        el().gdataformat.clear();
        if (ed.editmode)
            showSelected(QString());
        editorWindow().repaint(false);
        return hit;
    }
    const QString line = d.item(hit.line);
    readProperties(ed, d, hit.line);
    markSelected(ed, d, hit.line, hit.section);
    const bool barcode = ed.itype == 1;
    const bool square = barcode && (el().gspec.compare(QLatin1String("Datamatrix"), Qt::CaseInsensitive) == 0 ||
                                    el().gspec.compare(QLatin1String("QRCode"), Qt::CaseInsensitive) == 0);
    editorWindow().enableSizeFields(!barcode, !square);
    const Box b = boxOf(d, hit.line);
    const PagePoint o = originOf(d, hit.section);
    el().cx = Millimetres(b.x);
    el().cy = Millimetres(b.y);
    el().cw = Millimetres(b.w);
    el().ch = Millimetres(b.h);
    // A move keeps the pointer's offset from the element's corner, a resize
    // its offset from the edges the handle holds: those edges then follow
    // the pointer's movement, not the point pressed on (a handle answers a
    // press a few points away), and a press alone changes nothing.
    const double px = at.x.value - o.x.value, py = at.y.value - o.y.value;
    const int h = hit.handle;
    if (h < 0) {
        el().cox = Millimetres(px - b.x);
        el().coy = Millimetres(py - b.y);
    } else {
        el().cox = Millimetres(h == 1 || h == 2 || h == 6 ? px - b.x : h == 0 || h == 3 || h == 7 ? px - (b.x + b.w) : 0);
        el().coy = Millimetres(h == 2 || h == 3 || h == 5 ? py - b.y : h == 0 || h == 1 || h == 4 ? py - (b.y + b.h) : 0);
    }
    el().resizePos = hit.handle;
    ed.inmove = hit.handle >= 0 ? 2 : 1;
    editorWindow().focusCanvas();
    if (ed.editmode)
        showSelected(line);
    editorWindow().repaint(false);
    return hit;
}

void dragTo(EditorState &ed, label::Document &d, PagePoint at)
{
    const int line = selectedLine(ed, d);
    if (ed.inmove < 1 || line < 0)
        return;
    ensureSheet(d);
    const PagePoint o = originOf(d, Section(ed.inheader));
    double qx = at.x.value - o.x.value, qy = at.y.value - o.y.value;
    if (ed.inmove == 1) {
        commitPosition(ed, d, line, qx - el().cox.value, qy - el().coy.value, true);
        return;
    }
    // The held edges keep their distance from the pointer.
    qx -= el().cox.value;
    qy -= el().coy.value;
    double left = el().cx.value, top = el().cy.value;
    double right = left + el().cw.value, bottom = top + el().ch.value;
    const int handle = el().resizePos;
    // A barcode's width follows from its scale: only its bars' height is
    // dragged, by the handles drawn across the bars (top and bottom; left
    // and right once it is turned a quarter).
    if (ed.itype == 1 && (turned(el().grot) ? handle != 6 && handle != 7 : handle != 4 && handle != 5))
        return;
    // A left or top edge dragged away stops where a move would stop the
    // corner, so the element stays where it can be pressed on; dragged past
    // the section's left or top edge it stops there, as the line can hold
    // no place before it: the opposite edge stays where it is.
    // A right or bottom edge dragged past the section's far edge stops at
    // that edge, as a size typed there does: the part beyond is never
    // printed (a centred or right-aligned text would be set off the label),
    // and the handle would lie past the canvas's scroll range, where no
    // press could take it back. The farthest corner keeps a millimetre of
    // the element on the page; the edges run to the page's edge itself.
    const PagePoint limit = farthestCorner(d, Section(ed.inheader));
    if (handle == 1 || handle == 2 || handle == 6)
        left = qBound(0.0, qx, limit.x.value);
    if (handle == 0 || handle == 3 || handle == 7)
        right = qMin(qx, limit.x.value + 1);
    if (handle == 2 || handle == 3 || handle == 5)
        top = qBound(0.0, qy, limit.y.value);
    if (handle == 0 || handle == 1 || handle == 4)
        bottom = qMin(qy, limit.y.value + 1);
    el().cx = Millimetres(left);
    el().cy = Millimetres(top);
    el().cw = Millimetres(right - left);
    el().ch = Millimetres(bottom - top);
    commitFrame(d, line);
}

void endDrag(EditorState &ed)
{
    ed.inmove = 0;
    el().resizePos = -1;
}

void moveSelection(EditorState &ed, label::Document &d, Millimetres dx, Millimetres dy)
{
    const int line = selectedLine(ed, d);
    if (line < 0)
        return;
    ensureSheet(d);
    // A nudge stops where a drag stops: an arrow key held down would
    // otherwise carry the element off its section, where no press finds it.
    commitPosition(ed, d, line, number(d, line, 1) + dx.value, number(d, line, 2) + dy.value, true);
}

void resizeSelection(EditorState &ed, label::Document &d, int handle, Millimetres dx, Millimetres dy)
{
    const int line = selectedLine(ed, d);
    if (line < 0 || handle < 0 || handle > 7)
        return;
    const Box b = boxOf(d, line);
    el().cx = Millimetres(b.x);
    el().cy = Millimetres(b.y);
    el().cw = Millimetres(b.w);
    el().ch = Millimetres(b.h);
    const PagePoint o = originOf(d, sectionOf(d, line));
    // The handle's place on the page, moved by the distance.
    const double hx = (handle == 1 || handle == 2 || handle == 6) ? b.x : (handle == 4 || handle == 5) ? b.x + b.w / 2 : b.x + b.w;
    const double hy = (handle == 2 || handle == 3 || handle == 5) ? b.y : (handle == 6 || handle == 7) ? b.y + b.h / 2 : b.y + b.h;
    const int move = ed.inmove, held = el().resizePos, section = ed.inheader;
    const Millimetres grabX = el().cox, grabY = el().coy;
    ed.inmove = 2;
    el().resizePos = handle;
    ed.inheader = sectionOf(d, line);
    // The handle is taken exactly at its place.
    el().cox = el().coy = Millimetres(0);
    dragTo(ed, d, {Millimetres(o.x.value + hx + dx.value), Millimetres(o.y.value + hy + dy.value)});
    ed.inmove = move;
    el().resizePos = held;
    ed.inheader = section;
    el().cox = grabX;
    el().coy = grabY;
}

void itemcentre(EditorState &ed, label::Document &d, int direction)
{
    takeInspectorEdit();
    ensureSheet(d);
    EditorWindow &w = editorWindow();
    double x = cdblg(w.fieldText(EditorWindow::LeftField)), y = cdblg(w.fieldText(EditorWindow::TopField));
    // The whole size, fraction and all: a 20.9 mm element centred as a 20
    // mm one would stand 0.45 mm off the middle, which shows on a label.
    const double cw = cdblg(w.fieldText(EditorWindow::WidthField));
    const double ch = cdblg(w.fieldText(EditorWindow::HeightField));
    const int line = selectedLine(ed, d);
    // The fields show the size the line holds; an element turned a quarter
    // lies across the label with its width and height exchanged, and is
    // centred by the size it covers there.
    const bool across = line >= 0 && turned(rotationOf(d.field(line, 0)));
    if (direction == 0)
        x = (d.lwidth.mm.value - (across ? ch : cw)) / 2;
    else
        y = (d.lheight.mm.value - (across ? cw : ch)) / 2;
    if (line >= 0)
        commitPosition(ed, d, line, x, y, false);
    // The fields show the centred place even where the line holds 0.
    el().ggx = Millimetres(x);
    el().ggy = Millimetres(y);
    el().ggw = Millimetres(cw);
    el().ggh = Millimetres(ch);
    if (line >= 0)
        showSelected(d.item(line));
}

void commitRotation(const EditorState &ed, label::Document &d)
{
    const int line = selectedLine(ed, d);
    if (line < 0)
        return;
    QStringList f = d.fields(line);
    // Texts, barcodes and pictures carry their angle in the tag, which is
    // replaced, not added to; the other kinds keep theirs.
    const bool turns = !f.isEmpty() && (starts(f[0], "<B") || starts(f[0], "<P") || starts(f[0], "<T"));
    if (turns)
        f[0] = f[0].section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + QString::number(el().grot);
    putFields(d, line, f);
    // The inspector shows the turn the element now has: a line, box or oval
    // has none, whatever turn was asked for.
    inspector()->LoadRotation(turns ? el().grot : 0);
    rebuildText(d);
    editorWindow().repaint(false);
}

void rotateSelection(const EditorState &ed, label::Document &d)
{
    takeInspectorEdit();
    // A plain reset past a full turn: 270 and an odd 300 both give 0.
    el().grot += 90;
    if (el().grot > 359)
        el().grot = 0;
    commitRotation(ed, d);
}

// ---- Property loading ----

FontPalette loadfontpallette(const TextLook &look)
{
    FontPalette p;
    if (look.caretAtStart && !look.hasRuns)
        return p;
    p.set = true;
    // At the caret the style is the caret's, the font the first run's and
    // the alignment the first paragraph's; over a selection all three are
    // the selection's.
    p.bold = look.bold;
    p.italic = look.italic;
    p.underline = look.underline;
    p.size = QString::number(look.size, 'g', 10);
    p.font = look.caretAtStart ? look.firstRunFont : look.selectionFont;
    switch (look.caretAtStart ? look.firstParagraphAlign : look.selectionAlign) {
    case TextLook::Default:
    case TextLook::Left:
        p.align = QStringLiteral("Left");
        break;
    case TextLook::Centre:
        p.align = QStringLiteral("Centre");
        break;
    case TextLook::Right:
        p.align = QStringLiteral("Right");
        break;
    case TextLook::Other:
        break;
    }
    if (!p.align.isEmpty())
        el().galign = p.align;
    return p;
}

// ---- Fields ----

void setitem(const EditorState &ed, label::Document &d, const RunState &run, int field, const QString &text)
{
    const int line = selectedLine(ed, d);
    if (line < 0)
        return;
    // A "|" or a line break would split the element's line.
    if (field < 1 || field > d.fieldCount(line) || text.contains(QLatin1Char('|')) ||
        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        editorWindow().beep();
        return;
    }
    d.setField(line, field - 1, text);
    const int kind = kindOf(d.item(line));
    if (field == 6 && (kind == 1 || kind == 2))
        el().gdataformat = valueOf(text);
    rebuildText(d);
    if (run.onscreen)
        editorWindow().repaint(true);
}

void keepBarMeasure(const EditorState &ed, label::Document &d, RunState &run)
{
    const BarMeasure measure = std::exchange(run.barMeasure, BarMeasure{});
    const int line = selectedLine(ed, d);
    if (!measure.measured || line < 0)
        return;
    // Each field is written, and the canvas drawn again, only when the
    // measure differs from what the line holds.
    const QString width = QStringLiteral("Width=") + strg(measure.width / 72.0 * 25.4);
    bool changed = false;
    if (d.fields(line).value(7) != width) {
        setitem(ed, d, run, 8, width);
        changed = true;
    }
    if (measure.hasHeight) {
        const QString height = QStringLiteral("H=") + strg(measure.height / 72.0 * 25.4);
        if (d.fields(line).value(4) != height) {
            setitem(ed, d, run, 5, height);
            changed = true;
        }
    }
    if (!changed || kindOf(d.item(line)) != 1)
        return;
    // The size fields and the inspector show the size the symbol was drawn
    // at, not the one its line held when it was pressed on: centring reads
    // the fields, and a barcode whose data or scale changed its width would
    // otherwise be centred by its old one.
    el().ggw = Millimetres(number(d, line, 7));
    el().ggh = Millimetres(number(d, line, 4));
    const QString shownW = mmText(el().ggw.value), shownH = mmText(el().ggh.value);
    editorWindow().showSize(shownW, shownH, true);
    inspector()->LoadSize(numberForm(cdblg(shownW)), numberForm(cdblg(shownH)));
}

QString measurementText(Millimetres value)
{
    if (!std::isfinite(value.value))
        return QStringLiteral(".0");
    QString s = QString::number(std::round(value.value * 1e8) / 1e8, 'f', 8);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s += QLatin1Char('0');
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

bool setmeasurement(const EditorState &ed, label::Document &d, const QString &letter, Millimetres value)
{
    const int line = ed.selecteditem;
    if (line < 0 || line >= d.itemCount())
        return false;
    const bool barcode = kindOf(d.item(line)) == 1;
    const QString l = letter.toLower();
    int n = -1;
    QString key;
    if (l == QLatin1String("x"))
        n = 1, key = QStringLiteral("X");
    else if (l == QLatin1String("y"))
        n = 2, key = QStringLiteral("Y");
    else if (l == QLatin1String("w") && !barcode)
        n = 3, key = QStringLiteral("W");
    else if (l == QLatin1String("h"))
        n = 4, key = QStringLiteral("H");
    if (n < 0)
        return false;
    if (kindOf(d.item(line)) == 0 || d.fieldCount(line) < 5) {
        editorWindow().beep();
        return false;
    }
    // A place typed past the page stops where a drag or a nudge stops the
    // element: the canvas shows the page and no more, and an element put
    // beyond it could never be pressed on again.
    if (n == 1 || n == 2) {
        ensureSheet(d);
        const PagePoint limit = farthestCorner(d, sectionOf(d, line));
        value = Millimetres(qMin(value.value, n == 1 ? limit.x.value : limit.y.value));
    }
    // A size typed past the page stops at its edge, with a beep: the part
    // beyond is never drawn or printed, and a box of a hundred metres
    // would leave the element's far handles where no press reaches them.
    // A turned element's width runs down the page; a line's extent that
    // runs back towards the page's start (less than 0) is left as it is.
    if (n == 3 || n == 4) {
        ensureSheet(d);
        const bool across = (n == 3) != turned(rotationOf(d.field(line, 0)));
        const PagePoint limit = farthestCorner(d, sectionOf(d, line));
        // The farthest corner keeps a millimetre of the element on the
        // page; the room runs to the edge itself.
        const double room = (across ? limit.x.value : limit.y.value) + 1 - number(d, line, across ? 1 : 2);
        if (std::isfinite(room) && value.value > qMax(1.0, room)) {
            value = Millimetres(qMax(1.0, room));
            editorWindow().beep();
        }
    }
    QStringList f = d.fields(line);
    f[n] = key + QLatin1Char('=') + measurementText(value);
    putFields(d, line, f);
    rebuildText(d);
    editorWindow().repaint(false);
    return true;
}

void showSelectedGeometry(const EditorState &ed, const label::Document &d)
{
    const int line = selectedLine(ed, d);
    if (line < 0)
        return;
    const bool barcode = kindOf(d.item(line)) == 1;
    el().ggx = Millimetres(number(d, line, 1));
    el().ggy = Millimetres(number(d, line, 2));
    el().ggw = Millimetres(number(d, line, barcode ? 7 : 3));
    el().ggh = Millimetres(number(d, line, 4));
    editorWindow().showPosition(mmText(el().ggx.value), mmText(el().ggy.value));
    editorWindow().showSize(mmText(el().ggw.value), mmText(el().ggh.value), barcode);
}

// ---- Lines ----

void deleteitem(EditorState &ed, label::Document &d)
{
    const int line = selectedLine(ed, d);
    if (line < 0)
        return;
    takeOut(d, line);
    keepBounds(d);
    rebuildText(d);
    editorWindow().repaint(false);
    clearSelection(ed);
}

// The lines of a section are drawn in their order, each over those before
// it: the front is the section's last element line, the back its first.
void movetofront(EditorState &ed, label::Document &d)
{
    takeInspectorEdit();
    const int line = selectedLine(ed, d);
    if (line < 0)
        return;
    const Section section = sectionOf(d, line);
    const QString element = d.item(line);
    const bool separator = takeOut(d, line) == 2;
    const int end = sectionEnd(d, section);
    d.insertItem(end, element);
    if (separator)
        d.insertItem(end + 1, kSeparator);
    keepBounds(d);
    rebuildText(d);
    selectIn(ed, d, end, section);
    editorWindow().repaint(false);
}

void movetoback(EditorState &ed, label::Document &d)
{
    takeInspectorEdit();
    const int line = selectedLine(ed, d);
    if (line < 0)
        return;
    const Section section = sectionOf(d, line);
    const QString element = d.item(line);
    const bool separator = takeOut(d, line) == 2;
    const int front = sectionFront(d, section);
    d.insertItem(front, element);
    if (separator)
        d.insertItem(front + 1, kSeparator);
    keepBounds(d);
    rebuildText(d);
    selectIn(ed, d, front, section);
    editorWindow().repaint(false);
}

bool addanitem(EditorState &ed, label::Document &d, int kind, Section section, PagePoint scroll)
{
    takeInspectorEdit();
    ensureSheet(d);
    const double v = scroll.y.value, h = scroll.x.value;
    const double headhei = d.headhei, foothei = d.foothei;
    const double body = d.pageheight.mm.value - foothei - headhei;
    double y = 0;
    switch (section) {
    case HeaderSection:
        if (headhei <= 0 || bounds(d).headerEnd < 0) {
            ui::msgbox(QStringLiteral("You do not have a header"));
            return false;
        }
        y = std::trunc(v + 5);
        if (headhei < y + 10)
            y = std::trunc(headhei - 15);
        break;
    case BodySection:
        y = std::trunc(v + 5 - headhei);
        if (body < y + 10)
            y = std::trunc(body - 15);
        break;
    case FooterSection:
        if (foothei <= 0 || bounds(d).footerStart < 0) {
            ui::msgbox(QStringLiteral("You do not have a footer"));
            return false;
        }
        y = std::trunc(v + 5 - (headhei + body));
        if (foothei < y + 10)
            y = std::trunc(foothei - 15);
        break;
    }
    if (y < 0)
        y = 5;
    const QString x = QString::number(qint64(std::trunc(qMax(0.0, h) + 5)));
    const QString at = QStringLiteral("X=%1|Y=%2|").arg(x, QString::number(qint64(y)));
    QString line;
    switch (kind) {
    case 0:
        line = QStringLiteral("<Barcode|") + at +
               QStringLiteral("W=100|H=10|Data=\"01234567890\"|Type=UPC A|Width=39.51111|Align=Left|Item=100|Humans=1|>");
        break;
    case 1:
        line = QStringLiteral("<Text|") + at + QStringLiteral("W=40|H=10|Data=\"Text\"|Font=Arial|Size=12|Style=|Align=Left|>");
        break;
    case 2:
        line = QStringLiteral("<Rectangle|") + at + QStringLiteral("W=25|H=10|WW=1||||>");
        break;
    case 3:
        // The organisation's logo.
        line = QStringLiteral("<Picture|") + at + QStringLiteral("W=10|H=10|Data=%CompanyInfo20%||||||>");
        break;
    case 4:
        line = QStringLiteral("<Circle|") + at + QStringLiteral("W=25|H=10|WW=1||||>");
        break;
    case 5:
        line = QStringLiteral("<Line|") + at + QStringLiteral("W=25|H=10|WW=1||||>");
        break;
    default:
        return false;
    }
    const int front = sectionFront(d, section);
    d.insertItem(front, line);
    d.insertItem(front + 1, kSeparator);
    keepBounds(d);
    rebuildText(d);
    selectIn(ed, d, front, section);
    if (kind == 2 || kind == 4 || kind == 5)
        el().glwid = 1;
    showSelected(line);
    editorWindow().repaint(true);
    return true;
}

// ---- Clipboard ----

QByteArray elementRecord(const QString &line) { return (line + QChar(0xFF) + kSeparator).toUtf8(); }

QString elementOfRecord(const QByteArray &record)
{
    if (record.size() > kMaxElementLine)
        return {};
    // The record ends with U+00FF and the separator line; the element's
    // own data may hold U+00FF ("ÿ" in a barcode's data, a picture's file
    // name), so the element is everything before the last one.
    const QString text = QString::fromUtf8(record);
    const qsizetype mark = text.lastIndexOf(QChar(0xFF));
    const QString line = mark < 0 ? text : text.left(mark);
    if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')) || kindOf(line) == 0)
        return {};
    return line;
}

namespace {
QClipboard *clipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
void putOnClipboard(const QString &line)
{
    QClipboard *c = clipboard();
    if (!c)
        return;
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kElementMime), elementRecord(line));
    c->setMimeData(data);
}
// An element whose record is longer than a paste takes stays off the
// clipboard: a cut would take away what no paste gives back. The clipboard
// is emptied instead, so that a paste or Duplicate after it finds no
// element copied earlier to put in its place.
bool refusedAsTooLong(const QString &line)
{
    if (elementRecord(line).size() <= kMaxElementLine)
        return false;
    if (QClipboard *c = clipboard())
        c->clear();
    editorWindow().beep();
    return true;
}
} // namespace

void itemcopy(const EditorState &ed, label::Document &d)
{
    takeInspectorEdit();
    // A copy (Duplicate's too) is no paste straight after a cut.
    forgetCut();
    const int line = selectedLine(ed, d);
    if (line < 0 || refusedAsTooLong(d.item(line)))
        return;
    putOnClipboard(d.item(line));
}

void itemcut(EditorState &ed, label::Document &d)
{
    takeInspectorEdit();
    const int line = selectedLine(ed, d);
    if (line < 0 || refusedAsTooLong(d.item(line)))
        return;
    const Section section = sectionOf(d, line);
    putOnClipboard(d.item(line));
    takeOut(d, line);
    keepBounds(d);
    rebuildText(d);
    // What followed in the section is selected now; past its end, nothing,
    // though a paste straight after still puts the element back: it may
    // have been the layout's only element, with nothing left to select.
    if (sectionLines(d, section).contains(line) && isElement(d, line)) {
        selectitem(ed, d, line);
    } else {
        clearSelection(ed);
        el().cutFrom = &d;
        el().cutSection = section;
        el().cutLeft = d.text();
    }
    editorWindow().repaint(false);
}

void itempaste(EditorState &ed, label::Document &d)
{
    takeInspectorEdit();
    int line = selectedLine(ed, d);
    const bool afterCut = line < 0 && el().cutFrom == &d && d.text() == el().cutLeft;
    if (line < 0 && !afterCut)
        return;
    QClipboard *c = clipboard();
    const QMimeData *data = c ? c->mimeData() : nullptr;
    const QString mime = QString::fromLatin1(kElementMime);
    if (!data || !data->hasFormat(mime))
        return;
    const QString element = elementOfRecord(data->data(mime));
    if (element.isNull()) {
        editorWindow().beep();
        return;
    }
    const Section section = afterCut ? Section(el().cutSection) : sectionOf(d, line);
    const int front = sectionFront(d, section);
    d.insertItem(front, element);
    d.insertItem(front + 1, kSeparator);
    // An element from another section keeps its place, unless that lies
    // past this section's limits (a body element's place in a header), where
    // it would be drawn outside the section and no press would find it.
    ensureSheet(d);
    const PagePoint limit = farthestCorner(d, section);
    QStringList f = d.fields(front);
    bool moved = false;
    for (const auto &[n, key, most] : {std::tuple{1, "X=", limit.x.value}, {2, "Y=", limit.y.value}})
        if (n < f.size() && starts(f[n], key) && cdblg(valueOf(f[n])) > most) {
            f[n] = QLatin1String(key) + mmText(most);
            moved = true;
        }
    if (moved)
        putFields(d, front, f);
    keepBounds(d);
    if (afterCut) {
        forgetCut();
    } else {
        if (line >= front)
            line += 2;
        markSelected(ed, d, line, section);
    }
    rebuildText(d);
    editorWindow().repaint(false);
}

} // namespace parselabels
