// Print queues from a private cupsd: the listing's queues whatever its line
// ends or the user's language, and the default destination set through
// lpoptions with the name as one argument.
#include "support/testutil.h"
#include "layout/templates.h"
#include "layoutfixture.h"

#include <QComboBox>

namespace {

// The private scheduler of ./test.sh; missing there is a failure.
bool useCups()
{
    const QString server = testutil::env("HX_CUPS_SERVER");
    if (server.isEmpty())
        return false;
    qputenv("CUPS_SERVER", server.toUtf8());
    qputenv("HOME", testutil::env("HX_CUPS_HOME").toUtf8());
    return true;
}

} // namespace

TEST(PrintQueues, ListingLines)
{
    struct Case {
        const char *listing;
        QStringList queues;
    } cases[] = {
        {"device for Office_Laser: socket://127.0.0.1:9100\n", {"Office_Laser"}},
        {"device for A: ipp://x/a\ndevice for B: socket://127.0.0.1:1", {"A", "B"}},
        {"device for A: ipp://x/a\r\ndevice for Lab;x$y: socket://h:1\r\n", {"A", "Lab;x$y"}},
        {"Gerät für A: ipp://x\n", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(init::queuesFromListing(QString::fromUtf8(c.listing)), c.queues) << c.listing;
}

TEST(PrintQueues, PrivateScheduler)
{
    if (!useCups()) {
        HX_MISSING("no private cupsd (HX_CUPS_SERVER)");
    }
    ui::ScopedRecordingUi rec;
    // Every queue of the scheduler ("Office_Laser", "Lab;x$y", the thermal
    // tests' raw and label printer queues).
    const QStringList queues = testutil::env("HX_CUPS_QUEUES").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_TRUE(queues.contains(QStringLiteral("Lab;x$y")) && queues.contains(QStringLiteral("Office_Laser")));
    for (const char *lang : {"C", "de_DE.UTF-8"}) {
        qputenv("LANG", lang);
        qputenv("LC_ALL", lang);
        QStringList listed = init::printQueues();
        listed.sort();
        QStringList want = queues;
        want.sort();
        EXPECT_EQ(listed, want) << lang;
    }
    qunsetenv("LC_ALL");
    qputenv("LANG", "C");

    QComboBox menu;
    menu.addItem(QStringLiteral("No Default Printer"));
    init::getprinterlist(&menu);
    EXPECT_EQ(menu.count(), 1 + queues.size());
    EXPECT_EQ(menu.currentIndex(), 0);

    // The default is the scheduler's, kept for the rest of the run: it goes
    // to a queue of this test's own, whose removal leaves the scheduler with
    // no default again, as the print tests that need none expect.
    const QString own = QStringLiteral("Def;x$y");
    ASSERT_EQ(testutil::run(QStringLiteral("lpadmin"),
                            {QStringLiteral("-p"), own, QStringLiteral("-E"), QStringLiteral("-v"),
                             QStringLiteral("socket://127.0.0.1:1")}),
              0);
    init::SetDefaultPrinter(own);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    QByteArray out;
    ASSERT_EQ(testutil::run(QStringLiteral("lpstat"), {QStringLiteral("-d")}, &out), 0);
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), QStringLiteral("system default destination: Def;x$y"));
    ASSERT_EQ(testutil::run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), own}), 0);
    out.clear();
    testutil::run(QStringLiteral("lpstat"), {QStringLiteral("-d")}, &out);
    EXPECT_TRUE(out.contains("no system default")) << out.toStdString();

    init::SetDefaultPrinter(QStringLiteral("No Such Queue"));
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Error code: 1")});
}
