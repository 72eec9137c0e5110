// Opening the settings window of the edition at a page.
#include "prefsui/settingsbinding.h"
#include "prefs/settingssurface.h"

#include "state/runstate.h"
#include "state/wordforms.h"
#include "db/databaseutils.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace init {

namespace {

// Page numbers 0 to 9 against the pages of the window's page panel.
constexpr int kAssetPages[] = {1, 9, 4, 0, 2, 3, 5, 6, 7, 8};
constexpr int kLabelPages[] = {2, 0, 1, 4, 7, 8, 5, 6, 7, 8};
constexpr int kDatabasePage = 6;

bool isImportPage(int page) { return page == 88 || page == 98 || page == 108; }

void setValue(QObject *c, int value)
{
    if (!c)
        return;
    if (auto *m = qobject_cast<QComboBox *>(c))
        m->setCurrentIndex(value);
    else
        c->setProperty("Value", value);
}

int valueOf(QObject *c) { return c ? c->property("Value").toInt() : -1; }

void setText(QObject *c, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(c))
        e->setText(text);
    else if (auto *l = qobject_cast<QLabel *>(c))
        l->setText(text);
    else if (c)
        c->setProperty("Text", text);
}

// The database page from the database settings in use.
void filldatabasepage(SettingsSurface &w)
{
    auto *kind = qobject_cast<QComboBox *>(w.control(QStringLiteral("PopupMenu11")));
    if (kind) {
        // An ODBC source that turned out to be a local file shows as ODBC SQL
        // Server; a kind the pop-up does not list shows no row.
        const int row = (datastore::dbconn.server == 2 && datastore::dbconn.servertype == 0) ? 4 : datastore::dbconn.server;
        kind->setCurrentIndex(row >= 0 && row < kind->count() ? row : -1);
    }
    const QString hosts[] = {datastore::dbconn.host, datastore::dbconn.host2, datastore::dbconn.host3, datastore::dbconn.host5};
    for (int i = 0; i < 4; ++i)
        setText(w.control(QStringLiteral("mainprefs"), 11 + i), hosts[i]);
    const QString bases[] = {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase, init::dbNames.logbase, init::dbNames.dispbase};
    for (int i = 0; i < 5; ++i)
        setText(w.control(QStringLiteral("mainprefs"), 17 + i), bases[i]);
    const QString titles[] = {data1title, data2title, data3title};
    for (int i = 0; i < 3; ++i)
        setText(w.control(QStringLiteral("screentext"), 75 + i),
                wordforms::titleCase(titles[i]) + QStringLiteral(" Database"));
}

// Keeps the user on a database page that is not finished. True when the
// page must stay.
bool databasepageguard(SettingsSurface &w)
{
    if (valueOf(w.control(QStringLiteral("prefpanel"))) != kDatabasePage)
        return false;
    if (initialsetup == 1) {
        ui::msgbox(QStringLiteral("You must enter valid database details and click 'Setup Databases' to leave this screen"));
        return true;
    }
    if (initialsetup == -1)
        return false;
    return ui::askYesNo(QStringLiteral("Do you want to save any changes you have made to this screen?") + QChar(13) +
                            QStringLiteral("To do this you must click 'OK' then 'Setup Databases' to carry "
                                           "on click 'Cancel'"),
                        QStringLiteral("Save Changes?"));
}

// Steps 4 to 9 of both openers, on the window of the edition.
void turnto(SettingsSurface &w, int page, bool label, const SettingsOpener &opener)
{
    // The database page shows the settings in force however the window was
    // opened, so that its section button never shows empty names (which OK
    // and "Setup Databases" would then read back); a window already showing
    // that page keeps what the user typed on it, unless the database step
    // itself was asked for.
    if (page == 7 || valueOf(w.control(QStringLiteral("prefpanel"))) != kDatabasePage)
        filldatabasepage(w);
    if (page == 8) {
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        opener.startup.closeSplash();
    }
    if (databasepageguard(w))
        return;
    if (isImportPage(page)) {
        opener.application.importWizard(page);
    } else if (page >= 0 && page <= 80) {
        // A page the edition's table does not list leaves the panel as it is.
        const int value = settingsPageOfStep(page, label);
        if (value >= 0)
            setValue(w.control(QStringLiteral("prefpanel")), value);
    }
    preflayer = page;
    w.redraw();
}

// No settings windows handed: the stand-in, as before.
void standin(int page, const SettingsOpener &opener)
{
    preflayer = page;
    if (page == 8) {
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        if (init::editionFlags.proversion != 0)
            opener.startup.closeSplash();
    }
    opener.startup.standIn(page);
}

// Opens the page through `open` on the opener's settings windows; without
// them the opener's stand-in shows it. A failure while the window is opened
// ends the opening, reported; the caller goes on.
template <typename F>
void openOnWindows(int page, const SettingsOpener &opener, F &&open)
{
    SettingsWindows *windows = opener.windows;
    if (!windows) {
        standin(page, opener);
        return;
    }
    try {
        open(*windows);
    } catch (const std::bad_alloc &) {
        ui::msgbox(QStringLiteral("Memory Conflict!"));
    } catch (const std::exception &e) {
        qWarning("Settings window: %s", e.what());
        QApplication::beep();
    }
}

} // namespace

int settingsPageOfStep(int step, bool labelEdition)
{
    if (step < 0 || step >= 10)
        return -1;
    return labelEdition ? kLabelPages[step] : kAssetPages[step];
}

QList<int> settingsStepSequence(bool labelEdition)
{
    if (!labelEdition)
        return {8, 7, 0, 1, 2, 3, 4, 5, 6, 9};
    if (mainscreen == 8)
        return {8, 7, 0, 2, 3, 9};
    return {8, 7, 0, 1, 2, 3, 9};
}

void showprefs(int page, const SettingsOpener &opener)
{
    if (!opener.startup.allowed())
        return;
    if (init::tagora == 1) {
        showprefsvendrix(page, opener);
        return;
    }
    openOnWindows(page, opener, [&](SettingsWindows &windows) {
        SettingsSurface *w = windows.window(false);
        if (!w)
            return;
        setValue(w->control(QStringLiteral("PagePanel1")), 0);
        if (QObject *tabs = w->control(QStringLiteral("organisationTabs")))
            tabs->setProperty("Value", 0);
        w->showWithin();
        turnto(*w, page, false, opener);
    });
}

void showprefsvendrix(int page, const SettingsOpener &opener)
{
    if (first != 0)
        return;
    if (!opener.startup.allowed())
        return;
    // Database settings still to be completed: the set-up runs with the
    // settings in force instead of showing a page. The first run's welcome
    // page (8) still shows: it offers that same set-up ("Use Default
    // Settings") beside the guided one, whose own set-up then leaves this
    // state.
    if (initialsetup == 1 && page != 8) {
        first = 1;
        opener.application.setupdatabases(1);
        if (firsttime == 1) {
            opener.application.mainToStartPage();
            firsttime = 0;
        }
        opener.application.setdatanames();
        opener.application.redrawMain();
        first = 0;
        return;
    }
    openOnWindows(page, opener, [&](SettingsWindows &windows) {
        SettingsSurface *w = windows.openWindow(true);
        if (!w) {
            w = windows.window(true);
            if (!w)
                return;
            w->showWithin();
        }
        turnto(*w, page, true, opener);
    });
}

} // namespace init
