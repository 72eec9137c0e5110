#pragma once
// An item's stored status, and the book-in and book-out requests that come
// from the web share. The requests answer True or False and put the reason
// of a refusal into the result text; they never open a window: whatever the
// booking would show in a message box during a request becomes the result
// text instead, and a question is answered No.
//
// They are reached only through the web share's server, which admits the
// sender; here they check the user and the item and hand the booking to
// the booking transaction (datastore::bookinout).
#include <QString>

namespace startpages {

// The item's itemfield7, or the empty text when no item has the id.
QString GetItemStatus(const QString &itemId);

// What a request's checks found before its booking, for a caller that tries
// the booking again when its database file was held: its look-ups are made
// once, when the request first came, and a booking tried again makes only
// its own checks, inside its transaction, as one that had waited for the
// file would have.
struct WebChecks {
    bool done = false;
    QString name;  // the user's, for the rows
    QString due;   // the due-back text the booking is made with
    QString dispnum;
};

// Books the item in from the user. Refused: a blank user id, an unknown
// user or item, an item that is already in ("IN" or "NEW"), or a refusal of
// the booking transaction. An item held by another user is booked in under
// the requesting id and the holder's loan is closed. The due-back text is
// not used. On success the result text carries what the booking noted for
// the operator (the item reserved by another user, which the desk's booking
// page shows too), and is left alone when it noted nothing.
bool webdbbookin(const QString &userId, const QString &itemId, const QString &dueback, QString &result,
                 WebChecks *checks = nullptr);

// Books one unit of the item out to the user, due back on the due-back
// text. Refused: a blank user id, an unknown user or item, an item that is
// out with no units left unless extend is set (then its loan is booked out
// again, which extends it), or a refusal of the booking transaction.
bool webdbbookout(const QString &userId, const QString &itemId, const QString &dueback, QString &result,
                  bool extend = false, WebChecks *checks = nullptr);

} // namespace startpages
