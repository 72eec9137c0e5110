#pragma once
// The application object: the one instance of the program's application
// class. It runs the start-up sequence (the open event), owns the support
// folder and its bundled copy, writes the crash log, answers the
// application-wide events and holds a few run-wide properties.
//
// The run-wide properties and operations are static, so that every part of
// the program (and the tests, which run under a plain QApplication) reaches
// them without the instance.
#include "state/appstate.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <array>
#include <exception>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;
class QLocalSocket;

class App : public QApplication, public AppState {
    Q_OBJECT
public:
    App(int &argc, char **argv);
    ~App() override;

    // The application object, or nullptr when the running application is
    // not one (tests run under a plain QApplication).
    static App *instance();

    // ---- Support folder and its bundled copy ----

    // supportLoc(), setSupportLoc() and setSupportLocator() come from AppState.
    // The search: finds, creates, fills from the bundled copy and repairs the
    // support folder of the running edition, and caches it. Empty (and
    // supportProblem() tells why) when the folder cannot be made or used.
    static QString locateSupportFolder();
    // That search as AppState's support locator.
    static SupportLocator *supportFolderLocator();
    static QString supportProblem();
    // The support folder's name: the application identifier of the edition.
    static QString supportIdentifier();

    // The bundled copy, bundleresources() and setBundleresources(), comes
    // from AppState.

    // Gives the support folder the shared permissions as the current user;
    // "Error setting support folder permissions." when they still differ.
    static void checkPermissions();

    // The run-wide properties (Name, tickets, hotkeyref, isActive, serv,
    // sServer) come from AppState.

    // ---- Events ----
    void Event_Open();
    void Event_Close();
    static void Event_Activate();
    static void Event_Deactivate();
    // A document opened with the program from the desktop (or handed over by
    // a second start of the program): imported as a layout file.
    static void Event_OpenDocument(const QString &path);
    // An error no handler caught: writes the crash log. Returns true when the
    // program can go on, false when it must end.
    static bool Event_UnhandledException(std::exception_ptr error);

    // ---- Operations ----
    // The kind text of an error ("OutOfBoundsException" ...), empty for
    // errors of other kinds.
    static QString typeOfException(std::exception_ptr error);
    // The class name of an error object, demangled.
    static QString exceptionClassName(std::exception_ptr error);
    // Offers the crash log left by the previous run, then deletes it.
    static void checkCrashLog();
    // Appends the Data Matrix sizes to barcodes::codeDataSizes.
    static void loadCodeSizes();
    // Starts the scanner-input server, or stops it when it is listening.
    static void startstopserver();
    // Deletes a file or a folder tree; 0 or the first error code.
    static int RemoveFileorFolder(const QString &item, bool keepGoing);
    // Device pixels per point of the main window's screen.
    static float ScalingFactor();
    // True when the user's locale writes decimal numbers with a comma.
    static bool isComma();

    // ---- One running program per user ----
    // The local socket name that a running program listens on (one per user
    // and data folder).
    static QString instanceServerName();
    // Hands the documents to a running program; true when one took them.
    static bool handOverDocuments(const QStringList &paths, const QString &serverName = instanceServerName());
    // Listens for documents from later starts (opened as Event_OpenDocument).
    bool listenForDocuments(const QString &serverName = instanceServerName());
    // The lock file held by the running program, beside the support folder.
    static QString instanceLockPath();
    // What a start does: it runs as the one program (holding the lock and
    // listening), or it hands its documents to the one running and ends, or
    // the one running never answered, or the lock file could not be made
    // (the user has been told either) and it ends.
    enum class StartRole { Run, HandedOver, NoAnswer, NoLock };
    StartRole claimTheRun(const QStringList &documents, const QString &serverName = instanceServerName(),
                          const QString &lockPath = instanceLockPath());
    // Documents named on the command line, opened at the end of the open event.
    void setStartupDocuments(const QStringList &paths) { m_startupDocuments = paths; }
    // Documents handed over, opened one at a time from the event loop (at
    // most 100 wait; more are dropped).
    void queueDocuments(const QStringList &paths);
    qsizetype queuedDocuments() const { return m_documentQueue.size(); }
    // Held, handed-over documents wait in the queue (while the start-up
    // decides the user level, which decides whether a layout may come in).
    void holdDocuments(bool held);
    bool documentsHeld() const { return m_documentsHeld; }

    // Errors escaping an event handler reach Event_UnhandledException.
    bool notify(QObject *receiver, QEvent *event) override;

private:
    void readHandOver(QLocalSocket *socket);
    void bringForward();
    void scheduleDocument();
    void openNextDocument();

    QStringList m_startupDocuments;
    QLocalServer *m_documentServer = nullptr;
    std::unique_ptr<QLockFile> m_runLock;
    QStringList m_documentQueue;
    bool m_documentScheduled = false;
    bool m_openingDocument = false;
    bool m_documentsHeld = false;
    int m_handOverConnections = 0;

public:
    // Menu commands
    // One handler per menu command, named after its item; each returns true
    // when it handled the command. The navigation commands that only run a
    // page's command are a table of menuCommand instead. They are static, so that they run without
    // the application object (tests run under a plain QApplication). A
    // command the user level refuses does nothing and returns false.
    static bool _FileNew_Action();
    static bool _FileUser_Action();
    static bool _FileAddLabelPrinter_Action();
    static bool _FilePrint_Action();
    static bool _FilePrintToThermalPrinter_Action();
    static bool _FileBackup_Action();
    static bool _EditCut_Action();
    static bool _EditCopy_Action();
    static bool _EditPaste_Action();
    static bool _bringtofront_Action();
    static bool _sendtoback_Action();
    static bool _EditDuplicate_Action();
    static bool _edititem_Action();
    static bool _saveitem_Action();
    static bool _NavigationGotoMainMenu_Action();
    static bool _NavigationBookInOut_Action();
    static bool _navBookout_Action();
    static bool _NavigationPreferences_Action();
    static bool _SearchFindinUsers_Action();
    static bool _SearchFindinItems_Action();
    static bool _SearchSearchforitemoninternet_Action();
    static bool _SearchShowNextSetOfRecords_Action();
    static bool _SearchShowPreviousSetOfRecords_Action();
    static bool _HelpPDFmanual_Action();
    static bool _ViewQuickStart_Action();
    static bool _deactivatequickstart_Action();
    static bool _about_Action();
    // Runs the handler of a command name ("FileNew", "navBookout"); false for
    // a name without a handler.
    static bool menuCommand(const QString &name);
    // The enabling event: run whenever the menus' state is needed.
    static void Event_EnableMenuItems(class QMenuBar *bar);
};
