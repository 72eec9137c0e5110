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
class Label;
class Listbox;
class PagePanel;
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
namespace bookingpage {
class Page;
// Adds the page to the main window: its table, and the page made with its
// controls on each window built (installBookingPage).
void link();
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
// After the settings are stored: the page shows the transaction number now
// stored, and a booking page showing one of the booking actions is arranged
// again for the booking mode now stored, the user it keeps listed again.
void bookingModeStored();
// The entry points below without a page take the main window's
// (bookingpage::current()).
// Clears the page for the next booking; keeps the user in a multi-item
// transaction and advances the transaction number otherwise.
void resetbookingscreen(bookingpage::Page &page);
void resetbookingscreen();
// Checks the two ids and runs the booking the action, the status and the
// quantity panel call for.
void processbookinout();
// The same, its book-outs extending an item already out without asking.
void processbookinout(bookingpage::Page &page, bool extendUnasked);
void processbookinout(bool extendUnasked);
// Ends a multi-item transaction: its documents, the page cleared, the next
// transaction number.
void multiitemmodeendbatch(bookingpage::Page &page);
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
bool advanceTransactionNumber(bookingpage::Page &page);
bool advanceTransactionNumber();

// The page's look-up of an item (an empty id: the one typed in itemid), as
// MainMod::lookupitem in mode 0; on the Reserve page the reserve date typed
// stays in dueback.
bool lookupitemForPage(bookingpage::Page &page, const QString &id);

// True in a multi-item transaction: "multiitem", or the booking modes with
// serial numbers, the batch location manager and the ticket match.
bool multiItemMode(const bookingpage::Page &page);

// The lines of the instruction panel and their baselines, as painted.
struct PanelLine {
    int baseline;
    QString text;
};
QList<PanelLine> instructionLines(const init::RecordTitles &titles, const QString &action, bool dueShown,
                                  datastore::BookingMode bookingMode);

} // namespace mainwin

namespace bookingpage {

// The booking page over the window that hosts it: its controls, named as
// the window's table names them (null where an edition lacks one), found
// once when the page is made, each connected to the page's handler of its
// event. The page's handlers reach the controls through these members, not
// through the window's accessors, which look a control up by name on every
// call.
class Page : public QObject {
    Q_OBJECT
public:
    // connected: the controls' events run the page's handlers. A window
    // whose application installs no handlers (the record layer's tests)
    // gets an unconnected page the first time a public entry point of the
    // page is called (current()). settings: what its bookings read (the
    // connection, the databases' names, the preferences, the record words,
    // the user's level: whether the database is read only for them), the
    // run's own unless a caller hands the page others.
    explicit Page(mainwin::main &w, bool connected = true,
                  datastore::RunSettings &settings = datastore::runSettings());
    // The window's page panel shows this page at this value.
    static constexpr int PanelValue = 1;
    // The page of a window, or nullptr before installBookingPage.
    static Page *of(const mainwin::main &w);

    mainwin::main &window;
    // Handed to the page when it is made; the requests the page builds
    // carry it to the booking engine.
    datastore::RunSettings &settings;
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
    // The browse arrows of a multi-pick and the place they show.
    kinds::PopupArrow *const recordBrowseNext;
    kinds::PopupArrow *const recordBrowsePrev;
    kinds::Label *const recordBrowseLbl;
    // The window's heading (its text names the page's action) and the
    // window's page panel (PanelValue is this page).
    kinds::Label *const Toplabel;
    kinds::PagePanel *const TabPanel1;
    // The due-back group and the quantity panel.
    Canvas *const due;
    Canvas *const bookquancan;
    kinds::Label *const transactionid;
    kinds::Label *const ItemStatus;
    kinds::Label *const StaticText18;
    kinds::Label *const comment;
    kinds::Label *const comment1;
    // The user's current items.
    kinds::Listbox *const ListBox9;
    // The user whose current items ListBox9 lists; empty when it lists
    // none.
    QString listedUser;
    // The captions of the user, item, quantity and due-back fields.
    kinds::Label *const ScreenText[4];
    // The members of the summary labels the page writes (0, the user's
    // name; 2; 3, the item's description; 4; 12, the user's details). The
    // set's other members belong to other pages and stay null here.
    kinds::Label *copycat[13] = {};

    // The price, discount and tax the item look-up worked out for the item
    // shown, which that item's booking carries; a handheld batch puts its
    // discount in before each look-up.
    struct ShownPricing {
        QString price, discount, tax;
        void clear();
    } pricing;

    // A book-out reached its stock check since the multi-item transaction
    // last ended: focusing the user field or the user picker ends it first.
    bool batchOpen = false;

    // The due-back text the last item look-up wrote: the date it proposed
    // for the loan, or the due date of the loan it found. A key typed into
    // the user or item field changes what it was written for.
    QString lookedUpDue;

    // The due-back text the operator last picked from the calendar or typed
    // into the field, until the page is reset for the next booking. An item
    // entered after it is lent until that day, not the one its look-up
    // would propose.
    QString chosenDue;

    // Set while a handheld batch runs its item look-up through the page: the
    // batch books each scan in or out by the status line that look-up
    // leaves, whatever screen the page shows.
    bool batchLookup = false;

private:
    // The window's page panel changed its page: entering this page empties
    // the last booking's fields, item block and pricing and shows the next
    // transaction number. Showing the page again is no entry.
    void pageChanged();
    int shownPage = -1;
};

// The main window's booking page: the one installBookingPage made, else
// (no handlers installed) an unconnected one made now. Makes the window
// and the page's controls when needed.
Page &current();

// A booking made outside the page (a peer's, through the web share): the
// current items of the user the page shows are listed again, so that the
// list is what that user holds now. Nothing happens when the page lists
// nobody's, or no longer shows the user it listed.
void relistUserItems();
// The same for the item of that id: when the page shows it looked up, its
// status line, button, availability and due date are looked up again, so
// that the operator does not book by what the item was. A due date the
// operator typed stays. The look-up runs once the peer has its answer.
void rereadItem(const QString &id);

} // namespace bookingpage
