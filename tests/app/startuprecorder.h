/*
 * Lets a test replace single steps of the start-up while the other steps run as they do in the
 * program. Each override tests its std::function in `on` at the moment of the call, so a hook can
 * be set, swapped or cleared between two calls; an empty one sends the call, with the same
 * arguments, to m_own. Hooks that return a value decide what the start-up gets back, except in
 * commitShownRecord, where the hook returns nothing and the override answers for it. resetStartup
 * takes an installed recorder out again.
 */
#pragma once
// Records what the start-up asks of its parts (app/startupparts.h):
// installed in app::startupparts(), it hands each call to the test's hook of
// that name when one is set, and otherwise to the program's own part.
#include "app/startupparts.h"
#include "prefs/settingssurface.h"

#include <QString>
#include <functional>

namespace apptest {

struct StartupHooks {
    std::function<void()> splash;
    std::function<void()> closeSplash;
    std::function<void()> started;
    std::function<void()> wellcome;
    std::function<void(int page)> settingsWindow;
    std::function<void(const QString &summary, const QString &location, const QString &details)> bugReport;
    std::function<bool()> askForLogon;
    std::function<void()> setstartupcaptions;
    // Returns void although the part returns bool: a test can watch the commit here but cannot
    // make it report failure.
    std::function<void()> commitShownRecord;
    std::function<void()> openingPage;
    std::function<void(int index)> printHotKey;
    std::function<QString()> applicationFolder;
    std::function<QString()> applicationFileName;
};

class StartupRecorder : public app::StartupParts {
public:
    StartupHooks on;

    void splash() override { on.splash ? on.splash() : m_own.splash(); }
    void closeSplash() override { on.closeSplash ? on.closeSplash() : m_own.closeSplash(); }
    void started() override { on.started ? on.started() : m_own.started(); }
    void wellcome() override { on.wellcome ? on.wellcome() : m_own.wellcome(); }
    void settingsWindow(int page) override { on.settingsWindow ? on.settingsWindow(page) : m_own.settingsWindow(page); }
    void bugReport(const QString &summary, const QString &location, const QString &details) override
    {
        on.bugReport ? on.bugReport(summary, location, details) : m_own.bugReport(summary, location, details);
    }
    bool askForLogon() override { return on.askForLogon ? on.askForLogon() : m_own.askForLogon(); }
    void setstartupcaptions() override
    {
        on.setstartupcaptions ? on.setstartupcaptions() : m_own.setstartupcaptions();
    }
    bool commitShownRecord() override
    {
        // An if, not the conditional of the other overrides: the hook yields void and the own part
        // bool, and those two cannot be branches of one conditional expression.
        if (!on.commitShownRecord)
            return m_own.commitShownRecord();
        on.commitShownRecord();
        return true;
    }
    void openingPage() override { on.openingPage ? on.openingPage() : m_own.openingPage(); }
    void printHotKey(int index) override { on.printHotKey ? on.printHotKey(index) : m_own.printHotKey(index); }
    QString applicationFolder() override
    {
        return on.applicationFolder ? on.applicationFolder() : m_own.applicationFolder();
    }
    QString applicationFileName() override
    {
        return on.applicationFileName ? on.applicationFileName() : m_own.applicationFileName();
    }

private:
    // Called only for a step whose hook is empty, so a hooked step leaves it untouched.
    app::OwnStartupParts m_own;
};

// The start-up's parts as a fresh program has them: its own parts answer.
inline void resetStartup() { app::startupparts().install(nullptr); }

} // namespace apptest
