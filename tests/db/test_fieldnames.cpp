// The field names window and the list filler behind it: the rows in their
// order, the column kinds, and the two buttons that close the window.
#include <gtest/gtest.h>

#include "db/fieldnames.h"
#include "db/fieldnamesfill.h"
#include "prefs/prefslinks.h"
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

const QStringList kBooking = {"Loaned To", "Due Back", "Booking Date", "Booking Time", "Updated Date", "Updated Time"};

QStringList column(QTreeWidget *list, int c)
{
    QStringList out;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        out << list->topLevelItem(r)->text(c);
    return out;
}

} // namespace

class FieldNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        importstuff::personalityfieldnames().install(nullptr);
        init::installPrefsMainWindow(nullptr);
        init::prefsmainwindowrecord() = init::PrefsMainWindowRecord();
        for (int n : {29, 30, 31, 32, 35})
            init::prefsmainwindowrecord().labels.insert(n, QStringLiteral("Label %1").arg(n));
    }
    void TearDown() override
    {
        if (fieldnames *w = window)
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        importstuff::personalityfieldnames().install(nullptr);
        init::prefsmainwindowrecord() = init::PrefsMainWindowRecord();
    }
    void personality(const QStringList &items, const QStringList &users = {}, const QStringList &locations = {})
    {
        names.items = items;
        names.users = users;
        names.locations = locations;
        importstuff::personalityfieldnames().install(&names);
    }
    QTreeWidget *list() const { return window->findChild<QTreeWidget *>(QStringLiteral("ListBox1")); }

    // The personality's names as the test gives them.
    struct Names : importstuff::PersonalityFieldNames {
        QStringList fieldNames(const QString &kind) override
        {
            return kind == QLatin1String("Item") ? items : kind == QLatin1String("User") ? users : locations;
        }
        QStringList items, users, locations;
    } names;
    testutil::SupportFolder support;
    QWidget parent;
    QPointer<fieldnames> window;
};

TEST_F(FieldNames, WindowAsLaidOut)
{
    window = fieldnames::showItemFields(&parent);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Field Names"));
    EXPECT_EQ(window->size(), QSize(718, 431));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->isModal());
    QTreeWidget *l = list();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->geometry(), QRect(57, 35, 604, 324));
    ASSERT_EQ(l->columnCount(), 3);
    const QTreeWidgetItem *h = l->headerItem();
    EXPECT_EQ((QStringList{h->text(0), h->text(1), h->text(2)}),
              (QStringList{"Current Field Name", " New Field Name", "Popup List"}));
    for (int c = 0; c < 3; ++c) {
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
    EXPECT_EQ(ok->geometry(), QRect(601, 385, 60, 20));
    EXPECT_EQ(cancel->index(), 0);
    EXPECT_EQ(ok->index(), 1);
}

struct RowsCase {
    const char *what;
    QStringList items;
    QStringList expected;
};

TEST_F(FieldNames, RowsOfTheItemFields)
{
    const QStringList fixed = QStringList{"Status", "Label 29", "Label 30", "Label 31", "Label 32", "Label 35"} + kBooking;
    const RowsCase cases[] = {
        {"personality names first, empty ones skipped", {"Asset Tag", "", "Description", "", "Serial No"},
         QStringList{"Asset Tag", "Description", "Serial No"} + fixed},
        {"no item names", {}, fixed},
        {"only empty names", {"", ""}, fixed},
    };
    for (const RowsCase &c : cases) {
        SCOPED_TRACE(c.what);
        personality(c.items);
        window = fieldnames::showItemFields(&parent);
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
    personality({"A", "B"});
    window = fieldnames::showItemFields(&parent);
    list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list()->topLevelItem(0)->setText(1, QStringLiteral("Retyped"));
    personality({"C"});
    EXPECT_EQ(fieldnames::showItemFields(&parent), window.data());
    EXPECT_EQ(column(list(), 0).first(), QStringLiteral("C"));
    EXPECT_EQ(list()->topLevelItemCount(), 1 + 12);
    EXPECT_EQ(list()->topLevelItem(0)->text(1), QStringLiteral("C"));
    EXPECT_EQ(list()->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

TEST_F(FieldNames, OnlyTheNewNameColumnIsEditable)
{
    personality({"Asset Tag"});
    window = fieldnames::showItemFields(&parent);
    QTreeWidget *l = list();
    QTreeWidgetItem *row = l->topLevelItem(0);
    l->editItem(row, 0);
    EXPECT_TRUE(l->findChildren<QLineEdit *>().isEmpty());
    l->editItem(row, 2);
    EXPECT_TRUE(l->findChildren<QLineEdit *>().isEmpty());
    l->editItem(row, 1);
    const auto editors = l->findChildren<QLineEdit *>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors.first()->text(), QStringLiteral("Asset Tag"));
    EXPECT_TRUE(row->flags() & Qt::ItemIsUserCheckable);
}

TEST_F(FieldNames, BothButtonsCloseTheWindow)
{
    for (const char *name : {"Box2_0", "Box2_1"}) {
        SCOPED_TRACE(name);
        personality({"Asset Tag"});
        window = fieldnames::showItemFields(&parent);
        QTest::mouseClick(window->findChild<ButtonBox *>(QString::fromLatin1(name)), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        // The next opening makes a new window.
        window = fieldnames::instance();
        EXPECT_FALSE(window->isVisible());
        delete window.data();
    }
}

TEST_F(FieldNames, CaptionsComeFromTheMainWindowLabelsByDefault)
{
    auto &labels = init::prefsmainwindowrecord().labels;
    labels.insert(29, QStringLiteral("Category"));
    labels.insert(30, QStringLiteral("Make"));
    labels.insert(31, QStringLiteral("Model"));
    labels.insert(32, QStringLiteral("Cost"));
    labels.insert(33, QStringLiteral("not shown"));
    labels.insert(35, QStringLiteral("Supplier"));
    EXPECT_EQ(importstuff::fieldnamerows(QStringLiteral("items")),
              QStringList({"Status", "Category", "Make", "Model", "Cost", "Supplier"}) + kBooking);
}

TEST_F(FieldNames, OtherKindsListTheirNamesOnly)
{
    personality({"I"}, {"First Name", "", "Surname"}, {"Room"});
    QTreeWidget l;
    l.setColumnCount(2);
    l.addTopLevelItem(new QTreeWidgetItem(QStringList{"stale"}));
    importstuff::fillfieldnamelist(&l, QStringLiteral("users"));
    EXPECT_EQ(column(&l, 0), (QStringList{"First Name", "Surname"}));
    EXPECT_EQ(column(&l, 1), (QStringList{"First Name", "Surname"}));
    importstuff::fillfieldnamelist(&l, QStringLiteral("locations"));
    EXPECT_EQ(column(&l, 0), QStringList{"Room"});
    importstuff::fillfieldnamelist(&l, QStringLiteral("anything"));
    EXPECT_EQ(column(&l, 0), QStringList{"Room"});
}
