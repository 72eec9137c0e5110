/*
 * Turns a chosen make, model and resolution into a PPD file for the print queue. makePPD runs the
 * steps in order: database row, template text, value check and filling, then the write into the
 * PPDs folder. fillTemplate lets ppdValuesProblem judge the values before it substitutes anything,
 * so a refused value gives an empty text instead of a half-filled one. A failure that stops
 * makePPD is shown to the user there, and the result goes back without a path. The template is
 * kept in file-level variables after its first successful read, until forgetTemplate drops it.
 */
#include "thermalinstall/ppd.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "thermalinstall/queue.h"
#include "ui/uiservice.h"

namespace printerinstall {

// Names are compared whole, ignoring case, so "citizen" gives "D" while "Citizen Z Series" gives
// "Z". A language not in the table counts as ZPL.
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
    for (const auto &c : codes)
        if (language.compare(QLatin1String(c.first), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.second);
    return QStringLiteral("Z");
}

// fillTemplate writes this name into the PPD and makePPD names the file with it, so both must get
// it from here with the same make and model. Characters are dropped, not replaced.
QString ppdFileName(const QString &make, const QString &model)
{
    // What the queue-name cleaning removes, then what a queue name may not
    // hold: the name is one file inside the PPD folder whatever the row says.
    QString name;
    for (QChar c : cleanQueueName(make + model))
        if (c != QLatin1Char('/') && c != QLatin1Char('#') && c != QLatin1Char('\\') && c.unicode() >= 0x20 &&
            c.unicode() != 0x7f && !c.isSurrogate() && c.category() != QChar::Other_Control &&
            c.category() != QChar::Separator_Line && c.category() != QChar::Separator_Paragraph)
            name += c;
    return QStringLiteral("Korvane") + name + QStringLiteral(".ppd");
}

namespace {

// What CUPS reads in each place a value goes (its limits: 40 bytes for a
// keyword, 80 for a choice's text, 255 for a line).
enum class Place {
    QuotedText, // "*Manufacturer" and "*NickName": a quoted string
    ModelName,  // "*ModelName" and "*Product": letters, digits and " ./-+"
    Number,     // a choice keyword and its text: an optional "-", digits, an optional fraction
    Resolution, // "NNNdpi" and the HWResolution array: a whole positive number
    ChoiceText, // the Talk choice's text
};

// For messages only; the checks run on the raw value. A 75-character value is shown as its first
// 60 characters and "...".
QString shown(const QString &value)
{
    // A value in a message: control characters as blanks, long ones cut.
    QString out;
    for (QChar c : value)
        out += c.unicode() < 0x20 || c.unicode() == 0x7f ? QLatin1Char(' ') : c;
    return out.size() > 60 ? out.left(60) + QStringLiteral("...") : out;
}

// Returns nothing for an acceptable value, otherwise the end of the sentence that ppdValuesProblem
// starts with the field's name and value.
QString placeProblem(const QString &value, Place place)
{
    switch (place) {
    case Place::Number: {
        // "12.5" and "-3" match; "+3", ".5", "5." and " 3" do not.
        static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,6}(\\.[0-9]{1,3})?$"));
        if (value.isEmpty())
            return QStringLiteral("is empty; a number is needed");
        if (!number.match(value).hasMatch())
            return QStringLiteral("is not a number without blanks (an optional \"-\", digits, an optional "
                                  "fraction; at most 6 digits before the point)");
        return {};
    }
    case Place::Resolution: {
        // The first digit may not be zero: "203" matches, "0", "0203" and "203.5" do not. Five
        // digits are the most.
        static const QRegularExpression dpi(QStringLiteral("^[1-9][0-9]{0,4}$"));
        if (value.isEmpty())
            return QStringLiteral("is empty; dots per inch are needed");
        if (!dpi.match(value).hasMatch())
            return QStringLiteral("is not a whole number of dots per inch without blanks");
        return {};
    }
    case Place::ModelName:
    case Place::QuotedText:
    case Place::ChoiceText: {
        const int limit = place == Place::QuotedText ? 40 : 80;
        if (value.isEmpty())
            return QStringLiteral("is empty");
        for (QChar c : value) {
            const ushort u = c.unicode();
            // Asked before the general control-character test, which would also catch these two
            // but with a vaguer message.
            if (u == '\r' || u == '\n')
                return QStringLiteral("holds a line end");
            // 0x80 to 0x9f fit into Latin-1 but are control codes there, so the Latin-1 test below
            // would let them through.
            if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
                return QStringLiteral("holds a control character");
            // makePPD writes the file with toLatin1, which cannot represent such a character and
            // would put a substitute in its place.
            if (u > 0xff)
                return QStringLiteral("holds \"%1\", which the printer description's Latin-1 cannot hold").arg(c);
            if (u == '"')
                return QStringLiteral("holds a double quote");
            // Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 0x61. The
            // neighbours stay outside the range: '@' becomes 0x60 and '[' becomes 0x7b. Accented
            // Latin-1 letters are refused as well.
            if (place == Place::ModelName && !(c.isDigit() && u < 0x80) && !((u | 0x20) >= 'a' && (u | 0x20) <= 'z') &&
                !QStringLiteral(" ./-+").contains(c))
                return QStringLiteral("holds \"%1\"; a model name holds only letters A to Z, digits, blanks and "
                                      "\". / - +\"")
                    .arg(c);
            if (place == Place::ChoiceText && (u == ':' || u == '<' || u == '>'))
                return QStringLiteral("holds \"%1\", which ends or encodes a choice's text").arg(c);
        }
        // Every character left is at most 0xff, so bytes and characters count the same here.
        if (value.toLatin1().size() > limit)
            return QStringLiteral("is longer than %1 characters").arg(limit);
        return {};
    }
    }
    return {};
}

} // namespace

// Returns the message for the first value that fails, in the order of the list, or nothing when
// all pass. Without a row only make, model and resolution are checked, because fillTemplate then
// uses its own constants for the rest.
QString ppdValuesProblem(const PPDChoices &c, const PrinterRow *row)
{
    struct Check {
        const char *field;
        QString value;
        Place place;
    };
    QList<Check> checks = {
        {"make", c.make, Place::QuotedText},
        {"model", c.model, Place::ModelName},
        {"resolution", c.resolution, Place::Resolution},
    };
    if (row) {
        // Pointers to members let one loop read all twelve fields; the name beside each is what
        // the message shows.
        static const struct {
            const char *field;
            QString PrinterRow::*value;
        } numbers[] = {
            {"defTemp", &PrinterRow::defTemp},     {"minTemp", &PrinterRow::minTemp},
            {"maxTemp", &PrinterRow::maxTemp},     {"defSpeed", &PrinterRow::defSpeed},
            {"minSpeed", &PrinterRow::minSpeed},   {"maxSpeed", &PrinterRow::maxSpeed},
            {"defGap", &PrinterRow::defGap},       {"minGap", &PrinterRow::minGap},
            {"maxGap", &PrinterRow::maxGap},       {"defBarOff", &PrinterRow::defBarOff},
            {"minBarOff", &PrinterRow::minBarOff}, {"maxBarOff", &PrinterRow::maxBarOff},
        };
        for (const auto &n : numbers)
            checks.append({n.field, row->*n.value, Place::Number});
        checks.append({"defLanguage", row->defLanguage, Place::ChoiceText});
    }
    for (const Check &k : checks) {
        const QString why = placeProblem(k.value, k.place);
        if (!why.isEmpty())
            return QStringLiteral("The printer model \"%1\" cannot be installed: its %2 \"%3\" %4.")
                .arg(shown(c.model), QString::fromLatin1(k.field), shown(k.value), why);
    }
    return {};
}

// Without a problem pointer, an empty result is the only sign of a refusal. With one, it is set on
// success too, to an empty text, so an old message does not survive.
QString fillTemplate(const QString &templ, const PPDChoices &c, const PrinterRow *row, const QString &version,
                     QString *problem)
{
    const QString why = ppdValuesProblem(c, row);
    if (problem)
        *problem = why;
    if (!why.isEmpty())
        return {};
    const QString language = row ? row->defLanguage : QStringLiteral("Zebra ZPL");
    QList<QPair<QString, QString>> values = {
        {QStringLiteral("MAKE"), c.make},
        {QStringLiteral("MODEL"), c.model},
        {QStringLiteral("RESOLUTION"), c.resolution},
        {QStringLiteral("THERMALTYPE"), c.ribbon ? QStringLiteral("1") : QStringLiteral("0")},
    };
    // The model's ranges, or these without a row of the printer database.
    static const struct {
        // Matched against the template as spelt here, apart from case; a name changed on one side
        // only would leave the placeholder standing in the PPD.
        const char *placeholder;
        QString PrinterRow::*value;
        // Used only when there is no row at all. An empty field in a row does not fall back to it;
        // ppdValuesProblem has already refused that row.
        const char *fallback;
    } ranges[] = {
        {"DEFTEMP", &PrinterRow::defTemp, "10"},      {"MINTEMP", &PrinterRow::minTemp, "0"},
        {"MAXTEMP", &PrinterRow::maxTemp, "14"},      {"DEFSPEED", &PrinterRow::defSpeed, "12"},
        {"MINSPEED", &PrinterRow::minSpeed, "1"},     {"MAXSPEED", &PrinterRow::maxSpeed, "12"},
        {"DEFGAP", &PrinterRow::defGap, "3"},         {"MINGAP", &PrinterRow::minGap, "1"},
        {"MAXGAP", &PrinterRow::maxGap, "10"},        {"DEFBARODFF", &PrinterRow::defBarOff, "0"},
        {"MINBARODFF", &PrinterRow::minBarOff, "0"}, {"MAXBARODFF", &PrinterRow::maxBarOff, "12"},
    };
    for (const auto &r : ranges)
        values.append({QString::fromLatin1(r.placeholder), row ? row->*r.value : QString::fromLatin1(r.fallback)});
    values.append({QStringLiteral("LANGUAGE"), language});
    // LANGUAGE carries the full name and TALK its short code, for example "Zebra EPL" and "E".
    values.append({QStringLiteral("TALK"), talkCode(language)});
    values.append({QStringLiteral("PRNAME"), ppdFileName(c.make, c.model)});
    values.append({QStringLiteral("VERSION"), version});
    // An empty value makes the placeholder vanish from the text; without this entry it would be
    // copied as an unknown name.
    values.append({QStringLiteral("FILTERLOC"), QString()});

    // One pass from left to right: what a value brings in is copied, never
    // scanned again. No placeholder's name begins another's ("@!RESOLUTION"
    // stands before "dpi"), so the first that matches is the one.
    static const QString mark = QStringLiteral("@!");
    QString out;
    out.reserve(templ.size() + 256);
    qsizetype from = 0;
    // With resolution 203, "@!RESOLUTIONdpi" is found at 0, from moves to 2, the ten letters
    // match, "203" is appended and from becomes 12. The closing append then adds "dpi", giving
    // "203dpi".
    for (;;) {
        const qsizetype at = templ.indexOf(mark, from);
        if (at < 0)
            break;
        out += QStringView(templ).mid(from, at - from);
        from = at + mark.size();
        bool replaced = false;
        for (const auto &v : values) {
            // Near the end of the template mid returns fewer characters, which simply compare
            // unequal.
            if (QStringView(templ).mid(from, v.first.size()).compare(v.first, Qt::CaseInsensitive) == 0) {
                out += v.second;
                from += v.first.size();
                replaced = true;
                break;
            }
        }
        // An unknown name stays as it was: the mark is put back here and the name follows with the
        // next stretch copied, since from already stands behind the mark.
        if (!replaced)
            out += mark;
    }
    out += QStringView(templ).mid(from);
    return out;
}

namespace {
QString g_template;
// Kept apart from the text so that a file read as empty also counts as read.
bool g_templateRead = false;
} // namespace

// Once a read has succeeded, path is ignored and the kept text returned. A failed open is not
// remembered, so the next call tries again.
QString templateText(const QString &path)
{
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

// Needed before a changed template, or another path, can take effect.
void forgetTemplate()
{
    g_template.clear();
    g_templateRead = false;
}

// The folder is created only after the model, template and values have passed, so a refused model
// leaves nothing on disk.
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
    // "Other" skips the database and takes the fallback ranges and Zebra ZPL.
    if (choices.make.compare(QLatin1String("Other"), Qt::CaseInsensitive) != 0) {
        const Lookup l = modelLookup(dbPath, choices.model);
        // A database that cannot be opened is reported, but the installation goes on with the
        // fallbacks. A lookup that fails in an opened database stops it. No matching row means the
        // fallbacks without a message, and of several rows the first counts.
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
    QString problem;
    const QString text =
        fillTemplate(templ, choices, haveRow ? &row : nullptr, QStringLiteral(HX_VERSION), &problem);
    if (!problem.isEmpty()) {
        ui::msgbox(problem);
        return result;
    }
    const QString folder = QDir(supportFolder).filePath(QStringLiteral("PPDs"));
    const QString name = ppdFileName(choices.make, choices.model);
    // An empty support folder has to be refused by itself: the path would then be relative, and
    // mkpath would create "PPDs" in the current directory.
    if (supportFolder.isEmpty() || !QDir().mkpath(folder)) {
        ui::msgbox(QStringLiteral("The printer description could not be written: ") +
                   QDir::toNativeSeparators(QDir(folder).filePath(name)));
        return result;
    }
    // The file is written only as a plain file directly inside the PPD
    // folder: not through a link, not into another folder.
    const QString inside = QFileInfo(folder).canonicalFilePath();
    // The canonical path resolves links in the folder's own path, so a linked support folder
    // works; the test below concerns the file itself.
    const QString path = QDir(inside).filePath(name);
    const QFileInfo target(path);
    // isSymLink is asked separately because exists() follows links and is false for one whose
    // target is gone.
    if (inside.isEmpty() || QDir::cleanPath(target.absolutePath()) != QDir::cleanPath(inside) ||
        target.fileName() != name || target.isSymLink() || (target.exists() && !target.isFile())) {
        ui::msgbox(QStringLiteral("The printer description could not be written: ") + QDir::toNativeSeparators(path) +
                   QStringLiteral("\nThe name does not stand for a plain file inside the folder ") +
                   QDir::toNativeSeparators(folder) + QStringLiteral("."));
        return result;
    }
    // QSaveFile collects the data in a temporary file until the commit, so a failed write leaves
    // an earlier PPD of that name as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toLatin1()) < 0 || !platform::commitWhole(out)) {
        ui::msgbox(QStringLiteral("The printer description could not be written: ") + QDir::toNativeSeparators(path) +
                   QStringLiteral("\n") + platform::failureText(out));
        return result;
    }
    result.path = QFileInfo(path).absoluteFilePath();
    // Must stay the same choice as in fillTemplate, so that the caller's language agrees with the
    // LANGUAGE and TALK written into the PPD.
    result.language = haveRow ? row.defLanguage : QStringLiteral("Zebra ZPL");
    return result;
}

} // namespace printerinstall
