#include "pages/editor/inspectorlink.h"
#include "pages/editor/editorpage.h"
#include "sidebar/container.h"
#include "uicommon/Canvas.h"

#include "layout/inspector.h"
#include "layout/labelmodel.h"
#include "mainwindow/mainwindow.h"
#include "pickers/listwindow.h"
#include "records/listrun.h"
#include "sidebar/elementwriter.h"
#include "sidebar/listbuilder.h"
#include "sidebar/mainside.h"
#include "sidebar/sidebarcontainer.h"
#include "state/wiring.h"
#include "uicommon/Canvas.h"
#include "uitable/kinds.h"

#include <QPointer>

namespace app {

void installInspectorHandlers(mainwin::main &w)
{
    // With the page object, once the label editor's page is made.
    w.whenMade(QStringLiteral("canvas6"), -1, [&w] {
        if (editorpage::Page *page = editorpage::Page::of(w))
            connectInspector(*page);
    });
}

void connectInspector(editorpage::Page &page)
{
    // The inspector's change written into the selected element, then the
    // canvas drawn again for every name.
    auto *shell = qobject_cast<sidebar::Container *>(page.LabelEditorSidebar);
    if (!shell)
        return;
    QObject::connect(shell, &sidebar::Container::Changed, &page,
                     [&page](const QString &name, const QVariant &value) {
                         sidebar::applyChange(page.layout, name, value);
                         if (QWidget *c = page.canvas6)
                             c->update();
                     });
}

} // namespace app
