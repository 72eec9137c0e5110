#include "mainwindow/startpages/reportwizard.h"

#include <QStringList>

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

} // namespace

void installReportWizard(mainwin::main &w)
{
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
