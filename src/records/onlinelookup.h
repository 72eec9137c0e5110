#pragma once
// The online product lookup: an item's ISBN, EAN or UPC code sent to the
// product-data service ("ama.php" under the base address in the hidden
// preference "lookupbase"), its reply taken apart into item fields and a
// cover, and those applied to the item page's boxes or to the item's row.
//
// Fetching and parsing are kept apart from applying, so a caller that writes
// rows (an import) can use the first two on their own. Everything runs on
// the event-loop thread: a request waits in a local event loop, so the
// window stays live, and a lookup asked for while one waits returns at once.
//
// With "lookupbase" empty (the default: no service host is known to us)
// nothing is ever sent.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace datastore {

// ---- Fetch ----

// The request address for a code, or empty when no base address is set.
// The code is percent-encoded; usDollars picks the "com" market.
QString lookupAddress(const QString &code, bool usDollars);

// One HTTP request (GET, or POST with an empty body) waited for in a local
// event loop. The preference "timeout" (seconds, <= 0 none) limits the wait
// for the next byte, so a slow but steady reply is not cut off; "webproxy"
// (host:port) sends it through an HTTP proxy. Empty on any failure: no
// answer, a time-out, a status outside 2xx, a reply over kMaxReplyBytes, or
// another request still waiting. A redirect is followed (at most
// kMaxRedirects hops, never from https to http). The Cancel of the
// progress window on show (when it has one) ends the wait at once;
// cancelled then answers true.
QByteArray fetchPage(const QString &address, bool post = false, bool *cancelled = nullptr);
inline constexpr qint64 kMaxReplyBytes = qint64(8) * 1024 * 1024;
inline constexpr int kMaxRedirects = 5;
// True while a request waits.
bool lookupWaiting();

// ---- Parse ----

struct ProductReply {
    enum class Outcome {
        NotAReply,     // no body, or fewer than four pieces
        UpstreamError, // the service's own upstream failed
        NotFound,      // no title
        Incomplete,    // a title, but a required line or the track list is bad
        Found,
    };
    Outcome outcome = Outcome::NotAReply;
    QMap<int, QString> fields; // item field number -> value; only non-empty ones
    QByteArray cover;          // the cover's bytes as sent (JPEG), empty for none
    QString xmlError;          // the track list's parse error, when that made it Incomplete
};
ProductReply parseProductReply(const QString &reply);

// The author rule: "Terry Pratchett" -> "Pratchett, Terry ".
QString authorSurnameFirst(const QString &authors);
// Decimal and hexadecimal character references ("&#233;", "&#xE9;") and
// the named "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and "&nbsp;" as
// characters; references that name no character are left as they are.
QString decodeCharacterRefs(const QString &text);

// ---- Apply ----

// Found values into the item page's boxes (the page's own save stores them);
// fields 15 and 29 only into empty boxes. Marks the page edited.
void applyToItemPage(const ProductReply &reply);
// Found values into the item's row, made when missing; fields 15 and 29
// only where the row's value is empty. newItem: the row is a new item's,
// whose re-order level "0" is the item page's start, not a level chosen.
// False when the database failed.
bool applyToItemRow(const QString &id, const ProductReply &reply, bool newItem = false);
// The same; with held given, rows another station kept held are not said
// but set it true, for the caller to name the item.
bool applyToItemRow(const QString &id, const ProductReply &reply, bool newItem, bool *held);

// ---- The commands ----

// Looks up the code in mode datastore::onscreen (1 item page, 0 the row,
// 2 batch). batch non-zero lists misses in datastore::unfounditems instead
// of saying so. quietWithoutService: say nothing when no base address is
// set, and ask nothing for an empty code (the Return-key lookup). True
// when the service answered, whatever it said; false when nothing was sent
// or no reply came (already said, unless quiet).
bool ilookup(const QString &code, int batch, bool quietWithoutService = false);
// A run of lookups, one ilookup per code (a reader's import): while one
// lives, the items the lookups could not write because another station kept
// their rows held are gathered, and said once when it ends, naming them
// all, in place of a box after each lookup (two hundred held codes gave two
// hundred boxes).
class HeldSaidAtEnd {
public:
    HeldSaidAtEnd();
    ~HeldSaidAtEnd();
    HeldSaidAtEnd(const HeldSaidAtEnd &) = delete;
    HeldSaidAtEnd &operator=(const HeldSaidAtEnd &) = delete;
    // The items not filled in so far in the run for rows another station
    // held, as they were scanned.
    static QStringList items();
};
// True when the last ilookup ended on the Cancel of the progress window
// (nothing said); a caller that looks up a list stops there.
bool lookupCancelled();
// Looks up every item whose status is neither IN nor OUT (nor missing) and
// whose title is empty; the ids the service did not fill in are named at
// the end.
void ilookupallnew();
// The settings window's "Check Internet Connection".
void checkinternetconnection();

} // namespace datastore
