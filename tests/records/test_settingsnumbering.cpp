// The settings window's serial-number page against the numbering rows "*****"
// on SQLite files and on the live MariaDB server: the running number typed is
// padded and reaches the field, the preference, the next id in memory and the
// row; a refused row keeps the window open.
#include "records/booking_fixture.h"
#include "records/numbering.h"

#include "prefs/fakesettings.h"

using namespace bookingtest;

namespace {

class SettingsNumbering : public DatabasesOnServers {
protected:
    void setUpOnServer() override
    {
        init::firsttime = 0;
        init::tagora = 0;
        for (const char *k : {"userprefix", "usersuffix", "itemprefix", "itemsuffix", "locprefix", "locsuffix",
                              "labelprefix", "labelsuffix"})
            setPref(k, "");
        for (const char *k : {"userserialstart", "itemserialstart", "locserialstart", "labserialstart"})
            setPref(k, "1");
        setPref("serialdigits", "4");
        setPref("labdigits", "4");
        // The next ids in memory, as the preferences load sets them.
        for (QString *body : {&datastore::nextIds.item.body, &datastore::nextIds.user.body, &datastore::nextIds.loc.body})
            *body = QStringLiteral("1");
    }
    void TearDown() override
    {
        windows.current.reset();
        Databases::TearDown();
    }
    QString itemRow()
    {
        return value(init::dbNames.itemsbase, "SELECT itemfield1, itemfield2, itemfield3, itemfield4 FROM items "
                                      "WHERE itemfield0 = '*****'");
    }
    // The record layer's numbering rows, as the application hands them to
    // the windows it opens.
    struct RecordNumbering : init::Numbering {
        void getserialnumber(const QString &kind) override { datastore::getserialnumber(kind); }
        bool setserialnum(const QString &kind) override { return datastore::setserialnum(kind); }
        QString storedCounter(const QString &kind) override { return datastore::storedcounter(kind); }
    } numbering;
    bindtest::FakeWindows windows{numbering};
};

TEST_P(SettingsNumbering, TheTypedRunningNumberIsPaddedIntoTheNumberingRow)
{
    bindtest::FakeWindow &w = windows.open(false);
    // Opening the window made the missing numbering rows from the preferences.
    EXPECT_EQ(itemRow(), "4|1||");
    w.type(w.edit("itemserialstart"), "42");
    w.type(w.edit("serialdigits"), "6");
    w.type(w.edit("itemprefix"), "INV-");
    w.type(w.edit("itemsuffix"), "/A");
    ASSERT_TRUE(init::screensaveprefs(windows, numbering)) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(w.edit("itemserialstart")->text(), "000042");
    EXPECT_EQ(init::prefsdictionary.Text("itemserialstart"), "000042");
    EXPECT_EQ(datastore::nextIds.item.body, "000042");
    EXPECT_EQ(itemRow(), "6|000042|INV-|/A");
    EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield1, userfield2 FROM users WHERE userfield0 = '*****'"),
              "6|000001");
    EXPECT_EQ(datastore::getserialnumber("item"), "INV-000042/A");
}

TEST_P(SettingsNumbering, ARefusedRowKeepsTheWindowOpen)
{
    bindtest::FakeWindow &w = windows.open(false);
    rec.ui.clear();
    // The items table is gone: the row cannot be written.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "DROP TABLE items"));
    rec.ui.clear();
    w.type(w.edit("itemserialstart"), "5");
    EXPECT_FALSE(init::screensaveprefs(windows, numbering));
    ASSERT_FALSE(rec.ui.messages().isEmpty());
    EXPECT_TRUE(rec.ui.messages().last().contains("numbering row of the items")) << rec.ui.messages().last().toStdString();
}

// A first start shows the numbering defaults without reading the rows; the
// database it sets up may already hold them (a second station on a shared
// server, or files kept from an earlier set-up). Its save keeps each
// counter that is ahead of the window's, and takes the window's where the
// user typed one further on.
TEST_P(SettingsNumbering, AFirstStartKeepsTheCountersTheDatabaseHasAhead)
{
    windows.open(false);
    windows.current.reset();
    // Another station has given items up to 0006 and users up to 0004.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield2 = '0007' WHERE itemfield0 = '*****'"));
    ASSERT_TRUE(exec(init::dbNames.userbase, "UPDATE users SET userfield2 = '0005' WHERE userfield0 = '*****'"));
    // The first start's defaults, which no row has been read into.
    init::firsttime = 1;
    for (const char *k : {"userserialstart", "itemserialstart", "locserialstart"})
        setPref(k, "1");
    bindtest::FakeWindow &w = windows.open(false);
    EXPECT_EQ(w.edit("itemserialstart")->text(), "1");
    // The user moves the locations on past their row, and leaves the rest.
    w.type(w.edit("locserialstart"), "12");
    // The window's OK ends the first run before it saves.
    init::firsttime = 0;
    ASSERT_TRUE(init::screensaveprefs(windows, numbering)) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(itemRow(), "4|0007||");
    EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = '*****'"), "0005");
    EXPECT_EQ(value(init::dbNames.locbase, "SELECT locfield2 FROM locations WHERE locfield0 = '*****'"), "0012");
    EXPECT_EQ(init::prefsdictionary.Text("itemserialstart"), "0007");
    EXPECT_EQ(datastore::nextIds.user.body, "0005");
    EXPECT_EQ(datastore::getserialnumber("item"), "0007");
}

INSTANTIATE_TEST_SUITE_P(Servers, SettingsNumbering, ::testing::Values(0, 1, 2), testutil::serverName);

} // namespace
