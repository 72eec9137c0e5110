#include "pages/booking/fieldframes.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>

namespace bookingpage {

namespace {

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
        const QString key = QStringLiteral("hx-fieldpanel:%1x%2:%3:%4:%5:%6:%7:%8:%9")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(uint(option->state))
                                .arg(option->palette.cacheKey())
                                .arg(frame->lineWidth)
                                .arg(frame->midLineWidth)
                                .arg(uint(frame->features))
                                .arg(int(option->direction))
                                .arg(ratio);
        QPixmap panel;
        if (!QPixmapCache::find(key, &panel)) {
            panel = QPixmap(size * ratio);
            panel.setDevicePixelRatio(ratio);
            panel.fill(Qt::transparent);
            QStyleOptionFrame at = *frame;
            at.rect = QRect(QPoint(0, 0), size);
            QPainter g(&panel);
            if (widget)
                g.setFont(widget->font());
            QProxyStyle::drawPrimitive(element, &at, &g, widget);
            g.end();
            QPixmapCache::insert(key, panel);
        }
        painter->drawPixmap(option->rect.topLeft(), panel);
    }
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
        const QString key = QStringLiteral("hx-scrollbar:%1x%2:%3:%4:%5:%6:%7:%8:%9:%10:%11:%12:%13:%14:%15:%16")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(uint(option->state))
                                .arg(uint(option->subControls))
                                .arg(uint(option->activeSubControls))
                                .arg(option->palette.cacheKey())
                                .arg(int(bar->orientation))
                                .arg(bar->minimum)
                                .arg(bar->maximum)
                                .arg(bar->sliderPosition)
                                .arg(bar->sliderValue)
                                .arg(bar->pageStep)
                                .arg(bar->singleStep)
                                .arg(int(bar->upsideDown))
                                .arg(int(option->direction))
                                .arg(ratio);
        QPixmap picture;
        if (!QPixmapCache::find(key, &picture)) {
            picture = QPixmap(size * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QStyleOptionSlider at = *bar;
            at.rect = QRect(QPoint(0, 0), size);
            QPainter g(&picture);
            if (widget)
                g.setFont(widget->font());
            QProxyStyle::drawComplexControl(control, &at, &g, widget);
            g.end();
            QPixmapCache::insert(key, picture);
        }
        painter->drawPixmap(option->rect.topLeft(), picture);
    }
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

} // namespace bookingpage
