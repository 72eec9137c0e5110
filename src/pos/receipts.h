#pragma once
// What the till prints on its receipt printer: the customer receipt, the
// shop copy ("Mercatto Copy") and the refund receipt of a recorded
// transaction, the end-of-day report of the day's and the week's takings,
// and the till roll's lines. Each printout is one job (escpos.h) built in
// the job file "printfile.tmp" and handed whole to the CUPS queue the
// preference "posprinter" names (lpr -l, one argument each, its exit status
// read). With "Not Connected" or no queue the job is built and kept, not
// sent. A delivery that fails asks "Sending to printer failed check cables
// and power and try again?": Yes sends again, No gives up quietly.
//
// The job file lies in a folder of this run that only the user can write,
// so no one else can plant a link under its fixed name.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "pos/cycle.h"
#include "pos/escpos.h"
#include "state/money.h"

namespace pos {

// What a receipt reads of the till at the moment it prints.
struct ReceiptValues {
    Mode mode = Mode::Sales;
    struct Item {
        QString quantity, description, linePrice;
    };
    QList<Item> items;
    QString goods, vat, total;  // the list's net, VAT and gross totals
    QString cash, card;         // as recorded ("-" in front for a refund)
    QString operatorLabel;      // "Operator: Ann"
    QString transactionLabel;   // "Transaction ID: 1042"
    QDateTime at;               // when the date line is read
};

// The receipt's job; kind empty (or blanks) the customer receipt, anything
// else the shop copy.
QByteArray receiptJob(const ReceiptValues &values, const QString &kind, const escpos::Tail &tail);

// The takings of one period: refunds and sales (cash and card together),
// and the cash and card of every row; a statement that gave no result
// leaves its lines out of the report.
struct PeriodTakings {
    std::optional<Money> refunds, sales;
    std::optional<Money> cash, card;
};
struct DayReport {
    PeriodTakings day, week;
    QDateTime at;
};
// The six statements on the log database for the day of at and its ISO
// week (rows of the same week number in other years are not counted);
// nothing when the database cannot be opened.
std::optional<DayReport> readDayReport(const QDateTime &at);
QByteArray endOfDayJob(const DayReport &report, const escpos::Tail &tail);

// The job file's path: "printfile.tmp" in the run's own folder; empty when
// no such folder can be made.
QString jobFilePath();
// The preference "posprinter" as the queue to print on; empty for "Not
// Connected" or none.
QString receiptQueue();

// Hands a job file to the receipt printer's queue. A file that cannot be
// read says "Couldn't open job file " and its name. True once the queue has
// taken the whole job; false when it was not sent (no queue, or No to the
// retry question). A stopped queue that took the job is said to hold it
// (unless tellStopped is false: the shop copy after its receipt).
bool directposprinter(const QString &path, const QString &printer, bool tellStopped = true);

// A receipt whose texts hold characters the printer's table has none for
// says so (once, with the customer receipt; the report for its header),
// when there is a printer to print on.
//
// Writes a job to the job file and hands it over; a job file that cannot be
// written is said once (nothing is sent). True once delivered.
bool printjob(const QByteArray &job, bool tellStopped = true);

// The receipt of the till's values (nothing in Goods In); true once printed.
bool printreceipt(const ReceiptValues &values, const QString &kind);
// The end-of-day report (nothing in Goods In); true once printed.
bool printendofday(Mode mode, const QDateTime &at);
// Whether the log database holds quote lines of the transaction number
// (printcurrentscreen finishes a quick quote only then); nothing when the
// log database cannot be opened (its opening has said why). A failed query
// counts as no lines.
std::optional<bool> quoteStored(const QString &dispnum);

// One line of the till roll as one raw job of its own: the U.S. set and the
// receipts' character table chosen, then the text, ending in its LF.
bool Print_Port(const QString &text);

} // namespace pos
