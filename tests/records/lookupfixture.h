#pragma once
// Shared by the booking-page tests: a fresh support folder holding the four
// local databases (real SQLite files with every table), the default
// preferences, recorded message boxes and questions, a fixed booking clock
// and a fresh main window.
#include <gtest/gtest.h>

#include "state/dictionary.h"
#include "state/clock.h"
#include "support/testclock.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "prefs/prefs.h"
#include "records/bookingforms.h"
#include "records/datastore.h"
#include "records/deposit.h"
#include "records/lookuputil.h"
#include "startpages/depositpage.h"
#include "support/datatitles.h"
#include "support/cleanstate.h"
#include "support/qtprint.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <ostream>

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainwin::destroyInstance();
        // A database file that cannot be opened ends the program; here the
        // code is only noted.
        testutil::onQuit([this](int code) { quits << code; });
        datastore::dbconn.server = 0;
        datastore::dbconn.datalocation = support.path() + QLatin1Char('/');
        testutil::defaultDatabaseNames();
        testutil::defaultDataTitles();
        init::prefsdictionary.Clear();
        init::setDefaultPrefs();
        init::generaldefaults();
        datastore::resetDatastoreState();
        datastore::recordscreen().install(&mainwin::recordScreen());
        testutil::setClock([this] { return now; });
        namespace du = databaseutils;
        const QList<QPair<QString, QStringList>> dbs{
            {init::dbNames.itemsbase, {"items"}},
            {init::dbNames.userbase, {"users"}},
            {init::dbNames.locbase, {"locations"}},
            {init::dbNames.logbase, {"log", "curlist", "loclist", "complist", "reservelist", "depositlist"}}};
        for (const auto &d : dbs) {
            du::createnewdb(d.first);
            for (const QString &t : d.second)
                du::dbcreatetablesB(d.first, t);
        }
        rec.ui.clear();
    }

    void TearDown() override
    {
        testutil::setClock({});
        mainwin::destroyInstance();
        init::prefsdictionary.Clear();
        testutil::onQuit(nullptr);
    }

    // Preferences over the defaults, key and value.
    static void setPrefs(std::initializer_list<std::pair<const char *, QVariant>> prefs)
    {
        for (const auto &[key, value] : prefs)
            init::prefsdictionary.setValue(QLatin1String(key), value);
    }

    QString file(const QString &db) const { return support.file(db + QStringLiteral(".hdb")); }
    QString sql(const QString &db, const QString &statement) { return testutil::sqlite3(file(db), statement); }

    // Runs one statement with bound values on a logical database.
    void exec(const QString &db, const QString &statement, const QVariantList &values = {})
    {
        auto h = databaseutils::dbopen(db);
        ASSERT_TRUE(h);
        ASSERT_TRUE(databaseutils::datasqlexecute(h, statement, values)) << statement.toStdString();
        databaseutils::dbclose(h);
    }

    // A row of `table` on `db` with its id in field 0 and the given fields
    // (number -> text); the rest empty.
    void addRow(const QString &db, const QString &table, const QString &field, const QString &id,
                const QMap<int, QString> &fields)
    {
        QStringList cols{field + QLatin1Char('0')};
        QVariantList vals{id};
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            cols << field + QString::number(it.key());
            vals << it.value();
        }
        exec(db,
             QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(table, cols.join(QLatin1Char(',')),
                      QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))),
             vals);
    }
    void addItem(const QString &id, const QMap<int, QString> &fields = {})
    {
        addRow(init::dbNames.itemsbase, QStringLiteral("items"), QStringLiteral("itemfield"), id, fields);
    }
    void addUser(const QString &id, const QMap<int, QString> &fields = {})
    {
        addRow(init::dbNames.userbase, QStringLiteral("users"), QStringLiteral("userfield"), id, fields);
    }

    void addLocation(const QString &id, const QString &f1, const QString &f2)
    {
        exec(init::dbNames.locbase, QStringLiteral("insert into locations (locfield0, locfield1, locfield2) values (?, ?, ?)"),
             {id, f1, f2});
    }

    // The cells of a list row, columns 0 to n - 1.
    static QStringList row(kinds::Listbox *list, int r, int n = 7)
    {
        QStringList cells;
        for (int c = 0; c < n; ++c)
            cells << list->Cell(r, c);
        return cells;
    }
    static QStringList headings(kinds::Listbox *list, int n)
    {
        QStringList h;
        for (int c = 0; c < n; ++c) {
            const QTableWidgetItem *it = list->horizontalHeaderItem(c);
            h << (it ? it->text() : QString());
        }
        return h;
    }

    mainwin::main &w() { return mainwin::instance(); }

    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    // Wednesday 2026-03-04 10:30.
    QDateTime now{QDate(2026, 3, 4), QTime(10, 30)};
    // The page resets an outcome asked for, counted by the tests that show
    // outcomes themselves.
    int resets = 0;
    QList<int> quits;
};

// The deposit account of user U1, its amounts written in the C locale.
class DepositTest : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        QLocale::setDefault(QLocale::c());
        addUser(QStringLiteral("U1"));
    }
};
