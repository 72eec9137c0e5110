// The print run (see printrun.h): data, sheet positions, copies, pages.
#include "print/printrun.h"

#include "state/dictionary.h"
#include "state/enginestate.h"
#include "state/yield.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "layout/runcontext.h"
#include "layout/excelimport.h"
#include "layout/labelsources.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/odbcsource.h"
#include "layout/datatext.h"
#include "layout/parselabel.h"
#include "layout/recordselection.h"
#include "layout/recordsource.h"
#include "layout/render.h"
#include "layout/reportcalc.h"
#include "records/datastore.h"
#include "records/fines.h"
#include "records/listrun.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>
#include <QScopedValueRollback>

#include <cmath>
#include <optional>
#include <utility>

namespace printrun {

namespace pl = parselabels;
namespace du = databaseutils;

namespace {

int g_pages = 0;

// The rows of a page that a report's page footer, its top footerTopMm down
// the page, leaves above it out of the `down` the paper holds: its rows end
// above the footer, and the rows after them start the next page.
int rowsAboveFooter(const label::Document &sheet, double footerTopMm, int down)
{
    constexpr double kEdgeMm = 0.5; // a row measured to end at the footer
    const double rows = std::floor((footerTopMm + kEdgeMm - sheet.ltop.mm.value) / sheet.lheight.mm.value);
    return rows < 1 ? qMin(down, 1) : rows < down ? int(rows) : down;
}
// Without dialogs an export run writes nothing and a page job opens
// without a dialog.
class NoDialogs : public Dialogs {
public:
    QString exportFile(int) override { return {}; }
    bool printDialog(QPrinter &) override { return true; }
};

// One event-loop turn at most every 15 ms (the walk's own slicing): a long
// run stays responsive without paying for a turn after every label.
using parselabels::yieldSliced;

// A page print shows its progress, with a Cancel, once it has run this long
// (an ordinary job is over before), and rewrites its caption this often.
constexpr qint64 kQuietMs = 400;
constexpr qint64 kCaptionMs = 500;

// A run that cannot go on: the message is shown and nothing more is placed.
struct RunEnd {
    QString message;
};

// Everything a run opens, closed on every way out (exceptions too).
struct Run {
    Run(pl::OpenLayout &layout, pl::RunState &state) : layout(layout), doc(layout.doc), state(state) {}

    // The layout the run prints (its records beside its document) and the
    // run's own state, which the front that started it opened (or this run
    // did, from the state it was handed).
    pl::OpenLayout &layout;
    label::Document &doc;
    pl::RunState &state;
    QPainter *g = nullptr;
    int mode = 0;
    int pageLeft = 0, pageTop = 0;
    PageJob *job = nullptr;
    // What the front asked before the run: the rows, copies, start position,
    // label count and serial start. The run reads them from here alone.
    const label::PrintJob *spec = nullptr;
    // The height of the job's paper in points, where a report's footer goes.
    int paperHeight = 842;
    // The labels a numbering layout has left to print in this job.
    int ownSerialLeft = 0;
    int *serialLeft = &ownSerialLeft;
    // The record the run is for and the page's print entries, read once.
    pl::RecordSource source;

    int kind = 0; // 0 built-in tables, 1 CSV file, 2 worksheet, 3 ODBC
    du::DbHandle db;
    // The query's own result beneath the records, asked why its rows ended.
    du::RecordSetPtr read;
    // The records, from the one data source of the layout's kind; the walk
    // is given the record it stands on. Without one (serial numbers,
    // print-time fields) the labels are fed by no records.
    std::unique_ptr<label::DataSource> data;
    My_RecordSet *records = nullptr; // a query result's rows, which the field codes read
    My_RecordSet *rs = nullptr;      // what the walk is given
    bool hasSource = false;

    std::unique_ptr<QSaveFile> file;
    bool progressShown = false;
    // A page print's progress: how long the run has gone on, when the
    // caption was last written, the labels placed on the job's pages, and
    // whether the user's Cancel ended the run.
    QElapsedTimer clock;
    qint64 captionAt = 0;
    qint64 placed = 0;
    bool stoppedByUser = false;

    pl::SectionBounds bounds;
    QString repeatField;
    // The field of the selection window's copies column, once looked up
    // (a layout's own records only; empty for a column of the query).
    std::optional<QString> copiesColumnField;
    QString calcLine; // the report's "<Calculations" line
    int copiesLeft = 0;
    // A label printed more than once: the layout's lines as its first copy
    // found them, so that each copy carries the first copy's numbers (a
    // print moves a label's numbers on in the lines as it draws them).
    std::optional<std::pair<QStringList, QString>> copiedLines;
    qint64 itemnumber = 1;
    int spage = 1, epage = 1;
    // The last page the print dialog asked for (0: every page). A layout fed
    // from data keeps its range open until the data ends, so this is what
    // ends it there.
    int lastAsked = 0;
    int nacross = 0, ndown = 0;
    bool stopped = false;
    bool selection = false;

    ~Run()
    {
        if (progressShown)
            ui::service().progressClose();
        file.reset(); // an export not committed leaves no half file
        data.reset();
        if (db)
            du::dbclose(db);
        pl::indraw() = 0;
    }

    // A layout fed from data, numbering a serial range or counting down a
    // quantity runs until its records, copies or numbers are used up; each
    // of these ends by itself.
    bool dataDriven() const
    {
        const bool rangeEnds = doc.source.serialnumbermode == 1 && rangeHasEnd();
        const bool quantityEnds = doc.source.serialnumbermode == 10 && state.thermalout == 0 && *serialLeft >= 1;
        return hasSource || rangeEnds || quantityEnds;
    }

    void stop()
    {
        stopped = true;
        doc.source.serialnumbermode = 2;
        state.ipage = epage + 1;
    }

    bool exporting() const { return mode == -2 || mode == -4; }

    // The body runs from the header's end to the footer's start; a layout
    // without a footer section has its body to the last element.
    int bodyEnd() const { return bounds.footerStart > 0 ? bounds.footerStart : doc.itemCount() - 1; }

    bool atEnd() const { return data && data->atEnd(); }

    // What the layout draws of each record beside its fields.
    // Its relationships' query codes read this layout and run.
    // A layout with the fine code reads its records' fines on one
    // connection for the job, not on one of its own for each label.
    pl::RecordNeeds needs() const
    {
        pl::RecordNeeds needs =
            pl::recordNeeds(layout, state, doc.items(), doc.source.relationships, doc.source.cdbstr, db.get());
        if (pl::holdsFineCode(doc.items()))
            needs.loanFines = std::make_shared<datastore::LoanFines>();
        return needs;
    }

    void walk(QPainter *p, double x, double y, int section, int first, int last)
    {
        pl::RunContext run;
        run.painter = p;
        run.mode = mode;
        run.originx = pageLeft;
        run.originy = pageTop;
        run.section = section;
        run.records = rs;
        run.db = db.get();
        run.row = data ? &data->record() : nullptr;
        run.layouttext = &doc.text();
        pl::parselabel(layout, state, run, doc.items(), {x, y, first, last});
    }

    void writeExportLine(const QString &line)
    {
        if (!file)
            return;
        const QByteArray bytes = (line + QLatin1Char(kExportLineEnd)).toUtf8();
        if (file->write(bytes) != bytes.size())
            throw RunEnd{QStringLiteral("The export file \"%1\" could not be written: %2")
                             .arg(QFileInfo(file->fileName()).fileName(), file->errorString())};
    }

    // A serial range's last number: the job's, or the layout's second
    // print-time value where the job gives none; without either the
    // numbers run on.
    bool rangeHasEnd() const { return !spec->serialEnd.isEmpty() || doc.printFields.customFldLst.size() >= 2; }
    QString rangeEnd() const
    {
        return spec->serialEnd.isEmpty() ? doc.printFields.customFldLst.value(1).value(1) : spec->serialEnd;
    }

    void open(QString &query);
    void readSections();
    int copiesOfRecord();
    void advance();
    QString unreadRows(const QString &why) const;
    void passOver(qint64 positions);
    void watch();
    QString progressCaption() const;
    void page();
    void endOfPage(QPainter *p);
};

QString Run::unreadRows(const QString &why) const
{
    return QStringLiteral("The records of the layout \"%1\" could not all be read (%2), so the print was stopped. "
                          "Make the layout's query lighter and print again.")
        .arg(QFileInfo(doc.file.labellayoutname).fileName(), why);
}

void Run::open(QString &query)
{
    // The data source the header names.
    const QString source = doc.source.cdbstr;
    if (!pl::builtInDatabase(source).isNull())
        kind = 0;
    else if (source.compare(QLatin1String("Excel"), Qt::CaseInsensitive) == 0)
        kind = 2;
    else if (source.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0 ||
             source.compare(QLatin1String("Filemaker"), Qt::CaseInsensitive) == 0)
        kind = 3;
    else
        kind = 1;
    doc.source.iscsv = kind;

    // The query: the record list's search, which is what the list shows,
    // or the layout's own with the list's sort; the print record selection
    // window lists the same statement, so a chosen row is the row printed.
    const du::BoundQuery statement = listrun::printSelection(doc);
    if (!statement.isEmpty() && (kind == 0 || datastore::gsearch.isEmpty()))
        query = statement.sql;

    switch (kind) {
    case 0: {
        if (statement.isEmpty())
            return;
        db = du::dbopen(doc.source.currentdbstr);
        if (!db)
            throw RunEnd{}; // the database layer has said why
        // The search or the layout's query (checked when its header was
        // read), on a read-only session.
        // The run only moves forward (a chosen selection is in row order), so
        // the rows it has printed are not kept. The layout's own query is SQL
        // from outside (a layout file can come from anyone): each of its rows
        // is read under the bounds of such SQL, the record list's search is
        // the program's own.
        const bool own = datastore::gsearch.isEmpty();
        const du::RecordSetPtr set =
            own ? du::layoutselect(db, statement.sql, statement.values, nullptr, du::RowAccess::Forward)
                : du::selectreadonly(db, statement.sql, statement.values, du::RowAccess::Forward);
        if (!set)
            throw RunEnd{QStringLiteral("The records of the layout \"%1\" could not be read; nothing was printed.")
                             .arg(QFileInfo(doc.file.labellayoutname).fileName())};
        // On a server a step back runs this run's own statement again.
        auto rows = std::make_shared<My_RecordSet>(set, true, My_RecordSet::Rerun{db, statement.sql, statement.values});
        // A result read forward only (a server's or an ODBC driver's) cannot
        // tell its rows ahead: without a count it would stand on no row.
        if (set->RecordCount() < 0) {
            // A count stopped by its bound is not asked again.
            if (!set->Failure().isEmpty())
                throw RunEnd{unreadRows(set->Failure())};
            const int n = pl::countRows(db, statement.sql, statement.values, own);
            if (n < 0)
                throw RunEnd{QStringLiteral("The records of the layout \"%1\" could not be read; nothing was printed.")
                                 .arg(QFileInfo(doc.file.labellayoutname).fileName())};
            rows->setRecordCount(n);
            // Onto the row the result stands on, without running it again.
            rows->MoveToRecord(0);
        }
        const QString c = doc.source.cdbstr.toLower();
        const QString idField = c == QLatin1String("halvxitems") ? QStringLiteral("itemfield0")
                                : c == QLatin1String("halvxusers") ? QStringLiteral("userfield0")
                                : c == QLatin1String("halvxloc")   ? QStringLiteral("locfield0")
                                                                   : QString();
        auto table = std::make_unique<pl::TableSource>(rows, db, idField, needs());
        records = rs = table->recordSet();
        read = set;
        data = std::move(table);
        hasSource = true;
        break;
    }
    case 1: {
        const QString path = doc.source.currentdbstr;
        // A layout without a data file (serial numbers, print-time entries)
        // prints from those alone.
        if (doc.source.cdbstr.isEmpty() || path == QLatin1String(",") || path == QLatin1String("*"))
            return;
        const QFileInfo f(path);
        if (path.isEmpty())
            throw RunEnd{QStringLiteral("No data file is chosen for the layout; nothing was printed.")};
        if (!f.isFile())
            throw RunEnd{QStringLiteral("The data file \"%1\" cannot be found; nothing was printed.").arg(f.fileName())};
        if (f.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
            throw RunEnd{QStringLiteral("The data file \"%1\" is not a .csv file; nothing was printed.").arg(f.fileName())};
        doc.source.csvopen = 1;
        auto file = std::make_unique<pl::CsvSource>(path, needs());
        data = std::move(file);
        hasSource = true;
        break;
    }
    case 2: {
        // The worksheet chosen when the layout was opened (the worksheet
        // chooser loaded its cells; a reload of the layout keeps them).
        if (!excelimport::celldata() || excelimport::excelColCount() < 0)
            throw RunEnd{QStringLiteral("You need to choose an excel file")};
        data = std::make_unique<pl::WorkbookSource>(needs());
        hasSource = true;
        break;
    }
    case 3: {
        // The table chosen in the ODBC chooser, read again for this run.
        if (!odbcfilemaker::connected())
            throw RunEnd{QStringLiteral("You have not opened a connection to a database")};
        auto table = odbcfilemaker::tableSource(needs());
        if (!table)
            throw RunEnd{}; // "DB Error: " has been shown
        records = rs = table->recordSet();
        data = std::move(table);
        hasSource = true;
        break;
    }
    default:
        break;
    }

    // Where the run starts: the first chosen row, or the first row.
    if (selection && !spec->selection.isEmpty() && data)
        data->moveTo(spec->selection.first());
    // A data layout whose source holds nothing to place prints no label.
    if (atEnd())
        throw RunEnd{};
}

// The header and footer sections and the report keys of the layout.
void Run::readSections()
{
    const QStringList lines = doc.text().split(QLatin1Char('\r'));
    // The relationships of the text being printed, which its related fields
    // run (the text may have changed since it was loaded).
    doc.source.relationships = pl::reportRelationships(doc.text());
    // The report keys follow the header line and its version and title lines.
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.startsWith(QLatin1Char('\n')))
            line.remove(0, 1);
        if (line.startsWith(QLatin1String("<Vers"), Qt::CaseInsensitive) ||
            line.startsWith(QLatin1String("<Title"), Qt::CaseInsensitive))
            continue;
        if (line.startsWith(QLatin1String("<Repeat"), Qt::CaseInsensitive))
            repeatField = line.left(line.size() - 2).section(QLatin1Char('|'), 1, 1);
        else if (line.startsWith(QLatin1String("<Calculations"), Qt::CaseInsensitive))
            calcLine = line;
        else if (line.startsWith(QLatin1String("<Count"), Qt::CaseInsensitive))
            readCountLine(layout, state, line);
        else if (line.startsWith(QLatin1String("<Total"), Qt::CaseInsensitive))
            readTotalLine(layout, state, line, state.gcalc++);
        else if (!line.startsWith(QLatin1String("<Relationship"), Qt::CaseInsensitive) &&
                 !line.startsWith(QLatin1String("<Colwidths"), Qt::CaseInsensitive))
            break;
    }
    bounds = pl::sectionBounds(doc.items());
}

// The copies of the current record: its copies column, the layout's repeat
// field or the copies field; a value below 1, or a column the record lacks,
// counts as 1.
int Run::copiesOfRecord()
{
    // A count read from a column of the CSV row the source handed, or from
    // the record's repeat field; 1 when the record lacks it.
    auto csvCount = [this](int column) -> double {
        const label::Record &row = data->record();
        return column >= 1 && column <= row.fieldCount() ? pl::cdblg(row.value(column).toString()) : 1;
    };
    auto repeatFieldCount = [this]() -> double {
        const My_FieldPtr f = records->Field(repeatField);
        return f ? f->DoubleValue() : 1;
    };
    // The count in the record's copies column, counted from 1 in every
    // source (the selection window's column number, a worksheet's letters as
    // a number) and on either printer; none when no column was chosen.
    auto columnCount = [&]() -> std::optional<double> {
        if (doc.source.csvrepeat >= 1 && records) {
            // The selection window lists a layout's own records under the
            // fields its body prints: its column is that field, wherever
            // the field stands in the query's columns.
            if (!copiesColumnField) {
                QStringList names;
                for (int i = 1; kind == 0 && i <= records->FieldCount(); ++i)
                    if (const My_FieldPtr each = records->IdxField(i))
                        names << each->Name();
                copiesColumnField = kind == 0 ? pl::layoutColumnField(doc, names, doc.source.csvrepeat) : QString();
            }
            const My_FieldPtr f = copiesColumnField->isEmpty() ? records->IdxField(doc.source.csvrepeat)
                                                               : records->Field(*copiesColumnField);
            return f && !f->Name().isEmpty() ? f->DoubleValue() : 1;
        }
        if (doc.source.csvrepeat >= 1 && kind == 2) {
            const QString cell = data->record().value(doc.source.csvrepeat).toString();
            return cell.trimmed().isEmpty() ? 1 : pl::cdblg(cell);
        }
        if (doc.source.csvrepeat >= 0 && kind == 1 && data)
            return csvCount(doc.source.csvrepeat);
        return std::nullopt;
    };
    if (state.thermalout != 0) {
        // A thermal printer repeats a label itself: a record's own count
        // becomes the job's copy count (grepeats), otherwise the thermal
        // window's duplicates stand; the label is drawn once.
        double value = -1;
        if (const std::optional<double> column = columnCount())
            value = *column;
        else if (!repeatField.isEmpty() && records)
            value = repeatFieldCount();
        if (value >= 0)
            state.grepeats = value < 1 ? 1 : int(value);
        return 1;
    }
    double value = 1;
    if (const std::optional<double> column = columnCount())
        value = *column;
    else if (!repeatField.isEmpty() && records)
        value = repeatFieldCount();
    else if (repeatField.isEmpty())
        value = spec->copies;
    return value < 1 ? 1 : int(value);
}

// After the last copy of a record: the next record, the serial number and
// the quantity count; any of them may end the run.
void Run::advance()
{
    ++itemnumber;
    if (selection) {
        if (itemnumber - 1 >= spec->selection.size()) {
            stop();
            return;
        }
        if (data)
            data->moveTo(spec->selection.at(itemnumber - 1));
    } else if (data) {
        data->next();
    }
    // Rows that stopped coming part way (a step of the layout's query past
    // its bound) end the run with why, not as though they were all.
    if (read && read->atEOF() && !read->Failure().isEmpty())
        throw RunEnd{unreadRows(read->Failure())};
    // The source used up ends the run here, so no position after the last
    // record is drawn empty.
    if (hasSource && atEnd()) {
        stop();
        return;
    }
    if (doc.source.serialnumbermode == 1) {
        // A serial range: from the job's first number to its last, which
        // are the first two print-time entries where the job gives none.
        if (rangeHasEnd()) {
            const QString last = rangeEnd();
            if (compareNumbers(last, state.serialstring) > 0) {
                const int digits = int(pl::cdblg(
                    init::prefsdictionary.Lookup(QStringLiteral("serialdigits"), QStringLiteral("0")).toString()));
                state.serialstring = nextSerial(state.serialstring, digits);
            } else {
                stop();
                return;
            }
        }
    }
    ++doc.source.labelno;
    if (doc.source.serialnumbermode == 10 && state.thermalout == 0 && *serialLeft >= 1) {
        if (mode == -1) {
            stop();
            return;
        }
        if (!state.onscreen)
            --*serialLeft;
        if (*serialLeft <= 0)
            stop();
    }
}

// Positions of a screen run that the canvas does not show: their labels
// take their places as if drawn (copies, records, numbers and the report's
// line totals move on), so each label that shows is the one a print puts
// there, and only what shows is drawn.
void Run::passOver(qint64 positions)
{
    // Without records, range or count to move on, a place moves on only
    // the label numbers: all of them at once, as many records as the
    // copies give.
    const bool numbersOnly = !hasSource && !selection && doc.source.serialnumbermode != 1 && calcLine.isEmpty() &&
                             !(doc.source.serialnumbermode == 10 && state.thermalout == 0 && *serialLeft >= 1);
    if (numbersOnly && positions > 0) {
        if (copiesLeft <= 0)
            copiesLeft = copiesOfRecord();
        const qint64 copies = qMax(1, copiesOfRecord());
        if (positions < copiesLeft) {
            copiesLeft -= int(positions);
            return;
        }
        const qint64 after = positions - copiesLeft; // places after this record's last copy
        const qint64 records = 1 + after / copies;
        copiesLeft = int(after % copies == 0 ? 0 : copies - after % copies);
        itemnumber += records;
        doc.source.labelno += records;
        return;
    }
    for (qint64 i = 0; i < positions && !stopped; ++i) {
        const bool firstCopy = copiesLeft <= 0;
        if (firstCopy)
            copiesLeft = copiesOfRecord();
        if (!calcLine.isEmpty() && db)
            lineCalculations(layout, state, calcLine, rs, firstCopy);
        if (--copiesLeft <= 0)
            advance();
        yieldSliced();
    }
}

QString Run::progressCaption() const
{
    return QStringLiteral("Printing In Progress...\rLabel %1").arg(QLocale().toString(placed));
}

// After each place of a page print: its progress window once the run has
// gone on long enough to need one, and the user's Cancel there, which ends
// the run after the labels placed so far.
void Run::watch()
{
    if (mode != 2 || stopped)
        return;
    const qint64 ms = clock.elapsed();
    if (!progressShown) {
        if (ms < kQuietMs)
            return;
        ui::service().progressShowCancellable(progressCaption());
        progressShown = true;
        captionAt = ms;
    } else if (ms - captionAt >= kCaptionMs) {
        ui::service().progressSetCaption(progressCaption());
        captionAt = ms;
    }
    if (ui::service().progressCancelled()) {
        stoppedByUser = true;
        stop();
    }
}

void Run::page()
{
    // A page after the last one asked for: the run is over. The job learns
    // that a page would have followed (one page of the range at a time asks
    // for the next this way); nothing is laid out on it.
    if (mode == 2 && job && lastAsked >= 1 && state.ipage > lastAsked && dataDriven()) {
        job->pageBegins(false);
        stop();
        return;
    }
    // The page's own number, which its header and footer print.
    state.pagenumber = state.ipage;
    const bool inRange = !(mode == 2 && (state.ipage < spage || state.ipage > epage));
    QPainter *p = inRange ? g : nullptr;
    ++g_pages;
    // The drawers send a thermal printer's own commands only on the pages of
    // the run's range.
    state.spage = spage;
    state.epage = epage;
    if (mode == 2 && job) {
        job->pageBegins(inRange);
        if (job->failed() || job->full())
            throw RunEnd{};
    }
    const int width = pl::toPoints(doc.lwidth.mm.value, state.scaler), height = pl::toPoints(doc.lheight.mm.value, state.scaler);
    if (bounds.headerEnd >= 1 && mode >= -1)
        walk(p, doc.lmarg.value, doc.tmarg.value, 1, bounds.headerStart, bounds.headerEnd);
    // A thermal printer's picture is one row of labels, as its roll holds
    // them (the thermal window's label width is the labels across times
    // their width): each row is a page of its own at the printer's offsets,
    // its labels the next records from left to right. The sheet's margins,
    // its rows and its start position belong to the paper sheet.
    const bool labelRow = state.thermalout != 0;
    if (labelRow)
        nacross = ndown = 0;
    int across = doc.lacross, down = labelRow ? 1 : doc.ldown;
    // On paper only the places that lie on it: the records of the places
    // past its edge go on the next page, not off this one. The editor's
    // Preview is the first page of a print on the layout's own paper, so it
    // shows those places and no other.
    if (!labelRow && ((mode == 2 && job) || mode == -1)) {
        const QSize on = placesOnPaper(doc, mode == 2 ? job->paperMm() : layoutPaperMm(doc));
        across = on.width();
        down = on.height();
        // A report's page footer takes the foot of every page: its rows end
        // above it, and the next rows start the next page, instead of being
        // printed under and through the footer.
        if (bounds.footerStart > 0 && doc.foothei > 0 && doc.lheight.mm.value > 0)
            down = rowsAboveFooter(doc, footerTopMm(doc, mode, paperHeight), down);
    }
    // What the editor's canvas shows of the page, in the walk's units: a
    // place whose label lies wholly outside it (with a label's room either
    // side for what overflows its label) is passed over, not drawn, so a
    // sheet of a billion labels previews as fast as the few that show. A
    // print draws every place.
    QRectF shown;
    if (mode == -1 && state.onscreen && p && p->device()) {
        shown = p->worldTransform().inverted().mapRect(QRectF(0, 0, p->device()->width(), p->device()->height()));
        if (p->hasClipping())
            shown &= p->clipBoundingRect();
    }
    const bool passing = shown.isValid() && width > 0 && height > 0;
    bool restUnseen = false; // no place left on the page can show
    // From this place on nothing shows: the page is done, unless the
    // report's line totals, which its footer may show, still count the
    // records of the places left (a page fed from records runs out with
    // them).
    const auto nothingMoreShows = [&](int column, int row) {
        if (!calcLine.isEmpty() && db)
            passOver(qint64(down) - row + 1 + qint64(across - column) * down);
        restUnseen = true;
    };
    // Each place is measured from the sheet's edge in millimetres, not
    // stepped from the place before it in whole output units: a pitch that
    // is no whole number of units (two thirds of an inch, 19 mm) lost its
    // fraction at every step, and the last rows and columns of a sheet
    // crept off their labels.
    const double leftMm = labelRow ? 0 : doc.lleft.mm.value, topMm = labelRow ? 0 : doc.ltop.mm.value;
    const auto placeX = [&](int column) {
        return pl::toPoints(leftMm + (column - 1) * doc.lwidth.mm.value, state.scaler) + doc.lmarg.value;
    };
    const auto placeY = [&](int row) {
        return pl::toPoints(topMm + (row - 1) * doc.lheight.mm.value, state.scaler) + doc.tmarg.value;
    };
    for (int column = nacross + 1; column <= across && !stopped && !restUnseen; ++column) {
        const double originX = placeX(column);
        // This column and every one after it lie right of what shows.
        if (passing && originX - width >= shown.right()) {
            nothingMoreShows(column, ndown + 1);
            break;
        }
        if (passing && originX + 2 * width <= shown.left()) {
            // Left of what shows: its labels only take their places.
            passOver(down - ndown);
        } else {
            for (int row = ndown + 1; row <= down && !stopped; ++row) {
                const double originY = placeY(row);
                if (passing && originY - height >= shown.bottom()) {
                    // The rest of the column lies below what shows: passed
                    // over when a column after it shows, else the page is
                    // done.
                    if (column < across && originX < shown.right())
                        passOver(qint64(down) - row + 1);
                    else
                        nothingMoreShows(column, row);
                    break;
                }
                if (passing && originY + 2 * height <= shown.top()) {
                    passOver(1);
                    continue;
                }
                const bool firstCopy = copiesLeft <= 0;
                if (firstCopy)
                    copiesLeft = copiesOfRecord();
                if (!calcLine.isEmpty() && db)
                    lineCalculations(layout, state, calcLine, rs, firstCopy);
                if (mode == 2 && firstCopy)
                    copiedLines.reset();
                if (mode == 2 && firstCopy && copiesLeft > 1)
                    copiedLines.emplace(doc.items(), doc.text());
                else if (mode == 2 && !firstCopy && copiedLines) {
                    doc.setItems(copiedLines->first);
                    doc.setText(copiedLines->second);
                }
                walk(p, originX, originY, 0, bounds.headerEnd, bodyEnd());
                if (p)
                    ++placed;
                if (exporting())
                    writeExportLine(csvtext::line(state.itemtext, state.linenumitems, pl::exportChoices().exportColumns,
                                                  mode == -4 ? csvtext::Kind::Tab : csvtext::Kind::Comma));
                if (--copiesLeft <= 0)
                    advance();
                watch();
                yieldSliced();
            }
        }
        ndown = 0;
        // A serial range past its last number ends with its column.
        if (!stopped && doc.source.serialnumbermode == 1 && rangeHasEnd() &&
            compareNumbers(state.serialstring, rangeEnd()) > 0)
            stop();
        yieldSliced();
    }
    endOfPage(p);
}

void Run::endOfPage(QPainter *p)
{
    nacross = ndown = 0;
    if (bounds.footerStart > 0 && mode >= -1) {
        doc.footheight = doc.foothei;
        walk(p, pl::toPoints(0, state.scaler) + doc.lmarg.value, pl::toPoints(footerTopMm(doc, mode, paperHeight), state.scaler) + doc.tmarg.value, 2, bounds.footerStart,
             bounds.footerEnd);
    }
    // A layout fed from data runs on until its data ends or the last page
    // asked for is done (the next page's start ends it).
    if (dataDriven() && !state.onscreen) {
        if (!stopped) {
            if (mode == 2 && job && p)
                job->newPage();
            ++state.ipage;
            epage = 65535;
        } else {
            epage = state.ipage;
            ++state.ipage;
        }
        return;
    }
    if (mode == -2 || mode == -4) {
        // Nothing would ever end an export of a layout without data: its
        // one page is the export.
        epage = state.ipage;
        ++state.ipage;
        return;
    }
    if (mode == 2 && !stopped) {
        if (spage <= state.ipage && state.ipage < epage && job && p)
            job->newPage();
    }
    ++state.ipage;
}

} // namespace

QPoint labelOrigin(const label::Document &doc, const pl::RunState &run, int column, int row)
{
    const double scaler = run.scaler;
    // Measured from the sheet's edge, as the print places its labels.
    return QPoint(pl::toPoints(doc.lleft.mm.value + (column - 1) * doc.lwidth.mm.value, scaler) + int(doc.lmarg.value),
                  pl::toPoints(doc.ltop.mm.value + (row - 1) * doc.lheight.mm.value, scaler) + int(doc.tmarg.value));
}

QSize placesOnPaper(const label::Document &doc, QSizeF paperMm)
{
    // Half a millimetre over the edge is the rounding of a sheet measured
    // to fit exactly, not a place off the page.
    constexpr double kEdgeMm = 0.5;
    const auto fit = [](int count, double start, double size, double paper) {
        if (count < 1 || !(size > 0) || !(paper > 0))
            return count;
        const double whole = std::floor((paper + kEdgeMm - start) / size);
        return whole < 1 ? 1 : whole < count ? int(whole) : count;
    };
    if (paperMm.isEmpty())
        return {doc.lacross, doc.ldown};
    return {fit(doc.lacross, doc.lleft.mm.value, doc.lwidth.mm.value, paperMm.width()),
            fit(doc.ldown, doc.ltop.mm.value, doc.lheight.mm.value, paperMm.height())};
}

QString startPastSheet(const label::Document &doc, QSizeF paperMm, int startAcross, int startDown)
{
    const QString header = doc.headerLine();
    if (!header.startsWith(QLatin1String("<Label"), Qt::CaseInsensitive))
        return {};
    // The sheet as the run will read it; the layout's is left as it is.
    label::Document sheet;
    pl::parseSheet(sheet, header);
    QSize on = placesOnPaper(sheet, paperMm);
    // A report's rows end above its page footer: a start under it would
    // print a first page of the header and footer alone.
    if (doc.foothei > 0 && sheet.lheight.mm.value > 0 && !paperMm.isEmpty() &&
        pl::sectionBounds(doc.items()).footerStart > 0)
        on.setHeight(rowsAboveFooter(sheet, footerTopMm(doc, 2, int(paperMm.height() / 25.4 * 72)), on.height()));
    if (on.width() < 1 || on.height() < 1 || (startAcross <= on.width() && startDown <= on.height()))
        return {};
    const QString places = QLocale().toString(qint64(on.width()) * on.height());
    return QStringLiteral("The sheet has %1 places, %2 across and %3 down: start at label 1 to %2 across and 1 to %3 "
                          "down.")
        .arg(places, QLocale().toString(on.width()), QLocale().toString(on.height()));
}

double footerTopMm(const label::Document &doc, int mode, int paperPoints)
{
    return mode == 2 ? paperPoints / 72.0 * 25.4 - doc.foothei : doc.pageheight.mm.value - doc.foothei;
}

int startPosition(const QString &field)
{
    const double v = pl::cdblg(field.trimmed());
    return v < 1 ? 1 : int(v);
}

QString noLabelPlace(const label::Document &doc, bool thermal, QSizeF paperMm)
{
    const QString header = doc.headerLine();
    if (!header.startsWith(QLatin1String("<Label"), Qt::CaseInsensitive))
        return {};
    // The sheet as the run will read it, into a document of its own: the
    // layout's is left as the caller has it.
    label::Document sheet;
    pl::parseSheet(sheet, header);
    const QString name = QFileInfo(doc.file.labellayoutname).fileName();
    if (sheet.lacross < 1 || (!thermal && sheet.ldown < 1))
        return QStringLiteral("The layout \"%1\" has no place for a label: its Number Across and Number Down must be "
                              "1 or more; nothing was printed.")
            .arg(name);
    // A thermal label is its own picture: the sheet's margins are the paper
    // sheet's alone.
    if (thermal || paperMm.isEmpty())
        return {};
    const auto off = [](double start, double size, double paper) {
        return start >= paper || (size > 0 && start + size <= 0);
    };
    if (off(sheet.lleft.mm.value, sheet.lwidth.mm.value, paperMm.width()) ||
        off(sheet.ltop.mm.value, sheet.lheight.mm.value, paperMm.height()))
        return QStringLiteral("The layout \"%1\" has no place for a label: its first label lies off its paper "
                              "(%2 x %3 mm) and its margins must leave it on the page; nothing was printed.")
            .arg(name)
            .arg(qRound(paperMm.width()))
            .arg(qRound(paperMm.height()));
    return {};
}

namespace {

// What a run has to say. A run drawing the editor's Preview runs at every
// paint: its message is shown once for the layout, after the paint (a box
// inside a paint would paint again under it), and logged every time.
// The canvas's first paint of a layout is often drawn as its first print
// starts, and its box comes up while the print runs (or after it): the
// print then said the same fault a second time. A print's message drops
// the Preview boxes of its layout not yet shown, is not shown again when a
// Preview box since the last print said the very same, and stands as told
// for the Preview's later paints.
struct Told {
    QString last;        // the Preview's last message, with its layout's name
    QStringList waiting; // Preview boxes not yet shown
    QString shown;       // the Preview box shown since the last print
};
Told &told()
{
    static Told t;
    return t;
}

// A print's message.
void printSays(const label::Document &doc, const QString &message)
{
    Told &t = told();
    const QString name = doc.file.labellayoutname + QLatin1Char('\n');
    const QString said = name + message;
    t.waiting.removeIf([&name](const QString &w) { return w.startsWith(name); });
    t.last = said;
    if (t.shown == said) {
        qWarning("Print of %s (said by its Preview): %s", qUtf8Printable(doc.file.labellayoutname),
                 qUtf8Printable(message));
        return;
    }
    ui::msgbox(message);
}

void tell(const label::Document &doc, const pl::RunState &run, const QString &message)
{
    if (!run.onscreen) {
        printSays(doc, message);
        return;
    }
    Told &t = told();
    const QString said = doc.file.labellayoutname + QLatin1Char('\n') + message;
    qWarning("Preview of %s: %s", qUtf8Printable(doc.file.labellayoutname), qUtf8Printable(message));
    if (said == t.last)
        return;
    t.last = said;
    t.waiting << said;
    yielding::atRest(&pl::labelSession().deferred, [message, said] {
        if (!told().waiting.removeOne(said))
            return;
        told().shown = said;
        ui::msgbox(message);
    });
}

} // namespace

Dialogs &noDialogs()
{
    static NoDialogs none;
    return none;
}

int lastRunPages() { return g_pages; }

bool runnable(const label::Document &doc, QString *fault)
{
    if (doc.source.showingOpenCSV || pl::indraw() || doc.file.labellayoutname.isEmpty())
        return false;
    if (!doc.headerLine().startsWith(QLatin1String("<Label"), Qt::CaseInsensitive)) {
        if (fault)
            *fault = QString::fromLatin1(pl::kInvalidLayout);
        return false;
    }
    return true;
}

label::PrintJob jobFromEntries(const label::Document &doc, const pl::RecordSource &record)
{
    label::PrintJob job;
    job.layoutFile = doc.file.labellayoutname;
    // The copies field: empty, below 1 or letters count as one copy.
    const QString copies = record.value(QStringLiteral("copies")).trimmed();
    const double count = copies.isEmpty() ? 1 : pl::cdblg(copies);
    job.copies = count < 1 ? 1 : int(count);
    job.startAcross = startPosition(record.entry(0));
    job.startDown = startPosition(record.entry(1));
    job.serialStart = doc.printFields.customFldLst.value(0).value(1);
    if (doc.printFields.customFldLst.size() >= 2)
        job.serialEnd = doc.printFields.customFldLst.at(1).value(1);
    // "id,count" lines, each ended by CR; "*" keeps the job's copies, and an
    // empty count or one below 1 is one.
    const QStringList lines = record.value(QStringLiteral("batch")).split(QLatin1Char('\r'));
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QString quantity = lines[i].section(QLatin1Char(','), 1, 1);
        label::QuantityLine line;
        line.record = lines[i].section(QLatin1Char(','), 0, 0);
        line.copies = quantity == QLatin1String("*") ? 0 : quantity.isEmpty() ? 1 : qMax(1, int(pl::cdblg(quantity)));
        job.quantities << line;
    }
    return job;
}

void run(pl::OpenLayout &layout, pl::RunState &run, QPainter *g, QString &query, int mode, int pageLeft, int pageTop,
         PageJob *job, Dialogs &dialogs)
{
    label::Document &doc = layout.doc;
    label::JobOutcome outcome;
    label::PrintJob spec = jobFromEntries(doc, pl::shownRecord(run));
    spec.target.path =
        (mode == -2 || mode == -4) && runnable(doc) ? dialogs.exportFile(mode) : QString();
    runAsJob(layout, run, g, query, mode, pageLeft, pageTop, job, spec, outcome);
    for (const QString &fault : outcome.faults)
        tell(doc, run, fault);
    // A Preview box spares only the print that follows it.
    if (!run.onscreen)
        told().shown.clear();
}

void showFaults(const label::JobOutcome &outcome)
{
    for (const QString &fault : outcome.faults)
        ui::msgbox(fault);
}

void showFaults(const label::Document &printed, const label::JobOutcome &outcome)
{
    for (const QString &fault : outcome.faults)
        printSays(printed, fault);
    told().shown.clear();
}

void runAsJob(pl::OpenLayout &layout, pl::RunState &run, QPainter *g, QString &query, int mode, int pageLeft,
              int pageTop, PageJob *job, const label::PrintJob &spec, label::JobOutcome &outcome, int *serialLeft)
{
    label::Document &doc = layout.doc;
    // A data-source dialog is open, or a run is under way (a repaint asked
    // for during one of its yields): nothing to do now.
    if (doc.source.showingOpenCSV || pl::indraw())
        return;
    // What the run has to say goes to the outcome, in order; the front
    // shows it once the run is over.
    const auto tell = [&outcome](const QString &message) { outcome.faults << message; };
    // Labels an element fault ended, told once for the run.
    const auto tellWalkFaults = [&tell](pl::RunState &state) {
        if (std::exchange(state.walkFaults, 0) > 0)
            tell(QStringLiteral("Exception in parselabel"));
    };
    const auto countPages = qScopeGuard([&outcome] { outcome.pages += g_pages; });
    pl::indraw() = 1;
    g_pages = 0;
    // The run's own counters, totals and faults; a front that opened the run
    // itself (a page job, the thermal window) keeps it over its passes.
    std::optional<pl::RunScope> ownRun;
    if (!run.underWay)
        ownRun.emplace(run);
    pl::RunState &state = ownRun ? ownRun->state() : run;
    Run r(layout, state);
    r.g = g;
    r.mode = mode;
    r.pageLeft = pageLeft;
    r.pageTop = pageTop;
    r.job = job;
    r.spec = &spec;
    if (job)
        r.paperHeight = job->paperHeight();
    r.ownSerialLeft = spec.serialCount;
    if (serialLeft)
        r.serialLeft = serialLeft;
    r.clock.start();
    // The labels this run placed count towards the job's; a run the user
    // cancelled tells how many of them went out.
    const auto countLabels = qScopeGuard([&r, &outcome, &tell] {
        outcome.labels += r.placed;
        if (!r.stoppedByUser)
            return;
        outcome.stoppedByUser = true;
        tell(outcome.labels == 1 ? QStringLiteral("Printing was cancelled: 1 label was sent to the printer.")
                                 : QStringLiteral("Printing was cancelled: %1 labels were sent to the printer.")
                                       .arg(QLocale().toString(outcome.labels)));
    });
    // One reading of the record for the whole run, its data texts included:
    // what the front handed the run, else what the page shows now.
    r.source = pl::shownRecord(state);
    const QScopedValueRollback<const pl::RecordSource *> handed(state.record, &r.source);
    // The screen's page reads the layout's query while the window waits: a
    // slow one holds it for one bound in all, not one at each read.
    std::optional<databaseutils::SharedQueryBound> screenBound;
    if (mode == -1)
        screenBound.emplace();
    try {
        state.itemtext = QStringList(101, QString());
        state.linenumitems = 0;
        doc.source.iscsv = 0;
        doc.source.serialnumbermode = 0;
        state.globcount.clear();
        state.globtotal = QStringList(101, QString());
        state.gcalc = 0;
        if (state.scaler == 0)
            state.scaler = 1.0;

        if (mode == 2 && job) {
            r.spage = job->fromPage() < 1 ? 1 : job->fromPage();
            const int last = job->toPage();
            r.epage = last < 1 || last > 65535 ? 1 : last;
            if (state.thermalout == 0 && last >= 1 && last <= 65535)
                r.lastAsked = last;
        } else if (mode == -2 || mode == -4) {
            r.spage = 1;
            r.epage = 65535;
        }
        if ((mode == 2 || mode == -1) && state.thermalout == 0) {
            r.nacross = qMax(1, spec.startAcross) - 1;
            r.ndown = qMax(1, spec.startDown) - 1;
        }
        if (doc.file.labellayoutname.isEmpty())
            return;
        const QString header = doc.headerLine();
        if (!header.startsWith(QLatin1String("<Label"), Qt::CaseInsensitive))
            throw RunEnd{QString::fromLatin1(pl::kInvalidLayout)};

        if (r.exporting()) {
            const QString path = spec.target.path;
            if (path.isEmpty())
                return;
            r.file = std::make_unique<QSaveFile>(path);
            if (!r.file->open(QIODevice::WriteOnly))
                throw RunEnd{QStringLiteral("The export file \"%1\" could not be written: %2")
                                 .arg(QFileInfo(path).fileName(), r.file->errorString())};
            ui::service().progressShow(QStringLiteral("Exporting In Progress..."));
            r.progressShown = true;
        }

        pl::parselabellayout(layout, state, header);
        // A start past the sheet's last place would leave the first page
        // blank: the front that reads the user's typing refuses it before
        // the job opens; any other start is the sheet's first place.
        if (mode == 2 && job && state.thermalout == 0) {
            const QSize on = placesOnPaper(doc, job->paperMm());
            if (r.nacross >= on.width() || r.ndown >= on.height())
                r.nacross = r.ndown = 0;
        }
        // A sheet with no label across or down places no label on a page
        // and so never uses up its records: the run would lay out blank
        // pages up to the last page number there is. The fronts ask before
        // they open their jobs; this holds for every caller. The screen's
        // one page is drawn as it is.
        if (mode != -1 && mode != -3) {
            const QString noPlace = noLabelPlace(doc, state.thermalout != 0);
            if (!noPlace.isEmpty())
                throw RunEnd{noPlace};
        }
        if (doc.source.serialnumbermode == 1) {
            const int digits = int(pl::cdblg(
                init::prefsdictionary.Lookup(QStringLiteral("serialdigits"), QStringLiteral("0")).toString()));
            // The job's first number, or the layout's own first print-time
            // value where the job gives none.
            const QString first =
                spec.serialStart.isEmpty() ? doc.printFields.customFldLst.value(0).value(1) : spec.serialStart;
            state.serialstring = padSerial(first, digits);
        }
        const auto layout = LabelManager::CurrentLabelLayout(doc);
        r.selection = !state.onscreen && !(layout && layout->invoice) && !spec.selection.isEmpty();
        r.readSections();

        if (r.exporting() && r.bounds.headerEnd >= 1) {
            // The header section's headings (when the field chooser asked
            // for them), written by the same writer as the lines below.
            QStringList head;
            for (int i = r.bounds.headerStart; i <= r.bounds.headerEnd && i < doc.itemCount(); ++i)
                head << doc.item(i);
            pl::setheadings(doc, state, head.join(QLatin1Char('\r')), mode, r.file.get());
        }

        state.ipage = 1;
        state.pagenumber = 1;
        const label::LayoutSource &source = doc.source;
        if (!source.currentdbstr.isEmpty() || source.serialnumbermode != 0 || !datastore::gsearch.isEmpty() ||
            !source.cdbstr.isEmpty())
            r.open(query);
        // Serial numbers, print-time fields or nothing feed the labels.
        if (!r.data)
            r.data = std::make_unique<pl::NoRecords>();
        for (;;) {
            if (doc.source.serialnumbermode == 2)
                break;
            r.page();
            if (mode == -1 || mode == -3 || r.epage < state.ipage)
                break;
            yieldSliced();
        }
        if (r.file) {
            if (!r.file->commit())
                throw RunEnd{QStringLiteral("The export file \"%1\" could not be written: %2")
                                 .arg(QFileInfo(r.file->fileName()).fileName(), r.file->errorString())};
        }
        tellWalkFaults(state);
        if (!state.datafaults.isEmpty()) {
            QStringList lines = state.datafaults.mid(0, 20);
            if (state.datafaults.size() > 20)
                lines << QStringLiteral("(%1 more)").arg(state.datafaults.size() - 20);
            state.datafaults.clear();
            tell(QStringLiteral("Some fields could not be filled in:\n") + lines.join(QLatin1Char('\n')));
        }
    } catch (const RunEnd &end) {
        tellWalkFaults(state);
        state.datafaults.clear();
        if (!end.message.isEmpty())
            tell(end.message);
    } catch (const std::exception &e) {
        tellWalkFaults(state);
        state.datafaults.clear();
        tell(QStringLiteral("Exception in printlabel ") + QString::fromUtf8(e.what()));
    }
}

} // namespace printrun
