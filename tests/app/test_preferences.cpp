// The main window's preferences commands after a real start: the settings
// steps, the caption and default-list modes, the restoring of a default
// list from the personality, and text that names no command.
#include "appfixture.h"

#include "app/menucommands.h"
#include "app/partlinks.h"
#include "records/numbering.h"
#include "layoutwin/librarywindows.h"
#include "mainwindow/kinds.h"
#include "settings/settingswindow.h"
#include "uicommon/uicommon.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"
#include "uicommon/Tabbar.h"
#include "uicommon/commondialogs.h"

#include <QDir>
#include <QLineEdit>
#include <QAbstractScrollArea>
#include <QTextEdit>
#include <QPointer>
#include <QTest>
#include "pages/editor/editorpage.h"
#include "support/editorlayout.h"

using namespace apptest;

namespace {

class Preferences : public AppTest {
protected:
    void TearDown() override
    {
        wiring::uninstallAll();
        commondialogs::uninstall();
        AppTest::TearDown();
    }
    static void run(const QString &command) { app::menuparts()->dopreferences(command); }
    // A start on the database settings with the menu commands main() binds,
    // the main window shown and active as the user meets it.
    mainwin::main &startShown()
    {
        prepareDatabaseSettings();
        app::installMenuCommands();
        runOpenEvent();
        EXPECT_TRUE(quitCodes.isEmpty());
        mainwin::main &w = mainwin::instance();
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 2000));
        init::initialsetup = 0;
        return w;
    }
};

TEST_F(Preferences, EachRowDoesItsOwnThing)
{
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    mainwin::main &w = mainwin::instance();

    struct Step {
        const char *command;
        const char *event;
    } steps[] = {{"general preferences", "settings 0"}, {"Settings", "settings 0"}, {"Database Settings", "settings 7"}};
    for (const Step &s : steps) {
        events.clear();
        datastore::dbsctrl = 0;
        run(s.command);
        EXPECT_EQ(events, QStringList{s.event}) << s.command;
    }
    EXPECT_EQ(datastore::dbsctrl, 2);

    events.clear();
    run("Set Item Popup Lists");
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(w.itemlabels()->isHidden());
    EXPECT_EQ(w.TabPanel1()->value(), 4);
    EXPECT_EQ(w.ControlByName("Toplabel")->property("Text").toString(), "Set Item Field Names");

    run("set default user list");
    EXPECT_EQ(app::defaultListKind(), app::DefaultList::Users);
    EXPECT_FALSE(w.listlabels()->isHidden());
    EXPECT_FALSE(w.Box4(7)->isHidden());
    EXPECT_EQ(w.Box4(7)->text(), "Set User List");
    EXPECT_EQ(w.TabPanel1()->value(), 3);
    EXPECT_FALSE(openLabel::isOpen());

    run("Set Default Item List");
    EXPECT_EQ(app::defaultListKind(), app::DefaultList::Items);
    EXPECT_EQ(w.Box4(7)->text(), "Set Item List");
    ASSERT_TRUE(openLabel::isOpen());
    EXPECT_TRUE(openLabel::instance(testutil::editorLayout(), editorpage::pageOpens())->isHidden());
    EXPECT_EQ(openLabel::instance(testutil::editorLayout(), editorpage::pageOpens())->windowTitle(), "Select new default item list");
    EXPECT_EQ(w.ScreenText(9)->text(), "Items Currently With This User");
    EXPECT_EQ(w.ScreenText(15)->text(), "Current Users For This Item");

    // Rows 11 to 17 restore from the personality; text naming no row does nothing.
    const QString target = support("LabelTemplates/User List");
    const QString source = support("Personalities/Default/English/DefaultLists/User List");
    ASSERT_TRUE(QFileInfo(source).isFile());
    ASSERT_TRUE(testutil::writeFile(target, "<Label=changed>\n"));
    events.clear();
    run("Reset Default User List");
    EXPECT_EQ(testutil::readFile(target), testutil::readFile(source));
    run("Set Nothing At All");
    run("");
    EXPECT_TRUE(events.isEmpty());
    openLabel::instance(testutil::editorLayout(), editorpage::pageOpens())->close();
}

// The settings window's list menu, as start-up wires it: the press offers the
// rows in the kind words, a choice keeps what the window holds, closes it and
// puts the main window into the mode the row names.
TEST_F(Preferences, TheSettingsListMenuHandsItsRowToTheMainWindow)
{
    // The save writes the numbering rows: the databases are there.
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    mainwin::main &w = mainwin::instance();
    settingsui::settings *s = settingsui::settings::showStep(0, &w, &app::settingsWindows());
    ASSERT_NE(s, nullptr);
    QPointer<settingsui::settings> window = s;
    auto *company = qobject_cast<QLineEdit *>(s->control(QStringLiteral("CompanyInfo"), 0));
    ASSERT_NE(company, nullptr);
    company->setText(QStringLiteral("Acme Hire"));
    company->setModified(true);
    init::initialsetup = 0;

    QStringList offered;
    uicommon::ScopedMenuChooser chooser([&](QMenu *menu, const QPoint &) -> QAction * {
        QAction *pick = nullptr;
        for (QAction *a : menu->actions()) {
            offered << uicommon::menuRowText(a);
            if (uicommon::menuRowText(a) == QLatin1String("Set Default User List"))
                pick = a;
        }
        return pick;
    });
    QTest::mousePress(s->sectionBtn(9), Qt::LeftButton);

    EXPECT_EQ(offered, (QStringList{"Set Default Item List", "Set Default Location List", "Set Default User List",
                                    "Reset Default Item List", "Reset Default Location List",
                                    "Reset Default User List", "Reset Default Overdue List", "Reset User Field Names",
                                    "Reset Item Field Names", "Reset Location Field Names"}));
    EXPECT_FALSE(settingsui::settings::isOpen());
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("companyinfo(0)"), QString()).toString(), "Acme Hire");
    EXPECT_EQ(init::initialsetup, -1);
    EXPECT_EQ(app::defaultListKind(), app::DefaultList::Users);
    EXPECT_FALSE(w.listlabels()->isHidden());
    EXPECT_EQ(w.Box4(7)->text(), "Set User List");
    EXPECT_EQ(w.TabPanel1()->value(), 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// "Reset Default Item List" from the settings window's list menu, with the
// list's file held by a folder of that name (which even root cannot write
// over): the user is told the list was not restored, naming the file, once;
// the failure used to go to the log only, the menu closing as if done.
TEST_F(Preferences, AListThatCannotBeRestoredIsSaid)
{
    mainwin::main &w = startShown();
    ASSERT_FALSE(HasFailure());
    const QString target = support("LabelTemplates/Item List");
    ASSERT_TRUE(QFileInfo(support("Personalities/Default/English/DefaultLists/Item List")).isFile());
    ASSERT_TRUE(QFile::remove(target) || !QFileInfo::exists(target));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(testutil::writeFile(target + QStringLiteral("/in the way"), "x"));

    settingsui::settings *s = settingsui::settings::showStep(0, &w, &app::settingsWindows());
    ASSERT_NE(s, nullptr);
    rec.ui.clear();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Reset Default Item List")));
        QTest::mousePress(s->sectionBtn(9), Qt::LeftButton);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(rec.ui.lastMessage().startsWith(QStringLiteral("The list layout \"Item List\" could not be restored: ")))
        << rec.ui.lastMessage().toStdString();
    EXPECT_TRUE(rec.ui.lastMessage().contains(QDir::toNativeSeparators(target))) << rec.ui.lastMessage().toStdString();
    EXPECT_TRUE(QFileInfo(target).isDir());
}

// Lets the event loop run until the condition holds (two seconds at most).
void settle(const std::function<bool()> &done) { (void)QTest::qWaitFor(done, 2000); }

// A prefix typed on the settings window's serial-number page, then new items
// and users made with the menu keys: each new record takes the next number,
// none is refused as a duplicate.
TEST_F(Preferences, NewRecordsAfterAPrefixTakeTheNextNumberEachTime)
{
    mainwin::main &w = startShown();
    ASSERT_FALSE(HasFailure());

    settingsui::settings *s = settingsui::settings::showStep(0, &w, &app::settingsWindows());
    ASSERT_NE(s, nullptr);
    QTest::mouseClick(s->sectionBtn(4), Qt::LeftButton);
    for (const char *name : {"itemprefix", "userprefix"}) {
        auto *field = qobject_cast<QLineEdit *>(s->control(QLatin1String(name)));
        ASSERT_NE(field, nullptr) << name;
        field->setFocus();
        QTest::keyClicks(field, QLatin1String(name) == QLatin1String("itemprefix") ? "IT-" : "U-");
    }
    QTest::mouseClick(s->Box2(1), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settingsui::settings::isOpen()) << rec.ui.messages().join("\n").toStdString();
    const QString items = support(init::dbNames.itemsbase + QStringLiteral(".hdb"));
    const QString users = support(init::dbNames.userbase + QStringLiteral(".hdb"));
    EXPECT_EQ(testutil::sqlite3(items, "SELECT itemfield1, itemfield2, itemfield3 FROM items WHERE itemfield0 = '*****'")
                  .trimmed(),
              "6|000001|IT-");
    rec.ui.clear();
    // The sheet gone, the main window is the one the keys go to.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 2000));

    struct Kind {
        Qt::KeyboardModifiers newKeys;
        QWidget *name;
    };
    for (const Kind &k : {Kind{Qt::ControlModifier, w.Itemfield(1)},
                          Kind{Qt::ControlModifier | Qt::AltModifier, w.Userfield(1)}}) {
        for (const char *name : {"First", "Second"}) {
            QTest::keyClick(&w, Qt::Key_N, k.newKeys);
            // The menu's command runs from the event loop.
            settle([&] { return w.TabPanel1()->value() != 0; });
            ASSERT_EQ(w.TabPanel1()->value(), k.name == w.Itemfield(1) ? 4 : 5) << name;
            // The offscreen window system can drop its focus window while
            // the new record is made (its late word on the settings sheet
            // gone); a user's window keeps it, so it is asked back for the
            // next menu key.
            if (!w.isActiveWindow()) {
                w.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 2000)) << name;
            }
            k.name->setFocus();
            QTest::keyClicks(k.name, QLatin1String(name));
            QTest::keyClick(&w, Qt::Key_M, Qt::ControlModifier);
            settle([&] { return w.TabPanel1()->value() == 0; });
            ASSERT_EQ(w.TabPanel1()->value(), 0) << name << rec.ui.messages().join("\n").toStdString();
        }
    }
    // The Control key let go of, for whatever runs after.
    QTest::keyRelease(&w, Qt::Key_Control);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(testutil::sqlite3(items, "SELECT itemfield0, itemfield1 FROM items WHERE itemfield0 <> '*****' "
                                       "ORDER BY itemfield0")
                  .trimmed(),
              "IT-000001|First\nIT-000002|Second");
    EXPECT_EQ(testutil::sqlite3(users, "SELECT userfield0, userfield1 FROM users WHERE userfield0 <> '*****' "
                                       "ORDER BY userfield0")
                  .trimmed(),
              "U-000001|First\nU-000002|Second");
    EXPECT_EQ(testutil::sqlite3(items, "SELECT itemfield2 FROM items WHERE itemfield0 = '*****'").trimmed(), "000003");
}

// The width made smaller on the serial-number page, the running numbers
// typed and each field left with Tab, then OK: leaving a field pads it to
// the width stored before, so the numbers come to OK longer than the new
// width only by zeros in front. Those are taken off; a number whose own
// digits do not fit is still refused, and nothing is saved.
TEST_F(Preferences, ASmallerWidthTakesTheNumbersTypedWithIt)
{
    mainwin::main &w = startShown();
    ASSERT_FALSE(HasFailure());
    const QString users = support(init::dbNames.userbase + QStringLiteral(".hdb"));
    const QString items = support(init::dbNames.itemsbase + QStringLiteral(".hdb"));
    const auto row = [](const QString &file, const char *kind) {
        return testutil::sqlite3(file, QStringLiteral("SELECT %1field1, %1field2 FROM %1s WHERE %1field0 = '*****'")
                                           .arg(QLatin1String(kind)))
            .trimmed();
    };

    const struct {
        const char *width, *user;
        bool saved;
        const char *userRow, *itemRow;
    } cases[] = {
        {"2", "99", true, "2|99", "2|01"},
        {"3", "123", true, "3|123", "3|001"},
        {"2", "456", false, "3|123", "3|001"},  // "456" does not fit in 2
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("width ") + c.width + ", user " + c.user);
        rec.ui.clear();
        settingsui::settings *s = settingsui::settings::showStep(3, &w, &app::settingsWindows());
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s, 2000));
        QApplication::setActiveWindow(s);
        auto *digits = qobject_cast<QLineEdit *>(s->control(QStringLiteral("serialdigits")));
        auto *user = qobject_cast<QLineEdit *>(s->control(QStringLiteral("userserialstart")));
        ASSERT_TRUE(digits && user);
        digits->setFocus();
        digits->selectAll();
        QTest::keyClicks(digits, QLatin1String(c.width));
        QTest::keyClick(digits, Qt::Key_Tab);
        user->setFocus();
        user->selectAll();
        QTest::keyClicks(user, QLatin1String(c.user));
        QTest::keyClick(user, Qt::Key_Tab);
        ASSERT_FALSE(user->hasFocus());
        QTest::mouseClick(s->Box2(1), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(!settingsui::settings::isOpen(), c.saved) << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(rec.ui.messages().isEmpty(), c.saved) << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(row(users, "user"), QLatin1String(c.userRow));
        EXPECT_EQ(row(items, "item"), QLatin1String(c.itemRow));
        if (settingsui::settings::isOpen())
            delete settingsui::settings::instance();
        if (!c.saved)
            continue;
        // The next new user takes the number in the width saved.
        EXPECT_EQ(datastore::getserialnumber(QStringLiteral("user")), QLatin1String(c.userRow).mid(2));
    }
}

// A running number typed lower than the one stored (numbering started
// again, or a mistake put right) is what OK stores for each kind, on any
// visit: the next new record takes it. The save keeps a stored counter
// ahead of the window's only on the first start, which never read the rows.
// The organisation's bank details and terms are paragraphs: Return typed in
// them starts a new line of the same box (it used to move on to the next
// box, so the bank details' second line landed in the terms), Tab moves on
// from the bank details and is a character of the terms. The lines are
// stored, read back from the file and shown again by a new window.
TEST_F(Preferences, TheBankDetailsAndTermsTakeSeveralLines)
{
    mainwin::main &w = startShown();
    ASSERT_FALSE(HasFailure());
    const auto open = [&] {
        settingsui::settings *s = settingsui::settings::showStep(4, &w, &app::settingsWindows());
        EXPECT_NE(s, nullptr);
        if (!s)
            return s;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(s, 2000));
        QApplication::setActiveWindow(s);
        qobject_cast<Tabbar *>(s->control(QStringLiteral("organisationTabs")))->setSelectedTab(1);
        return s;
    };
    // A click into the box, then keys to whatever has the focus, as the
    // keyboard sends them.
    const auto click = [](QObject *box) {
        auto *widget = qobject_cast<QWidget *>(box);
        ASSERT_NE(widget, nullptr);
        auto *area = qobject_cast<QAbstractScrollArea *>(widget);
        QTest::mouseClick(area ? area->viewport() : widget, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(widget->hasFocus());
    };
    const auto keys = [](const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); };
    const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    const auto shown = [](QObject *box) {
        if (auto *area = qobject_cast<QTextEdit *>(box))
            return area->toPlainText();
        return box ? box->property("Text").toString() : QString();
    };
    settingsui::settings *s = open();
    ASSERT_NE(s, nullptr);
    QObject *bank = s->control(QStringLiteral("CompanyInfo"), 13), *terms = s->control(QStringLiteral("CompanyInfo"), 14);
    click(bank);
    ASSERT_FALSE(HasFailure());
    keys("Bank of Nowhere");
    key(Qt::Key_Return);
    keys("Sort 12-34-56");
    key(Qt::Key_Tab);
    EXPECT_FALSE(qobject_cast<QWidget *>(bank)->hasFocus());
    click(terms);
    ASSERT_FALSE(HasFailure());
    keys("a");
    key(Qt::Key_Tab);
    keys("b");
    key(Qt::Key_Return);
    keys("c");
    EXPECT_EQ(shown(bank), "Bank of Nowhere\nSort 12-34-56");
    EXPECT_EQ(shown(terms), "a\tb\nc");
    rec.ui.clear();
    QTest::mouseClick(s->Box2(1), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settingsui::settings::isOpen()) << rec.ui.messages().join("\n").toStdString();

    init::prefsdictionary.Clear();
    init::loadprefs();
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("companyinfo(13)")), "Bank of Nowhere\rSort 12-34-56");
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("companyinfo(14)")), "a\tb\rc");
    s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(shown(s->control(QStringLiteral("CompanyInfo"), 13)), "Bank of Nowhere\nSort 12-34-56");
    EXPECT_EQ(shown(s->control(QStringLiteral("CompanyInfo"), 14)), "a\tb\nc");
    delete s;
}

TEST_F(Preferences, ALowerNumberTypedOnTheSerialPageIsStored)
{
    mainwin::main &w = startShown();
    ASSERT_FALSE(HasFailure());
    const struct {
        const char *field, *kind, *table, *base;
    } kinds[] = {{"itemserialstart", "item", "items", "itemsbase"},
                 {"userserialstart", "user", "users", "userbase"},
                 {"locserialstart", "loc", "locations", "locbase"}};
    const auto save = [&](const char *number) {
        rec.ui.clear();
        settingsui::settings *s = settingsui::settings::showStep(3, &w, &app::settingsWindows());
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s, 2000));
        QApplication::setActiveWindow(s);
        for (const auto &k : kinds) {
            auto *f = qobject_cast<QLineEdit *>(s->control(QLatin1String(k.field)));
            ASSERT_NE(f, nullptr) << k.field;
            f->setFocus();
            f->selectAll();
            QTest::keyClicks(f, QLatin1String(number));
            QTest::keyClick(f, Qt::Key_Tab);
        }
        QTest::mouseClick(s->Box2(1), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settingsui::settings::isOpen()) << rec.ui.messages().join("\n").toStdString();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    };
    for (const char *number : {"50", "5"}) {
        SCOPED_TRACE(number);
        save(number);
        const QString padded = QStringLiteral("%1").arg(QString::fromLatin1(number), 6, QLatin1Char('0'));
        for (const auto &k : kinds) {
            const QString base = k.base == QLatin1String("itemsbase")  ? init::dbNames.itemsbase
                                 : k.base == QLatin1String("userbase") ? init::dbNames.userbase
                                                                       : init::dbNames.locbase;
            const QString field = QString::fromLatin1(k.table).chopped(1).replace(QLatin1String("location"),
                                                                                   QLatin1String("loc"));
            EXPECT_EQ(testutil::sqlite3(support(base + QStringLiteral(".hdb")),
                                        QStringLiteral("SELECT %1field2 FROM %2 WHERE %1field0 = '*****'")
                                            .arg(field, QLatin1String(k.table)))
                          .trimmed(),
                      padded)
                << k.kind;
            EXPECT_EQ(init::prefsdictionary.Text(QLatin1String(k.field)), padded) << k.kind;
            EXPECT_EQ(datastore::getserialnumber(QLatin1String(k.kind)), padded) << k.kind;
        }
    }
}

// Another station on the same database moves the counters on while this
// one runs. The serial-number page then shows the next numbers the
// database holds, and OK with nothing typed leaves them there: it does not
// put this station's older numbers back over the shared rows, which would
// have every station offered ids already given.
TEST_F(Preferences, TheSerialPageShowsAndKeepsTheCountersAnotherStationMovedOn)
{
    mainwin::main &w = startShown();
    ASSERT_FALSE(HasFailure());
    const struct {
        const char *field, *kind, *table;
        QString file;
    } kinds[] = {{"itemserialstart", "item", "items", support(init::dbNames.itemsbase + QStringLiteral(".hdb"))},
                 {"userserialstart", "user", "users", support(init::dbNames.userbase + QStringLiteral(".hdb"))},
                 {"locserialstart", "loc", "locations", support(init::dbNames.locbase + QStringLiteral(".hdb"))}};
    const auto counter = [](const QString &file, const char *kind, const char *table) {
        return testutil::sqlite3(file, QStringLiteral("SELECT %1field2 FROM %2 WHERE %1field0 = '*****'")
                                           .arg(QLatin1String(kind), QLatin1String(table)))
            .trimmed();
    };
    const auto open = [&] {
        settingsui::settings *s = settingsui::settings::showStep(3, &w, &app::settingsWindows());
        EXPECT_NE(s, nullptr);
        if (s)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(s, 2000));
        return s;
    };
    const auto ok = [&](settingsui::settings *s) {
        QTest::mouseClick(s->Box2(1), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(settingsui::settings::isOpen()) << rec.ui.messages().join("\n").toStdString();
    };
    // This station's settings saved once: the rows hold its numbers.
    settingsui::settings *s = open();
    ASSERT_NE(s, nullptr);
    ok(s);
    for (const auto &k : kinds)
        ASSERT_EQ(counter(k.file, k.kind, k.table), "000001") << k.kind;

    // The other station, on a connection of its own.
    for (const auto &k : kinds)
        ASSERT_EQ(testutil::sqlite3(k.file, QStringLiteral("UPDATE %2 SET %1field2 = '000042' WHERE %1field0 = '*****'")
                                                .arg(QLatin1String(k.kind), QLatin1String(k.table))),
                  "");

    rec.ui.clear();
    s = open();
    ASSERT_NE(s, nullptr);
    for (const auto &k : kinds) {
        auto *f = qobject_cast<QLineEdit *>(s->control(QLatin1String(k.field)));
        ASSERT_NE(f, nullptr) << k.field;
        EXPECT_EQ(f->text(), "000042") << k.kind;
    }
    ok(s);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    for (const auto &k : kinds) {
        EXPECT_EQ(counter(k.file, k.kind, k.table), "000042") << k.kind;
        EXPECT_EQ(datastore::getserialnumber(QLatin1String(k.kind)), "000042") << k.kind;
    }
}

// "Import Upgrade Databases" from the settings of a running installation,
// then OK: the earlier installation's numbering comes over for each kind,
// so the next new item, user and location take the ids that installation
// would have given next, not one a carried record already uses. Users and
// locations count from the number kept in the preferences (after a restart
// too), items from their row; OK must not write the window's old numbers
// back over either.
TEST_F(Preferences, AnUpgradeImportCarriesTheNextIdsOfEveryKindThroughOK)
{
    mainwin::main &w = startShown();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(QDir(supportPath()).mkpath(QStringLiteral("Exports")));
    const struct {
        const char *kind, *table, *field, *pref;
        QString base;
        const char *records;
        const char *next;
    } kinds[] = {
        {"item", "items", "itemfield", "itemserialstart", init::dbNames.itemsbase,
         "'*****','6','000150','A-','',\r'A-000148','Drill','','','',\r'A-000149','Saw','','','',\r", "A-000150"},
        {"user", "users", "userfield", "userserialstart", init::dbNames.userbase,
         "'*****','6','000043','','',\r'000041','Ann','','','',\r'000042','Bob','','','',\r", "000043"},
        {"loc", "locations", "locfield", "locserialstart", init::dbNames.locbase,
         "'*****','6','000008','','',\r'000007','Shed','','','',\r", "000008"},
    };
    for (const auto &k : kinds) {
        const QByteArray table(k.table), field(k.field);
        QByteArray fields;
        for (int n = 0; n <= 4; ++n)
            fields += field + QByteArray::number(n) + ',';
        ASSERT_TRUE(testutil::writeFile(
            support(QStringLiteral("Exports/") + k.base + QStringLiteral(".TXT")),
            "\rDatabase:" + k.base.toUtf8() + "\r\rTable:" + table + "\rFields:" + fields + "\rRecord Count:" +
                QByteArray::number(QByteArray(k.records).count('\r')) + "\r\r" + k.records + "\rEndTable:" + table +
                "\r"));
    }

    rec.ui.clear();
    settingsui::settings *s = settingsui::settings::showStep(0, &w, &app::settingsWindows());
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s, 2000));
    QTest::mouseClick(s->sectionBtn(1), Qt::LeftButton); // "Default Settings"
    auto *tabs = qobject_cast<Tabbar *>(s->control(QStringLiteral("defaultTabs")));
    ASSERT_NE(tabs, nullptr);
    tabs->setSelectedTab(0); // "Screens"
    ASSERT_TRUE(s->Box2(7)->isVisible());
    QTest::mouseClick(s->Box2(7), Qt::LeftButton); // "Import Upgrade Databases"
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    QTest::mouseClick(s->Box2(1), Qt::LeftButton); // "OK"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settingsui::settings::isOpen()) << rec.ui.messages().join("\n").toStdString();

    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(datastore::getserialnumber(QLatin1String(k.kind)), QLatin1String(k.next));
        // What the preferences file keeps for the next start.
        EXPECT_EQ(init::prefsdictionary.Text(QLatin1String(k.pref)), QLatin1String(k.next).right(6));
        EXPECT_EQ(testutil::sqlite3(support(k.base + QStringLiteral(".hdb")),
                                    QStringLiteral("SELECT %1field2, %1field3 FROM %2 WHERE %1field0 = '*****'")
                                        .arg(QLatin1String(k.field).chopped(5), QLatin1String(k.table)))
                      .trimmed(),
                  QLatin1String(k.next).right(6) + QLatin1Char('|') + QLatin1String(k.next).chopped(6));
    }
}

// A personality with fewer item names, put in use from the settings
// window's Personalities page: the item lines it names take its names, the
// lines it lacks are left without a caption, not with the old personality's.
TEST_F(Preferences, APersonalityWithFewerItemNamesEmptiesTheCaptionsItLacks)
{
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    mainwin::main &w = mainwin::instance();
    ASSERT_EQ(w.Fieldlabel(2)->text(), "Category");
    const QString folder = support("Personalities/Short");
    ASSERT_EQ(testutil::run("cp", {"-r", support("Personalities/Default"), folder}), 0);
    testutil::writeFile(folder + "/English/fieldnames.fil",
                        "<User>\rUser ID\rTitle\r<Item>\rAsset Number\rName\r<Location>\rRoom\r<End>\r");

    settingsui::settings *s = settingsui::settings::showStep(2, &w, &app::settingsWindows());
    ASSERT_NE(s, nullptr);
    uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Short"));
    QTest::mousePress(s->Box2(12), Qt::LeftButton);
    ASSERT_EQ(init::prefsdictionary.Lookup(QStringLiteral("personality"), QString()).toString(), "Short");

    EXPECT_EQ(w.Fieldlabel(0)->text(), "Asset Number");
    EXPECT_EQ(w.Fieldlabel(1)->text(), "Name");
    for (int slot : {2, 3, 8, 119, 120, 125})
        EXPECT_EQ(w.Fieldlabel(slot)->text(), "") << slot;
}

// A layout opened from the layout library, then "Set Default User List" and
// "Set List": that layout is the user list from then on, through the
// settings window's OK and through a restart.
TEST_F(Preferences, ADefaultListChosenOutlivesTheSettingsOkAndARestart)
{
    mainwin::main *w = &startShown();
    const QString list = support("LabelTemplates/User List");
    const QByteArray chosen = testutil::readFile(support("LabelTemplates/Invoice"));
    ASSERT_FALSE(chosen.isEmpty());
    ASSERT_NE(testutil::readFile(list), chosen);
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Open Layouts")));
        QTest::mouseClick(w->mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_TRUE(openLabel::isOpen());
    openLabel *library = openLabel::instance(testutil::editorLayout(), editorpage::pageOpens());
    kinds::Listbox *layouts = library->layoutLst();
    int row = -1;
    for (int i = 0; i < layouts->ListCount(); ++i)
        if (layouts->Cell(i, 0) == "Invoice")
            row = i;
    ASSERT_GE(row, 0);
    QTest::mouseClick(layouts->viewport(), Qt::LeftButton, {},
                      layouts->visualRect(layouts->model()->index(row, 0)).center());
    QTest::mouseClick(library->openBtn(), Qt::LeftButton, {}, library->openBtn()->rect().center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    run("Set Default User List");
    ASSERT_FALSE(w->Box4(7)->isHidden());
    QTest::mouseClick(w->Box4(7), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(testutil::readFile(list), chosen);

    settingsui::settings *s = settingsui::settings::showStep(0, w, &app::settingsWindows());
    ASSERT_NE(s, nullptr);
    QTest::mouseClick(s->Box2(1), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settingsui::settings::isOpen()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(testutil::readFile(list), chosen) << "after OK";

    init::closeapp();
    TearDown();
    SetUp();
    quitCodes.clear();
    w = &startShown();
    EXPECT_EQ(testutil::readFile(list), chosen) << "after a restart";
    // Asked for, the personality's own comes back.
    run("Reset Default User List");
    EXPECT_EQ(testutil::readFile(list), testutil::readFile(support("Personalities/Default/English/DefaultLists/User List")));
}

} // namespace
