#include "pages/booking/fieldframes.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGraphicsEffect>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QInputMethodEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QVarLengthArray>

#include <algorithm>
#include <functional>
#include <type_traits>

namespace bookingpage {

namespace {

// What a kept picture's pixels follow from, packed as bytes, one value after
// the other: made at every paint, so it costs a few copies where a text
// built of the numbers cost thousands of instructions each. The values go
// into a buffer on the stack, and the bytes a picture is found or kept by
// are made of them once, when first asked for: appended to a byte array
// one by one, each value cost a call and the array was moved to a larger
// block a few times a key.
class PictureKey {
public:
    template <class T>
    PictureKey &operator<<(const T &value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        m_values.append(reinterpret_cast<const char *>(&value), qsizetype(sizeof value));
        return *this;
    }
    PictureKey &operator<<(const QString &text)
    {
        *this << text.size();
        m_values.append(reinterpret_cast<const char *>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
        return *this;
    }
    // Every value is put in before the bytes are first asked for.
    const QByteArray &bytes() const
    {
        if (m_bytes.size() != m_values.size())
            m_bytes = QByteArray(m_values.constData(), m_values.size());
        return m_bytes;
    }

private:
    QVarLengthArray<char, 256> m_values;
    mutable QByteArray m_bytes;
};

// One style's kept pictures by their keys, at most a few hundred (a list
// scrolled through every position starts afresh rather than keeping each).
class KeptPictures {
public:
    // The picture of that key, drawn first by draw (at its origin, on a
    // see-through picture of that size and scale) when there is none.
    const QPixmap &picture(const PictureKey &key, QSize size, qreal ratio,
                           const std::function<void(QPainter &)> &draw) const
    {
        const auto it = m_pictures.constFind(key.bytes());
        if (it != m_pictures.constEnd())
            return *it;
        if (m_pictures.size() >= m_most)
            m_pictures.clear();
        QPixmap made(size * ratio);
        made.setDevicePixelRatio(ratio);
        made.fill(Qt::transparent);
        QPainter g(&made);
        draw(g);
        g.end();
        return *m_pictures.insert(key.bytes(), made);
    }
    // The picture of that key, if one was drawn.
    const QPixmap *find(const PictureKey &key) const
    {
        const auto it = m_pictures.constFind(key.bytes());
        return it != m_pictures.constEnd() ? &*it : nullptr;
    }
    // A number for the font, the same for the same font as long as no other
    // comes between (a font is slow to read out whole).
    int fontNumber(const QFont &font) const
    {
        if (m_fonts == 0 || !(font == m_font)) {
            m_font = font;
            ++m_fonts;
        }
        return m_fonts;
    }

    // At most that many pictures kept; the next one starts afresh.
    void setMost(qsizetype most) { m_most = most; }

private:
    qsizetype m_most = 256;
    mutable QHash<QByteArray, QPixmap> m_pictures;
    mutable QFont m_font;
    mutable int m_fonts = 0;
};

// The application's style with the line edit's panel drawn from a picture.
class FrameKeepingStyle : public QProxyStyle {
public:
    // base is the style's own instance (QProxyStyle owns it), of the same
    // kind as the application's.
    FrameKeepingStyle(QStyle *base, QObject *owner) : QProxyStyle(base) { setParent(owner); }

    // While set, the field's panel is drawn with this cue over it, where and
    // as the line edit draws its own cue; the line edit is then painted with
    // no cue of its own, and draws its cursor over both.
    void setCueOver(const QLineEdit *field, const QString &cue)
    {
        m_cueField = field;
        m_cue = cue;
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        // Only a plain panel at a whole-pixel offset looks the same copied
        // as drawn; anything else is drawn as the style draws it.
        if (element != PE_PanelLineEdit || !frame || !painter || !painter->device() || option->rect.isEmpty() ||
            painter->transform().type() > QTransform::TxTranslate || painter->opacity() < 1.0 ||
            painter->compositionMode() != QPainter::CompositionMode_SourceOver) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            if (const QLineEdit *cueField = cueFor(element, widget); cueField && frame)
                drawCue(*painter, *frame, cueField);
            return;
        }
        const qreal ratio = painter->device()->devicePixelRatio();
        const QSize size = option->rect.size();
        const QLineEdit *cueField = cueFor(element, widget);
        // Everything the panel's pixels follow from: its size, its state
        // (focus, enabled, window active, hover), the palette, the frame's
        // widths and features, the direction and the scale; with a cue over
        // it, the cue, the font, the alignment and the text's margins.
        PictureKey key;
        key << size << uint(option->state) << option->palette.cacheKey() << frame->lineWidth << frame->midLineWidth
            << uint(frame->features) << int(option->direction) << ratio;
        if (cueField) {
            const QMargins margins = cueField->textMargins();
            key << m_kept.fontNumber(cueField->font()) << uint(cueField->alignment()) << margins.left()
                << margins.top() << margins.right() << margins.bottom() << m_cue;
        }
        const QPixmap &panel = m_kept.picture(key, size, ratio, [&](QPainter &g) {
            QStyleOptionFrame at = *frame;
            at.rect = QRect(QPoint(0, 0), size);
            if (widget)
                g.setFont(widget->font());
            QProxyStyle::drawPrimitive(element, &at, &g, widget);
            if (cueField)
                drawCue(g, at, cueField);
        });
        painter->drawPixmap(option->rect.topLeft(), panel);
    }

private:
    // The field whose cue goes over this panel, or none.
    const QLineEdit *cueFor(PrimitiveElement element, const QWidget *widget) const
    {
        return element == PE_PanelLineEdit && m_cueField && widget == m_cueField ? m_cueField : nullptr;
    }

    // The cue in the field's text line, as the line edit places, elides and
    // colours it over its panel: the line's height the taller of the font's
    // and the cue's, two pixels in from the sides of the contents and one
    // from the top or foot it is aligned to.
    void drawCue(QPainter &g, const QStyleOptionFrame &panel, const QLineEdit *field) const
    {
        const QRect r = subElementRect(SE_LineEditContents, &panel, field).marginsRemoved(field->textMargins());
        const QFontMetrics fm = field->fontMetrics();
        const int height = std::max(fm.boundingRect(m_cue).height(), fm.height());
        int top = r.y() + (r.height() - height + 1) / 2;
        if (field->alignment() & Qt::AlignBottom)
            top = r.y() + r.height() - height - 1;
        else if (field->alignment() & Qt::AlignTop)
            top = r.y() + 1;
        const QRect line(r.x() + 2, top, r.width() - 4, height);
        const Qt::LayoutDirection direction = m_cue.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        g.save();
        g.setClipRect(r);
        g.setFont(field->font());
        g.setPen(field->palette().placeholderText().color());
        g.setLayoutDirection(direction);
        g.drawText(line, int(QStyle::visualAlignment(direction, field->alignment())),
                   fm.elidedText(m_cue, Qt::ElideRight, line.width()));
        g.restore();
    }

    KeptPictures m_kept;
    const QLineEdit *m_cueField = nullptr;
    QString m_cue;
};

// The application's style with a scroll bar drawn from a picture. A list
// emptied after each booking and filled at the next look-up hides and shows
// its scroll bars each time, and the style paints a bar's groove, handle and
// arrows with gradients at every paint.
class ScrollBarKeepingStyle : public QProxyStyle {
public:
    ScrollBarKeepingStyle(QStyle *base, QObject *owner) : QProxyStyle(base) { setParent(owner); }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar || !painter || !painter->device() || option->rect.isEmpty() ||
            painter->transform().type() > QTransform::TxTranslate || painter->opacity() < 1.0 ||
            painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
            QProxyStyle::styleHint(SH_ScrollBar_Transient, option, widget)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const qreal ratio = painter->device()->devicePixelRatio();
        const QSize size = option->rect.size();
        // Everything the bar's pixels follow from: its size and state (the
        // part under the pointer or pressed among them), its range, step
        // and position, its orientation, the palette and the scale.
        PictureKey key;
        key << size << uint(option->state) << uint(option->subControls) << uint(option->activeSubControls)
            << option->palette.cacheKey() << int(bar->orientation) << bar->minimum << bar->maximum
            << bar->sliderPosition << bar->sliderValue << bar->pageStep << bar->singleStep << bar->upsideDown
            << int(option->direction) << ratio;
        const QPixmap &picture = m_kept.picture(key, size, ratio, [&](QPainter &g) {
            QStyleOptionSlider at = *bar;
            at.rect = QRect(QPoint(0, 0), size);
            if (widget)
                g.setFont(widget->font());
            QProxyStyle::drawComplexControl(control, &at, &g, widget);
        });
        painter->drawPixmap(option->rect.topLeft(), picture);
    }

private:
    KeptPictures m_kept;
};

// The application's style with a heading's section drawn from a picture:
// the list's heading is repainted with the list at each fill, and the style
// draws each section's gradient and text anew. A section with an icon is
// drawn as the style draws it.
class HeadingKeepingStyle : public QProxyStyle {
public:
    HeadingKeepingStyle(QStyle *base, QObject *owner) : QProxyStyle(base) { setParent(owner); }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
        const auto *header2 = qstyleoption_cast<const QStyleOptionHeaderV2 *>(option);
        if (element != CE_Header || !header || !header->icon.isNull() || !painter || !painter->device() ||
            option->rect.isEmpty() || painter->transform().type() > QTransform::TxTranslate ||
            painter->opacity() < 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const qreal ratio = painter->device()->devicePixelRatio();
        const QSize size = option->rect.size();
        // Everything the section's pixels follow from: its size, state,
        // text and its placing, its place among the sections, the sort
        // indicator, the palette (the model's colours for it among them),
        // the painter's font and pen, the direction and the scale.
        PictureKey key;
        key << size << uint(option->state) << option->palette.cacheKey() << int(header->orientation)
            << int(header->textAlignment) << int(header->position) << int(header->selectedPosition)
            << int(header->sortIndicator) << header->section << (header2 ? int(header2->textElideMode) : -1)
            << (header2 ? int(header2->isSectionDragTarget) : -1) << int(option->direction) << ratio
            << painter->pen().color().rgba64() << m_kept.fontNumber(painter->font()) << header->text;
        const QPixmap &picture = m_kept.picture(key, size, ratio, [&](QPainter &g) {
            QStyleOptionHeaderV2 at;
            if (header2)
                at = *header2;
            else
                static_cast<QStyleOptionHeader &>(at) = *header;
            at.rect = QRect(QPoint(0, 0), size);
            g.setFont(painter->font());
            g.setPen(painter->pen());
            g.setBrush(painter->brush());
            g.setRenderHints(painter->renderHints());
            QProxyStyle::drawControl(element, &at, &g, widget);
        });
        painter->drawPixmap(option->rect.topLeft(), picture);
    }

private:
    KeptPictures m_kept;
};

// Draws a widget whose look has not changed since a paint from a picture of
// it as it drew itself then, kept for what its pixels follow from. The
// picture is made just after a paint that found none: a widget drawn into a
// picture in the middle of its own paint is left unable to paint on the
// screen.
class KeptLook : public QObject {
public:
    // sightings: how many paints find a look without a picture before one
    // is made (a label whose text comes once, as the item's description
    // does, would cost a picture at every paint).
    KeptLook(QWidget *widget, int sightings) : QObject(widget), m_widget(widget), m_sightings(sightings)
    {
        setObjectName(QStringLiteral("keptLook"));
        // A widget's pictures are of the whole widget, and a label shows a
        // new text for each user or item looked up: a few looks are kept.
        m_kept.setMost(16);
        widget->installEventFilter(this);
    }
    bool kept = true;
    int copies = 0;

protected:
    // Whether the widget looks as its key says now; false draws it as it
    // draws itself.
    virtual bool keepable() const = 0;
    // Everything its pixels follow from.
    virtual PictureKey keyNow() const = 0;
    // How many paints find the look it has now without a picture before
    // one is made.
    virtual int sightingsNow() const { return m_sightings; }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched != m_widget || e->type() != QEvent::Paint || !kept || m_drawing || !keepable())
            return false;
        const PictureKey key = keyNow();
        if (const QPixmap *picture = m_kept.find(key)) {
            QPainter p(m_widget);
            p.drawPixmap(0, 0, *picture);
            ++copies;
            return true;
        }
        if (const int sightings = sightingsNow(); sightings > 1) {
            int &seen = m_seen[key.bytes()];
            if (++seen < sightings)
                return false;
            m_seen.remove(key.bytes());
            if (m_seen.size() > 256)
                m_seen.clear();
        }
        if (!m_making) {
            m_making = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_making = false;
                    if (!kept || !keepable())
                        return;
                    m_kept.picture(keyNow(), m_widget->size(), m_widget->devicePixelRatioF(), [this](QPainter &g) {
                        m_drawing = true;
                        m_widget->render(&g, QPoint(), QRegion(), QWidget::RenderFlags());
                        m_drawing = false;
                    });
                },
                Qt::QueuedConnection);
        }
        return false;
    }

    // Nothing of its own over it, no effect, no style sheet's look.
    bool bare() const
    {
        if (m_widget->graphicsEffect() || !m_widget->styleSheet().isEmpty() || !qApp->styleSheet().isEmpty())
            return false;
        for (const QObject *child : m_widget->children())
            if (child->isWidgetType() && static_cast<const QWidget *>(child)->isVisibleTo(m_widget))
                return false;
        return true;
    }
    // What every widget's pixels follow from: its size, scale, palette,
    // font, style, direction and state.
    void common(PictureKey &key) const
    {
        const QWidget *w = m_widget;
        key << w->size() << w->devicePixelRatioF() << w->palette().cacheKey() << m_kept.fontNumber(w->font())
            << reinterpret_cast<quintptr>(w->style()) << int(w->layoutDirection())
            << (int(w->isEnabled()) | int(w->isActiveWindow()) << 1 | int(w->underMouse()) << 2 |
                int(w->testAttribute(Qt::WA_Hover)) << 3);
    }

    mutable KeptPictures m_kept;
    // Set while the widget paints for the look itself, not for the screen.
    bool m_drawing = false;

private:
    QWidget *m_widget;
    const int m_sightings;
    QHash<QByteArray, int> m_seen;
    bool m_making = false;
};

// An empty field that shows its cue text and has not the focus. Each
// booking clears the item field, which then waits beside the focused user
// field with its cue, and the line edit lays the cue out, elides and draws
// it at every paint, the most of the field's paint. So it is with a field
// without the focus that shows a text, as the user field does with the
// user's id while the item is typed: its picture is made the second time
// its look is drawn (an item's id, new at each booking, would cost one at
// every paint).
//
// A field with the focus draws a blinking cursor whose state it does not
// tell, so the line edit draws it, and the rest of the field, itself; only
// its cue comes with the panel's picture beneath (the style's), the line
// edit painting with no cue of its own for that paint. That the two look
// alike is checked once for each look, by drawing the field both ways just
// after a paint: a look where they differ is drawn by the line edit alone.
class KeptCue final : public KeptLook {
public:
    explicit KeptCue(QLineEdit *field) : KeptLook(field, 1), m_field(field) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_field) {
            // A text being composed by an input method hides the cue,
            // though the field's text is empty until it is committed.
            if (e->type() == QEvent::InputMethod)
                m_composing = !static_cast<QInputMethodEvent *>(e)->preeditString().isEmpty();
            if (e->type() == QEvent::Paint && kept && !m_drawing && focusedKeepable())
                return paintFocused(static_cast<QPaintEvent *>(e));
        }
        return KeptLook::eventFilter(watched, e);
    }

private:
    FrameKeepingStyle *frameStyle() const { return dynamic_cast<FrameKeepingStyle *>(m_field->style()); }

    // Focused, empty and showing its cue where the line edit shows it (a
    // centred cue goes while the field has the focus), with nothing beside
    // its text and its panel drawn by this field's style.
    bool focusedKeepable() const
    {
        const QLineEdit *f = m_field;
        return f->hasFocus() && !m_composing && f->text().isEmpty() && f->displayText().isEmpty() &&
            !f->placeholderText().isEmpty() && !(f->alignment() & Qt::AlignHCenter) && f->inputMask().isEmpty() &&
            f->echoMode() == QLineEdit::Normal && !f->isClearButtonEnabled() && f->actions().isEmpty() && bare() &&
            frameStyle();
    }
    PictureKey focusedKeyNow() const
    {
        const QLineEdit *f = m_field;
        const QMargins margins = f->textMargins();
        PictureKey key;
        common(key);
        key << uint(f->alignment()) << margins.left() << margins.top() << margins.right() << margins.bottom()
            << f->hasFrame() << f->isReadOnly() << f->placeholderText();
        return key;
    }

    bool paintFocused(QPaintEvent *e)
    {
        const PictureKey key = focusedKeyNow();
        const auto checked = m_cueChecked.constFind(key.bytes());
        if (checked != m_cueChecked.constEnd()) {
            if (!*checked)
                return false;
            withCueOverPanel([&] { static_cast<QObject *>(m_field)->event(e); });
            ++copies;
            return true;
        }
        if (!m_checking) {
            m_checking = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_checking = false;
                    checkCue();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

    // The field painted with its cue drawn over its panel and none drawn by
    // the line edit, which has its cue back afterwards; no repaint is asked
    // for by the cue's going and coming.
    void withCueOverPanel(const std::function<void()> &paint)
    {
        FrameKeepingStyle *style = frameStyle();
        const QString cue = m_field->placeholderText();
        const bool updatesOff = m_field->testAttribute(Qt::WA_UpdatesDisabled);
        m_field->setAttribute(Qt::WA_UpdatesDisabled, true);
        m_field->setPlaceholderText(QString());
        style->setCueOver(m_field, cue);
        m_drawing = true;
        paint();
        m_drawing = false;
        style->setCueOver(nullptr, QString());
        m_field->setPlaceholderText(cue);
        m_field->setAttribute(Qt::WA_UpdatesDisabled, updatesOff);
    }

    QImage drawn(bool cueOverPanel)
    {
        const qreal ratio = m_field->devicePixelRatioF();
        QImage image(m_field->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter g(&image);
        const auto render = [&] { m_field->render(&g, QPoint(), QRegion(), QWidget::RenderFlags()); };
        if (cueOverPanel) {
            withCueOverPanel(render);
        } else {
            m_drawing = true;
            render();
            m_drawing = false;
        }
        return image;
    }

    // Both ways drawn at once, so the cursor shows in both or in neither.
    // A cue taller than the font would move the line the line edit's cursor
    // stands on once the cue is gone from it.
    void checkCue()
    {
        if (!kept || !focusedKeepable())
            return;
        const PictureKey key = focusedKeyNow();
        if (m_cueChecked.contains(key.bytes()))
            return;
        const QFontMetrics fm = m_field->fontMetrics();
        bool alike = fm.boundingRect(m_field->placeholderText()).height() <= fm.height();
        if (alike) {
            // The line edit's own last, so that it is left as its own paint
            // leaves it.
            const QImage over = drawn(true);
            alike = over == drawn(false);
        }
        if (m_cueChecked.size() >= 64)
            m_cueChecked.clear();
        m_cueChecked.insert(key.bytes(), alike);
    }

    // Without the focus the line edit draws no cursor; a selection it would
    // still draw.
    bool keepable() const override
    {
        const QLineEdit *f = m_field;
        return !f->hasFocus() && !f->hasSelectedText() && f->inputMask().isEmpty() &&
            f->echoMode() == QLineEdit::Normal && bare();
    }
    int sightingsNow() const override { return m_field->text().isEmpty() ? 1 : 2; }
    // Its text or its cue, alignment, margins and frame, and where its text
    // starts: the line edit keeps the offsets of the text it showed last
    // until its next paint, and scrolls a long text from them to keep the
    // cursor's place in view (a field that showed a long text is drawn
    // afresh once).
    PictureKey keyNow() const override
    {
        const QLineEdit *f = m_field;
        const QMargins margins = f->textMargins();
        const QRect at = f->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        PictureKey key;
        common(key);
        key << uint(f->alignment()) << margins.left() << margins.top() << margins.right() << margins.bottom()
            << at.x() << at.y() << at.width() << at.height() << f->hasFrame() << f->isReadOnly()
            << f->placeholderText() << f->cursorPosition() << f->displayText();
        return key;
    }

    QLineEdit *m_field;
    // Each focused look checked, and whether its cue can go with the panel.
    QHash<QByteArray, bool> m_cueChecked;
    bool m_checking = false;
    bool m_composing = false;
};

// A label that shows a plain text, drawn again with nothing of it changed:
// the user's name set again at each look-up, a label beneath another whose
// text changed. The label shapes and draws its text anew at every paint.
class KeptLabel final : public KeptLook {
public:
    explicit KeptLabel(QLabel *label) : KeptLook(label, 2), m_label(label) {}

private:
    // A text and nothing else: no picture or film, no text a mouse selects
    // or follows, and no background of its own unless one plain colour
    // fills it wholly (the user's name and the item's details stand on one).
    bool keepable() const override
    {
        const QLabel *l = m_label;
        return !l->text().isEmpty() && l->pixmap().isNull() && !l->movie() &&
            l->textInteractionFlags() == Qt::NoTextInteraction && (!l->autoFillBackground() || filledPlainly()) &&
            !l->testAttribute(Qt::WA_StyledBackground) && !l->hasFocus() && bare();
    }
    // The background the window fills in beneath the label before each of
    // its paints, and beneath its picture as it is made, covers everything
    // behind it in the same pixels both times: one colour, not see-through
    // (a see-through one would be laid twice where the picture is copied,
    // and a pattern or gradient follows where the label stands).
    bool filledPlainly() const
    {
        const QBrush fill = m_label->palette().brush(m_label->backgroundRole());
        return fill.style() == Qt::SolidPattern && fill.color().alpha() == 255;
    }
    // Its text, its format and placing, its frame and margins, and whether
    // its background is filled.
    PictureKey keyNow() const override
    {
        const QLabel *l = m_label;
        const QMargins margins = l->contentsMargins();
        PictureKey key;
        common(key);
        key << uint(l->alignment()) << l->wordWrap() << l->indent() << l->margin() << int(l->frameShape())
            << int(l->frameShadow()) << l->lineWidth() << l->midLineWidth() << margins.left() << margins.top()
            << margins.right() << margins.bottom() << int(l->textFormat()) << int(l->foregroundRole())
            << l->autoFillBackground() << int(l->backgroundRole()) << l->testAttribute(Qt::WA_OpaquePaintEvent)
            << l->testAttribute(Qt::WA_NoSystemBackground) << l->text();
        return key;
    }

    QLabel *m_label;
};

KeptLook *keptLook(const QWidget *widget)
{
    return widget ? widget->findChild<KeptLook *>(QStringLiteral("keptLook"), Qt::FindDirectChildrenOnly) : nullptr;
}

// A second instance of the application's style, for a widget of its own;
// none where the application's style is a style sheet's or a program's own
// (only a factory style can be made a second time alike).
QStyle *factoryStyleLike(const QWidget *widget)
{
    if (!widget || !qApp)
        return nullptr;
    const QStyle *app = QApplication::style();
    if (!app || qobject_cast<const QProxyStyle *>(app) || app->inherits("QStyleSheetStyle") ||
        !qApp->styleSheet().isEmpty() || !widget->styleSheet().isEmpty())
        return nullptr;
    QStyle *base = QStyleFactory::create(app->name());
    if (base && base->metaObject() != app->metaObject()) {
        delete base;
        return nullptr;
    }
    return base;
}

} // namespace

void keepFieldFrames(QLineEdit *field)
{
    // Owned by the field: it goes with it, after the field is through with it.
    if (QStyle *base = factoryStyleLike(field)) {
        field->setStyle(new FrameKeepingStyle(base, field));
        if (!keptLook(field))
            new KeptCue(field);
    }
}

void keepLabelPictures(QLabel *label)
{
    if (label && !keptLook(label))
        new KeptLabel(label);
}

void setLooksKept(QWidget *widget, bool kept)
{
    if (KeptLook *look = keptLook(widget)) {
        look->kept = kept;
        widget->update();
    }
}

int lookCopies(const QWidget *widget)
{
    const KeptLook *look = keptLook(widget);
    return look ? look->copies : 0;
}

void keepScrollBarPictures(QAbstractScrollArea *area)
{
    if (!area)
        return;
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        if (QStyle *base = factoryStyleLike(bar))
            bar->setStyle(new ScrollBarKeepingStyle(base, bar));
}

void keepHeadingPictures(QHeaderView *heading)
{
    if (QStyle *base = factoryStyleLike(heading))
        heading->setStyle(new HeadingKeepingStyle(base, heading));
}

} // namespace bookingpage
