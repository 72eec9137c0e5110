#include "layoutwin/customfieldlist.h"
#include "state/yield.h"

#include "uicommon/uicommon.h"
#include "uitable/pictures.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace layoutwin {

namespace {

const QColor kNameColumn(243, 251, 255);
const QColor kNameSelected(216, 230, 243);

// Draws each cell by the list's rules, then its text; the list draws no
// background or selection of its own.
class CellPainter : public QStyledItemDelegate {
public:
    CellPainter(const CustomFieldList &rules, QObject *parent) : QStyledItemDelegate(parent), m_rules(rules) {}
    void paint(QPainter *g, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        g->save();
        g->translate(option.rect.topLeft());
        g->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        m_rules.paintCell(*g, option.rect.size(), index.row(), index.column());
        g->setOpacity(1.0);
        g->setPen(Qt::black);
        g->setFont(option.font);
        g->drawText(QRect(4, 0, option.rect.width() - 8, option.rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    index.data().toString());
        g->restore();
    }

    // The value goes into the list at every key, not only when its editor
    // closes: the preview and the record list show each change as it is
    // typed.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            auto *self = const_cast<CellPainter *>(this);
            QObject::connect(line, &QLineEdit::textEdited, self, [self, line] { Q_EMIT self->commitData(line); });
        }
        return editor;
    }
    // The list's own change, made from the editor's text, leaves the
    // editor as it is (a text put back would move the caret to its end).
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && line->text() == index.data(Qt::EditRole).toString())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    const CustomFieldList &m_rules;
};

} // namespace

QPixmap CustomFieldList::Host::magnifier() { return tablewin::pictures::get(QStringLiteral("Viduriv")); }

CustomFieldList::CustomFieldList(QTableView *list, Host &host) : QObject(list), m_list(list), m_host(host)
{
    list->setItemDelegate(new CellPainter(*this, this));
    // Values are edited only where the rules open them.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    // A cell's text changed, typed or set: the list's model says so for
    // either kind of table.
    connect(list->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from) { cellTextChange(from.row(), from.column()); });
    connect(list, &QAbstractItemView::doubleClicked, this, [this] { doubleClick(); });
}

QSize CustomFieldList::magnifierSize() const { return m_host.magnifier().size(); }

QString CustomFieldList::cell(int row, int column) const
{
    return m_list->model()->index(row, column).data().toString();
}

int CustomFieldList::rowCount() const { return m_list->model()->rowCount(); }

int CustomFieldList::currentRow() const
{
    const QModelIndex at = m_list->currentIndex();
    return at.isValid() ? at.row() : -1;
}

// The value of a row written through the model (a table widget makes the
// cell's item when it has none).
void CustomFieldList::setValue(int row, const QString &text)
{
    m_list->model()->setData(m_list->model()->index(row, 1), text, Qt::EditRole);
}

bool CustomFieldList::emptyRow(int row) const { return cell(row, 0).trimmed().isEmpty(); }

bool CustomFieldList::hasDataset(int row) const
{
    const QStringList sets = m_host.rowDatasets();
    return row >= 0 && row < sets.size() && !sets.at(row).trimmed().isEmpty();
}

void CustomFieldList::paintCell(QPainter &g, const QSize &size, int row, int column) const
{
    const int w = size.width(), h = size.height();
    const bool selected =
        m_list->selectionModel() && m_list->selectionModel()->isRowSelected(row, QModelIndex()) && !emptyRow(row);
    g.save();
    g.fillRect(QRect(0, 0, w, h), column == 0 ? (selected ? kNameSelected : kNameColumn) : QColor(Qt::white));
    // Separators: black at 30 %, a white line within them.
    g.setOpacity(0.3);
    g.setPen(Qt::black);
    if (row < rowCount() && !cell(row, 0).isEmpty())
        g.drawLine(0, h - 1, w, h - 1);
    if (column == 0)
        g.drawLine(w - 1, 0, w - 1, h);
    g.setPen(Qt::white);
    g.drawLine(0, h - 2, w, h - 2);
    if (column == 0)
        g.drawLine(w - 2, 0, w - 2, h);
    g.setOpacity(1.0);
    // The picker box at the name's right end of a row with a data set.
    if (column == 0 && hasDataset(row)) {
        const QPixmap glass = m_host.magnifier();
        const int m = glass.width(), mh = glass.height();
        const int x0 = int(w - m / 2.0 - 10), bw = int(m / 2.0 + 10);
        uicommon::gradient(g, size, QColor(254, 255, 254), QColor(238, 238, 238), 0, x0, -1, bw, h - 1);
        g.setPen(QPen(QColor(125, 125, 125), 1));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRect(x0, -1, bw, h + 1));
        g.drawPixmap(QRect(int(w - m / 2.0 - 5), int((h - mh / 2.0) / 2.0), m / 2, mh / 2), glass);
    }
    // The pop-up arrows of a row with choices.
    if (column == 1 && row < rowCount() && cell(row, 2).contains(QLatin1Char('~'))) {
        const int m = h / 2;
        g.setPen(Qt::NoPen);
        g.setBrush(Qt::black);
        g.drawPolygon(QPolygon({QPoint(w - 10, m - 5), QPoint(w - 6, m - 1), QPoint(w - 14, m - 1)}));
        g.drawPolygon(QPolygon({QPoint(w - 10, m + 5), QPoint(w - 6, m + 1), QPoint(w - 14, m + 1)}));
    }
    g.restore();
}

void CustomFieldList::editValue(int row)
{
    const QModelIndex at = m_list->model()->index(row, 1);
    m_list->setCurrentIndex(at);
    m_list->edit(at);
}

bool CustomFieldList::cellClick(int row, int column, int x, int y)
{
    Q_UNUSED(y);
    if (emptyRow(row))
        return false;
    if (column == 0) {
        const int width = m_list->columnWidth(0);
        if (x > width - magnifierSize().width() - 10 && row < rowCount() && hasDataset(row)) {
            const QString kind = m_host.rowDatasets().at(row).section(QLatin1Char('~'), 0, 0);
            m_host.pickRecord(row, kind, cell(row, 2));
            return true;
        }
        editValue(row);
        return false;
    }
    if (column == 1) {
        const QString choices = cell(row, 2);
        if (!choices.contains(QLatin1Char('~'))) {
            editValue(row);
            return true;
        }
        QMenu menu;
        for (const QString &choice : choices.split(QLatin1Char('~'), Qt::SkipEmptyParts))
            uicommon::addMenuRow(&menu, choice);
        if (QAction *chosen = uicommon::runPopupMenu(&menu, QCursor::pos()))
            setValue(row, uicommon::menuRowText(chosen));
        if (!m_host.drawing()) {
            m_host.redraw();
            yielding::yield();
        }
        return true;
    }
    return false;
}

void CustomFieldList::cellTextChange(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    if (m_host.drawing())
        return;
    m_host.redraw();
}

void CustomFieldList::doubleClick()
{
    const int row = currentRow();
    if (row < 0 || emptyRow(row))
        return;
    const QString value = cell(row, 1);
    if (const std::optional<QString> text = m_host.editText(value))
        setValue(row, *text);
    m_host.redraw();
    editValue(row);
}

bool CustomFieldList::dragOver()
{
    const int row = currentRow();
    if (row >= 0 && !emptyRow(row))
        editValue(row);
    return false;
}

void CustomFieldList::lostFocus()
{
    m_list->setCurrentIndex(QModelIndex());
    m_list->clearSelection();
    m_list->viewport()->update();
}

bool CustomFieldList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *e = static_cast<QMouseEvent *>(event);
            const QPoint at = e->position().toPoint();
            const QModelIndex index = m_list->indexAt(at);
            if (!index.isValid())
                return false;
            const QRect r = m_list->visualRect(index);
            return cellClick(index.row(), index.column(), at.x() - r.x(), at.y() - r.y());
        }
        if (event->type() == QEvent::DragMove)
            dragOver();
    } else if (watched == m_list && event->type() == QEvent::FocusOut) {
        // The value's own editor takes the focus from the list: that is no
        // leaving it.
        QWidget *now = QApplication::focusWidget();
        if (!now || !m_list->isAncestorOf(now))
            lostFocus();
    }
    return false;
}

} // namespace layoutwin
