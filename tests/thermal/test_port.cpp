// The output port without a printer: where a job's bytes go, the pause after
// each write, and the faults it reports.
#include "thermalfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

using namespace ThermalPrinter;

using Port = ThermalTest;

TEST_F(Port, LoggedJobGoesWholeToPrintlog)
{
    set("logit", "log ('printlog')");
    ASSERT_EQ(openport(), 1);
    writetocurrentport("A");
    spoolfiler.write(QByteArray("-"));
    writetocurrentport("B");
    closeport();
    EXPECT_EQ(testutil::readFile(logPath()), "A-B");
    EXPECT_EQ(QFileInfo(spoolPath()).size(), 0);
    // An empty spool file is not handed over, and nothing is said.
    EXPECT_FALSE(sendfileprinter(spoolPath(), QStringLiteral("hxraw")));

    // Logged writes outside a job append at once; the log only grows.
    writetocurrentport("C");
    EXPECT_EQ(testutil::readFile(logPath()), "A-BC");

    // A job of direct writes alone goes to the spool file.
    set("logit", "Printer");
    ASSERT_EQ(openport(), 1);
    spoolfiler.write(QByteArray("xa\r\n"));
    closeport();
    EXPECT_EQ(testutil::readFile(spoolPath()), "xa\r\n");
    EXPECT_EQ(testutil::readFile(logPath()), "A-BC");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" / ").toStdString();
}

TEST_F(Port, PauseAfterEveryWrite)
{
    struct Case {
        const char *text;
        qint64 atLeast, below; // ms for three writes
    } cases[] = {{"30", 90, 2000}, {"1000", 90, 2000}, {"0", 0, 60}, {"", 0, 60}, {"abc", 0, 60}, {"-5", 0, 60}};
    for (const Case &c : cases) {
        set("Pauselength", QString::fromLatin1(c.text));
        for (const char *logit : {"Printer", "Log ('Printlog')"}) {
            set("logit", QString::fromLatin1(logit));
            ASSERT_EQ(openport(), 1);
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 3; ++i)
                writetocurrentport("x");
            const qint64 ms = t.elapsed();
            closeport();
            EXPECT_GE(ms, c.atLeast) << c.text << " " << logit;
            EXPECT_LT(ms, c.below) << c.text << " " << logit;
        }
    }
}

TEST_F(Port, Faults)
{
    // Writes without a job: shown once.
    writetocurrentport("A");
    writetocurrentport("B");
    EXPECT_EQ(rec.ui.messages(), QStringList{"Send exception"});

    // A second open ends the first job; the new job starts empty.
    ASSERT_EQ(openport(), 1);
    writetocurrentport("first");
    ASSERT_EQ(openport(), 1);
    writetocurrentport("second");
    closeport();
    EXPECT_EQ(testutil::readFile(spoolPath()), "second");
    closeport(); // no job: nothing happens

    // A label taken back out of the job.
    ASSERT_EQ(openport(), 1);
    writetocurrentport("L1");
    marklabel();
    writetocurrentport("L2-half");
    droplabel();
    closeport();
    EXPECT_EQ(testutil::readFile(spoolPath()), "L1");

    // A spool file that cannot be made is named.
    QDir(init::prefolder).removeRecursively();
    EXPECT_EQ(openport(), 0);
    EXPECT_EQ(rec.ui.messages().value(1),
              QStringLiteral("Cannot create the spool file ") + QDir::toNativeSeparators(spoolPath()));
    writetocurrentport("lost");
    EXPECT_EQ(rec.ui.messages().size(), 3);
    EXPECT_EQ(rec.ui.messages().value(2), QStringLiteral("Send exception"));
}
