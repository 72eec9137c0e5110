#include "settings/settingswindow.h"

#include <QCloseEvent>
#include <QPainter>

#include "app/state/runstate.h"
#include "db/databaseutils.h"
#include "db/dbaseconnect.h"
#include "mainwindow/mainwindow.h"
#include "ui/common/ButtonBox.h"
#include "ui/common/dialogsupport.h"
#include "ui/table/kinds.h"
#include "ui/uiservice.h"

namespace settingsui {

QPointer<settings> settings::s_window;

namespace {

SetupAction *g_setupAction = nullptr;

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
        title("Fieldlabel1", 39, 4, "Personalities"),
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
        control("popmenu", "NavMenu").at(20, 536, 32, 32),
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

// Title case as the record-kind words are shown in captions.
QString titleCase(const QString &t)
{
    QString out = t.toLower();
    bool start = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            start = true;
        } else {
            if (start)
                c = c.toUpper();
            start = false;
        }
    }
    return out;
}

} // namespace

void setSetupAction(SetupAction *action) { g_setupAction = action; }
SetupAction *setupAction() { return g_setupAction; }

settings *settings::instance()
{
    if (!s_window)
        s_window = new settings();
    return s_window;
}

bool settings::isOpen() { return !s_window.isNull(); }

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
    installHandlers();
    // The controls open before their window.
    PopupMenu11_Open();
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
}

settings *settings::showStep(int step, QWidget *mainWindow)
{
    settings *w = instance();
    if (pageOfStep(step) >= 0) {
        w->showPage(step);
        w->prefpanel_Change();
    }
    if (mainWindow && w->parentWidget() != mainWindow) {
        w->setParent(mainWindow, w->windowFlags());
        commondialogs::placeSheet(w, mainWindow);
    }
    w->setWindowModality(mainWindow ? Qt::WindowModal : Qt::ApplicationModal);
    w->show();
    w->raise();
    return w;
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
    // The sets and singles of the window, matched ignoring case.
    static const QStringList names = {QStringLiteral("sectionBtn"),  QStringLiteral("Box2"),
                                      QStringLiteral("prefpanel"),   QStringLiteral("screentext"),
                                      QStringLiteral("Fieldlabel1"), QStringLiteral("NavMenu"),
                                      QStringLiteral("PopupMenu11"), QStringLiteral("mainprefs")};
    QString own = name;
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            own = n;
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
    const int p = init::preflayer;
    switch (index) {
    case 0: // Cancel: stores the window only once a set-up has connected
        if (init::initialsetup == -1)
            storePreferences();
        closeWindow();
        break;
    case 1: // OK
        if (init::firsttime == 1) {
            if (mainwin::exists())
                mainwin::instance().TabPanel1()->setValue(init::mainscreen);
            init::firsttime = 0;
        }
        storePreferences();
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
            storePreferences();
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
    case 40: // Logon
        if (g_setupAction)
            g_setupAction->setupdatabases(100);
        break;
    default:
        break;
    }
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
    storePreferences();
    if (mainwin::exists())
        mainwin::instance().setdatanames();
    closeWindow();
    if (mainwin::exists())
        mainwin::instance().QWidget::update();
}

void settings::storePreferences()
{
    // The preference binding (init::screensaveprefs) stores every control
    // of the window here.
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
        screentext(75 + i)->setText(titleCase(titles[i]) + QStringLiteral(" Database"));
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
