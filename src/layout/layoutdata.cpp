// A layout object's own records: its query on the built-in tables, held in
// memory, or its CSV file; and the re-reading of its file without data.
#include "state/enginestate.h"
#include "db/csvrecordset.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/querycodes.h"
#include "layout/datasources.h"
#include "layout/datatext.h"
#include "layout/excelimport.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/macroman.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace LabelManager {

void KorvaneLabelLayout::loadDataSet(parselabels::OpenLayout &layout, parselabels::RunState &run)
{
    if (!csvLabel && !serialNumbersLabel && !OSFLabel && !excelLabel && !odbcLabel && !filemakerLabel &&
        !database.isEmpty()) {
        if (!recordsLeftOut)
            loadFromDatabase(layout, run);
    }
    // Read for a list, a CSV layout's file is the list's to read (the
    // header names it, or asks for it once).
    else if (csvLabel) {
        if (!recordsLeftOut)
            loadFromCsv(layout.doc);
    }
    // A workbook or an ODBC source is chosen as the layout opens; its rows
    // stay in the source's own module state, not in the layout.
    else if (excelLabel)
        parselabels::setexcelfile(layout.doc);
    else if (odbcLabel || filemakerLabel)
        parselabels::setodbcconnection(layout.doc);
}

void KorvaneLabelLayout::reloadDataSet(parselabels::OpenLayout &layout, parselabels::RunState &run)
{
    recordsLeftOut = false;
    loadDataSet(layout, run);
}

void KorvaneLabelLayout::loadFromDatabase(parselabels::OpenLayout &layout, parselabels::RunState &run)
{
    const QString table = parselabels::builtInDatabase(database);
    const QString name = table.isNull() ? database : table;
    // Opening a local database file that is not there ends the program (the
    // database layer's answer to a damaged store); a layout naming a data
    // source that does not exist, or opened before the databases are set
    // up, simply has no records.
    if (datastore::dbconn.server == 0 && !QFileInfo::exists(databaseutils::localdbpath(name))) {
        db = nullptr;
        return;
    }
    db = databaseutils::dbopen(name);
    if (!db)
        return;
    // The codes go through the one binder the header line uses: values are
    // bound, never SQL text, and only one read-only SELECT runs. A refused
    // query is reported by the header line's parse, which reads the same
    // query when the engine opens the layout.
    const databaseutils::BoundQuery q = databaseutils::bindQueryCodes(sqlString, [&layout, &run](const QString &code) {
        QString c = code;
        c.remove(QChar(0xC2));
        return parselabels::currentfieldformat(layout, run, c);
    });
    if (databaseutils::readOnlySelectProblem(q.sql).isEmpty()) {
        QString query = q.sql.trimmed();
        while (query.endsWith(QLatin1Char(';')))
            query = query.chopped(1).trimmed();
        // Counted around the whole query, so a sub-select or a "from" in a
        // literal counts what the query itself returns.
        if (databaseutils::RecordSetPtr rs = databaseutils::layoutselect(
                db, QLatin1String("SELECT COUNT(*) FROM (") + query + QLatin1String(") AS t"), q.values)) {
            if (!rs->atEOF())
                if (const databaseutils::FieldPtr f = rs->IdxField(1))
                    recordCount = int(std::clamp<qint64>(f->Int64Value(), 0, std::numeric_limits<int>::max()));
            rs->Close();
        }
        if (databaseutils::RecordSetPtr rs = databaseutils::layoutselect(db, query, q.values)) {
            if (!rs->atEOF())
                dataSet = std::make_shared<DataManager::KorvaneRecordSet>(*rs);
            rs->Close();
        }
    }
    databaseutils::dbclose(db);
}

void KorvaneLabelLayout::loadFromCsv(label::Document &doc)
{
    QString path = csvPath.isEmpty() ? doc.source.csvKept : csvPath;
    for (;;) {
        if (path.isEmpty()) {
            // Cancelled once in this open, the question is not put again.
            if (label::CsvAskedOnce::declined(doc.source))
                return;
            doc.source.showingOpenCSV = true;
            path = chooseCsvFile(csvStartFolder(this, doc.source));
            if (path.isEmpty()) {
                doc.source.showingOpenCSV = false;
                doc.source.csvDeclined = true;
                return;
            }
        }
        // A tab-separated file (as a spreadsheet saves one, offered by the
        // question beside .csv files) is read through its comma-separated
        // copy; the layout keeps the file itself.
        auto set = std::make_shared<CSVRecordSet>(parselabels::csvDataFile(path), CSVRecordSet::Counting::All, 0,
                                                  CSVRecordSet::Mark::Dropped);
        if (!set->atEOF()) {
            csvPath = QFileInfo(path).absoluteFilePath();
            doc.source.csvFolder = QFileInfo(csvPath).absolutePath();
            dataSetCSV = set;
            // A CSV file is the data now: no worksheet cell reads anything.
            excelimport::celldata().reset();
            doc.source.showingOpenCSV = false;
            return;
        }
        ui::msgbox(QStringLiteral("Unable to load CSV file"));
        path.clear();
    }
}

bool KorvaneLabelLayout::ReloadWithoutData()
{
    if (filepath.isEmpty() || !QFileInfo(filepath).isFile()) {
        ui::msgbox(QStringLiteral("Error: Layout Moved or Deleted"));
        return false;
    }
    headings.clear();
    fieldNames.clear();
    sections.clear();
    QFile f(filepath);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::msgbox(QStringLiteral("Error: Layout Moved or Deleted"));
        return false;
    }
    QString text = parselabels::decodeLayoutBytes(f.readAll());
    text.replace(QLatin1Char('\n'), QChar(13));
    readText(text, Mode::Reload);
    return true;
}

} // namespace LabelManager
