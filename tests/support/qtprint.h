#pragma once
// How tests print Qt strings: as quoted text rather than as bytes, both in
// GoogleTest's value printing (PrintTo) and in the messages a test streams
// after an assertion (operator<<). Found by argument-dependent lookup, so
// they live in the global namespace with QString and QList. The one place
// for these printers: test helpers include this header rather than keep
// their own.
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}
inline std::ostream &operator<<(std::ostream &os, const QString &s)
{
    PrintTo(s, &os);
    return os;
}
inline std::ostream &operator<<(std::ostream &os, const QStringList &l)
{
    PrintTo(l, &os);
    return os;
}
