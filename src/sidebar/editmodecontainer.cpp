/*
 * Fills a three-page inspector from one label element and passes the edits made there up through
 * Changed. LoadItem picks a filler by the element's type, then loads data text, place and size for
 * whatever kind it was given. The fillers read ItemData and ItemTurned from this object rather
 * than from the element, so both must be set before LoadItem runs. Rotation is not part of
 * LoadItem and arrives through LoadRotation. commitPending and dropFocus are the two ways to end
 * an edit in progress: one keeps the typed value, the other discards it.
 */
#include "sidebar/editmodecontainer.h"
#include "barcodes/barcodes.h"

#include "layout/inspector.h"
#include "layout/render.h"
#include "sidebar/barcodepanel.h"
#include "sidebar/datapanels.h"
#include "sidebar/panels.h"
#include "state/dictionary.h"
#include "uicommon/GridDisplayListbox.h"
#include "uitable/kinds.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace sidebar {

namespace {

using tablewin::control;
using tablewin::LockAll;
using tablewin::LockLeft;
using tablewin::LockTop;

bool same(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

int wholeOf(const QString &text)
{
    const double v = Dictionary::leadingNumber(text);
    return std::isfinite(v) && std::fabs(v) < 2.0e9 ? int(std::lround(v)) : 0;
}

// An element with no alignment word, or one the label does not know, is
// drawn and printed from the left: that is what its panel shows, not the
// alignment of the element shown before it.
int alignmentOf(const QString &word)
{
    // The codes 0, 1 and 2 are the ones the element writer turns back into Left, Centre and Right,
    // so the two must stay in step.
    if (same(word, "Centre"))
        return 1;
    if (same(word, "Right"))
        return 2;
    return 0;
}

} // namespace

EditModeSidebarContainer::EditModeSidebarContainer(QWidget *parent)
    : Container(QStringLiteral("EditModeSidebarContainer"), QSize(328, 360), parent)
{
    // The page named in in("Panel", n) counts from 1, while the panel's Value and the Page enum
    // count from 0: the data panels sit in page 2 and are shown with DataPage, which is 1.
    buildTable({
        control("PagePanel", "Panel").at(0, 29, 328, 331).lock(LockAll).set("PanelCount", 3).set("Value", 0),
        control("ItemSpecificSidebarContainer", "ItemSpecificSidebarContainer1").in("Panel", 1).at(0, 29, 328, 331)
            .lock(LockAll),
        control("TransformSidebarContainer", "TransformSidebarContainer1").in("Panel", 3).at(0, 29, 328, 320)
            .lock(LockAll),
        control("DataSidebar", "DataSidebar1").in("Panel", 2).at(0, 29, 328, 331).lock(LockAll),
        control("GridDisplayListbox", "formatTabs").at(0, 0, 328, 28).lock(LockLeft | LockTop)
            .set("CellWidth", 108).set("CellHeight", 28).set("BackgroundColour", QColor(255, 255, 255))
            .set("RequiresSelection", true).set("ScrollBarHorizontal", false).set("ScrollBarVertical", false)
            .set("selectedCell", 0).set("hovering", -1).set("itemCount", 0),
    });
    // The lookups go by the names given in the table above, so a renamed control must be renamed
    // in both places.
    m_panel = single<kinds::PagePanel>(QStringLiteral("Panel"));
    m_item = single<ItemSpecificSidebarContainer>(QStringLiteral("ItemSpecificSidebarContainer1"));
    m_transform = single<TransformSidebarContainer>(QStringLiteral("TransformSidebarContainer1"));
    m_data = single<sidebar::DataSidebar>(QStringLiteral("DataSidebar1"));
    m_tabs = single<GridDisplayListbox>(QStringLiteral("formatTabs"));
    m_tabs->setFrameShape(QFrame::NoFrame);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    // Replaces the table's count of 0. The three tabs match the three captions in
    // formatTabs_CellPaint and the three pages of the panel.
    m_tabs->setItemCount(3);
    // The design values, shown.
    m_transform->setItemLeft(10);
    m_transform->setItemTop(0);
    m_transform->setItemWidth(10);
    m_transform->setItemHeight(10);
    m_transform->setItemRotation(0);
    relay(m_item);
    relay(m_transform);
    // The data panels are not relayed like the other two: their changes go through a handler
    // first, which copies new data text into the text and barcode panels.
    connect(m_data, &Container::Changed, this, &EditModeSidebarContainer::DataSidebar1_Changed);
    connect(m_tabs, &GridDisplayListbox::SelectionChanged, this, [this](int index) {
        // Tab and page share one index. A selection outside 0..2 leaves the current page showing.
        if (index >= 0 && index <= 2)
            m_panel->setValue(index);
        // The tab left and the tab entered both change colour, so the whole strip is repainted.
        m_tabs->viewport()->update();
    });
    connect(m_tabs, &GridDisplayListbox::CellPaint, this,
            [this](QPainter *g, int index) { formatTabs_CellPaint(g, index); });
}

EditModeSidebarContainer::~EditModeSidebarContainer() = default;

// The fillers call this so that loading another element keeps the tab the user is on. DataSidebar
// and TransformSidebar can turn the page without moving the tab selection, and this brings the
// page back to the selected tab.
void EditModeSidebarContainer::showSelectedTab()
{
    const int tab = m_tabs->selectedCell();
    if (tab >= 0 && tab <= 2)
        m_panel->setValue(tab);
}

// Has to run before LoadItem, which replaces the values in the fields. The line size and barcode
// panels are nested in the item-specific panel and are reached through it.
void EditModeSidebarContainer::commitPending()
{
    m_transform->commitFocused();
    m_item->LineSizeSidebar1()->commitFocused();
    m_item->BarcodeSidebar1()->commitFocused();
}

void EditModeSidebarContainer::dropFocus()
{
    // Focus held by a widget outside this container is left where it is.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused))
        return;
    TransformSidebarContainer *t = m_transform;
    LineSizeSidebar *l = m_item->LineSizeSidebar1();
    sidebar::BarcodeSidebar *b = m_item->BarcodeSidebar1();
    // clearFocus delivers the focus-out event before it returns, and that event is what would
    // commit the field. The flags therefore have to be up before the call and may drop right after
    // it. All three end as false, whatever they were before.
    t->changing = l->changing = b->changing = true;
    focused->clearFocus();
    t->changing = l->changing = b->changing = false;
}

// A type that matches none of the six names leaves the item-specific panel as it was, but its
// data, place and size are still loaded.
void EditModeSidebarContainer::LoadItem(const LabelManager::KorvaneLabelItem &item)
{
    const QString kind = item.type();
    if (same(kind, "Text"))
        TextSidebar(item);
    else if (same(kind, "Barcode"))
        BarcodeSidebar(item);
    else if (same(kind, "Rectangle"))
        RectangleSidebar(item);
    else if (same(kind, "Circle"))
        OvalSidebar(item);
    else if (same(kind, "Picture"))
        ImageSidebar(item);
    else if (same(kind, "Line"))
        LineSidebar(item);
    // Passing false loads the data text without turning to the Data Source page.
    DataSidebar(item, false);
    LoadPosition(parselabels::numberForm(item.x().value), parselabels::numberForm(item.y().value));
    LoadSize(parselabels::numberForm(shownWidth(item)), parselabels::numberForm(item.height().value));
}

double shownWidth(const LabelManager::KorvaneLabelItem &item)
{
    return same(item.type(), "Barcode") ? Dictionary::leadingNumber(item.GetProperty(QStringLiteral("Width")))
                                        : item.width().value;
}

void EditModeSidebarContainer::TextSidebar(const LabelManager::KorvaneLabelItem &item)
{
    showSelectedTab();
    m_item->TextSidebar();
    FontSidebarContainer *font = m_item->TextSidebar1()->FontSidebarContainer1();
    font->setFontName(item.GetProperty(QStringLiteral("Font")));
    // The size is shown as a whole number, so a stored "10.6" appears as 11.
    font->setFontSize(wholeOf(item.GetProperty(QStringLiteral("Size"))));
    // The style field is a set of words ("Bold^Italic").
    bool bold = false, italic = false, underline = false;
    // The three flags start false for each element, so no style carries over from the one shown
    // before. "Bold^Italic" sets two of them, and an empty field splits into one empty word that
    // sets none.
    for (const QString &w : item.GetProperty(QStringLiteral("Style")).split(QLatin1Char('^'))) {
        bold |= same(w.trimmed(), "Bold");
        italic |= same(w.trimmed(), "Italic");
        underline |= same(w.trimmed(), "Underline");
    }
    font->setBold(bold);
    font->setItalics(italic);
    font->setUnderline(underline);
    font->setAlignment(alignmentOf(item.GetProperty(QStringLiteral("Align"))));
    m_item->TextSidebar1()->setData(ItemData);
    m_data->DataMode();
}

void EditModeSidebarContainer::BarcodeSidebar(const LabelManager::KorvaneLabelItem &item)
{
    showSelectedTab();
    m_item->BarcodeSidebar();
    // The type needs its namespace here because the method of the same name hides it inside this
    // class.
    sidebar::BarcodeSidebar *b = m_item->BarcodeSidebar1();
    b->setCodeHeight(item.height().value);
    b->setCodeScale(item.GetProperty(QStringLiteral("Scale")));
    b->setCodeType(item.GetProperty(QStringLiteral("Type")));
    const QString humans = item.GetProperty(QStringLiteral("Humans"));
    // "Humans" holds either a 0 or 1 switch or a text size. The switch values are not sizes, so
    // they leave the size control alone.
    if (humans != QLatin1String("0") && humans != QLatin1String("1"))
        b->setCodeSize(humans);
    // The box says whether the text prints, also for a line that leaves the
    // setting empty (older layouts): a flat symbol then prints none, a
    // turned one its text. Otherwise it would keep the barcode shown before.
    b->setShowText(barcodes::humansShown(humans) || (humans.isEmpty() && ItemTurned));
    b->setCodeTextAlign(alignmentOf(item.GetProperty(QStringLiteral("Align"))));
    b->setData(ItemData);
    m_data->DataMode();
}

// Unlike the text and barcode fillers, this one shows the element's own data as the picture's
// path, not the display form in ItemData.
void EditModeSidebarContainer::ImageSidebar(const LabelManager::KorvaneLabelItem &item)
{
    showSelectedTab();
    m_item->ImageSidebar();
    // The mode the picture prints with: one the label does not know prints
    // fitted to the box, and shows so rather than the mode of the picture
    // shown before it.
    const QString scaling = item.GetProperty(QStringLiteral("Scaling"));
    m_item->ImageSidebar1()->ImageScalingSidebarContainer1()->setScalingMode(int(parselabels::pictureScaling(scaling)));
    m_data->ImageSidebar();
    m_data->ImageSidebarContainer1()->setImagePath(item.data());
}

// Also serves rectangles and circles, whose only setting on the Format page is the line size kept
// under "WW". These kinds have no data, hence NoneMode.
void EditModeSidebarContainer::LineSidebar(const LabelManager::KorvaneLabelItem &item)
{
    showSelectedTab();
    m_item->LineSizeSidebar();
    m_item->LineSizeSidebar1()->setLineSize(Dictionary::leadingNumber(item.GetProperty(QStringLiteral("WW"))));
    m_data->NoneMode();
}

// The element itself is not read: the text comes from ItemData, which must already belong to the
// element being loaded.
void EditModeSidebarContainer::DataSidebar(const LabelManager::KorvaneLabelItem &, bool showPage)
{
    m_data->DataSidebarContainer1()->setData(ItemData);
    if (showPage)
        m_panel->setValue(DataPage);
}

void EditModeSidebarContainer::TransformSidebar() { m_panel->setValue(ArrangePage); }

// Takes the text that numberForm makes and reads it back with numberFromForm, so the two must
// remain a matching pair.
void EditModeSidebarContainer::LoadPosition(const QString &x, const QString &y)
{
    m_transform->setItemLeft(parselabels::numberFromForm(x));
    m_transform->setItemTop(parselabels::numberFromForm(y));
}

void EditModeSidebarContainer::LoadSize(const QString &width, const QString &height)
{
    m_transform->setItemWidth(parselabels::numberFromForm(width));
    m_transform->setItemHeight(parselabels::numberFromForm(height));
}

void EditModeSidebarContainer::LoadRotation(int quarterTurns) { m_transform->setItemRotation(quarterTurns); }

void EditModeSidebarContainer::DataSidebar1_Changed(const QString &name, const QVariant &value)
{
    // The panels are updated before the signal goes out, so a listener that looks at them already
    // finds the new text.
    if (same(name, "Data")) {
        m_item->TextSidebar1()->setData(value.toString());
        m_item->BarcodeSidebar1()->setData(value.toString());
    }
    Q_EMIT Changed(name, value);
}

void EditModeSidebarContainer::formatTabs_CellPaint(QPainter *g, int index)
{
    if (!g)
        return;
    const int w = m_tabs->CellWidth, h = m_tabs->CellHeight;
    const bool selected = index == m_tabs->selectedCell();
    QLinearGradient grad(0, 0, 0, h);
    grad.setColorAt(0, selected ? QColor(55, 167, 250) : QColor(253, 253, 254));
    grad.setColorAt(1, selected ? QColor(44, 147, 248) : QColor(245, 246, 245));
    g->fillRect(QRect(0, 0, w, h), grad);
    g->setPen(QColor(0, 0, 0, 38));
    g->drawLine(0, h - 1, w, h - 1);
    // The first tab draws its edge on the right, the other two on the left. Side lines stop at h -
    // 2 because the pen is translucent: crossing the bottom line at h - 1 would darken the shared
    // pixel.
    if (selected) {
        if (index == 0)
            g->drawLine(w - 1, 0, w - 1, h - 2);
        else
            g->drawLine(0, 0, 0, h - 2);
    } else if (index < m_tabs->itemCount() - 1) {
        g->drawLine(w - 1, 0, w - 1, h - 2);
    }
    static const char *const captions[] = {"Format", "Data Source", "Arrange"};
    // Keeps the index inside the captions array. The background is already painted by then, so a
    // cell beyond it shows blank.
    if (index < 0 || index > 2)
        return;
    // The design's points are the screen's pixels.
    QFont f = g->font();
    f.setPixelSize(13);
    g->setFont(f);
    g->setPen(selected ? QColor(255, 255, 255) : QColor(119, 123, 127));
    const QFontMetrics fm(f);
    const QString c = QString::fromLatin1(captions[index]);
    // drawText takes the baseline, not the top, so the ascent is added to the centred top edge.
    // With a cell 28 high, a font height of 16 and an ascent of 13, the baseline is 6 + 13 = 19.
    g->drawText((w - fm.horizontalAdvance(c)) / 2, (h - fm.height()) / 2 + fm.ascent(), c);
}

} // namespace sidebar
