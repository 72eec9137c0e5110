// The record list page (see recordlistpage.h).
#include "pages/recordlist/recordlistpage.h"
#include "pages/editor/editorpage.h"

#include "pages/recordlist/findfield.h"
#include "pages/recordlist/groupdelete.h"
#include "state/appstate.h"
#include "state/clock.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "state/yield.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "db/peerguard.h"
#include "layout/datatext.h"
#include "layout/labelsources.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/rtf.h"
#include "personality/fieldlists.h"
#include "personality/personalitylinks.h"
#include "mainwindow/kinds.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "mainwindow/layoutsides.h"
#include "pages/recordlist/pagetable.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "records/recordrows.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Options.h"
#include "uicommon/drawutils.h"
#include "uicommon/commondialogs.h"
#include "uicommon/popmenu.h"
#include "uicommon/printchoices.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <utility>
#include <QDate>
#include <QLocale>
#include <QCollator>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QMenu>

#include <QPointer>
#include <optional>
#include <QSet>
#include <QStaticText>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace recordlist {

namespace {

using mainwin::LB_DataOnDemand;

// The columns the list shows until the list layouts are read.
constexpr int kListColumns = 6;

QString tableOf(const QString &idPrefix)
{
    if (idPrefix == QLatin1String("userfield"))
        return QStringLiteral("users");
    if (idPrefix == QLatin1String("locfield"))
        return QStringLiteral("locations");
    return QStringLiteral("items");
}

// Whether a column sorts as a number: the field number n is every digit of
// its data text; the item kind's field type at k (16 → 8, 36 → 9, below 10
// → n, else n - 9) is "Numeric".
bool numericColumn(const QString &dataText)
{
    static const QRegularExpression nonDigits(QStringLiteral("\\D+"));
    const int n = QString(dataText).remove(nonDigits).toInt();
    const int k = n == 16 ? 8 : n == 36 ? 9 : n < 10 ? n : n - 9;
    const QStringList types = importstuff::fieldTypesFromPersonality(QStringLiteral("Item"));
    return k >= 0 && k < types.size() && types.at(k).trimmed() == QLatin1String("Numeric");
}

// The listing's layout as the page shows it: one column per element of the
// layout's "Body" section (at most 30), each cell the element's data text
// evaluated for the row's record, under the layout's headings and title.
struct ListLayout {
    bool current = false;
    QStringList dataTexts;
    QStringList headings;
    QString title;
    // The entries of its "<Colwidths" line; empty when it has none.
    QStringList widths;
};
constexpr int kMaxColumns = 30;

ListLayout listLayout(const label::Document &doc)
{
    ListLayout out;
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(doc);
    const QString &open = doc.file.labellayoutname;
    if (!layout || open.isEmpty() || layout->filepath != open)
        return out;
    out.current = true;
    out.headings = layout->headings;
    out.title = layout->title;
    out.widths = parselabels::reportColumnWidths(doc.text());
    if (const LabelManager::SectionPtr body = layout->Section(QStringLiteral("Body"))) {
        for (const auto &item : body->items) {
            if (out.dataTexts.size() == kMaxColumns)
                break;
            out.dataTexts << (item ? rtf::plainText(item->data()) : QString());
        }
        return out;
    }
    // A label layout listed (it has no body): its texts and barcodes, as
    // the list run gives them to any other list box.
    for (const QString &data : parselabels::layoutColumns(doc).mid(0, kMaxColumns))
        out.dataTexts << rtf::plainText(data);
    return out;
}

// A column's data text with its square brackets taken out: a field name, a
// related field ("<" table "." field ">") or nothing.
QString bareName(const QString &dataText) { return QString(dataText).remove(QLatin1Char('[')).remove(QLatin1Char(']')); }

// One cell: the column's data text evaluated for the record. A related
// field through its relationship; otherwise the text names a field of the
// records, and a record whose field is missing or empty shows nothing.
// row is the record with its relationships read once for the list row.
QString cellText(parselabels::OpenLayout &layout, parselabels::RunState &run, My_RecordSet *record,
                 const QString &dataText, int column, const label::Record *row)
{
    const label::Document &doc = layout.doc;
    const QString name = bareName(dataText);
    if (!record || name.trimmed().isEmpty())
        return {};
    if (name.startsWith(QLatin1Char('<'))) {
        try {
            return parselabels::relatedfieldformat(layout, run, name.mid(1), record, doc.source.relationships, row);
        } catch (...) {
            // The cell is empty; the fault is said and logged.
            ui::tellCaughtLater("related field");
            return {};
        }
    }
    const My_FieldPtr field = record->Field(name);
    if (!field || field->StringValue().isEmpty())
        return {};
    return parselabels::builddata(layout, run, record, dataText, nullptr, column, dataText, 0);
}

// A column's data text as the listing reads it, worked out once per
// listing: a text that is one field reference and nothing else ("[name]")
// reads the row's field straight from the rows, as the data-text engine
// would give it; any other text goes through cellText for each row, on the
// row's record.
struct Column {
    QString dataText;
    QString field; // the field a plain reference names; empty otherwise
    // The rows' column that field is read from (the rows of a listing share
    // their columns, so it is looked up by name once); -1 when they have
    // none.
    int at = -1;
};

Column columnOf(const QString &dataText)
{
    Column out{dataText, {}};
    if (dataText.size() < 3 || !dataText.startsWith(QLatin1Char('[')) || !dataText.endsWith(QLatin1Char(']')))
        return out;
    const QString name = dataText.mid(1, dataText.size() - 2);
    // Marks of any other family, a second reference, the "z" fields read by
    // position and "seconds" (shown as a date) keep the full evaluation.
    for (const QChar ch : name)
        if (QStringLiteral("[]^()%\"<>~{}\\\u00A7").contains(ch))
            return out;
    if (name.trimmed().isEmpty() || name.startsWith(QLatin1Char('z'), Qt::CaseInsensitive) ||
        name.compare(QLatin1String("seconds"), Qt::CaseInsensitive) == 0)
        return out;
    out.field = name;
    return out;
}

// A plain field column's cell: the field's value as the engine gives a field
// reference's value; a row or field that is missing or empty shows nothing.
QString fieldCell(listrun::RecordRows &rows, int dataRow, const Column &column)
{
    QString value = column.at >= 0 ? rows.text(dataRow, column.at) : QString();
    if (value.isEmpty())
        return {};
    listrun::listedLayout().run.databaseOn = true;
    if (value.contains(QLatin1Char('\'')) || value.contains(QLatin1Char('"')))
        value = datastore::sqlunescape(value);
    return value;
}

// The list's cell texts as they are drawn. Much of a screen's cost is
// shaping and drawing its texts; a column's texts often repeat from row to row (a
// category, a maker), so a text met a second time is laid out once and kept,
// and drawn from its layout from then on. A text met once is drawn straight
// (keeping a layout costs more than drawing it). The texts are forgotten
// with each new listing or sort (forget): what is kept is what the rows
// of one listing share.
class CellTexts {
public:
    // text at the cell's left, its baseline where the line of the list's
    // font is centred on the cell.
    void paint(QPainter &g, const QFont &font, const QSize &cell, const QColor &ink, const QString &text)
    {
        begin(g, font);
        g.setPen(ink);
        draw(g, QPoint(0, 0), cell.height(), text);
    }

    // The font set on g for the texts that follow (draw), once for many.
    void begin(QPainter &g, const QFont &font)
    {
        const int dpi = g.device() ? g.device()->logicalDpiY() : 0;
        if (!m_fontKnown || font != m_font || dpi != m_dpi) {
            forget();
            m_font = font;
            m_fontKnown = true;
            m_dpi = dpi;
            g.setFont(m_font);
            m_ascent = g.fontMetrics().ascent();
            // A kept layout is made for the screen's resolution: it is used
            // only where the painter's font measures the same.
            m_top = QFontMetricsF(m_font).ascent();
            m_keep = g.device() && QFontMetricsF(m_font, g.device()).ascent() == m_top;
        }
        g.setFont(m_font);
    }

    // text in g's pen, in the cell whose top left is at cell and which is
    // height pixels high; begin has set the font.
    void draw(QPainter &g, const QPoint &cell, int height, const QString &stored)
    {
        if (stored.isEmpty())
            return;
        // A cell is one line: a line break in the field (an address, a
        // note imported from a spreadsheet) reads as a space, where the
        // painter would draw nothing and run the lines' words together.
        const QString text = oneLine(stored);
        const int baseline = m_ascent + (height - m_ascent) / 2;
        const QPointF topLeft(cell.x() + 2, cell.y() + baseline - m_top);
        if (const auto kept = m_laidOut.constFind(text); kept != m_laidOut.cend()) {
            g.drawStaticText(topLeft, *kept);
            return;
        }
        if (!m_keep || !keepable(text) || !m_seen.contains(text)) {
            if (m_keep && keepable(text)) {
                if (m_seen.size() >= kMaxTexts)
                    m_seen.clear();
                m_seen.insert(text);
            }
            g.drawText(cell.x() + 2, cell.y() + baseline, text);
            return;
        }
        if (m_laidOut.size() >= kMaxTexts)
            m_laidOut.clear();
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(g.transform(), m_font);
        g.drawStaticText(topLeft, *m_laidOut.insert(text, laid));
    }

    void forget()
    {
        m_seen.clear();
        m_laidOut.clear();
    }

private:
    static QString oneLine(const QString &text)
    {
        if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
            return text;
        QString line = text;
        line.replace(QLatin1String("\r\n"), QLatin1String(" "));
        line.replace(QLatin1Char('\r'), QLatin1Char(' '));
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return line;
    }
    // A kept layout draws exactly as the text drawn straight only for a
    // single line written left to right: no control characters, no marks
    // that combine, no scripts that run right to left.
    static bool keepable(const QString &text)
    {
        for (const QChar ch : text)
            if (ch.unicode() < 0x20 || ch.unicode() >= 0x300 || ch.unicode() == 0x7F)
                return false;
        return true;
    }
    static constexpr qsizetype kMaxTexts = 4096;
    QFont m_font;
    bool m_fontKnown = false;
    // The resolution of the device the texts were measured for.
    int m_dpi = 0;
    int m_ascent = 0;
    qreal m_top = 0;
    bool m_keep = false;
    QSet<QString> m_seen;
    QHash<QString, QStaticText> m_laidOut;
};

class ListRows final : public listrun::RecordListPage, public LB_DataOnDemand::Owner {
public:
    bool showRows(const std::shared_ptr<listrun::RecordRows> &rows) override
    {
        auto *list = dynamic_cast<LB_DataOnDemand *>(mainwin::instance().ListBox1());
        if (!list)
            return false;
        m_rows = rows;
        if (m_list != list) {
            m_list = list;
            list->ForwardRequestsOnly = true;
            list->UseBlankCellBkgdPaint = true;
            list->VisibleRowRoundingPref = 1;
            list->setHasHeading(true);
            list->setOwner(this);
        }
        list->setSortedColumn(-1);
        const ListLayout layout = listLayout(listrun::listedLayout().doc);
        m_layout = layout.current;
        m_dataTexts = layout.dataTexts;
        m_cellColumns.clear();
        for (const QString &dataText : m_dataTexts)
            m_cellColumns.push_back(columnOf(dataText));
        m_placesOf.reset();
        m_texts.forget();
        QStringList headings;
        if (m_layout) {
            // A layout without a body still shows its headings, over empty
            // cells.
            m_columns = m_dataTexts.isEmpty() ? qBound(1, static_cast<int>(layout.headings.size()), kMaxColumns)
                                              : static_cast<int>(m_dataTexts.size());
            for (int c = 0; c < m_columns; ++c)
                headings << layout.headings.value(c);
            mainwin::main &w = mainwin::instance();
            // The booking page keeps its own title.
            if (w.repTitleLbl() && w.TabPanel1()->value() != BookingPage)
                w.repTitleLbl()->setText(layout.title);
        } else {
            // A listing without a list layout: the selection's first columns.
            const QStringList names = rows->columnNames();
            m_columns = qMin(kListColumns, static_cast<int>(names.size()));
            headings = names.mid(0, m_columns);
        }
        list->setColumnCount(m_columns);
        // The headings are made again only when they change: new heading
        // items have the heading row measure every heading's text again.
        bool sameHeadings = true;
        for (int c = 0; c < m_columns && sameHeadings; ++c) {
            const QTableWidgetItem *heading = list->horizontalHeaderItem(c);
            sameHeadings = heading && heading->text() == headings.at(c);
        }
        if (!sameHeadings)
            list->setHorizontalHeaderLabels(headings);
        // Each listing sets the widths anew, from its layout.
        list->setLayoutColumnWidths(m_layout ? layout.widths : QStringList());
        m_listing = rows;
        // The rows known so far: a list longer than the first window learns
        // its length in rowsCounted.
        list->Reset(rows->rowsKnown(), 0, true);
        updatePaging();
        return true;
    }

    void rowsCounted(const std::shared_ptr<listrun::RecordRows> &rows) override
    {
        if (rows != m_listing || !m_rows || !m_list)
            return;
        // The count can arrive while the list is rebuilding its rows (a row
        // read lets events through), when a Reset would be ignored and the
        // list stay at its first window: it is taken once that is done.
        if (m_list->isResetting()) {
            yielding::atRest(m_list, [this, rows] { rowsCounted(rows); });
            return;
        }
        // A sort made meanwhile reads the same selection in its own order.
        m_rows->adoptCount(rows->count());
        m_list->Reset(m_rows->rowsKnown(), m_list->ScrollPosition(), true, m_list->SelectedRows());
    }

    void rowsToBeReadAgain(const std::shared_ptr<listrun::RecordRows> &rows) override
    {
        m_selectedIds.clear();
        if (rows != m_listing || !m_rows || !m_list)
            return;
        for (int row : m_list->SelectedRows())
            m_selectedIds.push_back({row, m_rows->id(row)});
    }

    void rowsReadAgain(const std::shared_ptr<listrun::RecordRows> &rows) override
    {
        const std::vector<std::pair<int, QString>> selected = std::exchange(m_selectedIds, {});
        if (rows != m_listing || !m_rows || !m_list)
            return;
        // A sort shows the same selection in its own order, read again too.
        if (m_rows != rows) {
            m_rows->readAgain();
            m_rows->adoptCount(rows->count());
        }
        m_texts.forget();
        const int count = m_rows->rowsKnown();
        // The selection is of records, not of row numbers: a record changed
        // meanwhile may stand in another row of a sorted list, and one added
        // or deleted moves those below it. Left on its old row numbers, the
        // selection would name records the user never chose, for the next
        // Delete to take. A record that is gone leaves the selection.
        const QList<int> rowsNow = rowsOfRecords(selected, count);
        int first = m_list->ScrollPosition();
        if (!rowsNow.isEmpty()) {
            const int top = *std::min_element(rowsNow.begin(), rowsNow.end());
            const int visible = std::max(1, m_list->VisibleRowCount());
            // Kept where it was while the selection is still on screen;
            // otherwise brought there, a lone row to the middle.
            if (top < first || top >= first + visible)
                first = rowsNow.size() == 1 ? std::max(0, top - (visible - 1) / 2) : top;
        }
        m_list->Reset(count, first, true, rowsNow);
        updatePaging();
    }

    std::shared_ptr<listrun::RecordRows> shownRows() const override
    {
        return m_rows && m_listing && m_listing == listrun::currentRows() ? m_rows : nullptr;
    }

    void showNoRows() override
    {
        m_rows.reset();
        m_listing.reset();
        m_texts.forget();
        if (m_list)
            m_list->Reset(0, 0, true);
    }

    void Open(QScrollBar *&bar) override
    {
        bar = mainwin::instance().ScrollBar4();
        if (bar && bar != m_bar) {
            m_bar = bar;
            QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int v) {
                if (m_list)
                    m_list->setScrollPosition(v);
                updatePaging();
            });
            QObject::connect(bar, &QScrollBar::rangeChanged, bar, [this] { updatePaging(); });
        }
    }

    void RequestRowData(int dataRow) override
    {
        if (!m_list)
            return;
        // A report read from a file has its cells made already.
        if (!m_layout || (m_rows && m_rows->evaluated())) {
            const QStringList cells = m_rows ? m_rows->row(dataRow) : QStringList();
            for (int c = 0; c < m_columns; ++c)
                m_list->setCell(dataRow, c, cells.value(c));
            return;
        }
        // Rows are reused as the list scrolls: a cell with nothing to show
        // is emptied.
        if (!m_rows) {
            for (int c = 0; c < m_columns; ++c)
                m_list->setCell(dataRow, c, QString());
            return;
        }
        // The cells are the listing's layout's: its relationships and its
        // data texts' values, whatever the label editor has open.
        parselabels::OpenLayout &layout = listrun::listedLayout();
        const label::Document &doc = layout.doc;
        // The cells are evaluated in the run the engine is in now: the idle
        // run while the list is scrolled.
        parselabels::RunState &run = layout.run;
        // Plain field columns read the rows' own window; the row's record is
        // made only for a column the data-text engine evaluates (and for
        // every column in edit mode, where the engine shows its samples).
        const bool engineOnly = editorpage::pageEditor().editmode;
        if (m_placesOf.lock() != m_rows) {
            m_placesOf = m_rows;
            for (Column &column : m_cellColumns)
                column.at = column.field.isEmpty() ? -1 : m_rows->columnOf(column.field);
        }
        My_RecordSet *record = nullptr;
        for (const Column &column : m_cellColumns)
            if (engineOnly || column.field.isEmpty()) {
                record = m_rows->record(dataRow);
                break;
            }
        // The row's cells are filled without turning the event loop: the
        // listing's count, queued for after the first screen, waits for it.
        const parselabels::NoEventTurns noTurns;
        // Its related columns read their relationships once for the row,
        // however many columns name them.
        QStringList texts;
        for (const Column &column : m_cellColumns)
            texts << column.dataText;
        const parselabels::RecordNeeds needs =
            parselabels::recordNeeds(layout, run, texts, doc.source.relationships, QString(), nullptr);
        const label::Record row = parselabels::resolvedRecord(record, nullptr, needs);
        for (int c = 0; c < m_columns; ++c) {
            QString cell;
            if (c < static_cast<int>(m_cellColumns.size())) {
                const Column &column = m_cellColumns[static_cast<size_t>(c)];
                cell = engineOnly || column.field.isEmpty() ? cellText(layout, run, record, column.dataText, c, &row)
                                                            : fieldCell(*m_rows, dataRow, column);
            }
            m_list->setCell(dataRow, c, cell);
        }
    }

    // Every other row tinted, selected rows in the selection colour, to the
    // foot of the list. The painter draws the selection itself, so the list
    // adds none of its own over it (and over the text drawn next).
    bool CellBackgroundPaint(QPainter &g, const QSize &cell, int row, int, bool blankRow) override
    {
        if (!m_list || m_list->ListCount() <= 0)
            return false;
        init::drawcellline(g, cell, row, !blankRow && m_list->Selected(row));
        return true;
    }

    // The list's cells are all the page's own drawing, unless the window
    // has a handler of its own for either cell event (which then draws over
    // each cell as it is raised).
    bool PaintsRows() override
    {
        if (!m_list || m_list->ListCount() <= 0)
            return false;
        const mainwin::main &w = mainwin::instance();
        static const QString background = QStringLiteral("ListBox1_CellBackgroundPaint");
        static const QString text = QStringLiteral("ListBox1_CellTextPaint");
        return m_list == w.ListBox1() && !w.hasHandler(background) && !w.hasHandler(text);
    }

    // The rows as CellBackgroundPaint and CellTextPaint draw each cell, the
    // same pixels: the stripes and edges for all of them first, then each
    // cell's text within its cell.
    void RowsPaint(QPainter &g, const std::vector<LB_DataOnDemand::PaintedRow> &rows,
                   const std::vector<LB_DataOnDemand::PaintedColumn> &columns) override
    {
        std::vector<init::CellRow> bands;
        bands.reserve(rows.size());
        for (const auto &r : rows)
            bands.push_back({r.top, r.height, r.row, !r.blankRow && m_list->Selected(r.row)});
        std::vector<std::pair<int, int>> edges;
        edges.reserve(columns.size());
        for (const auto &c : columns)
            edges.emplace_back(c.left, c.width);
        init::drawcellrows(g, bands, edges);

        m_texts.begin(g, m_list->font());
        int ink = -1;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto &r = rows[i];
            if (r.blankRow)
                continue;
            const int selected = bands[i].selected ? 1 : 0;
            if (selected != ink) {
                ink = selected;
                g.setPen(selected ? QColor(255, 255, 255) : QColor(0, 0, 0));
            }
            for (const auto &c : columns) {
                const QString text = m_list->Cell(r.row, c.column);
                if (text.isEmpty())
                    continue;
                g.setClipRect(QRect(c.left, r.top, c.width, r.height));
                m_texts.draw(g, QPoint(c.left, r.top), r.height, text);
            }
        }
        g.setClipping(false);
    }

    // The cell's text at the left, centred on the row: white on a selected
    // row, black otherwise.
    bool CellTextPaint(QPainter &g, const QSize &cell, int row, int column, int, int) override
    {
        if (!m_list || row < 0 || !m_list->DataRowIsVisible(row))
            return true;
        m_texts.paint(g, m_list->font(), cell, m_list->Selected(row) ? QColor(255, 255, 255) : QColor(0, 0, 0),
                      m_list->Cell(row, column));
        return true;
    }

    bool KeyDown(const QString &key) override
    {
        // Backspace and Delete start the group delete of the selected rows
        // (as the page's "Delete" does, committing a shown record first).
        if (key == QString(QChar(8)) || key == QString(QChar(127))) {
            if (Page *page = Page::of(mainwin::instance()))
                deleteSelected(page->navigation);
            return true;
        }
        if (key != QString(QChar(13)) && key != QString(QChar(3)))
            return false;
        openSelected();
        return true;
    }

    void DoubleClick(int, int) override { openSelected(); }

    // The page sorts: the rows are read again in the column's order, so the
    // sort runs once in the database, not once per window. Only a column
    // that names a field of the records sorts; any other lists unsorted.
    bool SortColumn(int column) override
    {
        if (!m_rows || !m_list)
            return true;
        if (m_rows->evaluated()) {
            sortMadeRows(column);
            return true;
        }
        const QStringList names = m_rows->columnNames();
        QString field;
        if (!m_layout) {
            field = names.value(column);
        } else if (const QString name = bareName(m_dataTexts.value(column)); !name.startsWith(QLatin1Char('<'))) {
            const qsizetype at = names.indexOf(QRegularExpression(
                QLatin1Char('^') + QRegularExpression::escape(name) + QLatin1Char('$'),
                QRegularExpression::CaseInsensitiveOption));
            if (!name.isEmpty() && at >= 0)
                field = names.at(at);
        }
        const int server = m_rows->database() ? databaseutils::sqlServerOf(m_rows->database()) : datastore::dbconn.server;
        // The sort is the listing's layout's, not the editor's.
        const QString order = field.isEmpty() ? QString()
                                              : listrun::sortClause(field, numericColumn(field),
                                                                    m_list->ColumnSortDirection(column) == -1, server,
                                                                    m_rows->database());
        listrun::listedLayout().doc.source.zOrderBy = order;
        m_rows = std::make_shared<listrun::RecordRows>(*m_rows, order);
        m_texts.forget();
        m_list->Reset(m_rows->rowsKnown(), 0, true);
        return true;
    }

private:
    // The rows that now show the records of the selection read before the
    // rows were read again (row and id). A record still in its row is found
    // there; the others are looked for from the top of the list, as far as
    // kSearchRows: the rows are read a window at a time from an offset,
    // which costs the database the rows before it, so a search through a
    // list of a million would hold the window for minutes. A record beyond
    // leaves the selection (nothing chosen, rather than another record).
    static constexpr int kSearchRows = 20000;
    QList<int> rowsOfRecords(const std::vector<std::pair<int, QString>> &selected, int count)
    {
        QList<int> found;
        QSet<QString> moved;
        for (const auto &[row, id] : selected) {
            if (id.isEmpty())
                continue;
            if (row < count && m_rows->id(row) == id)
                found << row;
            else
                moved.insert(id);
        }
        if (!moved.isEmpty()) {
            const int all = std::min(m_rows->count(), kSearchRows);
            for (int r = 0; r < all && !moved.isEmpty(); ++r)
                if (moved.remove(m_rows->id(r)))
                    found << r;
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Rows made from a file (the kit audit's result list) have no statement
    // to be read again in another order: they are put in the column's order
    // here, by the cells' texts, rows of equal texts keeping the file's
    // order. No column (or one the rows lack) gives the file's order back.
    void sortMadeRows(int column)
    {
        if (!m_listing || !m_listing->evaluated())
            return;
        const QStringList names = m_listing->columnNames();
        std::shared_ptr<listrun::RecordRows> sorted = m_listing;
        if (column >= 0 && column < names.size()) {
            QList<QStringList> made;
            for (int r = 0, n = m_listing->count(); r < n; ++r) {
                QStringList cells;
                for (int c = 0; c < names.size(); ++c)
                    cells << m_listing->text(r, c);
                made << cells;
            }
            const bool descending = m_list->ColumnSortDirection(column) == -1;
            // In the order of words, as the database's rows sort.
            const QCollator words(databaseutils::wordsLocale());
            std::stable_sort(made.begin(), made.end(),
                             [column, descending, &words](const QStringList &a, const QStringList &b) {
                                 const int order = words.compare(a.at(column), b.at(column));
                                 return descending ? order > 0 : order < 0;
                             });
            sorted = std::make_shared<listrun::RecordRows>(names, made);
        }
        m_rows = sorted;
        m_texts.forget();
        m_list->Reset(m_rows->rowsKnown(), 0, true);
    }

    // The paging buttons: First and Prev while the list does not show its
    // first row at the top, Next while rows follow the last one shown.
    void updatePaging()
    {
        mainwin::main &w = mainwin::instance();
        const bool back = m_bar && m_bar->value() > 0;
        const bool more = m_bar && m_bar->value() < m_bar->maximum();
        for (int i : {24, 25})
            if (QWidget *button = w.Box4(i))
                button->setEnabled(back);
        if (QWidget *button = w.Box4(26))
            button->setEnabled(more);
    }

    // Opens the record of the selected row: the row as shown, wherever the
    // list is scrolled and however it is sorted. The record's details page
    // is shown first (the load fills that page's boxes and does not switch
    // pages itself), and the row is the page's browsing position.
    void openSelected()
    {
        const int row = m_list ? m_list->ListIndexDOD() : -1;
        if (row < 0 || !m_rows)
            return;
        const QString id = m_rows->id(row);
        if (id.isEmpty()) {
            ui::msgbox(QStringLiteral("No linked record"));
            return;
        }
        const QString table = tableOf(listrun::idPrefixOf(m_rows->selection().sql));
        const MainPage page = table == QLatin1String("users")       ? UserPage
                              : table == QLatin1String("locations") ? LocationPage
                                                                    : ItemPage;
        const QString word = page == UserPage ? init::data2title : page == LocationPage ? init::data3title : init::data1title;
        // The list is as it was made: another station may have deleted the
        // row's record since. Said so, the list stays; loaded, the page
        // would go on showing the record it showed before.
        if (!datastore::recordOnFile(id, table))
            return;
        mainwin::main &w = mainwin::instance();
        w.TabPanel1()->setValue(page);
        datastore::dbitemgoto(id, table, row);
        if (w.Toplabel())
            w.Toplabel()->setText(wordforms::titleCase(word) + QStringLiteral(" Details"));
    }

    CellTexts m_texts;
    std::shared_ptr<listrun::RecordRows> m_rows;
    // The rows as the list print gave them (m_rows is them or their sort).
    std::shared_ptr<listrun::RecordRows> m_listing;
    QPointer<LB_DataOnDemand> m_list;
    QPointer<QScrollBar> m_bar;
    // The list layout gives the columns (its elements' data texts); without
    // one the list shows the selection's first columns.
    bool m_layout = false;
    QStringList m_dataTexts;
    std::vector<Column> m_cellColumns;
    // The rows m_cellColumns' places were found in.
    std::weak_ptr<listrun::RecordRows> m_placesOf;
    int m_columns = 0;
    // The selection's rows and records while the rows are read again.
    std::vector<std::pair<int, QString>> m_selectedIds;
};

} // namespace

namespace {

// Where every heading of a list layout stands over a column that shows one
// field of the records ("[userfield19]"), the export writes that field under
// it: a list whose columns skip or reorder the selection's fields (the user
// list over "SELECT * FROM users") would otherwise put the table's first
// fields in turn under headings that name others. The places of those
// fields among the rows' columns; none (the columns in turn) when any
// heading's column is something else or the rows lack its field.
QList<int> fieldsUnderHeadings(const ListLayout &layout, const QStringList &headings, const QStringList &names)
{
    static const QRegularExpression plainField(QStringLiteral("^\\[(\\w+)\\]$"));
    if (!layout.current || layout.dataTexts.size() < headings.size())
        return {};
    QList<int> order;
    for (qsizetype j = 0; j < headings.size(); ++j) {
        const QRegularExpressionMatch m = plainField.match(layout.dataTexts.at(j).trimmed());
        if (!m.hasMatch())
            return {};
        qsizetype at = -1;
        for (qsizetype c = 0; c < names.size() && at < 0; ++c)
            if (names.at(c).compare(m.captured(1), Qt::CaseInsensitive) == 0)
                at = c;
        if (at < 0)
            return {};
        order << static_cast<int>(at);
    }
    return order;
}

} // namespace

void exportCSV(const QString &separator, commondialogs::Navigation &navigation)
{
    mainwin::main &w = mainwin::instance();
    auto showItemList = [&navigation] { navigation.dobuttons(ListItems); };
    // The listing's layout gives the export its name, its choices and its
    // headings.
    const label::Document &doc = listrun::listedLayout().doc;
    if (doc.file.labellayoutname.isEmpty()) {
        ui::msgbox(QStringLiteral("You need to select a layout"));
        showItemList();
        return;
    }
    const std::shared_ptr<listrun::RecordRows> rows = listrun::currentRows();
    if (!rows || rows->count() <= 0) {
        ui::msgbox(QStringLiteral("There are no listed records to export."));
        showItemList();
        return;
    }
    Options chooser;
    chooser.setLoadType(0, doc.text());
    chooser.showModalWithin(&w);
    if (chooser.Cancelled) {
        showItemList();
        return;
    }
    // A line holds one field per heading of the list layout: the listed
    // record's fields in the selection's column order (the records
    // themselves, not the cells as the list shows them), empty past the
    // selection's last column. A listing without a list layout writes the
    // columns it shows.
    const ListLayout layout = listLayout(doc);
    const QStringList headings =
        layout.current && !layout.headings.isEmpty() ? layout.headings : rows->columnNames().mid(0, kListColumns);
    bool refused = false;
    const QString text = listrun::exportText(*rows, headings, static_cast<int>(headings.size()),
                                             separator.isEmpty() ? QChar(',') : separator.at(0),
                                             parselabels::exportChoices().exportColumns, parselabels::exportChoices().exportHeadings,
                                             fieldsUnderHeadings(layout, headings, rows->columnNames()), &refused);
    chooser.closeWindow();
    if (refused) {
        // Said, not written: a file without the records would pass for an
        // export of an empty list.
        ui::msgbox(QStringLiteral("The listed records could not be read for the export; no file was written."));
        showItemList();
        return;
    }

    const bool csv = separator == QLatin1String(",");
    QFileDialog dialog(&w, csv ? QStringLiteral("Export to CSV") : QStringLiteral("Export to TSV"));
    dialog.setObjectName(QStringLiteral("exportSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setLabelText(QFileDialog::FileName, csv ? QStringLiteral("Save As CSV") : QStringLiteral("Save As TSV"));
    dialog.setNameFilter(csv ? QStringLiteral("CSV File (*.csv)") : QStringLiteral("TSV File (*.tsv)"));
    dialog.setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("tsv"));
    dialog.selectFile(AppState::Name + QStringLiteral(" export"));
    // A file of the name chosen is replaced only once the user says so, in
    // the program's own question; No goes back to the dialog to choose
    // another name.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = dialog.selectedFiles().first();
        if (QFileInfo::exists(path) &&
            !ui::askYesNo(QStringLiteral("The file \"%1\" already exists. Do you want to replace it?")
                              .arg(QFileInfo(path).fileName()),
                          QStringLiteral("Replace File?"), &w))
            continue;
        listrun::writeExport(path, text);
        break;
    }
    showItemList();
}

void newFromList(commondialogs::Navigation &navigation)
{
    mainwin::main &w = mainwin::instance();
    const QString title = w.repTitleLbl() ? w.repTitleLbl()->text().toLower() : QString();
    // The first kind whose word the list's title holds; the page shows
    // before the new record is started on it.
    const struct {
        QString word;
        MainPage page;
        Command command;
    } kinds[] = {{init::data1title, ItemPage, NewItem},
                 {init::data2title, UserPage, NewUser},
                 {init::data3title, LocationPage, NewLocation}};
    for (const auto &k : kinds) {
        if (k.word.isEmpty() || !title.contains(k.word.toLower()))
            continue;
        w.TabPanel1()->setValue(k.page);
        navigation.dobuttons(k.command);
        return;
    }
}

namespace {

// Value field N pairs with caption M: the start position (0, 1), the hidden
// print values (2 to 4, 8 to 10) and the record list's criteria (5 to 7).
constexpr struct {
    int caption, field;
} kPairs[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {9, 8}, {13, 9}, {14, 10}, {10, 5}, {11, 6}, {12, 7}};

// Lets the user edit a value field's text in the larger text dialog; Cancel
// keeps it.
void editValue(kinds::TextField *field)
{
    if (!field)
        return;
    if (const std::optional<QString> text =
            personality::textentry()->editText(QStringLiteral("Enter Value Below"), field->text(), &mainwin::instance()))
        field->setText(*text);
}

void redrawLabel()
{
    if (QWidget *canvas = mainwin::instance().canvas6())
        canvas->update();
}

// The tick count (sixtieths of a second) of the run's clock.
qint64 ticks()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() * 60 / 1000;
}

} // namespace

// A criterion the listing's query reads as a date that holds no date in the
// user's order ("3/15/2025" where the day comes first) is said by its
// caption, with the keyboard back in it, and the list stays as it was:
// run, the query would take it as another day or as no day at all.
bool refusesDateCriterion(mainwin::main &w, const parselabels::OpenLayout &layout)
{
    const std::optional<int> n = parselabels::unreadabledateentry(layout, layout.run);
    if (!n)
        return false;
    // Entry n of the query is the page's criterion field n + 3.
    kinds::TextField *field = nullptr;
    QString caption;
    for (const auto &pair : kPairs)
        if (pair.field == *n + 3) {
            field = w.labstart(pair.field);
            if (kinds::Label *label = w.startlabel(pair.caption))
                caption = label->text().trimmed();
        }
    QString example = QLocale().dateFormat(QLocale::ShortFormat);
    if (!example.contains(QLatin1String("yyyy")))
        example.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    example = QLocale().toString(QDate(label::now().date().year(), 12, 31), example);
    const QString typed = field ? field->text().trimmed() : QString();
    ui::msgbox((caption.isEmpty() ? QStringLiteral("This criterion") : QLatin1Char('"') + caption + QLatin1Char('"')) +
                   QStringLiteral(" takes a date, such as ") + example + QStringLiteral(". \"") + typed +
                   QStringLiteral("\" is not a date."),
               QStringLiteral("Not a date"));
    if (field) {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
    return true;
}

void commitCriteria()
{
    // Never a list run inside another.
    if (parselabels::indraw())
        return;
    mainwin::main &w = mainwin::instance();
    if (w.TabPanel1()->value() != RecordListPage) {
        redrawLabel();
        return;
    }
    parselabels::OpenLayout &layout = listrun::listedLayout();
    if (refusesDateCriterion(w, layout))
        return;
    w.ListBox1()->DeleteAllRows();
    // The listing's layout runs again: its query is bound again, so its
    // criteria codes take the values now typed; they stay bound values.
    parselabels::rebindlayoutquery(layout, layout.run);
    QString query;
    parselabels::printlabel(layout, nullptr, query, -3, 0, 0);
}

Page::Page(mainwin::main &w, commondialogs::Navigation &pageCommands)
    : QObject(&w), window(w), navigation(pageCommands)
{
    setObjectName(QStringLiteral("recordListPage"));
    if ((pagePanel = w.TabPanel1())) {
        shownPage = pagePanel->value();
        connect(pagePanel, &kinds::PagePanel::Change, this, &Page::pageChanged);
    }
    // The find field and the value fields of the frame are connected now;
    // the list, its buttons and the criteria of the list page itself when
    // that page is made, the first time it is shown or looked up: a start
    // that shows another page does not make it.
    w.whenMade(QStringLiteral("ListBox1"), -1, [this] { ListBox1 = window.ListBox1(); });
    w.whenMade(QStringLiteral("ScrollBar4"), -1, [this] { ScrollBar4 = window.ScrollBar4(); });
    w.whenMade(QStringLiteral("listNewBtn"), -1, [this] {
        listNewBtn = window.listNewBtn();
        if (listNewBtn)
            connect(listNewBtn, &ButtonBox::Action, this, [this] { newFromList(navigation); });
    });
    w.whenMade(QStringLiteral("listDelete"), -1, [this] {
        listDelete = window.listDelete();
        if (listDelete)
            connect(listDelete, &ButtonBox::Action, this, [this] { deleteSelected(navigation); });
    });
    for (size_t i = 0; i < criteria.size(); ++i)
        // A caption lies on the page of its field.
        w.whenMade(QStringLiteral("labstart"), kPairs[i].field, [this, i] {
            criteria[i] = {window.startlabel(kPairs[i].caption), window.labstart(kPairs[i].field)};
            connectCriterion(criteria[i]);
        });
    w.whenMade(QStringLiteral("listExportBtn"), -1, [this] {
        listExportBtn = window.listExportBtn();
        if (!listExportBtn)
            return;
        connect(listExportBtn, &ButtonBox::Action, this, [this] {
            QMenu menu;
            QAction *csv = menu.addAction(QStringLiteral("CSV (comma seperated values)"));
            QAction *tsv = menu.addAction(QStringLiteral("TSV (tab seperated values)"));
            QAction *chosen = uicommon::runPopupMenu(&menu, QCursor::pos());
            if (chosen == csv)
                exportCSV(QStringLiteral(","), navigation);
            else if (chosen == tsv)
                exportCSV(QStringLiteral("\t"), navigation);
        });
    });

    // The find field.
    Search = w.Search();
    findtext = w.findtext();
    Canvas2 = w.Canvas2();
    Contextualfind = w.Contextualfind();
    if (Canvas2)
        connect(Canvas2, &ButtonBox::MouseDown, this, [] { openFindModeMenu(); });
    if (Contextualfind)
        connect(Contextualfind, &popmenu::Action, this, [](const QString &text) { chooseFindMode(text); });
    if (!Search)
        return;
    // The mode's caption lies over the field as its cue: it gives way to
    // the text typed or scanned into the field and comes back when the
    // field is empty again.
    if (findtext)
        connect(Search, &QLineEdit::textChanged, findtext,
                [caption = findtext](const QString &text) { caption->setVisible(text.isEmpty()); });
    connect(Search, &kinds::TextField::GotFocus, this,
            [field = Search] { yielding::atRest(field, [field] { field->selectAll(); }); });
    connect(Search, &kinds::TextField::KeyDown, this, [](const QString &key, bool *handled) {
        if (findFieldKey(key) && handled)
            *handled = true;
    });
    // The money box page's search field finds users through the find field.
    // Its page is made when first shown: the connection waits for it.
    w.withControl(QStringLiteral("EditField7"), -1, [this](QObject *control) {
        if (auto *users = qobject_cast<kinds::TextField *>(control))
            connect(users, &kinds::TextField::KeyDown, this, [](const QString &key, bool *handled) {
                if (userSearchKey(key) && handled)
                    *handled = true;
            });
    });
}

void Page::connectCriterion(const Criterion &c)
{
    kinds::TextField *field = c.field;
    if (!field)
        return;
    if (c.caption) {
        connect(c.caption, &kinds::Label::MouseDown, this, [](int, int, bool *accept) {
            if (accept)
                *accept = true;
        });
        connect(c.caption, &kinds::Label::MouseUp, this, [field](int, int) {
            editValue(field);
            redrawLabel();
        });
    }
    // Return, Tab or Enter commits the value; the key still reaches the
    // field.
    connect(field, &kinds::TextField::KeyDown, this, [](const QString &key, bool *) {
        if (key == QString(QChar(13)) || key == QString(QChar(9)) || key == QString(QChar(3)))
            commitCriteria();
    });
    // A second press within 20 ticks of the last opens the text dialog.
    connect(field, &kinds::TextField::MouseDown, this, [field](int, int, bool *handled) {
        // Far enough back that the run's first press is a single one
        // (the tick clock starts at 0 with it). One clock for every field.
        static qint64 last = -20;
        if (handled)
            *handled = true;
        const qint64 now = ticks();
        if (now - last < 20) {
            last = 0;
            editValue(field);
            redrawLabel();
            return;
        }
        last = now;
    });
}

Page *Page::of(const mainwin::main &w)
{
    return w.findChild<Page *>(QStringLiteral("recordListPage"), Qt::FindDirectChildrenOnly);
}

void Page::pageChanged()
{
    const int was = std::exchange(shownPage, pagePanel->value());
    if (was == RecordListPage && shownPage != RecordListPage)
        leftWith = listrun::currentRows();
    if (shownPage == RecordListPage && was != shownPage) {
        mainwin::hideListCriteria();
        // Back to the listing it left (no listing made meanwhile): what was
        // stored or deleted on the way shows, not the rows as they were.
        const std::shared_ptr<listrun::RecordRows> rows = listrun::currentRows();
        if (rows && rows == leftWith.lock())
            listrun::readListedRowsAgain();
    }
}

void installRecordListPage(mainwin::main &w, commondialogs::Navigation &navigation)
{
    new Page(w, navigation);
    // The window's listings show their rows through the page's side. It
    // lives for the whole run (never destroyed, like the rows it holds).
    static ListRows *rows = new ListRows;
    w.recordListPage = rows;
}

void link(commondialogs::Navigation &navigation)
{
    // The page's list shows its rows on demand: the window makes it as the
    // data-on-demand list box.
    mainwin::installDataOnDemandList();
    class Part : public mainwin::PagePart {
    public:
        tablewin::LayoutTable table(mainwin::PageTable which) override
        {
            return which == mainwin::PageTable::RecordList ? recordListTable() : tablewin::LayoutTable{};
        }
        void installHandlers(mainwin::main &w) override { installRecordListPage(w, *navigation); }
        commondialogs::Navigation *navigation = nullptr;
    };
    // The part is added again on every link; its page commands are the last
    // adder's.
    static Part part;
    part.navigation = &navigation;
    mainwin::addPage(part);
}

} // namespace recordlist
