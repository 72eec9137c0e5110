#pragma once
// The printer-model database "printersDB": an SQLite file shipped in the
// edition's default-files folder, table `printers`, one row per model. It is
// only read: each look-up opens the file read-only under a connection name
// of its own (the pop-ups' change handlers nest, each opening it again),
// binds its values and closes it before returning the rows.
#include <QList>
#include <QString>

namespace printerinstall {

struct PrinterRow {
    QString make, model, type, resolution;
    QString defTemp, minTemp, maxTemp;
    QString defSpeed, minSpeed, maxSpeed;
    QString defGap, minGap, maxGap;
    QString defBarOff, minBarOff, maxBarOff;
    QString defLanguage;
};

struct Lookup {
    bool opened = false;   // the file could be opened
    bool ok = false;       // opened and the select ran
    QString error;         // the database's own message
    QList<PrinterRow> rows;
    // The message the user is shown for a failed look-up, empty when ok.
    QString message() const;
};

// The models of a make, ordered by make (rows of one make in the table's order).
Lookup modelList(const QString &dbPath, const QString &make);
// The rows of a model, whatever its make.
Lookup modelLookup(const QString &dbPath, const QString &model);
// The rows of a make's model.
Lookup makeModelLookup(const QString &dbPath, const QString &make, const QString &model);

} // namespace printerinstall
