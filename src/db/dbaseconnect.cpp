/*
 * Builds the database connection dialog from a table of controls, fills it from run-wide settings
 * and turns what the user enters back into those settings. A change of the type menu refills the
 * fields, and Connect copies them back, checks the names, opens a trial connection for server
 * types 1, 3 and 5, then saves the settings and lets the start-up go on. One static pointer tracks
 * the open window, so callers share it, and the host handed in last is the one called at the end.
 * The start-up can wait in a local event loop for the window to finish.
 */
#include "db/dbaseconnect.h"
#include "state/yield.h"
#include <QtDebug>

#include "state/wordforms.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/hxserver.h"
#include "db/startupcheck.h"
#include "db/windowstyle.h"
#include "prefs/prefs.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/dialogsupport.h"
#include "uitable/controlfactory.h"
#include "ui/uiservice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <exception>

namespace {

// The window is laid out in points as pixels; its type sizes follow suit so
// that every caption fits the box it was drawn for.
QFont arial(int size, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

// Puts a text into the progress window and lets it draw.
void showmessage(const QString &text)
{
    // The steps run inside a button's handler, so the event loop gets no turn until they return.
    // Without the pump the new text would not be drawn before the work that follows it.
    ui::service().progressShow(text);
    yielding::pump();
}

// The entries of the server-type menu; the index is the server type, apart
// from 4 (SQL Server reached through ODBC, kept as type 2 with flag 0).
enum Entry { Local = 0, MySQL = 1, ODBC = 2, HXServer = 3, ODBCSQLServer = 4, SQLServer = 5 };

} // namespace

// The order of this list must stay in step with Entry, because the chosen row is used as the Entry
// value: row 4, "ODBC SQL Server", is ODBCSQLServer.
const QStringList &databaseKindNames()
{
    static const QStringList names = {QStringLiteral("Halvex"),           QStringLiteral("mySQL"),
                                      QStringLiteral("ODBC"),             QStringLiteral("Halvex Pro Server"),
                                      QStringLiteral("ODBC SQL Server"), QStringLiteral("SQL Server")};
    return names;
}

// A QPointer turns null when the window is destroyed, so no destructor has to reset it.
QPointer<dbaseconnect> dbaseconnect::s_open;

dbaseconnect *dbaseconnect::instance(DbaseConnectHost &host)
{
    // A finished window can still exist for a moment before it is deleted. The m_closed test keeps
    // such a window from being handed out again, and a new one takes its place in s_open.
    if (!s_open || s_open->m_closed)
        s_open = new dbaseconnect(host.mainWindow());
    // The host is kept as a plain pointer and called in finish(), so it must outlive the window or
    // be replaced by a later call of instance().
    s_open->m_opener = &host;
    return s_open;
}

dbaseconnect *dbaseconnect::openWindow()
{
    // Answers none as well for a window that has finished but is not yet deleted, matching the
    // test in instance().
    return (s_open && !s_open->m_closed) ? s_open.data() : nullptr;
}

bool dbaseconnect::askForLogon(DbaseConnectHost &host)
{
    QPointer<dbaseconnect> w = instance(host);
    bool connected = false;
    // The lambda writes to a local of this function. That holds because the function does not
    // return before the window has finished or gone.
    connect(w, &dbaseconnect::connectedDuringStartup, w, [&connected] { connected = true; });
    w->showSheet();
    // If the window were already closed here, its finished signal would have passed and the loop
    // would never be told to quit, so the wait is skipped.
    if (w && !w->m_closed) {
        QEventLoop loop;
        connect(w, &QDialog::finished, &loop, &QEventLoop::quit);
        // A window destroyed without finishing, for instance together with its parent, emits no
        // finished signal. This second connection ends the wait in that case.
        connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return connected;
}

void dbaseconnect::showSheet()
{
    // The modality is chosen before show(), since Qt ignores a change made while a window is
    // visible. Without a parent there is no window to block, hence the whole application is.
    if (QWidget *p = parentWidget()) {
        commondialogs::placeSheet(this, p);
        setWindowModality(Qt::WindowModal);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }
    show();
    activateWindow();
}

dbaseconnect::dbaseconnect(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      TableWindow(QStringLiteral("dbaseconnect"), QSize(650, 550))
{
    // Taken once at construction and kept for Cancel. finish() asks datastore::startingup itself
    // instead, so it goes by the state at the moment of connecting.
    m_duringStartup = datastore::startingup;
    // The order matters: PopupMenu1_Open at the end fills the menu and, through PopupMenu1_Change,
    // the fields, so CreateControls must have set the member pointers before it.
    Layout();
    CreateControls();
    windowstyle::goesWhenFinished(this, m_closed);
    // The controls open before their window.
    PopupMenu1_Open();
}

void dbaseconnect::Layout()
{
    windowstyle::fixedWindow(this, "dbaseconnect", QStringLiteral(" "), QSize(650, 550));
}

namespace {

// The window's own kinds: the toolkit controls in the window's type.
void registerConnectKinds()
{
    // Kinds are registered once for the run of the program; windows made later find them in place.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Returns a styling function for one size and alignment. The inner lambda copies both, since
    // it is called after label() itself has returned.
    auto label = [](int size, Qt::Alignment align) {
        return [=](QLabel *l) {
            l->setFont(arial(size, true));
            l->setAlignment(align | Qt::AlignVCenter);
            l->setTextInteractionFlags(Qt::NoTextInteraction);
        };
    };
    windowstyle::addKind<QLabel>("dbaseconnectCaption", label(10, Qt::AlignRight));
    windowstyle::addKind<QLabel>("dbaseconnectNote", label(10, Qt::AlignLeft));
    windowstyle::addKind<QLabel>("dbaseconnectHeading", label(18, Qt::AlignLeft));
    windowstyle::addKind<QLineEdit>("dbaseconnectField", [](QLineEdit *f) {
        f->setFont(arial(12, false));
        f->setFrame(true);
        // The background is set to white outright, whatever base colour the palette of the desktop
        // gives.
        QPalette pal = f->palette();
        pal.setColor(QPalette::Base, Qt::white);
        f->setPalette(pal);
    });
    windowstyle::addKind<ButtonBox>("dbaseconnectButton", [](ButtonBox *b) {
        windowstyle::pushButton(b);
        b->textFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    });
    windowstyle::addKind<QComboBox>("dbaseconnectMenu", [](QComboBox *m) { m->setFont(arial(10, true)); });
    windowstyle::addKind<QCheckBox>("dbaseconnectCheck", [](QCheckBox *c) {
        c->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    });
}

// The window's controls in creation order. The database names' captions
// are set from the record-kind words when the menu changes.
tablewin::LayoutTable connectTable()
{
    using tablewin::control;
    // These helpers make controls that start hidden. PopupMenu1_Change shows the ones the chosen
    // type needs, so a type without a use for a field has nothing to undo on first opening.
    const auto caption = [](const char *name, int x, int y, int w, int h) {
        return control("dbaseconnectCaption", name).at(x, y, w, h).hidden();
    };
    const auto field = [](const char *name, int x, int y) {
        return control("dbaseconnectField", name).at(x, y, 162, 22).hidden();
    };
    // The index i ties a box to its caption and to one database: 0 items, 1 user, 2 location, 3
    // log, 4 dispatch. PopupMenu1_Change and connectSteps rely on the same numbering.
    const auto nameField = [](int i, int x, int y) { return control("dbaseconnectField", "EditField4", i).at(x, y, 162, 22); };
    const auto nameCaption = [](int i, int y, const char *text) {
        return control("dbaseconnectCaption", "StaticText8", i).at(279, y, 162, 15).set("text", QString::fromLatin1(text));
    };
    // CreateControls looks these controls up by name, so a name changed here must be changed there
    // too. The texts of name captions 0 to 2 are placeholders until PopupMenu1_Change replaces
    // them; captions 3 and 4 keep the text given here.
    return {
        control("dbaseconnectMenu", "PopupMenu1").at(448, 68, 162, 20),
        control("dbaseconnectCaption", "StaticText2").at(277, 70, 162, 16)
            .set("text", QStringLiteral("Select database type")),
        field("EditField1", 450, 101),
        field("EditField3", 449, 129),
        field("EditField2", 449, 157).set("Password", true),
        caption("StaticText3", 280, 105, 162, 16),
        control("dbaseconnectButton", "PushButton1").at(527, 508, 80, 20).set("text", QStringLiteral("Connect")),
        caption("StaticText5", 279, 158, 162, 15),
        control("dbaseconnectButton", "PushButton3").at(429, 508, 80, 20).set("text", QStringLiteral("Cancel")),
        caption("StaticText6", 279, 130, 162, 15),
        control("dbaseconnectButton", "PushButton2").at(555, 14, 69, 20).set("text", QStringLiteral("untitled")).hidden(),
        control("dbaseconnectHeading", "StaticText7").at(31, 14, 428, 32)
            .set("text", QStringLiteral("Halvex Connect To Database")),
        control("dbaseconnectCaption", "StaticText4").at(332, 271, 277, 27)
            .set("text", QStringLiteral("Database Names (these can all be the same database)\n"
                                        "And Must Be For ODBC Connections")),
        nameField(0, 449, 301), nameCaption(0, 302, "Items Database"),
        nameField(1, 449, 330), nameCaption(1, 331, "User Database"),
        nameField(2, 449, 358), nameCaption(2, 359, "Location Database"),
        nameField(3, 449, 388), nameCaption(3, 389, "Log Database"),
        field("EditField5", 448, 187), caption("StaticText9", 278, 191, 162, 16),
        field("EditField6", 448, 213), caption("StaticText10", 278, 217, 162, 16),
        field("EditField7", 448, 242), caption("StaticText11", 278, 246, 162, 16),
        nameField(4, 450, 417), nameCaption(4, 420, "Dispatch Database"),
        control("dbaseconnectNote", "StaticText1").at(31, 72, 265, 16)
            .set("text", QStringLiteral("Please log on to your database server.")),
        control("dbaseconnectCheck", "CheckBox1").at(297, 466, 313, 20)
            .set("text", QStringLiteral("Remember User and Password (Auto Logon)")),
    };
}

} // namespace

void dbaseconnect::CreateControls()
{
    // The table refers to kinds by name, so they are registered before it is built.
    registerConnectKinds();
    build(connectTable());
    // The lookups come after build(), which creates the controls. The pointers do not own them.
    m_popup = single<QComboBox>(QStringLiteral("PopupMenu1"));
    m_host = single<QLineEdit>(QStringLiteral("EditField1"));
    m_user = single<QLineEdit>(QStringLiteral("EditField3"));
    m_password = single<QLineEdit>(QStringLiteral("EditField2"));
    m_hostCaption = single<QLabel>(QStringLiteral("StaticText3"));
    m_passwordCaption = single<QLabel>(QStringLiteral("StaticText5"));
    m_userCaption = single<QLabel>(QStringLiteral("StaticText6"));
    m_connect = single<ButtonBox>(QStringLiteral("PushButton1"));
    m_cancel = single<ButtonBox>(QStringLiteral("PushButton3"));
    m_odbcTest = single<ButtonBox>(QStringLiteral("PushButton2"));
    for (int i = 0; i < 5; ++i) {
        m_names[i] = member<QLineEdit>(QStringLiteral("EditField4"), i);
        m_nameCaptions[i] = member<QLabel>(QStringLiteral("StaticText8"), i);
    }
    m_host2 = single<QLineEdit>(QStringLiteral("EditField5"));
    m_host2Caption = single<QLabel>(QStringLiteral("StaticText9"));
    m_host3 = single<QLineEdit>(QStringLiteral("EditField6"));
    m_host3Caption = single<QLabel>(QStringLiteral("StaticText10"));
    m_host5 = single<QLineEdit>(QStringLiteral("EditField7"));
    m_host5Caption = single<QLabel>(QStringLiteral("StaticText11"));
    m_remember = single<QCheckBox>(QStringLiteral("CheckBox1"));

    connect(m_connect, &ButtonBox::Action, this, &dbaseconnect::PushButton1_Action);
    connect(m_cancel, &ButtonBox::Action, this, &dbaseconnect::PushButton3_Action);
    connect(m_odbcTest, &ButtonBox::Action, this, &dbaseconnect::PushButton2_Action);
    // Watching these three fields lets Enter lead from host to user to password and then press
    // Connect; see eventFilter.
    m_host->installEventFilter(this);
    m_user->installEventFilter(this);
    m_password->installEventFilter(this);
}

QLineEdit *dbaseconnect::EditField4(int index) const
{
    // An index outside 0 to 4 gives none rather than reading past the array.
    return (index >= 0 && index < 5) ? m_names[index] : nullptr;
}

QLabel *dbaseconnect::StaticText8(int index) const
{
    // Bounded in the same way as EditField4.
    return (index >= 0 && index < 5) ? m_nameCaptions[index] : nullptr;
}

// ---- Handlers ----

void dbaseconnect::PopupMenu1_Open()
{
    {
        // Adding entries to an empty combo box selects its first row. The blocker keeps that, and
        // the reset to -1, from running PopupMenu1_Change should the handler already be connected.
        const QSignalBlocker block(m_popup);
        m_popup->clear();
        m_popup->addItems(databaseKindNames());
        // With no row selected, choosing the stored type below is a real change even for type 0.
        // Had row 0 stayed selected, setCurrentIndex(0) would emit nothing and the name boxes
        // would stay empty.
        m_popup->setCurrentIndex(-1);
    }
    // A unique connection keeps a second call of this method from making each menu change run the
    // handler twice.
    connect(m_popup, &QComboBox::currentIndexChanged, this, &dbaseconnect::PopupMenu1_Change, Qt::UniqueConnection);
    // A stored type outside the menu leaves nothing selected; the database
    // names are shown all the same.
    if (datastore::dbconn.server >= 0 && datastore::dbconn.server < m_popup->count())
        m_popup->setCurrentIndex(datastore::dbconn.server);
    else
        PopupMenu1_Change();
}

void dbaseconnect::PopupMenu1_Change()
{
    // Clears as well as hides, because connectSteps reads the fields without asking whether they
    // are visible. A host typed for MySQL is thus gone, not stored, once the user switches to the
    // local type.
    auto hideEmpty = [](QWidget *w) {
        w->hide();
        if (auto *f = qobject_cast<QLineEdit *>(w))
            f->clear();
        else if (auto *l = qobject_cast<QLabel *>(w))
            l->clear();
    };
    auto showCaptioned = [](QLineEdit *f, const QString &text, QLabel *caption, const QString &captionText) {
        f->setText(text);
        f->show();
        caption->setText(captionText);
        caption->show();
    };
    // Hides without clearing, unlike hideEmpty: the texts of these fields remain and connectSteps
    // still reads them.
    auto hideUnused = [this] {
        m_host2->hide();
        m_host3->hide();
        m_host2Caption->hide();
        m_host3Caption->hide();
    };

    // Refills from the stored settings, so a switch of type discards what was typed into the host,
    // logon and name boxes. With no row selected the switch does nothing and just the names below
    // are filled.
    switch (m_popup->currentIndex()) {
    case Local:
        for (QWidget *w : {static_cast<QWidget *>(m_host), static_cast<QWidget *>(m_hostCaption),
                           static_cast<QWidget *>(m_user), static_cast<QWidget *>(m_userCaption),
                           static_cast<QWidget *>(m_password), static_cast<QWidget *>(m_passwordCaption)})
            hideEmpty(w);
        hideUnused();
        break;
    case MySQL:
    case HXServer:
    case SQLServer: {
        const QString hostCaption =
            m_popup->currentIndex() == SQLServer ? QStringLiteral("Server Name") : QStringLiteral("Host");
        // The stored host is offered again, while user name and password start blank at each
        // change of type.
        showCaptioned(m_host, datastore::dbconn.host, m_hostCaption, hostCaption);
        showCaptioned(m_user, QString(), m_userCaption, QStringLiteral("User Name"));
        showCaptioned(m_password, QString(), m_passwordCaption, QStringLiteral("Password"));
        hideUnused();
        break;
    }
    case ODBC:
    case ODBCSQLServer:
        // The data source has its own stored value, host4, apart from the host of the server
        // types. The logon fields are emptied here, so an ODBC connection is stored with an empty
        // user name and password.
        showCaptioned(m_host, datastore::dbconn.host4, m_hostCaption, QStringLiteral("Data DSN"));
        for (QWidget *w : {static_cast<QWidget *>(m_user), static_cast<QWidget *>(m_userCaption),
                           static_cast<QWidget *>(m_password), static_cast<QWidget *>(m_passwordCaption),
                           static_cast<QWidget *>(m_host2), static_cast<QWidget *>(m_host3),
                           static_cast<QWidget *>(m_host5), static_cast<QWidget *>(m_host2Caption),
                           static_cast<QWidget *>(m_host3Caption)})
            hideEmpty(w);
        break;
    default:
        break;
    }

    // Listed in the order of the box indexes, which differs from the order in which connectSteps
    // checks the names.
    const QString names[5] = {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase, init::dbNames.logbase, init::dbNames.dispbase};
    for (int i = 0; i < 5; ++i)
        m_names[i]->setText(names[i]);
    // Three captions follow the configurable record-kind words; the log and dispatch captions are
    // fixed in the table.
    const QString titles[3] = {init::data1title, init::data2title, init::data3title};
    for (int i = 0; i < 3; ++i)
        m_nameCaptions[i]->setText(wordforms::titleCase(titles[i]) + QStringLiteral(" Database"));
}

bool dbaseconnect::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
        // accepted.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_host) {
                m_user->setFocus();
                // Returning true uses up the key, so the dialog does not also act on it.
                return true;
            }
            if (watched == m_user) {
                m_password->setFocus();
                return true;
            }
            if (watched == m_password) {
                // Presses Connect; the key still reaches the field.
                m_connect->push();
                return false;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void dbaseconnect::PushButton1_Action()
{
    // Qt does not support exceptions that leave a slot and pass through its event loop, so they
    // end here. The window stays open for another try.
    try {
        connectSteps();
    } catch (...) {
        // Never the exception's own text: it might carry what was typed.
        qWarning("database settings: the connection could not be set up");
        ui::msgbox(QStringLiteral("Database settings error"));
    }
}

void dbaseconnect::connectSteps()
{
    // The values go straight into the run-wide settings as the steps proceed. Each early return
    // leaves the window open and skips finish(), so the settings file is not written for an entry
    // that was refused.
    const int entry = m_popup->currentIndex();
    // Row 4 is stored as it is for the moment; the ODBC branch below turns it into type 2 with
    // flag 0.
    datastore::dbconn.server = entry;
    datastore::dbconn.host = m_host->text();
    datastore::dbconn.host2 = m_host2->text();
    datastore::dbconn.host3 = m_host3->text();
    datastore::dbconn.host5 = m_host5->text();
    // Emptied for all types; the ODBC branch alone fills it again.
    datastore::dbconn.databasename.clear();

    // The names a connection needs, in the order they are checked: the
    // database, its name box and what the message calls it.
    const struct {
        // A reference, so the loop below writes the entered name directly into init::dbNames.
        QString &base;
        int box;
        QString called;
    } required[] = {{init::dbNames.itemsbase, 0, QStringLiteral("an ") + init::data1title},
                    {init::dbNames.userbase, 1, QStringLiteral("a ") + init::data2title},
                    {init::dbNames.logbase, 3, QStringLiteral("a log")},
                    {init::dbNames.locbase, 2, QStringLiteral("a ") + init::data3title}};
    // The first empty name stops the checks, and a name of spaces alone counts as empty. With
    // boxes 2 and 3 both blank the user is asked for the log name first, since box 3 precedes box
    // 2 in the list.
    for (const auto &name : required) {
        name.base = m_names[name.box]->text().trimmed();
        if (name.base.isEmpty()) {
            ui::msgbox(QStringLiteral("Please enter ") + name.called + QStringLiteral(" database name"));
            return;
        }
    }
    // Not in the list above, so the dispatch name may be left blank.
    init::dbNames.dispbase = m_names[4]->text().trimmed();

    switch (entry) {
    case Local:
        showmessage(QStringLiteral("Connection to Halvex Databases established now checking tables"));
        break;
    case MySQL:
    case HXServer:
    case SQLServer: {
        if (m_host->text().trimmed().isEmpty()) {
            ui::msgbox(QStringLiteral("A host address must be entered."));
            return;
        }
        datastore::dbconn.dbusername = m_user->text();
        datastore::dbconn.dbpassword = m_password->text();
        // The three openers share one signature, so a single call below serves whichever is
        // picked.
        const auto open = entry == MySQL      ? databaseutils::openMYSQLDatabase
                          : entry == HXServer ? databaseutils::openHXServDatabase
                                              : databaseutils::OpenSQLServerDatabase;
        const QString server = entry == MySQL      ? QStringLiteral("MySQL server")
                               : entry == HXServer ? QStringLiteral("Halvex server")
                                                   : QStringLiteral("SQL Server");
        // The database name is passed empty: the trial concerns the server and the logon, and none
        // of the five database names is tested by it.
        const databaseutils::DbHandle db = open(datastore::dbconn.host, QString(), datastore::dbconn.dbusername, datastore::dbconn.dbpassword);
        // The opener has shown its own message.
        if (!db)
            return;
        // The handle served for the trial alone and is given back before the settings are saved.
        databaseutils::dbclose(db);
        showmessage(QStringLiteral("Connection to ") + server + QStringLiteral(" established now checking tables"));
        break;
    }
    case ODBC:
    case ODBCSQLServer:
        // Both menu rows end as server type 2 and differ in the flag: row 2 gives servertype 1,
        // row 4 gives servertype 0.
        if (datastore::dbconn.server == ODBC) {
            datastore::dbconn.servertype = 1;
        } else {
            datastore::dbconn.server = ODBC;
            datastore::dbconn.servertype = 0;
        }
        datastore::dbconn.host4 = m_host->text().trimmed();
        // The source name is kept twice, as host4 for refilling this window and as the database
        // name that was cleared above.
        datastore::dbconn.databasename = datastore::dbconn.host4;
        datastore::dbconn.dbusername = m_user->text().trimmed();
        datastore::dbconn.dbpassword = m_password->text().trimmed();
        showmessage(QStringLiteral("Connection to ODBC server established now checking tables"));
        break;
    default:
        // Reached when no menu row is selected; nothing is saved and the window stays open.
        return;
    }
    finish();
}

void dbaseconnect::finish()
{
    // A settings file that could not be written would make the next start
    // ask again with the old settings; say so rather than pass in silence.
    if (!init::writedbaseprefs())
        ui::msgbox(init::dbaseprefsUnsavedText());
    // A logon that cannot be kept only means it is asked for again at the
    // next start; the preferences layer logs why.
    if (m_remember->isChecked())
        init::savedblogon(datastore::dbconn.dbusername, datastore::dbconn.dbpassword);

    // The signal's receivers and the start-up stage run code outside this class that may destroy
    // the window. The pointer is tested before members are used again.
    QPointer<dbaseconnect> self(this);
    // During start-up the signal sets the flag in askForLogon, whose caller then continues.
    // Otherwise nobody is waiting, so the host is asked to run the second stage from here.
    if (datastore::startingup) {
        Q_EMIT connectedDuringStartup();
    } else {
        if (datastore::dbsctrl != 2) {
            m_opener->showMainWindow();
        }
        m_opener->startup(1);
    }
    ui::service().progressClose();
    // Finishing the dialog is what ends the waiting loop in askForLogon.
    if (self && !self->m_closed)
        self->done(QDialog::Accepted);
}

void dbaseconnect::PushButton3_Action()
{
    // Only the start-up cannot go on without a database; a window opened
    // from the running program just closes and changes nothing.
    if (m_duringStartup)
        init::quitApplication(0);
    // When quitApplication returns, the window still closes below, so the loop in askForLogon ends
    // and reports no connection.
    QPointer<dbaseconnect> self(this);
    // Calls done() because reject() is overridden to do nothing and would leave the window open.
    if (self && !self->m_closed)
        self->done(QDialog::Rejected);
}

void dbaseconnect::PushButton2_Action()
{
    // A connection of its own, gone again with the handle.
    databaseutils::QtDatabase db(2, QStringLiteral("QODBC"));
    // The result is kept so that the connection can be closed before the message box waits for the
    // user.
    const bool ok = db.Connect();
    db.Close();
    ui::msgbox(ok ? QStringLiteral("The database is connected.") : QStringLiteral("The connection failed."));
}

// Qt routes both Escape and a close request for a visible dialog through reject(), so this one
// empty override stops both. Code that has to close the window calls done() instead.
void dbaseconnect::reject() {}

// ---- Drawing ----

QPixmap dbaseconnect::halvexbl()
{
    // Painted on the first call and reused, since paintEvent asks for it at each repaint. As a
    // QPixmap it needs the application object to exist first.
    static QPixmap logo;
    if (!logo.isNull())
        return logo;
    logo = QPixmap(220, 220);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn around and on
    // the plate.
    logo.fill(Qt::transparent);
    QPainter g(&logo);
    g.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from y 0 to 160 while the plate covers 10 to 170, so its last 10 pixels
    // have the plain end colour.
    QLinearGradient fill(0, 0, 0, 160);
    fill.setColorAt(0, QColor(52, 120, 200));
    fill.setColorAt(1, QColor(22, 62, 128));
    g.setPen(Qt::NoPen);
    g.setBrush(fill);
    g.drawRoundedRect(QRectF(30, 10, 160, 160), 28, 28);
    g.setFont(arial(110, true));
    g.setPen(Qt::white);
    g.drawText(QRectF(30, 10, 160, 160), Qt::AlignCenter, QStringLiteral("H"));
    g.setFont(arial(26, true));
    g.setPen(QColor(22, 62, 128));
    // The plate ends at y 170, which leaves 8 pixels above this text box; the box ends at 214,
    // inside the 220 of the pixmap.
    g.drawText(QRectF(0, 178, 220, 36), Qt::AlignCenter, QStringLiteral("Halvex Pro"));
    return logo;
}

void dbaseconnect::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    QPainter g(this);
    // At this position the picture covers x 30 to 250 and y 175 to 395, left of the captions,
    // which begin at x 277. A control moved into that area would be drawn over it.
    g.drawPixmap(30, 175, halvexbl());
}
