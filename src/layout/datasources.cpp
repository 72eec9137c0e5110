#include "layout/datasources.h"

#include "app/state/enginestate.h"
#include "layout/excelimport.h"
#include "layout/odbcsource.h"

#include <QFileInfo>
#include <QScopedValueRollback>

namespace parselabels {

namespace {
DataSourceWindows *gWindows = nullptr;
}

void setDataSourceWindows(DataSourceWindows *windows) { gWindows = windows; }
DataSourceWindows *dataSourceWindows() { return gWindows; }

void setexcelfile()
{
    if (csvopen != 0 || showingOpenCSV || !gWindows)
        return;
    // Cleared however the choice ends.
    QScopedValueRollback<bool> showing(showingOpenCSV, true);
    const QString path = gWindows->chooseWorkbook();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    gdbstr = info.absoluteFilePath();
    excelimport::excelfile = gdbstr;
    csvopen = 1;
    excelimport::celldata = std::make_shared<excelimport::CellMap>();
    if (info.isFile())
        gWindows->showExcelSelect();
    excelimport::excelline = 1;
    excelimport::exceleof = false;
}

void setodbcconnection()
{
    if (csvopen != 0 || showingOpenCSV || !gWindows)
        return;
    QScopedValueRollback<bool> showing(showingOpenCSV, true);
    csvopen = 1;
    gWindows->showODBCSelect();
    if (odbcfilemaker::gmDB)
        gdbstr = odbcfilemaker::gmsource;
}

} // namespace parselabels
