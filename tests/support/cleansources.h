#pragma once
// The label data sources' run-wide values for tests: the chosen workbook
// and its loaded sheet, and the ODBC connection, source, table and records.
#include "layout/excelimport.h"
#include "layout/odbcsource.h"
#include "support/cleanstate.h"

namespace testutil {

using CleanDataSources = Clean<&excelimport::resetState, &odbcfilemaker::resetState>;

} // namespace testutil
