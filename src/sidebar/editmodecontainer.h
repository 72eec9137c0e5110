#pragma once
// The element panels of the inspector: for the selected element's kind, the
// panels that edit it, stacked in a scrolling column under a tab strip.
#include "layout/labelmodel.h"
#include "sidebar/container.h"

namespace sidebar {

class EditModeSidebarContainer : public Container {
    Q_OBJECT
public:
    explicit EditModeSidebarContainer(QWidget *parent = nullptr);
    ~EditModeSidebarContainer() override;

    // The loaded element's data text in its display form.
    QString ItemData;

    // Chooses and fills the panels for the element's kind.
    void LoadItem(const LabelManager::KorvaneLabelItem &item);
    void LoadPosition(const QString &x, const QString &y);
    void LoadSize(const QString &width, const QString &height);
    // A quarter-turn index, 0..3.
    void LoadRotation(int quarterTurns);
};

} // namespace sidebar
