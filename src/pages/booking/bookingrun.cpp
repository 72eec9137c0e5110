#include "pages/booking/bookingrun.h"
#include "pages/booking/bookingpage.h"

#include "state/runstate.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "db/databaseutils.h"
#include "devices/handheld/mobilewindow.h"
#include "pos/window/poswindow.h"
#include "records/bookingforms.h"
#include "records/bookingmode.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "records/itemlookup.h"
#include "records/locmove.h"
#include "records/reserve.h"
#include "records/lookuputil.h"
#include "records/useritems.h"
#include "records/userlookup.h"
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"
#include "uicommon/progresswindows.h"
#include "ui/uiservice.h"

namespace mainwin {

bool AskTheOperator::ask(const QString &question, const QString &title)
{
    return datastore::yesnobox(question, title, &m_window);
}

using bookingpage::Page;

datastore::BookingRequest pageBookingRequest(Page &p, int where, const QString &itemid)
{
    const main &w = p.window;
    datastore::BookingRequest r;
    r.settings = &p.settings;
    r.where = where;
    r.userid = p.userid->text();
    r.itemid = itemid.isEmpty() ? p.itemid->text() : itemid;
    r.username = p.copycat[0]->text();
    r.usercomment = p.comment->text();
    r.itemcomment = p.comment1->text();
    r.quantity = p.BookQuantity->text();
    const QWidget *panel = p.bookquancan;
    r.quantityPanel = panel && !panel->isHidden();
    r.dueback = p.dueback->text();
    r.price = p.pricing.price;
    r.discount = p.pricing.discount;
    r.tax = p.pricing.tax;
    // While the handheld import window holds the page, a time-stamped
    // batch books at the moment of the scan it is booking.
    if (w.imposcre == 1) {
        if (const handheld::mobilewindow *batch = handheld::mobilewindow::current()) {
            r.batchDate = batch->gbdate;
            r.batchTime = batch->gbtime;
        }
    }
    r.quote = w.dispctrl == main::QuotePage;
    // Only a till sale books the till's line for its customer; no other
    // booking reaches the till.
    if (datastore::BookingMode(lookuputil::prefInt(p.settings.prefs, QStringLiteral("bookingmode"))) ==
        datastore::BookingMode::DespatchSalesManager)
        r.till = &poswin::till();
    r.extramode = w.extramode;
    return r;
}

namespace {

void showNotice(Page &p, const QString &caption)
{
    booking *notice = booking::instance();
    // The user's name comes as the look-up keeps it for the booking tables,
    // title, first name and surname joined by code 8; on screen they stand
    // apart, as in the user's details on the page (the code was drawn as a
    // box between the words).
    QString shown = caption;
    shown.replace(QChar(8), QLatin1Char(' '));
    notice->setCaption(shown);
    notice->Timer1()->setSingleShot(true);
    notice->placeOver(&p.window);
    notice->show();
    notice->repaint();
}

} // namespace

void showBookingOutcome(Page &p, const datastore::BookingOutcome &o)
{
    if (o.userid)
        p.userid->setText(*o.userid);
    if (o.itemid)
        p.itemid->setText(*o.itemid);
    if (o.quantity)
        p.BookQuantity->setText(*o.quantity);
    // The location's name copied into the moved item's field 2 is shown on
    // the item page when that page shows the moved item. Another item left
    // on that page keeps its own field 2: shown there, the name was stored
    // into that item by its next save.
    if (o.locationName && lookuputil::same(p.window.Itemfield(0)->text().trimmed(), p.itemid->text().trimmed()))
        p.window.Itemfield(2)->setText(*o.locationName);
    if (!o.refreshUser.isEmpty() && p.userid->text() == o.refreshUser)
        MainMod::lookupuser(p, 0);
    else if (o.username)
        p.copycat[0]->setText(*o.username);
    for (const QString &m : o.messages)
        ui::msgbox(m);
    if (o.batchOpened)
        p.batchOpen = true;
    if (o.resetPage)
        resetbookingscreen(p);
    switch (o.focus) {
    case datastore::BookingOutcome::Focus::User:
        p.userid->setFocus();
        break;
    case datastore::BookingOutcome::Focus::Item:
        p.itemid->setFocus();
        break;
    case datastore::BookingOutcome::Focus::None:
        break;
    }
    for (const QString &n : o.notices)
        showNotice(p, n);
}

bool dueDateUnreadable(const Page &p)
{
    if (!p.due || p.due->isHidden() || !p.dueback)
        return false;
    const QString text = p.dueback->text().trimmed();
    return !text.isEmpty() && !text.startsWith(QLatin1String("**")) && !datastore::bookingforms::parsetypeddate(text);
}

void refuseDueDate(Page &p)
{
    ui::msgbox(QStringLiteral("The due date \"") + p.dueback->text().trimmed() +
               QStringLiteral("\" cannot be read as a date"));
    p.dueback->setFocus(Qt::OtherFocusReason);
}

datastore::BookingOutcome pageBookOut(Page &p, int where, const QString &itemid, bool extendUnasked)
{
    // A read-only database lends, quotes and refunds nothing, on the page
    // and from the handheld batch alike.
    if (datastore::refuseReadOnly(p.settings))
        return {};
    // The handheld batch (where -1) books through the page with dates of
    // its own; only the page's own book-outs read the typed due date.
    if (where >= 0 && dueDateUnreadable(p)) {
        refuseDueDate(p);
        return {};
    }
    AskTheOperator ask(p.window);
    datastore::BookingRequest r = pageBookingRequest(p, where, itemid);
    r.extendUnasked = extendUnasked;
    const datastore::BookingOutcome o = datastore::bookout(r, ask);
    if (!o.transaction.isEmpty())
        p.settings.lastBookOut = o.transaction;
    showBookingOutcome(p, o);
    return o;
}

bool dbbookout(Page &p, int where, const QString &itemid, bool extendUnasked)
{
    return pageBookOut(p, where, itemid, extendUnasked).done;
}

bool dbbookout(int where, const QString &itemid, bool extendUnasked)
{
    return dbbookout(bookingpage::current(), where, itemid, extendUnasked);
}

bool dbbookin(Page &p, int where, const QString &itemid)
{
    if (datastore::refuseReadOnly(p.settings))
        return false;
    AskTheOperator ask(p.window);
    const datastore::BookingOutcome o = datastore::bookin(pageBookingRequest(p, where, itemid), ask);
    showBookingOutcome(p, o);
    return o.done;
}

bool dbbookin(int where, const QString &itemid) { return dbbookin(bookingpage::current(), where, itemid); }

bool dbbookallin(Page &p, const QString &userid)
{
    if (datastore::refuseReadOnly(p.settings))
        return false;
    AskTheOperator ask(p.window);
    datastore::BookingRequest r = pageBookingRequest(p, 0);
    r.userid = userid;
    const datastore::BookingOutcome o = datastore::bookallin(r, ask);
    showBookingOutcome(p, o);
    return o.done;
}

bool dbreserve(Page &p, const QString &datetext)
{
    if (datastore::refuseReadOnly(p.settings))
        return false;
    AskTheOperator ask(p.window);
    const datastore::BookingOutcome o = datastore::reserve(pageBookingRequest(p, 0), datetext, ask);
    showBookingOutcome(p, o);
    return o.done;
}

bool dbreserve(const QString &datetext) { return dbreserve(bookingpage::current(), datetext); }

bool dbcancelreserveitem(Page &p)
{
    if (datastore::refuseReadOnly(p.settings))
        return false;
    const datastore::BookingOutcome o = datastore::cancelreservation(pageBookingRequest(p, 0));
    showBookingOutcome(p, o);
    return o.done;
}

bool dbcancelreserveitem() { return dbcancelreserveitem(bookingpage::current()); }

bool dbchangelocation(Page &p)
{
    if (datastore::refuseReadOnly(p.settings))
        return false;
    const datastore::BookingOutcome o = datastore::changelocation(pageBookingRequest(p, 0));
    showBookingOutcome(p, o);
    return o.done;
}

bool dbchangelocation() { return dbchangelocation(bookingpage::current()); }

bool dbextendall(const QString &userId) { return dbextendall(bookingpage::current(), userId); }

namespace {

// The due date the loans of an extend-all run move to: the date in the due
// back box, or with the box empty a loan period from now, as a booking made
// now is proposed (a box left empty read as no date and made every loan due
// at once). Written as the booking tables write dates, which the booking
// reads back whatever the user's date form.
QString extendedDueDate(const Page &p)
{
    const QString typed = p.dueback->text();
    if (!typed.trimmed().isEmpty())
        return typed;
    bool timed = false;
    const QDateTime due = itemlookup::proposeddue(lookuputil::now(), lookuputil::pref(p.settings.prefs, QStringLiteral("loanperiod")),
                                                  lookuputil::prefInt(p.settings.prefs, QStringLiteral("loanoptions")), true, &timed);
    namespace forms = datastore::bookingforms;
    return timed ? forms::sqldate(due.date()) + QLatin1Char(' ') + forms::timeofday(due.time()) : forms::sqldate(due.date());
}

} // namespace

bool dbextendall(Page &p, const QString &userId)
{
    if (datastore::refuseReadOnly(p.settings))
        return false;
    bool last = false;
    databaseutils::DbHandle db;
    databaseutils::RecordSetPtr rs;
    // Said once for the run, before any loan moves.
    if (dueDateUnreadable(p)) {
        refuseDueDate(p);
        return false;
    }
    try {
        const lookuputil::ClosesOnExit closing(rs, db);
        db = databaseutils::dbopen(p.settings.names.logbase, p.settings);
        if (!db)
            return false;
        QStringList ids;
        rs = databaseutils::datasqlselect(db, QStringLiteral("select itemid from curlist where userid = ?"), {userId});
        if (!lookuputil::hasRow(rs)) {
            ui::msgbox(QStringLiteral("No ") + p.settings.titles.item + QStringLiteral("s allocated to this ") +
                       p.settings.titles.user);
        } else {
            for (; !rs->atEOF(); rs->MoveNext()) {
                ids << lookuputil::text(rs, QStringLiteral("itemid"));
                lookuputil::yield();
            }
        }
        lookuputil::close(rs);
        lookuputil::close(db);

        // The last field is the empty one after the final line end.
        ids << QString();
        const QString due = extendedDueDate(p);
        AskTheOperator ask(p.window);
        for (const QString &id : ids) {
            p.itemid->setText(id);
            if (!p.itemid->text().isEmpty()) {
                // Each loan keeps its units: the quantity box, whatever a
                // look-up left in it, counts for none of them.
                datastore::BookingRequest r = pageBookingRequest(p, 0);
                r.extendUnasked = true;
                r.extendLoan = true;
                r.quantityPanel = false;
                r.dueback = due;
                const datastore::BookingOutcome o = datastore::bookout(r, ask);
                showBookingOutcome(p, o);
                last = o.done;
            }
            lookuputil::yield();
        }
        return last;
    } catch (...) {
        ui::tellCaught("extend all");
        return last;
    }
}

} // namespace mainwin

namespace MainMod {

namespace lu = lookuputil;

bool lookupuser(int mode, datastore::PointOfSale *till) { return lookupuser(bookingpage::current(), mode, till); }

bool lookupuser(bookingpage::Page &p, int mode, datastore::PointOfSale *till)
{
    mainwin::main &m = p.window;
    p.copycat[0]->clear();
    if (mode == 1)
        p.userid->setText(till ? till->poscustomer() : QString());
    if (!((mode == 1 || !p.userid->text().isEmpty()) && !m.lookingUp)) {
        m.lookingUp = false;
        return true;
    }
    const lu::InLookup busy(m.lookingUp);
    const QString userId = p.userid->text();
    try {
        const userlookup::UserRecord user = userlookup::find(userId, mode == 0, p.settings);
        if (!user.opened) {
            // The database layer has reported it; without the user's record
            // no booking may go on.
            return false;
        }
        if (!user.found) {
            ui::msgbox(QStringLiteral("No such ") + p.settings.titles.user);
            return false;
        }
        const QStringList &f = user.fields;
        p.copycat[0]->setText(user.name);
        QString visible = user.name;
        visible.replace(QChar(8), QLatin1Char(' '));
        p.copycat[12]->setText(visible);
        if (mode == 1 && till) {
            const QChar cr(13);
            till->posCustomerAddress(f[1] + QLatin1Char(' ') + f[2] + QLatin1Char(' ') + f[3] + cr + f[5] + cr + f[8] +
                                     cr + f[9] + cr + f[11] + QLatin1Char(',') + f[12] + cr + f[13]);
        }
        if (mode == 0) {
            if (user.pictureFailed)
                return false;
            // Repainted only when it shows another picture.
            const qint64 before = m.userpic.cacheKey();
            m.userpic = QPixmap::fromImage(user.picture);
            if (QWidget *canvas = p.Canvas13; canvas && m.userpic.cacheKey() != before)
                canvas->update();
        }

        p.listedUser = userId;
        getuseritemscurrent(userId, p.ListBox9, p.settings);

        // The user's comment shows unless the overdue warning takes its place.
        p.comment->setText(user.comment);
        if (userlookup::holdsOverdue(userId, lu::now(), p.settings))
            p.comment->setText(QStringLiteral("This user has overdue items"));
        return true;
    } catch (...) {
        // Not "no such user": the look-up could not be made.
        ui::tellCaught("lookupuser");
        return false;
    }
}

} // namespace MainMod
