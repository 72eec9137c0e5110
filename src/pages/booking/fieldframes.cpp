#include "pages/booking/fieldframes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>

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

} // namespace

void keepFieldFrames(QLineEdit *field)
{
    if (!field || !qApp)
        return;
    const QStyle *app = QApplication::style();
    // A style sheet's style or a program's own is left as it is: only a
    // factory style can be made a second time alike.
    if (!app || qobject_cast<const QProxyStyle *>(app) || app->inherits("QStyleSheetStyle") ||
        !qApp->styleSheet().isEmpty() || !field->styleSheet().isEmpty())
        return;
    QStyle *base = QStyleFactory::create(app->name());
    if (!base)
        return;
    if (base->metaObject() != app->metaObject()) {
        delete base;
        return;
    }
    // Owned by the field: it goes with it, after the field is through with it.
    field->setStyle(new FrameKeepingStyle(base, field));
}

} // namespace bookingpage
