#pragma once
// A fresh support folder, an empty dictionary, default links and a recording
// UI for each test; credential store items under names of this test run
// only, removed again at the end.
#include <gtest/gtest.h>

#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "platform/credentialstore.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "prefs/prefsinternal.h"
#include "prefs/prefsio.h"
#include "support/fakebundle.h"
#include "support/secrettool.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtMessageHandler>

#include <functional>

namespace prefstest {

using testutil::keyringPresent;
using testutil::secretTool;
using testutil::secretToolClear;
using testutil::secretToolStore;

// The values the settings read at their start, as after an ordinary start
// of the standard edition: no first run, no set-up, nothing starting up.
inline void ordinaryStartValues()
{
    init::tagora = 0;
    init::mainscreen = 0;
    init::firsttime = 0;
    init::initialsetup = 0;
    AppState::tickets = 0;
    datastore::startingup = false;
}

// Hides the session bus, and with it the keyring, from the credential store
// while it lives; restore() brings it back earlier.
class HiddenSessionBus {
public:
    HiddenSessionBus() : m_address(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        platform::credentials::resetAvailability();
    }
    ~HiddenSessionBus() { restore(); }
    HiddenSessionBus(const HiddenSessionBus &) = delete;
    HiddenSessionBus &operator=(const HiddenSessionBus &) = delete;
    void restore()
    {
        if (m_address.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
        platform::credentials::resetAvailability();
    }

private:
    QByteArray m_address;
};

// A file of length-prefixed records (a length byte, then the bytes), first
// record first, as the older preference files are written.
inline QByteArray recordsFile(const QList<QByteArray> &records)
{
    QByteArray out;
    for (const QByteArray &r : records) {
        out.append(char(static_cast<unsigned char>(r.size())));
        out.append(r);
    }
    return out;
}

// Collects the debug output (where the preference-file failures go besides
// the system log).
class WarningLog {
public:
    WarningLog()
    {
        current() = this;
        m_previous = qInstallMessageHandler(&WarningLog::handler);
    }
    ~WarningLog()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QStringList lines;
    bool contains(const QString &text) const
    {
        for (const QString &l : lines)
            if (l.contains(text))
                return true;
        return false;
    }

private:
    static WarningLog *&current()
    {
        static WarningLog *p = nullptr;
        return p;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        if (current())
            current()->lines.append(msg);
    }
    QtMessageHandler m_previous = nullptr;
};

// What the preferences load reaches above the store, as the tests set it.
struct Keys : init::KeyboardAndScreens {
    bool shiftDown() override { return shift; }
    bool altDown() override { return alt; }
    bool controlDown() override { return false; }
    int screenCount() override { return screens; }
    bool shift = false, alt = false;
    int screens = 1;
};

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        init::prefsdictionary.Clear();
        // The levels an earlier test's load could not read belong to its
        // dictionary, not to this empty one: a test that reads the level
        // file alone (no load of the store, which forgets them first) would
        // otherwise find those levels still refused.
        init::detail::forgetunreadlevels();
        wiring::uninstallAll();
        init::prefsmainwindowrecord() = init::PrefsMainWindowRecord();
        init::installPrefsMainWindow(nullptr);
        static int serial = 0;
        const QString tag = QStringLiteral(" test %1-%2").arg(testutil::runTag()).arg(++serial);
        init::prefssecretservice = QStringLiteral("HalvexPro Preferences") + tag;
        init::dblogonservice = QStringLiteral("HalvexPro Database Logon") + tag;
        // The tests decide what the folder holds.
        init::editionFlags.noshared = true;
    }
    void TearDown() override
    {
        if (keyringPresent()) {
            for (const QString &k : init::secretkeys())
                secretToolClear(init::prefssecretservice, k);
            secretToolClear(init::dblogonservice, QStringLiteral("username"));
            secretToolClear(init::dblogonservice, QStringLiteral("password"));
        }
        init::prefsdictionary.Clear();
        wiring::uninstallAll();
    }

    QString pref(const QString &name) const { return QDir(init::prefolder).filePath(name); }
    QByteArray read(const QString &name) const { return testutil::readFile(pref(name)); }
    void write(const QString &name, const QByteArray &data) const
    {
        QDir().mkpath(init::prefolder);
        ASSERT_TRUE(testutil::writeFile(pref(name), data));
    }
    // The preferences as the store loads them from a key/value file holding
    // these values over the defaults.
    void loadFile(const QList<QPair<QString, QString>> &values)
    {
        QString text;
        for (const auto &[k, v] : values)
            text += prefsio::record(k, v);
        write("HXEPrefs.prf", text.toUtf8());
        init::loadprefs();
    }
    QString text(const char *key) const { return init::prefsdictionary.Text(QString::fromLatin1(key)); }
    QVariant value(const char *key) const { return init::prefsdictionary.Value(QString::fromLatin1(key)); }

    // Every file under the support folder, with its bytes.
    QList<QPair<QString, QByteArray>> allFiles() const
    {
        QList<QPair<QString, QByteArray>> files;
        QDirIterator it(support.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            files.append({p, testutil::readFile(p)});
        }
        return files;
    }

    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
};

} // namespace prefstest
