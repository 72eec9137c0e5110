/*
 * Lets the user tick which columns of a layout go into an export. The constructor builds the
 * controls; setLoadType then stores the layout text and has reloadView make one row per heading,
 * adding a true to the shared exportColumns list for each. Row i of the table and entry i of that
 * list therefore stand for the same column. OKBtn_Action relies on this when it turns the entries
 * of unticked rows to false. Cancelling leaves the shared list as reloadView filled it, so the
 * caller has to read Cancelled to tell the two endings apart.
 */
#include "uicommon/Options.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "uicommon/ButtonBox.h"
#include "uicommon/commondialogs.h"
#include "uicommon/printchoices.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"

using commondialogs::Anchors;

namespace {
// Rows alternate two light colours with faint grid lines; the list shows no
// selection highlight of its own and a selected row keeps black text.
class OptionsRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *g, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        // The opacity and the pen set below must not carry over into the base class's drawing or
        // the next cell, hence the save and restore.
        g->save();
        g->fillRect(r, Options::rowColour(index.row()));
        g->setOpacity(uicommon::opacityFor(90));
        g->setPen(Qt::black);
        g->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        // The last column gets no line at its right edge; with two columns only column 0 draws
        // one.
        if (index.column() < index.model()->columnCount() - 1)
            g->drawLine(r.right(), r.top(), r.right(), r.bottom());
        g->restore();
        // The option arrives const, so a copy is changed. With the selected and focus states
        // removed, the base class draws just the tick and the text over the fill above.
        QStyleOptionViewItem o(option);
        o.state &= ~QStyle::State_Selected;
        o.state &= ~QStyle::State_HasFocus;
        o.palette.setColor(QPalette::Text, Qt::black);
        o.backgroundBrush = Qt::NoBrush;
        QStyledItemDelegate::paint(g, o, index);
    }
};
} // namespace

Options::Options(QWidget *parent)
    : CommonWindow(parent, {.name = "Options",
                            .title = QStringLiteral("Options"),
                            .size = {476, 412},
                            .resizable = true,
                            .minimum = {200, 160}})
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(pal);

    QWidget *panel = commondialogs::addPanel(this, "Rectangle1", QRect(0, 0, 476, 356), Qt::white);
    m_label = commondialogs::place<QLabel>(panel, "mainLbl", QRect(8, 9, 460, 28), QStringLiteral("Untitled"));
    m_label->setFont(uicommon::font(QStringLiteral("System"), 16));

    // Placed inside the panel: 46 + 310 = 356, so the list ends at the panel's bottom edge.
    m_list = commondialogs::place<QTableWidget>(panel, "optsLst", QRect(0, 46, 476, 310));
    m_list->setColumnCount(2);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(30);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Stays hidden until reloadView has set the heading labels.
    m_list->horizontalHeader()->setVisible(false);
    m_list->setShowGrid(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to "First Line Headings" rather than from cell to cell of
    // the list, where the focus could never leave it.
    m_list->setTabKeyNavigation(false);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table does not take ownership of a delegate; the parent given here is what deletes it.
    m_list->setItemDelegate(new OptionsRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);

    m_headings = commondialogs::place<QCheckBox>(this, "headingsChk", QRect(8, 372, 233, 20),
                                                 QStringLiteral("First Line Headings"));
    m_headings->setChecked(true);
    m_headings->setToolTip(QStringLiteral("Export the first line in the file as the headings."));

    m_ok = addButton("OKBtn", QStringLiteral("OK"), QRect(390, 369, 75, 28), {.isDefault = true});
    m_cancelBtn = addButton("CancelBtn", QStringLiteral("Cancel"), QRect(303, 369, 75, 28));
    connect(m_ok, &ButtonBox::Action, this, &Options::OKBtn_Action);
    connect(m_cancelBtn, &ButtonBox::Action, this, &Options::closeRequested);

    addSizeGrip();

    anchors().add(panel, Anchors::All);
    anchors().add(m_list, Anchors::All);
    anchors().add(m_headings, Anchors::Left | Anchors::Bottom);
    anchors().add(m_ok, Anchors::Right | Anchors::Bottom);
    anchors().add(m_cancelBtn, Anchors::Right | Anchors::Bottom);
}

QColor Options::rowColour(int row) { return row % 2 == 0 ? QColor(245, 244, 245) : QColor(255, 255, 255); }

void Options::setLoadType(int value, const QString &layoutText)
{
    mloadType = value;
    mlayoutText = layoutText;
    reloadView();
}

void Options::reloadView()
{
    // Any other type returns before the rows or the shared list are touched, so those of an
    // earlier load stay.
    if (mloadType != 0)
        return;
    m_headings->setVisible(true);
    parselabels::exportChoices().exportColumns.clear();
    m_label->setText(QStringLiteral("Select Fields to export."));
    // Removes the header items too, so the labels are set again below, but keeps the row count,
    // which is why that is set to 0 separately.
    m_list->clear();
    m_list->setRowCount(0);
    m_list->setColumnCount(2);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Export"), QStringLiteral("Field Name")});
    m_list->horizontalHeader()->setVisible(true);
    m_list->setColumnWidth(0, 50);

    const QStringList headings = commondialogs::headingsOfLayout(mlayoutText);
    for (const QString &h : headings) {
        // The count before the insert is the new row's index. Three headings give rows 0 to 2 and
        // the entries true, true, true; unticking row 1 and pressing OK makes them true, false,
        // true.
        const int row = m_list->rowCount();
        m_list->insertRow(row);
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(Qt::Checked);
        m_list->setItem(row, 0, tick);
        auto *name = new QTableWidgetItem(h);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_list->setItem(row, 1, name);
        parselabels::exportChoices().exportColumns.append(true);
    }
}

void Options::OKBtn_Action()
{
    // For another load type OK closes the window and writes no choices.
    if (mloadType == 0) {
        // With every field unticked the export would write a file of line
        // ends and report it written; the chooser stays for a choice (or
        // Cancel). A layout without headings lists nothing and exports
        // every column, so it is not asked.
        bool anyTicked = m_list->rowCount() == 0;
        for (int i = 0; i < m_list->rowCount() && !anyTicked; ++i)
            if (const QTableWidgetItem *tick = m_list->item(i, 0); tick && tick->checkState() == Qt::Checked)
                anyTicked = true;
        if (!anyTicked) {
            ui::msgbox(QStringLiteral("Select at least one field to export."));
            m_list->setFocus();
            return;
        }
        parselabels::exportChoices().exportHeadings = m_headings->isChecked();
        for (int i = 0; i < m_list->rowCount(); ++i) {
            const QTableWidgetItem *tick = m_list->item(i, 0);
            // Only false is ever written here, as reloadView already set each entry to true. A row
            // without a tick item counts as unticked, as in the check above, and the size test
            // keeps the index inside the shared list.
            if ((!tick || tick->checkState() != Qt::Checked) && i < parselabels::exportChoices().exportColumns.size())
                parselabels::exportChoices().exportColumns[i] = false;
        }
    }
    closeWindow();
}

// Cancel, Escape and the window manager's close.
void Options::closeRequested()
{
    // Set before the window closes, so that code resuming after the close already sees it. Nothing
    // in this class sets it back to false.
    Cancelled = true;
    closeWindow();
}
