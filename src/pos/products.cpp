/*
 * Makes one till-roll line from a product code or a typed cash amount, keeps the roll of such
 * lines, and prints and files them. finditem only hands the line back: TillRoll::add enters it,
 * and subtotal gives the running total that finditem asks for. A product's stock is already
 * lowered when finditem reports it found, so a second call for the same entry lowers it again.
 * checkout neither empties the roll nor moves the counter; pay and clear do that and belong after
 * it, since the totals record carries the current number and sum.
 */
#include "pos/products.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "pos/files.h"
#include "pos/receipts.h"
#include "records/bookingforms.h"
#include "state/csvtext.h"

#include <QFile>

namespace pos {

namespace bf = datastore::bookingforms;

namespace {

// The leading signed whole number of a quantity (a return is negative).
qint64 signedUnits(const QString &text)
{
    // The sign is taken off before readUnits sees the text, so "-3" becomes -readUnits("3"), that
    // is -3. Stock counts are read this way too, as they can fall below zero.
    const QString t = text.trimmed();
    return t.startsWith(QLatin1Char('-')) ? -readUnits(t.mid(1)) : readUnits(t);
}

} // namespace

FindOutcome finditem(const QString &entry, const QString &quantity, Money runningTotal, const QString &vatrate)
{
    FindOutcome out;
    // A blank entry comes back not found and without a message, as do a quantity of 0 and a
    // refused return further down. The check also ensures that entry.at(0) has a character to
    // read.
    if (entry.trimmed().isEmpty())
        return out;
    const qint64 q = signedUnits(quantity);
    out.line.code = entry;
    out.line.quantity = quantity;
    const QChar sign = entry.at(0);
    if (sign == QChar(0x00A3) || sign == QLatin1Char('$') || sign == QChar(0x20AC)) {
        out.found = true;
        out.line.description = QStringLiteral("Cash Item");
        Money unit;
        Money vat;
        // A final "v" marks the amount as net. With "£10v", quantity 2 and a rate of 20, net is
        // 10.00, the unit 12.00, the line total 24.00 and its VAT 4.00; quantity -2 gives -24.00
        // and -4.00. Without the "v" the amount is charged as typed and the VAT stays zero.
        if (entry.endsWith(QLatin1Char('v'))) {
            const Money net = readMoney(entry.mid(1, entry.size() - 2));
            const qint64 rate = readRate(vatrate);
            unit = net + percentOf(net, rate);
            vat = percentOf(times(net, q < 0 ? -q : q), rate);
            if (q < 0)
                vat = Money() - vat;
        } else {
            unit = readMoney(entry.mid(1));
        }
        out.line.unitPrice = moneyText(unit);
        out.line.lineTotal = moneyText(times(unit, q < 0 ? -q : q));
        if (q < 0)
            out.line.lineTotal = moneyText(Money() - times(unit, -q));
        out.line.vatTotal = moneyText(vat);
        return out;
    }

    const QString folder = tillFolder();
    if (folder.isEmpty()) {
        out.message = QStringLiteral("There is no folder for the till's files");
        return out;
    }
    // Qt keeps connections by name, and adding one under a name in use replaces the earlier one,
    // so each call makes its own.
    const QString name = QStringLiteral("hxproducts-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(folder + QStringLiteral("/TamselDB"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READWRITE"));
        if (!db.open()) {
            out.message = db.lastError().text();
        } else {
            QSqlQuery find(db);
            find.prepare(QStringLiteral("SELECT e1, e2, e13, e15, e17, e27 FROM products WHERE e1 = ? OR e26 = ?"));
            find.addBindValue(entry);
            find.addBindValue(entry);
            if (!find.exec() || !find.next()) {
                out.message = find.lastError().isValid() ? find.lastError().text() : QStringLiteral("No Items Found");
            } else if (q == 0 || (q < 0 && (runningTotal - readMoney(find.value(4).toString())).cents < 0)) {
                // Nothing to sell, or a return larger than the roll so far.
            } else {
                // The entry may have matched e26 instead of e1, so the update below goes by the e1
                // of the row found and not by what was typed.
                const QString key = find.value(0).toString();
                const QString e27 = find.value(5).toString();
                // A blank e27 is told from a written 0, which stands as the product's own rate.
                // Both readers must give the unit percentOf expects.
                const qint64 rate = e27.trimmed().isEmpty() ? readRate(vatrate) : readFraction(e27);
                const Money net = readMoney(find.value(4).toString());
                const Money unit = net + percentOf(net, rate);
                const qint64 n = q < 0 ? -q : q;
                Money total = times(unit, n);
                // VAT is taken on the net of all units, so it is rounded once for the line; the
                // total is built from the rounded unit price and can differ by pennies from net
                // plus VAT.
                Money vat = percentOf(times(net, n), rate);
                if (q < 0) {
                    total = Money() - total;
                    vat = Money() - vat;
                }
                out.line.description = find.value(1).toString();
                out.line.unitPrice = moneyText(unit);
                out.line.lineTotal = moneyText(total);
                out.line.vatTotal = moneyText(vat);
                // Subtracting the signed quantity serves both ways: a count of 10 becomes 8 when 2
                // are sold and 12 when 2 come back.
                auto lowered = [&](const QVariant &count) {
                    return QString::number(signedUnits(count.toString()) - q);
                };
                QSqlQuery stock(db);
                stock.prepare(QStringLiteral("UPDATE products SET e13 = ?, e15 = ? WHERE e1 = ?"));
                stock.addBindValue(lowered(find.value(2)));
                stock.addBindValue(lowered(find.value(3)));
                stock.addBindValue(key);
                // The row's values cannot be read after finish, so the key and both counts are
                // taken before it.
                find.finish();
                // The line is already filled here, but found is set only once the stock is
                // written, so a caller must go by found and not by the line's texts.
                if (!stock.exec())
                    out.message = stock.lastError().text();
                else
                    out.found = true;
            }
            db.close();
        }
    }
    // The inner block has ended by now, so the handle and its queries are gone; Qt warns of a
    // connection still in use if one is removed while they live.
    QSqlDatabase::removeDatabase(name);
    return out;
}

namespace {

QString field(QString text) { return text.replace(QLatin1Char(','), QLatin1Char(' ')); }

// Both pad but never cut; the lower bound of 0 keeps a text wider than its column from giving a
// negative count.
QString left(const QString &t, int w) { return t + QString(qMax(0, w - int(t.size())), QLatin1Char(' ')); }
QString right(const QString &t, int w) { return QString(qMax(0, w - int(t.size())), QLatin1Char(' ')) + t; }

QString appendText(const QString &name, const QString &line)
{
    const QString folder = tillFolder();
    if (folder.isEmpty())
        return QStringLiteral("There is no folder for the till's files");
    QFile f(folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::Append))
        return QStringLiteral("\"") + name + QStringLiteral("\" could not be written: ") + f.errorString();
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    // QFile buffers what it is given, so a full disk may show only at the flush; both results are
    // checked.
    if (f.write(bytes) != bytes.size() || !f.flush())
        return QStringLiteral("\"") + name + QStringLiteral("\" could not be written: ") + f.errorString();
    return {};
}

// For plain fields only: a record already made by csvtext goes straight to appendText, as field()
// would blank the commas inside it.
QString appendLine(const QString &name, const QStringList &fields)
{
    QStringList cleaned;
    for (const QString &v : fields)
        cleaned << field(v);
    return appendText(name, cleaned.join(QLatin1Char(',')));
}

} // namespace

QString rollCentred(const QString &text)
{
    // "ABCDE" gets 17 blanks on each side, 39 characters in all; from 39 characters on a text gets
    // none.
    const QString blanks(qMax(0, 20 - int((text.size() + 1) / 2)), QLatin1Char(' '));
    return blanks + text + blanks;
}

QString rollLineText(const RollLine &line)
{
    return left(line.quantity, 5) + left(line.description.left(14), 15) + right(line.unitPrice, 10) +
           right(line.lineTotal, 10) + QLatin1Char('\n');
}

QStringList checkoutText(const QString &due, Money tendered, Money change, int counter, const QDateTime &at,
                         const ReceiptSettings &settings)
{
    const QString pad(20, QLatin1Char(' '));
    const QString nl(QLatin1Char('\n'));
    QStringList out;
    // checkout sends the first two entries, the total and the tender, ahead of the rest, so their
    // place in this list matters.
    out << pad + right(QStringLiteral("Total:"), 10) + right(due, 10) + nl;
    out << pad + right(QStringLiteral("Tendered:"), 10) + right(moneyText(tendered), 10) + nl;
    out << pad + right(QStringLiteral("Change:"), 10) + right(moneyText(change), 10) + nl;
    out << nl;
    out << left(QString::number(counter), 5) + right(bf::shortdate(at.date()), 15) + QString(10, QLatin1Char(' ')) +
               right(bf::shorttime(at.time()), 10) + nl;
    out << right(QStringLiteral("You were served by:"), 20) + QString(15, QLatin1Char(' ')) + nl;
    // Each setting is held between 0 and 1000, so a negative one adds no lines and a huge one
    // cannot run the paper out endlessly.
    for (int i = 0; i < qBound(0, settings.endLines, 1000) + qBound(0, settings.startLines, 1000); ++i)
        out << QStringLiteral("    ") + nl;
    for (const QString &head : {settings.business, settings.header2, settings.vatNumber})
        out << rollCentred(head) + nl;
    out << nl;
    out << left(QStringLiteral("Qu"), 5) + left(QStringLiteral("Item"), 15) + right(QStringLiteral("Cost"), 10) +
               right(QStringLiteral("Line"), 10) + nl;
    return out;
}

void TillRoll::print(const QStringList &lines) const
{
    if (m_settings.cashDrawer != 1)
        return;
    // Print_Port's result is not used, so the roll and its files go on whatever the printer did.
    for (const QString &l : lines)
        Print_Port(l);
}

Money TillRoll::subtotal() const
{
    Money sum;
    for (const RollLine &l : m_lines)
        sum += readMoney(l.lineTotal);
    return sum;
}

QString TillRoll::add(const RollLine &line, const QDateTime &at)
{
    // The line is in the roll and sent to print before the file is tried, so a returned reason
    // means only that the file lacks it; adding it again would charge it twice.
    m_lines.prepend(line);
    print({rollLineText(line)});
    return appendLine(dayFileName(QStringLiteral("ReceiptsDB"), at.date()),
                      {QString::number(m_counter), bf::shortdate(at.date()), bf::shorttime(at.time()), line.quantity,
                       line.code, line.unitPrice, line.lineTotal, line.vatTotal});
}

std::optional<Money> TillRoll::checkout(Money tendered, const QString &user, const QDateTime &at, QString *message)
{
    const Money due = subtotal();
    if (tendered < due) {
        if (message)
            *message = QStringLiteral("Please tender correct amount");
        return std::nullopt;
    }
    const Money change = tendered - due;
    const QStringList printed = checkoutText(moneyText(due), tendered, change, m_counter, at, m_settings);
    print(printed.mid(0, 2));
    // A failed write does not undo the checkout: the rest is still printed and the change
    // returned, with the reason in message. A caller must therefore read message even when it gets
    // a change.
    const QString failed = appendText(
        dayFileName(QStringLiteral("ReceiptTotalsDB"), at.date()),
        csvtext::record({QString::number(m_counter), bf::shortdate(at.date()), bf::shorttime(at.time()), moneyText(due),
                         user}));
    print(printed.mid(2));
    if (message)
        *message = failed;
    return change;
}

bool TillRoll::pay(QString *error)
{
    // The number moves on in memory even when saving fails, so the next receipt of this run does
    // not repeat it.
    ++m_counter;
    return saveCounter(m_counter, error);
}

} // namespace pos
