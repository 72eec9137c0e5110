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

// Makes the layout current and runs the list print into the record list.
void loadAndRun(const QString &layoutPath, QString &query, bool userList)
{
    auto &m = mainwin::instance();
    listrun::openLayout(layoutPath);
    parselabels::cfield = -1;
    parselabels::cfield2 = -1;
    parselabels::selection = -1;
    parselabels::templist = m.ListBox1();
    importstuff::currentstartrecord = 0;
    if (userList) {
        parselabels::lsqlstr = QStringLiteral("SELECT * FROM users");
        parselabels::lsqlvalues.clear();
        datastore::gsearch.clear();
    }
    parselabels::printlabel(nullptr, query, -3, 0, 0);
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

        parselabels::labelfolder.clear();
        const QString folder = datastore::GetLabelTemplatesFolder();
        if (!folder.isEmpty())
            parselabels::lpath2 = QDir(folder).absolutePath() + QLatin1Char('/');
        QString path = parselabels::lpath2 + QStringLiteral("User List");
        m.TabPanel1()->setValue(3);
        loadAndRun(path, path, true);
    } catch (...) {
        lu::close(rs);
        lu::close(db);
    }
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
        loadAndRun(path, query, false);
        m.TabPanel1()->setValue(3);
    } catch (...) {
    }
}

} // namespace MainMod
