#include "records/mainscreen.h"

#include <stdexcept>

namespace datastore {

namespace {

// The record layer cannot build the window itself: a procedure that needs it
// before the host is installed is a start-up that forgot the join.
class NoMainScreen : public MainScreenHost {
public:
    MainScreen &screen() override
    {
        throw std::logic_error("datastore::MainScreenHost: the main window's host is not installed");
    }
    MainScreen *existingScreen() override { return nullptr; }
};

} // namespace

wiring::Slot<MainScreenHost> &mainscreenhost()
{
    return wiring::slotOf<MainScreenHost, NoMainScreen, "datastore::MainScreenHost">();
}

MainScreen &mainScreen() { return mainscreenhost()->screen(); }

MainScreen *mainScreenIfBuilt() { return mainscreenhost()->existingScreen(); }

} // namespace datastore
