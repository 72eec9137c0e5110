#include "app/state/runstate.h"
#include "app/App.h"

#include <cstdio>
#include <cstdlib>

namespace init {
int proversion = 0;
int schools = 0;
int tagora = 0;
int thermal = 0;
int possoftware = 0;
bool networkable = false;
int nousers = 0;
int nolocations = 0;
int nobooking = 0;
int nomobile = 0;
bool noshared = false;
QString data1title;
QString data2title;
QString data3title;
QString itemsbase;
QString userbase;
QString locbase;
QString logbase;
QString dispbase;
int numdbs = 0;
int numitems = 0;
int numusers = 0;
int numlocations = 0;
QString prefolder;
int initialsetup = 0;
int userlevel = 0;

namespace {
std::function<void(int)> g_quit;
}

void quitApplication(int code)
{
    if (g_quit) {
        g_quit(code);
        return;
    }
    // A fatal start-up or database failure: nothing more can be done in this run.
    std::fflush(nullptr);
    std::exit(code);
}

void setQuitHandler(std::function<void(int)> handler) { g_quit = std::move(handler); }

void resetRunState()
{
    proversion = schools = tagora = thermal = possoftware = 0;
    networkable = false;
    nousers = nolocations = nobooking = nomobile = 0;
    noshared = false;
    data1title.clear();
    data2title.clear();
    data3title.clear();
    itemsbase.clear();
    userbase.clear();
    locbase.clear();
    logbase.clear();
    dispbase.clear();
    numdbs = numitems = numusers = numlocations = 0;
    prefolder.clear();
    initialsetup = 0;
    userlevel = 0;
    MainMod::productname = QStringLiteral("Halvex");
    datastore::server = 0;
    datastore::startingup = false;
    datastore::host.clear();
    datastore::host2.clear();
    datastore::host3.clear();
    datastore::host4.clear();
    datastore::host5.clear();
    datastore::databasename.clear();
    datastore::dbusername.clear();
    datastore::dbpassword.clear();
    datastore::datalocation.clear();
    datastore::yes = false;
    datastore::dbsctrl = 0;
}
} // namespace init

namespace MainMod {
QString productname = QStringLiteral("Halvex");
}

namespace datastore {
int server = 0;
bool startingup = false;
QString host;
QString host2;
QString host3;
QString host4;
QString host5;
QString databasename;
QString dbusername;
QString dbpassword;
QString datalocation;
bool yes = false;
int dbsctrl = 0;
} // namespace datastore

namespace {
QString g_supportLoc;
}

// The support folder lives here, with the other run-wide values, so that the
// data layer can find it without linking the application object.
QString App::supportLoc() { return g_supportLoc; }
void App::setSupportLoc(const QString &path)
{
    g_supportLoc = path;
    while (g_supportLoc.size() > 1 && g_supportLoc.endsWith(QLatin1Char('/')))
        g_supportLoc.chop(1);
}
