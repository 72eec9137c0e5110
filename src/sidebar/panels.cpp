#include "sidebar/panels.h"

#include "layout/datatext.h"
#include "layout/datatrans.h"
#include "layout/inspector.h"
#include "layout/rtf.h"
#include "layout/rtftextedit.h"
#include "sidebar/barcodepanel.h"
#include "sidebar/inspectorrows.h"
#include "sidebar/segments.h"
#include "state/numbertext.h"
#include "ui/uiservice.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"

#include <QCursor>
#include <QEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace sidebar {

namespace {

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;
using tablewin::LockAll;
using tablewin::LockBottom;
using tablewin::LockLeft;
using tablewin::LockRight;
using tablewin::LockTop;

const QColor kCaption(46, 46, 46);
const QColor kRule(200, 200, 200);

ControlRecord label(const char *name, const char *text, int l, int t, int w, int h, int size = 11)
{
    return control("Label", name).at(l, t, w, h).lock(LockLeft | LockTop).set("Text", text)
        .set("TextColor", kCaption).set("TextFont", "System").set("TextSize", size).set("Transparent", true);
}

ControlRecord field(const char *name, int l, int t, int w, int h)
{
    return control("TextField", name).at(l, t, w, h).lock(LockLeft | LockTop).set("Border", true)
        .set("TextFont", "System").set("TextSize", 11).set("BackColor", QColor(255, 255, 255))
        .set("TextColor", QColor(0, 0, 0));
}

ControlRecord rule(int l, int t, int w, int locks = LockLeft | LockRight | LockBottom)
{
    return control("Rectangle", "seperator").at(l, t, w, 1).lock(locks).set("FillColor", kRule).set("BorderWidth", 0);
}

ControlRecord popupButton(const char *name, const char *text, int l, int t, int w, int h)
{
    return control("ButtonBox", name).at(l, t, w, h).lock(LockLeft | LockTop | LockRight).set("text", text)
        .set("Popup", true).set("textFont", "System").set("textSize", 12).set("cornerWidth", 5)
        .set("cornerHeight", 5).set("borderWidth", 1);
}

QPoint mouse() { return QCursor::pos(); }

} // namespace

// ---- Transform ----

TransformSidebarContainer::TransformSidebarContainer(QWidget *parent)
    : Container(QStringLiteral("TransformSidebarContainer"), QSize(214, 177), parent)
{
    buildTable({
        label("posLbl", "Position", 10, 11, 50, 20),
        field("posXFld", 73, 10, 59, 22).set("CueText", "10"),
        field("posYFld", 150, 10, 59, 22).set("CueText", "10"),
        label("posXLbl", "Left", 73, 34, 59, 16).set("TextAlign", 2),
        label("posYLbl", "Top", 150, 33, 59, 16).set("TextAlign", 2),
        label("sizLbl", "Size", 10, 55, 50, 20),
        field("sizWFld", 73, 54, 59, 22).set("CueText", "10"),
        field("sizHFld", 150, 54, 59, 22).set("CueText", "10"),
        label("sizWLbl", "Width", 73, 78, 59, 16).set("TextAlign", 2),
        label("sizHLbl", "Height", 150, 77, 59, 16).set("TextAlign", 2),
        label("transLbl", "Rotation", 10, 131, 50, 20),
        control("Segments", "RotationSeg").at(72, 129, 131, 24).lock(LockLeft | LockTop | LockRight)
            .set("SegmentWidth", 32).set("Items", "0\n90\n180\n270"),
        rule(10, 176, 194),
    });
    const char *names[] = {"posXFld", "posYFld", "sizWFld", "sizHFld"};
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = single<kinds::TextField>(QString::fromLatin1(names[i]));
        connect(m_fields[i], &QLineEdit::textChanged, this, [this, i] { fieldEdited(i); });
        connect(m_fields[i], &kinds::TextField::LostFocus, this, [this, i] { fieldEdited(i); });
        connect(m_fields[i], &kinds::TextField::LostFocus, this, &TransformSidebarContainer::EditEnded);
        connect(m_fields[i], &QLineEdit::returnPressed, this, &TransformSidebarContainer::EditEnded);
        // Escape ends the edit as Return does: every key has already
        // committed, so the box shows what the element took, not the text
        // typed, while the focus stays.
        connect(m_fields[i], &kinds::TextField::KeyDown, this, [this](const QString &key, bool *) {
            if (key == QString(QChar(uicommon::key::Escape)))
                Q_EMIT EditEnded();
        });
    }
    setTabOrder(m_fields[0], m_fields[1]);
    setTabOrder(m_fields[1], m_fields[2]);
    setTabOrder(m_fields[2], m_fields[3]);
    m_rotation = single<Segments>(QStringLiteral("RotationSeg"));
    m_rotation->markOnly(0);
    connect(m_rotation, &Segments::Action, this, [this](int i) {
        if (changing)
            return;
        // A segmented control selects the segment clicked, as the user sees
        // at once; the turn it stands for goes out as the change.
        m_rotation->markOnly(i);
        changing = true;
        setItemRotation(i);
    });
}

void TransformSidebarContainer::fieldEdited(int which)
{
    if (changing)
        return;
    changing = true;
    const double v = parselabels::millimetresFromForm(m_fields[which]->text());
    switch (which) {
    case 0: setItemLeft(v); break;
    case 1: setItemTop(v); break;
    case 2: setItemWidth(v); break;
    default: setItemHeight(v); break;
    }
}

void TransformSidebarContainer::setLength(int which, double v)
{
    double *held[] = {&mItemLeft, &mItemTop, &mItemWidth, &mItemHeight};
    const char *names[] = {"Left", "Top", "Width", "Height"};
    const double floor = which < 2 ? 0 : 1;
    if (!std::isfinite(v) || v < floor)
        v = floor;
    *held[which] = v;
    if (changing) {
        Q_EMIT Changed(QString::fromLatin1(names[which]), v);
        changing = false;
        return;
    }
    changing = true;
    m_fields[which]->setText(parselabels::numberForm(v));
    changing = false;
}

void TransformSidebarContainer::setItemLeft(double v) { setLength(0, v); }
void TransformSidebarContainer::setItemTop(double v) { setLength(1, v); }
void TransformSidebarContainer::setItemWidth(double v) { setLength(2, v); }
void TransformSidebarContainer::setItemHeight(double v) { setLength(3, v); }

void TransformSidebarContainer::setItemRotation(int v)
{
    if (v == mItemRotation) {
        changing = false;
        return;
    }
    // No segment stands for a turn outside 0..3: it is not taken.
    if (v < 0 || v > 3) {
        changing = false;
        return;
    }
    mItemRotation = v;
    if (changing) {
        // The engine reports the turn it applied back (LoadRotation) while
        // it handles this change; that report is shown, as any load is.
        changing = false;
        Q_EMIT Changed(QStringLiteral("Rotation"), v);
        return;
    }
    changing = true;
    m_rotation->markOnly(v);
    changing = false;
}

void TransformSidebarContainer::commitFocused()
{
    for (int i = 0; i < 4; ++i)
        if (m_fields[i]->hasFocus())
            fieldEdited(i);
}

// ---- Line size ----

LineSizeSidebar::LineSizeSidebar(QWidget *parent) : Container(QStringLiteral("LineSizeSidebar"), QSize(300, 300), parent)
{
    buildTable({
        label("sizLabel", "Line Size", 20, 14, 134, 20),
        field("LineSizeFld", 20, 36, 260, 28).lock(LockLeft | LockTop | LockRight).set("TextSize", 0),
    });
    m_field = single<kinds::TextField>(QStringLiteral("LineSizeFld"));
    // Each key commits the text as it stands before the key; leaving the
    // field commits the last of it.
    connect(m_field, &kinds::TextField::KeyDown, this, [this](const QString &, bool *) { commit(); });
    connect(m_field, &kinds::TextField::LostFocus, this, &LineSizeSidebar::commit);
}

void LineSizeSidebar::commit()
{
    if (changing)
        return;
    changing = true;
    setLineSize(parselabels::numberFromForm(m_field->text()));
}

void LineSizeSidebar::commitFocused()
{
    if (m_field->hasFocus())
        commit();
}

void LineSizeSidebar::setLineSize(double v)
{
    mLineSize = std::isfinite(v) ? v : 0;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("LineSize"), mLineSize);
        changing = false;
        return;
    }
    changing = true;
    m_field->setText(parselabels::numberForm(mLineSize));
    changing = false;
}

// ---- Font ----

FontSidebarContainer::FontSidebarContainer(QWidget *parent)
    : Container(QStringLiteral("FontSidebarContainer"), QSize(214, 183), parent)
{
    buildTable({
        label("Label1", "Font", 10, 3, 194, 20).set("TextSize", 0),
        popupButton("fontButton", "System", 10, 31, 194, 28),
        control("PopupMenu", "fontSizePop").at(10, 71, 194, 20).lock(LockLeft | LockTop | LockRight),
        control("Segments", "fontStyle").at(8, 103, 190, 24).lock(LockLeft | LockTop).set("Toggles", true)
            .set("SegmentWidth", 63).set("Items", "B\nI\nU"),
        control("Segments", "fontAlign").at(8, 139, 190, 24).lock(LockLeft | LockTop)
            .set("SegmentWidth", 63).set("Items", "<left>\n<centre>\n<right>"),
        rule(10, 182, 194),
    });
    m_fontButton = single<ButtonBox>(QStringLiteral("fontButton"));
    m_sizePop = single<kinds::PopupMenu>(QStringLiteral("fontSizePop"));
    m_style = single<Segments>(QStringLiteral("fontStyle"));
    m_align = single<Segments>(QStringLiteral("fontAlign"));
    m_fontButton->textFont = QStringLiteral("System");
    m_sizePop->setEditable(true);
    m_sizePop->setCompleter(nullptr);
    // A size typed stays the box's text: it is not added to the list.
    m_sizePop->setInsertPolicy(QComboBox::NoInsert);
    // The small sizes labels are mostly set in, then the large ones.
    for (const char *s : {"6", "7", "8", "9", "10", "11", "12", "14", "15", "18", "20", "24", "25", "30", "35", "40",
                          "45", "50", "60", "72"})
        m_sizePop->addItem(QString::fromLatin1(s));
    m_sizePop->setCurrentIndex(m_sizePop->findText(QStringLiteral("12")));
    m_align->markOnly(0);
    connect(m_fontButton, &ButtonBox::MouseDown, this, &FontSidebarContainer::fontButton_MouseDown);
    // A size is applied once it is whole: typed, when Return is pressed or
    // the box is left; picked, when its row is chosen. Each key typed is
    // only the box's own text, so "10" never passes through a size 1, and
    // the focus stays in the box until the user moves it.
    connect(m_sizePop->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Return, or the box left for another control; not the window going
        // to the back or the box's list opening, after which the typing goes
        // on (a size typed is taken, or told about, once it is finished).
        const QWidget *back = window()->focusWidget();
        if (!m_sizePop->lineEdit()->hasFocus() && (back == m_sizePop || back == m_sizePop->lineEdit()))
            return;
        applySize(m_sizePop->currentText());
    });
    connect(m_sizePop, &QComboBox::activated, this, [this](int row) { applySize(m_sizePop->itemText(row)); });
    connect(m_style, &Segments::Action, this, [this](int i) {
        const bool on = m_style->isOn(i);
        takeTypedSize();
        guarded([&] {
            if (i == 0)
                setBold(on);
            else if (i == 1)
                setItalics(on);
            else if (i == 2)
                setUnderline(on);
        });
    });
    connect(m_align, &Segments::Action, this, [this](int i) {
        takeTypedSize();
        guarded([&] {
            SetAlignment(i);
            setAlignment(i);
        });
    });
}

void FontSidebarContainer::applySize(const QString &text)
{
    const int typed = numbertext::wholeNumber<int>(numbertext::leadingDecimal(text));
    // The styled text holds sizes up to its largest (1638 points) and
    // drops a size past what its half points can count: a larger size
    // typed is taken as that largest, so the element's size, its text's
    // size and the box agree, in the print and after the layout is opened
    // again. The user is told, or the text would come out smaller than
    // asked for with nothing to say why.
    const int largest = rtf::kLargestHalfPoints / 2;
    const int size = std::min(typed, largest);
    // No text is set in a size of 0 or less (the styled text keeps the
    // size it has, and the print with it): such a size is not taken, the
    // box shows the size the element keeps, not one it never prints, and
    // the user is told why the box went back.
    if (size <= 0) {
        const QString kept = QString::number(mFontSize);
        if (text.trimmed() == kept)
            return; // the box left as it was shown: nothing was typed
        m_sizePop->setEditText(kept);
        ui::service().message(text.trimmed().isEmpty()
                                  ? QStringLiteral("The font size box is empty. Type a whole number of points above "
                                                   "0; the text keeps its size of %1.")
                                        .arg(kept)
                                  : QStringLiteral("\"%1\" is not a font size. Type a whole number of points above "
                                                   "0; the text keeps its size of %2.")
                                        .arg(text.trimmed(), kept));
        return;
    }
    // A size is set in whole points: "7.5" or "9pt" typed, the box shows
    // the size the element takes and prints in, not the text typed.
    const QString whole = QString::number(size);
    if (m_sizePop->currentText() != whole)
        m_sizePop->setEditText(whole);
    // The size is taken before the box says anything: the box's own
    // leaving, as the message takes the focus, then finds it taken.
    if (size != mFontSize)
        guarded([&] { setFontSize(size); });
    if (typed > largest)
        ui::service().message(QStringLiteral("The largest font size is %1 points, so the text is set in %1 points.")
                                  .arg(largest));
}

void FontSidebarContainer::takeTypedSize()
{
    // A size typed into the box and not yet taken (no Return, the box not
    // left) is taken before another of the panel's controls acts: the style
    // and alignment buttons and the font menu leave the focus where it is
    // or hand it to the text only inside their own edit, so the typed size
    // would otherwise stay in the box, shown, while the element keeps the
    // size it had.
    if (changing || m_sizePop->currentText() == QString::number(mFontSize))
        return;
    applySize(m_sizePop->currentText());
}

void FontSidebarContainer::guarded(FunctionRef<void()> assign)
{
    if (changing)
        return;
    changing = true;
    assign();
    changing = false;
}

void FontSidebarContainer::showEvent(QShowEvent *e)
{
    Container::showEvent(e);
    if (m_centred)
        return;
    m_centred = true;
    for (Segments *s : {m_style, m_align})
        if (s->width() < width())
            s->move((width() - s->width()) / 2, s->y());
}

void FontSidebarContainer::SetAlignment(int a) { m_align->markOnly(a >= 0 && a <= 2 ? a : -1); }

// Showing a value sets changing around it, so a control that reports the
// change it is shown (the size box does) raises nothing.
#define HX_SHOW(stmt)                                                                                                  \
    do {                                                                                                               \
        changing = true;                                                                                               \
        stmt;                                                                                                          \
        changing = false;                                                                                              \
    } while (0)

void FontSidebarContainer::setAlignment(int v)
{
    mAlignment = v >= 0 && v <= 2 ? v : 0;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("FontAlign"), mAlignment);
        return;
    }
    HX_SHOW(SetAlignment(mAlignment));
}

void FontSidebarContainer::setBold(bool v)
{
    mBold = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("FontBold"), v);
        return;
    }
    HX_SHOW(m_style->setOn(0, v));
}

void FontSidebarContainer::setItalics(bool v)
{
    mItalics = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("FontItalic"), v);
        return;
    }
    HX_SHOW(m_style->setOn(1, v));
}

void FontSidebarContainer::setUnderline(bool v)
{
    mUnderline = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("FontUnderline"), v);
        return;
    }
    HX_SHOW(m_style->setOn(2, v));
}

void FontSidebarContainer::setFontName(const QString &v)
{
    mFontName = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("FontName"), v);
        return;
    }
    HX_SHOW({
        m_fontButton->setText(v);
        m_fontButton->textFont = v;
        m_fontButton->update();
    });
}

void FontSidebarContainer::setFontSize(int v)
{
    mFontSize = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("FontSize"), v);
        return;
    }
    HX_SHOW(m_sizePop->setEditText(QString::number(v)));
}

void FontSidebarContainer::fontButton_MouseDown()
{
    takeTypedSize();
    QMenu menu;
    for (const QString &family : QFontDatabase::families())
        if (!family.startsWith(QLatin1Char('@')))
            uicommon::addMenuRow(&menu, family);
    QAction *chosen = uicommon::runPopupMenu(&menu, mouse());
    if (!chosen)
        return;
    const QString name = uicommon::menuRowText(chosen);
    changing = true;
    m_fontButton->setText(name);
    m_fontButton->textFont = name;
    m_fontButton->update();
    setFontName(name);
    changing = false;
}

// ---- Text ----

TextSidebar::TextSidebar(QWidget *parent) : Container(QStringLiteral("TextSidebar"), QSize(328, 298), parent)
{
    buildTable({
        label("dataFieldLbl", "Current Data - Select to format", 10, 7, 308, 20).lock(LockLeft | LockTop | LockRight)
            .set("TextColor", QColor(0, 0, 0)),
        control("TextArea", "dataField").at(10, 35, 308, 80).lock(LockAll).set("Styled", true).set("Border", true)
            .set("ScrollbarVertical", true).set("TextFont", "System").set("BackColor", QColor(255, 255, 255)),
        rule(10, 127, 308),
        control("FontSidebarContainer", "FontSidebarContainer1").at(0, 127, 328, 171)
            .lock(LockLeft | LockRight | LockBottom),
    });
    m_field = single<kinds::TextArea>(QStringLiteral("dataField"));
    m_font = single<FontSidebarContainer>(QStringLiteral("FontSidebarContainer1"));
    m_field->setTabChangesFocus(true);
    m_field->setAcceptRichText(false);
    m_font->setAlignment(0);
    m_font->setBold(false);
    m_font->setItalics(false);
    m_font->setUnderline(false);
    m_font->setFontName(QString());
    m_font->setFontSize(0);
    connect(m_field, &QTextEdit::textChanged, this, &TextSidebar::textChanged);
    connect(m_field, &QTextEdit::selectionChanged, this, &TextSidebar::selectionChanged);
    connect(m_field, &QTextEdit::cursorPositionChanged, this, &TextSidebar::selectionChanged);
    connect(m_font, &Container::Changed, this, &TextSidebar::fontChanged);
    connect(m_field, &kinds::TextArea::LostFocus, this, &TextSidebar::editEnded);
}

void TextSidebar::editEnded()
{
    // The text goes into the element at each key, so a token still being
    // typed is no fault; once the user leaves the field (to another control,
    // or to save or print, which take the focus first) a token whose closing
    // brace is missing would print as broken text ("Today's Date}") where a
    // date or a field was meant: the user is told, and the text stays as
    // typed for them to mend.
    // The window going to the back, or a menu opening over it, takes the
    // focus only for a while: the field has it again on its return, and
    // the edit goes on.
    if (!m_edited || m_field->window()->focusWidget() == m_field)
        return;
    m_edited = false;
    if (parselabels::checksyntax(uicommon::typedText(m_field->document())) == 2)
        ui::service().message(parselabels::checkMessage(2));
}

QString TextSidebar::fieldRtf() const { return rtfedit::rtfOf(m_field->document()); }

void TextSidebar::setData(const QString &v)
{
    mData = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("Data"), v);
        return;
    }
    // Showing the text is no edit: the field's change report is not taken
    // as one (a selection would otherwise rewrite the element's data).
    m_edited = false;
    m_showing = true;
    // The field writes a plain text in the format at its caret, which is
    // still that of the element shown before: the caret's format is emptied
    // first, so a plain text carries no style of its own (the element's
    // font and size stand for it), and a font edit on it cannot write
    // another element's font, size or style into this element's data.
    m_field->setCurrentCharFormat(QTextCharFormat());
    if (datatrans::startsRtf(v))
        rtfedit::setRtf(m_field->document(), v);
    else
        m_field->setPlainText(v);
    m_showing = false;
    // The element's own font and size, shown just before its text: the
    // characters of a literal, or of text this editor wrote, carry none of
    // their own, and the caret moving through them must not blank the
    // font button or put a size of 0 in the size box.
    m_elementFont = m_font->FontName();
    m_elementSize = m_font->FontSize();
}

void TextSidebar::textChanged()
{
    if (m_showing || changing)
        return;
    m_edited = true;
    changing = true;
    setData(fieldRtf());
    changing = false;
    // The field's own undo and redo restyle its text with the caret where
    // it was, so no selection change follows: the font panel is shown the
    // caret's style again here, or it would keep showing the style undone.
    const bool bold = m_font->Bold(), italic = m_font->Italics(), underline = m_font->Underline();
    const int size = m_font->FontSize(), alignment = m_font->Alignment();
    const QString font = m_font->FontName();
    selectionChanged();
    followWholeTextsLook(bold, italic, underline, size, font, alignment);
}

// A font, size, style or alignment given to the whole text is written into
// the element's own fields as well (the font panel's change does both);
// when an edit in the field itself (its undo or redo, a run deleted) leaves
// the whole text in another look, those fields follow it, or the layout
// would keep the look undone for the readers that go by them. Only a look
// every character (every paragraph, for the alignment) shares is taken: the
// caret's place in a text of mixed looks says nothing about the element's.
void TextSidebar::followWholeTextsLook(bool bold, bool italic, bool underline, int size, const QString &font,
                                       int alignment)
{
    QList<QTextCharFormat> formats;
    QList<int> alignments;
    for (QTextBlock b = m_field->document()->begin(); b.isValid(); b = b.next()) {
        const Qt::Alignment a = b.blockFormat().alignment();
        alignments << (a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0);
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid() && it.fragment().length() > 0)
                formats << it.fragment().charFormat();
    }
    if (formats.isEmpty())
        return;
    auto shared = [&formats](auto valueOf) {
        for (const QTextCharFormat &f : formats)
            if (valueOf(f) != valueOf(formats.first()))
                return false;
        return true;
    };
    auto changed = [this](const char *name, const QVariant &value) {
        Q_EMIT Changed(QLatin1String(name), value);
    };
    const QTextCharFormat &first = formats.first();
    const int wholeSize = int(std::lround(first.fontPointSize()));
    if (m_font->FontSize() != size && wholeSize > 0 &&
        shared([](const QTextCharFormat &f) { return std::lround(f.fontPointSize()); })) {
        m_elementSize = wholeSize;
        changed("FontSize", wholeSize);
    }
    const QStringList families = first.fontFamilies().toStringList();
    if (m_font->FontName() != font && !families.isEmpty() &&
        shared([](const QTextCharFormat &f) { return f.fontFamilies().toStringList().value(0); })) {
        m_elementFont = families.first();
        changed("FontName", families.first());
    }
    if (m_font->Bold() != bold && shared([](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; }))
        changed("FontBold", first.fontWeight() >= QFont::Bold);
    if (m_font->Italics() != italic && shared([](const QTextCharFormat &f) { return f.fontItalic(); }))
        changed("FontItalic", first.fontItalic());
    if (m_font->Underline() != underline && shared([](const QTextCharFormat &f) { return f.fontUnderline(); }))
        changed("FontUnderline", first.fontUnderline());
    if (m_font->Alignment() != alignment && alignments.count(alignments.first()) == alignments.size())
        changed("FontAlign", alignments.first());
}

void TextSidebar::selectionChanged()
{
    if (setting || m_showing)
        return;
    const QTextCharFormat f = m_field->textCursor().charFormat();
    m_font->setBold(f.fontWeight() >= QFont::Bold);
    m_font->setItalics(f.fontItalic());
    m_font->setUnderline(f.fontUnderline());
    const int size = int(std::lround(f.fontPointSize()));
    m_font->setFontSize(size > 0 ? size : m_elementSize);
    const QStringList families = f.fontFamilies().toStringList();
    m_font->setFontName(families.isEmpty() ? m_elementFont : families.first());
    const Qt::Alignment a = m_field->textCursor().blockFormat().alignment();
    m_font->setAlignment(a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0);
}

void TextSidebar::fontChanged(const QString &name, const QVariant &value)
{
    setting = true;
    QTextCursor c = m_field->textCursor();
    int caret = -1;
    if (!c.hasSelection()) {
        caret = c.position();
        c.select(QTextCursor::Document);
    }
    QTextCharFormat f;
    bool block = false;
    Qt::Alignment align = Qt::AlignLeft;
    if (name.compare(QLatin1String("FontBold"), Qt::CaseInsensitive) == 0)
        f.setFontWeight(value.toBool() ? QFont::Bold : QFont::Normal);
    else if (name.compare(QLatin1String("FontItalic"), Qt::CaseInsensitive) == 0)
        f.setFontItalic(value.toBool());
    else if (name.compare(QLatin1String("FontUnderline"), Qt::CaseInsensitive) == 0)
        f.setFontUnderline(value.toBool());
    else if (name.compare(QLatin1String("FontSize"), Qt::CaseInsensitive) == 0) {
        if (value.toInt() > 0)
            f.setFontPointSize(value.toInt());
    } else if (name.compare(QLatin1String("FontName"), Qt::CaseInsensitive) == 0)
        f.setFontFamilies({value.toString()});
    else if (name.compare(QLatin1String("FontAlign"), Qt::CaseInsensitive) == 0) {
        block = true;
        const int a = value.toInt();
        align = a == 1 ? Qt::AlignHCenter : a == 2 ? Qt::AlignRight : Qt::AlignLeft;
    }
    // The restyling is one edit: its change reports come as one "Data".
    m_showing = true;
    if (block) {
        QTextBlockFormat bf;
        bf.setAlignment(align);
        c.mergeBlockFormat(bf);
    } else if (f.propertyCount() > 0) {
        c.mergeCharFormat(f);
    }
    m_showing = false;
    changing = true;
    setData(fieldRtf());
    changing = false;
    Q_EMIT Changed(name, value);
    if (caret >= 0) {
        QTextCursor back = m_field->textCursor();
        back.setPosition(qMin(caret, m_field->document()->characterCount() - 1));
        m_field->setTextCursor(back);
    } else {
        m_field->setTextCursor(c);
    }
    // The style and alignment buttons take no focus: the text goes on being
    // edited. A size is typed in its own box, which keeps the focus the user
    // gave it, so no key meant for the size reaches the selected text.
    if (name.compare(QLatin1String("FontSize"), Qt::CaseInsensitive) != 0)
        m_field->setFocus();
    setting = false;
}

// ---- Image scaling ----

QStringList ImageScalingSidebarContainer::modeNames()
{
    return {QStringLiteral("Aspect Fit"), QStringLiteral("Tile"),    QStringLiteral("Tile Horizontally"),
            QStringLiteral("Tile Vertically"), QStringLiteral("Stretch"), QStringLiteral("None")};
}

ImageScalingSidebarContainer::ImageScalingSidebarContainer(QWidget *parent)
    : Container(QStringLiteral("ImageScalingSidebarContainer"), QSize(214, 97), parent)
{
    buildTable({
        rule(10, 96, 194),
        label("Label1", "Image Scaling", 10, 3, 194, 20).lock(LockLeft | LockTop | LockRight).set("TextSize", 0),
        popupButton("scaleButton", "Aspect Fit", 10, 56, 194, 28),
        label("pathLbl1", "Scaling Mode", 10, 36, 194, 20).lock(LockLeft | LockTop | LockRight).set("Multiline", true),
    });
    m_button = single<ButtonBox>(QStringLiteral("scaleButton"));
    connect(m_button, &ButtonBox::MouseDown, this, &ImageScalingSidebarContainer::scaleButton_MouseDown);
}

void ImageScalingSidebarContainer::scaleButton_MouseDown()
{
    QMenu menu;
    for (const QString &m : modeNames())
        uicommon::addMenuRow(&menu, m);
    QAction *chosen = uicommon::runPopupMenu(&menu, mouse());
    if (!chosen)
        return;
    const QString caption = uicommon::menuRowText(chosen);
    changing = true;
    m_button->setText(caption);
    setScalingMode(int(modeNames().indexOf(caption)));
    changing = false;
}

void ImageScalingSidebarContainer::setScalingMode(int v)
{
    mScalingMode = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("ScalingMode"), v);
        return;
    }
    if (v >= 0 && v <= 5)
        m_button->setText(modeNames().at(v));
}

ImageSidebar::ImageSidebar(QWidget *parent) : Container(QStringLiteral("ImageSidebar"), QSize(328, 202), parent)
{
    buildTable({control("ImageScalingSidebarContainer", "ImageScalingSidebarContainer1").at(0, 0, 328, 97)
                    .lock(LockLeft | LockTop | LockRight)});
    m_scaling = single<ImageScalingSidebarContainer>(QStringLiteral("ImageScalingSidebarContainer1"));
    m_scaling->setScalingMode(0);
    relay(m_scaling);
}

// ---- Alignment and arrangement ----

AlignmentSidebarContainer::AlignmentSidebarContainer(QWidget *parent)
    : Container(QStringLiteral("AlignmentSidebarContainer"), QSize(214, 151), parent)
{
    auto picture = [](const char *name, int l, int t) {
        return control("ButtonBox", name).at(l, t, 92, 28).lock(LockLeft | LockTop).set("text", "")
            .set("cornerWidth", 5).set("cornerHeight", 5);
    };
    auto under = [](const char *name, const char *text, int l, int t) {
        return control("Label", name).at(l, t, 91, 20).lock(LockLeft | LockTop).set("Text", text)
            .set("TextFont", "System").set("TextSize", 11).set("Transparent", true);
    };
    buildTable({
        picture("BackwardsBtn", 9, 9), under("Label1", "Backwards", 9, 35),
        picture("ForwardsBtn", 112, 9), under("Label2", "Forwards", 112, 35),
        picture("BackBtn", 10, 61), under("Label3", "To Back", 10, 87),
        picture("FrontBtn", 113, 61), under("Label4", "To Front", 113, 87),
        popupButton("AlignButton", "Align", 9, 114, 92, 28).lock(LockLeft | LockTop),
        popupButton("DistributeBtn", "Distribute", 112, 114, 92, 28).lock(LockLeft | LockTop),
        rule(10, 150, 194),
    });
    m_align = single<ButtonBox>(QStringLiteral("AlignButton"));
    // The arrangement buttons show their pictures and no text; the
    // backwards pair and the forwards pair share one picture each.
    const std::pair<const char *, const char *> pictures[] = {{"BackwardsBtn", "move_backwards_Icon.png"},
                                                              {"ForwardsBtn", "move_forwards_Icon.png"},
                                                              {"BackBtn", "move_backwards_Icon.png"},
                                                              {"FrontBtn", "move_forwards_Icon.png"}};
    for (const auto &[name, file] : pictures)
        if (ButtonBox *b = single<ButtonBox>(QString::fromLatin1(name))) {
            b->buttonImage = inspectorPicture(QString::fromLatin1(file));
            b->hasImage = true;
            b->setFocusPolicy(Qt::NoFocus);
        }
}

ButtonBox *AlignmentSidebarContainer::button(const char *name) const
{
    return single<ButtonBox>(QString::fromLatin1(name));
}

void AlignmentSidebarContainer::AlignButton_MouseDown(int selected)
{
    QMenu menu;
    if (selected >= 2) {
        const std::pair<const char *, const char *> rows[] = {
            {"Left Edges", "align_left.png"},   {"Horizontal Centres", "align_horizontally.png"},
            {"Right Edges", "align_right.png"}, {"Top Edges", "align_top.png"},
            {"Vertical Centres", "align_vertically.png"}, {"Bottom Edges", "align_bottom.png"}};
        for (const auto &[caption, file] : rows) {
            QAction *a = uicommon::addMenuRow(&menu, QString::fromLatin1(caption));
            // Each picture stretched over the whole 16 by 16 icon.
            const QPixmap picture = inspectorPicture(QString::fromLatin1(file));
            if (a && !picture.isNull())
                a->setIcon(QIcon(picture.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        }
    }
    QMenu *canvas = menu.addMenu(QStringLiteral("To Canvas"));
    for (const char *c : {"Left", "Right", "Top", "Bottom", "Horizontal Centre", "Vertical Centre"})
        uicommon::addMenuRow(canvas, QString::fromLatin1(c));
    // The commands are offered and named; no element is moved by them.
    if (QAction *chosen = uicommon::runPopupMenu(&menu, mouse()))
        ui::msgbox(uicommon::menuRowText(chosen));
}

// ---- Item-specific host ----

ItemSpecificSidebarContainer::ItemSpecificSidebarContainer(QWidget *parent)
    : Container(QStringLiteral("ItemSpecificSidebarContainer"), QSize(328, 332), parent)
{
    buildTable({
        control("PagePanel", "Panel").at(0, 0, 328, 332).lock(LockAll).set("PanelCount", 4).set("Value", 0),
        control("TextSidebar", "TextSidebar1").in("Panel", 1).at(0, 0, 328, 332).lock(LockAll),
        control("ImageSidebar", "ImageSidebar1").in("Panel", 2).at(0, 0, 328, 332).lock(LockAll),
        control("BarcodeSidebar", "BarcodeSidebar1").in("Panel", 3).at(0, 0, 328, 332).lock(LockAll),
        control("LineSizeSidebar", "LineSizeSidebar1").in("Panel", 4).at(0, 0, 328, 332).lock(LockAll),
    });
    m_panel = single<kinds::PagePanel>(QStringLiteral("Panel"));
    m_text = single<sidebar::TextSidebar>(QStringLiteral("TextSidebar1"));
    m_image = single<sidebar::ImageSidebar>(QStringLiteral("ImageSidebar1"));
    m_barcode = single<sidebar::BarcodeSidebar>(QStringLiteral("BarcodeSidebar1"));
    m_line = single<sidebar::LineSizeSidebar>(QStringLiteral("LineSizeSidebar1"));
    m_line->setLineSize(0);
    for (Container *c : std::initializer_list<Container *>{m_text, m_image, m_barcode, m_line})
        relay(c);
}

void ItemSpecificSidebarContainer::TextSidebar() { m_panel->setValue(TextPage); }
void ItemSpecificSidebarContainer::ImageSidebar() { m_panel->setValue(ImagePage); }
void ItemSpecificSidebarContainer::BarcodeSidebar() { m_panel->setValue(BarcodePage); }
void ItemSpecificSidebarContainer::LineSizeSidebar() { m_panel->setValue(LineSizePage); }

} // namespace sidebar
