#include "records/itemlookup.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "records/mainscreen.h"
#include "records/bookingforms.h"
#include "records/datastore.h"
#include "records/lookuputil.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace itemlookup {

namespace lu = lookuputil;

Pricing pricing(const QString &priceField, const QString &taxField, const QString &vatrate, bool handheld,
                const QString &incomingDiscount)
{
    const QStringList parts = priceField.split(QLatin1Char('-'));
    const QString priceText = parts.value(0);
    const QString discountText = parts.value(1);
    const double price = lu::leadingNumber(priceText);

    double discount = 0;
    if (handheld) {
        if (!incomingDiscount.isEmpty())
            discount = price * lu::leadingNumber(incomingDiscount.section(QLatin1Char('%'), 0, 0)) / 100.0;
    } else if (!discountText.isEmpty()) {
        discount = discountText.contains(QLatin1Char('%')) ? price * lu::leadingNumber(discountText) / 100.0
                                                           : lu::leadingNumber(discountText);
    }

    Pricing p;
    p.price = priceText;
    p.discount = lu::money(discount);
    QString rateText = taxField.split(QLatin1Char('-')).value(1);
    if (rateText.isEmpty())
        rateText = vatrate + QLatin1Char('%');
    const double rate = lu::leadingNumber(rateText);
    p.taxAmount = (lu::leadingNumber(p.price) - lu::leadingNumber(p.discount)) * rate / 100.0;
    p.tax = lu::money(p.taxAmount);
    return p;
}

QDateTime proposeddue(const QDateTime &now, const QString &loanperiod, int loanoptions, bool weekendRule, bool *timed)
{
    const double n = lu::leadingNumber(loanperiod);
    qint64 seconds = 0;
    bool isTimed = true;
    if (loanperiod.contains(QLatin1Char('h'), Qt::CaseInsensitive))
        seconds = qint64(n * 3600.0);
    else if (loanperiod.contains(QLatin1Char('m'), Qt::CaseInsensitive))
        seconds = qint64(n * 60.0);
    else {
        seconds = qint64(n * 86400.0);
        isTimed = false;
    }
    if (timed)
        *timed = isTimed;
    QDateTime due = now.addSecs(seconds);
    if (weekendRule) {
        const int dow = due.date().dayOfWeek(); // 6 Saturday, 7 Sunday
        switch (loanoptions) {
        case 1:
            if (dow == 6)
                due = due.addDays(1);
            if (due.date().dayOfWeek() == 7)
                due = due.addDays(1);
            break;
        case 2:
            if (dow == 6)
                due = due.addDays(1);
            break;
        case 3:
            if (dow == 7)
                due = due.addDays(1);
            break;
        default:
            break;
        }
    }
    return due;
}

QString duebacktext(const QDateTime &due, bool timed)
{
    QString text = datastore::bookingforms::shortdate(due.date());
    if (timed)
        text += QLatin1Char('-') + datastore::bookingforms::shorttime(due.time());
    return text;
}

std::optional<QDate> storeddue(const QString &text)
{
    if (text.contains(QLatin1Char('/'))) {
        const auto d = datastore::bookingforms::parsedate(text);
        if (!d)
            return std::nullopt;
        return d->date();
    }
    const QDate d = QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

} // namespace itemlookup

namespace MainMod {

using namespace databaseutils;
namespace lu = lookuputil;

namespace {

bool contains(const QString &text, const QString &part) { return text.contains(part, Qt::CaseInsensitive); }

// The booking decision and the availability text (mode 0 writes the page).
void decide(datastore::MainScreen &m, int mode, const QString &status, int quantity, const QString &stockText)
{
    const QString item = init::data1title;
    const int bookingmode = lu::prefInt(QStringLiteral("bookingmode"));
    const bool batch = lu::prefBool(QStringLiteral("batchmode"));
    const QString initial = lu::pref(QStringLiteral("initialbooking"));
    const QString statusLine = QStringLiteral("This ") + item + QStringLiteral(" is ") + status;
    const QString initialCaption =
        lu::same(initial, QStringLiteral("IN")) ? QStringLiteral("Book In") : QStringLiteral("Book Out");

    if (bookingmode == 14) {
        if (lu::same(status, QStringLiteral("OUT")) || lu::same(status, QStringLiteral("SCANNED"))) {
            m.ItemStatus()->setText(QStringLiteral("This ") + item + QStringLiteral(" is ALREADY SCANNED"));
            m.comment1()->setText(QStringLiteral("CHECK TICKET"));
        } else {
            m.ItemStatus()->setText(QStringLiteral("This ") + item + QStringLiteral(" is VALID"));
            m.comment1()->setText(QStringLiteral("OK TO ACCEPT"));
        }
    } else if (mode == 0) {
        const QString top = m.Toplabel()->text();
        ButtonBox *box = m.BookingBox();
        if (contains(top, QStringLiteral("Reserve"))) {
            if (!status.isEmpty())
                m.ItemStatus()->setText(statusLine);
            box->setCaption(QStringLiteral("Reserve ") + item);
        } else if (contains(top, QStringLiteral("Reservation"))) {
            if (!status.isEmpty())
                m.ItemStatus()->setText(statusLine);
            box->setCaption(QStringLiteral("Cancel Reserve"));
        } else if (contains(top, QStringLiteral("Component")) ||
                   (!init::data3title.isEmpty() && contains(top, init::data3title))) {
            // Component and location screens keep what they show.
        } else if (status.isEmpty()) {
            m.ItemStatus()->clear();
            box->setCaption(initialCaption);
        } else if (batch && lu::same(top, QStringLiteral("Book Out"))) {
            if (quantity < 1) {
                m.ItemStatus()->setText(QStringLiteral("None of this ") + item + QStringLiteral(" available "));
                ui::msgbox(QStringLiteral("You cannot book this out as there are none available"));
                box->setEnabled(false);
            } else {
                m.ItemStatus()->setText(QStringLiteral("More of this ") + item + QStringLiteral(" available "));
                box->setEnabled(true);
            }
            box->setCaption(QStringLiteral("Book Out"));
        } else if (batch && lu::same(top, QStringLiteral("Book In"))) {
            m.ItemStatus()->clear();
            box->setCaption(QStringLiteral("Book In"));
            m.BookQuantity()->setText(QStringLiteral("1"));
        } else {
            m.ItemStatus()->setText(statusLine);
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
            m.StaticText18()->setText(stockText.isEmpty() ? QStringLiteral("1 available")
                                                          : stockText + QStringLiteral(" available"));
        m.BookQuantity()->setText(QStringLiteral("1"));
    } else if (mode == 0) {
        m.StaticText18()->clear();
    }
}

// The due-back date and the overdue note.
void duedate(datastore::MainScreen &m, int mode, const QString &status, const QString &dueField)
{
    const bool notOnLoan = status.isEmpty() || lu::same(status, QStringLiteral("IN")) ||
                           lu::same(status, QStringLiteral("NEW"));
    const QDateTime now = lu::now();
    if (notOnLoan) {
        const int bookingmode = lu::prefInt(QStringLiteral("bookingmode"));
        if (mode == 0 && bookingmode != 13) {
            bool timed = false;
            const QDateTime due = itemlookup::proposeddue(now, lu::pref(QStringLiteral("loanperiod")),
                                                          lu::prefInt(QStringLiteral("loanoptions")), true, &timed);
            m.dueback()->setText(itemlookup::duebacktext(due, timed));
        } else {
            m.dueback()->clear();
        }
        return;
    }
    const auto due = itemlookup::storeddue(dueField);
    if (mode == 0 && !contains(m.Toplabel()->text(), QStringLiteral("Reserve")))
        m.dueback()->setText(due ? datastore::bookingforms::shortdate(*due) : QString());
    // An item is due back by the end of its due day.
    if (due && now.date() > *due && mode == 0)
        m.comment1()->setText(QStringLiteral("This ") + init::data1title + QStringLiteral(" is overdue"));
}

// Stock control, mode 0: the quantity panel.
void quantitypanel(datastore::MainScreen &m)
{
    const int bookingmode = lu::prefInt(QStringLiteral("bookingmode"));
    const bool show = (!m.StaticText18()->text().isEmpty() || bookingmode == 7) && bookingmode != 9;
    if (show)
        m.bookquancan()->setVisible(true);
    else if (bookingmode != 10)
        m.bookquancan()->setVisible(false);
}

} // namespace

bool lookupitem(int mode, const QString &itemIdArg)
{
    auto &m = datastore::mainScreen();
    m.copycat(3)->clear();
    m.BookingBox()->setEnabled(true);

    if (MainMod::inlookup != 0 || (itemIdArg.isEmpty() && m.itemid()->text().isEmpty())) {
        MainMod::inlookup = 0;
        return true;
    }
    const QString itemId = itemIdArg.isEmpty() ? m.itemid()->text() : itemIdArg;
    const lu::InLookup busy;
    return lu::runOperation(nullptr, [&](DbHandle &db, RecordSetPtr &rs) {
        db = dbopen(init::itemsbase);
        rs = db ? datasqlselect(db, QStringLiteral("select * from items where itemfield0 = ?"), {itemId}) : nullptr;
        if (!lu::hasRow(rs)) {
            if (mode == 0 && !lu::prefBool(QStringLiteral("createitems")))
                ui::msgbox(QStringLiteral("No such ") + init::data1title);
            return false;
        }

        auto f = [&rs](int n) { return lu::text(rs, QStringLiteral("itemfield%1").arg(n)); };
        const itemlookup::Pricing p =
            itemlookup::pricing(f(31), f(32), lu::pref(QStringLiteral("vatrate")), m.imposcre == 1, init::gdiscount);
        if (p.taxAmount < -0.005) {
            // A discount larger than the price would book a negative tax.
            if (mode == 0)
                ui::msgbox(QStringLiteral("The discount of this ") + init::data1title +
                           QStringLiteral(" is larger than its price (") + f(31) +
                           QStringLiteral("). Correct the price before booking it."));
            return false;
        }
        init::gdiscount = p.discount;
        init::gprice = p.price;
        init::gtax = p.tax;

        if (mode == 0)
            m.copycat(3)->setText(f(4) + QStringLiteral(" ") + f(1) + QStringLiteral(", ") + f(2) +
                                  QStringLiteral(" ") + f(3) + QStringLiteral(", ") + f(5));
        m.comment1()->setText(f(36));

        const QString status = f(7);
        const QString stockText = f(29);
        const int quantity = stockText.isEmpty() ? 1 : int(lu::leadingNumber(stockText));
        const QString dueField = f(9);
        lu::close(rs);

        decide(m, mode, status, quantity, stockText);
        duedate(m, mode, status, dueField);
        if (mode == 0)
            lu::showPicture(db, 0, itemId, m.itempic, m.Canvas17());
        lu::close(db);
        if (mode == 0)
            quantitypanel(m);
        return true;
    });
}

} // namespace MainMod
