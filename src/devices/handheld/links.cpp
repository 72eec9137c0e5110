#include "devices/handheld/links.h"

#include "devices/handheld/batches.h"
#include "devices/handheld/keyreplay.h"
#include "devices/handheld/mobilewindow.h"
#include "devices/handheld/readerline.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "prefs/prefslinks.h"
#include "records/booking.h"
#include "state/runstate.h"

namespace handheld {

namespace {

// Until the booking page installs its own: a batch finds no page to
// book through, and books nothing.
class NotInstalledBatchPage : public BatchPage, public wiring::StandIn {
public:
    const char *part() const override { return "the booking page"; }
    void setUser(const QString &) override {}
    QString user() override { return {}; }
    void setItem(const QString &) override {}
    void setDueback(const QString &) override {}
    void setTransaction(const QString &) override {}
    QString toplabel() override { return {}; }
    QString itemstatus() override { return {}; }
    void setItemstatus(const QString &) override {}
    bool lookupitem() override { return false; }
    void clearPricing() override {}
    void setDiscount(const QString &) override {}
    NotFound bookout(bool) override { return {}; }
    bool bookin() override { return false; }
    void endbatch() override {}
    bool pickUser() override { return false; }
    bool optionKey() override { return false; }
    void reportMissing(const QStringList &, const QStringList &) override {}
};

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
        LineSide side;
        side.busy = &m.dataav;
        ReaderLine(m.Serial1(), side).downloadpellory();
    }
};

class ReplayKeys : public mainwin::KeyCodes {
public:
    void initkeycodes() override { handheld::initkeycodes(); }
};

} // namespace

wiring::Slot<BatchPage> &batchpage()
{
    return wiring::slotOf<BatchPage, NotInstalledBatchPage, "handheld::BatchPage">();
}

BatchPage &mainPage() { return batchpage().get(); }

void installReaderLinks()
{
    static WindowBatchMoment moment;
    static MainWindowReaderPort port;
    static ReplayKeys keys;
    datastore::readerbatch().install(&moment);
    init::readerport().install(&port);
    mainwin::keycodes().install(&keys);
}

} // namespace handheld
