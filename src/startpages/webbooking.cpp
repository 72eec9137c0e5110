#include "startpages/webbooking.h"
#include "state/exceptions.h"

#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/booking.h"
#include "records/bookingforms.h"
#include "records/itemlookup.h"
#include "records/lookuputil.h"
#include "records/savekinds.h"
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

bool userExists(const QString &userId)
{
    DbHandle db = dbopen(init::dbNames.userbase);
    RecordSetPtr rs =
        db ? datasqlselect(db, QStringLiteral("select userfield0 from users where userfield0 = ?"), {userId}) : nullptr;
    const bool found = lu::hasRow(rs);
    lu::close(rs);
    lu::close(db);
    return found;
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
// rise with every loan still out.
bool returnsUnlent(const QString &userId, const QString &itemId, const ItemRow &item)
{
    datastore::BookingReads reads;
    RecordSetPtr rs;
    double units = std::max(0.0, bookingforms::numberof(item.units));
    bool holds = false;
    try {
        rs = reads.lookup(init::dbNames.logbase,
                          QStringLiteral("select userid, units from {db}curlist where itemid = ?"), {itemId},
                          "the loans of the item");
        for (; lu::hasRow(rs); rs->MoveNext()) {
            units += std::max(0, rs->Field(QStringLiteral("units"))->IntegerValue());
            holds = holds || lu::same(lu::text(rs, QStringLiteral("userid")), userId);
        }
    } catch (...) {
        lu::close(rs);
        throw;
    }
    lu::close(rs);
    return !holds && units > 1;
}

// The user and item checks both requests start with; false with the result
// text set.
bool checkRequest(const QString &userId, const QString &itemId, QString &result, std::optional<ItemRow> &item)
{
    if (userId.trimmed().isEmpty()) {
        result = lu::title(init::data2title) + QStringLiteral(" ID field must be filled in");
        return false;
    }
    // The row "*****" of each table holds the numbering of new ids, not a
    // record: a peer who sends that id names no user and no item.
    const QString numbering = savekinds::numberingRowId();
    if (userId.trimmed() == numbering || !userExists(userId)) {
        result = QStringLiteral("No such ") + init::data2title;
        return false;
    }
    if (itemId.trimmed() != numbering)
        item = itemRow(itemId);
    if (!item) {
        result = QStringLiteral("No such ") + init::data1title;
        return false;
    }
    return true;
}

// Hands the booking to the transaction; a refusal's messages become the
// result text.
bool book(const QString &status, const QString &userId, const QString &itemId, const QString &dispnum,
          const QString &dueback, const ItemRow &item, const QString &holder, QString &result, int units = 1)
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
    BookingOutcome outcome;
    const bool ok = bookinout(status, itemId, userId, QString(), QString(), QString(), dispnum, dueback, item.units,
                              units, 1, serial, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), holder,
                              nullptr, flags, &outcome);
    quiet.texts << outcome.messages;
    if (!ok)
        result = quiet.texts.isEmpty() ? QStringLiteral("The booking was not made.")
                                       : quiet.texts.join(QLatin1Char(' '));
    return ok;
}

} // namespace

QString GetItemStatus(const QString &itemId) { return itemlookup::storedStatus(itemId); }

bool webdbbookin(const QString &userId, const QString &itemId, const QString &dueback, QString &result)
{
    Q_UNUSED(dueback);
    try {
        std::optional<ItemRow> item;
        QString why;
        {
            RequestUi quiet; // the database layer's own messages too
            if (!checkRequest(userId, itemId, why, item)) {
                result = why;
                return false;
            }
        }
        if (lu::same(item->status, QStringLiteral("IN")) || lu::same(item->status, QStringLiteral("NEW"))) {
            result = lu::title(init::data1title) + QStringLiteral(" already booked in");
            return false;
        }
        if (returnsUnlent(userId, itemId, *item)) {
            result = QStringLiteral("This ") + init::data2title + QStringLiteral(" has none of this ") +
                     init::data1title + QStringLiteral(" booked out");
            return false;
        }
        const QString dispnum = Dictionary::textOf(init::prefsdictionary.Lookup(QStringLiteral("dispnumpre"), QString())) +
                                Dictionary::textOf(init::prefsdictionary.Lookup(QStringLiteral("dispnumbody"), QString()));
        // The holder's loan ends with the book-in, whoever brings it back.
        return book(QStringLiteral("IN"), userId, itemId, dispnum, QString(), *item, item->holder, result);
    } catch (...) {
        // The request's answer says why; the log keeps it too.
        errors::logCaught("web book-in");
        result = errors::caughtText("web book-in");
        return false;
    }
}

bool webdbbookout(const QString &userId, const QString &itemId, const QString &dueback, QString &result, bool extend)
{
    try {
        std::optional<ItemRow> item;
        QString why;
        {
            RequestUi quiet;
            if (!checkRequest(userId, itemId, why, item)) {
                result = why;
                return false;
            }
        }
        // Out with no unit left to lend, whatever the count's text ("",
        // "0.00"), as the desk reads it: booked out again to someone else,
        // one item would be lent twice and its holder's loan orphaned.
        const bool noneLeft = lu::same(item->status, QStringLiteral("OUT")) && bookingforms::numberof(item->units) <= 0;
        if (noneLeft && !extend) {
            result = QStringLiteral("This ") + init::data1title + QStringLiteral(" is already booked out");
            return false;
        }
        // The loan is due when the form says. A due date left empty lends
        // for the loan period from now, the date the book-out page proposes;
        // one that cannot be read books nothing, as at the desk. Either way
        // the booking would otherwise be made due the moment it is made, and
        // the page would call it booked.
        QString due = dueback.trimmed();
        if (due.isEmpty()) {
            bool timed = false;
            const Dictionary &prefs = init::prefsdictionary;
            const QDateTime proposed =
                itemlookup::proposeddue(lu::now(), prefs.Lookup(QStringLiteral("loanperiod"), QString()).toString(),
                                        prefs.Lookup(QStringLiteral("loanoptions"), 0).toInt(), true, &timed);
            due = itemlookup::duebacktext(proposed, timed);
        } else if (!bookingforms::parsedate(due)) {
            result = QStringLiteral("The due date \"") + due + QStringLiteral("\" cannot be read as a date");
            return false;
        }
        // The holder booking it out again extends the loan: its units and the
        // item's stock stay as they are, only the dates move.
        const bool extension = noneLeft && lu::same(item->holder, userId);
        return book(QStringLiteral("OUT"), userId, itemId, QString(), due, *item, QString(), result,
                    extension ? 0 : 1);
    } catch (...) {
        errors::logCaught("web book-out");
        result = errors::caughtText("web book-out");
        return false;
    }
}

} // namespace startpages
