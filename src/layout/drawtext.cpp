// Text elements: plain text in the element's font, size, style and
// alignment, or styled text (RTF) with its own; straight or turned; drawn,
// sent as a thermal printer's text command or kept for the export row.
#include "state/enginestate.h"
#include "layout/datatext.h"
#include "layout/drawers.h"
#include "layout/loader.h"
#include "layout/render.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace parselabels::walk {

namespace {

struct PlainStyle {
    QString font;
    int size = 0;
    bool bold = false, italic = false, underline = false;
    int align = 0; // 0 left, 1 right, 2 centre
};

rtf::Document plainDocument(const QString &text, const PlainStyle &st)
{
    rtf::Document doc = rtf::fromPlain(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    doc.format(0, doc.length(), [&](rtf::Run &r) {
        r.font = st.font;
        r.halfPoints = qBound(0, st.size, 1600) * 2;
        r.bold = st.bold;
        r.italic = st.italic;
        r.underline = st.underline;
    });
    doc.setAlignment(st.align == 1 ? rtf::AlignRight : st.align == 2 ? rtf::AlignCentre : rtf::AlignLeft);
    return doc;
}

// The plain text as runs to draw at the scale. Most texts are one line
// (a field, a name, a number): those become their one run directly, sized
// as the document route sizes it, without building a document to read back.
FormattedText plainRuns(const QString &text, const PlainStyle &st, double scale)
{
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return FormattedText(plainDocument(text, st), scale);
    FormattedText f;
    if (text.isEmpty())
        return f;
    constexpr double kDefaultPoints = 12;
    const int halfPoints = qBound(0, st.size, 1600) * 2;
    const double px = std::floor((halfPoints > 0 ? halfPoints / 2.0 : kDefaultPoints) * scale);
    FormattedTextRun r;
    r.Alignment = st.align == 1 ? rtf::AlignRight : st.align == 2 ? rtf::AlignCentre : rtf::AlignLeft;
    r.Bold = st.bold;
    r.Italic = st.italic;
    r.Underline = st.underline;
    r.TextFont = st.font;
    r.Text = text;
    r.TextSize = std::isfinite(px) && px >= 1 ? int(qMin(px, 100000.0)) : qMax(1, int(std::floor(kDefaultPoints * scale)));
    f.StyleRuns << r;
    return f;
}

// A transparent picture of the box, or a fault when it cannot be made.
QImage boxPicture(int w, int h, int lineindex)
{
    if (w <= 0 || h <= 0)
        return {};
    if (hugeLength(w) || hugeLength(h)) {
        fault(lineindex, QStringLiteral("a turned text box of %1 by %2 is too large to draw").arg(w).arg(h));
        return {};
    }
    QImage box(w, h, QImage::Format_ARGB32_Premultiplied);
    if (box.isNull()) {
        fault(lineindex, QStringLiteral("no picture of %1 by %2 for a turned text").arg(w).arg(h));
        return {};
    }
    box.fill(Qt::transparent);
    return box;
}

void placeTurned(QPainter &g, const QImage &box, int angle, int x, int y, int lineindex)
{
    const QImage turned = RotatePicture(angle, box, 32);
    if (turned.isNull()) {
        fault(lineindex, QStringLiteral("the text could not be turned by %1 degrees").arg(angle));
        return;
    }
    g.drawImage(QPoint(x, y), turned);
}

// Plain text turned: laid out in an upright box whose first line starts the
// text size below its top, then turned and placed that far above y.
void drawrotatedstring(QPainter &g, int x, int y, int w, int h, const QString &text, int angle, const PlainStyle &st,
                       int lineindex)
{
    QImage box = boxPicture(w, h, lineindex);
    if (box.isNull())
        return;
    {
        QPainter p(&box);
        p.setRenderHint(QPainter::TextAntialiasing, g.testRenderHint(QPainter::TextAntialiasing));
        DrawScaledStyledText(p, currentRun().scaler, plainDocument(text, st), 0, st.size, w, h);
    }
    placeTurned(g, box, angle, x, y - st.size, lineindex);
}

void drawrotatedstringstyled(QPainter &g, int x, int y, int w, int h, const QString &rtfText, int angle, int lineindex)
{
    QImage box = boxPicture(w, h, lineindex);
    if (box.isNull())
        return;
    {
        QPainter p(&box);
        DrawScaledStyledText(p, currentRun().scaler, rtfText, 0, 0, w, h);
    }
    placeTurned(g, box, angle, x, y, lineindex);
}

// One line at (x, baseline y), no wider than w, shortened to fit; the size
// is the layout's as it stands.
void drawSingleLine(QPainter &g, const QString &text, int x, int y, int w, const PlainStyle &st)
{
    if (w <= 0)
        return;
    g.save();
    QFont f(fontFamily(st.font));
    f.setPixelSize(qMax(1, st.size));
    f.setBold(st.bold);
    f.setItalic(st.italic);
    f.setUnderline(st.underline);
    g.setFont(f);
    g.setPen(Qt::black);
    const QFontMetrics fm(f, g.device());
    g.drawText(QPoint(x, y), fm.elidedText(text, Qt::ElideRight, w));
    g.restore();
}

} // namespace

void drawText(const Element &e)
{
    need(e.fields, 8, "text");
    const int W = toPoints(cdblg(value(e.fields, 3)));
    const int H = toPoints(cdblg(value(e.fields, 4)));
    const double sizeValue = cdblg(value(e.fields, 7));
    const int size = std::isfinite(sizeValue) ? int(qBound(-10000.0, sizeValue, 10000.0)) : 0;
    int y = e.y;
    if (e.rotation != 0)
        y += size + 1;

    const bool styled = e.value.startsWith(QLatin1String("{\\rtf"), Qt::CaseInsensitive);
    PlainStyle st;
    st.size = size;
    QString alignText;
    if (!styled) {
        need(e.fields, 10, "text");
        st.font = value(e.fields, 6);
        QString style = value(e.fields, 8);
        alignText = value(e.fields, 9);
        QString closing = e.fields.size() == 11 ? value(e.fields, 10) : QString();
        // One closing "|" or ">" comes off the first of these that holds text.
        auto trim = [](QString &v) {
            if (v.endsWith(QLatin1Char('|')) || v.endsWith(QLatin1Char('>')))
                v.chop(1);
        };
        if (!closing.isEmpty())
            trim(closing);
        else if (!alignText.isEmpty())
            trim(alignText);
        else
            trim(style);
        if (style.compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0)
            st.bold = true;
        else if (style.compare(QLatin1String("Italic"), Qt::CaseInsensitive) == 0)
            st.italic = true;
        else if (style.compare(QLatin1String("Underline"), Qt::CaseInsensitive) == 0)
            st.underline = true;
        if (alignText.compare(QLatin1String("Centre"), Qt::CaseInsensitive) == 0)
            st.align = 2;
        else if (alignText.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
            st.align = 1;
    }

    QString text = dospecialchars(e.value);
    if (e.mode <= -2) {
        // An export row holds what the label shows, not the RTF behind it.
        collect(styled ? rtf::plainText(text) : text);
    } else if (styled) {
        text.remove(QLatin1String("/-M"), Qt::CaseInsensitive);
        text.replace(QLatin1Char('\r'), QLatin1String("\\par "));
        text.replace(QLatin1Char('\n'), QLatin1String("\\par "));
        if (e.g) {
            if (e.rotation != 0)
                drawrotatedstringstyled(*e.g, e.x, y, W, H, text, e.rotation, e.lineindex);
            else
                DrawScaledStyledText(*e.g, e.run->scaler, text, e.x, y, W, H);
        }
    } else if (e.run->thermalout == 2) {
        if (onRunPage())
            thermalCommands().dotext(labelcommands::Text{.x = e.x, .y = y, .size = size, .text = text});
    } else if (e.g) {
        const bool marker = st.align == 0 && text.contains(QLatin1String("/-M"), Qt::CaseInsensitive);
        if (marker)
            text.remove(QLatin1String("/-M"), Qt::CaseInsensitive);
        if (e.rotation != 0)
            drawrotatedstring(*e.g, e.x, y, W, H, text, e.rotation, st, e.lineindex);
        else if (marker)
            drawSingleLine(*e.g, text, e.x, y, W, st);
        else
            DrawStyledText(*e.g, plainRuns(text, st, e.run->scaler), e.x, y, W, H);
    }
    hiliteselection(e.g, e.x, y, W, H, e.lineindex, e.sectioncode, e.rotation, 0);
}

} // namespace parselabels::walk
