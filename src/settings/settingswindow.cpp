#include "prefsui/settingsbinding.h"
#include "app/state/wordforms.h"
#include "settings/settingswindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <memory>
#include <QFileDialog>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QRegularExpressionValidator>

#include "app/state/dictionary.h"
#include "app/state/runstate.h"
#include "db/databaseutils.h"
#include "db/dbaseconnect.h"
#include "mainwindow/mainwindow.h"
#include "records/bookingforms.h"
#include "records/emailreminder.h"
#include "records/fines.h"
#include "ui/common/tagswin.h"
#include "personality/newpers.h"
#include "personality/personalityfiles.h"
#include "personality/personalitylinks.h"
#include "prefs/prefs.h"
#include "ui/common/popmenu.h"
#include "ui/common/ButtonBox.h"
#include "ui/common/dialogsupport.h"
#include "ui/table/kinds.h"
#include "ui/uiservice.h"

namespace settingsui {

QPointer<settings> settings::s_window;

namespace {

SetupAction *g_setupAction = nullptr;

// The system's open-file chooser.
class SystemFileChooser : public FileChooser {
public:
    QString openFile(QWidget *parent) override { return QFileDialog::getOpenFileName(parent); }
};
FileChooser *g_fileChooser = nullptr;

class SystemSerialPorts : public SerialPorts {
public:
    QStringList portNames() override
    {
        QStringList names;
        for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts())
            names << p.portName();
        return names;
    }
};
SerialPorts *g_serialPorts = nullptr;

FileChooser &fileChooser()
{
    static SystemFileChooser system;
    return g_fileChooser ? *g_fileChooser : system;
}

// The largest logo held: far beyond any well, small enough to keep.
constexpr int kMaxPictureSide = 10000;

// Step of the settings request -> panel value.
constexpr int kPageOfStep[10] = {1, 9, 4, 0, 2, 3, 5, 6, 7, 8};

// The design every button of the window shares.
const tablewin::PropList buttonStyle = {
    {QStringLiteral("textFont"), QStringLiteral("Arial")}, {QStringLiteral("textSize"), 12},
    {QStringLiteral("UseDefaultColors"), true},           {QStringLiteral("UseDefaultFont"), true},
    {QStringLiteral("textAlign"), 1},                     {QStringLiteral("textPlacement"), 1},
    {QStringLiteral("cornerWidth"), 5},                   {QStringLiteral("cornerHeight"), 5},
    {QStringLiteral("borderWidth"), 1},                   {QStringLiteral("showsMouseOver"), true},
    {QStringLiteral("showsMouseDown"), true},             {QStringLiteral("mIndex"), -1}};

const tablewin::PropList titleStyle = {{QStringLiteral("TextFont"), QStringLiteral("Helvetica")},
                                       {QStringLiteral("TextSize"), 18},
                                       {QStringLiteral("Bold"), true},
                                       {QStringLiteral("TextColor"), QColor(Qt::white)},
                                       {QStringLiteral("Transparent"), true}};

const tablewin::PropList textStyle = {{QStringLiteral("TextFont"), QStringLiteral("System")},
                                      {QStringLiteral("TextSize"), 13},
                                      {QStringLiteral("Multiline"), true},
                                      {QStringLiteral("Transparent"), true}};

const QStringList buttonEvents = {QStringLiteral("MouseDown"), QStringLiteral("MouseUp")};

constexpr int kPanelLeft = 158, kPanelTop = 12, kPanelWidth = 655, kPanelHeight = 420;
constexpr int kBandHeight = 40;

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
        control("Label", "screentext", 35)
            .in("prefpanel", 8)
            .at(kPanelLeft + 30, kPanelTop + 70, 595, 120)
            .with(textStyle)
            .set("Text", QStringLiteral("Thank you for choosing Halvex. Click \"Setup Halvex\" to choose where your "
                                        "databases are kept and to set up the program step by step, or \"Use "
                                        "Default Settings\" to start at once with the settings as they are.")),
        box2(27, "Setup Halvex").in("prefpanel", 8).at(kPanelLeft + 150, kPanelTop + 220, 160, 30),
        box2(33, "Use Default Settings").in("prefpanel", 8).at(kPanelLeft + 345, kPanelTop + 220, 160, 30),
        title("screentext", 0, 8, "Halvex Is Setup"),
        control("Label", "screentext", 1)
            .in("prefpanel", 9)
            .at(kPanelLeft + 30, kPanelTop + 70, 595, 80)
            .with(textStyle)
            .set("Text", QStringLiteral("Halvex is set up. Click OK to start.")),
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

const tablewin::PropList arial12 = {{QStringLiteral("TextFont"), QStringLiteral("Arial")},
                                    {QStringLiteral("TextSize"), 12}};

tablewin::ControlRecord text(int index, int page, int x, int y, int w, int h, const QString &t)
{
    return tablewin::control("Label", "screentext", index)
        .in("prefpanel", page + 1)
        .at(x, y, w, h)
        .with(textStyle)
        .set("TextSize", 12)
        .set("Text", t);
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
    return {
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
        caption(75, 178, y(1), 130, QStringLiteral("Items Database")),
        prefField(17, 312, y(1), 150),
        caption(72, 475, y(1), 90, QStringLiteral("c")).hidden(),
        prefField(15, 570, y(1), 220).hidden(),
        caption(76, 178, y(2), 130, QStringLiteral("User Database")),
        prefField(18, 312, y(2), 150),
        caption(73, 475, y(2), 90, QStringLiteral("c")).hidden(),
        prefField(16, 570, y(2), 220).set("Password", true).hidden(),
        caption(77, 178, y(3), 130, QStringLiteral("Location Database")),
        prefField(19, 312, y(3), 150),
        caption(69, 475, y(3), 90, QStringLiteral("c")).hidden(),
        prefField(12, 570, y(3), 220).hidden(),
        caption(78, 178, y(4), 130, QStringLiteral("Log Database")),
        prefField(20, 312, y(4), 150),
        caption(70, 475, y(4), 90, QStringLiteral("c")).hidden(),
        prefField(13, 570, y(4), 220).hidden(),
        caption(79, 178, y(5), 130, QStringLiteral("Dispatch Database")),
        prefField(21, 312, y(5), 150),
        caption(71, 475, y(5), 90, QStringLiteral("c")).hidden(),
        prefField(14, 570, y(5), 220).hidden(),
        text(36, 6, 178, 376, 460, 22,
             QStringLiteral("Click Setup Database to connect to and initialise the database tables.")),
        box2(26, "Setup Database").in("prefpanel", 7).at(653, 372, 140, 28),
        text(54, 6, 178, 406, 460, 22, QStringLiteral("Click Logon to connect to the database.")).hidden(),
        box2(40, "Logon").in("prefpanel", 7).at(653, 402, 140, 26).hidden(),
    };
}

// The personalities page: the current personality's name (not typed
// into), the menu button and the three actions.
tablewin::LayoutTable personalitiesTable()
{
    return {
        title("Fieldlabel1", 39, 4, "Personalities"),
        tablewin::control("Label", "Fieldlabel1", 40)
            .in("prefpanel", 5)
            .at(178, 60, 615, 110)
            .with(textStyle)
            .set("TextSize", 12)
            .set("Text", QStringLiteral("A personality names the record kinds and their fields and brings its own value "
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
        {8, "Next Item Serial Number", "itemprefix", "itemserialstart", "itemsuffix", 176},
        {9, "Next User Serial Number", "userprefix", "userserialstart", "usersuffix", 204},
        {10, "Next Transaction Number", "dispnumpre", "dispnumbody", nullptr, 232},
        {11, "Next Location Serial Number", "locprefix", "locserialstart", "locsuffix", 260},
        {12, "Next Label/Report Serial Number", "labprefix1", "labserialstart1", "labsuffix1", 288},
    };
    tablewin::LayoutTable t = {
        note(14, 58, 48,
             QStringLiteral("These settings control the serial number allocated to the next new record in each "
                            "database.\nSet the numbers here to tie in with your numbering system.")),
        label(3, 178, 116, 110, QStringLiteral("Pad with 0 to"), 3),
        field("serialdigits", 292, 116, 40).set("Text", QStringLiteral("6")).on(keyDown),
        label(4, 338, 116, 220, QStringLiteral("characters after prefix"), 1),
        label(5, prefixX, 150, 90, QStringLiteral("Prefix"), 2),
        label(7, suffixX, 150, 90, QStringLiteral("Suffix"), 2),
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
    t << label(24, 694, 288, 48, QStringLiteral("Length"), 3);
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
        tablewin::control("PagePanel", "PagePanel1").in("prefpanel", 3).at(158, 52, 655, 380).set("PanelCount", 2),
        tablewin::control("Label", "Fieldlabel1", 33)
            .in("PagePanel1", 1)
            .at(529, 128, 150, 22)
            .with(textStyle)
            .set("TextSize", 12)
            .set("Text", QStringLiteral("Organisation Logo")),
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
        tablewin::control("Label", "Label1")
            .in("prefpanel", 11)
            .at(170, 328, 400, 20)
            .with(textStyle)
            .set("TextSize", 12)
            .set("Text", QStringLiteral("Message - Enter HTML or Plain text to be sent.")),
        tablewin::control("TextArea", "messageArea").in("prefpanel", 11).at(170, 350, 500, 76),
        button("previewBtn", 680, 330, 110, QStringLiteral("Preview")).hidden(),
        button("tagsbtn", 680, 362, 110, QStringLiteral("Tags List")),
        button("testbtn1", 680, 394, 110, QStringLiteral("Test Now")),
        tablewin::control("TextField", "mainprefs", 204).at(864, 160, 60, 22).hidden(),
    };
}

// The mobile page: the reader kind, and below it the Pellory's port on the
// second page of its panel; the terminal's port list and name parked.
tablewin::LayoutTable mobileTable()
{
    return {
        text(38, 5, 178, 70, 160, 22, QStringLiteral("Mobile Reader Type")).set("Multiline", false).set("TextAlign", 3),
        tablewin::control("PopupMenu", "PopupMenu12")
            .in("prefpanel", 6)
            .at(342, 70, 200, 22)
            .with(arial12)
            .on({QStringLiteral("Open"), QStringLiteral("Change")}),
        tablewin::control("PagePanel", "PagePanel2").in("prefpanel", 6).at(158, 100, 655, 80).set("PanelCount", 2),
        tablewin::control("Label", "screentext", 39)
            .in("PagePanel2", 2)
            .at(178, 110, 160, 22)
            .with(textStyle)
            .set("TextSize", 12)
            .set("Multiline", false)
            .set("TextAlign", 3)
            .set("Text", QStringLiteral("Serial Port")),
        tablewin::control("PopupMenu", "prefpop", 5).in("PagePanel2", 2).at(342, 110, 200, 22).with(arial12),
        tablewin::control("PopupMenu", "PopupMenu10").at(864, 200, 150, 22).hidden().on({QStringLiteral("Change")}),
        tablewin::control("TextField", "mainprefs", 10).at(864, 230, 150, 22).hidden(),
    };
}

// A personality the editor creates is put in use through this window.
class SettingsPersonalitySwitch : public personality::PersonalitySwitch {
public:
    void switchPersonality(const QString &name) override { settings::switchPersonality(name); }
};

} // namespace

void setSetupAction(SetupAction *action) { g_setupAction = action; }

void setFileChooser(FileChooser *chooser) { g_fileChooser = chooser; }
void setSerialPorts(SerialPorts *ports) { g_serialPorts = ports; }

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
SetupAction *setupAction() { return g_setupAction; }

settings *settings::instance()
{
    if (!s_window) {
        s_window = new settings();
        // The settings binding reaches the window through its interface.
        if (!init::settingsWindows())
            init::setSettingsWindows(&settingsWindows());
        // The open event fills the window from the preferences, with the
        // start-up flag raised so the controls' own reactions stay quiet.
        const bool wasStarting = datastore::startingup;
        datastore::startingup = true;
        init::screenloadprefs();
        datastore::startingup = wasStarting;
    }
    return s_window;
}

bool settings::isOpen() { return !s_window.isNull(); }

void settings::switchPersonality(const QString &name)
{
    if (s_window)
        s_window->loadPersonality(name);
    else
        personality::usePersonality(name);
}

settings::settings() : QDialog(nullptr), TableWindow(QStringLiteral("settings"), QSize(DesignWidth, DesignHeight))
{
    setObjectName(QStringLiteral("settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setFixedSize(DesignWidth, DesignHeight);
    setProperty("hxDesignSize", QSize(DesignWidth, DesignHeight));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    build(frameTable());
    build(databaseTable());
    build(personalitiesTable());
    build(serialTable());
    build(organisationTable());
    build(emailTable());
    build(mobileTable());
    prefpop(3)->AddRow(QStringLiteral("Off"));
    prefpop(3)->AddRow(QStringLiteral("On"));
    installHandlers();
    // The controls open before their window.
    PopupMenu11_Open();
    mainprefs(2)->setText(init::prefsdictionary.Lookup(QStringLiteral("personality"), QString()).toString());
    static SettingsPersonalitySwitch personalitySwitch;
    personality::personalityswitch().install(&personalitySwitch);
    // During the first run only the first-run pages' own buttons and
    // "< Back"/"Next >" move the user on.
    if (init::firsttime == 1) {
        for (int i = 0; i <= 9; ++i)
            if (ButtonBox *b = sectionBtn(i))
                b->hide();
        Box2(0)->hide();
        Box2(1)->hide();
    }
}

void settings::installHandlers()
{
    setHandler(QStringLiteral("sectionBtn_MouseUp"), [this](tablewin::ControlEvent &e) { sectionBtn_MouseUp(e.index); });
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
    setHandler(QStringLiteral("CheckBox27_Action"), [this](tablewin::ControlEvent &) {
        const bool on = single<kinds::CheckBox>(QStringLiteral("CheckBox27"))->isChecked();
        mainprefs(202)->setEnabled(on);
        mainprefs(203)->setEnabled(on);
    });
    setHandler(QStringLiteral("sendNowbtn_Action"), [this](tablewin::ControlEvent &) { sendNowbtn_Action(); });
    setHandler(QStringLiteral("testbtn1_Action"), [this](tablewin::ControlEvent &) { testbtn1_Action(); });
    setHandler(QStringLiteral("tagsbtn_Action"), [](tablewin::ControlEvent &) { tagswin::instance()->show(); });
    // The logo well.
    setHandler(QStringLiteral("Canvas1_MouseDown"), [](tablewin::ControlEvent &e) { e.result = true; });
    setHandler(QStringLiteral("Canvas1_MouseUp"), [this](tablewin::ControlEvent &) { Canvas1_MouseUp(); });
    setHandler(QStringLiteral("Canvas1_Paint"), [this](tablewin::ControlEvent &e) {
        if (e.g)
            Canvas1_Paint(*e.g);
    });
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

settings *settings::showStep(int step, QWidget *mainWindow)
{
    settings *w = instance();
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

namespace {
class AssetSettingsWindows : public init::SettingsWindows {
public:
    init::SettingsSurface *openWindow(bool labelEdition) override
    {
        return !labelEdition && settings::isOpen() ? settings::instance() : nullptr;
    }
    init::SettingsSurface *window(bool labelEdition) override
    {
        return labelEdition ? nullptr : settings::instance();
    }
};
} // namespace

init::SettingsWindows &settingsWindows()
{
    static AssetSettingsWindows windows;
    return windows;
}

int settings::pageOfStep(int step) { return step >= 0 && step < 10 ? kPageOfStep[step] : -1; }

int settings::stepOfPage(int page)
{
    for (int s = 0; s < 10; ++s)
        if (kPageOfStep[s] == page)
            return s;
    return -1;
}

const QList<int> &settings::stepOrder()
{
    static const QList<int> order = {8, 7, 0, 1, 2, 3, 4, 5, 6, 9};
    return order;
}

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
kinds::Label *settings::screentext(int index) const { return member<kinds::Label>(QStringLiteral("screentext"), index); }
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
    // Section -> page; "Other Options" (9) shows none.
    static const int pages[10] = {6, 1, 9, 4, 0, 2, 3, 5, 10, -1};
    if (index < 0 || index > 9 || pages[index] < 0)
        return;
    prefpanel()->setValue(pages[index]);
}

void settings::showPage(int step)
{
    init::preflayer = step;
    prefpanel()->setValue(pageOfStep(step));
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

void settings::runAction(int index)
{
    const int p = init::preflayer;
    switch (index) {
    case 0: // Cancel: stores the window only once a set-up has connected
        if (init::initialsetup == -1 && !storePreferences())
            break;
        closeWindow();
        break;
    case 1: // OK
        if (init::firsttime == 1) {
            if (mainwin::exists())
                mainwin::instance().TabPanel1()->setValue(init::mainscreen);
            init::firsttime = 0;
        }
        // A save that failed has said why; the window stays open so nothing
        // typed is lost.
        if (!storePreferences())
            break;
        closeWindow();
        if (mainwin::exists())
            mainwin::instance().QWidget::update();
        break;
    case 24: // Next >
        if (p == 8)
            showPage(7);
        else if (p >= 0 && p <= 5)
            showPage(p + 1);
        else if (p == 7)
            showPage(0);
        else if (p == 6)
            showPage(9);
        else {
            init::initialsetup = 0;
            if (mainwin::exists())
                mainwin::instance().TabPanel1()->setValue(init::mainscreen);
            prefpanel()->setValue(1);
            if (!storePreferences())
                break;
            closeWindow();
        }
        break;
    case 25: // < Back: walks back down to the database page and stops there
        if (p <= 0)
            showPage(7);
        else if (p == 9)
            showPage(6);
        else if (p == 8)
            showPage(7);
        else if (p != 7)
            showPage(p - 1);
        break;
    case 26:
        setupDatabase();
        break;
    case 27: // Setup Halvex
        showPage(7);
        break;
    case 33:
        useDefaultSettings();
        break;
    case 11: // Remove the logo: the stored path goes at once
        logopicture = QImage();
        init::prefsdictionary.setValue(QStringLiteral("companyinfo(20)"), QString());
        member<kinds::TextField>(QStringLiteral("CompanyInfo"), 20)->clear();
        single<QWidget>(QStringLiteral("Canvas1"))->update();
        break;
    case 14:
        deleteCurrentPersonality();
        break;
    case 38: // Create New
        newPers::openNew(this);
        break;
    case 39:
        editCurrentPersonality();
        break;
    case 40: // Logon
        if (g_setupAction)
            g_setupAction->setupdatabases(100);
        break;
    default:
        break;
    }
}

kinds::PopupMenu *settings::prefpop(int index) const { return member<kinds::PopupMenu>(QStringLiteral("prefpop"), index); }

void settings::portload()
{
    static SystemSerialPorts system;
    const QStringList ports = (g_serialPorts ? *g_serialPorts : static_cast<SerialPorts &>(system)).portNames();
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
    // The next reminder run is due at once; the window's edits are dropped.
    init::prefsdictionary.setValue(QStringLiteral("emailSendDate"),
                                   double(datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime()) - 86400));
    closeWindow();
    datastore::checkforreminders();
}

void settings::testbtn1_Action()
{
    const auto text = [this](int index) { return mainprefs(index)->text(); };
    const auto ticked = [this](const char *name) {
        return single<kinds::CheckBox>(QString::fromLatin1(name))->isChecked();
    };
    Dictionary &d = init::prefsdictionary;
    d.setValue(QStringLiteral("emailOutSrv"), text(201));
    d.setValue(QStringLiteral("emailOutUsr"), text(202));
    d.setValue(QStringLiteral("emailOutPass"), text(203));
    d.setValue(QStringLiteral("emailNotifCCAddr"), text(209));
    d.setValue(QStringLiteral("emailUseAuth"), ticked("CheckBox27"));
    d.setValue(QStringLiteral("emailUseSSL"), ticked("CheckBox28"));
    d.setValue(QStringLiteral("emailFromAddr"), text(208));
    QString address;
    if (!ui::service().prompt(QStringLiteral("Enter an email address to send to"), QStringLiteral("Email"), address,
                              false) ||
        address.isEmpty()) {
        ui::msgbox(QStringLiteral("No email entered"));
        return;
    }
    // The outcome is told: the mail connection reports a failure itself
    // ("Error: ..."), and a delivery here.
    if (mainwin::exists()) {
        kinds::SMTPSocket *socket = mainwin::instance().TCPSocket2();
        // Messages queued before the test go out first; their outcomes
        // are theirs.
        auto *once = new QObject(this);
        auto skip = std::make_shared<int>(datastore::mail::pending());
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
    datastore::emailreminder(address, QStringLiteral("Hi this is a test email"), QStringLiteral("Email Test"));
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

void settings::Canvas1_Paint(QPainter &g)
{
    const QWidget *well = single<QWidget>(QStringLiteral("Canvas1"));
    const QSize size = well->size();
    g.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (!logopicture.isNull()) {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(fittedRect(logopicture.size(), size), logopicture);
        return;
    }
    g.setPen(Qt::black);
    g.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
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

void settings::NavMenu_Action(const QString &text)
{
    if (navlistchoice == 12 && !text.isEmpty())
        loadPersonality(text);
}

void settings::readpersonalities()
{
    popmenu *m = NavMenu();
    m->DeleteAllRows();
    const QString folder = datastore::GetPersonalitiesFolder();
    if (folder.isEmpty())
        return;
    // A folder being deleted is moved aside under a hidden name first.
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &n : names)
        m->Addrow(n);
}

void settings::loadPersonality(const QString &name)
{
    personality::usePersonality(name);
    mainprefs(2)->setText(name);
}

QString settings::personalityFolder(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        return {};
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return {};
    const QString root = datastore::GetPersonalitiesFolder();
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
    init::loadprefs();
    init::screenloadprefs();
    if (!QDir(aside).removeRecursively())
        ui::msgbox(QStringLiteral("Error deleting personality."));
}

void settings::editCurrentPersonality()
{
    const QString name = mainprefs(2)->text();
    if (name.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0) {
        newPers::openCurrent(this, name); // refuses the Default personality with its message
        return;
    }
    if (personalityFolder(name).isEmpty())
        return;
    newPers::openCurrent(this, name);
}

void settings::setupDatabase()
{
    if (PopupMenu11()->listIndex() < 0) {
        // No kind chosen (a stored SQL Server type has no row here).
        ui::msgbox(QStringLiteral("Please select a database type."));
        return;
    }
    if (g_setupAction)
        g_setupAction->setupdatabases(0);
}

void settings::useDefaultSettings()
{
    fillDatabasePage(true);
    const int ok = g_setupAction ? g_setupAction->setupdatabases(0) : 0;
    // A failed set-up keeps the window on the database page with the first
    // run still on, so the user can correct the settings.
    if (ok != 1) {
        if (s_window == this && !m_closing)
            showPage(7);
        return;
    }
    if (init::firsttime == 1) {
        if (mainwin::exists())
            mainwin::instance().TabPanel1()->setValue(init::mainscreen);
        init::firsttime = 0;
    }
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
    // The preference binding stores every control of the window.
    return init::screensaveprefs();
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
    if (datastore::server >= 0 && datastore::server < 5)
        m->setListIndex(datastore::server);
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
        mainprefs(11)->setText(datastore::host);
        for (int i : {11, 15, 16})
            mainprefs(i)->show();
        screentext(68)->setText(QStringLiteral("Host"));
        screentext(73)->setText(QStringLiteral("Password"));
        screentext(72)->setText(QStringLiteral("User Name"));
        for (int i : {68, 73, 72, 82})
            screentext(i)->show();
    } else if (kind == QLatin1String("ODBC") || kind == QLatin1String("ODBC SQL Server")) {
        // The data source the ODBC connection opens.
        mainprefs(11)->setText(datastore::host);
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
    const int kind = !kindAsStored && datastore::server == 2 && databaseutils::servertype == 0 ? 4 : datastore::server;
    PopupMenu11()->setListIndex(kind >= 0 && kind < 5 ? kind : -1);
    mainprefs(11)->setText(datastore::host);
    mainprefs(12)->setText(datastore::host2);
    mainprefs(13)->setText(datastore::host3);
    mainprefs(14)->setText(datastore::host5);
    const QString names[5] = {init::itemsbase, init::userbase, init::locbase, init::logbase, init::dispbase};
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
    switch (prefpanel()->value()) {
    case 8: // set-up done
        next->hide();
        if (first)
            Box2(1)->show();
        break;
    case 7: // welcome
    case 6: // database settings
        back->hide();
        if (first)
            next->hide();
        break;
    case 5: // mobile settings
        if (!first)
            next->hide();
        break;
    default:
        break;
    }
    update();
}

void settings::closeWindow()
{
    m_closing = true;
    // done() hides the window and, as it is deleted on close, deletes it.
    done(QDialog::Rejected);
}

void settings::closeEvent(QCloseEvent *e)
{
    if (!m_closing) {
        e->ignore();
        return;
    }
    e->accept();
}

void settings::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    // The band across the top of the page area that the page titles sit on.
    QPainter g(this);
    g.fillRect(QRect(kPanelLeft, kPanelTop, kPanelWidth, kBandHeight), QColor(58, 110, 165));
}

} // namespace settingsui
