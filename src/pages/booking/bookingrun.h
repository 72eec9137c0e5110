#pragma once
// The booking page's side of a booking: the request read from the page's
// controls, the operator asked through the UI service, and the outcome shown
// on the page (its messages in the order they arose, the page's fields, the
// user's record and lists read again, the focus, the confirmation).
#include "records/booking.h"

class QWidget;

namespace bookingpage {
class Page;
}

namespace mainwin {

// Asks the booking's questions through the UI service, the question window
// modal within the page's window.
class AskTheOperator : public datastore::BookingQuestions {
public:
    explicit AskTheOperator(QWidget &window) : m_window(window) {}
    bool ask(const QString &question, const QString &title) override;

private:
    QWidget &m_window;
};

// The booking the page's controls describe. where: -1 a handheld batch, 0
// the booking page, in booking mode 8 the row of the point-of-sale list. An
// empty item id takes the page's item field.
datastore::BookingRequest pageBookingRequest(bookingpage::Page &page, int where, const QString &itemid = {});

// Shows what a booking handed back on the page.
void showBookingOutcome(bookingpage::Page &page, const datastore::BookingOutcome &outcome);

// The page's book-out, book-in and book-all-in: the request from the page,
// the questions to the operator, the outcome shown. True when the booking
// was made (book all in: the last one). Those without a page take the main
// window's (bookingpage::current()).
bool dbbookout(bookingpage::Page &page, int where, const QString &itemid, bool extendUnasked = false);
bool dbbookout(int where, const QString &itemid, bool extendUnasked = false);
// A due date typed that reads as no date at all (31/02/2027, a word):
// booked, the loan would fall due at this very moment, overdue and fined
// before the user has left the desk. The page's own book-outs refuse it
// (said, the page kept as typed, the focus in the due date), as an
// unreadable reservation date is refused. An empty field and the
// set-location mode's own marker are no typed date.
bool dueDateUnreadable(const bookingpage::Page &page);
void refuseDueDate(bookingpage::Page &page);
// The page's book-out, its outcome handed back once shown; an unreadable
// due date (where 0 and up) is refused before anything is booked.
datastore::BookingOutcome pageBookOut(bookingpage::Page &page, int where, const QString &itemid, bool extendUnasked);
bool dbbookin(bookingpage::Page &page, int where, const QString &itemid);
bool dbbookin(int where, const QString &itemid);
bool dbbookallin(bookingpage::Page &page, const QString &userid);

// The page's reservation, its cancellation and the location move (the
// location id in the user field): the request from the page, the outcome
// shown. True when the operation ran to its end.
bool dbreserve(bookingpage::Page &page, const QString &datetext);
bool dbreserve(const QString &datetext);
bool dbcancelreserveitem(bookingpage::Page &page);
bool dbcancelreserveitem();
bool dbchangelocation(bookingpage::Page &page);
bool dbchangelocation();

// Books out once more, through the page's book-out, every item the user
// holds, so that each loan runs from now again; the book-out's question
// whether to extend is answered Yes for the run. The page's user field names
// the user of the book-outs. The answer of the last book-out, False when none
// ran. (The page's "+++1".)
bool dbextendall(bookingpage::Page &page, const QString &userId);
bool dbextendall(const QString &userId);

} // namespace mainwin

namespace MainMod {

// The booking page's user look-up: the user id typed or scanned on the page
// (mode 0) or the customer id of the till given (mode 1, which then shows
// the customer's address; no till: no customer) becomes the
// user's name on the page, the user's point-of-sale settings, picture and
// current items, and a warning when the user holds overdue items.
//
// False when no user has the id, when the users database cannot be opened
// (the database layer has said why; the booking must not go on), or when an
// error interrupted the look-up. True when the user was found (overdue items
// or not), or when the look-up did not run: another look-up was running (the
// running flag is cleared) or, in mode 0, the user field is empty.
bool lookupuser(bookingpage::Page &page, int mode, datastore::PointOfSale *till = nullptr);
bool lookupuser(int mode, datastore::PointOfSale *till = nullptr);

// The booking page's item look-up: an item id scanned, typed or picked
// becomes the item's record on the page (description, comment, status
// line, action button, stock availability, quantity panel, due-back date,
// overdue note and picture), and the price, discount and tax of its next
// booking are kept in the page's pricing for its booking request
// (the look-up starts from the discount already there).
//
// Mode 0 is the booking page; any other mode reads the same and sets the
// three price values but writes only the outputs every mode writes (the
// comment, the ticket verdict, the quantity field in stock control) and
// shows no message. An empty id takes the text of the item field. True when
// the item was found and shown, or when there was nothing to do (no id, or
// a look-up already running, which clears the running flag); False when no
// item has the id, when its discount would make the tax negative (mode 0
// says so), or when the look-up failed; failed, when given, tells that last
// case apart (the look-up could not be made, which was said).
bool lookupitem(bookingpage::Page &page, int mode, const QString &itemId, bool *failed = nullptr);
bool lookupitem(int mode, const QString &itemId);

// The due-back date the booking page proposes for a loan made now (the
// loan period from now, moved off the days the loan options keep free),
// written into its due-back field and kept as the page's proposal.
void proposeDueDate(bookingpage::Page &page);

} // namespace MainMod
