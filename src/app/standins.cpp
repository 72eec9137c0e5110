// The defaults of the start-up links: the program's own windows (main
// window, splash, welcome, getting started, bug reporter, database logon),
// and a simple window that stands in for the settings window until that is
// built.
#include "app/startuplinks.h"

#include "app/mainwindowlink.h"
#include "app/state/runstate.h"
#include "db/dbaseconnect.h"
#include "prefs/settingsbinding.h"
#include "ui/common/BugReporter.h"
#include "ui/common/splashscreen.h"
#include "ui/common/started.h"
#include "ui/common/wellcome.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace app {

namespace {

QPointer<QDialog> g_settings;

QString pageName(int page)
{
    switch (page) {
    case 7:
    case 8:
        return QStringLiteral("Database Settings");
    default:
        return QStringLiteral("Default Settings");
    }
}

void showSettings(int page)
{
    if (!g_settings) {
        auto *w = new QDialog(nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setObjectName(QStringLiteral("settings"));
        w->setWindowTitle(QStringLiteral("Preferences"));
        auto *layout = new QVBoxLayout(w);
        auto *heading = new QLabel(w);
        heading->setObjectName(QStringLiteral("pageTitle"));
        QFont f = heading->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 4);
        heading->setFont(f);
        layout->addWidget(heading);
        auto *text = new QLabel(w);
        text->setObjectName(QStringLiteral("pageText"));
        text->setWordWrap(true);
        layout->addWidget(text);
        auto *close = new QPushButton(QStringLiteral("Close"), w);
        layout->addWidget(close);
        QObject::connect(close, &QPushButton::clicked, w, &QDialog::close);
        w->resize(520, 260);
        g_settings = w;
    }
    g_settings->setProperty("page", page);
    if (auto *heading = g_settings->findChild<QLabel *>(QStringLiteral("pageTitle")))
        heading->setText(pageName(page));
    if (auto *text = g_settings->findChild<QLabel *>(QStringLiteral("pageText")))
        text->setText(page == 8 ? QStringLiteral("Choose where your databases are kept, then set them up.")
                                : QString());
    g_settings->show();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect a = screen->availableGeometry();
        g_settings->move(a.x() + a.width() / 2 + 20, a.y() + a.height() / 2 - 120);
    }
    g_settings->raise();
}

// ---- Bug report ----

void askToSend(const QString &summary, const QString &location, const QString &details)
{
    BugReporter w;
    w.devInfo()->setText(details);
    w.askToSend(summary, location);
}

StartupLinks defaults()
{
    StartupLinks l;
    l.mainWindow = [] { return mainWindow(); };
    l.mainSurface = []() -> edition::Surface & { return mainSurface(); };
    l.splash = [] { splashscreen::showAtStartup(); };
    l.closeSplash = [] { splashscreen::closeIfOpen(); };
    l.started = [] { started::showWindow(); };
    l.wellcome = [] { wellcome::showWithinMain(); };
    l.settingsWindow = showSettings;
    l.bugReport = askToSend;
    l.askForLogon = [] { return dbaseconnect::askForLogon(); };
    l.printHotKey = [](int index) { qInfo("HalvexPro: print hot key F%d", 5 + index); };
    l.controlKeyDown = [] {
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
               (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    };
    l.applicationFolder = [] { return QCoreApplication::applicationDirPath(); };
    l.applicationFileName = [] { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); };
    return l;
}

} // namespace

StartupLinks &startuplinks()
{
    static StartupLinks links = defaults();
    // While no settings window is installed, the settings binding opens the
    // window of this link (read at each call, so a replaced link is used).
    static const bool tied = [] {
        init::SettingsLinks &s = init::settingslinks();
        s.standIn = [](int page) {
            if (startuplinks().settingsWindow)
                startuplinks().settingsWindow(page);
        };
        s.closeSplash = [] {
            if (startuplinks().closeSplash)
                startuplinks().closeSplash();
        };
        return true;
    }();
    (void)tied;
    return links;
}

void resetStartupLinks() { startuplinks() = defaults(); }

QStringList &steplog()
{
    static QStringList log;
    return log;
}

} // namespace app
