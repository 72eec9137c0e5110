#include "prefs/prefslinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace init {

QString progname;

namespace {
PrefsMainWindow *g_window = nullptr;

PrefsHooks defaultHooks()
{
    PrefsHooks h;
    h.shiftDown = [] {
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
               (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
    };
    h.altDown = [] {
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
               (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    };
    h.screenCount = [] {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return 1;
        return static_cast<int>(QGuiApplication::screens().size());
    };
    // The bundled copy of the support folder sits in share/HalvexPro beside
    // the program's own folder (build and install trees alike).
    h.bundleResources = []() -> QString {
        if (!QCoreApplication::instance())
            return {};
        const QString dir =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/HalvexPro"));
        return QFileInfo(dir).isDir() ? dir : QString();
    };
    return h;
}
} // namespace

PrefsMainWindowRecord &prefsmainwindowrecord()
{
    static PrefsMainWindowRecord record;
    return record;
}

PrefsMainWindow &prefsmainwindow() { return g_window ? *g_window : prefsmainwindowrecord(); }

void installPrefsMainWindow(PrefsMainWindow *window) { g_window = window; }

PrefsHooks &prefshooks()
{
    static PrefsHooks hooks = defaultHooks();
    return hooks;
}

void resetPrefsHooks() { prefshooks() = defaultHooks(); }

} // namespace init

namespace datastore {
QString nextuserprefix;
QString nextuserbody;
QString nextusersuffix;
QString nextitemprefix;
QString nextitembody;
QString nextitemsuffix;
QString nextlocprefix;
QString nextlocbody;
QString nextlocsuffix;
} // namespace datastore
