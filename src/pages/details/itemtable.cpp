// The item details page. Its right half is one framed group: four tab
// buttons over the three-page panel DetailPanel (status and history dates;
// stock, price, location and picture; depreciation) and the history list
// under it. Its left half is the "Main Data" group of sixteen field rows,
// each a caption, an item field box and (rows 1 to 15) a value-list arrow,
// with the command bar along the foot of the page. The record layer fills
// the boxes by their field numbers; the design texts are placeholders.
#include "pages/details/tables.h"

#include "mainwindow/layout/pages.h"

namespace details {

using namespace mainwin::layout;
using namespace tablewin;

namespace {

constexpr int kItems = 5; // Value 4

// The detail panel's pages.
constexpr int kStatusPage = 1, kStockPage = 2, kDepreciationPage = 3;

ControlRecord itemBox(int number, int page, int l, int t, int w, int h)
{
    return control("LimitedField", "Itemfield", number)
        .in("DetailPanel", page)
        .at(l, t, w, h)
        .with(entryField("Helvetica", 10))
        .set("LimitText", 50)
        .set("Text", QString::number(number));
}

ControlRecord panelLabel(const QString &name, int index, int page, int l, int t, int w, int h, const QString &text,
                         int align)
{
    return control("Label", name, index)
        .in("DetailPanel", page)
        .at(l, t, w, h)
        .with(plainLabel("Helvetica", 10, true, align))
        .set("Text", text);
}

ControlRecord panelButton(const QString &name, int index, int page, int l, int t, int w, const QString &text)
{
    ControlRecord b = control("ButtonBox", name, index)
                          .in("DetailPanel", page)
                          .at(l, t, w, 20)
                          .with(outlinedButton())
                          .set("text", text);
    if (index < 0)
        b.on({"Action"});
    return b;
}

// Creation order interleaves the right-hand half's controls as below.
void rightHalf(LayoutTable &t)
{
    t << sideGroup("RoundRectangle21", kItems);
    t << control("PagePanel", "DetailPanel")
             .in("RoundRectangle21")
             .at(458, 132, 528, 143)
             .with({{"PanelCount", 3}, {"Value", 0}});

    // Depreciation.
    t << itemBox(33, kDepreciationPage, 744, 149, 123, 16);
    t << panelLabel("Fieldlabel", 33, kDepreciationPage, 637, 151, 101, 13, "Depreciation Rates", AlignRightEdge);
    t << itemBox(34, kDepreciationPage, 563, 149, 69, 18);
    t << panelLabel("Fieldlabel", 34, kDepreciationPage, 480, 152, 75, 13, "Purchase Date", AlignRightEdge);
    t << panelLabel("depvalues", -1, kDepreciationPage, 567, 175, 261, 71, "", AlignDefault)
             .set("Multiline", true)
             .set("Transparent", true);
    t << panelLabel("ScreenText", 6, kDepreciationPage, 463, 172, 92, 19, "Yearly Values", AlignRightEdge);

    // Stock, price, cost, location and picture.
    t << panelLabel("ScreenText", 5, kStockPage, 782, 146, 80, 14, "Image", AlignCentre).set("Multiline", true);
    t << itemBox(15, kStockPage, 556, 162, 78, 18);
    t << panelLabel("Fieldlabel", 35, kStockPage, 475, 143, 75, 13, "Units In Stock", AlignRightEdge);
    t << itemBox(31, kStockPage, 556, 185, 78, 18);
    t << panelLabel("Fieldlabel", 31, kStockPage, 478, 187, 75, 13, "Price", AlignRightEdge);
    t << itemBox(32, kStockPage, 556, 207, 78, 18);
    t << panelLabel("Fieldlabel", 30, kStockPage, 475, 210, 75, 13, "Cost", AlignRightEdge);
    t << itemBox(35, kStockPage, 556, 230, 78, 17);
    t << panelLabel("Fieldlabel", 29, kStockPage, 475, 231, 75, 13, "Location", AlignRightEdge);
    t << panelButton("Box2", 7, kStockPage, 657, 229, 54, "View");
    t << panelButton("ItemImgRemBtn", -1, kStockPage, 782, 243, 80, "Remove");
    // Placed on a page the panel does not have, so it is never shown.
    t << control("PopupArrow", "PopupArrow1", 15)
             .in("DetailPanel", 5)
             .at(800, 225, 10, 10)
             .hidden()
             .set("Facing", 3);
    t << control("PopupArrow", "PopupArrow2")
             .in("DetailPanel", kStockPage)
             .at(638, 232, 10, 10)
             .set("Facing", 3)
             .on({"MouseDown", "MouseUp"});
    t << panelLabel("ScreenText", 15, kStockPage, 469, 258, 221, 14, "Current Users and Allocation", AlignDefault)
             .set("TextFont", "System")
             .set("Multiline", true);
    t << panelLabel("Fieldlabel", 32, kStockPage, 475, 165, 75, 13, "Reorder Level", AlignRightEdge);
    t << itemBox(29, kStockPage, 557, 140, 78, 18).set("LimitText", 0);
    t << pictureWell("Canvas8", "DetailPanel", kStockPage)
             .with({{"AcceptTabs", true}, {"UseFocusRing", true}})
             .on({"MouseDown", "Paint", "ConstructContextualMenu", "ContextualMenuAction", "KeyDown", "DropObject",
                  "Open"});
    t << panelButton("ItemImgCamBtn", -1, kStockPage, 782, 191, 80, "Camera").hidden();

    // Status lines, the creation date and the history's date range.
    const auto status = [&t](int index, int l, int top, int w, int h, bool red) {
        ControlRecord c = panelLabel("copycat", index, kStatusPage, l, top, w, h, "", AlignDefault);
        if (red)
            c.set("TextColor", rgb(0xFF0000)).set("TextSize", 12);
        t << c;
    };
    t << panelLabel("ScreenText", 26, kStatusPage, 682, 196, 178, 16, "Created:", AlignDefault);
    status(5, 467, 160, 212, 21, false);
    status(10, 682, 170, 207, 19, true);
    t << panelLabel("ScreenText", 8, kStatusPage, 555, 232, 118, 13, "Records Between", AlignRightEdge);
    t << panelLabel("ScreenText", 7, kStatusPage, 761, 232, 31, 14, "and", AlignCentre);
    for (const auto &[name, left] : {std::pair{"datesearchstart", 680}, std::pair{"datesearchend", 793}})
        t << control("TextField", name)
                 .in("DetailPanel", kStatusPage)
                 .at(left, 230, 77, 18)
                 .with(entryField("Helvetica", 10))
                 .set("LimitText", 30)
                 .on({"KeyDown"});
    t << panelLabel("historytag", -1, kStatusPage, 471, 232, 112, 14, "History", AlignDefault)
             .set("Transparent", true);
    status(9, 682, 145, 207, 19, true);
    status(8, 466, 148, 212, 16, false);
    status(7, 467, 179, 212, 17, false);
    status(6, 468, 195, 212, 18, false);

    t << imageSplitter("imagesplitter1", "DetailPanel", kStockPage);
    t << panelButton("ItemImageFileBtn", -1, kStockPage, 782, 166, 80, "From File");

    // The list stays in view whatever the panel shows.
    t << historyList("ListBox2", "RoundRectangle21",
                     recordList(8, "65,65,54,120,54,54,54", "Date\tTime\tUser ID\tName\tStatus\t \t \t ",
                                "Helvetica", 10, 15))
             .on({"HeaderPressed", "CellBackgroundPaint", "DoubleClick"});

    // The tabs, created right to left.
    struct Tab {
        int index, left;
        const char *text, *help;
        bool arrow;
    };
    const Tab tabs[] = {
        {2, 716, "Depreciation", "", false},
        {1, 633, "History", "", true},
        {3, 550, "Status", "Click to show item status.", false},
        {0, 466, "Details", "Click to show picture and units in stock etc.", false},
    };
    for (const Tab &tab : tabs)
        t << control("ButtonBox", "Box5", tab.index)
                 .in("RoundRectangle21")
                 .at(tab.left, 109, 74, 20)
                 .with(outlinedButton())
                 .set("text", tab.text)
                 .set("HelpTag", tab.help)
                 .set("Popup", tab.arrow);
}

// One row of the "Main Data" group: where its box, caption and arrow stand.
struct Row {
    int box;         // Itemfield index, the item field number
    int caption;     // Fieldlabel index
    int top;         // box top
    int captionTop;  // caption top
    int limit;
    bool lower;      // rows 9 to 15 keep their distance to the foot
};

// Rows 0 to 15 in row order; row k's arrow is PopupArrow1(k - 1).
QList<Row> mainRows()
{
    QList<Row> rows;
    rows << Row{0, 0, 124, 124, 50, false};
    for (int k = 1; k <= 6; ++k)
        rows << Row{k, k, 144 + 20 * (k - 1), 144 + 20 * (k - 1), 100, false};
    rows << Row{16, 7, 264, 265, 50, false};
    rows << Row{36, 8, 284, 288, 1023, false};
    for (int k = 9; k <= 15; ++k)
        rows << Row{k + 10, k + 110, 349 + 20 * (k - 9), 349 + 20 * (k - 9), 150, true};
    return rows;
}

ControlRecord mainBox(const Row &r)
{
    ControlRecord c = control("LimitedField", "Itemfield", r.box)
                          .in("RoundRectangle22")
                          .at(119, r.top, 280, r.box == 36 ? 63 : 18)
                          .with(entryField("Helvetica", 10))
                          .set("SpellCheck", true)
                          .set("LimitText", r.limit)
                          .set("Text", QString::number(r.box));
    if (r.box == 36)
        c.lock(LockAll);
    else
        c.lock(r.lower ? LockLeft | LockRight | LockBottom : LockLeft | LockTop | LockRight);
    if (r.box == 0)
        c.set("SpellCheck", false)
            .set("HelpTag", "To lookup a barcode via the internet scan the barcode and click iLookup");
    return c;
}

ControlRecord mainCaption(const Row &r)
{
    return control("Label", "Fieldlabel", r.caption)
        .in("RoundRectangle22")
        .at(36, r.captionTop, 75, 18)
        .lock(r.lower ? LockLeft | LockBottom : 0)
        .with(plainLabel("Helvetica", 10, true, AlignRightEdge))
        .set("Text", QString::number(r.box));
}

void leftHalf(LayoutTable &t)
{
    t << mainDataGroup("RoundRectangle22", kItems);
    const QList<Row> rows = mainRows();
    // Creation order: boxes 0 to 6, the never-shown box 8, box 16, the
    // captions of rows 0 to 8, box 36, boxes 19 to 22, the captions of
    // rows 9 to 15, boxes 23 to 25, then the arrows.
    for (int k = 0; k <= 6; ++k)
        t << mainBox(rows.at(k));
    t << control("LimitedField", "Itemfield", 8)
             .in("RoundRectangle22")
             .at(116, 284, 190, 63)
             .lock(LockAll)
             .hidden()
             .with(entryField("Helvetica", 10))
             .set("SpellCheck", true)
             .set("LimitText", 1023)
             .set("Text", "8");
    t << mainBox(rows.at(7));
    for (int k = 0; k <= 8; ++k)
        t << mainCaption(rows.at(k));
    t << mainBox(rows.at(8));
    for (int k = 9; k <= 12; ++k)
        t << mainBox(rows.at(k));
    for (int k = 9; k <= 15; ++k)
        t << mainCaption(rows.at(k));
    for (int k = 13; k <= 15; ++k)
        t << mainBox(rows.at(k));
    for (int k = 1; k <= 15; ++k) {
        const Row &r = rows.at(k);
        // The arrow stands beside its box, a little below the box's top.
        const int top = r.box == 36 ? 290 : r.top + (r.lower ? 5 : 6);
        t << control("PopupArrow", "PopupArrow1", k - 1)
                 .in("RoundRectangle22")
                 .at(405, top, 10, 9)
                 .lock(r.lower ? LockRight | LockBottom : LockTop | LockRight)
                 .hidden()
                 .set("Facing", 3);
    }

    // The command bar, made in this order.
    addCommandBar(t, kItems,
                  {{30, 264, "New", 14, false},
                   {17, 183, "Update", 15, false},
                   {16, 102, "Delete", 16, false},
                   {15, 20, "iLookup", 17, true},
                   {14, 345, "Print", 30, true}});
    t << captionEditingStrip("itemlabels", kItems);
    t << recordStepButton("itemDetPrev", kItems, 848, "Previous");
    t << recordStepButton("itemDetNext", kItems, 928, "Next");
}

} // namespace

LayoutTable itemTable() { return tableOf({rightHalf, leftHalf}); }

} // namespace details
