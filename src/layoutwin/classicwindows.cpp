#include "layoutwin/classicwindows.h"

#include "state/enginestate.h"
#include "layout/loader.h"
#include "layout/newlayout.h"
#include "layout/render.h"
#include "layout/templates.h"
#include "layoutwin/layoutprompts.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

namespace pl = parselabels;
using classicform::shownLength;
using classicform::withPoint;

namespace {

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;

QPointer<labelsetup> g_setup;

ControlRecord caption(const QString &name, const QString &text, int x, int y, int w, bool right = true)
{
    ControlRecord r = control(QStringLiteral("Label"), name).at(x, y, w, 22).set(QStringLiteral("Text"), text);
    if (right)
        r.set(QStringLiteral("TextAlign"), 3);
    return r;
}

ControlRecord edit(const QString &name, int x, int y, int w, int index = -1)
{
    return control(QStringLiteral("TextField"), name, index).at(x, y, w, 22);
}

// A caption with its field, one row of a form.
LayoutTable row(const char *label, const char *text, const char *name, int x, int y, int fieldWidth)
{
    return {caption(QString::fromLatin1(label), QString::fromLatin1(text), x, y, 110),
            edit(QString::fromLatin1(name), x + 116, y, fieldWidth)};
}

// The layout name, the sheet and the data source: the part of the form both
// windows have. Fields 2 to 9 are the sheet, 10 the footer height, 12 and
// 13 the query and the source; nameField is the layout name.
LayoutTable sheetRows(const char *nameField)
{
    // Rows 26 pixels apart, so that Paper Setup, the longer of the two
    // forms, stands within the main window at its first size.
    LayoutTable t = row("nameLbl", "Layout Name:", nameField, 20, 14, 320);
    const struct {
        const char *label, *text, *name;
        int x, y;
    } rows[] = {
        {"topLbl", "Top Margin:", "EditField2", 20, 48},     {"leftLbl", "Left Margin:", "EditField3", 20, 74},
        {"acrossLbl", "Across:", "EditField4", 20, 100},     {"downLbl", "Down:", "EditField5", 20, 126},
        {"footLbl", "Footer Height:", "EditField10", 250, 152},
        {"widthLbl", "Label Width:", "EditField6", 250, 48}, {"heightLbl", "Label Height:", "EditField7", 250, 74},
        {"pageWLbl", "Page Width:", "EditField8", 250, 100}, {"pageHLbl", "Page Height:", "EditField9", 250, 126},
    };
    for (const auto &r : rows)
        t << row(r.label, r.text, r.name, r.x, r.y, 80);
    t << row("sourceLbl", "Source:", "EditField13", 20, 152, 80) << row("queryLbl", "Query:", "EditField12", 20, 182, 484);
    return t;
}

ControlRecord button(const char *name, const char *text, int x, int y)
{
    return control(QStringLiteral("ButtonBox"), QString::fromLatin1(name)).at(x, y, 90, 28).set(QStringLiteral("text"),
                                                                                                  QString::fromLatin1(text));
}

// The form's table with "Cancel", which closes the window, and "Save",
// which closes it once the form is written, in a row at buttonsY.
template <class W> void buildWithButtons(W *w, LayoutTable t, int buttonsY)
{
    t << button("cancelBtn", "Cancel", 430, buttonsY) << button("saveBtn", "Save", 530, buttonsY);
    w->build(t);
    QObject::connect(w->template single<ButtonBox>(QStringLiteral("cancelBtn")), &ButtonBox::Action, w,
                     [w] { w->closeWindow(); });
    QObject::connect(w->template single<ButtonBox>(QStringLiteral("saveBtn")), &ButtonBox::Action, w, [w] {
        if (w->processdetails())
            w->closeWindow();
    });
}

// Field n (from 0) of a line split on "|"; empty beyond the end.
QString part(const QStringList &fields, int n) { return n < fields.size() ? fields[n] : QString(); }
// The value of a keyed field: the text between its first and a further "=".
QString value(const QString &f) { return f.section(QLatin1Char('='), 1, 1); }
// The footer height of a "<Footer=" line: its value without the closing ">".
QString footerValue(const QString &line)
{
    QString v = value(line);
    if (v.endsWith(QLatin1Char('>')))
        v.chop(1);
    return v;
}

bool startsWith(const QString &line, const char *tag) { return line.startsWith(QLatin1String(tag), Qt::CaseInsensitive); }

template <class W> kinds::TextField *textField(const W *w, const QString &name, int index)
{
    return index < 0 ? w->template single<kinds::TextField>(name) : w->template member<kinds::TextField>(name, index);
}

QString text(kinds::TextField *f) { return f ? f->text() : QString(); }
void setText(kinds::TextField *f, const QString &t)
{
    if (f)
        f->setText(t);
}

// The sheet fields of a form.
template <class W> classicform::Sheet sheetOf(const W *w)
{
    auto t = [w](const char *n) { return text(w->field(n)).trimmed(); };
    return {t("EditField2"), t("EditField3"), t("EditField4"),  t("EditField5"),  t("EditField6"),
            t("EditField7"), t("EditField12"), t("EditField13"), t("EditField8"), t("EditField9")};
}

// A text of the form and the caption it is typed under; breakers are the
// characters it cannot hold besides a line end.
struct Typed {
    QString caption, text;
    QString breakers = QStringLiteral("|");
};

// Every text of the form must stand in its field of a layout line: the
// first that cannot is named, and nothing is written.
bool formRefused(const QList<Typed> &texts)
{
    for (const Typed &t : texts) {
        bool breaks = t.text.contains(QLatin1Char('\r')) || t.text.contains(QLatin1Char('\n'));
        for (const QChar c : t.breakers)
            breaks = breaks || t.text.contains(c);
        if (breaks) {
            QStringList quoted;
            for (const QChar c : t.breakers)
                quoted << QLatin1Char('"') + QString(c) + QLatin1Char('"');
            ui::msgbox(QStringLiteral("The field \"%1\" cannot hold %2 or a line end.").arg(t.caption, quoted.join(QStringLiteral(", "))));
            return true;
        }
    }
    return false;
}

// The layout name stands in the title line and names the file.
bool nameRefused(const QString &name)
{
    if (parselabels::acceptableTitledName(name))
        return false;
    ui::msgbox(QStringLiteral("A layout name cannot be empty or hold \"/\", \"\\\", \"|\", \"<\", \">\", a leading \".\" "
                              "or control characters."));
    return true;
}

QList<Typed> sheetTexts(const classicform::Sheet &s)
{
    return {{QStringLiteral("Top Margin:"), s.top},     {QStringLiteral("Left Margin:"), s.left},
            {QStringLiteral("Across:"), s.across},      {QStringLiteral("Down:"), s.down},
            {QStringLiteral("Label Width:"), s.width},  {QStringLiteral("Label Height:"), s.height},
            {QStringLiteral("Query:"), s.query},        {QStringLiteral("Source:"), s.source},
            {QStringLiteral("Page Width:"), s.pageWidth}, {QStringLiteral("Page Height:"), s.pageHeight}};
}

// After a save: a new file joins the templates index; the open layout read
// again when it was the file written.
void afterSave(const QString &path, bool existed)
{
    if (!existed)
        init::loadTemplatesArray();
    if (QFileInfo(path) == QFileInfo(pl::document().file.labellayoutname))
        pl::loadtemplate(pl::document().file.labellayoutname, false);
}

} // namespace

// ---- Paper Setup ---------------------------------------------------------------

namespace {
constexpr int kFieldRows = 6;   // print-time fields shown
constexpr int kHeadings = 10;   // report headings
} // namespace

labelsetup::labelsetup(QWidget *parent)
    : Tabled(QStringLiteral("labelsetup"), QSize(640, 520), parent)
{
    fixTitled(QStringLiteral("Paper Setup"));
    LayoutTable t = sheetRows("EditField1");
    // Print-time fields: the prompt, its lookup ("P" a list, or a table key
    // "~" a query), the list or the returned field, and the default.
    const char *heads[] = {"On-Screen Field", "Lookup", "List or Field", "Default"};
    const int xs[] = {20, 166, 362, 508}, ws[] = {140, 190, 140, 112};
    const char *sets[] = {"fieldName", "fieldSource", "fieldList", "fieldDefault"};
    for (int c = 0; c < 4; ++c) {
        t << caption(QStringLiteral("fieldHead%1").arg(c), QString::fromLatin1(heads[c]), xs[c], 214, ws[c], false);
        for (int r = 0; r < kFieldRows; ++r)
            t << edit(QString::fromLatin1(sets[c]), xs[c], 238 + r * 25, ws[c], r);
    }
    // Report headings, each with its column width in per cent beside it,
    // five a row.
    t << caption(QStringLiteral("headingsLbl"), QStringLiteral("Headings and Widths (%)"), 20, 392, 300, false);
    for (int i = 0; i < kHeadings; ++i) {
        const int x = 20 + (i % 5) * 122, y = 416 + (i / 5) * 26;
        t << edit(QStringLiteral("heading"), x, y, 76, i) << edit(QStringLiteral("colWidth"), x + 80, y, 34, i);
    }
    buildWithButtons(this, t, 478);
}

labelsetup *labelsetup::instance() { return layoutwin::sharedInstance(g_setup); }

bool labelsetup::isOpen() { return !g_setup.isNull(); }

kinds::TextField *labelsetup::field(const char *name, int index) const
{
    return textField(this, QString::fromLatin1(name), index);
}

void labelsetup::editLayoutSettings(QWidget *parent)
{
    if (pl::document().file.labellayoutname.isEmpty() || !QFileInfo(pl::document().file.labellayoutname).isFile()) {
        ui::msgbox(QStringLiteral("You need to select a layout"));
        return;
    }
    // An empty or unreadable file would leave the form with the previous
    // layout's lines, which OK would then write under this name.
    {
        const QFileInfo info(pl::document().file.labellayoutname);
        QFile file(info.absoluteFilePath());
        if (info.size() == 0) {
            ui::msgbox(QStringLiteral("This file is empty and cannot be read"));
            return;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            ui::msgbox(QStringLiteral("The layout \"%1\" cannot be read").arg(info.fileName()));
            return;
        }
    }
    pl::loadtemplate(pl::document().file.labellayoutname, false);
    pl::splitwholetemplate();
    // A protected layout shows after its password: the prompt loads it into
    // the form and shows the window itself. The header read here is the
    // one asked against, whatever page the main window shows.
    const QString stored = value(part(pl::document().header().value(0).split(QLatin1Char('|')), 0));
    pl::document().file.filePass = stored;
    pl::document().file.passExists = !stored.trimmed().isEmpty();
    if (pl::document().file.passExists) {
        enterPassword *prompt = enterPassword::instance();
        prompt->passMode = 1;
        prompt->showWithin(parent);
        return;
    }
    labelsetup *w = instance();
    w->loaddetails();
    w->showWithin(parent);
}

void labelsetup::fill(const QString &header, const QString &footerHeight)
{
    const QStringList f = header.split(QLatin1Char('|'));
    m_password = value(part(f, 0));
    const char *keyed[] = {"EditField2", "EditField3", "EditField4", "EditField5", "EditField6", "EditField7"};
    for (int i = 0; i < 6; ++i) {
        const bool count = i == 2 || i == 3;
        setText(field(keyed[i]), count ? value(part(f, i + 1)) : shownLength(value(part(f, i + 1))));
    }
    setText(field("EditField12"), part(f, 7));
    setText(field("EditField13"), part(f, 8));
    setText(field("EditField8"), shownLength(value(part(f, 9))));
    setText(field("EditField9"), shownLength(value(part(f, 10))));
    setText(field("EditField10"), footerHeight);
    // The header tail: print-time fields into the rows, the rest kept.
    m_keptTail.clear();
    int r = 0;
    for (qsizetype i = 11; i < f.size(); ++i) {
        const QString &spec = f[i];
        if (spec.isEmpty() || spec.endsWith(QLatin1Char('>')))
            continue;
        if (r >= kFieldRows || !spec.contains(QLatin1Char('^'))) {
            m_keptTail << spec;
            continue;
        }
        const QStringList p = spec.split(QLatin1Char('^'));
        const char *sets[] = {"fieldName", "fieldSource", "fieldList", "fieldDefault"};
        for (int c = 0; c < 4; ++c)
            setText(field(sets[c], r), c < 3 ? p.value(c) : p.mid(3).join(QLatin1Char('^')));
        ++r;
    }
    for (; r < kFieldRows; ++r)
        for (const char *s : {"fieldName", "fieldSource", "fieldList", "fieldDefault"})
            setText(field(s, r), QString());
}

void labelsetup::loaddetails()
{
    const QString path = pl::document().file.labellayoutname;
    pl::document().file.filePath = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    pl::document().file.savename = path;
    setText(EditField1(), path.mid(pl::document().file.filePath.size()));

    m_kept.clear();
    QStringList headings, widths;
    const QStringList &header = pl::document().header();
    for (qsizetype i = 1; i < header.size(); ++i) {
        const QString &line = header[i];
        if (startsWith(line, "<Headings=")) {
            QString v = line.mid(10);
            if (v.endsWith(QLatin1Char('>')))
                v.chop(1);
            headings = v.split(QLatin1Char('|'));
        } else if (startsWith(line, "<Colwidths")) {
            widths = line.split(QLatin1Char('|')).mid(1);
        } else if (!startsWith(line, "<Title=") && !startsWith(line, "<Header") && !line.isEmpty()) {
            m_kept << line; // relationships, calculations, totals and the like
        }
    }
    // Widths belong, in order, to the headings that have text.
    int w = 0;
    for (int i = 0; i < kHeadings; ++i) {
        const QString h = headings.value(i);
        setText(field("heading", i), h);
        QString width;
        if (!h.isEmpty() && w < widths.size()) {
            width = widths[w++];
            if (width.endsWith(QLatin1Char('>')))
                width.clear();
            if (width.endsWith(QLatin1Char('%')))
                width.chop(1);
        }
        setText(field("colWidth", i), width);
    }
    QString footer;
    for (const QString &line : pl::document().items())
        if (startsWith(line, "<Footer"))
            footer = footerValue(line);
    fill(pl::document().header().value(0), footer);
}

void labelsetup::clearnew()
{
    const QString folder = pl::groupFolder(pl::labelfolder);
    pl::document().file.filePath = folder.isEmpty() ? QString() : QDir(folder).absolutePath() + QLatin1Char('/');
    pl::document().file.savename = pl::document().file.filePath;
    setText(EditField1(), QString());
    m_kept.clear();
    for (int i = 0; i < kHeadings; ++i) {
        setText(field("heading", i), QString());
        setText(field("colWidth", i), QString());
    }
    pl::document().setHeader({});
    pl::document().setItems({QStringLiteral("</Header>"), QStringLiteral("#Layout descriptions start"),
                             QStringLiteral("#Layout items come after this line"), QStringLiteral("<Footer=>"),
                             QStringLiteral("</Footer>")});
    fill(QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items WHERE itemfield0 = '%<f2>'|halvxitems|"
                        "PW=50|PH=25|Barcode^halvxitem~SELECT * FROM items|||>"),
         QString());
}

bool labelsetup::processdetails()
{
    const QString name = text(EditField1());
    const classicform::Sheet sheet = sheetOf(this);
    QStringList specs;
    QList<Typed> texts = sheetTexts(sheet);
    texts << Typed{QStringLiteral("Footer Height:"), text(field("EditField10"))};
    // A print-time field's name and default cannot hold the marks that part
    // its entry; its lookup and list may hold "~" (table and query, values).
    const struct {
        const char *set, *caption, *breakers;
    } parts[] = {{"fieldName", "On-Screen Field", "|^~"},
                 {"fieldSource", "Lookup", "|^"},
                 {"fieldList", "List or Field", "|^"},
                 {"fieldDefault", "Default", "|^~"}};
    for (int r = 0; r < kFieldRows; ++r) {
        QStringList p;
        for (const auto &part : parts) {
            p << text(field(part.set, r));
            texts << Typed{QString::fromLatin1(part.caption), p.last(), QString::fromLatin1(part.breakers)};
        }
        if (!p.join(QString()).isEmpty())
            specs << p.join(QLatin1Char('^'));
    }
    QStringList headings, widths;
    for (int i = 0; i < kHeadings; ++i) {
        headings << text(field("heading", i));
        texts << Typed{QStringLiteral("Headings"), headings.last(), QStringLiteral("|<>")};
        QString w = text(field("colWidth", i)).trimmed();
        texts << Typed{QStringLiteral("Widths (%)"), w, QStringLiteral("|<>")};
        if (!headings.last().isEmpty() && !w.isEmpty())
            widths << (w.endsWith(QLatin1Char('%')) ? w : w + QLatin1Char('%'));
    }
    if (nameRefused(name) || formRefused(texts))
        return false;

    QStringList lines{classicform::headerLine(m_password, sheet, specs + m_keptTail),
                      QStringLiteral("<Title=") + name + QLatin1Char('>')};
    if (!widths.isEmpty()) {
        QString cw = QStringLiteral("<Colwidths|") + widths.join(QLatin1Char('|')) + QLatin1Char('|');
        cw += widths.size() + 1 > 10 ? QStringLiteral(">") : QStringLiteral("100%|>");
        lines << cw;
    }
    lines << m_kept << QStringLiteral("<Header>");
    QString h = QStringLiteral("<Headings=");
    for (const QString &s : std::as_const(headings))
        h += s + QLatin1Char('|');
    lines << h + QStringLiteral("|>");

    QStringList items = pl::document().items();
    const QString footer = QStringLiteral("<Footer=") + withPoint(text(field("EditField10")).trimmed()) + QLatin1Char('>');
    bool hasFooter = false;
    for (QString &item : items)
        if (startsWith(item, "<Footer")) {
            item = footer;
            hasFooter = true;
        }
    if (!hasFooter) // a footer height is kept only with a footer band
        items << footer << QStringLiteral("</Footer>");

    const pl::LayoutFile &file = pl::document().file;
    const QString target = file.filePath + name;
    const QString path = target.compare(file.savename, Qt::CaseInsensitive) == 0 ? file.labellayoutname : target;
    const bool existed = QFileInfo::exists(path);
    // The engine's lines change only with the file: a declined or failed
    // save leaves the form and the open layout as they were.
    if (pl::savetemplatelines(0, name, lines, items) != pl::SaveOutcome::Written)
        return false;
    afterSave(path, existed);
    return true;
}
