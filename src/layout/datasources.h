#pragma once
// Choosing a layout's data source outside the built-in tables: a workbook
// and its worksheet, or an ODBC data source and its table. The engine asks
// the user through DataSourceWindows, which the start-up installs (the
// worksheet and ODBC chooser windows live above this library); tests
// install their own. Nothing chosen here is written to the layout.
#include <QString>

namespace label {
class Document;
}

namespace parselabels {

class DataSourceWindows {
public:
    virtual ~DataSourceWindows() = default;
    // The open-file dialog for one .xlsx workbook; empty when cancelled.
    virtual QString chooseWorkbook() = 0;
    // The worksheet chooser (ExcelSelect), modal: returns once it closed.
    virtual void showExcelSelect() = 0;
    // The ODBC chooser (ODBCSelect), modal: returns once it closed.
    virtual void showODBCSelect() = 0;
};
void setDataSourceWindows(DataSourceWindows *windows);
DataSourceWindows *dataSourceWindows();

// Asks for a workbook and its worksheet: nothing while a source is chosen
// (csvopen) or a choice is showing. The workbook's path becomes gdbstr and
// excelimport::excelfile, the worksheet chooser loads the sheet, and the
// print run starts at its first row. The document is the layout's whose
// source reads the choice.
void setexcelfile(label::Document &doc);
// Asks for an ODBC data source, its login and table through the ODBC
// chooser; the chosen source's name becomes the document's gdbstr.
void setodbcconnection(label::Document &doc);

} // namespace parselabels
