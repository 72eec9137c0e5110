// The editor's entries to the data-text translation (see datafronts.h).
#include "layout/datafronts.h"

#include "layout/datatext.h"
#include "layout/rtftextedit.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "ui/uiservice.h"
#include "uicommon/uicommon.h"

#include <QTextCursor>
#include <QTextEdit>

namespace datafronts {

namespace {

// A text element's data (the editor's selected element is a text), unless
// it is a serial number ("§...").
bool styledElement(const Areas &areas, const QTextEdit *area)
{
    return areas.editor && areas.editor->itype == 2 && !area->toPlainText().startsWith(QChar(0xA7));
}

void write(QTextEdit *area, const QString &text)
{
    if (datatrans::startsRtf(text))
        rtfedit::setRtf(area->document(), text);
    else
        area->setPlainText(text);
}

void putCaret(QTextEdit *area, int at)
{
    QTextCursor c = area->textCursor();
    c.setPosition(qBound(0, at, int(area->document()->characterCount()) - 1));
    area->setTextCursor(c);
}

} // namespace

QString gdataformat(const label::Document &doc, int line)
{
    for (const QString &f : doc.fields(line))
        if (f.startsWith(QLatin1String("Data="), Qt::CaseInsensitive))
            return datatrans::dataValue(f);
    return {};
}

void processBack(const label::Document &doc, int mode, const Areas &areas)
{
    QString text;
    int caret = 0;
    if (mode == 2 || mode == 223) {
        text = gdataformat(doc, areas.editor ? areas.editor->selecteditem : -1);
    } else if (mode == 112) {
        caret = areas.lblFldDat1->textCursor().selectionStart();
        text = uicommon::typedText(areas.lblFldDat1->document());
    } else {
        caret = areas.lblFldDat->textCursor().selectionStart();
        text = styledElement(areas, areas.lblFldDat) ? rtfedit::rtfOf(areas.lblFldDat->document())
                                                     : uicommon::typedText(areas.lblFldDat->document());
    }
    if (text.isEmpty())
        return;
    const QString shown = processBackTmp(doc, text);
    if (mode == 0) {
        if (QTextEdit *editorArea = areas.fieldDataEdit)
            write(editorArea, shown);
        write(areas.lblFldDat, shown);
    } else if (mode == 223) {
        write(areas.lblFldDat, shown);
        putCaret(areas.lblFldDat1, caret);
    } else {
        write(areas.lblFldDat, shown);
        putCaret(areas.lblFldDat, caret);
    }
    if (areas.lblFldDat2)
        rtfedit::setDocument(areas.lblFldDat2->document(), rtfedit::documentOf(areas.lblFldDat->document()));
}

QString processBackTmp(const label::Document &doc, const QString &stored)
{
    if (stored.isEmpty())
        return {};
    return datatrans::toDisplay(stored, datatrans::fromOpenLayout(doc));
}

datatrans::Stored processTextTmp(const label::Document &doc, const QString &display)
{
    if (display.isEmpty())
        return {};
    return datatrans::toStored(display, datatrans::fromOpenLayout(doc));
}

datatrans::Stored processTextm(label::Document &doc, const Areas &areas, FunctionRef<bool()> askPrintAll)
{
    const bool styled = styledElement(areas, areas.lblFldDat);
    const QString text =
        styled ? rtfedit::rtfOf(areas.lblFldDat->document()) : uicommon::typedText(areas.lblFldDat->document());
    datatrans::Stored s = processTextTmp(doc, text);
    if (s.ok() && styled)
        askPrintAllWhenNeeded(doc, s.text, askPrintAll);
    return s;
}

bool askPrintAllWhenNeeded(label::Document &doc, const QString &stored, FunctionRef<bool()> ask)
{
    if (!stored.contains(QLatin1String("itemfield"), Qt::CaseInsensitive))
        return false;
    QString &query = doc.source.lsqlstr;
    if (query != QLatin1String(",") && query != QLatin1String("*") && !query.isEmpty())
        return false;
    const QString source = doc.headerLine().section(QLatin1Char('|'), 8, 8).trimmed();
    static const char *const tables[] = {"halvxitems", "halvxusers", "halvxloc", "halvxlocs"};
    bool builtIn = source.isEmpty();
    for (const char *t : tables)
        builtIn = builtIn || source.compare(QLatin1String(t), Qt::CaseInsensitive) == 0;
    if (!builtIn)
        return false;
    query = printAllQuery(ask && ask());
    if (!doc.header().isEmpty())
        doc.setLine(doc.headerId(0), headerWithQuery(doc.header()[0], query));
    return true;
}

bool askPrintAll(QWidget *parent)
{
    return ui::askYesNo(QStringLiteral("To print all items in the database select the Yes button\r\r"
                                       "To choose which item to print select the No button"),
                        QStringLiteral("Do you want to print all items in the database?"), parent);
}

QString printAllQuery(bool all)
{
    return all ? QStringLiteral("SELECT * FROM items") : QStringLiteral("SELECT * FROM items WHERE itemfield0 = '%<f2>'");
}

QString headerWithQuery(const QString &header, const QString &query)
{
    QStringList f = header.split(QLatin1Char('|'));
    while (f.size() < 12)
        f << QString();
    f[7] = query;
    f[8] = QStringLiteral("halvxitems");
    f[11] = QStringLiteral("Item^halvxitem~SELECT * FROM items");
    return f.join(QLatin1Char('|'));
}

namespace {

bool has(const QString &text, QLatin1String token) { return text.contains(token, Qt::CaseInsensitive); }

// Where the token first stands outside every double-quoted literal (letter
// case ignored), -1 when it does not.
qsizetype outsideQuotes(const QString &text, QLatin1String token)
{
    bool inside = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('"'))
            inside = !inside;
        else if (!inside && QStringView(text).mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The text after the first token up to the token's next occurrence (or the
// end), cut at its first stop.
QString afterToken(const QString &text, QLatin1String token, QChar stop)
{
    const qsizetype from = text.indexOf(token, 0, Qt::CaseInsensitive) + token.size();
    const qsizetype next = text.indexOf(token, from, Qt::CaseInsensitive);
    QString rest = text.mid(from, next < 0 ? -1 : next - from);
    const qsizetype cut = rest.indexOf(stop);
    return cut < 0 ? rest : rest.left(cut);
}

// The leading digits as a number, 0 when there are none.
int leadingNumber(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && n < 9 && text[n].isDigit() && text[n].unicode() < 128)
        ++n;
    return n == 0 ? 0 : text.left(n).toInt();
}

QString removeFirst(QString text, QChar c)
{
    const qsizetype at = text.indexOf(c);
    if (at >= 0)
        text.remove(at, 1);
    return text;
}

SourceView chooser(const char *source, const char *caption, const QString &value)
{
    SourceView v;
    v.source = QLatin1String(source);
    v.page = 1;
    v.chooserCaption = QLatin1String(caption);
    v.chooserValue = value;
    v.secondRow = SourceView::Hidden;
    return v;
}

SourceView plainText()
{
    SourceView v;
    v.source = QStringLiteral("Text");
    v.preview = true;
    return v;
}

} // namespace

DataSource readSource(const QString &text, const QStringList &printNames)
{
    DataSource d;
    const QChar quote = QLatin1Char('"');
    if (text.contains(QLatin1Char('&'))) {
        // An "&" outside every quoted stretch joins terms; one inside a
        // literal is only a character of it (and the literal keeps its quotes).
        bool inside = false;
        for (const QChar c : text) {
            if (c == quote) {
                inside = !inside;
            } else if (c == QLatin1Char('&') && !inside) {
                d.kind = DataSource::Calculation;
                return d;
            }
        }
        return d;
    }
    if (text.startsWith(QLatin1Char('['))) {
        const QStringList parts = text.split(QLatin1Char('.'));
        d.kind = DataSource::DatabaseField;
        d.base = removeFirst(parts[0], QLatin1Char('['));
        d.field = removeFirst(parts.value(1), QLatin1Char(']'));
        return d;
    }
    if (has(text, QLatin1String("~CSV Column Item "))) {
        d.kind = DataSource::CsvColumn;
        d.column = leadingNumber(afterToken(text, QLatin1String("~CSV Column Item "), QLatin1Char('~')).trimmed());
        d.base = parselabels::colNumToString(d.column);
        return d;
    }
    auto inBrackets = [&](QLatin1String token) {
        return removeFirst(afterToken(text, token, QLatin1Char(')')), QLatin1Char('('));
    };
    const struct {
        const char *token;
        DataSource::Kind kind;
    } choosers[] = {{"ExcelCell(", DataSource::WorksheetColumn},
                    {"DBField(", DataSource::SourceField},
                    {"AddressBook(", DataSource::AddressBookField}};
    for (const auto &c : choosers)
        if (has(text, QLatin1String(c.token))) {
            d.kind = c.kind;
            d.base = inBrackets(QLatin1String(c.token));
            return d;
        }
    if (has(text, QLatin1String("%f")) || text.contains(QLatin1Char('{'))) {
        d.kind = DataSource::PrintTimeField;
        if (text.contains(QLatin1Char('{'))) {
            d.braced = true;
            d.base = text.mid(1, text.size() - 2);
        } else if (const qsizetype at = outsideQuotes(text, QLatin1String("%f")); at >= 0) {
            // Rows 0 to 2 are numbered 2 to 4, row 3 and on row + 5. A "%f"
            // inside a literal ("Save 20%free") is text, naming no field.
            const int n = leadingNumber(text.mid(at + 2, 2));
            const int row = n <= 4 ? n - 2 : n - 5;
            if (row >= 0 && row < printNames.size())
                d.base = printNames[row];
        }
        return d;
    }
    if (text.startsWith(QChar(0xA7))) {
        d.kind = DataSource::SerialNumbers;
        return d;
    }
    if (text.startsWith(quote)) {
        d.quoted = true;
        d.literal = text.mid(1, text.size() - 2);
    }
    return d;
}

SourceView recogniseSource(const QString &text, const SourceContext &ctx)
{
    if (ctx.itype != 1 && ctx.itype != 2)
        return {};
    const DataSource d = readSource(text, ctx.printNames);
    switch (d.kind) {
    case DataSource::Calculation: {
        SourceView v;
        v.source = QStringLiteral("Calculation");
        v.page = 2;
        v.editorCaption = QStringLiteral("Show Calculated Field Editor");
        v.preview = true;
        return v;
    }
    case DataSource::DatabaseField: {
        SourceView v = chooser("Database Field", "Field", d.field);
        if (!ctx.singleFieldChooser) {
            v.chooserCaption = QStringLiteral("Database");
            v.chooserValue = d.base;
            v.secondRow = SourceView::Shown;
            v.secondValue = d.field;
        }
        return v;
    }
    case DataSource::CsvColumn:
        return chooser("CSV File", "CSV Column", d.base);
    case DataSource::WorksheetColumn:
        return chooser("Excel Worksheet", "Worksheet Column", d.base);
    case DataSource::SourceField:
        return ctx.sourceKind == 4 ? chooser("FileMaker", "FileMaker Field", d.base) : chooser("ODBC", "ODBC Field", d.base);
    case DataSource::AddressBookField:
        return chooser("Address Book", "Address Book Field", d.base);
    case DataSource::PrintTimeField: {
        SourceView v = chooser("Print Time Entry Field", "Print Time Entry Field", d.base);
        // The area shows the field by its name; a code no print-time field
        // names, or a "%f" that is literal text, is shown as it is: "{}" in
        // its place would be stored over the element's data by the next OK.
        v.rewriteData = d.braced || !d.base.isEmpty();
        v.shownData = d.braced ? text : QLatin1Char('{') + d.base + QLatin1Char('}');
        return v;
    }
    case DataSource::SerialNumbers: {
        SourceView v;
        v.source = QStringLiteral("Serial Numbers");
        v.page = 2;
        v.editorCaption = QStringLiteral("Show Serial Numbers Editor");
        return v;
    }
    case DataSource::Text:
        break;
    }
    SourceView v = plainText();
    if (d.quoted) {
        v.rewriteData = true;
        v.shownData = d.literal;
    }
    return v;
}

} // namespace datafronts
