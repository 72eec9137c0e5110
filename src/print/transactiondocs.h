#pragma once
// The documents of a transaction: the shipping receipt, the invoice, the
// address label and the quotation, each a layout of that name in the label
// templates folder, printed on the page printer for one customer and one
// transaction number. The booking page prints them at the end of a
// multi-item transaction, the till when it finishes a sale; both hand the
// customer and the number over as values.
#include <QString>

namespace parselabels {
struct OpenLayout;
}

namespace printrun {

class Dialogs;

// The kinds, as the preferences and the till name them.
enum TransactionDocumentKind { ShippingReceipt = 0, Invoice = 1, AddressLabel = 2, Quotation = 3 };

// Prints the document of that kind (any other kind prints the layout last
// named in transactionDocument()) for the customer id and the transaction
// number, which the layout reads as its custom values ("entry3" and
// "entry2", %custom2% and %custom1%) over the record the page shows now. A
// document that cannot be printed (its layout missing, empty or not text,
// or the print failing) is said once; nothing is thrown. The job's print
// dialog is that of dialogs.
void printTransactionDocument(int kind, const QString &customer, const QString &transaction, Dialogs &dialogs);

// The layout the documents are opened and printed in, kept apart from the
// one the label editor edits: what the last one printed read.
parselabels::OpenLayout &transactionDocument();

// Why a layout file cannot be printed as a document (missing, unreadable,
// empty or holding NUL bytes), or empty when it can.
QString unreadableLayout(const QString &path);

} // namespace printrun
