#pragma once
// The quick report generator: the report wizard's settings made into a
// complete list report ("Across") or label layout ("Down") written into the
// top level of the label templates folder, named by its title.
#include <QList>
#include <QString>

namespace parselabels {

class LayoutListWindows;

// What the wizard's page holds when "Create" is pressed; the texts as typed.
struct QuickReport {
    QString kind;                 // "Items", "Users", "Locations" (the kind words)
    struct Field {
        QString number;           // the field number as text
        QString name;             // its display name
    };
    QList<Field> fields;          // report order
    QString pageWidth = QStringLiteral("210"), pageHeight = QStringLiteral("297");
    QString left = QStringLiteral("10"), top = QStringLiteral("10");
    QString rows = QStringLiteral("20"), rowHeight = QStringLiteral("10");
    QString columns = QStringLiteral("1"), columnWidth = QStringLiteral("210");
    QString arrangement = QStringLiteral("Across");
    QString barcodeField;         // display name; empty: no barcode
    QString barcodeHeight = QStringLiteral("10");
    QString title;
    QString selectionField;       // display name; empty: the whole table
    QString selectionNumber;      // its field number (the menu row's tag)
    QString selectionOperator = QStringLiteral("=");
    QString selectionValue = QStringLiteral("No Selection");
    QString typedValue;           // the value text, or a custom field's caption
};

// The layout's lines (without line ends), or a refusal in *problem: the
// title empty, no fields, or a title, caption or value that would break the
// layout text or name no plain file.
QStringList quickReportLines(const QuickReport &r, QString *problem);

// Writes the report (asking before it replaces one of that title); a
// refusal or a failed write is shown, and a failed write keeps the old file.
// Returns true when the file was written; the library windows' lists given
// offer it at once.
bool createquickreport(const QuickReport &r, LayoutListWindows &windows);

} // namespace parselabels
