// SQL text quoting and the stored text form.
//
// Record values reach the database as bound values, in the stored text form
// (storedform); sqlunescape undoes the stored form when a value is shown.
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

QString storedform(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return out;
}

} // namespace datastore
