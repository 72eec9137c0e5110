#pragma once
// The PPD of a new queue, made from the template "default.ppd" by text
// substitution: the page-3 choices, the model's row of the printer-model
// database (or fixed values for make "Other"), the program's version. The
// Talk option's choice is the language's one-word code (PPD choices hold no
// blanks), the language's name its text, so the queue maps back to its make.
#include <QString>

#include "thermal/install/printersdb.h"

namespace printerinstall {

struct PPDChoices {
    QString make;        // makePop
    QString model;       // modelPop
    QString resolution;  // resPop
    bool ribbon = false; // segment "Yes" of ribbonSeg
};

// The Talk code of a command language, as the queue list reads it back
// ("Zebra ZPL" → "Z", "TEC" → "TPCL"; makes sharing a command set share its
// code); "Z" for a name it does not know.
QString talkCode(const QString &language);

// "Korvane" + make + model + ".ppd", nothing removed.
QString ppdFileName(const QString &make, const QString &model);

// The template with every placeholder replaced (letter case ignored). Without
// a row the fixed values of make "Other" stand.
QString fillTemplate(const QString &templ, const PPDChoices &choices, const PrinterRow *row, const QString &version);

// The template's text, read whole from the file the first time it is read
// successfully and kept for the run. A missing or unreadable file gives an
// empty text and is tried again next time.
QString templateText(const QString &path);
// Forgets the kept text (tests).
void forgetTemplate();

struct PPDResult {
    QString path;     // the written file; empty when nothing was written
    QString language; // the command language the queue speaks
};
// makePPD: looks the model up (a make but "Other"), fills the template and
// writes "PPDs/<name>" in the support folder with QSaveFile. Every failure
// is shown to the user through the UI service and gives an empty path;
// ThermalPrinter.glang is left to the caller, which sets it from language
// once the queue exists.
PPDResult makePPD(const PPDChoices &choices, const QString &dbPath, const QString &templatePath,
                  const QString &supportFolder);

} // namespace printerinstall
