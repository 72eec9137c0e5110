#include "layoutwin/librarywindows.h"

#include "app/state/runstate.h"
#include "app/state/enginestate.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "ui/common/ButtonBox.h"
#include "ui/table/kinds.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {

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
    if (!slot) {
        W *w = new W;
        slot = w;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        parselabels::readlayoutsfolders(groupsTarget);
        if (w->groupsLst()->ListCount() > 0)
            w->groupsLst()->setListIndex(0);
    }
    return slot;
}

void fillRows(kinds::Listbox *list, const QStringList &names)
{
    const QSignalBlocker quiet(list);
    list->DeleteAllRows();
    for (const QString &n : names)
        list->AddRow(n);
}

tablewin::ControlRecord button(const char *name, const char *caption, int x, int y, int w)
{
    return control(QStringLiteral("ButtonBox"), QString::fromLatin1(name))
        .at(x, y, w, 28)
        .set(QStringLiteral("text"), QString::fromLatin1(caption));
}

} // namespace

openLabel::openLabel(QWidget *parent) : CommonWindow(parent), TableWindow(QStringLiteral("openLabel"), QSize(600, 346))
{
    setObjectName(QStringLiteral("openLabel"));
    setWindowTitle(QStringLiteral("Open Label"));
    setFixedSize(600, 346);
    build(LayoutTable{
        control(QStringLiteral("Listbox"), QStringLiteral("groupsLst"))
            .at(12, 44, 180, 250)
            .set(QStringLiteral("DefaultRowHeight"), 20),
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
        control(QStringLiteral("Listbox"), QStringLiteral("layoutLst"))
            .at(204, 44, 384, 250)
            .set(QStringLiteral("ColumnCount"), 2)
            .set(QStringLiteral("ColumnWidths"), QStringLiteral("100%"))
            .set(QStringLiteral("DefaultRowHeight"), 20),
        button("openBtn", "Open", 498, 306, 90),
    });
    m_groups = single<kinds::Listbox>(QStringLiteral("groupsLst"));
    m_layouts = single<kinds::Listbox>(QStringLiteral("layoutLst"));
    m_search = single<kinds::TextField>(QStringLiteral("labelsearch"));
    m_searchButton = single<ButtonBox>(QStringLiteral("Canvas2"));
    m_open = single<ButtonBox>(QStringLiteral("openBtn"));
    m_layouts->setColumnHidden(1, true);
    m_layouts->setDragEnabled(true);

    connect(m_groups, &kinds::Listbox::Change, this, [this] { groupsLst_Change(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { runSearch(); });
    connect(m_search, &kinds::TextField::TextChange, this, [this] { labelsearch_TextChange(); });
    connect(m_searchButton, &ButtonBox::Action, this, [this] { runSearch(); });
    connect(m_open, &ButtonBox::Action, this, [this] { openBtn_Action(); });
}

openLabel *openLabel::instance() { return sharedWindow(g_library, 0); }

bool openLabel::isOpen() { return !g_library.isNull(); }

void openLabel::groupsLst_Change()
{
    parselabels::labelfolder = selectedText(m_groups);
    if (m_groups->listIndex() >= 0)
        parselabels::readlayoutsnew(1, 0);
    init::layoutindex = m_groups->listIndex();
    if (m_layouts->ListCount() > 0)
        m_layouts->setListIndex(0);
}

void openLabel::runSearch()
{
    hasSearched = true;
    const auto hits = parselabels::findlabels(m_search->text());
    if (!hits)
        return; // nothing to change
    const QSignalBlocker quiet(m_layouts);
    m_layouts->DeleteAllRows();
    for (const auto &h : *hits)
        m_layouts->AddRow(QStringList{h.first, h.second});
    m_layouts->clearSelection();
}

void openLabel::labelsearch_TextChange()
{
    if (!m_search->text().isEmpty())
        return;
    if (m_groups->listIndex() >= 0)
        parselabels::readlayoutsnew(1, 0);
    if (m_layouts->ListCount() > 0)
        m_layouts->setListIndex(0);
    hasSearched = false;
}

void openLabel::openBtn_Action()
{
    const int r = m_layouts->listIndex();
    if (r < 0 || r >= m_layouts->ListCount())
        return;
    const QString name = m_layouts->Cell(r, 0);
    const QString folder = m_layouts->Cell(r, 1);
    if (hasSearched && folder != QLatin1String("LabelTemplates"))
        parselabels::labelfolder = folder;
    // The name is looked up in the folder of the group it was listed in
    // (a search hit may lie in another group than the one selected).
    const QString groupPath = parselabels::groupFolder(parselabels::labelfolder);
    if (!groupPath.isEmpty())
        parselabels::lpath2 = QDir(groupPath).absolutePath() + QLatin1Char('/');
    // A layout opened from a window starts without a chosen data file.
    parselabels::iscsv = 0;
    parselabels::csvopen = 0;
    parselabels::gdbstr.clear();
    parselabels::serialflag = false;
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
        parselabels::loadtemplate(parselabels::labellayoutname, false);
        parselabels::cfield = parselabels::cfield2 = parselabels::selection = -1;
    }
};
const bool kRegistered = (libraryopen(), true);
} // namespace

wiring::Slot<LibraryOpen> &libraryopen() { return wiring::slotOf<LibraryOpen, LoadInPlace>("LibraryOpen"); }

impexpLabels::impexpLabels(QWidget *parent)
    : CommonWindow(parent), TableWindow(QStringLiteral("impexpLabels"), QSize(420, 360))
{
    setObjectName(QStringLiteral("impexpLabels"));
    setWindowTitle(QStringLiteral("Import/Export"));
    setFixedSize(420, 360);
    build(LayoutTable{
        control(QStringLiteral("Listbox"), QStringLiteral("groupsLst"))
            .at(12, 12, 190, 290)
            .set(QStringLiteral("DefaultRowHeight"), 20),
        control(QStringLiteral("Listbox"), QStringLiteral("layoutLst"))
            .at(218, 12, 190, 290)
            .set(QStringLiteral("DefaultRowHeight"), 20),
        button("importBtn", "Import Single Layout", 12, 318, 190),
        button("importFolderBtn", "Import Multiple Layouts", 218, 318, 190),
    });
    m_groups = single<kinds::Listbox>(QStringLiteral("groupsLst"));
    m_layouts = single<kinds::Listbox>(QStringLiteral("layoutLst"));
    connect(m_groups, &kinds::Listbox::Change, this, [this] { groupsLst_Change(); });
    connect(single<ButtonBox>(QStringLiteral("importBtn")), &ButtonBox::Action, this, [this] { import(0); });
    connect(single<ButtonBox>(QStringLiteral("importFolderBtn")), &ButtonBox::Action, this, [this] { import(1); });
}

impexpLabels *impexpLabels::instance() { return sharedWindow(g_impexp, 3); }

bool impexpLabels::isOpen() { return !g_impexp.isNull(); }

void impexpLabels::groupsLst_Change()
{
    parselabels::labelfolder = selectedText(m_groups);
    if (m_groups->listIndex() >= 0)
        parselabels::readlayoutsnew(1, 8);
    init::layoutindex = m_groups->listIndex();
    if (m_layouts->ListCount() > 0)
        m_layouts->setListIndex(0);
}

void impexpLabels::import(int mode)
{
    MainMod::importLabel(QString(), mode, selectedText(m_groups));
    if (g_impexp && m_groups->ListCount() > 0)
        m_groups->setListIndex(0);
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
