// The record list page's owner (see recordlistpage.h).
#include "app/recordlistpage.h"

#include "app/App.h"
#include "app/menucommands.h"
#include "app/state/runstate.h"
#include "app/state/wordforms.h"
#include "db/databaseutils.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/rtf.h"
#include "personality/fieldlists.h"
#include "personality/personalitylinks.h"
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
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenu>

#include <QPointer>
#include <QRegularExpression>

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

// The current list layout's columns, when each element of its "Body"
// section names one field of the rows ("[itemfield7]"): the field's place
// among the row's columns, in element order (at most 30), with the layout's
// headings. Empty when the layout has no such body.
struct LayoutColumns {
    QList<int> at;
    QStringList headings;
};
LayoutColumns layoutColumns(const QStringList &names)
{
    LayoutColumns out;
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout();
    if (!layout || layout->filepath != parselabels::labellayoutname || !layout->HasSection(QStringLiteral("Body")))
        return {};
    for (const auto &item : layout->Section(QStringLiteral("Body"))->items) {
        if (out.at.size() == 30)
            break;
        const QString field = rtf::plainText(item->data).remove(QLatin1Char('[')).remove(QLatin1Char(']')).trimmed();
        const int column = static_cast<int>(names.indexOf(QRegularExpression(
            QLatin1Char('^') + QRegularExpression::escape(field) + QLatin1Char('$'),
            QRegularExpression::CaseInsensitiveOption)));
        if (field.isEmpty() || column < 0)
            return {};
        out.at << column;
        out.headings << layout->headings.value(out.headings.size(), field);
    }
    return out;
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
        // The list layout's body gives the columns; without one the list
        // shows the selection's first columns.
        const LayoutColumns fromLayout = layoutColumns(names);
        m_at = fromLayout.at;
        if (m_at.isEmpty())
            for (int c = 0; c < qMin(kListColumns, static_cast<int>(names.size())); ++c)
                m_at << c;
        m_columns = static_cast<int>(m_at.size());
        list->setColumnCount(m_columns);
        QStringList headings = fromLayout.headings;
        for (int c = static_cast<int>(headings.size()); c < m_columns; ++c)
            headings << names.value(m_at.at(c));
        list->setHorizontalHeaderLabels(headings);
        list->setSortedColumn(-1);
        m_listing = rows;
        // The rows known so far: a list longer than the first window learns
        // its length in rowsCounted.
        list->Reset(rows->rowsKnown(), 0, true);
        return true;
    }

    void rowsCounted(const std::shared_ptr<listrun::RecordRows> &rows) override
    {
        if (rows != m_listing || !m_rows || !m_list)
            return;
        // A sort made meanwhile reads the same selection in its own order.
        m_rows->adoptCount(rows->count());
        m_list->Reset(m_rows->rowsKnown(), m_list->ScrollPosition(), true, m_list->SelectedRows());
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
            m_list->setCell(dataRow, c, cells.value(m_at.value(c, -1)));
    }

    bool KeyDown(const QString &key) override
    {
        // Backspace and Delete start the group delete of the selected rows
        // (the list command 6, which commits a shown record first).
        if (key == QString(QChar(8)) || key == QString(QChar(127))) {
            app::menuparts()->buttonitems(6);
            return true;
        }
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
        const QString field = names.value(m_at.value(column, -1));
        const QString order = field.isEmpty() ? QString()
                                              : listrun::sortClause(field, numericColumn(field),
                                                                    m_list->ColumnSortDirection(column) == -1, server);
        parselabels::zOrderBy = order;
        m_rows = std::make_shared<listrun::RecordRows>(*m_rows, order);
        m_list->Reset(m_rows->rowsKnown(), 0, true);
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
        datastore::dbitemgoto(id, tableOf(listrun::idPrefixOf(m_rows->selection().sql)), 0);
    }

    std::shared_ptr<listrun::RecordRows> m_rows;
    // The rows as the list print gave them (m_rows is them or their sort).
    std::shared_ptr<listrun::RecordRows> m_listing;
    QPointer<LB_DataOnDemand> m_list;
    QPointer<QScrollBar> m_bar;
    // The row's column shown in each list column.
    QList<int> m_at;
    int m_columns = 0;
};

} // namespace

void exportCSV(const QString &separator)
{
    mainwin::main &w = mainwin::instance();
    auto showItemList = [] {
        app::menuparts()->dobuttons(3);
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

void newFromList()
{
    mainwin::main &w = mainwin::instance();
    const QString title = w.repTitleLbl() ? w.repTitleLbl()->text().toLower() : QString();
    // The first kind whose word the list's title holds; the page shows
    // before the new record is started on it.
    const struct {
        QString word;
        int page, command;
    } kinds[] = {{init::data1title, 4, 4}, {init::data2title, 5, 6}, {init::data3title, 7, 13}};
    for (const auto &k : kinds) {
        if (k.word.isEmpty() || !title.contains(k.word.toLower()))
            continue;
        w.TabPanel1()->setValue(k.page);
        app::menuparts()->dobuttons(k.command);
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

void commitCriteria()
{
    // Never a list run inside another.
    if (parselabels::indraw)
        return;
    mainwin::main &w = mainwin::instance();
    if (w.TabPanel1()->value() != 3) {
        redrawLabel();
        return;
    }
    w.ListBox1()->DeleteAllRows();
    // The layout's query is bound again, so its criteria codes take the
    // values now typed; they stay bound values.
    parselabels::rebindlayoutquery();
    QString query;
    parselabels::printlabel(nullptr, query, -3, 0, 0);
}

void installRecordListHandlers(mainwin::main &w)
{
    if (ButtonBox *newButton = w.listNewBtn())
        QObject::connect(newButton, &ButtonBox::Action, newButton, [] { newFromList(); });
    for (const auto &pair : kPairs) {
        kinds::Label *caption = w.startlabel(pair.caption);
        kinds::TextField *field = w.labstart(pair.field);
        if (!field)
            continue;
        if (caption) {
            QObject::connect(caption, &kinds::Label::MouseDown, caption, [](int, int, bool *accept) {
                if (accept)
                    *accept = true;
            });
            QObject::connect(caption, &kinds::Label::MouseUp, caption, [field](int, int) {
                editValue(field);
                redrawLabel();
            });
        }
        // Return, Tab or Enter commits the value; the key still reaches the
        // field.
        QObject::connect(field, &kinds::TextField::KeyDown, field, [](const QString &key, bool *) {
            if (key == QString(QChar(13)) || key == QString(QChar(9)) || key == QString(QChar(3)))
                commitCriteria();
        });
        // A second press within 20 ticks of the last opens the text dialog.
        QObject::connect(field, &kinds::TextField::MouseDown, field, [field](int, int, bool *handled) {
            static qint64 last = 0;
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
