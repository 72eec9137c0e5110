#include "prefsui/settingsbinding.h"
#include "platform/savefile.h"
#include "state/wordforms.h"
#include "settings/settingswindow.h"

#include "net/sharing.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <QFileDialog>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QRegularExpressionValidator>

#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "state/wiring.h"
#include "db/databaseutils.h"
#include "db/backup.h"
#include "db/dbaseconnect.h"
#include "devices/handheld/links.h"
#include "db/interchange.h"
#include "mainwindow/mainwindow.h"
#include "pages/booking/bookingpage.h"
#include "pages/editor/editorpage.h"
#include "records/bookingforms.h"
#include "records/emailreminder.h"
#include "records/fines.h"
#include "records/onlinelookup.h"
#include "records/pictureresize.h"
#include "uicommon/tagswin.h"
#include "uicommon/uicommon.h"
#include "personality/applypersonality.h"
#include "personality/newpers.h"
#include "personality/personalityfiles.h"
#include "personality/personalitylinks.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "uicommon/popmenu.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Tabbar.h"
#include "layout/templates.h"
#include "uicommon/dialogsupport.h"
#include "uitable/controlfactory.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

namespace settingsui {

QPointer<settings> settings::s_window[2];

namespace style {
// The design every button of the two windows shares.
const tablewin::PropList button = {
    {QStringLiteral("textFont"), QStringLiteral("Arial")}, {QStringLiteral("textSize"), 12},
    {QStringLiteral("UseDefaultColors"), true},           {QStringLiteral("UseDefaultFont"), true},
    {QStringLiteral("textAlign"), 1},                     {QStringLiteral("textPlacement"), 1},
    {QStringLiteral("cornerWidth"), 5},                   {QStringLiteral("cornerHeight"), 5},
    {QStringLiteral("borderWidth"), 1},                   {QStringLiteral("showsMouseOver"), true},
    {QStringLiteral("showsMouseDown"), true},             {QStringLiteral("mIndex"), -1}};

const tablewin::PropList title = {{QStringLiteral("TextFont"), QStringLiteral("Helvetica")},
                                  {QStringLiteral("TextSize"), 18},
                                  {QStringLiteral("Bold"), true},
                                  {QStringLiteral("TextColor"), QColor(Qt::white)},
                                  {QStringLiteral("Transparent"), true}};

const tablewin::PropList text = {{QStringLiteral("TextFont"), QStringLiteral("System")},
                                 {QStringLiteral("TextSize"), 13},
                                 {QStringLiteral("Multiline"), true},
                                 {QStringLiteral("Transparent"), true}};

const tablewin::PropList arial12 = {{QStringLiteral("TextFont"), QStringLiteral("Arial")},
                                    {QStringLiteral("TextSize"), 12}};

const QStringList buttonEvents = {QStringLiteral("MouseDown"), QStringLiteral("MouseUp")};
} // namespace style

namespace {

// A window opened without the start-up's database set-up: its buttons set
// nothing up and report no success.
class NoSetupAction : public SetupAction {
public:
    int setupdatabases(int) override { return 0; }
};

// The system's open-file chooser.
class SystemFileChooser : public FileChooser {
public:
    QString openFile(QWidget *parent) override { return QFileDialog::getOpenFileName(parent); }
};
wiring::Slot<FileChooser> &fileChooserSlot()
{
    return wiring::slotOf<FileChooser, SystemFileChooser, "settingsui::FileChooser">();
}

wiring::Slot<SerialPorts> &serialPortsSlot() { return kinds::serialPorts(); }

// A window opened without the main window's commands: a chosen row does
// nothing more than save and close.
class NoPreferenceCommands : public PreferenceCommands {
public:
    void dopreferences(const QString &) override {}
};

FileChooser &fileChooser() { return fileChooserSlot().get(); }

// A window opened without the record layer's numbering rows: nothing read,
// nothing to write.
class NoNumbering : public init::Numbering {
public:
    void getserialnumber(const QString &) override {}
    bool setserialnum(const QString &) override { return true; }
    QString storedCounter(const QString &) override { return {}; }
};

// A window opened without the start-up: no stand-in, no splash, always
// allowed.
class NoStartup : public init::SettingsStartup {
public:
    void standIn(int) override {}
    void closeSplash() override {}
    bool allowed() override { return true; }
};

// A window opened without the application: nothing.
class NoApplication : public init::SettingsApplication {
public:
    void importWizard(int) override {}
    int setupdatabases(int) override { return 0; }
    void mainToStartPage() override {}
    void setdatanames() override {}
    void redrawMain() override {}
};

NoSetupAction noSetupAction;
NoPreferenceCommands noPreferenceCommands;
NoNumbering noNumbering;
NoStartup noStartup;
NoApplication noApplication;

} // namespace

Windows::Windows() : Windows(noPreferenceCommands, noSetupAction) {}

Windows::Windows(PreferenceCommands &commands, SetupAction &setup)
    : Windows(commands, setup, noNumbering, noStartup, noApplication)
{
}

Windows::Windows(PreferenceCommands &commands, SetupAction &setup, init::Numbering &numbering,
                 init::SettingsStartup &startup, init::SettingsApplication &application)
    : m_commands(&commands), m_setup(&setup), m_numbering(&numbering), m_startup(&startup),
      m_application(&application)
{
}

namespace {

// The largest logo held: far beyond any well, small enough to keep.
constexpr int kMaxPictureSide = 10000;

const tablewin::PropList &buttonStyle = style::button;
const tablewin::PropList &titleStyle = style::title;
const tablewin::PropList &textStyle = style::text;
const QStringList &buttonEvents = style::buttonEvents;

constexpr int kPanelLeft = 158, kPanelTop = 12, kPanelWidth = 655, kPanelHeight = 420;

tablewin::ControlRecord section(int index, int row, const char *caption)
{
    return tablewin::control("ButtonBox", "sectionBtn", index)
        .at(20, 20 + row * 38, 126, 30)
        .with(buttonStyle)
        .set("text", QString::fromLatin1(caption))
        .set("mIndex", index)
        .on(buttonEvents);
}

tablewin::ControlRecord box2(int index, const char *caption)
{
    return tablewin::control("ButtonBox", "Box2", index).with(buttonStyle).set("text", QString::fromLatin1(caption)).on(
        buttonEvents);
}

// A page's title on the band across the top of the page area.
tablewin::ControlRecord title(const char *set, int index, int page, const char *text)
{
    return tablewin::control("Label", set, index)
        .in("prefpanel", page + 1)
        .at(kPanelLeft + 14, kPanelTop + 7, 500, 26)
        .with(titleStyle)
        .set("Text", QString::fromLatin1(text));
}

// The frame: the section column, the bottom buttons, the page panel with
// its titles, the welcome and set-up-done pages, and NavMenu below the
// visible window.
tablewin::LayoutTable frameTable()
{
    using tablewin::control;
    return {
        section(4, 4, "Serial Numbers"),
        section(5, 5, "Organisation"),
        section(1, 1, "Default Settings"),
        section(6, 6, "Passwords"),
        section(3, 3, "Personalities"),
        section(7, 7, "Mobile Settings"),
        section(0, 0, "Databases"),
        box2(24, "Next >").at(703, 438, 100, 26),
        box2(25, "< Back").at(593, 438, 100, 26),
        control("PagePanel", "prefpanel")
            .at(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight)
            .set("PanelCount", 11)
            .on({QStringLiteral("Change")}),
        title("screentext", 30, 0, "Serial Number Preferences"),
        title("Fieldlabel1", 23, 1, "Default Settings"),
        title("Fieldlabel1", 22, 2, "Your Organisation Information"),
        title("Fieldlabel1", 6, 3, "Access Passwords"),
        title("Fieldlabel1", 1, 5, "Mobile Settings"),
        title("screentext", 34, 7, "Welcome To Halvex"),
        // A narrow column at the left: the product picture stands to its right.
        control("Label", "screentext", 35)
            .in("prefpanel", 8)
            .at(178, 66, 290, 276)
            .with(textStyle)
            .set("TextSize", 12)
            .set("Text", QStringLiteral("Thankyou for choosing Halvex. In order to get started Halvex needs some "
                                        "information about how you want to use it.\r\rThere are many options to use "
                                        "in Halvex, which are explained in the accompanying PDF format manual.\r\r"
                                        "You can also navigate using the < Back and Next > buttons.\r\rClick \"Setup "
                                        "Halvex\" to get started,.\r\rOr click \"Use Default Settings\" to use "
                                        "Halvex with its defaults, no other buttons will work at this stage.")),
        box2(33, "Use Default Settings").in("prefpanel", 8).at(178, 350, 160, 28),
        box2(27, "Setup Halvex").in("prefpanel", 8).at(178, 386, 160, 28),
        title("screentext", 0, 8, "Halvex Is Setup"),
        // Down the left of the page like the welcome text, so the product
        // picture stands clear of it.
        control("Label", "screentext", 1)
            .in("prefpanel", 9)
            .at(178, 66, 290, 352)
            .with(textStyle)
            .set("TextSize", 12)
            .set("Text",
                 QStringLiteral("Now you have setup Halvex you can start to use it.\r\rAs you have no existing items "
                                "or users, you can make new items, or users by clicking the New button next to the "
                                "Items or Users buttons on the Main Menu Screen.\r\rOr you can now import data from "
                                "existing CSV files using import menu at the top of the main screen.\r\rTo look up an "
                                "item from the internet scan the Barcode number into the item id box at the top of "
                                "the items screen. A lookup will occur and your item details filled in.\r\rClick the "
                                "OK button to be taken to the Main Menu screen.\r\rFrom here you can control all of "
                                "Halvexs' functions.\r\rif you need to change any preferences in the future click the "
                                "Preferences Popup at the top of the window and choose General Preferences to be "
                                "taken to this section again.")),
        title("Fieldlabel1", 30, 9, "Internet Settings"),
        title("Fieldlabel1", 41, 10, "Email Reminder Settings"),
        control("popmenu", "NavMenu").at(20, 536, 32, 32).on({QStringLiteral("Action")}),
        box2(0, "Cancel").at(593, 468, 100, 26),
        box2(1, "OK").at(703, 468, 100, 26),
        section(2, 2, "Internet Settings"),
        section(9, 9, "Other Options").set("Popup", true).hidden(),
        section(8, 8, "Email Settings"),
    };
}

const tablewin::PropList &arial12 = style::arial12;

// A label of any panel's page in the pages' text style at 12 points; `look`
// goes over that style before the text is set.
tablewin::ControlRecord labelIn(const char *set, int index, const QString &panel, int page, int x, int y, int w,
                                int h, const QString &t, const tablewin::PropList &look = {})
{
    return tablewin::control("Label", set, index)
        .in(panel, page)
        .at(x, y, w, h)
        .with(textStyle)
        .set("TextSize", 12)
        .with(look)
        .set("Text", t);
}

// A caption on a page of any panel: one line, aligned as asked (1 left,
// 3 right).
tablewin::ControlRecord captionIn(const char *set, int index, const QString &panel, int page, int x, int y, int w,
                                  const QString &t, int align = 3)
{
    return labelIn(set, index, panel, page, x, y, w, 22, t, {{"Multiline", false}, {"TextAlign", align}});
}

tablewin::ControlRecord text(int index, int page, int x, int y, int w, int h, const QString &t)
{
    return labelIn("screentext", index, "prefpanel", page + 1, x, y, w, h, t);
}

// A caption standing left of its field.
tablewin::ControlRecord caption(int index, int x, int y, int w, const QString &t)
{
    return text(index, 6, x, y, w, 22, t).set("Multiline", false).set("TextAlign", 3);
}

tablewin::ControlRecord prefField(int index, int x, int y, int w)
{
    return tablewin::control("TextField", "mainprefs", index)
        .in("prefpanel", 7)
        .at(x, y, w, 22)
        .with(arial12)
        .on({QStringLiteral("KeyDown")});
}

// The database page: step 1 the kind, step 2 the names column (rows 1 to
// 5) and the connection column (rows 0 to 5), then the set-up row.
tablewin::LayoutTable databaseTable()
{
    constexpr int top = 200, row = 28;
    const auto y = [](int r) { return top + r * row; };
    tablewin::LayoutTable t = {
        title("Fieldlabel1", 0, 6, "Database Settings"),
        text(15, 6, 178, 58, 615, 64,
             QStringLiteral("If you are using Halvex for the first time click \"Setup Database\" to start using Halvex "
                            "with its built in Halvex databases immediately.\n\nUse the popup menu below to setup "
                            "Halvex to work with other datasources such as MySQL. However only choose these options "
                            "if you are sure what you are doing."))
            .set("TextSize", 11),
        text(2, 6, 178, 134, 170, 22, QStringLiteral("1. Select database type")),
        tablewin::control("PopupMenu", "PopupMenu11")
            .in("prefpanel", 7)
            .at(352, 134, 180, 22)
            .with(arial12)
            .on({QStringLiteral("Open"), QStringLiteral("Change")}),
        text(82, 6, 548, 128, 250, 36, QStringLiteral("2.1 Enter any database specific information required."))
            .hidden(),
        text(6, 6, 178, 162, 400, 36,
             QStringLiteral("2. Set Database Names\n    Names must be the same for ODBC connections")),
        caption(68, 475, y(0), 90, QStringLiteral("c")).hidden(),
        prefField(11, 570, y(0), 220).hidden(),
    };
    // Each database's row: its name, and its connection caption and field
    // (shown for the kinds that take them; the users' one hides what is typed).
    struct NameRow {
        int captionIndex, nameIndex, connCaptionIndex, connIndex;
        const char *caption;
        bool secret;
    };
    static const NameRow kRows[] = {
        {75, 17, 72, 15, "Items Database", false},   {76, 18, 73, 16, "User Database", true},
        {77, 19, 69, 12, "Location Database", false}, {78, 20, 70, 13, "Log Database", false},
        {79, 21, 71, 14, "Dispatch Database", false},
    };
    int r = 1;
    for (const NameRow &n : kRows) {
        t << caption(n.captionIndex, 178, y(r), 130, QString::fromLatin1(n.caption));
        t << prefField(n.nameIndex, 312, y(r), 150);
        t << caption(n.connCaptionIndex, 475, y(r), 90, QStringLiteral("c")).hidden();
        tablewin::ControlRecord conn = prefField(n.connIndex, 570, y(r), 220);
        if (n.secret)
            conn.set("Password", true);
        t << conn.hidden();
        ++r;
    }
    t += {
        text(36, 6, 178, 376, 460, 22,
             QStringLiteral("Click Setup Database to connect to and initialise the database tables.")),
        box2(26, "Setup Database").in("prefpanel", 7).at(653, 372, 140, 28),
        text(54, 6, 178, 406, 460, 22, QStringLiteral("Click Logon to connect to the database.")).hidden(),
        box2(40, "Logon").in("prefpanel", 7).at(653, 402, 140, 26).hidden(),
    };
    return t;
}

// The personalities page: the current personality's name (not typed
// into), the menu button and the three actions.
tablewin::LayoutTable personalitiesTable()
{
    return {
        title("Fieldlabel1", 39, 4, "Personalities"),
        labelIn("Fieldlabel1", 40, "prefpanel", 5, 178, 60, 615, 110,
                QStringLiteral("A personality names the record kinds and their fields and brings its own value "
                               "lists, preferences and layouts. Create a new personality or edit one you "
                               "made; the Default personality stays as it is.\n\nChoose a personality "
                               "below. Click OK to apply it.")),
        tablewin::control("TextField", "mainprefs", 2)
            .in("prefpanel", 5)
            .at(312, 190, 240, 22)
            .with(arial12)
            .disabled()
            .on({QStringLiteral("KeyDown")}),
        box2(12, "Personality").in("prefpanel", 5).at(178, 188, 120, 26).set("Popup", true),
        box2(38, "Create New").in("prefpanel", 5).at(312, 240, 120, 28),
        box2(39, "Edit Current").in("prefpanel", 5).at(442, 240, 120, 28),
        box2(14, "Delete Current").in("prefpanel", 5).at(572, 240, 120, 28),
    };
}

// The serial numbers page: the digit count, then one row per kind with
// prefix, start number and suffix, and the label row with its length.
tablewin::LayoutTable serialTable()
{
    const auto note = [](int index, int y, int h, const QString &t) {
        return text(index, 0, 178, y, 615, h, t);
    };
    const auto label = [](int index, int x, int y, int w, const QString &t, int align) {
        return text(index, 0, x, y, w, 22, t).set("Multiline", false).set("TextAlign", align);
    };
    const auto field = [](const char *name, int x, int y, int w) {
        return tablewin::control("TextField", name).in("prefpanel", 1).at(x, y, w, 22).with(arial12);
    };
    const QStringList lostFocus = {QStringLiteral("LostFocus")};
    const QStringList keyDown = {QStringLiteral("KeyDown")};
    constexpr int prefixX = 380, startX = 478, suffixX = 596;
    struct Row {
        int caption;
        const char *text, *prefix, *start, *suffix;
        int y;
    };
    const Row rows[] = {
        {28, "Next Item Serial Number", "itemprefix", "itemserialstart", "itemsuffix", 176},
        {27, "Next User Serial Number", "userprefix", "userserialstart", "usersuffix", 204},
        {23, "Next Transaction Number", "dispnumpre", "dispnumbody", nullptr, 232},
        {32, "Next Location Serial Number", "locprefix", "locserialstart", "locsuffix", 260},
        {48, "Next Label/Report Serial Number", "labprefix1", "labserialstart1", "labsuffix1", 288},
    };
    tablewin::LayoutTable t = {
        note(14, 58, 48,
             QStringLiteral("These settings control the serial number allocated to the next new record in each "
                            "database.\nSet the numbers here to tie in with your numbering system.")),
        label(24, 178, 116, 110, QStringLiteral("Pad with 0 to"), 3),
        field("serialdigits", 292, 116, 40).set("Text", QStringLiteral("6")).on(keyDown),
        label(31, 338, 116, 220, QStringLiteral("characters after prefix"), 1),
        label(25, prefixX, 150, 90, QStringLiteral("Prefix"), 2),
        label(26, suffixX, 150, 90, QStringLiteral("Suffix"), 2),
    };
    for (const Row &r : rows) {
        t << label(r.caption, 160, r.y, 214, QString::fromLatin1(r.text), 3);
        t << field(r.prefix, prefixX, r.y, 90);
        auto start = field(r.start, startX, r.y, 110);
        if (r.suffix)
            start.on(lostFocus);
        t << start;
        if (r.suffix)
            t << field(r.suffix, suffixX, r.y, 90);
    }
    t << label(49, 694, 288, 48, QStringLiteral("Length"), 3);
    t << field("labdigits1", 745, 288, 45).set("Text", QStringLiteral("10")).on(keyDown);
    t << note(13, 330, 64,
              QStringLiteral("Please note if you set the number to less than the largest number in the database you "
                             "will not be able to add any new items.\nYou must press return after entering a new "
                             "number in this section to save the number."));
    return t;
}

// The organisation page: its two sub-pages, and on the first the logo
// well under its caption with "Remove" above its right edge; the logo's
// path in a field parked outside the window.
tablewin::LayoutTable organisationTable()
{
    return {
        tablewin::control("PagePanel", "PagePanel1").in("prefpanel", 3).at(158, 124, 655, 308).set("PanelCount", 2),
        labelIn("Fieldlabel1", 33, "PagePanel1", 1, 529, 128, 150, 22, QStringLiteral("Organisation Logo")),
        box2(11, "Remove").in("PagePanel1", 1).at(684, 124, 80, 28),
        tablewin::control("Canvas", "Canvas1")
            .in("PagePanel1", 1)
            .at(529, 158, 235, 221)
            .on({QStringLiteral("MouseDown"), QStringLiteral("MouseUp"), QStringLiteral("Paint")}),
        tablewin::control("TextField", "CompanyInfo", 20).at(864, 122, 120, 22),
    };
}

// The e-mail reminder page: reminders on or off, the notice and fine
// periods, the mail server and its logon, the addresses, the notice's
// subject and text, and the buttons that send now and send a test.
tablewin::LayoutTable emailTable()
{
    const auto caption = [](int index, int x, int y, int w, const QString &t, int align = 3) {
        return text(index, 10, x, y, w, 22, t).set("Multiline", false).set("TextAlign", align);
    };
    const auto field = [](int index, int x, int y, int w, const QString &cue) {
        return tablewin::control("TextField", "mainprefs", index)
            .in("prefpanel", 11)
            .at(x, y, w, 22)
            .with(arial12)
            .set("CueText", cue)
            .on({QStringLiteral("KeyDown")});
    };
    const auto button = [](const char *name, int x, int y, int w, const QString &t) {
        return tablewin::control("ButtonBox", name).in("prefpanel", 11).at(x, y, w, 26).with(buttonStyle).set("text", t).on(
            {QStringLiteral("Action")});
    };
    const auto check = [](const char *name, int x, int y, int w, const QString &t) {
        return tablewin::control("CheckBox", name).in("prefpanel", 11).at(x, y, w, 22).set("Caption", t);
    };
    return {
        caption(16, 170, 58, 120, QStringLiteral("Email Reminders")),
        tablewin::control("PopupMenu", "prefpop", 3).in("prefpanel", 11).at(294, 58, 90, 22).with(arial12),
        button("sendNowbtn", 680, 56, 110, QStringLiteral("Send Now")),
        caption(101, 170, 86, 190, QStringLiteral("Send Overdue notices every")),
        field(205, 364, 86, 50, QStringLiteral("0")),
        caption(102, 420, 86, 220, QStringLiteral("days until item is returned."), 1),
        caption(103, 170, 112, 190, QStringLiteral("Fine \u00a3")),
        field(23, 364, 112, 60, QStringLiteral("0.00")),
        caption(104, 428, 112, 40, QStringLiteral("every"), 1),
        field(207, 472, 112, 50, QStringLiteral("0")),
        caption(105, 528, 112, 220, QStringLiteral("days until item is returned."), 1),
        caption(95, 170, 142, 150, QStringLiteral("Outgoing Mailserver")),
        field(201, 324, 142, 220, QStringLiteral("mail.example.com")),
        check("CheckBox28", 556, 142, 100, QStringLiteral("Use SSL")),
        caption(96, 170, 168, 150, QStringLiteral("Requires Authentication")),
        check("CheckBox27", 324, 168, 30, QString()).on({QStringLiteral("Action")}),
        caption(97, 170, 194, 150, QStringLiteral("Username")).disabled(),
        field(202, 324, 194, 220, QString()).disabled(),
        caption(98, 170, 220, 150, QStringLiteral("Password")).disabled(),
        field(203, 324, 220, 220, QString()).set("Password", true).disabled(),
        caption(106, 170, 246, 150, QStringLiteral("From Address")),
        field(208, 324, 246, 220, QStringLiteral("loans@example.com")),
        caption(107, 170, 272, 150, QStringLiteral("CC Address")),
        field(209, 324, 272, 220, QStringLiteral("office@example.com")),
        tablewin::control("TextField", "subjFld").in("prefpanel", 11).at(170, 302, 374, 22).with(arial12).set(
            "CueText", QStringLiteral("Subject")),
        labelIn("Label1", -1, "prefpanel", 11, 170, 328, 400, 20,
                QStringLiteral("Message - Enter HTML or Plain text to be sent.")),
        tablewin::control("TextArea", "messageArea").in("prefpanel", 11).at(170, 350, 500, 76).on(
            {QStringLiteral("TextChange")}),
        button("previewBtn", 680, 330, 110, QStringLiteral("Preview")).hidden(),
        button("tagsbtn", 680, 362, 110, QStringLiteral("Tags List")),
        button("testbtn1", 680, 394, 110, QStringLiteral("Test Now")),
        tablewin::control("TextField", "mainprefs", 204).at(864, 160, 60, 22).hidden(),
    };
}

// The mobile page: what it is for, the reader kind, and below it the
// Pellory's port on the second page of its panel; the terminal's port list
// and name parked.
tablewin::LayoutTable mobileTable()
{
    return {
        labelIn("Fieldlabel1", 2, "prefpanel", 6, 178, 60, 615, 60,
                QStringLiteral("Halvex can be connected to mobile handheld devices such as the Korvane Dunmere II "
                               "and Pellory III.\n\nChoose a default mobile device here.")),
        text(41, 5, 178, 130, 160, 22, QStringLiteral("Mobile Reader Type")).set("Multiline", false).set("TextAlign", 3),
        tablewin::control("PopupMenu", "PopupMenu12")
            .in("prefpanel", 6)
            .at(342, 130, 200, 22)
            .with(arial12)
            .on({QStringLiteral("Open"), QStringLiteral("Change")}),
        tablewin::control("PagePanel", "PagePanel2").in("prefpanel", 6).at(158, 160, 655, 80).set("PanelCount", 2),
        captionIn("screentext", 8, "PagePanel2", 2, 178, 170, 160, QStringLiteral("Serial Port")),
        tablewin::control("PopupMenu", "prefpop", 5)
            .in("PagePanel2", 2)
            .at(342, 170, 200, 22)
            .with(arial12)
            .on({QStringLiteral("Change")}),
        tablewin::control("PopupMenu", "PopupMenu10").at(864, 200, 150, 22).hidden().on({QStringLiteral("Change")}),
        tablewin::control("TextField", "mainprefs", 10).at(864, 230, 150, 22).hidden(),
    };
}

// The tab strips are the program's own Tabbar; their tabs come from the
// table as one text, names separated by carriage returns.
void registerTabStrip()
{
    static const bool once = [] {
        tablewin::registerKind(
            QStringLiteral("Tabbar"), [](QWidget *parent, QObject *) -> QObject * { return new Tabbar(parent); }, true,
            QStringLiteral("Tabbar"));
        tablewin::registerPropertyApplier("Tabbar", [](QObject *o, const QString &name, const QVariant &v) {
            auto *t = qobject_cast<Tabbar *>(o);
            if (!t)
                return false;
            if (name == QLatin1String("Tabs"))
                t->setTabs(v.toString());
            else if (name == QLatin1String("SelectedTab"))
                t->setSelectedTab(v.toInt());
            else if (name == QLatin1String("ShowTopLines"))
                t->showTopLines = v.toBool();
            else
                return false;
            return true;
        });
        return true;
    }();
    (void)once;
}

tablewin::ControlRecord checkIn(const char *name, int index, const QString &panel, int page, int x, int y, int w,
                                const QString &t, const QString &help = QString())
{
    auto c = tablewin::control("CheckBox", name, index).in(panel, page).at(x, y, w, 22).with(arial12).set("Caption", t);
    if (!help.isEmpty())
        c.set("HelpTag", help);
    return c;
}

tablewin::ControlRecord fieldIn(const char *name, int index, const QString &panel, int page, int x, int y, int w,
                                int limit = 0)
{
    auto f = tablewin::control("TextField", name, index).in(panel, page).at(x, y, w, 22).with(arial12);
    if (limit > 0)
        f.set("LimitText", limit);
    if (QLatin1String(name) == QLatin1String("mainprefs"))
        f.on({QStringLiteral("KeyDown")});
    return f;
}

tablewin::ControlRecord popIn(int index, const QString &panel, int page, int x, int y, int w)
{
    return tablewin::control("PopupMenu", "prefpop", index)
        .in(panel, page)
        .at(x, y, w, 22)
        .with(arial12)
        .on({QStringLiteral("Change")});
}

// The default settings page: the tab strip over the four sub-pages of
// bookingsettings (1 booking, 2 extras, 3 receipts, 4 screens, as pages
// of the panel counted from 1).
tablewin::LayoutTable defaultsTable()
{
    const QString bs = QStringLiteral("bookingsettings");
    constexpr int capX = 178, ctlX = 382;
    const auto cap = [&](int index, int page, int y, const char *t, int x = 178, int w = 200) {
        return captionIn("screentext", index, bs, page, x, y, w, QString::fromLatin1(t), 1);
    };
    // A column of check boxes at the captions' left edge, 26 apart.
    struct Check {
        const char *name, *caption, *help;
    };
    const auto checks = [&](int page, int y, int w, std::initializer_list<Check> list) {
        tablewin::LayoutTable out;
        for (const Check &c : list) {
            out << checkIn(c.name, -1, bs, page, capX, y, w, QString::fromLatin1(c.caption),
                           c.help ? QString::fromLatin1(c.help) : QString());
            y += 26;
        }
        return out;
    };
    tablewin::LayoutTable t = {
        tablewin::control("Tabbar", "defaultTabs")
            .in("prefpanel", 2)
            .at(178, 58, 615, 24)
            .set("Tabs", QStringLiteral("Screens\rBooking\rReceipts\rExtras"))
            .set("SelectedTab", 1)
            .on({QStringLiteral("TabChanged")}),
        tablewin::control("PagePanel", "bookingsettings").in("prefpanel", 2).at(158, 88, 655, 344).set("PanelCount", 4),
        // Booking.
        cap(11, 1, 100, "Booking Mode"),
        popIn(4, bs, 1, ctlX, 100, 340),
        cap(7, 1, 130, "Days Of Loan Period (Default)"),
        fieldIn("mainprefs", 0, bs, 1, ctlX, 130, 60, 25)
            .set("Text", QStringLiteral("30"))
            .set("HelpTag", QStringLiteral("Type the number of days to be automatically shown when booking")),
        checkIn("CheckBox16", -1, bs, 1, 456, 130, 160, QStringLiteral("Skip Field"),
                QStringLiteral("Skip the due back field")),
        cap(10, 1, 160, "Loan Options"),
        popIn(1, bs, 1, ctlX, 160, 200),
        cap(44, 1, 190, "Initial Booking Direction"),
        popIn(10, bs, 1, ctlX, 190, 100),
    };
    t += checks(1, 226, 400,
                {{"CheckBox9", "Confirm When Booking", "Show a confirmation screen when booking."},
                 {"CheckBox24", "Book Components Of Items Too", nullptr},
                 {"CheckBox25", "Create Item If Doesn't Exist", "Creates items when booking them if they don't exist"}});
    t += {
        cap(43, 1, 310, "Limit Number Items Per User To"),
        fieldIn("mainprefs", 32, bs, 1, ctlX, 310, 60, 25),
        checkIn("CheckBox5", -1, bs, 1, capX, 344, 600,
                QStringLiteral("Book Multiples Of The Same Item (Inventory/Stock Control)"),
                QStringLiteral("Allow booking in / out of more than one of a single item at once. Do notn enable if "
                               "all your items are unique.")),
        // Extras: header picture, backups, database folder.
        cap(21, 2, 100, "Customise Header", capX, 140),
        box2(15, "Set").in(bs, 2).at(322, 99, 72, 24),
        cap(20, 2, 134, "Backup location", capX, 140),
        fieldIn("mainprefs", 1, bs, 2, 322, 134, 380).set("HelpTag", QStringLiteral("Location of backup data")),
        box2(9, "Set").in(bs, 2).at(710, 133, 72, 24),
        cap(108, 2, 166, "Backup every", capX, 140),
        fieldIn("backupEveryFld", -1, bs, 2, 322, 166, 44).set("Text", QStringLiteral("1")),
        cap(109, 2, 166, "Days", 372, 50),
        cap(110, 2, 194, "Keep backups for", capX, 140),
        fieldIn("backupKeepFld", -1, bs, 2, 322, 194, 44).set("Text", QStringLiteral("30")),
        cap(111, 2, 194, "Days", 372, 50),
        tablewin::control("ButtonBox", "BackupNowBtn")
            .in(bs, 2)
            .at(capX, 228, 120, 26)
            .with(buttonStyle)
            .set("text", QStringLiteral("Backup Now"))
            .on({QStringLiteral("Action")}),
        captionIn("BackupLastDate", -1, bs, 2, 310, 230, 400, QStringLiteral("Latest Backup: Never"), 1),
        cap(22, 2, 272, "Database location", capX, 140),
        fieldIn("mainprefs", 22, bs, 2, 322, 272, 380),
        box2(22, "Set").in(bs, 2).at(710, 271, 72, 24),
        checkIn("CheckBox21", -1, bs, 2, capX, 304, 400, QStringLiteral("Ask For Database Location On Startup")),
        checkIn("CheckBox26", -1, bs, 2, capX, 330, 400, QStringLiteral("Use Shared Location For Databases"))
            .hidden()
            .disabled(),
    };
    // Receipts.
    t += checks(3, 100, 500,
                {{"despatchnote", "Print Receipt / Despatch Note When Booking", "Print a receipt when booking out."},
                 {"despatchnote1", "Print Invoice When Booking", "Print an invoice when booking out."},
                 {"CheckBox1", "Print Despatch Label When Booking", "Print a despatch label when booking out."}});
    t += {
        cap(40, 3, 190, "Default Printer", capX, 120),
        popIn(8, bs, 3, 302, 190, 320),
        checkIn("CheckBox19", -1, bs, 3, capX, 224, 300, QStringLiteral("Hide Print Dialog")),
        // The till's receipt printer: the till's own settings page has no
        // chooser, so this is the one place it is picked.
        cap(45, 3, 264, "POS Printer", capX, 120),
        popIn(11, bs, 3, 302, 264, 320),
        // Screens.
        cap(12, 4, 100, "Opening Screen"),
        popIn(0, bs, 4, ctlX, 100, 220),
    };
    t += checks(4, 134, 400,
                {{"CheckBox7", "Make Entry Screens Read Only", "Make the entry screens read only"},
                 {"CheckBox3", "Select ID Box on New Record",
                  "Select the ID box when creating a new record to allow entry of a new serial number"},
                 {"CheckBox17", "Auto Capitalise Fields", "Capitalise fields automatically"},
                 {"CheckBox18", "Copy Location Name To Field 2", "Copy location field to field 2"}});
    t += {
        cap(39, 4, 246, "Items Default Layer"),
        popIn(7, bs, 4, ctlX, 246, 220),
        checkIn("CheckBox20", -1, bs, 4, capX, 288, 400, QStringLiteral("Convert Old ISBNs To New")),
        box2(6, "Export Databases For Upgrade").in(bs, 4).at(capX, 318, 240, 28),
        box2(7, "Import Upgrade Databases").in(bs, 4).at(428, 318, 240, 28),
    };
    return t;
}

// The organisation page: the tab strip over PagePanel1, the details on
// its first page beside the logo, the extras on its second.
tablewin::LayoutTable organisationDetailsTable()
{
    const QString p1 = QStringLiteral("PagePanel1");
    struct Detail {
        int index, caption;
        const char *text;
    };
    static const Detail details[] = {
        {0, 12, "Organisation Name"}, {1, 13, "Building"},        {2, 14, "Department"},
        {3, 15, "Road"},              {4, 16, "Town / City"},     {5, 17, "County / State"},
        {6, 18, "Postal Code"},       {7, 19, "Country"},         {8, 20, "Telephone"},
        {9, 21, "Fax"},               {10, 27, "Sales Tax Number"}, {11, 28, "Email Address"},
        {12, 29, "Website Address"},
    };
    static const Detail extras[] = {
        {15, 34, "Organisation Reg Number"}, {16, 35, "Organisation Tax Number"}, {17, 36, "User Field 1"},
        {18, 37, "User Field 2"},            {19, 38, "User Field 3"},
    };
    tablewin::LayoutTable t = {
        labelIn("Fieldlabel1", 26, "prefpanel", 3, 178, 86, 615, 34,
                QStringLiteral("These are your organisation details, they will be used on reports for the "
                               "titles to do with your organisation.")),
    };
    for (int i = 0; i < int(std::size(details)); ++i) {
        const Detail &d = details[i];
        // From 122, so that the thirteenth row ends above the line of the
        // button row (at 423) instead of on it.
        const int y = 122 + i * 23;
        t << captionIn("Fieldlabel1", d.caption, p1, 1, 168, y, 150, QString::fromLatin1(d.text));
        t << fieldIn("CompanyInfo", d.index, p1, 1, 322, y, 195);
    }
    t << captionIn("Fieldlabel1", 31, p1, 2, 178, 126, 250, QStringLiteral("Bank Details"), 1);
    // The bank details and the terms are paragraphs of several lines (an
    // invoice prints them so): Return starts a new line in them. Tab moves
    // on from the bank details; the terms take it as a character.
    t << tablewin::control("TextArea", "CompanyInfo", 13)
             .in(p1, 2)
             .at(178, 148, 250, 110)
             .with(arial12)
             .set("AcceptTabs", false);
    t << captionIn("Fieldlabel1", 32, p1, 2, 178, 266, 250, QStringLiteral("Terms And Conditions"), 1);
    t << tablewin::control("TextArea", "CompanyInfo", 14).in(p1, 2).at(178, 288, 250, 110).with(arial12);
    for (int i = 0; i < int(std::size(extras)); ++i) {
        const Detail &d = extras[i];
        const int y = 148 + i * 28;
        t << captionIn("Fieldlabel1", d.caption, p1, 2, 440, y, 170, QString::fromLatin1(d.text));
        t << fieldIn("CompanyInfo", d.index, p1, 2, 614, y, 180);
    }
    t << captionIn("screentext", 19, p1, 2, 440, 300, 170, QStringLiteral("Sales Tax Rate"));
    t << fieldIn("mainprefs", 27, p1, 2, 614, 300, 60, 25)
             .set("Text", QStringLiteral("20"))
             .set("HelpTag", QStringLiteral("Type the sales tax (VAT, TVA, IVA) rate here"));
    t << captionIn("screentext", 33, p1, 2, 678, 300, 20, QStringLiteral("%"), 1);
    // Made last so it lies over the panel below it.
    t << tablewin::control("Tabbar", "organisationTabs")
             .in("prefpanel", 3)
             .at(178, 58, 615, 24)
             .set("Tabs", QStringLiteral("Organisation\rExtras"))
             .on({QStringLiteral("TabChanged")});
    return t;
}

// The passwords page: the switch and the six level passwords, masked.
tablewin::LayoutTable passwordsTable()
{
    const QString pp = QStringLiteral("prefpanel");
    tablewin::LayoutTable t = {
        labelIn("Fieldlabel1", 25, pp, 4, 178, 58, 615, 120,
                QStringLiteral("The access passwords allow you to control access for people using the system. "
                               "The default is notr to have passwords, which allows everybody using the "
                               "system to access any part of Halvex.\n\nThere are various levels of access "
                               "from Full access (which allows access to anything and reading and writing to "
                               "records) to Read Only Access, (which only allows reading records, not writing "
                               "to them)")),
        checkIn("PrefsCheckBox", 0, pp, 4, 178, 186, 300, QStringLiteral("Enable Password Access")),
    };
    const QPair<int, const char *> rows[] = {{5, "Admin (Full) Access"}, {7, "Admin (Reports) Access"},
                                             {8, "Editing Access"},      {9, "Reports Access"},
                                             {10, "Edit and Import Access"}, {11, "Read Only Access"}};
    for (int i = 0; i < 6; ++i) {
        const int y = 222 + i * 30;
        t << captionIn("Fieldlabel1", rows[i].first, pp, 4, 178, y, 200, QString::fromLatin1(rows[i].second));
        t << fieldIn("mainprefs", 3 + i, pp, 4, 382, y, 220, 30).set("Password", true);
    }
    return t;
}

// The internet page: the online lookup, the proxy and its logon, the
// connection test; the two sharing switches are never shown.
tablewin::LayoutTable internetTable()
{
    const QString pp = QStringLiteral("prefpanel");
    constexpr int page = 10;
    return {
        checkIn("CheckBox6", -1, pp, page, 178, 62, 280, QStringLiteral("Auto lookup items on the internet"),
                QStringLiteral("Automatically lookup ISBN's by the internet")),
        captionIn("screentext", 9, pp, page, 466, 62, 114, QStringLiteral("Field To Lookup")),
        popIn(6, pp, page, 584, 62, 200),
        checkIn("CheckBox12", -1, pp, page, 178, 90, 280, QStringLiteral("Show Prices In US Dollars"),
                QStringLiteral("Get US prices")),
        text(3, 9, 178, 122, 400, 40,
             QStringLiteral("Web Proxy Server (leave blank if you don't have one)\nFormat  address:port  ie "
                            "192.168.2.1:8080")),
        fieldIn("mainprefs", 24, pp, page, 584, 128, 200, 255)
            .set("HelpTag", QStringLiteral("Location of Proxy Server For Web Access")),
        captionIn("screentext", 4, pp, page, 178, 170, 100, QStringLiteral("Username")),
        fieldIn("mainprefs", 25, pp, page, 282, 170, 170, 25),
        captionIn("screentext", 5, pp, page, 460, 170, 90, QStringLiteral("Password")),
        fieldIn("mainprefs", 26, pp, page, 554, 170, 170, 25).set("Password", true),
        box2(4, "Check Internet Connection").in(pp, page).at(178, 208, 220, 28),
        captionIn("screentext", 38, pp, page, 404, 211, 110, QStringLiteral("Timeout (Secs)")),
        fieldIn("mainprefs", 30, pp, page, 518, 211, 50, 25),
        checkIn("CheckBox14", -1, pp, page, 584, 211, 210, QStringLiteral("Alternate Connection Mode")),
        checkIn("CheckBox15", -1, pp, page, 584, 237, 210, QStringLiteral("Show Debug Windows")),
        checkIn("CheckBox10", -1, pp, page, 178, 396, 260, QStringLiteral("Enable Websharing (Port 2080)")).hidden(),
        checkIn("CheckBox11", -1, pp, page, 448, 396, 220, QStringLiteral("IP Sharing (Port 2081)")).hidden(),
    };
}

// Controls that carry settings or serve other parts without being shown:
// parked outside the visible window (right of it, above, left or below).
tablewin::LayoutTable parkedTable()
{
    const auto check = [](const char *name, int x, int y, const char *t, const char *help = nullptr) {
        auto c = tablewin::control("CheckBox", name).at(x, y, 300, 22).with(arial12).set("Caption",
                                                                                           QString::fromLatin1(t));
        if (help)
            c.set("HelpTag", QString::fromLatin1(help));
        return c;
    };
    const auto label = [](int index, int x, int y, const char *t) {
        return tablewin::control("Label", "screentext", index).at(x, y, 160, 22).with(textStyle).set(
            "Text", QString::fromLatin1(t));
    };
    const auto field = [](int index, int x, int y, int limit) {
        return tablewin::control("TextField", "mainprefs", index)
            .at(x, y, 150, 22)
            .with(arial12)
            .set("LimitText", limit)
            .on({QStringLiteral("KeyDown")});
    };
    const auto pop = [](int index, int x, int y) {
        return tablewin::control("PopupMenu", "prefpop", index).at(x, y, 150, 22).with(arial12).on(
            {QStringLiteral("Change")});
    };
    return {
        // Booking.
        check("CheckBox2", 20, 540, "Despatch Booking Mode",
              "Allow booking in / out of more than one item at once to the same person")
            .hidden(),
        check("CheckBox4", 330, 540, "Show Overdue items when booking", "Show Overdue Items In The Booking Window")
            .hidden(),
        check("CheckBox1f", 20, 570, "Print Dispatch Address Return Slip", "Print a return address slip when booking")
            .hidden(),
        label(42, 864, 260, "Use Due Date Quantities"),
        pop(9, 864, 284),
        label(37, 864, 314, "Booking Process Name"),
        field(29, 864, 338, 25),
        check("CheckBox13", 864, 368, "Mobile Reader Screen Is Default Booking Screen"),
        // Point of sale.
        check("CheckBox22", 20, -100, "Print Refund Receipt").hidden(),
        check("CheckBox23", 330, -100, "Print Duplicate Receipt").hidden(),
        label(47, 20, -70, "Supervisor Code").hidden(),
        field(33, 190, -70, 25).set("Password", true).hidden(),
        label(46, 1040, -40, "Operators").hidden(),
        tablewin::control("TextArea", "operators").at(1040, 20, 160, 100).hidden(),
        // Handheld devices.
        label(17, 1040, 130, "Wrennet Data Location").set("Bold", true).hidden(),
        box2(8, "Set").at(1040, 156, 72, 24).hidden(),
        field(9, 1040, 184, 25).hidden(),
        label(18, 1040, 214, "Dunmere  Port").set("Bold", true).hidden(),
        box2(31, "Download").at(1040, 244, 100, 24).hidden(),
        box2(32, "Clear").at(1040, 274, 100, 24).hidden(),
        // E-mail.
        label(99, 520, -130, "Send Reminder").set("TextAlign", 3).hidden(),
        label(100, 520, -100, "days before item is due back.").hidden(),
        // Other.
        box2(5, "Resize Database Images").at(1040, 304, 160, 24).hidden(),
        field(28, 1040, 334, 25).set("HelpTag", QStringLiteral("From Record")).hidden(),
        field(31, 1040, 364, 30),
        pop(2, 520, -70).hidden(),
        box2(28, "Import Items").at(-200, 100, 120, 24).hidden(),
        box2(29, "Import Users").at(-200, 130, 120, 24).hidden(),
        box2(30, "Import Locations").at(-200, 160, 120, 24).hidden(),
        check("CheckBox8", 864, 398, "Reorder Level Warning at Startup"),
        tablewin::control("Label", "Fieldlabel1", 3).at(60, 600, 300, 26).with(titleStyle).set(
            "Text", QStringLiteral("Personalities")).hidden(),
        tablewin::control("Label", "Fieldlabel1", 4).at(60, 630, 400, 120).with(textStyle).hidden(),
        tablewin::control("Label", "Fieldlabel1", 24).at(480, 600, 300, 60).with(textStyle).set("Bold", true).hidden(),
        box2(13, "Personality").at(480, 670, 120, 24).set("Popup", true).hidden(),
        field(200, 620, 670, 25).hidden(),
    };
}

// The asset window's tables, in the order they are built.
tablewin::LayoutTable assetTable()
{
    tablewin::LayoutTable t;
    for (tablewin::LayoutTable (*part)() :
         {frameTable, databaseTable, personalitiesTable, serialTable, defaultsTable, organisationTable,
          organisationDetailsTable, passwordsTable, internetTable, emailTable, mobileTable, parkedTable})
        t << part();
    return t;
}

} // namespace

QList<Box2Action> sharedBox2Actions()
{
    return {{0, Act::Cancel},
            {1, Act::OK},
            {24, Act::Next},
            {25, Act::Back},
            {26, Act::SetupDatabase},
            {27, Act::DatabaseStep},
            {33, Act::UseDefaults},
            {11, Act::RemoveLogo},
            {38, Act::CreatePersonality},
            {6, Act::ExportForUpgrade},
            {7, Act::ImportUpgrade},
            {8, Act::HandheldFolder},
            {9, Act::BackupFolder},
            {15, Act::HeaderPicture},
            {22, Act::DatabaseFolder},
            {28, Act::ImportInstructions, 88},
            {29, Act::ImportInstructions, 98},
            {30, Act::ImportInstructions, 108},
            {4, Act::CheckConnection},
            {5, Act::ResizePictures}};
}

const WindowDesign &assetDesign()
{
    static const WindowDesign d{
        "settings",
        settings::DesignWidth,
        settings::DesignHeight,
        false,
        false,
        assetTable,
        sharedBox2Actions() +
            QList<Box2Action>{{14, Act::DeletePersonality}, {39, Act::EditPersonality}, {40, Act::Logon}},
        {{8, false, false, false, true, true},
         {7, true, true, false, false, false},
         {6, true, true, false, false, false},
         {5, false, false, true, false, false}},
        {{"sectionBtn", 0}, {"sectionBtn", 1}, {"sectionBtn", 2}, {"sectionBtn", 3}, {"sectionBtn", 4},
         {"sectionBtn", 5}, {"sectionBtn", 6}, {"sectionBtn", 7}, {"sectionBtn", 8}, {"sectionBtn", 9},
         {"Box2", 0},       {"Box2", 1}},
        {},
        {0, 1, 4, 6, 7, 8, 9, 10, 11},
        false,
        nullptr,
    };
    return d;
}

QString FileChooser::openFolder(QWidget *parent) { return QFileDialog::getExistingDirectory(parent); }

void setFileChooser(FileChooser *chooser) { fileChooserSlot().install(chooser); }
void setSerialPorts(SerialPorts *ports) { serialPortsSlot().install(ports); }

QRect fittedRect(const QSize &picture, const QSize &well)
{
    if (picture.isEmpty() || well.isEmpty())
        return {};
    QSize size = picture;
    if (picture.width() > well.width() || picture.height() > well.height())
        size = picture.scaled(well, Qt::KeepAspectRatio);
    return QRect(QPoint((well.width() - size.width()) / 2, (well.height() - size.height()) / 2), size);
}

QImage readPicture(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    // A camera's photo is turned as its orientation tag says, as the labels
    // print it.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return {};
    // The JPEG reader shows a cut file as a picture with its lower part
    // grey; a whole JPEG file ends with its end-of-image marker, which the
    // coded data cannot hold.
    if (reader.format() == "jpeg") {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() < 2 || !f.seek(qMax<qint64>(0, f.size() - 64)) ||
            !f.read(64).contains("\xFF\xD9"))
            return {};
    }
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

bool settings::countKey(const QString &key)
{
    if (key.size() != 1)
        return false;
    const ushort c = key.at(0).unicode();
    return (c >= '0' && c <= '9') || c == 8 || c == 9 || c == 13 || (c >= 28 && c <= 31) || c == 127;
}

QString settings::padded(const QString &text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char('0')) + text;
}
bool settings::labelEditionRunning() { return init::tagora != 0; }

settings *settings::instance() { return instance(labelEditionRunning()); }

settings *settings::instance(bool labelEdition, Windows *opener)
{
    QPointer<settings> &s_window = s_window_of(labelEdition);
    if (s_window && opener)
        s_window->m_opener = opener;
    if (!s_window) {
        s_window = new settings(labelEdition ? labelDesign() : assetDesign());
        s_window->m_opener = opener ? opener : &settingsWindows();
        // The open event fills the window from the preferences, with the
        // start-up flag raised so the controls' own reactions stay quiet.
        const bool wasStarting = datastore::startingup;
        datastore::startingup = true;
        init::screenloadprefs(*s_window->m_opener, s_window->m_opener->numbering());
        datastore::startingup = wasStarting;
    }
    return s_window;
}

bool settings::isOpen() { return isOpen(labelEditionRunning()); }
bool settings::isOpen(bool labelEdition) { return !s_window_of(labelEdition).isNull(); }

void settings::switchPersonality(const QString &name)
{
    if (QPointer<settings> &s_window = s_window_of(labelEditionRunning()))
        s_window->loadPersonality(name);
    else
        personality::usePersonality(name);
}

settings::settings(const WindowDesign &design)
    : QDialog(nullptr),
      TableWindow(QString::fromLatin1(design.name), QSize(design.width, design.height)),
      m_design(design)
{
    setObjectName(QString::fromLatin1(design.name));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    const QSize size(design.width, design.height);
    if (design.resizable) {
        // The label window: a sheet with a close box that the user may resize.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint |
                       Qt::WindowMinMaxButtonsHint);
        setMinimumSize(64, 64);
        resize(size);
    } else {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
        setFixedSize(size);
    }
    setProperty("hxDesignSize", size);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    registerTabStrip();
    build(design.table());
    prefpop(3)->AddRow(QStringLiteral("Off"));
    prefpop(3)->AddRow(QStringLiteral("On"));
    installHandlers();
    // Return or Enter in a box moves on to the next one, as Tab does: a
    // box holds one line, and what is typed after Return belongs to the
    // next detail, not to the end of this one.
    for (auto *f : findChildren<kinds::TextField *>())
        connect(f, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // The controls open before their window: the pop-ups take their rows,
    // the tab strips show the page of their tab.
    PopupMenu11_Open();
    const QStringList queues = init::printQueues();
    for (int i : design.filledPopups)
        prefpop_Open(i, queues);
    if (auto *tabs = single<Tabbar>(QStringLiteral("defaultTabs")))
        defaultTabs_TabChanged(tabs->selectedTab());
    organisationTabs_TabChanged(0);
    if (design.arrange)
        design.arrange(*this);
    mainprefs(2)->setText(init::prefsdictionary.Lookup(QStringLiteral("personality"), QString()).toString());
    // During the first run only the first-run pages' own buttons and
    // "< Back"/"Next >" move the user on.
    const auto widgetOf = [this](const ControlRef &r) {
        return qobject_cast<QWidget *>(control(QString::fromLatin1(r.first), r.second));
    };
    m_firstRun = init::firsttime == 1;
    if (m_firstRun) {
        for (const ControlRef &r : design.firstRunHidden)
            if (QWidget *w = widgetOf(r))
                w->hide();
    } else {
        for (const ControlRef &r : design.shownOutsideFirstRun)
            if (QWidget *w = widgetOf(r))
                w->show();
    }
}

QPointer<settings> &settings::s_window_of(bool labelEdition) { return s_window[labelEdition ? 1 : 0]; }

void settings::installHandlers()
{
    // Controls only one of the two windows has: their handlers go in only
    // where the control is there.
    const auto optional = [this](const char *handlerName, tablewin::Handler h) {
        const QString n = QString::fromLatin1(handlerName);
        const int cut = n.lastIndexOf(QLatin1Char('_'));
        if (catalogueHas(n.left(cut), n.mid(cut + 1)))
            setHandler(n, std::move(h));
    };

    setHandler(QStringLiteral("Box2_MouseUp"), [this](tablewin::ControlEvent &e) { Box2_MouseUp(e.index); });
    setHandler(QStringLiteral("prefpanel_Change"), [this](tablewin::ControlEvent &) { prefpanel_Change(); });
    setHandler(QStringLiteral("PopupMenu11_Change"), [this](tablewin::ControlEvent &) { PopupMenu11_Change(); });
    setHandler(QStringLiteral("Box2_MouseDown"), [this](tablewin::ControlEvent &e) { Box2_MouseDown(e.index); });
    setHandler(QStringLiteral("NavMenu_Action"), [this](tablewin::ControlEvent &e) { NavMenu_Action(e.text); });
    // The mobile page.
    setHandler(QStringLiteral("PopupMenu12_Change"), [this](tablewin::ControlEvent &) { PopupMenu12_Change(); });
    setHandler(QStringLiteral("PopupMenu10_Change"), [this](tablewin::ControlEvent &) { PopupMenu10_Change(); });
    PopupMenu12_Open();
    portload();
    // The e-mail page.
    optional("sectionBtn_MouseUp", [this](tablewin::ControlEvent &e) { sectionBtn_MouseUp(e.index); });
    optional("sectionBtn_MouseDown", [this](tablewin::ControlEvent &e) { sectionBtn_MouseDown(e.index); });
    optional("CheckBox27_Action", [this](tablewin::ControlEvent &) {
        const bool on = single<kinds::CheckBox>(QStringLiteral("CheckBox27"))->isChecked();
        mainprefs(202)->setEnabled(on);
        mainprefs(203)->setEnabled(on);
    });
    optional("sendNowbtn_Action", [this](tablewin::ControlEvent &) { sendNowbtn_Action(); });
    optional("testbtn1_Action", [this](tablewin::ControlEvent &) { testbtn1_Action(); });
    optional("tagsbtn_Action", [](tablewin::ControlEvent &) { tagswin::instance()->show(); });
    // OK stores the overdue letter from the window's property, not from the
    // area: every change of the area's text is copied there, or the letter
    // the user typed would be dropped for the one that was loaded.
    optional("messageArea_TextChange", [this](tablewin::ControlEvent &) { messageArea_TextChange(); });
    // The label window's frame: the section strip, the band and the
    // separator of the button row.
    optional("Rectangle1_Paint", [this](tablewin::ControlEvent &e) {
        if (e.g)
            Rectangle1_Paint(*e.g);
    });
    // The logo well.
    setHandler(QStringLiteral("Canvas1_MouseDown"), [](tablewin::ControlEvent &e) { e.result = true; });
    setHandler(QStringLiteral("Canvas1_MouseUp"), [this](tablewin::ControlEvent &) { Canvas1_MouseUp(); });
    setHandler(QStringLiteral("Canvas1_Paint"), [this](tablewin::ControlEvent &e) {
        if (e.g)
            Canvas1_Paint(*e.g);
    });
    // The default settings and organisation pages.
    optional("defaultTabs_TabChanged", [this](tablewin::ControlEvent &e) { defaultTabs_TabChanged(e.code); });
    setHandler(QStringLiteral("organisationTabs_TabChanged"),
               [this](tablewin::ControlEvent &e) { organisationTabs_TabChanged(e.code); });
    setHandler(QStringLiteral("prefpop_Change"), [this](tablewin::ControlEvent &e) { prefpop_Change(e.index); });
    // The quantities' box set by the user or by the load is theirs: the
    // booking mode no longer takes it back.
    if (auto *batch = single<kinds::CheckBox>(QStringLiteral("CheckBox5")))
        connect(batch, &QAbstractButton::toggled, this, [this] {
            if (!m_inModeRule)
                m_batchTickedByMode = false;
        });
    optional("BackupNowBtn_Action", [this](tablewin::ControlEvent &) { BackupNowBtn_Action(); });
    // The backup periods take up to three digits.
    for (const char *name : {"backupEveryFld", "backupKeepFld"})
        if (auto *f = single<kinds::TextField>(QString::fromLatin1(name)))
            f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this));
    // The two count fields take digits only, typed or pasted.
    for (const char *name : {"serialdigits", "labdigits1"}) {
        const QString n = QString::fromLatin1(name);
        single<kinds::TextField>(n)->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
        setHandler(n + QStringLiteral("_KeyDown"), [](tablewin::ControlEvent &e) { e.result = !countKey(e.text); });
    }
    // Leaving a start field pads it to the stored width; it never cuts and
    // changes no next-id part: OK sets those.
    for (const char *name : {"itemserialstart", "userserialstart", "locserialstart", "labserialstart1"}) {
        const QString n = QString::fromLatin1(name);
        const QString widthKey = n == QLatin1String("labserialstart1") ? QStringLiteral("labdigits")
                                                                       : QStringLiteral("serialdigits");
        setHandler(n + QStringLiteral("_LostFocus"), [this, n, widthKey](tablewin::ControlEvent &) {
            kinds::TextField *f = single<kinds::TextField>(n);
            f->setText(padded(f->text(), init::prefsdictionary.Lookup(widthKey, QString()).toString().toInt()));
        });
    }
    // The personality's name is chosen from the menu, never typed.
    setHandler(QStringLiteral("mainprefs_KeyDown"), [this](tablewin::ControlEvent &e) {
        if (e.index == 2) {
            e.result = true;
            ui::msgbox(QStringLiteral("You cannot type into this field select from the popup list"));
        }
    });
}

settings *settings::showStep(int step, QWidget *mainWindow, Windows *opener)
{
    settings *w = instance(labelEditionRunning(), opener);
    if (pageOfStep(step) >= 0) {
        w->showPage(step);
        w->prefpanel_Change();
    }
    w->showAsSheet(mainWindow);
    return w;
}

void settings::showWithin() { showAsSheet(mainwin::exists() ? &mainwin::instance() : nullptr); }

void settings::showAsSheet(QWidget *mainWindow)
{
    if (mainWindow && parentWidget() != mainWindow) {
        setParent(mainWindow, windowFlags());
        commondialogs::placeSheet(this, mainWindow);
    }
    setWindowModality(mainWindow ? Qt::WindowModal : Qt::ApplicationModal);
    show();
    raise();
}

init::SettingsSurface *Windows::openWindow(bool labelEdition)
{
    return settings::isOpen(labelEdition) ? settings::instance(labelEdition) : nullptr;
}

init::SettingsSurface *Windows::window(bool labelEdition) { return settings::instance(labelEdition, this); }

Windows &settingsWindows()
{
    static Windows windows;
    return windows;
}

int settings::pageOfStep(int step) { return init::settingsPageOfStep(step, labelEditionRunning()); }

int settings::stepOfPage(int page)
{
    for (int s = 0; s < 10; ++s)
        if (pageOfStep(s) == page)
            return s;
    return -1;
}

QList<int> settings::stepOrder() { return init::settingsStepSequence(labelEditionRunning()); }

QObject *settings::control(const QString &name, int index) const
{
    // Names match ignoring case ("screentext" is "ScreenText").
    QString own = name;
    for (QObject *c : controlsInOrder())
        if (c && c->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            own = c->objectName();
            break;
        }
    return index >= 0 ? ControlByNameIndex(own, index) : ControlByName(own);
}

ButtonBox *settings::sectionBtn(int index) const { return member<ButtonBox>(QStringLiteral("sectionBtn"), index); }
ButtonBox *settings::Box2(int index) const { return member<ButtonBox>(QStringLiteral("Box2"), index); }
kinds::PagePanel *settings::prefpanel() const { return single<kinds::PagePanel>(QStringLiteral("prefpanel")); }
// "screentext" in the asset window, "ScreenText" in the label window: one set.
kinds::Label *settings::screentext(int index) const
{
    return qobject_cast<kinds::Label *>(control(QStringLiteral("screentext"), index));
}
kinds::PopupMenu *settings::PopupMenu11() const { return single<kinds::PopupMenu>(QStringLiteral("PopupMenu11")); }
kinds::TextField *settings::mainprefs(int index) const
{
    return member<kinds::TextField>(QStringLiteral("mainprefs"), index);
}
popmenu *settings::NavMenu() const { return single<popmenu>(QStringLiteral("NavMenu")); }
kinds::Label *settings::Fieldlabel1(int index) const
{
    return member<kinds::Label>(QStringLiteral("Fieldlabel1"), index);
}

// ---- Handlers ----

void settings::sectionBtn_MouseUp(int index)
{
    // The sections with a step open it as the menus open the window: the
    // step shown is the one "Next >" and "< Back" walk on from, and leaving
    // the database page is guarded there as on every other way out of it.
    // "Email Settings" has no step and only turns the panel; "Other
    // Options" (9) shows none.
    static const int steps[8] = {7, 0, 1, 2, 3, 4, 5, 6};
    if (index >= 0 && index < 8) {
        init::showprefs(steps[index], m_opener->opener());
        return;
    }
    if (index == 8)
        prefpanel()->setValue(10);
}

void settings::showPage(int step)
{
    init::preflayer = step;
    prefpanel()->setValue(init::settingsPageOfStep(step, m_design.label));
    if (step == 7)
        fillDatabasePage(false);
}

void settings::Box2_MouseUp(int index)
{
    // An action that fails says so, naming the action; the window stays usable.
    try {
        runAction(index);
    } catch (const std::exception &e) {
        const ButtonBox *b = Box2(index);
        ui::msgbox((b ? b->text() : QString::number(index)) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

bool settings::keepAndClose(bool applyPersonalityWhole)
{
    endFirstRun();
    // A save that failed has said why; the window stays open so nothing
    // typed is lost.
    if (!storePreferences()) {
        m_okRefused = true;
        return false;
    }
    m_pickUnsaved = false; // the file holds the pick now
    // The personality in use is applied whole again: a personality chosen
    // or written in the window gives the item boxes their types and value
    // lists now, not at the next start. Send Now applies only a switch made
    // in the window.
    if (applyPersonalityWhole)
        m_personalityPut = true;
    applyPersonalityPut();
    const bool label = m_design.label;
    closeWindow();
    applySharing();
    if (mainwin::exists()) {
        // A booking mode changed here takes effect on the page at once.
        if (!label)
            mainwin::bookingModeStored();
        mainwin::instance().QWidget::update();
    }
    return true;
}

void settings::runAction(int index)
{
    Act act = Act::None;
    int arg = 0;
    for (const Box2Action &a : m_design.actions)
        if (a.index == index) {
            act = a.act;
            arg = a.arg;
            break;
        }
    const int p = init::preflayer;
    switch (act) {
    case Act::None:
        break;
    case Act::Cancel:
        // Cancel stores nothing, but for the first start's window once its
        // set-up has connected: what the set-up took is kept. The menus
        // open this window with the set-up state too (so that its database
        // page may create what is missing), and Cancel there must not
        // store what the user typed and meant to abandon.
        if (m_firstRun && init::initialsetup == -1 && !storePreferences())
            break;
        applyPersonalityPut();
        closeWindow();
        break;
    case Act::OK:
        keepAndClose(true);
        break;
    case Act::Next: {
        // One sequence per window; after its last step, or after a step
        // outside it (the import instructions), the set-up is over.
        const QList<int> order = init::settingsStepSequence(m_design.label);
        const int at = order.indexOf(p);
        if (at >= 0 && at + 1 < order.size()) {
            showPage(order.at(at + 1));
            break;
        }
        init::initialsetup = 0;
        if (mainwin::exists())
            mainwin::instance().TabPanel1()->setValue(init::mainscreen);
        prefpanel()->setValue(1);
        if (!storePreferences())
            break;
        closeWindow();
        break;
    }
    case Act::Back: { // walks back down to the database step and stops there
        const QList<int> order = init::settingsStepSequence(m_design.label);
        const int at = order.indexOf(p);
        if (p == 8)
            showPage(7);
        else if (p == 7)
            break;
        else if (at > 0)
            showPage(order.at(at - 1));
        else
            showPage(7);
        break;
    }
    case Act::SetupDatabase:
        setupDatabase();
        break;
    case Act::DatabaseStep: // "Setup Halvex" / "Setup Tagora"
        showPage(7);
        break;
    case Act::UseDefaults:
        useDefaultSettings();
        break;
    case Act::RemoveLogo:
        // Only the well and its path field are emptied: OK stores the empty
        // path with the rest, and Cancel leaves the stored logo as it was.
        logopicture = QImage();
        member<kinds::TextField>(QStringLiteral("CompanyInfo"), 20)->clear();
        single<QWidget>(QStringLiteral("Canvas1"))->update();
        break;
    case Act::DeletePersonality:
        deleteCurrentPersonality();
        break;
    case Act::CreatePersonality:
        newPers::openNew(this, &settings::switchPersonality);
        break;
    case Act::EditPersonality:
        editCurrentPersonality();
        break;
    case Act::ExportForUpgrade: // the items export reads the ISBN box
        databaseutils::convertoldisbns = single<kinds::CheckBox>(QStringLiteral("CheckBox20"))->isChecked();
        databaseutils::exportforimport();
        break;
    case Act::ImportUpgrade:
        databaseutils::importforimport();
        init::screenloadnumbering(*m_opener, m_opener->numbering());
        break;
    case Act::HandheldFolder:
        chooseFolderInto(9);
        break;
    case Act::BackupFolder:
        chooseFolderInto(1);
        break;
    case Act::HeaderPicture:
        setHeaderPicture();
        break;
    case Act::DatabaseFolder: // OK applies it, and says a restart is needed
        chooseFolderInto(22);
        break;
    case Act::ImportInstructions:
        init::showprefs(arg, m_opener->opener());
        closeWindow();
        break;
    case Act::Logon:
        m_opener->setup().setupdatabases(100);
        break;
    case Act::Section: // the section through the edition's opener
        init::showprefs(arg, m_opener->opener());
        break;
    case Act::BookingPage:
        if (auto *panel = single<kinds::PagePanel>(QStringLiteral("bookingsettings")))
            panel->setValue(arg);
        break;
    case Act::CheckConnection:
        datastore::checkinternetconnection();
        break;
    case Act::ResizePictures:
        // At once, without a question: the items database is only read.
        datastore::resizepictures(mainprefs(28) ? mainprefs(28)->text() : QString());
        break;
    }
}

void settings::chooseFolderInto(int field)
{
    const QString folder = fileChooser().openFolder(this);
    if (folder.isEmpty())
        return;
    mainprefs(field)->setText(QDir(folder).absolutePath());
    // Typed as if by the user: the save stores it.
    mainprefs(field)->setModified(true);
}

void settings::setHeaderPicture()
{
    const QString path = fileChooser().openFile(this);
    if (path.isEmpty())
        return;
    if (readPicture(path).isNull()) {
        ui::msgbox(QStringLiteral("This format is not supported"));
        return;
    }
    QFile in(path);
    if (init::prefolder.isEmpty() || !QDir().mkpath(init::prefolder) || !in.open(QIODevice::ReadOnly)) {
        ui::msgbox(QStringLiteral("The picture could not be copied: ") + in.errorString());
        return;
    }
    // The backdrop in use is replaced in one step, only once the copy is whole.
    QSaveFile out(QDir(init::prefolder).filePath(QStringLiteral("bgt.jpg")));
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !platform::commitWhole(out)) {
        ui::msgbox(QStringLiteral("The picture could not be copied: ") + platform::failureText(out));
        return;
    }
    if (mainwin::exists()) {
        mainwin::instance().tilepic(nullptr, QStringLiteral("bgt"));
        mainwin::instance().QWidget::update();
    }
}

void settings::BackupNowBtn_Action()
{
    // A server's databases are not files this station copies: the schedule
    // would pass over them without a word, and the user would take the
    // silence for a backup made. Say where backing up is done, as the menus
    // do.
    if (datastore::dbconn.server != 0) {
        ui::msgbox(QStringLiteral("Backing up must be done in your source database"));
        return;
    }
    // Into the backup location the window shows, saved or not: a folder
    // just chosen with "Set" and then backed up to is where the user looks
    // for the copies. Saved or cancelled afterwards, the stored location
    // is the window's to change as before. One typed as no full path is
    // refused as OK refuses it; a stored one is used as it stands.
    const QString stored = init::prefsdictionary.Text(QStringLiteral("backuplocation"));
    const QString location = mainprefs(1) ? mainprefs(1)->text() : stored;
    if (location != stored && !location.isEmpty() &&
        location.compare(QLatin1String("Backups"), Qt::CaseInsensitive) != 0 && !QDir::isAbsolutePath(location)) {
        if (auto *tabs = single<Tabbar>(QStringLiteral("defaultTabs")))
            tabs->setSelectedTab(3); // "Extras"
        ui::msgbox(QStringLiteral("The backup location \"%1\" is not a full folder path, so no backup was made. "
                                  "Choose the folder with its \"Set\" button, type a path from the top folder "
                                  "(\"/\"), or leave the field empty to keep the backups in the support folder.")
                       .arg(location));
        return;
    }
    // The other backup settings are the stored ones, but a longer keep
    // period typed here and not yet saved still counts for the purge that
    // runs first: a user who has just asked for a year of backups and then
    // backs up would otherwise lose every copy older than the stored
    // period, which no Cancel or OK brings back.
    int keepTyped = 0;
    if (auto *keep = single<kinds::TextField>(QStringLiteral("backupKeepFld"))) {
        bool number = false;
        const int days = keep->text().trimmed().toInt(&number);
        if (number && days > 0)
            keepTyped = days;
    }
    databaseutils::dbbackupprep(true, {location, keepTyped});
    // The day of the last backup read back at once: left at "Never" (or at
    // the day before), the label told the user who had just pressed the
    // button, with no other word on success, that no backup had been made.
    // A backup that failed has said so and left the stored day as it was.
    const QString lastDay = QStringLiteral("backupLastDate");
    if (init::prefsdictionary.HasKey(lastDay))
        if (auto *shown = single<kinds::Label>(QStringLiteral("BackupLastDate")))
            shown->setText(QStringLiteral("Latest Backup: ") + init::prefsdictionary.Text(lastDay));
}

void settings::defaultTabs_TabChanged(int tab)
{
    // Tabs "Screens", "Booking", "Receipts", "Extras" against the panel's pages.
    static const int pages[4] = {3, 0, 2, 1};
    auto *panel = single<kinds::PagePanel>(QStringLiteral("bookingsettings"));
    if (panel && tab >= 0 && tab < 4)
        panel->setValue(pages[tab]);
}

void settings::organisationTabs_TabChanged(int tab)
{
    auto *panel = single<kinds::PagePanel>(QStringLiteral("PagePanel1"));
    auto *tabs = single<Tabbar>(QStringLiteral("organisationTabs"));
    if (!panel || !tabs || tab < 0 || tab > 1)
        return;
    if (tabs->selectedTab() != tab) {
        // Setting the strip reports the tab again, which lands here.
        tabs->setSelectedTab(tab);
        return;
    }
    panel->setValue(tab);
}

QStringList settings::lookupFieldRows()
{
    // Item fields 0 to 6, 16, 36, the status, 19 to 25, under the captions
    // the item page shows them with (their caption slots).
    static const int captionSlot[17] = {0, 1, 2, 3, 4, 5, 6, 8, 7, -1, 119, 120, 121, 122, 123, 124, 125};
    static const int fields[17] = {0, 1, 2, 3, 4, 5, 6, 16, 36, 7, 19, 20, 21, 22, 23, 24, 25};
    QStringList rows;
    for (int i = 0; i < 17; ++i) {
        if (captionSlot[i] < 0) {
            rows << QStringLiteral("Status");
            continue;
        }
        QString caption;
        if (mainwin::exists())
            if (QObject *c = mainwin::instance().ControlByNameIndex(QStringLiteral("Fieldlabel"), captionSlot[i]))
                caption = c->property("Text").toString();
        rows << (caption.isEmpty() ? QStringLiteral("Field %1").arg(fields[i]) : caption);
    }
    return rows;
}

void settings::prefpop_Open(int index, const QStringList &queues)
{
    kinds::PopupMenu *m = prefpop(index);
    if (!m)
        return;
    QStringList rows;
    int selected = -1;
    switch (index) {
    case 0:
        rows = {"Main Menu", "Overdue Register", "Booking Out Screen", "Booking In Screen", "Item Register",
                "User Register", "Location Register", "Reports & Labels"};
        break;
    case 1:
        rows = {"All Dates", "Weekends excluded", "Saturdays excluded", "Sundays excluded"};
        break;
    case 2: {
        // The label window's fine period, in days kept as text: 0 to 31,
        // and a stored whole number beyond them so that it loads and saves
        // unchanged.
        for (int d = 0; d <= 31; ++d)
            rows << QString::number(d);
        bool whole = false;
        const QString stored =
            init::prefsdictionary.Lookup(QStringLiteral("fineperiod"), QString()).toString().trimmed();
        const int days = stored.toInt(&whole);
        if (whole && days >= 0 && !rows.contains(stored))
            rows << stored;
        break;
    }
    case 4:
        // The label window always offers the booking modes.
        if (AppState::tickets == 1 && !m_design.label)
            rows = {"Ticket Match"};
        else
            rows = {"Book In/Out",
                    "Despatch Book In/Out",
                    "Time Keeper (No Book In)",
                    "Time Keeper (Book In/Out)",
                    "Seperate Book In/Out",
                    "Despatch Seperate Book In/Out",
                    "Location Manager (No Book In)",
                    "Despatch with Serial Numbers Seperate Book In/Out",
                    "Despatch Sales Manager",
                    "Operation Manager (Record and Time)",
                    "Process Manager (Record Stage and Time)",
                    "Single Scan Seperate Book In/Out",
                    "Attendance Manager (No Book In)",
                    "Batch Location Manager"};
        break;
    case 6:
        rows = lookupFieldRows();
        selected = 0;
        break;
    case 7:
        rows = {"Details", "Status", "Depreciation", "Item Booking History", "Item Location History",
                "Item Component List", "Item Reservation List"};
        break;
    case 8:
        rows = QStringList{QStringLiteral("No Default Printer")} + queues;
        selected = 0;
        break;
    case 9:
        rows = {"Do not evaluate", "Hourly", "Daily", "Weekly", "Monthly"};
        break;
    case 10:
        rows = {"IN", "OUT"};
        break;
    case 11:
        rows = QStringList{QStringLiteral("Not Connected")} + queues;
        break;
    default:
        return;
    }
    const QSignalBlocker quiet(m);
    m->DeleteAllRows();
    for (const QString &r : rows)
        m->AddRow(r);
    m->setCurrentIndex(selected);
}

void settings::prefpop_Change(int index)
{
    kinds::PopupMenu *m = prefpop(index);
    if (!m)
        return;
    const QString row = m->currentIndex() < 0 ? QString() : m->currentText();
    if (index == 4) {
        // A despatch mode books several items to one person at once; the
        // sales manager also books quantities. Leaving the sales manager
        // gives back the quantities' box as it was before the mode ticked
        // it: left on, every booked item would ask for a quantity.
        auto *multi = single<kinds::CheckBox>(QStringLiteral("CheckBox2"));
        auto *batch = single<kinds::CheckBox>(QStringLiteral("CheckBox5"));
        const bool despatch = row.contains(QLatin1String("Despatch"));
        if (multi)
            multi->setChecked(despatch);
        const QScopedValueRollback inRule(m_inModeRule, true);
        if (despatch && row == QLatin1String("Despatch Sales Manager")) {
            if (batch && !batch->isHidden() && !batch->isChecked()) {
                batch->setChecked(true);
                m_batchTickedByMode = true;
            }
        } else if (m_batchTickedByMode) {
            m_batchTickedByMode = false;
            if (batch)
                batch->setChecked(false);
        }
    } else if (index == 5) {
        // A port the user picks is the reader's at once; filling the window
        // (the start-up flag raised) picks none.
        if (row.isEmpty() || row == QLatin1String("Not Connected") || datastore::startingup)
            return;
        init::prefsdictionary.setValue(QStringLiteral("pellory"), row);
        handheld::openReaderPort();
    } else if (index == 0 && row == QLatin1String("Booking Out Screen")) {
        // Opening on the booking-out page books out first.
        if (kinds::PopupMenu *direction = prefpop(10))
            direction->setCurrentIndex(1);
    }
}

void settings::applySharing() { net::applySharing(); }

kinds::PopupMenu *settings::prefpop(int index) const { return member<kinds::PopupMenu>(QStringLiteral("prefpop"), index); }

void settings::portload()
{
    const QStringList ports = serialPortsSlot()->portNames();
    if (ports.isEmpty())
        return;
    kinds::PopupMenu *terminal = single<kinds::PopupMenu>(QStringLiteral("PopupMenu10"));
    kinds::PopupMenu *pellory = prefpop(5);
    const QSignalBlocker quiet(terminal);
    for (kinds::PopupMenu *m : {terminal, pellory}) {
        m->DeleteAllRows();
        m->AddRow(QStringLiteral("Not Connected"));
        // The reader link searches the same first ten ports.
        for (int i = 0; i < qMin<qsizetype>(ports.size(), 10); ++i)
            m->AddRow(ports.at(i));
        m->setListIndex(-1);
    }
}

void settings::PopupMenu12_Open()
{
    kinds::PopupMenu *m = single<kinds::PopupMenu>(QStringLiteral("PopupMenu12"));
    const QSignalBlocker quiet(m);
    for (const char *kind : {"Pellory III", "Other Barcode Reader", "Pellory I"})
        m->AddRow(QString::fromLatin1(kind));
    m->setListIndex(-1);
}

void settings::PopupMenu12_Change()
{
    const QString kind = single<kinds::PopupMenu>(QStringLiteral("PopupMenu12"))->currentText();
    single<kinds::PagePanel>(QStringLiteral("PagePanel2"))
        ->setValue(kind.compare(QLatin1String("Pellory I"), Qt::CaseInsensitive) == 0 ? 1 : 0);
}

void settings::PopupMenu10_Change()
{
    const QString port = single<kinds::PopupMenu>(QStringLiteral("PopupMenu10"))->currentText();
    init::prefsdictionary.setValue(QStringLiteral("dunmere"), port);
    mainprefs(10)->setText(port);
}

void settings::sendNowbtn_Action()
{
    // What was typed in the window, on this page or any other, is kept as OK
    // keeps it before the run: the run sends with the mail server and
    // letter just set, and closing the window loses none of them. A save
    // that is refused has said why; nothing is sent and the window stays.
    if (!keepAndClose(false))
        return;
    // The next reminder run is due at once.
    init::prefsdictionary.setValue(QStringLiteral("emailSendDate"),
                                   double(datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime()) - 86400));
    datastore::checkforreminders();
}

void settings::messageArea_TextChange()
{
    auto *area = single<kinds::TextArea>(QStringLiteral("messageArea"));
    if (!area)
        return;
    // Stored with the CR line ends of every text area's preference.
    setProperty("notifMessage", uicommon::typedText(area->document()).replace(QLatin1Char('\n'), QLatin1Char('\r')));
}

void settings::testbtn1_Action()
{
    const auto text = [this](int index) { return mainprefs(index)->text(); };
    const auto ticked = [this](const char *name) {
        return single<kinds::CheckBox>(QString::fromLatin1(name))->isChecked();
    };
    QString address;
    if (!ui::service().prompt(QStringLiteral("Enter an email address to send to"), QStringLiteral("Email"), address,
                              false) ||
        address.isEmpty()) {
        ui::msgbox(QStringLiteral("No email entered"));
        return;
    }
    // The outcome is told: the mail connection reports a failure itself
    // ("Error: ..."), and a delivery here.
    QObject *once = nullptr;
    const int before = datastore::mail::pending();
    if (mainwin::exists()) {
        kinds::SMTPSocket *socket = mainwin::instance().TCPSocket2();
        // Messages queued before the test go out first; their outcomes
        // are theirs.
        once = new QObject(this);
        auto skip = std::make_shared<int>(before);
        connect(socket, &kinds::SMTPSocket::MailSent, once, [once, address, skip] {
            if ((*skip)-- > 0)
                return;
            ui::msgbox(QStringLiteral("Test e-mail sent to ") + address);
            once->deleteLater();
        });
        connect(socket, &kinds::SMTPSocket::Error, once, [once, skip](int) {
            if ((*skip)-- > 0)
                return;
            once->deleteLater();
        });
    }
    {
        // The test goes out with the mail settings as typed, which the
        // message takes with it when it is queued; the preferences get them
        // back at once, so only OK keeps them and Cancel leaves the stored
        // ones as they were.
        Dictionary &d = init::prefsdictionary;
        const QList<QPair<QString, QVariant>> typed{
            {QStringLiteral("emailOutSrv"), text(201)},          {QStringLiteral("emailOutUsr"), text(202)},
            {QStringLiteral("emailOutPass"), text(203)},         {QStringLiteral("emailNotifCCAddr"), text(209)},
            {QStringLiteral("emailUseAuth"), ticked("CheckBox27")}, {QStringLiteral("emailUseSSL"), ticked("CheckBox28")},
            {QStringLiteral("emailFromAddr"), text(208)},
        };
        QList<std::optional<QVariant>> kept;
        for (const auto &[key, value] : typed) {
            kept.append(d.HasKey(key) ? std::optional<QVariant>(d.Value(key)) : std::nullopt);
            d.setValue(key, value);
        }
        const auto putBack = qScopeGuard([&] {
            for (qsizetype i = 0; i < typed.size(); ++i) {
                if (kept.at(i))
                    d.setValue(typed.at(i).first, *kept.at(i));
                else
                    d.Remove(typed.at(i).first);
            }
        });
        datastore::emailreminder(address, QStringLiteral("Hi this is a test email"), QStringLiteral("Email Test"));
    }
    // A test refused before it was queued (no server, no sender, an address
    // that is none) has said why and is over: left waiting, it would take
    // the next test's delivery for its own and say "sent" to its address.
    if (once && datastore::mail::pending() == before)
        delete once;
}

void settings::Canvas1_MouseUp()
{
    if (init::userlevel >= 5)
        return;
    const QString path = fileChooser().openFile(this);
    if (path.isEmpty())
        return;
    const QImage picture = readPicture(path);
    if (picture.isNull()) {
        // Nothing changes: not the logo, not its path.
        ui::msgbox(QStringLiteral("This format is not supported"));
        return;
    }
    member<kinds::TextField>(QStringLiteral("CompanyInfo"), 20)->setText(QFileInfo(path).absoluteFilePath());
    logopicture = picture;
    single<QWidget>(QStringLiteral("Canvas1"))->update();
}

void settings::setLogoPicture(const QImage &picture)
{
    logopicture = picture;
    if (QWidget *well = single<QWidget>(QStringLiteral("Canvas1")))
        well->update();
}

void settings::Canvas1_Paint(QPainter &g)
{
    const QWidget *well = single<QWidget>(QStringLiteral("Canvas1"));
    const QSize size = well->size();
    g.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (!logopicture.isNull()) {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(fittedRect(logopicture.size(), size), logopicture);
    }
    // The label window frames its well whether or not it shows a logo.
    if (logopicture.isNull() || m_design.framedLogo) {
        g.setPen(Qt::black);
        g.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    }
    if (!logopicture.isNull())
        return;
    if (init::userlevel < 5) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(10);
        g.setFont(f);
        const QFontMetrics m(f);
        for (const auto &[text, y] : {std::pair{QStringLiteral("Click here to"), 25},
                                      std::pair{QStringLiteral("add a picture"), 40}})
            g.drawText((size.width() - m.horizontalAdvance(text)) / 2, y, text);
    }
}

void settings::Box2_MouseDown(int index)
{
    // "Personality" opens its menu on the press.
    if (index != 12)
        return;
    navlistchoice = 12;
    readpersonalities();
    NavMenu()->open(this, QCursor::pos());
}

void settings::sectionBtn_MouseDown(int index)
{
    // "Other Options" opens the list menu on the press.
    if (index != 9)
        return;
    navlistchoice = 3;
    popmenu *m = NavMenu();
    m->DeleteAllRows();
    for (const QString &row : listMenuRows())
        m->Addrow(row);
    m->open(this, QCursor::pos());
}

QStringList settings::listMenuRows()
{
    const QString item = wordforms::titleCase(init::data1title);
    const QString user = wordforms::titleCase(init::data2title);
    const QString location = wordforms::titleCase(init::data3title);
    QStringList rows;
    for (const QString &word : {item, location, user})
        rows << QStringLiteral("Set Default ") + word + QStringLiteral(" List");
    for (const QString &word : {item, location, user})
        rows << QStringLiteral("Reset Default ") + word + QStringLiteral(" List");
    rows << QStringLiteral("Reset Default Overdue List");
    for (const QString &word : {user, item, location})
        rows << QStringLiteral("Reset ") + word + QStringLiteral(" Field Names");
    return rows;
}

void settings::NavMenu_Action(const QString &text)
{
    if (text.isEmpty())
        return;
    if (navlistchoice == 12) {
        loadPersonality(text);
        return;
    }
    if (navlistchoice != 3)
        return;
    // The list menu: the main window takes over, so what the window holds is
    // kept first (a save that failed has said why, and the window stays).
    if (!storePreferences())
        return;
    closeWindow();
    init::initialsetup = -1;
    m_opener->commands().dopreferences(text);
}

void settings::readpersonalities()
{
    popmenu *m = NavMenu();
    m->DeleteAllRows();
    const QString folder = personality::GetPersonalitiesFolder();
    if (folder.isEmpty())
        return;
    // A folder being deleted is moved aside under a hidden name first.
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &n : names)
        m->Addrow(n);
}

void settings::loadPersonality(const QString &name)
{
    // Putting a personality in use copies folders and yields to the event
    // loop; the window must outlive it (closeEvent waits).
    ++m_busy;
    const QPointer<settings> self(this);
    // A close asked for meanwhile is made once control is back in the
    // event loop, the switch whole.
    const auto closeIfAsked = [this] {
        if (m_busy == 0 && std::exchange(m_closeWhenDone, false))
            QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
    };
    try {
        const init::HeldPrefsWrites held;
        m_pickUnsaved = true;
        m_okRefused = false;
        personality::usePersonality(name);
    } catch (...) {
        if (self) {
            --m_busy;
            closeIfAsked();
        }
        throw;
    }
    if (!self)
        return;
    --m_busy;
    m_personalityPut = true;
    if (m_opener)
        m_opener->application().showValueListArrows();
    mainprefs(2)->setText(name);
    // The serial numbers page names the record kinds; the window's open
    // wrote the words of the personality it found, and the switch has just
    // read new ones. A personality without words keeps the captions.
    const struct {
        int caption;
        const QString &word;
    } serials[] = {{28, init::data1title}, {27, init::data2title}, {32, init::data3title}};
    for (const auto &s : serials)
        if (kinds::Label *caption = screentext(s.caption); caption && !s.word.trimmed().isEmpty())
            caption->setText(QStringLiteral("Next ") + wordforms::titleCase(s.word) + QStringLiteral(" Serial Number"));
    closeIfAsked();
}

QString settings::personalityFolder(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        return {};
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return {};
    const QString root = personality::GetPersonalitiesFolder();
    if (root.isEmpty())
        return {};
    const QFileInfo info(QDir(root).filePath(name));
    return info.isDir() && !info.isSymLink() ? info.absoluteFilePath() : QString();
}

void settings::deleteCurrentPersonality()
{
    const QString name = mainprefs(2)->text();
    if (name.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0) {
        ui::msgbox(QStringLiteral("You cannot delete the Default Personality"));
        return;
    }
    const QString folder = personalityFolder(name);
    if (folder.isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Are you sure you want to delete the ") + name + QStringLiteral(" Personality?"),
                      QStringLiteral("Are you sure"), this))
        return;
    // Out of the list in one step: a failure here leaves everything as it
    // was; after it the personality is gone whatever the deletion meets.
    const QString aside = QFileInfo(folder).absolutePath() + QStringLiteral("/.deleting-") + name;
    if (QFileInfo::exists(aside))
        QDir(aside).removeRecursively();
    if (!QDir().rename(folder, aside)) {
        ui::msgbox(QStringLiteral("Error deleting personality."));
        return;
    }
    loadPersonality(QStringLiteral("Default"));
    init::loadprefsWithPersonality([] { handheld::openReaderPort(); },
                                   [](const QString &path) { editorpage::openDefaultLayout(path); });
    init::screenloadprefs(*m_opener, m_opener->numbering());
    if (!QDir(aside).removeRecursively())
        ui::msgbox(QStringLiteral("Error deleting personality."));
}

void settings::editCurrentPersonality()
{
    const QString name = mainprefs(2)->text();
    if (name.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0) {
        newPers::openCurrent(this, name, &settings::switchPersonality); // refuses the Default personality with its message
        return;
    }
    if (personalityFolder(name).isEmpty())
        return;
    newPers::openCurrent(this, name, &settings::switchPersonality);
}

void settings::setupDatabase()
{
    if (PopupMenu11()->listIndex() < 0) {
        // No kind chosen (a stored SQL Server type has no row here).
        ui::msgbox(QStringLiteral("Please select a database type."));
        return;
    }
    runDatabaseSetup();
    // An "Exports" folder left by "Export Databases For Upgrade" is the
    // previous installation's data: the newly set-up databases are the
    // place to read it into, so the user is asked now, however the set-up
    // went (a refused logon leaves nothing to import into, and the import
    // says so through the open's own message).
    databaseutils::checkforupdate();
}

int settings::runDatabaseSetup()
{
    const int ok = m_opener->setup().setupdatabases(0);
    // A set-up made here completes the database settings: the opener of the
    // label window must not run it again with the settings in force.
    if (ok == 1 && init::initialsetup == 1)
        init::initialsetup = -1;
    // The set-up ran the start-up sequence again, which asked the start-up
    // password and set the user level anew: a level that may not open this
    // window does not keep it either, or its pages (the passwords among
    // them) would stay in reach through "Next >". Nothing it shows is stored.
    if (ok == 1 && !m_closing && !m_opener->opener().startup.allowed())
        closeWindow();
    return ok;
}

void settings::endFirstRun()
{
    // The main window turns to its opening page as the first run ends.
    if (init::firsttime != 1)
        return;
    if (mainwin::exists())
        mainwin::instance().TabPanel1()->setValue(init::mainscreen);
    init::firsttime = 0;
}

void settings::useDefaultSettings()
{
    fillDatabasePage(true);
    const int ok = runDatabaseSetup();
    // A failed set-up keeps the window on the database page with the first
    // run still on, so the user can correct the settings.
    if (ok != 1) {
        if (s_window_of(m_design.label) == this && !m_closing)
            showPage(7);
        return;
    }
    if (m_closing)
        return;
    endFirstRun();
    if (!storePreferences())
        return;
    if (mainwin::exists())
        mainwin::instance().setdatanames();
    closeWindow();
    if (mainwin::exists())
        mainwin::instance().QWidget::update();
}

bool settings::storePreferences()
{
    // An address typed on the e-mail page that no mail server takes would
    // only be found out when the reminders fail to go; it is refused here,
    // with nothing saved, while the one who typed it is at the window. An
    // address kept from before is left to the run.
    if (!m_design.label) {
        const struct {
            int field;
            const char *key, *caption;
            bool sender;
        } addresses[] = {{208, "emailFromAddr", "From Address", true}, {209, "emailNotifCCAddr", "CC Address", false}};
        for (const auto &a : addresses) {
            kinds::TextField *f = mainprefs(a.field);
            const QString typed = f ? f->text().trimmed() : QString();
            const QString kept = init::prefsdictionary.Lookup(QString::fromLatin1(a.key), QString()).toString().trimmed();
            if (typed.isEmpty() || typed == kept ||
                (a.sender ? datastore::mail::usableSender(typed) : datastore::mail::usableAddress(typed)))
                continue;
            prefpanel()->setValue(10);
            f->setFocus();
            ui::msgbox(QStringLiteral("On the Email Settings page, the %1 must be an e-mail address such as "
                                      "desk@example.org (it is \"%2\"). Nothing was saved.")
                           .arg(QString::fromLatin1(a.caption), typed));
            return false;
        }
    }
    // The preference binding stores every control of the window.
    return init::screensaveprefs(*m_opener, m_opener->numbering());
}

// ---- Database page ----

void settings::PopupMenu11_Open()
{
    kinds::PopupMenu *m = PopupMenu11();
    {
        const QSignalBlocker block(m);
        m->DeleteAllRows();
        for (int i = 0; i < 5; ++i)
            m->AddRow(databaseKindNames().at(i));
        m->setListIndex(-1);
    }
    // A stored type without a row (SQL Server) leaves none chosen.
    if (datastore::dbconn.server >= 0 && datastore::dbconn.server < 5)
        m->setListIndex(datastore::dbconn.server);
    else
        PopupMenu11_Change();
}

void settings::PopupMenu11_Change()
{
    for (int i = 11; i <= 16; ++i) {
        mainprefs(i)->clear();
        mainprefs(i)->hide();
    }
    for (int i = 68; i <= 73; ++i) {
        screentext(i)->setText(QString());
        screentext(i)->hide();
    }
    screentext(82)->hide();
    for (int i = 18; i <= 21; ++i)
        mainprefs(i)->show();
    for (int i = 76; i <= 79; ++i)
        screentext(i)->show();
    const QString kind = PopupMenu11()->currentText();
    if (kind == QLatin1String("mySQL") || kind == QLatin1String("Halvex Pro Server")) {
        mainprefs(11)->setText(datastore::dbconn.host);
        for (int i : {11, 15, 16})
            mainprefs(i)->show();
        screentext(68)->setText(QStringLiteral("Host"));
        screentext(73)->setText(QStringLiteral("Password"));
        screentext(72)->setText(QStringLiteral("User Name"));
        for (int i : {68, 73, 72, 82})
            screentext(i)->show();
    } else if (kind == QLatin1String("ODBC") || kind == QLatin1String("ODBC SQL Server")) {
        // The data source the ODBC connection opens.
        mainprefs(11)->setText(datastore::dbconn.host);
        mainprefs(11)->show();
        screentext(68)->setText(QStringLiteral("Data DSN"));
        screentext(68)->show();
        screentext(82)->show();
        for (int i = 18; i <= 21; ++i)
            mainprefs(i)->hide();
        for (int i = 76; i <= 79; ++i)
            screentext(i)->hide();
    }
}

void settings::fillDatabasePage(bool kindAsStored)
{
    const int kind = !kindAsStored && datastore::dbconn.server == 2 && datastore::dbconn.servertype == 0 ? 4 : datastore::dbconn.server;
    PopupMenu11()->setListIndex(kind >= 0 && kind < 5 ? kind : -1);
    mainprefs(11)->setText(datastore::dbconn.host);
    mainprefs(12)->setText(datastore::dbconn.host2);
    mainprefs(13)->setText(datastore::dbconn.host3);
    mainprefs(14)->setText(datastore::dbconn.host5);
    const QString names[5] = {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase, init::dbNames.logbase, init::dbNames.dispbase};
    for (int i = 0; i < 5; ++i)
        mainprefs(17 + i)->setText(names[i]);
    const QString titles[3] = {init::data1title, init::data2title, init::data3title};
    for (int i = 0; i < 3; ++i)
        screentext(75 + i)->setText(wordforms::titleCase(titles[i]) + QStringLiteral(" Database"));
}

DatabasePageValues settings::databasePage() const
{
    DatabasePageValues v;
    v.kind = PopupMenu11()->listIndex();
    v.host = mainprefs(11)->text();
    // The user name and password are the logon; the hidden fields carry
    // the third connection value only.
    v.user = mainprefs(15)->text();
    v.password = mainprefs(16)->text();
    v.host3 = mainprefs(12)->text();
    v.items = mainprefs(17)->text().trimmed();
    if (v.kind == 2 || v.kind == 4) {
        v.users = v.locations = v.log = v.dispatch = v.items;
    } else {
        v.users = mainprefs(18)->text().trimmed();
        v.locations = mainprefs(19)->text().trimmed();
        v.log = mainprefs(20)->text().trimmed();
        v.dispatch = mainprefs(21)->text().trimmed();
    }
    return v;
}

void settings::prefpanel_Change()
{
    const bool first = init::firsttime == 1;
    ButtonBox *next = Box2(24), *back = Box2(25);
    next->show();
    back->show();
    if (first)
        Box2(0)->hide();
    const int page = prefpanel()->value();
    for (const PageRule &r : m_design.pageRules) {
        if (r.page != page)
            continue;
        if (r.hideBack)
            back->hide();
        if (r.hideNext || (first && r.hideNextInFirstRun) || (!first && r.hideNextOutsideFirstRun))
            next->hide();
        if (first && r.showOkInFirstRun)
            Box2(1)->show();
    }
    // The organisation section always opens on its first tab.
    if (page == 2)
        organisationTabs_TabChanged(0);
    update();
}

void settings::closeWindow()
{
    m_closing = true;
    forget();
    // done() hides the window and, as it is deleted on close, deletes it.
    done(QDialog::Rejected);
}

// The window keeps some controls parked outside its visible area (the
// logo's path, the booking-screen and reorder-warning switches and others),
// and they stand in its Tab order with the rest: a Tab into one left the
// keyboard where nothing showed it, and a key or a space pressed there
// changed a setting the user could not see. Tab and Shift+Tab step over
// them to the next control the window shows.
bool settings::focusNextPrevChild(bool next)
{
    return uicommon::tabToShownControl(this, next) || QDialog::focusNextPrevChild(next);
}

void settings::closeEvent(QCloseEvent *e)
{
    // The asset window closes only through its own buttons. The label
    // window's close box closes it without storing, except while a
    // personality is being put in use: the window then stays until that ends.
    if (m_busy > 0) {
        m_closeWhenDone = true;
        e->ignore();
        return;
    }
    if (!m_closing && !m_design.resizable) {
        e->ignore();
        return;
    }
    applyPersonalityPut();
    m_closing = true;
    forget();
    e->accept();
}

void settings::applyPersonalityPut()
{
    // The switch itself renames the captions; the item boxes take the
    // personality's types and value lists only when it is applied whole.
    // After an OK that said the settings were not saved, the pick is
    // written again (here and by the apply's own save) without a second box.
    const bool unsaved = std::exchange(m_pickUnsaved, false);
    std::optional<init::QuietPrefsSaves> quiet;
    if (unsaved && m_okRefused)
        quiet.emplace();
    if (unsaved)
        init::saveprefs();
    if (!std::exchange(m_personalityPut, false))
        return;
    init::loadPersonality(QString());
    if (m_opener)
        m_opener->application().showValueListArrows();
}

void settings::forget()
{
    // The window goes once control returns to the event loop; from now on
    // the next reference builds a fresh one.
    QPointer<settings> &registered = s_window_of(m_design.label);
    if (registered == this)
        registered = nullptr;
}

void settings::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    if (m_design.label)
        return; // Rectangle1 paints the label window's frame
    // The frame under the controls: white, the band the page titles sit
    // on, the grey section column with its edge, and the line above the
    // action buttons. The lines are a quarter-strength black or white so
    // they read as soft edges, as on the label window's frame.
    QPainter g(this);
    const int w = width(), h = height();
    g.fillRect(rect(), Qt::white);
    g.fillRect(QRect(166, 0, w - 166, 50), QColor(0, 103, 186));
    const QColor white75(255, 255, 255, 64), black75(0, 0, 0, 64);
    g.setPen(black75);
    g.drawLine(167, 0, w - 1, 0);
    g.drawLine(167, 49, w - 1, 49);
    g.fillRect(QRect(0, 0, 165, h), QColor(240, 240, 240));
    g.setPen(white75);
    g.drawLine(165, 0, 165, h - 1);
    g.setPen(black75);
    g.drawLine(166, 0, 166, h - 1);
    g.drawLine(166, h - 78, w - 1, h - 78);
    // The welcome and set-up-done pages show the product picture to the
    // right of their text.
    const int page = prefpanel() ? prefpanel()->value() : -1;
    if (page == 7 || page == 8) {
        const QPixmap logo = commondialogs::picture(QStringLiteral("halvexbl.gif"));
        if (!logo.isNull())
            g.drawPixmap(476, 132, logo);
    }
}

void settings::Rectangle1_Paint(QPainter &g)
{
    const QWidget *canvas = single<QWidget>(QStringLiteral("Rectangle1"));
    const int w = canvas->width(), h = canvas->height();
    g.fillRect(QRect(0, 0, w, h), Qt::white);
    // The section strip.
    g.fillRect(QRect(0, 0, 165, h), QColor(240, 240, 240));
    const QColor white75(255, 255, 255, 64), black75(0, 0, 0, 64);
    g.setPen(white75);
    g.drawLine(165, 0, 165, h - 1);
    g.setPen(black75);
    g.drawLine(166, 0, 166, h - 1);
    // The separator of the button row, 68 above the bottom edge.
    g.drawLine(166, h - 68, w - 1, h - 68);
    // The band the page titles sit on.
    g.fillRect(QRect(167, 0, w - 167, 50), QColor(0, 103, 186));
    g.setPen(black75);
    g.drawLine(167, 0, w - 1, 0);
    g.drawLine(167, 49, w - 1, 49);
    g.setPen(white75);
    g.drawLine(167, 1, w - 1, 1);
    g.drawLine(167, 48, w - 1, 48);
}

} // namespace settingsui
