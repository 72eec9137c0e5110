// The selected element's properties into the label editor's classic
// property panels (PagePanel3 and its pages, parked left of the window):
// the page of its kind and its values, its data text in display form and
// the current-data copy, its place and size on the arrange page. The
// editor's commands read these controls back (the centring reads the
// arrange fields, the style handlers the text page), so they are filled
// whenever the selection changes, whether or not anyone sees them.
#include "pages/editor/labelcanvas.h"
#include "pages/editor/editorpage.h"

#include "layout/datafronts.h"
#include "layout/editing.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "state/runstate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/smallcontrols.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>

namespace app {

namespace pl = parselabels;

namespace {

void show(QWidget *c, bool on)
{
    if (c)
        c->setVisible(on);
}
void setText(QLabel *c, const QString &text)
{
    if (c)
        c->setText(text);
}
void setText(QLineEdit *c, const QString &text)
{
    if (c)
        c->setText(text);
}
void setPage(kinds::PagePanel *panel, int value)
{
    if (panel)
        panel->setValue(value);
}

// A number as the fields show it: its plain decimal text.
QString plain(double v) { return QString::number(v, 'g', 12); }
QString plain(lengths::Millimetres v) { return plain(v.value); }

pl::TextLook::Align alignOf(Qt::Alignment a)
{
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    if (h == Qt::AlignLeading || h == 0)
        return pl::TextLook::Default;
    if (h == Qt::AlignLeft || h == Qt::AlignAbsolute)
        return pl::TextLook::Left;
    if (h == Qt::AlignHCenter)
        return pl::TextLook::Centre;
    if (h == Qt::AlignRight || h == Qt::AlignTrailing)
        return pl::TextLook::Right;
    return pl::TextLook::Other;
}

// The look the font controls show, read off the styled text area.
pl::TextLook lookOf(QTextEdit *area)
{
    pl::TextLook look;
    const QTextCursor c = area->textCursor();
    look.caretAtStart = c.selectionStart() == 0 && c.selectionEnd() == 0 && c.position() == 0;
    look.hasRuns = !area->document()->isEmpty();
    // The caret's style is the style of what follows it at the start.
    QTextCursor at = c;
    if (!c.hasSelection() && c.position() == 0 && look.hasRuns)
        at.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextCharFormat f = c.hasSelection() ? c.charFormat() : at.charFormat();
    look.bold = f.fontWeight() >= QFont::Bold;
    look.italic = f.fontItalic();
    look.underline = f.fontUnderline();
    look.size = f.fontPointSize() > 0 ? f.fontPointSize() : area->font().pointSizeF();
    const QStringList families = f.fontFamilies().toStringList();
    look.selectionFont = families.isEmpty() ? area->font().family() : families.first();
    const QTextBlock first = area->document()->begin();
    look.firstRunFont = look.selectionFont;
    if (first.isValid() && first.begin() != first.end()) {
        const QStringList runFamilies = first.begin().fragment().charFormat().fontFamilies().toStringList();
        if (!runFamilies.isEmpty())
            look.firstRunFont = runFamilies.first();
    }
    look.firstParagraphAlign = first.isValid() ? alignOf(first.blockFormat().alignment()) : pl::TextLook::Default;
    look.selectionAlign = alignOf(c.blockFormat().alignment());
    return look;
}

void showPalette(mainwin::main &w, const pl::FontPalette &p)
{
    if (!p.set)
        return;
    if (kinds::SegmentedControl *styles = w.SegmentedControl1()) {
        styles->setSegmentSelected(0, p.bold);
        styles->setSegmentSelected(1, p.italic);
        styles->setSegmentSelected(2, p.underline);
    }
    setText(w.TextField6(), p.size);
    setText(w.rollovers(3), p.font);
    if (!p.align.isEmpty())
        setText(w.rollovers(0), p.align);
}

QString alignmentWord(const QString &galign)
{
    if (galign.compare(QLatin1String("Centre"), Qt::CaseInsensitive) == 0 ||
        galign.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Centre");
    if (galign.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Right");
    return QStringLiteral("Left");
}

QString scaleText(int gsize)
{
    if (gsize < -1)
        return QString::number(-qint64(gsize)) + QStringLiteral(" dots");
    if (gsize == -1)
        return QStringLiteral("1 dot");
    return QString::number(gsize) + QLatin1Char('%');
}

bool squareCode(const QString &spec)
{
    return spec.compare(QLatin1String("QRCode"), Qt::CaseInsensitive) == 0 ||
           spec.compare(QLatin1String("Datamatrix"), Qt::CaseInsensitive) == 0;
}

void fillKindPage(mainwin::main &w, int type)
{
    const pl::ElementEdit &el = pl::elementEdit();
    switch (type) {
    case 1: { // barcode
        setText(w.rollovers(0), alignmentWord(el.galign));
        setPage(w.PagePanel4(), 1);
        setText(w.rollovers(1), el.gspec);
        setText(w.rollovers(2), scaleText(el.gsize));
        show(w.picoptions(), false);
        setText(w.rollovers(6), el.ghum == QLatin1String("0") ? QStringLiteral("Hide Text") : QStringLiteral("Show Text"));
        show(w.fieldattributes(), true);
        const bool square = squareCode(el.gspec);
        if (square) {
            setText(w.Label18(7), QStringLiteral("Size"));
            setText(w.rollovers(6), el.ghum);
        }
        show(w.aligncanv(), !square);
        show(w.lblFldDat(), true);
        show(w.fieldLbl(), true);
        break;
    }
    case 2: // text
        setPage(w.PagePanel4(), 0);
        if (w.lblFldDat2())
            showPalette(w, pl::loadfontpallette(lookOf(w.lblFldDat2())));
        // The alignment chooser shows the text's own alignment: its styled
        // data's when that has one, else its line's.
        setText(w.rollovers(0), alignmentWord(pl::elementEdit().galign));
        show(w.aligncanv(), true);
        show(w.fieldattributes(), true);
        show(w.picoptions(), false);
        show(w.lblFldDat(), true);
        show(w.fieldLbl(), true);
        break;
    case 3: // line, rectangle, circle
    case 4:
    case 6: {
        show(w.cornerRadFld(), false);
        show(w.cornerRadLbl(), false);
        setPage(w.PagePanel4(), 2);
        show(w.fieldattributes(), false);
        const QString width = QString::number(el.glwid);
        setText(w.TextField5(), width);
        show(w.picoptions(), false);
        show(w.aligncanv(), false);
        setText(w.TextField2(), width);
        setText(w.rollovers(8), width);
        if (type == 4) {
            show(w.cornerRadFld(), true);
            show(w.cornerRadLbl(), true);
            setText(w.cornerRadFld(), QString::number(el.glrad));
        }
        break;
    }
    case 5: // picture
        show(w.popuphere(10), false);
        show(w.Label1(2), false);
        setText(w.Label11(0), QStringLiteral("Scaling Mode"));
        setPage(w.PagePanel4(), 4);
        show(w.aligncanv(), false);
        show(w.fieldattributes(), true);
        show(w.picoptions(), true);
        show(w.lblFldDat(), false);
        show(w.fieldLbl(), false);
        break;
    default:
        break;
    }
}

// The data-source controls for the source the data text names; true when
// the current-data copy is to be shown.
bool showDataSource(const label::Document &doc, mainwin::main &w, int type)
{
    datafronts::SourceContext ctx;
    ctx.itype = type;
    ctx.sourceKind = doc.source.label_type.value(0);
    ctx.singleFieldChooser = init::tagora == 1;
    for (const QStringList &row : doc.printFields.customFldLst)
        ctx.printNames << row.value(0);
    const QString text = w.lblFldDat() ? w.lblFldDat()->toPlainText() : QString();
    const datafronts::SourceView v = datafronts::recogniseSource(text, ctx);
    setPage(w.dataEntryPanel(), v.page);
    if (!v.source.isNull())
        setText(w.rollovers(10), v.source);
    if (v.page == 1) {
        setText(w.Label1(11), v.chooserCaption);
        setText(w.rollovers(11), v.chooserValue);
        const bool second = v.secondRow == datafronts::SourceView::Shown;
        show(w.Label1(12), second);
        show(w.popuphere(12), second);
        if (second) {
            setText(w.Label1(12), QStringLiteral("Field"));
            setText(w.rollovers(12), v.secondValue);
        }
    }
    if (!v.editorCaption.isNull())
        if (ButtonBox *editorButton = w.Box4(37))
            editorButton->setText(v.editorCaption);
    if (v.rewriteData && w.lblFldDat())
        w.lblFldDat()->setPlainText(v.shownData);
    return v.preview;
}

} // namespace

void loadproperties(int mode)
{
    if (!mainwin::exists())
        return;
    mainwin::main &w = mainwin::instance();
    pl::OpenLayout &layout = editorpage::pageLayout();
    pl::EditorState &ed = *layout.editor;
    // The controls' own change handlers write nothing while they are filled.
    const QScopedValueRollback filling(ed.inproperties, 1);
    show(w.Label13(6), false);
    show(w.lblFldDat2(), false);
    if (ed.cfield2 == -1) {
        setPage(w.PagePanel3(), 2);
        return;
    }
    const int type = ed.itype;
    // The panel shows the element selected in the editor's own layout.
    const label::Document &doc = layout.doc;
    const datafronts::Areas areas{w.lblFldDat(), w.lblFldDat1(), w.lblFldDat2(), {}, &ed};
    if (mode == 1 && (type == 1 || type == 2)) {
        // An element without data shows none, not the last element's.
        if (datafronts::gdataformat(doc, ed.selecteditem).isEmpty())
            for (QTextEdit *area : {static_cast<QTextEdit *>(w.lblFldDat()), static_cast<QTextEdit *>(w.lblFldDat2())})
                if (area)
                    area->clear();
        datafronts::processBack(doc, 2, areas);
    }
    show(w.popuphere(10), true);
    show(w.Label1(2), true);
    setText(w.Label11(0), QStringLiteral("Alignment"));
    bool preview = false;
    if (mode == 1) {
        fillKindPage(w, type);
        // The data text's source is recognised against the same layout the
        // data-text translations that filled the controls read.
        preview = showDataSource(doc, w, type);
    }
    const pl::ElementEdit &el = pl::elementEdit();
    setText(w.leftFld(), plain(el.ggx));
    setText(w.topFld(), plain(el.ggy));
    setText(w.widFld(), plain(el.ggw));
    for (CustomheiFld *h : {w.heiFld(), w.heiFld1()})
        if (h)
            h->setText(plain(el.ggh));
    setPage(w.PagePanel3(), 1);
    show(w.Label13(6), preview);
    show(w.lblFldDat2(), preview);
    // The data text in black, the caret at its start, and its styled copy.
    if (QTextEdit *data = w.lblFldDat()) {
        QTextCursor all(data->document());
        all.select(QTextCursor::Document);
        QTextCharFormat black;
        black.setForeground(Qt::black);
        all.mergeCharFormat(black);
        QTextCursor start(data->document());
        data->setTextCursor(start);
        if (QTextEdit *copy = w.lblFldDat2())
            copy->setHtml(data->toHtml());
    }
}

} // namespace app
