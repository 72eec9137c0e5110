// A till elsewhere: records one sale of three lines (I1, I2, I3 to U1) on
// the MariaDB databases named with the prefix given, as the till window
// records a finished transaction. It says "recording" before the unit and
// "recorded" or "refused" after it, so a test can kill it part-way.
//
//   hx_tillchild <prefix>
#include "state/appstate.h"
#include "pos/cycle.h"
#include "prefs/prefs.h"
#include "records/booking.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "station/station.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: hx_tillchild <prefix>\n");
        return 2;
    }
    QTemporaryDir support;
    init::resetRunState();
    AppState::setSupportLoc(support.path());
    init::prefolder = support.filePath("Preferences");
    QDir().mkpath(init::prefolder);
    station::useDatabases(1, app.arguments().at(1));
    init::setDefaultPrefs();
    auto &p = init::prefsdictionary;
    p.setValue("bookingmode", 8);
    p.setValue("initialbooking", "OUT");
    p.setValue("duedatequantity", "Do not evaluate");
    p.setValue("multiitem", false);
    p.setValue("confirmbooking", false);
    p.setValue("limititems", 0);
    p.setValue("createitems", false);
    init::prefsdictionary.setValue("dispnumpre", "K");
    init::prefsdictionary.setValue("dispnumbody", "1");
    init::data1title = "item";
    init::data2title = "user";

    pos::Sale sale;
    sale.customer = "U1";
    sale.due = "2026-03-17";
    sale.card = "7.50";
    sale.cash = "0.00";
    for (const char *code : {"I1", "I2", "I3"}) {
        pos::Line l;
        l.code = code;
        l.quantity = "1";
        l.charged = "1";
        l.price = "2.50";
        sale.lines << l;
    }
    std::printf("recording\n");
    std::fflush(stdout);
    const pos::SaleOutcome out = pos::recordSale(sale);
    std::printf(out.done ? "recorded\n" : "refused\n");
    datastore::releaseheldbooking();
    return out.done ? 0 : 1;
}
