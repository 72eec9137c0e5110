#pragma once
// The application object: the open event, menu commands and run-wide getters.
#include <QApplication>
#include <QString>

class App : public QApplication {
    Q_OBJECT
public:
    App(int &argc, char **argv);
    ~App() override;

    // The support folder (absolute path, no trailing separator). Set at open;
    // tests point it at a folder of their own.
    static QString supportLoc();
    static void setSupportLoc(const QString &path);

    // The open event: the start-up sequence.
    void Event_Open();

public:
    // Menu commands
    // One handler per menu command, named after its item; each returns true
    // when it handled the command. They are static, so that they run without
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
    static bool _NavigationListOverdueItems_Action();
    static bool _NavigationItemDetails_Action();
    static bool _NavigationUserDetails_Action();
    static bool _NavigationPreferences_Action();
    static bool _NavigationReports_Action();
    static bool _NavigationLocation_Action();
    static bool _NavigationSetLocation_Action();
    static bool _NavigationImport_Action();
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
