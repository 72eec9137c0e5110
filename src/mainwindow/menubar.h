#pragma once
// The application's menu bar, `Menu`: the File, Edit, Navigation, Search and
// Help menus with their items, design texts and shortcuts. Every item (and
// every menu's title item) carries its name as objectName, so the window's
// menu-item accessors and the application's menu handlers find it by name.
// Command becomes Control and Option becomes Alt.
#include <QString>

class QAction;
class QMenuBar;
class QWidget;

namespace mainwin {

QMenuBar *createMenuBar(QWidget *parent);
// The item of that name anywhere in the menu tree, or nullptr.
QAction *findMenuItem(const QMenuBar *bar, const QString &name);

} // namespace mainwin
