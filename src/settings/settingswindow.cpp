#include "settings/settingswindow.h"

#include <QCloseEvent>
#include <QPainter>

#include "app/state/runstate.h"
#include "ui/common/ButtonBox.h"
#include "ui/common/dialogsupport.h"
#include "ui/table/kinds.h"

namespace settingsui {

QPointer<settings> settings::s_window;

namespace {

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
        title("Fieldlabel1", 0, 6, "Database Settings"),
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

} // namespace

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
    installHandlers();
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
}

settings *settings::showStep(int step, QWidget *mainWindow)
{
    settings *w = instance();
    const int page = pageOfStep(step);
    if (page >= 0) {
        w->prefpanel()->setValue(page);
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
    static const QStringList names = {QStringLiteral("sectionBtn"), QStringLiteral("Box2"),
                                      QStringLiteral("prefpanel"),  QStringLiteral("screentext"),
                                      QStringLiteral("Fieldlabel1"), QStringLiteral("NavMenu")};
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

void settings::Box2_MouseUp(int index)
{
    const int step = stepOfPage(prefpanel()->value());
    const QList<int> &order = stepOrder();
    const int at = int(order.indexOf(step));
    switch (index) {
    case 0: // Cancel
        closeWindow();
        break;
    case 1: // OK
        if (init::firsttime == 1)
            init::firsttime = 0;
        // The preference binding stores the window's values here
        // (init::screensaveprefs) once it is joined.
        closeWindow();
        break;
    case 24: // Next >
        if (at >= 0 && at + 1 < order.size())
            prefpanel()->setValue(pageOfStep(order.at(at + 1)));
        break;
    case 25: // < Back: none from the welcome and database pages
        if (at > 0 && prefpanel()->value() != 6 && prefpanel()->value() != 7)
            prefpanel()->setValue(pageOfStep(order.at(at - 1)));
        break;
    case 27: // Setup Halvex
        prefpanel()->setValue(pageOfStep(7));
        break;
    case 33: // Use Default Settings
        if (init::firsttime == 1)
            init::firsttime = 0;
        closeWindow();
        break;
    default:
        break;
    }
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
