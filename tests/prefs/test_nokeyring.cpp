// Without a Secret Service the credential store fails at once, and the
// preferences carry on: passwords stay in memory for the run, in no file.
#include "prefsfixture.h"

#include "platform/credentialstore.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

using namespace prefstest;

class NoKeyring : public PrefsTest {
protected:
    // A store is refused with a reason, and a look-up finds nothing.
    static void expectRefused()
    {
        QString error;
        EXPECT_FALSE(platform::credentials::store(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("x"), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(platform::credentials::lookup(QStringLiteral("s"), QStringLiteral("a")).has_value());
    }
    // The bus as each test leaves it is put back at its end.
    HiddenSessionBus hiddenBus;
};

TEST_F(NoKeyring, NoSessionBus)
{
    qputenv("XDG_RUNTIME_DIR", support.path().toUtf8());
    platform::credentials::resetAvailability();
    QElapsedTimer t;
    t.start();
    expectRefused();
    EXPECT_FALSE(platform::credentials::remove(QStringLiteral("s"), QStringLiteral("a")));
    EXPECT_FALSE(platform::credentials::available());

    WarningLog log;
    init::loadprefs();
    init::prefsdictionary.setValue(QStringLiteral("emailOutPass"), QStringLiteral("Kept-In-Memory"));
    init::setlevelpassword(2, QStringLiteral("Edit-Pw"));
    init::saveprefs();
    init::saveprefs();
    // Said once for the run, not for each key and each save.
    EXPECT_EQ(log.lines.filter(QStringLiteral("credential store")).size(), 1) << log.lines.join('\n').toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Kept-In-Memory")));
    EXPECT_EQ(text("emailOutPass"), QStringLiteral("Kept-In-Memory"));
    EXPECT_TRUE(init::checklevelpassword(2, QStringLiteral("Edit-Pw")));
    for (const auto &f : allFiles())
        EXPECT_FALSE(f.second.contains("Kept-In-Memory")) << f.first.toStdString();
    EXPECT_TRUE(read(QStringLiteral("HXEPrefs.prf")).contains("<!!!emailOutPass!!!><!!!"));
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(NoKeyring, ABusWithoutASecretService)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        HX_MISSING("no dbus-daemon");
    // A private bus that can start no services.
    const QString conf = support.file(QStringLiteral("bus.conf"));
    testutil::writeFile(conf, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    QProcess bus;
    bus.start(daemon, {QStringLiteral("--config-file=") + conf, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QByteArray address = bus.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    platform::credentials::resetAvailability();

    QElapsedTimer t;
    t.start();
    expectRefused();
    EXPECT_LT(t.elapsed(), 6000);
    // Later calls do not wait again.
    t.restart();
    EXPECT_FALSE(platform::credentials::lookup(QStringLiteral("s"), QStringLiteral("a")).has_value());
    init::loadprefs();
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(text("vatrate"), QStringLiteral("20"));

    bus.terminate();
    bus.waitForFinished(5000);
}
