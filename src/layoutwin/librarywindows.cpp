#include "layoutwin/librarywindows.h"

#include "app/state/runstate.h"
#include "app/state/enginestate.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "ui/common/ButtonBox.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

namespace {

QPointer<openLabel> g_library;
QPointer<impexpLabels> g_impexp;

QString selectedText(QListWidget *list)
{
    QListWidgetItem *item = list ? list->currentItem() : nullptr;
    return item ? item->text() : QString();
}

// The one open window of a kind, or a new one shown with its groups and
// the first group ("Main") selected.
template <class W> W *sharedWindow(QPointer<W> &slot, int groupsTarget)
{
    if (!slot) {
        W *w = new W;
        slot = w;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        parselabels::readlayoutsfolders(groupsTarget);
        if (w->groupsLst()->count() > 0)
            w->groupsLst()->setCurrentRow(0);
    }
    return slot;
}

void fillGroups(QListWidget *list)
{
    list->clear();
    list->addItems(parselabels::groupNames());
}

} // namespace

openLabel::openLabel(QWidget *parent) : CommonWindow(parent)
{
    setObjectName(QStringLiteral("openLabel"));
    setWindowTitle(QStringLiteral("Layouts"));
    resize(520, 400);

    m_groups = new QListWidget(this);
    m_groups->setObjectName(QStringLiteral("groupsLst"));
    m_groups->setGeometry(12, 44, 170, 310);
    m_groups->setSelectionMode(QAbstractItemView::SingleSelection);

    m_layouts = new QTableWidget(0, 2, this);
    m_layouts->setObjectName(QStringLiteral("layoutLst"));
    m_layouts->setGeometry(194, 44, 314, 310);
    m_layouts->horizontalHeader()->hide();
    m_layouts->verticalHeader()->hide();
    m_layouts->horizontalHeader()->setStretchLastSection(false);
    m_layouts->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_layouts->setColumnHidden(1, true); // the hit's folder: kept, not seen
    m_layouts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_layouts->setSelectionMode(QAbstractItemView::SingleSelection);
    m_layouts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_layouts->setDragEnabled(true);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("labelsearch"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setGeometry(194, 12, 230, 24);
    m_searchButton = addButton("Canvas2", QStringLiteral("Search"), QRect(432, 12, 76, 24));
    m_open = addButton("openBtn", QStringLiteral("Open"), QRect(432, 364, 76, 24));

    connect(m_groups, &QListWidget::currentRowChanged, this, [this] { groupsLst_Change(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { runSearch(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { labelsearch_TextChange(); });
    connect(m_searchButton, &ButtonBox::Action, this, [this] { runSearch(); });
    connect(m_open, &ButtonBox::Action, this, [this] { openBtn_Action(); });
}

openLabel *openLabel::instance() { return sharedWindow(g_library, 0); }

bool openLabel::isOpen() { return !g_library.isNull(); }

void openLabel::groupsLst_Change()
{
    parselabels::labelfolder = selectedText(m_groups);
    if (m_groups->currentRow() >= 0)
        parselabels::readlayoutsnew(1, 0);
    init::layoutindex = m_groups->currentRow();
    if (m_layouts->rowCount() > 0)
        m_layouts->selectRow(0);
}

void openLabel::runSearch()
{
    hasSearched = true;
    const auto hits = parselabels::findlabels(m_search->text());
    if (!hits)
        return; // nothing to change
    m_layouts->setRowCount(0);
    for (const auto &h : *hits) {
        const int r = m_layouts->rowCount();
        m_layouts->insertRow(r);
        m_layouts->setItem(r, 0, new QTableWidgetItem(h.first));
        m_layouts->setItem(r, 1, new QTableWidgetItem(h.second));
    }
    m_layouts->clearSelection();
}

void openLabel::labelsearch_TextChange()
{
    if (!m_search->text().isEmpty())
        return;
    if (m_groups->currentRow() >= 0)
        parselabels::readlayoutsnew(1, 0);
    if (m_layouts->rowCount() > 0)
        m_layouts->selectRow(0);
    hasSearched = false;
}

void openLabel::openBtn_Action()
{
    const int r = m_layouts->currentRow();
    if (r < 0 || !m_layouts->item(r, 0))
        return;
    const QString name = m_layouts->item(r, 0)->text();
    const QString folder = m_layouts->item(r, 1) ? m_layouts->item(r, 1)->text() : QString();
    if (hasSearched && folder != QLatin1String("LabelTemplates"))
        parselabels::labelfolder = folder;
    // A layout opened from a window starts without a chosen data file.
    parselabels::iscsv = 0;
    parselabels::csvopen = 0;
    parselabels::gdbstr.clear();
    parselabels::serialflag = false;
    const QString path = QDir(parselabels::groupFolder(parselabels::labelfolder)).filePath(name);
    parselabels::SetLabelLayoutName(nullptr, path);
    parselabels::loadtemplate(parselabels::labellayoutname, false);
    parselabels::cfield = parselabels::cfield2 = parselabels::selection = -1;
    closeWindow();
}

impexpLabels::impexpLabels(QWidget *parent) : CommonWindow(parent)
{
    setObjectName(QStringLiteral("impexpLabels"));
    setWindowTitle(QStringLiteral("Import/Export"));
    resize(420, 360);
    m_groups = new QListWidget(this);
    m_groups->setObjectName(QStringLiteral("groupsLst"));
    m_groups->setGeometry(12, 12, 190, 290);
    m_layouts = new QListWidget(this);
    m_layouts->setObjectName(QStringLiteral("layoutLst"));
    m_layouts->setGeometry(218, 12, 190, 290);
    ButtonBox *single = addButton("importBtn", QStringLiteral("Import Single Layout"), QRect(12, 318, 190, 26));
    ButtonBox *many = addButton("importFolderBtn", QStringLiteral("Import Multiple Layouts"), QRect(218, 318, 190, 26));
    connect(m_groups, &QListWidget::currentRowChanged, this, [this] { groupsLst_Change(); });
    connect(single, &ButtonBox::Action, this, [this] { import(0); });
    connect(many, &ButtonBox::Action, this, [this] { import(1); });
}

impexpLabels *impexpLabels::instance() { return sharedWindow(g_impexp, 3); }

bool impexpLabels::isOpen() { return !g_impexp.isNull(); }

void impexpLabels::groupsLst_Change()
{
    parselabels::labelfolder = selectedText(m_groups);
    if (m_groups->currentRow() >= 0)
        parselabels::readlayoutsnew(1, 8);
    init::layoutindex = m_groups->currentRow();
    if (m_layouts->count() > 0)
        m_layouts->setCurrentRow(0);
}

void impexpLabels::import(int mode)
{
    MainMod::importLabel(QString(), mode, selectedText(m_groups));
    if (g_impexp && m_groups->count() > 0)
        m_groups->setCurrentRow(0);
}

namespace parselabels {

void readlayoutsfolders(int target)
{
    if (target == 0)
        fillGroups(openLabel::instance()->groupsLst());
    else if (target == 3)
        fillGroups(impexpLabels::instance()->groupsLst());
    // The main window's group menu is filled by the main window itself.
}

void readlayoutsnew(int requester, int target)
{
    (void)requester;
    if (target != 0 && target != 8)
        return; // the main window's layout menu
    QListWidget *groups = target == 0 ? openLabel::instance()->groupsLst() : impexpLabels::instance()->groupsLst();
    const QStringList names = layoutNames(selectedText(groups));
    if (target == 0) {
        QTableWidget *list = openLabel::instance()->layoutLst();
        list->setRowCount(0);
        for (const QString &n : names) {
            const int r = list->rowCount();
            list->insertRow(r);
            list->setItem(r, 0, new QTableWidgetItem(n));
        }
    } else {
        QListWidget *list = impexpLabels::instance()->layoutLst();
        list->clear();
        list->addItems(names);
    }
    const QString folder = groupFolder(labelfolder);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        lpath2 = QDir(folder).absolutePath() + QLatin1Char('/');
    if (target == 8 && g_library)
        g_library->closeWindow();
}

namespace {
// The layout library's layout list and the import/export window's groups.
class LibraryWindowLists : public LayoutListWindows {
public:
    void layoutListChanged(bool hide) override
    {
        readlayoutsnew(1, 0);
        if (hide)
            openLabel::instance()->hide();
    }
    void importGroupsChanged() override { readlayoutsfolders(3); }
};
} // namespace

void linkLibraryWindows()
{
    static LibraryWindowLists lists;
    layoutlistwindows().install(&lists);
}

} // namespace parselabels
