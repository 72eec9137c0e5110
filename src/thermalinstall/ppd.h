#pragma once
// The PPD of a new queue, made from the template "default.ppd" by text
// substitution: the page-3 choices, the model's row of the printer-model
// database (or fixed values for make "Other"), the program's version. The
// Talk option's choice is the language's one-word code (PPD choices hold no
// blanks), the language's name its text, so the queue maps back to its make.
#include <QString>

#include "thermalinstall/printersdb.h"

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

// "Korvane" + make + model + ".ppd", keeping of make and model only what a
// queue name keeps (no blanks, apostrophes, full stops or commas, and none
// of "/", "#", "\" or control characters), so the name never leaves the
// PPD folder.
QString ppdFileName(const QString &make, const QString &model);

// Why a value cannot stand in its place in the PPD, empty when every one
// can: the message names the model and the database field. Checked are the
// make and model (quoted strings; the model also the PPD's ModelName), the
// resolution (a choice keyword and a number), the temperatures, speeds, gaps
// and bar offsets (numbers, the defaults also choice keywords) and the
// language (a choice's text). Without a row only the choices are checked.
QString ppdValuesProblem(const PPDChoices &choices, const PrinterRow *row);

// The template with every placeholder replaced (letter case ignored), in
// one pass: a value is never read again as a placeholder. Without a row the
// fixed values of make "Other" stand. A value that cannot stand in the PPD
// gives an empty text and its reason in *problem.
QString fillTemplate(const QString &templ, const PPDChoices &choices, const PrinterRow *row, const QString &version,
                     QString *problem = nullptr);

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
// writes "PPDs/<name>" in the support folder with QSaveFile, only when the
// path is inside that folder and no link stands there. A row whose values
// CUPS would refuse or that could add lines to the PPD writes nothing. Every failure
// is shown to the user through the UI service and gives an empty path;
// ThermalPrinter.glang is left to the caller, which sets it from language
// once the queue exists.
PPDResult makePPD(const PPDChoices &choices, const QString &dbPath, const QString &templatePath,
                  const QString &supportFolder);

} // namespace printerinstall
