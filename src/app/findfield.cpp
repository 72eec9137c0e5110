// The find field (see findfield.h).
#include "app/findfield.h"

#include "app/menucommands.h"
#include "app/state/runstate.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "personality/fieldlists.h"
#include "records/datastore.h"
#include "records/commit.h"
#include "records/lookuputil.h"
#include "ui/common/uicommon.h"
#include "ui/uiservice.h"

#include <QTimer>

namespace app {

void dofind()
{
    mainwin::main &w = mainwin::instance();
    // The trim only decides whether there is anything to find; the search
    // reads the text as typed.
    if (w.Search()->text().trimmed().isEmpty()) {
        ui::msgbox(QStringLiteral("Please enter something to search for"));
        return;
    }
    w.ScrollBar4()->setValue(0);
    w.countfiel()->setText(QString());
    const struct {
        int count;
        const char *table;
        QString word;
    } kinds[] = {{init::numitems, "items", init::data1title},
                 {init::numusers, "users", init::data2title},
                 {init::numlocations, "locations", init::data3title}};
    const int kind = w.findctrl / 10 - 1;
    if (kind < 0 || kind > 2)
        return;
    if (kinds[kind].count >= 1)
        datastore::dbsearch(QLatin1String(kinds[kind].table));
    else
        ui::msgbox(QStringLiteral("Cannot search: No ") + lookuputil::title(kinds[kind].word) +
                   QStringLiteral("s on record"));
}

void installFindField(mainwin::main &w)
{
    kinds::TextField *field = w.Search();
    if (!field)
        return;
    QObject::connect(field, &kinds::TextField::GotFocus, field,
                     [field] { QTimer::singleShot(0, field, [field] { field->selectAll(); }); });
    QObject::connect(field, &kinds::TextField::KeyDown, field, [&w](const QString &key, bool *handled) {
        if (key != QString(QChar(uicommon::key::Return)) && key != QString(QChar(10)) &&
            key != QString(QChar(uicommon::key::Enter)))
            return;
        if (handled)
            *handled = true;
        // Edits on a details page are saved before the page is replaced.
        const int page = w.TabPanel1()->value();
        if (page == 4 || page == 5 || page == 7)
            datastore::updateornot();
        w.currentitem = w.currentperson = w.currentlocation = 0;
        importstuff::currentstartrecord = 0;
        if (commandlinks().editmode && commandlinks().editmode() && commandlinks().doeditlayouts)
            commandlinks().doeditlayouts(30, QStringLiteral("Save Layout"));
        dofind();
    });
}

} // namespace app
