/*
 * Turns a make, model, resolution and ribbon choice into a finished PPD file on disk. makePPD
 * drives the rest: it fetches the model's row, gets the template text, has fillTemplate substitute
 * the values and commits the result in one step. Failures are reported where they occur and end
 * the run with an empty path, except a database that does not open, after which fixed values are
 * used. The template text is kept in file-level variables shared by templateText and
 * forgetTemplate.
 */
#include "thermal/install/ppd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "ui/uiservice.h"

namespace printerinstall {

QString talkCode(const QString &language)
{
    // The queue list's own table read backwards, then the makes that share
    // a command set with one of its entries.
    static const QList<QPair<const char *, const char *>> codes = {
        {"Datamax", "D"},        {"Zebra EPL", "E"},        {"Zebra ZPL", "Z"},
        {"Korvane", "P"},        {"TEC", "TPCL"},           {"TSC", "TSPL"},
        {"GODEX EZ Series", "EZ"}, {"DYMO", "DY"},          {"Brady BMP", "BMP"},
        {"Citizen Z Series", "Z"}, {"Argox PPLZ", "Z"},      {"Argox PPLB", "E"},
        {"Citizen", "D"},        {"Argox PPLA", "D"},       {"C.ITOH EZ Series", "EZ"},
        {"Brady", "TSPL"},       {"Intermec DP", "I"},
    };
    // Whole names are compared, so "Citizen" gives "D" while "Citizen Z Series" gives "Z"; a
    // longer name is not caught by a shorter one.
    for (const auto &c : codes)
        if (language.compare(QLatin1String(c.first), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.second);
    return QStringLiteral("Z");
}

QString ppdFileName(const QString &make, const QString &model)
{
    return QStringLiteral("Korvane") + make + model + QStringLiteral(".ppd");
}

QString fillTemplate(const QString &templ, const PPDChoices &c, const PrinterRow *row, const QString &version)
{
    QString t = templ;
    // Replaces plain text wherever it occurs, even inside a longer word. No placeholder here is
    // the beginning of another; one that was, say "@!MAKE" beside "@!MAKER", would need the longer
    // put first.
    auto put = [&t](const char *placeholder, const QString &value) {
        t.replace(QString::fromLatin1(placeholder), value, Qt::CaseInsensitive);
    };
    put("@!MAKE", c.make);
    put("@!MODEL", c.model);
    put("@!RESOLUTION", c.resolution);
    put("@!THERMALTYPE", c.ribbon ? QStringLiteral("1") : QStringLiteral("0"));
    // makePPD reports the same fallback language in its result, so the two must change together.
    const QString language = row ? row->defLanguage : QStringLiteral("Zebra ZPL");
    // The model's ranges, or these without a row of the printer database.
    static const struct {
        const char *placeholder;
        QString PrinterRow::*value;
        const char *fallback;
    } ranges[] = {
        {"@!DEFTEMP", &PrinterRow::defTemp, "10"},      {"@!MINTEMP", &PrinterRow::minTemp, "0"},
        {"@!MAXTEMP", &PrinterRow::maxTemp, "14"},      {"@!DEFSPEED", &PrinterRow::defSpeed, "12"},
        {"@!MINSPEED", &PrinterRow::minSpeed, "1"},     {"@!MAXSPEED", &PrinterRow::maxSpeed, "12"},
        {"@!DEFGAP", &PrinterRow::defGap, "3"},         {"@!MINGAP", &PrinterRow::minGap, "1"},
        {"@!MAXGAP", &PrinterRow::maxGap, "10"},        {"@!DEFBARODFF", &PrinterRow::defBarOff, "0"},
        {"@!MINBARODFF", &PrinterRow::minBarOff, "0"}, {"@!MAXBARODFF", &PrinterRow::maxBarOff, "12"},
    };
    // The fallback stands in for a missing row only: with a row, an empty field goes into the text
    // as empty.
    for (const auto &r : ranges)
        put(r.placeholder, row ? row->*r.value : QString::fromLatin1(r.fallback));
    put("@!LANGUAGE", language);
    put("@!TALK", talkCode(language));
    put("@!PRNAME", ppdFileName(c.make, c.model));
    put("@!VERSION", version);
    // Replacing with an empty text takes the placeholder out.
    put("@!FILTERLOC", QString());
    return t;
}

namespace {
QString g_template;
bool g_templateRead = false;
} // namespace

QString templateText(const QString &path)
{
    // The path is not compared: once a text is kept, a call with another path still gets the first
    // file's text until forgetTemplate() runs.
    if (g_templateRead)
        return g_template;
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    // Byte for byte: the template is Latin-1 as its LanguageEncoding says.
    g_template = QString::fromLatin1(f.readAll());
    g_templateRead = true;
    return g_template;
}

void forgetTemplate()
{
    g_template.clear();
    g_templateRead = false;
}

PPDResult makePPD(const PPDChoices &choices, const QString &dbPath, const QString &templatePath,
                  const QString &supportFolder)
{
    PPDResult result;
    if (choices.model.isEmpty()) {
        // A make without models in the database leaves the list empty.
        ui::msgbox(QStringLiteral("Choose a printer model first."));
        return result;
    }
    PrinterRow row;
    bool haveRow = false;
    // "Other" skips the database, so haveRow stays false and fillTemplate uses its fixed ranges.
    if (choices.make.compare(QLatin1String("Other"), Qt::CaseInsensitive) != 0) {
        const Lookup l = modelLookup(dbPath, choices.model);
        // A database that does not open is reported but does not stop the work, whereas a failed
        // lookup in an open one does. A model with no rows goes on silently with the fixed values.
        if (!l.opened) {
            ui::msgbox(l.message());
        } else if (!l.ok) {
            ui::msgbox(l.message());
            return result;
        } else if (!l.rows.isEmpty()) {
            row = l.rows.first();
            haveRow = true;
        }
    }
    const QString templ = templateText(templatePath);
    if (templ.isEmpty()) {
        ui::msgbox(QStringLiteral("The printer description template \"default.ppd\" could not be read: ") +
                   QDir::toNativeSeparators(templatePath));
        return result;
    }
    const QString text = fillTemplate(templ, choices, haveRow ? &row : nullptr, QStringLiteral(HX_VERSION));
    const QString folder = QDir(supportFolder).filePath(QStringLiteral("PPDs"));
    // Make "TSC" with model "X1" gives "PPDs/KorvaneTSCX1.ppd", the name also put in for
    // "@!PRNAME".
    const QString path = QDir(folder).filePath(ppdFileName(choices.make, choices.model));
    // The folder has to exist before the file is opened, as QSaveFile creates no directories;
    // mkpath also succeeds when it is already there.
    if (supportFolder.isEmpty() || !QDir().mkpath(folder)) {
        ui::msgbox(QStringLiteral("The printer description could not be written: ") + QDir::toNativeSeparators(path));
        return result;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a return before
    // that leaves an earlier PPD of this name as it was. toLatin1 mirrors the template's reading,
    // so its untouched bytes come out unchanged.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toLatin1()) < 0 || !out.commit()) {
        ui::msgbox(QStringLiteral("The printer description could not be written: ") + QDir::toNativeSeparators(path) +
                   QStringLiteral("\n") + out.errorString());
        return result;
    }
    // Set only after the commit, so a path that is not empty means the file was written in full.
    result.path = QFileInfo(path).absoluteFilePath();
    result.language = haveRow ? row.defLanguage : QStringLiteral("Zebra ZPL");
    return result;
}

} // namespace printerinstall
