// Choosing a CSV or tab-separated file as the current layout's data.
#include "layout/datatext.h"

#include "state/enginestate.h"
#include "layout/excelimport.h"
#include "layout/labelmodel.h"

#include <QFileInfo>
#include <QScopedValueRollback>

namespace parselabels {

void setcsvfile()
{
    if (csvopen != 0 || showingOpenCSV)
        return;
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout();
    if (!layout)
        return;
    // Cleared however the choice ends.
    QScopedValueRollback<bool> showing(showingOpenCSV, true);
    bool chosen = false;
    if (!layout->csvPath.isEmpty()) {
        // Asked once per layout: the remembered file itself, never its copy.
        gdbstr = layout->csvPath;
    } else {
        LabelManager::CsvFileChooser *chooser = LabelManager::csvFileChooser();
        const QString path = chooser ? chooser->chooseCsvFile() : QString();
        if (path.isEmpty())
            return;
        layout->csvPath = QFileInfo(path).absoluteFilePath();
        gdbstr = layout->csvPath;
        chosen = true;
    }
    csvopen = 1;
    if (chosen)
        gdbstr = csvDataFile(gdbstr);
    // A CSV file is the data now: no worksheet cell reads anything.
    excelimport::celldata.reset();
}

} // namespace parselabels
