#include "sidebar/printtimelist.h"

#include "layout/labelmodel.h"
#include "layout/printtimerows.h"
#include "sidebar/mainside.h"
#include "state/enginestate.h"
#include "uicommon/textEntry.h"
#include "uicommon/uicommon.h"

#include <QApplication>
#include <QCursor>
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

QList<QStringList> &rows() { return pl::document().printFields.customFldLst; }

QString cellOf(int row, int column)
{
    return row >= 0 && row < rows().size() ? rows().at(row).value(column) : QString();
}

// Paints the cells as the list draws them: the names on pale blue, the
// values on white, the look-up button by a name, the choice arrows by a
// value.
class CellPainter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *g, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const int W = r.width(), H = r.height();
        const int row = index.row(), column = index.column();
        g->save();
        g->translate(r.topLeft());
        const bool selected = option.state & QStyle::State_Selected;
        const QColor back = selected && !cellOf(row, 0).trimmed().isEmpty() ? QColor(216, 230, 243)
                                                                            : QColor(243, 251, 255);
        g->fillRect(QRect(0, 0, W, H), column == 0 ? back : QColor(255, 255, 255));
        g->setPen(QColor(0, 0, 0, 77));
        if (!cellOf(row, 0).isEmpty())
            g->drawLine(0, H - 1, W, H - 1);
        if (column == 0)
            g->drawLine(W - 1, 0, W - 1, H);
        g->setPen(QColor(255, 255, 255, 77));
        g->drawLine(0, H - 2, W, H - 2);
        if (column == 0)
            g->drawLine(W - 2, 0, W - 2, H);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(11);
        g->setFont(f);
        g->setPen(Qt::black);
        const QString text = cellOf(row, column);
        g->drawText(QRect(4, 0, W - 8, H), Qt::AlignVCenter | Qt::AlignLeft, text);
        const QStringList sets = mainside()->rowDatasets();
        if (column == 0 && row < sets.size() && !sets.at(row).trimmed().isEmpty()) {
            const QPixmap &mag = PrintTimeList::magnifier();
            const int pw = mag.width(), ph = mag.height();
            const int x0 = int(W - pw / 2.0 - 10), bw = int(pw / 2.0 + 10);
            QLinearGradient grad(0, -1, 0, H - 1);
            grad.setColorAt(0, QColor(254, 255, 254));
            grad.setColorAt(1, QColor(238, 238, 238));
            g->fillRect(QRect(x0, -1, W - x0, H), grad);
            g->setPen(QColor(125, 125, 125));
            g->drawRect(QRect(x0, -1, bw, H + 1));
            g->drawPixmap(QRect(int(W - pw / 2.0 - 5), int((H - ph / 2.0) / 2), pw / 2, ph / 2), mag);
        }
        if (column == 1 && cellOf(row, 2).contains(QLatin1Char('~'))) {
            const int m = H / 2;
            g->setPen(Qt::NoPen);
            g->setBrush(Qt::black);
            g->drawPolygon(QPolygon({QPoint(W - 10, m - 5), QPoint(W - 6, m - 1), QPoint(W - 14, m - 1)}));
            g->drawPolygon(QPolygon({QPoint(W - 10, m + 5), QPoint(W - 6, m + 1), QPoint(W - 14, m + 1)}));
        }
        g->restore();
    }
};

} // namespace

int PrintTimeModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows().size()); }
int PrintTimeModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant PrintTimeModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cellOf(index.row(), index.column());
    return {};
}

bool PrintTimeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.row() >= rows().size())
        return false;
    QStringList &cells = rows()[index.row()];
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

void PrintTimeModel::reload()
{
    beginResetModel();
    endResetModel();
}

PrintTimeList::PrintTimeList(QWidget *parent) : QTableView(parent), m_model(new PrintTimeModel(this))
{
    setModel(m_model);
    setItemDelegate(new CellPainter(this));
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
    connect(m_model, &PrintTimeModel::CellTextChange, this, &PrintTimeList::CellTextChange);
}

void PrintTimeList::applyWidths()
{
    const int w = viewport()->width();
    setColumnWidth(0, w * 40 / 100);
    setColumnWidth(1, w - w * 40 / 100);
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

QString PrintTimeList::Cell(int row, int column) const { return cellOf(row, column); }

void PrintTimeList::refresh()
{
    m_shown = rows();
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
    QStringList sets = mainside()->rowDatasets();
    if (const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout())
        filled = pl::printTimeRows(*layout, sets);
    // The same layout read again (every find reads its list layout): the
    // rows on show are already these, and showing them anew would only
    // lay the list out again.
    if (m_shown && filled == *m_shown && filled == rows() && sets == mainside()->rowDatasets())
        return;
    rows() = filled;
    mainside()->setRowDatasets(sets);
    refresh();
}

bool PrintTimeList::named(int row) const { return !cellOf(row, 0).trimmed().isEmpty(); }

void PrintTimeList::editValue(int row)
{
    const QModelIndex at = m_model->index(row, 1);
    setCurrentIndex(at);
    edit(at);
}

void PrintTimeList::lookUp(int row)
{
    const QString source = mainside()->rowDatasets().value(row);
    const QString kind = source.section(QLatin1Char('~'), 0, 0);
    mainside()->lookUp(row, kind, cellOf(row, 2));
    if (const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout())
        layout->reloadDataSet();
    refresh();
}

bool PrintTimeList::CellClick(int row, int column, int x, int y)
{
    (void)y;
    if (!named(row))
        return false;
    if (column == 0) {
        const QStringList sets = mainside()->rowDatasets();
        if (x > columnWidth(0) - magnifier().width() - 10 && row < sets.size() && !sets.at(row).trimmed().isEmpty()) {
            lookUp(row);
            return true;
        }
        editValue(row);
        return false;
    }
    if (column == 1) {
        const QString choices = cellOf(row, 2);
        if (!choices.contains(QLatin1Char('~'))) {
            editValue(row);
            return true;
        }
        QMenu menu;
        for (const QString &c : choices.split(QLatin1Char('~'), Qt::SkipEmptyParts))
            uicommon::addMenuRow(&menu, c);
        if (QAction *chosen = uicommon::runPopupMenu(&menu, QCursor::pos())) {
            m_model->setData(m_model->index(row, 1), uicommon::menuRowText(chosen), Qt::EditRole);
            if (!pl::editor().indraw) {
                mainside()->redrawCanvas();
                QCoreApplication::processEvents();
            }
        }
        return true;
    }
    return false;
}

void PrintTimeList::CellTextChange(int, int)
{
    if (pl::editor().indraw)
        return;
    if (mainside()->recordListShown())
        mainside()->refillRecordList();
    else
        mainside()->redrawCanvas();
}

void PrintTimeList::DoubleClick()
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row < 0 || !named(row))
        return;
    textEntry entry(this);
    entry.myText = cellOf(row, 1);
    entry.mainTxt()->setPlainText(entry.myText);
    entry.showModalWithin(this);
    m_model->setData(m_model->index(row, 1), entry.myText, Qt::EditRole);
    mainside()->redrawCanvas();
    editValue(row);
}

void PrintTimeList::LostFocus()
{
    clearSelection();
    viewport()->update();
}

void PrintTimeList::DragOver()
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row >= 0 && named(row))
        editValue(row);
}

void PrintTimeList::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid()) {
        const QRect cell = visualRect(at);
        const QPoint p = e->position().toPoint() - cell.topLeft();
        if (CellClick(at.row(), at.column(), p.x(), p.y()))
            return;
    }
    QTableView::mousePressEvent(e);
}

void PrintTimeList::mouseDoubleClickEvent(QMouseEvent *) { DoubleClick(); }

void PrintTimeList::focusOutEvent(QFocusEvent *e)
{
    QTableView::focusOutEvent(e);
    // The cell editor taking the focus is no leaving of the list.
    if (!isAncestorOf(QApplication::focusWidget()))
        LostFocus();
}

void PrintTimeList::dragEnterEvent(QDragEnterEvent *e)
{
    DragOver();
    QTableView::dragEnterEvent(e);
}

} // namespace sidebar
