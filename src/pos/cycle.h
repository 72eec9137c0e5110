#pragma once
// One till transaction from its lines to its record. A sale is one booking
// unit: before the tender every line is booked in a unit that is rolled
// back, so whatever the booking engine refuses is said before any money is
// taken, and no transaction is held open while a window waits; after the
// tender one unit books every line again and inserts the payment row of
// transdata, and only then is anything printed. A refusal or a failure rolls
// all of it back: nothing is recorded and the till keeps its page and its
// number.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "pos/lines.h"

namespace pos {

enum class Mode { Sales, Refund, QuickQuote, GoodsIn };
// The till's title in each mode.
QString modeTitle(Mode mode);
// The mode the booking command opens the till in: "Book Out" Sales,
// "Refund" Refund, "Quick Quote" Quick Quote, anything else Goods In.
Mode modeForCommand(const QString &command);
// Refund and Goods In book the lines in, the others out.
bool booksIn(Mode mode);
// Sales and Refund take a tender.
bool takesTender(Mode mode);

struct Sale {
    Mode mode = Mode::Sales;
    QList<Line> lines;
    QString customer;   // the customer id ("0": no customer record)
    QString due;        // the due date text, for lines booked out
    QString buyer, contact, jobRef, jobNum;
    QString operatorName;
    QString card, cash;  // the tender, "0.00" each
    QDateTime moment;    // when the finish began
};

struct SaleOutcome {
    bool done = false;
    // What the operator is told, in order.
    QStringList messages;
    // The transaction number the sale was booked under.
    QString dispnum;
};

// The checks before the tender: the customer (needed when lines go out,
// and known when given), the due date of lines booked out, amounts that fit
// their columns, then every line booked in one unit that is rolled back.
SaleOutcome checkSale(const Sale &sale);
// Books every line and inserts the payment row (none for Goods In) in one
// unit that is committed, or rolled back whole.
SaleOutcome recordSale(const Sale &sale);

// The transaction number: "dispnumpre" followed by "dispnumbody".
QString transactionNumber();
// The counter that follows a counter text: its leading whole number plus 1
// ("000009" gives "10", "12abc" "13", none "1"); nothing when the number
// does not fit in 64 bits.
std::optional<QString> nextTransactionCounter(const QString &body);
// Advances "dispnumbody" and saves the preferences at once; false when the
// counter cannot be advanced.
bool advanceTransactionCounter();

// The date, time and week texts of a payment row ("2026-03-10", "15:00",
// "11"): the row writer and the end-of-day report's selections both take
// them from here, so a row is always found by the texts it was written with.
struct Stamp {
    QString date, time, week;
};
Stamp stampOf(const QDateTime &at);
// The date texts of the seven days, Monday to Sunday, of the ISO week that
// holds day.
QStringList weekDates(const QDate &day);

// A tender amount in the form the payment row keeps; false when longer
// than the row's ten characters.
bool fitsAmountColumn(const QString &amount);

} // namespace pos
