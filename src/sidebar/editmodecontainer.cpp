#include "sidebar/editmodecontainer.h"

namespace sidebar {

EditModeSidebarContainer::EditModeSidebarContainer(QWidget *parent)
    : Container(QStringLiteral("EditModeSidebarContainer"), QSize(328, 360), parent)
{
    buildTable({});
}

EditModeSidebarContainer::~EditModeSidebarContainer() = default;

void EditModeSidebarContainer::LoadItem(const LabelManager::KorvaneLabelItem &item) { (void)item; }

void EditModeSidebarContainer::LoadPosition(const QString &x, const QString &y) { (void)x, (void)y; }

void EditModeSidebarContainer::LoadSize(const QString &width, const QString &height) { (void)width, (void)height; }

void EditModeSidebarContainer::LoadRotation(int quarterTurns) { (void)quarterTurns; }

} // namespace sidebar
