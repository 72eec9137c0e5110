/*
 * Small widgets that paint themselves from plain fields such as colour, title and line width,
 * which are read again at each paint. RectBox alone keeps a rendered picture between paints and
 * redraws it when a value it depends on has changed. The shapes come from uicommon's drawing
 * helpers, and opacity is put back to 1.0 before text is drawn. The last control is a line edit
 * that marks text set by the program.
 */
#include "uicommon/smallcontrols.h"

#include <QFontMetrics>
#include <QPainter>

#include "uicommon/uicommon.h"

namespace {
constexpr double kEdgeOpacity = 0.25; // transparency 75
const QColor kBlack(0, 0, 0);
} // namespace

// ---- navInfoBar ----------------------------------------------------------

navInfoBar::navInfoBar(QWidget *parent) : QWidget(parent) {}

// Puts half of the height left over by the title above it, then adds the ascent, because drawText
// at a point takes the baseline. With height 40, text height 16 and ascent 12 the result is 12 +
// 12 = 24. The width is kept at 1 or more so that the measuring rectangle is valid before layout.
int navInfoBar::titleBaseline() const
{
    const QFontMetrics fm(uicommon::font(Font, textSize));
    const int h = fm.boundingRect(QRect(0, 0, qMax(1, width()), 100000), Qt::TextWordWrap, title).height();
    return int(fm.ascent() + (height() - h) / 2.0);
}

void navInfoBar::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    const int W = width(), H = height();
    g.fillRect(rect(), colour);
    g.setOpacity(kEdgeOpacity);
    uicommon::drawLine(g, 0, 0, W, 0, kBlack);
    uicommon::drawLine(g, 0, H - 1, W, H - 1, kBlack);
    g.setOpacity(1.0);
    g.setPen(textColor);
    g.setFont(uicommon::font(Font, textSize));
    g.drawText(QPoint(10, titleBaseline()), title);
}

// ---- RectBox -------------------------------------------------------------

RectBox::RectBox(QWidget *parent) : QWidget(parent) {}

void RectBox::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    const qreal ratio = devicePixelRatioF();
    // A colour that lets through what is behind it clears the strip first,
    // which a picture copied over the background cannot do: drawn as it is.
    if (colour.alpha() < 255) {
        paintFrame(g);
    } else {
        // The key holds what paintFrame reads, plus the pixel ratio. Of the title only its
        // presence counts, since the text is drawn afresh below; a new field used in paintFrame
        // must be added here too.
        if (m_frame.isNull() || m_frameSize != size() || m_frameColour != colour || m_frameLine != linesize ||
            m_frameStrip != !title.isEmpty() || m_frameRatio != ratio) {
            // Sized in device pixels: a 100 by 50 box at ratio 2 gets a 200 by 100 pixmap, while
            // painting on it still uses the 100 by 50 coordinates.
            QPixmap frame(size() * ratio);
            frame.setDevicePixelRatio(ratio);
            frame.fill(Qt::transparent);
            QPainter f(&frame);
            paintFrame(f);
            // Painting must have ended before the pixmap is copied into m_frame.
            f.end();
            m_frame = frame;
            m_frameSize = size();
            m_frameColour = colour;
            m_frameLine = linesize;
            m_frameStrip = !title.isEmpty();
            m_frameRatio = ratio;
        }
        g.drawPixmap(0, 0, m_frame);
    }
    if (title.isEmpty())
        return;
    g.setPen(QColor(255, 255, 255));
    g.setFont(uicommon::font(QStringLiteral("Arial"), 12, true));
    g.drawText(QPoint(16, 14), title);
}

void RectBox::paintFrame(QPainter &g) const
{
    const int W = width(), H = height();
    const int a = linesize;
    uicommon::drawRoundRect(g, QRect(0, 0, W, H - a), 14, 14, colour, a);
    if (a > 2) {
        g.setOpacity(kEdgeOpacity);
        uicommon::drawRoundRect(g, QRect(0, 0, W, H - a), 14, 14, kBlack, 1);
        // The inner edge of the border. With linesize 4 in a 100 by 60 box the outer shape is 100
        // by 56 and this one starts at 3, 3 and measures 94 by 50, which leaves 3 on each side.
        uicommon::drawRoundRect(g, QRect(a - 1, a - 1, W - 2 * a + 2, H - 3 * a + 2), 12, 12, kBlack, 1);
        g.setOpacity(1.0);
    }
    if (title.isEmpty())
        return;
    const QRect strip(0, 0, W, 20);
    g.save();
    // Erases the rounded top first; a translucent colour would otherwise blend with the frame
    // already drawn there. The strip thus gets square corners.
    g.setCompositionMode(QPainter::CompositionMode_Clear);
    g.fillRect(strip, Qt::transparent);
    g.restore();
    g.fillRect(strip, colour);
    if (a > 2) {
        g.setOpacity(kEdgeOpacity);
        uicommon::drawRect(g, strip, kBlack);
        g.setOpacity(1.0);
    }
    // Covers rows 1 to 19 but spares row 0 and the outermost columns, where the outline stays
    // visible. The line below then closes the strip between the inner edges only.
    g.fillRect(QRect(1, 1, W - 2, 19), colour);
    if (a > 2) {
        g.setOpacity(kEdgeOpacity);
        uicommon::drawLine(g, a - 1, 19, W - a, 19, kBlack);
        g.setOpacity(1.0);
    }
}

// ---- popupString ---------------------------------------------------------

popupString::popupString(QWidget *parent) : QWidget(parent) {}

void popupString::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    const QFontMetrics fm(g.font());
    if (!widHeiSet) {
        const int w = fm.horizontalAdvance(Text) + 20;
        const int h = fm.boundingRect(QRect(0, 0, qMax(1, width()), 100000), Qt::TextWordWrap, Text).height() + 20;
        // Set before resize, so that a paint caused by the new size does not measure again.
        widHeiSet = true;
        resize(w, h);
    }
    // Read after the resize, so this same paint already fills the new size.
    const int W = width(), H = height();
    g.setOpacity(uicommon::opacityFor(transparency));
    uicommon::fillRoundRect(g, QRect(0, 0, W, H - 1), 11, 11, colour);
    g.setOpacity(1.0);
    uicommon::drawRoundRect(g, QRect(0, 0, W, H - 1), 10, 10, QColor(255, 255, 255), 1);
    g.setPen(textColour);
    g.drawText(QPoint(10, fm.ascent() + 10), Text);
}

// ---- crect ---------------------------------------------------------------

crect::crect(QWidget *parent) : Canvas(parent) {}

void crect::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    uicommon::fillRoundRect(g, rect(), CornerWidth, CornerHeight, FillColor);
    if (BorderWidth > 0)
        uicommon::drawRoundRect(g, rect(), CornerWidth, CornerHeight, BorderColor, BorderWidth);
}

void crect::enterEvent(QEnterEvent *)
{
    // Saved before the grey replaces it, for leaveEvent to restore. A FillColor assigned while the
    // pointer is inside lasts only until it leaves.
    col = FillColor;
    FillColor = QColor(128, 128, 128);
    update();
}

void crect::leaveEvent(QEvent *)
{
    if (!col.isValid()) // left without having entered
        return;
    FillColor = col;
    update();
}

// ---- CustomheiFld --------------------------------------------------------

CustomheiFld::CustomheiFld(QWidget *parent) : QLineEdit(parent) {}

// QLineEdit emits textChanged during the call, so its receivers can tell from settingText that the
// program, not the user, changed the text. The base setText is not virtual: a call through a
// QLineEdit pointer leaves the flag alone.
void CustomheiFld::setText(const QString &text)
{
    settingText = true;
    QLineEdit::setText(text);
    settingText = false;
}
