#pragma once
// A fresh support folder with the bundled "Personalities" copy, an empty
// preferences dictionary, default links, a recording UI and, on request, a
// stand-in for the main window's controls.
#include <gtest/gtest.h>

#include "state/dictionary.h"
#include "state/runstate.h"
#include "personality/personalityfiles.h"
#include "personality/personalitylinks.h"
#include "prefs/prefslinks.h"
#include "support/fakebundle.h"
#include "support/testutil.h"
#include "uicommon/LimitedField.h"
#include "ui/uiservice.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QWidget>
#include <map>
#include <memory>

namespace perstest {

inline QString bundleDir()
{
    return testutil::env("HX_SOURCE_DIR") + QStringLiteral("/share/HalvexPro/support");
}

inline QByteArray cr(const char *text) { return QByteArray(text).replace('\n', '\r'); }

// The main window's controls that the personality code writes, by name and
// index, on one hidden parent.
class FakeMain {
public:
    FakeMain()
    {
        root = std::make_unique<QWidget>();
        for (int i = 0; i <= 36; ++i)
            add(QStringLiteral("Itemfield"), i, new LimitedField(root.get()));
        for (int i = 0; i <= 26; ++i)
            add(QStringLiteral("Userfield"), i, new QLineEdit(root.get()));
        for (int i = 75; i <= 92; ++i)
            add(QStringLiteral("Userfield"), i, new QLineEdit(root.get()));
        for (const char *n : {"ListBox8", "ListBox5", "ListBox6"}) {
            auto *t = new QTableWidget(root.get());
            t->setObjectName(QString::fromLatin1(n));
            t->setColumnCount(2);
            add(QString::fromLatin1(n), -1, t);
        }
        auto *type = new QComboBox(root.get());
        type->addItems({QStringLiteral("CSV - Comma Seperated"), QStringLiteral("Tab Seperated")});
        add(QStringLiteral("PopupMenu1"), -1, type);
        add(QStringLiteral("PopupMenu10"), -1, new QComboBox(root.get()));
        add(QStringLiteral("impofilename"), -1, new QLabel(root.get()));
        add(QStringLiteral("irecnum"), -1, new QLabel(root.get()));
        auto *bar = new QScrollBar(root.get());
        bar->setRange(0, 100);
        add(QStringLiteral("ScrollBar1"), -1, bar);
        personality::maincontrols().install(&m_controls);
    }
    ~FakeMain() { personality::maincontrols().install(nullptr); }

    LimitedField *item(int i) const { return static_cast<LimitedField *>(controls.at({QStringLiteral("Itemfield"), i})); }
    QWidget *user(int i) const { return static_cast<QWidget *>(controls.at({QStringLiteral("Userfield"), i})); }
    template <class T> T *get(const char *name) const { return static_cast<T *>(controls.at({QString::fromLatin1(name), -1})); }

    std::unique_ptr<QWidget> root;
    std::map<std::pair<QString, int>, QObject *> controls;

private:
    void add(const QString &name, int index, QObject *c) { controls[{name, index}] = c; }
    struct Controls : personality::MainControls {
        explicit Controls(FakeMain &m) : main(m) {}
        QObject *control(const QString &name, int index) override
        {
            auto it = main.controls.find({name, index});
            return it == main.controls.end() ? nullptr : it->second;
        }
        FakeMain &main;
    } m_controls{*this};
};

class PersonalityTest : public ::testing::Test {
protected:
    // Resets in the constructor, so that members of derived fixtures (such
    // as a FakeMain) can set links afterwards.
    PersonalityTest()
    {
        init::prefsdictionary.Clear();
        wiring::uninstallAll();
        init::installPrefsMainWindow(nullptr);
        init::prefsmainwindowrecord() = init::PrefsMainWindowRecord();
        // Keeps every window the tests open from waiting for a user.
        personality::textentry().install(&entry);
        bundle.set(bundleDir());
    }
    void TearDown() override
    {
        init::prefsdictionary.Clear();
        wiring::uninstallAll();
    }

    // The text entry window as a script: the answer for each call (none:
    // cancelled), with what it was shown.
    struct ScriptedEntry : personality::TextEntry {
        std::optional<QString> editText(const QString &l, const QString &text, QWidget *) override
        {
            label = l;
            shown << text;
            return answer;
        }
        std::optional<QString> answer;
        QString label;
        QStringList shown;
    } entry;
    testutil::BundleAt bundle;

    QString P() const { return support.file(QStringLiteral("Personalities")); }
    QString english(const QString &name) const { return P() + QLatin1Char('/') + name + QStringLiteral("/English"); }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(testutil::writeFile(path, bytes)) << path.toStdString();
    }
    static QByteArray read(const QString &path) { return testutil::readFile(path); }

    // A personality folder with the given files (paths below "English").
    void makePersonality(const QString &name, const std::map<QString, QByteArray> &files)
    {
        personality::GetPersonalitiesFolder();
        QDir().mkpath(english(name));
        for (const auto &[path, bytes] : files)
            write(english(name) + QLatin1Char('/') + path, bytes);
    }

    // Every file below a folder with its bytes (relative paths).
    static std::map<QString, QByteArray> snapshot(const QString &folder)
    {
        std::map<QString, QByteArray> out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            out[QDir(folder).relativeFilePath(f)] = testutil::readFile(f);
        }
        return out;
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    static QStringList labels(const QList<int> &slotList)
    {
        QStringList out;
        for (int s : slotList)
            out << init::prefsmainwindow().fieldLabel(s);
        return out;
    }

    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
};

} // namespace perstest
