// Jobs through the private print scheduler's raw queue "hxraw": the bytes
// that reach the printer's socket, lpr's refusals and a native ZPL label read
// back from the rendered picture.
#include "bitmapfixture.h"
#include "support/cupsjobs.h"
#include "testlabel.h"
#include "zplread.h"

#include "state/yield.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

using namespace ThermalPrinter;

namespace {

class Queue : public BitmapTest {
protected:
    void SetUp() override
    {
        BitmapTest::SetUp();
        if (!captured.open(QStringLiteral("hxraw"))) {
            HX_MISSING("the private cupsd with its raw queue hxraw");
        }
        gport = QStringLiteral("hxraw");
    }

    // The next job that reaches the printer, whole; empty when none comes.
    QByteArray nextJob(int waitMs = 15000) { return captured.nextJob(waitMs); }

    testutil::CupsQueue captured;
};

TEST_F(Queue, CalibrationAndReset)
{
    struct Case {
        const char *lang;
        void (*run)();
        QByteArray arrives;
    } cases[] = {
        {"Zebra ZPL", &calibrate, QByteArray("\x7e\x4a\x43\x0d\x0a")},
        {"zebra zpl", &calibrate, QByteArray("~JC\r\n")},
        {"DataMax", &printerdefaults, QByteArray("\x01\x23\x0d")},
        {"Korvane", &printerdefaults, QByteArray("\x7e\x5a\x0d")},
    };
    set("logit", "Log ('Printlog')"); // has no say over these jobs
    for (const Case &c : cases) {
        glang = QString::fromLatin1(c.lang);
        c.run();
        EXPECT_EQ(nextJob(), c.arrives) << c.lang;
    }
    // A language without a calibration command sends no job.
    glang = QStringLiteral("Korvane");
    calibrate();
    glang = QStringLiteral("TSC");
    printerdefaults();
    EXPECT_EQ(nextJob(2000), QByteArray());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" / ").toStdString();
}

TEST_F(Queue, RefusedAndHungHandOvers)
{
    ASSERT_EQ(openport(), 1);
    writetocurrentport("x");
    closeport();
    for (const char *queue : {"nosuch", "-P", "a b"}) {
        rec.ui.clear();
        EXPECT_FALSE(sendfileprinter(spoolPath(), QString::fromLatin1(queue))) << queue;
        const QStringList shown = rec.ui.messages();
        // lpr's answer names no queue: the name the job was for is said.
        EXPECT_EQ(shown, QStringList{QStringLiteral("The printer \"%1\" is no longer in the system's printer "
                                                    "settings, so nothing was printed: choose another printer and "
                                                    "print again.")
                                         .arg(queue)})
            << queue;
    }
    // No queue chosen: said as such, not as lpr's answer about a printer of
    // that name.
    for (const char *queue : {"No Printer Selected", ""}) {
        rec.ui.clear();
        EXPECT_FALSE(sendfileprinter(spoolPath(), QString::fromLatin1(queue))) << queue;
        EXPECT_EQ(rec.ui.messages(), QStringList{noQueueChosen()}) << queue;
    }

    // A scheduler that takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(silent.serverPort()));
    lprTimeoutMs = 1500;
    rec.ui.clear();
    // The wait for it goes through the one yield, so the windows repaint
    // meanwhile; they do not stand frozen until the time-out.
    const quint64 yieldsBefore = yielding::yieldCount();
    EXPECT_FALSE(sendfileprinter(spoolPath(), QStringLiteral("hxraw")));
    EXPECT_GT(yielding::yieldCount(), yieldsBefore) << "the window stood frozen while lpr waited";
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Cannot send file to printer\nlpr did not finish in time.")});
}

TEST_F(Queue, NativeZplLabelReadsBack)
{
    set({{"make", "Zebra"}, {"resolution", "203"}, {"prspeed", "4"}, {"defaultfont", "0"}});
    ASSERT_EQ(openport(), 1);
    dostart("50|30|0");
    dotext(TextFields{"20", "20", "20", "", QStringLiteral("A^XZ~JR_B"), "0", "", ""});
    dobarcode(BarcodeFields{"20", "80", "10", "2", "COD128", "Y", QStringLiteral("ABC-123^XZ~_"), "0"});
    doprin("1");
    closeport();
    sendfileprinter(spoolPath(), gport);
    const QByteArray zpl = nextJob();
    ASSERT_FALSE(zpl.isEmpty());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" / ").toStdString();

    // No caret or tilde of the data stands inside a field.
    const QRegularExpression field(QStringLiteral("\\^FD(.*?)\\^FS"));
    int fields = 0;
    for (auto m = field.globalMatch(QString::fromLatin1(zpl)); m.hasNext(); ++fields) {
        const QString body = m.next().captured(1);
        EXPECT_FALSE(body.contains(QLatin1Char('^')) || body.contains(QLatin1Char('~'))) << body.toStdString();
    }
    EXPECT_EQ(fields, 2);

    if (!zplRendererInstalled()) {
        HX_MISSING("zpl-renderer-js (npm ci in tests/thermal/zpl)");
    }
    const QString outDir = support.file(QStringLiteral("png"));
    QByteArray out, err;
    ASSERT_EQ(renderZpl(zpl, support.file(QStringLiteral("label.zpl")), outDir, 50, 30, &out, &err), 0)
        << err.toStdString();
    EXPECT_EQ(out.trimmed(), "1");
    int status = -1;
    const QByteArray code = zbarimg(outDir + QStringLiteral("/label-0.png"), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(code, "ABC-123^XZ~_");
}

TEST_F(Queue, BitmapLabelOfEveryFamilyArrivesAsSpooled)
{
    // Two labels a job, so the printer gets each family's jobs back to back.
    picout = drawTestLabel(pictureSize(), QStringLiteral("HX-4711"));
    for (const auto &row : sendcanvasTable) {
        set("make", QString::fromLatin1(row.makes.front()));
        ASSERT_EQ(openport(), 1);
        sendcanvas(picout);
        sendcanvas(picout);
        closeport();
        const QByteArray spooled = testutil::readFile(spoolPath());
        ASSERT_FALSE(spooled.isEmpty()) << row.makes.front();
        EXPECT_TRUE(sendfileprinter(spoolPath(), gport));
        EXPECT_EQ(nextJob(), spooled) << row.makes.front();
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" / ").toStdString();
}

TEST_F(Queue, FailedBitmapLabelLeavesTheOthersWhole)
{
    // Label 2 of 3 fails after part of it was written (the pause setting is
    // read after its graphic data): the printer gets labels 1 and 3 whole.
    set("make", "Zebra ZPL");
    picout = drawTestLabel(pictureSize(), QStringLiteral("HX-4711"));
    ASSERT_EQ(openport(), 1);
    sendcanvas(picout);
    const QByteArray one = spoolfiler.bytes();
    closeport();
    FaultySettings faulty("Pauselength", 2);
    SettingsProvider faultyProvider(faulty);
    setThermalWin(&faultyProvider);
    ASSERT_EQ(openport(), 1);
    for (int i = 0; i < 3; ++i)
        sendcanvas(picout);
    closeport();
    setThermalWin(nullptr);
    thermalWin();
    EXPECT_TRUE(sendfileprinter(spoolPath(), gport));
    EXPECT_EQ(nextJob(), one + one);
    EXPECT_EQ(rec.ui.messages(), QStringList{"Exception in thermal loop"});
}

} // namespace
