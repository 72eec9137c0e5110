#pragma once
// An ODBC data source as label data (module odbcfilemaker): the data
// sources the driver manager lists, one connection made with a user name
// and password, the chosen table and the record set last loaded from it.
// A layout whose data source is "ODBC" or "Filemaker" reads its records
// here; nothing of the choice is written to the layout or the preferences,
// and the password goes only into the connection.
#include "db/database.h"
#include "records/openlayout.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace parselabels {
class TableSource;
struct RecordNeeds;
} // namespace parselabels

namespace odbcfilemaker {

// ---- The ODBC table chosen for the editor's layout ----
// Kept with the label editor (records/openlayout.h: its ODBC part), so a
// new editor starts unconnected.
struct Chosen : parselabels::EditorPart {
    // The connection made by the last Connect (set, unconnected, after a
    // failed one).
    std::shared_ptr<databaseutils::QtDatabase> gmDB;
    // The chosen data source's name, as the driver manager lists it.
    QString gmsource;
    // The chosen table as a quoted identifier of the connection's dialect.
    QString gmTable;
    // The record set last loaded from the table.
    databaseutils::RecordSetPtr gmcc;
    // The table's row count from the last successful load.
    int gmrecordcount = 0;
    // The driver's text of the last refused Connect: what a load on that
    // connection reports.
    QString connectError;
    ~Chosen() override;
};
inline Chosen &chosen() { return parselabels::editorPart<Chosen>(parselabels::EditorPartSlot::Odbc); }
inline std::shared_ptr<databaseutils::QtDatabase> &gmDB() { return chosen().gmDB; }
inline QString &gmsource() { return chosen().gmsource; }
inline QString &gmTable() { return chosen().gmTable; }
inline databaseutils::RecordSetPtr &gmcc() { return chosen().gmcc; }
inline int &gmrecordcount() { return chosen().gmrecordcount; }

// The data source names of the driver manager (user and system sources),
// in its order.
QStringList getodbcsources();
// Makes a new connection to gmsource with the user name and password. On
// failure shows "Error: " with the driver's text and returns false.
bool openodbcconnection(const QString &user, const QString &password);
// True while the connection of the last Connect is open.
bool connected();
// The tables of the connection; empty without a connection.
QStringList getodbctables();
// The table name quoted with the connection's identifier quote character
// (SQL_IDENTIFIER_QUOTE_CHAR; a double quotation mark when the driver names
// none), that character doubled inside.
QString quotedTable(const QString &table);
// Chooses a table: gmTable becomes its quoted name and gmcc its rows.
void choosetable(const QString &table);
// All rows of gmTable, on the first row, and gmrecordcount from a count;
// none without a connection (silently) or when a query fails ("DB Error: "
// with the connection's text; the count stays as it was).
databaseutils::RecordSetPtr LoadODBCData();
// The chosen table as a label data source, read again (LoadODBCData, gmcc
// its result); none when it could not be read (as LoadODBCData says).
std::unique_ptr<parselabels::TableSource> tableSource(parselabels::RecordNeeds needs);

} // namespace odbcfilemaker
