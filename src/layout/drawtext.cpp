// Text elements: plain text in the element's font, size, style and
// alignment, or styled text (RTF) with its own; straight or turned; drawn,
// sent as a thermal printer's text command or kept for the export row.
#include "state/enginestate.h"
#include "layout/datatext.h"
#include "layout/drawers.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "label/renderer.h"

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

} // namespace

void drawText(const Element &e)
{
    need(e.fields, 8, "text");
    const int W = toPoints(cdblg(value(e.fields, 3)), e.run->scaler);
    const int H = toPoints(cdblg(value(e.fields, 4)), e.run->scaler);
    const double sizeValue = cdblg(value(e.fields, 7));
    const int size = std::isfinite(sizeValue) ? int(qBound(-10000.0, sizeValue, 10000.0)) : 0;
    // A turned text drops below its top by its size and one more, in units
    // of the editor's start scale (a dot at 203 dpi) and at that length on
    // every target. Counted in each target's own units the drop shrank on a
    // page printer's finer dots and grew as the canvas zoomed out: a 40-point
    // turned text printed 4 mm higher than Preview showed it.
    const double perStartUnit = e.run->scaler > 0 ? e.run->scaler / (203.0 / 72.0) : 1.0;
    auto startUnits = [perStartUnit](int n) { return int(std::lround(n * perStartUnit)); };
    int y = e.y;
    if (e.rotation != 0)
        y += startUnits(size + 1);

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
        // A style word is compared whole ("Bold Italic" is plain), but the
        // editor writes two or three of them joined by "^" ("Bold^Italic"),
        // as the load's conversion to styled text reads them. A text whose
        // data became a plain field after its look was set keeps that look
        // on the canvas before the layout is saved, as after.
        for (const QString &word : style.split(QLatin1Char('^'))) {
            if (word.compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0)
                st.bold = true;
            else if (word.compare(QLatin1String("Italic"), Qt::CaseInsensitive) == 0)
                st.italic = true;
            else if (word.compare(QLatin1String("Underline"), Qt::CaseInsensitive) == 0)
                st.underline = true;
        }
        if (alignText.compare(QLatin1String("Centre"), Qt::CaseInsensitive) == 0)
            st.align = 2;
        else if (alignText.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
            st.align = 1;
    }

    // In styled text the time mark "/\" stands as the RTF codec writes its
    // backslash, escaped ("/\\"): it is read as the mark, or the time
    // would leave that escape behind to swallow what follows it (a word
    // read as a control word, an escaped "|" or brace printed as it stands).
    QString value = e.value;
    if (styled)
        value.replace(QLatin1String("/\\\\"), QLatin1String("/\\"));
    QString text = dospecialchars(*e.run, value);
    if (e.mode <= -2) {
        // An export row holds what the label shows, not the RTF behind it.
        // A record's line break stands raw in the styled text, where RTF
        // would read it as nothing and join the lines' words: it is made a
        // line break of the text first, as the label draws it.
        if (styled) {
            QString rtfText = text;
            rtfText.replace(QLatin1String("\r\n"), QLatin1String("\\line "));
            rtfText.replace(QLatin1Char('\r'), QLatin1String("\\line "));
            rtfText.replace(QLatin1Char('\n'), QLatin1String("\\line "));
            text = rtf::plainText(rtfText);
        }
        collect(text, *e.run);
    } else {
        label::Text t;
        t.box = QRect(e.x, y, W, H);
        t.turn = e.rotation;
        t.styled = styled;
        t.command = labelcommands::Text{.x = e.x, .y = y, .size = size, .text = text, .scaler = e.run->scaler};
        if (styled) {
            QString rtfText = text;
            rtfText.remove(QLatin1String("/-M"), Qt::CaseInsensitive);
            // A record's Windows line end (CR LF) is one line break, as the
            // plain text and the export row take it: made two, it put an
            // empty line between the record's lines and pushed the last
            // ones out of the box.
            rtfText.replace(QLatin1String("\r\n"), QLatin1String("\\par "));
            rtfText.replace(QLatin1Char('\r'), QLatin1String("\\par "));
            rtfText.replace(QLatin1Char('\n'), QLatin1String("\\par "));
            t.runs = FormattedText(rtf::read(rtfText), e.run->scaler).StyleRuns;
        } else {
            const bool marker = st.align == 0 && text.contains(QLatin1String("/-M"), Qt::CaseInsensitive);
            if (marker)
                text.remove(QLatin1String("/-M"), Qt::CaseInsensitive);
            if (e.rotation != 0) {
                // Laid out in an upright box whose first line starts the
                // text size below its top, turned, and placed that far above y.
                t.runs = FormattedText(plainDocument(text, st), e.run->scaler).StyleRuns;
                t.lead = startUnits(st.size);
            } else if (marker) {
                t.oneLine = true;
                t.runs = {FormattedTextRun{.Bold = st.bold, .Italic = st.italic, .Text = text, .TextFont = st.font,
                                           .TextSize = st.size, .Underline = st.underline}};
            } else {
                t.runs = plainRuns(text, st, e.run->scaler).StyleRuns;
            }
        }
        // A tab moves on to the next half inch (RTF's own default stop) on
        // every target: left to each device, a tab was 10 mm on the canvas
        // and 21 mm on a page printer, and the text after it landed
        // elsewhere on paper than Preview showed it.
        const qreal tabStop = 36.0 * e.run->scaler;
        for (label::TextRun &r : t.runs)
            r.TabStop = tabStop;
        const label::Fault why = e.r->text(t);
        if (!why.isEmpty())
            fault(e.lineindex, why, *e.run);
    }
    hiliteselection(*e.run, e.g, e.x, y, W, H, e.lineindex, e.sectioncode, e.rotation, 0);
}

} // namespace parselabels::walk
