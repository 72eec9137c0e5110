#include "mainwindow/startpages/reportwizard.h"

#include <QStringList>

#include "layout/quickreport.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"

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

} // namespace

void installReportWizard(mainwin::main &w)
{
    // "Create" on the last step writes the report.
    w.setHandler(QStringLiteral("BevelButton1_Action"), [&w](mainwin::ControlEvent &e) {
        if (e.index == 2)
            parselabels::createquickreport(readWizard(w));
    });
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
