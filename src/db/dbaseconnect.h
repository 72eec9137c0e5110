#pragma once
// The database connection window: the logon sheet of the database server
// types. The user picks the server type, types the host (or data source
// name), the user name and the password, and checks the names of the five
// logical databases; Connect validates the entries, tests the connection
// where the server type allows it, saves the database settings file
// ("HXdbase.prf") and, when asked, keeps the logon in the credential store.
//
// The window keeps no data of its own: it reads and writes the run-wide
// values of the data layer (datastore::), of the start-up (init::) and the
// ODBC flavour flag datastore::dbconn.servertype.
//
// The window is built from its table (dbaseconnect.cpp) by the table
// builder; its controls are registered under their names ("PopupMenu1",
// "EditField1", "PushButton1"...), the members of the two control sets
// "EditField4" and "StaticText8" under their indexes 0 to 4.
#include <QDialog>
#include <QPixmap>
#include <QStringList>
#include <QPointer>

#include "uitable/tablewindow.h"

class ButtonBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// What the window reaches above the database layer: the main window and
// the second start-up stage, handed in by whoever opens the window (the
// start-up hands in the program's own, app::connectionWindowHost()).
class DbaseConnectHost {
public:
    virtual ~DbaseConnectHost() = default;
    // The main window, within which the window is shown (none: the window
    // is modal to the whole application).
    virtual QWidget *mainWindow() = 0;
    // Shows the main window.
    virtual void showMainWindow() = 0;
    // The second start-up stage, init::startup.
    virtual void startup(int flag) = 0;
};

// The database kinds as the kind menus list them: the row is the server
// type, apart from "ODBC SQL Server" (row 4, type 2 with the ODBC dialect
// flag 0). The settings window's database page lists the first five.
const QStringList &databaseKindNames();

class dbaseconnect : public QDialog, public tablewin::TableWindow {
    Q_OBJECT
public:
    // The open window, or a new one within the host's main window (controls
    // created, the menu set to the stored server type); either way it
    // answers to host from now on.
    static dbaseconnect *instance(DbaseConnectHost &host);
    // The open window; none when no window is open.
    static dbaseconnect *openWindow();

    // How the start-up asks for the logon: shows the window modal within the
    // main window and waits until it closes. True when the user connected
    // during start-up.
    static bool askForLogon(DbaseConnectHost &host);
    // Shows the window modal within the main window and returns at once.
    void showSheet();

    // True when the window was opened while the program was starting
    // (datastore::startingup): Cancel then ends the program.
    bool openedDuringStartup() const { return m_duringStartup; }

    QWidget *content() const override { return const_cast<dbaseconnect *>(this); }
    QObject *windowObject() override { return this; }

    // Controls.
    QComboBox *PopupMenu1() const { return m_popup; }
    QLineEdit *EditField1() const { return m_host; }
    QLineEdit *EditField3() const { return m_user; }
    QLineEdit *EditField2() const { return m_password; }
    QLineEdit *EditField4(int index) const;
    QLabel *StaticText8(int index) const;
    QCheckBox *CheckBox1() const { return m_remember; }
    ButtonBox *PushButton1() const { return m_connect; }
    ButtonBox *PushButton3() const { return m_cancel; }
    ButtonBox *PushButton2() const { return m_odbcTest; }

    // Handlers.
    void PopupMenu1_Open();
    void PopupMenu1_Change();
    void PushButton1_Action();
    void PushButton3_Action();
    void PushButton2_Action();

    // The product logo drawn in the left part of the window.
    static QPixmap halvexbl();

Q_SIGNALS:
    // Connect went through while the program was starting: the start-up
    // goes on with the databases set.
    void connectedDuringStartup();

protected:
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    // Escape and the window manager's close do nothing: Connect and Cancel
    // are the only ways out.
    void reject() override;

private:
    explicit dbaseconnect(QWidget *parent);
    void Layout();
    void CreateControls();
    // The Connect steps, without the catch-all around them.
    void connectSteps();
    void finish();

    QComboBox *m_popup = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_hostCaption = nullptr;
    QLabel *m_passwordCaption = nullptr;
    QLabel *m_userCaption = nullptr;
    ButtonBox *m_connect = nullptr;
    ButtonBox *m_cancel = nullptr;
    ButtonBox *m_odbcTest = nullptr;
    QLineEdit *m_names[5] = {};
    QLabel *m_nameCaptions[5] = {};
    QLineEdit *m_host2 = nullptr;
    QLabel *m_host2Caption = nullptr;
    QLineEdit *m_host3 = nullptr;
    QLabel *m_host3Caption = nullptr;
    QLineEdit *m_host5 = nullptr;
    QLabel *m_host5Caption = nullptr;
    QCheckBox *m_remember = nullptr;
    DbaseConnectHost *m_opener = nullptr;
    bool m_duringStartup = false;
    bool m_closed = false;

    static QPointer<dbaseconnect> s_open;
};
