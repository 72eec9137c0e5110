#include "devices/handheld/links.h"

#include "devices/handheld/mobilewindow.h"
#include "devices/handheld/readerline.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "state/runstate.h"

namespace handheld {

void openReaderPort()
{
    if (mobilewindow *w = mobilewindow::current()) {
        w->line().downloadpellory();
        return;
    }
    if (!mainwin::exists())
        return;
    mainwin::main &m = mainwin::instance();
    ReaderLine(m.Serial1(), &m.dataav).downloadpellory();
}

} // namespace handheld
