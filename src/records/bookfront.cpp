// The book-out and book-in front ends and book all in: the checks of the
// booking page, the point-of-sale window and the handheld batches before a
// booking, and the one call of the booking transaction after them.
#include "records/booking.h"

#include "state/dictionary.h"
#include "state/exceptions.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "records/mainscreen.h"
#include "records/bookingforms.h"
#include "records/datastore.h"
#include "records/fines.h"
#include "records/lookuputil.h"
#include "records/userlookup.h"
#include "uicommon/Canvas.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QtDebug>
#include <cmath>

namespace datastore {

namespace du = databaseutils;

namespace {

Dictionary &prefs() { return init::prefsdictionary; }
using lookuputil::same;

// One look-up: the database and its result, both released when it goes.
// On MySQL it reads through the connection the last booking unit kept,
// naming the database in the statement, and gives it back afterwards.
struct Lookup {
    du::DbHandle db;
    du::RecordSetPtr rs;
    bool kept = false;
    Lookup(const QString &base, const QString &sql, const QVariantList &values)
    {
        if (datastore::server == 1) {
            db = takeserverconnection();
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
        db = du::dbopen(base);
        if (db)
            rs = du::datasqlselect(db, sql, values);
    }
    ~Lookup() { release(); }
    void release()
    {
        if (rs)
            rs->Close();
        rs.reset();
        if (kept)
            keepserverconnection(db);
        else
            du::dbclose(db);
        kept = false;
        db.reset();
    }
    bool found() const { return rs && !rs->atEOF(); }
    QString text(const QString &column) const { return lookuputil::text(rs, column); }
};

bool managerMode(int bookingmode)
{
    return bookingmode == 6 || bookingmode == 9 || bookingmode == 10 || bookingmode == 12;
}

bool panelShown(datastore::MainScreen &w)
{
    const QWidget *panel = w.bookquancan();
    return panel && !panel->isHidden();
}

// A typed quantity as units: positive, whole part.
int unitsOf(const QString &text) { return int(std::trunc(std::fabs(bookingforms::numberof(text)))); }

// A point-of-sale quantity cell: "." as the decimal point, whole part.
int posUnits(const QString &cell) { return int(std::trunc(QLocale::c().toDouble(cell.trimmed()))); }

void focus(QWidget *field)
{
    if (field)
        field->setFocus();
}

QString dispnumber()
{
    return prefs().Text(QStringLiteral("dispnumpre")) + prefs().Text(QStringLiteral("dispnumbody"));
}

// The units a user holds of an item (so that a hand-over closes the loan).
int heldUnits(BookingUnit &unit, const QString &itemid, const QString &userid)
{
    du::RecordSetPtr rs = unit.query(
        QStringLiteral("SELECT units FROM %1 WHERE itemid = ? AND userid = ?").arg(unit.table(QStringLiteral("curlist"))),
        {fittedcolumn(QStringLiteral("curlist"), QStringLiteral("itemid"), itemid),
         fittedcolumn(QStringLiteral("curlist"), QStringLiteral("userid"), userid)});
    const du::FieldPtr f = du::firstcolumn(rs);
    const int units = f ? f->IntegerValue() : 0;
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

void limitRefusal(datastore::MainScreen &w)
{
    ui::msgbox(QStringLiteral("User already has items booked, cannot allocate more."));
    lookuputil::bookingpage()->resetbookingscreen();
    focus(w.userid());
}

} // namespace

bool dbbookout(int where, const QString &itemArg)
{
    datastore::MainScreen &w = datastore::mainScreen();
    try {
        const int bookingmode = prefs().Int(QStringLiteral("bookingmode"));
        std::optional<PosLine> line;
        if (bookingmode == 8) {
            line = pointofsale()->posline(where);
            if (!line) {
                qWarning().noquote() << "dbbookout: the point-of-sale list has no line" << where;
                return false;
            }
            w.itemid()->setText(line->item);
            w.userid()->setText(pointofsale()->poscustomer());
        }
        const QString itemid = itemArg.isEmpty() ? w.itemid()->text() : itemArg;
        const bool batch = where == -1;

        int transmode = 0;
        int limit = 0;
        if (!same(w.userid()->text().trimmed(), QStringLiteral("**TIME"))) {
            const QString uid = w.userid()->text();
            if (uid != QLatin1String("0")) {
                Lookup user(init::userbase, QStringLiteral("SELECT * FROM users WHERE userfield0 = ?"), {uid});
                if (!user.found()) {
                    if (!batch) {
                        user.release();
                        ui::msgbox(QStringLiteral("No such User ") + uid);
                        focus(w.userid());
                        return false;
                    }
                    if (!user.rs) {
                        // The batch goes on with its next line; the log says
                        // why this one was not booked.
                        qWarning().noquote() << "dbbookout: the user" << uid << "could not be looked up:"
                                             << (user.db ? user.db->ErrorMessage() : QStringLiteral("no database"));
                        return false;
                    }
                    MainMod::nouser = uid;
                    w.userid()->setText(QStringLiteral("0000"));
                    w.copycat(0)->setText(QStringLiteral("No User"));
                } else if (batch) {
                    user.release();
                    MainMod::lookupuser(0);
                }
            }
            limit = prefs().Int(QStringLiteral("limititems"));
            if (limit > 0) {
                Lookup held(init::logbase, QStringLiteral("SELECT count(*) FROM curlist WHERE userid = ?"),
                             {w.userid()->text()});
                int n = 0;
                if (held.found()) {
                    if (const du::FieldPtr f = held.rs->IdxField(1))
                        n = f->IntegerValue();
                }
                held.release();
                if (n >= limit) {
                    limitRefusal(w);
                    return false;
                }
            }
            transmode = managerMode(bookingmode) ? 6 : 0;
        } else {
            transmode = bookingmode == 2 ? 2 : bookingmode == 3 ? 3 : 0;
        }
        const bool questionPath = transmode != 2 && transmode != 3 && bookingmode != 8;
        std::optional<int> typedQuantity;

        for (int round = 0; round < kRounds; ++round) {
            Lookup item(init::itemsbase, QStringLiteral("SELECT * FROM items WHERE itemfield0 = ?"), {itemid});
            if (!item.found()) {
                item.release();
                if (!batch) {
                    ui::msgbox(QStringLiteral("No such item ") + itemid);
                    focus(w.itemid());
                } else {
                    MainMod::noitem += QChar(13) + itemid;
                }
                return false;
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
            QString holderComment;

            if (facts != QLatin1String("-")) {
                if (ignoredias != 0 || prefs().Bool(QStringLiteral("createitems")))
                    yes = true;
                else
                    yesnobox(QStringLiteral("This ") + init::data1title +
                                 QStringLiteral(" is already booked out, extend the Due Back Date?"),
                             QStringLiteral("Extend Due Back Date?"));
                if (!yes) {
                    focus(w.itemid());
                    return false;
                }
                if (prefs().Bool(QStringLiteral("multiitem"))) {
                    focus(w.itemid());
                } else {
                    focus(w.userid());
                    if (!same(w.userid()->text(), holder)) {
                        // The holder's loan ends before the item goes to the
                        // new user; both bookings are one unit of work. The
                        // page shows the holder while the hand-over is made.
                        handover = true;
                        const QString kept = w.userid()->text();
                        w.userid()->setText(holder);
                        MainMod::lookupuser(0);
                        holderName = w.copycat(0)->text();
                        holderComment = w.comment()->text();
                        w.userid()->setText(kept);
                        MainMod::lookupuser(0);
                    } else {
                        extension = true;
                    }
                }
            }

            if (!typedQuantity) {
                int quantity = 1;
                if (panelShown(w) && bookingmode != 7 && bookingmode != 10) {
                    quantity = unitsOf(w.BookQuantity()->text());
                    if (quantity == 0)
                        quantity = 1;
                } else {
                    const QString unit = prefs().Text(QStringLiteral("duedatequantity"));
                    if (!unit.isEmpty() && !same(unit, QStringLiteral("Do not evaluate")))
                        quantity = calcquantityfromdate(w.dueback()->text());
                }
                typedQuantity = quantity;
            }
            // An extension lends nothing more: no stock is taken and the loan
            // keeps its units (booked with none, the loan's dates still move).
            const int quantity = extension ? 0 : *typedQuantity;
            const QString dispnum = dispnumber();
            gdisp = dispnum;

            bool again = false;
            bool overLimit = false;
            bool tooFew = false;
            const QString uid = w.userid()->text();
            BookingUnit unit;
            const bool ok = inbookingunit(unit, [&](BookingUnit &u) {
                again = overLimit = tooFew = false;
                const BookingUnit::ItemRow row = u.lockItem(itemid);
                if (!row.found || outFacts(questionPath, row.status, row.stock, row.holder) != facts) {
                    again = true;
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
                if (handover) {
                    const int units = heldUnits(u, itemid, holder);
                    if (!bookinout(QStringLiteral("IN"), itemid, holder, holderName, holderComment,
                                   w.comment1()->text(), QString(), w.dueback()->text(), stockNow, units, transmode,
                                   w.BookQuantity()->text(), init::gprice, init::gdiscount, init::gtax, holder, &u))
                        return false;
                    // The item is in again: the book-out counts the stock it
                    // now has.
                    stockNow = u.lockItem(itemid).stock;
                }
                const int available = stockNow.isEmpty() ? 1 : int(bookingforms::numberof(stockNow));
                if (!extension && available < quantity) {
                    tooFew = true;
                    return false;
                }
                if (bookingmode == 8)
                    return bookinout(QStringLiteral("OUT"), line->item, pointofsale()->poscustomer(), QString(),
                                     QString(), QString(), dispnum, pointofsale()->posduedate(), stockNow,
                                     posUnits(line->quantity), transmode, QString(), line->price, line->discount,
                                     line->vat, QString(), &u);
                return bookinout(bookingmode == 14 ? QStringLiteral("SCANNED") : QStringLiteral("OUT"), itemid, uid,
                                 w.copycat(0)->text(), w.comment()->text(), w.comment1()->text(), dispnum,
                                 w.dueback()->text(), stockNow, quantity, transmode, w.BookQuantity()->text(),
                                 init::gprice, init::gdiscount, init::gtax, QString(), &u);
            });
            if (again)
                continue;
            if (overLimit) {
                limitRefusal(w);
                return false;
            }
            if (tooFew) {
                ui::msgbox(QStringLiteral("You cannot book this out as there are not enough available"));
                parselabels::endedbatch = 1;
                return false;  // the hand-over, if any, went back with its unit
            }
            parselabels::endedbatch = 1;
            if (ok) {
                if (handover)
                    bookingnotice(QStringLiteral("IN"), itemid, holderName, transmode);
                if (bookingmode == 8)
                    bookingnotice(QStringLiteral("OUT"), line->item, QString(), transmode);
                else
                    bookingnotice(bookingmode == 14 ? QStringLiteral("SCANNED") : QStringLiteral("OUT"), itemid,
                                  w.copycat(0)->text(), transmode);
            }
            return ok;
        }
        // The item changed under every round: nothing was booked.
        qWarning().noquote() << "dbbookout: the" << init::data1title << itemid << "changed during each of"
                             << kRounds << "attempts; not booked";
        ui::msgbox(QStringLiteral("The ") + init::data1title + QStringLiteral(" ") + itemid +
                   QStringLiteral(" was changed elsewhere while it was booked; nothing was booked. Please try again."));
        return false;
    } catch (...) {
        errors::logCaught("dbbookout");
        ui::msgbox(QStringLiteral("dbbookout exception"));
        return false;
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

bool dbbookin(int where, const QString &itemArg)
{
    datastore::MainScreen &w = datastore::mainScreen();
    try {
        const int bookingmode = prefs().Int(QStringLiteral("bookingmode"));
        const bool pos = bookingmode == 8 && where != -1;
        std::optional<PosLine> line;
        if (pos) {
            line = pointofsale()->posline(where);
            if (!line)
                throw std::runtime_error("no such point-of-sale line");
            w.itemid()->setText(line->item);
            w.userid()->setText(pointofsale()->poscustomer());
        }
        const QString itemid = itemArg.isEmpty() ? w.itemid()->text() : itemArg;
        const QString uid = w.userid()->text();
        const bool userGiven = !uid.trimmed().isEmpty() && !same(uid.trimmed(), QStringLiteral("**TIME"));

        if (userGiven && uid != QLatin1String("0") && uid != QLatin1String("0000")) {
            Lookup user(init::userbase, QStringLiteral("SELECT * FROM users WHERE userfield0 = ?"), {uid});
            if (!user.found()) {
                user.release();
                ui::msgbox(QStringLiteral("No such User"));
                focus(w.userid());
                return false;
            }
        }
        int transmode = 0;
        if (userGiven)
            transmode = managerMode(bookingmode) ? 6 : 0;
        else
            transmode = bookingmode == 2 ? 2 : bookingmode == 3 ? 3 : 0;

        const QString quantityText = w.BookQuantity()->text();
        const bool allIn = quantityText.startsWith(QLatin1String("++++"));
        const bool panelCounts = !panelShown(w) || bookingmode == 7;
        const bool alreadyInChecked = panelCounts && !allIn && w.extramode != QLatin1String("----");
        const bool questionChecked = panelCounts && !allIn;

        for (int round = 0; round < kRounds; ++round) {
            Lookup item(init::itemsbase, QStringLiteral("SELECT * FROM items WHERE itemfield0 = ?"), {itemid});
            if (!item.found()) {
                item.release();
                ui::msgbox(QStringLiteral("No such item ") + itemid);
                focus(w.itemid());
                return false;
            }
            const QString status = item.text(QStringLiteral("itemfield7"));
            if (alreadyInChecked && (same(status, QStringLiteral("IN")) || same(status, QStringLiteral("NEW")))) {
                const bool newIn = same(status, QStringLiteral("NEW")) &&
                                   same(prefs().Text(QStringLiteral("initialbooking")), QStringLiteral("IN"));
                if (!newIn) {
                    item.release();
                    ui::msgbox(QStringLiteral("Item already booked in"));
                    return false;
                }
            }
            const QString holder = item.text(QStringLiteral("itemfield12"));
            item.release();
            const QString facts = inFacts(alreadyInChecked, questionChecked, uid, status, holder);

            if (questionChecked && !holder.isEmpty() && !same(holder, uid)) {
                QString name;
                if (uid != QLatin1String("0000")) {
                    Lookup h(init::userbase, QStringLiteral("SELECT * FROM users WHERE userfield0 = ?"), {holder});
                    if (h.found())
                        name = h.text(QStringLiteral("userfield1")) + QLatin1Char(' ') +
                               h.text(QStringLiteral("userfield2")) + QLatin1Char(' ') +
                               h.text(QStringLiteral("userfield3"));
                }
                if (where == -1) {
                    yes = true;
                } else {
                    yesnobox(QStringLiteral("Item was booked out to a different user: ") + name + QChar(13) +
                                 QStringLiteral("Book in with this user? (Click 'No' to change user)"),
                             QStringLiteral("Book In With This User?"));
                }
                if (!yes) {
                    focus(prefs().Bool(QStringLiteral("multiitem")) ? static_cast<QWidget *>(w.itemid())
                                                                    : static_cast<QWidget *>(w.userid()));
                    return false;
                }
            }

            int units = 1;
            if (panelShown(w) && bookingmode != 7 && bookingmode != 10) {
                units = unitsOf(quantityText);
                if (units == 0)
                    units = 1;
            } else if (allIn) {
                units = unitsOf(quantityText.section(QLatin1Char('|'), 1, 1));
            }
            const QString dispnum = dispnumber();

            bool again = false;
            BookingUnit unit;
            const bool ok = inbookingunit(unit, [&](BookingUnit &u) {
                again = false;
                const BookingUnit::ItemRow row = u.lockItem(itemid);
                if (!row.found || inFacts(alreadyInChecked, questionChecked, uid, row.status, row.holder) != facts) {
                    again = true;
                    return false;
                }
                if (pos)
                    return bookinout(QStringLiteral("IN"), line->item, pointofsale()->poscustomer(), QString(),
                                     QString(), QString(), dispnum, QString(), row.stock, posUnits(line->quantity),
                                     transmode, QString(), line->price, line->discount, line->vat, row.holder, &u);
                return bookinout(QStringLiteral("IN"), itemid, uid, w.copycat(0)->text(), w.comment()->text(),
                                 w.comment1()->text(), dispnum, QString(), row.stock, units, transmode, quantityText,
                                 QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), row.holder, &u);
            });
            if (again)
                continue;
            if (ok)
                bookingnotice(QStringLiteral("IN"), pos ? line->item : itemid, pos ? QString() : w.copycat(0)->text(),
                              transmode);
            return ok;
        }
        return false;
    } catch (...) {
        errors::logCaught("dbbookin");
        ui::msgbox(QStringLiteral("dbbookin exception"));
        return false;
    }
}

bool dbbookallin(const QString &userid)
{
    datastore::MainScreen &w = datastore::mainScreen();
    bool answer = false;
    try {
        du::DbHandle db = du::dbopen(init::logbase);
        if (!db)
            return false;
        du::RecordSetPtr rs =
            du::datasqlselect(db, QStringLiteral("SELECT * FROM curlist WHERE userid = ?"), {userid});
        if (!rs || rs->atEOF()) {
            if (rs)
                rs->Close();
            du::dbclose(db);
            ui::msgbox(QStringLiteral("No ") + init::data1title + QStringLiteral("s allocated to this ") +
                       init::data2title);
            return false;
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
            ui::msgbox(QStringLiteral("dbbookallin exception"));
            return false;
        }
        rs->Close();
        du::dbclose(db);
        entries << QString();  // the empty entry after the last row
        for (const QString &entry : entries) {
            w.itemid()->setText(entry.section(QLatin1Char('|'), 0, 0));
            w.BookQuantity()->setText(QStringLiteral("++++|") + entry.section(QLatin1Char('|'), 1, 1));
            if (!w.itemid()->text().isEmpty())
                answer = dbbookin(0, QString());
            lookuputil::yield();
        }
    } catch (...) {
        errors::logCaught("dbbookallin");
        ui::msgbox(QStringLiteral("dbbookallin exception"));
    }
    return answer;
}

} // namespace datastore
