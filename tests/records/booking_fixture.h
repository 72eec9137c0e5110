#pragma once
// A fresh set of the four logical databases (items, users, locations, log)
// with the program's own schema, on local SQLite files, on the live
// MariaDB server or on that server through its ODBC driver, the preferences at their defaults and a fixed booking
// clock; and the booking page: either a booking request built as the page
// builds it (the booking engine's own tests, without a main window) or the
// page's fields on a headless main window.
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
#include "records/booking.h"
#include "records/bookingtables.h"
#include "records/bookingforms.h"
#include "state/exceptions.h"
#include "records/datastore.h"
#include "records/datastorelinks.h"
#include "records/recordscreen.h"
#include "records/fines.h"
#include "records/lookuputil.h"
#include "records/userlookup.h"
#include "pages/booking/bookingrun.h"
#include "support/qtprint.h"
#include "support/mariadb.h"
#include "support/testutil.h"
#include "uicommon/Canvas.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <ostream>

namespace bookingtest {

namespace du = databaseutils;

inline const QDateTime kNow(QDate(2026, 3, 10), QTime(15, 0, 0));

class Databases : public ::testing::Test {
protected:
    // server 0: SQLite files in the test's support folder; 1: the live
    // MariaDB server (the test skips without one); 2: a database of that
    // server through its ODBC driver.
    void setUpDatabases(int server, bool withWindow = true)
    {
        m_window = withWindow;
        req = {};
        // Each case starts as a fresh program does: no find left in force,
        // no current record, no picture from the case before, and no record
        // shown on a page (the main window lives on from case to case; what
        // it last showed is not in this case's new files).
        datastore::resetDatastoreState();
        datastore::resetScreenState();
        // The passwords a test's preferences save (the supervisor's, a
        // level's) go to credential store items of the test's own: the
        // store outlives the test and its program, and a password an earlier
        // one saved would otherwise be asked for here.
        static int secrets = 0;
        const QString tag =
            QStringLiteral(" bookingtest %1-%2").arg(testutil::runTag()).arg(++secrets);
        init::prefssecretservice = QStringLiteral("HalvexPro Preferences") + tag;
        init::dblogonservice = QStringLiteral("HalvexPro Database Logon") + tag;
        datastore::dbconn.server = server;
        if (server == 1) {
            if (!testutil::useMariaDb())
                HX_MISSING("no MariaDB server");
            prefix = QStringLiteral("hxbook_%1_%2_").arg(testutil::runTag()).arg(++counter);
        } else if (server == 2) {
            // One database of the server holds every table, as an ODBC
            // source does.
            odbcBase = QStringLiteral("hxbook_%1_%2_odbc").arg(testutil::runTag()).arg(++counter);
            bool made = false;
            mysql(QStringLiteral("CREATE DATABASE `%1`").arg(odbcBase), &made);
            if (!made || !testutil::useMariaDbThroughOdbc(odbcBase))
                HX_MISSING("no MariaDB server reached through its ODBC driver");
        }
        init::dbNames.itemsbase = prefix + "halvxitems";
        init::dbNames.userbase = prefix + "halvxusers";
        init::dbNames.locbase = prefix + "halvxloc";
        init::dbNames.logbase = prefix + "halvxlog";
        datastore::startingup = true;
        bookingdb::createTables();
        datastore::startingup = false;
        ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

        init::setDefaultPrefs();
        setPref("bookingmode", 0);
        setPref("initialbooking", "OUT");
        setPref("processname", "Done");
        setPref("duedatequantity", "Do not evaluate");
        setPref("multiitem", false);
        setPref("confirmbooking", false);
        setPref("limititems", 0);
        setPref("createitems", false);
        setPref("dispnumpre", "T");
        setPref("dispnumbody", "7");
        init::data1title = "item";
        init::data2title = "user";
        testutil::setClock([] { return kNow; });
        datastore::remindermail().install(nullptr);
        if (!m_window) {
            // No main window: the engine must not reach for one (the
            // record layer's stand-in throws when asked for it).
            datastore::recordscreen().install(nullptr);
            return;
        }
        datastore::recordscreen().install(&mainwin::recordScreen());
        mainwin::main &w = mainwin::instance();
        w.imposcre = 0;
        w.dispctrl = mainwin::main::PlainBooking;
        w.extramode.clear();
        for (auto *f : {w.itemid(), w.userid(), w.dueback(), w.BookQuantity()})
            f->clear();
        w.copycat(0)->clear();
        w.bookquancan()->hide();
    }
    void TearDown() override
    {
        testutil::setClock({});
        datastore::remindermail().install(nullptr);
        if (datastore::dbconn.server == 1 && !prefix.isEmpty()) {
            for (const QString &db : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase, init::dbNames.logbase})
                mysql(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
        }
        if (!odbcBase.isEmpty()) {
            du::closeSharedConnections();
            mysql(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(odbcBase));
            odbcBase.clear();
        }
        datastore::dbconn.server = 0;
    }

    static mainwin::main &w() { return mainwin::instance(); }
    static void setPref(const char *key, const QVariant &v) { init::prefsdictionary.setValue(QLatin1String(key), v); }

    // Runs a statement on a logical database; true when it went through.
    bool exec(const QString &base, const QString &sql, const QVariantList &values = {})
    {
        return bookingdb::exec(base, sql, values);
    }
    // The rows of a select, each row's columns joined by "|".
    QStringList rows(const QString &base, const QString &sql, const QVariantList &values = {})
    {
        return bookingdb::rows(base, sql, values, QStringLiteral("NULL"));
    }
    QString value(const QString &base, const QString &sql, const QVariantList &values = {})
    {
        const QStringList r = rows(base, sql, values);
        return r.isEmpty() ? QStringLiteral("<none>") : r.first();
    }
    int count(const QString &base, const QString &table)
    {
        return value(base, QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }
    // The row counts of every booking table and of the items, and the items'
    // loan columns: a refused booking leaves all of it as it was.
    QString snapshot()
    {
        QStringList s;
        for (const char *t : {"log", "curlist", "reservelist", "quotes"})
            s << QString::number(count(init::dbNames.logbase, t));
        s << rows(init::dbNames.itemsbase,
                  "SELECT itemfield0, itemfield7, itemfield9, itemfield12, itemfield29, itemfield30 FROM items "
                  "ORDER BY itemfield0");
        return s.join('\n');
    }

    void addItem(const QString &id, const QString &status = "IN", const QString &stock = "1",
                 const QString &holder = "", const QString &name = "")
    {
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield12, itemfield29, "
                         "itemfield36) VALUES (?, ?, ?, ?, ?, '')",
                         {id, name.isEmpty() ? QStringLiteral("Name of ") + id : name, status, holder, stock}));
    }
    void addUser(const QString &id, const QString &first = "Ann", const QString &sur = "Lee",
                 const QString &mail = "")
    {
        ASSERT_TRUE(exec(init::dbNames.userbase,
                         "INSERT INTO users (userfield0, userfield1, userfield2, userfield3, userfield4, "
                         "userfield5, userfield19) VALUES (?, 'Ms', ?, ?, 'Dept', 'Room', ?)",
                         {id, first, sur, mail}));
    }
    // Users "P0", "P1" … in one transaction: lists long enough to take a
    // while to fill.
    void addManyUsers(int n)
    {
        databaseutils::DbHandle db = databaseutils::dbopen(init::dbNames.userbase);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->BeginTransaction());
        for (int i = 0; i < n; ++i)
            db->SQLExecute(QStringLiteral("insert into users (userfield0, userfield1) values (?, ?)"),
                           {QStringLiteral("P%1").arg(i), QStringLiteral("Person %1").arg(i)});
        ASSERT_TRUE(db->Commit());
    }
    void addLoan(const QString &item, const QString &user, int units, const QString &due = "2026-03-01",
                 const QString &first = "Ann", const QString &sur = "Lee")
    {
        ASSERT_TRUE(exec(init::dbNames.logbase,
                         "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, "
                         "dispnum, serial, usernamef) VALUES ('2026-03-01', '10:00', ?, ?, ?, ?, 'OUT', ?, "
                         "'T1', '', ?)",
                         {due, item, user, first, units, sur}));
    }
    void addReservation(const QString &item, const QString &user, const QString &name = "Bob")
    {
        ASSERT_TRUE(exec(init::dbNames.logbase,
                         "INSERT INTO reservelist (date, time, seconds, itemid, userid, username, status, "
                         "dispnum, units, rextras) VALUES ('2026-03-01', '10:00', '0', ?, ?, ?, 'Res', '0', 1, '')",
                         {item, user, name}));
    }
    // The booking page set for a user and an item (the user look-up done):
    // the request, or the window's fields.
    void page(const QString &user, const QString &item)
    {
        if (!m_window) {
            req.userid = user;
            req.itemid = item;
            // What the page's look-up shows; a case that broke the users
            // table checks the booking's own answer, so nothing is shown.
            userlookup::UserRecord found;
            try {
                found = userlookup::find(user);
            } catch (const RuntimeException &) {
            }
            req.username = found.name;
            req.usercomment = found.comment;
            return;
        }
        mainwin::main &w = mainwin::instance();
        w.userid()->setText(user);
        w.itemid()->setText(item);
        MainMod::lookupuser(0);
    }

    // The booking engine asked as the booking page asks it: the request,
    // the questions to the operator through the UI service; what it hands
    // back is shown as the page shows it (the messages through the UI
    // service, the fields it changes into the request the page would build
    // next).
    class Operator : public datastore::BookingQuestions {
    public:
        bool ask(const QString &question, const QString &title) override
        {
            return datastore::yesnobox(question, title);
        }
    };
    bool shown(const datastore::BookingOutcome &o)
    {
        outcome = o;
        if (o.userid)
            req.userid = *o.userid;
        if (o.itemid)
            req.itemid = *o.itemid;
        if (o.quantity)
            req.quantity = *o.quantity;
        if (o.username)
            req.username = *o.username;
        for (const QString &m : o.messages)
            ui::msgbox(m);
        return o.done;
    }
    bool bookout(int where = 0)
    {
        Operator op;
        datastore::BookingRequest r = req;
        r.where = where;
        return shown(datastore::bookout(r, op));
    }
    bool bookin(int where = 0)
    {
        Operator op;
        datastore::BookingRequest r = req;
        r.where = where;
        return shown(datastore::bookin(r, op));
    }
    bool bookallin(const QString &user)
    {
        Operator op;
        datastore::BookingRequest r = req;
        r.userid = user;
        return shown(datastore::bookallin(r, op));
    }

    QString mysql(const QString &sql, bool *ok = nullptr)
    {
        return testutil::MariaDbClient::fromEnv().run(sql, ok);
    }

    // The first booking of the stock: user U1 books item I1 out until 17
    // March at 2.50 with the given discount and tax, without a message.
    void firstBookOut(const QString &discount, const QString &tax)
    {
        addUser("U1");
        addItem("I1", "IN", "1");
        page("U1", "I1");
        req.dueback = "2026-03-17";
        req.price = "2.50";
        req.discount = discount;
        req.tax = tax;
        ASSERT_TRUE(bookout());
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    }

    QStringList messages() const { return rec.ui.messages(); }

    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    // The booking the page asks for next, and what the last one handed back.
    datastore::BookingRequest req;
    datastore::BookingOutcome outcome;
    bool m_window = true;
    QString odbcBase;  // server 2: the server's database the source names
    QString prefix;
    static inline int counter = 0;
};

// The same tests on SQLite files (0) and on the live MariaDB server (1).
class DatabasesOnServers : public Databases, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        setUpDatabases(GetParam(), withWindow());
        if (!IsSkipped() && !HasFatalFailure())
            setUpOnServer();
    }
    // What a group of tests adds once its databases are there.
    virtual void setUpOnServer() {}
    // The group's tests run on the headless main window's booking page.
    virtual bool withWindow() const { return true; }
};

} // namespace bookingtest
