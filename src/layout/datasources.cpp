#include "layout/datasources.h"

#include "state/enginestate.h"
#include "state/wiring.h"
#include "layout/excelimport.h"
#include "layout/odbcsource.h"
#include "records/openlayout.h"

#include <QFileInfo>
#include <QScopedValueRollback>

namespace parselabels {

namespace {
// Until the start-up installs the chooser windows nothing is chosen.
class NoDataSourceWindows : public DataSourceWindows {
public:
    QString chooseWorkbook() override { return {}; }
    void showExcelSelect() override {}
    void showODBCSelect() override {}
};
wiring::Slot<DataSourceWindows> &dataSourceWindowsSlot()
{
    return wiring::slotOf<DataSourceWindows, NoDataSourceWindows, "parselabels::DataSourceWindows">();
}
} // namespace

void setDataSourceWindows(DataSourceWindows *windows) { dataSourceWindowsSlot().install(windows); }
DataSourceWindows *dataSourceWindows() { return dataSourceWindowsSlot().installed(); }

void setexcelfile(label::Document &doc)
{
    // A cancel earlier in this open was the user's answer: the open's later
    // step (the layout choice's data-source step after the read) does not
    // put the workbook question again.
    if (doc.source.csvopen != 0 || doc.source.showingOpenCSV || label::CsvAskedOnce::declined(doc.source) ||
        !dataSourceWindows())
        return;
    // Cleared however the choice ends.
    QScopedValueRollback<bool> showing(doc.source.showingOpenCSV, true);
    const QString path = dataSourceWindows()->chooseWorkbook();
    if (path.isEmpty()) {
        doc.source.csvDeclined = true;
        return;
    }
    const QFileInfo info(path);
    doc.source.gdbstr = info.absoluteFilePath();
    excelimport::excelfile() = doc.source.gdbstr;
    doc.source.csvopen = 1;
    excelimport::celldata() = std::make_shared<excelimport::CellMap>();
    // The counts went with the sheet before: until the chooser reads a sheet
    // of this workbook there are no rows, so a print of one that cannot be
    // read says so instead of printing blank labels for the rows of the
    // last sheet.
    excelimport::excelColCount() = -1;
    excelimport::excelmaxlines() = 0;
    if (info.isFile())
        dataSourceWindows()->showExcelSelect();
    excelimport::excelline() = 1;
    excelimport::exceleof() = false;
}

void setodbcconnection(label::Document &doc)
{
    if (doc.source.csvopen != 0 || doc.source.showingOpenCSV || !dataSourceWindows())
        return;
    QScopedValueRollback<bool> showing(doc.source.showingOpenCSV, true);
    doc.source.csvopen = 1;
    dataSourceWindows()->showODBCSelect();
    if (odbcfilemaker::gmDB())
        doc.source.gdbstr = odbcfilemaker::gmsource();
}

} // namespace parselabels
