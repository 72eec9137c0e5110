#include "sidebar/sidebarcontainer.h"
#include "state/dictionary.h"

#include "layout/datatrans.h"
#include "layout/editing.h"
#include "layout/inspector.h"
#include "layout/labelmodel.h"
#include "sidebar/barcodepanel.h"
#include "sidebar/datapanels.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/panels.h"
#include "sidebar/printtimelist.h"
#include "uicommon/Canvas.h"
#include "uitable/kinds.h"
#include "records/openlayout.h"

#include <QApplication>
#include <QPainter>
#include <cmath>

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
        control("PrintTimeList", "customFldLst").in("Panel", 3).at(20, 34, 288, 270).lock(LockAll).hidden(),
        control("Rectangle", "seperator").in("Panel", 3).at(10, 324, 308, 1).lock(LockLeft | LockRight | LockBottom)
            .set("FillColor", QColor(200, 200, 200)).set("BorderWidth", 0),
        control("Label", "customFldListLbl").in("Panel", 3).at(20, 7, 288, 20).lock(LockLeft | LockTop | LockRight)
            .set("Text", "Print Time Fields").set("TextFont", "System").set("Selectable", false),
    };
}

// The no-selection picture: a pointer over an empty frame, drawn once.
const QPixmap &noSelectionPicture()
{
    static const QPixmap picture = [] {
        QPixmap p(120, 120);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        QPen dash(QColor(150, 150, 150), 3, Qt::DashLine);
        g.setPen(dash);
        g.setBrush(Qt::NoBrush);
        g.drawRoundedRect(QRectF(14, 14, 80, 64), 8, 8);
        QPolygonF arrow({QPointF(62, 50), QPointF(62, 104), QPointF(75, 91), QPointF(85, 112), QPointF(94, 108),
                         QPointF(84, 87), QPointF(102, 87)});
        g.setPen(QPen(QColor(90, 90, 90), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.setBrush(QColor(245, 245, 245));
        g.drawPolygon(arrow);
        return p;
    }();
    return picture;
}

} // namespace

SidebarContainer::SidebarContainer(QWidget *parent)
    : Container(QStringLiteral("SidebarContainer"), QSize(328, 360), parent)
{
    buildTable(shellTable());
    m_panel = single<kinds::PagePanel>(QStringLiteral("Panel"));
    m_editMode = single<EditModeSidebarContainer>(QStringLiteral("EditModeSidebarContainer1"));
    m_noSel = single<Canvas>(QStringLiteral("noSelCanv"));
    m_fields = single<PrintTimeList>(QStringLiteral("customFldLst"));
    m_seperator = single<kinds::Rectangle>(QStringLiteral("seperator"));
    m_caption = single<kinds::Label>(QStringLiteral("customFldListLbl"));
    connect(m_editMode, &Container::Changed, this, &SidebarContainer::EditModeSidebarContainer1_Changed);
    connect(m_editMode->TransformSidebarContainer1(), &TransformSidebarContainer::EditEnded, this,
            &SidebarContainer::showSelectedGeometry);
    connect(m_editMode->ItemSpecificSidebarContainer1()->BarcodeSidebar1(), &BarcodeSidebar::HeightEditEnded, this,
            &SidebarContainer::showSelectedGeometry);
    connect(m_noSel, &Canvas::Paint, this, &SidebarContainer::noSelCanv_Paint);
}

SidebarContainer::~SidebarContainer() = default;

void SidebarContainer::setEditor(parselabels::OpenLayout &layout)
{
    if (&m_editorLayout.layout() == &layout)
        return;
    m_editorLayout.set(layout);
    m_editMode->DataSidebar1()->DataSidebarContainer1()->setEditor(layout);
    m_fields->setEditor(layout);
}

void SidebarContainer::setMainSide(MainSide &side)
{
    m_editMode->DataSidebar1()->DataSidebarContainer1()->setMainSide(side);
    m_fields->setMainSide(side);
}

int SidebarContainer::page() const { return m_panel->value(); }

void SidebarContainer::showPage(Page p) { m_panel->setValue(p); }

void SidebarContainer::setEditMode(bool on)
{
    mEditMode = on;
    showPage(on ? NoSelectionPage : PrintTimePage);
}

void SidebarContainer::Deselect()
{
    m_editMode->dropFocus();
    showPage(NoSelectionPage);
}

void SidebarContainer::CommitPending()
{
    // Leaving the field commits it (its focus handler), while the element
    // it shows is still the selected one.
    QWidget *focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused))
        focused->clearFocus();
}

void SidebarContainer::LoadItem(const QString &line)
{
    m_editMode->dropFocus();
    if (line.trimmed().isEmpty()) {
        showPage(NoSelectionPage);
        return;
    }
    const LabelManager::KorvaneLabelItem item(line);
    m_editMode->ItemData = datatrans::toDisplay(item.data(), datatrans::fromOpenLayout(inspectedLayout().doc));
    const QString tag = line.section(QLatin1Char('|'), 0, 0);
    const qsizetype turn = tag.indexOf(QLatin1Char('='));
    m_editMode->ItemTurned = turn >= 0 && Dictionary::leadingNumber(QStringView(tag).mid(turn + 1)) != 0;
    m_editMode->LoadItem(item);
    showPage(ElementPage);
}

void SidebarContainer::showSelectedGeometry()
{
    // While the user types, a position or size field keeps the text as
    // typed, also where the element took another value (what is no number
    // as 0, a place below 0 as 0, a size below 1 as 1) or none (a barcode's
    // width, which its scale decides). When the edit is over the fields
    // show what the element holds, as pressing on it again would.
    if (page() != ElementPage)
        return;
    parselabels::OpenLayout &layout = inspectedLayout();
    const int line = parselabels::selectedLine(*layout.editor, layout.doc);
    if (line < 0)
        return;
    const LabelManager::KorvaneLabelItem item(layout.doc.item(line));
    m_editMode->LoadPosition(parselabels::numberForm(item.x().value), parselabels::numberForm(item.y().value));
    m_editMode->LoadSize(parselabels::numberForm(shownWidth(item)), parselabels::numberForm(item.height().value));
    // The barcode panel's height field likewise.
    if (item.type().compare(QLatin1String("Barcode"), Qt::CaseInsensitive) == 0)
        m_editMode->ItemSpecificSidebarContainer1()->BarcodeSidebar1()->setCodeHeight(item.height().value);
}

void SidebarContainer::LoadPosition(const QString &x, const QString &y) { m_editMode->LoadPosition(x, y); }

void SidebarContainer::LoadSize(const QString &width, const QString &height) { m_editMode->LoadSize(width, height); }

void SidebarContainer::LoadRotation(int value) { m_editMode->LoadRotation(value > 3 ? value / 90 : value); }

void SidebarContainer::TemplateLoaded()
{
    DataSidebarContainer *source = m_editMode->DataSidebar1()->DataSidebarContainer1();
    // Each layout loaded counts its CSV file's columns afresh, also when it
    // is the file the last layout read.
    source->csvCount = -1;
    source->PrintTimeNames.clear();
    m_fields->fillFromLayout();
    for (int i = 0; i < m_fields->ListCount(); ++i)
        source->PrintTimeNames << m_fields->Cell(i, 0);
    if (m_fields->ListCount() > 0) {
        m_fields->setVisible(true);
        m_caption->setVisible(true);
        m_fields->viewport()->update();
    }
    showPage(PrintTimePage);
}

void SidebarContainer::EditModeSidebarContainer1_Changed(const QString &name, const QVariant &value)
{
    // The two height fields show each other's edits (from outside: no
    // second change).
    if (name.compare(QLatin1String("BarcodeHeight"), Qt::CaseInsensitive) == 0) {
        // A barcode is at least 1 mm high, as the Arrange tab's height is: a
        // height of 0 or less (an empty or mistyped field among them) would
        // leave bars that neither print nor can be pressed on again.
        const double typed = value.toDouble();
        const double height = std::isfinite(typed) && typed >= 1 ? typed : 1;
        m_editMode->TransformSidebarContainer1()->setItemHeight(height);
        Q_EMIT Changed(name, height);
        return;
    }
    if (name.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0)
        m_editMode->ItemSpecificSidebarContainer1()->BarcodeSidebar1()->setCodeHeight(value.toDouble());
    Q_EMIT Changed(name, value);
}

void SidebarContainer::noSelCanv_Paint(QPainter *g)
{
    if (!g)
        return;
    // The design's points are the screen's pixels.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(20);
    f.setBold(true);
    g->setFont(f);
    const QFontMetrics m(f);
    const int W = m_noSel->width();
    const QPixmap &picture = noSelectionPicture();
    g->drawPixmap((W - picture.width()) / 2, 10, picture);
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
