// SQL text quoting and the stored text form.
//
// Record values reach the database as bound values, in the stored text form
// (storedform). A statement that is kept as text and run again later (the
// find statement) spells its value as a literal made by sqlliteral, which
// leaves the same stored form in the database; sqlunescape undoes the stored
// form when a value is shown.
#include "records/datastore.h"

namespace datastore {

QString sqlescape(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return out;
}

QString sqlunescape(const QString &text)
{
    // QString::replace scans left to right and does not look again at what
    // it made: four quotes give two, three give two.
    QString out = text;
    out.replace(QStringLiteral("''"), QStringLiteral("'"));
    out.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return out;
}

QString sqlliteral(const QString &text, int serverType)
{
    QString out = sqlescape(text);
    // MySQL in its default mode reads a backslash inside a literal as an
    // escape: double it so that no value can end its literal.
    if (serverType == 1)
        out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

QString storedform(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return out;
}

} // namespace datastore
