#pragma once
// Main window pages driven through the program's own wiring: a fresh main
// window, the menu commands bound and the parts linked as main() and the
// open event do, the databases of one kind, and the three kinds titled
// "item", "user" and "location".
#include "records/booking_fixture.h"
#include "startuprecorder.h"

#include "app/menucommands.h"
#include "app/partlinks.h"
#include "state/wiring.h"
#include "layout/labelmodel.h"
#include "records/openlayout.h"
#include "mainwindow/mainwindow.h"
#include "startpages/importwizard.h"
#include "uicommon/Options.h"
#include "uicommon/commondialogs.h"

#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>
#include "support/editorlayout.h"

namespace apptest {

class WiredPages : public bookingtest::Databases {
protected:
    // The pages wired over databases of the kind backend() names, then the
    // test's own preparation, which is passed over when the databases are
    // missing.
    void SetUp() override
    {
        setUpWired(backend());
        if (!HasFatalFailure() && !IsSkipped())
            prepare();
    }
    virtual int backend() { return 0; }
    virtual void prepare() {}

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

// A case on SQLite files (parameter 0) or on the live MariaDB server (1),
// with the menu commands bound and the parts linked as main() and the open
// event do.
class WiredWindow : public bookingtest::Databases, public ::testing::WithParamInterface<int> {
protected:
    // The databases may be missing: check IsSkipped() and HasFatalFailure()
    // after it. The window's handlers are the test's to install.
    void setUpWindow()
    {
        mainwin::destroyInstance();
        // The window the databases' set-up makes is built from the pages'
        // tables, as start-up hands them over before it builds the window.
        app::linkPageTables();
        setUpDatabases(GetParam());
        if (IsSkipped() || HasFatalFailure())
            return;
        app::installMenuCommands();
        app::linkParts();
    }
    void TearDown() override
    {
        apptest::resetStartup();
        commondialogs::uninstall();
        wiring::uninstallAll();
        LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
        mainwin::destroyInstance();
        bookingtest::Databases::TearDown();
    }

    static mainwin::main &w() { return mainwin::instance(); }
};

// Answers an export's windows as a user does, while it lives (or until
// stop()): the field chooser with its heading line unticked, then the save
// dialog with the file name typed in; what the save dialog said is kept.
class ExportAnswers {
public:
    explicit ExportAnswers(const QString &path)
    {
        QObject::connect(&m_driver, &QTimer::timeout, [this, path] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *chooser = qobject_cast<Options *>(top); chooser && chooser->isVisible()) {
                    chooser->headingsChk()->setChecked(false);
                    chooser->OKBtn_Action();
                    return;
                }
            }
            if (auto *save = mainwin::instance().findChild<QFileDialog *>("exportSaveDialog");
                save && save->isVisible()) {
                title = save->windowTitle();
                prompt = save->labelText(QFileDialog::FileName);
                if (auto *name = save->findChild<QLineEdit *>("fileNameEdit")) {
                    name->setText(path);
                    QMetaObject::invokeMethod(save, "accept");
                }
            }
        });
        m_driver.start(20);
    }
    void stop() { m_driver.stop(); }

    QString title, prompt;

private:
    QTimer m_driver;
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
    void SetUp() override
    {
        startpages::setImportFileChooser(&chooser);
        WiredPages::SetUp();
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

// The two ways a user prints the shown item's label from its details page:
// File > Print, and the page's Print menu with "ItemLabel" chosen.
struct ShownItemPrint {
    const char *route;
    std::function<void()> print;
};
inline std::vector<ShownItemPrint> shownItemPrintRoutes(mainwin::main &w)
{
    return {
        {"File > Print",
         [&w] {
             QAction *action = w.Menu()->findChild<QAction *>("FilePrint");
             ASSERT_NE(action, nullptr);
             action->trigger();
         }},
        {"the page's Print menu",
         [&w] {
             uicommon::ScopedMenuChooser chooser(uicommon::chooseText("ItemLabel"));
             QTest::mousePress(w.Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseRelease(w.Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
         }},
    };
}

} // namespace apptest
