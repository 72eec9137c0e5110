// The thermal printer window and the driver module against the private
// print scheduler: the label printer queues of its PPDs, the USB printer of
// its usb backend, and the window's jobs as they reach the printer's socket.
#include "windowfixture.h"
#include "support/cupsjobs.h"

#include "uicommon/popmenu.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

using thermalwin::ThermalWin;

namespace {

class Cups : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        const QStringList names = testutil::env("HX_CUPS_QUEUES").split('\n', Qt::SkipEmptyParts);
        // The window's own raw queue hxwin is watched (the output's tests
        // print to hxraw at the same time).
        if (!names.contains("hxtalk") || !captured.open("hxwin"))
            HX_MISSING("the private cupsd with its label printer queues");
        qputenv("PATH", savedPath); // the real CUPS tools
    }

    // The next job that reaches the socket of hxwin; empty when none comes.
    QByteArray nextJob(int waitMs = 15000) { return captured.nextJob(waitMs); }

    testutil::CupsQueue captured;
};

TEST_F(Cups, TheMenuListsTheTalkQueuesAndAPickSetsQueueAndMake)
{
    ThermalWin &w = win();
    EXPECT_TRUE(w.combo("port")->rowOf("hxtalk") >= 0);
    w.fillprintmenu(w.popupdata());
    EXPECT_EQ(w.popupdata()->items, (QStringList{"Falconet 5 ", "Falconet I "}));

    w.popupdata_Action("Falconet 5 ");
    EXPECT_EQ(setting("make"), "Zebra ZPL");
    EXPECT_EQ(ThermalPrinter::gport, "hxtalk");
    EXPECT_EQ(w.internalName, "hxtalk");
    EXPECT_EQ(w.StaticText35()->text(), "Falconet 5 ");
    EXPECT_EQ(w.illegal, 0);

    w.popupdata_Action("Falconet I ");
    EXPECT_EQ(rec.ui.messages(), QStringList{"You cannot print to this printer with this software"});
    EXPECT_EQ(w.illegal, 1);
    EXPECT_EQ(ThermalPrinter::gport, "hxtalk");
    rec.ui.clear();
    w.labelnum(1)->setText("1");
    w.PushButton10_Action();
    EXPECT_EQ(rec.ui.messages(), QStringList{"You cannot print to this printer with this software"});
    EXPECT_TRUE(ThermalWin::exists());

    EXPECT_EQ(w.getprinteroptions("hxptmarg"), "Korvane");
    EXPECT_EQ(w.getprinteroptions("nosuch"), "Korvane2");
    EXPECT_EQ(w.getprinteroptions("hxraw"), "Korvane2"); // a raw queue has no PPD to read
}

TEST_F(Cups, TheDriverModuleReadsTheQueuesAndTheUsbPrinter)
{
    ThermalDriver::GetInstalledPrinters();
    ASSERT_EQ(ThermalDriver::korvanePrinters.size(), 2);
    const ThermalDriver::KorvanePrinter &p = ThermalDriver::korvanePrinters.first();
    EXPECT_EQ(p.internalName, "hxtalk");
    EXPECT_EQ(p.name, "Falconet 5 ");
    EXPECT_EQ(p.stockType, "Mark");
    EXPECT_EQ(p.resolution, 300);
    EXPECT_EQ(p.language, "Zebra ZPL");
    EXPECT_TRUE(p.url.startsWith("socket://127.0.0.1:"));
    EXPECT_EQ(ThermalDriver::korvanePrinters.last().language, "Not Correct");

    ThermalDriver::GetAvailablePrinters();
    ASSERT_EQ(ThermalDriver::availablePrinters.size(), 1);
    const ThermalDriver::AvailablePrinter u = ThermalDriver::availablePrinters.first();
    EXPECT_EQ(u.name, "Falconet 5");
    EXPECT_EQ(u.internalname, "Falconet5");
    EXPECT_EQ(u.url, "usb://Korvane/METAPACE%20L-42DT?serial=A1");
}

TEST_F(Cups, TheTestLabelAndThePrintReachThePrinter)
{
    ThermalWin &w = win();
    ThermalPrinter::gport = "hxwin";
    w.setText("make", "zebra zpl");
    w.setText("width1", "38");
    w.combo("resolution")->setCurrentIndex(0); // 203
    w.testconnect_Action();
    EXPECT_EQ(nextJob(), "~JC\n^XA^CFD\n^PW304\n^FO10,50^FDCONNECTION WITH^FS\n^FO10,100^FDPRINTER ESTABLISHED^FS\n^XZ\n");

    w.setText("make", "Datamax");
    w.testconnect_Action();
    EXPECT_EQ(nextJob(), "\x02L\rH07\rD11\r191100801000025CONNECTION ESTABLISHED\rE\r");

    w.setText("make", "TSC");
    w.testconnect_Action();
    EXPECT_TRUE(nextJob(2500).isEmpty()); // nothing to say: no job
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

    // Print: the labels of the count as one job (in the printers' own
    // commands, whose ZPL make is "Zebra").
    w.setText("make", "Zebra");
    w.labelnum(1)->setText("2");
    w.PushButton10_Action();
    const QByteArray job = nextJob();
    EXPECT_EQ(job.count("^XA"), 2) << job.toStdString();
    EXPECT_EQ(job.count("^PQ1^XZ"), 2) << job.toStdString();
    EXPECT_FALSE(ThermalWin::exists() && ThermalWin::instance().isVisible());
}

// "Number Of Duplicates To Print" is typed by the user: the job carries the
// count it starts with, never the typed characters, which would be commands
// of the printer's language; a box without a number is refused and nothing
// is printed. (The label pictures of a layout: test_thermalrun.)
TEST_F(Cups, TheDuplicatesTypedReachThePrinterAsACountOnly)
{
    // The count after "^PQ", up to the next command or line end.
    auto quantity = [](const QByteArray &job) {
        const qsizetype at = job.indexOf("^PQ");
        if (at < 0)
            return QByteArray("(none)");
        qsizetype end = at + 3;
        while (end < job.size() && job[end] != '^' && job[end] != '\r' && job[end] != '\n' && job[end] != ',')
            ++end;
        return job.mid(at + 3, end - at - 3);
    };
    struct Case {
        const char *make, *typed, *count;
    };
    for (const Case &c : {Case{"Zebra", "3", "3"}, Case{"Zebra", " 4 ", "4"}, Case{"Zebra", "2^FDINJECTED^FS", "2"}}) {
        SCOPED_TRACE(std::string(c.make) + " / " + c.typed);
        ThermalWin &w = win();
        ThermalPrinter::gport = "hxwin";
        w.setText("make", c.make);
        w.setText("width1", "38");
        w.labelnum(1)->setText("1");
        QTest::keyClick(w.field("copies"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.field("copies"), QString::fromLatin1(c.typed));
        QTest::keyClick(w.labelnum(1), Qt::Key_Return); // Print
        const QByteArray job = nextJob();
        EXPECT_EQ(quantity(job), c.count) << job.left(400).toStdString();
        EXPECT_FALSE(job.contains("INJECTED"));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        closeWindow();
    }

    ThermalWin &w = win();
    ThermalPrinter::gport = "hxwin";
    w.setText("make", "Zebra");
    w.labelnum(1)->setText("1");
    QTest::keyClick(w.field("copies"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.field("copies"), "two");
    QTest::keyClick(w.labelnum(1), Qt::Key_Return);
    EXPECT_EQ(rec.ui.messages(), QStringList{"You need to enter the number of duplicates to print"});
    EXPECT_TRUE(nextJob(2500).isEmpty());
}

} // namespace
