#include "uitable/kinds.h"
#include "state/yield.h"

#include <QSerialPortInfo>

#include <QApplication>
#include <QAuthenticator>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <memory>

#include "uitable/anchors.h"
#include "uicommon/dialogsupport.h"
#include "uicommon/uicommon.h"

namespace kinds {

QFont TextStyle::toFont() const
{
    QFont f = uicommon::font(font, size <= 0 ? 12 : size, bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

bool TextStyle::set(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("TextFont"))
        font = value.toString();
    else if (name == QLatin1String("TextSize"))
        size = value.toDouble();
    else if (name == QLatin1String("Bold"))
        bold = value.toBool();
    else if (name == QLatin1String("Italic"))
        italic = value.toBool();
    else if (name == QLatin1String("Underline"))
        underline = value.toBool();
    else
        return false;
    return true;
}

bool TextStyled::setTextStyleProperty(const QString &name, const QVariant &value)
{
    if (!m_style.set(name, value))
        return false;
    applyTextStyle();
    return true;
}

namespace {
int g_batchDepth = 0;
// The controls whose restyle a batch holds, with their widgets to tell
// whether they are still there at its end.
std::vector<std::pair<QPointer<QWidget>, TextStyled *>> &heldRestyles()
{
    static std::vector<std::pair<QPointer<QWidget>, TextStyled *>> held;
    return held;
}
} // namespace

TextStyled::Batch::Batch() { ++g_batchDepth; }

TextStyled::Batch::~Batch()
{
    if (--g_batchDepth > 0)
        return;
    std::vector<std::pair<QPointer<QWidget>, TextStyled *>> held;
    held.swap(heldRestyles());
    for (auto &[widget, styled] : held)
        if (widget) {
            styled->m_held = false;
            styled->applyTextStyle();
        }
}

bool TextStyled::restyleHeld()
{
    if (g_batchDepth == 0)
        return false;
    if (!m_held) {
        m_held = true;
        heldRestyles().emplace_back(QPointer<QWidget>(m_self), this);
    }
    return true;
}

void TextStyled::applyTextStyle()
{
    if (restyleHeld())
        return;
    m_self->setFont(m_style.toFont());
}

Qt::Alignment horizontalAlignment(int code)
{
    switch (code) {
    case 2:
        return Qt::AlignHCenter;
    case 3:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

namespace {
// The control's own colours while it is enabled. A disabled control draws
// its text halfway to its background, as the platform greys a control that
// takes no input: a field a window locks (the new-layout wizard's page size
// under one row) would otherwise look open, and what the user types would
// go to the field that kept the focus.
void setTextColours(QWidget *w, const QColor &text, const QColor *back)
{
    QPalette p = w->palette();
    if (back) {
        p.setColor(QPalette::Window, *back);
        p.setColor(QPalette::Base, *back);
    }
    const QColor ground = back ? *back : p.color(QPalette::Active, QPalette::Window);
    const QColor greyed = QColor::fromRgbF((text.redF() + ground.redF()) / 2, (text.greenF() + ground.greenF()) / 2,
                                           (text.blueF() + ground.blueF()) / 2, text.alphaF());
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Active, role, text);
        p.setColor(QPalette::Inactive, role, text);
        p.setColor(QPalette::Disabled, role, greyed);
    }
    w->setPalette(p);
}

// Offers a typed key to the field's KeyDown handlers (the editing shortcuts
// go straight to the field); true when a handler kept the key out.
template <class Field> bool keptByKeyDown(Field *field, QKeyEvent *e)
{
    return !uicommon::isEditShortcut(e) && uicommon::keptByKeyDown(field, e);
}

// Whether a key press is one character the line edit would only insert:
// its handling matches every key against some twenty standard editing keys
// first, each a look through the platform's bindings, which costs the most
// of a typed or scanned character; none of them is a printable character
// without Control, Alt or Meta. The rest is left to the line edit: a
// completer (it completes as the text grows), the password modes, a field
// or text running right to left and a selection (the line edit turns the
// field's direction to follow the text's, which a replaced selection can
// change), a character beyond Latin-1 or more than one.
bool insertedPlainly(const QLineEdit *field, const QKeyEvent *e)
{
    const Qt::KeyboardModifiers plain = Qt::ShiftModifier | Qt::KeypadModifier;
    if ((e->modifiers() & ~plain) || e->key() >= Qt::Key_Escape)
        return false;
    const QString typed = e->text();
    if (typed.size() != 1 || typed.at(0).unicode() >= 0x100 || !typed.at(0).isPrint())
        return false;
    return !field->isReadOnly() && !field->completer() && field->echoMode() == QLineEdit::Normal &&
        field->layoutDirection() == Qt::LeftToRight && !field->hasSelectedText() && !field->text().isRightToLeft();
}
} // namespace

// ---- Label --------------------------------------------------------------

Label::Label(QWidget *parent) : QLabel(parent), TextStyled(this)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    restyle();
}

void Label::setText(const QString &t)
{
    m_text = t;
    m_shown = commondialogs::linesForDisplay(t);
    setTextFormat(Qt::PlainText);
    if (QLabel::text() == m_shown)
        return;
    if (!isVisible() || !updatesEnabled()) {
        QLabel::setText(m_shown);
        return;
    }
    // The label takes the caption (its size hint and read-back follow at
    // once); its repaint waits for showChangedCaption. The caption before
    // the first change is what the screen shows, or what a repaint already
    // asked for will show.
    if (!m_changeWaits) {
        m_changeWaits = true;
        m_before = QLabel::text();
        QMetaObject::invokeMethod(this, &Label::showChangedCaption, Qt::QueuedConnection);
    }
    setAttribute(Qt::WA_UpdatesDisabled, true);
    QLabel::setText(m_shown);
    setAttribute(Qt::WA_UpdatesDisabled, false);
}

QString Label::columnsText(const QList<QStringList> &columns, const QFont &font, double scale)
{
    const QString size = font.pointSizeF() > 0 ? QString::number(font.pointSizeF() * scale, 'f', 2) + QStringLiteral("pt")
                                               : QString::number(std::max(1, int(font.pixelSize() * scale))) + QStringLiteral("px");
    const int gap = QFontMetrics(font).averageCharWidth() * 2;
    QString shown = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" style=\"font-size:%1\"><tr>").arg(size);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        QStringList lines;
        for (const QString &line : columns.at(c))
            lines << line.toHtmlEscaped();
        shown += QStringLiteral("<td valign=\"top\" style=\"white-space:pre; padding-right:%1px\">")
                     .arg(c + 1 < columns.size() ? gap : 0) +
                 lines.join(QStringLiteral("<br>")) + QStringLiteral("</td>");
    }
    return shown + QStringLiteral("</tr></table>");
}

void Label::setTextInColumns(const QString &t, const QList<QStringList> &columns, double scale)
{
    m_text = t;
    m_shown = columnsText(columns, font(), scale);
    setTextFormat(Qt::RichText);
    QLabel::setText(m_shown);
    update();
}

void Label::showChangedCaption()
{
    m_changeWaits = false;
    if (QLabel::text() != m_before)
        update(contentsRect());
    m_before.clear();
}

void Label::restyle()
{
    if (restyleHeld())
        return;
    setFont(m_style.toFont());
    setTextColours(this, m_textColor, &m_backColor);
    setAutoFillBackground(m_hasBackColor || !m_transparent);
    setAlignment(horizontalAlignment(m_align) | (wordWrap() ? Qt::AlignTop : Qt::AlignVCenter));
}

// The designs size one-line captions for a narrower face than the one this
// desktop maps it to, so a caption can be a few pixels wider than its box
// ("Warranty Expires" lost its first letter). Such a caption is drawn a
// little smaller, down to three quarters of its size, rather than cut; the
// label's font and text stay as set.
static double captionFitScale(const QFont &font, const QString &text, int room)
{
    if (room <= 0 || text.isEmpty() || text.contains(QLatin1Char('\n')))
        return 1.0;
    const int wide = QFontMetrics(font).horizontalAdvance(text);
    if (wide <= room)
        return 1.0;
    return std::max(0.75, double(room) / double(wide));
}

// The font a one-line caption is drawn in within its room: the label's own,
// else a little smaller (see above); *fits says whether the caption fits
// whole at that size.
static QFont captionFont(const QFont &font, const QString &text, int room, bool *fits)
{
    const double scale = captionFitScale(font, text, room);
    *fits = true;
    if (scale >= 1.0)
        return font;
    QFont smaller = font;
    if (smaller.pixelSize() > 0)
        smaller.setPixelSize(std::max(1, int(smaller.pixelSize() * scale)));
    else
        smaller.setPointSizeF(smaller.pointSizeF() * scale);
    // Shrinking by whole pixels can still leave a sliver over: step down
    // until the caption fits or the floor is reached.
    const int floorPx = QFontInfo(font).pixelSize() * 3 / 4;
    while (QFontMetrics(smaller).horizontalAdvance(text) > room && QFontInfo(smaller).pixelSize() > floorPx)
        smaller.setPixelSize(QFontInfo(smaller).pixelSize() - 1);
    *fits = QFontMetrics(smaller).horizontalAdvance(text) <= room;
    return smaller;
}

QRect Label::captionRoom() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

bool Label::captionCut() const
{
    if (wordWrap() || QLabel::text() != m_shown || m_shown.contains(QLatin1Char('\n')))
        return false;
    bool fits = true;
    captionFont(font(), m_shown, captionRoom().width(), &fits);
    return !fits;
}

// A label is repainted whenever anything beneath or beside it is, and its
// caption's measure was most of what it drew besides the text.
double Label::fitScale(int room)
{
    // A caption that needs no measure is answered at once and leaves the
    // kept ones be: a label cleared and filled again at each booking finds
    // its caption's measure still there.
    if (room <= 0 || m_shown.isEmpty() || m_shown.contains(QLatin1Char('\n')))
        return 1.0;
    for (const Fit &f : m_fits)
        if (f.room == room && f.text == m_shown && f.font == font())
            return f.scale;
    if (m_fits.size() >= 4)
        m_fits.erase(m_fits.begin());
    m_fits.push_back({font(), m_shown, room, captionFitScale(font(), m_shown, room)});
    return m_fits.back().scale;
}

void Label::paintEvent(QPaintEvent *e)
{
    const QRect room = captionRoom();
    const double scale = wordWrap() ? 1.0 : fitScale(room.width());
    if (scale >= 1.0 || QLabel::text() != m_shown) {
        QLabel::paintEvent(e);
        return;
    }
    bool fits = true;
    const QFont smaller = captionFont(font(), m_shown, room.width(), &fits);
    // A caption longer than even the smaller size holds shows its start,
    // which names the field, and ends in an ellipsis; the whole caption is
    // its tip (event()). Cut at the aligned edge it could not be read.
    const QString shown = fits ? m_shown : QFontMetrics(smaller).elidedText(m_shown, Qt::ElideRight, room.width());
    QPainter p(this);
    p.setFont(smaller);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(room, int(alignment()), shown);
}

bool Label::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty() && captionCut()) {
        QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), m_text, this);
        return true;
    }
    return QLabel::event(e);
}

void Label::setTextColor(const QColor &c) { m_textColor = c; restyle(); }
void Label::setTextAlignCode(int code) { m_align = code; restyle(); }
void Label::setMultiline(bool m) { setWordWrap(m); restyle(); }
void Label::setTransparent(bool t) { m_transparent = t; restyle(); }
void Label::setBackColor(const QColor &c) { m_backColor = c; restyle(); }
void Label::setHasBackColor(bool b) { m_hasBackColor = b; restyle(); }

bool Label::selectable() const { return textInteractionFlags().testFlag(Qt::TextSelectableByMouse); }
void Label::setSelectable(bool s)
{
    setTextInteractionFlags(s ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
}

void Label::mousePressEvent(QMouseEvent *e)
{
    bool accept = false;
    const QPoint p = e->position().toPoint();
    Q_EMIT MouseDown(p.x(), p.y(), &accept);
    m_tracking = accept;
    if (!accept)
        QLabel::mousePressEvent(e);
}

void Label::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_tracking) {
        m_tracking = false;
        const QPoint p = e->position().toPoint();
        Q_EMIT MouseUp(p.x(), p.y());
        return;
    }
    QLabel::mouseReleaseEvent(e);
}

void Label::enterEvent(QEnterEvent *e)
{
    Q_EMIT MouseEnter();
    QLabel::enterEvent(e);
}

void Label::leaveEvent(QEvent *e)
{
    Q_EMIT MouseExit();
    QLabel::leaveEvent(e);
}

// ---- Text field -----------------------------------------------------------

TextField::TextField(QWidget *parent) : QLineEdit(parent), TextStyled(this)
{
    connect(this, &QLineEdit::textChanged, this, [this] { Q_EMIT TextChange(); });
    restyle();
}

void TextField::setText(const QString &text)
{
    if (!m_keepsLook || hasFocus() || !isVisible() || !updatesEnabled()) {
        QLineEdit::setText(text);
        return;
    }
    // The field takes the text (its read-back and its signals follow at
    // once); its repaint waits for showChangedText. The look before the
    // first change is what the screen shows, or what a repaint already
    // asked for will show.
    if (!m_textChangeWaits) {
        m_textChangeWaits = true;
        m_lookBefore = textLook();
        QMetaObject::invokeMethod(this, &TextField::showChangedText, Qt::QueuedConnection);
    }
    setAttribute(Qt::WA_UpdatesDisabled, true);
    QLineEdit::setText(text);
    setAttribute(Qt::WA_UpdatesDisabled, false);
}

TextField::TextLook TextField::textLook() const
{
    return {displayText(), cursorPosition(), selectionStart(), selectedText().size()};
}

void TextField::showChangedText()
{
    m_textChangeWaits = false;
    if (!(textLook() == m_lookBefore))
        update();
    m_lookBefore = {};
}

void TextField::restyle()
{
    if (restyleHeld())
        return;
    setFont(m_style.toFont());
    setTextColours(this, m_textColor, &m_backColor);
    QLineEdit::setAlignment(horizontalAlignment(m_align) | Qt::AlignVCenter);
}

void TextField::setTextColor(const QColor &c) { m_textColor = c; restyle(); }
void TextField::setBackColor(const QColor &c) { m_backColor = c; restyle(); }
void TextField::setAlignmentCode(int code) { m_align = code; restyle(); }

void TextField::setLimitText(int n)
{
    m_limit = qMax(0, n);
    setMaxLength(m_limit > 0 ? m_limit : 32767);
}

void TextField::setUseFocusRing(bool b)
{
    m_focusRing = b;
    setAttribute(Qt::WA_MacShowFocusRect, b);
}

void TextField::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    Q_EMIT GotFocus();
}

void TextField::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    Q_EMIT LostFocus();
}

bool TextField::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // A character typed plainly, with Shift or on the keypad is the
        // field's own, not a window's shortcut, unless the field is read
        // only: the line edit says so after asking the platform's bindings
        // for some twenty editing keys, none of which is such a character
        // (each takes Control, Alt or Meta), and that asking cost more than
        // the rest of a scanned digit's handling.
        auto *k = static_cast<QKeyEvent *>(e);
        const Qt::KeyboardModifiers m = k->modifiers();
        if ((m == Qt::NoModifier || m == Qt::ShiftModifier || m == Qt::KeypadModifier) && k->key() < Qt::Key_Escape) {
            if (!isReadOnly())
                k->accept();
            return QWidget::event(e);
        }
        // Return, Enter, Tab and Escape on their own are none of those keys
        // either, and the line edit leaves them to the window's shortcuts
        // (the field's own handling of Return comes with the key press).
        const int key = k->key();
        if ((m == Qt::NoModifier || m == Qt::KeypadModifier) &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Escape))
            return QWidget::event(e);
    }
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && keptByKeyDown(this, k))
            return true;
    }
    return QLineEdit::event(e);
}

void TextField::keyPressEvent(QKeyEvent *e)
{
    if (keptByKeyDown(this, e))
        return;
    if (insertedPlainly(this, e)) {
        // As the line edit inserts it: its mask, length limit, validator,
        // undo step and textEdited all come with insert().
        insert(e->text());
        e->accept();
        // The line edit shows its cursor again and starts the blink afresh
        // after each key it takes, and once more at the key's release: the
        // release's handling does that part of the press too.
        QKeyEvent release(QEvent::KeyRelease, e->key(), e->modifiers(), e->text());
        QLineEdit::keyReleaseEvent(&release);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TextField::mousePressEvent(QMouseEvent *e)
{
    bool handled = false;
    const QPoint p = e->position().toPoint();
    Q_EMIT MouseDown(p.x(), p.y(), &handled);
    if (!handled)
        QLineEdit::mousePressEvent(e);
}

void TextField::mouseReleaseEvent(QMouseEvent *e)
{
    QLineEdit::mouseReleaseEvent(e);
    const QPoint p = e->position().toPoint();
    Q_EMIT MouseUp(p.x(), p.y());
}

// ---- Text area ------------------------------------------------------------

TextArea::TextArea(QWidget *parent) : QTextEdit(parent), TextStyled(this)
{
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, [this] { Q_EMIT TextChange(); });
    restyle();
}

void TextArea::restyle()
{
    if (restyleHeld())
        return;
    setFont(m_style.toFont());
    setTextColours(this, m_textColor, &m_backColor);
}

void TextArea::setTextColorProp(const QColor &c) { m_textColor = c; restyle(); }
void TextArea::setBackColor(const QColor &c) { m_backColor = c; restyle(); }

void TextArea::focusInEvent(QFocusEvent *e)
{
    QTextEdit::focusInEvent(e);
    Q_EMIT GotFocus();
}

void TextArea::focusOutEvent(QFocusEvent *e)
{
    QTextEdit::focusOutEvent(e);
    Q_EMIT LostFocus();
}

void TextArea::keyPressEvent(QKeyEvent *e)
{
    if (!keptByKeyDown(this, e))
        QTextEdit::keyPressEvent(e);
}

// ---- Rectangles -----------------------------------------------------------

Rectangle::Rectangle(QWidget *parent) : Canvas(parent) {}

void Rectangle::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    const QRect r = rect();
    g.fillRect(r, FillColor);
    const int bw = BorderWidth;
    if (bw > 0) {
        g.fillRect(QRect(0, 0, r.width(), bw), TopLeftColor);
        g.fillRect(QRect(0, 0, bw, r.height()), TopLeftColor);
        g.fillRect(QRect(0, r.height() - bw, r.width(), bw), BottomRightColor);
        g.fillRect(QRect(r.width() - bw, 0, bw, r.height()), BottomRightColor);
    }
    Q_EMIT Paint(&g);
}

RoundRectangle::RoundRectangle(QWidget *parent) : Rectangle(parent) {}

void RoundRectangle::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    uicommon::fillRoundRect(g, rect(), OvalWidth, OvalHeight, FillColor);
    if (BorderWidth > 0)
        uicommon::drawRoundRect(g, rect(), OvalWidth, OvalHeight, TopLeftColor, BorderWidth);
    Q_EMIT Paint(&g);
}

// ---- Pop-up arrow -----------------------------------------------------------

PopupArrow::PopupArrow(QWidget *parent) : Canvas(parent) {}

void PopupArrow::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const int w = width(), h = height();
    const int s = qMax(2, qMin(w, h) - 2);
    const QPointF c(w / 2.0, h / 2.0);
    QPolygonF tri;
    const double hs = s / 2.0;
    switch (Facing) {
    case 0: // right
        tri << QPointF(c.x() - hs / 2, c.y() - hs) << QPointF(c.x() - hs / 2, c.y() + hs) << QPointF(c.x() + hs / 2, c.y());
        break;
    case 1: // left
        tri << QPointF(c.x() + hs / 2, c.y() - hs) << QPointF(c.x() + hs / 2, c.y() + hs) << QPointF(c.x() - hs / 2, c.y());
        break;
    case 2: // up
        tri << QPointF(c.x() - hs, c.y() + hs / 2) << QPointF(c.x() + hs, c.y() + hs / 2) << QPointF(c.x(), c.y() - hs / 2);
        break;
    default: // down
        tri << QPointF(c.x() - hs, c.y() - hs / 2) << QPointF(c.x() + hs, c.y() - hs / 2) << QPointF(c.x(), c.y() + hs / 2);
        break;
    }
    g.setPen(Qt::NoPen);
    g.setBrush(ArrowColor);
    g.drawPolygon(tri);
    Q_EMIT Paint(&g);
}

// ---- Page panel -----------------------------------------------------------

PagePanel::PagePanel(QWidget *parent) : QStackedWidget(parent) {}

void PagePanel::setPanelCount(int n)
{
    while (count() < n) {
        auto *page = new QWidget(this);
        page->setObjectName(QStringLiteral("page%1").arg(count()));
        page->resize(size());
        addWidget(page);
    }
    while (count() > qMax(0, n)) {
        QWidget *w = widget(count() - 1);
        removeWidget(w);
        delete w;
    }
}

void PagePanel::setValue(int v)
{
    if (v < 0 || v >= count())
        return;
    Q_EMIT Showing(v);
    setCurrentIndex(v);
    Q_EMIT Change();
}

void PagePanel::resizeEvent(QResizeEvent *e)
{
    QStackedWidget::resizeEvent(e);
    // Only the page shown is laid out by the stack; the others take the
    // panel's size too, so that their controls follow it while hidden.
    for (int i = 0; i < count(); ++i) {
        widget(i)->resize(size());
        tablewin::anchors::followNow(widget(i));
    }
}

// ---- List box ---------------------------------------------------------------

namespace {
// Draws each cell through the list's CellBackgroundPaint and CellTextPaint
// first, so the owner can colour rows (overdue bookings) or draw cells
// itself.
class ListboxCellPainter : public QStyledItemDelegate {
public:
    explicit ListboxCellPainter(Listbox *list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A list that cannot scroll sideways never shows the part of a
        // column past its right edge (the report wizard's field list keeps
        // a hidden number column there behind a wide first one): the cell's
        // text is laid out, wrapped and elided in what shows of it, not cut
        // off by the edge part way through a word.
        QStyleOptionViewItem shown = option;
        if (m_list->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
            const int edge = m_list->viewport()->width() - 1;
            if (shown.rect.left() < edge && shown.rect.right() > edge)
                shown.rect.setRight(edge);
        }
        if (!m_list->cellPicturesKept() || !paintKept(painter, shown, index))
            paintCell(painter, shown, index);
    }

private:
    // What a kept cell's pixels follow from (the list's promise covers the
    // owner's drawing): its place, text, tag, size and state, the list's
    // font and palette, the background under it and the scale.
    struct PictureKey {
        int row, column;
        QString text;
        QVariant tag;
        QSize size;
        uint state, features;
        int alignment, elide, direction;
        qint64 palette;
        QFont font;
        QRgb background;
        qreal ratio;
        bool operator==(const PictureKey &o) const
        {
            return row == o.row && column == o.column && size == o.size && state == o.state &&
                   features == o.features && alignment == o.alignment && elide == o.elide &&
                   direction == o.direction && palette == o.palette && background == o.background &&
                   ratio == o.ratio && text == o.text && tag == o.tag && font == o.font;
        }
        friend size_t qHash(const PictureKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.row, k.column, k.text, k.size.width(), k.size.height(), k.state, k.palette);
        }
    };

    // Draws the cell from its kept picture, made first when there is none;
    // false (nothing drawn) when the cell cannot be copied as it would be
    // drawn: a cell being edited or with the focus frame, a painter turned,
    // scaled or see-through, a view whose background is not one colour.
    bool paintKept(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const QWidget *view = m_list->viewport();
        if (!painter->device() || painter->transform().type() > QTransform::TxTranslate || painter->opacity() < 1.0 ||
            painter->compositionMode() != QPainter::CompositionMode_SourceOver || !view->autoFillBackground() ||
            option.rect.isEmpty() || option.state.testAnyFlags(QStyle::State_HasFocus | QStyle::State_Editing))
            return false;
        const QBrush under = view->palette().brush(view->backgroundRole());
        if (under.style() != Qt::SolidPattern || !under.isOpaque())
            return false;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const qreal ratio = painter->device()->devicePixelRatio();
        PictureKey key{index.row(),
                       index.column(),
                       opt.text,
                       m_list->model()->index(index.row(), 0).data(Qt::UserRole),
                       opt.rect.size(),
                       uint(opt.state),
                       uint(opt.features),
                       int(opt.displayAlignment),
                       int(opt.textElideMode),
                       int(opt.direction),
                       opt.palette.cacheKey(),
                       opt.font,
                       under.color().rgba(),
                       ratio};
        auto it = m_pictures.constFind(key);
        if (it == m_pictures.constEnd()) {
            // A bound on what is kept, as for the laid-out texts.
            if (m_pictures.size() >= 4096)
                m_pictures.clear();
            QPixmap picture(opt.rect.size() * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(under.color());
            QPainter g(&picture);
            g.setFont(painter->font());
            g.setPen(painter->pen());
            g.setBrush(painter->brush());
            g.setRenderHints(painter->renderHints());
            // What the view drew under the cell (its row's alternate or
            // selected band), then the cell, at the picture's origin.
            QStyleOptionViewItem at = option;
            at.rect = QRect(QPoint(0, 0), option.rect.size());
            const QWidget *w = option.widget;
            (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_PanelItemViewRow, &at, &g, w);
            paintCell(&g, at, index);
            g.end();
            it = m_pictures.insert(key, picture);
        }
        painter->drawPixmap(option.rect.topLeft(), *it);
        return true;
    }

    void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QRect cell = opt.rect;
        const bool selected = opt.state.testFlag(QStyle::State_Selected);
        const QColor ink = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);

        bool background = false;
        bool text = false;
        QColor pen = ink;
        {
            // Each of the owner's paintings starts from the cell's state:
            // origin at its top left, clipped to it.
            painter->save();
            painter->translate(cell.topLeft());
            painter->setClipRect(QRect(QPoint(0, 0), cell.size()));
            painter->save();
            Q_EMIT m_list->CellBackgroundPaint(painter, index.row(), index.column(), &background);
            painter->restore();
            painter->setPen(ink);
            Q_EMIT m_list->CellTextPaint(painter, index.row(), index.column(), &text);
            pen = painter->pen().color();
            painter->restore();
        }
        // The owner drew the background and the text: the style has nothing
        // left to draw but a check box, an icon or the focus frame. Without
        // them it is not asked (its layout of an empty cell was most of the
        // cost of a cell past the owner's own drawing).
        if (background && text && !opt.features.testAnyFlags(QStyleOptionViewItem::HasCheckIndicator |
                                                              QStyleOptionViewItem::HasDecoration) &&
            !opt.state.testFlag(QStyle::State_HasFocus))
            return;
        // The owner's background stays: the list adds none of its own.
        if (background) {
            opt.backgroundBrush = Qt::NoBrush;
            opt.state &= ~QStyle::State_Selected;
            opt.features &= ~QStyleOptionViewItem::Alternate;
        }
        if (text)
            opt.text.clear();
        if (pen != ink) {
            opt.palette.setColor(QPalette::Text, pen);
            opt.palette.setColor(QPalette::HighlightedText, pen);
        }
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        if (!drawPlainCell(style, opt, painter))
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    }

private:
    // A cell whose text fits on one line, without check box, icon, focus
    // frame or editor, drawn as the style draws it: its item background, then
    // the text laid out once in the style's text margins, centred in the
    // cell's height as the style centres it. The style's own drawing lays the
    // text out three times (for the text's place among the cell's parts and
    // for eliding it), most of the cost of a long list's paint. False
    // (nothing drawn) for any other cell; the style draws that one.
    bool drawPlainCell(QStyle *style, const QStyleOptionViewItem &opt, QPainter *painter) const
    {
        if (opt.features.testAnyFlags(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration) ||
            opt.state.testAnyFlags(QStyle::State_HasFocus | QStyle::State_Editing))
            return false;
        static const QString breaks = QStringLiteral("\n\r\u2028\u2029");
        for (const QChar c : opt.text)
            if (breaks.contains(c))
                return false;
        const QWidget *w = opt.widget;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        painter->save();
        painter->setClipRect(opt.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);
        if (!opt.text.isEmpty()) {
            QPalette::ColorGroup group = opt.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal
                                                                                  : QPalette::Disabled;
            if (group == QPalette::Normal && !opt.state.testFlag(QStyle::State_Active))
                group = QPalette::Inactive;
            painter->setPen(opt.palette.color(
                group, opt.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
            const Laid &laid = laidOut(opt, textRect);
            laid.drawn->draw(painter, QPointF(textRect.x(), textRect.top() + laid.top));
        }
        painter->restore();
        return true;
    }

    // What decides how a cell's text is laid out in its text rectangle.
    struct LayoutKey {
        QString text;
        QFont font;
        QSize size;
        bool wrap;
        Qt::LayoutDirection direction;
        Qt::Alignment alignment;
        Qt::TextElideMode elide;
        bool operator==(const LayoutKey &o) const
        {
            return size == o.size && wrap == o.wrap && direction == o.direction && alignment == o.alignment &&
                   elide == o.elide && text == o.text && font == o.font;
        }
        friend size_t qHash(const LayoutKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.text, k.size.width(), k.size.height(), k.wrap, int(k.direction),
                              int(k.alignment), int(k.elide));
        }
    };
    // A cell's text as it is drawn: the lines (the text, or what of it the
    // cell's height and width leave, elided) and where they start below the
    // text rectangle's top.
    struct Laid {
        std::shared_ptr<QTextLayout> drawn;
        qreal top = 0;
    };

    // Lays the text out in lines of the width, one under the other, as the
    // style lays out an item's text. With a height, it stops at the line
    // after which no whole line more would fit; *lastShown is then that
    // line when text is left over for another (which is made, not placed),
    // else -1.
    static void layLines(QTextLayout &layout, int width, int height = -1, int *lastShown = nullptr)
    {
        if (lastShown)
            *lastShown = -1;
        qreal used = 0;
        layout.beginLayout();
        for (int i = 0;; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, used));
            used += line.height();
            if (height > 0 && lastShown && used + line.height() > height) {
                *lastShown = layout.createLine().isValid() ? i : -1;
                break;
            }
        }
        layout.endLayout();
    }

    // The cell's text laid out as the style lays it out and elides it, kept
    // from one paint to the next: a list repainted after each look-up shows
    // mostly the same texts, and the style lays each text out three times
    // at every paint (a text too wide for its cell, such as a date in a
    // narrow column, most of all). The style's rules: the lines that fit
    // the height (the text centred in it when it is centred, a line above
    // the rectangle skipped), the last line shown elided when more text
    // follows it or when it is wider than the cell, with the view's elide
    // mode.
    const Laid &laidOut(const QStyleOptionViewItem &opt, const QRect &textRect) const
    {
        LayoutKey key{opt.text,
                      opt.font,
                      textRect.size(),
                      opt.features.testFlag(QStyleOptionViewItem::WrapText),
                      opt.direction,
                      QStyle::visualAlignment(opt.direction, opt.displayAlignment),
                      opt.textElideMode};
        auto it = m_layouts.constFind(key);
        if (it != m_layouts.constEnd())
            return *it;
        // A bound on what is kept: a list scrolled through many rows starts
        // afresh rather than holding every text it ever showed.
        if (m_layouts.size() >= 4096)
            m_layouts.clear();
        QTextOption textOption;
        textOption.setWrapMode(key.wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(key.alignment);
        const int width = textRect.width();
        const int height = textRect.height();

        QTextLayout whole(opt.text, opt.font);
        whole.setTextOption(textOption);
        int lastShown = -1;
        const bool centred = opt.displayAlignment.testFlag(Qt::AlignVCenter);
        layLines(whole, width, centred ? height : -1, &lastShown);
        // Offsets from the text rectangle's top; its bottom is height - 1.
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                 whole.boundingRect().size().toSize(), QRect(QPoint(0, 0), textRect.size()));
        Laid laid;
        laid.top = placed.top();
        QString shown;
        qreal used = 0;
        const int lines = whole.lineCount();
        for (int i = 0; i < lines; ++i) {
            const QTextLine line = whole.lineAt(i);
            used += line.height();
            if (used + placed.top() <= 0) {
                laid.top += line.height();
                continue;
            }
            const bool tooWide = line.naturalTextWidth() > width;
            bool lastOne = lastShown == i;
            if (!tooWide && i + 1 < lines) {
                const int halfNext = int(used + whole.lineAt(i + 1).height() / 2);
                if (halfNext + placed.top() > height)
                    lastOne = true;
            }
            QString text = whole.text().mid(line.textStart(), line.textLength());
            if (tooWide || lastOne) {
                if (lastOne) {
                    if (text.endsWith(QChar::LineSeparator))
                        text.chop(1);
                    text += QChar(0x2026);
                }
                shown += QFontMetrics(opt.font).elidedText(text, opt.textElideMode, width);
                if (i < lines - 1 && !shown.endsWith(QChar::LineSeparator))
                    shown += QChar::LineSeparator;
            } else {
                shown += text;
            }
            if (used + placed.top() >= height - 1 || (lastShown >= 0 && lastShown == i))
                break;
        }
        laid.drawn = std::make_shared<QTextLayout>(shown, opt.font);
        laid.drawn->setTextOption(textOption);
        layLines(*laid.drawn, width);
        return *m_layouts.insert(key, std::move(laid));
    }

    Listbox *m_list;
    mutable QHash<LayoutKey, Laid> m_layouts;
    mutable QHash<PictureKey, QPixmap> m_pictures;
};

// The list's scroll bars. The list lays out its frame, view and bars
// several times at each fill and each emptying, as a bar comes or goes, and
// each layout asks each bar for its size, which the bar works out afresh
// from a style option made of its palette, font and state: most of what a
// layout costs. The size follows from the bar's style, orientation, font,
// direction, the screen's dots per inch and whether it is enabled, so it is
// kept while those stay.
class ListScrollBar final : public QScrollBar {
public:
    ListScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

    QSize sizeHint() const override
    {
        Inputs now;
        now.style = style();
        now.orientation = orientation();
        now.direction = layoutDirection();
        now.enabled = isEnabled();
        now.dpi = logicalDpiY();
        now.font = font();
        if (!m_kept || !(now == m_inputs)) {
            m_size = QScrollBar::sizeHint();
            m_inputs = std::move(now);
            m_kept = true;
        }
        return m_size;
    }

protected:
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::PolishRequest:
        case QEvent::Polish:
        case QEvent::ApplicationFontChange:
        case QEvent::ScreenChangeInternal:
            m_kept = false;
            break;
        default:
            break;
        }
        return QScrollBar::event(e);
    }

private:
    struct Inputs {
        const QStyle *style = nullptr;
        Qt::Orientation orientation = Qt::Vertical;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool enabled = true;
        int dpi = 0;
        QFont font;
        bool operator==(const Inputs &o) const
        {
            return style == o.style && orientation == o.orientation && direction == o.direction &&
                   enabled == o.enabled && dpi == o.dpi && font == o.font;
        }
    };
    mutable Inputs m_inputs;
    mutable QSize m_size;
    mutable bool m_kept = false;
};

// Gives the view bars that keep their sizes, connected to the view as the
// bars it was built with.
void keepScrollBarSizes(QAbstractItemView *view)
{
    auto *across = new ListScrollBar(Qt::Horizontal, view);
    auto *down = new ListScrollBar(Qt::Vertical, view);
    view->setHorizontalScrollBar(across);
    view->setVerticalScrollBar(down);
    // The view's own slots, protected: named as the view names them.
    QObject::connect(across, SIGNAL(actionTriggered(int)), view, SLOT(horizontalScrollbarAction(int)));
    QObject::connect(down, SIGNAL(actionTriggered(int)), view, SLOT(verticalScrollbarAction(int)));
    QObject::connect(across, SIGNAL(valueChanged(int)), view, SLOT(horizontalScrollbarValueChanged(int)));
    QObject::connect(down, SIGNAL(valueChanged(int)), view, SLOT(verticalScrollbarValueChanged(int)));
}

// The list's heading. Its size is worked out from every section's text in
// the heading's font (a text layout each), and the view asks for it at each
// layout of its geometry: the header itself forgets it whenever a section is
// resized, which a list whose last column stretches does at every fill, as
// its scroll bar comes and goes. The size follows from the sections' texts
// and fonts, the heading's font and style and whether it shows a sort
// indicator alone, so it is kept while those stay as they were.
class ListHeading final : public QHeaderView {
public:
    explicit ListHeading(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // As the table view sets up the heading it makes for itself.
        setSectionsClickable(true);
        setHighlightSections(true);
        // A heading is laid out as a scroll area of its own, with bars it
        // never shows but whose sizes each layout asks for.
        keepScrollBarSizes(this);
    }

    QSize sizeHint() const override
    {
        // The sections' texts and fonts are read from the model again only
        // once it has said that its headings changed: reading them was most
        // of the cost of each of the view's layouts, which ask several times
        // at each fill of the list.
        Shown shown;
        if (m_kept && m_headingsKnown && shownNow(shown) && shown == m_shown)
            return m_size;
        Inputs now;
        if (!inputs(now)) {
            m_headingsKnown = false;
            return QHeaderView::sizeHint();
        }
        if (!m_kept || !(now == m_inputs)) {
            m_inputs = std::move(now);
            m_size = QHeaderView::sizeHint();
            m_kept = true;
        }
        m_headingsKnown = shownNow(m_shown);
        return m_size;
    }

    void setModel(QAbstractItemModel *model) override
    {
        for (const QMetaObject::Connection &c : std::as_const(m_modelWatch))
            disconnect(c);
        m_modelWatch.clear();
        m_headingsKnown = false;
        QHeaderView::setModel(model);
        if (!model)
            return;
        const auto forget = [this] { m_headingsKnown = false; };
        m_modelWatch << connect(model, &QAbstractItemModel::headerDataChanged, this, forget)
                     << connect(model, &QAbstractItemModel::modelReset, this, forget)
                     << connect(model, &QAbstractItemModel::layoutChanged, this, forget)
                     << connect(model, &QAbstractItemModel::columnsInserted, this, forget)
                     << connect(model, &QAbstractItemModel::columnsRemoved, this, forget)
                     << connect(model, &QAbstractItemModel::columnsMoved, this, forget)
                     << connect(model, &QObject::destroyed, this, forget);
    }

protected:
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::PolishRequest:
        case QEvent::Polish:
        case QEvent::LocaleChange:
        case QEvent::ApplicationFontChange:
            m_kept = false;
            m_headingsKnown = false;
            break;
        default:
            break;
        }
        switch (e->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
        case QEvent::ApplicationFontChange:
        case QEvent::ScreenChangeInternal:
            keepMinimum();
            break;
        default:
            break;
        }
        return QHeaderView::event(e);
    }

private:
    // The smallest size of a section, when none was set, is worked out
    // from the heading's font and style at each ask, and each layout of the
    // list's sections asks it of every section (a few layouts at each fill,
    // as its scroll bar comes and goes). It is set here to the value the
    // heading works out, and worked out again when the font, the style or
    // the screen changes. A size the list set of its own (a column given
    // fewer pixels) is left as it is and no longer followed; so is the
    // worked-out size while a section is narrower than it (setting it would
    // widen that section).
    void keepMinimum()
    {
        if (m_ownMinimum)
            return;
        if (m_keptMinimum >= 0) {
            if (minimumSectionSize() != m_keptMinimum) {
                m_ownMinimum = true;
                return;
            }
            setMinimumSectionSize(-1);
            m_keptMinimum = -1;
        } else if (minimumSectionSize() != workedMinimum()) {
            // Set before the heading was first shown, or worked out in a
            // way this does not know: left to the heading.
            m_ownMinimum = true;
            return;
        }
        const int worked = minimumSectionSize();
        for (int i = 0; i < count(); ++i)
            if (!isSectionHidden(i) && sectionSize(i) < worked)
                return;
        setMinimumSectionSize(worked);
        m_keptMinimum = worked;
    }

    // The smallest size the heading works out when none is set.
    int workedMinimum() const
    {
        const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        return orientation() == Qt::Horizontal ? fontMetrics().maxWidth() + margin : fontMetrics().height() + margin;
    }

    int m_keptMinimum = -1;
    bool m_ownMinimum = false;

    // What the size follows from: the sections it is measured over (the
    // first and the last hundred shown, as QHeaderView measures them) with
    // their texts and fonts.
    struct Inputs {
        const QStyle *style = nullptr;
        QFont font;
        bool sortIndicator = false;
        int count = 0;
        QList<int> sections;
        QStringList texts;
        QVariantList fonts;
        bool operator==(const Inputs &o) const
        {
            return style == o.style && sortIndicator == o.sortIndicator && count == o.count &&
                   sections == o.sections && texts == o.texts && fonts == o.fonts && font == o.font;
        }
    };

    // False when a section's size cannot be told from these (a size or an
    // icon of its own given by the model): the header then measures anew.
    bool inputs(Inputs &in) const
    {
        const QAbstractItemModel *m = model();
        if (!m)
            return false;
        ensurePolished();
        in.style = style();
        in.font = font();
        in.sortIndicator = isSortIndicatorShown();
        in.count = count();
        const auto add = [&](int section) {
            if (m->headerData(section, orientation(), Qt::SizeHintRole).isValid() ||
                m->headerData(section, orientation(), Qt::DecorationRole).isValid())
                return false;
            in.sections << section;
            in.texts << m->headerData(section, orientation(), Qt::DisplayRole).toString();
            in.fonts << m->headerData(section, orientation(), Qt::FontRole);
            return true;
        };
        return measured(in.count, add);
    }

    // What the size follows from besides the sections' texts and fonts,
    // cheap to tell: the model, the heading's style and font, the sort
    // indicator and which sections are measured.
    struct Shown {
        const QAbstractItemModel *model = nullptr;
        const QStyle *style = nullptr;
        QFont font;
        bool sortIndicator = false;
        int count = 0;
        QList<int> sections;
        bool operator==(const Shown &o) const
        {
            return model == o.model && style == o.style && sortIndicator == o.sortIndicator && count == o.count &&
                   sections == o.sections && font == o.font;
        }
    };

    bool shownNow(Shown &in) const
    {
        in.model = model();
        if (!in.model)
            return false;
        ensurePolished();
        in.style = style();
        in.font = font();
        in.sortIndicator = isSortIndicatorShown();
        in.count = count();
        in.sections.clear();
        measured(in.count, [&in](int section) {
            in.sections << section;
            return true;
        });
        return true;
    }

    // Calls take with each section the header measures its size over, the
    // first and the last hundred shown, until take returns false; false
    // then.
    template <class Take> bool measured(int count, Take take) const
    {
        int i = 0;
        for (int checked = 0; checked < 100 && i < count; ++i) {
            if (isSectionHidden(i))
                continue;
            ++checked;
            if (!take(i))
                return false;
        }
        i = std::max(i, count - 100);
        for (int j = count - 1, checked = 0; j >= i && checked < 100; --j) {
            if (isSectionHidden(j))
                continue;
            ++checked;
            if (!take(j))
                return false;
        }
        return true;
    }

    mutable Inputs m_inputs;
    mutable QSize m_size;
    mutable bool m_kept = false;
    // Whether the sections' texts and fonts are as read into m_inputs (the
    // model has not said otherwise since), for the sections m_shown names.
    mutable bool m_headingsKnown = false;
    mutable Shown m_shown;
    QList<QMetaObject::Connection> m_modelWatch;
};

} // namespace

Listbox::Listbox(QWidget *parent) : QTableWidget(parent), TextStyled(this)
{
    setHorizontalHeader(new ListHeading(this));
    keepScrollBarSizes(this);
    // A column whose heading was never given shows a blank heading: the
    // table underneath would number it ("1", "2"...), which a list such as
    // the batch's missing ids, made with its heading row and no heading
    // texts, would show the user as if they meant something.
    connect(model(), &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int c = first; c <= last; ++c)
            if (!horizontalHeaderItem(c))
                setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    });
    setColumnCount(1);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the window's next control, as in every other
    // control: a table would walk it cell by cell, moving the selection with
    // each press and never letting the focus out. A cell being edited still
    // hands Tab on to the next cell through its editor.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setShowGrid(false);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int prev, int) {
        if (row != prev)
            Q_EMIT Change();
    });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this] { Q_EMIT DoubleClick(); });
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int column) { headingPressed(column); });
    // The heading turns its own arrow as the click ends, after the press
    // has sorted the rows: the arrow is set back to the order the rows are
    // in, else a second click on the same heading would sort them the same
    // way again under an arrow pointing the other way.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this] {
        if (sortsByHeading())
            showSortIndicator();
    });
    setItemDelegate(new ListboxCellPainter(this));
}

Listbox::BarsLayout Listbox::barsLayout() const
{
    BarsLayout l;
    const QScrollBar *across = horizontalScrollBar();
    const QScrollBar *down = verticalScrollBar();
    const QMargins margins = viewportMargins();
    l.numbers = {int(horizontalScrollBarPolicy()), int(verticalScrollBarPolicy()), across->minimum(),
                 across->maximum(), down->minimum(), down->maximum(), margins.left(), margins.top(),
                 margins.right(), margins.bottom(), int(layoutDirection()), int(sizeAdjustPolicy()), frameStyle()};
    const QWidget *corner = cornerWidget();
    l.places = {rect(), frameRect(), QRect(QPoint(), across->sizeHint()), QRect(QPoint(), down->sizeHint()),
                viewport()->geometry(), horizontalHeader()->geometry(), verticalHeader()->geometry(),
                corner ? corner->geometry() : QRect()};
    l.objects = {style(), across->style(), down->style(), corner};
    for (const QWidget *w : {static_cast<const QWidget *>(across), static_cast<const QWidget *>(down)}) {
        const QWidget *holder = w->parentWidget();
        l.places << (holder ? holder->geometry() : QRect());
        l.numbers << int(holder && !holder->isHidden());
    }
    for (const QWidget *w : {static_cast<const QWidget *>(horizontalHeader()),
                             static_cast<const QWidget *>(verticalHeader()), corner})
        l.numbers << int(w && !w->isHidden());
    return l;
}

bool Listbox::event(QEvent *e)
{
    // The scroll area lays out its bars, view and corner when one of its
    // bars' ranges changes (a call queued to it) and again when asked (a
    // layout request), and a bar it shows or hides asks it once more. As the
    // list fills or empties and its scroll bar comes or goes, that last ask
    // finds everything as the layout just before left it, and laying out
    // again resizes nothing: it is left out when the layout's inputs and
    // what it gave (barsLayout) are as a layout that showed or hid a bar
    // left them.
    if (e->type() == QEvent::MetaCall) {
        const auto shown = [this] {
            const QWidget *across = horizontalScrollBar()->parentWidget();
            const QWidget *down = verticalScrollBar()->parentWidget();
            return std::pair(across && !across->isHidden(), down && !down->isHidden());
        };
        const auto before = shown();
        const bool result = QTableWidget::event(e);
        // Only the area's layout shows or hides its bars' holders.
        if (shown() != before)
            m_barsLaidOut = barsLayout();
        return result;
    }
    if (e->type() == QEvent::LayoutRequest && m_barsLaidOut) {
        const bool same = *m_barsLaidOut == barsLayout();
        m_barsLaidOut.reset();
        if (same)
            return QFrame::event(e);
    }
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && keptByKeyDown(this, k))
            return true;
    }
    if (e->type() == QEvent::Paint && m_cellPictures) {
        // The list draws only its frame and the corner between its scroll
        // bars; its view, heading and scroll bars draw the rest. Asked to
        // repaint only where they lie (a scroll bar shown or hidden), it has
        // nothing of its own to draw there. Each part asked for mostly lies
        // within one child (the bar's own place): that is told from the
        // children's rectangles alone, without working out the list's own
        // region, which is made only for a part that spans children.
        const QRegion &asked = static_cast<QPaintEvent *>(e)->region();
        const QObjectList &kids = children();
        const auto withinAChild = [&kids](const QRect &part) {
            return std::any_of(kids.begin(), kids.end(), [&part](const QObject *child) {
                return child->isWidgetType() && static_cast<const QWidget *>(child)->isVisible() &&
                       static_cast<const QWidget *>(child)->geometry().contains(part);
            });
        };
        if (std::all_of(asked.begin(), asked.end(), withinAChild))
            return true;
        QRegion own(rect());
        for (const QObject *child : kids)
            if (child->isWidgetType() && static_cast<const QWidget *>(child)->isVisible())
                own -= static_cast<const QWidget *>(child)->geometry();
        if (!own.intersects(asked))
            return true;
    }
    return QTableWidget::event(e);
}

void Listbox::keyPressEvent(QKeyEvent *e)
{
    if (!keptByKeyDown(this, e))
        QTableWidget::keyPressEvent(e);
}

void Listbox::headingPressed(int column)
{
    bool handled = false;
    Q_EMIT HeaderPressed(column, &handled);
    if (handled || !sortsByHeading())
        return;
    makeAll();
    const Qt::SortOrder order =
        m_sortColumn == column && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    m_sortOrder = order;
    showSortIndicator();
    sortItems(column, order);
    // A note under the rows stays under them, not sorted in among them.
    for (int row = 0; row < rowCount() - 1; ++row) {
        const QTableWidgetItem *first = item(row, 0);
        if (!first || first->data(Qt::UserRole) != footTag())
            continue;
        QList<QTableWidgetItem *> cells;
        for (int c = 0; c < columnCount(); ++c)
            cells << takeItem(row, c);
        removeRow(row);
        const int last = rowCount();
        insertRow(last);
        for (int c = 0; c < cells.size(); ++c)
            if (cells.at(c))
                setItem(last, c, cells.at(c));
        break;
    }
}

QVariant Listbox::footTag() { return QVariant(QStringLiteral("\x1f" "foot")); }

void Listbox::showSortIndicator()
{
    QHeaderView *h = horizontalHeader();
    h->setSortIndicatorShown(m_sortColumn >= 0);
    if (m_sortColumn >= 0)
        h->setSortIndicator(m_sortColumn, m_sortOrder);
}

void Listbox::forgetSort()
{
    if (!sortsByHeading() || m_sortColumn < 0)
        return;
    m_sortColumn = -1;
    showSortIndicator();
}

bool Listbox::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool opened = QTableWidget::edit(index, trigger, event);
    if (opened)
        m_edited = index;
    return opened;
}

bool Listbox::commitOpenEdit()
{
    if (state() != QAbstractItemView::EditingState || !m_edited.isValid())
        return false;
    QWidget *editor = indexWidget(m_edited);
    if (!editor)
        return false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool Listbox::hasHeading() const { return !horizontalHeader()->isHidden(); }
void Listbox::setHasHeading(bool b) { horizontalHeader()->setVisible(b); }

void Listbox::setInitialValue(const QString &v)
{
    m_initial = v;
    QStringList rows = v.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::KeepEmptyParts);
    if (!v.isEmpty() && hasHeading() && !rows.isEmpty()) {
        const QStringList heads = rows.takeFirst().split(QLatin1Char('\t'));
        if (heads.size() > columnCount())
            setColumnCount(static_cast<int>(heads.size()));
        setHorizontalHeaderLabels(heads);
    }
    DeleteAllRows();
    if (v.isEmpty())
        return;
    for (const QString &r : rows)
        AddRow(r.split(QLatin1Char('\t')));
}

void Listbox::setColumnWidths(const QString &w)
{
    m_widths = w;
    applyWidths();
}

void Listbox::applyWidths()
{
    const QStringList parts = m_widths.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int total = viewport()->width() > 0 ? viewport()->width() : width();
    for (int c = 0; c < parts.size() && c < columnCount(); ++c) {
        const QString p = parts.at(c).trimmed();
        int px = 0;
        if (p.endsWith(QLatin1Char('%')))
            px = static_cast<int>(total * p.chopped(1).toDouble() / 100.0);
        else if (p == QLatin1String("*"))
            continue;
        else
            px = p.toInt();
        // The header would widen a narrower column to its own minimum: a
        // column given 0 (a hidden number beside a caption) would show.
        if (px < horizontalHeader()->minimumSectionSize())
            horizontalHeader()->setMinimumSectionSize(std::max(px, 0));
        setColumnWidth(c, px);
    }
}

void Listbox::widenColumnFor(int column, const QString &widest)
{
    if (column < 0 || column >= columnCount())
        return;
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int need = QFontMetrics(font()).horizontalAdvance(widest) + 2 * margin + 1;
    if (columnWidth(column) < need)
        setColumnWidth(column, need);
}

int Listbox::defaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }
void Listbox::setDefaultRowHeight(int h)
{
    if (h > 0)
        verticalHeader()->setDefaultSectionSize(h);
}

void Listbox::fitWholeRows()
{
    int room = height() - 2 * frameWidth();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        room -= horizontalScrollBar()->sizeHint().height();
    if (hasHeading())
        room -= horizontalHeader()->sizeHint().height();
    const int now = defaultRowHeight();
    const int need = fontMetrics().height() + 2;
    if (room <= 0 || now <= 0)
        return;
    // Of the two counts of rows nearest the height the rows have now, the
    // one that leaves the fewer spare pixels under the last row (a spare
    // pixel shows as a sliver of the next row).
    int best = 0;
    for (int rows : {room / now, room / now + 1}) {
        if (rows < 1 || room / rows < need)
            continue;
        if (best == 0 || room % rows < room % best)
            best = rows;
    }
    if (best == 0)
        best = std::max(1, room / need);
    setDefaultRowHeight(room / best);
}

void Listbox::setListIndex(int row)
{
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        setCurrentCell(-1, -1);
        return;
    }
    setCurrentCell(row, 0);
    selectRow(row);
}

void Listbox::AddRow(const QStringList &cells)
{
    makeAll();
    const int row = rowCount();
    insertRow(row);
    if (cells.size() > columnCount())
        setColumnCount(static_cast<int>(cells.size()));
    for (int c = 0; c < cells.size(); ++c)
        setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

void Listbox::DeleteAllRows()
{
    // The cells a source made are kept aside, unshown, until the next fill
    // shows whether they come back (the list emptied after each booking is
    // filled again at the next look-up, mostly with the same rows): they are
    // put back rather than made again. The view is told of the rows' going
    // below, not of each cell taken.
    std::vector<std::unique_ptr<QTableWidgetItem>> emptied;
    if (m_source && m_sourceColumns > 0 && !m_edited.isValid()) {
        const int rows = std::min(rowCount(), int(m_made.size()));
        emptied.resize(std::size_t(rows) * std::size_t(m_sourceColumns));
        const QSignalBlocker quiet(model());
        for (int r = 0; r < rows; ++r)
            if (m_made[std::size_t(r)])
                for (int c = 0; c < m_sourceColumns; ++c)
                    emptied[std::size_t(r) * std::size_t(m_sourceColumns) + std::size_t(c)].reset(takeItem(r, c));
    }
    const int columns = m_sourceColumns;
    dropSource();
    forgetSort();
    setRowCount(0);
    layOutNow();
    m_emptied = std::move(emptied);
    m_emptiedColumns = columns;
}

QTableWidgetItem *Listbox::emptiedCell(int row, int column, const QString &text, const QVariant &tag) const
{
    if (m_emptiedColumns != m_sourceColumns || column >= m_emptiedColumns)
        return nullptr;
    const std::size_t at = std::size_t(row) * std::size_t(m_emptiedColumns) + std::size_t(column);
    if (at >= m_emptied.size() || !m_emptied[at])
        return nullptr;
    static const Qt::ItemFlags made = QTableWidgetItem().flags();
    const QTableWidgetItem *it = m_emptied[at].get();
    // A cell a source made holds its text and its row's tag alone: the
    // list's own setters (setCell, setRowTag) make every row and forget the
    // source first, so no emptied cell was given a look of its own.
    if (it->flags() != made || it->text() != text || it->data(Qt::UserRole) != tag)
        return nullptr;
    return m_emptied[at].release();
}

QString Listbox::Cell(int row, int column) const
{
    makeRows(row, row + 1);
    const QTableWidgetItem *it = item(row, column);
    return it ? it->text() : QString();
}

void Listbox::SetRows(int columns, const RowBlock &rows)
{
    // Sorting as the rows arrive would move each placed cell; the order is
    // kept as given and sorted once afterwards if the list sorts itself.
    dropSource();
    forgetSort();
    const bool sorting = isSortingEnabled();
    setSortingEnabled(false);
    setRowCount(0);
    const int count = int(rows.cells.size());
    columns = std::max(columns, 0);
    if (columns > columnCount())
        setColumnCount(columns);
    setRowCount(count);
    {
        // Each cell placed would otherwise tell the view and every other
        // listener of the model on its own, most of the cost of a long list;
        // the rows were announced above and the cells are told of once below.
        const QSignalBlocker quiet(model());
        for (int r = 0; r < count; ++r)
            for (int c = 0; c < columns; ++c) {
                auto *it = new QTableWidgetItem(rows.cells.at(r).value(c));
                if (c == 0 && r < rows.tags.size())
                    it->setData(Qt::UserRole, rows.tags.at(r));
                setItem(r, c, it);
            }
    }
    if (count > 0 && columns > 0)
        Q_EMIT model()->dataChanged(model()->index(0, 0), model()->index(count - 1, columns - 1));
    setSortingEnabled(sorting);
    layOutNow();
}
void Listbox::SetRowsOnDemand(int count, int columns, RowSource source)
{
    // A list that sorts itself moves each row as it is made: it gets every
    // row at once.
    if (isSortingEnabled() || !source) {
        SetRows(columns, source ? source(0, count) : RowBlock());
        return;
    }
    count = std::max(count, 0);
    columns = std::max(columns, 0);
    // The rows it shows already (the same user looked up again, nothing
    // booked since): the list keeps its cells, its scroll bar and its
    // layout, and nothing of it is repainted.
    if (keepsSameRows(count, columns, source)) {
        m_source = std::move(source);
        return;
    }
    dropSource();
    forgetSort();
    setRowCount(0);
    if (columns > columnCount())
        setColumnCount(columns);
    setRowCount(count);
    if (count == 0 || columns == 0) {
        m_emptied.clear();
        return;
    }
    m_source = std::move(source);
    m_sourceColumns = columns;
    m_made.assign(std::size_t(count), false);
    layOutNow();
    // The look-up reads the rows the list shows, no more.
    makeShown();
    // What did not come back goes.
    m_emptied.clear();
}

bool Listbox::keepsSameRows(int count, int columns, const RowSource &source) const
{
    // Only a list as a fresh fill leaves it: on top, nothing chosen, no
    // cell being edited; and rows made by a source of the same shape.
    if (!m_source || count == 0 || rowCount() != count || m_sourceColumns != columns ||
        int(m_made.size()) != count || verticalScrollBar()->value() != 0 || horizontalScrollBar()->value() != 0 ||
        (selectionModel() && selectionModel()->hasSelection()) || currentIndex().isValid() || m_edited.isValid())
        return false;
    // Every row made so far, read again from the new source a run of made
    // rows at a time, must read as it shows.
    for (int from = 0; from < count;) {
        if (!m_made[std::size_t(from)]) {
            ++from;
            continue;
        }
        int to = from;
        while (to < count && m_made[std::size_t(to)])
            ++to;
        const RowBlock block = source(from, to);
        for (int r = from; r < to; ++r) {
            const qsizetype at = r - from;
            const bool given = at < block.cells.size();
            for (int c = 0; c < columns; ++c) {
                const QTableWidgetItem *it = item(r, c);
                if (!given) {
                    if (it)
                        return false;
                    continue;
                }
                if (!it || it->text() != block.cells.at(at).value(c))
                    return false;
            }
            if (given) {
                const QVariant tag = at < block.tags.size() && block.tags.at(at).isValid() ? block.tags.at(at) : QVariant();
                if (item(r, 0)->data(Qt::UserRole) != tag)
                    return false;
            }
        }
        from = to;
    }
    return true;
}

void Listbox::layOutNow()
{
    // The view lays out changed rows on a timer of its own, which runs after
    // the window has been painted and repaints the whole list once more with
    // the same rows: laid out here, the list is painted once.
    executeDelayedItemsLayout();
}

void Listbox::dropSource()
{
    m_source = nullptr;
    m_made.clear();
}

void Listbox::makeRows(int from, int to, bool ahead) const
{
    if (!m_source)
        return;
    // The rows in view are made as they come into view; a row read on its
    // own (Cell, RowTag) brings a few after it, so reading the rows one by
    // one does not ask the source for each.
    constexpr int kBlock = 32;
    const int rows = int(m_made.size());
    if (ahead) {
        from = from / kBlock * kBlock;
        to = (std::max(to, from + 1) + kBlock - 1) / kBlock * kBlock;
    }
    from = std::max(0, from);
    to = std::min(rows, to);
    while (from < to && m_made[std::size_t(from)])
        ++from;
    while (to > from && m_made[std::size_t(to - 1)])
        --to;
    if (from >= to)
        return;
    auto *self = const_cast<Listbox *>(this);
    const RowBlock block = m_source(from, to);
    // The rows are the view's already; their cells are told of once below,
    // not each as it is placed.
    {
        const QSignalBlocker quiet(self->model());
        for (int r = from; r < to; ++r) {
            if (m_made[std::size_t(r)])
                continue;
            m_made[std::size_t(r)] = true;
            const qsizetype at = r - from;
            if (at >= block.cells.size())
                continue;
            const QStringList &cells = block.cells.at(at);
            for (int c = 0; c < m_sourceColumns; ++c) {
                const QString text = cells.value(c);
                const QVariant tag =
                    c == 0 && at < block.tags.size() && block.tags.at(at).isValid() ? block.tags.at(at) : QVariant();
                QTableWidgetItem *it = emptiedCell(r, c, text, tag);
                if (!it) {
                    it = new QTableWidgetItem(text);
                    if (tag.isValid())
                        it->setData(Qt::UserRole, tag);
                }
                self->setItem(r, c, it);
            }
        }
    }
    Q_EMIT self->model()->dataChanged(model()->index(from, 0), model()->index(to - 1, m_sourceColumns - 1));
}

void Listbox::makeShown() const
{
    if (!m_source || rowCount() == 0)
        return;
    const int first = std::max(0, rowAt(0));
    const int last = rowAt(std::max(0, viewport()->height() - 1));
    makeRows(first, last < 0 ? std::min(rowCount(), first + 64) : last + 1, false);
}

void Listbox::makeAll()
{
    if (!m_source)
        return;
    makeRows(0, rowCount());
    dropSource();
}

bool Listbox::viewLook(ViewLook &look) const
{
    const QWidget *view = viewport();
    if (state() != NoState || m_edited.isValid() || currentIndex().isValid() ||
        (selectionModel() && selectionModel()->hasSelection()) || view->underMouse() || !view->autoFillBackground() ||
        rowCount() == 0)
        return false;
    for (const QObject *child : view->children())
        if (child->isWidgetType() && static_cast<const QWidget *>(child)->isVisibleTo(view))
            return false;
    const int firstRow = rowAt(0);
    const int firstColumn = columnAt(0);
    if (firstRow < 0 || firstColumn < 0)
        return false;
    int lastRow = rowAt(view->height() - 1);
    int lastColumn = columnAt(view->width() - 1);
    if (lastRow < 0)
        lastRow = rowCount() - 1;
    if (lastColumn < 0)
        lastColumn = columnCount() - 1;
    look.size = view->size();
    look.palette = palette().cacheKey();
    look.viewPalette = view->palette().cacheKey();
    look.font = font();
    look.style = style();
    look.flags = int(isEnabled()) | int(isActiveWindow()) << 1 | int(hasFocus()) << 2 | int(isRightToLeft()) << 3 |
                 int(showGrid()) << 4 | int(alternatingRowColors()) << 5 | int(wordWrap()) << 6 |
                 int(gridStyle()) << 7 | int(textElideMode()) << 12;
    // The first row and column in view as well as their places: a row's
    // tint follows from its number.
    look.places.reserve(2 * (lastRow - firstRow + lastColumn - firstColumn + 3));
    look.places << firstRow << firstColumn;
    for (int c = firstColumn; c <= lastColumn; ++c)
        look.places << columnViewportPosition(c) << columnWidth(c);
    for (int r = firstRow; r <= lastRow; ++r)
        look.places << rowViewportPosition(r) << rowHeight(r);
    look.texts.reserve((lastRow - firstRow + 1) * (lastColumn - firstColumn + 1));
    int written = 0;
    for (int r = firstRow; r <= lastRow; ++r) {
        if (isRowHidden(r))
            return false;
        const QTableWidgetItem *first = item(r, 0);
        look.tags << (first ? first->data(Qt::UserRole) : QVariant());
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const QTableWidgetItem *it = item(r, c);
            if (!it) {
                look.texts << QString();
                continue;
            }
            if (!it->flags().testFlag(Qt::ItemIsEnabled))
                return false;
            for (const int role : {Qt::DecorationRole, Qt::FontRole, Qt::TextAlignmentRole, Qt::BackgroundRole,
                                   Qt::ForegroundRole, Qt::CheckStateRole})
                if (it->data(role).isValid())
                    return false;
            look.texts << it->text();
            if (!look.texts.constLast().isEmpty())
                ++written;
        }
    }
    // A view of a few cells is drawn about as fast as its picture is copied.
    return written >= 8;
}

void Listbox::paintEvent(QPaintEvent *e)
{
    // The rows scrolled or grown into view get their cells before they are
    // drawn.
    makeShown();
    // The list emptied after each booking and filled again at the next
    // look-up shows the rows it showed before: the view is copied from its
    // picture as it was painted then, not drawn cell by cell again.
    // A look is only noted the first time it is painted whole (the rows
    // after a new booking show once); its picture is taken when it comes
    // back.
    ViewLook look;
    const bool pictured = m_cellPictures && viewLook(look);
    auto kept = m_viewPictures.end();
    if (pictured)
        kept = std::find_if(m_viewPictures.begin(), m_viewPictures.end(),
                            [&look](const auto &seen) { return seen.first == look; });
    if (kept != m_viewPictures.end() && !kept->second.isNull()) {
        QPainter painter(viewport());
        painter.drawImage(QPoint(0, 0), kept->second);
        return;
    }
    QTableWidget::paintEvent(e);
    if (!pictured || !(QRegion(viewport()->rect()) - e->region()).isEmpty())
        return;
    if (kept == m_viewPictures.end()) {
        if (m_viewPictures.size() >= 8)
            m_viewPictures.erase(m_viewPictures.begin());
        m_viewPictures.emplace_back(std::move(look), QImage());
        return;
    }
    // The view painted whole: its pixels as they are now in the window's
    // backing store, where nothing else has drawn over them yet.
    QPainter painter(viewport());
    const QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    const QTransform to = painter.deviceTransform();
    if (!device || device->devType() != QInternal::Image || to.type() > QTransform::TxTranslate)
        return;
    const auto *image = static_cast<const QImage *>(device);
    const QRect at(QPoint(qRound(to.dx()), qRound(to.dy())), viewport()->size());
    if (image->devicePixelRatio() != 1.0 || !image->rect().contains(at))
        return;
    kept->second = image->copy(at);
}

void Listbox::setCell(int row, int column, const QString &text)
{
    makeAll();
    if (row < 0 || row >= rowCount() || column < 0)
        return;
    if (column >= columnCount())
        setColumnCount(column + 1);
    QTableWidgetItem *it = item(row, column);
    if (!it)
        setItem(row, column, new QTableWidgetItem(text));
    else
        it->setText(text);
}

QVariant Listbox::RowTag(int row) const
{
    makeRows(row, row + 1);
    const QTableWidgetItem *it = item(row, 0);
    return it ? it->data(Qt::UserRole) : QVariant();
}

void Listbox::setRowTag(int row, const QVariant &tag)
{
    makeAll();
    if (row < 0 || row >= rowCount())
        return;
    QTableWidgetItem *it = item(row, 0);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, 0, it);
    }
    it->setData(Qt::UserRole, tag);
}

// ---- Pop-up menu ------------------------------------------------------------

PopupMenu::PopupMenu(QWidget *parent) : QComboBox(parent), TextStyled(this)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_setting)
            Q_EMIT Change();
    });
}

void PopupMenu::setListIndex(int i)
{
    if (i < -1 || i >= count())
        i = -1;
    m_setting = true;
    setCurrentIndex(i);
    m_setting = false;
    Q_EMIT Change();
}

void PopupMenu::setInitialValue(const QString &v)
{
    m_initial = v;
    clear();
    if (!v.isEmpty())
        addItems(v.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
}


// ---- Check box --------------------------------------------------------------

CheckBox::CheckBox(QWidget *parent) : QCheckBox(parent), TextStyled(this)
{
    connect(this, &QCheckBox::toggled, this, [this] { Q_EMIT Action(); });
}


// ---- Radio button -------------------------------------------------------------

RadioButton::RadioButton(QWidget *parent) : QRadioButton(parent), TextStyled(this)
{
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Q_EMIT Action();
    });
}

// ---- Scroll bar -------------------------------------------------------------

ScrollBar::ScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    connect(this, &QScrollBar::valueChanged, this, [this] { Q_EMIT ValueChanged(); });
}

void ScrollBar::orientFromSize()
{
    setOrientation(width() > height() ? Qt::Horizontal : Qt::Vertical);
}

void ScrollBar::resizeEvent(QResizeEvent *e)
{
    orientFromSize();
    QScrollBar::resizeEvent(e);
}

// ---- Segmented control -----------------------------------------------------

SegmentedControl::SegmentedControl(QWidget *parent) : Canvas(parent) {}

void SegmentedControl::setItems(const QString &items)
{
    m_items = items.isEmpty() ? QStringList() : items.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    m_on = QList<bool>(m_items.size(), false);
    update();
}

void SegmentedControl::setSelectionType(int type)
{
    m_many = type == 1;
    update();
}

bool SegmentedControl::segmentSelected(int i) const
{
    if (i < 0 || i >= m_items.size())
        return false;
    return m_many ? m_on.value(i) : i == m_selected;
}

void SegmentedControl::setSegmentSelected(int i, bool on)
{
    if (i < 0 || i >= m_items.size())
        return;
    if (m_many)
        m_on[i] = on;
    else if (on)
        m_selected = i;
    else if (m_selected == i)
        m_selected = -1;
    update();
}

void SegmentedControl::setSelected(int i)
{
    m_selected = (i >= 0 && i < m_items.size()) ? i : -1;
    update();
}

int SegmentedControl::segmentAt(int x) const
{
    if (m_items.isEmpty() || width() <= 0)
        return -1;
    const int i = static_cast<int>(static_cast<qint64>(x) * m_items.size() / width());
    return (i >= 0 && i < m_items.size()) ? i : -1;
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    const int n = static_cast<int>(m_items.size());
    if (n == 0)
        return;
    const QColor border(138, 138, 138);
    for (int i = 0; i < n; ++i) {
        const int x0 = i * width() / n, x1 = (i + 1) * width() / n;
        const QRect r(x0, 0, x1 - x0, height());
        const bool on = segmentSelected(i);
        g.fillRect(r, on ? QColor(120, 120, 120) : QColor(250, 250, 250));
        g.setPen(on ? Qt::white : Qt::black);
        g.setFont(uicommon::font(QStringLiteral("System"), 11));
        g.drawText(r, Qt::AlignCenter, m_items.at(i));
        uicommon::drawRect(g, r, border);
    }
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent *e)
{
    const int i = segmentAt(static_cast<int>(e->position().x()));
    if (i >= 0) {
        if (m_many)
            setSegmentSelected(i, !segmentSelected(i));
        else
            setSelected(i);
        Q_EMIT Action(i);
    }
}

// ---- Separator ---------------------------------------------------------------

Separator::Separator(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
}

void Separator::resizeEvent(QResizeEvent *e)
{
    setFrameShape(width() >= height() ? QFrame::HLine : QFrame::VLine);
    QFrame::resizeEvent(e);
}

// ---- Embedded container -----------------------------------------------------

ContainerControl::ContainerControl(QWidget *parent) : QWidget(parent) {}

void ContainerControl::setBackColor(const QColor &c)
{
    m_back = c;
    update();
}

void ContainerControl::setHasBackColor(bool b)
{
    m_hasBack = b;
    update();
}

void ContainerControl::paintEvent(QPaintEvent *)
{
    if (m_hasBack) {
        QPainter g(this);
        g.fillRect(rect(), m_back);
    }
}

// ---- Timer ------------------------------------------------------------------

Timer::Timer(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_mode == 1) {
            m_mode = 0;
            m_timer.stop();
        }
        Q_EMIT Action();
    });
}

void Timer::setMode(int m)
{
    m_mode = (m == 1 || m == 2) ? m : 0;
    restart();
}

void Timer::setPeriod(int ms)
{
    m_period = qMax(0, ms);
    restart();
}

void Timer::restart()
{
    m_timer.stop();
    if (m_mode == 0)
        return;
    m_timer.setSingleShot(m_mode == 1);
    m_timer.start(m_period);
}

// ---- TCP socket ----------------------------------------------------------------

TCPSocket::TCPSocket(QObject *parent) : QTcpSocket(parent)
{
    connect(this, &QTcpSocket::connected, this, [this] { Q_EMIT Connected(); });
    connect(this, &QTcpSocket::readyRead, this, [this] { Q_EMIT DataAvailable(); });
    connect(this, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        Q_EMIT Error(static_cast<int>(e));
    });
}

void TCPSocket::Connect()
{
    if (Address.trimmed().isEmpty() || Port <= 0)
        return;
    connectToHost(Address.trimmed(), static_cast<quint16>(Port));
}

// ---- Socket server -----------------------------------------------------------

namespace {
// Hands each accepted descriptor to its owner before any socket wraps it, so
// the handler's own socket object can take the connection over.
class DescriptorServer : public QTcpServer {
public:
    DescriptorServer(std::function<void(qintptr)> take, QObject *parent)
        : QTcpServer(parent), m_take(std::move(take))
    {
    }

protected:
    void incomingConnection(qintptr fd) override { m_take(fd); }

private:
    std::function<void(qintptr)> m_take;
};

void dropDescriptor(qintptr fd)
{
    QTcpSocket s;
    if (s.setSocketDescriptor(fd))
        s.abort();
}
} // namespace

ServerSocket::ServerSocket(QObject *parent) : QObject(parent) {}

ServerSocket::~ServerSocket() { StopListening(); }

bool ServerSocket::Listen()
{
    StopListening();
    m_error.clear();
    if (Port <= 0 || Port > 65535) {
        m_error = QStringLiteral("invalid port");
        Q_EMIT Error(-1);
        return false;
    }
    m_server = new DescriptorServer([this](qintptr fd) { take(fd); }, this);
    const QHostAddress addr =
        Address.trimmed().isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(Address.trimmed());
    if (addr.isNull() || !m_server->listen(addr, static_cast<quint16>(Port))) {
        m_error = addr.isNull() ? QStringLiteral("invalid address") : m_server->errorString();
        delete m_server;
        m_server = nullptr;
        Q_EMIT Error(-2);
        return false;
    }
    return true;
}

void ServerSocket::StopListening()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool ServerSocket::IsListening() const { return m_server && m_server->isListening(); }

int ServerSocket::ActiveConnections() const
{
    int n = 0;
    for (const auto &c : m_connections)
        if (c && c->state() != QAbstractSocket::UnconnectedState)
            ++n;
    return n;
}

void ServerSocket::take(qintptr fd)
{
    m_connections.removeIf([](const QPointer<QTcpSocket> &p) { return p.isNull(); });
    if (ActiveConnections() >= MaximumSocketsConnected) {
        dropDescriptor(fd);
        return;
    }
    QTcpSocket *taker = nullptr;
    Q_EMIT AddSocket(&taker);
    if (!taker || !taker->setSocketDescriptor(fd)) {
        dropDescriptor(fd);
        return;
    }
    m_connections.append(taker);
}

// ---- HTTP client -------------------------------------------------------------

HTTPSocket::HTTPSocket(QObject *parent) : QObject(parent) {}

HTTPSocket::~HTTPSocket() = default;

QNetworkReply *HTTPSocket::start(const QString &url)
{
    if (!m_net) {
        m_net = new QNetworkAccessManager(this);
        connect(m_net, &QNetworkAccessManager::authenticationRequired, this,
                [this](QNetworkReply *, QAuthenticator *auth) {
                    QString name, password;
                    bool accept = false;
                    Q_EMIT AuthenticationRequired(auth->realm(), &name, &password, &accept);
                    if (accept) {
                        auth->setUser(name);
                        auth->setPassword(password);
                    }
                });
    }
    if (!httpProxyAddress.trimmed().isEmpty() && httpProxyPort > 0)
        m_net->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, httpProxyAddress.trimmed(),
                                      static_cast<quint16>(httpProxyPort)));
    else
        m_net->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest req{QUrl(url)};
    req.setTransferTimeout(60000);
    m_status = 0;
    return m_net->get(req);
}

void HTTPSocket::Get(const QString &url)
{
    QNetworkReply *reply = start(url);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError && m_status == 0) {
            Q_EMIT Error(-static_cast<int>(reply->error()));
            return;
        }
        QString headers;
        for (const auto &h : reply->rawHeaderPairs())
            headers += QString::fromLatin1(h.first) + QStringLiteral(": ") + QString::fromLatin1(h.second) +
                       QLatin1Char('\n');
        Q_EMIT PageReceived(url, m_status, headers, reply->readAll());
    });
}

QByteArray HTTPSocket::Get(const QString &url, int timeoutSecs)
{
    QNetworkReply *reply = start(url);
    // Only this reply is let through while the page is waited for.
    const yielding::Allow own(reply);
    yielding::waitUntil([reply] { return reply->isFinished(); }, qMax(1, timeoutSecs) * 1000);
    QByteArray body;
    if (reply->isFinished()) {
        m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError || m_status != 0)
            body = reply->readAll();
        else
            Q_EMIT Error(-static_cast<int>(reply->error()));
    } else {
        reply->abort();
        Q_EMIT Error(-static_cast<int>(QNetworkReply::TimeoutError));
    }
    reply->deleteLater();
    return body;
}

// ---- SMTP client ---------------------------------------------------------------

SMTPSocket::SMTPSocket(QObject *parent) : QObject(parent) {}

// ---- Serial port -----------------------------------------------------------------

namespace {
class SystemSerialPorts : public SerialPorts {
public:
    QStringList portNames() override
    {
        QStringList names;
        for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts())
            names << p.portName();
        return names;
    }
};
} // namespace

wiring::Slot<SerialPorts> &serialPorts()
{
    return wiring::slotOf<SerialPorts, SystemSerialPorts, "kinds::SerialPorts">();
}

Serial::Serial(QObject *parent) : QSerialPort(parent)
{
    connect(this, &QSerialPort::readyRead, this, [this] { Q_EMIT DataAvailable(); });
    setBaudCode(m_baud);
    setBitsCode(m_bits);
    setParityCode(m_parity);
    setStopCode(m_stop);
}

int Serial::baudForCode(int code)
{
    static const int rates[] = {300,   600,   1200,  1800,  2400,  3600,  4800,   7200,
                                9600,  14400, 19200, 28800, 38400, 57600, 115200, 230400};
    if (code < 0 || code >= int(std::size(rates)))
        return 9600;
    return rates[code];
}

void Serial::setBaudCode(int c)
{
    m_baud = c;
    setBaudRate(baudForCode(c));
}

void Serial::setBitsCode(int c)
{
    m_bits = qBound(0, c, 3);
    setDataBits(static_cast<QSerialPort::DataBits>(5 + m_bits));
}

void Serial::setParityCode(int c)
{
    m_parity = qBound(0, c, 2);
    setParity(m_parity == 1 ? QSerialPort::OddParity : m_parity == 2 ? QSerialPort::EvenParity : QSerialPort::NoParity);
}

void Serial::setStopCode(int c)
{
    m_stop = qBound(0, c, 2);
    setStopBits(m_stop == 1 ? QSerialPort::OneAndHalfStop : m_stop == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
}

void Serial::setXon(bool b) { m_xon = b; applyFlow(); }
void Serial::setCts(bool b) { m_cts = b; applyFlow(); }

void Serial::setDtr(bool b)
{
    m_dtr = b;
    if (isOpen())
        setDataTerminalReady(b);
}

void Serial::applyFlow()
{
    setFlowControl(m_cts ? QSerialPort::HardwareControl : m_xon ? QSerialPort::SoftwareControl : QSerialPort::NoFlowControl);
}

} // namespace kinds
