#pragma once
// Comma-separated text as every writer of the program makes it: a value
// that holds a comma, a double quotation mark or a line break is enclosed in
// double quotation marks with each quotation mark inside doubled, so a
// reader gets back exactly the value; other values are written as they are.
#include <QString>
#include <QStringList>

namespace csvtext {

inline bool needsQuotes(const QString &value)
{
    for (const QChar c : value)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}

inline QString field(const QString &value)
{
    if (!needsQuotes(value))
        return value;
    QString inner = value;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The values as one record, without a line end.
inline QString record(const QStringList &values)
{
    QString out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += field(values.at(i));
    }
    return out;
}

} // namespace csvtext
