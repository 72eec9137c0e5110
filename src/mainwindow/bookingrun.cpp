/*
 * Runs bookings for the main window. The page's fields and the current price, discount and tax are
 * copied into a BookingRequest, the datastore does the booking, and the BookingOutcome it returns
 * is written back to the page. Questions raised during the call go to the operator through
 * AskTheOperator. Each entry point returns the outcome's done flag after the page has been
 * updated.
 */
#include "mainwindow/bookingrun.h"

#include "state/runstate.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/datastore.h"
#include "records/lookuputil.h"
#include "records/userlookup.h"
#include "uicommon/Canvas.h"
#include "uicommon/progresswindows.h"
#include "ui/uiservice.h"

namespace mainwin {

bool AskTheOperator::ask(const QString &question, const QString &title)
{
    return datastore::yesnobox(question, title);
}

// An empty itemid falls back to the page's own item field.
datastore::BookingRequest pageBookingRequest(int where, const QString &itemid)
{
    main &w = instance();
    datastore::BookingRequest r;
    r.where = where;
    r.userid = w.userid()->text();
    r.itemid = itemid.isEmpty() ? w.itemid()->text() : itemid;
    r.username = w.copycat(0)->text();
    r.usercomment = w.comment()->text();
    r.itemcomment = w.comment1()->text();
    r.quantity = w.BookQuantity()->text();
    const QWidget *panel = w.bookquancan();
    // isHidden reads the panel's own hidden state, so a panel inside an undisplayed parent can
    // still count; a null panel gives false.
    r.quantityPanel = panel && !panel->isHidden();
    r.dueback = w.dueback()->text();
    r.price = init::gprice;
    r.discount = init::gdiscount;
    r.tax = init::gtax;
    r.batchMoment = w.imposcre == 1;
    r.quote = w.dispctrl == 2;
    r.extramode = w.extramode;
    return r;
}

namespace {

void showNotice(const QString &caption)
{
    booking *notice = booking::instance();
    notice->setCaption(caption);
    notice->Timer1()->setSingleShot(true);
    notice->placeOver(instance().screenWidget());
    notice->show();
    // Paints at once, without waiting for the event loop.
    notice->repaint();
}

} // namespace

void showBookingOutcome(const datastore::BookingOutcome &o)
{
    main &w = instance();
    // An unset optional leaves its field alone, while a set but empty string clears it.
    if (o.userid)
        w.userid()->setText(*o.userid);
    if (o.itemid)
        w.itemid()->setText(*o.itemid);
    if (o.quantity)
        w.BookQuantity()->setText(*o.quantity);
    // Compared after the new userid is written above; on a match the lookup runs and o.username is
    // ignored.
    if (!o.refreshUser.isEmpty() && w.userid()->text() == o.refreshUser)
        MainMod::lookupuser(0);
    else if (o.username)
        w.copycat(0)->setText(*o.username);
    for (const QString &m : o.messages)
        ui::msgbox(m);
    if (o.resetPage)
        lookuputil::bookingpage()->resetbookingscreen();
    // Focus is set after the messages and the reset, so neither can override it.
    switch (o.focus) {
    case datastore::BookingOutcome::Focus::User:
        w.userid()->setFocus();
        break;
    case datastore::BookingOutcome::Focus::Item:
        w.itemid()->setFocus();
        break;
    case datastore::BookingOutcome::Focus::None:
        break;
    }
    for (const QString &n : o.notices)
        showNotice(n);
}

bool dbbookout(int where, const QString &itemid)
{
    AskTheOperator ask;
    const datastore::BookingOutcome o = datastore::bookout(pageBookingRequest(where, itemid), ask);
    showBookingOutcome(o);
    return o.done;
}

bool dbbookin(int where, const QString &itemid)
{
    AskTheOperator ask;
    const datastore::BookingOutcome o = datastore::bookin(pageBookingRequest(where, itemid), ask);
    showBookingOutcome(o);
    return o.done;
}

bool dbbookallin(const QString &userid)
{
    AskTheOperator ask;
    datastore::BookingRequest r = pageBookingRequest(0);
    // Replaces the page's user even when the argument is empty.
    r.userid = userid;
    const datastore::BookingOutcome o = datastore::bookallin(r, ask);
    showBookingOutcome(o);
    return o.done;
}

} // namespace mainwin
