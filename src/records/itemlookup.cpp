#include "records/itemlookup.h"

#include "state/exceptions.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "records/booking.h"
#include "records/bookingforms.h"
#include "records/picturestore.h"
#include "records/datastore.h"
#include "records/lookuputil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace itemlookup {

namespace lu = lookuputil;

namespace {

// The till's bound of an amount, in cents: a long row of digits typed as a
// price stops here instead of overflowing.
constexpr qint64 kMaxCents = 10'000'000'000'000LL;

// The mark between the whole part and the fraction: "." and also "," where
// the user's locale writes decimals so, as the till reads the same price
// text; an item's price is typed on its page in the user's form.
bool isDecimalMark(QChar c)
{
    return c == QLatin1Char('.') ||
           (c == QLatin1Char(',') && QLocale().decimalPoint() == QLatin1String(","));
}

// The decimal number a text begins with, in hundredths (cents, or
// hundredths of a percent), the third decimal rounding half away from zero;
// 0 when the text begins with no number. Read from the digits themselves,
// as the till reads them: through a binary fraction 10.05 × 10 % would be
// 1.00499… and round to the cent below.
qint64 hundredths(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    auto digit = [&](int at) { return text.at(at).unicode() >= '0' && text.at(at).unicode() <= '9'; };
    qint64 value = 0;
    bool digits = false;
    for (; i < n && digit(i); ++i) {
        digits = true;
        value = std::min<qint64>(value * 10 + (text.at(i).unicode() - '0'), kMaxCents);
    }
    value = std::min<qint64>(value * 100, kMaxCents);
    if (i < n && isDecimalMark(text.at(i))) {
        ++i;
        for (int place = 0; i < n && digit(i); ++place, ++i) {
            digits = true;
            const int d = text.at(i).unicode() - '0';
            if (place == 0)
                value += d * 10;
            else if (place == 1)
                value += d;
            else if (place == 2 && d >= 5)
                value += 1;
        }
    }
    if (!digits)
        return 0;
    return negative ? -value : value;
}

// A rate or a percentage in hundredths of a percent, bounded as the till
// bounds it: 0 to 10,000 %.
qint64 rateOf(const QString &text) { return std::clamp<qint64>(hundredths(text), 0, 1'000'000); }

// v × rate / 100 %, v in cents and rate in hundredths of a percent, rounded
// half away from zero at the cent.
qint64 percentOf(qint64 v, qint64 rate)
{
    const __int128 a = __int128(v) * rate;
    const __int128 q = ((a < 0 ? -a : a) + 5000) / 10000;
    return qint64(a < 0 ? -q : q);
}

QString centsText(qint64 cents) { return lu::money(double(cents) / 100.0); }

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
    const qint64 price = hundredths(priceText);

    qint64 discount = 0;
    if (handheld) {
        if (!incomingDiscount.isEmpty())
            discount = percentOf(price, rateOf(incomingDiscount.section(QLatin1Char('%'), 0, 0)));
    } else if (!discountText.isEmpty()) {
        discount = discountText.contains(QLatin1Char('%')) ? percentOf(price, rateOf(discountText))
                                                           : hundredths(discountText);
    }

    Pricing p;
    p.price = priceText;
    p.discount = centsText(discount);
    QString rateText = taxField.split(QLatin1Char('-')).value(1);
    if (rateText.isEmpty())
        rateText = vatrate + QLatin1Char('%');
    const qint64 tax = percentOf(price - discount, rateOf(rateText));
    p.taxAmount = double(tax) / 100.0;
    p.tax = centsText(tax);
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
        throw RuntimeException("the items database could not be opened");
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
    for (int n : {1, 2, 3, 4, 5, 7, 9, 29, 31, 32, 36})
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

} // namespace itemlookup
