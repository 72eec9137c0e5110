#pragma once
// The booking page of the main window: its set-up for the booking mode, the
// reset between bookings, the user, item, due-back and quantity fields, the
// booking run, the end of a multi-item transaction with its documents, the
// painted panels and the browse arrows of a multi-pick.
//
// The page's handlers are registered on the window by name
// (installBookingPage); what the page asks of windows built elsewhere (the
// record picker, the point of sale, the component list, the page printer)
// goes through the interfaces below.
#include "pos/cycle.h"
#include "state/wiring.h"

#include <QString>
#include <optional>

class QPainter;
class QSize;

namespace parselabels {
struct OpenLayout;
}

namespace mainwin {

class main;

// Registers the page's handlers on the window, and raises the page's
// events from controls that are still bare catalogue controls.
void installBookingPage(main &w);

// Installs the page behind what the areas below it reach of it: the
// handheld batches' page, the record picker's hand-back, the till's
// documents and the booking engine's page reset.
void installBookingLinks();

// Arranges the page for the booking mode (or opens a new user or item when
// there are none yet).
void bookingsetup();
// Clears the page for the next booking; keeps the user in a multi-item
// transaction and advances the transaction number otherwise.
void resetbookingscreen();
// Checks the two ids and runs the booking the action, the status and the
// quantity panel call for.
void processbookinout();
// Ends a multi-item transaction: its documents, the page cleared, the next
// transaction number.
void multiitemmodeendbatch();
// Prints a transaction document: 0 "Shipping Receipt", 1 "Invoice",
// 2 "Address Label", 3 "Quotation"; any other type the layout last named.
void shippinglabel(int type);
// The layout the page opens and prints its transaction documents in, kept
// apart from the one the label editor edits: what the last one printed read.
parselabels::OpenLayout &transactionDocument();

// The page and the till share one transaction counter and its step.
using pos::nextTransactionCounter;
// Advances "dispnumbody" and shows the number in transactionid. False (and
// a message) when the counter cannot be advanced.
bool advanceTransactionNumber();

// True in a multi-item transaction: "multiitem", or booking mode 7, 13 or 14.
bool multiItemMode();

// The lines of the instruction panel and their baselines, as painted.
struct PanelLine {
    int baseline;
    QString text;
};
QList<PanelLine> instructionLines(const QString &action, bool dueShown, int bookingMode);

} // namespace mainwin
