#include "sidebar/printtimelist.h"

#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/printtimerows.h"
#include "layoutwin/customfieldlist.h"
#include "sidebar/mainside.h"
#include "state/enginestate.h"
#include "uicommon/textEntry.h"
#include "uicommon/uicommon.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTextEdit>

namespace sidebar {

namespace pl = parselabels;

namespace {

// The list shows and edits the print-time fields of the label editor's
// layout: each entry point below takes that document and hands it on.
QList<QStringList> &rows(label::Document &doc) { return doc.printFields.customFldLst; }

QString cellOf(label::Document &doc, int row, int column)
{
    return row >= 0 && row < rows(doc).size() ? rows(doc).at(row).value(column) : QString();
}

// What the inspector's list reaches through the list's rules: the main
// window's row data sets and record picker, the preview or record list
// drawn again, the text entry window.
class InspectorFieldListHost : public layoutwin::CustomFieldList::Host {
public:
    explicit InspectorFieldListHost(PrintTimeList &list) : m_list(list) {}
    QStringList rowDatasets() override { return m_list.mainSide().rowDatasets(); }
    void pickRecord(int row, const QString &kind, const QString &field) override
    {
        pl::OpenLayout &open = m_list.model()->layout();
        m_list.mainSide().lookUp(open, row, kind, field);
        if (const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(open.doc))
            layout->reloadDataSet(open, open.run);
        m_list.refresh();
    }
    void redraw() override
    {
        if (m_list.mainSide().recordListShown()) {
            m_list.mainSide().refillRecordList();
            return;
        }
        // A value the layout's query selects by ("%<f2>") is bound into it
        // again, so the preview and the print select by what was typed,
        // not by the value the query had when the layout was opened.
        pl::OpenLayout &open = m_list.model()->layout();
        pl::rebindlayoutquery(open, open.run);
        if (const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(open.doc))
            layout->reloadDataSet(open, open.run);
        m_list.mainSide().redrawCanvas();
    }
    std::optional<QString> editText(const QString &text) override
    {
        textEntry entry(&m_list);
        entry.myText = text;
        entry.mainTxt()->setPlainText(entry.myText);
        entry.showModalWithin(&m_list);
        return entry.myText;
    }
    bool drawing() override { return pl::indraw() != 0; }
    QPixmap magnifier() override { return PrintTimeList::magnifier(); }

private:
    PrintTimeList &m_list;
};

} // namespace

int PrintTimeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows(layout().doc).size());
}
int PrintTimeModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant PrintTimeModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cellOf(layout().doc, index.row(), index.column());
    return {};
}

bool PrintTimeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    label::Document &doc = layout().doc;
    if (role != Qt::EditRole || index.row() >= rows(doc).size())
        return false;
    QStringList &cells = rows(doc)[index.row()];
    while (cells.size() <= index.column())
        cells << QString();
    cells[index.column()] = value.toString();
    Q_EMIT dataChanged(index, index);
    Q_EMIT CellTextChange(index.row(), index.column());
    return true;
}

Qt::ItemFlags PrintTimeModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 1)
        f |= Qt::ItemIsEditable;
    return f;
}

void PrintTimeModel::setEditor(pl::OpenLayout &layout)
{
    beginResetModel();
    m_editor.set(layout);
    endResetModel();
}

void PrintTimeModel::reload()
{
    beginResetModel();
    endResetModel();
}

PrintTimeList::PrintTimeList(QWidget *parent) : QTableView(parent), m_model(new PrintTimeModel(this))
{
    setModel(m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(26);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(11);
    setFont(f);
    setColumnHidden(2, true);
    // The list's rules are the parked list's: one class draws the cells and
    // takes the clicks, double clicks, drags and focus of both.
    m_host = std::make_unique<InspectorFieldListHost>(*this);
    new layoutwin::CustomFieldList(this, *m_host);
}

PrintTimeList::~PrintTimeList() = default;

void PrintTimeList::applyWidths()
{
    const int w = viewport()->width();
    // The names take 40% of the list, more when a name needs it (the new
    // layout's "Print Time Field 1" is wider than that in the list's
    // font), and never more than half: the value beside it stays in view.
    // The cell draws its text 4 pixels in from either side.
    int widest = 0;
    const QFontMetrics metrics(font());
    for (const QStringList &row : rows(m_model->layout().doc))
        widest = qMax(widest, metrics.horizontalAdvance(row.value(0)) + 9);
    const int names = qMax(w * 40 / 100, qMin(widest, w / 2));
    setColumnWidth(0, names);
    setColumnWidth(1, w - names);
}

void PrintTimeList::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    applyWidths();
}

void PrintTimeList::showEvent(QShowEvent *e)
{
    QTableView::showEvent(e);
    applyWidths();
}

void PrintTimeList::setEditor(pl::OpenLayout &layout) { m_model->setEditor(layout); }

QString PrintTimeList::Cell(int row, int column) const { return cellOf(m_model->layout().doc, row, column); }

void PrintTimeList::refresh()
{
    m_shown = rows(m_model->layout().doc);
    m_model->reload();
    setColumnHidden(2, true);
    applyWidths();
    viewport()->update();
}

const QPixmap &PrintTimeList::magnifier()
{
    // Drawn once at twice the size it is shown at.
    static const QPixmap mag = [] {
        QPixmap p(32, 32);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(60, 60, 60), 3.5));
        g.setBrush(QColor(220, 235, 250));
        g.drawEllipse(QRectF(4, 4, 17, 17));
        g.setPen(QPen(QColor(60, 60, 60), 5, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(19, 19), QPointF(28, 28));
        return p;
    }();
    return mag;
}

void PrintTimeList::fillFromLayout()
{
    QList<QStringList> filled;
    QStringList sets = m_side->rowDatasets();
    label::Document &doc = m_model->layout().doc;
    if (const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(doc))
        filled = pl::printTimeRows(*layout, sets);
    // The same layout read again (every find reads its list layout): the
    // rows on show are already these, and showing them anew would only
    // lay the list out again.
    if (m_shown && filled == *m_shown && filled == rows(doc) && sets == m_side->rowDatasets())
        return;
    rows(doc) = filled;
    m_side->setRowDatasets(sets);
    // The layout's query was bound as its header was read, with the values
    // the list held before: a layout chosen again after a value was typed
    // for it would list and preview the records of that value while its
    // print selects by the value shown here. It is bound again with these.
    pl::OpenLayout &open = m_model->layout();
    pl::rebindlayoutquery(open, open.run);
    if (const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(doc))
        layout->reloadDataSet(open, open.run);
    refresh();
}

} // namespace sidebar
