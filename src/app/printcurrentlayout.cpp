// Printing a layout for the shown record, and the popular reports (see
// printcurrentlayout.h).
#include "app/printcurrentlayout.h"
#include "pages/editor/editorpage.h"

#include "pages/editor/editmode.h"
#include "app/printcurrent.h"
#include "mainwindow/layoutsides.h"
#include "print/printrun.h"
#include "app/menucommands.h"
#include "state/appstate.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "app/thermalside.h"
#include "layout/loader.h"
#include "layout/printtimerows.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/printdialogs.h"
#include "personality/fieldlists.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "db/databaseutils.h"
#include "thermalwin/thermalwin.h"
#include "uicommon/LimitedField.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <optional>

namespace app {

namespace pl = parselabels;

namespace {

// The record pages of the main window's page panel.
constexpr int kItemPage = 4, kUserPage = 5;

void setText(QWidget *control, const QString &text)
{
    if (auto *field = qobject_cast<QLineEdit *>(control))
        field->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
}

void hide(QObject *control)
{
    if (auto *widget = qobject_cast<QWidget *>(control))
        widget->setVisible(false);
}

// The group's folder becomes the one layout names are taken from. Without
// it the previous group's folder stays, and the layout is looked for there
// (the load then reports a layout it cannot find).
void useGroupFolder(const QString &group)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    if (templates.isEmpty())
        return;
    const QFileInfo folder(QDir(templates).filePath(group));
    if (folder.isDir())
        pl::lpath2() = folder.absoluteFilePath() + QLatin1Char('/');
}

// A layout offered by the templates index may have gone from its folder
// since: the engine would then still hold the layout loaded before, and
// print or list that one in its place.
bool layoutThere(const QString &path, const QString &name)
{
    if (QFileInfo(path).isFile())
        return true;
    ui::msgbox(QStringLiteral("The layout \"%1\" cannot be found.").arg(name));
    return false;
}

bool loadFromGroup(pl::OpenLayout &layout, const QString &name)
{
    label::Document &doc = layout.doc;
    pl::SetLabelLayoutName(doc, nullptr, pl::lpath2() + name);
    if (!layoutThere(doc.file.labellayoutname, name))
        return false;
    // A file the load refused (it said why) is not printed.
    return pl::loadtemplate(layout, layout.run, doc.file.labellayoutname, false) != pl::LoadOutcome::Refused;
}

} // namespace

void printcurrentlayout(const QString &name, int mode)
{
    if (!mainwin::exists())
        return;
    // The layout reads the record from the database: the record shown is
    // stored first, so a new record or one just typed into prints as shown;
    // one the page refused to store is not printed.
    if (!datastore::updateornot())
        return;
    mainwin::main &w = mainwin::instance();
    pl::OpenLayout &own = freshPrintCurrentLayout();
    const pl::LayoutScope printing(own);
    // The read and the header read after it are one open: a CSV layout's
    // file is asked for once.
    const label::CsvAskedOnce askedOnce(own.doc.source);
    // The record kind is the page's: a title's words can name another kind
    // ("Booker Details" holds "Book").
    const int page = w.TabPanel1() ? w.TabPanel1()->value() : -1;
    QString id;
    if (page == kItemPage) {
        id = w.Itemfield(0) ? w.Itemfield(0)->text() : QString();
        pl::labelfolder() = QStringLiteral("CurrentItem");
    } else if (page == kUserPage) {
        id = w.Userfield(0) ? w.Userfield(0)->text() : QString();
        pl::labelfolder() = QStringLiteral("CurrentUser");
    } else {
        id = w.Userfield(75) ? w.Userfield(75)->text() : QString();
        pl::labelfolder() = QStringLiteral("CurrentLocation");
    }
    id = id.trimmed();
    setText(w.labstart(2), id);
    setText(w.labstart(3), QString());
    useGroupFolder(pl::labelfolder());
    if (!loadFromGroup(own, name))
        return;

    if (mode == 0) {
        // The layout's own query selects the shown record, so the record
        // list's search (which would print every listed record) stands
        // aside for this print.
        const QScopedValueRollback<databaseutils::BoundQuery> ownQuery(datastore::gsearch, databaseutils::BoundQuery());
        firstPlaceOneCopy(w);
        // The print is the shown record's alone: records picked in the
        // record picker for a booking wait as a batch for the layout page's
        // next print, and taken here they printed in its place.
        const pl::RecordSource record = [] {
            pl::RecordSource shown = mainwin::shownRecord();
            shown.set(QStringLiteral("batch"), QString());
            return shown;
        }();
        printrun::printerprintlabel(own, own.run, printrun::jobFromEntries(own.doc, record), record,
                                    mainwin::printDialogs());
        return;
    }

    // The thermal print runs later from its window, which prints this
    // layout and reads the record from its first print-time field. The
    // load reads the label's size only into the editor's layout: the
    // header is read here for the window's width and length.
    if (!own.doc.text().isEmpty())
        pl::parselabellayout(own, own.run, own.doc.headerLine());
    showThermalWindowFor(own, w, id);
}

void showpopular(const QString &name, int mode)
{
    // The record shown is stored before the report takes the page; one the
    // database refused keeps its page and edits, and no report runs.
    if (!mainwin::exists() || !datastore::updateornot() || !mainwin::InEditMode(false))
        return;
    mainwin::main &w = mainwin::instance();
    setText(w.repeatlabel(), QStringLiteral("1"));
    setText(w.labstart(0), QStringLiteral("1"));
    setText(w.labstart(1), QStringLiteral("1"));
    if (w.ScrollBar2())
        w.ScrollBar2()->setValue(0);
    // The selection criteria are hidden, all but the first value field.
    const std::pair<const char *, int> criteria[] = {
        {"startlabel", 2}, {"startlabel", 3}, {"labstart", 3}, {"startlabel", 4}, {"labstart", 4}, {"startlabel", 9},
        {"labstart", 8},   {"startlabel", 13}, {"labstart", 9}, {"startlabel", 14}, {"labstart", 10}};
    for (const auto &[control, member] : criteria)
        hide(w.ControlByNameIndex(QLatin1String(control), member));
    for (int member = 0; member <= 5; ++member)
        hide(w.reportfind(member));
    if (w.marginc())
        w.marginc()->setValue(1);
    w.csvCount = -1;

    const QString group = QStringLiteral("Popular Reports");
    pl::labelfolder() = group;
    useGroupFolder(group);
    menuparts()->dobuttons(8);
    // A report listed on the record list is the page's own layout; one
    // opened goes to the label editor (the layout choice below).
    pl::OpenLayout &layout = mode != 0 ? listrun::freshRecordListLayout() : editorpage::pageLayout();
    label::Document &doc = layout.doc;
    // Listed, the report is read and then its header: one open, in which a
    // CSV layout's file is asked for once.
    const label::CsvAskedOnce askedOnce(doc.source);
    std::optional<pl::LayoutScope> listing;
    if (mode != 0)
        listing.emplace(layout);
    // A report starts with no data file of its own chosen.
    pl::labelfolder() = group;
    layout.run.serialflag = false;
    doc.source.iscsv = 0;
    doc.source.csvopen = 0;
    doc.source.gdbstr.clear();

    if (mode == 0) {
        // The layout choice opens the report on the label editor page.
        menuparts()->doeditlayouts(34, name);
        return;
    }
    if (name.isEmpty()) {
        ui::msgbox(QStringLiteral("You need to select a layout"));
        return;
    }
    pl::SetLabelLayoutName(doc, nullptr, pl::lpath2() + name);
    const QString path = doc.file.labellayoutname;
    if (!layoutThere(path, name))
        return;
    setText(w.countfiel(), QString());
    setText(w.repeatlabel(), QStringLiteral("1"));
    setText(w.labstart(0), QStringLiteral("1"));
    setText(w.labstart(1), QStringLiteral("1"));
    pl::SetLabelListBox(w.ListBox1());
    importstuff::currentstartrecord = 0;
    if (w.ListBox1())
        w.ListBox1()->DeleteAllRows();
    if (pl::loadtemplate(layout, layout.run, doc.file.labellayoutname, false) == pl::LoadOutcome::Refused)
        return;
    // Its header gives the report's query: no canvas of the editor's reads
    // it for the list's own layout.
    if (!doc.text().isEmpty())
        pl::parselabellayout(layout, layout.run, doc.headerLine());
    pl::fillPrintTimeFields(doc);
    QString query;
    pl::printlabel(layout, nullptr, query, -3, 0, 0);
    if (w.TabPanel1())
        w.TabPanel1()->setValue(3);
    // The list ran while the label page was showing, where a header gives
    // no criteria rows: the report's rows are shown now that its page is,
    // so that what its query reads can be typed in.
    if (!doc.text().isEmpty())
        pl::showCriteriaRows(layout.run, doc.headerLine());
    // The run may have named another layout; the report stays the current one.
    doc.file.labellayoutname = path;
}

namespace {

// The root group of the label templates folder, where the report layouts
// lie, becomes the one layout names are taken from.
void useRootGroup()
{
    pl::labelfolder().clear();
    const QString templates = datastore::GetLabelTemplatesFolder();
    if (!templates.isEmpty() && QFileInfo(templates).isDir())
        pl::lpath2() = QFileInfo(templates).absoluteFilePath() + QLatin1Char('/');
}

// The layout of that name listed into the record list.
void listReport(mainwin::main &w, const QString &name, const QString &source)
{
    // The report is the record list's own layout: the label editor's
    // layout and its selection stay as they were.
    pl::OpenLayout &own = listrun::freshRecordListLayout();
    label::Document &doc = own.doc;
    // The read and the header read after it: one question at most.
    const label::CsvAskedOnce askedOnce(doc.source);
    useRootGroup();
    pl::SetLabelLayoutName(doc, nullptr, pl::lpath2() + name);
    const QString layout = doc.file.labellayoutname;
    if (!layoutThere(layout, name))
        return;
    // The report's data file is the one handed over (none for a report
    // that reads the database): nothing is asked.
    doc.source.gdbstr = source;
    doc.source.csvopen = source.isEmpty() ? 0 : 1;
    doc.source.iscsv = 0;
    pl::SetLabelListBox(w.ListBox1());
    // Read for the list, without records of its own (a report of a file
    // would otherwise ask for its file); the header gives the query or the
    // data file.
    if (pl::loadtemplate(own, own.run, layout, false, true) == pl::LoadOutcome::Refused)
        return;
    if (!doc.text().isEmpty())
        pl::parselabellayout(own, own.run, doc.headerLine());
    pl::fillPrintTimeFields(doc);
    importstuff::currentstartrecord = 0;
    QString query = layout;
    pl::printlabel(own, nullptr, query, -3, 0, 0);
    doc.file.labellayoutname = layout;
}

} // namespace

void createreport(const QString &name, int flag, const QString &source)
{
    if (!mainwin::exists())
        return;
    mainwin::main &w = mainwin::instance();
    if (w.ListBox1())
        w.ListBox1()->DeleteAllRows();
    setText(qobject_cast<QWidget *>(w.ControlByName(QStringLiteral("layoutname"))), QString());
    if (flag == 0 && w.TabPanel1())
        w.TabPanel1()->setValue(3);
    datastore::clearscreen(4);
    importstuff::currentstartrecord = 0;
    listReport(w, name, source);
    if (flag == 0 && w.ListBox1())
        w.ListBox1()->setFocus(Qt::OtherFocusReason);
}

const char *const kReorderCondition = "itemfield0 <> '*****' AND itemfield15 <> '' AND CAST(itemfield15 AS "
                                      "DECIMAL(18,4)) >= CAST(itemfield29 AS DECIMAL(18,4))";

bool checkreorders()
{
    try {
        const databaseutils::DbHandle db = databaseutils::dbopen(init::dbNames.itemsbase);
        if (!db)
            return false;
        const databaseutils::RecordSetPtr rs = databaseutils::datasqlselect(
            db, QStringLiteral("SELECT itemfield0 FROM items WHERE ") + QLatin1String(kReorderCondition));
        const bool due = rs && !rs->atEOF();
        if (rs)
            rs->Close();
        databaseutils::dbclose(db);
        if (!due || !mainwin::exists())
            return false;
        // The first two print-time values are the report's to fill, in
        // the record list's own layout the report is listed from.
        pl::OpenLayout &listLayout = listrun::recordListLayout();
        const pl::LayoutScope listing(listLayout);
        QList<QStringList> &fields = listLayout.doc.printFields.customFldLst;
        for (int row : {1, 0})
            if (row < fields.size() && fields[row].size() > 1)
                fields[row][1].clear();
        mainwin::main &w = mainwin::instance();
        listReport(w, QStringLiteral("Reorder Levels"), QString());
        if (w.TabPanel1())
            w.TabPanel1()->setValue(3);
        return true;
    } catch (...) {
        ui::tellCaught("reorder report");
        return false;
    }
}

} // namespace app
