// The date boxes of the item page after a normal start: what the user types
// into Warranty Expires (the personality's date line) and Purchase Date is
// stored only when it reads as a date, kept as typed; a text that is no
// date is refused, by name, with the keyboard back in the box, nothing
// stored and the page's other edits still on it, whether the user leaves by
// Update, the toolbar's Menu or the window's close. The history's date
// range refuses the same texts before it runs the list. Read back from the
// database the program wrote.
#include "appfixture.h"
#include "records/bookingtables.h"

#include "app/menucommands.h"
#include "mainwindow/kinds.h"
#include "mainwindow/lb_dataondemand.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"
#include "uicommon/uicommon.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

using namespace apptest;

namespace {

class TypedDates : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startWithTheMenus());
        QApplication::setActiveWindow(&w());
        // A stored item, its page on show.
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("New Item")));
            press(w().Box2(2));
        }
        ASSERT_EQ(w().TabPanel1()->value(), 4);
        id = w().Itemfield(0)->text();
        ASSERT_FALSE(id.isEmpty());
        typeInto(w().Itemfield(1), "DRILL");
        press(update());
        ASSERT_EQ(stored(), QStringList{"DRILL||"});
        rec.ui.clear();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    static QWidget *update() { return w().Box4(17); }
    static void press(QWidget *button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    }
    // The box clicked, its text selected and typed over.
    static void typeInto(QLineEdit *box, const QString &text)
    {
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, text);
    }
    // Description, warranty and purchase date as the database holds them.
    QStringList stored() const
    {
        return bookingdb::rows(init::dbNames.itemsbase,
                               QStringLiteral("SELECT itemfield1 || '|' || coalesce(itemfield20, '') || '|' || "
                                              "coalesce(itemfield34, '') FROM items WHERE itemfield0 = ?"),
                               {id});
    }
    QString id;
};

struct DateBox {
    const char *caption;
    int box;
    int tab; // the panel's tab (Box5) that shows it; -1 on the main data
    int column;
};
const DateBox kBoxes[] = {{"Warranty Expires", 20, -1, 1}, {"Purchase Date", 34, 2, 2}};

// The system's short form, as the calendar writes a date, and the tables'.
QString shortForm(const QDate &d) { return QLocale::system().toString(d, QLocale::ShortFormat); }

struct Case {
    QString typed;
    bool taken;
};
QList<Case> cases()
{
    return {{shortForm(QDate(2027, 3, 9)), true}, {QStringLiteral("2026-12-31"), true},
            {QStringLiteral("31/02/2026"), false}, {QStringLiteral("2026-13-40"), false},
            {QStringLiteral("soon"), false},       {QString(), true}};
}

// Each box, each case, typed with a new description beside it and Update
// pressed: a date or nothing is stored as typed; anything else is refused
// by the box's name, the keyboard goes back to it, the row keeps what it
// held and the page keeps both edits, which a date then stores.
TEST_F(TypedDates, UpdateStoresADateOrNothingAndRefusesTheRest)
{
    QStringList row{"DRILL", "", ""};
    int edits = 0;
    for (const DateBox &b : kBoxes) {
        for (const Case &c : cases()) {
            SCOPED_TRACE(QStringLiteral("%1: '%2'").arg(QLatin1String(b.caption), c.typed).toStdString());
            rec.ui.clear();
            if (b.tab >= 0)
                press(w().Box5(b.tab));
            LimitedField *box = w().Itemfield(b.box);
            const QString description = QStringLiteral("DRILL %1").arg(++edits);
            typeInto(w().Itemfield(1), description);
            typeInto(box, c.typed);
            if (b.tab >= 0)
                press(w().Box5(3)); // another tab shown before Update
            press(update());
            if (c.taken) {
                EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
                row[0] = description;
                row[b.column] = c.typed;
                EXPECT_EQ(stored(), QStringList{row.join('|')});
                continue;
            }
            ASSERT_EQ(rec.ui.messages().size(), 1);
            const QString message = rec.ui.messages().first();
            EXPECT_TRUE(message.contains(QLatin1String(b.caption))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("takes a date"))) << message.toStdString();
            // (The box's automatic capitals apply as it is left: "Soon".)
            EXPECT_TRUE(message.contains(c.typed, Qt::CaseInsensitive)) << message.toStdString();
            EXPECT_EQ(QApplication::focusWidget(), box);
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(stored(), QStringList{row.join('|')}) << "nothing of the page is stored";
            EXPECT_EQ(box->text().compare(c.typed, Qt::CaseInsensitive), 0) << box->text().toStdString();
            EXPECT_EQ(w().Itemfield(1)->text(), description);
            // Put right, the page's edits are stored together.
            rec.ui.clear();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, "2026-01-05");
            press(update());
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
            row[0] = description;
            row[b.column] = QStringLiteral("2026-01-05");
            EXPECT_EQ(stored(), QStringList{row.join('|')});
        }
    }
}

// Leaving the page with a date box holding no date: the toolbar's Menu, a
// change of page and the window's close are refused the same way; the page
// stays on show with its edits when the user, asked, does not leave the
// record behind, and, answered No to quitting without the record, the
// program runs on.
TEST_F(TypedDates, LeavingThePageWithNoDateKeepsThePageAndItsEdits)
{
    const QString giveUp =
        QStringLiteral("The record on the page could not be stored. Leave the page and lose its changes?");
    LimitedField *warranty = w().Itemfield(20);
    typeInto(w().Itemfield(1), "HAMMER");
    typeInto(warranty, "31/02/2026");
    rec.ui.answers = {ui::Answer::No};
    press(w().Box2(4)); // "Menu"
    EXPECT_EQ(rec.ui.questions(), QStringList{giveUp});
    EXPECT_EQ(w().TabPanel1()->value(), 4);
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().contains("Warranty Expires"));
    EXPECT_EQ(QApplication::focusWidget(), warranty);

    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    w().TabPanel1()->setValue(0); // a page change from anywhere
    EXPECT_EQ(rec.ui.questions(), QStringList{giveUp});
    EXPECT_EQ(w().TabPanel1()->value(), 4);
    EXPECT_EQ(rec.ui.messages().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), warranty);

    // The close asks whether to quit without the record; No keeps both.
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    EXPECT_FALSE(w().close());
    EXPECT_TRUE(w().isVisible());
    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_EQ(rec.ui.messages().size(), 1);
    EXPECT_EQ(rec.ui.questions(), QStringList{"The record on the page could not be stored. Quit and lose its changes?"});
    EXPECT_EQ(stored(), QStringList{"DRILL||"});
    EXPECT_EQ(w().Itemfield(1)->text(), "HAMMER");
    EXPECT_EQ(warranty->text(), "31/02/2026");

    rec.ui.clear();
    QTest::keyClick(warranty, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(warranty, "2026-02-28");
    press(w().Box2(4));
    EXPECT_EQ(w().TabPanel1()->value(), 0);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(stored(), QStringList{"HAMMER|2026-02-28|"});
}

// An item stored with a text that is no date (imported so, "N/A") opens
// and takes other edits as before; only a text typed into the box is
// refused.
TEST_F(TypedDates, ATextStoredBeforeIsKeptAndOnlyATypedOneIsRefused)
{
    press(w().Box2(4)); // "Menu"
    ASSERT_EQ(w().TabPanel1()->value(), 0);
    bookingdb::exec(init::dbNames.itemsbase, QStringLiteral("UPDATE items SET itemfield20 = 'N/A' WHERE itemfield0 = ?"),
                    {id});
    // Navigation > Item Details lists the items; Return on the row opens
    // it, read again from the database.
    QTest::keyClick(&w(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w().ListBox1());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->ListCountDOD() > 0; }, 5000));
    int row = 0;
    while (row < list->ListCountDOD() && list->Cell(row, 0) != id)
        ++row;
    ASSERT_LT(row, list->ListCountDOD());
    list->setListIndexDOD(false, row);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(w().TabPanel1()->value(), 4);
    ASSERT_EQ(w().Itemfield(0)->text(), id);
    ASSERT_EQ(w().Itemfield(20)->text(), "N/A");
    rec.ui.clear();
    typeInto(w().Itemfield(1), "SAW");
    press(update());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(stored(), QStringList{"SAW|N/A|"});

    typeInto(w().Itemfield(20), "soon");
    press(update());
    EXPECT_EQ(rec.ui.messages().size(), 1);
    EXPECT_EQ(stored(), QStringList{"SAW|N/A|"});
    // Put back as it was stored, it is stored as it was.
    rec.ui.clear();
    typeInto(w().Itemfield(20), "N/A");
    press(update());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(stored(), QStringList{"SAW|N/A|"});
}

// The history's range: Return in either box with a text that is no date is
// refused by the range's name with the keyboard back in that box; dates or
// an empty start run the list without a word.
TEST_F(TypedDates, TheHistoryRangeRefusesWhatIsNoDate)
{
    press(w().Box5(3)); // "Status": the booking history and its range
    kinds::TextField *start = w().datesearchstart();
    kinds::TextField *end = w().datesearchend();
    struct Range {
        QString from, to;
        kinds::TextField *returnIn, *refused;
    };
    const QString day = shortForm(QDate(2026, 12, 1));
    const Range ranges[] = {{day, "2026-12-31", end, nullptr},   {"", day, end, nullptr},
                            {"soon", day, start, start},         {day, "31/02/2026", end, end},
                            {"2026-13-40", "2026-12-31", end, start}};
    for (const Range &r : ranges) {
        SCOPED_TRACE(QStringLiteral("'%1' to '%2'").arg(r.from, r.to).toStdString());
        rec.ui.clear();
        typeInto(start, r.from);
        typeInto(end, r.to);
        r.returnIn->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(r.returnIn, Qt::Key_Return);
        if (!r.refused) {
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(rec.ui.messages().size(), 1);
        EXPECT_TRUE(rec.ui.messages().first().contains("Records Between")) << rec.ui.messages().first().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), r.refused);
    }
}

// The purchase date in the forms users' spreadsheets and fingers give it,
// under a British, an American and a German setting: typed into its box
// beside a cost and yearly rates and Update pressed, it is stored as typed
// and the yearly values begin with the year it names. Year first with "/"
// or ".", the digits alone and a month's name between dashes were refused
// as no date, and an imported one gave no values at all.
TEST_F(TypedDates, APurchaseDateInTheCommonFormsGivesItsYearlyValues)
{
    struct Form {
        const char *locale, *typed;
        int year;
    };
    const Form forms[] = {
        {"en_GB", "2025/03/15", 2025}, {"en_GB", "20250315", 2025},      {"en_GB", "15-Mar-2025", 2025},
        {"en_GB", "2025.03.15", 2025}, {"en_GB", "15/03/25", 2025},      {"en_GB", "2025-03-15 14:30", 2025},
        {"en_US", "3/15/2025", 2025},  {"en_US", "15-Mar-24", 2024},     {"en_US", "2024/3/5", 2024},
        {"de_DE", "15.03.2025", 2025}, {"de_DE", "20240315", 2024},      {"de_DE", "2025-3-5", 2025},
        {"de_DE", "2024-03-15T14:30:00", 2024},
    };
    struct Restore {
        QLocale was;
        ~Restore() { QLocale::setDefault(was); }
    } restore{QLocale()};
    press(w().Box5(0)); // "Details": the units in stock and the cost
    typeInto(w().Itemfield(32), "1000");
    press(w().Box5(2)); // the depreciation
    typeInto(w().Itemfield(33), "10,10,10");
    kinds::Label *values = w().depvalues();
    ASSERT_NE(values, nullptr);
    for (const Form &f : forms) {
        SCOPED_TRACE(std::string(f.locale) + " " + f.typed);
        QLocale::setDefault(QLocale(QString::fromLatin1(f.locale)));
        rec.ui.clear();
        typeInto(w().Itemfield(34), QString::fromLatin1(f.typed));
        press(update());
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(stored(), QStringList{"DRILL||" + w().Itemfield(34)->text()});
        EXPECT_EQ(w().Itemfield(34)->text().compare(QLatin1String(f.typed), Qt::CaseInsensitive), 0);
        EXPECT_TRUE(values->text().startsWith(QStringLiteral("Year %1 Depreciation: ").arg(f.year)))
            << values->text().toStdString();
    }
}

} // namespace

namespace {

// Warranty Expires under a British (day first), an American (month first)
// and a German setting: a date in the user's order is stored as typed,
// whatever its separators, its year's digits or its century; a text that
// reads as a date only with day and month swapped (3/15/2025 in Britain, a
// month 15 there), a day its month lacks, a month 13 or a year typed with a
// leading zero (0025) is refused by the box's name, and nothing of it is
// stored.
TEST_F(TypedDates, TheUsersOrderDecidesWhichDayATypedDateIs)
{
    struct Case {
        const char *locale, *typed;
        bool taken;
    };
    const Case cases[] = {
        {"en_GB", "15/03/2025", true},  {"en_GB", "3/15/2025", false},  {"en_GB", "15.03.2025", true},
        {"en_GB", "15-03-2025", true},  {"en_GB", "15/03/25", true},    {"en_GB", "31/04/2025", false},
        {"en_GB", "29/02/2025", false}, {"en_GB", "29/02/2024", true},  {"en_GB", "15/13/2025", false},
        {"en_GB", "01/01/2039", true},  {"en_GB", "31/12/1969", true},  {"en_GB", "15/03/2025 14:30", true},
        {"en_GB", "3/15/2025 14:30", false}, {"en_GB", "15/03/0025", false}, {"en_GB", "0025-03-15", false},
        {"en_GB", "15/03/1925", true},
        {"en_US", "3/15/2025", true},   {"en_US", "15/3/2025", false},  {"en_US", "13/1/2025", false},
        {"en_US", "2/29/2025", false},  {"en_US", "4/31/2025", false},  {"en_US", "3-15-25", true},
        {"en_US", "31/12/2026", false},
        {"de_DE", "15.03.2025", true},  {"de_DE", "3/15/2025", false},  {"de_DE", "31.04.2025", false},
        {"de_DE", "15.13.2025", false}, {"de_DE", "15.3.25", true},     {"de_DE", "2025-03-15", true},
    };
    struct Restore {
        QLocale was;
        ~Restore() { QLocale::setDefault(was); }
    } restore{QLocale()};
    LimitedField *box = w().Itemfield(20);
    QString stored = "DRILL||";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " '" + c.typed + "'");
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        rec.ui.clear();
        typeInto(box, QString::fromLatin1(c.typed));
        press(update());
        if (c.taken) {
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
            stored = QStringLiteral("DRILL|%1|").arg(QLatin1String(c.typed));
            EXPECT_EQ(this->stored(), QStringList{stored});
            continue;
        }
        ASSERT_EQ(rec.ui.messages().size(), 1);
        EXPECT_TRUE(rec.ui.messages().first().contains("Warranty Expires")) << rec.ui.messages().first().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(this->stored(), QStringList{stored}) << "nothing stored";
        // Put right, so the next case starts from a stored page.
        rec.ui.clear();
        typeInto(box, QString());
        press(update());
        stored = "DRILL||";
        ASSERT_EQ(this->stored(), QStringList{stored});
    }
}

} // namespace
