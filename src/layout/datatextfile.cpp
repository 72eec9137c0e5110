// Choosing a CSV or tab-separated file as the current layout's data.
#include "layout/datatext.h"

#include "state/enginestate.h"
#include "layout/excelimport.h"
#include "layout/labelmodel.h"
#include "records/openlayout.h"
#include "label/document.h"

#include <QFileInfo>
#include <QScopedValueRollback>

namespace parselabels {

void setcsvfile(label::Document &doc)
{
    // A cancel earlier in this open was the user's answer.
    if (doc.source.csvopen != 0 || doc.source.showingOpenCSV || label::CsvAskedOnce::declined(doc.source))
        return;
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(doc);
    if (!layout)
        return;
    // Cleared however the choice ends.
    QScopedValueRollback<bool> showing(doc.source.showingOpenCSV, true);
    if (!layout->csvPath.isEmpty()) {
        // Asked once per layout: the layout remembers the file itself, never
        // its copy; a tab-separated file is copied again below, so each run
        // reads it as it is now (and not another layout's copy).
        doc.source.gdbstr = layout->csvPath;
    } else {
        const QString path = LabelManager::chooseCsvFile(LabelManager::csvStartFolder(layout.get(), doc.source));
        if (path.isEmpty()) {
            doc.source.csvDeclined = true;
            return;
        }
        layout->csvPath = QFileInfo(path).absoluteFilePath();
        doc.source.csvFolder = QFileInfo(layout->csvPath).absolutePath();
        doc.source.gdbstr = layout->csvPath;
    }
    doc.source.csvopen = 1;
    doc.source.gdbstr = csvDataFile(doc.source.gdbstr);
    // A CSV file is the data now: no worksheet cell reads anything.
    excelimport::celldata().reset();
}

} // namespace parselabels
