#pragma once
// The one writer of comma- and tab-separated text for the print run's
// export lines and their heading lines (parselabels::setheadings). Comma-separated: a value
// that holds a comma, a double quotation mark or a line break is enclosed in
// double quotation marks with each quotation mark inside doubled, so a
// reader gets back exactly the value; other values are written as they are.
// Tab-separated: a tab, CR or LF inside a value becomes a space, since that
// form has no quoting.
#include <QList>
#include <QString>
#include <QStringList>

namespace csvtext {

enum class Kind { Comma = 0, Tab = 1 };

inline bool needsQuotes(const QString &value)
{
    for (const QChar c : value)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}

// One value as it stands in the file.
inline QString field(const QString &value, Kind kind = Kind::Comma)
{
    if (kind == Kind::Tab) {
        QString t = value;
        for (QChar &c : t)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                c = QLatin1Char(' ');
        return t;
    }
    if (!needsQuotes(value))
        return value;
    QString inner = value;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The first `count` values as one line, without its line end, keeping the
// chosen positions only. An empty choice (the field chooser never used)
// keeps every position; a position beyond a non-empty choice is not chosen.
inline QString line(const QStringList &values, qsizetype count, const QList<bool> &chosen, Kind kind)
{
    const QChar separator = kind == Kind::Tab ? QLatin1Char('\t') : QLatin1Char(',');
    QString out;
    bool first = true;
    for (qsizetype i = 0; i < count; ++i) {
        if (!chosen.isEmpty() && (i >= chosen.size() || !chosen[i]))
            continue;
        if (!first)
            out += separator;
        first = false;
        out += field(values.value(i), kind);
    }
    return out;
}

// The values as one comma-separated record, without a line end.
inline QString record(const QStringList &values)
{
    return line(values, values.size(), {}, Kind::Comma);
}

} // namespace csvtext
