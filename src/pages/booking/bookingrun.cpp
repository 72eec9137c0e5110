#include "pages/booking/bookingrun.h"
#include "pages/booking/bookingpage.h"

#include "state/runstate.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "db/databaseutils.h"
#include "records/datastore.h"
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
    r.quantityPanel = panel && !panel->isHidden();
    r.dueback = w.dueback()->text();
    r.price = w.pricing.price;
    r.discount = w.pricing.discount;
    r.tax = w.pricing.tax;
    r.batchMoment = w.imposcre == 1;
    r.quote = w.dispctrl == main::QuotePage;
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
    notice->repaint();
}

} // namespace

void showBookingOutcome(const datastore::BookingOutcome &o)
{
    main &w = instance();
    if (o.userid)
        w.userid()->setText(*o.userid);
    if (o.itemid)
        w.itemid()->setText(*o.itemid);
    if (o.quantity)
        w.BookQuantity()->setText(*o.quantity);
    if (o.locationName)
        w.Itemfield(2)->setText(*o.locationName);
    if (!o.refreshUser.isEmpty() && w.userid()->text() == o.refreshUser)
        MainMod::lookupuser(0);
    else if (o.username)
        w.copycat(0)->setText(*o.username);
    for (const QString &m : o.messages)
        ui::msgbox(m);
    if (o.batchOpened)
        if (bookingpage::Page *page = bookingpage::Page::of(w))
            page->batchOpen = true;
    if (o.resetPage)
        resetbookingscreen();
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

datastore::BookingOutcome pageBookOut(int where, const QString &itemid, bool extendUnasked)
{
    AskTheOperator ask(instance());
    datastore::BookingRequest r = pageBookingRequest(where, itemid);
    r.extendUnasked = extendUnasked;
    const datastore::BookingOutcome o = datastore::bookout(r, ask);
    showBookingOutcome(o);
    return o;
}

bool dbbookout(int where, const QString &itemid, bool extendUnasked)
{
    return pageBookOut(where, itemid, extendUnasked).done;
}

bool dbbookin(int where, const QString &itemid)
{
    AskTheOperator ask(instance());
    const datastore::BookingOutcome o = datastore::bookin(pageBookingRequest(where, itemid), ask);
    showBookingOutcome(o);
    return o.done;
}

bool dbbookallin(const QString &userid)
{
    AskTheOperator ask(instance());
    datastore::BookingRequest r = pageBookingRequest(0);
    r.userid = userid;
    const datastore::BookingOutcome o = datastore::bookallin(r, ask);
    showBookingOutcome(o);
    return o.done;
}

bool dbreserve(const QString &datetext)
{
    AskTheOperator ask(instance());
    const datastore::BookingOutcome o = datastore::reserve(pageBookingRequest(0), datetext, ask);
    showBookingOutcome(o);
    return o.done;
}

bool dbcancelreserveitem()
{
    const datastore::BookingOutcome o = datastore::cancelreservation(pageBookingRequest(0));
    showBookingOutcome(o);
    return o.done;
}

bool dbchangelocation()
{
    const datastore::BookingOutcome o = datastore::changelocation(pageBookingRequest(0));
    showBookingOutcome(o);
    return o.done;
}

bool dbextendall(const QString &userId)
{
    bool last = false;
    databaseutils::DbHandle db;
    databaseutils::RecordSetPtr rs;
    try {
        const lookuputil::ClosesOnExit closing(rs, db);
        db = databaseutils::dbopen(init::dbNames.logbase);
        if (!db)
            return false;
        QStringList ids;
        rs = databaseutils::datasqlselect(db, QStringLiteral("select itemid from curlist where userid = ?"), {userId});
        if (!lookuputil::hasRow(rs)) {
            ui::msgbox(QStringLiteral("No ") + init::data1title + QStringLiteral("s allocated to this ") +
                       init::data2title);
        } else {
            for (; !rs->atEOF(); rs->MoveNext()) {
                ids << lookuputil::text(rs, QStringLiteral("itemid"));
                lookuputil::yield();
            }
        }
        lookuputil::close(rs);
        lookuputil::close(db);

        auto &m = instance();
        // The last field is the empty one after the final line end.
        ids << QString();
        for (const QString &id : ids) {
            m.itemid()->setText(id);
            if (!m.itemid()->text().isEmpty())
                last = dbbookout(0, QString(), true);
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

bool lookupuser(int mode)
{
    mainwin::main &m = mainwin::instance();
    m.copycat(0)->clear();
    if (mode == 1)
        m.userid()->setText(datastore::pointofsale()->poscustomer());
    if (!((mode == 1 || !m.userid()->text().isEmpty()) && !m.lookingUp)) {
        m.lookingUp = false;
        return true;
    }
    const lu::InLookup busy(m.lookingUp);
    const QString userId = m.userid()->text();
    try {
        const userlookup::UserRecord user = userlookup::find(userId, mode == 0);
        if (!user.opened) {
            // The database layer has reported it; without the user's record
            // no booking may go on.
            return false;
        }
        if (!user.found) {
            ui::msgbox(QStringLiteral("No such ") + init::data2title);
            return false;
        }
        const QStringList &f = user.fields;
        m.copycat(0)->setText(user.name);
        QString visible = user.name;
        visible.replace(QChar(8), QLatin1Char(' '));
        m.copycat(12)->setText(visible);
        if (mode == 1) {
            const QChar cr(13);
            datastore::pointofsale()->posCustomerAddress(f[1] + QLatin1Char(' ') + f[2] + QLatin1Char(' ') + f[3] + cr +
                                                         f[5] + cr + f[8] + cr + f[9] + cr + f[11] +
                                                         QLatin1Char(',') + f[12] + cr + f[13]);
        }
        if (mode == 0) {
            if (user.pictureFailed)
                return false;
            // Repainted only when it shows another picture.
            const qint64 before = m.userpic.cacheKey();
            m.userpic = QPixmap::fromImage(user.picture);
            if (QWidget *canvas = m.Canvas13(); canvas && m.userpic.cacheKey() != before)
                canvas->update();
        }

        getuseritemscurrent(userId, m.ListBox9());

        // The user's comment shows unless the overdue warning takes its place.
        m.comment()->setText(user.comment);
        if (userlookup::holdsOverdue(userId, lu::now()))
            m.comment()->setText(QStringLiteral("This user has overdue items"));
        return true;
    } catch (...) {
        // Not "no such user": the look-up could not be made.
        ui::tellCaught("lookupuser");
        return false;
    }
}

} // namespace MainMod
