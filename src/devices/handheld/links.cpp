#include "devices/handheld/links.h"

#include "devices/handheld/batches.h"
#include "devices/handheld/mobilewindow.h"
#include "devices/handheld/readerline.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "prefs/prefslinks.h"
#include "records/booking.h"
#include "state/runstate.h"

namespace handheld {

namespace {

// The booking engine reads the moment of the scan being booked.
class WindowBatchMoment : public datastore::ReaderBatch {
public:
    QString gbdate() override { return mobilewindow::current() ? mobilewindow::current()->gbdate : QString(); }
    QString gbtime() override { return mobilewindow::current() ? mobilewindow::current()->gbtime : QString(); }
};

// The preferences open the portable reader's port on the main window's line.
class MainWindowReaderPort : public init::ReaderPort {
public:
    void downloadpellory() override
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
};

} // namespace

void installReaderLinks()
{
    static WindowBatchMoment moment;
    static MainWindowReaderPort port;
    datastore::readerbatch().install(&moment);
    init::readerport().install(&port);
}

} // namespace handheld
