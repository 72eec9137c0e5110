#pragma once
// The booking modes of the "bookingmode" preference. The stored number is
// the row of the settings window's booking mode menu; the ticketing
// edition's one mode, "Ticket Match", is stored as 14.
#include "state/dictionary.h"
#include "state/runstate.h"

namespace datastore {

enum class BookingMode : int {
    BookInOut = 0,                  // "Book In/Out"
    DespatchBookInOut = 1,          // "Despatch Book In/Out"
    TimeKeeperNoBookIn = 2,         // "Time Keeper (No Book In)"
    TimeKeeperBookInOut = 3,        // "Time Keeper (Book In/Out)"
    SeparateBookInOut = 4,          // "Seperate Book In/Out"
    DespatchSeparateBookInOut = 5,  // "Despatch Seperate Book In/Out"
    LocationManager = 6,            // "Location Manager (No Book In)"
    DespatchWithSerialNumbers = 7,  // "Despatch with Serial Numbers Seperate Book In/Out"
    DespatchSalesManager = 8,       // "Despatch Sales Manager"
    OperationManager = 9,           // "Operation Manager (Record and Time)"
    ProcessManager = 10,            // "Process Manager (Record Stage and Time)"
    SingleScan = 11,                // "Single Scan Seperate Book In/Out"
    AttendanceManager = 12,         // "Attendance Manager (No Book In)"
    BatchLocationManager = 13,      // "Batch Location Manager"
    TicketMatch = 14,               // the ticketing edition's "Ticket Match"
};

// The mode the preferences hold now.
inline BookingMode bookingMode(const Dictionary &prefs)
{
    return BookingMode(prefs.Lookup(QStringLiteral("bookingmode"), 0).toInt());
}
inline BookingMode bookingMode() { return bookingMode(init::prefsdictionary); }

// The time keepers book no user: the user field holds "**TIME".
inline bool timeKeeper(BookingMode m)
{
    return m == BookingMode::TimeKeeperNoBookIn || m == BookingMode::TimeKeeperBookInOut;
}

} // namespace datastore
