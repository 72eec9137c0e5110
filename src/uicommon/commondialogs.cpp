#include "uicommon/commondialogs.h"
#include "state/yield.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <memory>

#include "state/appstate.h"
#include "state/dictionary.h"
#include "uicommon/AnswerWindow.h"
#include "uicommon/askwin.h"
#include "uicommon/dialogsupport.h"
#include "uicommon/progresswindows.h"
#include "uicommon/yesno.h"
#include "ui/uiservice.h"

namespace commondialogs {

namespace {

class ActiveWindow : public MainWindowHost {
public:
    QWidget *mainWindow() override
    {
        // Without a main window the active window stands in, unless it is
        // one of these windows itself.
        QWidget *w = QApplication::activeWindow();
        if (qobject_cast<CommonWindow *>(w))
            return nullptr;
        return w;
    }
};

} // namespace

wiring::Slot<MainWindowHost> &mainwindowhost()
{
    return wiring::slotOf<MainWindowHost, ActiveWindow, "commondialogs::MainWindowHost">();
}

QWidget *mainWindow() { return mainwindowhost()->mainWindow(); }

// ---- UI service routing -------------------------------------------------

namespace {
// The program's own question window and the "booking" progress window.
class CommonWindows : public ui::ProgramWindows {
public:
    ui::Answer question(const QString &text, const QString &title, bool withCancel, QWidget *parent) override
    {
        // A question whose window goes without an answer takes the last
        // question's Yes or No (a Cancel counts as No).
        const ui::Answer a = yesno::ask(text, title, withCancel, parent, m_last);
        m_last = a == ui::Answer::Yes ? ui::Answer::Yes : ui::Answer::No;
        return a;
    }
    bool prompt(const QString &text, const QString &title, QString &value, bool password) override
    {
        const std::optional<QString> typed = askwin::ask(text, title, password);
        if (typed)
            value = *typed;
        return typed.has_value();
    }
    int login(const QString &heading, const QString &caption, const QString &userCaption, QString &user,
              QString &password) override
    {
        return AnswerWindow::ask(heading, caption, userCaption, user, password, mainWindow());
    }
    void progressShow(const QString &caption) override { show(caption, false); }
    void progressShowCancellable(const QString &caption) override { show(caption, true); }
    bool progressCancelled() override { return m_cancelled; }
    void progressSetCaption(const QString &caption) override
    {
        booking *b = booking::openWindow();
        if (!b)
            return;
        b->setCaption(caption);
        b->Canvas1()->update();
        yielding::pump(1);
    }
    void progressClose() override
    {
        m_cancelAllowed.reset();
        m_cancelled = false;
        if (booking *b = booking::openWindow())
            b->closeWindow();
    }
    bool progressVisible() override
    {
        booking *b = booking::openWindow();
        return b && b->isVisible();
    }

private:
    void show(const QString &caption, bool cancellable)
    {
        // The operation closes the window itself: timer off, placed at the
        // main window's top edge, drawn before the work goes on.
        booking *b = booking::instance();
        b->setCaption(caption);
        b->Timer1()->stop();
        b->setCancellable(cancellable);
        // A Cancel takes the user's click while the work yields; every other
        // window's input still waits for the work to end.
        m_cancelled = false;
        m_cancelAllowed.reset();
        if (cancellable) {
            if (m_heard != b) {
                m_heard = b;
                QObject::connect(b, &booking::cancelPressed, b, [this] { m_cancelled = true; });
            }
            m_cancelAllowed = std::make_unique<yielding::Allow>(b, true);
        }
        b->placeOver(mainWindow());
        b->show();
        b->update();
        yielding::pump(1);
    }

    ui::Answer m_last = ui::Answer::No;
    bool m_cancelled = false;
    // The window whose Cancel sets m_cancelled, and its input let through
    // the work's yields while it is shown with its Cancel.
    QPointer<booking> m_heard;
    std::unique_ptr<yielding::Allow> m_cancelAllowed;
};
} // namespace

void install()
{
    // Each install starts with no question answered yet.
    static CommonWindows windows;
    windows = CommonWindows();
    ui::programwindows().install(&windows);
}

void uninstall() { ui::programwindows().install(nullptr); }

// ---- Folders ------------------------------------------------------------

bool copyFolder(const QString &from, const QString &to)
{
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                      | QFile::ReadOther | QFile::ReadUser | QFile::WriteUser;
    if (!QDir().mkpath(to))
        return false;
    bool ok = true;
    const QDir src(from);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        const QString target = QDir(to).filePath(src.relativeFilePath(fi.filePath()));
        if (fi.isDir()) {
            ok &= QDir().mkpath(target);
            continue;
        }
        QFile::remove(target);
        if (!QFile::copy(fi.filePath(), target)) {
            ok = false;
            continue;
        }
        // Copies out of the compiled-in pages come read-only.
        QFile::setPermissions(target, shared);
    }
    return ok;
}

QString defaultBuiltInHelpFolder()
{
    const QString bundle = AppState::bundleresources();
    const QString edition = bundle.isEmpty() ? QString() : QDir(bundle).filePath(QStringLiteral("help"));
    if (QFileInfo(edition).isDir())
        return edition;
    if (QCoreApplication::instance()) {
        const QString bundled = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                                + QStringLiteral("/../share/HalvexPro/help"));
        if (QFileInfo(bundled).isDir())
            return bundled;
    }
    const QString compiled = QStringLiteral(":/HalvexPro/help");
    return QFileInfo(compiled).isDir() ? compiled : QString();
}

QString defaultHelpFolder()
{
    const QString support = AppState::supportLoc();
    if (support.isEmpty())
        return {};
    const QString help = QDir(support).filePath(QStringLiteral("help"));
    if (!QFileInfo(help).isDir()) {
        const QString builtIn = defaultBuiltInHelpFolder();
        if (builtIn.isEmpty() || !QFileInfo(builtIn).isDir())
            ui::msgbox(QStringLiteral("Could not locate help folder"));
        else
            copyFolder(builtIn, help);
    }
    return help;
}

QStringList headingsOfLayout(const QString &layoutText)
{
    const QString marker = QStringLiteral("<Headings=");
    const int start = layoutText.indexOf(marker);
    if (start < 0)
        return {};
    const int from = start + marker.size();
    int end = layoutText.indexOf(QLatin1Char('>'), from);
    if (end < 0)
        end = layoutText.size();
    const QStringList values = layoutText.mid(from, end - from).split(QLatin1Char('|'));
    QStringList headings;
    for (int i = 1; i < values.size(); ++i)
        if (!values.at(i).isEmpty())
            headings << values.at(i);
    return headings;
}

} // namespace commondialogs
