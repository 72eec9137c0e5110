#include "app/mainwindowlink.h"

#include "app/edition.h"
#include "mainwindow/controlfactory.h"
#include "mainwindow/mainwindow.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>

namespace app {

namespace {

// The menus by the names the edition changes use.
QString menuItemName(const QString &menu)
{
    if (menu == QLatin1String("File"))
        return QStringLiteral("FileMenu");
    if (menu == QLatin1String("Edit"))
        return QStringLiteral("UntitledMenu1");
    if (menu == QLatin1String("Navigation"))
        return QStringLiteral("UntitledMenu0");
    if (menu == QLatin1String("Search"))
        return QStringLiteral("FindMenu");
    if (menu == QLatin1String("Help"))
        return QStringLiteral("HelpMenu");
    return menu;
}

class MainSurface : public edition::Surface {
public:
    QObject *control(const QString &name, int index) override
    {
        mainwin::main &w = mainwin::instance();
        return index < 0 ? w.ControlByName(name) : w.ControlByNameIndex(name, index);
    }
    void setTitle(const QString &title) override { mainwin::instance().setWindowTitle(title); }
    QString title() const override { return mainwin::exists() ? mainwin::instance().windowTitle() : QString(); }
    void setIsTagora(bool on) override { mainwin::instance().isTagora = on; }
    bool removeMenuEntry(const QString &menu, int position) override
    {
        QAction *title = mainwin::instance().menuItem(menuItemName(menu));
        if (!title || !title->menu())
            return false;
        const QList<QAction *> items = title->menu()->actions();
        if (position < 0 || position >= items.size())
            return false;
        title->menu()->removeAction(items.at(position));
        delete items.at(position);
        return true;
    }
    void setMenuItemText(const QString &name, const QString &text) override
    {
        mainwin::main::setItemText(mainwin::instance().menuItem(name), text);
    }
    void set(QObject *control, const char *property, const QVariant &value) override
    {
        if (!control || mainwin::applyDesignProperty(control, QString::fromLatin1(property), value))
            return;
        // A list's horizontal scroll bar is a policy of the toolkit's view.
        if (qstrcmp(property, "ScrollBarHorizontal") == 0) {
            if (auto *view = qobject_cast<QAbstractScrollArea *>(control)) {
                view->setHorizontalScrollBarPolicy(value.toBool() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                return;
            }
        }
        control->setProperty(property, value);
    }
    void invalidate() override
    {
        // The window's own drawing (the backdrop, the band and its logo)
        // follows only its size and its backdrop, and each asks for its
        // redraw when it changes; each control redraws itself when it
        // changes. Once the window has painted, a redraw of all of it draws
        // the same pixels again: every control of the opening page, a
        // second time, before the splash. It is asked for while the window
        // is still to paint, where it joins the first paint.
        if (mainwin::exists() && !mainwin::instance().hasPainted())
            mainwin::instance().QWidget::update();  // the window has a field named update
    }
};

} // namespace

QWidget *mainWindow()
{
    mainwin::showMainWindow();
    return &mainwin::instance();
}

edition::Surface &mainSurface()
{
    static MainSurface surface;
    return surface;
}

} // namespace app
