#include "layoutwin/librarywindows.h"

#include "state/runstate.h"
#include "state/enginestate.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {

using layoutwin::fillRows;
using layoutwin::selectFirst;
using tablewin::control;
using tablewin::LayoutTable;

QPointer<openLabel> g_library;
QPointer<impexpLabels> g_impexp;

QString selectedText(kinds::Listbox *list)
{
    const int row = list ? list->listIndex() : -1;
    return row >= 0 ? list->Cell(row, 0) : QString();
}

// The one open window of a kind, or a new one shown with its groups and
// the first group ("Main") selected.
template <class W> W *sharedWindow(QPointer<W> &slot, int groupsTarget)
{
    if (slot)
        return slot;
    W *w = layoutwin::sharedInstance(slot);
    w->show();
    parselabels::readlayoutsfolders(groupsTarget);
    selectFirst(w->groupsLst());
    return w;
}

tablewin::ControlRecord listBox(const char *name, int x, int y, int w, int h)
{
    return control(QStringLiteral("Listbox"), QString::fromLatin1(name))
        .at(x, y, w, h)
        .set(QStringLiteral("DefaultRowHeight"), 20);
}

tablewin::ControlRecord button(const char *name, const char *caption, int x, int y, int w)
{
    return control(QStringLiteral("ButtonBox"), QString::fromLatin1(name))
        .at(x, y, w, 28)
        .set(QStringLiteral("text"), QString::fromLatin1(caption));
}

} // namespace

LayoutGroupsWindow::LayoutGroupsWindow(const QString &name, const QString &title, const QSize &size,
                                       int layoutsTarget, QWidget *parent)
    : Tabled(name, size, parent), m_layoutsTarget(layoutsTarget)
{
    fixTitled(title);
}

void LayoutGroupsWindow::buildWithLists(const LayoutTable &table)
{
    build(table);
    m_groups = single<kinds::Listbox>(QStringLiteral("groupsLst"));
    m_layouts = single<kinds::Listbox>(QStringLiteral("layoutLst"));
    connect(m_groups, &kinds::Listbox::Change, this, [this] { groupsLst_Change(); });
}

void LayoutGroupsWindow::groupsLst_Change()
{
    parselabels::labelfolder = selectedText(m_groups);
    init::layoutindex = m_groups->listIndex();
    relistLayouts();
}

void LayoutGroupsWindow::relistLayouts()
{
    if (m_groups->listIndex() >= 0)
        parselabels::readlayoutsnew(1, m_layoutsTarget);
    selectFirst(m_layouts);
}

openLabel::openLabel(QWidget *parent)
    : LayoutGroupsWindow(QStringLiteral("openLabel"), QStringLiteral("Open Label"), QSize(600, 346), 0, parent)
{
    buildWithLists(LayoutTable{
        listBox("groupsLst", 12, 44, 180, 250),
        control(QStringLiteral("TextField"), QStringLiteral("labelsearch"))
            .at(204, 12, 356, 22)
            .set(QStringLiteral("CueText"), QStringLiteral("Search")),
        // The search button: the magnifier, no caption.
        control(QStringLiteral("ButtonBox"), QStringLiteral("Canvas2"))
            .image(QStringLiteral("Viduriv"))
            .at(567, 13, 21, 20)
            .set(QStringLiteral("text"), QString())
            .set(QStringLiteral("hasImage"), true)
            .set(QStringLiteral("hasBackColour"), false),
        // The folder of a search hit stays in a second column of no width.
        listBox("layoutLst", 204, 44, 384, 250)
            .set(QStringLiteral("ColumnCount"), 2)
            .set(QStringLiteral("ColumnWidths"), QStringLiteral("100%")),
        button("cancelBtn", "Cancel", 398, 306, 90),
        button("openBtn", "Open", 498, 306, 90),
    });
    m_search = single<kinds::TextField>(QStringLiteral("labelsearch"));
    m_searchButton = single<ButtonBox>(QStringLiteral("Canvas2"));
    m_open = single<ButtonBox>(QStringLiteral("openBtn"));
    layoutLst()->setColumnHidden(1, true);
    layoutLst()->setDragEnabled(true);

    connect(m_search, &QLineEdit::returnPressed, this, [this] { runSearch(); });
    connect(m_search, &kinds::TextField::TextChange, this, [this] { labelsearch_TextChange(); });
    connect(m_searchButton, &ButtonBox::Action, this, [this] { runSearch(); });
    connect(m_open, &ButtonBox::Action, this, [this] { openBtn_Action(); });
    connect(single<ButtonBox>(QStringLiteral("cancelBtn")), &ButtonBox::Action, this, [this] { closeWindow(); });
}

openLabel *openLabel::instance() { return sharedWindow(g_library, 0); }

bool openLabel::isOpen() { return !g_library.isNull(); }

void openLabel::runSearch()
{
    hasSearched = true;
    const auto hits = parselabels::findlabels(m_search->text());
    if (!hits)
        return; // nothing to change
    const QSignalBlocker quiet(layoutLst());
    layoutLst()->DeleteAllRows();
    for (const auto &h : *hits)
        layoutLst()->AddRow(QStringList{h.first, h.second});
    layoutLst()->clearSelection();
}

void openLabel::labelsearch_TextChange()
{
    if (!m_search->text().isEmpty())
        return;
    relistLayouts();
    hasSearched = false;
}

void openLabel::openBtn_Action()
{
    const int r = layoutLst()->listIndex();
    if (r < 0 || r >= layoutLst()->ListCount())
        return;
    const QString name = layoutLst()->Cell(r, 0);
    const QString folder = layoutLst()->Cell(r, 1);
    if (hasSearched && folder != QLatin1String("LabelTemplates"))
        parselabels::labelfolder = folder;
    // The name is looked up in the folder of the group it was listed in
    // (a search hit may lie in another group than the one selected).
    const QString groupPath = parselabels::groupFolder(parselabels::labelfolder);
    if (!groupPath.isEmpty())
        parselabels::lpath2 = QDir(groupPath).absolutePath() + QLatin1Char('/');
    // A layout opened from a window starts without a chosen data file.
    parselabels::document().source.iscsv = 0;
    parselabels::document().source.csvopen = 0;
    parselabels::document().source.gdbstr.clear();
    parselabels::labelCount.serialflag = false;
    libraryopen()->openLayout(name);
    closeWindow();
}

namespace {
// Without the main window: the layout becomes current and nothing is
// selected.
class LoadInPlace : public LibraryOpen {
public:
    void openLayout(const QString &name) override
    {
        parselabels::SetLabelLayoutName(nullptr, parselabels::lpath2 + name);
        parselabels::loadtemplate(parselabels::document().file.labellayoutname, false);
        parselabels::editor().cfield = parselabels::editor().cfield2 = parselabels::editor().selection = -1;
    }
};
} // namespace

wiring::Slot<LibraryOpen> &libraryopen() { return wiring::slotOf<LibraryOpen, LoadInPlace, "LibraryOpen">(); }

impexpLabels::impexpLabels(QWidget *parent)
    : LayoutGroupsWindow(QStringLiteral("impexpLabels"), QStringLiteral("Import/Export"), QSize(420, 398), 8, parent)
{
    buildWithLists(LayoutTable{
        listBox("groupsLst", 12, 12, 190, 290),
        listBox("layoutLst", 218, 12, 190, 290),
        button("importBtn", "Import Single Layout", 12, 318, 190),
        button("importFolderBtn", "Import Multiple Layouts", 218, 318, 190),
        button("closeBtn", "Close", 318, 358, 90),
    });
    connect(single<ButtonBox>(QStringLiteral("closeBtn")), &ButtonBox::Action, this, [this] { closeWindow(); });
    connect(single<ButtonBox>(QStringLiteral("importBtn")), &ButtonBox::Action, this, [this] { import(0); });
    connect(single<ButtonBox>(QStringLiteral("importFolderBtn")), &ButtonBox::Action, this, [this] { import(1); });
}

impexpLabels *impexpLabels::instance() { return sharedWindow(g_impexp, 3); }

bool impexpLabels::isOpen() { return !g_impexp.isNull(); }

void impexpLabels::import(int mode)
{
    MainMod::importLabel(QString(), mode, selectedText(groupsLst()));
    if (g_impexp)
        selectFirst(groupsLst());
}

namespace parselabels {

void readlayoutsfolders(int target)
{
    if (target == 0)
        fillRows(openLabel::instance()->groupsLst(), groupNames());
    else if (target == 3)
        fillRows(impexpLabels::instance()->groupsLst(), groupNames());
    // The main window's group menu is filled by the main window itself.
}

void readlayoutsnew(int requester, int target)
{
    (void)requester;
    if (target != 0 && target != 8)
        return; // the main window's layout menu
    kinds::Listbox *groups = target == 0 ? openLabel::instance()->groupsLst() : impexpLabels::instance()->groupsLst();
    fillRows(target == 0 ? openLabel::instance()->layoutLst() : impexpLabels::instance()->layoutLst(),
             layoutNames(selectedText(groups)));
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
