// The keys of a window's menu bar before its text controls' own (see
// menukeys.h).
#include "uicommon/menukeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace uicommon {

namespace {

class MenuKeysFirst : public QObject {
public:
    MenuKeysFirst(QMenuBar *bar, const QStringList &left) : QObject(bar), bar(bar), left(left)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A text control claims the keys it binds by accepting this event;
        // ignored, the key goes on to the shortcuts.
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != bar->window())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // A plain character is never one of the menus' shortcuts.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        if (!isMenuKey(bar->actions(), QKeySequence(key->keyCombination())))
            return false;
        event->ignore();
        return true;
    }

private:
    bool isMenuKey(const QList<QAction *> &actions, const QKeySequence &typed) const
    {
        for (QAction *a : actions) {
            if (a->menu()) {
                if (isMenuKey(a->menu()->actions(), typed))
                    return true;
            } else if (a->isEnabled() && !a->shortcut().isEmpty() && !left.contains(a->objectName()) &&
                       a->shortcut().matches(typed) == QKeySequence::ExactMatch) {
                return true;
            }
            const QList<QAction *> children = a->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
            if (!children.isEmpty() && isMenuKey(children, typed))
                return true;
        }
        return false;
    }

    QMenuBar *bar;
    QStringList left;
};

QAction *itemForKey(const QList<QAction *> &actions, const QKeySequence &typed)
{
    for (QAction *a : actions) {
        if (a->menu()) {
            if (QAction *found = itemForKey(a->menu()->actions(), typed))
                return found;
        } else if (a->isEnabled() && !a->shortcut().isEmpty() &&
                   a->shortcut().matches(typed) == QKeySequence::ExactMatch) {
            return a;
        }
        const QList<QAction *> children = a->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
        if (!children.isEmpty())
            if (QAction *found = itemForKey(children, typed))
                return found;
    }
    return nullptr;
}

} // namespace

QAction *menuItemForKey(const QMenuBar *bar, const QKeySequence &typed)
{
    return bar ? itemForKey(bar->actions(), typed) : nullptr;
}

bool runQuitKeyOf(QWidget *mainWindow, const QKeyEvent *key)
{
    if (!mainWindow || !key || !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // A window modal to the main window (the settings, a sheet) keeps the
    // program running until it is answered: the quit would close the main
    // window under it, with what the user typed there half-stored.
    if (QApplication::activeModalWidget())
        return false;
    QAction *item = menuItemForKey(mainWindow->findChild<QMenuBar *>(), QKeySequence(key->keyCombination()));
    if (!item || item->menuRole() != QAction::QuitRole)
        return false;
    item->trigger();
    return true;
}

void giveMenuKeysFirst(QMenuBar *bar, const QStringList &leftToControls)
{
    if (bar)
        new MenuKeysFirst(bar, leftToControls);
}

} // namespace uicommon
