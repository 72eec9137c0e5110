#pragma once
// The booking page of the main window: its set-up for the booking mode, the
// reset between bookings, the user, item, due-back and quantity fields, the
// booking run, the end of a multi-item transaction with its documents, the
// painted panels and the browse arrows of a multi-pick.
//
// The main window builds the page's controls from its table and hosts the
// page; the page (bookingpage::Page, made for each window by
// installBookingPage) holds them typed and connects them to its handlers.
#include "pos/cycle.h"
#include "print/transactiondocs.h"
#include "records/bookingmode.h"
#include "state/wiring.h"

#include <QObject>
#include <QString>
#include <optional>

class ButtonBox;
class CalBlock;
class Canvas;
class QPainter;
class QSize;

namespace kinds {
class PopupArrow;
class TextField;
}

namespace parselabels {
struct OpenLayout;
}
namespace handheld {
class BatchPage;
}
namespace pickers {
class BookingLookups;
}

namespace mainwin {

class main;

// Makes the window's booking page (a child of the window).
void installBookingPage(main &w);

// The page as the handheld batches drive it, handed to the import window
// by whoever opens it (pages/booking/links.cpp).
handheld::BatchPage &batchPage();
// The page's look-ups and location move, handed to the record picker and
// the till by the page and the other pages that open them.
pickers::BookingLookups &pageLookups();

// Arranges the page for the booking mode (or opens a new user or item when
// there are none yet).
void bookingsetup();
// Clears the page for the next booking; keeps the user in a multi-item
// transaction and advances the transaction number otherwise.
void resetbookingscreen();
// Checks the two ids and runs the booking the action, the status and the
// quantity panel call for.
void processbookinout();
// The same, its book-outs extending an item already out without asking.
void processbookinout(bool extendUnasked);
// Ends a multi-item transaction: its documents, the page cleared, the next
// transaction number.
void multiitemmodeendbatch();
// Prints a transaction document: 0 "Shipping Receipt", 1 "Invoice",
// 2 "Address Label", 3 "Quotation"; any other type the layout last named.
void shippinglabel(int type);
// The layout the transaction documents are printed in
// (print/transactiondocs.h).
using printrun::transactionDocument;

// The page and the till share one transaction counter and its step.
using pos::nextTransactionCounter;
// Advances "dispnumbody" and shows the number in transactionid. False (and
// a message) when the counter cannot be advanced.
bool advanceTransactionNumber();

// True in a multi-item transaction: "multiitem", or the booking modes with
// serial numbers, the batch location manager and the ticket match.
bool multiItemMode();

// The lines of the instruction panel and their baselines, as painted.
struct PanelLine {
    int baseline;
    QString text;
};
QList<PanelLine> instructionLines(const QString &action, bool dueShown, datastore::BookingMode bookingMode);

} // namespace mainwin

namespace bookingpage {

// The booking page over the window that hosts it: its controls, named as
// the window's table names them (null where an edition lacks one), each
// connected to the page's handler of its event.
class Page : public QObject {
    Q_OBJECT
public:
    explicit Page(mainwin::main &w);
    // The page of a window, or nullptr before installBookingPage.
    static Page *of(const mainwin::main &w);

    mainwin::main &window;
    kinds::TextField *const itemid;
    kinds::TextField *const userid;
    kinds::TextField *const dueback;
    kinds::TextField *const BookQuantity;
    // "Book In/Out", "Change User", "Clear Screen".
    ButtonBox *const BookingBox;
    ButtonBox *const BookingBox1;
    ButtonBox *const BookingBox2;
    // The look-up buttons beside the user and item fields, the calendar's.
    ButtonBox *const Canvas3;
    ButtonBox *const Canvas14;
    ButtonBox *const Canvas15;
    // The instruction panel (1) and the strip along the foot (0).
    Canvas *const Canvas10[2];
    // The user's and the item's picture wells, the booking frame.
    Canvas *const Canvas13;
    Canvas *const Canvas17;
    Canvas *const Canvas18;
    // The browse arrows of a multi-pick.
    kinds::PopupArrow *const recordBrowseNext;
    kinds::PopupArrow *const recordBrowsePrev;

    // A book-out reached its stock check since the multi-item transaction
    // last ended: focusing the user field or the user picker ends it first.
    bool batchOpen = false;
};

} // namespace bookingpage
