#pragma once
// The whole-database interchange file: every table and record of one logical
// database as CR-terminated UTF-8 text in the support folder's "Exports"
// folder, written before an upgrade and read back into the newly set-up
// databases.
//
// Beyond the plain format, values are escaped so that a file reads back to
// exactly what was written: a CR in a value is "\r", a line feed "\n", and a
// backslash that comes before "r", "n", "," or another backslash is doubled;
// a comma in a column of a picture table other than "Picture" is "\,". Every
// other backslash is written as it stands, so ordinary values look the same
// as in files of earlier versions.
#include <QString>

namespace databaseutils {

// "Convert Old ISBNs To New": while set, exports turn each item id that is a
// valid ISBN-10 into its EAN-13 number, and move the loans, history rows and
// pictures that refer to that id along with it. The settings window sets it
// from its check box before it starts an export; nothing stores it.
extern bool convertoldisbns;

// Writes the interchange file "Exports/<name>.TXT" of the logical database
// `name`. The file is replaced only once it is written whole; on any failure
// the earlier file stays as it was and a message says what went wrong.
// `kind` and `flags` are accepted for the callers' sake and change nothing.
// Returns true when the file was written.
bool exportdatabase(const QString &name, const QString &kind = QString(), int flags = 0);

// "Export Databases For Upgrade": backs up and exports the items, users, log
// and locations databases.
void exportforimport();

// The EAN-13 number of a ten-character ISBN: "978", its first nine
// characters and the EAN check digit. A text that gives no number comes back
// unchanged.
QString updateisbns(const QString &isbn);

// True for a valid ISBN-10: nine digits and a check character (a digit, or
// "X" for ten) whose weighted sum is a multiple of eleven.
bool isvalidisbn10(const QString &text);

// Reads "Exports/<name>.TXT" into the logical database `name`, adding rows
// to the tables that set-up created. A line that is not valid UTF-8 (the
// file saved again in an editor's Windows code page) is read as
// Windows-1252. Each table is read in one transaction:
// a table whose block is damaged (cut short, a row of the wrong form or
// width, a picture that is not valid base64) is rolled back whole. A row the
// database refuses for another reason than an existing key (a value too long
// for its column) is left out alone, the rest of its table stored. One
// message at the end names every such table and row. A connection to the
// server lost part way ends its table as a damaged one, and the tables after
// it on that connection are named as not stored, not as refused rows. Rows refused because
// their key is already present are passed over and not counted; so is a
// row of a table without a key (loans, history, deposits) that the table
// holds already, each held row standing for one row of the file, so that a
// file read again adds nothing and the file's own repeated rows still go in.
// Returns true when every table of the file was read without fault; false also when the database or
// the file cannot be opened (no message for a missing file), and when the
// file holds no database line and no table: another program's file, which
// a message names.
bool importdatabase(const QString &name);

// "Import Upgrade Databases": backs up, then imports the items, users, log and
// locations databases: the file of each, then the files of databases this
// installation does not name. Each table of the schema goes into the
// database that keeps its kind here (an earlier installation's separate
// databases into one ODBC source, and back), a picture table under the name
// this installation gives it. Each table goes in once per run, also when
// several logical names reach the same database.
void importforimport();

// After "Setup Database": offers the import when an "Exports" folder exists.
void checkforupdate();

} // namespace databaseutils
