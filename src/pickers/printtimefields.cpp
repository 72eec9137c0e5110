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

int lastIndexOf(const label::Document &doc) { return int(doc.printFields.customFldLst.size()) - 1; }

QString valueOf(const label::Document &doc, int row) { return doc.printFields.customFldLst.value(row).value(1); }

void setValueOf(label::Document &doc, int row, const QString &value)
{
    if (row < 0 || row >= doc.printFields.customFldLst.size())
        return;
    QStringList &cells = doc.printFields.customFldLst[row];
    while (cells.size() < 2)
        cells << QString();
    cells[1] = value;
}

// The label editor's layout's list of print-time fields, which the print
// reads, and the sidebar's list control and the label canvas drawn again
// from it.
class EnginePrintTimeFields final : public PrintTimeFieldList {
public:
    int lastIndex() override { return lastIndexOf(parselabels::editorDocument()); }
    QString value(int row) override { return valueOf(parselabels::editorDocument(), row); }
    void setValue(int row, const QString &value) override { setValueOf(parselabels::editorDocument(), row, value); }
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
