// Printing the shown item's label (see printcurrent.h).
#include "app/printcurrent.h"
#include "ui/uiservice.h"

#include "mainwindow/kinds.h"
#include "mainwindow/layoutsides.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/printdialogs.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "records/userlist.h"
#include "layout/loader.h"
#include "personality/personalitylinks.h"
#include "print/printrun.h"
#include "uicommon/LimitedField.h"
#include "records/openlayout.h"

#include <QTextEdit>

#include <QScopedValueRollback>
#include <QDir>
#include <QFileInfo>

namespace app {


parselabels::OpenLayout &freshPrintCurrentLayout()
{
    // Never destroyed: its record set must not outlive the database layer.
    static parselabels::OpenLayout &own = *new parselabels::OpenLayout;
    own.doc.clear();
    own.doc.model.reset();
    own.records = {};
    return own;
}

void firstPlaceOneCopy(mainwin::main &w)
{
    // The label page's "Times" and start fields are that page's: a value
    // typed there for a sheet of labels is not shown on a details page,
    // where nothing could change it, so the shown record's label does not
    // take it (three pages of one item, or a start past the label's one
    // place refused).
    for (kinds::TextField *f : {w.repeatlabel(), w.labstart(0), w.labstart(1)})
        if (f)
            f->setText(QStringLiteral("1"));
}

void printcurrentitem(int mode)
{
    (void)mode;
    // The label reads the item from the database: the item shown is stored
    // first, as the page's Print menu stores it, so that an edit not yet
    // stored (or a new item) prints as the page shows it; one the database
    // refused keeps its page and edits, and nothing is printed.
    if (!mainwin::exists() || !datastore::updateornot())
        return;
    parselabels::OpenLayout &own = freshPrintCurrentLayout();
    const parselabels::LayoutScope printing(own);
    try {
        mainwin::main &w = mainwin::instance();
        w.labstart(2)->setText(w.Itemfield(0)->text().trimmed());
        w.labstart(3)->setText(QString());
        firstPlaceOneCopy(w);
        parselabels::labelfolder().clear();
        // Without the group's folder the layout is looked for where the
        // previous layout came from.
        const QString templates = datastore::GetLabelTemplatesFolder();
        const QString group = templates.isEmpty() ? QString() : QDir(templates).filePath(QStringLiteral("CurrentItem"));
        if (!group.isEmpty() && QFileInfo(group).isDir())
            parselabels::lpath2() = QDir(group).absolutePath() + QLatin1Char('/');
        // The item's record, read once, serves the layout's query and the print.
        // The label is the shown item's alone: records picked in the record
        // picker for a booking wait as a batch for the layout page's next
        // print, and taken here they printed their labels in its place.
        const parselabels::RecordSource record = [] {
            parselabels::RecordSource shown = mainwin::shownRecord();
            shown.set(QStringLiteral("batch"), QString());
            return shown;
        }();
        const QScopedValueRollback<const parselabels::RecordSource *> handed(own.run.record, &record);
        parselabels::SetLabelLayoutName(own.doc, nullptr, parselabels::lpath2() + QStringLiteral("ItemLabel"));
        // A layout gone from its folder is said before the print dialog
        // asks for a printer, as the page's Print menu says it: the run
        // would otherwise ask, and then find no layout to print.
        if (!QFileInfo(own.doc.file.labellayoutname).isFile()) {
            ui::msgbox(QStringLiteral("The layout \"ItemLabel\" cannot be found."));
            return;
        }
        // A file the load refused (it said why) is not printed.
        if (parselabels::loadtemplate(own, own.run, own.doc.file.labellayoutname, false) ==
            parselabels::LoadOutcome::Refused)
            return;
        // The label is the shown item's: the layout's own query selects it,
        // so the record list's search (which would print every listed
        // record) stands aside for this print.
        const QScopedValueRollback<databaseutils::BoundQuery> ownQuery(datastore::gsearch, databaseutils::BoundQuery());
        printrun::printerprintlabel(own, own.run, printrun::jobFromEntries(own.doc, record), record,
                                    mainwin::printDialogs());
    } catch (...) {
        // The print reports its own errors; anything else ends the command,
        // said.
        ui::tellCaught("print current item");
    }
}

} // namespace app
