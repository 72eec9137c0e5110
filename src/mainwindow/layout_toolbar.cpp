// Layout steps 0 and 1: the controls of the window itself. The toolbar
// strip with its buttons, the back button, the find field and the page
// title along the top; hidden holder controls parked outside the design
// area (record fields the pages show no box for, texts, menu carriers,
// command buttons pressed from code); and the non-visual controls: the web
// client, the mail sender, the serial port, the sockets and three timers.
#include <utility>

#include "mainwindow/layout/pages.h"

namespace mainwin::layout {

namespace {

// The look of the toolbar buttons and the back button.
PropList toolbarStyle()
{
    return {
        {"borderColour", rgb(0x8A8A8A)}, {"borderWidth", 1}, {"cornerWidth", 5}, {"cornerHeight", 5},
        {"fillColour", rgb(0xFEFFCC)}, {"endColour", rgb(0xFEFFFE)}, {"hasGradient", false},
        {"hasBackColour", true}, {"highlightColour", rgb(0xE9E6A2)}, {"mouseDownColour", rgb(0xC1BE7A)},
        {"overEndColour", rgb(0x000000)}, {"downEndColour", rgb(0x000000)}, {"textColour", rgb(0x000000)},
        {"textDownColor", rgb(0xFFFFFF)}, {"textRolloverColour", rgb(0x000000)}, {"textFont", "Arial"},
        {"textSize", 12}, {"textAlign", 1}, {"textPlacement", 1}, {"textInset", true},
        {"showsMouseOver", true}, {"showsMouseDown", true}, {"UseDefaultColors", false},
        {"UseDefaultFont", true}, {"transparency", 0}, {"Transparent", true}, {"DoubleBuffer", true},
        {"EraseBackground", true}, {"AcceptFocus", false}, {"Popup", false}, {"isTab", false},
        {"isDefault", false}, {"selected", 0}, {"appearsDisabled", false}, {"mIndex", -1},
        {"Caption", ""}, {"HelpTag", ""},
    };
}

ControlRecord toolbarButton(const QString &name, int index, int left, const QString &text, int tabIndex, bool arrow)
{
    return control("ButtonBox", name, index)
        .in("Canvas16")
        .at(left, 40, 94, 20)
        .with(toolbarStyle())
        .set("text", text)
        .set("TabIndex", tabIndex)
        .set("popupMenu", arrow);
}

// The parked command buttons pressed from code. Every colour is black: the
// default scheme paints over them while UseDefaultColors is on.
ControlRecord commandButton(const QString &name, int index, int l, int t, int w, int h)
{
    PropList p = blackButtonColours();
    p.append({"UseDefaultColors", true});
    p.append({"cornerWidth", 5});
    p.append({"cornerHeight", 5});
    p.append({"borderWidth", 1});
    p.append({"DoubleBuffer", false});
    p.append({"showsMouseOver", true});
    p.append({"showsMouseDown", true});
    return control("ButtonBox", name, index).at(l, t, w, h).lock(LockLeft | LockBottom).with(p);
}

// A hidden "Untitled" push button in the system font that code presses
// (its Action runs the command); the caption and help tag are its own.
ControlRecord pushedFromCode(const QString &name, int l, int t, int w, int h, const QString &caption,
                             const QString &help = {})
{
    ControlRecord r = commandButton(name, -1, l, t, w, h).hidden().with({{"text", "Untitled"}, {"Caption", caption}});
    if (!help.isEmpty())
        r.set("HelpTag", help);
    return r.with({{"textFont", "System"}, {"textInset", false}, {"hasBackColour", false}}).on({"Action"});
}

// A parked gradient menu button of the record list ("Choose Layout" ...).
ControlRecord menuButton(int index, int l, int t, int w, const QString &text, int mIndex)
{
    return commandButton("Box4", index, l, t, w, 20)
        .with({{"text", text}, {"Caption", ""}, {"Popup", true}, {"mIndex", mIndex}, {"hasGradient", true},
               {"hasBackColour", true}, {"textFont", "Arial"}, {"textSize", 12}});
}

// A hidden record-field holder: the set index is the item's field number,
// and until a record is shown it holds that number.
ControlRecord itemHolder(int field, int l, int t, int w)
{
    return control("LimitedField", "Itemfield", field)
        .at(l, t, w, 16)
        .lock(LockLeft | LockBottom)
        .hidden()
        .disabled()
        .with({{"fieldType", 0}, {"ReadOnly", true}, {"Border", true}, {"TextFont", "Geneva"}, {"TextSize", 9},
               {"TextColor", rgb(0x000000)}, {"BackColor", rgb(0xFFFFFF)}, {"Alignment", 0}, {"LimitText", 0},
               {"Mask", ""}, {"CueText", ""}, {"Password", false}, {"SpellCheck", false},
               {"Text", QString::number(field)}});
}

ControlRecord menuCarrier(const QString &name, int l, int t)
{
    return control("popmenu", name)
        .at(l, t, 32, 32)
        .lock(LockLeft | LockBottom)
        .with({{"Count", 0}, {"listIndex", 0}, {"hMenu", 0}, {"Transparent", true}})
        .on({"Action"});
}

ControlRecord socketServer(const QString &name, int port)
{
    return control("ServerSocket", name)
        .with({{"Port", port}, {"MinimumSocketsAvailable", 1}, {"MaximumSocketsConnected", 1000}})
        .on({"AddSocket"});
}

ControlRecord timer(const QString &name, int period)
{
    return control("Timer", name).with({{"Mode", 0}, {"Period", period}}).on({"Action"});
}

ControlRecord holderLabel(const QString &name, int index, int l, int t, int w, int h, const QString &text)
{
    return control("Label", name, index)
        .at(l, t, w, h)
        .lock(LockLeft | LockBottom)
        .with({{"Text", text}, {"TextFont", "Arial"}, {"TextSize", 10}, {"Bold", true}});
}

} // namespace

LayoutTable step0()
{
    return {
        control("Rectangle", "BgRect")
            .at(0, 67, 1023, 534)
            .lock(LockAll)
            .hidden()
            .with(filledRect(rgb(0xFFFFFF), 0, rgb(0x000000))),
        control("Canvas", "Canvas16")
            .at(39, 33, 788, 31)
            .lock(LockLeft | LockTop)
            .with({{"Transparent", true}, {"AcceptFocus", false}, {"AcceptTabs", false}, {"EraseBackground", true},
                   {"DoubleBuffer", false}}),
        toolbarButton("Box2", 6, 631, "Import", 1, true),
        toolbarButton("Box2", 5, 728, "Preferences", 0, true),
        toolbarButton("mainLayoutsBtn", -1, 534, "Reports/Labels", 2, true).on({"Action"}),
        toolbarButton("Box2", 0, 437, "Book In/Out", 3, true),
        toolbarButton("Box2", 10, 340, "Locations", 4, true),
        toolbarButton("Box2", 1, 242, "Users", 5, true),
        toolbarButton("Box2", 2, 144, "Items", 6, true),
        toolbarButton("Box2", 4, 46, "Menu", 7, false).on({"MouseUp"}),
        control("Canvas", "hover")
            .at(1621, 758, 74, 14)
            .lock(LockLeft | LockBottom)
            .hidden()
            .set("Transparent", true)
            .on({"Paint"}),
        control("ButtonBox", "Canvas2")
            .image("Viduriv")
            .at(729, 9, 21, 20)
            .lock(LockTop | LockRight)
            .with(blackButtonColours())
            .with({{"text", ""}, {"hasImage", true}, {"hasBackColour", false}, {"UseDefaultColors", true},
                   {"cornerWidth", 0}, {"cornerHeight", 0}, {"textInset", false}, {"EraseBackground", false},
                   {"DoubleBuffer", true}, {"popupMenu", false}, {"textFont", "Arial"}, {"textSize", 12}})
            .on({"MouseDown"}),
        control("TextField", "Userfield", 22)
            .at(1450, 1147, 50, 16)
            .lock(LockLeft | LockBottom)
            .hidden()
            .disabled()
            .with({{"ReadOnly", true}, {"Border", false}, {"TextFont", "Geneva"}, {"TextSize", 9},
                   {"TextColor", rgb(0x000000)}, {"BackColor", rgb(0xFFFFFF)}, {"Alignment", 0}, {"LimitText", 0},
                   {"Mask", ""}, {"CueText", ""}, {"Password", false}, {"SpellCheck", false}, {"Text", ""}}),
        control("TextField", "superuser")
            .at(1416, 1214, 106, 16)
            .lock(LockLeft | LockBottom)
            .hidden()
            .disabled()
            .with({{"ReadOnly", true}, {"Border", true}, {"TextFont", "Geneva"}, {"TextSize", 9}})
            .on({"TextChange"}),
        itemHolder(9, 1416, 1079, 72),
        itemHolder(7, 1414, 1057, 70),
        itemHolder(12, 1406, 1164, 103),
        itemHolder(13, 1476, 1102, 56),
        itemHolder(14, 1521, 1079, 50),
        itemHolder(10, 1416, 1124, 72),
        itemHolder(11, 1512, 1124, 72),
        control("TextField", "Search")
            .at(749, 9, 190, 20)
            .lock(LockTop | LockRight)
            .with({{"Border", true}, {"UseFocusRing", false}, {"TextFont", "Helvetica"}, {"TextSize", 12},
                   {"TextColor", rgb(0x000000)}, {"BackColor", rgb(0xFFFFFF)}, {"Alignment", 0}, {"LimitText", 0},
                   {"Mask", ""}, {"CueText", ""}, {"Text", ""}})
            .on({"GotFocus", "KeyDown"}),
        control("Label", "findtext")
            .in("Search")
            .at(749, 9, 180, 20)
            .lock(LockTop | LockRight)
            .disabled()
            .with({{"Text", "Find In Items"}, {"Transparent", true}, {"Selectable", false}, {"Multiline", false},
                   {"TextAlign", 2}, {"TextColor", rgb(0x7F7F7F)}, {"TextFont", "Helvetica"}, {"TextSize", 9},
                   {"Bold", true}})
            .on({"MouseDown"}),
        holderLabel("curite", -1, 1414, 1185, 60, 12, "Label:").hidden().set("TextAlign", 0),
        control("Label", "Toplabel")
            .at(25, 4, 466, 26)
            .with({{"Text", "Menu"}, {"Transparent", true}, {"Multiline", false}, {"TextAlign", 0},
                   {"TextColor", rgb(0x000000)}, {"TextFont", "Helvetica"}, {"TextSize", 18}, {"Bold", true}}),
        pushedFromCode("MenuButton", 1428, 1017, 60, 29, "Menu", "Return to main index"),
        holderLabel("copycat", 1, 1416, 1241, 127, 17, "cc"),
        control("HTTPSocket", "TCPSocket1")
            .with({{"Address", ""}, {"Port", 80}, {"httpProxyAddress", ""}, {"httpProxyPort", 0}, {"yield", false}})
            .on({"AuthenticationRequired", "Error", "PageReceived"}),
        timer("Timer1", 2000),
        menuCarrier("popupdata", 1513, 906),
    };
}

LayoutTable step1()
{
    LayoutTable t = {
        menuCarrier("NavMenu", 1444, 906),
        control("TextField", "hoverfield")
            .at(1596, 784, 80, 16)
            .lock(LockLeft | LockBottom)
            .hidden()
            .with({{"ReadOnly", false}, {"Border", true}, {"TextFont", "Arial"}, {"TextSize", 10}, {"Bold", true}})
            .on({"KeyDown"}),
        commandButton("Box2", 100, 1707, 767, 74, 20)
            .hidden()
            .with({{"text", "Hello"}, {"Caption", ""}, {"hasGradient", true}, {"hasBackColour", true},
                   {"textFont", "Arial"}, {"textSize", 12}, {"textInset", true}}),
        control("Serial", "Serial1")
            .with({{"Baud", 6}, {"Bits", 3}, {"Parity", 2}, {"Stop", 0}, {"XON", false}, {"CTS", false},
                   {"DTR", false}}),
        holderLabel("Fieldlabel1", 24, 1373, 1284, 283, 26, "").set("Multiline", true),
        holderLabel("Fieldlabel", 27, 1958, 785, 167, 16, "Current Users and Allocation").hidden(),
        control("TCPSocket", "serversock", 0).with({{"Address", ""}, {"Port", 80}}),
        socketServer("mserversocket", 2080),
        pushedFromCode("PushButton1", 1688, 738, 69, 20, "Untitled"),
        menuCarrier("Contextualfind", 2015, 857),
        socketServer("mServerSocket2", 2081),
        control("ButtonBox", "Box2", 8)
            .image("backArrow")
            .at(7, 40, 27, 20)
            .with(toolbarStyle())
            .with({{"text", ""}, {"hasImage", true}, {"popupMenu", false}})
            .on({"MouseUp"}),
        pushedFromCode("PushButton2", 1325, 1009, 69, 20, "Untitled"),
    };
    // A column of item-field holders (field number, top).
    static const std::pair<int, int> kHolders[] = {{17, 1175}, {18, 1196}, {26, 1214},
                                                   {27, 1234}, {28, 1256}, {30, 1283}};
    for (const auto &[field, top] : kHolders)
        t << itemHolder(field, 1540, top, 72);
    t += {
        control("Canvas", "Canvas5")
            .at(1444, 678, 628, 28)
            .lock(LockLeft | LockBottom)
            .with({{"Transparent", true}, {"EraseBackground", false}})
            .on({"MouseDown", "Paint"}),
        control("RectBox", "RoundRectangle18")
            .at(1316, 1234, 116, 110)
            .lock(LockLeft | LockBottom)
            .with({{"title", "Controls"}, {"colour", rgb(0x939393)}, {"linesize", 3}, {"Transparent", true}}),
        timer("Timer4", 1),
        timer("Timer3", 1000),
        menuButton(4, 1310, 1102, 100, "Choose Layout", 4),
        menuButton(3, 1316, 1130, 90, " Choose Type", -1),
        menuButton(1, 1310, 1202, 90, "View/Export", -1).hidden(),
        control("Label", "cscroll")
            .at(1373, 826, 387, 20)
            .lock(LockLeft | LockBottom)
            .with({{"Text", "Untitled"}, {"TextFont", "System"}, {"TextSize", 0}, {"Bold", false}}),
        control("SMTPSocket", "TCPSocket2")
            .with({{"Address", ""}, {"Port", 0}, {"Username", ""}})
            .on({"ServerError", "Error", "MailSent"}),
        control("Canvas", "selecteditem")
            .at(1213, 702, 100, 100)
            .lock(LockRight | LockBottom)
            .set("Transparent", true),
    };
    return t;
}

} // namespace mainwin::layout
