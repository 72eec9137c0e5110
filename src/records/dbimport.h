#pragma once
// The record import run: the records of a comma-separated file become items,
// users or locations, following the import wizard's column map and options.
//
// The wizard reads its own controls into an ImportRun and hands it over, so
// the run never reaches into the window. The whole run is one transaction on
// the kind's database: a failure part-way (a record too short for its id
// column, a statement the database refuses, a database that cannot be
// opened) rolls every record of the run back and says so, so a file is
// imported whole or not at all. Holding the Control key cancels after the
// record in hand; the records before it are kept.
//
// With the lookup option, items take only their ids from the file: each id
// is looked up online (datastore::ilookup in its row mode), which writes the
// item and its cover as the reply comes, so what was answered stays when
// the run stops. The first lookup that gets no reply ends the run.
#include <QString>
#include <QStringList>

namespace datastore {

struct ImportRun {
    // The file the user chose (its name is checked and named in messages)
    // and the file that is read: the same for a comma-separated file, the
    // converted copy "tempcsv.csv" for a tab-separated one.
    QString chosenFile;
    QString readFile;
    // 0 leaves ids as they are; 2 to 10 pads (or cuts) every id to that many
    // digits with leading zeros.
    int padding = 0;
    // The file's first line holds headings and is not imported.
    bool skipFirstLine = false;
    // Items: each imported id is looked up online instead of reading the
    // file's other columns.
    bool lookup = false;
    // Items: the number of the field whose person names are turned round
    // ("Smith, John"); 0 none.
    int reverseField = 0;
    // Items: due-back and booking dates get their day and month swapped.
    bool swapDates = false;
    // The column map, row by row: column 1 of the field list (the field's
    // number) and column 1 of the file column list (the file's column from
    // 1, or "B" for none). Row 0 is the id.
    QStringList fieldNumbers;
    QStringList fileColumns;
};

struct ImportResult {
    // True when the run went to the end of the file (or was cancelled after
    // whole records) and its records were committed.
    bool committed = false;
    bool cancelled = false;
    // Records read from the file (the heading line not counted), and those
    // of them that had an id and so were written.
    int read = 0;
    int written = 0;
};

// Imports the file into "items", "users" or "locations" (letter case
// ignored). Messages go through the UI service; the progress window shows
// while it runs. The kind's record count (init::numitems ...) is counted
// again at the end.
ImportResult dbimport2(const QString &kind, const ImportRun &run);

// The person name turned round for the name-reversal option: "John Smith"
// gives "Smith, John ", "Anna van Dyke" gives "van Dyke, Anna ", a single word
// "Cher" gives "Cher, ".
QString reversename(const QString &name);

// The text a due-back or booking date cell of the file (seconds since
// 1 January 1904) is stored as: "0" gives the empty text, a number the
// system's short date, as is eight digits that spell a day (20250315, which
// as seconds would be a day of 1904); a cell that is no number (a date
// written out) stands as it is, but for one with a "-" that is not the
// tables' day form (yyyy-MM-dd), which the overdue rules would sort as
// another day: that is stored in the day form. When swap is set, a date of
// three "/" parts has its first two swapped; any other stays whole.
QString importdate(const QString &seconds, bool swap);

} // namespace datastore
