#pragma once
// The item look-up: an item id becomes the item's record (its fields, status,
// stock, due date and picture), and the pricing of its next booking. The
// booking page fills its fields from it (MainMod::lookupitem,
// pages/booking/bookingrun.h).
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <optional>

namespace datastore {
struct RunSettings;
}

namespace itemlookup {

// An item's record as the booking page shows it.
struct ItemRecord {
    bool found = false;
    // The fields the page shows: itemfield1 to 5, 7, 9, 29, 31, 32 and 36,
    // and the due moment of the loan, itemfield17.
    QHash<int, QString> fields;
    QString field(int n) const { return fields.value(n); }
    QString status;  // itemfield7
    QString stock;   // itemfield29, as stored
    QString due;     // itemfield9, as stored
    // With the picture asked for: the stored picture, or pictureFailed when
    // it could not be read.
    QImage picture;
    bool pictureFailed = false;
};
// Reads the item with that id (found false when none has it); throws when
// the items database cannot be opened or refuses the look-up, and when the
// record cannot be read: a failure is never "no such item".
ItemRecord find(const QString &id, bool withPicture = false);
// The same with the settings the caller was handed (the connection, the
// databases' names).
ItemRecord find(const QString &id, bool withPicture, const datastore::RunSettings &settings);

// The item's stored status (itemfield7), read as the booking engine reads
// (on a server through the connection its bookings keep); empty when no item
// has the id. Throws as find does.
QString storedStatus(const QString &id);
QString storedStatus(const QString &id, const datastore::RunSettings &settings);

// The due date of the user's own loan of the item (a current loan's due
// day, as the loan row keeps it); none when the user holds no units of it.
// Throws when the loans cannot be read.
std::optional<QString> loanDue(const QString &itemId, const QString &userId, const datastore::RunSettings &settings);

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
// The day a loan is due back, from its due date (itemfield9) and its due
// moment (itemfield17, a seconds count), as the booking page shows it:
// the stored date when it reads so; a date in another form (an import's
// dotted or worded one) the day of its moment; without a moment, the day
// the text names in any form the program reads a date. Nothing when
// neither says a day.
std::optional<QDate> dueday(const QString &dueField, const QString &dueMoment);

} // namespace itemlookup
