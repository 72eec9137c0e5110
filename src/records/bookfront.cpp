// The book-out and book-in front ends and book all in: the checks of a
// booking request (from the booking page, the point-of-sale window, the
// handheld batches or a booking station) before a booking, and the one call
// of the booking transaction after them. They read no window and show
// nothing: what the operator is to see goes into the outcome, and the
// questions go to whoever asked for the booking.
#include "records/booking.h"

#include "state/dictionary.h"
#include "state/exceptions.h"
#include "state/numbertext.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "records/bookingforms.h"
#include "records/bookingmode.h"
#include "records/datastore.h"
#include "records/fines.h"
#include "records/lookuputil.h"
#include "records/userlookup.h"

#include <QCoreApplication>
#include <QLocale>
#include <QtDebug>
#include <algorithm>
#include <cmath>

namespace datastore {

namespace du = databaseutils;

namespace {

using lookuputil::same;

// One look-up: the database and its result, both released when it goes.
// On MySQL it reads through the connection the last booking unit kept,
// naming the database in the statement, and gives it back afterwards.
struct Lookup {
    const RunSettings &settings;
    du::DbHandle db;
    du::RecordSetPtr rs;
    bool kept = false;
    bool local = false;  // a local file's reading connection, kept for the next look-up
    QString base;
    Lookup(const RunSettings &settings, const QString &base, const QString &sql, const QVariantList &values)
        : settings(settings), base(base)
    {
        if (settings.connection.server == 1) {
            db = takeserverconnection(settings);
            if (db) {
                QString qualified = sql;
                const int from = qualified.indexOf(QLatin1String(" FROM "));
                qualified.insert(from + 6, du::quoteIdentifier(base, 1) + QLatin1Char('.'));
                rs = du::datasqlselect(db, qualified, values);
                if (rs || !db->Error()) {
                    kept = true;
                    return;
                }
                // The server dropped the kept connection: open afresh.
                du::dbclose(db);
                db.reset();
            }
        }
        db = takelocalreader(base, settings);
        if (!db)
            db = du::dbopen(base, settings);
        local = db && db->serverType() == 0;
        // A local file's reading connection is kept from one look-up to the
        // next, and its statements with it: each booking looks up the same
        // few texts, which are not prepared again.
        if (local)
            rs = db->SQLSelectKept(sql, values);
        else if (db)
            rs = du::datasqlselect(db, sql, values);
    }
    ~Lookup() { release(); }
    void release()
    {
        if (rs)
            rs->Close();
        rs.reset();
        if (kept)
            keepserverconnection(db, settings);
        else if (local)
            keeplocalreader(base, db, settings);
        else
            du::dbclose(db);
        kept = local = false;
        db.reset();
    }
    bool found() const { return rs && !rs->atEOF(); }
    QString text(const QString &column) const { return lookuputil::text(rs, column); }
};

// A found user's name as the user look-up makes it for the page.
QString ownName(const Lookup &user)
{
    return userlookup::nametext(user.text(QStringLiteral("userfield1")), user.text(QStringLiteral("userfield2")),
                                user.text(QStringLiteral("userfield3")), user.text(QStringLiteral("userfield4")),
                                user.text(QStringLiteral("userfield5")));
}

bool managerMode(BookingMode bookingmode)
{
    return bookingmode == BookingMode::LocationManager || bookingmode == BookingMode::OperationManager
        || bookingmode == BookingMode::ProcessManager || bookingmode == BookingMode::AttendanceManager;
}

// The units a book-all-in entry carries: positive, whole part.
int unitsOf(const QString &text) { return bookingforms::wholeunits(text); }

// Whether the request's quantity text is a quantity the user typed that
// the booking counts: the quantity panel shows, the booking mode reads no
// serial number or stage there, and the till does not bring its own line.
bool typedQuantityCounts(const BookingRequest &request, BookingMode bookingmode, bool pos)
{
    return request.quantityPanel && !pos && bookingmode != BookingMode::DespatchWithSerialNumbers &&
           bookingmode != BookingMode::ProcessManager &&
           !request.quantity.startsWith(QLatin1String("++++"));
}

// A point-of-sale quantity cell: "." as the decimal point, whole part.
// A till line's quantity cell read as the till reads a count when it
// charges a line: the whole number the text begins with ("3 boxes" is 3),
// negative after a "-", no more than the till's million units; so the stock
// moves by the units on the receipt, and a huge cell is no overflow.
int posUnits(const QString &cell)
{
    constexpr int kMaxUnits = 1'000'000;
    const QString t = cell.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    int units = 0;
    for (qsizetype i = negative ? 1 : 0; i < t.size() && t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9'); ++i)
        units = std::min(kMaxUnits, units * 10 + (t.at(i).unicode() - '0'));
    return negative ? -units : units;
}

QString dispnumber(const BookingRequest &request)
{
    if (!request.transaction.isEmpty())
        return request.transaction;
    const Dictionary &prefs = settingsOf(request).prefs;
    return prefs.Text(QStringLiteral("dispnumpre")) + prefs.Text(QStringLiteral("dispnumbody"));
}

BookingFlags flagsOf(const BookingRequest &request)
{
    return BookingFlags{request.quote, request.batchDate, request.batchTime, request.quantity, false, false};
}

// Whether the units of a booking are the ones typed in the quantity panel
// (items counted), not the loan's hire time: the panel shows and the
// booking mode reads no serial number or stage there.
bool panelUnits(const BookingRequest &request, BookingMode bookingmode)
{
    return request.quantityPanel && bookingmode != BookingMode::DespatchWithSerialNumbers &&
           bookingmode != BookingMode::ProcessManager;
}

QStringList writtenBy(const BookingRequest &request)
{
    if (request.quote)
        return {QStringLiteral("quotes")};
    return {QStringLiteral("log"), QStringLiteral("curlist"), QStringLiteral("items")};
}

// A user read for a hand-over, as the page's user look-up reads it: the
// name text, or the empty text (with the look-up's message when no user
// has the id and `say` is set) when there is none. An empty id reads
// nothing.
QString handoverName(const QString &id, BookingOutcome &out, const RunSettings &settings, bool say = true)
{
    if (id.isEmpty())
        return {};
    // A look-up that fails ends the booking (the booking's own catch says
    // it): a hand-over never goes on without the user it names.
    const userlookup::UserRecord user = userlookup::find(id, false, settings);
    if (!user.found) {
        if (user.opened && say)
            out.messages << QStringLiteral("No such ") + settings.titles.user;
        return {};
    }
    return user.name;
}

// The units a user holds of an item (so that a hand-over closes the loan).
int heldUnits(BookingUnit &unit, const QString &itemid, const QString &userid)
{
    const int units = loanUnits(unit, itemid, userid);
    return units > 0 ? units : 1;
}

// The number of current loans of a user.
int loansOf(BookingUnit &unit, const QString &userid)
{
    du::RecordSetPtr rs = unit.query(
        QStringLiteral("SELECT count(*) FROM %1 WHERE userid = ?").arg(unit.table(QStringLiteral("curlist"))),
        {userid});
    const du::FieldPtr f = du::firstcolumn(rs);
    return f ? f->IntegerValue() : 0;
}

// A booking's checks and questions are made on the item as read before its
// unit: a question cannot wait for the operator while the item's row is
// locked. The unit then locks the row and compares what the checks and the
// operator's answer rested on; when that changed meanwhile, the unit is
// given up and the checks run again on the new state, asking again where
// they ask. A few dozen rounds are more than any real contention needs.
constexpr int kRounds = 50;

// What the book-out's already-out question rests on: whether the item is
// out without free stock, and then who holds it.
QString outFacts(bool questionPath, const QString &status, const QString &stock, const QString &holder)
{
    if (!questionPath || !same(status, QStringLiteral("OUT")) || bookingforms::numberof(stock) > 0)
        return QStringLiteral("-");
    return QStringLiteral("out:") + holder.toLower();
}

BookingOutcome &limitRefusal(BookingOutcome &out)
{
    out.messages << QStringLiteral("User already has items booked, cannot allocate more.");
    out.resetPage = true;
    out.focus = BookingOutcome::Focus::User;
    return out;
}

} // namespace

int loanUnits(BookingUnit &unit, const QString &itemid, const QString &userid)
{
    du::RecordSetPtr rs = unit.query(
        QStringLiteral("SELECT units FROM %1 WHERE itemid = ? AND userid = ?").arg(unit.table(QStringLiteral("curlist"))),
        {fittedcolumn(QStringLiteral("curlist"), QStringLiteral("itemid"), itemid, unit.settings()),
         fittedcolumn(QStringLiteral("curlist"), QStringLiteral("userid"), userid, unit.settings())});
    const du::FieldPtr f = du::firstcolumn(rs);
    return f ? qMax(f->IntegerValue(), 0) : 0;
}

QString onlyHeldMessage(int held, const RunSettings &settings)
{
    return QStringLiteral("This ") + settings.titles.user + QStringLiteral(" has only ") + QString::number(held) +
           QStringLiteral(" of this ") + settings.titles.item + QStringLiteral(" booked out");
}

// A count typed with the decimal mark the user's language does not use
// ("2,5" under an English locale) is still a fraction to whoever typed it.
// One with an exponent ("1e1") is no number written out, as elsewhere.
static bool fractionWithOtherMark(const QString &typed)
{
    QString t = typed.trimmed();
    if (!numbertext::writtenOut(t))
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v);
}

QString quantityRefusal(const QString &typed)
{
    // Such a fraction is told as no whole number, what is wrong with it,
    // not as no number at all.
    if (!bookingforms::typednumber(typed) && !fractionWithOtherMark(typed))
        return QStringLiteral("The quantity must be a number");
    if (!bookingforms::typedunits(typed))
        return QStringLiteral("The quantity must be a whole number of at least 1");
    return {};
}

BookingOutcome bookout(const BookingRequest &request, BookingQuestions &questions)
{
    using Focus = BookingOutcome::Focus;
    BookingOutcome out;
    const RunSettings &settings = settingsOf(request);
    const Dictionary &prefs = settings.prefs;
    const init::DatabaseNames &names = settings.names;
    try {
        const BookingMode bookingmode = BookingMode(prefs.Int(QStringLiteral("bookingmode")));
        // The despatch sales manager books the till's line; a handheld batch
        // (-1) has no line and books the item and user of the booking page,
        // as its book-in does (taken as a till booking, each of its scans
        // was dropped without a word).
        const bool pos = bookingmode == BookingMode::DespatchSalesManager && request.where != -1;
        // Before any question: nothing is asked about a booking that books
        // nothing.
        if (typedQuantityCounts(request, bookingmode, pos)) {
            const QString refusal = quantityRefusal(request.quantity);
            if (!refusal.isEmpty()) {
                out.messages << refusal;
                return out;
            }
        }
        std::optional<PosLine> line;
        QString userField = request.userid;
        QString nameField = request.username;
        QString itemid = request.itemid;
        PointOfSale *till = request.till;
        if (pos) {
            if (till)
                line = till->posline(request.where);
            if (!line) {
                qWarning().noquote() << "dbbookout: the point-of-sale list has no line" << request.where;
                return out;
            }
            itemid = line->item;
            userField = till->poscustomer();
            out.itemid = itemid;
            out.userid = userField;
        }
        const bool batch = request.where == -1;

        int transmode = 0;
        int limit = 0;
        // The user was found on file: the unit finds them there again.
        bool userOnFile = false;
        if (!same(userField.trimmed(), QStringLiteral("**TIME"))) {
            const QString uid = userField;
            if (uid != QLatin1String("0")) {
                Lookup user(settings, names.userbase, QStringLiteral("SELECT * FROM users WHERE userfield0 = ?"), {uid});
                if (!user.found()) {
                    if (!batch) {
                        user.release();
                        out.messages << QStringLiteral("No such User ") + uid;
                        out.focus = Focus::User;
                        return out;
                    }
                    if (!user.rs) {
                        // The batch goes on with its next line; the log says
                        // why this one was not booked.
                        qWarning().noquote() << "dbbookout: the user" << uid << "could not be looked up:"
                                             << (user.db ? user.db->ErrorMessage() : QStringLiteral("no database"));
                        return out;
                    }
                    out.unknownUser = uid;
                    userField = QStringLiteral("0000");
                    nameField = QStringLiteral("No User");
                    out.userid = userField;
                    out.username = nameField;
                } else {
                    // The loan goes under the user's own name: the name the
                    // page shows is the user looked up last, and an id typed
                    // over it without Return is another user's. A batch
                    // line's page shows the user once the line is booked.
                    nameField = ownName(user);
                    userOnFile = true;
                    user.release();
                    if (batch) {
                        out.username = nameField;
                        out.refreshUser = uid;
                    }
                }
            }
            // An extension is no further loan.
            limit = request.extendLoan ? 0 : prefs.Int(QStringLiteral("limititems"));
            if (limit > 0) {
                Lookup held(settings, names.logbase, QStringLiteral("SELECT count(*) FROM curlist WHERE userid = ?"), {userField});
                int n = 0;
                if (held.found()) {
                    if (const du::FieldPtr f = held.rs->IdxField(1))
                        n = f->IntegerValue();
                }
                held.release();
                if (n >= limit)
                    return limitRefusal(out);
            }
            transmode = managerMode(bookingmode) ? 6 : 0;
        } else {
            transmode = bookingmode == BookingMode::TimeKeeperNoBookIn ? 2
                : bookingmode == BookingMode::TimeKeeperBookInOut      ? 3
                                                                       : 0;
        }
        const bool questionPath = transmode != 2 && transmode != 3 && !pos;
        BookingFlags flags = flagsOf(request);
        flags.countedUnits = panelUnits(request, bookingmode);
        std::optional<int> typedQuantity;
        // The quantity is the time the item is hired for (hours, days, weeks
        // or months to its due date), not a number of items.
        bool hiredByTime = false;

        for (int round = 0; round < kRounds; ++round) {
            Lookup item(settings, names.itemsbase, QStringLiteral("SELECT * FROM items WHERE itemfield0 = ?"), {itemid});
            if (!item.found()) {
                item.release();
                if (!batch) {
                    out.messages << QStringLiteral("No such item ") + itemid;
                    out.focus = Focus::Item;
                } else {
                    out.unknownItem = itemid;
                }
                return out;
            }
            const QString status = item.text(QStringLiteral("itemfield7"));
            const QString stock = item.text(QStringLiteral("itemfield29"));
            const QString holder = item.text(QStringLiteral("itemfield12"));
            item.release();
            const QString facts = outFacts(questionPath, status, stock, holder);
            // The holder books the item out again to move its due date: the
            // loan and the stock stay as they are, only the dates change.
            bool extension = false;
            bool handover = false;
            QString holderName;

            if (request.extendLoan) {
                extension = true;
                out.focus = prefs.Bool(QStringLiteral("multiitem")) ? Focus::Item : Focus::User;
            } else if (facts != QLatin1String("-")) {
                // The answer is this booking's: a question asked leaves the
                // last answer where the question window keeps it, one not
                // asked (extend unasked) leaves it alone.
                const bool extend = request.extendUnasked || prefs.Bool(QStringLiteral("createitems")) ||
                                    questions.ask(QStringLiteral("This ") + settings.titles.item +
                                                      QStringLiteral(" is already booked out, extend the Due Back Date?"),
                                                  QStringLiteral("Extend Due Back Date?"));
                if (!extend) {
                    out.focus = Focus::Item;
                    return out;
                }
                if (prefs.Bool(QStringLiteral("multiitem"))) {
                    out.focus = Focus::Item;
                } else {
                    out.focus = Focus::User;
                    if (!same(userField, holder)) {
                        // The holder's loan ends before the item goes to the
                        // new user; both bookings are one unit of work.
                        handover = true;
                        holderName = handoverName(holder, out, settings);
                        // The page looks the new user up again once the
                        // booking is made (refreshUser): that look-up says
                        // when there is no such user ("0000" in a batch).
                        nameField = handoverName(userField, out, settings, false);
                        out.username = nameField;
                        out.refreshUser = userField;
                    } else {
                        extension = true;
                    }
                }
            }

            if (!typedQuantity) {
                int quantity = 1;
                if (flags.countedUnits) {
                    quantity = bookingforms::typedunits(request.quantity).value_or(1);
                } else {
                    const QString unit = prefs.Text(QStringLiteral("duedatequantity"));
                    if (!unit.isEmpty() && !same(unit, QStringLiteral("Do not evaluate"))) {
                        quantity = calcquantityfromdate(request.dueback, settings);
                        hiredByTime = true;
                    }
                }
                typedQuantity = quantity;
            }
            // An extension lends nothing more: no stock is taken and the loan
            // keeps its units (booked with none, the loan's dates still move).
            const QString dispnum = dispnumber(request);
            out.transaction = dispnum;

            bool again = false;
            bool overLimit = false;
            bool tooFew = false;
            bool noLoan = false;
            bool ownLoan = false;
            bool userGone = false;
            const QString uid = userField;
            BookingUnit unit(settings);
            const bool ok = inbookingunit(unit, [&](BookingUnit &u) {
                again = overLimit = tooFew = noLoan = ownLoan = userGone = false;
                const BookingUnit::ItemRow row = u.lockItem(itemid);
                if (!row.found || outFacts(questionPath, row.status, row.stock, row.holder) != facts) {
                    again = true;
                    return false;
                }
                // Looked up before the unit, the user may have been deleted
                // at another station since: a loan to them would name
                // nobody, with no user to book it in from.
                if (userOnFile && !u.holdUserOnFile(uid)) {
                    userGone = true;
                    return false;
                }
                // The units of a stock item are lent to several users at
                // once and the item names only the last of them. A user who
                // holds units already and is asked to extend extends that
                // own loan: taken as a hand-over, the last borrower's units
                // went to this user while that borrower still had them.
                if (handover && loanUnits(u, itemid, uid) > 0)
                    ownLoan = true;
                const bool extended = extension || ownLoan;
                const int quantity = extended ? 0 : *typedQuantity;
                if (request.extendLoan && loanUnits(u, itemid, uid) == 0) {
                    noLoan = true;
                    return false;
                }
                if (limit > 0) {
                    // Under the item's lock and the user's: a booking of another
                    // item for the same user waits here until this one is done.
                    u.lockUser(uid);
                    if (loansOf(u, uid) >= limit) {
                        overLimit = true;
                        return false;
                    }
                }
                QString stockNow = row.stock;
                if (handover && !ownLoan) {
                    // The holder hands over what the new user takes: of a
                    // stock item the holder keeps the other units lent, which
                    // a book-in of the whole loan would have put back on the
                    // shelf on paper while they are still in the holder's
                    // hands.
                    const int units = std::min(heldUnits(u, itemid, holder), std::max(quantity, 1));
                    BookingFlags handingOver = flags;
                    handingOver.handover = true;
                    if (!bookinout(QStringLiteral("IN"), itemid, holder, holderName, QString(), request.itemcomment,
                                   QString(), request.dueback, stockNow, units, transmode, request.quantity,
                                   request.price, request.discount, request.tax, holder, &u, handingOver))
                        return false;
                    // The item is in again: the book-out counts the stock it
                    // now has.
                    stockNow = u.lockItem(itemid).stock;
                }
                const int available = stockNow.isEmpty() ? 1 : int(bookingforms::numberof(stockNow));
                // Hired by time, one item goes out whatever the time it is
                // hired for: compared with the days, a single item could
                // never be hired for more than one.
                if (!extended && available < (hiredByTime ? 1 : quantity)) {
                    tooFew = true;
                    return false;
                }
                if (pos)
                    return bookinout(QStringLiteral("OUT"), line->item, till->poscustomer(), QString(),
                                     QString(), QString(), dispnum, till->posduedate(), stockNow,
                                     posUnits(line->quantity), transmode, QString(), line->price, line->discount,
                                     line->vat, QString(), &u, flags);
                return bookinout(
                    bookingmode == BookingMode::TicketMatch ? QStringLiteral("SCANNED") : QStringLiteral("OUT"), itemid,
                    uid, nameField, request.usercomment, request.itemcomment, dispnum, request.dueback, stockNow,
                    quantity, transmode, request.quantity, request.price, request.discount, request.tax, QString(), &u,
                    flags);
            });
            out.messages << unit.takeMessages();
            if (again)
                continue;
            if (userGone) {
                out.messages << QStringLiteral("The %1 \"%2\" is no longer on file: another station has deleted it. "
                                               "Nothing was booked out.")
                                    .arg(settings.titles.user, uid);
                // Said once: the page's look-up of the new holder would only
                // say again that there is no such user.
                out.refreshUser.clear();
                out.focus = Focus::User;
                return out;
            }
            if (overLimit)
                return limitRefusal(out);
            if (noLoan) {
                // Returned meanwhile: there is no loan left to extend.
                out.messages << QStringLiteral("This ") + settings.titles.user + QStringLiteral(" has no ") +
                                    settings.titles.item + QStringLiteral(" ") + itemid +
                                    QStringLiteral(" booked out to extend");
                return out;
            }
            if (tooFew) {
                out.messages << QStringLiteral("You cannot book this out as there are not enough available");
                out.batchOpened = true;
                return out;  // the hand-over, if any, went back with its unit
            }
            out.batchOpened = true;
            out.done = ok;
            if (ok) {
                out.written = writtenBy(request);
                QStringList notices;
                if (handover && !ownLoan)
                    notices << bookingnotice(QStringLiteral("IN"), itemid, holderName, transmode, request.quote,
                                             settings);
                if (pos)
                    notices << bookingnotice(QStringLiteral("OUT"), line->item, QString(), transmode, request.quote,
                                             settings);
                else
                    notices << bookingnotice(
                        bookingmode == BookingMode::TicketMatch ? QStringLiteral("SCANNED") : QStringLiteral("OUT"),
                        itemid, nameField, transmode, request.quote, settings);
                for (const QString &n : notices) {
                    if (!n.isEmpty())
                        out.notices << n;
                }
            }
            return out;
        }
        // The item changed under every round: nothing was booked.
        qWarning().noquote() << "dbbookout: the" << settings.titles.item << itemid << "changed during each of"
                             << kRounds << "attempts; not booked";
        out.messages << QStringLiteral("The ") + settings.titles.item + QStringLiteral(" ") + itemid +
                            QStringLiteral(" was changed elsewhere while it was booked; nothing was booked. Please try "
                                           "again.");
        return out;
    } catch (...) {
        errors::logCaught("dbbookout");
        out.done = false;
        out.messages << QStringLiteral("dbbookout exception");
        return out;
    }
}

namespace {

// What the book-in's refusal and hand-over question rest on: whether the
// item counts as already in, and who holds it when the question arises.
QString inFacts(bool alreadyInChecked, bool questionChecked, const QString &uid, const QString &status,
                const QString &holder)
{
    QString facts = alreadyInChecked && (same(status, QStringLiteral("IN")) || same(status, QStringLiteral("NEW")))
                        ? QStringLiteral("in:") + status.toUpper()
                        : QStringLiteral("-");
    if (questionChecked && !holder.isEmpty() && !same(holder, uid))
        facts += QStringLiteral("|held:") + holder.toLower();
    return facts;
}

} // namespace

BookingOutcome bookin(const BookingRequest &request, BookingQuestions &questions)
{
    using Focus = BookingOutcome::Focus;
    BookingOutcome out;
    const RunSettings &settings = settingsOf(request);
    const Dictionary &prefs = settings.prefs;
    const init::DatabaseNames &names = settings.names;
    try {
        const BookingMode bookingmode = BookingMode(prefs.Int(QStringLiteral("bookingmode")));
        const bool pos = bookingmode == BookingMode::DespatchSalesManager && request.where != -1;
        std::optional<PosLine> line;
        QString itemid = request.itemid;
        QString uid = request.userid;
        PointOfSale *till = request.till;
        if (pos) {
            if (till)
                line = till->posline(request.where);
            if (!line)
                throw std::runtime_error("no such point-of-sale line");
            itemid = line->item;
            uid = till->poscustomer();
            out.itemid = itemid;
            out.userid = uid;
        }
        if (typedQuantityCounts(request, bookingmode, pos)) {
            const QString refusal = quantityRefusal(request.quantity);
            if (!refusal.isEmpty()) {
                out.messages << refusal;
                return out;
            }
        }
        const bool userGiven = !uid.trimmed().isEmpty() && !same(uid.trimmed(), QStringLiteral("**TIME"));

        // The user's own name, as the loan was made under: see bookout.
        QString nameField = request.username;
        if (userGiven && uid != QLatin1String("0") && uid != QLatin1String("0000")) {
            Lookup user(settings, names.userbase, QStringLiteral("SELECT * FROM users WHERE userfield0 = ?"), {uid});
            if (!user.found()) {
                user.release();
                out.messages << QStringLiteral("No such User");
                out.focus = Focus::User;
                return out;
            }
            nameField = ownName(user);
        }
        int transmode = 0;
        if (userGiven)
            transmode = managerMode(bookingmode) ? 6 : 0;
        else
            transmode = bookingmode == BookingMode::TimeKeeperNoBookIn ? 2
                : bookingmode == BookingMode::TimeKeeperBookInOut      ? 3
                                                                       : 0;

        const QString quantityText = request.quantity;
        const bool allIn = quantityText.startsWith(QLatin1String("++++"));
        const bool panelCounts = !request.quantityPanel || bookingmode == BookingMode::DespatchWithSerialNumbers;
        const bool alreadyInChecked = panelCounts && !allIn && request.extramode != QLatin1String("----");
        const bool questionChecked = panelCounts && !allIn;
        // "++++" typed into the quantity box (no count after it) asks for the
        // user's loan of this item back whole, as many units as were lent
        // or hired; the units of the book-all-in's entries ("++++|3") are
        // the loans' own.
        const QString allInCount = quantityText.section(QLatin1Char('|'), 1, 1);
        const bool wholeLoan = allIn && allInCount.trimmed().isEmpty();
        BookingFlags flags = flagsOf(request);
        // Typed into the panel, the loan's units are items counted, also on
        // a hire: the shelf takes all of them back, not one for the loan.
        // The book-all-in's entries were lent on this page too: where the
        // page counts every item in its panel ("batchmode"), their units
        // are items counted, not the days of one item hired.
        flags.countedUnits = (!allIn || wholeLoan)
                                 ? panelUnits(request, bookingmode)
                                 : Dictionary::boolOf(prefs.Lookup(QStringLiteral("batchmode"), false)) &&
                                       bookingmode != BookingMode::DespatchWithSerialNumbers &&
                                       bookingmode != BookingMode::ProcessManager;

        for (int round = 0; round < kRounds; ++round) {
            Lookup item(settings, names.itemsbase, QStringLiteral("SELECT * FROM items WHERE itemfield0 = ?"), {itemid});
            if (!item.found()) {
                item.release();
                out.messages << QStringLiteral("No such item ") + itemid;
                out.focus = Focus::Item;
                return out;
            }
            const QString status = item.text(QStringLiteral("itemfield7"));
            if (alreadyInChecked && (same(status, QStringLiteral("IN")) || same(status, QStringLiteral("NEW")))) {
                const bool newIn = same(status, QStringLiteral("NEW")) &&
                                   same(prefs.Text(QStringLiteral("initialbooking")), QStringLiteral("IN"));
                if (!newIn) {
                    item.release();
                    out.messages << QStringLiteral("Item already booked in");
                    return out;
                }
            }
            const QString holder = item.text(QStringLiteral("itemfield12"));
            item.release();
            const QString facts = inFacts(alreadyInChecked, questionChecked, uid, status, holder);

            if (questionChecked && !holder.isEmpty() && !same(holder, uid)) {
                QString name;
                if (uid != QLatin1String("0000")) {
                    Lookup h(settings, names.userbase, QStringLiteral("SELECT * FROM users WHERE userfield0 = ?"), {holder});
                    if (h.found())
                        name = h.text(QStringLiteral("userfield1")) + QLatin1Char(' ') +
                               h.text(QStringLiteral("userfield2")) + QLatin1Char(' ') +
                               h.text(QStringLiteral("userfield3"));
                }
                // A handheld batch books in with the user it names, unasked.
                const bool withThisUser =
                    request.where == -1 ||
                    questions.ask(QStringLiteral("Item was booked out to a different user: ") + name + QChar(13) +
                                      QStringLiteral("Book in with this user? (Click 'No' to change user)"),
                                  QStringLiteral("Book In With This User?"));
                if (!withThisUser) {
                    out.focus = prefs.Bool(QStringLiteral("multiitem")) ? Focus::Item : Focus::User;
                    return out;
                }
            }

            // A book-all-in entry carries the units of its loan: the quantity
            // panel a look-up or a refused quantity left showing does not
            // make it read its marker as a typed quantity (none, so one
            // unit), which left the rest of the loan out.
            int units = 1;
            if (allIn && !wholeLoan) {
                units = unitsOf(allInCount);
            } else if (flags.countedUnits && !wholeLoan) {
                units = bookingforms::typedunits(quantityText).value_or(1);
            }
            const QString dispnum = dispnumber(request);

            bool again = false;
            BookingUnit unit(settings);
            const bool ok = inbookingunit(unit, [&](BookingUnit &u) {
                again = false;
                const BookingUnit::ItemRow row = u.lockItem(itemid);
                if (!row.found || inFacts(alreadyInChecked, questionChecked, uid, row.status, row.holder) != facts) {
                    again = true;
                    return false;
                }
                int booked = units;
                if (!pos) {
                    const int held = loanUnits(u, itemid, uid);
                    // A book-all-in entry is the loan as it was read before
                    // the run; another station may have booked it in since,
                    // whole or in part. What is left of it comes in; a loan
                    // that ended meanwhile is in already, and booked in again
                    // its units would be counted on the shelf twice.
                    if (allIn && !wholeLoan && units > 0) {
                        if (held == 0) {
                            u.tell(QStringLiteral("Item already booked in"));
                            return false;
                        }
                        booked = std::min(units, held);
                    }
                    // Nor does "++++" typed by a user who holds none of the
                    // item book in another's loan, unasked.
                    if (wholeLoan && held == 0) {
                        u.tell(QStringLiteral("This ") + settings.titles.user + QStringLiteral(" has none of this ") +
                               settings.titles.item + QStringLiteral(" booked out"));
                        return false;
                    }
                    if (wholeLoan)
                        booked = held;
                    // A return of more units than the user's loan holds would
                    // put the rest on the shelf though no one ever lent them,
                    // whichever page or device asks for it; so would a stock
                    // item's unit handed in by a user who holds none of it (a
                    // single item another user holds is handed over instead,
                    // its holder's loan ending).
                    if (held > 0 && booked > held) {
                        u.tell(onlyHeldMessage(held, settings));
                        return false;
                    }
                    if (held == 0 && !same(row.holder, uid) && unitsThereAre(u, itemid, row.stock, flags.countedUnits) > 1) {
                        u.tell(QStringLiteral("This ") + settings.titles.user + QStringLiteral(" has none of this ") +
                               settings.titles.item + QStringLiteral(" booked out"));
                        return false;
                    }
                }
                if (pos)
                    return bookinout(QStringLiteral("IN"), line->item, till->poscustomer(), QString(),
                                     QString(), QString(), dispnum, QString(), row.stock, posUnits(line->quantity),
                                     transmode, QString(), line->price, line->discount, line->vat, row.holder, &u,
                                     flags);
                return bookinout(QStringLiteral("IN"), itemid, uid, nameField, request.usercomment,
                                 request.itemcomment, dispnum, QString(), row.stock, booked, transmode, quantityText,
                                 QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), row.holder, &u,
                                 flags);
            });
            out.messages << unit.takeMessages();
            if (again)
                continue;
            out.done = ok;
            if (ok) {
                out.written = writtenBy(request);
                const QString notice = bookingnotice(QStringLiteral("IN"), pos ? line->item : itemid,
                                                     pos ? QString() : nameField, transmode, request.quote,
                                                     settings);
                if (!notice.isEmpty())
                    out.notices << notice;
            }
            return out;
        }
        return out;
    } catch (...) {
        errors::logCaught("dbbookin");
        out.done = false;
        out.messages << QStringLiteral("dbbookin exception");
        return out;
    }
}

BookingOutcome bookallin(const BookingRequest &request, BookingQuestions &questions)
{
    BookingOutcome out;
    bool answer = false;
    const RunSettings &settings = settingsOf(request);
    try {
        du::DbHandle db = du::dbopen(settings.names.logbase, settings);
        if (!db)
            return out;
        du::RecordSetPtr rs =
            du::datasqlselect(db, QStringLiteral("SELECT * FROM curlist WHERE userid = ?"), {request.userid});
        if (!rs) {
            // Loans that cannot be read are no user without loans: said so,
            // the operator would look for the items elsewhere while they
            // stand on file as lent.
            const QString why = db->ErrorMessage();
            du::dbclose(db);
            qWarning().noquote() << "Book all in: the loans of" << request.userid << "could not be read:" << why;
            out.messages << QStringLiteral("The loans of the %1 \"%2\" could not be read, so nothing was booked in: %3")
                                .arg(settings.titles.user, request.userid,
                                     why.isEmpty() ? QStringLiteral("the database refused the look-up.") : why);
            return out;
        }
        if (rs->atEOF()) {
            rs->Close();
            du::dbclose(db);
            out.messages << QStringLiteral("No ") + settings.titles.item + QStringLiteral("s allocated to this ") +
                                settings.titles.user;
            return out;
        }
        QStringList entries;
        try {
            while (!rs->atEOF()) {
                entries << lookuputil::text(rs, QStringLiteral("itemid")) + QLatin1Char('|') +
                               lookuputil::text(rs, QStringLiteral("units"));
                rs->MoveNext();
                lookuputil::yield();
            }
        } catch (...) {
            errors::logCaught("dbbookallin");
            rs->Close();
            du::dbclose(db);
            out.messages << QStringLiteral("dbbookallin exception");
            return out;
        }
        rs->Close();
        du::dbclose(db);
        entries << QString();  // the empty entry after the last row
        for (const QString &entry : entries) {
            BookingRequest line = request;
            line.itemid = entry.section(QLatin1Char('|'), 0, 0);
            line.quantity = QStringLiteral("++++|") + entry.section(QLatin1Char('|'), 1, 1);
            if (!line.itemid.isEmpty()) {
                const BookingOutcome one = bookin(line, questions);
                answer = one.done;
                out.merge(one);
            }
            // The page shows the line being booked, and the empty one last.
            out.itemid = line.itemid;
            out.quantity = line.quantity;
            lookuputil::yield();
        }
    } catch (...) {
        errors::logCaught("dbbookallin");
        out.messages << QStringLiteral("dbbookallin exception");
    }
    out.done = answer;
    return out;
}

} // namespace datastore
