#pragma once
// What the inspector's panels reach of the main window above them: the
// label canvas drawn again, the record list refilled through the layout
// when it is in front, the print-time fields' record look-up sources
// (rowDatasets), the record picker opened for a look-up row (imposcre
// 2, impoind the row, until it closes), and the page's side of the data-text
// editors the data panel opens. The label editor's page hands its
// side to the shell with its layout (SidebarContainer::setMainSide); a
// shell it has not reached draws nothing and opens no picker.

#include <QString>
#include <QStringList>

class QWidget;

namespace parselabels {
struct OpenLayout;
}

namespace sidebar {

class LabelEditorHost;

class MainSide {
public:
    virtual ~MainSide() = default;
    // The label canvas cleared and drawn again (the preview shows a value).
    virtual void redrawCanvas() = 0;
    // True while the main window shows its record list page.
    virtual bool recordListShown() = 0;
    // The record list emptied and filled again through the open layout.
    virtual void refillRecordList() = 0;
    // The look-up source of each print-time field row ("halvxitem~select …"
    // or empty).
    virtual QStringList rowDatasets() = 0;
    virtual void setRowDatasets(const QStringList &sets) = 0;
    // The record picker for kind ("halvxitem" …) for the layout whose
    // print-time fields the list shows, returning returnField of the chosen
    // record into its print-time row `row`; false when the kind has no
    // picker. Returns once the picker has closed.
    virtual bool lookUp(parselabels::OpenLayout &layout, int row, const QString &kind, const QString &returnField) = 0;
    // The window sheets are shown within.
    virtual QWidget *window() = 0;
    // The label editor page as the data-text editors reach it.
    virtual LabelEditorHost &editorPage() = 0;
};
// The side of a panel no page has handed one: the look-up sources are kept
// here, nothing is drawn, no picker opens.
MainSide &noMainWindow();

} // namespace sidebar
