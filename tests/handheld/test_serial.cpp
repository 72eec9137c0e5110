// The line module against a fake reader on a socat pty pair: the bytes that
// go out, what the reader's answers become, the line settings the pty
// shows, and the waits.
#include "serialfixture.h"
#include "state/clock.h"
#include "support/testclock.h"
#include "state/yield.h"

#include "app/menucommands.h"
#include "app/partlinks.h"
#include "devices/handheld/mobilewindow.h"
#include "pages/booking/bookingpage.h"
#include "devices/handheld/parsers.h"
#include "mainwindow/mainwindow.h"
#include "prefs/prefs.h"
#include "uicommon/ButtonBox.h"
#include "records/bookingforms.h"
#include "ui/uiservice.h"
#include "support/fakebundle.h"

#include <QApplication>
#include <QElapsedTimer>

#include <functional>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using handheldtest::SerialLine;
using handheld::Clearing;
using handheld::Idle;
using handheld::Receiving;
using handheld::SendingStamps;
using handheld::SettingTime;

namespace {

// A text-form dump: header lines, the stamp on line 4, scans from line 6
// (two leading characters, the code, character 17, the offset in 1/250 s).
QByteArray textDump()
{
    return QByteArrayLiteral("\nFlic Reader\r\nConfig :5B01\r\nUnit 7\r\nStamp:120315093000\r\nScans 2\r"
                             "\nSC1\x11"
                             "1F4\r\nSC2\x11"
                             "FA\r\nDownload Done\r");
}

class PelloryLine : public SerialLine {};
class DunmereLine : public SerialLine {};

TEST_F(PelloryLine, TheDumpBecomesTheScanListAndTheLineIsTheReaders)
{
    ui::ScopedRecordingUi rec;
    startPellory({QStringLiteral("--dump"), file(QStringLiteral("dump.bin"), textDump())});
    choosePellory();
    // 4800 baud, 8 data bits, no parity, 2 stop bits.
    const QString settings = stty();
    EXPECT_TRUE(settings.contains(QLatin1String("speed 4800"))) << settings.toStdString();
    EXPECT_TRUE(settings.contains(QLatin1String(" cstopb"))) << settings.toStdString();
    EXPECT_TRUE(settings.contains(QLatin1String(" cs8"))) << settings.toStdString();
    EXPECT_TRUE(settings.contains(QLatin1String("-parenb"))) << settings.toStdString();

    const handheld::Download d = line->download(true);
    EXPECT_EQ(d.kind, handheld::Download::IntoList);
    EXPECT_EQ(d.scanList, QStringLiteral("15/03/2012,09:30:02,C1\r15/03/2012,09:30:03,C2\r"));
    // The opening byte is all the reader got.
    EXPECT_EQ(received(), QByteArray(1, 0x01));
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(controls, (QList<bool>{false, true}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
}

TEST_F(PelloryLine, AnEmptyReadersAckIsReadAwayAndALineClosedIsOpenedFirst)
{
    ui::ScopedRecordingUi rec;
    startPellory({QStringLiteral("--empty")});
    init::prefsdictionary.setValue(QStringLiteral("pellory"), programEnd);
    // The port was never opened: the download opens it.
    ASSERT_FALSE(port->isOpen());
    EXPECT_EQ(line->download(true).kind, handheld::Download::NoData);
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("No Data To Download")});
    // The ACK is gone: nothing of it waits for the next exchange.
    EXPECT_EQ(port->bytesAvailable(), 0);
    EXPECT_EQ(line->download(true).kind, handheld::Download::NoData);
    EXPECT_EQ(received(), QByteArray(2, 0x01));
    // Nothing ran: no busy code, no controls touched.
    EXPECT_TRUE(controls.isEmpty());
}

TEST_F(PelloryLine, AReaderThatSendsNothingKeepsTheListAndSaysSo)
{
    ui::ScopedRecordingUi rec;
    startPellory();
    choosePellory();
    QElapsedTimer t;
    t.start();
    const handheld::Download d = line->download(true);
    EXPECT_EQ(d.kind, handheld::Download::NoData);
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("No Data To Download")});
    // One second for the answer, five for the dump's first byte, the drain.
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(controls, (QList<bool>{false, true}));
}

TEST_F(PelloryLine, ABrokenDumpIsRefusedWhole)
{
    ui::ScopedRecordingUi rec;
    QByteArray dump = textDump();
    dump.replace("120315", "121315");  // month 13
    startPellory({QStringLiteral("--dump"), file(QStringLiteral("dump.bin"), dump)});
    choosePellory();
    const handheld::Download d = line->download(true);
    EXPECT_EQ(d.kind, handheld::Download::Refused);
    EXPECT_TRUE(d.scanList.isEmpty());
    EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromLatin1(handheld::kDumpError)});
    EXPECT_EQ(busy, 0);
}

TEST_F(PelloryLine, TheClockAndTimeStampBytesInOrder)
{
    ui::ScopedRecordingUi rec;
    startPellory();
    choosePellory();
    testutil::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(9, 5, 3)); });
    EXPECT_TRUE(line->clockExchange(handheld::ReaderLine::Clock::DoTime, true));
    testutil::setClock({});
    EXPECT_EQ(received(), QByteArray("\x01W") + "I261216090503\r" + "S085B\r" + "S0901\r" + "T\r");
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(controls, (QList<bool>{false, true}));

    // Without stamps: no clock command.
    QFile(logPath).resize(0);
    EXPECT_TRUE(line->clockExchange(handheld::ReaderLine::Clock::DoTime, false));
    EXPECT_EQ(received(), QByteArray("\x01W") + "S0851\r" + "S0901\r" + "T\r");
}

TEST_F(PelloryLine, ASilentReaderRunsToEveryTimeOutAndIsNotConfirmed)
{
    startPellory({QStringLiteral("--answer"), QStringLiteral("silent")});
    choosePellory();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(line->clockExchange(handheld::ReaderLine::Clock::DoTime, true));
    // 60 + 2 x 60 + 4 x 60 + 119 ticks: about nine seconds.
    EXPECT_GT(t.elapsed(), 8000);
    EXPECT_LT(t.elapsed(), 11500);
    const QByteArray got = received();
    EXPECT_TRUE(got.endsWith("S085B\rS0901\rT\r")) << got.toStdString();
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(controls.last(), true);

    // A NAK is no confirmation either.
    reader.kill();
    reader.waitForFinished();
    startPellory({QStringLiteral("--answer"), QStringLiteral("nak")});
    EXPECT_FALSE(line->clockExchange(handheld::ReaderLine::Clock::SetTime, false));
}

// The main window's own exchange, by busy code: what reaches the reader,
// the busy code and the window's two controls afterwards.
TEST_F(PelloryLine, TheMainWindowsExchangeByBusyCode)
{
    ui::ScopedRecordingUi rec;
    startPellory();
    choosePellory();
    const struct {
        const char *name;
        int busy;
        bool stamps;
        bool pellory;   // the preference names the port
        bool wake;      // "W" sent first: the reader's answer line is pending
        QDateTime now;
        QByteArray sent;
        int busyAfter;
        QList<bool> controls;
    } cases[] = {
        {"no port chosen", Clearing, false, false, false, {}, "", Clearing, {}},
        {"an exchange running", Receiving, false, true, false, {}, "", Receiving, {}},
        {"clear", Clearing, false, true, false, {}, "C\rT\r", Idle, {false, true}},
        {"set-up with stamps", SendingStamps, true, true, true, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)),
         "WI240305140709\rS085B\rS0901\rT\r", Idle, {false, true}},
        {"set-up without stamps", SendingStamps, false, true, true, {}, "WS0851\rS0900\rT\r", Idle, {false, true}},
        {"clock", SettingTime, true, true, true, QDateTime(QDate(2030, 12, 31), QTime(23, 59, 59)),
         "WI301231235959\rT\r", Idle, {false, true}},
    };
    for (const auto &c : cases) {
        QFile(logPath).resize(0);
        controls.clear();
        init::prefsdictionary.setValue(QStringLiteral("pellory"), c.pellory ? programEnd : QString());
        init::prefsdictionary.setValue(QStringLiteral("pellorytime"), c.stamps);
        if (c.now.isValid()) {
            const QDateTime now = c.now;
            testutil::setClock([now] { return now; });
        }
        if (c.wake) {
            port->write("W");
            port->waitForBytesWritten(1000);
        }
        busy = c.busy;
        QElapsedTimer t;
        t.start();
        line->serialport(false);
        testutil::setClock({});
        // The reader's answers came at once: the pending line ended at its
        // LF, so only the closing drain (119 ticks) took time.
        if (c.wake)
            EXPECT_LT(t.elapsed(), 3500) << c.name;
        EXPECT_EQ(received(), c.sent) << c.name;
        EXPECT_EQ(busy, c.busyAfter) << c.name;
        EXPECT_EQ(controls, c.controls) << c.name;
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
}

// Download mode: the reader's dump (sent after its opening byte) into the
// scan list; with time stamps and no import window, the message instead.
TEST_F(PelloryLine, TheMainWindowsExchangeDownloads)
{
    ui::ScopedRecordingUi rec;
    startPellory({QStringLiteral("--dump"), file(QStringLiteral("dump.bin"), textDump())});
    choosePellory();
    port->write(QByteArray(1, handheld::kSOH));
    port->waitForBytesWritten(1000);
    busy = Idle;
    const handheld::Download d = line->serialport(true);
    EXPECT_EQ(d.kind, handheld::Download::IntoList);
    EXPECT_EQ(d.scanList, QStringLiteral("15/03/2012,09:30:02,C1\r15/03/2012,09:30:03,C2\r"));
    EXPECT_EQ(busy, Idle);
    EXPECT_EQ(controls, (QList<bool>{false, true}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();

    init::prefsdictionary.setValue(QStringLiteral("pellorytime"), true);
    controls.clear();
    EXPECT_EQ(line->serialport(false).kind, handheld::Download::NotHere);
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"You need to open the import from Mobile Reader window in the Import popup"});
    EXPECT_EQ(busy, Idle);
    EXPECT_EQ(controls, (QList<bool>{false, true}));
}

// A reader that answers nothing: the two reads of its pending output, the
// four awaits and the drain each run out, and every command still goes.
TEST_F(PelloryLine, TheMainWindowsSetUpWithASilentReader)
{
    startPellory({QStringLiteral("--answer"), QStringLiteral("silent")});
    choosePellory();
    init::prefsdictionary.setValue(QStringLiteral("pellorytime"), true);
    busy = SendingStamps;
    QElapsedTimer t;
    t.start();
    line->serialport(false);
    // 2 x 60 + 4 x 60 + 119 ticks: about eight seconds.
    EXPECT_GT(t.elapsed(), 7500);
    EXPECT_LT(t.elapsed(), 10500);
    const QByteArray got = received();
    EXPECT_TRUE(got.startsWith("I") && got.endsWith("\rS085B\rS0901\rT\r")) << got.toStdString();
    EXPECT_EQ(busy, Idle);
}

// The system's ports walked: as many as it lists.
TEST_F(PelloryLine, PortloadWalksTheListedPorts)
{
    ports.names = {programEnd, QStringLiteral("ttyS0"), QStringLiteral("ttyS1")};
    EXPECT_EQ(handheld::portload(), 3);
}

TEST_F(DunmereLine, TheFramesTheReplyAndTheLineSettings)
{
    ui::ScopedRecordingUi rec;
    // 06 02 status 0, length 0 12; one record 0C "12345678" and three
    // bytes; the check byte.
    const QByteArray bytes = QByteArrayLiteral("\x06\x02\x00\x00\x0c\x0c"
                                               "12345678"
                                               "\x01\x02\x03\x55");
    ASSERT_EQ(bytes.size(), 18);
    startDunmere({QStringLiteral("--reply"), file(QStringLiteral("reply.bin"), bytes)});
    const handheld::TerminalDownload d = line->terminalDownload(programEnd);
    EXPECT_EQ(d.kind, handheld::TerminalDownload::Done);
    EXPECT_EQ(d.scanList, QStringLiteral("12345678\r"));
    EXPECT_EQ(status, QStringLiteral("1 Items"));
    EXPECT_EQ(received(), QByteArray::fromHex("02c003c1"));
    EXPECT_FALSE(port->isOpen());

    // The clear frame, on a line set to 9600 baud, 8N1, while it is open.
    QFile(logPath).resize(0);
    // Read at one of the exchange's own yields, half a second in: nothing
    // else runs inside the exchange.
    struct Probe {
        QElapsedTimer clock;
        QString during;
        std::function<QString()> read;
    } probe{{}, {}, [&] { return stty(); }};
    probe.clock.start();
    yielding::setObserver(
        [](quint64, void *c) {
            auto *p = static_cast<Probe *>(c);
            if (p->during.isEmpty() && p->clock.elapsed() >= 500)
                p->during = p->read();
        },
        &probe);
    EXPECT_TRUE(line->terminalClear(programEnd));
    yielding::setObserver(nullptr, nullptr);
    const QString during = probe.during;
    EXPECT_EQ(received(), QByteArray::fromHex("02c403c5"));
    EXPECT_TRUE(during.contains(QLatin1String("speed 9600"))) << during.toStdString();
    EXPECT_TRUE(during.contains(QLatin1String("-cstopb"))) << during.toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
}

TEST_F(DunmereLine, AThousandRecordsInUnderThreeSeconds)
{
    ui::ScopedRecordingUi rec;
    startDunmere({QStringLiteral("--records"), QStringLiteral("1000")});
    QElapsedTimer t;
    t.start();
    const handheld::TerminalDownload d = line->terminalDownload(programEnd);
    EXPECT_LT(t.elapsed(), 3000);
    ASSERT_EQ(d.kind, handheld::TerminalDownload::Done);
    EXPECT_EQ(d.items, 1000);
    const QStringList lines = d.scanList.split(QChar(13));
    ASSERT_EQ(lines.size(), 1001);
    EXPECT_EQ(lines.first(), QStringLiteral("CODE0001"));
    EXPECT_EQ(lines.at(999), QStringLiteral("CODE1000"));
    EXPECT_EQ(status, QStringLiteral("1000 Items"));
}

TEST_F(DunmereLine, ATerminalThatStopsMidRecordGivesNothingByHalves)
{
    ui::ScopedRecordingUi rec;
    startDunmere({QStringLiteral("--records"), QStringLiteral("5"), QStringLiteral("--stall-after"),
                  QStringLiteral("3")});
    QElapsedTimer t;
    t.start();
    const handheld::TerminalDownload d = line->terminalDownload(programEnd);
    EXPECT_EQ(d.kind, handheld::TerminalDownload::Stalled);
    EXPECT_TRUE(d.scanList.isEmpty());
    EXPECT_EQ(d.items, 3);
    // A record's time-out, not a wait without end.
    EXPECT_LT(t.elapsed(), 5000);
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().contains(QLatin1String("after 3 Items")))
        << rec.ui.messages().first().toStdString();
}

TEST_F(DunmereLine, ALineThatDoesNotOpenSaysSo)
{
    ui::ScopedRecordingUi rec;
    const handheld::TerminalDownload d = line->terminalDownload(dir.filePath(QStringLiteral("nothere")));
    EXPECT_EQ(d.kind, handheld::TerminalDownload::NoPort);
    EXPECT_FALSE(line->terminalClear(dir.filePath(QStringLiteral("nothere"))));
    EXPECT_EQ(rec.ui.messages(), (QStringList{QStringLiteral("Cannot open port"), QStringLiteral("Cannot open port")}));
}

} // namespace

namespace {

TEST_F(PelloryLine, OutsideTheImportWindowTheDataIsTypedIntoTheFocusedField)
{
    ui::ScopedRecordingUi rec;
    startPellory({QStringLiteral("--dump"), file(QStringLiteral("keys.bin"), QByteArrayLiteral("Flic:A1!{\r"))});
    choosePellory();
    QWidget w;
    auto *field = new QLineEdit(&w);
    int returns = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++returns; });
    w.show();
    QApplication::setActiveWindow(&w);
    field->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(line->download(false).kind, handheld::Download::Typed);
    // The reader's own model word is ours as it is typed.
    EXPECT_EQ(field->text(), QStringLiteral("Pellory:A1!{"));
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(busy, 0);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
}

// The import window as start-up wires it, over the main window's line.
TEST_F(PelloryLine, TheWindowsPortAndDownloadThroughTheMainWindowsLine)
{
    ui::ScopedRecordingUi rec;
    init::setDefaultPrefs();
    kinds::serialPorts().install(&ports);
    mainwin::destroyInstance();
    app::installMenuCommands();
    // The program's bundled copy, as its start-up finds it.
    testutil::ProgramsBundle programsBundle;
    app::linkParts();
    testutil::SupportFolder support;
    mainwin::main &m = mainwin::instance();
    startPellory({QStringLiteral("--dump"), file(QStringLiteral("dump.bin"), textDump())});
    init::prefsdictionary.setValue(QStringLiteral("mobilereader"), QStringLiteral("Pellory I"));
    handheld::mobilewindow *w = handheld::mobilewindow::openFor(0, mainwin::batchPage());
    ASSERT_TRUE(w);
    // Opening restored nothing that opens the line; choosing the port does.
    kinds::Serial *serial = mainwin::instance().Serial1();
    EXPECT_FALSE(serial->isOpen());
    EXPECT_EQ(m.imposcre, 1);
    w->PopupMenu10()->setListIndex(0);
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("pellory")), programEnd);
    EXPECT_TRUE(serial->isOpen());
    w->Box2_MouseUp(34);
    EXPECT_EQ(w->scanList(), QStringLiteral("15/03/2012,09:30:02,C1\r15/03/2012,09:30:03,C2\r"));
    EXPECT_EQ(mainwin::instance().dataav, 0);
    EXPECT_TRUE(w->CheckBox1()->isEnabled());
    EXPECT_TRUE(w->Box2(33)->isEnabled());
    w->Box2_MouseUp(0);
    serial->close();
    mainwin::destroyInstance();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
}

// An XML dump writes the characters of its own syntax in a code as
// references ("&amp;", "&quot;", "&#44;"): the list holds the codes as
// scanned, which are the ids the items have. A line end stays a reference:
// it would split the scan into two lines.
TEST_F(PelloryLine, AnXmlDumpsEscapedCharactersComeBackAsScanned)
{
    ui::ScopedRecordingUi rec;
    init::setDefaultPrefs();
    kinds::serialPorts().install(&ports);
    mainwin::destroyInstance();
    app::installMenuCommands();
    testutil::ProgramsBundle programsBundle;
    app::linkParts();
    testutil::SupportFolder support;
    mainwin::instance();
    startPellory({QStringLiteral("--dump"),
                  file(QStringLiteral("dump.bin"),
                       QByteArrayLiteral("<?xml version=\"1.0\"?><Flic>\r\n<a/>\r\n<info/>\r\n<list>\r\n"
                                         "<device a b c d e stamp=\"120315080000\" f>\r"
                                         "\n<tag type=\"b\" dt=\"A\" id=\"R&amp;D-7\" />\r"
                                         "\n<tag type=\"b\" dt=\"A\" id=\"&lt;5&gt; &quot;x&quot;&#44;&#x41;\" />\r"
                                         "\n<tag type=\"t\" id=\"AT&amp;T&#13;\" />\r"
                                         "\n</device>\r"))});
    init::prefsdictionary.setValue(QStringLiteral("mobilereader"), QStringLiteral("Pellory I"));
    handheld::mobilewindow *w = handheld::mobilewindow::openFor(0, mainwin::batchPage());
    ASSERT_TRUE(w);
    w->PopupMenu10()->setListIndex(0);
    ASSERT_TRUE(mainwin::instance().Serial1()->isOpen());
    QTest::mousePress(w->Box2(34), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w->Box2(34), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->scanList(), QStringLiteral("15/03/2012,08:00:10,R&D-7\r15/03/2012,08:00:20,<5> \"x\",A\rAT&T&#13;\r"));
    w->Box2_MouseUp(0);
    mainwin::instance().Serial1()->close();
    mainwin::destroyInstance();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
}

// The portable reader's memory clear started from the import window as
// start-up wires it: the opening byte on the main window's line, then the
// exchange of busy code 3.
TEST_F(PelloryLine, TheWindowsClearOfThePortableReader)
{
    ui::ScopedRecordingUi rec;
    init::setDefaultPrefs();
    kinds::serialPorts().install(&ports);
    mainwin::destroyInstance();
    app::installMenuCommands();
    // The program's bundled copy, as its start-up finds it.
    testutil::ProgramsBundle programsBundle;
    app::linkParts();
    testutil::SupportFolder support;
    mainwin::instance();
    startPellory();
    init::prefsdictionary.setValue(QStringLiteral("mobilereader"), QStringLiteral("Pellory I"));
    handheld::mobilewindow *w = handheld::mobilewindow::openFor(0, mainwin::batchPage());
    ASSERT_TRUE(w);
    w->PopupMenu10()->setListIndex(0);
    kinds::Serial *serial = mainwin::instance().Serial1();
    ASSERT_TRUE(serial->isOpen());
    QFile(logPath).resize(0);
    w->clearscanner();
    EXPECT_EQ(received(), QByteArray("\x01") + "C\r" + "T\r");
    EXPECT_EQ(mainwin::instance().dataav, 0);
    EXPECT_TRUE(w->CheckBox1()->isEnabled());
    EXPECT_TRUE(w->Box2(33)->isEnabled());
    w->Box2_MouseUp(0);
    serial->close();
    mainwin::destroyInstance();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
}

// The reader's clock and time stamps from the import window as start-up
// wires it: ticking "Enable Time Stamp In Unit" sends the set-up with the
// clock and stores the preference; "Set Time" sends the clock alone. The
// box and the button are given back after each exchange.
TEST_F(PelloryLine, TheWindowsTimeStampBoxAndSetTimeButton)
{
    ui::ScopedRecordingUi rec;
    init::setDefaultPrefs();
    kinds::serialPorts().install(&ports);
    mainwin::destroyInstance();
    app::installMenuCommands();
    // The program's bundled copy, as its start-up finds it.
    testutil::ProgramsBundle programsBundle;
    app::linkParts();
    testutil::SupportFolder support;
    mainwin::instance();
    startPellory();
    init::prefsdictionary.setValue(QStringLiteral("mobilereader"), QStringLiteral("Pellory I"));
    init::prefsdictionary.setValue(QStringLiteral("pellorytime"), false);
    handheld::mobilewindow *w = handheld::mobilewindow::openFor(0, mainwin::batchPage());
    ASSERT_TRUE(w);
    w->PopupMenu10()->setListIndex(0);
    kinds::Serial *serial = mainwin::instance().Serial1();
    ASSERT_TRUE(serial->isOpen());
    testutil::setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(8, 15, 42)); });
    QFile(logPath).resize(0);
    ASSERT_FALSE(w->CheckBox1()->isChecked());
    QTest::mouseClick(w->CheckBox1(), Qt::LeftButton, {}, QPoint(6, w->CheckBox1()->height() / 2));
    EXPECT_TRUE(w->CheckBox1()->isChecked());
    EXPECT_EQ(received(), QByteArray("\x01W") + "I260310081542\r" + "S085B\r" + "S0901\r" + "T\r");
    EXPECT_TRUE(init::prefsdictionary.Lookup(QStringLiteral("pellorytime"), false).toBool());
    EXPECT_TRUE(w->CheckBox1()->isEnabled());

    QFile(logPath).resize(0);
    QTest::mousePress(w->Box2(33), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w->Box2(33), Qt::LeftButton, {}, QPoint(5, 5));
    testutil::setClock({});
    EXPECT_EQ(received(), QByteArray("\x01W") + "I260310081542\r" + "T\r");
    EXPECT_EQ(mainwin::instance().dataav, 0);
    EXPECT_TRUE(w->Box2(33)->isEnabled());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
    w->Box2_MouseUp(0);
    serial->close();
    mainwin::destroyInstance();
}

} // namespace
