#include "uicommon/tagswin.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "uicommon/uicommon.h"


namespace {
constexpr int kRowHeight = 30;

void paintCellEdges(QPainter *g, const QRect &r)
{
    g->save();
    g->setPen(Qt::black);
    g->setOpacity(uicommon::opacityFor(90));
    g->drawLine(r.right(), r.top(), r.right(), r.bottom());
    g->setPen(Qt::white);
    g->setOpacity(uicommon::opacityFor(70));
    g->drawLine(r.left(), r.top(), r.left(), r.bottom());
    g->restore();
}

// The tint and edges under every cell; the list still draws its own
// selection over them.
class TagRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *g, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QColor tint = tagswin::rowTint(index.row());
        if (tint.isValid())
            g->fillRect(option.rect, tint);
        paintCellEdges(g, option.rect);
        QStyledItemDelegate::paint(g, option, index);
    }
};

// Carries the row tint on below the last tag, down to the bottom of the list.
class TagTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QTableWidget::paintEvent(e);
        QPainter g(viewport());
        int top = 0;
        int row = rowCount();
        if (row > 0) {
            const QRect last = visualRect(model()->index(row - 1, 0));
            top = last.bottom() + 1;
        }
        const int left = -horizontalOffset();
        for (int y = top; y < viewport()->height(); y += kRowHeight, ++row) {
            int x = left;
            for (int c = 0; c < columnCount(); ++c) {
                const QRect cell(x, y, columnWidth(c), kRowHeight);
                const QColor tint = tagswin::rowTint(row);
                if (tint.isValid())
                    g.fillRect(cell, tint);
                paintCellEdges(&g, cell);
                x += columnWidth(c);
            }
        }
    }
};
} // namespace

const QStringList &tagswin::tags()
{
    static const QStringList t{QStringLiteral("<Title>"),      QStringLiteral("<FirstName>"),
                               QStringLiteral("<SurName>"),    QStringLiteral("<ItemList>"),
                               QStringLiteral("<FineTotal>"),  QStringLiteral("<ItemCount>"),
                               QStringLiteral("<FineAmount>"), QStringLiteral("<FineDays>")};
    return t;
}

const QStringList &tagswin::descriptions()
{
    static const QStringList d{
        QStringLiteral("The users title eg. Mr, Mrs etc.."),
        QStringLiteral("The users first name."),
        QStringLiteral("The users surname."),
        QStringLiteral("The list of overdue items line seperated."),
        QStringLiteral("The total fine amount of all overdue items for this user."),
        QStringLiteral("The total number of overdue items for this user."),
        QStringLiteral("The fine amount set in preferences."),
        QStringLiteral("The amount of days between fining set in preferences. e.g. 3 days"),
    };
    return d;
}

QColor tagswin::rowTint(int row) { return row % 2 == 0 ? QColor(232, 235, 255) : QColor(); }

// Floats above every window, also other programs'.
tagswin::tagswin(QWidget *parent)
    : SingleWindow(parent, {.name = "tagswin",
                            .title = QStringLiteral("Available Tags"),
                            .size = {388, 478},
                            .flags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                                     | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint,
                            .resizable = true,
                            .outline = false})
{
    setWindowModality(Qt::NonModal);

    m_list = commondialogs::place<TagTable>(this, "Listbox1", QRect(0, 0, 388, 478));
    m_list->setColumnCount(2);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Description")});
    m_list->setColumnWidth(0, 120);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setShowGrid(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setItemDelegate(new TagRowDelegate(m_list));
    anchors().add(m_list, commondialogs::Anchors::All);
    Event_Open();
}

void tagswin::Event_Open()
{
    m_list->setRowCount(0);
    for (int i = 0; i < tags().size(); ++i) {
        const int row = m_list->rowCount();
        m_list->insertRow(row);
        // Nothing in the list can be changed.
        for (int column = 0; column < 2; ++column) {
            auto *item = new QTableWidgetItem(column == 0 ? tags().at(i) : descriptions().at(i));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_list->setItem(row, column, item);
        }
    }
}

void tagswin::closeRequested() { closeWindow(); }
