// The print-time field list the picker reads and writes (see printtimefields.h).
#include "pickers/printtimefields.h"

#include "state/enginestate.h"
#include "mainwindow/mainwindow.h"
#include "sidebar/printtimelist.h"
#include "sidebar/sidebarcontainer.h"
#include "uicommon/Canvas.h"
#include "uitable/kinds.h"
#include "records/openlayout.h"

namespace pickers {

namespace {

// The engine's list of print-time fields, which the print reads, and the
// sidebar's list control and the label canvas drawn again from it.
class EnginePrintTimeFields final : public PrintTimeFieldList {
public:
    int lastIndex() override { return int(parselabels::document().printFields.customFldLst.size()) - 1; }
    QString value(int row) override { return parselabels::document().printFields.customFldLst.value(row).value(1); }
    void setValue(int row, const QString &value) override
    {
        if (row < 0 || row >= parselabels::document().printFields.customFldLst.size())
            return;
        QStringList &cells = parselabels::document().printFields.customFldLst[row];
        while (cells.size() < 2)
            cells << QString();
        cells[1] = value;
    }
    void redraw() override
    {
        if (!mainwin::exists())
            return;
        mainwin::main &w = mainwin::instance();
        if (kinds::Listbox *list = w.customFldLst())
            list->viewport()->update();
        // The inspector's list shows the store again.
        if (auto *shell = qobject_cast<sidebar::SidebarContainer *>(w.LabelEditorSidebar()))
            shell->customFldLst()->refresh();
        if (QWidget *canvas = w.canvas6())
            canvas->update();
    }
};

} // namespace

wiring::Slot<PrintTimeFieldList> &printtimefields()
{
    return wiring::slotOf<PrintTimeFieldList, EnginePrintTimeFields, "pickers::PrintTimeFieldList">();
}

} // namespace pickers
