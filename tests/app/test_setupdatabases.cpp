// The database set-up action: the name checks, each kind's connection test
// (MySQL against the live MariaDB server and a closed port), what is saved
// and when the start-up sequence runs. A check or connection that fails
// changes none of the connection values in use.
#include "menufixture.h"

#include "app/setupdatabases.h"

#include <QTcpServer>

using namespace apptest;

class SetupDatabases : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        testutil::defaultDatabaseNames();
        datastore::dbconn.host = QStringLiteral("held-host");
        init::initialsetup = 0;
        init::dbNames.numdbs = 3;
        page = MainMod::currentDatabaseSettings();
    }
    // The set-up as the settings window's buttons run it, reading page.
    int setup(int mode) { return MainMod::setupdatabases(mode, page); }
    QString settingsFile() const { return QDir(init::prefolder).filePath(QStringLiteral("HXdbase.prf")); }
    QStringList progress() const
    {
        QStringList texts;
        for (const auto &e : rec.ui.events)
            if (e.kind.startsWith(QLatin1String("progress")) && e.kind != QLatin1String("progress-close"))
                texts << e.text;
        return texts;
    }
    // The values that must not move after a failed set-up.
    QStringList held() const
    {
        return {QString::number(datastore::dbconn.server), datastore::dbconn.host,   datastore::dbconn.dbusername, init::dbNames.itemsbase,
                init::dbNames.userbase,                     init::dbNames.logbase,     init::dbNames.locbase,         init::dbNames.dispbase,
                QString::number(datastore::dbconn.servertype)};
    }
    static QString mysqlHost() { return testutil::env("HX_MYSQL_HOST"); }
    MainMod::DatabasePage page;
};

TEST_F(SetupDatabases, RefusedNamesChangeNothing)
{
    struct Case {
        const char *what;
        std::function<void(MainMod::DatabasePage &)> edit;
        const char *message;
    };
    const QList<Case> cases{
        {"items blank", [](auto &p) { p.items = "   "; }, "Please enter an item database name"},
        {"users", [](auto &p) { p.users.clear(); }, "Please enter a user database name"},
        {"log", [](auto &p) { p.log.clear(); }, "Please enter a log database name"},
        {"locations", [](auto &p) { p.locations.clear(); }, "Please enter a location database name"},
        {"users before log", [](auto &p) { p.users.clear(); p.log.clear(); }, "Please enter a user database name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        page = MainMod::currentDatabaseSettings();
        page.kind = 1;
        page.host = QStringLiteral("elsewhere");
        page.items = QStringLiteral("otheritems");
        c.edit(page);
        rec.ui.clear();
        const QStringList before = held();
        EXPECT_EQ(setup(0), 0);
        EXPECT_EQ(rec.ui.messages(), QStringList{QLatin1String(c.message)});
        EXPECT_EQ(held(), before);
        EXPECT_EQ(init::initialsetup, 0);
        EXPECT_FALSE(QFile::exists(settingsFile()));
        EXPECT_TRUE(events.isEmpty());
    }
}

TEST_F(SetupDatabases, LocalFilesNeedNoConnectionAndStartUp)
{
    page.dispatch.clear(); // an empty dispatch name passes
    EXPECT_EQ(setup(0), 1);
    EXPECT_EQ(progress(), (QStringList{"Trying to connect to database",
                                       "Connection to Halvex Databases established now creating tables"}));
    EXPECT_TRUE(QFile::exists(settingsFile()));
    EXPECT_TRUE(QFile::exists(support(QStringLiteral("halvxitems.hdb"))));
    // Not starting up: the start-up sequence ran and ends in the settings window.
    EXPECT_EQ(events, QStringList{"settings 0"});
    EXPECT_EQ(init::initialsetup, -1);
    EXPECT_TRUE(quitCodes.isEmpty());

    // The first run: the start-up sequence, then the settings window at its
    // first page, and the database page still to be completed.
    events.clear();
    datastore::startingup = true;
    EXPECT_EQ(setup(0), 1);
    EXPECT_EQ(events, (QStringList{"closeSplash", "settings 0", "settings 0"}));
    EXPECT_EQ(init::initialsetup, 1);
    EXPECT_FALSE(datastore::startingup);
}

TEST_F(SetupDatabases, OdbcKindsCopyTheItemsNameAndSetTheDialect)
{
    const QString driver = testutil::sqliteOdbcDriver();
    if (driver.isEmpty())
        HX_MISSING("no SQLite ODBC driver");
    for (int kind : {2, 4}) {
        SCOPED_TRACE(kind);
        page.kind = kind;
        page.items = QStringLiteral("inventory");
        page.user = QStringLiteral("someone");
        // A source that opens: the set-up tries it.
        page.host = QStringLiteral("DRIVER=%1;Database=%2")
                        .arg(driver, home.filePath(QStringLiteral("hxdsn%1.db").arg(kind)));
        datastore::dbconn.host4 = QStringLiteral("older-dsn");
        datastore::dbconn.dbusername = QStringLiteral("someone");
        rec.ui.clear();
        EXPECT_EQ(setup(100), 1);
        EXPECT_EQ(datastore::dbconn.server, 2);
        EXPECT_EQ(datastore::dbconn.servertype, kind == 2 ? 1 : 0);
        for (const QString &name : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.locbase, init::dbNames.dispbase})
            EXPECT_EQ(name, QStringLiteral("inventory"));
        EXPECT_TRUE(datastore::dbconn.dbusername.isEmpty());
        // The data source the connection opens, in both connection values.
        EXPECT_EQ(datastore::dbconn.host, page.host);
        EXPECT_EQ(datastore::dbconn.host4, page.host);
        EXPECT_EQ(progress(), QStringList{"Trying to connect to database"});
        EXPECT_TRUE(events.isEmpty()) << "a log-on runs no start-up";
    }
}

TEST_F(SetupDatabases, OwnServerNeedsAHost)
{
    page.kind = 3;
    page.host = QStringLiteral("  ");
    const QStringList before = held();
    EXPECT_EQ(setup(100), 0);
    EXPECT_EQ(rec.ui.messages(), QStringList{"A host address must be entered."});
    EXPECT_EQ(init::initialsetup, 1);
    EXPECT_EQ(held(), before);
    EXPECT_FALSE(QFile::exists(settingsFile()));
}

TEST_F(SetupDatabases, MySQLOnAClosedPortChangesNothing)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    page.kind = 1;
    page.host = QStringLiteral("127.0.0.1:%1").arg(port);
    page.user = QStringLiteral("hxtest");
    page.password = QStringLiteral("secret");
    const QStringList before = held();
    EXPECT_EQ(setup(0), 0);
    const QStringList messages = rec.ui.messages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("No connection to MySQL server established"));
    EXPECT_EQ(progress(), QStringList{"Trying to connect to database"});
    EXPECT_FALSE(rec.ui.progressOpen);
    EXPECT_EQ(held(), before);
    EXPECT_TRUE(datastore::dbconn.dbpassword.isEmpty());
    EXPECT_EQ(init::initialsetup, 1);
    EXPECT_FALSE(QFile::exists(settingsFile()));
    EXPECT_TRUE(events.isEmpty());
    for (const QString &m : messages)
        EXPECT_FALSE(m.contains(QStringLiteral("secret")));
}

TEST_F(SetupDatabases, MySQLLogOnAndSetUpAgainstTheLiveServer)
{
    if (mysqlHost().isEmpty())
        HX_MISSING("no MariaDB server (HX_MYSQL_HOST)");
    page.kind = 1;
    page.host = mysqlHost();
    page.user = testutil::env("HX_MYSQL_USER");
    page.password = testutil::env("HX_MYSQL_PASSWORD");

    // Log on only: the connection is tested and saved, no start-up.
    EXPECT_EQ(setup(100), 1);
    EXPECT_EQ(rec.ui.messages(), QStringList());
    EXPECT_EQ(progress(), QStringList{"Trying to connect to database"});
    EXPECT_EQ(datastore::dbconn.server, 1);
    EXPECT_EQ(datastore::dbconn.host, mysqlHost());
    EXPECT_EQ(init::initialsetup, -1);
    ASSERT_TRUE(QFile::exists(settingsFile()));
    EXPECT_TRUE(testutil::readFile(settingsFile()).startsWith(mysqlHost().toUtf8() + "\n1\n"));
    EXPECT_FALSE(testutil::readFile(settingsFile()).contains(page.password.toUtf8()));
    EXPECT_TRUE(events.isEmpty());

    // Set up: the databases are made on the server and the start-up runs.
    const QString tag = QStringLiteral("hxmenus%1_").arg(testutil::runTag());
    page.items = tag + "items";
    page.users = tag + "users";
    page.log = tag + "log";
    page.locations = tag + "loc";
    page.dispatch = tag + "disp";
    rec.ui.clear();
    const int result = setup(0);
    auto mariadb = [this](const QString &sql, QByteArray *out) {
        QByteArray err;
        const int rc = testutil::run(QStringLiteral("mariadb"),
                                     {"--no-defaults", "--protocol=TCP", "-h", mysqlHost().section(':', 0, 0), "-P",
                                      mysqlHost().section(':', 1, 1), "-u", page.user, "--password=" + page.password,
                                      "-N", "-B", "-e", sql},
                                     out, &err);
        EXPECT_EQ(rc, 0) << err.toStdString();
    };
    QByteArray out;
    mariadb("SHOW DATABASES LIKE '" + tag + "%'", &out);
    for (const QString &db : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts))
        mariadb("DROP DATABASE `" + db + "`", nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(progress(), (QStringList{"Trying to connect to database",
                                       "Connection to MySQL server established now creating tables"}));
    EXPECT_TRUE(QString::fromUtf8(out).contains(tag + "items")) << out.toStdString();
    EXPECT_EQ(events, QStringList{"settings 0"});
    EXPECT_TRUE(quitCodes.isEmpty());
}
