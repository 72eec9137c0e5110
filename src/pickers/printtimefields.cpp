// The print-time field list the picker reads and writes (see printtimefields.h).
#include "pickers/printtimefields.h"

#include "mainwindow/mainwindow.h"
#include "records/openlayout.h"
#include "sidebar/printtimelist.h"
#include "sidebar/sidebarcontainer.h"
#include "uicommon/Canvas.h"
#include "uitable/kinds.h"

namespace pickers {

int LayoutPrintTimeFields::lastIndex() { return int(m_layout.doc.printFields.customFldLst.size()) - 1; }

// QList::value() returns a default for an index out of range, so a missing row, -1 included, or a
// row without a column 1 reads as an empty string.
QString LayoutPrintTimeFields::value(int row) { return m_layout.doc.printFields.customFldLst.value(row).value(1); }

void LayoutPrintTimeFields::setValue(int row, const QString &value)
{
    QList<QStringList> &rows = m_layout.doc.printFields.customFldLst;
    // A row outside the list is ignored; writing never adds one.
    if (row < 0 || row >= rows.size())
        return;
    QStringList &cells = rows[row];
    // Pads a short row so that cells[1] exists: {"Title"} becomes {"Title", ""} before the value
    // goes in.
    while (cells.size() < 2)
        cells << QString();
    cells[1] = value;
}

void LayoutPrintTimeFields::redraw()
{
    if (!mainwin::exists())
        return;
    mainwin::main &w = mainwin::instance();
    // A scroll area paints its contents on the viewport, so the update goes there.
    if (kinds::Listbox *list = w.customFldLst())
        list->viewport()->update();
    // The inspector's list shows the store again.
    if (auto *shell = qobject_cast<sidebar::SidebarContainer *>(w.LabelEditorSidebar()))
        shell->customFldLst()->refresh();
    if (QWidget *canvas = w.canvas6())
        canvas->update();
}

} // namespace pickers
