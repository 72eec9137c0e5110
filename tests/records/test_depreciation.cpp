// The item's depreciation text on the item page (the Depreciation tab, the
// boxes typed into, the list header pressed) as start-up wires the page, and
// on a label through the "Depreciation" code of a data text, both from the
// same cost, rates and purchase date.
#include "records/wireddatabases.h"
#include "state/clock.h"
#include "support/testclock.h"

#include "app/partlinks.h"
#include "app/menucommands.h"
#include "db/myrecordset.h"
#include "layout/datatext.h"
#include "layout/render.h"
#include "records/openlayout.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"
#include "support/editorlayout.h"

#include <QTest>
#include <QTextDocument>

namespace {

const QChar kCr(13);

class Depreciation : public bookingtest::WiredDatabases {
protected:
    void SetUp() override
    {
        if (!setUpWired())
            return;
        // Wednesday 4 March 2026.
        testutil::setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(10, 30)); });
        w().TabPanel1()->setPanelCount(std::max(9, w().TabPanel1()->panelCount()));
        w().TabPanel1()->setValue(4);
    }
    void TearDown() override
    {
        testutil::setClock({});
        bookingtest::Databases::TearDown();
        mainwin::destroyInstance();
    }

    void boxes(const QString &cost, const QString &rates, const QString &bought)
    {
        w().Itemfield(32)->setText(cost);
        w().Itemfield(33)->setText(rates);
        w().Itemfield(34)->setText(bought);
    }
    QString shown() { return w().depvalues()->text(); }
    // The Depreciation tab chosen.
    void chooseTab()
    {
        w().depvalues()->setText("stale");
        w().Box5(2)->push();
    }
    // A label's data text for the stored item.
    QString label(const QString &id, const QString &text)
    {
        auto db = databaseutils::dbopen(init::dbNames.itemsbase);
        auto record = std::make_shared<My_RecordSet>(
            databaseutils::datasqlselect(db, "SELECT * FROM items WHERE itemfield0 = ?", {id}), false);
        const QString out = parselabels::builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(),
                                                   text, nullptr, 0, text, 2);
        databaseutils::dbclose(db);
        return out;
    }
};

TEST_F(Depreciation, ThePageAndTheLabelGiveTheSameLines)
{
    struct Case {
        const char *cost, *rates, *bought;
        QStringList lines;
    };
    const Case cases[] = {
        // Bought this year, and a year ago.
        {"£1200", "25,25,25,25", "2026-01-10", {"Year 2026 Depreciation: £300.00", "Current Value: £900.00"}},
        {"£1200",
         "25,25,25,25",
         "2025-06-30",
         {"Year 2025 Depreciation: £300.00", "Year 2026 Depreciation: £300.00", "Current Value: £600.00"}},
        // Half the cost depreciates over two years; three years on the list
        // has run out and what is left stays.
        {"1000",
         "50:10,10",
         "2023-05-01",
         {"Year 2023 Depreciation: 50.00", "Year 2024 Depreciation: 50.00", "Current Value: 400.00"}},
        // A last rate of 0 still ends with the value.
        {"100", "10,0", "2025-01-01", {"Year 2025 Depreciation: 10.00", "Current Value: 90.00"}},
        // Rates past the whole cost leave nothing, never less.
        {"100", "60,60", "2025-01-01", {"Year 2025 Depreciation: 60.00", "Year 2026 Depreciation: 60.00",
                                        "Current Value: .00"}},
        // Bought next year, or no date: nothing to say.
        {"100", "10", "2027-01-01", {}},
        {"100", "10", "soon", {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString want = c.lines.isEmpty() ? QString() : c.lines.join(kCr) + kCr;
        boxes(QString::fromUtf8(c.cost), c.rates, c.bought);
        chooseTab();
        EXPECT_EQ(shown(), want) << c.rates << " " << c.bought;

        const QString id = QString("D%1").arg(++n);
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield32, itemfield33, itemfield34, itemfield36) "
                         "VALUES (?, ?, ?, ?, '')",
                         {id, QString::fromUtf8(c.cost), c.rates, c.bought}));
        EXPECT_EQ(label(id, "%Depreciation-1%"), want) << id.toStdString();
        // A line's value after its ":"; 0 the current value.
        const QString last = c.lines.isEmpty() ? QString() : c.lines.last().section(':', 1);
        EXPECT_EQ(label(id, "%Depreciation0%"), last) << id.toStdString();
        if (!c.lines.isEmpty())
            EXPECT_EQ(label(id, "%Depreciation1%"), c.lines.first().section(':', 1)) << id.toStdString();
    }
}

TEST_F(Depreciation, TypingIntoTheBoxesRecomputesTheText)
{
    boxes("£1200", "25,25,25,25", "2026-01-10");
    chooseTab();
    w().Itemfield(33)->setText("50");
    EXPECT_EQ(shown(), QString("Year 2026 Depreciation: £600.00") + kCr + "Current Value: £600.00" + kCr);
    w().Itemfield(34)->setText("2025-01-10");
    EXPECT_EQ(shown(), QString("Year 2025 Depreciation: £600.00") + kCr + "Current Value: £600.00" + kCr);
}

// A purchase date typed into its box the ways the booking page takes a date:
// day first with "/", "." or "-", the table form and the short form. Each
// gives the same lines on the page and, stored, on a label.
TEST_F(Depreciation, APurchaseDateTypedAsTheProgramReadsDatesGivesTheLines)
{
    const QString want = QString("Year 2025 Depreciation: £300.00") + kCr + "Year 2026 Depreciation: £300.00" + kCr +
                         "Current Value: £600.00" + kCr;
    const char *const typed[] = {"15/03/2025", "15.03.2025", "15-03-2025", "2025-03-15", "15 Mar 2025"};
    int n = 0;
    for (const char *date : typed) {
        boxes("£1200", "25,25,25,25", "");
        chooseTab();
        LimitedField *bought = w().Itemfield(34);
        bought->setFocus();
        QTest::keyClicks(bought, date);
        QTest::keyClick(bought, Qt::Key_Tab);
        EXPECT_EQ(shown(), want) << date;

        const QString id = QString("P%1").arg(++n);
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield32, itemfield33, itemfield34, itemfield36) "
                         "VALUES (?, ?, ?, ?, '')",
                         {id, QString::fromUtf8("£1200"), "25,25,25,25", bought->text()}));
        EXPECT_EQ(label(id, "%Depreciation-1%"), want) << date;
    }
}

// A purchase date typed with a two-digit year is the one of that year
// nearest before today, not a century ahead: "87" bought in 1987 has
// depreciated its whole cost (read as 2087 it showed nothing at all), and
// "25" is last year, on the page and, stored, on a label.
TEST_F(Depreciation, APurchaseDateWithATwoDigitYearIsTheYearBeforeToday)
{
    const struct {
        const char *typed;
        QStringList lines;
    } cases[] = {
        {"15/03/87",
         {"Year 1987 Depreciation: £300.00", "Year 1988 Depreciation: £300.00", "Year 1989 Depreciation: £300.00",
          "Year 1990 Depreciation: £300.00", "Current Value: £.00"}},
        {"15.03.25", {"Year 2025 Depreciation: £300.00", "Year 2026 Depreciation: £300.00", "Current Value: £600.00"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        boxes("£1200", "25,25,25,25", "");
        chooseTab();
        LimitedField *bought = w().Itemfield(34);
        bought->setFocus();
        QTest::keyClicks(bought, c.typed);
        QTest::keyClick(bought, Qt::Key_Tab);
        const QString want = c.lines.join(kCr) + kCr;
        EXPECT_EQ(shown(), want) << c.typed;

        const QString id = QString("Y%1").arg(++n);
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield32, itemfield33, itemfield34, itemfield36) "
                         "VALUES (?, ?, ?, ?, '')",
                         {id, QString::fromUtf8("£1200"), "25,25,25,25", bought->text()}));
        EXPECT_EQ(label(id, "%Depreciation-1%"), want) << c.typed;
    }
}

// A cost typed with a group separator, a currency sign or both: the yearly
// lines are a quarter of the whole cost, on the page and on a label (a cost
// of "1,200" was read up to its comma, one pound, and depreciated 25p).
TEST_F(Depreciation, ACostTypedWithAGroupSeparatorDepreciatesTheWholeCost)
{
    const struct {
        const char *cost, *currency;
    } cases[] = {{"1,200", ""}, {"£1,200.00", "£"}, {"$1,200", "$"}, {"1200", ""}};
    int n = 0;
    for (const auto &c : cases) {
        boxes("", "25,25,25,25", "2025-03-15");
        LimitedField *cost = w().Itemfield(32);
        cost->setFocus();
        QTest::keyClicks(cost, QString::fromUtf8(c.cost));
        QTest::keyClick(cost, Qt::Key_Tab);
        w().depvalues()->setText("stale");
        QTest::mouseClick(w().Box5(2), Qt::LeftButton, {}, QPoint(5, 5));
        const QString currency = QString::fromUtf8(c.currency);
        const QString want = "Year 2025 Depreciation: " + currency + "300.00" + kCr + "Year 2026 Depreciation: " + currency +
                             "300.00" + kCr + "Current Value: " + currency + "600.00" + kCr;
        EXPECT_EQ(shown(), want) << c.cost;

        const QString id = QString("C%1").arg(++n);
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield32, itemfield33, itemfield34, itemfield36) "
                         "VALUES (?, ?, ?, ?, '')",
                         {id, cost->text(), "25,25,25,25", "2025-03-15"}));
        EXPECT_EQ(label(id, "%Depreciation-1%"), want) << c.cost;
    }
}

// A cost written with its currency sign after the amount, as much of Europe
// writes it, grouped or with decimal commas: the whole cost depreciates and
// the sign stays on every line ("1.234,56 €" was read as 1.234, "1,200 €"
// as 1, and the sign was lost).
TEST_F(Depreciation, ACostWithItsCurrencySignAfterTheAmountDepreciatesTheWholeCost)
{
    const struct {
        const char *cost, *currency, *yearly, *left;
    } cases[] = {{"100 €", "€", "25.00", "50.00"},
                 {"1.234,56 €", "€", "308.64", "617.28"},
                 {"1,200 €", "€", "300.00", "600.00"},
                 {"1.200,00€", "€", "300.00", "600.00"},
                 {"€1.234,56", "€", "308.64", "617.28"},
                 {"1,234.56 £", "£", "308.64", "617.28"}};
    int n = 0;
    for (const auto &c : cases) {
        boxes("", "25,25,25,25", "2025-03-15");
        LimitedField *cost = w().Itemfield(32);
        cost->setFocus();
        // "€" has no key of its own in the test keyboard: it comes as the
        // text of a key press, as a keyboard layout gives it.
        for (QChar ch : QString::fromUtf8(c.cost))
            QTest::sendKeyEvent(QTest::Click, cost, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(cost, Qt::Key_Tab);
        w().depvalues()->setText("stale");
        QTest::mouseClick(w().Box5(2), Qt::LeftButton, {}, QPoint(5, 5));
        const QString currency = QString::fromUtf8(c.currency);
        const QString want = "Year 2025 Depreciation: " + currency + c.yearly + kCr + "Year 2026 Depreciation: " +
                             currency + c.yearly + kCr + "Current Value: " + currency + c.left + kCr;
        EXPECT_EQ(shown(), want) << c.cost;

        const QString id = QString("E%1").arg(++n);
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield32, itemfield33, itemfield34, itemfield36) "
                         "VALUES (?, ?, ?, ?, '')",
                         {id, cost->text(), "25,25,25,25", "2025-03-15"}));
        EXPECT_EQ(label(id, "%Depreciation-1%"), want) << c.cost;
    }
}

// Each year's amount is in whole pence, a half penny rounded up, and the
// value left is the cost less the amounts shown, on the page and on a
// label: 10.70 at a quarter a year showed 2.67 twice and a value of 5.35,
// a penny more than the cost.
TEST_F(Depreciation, TheYearsAndTheValueAreWholePenceThatAddUpToTheCost)
{
    const struct {
        const char *cost, *rates, *yearly, *left;
    } cases[] = {{"£10.70", "25,25,25,25", "2.68", "5.34"},
                 {".10", "25,25,25,25", ".03", ".04"},
                 {"1000", "33.3335,33.3335", "333.34", "333.32"},
                 {"£1200", "25,25,25,25", "300.00", "600.00"}};
    int n = 0;
    for (const auto &c : cases) {
        boxes("", c.rates, "2025-03-15");
        LimitedField *cost = w().Itemfield(32);
        cost->setFocus();
        for (QChar ch : QString::fromUtf8(c.cost))
            QTest::sendKeyEvent(QTest::Click, cost, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(cost, Qt::Key_Tab);
        w().depvalues()->setText("stale");
        QTest::mouseClick(w().Box5(2), Qt::LeftButton, {}, QPoint(5, 5));
        const QString currency = QString::fromUtf8(c.cost).startsWith(QChar(0x00A3)) ? QString(QChar(0x00A3)) : QString();
        const QString want = "Year 2025 Depreciation: " + currency + c.yearly + kCr + "Year 2026 Depreciation: " +
                             currency + c.yearly + kCr + "Current Value: " + currency + c.left + kCr;
        EXPECT_EQ(shown(), want) << c.cost;

        const QString id = QString("R%1").arg(++n);
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield32, itemfield33, itemfield34, itemfield36) "
                         "VALUES (?, ?, ?, ?, '')",
                         {id, cost->text(), c.rates, "2025-03-15"}));
        EXPECT_EQ(label(id, "%Depreciation-1%"), want) << c.cost;
    }
}

// A cost box left empty or holding words gives no table, on the page and
// on a label, as a purchase date that is no date gives none: the page
// showed a year's depreciation of ".00" and a current value of nothing, and
// "N/A" came out as "N.00", its first letter taken for a currency sign.
TEST_F(Depreciation, ACostThatIsNoNumberGivesNoTable)
{
    int n = 0;
    for (const char *typed : {"", "N/A", "unknown", "£"}) {
        boxes("", "25,25,25,25", "2025-03-15");
        LimitedField *cost = w().Itemfield(32);
        cost->setFocus();
        for (QChar ch : QString::fromUtf8(typed))
            QTest::sendKeyEvent(QTest::Click, cost, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(cost, Qt::Key_Tab);
        w().depvalues()->setText("stale");
        QTest::mouseClick(w().Box5(2), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(shown(), QString()) << typed;

        const QString id = QString("N%1").arg(++n);
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield32, itemfield33, itemfield34, itemfield36) "
                         "VALUES (?, ?, ?, ?, '')",
                         {id, cost->text(), "25,25,25,25", "2025-03-15"}));
        EXPECT_EQ(label(id, "%Depreciation-1%"), QString()) << typed;
        EXPECT_EQ(label(id, "%Depreciation0%"), QString()) << typed;
    }
}

// A cost that has nothing to depreciate (a share of 0 or none before the
// ":", a cost of 0 or below) gives no table, on the page and on a label:
// it showed years of ".00", or years below zero beside a value of ".00".
TEST_F(Depreciation, NothingToDepreciateGivesNoTable)
{
    const struct {
        const char *cost, *rates;
    } cases[] = {{"1000", "0:25,25"}, {"1000", ":25,25"}, {"-1000", "25,25,25,25"}, {"1000", "-50:25,25"}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cost) + " " + c.rates);
        boxes("", "", "2025-03-15");
        for (int box : {32, 33}) {
            LimitedField *f = w().Itemfield(box);
            f->setFocus();
            QTest::keyClicks(f, QString::fromLatin1(box == 32 ? c.cost : c.rates));
            QTest::keyClick(f, Qt::Key_Tab);
        }
        w().depvalues()->setText("stale");
        QTest::mouseClick(w().Box5(2), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(shown(), QString());

        const QString id = QString("Z%1").arg(++n);
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield32, itemfield33, itemfield34, itemfield36) "
                         "VALUES (?, ?, ?, ?, '')",
                         {id, w().Itemfield(32)->text(), w().Itemfield(33)->text(), "2025-03-15"}));
        EXPECT_EQ(label(id, "%Depreciation0%"), QString());
    }
}

// A purchase date after today gives no table, later this year as much as
// in a later year, on the page and on a label: an item ordered for November
// showed this year's depreciation in March. Bought today, it has its year.
TEST_F(Depreciation, APurchaseDateAfterTodayGivesNoTable)
{
    const QString thisYear = QString("Year 2026 Depreciation: £300.00") + kCr + "Current Value: £900.00" + kCr;
    const struct {
        const char *typed;
        QString want;
    } cases[] = {{"2026-11-20", {}}, {"05/03/2026", {}}, {"2027-01-01", {}}, {"04/03/2026", thisYear}};
    int n = 0;
    for (const auto &c : cases) {
        boxes("£1200", "25,25,25,25", "");
        chooseTab();
        LimitedField *bought = w().Itemfield(34);
        bought->setFocus();
        QTest::keyClicks(bought, c.typed);
        QTest::keyClick(bought, Qt::Key_Tab);
        EXPECT_EQ(shown(), c.want) << c.typed;

        const QString id = QString("F%1").arg(++n);
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield32, itemfield33, itemfield34, itemfield36) "
                         "VALUES (?, ?, ?, ?, '')",
                         {id, QString::fromUtf8("£1200"), "25,25,25,25", bought->text()}));
        EXPECT_EQ(label(id, "%Depreciation-1%"), c.want) << c.typed;
    }
}

} // namespace

namespace {

// What the label draws, laid out at its own width: its text in the form the
// screen shows it (the columns, or the plain lines).
QSizeF drawnSize(kinds::Label &label)
{
    QTextDocument doc;
    doc.setDefaultFont(label.font());
    doc.setDocumentMargin(0);
    if (label.textFormat() == Qt::RichText)
        doc.setHtml(label.QLabel::text());
    else
        doc.setPlainText(label.QLabel::text());
    doc.setTextWidth(label.contentsRect().width());
    return QSizeF(doc.idealWidth(), doc.size().height());
}


// A schedule of ten and of twenty years, typed into the boxes: every line,
// the current value last among them, is inside the label, the label inside
// its page and clear of the list below; a short schedule keeps the label as
// drawn. (Ten years at 10 % showed six lines and no current value.)
TEST_F(Depreciation, ALongScheduleIsShownWholeOnItsPage)
{
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    w().Box5(2)->push();
    kinds::Label *values = w().depvalues();
    const QRect drawn = values->geometry();
    const struct {
        const char *rate;
        int years;
        const char *bought;
        const char *value;
    } cases[] = {{"10", 10, "2017-05-01", "Current Value: £.00"},
                 {"5", 20, "2007-05-01", "Current Value: £.00"},
                 {"10", 10, "2022-05-01", "Current Value: £500.00"},
                 {"25", 4, "2025-05-01", "Current Value: £500.00"}};
    for (const auto &c : cases) {
        QStringList rates;
        for (int i = 0; i < c.years; ++i)
            rates << c.rate;
        boxes("£1000", "", c.bought);
        LimitedField *box = w().Itemfield(33);
        box->setFocus();
        QTest::keyClicks(box, rates.join(','));
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();

        const QStringList lines = shown().split(kCr, Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty()) << c.bought;
        EXPECT_EQ(lines.last(), c.value) << c.bought;
        const QSizeF size = drawnSize(*values);
        EXPECT_LE(size.height(), values->contentsRect().height()) << c.bought << ": " << lines.size() << " lines";
        EXPECT_LE(size.width(), values->contentsRect().width()) << c.bought;
        EXPECT_TRUE(values->parentWidget()->rect().contains(values->geometry())) << c.bought;
        const QRect onWindow(values->mapTo(&w(), QPoint(0, 0)), values->size());
        const QRect list(w().ListBox2()->mapTo(&w(), QPoint(0, 0)), w().ListBox2()->size());
        EXPECT_FALSE(onWindow.intersects(list)) << c.bought;
        if (lines.size() <= 5)
            EXPECT_EQ(values->geometry(), drawn) << c.bought;
    }
}

} // namespace
