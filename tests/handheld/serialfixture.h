#pragma once
// A serial line with a reader on its far end: a socat pty pair, the
// program's end opened by the line module like any port, and on the other
// tests/handheld/fakereader.py (python3-serial) playing the portable reader
// or the handheld terminal and logging every byte it got.
#include "devices/handheld/readerline.h"
#include "state/dictionary.h"
#include "support/testutil.h"
#include "uitable/kinds.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace handheldtest {

// The ports the platform lists: the pty's path alone.
class PtyPorts : public kinds::SerialPorts {
public:
    QStringList names;
    QStringList portNames() override { return names; }
};

class SerialLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        programEnd = dir.filePath(QStringLiteral("ttyProgram"));
        readerEnd = dir.filePath(QStringLiteral("ttyReader"));
        logPath = dir.filePath(QStringLiteral("reader.log"));
        socat.start(QStringLiteral("socat"),
                    {QStringLiteral("pty,raw,echo=0,link=") + programEnd,
                     QStringLiteral("pty,raw,echo=0,link=") + readerEnd});
        ASSERT_TRUE(socat.waitForStarted(5000)) << "socat is needed for the serial tests";
        (void)QTest::qWaitFor([this] { return QFileInfo::exists(programEnd) && QFileInfo::exists(readerEnd); }, 5000);
        ASSERT_TRUE(QFileInfo::exists(programEnd)) << "socat made no pty pair";
        ports.names = {programEnd};
        kinds::serialPorts().install(&ports);
        init::prefsdictionary.Clear();
        port = std::make_unique<kinds::Serial>();
        line = std::make_unique<handheld::ReaderLine>(port.get(), &busy);
        QObject::connect(line.get(), &handheld::ReaderLine::exchangeControls, [this](bool on) { controls << on; });
        QObject::connect(line.get(), &handheld::ReaderLine::status, [this](const QString &s) { status = s; });
    }
    void TearDown() override
    {
        line.reset();
        port.reset();
        if (reader.state() != QProcess::NotRunning) {
            reader.kill();
            reader.waitForFinished(2000);
        }
        socat.kill();
        socat.waitForFinished(2000);
        kinds::serialPorts().install(nullptr);
        init::prefsdictionary.Clear();
    }

    // Starts the fake reader; returns once it has the line open.
    void startReader(const QStringList &args)
    {
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(QStringLiteral("/usr/bin/python3"),
                     QStringList{testutil::env("HX_SOURCE_DIR") + QStringLiteral("/tests/handheld/fakereader.py")} +
                         args);
        ASSERT_TRUE(reader.waitForStarted(5000));
        ASSERT_TRUE(reader.waitForReadyRead(10000)) << "the fake reader did not start (python3-serial?)";
        reader.readAll();
    }
    void startPellory(const QStringList &more = {})
    {
        startReader(QStringList{QStringLiteral("pellory"), readerEnd, logPath} + more);
    }
    void startDunmere(const QStringList &more = {})
    {
        startReader(QStringList{QStringLiteral("dunmere"), readerEnd, logPath} + more);
    }
    // A file of the test's folder holding the bytes.
    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    // Every byte the reader got, in order.
    QByteArray received()
    {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QByteArray all;
        for (const QByteArray &l : f.readAll().split('\n'))
            all += QByteArray::fromHex(l.trimmed());
        return all;
    }
    // What `stty -F` says of the program's end of the line.
    QString stty()
    {
        QProcess p;
        p.start(QStringLiteral("stty"), {QStringLiteral("-F"), programEnd, QStringLiteral("-a")});
        p.waitForFinished(5000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    // The portable reader's port chosen and opened as the port list does.
    void choosePellory()
    {
        init::prefsdictionary.setValue(QStringLiteral("pellory"), programEnd);
        ASSERT_TRUE(line->downloadpellory());
    }

    QTemporaryDir dir;
    QString programEnd, readerEnd, logPath;
    QProcess socat, reader;
    PtyPorts ports;
    std::unique_ptr<kinds::Serial> port;
    int busy = 0;
    QList<bool> controls;
    QString status;
    std::unique_ptr<handheld::ReaderLine> line;
};

} // namespace handheldtest
