// The import window over the system's own port list: no list is installed,
// so the port rows are what QSerialPortInfo reports. The program's end of a
// socat pty pair is bind-mounted over a serial device node the system lists
// (/dev/ttyS*), in a mount namespace of this test program's own, so the
// window's port row of that name opens the pty and the download comes from
// the fake reader on the other end.
//
// The namespace needs the rights ./test.sh runs with (root, or root of its
// user namespace); without them, or without a listed /dev/ttyS* node, the
// test cannot set up and fails.
#include "serialfixture.h"

#include "app/menucommands.h"
#include "app/partlinks.h"
#include "devices/handheld/mobilewindow.h"
#include "pages/booking/bookingpage.h"
#include "mainwindow/mainwindow.h"
#include "prefs/prefs.h"
#include "ui/uiservice.h"
#include "support/fakebundle.h"

#include <QSerialPortInfo>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

using handheldtest::SerialLine;

namespace {

class RealPortList : public SerialLine {
protected:
    void TearDown() override
    {
        if (!mounted.isEmpty())
            ::umount2(mounted.toLocal8Bit().constData(), MNT_DETACH);
        SerialLine::TearDown();
    }
    // Makes this process's mounts its own (the bind below is seen by
    // nothing outside it) and puts the pty over `node`; the reason when it
    // cannot.
    QString bindOver(const QString &pty, const QString &node)
    {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace of its own (unshare: %1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("the mounts cannot be made private (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (::mount(pty.toLocal8Bit().constData(), node.toLocal8Bit().constData(), nullptr, MS_BIND, nullptr) != 0)
            return QStringLiteral("cannot bind %1 over %2 (%3)").arg(pty, node, QString::fromLocal8Bit(std::strerror(errno)));
        mounted = node;
        return {};
    }
    QString mounted;
};

QByteArray textDump()
{
    return QByteArrayLiteral("\nFlic Reader\r\nConfig :5B01\r\nUnit 7\r\nStamp:120315093000\r\nScans 2\r"
                             "\nSC1\x11"
                             "1F4\r\nSC2\x11"
                             "FA\r\nDownload Done\r");
}

TEST_F(RealPortList, TheWindowDownloadsThroughAListedSerialDevice)
{
    // The system's list, as the window's port menu gets it.
    kinds::serialPorts().install(nullptr);
    QString name;
    for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts())
        if (p.portName().startsWith(QLatin1String("ttyS")) && QFileInfo::exists(p.systemLocation())) {
            name = p.portName();
            break;
        }
    ASSERT_FALSE(name.isEmpty()) << "the system lists no /dev/ttyS* device to put the pty over";
    const QString node = QStringLiteral("/dev/") + name;
    const QString pty = QFileInfo(programEnd).canonicalFilePath();
    ASSERT_FALSE(pty.isEmpty());
    const QString problem = bindOver(pty, node);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    // The node is the pty now, and the system still lists it.
    struct stat a {}, b {};
    ASSERT_EQ(::stat(node.toLocal8Bit().constData(), &a), 0);
    ASSERT_EQ(::stat(pty.toLocal8Bit().constData(), &b), 0);
    EXPECT_EQ(a.st_rdev, b.st_rdev);
    EXPECT_TRUE(kinds::serialPorts()->portNames().contains(name));

    ui::ScopedRecordingUi rec;
    init::setDefaultPrefs();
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
    EXPECT_EQ(m.imposcre, 1);
    kinds::PopupMenu *menu = w->PopupMenu10();
    int row = -1;
    QStringList rows;
    for (int i = 0; i < menu->ListCount(); ++i) {
        rows << menu->List(i);
        if (menu->List(i) == name)
            row = i;
    }
    ASSERT_GE(row, 0) << "the window's port rows: " << rows.join(", ").toStdString();
    kinds::Serial *serial = m.Serial1();
    menu->setListIndex(row);
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("pellory")), name);
    ASSERT_TRUE(serial->isOpen()) << serial->errorString().toStdString();
    EXPECT_EQ(serial->portName(), name);

    w->Box2_MouseUp(34);
    EXPECT_EQ(w->scanList(), QStringLiteral("15/03/2012,09:30:02,C1\r15/03/2012,09:30:03,C2\r"));
    // The reader was asked for its dump through the device node.
    EXPECT_EQ(received(), QByteArray("\x01", 1));
    // The reader's line settings, as the device node shows them.
    QProcess stty;
    stty.start(QStringLiteral("stty"), {QStringLiteral("-F"), node, QStringLiteral("-a")});
    stty.waitForFinished(5000);
    const QString settings = QString::fromLocal8Bit(stty.readAllStandardOutput());
    EXPECT_TRUE(settings.contains(QLatin1String("speed 4800")) && settings.contains(QLatin1String(" cstopb")))
        << settings.toStdString();
    w->Box2_MouseUp(0);
    serial->close();
    mainwin::destroyInstance();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
}

} // namespace
