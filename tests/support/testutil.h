#pragma once
// Helpers shared by the tests.
#include "state/runstate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace parselabels {
struct EditorState;
}

namespace testutil {

// Gives each test case a label editor of its own, made as start-up makes the
// program's: whatever a case chose in the library, selected in the editor or
// opened in it goes with the case. Called by the test mains once the test
// framework is set up.
void editorPerTest();
// RUN_ALL_TESTS(), with an end of the process before it returns (exit(0) from
// a window's Quit or from a failure path of the code under test) made a
// failure: a program that ends with 0 part way would otherwise pass under
// ctest without its remaining cases. A run whose filter matches no case
// fails too. Called by the test mains in place of RUN_ALL_TESTS().
int runAllTests();
// That label editor's state (what is selected, whether it is in edit mode),
// which its layout points at: for a test below the editor page, which has
// no page to ask (a test with the window asks editorpage::pageEditor()).
parselabels::EditorState &editorState();

// Ending the application in a test: the code goes to a function.
class QuitTo : public init::QuitHandler {
public:
    explicit QuitTo(std::function<void(int)> f = {}) : f(std::move(f)) {}
    void quit(int code) override
    {
        if (f)
            f(code);
    }
    std::function<void(int)> f;
};
// Installs a shared QuitTo running f; nullptr installs no handler.
void onQuit(std::function<void(int)> f);

// Runs a program with an argument vector; returns its exit code (-1 when it
// could not start) and fills out/err when given.
int run(const QString &program, const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr,
        const QByteArray &input = {}, int timeoutMs = 60000);

// While it lives, the calling thread (and every program it starts) runs on
// the one core it is on now. A timing compared against another program's
// must not set one core against another: on a shared machine two cores can
// differ by half for seconds at a time.
class OneCore {
public:
    OneCore();
    ~OneCore();
    OneCore(const OneCore &) = delete;
    OneCore &operator=(const OneCore &) = delete;

private:
    QByteArray saved; // the thread's own mask (a cpu_set_t)
};

// Runs the sqlite3 command-line tool on a database file; returns its output.
QString sqlite3(const QString &file, const QString &sql);

QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &data);

// A fresh temporary folder set up as the support folder, with the run-wide
// values reset; the run-wide values are reset again when it goes.
class SupportFolder {
public:
    SupportFolder();
    ~SupportFolder();
    QString path() const { return dir.path(); }
    QString file(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// This test program's own part of the names it gives what it makes on a
// service the run shares (databases on the MariaDB server, tables in the ODBC
// source's file, keyring items, folders in /tmp): the process id and a random
// part, the same for the whole program. Another program, another run using
// the same services, or a later program given the same process id after one
// crashed never meets the same names. The first call drops the server's
// databases left behind by programs that ended without dropping them (the
// process named in their tag is gone); the program's end (runAllTests)
// drops those of its own tag that its cases left.
QString runTag();

// Environment values the test script sets for the live services; empty when
// the service is not running.
QString env(const char *name);

// True under ./test.sh, which starts every service the tests use and sets
// HX_REQUIRE_SERVICES=1: there a missing service or tool is a fault of the
// run, not a reason to skip.
bool servicesRequired();

// The SQLite ODBC driver library: the one the test script configured
// (HX_ODBC_DRIVER), else the first found in the library folders of any
// architecture; empty when there is none.
QString sqliteOdbcDriver();

} // namespace testutil

// Ends a test (or its SetUp) that cannot run here because a service, tool or
// platform feature it needs is missing: a failure under ./test.sh, a skip
// when the test is run by hand. Every test that gives up goes through this.
#define HX_MISSING(reason)                                                                                   \
    switch (0)                                                                                                 \
    case 0:                                                                                                    \
    default:                                                                                                   \
        if (::testutil::servicesRequired())                                                                    \
            GTEST_FAIL() << (reason) << " (./test.sh provides it, so this is a failure)";                      \
        else                                                                                                   \
            GTEST_SKIP() << (reason)
