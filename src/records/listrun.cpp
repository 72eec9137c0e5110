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
#include "records/recordrows.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>

namespace listrun {
extern RecordListPage *g_page;
extern std::shared_ptr<RecordRows> &g_rows;
} // namespace listrun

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
    const bool found = !datastore::gsearch.isEmpty();
    const QString select = found ? datastore::gsearch : lsqlstr;
    const QString order = found ? QString() : zOrderBy;
    query = select.isEmpty() ? QString() : select + order;
    if (select.isEmpty())
        return;
    const du::DbHandle db = du::dbopen(databaseOf(select));
    if (!db)
        return;
    // Counted, not walked: the list reads its rows in windows as it shows
    // them, and the numbering record is left out by the statement.
    auto rows = std::make_shared<listrun::RecordRows>(db, select, order);
    const int listed = rows->count();
    if (listed < 0)
        return;
    globd = db;
    globsql = query;
    listrun::g_rows = rows;

    if (!(listrun::g_page && listrun::g_page->showRows(rows))) {
        if (kinds::Listbox *list = templist) {
            const QStringList names = rows->columnNames();
            const int columns = qMin(kListColumns, static_cast<int>(names.size()));
            list->DeleteAllRows();
            list->setColumnCount(columns);
            list->setHorizontalHeaderLabels(names.mid(0, columns));
            for (int row = 0; row < listed; ++row) {
                list->AddRow(rows->row(row).mid(0, columns));
                if (QCoreApplication::instance() && row % 50 == 49)
                    QCoreApplication::processEvents();
            }
        }
    }
    // Nothing listed leaves the page's count as its caller set it.
    if (listed > 0)
        mainwin::instance().countfiel()->setText(QString::number(listed) + QStringLiteral(" Listed"));
}

void printerprintlabel() { ui::msgbox(QStringLiteral("Page printing is not available.")); }

} // namespace parselabels

namespace listrun {

RecordListPage *g_page = nullptr;
// Kept for the whole run and never destroyed: its database handle must not
// be closed after the database driver is gone at exit.
std::shared_ptr<RecordRows> &g_rows = *new std::shared_ptr<RecordRows>;

void setRecordListPage(RecordListPage *page) { g_page = page; }
std::shared_ptr<RecordRows> currentRows() { return g_rows; }

void pResetListBox(int rows, int columns)
{
    (void)rows;
    (void)columns;
    parselabels::zOrderBy.clear();
    if (kinds::Listbox *list = mainwin::instance().ListBox1())
        list->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // The rows themselves were filled by the list print.
}

} // namespace listrun
