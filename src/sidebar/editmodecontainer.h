#pragma once
// The element panels of the inspector: a tab strip ("Format", "Data
// Source", "Arrange") over the item-specific panels, the data panels and
// the transform panel. Loading an element brings forward and fills the
// panels of its kind; their changes pass up unchanged, and a "Data" change
// of the data panels is shown in the text and barcode panels too.
#include "layout/labelmodel.h"
#include "sidebar/container.h"

class GridDisplayListbox;
class QPainter;
namespace kinds {
class PagePanel;
}

namespace sidebar {

class DataSidebar;
class ItemSpecificSidebarContainer;
class TransformSidebarContainer;

// The width the Arrange tab shows for an element. A barcode's "W" is its
// scale; the width it prints at is the one its line keeps under "Width"
// (measured when it was last drawn), which the next drawing reports only
// when it changes.
double shownWidth(const LabelManager::KorvaneLabelItem &item);

class EditModeSidebarContainer : public Container {
    Q_OBJECT
public:
    enum Page { FormatPage = 0, DataPage = 1, ArrangePage = 2 };
    explicit EditModeSidebarContainer(QWidget *parent = nullptr);
    ~EditModeSidebarContainer() override;

    // The loaded element's data text in its display form.
    QString ItemData;
    // True while the element being loaded is turned ("<Barcode=90|..."):
    // a turned barcode shows its text unless its line says otherwise.
    bool ItemTurned = false;

    kinds::PagePanel *Panel() const { return m_panel; }
    ItemSpecificSidebarContainer *ItemSpecificSidebarContainer1() const { return m_item; }
    TransformSidebarContainer *TransformSidebarContainer1() const { return m_transform; }
    sidebar::DataSidebar *DataSidebar1() const { return m_data; }
    GridDisplayListbox *formatTabs() const { return m_tabs; }

    // Chooses and fills the panels for the element's kind, then its data
    // source, place and size.
    void LoadItem(const LabelManager::KorvaneLabelItem &item);
    void LoadPosition(const QString &x, const QString &y);
    void LoadSize(const QString &width, const QString &height);
    // A quarter-turn index, 0..3.
    void LoadRotation(int quarterTurns);

    void TextSidebar(const LabelManager::KorvaneLabelItem &item);
    void BarcodeSidebar(const LabelManager::KorvaneLabelItem &item);
    void ImageSidebar(const LabelManager::KorvaneLabelItem &item);
    void LineSidebar(const LabelManager::KorvaneLabelItem &item);
    void OvalSidebar(const LabelManager::KorvaneLabelItem &item) { LineSidebar(item); }
    void RectangleSidebar(const LabelManager::KorvaneLabelItem &item) { LineSidebar(item); }
    void DataSidebar(const LabelManager::KorvaneLabelItem &item, bool showPage);
    void TransformSidebar();

    // A field being edited in any panel commits to the element shown now
    // (before the next element loads into the panels).
    void commitPending();
    // The focus leaves the panels without a commit (the element they show
    // is no longer the selected one).
    void dropFocus();

    void formatTabs_CellPaint(QPainter *g, int index);

private:
    void DataSidebar1_Changed(const QString &name, const QVariant &value);
    void showSelectedTab();
    kinds::PagePanel *m_panel = nullptr;
    ItemSpecificSidebarContainer *m_item = nullptr;
    TransformSidebarContainer *m_transform = nullptr;
    sidebar::DataSidebar *m_data = nullptr;
    GridDisplayListbox *m_tabs = nullptr;
};

} // namespace sidebar
