#pragma once
// A local HTTPS server for the update checker (feedserver.py, started with
// a throwaway certificate authority of its own) and a fresh preferences
// domain for each test; the server's certificate is trusted through the
// default TLS configuration, as a deployment's CA would be.
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "plist/wrappers.h"
#include "support/testutil.h"
#include "update/appcastupdater.h"

namespace feedtest {

struct Recorder : update::UpdateCheckHandler {
    QList<update::CheckResult> results;
    void updateCheckResult(const update::CheckResult &r) override { results << r; }
};

// The local HTTPS server on a folder of feeds, with a certificate of its
// own that the default TLS configuration trusts while it runs.
class FeedServer {
public:
    FeedServer() : m_tls(QSslConfiguration::defaultConfiguration()) {}
    ~FeedServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
        QSslConfiguration::setDefaultConfiguration(m_tls);
    }

    // Starts it; on a missing tool or a failure the test ends (check
    // HasFatalFailure() or IsSkipped() after the call).
    void start()
    {
        for (const char *tool : {"python3", "openssl"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                HX_MISSING(std::string(tool) + " is needed");
        QDir().mkpath(file(QStringLiteral("feeds")));
        QByteArray out, err;
        ASSERT_EQ(testutil::run(QStringLiteral("openssl"),
                                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                                 QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                                 QStringLiteral("-keyout"), file(QStringLiteral("key.pem")), QStringLiteral("-out"),
                                 file(QStringLiteral("cert.pem"))},
                                &out, &err),
                  0)
            << err.constData();
        m_server.start(QStringLiteral("python3"),
                       {testutil::env("HX_SOURCE_DIR") + QStringLiteral("/tests/update/feedserver.py"),
                        file(QStringLiteral("cert.pem")), file(QStringLiteral("key.pem")), file(QStringLiteral("feeds"))});
        ASSERT_TRUE(m_server.waitForStarted(10000));
        while (!m_server.canReadLine() && m_server.waitForReadyRead(30000)) {
        }
        m_port = m_server.readLine().trimmed().toInt();
        ASSERT_GT(m_port, 0) << m_server.readAllStandardError().constData();
        trust(true);
    }

    void trust(bool on)
    {
        QSslConfiguration tls = m_tls;
        if (on)
            tls.addCaCertificates(QSslCertificate::fromPath(file(QStringLiteral("cert.pem"))));
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    void serve(const QString &name, const QByteArray &content)
    {
        ASSERT_TRUE(testutil::writeFile(file(QStringLiteral("feeds/") + name), content));
    }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    QString url(const QString &name) const { return base() + QLatin1Char('/') + name; }
    int port() const { return m_port; }
    QString certificate() const { return file(QStringLiteral("cert.pem")); }

private:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QSslConfiguration m_tls;
};

// A fresh preferences domain and checker for each test.
class FeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        plist::CFPreferences::Forget();
        update::AppcastUpdater::resetRun();
    }
    void TearDown() override
    {
        update::AppcastUpdater::resetRun();
        plist::CFPreferences::Forget();
        qunsetenv("XDG_CONFIG_HOME");
    }

    QString file(const QString &name) const { return dir.filePath(name); }
    void startServer() { server.start(); }
    void trust(bool on) { server.trust(on); }
    void serve(const QString &name, const QByteArray &content) { server.serve(name, content); }
    QString url(const QString &name) const { return server.url(name); }

    // One check of the feed at an address; the one result it handed over.
    update::CheckResult check(const QString &address, const QString &version, int waitMs = 45000)
    {
        update::AppcastUpdater::setAppcastURL(address);
        update::AppcastUpdater::setAppVersion(version);
        update::AppcastUpdater::setUpdateCheckDelegate(&recorder);
        recorder.results.clear();
        update::AppcastUpdater::CheckNow(false);
        QSignalSpy ended(update::AppcastUpdater::engine(), &update::AppcastUpdater::checkEnded);
        EXPECT_TRUE(ended.wait(waitMs)) << qPrintable(address);
        EXPECT_EQ(recorder.results.size(), 1) << qPrintable(address);
        return recorder.results.value(0);
    }

    QTemporaryDir dir;
    Recorder recorder;
    FeedServer server;
};

} // namespace feedtest
