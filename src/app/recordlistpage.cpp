// The record list page's owner (see recordlistpage.h).
#include "app/recordlistpage.h"

#include "app/App.h"
#include "app/menucommands.h"
#include "app/state/runstate.h"
#include "db/databaseutils.h"
#include "mainwindow/kinds.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/mainwindow.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "records/recordrows.h"
#include "ui/common/ButtonBox.h"
#include "ui/common/Options.h"
#include "ui/common/printchoices.h"
#include "ui/uiservice.h"

#include <QCursor>
#include <QFileDialog>
#include <QMenu>

#include <QPointer>

namespace app {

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

class Page final : public listrun::RecordListPage, public LB_DataOnDemand::Owner {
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
        const QStringList names = rows->columnNames();
        m_columns = qMin(kListColumns, static_cast<int>(names.size()));
        list->setColumnCount(m_columns);
        list->setHorizontalHeaderLabels(names.mid(0, m_columns));
        list->setSortedColumn(-1);
        list->Reset(rows->count(), 0, true);
        return true;
    }

    void Open(QScrollBar *&bar) override
    {
        bar = mainwin::instance().ScrollBar4();
        if (bar && bar != m_bar) {
            m_bar = bar;
            QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int v) {
                if (m_list)
                    m_list->setScrollPosition(v);
            });
        }
    }

    void RequestRowData(int dataRow) override
    {
        const QStringList cells = m_rows ? m_rows->row(dataRow) : QStringList();
        for (int c = 0; c < m_columns; ++c)
            m_list->setCell(dataRow, c, cells.value(c));
    }

    bool KeyDown(const QString &key) override
    {
        if (key != QString(QChar(13)) && key != QString(QChar(3)))
            return false;
        openSelected();
        return true;
    }

    void DoubleClick(int, int) override { openSelected(); }

    // The page sorts: the rows are read again in the column's order, so the
    // sort runs once in the database, not once per window.
    bool SortColumn(int column) override
    {
        if (!m_rows || !m_list)
            return true;
        const QStringList names = m_rows->columnNames();
        const int server = m_rows->database() ? m_rows->database()->serverType() : datastore::server;
        const QString order = column >= 0 && column < names.size()
                                  ? listrun::sortClause(names.at(column), false,
                                                        m_list->ColumnSortDirection(column) == -1, server)
                                  : QString();
        parselabels::zOrderBy = order;
        m_rows = std::make_shared<listrun::RecordRows>(m_rows->database(), m_rows->selection(), order);
        m_list->Reset(m_rows->count(), 0, true);
        return true;
    }

private:
    // Opens the record of the selected row: the row as shown, wherever the
    // list is scrolled and however it is sorted.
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
        datastore::dbitemgoto(id, tableOf(listrun::idPrefixOf(m_rows->selection())), 0);
    }

    std::shared_ptr<listrun::RecordRows> m_rows;
    QPointer<LB_DataOnDemand> m_list;
    QPointer<QScrollBar> m_bar;
    int m_columns = 0;
};

} // namespace

void exportCSV(const QString &separator)
{
    mainwin::main &w = mainwin::instance();
    auto showItemList = [] {
        if (commandlinks().dobuttons)
            commandlinks().dobuttons(3);
    };
    if (parselabels::labellayoutname.isEmpty()) {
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
    chooser.setLoadType(0);
    chooser.showModalWithin(&w);
    if (chooser.Cancelled) {
        showItemList();
        return;
    }
    // The list's columns stand for the layout's headings until the list
    // layouts are read.
    const QStringList names = rows->columnNames();
    const QStringList headings = names.mid(0, kListColumns);
    const QString text = listrun::exportText(*rows, headings, static_cast<int>(headings.size()),
                                             separator.isEmpty() ? QChar(',') : separator.at(0),
                                             parselabels::exportColumns, parselabels::exportHeadings);
    chooser.closeWindow();

    const bool csv = separator == QLatin1String(",");
    QFileDialog dialog(&w, csv ? QStringLiteral("Export to CSV") : QStringLiteral("Export to TSV"));
    dialog.setObjectName(QStringLiteral("exportSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setLabelText(QFileDialog::FileName, csv ? QStringLiteral("Save As CSV") : QStringLiteral("Save As TSV"));
    dialog.setNameFilter(csv ? QStringLiteral("CSV File (*.csv)") : QStringLiteral("TSV File (*.tsv)"));
    dialog.setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("tsv"));
    dialog.selectFile(App::Name + QStringLiteral(" export"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        listrun::writeExport(dialog.selectedFiles().first(), text);
    showItemList();
}

void installRecordListHandlers(mainwin::main &w)
{
    ButtonBox *button = w.listExportBtn();
    if (!button)
        return;
    QObject::connect(button, &ButtonBox::Action, button, [] {
        QMenu menu;
        QAction *csv = menu.addAction(QStringLiteral("CSV (comma seperated values)"));
        QAction *tsv = menu.addAction(QStringLiteral("TSV (tab seperated values)"));
        QAction *chosen = menu.exec(QCursor::pos());
        if (chosen == csv)
            exportCSV(QStringLiteral(","));
        else if (chosen == tsv)
            exportCSV(QStringLiteral("\t"));
    });
}

void installRecordListPage()
{
    // Lives for the whole run (never destroyed, like the rows it holds).
    static Page *page = new Page;
    listrun::setRecordListPage(page);
}

} // namespace app
