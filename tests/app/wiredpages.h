#pragma once
// Main window pages driven through the program's own wiring: a fresh main
// window, the menu commands bound and the parts linked as main() and the
// open event do, the databases of one kind, and the three kinds titled
// "item", "user" and "location".
#include "records/booking_fixture.h"

#include "app/menucommands.h"
#include "app/partlinks.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/startpages/importwizard.h"

#include <QFile>
#include <QTemporaryDir>

namespace apptest {

class WiredPages : public bookingtest::Databases {
protected:
    // The databases may be missing: check HasFatalFailure() after it.
    void setUpWired(int databases)
    {
        mainwin::destroyInstance();
        app::installMenuCommands();
        app::linkParts();
        setUpDatabases(databases);
        if (HasFatalFailure())
            return;
        init::data1title = "item";
        init::data2title = "user";
        init::data3title = "location";
    }
    void TearDown() override
    {
        bookingtest::Databases::TearDown();
        mainwin::destroyInstance();
    }

    mainwin::main &w() { return mainwin::instance(); }
};

// The import wizard's file chooser, answering with the path the test set.
class FixedChooser : public startpages::ImportFileChooser {
public:
    QString chooseImportFile() override { return path; }
    QString path;
};

// The wired pages with the import wizard asking FixedChooser, and files the
// test writes for it.
class WiredImport : public WiredPages {
protected:
    // As setUpWired; check HasFatalFailure() after it.
    void setUpImport(int databases)
    {
        setUpWired(databases);
        if (HasFatalFailure())
            return;
        startpages::setImportFileChooser(&chooser);
    }
    void TearDown() override
    {
        startpages::setImportFileChooser(nullptr);
        WiredPages::TearDown();
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    FixedChooser chooser;
};

} // namespace apptest
