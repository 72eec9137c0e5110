#include "devices/handheld/links.h"

#include "devices/handheld/batches.h"
#include "devices/handheld/mobilewindow.h"
#include "devices/handheld/readerline.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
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

} // namespace

void installReaderLinks()
{
    static WindowBatchMoment moment;
    datastore::readerbatch().install(&moment);
}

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
