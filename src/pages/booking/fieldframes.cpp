#include "pages/booking/fieldframes.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGraphicsEffect>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QHash>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>

#include <functional>
#include <type_traits>

namespace bookingpage {

namespace {

// What a kept picture's pixels follow from, packed as bytes, one value after
// the other: made at every paint, so it costs a few copies where a text
// built of the numbers cost thousands of instructions each.
class PictureKey {
public:
    template <class T>
    PictureKey &operator<<(const T &value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
        return *this;
    }
    PictureKey &operator<<(const QString &text)
    {
        *this << text.size();
        m_bytes.append(reinterpret_cast<const char *>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
        return *this;
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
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
        if (m_pictures.size() >= 256)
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

private:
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
            return;
        }
        const qreal ratio = painter->device()->devicePixelRatio();
        const QSize size = option->rect.size();
        // Everything the panel's pixels follow from: its size, its state
        // (focus, enabled, window active, hover), the palette, the frame's
        // widths and features, the direction and the scale.
        PictureKey key;
        key << size << uint(option->state) << option->palette.cacheKey() << frame->lineWidth << frame->midLineWidth
            << uint(frame->features) << int(option->direction) << ratio;
        const QPixmap &panel = m_kept.picture(key, size, ratio, [&](QPainter &g) {
            QStyleOptionFrame at = *frame;
            at.rect = QRect(QPoint(0, 0), size);
            if (widget)
                g.setFont(widget->font());
            QProxyStyle::drawPrimitive(element, &at, &g, widget);
        });
        painter->drawPixmap(option->rect.topLeft(), panel);
    }

private:
    KeptPictures m_kept;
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

// Draws an empty field that shows its cue text and has not the focus from a
// picture of it as the line edit draws it, kept for its look. Each booking
// clears the item field, which then waits beside the focused user field
// with its cue, and the line edit lays the cue out, elides and draws it at
// every paint, the most of the field's paint. A field with the focus draws
// a blinking cursor whose state it does not tell, and is drawn as the line
// edit draws it.
class CueKeeper : public QObject {
public:
    explicit CueKeeper(QLineEdit *field) : QObject(field), m_field(field)
    {
        setObjectName(QStringLiteral("cueKeeper"));
        field->installEventFilter(this);
    }
    bool kept = true;
    int copies = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched != m_field || e->type() != QEvent::Paint || !kept || m_drawing || !showsCueAlone())
            return false;
        QLineEdit *f = m_field;
        const PictureKey key = keyNow();
        if (const QPixmap *picture = m_kept.find(key)) {
            QPainter p(f);
            p.drawPixmap(0, 0, *picture);
            ++copies;
            return true;
        }
        // Drawn as the line edit draws it this time, and its picture made
        // once the paint is through: a widget drawn into a picture in the
        // middle of its own paint is left unable to paint on the screen.
        if (!m_making) {
            m_making = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_making = false;
                    if (!kept || !showsCueAlone())
                        return;
                    m_kept.picture(keyNow(), m_field->size(), m_field->devicePixelRatioF(), [this](QPainter &g) {
                        m_drawing = true;
                        m_field->render(&g, QPoint(), QRegion(), QWidget::RenderFlags());
                        m_drawing = false;
                    });
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    // Everything the field's pixels follow from while it is empty: its size,
    // cue, alignment, margins and state, the palette, font, style and scale,
    // and where its text would start (the line edit keeps the offsets of the
    // text it showed last until its next paint: a field that showed a long
    // text is drawn afresh once).
    PictureKey keyNow() const
    {
        const QLineEdit *f = m_field;
        const QMargins margins = f->textMargins();
        const QRect at = f->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        PictureKey key;
        key << f->size() << f->devicePixelRatioF() << f->palette().cacheKey() << m_kept.fontNumber(f->font())
            << uint(f->alignment()) << margins.left() << margins.top() << margins.right() << margins.bottom()
            << at.x() << at.y() << at.width() << at.height() << reinterpret_cast<quintptr>(f->style())
            << int(f->layoutDirection())
            << (int(f->isEnabled()) | int(f->isActiveWindow()) << 1 | int(f->underMouse()) << 2 |
                int(f->hasFrame()) << 3 | int(f->isReadOnly()) << 4 | int(f->testAttribute(Qt::WA_Hover)) << 5)
            << f->placeholderText();
        return key;
    }

    // Empty, without the focus (so without a cursor), its cue shown and
    // nothing of its own over it.
    bool showsCueAlone() const
    {
        const QLineEdit *f = m_field;
        if (!f->text().isEmpty() || !f->displayText().isEmpty() || f->placeholderText().isEmpty() || f->hasFocus() ||
            !f->inputMask().isEmpty() || f->echoMode() != QLineEdit::Normal || f->graphicsEffect())
            return false;
        for (const QObject *child : f->children())
            if (child->isWidgetType() && static_cast<const QWidget *>(child)->isVisibleTo(f))
                return false;
        return true;
    }

    QLineEdit *m_field;
    bool m_drawing = false;
    bool m_making = false;
    KeptPictures m_kept;
};

CueKeeper *cueKeeper(const QLineEdit *field)
{
    return field ? field->findChild<CueKeeper *>(QStringLiteral("cueKeeper"), Qt::FindDirectChildrenOnly) : nullptr;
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
        if (!cueKeeper(field))
            new CueKeeper(field);
    }
}

void setCuePicturesKept(QLineEdit *field, bool kept)
{
    if (CueKeeper *keeper = cueKeeper(field)) {
        keeper->kept = kept;
        field->update();
    }
}

int cueCopies(const QLineEdit *field)
{
    const CueKeeper *keeper = cueKeeper(field);
    return keeper ? keeper->copies : 0;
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
