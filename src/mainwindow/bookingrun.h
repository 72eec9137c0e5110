#pragma once
// The booking page's side of a booking: the request read from the page's
// controls, the operator asked through the UI service, and the outcome shown
// on the page (its messages in the order they arose, the page's fields, the
// user's record and lists read again, the focus, the confirmation).
#include "records/booking.h"

namespace mainwin {

// Asks the booking's questions through the UI service (the answer is also
// kept in datastore::yes, as every Yes/No question of the program does).
class AskTheOperator : public datastore::BookingQuestions {
public:
    bool ask(const QString &question, const QString &title) override;
};

// The booking the page's controls describe. where: -1 a handheld batch, 0
// the booking page, in booking mode 8 the row of the point-of-sale list. An
// empty item id takes the page's item field.
datastore::BookingRequest pageBookingRequest(int where, const QString &itemid = {});

// Shows what a booking handed back on the page.
void showBookingOutcome(const datastore::BookingOutcome &outcome);

// The page's book-out, book-in and book-all-in: the request from the page,
// the questions to the operator, the outcome shown. True when the booking
// was made (book all in: the last one).
bool dbbookout(int where, const QString &itemid);
bool dbbookin(int where, const QString &itemid);
bool dbbookallin(const QString &userid);

} // namespace mainwin
