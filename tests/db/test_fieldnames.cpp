// The field names window: the rows its opener hands in, the column kinds,
// and the two buttons that close the window. (The rows themselves, the
// personality's names and the fixed item rows, are the personality area's:
// tests/personality/test_pickers.cpp.)
#include <gtest/gtest.h>

#include "db/fieldnames.h"
#include "support/qtprint.h"
#include "support/testutil.h"
#include "uicommon/ButtonBox.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

namespace {

// Six rows that tests append after their own names, so one leading name gives 1 + 6 = 7 rows in
// all.
const QStringList kBooking = {"Loaned To", "Due Back", "Booking Date", "Booking Time", "Updated Date", "Updated Time"};

// Reads one column from the top row down, so a single comparison with a list checks the texts,
// their order and the row count together.
QStringList column(QTreeWidget *list, int c)
{
    QStringList out;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        out << list->topLevelItem(r)->text(c);
    return out;
}

} // namespace

// The window is held in a QPointer because it can delete itself after closing. The pointer then
// reads null instead of dangling, which both TearDown and the closing test rely on.
class FieldNames : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Null here means the test's window is already gone. A live one is deleted now, before the
        // parent and the support folder are destroyed.
        if (fieldnames *w = window)
            delete w;
        // No event loop runs between tests, so objects waiting on deleteLater() would linger into
        // the next one unless their delete events are sent here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Looks the list up by object name. It dereferences the window, so a test must open one first.
    QTreeWidget *list() const { return window->findChild<QTreeWidget *>(QStringLiteral("ListBox1")); }
    testutil::SupportFolder support;
    QWidget parent;
    QPointer<fieldnames> window;
};

TEST_F(FieldNames, WindowAsLaidOut)
{
    window = fieldnames::showItemFields(&parent, {});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Field Names"));
    EXPECT_EQ(window->size(), QSize(718, 431));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->isModal());
    QTreeWidget *l = list();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->geometry(), QRect(57, 35, 604, 324));
    ASSERT_EQ(l->columnCount(), 3);
    const QTreeWidgetItem *h = l->headerItem();
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    // The leading space in the second title is part of the expected text.
    EXPECT_EQ((QStringList{h->text(0), h->text(1), h->text(2)}),
              (QStringList{"Current Field Name", " New Field Name", "Popup List"}));
    for (int c = 0; c < 3; ++c) {
        // Three columns of 200 take 600 of the list's 604 pixels, and the Fixed mode stops the
        // user from dragging them wider.
        EXPECT_EQ(l->columnWidth(c), 200);
        EXPECT_EQ(l->header()->sectionResizeMode(c), QHeaderView::Fixed);
    }
    EXPECT_EQ(l->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(l->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    auto *cancel = window->findChild<ButtonBox *>(QStringLiteral("Box2_0"));
    auto *ok = window->findChild<ButtonBox *>(QStringLiteral("Box2_1"));
    ASSERT_TRUE(cancel && ok);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(cancel->geometry(), QRect(529, 385, 60, 20));
    // The right edge, 601 + 60 = 661, lines up with the list's, 57 + 604 = 661.
    EXPECT_EQ(ok->geometry(), QRect(601, 385, 60, 20));
    EXPECT_EQ(cancel->index(), 0);
    EXPECT_EQ(ok->index(), 1);
}

// The list serves as both input and expectation: the rows handed in must come out unchanged and in
// order.
struct RowsCase {
    const char *what;
    QStringList expected;
};

TEST_F(FieldNames, RowsOfTheItemFields)
{
    const QStringList fixed = QStringList{"Status", "Label 29", "Label 30", "Label 31", "Label 32", "Label 35"} + kBooking;
    const RowsCase cases[] = {
        {"personality names first", QStringList{"Asset Tag", "Description", "Serial No"} + fixed},
        {"no item names", fixed},
        {"none at all", {}},
    };
    for (const RowsCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The window from the previous case is still open, so this call refills it. Rows left over
        // from a longer case would show up as a mismatch in the columns.
        window = fieldnames::showItemFields(&parent, c.expected);
        EXPECT_TRUE(window->isVisible());
        QTreeWidget *l = list();
        EXPECT_EQ(column(l, 0), c.expected);
        EXPECT_EQ(column(l, 1), c.expected);
        EXPECT_EQ(column(l, 2), QStringList(c.expected.size(), QString()));
        for (int r = 0; r < l->topLevelItemCount(); ++r) {
            EXPECT_EQ(l->topLevelItem(r)->checkState(0), Qt::Unchecked);
            EXPECT_EQ(l->topLevelItem(r)->checkState(2), Qt::Unchecked);
        }
    }
}

TEST_F(FieldNames, EachOpeningRefillsFromScratch)
{
    window = fieldnames::showItemFields(&parent, QStringList{"A", "B"} + kBooking);
    // Row 0 is changed by a tick and by a retyped name, so the second opening has something to
    // discard.
    list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list()->topLevelItem(0)->setText(1, QStringLiteral("Retyped"));
    // While the window is open, another opening returns the same object. The 2 + 6 rows must
    // shrink to 1 + 6.
    EXPECT_EQ(fieldnames::showItemFields(&parent, QStringList{"C"} + kBooking), window.data());
    EXPECT_EQ(column(list(), 0).first(), QStringLiteral("C"));
    EXPECT_EQ(list()->topLevelItemCount(), 1 + 6);
    EXPECT_EQ(list()->topLevelItem(0)->text(1), QStringLiteral("C"));
    EXPECT_EQ(list()->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

TEST_F(FieldNames, OnlyTheNewNameColumnIsEditable)
{
    window = fieldnames::showItemFields(&parent, {"Asset Tag"});
    QTreeWidget *l = list();
    QTreeWidgetItem *row = l->topLevelItem(0);
    // Columns 0 and 2 are tried before column 1, because an editor once opened would still be
    // found by the later searches.
    l->editItem(row, 0);
    EXPECT_TRUE(l->findChildren<QLineEdit *>().isEmpty());
    l->editItem(row, 2);
    EXPECT_TRUE(l->findChildren<QLineEdit *>().isEmpty());
    l->editItem(row, 1);
    const auto editors = l->findChildren<QLineEdit *>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors.first()->text(), QStringLiteral("Asset Tag"));
    // Item flags cover the whole row, not a column, so they alone cannot limit editing to column
    // 1.
    EXPECT_TRUE(row->flags() & Qt::ItemIsUserCheckable);
}

TEST_F(FieldNames, BothButtonsCloseTheWindow)
{
    for (const char *name : {"Box2_0", "Box2_1"}) {
        SCOPED_TRACE(name);
        window = fieldnames::showItemFields(&parent, {"Asset Tag"});
        QTest::mouseClick(window->findChild<ButtonBox *>(QString::fromLatin1(name)), Qt::LeftButton);
        // The click hides the window at once, but the object lives on until its deferred delete is
        // delivered by the next call.
        EXPECT_FALSE(window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        // The next opening makes a new window.
        window = fieldnames::instance();
        // instance() creates the window without showing it; showItemFields() is what makes it
        // visible.
        EXPECT_FALSE(window->isVisible());
        // Deleting it clears the QPointer and lets the next round start with no window.
        delete window.data();
    }
}
