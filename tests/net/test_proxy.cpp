// The web proxy's user name and password ("webuser", "webpass") on the
// program's page fetches (the online lookup's): a tinyproxy that asks for a
// Basic login gets them, a wrong one is refused once and the fetch fails,
// and a web page that asks for a login gets none.
#include "netfixture.h"
#include "records/onlinelookup.h"
#include "state/dictionary.h"
#include "state/runstate.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

class Proxy : public ::testing::Test {
protected:
    void SetUp() override
    {
        init::prefsdictionary.Clear();
        ASSERT_TRUE(dir.isValid());
        origin.start(nettest::python(), {testutil::env("HX_SOURCE_DIR") + "/tests/net/origin.py", dir.filePath("origin.log")});
        ASSERT_TRUE(origin.waitForReadyRead(10000));
        originPort = origin.readLine().trimmed().toInt();
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        proxyPort = probe.serverPort();
        probe.close();
        ASSERT_TRUE(testutil::writeFile(dir.filePath("tinyproxy.conf"),
                                        QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\n"
                                                       "BasicAuth webuser s3cret\nLogLevel Connect\nMaxClients 20\n")
                                            .arg(proxyPort)
                                            .toUtf8()));
        proxy.setStandardOutputFile(dir.filePath("tinyproxy.log"));
        proxy.setProcessChannelMode(QProcess::MergedChannels);
        proxy.start("tinyproxy", {"-d", "-c", dir.filePath("tinyproxy.conf")});
        if (!proxy.waitForStarted(5000))
            HX_MISSING("tinyproxy is not installed (scripts/packages.txt)");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(proxyPort));
            if (s.waitForConnected(200))
                break;
        }
    }
    void TearDown() override
    {
        for (QProcess *p : {&proxy, &origin}) {
            p->kill();
            p->waitForFinished(5000);
        }
        init::prefsdictionary.Clear();
    }
    QStringList originLog() const
    {
        return QString::fromUtf8(testutil::readFile(dir.filePath("origin.log"))).split('\n', Qt::SkipEmptyParts);
    }
    QString page(const char *path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(originPort).arg(path); }
    void useProxy(const QString &user, const QString &password)
    {
        init::prefsdictionary.setValue("webproxy", QStringLiteral("127.0.0.1:%1").arg(proxyPort));
        init::prefsdictionary.setValue("webuser", user);
        init::prefsdictionary.setValue("webpass", password);
    }
    QTemporaryDir dir;
    QProcess origin, proxy;
    int originPort = 0;
    int proxyPort = 0;
};

TEST_F(Proxy, TheLoginGoesToTheProxyOnly)
{
    useProxy("webuser", "s3cret");
    EXPECT_EQ(datastore::fetchPage(page("page")), "hello");
    // The origin saw neither login.
    EXPECT_EQ(originLog(), QStringList{"/page||"});

    // A wrong password: refused, asked once, nothing reaches the origin.
    useProxy("webuser", "wrong");
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(datastore::fetchPage(page("page")).isEmpty());
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(originLog().size(), 1);

    // A page that asks for a login gets none, through the proxy or straight.
    useProxy("webuser", "s3cret");
    EXPECT_TRUE(datastore::fetchPage(page("login")).isEmpty());
    init::prefsdictionary.setValue("webproxy", QString());
    EXPECT_TRUE(datastore::fetchPage(page("login")).isEmpty());
    EXPECT_EQ(originLog(), (QStringList{"/page||", "/login||", "/login||"}));
}

} // namespace
