#include "sidebar/sidebarcontainer.h"

#include "layout/datatrans.h"
#include "layout/labelmodel.h"
#include "sidebar/editmodecontainer.h"
#include "uicommon/Canvas.h"
#include "uitable/kinds.h"

#include <QPainter>

namespace sidebar {

namespace {

using tablewin::control;
using tablewin::LayoutTable;
using tablewin::LockAll;
using tablewin::LockBottom;
using tablewin::LockLeft;
using tablewin::LockRight;
using tablewin::LockTop;

LayoutTable shellTable()
{
    return {
        control("PagePanel", "Panel").at(0, 0, 328, 360).lock(LockAll).set("PanelCount", 3).set("Value", 0),
        control("EditModeSidebarContainer", "EditModeSidebarContainer1").in("Panel", 1).at(0, 0, 328, 360)
            .lock(LockAll),
        control("Canvas", "noSelCanv").in("Panel", 2).at(0, 69, 328, 223).lock(LockLeft | LockTop | LockBottom)
            .set("AcceptFocus", false),
        control("Listbox", "customFldLst").in("Panel", 3).at(20, 34, 288, 270).lock(LockAll).hidden()
            .set("ColumnCount", 3).set("ColumnWidths", "40%,60%").set("HasHeading", false)
            .set("DefaultRowHeight", 26).set("TextFont", "Arial").set("TextSize", 11),
        control("Rectangle", "seperator").in("Panel", 3).at(10, 324, 308, 1).lock(LockLeft | LockRight | LockBottom)
            .set("FillColor", QColor(200, 200, 200)).set("BorderWidth", 0),
        control("Label", "customFldListLbl").in("Panel", 3).at(20, 7, 288, 20).lock(LockLeft | LockTop | LockRight)
            .set("Text", "Print Time Fields").set("TextFont", "System").set("Selectable", false),
    };
}

} // namespace

SidebarContainer::SidebarContainer(QWidget *parent)
    : Container(QStringLiteral("SidebarContainer"), QSize(328, 360), parent)
{
    buildTable(shellTable());
    m_panel = single<kinds::PagePanel>(QStringLiteral("Panel"));
    m_editMode = single<EditModeSidebarContainer>(QStringLiteral("EditModeSidebarContainer1"));
    m_noSel = single<Canvas>(QStringLiteral("noSelCanv"));
    m_fields = single<kinds::Listbox>(QStringLiteral("customFldLst"));
    m_seperator = single<kinds::Rectangle>(QStringLiteral("seperator"));
    m_caption = single<kinds::Label>(QStringLiteral("customFldListLbl"));
    connect(m_editMode, &Container::Changed, this, &SidebarContainer::EditModeSidebarContainer1_Changed);
    connect(m_noSel, &Canvas::Paint, this, &SidebarContainer::noSelCanv_Paint);
}

SidebarContainer::~SidebarContainer() = default;

int SidebarContainer::page() const { return m_panel->value(); }

void SidebarContainer::showPage(Page p) { m_panel->setValue(p); }

void SidebarContainer::setEditMode(bool on)
{
    mEditMode = on;
    showPage(on ? NoSelectionPage : PrintTimePage);
}

void SidebarContainer::Deselect() { showPage(NoSelectionPage); }

void SidebarContainer::LoadItem(const QString &line)
{
    if (line.trimmed().isEmpty()) {
        showPage(NoSelectionPage);
        return;
    }
    const LabelManager::KorvaneLabelItem item(line);
    m_editMode->ItemData = datatrans::toDisplay(item.data(), datatrans::fromOpenLayout());
    m_editMode->LoadItem(item);
    showPage(ElementPage);
}

void SidebarContainer::LoadPosition(const QString &x, const QString &y) { m_editMode->LoadPosition(x, y); }

void SidebarContainer::LoadSize(const QString &width, const QString &height) { m_editMode->LoadSize(width, height); }

void SidebarContainer::LoadRotation(int value) { m_editMode->LoadRotation(value > 3 ? value / 90 : value); }

void SidebarContainer::TemplateLoaded() { showPage(PrintTimePage); }

void SidebarContainer::EditModeSidebarContainer1_Changed(const QString &name, const QVariant &value)
{
    Q_EMIT Changed(name, value);
}

void SidebarContainer::noSelCanv_Paint(QPainter *g)
{
    if (!g)
        return;
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(20);
    f.setBold(true);
    g->setFont(f);
    const QFontMetrics m(f);
    const int W = m_noSel->width();
    for (const QColor &c : {QColor(255, 255, 255), QColor(0, 0, 0)}) {
        QColor ink = c;
        ink.setAlphaF(0.3);
        g->setPen(ink);
        g->drawText((W - m.horizontalAdvance(QStringLiteral("No"))) / 2, 151 + m.ascent(), QStringLiteral("No"));
        g->drawText((W - m.horizontalAdvance(QStringLiteral("Selection"))) / 2, 151 + 2 * m.ascent(),
                    QStringLiteral("Selection"));
    }
}

} // namespace sidebar
