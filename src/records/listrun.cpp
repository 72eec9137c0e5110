// The least of the record list's print run (see listrun.h).
#include "records/listrun.h"

#include "app/state/runstate.h"
#include "db/databaseutils.h"
#include "db/myrecordset.h"
#include "db/printrunstate.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/datastore.h"
#include "records/displaykinds.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>

namespace parselabels {

QString labellayoutname;
QPointer<kinds::Listbox> templist;
int cfield = -1;
int cfield2 = -1;
int selection = -1;
QString zOrderBy;
QString lsqlstr;

namespace du = databaseutils;

namespace {

// The columns the list shows until the list layouts are read.
constexpr int kListColumns = 6;

// The logical database a list selection reads: the one of the record table
// it names.
QString databaseOf(const QString &sql)
{
    const QString s = sql.toLower();
    if (s.contains(QLatin1String(" from locations")))
        return init::locbase;
    if (s.contains(QLatin1String(" from users")))
        return init::userbase;
    return init::itemsbase;
}

} // namespace

void SetLabelLayoutName(QObject *popup, const QString &name)
{
    (void)popup;
    labellayoutname = name;
}

void SetLabelListBox(kinds::Listbox *list) { templist = list; }

void loadtemplate(const QString &name, bool bodyOnly)
{
    (void)bodyOnly;
    // The layout file format is read by the layout engine; the list layouts
    // leave the record list's title as it is.
    (void)name;
}

void printlabel(QPainter *g, QString &query, int mode, int a, int b)
{
    (void)g;
    (void)a;
    (void)b;
    if (mode != -3)
        return;
    // The find's statement when there is one, else the layout's own query
    // with the current sort clause.
    const QString sql = !datastore::gsearch.isEmpty() ? datastore::gsearch
                        : lsqlstr.isEmpty()          ? QString()
                                                     : lsqlstr + zOrderBy;
    query = sql;
    if (sql.isEmpty())
        return;
    const du::DbHandle db = du::dbopen(databaseOf(sql));
    if (!db)
        return;
    const du::RecordSetPtr rs = du::datasqlselect(db, sql);
    if (!rs)
        return;
    const int records = rs->RecordCount();
    // The print run keeps its database and query; the records stay readable.
    globd = db;
    globsql = sql;
    dataSet = std::make_shared<My_RecordSet>(rs, false);

    // A whole-table selection (no field conditions) holds the hidden
    // numbering row: it is neither listed nor counted.
    const bool wholeTable = !sql.contains(QLatin1String("where"), Qt::CaseInsensitive);
    kinds::Listbox *list = templist;
    const int columns = qMin(kListColumns, rs->FieldCount());
    if (list) {
        list->DeleteAllRows();
        list->setColumnCount(columns);
        QStringList headings;
        for (int c = 1; c <= columns; ++c)
            headings << (rs->IdxField(c) ? rs->IdxField(c)->Name() : QString());
        list->setHorizontalHeaderLabels(headings);
    }
    int listed = 0;
    for (int row = 0; row < records; ++row) {
        dataSet->MoveToRecord(row);
        const QString id = dataSet->IdxField(1) ? dataSet->IdxField(1)->StringValue() : QString();
        if (wholeTable && id == QLatin1String("*****"))
            continue;
        ++listed;
        if (list) {
            QStringList cells;
            for (int c = 1; c <= columns; ++c)
                cells << datastore::sqlunescape(
                    dataSet->IdxField(c) ? dataSet->IdxField(c)->StringValue().trimmed() : QString());
            list->AddRow(cells);
        }
        if (QCoreApplication::instance() && row % 50 == 49)
            QCoreApplication::processEvents();
    }
    dataSet->MoveFirst();
    // Nothing listed leaves the page's count as its caller set it.
    if (listed > 0)
        mainwin::instance().countfiel()->setText(QString::number(listed) + QStringLiteral(" Listed"));
}

void printerprintlabel() { ui::msgbox(QStringLiteral("Page printing is not available.")); }

} // namespace parselabels

namespace listrun {

void pResetListBox(int rows, int columns)
{
    (void)rows;
    (void)columns;
    parselabels::zOrderBy.clear();
    if (kinds::Listbox *list = mainwin::instance().ListBox1())
        list->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // The rows themselves were filled by the list print.
    if (parselabels::dataSet)
        parselabels::dataSet->MoveFirst();
}

} // namespace listrun
