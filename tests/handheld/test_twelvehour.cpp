// The import window under a twelve-hour clock (this program's entry runs
// under en_US, where times read "3:04:02 PM"): the scans' moments a
// download or a keyed date gives are booked at that time of day, afternoon
// included. The window opened by the import command as start-up wires it,
// the reader a fake one on a socat pty pair, the bookings read back from the
// log table.
#include "devices/handheld/mobilewindow.h"
#include "app/menucommands.h"
#include "mainwindow/mainwindow.h"
#include "records/bookingforms.h"
#include "records/wireddatabases.h"
#include "serialfixture.h"
#include "windowopen.h"
#include "support/testclock.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using handheld::mobilewindow;

namespace {

class TwelveHourClock : public bookingtest::WiredDatabases {
protected:
    void SetUp() override
    {
        if (!setUpWired())
            return;
        ASSERT_TRUE(dir.isValid());
        programEnd = dir.filePath(QStringLiteral("ttyProgram"));
        readerEnd = dir.filePath(QStringLiteral("ttyReader"));
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + programEnd,
                                              QStringLiteral("pty,raw,echo=0,link=") + readerEnd});
        ASSERT_TRUE(socat.waitForStarted(5000)) << "socat is needed for the serial tests";
        (void)QTest::qWaitFor([this] { return QFileInfo::exists(programEnd) && QFileInfo::exists(readerEnd); }, 5000);
        ASSERT_TRUE(QFileInfo::exists(programEnd)) << "socat made no pty pair";
        ports.names = {programEnd};
        kinds::serialPorts().install(&ports);
        setPref("bookingmode", 12);
        setPref("mobilereader", "Pellory I");
        mainwin::instance().ending = QStringLiteral("s");
        for (const char *i : {"C1", "C2", "C3"})
            addItem(QString::fromLatin1(i));
    }
    void TearDown() override
    {
        if (mobilewindow *w = mobilewindow::current())
            w->Box2_MouseUp(0);
        if (mainwin::exists())
            mainwin::instance().Serial1()->close();
        if (reader.state() != QProcess::NotRunning) {
            reader.kill();
            reader.waitForFinished(2000);
        }
        socat.kill();
        socat.waitForFinished(2000);
        kinds::serialPorts().install(nullptr);
        bookingtest::WiredDatabases::TearDown();
    }
    void startPellory(const QByteArray &dump)
    {
        QFile f(dir.filePath(QStringLiteral("dump.bin")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dump);
        f.close();
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {testutil::env("HX_SOURCE_DIR") + QStringLiteral("/tests/handheld/fakereader.py"),
                      QStringLiteral("pellory"), readerEnd, dir.filePath(QStringLiteral("reader.log")),
                      QStringLiteral("--dump"), f.fileName()});
        ASSERT_TRUE(reader.waitForStarted(5000));
        ASSERT_TRUE(reader.waitForReadyRead(10000)) << "the fake reader did not start (python3-serial?)";
        reader.readAll();
    }
    // Opened as the import command opens it; the work is done in it.
    void whileOpen(const std::function<void(mobilewindow &)> &work) { handheldtest::whileWindowOpen(0, work); }
    static void click(QWidget *button)
    {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    }
    static void attendance(mobilewindow &w)
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Record Attendance For Items")));
        click(w.Box2(8));
    }
    QStringList logged()
    {
        return rows(init::dbNames.logbase,
                    QStringLiteral("select itemid, date, time, seconds from log order by rowid"));
    }
    static QString at(const char *item, const QDateTime &moment)
    {
        return QString::fromLatin1(item) + QLatin1Char('|') + datastore::bookingforms::sqldate(moment.date()) +
               QLatin1Char('|') + datastore::bookingforms::timeofday(moment.time()) + QLatin1Char('|') +
               datastore::bookingforms::secondstext(moment);
    }

    QTemporaryDir dir;
    QString programEnd, readerEnd;
    QProcess socat, reader;
    handheldtest::PtyPorts ports;
};

TEST_F(TwelveHourClock, TheProgramRunsUnderATwelveHourClock)
{
    ASSERT_TRUE(QLocale::system().timeFormat(QLocale::ShortFormat).contains(QLatin1String("AP")))
        << "this entry is to run under en_US";
}

// The reader's time-stamped dump, downloaded with the window's button: the
// afternoon scans are booked in the afternoon.
TEST_F(TwelveHourClock, AnAfternoonDownloadIsBookedInTheAfternoon)
{
    startPellory(QByteArrayLiteral("\nFlic Reader\r\nConfig :5B01\r\nUnit 7\r\nStamp:120315150400\r\nScans 2\r"
                                   "\nSC1\x11"
                                   "1F4\r\nSC2\x11"
                                   "FA\r\nDownload Done\r"));
    QString downloaded;
    whileOpen([&](mobilewindow &w) {
        w.PopupMenu10()->setListIndex(0);
        ASSERT_TRUE(mainwin::instance().Serial1()->isOpen());
        click(w.Box2(34));
        downloaded = w.scanList();
        attendance(w);
    });
    // The system's short date and long time, as the dump's lines are written.
    EXPECT_TRUE(downloaded.startsWith(QLatin1String("3/15/12,3:04:02"))) << downloaded.toStdString();
    EXPECT_TRUE(downloaded.endsWith(QLatin1String("PM,C2\r"))) << downloaded.toStdString();
    EXPECT_EQ(logged(), (QStringList{at("C1", QDateTime(QDate(2012, 3, 15), QTime(15, 4, 2))),
                                     at("C2", QDateTime(QDate(2012, 3, 15), QTime(15, 4, 3)))}));
    EXPECT_TRUE(messages().contains(QStringLiteral("Items have been processed"))) << messages().join("|").toStdString();
}

// A date keyed on the reader a digit a line, then a scan: booked on that
// date at the time of the run, an afternoon one too.
TEST_F(TwelveHourClock, AKeyedDateInTheAfternoonKeepsTheTimeOfTheRun)
{
    testutil::setClock([] { return QDateTime(QDate(2027, 1, 2), QTime(16, 45, 0)); });
    const auto clockBack = qScopeGuard([] { testutil::setClock({}); });
    whileOpen([&](mobilewindow &w) {
        QTextEdit *box = w.EditField1();
        box->setFocus();
        const QStringList lines{"0", "3", "1", "5", "2", "6", "C3"};
        for (int i = 0; i < lines.size(); ++i) {
            if (i)
                QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines.at(i));
        }
        attendance(w);
    });
    EXPECT_EQ(logged(), QStringList{at("C3", QDateTime(QDate(2026, 3, 15), QTime(16, 45, 0)))});
}

} // namespace
