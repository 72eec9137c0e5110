// The drop-down command menus of the toolbar (Box2) and of the main menu and
// money-box pages (Box3), and the handler of the chosen row (NavMenu).
//
// One table holds every row: the menu it belongs to, which buttons build it,
// when it is offered, its text and its command. A press builds the menu from
// the table and keeps the rows it offered; the chosen row runs the command
// of the row that was offered, so a row always runs its own command whatever
// the record-kind words are. Every plural of a word is wordforms::plural.
#include "app/navigation.h"
#include "devices/camwindow.h"
#include "pages/details/detailpages.h"
#include "pages/editor/editorpage.h"

#include "app/controlsteps.h"
#include "pages/editor/editmode.h"
#include "app/menucommands.h"
#include "app/userlevels.h"
#include "mainwindow/mainwindow.h"
#include "pos/window/prompts.h"
#include "app/printcurrentlayout.h"
#include "state/dictionary.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "state/wiring.h"
#include "state/wordforms.h"
#include "app/startup.h"
#include "app/stockcommands.h"
#include "layout/templates.h"
#include "layoutwin/createlabel.h"
#include "layoutwin/librarywindows.h"
#include "layoutwin/newpoprep.h"
#include "startpages/importwizard.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "personality/importmapping.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "prefsui/settingsbinding.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "records/datastorelinks.h"
#include "startpages/itemtabs.h"
#include "records/useritems.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"
#include "uicommon/commondialogs.h"
#include "uicommon/popmenu.h"
#include "uicommon/uicommon.h"
#include "records/openlayout.h"

#include <QCursor>
#include <QMenu>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace mainwin {

namespace {

main &win() { return instance(); }

// ---- What a menu looks at when it is built --------------------------------------

// LayoutBox: the label editor page's "Layout Options" button.
enum From { Toolbar = 1, MainPage = 2, Both = 3, LayoutBox = 4 };

struct Ctx {
    int from;
    bool pos, labels, mobile, readOnly, alt, glocEmpty, editing, startPosition;
    int level, mode, page, mainscreen;
    bool below5() const { return level < 5 && !readOnly; }
    bool shortMode() const { return mode == 2 || mode == 6 || mode == 9 || mode == 10 || mode == 12; }
    bool splitMode() const { return mode == 4 || mode == 5 || mode == 7 || mode == 8 || mode == 11; }
};

Ctx context(int from)
{
    Ctx c;
    c.from = from;
    c.pos = init::editionFlags.possoftware == 1;
    c.labels = init::tagora != 0;
    c.mobile = init::editionFlags.nomobile == 0;
    c.readOnly = datastore::readonlymode();
    c.alt = init::keyboardandscreens()->altDown();
    c.glocEmpty = win().gloc.isEmpty();
    c.editing = editorpage::pageEditor().editmode;
    // The margin panel shows the start position on the sheet (page 1).
    c.startPosition = win().marginc() && win().marginc()->value() == 1;
    c.level = init::userlevel;
    c.mode = Dictionary::intOf(init::prefsdictionary.Lookup(QStringLiteral("bookingmode"), 0));
    kinds::PagePanel *panel = win().TabPanel1();
    c.page = panel ? panel->value() : -1;
    c.mainscreen = init::mainscreen;
    return c;
}

// ---- Words ----------------------------------------------------------------------

QString Item() { return wordforms::titleCase(init::data1title); }
QString User() { return wordforms::titleCase(init::data2title); }
QString Location() { return wordforms::titleCase(init::data3title); }
QString Items() { return wordforms::plural(Item()); }
QString Users() { return wordforms::plural(User()); }
QString Locations() { return wordforms::plural(Location()); }

// ---- Commands -------------------------------------------------------------------

bool prefBool(const char *key)
{
    return Dictionary::boolOf(init::prefsdictionary.Lookup(QLatin1String(key), false));
}

void mobileimport(int mode)
{
    app::readerbatchimport()->mobileimport(mode);
}

// False when the page shown was kept: its record could not be stored (said).
bool code(int c) { return dobuttons(c); }

// The booking rows through the reader window when the preference says so.
void bookCombined(const QString &)
{
    if (prefBool("mobilereaderscreen"))
        mobileimport(1);
    else
        code(0);
}
void bookOut(const QString &)
{
    if (prefBool("mobilereaderscreen"))
        mobileimport(1);
    else
        code(61);
}
void bookIn(const QString &)
{
    if (prefBool("mobilereaderscreen")) {
        mobileimport(0);
        return;
    }
    if (init::editionFlags.possoftware == 1) {
        // The prompt asks only when a code is set, and refuses when the
        // code could not be read.
        if (!poswin::Password::askSupervisor(mainwin::exists() ? &mainwin::instance() : nullptr))
            return;
    }
    code(60);
}

// Edit mode ends through its save question. False when the layout could not
// be written: the save has said so, the editor stays in edit mode with the
// layout as it was, and the caller must not go on (a second question, or a
// layout cut or replaced, would lose what the user made).
bool leaveEditMode()
{
    if (!editorpage::pageEditor().editmode)
        return true;
    app::menuparts()->doeditlayouts(30, QStringLiteral("Save Layout"));
    return !editorpage::pageEditor().editmode;
}

// The layout being edited is saved first, and the layout's lines cut back.
bool saveEditedLayout(label::Document &doc)
{
    if (!editorpage::pageEditor().editmode)
        return true;
    if (!leaveEditMode())
        return false;
    doc.setHeader(QStringList{QString()});
    doc.setItems(QStringList{QString()});
    return true;
}

// The import wizard page for a table: the wizard opens for that kind (its
// title, field list and, for items only, the reverse-names option).
void importWizard(const char *table)
{
    if (datastore::refuseReadOnly())
        return;
    startpages::openImportWizard(QLatin1String(table));
}

void pressHome()
{
    if (ButtonBox *home = win().MenuButton())
        home->push();
}

void preferences(const QString &row)
{
    init::initialsetup = -1;
    app::menuparts()->dopreferences(row);
}

// The windows over the layouts page open only once it shows: a record the
// database refused keeps its page, edits and title, with nothing over them.
void layoutLibrary(const QString &)
{
    if (!leaveEditMode() || !code(8))
        return;
    openLabel::instance(editorpage::pageLayout(), editorpage::pageOpens())->showWithin(&win());
}

// A "Layout Options" row: the layout command of that caption.
void layoutOption(const QString &row) { app::menuparts()->doeditlayouts(30, row); }

// A row of the label editor page's "Print Options": a print leaves edit
// mode through its save question first, so the layout prints as saved;
// Page SetUp changes no layout and goes straight to its dialog.
void printOption(const QString &row)
{
    if (row.contains(QLatin1String("Print")) && !leaveEditMode())
        return;
    app::menuparts()->doeditlayouts(32, row);
}

void importExportLayouts(const QString &)
{
    if (!code(8))
        return;
    impexpLabels::instance(editorpage::pageOpens())->showWithin(&win());
}

// The step-by-step creator, the row after the new-layout wizard's.
QString stepByStepRow()
{
    return init::tagora == 1 ? QStringLiteral("New Label Step by Step") : QStringLiteral("New Report/Label Step by Step");
}

void newLayoutStepByStep()
{
    if (!leaveEditMode() || !code(8))
        return;
    // The menus that offer this row have just made "Popular Reports" the
    // current group to list its layouts; the creator saves into the current
    // group, so without this a new label would land among the popular
    // reports. It starts in the templates folder itself, as the wizard's
    // layouts do.
    parselabels::labelfolder() = QStringLiteral("Main");
    createLabel::showStepByStep(editorpage::pageLayout(), editorpage::pageOpens(), &win());
}

// ---- The popular reports ---------------------------------------------------------

// The layout chosen from a "Popular Reports" submenu: a choice known by where
// it came from, whatever its name (a report may be named like a command).
QString g_popularChosen;

// The submenu of the group's layouts, in the templates' order; none when
// the group holds no layout. The group becomes the current one.
QMenu *popularSubmenu(QWidget *parent)
{
    parselabels::labelfolder() = QStringLiteral("Popular Reports");
    const QStringList names = parselabels::layoutNames(parselabels::labelfolder());
    if (names.isEmpty())
        return nullptr;
    auto *sub = new QMenu(QStringLiteral("Popular Reports"), parent);
    for (const QString &name : names) {
        QAction *a = uicommon::addMenuRow(sub, name);
        QObject::connect(a, &QAction::triggered, a, [name] { g_popularChosen = name; });
    }
    return sub;
}

QString popularMarker() { return QStringLiteral("\x01popular"); }

// ---- The table ------------------------------------------------------------------

using Offered = bool (*)(const Ctx &);
using Text = QString (*)();
using Run = void (*)(const QString &row);

struct MenuRow {
    int menu; // navlistchoice
    int from; // Toolbar, MainPage or Both
    Offered offered;
    Text text; // nullptr: a separator
    Run run;
};

bool always(const Ctx &) { return true; }

const QList<MenuRow> &table()
{
    static const QList<MenuRow> rows{
        // 0: booking modes.
        {0, Both, [](const Ctx &c) { return c.pos; }, [] { return "Sell " + Items() + " to " + Users(); }, bookOut},
        {0, Both, [](const Ctx &c) { return c.pos; }, [] { return QStringLiteral("Book Goods Inward"); }, bookIn},
        {0, Both, [](const Ctx &c) { return !c.pos && c.splitMode(); }, [] { return "Book " + Items() + " Out to " + Users(); }, bookOut},
        {0, Both, [](const Ctx &c) { return !c.pos && c.splitMode(); }, [] { return "Book " + Items() + " In from " + Users(); }, bookIn},
        {0, Both, [](const Ctx &c) { return !c.pos && (c.mode == 9 || c.mode == 10); }, [] { return "Process " + Items(); }, bookIn},
        {0, Both, [](const Ctx &c) { return !c.pos && c.mode == 12; }, [] { return "Record Attendance For " + Items(); }, bookIn},
        {0, Both, [](const Ctx &c) { return !c.pos && c.mode == 14; }, [] { return QStringLiteral("Match Tickets"); },
         [](const QString &) { code(64); }},
        {0, Both,
         [](const Ctx &c) { return !c.pos && !c.splitMode() && c.mode != 9 && c.mode != 10 && c.mode != 12 && c.mode != 14; },
         [] { return "Book " + Items() + " In/Out to " + Users(); }, bookCombined},
        {0, Toolbar, [](const Ctx &c) { return c.mode == 8; }, [] { return "Refund " + Users(); }, [](const QString &) { code(63); }},
        {0, Both, [](const Ctx &c) { return c.shortMode(); }, nullptr, nullptr},
        {0, Both, [](const Ctx &c) { return !c.shortMode(); }, nullptr, nullptr},
        {0, Both, [](const Ctx &c) { return !c.shortMode(); }, [] { return "Set An " + Items() + " " + Location(); },
         [](const QString &) { code(14); }},
        {0, Both, [](const Ctx &c) { return !c.shortMode() && (c.from == MainPage || c.pos); }, nullptr, nullptr},
        {0, Both, [](const Ctx &c) { return !c.shortMode() && (c.from == MainPage || c.pos); },
         [] { return QStringLiteral("Add Item Counts"); }, [](const QString &) { app::stockCount(true); }},
        {0, Both, [](const Ctx &c) { return !c.shortMode() && (c.from == MainPage || c.pos); },
         [] { return QStringLiteral("Remove Item Counts"); }, [](const QString &) { app::stockCount(false); }},
        {0, Both, [](const Ctx &c) { return !c.shortMode(); }, nullptr, nullptr},
        {0, Both, [](const Ctx &c) { return !c.shortMode(); }, [] { return "Add An " + Item() + " as a component of another"; },
         [](const QString &) { code(15); }},
        {0, Both, [](const Ctx &c) { return !c.shortMode(); }, [] { return "Remove An " + Item() + " as a component of another"; },
         [](const QString &) { code(16); }},
        {0, MainPage, [](const Ctx &c) { return !c.shortMode(); }, [] { return QStringLiteral("Check For Missing Components"); },
         [](const QString &) { app::checkComponents(); }},
        {0, Both, [](const Ctx &c) { return !c.shortMode(); }, nullptr, nullptr},
        {0, Both, [](const Ctx &c) { return !c.shortMode(); }, [] { return "Reserve " + Items() + " for " + Users(); },
         [](const QString &) { code(17); }},
        {0, Both, [](const Ctx &c) { return !c.shortMode(); }, [] { return "Cancel Reservation " + Items() + " for " + Users(); },
         [](const QString &) { code(18); }},
        {0, Both, [](const Ctx &c) { return !c.shortMode() && (c.from == MainPage || c.mainscreen == 8); }, nullptr, nullptr},
        {0, Both, [](const Ctx &c) { return !c.shortMode() && (c.from == MainPage || c.mainscreen == 8); },
         [] { return "Withdraw deposit for " + Users(); }, [](const QString &) { code(19); }},
        {0, Both, [](const Ctx &c) { return !c.shortMode() && (c.from == MainPage || c.mainscreen == 8); },
         [] { return "Add deposit for " + Users(); }, [](const QString &) { code(20); }},
        {0, Toolbar, [](const Ctx &c) { return !c.shortMode() && c.pos; }, nullptr, nullptr},
        {0, Toolbar, [](const Ctx &c) { return !c.shortMode() && c.pos; }, [] { return "Create a Quote for " + Users(); },
         [](const QString &) { code(62); }},

        // 1: users.
        {1, Both, always, [] { return User() + " List"; }, [](const QString &) { code(5); }},
        {1, Both, [](const Ctx &c) { return c.below5(); }, [] { return "New " + User(); }, [](const QString &) { code(6); }},
        {1, Toolbar, [](const Ctx &c) { return c.below5() && c.page == 5; }, [] { return "Duplicate " + User() + " with new id"; },
         [](const QString &) { code(66); }},
        {1, Both, [](const Ctx &c) { return c.alt && !c.readOnly && (c.from == MainPage || c.level < 5); },
         [] { return "Empty " + User() + " database"; }, [](const QString &) { code(105); }},

        // 2: items.
        {2, Both, always, [] { return Item() + " List"; }, [](const QString &) { code(3); }},
        {2, Both, [](const Ctx &c) { return c.below5(); }, [] { return "New " + Item(); }, [](const QString &) { code(4); }},
        {2, Both, [](const Ctx &c) { return !c.labels; }, nullptr, nullptr},
        {2, Toolbar, [](const Ctx &c) { return !c.labels && c.below5() && c.glocEmpty; },
         [] { return "Add Multiple New " + Items() + " to " + Location(); }, [](const QString &) { code(21); }},
        {2, Toolbar, [](const Ctx &c) { return !c.labels && c.below5() && !c.glocEmpty; },
         [] { return "End Add Multiple New " + Items() + " to " + Location(); }, [](const QString &) { win().gloc.clear(); }},
        {2, Toolbar, [](const Ctx &c) { return !c.labels && c.below5() && c.page == 4; },
         [] { return "Duplicate " + Item() + " with new id"; }, [](const QString &) { code(44); }},
        {2, MainPage, [](const Ctx &c) { return !c.labels; }, [] { return "Overdue " + Items(); }, [](const QString &) { code(1); }},
        {2, Toolbar, [](const Ctx &c) { return !c.labels; }, nullptr, nullptr},
        {2, Toolbar, [](const Ctx &c) { return !c.labels; }, [] { return QStringLiteral("Create new Popular List"); },
         [](const QString &) { pageCommandParts().createPopularReport(); }},
        {2, Toolbar, [](const Ctx &c) { return !c.labels; }, popularMarker, nullptr},
        {2, Both, [](const Ctx &c) { return c.alt && !c.readOnly; }, [] { return "Empty " + Item() + " database"; },
         [](const QString &) { code(104); }},

        // 10: locations.
        {10, Both, always, [] { return Location() + " List"; }, [](const QString &) { code(12); }},
        {10, Both, [](const Ctx &c) { return c.below5(); }, [] { return "New " + Location(); }, [](const QString &) { code(13); }},
        {10, Both, [](const Ctx &c) { return !c.labels; }, nullptr, nullptr},
        {10, Both, [](const Ctx &c) { return !c.labels; }, [] { return "Set An " + Items() + " Location"; },
         [](const QString &) { code(14); }},
        {10, Both, [](const Ctx &c) { return c.alt && !c.readOnly; }, [] { return "Empty " + Location() + " database"; },
         [](const QString &) { code(106); }},

        // 6: import and export.
        {6, Both, always, [] { return "Import " + Items(); }, [](const QString &) { importWizard("items"); }},
        {6, Both, [](const Ctx &c) { return !c.labels; }, [] { return "Import " + Users(); },
         [](const QString &) { importWizard("users"); }},
        {6, Both, [](const Ctx &c) { return !c.labels; }, [] { return "Import " + Locations(); },
         [](const QString &) { importWizard("locations"); }},
        {6, Toolbar, [](const Ctx &c) { return !c.labels; }, [] { return "Import " + Items() + " and lookup on internet"; },
         [](const QString &) { importWizard("items"); }},
        {6, Toolbar, always, nullptr, nullptr},
        {6, MainPage, [](const Ctx &c) { return c.mobile; }, nullptr, nullptr},
        {6, MainPage, [](const Ctx &c) { return c.mobile && !c.readOnly; }, [] { return "Import Mobile Data to " + Items(); },
         [](const QString &) { app::syncroniseMobile(0); }},
        {6, MainPage, [](const Ctx &c) { return c.mobile; }, [] { return "Export Mobile Data from " + Items(); },
         [](const QString &) { app::syncroniseMobile(1); }},
        {6, Both, [](const Ctx &c) { return c.mobile; }, [] { return QStringLiteral("Import from Mobile Reader"); },
         [](const QString &) {
             // A shown record the database refused keeps its page and
             // edits: the reader window does not open over it.
             if (!datastore::updateorleave())
                 return;
             pressHome();
             mobileimport(0);
         }},
        {6, Toolbar, always, nullptr, nullptr},
        {6, Toolbar, always, [] { return QStringLiteral("Import/Export Label Layouts"); }, importExportLayouts},

        // 5: preferences.
        {5, Both, [](const Ctx &c) { return !c.labels; }, [] { return QStringLiteral("General Preferences"); }, preferences},
        {5, Both, [](const Ctx &c) { return !c.labels; }, [] { return QStringLiteral("Database Settings"); }, preferences},

        // 3: layouts (the main menu page's "Reports/Labels").
        {3, MainPage, always, [] { return QStringLiteral("Show Label Screen"); },
         [](const QString &) {
             if (!leaveEditMode())
                 return;
             code(8);
         }},
        {3, MainPage, always, [] { return QStringLiteral("New Label"); },
         [](const QString &) {
             if (!leaveEditMode() || !code(8))
                 return;
             editorpage::showNewLayoutWizard();
         }},
        {3, MainPage, always, [] { return stepByStepRow(); }, [](const QString &) { newLayoutStepByStep(); }},
        {3, MainPage, always, [] { return QStringLiteral("Open Label Layouts"); }, layoutLibrary},
        {3, MainPage, always, [] { return QStringLiteral("Manage Label Layouts"); }, layoutLibrary},

        // 30: the label editor page's layout options.
        {30, LayoutBox, always, [] { return QStringLiteral("Create New Layout"); }, layoutOption},
        {30, LayoutBox, always, nullptr, nullptr},
        {30, LayoutBox, always, [] { return QStringLiteral("Edit Layout Settings"); }, layoutOption},
        {30, LayoutBox, [](const Ctx &c) { return !c.editing; }, [] { return QStringLiteral("Edit Layout"); }, layoutOption},
        {30, LayoutBox, [](const Ctx &c) { return c.editing; }, [] { return QStringLiteral("Encrypt Layout"); }, layoutOption},
        {30, LayoutBox, [](const Ctx &c) { return c.editing; }, [] { return QStringLiteral("Save Layout"); }, layoutOption},
        {30, LayoutBox, always, nullptr, nullptr},
        {30, LayoutBox, always, [] { return QStringLiteral("Set As Default Layout"); }, layoutOption},
        {30, LayoutBox, [](const Ctx &c) { return !c.labels; }, [] { return QStringLiteral("Create or Edit QuickReport/Label"); },
         layoutOption},
        {30, LayoutBox, [](const Ctx &c) { return c.startPosition; }, [] { return QStringLiteral("Adjust Margins"); },
         layoutOption},
        {30, LayoutBox, [](const Ctx &c) { return !c.startPosition; }, [] { return QStringLiteral("Hide Margins"); },
         layoutOption},

        // 32: the label editor page's print options.
        {32, LayoutBox, always, [] { return QStringLiteral("Page SetUp"); }, printOption},
        {32, LayoutBox, always, [] { return QStringLiteral("Print"); }, printOption},
        {32, LayoutBox, always, nullptr, nullptr},
        {32, LayoutBox, always, [] { return QStringLiteral("Print To Thermal Printer"); }, printOption},
    };
    return rows;
}

// The rows the menu on show offered, in its order (separators included),
// and the menu they went into.
struct Built {
    int menu = -1;
    QStringList texts;
    QList<Run> runs;
};
Built g_built;

// The main menu page's Preferences press opened its menu.
bool g_menuPress5 = false;

// NavMenu emptied for a menu of that choice; none when the window has no
// menu.
popmenu *emptyMenu(int choice)
{
    main &w = win();
    w.navlistchoice = choice;
    popmenu *nav = w.NavMenu();
    if (nav)
        nav->DeleteAllRows();
    return nav;
}

// Opens the filled NavMenu; `built` holds the rows this choice runs itself
// (none for a menu whose rows its choice's rule handles). The chosen row
// runs before this returns.
void openFilled(popmenu *nav, const Built &built)
{
    g_built = built;
    g_popularChosen.clear();
    nav->open(&win());
}

// Builds a menu into NavMenu and opens it.
void openMenu(int menu, int choice, From from)
{
    popmenu *nav = emptyMenu(choice);
    if (!nav)
        return;
    const Ctx c = context(from);
    Built b;
    b.menu = choice;
    for (const MenuRow &r : table()) {
        if (r.menu != menu || !(r.from & from) || !r.offered(c))
            continue;
        const QString text = r.text ? r.text() : QStringLiteral("-");
        if (text == popularMarker()) {
            // Straight into the menu, not one of its rows.
            if (QMenu *sub = popularSubmenu(nav->popster()))
                nav->popster()->addMenu(sub);
            continue;
        }
        nav->Addrow(text);
        b.texts << text;
        b.runs << r.run;
    }
    openFilled(nav, b);
}

// The main menu page's "Popular" menu: the layouts of the group as rows.
void openPopularMenu()
{
    popmenu *nav = emptyMenu(64);
    if (!nav)
        return;
    parselabels::labelfolder() = QStringLiteral("Popular Reports");
    for (const QString &name : parselabels::layoutNames(parselabels::labelfolder()))
        nav->Addrow(name);
    openFilled(nav, {});
}

// A menu of fixed rows, each chosen row handled by the menu's rule.
void openRowsMenu(int choice, const QStringList &rows)
{
    popmenu *nav = emptyMenu(choice);
    if (!nav)
        return;
    for (const QString &row : rows)
        nav->Addrow(row);
    openFilled(nav, {});
}

// A details page's "Print": the layouts of the page's record group. The
// group stays the current one whether or not a layout is chosen.
void openPrintMenu(const QString &group)
{
    parselabels::labelfolder() = group;
    QStringList rows;
    for (const QString &name : parselabels::layoutNames(group))
        if (!name.isEmpty())
            rows << name;
    openRowsMenu(63, rows);
}

// A row that is not one the menu offered, by the menu's own rule.
void otherRow(int menu, const QString &row)
{
    main &w = win();
    if (menu >= 30 && menu <= 36) {
        if (menu == 32 && row.contains(QLatin1String("Print")) && !leaveEditMode())
            return;
        app::menuparts()->doeditlayouts(menu, row);
        return;
    }
    switch (menu) {
    case 1:
        code(6);
        break;
    case 2:
        pageCommandParts().showPopular(row, 1);
        break;
    case 3:
    case 64:
        pageCommandParts().showPopular(row, 0);
        break;
    case 10:
        code(13);
        break;
    case 5:
        preferences(row);
        break;
    case 12: {
        init::prefsdictionary.setValue(QStringLiteral("personality"), row);
        w.setdatanames();
        for (const QString &command :
             {"Reset Default " + Item() + " List", "Reset Default " + User() + " List",
              "Reset Default " + Location() + " List", "Reset " + Item() + " Field Names",
              "Reset " + User() + " Field Names", "Reset " + Location() + " Field Names",
              QStringLiteral("Reset Default Overdue List")})
            app::menuparts()->dopreferences(command);
        break;
    }
    // 41 and 42, the details pages' history menus, are the pages' own
    // (details::historyMenuChosen).
    case 62:
        if (row == QLatin1String("Lookup this item on the internet")) {
            const int n = Dictionary::intOf(init::prefsdictionary.Lookup(QStringLiteral("ilookupfield"), 0));
            LimitedField *field = w.Itemfield(n);
            app::internetlookup()->ilookup(QString(), field ? field->text() : QString(), 0);
        } else if (row == QLatin1String("Lookup all new items on the internet")) {
            // Back to the main menu first, which stores the record shown;
            // one the database refused keeps its page and edits, and no
            // look-up runs.
            if (!datastore::updateorleave())
                break;
            MenuButton_Action();
            app::internetlookup()->ilookupallnew();
        }
        break;
    case 63:
        if (row == QLatin1String("Print A Label For This Item"))
            app::menuparts()->printcurrentitem(0);
        else
            app::printcurrentlayout(row, init::keyboardandscreens()->altDown() ? 1 : 0);
        break;
    default:
        break;
    }
}

// Button 5's menu (the preferences); the label editions leave it chosen and empty instead.
// True when the menu opened.
bool openSettingsMenu(From from)
{
    if (init::tagora != 0) {
        emptyMenu(5);
        return false;
    }
    openMenu(5, 5, from);
    return true;
}

// The layouts page under heading, with no layout chosen.
void showLayoutsPage(label::Document &doc, const QString &heading)
{
    main &w = win();
    app::controls::setText(w.StaticText22(), QString());
    doc.file.labellayoutname.clear();
    w.TabPanel1()->setValue(2);
    app::controls::setText(w.Toplabel(), heading);
}

} // namespace

void NavMenu_Action(const QString &item)
{
    main &w = win();
    // Whatever the row did to the page and its title is what the page
    // memory keeps for the page when the user leaves it.
    const auto done = qScopeGuard([] { commandDone(); });
    const int menu = w.navlistchoice;
    // The menus work on the layout the label editor edits.
    label::Document &doc = editorpage::pageDocument();
    // The users, items and locations menus save a layout being edited first.
    if ((menu == 1 || menu == 2 || menu == 10) && !saveEditedLayout(doc)) {
        g_popularChosen.clear();
        return;
    }
    // A layout of the "Popular Reports" submenu runs as that layout.
    if (!g_popularChosen.isEmpty()) {
        const QString layout = std::exchange(g_popularChosen, QString());
        pageCommandParts().showPopular(layout, menu == 2 ? 1 : 0);
        return;
    }
    popmenu *nav = w.NavMenu();
    // The row the menu offered: its place in the menu built for this
    // choice (a menu filled elsewhere since has other rows).
    if (g_built.menu == menu && nav && nav->items == g_built.texts) {
        const int at = nav->listIndex;
        if (at >= 0 && at < g_built.runs.size() && g_built.texts.at(at).compare(item, Qt::CaseInsensitive) == 0) {
            if (Run run = g_built.runs.at(at))
                run(item);
            return;
        }
    }
    otherRow(menu, item);
}

// The buttons of both rows that open the menu of their own number.
static bool opensOwnMenu(int index)
{
    static constexpr int buttons[] = {0, 1, 2, 6, 10};
    return std::ranges::find(buttons, index) != std::end(buttons);
}

bool Box2_MouseDown(int index)
{
    if (opensOwnMenu(index)) {
        openMenu(index, index, Toolbar);
        return false;
    }
    switch (index) {
    case 5:
        openSettingsMenu(Toolbar);
        return false;
    case 3:
    case 12:
        // No toolbar button bears these numbers.
        return false;
    default:
        return true;
    }
}

bool Box3_MouseDown(int index)
{
    // A button the user level refuses opens nothing, however it was pressed.
    if (!userlevels::controlAllowed(QStringLiteral("Box3"), index))
        return false;
    if (opensOwnMenu(index) || index == 3) {
        openMenu(index, index, MainPage);
        return false;
    }
    switch (index) {
    case 7:
        openMenu(1, 1, MainPage);
        return false;
    case 5:
        // The press was finished by its menu: its release opens nothing.
        if (openSettingsMenu(MainPage))
            g_menuPress5 = true;
        return false;
    case 22:
        openPopularMenu();
        return false;
    default:
        return true;
    }
}

bool Box4_MouseDown(int mIndex)
{
    switch (mIndex) {
    case 0:
        openMenu(30, 30, LayoutBox);
        return false;
    case 2:
        openMenu(32, 32, LayoutBox);
        return false;
    case 17:
        openRowsMenu(62, {QStringLiteral("Lookup this item on the internet"),
                          QStringLiteral("Lookup all new items on the internet")});
        return false;
    case 30:
        openPrintMenu(QStringLiteral("CurrentItem"));
        return false;
    case 31:
        openPrintMenu(QStringLiteral("CurrentUser"));
        return false;
    case 32:
        openPrintMenu(QStringLiteral("CurrentLocation"));
        return false;
    default:
        return true;
    }
}

void Box3_MouseUp(int index)
{
    if (!userlevels::controlAllowed(QStringLiteral("Box3"), index))
        return;
    main &w = win();
    switch (index) {
    case 37:
        if (init::userlevel < 5)
            code(4);
        break;
    case 38:
    case 13:
        if (init::userlevel < 5)
            code(6);
        break;
    case 39:
        if (init::userlevel < 5)
            code(13);
        break;
    case 5:
        if (std::exchange(g_menuPress5, false))
            break;
        init::initialsetup = -1;
        app::menuparts()->dopreferences(QStringLiteral("Settings"));
        break;
    case 8:
        init::initialsetup = -1;
        app::menuparts()->dopreferences(QStringLiteral("General Preferences"));
        break;
    case 14:
        importWizard("users");
        break;
    case 9:
    case 15:
        showLayoutsPage(editorpage::pageDocument(), QStringLiteral("Reports"));
        parselabels::labelfolder() = index == 9 ? QStringLiteral("Student") : QStringLiteral("Admin");
        break;
    case 40:
        showLayoutsPage(editorpage::pageDocument(),
                        init::tagora != 0 ? QStringLiteral("Labels") : QStringLiteral("Reports"));
        editorpage::showNewLayoutWizard();
        break;
    case 11:
    case 21:
        if (devices::mayCloseWithCameraStill() && mainwin::mayCloseWithLayoutEdits() && mainwin::mayCloseWithRecord() &&
            init::saveprefsAtQuit())
            init::closeapp();
        break;
    default:
        break;
    }
}

void mainLayoutsBtn_Action()
{
    // A level that refuses the reports and labels page gets no menu.
    if (!userlevels::controlAllowed(QStringLiteral("mainLayoutsBtn"), -1))
        return;
    main &w = win();
    const bool labels = init::tagora == 1;
    QMenu root(&w);
    const QStringList first = labels ? QStringList{"Show Label Screen", "New Label", stepByStepRow(), "Open Label Layouts",
                                                   "Manage Label Layouts", "-", "Import/Export Label Layouts"}
                                     : QStringList{"Show Report/Label Screen", "New Report/Label", stepByStepRow(),
                                                   "Open Layouts", "Manage Layouts", "-", "Import/Export Layouts"};
    QStringList rows = first;
    kinds::PagePanel *panel = w.TabPanel1();
    if (panel && panel->value() == 2 && w.StaticText22() && !w.StaticText22()->text().trimmed().isEmpty())
        rows << "-" << "View As List" << "Export As CSV File" << "-" << "Edit Layout" << "Edit Layout Settings";
    // The layout's editing rows are offered greyed at a level that may not
    // edit layouts, as the Edit menu's Edit Layout is.
    const bool editing = userlevels::commandAllowed(QStringLiteral("edititem"));
    for (const QString &row : rows) {
        if (row == QLatin1String("-"))
            root.addSeparator();
        else if (QAction *added = uicommon::addMenuRow(&root, row);
                 added && (row == QLatin1String("Edit Layout") || row == QLatin1String("Edit Layout Settings")))
            added->setEnabled(editing);
    }
    if (QMenu *sub = popularSubmenu(&root)) {
        root.addSeparator();
        root.addMenu(sub);
    }
    g_popularChosen.clear();
    QAction *chosen = uicommon::runPopupMenu(&root, QCursor::pos());
    if (!chosen)
        return;
    if (!g_popularChosen.isEmpty()) {
        pageCommandParts().showPopular(std::exchange(g_popularChosen, QString()), 0);
        return;
    }
    const QString row = uicommon::menuRowText(chosen);
    auto is = [&row](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (row.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    auto layouts = [](int c, const QString &text) {
        app::menuparts()->doeditlayouts(c, text);
    };
    if (is({"Show Label Screen", "Show Report/Label Screen"})) {
        if (!leaveEditMode())
            return;
        code(8);
    } else if (row.compare(stepByStepRow(), Qt::CaseInsensitive) == 0) {
        newLayoutStepByStep();
    } else if (is({"New Label", "New Report/Label"})) {
        if (!leaveEditMode() || !code(8))
            return;
        editorpage::showNewLayoutWizard();
    } else if (is({"Open Label Layouts", "Open Layouts", "Manage Label Layouts", "Manage Layouts"})) {
        layoutLibrary(row);
    } else if (is({"View As List", "Export As CSV File"})) {
        layouts(3, row);
    } else if (is({"Edit Layout", "Edit Layout Settings"})) {
        // The commands set the Edit/Save caption and end edit mode themselves.
        layouts(30, row);
    } else if (is({"Import/Export Label Layouts", "Import/Export Layouts"})) {
        importExportLayouts(row);
    }
}

// ---- The popular reports' parts ----------------------------------------------------

namespace {
// The report column dialog "Create Popular Report": its one window, filled
// before it shows, modal within the main window. Nothing is handed in and
// nothing comes back. A popular report opens or lists through the
// program's own command. Tests install parts of their own.
class PopularReportParts : public PageCommandParts {
public:
    void createPopularReport() override
    {
        static QPointer<newPopRep> one;
        const bool fresh = !one;
        newPopRep *dialog = layoutwin::sharedInstance(one);
        if (fresh) {
            dialog->setParent(&win(), Qt::Dialog);
            dialog->setWindowModality(Qt::WindowModal);
            dialog->Event_Open();
        }
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
    void showPopular(const QString &layout, int mode) override { app::showpopular(layout, mode); }
};
wiring::Slot<PageCommandParts> &pageCommandPartsSlot()
{
    return wiring::slotOf<PageCommandParts, PopularReportParts, "mainwin::PageCommandParts">();
}
} // namespace

PageCommandParts &pageCommandParts() { return pageCommandPartsSlot().get(); }
void setPageCommandParts(PageCommandParts *parts) { pageCommandPartsSlot().install(parts); }

} // namespace mainwin
