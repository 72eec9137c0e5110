#include "startpages/webbooking.h"
#include "state/exceptions.h"

#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/quiet.h"
#include "uitable/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/booking.h"
#include "records/bookingforms.h"
#include "records/itemlookup.h"
#include "records/lookuputil.h"
#include "records/savekinds.h"
#include "records/userlookup.h"
#include "ui/uiservice.h"

#include <algorithm>
#include <optional>

namespace startpages {

using namespace datastore;

using namespace databaseutils;
namespace lu = lookuputil;

namespace {

// Stands in for the windows while a web request runs: the event loop must
// not stop for a message box that nobody at the station asked for. Messages
// are collected for the result text; questions are answered No.
class RequestUi : public ui::UiService {
public:
    RequestUi() : m_previous(&ui::service()) { ui::install(this); }
    ~RequestUi() override { ui::install(m_previous); }
    void message(const QString &text, const QString &) override { texts << text; }
    ui::Answer question(const QString &text, const QString &, bool, QWidget *) override
    {
        texts << text;
        return ui::Answer::No;
    }
    bool prompt(const QString &, const QString &, QString &, bool) override { return false; }
    void progressShow(const QString &) override {}
    void progressSetCaption(const QString &) override {}
    void progressClose() override {}
    bool progressVisible() const override { return false; }
    QStringList texts;

private:
    ui::UiService *m_previous;
};

struct ItemRow {
    QString status; // itemfield7
    QString units;  // itemfield29
    QString holder; // itemfield12
};

// The user's name as the desk's look-up makes it, for the rows the booking
// writes: the item's history and the loan lists show it, and a peer's
// booking written without it showed a loan with nobody's name. None when
// the user is not stored.
std::optional<QString> userName(const QString &userId)
{
    DbHandle db = dbopen(init::dbNames.userbase);
    RecordSetPtr rs = db ? datasqlselect(db,
                                         QStringLiteral("select userfield1, userfield2, userfield3, userfield4, "
                                                        "userfield5 from users where userfield0 = ?"),
                                         {userId})
                         : nullptr;
    std::optional<QString> name;
    if (lu::hasRow(rs))
        name = userlookup::nametext(lu::text(rs, QStringLiteral("userfield1")), lu::text(rs, QStringLiteral("userfield2")),
                                    lu::text(rs, QStringLiteral("userfield3")), lu::text(rs, QStringLiteral("userfield4")),
                                    lu::text(rs, QStringLiteral("userfield5")));
    lu::close(rs);
    lu::close(db);
    return name;
}

std::optional<ItemRow> itemRow(const QString &itemId)
{
    // The booking's own look-up: through the connection the booking engine
    // keeps on a server. Declared first, so the result is closed before it.
    datastore::BookingReads reads;
    RecordSetPtr rs;
    std::optional<ItemRow> row;
    try {
        rs = reads.select(init::dbNames.itemsbase,
                          QStringLiteral("select itemfield7, itemfield29, itemfield12 from {db}items where "
                                         "itemfield0 = ?"),
                          {itemId});
        if (lu::hasRow(rs))
            row = ItemRow{lu::text(rs, QStringLiteral("itemfield7")), lu::text(rs, QStringLiteral("itemfield29")),
                          lu::text(rs, QStringLiteral("itemfield12"))};
    } catch (...) {
        lu::close(rs);
        throw;
    }
    lu::close(rs);
    return row;
}

// Whether a book-in by the user would give back a unit that nobody lent: a
// stock item (more than one unit on the shelf and on loan together) of
// which the user holds none. A single item that another user holds is
// handed over instead, its holder's loan ending; of a stock item's loans
// nobody at a browser can say whose came back, and the item's count would
// rise with every loan still out. `loans` reads the item's loan rows
// (userid, units).
bool returnsUnlent(const QString &userId, const ItemRow &item, RecordSetPtr loans)
{
    double units = std::max(0.0, bookingforms::numberof(item.units));
    bool holds = false;
    try {
        for (; lu::hasRow(loans); loans->MoveNext()) {
            units += std::max(0, loans->Field(QStringLiteral("units"))->IntegerValue());
            holds = holds || lu::same(lu::text(loans, QStringLiteral("userid")), userId);
        }
    } catch (...) {
        lu::close(loans);
        throw;
    }
    lu::close(loans);
    return !holds && units > 1;
}

bool returnsUnlent(const QString &userId, const QString &itemId, const ItemRow &item)
{
    datastore::BookingReads reads;
    return returnsUnlent(userId, item,
                         reads.lookup(init::dbNames.logbase,
                                      QStringLiteral("select userid, units from {db}curlist where itemid = ?"), {itemId},
                                      "the loans of the item"));
}

// The user and item checks both requests start with; false with the result
// text set.
bool checkRequest(const QString &userId, const QString &itemId, QString &result, std::optional<ItemRow> &item,
                  QString &name)
{
    if (userId.trimmed().isEmpty()) {
        result = lu::title(init::data2title) + QStringLiteral(" ID field must be filled in");
        return false;
    }
    // As the booking page asks for the item once the user is there: an item
    // left out is no item "not on file".
    if (itemId.trimmed().isEmpty()) {
        result = lu::title(init::data1title) + QStringLiteral(" ID field must be filled in");
        return false;
    }
    // The row "*****" of each table holds the numbering of new ids, not a
    // record: a peer who sends that id names no user and no item.
    const QString numbering = savekinds::numberingRowId();
    const std::optional<QString> stored = userId.trimmed() == numbering ? std::nullopt : userName(userId);
    if (!stored) {
        result = QStringLiteral("No such ") + init::data2title;
        return false;
    }
    name = *stored;
    if (itemId.trimmed() != numbering)
        item = itemRow(itemId);
    if (!item) {
        result = QStringLiteral("No such ") + init::data1title;
        return false;
    }
    return true;
}

// What a request decides on the item's row as the booking's lock holds it:
// a refusal (the result text), else the units to book and the holder whose
// loan a book-in ends.
struct Decision {
    QString refusal;
    int units = 1;
    QString holder;
};

// Hands the booking to the transaction, in a unit that first locks the
// item's row: another station may have booked the item since the request
// looked at it, so the request decides again on the row as that booking
// left it (an item lent twice, or a return counted on a count that has it
// back already, otherwise). A refusal's messages become the result text.
bool book(const QString &status, const QString &userId, const QString &userName, const QString &itemId,
          const QString &dispnum, const QString &dueback, FunctionRef<Decision(const ItemRow &, BookingUnit &)> decide,
          QString &result)
{
    RequestUi quiet;
    const QString serial = mainwin::exists() ? mainwin::instance().BookQuantity()->text() : QString();
    // A peer's booking is a booking of its own: whatever the page on this
    // screen is doing (a quick quote, a time-stamped reader batch) is the
    // clerk's, not the peer's, so it is never written as a quote nor dated
    // at a batch's scan. Only the quantity field's text goes along, as the
    // serial the rows record.
    BookingFlags flags;
    flags.quantity = serial;
    QString refusal;
    BookingUnit unit;
    const bool ok = inbookingunit(unit, [&](BookingUnit &u) {
        refusal.clear();
        const BookingUnit::ItemRow locked = u.lockItem(itemId);
        if (!locked.found) {
            refusal = QStringLiteral("No such ") + init::data1title;
            return false;
        }
        // Looked up before the unit, the user may have been deleted at
        // another station since: a loan to them would name nobody, with no
        // user to book it in from.
        if (status == QLatin1String("OUT") && !u.holdUserOnFile(userId)) {
            refusal = QStringLiteral("The %1 \"%2\" is no longer on file: another station has deleted it. "
                                     "Nothing was booked out.")
                          .arg(init::data2title, userId);
            return false;
        }
        const Decision d = decide(ItemRow{locked.status, locked.stock, locked.holder}, u);
        if (!d.refusal.isEmpty()) {
            refusal = d.refusal;
            return false;
        }
        return bookinout(status, itemId, userId, userName, QString(), QString(), dispnum, dueback, locked.stock,
                         d.units, 1, serial, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), d.holder,
                         &u, flags);
    });
    QStringList notes = unit.takeMessages();
    quiet.texts << notes;
    if (!ok) {
        result = !refusal.isEmpty()        ? refusal
                 : quiet.texts.isEmpty()   ? QStringLiteral("The booking was not made.")
                                           : quiet.texts.join(QLatin1Char(' '));
        return false;
    }
    // A booking made can still have a word for the operator (the item is
    // wanted by another user): the desk shows it, so the peer's answer
    // carries it. A commit run again after a conflict notes it once more.
    notes.removeDuplicates();
    if (!notes.isEmpty())
        result = notes.join(QLatin1Char(' '));
    return true;
}

QString alreadyIn() { return lu::title(init::data1title) + QStringLiteral(" already booked in"); }
QString noneHeld()
{
    return QStringLiteral("This ") + init::data2title + QStringLiteral(" has none of this ") + init::data1title +
           QStringLiteral(" booked out");
}
QString alreadyOut() { return QStringLiteral("This ") + init::data1title + QStringLiteral(" is already booked out"); }
bool isIn(const ItemRow &item)
{
    return lu::same(item.status, QStringLiteral("IN")) || lu::same(item.status, QStringLiteral("NEW"));
}
// Out with no unit left to lend, whatever the count's text ("", "0.00"),
// as the desk reads it.
bool noneLeft(const ItemRow &item)
{
    return lu::same(item.status, QStringLiteral("OUT")) && bookingforms::numberof(item.units) <= 0;
}

// Whether the checks of a request met no held file: a look-up that found
// its file held says nothing of what is stored, and the checks are made
// again when the request is tried again.
class ChecksWatch {
public:
    ChecksWatch()
    {
        if (HeldFilesNotWaited::active())
            m_held.emplace();
    }
    bool clean() const { return !m_held || !m_held->met(); }

private:
    std::optional<HeldFilesNotWaited> m_held;
};

} // namespace

QString GetItemStatus(const QString &itemId) { return itemlookup::storedStatus(itemId); }

bool webdbbookin(const QString &userId, const QString &itemId, const QString &dueback, QString &result,
                 WebChecks *checks)
{
    Q_UNUSED(dueback);
    try {
        WebChecks own;
        WebChecks &checked = checks ? *checks : own;
        if (!checked.done) {
            ChecksWatch watch;
            std::optional<ItemRow> item;
            QString why;
            {
                RequestUi quiet; // the database layer's own messages too
                if (!checkRequest(userId, itemId, why, item, checked.name)) {
                    result = why;
                    return false;
                }
            }
            if (isIn(*item)) {
                result = alreadyIn();
                return false;
            }
            if (returnsUnlent(userId, itemId, *item)) {
                result = noneHeld();
                return false;
            }
            checked.dispnum = Dictionary::textOf(init::prefsdictionary.Lookup(QStringLiteral("dispnumpre"), QString())) +
                              Dictionary::textOf(init::prefsdictionary.Lookup(QStringLiteral("dispnumbody"), QString()));
            checked.done = watch.clean();
        }
        const QString &name = checked.name;
        // The holder's loan ends with the book-in, whoever brings it back.
        return book(QStringLiteral("IN"), userId, name, itemId, checked.dispnum, QString(),
                    [&](const ItemRow &now, BookingUnit &u) {
                        Decision d;
                        if (isIn(now))
                            d.refusal = alreadyIn();
                        else if (returnsUnlent(userId, now,
                                               u.query(QStringLiteral("select userid, units from %1 where itemid = ?")
                                                           .arg(u.table(QStringLiteral("curlist"))),
                                                       {itemId})))
                            d.refusal = noneHeld();
                        d.holder = now.holder;
                        return d;
                    },
                    result);
    } catch (...) {
        // The request's answer says why; the log keeps it too.
        errors::logCaught("web book-in");
        result = errors::caughtText("web book-in");
        return false;
    }
}

bool webdbbookout(const QString &userId, const QString &itemId, const QString &dueback, QString &result, bool extend,
                  WebChecks *checks)
{
    try {
        WebChecks own;
        WebChecks &checked = checks ? *checks : own;
        if (!checked.done) {
            ChecksWatch watch;
            std::optional<ItemRow> item;
            QString why;
            {
                RequestUi quiet;
                if (!checkRequest(userId, itemId, why, item, checked.name)) {
                    result = why;
                    return false;
                }
            }
            // Out with no unit left to lend: booked out again to someone else,
            // one item would be lent twice and its holder's loan orphaned.
            if (noneLeft(*item) && !extend) {
                result = alreadyOut();
                return false;
            }
            // The loan is due when the form says. A due date left empty lends
            // for the loan period from now, the date the book-out page proposes;
            // one that cannot be read books nothing, as at the desk. Either way
            // the booking would otherwise be made due the moment it is made, and
            // the page would call it booked. The date is the user's own, typed
            // into the page or left as the page proposed it, and reads as a date
            // typed at the desk does: three numbers in the user's order only, so
            // "15/04/2026" sent under a month-first setting is refused rather
            // than lent until a day the user may not have meant.
            QString due = dueback.trimmed();
            if (due.isEmpty()) {
                bool timed = false;
                const Dictionary &prefs = init::prefsdictionary;
                const QDateTime proposed =
                    itemlookup::proposeddue(lu::now(), prefs.Lookup(QStringLiteral("loanperiod"), QString()).toString(),
                                            prefs.Lookup(QStringLiteral("loanoptions"), 0).toInt(), true, &timed);
                due = itemlookup::duebacktext(proposed, timed);
            } else if (!bookingforms::parsetypeddate(due)) {
                result = QStringLiteral("The due date \"") + due + QStringLiteral("\" cannot be read as a date");
                return false;
            }
            checked.due = due;
            checked.done = watch.clean();
        }
        const QString &name = checked.name;
        const QString &due = checked.due;
        // The most loans one user may hold, as the desk keeps to it: a peer
        // is no way round the limit the desk's users are held to.
        const int limit = init::prefsdictionary.Lookup(QStringLiteral("limititems"), 0).toInt();
        return book(QStringLiteral("OUT"), userId, name, itemId, QString(), due,
                    [&](const ItemRow &now, BookingUnit &u) {
                        Decision d;
                        if (noneLeft(now) && !extend)
                            d.refusal = alreadyOut();
                        // The holder booking it out again extends the loan:
                        // its units and the item's stock stay as they are,
                        // only the dates move.
                        else if (noneLeft(now) && lu::same(now.holder, userId))
                            d.units = 0;
                        // Counted under the user's lock, as the desk counts:
                        // a booking of another item for the same user at
                        // another station waits until this one is done.
                        if (d.refusal.isEmpty() && d.units > 0 && limit > 0) {
                            u.lockUser(userId);
                            const databaseutils::FieldPtr held = databaseutils::firstcolumn(
                                u.query(QStringLiteral("select count(*) from %1 where userid = ?")
                                            .arg(u.table(QStringLiteral("curlist"))),
                                        {userId}));
                            if (held && held->IntegerValue() >= limit)
                                d.refusal = QStringLiteral("User already has items booked, cannot allocate more.");
                        }
                        return d;
                    },
                    result);
    } catch (...) {
        errors::logCaught("web book-out");
        result = errors::caughtText("web book-out");
        return false;
    }
}

} // namespace startpages
