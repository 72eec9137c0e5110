// The values of the data-text codes that come from the booking side: the
// item's depreciation table ("Depreciation" n) and its overdue fine ("/F");
// and the short tick wait of the handheld pacing.
#include "layout/datatext.h"
#include "state/yield.h"

#include "db/database.h"
#include "label/datasource.h"
#include "db/myrecordset.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "state/clock.h"
#include "records/bookingforms.h"
#include "records/fines.h"
#include "records/lookuputil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace parselabels {

namespace du = databaseutils;

namespace {

QString fieldText(My_RecordSet *record, const QString &name)
{
    const My_FieldPtr f = record->Field(name);
    if (!f || f->Name().isEmpty())
        throw std::runtime_error(("no field " + name).toStdString());
    return f->StringValue();
}

// A purchase date read as every typed date of the program is read (the
// table form 2024-03-07, the user's short and long forms, day, month and
// year with "/", "." or "-"), so a date the booking page takes gives a
// depreciation too.
QDate purchaseDate(const QString &text)
{
    const std::optional<QDateTime> d = datastore::bookingforms::parsedate(text);
    return d ? d->date() : QDate();
}

// The record's due-back date as a one-row result, the form the fine
// calculation reads; the print run's record may be a cached copy that no
// longer stands on its row.
class DueBackRow : public du::RecordSet {
public:
    explicit DueBackRow(const QString &value)
        : m_field(std::make_shared<du::DatabaseField>(QStringLiteral("itemfield9"), value))
    {
    }
    bool atEOF() const override { return false; }
    bool atBOF() const override { return false; }
    void MoveNext() override {}
    void MovePrevious() override {}
    void MoveFirst() override {}
    void MoveLast() override {}
    du::FieldPtr Field(const QString &name) const override
    {
        return name.compare(m_field->Name(), Qt::CaseInsensitive) == 0 ? m_field : nullptr;
    }
    du::FieldPtr IdxField(int index) const override { return index == 1 ? m_field : nullptr; }
    int FieldCount() const override { return 1; }
    int RecordCount() const override { return 1; }
    void Close() override {}

private:
    du::FieldPtr m_field;
};

// The cost as its user typed it: in the user's number form (a group
// separator taken, "1,200" is twelve hundred, not one), else with a point.
// A cost written with both marks in the other form than the user's
// ("1.234,56" under a point locale, "1,234.56" under a comma one) takes
// the last mark as the decimal one and the other as grouping, as nobody
// writes a group after the decimals. Anything else: the number it begins
// with.
double costValue(const QString &text)
{
    bool ok = false;
    double v = QLocale::system().toDouble(text, &ok);
    if (ok)
        return v;
    v = QLocale::c().toDouble(text, &ok);
    if (ok)
        return v;
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    if (dot >= 0 && comma >= 0) {
        const QLatin1Char decimal = dot > comma ? QLatin1Char('.') : QLatin1Char(',');
        const QLatin1Char group = dot > comma ? QLatin1Char(',') : QLatin1Char('.');
        QString plain = text;
        if (plain.indexOf(decimal) == plain.lastIndexOf(decimal)) {
            plain.remove(group);
            plain.replace(decimal, QLatin1Char('.'));
            v = QLocale::c().toDouble(plain, &ok);
            if (ok)
                return v;
        }
    }
    return datastore::bookingforms::numberof(text);
}

// An amount of money in whole pence, halves up, as the decimal figure reads:
// 10.70 at 25 % is 2.675, which a double holds as 2.67499..., and is 2.68.
double wholePence(double amount)
{
    const double pence = QString::number(amount * 100, 'f', 6).toDouble();
    return std::round(pence) / 100;
}

} // namespace

QString depreciationTable(My_RecordSet *record)
{
    if (!record)
        return {};
    QString cost = fieldText(record, QStringLiteral("itemfield32")).trimmed();
    cost.remove(QChar(0x00C2));
    return depreciationTable(cost, fieldText(record, QStringLiteral("itemfield33")),
                             fieldText(record, QStringLiteral("itemfield34")));
}

QString depreciationTable(const QString &costText, const QString &rates, const QString &purchase)
{
    const QDate bought = purchaseDate(purchase);
    if (!bought.isValid())
        return {};
    const QDate today = label::now().date();
    // Bought after today, in this year or a later one (a date typed ahead
    // for an order): it has not lost anything yet.
    if (bought > today)
        return {};
    const int years = today.year() - bought.year();

    // Any leading character that cannot start a number is the currency,
    // "$" as much as "£" or "€".
    QString cost = costText.trimmed();
    QString currency;
    const QChar lead = cost.isEmpty() ? QChar() : cost.at(0);
    if (!lead.isNull() && !lead.isDigit() && lead != QLatin1Char('.') && lead != QLatin1Char('-') &&
        lead != QLatin1Char('+')) {
        currency = cost.left(1);
        cost.remove(0, 1);
    } else if (!cost.isEmpty() && cost.back().category() == QChar::Symbol_Currency) {
        // Much of Europe writes the sign after the amount ("1.234,56 €"):
        // the sign is the currency all the same, and the number is what
        // stands before it.
        currency = cost.right(1);
        cost.chop(1);
    }
    cost = cost.trimmed();
    // No cost typed, or words in its place ("N/A", "unknown"): there is no
    // figure to depreciate, and a table of nothing would show the item as
    // worth nothing, with the first letter taken for a currency sign.
    if (std::none_of(cost.cbegin(), cost.cend(), [](QChar c) { return c.isDigit(); }))
        return {};
    double value = costValue(cost);
    if (!std::isfinite(value))
        value = 0;
    double share = 1;
    QString list = rates;
    if (rates.contains(QLatin1Char(':'))) {
        share = cdblg(rates.section(QLatin1Char(':'), 0, 0)) / 100.0;
        list = rates.section(QLatin1Char(':'), 1, 1);
    }
    // Nothing that depreciates: a share of 0 or none typed before the ":",
    // a cost of 0 or below. A table would show years of ".00", or years
    // below zero beside a value of nothing, for an item that loses nothing.
    if (!(value * share > 0))
        return {};
    const QStringList yearly = list.split(QLatin1Char(','));
    const QChar cr(13);
    QString table;
    double total = 0;
    // Each year's amount is the whole pence it is shown as, and the value
    // left is reckoned from those: the lines and the value add up to the
    // cost, as they would in the books.
    const double depreciating = wholePence(value * share);
    // One line per year so far with a rate; years past the list, or with a
    // rate of 0, depreciate nothing.
    for (int i = 0; i <= years && i < yearly.size(); ++i) {
        const double rate = cdblg(yearly.at(i)) / 100.0;
        if (rate > 0) {
            const double part = wholePence(value * share * rate);
            table += QStringLiteral("Year %1 Depreciation: ").arg(bought.year() + i) + currency + twoDecimals(part) + cr;
            total += part;
        }
        yieldSliced();
    }
    // What is left of the cost, whatever the list's length; rates that add
    // up past 100 % leave nothing rather than a debt.
    table += QStringLiteral("Current Value: ") + currency +
             twoDecimals(std::max(0.0, wholePence(depreciating - total))) + cr;
    return table;
}

QString depreciationLine(const QString &table, int n)
{
    if (n < 0)
        return table;
    const QStringList fields = table.split(QChar(13));
    const int count = int(fields.size()) - 1;
    if (count < 1)
        return {};
    const QString line = n > 0 && n < count ? fields.at(n - 1) : fields.at(count - 1);
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : line.mid(colon + 1);
}

QString overdueFine(const QString &dueBack, const std::optional<QString> &itemid, const label::LoanFine *owed)
{
    if (itemid && owed && owed->resolved) {
        if (!owed->fault.isEmpty())
            throw std::runtime_error(owed->fault.toStdString());
        if (owed->onFile)
            return lookuputil::plainNumber(owed->owed);
    } else if (itemid) {
        if (const std::optional<double> owed = datastore::loanfines(*itemid))
            return lookuputil::plainNumber(*owed);
    }
    const auto row = std::make_shared<DueBackRow>(dueBack);
    return lookuputil::plainNumber(datastore::calcfineforline(row));
}

QString usersFine(const QString &userid, const label::LoanFine *owed)
{
    if (owed && owed->resolved) {
        if (!owed->fault.isEmpty())
            throw std::runtime_error(owed->fault.toStdString());
        return lookuputil::plainNumber(owed->owed);
    }
    return lookuputil::plainNumber(datastore::userloanfines(userid));
}

void Delay(int ticks)
{
    if (ticks <= 0)
        return;
    const qint64 wait = qint64(ticks) * 1000 / 60;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = wait - clock.elapsed();
        if (left <= 0)
            return;
        QThread::msleep(std::min<qint64>(left, 15));
        // The window may redraw; no click, key or socket handler runs.
        if (QCoreApplication::instance())
            yielding::yield();
    }
}

} // namespace parselabels
