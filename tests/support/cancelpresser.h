#pragma once
// The user's Cancel on the progress window of a piece of work that waits
// on a service: pressed once, as soon as the work has asked the service
// (`asked` answers true) and the window shows its Cancel. It acts through
// the one yield's observer, so it runs while the work holds the window. A
// wait still running 20 s after start() ends the test program as a failure
// rather than a hang.
#include "state/yield.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/progresswindows.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace testutil {

class CancelPresser {
public:
    CancelPresser(const char *what, std::function<bool()> asked) : m_what(what), m_asked(std::move(asked)) {}
    ~CancelPresser() { stop(); }
    CancelPresser(const CancelPresser &) = delete;
    CancelPresser &operator=(const CancelPresser &) = delete;

    void start()
    {
        m_clock.start();
        yielding::setObserver(&CancelPresser::observe, this);
    }
    void stop() { yielding::setObserver(nullptr, nullptr); }
    int pressed() const { return m_pressed; }

private:
    static void observe(quint64, void *context)
    {
        auto *p = static_cast<CancelPresser *>(context);
        if (p->m_clock.elapsed() > 20000) {
            std::fprintf(stderr, "FAILED: %s still held the window after 20 s\n", p->m_what);
            std::fflush(stderr);
            std::_Exit(1);
        }
        booking *b = booking::openWindow();
        if (p->m_pressed || !b || !b->isVisible() || !b->CancelButton() || !b->CancelButton()->isVisible() ||
            !p->m_asked())
            return;
        ++p->m_pressed;
        QTest::mouseClick(b->CancelButton(), Qt::LeftButton, {}, QPoint(10, 10));
    }

    const char *m_what;
    std::function<bool()> m_asked;
    int m_pressed = 0;
    QElapsedTimer m_clock;
};

} // namespace testutil
