// Loading a layout file and parsing the text held in memory: one line split
// serves both (see loader.h).
#include "layout/loader.h"

#include "db/layoutquery.h"

#include "state/enginestate.h"
#include "layout/datatext.h"
#include "layout/excelimport.h"
#include "layout/inspector.h"
#include "layout/labelmodel.h"
#include "layout/layoutlinks.h"
#include "layout/recordsource.h"
#include "layout/macroman.h"
#include "layout/render.h"
#include "layout/rtf.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <map>
#include <optional>

#include <sys/stat.h>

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
int page(const RunState &run) { return shownPage(run); }

// Every line end as one CR: a CR LF pair is one line end, not two.
QString crLines(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}

// The older text elements of the parsed lines in their current form.
void convertElements(label::Document &doc)
{
    for (int i = 0; i < doc.itemCount(); ++i) {
        const QString element = doc.item(i);
        if (element.startsWith(QLatin1String("<Te"), Qt::CaseInsensitive)) {
            const QString converted = convertTextElement(element);
            if (converted != element)
                doc.readItemAs(i, converted);
        }
    }
}

// The data-source mark of the open layout's lines and the data columns its
// elements read.
void noteDataColumns(label::Document &doc)
{
    // The data-source mark of the "<Label" lines before the header section.
    for (const QString &cur : doc.header()) {
        if (has(cur, "<Header"))
            break;
        if (!has(cur, "<Label"))
            continue;
        if (has(cur, "|~|"))
            doc.source.iscsv = -1;
        else if (has(cur, "|Excel|"))
            doc.source.iscsv = -2;
        else if (has(cur, "|Filemaker|"))
            doc.source.iscsv = -3;
        else if (has(cur, "|ODBC|"))
            doc.source.iscsv = -4;
    }
    for (int i = 0; i < doc.itemCount(); ++i) {
        const QString element = doc.item(i);
        if (doc.source.iscsv == -1 && element.contains(QLatin1Char('~'))) {
            const QString ref = field(field(element, QLatin1Char('~'), 2), QLatin1Char(' '), 4);
            doc.gfieldnums << wholeNumberOf(ref);
        } else if (doc.source.iscsv == -2 && has(element, "ExcelCell")) {
            const QString cell = field(field(element, QLatin1Char('('), 2), QLatin1Char(')'), 1);
            // Counted by all the letters: AB is column 28.
            qsizetype letters = 0;
            while (letters < cell.size() && cell.at(letters).isLetter())
                ++letters;
            if (letters > 0)
                doc.gfieldnums << excelimport::columnNumber(QStringView(cell).left(letters));
        }
    }
}

// Splits the text into the document's lines, then reads the elements as
// they mean now: older text elements in their current form, the data-source
// mark and the data columns the elements read.
void splitLines(label::Document &doc, const QString &text, const label::LayoutSourceForm &form = {})
{
    doc.parse(text, form);
    convertElements(doc);
    noteDataColumns(doc);
}

// What tells a file's contents apart without reading them: its path, size,
// times of the last write and change (to the nanosecond) and which file it
// is (a whole-file save puts a new file in the old one's place).
struct FileStamp {
    QString path;
    qint64 size = -1;
    qint64 modified = 0, changed = 0;
    quint64 device = 0, inode = 0;
    bool operator==(const FileStamp &) const = default;
};
FileStamp stampOf(const QString &path, const struct stat &st)
{
    return {path,
            qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
            quint64(st.st_dev),
            quint64(st.st_ino)};
}
std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stampOf(path, st);
}

// A list layout as the record list last read it, kept while its file is
// unchanged: every find and listing reads its list layout, and reading and
// parsing it again gave the same lines each time. Only the text and its
// lines are kept; the layout object is made anew at each read, as the open
// layout's values are set anew, so nothing one listing changes reaches the
// next.
struct ListRead {
    FileStamp stamp;
    QByteArray bytes;
    QString decoded;
    QString text;          // as the document's text holds it
    label::Document parsed; // its lines, older text elements converted
};
std::map<QString, ListRead> &listReads()
{
    static std::map<QString, ListRead> reads;
    return reads;
}

// Only the body lines stay: the footer section from its "<Footer" line, then
// the header section up to its "</Header>" line. A layout without either
// section keeps its lines.
void keepBodyLines(label::Document &doc)
{
    if (doc.footlen >= 0 && doc.footlen < doc.itemCount())
        doc.removeItems(doc.footlen, doc.itemCount() - doc.footlen);
    if (doc.headlen >= 0 && doc.headlen < doc.itemCount() && has(doc.item(doc.headlen), "</Header>"))
        doc.removeItems(0, doc.headlen + 1);
}

// The layout object of this open, made from the text just read rather than
// from a second read of the file. A path that is no file gives the object
// at its start values, one that cannot be read names its file only.
LabelManager::LayoutPtr modelOf(OpenLayout &layout, RunState &run, const QString &path, const QString *text,
                                bool withoutRecords)
{
    using LabelManager::KorvaneLabelLayout;
    if (!text) {
        auto empty = std::make_shared<KorvaneLabelLayout>();
        empty->recordsLeftOut = withoutRecords;
        if (!path.isEmpty() && QFileInfo(path).isFile())
            empty->filepath = path;
        return empty;
    }
    return std::make_shared<KorvaneLabelLayout>(layout, run, LabelManager::LayoutFile{path}, *text, withoutRecords);
}

void editorPage(OpenLayout &layout, RunState &run)
{
    parselabellayout(layout, run, layout.doc.headerLine());
    layouteditor()->resizeCanvas();
}

void finish(label::Document &doc)
{
    layouteditor()->enableLayoutMenus();
    doc.lmarg = lengths::Dots(0);
    doc.tmarg = lengths::Dots(0);
    // The editor's canvas shows the layout just read.
    if (CanvasRedraw *c = canvasRedraw())
        c->redraw();
}

} // namespace

// Every writer ends each line with a line end, and every line but a comment
// closes with ">"; a file without either at its end stops inside a line: a
// copy or a save that did not finish. Blanks after the last line end are a
// line of nothing (a file edited by hand often ends so), which the reader
// skips like any blank line. A last line that is a comment of the user's
// own ("#" first, as a file edited by hand may end) needs no line end: it
// has no ">" to lose. The comment lines the program writes itself (the
// separator "#Next Item" between elements, the body's two notes) always
// have their line end, so one that ends the file without it, or stops
// part way through it, is a write that did not finish.
bool layoutBytesWhole(const QByteArray &bytes)
{
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\t'))
        --end;
    if (end == 0)
        return false;
    if (bytes[end - 1] == '\r' || bytes[end - 1] == '\n' || bytes[end - 1] == '>')
        return true;
    qsizetype start = end;
    while (start > 0 && bytes[start - 1] != '\r' && bytes[start - 1] != '\n')
        --start;
    // The first line is the header, never a comment.
    if (start == 0 || bytes[start] != '#')
        return false;
    const QByteArray last = bytes.mid(start, end - start);
    for (const char *own : {"#Next Item", "#Layout descriptions start", "#Layout items come after this line"})
        if (QByteArray(own).startsWith(last))
            return false;
    return true;
}

void SetLabelLayoutName(label::Document &doc, QObject *popup, const QString &name)
{
    (void)popup;
    doc.file.labellayoutname = name;
}

void SetLabelListBox(QObject *list) { templist() = list; }

void layoutFileWritten() { listReads().clear(); }

QString layoutTextOf(const QByteArray &bytes, const QString &decoded, label::LayoutSourceForm &form)
{
    form = {};
    if (bytes.startsWith("\xEF\xBB\xBF"))
        form.mark = bytes.left(3);
    else if (bytes.startsWith("\xC3\xAF\xC2\xBB\xC2\xBF"))
        form.mark = bytes.left(6);
    form.macRoman = decoded != QString::fromUtf8(bytes.mid(form.mark.size()));
    // Blanks before the first "<" go; a text that still does not begin
    // with "<" gets the start of the header tag.
    QString text = decoded;
    qsizetype lead = 0;
    while (lead < text.size() && text[lead].isSpace())
        ++lead;
    if (lead < text.size() && text[lead] == QLatin1Char('<')) {
        form.lead = text.left(lead);
        text.remove(0, lead);
    }
    if (!text.startsWith(QLatin1Char('<'))) {
        text.prepend(QLatin1String("<La"));
        form.tagAdded = true;
    }
    return text;
}

LoadOutcome loadtemplate(OpenLayout &layout, RunState &run, const QString &name, bool bodyOnly, bool forList)
{
    label::Document &doc = layout.doc;
    // The layout object's data load and the header's file step both ask
    // for a CSV layout's file: the user is asked once.
    const label::CsvAskedOnce askedOnce(doc.source);
    // The opening's queries (the layout object's count and rows, the
    // header's read of the same query) wait one bound in all, not one each;
    // stopped by it, the layout opens with the records read by then, and
    // the user is told so once.
    const databaseutils::SharedQueryBound bound;
    // The editor's layout is drawn on its canvas from what this opening
    // reads: a drawing after it runs none of the same statements again.
    std::optional<databaseutils::KeepingReads> keeping;
    if (layout.editor) {
        layout.shownReads = std::make_shared<databaseutils::KeptReads>();
        keeping.emplace(*layout.shownReads);
    }
    const auto slow = qScopeGuard([&bound, &doc] {
        if (bound.passed())
            ui::msgbox(QStringLiteral("The layout \"%1\" was opened without all of its records: reading them took "
                                      "longer than %2 seconds. Make the layout's query lighter and open it again.")
                           .arg(QFileInfo(doc.file.labellayoutname).fileName())
                           .arg(databaseutils::SharedQueryBound::seconds()));
    });

    // The file is read and decoded once; the layout object and the lines
    // come from that one text.
    const QString path = doc.file.labellayoutname;
    const QFileInfo info(path);
    const bool isFile = !path.isEmpty() && !info.fileName().isEmpty() && info.isFile();
    // The record list's read of a list layout whose file is as it was at
    // the last such read takes that read's text and lines.
    const ListRead *kept = nullptr;
    if (forList && isFile) {
        const auto it = listReads().find(path);
        if (it != listReads().end()) {
            if (stampOf(path) == it->second.stamp)
                kept = &it->second;
            else
                listReads().erase(it);
        }
    }
    QFile file(path);
    const bool readable = kept || (isFile && file.open(QIODevice::ReadOnly));
    // The file's stamp as it is opened, so a change made while it is read
    // shows at the next read.
    struct stat opened;
    const bool stamped = !kept && readable && ::fstat(file.handle(), &opened) == 0;
    const QByteArray bytes = kept ? kept->bytes : readable ? file.readAll() : QByteArray();
    const bool wholeRead = kept || (readable && file.error() == QFileDevice::NoError);
    file.close();
    // A file refused here changes nothing of the open layout: read as far
    // as it goes, a file cut short would open as a layout with fewer
    // elements than it had, or none, and a save would write that over it.
    if (readable && bytes.isEmpty()) {
        ui::msgbox(QStringLiteral("This file is empty and cannot be read"));
        return LoadOutcome::Refused;
    }
    if (readable && (!wholeRead || !layoutBytesWhole(bytes))) {
        ui::msgbox(QStringLiteral("The layout \"%1\" cannot be read: its file is incomplete or damaged")
                       .arg(info.fileName()));
        return LoadOutcome::Refused;
    }
    const QString decoded = kept ? kept->decoded : decodeLayoutBytes(bytes);
    // A file whose first line is no label header (a header line deleted by
    // hand, a file of another kind, nothing but blank lines) is no layout,
    // as a print says of it: opened, its lines would show on the sheet of
    // the layout before, and a save would write them back as a layout.
    if (readable && !kept) {
        label::LayoutSourceForm form;
        if (!layoutTextOf(bytes, decoded, form).startsWith(QLatin1String("<Label"), Qt::CaseInsensitive)) {
            ui::msgbox(QString::fromLatin1(kInvalidLayout));
            return LoadOutcome::Refused;
        }
    }
    doc.headlen = 0;
    doc.footlen = -1;
    doc.source.csvrepeat = -1;
    doc.source.csvopen = 0;
    // A sort clicked on the record list belongs to the listing it was made
    // in. The layout read now comes in its own query's order: the clause
    // left after a query with an ORDER BY of its own would make it
    // unreadable, and after any other would reorder it by a column it may
    // not show.
    doc.source.zOrderBy.clear();
    // The workbook is chosen again for the layout; its loaded sheet stays
    // until another replaces it.
    excelimport::excelfile().clear();

    // The layout object becomes the current layout; with its records,
    // except for the record list, whose list reads its rows itself in
    // windows (a copy of every record would undo that on a large table). A
    // find started on another page reads its list layout before the record
    // list page shows.
    // (A file that is not there, or cannot be opened, leaves the object at
    // its start values and the lines as they were.)
    LabelManager::setCurrentLabelLayout(
        doc, modelOf(layout, run, doc.file.labellayoutname, readable ? &decoded : nullptr, page(run) == 3 || forList));
    if (!readable)
        return LoadOutcome::Unopened;
    // The editor's layout shows its list title (its title when it has none)
    // over the record list; a layout named "Item List", "User List" or
    // "Location List" (the whole name) leaves the title its listing gives.
    if (layout.editor) {
        const QString &whole = doc.file.labellayoutname;
        if (whole != QLatin1String("Item List") && whole != QLatin1String("User List") &&
            whole != QLatin1String("Location List")) {
            const LabelManager::LayoutPtr model = LabelManager::CurrentLabelLayout(doc);
            const QString title = !model ? QString() : model->listTitle.isEmpty() ? model->title : model->listTitle;
            recordpage()->showReportTitle(title);
        }
    }

    if (kept) {
        doc.setText(kept->text);
        doc.parseLike(kept->parsed);
        noteDataColumns(doc);
    } else {
        label::LayoutSourceForm form;
        const QString text = layoutTextOf(bytes, decoded, form);
        doc.setText(crLines(text));
        if (forList && stamped && wholeRead) {
            ListRead read{stampOf(path, opened), bytes, decoded, doc.text(), {}};
            read.parsed.parse(text, form);
            convertElements(read.parsed);
            doc.parseLike(read.parsed);
            noteDataColumns(doc);
            // A few list layouts are read in turn (items, users,
            // locations); more are not worth keeping.
            if (listReads().size() >= 8)
                listReads().clear();
            listReads().insert_or_assign(path, std::move(read));
        } else {
            splitLines(doc, text, form);
        }
    }
    // The related fields of the layout (a list layout's related columns
    // among them) run the relationships of its own text.
    doc.source.relationships = reportRelationships(doc.text());
    // The layout object's elements are the document's lines from here on
    // (before the record list drops the header and footer lines, which
    // leave their elements with the values they read).
    if (const LabelManager::LayoutPtr model = LabelManager::CurrentLabelLayout(doc))
        model->viewDocument(doc);
    if (page(run) == 3 || bodyOnly)
        keepBodyLines(doc);
    doc.lmarg = lengths::Dots(0);
    doc.tmarg = lengths::Dots(0);
    doc.file.savename = name;
    // A layout its opener keeps apart from the editor's (a transaction
    // document the booking page prints) shows nowhere.
    if (!layout.editor)
        return LoadOutcome::Loaded;
    if (page(run) == 2)
        editorPage(layout, run);
    finish(doc);
    // The inspector lists the print-time fields of the layout just read.
    inspector()->TemplateLoaded();
    return LoadOutcome::Loaded;
}

void reloadtemplate(OpenLayout &layout, RunState &run)
{
    label::Document &doc = layout.doc;
    doc.headlen = 0;
    doc.footlen = -1;
    doc.source.csvopen = 0;
    excelimport::excelfile().clear();
    QString work = crLines(doc.text().trimmed());
    if (!work.startsWith(QLatin1Char('<')))
        work.prepend(QLatin1String("<La"));
    splitLines(doc, work);
    doc.source.relationships = reportRelationships(doc.text());
    // The text is the editor's layout just saved, never a list layout: a
    // save made on the way to the record list page must keep its header,
    // footer and every element, or the editor would show, and save next
    // time, a layout cut down to its list columns.
    if (page(run) == 2)
        editorPage(layout, run);
    finish(doc);
}

void splitwholetemplate(label::Document &doc)
{
    doc.headlen = 0;
    doc.footlen = -1;
    QString work = crLines(doc.text().trimmed());
    if (!work.startsWith(QLatin1Char('<')))
        work.prepend(QLatin1String("<La"));
    splitLines(doc, work);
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
        // The size goes over every character. The styled text this form was
        // meant for held a closing line end, which was its last character;
        // this text holds none, so its last character is text, and a size
        // stopping before it would give it another size and put the size
        // change inside the code it closes: "[itemfield4]" at the end of a
        // data text would become "[itemfield4\plain ]" and print nothing.
        // (The field-data editor's text is styled text without sizes, so it
        // comes through here at every load.)
        doc = rtf::read(valueOf(data));
        doc.format(0, doc.length(), [&](rtf::Run &r) { r.halfPoints = size * 2; });
    }
    fields[5] = QStringLiteral("Data=") + rtf::write(doc);
    return fields.join(QLatin1Char('|'));
}

void setFirstPrintTimeValue(label::Document &doc, const QString &value)
{
    if (doc.printFields.customFldLst.isEmpty())
        doc.printFields.customFldLst.append(QStringList{QString(), QString()});
    QStringList &cell = doc.printFields.customFldLst[0];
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

double cdblg(const QString &text) { return numbertext::leadingDecimal(text); }

} // namespace parselabels
