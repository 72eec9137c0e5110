#include "pages/booking/fieldframes.h"

#include <QAbstractScrollArea>
#include <QApplication>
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
    if (QStyle *base = factoryStyleLike(field))
        field->setStyle(new FrameKeepingStyle(base, field));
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
