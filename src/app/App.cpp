#include "app/App.h"

#include "app/state/runstate.h"
#include "app/mainwindow_stub.h"

#include <QDir>
#include <QStandardPaths>

App::App(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("HalvexPro"));
    setOrganizationName(QStringLiteral("Halvex"));
    setApplicationVersion(QStringLiteral(HX_VERSION));
}

App::~App() = default;

void App::Event_Open()
{
    // The support folder: $XDG_DATA_HOME/HalvexPro.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString support = QDir(base).filePath(QStringLiteral("HalvexPro"));
    QDir().mkpath(support);
    setSupportLoc(support);
    init::prefolder = QDir(support).filePath(QStringLiteral("Preferences"));
    QDir().mkpath(init::prefolder);

    showMainWindow();
}
