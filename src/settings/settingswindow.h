#pragma once
// The settings window. One class runs both editions' windows on their own
// tables (settingsdesign.h): the asset editions' `settings` and the label
// editions' `settingsVendrix` (labeltables.cpp: 813 x 493, resizable, a
// painted section strip, a close box; the pages serial numbers, other
// settings, organisation, passwords, personalities, mobile settings,
// databases, welcome, set-up done, internet settings).
//
// The asset edition's window `settings`: 813 x 501, fixed, shown
// window-modal over the main window. A column of section buttons down the
// left, the page panel `prefpanel` (eleven pages, each titled on a band
// across its top) and, at the bottom right, "< Back" and "Next >" above
// "Cancel" and "OK". Escape and the window manager's close do nothing: the
// window's own buttons are the only ways out.
//
// Pages by panel value, and the step of the start-up's settings request
// that shows each: 0 serial numbers (step 3), 1 default settings (0),
// 2 organisation (4), 3 passwords (5), 4 personalities (2), 5 mobile
// settings (6), 6 database settings (7), 7 welcome (8), 8 set-up done (9),
// 9 internet settings (1), 10 e-mail reminders (none).
#include <QDialog>
#include <QImage>
#include <QRect>
#include <QPointer>

#include "prefs/settingssurface.h"
#include "prefsui/settingsbinding.h"
#include "state/wiring.h"
#include "settings/settingsdesign.h"
#include "uitable/kinds.h"
#include "uitable/tablewindow.h"

class ButtonBox;
class QPainter;
class popmenu;
namespace kinds {
class Label;
class PagePanel;
class PopupMenu;
class TextField;
} // namespace kinds

namespace settingsui {

// What the database page holds: the kind menu's row (0 Halvex, 1 mySQL,
// 2 ODBC, 3 Halvex Pro Server, 4 ODBC SQL Server; -1 none chosen), the
// connection fields and the five database names.
struct DatabasePageValues {
    int kind = -1;
    QString host, host2, host3, host5;
    QString user, password;
    QString items, users, locations, log, dispatch;
};

// The database set-up the window's buttons run: it belongs to the start-up,
// which lives above this window and hands its own to the windows it opens
// (Windows).
class SetupAction {
public:
    virtual ~SetupAction() = default;
    // Reads the open window's database page, sets the databases up (mode 0)
    // or only logs on (mode 100); 1 when it succeeded.
    virtual int setupdatabases(int mode) = 0;
};

// The main window's preferences commands, which live above this window:
// the list menu hands them its chosen row ("Set Default Item List", "Reset
// Item Field Names" ...). The application hands the main window's own to
// the windows it opens.
class PreferenceCommands {
public:
    virtual ~PreferenceCommands() = default;
    virtual void dopreferences(const QString &command) = 0;
};

// The two editions' settings windows as the one who opens them has them:
// with the parts above the windows that their buttons and menus run, and
// that their load and save of the preferences and their own openings at a
// page reach. A window keeps the parts of the opener that opened it last.
// Without parts (a window opened on its own) the set-up buttons set nothing
// up and report no success, a row of the list menu only saves and closes,
// no numbering row is read or written, the opening at a page is always
// allowed and the import pages turn to nothing.
class Windows : public init::SettingsWindows {
public:
    Windows();
    // Without the numbering rows, the start-up and the application.
    Windows(PreferenceCommands &commands, SetupAction &setup);
    Windows(PreferenceCommands &commands, SetupAction &setup, init::Numbering &numbering,
            init::SettingsStartup &startup, init::SettingsApplication &application);
    init::SettingsSurface *openWindow(bool labelEdition) override;
    init::SettingsSurface *window(bool labelEdition) override;
    PreferenceCommands &commands() const { return *m_commands; }
    SetupAction &setup() const { return *m_setup; }
    init::Numbering &numbering() const { return *m_numbering; }
    init::SettingsApplication &application() const { return *m_application; }
    // The opening at a page on these windows, with their start-up and
    // application.
    init::SettingsOpener opener() { return {this, *m_startup, *m_application}; }

private:
    PreferenceCommands *m_commands;
    SetupAction *m_setup;
    init::Numbering *m_numbering;
    init::SettingsStartup *m_startup;
    init::SettingsApplication *m_application;
};

// Asks the user for a file to open; the program shows the system's chooser,
// tests install their own. An empty path means cancelled.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual QString openFile(QWidget *parent) = 0;
    // Asks for a folder; empty when cancelled. The program shows the
    // system's folder chooser.
    virtual QString openFolder(QWidget *parent);
};
void setFileChooser(FileChooser *chooser);

// The serial ports the platform reports, by name, in its order
// (kinds::serialPorts()); tests install their own.
using SerialPorts = kinds::SerialPorts;
void setSerialPorts(SerialPorts *ports);

// The place a picture of that size takes in a well: at its own size when it
// fits, else scaled down keeping its proportions until it touches two
// opposite edges; centred, never enlarged.
QRect fittedRect(const QSize &picture, const QSize &well);
// Opens a picture file, refusing what is no picture, cannot be read whole
// or is too large to hold; a null image then.
QImage readPicture(const QString &path);

class settings : public QDialog, public tablewin::TableWindow, public init::SettingsSurface {
    Q_OBJECT
    // The preference binding hands the stored logo to the well through this.
    Q_PROPERTY(QImage logopicture READ logoPicture WRITE setLogoPicture)
public:
    static constexpr int DesignWidth = 813, DesignHeight = 501;

    // The one settings window of the running edition (the label editions'
    // while init::tagora is set): the open one, or a new one from the design.
    static settings *instance();
    static bool isOpen();
    // The window of an edition: false the asset window, true the label
    // window. An opener hands the window its parts; a window opened without
    // one keeps those it has (none for a new one).
    static settings *instance(bool labelEdition, Windows *opener = nullptr);
    static bool isOpen(bool labelEdition);
    static bool labelEditionRunning();
    const WindowDesign &design() const { return m_design; }
    // Shows the window for a step of the start-up's settings request (the
    // page of that step), as a sheet over the main window when there is one.
    static settings *showStep(int step, QWidget *mainWindow, Windows *opener = nullptr);
    // Makes a personality the one in use: through the open window (its
    // controls follow), else personality::usePersonality.
    static void switchPersonality(const QString &name);

    QWidget *content() const override { return const_cast<settings *>(this); }
    QObject *windowObject() override { return this; }
    // Set names match ignoring case ("screentext" is "ScreenText").
    QObject *control(const QString &name, int index = -1) const;

    // The window as the preference binding reaches it.
    QObject *control(const QString &name, int index) override
    {
        return static_cast<const settings *>(this)->control(name, index);
    }
    void showWithin() override;
    void redraw() override { update(); }
    QWidget *widget() override { return this; }

    ButtonBox *sectionBtn(int index) const;
    ButtonBox *Box2(int index) const;
    kinds::PagePanel *prefpanel() const;
    kinds::Label *screentext(int index) const;
    kinds::Label *Fieldlabel1(int index) const;
    kinds::PopupMenu *PopupMenu11() const;
    kinds::TextField *mainprefs(int index) const;
    popmenu *NavMenu() const;

    // The organisation logo the well shows (null when none).
    QImage logopicture;
    QImage logoPicture() const { return logopicture; }
    void setLogoPicture(const QImage &picture);
    // Which menu NavMenu offers (3: the list menu, 12: the personalities).
    int navlistchoice = 0;

    // The database page as it stands, and filled from the database settings
    // in use (the kind row as the stored type and ODBC dialect give it, or
    // the stored type as it is).
    DatabasePageValues databasePage() const;
    void fillDatabasePage(bool kindAsStored);

    // The panel value of a step (-1 for none) and back.
    static int pageOfStep(int step);
    static int stepOfPage(int page);
    // A key the digit count fields take: a digit, backspace, tab, return,
    // an arrow key or delete.
    static bool countKey(const QString &key);
    // The text with zeros in front up to the width; a longer text stays whole.
    static QString padded(const QString &text, int width);
    // The steps "Next >" walks through, in order (the running edition's).
    static QList<int> stepOrder();

    // Handlers.
    void sectionBtn_MouseUp(int index);
    void sectionBtn_MouseDown(int index);
    // The rows of the list menu ("Other Options"), worded with the current
    // record-kind words.
    static QStringList listMenuRows();
    void Box2_MouseUp(int index);
    void prefpanel_Change();
    void Box2_MouseDown(int index);
    void NavMenu_Action(const QString &text);
    kinds::PopupMenu *prefpop(int index) const;
    // The mobile page: the two port lists, the reader kinds, the terminal's port.
    void portload();
    void PopupMenu12_Open();
    void PopupMenu12_Change();
    void PopupMenu10_Change();
    void sendNowbtn_Action();
    void testbtn1_Action();
    void messageArea_TextChange();
    void Canvas1_MouseUp();
    void Canvas1_Paint(QPainter &g);
    // The label window's frame painted on Rectangle1.
    void Rectangle1_Paint(QPainter &g);
    void PopupMenu11_Open();
    void PopupMenu11_Change();
    // The default settings and organisation pages' tab strips.
    void defaultTabs_TabChanged(int tab);
    void organisationTabs_TabChanged(int tab);
    // The rows a pop-up of the prefpop set takes when it opens (queues: the
    // print queues for the printer pop-ups), and what a change of row does.
    void prefpop_Open(int index, const QStringList &queues);
    void prefpop_Change(int index);
    // The rows of the lookup-field pop-up: the item page's captions of the
    // fields it offers.
    static QStringList lookupFieldRows();
    // After a save the web-share and IP-share servers follow the stored
    // switches; a server that cannot listen is told with its port and the
    // reason.
    static void applySharing();
    // "Backup Now": the backup schedule forced, from the stored settings.
    void BackupNowBtn_Action();

protected:
    void paintEvent(QPaintEvent *e) override;
    void reject() override {}
    void closeEvent(QCloseEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    explicit settings(const WindowDesign &design);
    static QPointer<settings> &s_window_of(bool labelEdition);
    void installHandlers();
    void closeWindow();
    // Leaves the edition's registration: a closing window is no longer "the" window.
    void forget();
    void runAction(int index);
    // What OK does: stores the window's values and closes it; false (the
    // window left open) when the save was refused. applyPersonalityWhole
    // applies the personality in use again even when none was switched.
    bool keepAndClose(bool applyPersonalityWhole);
    // Window-modal over the main window when there is one.
    void showAsSheet(QWidget *mainWindow);
    // Moves to the page of a step and notes the step as the one shown.
    void showPage(int step);
    // Stores every control of the window into the preferences.
    // Stores the window through the preference binding; false (already
    // shown) when it failed.
    bool storePreferences();
    void setupDatabase();
    void useDefaultSettings();
    void endFirstRun();
    // The database set-up from the window's page; 1 when it succeeded.
    int runDatabaseSetup();
    // Personalities: the menu's rows, the switch, and the two buttons that
    // act on the current one.
    void readpersonalities();
    void loadPersonality(const QString &name);
    void deleteCurrentPersonality();
    void editCurrentPersonality();
    // The "Set" buttons: a chosen folder into its field (nothing else until
    // OK), and the main window's backdrop picture.
    void chooseFolderInto(int field);
    void setHeaderPicture();
    // The folder of a personality when the name is a direct child of the
    // personalities folder that exists; empty otherwise.
    static QString personalityFolder(const QString &name);
    const WindowDesign &m_design;
    // The opener whose parts the buttons and menus run.
    Windows *m_opener = nullptr;
    bool m_closing = false;
    // Opened by the first start's set-up: its Cancel keeps what the set-up
    // has stored so far. A window opened later from the menus stores
    // nothing on Cancel.
    bool m_firstRun = false;
    int m_busy = 0;
    // The close box was pressed while a personality was being put in use
    // (its work yields, and a close the window system sends is no input the
    // yield holds back): the window closes once that has ended.
    bool m_closeWhenDone = false;
    // A personality was put in use from this window (picked, created or
    // edited): leaving it by any way but OK still applies that personality
    // whole, as OK does, since it is in use whatever the window stores.
    bool m_personalityPut = false;
    // The pick's own save of the preferences waits for the window to be
    // left: OK writes the whole file and says if it cannot, and any other
    // way out writes what the pick changed. Saved at the pick as well, a
    // file that cannot be written was said twice for one pick and OK.
    bool m_pickUnsaved = false;
    // An OK since the pick said the settings were not saved: the way out
    // after it tries the pick's save again without saying so a second time.
    bool m_okRefused = false;
    void applyPersonalityPut();
    // "Despatch Sales Manager" ticked "Book Multiples Of The Same Item"
    // itself (the box was clear and the user has not touched it since), so
    // leaving that mode clears it again.
    bool m_batchTickedByMode = false;
    bool m_inModeRule = false;
    static QPointer<settings> s_window[2];
};

// The two editions' settings windows without parts, as init::SettingsWindows
// offers them.
Windows &settingsWindows();

} // namespace settingsui
