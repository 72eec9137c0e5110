#pragma once
// What the handheld readers answer for the areas below them, installed at
// start-up (app::linkParts): the import window's batch moment for the
// booking engine, the portable reader's port for the preferences, the key
// table for the main window's opening. And what they reach above them: the
// end of the booking page's multi-item transaction.
#include "state/wiring.h"

namespace handheld {

// main.multiitemmodeendbatch, which lives with the booking page's commands.
class TransactionEnd {
public:
    virtual ~TransactionEnd() = default;
    virtual void multiitemmodeendbatch() = 0;
};
wiring::Slot<TransactionEnd> &transactionend();

// Installs the handheld readers behind datastore::readerbatch(),
// init::readerport() and mainwin::keycodes().
void installReaderLinks();

} // namespace handheld
