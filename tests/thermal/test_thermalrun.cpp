// The thermal print run as the program wires it: a layout fed from a CSV
// file, printed from the thermal printer window, reaches the private
// print scheduler's raw queue as one label per row; the labels render
// (zpl-renderer-js, on the data rewritten as plain hex) and their Code 128
// symbols decode (zbarimg) in the rows' order.
#include "windowfixture.h"
#include "zplread.h"

#include "app/partlinks.h"
#include "state/dictionary.h"
#include "state/enginestate.h"
#include "layout/loader.h"
#include "layout/recordsource.h"
#include "support/cupsjobs.h"
#include "state/yield.h"
#include "records/openlayout.h"
#include "support/fakebundle.h"
#include "support/qtprint.h"
#include "uicommon/ButtonBox.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QElapsedTimer>
#include <QScopedValueRollback>

#include <optional>
#include "support/editorlayout.h"

using thermalwin::ThermalWin;

namespace {

class ThermalRun : public WindowTest {
protected:
    // The program's bundled copy, as its start-up finds it.
    testutil::ProgramsBundle programsBundle;
    void SetUp() override
    {
        WindowTest::SetUp();
        qputenv("PATH", savedPath); // the real CUPS tools
        if (!queue.open(QStringLiteral("hxwin")))
            HX_MISSING("the private cupsd with its raw queue hxwin");
        if (!zplRendererInstalled())
            HX_MISSING("zpl-renderer-js (npm ci in tests/thermal/zpl)");
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            HX_MISSING("zbarimg (zbar-tools)");
        init::prefsdictionary.setValue(QStringLiteral("labdigits"), QStringLiteral("10"));
        init::prefsdictionary.setValue(QStringLiteral("labserialstart"), QStringLiteral("0001"));
        app::linkParts();
    }
    void TearDown() override
    {
        thermalwin::setPrintRun(nullptr);
        WindowTest::TearDown();
    }

    // A 38 × 20 mm label: the first column as a Code 128, the second as text.
    void openCsvLayout(const QByteArray &rows)
    {
        const QString data = support.file(QStringLiteral("rows.csv"));
        ASSERT_TRUE(testutil::writeFile(data, rows));
        openLayout(data, "~CSV Column Item 1~", "~CSV Column Item 2~");
    }
    void openLayout(const QString &source, const QByteArray &code, const QByteArray &text,
                    const QByteArray &type = "Code 128")
    {
        const QString path = support.file(QStringLiteral("Rows"));
        ASSERT_TRUE(testutil::writeFile(
            path, ("<Label|T=0|L=0|A=1|D=1|W=38|H=20||" + source.toUtf8() +
                   "|PW=38|PH=20|False|>\r<Vers=0>\r<Title=Rows>\r<Header=0>\r</Header>\r"
                   "<Barcode|X=1|Y=1|W=72|H=12|Data=" + code + "|Type=" + type + "|Width=36|Align=Left|"
                   "Item=100|Humans=0|>\r"
                   "<Text|X=2|Y=14|W=34|H=5|Data=" + text + "|Font=Arial|Size=9|Style=|Align=Left|>\r"
                   "<Footer=0>\r</Footer>\r")));
        parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
        parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    }

    // Prints from the window as a user does: queue, make, size, count.
    void print(const QString &count)
    {
        fill(count);
        win().PushButton10_Action();
    }
    void fill(const QString &count)
    {
        ThermalWin &w = win();
        ThermalPrinter::gport = QStringLiteral("hxwin");
        w.setText("make", "Zebra ZPL");
        w.setText("width1", "38");
        w.setText("FeedLength", "20");
        w.setText("copies", "1");
        w.combo("resolution")->setCurrentIndex(0); // 203
        w.labelnum(1)->setText(count);
    }

    // The job with every download as plain hex, rendered; the symbols the
    // labels carry, in order.
    QStringList decodeLabels(QByteArray job)
    {
        QString why;
        if (!withPlainHex(job, &why)) {
            ADD_FAILURE() << why.toStdString();
            return {};
        }
        const QString out = support.file(QStringLiteral("png"));
        QByteArray stdoutText, err;
        EXPECT_EQ(renderZpl(job, support.file(QStringLiteral("job.zpl")), out, 38, 20, &stdoutText, &err), 0)
            << err.toStdString();
        QStringList codes;
        const int labels = stdoutText.trimmed().toInt();
        for (int i = 0; i < labels; ++i) {
            const QByteArray code = zbarimg(out + QStringLiteral("/label-%1.png").arg(i));
            if (!code.isEmpty())
                codes << QString::fromUtf8(code);
        }
        return codes;
    }

    // The ZPL job's text and barcode fields as the printer reads them under
    // ^FH (_hh is one byte); every field goes out as ASCII.
    static QList<QByteArray> zplFields(const QByteArray &job)
    {
        QList<QByteArray> fields;
        for (qsizetype at = job.indexOf("^FH^FD"); at >= 0; at = job.indexOf("^FH^FD", at + 1)) {
            const qsizetype from = at + 6, to = job.indexOf("^FS", from);
            EXPECT_GT(to, from);
            if (to <= from)
                break;
            const QByteArray raw = job.mid(from, to - from);
            QByteArray bytes;
            for (qsizetype i = 0; i < raw.size(); ++i) {
                if (raw[i] == '_' && i + 2 < raw.size()) {
                    bytes += char(raw.mid(i + 1, 2).toInt(nullptr, 16));
                    i += 2;
                } else {
                    bytes += raw[i];
                }
            }
            for (const char c : raw)
                EXPECT_LT(uchar(c), 0x80) << "a field goes out as ASCII";
            fields << bytes;
        }
        return fields;
    }

    testutil::CupsQueue queue;
};

TEST_F(ThermalRun, ACsvLayoutPrintsOneLabelPerRowInOrder)
{
    openCsvLayout("TR-0001,Alpha\r\nTR-0002,Beta\r\nTR-0003,Gamma\r\n");
    print(QStringLiteral("1"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QByteArray job = queue.nextJob();
    ASSERT_FALSE(job.isEmpty());
    EXPECT_EQ(downloads(job).size(), 3);
    EXPECT_EQ(job.count("^PQ1"), 3) << job.toStdString();
    EXPECT_EQ(decodeLabels(job), (QStringList{"TR-0001", "TR-0002", "TR-0003"}));
    // The run reserved the label serial once; the run's state is put back.
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(), "0000000002");
    EXPECT_EQ(testutil::editorLayout().run.thermalout, 0);
    EXPECT_EQ(ThermalPrinter::picout.size(), QSize(304, 160));
}

TEST_F(ThermalRun, AResolutionOutsideTheTableSendsNothingAndKeepsTheSerial)
{
    openCsvLayout("TR-0001,Alpha\r\n");
    const double scale = testutil::editorLayout().run.scaler;
    fill(QStringLiteral("1"));
    win().setText("resolution", "400");
    win().PushButton10_Action();
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().startsWith("Error in print function T ")) << rec.ui.messages().first().toStdString();
    EXPECT_EQ(testutil::editorLayout().run.scaler, scale);
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(), "0001");
    EXPECT_TRUE(queue.nextJob(2500).isEmpty());
}

// A list of chosen records, one line each: a label a line with its key in
// the first print-time entry, its quantity as the duplicates ("*" keeps
// them, empty is 1); a list of one line is printed as a list too.
TEST_F(ThermalRun, AListOfChosenRecordsPrintsOneLabelALineWithItsDuplicates)
{
    openLayout(QStringLiteral(","), "{f2}", "Key {f2}");
    parselabels::RecordSource page(0);
    page.set(QStringLiteral("batch"), QStringLiteral("A1,3\rB2,*\rC3,\r"));
    // The record the print is handed, as a front hands the page's it read.
    const QScopedValueRollback<const parselabels::RecordSource *> handed(testutil::editorLayout().run.record, &page);
    print(QStringLiteral("1"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    QByteArray job = queue.nextJob();
    ASSERT_EQ(downloads(job).size(), 3) << job.left(2000).toStdString();
    const QList<int> at = {int(job.indexOf("^PQ")), int(job.indexOf("^PQ", job.indexOf("^PQ") + 1)),
                           int(job.lastIndexOf("^PQ"))};
    EXPECT_EQ(job.mid(at[0], 4), "^PQ3");
    EXPECT_EQ(job.mid(at[1], 4), "^PQ3");
    EXPECT_EQ(job.mid(at[2], 4), "^PQ1");
    EXPECT_EQ(decodeLabels(job), (QStringList{"A1", "B2", "C3"}));

    page.set(QStringLiteral("batch"), QStringLiteral("D4,2\r"));
    print(QStringLiteral("1"));
    job = queue.nextJob();
    EXPECT_EQ(decodeLabels(job), QStringList{"D4"});
    EXPECT_TRUE(job.contains("^PQ2")) << job.right(300).toStdString();
}

// The label picture from the window's resolution, width and length: the
// width a whole number of bytes; "200" is a 203 dpi printer.
TEST_F(ThermalRun, ThePictureFollowsTheResolutionAndTheScaleIsPutBack)
{
    openCsvLayout("TR-0001,Alpha\r\n");
    const struct {
        const char *resolution, *width;
        QSize picture;
    } cases[] = {
        {"203", "38", {304, 152}}, {"200", "38", {304, 152}}, {"300", "38", {456, 228}},
        {"600", "38", {912, 456}}, {"203", "50.8", {408, 152}},
    };
    for (const auto &c : cases) {
        testutil::editorLayout().run.scaler = 1.5;
        ThermalWin &w = win();
        ThermalPrinter::gport = QStringLiteral("hxwin");
        w.setText("make", "Zebra ZPL");
        w.setText("width1", c.width);
        w.setText("FeedLength", "19");
        w.setText("resolution", c.resolution);
        w.labelnum(1)->setText("1");
        w.PushButton10_Action();
        EXPECT_EQ(ThermalPrinter::picout.size(), c.picture) << c.resolution << " " << c.width;
        EXPECT_EQ(testutil::editorLayout().run.scaler, 1.5);
        EXPECT_EQ(downloads(queue.nextJob()).size(), 1) << c.resolution;
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// The window's label range, "From Label" to "Number of Labels To Print":
// the labels before it are laid out (their counters move on) but not sent.
// A serial number that moved on is written back into the layout file, with
// its mark, as a page print does.
TEST_F(ThermalRun, TheLabelRangeStartsAtFromLabelAndAMovedSerialIsKept)
{
    const QByteArray serial = "^\xC2\xA7S.5..99.1.4\xC2\xA7";
    openLayout(QString(), serial, serial);
    const QString path = testutil::editorDocument().file.labellayoutname;
    win().labelnum(0)->setText(QStringLiteral("2"));
    print(QStringLiteral("3"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QByteArray job = queue.nextJob();
    EXPECT_EQ(downloads(job).size(), 2);
    EXPECT_EQ(decodeLabels(job), (QStringList{"S0006", "S0007"}));
    const QByteArray saved = testutil::readFile(path);
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF<Label|")) << saved.left(20).toStdString();
    EXPECT_TRUE(saved.contains("S.8..99.1.4")) << saved.toStdString();

    // A range that starts past its end prints nothing, and says so; the
    // label serial start is given back.
    rec.ui.clear();
    const QString serialBefore = init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString();
    win().labelnum(0)->setText(QStringLiteral("4"));
    print(QStringLiteral("3"));
    EXPECT_TRUE(queue.nextJob(2500).isEmpty());
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"No label lies in the range asked for, from label 4 to label 3; nothing was printed."});
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(), serialBefore);
    win().labelnum(0)->setText(QStringLiteral("1"));
}

// Labels 5 to 9 of a file of three rows typed into the window and its Print
// clicked: none of them is made, nothing reaches the queue, and the user is
// told so rather than the window closing as if it had printed.
TEST_F(ThermalRun, ARangePastTheLastRowPrintsNothingAndSaysSo)
{
    openCsvLayout("TR-0001,Alpha\r\nTR-0002,Beta\r\nTR-0003,Gamma\r\n");
    fill(QStringLiteral("9"));
    win().labelnum(0)->setText(QStringLiteral("5"));
    win().show();
    QTest::mouseClick(win().button(QStringLiteral("PushButton10")), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(queue.nextJob(2500).isEmpty());
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"No label lies in the range asked for, from label 5 to label 9; nothing was printed."});
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(), "0001");
    win().labelnum(0)->setText(QStringLiteral("1"));
}

// A job the queue refuses is told, and gives back its numbers: the label
// serial start and the layout's serial stay where they were, so the print
// once the queue takes jobs again carries the numbers the refused one had.
TEST_F(ThermalRun, ARefusedJobGivesItsSerialNumbersBack)
{
    const QByteArray serial = "^\xC2\xA7S.5..99.1.4\xC2\xA7";
    openLayout(QString(), serial, serial);
    const QString path = testutil::editorDocument().file.labellayoutname;
    const QByteArray stored = testutil::readFile(path);
    win().labelnum(0)->setText(QStringLiteral("1"));
    const auto accept = qScopeGuard([] { testutil::run("cupsaccept", {"hxwin"}); });
    ASSERT_EQ(testutil::run("cupsreject", {"hxwin"}), 0);
    fill(QStringLiteral("2"));
    QTest::mouseClick(win().findChild<QWidget *>(QStringLiteral("PushButton10")), Qt::LeftButton);
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().startsWith("Cannot send file to printer")) << rec.ui.messages().first().toStdString();
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(), "0001");
    EXPECT_EQ(testutil::readFile(path), stored);
    EXPECT_TRUE(testutil::editorDocument().text().contains(QString::fromUtf8("S.5..99.1.4")));

    ASSERT_EQ(testutil::run("cupsaccept", {"hxwin"}), 0);
    rec.ui.clear();
    fill(QStringLiteral("2"));
    QTest::mouseClick(win().findChild<QWidget *>(QStringLiteral("PushButton10")), Qt::LeftButton);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(decodeLabels(queue.nextJob()), (QStringList{"S0005", "S0006"}));
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(), "0000000002");
    EXPECT_TRUE(testutil::readFile(path).contains("S.7..99.1.4")) << testutil::readFile(path).toStdString();
}

// A stopped queue (as CUPS leaves one whose printer it could not reach)
// takes the job and holds it: the user is told that the job waits there,
// and it prints, whole, once the queue is started again.
TEST_F(ThermalRun, AStoppedQueueKeepsTheJobAndSaysItWaits)
{
    openCsvLayout("TR-0001,Alpha\r\nTR-0002,Beta\r\n");
    const auto start = qScopeGuard([] { testutil::run("cupsenable", {"hxwin"}); });
    ASSERT_EQ(testutil::run("cupsdisable", {"hxwin"}), 0);
    fill(QStringLiteral("1"));
    QTest::mouseClick(win().button(QStringLiteral("PushButton10")), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(rec.ui.messages(), QStringList{"The printer \"hxwin\" is stopped: the job waits in its queue and prints "
                                             "once the printer is started again in the system's printer settings."});
    EXPECT_TRUE(queue.nextJob(1500).isEmpty()) << "a job printed while the queue was stopped";
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(), "0000000002");
    ASSERT_EQ(testutil::run("cupsenable", {"hxwin"}), 0);
    EXPECT_EQ(decodeLabels(queue.nextJob()), (QStringList{"TR-0001", "TR-0002"}));
}

// A slow printer that answers (it takes the job and is still printing it
// when the follow's few seconds are over) is not said as one that has not
// taken the job: the user would print the labels again. The job is still
// in the queue all that while.
TEST_F(ThermalRun, ASlowPrinterThatTookTheJobIsNotSaidAsNotAnswering)
{
    openCsvLayout("TR-0001,Alpha\r\nTR-0002,Beta\r\n");
    // Listening, never reading nor closing: the kernel takes the
    // connection and the job's bytes, and CUPS waits for the printer to
    // say it has finished.
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    const auto gone = qScopeGuard([] {
        testutil::run("cancel", {"-a", "hxslow"});
        testutil::run("lpadmin", {"-x", "hxslow"});
    });
    ASSERT_EQ(testutil::run("lpadmin", {"-p", "hxslow", "-E", "-v",
                                        QStringLiteral("socket://127.0.0.1:%1").arg(printer.serverPort())}),
              0);
    fill(QStringLiteral("1"));
    ThermalPrinter::gport = QStringLiteral("hxslow");
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(win().button(QStringLiteral("PushButton10")), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_GE(clock.elapsed(), 3500) << "the job was not followed while the printer held it";
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    QByteArray listed, err;
    ASSERT_EQ(testutil::run("lpstat", {"-o", "hxslow"}, &listed, &err), 0) << err.toStdString();
    EXPECT_TRUE(listed.contains("hxslow-")) << "the job left its queue: " << listed.toStdString();
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(), "0000000002");
}

// A printer that does not answer (switched off, unplugged from the
// network): its queue takes the job and lpr succeeds, but the job waits.
// Print says, after a few seconds, that the labels have not printed yet and
// what to check; the job stays in the queue and prints once, whole, when
// the printer answers again. A printer that answers is not held up by the
// watch.
TEST_F(ThermalRun, APrinterThatDoesNotAnswerIsToldAndItsJobPrintsOnceLater)
{
    openCsvLayout("TR-0001,Alpha\r\nTR-0002,Beta\r\n");
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    } // closed: nothing listens on the printer's port
    const auto gone = qScopeGuard([] {
        testutil::run("cancel", {"-a", "hxdeaf"});
        testutil::run("lpadmin", {"-x", "hxdeaf"});
    });
    ASSERT_EQ(testutil::run("lpadmin", {"-p", "hxdeaf", "-E", "-v", QStringLiteral("socket://127.0.0.1:%1").arg(port)}),
              0);
    fill(QStringLiteral("1"));
    ThermalPrinter::gport = QStringLiteral("hxdeaf");
    const quint64 yieldsBefore = yielding::yieldCount();
    QTest::mouseClick(win().button(QStringLiteral("PushButton10")), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"The labels have not printed yet: the printer \"hxdeaf\" has not taken the job, which waits "
                          "in its queue and prints once the printer answers. Check that the printer is switched on, "
                          "that its cable or network is connected, and that the queue in the system's printer "
                          "settings points to it; do not print the labels again, or they will print twice."});
    EXPECT_GT(yielding::yieldCount(), yieldsBefore) << "the window stood frozen while the job was followed";
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(), "0000000002");

    // The printer answers again: CUPS's next try brings the job, once.
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost, port));
    QList<QByteArray> jobs;
    QList<QTcpSocket *> open;
    QObject::connect(&printer, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *c = printer.nextPendingConnection()) {
            const qsizetype n = jobs.size();
            jobs << QByteArray();
            open << c;
            QObject::connect(c, &QTcpSocket::readyRead, [&jobs, n, c] { jobs[n] += c->readAll(); });
            QObject::connect(c, &QTcpSocket::disconnected, [&open, c] { open.removeAll(c); });
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !jobs.isEmpty() && open.isEmpty(); }, 40000))
        << "the waiting job never reached the printer";
    QTest::qWait(1500);
    ASSERT_EQ(jobs.size(), 1) << "the job was sent more than once";
    EXPECT_EQ(decodeLabels(jobs.first()), (QStringList{"TR-0001", "TR-0002"}));

    // A printer that answers: no message, and the window is back at once.
    rec.ui.clear();
    fill(QStringLiteral("1"));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(win().button(QStringLiteral("PushButton10")), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(decodeLabels(queue.nextJob()), (QStringList{"TR-0001", "TR-0002"}));
}

// A queue deleted while the window is up: Print says which queue is gone,
// sends nothing and keeps the serial numbers, and the window stays open
// with no queue taken for chosen; another chosen, the labels print.
TEST_F(ThermalRun, AQueueDeletedWhileTheWindowIsUpIsNamedAndTheWindowStays)
{
    openCsvLayout("TR-0001,Alpha\r\n");
    const auto gone = qScopeGuard([] { testutil::run("lpadmin", {"-x", "hxgone"}); });
    ASSERT_EQ(testutil::run("lpadmin", {"-p", "hxgone", "-E", "-v", "socket://127.0.0.1:9"}), 0);
    fill(QStringLiteral("1"));
    ThermalPrinter::gport = QStringLiteral("hxgone");
    ASSERT_EQ(testutil::run("lpadmin", {"-x", "hxgone"}), 0);
    QTest::mouseClick(win().button(QStringLiteral("PushButton10")), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(rec.ui.messages(), QStringList{"The printer \"hxgone\" is no longer in the system's printer settings, "
                                             "so nothing was printed: choose another printer and print again."});
    ASSERT_TRUE(thermalwin::ThermalWin::exists());
    EXPECT_TRUE(win().isVisible());
    EXPECT_FALSE(ThermalPrinter::queueChosen(ThermalPrinter::gport)) << ThermalPrinter::gport.toStdString();
    EXPECT_EQ(win().combo(QStringLiteral("port"))->findText(QStringLiteral("hxgone")), -1);
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(), "0001");

    rec.ui.clear();
    fill(QStringLiteral("1"));
    QTest::mouseClick(win().button(QStringLiteral("PushButton10")), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(decodeLabels(queue.nextJob()), QStringList{"TR-0001"});
}

// The printer's own commands in place of label pictures (the run asked for
// them with mode 1): one label header, the texts and barcodes as commands
// and the print command a row, the record data escaped so it stays data;
// the labels render and their symbols decode in the rows' order.
TEST_F(ThermalRun, NativeCommandsPrintOneLabelPerRowThatDecodes)
{
    openCsvLayout("TR-0001,Alpha\r\nTR-0002,Be^ta\r\nTR-0003,Gamma\r\n");
    fill(QStringLiteral("1"));
    win().setText("make", "Zebra"); // the ZPL printers' own commands
    win().setText("copies", "2");
    thermalwin::printRun().thermalprintlabel(testutil::editorLayout(), testutil::editorLayout().run, 1);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QByteArray job = queue.nextJob();
    ASSERT_FALSE(job.isEmpty());
    EXPECT_TRUE(downloads(job).isEmpty()) << "no label pictures";
    EXPECT_EQ(job.count("^XA"), 3) << job.toStdString();
    EXPECT_EQ(job.count("^PQ2^XZ"), 3) << job.toStdString();
    EXPECT_TRUE(job.contains("Be_5Eta")) << job.toStdString();
    EXPECT_EQ(decodeLabels(job), (QStringList{"TR-0001", "TR-0002", "TR-0003"}));
    EXPECT_EQ(testutil::editorLayout().run.thermalout, 0);
}

// A record's EAN or UPC in the printer's own commands: the command carries
// the digits the picture encodes (a UPC-A kept in its 13-digit form loses
// its leading zero, not its last digits), and a number whose check digit is
// wrong is said and not sent, where the printer would make its own check
// digit and print another number.
TEST_F(ThermalRun, NativeEanAndUpcCarryTheRecordsNumberOrAreSaid)
{
    const QString data = support.file(QStringLiteral("rows.csv"));
    ASSERT_TRUE(testutil::writeFile(data, "0012345678905,A\r\n012345678906,B\r\n"));
    openLayout(data, "~CSV Column Item 1~", "~CSV Column Item 2~", "UPC A");
    fill(QStringLiteral("1"));
    win().setText("make", "Zebra");
    thermalwin::printRun().thermalprintlabel(testutil::editorLayout(), testutil::editorLayout().run, 1);
    ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join("\n").toStdString();
    EXPECT_TRUE(rec.ui.messages().first().contains("\"012345678906\" as UPC A: Invalid check digit '6', expecting '5'"))
        << rec.ui.messages().first().toStdString();
    EXPECT_EQ(zplFields(queue.nextJob()), (QList<QByteArray>{"01234567890", "A", "B"}));

    rec.ui.clear();
    ASSERT_TRUE(testutil::writeFile(data, "4006381333932,C\r\n4006381333931,D\r\n"));
    openLayout(data, "~CSV Column Item 1~", "~CSV Column Item 2~", "EAN 13");
    fill(QStringLiteral("1"));
    win().setText("make", "Zebra");
    thermalwin::printRun().thermalprintlabel(testutil::editorLayout(), testutil::editorLayout().run, 1);
    ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join("\n").toStdString();
    EXPECT_TRUE(rec.ui.messages().first().contains("\"4006381333932\" as EAN 13: Invalid check digit '2', expecting '1'"))
        << rec.ui.messages().first().toStdString();
    const QByteArray job = queue.nextJob();
    EXPECT_EQ(zplFields(job), (QList<QByteArray>{"C", "400638133393", "D"}));
    EXPECT_EQ(decodeLabels(job), (QStringList{"4006381333931"}));
}

// The printer's own commands keep every character of a text: the label
// runs in UTF-8 (^CI28) and each text field, read back from its _hh form,
// is the row's text byte for byte; the labels still render and decode.
TEST_F(ThermalRun, NativeCommandsKeepEveryCharacterOfTheText)
{
    const QString text = QStringLiteral("Caf\u00E9 \u00DF \u20AC \u65E5\u672C \U0001F600 e\u0301 \u00C2ge ^_~");
    openCsvLayout("TR-0001," + text.toUtf8() + "\r\n");
    fill(QStringLiteral("1"));
    win().setText("make", "Zebra");
    thermalwin::printRun().thermalprintlabel(testutil::editorLayout(), testutil::editorLayout().run, 1);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QByteArray job = queue.nextJob();
    ASSERT_TRUE(job.startsWith("^XA^CI28")) << job.left(40).toStdString();
    // The fields as the printer reads them under ^FH: _hh is one byte.
    EXPECT_EQ(zplFields(job), (QList<QByteArray>{"TR-0001", text.toUtf8()}));
    EXPECT_EQ(decodeLabels(job), (QStringList{"TR-0001"}));
}

// A "|" in a record is data like any other character: the walk hands the
// text and the barcode to the printer's writer as values, so they reach the
// job whole, in each language's own form (ZPL as UTF-8 under ^FH, EPL2 in
// its 8-bit code page, where "€" has no place), and the symbol decodes.
TEST_F(ThermalRun, NativeCommandsKeepABarInTheRecord)
{
    const QString text = QStringLiteral("A|B||C caf\u00E9 \u20AC|");
    openCsvLayout("TR|0001," + text.toUtf8() + "\r\n");
    fill(QStringLiteral("1"));
    win().setText("make", "Zebra");
    thermalwin::printRun().thermalprintlabel(testutil::editorLayout(), testutil::editorLayout().run, 1);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QByteArray zpl = queue.nextJob();
    EXPECT_EQ(zplFields(zpl), (QList<QByteArray>{"TR|0001", text.toUtf8()}));
    EXPECT_TRUE(zpl.contains("^BCN,")) << zpl.toStdString(); // the layout's "Code 128" as the printer's own
    EXPECT_EQ(decodeLabels(zpl), (QStringList{"TR|0001"}));

    fill(QStringLiteral("1"));
    win().setText("make", "Intermec C4");
    thermalwin::printRun().thermalprintlabel(testutil::editorLayout(), testutil::editorLayout().run, 1);
    const QByteArray epl = queue.nextJob();
    EXPECT_TRUE(epl.contains(",\"TR|0001\"\n")) << epl.toStdString();
    EXPECT_TRUE(epl.contains(",\"A|B||C caf\xE9 ?|\"\n")) << epl.toStdString();
}

// A Code 128 in the printer's own commands carries the record's ">" as a
// ">": ZPL reads ">" in a Code 128 field as the start of a code set switch
// or a function character, even written as its _hh form, so the record's
// text would lose or change what follows it.
TEST_F(ThermalRun, NativeCode128KeepsAGreaterThanSignOfTheRecord)
{
    openCsvLayout("TR>0001,A\r\n>:AB>,B\r\nA^B~C>5D,C\r\n");
    fill(QStringLiteral("1"));
    win().setText("make", "Zebra");
    thermalwin::printRun().thermalprintlabel(testutil::editorLayout(), testutil::editorLayout().run, 1);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QByteArray job = queue.nextJob();
    ASSERT_TRUE(job.contains("^BCN,")) << job.toStdString();
    EXPECT_EQ(decodeLabels(job), (QStringList{"TR>0001", ">:AB>", "A^B~C>5D"})) << job.toStdString();
}

// A label of every element kind in each printer language's own commands:
// its texts and barcodes go out as the printer's commands, exactly the job
// bytes this layout has always made (kept in fixtures/), and its styled
// text, shapes and picture do not reach the job as commands.
TEST_F(ThermalRun, NativeCommandsOfEveryElementKindAreTheJobTheyAlwaysWere)
{
    const QString picture = support.file(QStringLiteral("dot.png"));
    QImage dot(8, 8, QImage::Format_RGB32);
    dot.fill(Qt::black);
    ASSERT_TRUE(dot.save(picture));
    const QString data = support.file(QStringLiteral("rows.csv"));
    ASSERT_TRUE(testutil::writeFile(data, "EK-0001,Every kind\r\nEK-0002,Second row\r\n"));
    const QString path = support.file(QStringLiteral("Kinds"));
    ASSERT_TRUE(testutil::writeFile(
        path, ("<Label|T=0|L=0|A=1|D=1|W=60|H=40||" + data.toUtf8() +
               "|PW=60|PH=40|False|>\r<Vers=0>\r<Title=Kinds>\r<Header=0>\r</Header>\r"
               "<Text|X=2|Y=1|W=50|H=5|Data=~CSV Column Item 2~|Font=Arial|Size=9|Style=Bold|Align=Left|>\r"
               "<Text=90|X=30|Y=1|W=20|H=5|Data=\"Turned\"|Font=Arial|Size=8|Style=|Align=Left|>\r"
               "<Text|X=2|Y=7|W=40|H=6|Data={\\rtf1\\ansi\\pard\\plain\\fs20 Styled {\\b run}}|Font=Arial|Size=10|Style=|Align=Left|>\r"
               "<Barcode|X=2|Y=14|W=72|H=10|Data=~CSV Column Item 1~|Type=Code 128|Width=36|Align=Left|Item=100|Humans=1|>\r"
               "<Barcode|X=40|Y=14|W=100|H=12|Data=\"KINDS\"|Type=QRCode|Width=12|Align=Left|Item=100|Humans=0|>\r"
               "<Line|X=2|Y=27|W=40|H=1|WW=2|||>\r"
               "<Rectangle|X=2|Y=29|W=10|H=6|WW=1|Fill=0,0,0||>\r"
               "<Circle|X=14|Y=29|W=6|H=6|WW=1||>\r"
               "<Picture|X=24|Y=29|W=6|H=6|Data=" + picture.toUtf8() + "|Scaling=4|>\r"
               "<Footer=0>\r</Footer>\r")));
    parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
    parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    const struct {
        const char *make, *fixture;
    } makes[] = {
        {"Zebra", "kinds-zebra.txt"},     {"Intermec C4", "kinds-intermec-c4.txt"}, {"Datamax", "kinds-datamax.txt"},
        {"Korvane", "kinds-korvane.txt"}, {"Intermec IPL", "kinds-intermec-ipl.txt"},
    };
    for (const auto &m : makes) {
        fill(QStringLiteral("2"));
        win().setText("make", QString::fromLatin1(m.make));
        thermalwin::printRun().thermalprintlabel(testutil::editorLayout(), testutil::editorLayout().run, 1);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << m.make << rec.ui.messages().join("\n").toStdString();
        const QByteArray job = queue.nextJob();
        ASSERT_FALSE(job.isEmpty()) << m.make;
        const QByteArray expected = testutil::readFile(QStringLiteral(HX_THERMAL_FIXTURES "/") + QLatin1String(m.fixture));
        ASSERT_FALSE(expected.isEmpty()) << m.fixture;
        EXPECT_EQ(job, expected) << m.make << "\n" << job.toStdString();
    }
}

// The development tool's thermal run: a three-row CSV layout reaches the raw
// queue as three labels that decode in the rows' order, in label pictures
// and in the printer's own commands.
TEST_F(ThermalRun, ThePrintRunToolSendsAThreeRowLayoutToTheRawQueue)
{
    openCsvLayout("TR-0001,Alpha\r\nTR-0002,Beta\r\nTR-0003,Gamma\r\n");
    const QString layout = testutil::editorDocument().file.labellayoutname;
    const QString data = support.file(QStringLiteral("rows.csv"));
    for (const bool native : {false, true}) {
        QStringList args{QStringLiteral("--layout"), layout, QStringLiteral("--data"), data,
                         QStringLiteral("--thermal"), QStringLiteral("hxwin")};
        if (native)
            args << QStringLiteral("--native");
        QByteArray err;
        ASSERT_EQ(testutil::run(QStringLiteral(HX_PRINTRUN), args, nullptr, &err), 0) << err.toStdString();
        const QByteArray job = queue.nextJob();
        EXPECT_EQ(downloads(job).size(), native ? 0 : 3) << native;
        EXPECT_EQ(decodeLabels(job), (QStringList{"TR-0001", "TR-0002", "TR-0003"})) << native;
    }
}

// A sheet layout of three labels across and seven down (63.5 × 38.1 mm on
// A4 from 7.2, 15.1 mm) printed to a thermal printer: its roll holds three
// labels across, so each picture is one row of them, 190.5 mm wide, and
// each label of a row is the next record from left to right; the last row
// holds what is left. The sheet's margins and its other rows do not reach
// the picture.
TEST_F(ThermalRun, ASheetLayoutPrintsRowsOfLabelsAcrossTheRoll)
{
    const QString data = support.file(QStringLiteral("ids.csv"));
    ASSERT_TRUE(testutil::writeFile(data, "SH-0001\r\nSH-0002\r\nSH-0003\r\nSH-0004\r\n"));
    const QString layout = support.file(QStringLiteral("Sheet21"));
    ASSERT_TRUE(testutil::writeFile(
        layout, "<Label|T=15.1|L=7.2|A=3|D=7|W=63.5|H=38.1||~|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Sheet21>\r"
                "<Header=0>\r</Header>\r"
                "<Barcode|X=4|Y=4|W=80|H=20|Data=~CSV Column Item 1~|Type=Code 128|Width=55|Align=Left|Item=100|"
                "Humans=1|>\r<Footer=0>\r</Footer>\r"));
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral(HX_PRINTRUN),
                            {QStringLiteral("--layout"), layout, QStringLiteral("--data"), data, QStringLiteral("--thermal"),
                             QStringLiteral("hxwin")},
                            nullptr, &err),
              0)
        << err.toStdString();
    const QByteArray job = queue.nextJob();
    const QList<Download> rows = downloads(job);
    ASSERT_EQ(rows.size(), 2) << job.left(600).toStdString();
    QStringList labels;
    for (int r = 0; r < rows.size(); ++r) {
        QString why;
        const QImage picture = graphicPicture(rows[r], &why);
        ASSERT_FALSE(picture.isNull()) << why.toStdString();
        EXPECT_EQ(picture.size(), QSize(1528, 304)); // 190.5 mm to whole bytes, 38.1 mm
        // Each label's third of the row read alone.
        for (int c = 0; c < 3; ++c) {
            const QString png = support.file(QStringLiteral("row%1-label%2.png").arg(r).arg(c));
            ASSERT_TRUE(picture.copy(QRect(c * 508, 0, 508, picture.height())).save(png));
            labels << QString::fromUtf8(zbarimg(png));
        }
    }
    EXPECT_EQ(labels, (QStringList{"SH-0001", "SH-0002", "SH-0003", "SH-0004", "", ""}));
}

// The label pictures carry the duplicates the user typed as a count only:
// what follows it in the box never becomes a command of the job.
TEST_F(ThermalRun, TypedDuplicatesReachTheLabelPicturesAsACountOnly)
{
    openCsvLayout("TR-0001,Alpha\r\n");
    for (const char *typed : {" 3 ", "2^FDINJECTED^FS^XZ"}) {
        SCOPED_TRACE(typed);
        fill(QStringLiteral("1"));
        QTest::keyClick(win().field("copies"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(win().field("copies"), QString::fromLatin1(typed));
        QTest::keyClick(win().labelnum(1), Qt::Key_Return); // Print
        const QByteArray job = queue.nextJob();
        ASSERT_FALSE(job.isEmpty());
        const QByteArray want = typed[0] == ' ' ? "^PQ3\r\n" : "^PQ2\r\n";
        EXPECT_EQ(job.count(want), 1) << job.right(200).toStdString();
        EXPECT_FALSE(job.contains("INJECTED"));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    }
}

// A QR code turned on its label prints whole: the symbol's height follows
// from its modules, not from the element's height, so a turned symbol
// taller than the height the line holds keeps its last rows and scans, at
// each quarter turn and at 203 and 300 dpi.
TEST_F(ThermalRun, ATurnedQrCodePrintsWholeAndScans)
{
    const QString path = support.file(QStringLiteral("Turned"));
    for (const char *dpi : {"203", "300"}) {
        for (const int turn : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::string(dpi) + " dpi, " + std::to_string(turn) + " degrees");
            ASSERT_TRUE(testutil::writeFile(
                path, "<Label|T=0|L=0|A=1|D=1|W=38|H=20||,|PW=38|PH=20|False|>\r<Vers=0>\r<Title=Turned>\r"
                      "<Header=0>\r</Header>\r<Barcode" +
                          (turn ? "=" + QByteArray::number(turn) : QByteArray()) +
                          "|X=4|Y=2|W=100|H=7|Data=\"TURNED-QR-17\"|Type=QRCode|Width=14|Align=Left|Item=100|"
                          "Humans=0|>\r<Footer=0>\r</Footer>\r"));
            parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
            parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
            fill(QStringLiteral("1"));
            win().setText("resolution", dpi);
            QTest::mouseClick(win().button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
            const QList<Download> labels = downloads(queue.nextJob());
            ASSERT_EQ(labels.size(), 1);
            QString why;
            const QImage picture = graphicPicture(labels.first(), &why);
            ASSERT_FALSE(picture.isNull()) << why.toStdString();
            const QString png = support.file(QStringLiteral("turned-%1-%2.png").arg(QLatin1String(dpi)).arg(turn));
            ASSERT_TRUE(picture.save(png));
            EXPECT_EQ(zbarimg(png), "TURNED-QR-17");
        }
    }
}

// A QR code and a Data Matrix at a small scale (30: less than one dot a
// module at 203 dpi, as the page printer's PDF still draws them) are on
// the label picture and scan: a module under one dot is not left out.
TEST_F(ThermalRun, ASmallMatrixSymbolIsOnTheLabelAndScans)
{
    const QString path = support.file(QStringLiteral("Small"));
    const struct {
        const char *type, *data;
    } symbols[] = {{"QRCode", "SMALL-QR-5"}, {"Datamatrix", "SMALL-DM-5"}};
    for (const auto &c : symbols) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(testutil::writeFile(
            path, QByteArray("<Label|T=0|L=0|A=1|D=1|W=38|H=20||,|PW=38|PH=20|False|>\r<Vers=0>\r<Title=Small>\r"
                             "<Header=0>\r</Header>\r<Barcode|X=4|Y=2|W=30|H=7|Data=\"") +
                      c.data + "\"|Type=" + c.type +
                      "|Width=14|Align=Left|Item=100|Humans=0|>\r<Footer=0>\r</Footer>\r"));
        parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
        parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
        fill(QStringLiteral("1"));
        QTest::mouseClick(win().button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        const QList<Download> labels = downloads(queue.nextJob());
        ASSERT_EQ(labels.size(), 1);
        QString why;
        const QImage picture = graphicPicture(labels.first(), &why);
        ASSERT_FALSE(picture.isNull()) << why.toStdString();
        // The dots drawn, with a quiet zone of eight dots, eight times
        // larger (each dot a square of pixels) for the reader.
        QRect drawn;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) < 128)
                    drawn |= QRect(x, y, 1, 1);
        ASSERT_FALSE(drawn.isEmpty()) << "nothing of the symbol is on the label";
        const QString png = support.file(QStringLiteral("small-%1.png").arg(QLatin1String(c.type)));
        ASSERT_TRUE(picture.copy(drawn.adjusted(-8, -8, 8, 8)).scaled(drawn.size().grownBy({8, 8, 8, 8}) * 8).save(png));
        QByteArray read;
        testutil::run(QStringLiteral("ZXingReader"), {QStringLiteral("-1"), png}, &read);
        EXPECT_TRUE(read.contains(QByteArray("\"") + c.data + "\"")) << read.toStdString();
    }
}

// A text in a box lower than its line (12 points in 3 mm), upright and
// turned, is on the label at each resolution, cut off at its box: nothing
// of it below the box.
TEST_F(ThermalRun, ATextInABoxLowerThanItsLinePrintsCutAtTheBox)
{
    const QString path = support.file(QStringLiteral("Tight"));
    ASSERT_TRUE(testutil::writeFile(
        path, "<Label|T=0|L=0|A=1|D=1|W=38|H=20||,|PW=38|PH=20|False|>\r<Vers=0>\r<Title=Tight>\r"
              "<Header=0>\r</Header>\r"
              "<Text|X=2|Y=2|W=24|H=3|Data=\"TIGHT\"|Font=Arial|Size=12|Style=|Align=Left|>\r"
              "<Text=90|X=30|Y=2|W=15|H=3|Data=\"TURN\"|Font=Arial|Size=12|Style=|Align=Left|>\r"
              "<Footer=0>\r</Footer>\r"));
    parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
    parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    for (const char *dpi : {"203", "300"}) {
        SCOPED_TRACE(std::string(dpi) + " dpi");
        fill(QStringLiteral("1"));
        win().setText("resolution", dpi);
        QTest::mouseClick(win().button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        const QList<Download> labels = downloads(queue.nextJob());
        ASSERT_EQ(labels.size(), 1);
        QString why;
        const QImage picture = graphicPicture(labels.first(), &why);
        ASSERT_FALSE(picture.isNull()) << why.toStdString();
        const double dots = picture.width() / 38.0;
        auto dark = [&](double x, double y, double w, double h) {
            int n = 0;
            for (int yy = int(y * dots); yy < int((y + h) * dots); ++yy)
                for (int xx = int(x * dots); xx < int((x + w) * dots); ++xx)
                    n += qGray(picture.pixel(xx, yy)) < 128;
            return n;
        };
        EXPECT_GT(dark(2, 2, 24, 3), 40) << "upright";
        EXPECT_EQ(dark(2, 5.2, 24, 3), 0) << "below the upright box";
        EXPECT_GT(dark(30, 2, 3.5, 17), 20) << "turned";
    }
}

// A printer type typed into the window that names no printer language the
// label pictures are made in is refused with the refused printer's message:
// nothing reaches the queue and the label serial stays where it was. Its
// letter case does not matter.
TEST_F(ThermalRun, ATypedPrinterTypeWithoutALanguageIsRefusedAndNothingIsSent)
{
    openCsvLayout("TR-0001,Alpha\r\n");
    auto typeMake = [&](const char *make) {
        // The printer's details are opened first, as the user opens them.
        QWidget *details = win().findChild<QWidget *>(QStringLiteral("Label1"));
        ASSERT_NE(details, nullptr);
        QTest::mouseClick(details, Qt::LeftButton, {}, QPoint(5, 5));
        QLineEdit *edit = win().combo("make")->lineEdit();
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(make));
    };
    for (const char *make : {"Eltron EPL2", "Intermec C4"}) {
        SCOPED_TRACE(make);
        rec.ui.clear();
        fill(QStringLiteral("1"));
        typeMake(make);
        ASSERT_EQ(win().text("make"), make);
        QTest::mouseClick(win().button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(rec.ui.messages(), QStringList{"You cannot print to this printer with this software"});
        EXPECT_TRUE(queue.nextJob(2500).isEmpty());
        EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(), "0001");
    }
    rec.ui.clear();
    fill(QStringLiteral("1"));
    typeMake("zebra zpl");
    QTest::mouseClick(win().button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(downloads(queue.nextJob()).size(), 1);
}

// The label's sizes are typed in the printer's details as the user writes
// decimals: "50,5" mm is fifty and a half millimetres in every printer
// language (TSPL's size and gap, ZPL's and EPL2's dots at 203 dpi, EZPL's
// gap), and the label picture is drawn at that size; a decimal comma never
// ends the number there or becomes a parameter of the printer's command.
TEST_F(ThermalRun, SizesTypedWithADecimalCommaReachThePrinterWhole)
{
    openCsvLayout("TR-0001,Alpha\r\n");
    auto type = [](QLineEdit *edit, const char *text) {
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    };
    const struct {
        const char *make, *sensing;
        QList<QByteArray> lines;
    } cases[] = {
        {"Korvane", "Gap", {"SIZE 50.50 mm, 25.40 mm\r\n", "GAP 2.5 mm, 1.5 mm\r\n", "BITMAP 0,0,51,203,1,"}},
        {"Zebra ZPL", "Plain Paper", {"^PW404\r\n", "^LL203\r\n", "~TA012\r\n", "~DGR:GFX1.GRF,10353,51,"}},
        {"Zebra EPL", "Gap", {"Q203,020\r\n", "q404\r\n", "GW10,0,51,56,"}},
        {"GODEX EZ Series", "Gap", {"^Q25,2.5\r"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.make);
        fill(QStringLiteral("1"));
        ThermalWin &w = win();
        w.setText("make", c.make);
        w.setText("sensing", c.sensing);
        QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("Label1")), Qt::LeftButton, {}, QPoint(5, 5));
        type(w.field("width1"), "50,5");
        type(w.field("FeedLength"), "25,4");
        type(w.combo("Gap")->lineEdit(), "2,5");
        type(w.combo("barbell")->lineEdit(), "1,5");
        QTest::mouseClick(w.button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(ThermalPrinter::picout.size(), QSize(408, 203));
        const QByteArray job = queue.nextJob();
        for (const QByteArray &line : c.lines)
            EXPECT_TRUE(job.contains(line)) << line.toStdString() << " in\n" << job.left(300).toStdString();
    }
}

// The set-up lines are each a command the printer reads, whatever the
// boxes hold: a gap box left empty is a gap of 0 mm, not "GAP  mm" (TSPL)
// or "^Q20," (EZPL), and TSPL's speed "Ignore" leaves the printer at its
// own speed instead of sending "SPEED Ignore".
TEST_F(ThermalRun, SetUpLinesStayCommandsForEmptyBoxesAndIgnore)
{
    openCsvLayout("TR-0001,Alpha\r\n");
    auto type = [](QLineEdit *edit, const char *text) {
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (*text)
            QTest::keyClicks(edit, QString::fromLatin1(text));
        else
            QTest::keyClick(edit, Qt::Key_Delete);
    };
    const struct {
        const char *make, *sensing, *gap, *speed;
        QByteArray media, speedLine;
    } cases[] = {
        {"Korvane", "Gap", "", "Ignore", "\r\nGAP 0 mm, 0 mm\r\n", ""},
        {"Korvane", "Mark", "", "4", "\r\nBLINE 20 mm,0 mm\r\n", "\r\nSPEED 4\r\n"},
        {"Korvane", "Gap", "4", "Ignore", "\r\nGAP 4 mm, 0 mm\r\n", ""},
        {"GODEX EZ Series", "Gap", "", "4", "^Q20,0\r", "\r^S4\r"},
        {"GODEX EZ Series", "Mark", "", "4", "^Q20,0,0+\r", "\r^S4\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.make) + " / " + c.sensing + " / " + c.gap + " / " + c.speed);
        fill(QStringLiteral("1"));
        ThermalWin &w = win();
        w.setText("make", c.make);
        w.setText("sensing", c.sensing);
        w.setText("barbell", "0");
        QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("Label1")), Qt::LeftButton, {}, QPoint(5, 5));
        type(w.combo("Gap")->lineEdit(), c.gap);
        type(w.combo("prspeed")->lineEdit(), c.speed);
        QTest::mouseClick(w.button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        const QByteArray job = queue.nextJob();
        const bool tspl = c.make == std::string("Korvane");
        const QByteArray head = job.left(job.indexOf(tspl ? "BITMAP" : "~G\r"));
        EXPECT_TRUE(head.contains(c.media)) << head.toStdString();
        if (tspl) {
            EXPECT_EQ(head.contains("SPEED"), !c.speedLine.isEmpty()) << head.toStdString();
            EXPECT_TRUE(head.startsWith("SIZE 38.00 mm, 20.00 mm\r\n")) << head.toStdString();
        }
        if (!c.speedLine.isEmpty())
            EXPECT_TRUE(head.contains(c.speedLine)) << head.toStdString();
    }
}

// The darkness, the speed and the cutter's labels between cuts are typed
// into their boxes as well as chosen: each printer language gets the number
// the box starts with and nothing of what follows it, which would be
// commands of its own or a value the printer cannot read; a box with no
// number is refused and nothing printed.
TEST_F(ThermalRun, TheDarknessAndSpeedTypedReachThePrinterAsNumbersOnly)
{
    openCsvLayout("TR-0001,Alpha\r\n");
    auto type = [](QComboBox *box, const char *text) {
        QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        if (*text)
            QTest::keyClicks(box->lineEdit(), QString::fromLatin1(text));
        else
            QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    };
    auto printWith = [&](const char *make, const char *darkness, const char *speed, const char *cutter) {
        fill(QStringLiteral("1"));
        ThermalWin &w = win();
        w.setText("make", make);
        QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("Label1")), Qt::LeftButton, {}, QPoint(5, 5));
        type(w.combo("density"), darkness);
        type(w.combo("prspeed"), speed);
        type(w.combo("cutter"), cutter);
        QTest::mouseClick(w.button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
    };
    const struct {
        const char *make, *darkness, *speed, *cutter;
    } cases[] = {
        {"Zebra ZPL", "~SD05\r\n", "^PR4,4,4\r\n", "^MMC"},
        {"Korvane", "\r\nDENSITY 5\r\n", "\r\nSPEED 4\r\n", "\r\nSET CUTTER 2\r\n"},
        {"Zebra EPL", "\r\nD5\r\n", "\r\nS", ""},
        {"Datamax", "\rH05\r", "\rP", "\r:0002\r"},
        {"TEC", "AY;+05,0", "XS;I,", ",002"},
        {"Intermec DP", "Darkness,5", "Print Speed,100", "CUT 294 ON"},
        {"GODEX EZ Series", "^H05\r", "^S4\r", "\r^D2\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.make);
        rec.ui.clear();
        printWith(c.make, " 5^XA^FDINJECTED^FS", "4 INJECTED", "2 INJECTED\"");
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        const QByteArray job = queue.nextJob();
        EXPECT_TRUE(job.contains(c.darkness)) << job.left(600).toStdString();
        EXPECT_TRUE(job.contains(c.speed)) << job.left(600).toStdString();
        EXPECT_TRUE(job.contains(c.cutter)) << job.left(600).toStdString();
        EXPECT_FALSE(job.contains("INJECTED")) << job.left(600).toStdString();
    }

    const QString noDarkness =
        QStringLiteral("The darkness must be a number: choose one from its list or type it, then print again.");
    const QString noSpeed = QStringLiteral(
        "The print speed must be a number or \"Ignore\": choose one from its list or type it, then print again.");
    const QString noCutter = QStringLiteral("The cutter setting must be a number of labels (0 for no cut): choose "
                                            "one from its list or type it, then print again.");
    const struct {
        const char *darkness, *speed, *cutter;
        QString message;
    } refused[] = {{"dark", "4", "0", noDarkness},
                   {"", "4", "0", noDarkness},
                   {"7", "fast", "0", noSpeed},
                   {"7", "4", "every", noCutter}};
    for (const auto &c : refused) {
        SCOPED_TRACE(std::string(c.darkness) + " / " + c.speed + " / " + c.cutter);
        rec.ui.clear();
        printWith("Zebra ZPL", c.darkness, c.speed, c.cutter);
        EXPECT_EQ(rec.ui.messages(), QStringList{c.message});
        EXPECT_TRUE(queue.nextJob(2500).isEmpty());
        EXPECT_TRUE(ThermalWin::exists()); // the window stays for the box to be mended
        closeWindow();
    }
}

// EPL2 and TSPL printers take a darkness of 15 at most, though the window's
// list runs to 20 for every make: a higher one went into the job, the
// printer dropped the line and printed at a darkness nobody chose. It is
// refused with a message and nothing is sent; 15 and below print, and the
// languages that take 20 still get it.
TEST_F(ThermalRun, ADarknessPastWhatThePrintersLanguageTakesIsRefused)
{
    openCsvLayout("TR-0001,Alpha\r\n");
    const struct {
        const char *make, *darkness;
        QByteArray sent;   // in the job; empty: refused
        QString message;
    } cases[] = {
        {"Zebra EPL", "16", {}, "EPL2 printers take a darkness from 0 to 15: choose one of those, then print again."},
        {"Argox PPLB", "20", {}, "EPL2 printers take a darkness from 0 to 15: choose one of those, then print again."},
        {"TSC", "16", {}, "TSPL printers take a darkness from 0 to 15: choose one of those, then print again."},
        {"Korvane", "99999999999", {}, "TSPL printers take a darkness from 0 to 15: choose one of those, then print again."},
        {"Zebra EPL", "15", "\r\nD15\r\n", {}},
        {"TSC", "15", "\r\nDENSITY 15\r\n", {}},
        {"Zebra ZPL", "20", "~SD20\r\n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.make) + " " + c.darkness);
        rec.ui.clear();
        fill(QStringLiteral("1"));
        ThermalWin &w = win();
        w.setText("make", c.make);
        QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("Label1")), Qt::LeftButton, {}, QPoint(5, 5));
        QComboBox *density = w.combo("density");
        QTest::keyClick(density->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(density->lineEdit(), QString::fromLatin1(c.darkness));
        QTest::mouseClick(w.button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
        if (c.sent.isEmpty()) {
            EXPECT_EQ(rec.ui.messages(), QStringList{c.message});
            EXPECT_TRUE(queue.nextJob(2500).isEmpty());
            EXPECT_TRUE(ThermalWin::exists());
            closeWindow();
            continue;
        }
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        const QByteArray job = queue.nextJob();
        EXPECT_TRUE(job.contains(c.sent)) << job.left(600).toStdString();
    }
}

// A record whose number is longer than its code holds (its check digit
// included, the hyphen of an ISSN left out): the label printer
// got the number cut to the code's length and a check digit made for it
// (12345678901234567890 as EAN 13 scanned 1234567890128, another item's
// code) with nothing said. The print says which record's data does not fit,
// its label carries no bars, and the other records' codes scan as before.
TEST_F(ThermalRun, ANumberTooLongForItsCodeIsSaidAndNotCut)
{
    const struct {
        const char *type;
        QByteArray rows;
        QString said;
        QStringList scanned;
    } cases[] = {
        {"EAN 13", "12345678901234567890,Alpha\r\n4006381333931,Beta\r\n",
         "\"12345678901234567890\" as EAN 13: Input too long (13 character maximum)", {"4006381333931"}},
        {"EAN 8", "123456789,Alpha\r\n96385074,Beta\r\n", "\"123456789\" as EAN 8: Input too long (8 character maximum)",
         {"96385074"}},
        {"UPC A", "12345678901234,Alpha\r\n01234567890,Beta\r\n",
         "\"12345678901234\" as UPC A: Input too long (12 character maximum)", {"0012345678905"}},
        {"ISSN", "0317-84712,Alpha\r\n0317-8471,Beta\r\n", "\"0317-84712\" as ISSN: Input too long (8 character maximum)",
         {"9770317847001"}},
        {"M&S 7A", "123456789,Alpha\r\n1234567,Beta\r\n", "\"123456789\" as M&S 7A: Input too long (7 character maximum)",
         {"12345670"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        rec.ui.clear();
        const QString data = support.file(QStringLiteral("rows.csv"));
        ASSERT_TRUE(testutil::writeFile(data, c.rows));
        openLayout(data, "~CSV Column Item 1~", "~CSV Column Item 2~", c.type);
        fill(QStringLiteral("2"));
        QTest::mouseClick(win().button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
        const QString messages = rec.ui.messages().join("\n");
        EXPECT_TRUE(messages.contains(c.said)) << messages.toStdString();
        const QByteArray job = queue.nextJob();
        EXPECT_EQ(job.count("^XA"), 6) << "both labels, each downloaded, printed and deleted";
        EXPECT_EQ(decodeLabels(job), c.scanned);
        closeWindow();
    }
}

// A layout wider than the label the window is set for: its right part lay
// past the label picture and the label came out cut, with nothing said. The
// print says so and sends nothing; set to the layout's width, it prints.
TEST_F(ThermalRun, ALayoutWiderThanTheLabelIsSaidAndNotSentCut)
{
    const QString data = support.file(QStringLiteral("rows.csv"));
    ASSERT_TRUE(testutil::writeFile(data, "TR-0001,Alpha\r\n"));
    const QString path = support.file(QStringLiteral("Wide"));
    ASSERT_TRUE(testutil::writeFile(
        path, "<Label|T=0|L=0|A=1|D=1|W=60|H=20||" + data.toUtf8() +
                  "|PW=60|PH=20|False|>\r<Vers=0>\r<Title=Wide>\r<Header=0>\r</Header>\r"
                  "<Barcode|X=20|Y=1|W=72|H=12|Data=~CSV Column Item 1~|Type=Code 128|Width=36|Align=Left|"
                  "Item=100|Humans=0|>\r<Footer=0>\r</Footer>\r"));
    parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
    parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    fill(QStringLiteral("1")); // the window's label: 38 mm across
    QTest::mouseClick(win().button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"The layout is 60 mm wide, wider than the 38 mm label set in this window, so its right part "
                          "would not print; nothing was printed. Set the label width to 60 mm, or choose a layout "
                          "that fits the label."});
    EXPECT_TRUE(queue.nextJob(2500).isEmpty());

    rec.ui.clear();
    fill(QStringLiteral("1"));
    QTest::mouseClick(win().findChild<QWidget *>(QStringLiteral("Label1")), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(win().field("width1"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(win().field("width1"), "60");
    QTest::mouseClick(win().button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QList<Download> labels = downloads(queue.nextJob());
    ASSERT_EQ(labels.size(), 1);
    QString why;
    const QImage picture = graphicPicture(labels[0], &why);
    ASSERT_FALSE(picture.isNull()) << why.toStdString();
    EXPECT_EQ(picture.width(), 480); // 60 mm at 8 dots a millimetre
    const QString png = support.file(QStringLiteral("wide.png"));
    ASSERT_TRUE(picture.save(png));
    EXPECT_EQ(zbarimg(png), "TR-0001"); // the bars past 38 mm are on the label
}

} // namespace
