// Opening the booking page through the program's commands: what the page
// shows when it is entered, a quick quote typed through its fields, and the
// point-of-sale mode opening the till.
#include "records/booking_fixture.h"

#include "pages/booking/bookingpage.h"
#include "app/menucommands.h"
#include "app/navigation.h"
#include "app/partlinks.h"
#include "pos/window/poswindow.h"
#include "uicommon/Choose.h"
#include "state/appstate.h"
#include "uicommon/ButtonBox.h"

#include <QApplication>
#include <QTest>

namespace {

class BookingEntry : public bookingtest::Databases {
protected:
    void SetUp() override
    {
        mainwin::destroyInstance();
        AppState::supportLoc() = support.path();
        app::installMenuCommands();
        app::linkParts();
        setUpDatabases(0);
        if (HasFatalFailure())
            return;
        init::data1title = "item";
        init::data2title = "user";
        init::data3title = "location";
        addUser("U1");
        addItem("A1");
        init::numusers = 1;
        init::numitems = 1;
        mainwin::main &w = mainwin::instance();
        setPref("dispnumpre", "T");
        setPref("dispnumbody", "7");
        w.TabPanel1()->setValue(0);
        w.show();
        QApplication::setActiveWindow(&w);
        rec.ui.clear();
    }
    void TearDown() override
    {
        bookingtest::Databases::TearDown();
        mainwin::destroyInstance();
    }
    mainwin::main &w() { return mainwin::instance(); }
    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

TEST_F(BookingEntry, EnteringThePageShowsNoDesignTexts)
{
    for (int code : {0, 62, 61}) {
        w().MenuButton()->push();
        // What a booking left on the page, and the texts of the page's design.
        w().ItemStatus()->setText("Item Status");
        w().copycat(12)->setText("User Details\rtest");
        w().comment()->setText("User Comment");
        mainwin::dobuttons(code);
        EXPECT_EQ(w().TabPanel1()->value(), 1) << code;
        EXPECT_EQ(w().ItemStatus()->text(), "") << code;
        EXPECT_EQ(w().copycat(12)->text(), "") << code;
        EXPECT_EQ(w().comment()->text(), "") << code;
        EXPECT_EQ(w().transactionid()->text(), "Transaction ID: T7") << code;
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

TEST_F(BookingEntry, AQuickQuoteRecordsAQuoteAndLendsNothing)
{
    mainwin::dobuttons(62);
    ASSERT_EQ(w().Toplabel()->text(), "Quick Quote");
    setPref("skipdueback", true);
    type(w().userid(), "U1");
    type(w().itemid(), "A1");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::logbase, "SELECT itemid, userid FROM quotes"), QStringList{"A1|U1"});
    EXPECT_EQ(count(init::logbase, "curlist"), 0);
    EXPECT_EQ(value(init::itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = 'A1'"), "IN");
}

// Booking mode 8 books through the till: each booking command opens it in
// the command's mode, the page behind it is not changed and nothing is
// booked until a transaction is finished.
TEST_F(BookingEntry, PointOfSaleModeOpensTheTill)
{
    setPref("bookingmode", 8);
    const QString before = snapshot();
    for (int code : {0, 61, 62}) {
        rec.ui.clear();
        mainwin::dobuttons(code);
        poswin::POS *till = poswin::POS::current();
        ASSERT_TRUE(till) << code;
        EXPECT_TRUE(till->isVisible()) << code;
        EXPECT_TRUE(till->windowTitle().startsWith("Korvane Mercatto - ")) << code;
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(w().TabPanel1()->value(), 0) << code;
        Choose::closeIfOpen();
        till->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(poswin::POS::current()) << code;
    }
    EXPECT_EQ(snapshot(), before);
}

} // namespace
