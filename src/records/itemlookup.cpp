#include "records/itemlookup.h"

#include "state/exceptions.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "records/booking.h"
#include "records/bookingforms.h"
#include "records/picturestore.h"
#include "records/datastore.h"
#include "records/lookuputil.h"
#include "state/money.h"

#include <cmath>
#include <stdexcept>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace itemlookup {

namespace lu = lookuputil;

namespace {

QString centsText(pos::Money m) { return lu::money(double(m.cents) / 100.0); }

} // namespace

// The figures are worked in whole cents, the discount rounded before the
// tax is taken of what is left, so that the booking records what the till
// charges for the same price text.
Pricing pricing(const QString &priceField, const QString &taxField, const QString &vatrate, bool handheld,
                const QString &incomingDiscount)
{
    const QStringList parts = priceField.split(QLatin1Char('-'));
    const QString priceText = parts.value(0);
    const QString discountText = parts.value(1);
    const pos::Money price = pos::readMoney(priceText);

    pos::Money discount;
    if (handheld) {
        if (!incomingDiscount.isEmpty())
            discount = pos::percentOf(price, pos::readRate(incomingDiscount.section(QLatin1Char('%'), 0, 0)));
    } else if (!discountText.isEmpty()) {
        discount = discountText.contains(QLatin1Char('%')) ? pos::percentOf(price, pos::readRate(discountText))
                                                           : pos::readMoney(discountText);
    }

    Pricing p;
    p.price = priceText;
    p.discount = centsText(discount);
    QString rateText = taxField.split(QLatin1Char('-')).value(1);
    if (rateText.isEmpty())
        rateText = vatrate + QLatin1Char('%');
    const pos::Money tax = pos::percentOf(price - discount, pos::readRate(rateText));
    p.taxAmount = double(tax.cents) / 100.0;
    p.tax = centsText(tax);
    return p;
}

QDateTime proposeddue(const QDateTime &now, const QString &loanperiod, int loanoptions, bool weekendRule, bool *timed)
{
    const double n = lu::leadingNumber(loanperiod);
    qint64 seconds = 0;
    qint64 days = 0;
    bool isTimed = true;
    if (loanperiod.contains(QLatin1Char('h'), Qt::CaseInsensitive))
        seconds = qint64(n * 3600.0);
    else if (loanperiod.contains(QLatin1Char('m'), Qt::CaseInsensitive))
        seconds = qint64(n * 60.0);
    else {
        // Days are calendar days: a night the clocks change in lies
        // between, the loan is still due that many days on, not a day
        // later or earlier for the hour the clocks moved.
        days = qint64(std::trunc(n));
        seconds = qint64((n - double(days)) * 86400.0);
        isTimed = false;
    }
    if (timed)
        *timed = isTimed;
    QDateTime due = now.addDays(days).addSecs(seconds);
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

std::optional<QDate> dueday(const QString &dueField, const QString &dueMoment)
{
    if (const std::optional<QDate> due = storeddue(dueField))
        return due;
    bool timed = false;
    const qint64 dueSeconds = dueMoment.trimmed().toLongLong(&timed);
    if (timed && !dueField.contains(QLatin1Char('-')))
        return datastore::bookingforms::fromtotalseconds(double(dueSeconds)).date();
    if (const std::optional<QDateTime> due = datastore::bookingforms::parsedate(dueField))
        return due->date();
    return std::nullopt;
}

ItemRecord find(const QString &id, bool withPicture) { return find(id, withPicture, datastore::runSettings()); }

ItemRecord find(const QString &id, bool withPicture, const datastore::RunSettings &settings)
{
    const QString &base = settings.names.itemsbase;
    ItemRecord item;
    // Declared first: the result is closed before the connection goes back.
    datastore::BookingReads reads(settings);
    databaseutils::RecordSetPtr rs;
    databaseutils::DbHandle none;
    const lu::ClosesOnExit closing(rs, none);
    // A database that cannot be opened (the database layer has said so) or
    // refuses the look-up is no "no such item".
    if (!reads.opened(base))
        throw AlreadySaidException("the items database could not be opened");
    // The row "*****" holds the numbering of new ids and is no item: a scan
    // or a peer that names it finds nothing (trimmed, as a server compares
    // ids without their trailing blanks).
    if (id.trimmed() == QLatin1String("*****"))
        return item;
    rs = reads.lookup(base, QStringLiteral("select * from {db}items where itemfield0 = ?"), {id}, "items");
    if (!lu::hasRow(rs))
        return item;
    item.found = true;
    // The column names made once, not for each look-up.
    static const QStringList names = [] {
        QStringList l;
        for (int n = 0; n <= 36; ++n)
            l << QStringLiteral("itemfield%1").arg(n);
        return l;
    }();
    for (int n : {0, 1, 2, 3, 4, 5, 7, 9, 17, 29, 31, 32, 36})
        item.fields.insert(n, lu::text(rs, names.at(n)));
    item.status = item.field(7);
    item.stock = item.field(29);
    item.due = item.field(9);
    lu::close(rs);
    if (withPicture) {
        QString prefix;
        const databaseutils::DbHandle db = reads.connection(base, prefix);
        item.pictureFailed = !db;
        if (db)
            item.picture = datastore::readRecordPicture(*db, 0, id, prefix, settings).image;
    }
    return item;
}

QString storedStatus(const QString &id) { return storedStatus(id, datastore::runSettings()); }

QString storedStatus(const QString &id, const datastore::RunSettings &settings)
{
    // Declared first, so that the result is closed before the connection.
    datastore::BookingReads reads(settings);
    databaseutils::RecordSetPtr rs;
    QString status;
    try {
        rs = reads.select(settings.names.itemsbase, QStringLiteral("select itemfield7 from {db}items where itemfield0 = ?"),
                          {id});
        if (lu::hasRow(rs))
            status = lu::text(rs, QStringLiteral("itemfield7"));
    } catch (...) {
        lu::close(rs);
        throw;
    }
    lu::close(rs);
    return status;
}

std::optional<QString> loanDue(const QString &itemId, const QString &userId, const datastore::RunSettings &settings)
{
    datastore::BookingReads reads(settings);
    databaseutils::RecordSetPtr rs = reads.select(
        settings.names.logbase,
        QStringLiteral("select seconds from {db}curlist where itemid = ? and userid = ? and status = ?"),
        {itemId, userId, QStringLiteral("OUT")});
    if (!rs)
        reads.refused(settings.names.logbase, "the user's loan of the item could not be read");
    std::optional<QString> due;
    if (lu::hasRow(rs))
        due = lu::text(rs, QStringLiteral("seconds"));
    lu::close(rs);
    return due;
}

} // namespace itemlookup
