#include "app/thermalside.h"

#include "app/App.h"
#include "app/menucommands.h"
#include "state/appstate.h"
#include "state/wiring.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "layout/loader.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "mainwindow/layoutsides.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "mainwindow/thermalwinside.h"
#include "thermalinstall/installwindow.h"
#include "thermalwin/thermallinks.h"
#include "thermalwin/thermalwin.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"
#include "uitable/kinds.h"
#include "records/openlayout.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>


namespace app {

namespace {

// The layout last handed to the thermal printer window for the record shown
// on a details page (the page's Print with Alt held, the print keys).
const parselabels::OpenLayout *g_shownRecordLayout = nullptr;

// The window stays open over the page, and the user may go on typing into
// the record before pressing its Print; the label reads the record from the
// database, so what the page shows is stored first and the label is the
// record on show. One the database refused keeps its page and its edits
// (the refusal was said), and nothing is printed.
class ShownRecordThermalPrintRun : public thermalwin::LayoutThermalPrintRun {
public:
    using LayoutThermalPrintRun::thermalprintlabel;
    void thermalprintlabel(parselabels::OpenLayout &layout, parselabels::RunState &run, int mode,
                           const QList<int> &rows) override
    {
        if (&layout != g_shownRecordLayout) {
            LayoutThermalPrintRun::thermalprintlabel(layout, run, mode, rows);
            return;
        }
        if (!datastore::updateornot())
            return;
        // The label is the shown record's alone: records picked in the
        // record picker for a booking wait as a batch for the label editor
        // page's next print, and read from the page here they printed in
        // its place.
        parselabels::RecordSource shown = mainwin::shownRecord();
        shown.set(QStringLiteral("batch"), QString());
        const QScopedValueRollback<const parselabels::RecordSource *> own(run.record, &shown);
        LayoutThermalPrintRun::thermalprintlabel(layout, run, mode, rows);
    }
};

} // namespace

void linkThermalWindow()
{
    static ShownRecordThermalPrintRun run;
    thermalwin::setPrintRun(&run);
    thermalwin::install(mainwin::thermalSide());
}

} // namespace app

namespace app {

namespace {

parselabels::OpenLayout &printKeysLayout()
{
    // Never destroyed: its record set must not outlive the database layer.
    static parselabels::OpenLayout &own = *new parselabels::OpenLayout;
    return own;
}

} // namespace

void printHotKey(int /*index: F5 and F6 do the same*/)
{
    namespace pl = parselabels;
    if (!mainwin::exists())
        return;
    mainwin::main &w = mainwin::instance();
    if (!w.TabPanel1())
        return;
    // The kind of record to print: on the label editor page the one whose
    // word the page heading shows (items first, then users, else
    // locations); on a record's details page (items 4, users 5, locations
    // 7) that page's own. Other pages print nothing.
    enum Kind { None, Item, User, Location } kind = None;
    switch (w.TabPanel1()->value()) {
    case 2: {
        const QString heading = w.Toplabel() ? w.Toplabel()->text() : QString();
        auto shows = [&](const QString &word) {
            const QString t = wordforms::titleCase(word);
            return !t.isEmpty() && heading.contains(t, Qt::CaseInsensitive);
        };
        kind = shows(init::data1title) ? Item : shows(init::data2title) ? User : Location;
        break;
    }
    case 4:
        kind = Item;
        break;
    case 5:
        kind = User;
        break;
    case 7:
        kind = Location;
        break;
    default:
        return;
    }
    QString id, group;
    if (kind == Item) {
        id = w.Itemfield(0) ? w.Itemfield(0)->text() : QString();
        group = QStringLiteral("CurrentItem");
    } else if (kind == User) {
        id = w.Userfield(0) ? w.Userfield(0)->text() : QString();
        group = QStringLiteral("CurrentUser");
    } else {
        id = w.Userfield(75) ? w.Userfield(75)->text() : QString();
        group = QStringLiteral("CurrentLocation");
    }
    id = id.trimmed();
    pl::labelfolder() = group;
    if (w.labstart(3))
        w.labstart(3)->setText(QString());
    const QDir folder(QDir(datastore::GetLabelTemplatesFolder()).filePath(group));
    if (folder.exists())
        pl::lpath2() = folder.absolutePath() + QLatin1Char('/');
    // The keys' label is opened in a layout of their own, on the label
    // editor page too: the layout being edited, its selection and its
    // canvas stay as they were.
    pl::OpenLayout &own = printKeysLayout();
    own.doc.clear();
    own.doc.model.reset();
    own.records = {};
    pl::SetLabelLayoutName(own.doc, nullptr, pl::lpath2() + QStringLiteral("ItemLabel"));
    // A file the load refused (it said why) is not printed.
    if (pl::loadtemplate(own, own.run, own.doc.file.labellayoutname, false) == pl::LoadOutcome::Refused)
        return;
    // The load reads the label's size only into the editor's layout: the
    // header is read here, so the thermal printer window gets the label's
    // width and length.
    if (!own.doc.text().isEmpty())
        pl::parselabellayout(own, own.run, own.doc.headerLine());
    showThermalWindowFor(own, w, id);
}

void showThermalWindowFor(parselabels::OpenLayout &layout, QWidget &within, const QString &id)
{
    namespace pl = parselabels;
    // The load fills the print-time fields from the layout; the record's id
    // goes into the first one's value only now, so the print uses it.
    pl::setFirstPrintTimeValue(layout.doc, id);
    g_shownRecordLayout = &layout;
    thermalwin::ThermalWin &t = thermalwin::ThermalWin::open(mainwin::thermalSide());
    t.printsLayout(layout);
    t.ShowWithin(&within);
    t.setText(QStringLiteral("width1"), QString::number(layout.doc.lacross * layout.doc.lwidth.mm.value));
    t.setText(QStringLiteral("FeedLength"), QString::number(layout.doc.lheight.mm.value));
}

} // namespace app
