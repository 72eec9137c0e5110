#include "pos/receipts.h"
#include "state/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "db/databaseutils.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "thermal/thermalprinter.h"
#include "ui/uiservice.h"

namespace pos {

namespace du = databaseutils;
using namespace escpos;

namespace {

QByteArray body(const ReceiptValues &v, const QString &kind)
{
    QByteArray out;
    if (!kind.trimmed().isEmpty())
        out += centred(QStringLiteral("Mercatto Copy"), 2);
    if (v.mode == Mode::Refund)
        out += centred(QStringLiteral("Refund Receipt"), 2);
    for (const ReceiptValues::Item &item : v.items) {
        // A quantity wider than its four places prints whole, and the
        // description gives up the places it takes: the tab then still
        // reaches the totals' column, where a wider start would carry the
        // amount past the end of the paper's line.
        const int extra = qMax(0, printedLength(item.quantity) - 4);
        out += padded(item.quantity, 4, false) + ' ' + padded(item.description, qMax(0, 26 - extra), true) + '\t' +
               amountField(item.linePrice) + '\n';
    }
    out += '\n';
    out += totalLine(QStringLiteral("Goods"), v.goods, 1);
    out += totalLine(QStringLiteral("VAT"), v.vat, 1);
    out += totalLine(QStringLiteral("Total"), v.total, 2);
    if (!v.cash.isEmpty())
        out += totalLine(QStringLiteral("Cash Paid"), v.cash, 2);
    if (!v.card.isEmpty())
        out += totalLine(QStringLiteral("Card Payment"), v.card, 2);
    const QString name = v.operatorLabel.section(QLatin1Char(':'), 1, 1).trimmed();
    if (!name.isEmpty())
        out += centred(QStringLiteral("You were served by ") + name, 2);
    QString number = v.transactionLabel;
    number.remove(QStringLiteral("Transaction ID: "));
    const Stamp at = stampOf(v.at.isValid() ? v.at : label::now());
    out += centred(at.date + QLatin1Char(' ') + at.time + QStringLiteral(" ID: ") + number, 2);
    return out;
}

// A total of the report: "0.00" its magnitude, "-0.00" with its sign.
QString unsignedText(Money m) { return moneyText(Money(m.cents < 0 ? -m.cents : m.cents)); }

Money centsOf(const du::FieldPtr &f)
{
    if (!f)
        return {};
    const double v = f->DoubleValue();
    if (!std::isfinite(v))
        return {};
    const double c = std::round(v * 100.0);
    return Money(qint64(qBound(-double(kMaxCents), c, double(kMaxCents))));
}

// The cash and card totals of the rows a filter selects; nothing when the
// statement gives no result.
std::optional<std::pair<Money, Money>> takings(const du::DbHandle &db, const QString &period, const QString &rows,
                                               const QVariantList &values)
{
    const bool sqlite = datastore::dbconn.server == 0;
    auto sum = [&](const char *column) {
        return sqlite ? QStringLiteral("total(%1)").arg(QLatin1String(column))
                      : QStringLiteral("COALESCE(SUM(CAST(%1 AS DECIMAL(15,2))),0)").arg(QLatin1String(column));
    };
    QString sql = QStringLiteral("SELECT ") + sum("cash") + QStringLiteral(", ") + sum("card") +
                  QStringLiteral(" FROM transdata WHERE ") + period;
    if (!rows.isEmpty())
        sql += QStringLiteral(" AND ") + rows;
    const du::RecordSetPtr rs = du::datasqlselect(db, sql, values);
    if (!rs || rs->FieldCount() < 2 || rs->atEOF())
        return std::nullopt;
    const std::pair<Money, Money> out{centsOf(rs->IdxField(1)), centsOf(rs->IdxField(2))};
    rs->Close();
    return out;
}

PeriodTakings period(const du::DbHandle &db, const QString &filter, const QVariantList &values)
{
    // Texts compared as texts: a refund's "-" sorts below "0", a sale's
    // digits above it (and a quote's empty amounts below).
    static const QString refunds = QStringLiteral("(card < '0' OR cash < '0')");
    static const QString sales = QStringLiteral("(card > '0' OR cash > '0')");
    PeriodTakings p;
    if (const auto r = takings(db, filter, refunds, values))
        p.refunds = r->first + r->second;
    if (const auto s = takings(db, filter, sales, values))
        p.sales = s->first + s->second;
    if (const auto a = takings(db, filter, QString(), values)) {
        p.cash = a->first;
        p.card = a->second;
    }
    return p;
}

void periodLines(QByteArray &out, const PeriodTakings &p, const QStringList &labels)
{
    if (p.refunds)
        out += totalLine(labels.at(0), unsignedText(*p.refunds), 1);
    if (p.sales)
        out += totalLine(labels.at(1), unsignedText(*p.sales), 2);
    if (p.cash && p.card) {
        out += totalLine(labels.at(2), moneyText(*p.cash), 1);
        out += totalLine(labels.at(3), moneyText(*p.card), 2);
        out += totalLine(labels.at(4), moneyText(*p.cash + *p.card), 2);
    }
}

// The characters of the tail's texts that the printer's table has none for.
QString unprintableOf(const Tail &t)
{
    QString all = t.web + t.taxNumber;
    for (const QString &line : t.header)
        all += line;
    return unprintable(all);
}

// A text that will not print whole is said before it prints, so no one
// hands over a receipt or a report believing it reads what the till holds.
void sayUnprintable(const QString &characters)
{
    if (characters.isEmpty() || receiptQueue().isEmpty())
        return;
    QStringList each;
    for (const uint c : characters.toUcs4())
        each << QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
    ui::msgbox(QStringLiteral("The receipt printer has no character for ") + each.join(QStringLiteral(" ")) +
               QStringLiteral(": each prints as \"?\""));
}

QString stampLine(const QDateTime &at)
{
    const Stamp s = stampOf(at);
    return s.date + QLatin1Char(' ') + s.time;
}

} // namespace

QByteArray receiptJob(const ReceiptValues &values, const QString &kind, const Tail &t)
{
    return preamble() + body(values, kind) + tail(t);
}

std::optional<DayReport> readDayReport(const QDateTime &at)
{
    const du::DbHandle db = du::dbopen(init::dbNames.logbase);
    if (!db)
        return std::nullopt;
    DayReport r;
    r.at = at;
    const Stamp s = stampOf(at);
    r.day = period(db, QStringLiteral("date = ?"), {s.date});
    const QStringList days = weekDates(at.date());
    QVariantList weekValues{s.week};
    for (const QString &d : days)
        weekValues << d;
    r.week = period(db, QStringLiteral("week = ? AND date IN (?, ?, ?, ?, ?, ?, ?)"), weekValues);
    du::dbclose(db);
    return r;
}

QByteArray endOfDayJob(const DayReport &report, const Tail &t)
{
    QByteArray out = preamble();
    const QString stamp = stampLine(report.at);
    out += centred(QStringLiteral("Daily Totals"), 2);
    out += '\n';
    out += centred(stamp, 2);
    periodLines(out, report.day,
                {QStringLiteral("Total Refunds"), QStringLiteral("Total Sales"), QStringLiteral("Total Cash Takings"),
                 QStringLiteral("Total Card Takings"), QStringLiteral("Total Net Receipts")});
    out += centred(QStringLiteral("Weekly Totals"), 2);
    periodLines(out, report.week,
                {QStringLiteral("Total Weeks Refunds"), QStringLiteral("Total Weeks Sales"),
                 QStringLiteral("Total Weeks Cash"), QStringLiteral("Total Weeks Card"),
                 QStringLiteral("Total Weeks Net")});
    out += centred(stamp, 2);
    return out + tail(t);
}

QString jobFilePath()
{
    // Made once for the run, readable and writable by the user alone, and
    // removed when the program ends.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid())
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/halvexpro-pos-XXXXXX"));
    if (!folder->isValid())
        return {};
    return folder->filePath(QStringLiteral("printfile.tmp"));
}

QString receiptQueue()
{
    const QString q = init::prefsdictionary.HasKey(QStringLiteral("posprinter"))
                          ? init::prefsdictionary.Text(QStringLiteral("posprinter"))
                          : QString();
    if (q.isEmpty() || q == QLatin1String("Not Connected"))
        return {};
    return q;
}

bool directposprinter(const QString &path, const QString &, bool tellStopped)
{
    QFile job(path);
    if (!QFileInfo(path).isFile() || !job.open(QIODevice::ReadOnly)) {
        ui::msgbox(QStringLiteral("Couldn't open job file ") + QFileInfo(path).fileName());
        return false;
    }
    job.close();
    const QString queue = receiptQueue();
    if (queue.isEmpty())
        return false;
    for (;;) {
        if (ThermalPrinter::lprfile(path, queue).isEmpty()) {
            // Taken, but held: the customer waiting for the receipt is
            // told why nothing comes out, and that the job is not lost.
            if (tellStopped && ThermalPrinter::queueStopped(queue))
                ui::msgbox(ThermalPrinter::stoppedQueueText(queue));
            return true;
        }
        // A queue deleted since it was chosen takes no job however often it
        // is tried, and cables and power are not the cause: said by name,
        // with where another is chosen.
        if (ThermalPrinter::queueGone(queue)) {
            ui::msgbox(QStringLiteral("The receipt printer \"%1\" is no longer in the system's printer settings, so "
                                      "nothing was printed: choose another one beside \"POS Printer\" on the Receipts "
                                      "tab of the settings.")
                           .arg(queue));
            return false;
        }
        if (!ui::askYesNo(QStringLiteral("Sending to printer failed check cables and power and try again?"),
                          QStringLiteral("Sending To Printer Failed")))
            return false;
    }
}

bool printjob(const QByteArray &job, bool tellStopped)
{
    const QString path = jobFilePath();
    QSaveFile out(path);
    if (path.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(job) != job.size() || !out.commit()) {
        ui::msgbox(QStringLiteral("The receipt printer's job could not be written: ") +
                   (path.isEmpty() ? QStringLiteral("there is no folder for it") : out.errorString()));
        return false;
    }
    return directposprinter(path, QString(), tellStopped);
}

bool printreceipt(const ReceiptValues &values, const QString &kind)
{
    if (values.mode == Mode::GoodsIn)
        return false;
    const Tail t = tailFromPrefs();
    // Said with the customer receipt, not again with its copy.
    if (kind.trimmed().isEmpty()) {
        QString all = values.goods + values.vat + values.total + values.cash + values.card + values.operatorLabel +
                      values.transactionLabel;
        for (const ReceiptValues::Item &item : values.items)
            all += item.quantity + item.description + item.linePrice;
        sayUnprintable(unprintable(all + unprintableOf(t)));
    }
    return printjob(receiptJob(values, kind, t), kind.trimmed().isEmpty());
}

bool printendofday(Mode mode, const QDateTime &at)
{
    if (mode == Mode::GoodsIn)
        return false;
    const std::optional<DayReport> report = readDayReport(at);
    if (!report)
        return false;
    const Tail t = tailFromPrefs();
    sayUnprintable(unprintableOf(t));
    return printjob(endOfDayJob(*report, t));
}

std::optional<bool> quoteStored(const QString &dispnum)
{
    const du::DbHandle db = du::dbopen(init::dbNames.logbase);
    if (!db)
        return std::nullopt;
    const du::RecordSetPtr rs = du::datasqlselect(db, QStringLiteral("SELECT dispnum FROM quotes WHERE dispnum = ?"),
                                                  {du::textvalue(dispnum)});
    const bool found = rs && !rs->atEOF();
    if (rs)
        rs->Close();
    du::dbclose(db);
    return found;
}

bool Print_Port(const QString &text)
{
    // The line ends are the line's own; every other byte is text. The
    // printer keeps the sets the last receipt chose, so the line chooses
    // its own: the U.S. set (a "#" of the line prints as "#") and the
    // receipts' table.
    QByteArray job = kCharsetUSA + kTable1252;
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            job += '\n';
        job += printerText(parts.at(i), false);
    }
    // A line each item: a stopped queue is said with the sale's receipt,
    // not in a box for every line.
    return printjob(job, false);
}

} // namespace pos
