#pragma once
// How GoogleTest prints Qt strings in failure messages: as quoted text
// rather than as bytes. Found by argument-dependent lookup, so they live in
// the global namespace with QString and QList.
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}
