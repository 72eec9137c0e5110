#include "records/userlist.h"
#include "ui/uiservice.h"

#include "state/runstate.h"
#include "state/wordforms.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "records/recordscreen.h"
#include "personality/fieldlists.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "records/lookuputil.h"
#include "records/recordrows.h"
#include "records/openlayout.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <optional>

namespace MainMod {

using namespace databaseutils;
namespace lu = lookuputil;

namespace {

// Opens the list layout as the record list's own and runs the list print
// into the record list; a whole-table listing (table not empty) lists that
// table with no find in force. The layout the label editor has open, and
// its selection, stay as they were.
void loadAndRun(const QString &layoutPath, QString &query, const QString &table)
{
    if (listrun::missingListLayout(layoutPath)) {
        listrun::emptyRecordList();
        return;
    }
    parselabels::OpenLayout &listing = listrun::freshRecordListLayout();
    {
        // The list page is a screen: a list layout that names criteria shows
        // their captions and entries beside the list.
        QScopedValueRollback<bool> screen(listing.run.onscreen, true);
        listrun::openLayout(listing, layoutPath);
    }
    parselabels::templist() = datastore::recordscreen()->recordList();
    importstuff::currentstartrecord = 0;
    if (!table.isEmpty()) {
        listing.doc.source.lsqlstr = QStringLiteral("SELECT * FROM ") + table;
        listing.doc.source.lsqlvalues.clear();
        datastore::gsearch.clear();
    }
    parselabels::printlabel(listing, nullptr, query, -3, 0, 0);
}

// The list layout of that name directly in the label templates folder.
QString listLayoutPath(const QString &name)
{
    parselabels::labelfolder().clear();
    const QString folder = datastore::GetLabelTemplatesFolder();
    if (!folder.isEmpty())
        parselabels::lpath2() = QDir(folder).absolutePath() + QLatin1Char('/');
    return parselabels::lpath2() + name;
}

// The records of a table other than its hidden numbering row ("*****"):
// the count the page shows is exact whether the table has that row or not.
// -1 when the count could not be read.
int countRecords(const DbHandle &db, const QString &table, const QString &idColumn)
{
    // Every row less the numbering row: both counts come from the id index
    // (the id is the table's key), so a large table is not read row by row.
    RecordSetPtr rs = datasqlselect(db,
                                    QStringLiteral("select (select count(*) from ") + table +
                                        QStringLiteral(") - (select count(*) from ") + table + QStringLiteral(" where ") +
                                        idColumn + QStringLiteral(" = ?)"),
                                    {QStringLiteral("*****")});
    const int n = lu::hasRow(rs) && rs->IdxField(1) ? rs->IdxField(1)->IntegerValue() : -1;
    lu::close(rs);
    return n;
}

// The whole-table listing of items, users or locations: the count label
// ("Number of ", the kind's word in the plural, ": " and the records, the
// numbering row not counted) and the scroll bar's maximum, then the kind's
// list layout run
// over the table. Users and locations switch to the record list page first.
void listWholeTable(const QString &base, const QString &table, const QString &word,
                    const QString &layout, bool showPage)
{
    DbHandle db;
    try {
        datastore::RecordScreen &m = datastore::recordscreen().get();
        // The kind's word with its own plural ending: "Number of Boxes: ",
        // never "Boxs".
        const QString countHeading =
            QStringLiteral("Number of ") + wordforms::plural(lu::title(word)) + QStringLiteral(": ");
        m.recordList()->DeleteAllRows();
        if (showPage)
            m.setCountLine(QString());
        db = dbopen(base);
        if (!db)
            return;
        const int n = countRecords(db, table, listrun::idPrefixOf(QStringLiteral("from ") + table) + QLatin1Char('0'));
        if (n >= 0) {
            m.setCountLine(countHeading + QString::number(n));
            m.setRecordCount(n);
        }
        lu::close(db);
        QString path = listLayoutPath(layout);
        if (showPage)
            m.showPage(3);
        if (showPage)
            m.recordList()->DeleteAllRows();
        // The item and location listings keep their own count line ("Number
        // of Assets: 7") when the list print has counted its rows; the user
        // listing shows the list print's ("7 Listed").
        std::optional<listrun::CountLine> line;
        if (table != QLatin1String("users"))
            line.emplace(countHeading, QString());
        loadAndRun(path, path, table);
    } catch (...) {
        lu::close(db);
        ui::tellCaught("record list");
    }
}

} // namespace

void getuserlist(const QString &query)
{
    Q_UNUSED(query);
    listWholeTable(init::dbNames.userbase, QStringLiteral("users"), init::data2title, QStringLiteral("User List"), true);
}

void getitemlist(const QString &query)
{
    Q_UNUSED(query);
    listWholeTable(init::dbNames.itemsbase, QStringLiteral("items"), init::data1title, QStringLiteral("Item List"), false);
}

void getlocationlist(const QString &query)
{
    Q_UNUSED(query);
    listWholeTable(init::dbNames.locbase, QStringLiteral("locations"), init::data3title, QStringLiteral("Location List"),
                   true);
}

void getoverduenew(const QString &report)
{
    try {
        datastore::RecordScreen &m = datastore::recordscreen().get();
        // The listing before goes, not only its rows: the page shown again
        // below would read it again as the one it had left, and its rows
        // and count would stand under the report's title when the report
        // lists nothing of its own (its layout gone).
        listrun::emptyRecordList();
        // The count line goes with the rows: a report that lists nothing
        // shows no count, not the one of the listing before it.
        m.setCountLine(QString());
        if (m.shownPage() != 3)
            importstuff::currentstartrecord = 0;
        parselabels::labelfolder() = QStringLiteral("Popular Reports");
        const QString folder = datastore::GetLabelTemplatesFolder();
        if (folder.isEmpty())
            return;
        const QString group = QDir(folder).filePath(QStringLiteral("Popular Reports"));
        if (QFileInfo::exists(group))
            parselabels::lpath2() = QDir(group).absolutePath() + QLatin1Char('/');
        const QString path = parselabels::lpath2() + report;
        if (!QFileInfo(path).isAbsolute())
            return;
        // The page shows first, so the layout's criteria rows appear on it.
        m.showPage(3);
        // The report takes the page's listing: a find left in force from
        // it would list (and later print) the find's hits under the
        // report's title instead of the report's own records.
        datastore::gsearch.clear();
        QString query;
        loadAndRun(path, query, QString());
    } catch (...) {
        ui::tellCaught("getoverduenew");
    }
}

} // namespace MainMod
