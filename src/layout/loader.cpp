// Loading a layout file and parsing the text held in memory: one line split
// serves both (see loader.h).
#include "layout/loader.h"

#include "state/enginestate.h"
#include "layout/excelimport.h"
#include "layout/labelmodel.h"
#include "layout/layoutlinks.h"
#include "layout/recordsource.h"
#include "layout/macroman.h"
#include "layout/render.h"
#include "layout/rtf.h"
#include "ui/uiservice.h"

#include <QFile>
#include <QFileInfo>

namespace parselabels {

namespace {

bool has(const QString &text, const char *marker) { return text.contains(QLatin1String(marker), Qt::CaseInsensitive); }

// Field n (from 1) of a text on a separator; empty beyond the end.
QString field(const QString &text, QChar sep, int n)
{
    const QStringList parts = text.split(sep);
    return n >= 1 && n <= parts.size() ? parts[n - 1] : QString();
}

// The value of a keyed field: the text between its first and second "=".
QString valueOf(const QString &f) { return field(f, QLatin1Char('='), 2); }

// The page the read was asked from (the record list reads a layout's body only).
int page() { return shownRecord().page(); }

// Every line end as one CR: a CR LF pair is one line end, not two.
QString crLines(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}

// Splits the text into the header lines and the section and element lines,
// noting the section bounds, heights, data-source mark and data columns.
void splitLines(const QString &text)
{
    labellayout.clear();
    labelitems.clear();
    const QStringList lines = text.split(QLatin1Char('\r'));
    const int count = int(lines.size());
    auto line = [&](int i) { return i >= 1 && i <= count ? lines[i - 1] : QString(); };
    bool headerMode = true;
    for (int i = 1; i <= count; ++i) {
        const QString cur = line(i);
        if (cur.trimmed().isEmpty())
            continue;
        if (has(cur, "<Header")) {
            labellayout << cur.trimmed();
            if (has(line(i + 1), "<Headings")) {
                labellayout << line(i + 1).trimmed();
                ++i;
            }
            headerMode = false;
            ++i;
        } else if (headerMode) {
            if (has(cur, "<Label")) {
                headhei = cdblg(valueOf(field(cur, QLatin1Char('|'), 2)));
                gfieldnums.clear();
                if (has(cur, "|~|"))
                    iscsv = -1;
                else if (has(cur, "|Excel|"))
                    iscsv = -2;
                else if (has(cur, "|Filemaker|"))
                    iscsv = -3;
                else if (has(cur, "|ODBC|"))
                    iscsv = -4;
            }
            labellayout << cur.trimmed();
            continue;
        }
        // Section and element lines; the marker tests look at the current
        // line, the element is line i (the line after a "<Header" line).
        if (has(cur, "</Header>"))
            headlen = int(labelitems.size());
        if (has(cur, "<Footer")) {
            footlen = int(labelitems.size());
            foothei = cdblg(valueOf(cur));
        }
        QString element = line(i).trimmed();
        if (element.isEmpty())
            continue;
        if (element.startsWith(QLatin1String("<Te"), Qt::CaseInsensitive))
            element = convertTextElement(element);
        if (iscsv == -1 && element.contains(QLatin1Char('~'))) {
            const QString ref = field(field(element, QLatin1Char('~'), 2), QLatin1Char(' '), 4);
            gfieldnums << wholeNumberOf(ref);
        } else if (iscsv == -2 && has(element, "ExcelCell")) {
            const QString cell = field(field(element, QLatin1Char('('), 2), QLatin1Char(')'), 1);
            // Counted by all the letters: AB is column 28.
            qsizetype letters = 0;
            while (letters < cell.size() && cell.at(letters).isLetter())
                ++letters;
            if (letters > 0)
                gfieldnums << excelimport::columnNumber(QStringView(cell).left(letters));
        }
        labelitems << element;
    }
}

// Only the body lines stay: the footer section from its "<Footer" line, then
// the header section up to its "</Header>" line. A layout without either
// section keeps its lines.
void keepBodyLines()
{
    if (footlen >= 0 && footlen < labelitems.size())
        labelitems.erase(labelitems.begin() + footlen, labelitems.end());
    if (headlen >= 0 && headlen < labelitems.size() && has(labelitems[headlen], "</Header>"))
        labelitems.erase(labelitems.begin(), labelitems.begin() + headlen + 1);
}

void editorPage()
{
    parselabellayout(savetemplate.section(QLatin1Char('\r'), 0, 0));
    layouteditor()->resizeCanvas();
}

void finish()
{
    layouteditor()->enableLayoutMenus();
    lmarg = 0;
    tmarg = 0;
    // The editor's canvas shows the layout just read.
    if (CanvasRedraw *c = canvasRedraw())
        c->redraw();
}

} // namespace

void SetLabelLayoutName(QObject *popup, const QString &name)
{
    (void)popup;
    labellayoutname = name;
}

void SetLabelListBox(QObject *list) { templist = list; }

void loadtemplate(const QString &name, bool bodyOnly, bool forList)
{
    headlen = 0;
    footlen = -1;
    csvrepeat = -1;
    csvopen = 0;
    // The workbook is chosen again for the layout; its loaded sheet stays
    // until another replaces it.
    excelimport::excelfile.clear();
    // The layout object is made from the same file and becomes the current
    // layout; with its records, except for the record list, whose list
    // reads its rows itself in windows (a copy of every record would undo
    // that on a large table). A find started on another page reads its list
    // layout before the record list page shows.
    LabelManager::setCurrentLabelLayout(std::make_shared<LabelManager::KorvaneLabelLayout>(
        LabelManager::LayoutFile{labellayoutname}, page() == 3 || forList));

    const QFileInfo info(labellayoutname);
    if (labellayoutname.isEmpty() || info.fileName().isEmpty() || !info.isFile())
        return;
    QFile file(labellayoutname);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() == 0) {
        ui::msgbox(QStringLiteral("This file is empty and cannot be read"));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QString text = crLines(decodeLayoutBytes(bytes));
    // Blanks before the first "<" go; a text that still does not begin with
    // "<" gets the start of the header tag.
    qsizetype lead = 0;
    while (lead < text.size() && text[lead].isSpace())
        ++lead;
    if (lead < text.size() && text[lead] == QLatin1Char('<'))
        text.remove(0, lead);
    if (!text.startsWith(QLatin1Char('<')))
        text.prepend(QLatin1String("<La"));
    savetemplate = text;

    splitLines(text);
    if (page() == 3 || bodyOnly)
        keepBodyLines();
    if (page() == 2)
        editorPage();
    finish();
    savename = name;
}

void reloadtemplate()
{
    headlen = 0;
    footlen = -1;
    csvopen = 0;
    excelimport::excelfile.clear();
    QString work = crLines(savetemplate.trimmed());
    if (!work.startsWith(QLatin1Char('<')))
        work.prepend(QLatin1String("<La"));
    splitLines(work);
    if (page() == 3)
        keepBodyLines();
    if (page() == 2)
        editorPage();
    finish();
}

void splitwholetemplate()
{
    headlen = 0;
    footlen = -1;
    QString work = crLines(savetemplate.trimmed());
    if (!work.startsWith(QLatin1Char('<')))
        work.prepend(QLatin1String("<La"));
    splitLines(work);
}

QString convertTextElement(const QString &line)
{
    if (line.startsWith(QLatin1String("<Text|||"), Qt::CaseInsensitive))
        return QStringLiteral("#Next Item");
    QStringList fields = line.split(QLatin1Char('|'));
    if (fields.size() < 6)
        return line; // no Data field to convert
    auto at = [&](int n) { return n < fields.size() ? fields[n] : QString(); };
    const QString data = at(5);
    const bool isRtf = has(data, "{\\rtf");
    if (isRtf && has(data, "\\fs"))
        return line;
    // No larger than the styled-text reader keeps (3276 half-points).
    const int size = qBound(0, wholeNumberOf(valueOf(at(7))), 1638);
    rtf::Document doc;
    if (!isRtf) {
        doc = rtf::fromPlain(valueOf(data));
        const QString style = at(8);
        const QString font = valueOf(at(6));
        // The last field carries the line's closing ">".
        QString alignWord = valueOf(at(9)).trimmed();
        if (alignWord.endsWith(QLatin1Char('>')))
            alignWord.chop(1);
        int align = rtf::AlignDefault;
        if (alignWord.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
            align = rtf::AlignLeft;
        else if (alignWord.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
            align = rtf::AlignRight;
        else if (alignWord.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0 ||
                 alignWord.compare(QLatin1String("Centre"), Qt::CaseInsensitive) == 0)
            align = rtf::AlignCentre;
        doc.format(0, doc.length(), [&](rtf::Run &r) {
            r.bold = has(style, "bold");
            r.italic = has(style, "italic");
            r.underline = has(style, "underline");
            r.halfPoints = size * 2;
            r.font = font;
        });
        doc.setAlignment(align);
    } else {
        doc = rtf::read(valueOf(data));
        doc.format(0, doc.length() - 1, [&](rtf::Run &r) { r.halfPoints = size * 2; });
    }
    fields[5] = QStringLiteral("Data=") + rtf::write(doc);
    return fields.join(QLatin1Char('|'));
}

void setFirstPrintTimeValue(const QString &value)
{
    if (customFldLst.isEmpty())
        customFldLst.append(QStringList{QString(), QString()});
    QStringList &cell = customFldLst[0];
    while (cell.size() < 2)
        cell << QString();
    cell[1] = value;
}

SectionBounds sectionBounds(const QStringList &lines)
{
    SectionBounds b;
    const std::pair<const char *, int SectionBounds::*> marks[] = {{"<Hea", &SectionBounds::headerStart},
                                                                   {"</He", &SectionBounds::headerEnd},
                                                                   {"<Foo", &SectionBounds::footerStart},
                                                                   {"</Fo", &SectionBounds::footerEnd}};
    for (int i = 0; i < lines.size(); ++i) {
        const QString head = lines[i].trimmed().left(4);
        for (const auto &[mark, bound] : marks)
            if (head.compare(QLatin1String(mark), Qt::CaseInsensitive) == 0)
                b.*bound = i;
    }
    return b;
}

double cdblg(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    double whole = 0;
    bool digits = false;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        whole = whole * 10 + (t[i].unicode() - '0');
        digits = true;
        ++i;
    }
    double frac = 0, scale = 1;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            frac = frac * 10 + (t[i].unicode() - '0');
            scale *= 10;
            digits = true;
            ++i;
        }
    }
    if (!digits)
        return 0;
    const double v = whole + frac / scale;
    return negative ? -v : v;
}

} // namespace parselabels
