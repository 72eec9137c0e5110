// The booking page's item look-up: the item's record (itemlookup::find)
// written into the page's fields.
#include "pages/booking/bookingrun.h"
#include "pages/booking/bookingpage.h"

#include "state/runstate.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/bookingforms.h"
#include "records/bookingmode.h"
#include "records/itemlookup.h"
#include "records/lookuputil.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "ui/uiservice.h"

namespace MainMod {

namespace lu = lookuputil;


namespace {

bool contains(const QString &text, const QString &part) { return text.contains(part, Qt::CaseInsensitive); }

// The booking decision and the availability text (mode 0 writes the page).
void decide(bookingpage::Page &p, int mode, const QString &status, int quantity, const QString &stockText)
{
    const QString item = p.settings.titles.item;
    const datastore::BookingMode bookingmode = datastore::bookingMode(p.settings.prefs);
    const bool batch = lu::prefBool(p.settings.prefs, QStringLiteral("batchmode"));
    const QString initial = lu::pref(p.settings.prefs, QStringLiteral("initialbooking"));
    const QString statusLine = QStringLiteral("This ") + item + QStringLiteral(" is ") + status;
    const QString initialCaption =
        lu::same(initial, QStringLiteral("IN")) ? QStringLiteral("Book In") : QStringLiteral("Book Out");

    if (bookingmode == datastore::BookingMode::TicketMatch) {
        if (lu::same(status, QStringLiteral("OUT")) || lu::same(status, QStringLiteral("SCANNED"))) {
            p.ItemStatus->setText(QStringLiteral("This ") + item + QStringLiteral(" is ALREADY SCANNED"));
            p.comment1->setText(QStringLiteral("CHECK TICKET"));
        } else {
            p.ItemStatus->setText(QStringLiteral("This ") + item + QStringLiteral(" is VALID"));
            p.comment1->setText(QStringLiteral("OK TO ACCEPT"));
        }
    } else if (mode == 0) {
        const QString top = p.Toplabel->text();
        ButtonBox *box = p.BookingBox;
        if (contains(top, QStringLiteral("Reserve"))) {
            if (!status.isEmpty())
                p.ItemStatus->setText(statusLine);
            box->setCaption(QStringLiteral("Reserve ") + item);
        } else if (contains(top, QStringLiteral("Reservation"))) {
            if (!status.isEmpty())
                p.ItemStatus->setText(statusLine);
            box->setCaption(QStringLiteral("Cancel Reserve"));
        } else if (contains(top, QStringLiteral("Component")) ||
                   (!p.settings.titles.location.isEmpty() && contains(top, p.settings.titles.location))) {
            // Component and location screens keep what they show. A
            // handheld batch books each scan in or out by this line, so for
            // it the line shows this item's status (the line an earlier
            // item left, or the page reset's empty one, had every returned
            // item booked out again).
            if (p.batchLookup) {
                if (status.isEmpty())
                    p.ItemStatus->clear();
                else
                    p.ItemStatus->setText(statusLine);
            }
        } else if (status.isEmpty()) {
            p.ItemStatus->clear();
            box->setCaption(initialCaption);
        } else if (batch && lu::same(top, QStringLiteral("Book Out"))) {
            if (quantity < 1) {
                p.ItemStatus->setText(QStringLiteral("None of this ") + item + QStringLiteral(" available "));
                ui::msgbox(QStringLiteral("You cannot book this out as there are none available"));
                box->setEnabled(false);
            } else {
                p.ItemStatus->setText(QStringLiteral("More of this ") + item + QStringLiteral(" available "));
                box->setEnabled(true);
            }
            box->setCaption(QStringLiteral("Book Out"));
        } else if (batch && lu::same(top, QStringLiteral("Book In"))) {
            p.ItemStatus->clear();
            box->setCaption(QStringLiteral("Book In"));
            p.BookQuantity->setText(QStringLiteral("1"));
        } else {
            p.ItemStatus->setText(statusLine);
            if (lu::same(status, QStringLiteral("OUT")))
                box->setCaption(QStringLiteral("Book In"));
            else if (lu::same(status, QStringLiteral("IN")))
                box->setCaption(QStringLiteral("Book Out"));
            else
                box->setCaption(initialCaption);
        }
    }

    if (batch) {
        if (mode == 0)
            p.StaticText18->setText(stockText.isEmpty() ? QStringLiteral("1 available")
                                                          : stockText + QStringLiteral(" available"));
        p.BookQuantity->setText(QStringLiteral("1"));
    } else if (mode == 0) {
        p.StaticText18->clear();
    }
}

// The due-back date and the overdue note.
void duedate(bookingpage::Page &p, int mode, const QString &status, const QString &dueField, const QString &dueMoment)
{
    const bool notOnLoan = status.isEmpty() || lu::same(status, QStringLiteral("IN")) ||
                           lu::same(status, QStringLiteral("NEW"));
    const QDateTime now = lu::now();
    // A date the operator picked or typed before entering the item stands.
    const bool chosen = mode == 0 && !p.chosenDue.trimmed().isEmpty() && p.dueback->text() == p.chosenDue;
    if (notOnLoan) {
        const datastore::BookingMode bookingmode = datastore::bookingMode(p.settings.prefs);
        if (mode == 0 && bookingmode != datastore::BookingMode::BatchLocationManager) {
            if (!chosen)
                proposeDueDate(p);
        } else {
            p.dueback->clear();
        }
        return;
    }
    // The loan's due moment, as a seconds count beside its due date.
    bool timed = false;
    const qint64 dueSeconds = dueMoment.trimmed().toLongLong(&timed);
    const bool dayForm = dueField.contains(QLatin1Char('-'));
    // A date in the system's own short form that its parser cannot read
    // (one an import wrote with dots or words) is the day of its moment.
    const std::optional<QDate> due = itemlookup::dueday(dueField, dueMoment);
    if (mode == 0 && !chosen && !contains(p.Toplabel->text(), QStringLiteral("Reserve"))) {
        p.dueback->setText(due ? datastore::bookingforms::shortdate(*due) : QString());
        p.lookedUpDue = p.dueback->text();
    }
    // An item is due back by the end of its due day; as the user's warning
    // and the overdue report have it, a loan due today at a time of day
    // (hired by the hour) is overdue once that time has passed, and a due
    // date in any other form than the day's counts by its moment.
    bool overdue = due && now.date() > *due;
    if (timed && (!dayForm || (due && *due == now.date() && dueSeconds % 86400 != 0)))
        overdue = dueSeconds < lu::totalSeconds(now);
    if (overdue && mode == 0)
        p.comment1->setText(QStringLiteral("This ") + p.settings.titles.item + QStringLiteral(" is overdue"));
}

// Stock control, mode 0: the quantity panel.
void quantitypanel(bookingpage::Page &p)
{
    const datastore::BookingMode bookingmode = datastore::bookingMode(p.settings.prefs);
    const bool show = (!p.StaticText18->text().isEmpty() || bookingmode == datastore::BookingMode::DespatchWithSerialNumbers) && bookingmode != datastore::BookingMode::OperationManager;
    if (show)
        p.bookquancan->setVisible(true);
    else if (bookingmode != datastore::BookingMode::ProcessManager)
        p.bookquancan->setVisible(false);
}

} // namespace

void proposeDueDate(bookingpage::Page &p)
{
    bool timed = false;
    const QDateTime due = itemlookup::proposeddue(lu::now(), lu::pref(p.settings.prefs, QStringLiteral("loanperiod")),
                                                  lu::prefInt(p.settings.prefs, QStringLiteral("loanoptions")), true, &timed);
    p.dueback->setText(itemlookup::duebacktext(due, timed));
    p.lookedUpDue = p.dueback->text();
}

bool lookupitem(int mode, const QString &itemId) { return lookupitem(bookingpage::current(), mode, itemId); }

bool lookupitem(bookingpage::Page &p, int mode, const QString &itemIdArg, bool *failed)
{
    if (failed)
        *failed = false;
    mainwin::main &m = p.window;
    p.copycat[3]->clear();
    p.BookingBox->setEnabled(true);

    if (m.lookingUp || (itemIdArg.isEmpty() && p.itemid->text().isEmpty())) {
        m.lookingUp = false;
        return true;
    }
    const QString itemId = itemIdArg.isEmpty() ? p.itemid->text() : itemIdArg;
    const lu::InLookup busy(m.lookingUp);
    try {
        const itemlookup::ItemRecord item = itemlookup::find(itemId, mode == 0, p.settings);
        if (!item.found) {
            if (mode == 0 && !lu::prefBool(p.settings.prefs, QStringLiteral("createitems")))
                ui::msgbox(QStringLiteral("No such ") + p.settings.titles.item);
            return false;
        }

        auto f = [&item](int n) { return item.field(n); };
        const itemlookup::Pricing priced =
            itemlookup::pricing(f(31), f(32), lu::pref(p.settings.prefs, QStringLiteral("vatrate")), m.imposcre == 1, p.pricing.discount);
        if (priced.taxAmount < -0.005) {
            // A discount larger than the price would book a negative tax.
            if (mode == 0)
                ui::msgbox(QStringLiteral("The discount of this ") + p.settings.titles.item +
                           QStringLiteral(" is larger than its price (") + f(31) +
                           QStringLiteral("). Correct the price before booking it."));
            return false;
        }
        p.pricing.discount = priced.discount;
        p.pricing.price = priced.price;
        p.pricing.tax = priced.tax;

        if (mode == 0)
            p.copycat[3]->setText(f(4) + QStringLiteral(" ") + f(1) + QStringLiteral(", ") + f(2) +
                                  QStringLiteral(" ") + f(3) + QStringLiteral(", ") + f(5));
        p.comment1->setText(f(36));

        const QString stockText = item.stock;
        const int quantity = stockText.isEmpty() ? 1 : int(lu::leadingNumber(stockText));

        decide(p, mode, item.status, quantity, stockText);
        // Units of a stock item lent to several users are each user's own
        // loan: the item's row keeps the latest loan's due date, so the
        // user on the page who holds units of it is shown the due date of
        // that user's loan, and told it is overdue by it.
        QString due = item.due;
        QString dueMoment = item.field(17);
        const QString user = p.userid ? p.userid->text().trimmed() : QString();
        if (mode == 0 && !user.isEmpty() && lu::same(item.status, QStringLiteral("OUT"))) {
            const std::optional<QString> own = itemlookup::loanDue(itemId, user, p.settings);
            // A loan row keeps only its day; the item's own due moment (a
            // time of day) belongs to the latest loan.
            if (own && own->trimmed() != item.due.trimmed()) {
                due = *own;
                dueMoment.clear();
            }
        }
        duedate(p, mode, item.status, due, dueMoment);
        if (mode == 0) {
            if (item.pictureFailed) {
                if (failed)
                    *failed = true;
                return false;
            }
            // Repainted only when it shows another picture: an item without
            // one after an item without one leaves the well as it was.
            const qint64 before = m.itempic.cacheKey();
            m.itempic = QPixmap::fromImage(item.picture);
            if (QWidget *canvas = p.Canvas17; canvas && m.itempic.cacheKey() != before)
                canvas->update();
            quantitypanel(p);
        }
        return true;
    } catch (...) {
        // Not "no such item": the look-up could not be made.
        ui::tellCaught("lookupitem");
        if (failed)
            *failed = true;
        return false;
    }
}

} // namespace MainMod
