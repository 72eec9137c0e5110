#include "state/runstate.h"
#include "state/yield.h"
#include "state/appstate.h"


#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace datastore {
RunSettings &runSettings()
{
    // Reached through the references below from the first static
    // initialiser that names one of them, in whatever order they run.
    static RunSettings &run = *new RunSettings;
    return run;
}
} // namespace datastore

namespace init {
Dictionary &prefsdictionary = datastore::runSettings().prefs;
EditionFlags editionFlags;
int tagora = 0;
QString &data1title = datastore::runSettings().titles.item;
QString &data2title = datastore::runSettings().titles.user;
QString &data3title = datastore::runSettings().titles.location;
DatabaseNames &dbNames = datastore::runSettings().names;
int numitems = 0;
int numusers = 0;
int numlocations = 0;
QString prefolder;
int initialsetup = 0;
int &userlevel = datastore::runSettings().userLevel;
int mainscreen = 0;
int firsttime = 0;
int first = 0;
int preflayer = 0;
QList<QStringList> labelTemplatesArray;
int layoutindex = 0;
int cancelled = 0;
int overlaylist = 0;
int superv = 0;
int quitcode = -1;

namespace {
QuitHandler *g_quit = nullptr;
}

void quitApplication(int code)
{
    quitcode = code;
    if (g_quit) {
        g_quit->quit(code);
        return;
    }
    // A fatal start-up or database failure: nothing more can be done in this run.
    std::fflush(nullptr);
    std::exit(code);
}

void setQuitHandler(QuitHandler *handler) { g_quit = handler; }
QuitHandler *quitHandler() { return g_quit; }

void resetRunState()
{
    editionFlags = EditionFlags{};
    tagora = 0;
    data1title.clear();
    data2title.clear();
    data3title.clear();
    dbNames = DatabaseNames{};
    numitems = numusers = numlocations = 0;
    prefolder.clear();
    initialsetup = 0;
    userlevel = 0;
    mainscreen = firsttime = first = preflayer = 0;
    labelTemplatesArray.clear();
    layoutindex = 0;
    cancelled = overlaylist = superv = 0;
    quitcode = -1;
    MainMod::productname = QStringLiteral("Halvex");
    MainMod::addingGroup = false;
    importstuff::grecordlimit = 0;
    barcodes::codeDataSizes.clear();
    AppState::Name = QStringLiteral("Halvex Pro");
    AppState::tickets = 0;
    AppState::hotkeyref.fill(0);
    AppState::isActive = true;
    datastore::dbconn = datastore::Connection{};
    datastore::runSettings().lastBookOut.clear();
    datastore::startingup = false;
    datastore::outOfReach = false;
    datastore::dbsctrl = 0;
}
} // namespace init

namespace MainMod {
QString productname = QStringLiteral("Halvex");
bool addingGroup = false;

void yieldEvents() { yielding::yield(); }
} // namespace MainMod

namespace importstuff {
int grecordlimit = 0;
}

namespace barcodes {
QStringList codeDataSizes;
}

namespace datastore {
Connection &dbconn = runSettings().connection;
bool startingup = false;
bool outOfReach = false;
int dbsctrl = 0;
} // namespace datastore

namespace {
QString g_supportLoc;
AppState::SupportLocator *g_supportLocator = nullptr;
QString g_bundle;
bool g_bundleSet = false;

// The program's resources folder: share/HalvexPro one or two folders above
// the executable's folder (install tree: bin/; build tree: src/app/).
QString resourcesFolder()
{
    if (!QCoreApplication::instance())
        return {};
    const QString appDir = QCoreApplication::applicationDirPath();
    QString first;
    for (const QString &up : {QStringLiteral("/.."), QStringLiteral("/../..")}) {
        const QString candidate = QDir::cleanPath(appDir + up + QStringLiteral("/share/HalvexPro"));
        if (first.isEmpty())
            first = candidate;
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return first;
}

// A cached support folder stays in use while it exists and holds something.
bool usableFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}
} // namespace

// The run-wide properties of the application object live here, with the
// other run-wide values, so that every area can read them without linking
// the application object.
QString AppState::Name = QStringLiteral("Halvex Pro");
int AppState::tickets = 0;
std::array<int, 6> AppState::hotkeyref{};
bool AppState::isActive = true;
int AppState::serv = 0;
HTTPServer *AppState::sServer = nullptr;

QString AppState::supportLoc()
{
    if (!g_supportLocator || (!g_supportLoc.isEmpty() && usableFolder(g_supportLoc)))
        return g_supportLoc;
    // Nothing usable is cached (first read, or the folder vanished or was
    // emptied during the run): find, make, fill and repair it again.
    return g_supportLocator->locate();
}

void AppState::setSupportLoc(const QString &path)
{
    g_supportLoc = path;
    while (g_supportLoc.size() > 1 && g_supportLoc.endsWith(QLatin1Char('/')))
        g_supportLoc.chop(1);
}

void AppState::setSupportLocator(SupportLocator *locator) { g_supportLocator = locator; }

QString AppState::bundleresources()
{
    if (g_bundleSet)
        return g_bundle;
    g_bundle = resourcesFolder();
    if (!g_bundle.isEmpty() && QFileInfo(g_bundle).isDir()) {
        const QString child = init::tagora == 1                 ? QStringLiteral("supporttagora")
                              : init::editionFlags.schools == 1 ? QStringLiteral("supportSchools")
                                                                : QStringLiteral("support");
        g_bundle = QDir(g_bundle).filePath(child);
    }
    g_bundleSet = true;
    return g_bundle;
}

void AppState::setBundleresources(const QString &path)
{
    g_bundle = path;
    g_bundleSet = !path.isNull();
}
