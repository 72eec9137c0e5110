#pragma once
// The booking page's item lookup: an item id scanned, typed or picked becomes
// the item's record on the page (description, comment, status line, action
// button, stock availability, quantity panel, due-back date, overdue note and
// picture), and the price, discount and tax of its next booking are left in
// init::gprice, init::gdiscount and init::gtax for the booking front ends.
#include <QDateTime>
#include <QString>
#include <optional>

namespace MainMod {

// Mode 0 is the booking page; any other mode reads the same and sets the
// three price values but writes only the outputs every mode writes (the
// comment, the ticket verdict, the quantity field in stock control) and
// shows no message. An empty id takes the text of main.itemid. True when
// the item was found and shown, or when there was nothing to do (no id, or
// a lookup already running, which clears the running flag); False when no
// item has the id, when its discount would make the tax negative (mode 0
// says so), or when the lookup failed.
bool lookupitem(int mode, const QString &itemId);

} // namespace MainMod

namespace itemlookup {

// The price, discount and tax of an item's next booking.
struct Pricing {
    QString price;    // the part of itemfield31 before its first "-", as stored
    QString discount; // an amount, two decimals
    QString tax;      // an amount, two decimals
    double taxAmount = 0;
};
// itemfield31 and itemfield32 of the item, the preference "vatrate". While
// the handheld reader window is open (handheld true) the incoming batch
// discount percentage replaces the item's own discount.
Pricing pricing(const QString &priceField, const QString &taxField, const QString &vatrate, bool handheld,
                const QString &incomingDiscount);

// The due moment proposed for a new loan from now: the loan period ("14"
// days, "4h" hours, "90m" minutes) and, when weekendRule is set, the
// preference "loanoptions" (0 all dates, 1 weekends excluded, 2 Saturdays,
// 3 Sundays). timed is set when the period is in hours or minutes.
QDateTime proposeddue(const QDateTime &now, const QString &loanperiod, int loanoptions, bool weekendRule,
                      bool *timed = nullptr);
// The due-back field's text of that moment: the system's short date, and
// for a timed period "-" and the short time.
QString duebacktext(const QDateTime &due, bool timed);
// A stored due date (itemfield9): the SQL date form, or the system's date
// form when it holds "/". Nothing when it is not a date.
std::optional<QDate> storeddue(const QString &text);

} // namespace itemlookup
