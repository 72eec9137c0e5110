#include "uicommon/ButtonBox.h"

#include <QPointer>

#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "uicommon/uicommon.h"

using Look = ButtonBoxState::Look;
using Input = ButtonBoxState::Input;

QStringList ButtonBoxState::apply(Input in, bool enabled)
{
    switch (in) {
    case Input::Enter:
        mouseOver = true;
        return {QStringLiteral("MouseEnter")};
    case Input::Exit:
        mouseOver = false;
        return {QStringLiteral("MouseExit")};
    case Input::Press:
        if (!enabled) {
            pressAccepted = false;
            return {};
        }
        mouseIsDown = true;
        pressAccepted = true;
        return {QStringLiteral("MouseDown")};
    case Input::Release:
        if (!pressAccepted)
            return {};
        pressAccepted = false;
        if (!enabled)
            return {};
        mouseOver = false;
        mouseIsDown = false;
        return {QStringLiteral("Action"), QStringLiteral("MouseUp")};
    case Input::DragExit:
        mouseOver = false;
        mouseIsDown = false;
        return {};
    }
    return {};
}

Look ButtonBoxState::look() const
{
    if (mouseOver && !mouseIsDown)
        return Look::Over;
    if (mouseOver && mouseIsDown)
        return Look::Down;
    return Look::Normal;
}

ButtonBox::ButtonBox(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    connect(uicommon::appActivityNotifier(), &uicommon::AppActivity::changed, this, [this] { update(); });
}

ButtonBox::ButtonBox(const QString &text, QWidget *parent) : ButtonBox(parent)
{
    mtext = text;
}

void ButtonBox::setText(const QString &t)
{
    if (mtext == t)
        return;
    mtext = t;
    update();
}

void ButtonBox::setCaption(const QString &c)
{
    if (mCaption == c)
        return;
    // The caption shows only where the text gives way to it: the booking
    // page names its button's booking in the caption at each look-up, under
    // a text that stays, and the button with the page beneath it was drawn
    // again for nothing.
    const bool shownBefore = labelFor(mtext, mCaption) != mtext;
    mCaption = c;
    if (shownBefore || labelFor(mtext, mCaption) != mtext)
        update();
}

void ButtonBox::push()
{
    Q_EMIT MouseUp();
    Q_EMIT Action();
}

void ButtonBox::setDefaults()
{
    // White text on blue for the default button, black text on white for the
    // others; each look has one light and one deeper shade of its colour.
    const QColor light = isDefault ? QColor(45, 148, 250) : QColor(254, 254, 254);
    const QColor deeper = isDefault ? QColor(36, 124, 249) : QColor(242, 244, 242);
    textColour = textDownColor = textRolloverColour = isDefault ? QColor(255, 255, 255) : QColor(0, 0, 0);
    fillColour = downEndColour = highlightColour = overEndColour = light;
    endColour = mouseDownColour = deeper;
    borderColour = isDefault ? QColor(19, 117, 227) : QColor(153, 153, 153);
    hasBackColour = true;
    hasGradient = true;
    textInset = false;
}

QString ButtonBox::labelFor(const QString &text, const QString &caption)
{
    const QString trimmed = caption.trimmed();
    if ((text.isEmpty() || text.compare(QLatin1String("Untitled"), Qt::CaseInsensitive) == 0) && !trimmed.isEmpty())
        return trimmed;
    return text;
}

QRect ButtonBox::imageRectFor(int W, int H, const QSize &picture)
{
    const int pw = picture.width(), ph = picture.height();
    int w = pw, h = ph;
    if (pw > 0 && ph > 0 && (H - 8 < ph || W - 8 < pw)) {
        const double hf = H - 8 < ph ? double(H - 8) / ph : 1.0;
        const double wf = W - 8 < pw ? double(W - 8) / pw : 1.0;
        const double f = qMin(hf, wf);
        w = int(f * pw);
        h = int(f * ph);
    }
    return QRect((W - w) / 2, (H - h) / 2, w, h);
}

void ButtonBox::input(Input in)
{
    const QStringList events = m_state.apply(in, isEnabled());
    update();
    const int menusBefore = uicommon::popupMenusRun();
    // A handler may close the window that holds this button (a dialog's
    // OK, a page torn down): nothing of the button is touched after that.
    const QPointer<ButtonBox> self(this);
    for (const QString &ev : events) {
        if (!self)
            return;
        if (ev == QLatin1String("MouseEnter"))
            Q_EMIT MouseEnter();
        else if (ev == QLatin1String("MouseExit"))
            Q_EMIT MouseExit();
        else if (ev == QLatin1String("MouseDown"))
            Q_EMIT MouseDown();
        else if (ev == QLatin1String("Action"))
            Q_EMIT Action();
        else if (ev == QLatin1String("MouseUp"))
            Q_EMIT MouseUp();
    }
    // A press that opened a menu (the toolbar's drop-down buttons) ends with
    // the menu: the menu took the mouse and its release, so the button never
    // hears of it. Without this the button stayed drawn pressed, its arrow
    // in the pressed look's white, until it was clicked again.
    if (!self)
        return;
    if (in == Input::Press && uicommon::popupMenusRun() != menusBefore) {
        m_state.mouseIsDown = false;
        m_state.pressAccepted = false;
        m_pointerInside = rect().contains(mapFromGlobal(QCursor::pos()));
        m_state.mouseOver = m_pointerInside;
        update();
    }
}

bool ButtonBox::event(QEvent *e)
{
    // The button handles its pointer events itself, before the base class,
    // because a disabled button still reports the pointer entering and
    // leaving it.
    switch (e->type()) {
    case QEvent::Enter:
        if (!m_pointerInside) {
            m_pointerInside = true;
            input(Input::Enter);
        }
        return true;
    case QEvent::Leave:
        if (m_pointerInside) {
            m_pointerInside = false;
            input(Input::Exit);
        }
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() != Qt::LeftButton || !isEnabled())
            return QWidget::event(e);
        input(Input::Press);
        return true;
    }
    case QEvent::MouseMove: {
        // While the button is held the pointer may leave and come back; the
        // look follows it (a press whose pointer has left shows the normal
        // look).
        auto *me = static_cast<QMouseEvent *>(e);
        if (m_state.pressAccepted) {
            const bool inside = rect().contains(me->position().toPoint());
            if (inside != m_pointerInside) {
                m_pointerInside = inside;
                input(inside ? Input::Enter : Input::Exit);
            }
            return true;
        }
        return QWidget::event(e);
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() != Qt::LeftButton || !m_state.pressAccepted)
            return QWidget::event(e);
        input(Input::Release);
        return true;
    }
    case QEvent::DragLeave:
        input(Input::DragExit);
        return true;
    default:
        return QWidget::event(e);
    }
}

void ButtonBox::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::ActivationChange || e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

void ButtonBox::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_opened) {
        m_opened = true;
        Q_EMIT Open();
    }
}

void ButtonBox::keyPressEvent(QKeyEvent *e)
{
    if (!uicommon::keptByKeyDown(this, e))
        QWidget::keyPressEvent(e);
}

void ButtonBox::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = width(), H = height();

    if (UseDefaultColors)
        setDefaults();
    if (UseDefaultFont) {
        textFont = QStringLiteral("System");
        textSize = 12;
    }
    const QString label = labelFor(mtext, mCaption);
    if (label != mtext)
        setText(label);

    if (hasImage && !buttonImage.isNull()) {
        const QRect r = imageRectFor(W, H, buttonImage.size());
        imgX = r.x();
        imgY = r.y();
        imgWid = r.width();
        imgHei = r.height();
    }

    g.setOpacity(isEnabled() && !appearsDisabled ? uicommon::opacityFor(transparency) : 1.0);

    // The label's font and measures, kept while its face, size and text
    // stay: a button is repainted whenever a field beside it is, and
    // measuring the text was a third of its paint.
    if (!m_measured || m_measuredFont != textFont || m_measuredSize != textSize || m_measuredText != mtext) {
        m_font = uicommon::font(textFont, textSize);
        const QFontMetrics fm(m_font);
        m_textWidth = fm.horizontalAdvance(mtext);
        m_textHeight = fm.height();
        m_textAscent = fm.ascent();
        m_measuredFont = textFont;
        m_measuredSize = textSize;
        m_measuredText = mtext;
        m_measured = true;
    }
    const QFont &f = m_font;
    g.setFont(f);
    const int sw = m_textWidth;
    const int th = m_textHeight;

    switch (textPlacement) {
    case 0: stringY = (borderWidth + 2) + (th - 1); break;
    case 1: stringY = m_textAscent + (H - th) / 2; break;
    case 2:
        stringY = H - QFontMetrics(f).boundingRect(QRect(0, 0, qMax(1, W), 100000), Qt::TextWordWrap, mtext).height() -
                  borderWidth;
        break;
    default: break;
    }
    switch (textAlign) {
    case 0: stringX = borderWidth + 2; break;
    case 1: stringX = (W - sw) / 2; break;
    case 2: stringX = W - sw - 2 - borderWidth; break;
    default: break;
    }

    paintLook(g, m_state.look());
}


ButtonBox::Frame ButtonBox::frameOf(Look look, qreal ratio)
{
    Frame f;
    f.size = size();
    f.ratio = ratio;
    // 1. Background. The hover and pressed backgrounds do not depend on
    // hasBackColour; when they are not shown the normal one is.
    if (look == Look::Over && showsMouseOver && uicommon::appIsActive() && isEnabled()) {
        f.background = true;
        f.top = highlightColour;
        f.bottom = overEndColour;
    } else if (look == Look::Down && showsMouseDown && isEnabled()) {
        f.background = true;
        f.top = mouseDownColour;
        f.bottom = downEndColour;
    } else if (hasBackColour) {
        f.background = true;
        f.top = fillColour;
        f.bottom = endColour;
    }
    f.gradient = hasGradient;
    f.cornerWidth = cornerWidth;
    f.cornerHeight = cornerHeight;
    // 2. Border, and the open bottom edge of the selected tab.
    f.borderWidth = borderWidth;
    if (borderWidth > 0) {
        f.border = borderColour;
        if (isTab && m_index == selected) {
            f.tabLine = true;
            switch (look) {
            case Look::Normal: f.tabPen = hasGradient ? endColour : fillColour; break;
            case Look::Over: f.tabPen = hasGradient ? overEndColour : highlightColour; break;
            case Look::Down: f.tabPen = hasGradient ? downEndColour : mouseDownColour; break;
            }
        }
    }
    return f;
}

void ButtonBox::paintFrame(QPainter &g, const Frame &f)
{
    const int W = f.size.width(), H = f.size.height();
    const QRect all(QPoint(0, 0), f.size);
    if (f.background) {
        if (f.gradient)
            uicommon::gradient(g, f.size, f.top, f.bottom, f.cornerWidth, 0, 0, 0, 0);
        else
            uicommon::fillRoundRect(g, all, f.cornerWidth, f.cornerHeight, f.top);
    }
    if (f.borderWidth > 0) {
        uicommon::drawRoundRect(g, all, f.cornerWidth, f.cornerHeight, f.border, f.borderWidth);
        if (f.tabLine)
            uicommon::drawLine(g, 1, H - 1, W - 2, H - 1, f.tabPen, f.borderWidth);
    }
}

void ButtonBox::paintLook(QPainter &g, Look look)
{
    const int W = width(), H = height();
    const qreal ratio = g.device() ? g.device()->devicePixelRatio() : 1.0;
    const Frame frame = frameOf(look, ratio);
    // Copied from its picture where that looks as drawn: at full opacity (a
    // see-through button blends its border over its background, a picture
    // of both would blend once) and a whole-pixel offset.
    if (g.opacity() < 1.0 || g.transform().type() > QTransform::TxTranslate ||
        g.compositionMode() != QPainter::CompositionMode_SourceOver || (!frame.background && frame.borderWidth <= 0)) {
        paintFrame(g, frame);
    } else {
        if (m_framePicture.isNull() || !(m_pictureFrame == frame)) {
            QPixmap picture(frame.size * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            p.setRenderHints(g.renderHints());
            p.setPen(g.pen());
            p.setBrush(g.brush());
            paintFrame(p, frame);
            p.end();
            m_framePicture = picture;
            m_pictureFrame = frame;
        }
        g.drawPixmap(0, 0, m_framePicture);
    }

    // 3. and 4. Label, with its embossed shadow.
    if (textInset) {
        g.setPen(look == Look::Down ? QColor(0, 0, 0) : QColor(255, 255, 255));
        g.drawText(QPoint(stringX, stringY + (look == Look::Down ? -1 : 1)), mtext);
    }
    const QColor labelColour =
        look == Look::Normal ? textColour : (look == Look::Over ? textRolloverColour : textDownColor);
    g.setPen(labelColour);
    g.drawText(QPoint(stringX, stringY), mtext);

    // 5. Drop-down arrow.
    if (popupMenu || Popup) {
        const QColor arrow =
            look == Look::Normal ? textColour : (look == Look::Over ? QColor(0, 0, 0) : QColor(255, 255, 255));
        QPolygon tri;
        tri << QPoint(W - 12, H - 10) << QPoint(W - 4, H - 10) << QPoint(W - 8, H - 6);
        g.save();
        g.setPen(arrow);
        g.setBrush(arrow);
        g.drawPolygon(tri);
        g.restore();
    }

    // 6. Image, on top of everything.
    if (hasImage && !buttonImage.isNull())
        g.drawPixmap(QRect(imgX, imgY, imgWid, imgHei), buttonImage);
}
