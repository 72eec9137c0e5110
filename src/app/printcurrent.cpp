// Printing the shown item's label (see printcurrent.h).
#include "app/printcurrent.h"

#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "records/userlist.h"
#include "layout/loader.h"
#include "uicommon/LimitedField.h"

#include <QScopedValueRollback>
#include <QDir>
#include <QFileInfo>

namespace app {

void printcurrentitem(int mode)
{
    (void)mode;
    try {
        mainwin::main &w = mainwin::instance();
        w.labstart(2)->setText(w.Itemfield(0)->text().trimmed());
        w.labstart(3)->setText(QString());
        parselabels::labelfolder.clear();
        // Without the group's folder the layout is looked for where the
        // previous layout came from.
        const QString templates = datastore::GetLabelTemplatesFolder();
        const QString group = templates.isEmpty() ? QString() : QDir(templates).filePath(QStringLiteral("CurrentItem"));
        if (!group.isEmpty() && QFileInfo(group).isDir())
            parselabels::lpath2 = QDir(group).absolutePath() + QLatin1Char('/');
        parselabels::SetLabelLayoutName(nullptr, parselabels::lpath2 + QStringLiteral("ItemLabel"));
        parselabels::loadtemplate(parselabels::labellayoutname, false);
        parselabels::cfield = parselabels::cfield2 = parselabels::selection = -1;
        // The label is the shown item's: the layout's own query selects it,
        // so the record list's search (which would print every listed
        // record) stands aside for this print.
        const QScopedValueRollback<databaseutils::BoundQuery> ownQuery(datastore::gsearch, databaseutils::BoundQuery());
        parselabels::printerprintlabel();
    } catch (...) {
        // The print reports its own errors; anything else ends the command.
    }
}

} // namespace app
