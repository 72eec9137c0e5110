// The label editor's classic property panels (layout steps 21 to 24): the
// four-page panel PagePanel3 with the margins and start fields, the custom
// field list, the no-selection canvas and the print-mode text page; on its
// second page the format tabs over formatPanel, whose pages hold the format
// pages (PagePanel4: text, barcode, line, none, picture), the data source
// and the element's place and size. With them come the "Print Options"
// button, five hidden user fields and the daily backup timer.
//
// All of it lies left of or above the window (negative x), and nothing moves
// it in: the controls hold the selected element's properties, which the
// editor's commands read and write in place.
#include "pages/editor/tables.h"

#include "mainwindow/layout/pages.h"

namespace editorpage {

using namespace mainwin::layout;
using namespace tablewin;

namespace {

// The sidebar's labels: Arial 11 bold, transparent.
ControlRecord sideLabel(const QString &name, int index, int l, int t, int w, int h, const QString &text, int align)
{
    // Sets neither parent nor lock; callers chain those onto the returned record. An index of -1
    // is passed for labels that are reached by name alone, such as fieldLbl and leftLbl.
    return control("Label", name, index)
        .at(l, t, w, h)
        .with(plainLabel("Arial", 11, true, align))
        .set("Transparent", true)
        .set("Text", text);
}

// A pop-up chooser drawn by the window's popuphere handlers, and the value
// label that names its choice.
ControlRecord chooser(int index, int l, int t, int w, int h)
{
    // The index picks the member of the popuphere array that loadproperties shows or hides, so it
    // must be unique across the four tables.
    return control("Canvas", "popuphere", index)
        .at(l, t, w, h)
        .with({{"Transparent", true}, {"DoubleBuffer", false}, {"AcceptFocus", false}});
}
ControlRecord valueLabel(int index, int l, int t, int w)
{
    // "Items" stands here until loadproperties writes the real value. The index is the label's own
    // and need not match its chooser's: rollovers 0 belongs to popuphere 6, and rollovers 1 to
    // popuphere 0.
    return sideLabel("rollovers", index, l, t, w, 14, "Items", AlignLeftEdge);
}

PropList sideField(bool bold)
{
    // Bold is used for the text size, line width and corner radius fields, plain for the arrange
    // fields and heiFld1.
    PropList p = entryField("Arial", 11);
    p += PropList{{"Bold", bold}};
    return p;
}

PropList canvasLook(bool doubleBuffer)
{
    // Double buffering is asked for by noSelCanv alone; the other canvases with this look mainly
    // group controls so that they can be shown or hidden together.
    return {{"Transparent", true}, {"DoubleBuffer", doubleBuffer}, {"AcceptFocus", false}};
}

PropList styledArea()
{
    // Styled text is needed because loadproperties copies lblFldDat into lblFldDat2 as HTML, and
    // lookOf reads font, size and style from the latter. The focus ring is left to the caller.
    return {{"Styled", true},  {"ScrollbarVertical", true}, {"TextFont", "Arial"}, {"TextSize", 0},
            {"Bold", false},   {"SpellCheck", true},        {"Border", true},      {"Text", ""}};
}

// The buttons drawn in the button class's own scheme and font.
PropList defaultButton(bool filled, const QString &font, int size)
{
    // The text inset goes with the fill: filled buttons have it, outlined ones do not.
    PropList p = filled ? filledButton() : outlinedButton();
    p += PropList{{"textFont", font}, {"textSize", size}, {"textInset", filled}};
    return p;
}

// "B", "I" and "U", any of them on at once.
ControlRecord styleSegments(const QString &name, int l, int t)
{
    // The order of the items is fixed by showPalette, which sets segment 0 from bold, 1 from
    // italic and 2 from underline.
    return control("SegmentedControl", name)
        .at(l, t, 190, 22)
        .lock(LockLeft | LockTop)
        .with({{"SelectionType", 1}, {"Items", "B\nI\nU"}})
        .on({"Action", "Open"});
}

ControlRecord userField(int index, int l, int t, int w, const char *font)
{
    // These fields stand at x 1668 or more, right of the page's 1023 pixels, and are hidden as
    // well.
    return control("TextField", "Userfield", index)
        .at(l, t, w, 16)
        .lock(LockLeft | LockBottom)
        .hidden()
        .with(entryField(font, 9));
}

} // namespace

LayoutTable propertyPanelsStep21()
{
    // This table comes before the other three because they build on it: step 22 puts formatPanel
    // into PagePanel3, step 23 fills the PagePanel4 made in step 22, and step 24 puts a label into
    // a chooser from step 23.
    LayoutTable t;
    // At -106 with a height of 20 it ends above the window's top edge, and it is hidden too.
    t << control("ButtonBox", "Box4", 2)
             .at(0, -106, 100, 20)
             .hidden()
             .with(defaultButton(true, "Helvetica", 12))
             .set("text", "Print Options")
             .set("mIndex", 2)
             .set("Popup", true)
             .set("popupMenu", true);
    t << userField(7, 1668, 1077, 155, "Geneva");
    t << userField(10, 1668, 1049, 160, "Geneva");
    t << userField(23, 1668, 1027, 155, "Helvetica").set("LimitText", 30);
    // Disabled, read-only and without a focus ring, this field displays a value and takes no
    // typing.
    t << userField(21, 1678, 1000, 59, "Geneva").disabled().set("ReadOnly", true).set("UseFocusRing", false);
    t << userField(6, 1668, 1096, 155, "Geneva");
    // Off until start-up switches it on; once a day.
    t << control("Timer", "checkDailyTimer").with({{"Mode", 0}, {"Period", 86400 * 1000}}).on({"Action"});

    // loadproperties chooses the page: Value 2 (page 3) when cfield2 is -1, meaning nothing is
    // selected, else Value 1 (page 2) with the format tabs. Pages 1 and 4 are not set there.
    t << control("PagePanel", "PagePanel3")
             .at(-349, 529, 328, 332)
             .lock(LockLeft | LockTop | LockBottom)
             .with({{"PanelCount", 4}, {"Value", 0}})
             .on({"Change"});
    t << control("Separator", "Separator1").in("PagePanel3", 1).at(-341, 770, 305, 9).hidden();
    // Page 1 holds the margins and page 2 the start position on the label sheet; both sets share
    // the same strip at the bottom of the panel.
    t << control("PagePanel", "marginc")
             .in("PagePanel3", 1)
             .at(-342, 795, 307, 39)
             .lock(LockLeft | LockBottom)
             .with({{"PanelCount", 2}, {"Value", 0}});
    auto marginField = [](const char *name, int index, int page, int l, int top, const char *text) {
        PropList p = entryField("Helvetica", 10);
        p += PropList{{"Text", QString::fromLatin1(text)}};
        return control("TextField", name, index).in("marginc", page).at(l, top, 48, 20).with(p);
    };
    // Right-aligned, so the words end next to their field: "Top Margin:" ends at -328 + 69 = -259,
    // and its field starts at -244.
    auto marginCaption = [](int index, int page, int l, int top, int w, int h, const char *text) {
        return control("Label", "startlabel", index)
            .in("marginc", page)
            .at(l, top, w, h)
            .with(plainLabel("Helvetica", 10, true, AlignRightEdge))
            .set("Transparent", true)
            .set("Text", QString::fromLatin1(text));
    };
    // Margins 0 is the top margin and Margins 1 the left one. The captions are created in the
    // other order, so go by the positions when matching them.
    t << marginField("Margins", 0, 1, -244, 805, "0");
    t << marginField("Margins", 1, 1, -107, 805, "0");
    t << marginCaption(7, 1, -191, 803, 69, 22, "Left Margin:");
    t << marginCaption(8, 1, -328, 804, 69, 20, "Top Margin:");
    // labstart 0 is the column ("Across") and labstart 1 the row ("Down"). Both start at 1, since
    // labels are counted from 1, and the fields are hidden along with their captions.
    t << marginField("labstart", 1, 2, -109, 806, "1").hidden();
    t << marginCaption(1, 2, -160, 804, 43, 24, "Down:").hidden();
    t << marginField("labstart", 0, 2, -212, 806, "1").hidden();
    t << marginCaption(0, 2, -339, 805, 117, 20, "Start At Label Across:").hidden();

    // Stands alone on page 3, the page shown while no element is selected; its content comes from
    // the Paint handler.
    t << control("Canvas", "noSelCanv")
             .in("PagePanel3", 3)
             .at(-326, 581, 281, 189)
             .lock(LockLeft | LockTop | LockBottom)
             .with(canvasLook(true))
             .on({"Paint"});
    // Unlike lblFldDat, this area is enabled and has a focus ring, because the text is typed
    // straight into it.
    t << control("TextArea", "lblFldDat1")
             .in("PagePanel3", 4)
             .at(-329, 647, 288, 172)
             .lock(LockAll)
             .with(styledArea())
             .set("UseFocusRing", true)
             .on({"KeyDown", "TextChange"});
    // The carriage return splits the text into two lines, which needs Multiline.
    t << sideLabel("Label11", 1, -322, 529, 274, 38,
                   "You can change the text for this item.\rEnter your text in the box below.", AlignCentre)
             .in("PagePanel3", 4)
             .set("Multiline", true);
    // Its text stays empty so that it draws its caption.
    t << control("ButtonBox", "toDBBtn")
             .in("PagePanel3", 1)
             .at(-214, 744, 176, 22)
             .lock(LockRight | LockBottom)
             .hidden()
             .disabled()
             .with(defaultButton(false, "Arial", 10))
             .set("text", "")
             .set("Caption", "Add To Database")
             .on({"Action"});
    // Name, value and the "~"-separated choices, which the widths leave out
    // of sight.
    t << control("Listbox", "customFldLst")
             .in("PagePanel3", 1)
             .at(-336, 549, 293, 220)
             .lock(LockLeft | LockTop | LockBottom)
             .hidden()
             .with({{"ColumnCount", 3}, {"ColumnWidths", "40%,60%"}, {"HasHeading", false}, {"DefaultRowHeight", 26},
                    {"TextFont", "Arial"}, {"TextSize", 11}, {"Bold", false}, {"GridLinesHorizontal", 0},
                    {"GridLinesVertical", 0}, {"ScrollBarVertical", true}, {"ScrollbarHorizontal", false},
                    {"SelectionType", 0}, {"RequiresSelection", false}, {"ColumnsResizable", false},
                    {"EnableDrag", false}, {"EnableDragReorder", false}, {"Hierarchical", false}, {"Border", true},
                    {"UseFocusRing", false}})
             .on({"CellBackgroundPaint", "LostFocus", "DoubleClick"});
    // This page repeats the font, size and style rows of PagePanel4's text page. The captions
    // share control arrays with that page, so they carry different indexes: Label1 is 14 here and
    // 1 there.
    t << sideLabel("Label1", 14, -330, 568, 70, 13, "Text Font", AlignRightEdge).in("PagePanel3", 4);
    t << sideLabel("Label5", 3, -330, 594, 70, 13, "Text Size", AlignRightEdge).in("PagePanel3", 4);
    t << sideLabel("Label6", 4, -330, 618, 70, 13, "Text Style", AlignRightEdge).in("PagePanel3", 4);
    t << chooser(13, -250, 567, 190, 20).in("PagePanel3", 4);
    // A child of the page, not of the chooser it lies on.
    t << valueLabel(13, -245, 569, 125).in("PagePanel3", 4);
    // The twin of SegmentedControl1 on the text page; showPalette sets the other one, not this.
    t << styleSegments("SegmentedControl2", -251, 615).in("PagePanel3", 4);
    // Lies against the right end of TextField7, which spans -250 to -78 and is created in step 22.
    t << chooser(14, -80, 592, 20, 20).in("PagePanel3", 4);
    return t;
}

LayoutTable propertyPanelsStep22()
{
    LayoutTable t;
    // The size field of the print-mode text page; TextField6 is its counterpart on the format
    // page.
    t << control("TextField", "TextField7")
             .in("PagePanel3", 4)
             .at(-250, 592, 172, 20)
             .lock(LockLeft | LockTop)
             .with(sideField(true))
             .set("Mask", "#############")
             .set("UseFocusRing", false)
             .set("Text", "Items")
             .on({"KeyDown"});
    // Starts at 557, directly below the 28-pixel tab strip at 529. Its three pages answer to the
    // three tabs: format, data source and arrange.
    t << control("PagePanel", "formatPanel")
             .in("PagePanel3", 2)
             .at(-349, 557, 328, 295)
             .lock(LockLeft | LockTop)
             .with({{"PanelCount", 3}, {"Value", 0}});

    // The data source page.
    t << control("Canvas", "fieldattributes")
             .in("formatPanel", 2)
             .at(-341, 568, 310, 208)
             .lock(LockLeft | LockTop | LockBottom)
             .with(canvasLook(false));
    // loadproperties shows this caption and chooser 10 first, and fillKindPage then hides them
    // again for a picture. That order matters, or they would stay visible for pictures.
    t << sideLabel("Label1", 2, -330, 637, 85, 13, "Get Data From", AlignRightEdge)
             .in("fieldattributes")
             .lock(LockLeft | LockBottom);
    t << chooser(10, -233, 635, 190, 20).in("fieldattributes").lock(LockLeft | LockBottom);
    // Page 0 means the parent has no pages, and 10 is the parent's index in its array. As a child
    // of the chooser, the label disappears with it.
    t << valueLabel(10, -228, 637, 125).in("popuphere", 0, 10);
    // showDataSource sets the page from the recognised source: Value 0 shows the data text, 1 the
    // field choosers and 2 the editor button.
    t << control("PagePanel", "dataEntryPanel")
             .in("fieldattributes")
             .at(-336, 659, 302, 112)
             .lock(LockLeft | LockBottom)
             .with({{"PanelCount", 3}, {"Value", 0}});
    // Shows the element's data; typing goes elsewhere.
    t << control("TextArea", "lblFldDat")
             .in("dataEntryPanel", 1)
             .at(-230, 671, 188, 86)
             .lock(LockRight | LockBottom)
             .disabled()
             .with(styledArea())
             .set("UseFocusRing", false)
             .on({"TextChange", "KeyDown"});
    // Shown and hidden together with lblFldDat, which it describes; pictures have neither.
    t << sideLabel("fieldLbl", -1, -331, 677, 93, 75, "Current Contents\r\rClick Format \rTo Edit", AlignCentre)
             .in("dataEntryPanel", 1)
             .set("Multiline", true);
    t << chooser(11, -232, 664, 190, 20).in("dataEntryPanel", 2);
    t << valueLabel(11, -227, 666, 144).in("popuphere", 0, 11);
    // "Field" is a starting text; showDataSource replaces it with the caption that suits the
    // source.
    t << sideLabel("Label1", 11, -331, 667, 85, 13, "Field", AlignRightEdge).in("dataEntryPanel", 2);
    // showDataSource finds this button by index 37 and changes its text when the source calls for
    // another caption.
    t << control("ButtonBox", "Box4", 37)
             .in("dataEntryPanel", 3)
             .at(-231, 664, 190, 20)
             .with(defaultButton(true, "Helvetica", 12))
             .set("text", "Show Editor")
             .set("mIndex", 37);
    t << sideLabel("Label1", 13, -329, 667, 85, 13, "Edit", AlignRightEdge).in("dataEntryPanel", 3);
    // The second chooser row. It and its caption, Label1 12, are visible only when the recognised
    // source has a second value to choose.
    t << chooser(12, -232, 691, 190, 20).in("dataEntryPanel", 2);
    t << valueLabel(12, -227, 693, 144).in("popuphere", 0, 12);
    t << sideLabel("Label1", 12, -331, 694, 85, 13, "Field", AlignRightEdge).in("dataEntryPanel", 2);
    t << control("Rectangle", "Rectangle1")
             .in("dataEntryPanel", 1)
             .at(-332, 665, 294, 1)
             .lock(LockLeft | LockTop | LockRight)
             .with(filledRect(rgb(0xDBDBDB), 0, rgb(0)));

    // The arrange page: the element's place and size.
    auto arrangeField = [](const char *kind, const char *name, int l, int top) {
        // The kind is a parameter because the height field has a class of its own. Fields lock to
        // the bottom and captions to the top, yet they stay in line because formatPanel keeps its
        // height.
        return control(QString::fromLatin1(kind), QString::fromLatin1(name))
            .in("formatPanel", 3)
            .at(l, top, 75, 20)
            .lock(LockLeft | LockBottom)
            .with(sideField(false))
            .set("Alignment", AlignLeftEdge);
    };
    auto arrangeLabel = [](const char *name, int l, const char *text, int top) {
        return sideLabel(QString::fromLatin1(name), -1, l, top, 50, 20, QString::fromLatin1(text), AlignRightEdge)
            .in("formatPanel", 3)
            .lock(LockLeft | LockTop);
    };
    // The four fields take ggx, ggy, ggw and ggh from loadproperties, as plain decimals of up to
    // 12 significant digits.
    t << arrangeField("TextField", "leftFld", -277, 576).on({"KeyDown"});
    t << arrangeLabel("leftLbl", -336, "Left", 577);
    t << arrangeLabel("topLbl", -192, "Top", 577);
    t << arrangeField("TextField", "topFld", -130, 576).on({"KeyDown"});
    t << arrangeField("TextField", "widFld", -277, 602).on({"KeyDown"});
    t << arrangeLabel("widLbl", -334, "Width", 603);
    // Reacts to TextChange, so filling it from code can also trigger its handler; loadproperties
    // holds inproperties at 1 meanwhile.
    t << arrangeField("CustomheiFld", "heiFld", -131, 602).on({"TextChange"});
    t << arrangeLabel("heightLbl", -192, "Height", 603);

    // fillKindPage sets the Value by element type: 0 for text, 1 for a barcode, 2 for a line,
    // rectangle or circle and 4 for a picture. A picture thus gets page 5, where picoptions lies.
    // Value 3 is not used there.
    t << control("PagePanel", "PagePanel4")
             .in("formatPanel", 1)
             .at(-345, 616, 321, 102)
             .lock(LockLeft | LockTop)
             .with({{"PanelCount", 5}, {"Value", 0}});
    // The first controls of its text page.
    t << chooser(4, -65, 644, 20, 20).in("PagePanel4", 1);
    t << chooser(3, -235, 619, 190, 20).in("PagePanel4", 1);
    // showPalette writes the font name here.
    t << valueLabel(3, -230, 621, 125).in("popuphere", 0, 3);
    return t;
}

LayoutTable propertyPanelsStep23()
{
    LayoutTable t;
    t << sideLabel("Label6", 3, -334, 670, 85, 13, "Text Style", AlignRightEdge).in("PagePanel4", 1);
    t << sideLabel("Label5", 2, -334, 646, 85, 13, "Text Size", AlignRightEdge).in("PagePanel4", 1);
    t << sideLabel("Label1", 1, -334, 620, 85, 13, "Text Font", AlignRightEdge).in("PagePanel4", 1);
    t << chooser(0, -235, 619, 190, 20).in("PagePanel4", 2);
    // Shows the barcode type, el.gspec, which also decides whether the code counts as square.
    t << valueLabel(1, -231, 621, 125).in("popuphere", 0, 0);
    t << sideLabel("Label18", 7, -333, 671, 84, 14, "Show Text", AlignRightEdge).in("PagePanel4", 2);
    t << sideLabel("Label17", 6, -301, 647, 52, 13, "Scale", AlignRightEdge).in("PagePanel4", 2);
    t << sideLabel("Label13", 5, -311, 620, 62, 15, "Code Type", AlignRightEdge).in("PagePanel4", 2);
    t << chooser(8, -69, 619, 27, 20).in("PagePanel4", 3);
    t << sideLabel("Label21", 12, -319, 621, 73, 13, "Line Width", AlignRightEdge).in("PagePanel4", 3);
    t << chooser(1, -235, 644, 56, 20).in("PagePanel4", 2);
    // Holds the result of scaleText: a gsize of 80 reads "80%", -1 reads "1 dot" and -3 reads "3
    // dots".
    t << valueLabel(2, -231, 646, 38).in("popuphere", 0, 1);
    // Receives the text size from showPalette. Chooser 4, created in step 22, lies against its
    // right end.
    t << control("TextField", "TextField6")
             .in("PagePanel4", 1)
             .at(-235, 644, 172, 20)
             .lock(LockLeft | LockTop)
             .with(sideField(true))
             .set("Mask", "#############")
             .set("UseFocusRing", false)
             .set("Text", "Items")
             .on({"KeyDown"});
    // Shows the line width, el.glwid, for lines, rectangles and circles alike.
    t << control("TextField", "TextField2")
             .in("PagePanel4", 3)
             .at(-232, 619, 170, 20)
             .lock(LockLeft | LockTop)
             .with(sideField(true))
             .on({"KeyDown"});

    // The picture page: its three source buttons draw their captions.
    t << control("Canvas", "picoptions").in("PagePanel4", 5).at(-336, 620, 292, 68).hidden().with(canvasLook(false));
    auto sourceButton = [](const char *name, int top, const char *caption, const char *help) {
        return control("ButtonBox", QString::fromLatin1(name))
            .in("picoptions")
            .at(-175, top, 127, 18)
            .with(defaultButton(false, "Arial", 10))
            .set("text", "")
            .set("Caption", QString::fromLatin1(caption))
            .set("HelpTag", QString::fromLatin1(help))
            .on({"Action"});
    };
    // The rows run from the bottom up, 19 pixels apart for a height of 18, so on screen Current
    // Item Logo is at the top and Any Image at the bottom.
    t << sourceButton("BevelButton4", 663, "Any Image", "This will show any image");
    t << sourceButton("BevelButton3", 644, "Company Logo", "This will show the company logo from the Preferences");
    t << sourceButton("BevelButton2", 625, "Current Item Logo",
                      "When using the database this will show the image for the current item.");
    t << sideLabel("Label11", 2, -329, 625, 138, 61,
                   "Set your image using the buttons to the right.\rThe default is Company Logo.", AlignLeftEdge)
             .in("picoptions")
             .set("Multiline", true);
    t << styleSegments("SegmentedControl1", -236, 667).in("PagePanel4", 1);
    t << sideLabel("Label17", 7, -164, 647, 36, 16, "Height", AlignRightEdge).in("PagePanel4", 2);
    // A second field for the element's height; loadproperties writes ggh into this and heiFld
    // alike, so both must show the same value.
    t << control("CustomheiFld", "heiFld1")
             .in("PagePanel4", 2)
             .at(-116, 645, 72, 20)
             .lock(LockLeft | LockBottom)
             .with(sideField(false))
             .set("Alignment", AlignLeftEdge)
             
             .on({"TextChange"});
    // fillKindPage hides this caption and its field for the line page, then shows them again for
    // type 4 alone.
    t << sideLabel("cornerRadLbl", -1, -319, 648, 73, 13, "Corner Radius", AlignRightEdge).in("PagePanel4", 3);
    t << control("TextField", "cornerRadFld")
             .in("PagePanel4", 3)
             .at(-232, 646, 170, 20)
             .lock(LockLeft | LockTop)
             .with(sideField(true))
             .on({"KeyDown"});
    t << chooser(2, -235, 670, 190, 20).in("PagePanel4", 2);
    // Reads "Hide Text" when ghum is "0" and "Show Text" otherwise; for a QRCode or Datamatrix it
    // shows ghum itself.
    t << valueLabel(6, -231, 671, 125).in("popuphere", 0, 2);

    // Beside the format pages: the current data and the alignment row.
    t << sideLabel("Label13", 6, -334, 576, 87, 15, "Current Data", AlignRightEdge).in("formatPanel", 1);
    // Needed even while hidden: for a text element fillKindPage reads the font controls' values
    // from it. It becomes visible, with its caption, only when showDataSource asks for the
    // preview.
    t << control("TextArea", "lblFldDat2")
             .in("formatPanel", 1)
             .at(-236, 568, 188, 39)
             .lock(LockLeft | LockTop)
             .hidden()
             .with(styledArea())
             .on({"TextChange"});
    // Groups the alignment row so that one call shows or hides it: visible for text and ordinary
    // barcodes, hidden for square codes, lines and pictures.
    t << control("Canvas", "aligncanv").in("formatPanel", 1).at(-342, 725, 310, 26).with(canvasLook(false));
    t << chooser(6, -233, 725, 190, 20).in("aligncanv");
    return t;
}

LayoutTable propertyPanelsStep24()
{
    LayoutTable t;
    // alignmentWord supplies the text: "Center" and "Centre" both read "Centre", "Right" stays,
    // and anything else, an empty value included, reads "Left".
    t << valueLabel(0, -213, 725, 125).in("popuphere", 0, 6);
    t << sideLabel("Label11", 0, -322, 725, 84, 15, "Alignment", AlignRightEdge).in("aligncanv");
    // Three cells of 108 in one row; its Open handler gives it the cells.
    t << control("GridDisplayListbox", "formatTabs")
             .in("PagePanel3", 2)
             .at(-348, 529, 326, 28)
             .lock(LockLeft | LockTop)
             .with({{"CellWidth", 108}, {"CellHeight", 28}, {"itemCount", 0}, {"selectedCell", 0}, {"hovering", -1},
                    {"scrollbarVisible", false}, {"setting", false}, {"BackgroundColour", rgb(0xFFFFFF)},
                    {"RequiresSelection", true}, {"ScrollBarHorizontal", false}, {"ScrollBarVertical", false},
                    {"TabStop", false}, {"UseFocusRing", false}})
             .on({"Open", "SelectionChanged", "CellPaint"});
    return t;
}

} // namespace editorpage
