#pragma once
// The text of a new, empty layout as the new-layout wizard composes it from
// its entries: the header line (sheet, data source, print-time fields), the
// title and the empty header, description and footer sections. Pure
// functions over a plain struct, so the composer is tested without windows.
//
// Also what the wizard and the classic forms share about typed values: one
// reader of lengths typed in the user's number format or with ".", the
// form margins and counts go out in ("," of a German keyboard written "."),
// and the name rule of a layout that carries its name in its title line.
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace newlayout {

// One row of the print-time field list: name, source ("Popup Menu",
// "Don't Select" or a plural record-kind title), the field caption or the
// values joined with "~" (or a placeholder), the starting value.
struct PrintTimeRow {
    QString name, source, values, start;
};

// The plural record-kind titles ("items", "users", "locations" under the
// default words) a row's source is matched against.
struct KindTitles {
    QString items = QStringLiteral("items"), users = QStringLiteral("users"), locations = QStringLiteral("locations");
};

// Everything the composer reads, as the wizard's pages hold it.
struct Entries {
    QString name;                  // as typed; trimmed for the title and file
    QString top, left, across, down; // as typed: written trimmed
    QString width, height, pageWidth, pageHeight; // as typed: read as lengths
    int sourceCell = -1; // 0 Excel … 7 serial numbers, -1 none
    int tableCell = 0;   // 0 items, 1 users, 2 locations (source 3 only)
    QList<PrintTimeRow> rows;
    KindTitles titles;
    QLocale locale;      // the user's number format
};

// A length typed in the user's number format, or with "." as the decimal
// point whatever the locale; none for text that is no finite number.
std::optional<double> typedLength(const QString &text, const QLocale &locale = QLocale());
// A typed margin or count as the layout keeps it: trimmed and otherwise as
// typed, the user's decimal comma written as "." ("15,15" → "15.15",
// "03.50" stays).
QString typedAsWritten(const QString &text, const QLocale &locale = QLocale());
// A length put in a field for the user to edit: the user's number format
// without group separators (which typedLength does not take back, and
// which a decimal-comma "1.234,5" would carry into the layout as
// "1.234.5"), no trailing zeros.
QString lengthForEditing(double mm, const QLocale &locale = QLocale());

// Fields 8 and 9 of the header by the data source and table cells.
struct DataSource {
    QString query, source;
};
DataSource dataSourceOf(int sourceCell, int tableCell);

// One row's entry of the header (name, then by its source "^P^values^start",
// "^^^start", "^table~query^field^start", or nothing).
QString printTimeSpec(const PrintTimeRow &row, const KindTitles &titles);
// The print-time field text: each spec followed by "|", padded with bars to
// at least three fields.
QString printTimeText(const QList<PrintTimeRow> &rows, const KindTitles &titles);
// The header line "<Label|T=…|PH=…|" + print-time text + ">".
QString headerLine(const Entries &e);
// The nine lines of the new layout (without their line ends).
QStringList layoutLines(const Entries &e);
// The file's bytes: the UTF-8 mark, then every line followed by CR.
QByteArray layoutBytes(const Entries &e);

// True when a name, value or starting value of a print-time field would
// split the header: it holds "|", "^", "~" or a line end.
bool breaksField(const QString &text);

} // namespace newlayout
