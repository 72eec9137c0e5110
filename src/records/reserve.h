#pragma once
// Reservations: each item has a queue of reservation rows (table
// reservelist of the log database), served first come, first served. The
// first row holds the reservation; the booking transaction lets only that
// user book the item.
//
// Both operations take the user id and the item id of a booking request
// (the booking page's user and item fields) and hand back an outcome; the
// page shows it (mainwin::dbreserve, mainwin::dbcancelreserveitem).
#include <QString>

namespace datastore {

struct BookingRequest;
struct BookingOutcome;
struct RunSettings;
class BookingQuestions;

// Adds the request's user to the item's queue. The date text goes into the
// row's seconds column. When others already wait, asks first with the
// holder's name and the estimated waiting time. Done when the operation ran
// to its end (also when the answer was No; then nothing is written); not
// after "No such User", "No such item", a failed insert (reported by the
// database layer) or "dbreserve exception". Done clears the page.
BookingOutcome reserve(const BookingRequest &request, const QString &datetext, BookingQuestions &questions);

// Removes every reservation of the request's user for its item. Done when
// the delete ran (whether or not any row matched); not after "No such
// User", "No such item", a failed delete or "dbdereserve exception".
BookingOutcome cancelreservation(const BookingRequest &request);

// The clause that puts an item's reservation rows in the order they were
// made (" order by ..."); every reader of a queue appends it to its select.
// Rows carry their creation stamp in the column gen (see
// reservequeuestamp); rows written before stamps existed come first.
QString reservequeueorder();
QString reservequeueorder(const RunSettings &settings);
// Whether the user id of a queue's first row names the user who books:
// as the server holding the rows compares them, so the reservation the
// server found for the id typed is that user's own. Letter case never
// counts; on a database server trailing spaces do not either (an id
// typed "U2 " finds the user U2 there, and is stored so).
bool samereserver(const QString &reserver, const QString &userid, const RunSettings &settings);
// A stamp that sorts after every stamp this run made before: the creation
// moment in milliseconds, zero-padded, kept strictly increasing.
QString reservequeuestamp();

} // namespace datastore
