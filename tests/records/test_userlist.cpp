// The record list page's user list and ready-made reports: the count label,
// the layout engine's state and the page, on real SQLite files.
#include "lookupfixture.h"

#include "db/printrunstate.h"
#include "personality/fieldlists.h"
#include "records/listrun.h"
#include "records/userlist.h"
#include "records/openlayout.h"
#include "support/testutil.h"

#include <QDir>
#include <QFile>
#include "support/editorlayout.h"

namespace {

class UserList : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        // The window's pages are laid out elsewhere; blank pages stand in.
        while (w().TabPanel1()->count() < 8)
            w().TabPanel1()->addWidget(new QWidget);
        w().TabPanel1()->setValue(0);
        ASSERT_EQ(w().TabPanel1()->value(), 0) << w().TabPanel1()->count();
    }
    // The shipped list layout of that name put where the listing reads it.
    static void ship(const QString &name, const QString &folder)
    {
        const QString shipped =
            testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/" + name;
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::remove(QDir(folder).filePath(name));
        ASSERT_TRUE(QFile::copy(shipped, QDir(folder).filePath(name)));
    }
    void TearDown() override
    {
        // The list print keeps its records and database; they go before the
        // database layer does.
        testutil::editorLayout().records.dataSet.reset();
        testutil::editorLayout().records.globd.reset();
        LookupTest::TearDown();
    }
};

TEST_F(UserList, CountsUsersWithoutTheNumberingRowAndLeavesNoSearch)
{
    ship("User List", datastore::GetLabelTemplatesFolder());
    addUser("*****");
    datastore::gsearch = "select * from items where itemfield1 = 'x'";
    importstuff::currentstartrecord = 40;
    w().ScrollBar4()->setMaximum(99);
    MainMod::getuserlist("SELECT * FROM users");
    EXPECT_EQ(w().countfiel()->text(), "Number of Users: 0");
    EXPECT_EQ(w().ScrollBar4()->maximum(), 0);
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_EQ(parselabels::labelfolder(), "");
    EXPECT_EQ(listrun::recordListLayout().doc.source.lsqlstr, "SELECT * FROM users");
    EXPECT_TRUE(datastore::gsearch.isEmpty());
    EXPECT_EQ(importstuff::currentstartrecord, 0);
    EXPECT_EQ(listrun::recordListLayout().doc.file.labellayoutname,
              QDir(datastore::GetLabelTemplatesFolder()).absolutePath() + "/User List");
    EXPECT_EQ(testutil::editorState().cfield, -1);

    for (int i = 1; i <= 12; ++i)
        addUser(QString("U%1").arg(i));
    MainMod::getuserlist("SELECT * FROM users");
    EXPECT_EQ(w().ScrollBar4()->maximum(), 12);
    // With no find in force the list print runs the layout's own query: the
    // users are listed, the numbering row is not.
    EXPECT_EQ(w().ListBox1()->rowCount(), 12);
    EXPECT_EQ(w().countfiel()->text(), "12 Listed");
}

// A find left in force on the page goes with the listing it found: the
// report runs its own query (the record list's tests show what it lists).
TEST_F(UserList, ReportsComeFromThePopularReportsGroupAndLeaveNoSearch)
{
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("Popular Reports");
    ship("Show Overdue Items", group);
    datastore::gsearch = "select * from items";
    MainMod::getoverduenew("Show Overdue Items");
    EXPECT_EQ(parselabels::labelfolder(), "Popular Reports");
    EXPECT_EQ(parselabels::lpath2(), QDir(group).absolutePath() + "/");
    EXPECT_EQ(listrun::recordListLayout().doc.file.labellayoutname, QDir(group).absolutePath() + "/Show Overdue Items");
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_TRUE(datastore::gsearch.isEmpty());
    EXPECT_EQ(importstuff::currentstartrecord, 0);
}

// A list layout that is missing or empty: a message naming it, and nothing
// listed.
TEST_F(UserList, AMissingOrEmptyListLayoutIsNamedAndNothingIsListed)
{
    addUser("U1");
    ASSERT_TRUE(QDir().mkpath(datastore::GetLabelTemplatesFolder()));
    const QString path = QDir(datastore::GetLabelTemplatesFolder()).filePath("User List");
    for (const char *content : {"", "\r \r"}) {
        ASSERT_TRUE(testutil::writeFile(path, QByteArray(content)));
        rec.ui.clear();
        MainMod::getuserlist("SELECT * FROM users");
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{"The list layout \"User List\" is missing or empty, so nothing can be listed."});
        EXPECT_EQ(w().ListBox1()->rowCount(), 0);
    }
}

} // namespace
