/*
 * Flattens a layout object's on-screen fields into text rows, one per field in the same order, and
 * replaces a document's stored rows with them.
 */
#include "layout/printtimerows.h"

#include "records/openlayout.h"

namespace parselabels {

QList<QStringList> printTimeRows(const LabelManager::KorvaneLabelLayout &layout, QStringList &datasets)
{
    QList<QStringList> filled;
    for (size_t i = 0; i < layout.fieldNames.size(); ++i) {
        const LabelManager::KorvaneOnScreenField &f = layout.fieldNames[i];
        QStringList cells{QString(), QString(), QString()};
        // Kind "items" with query "q" gives "items~q"; a database text already holding "~" is kept
        // whole and its sql ignored.
        if (!f.database.isEmpty()) {
            // Only the entries the loader made: the list is never enlarged.
            if (int(i) < datasets.size())
                datasets[int(i)] = f.sql.isEmpty() || f.database.contains(QLatin1Char('~'))
                                       ? f.database
                                       : f.database + QLatin1Char('~') + f.sql;
            if (!f.field.isEmpty())
                cells[2] = f.field;
        }
        cells[0] = f.name;
        // Runs after the look-up, so a pop-up's entries replace the record field, even when they
        // are empty.
        if (f.popup)
            cells[2] = f.popupItems;
        if (!f.defaultValue.isEmpty())
            cells[1] = f.defaultValue;
        filled << cells;
    }
    return filled;
}

void fillPrintTimeFields(label::Document &doc)
{
    // With size zero, no index passes the size check, so no data set is written.
    QStringList none;
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(doc);
    doc.printFields.customFldLst = layout ? printTimeRows(*layout, none) : QList<QStringList>();
}

} // namespace parselabels
