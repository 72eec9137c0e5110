#pragma once
// The texts of the two classic layout forms ("Paper Setup" and the older
// label creator), as pure functions of what the forms hold: the header
// line a form composes, and the check that a typed text can stand in a
// field of a layout line.
#include <QString>
#include <QStringList>

namespace classicform {
// The sheet and data source both forms share: header fields 1 to 10.
struct Sheet {
    QString top, left, across, down, width, height, query, source, pageWidth, pageHeight;
};
// The header line "<Label=" password "|T=" ... "|PH=" page height "|", each
// print-time field entry and "|", and ">". A page smaller than the
// labels across (down) and the margin is written as that sum. Lengths go
// out with "." whatever the user's decimal point.
QString headerLine(const QString &password, const Sheet &sheet, const QStringList &specs);
// A text that cannot stand in a layout line: it holds "|" or a line end.
bool breaksLine(const QString &text);
// A length as the layout keeps it: the user's decimal comma written ".",
// the rest as typed.
QString withPoint(const QString &typed);
// A length of the layout as the form shows it, in the user's format.
QString shownLength(const QString &stored);
} // namespace classicform
