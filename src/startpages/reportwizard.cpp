#include "startpages/reportwizard.h"

#include <QStringList>

#include "layout/quickreport.h"
#include "layoutwin/librarywindows.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "startpages/sharedsets.h"
#include "personality/importmapping.h"
#include "uicommon/commondialogs.h"
#include "ui/uiservice.h"

namespace startpages {

namespace {

// Rows added to a menu as it opens, the first selected (the barcode menu:
// none, until a record kind gives it that kind's fields).
void fill(kinds::PopupMenu *menu, const QStringList &rows, bool selectFirst)
{
    for (const QString &r : rows)
        menu->AddRow(r);
    menu->setListIndex(selectFirst ? 0 : -1);
}

// The page's settings as "Create" finds them: the fields of the report
// list (ListBox7: column 0 the number, column 1 the name) and the texts of
// the menus and entries.
parselabels::QuickReport readWizard(mainwin::main &w)
{
    auto text = [&w](int index) {
        auto *f = w.member<kinds::TextField>(QStringLiteral("reportedit"), index);
        return f ? f->text() : QString();
    };
    auto menuText = [&w](const char *name) {
        auto *m = w.single<kinds::PopupMenu>(QString::fromLatin1(name));
        return m && m->listIndex() >= 0 ? m->Text() : QString();
    };
    parselabels::QuickReport r;
    r.kind = menuText("PopupMenu4");
    if (auto *list = w.single<kinds::Listbox>(QStringLiteral("ListBox7")))
        for (int i = 0; i < list->ListCount(); ++i)
            r.fields.append({list->Cell(i, 0), list->Cell(i, 1)});
    r.pageWidth = text(8);
    r.pageHeight = text(9);
    r.left = text(0);
    r.top = text(1);
    r.rows = text(2);
    r.rowHeight = text(6);
    r.columns = text(3);
    r.columnWidth = text(7);
    r.arrangement = menuText("PopupMenu9");
    r.barcodeField = menuText("PopupMenu5");
    // The menu's own "No Barcode" row chooses none.
    if (r.barcodeField == QLatin1String("No Barcode"))
        r.barcodeField.clear();
    r.barcodeHeight = text(10);
    r.title = text(4);
    r.selectionField = menuText("PopupMenu6");
    if (auto *m = w.single<kinds::PopupMenu>(QStringLiteral("PopupMenu6")); m && m->listIndex() >= 0)
        r.selectionNumber = m->RowTag(m->listIndex()).toString();
    r.selectionOperator = menuText("PopupMenu7");
    r.selectionValue = menuText("PopupMenu8");
    r.typedValue = text(5);
    return r;
}

QString kindRow(const QString &word) { return wordforms::titleCase(word) + QStringLiteral("s"); }

// The kind change: the chosen kind's fields, and the barcode and selection
// menus made from them; the report's fields and title start again.
void kindChanged(mainwin::main &w)
{
    const QString row = w.PopupMenu4()->currentText();
    QString table;
    if (row == kindRow(init::data1title))
        table = QStringLiteral("items");
    else if (row == kindRow(init::data2title))
        table = QStringLiteral("users");
    else if (row == kindRow(init::data3title))
        table = QStringLiteral("locations");
    w.ListBox7()->DeleteAllRows();
    w.ListBox6()->DeleteAllRows();
    w.reportedit(4)->setText(QString());
    if (!table.isEmpty())
        importstuff::fillimportlist(w.ListBox6(), table);
    for (kinds::PopupMenu *menu : {w.PopupMenu6(), w.PopupMenu5()})
        menu->DeleteAllRows();
    for (int r = 0; r < w.ListBox6()->rowCount(); ++r)
        for (kinds::PopupMenu *menu : {w.PopupMenu6(), w.PopupMenu5()}) {
            menu->AddRow(w.ListBox6()->Cell(r, 0));
            menu->setItemData(menu->count() - 1, w.ListBox6()->Cell(r, 1));
        }
    // No barcode and no selection until the user picks a field (the menu
    // would otherwise take its first row).
    for (kinds::PopupMenu *menu : {w.PopupMenu6(), w.PopupMenu5()})
        menu->setListIndex(-1);
}

void fieldButton(mainwin::main &w, int code)
{
    if (code == 28) {
        const int r = w.ListBox6()->currentRow();
        if (r >= 0 && w.ListBox6()->item(r, 0) && w.ListBox6()->item(r, 0)->isSelected())
            w.ListBox7()->AddRow(QStringList{w.ListBox6()->Cell(r, 1), w.ListBox6()->Cell(r, 0)});
    } else {
        const int r = w.ListBox7()->currentRow();
        if (r >= 0 && w.ListBox7()->item(r, 0) && w.ListBox7()->item(r, 0)->isSelected())
            w.ListBox7()->removeRow(r);
    }
}

void create(mainwin::main &w)
{
    const QString refused = createCheck(w.reportedit(4)->text(), w.ListBox7()->rowCount());
    if (!refused.isEmpty()) {
        ui::msgbox(refused);
        return;
    }
    parselabels::createquickreport(readWizard(w), parselabels::libraryWindowLists());
}

} // namespace

QString createCheck(const QString &title, int fields)
{
    if (title.trimmed().isEmpty())
        return QStringLiteral("You have not entered a title for the report");
    // The title names the layout file: it stays inside the layouts folder.
    bool control = false;
    for (const QChar c : title)
        control = control || c.category() == QChar::Other_Control;
    if (title.contains(QLatin1Char('/')) || title.contains(QLatin1Char('\\')) || title.startsWith(QLatin1Char('.')) ||
        title.contains(QLatin1String("..")) || control)
        return QStringLiteral("A report title cannot hold \"/\", \"\\\", \"..\" or control characters, or begin with \".\"");
    if (fields <= 0)
        return QStringLiteral("You have not set any fields for the report");
    return {};
}

void openReportWizard()
{
    mainwin::main &w = mainwin::instance();
    w.TabPanel1()->setValue(12);
    w.PagePanel1()->setValue(0);
    w.Toplabel()->setText(QStringLiteral("QuickReport Editor"));
    kinds::PopupMenu *kinds = w.PopupMenu4();
    const QStringList rows = {kindRow(init::data1title), kindRow(init::data2title), kindRow(init::data3title)};
    // The rows stay from one opening to the next, but name the kinds in the
    // words in use: after a personality has changed the words, rows kept in
    // the old ones would match no kind and the wizard would list no field.
    QStringList shown;
    for (int i = 0; i < kinds->count(); ++i)
        shown << kinds->itemText(i);
    if (shown != rows) {
        const QSignalBlocker quiet(kinds);
        kinds->DeleteAllRows();
        for (const QString &r : rows)
            kinds->AddRow(r);
    }
    // Every opening runs the kind change, also when the first row was
    // selected already.
    {
        const QSignalBlocker quiet(kinds);
        kinds->setListIndex(0);
    }
    kindChanged(w);
}

void installReportWizard(mainwin::main &w, commondialogs::Navigation &navigation)
{
    // The caption before the kind menu is made after it and its opaque box
    // reaches 35 pixels under the menu's left end, where the chosen kind is
    // written: the menu stays on top so that the choice can be read.
    w.whenMade(QStringLiteral("PopupMenu4"), -1, [&w] {
        if (w.PopupMenu4())
            w.PopupMenu4()->raise();
    });
    w.setHandler(QStringLiteral("PopupMenu4_Change"), [&w](mainwin::ControlEvent &) { kindChanged(w); });
    // The step buttons are BevelButton1's members 0 to 10.
    using enum StepAction;
    static constexpr StepAction kSteps[] = {Cancel, Back, Finish, Cancel, Next, Back, Cancel, Next, Back, Cancel, Next};
    handleStepButtons(
        w, 0, kSteps, [&w] { return w.PagePanel1(); }, [nav = &navigation] { nav->dobuttons(8); },
        [&w] { create(w); });
    const auto mine = [](const mainwin::ControlEvent &e) {
        const int code = mIndexOf(e);
        return code == 27 || code == 28;
    };
    handleOwnMembers(w, QStringLiteral("Box4_MouseDown"), mine, [](mainwin::ControlEvent &e) { e.result = true; });
    handleOwnMembers(w, QStringLiteral("Box4_MouseUp"), mine,
                     [&w](mainwin::ControlEvent &e) { fieldButton(w, mIndexOf(e)); });
    w.setHandler(QStringLiteral("PopupMenu5_Open"),
                 [&w](mainwin::ControlEvent &) { fill(w.PopupMenu5(), {QStringLiteral("No Barcode")}, false); });
    w.setHandler(QStringLiteral("PopupMenu9_Open"), [&w](mainwin::ControlEvent &) {
        fill(w.PopupMenu9(), {QStringLiteral("Across"), QStringLiteral("Down")}, true);
    });
    w.setHandler(QStringLiteral("PopupMenu7_Open"), [&w](mainwin::ControlEvent &) {
        fill(w.PopupMenu7(), {QStringLiteral("="), QStringLiteral("like"), QStringLiteral("<"), QStringLiteral(">")},
             true);
    });
    w.setHandler(QStringLiteral("PopupMenu8_Open"), [&w](mainwin::ControlEvent &) {
        fill(w.PopupMenu8(),
             {QStringLiteral("No Selection"), QStringLiteral("New"), QStringLiteral("Out"), QStringLiteral("In"),
              QStringLiteral("Empty"), QStringLiteral("Custom Field 1 When Used"),
              QStringLiteral("Custom Field 2 When Used"), QStringLiteral("Custom Field 3 When Used")},
             true);
    });
}

} // namespace startpages
