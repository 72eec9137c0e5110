#include "records/userlist.h"

#include "app/state/runstate.h"
#include "db/databaseutils.h"
#include "ui/table/kinds.h"
#include "mainwindow/mainwindow.h"
#include "personality/fieldlists.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "records/lookuputil.h"

#include <QDir>
#include <QFileInfo>


namespace MainMod {

using namespace databaseutils;
namespace lu = lookuputil;

namespace {

// Makes the layout current and runs the list print into the record list;
// a whole-table listing (table not empty) lists that table with no find in
// force.
void loadAndRun(const QString &layoutPath, QString &query, const QString &table)
{
    auto &m = mainwin::instance();
    listrun::openLayout(layoutPath);
    parselabels::cfield = -1;
    parselabels::cfield2 = -1;
    parselabels::selection = -1;
    parselabels::templist = m.ListBox1();
    importstuff::currentstartrecord = 0;
    if (!table.isEmpty()) {
        parselabels::lsqlstr = QStringLiteral("SELECT * FROM ") + table;
        parselabels::lsqlvalues.clear();
        datastore::gsearch.clear();
    }
    parselabels::printlabel(nullptr, query, -3, 0, 0);
}

// The list layout of that name directly in the label templates folder.
QString listLayoutPath(const QString &name)
{
    parselabels::labelfolder.clear();
    const QString folder = datastore::GetLabelTemplatesFolder();
    if (!folder.isEmpty())
        parselabels::lpath2 = QDir(folder).absolutePath() + QLatin1Char('/');
    return parselabels::lpath2 + name;
}

// The whole-table listing of items or locations: the count label, then the
// kind's list layout run over the table. The users' listing counts its
// numbering row out; these count every row, as the layouts' own lists do.
void listWholeTable(const QString &base, const QString &table, const QString &word, const QString &layout,
                    bool locations)
{
    DbHandle db;
    RecordSetPtr rs;
    try {
        auto &m = mainwin::instance();
        m.ListBox1()->DeleteAllRows();
        if (locations)
            m.countfiel()->clear();
        db = dbopen(base);
        if (!db)
            return;
        rs = datasqlselect(db, QStringLiteral("select count(*) from ") + table);
        if (lu::hasRow(rs)) {
            const int n = rs->IdxField(1) ? rs->IdxField(1)->IntegerValue() : 0;
            m.countfiel()->setText(QStringLiteral("Number of ") + lu::title(word) + QStringLiteral("s: ") +
                                   QString::number(n));
            m.ScrollBar4()->setMaximum(n);
        }
        lu::close(rs);
        lu::close(db);
        QString path = listLayoutPath(layout);
        if (locations)
            m.TabPanel1()->setValue(3);
        if (locations)
            m.ListBox1()->DeleteAllRows();
        loadAndRun(path, path, table);
    } catch (...) {
        lu::close(rs);
        lu::close(db);
    }
}

} // namespace

void getuserlist(const QString &query)
{
    Q_UNUSED(query);
    DbHandle db;
    RecordSetPtr rs;
    try {
        auto &m = mainwin::instance();
        m.ListBox1()->DeleteAllRows();
        m.countfiel()->clear();
        db = dbopen(init::userbase);
        if (!db)
            return;
        rs = datasqlselect(db, QStringLiteral("select count(*) from users"));
        if (lu::hasRow(rs)) {
            const int n = std::max(0, (rs->IdxField(1) ? rs->IdxField(1)->IntegerValue() : 0) - 1);
            m.countfiel()->setText(QStringLiteral("Number of ") + lu::title(init::data2title) + QStringLiteral("s: ") +
                                   QString::number(n));
            m.ScrollBar4()->setMaximum(n);
        }
        lu::close(rs);
        lu::close(db);

        QString path = listLayoutPath(QStringLiteral("User List"));
        m.TabPanel1()->setValue(3);
        loadAndRun(path, path, QStringLiteral("users"));
    } catch (...) {
        lu::close(rs);
        lu::close(db);
    }
}

void getitemlist(const QString &query)
{
    Q_UNUSED(query);
    listWholeTable(init::itemsbase, QStringLiteral("items"), init::data1title, QStringLiteral("Item List"), false);
}

void getlocationlist(const QString &query)
{
    Q_UNUSED(query);
    listWholeTable(init::locbase, QStringLiteral("locations"), init::data3title, QStringLiteral("Location List"),
                   true);
}

void getoverduenew(const QString &report)
{
    try {
        auto &m = mainwin::instance();
        m.ListBox1()->DeleteAllRows();
        if (m.TabPanel1()->value() != 3)
            importstuff::currentstartrecord = 0;
        parselabels::labelfolder = QStringLiteral("Popular Reports");
        const QString folder = datastore::GetLabelTemplatesFolder();
        if (folder.isEmpty())
            return;
        const QString group = QDir(folder).filePath(QStringLiteral("Popular Reports"));
        if (QFileInfo::exists(group))
            parselabels::lpath2 = QDir(group).absolutePath() + QLatin1Char('/');
        const QString path = parselabels::lpath2 + report;
        if (!QFileInfo(path).isAbsolute())
            return;
        QString query;
        loadAndRun(path, query, QString());
        m.TabPanel1()->setValue(3);
    } catch (...) {
    }
}

} // namespace MainMod
