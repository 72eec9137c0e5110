// The till's figures: money read and written, the line calculation with
// discounts, multi-buy offers and VAT, lines merged by code, the totals,
// how an item's price and VAT texts fill the pane, the products-table
// arrangement, and the till's small files.
#include <gtest/gtest.h>

#include "pos/files.h"
#include "pos/lines.h"
#include "pos/products.h"
#include "records/bookingforms.h"
#include "support/testutil.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include "pos/lookup.h"
#include "state/money.h"

using namespace pos;

namespace {

std::string s(const QString &t) { return t.toStdString(); }

Pane pane(const QString &code, const QString &price, const QString &discount, const QString &rate,
          const QString &offer = {}, const QString &entry = QStringLiteral("1"))
{
    Pane p;
    p.code = code;
    p.description = QStringLiteral("Item ") + code;
    p.entryQuantity = entry;
    p.quantity = entry;
    p.price = price;
    p.discount = discount;
    p.vatRate = rate;
    p.offer = offer;
    return p;
}

} // namespace

TEST(TillMoney, ReadAndWritten)
{
    const struct {
        const char *text;
        const char *shown;
    } cases[] = {
        {"", "0.00"},         {"abc", "0.00"},       {"2.50-", "2.50"},      {" for 2", "0.00"},
        {"1e308", "100000000000.00"}, {"12.345", "12.35"},   {"-12.345", "-12.35"},  {"0.004", "0.00"},
        {"-0.004", "0.00"},   {"10%", "10.00"},      {"7.5", "7.50"},        {"1,50", "1.00"},
        {"99999999999999999999999", "100000000000.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(moneyText(readMoney(QString::fromUtf8(c.text)))), c.shown) << c.text;
    EXPECT_EQ(readRate("17.5%"), 1750);
    EXPECT_EQ(readRate("-5"), 0);
    EXPECT_EQ(readUnits("3 for 2"), 3);
    EXPECT_EQ(readUnits("2.9"), 2);
    EXPECT_EQ(percentOf(Money(250), 1000), Money(25));   // "/" 10 on 2.50
    EXPECT_EQ(percentOf(Money(125), 1000), Money(13));   // 12.5 rounds away from zero
    EXPECT_EQ(percentOf(Money(-125), 1000), Money(-13));
}

TEST(TillMoney, Offers)
{
    EXPECT_TRUE(readOffer("3 for 2"));
    EXPECT_EQ(readOffer("3 for 2")->charged(7), 5);
    for (const char *t : {"0 for 2", "3 for 10.00", "3 for 0", "2 for 2", " for 2", "3for2", ""})
        EXPECT_FALSE(readOffer(t)) << t;
    EXPECT_TRUE(looksLikeOffer("3 for 10.00"));
    EXPECT_FALSE(looksLikeOffer(" for 2"));
}

// VAT of one unit, the line price with VAT, the saving and the charged
// quantity of one pane.
TEST(TillLines, LineCalculation)
{
    const struct {
        Pane in;
        const char *vat, *line, *saving, *charged;
    } cases[] = {
        {pane("A", "20.00", "10%", "20%", {}, "2"), "3.60", "43.20", "", "2"},
        {pane("A", "10.00", "1.50", "0", {}, "3"), "0.00", "25.50", "", "3"},
        {pane("A", "1.00", "0.00", "0", "3 for 2", "7"), "0.00", "5.00", "2.00", "5"},
        {pane("A", "1.00", "0.00", "0", "3 for 2", "2"), "0.00", "2.00", "", "2"},
        // Only the charged units carry VAT; it is shared out over all of them.
        {pane("A", "5.00", "0.00", "20%", "3 for 2", "3"), "0.67", "12.00", "5.00", "2"},
        {pane("A", "5.00", "0.00", "20%", "3 for 2", "7"), "0.71", "30.00", "10.00", "5"},
        // No offer: a first count of 0, or m not below n.
        {pane("A", "1.00", "0.00", "0", "0 for 2", "4"), "0.00", "4.00", "", "4"},
        {pane("A", "4.00", "0.00", "0", "3 for 10.00", "3"), "0.00", "12.00", "", "3"},
        // A discount beyond the price leaves nothing negative.
        {pane("A", "2.00", "150%", "20%", {}, "1"), "0.00", "0.00", "", "1"},
        {pane("A", "2.00", "5.00", "20%", {}, "1"), "0.00", "0.00", "", "1"},
        // Prices that are no numbers give a line, never a negative or NaN.
        {pane("A", "", "", "20%", {}, "1"), "0.00", "0.00", "", "1"},
        {pane("A", "abc", "", "20%", {}, "1"), "0.00", "0.00", "", "1"},
        {pane("A", "1e308", "", "0", {}, "2"), "0.00", "100000000000.00", "", "2"},
        {pane("A", "-3.00", "", "0", {}, "2"), "0.00", "0.00", "", "2"},
        {pane("A", "10.00", "", "17.5%", {}, "1"), "1.75", "11.75", "", "1"},
    };
    for (const auto &c : cases) {
        Pane p = c.in;
        calculateLine(p);
        const std::string what = s(p.price + " " + p.discount + " " + p.offer + " x" + p.quantity);
        EXPECT_EQ(s(p.vatPerUnit), c.vat) << what;
        EXPECT_EQ(s(p.linePrice), c.line) << what;
        EXPECT_EQ(s(p.saving), c.saving) << what;
        EXPECT_EQ(s(p.charged), c.charged) << what;
    }
}

TEST(TillLines, ScansMergeIntoTheLineOfTheirCode)
{
    Lines lines;
    Pane p = pane("AB12", "1.00", "0.00", "0", "3 for 2");
    lines.book(p);
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(s(lines.lines()[0].linePrice), "1.00");
    EXPECT_EQ(s(lines.lines()[0].charged), "1");
    Pane again = pane("AB12", "1.00", "0.00", "0", "3 for 2");
    lines.book(again);
    lines.book(again);
    ASSERT_EQ(lines.count(), 1);
    const Line &l = lines.lines()[0];
    EXPECT_EQ(s(l.code), "AB12");
    EXPECT_EQ(s(l.quantity), "3");
    EXPECT_EQ(s(l.charged), "2");
    EXPECT_EQ(s(l.discount), "1.00");
    EXPECT_EQ(s(l.linePrice), "2.00");
    EXPECT_EQ(s(l.description), "Item AB12 3 for 2");

    Pane seven = pane("B7", "1.00", "0.00", "0", "3 for 2", "7");
    lines.book(seven);
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(s(lines.lines()[1].charged), "5");
    EXPECT_EQ(s(lines.lines()[1].discount), "2.00");
    EXPECT_EQ(s(lines.lines()[1].description), "Item B7 3 for 2");
    EXPECT_EQ(lines.selected(), 1);

    // Without an offer the scanned units' price adds to the line.
    Pane plain = pane("C1", "10.00", "", "20%");
    lines.book(plain);
    lines.book(plain);
    const Line &c = lines.lines()[2];
    EXPECT_EQ(s(c.quantity), "2");
    EXPECT_EQ(s(c.linePrice), "24.00");
    const Totals t = lines.totals();
    EXPECT_EQ(s(moneyText(t.total)), "31.00");
    EXPECT_EQ(s(moneyText(t.vat)), "4.00");
    EXPECT_EQ(s(moneyText(t.goods)), "27.00");

    // A code of another case is another item: a line of its own.
    Pane other = pane("ab12", "1.00", "0.00", "0", "3 for 2");
    lines.book(other);
    ASSERT_EQ(lines.count(), 4);
    EXPECT_EQ(s(lines.lines()[0].quantity), "3");
    EXPECT_EQ(s(lines.lines()[3].code), "ab12");
    EXPECT_EQ(s(lines.lines()[3].quantity), "1");
}

// Scans merging into a multi-buy line: its VAT per unit of the quantity
// follows the charged units, the totals keep the charged units' VAT.
TEST(TillLines, MergedMultiBuyLineSharesItsVat)
{
    Lines lines;
    Pane p = pane("T2", "5.00", "0.00", "20%", "3 for 2");
    Pane q = pane("X1", "2.50", "", "20%");
    lines.book(q);
    const char *after[] = {"1.00", "1.00", "0.67", "0.75"};  // 1, 2, 3 and 4 units: 1, 2, 2, 3 charged
    for (const char *vat : after) {
        lines.book(p);
        EXPECT_EQ(s(lines.lines()[1].vat), vat) << lines.lines()[1].quantity.toStdString();
    }
    const Totals t = lines.totals();
    EXPECT_EQ(s(moneyText(t.vat)), "3.50");
    EXPECT_EQ(s(moneyText(t.total)), "21.00");
    EXPECT_EQ(s(moneyText(t.goods)), "17.50");
}

TEST(TillLines, RemovingTheLastLineLeavesZeroTotals)
{
    Lines lines;
    Pane p = pane("A", "2.00", "", "0");
    lines.removeSelected(p);  // nothing selected: nothing changes
    EXPECT_EQ(s(p.code), "A");
    lines.book(p);
    lines.removeSelected(p);
    EXPECT_EQ(lines.count(), 0);
    EXPECT_TRUE(p.code.isEmpty());
    EXPECT_TRUE(p.quantity.isEmpty());
    const Totals t = lines.totals();
    EXPECT_EQ(s(moneyText(t.goods) + moneyText(t.vat) + moneyText(t.total)), "0.000.000.00");
}

TEST(TillLookup, PriceAndVatTextsFillThePane)
{
    const struct {
        const char *price, *vat, *customer;
        const char *unit, *discount, *offer, *rate;
    } cases[] = {
        {"4.00", "", "", "4.00", "", "", "20%"},
        {"4.00-0.5", "", "", "4.00", "0.50", "", "20%"},
        {"4.00-10%", "", "", "4.00", "0.40", "", "20%"},
        {"4.00-3 for 10.00", "", "10%", "4.00", "0.00", "3 for 10.00", "20%"},
        {"4.00-0.5", "", "10%", "4.00", "0.40", "", "20%"},
        {"4.00-0.5", "", "2", "4.00", "2.00", "", "20%"},
        {" for 2", "", "", " for 2", "", "", "20%"},
        {"4.00", "x-17.5", "", "4.00", "", "", "17.5"},
        {"4.00", "17.5", "", "4.00", "", "", "20%"},
    };
    for (const auto &c : cases) {
        Pane p;
        applyPrices(p, c.price, c.vat, c.customer, "20");
        EXPECT_EQ(s(p.price), c.unit) << c.price;
        EXPECT_EQ(s(p.discount), c.discount) << c.price << " / " << c.customer;
        EXPECT_EQ(s(p.offer), c.offer) << c.price;
        EXPECT_EQ(s(p.vatRate), c.rate) << c.vat;
    }
}

// The products-table arrangement: a cash amount behind a currency sign and
// a product of the till's own table, priced with the "vatrate" preference
// or the product's own rate, its stock counts lowered (whatever form the
// count is written in).
TEST(TillProducts, CashAmountsAndProducts)
{
    testutil::SupportFolder support;
    ASSERT_TRUE(openTillFiles(QDate(2026, 3, 10)).messages.isEmpty());
    const FindOutcome cash = finditem(QString::fromUtf8("£10v"), "2", Money(), "20");
    ASSERT_TRUE(cash.found);
    EXPECT_EQ(s(cash.line.unitPrice + " " + cash.line.lineTotal + " " + cash.line.vatTotal), "12.00 24.00 4.00");
    EXPECT_EQ(s(finditem("$4.99", "1", Money(), "20").line.vatTotal), "0.00");

    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "products");
        db.setDatabaseName(support.path() + "/Personalities/TamselDB");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("INSERT INTO products (e1, e2, e13, e15, e17, e26, e27) VALUES "
                           "('P1', 'Pen', '5', '9', '10.00', 'ALT', ''), ('P2', 'Pad', '5.0', ' 4 ', '10.00', '', '0.175')"));
    }
    QSqlDatabase::removeDatabase("products");
    const FindOutcome pen = finditem("ALT", "2", Money(), "20");
    ASSERT_TRUE(pen.found) << s(pen.message);
    EXPECT_EQ(s(pen.line.description + " " + pen.line.unitPrice + " " + pen.line.lineTotal + " " + pen.line.vatTotal),
              "Pen 12.00 24.00 4.00");
    EXPECT_EQ(s(finditem("P2", "1", Money(), "20").line.unitPrice), "11.75");
    EXPECT_FALSE(finditem("P2", "-1", Money(500), "20").found);  // a return beyond the roll
    EXPECT_EQ(s(finditem("P'1%", "1", Money(), "20").message), "No Items Found");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "products");
        db.setDatabaseName(support.path() + "/Personalities/TamselDB");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT e13, e15 FROM products WHERE e1 = 'P1'") && q.next());
        EXPECT_EQ(s(q.value(0).toString() + "|" + q.value(1).toString()), "3|7");
        // Counts written with a decimal point or blanks are counts too.
        ASSERT_TRUE(q.exec("SELECT e13, e15 FROM products WHERE e1 = 'P2'") && q.next());
        EXPECT_EQ(s(q.value(0).toString() + "|" + q.value(1).toString()), "4|3");
    }
    QSqlDatabase::removeDatabase("products");
}

// The till's small files: a fresh folder gets the counter and the settings
// with their defaults; a text too long for its length byte is refused; cut
// or non-numeric files read as the defaults.
TEST(TillFiles, CounterAndSettings)
{
    testutil::SupportFolder support;
    const QString folder = support.path() + "/Personalities/";
    const TillFiles fresh = openTillFiles(QDate(2026, 3, 10));
    EXPECT_TRUE(fresh.messages.isEmpty()) << s(fresh.messages.join("\n"));
    EXPECT_EQ(fresh.counter, 1);
    ReceiptSettings settings;
    settings.business = QString(256, 'x');
    QString error;
    EXPECT_FALSE(saveSettings(settings, &error));
    EXPECT_FALSE(error.isEmpty());
    for (const QByteArray &bytes : {QByteArray("\x05" "12"), QByteArray("\x02" "ab")}) {
        QFile f(folder + "TamselPrefs");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        EXPECT_EQ(openTillFiles(QDate(2026, 3, 10)).counter, 1) << bytes.toStdString();
    }
    {
        QFile f(folder + "SettingsPrefs");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x04" "Shop" "\x01" "H" "\x01" "V" "\x01" "x" "\x05" "2");
    }
    const ReceiptSettings cut = openTillFiles(QDate(2026, 3, 10)).settings;
    EXPECT_EQ(s(cut.business + "|" + cut.header2 + "|" + cut.vatNumber), "Shop|H|V");
    EXPECT_EQ(cut.endLines, 5);
    EXPECT_EQ(cut.startLines, 5);
    EXPECT_EQ(cut.cashDrawer, 1);
}

// The till roll: lines entered at the top with their receipts lines, the
// checkout against the subtotal with its totals line, the counter paid on.
TEST(TillProducts, TheTillRoll)
{
    testutil::SupportFolder support;
    const QDateTime at(QDate(2026, 3, 10), QTime(15, 0));
    ASSERT_TRUE(openTillFiles(at.date()).messages.isEmpty());
    TillRoll roll(7);
    RollLine line;
    line.code = "A100";
    line.quantity = "2";
    line.description = "Pen, blue";
    line.unitPrice = "1.50";
    line.lineTotal = "3.00";
    line.vatTotal = "0.45";
    EXPECT_EQ(s(roll.add(line, at)), "");
    line.code = "B,1";
    line.lineTotal = "1.00";
    EXPECT_EQ(s(roll.add(line, at)), "");
    EXPECT_EQ(s(roll.lines().first().code), "B,1");
    EXPECT_EQ(s(moneyText(roll.subtotal())), "4.00");
    QString message;
    EXPECT_FALSE(roll.checkout(Money(399), "Sam", at, &message));
    EXPECT_EQ(s(message), "Please tender correct amount");
    EXPECT_EQ(roll.checkout(Money(500), "Sam", at, &message), Money(100));
    QString error;
    ASSERT_TRUE(roll.pay(&error)) << s(error);
    EXPECT_EQ(roll.counter(), 8);
    EXPECT_EQ(openTillFiles(at.date()).counter, 8);
    const QString date = datastore::bookingforms::shortdate(at.date());
    const QString time = datastore::bookingforms::shorttime(at.time());
    QFile receipts(support.path() + "/Personalities/" + dayFileName("ReceiptsDB", at.date()));
    ASSERT_TRUE(receipts.open(QIODevice::ReadOnly));
    EXPECT_EQ(s(QString::fromUtf8(receipts.readAll())),
              s("Transaction Num,Date,Time,Quantity,ItemCode,Amount,Line Total,Vat Total\n7," + date + "," + time +
                ",2,A100,1.50,3.00,0.45\n7," + date + "," + time + ",2,B 1,1.50,1.00,0.45\n"));
    QFile totals(support.path() + "/Personalities/" + dayFileName("ReceiptTotalsDB", at.date()));
    ASSERT_TRUE(totals.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(totals.readAll()).endsWith("\n7," + date + "," + time + ",4.00,Sam\n"));
}
