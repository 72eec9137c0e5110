#pragma once
// The reader import window opened as the menus open it: through the import
// command's interface, which returns when the window has closed. The test's
// work is done in the window first, and the window is closed after it.
#include "app/menucommands.h"
#include "devices/handheld/mobilewindow.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace handheldtest {

inline void whileWindowOpen(int mode, const std::function<void(handheld::mobilewindow &)> &work)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        handheld::mobilewindow *w = handheld::mobilewindow::current();
        if (!w || ran)
            return;
        ran = true;
        poll.stop();
        work(*w);
        if (handheld::mobilewindow::current())
            handheld::mobilewindow::current()->Box2_MouseUp(0);
    });
    poll.start();
    app::readerbatchimport()->mobileimport(mode);
    EXPECT_TRUE(ran);
}

} // namespace handheldtest
