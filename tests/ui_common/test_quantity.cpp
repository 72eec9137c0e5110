/*
 * Drives the window that asks for a number of labels and checks what it hands on. In batch mode it
 * reads the selected ids from a picker and passes finished lines to a callback, which the fixture
 * collects in one string. In serial mode it passes the bare count to a callback. FakePicker stands
 * in for the list, and the recording ui catches messages that would otherwise need an answer on
 * screen.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

#include "dialogtest.h"
#include "uicommon/Quantity.h"
#include "uicommon/commondialogs.h"
#include "uicommon/printchoices.h"
#include "ui/uiservice.h"

using dialogtest::child;

namespace {

// The record picker's list: ids, selection, and the rows it was asked to
// scroll to.
class FakePicker : public QuantityPicker {
public:
    QStringList ids;
    QList<int> selected;
    QList<int> scrolled;
    // Gives the row selected first in time, not the lowest: with selected = {4, 1, 3} this is 4,
    // while SelectedDataRows() starts with 1.
    int ListIndexDOD() const override { return selected.isEmpty() ? -1 : selected.first(); }
    int ListCountDOD() const override { return int(ids.size()); }
    void ScrollPositionDataRow(int row) override { scrolled << row; }
    bool Selected(int row) const override { return selected.contains(row); }
    QList<int> SelectedDataRows() const override
    {
        // The copy is sorted so that the order in which a test fills the selection stays as it
        // was.
        QList<int> rows = selected;
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The row must be within ids, since QStringList::at() does not allow an index outside the
    // list.
    QString Cell(int row, int column) const override { return column == 0 ? ids.at(row) : QString(); }
};

class LabelCount : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
    ui::ScopedRecordingUi rec;
    FakePicker picker;
    QString batched; // the layout page's batch, as the picker hands it on
    void SetUp() override { picker.ids = {"1001", "1002", "1003", "1004", "1005"}; }

    // The window as the picker's batch button opens it.
    Quantity *batch(const QString &number)
    {
        // The callback appends, so a second batch in the same test adds to the first. It holds the
        // fixture's address and must not be called after the test has ended.
        Quantity *w = Quantity::forBatch(picker, [this](const QString &lines) { batched += lines; });
        w->showWithin(nullptr);
        w->TextField1()->setText(number);
        return w;
    }
};

TEST_F(LabelCount, BatchAppendsOneLinePerSelectedRecordInListOrder)
{
    // Rows are given out of order on purpose. Sorted they are 1, 3, 4, which are the ids 1002,
    // 1004 and 1005, each giving id, comma, count and a carriage return.
    picker.selected = {4, 1, 3};
    Quantity *w = batch("5");
    EXPECT_EQ(w->StaticText1()->text(), QStringLiteral("How Many Of This Item Do You Want To Print?"));
    ASSERT_TRUE(dialogtest::clickButton(w, "BevelButton1"));
    EXPECT_EQ(batched, QStringLiteral("1002,5\r1004,5\r1005,5\r"));
    EXPECT_EQ(Quantity::openWindow(), nullptr);
    // The ids are read from the picker's rows: the list is not scrolled.
    EXPECT_TRUE(picker.scrolled.isEmpty());
    dialogtest::flush();

    // The batch button again with the same selection appends again.
    batch("2")->BevelButton1_Action();
    EXPECT_EQ(batched, QStringLiteral("1002,5\r1004,5\r1005,5\r1002,2\r1004,2\r1005,2\r"));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST_F(LabelCount, NoSelectionIsReportedAndNothingIsAppended)
{
    picker.selected.clear();
    Quantity *w = batch("3");
    // The action returns true although nothing was appended: true goes with a window that has
    // closed, false with one that stays open for a correction.
    EXPECT_TRUE(w->BevelButton1_Action());
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("You need to choose an item to print")});
    EXPECT_TRUE(batched.isEmpty());
    EXPECT_EQ(Quantity::openWindow(), nullptr) << "the window closes after the message";
}

TEST_F(LabelCount, ACountThatIsNotAWholeNumberOfAtLeastOneIsRefused)
{
    picker.selected = {0};
    // Besides zero and blanks, the list holds numbers with trailing text ("5x"), a fraction, a
    // sign and a zero written with two digits. Blanks around a good number are accepted, as " 7 "
    // shows below.
    const char *refused[] = {"0", "", "  ", "abc", "2.5", "-3", "5x", "00"};
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        // Without this the messages of earlier rounds would add up and the comparison with a
        // single message would fail from the second round on.
        rec.ui.clear();
        Quantity *w = batch(text);
        EXPECT_FALSE(w->BevelButton1_Action());
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{QStringLiteral("Please enter the number of labels, a whole number of 1 or more")});
        EXPECT_EQ(Quantity::openWindow(), w) << "the window stays open for a correction";
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(batched.isEmpty());
    }
    // Corrected, the same window goes on.
    Quantity *w = Quantity::instance();
    w->TextField1()->setText(QStringLiteral(" 7 "));
    EXPECT_TRUE(w->BevelButton1_Action());
    EXPECT_EQ(batched, QStringLiteral("1001,7\r"));
}

TEST_F(LabelCount, SerialModeStoresTheCountAndEscapeGivesItUp)
{
    struct Case {
        const char *text;
        bool accepted;
        int serial;
    };
    // A serial of 0 means that the callback must not have stored anything, as counted starts each
    // round at 0.
    const Case cases[] = {{"12", true, 12}, {"1", true, 1}, {"0", false, 0}, {"x12", false, 0}, {"3.7", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int counted = 0;
        // The callback writes to this round's own variable, so the window has to be finished with
        // before the round ends. That is why a refused count is followed by Escape.
        Quantity *w = Quantity::newSerialWindow([&counted](int count) { counted = count; });
        w->showWithin(nullptr);
        EXPECT_TRUE(w->doingSerials);
        EXPECT_EQ(w->StaticText1()->text(), QStringLiteral("How Many Serial Labels Do You Want To Print?"));
        EXPECT_FALSE(w->BevelButton2()->isVisible());
        EXPECT_NE(Quantity::openWindow(), w) << "serial mode does not use the shared window";
        w->TextField1()->setText(c.text);
        dialogtest::key(w, Qt::Key_Return, "\r");
        EXPECT_EQ(counted, c.serial);
        EXPECT_EQ(w->isVisible(), !c.accepted);
        // Escape gives the count up: the window closes and hands on none.
        if (!c.accepted) {
            dialogtest::key(w, Qt::Key_Escape, "\x1b");
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(counted, 0);
        }
        dialogtest::flush();
    }
    EXPECT_TRUE(batched.isEmpty());
}

TEST_F(LabelCount, CancelLeavesTheListAsItWas)
{
    // The list starts with a line in it, so the test would notice Cancel clearing the list as well
    // as adding to it.
    batched = QStringLiteral("9,*\r");
    picker.selected = {0, 1};
    Quantity *w = batch("4");
    ASSERT_TRUE(dialogtest::clickButton(w, "BevelButton2"));
    EXPECT_EQ(batched, QStringLiteral("9,*\r"));
    EXPECT_EQ(Quantity::openWindow(), nullptr);
}

} // namespace
