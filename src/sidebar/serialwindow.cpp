// The serial-number window (see serialwindow.h).
#include "sidebar/serialwindow.h"

#include "sidebar/editorhost.h"

#include "personality/pickers.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "state/runstate.h"
#include "ui/uiservice.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"

#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTextEdit>

namespace pl = parselabels;

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;

namespace {

// Becomes null by itself when the window is deleted, so a closed window leaves no dangling
// pointer.
QPointer<serialData> g_shared;
const QChar kSection(0xA7);

ControlRecord caption(const char *name, const char *text, int y)
{
    return control(QStringLiteral("Label"), QString::fromLatin1(name))
        .at(48, y, 95, 22)
        .set(QStringLiteral("Text"), QString::fromLatin1(text))
        .set(QStringLiteral("TextFont"), QStringLiteral("System"))
        .set(QStringLiteral("TextSize"), 12);
}

// An index of -1 is passed for a field that stands alone, 0 and up for members of a group that
// shares one name. An empty text leaves the Text property unset.
ControlRecord field(const QString &name, int index, int y, int w, const QString &text)
{
    ControlRecord r = control(QStringLiteral("TextField"), name, index)
                          .at(179, y, w, 22)
                          .set(QStringLiteral("TextFont"), QStringLiteral("Arial"))
                          .set(QStringLiteral("TextSize"), 11);
    if (!text.isEmpty())
        r.set(QStringLiteral("Text"), text);
    return r;
}

ControlRecord button(const char *name, const char *text, int x)
{
    return control(QStringLiteral("ButtonBox"), QString::fromLatin1(name))
        .at(x, 330, 149, 28)
        .set(QStringLiteral("Caption"), QString::fromLatin1(text))
        .set(QStringLiteral("borderWidth"), 1)
        .set(QStringLiteral("cornerWidth"), 5)
        .set(QStringLiteral("cornerHeight"), 5)
        .set(QStringLiteral("textAlign"), 1)
        .set(QStringLiteral("showsMouseOver"), true)
        .set(QStringLiteral("showsMouseDown"), true)
        .set(QStringLiteral("UseDefaultColors"), true)
        .set(QStringLiteral("UseDefaultFont"), true)
        .set(QStringLiteral("AcceptFocus"), false);
}

// The number at the start of a text, 0 when it does not begin with one.
qint64 leadingNumber(const QString &text)
{
    // Counting stops at 18 digits, which still fit a qint64, so the conversion cannot overflow.
    // isDigit also accepts the digits of other scripts, hence the extra test for ASCII. "12a"
    // gives 12 and "a12" gives 0.
    qsizetype n = 0;
    while (n < text.size() && n < 18 && text[n].isDigit() && text[n].unicode() < 128)
        ++n;
    return n == 0 ? 0 : text.left(n).toLongLong();
}

// Why a prefix or suffix character cannot stand in a serial text, or
// empty when it can.
QString refusal(const QString &value, const char *what)
{
    // A prefix "A.B" shows why the separator matters: read back, the text would have seven pieces
    // and "B" would land in the start number, with the later values each one field too far along.
    struct Bad {
        QChar c;
        const char *why;
    };
    // Besides the format's own marks, the characters that make the printing
    // read the serial text as something else: a join cuts it in parts, a
    // quote, "[", "<" or "~" turns it into a typed text or a field, and the
    // label would print those pieces instead of the numbers.
    const Bad bad[] = {{QLatin1Char('.'), "it separates the serial number's values"},
                       {kSection, "it marks the serial number's ends"},
                       {QLatin1Char('|'), "it would split the layout line"},
                       {QLatin1Char('&'), "it joins the parts of a data text"},
                       {QLatin1Char('^'), "it joins the parts of a data text"},
                       {QLatin1Char('"'), "it would be read as typed text"},
                       {QLatin1Char('['), "it would be read as a field"},
                       {QLatin1Char('<'), "it would be read as a field"},
                       {QLatin1Char('~'), "it would be read as a field"}};
    // The first mark in table order decides the message, even when the value holds several. An
    // empty value holds none and is accepted.
    for (const Bad &b : bad)
        if (value.contains(b.c))
            return QStringLiteral("The %1 cannot hold \"%2\": %3.")
                .arg(QString::fromLatin1(what), QString(b.c), QString::fromLatin1(b.why));
    return {};
}

} // namespace

// The controls have to be built first, because the validators, connections and tab order below
// find them by name and index. The pref indexes 0 to 4 follow the order of the values in the
// serial text (prefix, start, suffix, end, increment), with inc as the sixth; setData and
// okBtn_Action depend on that order.
serialData::serialData(pl::OpenLayout &layout, QWidget *parent, sidebar::LabelEditorHost &host)
    : Tabled(QStringLiteral("serialData"), QSize(373, 370), parent), m_editor(layout), m_host(&host)
{
    fixTitled(QStringLiteral("Field Edit Data"));
    drawOutline = true;
    const QString pref = QStringLiteral("pref");
    build(LayoutTable{
        control(QStringLiteral("navInfoBar"), QStringLiteral("titleBar"))
            .at(0, 0, 373, 29)
            .set(QStringLiteral("title"), QStringLiteral("Setup Serial Numbers"))
            .set(QStringLiteral("colour"), QColor(23, 116, 214))
            .set(QStringLiteral("textColor"), QColor(Qt::white))
            .set(QStringLiteral("textSize"), 16)
            .set(QStringLiteral("Font"), QStringLiteral("System")),
        control(QStringLiteral("Label"), QStringLiteral("StaticText2"))
            .at(21, 41, 341, 41)
            .set(QStringLiteral("Text"), QStringLiteral("To create serial numbers on your layout.\rEnter the details below."))
            .set(QStringLiteral("Multiline"), true)
            .set(QStringLiteral("TextFont"), QStringLiteral("System"))
            .set(QStringLiteral("TextSize"), 12),
        control(QStringLiteral("Canvas"), QStringLiteral("Canvas2")).at(0, 88, 373, 230),
        caption("StaticText2112", "Prefix Data", 110),
        field(pref, 0, 110, 149, {}),
        caption("StaticText21", "Start Number", 144),
        field(pref, 1, 144, 149, {}),
        caption("StaticText21121", "Suffix Data", 178),
        field(pref, 2, 178, 149, {}),
        caption("StaticText211", "End Number", 212),
        field(pref, 3, 212, 149, {}),
        caption("StaticText2111", "Increment", 245),
        field(pref, 4, 245, 149, QStringLiteral("1")),
        caption("StaticText21111", "Data Length", 278),
        field(QStringLiteral("inc"), -1, 278, 32, QStringLiteral("10")).set(QStringLiteral("LimitText"), 2),
        button("cancelBtn", "Cancel", 20),
        button("okBtn", "OK", 204),
        control(QStringLiteral("Listbox"), QStringLiteral("fieldLst"))
            .at(435, 120, 321, 168)
            .set(QStringLiteral("ColumnCount"), 2)
            .set(QStringLiteral("ColumnWidths"), QStringLiteral("0"))
            .hidden()
            .disabled(),
        control(QStringLiteral("PopupMenu"), QStringLiteral("tablPop")).at(435, 88, 321, 20).hidden().disabled(),
    });
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // Without this the white set in the palette would not be painted behind the controls.
    setAutoFillBackground(true);

    // Digits only, as many as each value may have.
    const std::pair<kinds::TextField *, int> digits[] = {{this->pref(1), 13}, {this->pref(3), 13}, {this->pref(4), 10}, {inc(), 2}};
    // The pattern allows no digits at all, so a field can be emptied while typing; okBtn_Action
    // puts the least value in its place. Each validator is a child of its field and is deleted
    // with it.
    for (const auto &[f, n] : digits)
        if (f)
            f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(n)), f));
    // The band is also the connection's context object, so the lambda cannot run after the band it
    // captured is gone.
    if (auto *band = single<Canvas>(QStringLiteral("Canvas2")))
        connect(band, &Canvas::Paint, band, [band](QPainter *g) {
            g->setOpacity(uicommon::opacityFor(75));
            g->setPen(Qt::black);
            g->drawLine(0, 0, band->width(), 0);
            g->drawLine(0, band->height() - 1, band->width(), band->height() - 1);
        });
    layoutwin::connectActions<serialData>(this, {{"okBtn", &serialData::okBtn_Action},
                                                 {"cancelBtn", &serialData::cancelBtn_Action}});
    if (kinds::PopupMenu *menu = tablPop())
        connect(menu, &kinds::PopupMenu::Change, this, &serialData::tablPop_Change);
    // Four pairs, 0-1 up to 3-4, chain the five pref fields; the length field is then added as the
    // last stop.
    for (int i = 0; i + 1 < 5; ++i)
        setTabOrder(this->pref(i), this->pref(i + 1));
    setTabOrder(this->pref(4), inc());
}

// Gives the one shared window, made on first use or after the last one was closed. The layout and
// the page's text are taken only when a window is made: a window still open keeps the values typed
// into it.
serialData *serialData::instance(pl::OpenLayout &layout, sidebar::LabelEditorHost &page)
{
    // With WA_DeleteOnClose, Qt deletes a closed window later, from the event loop, so the pointer
    // can still be set for a while. It is let go here so that a closing window is not handed out
    // again.
    if (g_shared && g_shared->isClosed())
        g_shared.clear();
    if (!g_shared) {
        g_shared = new serialData(layout, nullptr, page);
        g_shared->setAttribute(Qt::WA_DeleteOnClose);
        // The main-window mode starts from the page's data-text area.
        if (QTextEdit *area = page.dataArea())
            g_shared->setData(uicommon::typedText(area->document()));
    }
    // Set on every call, because OK and Cancel act on this page, which may differ from the one the
    // window was made for.
    g_shared->m_host = &page;
    return g_shared;
}

serialData *serialData::openInstance() { return g_shared && !g_shared->isClosed() ? g_shared.data() : nullptr; }

void serialData::openFromLabelEditor(pl::OpenLayout &layout, sidebar::LabelEditorHost &page)
{
    // Nothing opens while cfield is -1 or the picture options are showing. The test comes before
    // instance, so no window is created for nothing.
    if (layout.editor->cfield == -1 || page.pictureOptionsVisible())
        return;
    instance(layout, page)->showWithin(page.mainWindow());
}

kinds::TextField *serialData::pref(int index) const
{
    return member<kinds::TextField>(QStringLiteral("pref"), index);
}
kinds::TextField *serialData::inc() const { return single<kinds::TextField>(QStringLiteral("inc")); }
ButtonBox *serialData::okBtn() const { return single<ButtonBox>(QStringLiteral("okBtn")); }
ButtonBox *serialData::cancelBtn() const { return single<ButtonBox>(QStringLiteral("cancelBtn")); }
kinds::PopupMenu *serialData::tablPop() const { return single<kinds::PopupMenu>(QStringLiteral("tablPop")); }
kinds::Listbox *serialData::fieldLst() const { return single<kinds::Listbox>(QStringLiteral("fieldLst")); }

void serialData::setData(const QString &text)
{
    // Kept even when the text is no serial text; in that case the fields stay as they are.
    mData = text;
    if (text.isEmpty() || text[0] != kSection)
        return;
    QString rest = text;
    rest.remove(kSection);
    // With the end marks removed, AB.1.XY.50.1.4 gives prefix AB, start 1, suffix XY, end 50,
    // increment 1 and length 4. Missing pieces empty their fields, and pieces after the sixth are
    // ignored.
    const QStringList pieces = rest.split(QLatin1Char('.'));
    for (int i = 0; i < 6; ++i) {
        kinds::TextField *f = i < 5 ? pref(i) : inc();
        // Set as the value stands: a stored serial text is shown even
        // where the digits-only entry would not take it.
        const QValidator *v = f->validator();
        f->setValidator(nullptr);
        f->setText(pieces.value(i));
        f->setValidator(v);
    }
}

// The reverse of setData, provided that no value holds a dot or the end mark. The values must come
// in the order of the pref indexes, with the length last.
QString serialData::serialText(const QStringList &values)
{
    return kSection + values.join(QLatin1Char('.')) + kSection;
}

// Works in a fixed order: refuse bad characters, raise numbers that are too small, build the text,
// then hand it over. The numbers are raised in the fields themselves, so the text is built from
// what the fields then show.
void serialData::okBtn_Action()
{
    // A prefix or suffix the serial text could not carry is refused:
    // read back, it would split into other values.
    for (const auto &[index, what] : {std::pair{0, "prefix"}, {2, "suffix"}})
        if (const QString why = refusal(pref(index)->text(), what); !why.isEmpty()) {
            // Leaving here keeps the window open with all entries intact, so the user can correct
            // the one named.
            ui::msgbox(why);
            return;
        }
    // An empty field counts as 0 and is raised too. Only values below the least are rewritten, so
    // a start of "007" counts as 7 and keeps its zeros, while a length of 1 becomes 2.
    const std::pair<kinds::TextField *, int> minimums[] = {{pref(1), 1}, {pref(3), 1}, {pref(4), 1}, {inc(), 2}};
    for (const auto &[f, least] : minimums)
        if (leadingNumber(f->text()) < least)
            f->setText(QString::number(least));
    const QString spec = serialText(
        {pref(0)->text(), pref(1)->text(), pref(2)->text(), pref(3)->text(), pref(4)->text(), inc()->text()});
    // In this mode the result stays in mData and the page is not touched. The window is hidden,
    // not closed, so the object remains for its caller to read.
    if (returningToSidebar) {
        setData(spec);
        hide();
        return;
    }
    // The page's data text holds the serial text, and the element takes it:
    // left in the area alone it would never reach the layout.
    if (QTextEdit *area = m_host->dataArea()) {
        // The area must hold the new text before setprops is called with it.
        area->setPlainText(spec);
        m_host->setprops(area);
    }
    closeWindow();
}

// Neither way out writes the entries to mData or to the page's data text. When returning to the
// sidebar, the cancelled flag is what tells this apart from OK, since both just hide the window.
void serialData::cancelBtn_Action()
{
    if (returningToSidebar) {
        cancelled = true;
        hide();
        return;
    }
    m_host->loadproperties(1);
    closeWindow();
}

// Captions are compared without regard to case. One that matches none of the four leaves both the
// list and selectedTable as they were.
void serialData::tablPop_Change()
{
    kinds::Listbox *list = fieldLst();
    const QString entry = tablPop()->Text();
    auto same = [&entry](const QString &t) { return entry.compare(t, Qt::CaseInsensitive) == 0; };
    if (same(init::data1title)) {
        selectedTable = QStringLiteral("items");
        // The list is filled first and then shortened by eight rows from the end, so 30 names
        // would leave 22. The row count test ends the loop early when there are fewer than eight.
        importstuff::fillfieldnamelist(list, selectedTable);
        // The booking fields and the last two captions are not offered.
        for (int i = 0; i < 8 && list->rowCount() > 0; ++i)
            list->removeRow(list->rowCount() - 1);
    } else if (same(init::data2title)) {
        selectedTable = QStringLiteral("users");
        importstuff::fillfieldnamelist(list, selectedTable);
        // Only the caption of the last row is replaced; an empty list has no such row and is left
        // alone.
        if (list->rowCount() > 0)
            list->setCell(list->rowCount() - 1, 1, QStringLiteral("Custom3"));
    } else if (same(init::data3title)) {
        selectedTable = QStringLiteral("locations");
        importstuff::fillfieldnamelist(list, selectedTable);
    } else if (same(QStringLiteral("On Screen Fields"))) {
        // Cleared first, or the names from an earlier choice would stay above the new ones.
        list->DeleteAllRows();
        // The print-time fields of the layout the editor edits.
        const QList<QStringList> &rows = m_editor.doc().printFields.customFldLst;
        // Only the first six rows are looked at. An unnamed one among them is skipped and not made
        // up for by a later row, so eight rows with the second unnamed give five entries. The name
        // goes in column 1, as column 0 has a width of 0.
        for (int r = 0; r < rows.size() && r < 6; ++r)
            if (!rows[r].value(0).isEmpty())
                list->AddRow(QStringList{QString(), rows[r].value(0)});
    }
}
