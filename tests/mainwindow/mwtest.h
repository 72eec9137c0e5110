#pragma once
// Shared set-up of the main window tests: a fresh support folder, recorded
// message boxes, empty preferences, the window's outside services replaced by
// recorders, and no window left behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <ostream>

#include "app/partlinks.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "thermalinstall/installwindow.h"
#include "support/qtprint.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainwin::destroyInstance();
        init::prefsdictionary.Clear();
        wiring::uninstallAll();
        // The window is built from the pages' tables, as the program's
        // start-up hands them to it, but without the pages' handlers: these
        // tests see the window's own events alone.
        mainwin::removePages();
        app::linkPageTables();
        for (int t = int(mainwin::PageTable::MoneyBox); t <= int(mainwin::PageTable::PropertyPanels24); ++t)
            tablesOnly.tables.insert(t, mainwin::pagesTable(mainwin::PageTable(t)));
        mainwin::removePages();
        mainwin::addPage(tablesOnly);
        // The record procedures the window's handlers run reach it as the
        // program links them.
        datastore::recordscreen().install(&mainwin::recordScreen());
        mainwin::application().install(&outside);
        // The label-printer prompt, which waits for a user: noted and closed.
        promptWatch.setInterval(50);
        QObject::connect(&promptWatch, &QTimer::timeout, [this] {
            if (auto *p = qobject_cast<printerinstall::PrinterInstall *>(QApplication::activeModalWidget())) {
                calls << QStringLiteral("printerinstall");
                p->reject();
            }
        });
        promptWatch.start();
        testutil::onQuit([this](int code) { calls << QStringLiteral("quit %1").arg(code); });
        // The tests need no print system: the queue listing finds no tool.
        qputenv("PATH", QByteArray("/nonexistent-hx-path"));
    }

    void TearDown() override
    {
        promptWatch.stop();
        mainwin::destroyInstance();
        mainwin::removePages();
        wiring::uninstallAll();
        testutil::onQuit(nullptr);
        init::prefsdictionary.Clear();
        qputenv("PATH", savedPath);
    }

    // Writes a personality's words file.
    void writeWords(const QString &personality, const QByteArray &content)
    {
        const QString dir = QDir(support.path()).filePath(QStringLiteral("Personalities/") + personality +
                                                          QStringLiteral("/English"));
        QDir().mkpath(dir);
        ASSERT_TRUE(testutil::writeFile(QDir(dir).filePath(QStringLiteral("datanames.fil")), content));
    }

    struct TablesOnly : mainwin::PagePart {
        tablewin::LayoutTable table(mainwin::PageTable which) override { return tables.value(int(which)); }
        QHash<int, tablewin::LayoutTable> tables;
    } tablesOnly;

    QByteArray savedPath = qgetenv("PATH");
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    QStringList calls;
    bool startingUpAtLoad = false;

    // What the window reaches above it, recorded.
    QTimer promptWatch;

    struct Outside : mainwin::Application {
        explicit Outside(MainWindowTest &t) : test(t) {}
        void loadprefs() override
        {
            test.calls << QStringLiteral("loadprefs");
            test.startingUpAtLoad = datastore::startingup;
        }
        void closeapp() override { test.calls << QStringLiteral("closeapp"); }
        void installHandlers(mainwin::main &) override {}
        MainWindowTest &test;
    } outside{*this};
};
