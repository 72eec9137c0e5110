#include "layoutwin/createlabel.h"

#include "layout/classicform.h"
#include "layout/loader.h"
#include "layout/newlayout.h"
#include "layout/render.h"
#include "layout/templates.h"
#include "state/enginestate.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

namespace pl = parselabels;

namespace {

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;

QPointer<createLabel> g_create;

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

createLabel::createLabel(QWidget *parent)
    : Tabled(QStringLiteral("createLabel"), QSize(640, 262), parent)
{
    fixTitled(QStringLiteral("Create Label"));
    LayoutTable t = sheetRows("EditField11");
    // A new layout starts as one 50 by 25 mm label of the items table.
    const char *starts[][2] = {{"EditField2", "0"},  {"EditField3", "0"},  {"EditField4", "1"},
                               {"EditField5", "1"},  {"EditField6", "50"}, {"EditField7", "25"},
                               {"EditField8", "50"}, {"EditField9", "25"}, {"EditField12", "SELECT * FROM items"},
                               {"EditField13", "halvxitems"}};
    for (auto &r : t)
        for (const auto &v : starts)
            if (r.name == QLatin1String(v[0]))
                r.set(QStringLiteral("Text"), QString::fromLatin1(v[1]));
    buildWithButtons(this, t, 220);
}

createLabel *createLabel::instance() { return layoutwin::sharedInstance(g_create); }

bool createLabel::isOpen() { return !g_create.isNull(); }

kinds::TextField *createLabel::field(const char *name) const { return textField(this, QString::fromLatin1(name), -1); }

bool createLabel::processdetails()
{
    const QString name = text(EditField11());
    const classicform::Sheet sheet = sheetOf(this);
    const QString footerHeight = text(field("EditField10")).trimmed();
    if (nameRefused(name) || formRefused(sheetTexts(sheet) << Typed{QStringLiteral("Footer Height:"), footerHeight}))
        return false;
    // A new layout carries no password, whatever the last one had.
    const QStringList header{classicform::headerLine(QString(), sheet, {}),
                             QStringLiteral("<Title=") + name + QLatin1Char('>'),
                             QStringLiteral("<Header>"),
                             QStringLiteral("<Headings=||||||||||>"),
                             QStringLiteral("</Header>"),
                             QStringLiteral("#Layout descriptions start"),
                             QStringLiteral("#Layout items come after this line")};
    // The footer line: its height set, or a footer band added to a layout
    // that has no items to speak of. The lines composed above are not
    // written twice.
    QStringList items;
    for (const QString &line : pl::document().items())
        if (!line.trimmed().isEmpty() && !header.contains(line.trimmed(), Qt::CaseInsensitive))
            items << line;
    if (items.size() <= 1) {
        items << QStringLiteral("<Footer=>") << QStringLiteral("</Footer>");
    } else {
        for (QString &line : items)
            if (startsWith(line, "<Footer"))
                line = QStringLiteral("<Footer=") + classicform::withPoint(footerHeight) + QLatin1Char('>');
    }

    const QString target = QDir(pl::groupFolder(pl::labelfolder)).absoluteFilePath(name);
    const bool existed = QFileInfo::exists(target);
    if (pl::savetemplatelines(1, name, header, items) != pl::SaveOutcome::Written)
        return false;
    afterSave(target, existed);
    if (pl::CanvasRedraw *c = pl::canvasRedraw())
        c->redraw();
    return true;
}
