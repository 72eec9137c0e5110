// Styled data texts in a text area (see rtftextedit.h).
#include "layout/rtftextedit.h"

#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>

namespace rtfedit {

namespace {

// A line break inside a paragraph: the area keeps it as a line separator,
// a paragraph end is a block of its own.
constexpr char16_t kLineSeparator = 0x2028;

QTextCharFormat formatOf(const rtf::Run &r)
{
    QTextCharFormat f;
    if (!r.font.isEmpty())
        f.setFontFamilies({r.font});
    if (r.halfPoints > 0)
        f.setFontPointSize(r.halfPoints / 2.0);
    if (r.bold)
        f.setFontWeight(QFont::Bold);
    if (r.italic)
        f.setFontItalic(true);
    if (r.underline)
        f.setFontUnderline(true);
    if (r.hasColour)
        f.setForeground(QColor::fromRgb(r.colour));
    return f;
}

rtf::Run runOf(const QTextCharFormat &f, const QString &text)
{
    rtf::Run r;
    r.text = text;
    r.text.replace(QChar(kLineSeparator), QLatin1Char('\n'));
    if (f.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = f.fontFamilies().toStringList();
        r.font = families.value(0);
    }
    if (f.hasProperty(QTextFormat::FontPointSize))
        r.halfPoints = int(std::lround(f.fontPointSize() * 2));
    r.bold = f.fontWeight() >= QFont::Bold;
    r.italic = f.fontItalic();
    r.underline = f.fontUnderline();
    if (f.hasProperty(QTextFormat::ForegroundBrush)) {
        r.hasColour = true;
        r.colour = f.foreground().color().rgb();
    }
    return r;
}

} // namespace

void setDocument(QTextDocument *target, const rtf::Document &doc)
{
    // Loading is no edit of the user's: an undo in the area takes back
    // what they typed since, never the loaded text (the plain text setters
    // begin afresh the same way).
    const bool undo = target->isUndoRedoEnabled();
    target->setUndoRedoEnabled(false);
    const auto restore = qScopeGuard([target, undo] { target->setUndoRedoEnabled(undo); });
    target->clear();
    QTextCursor c(target);
    for (int k = 0; k < doc.paragraphs.size(); ++k) {
        const rtf::Paragraph &p = doc.paragraphs[k];
        QTextBlockFormat b;
        if (p.align == rtf::AlignLeft)
            b.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        else if (p.align == rtf::AlignCentre)
            b.setAlignment(Qt::AlignHCenter);
        else if (p.align == rtf::AlignRight)
            b.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        if (k == 0)
            c.setBlockFormat(b);
        else
            c.insertBlock(b, QTextCharFormat());
        for (const rtf::Run &r : p.runs) {
            QString text = r.text;
            text.replace(QLatin1Char('\n'), QChar(kLineSeparator));
            c.insertText(text, formatOf(r));
        }
    }
}

rtf::Document documentOf(const QTextDocument *source)
{
    rtf::Document doc;
    for (QTextBlock b = source->begin(); b.isValid(); b = b.next()) {
        rtf::Paragraph p;
        const QTextBlockFormat bf = b.blockFormat();
        if (bf.hasProperty(QTextFormat::BlockAlignment)) {
            const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
            p.align = a & Qt::AlignHCenter ? rtf::AlignCentre : a & Qt::AlignRight ? rtf::AlignRight : rtf::AlignLeft;
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            const rtf::Run r = runOf(f.charFormat(), f.text());
            if (!p.runs.isEmpty() && p.runs.last().sameFormat(r))
                p.runs.last().text += r.text;
            else
                p.runs << r;
        }
        doc.paragraphs << p;
    }
    // An empty area is no paragraph at all, as the codec reads an empty text.
    if (doc.paragraphs.size() == 1 && doc.paragraphs[0].runs.isEmpty() && doc.paragraphs[0].align == rtf::AlignDefault)
        doc.paragraphs.clear();
    return doc;
}

void setRtf(QTextDocument *target, const QString &rtfText) { setDocument(target, rtf::read(rtfText)); }

QString rtfOf(const QTextDocument *source) { return rtf::write(documentOf(source)); }

} // namespace rtfedit
