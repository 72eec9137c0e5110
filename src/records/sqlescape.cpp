// SQL text quoting and the stored text form.
//
// Record values reach the database as bound values, in the stored text form
// (storedform); sqlunescape undoes the stored form when a value is shown.
#include "records/datastore.h"

namespace datastore {

QString replacedInTurn(QString text, std::initializer_list<std::pair<const char *, const char *>> replacements)
{
    for (const auto &r : replacements)
        text.replace(QLatin1String(r.first), QLatin1String(r.second));
    return text;
}

QString sqlescape(const QString &text) { return replacedInTurn(text, {{"'", "''"}, {"\"", "\"\""}}); }

// QString::replace scans left to right and does not look again at what it
// made: four quotes give two, three give two.
QString sqlunescape(const QString &text) { return replacedInTurn(text, {{"''", "'"}, {"\"\"", "\""}}); }

QString storedform(const QString &text)
{
    // Most texts hold no quote: they are stored as they are, unsearched again.
    if (!text.contains(QLatin1Char('"')))
        return text;
    return replacedInTurn(text, {{"\"", "\"\""}});
}

QString shownform(const QString &text)
{
    if (!text.contains(QLatin1Char('"')))
        return text;
    return replacedInTurn(text, {{"\"\"", "\""}});
}

} // namespace datastore
