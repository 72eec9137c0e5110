// Styled text as runs: an RTF document's runs for the renderer, which
// breaks them into lines measured on the target device, and back.
#include "state/enginestate.h"
#include "layout/render.h"

#include "label/renderer.h"

#include <QPainter>

#include <cmath>

namespace parselabels {

namespace {

// Points for a run that gives no size of its own; at scale 2 it draws at 24.
constexpr int kDefaultPoints = 12;

} // namespace

// The painter renderer draws the runs; these are the walk's ways in.
static_assert(int(rtf::AlignLeft) == int(label::AlignLeft) && int(rtf::AlignCentre) == int(label::AlignCentre) &&
              int(rtf::AlignRight) == int(label::AlignRight) && int(rtf::AlignDefault) == int(label::AlignDefault));

QString fontFamily(const QString &name) { return label::fontFamily(name); }

// Each line break ends the text of the run before it, so a break inside a run and a paragraph end
// look alike afterwards. The last paragraph gets no break.
FormattedText::FormattedText(const rtf::Document &doc, double scale)
{
    const int fallback = qMax(1, int(std::floor(kDefaultPoints * scale)));
    FormattedTextRun last;
    last.TextSize = fallback;
    for (qsizetype k = 0; k < doc.paragraphs.size(); ++k) {
        const rtf::Paragraph &p = doc.paragraphs.at(k);
        for (const rtf::Run &r : p.runs) {
            FormattedTextRun f;
            f.Alignment = p.align;
            f.Bold = r.bold;
            f.Italic = r.italic;
            f.Underline = r.underline;
            f.TextFont = r.font;
            f.TextColor = r.hasColour ? (r.colour | 0xFF000000u) : 0xFF000000u;
            const double points = r.halfPoints > 0 ? r.halfPoints / 2.0 : kDefaultPoints;
            const double px = std::floor(points * scale);
            // A size that floors to 0 takes the fallback, not 1: 2 points at scale 0.25 gives 0,
            // so 3 is used. The cap comes before the cast because a double too large for int has
            // no defined result.
            f.TextSize = std::isfinite(px) && px >= 1 ? int(qMin(px, 100000.0)) : fallback;
            const QStringList pieces = r.text.split(QLatin1Char('\n'));
            for (qsizetype j = 0; j < pieces.size(); ++j) {
                FormattedTextRun piece = f;
                piece.Text = pieces.at(j);
                if (j + 1 < pieces.size())
                    piece.Text += QLatin1Char('\n');
                // "a\n" splits into "a" and an empty tail, which is dropped; a run with no text at
                // all is one piece and stays, keeping its format.
                if (!piece.Text.isEmpty() || pieces.size() == 1)
                    StyleRuns << piece;
            }
            last = f;
        }
        if (k + 1 < doc.paragraphs.size()) {
            if (!p.runs.isEmpty() && !StyleRuns.isEmpty() && !StyleRuns.last().Text.endsWith(QLatin1Char('\n'))) {
                StyleRuns.last().Text += QLatin1Char('\n');
            } else {
                // An empty paragraph is a line of its own, in the last format.
                FormattedTextRun blank = last;
                // The copied format may come from an earlier paragraph, so the alignment is set
                // anew.
                blank.Alignment = p.align;
                blank.Text = QStringLiteral("\n");
                StyleRuns << blank;
            }
        }
    }
}

// A run ending in a line break closes its paragraph. Sizes stay as scaled: 12 points read at scale
// 2 come back as 48 half points.
rtf::Document FormattedText::ToDocument() const
{
    rtf::Document doc;
    rtf::Paragraph para;
    bool open = false;
    for (const FormattedTextRun &f : StyleRuns) {
        rtf::Run r;
        r.text = f.Text;
        const bool end = r.text.endsWith(QLatin1Char('\n'));
        if (end)
            r.text.chop(1);
        r.font = f.TextFont;
        r.halfPoints = f.TextSize * 2;
        r.bold = f.Bold;
        r.italic = f.Italic;
        r.underline = f.Underline;
        // Black counts as no colour; the constructor turns both into opaque black.
        r.hasColour = (f.TextColor & 0xFFFFFFu) != 0;
        r.colour = f.TextColor & 0xFFFFFFu;
        // Set by each run, so the last run of a paragraph decides its alignment.
        para.align = f.Alignment;
        // A run of only a line break adds no run, yet still closes a paragraph, which keeps blank
        // lines.
        if (!r.text.isEmpty())
            para.runs << r;
        open = true;
        if (end) {
            doc.paragraphs << para;
            para = rtf::Paragraph{};
            open = false;
        }
    }
    // Text after the last break still makes a paragraph; text ending in a break gets no extra
    // empty one.
    if (open)
        doc.paragraphs << para;
    return doc;
}

FormattedText DrawStyledText(QPainter &g, FormattedText text, int x, int y, int w, int h)
{
    text.StyleRuns = label::drawRuns(g, std::move(text.StyleRuns), x, y, w, h, yieldSliced);
    return text;
}

void DrawScaledStyledText(QPainter &g, double scale, const rtf::Document &doc, int x, int y, int w, int h)
{
    DrawStyledText(g, FormattedText(doc, scale), x, y, w, h);
}

void DrawScaledStyledText(QPainter &g, double scale, const QString &rtfText, int x, int y, int w, int h)
{
    DrawScaledStyledText(g, scale, rtf::read(rtfText), x, y, w, h);
}

void drawstringjustified(const RunState &run, const QString &text, int x, int y, int w, int h, int align, QPainter &g)
{
    const QFont f = g.font();
    rtf::Document doc = rtf::fromPlain(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // QFont answers -1 for the point size when it was set in pixels; the pixel size then stands in
    // as points and is scaled like them.
    const int size = f.pointSize() > 0 ? f.pointSize() : f.pixelSize();
    doc.format(0, doc.length(), [&](rtf::Run &r) {
        r.font = f.family();
        r.halfPoints = qMax(0, size) * 2;
        r.bold = f.bold();
        r.italic = f.italic();
        r.underline = f.underline();
    });
    // Here 1 is right and 2 is centre; any value but 0, 1 and 2 leaves the default.
    doc.setAlignment(align == 0 ? rtf::AlignLeft : align == 1 ? rtf::AlignRight : align == 2 ? rtf::AlignCentre : rtf::AlignDefault);
    DrawScaledStyledText(g, run.scaler, doc, x, y, w, h);
}

} // namespace parselabels
