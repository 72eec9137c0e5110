// The editor's entries to the data-text translation (see datafronts.h).
#include "layout/datafronts.h"

#include "layout/rtftextedit.h"
#include "state/enginestate.h"
#include "state/layoutdocument.h"
#include "ui/uiservice.h"

#include <QTextCursor>
#include <QTextEdit>

namespace datafronts {

namespace {

using parselabels::document;
using parselabels::editor;

bool styledElement(const QTextEdit *area)
{
    return editor().itype == 2 && !area->toPlainText().startsWith(QChar(0xA7));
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

QString gdataformat()
{
    const int i = editor().selecteditem;
    for (const QString &f : document().fields(i))
        if (f.startsWith(QLatin1String("Data="), Qt::CaseInsensitive))
            return datatrans::dataValue(f);
    return {};
}

void processBack(int mode, const Areas &areas)
{
    QString text;
    int caret = 0;
    if (mode == 2 || mode == 223) {
        text = gdataformat();
    } else if (mode == 112) {
        caret = areas.lblFldDat1->textCursor().selectionStart();
        text = areas.lblFldDat1->toPlainText();
    } else {
        caret = areas.lblFldDat->textCursor().selectionStart();
        text = styledElement(areas.lblFldDat) ? rtfedit::rtfOf(areas.lblFldDat->document())
                                               : areas.lblFldDat->toPlainText();
    }
    if (text.isEmpty())
        return;
    const QString shown = processBackTmp(text);
    if (mode == 0) {
        if (QTextEdit *editorArea = areas.fieldDataEdit ? areas.fieldDataEdit() : nullptr)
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

QString processBackTmp(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    return datatrans::toDisplay(stored, datatrans::fromOpenLayout());
}

datatrans::Stored processTextTmp(const QString &display)
{
    if (display.isEmpty())
        return {};
    return datatrans::toStored(display, datatrans::fromOpenLayout());
}

datatrans::Stored processTextm(const Areas &areas, const std::function<bool()> &askPrintAll)
{
    const bool styled = styledElement(areas.lblFldDat);
    const QString text = styled ? rtfedit::rtfOf(areas.lblFldDat->document()) : areas.lblFldDat->toPlainText();
    datatrans::Stored s = processTextTmp(text);
    if (s.ok() && styled)
        askPrintAllWhenNeeded(s.text, askPrintAll);
    return s;
}

bool askPrintAllWhenNeeded(const QString &stored, const std::function<bool()> &ask)
{
    if (!stored.contains(QLatin1String("itemfield"), Qt::CaseInsensitive))
        return false;
    QString &query = document().source.lsqlstr;
    if (query != QLatin1String(",") && query != QLatin1String("*") && !query.isEmpty())
        return false;
    const QString source = document().headerLine().section(QLatin1Char('|'), 8, 8).trimmed();
    static const char *const tables[] = {"halvxitems", "halvxusers", "halvxloc", "halvxlocs"};
    bool builtIn = source.isEmpty();
    for (const char *t : tables)
        builtIn = builtIn || source.compare(QLatin1String(t), Qt::CaseInsensitive) == 0;
    if (!builtIn)
        return false;
    query = printAllQuery(ask && ask());
    if (!document().header().isEmpty())
        document().setLine(document().headerId(0), headerWithQuery(document().header()[0], query));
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

} // namespace datafronts
