#pragma once
// The thermal printer window as the program installs it (the live settings
// of the thermal output), in a fresh support folder with the recording UI.
// Stand-in CUPS tools on PATH answer from the texts a test gives them.
#include "support/testutil.h"
#include "thermaldriver/thermaldriver.h"
#include "thermal/thermalprinter.h"
#include "thermalwin/thermallinks.h"
#include "thermalwin/thermalwin.h"
#include "records/openlayout.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/editorlayout.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThermalPrinter::resetState();
        ThermalDriver::korvanePrinters.clear();
        savedPath = qgetenv("PATH");
        // No print system unless a test gives one: no queues, lpr takes all.
        tool("lpstat", "exit 0\n");
        tool("lpr", "exit 0\n");
        thermalwin::install(thermalwin::noMainWindow());
    }
    void TearDown() override
    {
        closeWindow();
        ThermalPrinter::setThermalWin(nullptr);
        ThermalPrinter::resetState();
        ThermalDriver::korvanePrinters.clear();
        qputenv("PATH", savedPath);
    }
    // The window as the label editor opens it: it prints the editor's
    // layout (the test's), every record; a new one opens within the main
    // window's side given (none: no main window).
    thermalwin::ThermalWin &win(thermalwin::MainSide &side = thermalwin::noMainWindow())
    {
        thermalwin::ThermalWin &w = thermalwin::ThermalWin::open(side);
        if (!w.printedLayout())
            w.printsEditorsLayout(testutil::editorLayout(), {});
        return w;
    }
    static void closeWindow()
    {
        if (thermalwin::ThermalWin::exists())
            thermalwin::ThermalWin::instance().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString setting(const char *c) { return ThermalPrinter::thermalWin().text(QString::fromLatin1(c)); }
    // A stand-in tool on PATH (only the tools the test writes are found).
    void tool(const char *name, const QByteArray &body)
    {
        const QString path = tools.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(testutil::writeFile(path, "#!/bin/sh\n" + body));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", (tools.path() + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    }
    // lpstat -v listing the queues.
    void queues(const QStringList &names)
    {
        QByteArray body;
        for (const QString &n : names)
            body += "printf 'device for %s: socket://127.0.0.1:9\\n' '" + n.toUtf8() + "'\n";
        tool("lpstat", body);
    }
    QString prefs() const { return QDir(init::prefolder).filePath(QStringLiteral("ThermPrefs.prf")); }
    void writePrefs(const QByteArray &bytes) { ASSERT_TRUE(testutil::writeFile(prefs(), bytes)); }
    // A settings file whose queue the print system lists, so that the
    // window opens with that printer chosen, as Print needs; its options
    // cannot be read, so the file's make stands.
    void writePrefsWithQueue(const QString &queue, const QByteArray &bytes)
    {
        queues({queue});
        tool("lpoptions", "exit 1\n");
        writePrefs(bytes);
    }
    QStringList savedLines() const
    {
        QString t = QString::fromUtf8(testutil::readFile(prefs()));
        if (t.endsWith(QLatin1Char('\n')))
            t.chop(1);
        return t.split(QLatin1Char('\n'));
    }

    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    QTemporaryDir tools;
    QByteArray savedPath;
};
