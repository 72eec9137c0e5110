#pragma once
// Shared set-up of the record layer tests: a fresh support folder, recorded
// message boxes, empty preferences, a main window built fresh for each test,
// and the three record databases made with the program's own schema, either
// as SQLite files in the support folder or on the live MariaDB server
// (skipped when the test script has not started one).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QDir>
#include <QString>
#include <QStringList>
#include <ostream>

#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/printrunstate.h"
#include "db/schema.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "prefs/prefslinks.h"
#include "mainwindow/services.h"
#include "records/datastore.h"
#include "records/datastorelinks.h"
#include "support/datatitles.h"
#include "support/fakebundle.h"
#include "support/qtprint.h"
#include "support/mariadb.h"
#include "support/testutil.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"
#include "support/editorlayout.h"

namespace recordtest {

enum class Backend { Local, MariaDB };

inline std::string backendName(const ::testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::Local ? "SQLite" : "MariaDB";
}

// The record layer's interfaces back at their defaults, but for the history
// lists (a shown record fills none, so a test needs no log database) and the
// main window's host, which the program installs at start-up.
inline void resetRecordLinks()
{
    struct NoLists : datastore::HistoryLists {
        void getuseritems(const QString &) override {}
        void getuseritemscurrent(const QString &, kinds::Listbox *) override {}
        void getlocitems(const QString &) override {}
    };
    static NoLists noLists;
    if (mainwin::exists())
        mainwin::instance().itemDetailPanels = nullptr;
    datastore::historylists().install(&noLists);
    datastore::insertsteps().install(nullptr);
    datastore::recordscreen().install(&mainwin::recordScreen());
}

class RecordLayerTest : public ::testing::Test {
protected:
    // Sets up the databases of the backend; false (and the test skipped)
    // when the backend is not there.
    bool useBackend(Backend b)
    {
        backend = b;
        if (b == Backend::MariaDB) {
            if (!testutil::useMariaDb())
                return false;
            maria = testutil::MariaDbClient::fromEnv();
            prefix = QStringLiteral("hxrec_%1_%2_").arg(testutil::runTag()).arg(++counter);
            init::dbNames.itemsbase = prefix + "items";
            init::dbNames.userbase = prefix + "users";
            init::dbNames.locbase = prefix + "loc";
            serverDatabases = QStringList{init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase};
            for (const QString &db : serverDatabases)
                maria.run(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(db), nullptr, {"-r"});
        } else {
            datastore::dbconn.server = 0;
            init::dbNames.itemsbase = QStringLiteral("halvxitems");
            init::dbNames.userbase = QStringLiteral("halvxusers");
            init::dbNames.locbase = QStringLiteral("halvxloc");
            for (const QString &db : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase})
                databaseutils::createnewdb(db);
        }
        databaseutils::dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
        databaseutils::dbcreatetablesB(init::dbNames.userbase, QStringLiteral("users"));
        databaseutils::dbcreatetablesB(init::dbNames.locbase, QStringLiteral("locations"));
        return true;
    }

    void SetUp() override
    {
        mainwin::destroyInstance();
        mainwin::application().install(nullptr);
        init::prefsdictionary.Clear();
        datastore::resetDatastoreState();
        resetRecordLinks();
        testutil::onQuit([](int) {});
        init::mainscreen = 0;
        testutil::defaultDataTitles();
        datastore::startingup = false;
        bundled.set(bundledSupport());
        // The page panel as the window's layout makes it: 13 pages.
        kinds::PagePanel *pages = mainwin::instance().TabPanel1();
        if (pages->panelCount() < 13)
            pages->setPanelCount(13);
        pages->setValue(0);
    }

    void TearDown() override
    {
        testutil::editorLayout().records.dataSet.reset();
        testutil::editorLayout().records.globd.reset();
        mainwin::destroyInstance();
        resetRecordLinks();
        datastore::resetDatastoreState();
        testutil::onQuit(nullptr);
        init::prefsdictionary.Clear();
        for (const QString &db : serverDatabases)
            maria.run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db), nullptr, {"-r"});
        datastore::dbconn.server = 0;
    }

    // The bundled copy of the support folder as the build assembles it.
    static QString bundledSupport()
    {
        return testutil::env("HX_BINARY_DIR") + QStringLiteral("/share/HalvexPro/support");
    }

    // The database (logical name) of a table word.
    static QString baseOf(const QString &table)
    {
        return table == QLatin1String("items") ? init::dbNames.itemsbase
               : table == QLatin1String("users") ? init::dbNames.userbase
                                                 : init::dbNames.locbase;
    }

    // Runs SQL on a logical database with the backend's own client
    // (sqlite3 or mariadb): the rows, "|"-separated, one a line.
    QString sql(const QString &base, const QString &statement) const
    {
        if (backend == Backend::Local)
            return testutil::sqlite3(support.file(base + QStringLiteral(".hdb")), statement).trimmed();
        // The client writes a NULL as "NULL"; the SQLite tool writes nothing.
        QStringList lines = maria.run(statement, nullptr, {"-r", "-D", base}).split(QLatin1Char('\n'));
        for (QString &line : lines) {
            QStringList cells = line.split(QLatin1Char('\t'));
            for (QString &c : cells)
                if (c == QLatin1String("NULL"))
                    c.clear();
            line = cells.join(QLatin1Char('|'));
        }
        return lines.join(QLatin1Char('\n'));
    }
    QString sqlOn(const QString &table, const QString &statement) const { return sql(baseOf(table), statement); }
    // One column of the stored row of `table` whose id (field 0) is `id`.
    QString column(const QString &table, const QString &col, const QString &id) const
    {
        const QString idcol = col.left(col.indexOf(QLatin1String("field")) + 5) + QLatin1Char('0');
        QString quoted = id;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        return sqlOn(table, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'").arg(col, table, idcol, quoted));
    }
    int rows(const QString &table) const { return sqlOn(table, "SELECT COUNT(*) FROM " + table).toInt(); }

    static mainwin::main &w() { return mainwin::instance(); }
    // Today as the record fields show a date.
    static QString today() { return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat); }

    // Stores a row with the given columns (name -> value), the values bound
    // exactly as given, through the program's database layer.
    void putRow(const QString &table, const QList<QPair<QString, QString>> &columns)
    {
        QStringList names, marks;
        QVariantList values;
        for (const auto &c : columns) {
            names << c.first;
            marks << QStringLiteral("?");
            values << QVariant(c.second.isNull() ? QString(QLatin1String("")) : c.second);
        }
        const auto db = databaseutils::dbopen(baseOf(table));
        ASSERT_TRUE(db);
        ASSERT_TRUE(databaseutils::datasqlexecute(
            db,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values));
        databaseutils::dbclose(db);
    }

    QStringList messages() const { return rec.ui.messages(); }

    // The automatic id settings as the preferences load them: the
    // preferences and the data layer's id parts of the kind.
    static void idSettings(const QString &counter, const QString &prefix, const QString &body, const QString &suffix)
    {
        init::prefsdictionary.setValue(counter + QStringLiteral("prefix"), prefix);
        init::prefsdictionary.setValue(counter + QStringLiteral("serialstart"), body);
        init::prefsdictionary.setValue(counter + QStringLiteral("suffix"), suffix);
        QString *parts[3];
        if (counter == QLatin1String("item"))
            parts[0] = &datastore::nextIds.item.prefix, parts[1] = &datastore::nextIds.item.body,
            parts[2] = &datastore::nextIds.item.suffix;
        else if (counter == QLatin1String("user"))
            parts[0] = &datastore::nextIds.user.prefix, parts[1] = &datastore::nextIds.user.body,
            parts[2] = &datastore::nextIds.user.suffix;
        else
            parts[0] = &datastore::nextIds.loc.prefix, parts[1] = &datastore::nextIds.loc.body,
            parts[2] = &datastore::nextIds.loc.suffix;
        *parts[0] = prefix;
        *parts[1] = body;
        *parts[2] = suffix;
    }

    Backend backend = Backend::Local;
    testutil::MariaDbClient maria;
    QString prefix;
    QStringList serverDatabases;
    // The bundled copy is the project's own.
    testutil::BundleAt bundled;
    static inline int counter = 0;
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
};

class RecordLayerOnBackends : public RecordLayerTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override
    {
        RecordLayerTest::SetUp();
        if (!useBackend(GetParam()))
            HX_MISSING("no MariaDB server");
        setUpOnBackend();
    }
    // What a group of tests adds once the backend's databases are there.
    virtual void setUpOnBackend() {}
};

} // namespace recordtest
