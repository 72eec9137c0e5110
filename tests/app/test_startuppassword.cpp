// The start-up password: the prompt, the typed password mapped to the user
// level (first matching level wins), the level applied to the main window,
// and a start that cannot go on ending with a failure exit code.
#include "menufixture.h"

#include "app/startup.h"
#include "platform/credentialstore.h"

using namespace apptest;

// Runs the program's start-up with a scripted answer to the password prompt and checks what it
// leaves behind. Setup blanks the six level passwords and then fills levels 0, 3 and 5, so a typed
// text can be matched to a known level. A test sets its starting state, calls start(), and reads
// the outcome from the recorded prompts and messages, the user level, the quit codes and the
// "openingPage" event. That event marks a start that went on, and a quit code one that ended.
class StartupPassword : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        testutil::defaultDatabaseNames();
        datastore::startingup = true;
        init::initialsetup = -1;
        init::prefsdictionary.setValue(QStringLiteral("enablepass"), true);
        for (int level = 0; level < 6; ++level)
            init::setlevelpassword(level, QString());
        init::setlevelpassword(0, QStringLiteral("Admin1"));
        init::setlevelpassword(3, QStringLiteral("rep"));
        init::setlevelpassword(5, QStringLiteral("ro"));
        startupParts.on.openingPage = [this] { events << QStringLiteral("openingPage"); };
    }
    // Runs the start-up sequence answering the prompt (nullopt: Cancel).
    void start(std::optional<QString> typed)
    {
        // Cleared on each run, so a test that starts twice sees just the latest run's prompts and
        // messages.
        rec.ui.clear();
        rec.ui.promptAnswers = {typed};
        init::startup(0);
    }
};

TEST_F(StartupPassword, TypedPasswordGivesTheFirstMatchingLevel)
{
    struct Case {
        const char *typed;
        int level;
        bool preferencesShown, readonly;
    };
    const QList<Case> cases{
        {"Admin1", 0, true, false},
        {"rep", 3, false, true},
        {"ro", 5, false, true},
        {"", 1, false, false}, // the first level without a password
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        init::userlevel = 0;
        init::quitcode = -1;
        quitCodes.clear();
        start(QLatin1String(c.typed));
        ASSERT_EQ(rec.ui.events.size(), 1);
        EXPECT_EQ(rec.ui.events[0].kind, QStringLiteral("prompt"));
        EXPECT_EQ(rec.ui.events[0].text, QStringLiteral("Type in your Password.\nTo login."));
        EXPECT_EQ(rec.ui.events[0].title, QStringLiteral("PassWord"));
        EXPECT_TRUE(quitCodes.isEmpty());
        EXPECT_EQ(init::userlevel, c.level);
        EXPECT_EQ(init::prefsdictionary.Bool(QStringLiteral("readonly")), c.readonly);
        EXPECT_EQ(userlevels::commandAllowed(QStringLiteral("NavigationPreferences")), c.preferencesShown);
        EXPECT_EQ(!w->Box2(5)->isHidden(), c.preferencesShown);
        EXPECT_TRUE(events.contains(QStringLiteral("openingPage"))) << events.join(",").toStdString();
    }
}

TEST_F(StartupPassword, ASharedPasswordGivesTheEarlierLevel)
{
    // Levels 0 and 5 now both hold "Admin1", so the result depends on the order of the search
    // alone.
    init::setlevelpassword(5, QStringLiteral("Admin1"));
    start(QStringLiteral("Admin1"));
    EXPECT_EQ(init::userlevel, 0);
}

TEST_F(StartupPassword, WrongOrCancelledEndsWithAFailureCode)
{
    init::userlevel = 0;
    start(QStringLiteral("guess"));
    EXPECT_EQ(rec.ui.messages(), QStringList{"Incorrect Password, Unable To Start"});
    ASSERT_EQ(quitCodes.size(), 1);
    // Checked apart from the constant below, so that the test also fails if ExitStartupPassword
    // itself became 0, which a shell reads as success.
    EXPECT_NE(quitCodes[0], 0);
    EXPECT_EQ(quitCodes[0], init::ExitStartupPassword);
    EXPECT_FALSE(events.contains(QStringLiteral("openingPage")));

    init::quitcode = -1;
    quitCodes.clear();
    // Without this, what the first run recorded could be taken for the cancelled run's.
    events.clear();
    start(std::nullopt);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    ASSERT_EQ(quitCodes.size(), 1);
    EXPECT_NE(quitCodes[0], 0);
    EXPECT_FALSE(events.contains(QStringLiteral("openingPage")));
}

// Without the credential store no level password can be read (the file
// holds none): a blank password must not open the program at the first
// level.
TEST_F(StartupPassword, WithoutTheCredentialStoreTheStartEnds)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/hx-no-bus");
    platform::credentials::resetAvailability();
    for (int level = 0; level < 6; ++level)
        init::setlevelpassword(level, QString());
    // Level 3 differs from 0, the level a blank answer would match here, so an unchanged 3 shows
    // that no level was applied.
    init::userlevel = 3;
    start(QString());
    // Restored before the checks, since a failing ASSERT leaves the test at once and later tests
    // would inherit the dead address.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    platform::credentials::resetAvailability();
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages()[0].contains("credential store")) << rec.ui.messages()[0].toStdString();
    EXPECT_TRUE(rec.ui.messages()[0].endsWith("Unable To Start"));
    ASSERT_EQ(quitCodes.size(), 1);
    EXPECT_EQ(quitCodes[0], init::ExitStartupPassword);
    EXPECT_EQ(init::userlevel, 3);
    EXPECT_FALSE(events.contains(QStringLiteral("openingPage")));
}

TEST_F(StartupPassword, WithoutPasswordAccessNothingIsAskedOrChanged)
{
    init::prefsdictionary.setValue(QStringLiteral("enablepass"), false);
    // Read-only at level 0 is a mix that a login never gives in the cases above: "Admin1" turns it
    // off. If it survives, the start left both values alone.
    init::prefsdictionary.setValue(QStringLiteral("readonly"), true);
    init::userlevel = 0;
    // The answer would give level 5 if a prompt took it.
    start(QStringLiteral("ro"));
    EXPECT_TRUE(rec.ui.events.isEmpty());
    EXPECT_EQ(init::userlevel, 0);
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("readonly")));
    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_TRUE(events.contains(QStringLiteral("openingPage"))) << events.join(",").toStdString();
}
