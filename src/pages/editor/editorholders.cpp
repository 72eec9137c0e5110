// The label editor's value holders that a user can reach: a click on a
// margin caption or "Repeat Label:" edits the field's value in the text
// entry window (the criteria captions and fields are the record list page's,
// pages/recordlist/recordlistpage.cpp); a margin changed redraws the label; the no-selection
// panel draws its notice. The holders lie outside
// the window's visible area, so most of this is reached by the program's
// own calls, and by a user once a holder is brought into view.
#include "pages/editor/labelcanvas.h"
#include "pages/editor/editorpage.h"
#include "pages/editor/dataeditors.h"

#include "layout/labelmodel.h"
#include "records/listrun.h"
#include "layoutwin/customfieldlist.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "personality/personalitylinks.h"
#include "pickers/listwindow.h"
#include "sidebar/serialwindow.h"
#include "state/enginestate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uitable/kinds.h"
#include "uitable/pictures.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

namespace app {


namespace {

void redrawLabel()
{
    if (QWidget *c = mainwin::instance().canvas6())
        c->update();
}

// The field's text edited in the text entry window; Cancel keeps it.
void editInWindow(QLineEdit *field)
{
    if (!field)
        return;
    const std::optional<QString> text =
        personality::textentry()->editText(QStringLiteral("Enter Value Below"), field->text(), &mainwin::instance());
    if (text)
        field->setText(*text);
}

// What the main window's custom field list reaches: the window's row data
// sets, the record picker (its print-time route, 2), the label or the
// record list drawn again, the text entry window.
class MainFieldListHost : public layoutwin::CustomFieldList::Host {
public:
    QStringList rowDatasets() override { return mainwin::instance().rowDatasets; }
    void pickRecord(int row, const QString &kind, const QString &field) override
    {
        mainwin::main &w = mainwin::instance();
        w.imposcre = 2;
        w.impoind = row;
        static const QStringList kinds = {QStringLiteral("halvxuser"), QStringLiteral("halvxitem"),
                                          QStringLiteral("halvxloc"), QStringLiteral("halvxlog")};
        // The picker works for the page's layout: a pick goes into its
        // print-time fields.
        parselabels::OpenLayout &edited = editorpage::pageLayout();
        if (kinds.contains(kind)) {
            QPointer<pickers::ListWindow> picker = pickers::ListWindow::instance(&edited);
            picker->returnField = field;
            picker->datalist = kind;
            picker->fill(QString());
            if (picker)
                picker->exec();
        }
        // The layout's data again with the values now given.
        if (const auto layout = LabelManager::CurrentLabelLayout(edited.doc))
            layout->reloadDataSet(edited, edited.run);
        w.imposcre = 0;
    }
    void redraw() override
    {
        mainwin::main &w = mainwin::instance();
        if (w.TabPanel1() && w.TabPanel1()->value() == 3) {
            if (w.ListBox1())
                w.ListBox1()->DeleteAllRows();
            // The listing's own layout runs again.
            QString none;
            parselabels::printlabel(listrun::listedLayout(), nullptr, none, -3, 0, 0);
            return;
        }
        redrawLabel();
    }
    std::optional<QString> editText(const QString &text) override
    {
        return personality::textentry()->editText(QStringLiteral("Enter Value Below"), text, &mainwin::instance());
    }
    bool drawing() override { return parselabels::indraw() != 0; }
};

} // namespace

QLineEdit *captionField(int caption)
{
    mainwin::main &w = mainwin::instance();
    switch (caption) {
    // The margins: "Left Margin:" and "Top Margin:".
    case 7:
        return w.Margins(1);
    case 8:
        return w.Margins(0);
    // "Repeat Label:" stands beside the copies field.
    case 5:
        return w.repeatlabel();
    default:
        // The criteria and start captions edit their rows' fields through
        // the record list page's handlers; "Times" names no field.
        return nullptr;
    }
}

void startlabelMouseUp(int caption)
{
    QLineEdit *field = captionField(caption);
    if (!field)
        return;
    editInWindow(field);
    redrawLabel();
}

void paintNoSelection(QPainter &g, int width)
{
    const QPixmap picture = tablewin::pictures::get(QStringLiteral("NoSelection"));
    g.drawPixmap(int((width - picture.width()) / 2.0), 10, picture);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(20);
    f.setBold(true);
    g.save();
    g.setFont(f);
    const QFontMetrics m(f);
    const QString words[] = {QStringLiteral("No"), QStringLiteral("Selection")};
    // White, then black over it at the same places, both at 30 % opacity.
    g.setOpacity(0.3);
    for (const QColor &ink : {QColor(255, 255, 255), QColor(0, 0, 0)}) {
        g.setPen(ink);
        for (int i = 0; i < 2; ++i)
            g.drawText(int((width - m.horizontalAdvance(words[i])) / 2.0), 151 + (i + 1) * m.ascent(), words[i]);
    }
    g.restore();
}

void connectHolders(editorpage::Page &page)
{
    // A caption takes its press; its release edits the field it names.
    for (auto it = page.startlabel.cbegin(); it != page.startlabel.cend(); ++it) {
        QObject::connect(it.value(), &kinds::Label::MouseDown, &page, [](int, int, bool *accept) {
            if (accept)
                *accept = true;
        });
        QObject::connect(it.value(), &kinds::Label::MouseUp, &page,
                         [caption = it.key()](int, int) { startlabelMouseUp(caption); });
    }
    for (kinds::TextField *margin : page.Margins)
        QObject::connect(margin, &kinds::TextField::TextChange, &page, [] { redrawLabel(); });
    // The parked custom field list takes the list's rules; "Add To
    // Database" opens the serial-number window for a selected element.
    if (kinds::Listbox *list = page.window.customFldLst(); list && !list->property("hxFieldRules").toBool()) {
        static MainFieldListHost host;
        new layoutwin::CustomFieldList(list, host);
        list->setProperty("hxFieldRules", true);
    }
    if (page.toDBBtn)
        QObject::connect(page.toDBBtn, &ButtonBox::Action, &page,
                         [&layout = page.layout] { serialData::openFromLabelEditor(layout, editorpage::dataEditorPage()); });
    if (Canvas *canvas = page.noSelCanv)
        QObject::connect(canvas, &Canvas::Paint, &page, [canvas](QPainter *g) {
            if (g)
                paintNoSelection(*g, canvas->width());
        });
}

} // namespace app
