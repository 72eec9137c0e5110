// The database settings file "HXdbase.prf" and the remembered logon.
#include "prefsfixture.h"

#include "state/runstate.h"

using namespace prefstest;

namespace {

// The names the file holds from its fourth line on, in the file's order,
// each with the value the tests write and the one an empty line gives.
struct Name {
    // Points at the live global setting, so one table serves both to set the values and to check
    // them after a read.
    QString *value;
    const char *written;
    const char *empty;
};
const Name kNames[] = {
    {&init::dbNames.itemsbase, "it", "halvxitems"}, {&init::dbNames.userbase, "us", "halvxusers"},
    {&init::dbNames.logbase, "lg", "halvxlog"},     {&init::dbNames.dispbase, "dp", "halvxdisp"},
    {&datastore::dbconn.host2, "h2", "halvxusers"}, {&datastore::dbconn.host3, "h3", "halvxlog"},
    {&datastore::dbconn.host4, "h4", "halvxitems"}, {&datastore::dbconn.host5, "h5", "halvxloc"},
    {&init::dbNames.locbase, "lc", "halvxloc"},
};

} // namespace

// Fixture for reading and writing the database settings. setAll() gives each stored setting a
// value of its own, so that two swapped lines would show, and clearAll() acts as a restart: memory
// is reset while the files stay.
class DbasePrefs : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        // A global that outlives a test, so it is set by hand before each one.
        datastore::dbconn.servertype = 0;
        init::preffolder();
    }
    void setAll()
    {
        datastore::dbconn.host = QStringLiteral("db.example:3307");
        datastore::dbconn.server = 2;
        datastore::dbconn.databasename = QStringLiteral("dsnname");
        for (const Name &n : kNames)
            *n.value = QString::fromLatin1(n.written);
        datastore::dbconn.datalocation = QStringLiteral("/data/hx dbs");
        datastore::dbconn.servertype = 1;
    }
    void clearAll()
    {
        init::resetRunState();
        datastore::dbconn.servertype = 0;
        // Set again after the reset so that the next read looks in the same folder as before.
        init::prefolder = support.file(QStringLiteral("Preferences"));
    }
};

TEST_F(DbasePrefs, WrittenFileReadsBackToTheSameValues)
{
    setAll();
    init::savedbaseprefs();
    // Fourteen lines, each closed by a line feed including the last: host, server number, database
    // name, the nine names, folder, server type.
    EXPECT_EQ(read(QStringLiteral("HXdbase.prf")),
              QByteArray("db.example:3307\n2\ndsnname\nit\nus\nlg\ndp\nh2\nh3\nh4\nh5\nlc\n/data/hx dbs\n1\n"));
    // Without this the checks below would pass on the values setAll() left in memory.
    clearAll();
    init::getdbaseprefs();
    EXPECT_EQ(datastore::dbconn.host, QStringLiteral("db.example:3307"));
    EXPECT_EQ(datastore::dbconn.server, 2);
    EXPECT_EQ(datastore::dbconn.databasename, QStringLiteral("dsnname"));
    for (const Name &n : kNames)
        EXPECT_EQ(*n.value, QString::fromLatin1(n.written)) << n.written;
    EXPECT_EQ(datastore::dbconn.datalocation, QStringLiteral("/data/hx dbs"));
    // Reading puts the folder in two places, the connection settings and the dictionary.
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("datalocation")), QStringLiteral("/data/hx dbs"));
    EXPECT_EQ(datastore::dbconn.servertype, 1);
    EXPECT_EQ(init::initialsetup, 0);
}

TEST_F(DbasePrefs, TwelveAndThirteenLineFiles)
{
    const QByteArray twelve = "h\n1\n\nit\nus\nlg\ndp\nh2\nh3\nh4\nh5\nlc";
    write(QStringLiteral("HXdbase.prf"), twelve);
    datastore::dbconn.datalocation = QStringLiteral("/kept");
    init::prefsdictionary.setValue(QStringLiteral("datalocation"), QStringLiteral("/kept"));
    datastore::dbconn.servertype = 1;
    init::getdbaseprefs();
    EXPECT_EQ(init::dbNames.locbase, QStringLiteral("lc"));
    EXPECT_EQ(datastore::dbconn.datalocation, QStringLiteral("/kept"));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("datalocation")), QStringLiteral("/kept"));
    EXPECT_EQ(datastore::dbconn.servertype, 1);

    // Now there are thirteen lines with mixed line ends. The closing line end does not start a
    // fourteenth, so the server type stays 1.
    write(QStringLiteral("HXdbase.prf"), twelve + "\r\n/new\r\n");
    init::getdbaseprefs();
    EXPECT_EQ(datastore::dbconn.datalocation, QStringLiteral("/new"));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("datalocation")), QStringLiteral("/new"));
    EXPECT_EQ(datastore::dbconn.servertype, 1);

    // An empty line 13 is a line: the folder becomes empty.
    write(QStringLiteral("HXdbase.prf"), twelve + "\r\r0\r");
    init::getdbaseprefs();
    EXPECT_EQ(datastore::dbconn.datalocation, QString());
    EXPECT_EQ(datastore::dbconn.servertype, 0);
}

TEST_F(DbasePrefs, EmptyLinesTakeTheDefaultNames)
{
    write(QStringLiteral("HXdbase.prf"), "\nnot a number\n\n\n\n\n\n\n\n\n\n\n");
    datastore::dbconn.server = 5;
    init::getdbaseprefs();
    // An empty host line stays empty; only the names in the table fall back to a default.
    EXPECT_EQ(datastore::dbconn.host, QString());
    EXPECT_EQ(datastore::dbconn.server, 0);
    for (const Name &n : kNames)
        EXPECT_EQ(*n.value, QString::fromLatin1(n.empty)) << n.written;
}

TEST_F(DbasePrefs, TooFewLinesReadWhatIsThere)
{
    write(QStringLiteral("HXdbase.prf"), "myhost\n1\nmydb");
    init::getdbaseprefs();
    EXPECT_EQ(datastore::dbconn.host, QStringLiteral("myhost"));
    EXPECT_EQ(datastore::dbconn.server, 1);
    EXPECT_EQ(datastore::dbconn.databasename, QStringLiteral("mydb"));
    EXPECT_EQ(init::dbNames.itemsbase, QStringLiteral("halvxitems"));
    EXPECT_EQ(init::dbNames.locbase, QStringLiteral("halvxloc"));
    EXPECT_EQ(init::initialsetup, 0);
}

TEST_F(DbasePrefs, NoFileMarksTheFirstRunAndLeavesTheLogonAlone)
{
    // Only the logon file exists. The user name must stay "before", which shows that this file is
    // not read when the settings file is absent.
    write(QStringLiteral("HXdbasep.prf"), "someone\n\n");
    datastore::dbconn.dbusername = QStringLiteral("before");
    datastore::dbconn.server = 1;
    datastore::dbconn.datalocation = QStringLiteral("/x");
    init::getdbaseprefs();
    EXPECT_EQ(init::initialsetup, 1);
    EXPECT_EQ(init::dbNames.itemsbase, QStringLiteral("halvxitems"));
    EXPECT_EQ(datastore::dbconn.host4, QStringLiteral("halvxitems"));
    // The folder is emptied, although a twelve-line file would have left it alone, while the
    // server number keeps its value.
    EXPECT_EQ(datastore::dbconn.datalocation, QString());
    EXPECT_EQ(datastore::dbconn.server, 1);
    EXPECT_EQ(datastore::dbconn.dbusername, QStringLiteral("before"));
}

TEST_F(DbasePrefs, AnUnreadableFileGivesTheDefaultsWithoutTheFirstRun)
{
    // A directory under the file's name exists but cannot be read as a file, which sets this case
    // apart from a missing file.
    QDir().mkpath(pref(QStringLiteral("HXdbase.prf")));
    init::dbNames.itemsbase = QStringLiteral("x");
    WarningLog log;
    init::getdbaseprefs();
    EXPECT_TRUE(log.contains(QStringLiteral("Can't read prefs at: ") + pref(QStringLiteral("HXdbase.prf"))));
    EXPECT_EQ(init::initialsetup, 0);
    EXPECT_EQ(init::dbNames.itemsbase, QStringLiteral("halvxitems"));
}

TEST_F(DbasePrefs, AFailedWriteIsLoggedAndKeepsTheOldFile)
{
    // Puts a plain file where the folder was, so nothing can be written beneath that path,
    // whichever user runs the test.
    QDir(init::prefolder).removeRecursively();
    testutil::writeFile(support.file(QStringLiteral("Preferences")), "file");
    WarningLog log;
    EXPECT_FALSE(init::writedbaseprefs());
    EXPECT_TRUE(log.contains(QStringLiteral("Can't save prefs at: ")));
    EXPECT_EQ(testutil::readFile(support.file(QStringLiteral("Preferences"))), QByteArray("file"));
    // The same blocked path reads as a missing file, not as an unreadable one, so the first run is
    // marked.
    init::getdbaseprefs();
    EXPECT_EQ(init::initialsetup, 1);
}

TEST_F(DbasePrefs, AnOldLogonFileLosesItsPassword)
{
    write(QStringLiteral("HXdbase.prf"), "h\n1\n");
    write(QStringLiteral("HXdbasep.prf"), "dbuser\r\nPl@inPass\r\n");
    init::getdbaseprefs();
    EXPECT_EQ(datastore::dbconn.dbusername, QStringLiteral("dbuser"));
    EXPECT_EQ(datastore::dbconn.dbpassword, QStringLiteral("Pl@inPass"));
    // The user name stays and the password line is left empty, while the password is still held in
    // memory for this run.
    EXPECT_EQ(read(QStringLiteral("HXdbasep.prf")), QByteArray("dbuser\n\n"));
    // Searches the whole support folder, hidden files included, so a copy left under another name
    // would be found as well. These checks come before the keyring test and so do not depend on
    // one.
    for (const auto &f : allFiles())
        EXPECT_FALSE(f.second.contains("Pl@inPass")) << f.first.toStdString();

    if (!keyringPresent())
        HX_MISSING("no Secret Service session");
    EXPECT_EQ(secretTool(init::dblogonservice, QStringLiteral("password")), QStringLiteral("Pl@inPass"));
    EXPECT_EQ(secretTool(init::dblogonservice, QStringLiteral("username")), QStringLiteral("dbuser"));
    // The next start logs on with the kept password.
    clearAll();
    // The file's password line is empty by now, so the password can only come from the credential
    // store.
    init::getdbaseprefs();
    EXPECT_EQ(datastore::dbconn.dbusername, QStringLiteral("dbuser"));
    EXPECT_EQ(datastore::dbconn.dbpassword, QStringLiteral("Pl@inPass"));
}

TEST_F(DbasePrefs, TheRememberedLogonComesFromTheCredentialStore)
{
    if (!keyringPresent())
        HX_MISSING("no Secret Service session");
    write(QStringLiteral("HXdbase.prf"), "h\n1\n");
    // A letter outside ASCII and a space check that the text comes back from the store unchanged.
    ASSERT_TRUE(init::savedblogon(QStringLiteral("ann"), QStringLiteral("p\u00E4ss word")));
    init::getdbaseprefs();
    EXPECT_EQ(datastore::dbconn.dbusername, QStringLiteral("ann"));
    EXPECT_EQ(datastore::dbconn.dbpassword, QStringLiteral("p\u00E4ss word"));
    EXPECT_FALSE(QFileInfo::exists(pref(QStringLiteral("HXdbasep.prf"))));

    // A newer logon replaces the user name of an older file.
    write(QStringLiteral("HXdbasep.prf"), "olduser\n\n");
    // The older file still names another user when this logon is saved, and the read after the
    // reset must give the newer one.
    ASSERT_TRUE(init::savedblogon(QStringLiteral("bob"), QStringLiteral("pw2")));
    clearAll();
    init::getdbaseprefs();
    EXPECT_EQ(datastore::dbconn.dbusername, QStringLiteral("bob"));
    EXPECT_EQ(datastore::dbconn.dbpassword, QStringLiteral("pw2"));
}
