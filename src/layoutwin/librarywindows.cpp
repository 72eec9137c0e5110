#include "layoutwin/librarywindows.h"
#include "layoutwin/newlayoutwizard.h"

#include "layoutwin/layoutprompts.h"
#include "state/runstate.h"
#include "state/enginestate.h"
#include "layout/layoutfiles.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/commondialogs.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QColor>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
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
// the first group ("Main") selected. It is a sheet over the main window,
// also when a part other than its menu entry makes it (an import handed
// over by the desktop refreshing its lists); it stands alone only where
// there is no main window.
template <class W, class... Args> W *sharedWindow(QPointer<W> &slot, int groupsTarget, Args &&...args)
{
    if (slot)
        return slot;
    W *w = layoutwin::sharedInstance(slot, std::forward<Args>(args)...);
    if (QWidget *main = commondialogs::mainWindow())
        w->showWithin(main);
    else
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

// A small picture button of the groups' and layouts' rows.
tablewin::ControlRecord pictureButton(const char *name, const char *picture, int x, int y, int w)
{
    return control(QStringLiteral("ButtonBox"), QString::fromLatin1(name))
        .image(QString::fromLatin1(picture))
        .at(x, y, w, 22)
        .set(QStringLiteral("text"), QString())
        .set(QStringLiteral("hasImage"), true);
}

// The add-group row at (x, y): the name field and its cancel and add
// buttons, hidden until a group is being added.
tablewin::LayoutTable addGroupRow(int x, int y, const char *cue)
{
    return {control(QStringLiteral("TextField"), QStringLiteral("groupNameTxt"))
                .at(x, y, 215, 22)
                .set(QStringLiteral("CueText"), QString::fromLatin1(cue))
                .hidden()
                .disabled(),
            pictureButton("cancelAddGroup", "cross", x + 214, y, 25).hidden().disabled(),
            pictureButton("addGroup", "check", x + 238, y, 25).hidden().disabled()};
}

tablewin::ControlRecord heading(const char *name, const char *text, int x, int y, int w)
{
    return control(QStringLiteral("Label"), QString::fromLatin1(name))
        .at(x, y, w, 20)
        .set(QStringLiteral("Text"), QString::fromLatin1(text))
        .set(QStringLiteral("Bold"), true);
}

tablewin::ControlRecord titleBar(const char *title, int w, int h)
{
    return control(QStringLiteral("navInfoBar"), QStringLiteral("titleBar"))
        .at(0, 0, w, h)
        .set(QStringLiteral("title"), QString::fromLatin1(title))
        .set(QStringLiteral("colour"), QColor(23, 116, 214))
        .set(QStringLiteral("textColor"), QColor(Qt::white))
        .set(QStringLiteral("textSize"), 18);
}

// What a drag of the library's layout list carries: the layout's name and
// its group, one a line.
const QLatin1String kLayoutDrag("application/x-halvexpro-layout");

void report(const layoutfiles::Outcome &o)
{
    if (!o.ok)
        ui::msgbox(o.error);
}

// Asks before a file of that name in folder is replaced.
bool mayReplace(const QString &folder, const QString &name, QWidget *parent)
{
    return layoutfiles::existingEntry(folder, name).isEmpty() ||
           ui::askYesNo(QStringLiteral("A label or layout with this name already exists. Do you wish to overwrite the "
                                       "existing label/layout."),
                        QStringLiteral("Overwrite Existing Label/Layout?"), parent);
}

int groupRowOf(const QString &group)
{
    const QStringList groups = parselabels::groupNames();
    for (int i = 0; i < groups.size(); ++i)
        if (groups[i].compare(group, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool isMain(const QString &group)
{
    return group.isEmpty() || group.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0;
}

QString folderOf(const QString &group) { return QDir(parselabels::groupFolder(group)).absolutePath() + QLatin1Char('/'); }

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
    m_groupName = single<kinds::TextField>(QStringLiteral("groupNameTxt"));
    m_addGroup = single<ButtonBox>(QStringLiteral("addGroup"));
    connect(m_groups, &kinds::Listbox::Change, this, [this] { groupsLst_Change(); });
    connect(m_layouts, &kinds::Listbox::Change, this, [this] { offerLayoutCommands(); });
    connect(m_groupName, &kinds::TextField::TextChange, this,
            [this] { m_addGroup->setEnabled(!m_groupName->text().trimmed().isEmpty()); });
    connect(m_groupName, &QLineEdit::returnPressed, this, [this] {
        if (m_addGroup->isEnabled())
            addGroup_Action();
    });
    connect(m_addGroup, &ButtonBox::Action, this, [this] { addGroup_Action(); });
}

void LayoutGroupsWindow::addingGroupNow()
{
    const bool on = MainMod::addingGroup;
    if (ButtonBox *cancel = single<ButtonBox>(QStringLiteral("cancelAddGroup"))) {
        cancel->setVisible(on);
        cancel->setEnabled(on);
    }
    m_groupName->setVisible(on);
    m_groupName->setEnabled(on);
    m_addGroup->setVisible(on);
    m_addGroup->setEnabled(on && !m_groupName->text().trimmed().isEmpty());
    if (on)
        m_groupName->setFocus();
    else
        m_groupName->clear();
}

void LayoutGroupsWindow::addGroup_Action()
{
    const QString typed = m_groupName->text();
    QString group;
    const layoutfiles::Outcome made = layoutfiles::createGroup(parselabels::templatesFolder(), typed, group);
    if (!made.ok) {
        ui::msgbox(made.error);
        return;
    }
    if (MainMod::addingGroup) {
        MainMod::addingGroup = false;
        addingGroupNow();
    }
    const bool known = groupRowOf(group) >= 0;
    if (!known)
        init::insertingroupsarray(group);
    parselabels::readlayoutsfolders(m_layoutsTarget == 0 ? 0 : 3);
    // A name the library has already (in any letter case) selects that
    // group; a new one leaves "Main" selected.
    const int row = known ? groupRowOf(group) : 0;
    if (row >= 0 && row < m_groups->ListCount())
        m_groups->setListIndex(row);
    else
        selectFirst(m_groups);
}

QString LayoutGroupsWindow::rowGroup(int row) const
{
    if (listsSearchHits())
        if (const QString group = m_layouts->RowTag(row).toString(); !group.isEmpty())
            return group;
    const QString folder = listsSearchHits() ? m_layouts->Cell(row, 1) : QString();
    if (folder.isEmpty())
        return listedGroup();
    return folder == QLatin1String("LabelTemplates") ? QStringLiteral("Main") : folder;
}

QString LayoutGroupsWindow::rowFolder(int row) const { return folderOf(rowGroup(row)); }

QString LayoutGroupsWindow::listedGroup() const { return m_group.isEmpty() ? QStringLiteral("Main") : m_group; }

void LayoutGroupsWindow::groupsLst_Change()
{
    m_group = selectedText(m_groups);
    parselabels::labelfolder() = m_group;
    init::layoutindex = m_groups->listIndex();
    relistLayouts();
}

void LayoutGroupsWindow::listIndexAgain()
{
    // Quietly: a change raised here would make the listed group the
    // engine's current one, which a window kept hidden must not do.
    const QString group = listedGroup();
    fillRows(m_groups, parselabels::groupNames());
    const int groupRow = groupRowOf(group);
    {
        const QSignalBlocker quiet(m_groups);
        m_groups->setListIndex(groupRow >= 0 ? groupRow : 0);
    }
    m_group = selectedText(m_groups);
    if (!listsSearchHits()) {
        const QString chosen = selectedText(m_layouts);
        const QStringList layouts = parselabels::layoutNames(listedGroup());
        fillRows(m_layouts, layouts);
        const QSignalBlocker quiet(m_layouts);
        m_layouts->setListIndex(chosen.isEmpty() ? -1 : int(layouts.indexOf(chosen)));
    }
    offerLayoutCommands();
}

void LayoutGroupsWindow::relistLayouts()
{
    if (m_groups->listIndex() >= 0)
        parselabels::readlayoutsnew(1, m_layoutsTarget);
    selectFirst(m_layouts);
}

openLabel::openLabel(parselabels::OpenLayout &layout, layoutwin::LayoutOpens &opens, QWidget *parent)
    : LayoutGroupsWindow(QStringLiteral("openLabel"), QStringLiteral("Open Label"), QSize(600, 346), 0, parent),
      m_layout(layout), m_opens(opens)
{
    LayoutTable table{
        titleBar("Layouts", 600, 33),
        heading("groupLbl", "Group", 20, 38, 100),
        heading("layoutLbl", "Layout", 320, 38, 100),
        listBox("groupsLst", 20, 61, 263, 205).set(QStringLiteral("DefaultRowHeight"), 30),
        control(QStringLiteral("TextField"), QStringLiteral("labelsearch"))
            .at(320, 61, 238, 22)
            .set(QStringLiteral("CueText"), QStringLiteral("Search")),
        // The search button: the magnifier, no caption.
        control(QStringLiteral("ButtonBox"), QStringLiteral("Canvas2"))
            .image(QStringLiteral("Viduriv"))
            .at(557, 61, 21, 22)
            .set(QStringLiteral("text"), QString())
            .set(QStringLiteral("hasImage"), true)
            .set(QStringLiteral("hasBackColour"), false),
        // The folder of a search hit stays in a second column of no width.
        listBox("layoutLst", 320, 87, 260, 179)
            .set(QStringLiteral("ColumnCount"), 2)
            .set(QStringLiteral("ColumnWidths"), QStringLiteral("100%"))
            .set(QStringLiteral("DefaultRowHeight"), 30),
        pictureButton("newGroupBtn", "plus", 20, 265, 38),
        pictureButton("newLayoutBtn", "plus", 320, 265, 38),
        pictureButton("dupeLayoutBtn", "duplicate", 357, 265, 38).disabled(),
        pictureButton("delLayoutBtn", "delete", 542, 265, 38).disabled(),
        button("closeBtn", "Close", 413, 307, 82)
            .set(QStringLiteral("UseDefaultColors"), false)
            .set(QStringLiteral("fillColour"), QColor(255, 170, 45))
            .set(QStringLiteral("highlightColour"), QColor(255, 170, 45))
            .set(QStringLiteral("overEndColour"), QColor(255, 170, 45))
            .set(QStringLiteral("downEndColour"), QColor(255, 170, 45))
            .set(QStringLiteral("endColour"), QColor(245, 150, 30))
            .set(QStringLiteral("mouseDownColour"), QColor(245, 150, 30))
            .set(QStringLiteral("borderColour"), QColor(153, 153, 153))
            .set(QStringLiteral("UseDefaultFont"), false)
            .set(QStringLiteral("textFont"), QStringLiteral("Arial"))
            .set(QStringLiteral("textSize"), 20)
            .set(QStringLiteral("cornerWidth"), 5)
            .set(QStringLiteral("cornerHeight"), 5),
        button("openBtn", "Open", 507, 307, 82)
            .set(QStringLiteral("cornerWidth"), 5)
            .set(QStringLiteral("cornerHeight"), 5),
    };
    table << addGroupRow(20, 265, "Group Name");
    buildWithLists(table);
    m_search = single<kinds::TextField>(QStringLiteral("labelsearch"));
    m_searchButton = single<ButtonBox>(QStringLiteral("Canvas2"));
    m_open = single<ButtonBox>(QStringLiteral("openBtn"));
    layoutLst()->setColumnHidden(1, true);
    // Rows are dragged by the window itself (eventFilter), carrying what
    // only this list's drags carry; the groups list takes them.
    layoutLst()->setDragEnabled(false);
    layoutLst()->viewport()->installEventFilter(this);
    groupsLst()->setAcceptDrops(true);
    groupsLst()->viewport()->setAcceptDrops(true);
    groupsLst()->viewport()->installEventFilter(this);

    connect(m_search, &QLineEdit::returnPressed, this, [this] { runSearch(); });
    connect(m_search, &kinds::TextField::TextChange, this, [this] { labelsearch_TextChange(); });
    connect(m_searchButton, &ButtonBox::Action, this, [this] { runSearch(); });
    connect(m_open, &ButtonBox::Action, this, [this] { openBtn_Action(); });
    connect(single<ButtonBox>(QStringLiteral("closeBtn")), &ButtonBox::Action, this, [this] { closeWindow(); });
    connect(layoutLst(), &kinds::Listbox::DoubleClick, this, [this] { layoutLst_DoubleClick(); });
    layoutwin::connectActions<openLabel>(this, {{"newGroupBtn", &openLabel::newGroupBtn_Action},
                                                {"cancelAddGroup", &openLabel::cancelAddGroup_Action},
                                                {"dupeLayoutBtn", &openLabel::dupeLayoutBtn_Action},
                                                {"delLayoutBtn", &openLabel::delLayoutBtn_Action}});
    connect(single<ButtonBox>(QStringLiteral("newLayoutBtn")), &ButtonBox::Action, this, [this] {
        hide();
        LabelCreateNew1::instance(m_layout, m_opens)->showModalWithin(commondialogs::mainWindow());
    });
    // The row where a group is being added shows as it was left.
    addingGroupNow();
}

openLabel::~openLabel() { MainMod::addingGroup = false; }

void openLabel::offerLayoutCommands()
{
    const bool chosen = layoutLst()->listIndex() >= 0;
    for (const char *b : {"openBtn", "dupeLayoutBtn", "delLayoutBtn"})
        single<ButtonBox>(QString::fromLatin1(b))->setEnabled(chosen);
}

openLabel *openLabel::instance(parselabels::OpenLayout &layout, layoutwin::LayoutOpens &opens)
{
    return sharedWindow(g_library, 0, layout, opens);
}

openLabel *openLabel::current() { return g_library.data(); }

bool openLabel::isOpen() { return !g_library.isNull(); }

void openLabel::runSearch()
{
    hasSearched = true;
    QStringList groups;
    const auto hits = parselabels::findlabels(m_search->text(), listedGroup(), &groups);
    if (!hits)
        return; // nothing to change
    const QSignalBlocker quiet(layoutLst());
    layoutLst()->DeleteAllRows();
    for (qsizetype i = 0; i < hits->size(); ++i) {
        layoutLst()->AddRow(QStringList{hits->at(i).first, hits->at(i).second});
        // The hit's own group, by which every command finds its file.
        layoutLst()->setRowTag(layoutLst()->ListCount() - 1, groups.value(i));
    }
    layoutLst()->setListIndex(-1);
    offerLayoutCommands();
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
    // A layout opened from a window starts without a chosen data file.
    label::Document &doc = m_layout.doc;
    doc.source.iscsv = 0;
    doc.source.csvopen = 0;
    doc.source.gdbstr.clear();
    m_layout.run.serialflag = false;
    openRow(r, true);
}

void openLabel::layoutLst_DoubleClick()
{
    const int r = layoutLst()->listIndex();
    if (r >= 0 && r < layoutLst()->ListCount())
        openRow(r, true);
}

void openLabel::openRow(int r, bool takeFolder)
{
    const QString name = layoutLst()->Cell(r, 0);
    // The name is looked up in the folder of the group it was listed in
    // (a search hit may lie in another group than the one selected).
    if (takeFolder) {
        parselabels::lpath2() = rowFolder(r);
        parselabels::labelfolder() = rowGroup(r);
    }
    m_opens.openLayout(m_layout, name);
    closeWindow();
}

void openLabel::newGroupBtn_Action()
{
    if (MainMod::addingGroup)
        return;
    MainMod::addingGroup = true;
    addingGroupNow();
}

void openLabel::cancelAddGroup_Action()
{
    if (!MainMod::addingGroup)
        return;
    MainMod::addingGroup = false;
    addingGroupNow();
}

void openLabel::dupeLayoutBtn_Action()
{
    const int r = layoutLst()->listIndex();
    if (r < 0 || r >= layoutLst()->ListCount())
        return;
    hide();
    nameDupe *prompt = nameDupe::instance(m_layout, m_opens);
    prompt->oldName = layoutLst()->Cell(r, 0);
    prompt->fileToDupe = rowFolder(r) + prompt->oldName;
    prompt->group = rowGroup(r);
    prompt->showWithin(commondialogs::mainWindow());
}

void openLabel::delLayoutBtn_Action()
{
    const int r = layoutLst()->listIndex();
    if (r < 0 || r >= layoutLst()->ListCount())
        return;
    const QString name = layoutLst()->Cell(r, 0);
    if (!ui::askYesNo(QStringLiteral("Are you sure you wish to delete the layout \r\n") + name,
                      QStringLiteral("Delete Layout"), this))
        return;
    const QString path = rowFolder(r) + name;
    // A file with no header at all (empty, cut, not a layout) has no
    // password to ask for: it goes after the Yes like any other.
    bool readable = false;
    const QString password = layoutfiles::guardOfFile(path, &readable);
    if (!readable) {
        ui::msgbox(QStringLiteral("The layout \"%1\" could not be read; nothing was deleted.").arg(name));
        return;
    }
    label::Document &doc = m_layout.doc;
    // The layout on screen: the one open, or the one the label page still
    // shows after the layouts page let go of its name.
    const bool wasOpen = QFileInfo(path) == QFileInfo(doc.file.labellayoutname) ||
                         (!doc.file.savename.isEmpty() && QFileInfo(path) == QFileInfo(doc.file.savename));
    const int groupRow = groupRowOf(rowGroup(r));
    if (!password.trimmed().isEmpty()) {
        enterPassword *prompt = enterPassword::instance(m_layout, m_opens);
        prompt->passMode = 2;
        prompt->fileToDel = path;
        prompt->fname = name;
        prompt->groupRow = groupRow;
        prompt->showWithin(commondialogs::mainWindow());
        return;
    }
    const layoutfiles::Outcome removed = layoutfiles::removeLayout(path);
    if (!removed.ok) {
        ui::msgbox(removed.error);
        return;
    }
    // Gone from the disk: no longer the open layout either (a layout that
    // could not be removed stays open as it was).
    if (wasOpen) {
        doc.file.labellayoutname.clear();
        m_opens.currentLayoutDeleted();
    }
    init::deleteintemplatesarray(name, groupRow >= 0 ? 1 : 0, groupRow, parselabels::libraryWindowLists());
    selectFirst(layoutLst());
    doc.file.savename.clear();
}

QMimeData *openLabel::dragData(int row) const
{
    auto *data = new QMimeData;
    const QString name = layoutLst()->Cell(row, 0);
    data->setData(kLayoutDrag, (name + QLatin1Char('\n') + rowGroup(row)).toUtf8());
    return data;
}

void openLabel::dropOnGroup(const QMimeData *data, int groupRow, bool copy)
{
    if (!data || !data->hasFormat(kLayoutDrag) || groupRow < 0 || groupRow >= groupsLst()->ListCount())
        return; // only a layout of this list is taken
    const QStringList carried = QString::fromUtf8(data->data(kLayoutDrag)).split(QLatin1Char('\n'));
    if (carried.size() != 2 || carried[0].isEmpty())
        return;
    const QString name = carried[0], origin = carried[1];
    const QString target = groupsLst()->Cell(groupRow, 0);
    const QString from = folderOf(origin), to = folderOf(target);
    if (QFileInfo(from) == QFileInfo(to) || QDir(from) == QDir(to))
        return; // dropped where it lies
    if (const QString problem = layoutfiles::protectedReplaceProblem(to, name); !problem.isEmpty()) {
        ui::msgbox(problem);
        return;
    }
    if (!mayReplace(to, name, this))
        return;
    const QString replaced = layoutfiles::existingEntry(to, name);
    const layoutfiles::Outcome done =
        copy ? layoutfiles::copyLayout(from + name, to + name) : layoutfiles::moveLayout(from + name, to + name);
    if (!done.ok) {
        report(done);
        return;
    }
    // A layout of that name in another letter case gives way to it.
    report(layoutfiles::dropCaseTwin(to, name, replaced));
    if (!replaced.isEmpty() && replaced != name)
        init::deleteintemplatesarray(replaced, 1, groupRow, parselabels::libraryWindowLists());
    if (!copy)
        if (const int originRow = groupRowOf(origin); originRow >= 0)
            init::deleteintemplatesarray(name, 1, originRow, parselabels::libraryWindowLists());
    parselabels::labelfolder() = target;
    init::addtotemplatesgroup(target, name, parselabels::libraryWindowLists());
    // The target group selected, its layouts listed again.
    if (groupsLst()->listIndex() != groupRow)
        groupsLst()->setListIndex(groupRow);
    else
        groupsLst_Change();
}

void openLabel::paintEvent(QPaintEvent *e)
{
    LayoutGroupsWindow::paintEvent(e);
    QPainter g(this);
    g.setPen(QColor(200, 200, 200));
    g.drawLine(0, height() - 48, width(), height() - 48);
}

bool openLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == layoutLst()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *e = static_cast<QMouseEvent *>(event);
            m_pressAt = e->position().toPoint();
            m_pressRow = e->button() == Qt::LeftButton ? layoutLst()->rowAt(m_pressAt.y()) : -1;
        } else if (event->type() == QEvent::MouseMove && m_pressRow >= 0) {
            auto *e = static_cast<QMouseEvent *>(event);
            if ((e->buttons() & Qt::LeftButton) &&
                (e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
                const int row = m_pressRow;
                m_pressRow = -1;
                auto *drag = new QDrag(layoutLst());
                drag->setMimeData(dragData(row));
                drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressRow = -1;
        }
        return false;
    }
    if (watched == groupsLst()->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *e = static_cast<QDragMoveEvent *>(event);
            if (!e->mimeData()->hasFormat(kLayoutDrag)) {
                e->ignore();
                return true;
            }
            // The group under the pointer becomes the selected one, its
            // layouts listed while the drag goes on.
            const int row = groupsLst()->rowAt(e->position().toPoint().y());
            if (row >= 0 && row != groupsLst()->listIndex())
                groupsLst()->setListIndex(row);
            e->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            const int row = groupsLst()->rowAt(e->position().toPoint().y());
            const bool copy = e->modifiers() & Qt::AltModifier;
            if (!e->mimeData()->hasFormat(kLayoutDrag) || row < 0) {
                e->ignore();
                return true;
            }
            // The list's own row removal after a move is not wanted: the
            // window lists the groups again itself.
            e->setDropAction(Qt::CopyAction);
            e->accept();
            dropOnGroup(e->mimeData(), row, copy);
            return true;
        }
        default:
            break;
        }
    }
    return LayoutGroupsWindow::eventFilter(watched, event);
}

impexpLabels::impexpLabels(layoutwin::LibraryOpen &opens, QWidget *parent)
    : LayoutGroupsWindow(QStringLiteral("impexpLabels"), QStringLiteral("Import/Export"), QSize(594, 556), 8, parent),
      m_opens(opens)
{
    LayoutTable table{
        titleBar("Import/Export Label Layouts", 594, 37),
        control(QStringLiteral("Label"), QStringLiteral("groupLbl1"))
            .at(26, 47, 544, 133)
            .set(QStringLiteral("Text"),
                 QStringLiteral("Choose the group you want to add the layout(s) to or export from in the left hand "
                                "list.\r\rThe contents of this group will be shown in the right hand list.\r\r"
                                "To export choose the layout and click \u2018Export Layout\u2019.\r"
                                "Click  \u2018Import Single Layout\u201D to import one layout.\r"
                                "Choose \u2018Import Multiple Layouts\u2019 to import a group of layouts."))
            .set(QStringLiteral("Multiline"), true)
            .set(QStringLiteral("TextAlign"), 2),
        heading("groupLbl", "Choose Or Create Group", 26, 183, 162),
        heading("layoutLbl", "Layouts", 318, 183, 100),
        listBox("groupsLst", 20, 209, 263, 214).set(QStringLiteral("DefaultRowHeight"), 30),
        listBox("layoutLst", 309, 209, 265, 214).set(QStringLiteral("DefaultRowHeight"), 30),
        button("exportBtn", "Export Layout", 309, 435, 265).disabled(),
        button("importBtn", "Import Single Layout", 309, 477, 265),
        button("importFolderBtn", "Import Multiple Layouts", 309, 518, 265),
        button("cancelBtn", "Close", 20, 518, 80),
    };
    table << addGroupRow(20, 421, "Add Group Name");
    buildWithLists(table);
    // The add row is always there here; cancel has nothing to cancel.
    groupNameTxt()->show();
    groupNameTxt()->setEnabled(true);
    addGroup()->show();
    single<ButtonBox>(QStringLiteral("cancelAddGroup"))->show();
    connect(single<ButtonBox>(QStringLiteral("cancelBtn")), &ButtonBox::Action, this, [this] { closeWindow(); });
    connect(single<ButtonBox>(QStringLiteral("importBtn")), &ButtonBox::Action, this, [this] { import(0); });
    connect(single<ButtonBox>(QStringLiteral("importFolderBtn")), &ButtonBox::Action, this, [this] { import(1); });
    connect(single<ButtonBox>(QStringLiteral("exportBtn")), &ButtonBox::Action, this, [this] { exportBtn_Action(); });
}

void impexpLabels::offerLayoutCommands()
{
    single<ButtonBox>(QStringLiteral("exportBtn"))->setEnabled(layoutLst()->listIndex() >= 0);
}

void impexpLabels::addingGroupNow()
{
    // Only ever called after an add here: the row stays as it is, emptied.
    groupNameTxt()->clear();
}

void impexpLabels::exportBtn_Action(const QString &chosen)
{
    const int r = layoutLst()->listIndex();
    if (r < 0 || r >= layoutLst()->ListCount())
        return;
    const QString name = layoutLst()->Cell(r, 0);
    const QString folder = chosen.isEmpty() ? m_opens.chooseExportFolder() : chosen;
    if (folder.isEmpty())
        return;
    const QString from = folderOf(selectedText(groupsLst())) + name;
    // Outside the templates folder a layout file is known by its ".lbl":
    // the import's file window offers those files alone, and the import
    // takes the ".lbl" off again, so the layout comes back under its name.
    // Exported under the bare name it could not be chosen to come back.
    const QString exported = name.endsWith(QLatin1String(".lbl"), Qt::CaseInsensitive) ? name
                                                                                      : name + QStringLiteral(".lbl");
    if (!mayReplace(folder, exported, this))
        return;
    const QString replaced = layoutfiles::existingEntry(folder, exported);
    const layoutfiles::Outcome copied = layoutfiles::copyLayout(from, QDir(folder).filePath(exported));
    report(copied);
    if (copied.ok)
        report(layoutfiles::dropCaseTwin(folder, exported, replaced));
}

impexpLabels *impexpLabels::instance(layoutwin::LibraryOpen &opens) { return sharedWindow(g_impexp, 3, opens); }

bool impexpLabels::isOpen() { return !g_impexp.isNull(); }

namespace {
// The open dialog for one layout file (mode 0) or the folder chooser (mode
// 1); empty when the user cancels. Both start in the user's home folder: the
// program's working folder is nobody's place for layouts.
QString chooseImport(int mode)
{
    if (mode == 1)
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString(), QDir::homePath());
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QStringLiteral("Select a Label file"),
                                        QDir::homePath(), QStringLiteral("label (*.lbl)"));
}
} // namespace

void impexpLabels::import(int mode)
{
    const QString chosen = chooseImport(mode);
    if (chosen.isEmpty())
        return;
    MainMod::importLabel(chosen, mode, selectedText(groupsLst()), parselabels::libraryWindowLists());
    if (g_impexp)
        selectFirst(groupsLst());
}

namespace {
// The label editor a library that no opener brought up acts for, as the
// part that links these windows says.
parselabels::LibraryEditor *g_editor = nullptr;

// The open library, or one a change of the index it lists brings up for the
// label editor (none without an editor to act for).
openLabel *shownLibrary()
{
    if (g_library || !g_editor)
        return g_library.data();
    return openLabel::instance(g_editor->layout(), g_editor->opens());
}
} // namespace

impexpLabels *impexpLabels::instance()
{
    return instance(g_editor ? g_editor->opens() : layoutwin::inPlaceOpens());
}

namespace parselabels {

void readlayoutsfolders(int target)
{
    if (target == 0) {
        if (openLabel *library = shownLibrary())
            fillRows(library->groupsLst(), groupNames());
    }
    else if (target == 3)
        fillRows(impexpLabels::instance()->groupsLst(), groupNames());
    // The main window's group menu is filled by the main window itself.
}

void readlayoutsnew(int requester, int target)
{
    (void)requester;
    if (target != 0 && target != 8)
        return; // the main window's layout menu
    LayoutGroupsWindow *window =
        target == 0 ? static_cast<LayoutGroupsWindow *>(shownLibrary()) : impexpLabels::instance();
    if (!window)
        return; // no library open and no editor to bring one up for
    fillRows(window->layoutLst(), layoutNames(selectedText(window->groupsLst())));
    // The fill raises no change: the commands follow the emptied choice.
    window->offerLayoutCommands();
    // The library lists what its search says: a search kept in the box (the
    // window hidden and shown again, a layout added or removed meanwhile)
    // runs again over the layouts as they are now.
    if (target == 0 && g_library && g_library->hasSearched && !g_library->labelsearch()->text().trimmed().isEmpty())
        g_library->runSearch();
    const QString folder = groupFolder(labelfolder());
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        lpath2() = QDir(folder).absolutePath() + QLatin1Char('/');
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
        if (hide && g_library)
            g_library->hide();
    }
    void importGroupsChanged() override { readlayoutsfolders(3); }
    void indexChanged() override
    {
        if (g_library)
            g_library->listIndexAgain();
        if (g_impexp)
            g_impexp->listIndexAgain();
    }
};
} // namespace

LayoutListWindows &libraryWindowLists()
{
    static LibraryWindowLists lists;
    return lists;
}

void linkLibraryWindows(LibraryEditor &editor) { g_editor = &editor; }

} // namespace parselabels
