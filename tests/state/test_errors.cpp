// The one helper of the catch blocks that log and go on: what it logs, and
// that programming errors pass through it to the crash log.
#include <gtest/gtest.h>

#include "state/exceptions.h"
#include "support/qtprint.h"

#include <QtGlobal>

#include <functional>
#include <stdexcept>

namespace {

QStringList g_logged;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text) { g_logged << text; }

struct Case {
    const char *name;
    std::function<void()> raise;
    bool passesOn;       // thrown on to the caller (and so to the crash log)
    const char *logged;  // the warning written, empty when none
};

class LogCaught : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        g_logged.clear();
        m_previous = qInstallMessageHandler(recordMessage);
    }
    void TearDown() override { qInstallMessageHandler(m_previous); }
    QtMessageHandler m_previous = nullptr;
};

TEST_P(LogCaught, LogsOrPassesOn)
{
    const Case &c = GetParam();
    bool passedOn = false;
    try {
        try {
            c.raise();
        } catch (...) {
            errors::logCaught("dbreserve");
        }
    } catch (const std::logic_error &) {
        passedOn = true;
    }
    EXPECT_EQ(passedOn, c.passesOn);
    EXPECT_EQ(g_logged, c.logged[0] ? QStringList{QString::fromUtf8(c.logged)} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LogCaught,
    ::testing::Values(
        Case{"OwnErrorKind", [] { throw NilObjectException("no record set"); }, false, "dbreserve: no record set"},
        Case{"Runtime", [] { throw std::runtime_error("disk full"); }, false, "dbreserve: disk full"},
        Case{"NotAStandardError", [] { throw 42; }, false, "dbreserve: unknown error"},
        Case{"LogicError", [] { throw std::logic_error("the control exists already"); }, true, ""},
        Case{"OutOfRange", [] { throw std::out_of_range("index out of range"); }, true, ""}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
