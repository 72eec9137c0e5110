#pragma once
// What the interchange writer and reader share: where the files are, the two
// kinds of table, the escaping of values and the table and column lists of an
// open database.
#include "db/database.h"

#include <QString>
#include <QStringList>

namespace databaseutils::interchange {

// The support folder's "Exports" folder; empty when there is no support folder.
QString exportsFolder();
// The interchange file of a logical database; empty when there is no support folder.
QString exportFile(const QString &dbname);

// The logical databases an upgrade carries over (items, users, log,
// locations), each name once: equal names reach one database.
QStringList upgradeDatabases();

// A table whose name holds "picture" in any letter case keeps pictures.
bool isPictureTable(const QString &table);
bool isPictureColumn(const QString &column);

// A value of a plain table as it stands between its quotes: quotes doubled,
// CR as "\r", LF as "\n", a backslash doubled where it comes before r, n, a
// comma or another backslash.
QString escapePlain(const QString &value);
// A column of a picture table other than "Picture": as escapePlain, but
// quotes stay single and a comma is "\,".
QString escapeBare(const QString &value);
// Turns "\\", "\r", "\n" and "\," back into what they stand for; any other
// backslash stays as it is (files of earlier versions hold such backslashes).
QString unescape(const QString &text);

// The names of the tables of an open database in the database's own order
// (the database's internal tables left out), and the columns of one table in
// column order. False when the handle cannot list them.
bool tableNames(const DbHandle &db, QStringList &names);
struct Column {
    QString name;
    bool numeric = false;  // the column holds numbers: an empty value goes in as NULL
};
bool tableColumns(const DbHandle &db, const QString &table, QList<Column> &columns);

// Lets the event loop run once.
void letEventsRun();

} // namespace databaseutils::interchange
