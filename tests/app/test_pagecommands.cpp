// The page commands as the program wires them (the menu commands bound, the
// parts linked, the window's handlers installed), on SQLite files read back
// with the sqlite3 tool and on the live MariaDB server read back with its
// client: Save on the details pages, previous and next record, Duplicate,
// the dispatcher's codes, the page change, the record commit, read-only
// mode on every refused route, back after an edit, the user deletion
// refused while the user holds items, and the value-list choice.
#include "records/count.h"
#include "records/booking_fixture.h"
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include "state/clock.h"
#include "records/datastore.h"
#include "wiredpages.h"
#include "menurecorder.h"
#include "startuprecorder.h"
#include "x11driver.h"

#include "app/App.h"
#include "app/menucommands.h"
#include "state/wiring.h"
#include "state/yield.h"
#include "support/heldkeys.h"
#include "support/listlayout.h"
#include "support/painted.h"
#include "support/heldfile.h"
#include "support/loglines.h"
#include "app/navigation.h"
#include "app/partlinks.h"
#include "app/startupparts.h"
#include "app/userlevels.h"
#include "pages/booking/bookingpage.h"
#include "pages/details/detailpages.h"
#include "db/backup.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "db/dbaseconnect.h"
#include "db/startupcheck.h"
#include "layout/labelmodel.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/services.h"
#include "personality/personalitylinks.h"
#include "prefs/prefslinks.h"
#include "personality/personalityfiles.h"
#include "records/commit.h"
#include "records/emailreminder.h"
#include "records/listrun.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/CalBlock.h"
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"
#include "uicommon/commondialogs.h"
#include "uicommon/popmenu.h"
#include "uicommon/uicommon.h"
#include "layoutwin/createlabel.h"
#include "uicommon/smallcontrols.h"
#include "pages/editor/editmode.h"
#include "layoutwin/librarywindows.h"
#include "layoutwin/newlayoutwizard.h"
#include "layout/templates.h"
#include "pickers/listwindow.h"
#include "records/openlayout.h"
#include "pages/editor/editorpage.h"
#include "app/startup.h"
#include "prefs/prefs.h"
#include "app/neighbours.h"
#include "devices/handheld/mobilewindow.h"
#include "records/creditdebit.h"
#include "settings/settingswindow.h"
#include "startpages/importwizard.h"
#include "uicommon/wellcome.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QScreen>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QUrl>
#include <QMimeData>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <QDate>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include <QLocale>
#include "support/editorlayout.h"
#include "support/listlayout.h"

using namespace bookingtest;

namespace {

// The record picker a new item's location is chosen from, which would wait
// for a user: the tests note what it was opened for and close it.
struct PickerRecorder {
    PickerRecorder()
    {
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            pickers::ListWindow *p = pickers::ListWindow::current();
            if (!p || !p->isVisible())
                return;
            opened << QStringLiteral("%1 %2").arg(p->datalist).arg(p->mode);
            p->reject();
        });
        watch.start();
    }
    QTimer watch;
    QStringList opened;
};

// The question box answered at the moment the test chooses: whileAsked
// runs once, as the question numbered `at` (from 0) is put, before it is
// answered: another station's work done while the user reads the question.
struct AnsweredLate : ui::RecordingUi {
    std::function<void()> whileAsked;
    int at = 0;
    ui::Answer question(const QString &text, const QString &title, bool withCancel, QWidget *parent) override
    {
        if (whileAsked && int(questions().size()) == at)
            std::exchange(whileAsked, {})();
        return RecordingUi::question(text, title, withCancel, parent);
    }
};

class PageCommands : public apptest::WiredWindow {
protected:
    PickerRecorder pickerRecorder;
    void SetUp() override
    {
        // The program's wiring, and the window takes the parts' handlers.
        setUpWindow();
        if (IsSkipped() || HasFatalFailure())
            return;
        mainwin::application()->installHandlers(w());
        kinds::PagePanel *panel = w().TabPanel1();
        ASSERT_GE(panel->panelCount(), 13);
        panel->setValue(0);
        init::mainscreen = 0;
        init::userlevel = 0;
        init::data3title = "location";
        setPref("readonly", false);
        // Automatic ids: "I-000100", "U-000100", "L-000100" onwards.
        setPref("serialdigits", "6");
        const QList<std::tuple<const char *, const char *, QString *, QString *, QString *>> ids{
            {"item", "I-", &datastore::nextIds.item.prefix, &datastore::nextIds.item.body, &datastore::nextIds.item.suffix},
            {"user", "U-", &datastore::nextIds.user.prefix, &datastore::nextIds.user.body, &datastore::nextIds.user.suffix},
            {"loc", "L-", &datastore::nextIds.loc.prefix, &datastore::nextIds.loc.body, &datastore::nextIds.loc.suffix}};
        for (const auto &[counter, prefix, p, body, suffix] : ids) {
            setPref((QByteArray(counter) + "prefix").constData(), prefix);
            setPref((QByteArray(counter) + "serialstart").constData(), "000100");
            setPref((QByteArray(counter) + "suffix").constData(), "");
            *p = QLatin1String(prefix);
            *body = QStringLiteral("000100");
            suffix->clear();
        }
        rec.ui.clear();
    }
    void TearDown() override
    {
        init::userlevel = 0;
        apptest::WiredWindow::TearDown();
    }

    // A statement through the server's own client: sqlite3 on the local
    // file, mariadb on the server; through ODBC every table lies in the one
    // database the source names.
    QString cli(const QString &base, const QString &sql)
    {
        if (GetParam() == 0)
            return testutil::sqlite3(support.file(base + ".hdb"), sql).trimmed();
        return mysql("USE `" + (GetParam() == 2 ? odbcBase : base) + "`; " + sql);
    }
    // The shown item's name typed over and its page's "Update" pressed; the
    // name the database then holds.
    QString updateName(const QString &text)
    {
        QLineEdit *name = w().Itemfield(1);
        name->setFocus(Qt::MouseFocusReason);
        name->selectAll();
        QTest::keyClicks(name, text);
        ButtonBox *button = w().Box4(15); // "Update"
        button->setProperty("mIndex", 15);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
        return cli(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'I1'");
    }
    // The rows of a table, the hidden numbering row "*****" not counted.
    int rowsOf(const QString &base, const QString &table)
    {
        const QString id = table == "items" ? "itemfield0" : table == "users" ? "userfield0" : table == "locations" ? "locfield0" : "";
        return cli(base, "SELECT COUNT(*) FROM " + table + (id.isEmpty() ? "" : " WHERE " + id + " <> '*****'")).toInt();
    }
    QString counts()
    {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(rowsOf(init::dbNames.itemsbase, "items"))
            .arg(rowsOf(init::dbNames.userbase, "users"))
            .arg(rowsOf(init::dbNames.locbase, "locations"))
            .arg(rowsOf(init::dbNames.logbase, "curlist"));
    }
    void addLocation(const QString &id, const QString &name)
    {
        ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES (?, ?)", {id, name}));
    }
    void countRecords()
    {
        init::numitems = rowsOf(init::dbNames.itemsbase, "items");
        init::numusers = rowsOf(init::dbNames.userbase, "users");
        init::numlocations = rowsOf(init::dbNames.locbase, "locations");
    }
    static void menu(const char *command) { App::menuCommand(QLatin1String(command)); }
    static int shown() { return w().TabPanel1()->value(); }
    static QString title() { return w().Toplabel()->text(); }
    // A record shown on its details page, as opening it from the list does.
    void show(int page, const QString &id, const QString &table)
    {
        w().TabPanel1()->setValue(page);
        datastore::dbitemgoto(id, table, 0);
    }
};

const QString kReadOnly = QStringLiteral("This database is read only");
// Asked when a command that leaves the page meets a record it could not store.
const QString kGiveUp =
    QStringLiteral("The record on the page could not be stored. Leave the page and lose its changes?");

// ---- Save, previous and next, Duplicate ----------------------------------------

TEST_P(PageCommands, SaveStoresTheEditOfEachDetailsPage)
{
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U1", "Ann");
    addLocation("L1", "Store");
    countRecords();
    struct Page {
        int page;
        const char *id, *table, *column, *idColumn;
        QLineEdit *field;
        QString base;
    };
    const QList<Page> pages{{4, "I1", "items", "itemfield1", "itemfield0", w().Itemfield(1), init::dbNames.itemsbase},
                            {5, "U1", "users", "userfield1", "userfield0", w().Userfield(1), init::dbNames.userbase},
                            {7, "L1", "locations", "locfield1", "locfield0", w().Userfield(76), init::dbNames.locbase}};
    for (const Page &p : pages) {
        SCOPED_TRACE(p.table);
        show(p.page, p.id, p.table);
        p.field->setText("O'Neil \"edited\"");
        w().update = 1;
        menu("saveitem");
        EXPECT_EQ(w().update, 0);
        EXPECT_EQ(cli(p.base, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'").arg(p.column, p.table, p.idColumn, p.id)),
                  "O'Neil \"\"edited\"\"");
        // Nothing pending: a second Save writes nothing.
        cli(p.base, QStringLiteral("UPDATE %1 SET %2 = 'by another station'").arg(p.table, p.column));
        menu("saveitem");
        EXPECT_EQ(cli(p.base, QStringLiteral("SELECT %1 FROM %2").arg(p.column, p.table)), "by another station");
    }
    // The pages' Update buttons, pressed (each button carries its command
    // number, as the pages' layout gives it).
    const QList<std::pair<int, const Page *>> updates{{15, &pages[0]}, {12, &pages[1]}, {10, &pages[2]}};
    for (const auto &[number, p] : updates) {
        SCOPED_TRACE(number);
        show(p->page, p->id, p->table);
        p->field->setText("Pressed");
        w().update = 1;
        ButtonBox *button = w().Box4(number);
        ASSERT_NE(button, nullptr);
        button->setProperty("mIndex", number);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(cli(p->base, QStringLiteral("SELECT %1 FROM %2").arg(p->column, p->table)), "Pressed");
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// An edit made without typing a character: a paste or a cut from the keys,
// Clear and Paste from the Edit menu. Each is an edit of the record shown,
// which the page's Update button stores as it stores a typed one.
TEST_P(PageCommands, AnEditByTheClipboardOrClearIsStoredByUpdate)
{
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U1", "Ann");
    addLocation("L1", "Store");
    countRecords();
    w().show();
    QApplication::setActiveWindow(&w());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w(), 2000));
    struct Page {
        int page;
        const char *id, *table, *column, *idColumn;
        QLineEdit *field;
        QString base;
        int update; // the page's Update button
    };
    const QList<Page> pages{{4, "I1", "items", "itemfield1", "itemfield0", w().Itemfield(1), init::dbNames.itemsbase, 15},
                            {5, "U1", "users", "userfield1", "userfield0", w().Userfield(1), init::dbNames.userbase, 12},
                            {7, "L1", "locations", "locfield1", "locfield0", w().Userfield(76), init::dbNames.locbase, 10}};
    const struct {
        const char *edit;
        std::function<void(QLineEdit *)> make;
        const char *stored;
    } edits[] = {
        {"Ctrl+V over the whole text", [](QLineEdit *f) {
             f->selectAll();
             QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
         }, "Pasted"},
        {"Ctrl+X of the whole text", [](QLineEdit *f) {
             f->selectAll();
             QTest::keyClick(f, Qt::Key_X, Qt::ControlModifier);
         }, ""},
        {"Edit > Paste over the whole text", [](QLineEdit *f) {
             f->selectAll();
             w().menuItem(QStringLiteral("EditPaste"))->trigger();
         }, "Pasted"},
        {"Edit > Clear of the whole text", [](QLineEdit *f) {
             f->selectAll();
             w().menuItem(QStringLiteral("EditClear"))->trigger();
         }, ""},
    };
    for (const Page &p : pages) {
        ASSERT_NE(p.field, nullptr);
        for (const auto &e : edits) {
            SCOPED_TRACE(std::string(p.table) + ": " + e.edit);
            show(p.page, p.id, p.table);
            ASSERT_EQ(w().update, 0);
            QGuiApplication::clipboard()->setText(QStringLiteral("Pasted"));
            p.field->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), p.field);
            e.make(p.field);
            ASSERT_EQ(p.field->text(), QLatin1String(e.stored));
            ButtonBox *button = w().Box4(p.update);
            ASSERT_NE(button, nullptr);
            button->setProperty("mIndex", p.update);
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
            EXPECT_EQ(cli(p.base, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'").arg(p.column, p.table, p.idColumn, p.id)),
                      QLatin1String(e.stored));
        }
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    w().hide();
}

// A text longer than its column, typed into a record opened on its page and
// into a new one the page's New button makes: a MariaDB column refuses a
// longer text, and with it the whole update, so there the box takes what
// the column holds; a local file keeps any text whole, so there the box's
// own limit stands. The edit of another box is stored with it.
TEST_P(PageCommands, ABoxTakesWhatItsColumnCanHold)
{
    addUser("U1", "Ann");
    addLocation("L1", "Store");
    countRecords();
    struct Case {
        int page;
        const char *id, *table, *idColumn, *nameColumn, *longColumn;
        QLineEdit *name, *longBox;
        ButtonBox *update, *add;
        QString base;
        int onFile, onServer; // what the long box takes
    };
    const QList<Case> cases{
        {5, "U1", "users", "userfield0", "userfield2", "userfield20", w().Userfield(2), w().Userfield(20), w().Box4(13),
         w().Box4(31), init::dbNames.userbase, 1023, 150},
        {7, "L1", "locations", "locfield0", "locfield1", "locfield17", w().Userfield(76), w().Userfield(92), w().Box4(10),
         w().Box4(8), init::dbNames.locbase, 150, 50},
    };
    // Digits, so that the automatic capitals leave them as typed.
    const QString typed = QString("1234567890").repeated(20);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const QString held = typed.left(GetParam() == 0 ? c.onFile : c.onServer);
        const auto typeInto = [](QLineEdit *box, const QString &text) {
            box->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClicks(box, text);
        };
        const auto stored = [&](const QString &id) {
            QStringList row;
            for (const char *column : {c.nameColumn, c.longColumn})
                row << cli(c.base, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'")
                                       .arg(column, c.table, c.idColumn, id));
            return row;
        };
        show(c.page, c.id, c.table);
        typeInto(c.name, "7");
        typeInto(c.longBox, typed);
        EXPECT_EQ(c.longBox->text(), held);
        QTest::mouseClick(c.update, Qt::LeftButton, {}, QPoint(3, 3));
        const QString name = c.page == 5 ? "Ann7" : "Store7";
        EXPECT_EQ(stored(c.id), (QStringList{name, held}));

        QTest::mouseClick(c.add, Qt::LeftButton, {}, QPoint(3, 3));
        const QString id = w().Userfield(c.page == 5 ? 0 : 75)->text();
        ASSERT_FALSE(id.isEmpty());
        ASSERT_NE(id, c.id);
        typeInto(c.name, "Bo");
        typeInto(c.longBox, typed);
        EXPECT_EQ(c.longBox->text(), held);
        QTest::mouseClick(c.update, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(stored(id), (QStringList{"Bo", held}));
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// A column's width counts characters, a box's limit the halves of those
// outside the basic plane: a note that fills its column with them is shown
// whole on the page, and an edit of another box stores it back whole.
TEST_P(PageCommands, AStoredNoteIsShownAndStoredBackWhole)
{
    addUser("U1", "Ann");
    const QString note = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(150);
    ASSERT_TRUE(exec(init::dbNames.userbase, "UPDATE users SET userfield20 = ? WHERE userfield0 = 'U1'", {note}));
    countRecords();
    show(5, "U1", "users");
    EXPECT_EQ(w().Userfield(20)->text(), note);
    QLineEdit *name = w().Userfield(2);
    name->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, "7");
    QTest::mouseClick(w().Box4(13), Qt::LeftButton, {}, QPoint(3, 3)); // "Update"
    EXPECT_EQ(bookingdb::rows(init::dbNames.userbase, "SELECT userfield2, userfield20 FROM users WHERE userfield0 = ?",
                              {"U1"}),
              QStringList{"Ann7|" + note});
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// A name typed in letters outside Latin-1 is stored as typed, whatever
// character set the database the tables were made in defaults to.
TEST_P(PageCommands, ANameTypedInAnyScriptIsStoredAsTyped)
{
    addUser("U1", "Ann");
    countRecords();
    show(5, "U1", "users");
    QLineEdit *name = w().Userfield(2);
    name->setFocus(Qt::MouseFocusReason);
    name->selectAll();
    const QString typed = QString::fromUtf8("\xC5\x81ucja \xCE\xA9\xCF\x83\xCE\xB5");  // "Łucja Ωσε"
    // Letters no key code names arrive as the keyboard layout's text.
    for (const QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(c), Qt::NoModifier);
    ASSERT_EQ(name->text(), typed);
    QTest::mouseClick(w().Box4(13), Qt::LeftButton, {}, QPoint(3, 3)); // "Update"
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT HEX(userfield2) FROM users WHERE userfield0 = 'U1'"),
              QString::fromLatin1(typed.toUtf8().toHex().toUpper()));
}

// A long note stored longer than its box takes (imported so) is shown
// whole and stored back whole by an edit of another box; the next record
// shown is held to the box's limit again.
TEST_P(PageCommands, ANoteLongerThanItsBoxIsKeptWhole)
{
    addItem("I1", "IN", "1", "", "Drill");
    addItem("I2", "IN", "1", "", "Saw");
    // A plain ODBC source's notes column holds 1024 characters: one more
    // than the box takes is the longest note such a source can hold.
    const QString note = GetParam() == 2 ? QString("0123456789").repeated(103).left(1024) : QString("0123456789").repeated(150);
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield36 = ? WHERE itemfield0 = 'I1'", {note}));
    countRecords();
    show(4, "I1", "items");
    EXPECT_EQ(w().Itemfield(36)->text(), note);
    QLineEdit *description = w().Itemfield(1);
    description->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(description, Qt::Key_End);
    QTest::keyClicks(description, "s");
    QTest::mouseClick(w().Box4(17), Qt::LeftButton, {}, QPoint(3, 3)); // "Update"
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield1, itemfield36 FROM items WHERE itemfield0 = ?",
                              {"I1"}),
              QStringList{"Drills|" + note});
    show(4, "I2", "items");
    QLineEdit *notes = w().Itemfield(36);
    notes->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(notes, note);
    EXPECT_EQ(notes->text(), note.left(1023));
}

// A text longer than its box is shown from its beginning, as a user reads
// it, whether it comes from the record shown or from the box's value list:
// a line edit shows the part of its text around its caret, and a text put
// into it leaves the caret at its end.
TEST_P(PageCommands, ALongTextIsShownFromItsBeginning)
{
    const QString note = QStringLiteral("Start of the note; ") + QString("abcdefghij").repeated(60);
    addItem("I1", "IN", "1", "", "Drill");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield36 = ? WHERE itemfield0 = 'I1'", {note}));
    countRecords();
    show(4, "I1", "items");
    QLineEdit *notes = w().Itemfield(36);
    ASSERT_EQ(notes->text(), note);
    EXPECT_EQ(notes->cursorPosition(), 0) << "the notes box shows the end of the stored note";

    const QString value = QStringLiteral("A maker whose name is much longer than the box can ever show at once");
    QLineEdit *maker = w().Itemfield(3);
    maker->setFocus(Qt::MouseFocusReason);
    w().popuplistchoice = 3;
    Q_EMIT w().popupdata()->Action(value);
    ASSERT_EQ(maker->text(), value);
    EXPECT_EQ(maker->cursorPosition(), 0) << "the box shows the end of the value chosen from its list";
}

// The same on the server alone, where a column can refuse a text.
class ServerPageCommands : public PageCommands {};

// The id of a user on show typed over with a free one: Update adds the
// record under it (Yes to the question). When the server refuses its values,
// the edits stay pending on the page, as for any refused store: leaving for
// the main menu is refused too, and put right they are stored.
TEST_P(ServerPageCommands, ARecordAddedUnderANewIdThatTheServerRefusesKeepsItsEdits)
{
    addUser("U1", "Ann");
    countRecords();
    QLineEdit *id = w().Userfield(0), *notes = w().Userfield(20);
    // As many characters as the column, one a double quote (stored doubled).
    const QString typed = "\"" + QString("1234567890").repeated(15).left(149);
    show(5, "U1", "users");
    id->setFocus(Qt::MouseFocusReason);
    id->selectAll();
    QTest::keyClicks(id, "U2");
    notes->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(notes, typed);
    ASSERT_EQ(notes->text(), typed);
    const auto stored = [&] {
        return cli(init::dbNames.userbase, "SELECT COALESCE(userfield20, '') FROM users WHERE userfield0 = 'U2'");
    };
    rec.ui.answers.push_back(ui::Answer::Yes);
    QTest::mouseClick(w().Box4(13), Qt::LeftButton, {}, QPoint(3, 3)); // "Update"
    EXPECT_EQ(rec.ui.questions(), QStringList{"Are you sure you wish to add a new record"});
    ASSERT_EQ(messages().size(), 1) << messages().join("\n---\n").toStdString();
    EXPECT_TRUE(messages().at(0).startsWith("The user \"U2\" could not be stored; your changes are still on the page."))
        << messages().at(0).toStdString();
    rec.ui.answers.push_back(ui::Answer::No);
    QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3)); // "Menu"
    EXPECT_EQ(rec.ui.questions(), (QStringList{"Are you sure you wish to add a new record", kGiveUp}));
    EXPECT_EQ(shown(), 5);
    EXPECT_EQ(notes->text(), typed);
    EXPECT_EQ(messages().size(), 2) << messages().join("\n---\n").toStdString();

    notes->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(notes, Qt::Key_End);
    QTest::keyClick(notes, Qt::Key_Backspace);
    QTest::mouseClick(w().Box4(13), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(messages().size(), 2) << messages().join("\n---\n").toStdString();
    EXPECT_EQ(stored(), "\"\"" + typed.mid(1, 148));
    QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(shown(), 0);
}

// Another station stores a user under the id this page's new user is
// stored under, at the same moment: its row is still uncommitted when this
// station looks the id up and finds it free. The server refuses the second
// row; that is said once, in the program's words, not also in the server's,
// and the page keeps what was typed.
TEST_P(ServerPageCommands, ANewIdAnotherStationStoresAtTheSameMomentIsRefusedOnce)
{
    addUser("U1", "Ann");
    countRecords();
    QLineEdit *id = w().Userfield(0), *notes = w().Userfield(20);
    show(5, "U1", "users");
    id->setFocus(Qt::MouseFocusReason);
    id->selectAll();
    QTest::keyClicks(id, "U2");
    notes->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(notes, "Ours");
    QProcess station;
    station.start("mariadb",
                  testutil::MariaDbClient::fromEnv().arguments(
                      QStringLiteral("USE `%1`; START TRANSACTION; INSERT INTO users (userfield0, userfield20) "
                                     "VALUES ('U2', 'Theirs'); SELECT SLEEP(1.5); COMMIT;")
                          .arg(GetParam() == 2 ? odbcBase : init::dbNames.userbase)));
    ASSERT_TRUE(station.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return mysql("SELECT count(*) FROM information_schema.PROCESSLIST WHERE STATE = 'User sleep' "
                         "AND INFO LIKE '%SLEEP(1.5)%'")
                       .trimmed() == "1";
        },
        20000));
    rec.ui.answers.push_back(ui::Answer::Yes);
    QTest::mouseClick(w().Box4(13), Qt::LeftButton, {}, QPoint(3, 3)); // "Update"
    station.waitForFinished(30000); // false when it ended already
    ASSERT_EQ(station.state(), QProcess::NotRunning);
    EXPECT_EQ(rec.ui.questions(), QStringList{"Are you sure you wish to add a new record"});
    EXPECT_EQ(messages(),
              QStringList{"Duplicated ID number. Could not add record. Please check serial number settings."});
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield20 FROM users WHERE userfield0 = 'U2'"), "Theirs");
    EXPECT_EQ(shown(), 5);
    EXPECT_EQ(notes->text(), "Ours");
}

// A row the server refuses all the same: the box holds as many characters
// as the column, but a double quote is stored doubled, one character more.
// On a record opened and on a new one, the refusal is said, and the page
// keeps the record and its edits, also when the user leaves it for the main
// menu; put right, they are stored.
TEST_P(ServerPageCommands, ARefusedUpdateKeepsThePageAndItsEdits)
{
    addUser("U1", "Ann");
    countRecords();
    QLineEdit *id = w().Userfield(0), *name = w().Userfield(2), *notes = w().Userfield(20);
    const QString typed = "\"" + QString("1234567890").repeated(15).left(149);
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "opened" : "new");
        rec.ui.clear();
        show(5, "U1", "users");
        if (!opened) {
            QTest::mouseClick(w().Box4(31), Qt::LeftButton, {}, QPoint(3, 3)); // "New"
            ASSERT_EQ(w().newrec, 1);
        }
        const QString user = id->text();
        ASSERT_FALSE(user.isEmpty());
        const QString before = opened ? "Ann" : "";
        name->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, "7");
        notes->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(notes, typed);
        ASSERT_EQ(notes->text(), typed);
        const auto row = [&] {
            return cli(init::dbNames.userbase,
                       "SELECT COALESCE(userfield2, ''), COALESCE(userfield20, '') FROM users WHERE userfield0 = '" +
                           user + "'");
        };

        QTest::mouseClick(w().Box4(13), Qt::LeftButton, {}, QPoint(3, 3)); // "Update"
        ASSERT_EQ(messages().size(), 1) << messages().join("\n---\n").toStdString();
        const QString said = messages().at(0);
        EXPECT_TRUE(said.startsWith("The user \"" + user + "\" could not be stored; your changes are still on the page."))
            << said.toStdString();
        EXPECT_TRUE(said.contains("Data too long for column")) << said.toStdString();
        EXPECT_TRUE(said.contains("userfield20")) << said.toStdString();
        rec.ui.answers.push_back(ui::Answer::No);
        QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3)); // "Menu"
        EXPECT_EQ(rec.ui.questions(), QStringList{kGiveUp});
        EXPECT_EQ(messages().size(), 2) << messages().join("\n---\n").toStdString();
        EXPECT_EQ(shown(), 5);
        EXPECT_EQ(id->text(), user);
        EXPECT_EQ(name->text(), before + "7");
        EXPECT_EQ(notes->text(), typed);
        EXPECT_EQ(row(), before);
        // Nor does closing the window end the program without asking.
        QList<int> quits;
        testutil::onQuit([&quits](int code) { quits << code; });
        const auto noQuitHandler = qScopeGuard([] { testutil::onQuit(nullptr); });
        rec.ui.answers.push_back(ui::Answer::No);
        w().close();
        EXPECT_EQ(rec.ui.questions(),
                  (QStringList{kGiveUp, "The record on the page could not be stored. Quit and lose its changes?"}));
        EXPECT_TRUE(quits.isEmpty());
        EXPECT_EQ(messages().size(), 3) << messages().join("\n---\n").toStdString();
        EXPECT_EQ(shown(), 5);
        EXPECT_EQ(notes->text(), typed);

        notes->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(notes, Qt::Key_End);
        QTest::keyClick(notes, Qt::Key_Backspace);
        QTest::mouseClick(w().Box4(13), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(messages().size(), 3) << messages().join("\n---\n").toStdString();
        EXPECT_EQ(row(), before + "7\t\"\"" + typed.mid(1, 148));
        QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(shown(), 0);
    }
}

// A user whose values the database refuses (a note one character longer
// than its column once its double quote is doubled; on a local file a
// trigger that refuses the same), given up when leaving the page: the
// database holds nothing of a new record, not even its id, and a record
// opened keeps what it held before the edit, its picture too; the next new
// user is offered the id given up.
TEST_P(PageCommands, ARecordGivenUpAfterItsValuesWereRefusedLeavesNothingStored)
{
    addUser("U1", "Ann");
    countRecords();
    // The picture file a click on the user's picture well chooses.
    struct Chooser : details::PictureFileChooser {
        QString path;
        QString choosePicture() override { return path; }
    } chooser;
    QTemporaryDir pictures;
    chooser.path = pictures.filePath("user.png");
    QImage red(120, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(chooser.path));
    details::setPictureFileChooser(&chooser);
    const auto noChooser = qScopeGuard([] { details::setPictureFileChooser(nullptr); });
    if (GetParam() == 0)
        ASSERT_TRUE(exec(init::dbNames.userbase,
                         "CREATE TRIGGER notes_width BEFORE UPDATE ON users WHEN length(NEW.userfield20) > 150 "
                         "BEGIN SELECT RAISE(ABORT, 'Data too long for column userfield20'); END"));
    QLineEdit *id = w().Userfield(0), *name = w().Userfield(2), *notes = w().Userfield(20);
    const QString typed = "\"" + QString("1234567890").repeated(15).left(149);
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opened" : "new");
        rec.ui.clear();
        if (opened) {
            show(5, "U1", "users");
        } else {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("New User")));
            QTest::mouseClick(w().Box2(1), Qt::LeftButton, {}, QPoint(3, 3));
        }
        ASSERT_EQ(shown(), 5);
        const QString user = id->text();
        ASSERT_EQ(user, opened ? "U1" : "U-000100");
        name->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, "7");
        notes->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(notes, typed);
        QTest::mouseClick(w().Canvas11(), Qt::LeftButton);
        rec.ui.answers.push_back(ui::Answer::Yes);
        QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3)); // "Menu"
        EXPECT_EQ(rec.ui.questions(), QStringList{kGiveUp});
        ASSERT_EQ(messages().size(), 1) << messages().join("\n---\n").toStdString();
        EXPECT_TRUE(messages().at(0).startsWith("The user \"" + user + "\" could not be stored"))
            << messages().at(0).toStdString();
        EXPECT_EQ(shown(), 0);
        EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield0, COALESCE(userfield2, ''), COALESCE(userfield20, '') "
                                              "FROM users WHERE userfield0 <> '*****' ORDER BY userfield0"),
                  GetParam() == 0 ? "U1|Ann|" : "U1\tAnn");
        EXPECT_EQ(rowsOf(init::dbNames.userbase, "users"), 1);
        EXPECT_EQ(rowsOf(init::dbNames.userbase, "Pictures"), 0);
        EXPECT_EQ(init::numusers, 1);
    }
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("New User")));
        QTest::mouseClick(w().Box2(1), Qt::LeftButton, {}, QPoint(3, 3));
    }
    EXPECT_EQ(id->text(), "U-000100");
}


// The server goes away (its connections dropped, as a restart or a network
// gone away drops them, and nothing answering at its address) between two
// edits of a record: Update says it could not reach the database, without
// the password the connection holds, and keeps the edit on the page; once the
// server answers again, the next Update is stored, without a restart.
TEST_P(ServerPageCommands, AnUpdateWhileTheServerIsAwayIsStoredOnceItIsBack)
{
    addItem("I1", "IN", "1", "", "Drill");
    countRecords();
    show(4, "I1", "items");
    QLineEdit *name = w().Itemfield(1);
    ASSERT_EQ(updateName("Before"), "Before");

    // The server is reached at a port of its own, where nothing answers yet.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString port = QString::number(probe.serverPort());
    probe.close();
    const QString serverPort = testutil::env("HX_MYSQL_HOST").section(':', 1, 1);
    const QString host = datastore::dbconn.host;
    datastore::dbconn.host = GetParam() == 2 ? QString(host).replace("PORT=" + serverPort + ";", "PORT=" + port + ";")
                                             : "127.0.0.1:" + port;
    ASSERT_NE(datastore::dbconn.host, host);
    const auto restore = qScopeGuard([host] { datastore::dbconn.host = host; });
    const QString bases = GetParam() == 2 ? "'" + odbcBase + "'"
                                          : QStringList{init::dbNames.itemsbase, init::dbNames.userbase,
                                                        init::dbNames.locbase, init::dbNames.logbase}
                                                .replaceInStrings(QRegularExpression("^|$"), "'")
                                                .join(',');
    const QString ids = mysql("SELECT GROUP_CONCAT(id) FROM information_schema.processlist WHERE id <> "
                              "CONNECTION_ID() AND db IN (" + bases + ")");
    ASSERT_FALSE(ids.isEmpty() && GetParam() == 2);
    for (const QString &id : ids.split(',', Qt::SkipEmptyParts))
        mysql("KILL CONNECTION " + id);

    EXPECT_EQ(updateName("Away"), "Before");
    EXPECT_EQ(name->text(), "Away");
    const QString said = messages().join("\n---\n");
    EXPECT_TRUE(said.contains("Cannot access")) << said.toStdString();
    EXPECT_FALSE(said.contains(testutil::env("HX_MYSQL_PASSWORD"))) << said.toStdString();

    // The server answers again.
    QProcess forward;
    const auto answer = [&] {
        forward.start("socat", {"TCP-LISTEN:" + port + ",bind=127.0.0.1,reuseaddr,fork", "TCP:127.0.0.1:" + serverPort});
        ASSERT_TRUE(forward.waitForStarted());
        QTcpSocket reach;
        for (int i = 0; i < 100 && reach.state() != QAbstractSocket::ConnectedState; ++i) {
            reach.connectToHost(QHostAddress::LocalHost, quint16(port.toInt()));
            if (!reach.waitForConnected(50))
                QTest::qWait(20);
        }
        ASSERT_EQ(reach.state(), QAbstractSocket::ConnectedState);
        reach.abort();
    };
    const auto stop = [&forward] {
        forward.kill();
        forward.waitForFinished();
    };
    const auto stopAtEnd = qScopeGuard(stop);
    ASSERT_NO_FATAL_FAILURE(answer());
    rec.ui.clear();
    EXPECT_EQ(updateName("Back"), "Back");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
    EXPECT_EQ(updateName("Again"), "Again");

    // A start while the server was away, through an ODBC source: the start
    // says so and its connection is never opened; once the server answers,
    // the next Update is stored.
    if (GetParam() != 2)
        return;
    stop();
    databaseutils::closeSharedConnections();
    rec.ui.clear();
    datastore::startingup = true;
    EXPECT_FALSE(databaseutils::initialisedatabasesA());
    datastore::startingup = false;
    EXPECT_FALSE(messages().isEmpty());
    ASSERT_NO_FATAL_FAILURE(answer());
    rec.ui.clear();
    EXPECT_EQ(updateName("Started"), "Started");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
}

// A link to the server that stops passing bytes: a forwarder on a thread of
// its own, so that the program's own thread can be held by it as by a real
// one. Once armed, the first piece the program sends that holds `trigger`
// is kept back, and nothing more passes either way, until release() (which
// drops the connections held) or, so that a program without a time-out is
// not held for ever, `giveUpMs` later, when the piece is passed on.
class StallingLink {
public:
    explicit StallingLink(quint16 serverPort) : m_serverPort(serverPort)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(m_listen, 16) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~StallingLink()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listen);
    }
    quint16 port() const { return m_port; }
    void arm(const QByteArray &trigger, int giveUpMs)
    {
        const std::lock_guard lock(m_mutex);
        m_trigger = trigger;
        m_giveUpMs = giveUpMs;
    }
    bool stalled()
    {
        const std::lock_guard lock(m_mutex);
        return m_stalled;
    }
    void release() { m_release = true; }

private:
    struct Pair {
        int client, server;
    };
    void run()
    {
        std::vector<Pair> pairs;
        QElapsedTimer since;
        QByteArray held;
        int heldTo = -1;
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            bool stalledNow;
            {
                const std::lock_guard lock(m_mutex);
                stalledNow = m_stalled;
            }
            if (stalledNow && (m_release || since.elapsed() > m_giveUpMs)) {
                const std::lock_guard lock(m_mutex);
                if (m_release) {
                    for (const Pair &p : pairs)
                        ::close(p.client), ::close(p.server);
                    pairs.clear();
                } else if (heldTo >= 0) {
                    (void)::send(heldTo, held.constData(), size_t(held.size()), MSG_NOSIGNAL);
                }
                m_stalled = false;
                m_release = false;
                m_trigger.clear();
                heldTo = -1;
            }
            if (!stalledNow)
                for (const Pair &p : pairs) {
                    fds.push_back({p.client, POLLIN, 0});
                    fds.push_back({p.server, POLLIN, 0});
                }
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int c = ::accept(m_listen, nullptr, nullptr);
                const int s = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(m_serverPort);
                if (c >= 0 && ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
                    pairs.push_back({c, s});
                else
                    ::close(c), ::close(s);
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                Pair &p = pairs[(i - 1) / 2];
                const bool fromClient = fds[i].fd == p.client;
                char buf[65536];
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    ::shutdown(fromClient ? p.server : p.client, SHUT_WR);
                    continue;
                }
                const QByteArray piece(buf, int(n));
                const std::lock_guard lock(m_mutex);
                if (fromClient && !m_trigger.isEmpty() && piece.toLower().contains(m_trigger.toLower())) {
                    m_stalled = true;
                    held = piece;
                    heldTo = p.server;
                    since.start();
                    break;
                }
                (void)::send(fromClient ? p.server : p.client, buf, size_t(n), MSG_NOSIGNAL);
            }
        }
        for (const Pair &p : pairs)
            ::close(p.client), ::close(p.server);
    }

    quint16 m_serverPort;
    quint16 m_port = 0;
    int m_listen = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_release{false};
    std::mutex m_mutex;
    QByteArray m_trigger;
    int m_giveUpMs = 0;
    bool m_stalled = false;
};

// The server stops answering in the middle of an Update (stopped, or a link
// that stops passing bytes, not refusing): after a bounded wait Update says
// it could not store the record and keeps the edit on the page; nothing of it
// is stored; once the server answers again the next Update is stored.
// On the MySQL connection, whose waits are its own (an ODBC driver keeps
// its own).
class MySqlPageCommands : public PageCommands {};

TEST_P(MySqlPageCommands, AnUpdateWhileTheServerStopsAnsweringEndsAndIsStoredOnceItAnswers)
{
    addItem("I1", "IN", "1", "", "Drill");
    countRecords();
    show(4, "I1", "items");
    QLineEdit *name = w().Itemfield(1);
    ASSERT_EQ(updateName("Before"), "Before");

    StallingLink link(quint16(testutil::env("HX_MYSQL_HOST").section(':', 1, 1).toInt()));
    ASSERT_NE(link.port(), 0);
    const QString host = datastore::dbconn.host;
    datastore::dbconn.host = "127.0.0.1:" + QString::number(link.port());
    const auto restore = qScopeGuard([host] { datastore::dbconn.host = host; });
    const int wait = databaseutils::serverAnswerSeconds;
    databaseutils::serverAnswerSeconds = 3;
    const auto restoreWait = qScopeGuard([wait] { databaseutils::serverAnswerSeconds = wait; });
    ASSERT_EQ(updateName("Through"), "Through");
    rec.ui.clear();

    link.arm("update", 20000);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(updateName("Away"), "Through");
    EXPECT_LT(took.elapsed(), 15000);
    EXPECT_TRUE(link.stalled()) << "the Update never reached the link";
    EXPECT_EQ(name->text(), "Away");
    const QString said = messages().join("\n---\n");
    EXPECT_TRUE(said.contains("Lost connection")) << said.toStdString();
    EXPECT_FALSE(said.contains(testutil::env("HX_MYSQL_PASSWORD"))) << said.toStdString();

    // The server answers again.
    link.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link.stalled(); }, 2000));
    rec.ui.clear();
    EXPECT_EQ(updateName("Back"), "Back");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
}

// On the local files alone, where another program can hold one locked.
class LocalPageCommands : public PageCommands {};

// Another program (the sqlite3 shell) holding a transaction on a local
// database file from `begin` on, until release() or its end commits it and
// quits; its first answer is checked against `held`.
class FileHolder {
public:
    FileHolder(const QString &file, const QByteArray &begin, const QByteArray &held)
    {
        m_shell.start(QStringLiteral("sqlite3"), {file});
        EXPECT_TRUE(m_shell.waitForStarted());
        m_shell.write(begin);
        EXPECT_TRUE(m_shell.waitForReadyRead(10000));
        EXPECT_EQ(m_shell.readAllStandardOutput().trimmed(), held);
    }
    ~FileHolder()
    {
        m_shell.write("COMMIT;\n.quit\n");
        m_shell.closeWriteChannel();
        m_shell.waitForFinished(10000);
    }
    // Commits, and waits until the shell says it let go.
    void release()
    {
        m_shell.write("COMMIT;\nSELECT 'let go';\n");
        EXPECT_TRUE(m_shell.waitForReadyRead(10000));
        EXPECT_EQ(m_shell.readAllStandardOutput().trimmed(), QByteArray("let go"));
    }

private:
    QProcess m_shell;
};

// Another program holds the items file locked (a second copy of the program,
// a database tool, a backup or sync in the middle of its copy) while the user
// stores an edit: the file cannot be opened. It says the file is in use, not
// that it is damaged (a backup restored over a sound file would lose what it
// holds), once, and the program goes on with the edit still on the page;
// it used to end there, and the edit was lost. Once the lock is let go the
// file and its row are whole, and Update stores the edit.
// A price typed as words on the item page is refused at Update, the box
// keeping what was typed and the stored price unchanged; a price, with or
// without its discount, is stored.
TEST_P(LocalPageCommands, APriceThatIsNoAmountIsRefusedAtUpdate)
{
    addItem("I1", "IN", "1", "", "Drill");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield31 = '9.99' WHERE itemfield0 = 'I1'"));
    countRecords();
    const struct {
        const char *typed;
        bool refused;
    } cases[] = {{"Twelve", true}, {"12.50-ten", true}, {"£12.50", false}, {"12.50-10%", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        rec.ui.clear();
        show(4, "I1", "items");
        const QString before = cli(init::dbNames.itemsbase, "SELECT itemfield31 FROM items WHERE itemfield0 = 'I1'");
        QLineEdit *price = w().Itemfield(31);
        price->setFocus(Qt::MouseFocusReason);
        price->selectAll();
        for (QChar ch : QString::fromUtf8(c.typed))
            QTest::sendKeyEvent(QTest::Click, price, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        ButtonBox *button = w().Box4(15); // "Update"
        button->setProperty("mIndex", 15);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
        const QString stored = cli(init::dbNames.itemsbase, "SELECT itemfield31 FROM items WHERE itemfield0 = 'I1'");
        if (c.refused) {
            EXPECT_EQ(messages(), QStringList{QString("The price \"%1\" is not an amount. Type a price such as "
                                                     "12.50, or with a discount after a \"-\" such as 12.50-2 or "
                                                     "12.50-10%, and update again.")
                                                 .arg(QString::fromUtf8(c.typed))});
            EXPECT_EQ(stored, before);
            EXPECT_EQ(price->text(), QString::fromUtf8(c.typed));
            // Given up, so that the next case opens the item as stored.
            w().update = 0;
        } else {
            EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
            EXPECT_EQ(stored, QString::fromUtf8(c.typed));
        }
    }
}

TEST_P(LocalPageCommands, AFileLockedByAnotherProgramIsSaidToBeInUseNotDamaged)
{
    addItem("I1", "IN", "1", "", "Drill");
    countRecords();
    show(4, "I1", "items");
    QLineEdit *description = w().Itemfield(1);
    description->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(description, Qt::Key_End);
    QTest::keyClicks(description, "s");

    FileHolder holder(support.file(init::dbNames.itemsbase + ".hdb"), "BEGIN EXCLUSIVE;\nSELECT 'held';\n", "held");
    ASSERT_FALSE(HasFailure());
    QList<int> quits;
    testutil::onQuit([&quits](int code) { quits << code; });
    const auto noQuitHandler = qScopeGuard([] {
        testutil::onQuit(nullptr);
        databaseutils::dontbackup = false;
    });
    rec.ui.clear();

    QElapsedTimer waited;
    waited.start();
    testutil::LogLines log;
    QTest::mouseClick(w().Box4(17), Qt::LeftButton, {}, QPoint(3, 3)); // "Update"
    // The tries wait briefly for the lock: the window is not held for a
    // minute before it says so (each try once waited 5 s).
    EXPECT_LT(waited.elapsed(), 10000);
    // The box says it; the log does not say a hold for each of the tries.
    EXPECT_TRUE(log.lines("held").isEmpty()) << log.lines("held").join('\n').toStdString();

    EXPECT_EQ(messages(), QStringList{"The database " + init::dbNames.itemsbase +
                                      " couldn't be opened. It is probably in use by something else, restart and try again."});
    EXPECT_TRUE(quits.isEmpty());
    EXPECT_TRUE(databaseutils::dontbackup);
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(description->text(), "Drills");
    holder.release();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(cli(init::dbNames.itemsbase, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'I1'"), "Drill");

    QTest::qWait(20);
    rec.ui.clear();
    QTest::mouseClick(w().Box4(17), Qt::LeftButton, {}, QPoint(3, 3)); // "Update"
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'I1'"), "Drills");
}

void press(ButtonBox *button);

// The log file held by another program with an exclusive lock, its first
// page overwritten, or cut short, while the program runs: the user asks for
// the items out, the overdue list, a user on the booking page, an item's
// history, a user's current items. Each says once that the file could not be
// opened and why, and the program goes on; it used to end, the first of
// them after a second box. Once the file is whole again, a booking is made.
TEST_P(LocalPageCommands, ALogFileThatCannotBeOpenedIsSaidOnceAndTheProgramGoesOn)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    addUser("U1");
    addItem("I1", "OUT", "1", "U1", "Drill");
    addItem("I2", "IN", "1", "", "Saw");
    addLoan("I1", "U1", 1);
    countRecords();
    ASSERT_TRUE(testutil::installBundled("Popular Reports", "LabelTemplates/Popular Reports/Show Out Items"));
    ASSERT_TRUE(testutil::installBundled("Popular Reports",
                                         "Personalities/Default/English/DefaultLists/Show Overdue Items"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    QList<int> quits;
    testutil::onQuit([&quits](int code) { quits << code; });
    const auto noQuitHandler = qScopeGuard([] {
        testutil::onQuit(nullptr);
        databaseutils::dontbackup = false;
    });
    mainwin::main &m = mainwin::instance();
    const auto bookingPage = [&] {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Book Items In/Out to Users")));
        press(m.Box2(0));
    };
    const std::pair<const char *, std::function<void()>> routes[] = {
        {"Show Out Items", [&] {
             uicommon::ScopedMenuChooser chooser(uicommon::choosePath(QStringLiteral("Popular Reports/Show Out Items")));
             QTest::mousePress(m.Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseRelease(m.Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
         }},
        {"List Overdue Items", [&] { m.findChild<QAction *>(QStringLiteral("NavigationListOverdueItems"))->trigger(); }},
        {"a user on the booking page", [&] {
             bookingPage();
             QTest::keyClicks(m.userid(), "U1");
             QTest::keyClick(m.userid(), Qt::Key_Return);
             EXPECT_EQ(m.focusWidget(), m.userid()) << "the user is not taken without the loans";
         }},
        {"an item's history", [&] {
             setPref("itemdefault", 1);
             show(4, "I1", "items");
         }},
        {"a user's current items", [&] {
             setPref("userdefault", "1");
             show(5, "U1", "users");
         }},
    };
    const QString log = support.file(init::dbNames.logbase + ".hdb");
    const QByteArray good = testutil::readFile(log);
    const QString inUse = "The database " + init::dbNames.logbase +
                          " couldn't be opened. It is probably in use by something else, restart and try again.";
    const QString damaged =
        "The database " + init::dbNames.logbase + " couldn't be opened. It is probably damaged. Restore from backup.";
    const struct {
        const char *name;
        QByteArray bytes; // the file's bytes; none: the file as it is, held
        QString said;
    } files[] = {
        {"held by another program", {}, inUse},
        {"its first page overwritten", QByteArray(200, 'x') + good.mid(200), damaged},
        {"cut short", good.left(good.size() / 2), damaged},
    };
    for (const auto &f : files) {
        for (const auto &[route, act] : routes) {
            SCOPED_TRACE(std::string(f.name) + ", " + route);
            std::unique_ptr<FileHolder> holder;
            if (f.bytes.isEmpty())
                holder = std::make_unique<FileHolder>(log, ".output /dev/null\nPRAGMA locking_mode=EXCLUSIVE;\n.output stdout\n"
                                                      "BEGIN EXCLUSIVE;\nSELECT 'held';\n",
                                                      "held");
            else
                ASSERT_TRUE(testutil::writeFile(log, f.bytes));
            QTest::qWait(20); // the event loop at rest between two commands
            rec.ui.clear();
            m.TabPanel1()->setValue(0);
            act();
            EXPECT_TRUE(quits.isEmpty());
            EXPECT_EQ(messages(), QStringList{f.said});
            if (!f.bytes.isEmpty())
                EXPECT_EQ(testutil::readFile(log), f.bytes) << "the damaged file is left for the user to restore";
            holder.reset();
            ASSERT_TRUE(testutil::writeFile(log, good));
        }
    }

    // The file whole again: I2 is lent to U1 through the booking page.
    QTest::qWait(20);
    rec.ui.clear();
    bookingPage();
    QTest::keyClicks(m.userid(), "U1");
    QTest::keyClick(m.userid(), Qt::Key_Return);
    ASSERT_EQ(m.focusWidget(), m.itemid());
    QTest::keyClicks(m.itemid(), "I2");
    QTest::keyClick(m.itemid(), Qt::Key_Return);
    if (m.focusWidget() == m.dueback())
        QTest::keyClick(m.dueback(), Qt::Key_Return);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT itemid, userid FROM curlist ORDER BY itemid"), "I1|U1\nI2|U1");
    EXPECT_TRUE(quits.isEmpty());
}

ButtonBox *shownButton(QWidget &window, const QString &text);
void typeIds(const char *row, const char *user, const char *item);

// Another station keeps the users' numbering row held (numbering a user of
// its own) while a new user typed here is stored: the user is stored under
// the number the page offered, within a few seconds and without a word,
// since nothing of it failed; the next new user takes another number.
TEST_P(ServerPageCommands, ANewRecordStoredWhileAnotherStationHoldsTheNumberingIsStoredWithoutAWord)
{
    addUser("U1", "Ann");
    countRecords();
    show(5, "U1", "users");
    const auto addUserNamed = [](const QString &name) {
        QTest::mouseClick(w().Box4(31), Qt::LeftButton, {}, QPoint(3, 3)); // "New"
        EXPECT_EQ(w().newrec, 1);
        const QString id = w().Userfield(0)->text();
        QLineEdit *box = w().Userfield(2);
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(box, name);
        ButtonBox *update = shownButton(w(), QStringLiteral("Update"));
        EXPECT_NE(update, nullptr);
        if (update)
            QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(3, 3));
        return id;
    };
    const QString numbering = QStringLiteral("SELECT userfield0 FROM `%1`.users WHERE userfield0 = '*****' FOR UPDATE")
                                  .arg(GetParam() == 2 ? odbcBase : init::dbNames.userbase);
    // The numbering row is there once a first new user was offered a number.
    ASSERT_FALSE(addUserNamed("Bea").isEmpty());
    ASSERT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    testutil::HeldRows station(numbering);
    ASSERT_TRUE(station.held);
    QElapsedTimer took;
    took.start();
    const QString first = addUserNamed("Bob");
    EXPECT_LT(took.elapsed(), 8000);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = '" + first + "'"), "Bob");

    ASSERT_TRUE(station.release());
    addUserNamed("Cy");
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = '" + first + "'"), "Bob");
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT count(*) FROM users WHERE userfield2 = 'Cy'"), "1");
    EXPECT_EQ(rowsOf(init::dbNames.userbase, "users"), 4);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// Another station keeps a row held in an open transaction (the server's own
// lock wait left as it is) while the user stores, adds or deletes the
// record on its page: the page gives up within a few seconds, says so in
// the program's words, not in the server's ("Lock wait timeout exceeded;
// try restarting transaction"), stores nothing and keeps the edits; once
// the other station lets go, the same button goes through.
TEST_P(ServerPageCommands, ARowAnotherStationHoldsIsGivenUpOnWithinSecondsAndStoredOnceLetGo)
{
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U1", "Ann");
    addLocation("L1", "Store");
    countRecords();
    const QString held = testutil::heldRowsSaid();
    const QString notStored = QStringLiteral("could not be stored; your changes are still on the page.\n\n") + held;
    const auto db = [this](const QString &base) { return GetParam() == 2 ? odbcBase : base; };
    const auto click = [](const char *text) {
        ButtonBox *button = shownButton(w(), QLatin1String(text));
        ASSERT_NE(button, nullptr) << text;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
    };
    const auto typeAtEnd = [](QLineEdit *box, const QString &text) {
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, text);
    };
    struct Case {
        const char *what;
        int page;
        const char *id, *table;
        QString base, lock;
        std::function<void()> act;
        std::deque<ui::Answer> answers;
        QString said, check, before, after;
    };
    const QList<Case> cases{
        {"item updated", 4, "I1", "items", init::dbNames.itemsbase,
         "SELECT itemfield0 FROM `%1`.items WHERE itemfield0 = 'I1' FOR UPDATE",
         [&] {
             typeAtEnd(w().Itemfield(1), "7");
             click("Update");
         },
         {}, "The item \"I1\" " + notStored, "SELECT itemfield1 FROM items WHERE itemfield0 = 'I1'", "Drill", "Drill7"},
        {"user updated", 5, "U1", "users", init::dbNames.userbase,
         "SELECT userfield0 FROM `%1`.users WHERE userfield0 = 'U1' FOR UPDATE",
         [&] {
             typeAtEnd(w().Userfield(2), "7");
             click("Update");
         },
         {}, "The user \"U1\" " + notStored, "SELECT userfield2 FROM users WHERE userfield0 = 'U1'", "Ann", "Ann7"},
        {"location updated", 7, "L1", "locations", init::dbNames.locbase,
         "SELECT locfield0 FROM `%1`.locations WHERE locfield0 = 'L1' FOR UPDATE",
         [&] {
             typeAtEnd(w().Userfield(76), "7");
             click("Update");
         },
         {}, "The location \"L1\" " + notStored, "SELECT locfield1 FROM locations WHERE locfield0 = 'L1'", "Store",
         "Store7"},
        // The id typed over with one another station is adding, its row
        // not committed yet.
        {"user added", 5, "U1", "users", init::dbNames.userbase,
         "INSERT INTO `%1`.users (userfield0, userfield2) VALUES ('U2', 'Theirs')",
         [&] {
             QLineEdit *id = w().Userfield(0);
             id->setFocus(Qt::MouseFocusReason);
             id->selectAll();
             QTest::keyClicks(id, "U2");
             typeAtEnd(w().Userfield(2), "7");
             click("Update");
         },
         {ui::Answer::Yes}, "The user \"U2\" " + notStored,
         "SELECT COALESCE(MAX(userfield2), '') FROM users WHERE userfield0 = 'U2'", "", "Ann77"},
        {"item deleted", 4, "I1", "items", init::dbNames.itemsbase,
         "SELECT itemfield0 FROM `%1`.items WHERE itemfield0 = 'I1' FOR UPDATE", [&] { click("Delete"); },
         {ui::Answer::Yes, ui::Answer::No}, held, "SELECT count(*) FROM items WHERE itemfield0 = 'I1'", "1", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        show(c.page, c.id, c.table);
        rec.ui.clear();
        testutil::HeldRows station(c.lock.arg(db(c.base)));
        ASSERT_TRUE(station.held);
        rec.ui.answers = c.answers;
        QElapsedTimer took;
        took.start();
        c.act();
        EXPECT_LT(took.elapsed(), 8000);
        EXPECT_EQ(messages(), QStringList{c.said});
        EXPECT_EQ(cli(c.base, c.check), c.before);
        EXPECT_EQ(w().TabPanel1()->value(), c.page);

        ASSERT_TRUE(station.release());
        // Pressed again: a delete asks again, a store goes on with the
        // edits the page kept.
        rec.ui.clear();
        if (c.what == QLatin1String("item deleted")) {
            rec.ui.answers = c.answers;
            c.act();
        } else {
            click("Update");
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(cli(c.base, c.check), c.after);
    }
}

// The item's name and picture changed and Update pressed while another
// station holds the row of the item's picture: the name is stored, and the
// user is told so and that the picture was not (not that nothing was
// stored); the picture stays on the page, and Update once the other
// station lets go stores it.
TEST_P(ServerPageCommands, APictureRowAnotherStationHoldsIsSaidAsThePictureAloneNotStored)
{
    addItem("I1", "IN", "1", "", "Drill");
    countRecords();
    struct Chooser : details::PictureFileChooser {
        QString path;
        QString choosePicture() override { return path; }
    } chooser;
    QTemporaryDir pictures;
    for (const auto &[name, colour] : {std::pair{"red.png", Qt::red}, std::pair{"blue.png", Qt::blue}}) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(pictures.filePath(name)));
    }
    details::setPictureFileChooser(&chooser);
    const auto noChooser = qScopeGuard([] { details::setPictureFileChooser(nullptr); });
    const auto update = [] {
        ButtonBox *button = shownButton(w(), QStringLiteral("Update"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
    };
    const auto choosePicture = [&](const char *name) {
        chooser.path = pictures.filePath(name);
        QTest::mouseClick(w().ItemImageFileBtn(), Qt::LeftButton, {}, QPoint(3, 3));
    };
    const QString picture = "SELECT MD5(Picture) FROM Pictures WHERE ID = 'I1'";
    show(4, "I1", "items");
    choosePicture("red.png");
    update();
    ASSERT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    const QString red = cli(init::dbNames.itemsbase, picture);
    ASSERT_FALSE(red.isEmpty());

    QLineEdit *name = w().Itemfield(1);
    name->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, "7");
    choosePicture("blue.png");
    rec.ui.clear();
    {
        testutil::HeldRows station(QStringLiteral("SELECT ID FROM `%1`.Pictures WHERE ID = 'I1' FOR UPDATE")
                                       .arg(GetParam() == 2 ? odbcBase : init::dbNames.itemsbase));
        ASSERT_TRUE(station.held);
        update();
        EXPECT_EQ(messages(), QStringList{"The item \"I1\" was stored, but its picture was not; the picture is still "
                                          "on the page: press Update again to store it.\n\nAnother station was "
                                          "changing its picture and did not let go of it in time."});
        EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'I1'"), "Drill7");
        EXPECT_EQ(cli(init::dbNames.itemsbase, picture), red);
        EXPECT_EQ(shown(), 4);
        ASSERT_TRUE(station.release());
    }
    rec.ui.clear();
    update();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    const QString blue = cli(init::dbNames.itemsbase, picture);
    EXPECT_FALSE(blue.isEmpty());
    EXPECT_NE(blue, red);
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'I1'"), "Drill7");
}

// Two stations giving the same item a picture: the one storing second,
// whose page showed the item before the other's picture was stored, is
// asked whether to store its picture over the other's (No keeps the
// other's and the page's picture unstored; Yes stores it), instead of the
// last one stored being kept without a word. Its own earlier store is no
// other station's: storing again asks nothing.
TEST_P(ServerPageCommands, APictureAnotherStationStoredSinceShownIsNotStoredOverUnasked)
{
    addItem("I1", "IN", "1", "", "Drill");
    countRecords();
    struct Chooser : details::PictureFileChooser {
        QString path;
        QString choosePicture() override { return path; }
    } chooser;
    QTemporaryDir pictures;
    for (const auto &[name, colour] : {std::pair{"red.png", Qt::red}, std::pair{"blue.png", Qt::blue}}) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(pictures.filePath(name)));
    }
    details::setPictureFileChooser(&chooser);
    const auto noChooser = qScopeGuard([] { details::setPictureFileChooser(nullptr); });
    const auto update = [] {
        ButtonBox *button = shownButton(w(), QStringLiteral("Update"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
    };
    const auto choosePicture = [&](const char *name) {
        chooser.path = pictures.filePath(name);
        QTest::mouseClick(w().ItemImageFileBtn(), Qt::LeftButton, {}, QPoint(3, 3));
    };
    const QString picture = "SELECT MD5(Picture) FROM Pictures WHERE ID = 'I1'";
    const QString asked = "The item \"I1\" was given another picture after this page showed it (at another station). "
                          "Store your picture over it?";
    show(4, "I1", "items");
    choosePicture("red.png");
    update();
    ASSERT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    ASSERT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join("\n").toStdString();
    const QString red = cli(init::dbNames.itemsbase, picture);

    // The other station's picture.
    cli(init::dbNames.itemsbase, "UPDATE Pictures SET Picture = CONCAT(Picture, 'x') WHERE ID = 'I1'");
    const QString other = cli(init::dbNames.itemsbase, picture);
    ASSERT_NE(other, red);
    choosePicture("blue.png");
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    update();
    EXPECT_EQ(rec.ui.questions(), QStringList{asked});
    EXPECT_EQ(cli(init::dbNames.itemsbase, picture), other);
    EXPECT_EQ(shown(), 4);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    update();
    EXPECT_EQ(rec.ui.questions(), QStringList{asked});
    const QString blue = cli(init::dbNames.itemsbase, picture);
    EXPECT_NE(blue, other);
    EXPECT_NE(blue, red);

    choosePicture("red.png");
    rec.ui.clear();
    update();
    EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join("\n").toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.itemsbase, picture), red);
}

// A new user with a picture, added while another station holds the
// picture's row for the user's id (one a user deleted elsewhere left): the
// user is stored and the next new user gets the next id; the person is told
// the user was stored and its picture was not, and Update once the other
// station lets go stores the picture.
TEST_P(ServerPageCommands, ANewRecordsPictureRowAnotherStationHoldsIsSaidAsThePictureAloneNotStored)
{
    addUser("U1", "Ann");
    countRecords();
    struct Chooser : details::PictureFileChooser {
        QString path;
        QString choosePicture() override { return path; }
    } chooser;
    QTemporaryDir pictures;
    chooser.path = pictures.filePath("user.png");
    QImage red(120, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(chooser.path));
    details::setPictureFileChooser(&chooser);
    const auto noChooser = qScopeGuard([] { details::setPictureFileChooser(nullptr); });
    const QString table = GetParam() == 2 ? "Picturesu" : "Pictures";
    ASSERT_EQ(cli(init::dbNames.userbase, "INSERT INTO " + table + " (ID, Picture) VALUES ('U-000100', 'x'); SELECT 1"),
              "1");
    const QString picture = "SELECT MD5(Picture) FROM " + table + " WHERE ID = 'U-000100'";
    const QString left = cli(init::dbNames.userbase, picture);
    const auto update = [] {
        ButtonBox *button = shownButton(w(), QStringLiteral("Update"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
    };
    {
        uicommon::ScopedMenuChooser newUser(uicommon::chooseText(QStringLiteral("New User")));
        QTest::mouseClick(w().Box2(1), Qt::LeftButton, {}, QPoint(3, 3));
    }
    ASSERT_EQ(shown(), 5);
    ASSERT_EQ(w().Userfield(0)->text(), "U-000100");
    QLineEdit *name = w().Userfield(2);
    name->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(name, "Bea");
    QTest::mouseClick(w().Canvas11(), Qt::LeftButton);
    rec.ui.clear();
    {
        testutil::HeldRows station(QStringLiteral("SELECT ID FROM `%1`.%2 WHERE ID = 'U-000100' FOR UPDATE")
                                       .arg(GetParam() == 2 ? odbcBase : init::dbNames.userbase, table));
        ASSERT_TRUE(station.held);
        update();
        EXPECT_EQ(messages(), QStringList{"The user \"U-000100\" was stored, but its picture was not; the picture is "
                                          "still on the page: press Update again to store it.\n\nAnother station was "
                                          "changing its picture and did not let go of it in time."});
        EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = 'U-000100'"), "Bea");
        EXPECT_EQ(cli(init::dbNames.userbase, picture), left);
        EXPECT_EQ(shown(), 5);
        ASSERT_TRUE(station.release());
    }
    rec.ui.clear();
    update();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_NE(cli(init::dbNames.userbase, picture), left);
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT count(*) FROM users WHERE userfield0 = 'U-000100'"), "1");
    // The next new user takes the next id.
    {
        uicommon::ScopedMenuChooser newUser(uicommon::chooseText(QStringLiteral("New User")));
        QTest::mouseClick(w().Box2(1), Qt::LeftButton, {}, QPoint(3, 3));
    }
    EXPECT_EQ(w().Userfield(0)->text(), "U-000101");
}

// Another program reads the items file (a database tool, a second copy of
// the program in the middle of a listing) while the user deletes an item:
// the delete cannot be kept. The item stays shown and counted, the user is
// told it was not deleted, and its reservation queue is still there; before,
// the page moved on as if it had gone and the queue was lost.
TEST_P(LocalPageCommands, ADeleteTheFileCannotKeepIsSaidAndUndoneWhole)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    addItem("I1", "IN", "1", "", "Drill");
    addItem("I2", "IN", "1", "", "Saw");
    addUser("U1");
    countRecords();
    typeIds("Reserve Items for Users", "U1", "I1");
    ASSERT_EQ(cli(init::dbNames.logbase, "SELECT itemid FROM reservelist"), "I1");
    show(4, "I1", "items");

    // A read inside a transaction holds the file's shared lock to its end.
    FileHolder reader(support.file(init::dbNames.itemsbase + ".hdb"),
                      "BEGIN;\nSELECT COUNT(*) FROM items WHERE itemfield0 = 'I1';\n", "1");
    ASSERT_FALSE(HasFailure());

    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    ButtonBox *del = shownButton(w(), QStringLiteral("Delete"));
    ASSERT_NE(del, nullptr);
    QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(rec.ui.questions().size(), 2);
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().last(), "The item \"I1\" was not deleted: " + testutil::heldRowsSaid());
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(w().Itemfield(0)->text(), "I1");
    EXPECT_EQ(init::numitems, 2);

    reader.release();
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 <> '*****' ORDER BY 1"),
              "I1\nI2");
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT itemid, userid FROM reservelist").replace('|', ' '), "I1 U1");
}

// Another station holds the loans file in a write transaction for two
// seconds while the user deletes an item: the delete waits its turn, the
// window repainting meanwhile, and the item and its loans' rows go once the
// station lets go.
TEST_P(LocalPageCommands, ADeleteWhileAnotherStationBrieflyHoldsTheLoansFileWaitsItsTurn)
{
    addItem("I1", "IN", "1", "", "Drill");
    addItem("I2", "IN", "1", "", "Saw");
    countRecords();
    show(4, "I1", "items");
    testutil::HeldFile station(support.file(init::dbNames.logbase + ".hdb"), 2);
    ASSERT_TRUE(station.held);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
    ButtonBox *del = shownButton(w(), QStringLiteral("Delete"));
    ASSERT_NE(del, nullptr);
    const quint64 yieldsBefore = yielding::yieldCount();
    QElapsedTimer took;
    took.start();
    QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_GE(took.elapsed(), 1000);
    EXPECT_GT(yielding::yieldCount() - yieldsBefore, 10u);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 <> '*****' ORDER BY 1"),
              "I2");
    EXPECT_EQ(init::numitems, 1);
}

// Another station keeps a local file held in a write transaction past the
// wait of the program's statements (5 s) while the user stores, deletes or
// empties: each route says so in the program's words, as a booking does,
// not in the file library's ("database is locked"), stores or deletes
// nothing and keeps the page's edits; once the station lets go, the same
// command goes through.
TEST_P(LocalPageCommands, AFileAnotherStationHoldsPastTheWaitIsSaidInTheProgramsWordsAndKeptWhole)
{
    addItem("I1", "IN", "1", "", "Drill");
    addItem("I2", "IN", "1", "", "Saw");
    addItem("I3", "IN", "1", "", "Axe");
    countRecords();
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List",
                            QDir(templates).filePath("Item List")));
    w().show();
    const QString held = testutil::heldRowsSaid();
    const auto click = [](const char *text) {
        ButtonBox *button = shownButton(w(), QLatin1String(text));
        ASSERT_NE(button, nullptr) << text;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
    };
    const QString items = "SELECT itemfield0 || ' ' || itemfield1 FROM items WHERE itemfield0 <> '*****' ORDER BY 1";
    const struct Case {
        const char *route;
        std::function<void()> act;
        QString said;
        QString after;
    } cases[] = {
        {"the item page's Update",
         [&] {
             show(4, "I1", "items");
             QLineEdit *box = w().Itemfield(1);
             box->setFocus(Qt::MouseFocusReason);
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClicks(box, "7");
             click("Update");
         },
         "The item \"I1\" could not be stored; your changes are still on the page.\n\n" + held,
         "I1 Drill7\nI2 Saw\nI3 Axe"},
        {"the item page's Delete",
         [&] {
             show(4, "I1", "items");
             rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
             click("Delete");
         },
         held, "I2 Saw\nI3 Axe"},
        {"Delete in the item list",
         [&] {
             mainwin::dobuttons(3);
             kinds::Listbox *list = w().ListBox1();
             ASSERT_EQ(list->ListCount(), 2);
             ASSERT_EQ(list->Cell(0, 0), "I2");
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 0)).center());
             rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
             QTest::keyClick(list, Qt::Key_Delete);
         },
         "Another station was changing this Item and did not let go of it in time: it was not deleted. Try again "
         "in a moment.\rI2",
         "I3 Axe"},
        {"Empty Item database",
         [&] {
             rec.ui.answers = {ui::Answer::Yes};
             mainwin::dobuttons(104);
         },
         held, ""},
    };
    QString before = cli(init::dbNames.itemsbase, items);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        rec.ui.clear();
        testutil::HeldFile station(support.file(init::dbNames.itemsbase + ".hdb"));
        ASSERT_TRUE(station.held);
        c.act();
        EXPECT_EQ(messages(), QStringList{c.said});
        ASSERT_TRUE(station.release());
        EXPECT_EQ(cli(init::dbNames.itemsbase, items), before);
        EXPECT_EQ(cli(init::dbNames.itemsbase, "PRAGMA integrity_check"), "ok");
        // Once let go, the same command goes through.
        rec.ui.clear();
        c.act();
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
        EXPECT_EQ(cli(init::dbNames.itemsbase, items), c.after);
        before = c.after;
    }
}

// Two stations on one database show the same record. The other station
// (the server's own client) stores an edit of one box after this page
// showed the record; this page's user types into another box and leaves
// the page for the main menu: both edits are in the row. Then the other
// station stores again, also over the box typed into and the update
// stamp, and the user types a digit into that box and takes it back: the
// page holds what it showed, so leaving it writes nothing at all.
TEST_P(PageCommands, AnotherStationsEditOfAnotherBoxIsKept)
{
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U1", "Ann");
    addLocation("L1", "Store");
    countRecords();
    struct Case {
        int page;
        const char *id, *table, *idColumn, *typedColumn, *otherColumn, *stampColumn;
        QLineEdit *typed;
        QString base, before;
    };
    const QList<Case> cases{
        {4, "I1", "items", "itemfield0", "itemfield1", "itemfield5", "itemfield13", w().Itemfield(1),
         init::dbNames.itemsbase, "Drill"},
        {5, "U1", "users", "userfield0", "userfield4", "userfield19", "userfield23", w().Userfield(4),
         init::dbNames.userbase, "Dept"},
        {7, "L1", "locations", "locfield0", "locfield1", "locfield2", "locfield23", w().Userfield(76),
         init::dbNames.locbase, "Store"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const auto otherStation = [&](const QString &sets) {
            cli(c.base, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = '%4'").arg(c.table, sets, c.idColumn, c.id));
        };
        const auto row = [&] {
            QStringList values;
            for (const char *column : {c.typedColumn, c.otherColumn, c.stampColumn})
                values << cli(c.base, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'")
                                          .arg(column, c.table, c.idColumn, c.id));
            return values.join('|');
        };
        const auto leave = [&] {
            QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3)); // "Menu"
            EXPECT_EQ(shown(), 0);
        };

        show(c.page, c.id, c.table);
        ASSERT_EQ(c.typed->text(), c.before);
        otherStation(QStringLiteral("%1 = 'new@example.org'").arg(c.otherColumn));
        c.typed->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(c.typed, Qt::Key_End);
        QTest::keyClicks(c.typed, "7");
        leave();
        EXPECT_EQ(row().section('|', 0, 1), c.before + "7|new@example.org");

        show(c.page, c.id, c.table);
        otherStation(QStringLiteral("%1 = 'Theirs', %2 = 'other@example.org', %3 = 'their stamp'")
                         .arg(c.typedColumn, c.otherColumn, c.stampColumn));
        c.typed->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(c.typed, Qt::Key_End);
        QTest::keyClick(c.typed, Qt::Key_8);
        QTest::keyClick(c.typed, Qt::Key_Backspace);
        ASSERT_EQ(w().update, 1);
        leave();
        EXPECT_EQ(row(), "Theirs|other@example.org|their stamp");
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// Another station (the server's own client) stores an edit of the very box
// this page's user types into after the page showed the record. Leaving
// the page asks before the other station's edit is written over: No keeps
// both, the edit on the page unstored (and the page, as the user does not
// give it up), Yes stores it. After a store of its own the page compares
// with what it stored: the next edit goes without a question, also where
// the other station stored the same text, until the other station stores
// another.
TEST_P(PageCommands, AnEditOfABoxAnotherStationChangedMeanwhileIsAsked)
{
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U1", "Ann");
    addLocation("L1", "Store");
    countRecords();
    const auto asked = [](const char *noun, const char *id) {
        return QStringLiteral("The %1 \"%2\" was changed after this page showed it (at another station, or by a "
                              "booking), in a box you changed too: it now holds \"Theirs\". Store your changes "
                              "over it?")
            .arg(QLatin1String(noun), QLatin1String(id));
    };
    struct Case {
        int page;
        const char *id, *table, *noun, *idColumn, *typedColumn;
        QLineEdit *typed;
        QString base, before;
    };
    const QList<Case> cases{
        {4, "I1", "items", "item", "itemfield0", "itemfield1", w().Itemfield(1), init::dbNames.itemsbase, "Drill"},
        {5, "U1", "users", "user", "userfield0", "userfield4", w().Userfield(4), init::dbNames.userbase, "Dept"},
        {7, "L1", "locations", "location", "locfield0", "locfield1", w().Userfield(76), init::dbNames.locbase,
         "Store"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const auto stored = [&] {
            return cli(c.base,
                       QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'").arg(c.typedColumn, c.table, c.idColumn, c.id));
        };
        show(c.page, c.id, c.table);
        ASSERT_EQ(c.typed->text(), c.before);
        cli(c.base, QStringLiteral("UPDATE %1 SET %2 = 'Theirs' WHERE %3 = '%4'").arg(c.table, c.typedColumn, c.idColumn, c.id));
        c.typed->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(c.typed, Qt::Key_End);
        QTest::keyClicks(c.typed, "7");
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::No, ui::Answer::No};
        QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3)); // "Menu"
        EXPECT_EQ(rec.ui.questions(), (QStringList{asked(c.noun, c.id), kGiveUp}));
        EXPECT_EQ(shown(), c.page);
        EXPECT_EQ(c.typed->text(), c.before + "7");
        EXPECT_EQ(stored(), "Theirs");

        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(rec.ui.questions(), QStringList{asked(c.noun, c.id)});
        EXPECT_EQ(shown(), 0);
        EXPECT_EQ(stored(), c.before + "7");
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();

    // The item page's Update, the page staying on the item.
    show(4, "I1", "items");
    const struct {
        const char *theirs; // stored at the other station first; none: nothing
        const char *typed;
        bool asked;
    } steps[] = {
        {nullptr, "Saw", false},
        {nullptr, "Plane", false},
        {"Chisel", "Chisel", false},
        {"Theirs", "Hammer", true},
    };
    for (const auto &st : steps) {
        SCOPED_TRACE(st.typed);
        if (st.theirs)
            cli(init::dbNames.itemsbase,
                QStringLiteral("UPDATE items SET itemfield1 = '%1' WHERE itemfield0 = 'I1'").arg(QLatin1String(st.theirs)));
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::No};
        const QString name = updateName(QLatin1String(st.typed));
        EXPECT_EQ(rec.ui.questions(), st.asked ? QStringList{asked("item", "I1")} : QStringList{});
        EXPECT_EQ(name, st.asked ? QString("Theirs") : QString(st.typed));
    }
}

// A record this page shows is deleted at another station (the server's own
// client); its Delete then says the record is gone instead of asking the
// two questions about it and ending without a word, and nothing of it is
// stored again.
TEST_P(PageCommands, DeleteOfARecordAnotherStationDeletedSaysItIsGone)
{
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U1", "Ann");
    addLocation("L1", "Store");
    countRecords();
    const struct {
        int page;
        const char *id, *table, *idColumn;
        QString base;
        const char *said;
    } cases[] = {
        {4, "I1", "items", "itemfield0", init::dbNames.itemsbase,
         "The item \"I1\" is no longer on file: another station has deleted it."},
        {5, "U1", "users", "userfield0", init::dbNames.userbase,
         "The user \"U1\" is no longer on file: another station has deleted it."},
        {7, "L1", "locations", "locfield0", init::dbNames.locbase,
         "The location \"L1\" is no longer on file: another station has deleted it."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        show(c.page, c.id, c.table);
        cli(c.base, QStringLiteral("DELETE FROM %1 WHERE %2 = '%3'").arg(c.table, c.idColumn, c.id));
        rec.ui.clear();
        ButtonBox *del = shownButton(w(), QStringLiteral("Delete"));
        ASSERT_NE(del, nullptr);
        QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(messages(), QStringList{c.said});
        EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join("\n").toStdString();
        // Left unedited, the page goes without offering the record again.
        rec.ui.clear();
        QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3)); // "Menu"
        EXPECT_EQ(shown(), 0);
        EXPECT_TRUE(rec.ui.events.isEmpty());
        EXPECT_EQ(cli(c.base, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'").arg(c.table, c.idColumn, c.id)),
                  "0");
    }
}

// A record this page shows is deleted at another station, and this page's
// user then types into it and leaves the page: before the question whether
// to add it again, the user is told why it is asked. No leaves it deleted,
// Yes stores it again with what was typed.
TEST_P(PageCommands, AnEditOfARecordAnotherStationDeletedSaysItIsGoneBeforeItIsAddedAgain)
{
    addItem("I1", "IN", "1", "", "Drill");
    countRecords();
    const QString gone = "The item \"I1\" is no longer on file: another station has deleted it.";
    for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        SCOPED_TRACE(answer == ui::Answer::Yes ? "added again" : "left deleted");
        show(4, "I1", "items");
        cli(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 = 'I1'");
        QLineEdit *name = w().Itemfield(1);
        name->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, "7");
        rec.ui.clear();
        rec.ui.answers = {answer};
        QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3)); // "Menu"
        EXPECT_EQ(messages(), QStringList{gone});
        EXPECT_EQ(rec.ui.questions(), QStringList{"Are you sure you wish to add a new record"});
        EXPECT_EQ(shown(), 0);
        EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'I1'"),
                  answer == ui::Answer::Yes ? "Drill7" : "");
        if (answer == ui::Answer::No)
            addItem("I1", "IN", "1", "", "Drill");
    }
}

TEST_P(PageCommands, ANewItemFromTheFileMenuIsStoredBySave)
{
    addItem("I1");
    countRecords();
    menu("FileNew");
    ASSERT_EQ(shown(), 4);
    EXPECT_EQ(title(), "Item Details");
    EXPECT_EQ(w().newrec, 1);
    const QString id = w().Itemfield(0)->text();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_NE(id, "I1");
    w().Itemfield(1)->setText("Ladder");
    menu("saveitem");
    EXPECT_EQ(w().newrec, 0);
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = '" + id + "'"), "Ladder");
    EXPECT_EQ(rowsOf(init::dbNames.itemsbase, "items"), 2);
}

// A new record typed under an id another record holds: Update says why and
// the page stays with everything typed (leaving it is refused the same way);
// with the id changed, Update stores the record as typed.
TEST_P(PageCommands, ANewRecordUnderATakenIdKeepsThePageAndWhatWasTyped)
{
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U1", "Ann");
    addLocation("L1", "Store");
    countRecords();
    const struct {
        int page;
        const char *table, *idColumn, *column, *noun;
        QLineEdit *id, *field;
        QString base;
        int newButton, update;
    } pages[] = {
        {4, "items", "itemfield0", "itemfield1", "item", w().Itemfield(0), w().Itemfield(1), init::dbNames.itemsbase, 30, 17},
        {5, "users", "userfield0", "userfield2", "user", w().Userfield(0), w().Userfield(2), init::dbNames.userbase, 31, 13},
        {7, "locations", "locfield0", "locfield1", "location", w().Userfield(75), w().Userfield(76), init::dbNames.locbase, 8, 10},
    };
    const auto typeInto = [](QLineEdit *box, const QString &text) {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, text);
    };
    const auto click = [](int box) { QTest::mouseClick(w().Box4(box), Qt::LeftButton, {}, QPoint(3, 3)); };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.table);
        rec.ui.clear();
        const QString taken = QString(p.table).left(1).toUpper() + "1";
        show(p.page, taken, p.table);
        const QString theirs = p.field->text();
        click(p.newButton);
        ASSERT_EQ(w().newrec, 1);
        typeInto(p.id, taken);
        typeInto(p.field, "Ladder");
        const auto stored = [&](const QString &id) {
            return cli(p.base, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'").arg(p.column, p.table, p.idColumn, id));
        };
        const QString duplicate =
            QStringLiteral("Duplicated number for %1. Could not update record.  Please check serial number settings.")
                .arg(p.noun);
        click(p.update);
        EXPECT_EQ(messages(), QStringList{duplicate});
        EXPECT_TRUE(rec.ui.questions().isEmpty());
        rec.ui.answers.push_back(ui::Answer::No);
        QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3)); // "Menu"
        EXPECT_EQ(messages(), (QStringList{duplicate, duplicate}));
        EXPECT_EQ(rec.ui.questions(), QStringList{kGiveUp});
        EXPECT_EQ(shown(), p.page);
        EXPECT_EQ(w().newrec, 1);
        EXPECT_EQ(p.id->text(), taken);
        EXPECT_EQ(p.field->text(), "Ladder");
        EXPECT_EQ(stored(taken), theirs);
        EXPECT_EQ(rowsOf(p.base, p.table), 1);

        typeInto(p.id, "N2");
        click(p.update);
        EXPECT_EQ(messages().size(), 2) << messages().join("\n").toStdString();
        EXPECT_EQ(stored("N2"), "Ladder");
        EXPECT_EQ(stored(taken), theirs);
        QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(shown(), 0);
    }
}

// New pressed by mistake: with the automatic ids on, the new record is
// stored as it always was when the page is left. With them off (no digits,
// no prefix or suffix in the kind's numbering), or with the proposed id
// cleared, its id is empty: leaving says so and asks whether to leave
// without the record. No keeps the page as it is; Yes goes on to the main
// menu, storing nothing.
TEST_P(PageCommands, NewPressedByMistakeCanBeLeftWithoutItsRecord)
{
    addItem("I1");
    addUser("U1", "Ann");
    addLocation("L1", "Store");
    countRecords();
    const struct {
        int page;
        const char *table, *id, *column;
        QString base;
        int newButton;
        QLineEdit *idBox;
    } pages[] = {
        {4, "items", "I1", "itemfield", init::dbNames.itemsbase, 30, w().Itemfield(0)},
        {5, "users", "U1", "userfield", init::dbNames.userbase, 31, w().Userfield(0)},
        {7, "locations", "L1", "locfield", init::dbNames.locbase, 8, w().Userfield(75)},
    };
    const auto menuButton = [] { QTest::mouseClick(w().Box2(4), Qt::LeftButton, {}, QPoint(3, 3)); };
    for (const char *mode : {"numbered", "cleared", "unnumbered"}) {
        const bool numbered = QByteArray(mode) == "numbered";
        for (const auto &p : pages) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(p.table, mode).toStdString());
            // The numbering as the settings leave it with the automatic ids
            // off: no digits, no prefix, no suffix.
            if (QByteArray(mode) == "unnumbered")
                ASSERT_TRUE(exec(p.base, "UPDATE " + QLatin1String(p.table) + " SET " + p.column + "1 = '0', " +
                                             p.column + "3 = '', " + p.column + "4 = '' WHERE " + p.column +
                                             "0 = '*****'"));
            rec.ui.clear();
            const int rows = rowsOf(p.base, p.table);
            show(p.page, p.id, p.table);
            QTest::mouseClick(w().Box4(p.newButton), Qt::LeftButton, {}, QPoint(3, 3)); // "New"
            ASSERT_EQ(shown(), p.page);
            ASSERT_EQ(w().newrec, 1);
            ASSERT_EQ(p.idBox->text().isEmpty(), QByteArray(mode) == "unnumbered") << p.idBox->text().toStdString();
            if (QByteArray(mode) == "cleared") {
                p.idBox->setFocus(Qt::MouseFocusReason);
                p.idBox->selectAll();
                QTest::keyClick(p.idBox, Qt::Key_Delete);
                ASSERT_TRUE(p.idBox->text().isEmpty());
            }
            if (numbered) {
                menuButton();
                EXPECT_EQ(shown(), 0);
                EXPECT_TRUE(rec.ui.events.isEmpty()) << messages().join("\n").toStdString();
                EXPECT_EQ(rowsOf(p.base, p.table), rows + 1);
                continue;
            }
            rec.ui.answers = {ui::Answer::No};
            menuButton();
            EXPECT_EQ(messages(), QStringList{"You cannot enter empty id numbers"});
            EXPECT_EQ(rec.ui.questions(), QStringList{kGiveUp});
            EXPECT_EQ(shown(), p.page);
            EXPECT_EQ(w().newrec, 1);

            rec.ui.answers = {ui::Answer::Yes};
            menuButton();
            EXPECT_EQ(rec.ui.questions(), (QStringList{kGiveUp, kGiveUp}));
            EXPECT_EQ(messages().size(), 2) << messages().join("\n").toStdString();
            EXPECT_EQ(shown(), 0);
            EXPECT_EQ(w().newrec, 0);
            EXPECT_EQ(w().update, 0);
            EXPECT_EQ(rowsOf(p.base, p.table), rows);
        }
    }
}

// A new item under an id another item holds, given up by each command that
// leaves the page or replaces its record: the refusal is said once, the
// question asked once, and the command goes on; the other item keeps its
// values and no row is added.
TEST_P(PageCommands, EveryCommandThatLeavesARefusedRecordAsksOnceAndGoesOn)
{
    addItem("I1", "IN", "1", "", "Drill");
    addItem("I2", "IN", "1", "", "Saw");
    countRecords();
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List",
                            QDir(templates).filePath("Item List")));
    QLineEdit *id = w().Itemfield(0), *name = w().Itemfield(1);
    const auto typeInto = [](QLineEdit *box, const QString &text) {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, text);
    };
    const auto click = [](ButtonBox *button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3)); };
    const struct {
        const char *route;
        std::function<void()> act;
        std::function<bool()> wentOn;
    } routes[] = {
        {"Menu", [&] { click(w().Box2(4)); }, [] { return shown() == 0; }},
        {"Back", [&] { click(w().Box2(8)); }, [] { return shown() == 3; }},
        {"New", [&] { click(w().Box4(30)); },
         [&] { return shown() == 4 && w().newrec == 1 && name->text().isEmpty() && id->text() != "I1"; }},
        {"Search menu's next", [] { menu("SearchShowNextSetOfRecords"); },
         [&] { return shown() == 4 && w().newrec == 0 && id->text().startsWith("I") && name->text() != "Ladder"; }},
        {"Search menu's find",
         [&] {
             menu("SearchFindinItems");
             typeInto(w().Search(), "Saw");
             QTest::keyClick(w().Search(), Qt::Key_Return);
         },
         [] { return shown() == 3; }},
    };
    const QString duplicate =
        QStringLiteral("Duplicated number for item. Could not update record.  Please check serial number settings.");
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        w().TabPanel1()->setValue(3);
        show(4, "I1", "items");
        click(w().Box4(30)); // "New"
        ASSERT_EQ(w().newrec, 1);
        typeInto(id, "I1");
        typeInto(name, "Ladder");
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        r.act();
        EXPECT_EQ(messages(), QStringList{duplicate});
        EXPECT_EQ(rec.ui.questions(), QStringList{kGiveUp});
        EXPECT_TRUE(r.wentOn()) << "page " << shown() << " id " << id->text().toStdString() << " name "
                                << name->text().toStdString() << " newrec " << w().newrec;
        EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'I1'"), "Drill");
        EXPECT_EQ(rowsOf(init::dbNames.itemsbase, "items"), 2);
        w().newrec = 0;
        w().update = 0;
    }
}

// Two stations share the users' numbering row: this one makes a user with
// the keys, another station (its own connection, the server's client) then
// makes the next user and moves the shared counter on, as its program
// does. This station's next new user takes the number after that one,
// instead of offering the number the other station has used, being told it
// is taken and sent back to the menu at every try.
TEST_P(PageCommands, ANewUserAfterAnotherStationsTakesTheSharedNextNumber)
{
    countRecords();
    w().show();
    QApplication::setActiveWindow(&w());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w(), 2000));
    const auto newUser = [this](const QString &name) {
        QTest::keyClick(&w(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(shown(), 5);
        const QString id = w().Userfield(0)->text();
        QWidget *first = w().Userfield(2);
        first->setFocus();
        QTest::keyClicks(first, name);
        // Back to the menu: leaving the page stores the new user.
        QTest::keyClick(&w(), Qt::Key_M, Qt::ControlModifier);
        EXPECT_EQ(shown(), 0);
        return id;
    };
    const QString counter = "SELECT userfield2 FROM users WHERE userfield0 = '*****'";
    EXPECT_EQ(newUser("Ann"), "U-000100");
    EXPECT_EQ(cli(init::dbNames.userbase, counter), "000101");

    // The other station's user and its move of the shared counter.
    ASSERT_TRUE(exec(init::dbNames.userbase, "INSERT INTO users (userfield0, userfield2) VALUES ('U-000101', 'Bob')"));
    ASSERT_TRUE(exec(init::dbNames.userbase, "UPDATE users SET userfield2 = '000102' WHERE userfield0 = '*****'"));

    EXPECT_EQ(newUser("Cy"), "U-000102");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = 'U-000102'"), "Cy");
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = 'U-000101'"), "Bob");
    EXPECT_EQ(cli(init::dbNames.userbase, counter), "000103");
    EXPECT_EQ(rowsOf(init::dbNames.userbase, "users"), 3);
}

// Two stations pressed New at once and were offered the same number; the
// other one stored its user first. The user typed here is stored under the
// next number, said, instead of being dropped for a duplicate id.
TEST_P(PageCommands, ANewUserWhoseNumberAnotherStationStoredFirstTakesTheNext)
{
    countRecords();
    w().show();
    QApplication::setActiveWindow(&w());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w(), 2000));
    QTest::keyClick(&w(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(shown(), 5);
    ASSERT_EQ(w().Userfield(0)->text(), "U-000100");

    // The other station's user under the same number, and its counter move.
    ASSERT_TRUE(exec(init::dbNames.userbase, "INSERT INTO users (userfield0, userfield2) VALUES ('U-000100', 'Bob')"));
    ASSERT_TRUE(exec(init::dbNames.userbase, "UPDATE users SET userfield2 = '000101' WHERE userfield0 = '*****'"));

    QWidget *name = w().Userfield(2);
    name->setFocus();
    QTest::keyClicks(name, "Cy");
    QTest::keyClick(&w(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(messages(), QStringList{"The user id \"U-000100\" was given to another user meanwhile; this user is "
                                      "stored as \"U-000101\"."});
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = 'U-000101'"), "Cy");
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = 'U-000100'"), "Bob");
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = '*****'"), "000102");
    EXPECT_EQ(rowsOf(init::dbNames.userbase, "users"), 2);
}

// Records typed by hand earlier hold the next numbers the numbering would
// give. New passes over them to the first number no record has, instead of
// offering a taken one, saying it is a duplicate and going back to the menu
// at every press.
TEST_P(PageCommands, NewPassesOverNumbersRecordsTypedByHandHold)
{
    addItem("I-000100");
    addItem("I-000101");
    addUser("U-000100");
    countRecords();
    w().show();
    QApplication::setActiveWindow(&w());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w(), 2000));
    const struct {
        Qt::KeyboardModifiers keys;
        int page;
        QWidget *name;
        const char *table, *stem, *next, *after;
    } kinds[] = {{Qt::ControlModifier, 4, w().Itemfield(1), "items", "item", "I-000102", "000103"},
                 {Qt::ControlModifier | Qt::AltModifier, 5, w().Userfield(2), "users", "user", "U-000101", "000102"}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.table);
        const QString base = k.page == 4 ? init::dbNames.itemsbase : init::dbNames.userbase;
        QTest::keyClick(&w(), Qt::Key_N, k.keys);
        ASSERT_EQ(shown(), k.page) << messages().join("\n").toStdString();
        EXPECT_EQ(k.page == 4 ? w().Itemfield(0)->text() : w().Userfield(0)->text(), k.next);
        k.name->setFocus();
        QTest::keyClicks(k.name, "Typed");
        QTest::keyClick(&w(), Qt::Key_M, Qt::ControlModifier);
        EXPECT_EQ(shown(), 0);
        EXPECT_EQ(cli(base, QStringLiteral("SELECT %1field%2 FROM %3 WHERE %1field0 = '%4'")
                                .arg(k.stem, k.page == 4 ? "1" : "2", k.table, k.next)),
                  "Typed");
        EXPECT_EQ(cli(base, QStringLiteral("SELECT %1field2 FROM %2 WHERE %1field0 = '*****'").arg(k.stem, k.table)),
                  k.after);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

TEST_P(PageCommands, NextAndPreviousStoreTheEditAndStopAtTheEnds)
{
    for (const char *id : {"U1", "U2", "U3"})
        addUser(id, QStringLiteral("First %1").arg(id));
    addItem("I1");
    addItem("I2");
    countRecords();

    w().TabPanel1()->setValue(5);
    datastore::dbgoto(0, "users", 0);
    ASSERT_EQ(w().Userfield(0)->text(), "U1");
    menu("SearchShowNextSetOfRecords");
    EXPECT_EQ(w().Userfield(0)->text(), "U2");
    w().Userfield(2)->setText("Changed");
    w().update = 1;
    menu("SearchShowNextSetOfRecords");
    EXPECT_EQ(w().Userfield(0)->text(), "U3");
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = 'U2'"), "Changed");
    // The last user stays shown, and so does the position.
    menu("SearchShowNextSetOfRecords");
    EXPECT_EQ(w().Userfield(0)->text(), "U3");
    EXPECT_EQ(w().currentperson, 2);
    menu("SearchShowPreviousSetOfRecords");
    EXPECT_EQ(w().Userfield(0)->text(), "U2");
    EXPECT_EQ(w().Userfield(2)->text(), "Changed");

    w().TabPanel1()->setValue(4);
    datastore::dbgoto(0, "items", 0);
    menu("SearchShowPreviousSetOfRecords");
    EXPECT_EQ(w().Itemfield(0)->text(), "I1");
    menu("SearchShowNextSetOfRecords");
    menu("SearchShowNextSetOfRecords");
    EXPECT_EQ(w().Itemfield(0)->text(), "I2");
    EXPECT_EQ(w().currentitem, 1);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// The numbering record holds the next ids and is no item. Wherever the
// table holds it (made after the first items on a local file; after an id
// such as "#5" in a server's order), Next from the first item visits every
// item once and never shows it.
TEST_P(PageCommands, NextVisitsEveryItemAndNeverTheNumberingRecord)
{
    addItem("#5");
    addItem("I1");
    countRecords();
    w().show();
    QApplication::setActiveWindow(&w());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w(), 2000));
    // A new item, numbered as the user makes one, stored on leaving the page.
    QTest::keyClick(&w(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(shown(), 4) << messages().join("\n").toStdString();
    const QString made = w().Itemfield(0)->text();
    ASSERT_EQ(made, "I-000100");
    w().Itemfield(1)->setFocus();
    QTest::keyClicks(w().Itemfield(1), "Typed");
    QTest::keyClick(&w(), Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(shown(), 0);
    ASSERT_EQ(cli(init::dbNames.itemsbase, "SELECT COUNT(*) FROM items WHERE itemfield0 = '*****'"), "1");
    ASSERT_EQ(init::numitems, 3);

    w().TabPanel1()->setValue(4);
    datastore::dbgoto(0, "items", 0);
    QStringList visited{w().Itemfield(0)->text()};
    for (int press = 0; press < 3; ++press) {
        menu("SearchShowNextSetOfRecords");
        visited << w().Itemfield(0)->text();
    }
    EXPECT_FALSE(visited.contains("*****")) << visited.join(",").toStdString();
    // The last press stays on the last item.
    EXPECT_EQ(visited.at(3), visited.at(2)) << visited.join(",").toStdString();
    QStringList each = visited.mid(0, 3);
    each.sort();
    EXPECT_EQ(each, (QStringList{"#5", "I-000100", "I1"})) << visited.join(",").toStdString();
    // Back again: the item before the last, not the numbering record.
    menu("SearchShowPreviousSetOfRecords");
    EXPECT_EQ(w().Itemfield(0)->text(), visited.at(1));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

TEST_P(PageCommands, DuplicateCopiesTheShownRecordUnderANewId)
{
    addItem("I1", "IN", "4", "", "Drill");
    exec(init::dbNames.itemsbase, "UPDATE items SET itemfield5 = 'Blue'");
    addUser("U1", "Ann");
    countRecords();
    show(4, "I1", "items");
    menu("EditDuplicate");
    EXPECT_EQ(w().newrec, 1);
    const QString copy = w().Itemfield(0)->text();
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_NE(copy, "I1");
    menu("NavigationGotoMainMenu");
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1, itemfield5 FROM items WHERE itemfield0 = '" + copy + "'")
                  .replace('\t', '|'),
              "Drill|Blue");

    // The user's copy takes the fields and the type, not the money held:
    // the copy has paid nothing in.
    exec(init::dbNames.userbase, "UPDATE users SET userfield24 = '12.50', userfield25 = 'Staff'");
    show(5, "U1", "users");
    ASSERT_EQ(w().Userfield(24)->text(), "12.50");
    menu("EditDuplicate");
    const QString userCopy = w().Userfield(0)->text();
    ASSERT_NE(userCopy, "U1");
    EXPECT_EQ(w().Userfield(24)->text(), "");
    EXPECT_EQ(w().Userfield(25)->text(), "Staff");
    menu("saveitem");
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2, userfield25 FROM users WHERE userfield0 = '" + userCopy + "'")
                  .replace('\t', '|'),
              "Ann|Staff");
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT COUNT(*) FROM users WHERE userfield0 = '" + userCopy +
                                              "' AND COALESCE(userfield24, '') = ''"),
              "1");
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield24 FROM users WHERE userfield0 = 'U1'"), "12.50");
    EXPECT_EQ(rowsOf(init::dbNames.userbase, "users"), 2);
}

void typeIds(const char *row, const char *user, const char *item);

// The copy of an item out on loan is a new item on the shelf: it takes the
// item's own fields, not the loan (the holder, the due date, the booking's
// date and time), and the loan stays the original's alone. Both ways of
// copying an item hold to it: Duplicate and the id box's clone.
TEST_P(PageCommands, ADuplicateOfAnItemOutOnLoanIsNotOnLoan)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U1", "Ann");
    countRecords();
    typeIds("Book Items In/Out to Users", "U1", "I1");
    const QString loan = "SELECT itemfield7, itemfield12, COALESCE(itemfield9, '') <> '', COALESCE(itemfield10, '') <> '' "
                         "FROM items WHERE itemfield0 = 'I1'";
    ASSERT_EQ(cli(init::dbNames.itemsbase, loan).replace('\t', '|'), "OUT|U1|1|1");

    const struct {
        const char *way;
        std::function<void()> copy;
    } ways[] = {
        {"Duplicate",
         [] {
             w().activateWindow();
             QTest::keyClick(&w(), Qt::Key_D, Qt::ControlModifier);
         }},
        {"the clone",
         [] {
             uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Clone Item With Next Serial Number"));
             QLineEdit *id = w().Itemfield(0);
             QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(3, 3), id->mapToGlobal(QPoint(3, 3)));
             QApplication::sendEvent(id, &click);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        show(4, "I1", "items");
        ASSERT_EQ(w().Itemfield(12)->text(), "U1");
        ASSERT_FALSE(w().Itemfield(10)->text().isEmpty());
        way.copy();
        const QString copy = w().Itemfield(0)->text();
        ASSERT_FALSE(copy.isEmpty());
        ASSERT_NE(copy, "I1");
        EXPECT_EQ(w().Itemfield(1)->text(), "Drill");
        for (int n : {9, 10, 11, 12})
            EXPECT_EQ(w().Itemfield(n)->text(), "") << "box " << n;
        QTest::mouseClick(w().Box4(17), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1, itemfield7 FROM items WHERE itemfield0 = '" + copy + "'")
                      .replace('\t', '|'),
                  "Drill|NEW");
        EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT COUNT(*) FROM items WHERE itemfield0 = '" + copy +
                                                   "' AND COALESCE(itemfield9, '') = '' AND COALESCE(itemfield10, '') = '' "
                                                   "AND COALESCE(itemfield11, '') = '' AND COALESCE(itemfield12, '') = ''"),
                  "1");
        EXPECT_EQ(cli(init::dbNames.itemsbase, loan).replace('\t', '|'), "OUT|U1|1|1");
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT itemid FROM curlist"), "I1");
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    }
}

// ---- The dispatcher and the page change ---------------------------------------

TEST_P(PageCommands, TheDispatcherCodes)
{
    // No item yet: the first one is made, under the list's title.
    countRecords();
    mainwin::dobuttons(3);
    EXPECT_EQ(messages(), QStringList{"You don't have any Items to track, I am creating you an item"});
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(title(), "Item Register");
    EXPECT_EQ(w().newrec, 1);
    EXPECT_FALSE(w().Itemfield(0)->text().isEmpty());
    rec.ui.clear();

    // Other words: the literal plural and the kind's own article.
    init::data1title = "box";
    init::data2title = "Person";
    w().newrec = 0;
    init::numitems = 0;
    mainwin::dobuttons(3);
    EXPECT_EQ(messages(), QStringList{"You don't have any Boxs to track, I am creating you an box"});
    w().newrec = 0;
    init::data1title = "item";
    init::data2title = "user";
    rec.ui.clear();

    addUser("U1");
    addItem("I1");
    countRecords();
    mainwin::dobuttons(5);
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(title(), "");
    EXPECT_EQ(w().repTitleLbl()->text(), "User Details");

    mainwin::dobuttons(17);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(title(), "Reserve Item");
    // The reservation's date starts at today by the one clock.
    EXPECT_EQ(w().dueback()->text(), QLocale::system().toString(label::now().date(), QLocale::ShortFormat));
    EXPECT_FALSE(w().due()->isHidden());
    mainwin::dobuttons(18);
    EXPECT_TRUE(w().due()->isHidden());

    // Emptying a database asks first; No deletes nothing.
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No, ui::Answer::No};
    mainwin::dobuttons(104);
    mainwin::dobuttons(106);
    ASSERT_EQ(rec.ui.events.size(), 2);
    EXPECT_EQ(rec.ui.events[0].title, "Delete Records?");
    EXPECT_EQ(rec.ui.events[0].text, "Are you sure you wish to delete these records?\rYou cannot undo deleted items");
    EXPECT_EQ(rec.ui.events[1].title, "Delete Records");
    EXPECT_EQ(counts(), "1 1 0 0");

    // A backup is the local files' only.
    rec.ui.clear();
    mainwin::dobuttons(11);
    EXPECT_EQ(messages(), GetParam() != 0 ? QStringList{"Backing up must be done in your source database"} : QStringList{});
    // The File menu's "Backup Databases Now" the same: the server's
    // databases are not files this station copies, and the user is told so
    // rather than left to think a backup was made (what it copies of local
    // files: Menus.BackupSavesFiveDatabasesThenTheSettingsFiles).
    rec.ui.clear();
    const QDir backups(databaseutils::GetBackupsFolder());
    init::dbNames.numdbs = 3;  // as the database start-up leaves it
    const auto started = qScopeGuard([] { init::dbNames.numdbs = 0; });
    w().menuItem(QStringLiteral("FileBackup"))->trigger();
    if (GetParam() != 0) {
        EXPECT_EQ(messages(), QStringList{"Backing up must be done in your source database"});
        const QStringList copied = backups.entryList({QStringLiteral("halvx*.bak")}, QDir::Files);
        EXPECT_TRUE(copied.isEmpty()) << copied.join(' ').toStdString();
    } else {
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    }

    // Codes outside the table: the banners end, nothing else.
    mainwin::dobuttons(0);
    const int before = shown();
    w().itemlabels()->show();
    w().listlabels()->show();
    init::prefsdictionary.setValue("hxbannerprobe", "kept");
    for (int code : {22, -1}) {
        mainwin::dobuttons(code);
        EXPECT_EQ(shown(), before);
    }
    EXPECT_TRUE(w().itemlabels()->isHidden());
    EXPECT_TRUE(w().listlabels()->isHidden());
    EXPECT_TRUE(QString::fromUtf8(testutil::readFile(support.file("Preferences/HXEPrefs.prf"))).contains("hxbannerprobe"));
}

TEST_P(PageCommands, ThePageChangeKeepsThePageMemoryAndPreparesThePage)
{
    addUser("U1");
    addItem("I1");
    countRecords();
    kinds::PagePanel *panel = w().TabPanel1();
    panel->setValue(5);
    panel->setValue(3);
    EXPECT_EQ(w().thislayer, 3);
    EXPECT_EQ(w().previouslayer, 5);

    setPref("dispnumpre", "INV");
    setPref("dispnumbody", "42");
    w().itemid()->setText("left over");
    w().setContentSize(1200, 700);
    panel->setValue(1);
    EXPECT_EQ(w().transactionid()->text(), "Transaction ID: INV42");
    EXPECT_EQ(w().itemid()->text(), "");
    EXPECT_EQ(w().Width(), 1200);
    EXPECT_EQ(w().Height(), 600);
    // Without the two preferences: their defaults, no prefix and 1.
    init::prefsdictionary.Remove("dispnumpre");
    init::prefsdictionary.Remove("dispnumbody");
    panel->setValue(0);
    panel->setValue(1);
    EXPECT_EQ(w().transactionid()->text(), "Transaction ID: 1");
    for (int page : {0, 2, 3, 4, 5, 6, 7, 8, 12}) {
        w().setContentSize(1200, 700);
        panel->setValue(page);
        EXPECT_EQ(w().Width(), 1023) << page;
        EXPECT_EQ(w().Height(), 600) << page;
    }
    // The report wizard starts at its first step.
    panel->setValue(0);
    if (w().PagePanel1()->panelCount() > 1)
        w().PagePanel1()->setValue(1);
    panel->setValue(12);
    EXPECT_EQ(w().PagePanel1()->value(), 0);
    panel->setValue(8);
    EXPECT_EQ(title(), "Main Menu");
    EXPECT_EQ(w().previouslabel, "Main Menu");
}

TEST_P(PageCommands, TheCommitStoresByItsFlags)
{
    addItem("I1");
    addUser("U1");
    countRecords();
    // A new record while the list page shows: nothing stored.
    w().TabPanel1()->setValue(3);
    w().newrec = 1;
    datastore::updateornot();
    EXPECT_EQ(w().newrec, 0);
    // Caption editing on the item page stores nothing.
    show(4, "I1", "items");
    w().Itemfield(0)->setText("I9");
    w().itemlabels()->show();
    w().newrec = 1;
    datastore::updateornot();
    EXPECT_EQ(w().newrec, 0);
    w().itemlabels()->hide();
    EXPECT_EQ(counts(), "1 1 0 0");

    // New and typed into: one insert, then one update, then nothing.
    show(5, "U1", "users");
    w().Userfield(0)->setText("U2");
    w().Userfield(2)->setText("New");
    w().newrec = 1;
    w().update = 1;
    datastore::updateornot();
    EXPECT_EQ(w().newrec, 0);
    EXPECT_EQ(w().update, 1);
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = 'U2'"), "New");
    w().Userfield(2)->setText("Again");
    datastore::updateornot();
    EXPECT_EQ(w().update, 0);
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = 'U2'"), "Again");
    datastore::updateornot();
    EXPECT_EQ(rowsOf(init::dbNames.userbase, "users"), 2);

    // A taken id: each commit says why and writes nothing; the record stays
    // new on the page until its id is put right.
    show(4, "I1", "items");
    w().newrec = 1;
    EXPECT_FALSE(datastore::updateornot());
    EXPECT_FALSE(datastore::updateornot());
    EXPECT_EQ(w().newrec, 1);
    EXPECT_EQ(messages().size(), 2) << messages().join("\n").toStdString();
    for (const QString &said : messages())
        EXPECT_TRUE(said.startsWith("Duplicated number for item")) << said.toStdString();
    EXPECT_EQ(rowsOf(init::dbNames.itemsbase, "items"), 1);
    w().newrec = 0;
}

// ---- Read-only mode ------------------------------------------------------------

TEST_P(PageCommands, ReadOnlyRefusesEveryRouteThatWritesRecords)
{
    addItem("I1");
    addUser("U1");
    addLocation("L1", "Store");
    addLoan("I1", "U1", 1);
    countRecords();
    const QString before = counts();
    struct Route {
        const char *name;
        std::function<void()> run;
    };
    auto onPage = [this](int page, const char *id, const char *table, std::function<void()> then) {
        return [=, this] {
            show(page, id, table);
            then();
        };
    };
    const QList<Route> routes{
        {"code 4", [] { mainwin::dobuttons(4); }},
        {"code 6", [] { mainwin::dobuttons(6); }},
        {"code 13", [] { mainwin::dobuttons(13); }},
        {"code 21", [] { mainwin::dobuttons(21); }},
        {"code 44", [] { mainwin::dobuttons(44); }},
        {"code 66", [] { mainwin::dobuttons(66); }},
        {"code 104", [] { mainwin::dobuttons(104); }},
        {"code 105", [] { mainwin::dobuttons(105); }},
        {"code 106", [] { mainwin::dobuttons(106); }},
        {"code 9", [] { mainwin::dobuttons(9); }},
        {"File New", [] { menu("FileNew"); }},
        {"File User", [] { menu("FileUser"); }},
        {"Import", [] { menu("NavigationImport"); }},
        {"Duplicate", onPage(4, "I1", "items", [] { menu("EditDuplicate"); })},
        {"item New", onPage(4, "I1", "items", [] { mainwin::buttonitems(4); })},
        {"item Delete", onPage(4, "I1", "items", [] { mainwin::buttonitems(5); })},
        {"user New", onPage(5, "U1", "users", [] { mainwin::buttonlayers(4); })},
        {"user Delete", onPage(5, "U1", "users", [] { mainwin::buttonlayers(5); })},
        {"location New", onPage(7, "L1", "locations", [] { mainwin::buttonlayers(24); })},
        {"location Delete", onPage(7, "L1", "locations", [] { mainwin::buttonlayers(25); })},
        {"user picture Remove", onPage(5, "U1", "users", [] { w().Box2(13)->push(); })},
        {"location picture Remove", onPage(7, "L1", "locations", [] { w().Box2(14)->push(); })},
        {"item Reset", onPage(4, "I1", "items", [this] {
             testutil::HeldKeys alt(true);
             rec.ui.answers = {ui::Answer::Yes};
             mainwin::buttonitems(12);
         })},
        {"Save of an edit", onPage(4, "I1", "items", [] {
             w().Itemfield(1)->setText("changed");
             w().update = 1;
             menu("saveitem");
         })},
        // A kind without records: the commands count it again (another
        // station may have stored some), so it is emptied in the database
        // for the command and its record put back after.
        {"first item", [this] {
             ASSERT_TRUE(exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 = 'I1'"));
             init::numitems = 0;
             mainwin::dobuttons(3);
             addItem("I1");
         }},
        {"first user for booking", [this] {
             ASSERT_TRUE(exec(init::dbNames.userbase, "DELETE FROM users WHERE userfield0 = 'U1'"));
             init::numusers = 0;
             mainwin::dobuttons(0);
             addUser("U1");
         }},
    };
    // The preference, and the read-only level on its own.
    for (int level : {0, 5}) {
        init::userlevel = level;
        setPref("readonly", level == 0);
        for (const Route &r : routes) {
            SCOPED_TRACE(QStringLiteral("level %1, %2").arg(level).arg(r.name).toStdString());
            countRecords();
            w().newrec = 0;
            w().update = 0;
            rec.ui.clear();
            r.run();
            // At level 5 the level itself refuses some commands first, silently.
            if (level == 0 || !messages().isEmpty())
                EXPECT_EQ(messages(), QStringList{kReadOnly});
            EXPECT_EQ(rec.ui.questions(), QStringList{});
            EXPECT_NE(shown(), 6);
            EXPECT_EQ(counts(), before);
        }
    }
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1 FROM items"), "Name of I1");
}

TEST_P(PageCommands, ReadOnlyHidesTheItemArrowsAndTheValueListsDecideTheOthers)
{
    const QString lists = personality::GetDataListFolder(QString());
    ASSERT_FALSE(lists.isEmpty());
    QDir(lists).removeRecursively();
    QDir().mkpath(lists);
    for (const char *name : {"datalist2", "userlist3", "loclist17"}) {
        QFile f(QDir(lists).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Red\rGreen\n");
    }
    w().Toplabel()->setText("Item Details");
    details::showValueListArrows();
    for (int n = 0; n <= 14; ++n)
        EXPECT_EQ(!w().PopupArrow1(n)->isHidden(), n == 1) << n;
    EXPECT_FALSE(w().PopupArrow1(15)->isHidden());
    for (int n = 0; n <= 16; ++n) {
        EXPECT_EQ(!w().usrPopupData(n)->isHidden(), n == 2) << n;
        EXPECT_EQ(!w().locPopupData(n)->isHidden(), n == 16) << n;
    }
    setPref("readonly", true);
    details::showValueListArrows();
    for (int n = 0; n <= 15; ++n)
        EXPECT_EQ(w().PopupArrow1(n)->isHidden(), n != 15) << n;
    EXPECT_FALSE(w().usrPopupData(2)->isHidden());
}

// ---- Back, deleting, value lists -----------------------------------------------

TEST_P(PageCommands, AnEditIsStoredWhenItsPageIsLeftByAnyRoute)
{
    addItem("I1");
    addUser("U1");
    countRecords();
    // Back from the item page to the page before it.
    w().TabPanel1()->setValue(3);
    show(4, "I1", "items");
    w().Itemfield(1)->setText("Back");
    w().update = 1;
    w().Box2(8)->push();
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1 FROM items"), "Back");
    // The page panel changed directly by some other part.
    show(5, "U1", "users");
    w().Userfield(2)->setText("Direct");
    w().update = 1;
    w().TabPanel1()->setValue(0);
    EXPECT_EQ(w().update, 0);
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users"), "Direct");
    // Back to a details page reloads its record by id.
    w().TabPanel1()->setValue(5);
    w().Userfield(2)->setText("not stored");
    w().TabPanel1()->setValue(3);
    w().Box2(8)->push();
    EXPECT_EQ(shown(), 5);
    EXPECT_EQ(title(), "User Details");
    EXPECT_EQ(w().Userfield(2)->text(), "Direct");
    // Back to a details page whose record id is empty does nothing at all.
    w().TabPanel1()->setValue(4);
    w().TabPanel1()->setValue(3);
    w().Toplabel()->setText("List");
    datastore::currentitemdbindex.clear();
    w().Box2(8)->push();
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(title(), "List");
    // Home from the booking page in dispatch mode: the report wizard first.
    w().TabPanel1()->setValue(1);
    w().dispctrl = mainwin::main::TillQuickQuote;
    menu("NavigationGotoMainMenu");
    EXPECT_EQ(shown(), 12);
    EXPECT_EQ(w().dispctrl, 0);
    menu("NavigationGotoMainMenu");
    EXPECT_EQ(shown(), 0);
}

TEST_P(PageCommands, AUserHoldingItemsIsNotDeleted)
{
    addItem("I1", "OUT", "1", "U1");
    addItem("I2", "OUT", "1", "U1");
    addUser("U1");
    addUser("U2");
    addLoan("I1", "U1", 1);
    addLoan("I2", "U1", 1);
    countRecords();
    show(5, "U1", "users");
    mainwin::buttonlayers(5);
    EXPECT_EQ(messages(),
              QStringList{"This User still has 2 Items booked out and cannot be deleted. Book them in first."});
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    EXPECT_EQ(counts(), "2 2 0 2");

    // The user page's list menu: the items the user holds now.
    w().ending = "s";
    w().navlistchoice = 42;
    Q_EMIT w().NavMenu()->Action("user Current");
    EXPECT_EQ(w().ScreenText(9)->text(), "Items Currently With This User");
    EXPECT_EQ(w().ListBox4()->ListCount(), 2);
    EXPECT_EQ(init::prefsdictionary.Text("userdefault"), "1");

    // Save with Alt held on the item page resets the item's loans instead.
    show(4, "I1", "items");
    {
        testutil::HeldKeys alt(true);
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        menu("saveitem");
    }
    EXPECT_EQ(rec.ui.events.value(0).title, "Reset Record?");
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT itemid FROM curlist"), "I2");
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = 'I1'"), "IN");
    rec.ui.clear();
    addLoan("I1", "U1", 1);

    // A user without loans: the two questions, under the item wording.
    rec.ui.clear();
    show(5, "U2", "users");
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    mainwin::buttonlayers(5);
    ASSERT_EQ(rec.ui.events.size(), 2);
    EXPECT_EQ(rec.ui.events[0].title, "Delete Item?");
    EXPECT_EQ(rec.ui.events[1].title, "Delete Linked Item List And Log List?");
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield0 FROM users"), "U1");
}

// A user who has money on deposit is not deleted from the user page: the
// desk holds it for them, and with the record gone nobody could be paid it
// back. Once it is withdrawn, the same button deletes the user.
TEST_P(PageCommands, AUserWithMoneyOnDepositIsNotDeleted)
{
    // The deposit movements' table, as the start-up check makes it.
    databaseutils::dbcreatetablesB(init::dbNames.logbase, QStringLiteral("depositlist"));
    addUser("U1");
    countRecords();
    // The money box page's credit and withdrawal groups, typed into.
    const auto move = [](kinds::TextField *user, kinds::TextField *amount, const char *sum) {
        w().TabPanel1()->setValue(8);
        user->setFocus();
        QTest::keyClicks(user, "U1");
        QTest::keyClick(user, Qt::Key_Return);
        QTest::keyClicks(amount, sum);
        QTest::keyClick(amount, Qt::Key_Return);
    };
    move(w().EditField1(), w().EditField2(), "5");
    ASSERT_EQ(messages(), QStringList{"This User now has 5.00 on deposit. Deposit accepted."});
    ASSERT_EQ(cli(init::dbNames.userbase, "SELECT userfield24 FROM users WHERE userfield0 = 'U1'"), "5.00");

    show(5, "U1", "users");
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    ButtonBox *del = shownButton(w(), QStringLiteral("Delete"));
    ASSERT_NE(del, nullptr);
    QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(messages(),
              QStringList{"This User still has 5.00 on deposit and cannot be deleted. Withdraw it first."});
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT COUNT(*) FROM users WHERE userfield0 = 'U1'"), "1");

    rec.ui.clear();
    move(w().EditField6(), w().EditField5(), "5");
    ASSERT_EQ(messages(), QStringList{"This User now has .00 on deposit. Withdrawal accepted."});
    show(5, "U1", "users");
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    del = shownButton(w(), QStringLiteral("Delete"));
    ASSERT_NE(del, nullptr);
    QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(rec.ui.questions().size(), 2);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT COUNT(*) FROM users WHERE userfield0 = 'U1'"), "0");
}

// Another station pays money into the user's deposit while this station's
// delete questions are open: the user is not deleted with the money, and
// the page says what is held.
TEST_P(PageCommands, AUserGivenMoneyOnDepositWhileTheQuestionsAreOpenIsNotDeleted)
{
    databaseutils::dbcreatetablesB(init::dbNames.logbase, QStringLiteral("depositlist"));
    addUser("U1");
    countRecords();
    AnsweredLate station;
    station.at = 1;
    station.answers = {ui::Answer::Yes, ui::Answer::No};
    station.whileAsked = [&] {
        cli(init::dbNames.logbase,
            "INSERT INTO depositlist (date, time, userid, units) VALUES ('2026-03-01', '10:00', 'U1', 5)");
        cli(init::dbNames.userbase, "UPDATE users SET userfield24 = '5.00' WHERE userfield0 = 'U1'");
    };
    ui::install(&station);
    const auto back = qScopeGuard([&] { ui::install(&rec.ui); });
    show(5, "U1", "users");
    ButtonBox *del = shownButton(w(), QStringLiteral("Delete"));
    ASSERT_NE(del, nullptr);
    QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(station.questions().size(), 2);
    EXPECT_EQ(station.messages(),
              QStringList{"This User still has 5.00 on deposit and cannot be deleted. Withdraw it first."});
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield24 FROM users WHERE userfield0 = 'U1'"), "5.00");
    EXPECT_EQ(init::numusers, 1);
    EXPECT_EQ(shown(), 5);
}

// Update pressed with Alt held resets the item's loans and shows the item
// again: what was typed into the page before is stored with it, not thrown
// away; answered No, nothing is stored or reset and the edit stays typed.
TEST_P(PageCommands, AResetKeepsTheEditTypedBeforeIt)
{
    addItem("I1", "OUT", "1", "U1", "Drill");
    addUser("U1");
    addLoan("I1", "U1", 1);
    countRecords();
    show(4, "I1", "items");
    ASSERT_EQ(w().Itemfield(1)->text(), "Drill");
    w().Itemfield(1)->setFocus();
    QTest::keyClick(w().Itemfield(1), Qt::Key_End);
    QTest::keyClicks(w().Itemfield(1), " Makita");
    ButtonBox *update = w().Box4(15);
    ASSERT_NE(update, nullptr);
    update->setProperty("mIndex", 15);
    const QString stored = "SELECT itemfield1, itemfield7, itemfield29 FROM items WHERE itemfield0 = 'I1'";
    struct Case {
        ui::Answer answer;
        QString item, loans;
    };
    for (const Case &c : {Case{ui::Answer::No, "Drill|OUT|1", "I1"}, Case{ui::Answer::Yes, "Drill Makita|IN|1", ""}}) {
        SCOPED_TRACE(c.answer == ui::Answer::Yes ? "Yes" : "No");
        rec.ui.clear();
        rec.ui.answers = {c.answer};
        {
            testutil::HeldKeys alt(true);
            QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(3, 3));
        }
        EXPECT_EQ(rec.ui.events.value(0).title, "Reset Record?");
        EXPECT_EQ(cli(init::dbNames.itemsbase, stored).replace('\t', '|'), c.item);
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT itemid FROM curlist"), c.loans);
        EXPECT_EQ(w().Itemfield(1)->text(), "Drill Makita");
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// Update with Alt held on an item two users hold and a third has reserved:
// both loans end, the item is in with one unit and nobody's, the page shows
// it so, and the reservation still waits for the item.
TEST_P(PageCommands, AResetEndsEveryLoanAndKeepsTheReservation)
{
    addItem("I1", "OUT", "0", "U1", "Drill");
    addUser("U1");
    addUser("U2");
    addUser("U3");
    addLoan("I1", "U1", 1);
    addLoan("I1", "U2", 1);
    addReservation("I1", "U3");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-01', itemfield30 = 'M' WHERE itemfield0 = 'I1'"));
    show(4, "I1", "items");
    ButtonBox *update = w().Box4(15);
    ASSERT_NE(update, nullptr);
    update->setProperty("mIndex", 15);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    {
        testutil::HeldKeys alt(true);
        QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(3, 3));
    }
    EXPECT_EQ(rec.ui.events.value(0).title, "Reset Record?");
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT count(*) FROM curlist"), "0");
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM reservelist"), "U3");
    EXPECT_EQ(cli(init::dbNames.itemsbase,
                  "SELECT itemfield1, itemfield7, itemfield9, itemfield12, itemfield29, coalesce(length(itemfield30), 0) "
                  "FROM items WHERE itemfield0 = 'I1'")
                  .replace('\t', '|'),
              "Drill|IN|||1|0");
    EXPECT_EQ(w().Itemfield(0)->text(), "I1");
    EXPECT_EQ(w().Itemfield(7)->text(), "IN");
    EXPECT_EQ(w().Itemfield(12)->text(), "");
    EXPECT_EQ(w().Itemfield(29)->text(), "1");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

TEST_P(PageCommands, AChosenValueGoesIntoTheFieldOfItsList)
{
    struct Case {
        int page;
        int field[18]; // by list number; 0 where the page has no such list
    };
    const QList<Case> cases{
        {4, {0, 1, 2, 3, 4, 5, 6, 16, 36, 19, 20, 21, 22, 23, 24, 25, 0, 0}},
        {5, {0, 1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {7, {0, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92}},
    };
    for (const Case &c : cases) {
        w().TabPanel1()->setValue(c.page);
        for (int n = 1; n <= 17; ++n) {
            if (!c.field[n])
                continue;
            QLineEdit *field = c.page == 4 ? static_cast<QLineEdit *>(w().Itemfield(c.field[n])) : w().Userfield(c.field[n]);
            field->setText("before");
            w().popuplistchoice = n;
            Q_EMIT w().popupdata()->Action(QStringLiteral("Row %1").arg(n));
            EXPECT_EQ(field->text(), QStringLiteral("Row %1").arg(n)) << c.page << " list " << n;
        }
    }
    // Another page: no field changes.
    w().TabPanel1()->setValue(3);
    w().Itemfield(1)->setText("kept");
    w().popuplistchoice = 1;
    Q_EMIT w().popupdata()->Action("Row");
    EXPECT_EQ(w().Itemfield(1)->text(), "kept");

    popmenu *menu = w().popupdata();
    menu->DeleteAllRows();
    for (const char *row : {"A", "B", "a"})
        menu->Addrow(QLatin1String(row));
    menu->RowTag = {"", "t2", "t3"};
    EXPECT_EQ(mainwin::getrowtag(menu, "a"), "");
    EXPECT_EQ(mainwin::getrowtag(menu, "B"), "t2");
    EXPECT_EQ(mainwin::getRowNameFromTag(menu, "t3"), "a");
    EXPECT_EQ(mainwin::getRowNameFromTag(menu, ""), "A");
    EXPECT_EQ(mainwin::getrowtag(menu, "none"), "");

    // The caption hover mark is a grey bar.
    const QImage mark = w().hover()->grab().toImage();
    EXPECT_EQ(mark.pixelColor(mark.width() / 2, mark.height() / 2), QColor(200, 200, 200));
}


// ---- The drop-down menus ---------------------------------------------------------

// Records what the menus reach in parts not built here.
struct PartsRecorder : mainwin::PageCommandParts {
    QStringList calls;
    void createPopularReport() override { calls << "popular report"; }
    void showPopular(const QString &layout, int mode) override { calls << QStringLiteral("popular %1 %2").arg(layout).arg(mode); }
};

// A real press and release of a toolbar (Box2) or page (Box3) button.
void press(ButtonBox *button)
{
    ASSERT_NE(button, nullptr);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
}

// The button of the page on show that reads text.
ButtonBox *shownButton(QWidget &window, const QString &text)
{
    ButtonBox *found = nullptr;
    for (ButtonBox *b : window.findChildren<ButtonBox *>())
        if (b->isVisible() && b->text() == text)
            found = b;
    return found;
}

// The rows a button's menu offers (the menu dismissed).
QStringList offeredBy(ButtonBox *button)
{
    QStringList offered;
    uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("\x01none"), &offered));
    press(button);
    return offered;
}

// The menus read the database only through their commands: one backend.
class PageMenus : public PageCommands {
protected:
    // Logged in at a level as the start-up asks, its password ("pw" and the
    // level) typed into the prompt.
    void logInAt(int level)
    {
        init::userlevel = 0;
        datastore::startingup = true;
        rec.ui.clear();
        rec.ui.promptAnswers = {QStringLiteral("pw%1").arg(level)};
        init::startup(0);
        ASSERT_EQ(init::userlevel, level);
    }
};

// The booking page opened by the toolbar's Book In/Out row, then the user,
// the item and (when the page asks for it) the due date, each with Return.
void typeIds(const char *row, const char *user, const char *item)
{
    mainwin::main &m = mainwin::instance();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QString::fromLatin1(row)));
        press(m.Box2(0));
    }
    ASSERT_EQ(m.TabPanel1()->value(), 1);
    ASSERT_EQ(m.focusWidget(), m.userid());
    QTest::keyClicks(m.userid(), user);
    QTest::keyClick(m.userid(), Qt::Key_Return);
    ASSERT_EQ(m.focusWidget(), m.itemid());
    QTest::keyClicks(m.itemid(), item);
    QTest::keyClick(m.itemid(), Qt::Key_Return);
    if (m.focusWidget() == m.dueback())
        QTest::keyClick(m.dueback(), Qt::Key_Return);
}

// A record gone since it was listed (a user deleted with the item's booking
// history kept, a location an item still names) opens nothing when the user
// asks for it: a history row double-clicked, the item page's "View". The
// page stays, saying so, rather than showing the record the other page
// showed last under the gone one's title.
TEST_P(PageCommands, ARecordGoneSinceItWasListedOpensNoOtherRecord)
{
    addItem("I1");
    addUser("U1");
    addUser("U9", "Zed", "Gone");
    addLocation("L1", "Store");
    ASSERT_TRUE(exec(init::dbNames.logbase,
                     "INSERT INTO log (date, time, seconds, itemid, userid, username, status, dispnum, units) "
                     "VALUES ('2026-03-01', '10:00', '0', 'I1', 'U9', 'Zed', 'IN', 'T1', 1)"));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = 'L9' WHERE itemfield0 = 'I1'"));
    countRecords();
    setPref("itemdefault", 1); // the item page opens on its booking history
    w().show();
    // U9 deleted from its page (Yes), its log list kept (No).
    show(5, "U9", "users");
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    press(shownButton(w(), QStringLiteral("Delete")));
    ASSERT_EQ(rowsOf(init::dbNames.userbase, "users"), 1);

    // U1 and L1 looked at, then the item with its booking history.
    show(5, "U1", "users");
    show(7, "L1", "locations");
    show(4, "I1", "items");
    w().Toplabel()->setText("Item Details");
    kinds::Listbox *history = w().ListBox2();
    ASSERT_EQ(history->Cell(0, 2), "U9");
    rec.ui.clear();
    const QPoint row = history->visualItemRect(history->item(0, 0)).center();
    QTest::mouseClick(history->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(history->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(messages(), QStringList{"The User \"U9\" cannot be found."});
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(title(), "Item Details");
    ASSERT_EQ(w().Itemfield(35)->text(), "L9");
    rec.ui.clear();
    press(w().Box2(7)); // "View"
    EXPECT_EQ(messages(), QStringList{"The Location \"L9\" cannot be found."});
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(title(), "Item Details");
    // A record on file opens as before.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = 'L1' WHERE itemfield0 = 'I1'"));
    show(4, "I1", "items");
    rec.ui.clear();
    press(w().Box2(7));
    EXPECT_EQ(shown(), 7);
    EXPECT_EQ(w().Userfield(75)->text(), "L1");
    EXPECT_EQ(messages(), QStringList{});
    EXPECT_EQ(counts(), "1 1 1 0");
}

// A user deleted from the user page takes the reservations with them, the
// history kept: the item they waited for then goes out to the next
// borrower, typed on the booking page, without a refusal.
TEST_P(PageCommands, ADeletedUsersReservationsGoWithTheUser)
{
    addItem("I1");
    addUser("U1");
    addUser("U2");
    countRecords();
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    typeIds("Reserve Items for Users", "U2", "I1");
    ASSERT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM reservelist"), "U2");

    show(5, "U2", "users");
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    ButtonBox *del = shownButton(w(), QStringLiteral("Delete"));
    ASSERT_NE(del, nullptr);
    QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(rec.ui.questions().size(), 2);
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield0 FROM users WHERE userfield0 <> '*****'"), "U1");
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT COUNT(*) FROM reservelist"), "0");

    rec.ui.clear();
    typeIds("Book Items In/Out to Users", "U1", "I1");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist WHERE itemid = 'I1'"), "U1");
}

// An item booked out is not deleted, from its page or from the record
// list: its loan would be left naming an item that is gone, listed with the
// user for good, with nothing left to book in, and the user refused
// deletion for holding it. Booked in, it goes.
TEST_P(PageCommands, AnItemBookedOutIsNotDeleted)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    addItem("I1");
    addItem("I2");
    addUser("U1");
    countRecords();
    typeIds("Book Items In/Out to Users", "U1", "I1");
    ASSERT_EQ(cli(init::dbNames.logbase, "SELECT itemid FROM curlist"), "I1");
    const QString refusal = "This Item is booked out and cannot be deleted. Book it in first.";

    show(4, "I1", "items");
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    ButtonBox *del = shownButton(w(), QStringLiteral("Delete"));
    ASSERT_NE(del, nullptr);
    QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(messages(), QStringList{refusal});
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT COUNT(*) FROM items WHERE itemfield0 = 'I1'"), "1");
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist WHERE itemid = 'I1'"), "U1");

    // Booked in again, the same button deletes it after its two questions.
    rec.ui.clear();
    typeIds("Book Items In/Out to Users", "U1", "I1");
    ASSERT_EQ(cli(init::dbNames.logbase, "SELECT COUNT(*) FROM curlist"), "0");
    show(4, "I1", "items");
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    del = shownButton(w(), QStringLiteral("Delete"));
    ASSERT_NE(del, nullptr);
    QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(rec.ui.questions().size(), 2);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT COUNT(*) FROM items WHERE itemfield0 = 'I1'"), "0");
}

// A location that items still stand in is not deleted, from its page, from
// the location list or by emptying the location file: the items would name
// a place that is gone. One with nothing in it goes as before.
TEST_P(PageCommands, ALocationItemsStandInIsNotDeleted)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    addItem("I1");
    addItem("I2");
    addLocation("L1", "Store");
    addLocation("L2", "Shed");
    countRecords();
    typeIds("Set An Items Location", "L1", "I1");
    ASSERT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield35 FROM items WHERE itemfield0 = 'I1'"), "L1");
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Location List",
                            QDir(templates).filePath("Location List")));
    w().show();
    const struct {
        const char *route;
        std::function<void()> remove;
        QString said;
    } cases[] = {
        {"the location page's Delete",
         [&] {
             show(7, "L1", "locations");
             rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
             press(shownButton(w(), QStringLiteral("Delete")));
         },
         "This Location still has 1 Item standing in it and cannot be deleted. Move it to another Location first."},
        {"Delete in the location list",
         [&] {
             mainwin::dobuttons(12);
             ASSERT_EQ(shown(), 3);
             kinds::Listbox *list = w().ListBox1();
             int row = 0;
             while (row < list->ListCount() && list->Cell(row, 0) != "L1")
                 ++row;
             ASSERT_LT(row, list->ListCount());
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                               list->visualItemRect(list->item(row, 0)).center());
             rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
             QTest::keyClick(list, Qt::Key_Delete);
             EXPECT_EQ(rec.ui.questions().size(), 2);
         },
         "This Location still has Items standing in it and was not deleted. Move them to another Location first.\rL1"},
        {"Empty Location database",
         [&] {
             rec.ui.answers = {ui::Answer::Yes};
             mainwin::dobuttons(106);
             EXPECT_TRUE(rec.ui.questions().isEmpty());
         },
         "These Locations still have Items standing in them, so none was deleted. Move the Items first.\rL1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        rec.ui.clear();
        c.remove();
        EXPECT_EQ(messages(), QStringList{c.said});
        EXPECT_EQ(cli(init::dbNames.locbase, "SELECT locfield0 FROM locations WHERE locfield0 <> '*****' ORDER BY 1"),
                  "L1\nL2");
    }

    // L2, where nothing stands, goes from its page after its two questions.
    rec.ui.clear();
    show(7, "L2", "locations");
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    press(shownButton(w(), QStringLiteral("Delete")));
    EXPECT_EQ(rec.ui.questions().size(), 2);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.locbase, "SELECT locfield0 FROM locations WHERE locfield0 <> '*****'"), "L1");
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield35 FROM items WHERE itemfield0 = 'I1'"), "L1");
}

// Another station moves an item into the location while this station's
// delete questions are open: the location, found empty before them, is
// looked at again where it goes, so it stays, the item still names it, and
// the refusal is said, from its page and from the list alike.
TEST_P(PageCommands, ALocationAnItemIsMovedIntoWhileTheQuestionsAreOpenIsNotDeleted)
{
    addItem("I1");
    addLocation("L1", "Store");
    countRecords();
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Location List",
                            QDir(templates).filePath("Location List")));
    w().show();
    // The item is moved while the last question is open.
    AnsweredLate asked;
    ui::install(&asked);
    const auto back = qScopeGuard([&] { ui::install(&rec.ui); });
    const struct {
        const char *route;
        std::function<void()> remove;
        int questions;
        QString said;
    } cases[] = {
        {"the location page's Delete",
         [&] {
             show(7, "L1", "locations");
             press(shownButton(w(), QStringLiteral("Delete")));
         },
         2, "This Location still has 1 Item standing in it and cannot be deleted. Move it to another Location first."},
        {"Delete in the location list",
         [&] {
             mainwin::dobuttons(12);
             ASSERT_EQ(shown(), 3);
             kinds::Listbox *list = w().ListBox1();
             ASSERT_EQ(list->ListCount(), 1);
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 0)).center());
             QTest::keyClick(list, Qt::Key_Delete);
         },
         2, "This Location still has Items standing in it and was not deleted. Move them to another Location first.\rL1"},
        {"Empty Location database", [] { mainwin::dobuttons(106); }, 1,
         "These Locations still have Items standing in them, so none was deleted. Move the Items first.\rL1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        cli(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = '' WHERE itemfield0 = 'I1'");
        asked.clear();
        asked.answers = {ui::Answer::Yes, ui::Answer::No};
        asked.at = c.questions - 1;
        asked.whileAsked = [&] {
            cli(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = 'L1' WHERE itemfield0 = 'I1'");
        };
        c.remove();
        EXPECT_EQ(asked.questions().size(), c.questions);
        EXPECT_EQ(asked.messages(), QStringList{c.said});
        EXPECT_EQ(cli(init::dbNames.locbase, "SELECT locfield0 FROM locations WHERE locfield0 <> '*****'"), "L1");
        EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield35 FROM items WHERE itemfield0 = 'I1'"), "L1");
    }
}

// A second station books the record out while this station's delete
// questions are open: the refusal holds at the delete itself, so the item
// and the user stay, the other station's loan still names them, and the
// refusal is said; the counts do not move.
TEST_P(PageCommands, ARecordBookedOutFromAnotherStationWhileTheQuestionsAreOpenIsNotDeleted)
{
    struct Case {
        int page;
        const char *id, *table, *idColumn;
        QString base, refusal;
    };
    const QList<Case> cases{
        {4, "I1", "items", "itemfield0", init::dbNames.itemsbase,
         "This Item is booked out and cannot be deleted. Book it in first."},
        {5, "U1", "users", "userfield0", init::dbNames.userbase,
         "This User still has 1 Item booked out and cannot be deleted. Book them in first."}};
    // The question box answered at the moment the test chooses: as the
    // second question is put, the other station books I1 out to U1
    // through its own connection.
    addItem("I1");
    addUser("U1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        // Booked in again before each case.
        cli(init::dbNames.logbase, "DELETE FROM curlist");
        cli(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = 'IN', itemfield12 = ''");
        countRecords();
        AnsweredLate station;
        station.at = 1;
        station.answers = {ui::Answer::Yes, ui::Answer::No};
        station.whileAsked = [&] {
            cli(init::dbNames.logbase,
                "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, dispnum, serial, "
                "usernamef) VALUES ('2026-03-01', '10:00', '2026-03-08', 'I1', 'U1', 'Ann', 'OUT', 1, 'T9', '', 'Lee')");
            cli(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = 'OUT', itemfield12 = 'U1' WHERE itemfield0 = 'I1'");
        };
        ui::install(&station);
        const auto back = qScopeGuard([&] { ui::install(&rec.ui); });
        show(c.page, c.id, c.table);
        ButtonBox *del = shownButton(w(), QStringLiteral("Delete"));
        ASSERT_NE(del, nullptr);
        QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(station.questions().size(), 2);
        EXPECT_EQ(station.messages(), QStringList{c.refusal});
        EXPECT_EQ(cli(c.base, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'").arg(c.table, c.idColumn, c.id)),
                  "1");
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT itemid FROM curlist"), "I1");
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist"), "U1");
        EXPECT_EQ(init::numitems, 1);
        EXPECT_EQ(init::numusers, 1);
        EXPECT_EQ(shown(), c.page);
    }
}

// Another station books an item out to a user (the booking program, its
// own process and connection) and is held in its item update, its user
// looked up and its loan written but not yet kept, while this station
// deletes that user: from the user page, and by emptying the users. The
// delete waits for the booking and then finds its loan, so the user stays
// and the loan names someone on file.
TEST_P(ServerPageCommands, AUserDeletedWhileAnotherStationBooksToThemStays)
{
    addItem("S1");
    addUser("U1");
    addUser("U2");
    const QString nap = testutil::ownSleep(2);
    bool ok = false;
    mysql(QStringLiteral("CREATE TRIGGER `%1`.slow BEFORE UPDATE ON `%1`.items FOR EACH ROW "
                         "DO IF(NEW.itemfield7 <> OLD.itemfield7, %2, 0)")
              .arg(GetParam() == 2 ? odbcBase : init::dbNames.itemsbase, nap),
          &ok);
    ASSERT_TRUE(ok);
    // The other station starts as the last question is put.
    const struct {
        const char *route;
        std::function<void()> remove;
        int questions;
        QString said;
    } cases[] = {
        {"the user page's Delete",
         [] {
             ButtonBox *del = shownButton(w(), QStringLiteral("Delete"));
             ASSERT_NE(del, nullptr);
             QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
         },
         2, "This User still has 1 Item booked out and cannot be deleted. Book them in first."},
        {"Empty User database",
         [] {
             w().TabPanel1()->setValue(0);
             testutil::HeldKeys alt(true);
             uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Empty User database")));
             press(w().Box2(1));
         },
         1, "This User still has Items booked out and was not deleted. Book them in first.\rU1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        cli(init::dbNames.logbase, "DELETE FROM curlist");
        cli(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = 'IN', itemfield12 = '', itemfield29 = '1'");
        countRecords();
        show(5, "U1", "users");
        QProcess station;
        station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        AnsweredLate asked;
        asked.answers = {ui::Answer::Yes, ui::Answer::No};
        asked.at = c.questions - 1;
        // The other station books S1 out to U1 and is held before its
        // booking is kept.
        asked.whileAsked = [&] {
            station.start(QStringLiteral(HX_STATION), {"book", QString::number(GetParam()),
                                                       GetParam() == 2 ? datastore::dbconn.host : prefix, "U1", "S1",
                                                       "0"});
            ASSERT_TRUE(station.waitForStarted());
            const QString sleeping = QStringLiteral("SELECT count(*) FROM information_schema.PROCESSLIST "
                                                    "WHERE STATE = 'User sleep' AND INFO LIKE '%%1%'")
                                         .arg(nap);
            ASSERT_TRUE(QTest::qWaitFor([&] { return mysql(sleeping) == "1"; }, 20000))
                << station.readAllStandardOutput().toStdString();
        };
        ui::install(&asked);
        const auto back = qScopeGuard([&] { ui::install(&rec.ui); });
        c.remove();
        ASSERT_TRUE(station.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(station.readAllStandardOutput()).trimmed(), "booked");
        EXPECT_EQ(asked.questions().size(), c.questions);
        EXPECT_EQ(asked.messages(), QStringList{c.said});
        EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield0 FROM users WHERE userfield0 = 'U1'"), "U1");
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist WHERE itemid = 'S1'"), "U1");
    }
}

// Another station deletes a user (its own connection, its delete not yet
// kept) just as this station books an item out to that user on the booking
// page: the page's look-up still found the user, but the booking waits for
// the delete and then refuses, saying so, instead of lending the item to
// a user who is gone.
TEST_P(ServerPageCommands, ABookingToAUserAnotherStationIsDeletingIsRefused)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    addItem("I1");
    addUser("U1");
    countRecords();
    const QString nap = testutil::ownSleep(2);
    QProcess station;
    station.start("mariadb", testutil::MariaDbClient::fromEnv().arguments(
                                 QStringLiteral("BEGIN; DELETE FROM `%1`.users WHERE userfield0 = 'U1'; SELECT %2; COMMIT;")
                                     .arg(GetParam() == 2 ? odbcBase : init::dbNames.userbase, nap)));
    ASSERT_TRUE(station.waitForStarted());
    const QString sleeping = QStringLiteral("SELECT count(*) FROM information_schema.PROCESSLIST "
                                            "WHERE STATE = 'User sleep' AND INFO LIKE '%%1%'")
                                 .arg(nap);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mysql(sleeping) == "1"; }, 20000));
    rec.ui.clear();
    typeIds("Book Items In/Out to Users", "U1", "I1");
    ASSERT_TRUE(station.waitForFinished(30000));
    EXPECT_EQ(messages(), QStringList{"The user \"U1\" is no longer on file: another station has deleted it. "
                                      "Nothing was booked out."});
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT COUNT(*) FROM curlist"), "0");
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = 'I1'"), "IN");
}

// Another station deletes a user while the booking page's question about
// the item (out to someone else: extend?) is open: the page's look-up had
// found the user, the booking comes after. On local files the users' file is
// no part of the booking's connection, yet the booking sees the delete and
// refuses, saying so, instead of handing the item over to a user who is gone;
// the holder keeps the loan.
TEST_P(PageCommands, AUserDeletedWhileTheBookingsQuestionIsOpenIsNotLentTheItem)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    setPref("batchmode", true);
    addItem("I1");
    addUser("U1");
    addUser("U2");
    countRecords();
    AnsweredLate asked;
    ui::install(&asked);
    const auto back = qScopeGuard([&] { ui::install(&rec.ui); });
    mainwin::main &m = w();
    // User and item typed with Return, then the quantity the panel asks for.
    auto takeOut = [&](const char *user) {
        m.userid()->clear();
        m.itemid()->clear();
        asked.clear();
        asked.answers = {ui::Answer::Yes}; // extend the loan: the hand-over
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Book Items In/Out to Users")));
            press(m.Box2(0));
        }
        QTest::keyClicks(m.userid(), user);
        QTest::keyClick(m.userid(), Qt::Key_Return);
        QTest::keyClicks(m.itemid(), "I1");
        QTest::keyClick(m.itemid(), Qt::Key_Return);
        ASSERT_EQ(m.focusWidget(), m.BookQuantity());
        QTest::keyClicks(m.BookQuantity(), "-1");
        QTest::keyClick(m.BookQuantity(), Qt::Key_Return);
        if (m.focusWidget() == m.dueback()) // the due date proposed
            QTest::keyClick(m.dueback(), Qt::Key_Return);
    };
    takeOut("U2");
    ASSERT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist"), "U2");
    asked.whileAsked = [&] { cli(init::dbNames.userbase, "DELETE FROM users WHERE userfield0 = 'U1'"); };
    takeOut("U1");
    EXPECT_EQ(asked.questions(), QStringList{"This item is already booked out, extend the Due Back Date?"});
    EXPECT_EQ(asked.messages(), QStringList{"The user \"U1\" is no longer on file: another station has deleted it. "
                                            "Nothing was booked out."});
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist"), "U2");
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield12 FROM items WHERE itemfield0 = 'I1'"), "U2");
}

// "Empty User database" keeps the users who hold items, also one a second
// station books an item out to while the question is open, and names
// them; the others go. Their loans still name them.
TEST_P(PageCommands, EmptyingTheUsersKeepsThoseWhoHoldItems)
{
    addItem("I1");
    addItem("I2", "OUT", "1", "U3");
    addUser("U1");
    addUser("U2");
    addUser("U3");
    addLoan("I2", "U3", 1);
    countRecords();
    AnsweredLate station;
    station.answers = {ui::Answer::Yes};
    station.whileAsked = [&] {
        cli(init::dbNames.logbase,
            "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, dispnum, serial, "
            "usernamef) VALUES ('2026-03-01', '10:00', '2026-03-08', 'I1', 'U1', 'Ann', 'OUT', 1, 'T9', '', 'Lee')");
        cli(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = 'OUT', itemfield12 = 'U1' WHERE itemfield0 = 'I1'");
    };
    ui::install(&station);
    const auto back = qScopeGuard([&] { ui::install(&rec.ui); });
    w().TabPanel1()->setValue(0);
    {
        testutil::HeldKeys alt(true);
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Empty User database")));
        press(w().Box2(1));
    }
    ASSERT_EQ(station.questions().size(), 1);
    EXPECT_EQ(station.messages(),
              QStringList{"These Users still have Items booked out and were not deleted. Book them in first.\rU1, U3"});
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield0 FROM users WHERE userfield0 <> '*****' ORDER BY userfield0"),
              "U1\nU3");
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist ORDER BY userid"), "U1\nU3");
    EXPECT_EQ(init::numusers, 2);

    // Loans that cannot be read keep every user, and the user is told.
    addUser("U4");
    countRecords();
    cli(init::dbNames.logbase, "ALTER TABLE curlist RENAME TO curlist_away");
    const auto again = qScopeGuard([&] { cli(init::dbNames.logbase, "ALTER TABLE curlist_away RENAME TO curlist"); });
    station.clear();
    station.answers = {ui::Answer::Yes};
    {
        testutil::HeldKeys alt(true);
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Empty User database")));
        press(w().Box2(1));
    }
    ASSERT_EQ(station.questions().size(), 1);
    ASSERT_FALSE(station.messages().isEmpty());
    EXPECT_EQ(station.messages().last(), "The loans could not be read, so no User was deleted. Try again.");
    EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield0 FROM users WHERE userfield0 <> '*****' ORDER BY userfield0"),
              "U1\nU3\nU4");
    EXPECT_EQ(init::numusers, 3);
}

// "Empty User database" keeps the users with money on deposit: one paid in
// on the money box page, and one another station pays in while the
// question is open. They are named with what they hold; the others go.
TEST_P(PageCommands, EmptyingTheUsersKeepsThoseWithMoneyOnDeposit)
{
    databaseutils::dbcreatetablesB(init::dbNames.logbase, QStringLiteral("depositlist"));
    addUser("U1");
    addUser("U2");
    addUser("U3");
    countRecords();
    w().TabPanel1()->setValue(8);
    w().EditField1()->setFocus();
    QTest::keyClicks(w().EditField1(), "U2");
    QTest::keyClick(w().EditField1(), Qt::Key_Return);
    QTest::keyClicks(w().EditField2(), "5");
    QTest::keyClick(w().EditField2(), Qt::Key_Return);
    ASSERT_EQ(messages(), QStringList{"This User now has 5.00 on deposit. Deposit accepted."});
    AnsweredLate station;
    station.answers = {ui::Answer::Yes};
    station.whileAsked = [&] {
        cli(init::dbNames.logbase,
            "INSERT INTO depositlist (date, time, userid, units) VALUES ('2026-03-01', '10:00', 'U3', 2.5)");
        cli(init::dbNames.userbase, "UPDATE users SET userfield24 = '2.50' WHERE userfield0 = 'U3'");
    };
    ui::install(&station);
    const auto back = qScopeGuard([&] { ui::install(&rec.ui); });
    w().TabPanel1()->setValue(0);
    {
        testutil::HeldKeys alt(true);
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Empty User database")));
        press(w().Box2(1));
    }
    ASSERT_EQ(station.questions().size(), 1);
    EXPECT_EQ(station.messages(),
              QStringList{"These Users still have money on deposit and were not deleted. Withdraw it first.\r"
                          "U2 (5.00), U3 (2.50)"});
    EXPECT_EQ(cli(init::dbNames.userbase,
                  "SELECT userfield0, userfield24 FROM users WHERE userfield0 <> '*****' ORDER BY userfield0")
                  .replace('\t', '|'),
              "U2|5.00\nU3|2.50");
    EXPECT_EQ(init::numusers, 2);
}

// A deleted item leaves the kits it was a part of, the history kept: its
// row would stay in the kit's list for good (detaching asks for an item on
// file), and every audit of the kit would find it missing.
TEST_P(PageCommands, ADeletedItemLeavesItsKits)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    addItem("KIT");
    addItem("BIT");
    addItem("DRILL");
    countRecords();
    rec.ui.clear();
    for (const char *part : {"BIT", "DRILL"}) {
        mainwin::dobuttons(15); // the booking page's component mode
        ASSERT_EQ(shown(), 1);
        ASSERT_EQ(title(), "Set Item Component");
        w().userid()->setFocus();
        QTest::keyClicks(w().userid(), "KIT");
        QTest::keyClick(w().userid(), Qt::Key_Return);
        ASSERT_EQ(w().focusWidget(), w().itemid());
        QTest::keyClicks(w().itemid(), part);
        QTest::keyClick(w().itemid(), Qt::Key_Return);
    }
    ASSERT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    ASSERT_EQ(cli(init::dbNames.logbase, "SELECT itemid FROM complist ORDER BY itemid"), "BIT\nDRILL");

    show(4, "BIT", "items");
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    ButtonBox *del = shownButton(w(), QStringLiteral("Delete"));
    ASSERT_NE(del, nullptr);
    QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(rec.ui.questions().size(), 2);
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT COUNT(*) FROM items WHERE itemfield0 = 'BIT'"), "0");
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT masteritemid, itemid FROM complist").replace('\t', '|'), "KIT|DRILL");
}

// A deleted item takes its reservation queue with it, whether it goes from
// its page with the history kept or with the whole item file emptied: the
// users who waited no longer list it, and an item given the same id again
// goes out to anyone, typed on the booking page, without a refusal.
TEST_P(PageCommands, ADeletedItemsReservationsGoWithTheItem)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    // Every reservation row as "itemid userid", whatever the client puts
    // between the columns.
    auto queues = [this] {
        return cli(init::dbNames.logbase, "SELECT itemid, userid FROM reservelist ORDER BY itemid, userid")
            .replace(QLatin1Char('|'), QLatin1Char(' '))
            .replace(QLatin1Char('\t'), QLatin1Char(' '));
    };
    addUser("U1");
    addUser("U2");
    addUser("U3");
    const struct {
        const char *route;
        std::function<void()> remove;
        const char *left; // the rows of reservelist after it, "itemid userid"
    } cases[] = {
        {"the item page's Delete, the history kept",
         [&] {
             show(4, "I1", "items");
             rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
             ButtonBox *del = shownButton(w(), QStringLiteral("Delete"));
             ASSERT_NE(del, nullptr);
             QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(3, 3));
             EXPECT_EQ(rec.ui.questions().size(), 2);
         },
         "I2 U1"},
        {"Empty Item database",
         [&] {
             rec.ui.answers = {ui::Answer::Yes};
             mainwin::dobuttons(104);
         },
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        cli(init::dbNames.logbase, "DELETE FROM reservelist");
        cli(init::dbNames.logbase, "DELETE FROM curlist");
        cli(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 <> '*****'");
        addItem("I1");
        addItem("I2");
        countRecords();
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
        typeIds("Reserve Items for Users", "U1", "I1");
        typeIds("Reserve Items for Users", "U2", "I1"); // behind U1: asked, Yes
        typeIds("Reserve Items for Users", "U1", "I2");
        ASSERT_EQ(queues(),
                  "I1 U1\nI1 U2\nI2 U1");

        rec.ui.clear();
        c.remove();
        EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT COUNT(*) FROM items WHERE itemfield0 = 'I1'"), "0");
        EXPECT_EQ(queues(),
                  c.left);

        // The same id again: nobody's reservation refuses U3 the new item.
        addItem("I1");
        countRecords();
        rec.ui.clear();
        typeIds("Book Items In/Out to Users", "U3", "I1");
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist WHERE itemid = 'I1'"), "U3");
    }
}

// An item shown on its page, then deleted from the item list: Back to the
// page it came from says the item is gone and keeps the list, rather than
// showing an empty item page under the gone item's title.
TEST_P(PageCommands, BackToARecordDeletedFromTheListSaysItIsGone)
{
    addItem("I1", "IN", "1", "", "Drill");
    addItem("I2", "IN", "1", "", "Saw");
    countRecords();
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List",
                            QDir(templates).filePath("Item List")));
    w().show();
    show(4, "I1", "items");
    mainwin::dobuttons(3); // the item list
    ASSERT_EQ(shown(), 3);
    kinds::Listbox *list = w().ListBox1();
    ASSERT_EQ(list->ListCount(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(30, 5)); // I1's row
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(rec.ui.questions().size(), 2);
    ASSERT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 <> '*****'"), "I2");

    rec.ui.clear();
    press(w().Box2(8)); // "Back"
    EXPECT_EQ(messages(), QStringList{"The Item \"I1\" cannot be found."});
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 <> '*****'"), "I2");
}

// The loans cannot be read when Delete is pressed in the item list (their
// table held away): the item on loan stays, said, rather than going with
// its loan left behind naming it.
TEST_P(PageCommands, AnItemWhoseLoansCannotBeReadIsNotDeletedFromTheList)
{
    addItem("I1", "OUT", "1", "U1", "Drill");
    addUser("U1");
    addLoan("I1", "U1", 1);
    countRecords();
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List",
                            QDir(templates).filePath("Item List")));
    w().show();
    mainwin::dobuttons(3); // the item list
    ASSERT_EQ(shown(), 3);
    kinds::Listbox *list = w().ListBox1();
    ASSERT_EQ(list->ListCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
    cli(init::dbNames.logbase, "ALTER TABLE curlist RENAME TO curlist_away");
    const auto back = qScopeGuard([&] { cli(init::dbNames.logbase, "ALTER TABLE curlist_away RENAME TO curlist"); });
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(rec.ui.questions().size(), 2);
    EXPECT_TRUE(messages().contains("The loans could not be read from the log database, so these records were not "
                                    "deleted. Try again in a moment.\rI1"))
        << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 <> '*****'"), "I1");
}

// More loans open than the out-items list can hand to its query one a row
// (a tray of calculators lent round a hall): the list says it shows each
// item once, rather than passing that off as the list of every loan.
TEST_P(PageCommands, AnOutItemsListPastItsLoansLimitSaysSo)
{
    ASSERT_TRUE(testutil::installBundled("Popular Reports", "LabelTemplates/Popular Reports/Show Out Items"));
    const int most = GetParam() == 0 ? 8000 : 400;
    addItem("S", "OUT", "0", "L1", "Calculator");
    const QString columns = "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, dispnum, "
                            "serial, usernamef) ";
    // One loan a number up to one past the limit, each to a user of its own.
    const QString digit = "(SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
                          "UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9)";
    const QString number = "(a.d * 1000 + b.d * 100 + c.d * 10 + e.d)";
    cli(init::dbNames.logbase,
        columns + "SELECT '2026-03-01', '10:00', '2026-03-20', 'S', " +
            (GetParam() == 0 ? "'L' || " + number : "CONCAT('L', " + number + ")") +
            ", 'Ann', 'OUT', 1, 'T1', '', 'Lee' FROM " + digit + " a, " + digit + " b, " + digit + " c, " + digit +
            " e WHERE " + number + " <= " + QString::number(most));
    ASSERT_EQ(rowsOf(init::dbNames.logbase, "curlist"), most + 1);
    countRecords();
    w().show();
    rec.ui.clear();
    mainwin::dobuttons(111); // "Show Out Items"
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("More than %1 loans are open, more than this list can show one a "
                                                     "row: it lists each item out once, under its last holder. Each "
                                                     "item's page lists all of its holders.")
                                          .arg(most)});
}

// With stock control on, the look-up of a stock item shows the quantity
// panel; on the reservation and location pages the page's button and
// Return in the reserve date then still reserve or move the item, never
// book it out to the user typed in the first box.
TEST_P(PageCommands, TheReserveAndLocationPagesOfAStockItemBookNothing)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    setPref("batchmode", true);
    addItem("I1", "IN", "5");
    addUser("U1", "Ann", "Lee");
    addUser("U2", "Bob", "Ray");
    addLocation("L1", "Store");
    addLocation("L2", "Shed");
    countRecords();
    mainwin::main &m = w();
    auto open = [&](const char *row) {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QString::fromLatin1(row)));
        press(m.Box2(0));
        ASSERT_EQ(m.focusWidget(), m.userid());
    };
    auto typeInto = [](kinds::TextField *box, const char *text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
    };
    auto stock = [&] {
        return cli(init::dbNames.itemsbase, "SELECT itemfield7, itemfield29 FROM items WHERE itemfield0 = 'I1'")
            .replace(QLatin1Char('\t'), QLatin1Char('|'));
    };
    const struct {
        const char *what;
        std::function<void()> act;
        const char *query;  // in the log database
        const char *stored; // its rows after the act, joined by "|"
    } cases[] = {
        {"a reserve date refused, typed again and Return in its box",
         [&] {
             open("Reserve Items for Users");
             QTest::keyClicks(m.userid(), "U1");
             QTest::keyClick(m.userid(), Qt::Key_Return);
             typeInto(m.dueback(), "next week");
             typeInto(m.itemid(), "I1");
             QTest::keyClick(m.itemid(), Qt::Key_Return);
             ASSERT_EQ(messages(), QStringList{QStringLiteral("The reservation date \"next week\" cannot be read as a "
                                                              "date. Type a date such as %1.")
                                                   .arg(datastore::stampdate(label::now()))});
             ASSERT_FALSE(m.bookquancan()->isHidden());
             typeInto(m.dueback(), "2026-03-20");
             QTest::keyClick(m.dueback(), Qt::Key_Return);
         },
         "SELECT userid, seconds FROM reservelist", "U1|2026-03-20"},
        {"the item shown by \"=\" and the Reserve button",
         [&] {
             open("Reserve Items for Users");
             QTest::keyClicks(m.userid(), "U2");
             QTest::keyClick(m.userid(), Qt::Key_Return);
             typeInto(m.itemid(), "I1");
             QTest::keyClick(m.itemid(), Qt::Key_Equal);
             ASSERT_FALSE(m.bookquancan()->isHidden());
             typeInto(m.dueback(), "2026-03-21");
             rec.ui.answers = {ui::Answer::Yes}; // behind U1
             QTest::mouseClick(m.BookingBox(), Qt::LeftButton, {}, QPoint(3, 3));
         },
         "SELECT userid, seconds FROM reservelist ORDER BY gen", "U1|2026-03-20\nU2|2026-03-21"},
        {"a location refused, typed again and the Set Location button",
         [&] {
             open("Set An Items Location");
             QTest::keyClicks(m.userid(), "L9");
             QTest::keyClick(m.userid(), Qt::Key_Return);
             QTest::keyClicks(m.itemid(), "I1");
             QTest::keyClick(m.itemid(), Qt::Key_Return);
             ASSERT_EQ(messages(), QStringList{"No such Location"});
             ASSERT_FALSE(m.bookquancan()->isHidden());
             typeInto(m.userid(), "L1");
             QTest::mouseClick(m.BookingBox(), Qt::LeftButton, {}, QPoint(3, 3));
         },
         "SELECT locid, username FROM loclist", "L1|Store,"},
        {"a location refused, typed again and Return in the quantity box",
         [&] {
             open("Set An Items Location");
             QTest::keyClicks(m.userid(), "L9");
             QTest::keyClick(m.userid(), Qt::Key_Return);
             QTest::keyClicks(m.itemid(), "I1");
             QTest::keyClick(m.itemid(), Qt::Key_Return);
             ASSERT_EQ(messages(), QStringList{"No such Location"});
             ASSERT_FALSE(m.bookquancan()->isHidden());
             typeInto(m.userid(), "L2");
             typeInto(m.BookQuantity(), "1");
             QTest::keyClick(m.BookQuantity(), Qt::Key_Return);
         },
         "SELECT locid, username FROM loclist ORDER BY locid", "L1|Store,\nL2|Shed,"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rec.ui.clear();
        c.act();
        EXPECT_EQ(cli(init::dbNames.logbase, c.query).replace(QLatin1Char('\t'), QLatin1Char('|')), c.stored);
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT COUNT(*) FROM log"), "0");
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT COUNT(*) FROM curlist"), "0");
        EXPECT_EQ(stock(), "IN|5");
    }
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield35 FROM items WHERE itemfield0 = 'I1'"), "L2");
}

// On the Reserve page the reserve date typed first stays when "=" or a pick
// from the item list shows the item, and the Reserve button reserves the
// item from that day, not from the due date a loan of it would have; the
// next reservation on the page takes the same day.
TEST_P(PageCommands, TheReserveDateTypedStaysForTheItemShownAndTheNextReservation)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    addItem("I1");
    addUser("U1");
    countRecords();
    mainwin::main &m = w();
    // The list is the user's to pick from here, its columns those of the
    // shipped "Item List" layout, as a first start puts it in place.
    pickerRecorder.watch.stop();
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List",
                            QDir(templates).filePath("Item List")));
    const struct {
        const char *route;
        std::function<void()> showItem;
        const char *date;
    } cases[] = {
        {"\"=\" after the id",
         [&] {
             m.itemid()->setFocus();
             QTest::keyClicks(m.itemid(), "I1");
             QTest::keyClick(m.itemid(), Qt::Key_Equal);
         },
         "2026-05-04"},
        {"the item picked from the list",
         [&] {
             QTimer pick;
             int tries = 0;
             QObject::connect(&pick, &QTimer::timeout, [&] {
                 pickers::ListWindow *p = pickers::ListWindow::current();
                 if (++tries > 300) { // three seconds: the list never came
                     pick.stop();
                     ADD_FAILURE() << "no list to pick from";
                     if (p)
                         p->reject();
                     return;
                 }
                 if (!p || !p->isVisible() || p->ListBox1()->ListCountDOD() < 1)
                     return;
                 pick.stop();
                 QTest::mouseClick(p->ListBox1()->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
                 QTest::mouseClick(p->PushButton1(), Qt::LeftButton, {}, QPoint(5, 5));
             });
             pick.start(10);
             QTest::mouseClick(m.Canvas14(), Qt::LeftButton, {}, QPoint(5, 5));
             ASSERT_EQ(pickers::ListWindow::current(), nullptr);
         },
         "2026-05-11"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        cli(init::dbNames.logbase, "DELETE FROM reservelist");
        rec.ui.clear();
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Reserve Items for Users")));
            press(m.Box2(0));
        }
        ASSERT_EQ(m.focusWidget(), m.userid());
        QTest::keyClicks(m.userid(), "U1");
        QTest::keyClick(m.userid(), Qt::Key_Return);
        m.dueback()->setFocus();
        m.dueback()->selectAll();
        QTest::keyClicks(m.dueback(), QString::fromLatin1(c.date));
        c.showItem();
        EXPECT_EQ(m.itemid()->text(), "I1");
        EXPECT_EQ(m.dueback()->text(), c.date);
        QTest::mouseClick(m.BookingBox(), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid, seconds FROM reservelist").replace(QLatin1Char('\t'), QLatin1Char('|')),
                  QStringLiteral("U1|") + c.date);
        // The next reservation on the page, by Return, takes the same day.
        EXPECT_EQ(m.dueback()->text(), c.date);
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes}; // behind the first
        QTest::keyClicks(m.userid(), "U1");
        QTest::keyClick(m.userid(), Qt::Key_Return);
        QTest::keyClicks(m.itemid(), "I1");
        QTest::keyClick(m.itemid(), Qt::Key_Return);
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT seconds FROM reservelist ORDER BY gen").replace(QLatin1Char('\t'), QLatin1Char('|')),
                  QStringLiteral("%1\n%1").arg(QLatin1String(c.date)));
    }
}

// A user id as long as the users file takes (an e-mail address) and a
// location whose two name fields are full: on every server the user
// reserves the item, the item page lists the reservation, another user is
// refused the item, the cancel frees it; the move records its history row
// and the item page lists it, and the name copied into the item is as much
// of it as the item's field holds.
TEST_P(PageCommands, ALongUserIdReservesAndALongLocationNameIsRecorded)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    setPref("copyloc", true);
    const char *mail = "firstname.lastname@university.example.org";
    const QString room = "Engineering Building North Wing, Storage Room 2.14";
    const QString shelf = "Cabinet B, upper shelf, left-hand side, box no. 17";
    addItem("I1");
    addUser(mail, "Ann", "Lee");
    addUser("U2", "Bob", "Ray");
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1, locfield2) VALUES ('L1', ?, ?)",
                     {room, shelf}));
    countRecords();
    mainwin::main &m = w();
    auto again = [&](const char *row, const char *user, const char *item) {
        m.userid()->clear();
        m.itemid()->clear();
        rec.ui.clear();
        typeIds(row, user, item);
    };
    // The item page's list chosen from its "History" menu, as "Name" cells.
    auto listed = [&](const char *choice) {
        show(4, "I1", "items");
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QString::fromLatin1(choice)));
            press(m.Box5(1));
        }
        QStringList names;
        for (int r = 0; r < m.ListBox2()->rowCount(); ++r)
            names << m.ListBox2()->Cell(r, 3);
        return names;
    };

    again("Reserve Items for Users", mail, "I1");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT COUNT(*) FROM reservelist"), "1");
    EXPECT_EQ(listed("Item Reservation List"), QStringList{"Lee"});
    // The user's own page lists what the user reserved.
    show(5, mail, "users");
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("User Reservations")));
        press(m.Box5(5));
    }
    ASSERT_GE(m.ListBox4()->rowCount(), 1);
    EXPECT_EQ(m.ListBox4()->Cell(0, 2), "I1");

    again("Book Items In/Out to Users", "U2", "I1");
    EXPECT_EQ(messages(), QStringList{"This Item is reserved by another User, Unable to book out"});
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT COUNT(*) FROM curlist"), "0");

    again("Cancel Reservation Items for Users", mail, "I1");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT COUNT(*) FROM reservelist"), "0");
    again("Book Items In/Out to Users", "U2", "I1");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist"), "U2");

    again("Set An Items Location", "L1", "I1");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield35 FROM items WHERE itemfield0 = 'I1'"), "L1");
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT locid FROM loclist WHERE itemid = 'I1'"), "L1");
    const QString name = room + "," + shelf;
    const QString copied = cli(init::dbNames.itemsbase, "SELECT itemfield2 FROM items WHERE itemfield0 = 'I1'");
    EXPECT_TRUE(name.startsWith(copied) && copied.size() >= 100) << copied.toStdString();
    const QStringList history = listed("Item Location History");
    ASSERT_EQ(history.size(), 1);
    EXPECT_TRUE(name.startsWith(history.first()) && history.first().startsWith(room))
        << history.first().toStdString();
}

// With stock control on, an item out to one user is taken by another on
// Book In/Out with a quantity of -1, the extension asked and answered Yes:
// the hand-over. While a third user has it reserved the hand-over is
// refused with that one message and nothing changes hands; the reserving
// user takes it with no word that it is reserved by another.
TEST_P(PageCommands, AHandOverOfAReservedItemSaysOnlyWhatHappens)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    setPref("batchmode", true);
    addItem("I1");
    addUser("U1", "Ann", "Lee");
    addUser("U2", "Bob", "Ray");
    addUser("U3", "Cy", "Zed");
    countRecords();
    mainwin::main &m = w();
    // User and item typed with Return, then the quantity the panel asks for.
    auto takeOut = [&](const char *user) {
        m.userid()->clear();
        m.itemid()->clear();
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes}; // extend the loan: the hand-over
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Book Items In/Out to Users")));
            press(m.Box2(0));
        }
        QTest::keyClicks(m.userid(), user);
        QTest::keyClick(m.userid(), Qt::Key_Return);
        QTest::keyClicks(m.itemid(), "I1");
        QTest::keyClick(m.itemid(), Qt::Key_Return);
        ASSERT_EQ(m.focusWidget(), m.BookQuantity());
        QTest::keyClicks(m.BookQuantity(), "-1");
        QTest::keyClick(m.BookQuantity(), Qt::Key_Return);
        if (m.focusWidget() == m.dueback()) // the due date proposed
            QTest::keyClick(m.dueback(), Qt::Key_Return);
    };
    takeOut("U1");
    ASSERT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist"), "U1");
    typeIds("Reserve Items for Users", "U3", "I1");
    ASSERT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM reservelist"), "U3");

    const struct {
        const char *user;
        QStringList said;
        const char *holder;   // curlist's user after it
        const char *reserved; // reservelist's user after it
    } cases[] = {
        {"U2", {"This Item is reserved by another User, Unable to book out"}, "U1", "U3"},
        {"U3", {}, "U3", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        takeOut(c.user);
        EXPECT_EQ(rec.ui.questions(), QStringList{"This item is already booked out, extend the Due Back Date?"});
        EXPECT_EQ(messages(), c.said);
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist"), c.holder);
        EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield12 FROM items WHERE itemfield0 = 'I1'"), c.holder);
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM reservelist"), c.reserved);
    }
}

// A busy desk's queue: two users reserve one item, a third is refused it,
// so is the second while the first waits; the first's reservation cancelled
// leaves the second's, whose book-out uses it up. Both reservation lists
// show the queue as it stands at each step.
TEST_P(PageCommands, AReservationQueueServesItsUsersInTurn)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    addItem("I1", "IN", "1", "", "Drill");
    addItem("I2", "IN", "1", "", "Saw");
    addUser("U1", "Ann", "Lee");
    addUser("U2", "Bob", "Ray");
    addUser("U3", "Cy", "Zed");
    countRecords();
    mainwin::main &m = w();
    auto again = [&](const char *row, const char *user, const char *item) {
        m.userid()->clear();
        m.itemid()->clear();
        rec.ui.clear();
        typeIds(row, user, item);
    };
    auto queue = [&] {
        return cli(init::dbNames.logbase, "SELECT itemid, userid FROM reservelist ORDER BY gen")
            .replace(QLatin1Char('\t'), QLatin1Char(' '))
            .replace(QLatin1Char('|'), QLatin1Char(' '));
    };
    auto itemList = [&] {
        show(4, "I1", "items");
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Item Reservation List")));
            press(m.Box5(1));
        }
        QStringList ids;
        for (int r = 0; r < m.ListBox2()->rowCount(); ++r)
            ids << m.ListBox2()->Cell(r, 2);
        return ids.join(' ').trimmed();
    };
    auto userList = [&](const char *user) {
        show(5, user, "users");
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("User Reservations")));
            press(m.Box5(5));
        }
        QStringList rows;
        for (int r = 0; r < m.ListBox4()->rowCount(); ++r)
            if (!m.ListBox4()->Cell(r, 2).trimmed().isEmpty()) // an empty list shows one blank row
                rows << m.ListBox4()->Cell(r, 2) + ":" + m.ListBox4()->Cell(r, 3);
        return rows.join(' ');
    };

    again("Reserve Items for Users", "U1", "I1");
    rec.ui.answers = {ui::Answer::Yes};
    m.userid()->clear();
    m.itemid()->clear();
    typeIds("Reserve Items for Users", "U2", "I1");
    EXPECT_EQ(rec.ui.questions().size(), 1);
    again("Reserve Items for Users", "U2", "I2");
    ASSERT_EQ(queue(), "I1 U1\nI1 U2\nI2 U2");
    EXPECT_EQ(itemList(), "U1 U2");
    EXPECT_EQ(userList("U2"), "I1:Drill I2:Saw");

    for (const char *user : {"U3", "U2"}) {
        SCOPED_TRACE(user);
        again("Book Items In/Out to Users", user, "I1");
        EXPECT_EQ(messages(), QStringList{"This Item is reserved by another User, Unable to book out"});
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT COUNT(*) FROM curlist"), "0");
    }
    again("Cancel Reservation Items for Users", "U1", "I1");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(queue(), "I1 U2\nI2 U2");
    EXPECT_EQ(itemList(), "U2");

    again("Book Items In/Out to Users", "U2", "I1");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist"), "U2");
    EXPECT_EQ(queue(), "I2 U2");
    EXPECT_EQ(itemList(), "");
    EXPECT_EQ(userList("U2"), "I2:Saw");
    EXPECT_EQ(userList("U1"), "");
}

// On a server an id typed with a trailing space finds its user, and the
// reservation is stored as typed: it is still that user's own, who takes
// the item by the id on the card, while another user is refused it.
TEST_P(ServerPageCommands, AReservationTypedWithATrailingSpaceIsTheUsersOwn)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U2", "Bob", "Ray");
    addUser("U3", "Cy", "Zed");
    countRecords();
    mainwin::main &m = w();
    const struct {
        const char *row;
        const char *user;
        QStringList said;
        const char *reserved; // reservelist's users after it
        const char *holder;   // curlist's after it
    } cases[] = {
        {"Reserve Items for Users", "U2 ", {}, "U2 ", ""},
        {"Book Items In/Out to Users", "U3", {"This Item is reserved by another User, Unable to book out"}, "U2 ", ""},
        {"Book Items In/Out to Users", "U2", {}, "", "U2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.user);
        m.userid()->clear();
        m.itemid()->clear();
        rec.ui.clear();
        typeIds(c.row, c.user, "I1");
        EXPECT_EQ(messages(), c.said);
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT CONCAT(userid, '.') FROM reservelist"),
                  *c.reserved ? QString(c.reserved) + "." : QString());
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist"), c.holder);
    }
}

// Another station keeps a reservation's row held in an open transaction
// (the server's own lock wait left as it is) while the booking page
// cancels it: the page gives up within a few seconds, says so in the
// program's words, not the server's, and the reservation stays; once the
// other station lets go, the same cancellation takes it away.
TEST_P(ServerPageCommands, ACancellationThatMeetsAReservationAnotherStationHoldsIsSaidAndGoesThroughOnceLetGo)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U2", "Bob", "Ray");
    countRecords();
    const auto cancel = [] {
        w().userid()->clear();
        w().itemid()->clear();
        typeIds("Cancel Reservation Items for Users", "U2", "I1");
    };
    typeIds("Reserve Items for Users", "U2", "I1");
    ASSERT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    ASSERT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM reservelist"), "U2");
    testutil::HeldRows station(QStringLiteral("SELECT userid FROM `%1`.reservelist WHERE userid = 'U2' FOR UPDATE")
                                   .arg(GetParam() == 2 ? odbcBase : init::dbNames.logbase));
    ASSERT_TRUE(station.held);
    rec.ui.clear();
    QElapsedTimer took;
    took.start();
    cancel();
    EXPECT_LT(took.elapsed(), 8000);
    EXPECT_EQ(messages(), QStringList{testutil::heldRowsSaid()});
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM reservelist"), "U2");

    ASSERT_TRUE(station.release());
    rec.ui.clear();
    cancel();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT count(*) FROM reservelist"), "0");
}

// Another station, whose clock runs ten minutes ahead, reserved the item
// for U1; U2 queues behind at this desk, told so. U1 still holds the
// reservation: U2 is refused the item and U1 takes it.
TEST_P(PageCommands, AReservationQueuesBehindOneAnotherStationsClockStampedAhead)
{
    init::generaldefaults(); // the preferences a first start gives, which the booking page reads
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U1", "Ann", "Lee");
    addUser("U2", "Bob", "Ray");
    countRecords();
    const qint64 ahead = QDateTime::currentMSecsSinceEpoch() + 10 * 60 * 1000;
    ASSERT_TRUE(exec(init::dbNames.logbase,
                     "INSERT INTO reservelist (date, time, seconds, itemid, userid, username, status, dispnum, units, "
                     "usernamef, rextras, gen) VALUES ('2026-03-01', '10:00', '2026-03-02', 'I1', 'U1', 'Lee', 'Res', "
                     "'0', 1, 'Ann', '', ?)",
                     {QStringLiteral("%1").arg(ahead, 16, 10, QLatin1Char('0'))}));
    mainwin::main &m = w();
    const struct {
        const char *row;
        const char *user;
        QStringList said;
        const char *reserved; // reservelist's users after it, in queue order
        const char *holder;   // curlist's after it
    } cases[] = {
        {"Reserve Items for Users", "U2", {}, "U1\nU2", ""},
        {"Book Items In/Out to Users", "U2", {"This Item is reserved by another User, Unable to book out"}, "U1\nU2", ""},
        {"Book Items In/Out to Users", "U1", {}, "U2", "U1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.user);
        m.userid()->clear();
        m.itemid()->clear();
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes}; // queue behind
        typeIds(c.row, c.user, "I1");
        EXPECT_EQ(messages(), c.said);
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM reservelist ORDER BY gen"), c.reserved);
        EXPECT_EQ(cli(init::dbNames.logbase, "SELECT userid FROM curlist"), c.holder);
    }
}

TEST_P(PageMenus, TheBookingMenuFollowsTheModeEditionAndLevel)
{
    const QString tail = "-|Set An Items Location|-|Add An Item as a component of another|Remove An Item as a component "
                         "of another|-|Reserve Items for Users|Cancel Reservation Items for Users";
    const struct {
        int mode;
        int pos;
        QString rows;
    } cases[] = {
        {0, 0, "Book Items In/Out to Users|" + tail},
        {8, 0, "Book Items Out to Users|Book Items In from Users|Refund Users|" + tail},
        {9, 0, "Process Items|-"},
        {12, 0, "Record Attendance For Items|-"},
        {0, 1, "Sell Items to Users|Book Goods Inward|-|Set An Items Location|-|Add Item Counts|Remove Item Counts|-|Add "
               "An Item as a component of another|Remove An Item as a component of another|-|Reserve Items for "
               "Users|Cancel Reservation Items for Users|-|Create a Quote for Users"},
    };
    for (const auto &c : cases) {
        setPref("bookingmode", c.mode);
        init::editionFlags.possoftware = c.pos;
        EXPECT_EQ(offeredBy(w().Box2(0)).join('|'), c.rows) << "mode " << c.mode << " pos " << c.pos;
    }
    init::editionFlags.possoftware = 0;
    setPref("bookingmode", 0);
    // The read-only level: no "New" row, no "Empty" row even with Alt.
    init::userlevel = 5;
    testutil::HeldKeys alt(true);
    for (ButtonBox *b : {w().Box2(1), w().Box2(2), w().Box2(10), w().Box3(1), w().Box3(2), w().Box3(10)})
        for (const QString &row : offeredBy(b)) {
            EXPECT_FALSE(row.startsWith("New ")) << row.toStdString();
            EXPECT_FALSE(row.startsWith("Empty ")) << row.toStdString();
        }
    init::userlevel = 0;
    EXPECT_EQ(offeredBy(w().Box2(1)).join('|'), "User List|New User|Empty User database");
}

// The booking page's instruction panel, as the screen shows it, tells the
// mode chosen from the Book In/Out menu. Every mode keeps the page where
// it is, so nothing but the mode change itself can ask the panel to paint
// its new words: the screen is read back and set against what the panel
// draws for the mode now.
TEST_P(PageMenus, TheBookingInstructionsFollowTheModeChosenFromTheMenu)
{
    addItem("I1");
    addUser("U1");
    addLocation("L1", "Store");
    countRecords();
    w().show();
    QApplication::setActiveWindow(&w());
    Canvas *panel = w().Canvas10(1);
    ASSERT_NE(panel, nullptr);
    const struct {
        const char *row, *title;
    } steps[] = {
        {"Book Items In/Out to Users", "Book In/Out"},
        {"Reserve Items for Users", "Reserve Item"},
        {"Book Items In/Out to Users", "Book In/Out"},
        {"Set An Items Location", "Set An Items Location"},
        {"Cancel Reservation Items for Users", "Cancel Reservation Item"},
        {"Book Items In/Out to Users", "Book In/Out"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.row);
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QString::fromLatin1(s.row)));
            press(w().Box2(0));
        }
        ASSERT_EQ(w().Toplabel()->text(), QString::fromLatin1(s.title));
        ASSERT_TRUE(panel->isVisible());
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Inside the rounded corners, where the panel covers its parent.
        const QRect inside = QRect(QPoint(0, 0), panel->size()).adjusted(8, 8, -8, -8);
        const QImage screen = w().screen()->grabWindow(w().winId())
                                  .toImage()
                                  .copy(inside.translated(panel->mapTo(&w(), QPoint(0, 0))))
                                  .convertToFormat(QImage::Format_RGB32);
        const QImage drawn = panel->grab().toImage().copy(inside).convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(screen == drawn) << "the panel on the screen is not what it draws for " << s.title;
    }
}

// The words the instruction panel shows for each mode of the Book In/Out
// menu, read from a PDF the panel is drawn into (pdftotext), and the
// caption of the page's button: cancelling a reservation used to be headed
// "To Change An Items Location", and so were the deposit pages, whose
// button kept the caption of the page before ("Add Component" after a kit).
TEST_P(PageMenus, TheBookingInstructionsSayWhatTheModeDoes)
{
    addItem("I1");
    addUser("U1");
    countRecords();
    w().show();
    QApplication::setActiveWindow(&w());
    Canvas *panel = w().Canvas10(1);
    ASSERT_NE(panel, nullptr);
    QTemporaryDir dir;
    // The item picker beside the second box: on the deposit pages that box
    // takes an amount, and the picker put an item's id there.
    const struct {
        const char *row, *first, *button;
        bool itemPicker;
    } steps[] = {
        {"Book Items In/Out to Users", "To Book Items In Or Out", "Book In/Out", true},
        {"Reserve Items for Users", "To Reserve A Item", "Reserve item", true},
        {"Cancel Reservation Items for Users", "To Cancel A Reservation", "Cancel Reserve", true},
        {"Add An Item as a component of another", "To Allocate A Component", "Add Component", true},
        {"Add deposit for Users", "To Add A Deposit", "Add Deposit", false},
        {"Add An Item as a component of another", "To Allocate A Component", "Add Component", true},
        {"Withdraw deposit for Users", "To Withdraw A Deposit", "Withdraw Deposit", false},
        {"Reserve Items for Users", "To Reserve A Item", "Reserve item", true},
        {"Add deposit for Users", "To Add A Deposit", "Add Deposit", false},
        {"Book Items In/Out to Users", "To Book Items In Or Out", "Book In/Out", true},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.row);
        // Each from the main menu's button, whose menu holds the deposit rows.
        w().TabPanel1()->setValue(0);
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QString::fromLatin1(s.row)));
            press(w().Box3(0));
        }
        // The mode's controls shown or hidden, as the screen has them.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QString pdf = dir.filePath(QStringLiteral("panel.pdf"));
        {
            QPdfWriter writer(pdf);
            QPainter painter(&writer);
            painter.scale(writer.resolution() / 72.0, writer.resolution() / 72.0);
            panel->render(&painter);
        }
        QByteArray out, err;
        ASSERT_EQ(testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &out, &err), 0)
            << err.toStdString();
        const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first().trimmed(), QString::fromLatin1(s.first)) << out.toStdString();
        ASSERT_NE(w().BookingBox(), nullptr);
        EXPECT_TRUE(w().BookingBox()->isVisible());
        EXPECT_EQ(w().BookingBox()->text(), QString::fromLatin1(s.button));
        ASSERT_NE(w().Canvas14(), nullptr);
        EXPECT_EQ(w().Canvas14()->isVisible(), s.itemPicker);
    }
}

// The due date's calendar opened with its button on the booking page is
// closed by the next mode chosen from the Book In/Out menu, whichever it
// is: it used to stay over the page (over the set-location page, which
// shows no due date at all).
TEST_P(PageMenus, AModeChosenClosesTheDueCalendar)
{
    addItem("I1");
    addUser("U1");
    addLocation("L1", "Store");
    countRecords();
    w().show();
    QApplication::setActiveWindow(&w());
    const auto choose = [this](const char *row) {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QString::fromLatin1(row)));
        press(w().Box2(0));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    for (const char *row : {"Set An Items Location", "Reserve Items for Users", "Cancel Reservation Items for Users",
                            "Book Items In/Out to Users"}) {
        SCOPED_TRACE(row);
        choose("Book Items In/Out to Users");
        ButtonBox *button = w().Canvas15();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        CalBlock *cal = w().CalBlock1(0);
        ASSERT_NE(cal, nullptr);
        ASSERT_TRUE(cal->isVisible());
        choose(row);
        EXPECT_FALSE(cal->isVisible());
    }
}

// Every row of every menu runs its command, also with words whose plural is
// not a plain "s".
TEST_P(PageMenus, EveryRowOfEveryMenuRunsItsCommand)
{
    addItem("I1");
    addUser("U1");
    addLocation("L1", "Store");
    init::data1title = "box";
    init::data2title = "Person";
    init::data3title = "Room";
    PartsRecorder parts;
    mainwin::setPageCommandParts(&parts);
    QStringList links;
    apptest::MenuRecorder menu;
    menu.on.mobileimport = [&](int mode) { links << QStringLiteral("reader %1").arg(mode); };
    menu.on.dopreferences = [&](const QString &row) { links << "preferences " + row; };
    testutil::HeldKeys alt(true);
    // The open dialog of the stock counts and the kit audit, and the
    // new-layout wizard, are cancelled.
    QTimer cancelScanFile;
    QObject::connect(&cancelScanFile, &QTimer::timeout, [] {
        if (auto *d = w().findChild<QDialog *>("scanFileDialog"); d && d->isVisible())
            d->reject();
        if (LabelCreateNew1::isOpen())
            LabelCreateNew1::instance(testutil::editorLayout(), editorpage::pageOpens())->cancelBtn_Action();
    });
    cancelScanFile.start(20);
    // The handheld exchange folder is the test's own.
    QTemporaryDir exchange;
    setPref("sptdata", exchange.path());

    // What each row leads to: the page and title, a question, or a call.
    auto page = [](int p, const QString &t) { return QStringLiteral("page %1 %2").arg(p).arg(t); };
    const std::map<QString, QString> expected{
        {"Book Boxes In/Out to Persons", page(1, "Book In/Out")},
        {"Set An Boxes Room", page(1, "Set An Boxs Location")},
        {"Set An Boxes Location", page(1, "Set An Boxs Location")},
        {"Add An Box as a component of another", page(1, "Set Box Component")},
        {"Remove An Box as a component of another", page(1, "Remove Box Component")},
        {"Reserve Boxes for Persons", page(1, "Reserve Box")},
        {"Cancel Reservation Boxes for Persons", page(1, "Cancel Reservation Box")},
        {"Withdraw deposit for Persons", page(1, "Withdraw Deposit")},
        {"Add deposit for Persons", page(1, "Add Deposit")},
        {"Add Item Counts", "message Update cancelled no file chosen"},
        {"Remove Item Counts", "message Update cancelled no file chosen"},
        {"Check For Missing Components", "message Update cancelled no file chosen"},
        {"Person List", page(3, "")},
        {"New Person", page(5, "Person Details")},
        {"Empty Person database", "question Delete Records?"},
        {"Box List", page(3, "")},
        {"New Box", page(4, "Box Details")},
        {"Add Multiple New Boxes to Room", page(4, "Box Details")},
        {"Overdue Boxes", page(3, "Overdue Boxes")},
        {"Create new Popular List", "popular report"},
        {"Empty Box database", "question Delete Records?"},
        {"Room List", page(3, "")},
        {"New Room", page(7, "Room Details")},
        {"Empty Room database", "question Delete Records"},
        {"Import Boxes", page(6, "Box Data Import Instructions")},
        {"Import Persons", page(6, "Person Data Import Instructions")},
        {"Import Rooms", page(6, "Room Data Import Instructions")},
        {"Import Boxes and lookup on internet", page(6, "Box Data Import Instructions")},
        {"Import Mobile Data to Boxes", page(0, "")},
        {"Export Mobile Data from Boxes", page(0, "")},
        {"Import from Mobile Reader", "reader 0"},
        {"Import/Export Label Layouts", page(2, "Reports")},
        {"General Preferences", "preferences General Preferences"},
        {"Database Settings", "preferences Database Settings"},
        {"Show Label Screen", page(2, "Reports")},
        {"New Label", page(2, "Reports")},
        {"New Label Step by Step", page(2, "Reports")},
        {"New Report/Label Step by Step", page(2, "Reports")},
        {"Open Label Layouts", page(2, "Reports")},
        {"Manage Label Layouts", page(2, "Reports")},
    };
    const QList<ButtonBox *> buttons{w().Box2(0), w().Box2(1), w().Box2(2), w().Box2(10), w().Box2(6), w().Box2(5),
                                     w().Box3(0), w().Box3(1), w().Box3(2), w().Box3(10), w().Box3(6), w().Box3(5),
                                     w().Box3(3), w().Box3(7)};
    int ran = 0;
    for (ButtonBox *b : buttons) {
        for (const QString &row : offeredBy(b)) {
            if (row == "-")
                continue;
            SCOPED_TRACE(row.toStdString());
            const auto want = expected.find(row);
            ASSERT_NE(want, expected.end()) << "a row without an expected command";
            // A fresh start for each row.
            countRecords();
            w().newrec = 0;
            w().update = 0;
            w().gloc.clear();
            w().TabPanel1()->setValue(0);
            w().Toplabel()->setText(QString());
            parts.calls.clear();
            links.clear();
            rec.ui.clear();
            rec.ui.answers = {ui::Answer::No};
            {
                uicommon::ScopedMenuChooser chooser(uicommon::chooseText(row));
                press(b);
            }
            QString got = page(w().TabPanel1()->value(), w().Toplabel()->text());
            if (!parts.calls.isEmpty())
                got = parts.calls.join(',');
            else if (!links.isEmpty())
                got = links.join(',');
            else if (!rec.ui.events.isEmpty() && rec.ui.events[0].kind == "question")
                got = "question " + rec.ui.events[0].title;
            else if (want->second.startsWith("message ") && !rec.ui.messages().isEmpty())
                got = "message " + rec.ui.messages().first();
            EXPECT_EQ(got, want->second);
            ++ran;
        }
    }
    EXPECT_GE(ran, 40);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<openLabel *>(top) || qobject_cast<impexpLabels *>(top) || qobject_cast<createLabel *>(top))
            top->close();
    mainwin::setPageCommandParts(nullptr);
    // The multiple add stores its first item at once; nothing else was stored.
    EXPECT_EQ(counts(), "2 1 1 0");
}

// The label editor page's "Choose Layout" opens the layout library, and its
// "Print" with no layout open prints nothing and says so.
TEST_P(PageCommands, TheLabelEditorPagesButtonsChooseAndPrint)
{
    w().TabPanel1()->setValue(8);
    ASSERT_NE(w().Box4(34), nullptr);
    w().Box4(34)->push();
    EXPECT_TRUE(openLabel::isOpen());
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<openLabel *>(top))
            top->close();
    testutil::editorDocument().file.labellayoutname.clear();
    rec.ui.clear();
    ASSERT_NE(w().Box4(36), nullptr);
    w().Box4(36)->push();
    EXPECT_FALSE(rec.ui.messages().isEmpty());
}

// The layouts button's row after the new-layout wizard's opens the
// step-by-step creator on its first step, window-modal on the main window,
// in either edition's wording.
TEST_P(PageCommands, TheStepByStepRowOpensCreateLabelOnTheMainWindow)
{
    for (int edition : {0, 1}) {
        SCOPED_TRACE(edition);
        init::tagora = edition;
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(edition == 1 ? "New Label Step by Step"
                                                                                  : "New Report/Label Step by Step"));
            QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        ASSERT_TRUE(createLabel::isOpen());
        createLabel *c = createLabel::instance(testutil::editorLayout(), editorpage::pageOpens());
        EXPECT_EQ(c->parentWidget(), &w());
        EXPECT_EQ(c->windowModality(), Qt::WindowModal);
        EXPECT_EQ(c->PagePanel1()->value(), 6);
        EXPECT_EQ(c->height(), 158);
        c->closeWindow();
    }
    init::tagora = 0;
}

// The step-by-step creator worked with the keyboard: on its first step and
// on its size step, Tab and Shift+Tab go round the controls the window
// shows and come back to the first. The window keeps its look-up panel, its
// serial-number box and the further print-time fields parked outside its
// area; a Tab never leaves the keyboard there, where a key would change
// what the layout gets without the user seeing it.
TEST_P(PageCommands, TabInTheStepByStepCreatorStaysOnTheControlsItShows)
{
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("New Report/Label Step by Step"));
        QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_TRUE(createLabel::isOpen());
    createLabel *c = createLabel::instance(testutil::editorLayout(), editorpage::pageOpens());
    w().show();
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    QApplication::setActiveWindow(c);
    ASSERT_TRUE(QTest::qWaitForWindowActive(c, 2000));
    auto walk = [c](QWidget *first) {
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
            first->setFocus(Qt::MouseFocusReason);
            QStringList walked;
            for (int i = 0; i < 60; ++i) {
                QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
                QWidget *at = QApplication::focusWidget();
                ASSERT_NE(at, nullptr);
                ASSERT_TRUE(c->isAncestorOf(at)) << at->objectName().toStdString() << " lies outside the window";
                walked << at->objectName();
                EXPECT_TRUE(c->rect().intersects(QRect(at->mapTo(c, QPoint(0, 0)), at->size())))
                    << at->objectName().toStdString() << " lies where the window does not show it";
                if (at == first)
                    break;
            }
            EXPECT_EQ(QApplication::focusWidget(), first) << walked.join(' ').toStdString();
        }
    };
    {
        SCOPED_TRACE("step 1");
        walk(c->EditField11());
    }
    QTest::keyClicks(c->EditField11(), QStringLiteral("Bin tags"));
    QTest::keyClick(c->EditField11(), Qt::Key_Return); // on to the stock list
    c->button("createBtn2")->push();                   // Custom Size
    ASSERT_EQ(c->PagePanel1()->value(), 1);
    {
        SCOPED_TRACE("the size step");
        walk(c->field("topm"));
    }
    c->closeWindow();
}

// The layouts menu makes "Popular Reports" the current group while it lists
// that group's layouts; a label made through its step-by-step row still
// lands in the templates folder itself, not among the popular reports, and
// is captioned by its name alone.
// The step-by-step creator opened from the layouts button's row, named by
// typing, given a typed size, through both data questions with No, and
// Create pressed: what the user goes through for a plain sheet of labels.
static void createThroughTheStepByStepRow(mainwin::main &main, const QString &name, const QString &width)
{
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("New Report/Label Step by Step"));
        QTest::mouseClick(main.mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_TRUE(createLabel::isOpen());
    createLabel *c = createLabel::instance(testutil::editorLayout(), editorpage::pageOpens());
    QTest::keyClicks(c->EditField11(), name);
    QTest::keyClick(c->EditField11(), Qt::Key_Return); // on to the size
    c->button("createBtn2")->push();                   // Custom Size
    const char *fields[] = {"topm", "leftm", "numacross", "numdown", "lwidth", "lheight", "pagew", "pageh"};
    const QStringList values{"0", "0", "1", "1", width, "25", width, "25"};
    for (int i = 0; i < 8; ++i) {
        c->field(fields[i])->selectAll();
        QTest::keyClicks(c->field(fields[i]), values[i]);
    }
    c->button("createBtn")->push();     // Next: the questions
    c->button("createBtn211")->push();  // no built-in database
    c->button("createBtn2111")->push(); // no CSV file
    c->button("createBtn")->push();     // Create
}

TEST_P(PageCommands, TheStepByStepRowsLabelLandsInTheTemplatesFolder)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir(templates).mkpath(QStringLiteral("Popular Reports")));
    parselabels::labelfolder() = QStringLiteral("Main");
    createThroughTheStepByStepRow(w(), QStringLiteral("Bin tags"), QStringLiteral("50"));
    ASSERT_FALSE(createLabel::isOpen());
    EXPECT_TRUE(QFileInfo::exists(QDir(templates).filePath(QStringLiteral("Bin tags"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(templates).filePath(QStringLiteral("Popular Reports/Bin tags"))));
    EXPECT_EQ(w().RoundRectangle13()->title, QStringLiteral("Edit Mode - Bin tags"));
    mainwin::InEditMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The layout last open is let go of when the creator opens; made again
// under the same name it is asked about and written over, not refused as a
// file that cannot be created.
TEST_P(PageCommands, TheStepByStepRowWritesOverTheLayoutLastOpenWhenAnsweredYes)
{
    const QString path = QDir(datastore::GetLabelTemplatesFolder()).filePath(QStringLiteral("Bin tags"));
    QFile::remove(path);
    createThroughTheStepByStepRow(w(), QStringLiteral("Bin tags"), QStringLiteral("50"));
    ASSERT_FALSE(createLabel::isOpen());
    mainwin::InEditMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    createThroughTheStepByStepRow(w(), QStringLiteral("Bin tags"), QStringLiteral("60"));
    EXPECT_EQ(rec.ui.messages(), QStringList());
    EXPECT_EQ(rec.ui.questions(), QStringList{"Are you sure you want to overwrite the file Bin tags?"});
    EXPECT_FALSE(createLabel::isOpen());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("|W=60|H=25|"));
    EXPECT_EQ(w().RoundRectangle13()->title, QStringLiteral("Edit Mode - Bin tags"));
    if (createLabel::isOpen())
        createLabel::instance(testutil::editorLayout(), editorpage::pageOpens())->closeWindow();
    mainwin::InEditMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Create in the step-by-step creator opens the new layout in edit mode,
// captioned by its name alone in the templates folder itself, and by its
// group, " > " and the name in a group.
TEST_P(PageCommands, TheCreatorsLayoutOpensInEditModeCaptionedByItsGroup)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir(templates).mkpath(QStringLiteral("Reports")));
    const QList<std::pair<QString, QString>> cases{{QString(), QStringLiteral("Edit Mode - Shelf")},
                                                   {QStringLiteral("Main"), QStringLiteral("Edit Mode - Shelf")},
                                                   {QStringLiteral("Reports"), QStringLiteral("Edit Mode - Reports > Shelf")}};
    for (const auto &[group, title] : cases) {
        SCOPED_TRACE(group.toStdString());
        parselabels::labelfolder() = group;
        parselabels::lpath2() = QDir(parselabels::groupFolder(group)).absolutePath() + QLatin1Char('/');
        QFile::remove(QDir(parselabels::groupFolder(group)).filePath(QStringLiteral("Shelf")));
        createLabel *c = createLabel::instance(testutil::editorLayout(), editorpage::pageOpens());
        c->showWithin(&w());
        c->EditField11()->setText(QStringLiteral("Shelf"));
        c->button("createBtn21211")->push(); // Next: the size
        c->button("createBtn2")->push();     // Custom Size
        const char *fields[] = {"topm", "leftm", "numacross", "numdown", "lwidth", "lheight", "pagew", "pageh"};
        const char *values[] = {"0", "0", "1", "1", "50", "25", "50", "25"};
        for (int i = 0; i < 8; ++i)
            c->field(fields[i])->setText(QString::fromLatin1(values[i]));
        c->button("createBtn")->push();       // Next: the questions
        c->button("createBtn211")->push();    // no built-in database
        c->button("createBtn2111")->push();   // no CSV file
        c->button("createBtn")->push();       // Create
        ASSERT_FALSE(createLabel::isOpen());
        EXPECT_TRUE(QFileInfo::exists(QDir(parselabels::groupFolder(group)).filePath(QStringLiteral("Shelf"))));
        EXPECT_TRUE(editorpage::pageEditor().editmode);
        EXPECT_EQ(w().RoundRectangle13()->title, title);
        mainwin::InEditMode(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A chooser that picks a row of the submenu of that title.
uicommon::MenuChooser chooseInSubmenu(const QString &submenu, const QString &row)
{
    return [=](QMenu *menu, const QPoint &) -> QAction * {
        for (QAction *a : menu->actions())
            if (a->menu() && a->menu()->title() == submenu)
                for (QAction *r : a->menu()->actions())
                    if (uicommon::menuRowText(r) == row)
                        return r;
        return nullptr;
    };
}

// The database refuses the shown record's update (a trigger stands in for
// a server that will not take the row). A command that stores the record
// and then goes on (opens a window over the page, copies the record, opens
// the location picker, prints, looks items up, runs a popular report)
// stops at the refusal: it is
// said once, the page keeps the record and what was typed, and nothing else
// happens: no window opens, no record is added, none is shown instead.
TEST_P(PageCommands, ACommandWhoseCommitIsRefusedStopsThere)
{
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U1", "Ann");
    addLocation("L1", "Store");
    countRecords();
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates + "/CurrentItem"));
    if (!QFileInfo::exists(templates + "/CurrentItem/ItemLabel"))
        ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/CurrentItem/ItemLabel",
                                templates + "/CurrentItem/ItemLabel"));
    ASSERT_TRUE(QDir().mkpath(templates + "/Popular Reports"));
    if (!QFileInfo::exists(templates + "/Popular Reports/Show Out Items"))
        ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/Popular Reports/Show Out Items",
                                templates + "/Popular Reports/Show Out Items"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    QTemporaryDir exchange;
    setPref("sptdata", exchange.path());
    for (const auto &[base, table] : {std::pair{init::dbNames.itemsbase, QStringLiteral("items")},
                                      std::pair{init::dbNames.userbase, QStringLiteral("users")}}) {
        const QString trigger = "refuse_" + table;
        if (GetParam() == 0)
            cli(base, "CREATE TRIGGER " + trigger + " BEFORE UPDATE ON " + table +
                          " BEGIN SELECT RAISE(ABORT, 'refused by the server'); END;");
        else
            cli(base, "DROP TRIGGER IF EXISTS " + trigger + "; CREATE TRIGGER " + trigger + " BEFORE UPDATE ON " + table +
                          " FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the server'");
    }
    const auto dropTriggers = qScopeGuard([this] {
        cli(init::dbNames.itemsbase, "DROP TRIGGER IF EXISTS refuse_items");
        cli(init::dbNames.userbase, "DROP TRIGGER IF EXISTS refuse_users");
    });
    // Whatever window a command opens is noted and closed.
    QStringList opened;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        if (handheld::mobilewindow *reader = handheld::mobilewindow::current()) {
            opened << "reader window";
            reader->close();
        }
        if (Creditdebit::exists() && Creditdebit::instance().isVisible()) {
            opened << "deposit window";
            Creditdebit::instance().close();
        }
    });
    watch.start(20);

    auto row = [](ButtonBox *button, const QString &text) {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(text));
        press(button);
    };
    const struct Case {
        const char *command;
        int page;
        const char *table;
        const char *id;
        std::function<QLineEdit *()> box;
        std::function<void()> run;
    } cases[] = {
        {"the deposit box", 5, "users", "U1", [] { return w().Userfield(2); },
         [] { QTest::mouseClick(w().Userfield(24), Qt::LeftButton); }},
        {"Import from Mobile Reader", 4, "items", "I1", [] { return w().Itemfield(1); },
         [&] { row(w().Box2(6), "Import from Mobile Reader"); }},
        {"Book In/Out through the reader window", 5, "users", "U1", [] { return w().Userfield(2); },
         [] {
             setPref("mobilereaderscreen", true);
             menu("NavigationBookInOut");
             setPref("mobilereaderscreen", false);
         }},
        {"Lookup all new items on the internet", 4, "items", "I1", [] { return w().Itemfield(1); },
         [&] { row(w().Box4(15), "Lookup all new items on the internet"); }},
        {"the clone", 4, "items", "I1", [] { return w().Itemfield(1); },
         [] {
             uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Clone Item With Next Serial Number"));
             QLineEdit *id = w().Itemfield(0);
             QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(3, 3), id->mapToGlobal(QPoint(3, 3)));
             QApplication::sendEvent(id, &click);
         }},
        {"the location arrow", 4, "items", "I1", [] { return w().Itemfield(1); },
         [] {
             auto *arrow = w().findChild<QWidget *>("PopupArrow2");
             ASSERT_NE(arrow, nullptr);
             QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(3, 3));
         }},
        {"Print current layout", 4, "items", "I1", [] { return w().Itemfield(1); },
         [&] { row(w().Box4(14), "ItemLabel"); }},
        {"a popular report listed", 4, "items", "I1", [] { return w().Itemfield(1); },
         [] {
             uicommon::ScopedMenuChooser chooser(chooseInSubmenu("Popular Reports", "Show Out Items"));
             press(w().Box2(2));
         }},
        {"a popular report opened", 5, "users", "U1", [] { return w().Userfield(2); },
         [] {
             uicommon::ScopedMenuChooser chooser(chooseInSubmenu("Popular Reports", "Show Out Items"));
             QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        show(c.page, c.id, c.table);
        w().Toplabel()->setText(c.page == 4 ? "Item Details" : "User Details");
        QLineEdit *box = c.box();
        const QString before = box->text();
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, "7");
        ASSERT_EQ(box->text(), before + "7");
        rec.ui.clear();
        rec.ui.defaultAnswer = ui::Answer::No;
        opened.clear();
        pickerRecorder.opened.clear();

        c.run();
        QTest::qWait(100);
        rec.ui.defaultAnswer = ui::Answer::Yes;
        // A command that would go to the main menu first offers to leave the
        // record behind; answered No, it stops there as the others do.
        const bool leaves = QByteArray(c.command) == "Import from Mobile Reader" ||
                            QByteArray(c.command) == "Lookup all new items on the internet";
        EXPECT_EQ(rec.ui.questions(), leaves ? QStringList{kGiveUp} : QStringList{});
        const QString noun = c.page == 4 ? "item" : "user";
        // Said once: the command reached its commit, and said nothing more.
        EXPECT_EQ(messages().size(), 1) << messages().join("\n---\n").toStdString();
        const QString said = messages().value(0);
        EXPECT_TRUE(said.startsWith("The " + noun + " \"" + c.id +
                                    "\" could not be stored; your changes are still on the page."))
            << said.toStdString();
        EXPECT_TRUE(said.contains("refused by the server")) << said.toStdString();
        EXPECT_EQ(shown(), c.page);
        EXPECT_EQ(c.page == 4 ? w().Itemfield(0)->text() : w().Userfield(0)->text(), c.id);
        EXPECT_EQ(box->text(), before + "7");
        EXPECT_EQ(w().newrec, 0);
        EXPECT_EQ(w().update, 1) << "the edit is still to be stored";
        EXPECT_EQ(opened, QStringList());
        EXPECT_EQ(pickerRecorder.opened, QStringList());
        EXPECT_EQ(counts(), "1 1 1 0");
        EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'I1'"), "Drill");
        EXPECT_EQ(cli(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = 'U1'"), "Ann");
        // The edit is taken back, so that the next case starts afresh.
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Backspace);
        w().update = 0;
    }
}

// The windows a command opens over the page, for the tests of the commands
// that go on to the layouts page: the new-layout wizard, which waits for its
// user, is noted and cancelled as it shows; the others are listed by take()
// and closed again.
class OpenedWindows {
public:
    OpenedWindows()
    {
        QObject::connect(&m_cancelWizard, &QTimer::timeout, [this] {
            if (LabelCreateNew1::isOpen() && LabelCreateNew1::instance(testutil::editorLayout(), editorpage::pageOpens())->isVisible()) {
                m_wizard = true;
                LabelCreateNew1::instance(testutil::editorLayout(), editorpage::pageOpens())->cancelBtn_Action();
            }
        });
        m_cancelWizard.start(20);
    }
    // What opened since the last call, in the order found: "wizard",
    // "library", "import/export", "creator", "welcome", "settings".
    QString take()
    {
        QStringList open;
        if (std::exchange(m_wizard, false))
            open << "wizard";
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            if (qobject_cast<openLabel *>(top))
                open << "library";
            else if (qobject_cast<impexpLabels *>(top))
                open << "import/export";
            else if (qobject_cast<createLabel *>(top))
                open << "creator";
            else if (qobject_cast<wellcome *>(top))
                open << "welcome";
            else if (qobject_cast<settingsui::settings *>(top))
                open << "settings";
            else
                continue;
            if (auto *common = qobject_cast<commondialogs::CommonWindow *>(top))
                common->closeWindow();
            else
                top->close();
        }
        return open.join(',');
    }

private:
    bool m_wizard = false;
    QTimer m_cancelWizard;
};

// The commands that go on to the layouts page, the import wizard or the
// default-list mode and open a window over the page or title it: chosen
// over an item whose update the database refuses (a trigger stands in for
// the server), each stops at the refusal. It is said once; the page, the
// edited box, the window's title and its banners stay as they were; no
// window opens and the command leaves nothing behind. With the refusal
// gone, the same command stores the edit and does what it does.
TEST_P(PageCommands, ACommandOverTheLayoutsOrImportPageStopsAtARefusedRecord)
{
    addItem("I1", "IN", "1", "", "Drill");
    countRecords();
    const QString items = init::dbNames.itemsbase;
    // The item's row alone: the settings window's save writes the items'
    // numbering row as it closes.
    auto refuse = [&] {
        if (GetParam() == 0)
            cli(items, "CREATE TRIGGER refuse_items BEFORE UPDATE ON items WHEN OLD.itemfield0 = 'I1' BEGIN SELECT "
                       "RAISE(ABORT, 'refused by the server'); END;");
        else
            cli(items, "DROP TRIGGER IF EXISTS refuse_items;\nDELIMITER //\nCREATE TRIGGER refuse_items BEFORE UPDATE "
                       "ON items FOR EACH ROW IF OLD.itemfield0 = 'I1' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                       "'refused by the server'; END IF//\nDELIMITER ;");
        ASSERT_EQ(cli(items, GetParam() == 0 ? "SELECT COUNT(*) FROM sqlite_master WHERE name = 'refuse_items'"
                                             : "SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_NAME "
                                               "= 'refuse_items' AND TRIGGER_SCHEMA = DATABASE()"),
                  "1");
    };
    auto allow = [&] { cli(items, "DROP TRIGGER IF EXISTS refuse_items"); };
    const auto dropTrigger = qScopeGuard(allow);
    const auto ownEdition = qScopeGuard([] { init::tagora = 0; });
    OpenedWindows opened;
    auto row = [](ButtonBox *button, const char *text) {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QLatin1String(text)));
        press(button);
    };
    auto layoutsRow = [](const char *text) {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QLatin1String(text)));
        QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    };
    // The label edition's welcome window from the Help menu, and one of its
    // buttons clicked.
    auto welcomeButton = [](ButtonBox *(wellcome::*button)() const) {
        init::tagora = 1;
        menu("ViewQuickStart");
        wellcome *welcome = wellcome::openWindow();
        ASSERT_NE(welcome, nullptr);
        QTest::mouseClick((welcome->*button)(), Qt::LeftButton, {}, QPoint(5, 5));
    };
    const struct Case {
        const char *command;
        std::function<void()> run;
        // Once the database takes the record: the page, its title and the
        // windows over it.
        int page;
        const char *title;
        const char *opens;
    } cases[] = {
        {"the welcome window's Open", [&] { welcomeButton(&wellcome::openBtn); }, 2, "Labels", "library"},
        {"the welcome window's Create", [&] { welcomeButton(&wellcome::creaBtn); }, 2, "Labels", "wizard"},
        {"layouts: Open Layouts", [&] { layoutsRow("Open Layouts"); }, 2, "Reports", "library"},
        {"layouts: New Report/Label", [&] { layoutsRow("New Report/Label"); }, 2, "Reports", "wizard"},
        {"layouts: step by step", [&] { layoutsRow("New Report/Label Step by Step"); }, 2, "Reports", "creator"},
        {"layouts: Import/Export Layouts", [&] { layoutsRow("Import/Export Layouts"); }, 2, "Reports",
         "import/export"},
        {"toolbar Import: Import/Export Label Layouts", [&] { row(w().Box2(6), "Import/Export Label Layouts"); }, 2,
         "Reports", "import/export"},
        {"toolbar Import: Import Items", [&] { row(w().Box2(6), "Import Items"); }, 6,
         "Item Data Import Instructions", ""},
        {"settings' list menu: Set Default Item List",
         [&] {
             row(w().Box2(5), "General Preferences");
             ASSERT_TRUE(settingsui::settings::isOpen());
             settingsui::settings *s = settingsui::settings::instance();
             uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Set Default Item List"));
             QTest::mousePress(s->sectionBtn(9), Qt::LeftButton);
         },
         3, nullptr, ""},
    };
    QLineEdit *box = w().Itemfield(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NO_FATAL_FAILURE(refuse());
        show(4, "I1", "items");
        w().Toplabel()->setText("Item Details");
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, "7");
        ASSERT_EQ(box->text(), "Drill7");
        const QString kind = startpages::importKind();
        const app::DefaultList list = app::defaultListKind();
        rec.ui.clear();
        rec.ui.defaultAnswer = ui::Answer::No;

        c.run();
        QTest::qWait(100);
        rec.ui.defaultAnswer = ui::Answer::Yes;
        // Each leaves the page: asked whether to leave the record behind,
        // answered No.
        EXPECT_EQ(rec.ui.questions(), QStringList{kGiveUp});
        EXPECT_EQ(messages().size(), 1) << messages().join("\n---\n").toStdString();
        EXPECT_TRUE(messages().value(0).startsWith(
            "The item \"I1\" could not be stored; your changes are still on the page."))
            << messages().value(0).toStdString();
        EXPECT_EQ(shown(), 4);
        EXPECT_EQ(title(), "Item Details");
        EXPECT_EQ(w().Itemfield(0)->text(), "I1");
        EXPECT_EQ(box->text(), "Drill7");
        EXPECT_EQ(w().update, 1) << "the edit is still to be stored";
        EXPECT_TRUE(w().listlabels()->isHidden());
        EXPECT_TRUE(w().Box4(7)->isHidden());
        EXPECT_TRUE(w().itemlabels()->isHidden());
        EXPECT_EQ(app::defaultListKind(), list);
        EXPECT_EQ(startpages::importKind(), kind);
        EXPECT_EQ(opened.take(), "");
        EXPECT_EQ(cli(items, "SELECT itemfield1 FROM items WHERE itemfield0 = 'I1'"), "Drill");

        // The refusal gone, the command chosen again as the user would.
        allow();
        rec.ui.clear();
        c.run();
        QTest::qWait(100);
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
        EXPECT_EQ(cli(items, "SELECT itemfield1 FROM items WHERE itemfield0 = 'I1'"), "Drill7");
        EXPECT_EQ(shown(), c.page);
        if (c.title)
            EXPECT_EQ(title(), QLatin1String(c.title));
        EXPECT_EQ(opened.take(), QLatin1String(c.opens));
        if (c.page == 6)
            EXPECT_EQ(startpages::importKind(), "items");
        if (c.page == 3) {
            EXPECT_EQ(app::defaultListKind(), app::DefaultList::Items);
            EXPECT_FALSE(w().listlabels()->isHidden());
            EXPECT_FALSE(w().Box4(7)->isHidden());
        }
        init::tagora = 0;
        cli(items, "UPDATE items SET itemfield1 = 'Drill' WHERE itemfield0 = 'I1'");
    }
}

// A popular report named like a command runs as that report, from the
// toolbar's layouts button and from the items menu alike.
TEST_P(PageMenus, APopularReportRunsAsThatLayoutWhateverItsName)
{
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("Popular Reports");
    ASSERT_TRUE(QDir().mkpath(group));
    for (const char *name : {"Edit Layout", "Stock Take"}) {
        QFile f(QDir(group).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Version 2\r");
    }
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    PartsRecorder parts;
    mainwin::setPageCommandParts(&parts);
    QStringList layouts;
    apptest::MenuRecorder menu;
    menu.on.doeditlayouts = [&](int c, const QString &t) { layouts << QStringLiteral("%1 %2").arg(c).arg(t); };
    {
        uicommon::ScopedMenuChooser chooser(chooseInSubmenu("Popular Reports", "Edit Layout"));
        QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    {
        uicommon::ScopedMenuChooser chooser(chooseInSubmenu("Popular Reports", "Stock Take"));
        press(w().Box2(2));
    }
    EXPECT_EQ(parts.calls, (QStringList{"popular Edit Layout 0", "popular Stock Take 1"}));
    EXPECT_TRUE(layouts.isEmpty()) << layouts.join(", ").toStdString();
    // The command row itself still runs the command (no layout is open, so
    // the layouts button offers the library rows only).
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Show Report/Label Screen"));
        QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(title(), "Reports");
    mainwin::setPageCommandParts(nullptr);
}

// The reports and labels page by every way in, after a login at each level
// through the start-up password: the toolbar's layouts button and its rows,
// the main menu page's "Reports/Labels" rows, its "New" and "Popular"
// buttons, the Import menu's layouts row, the money-box page's report
// buttons and Ctrl+R. The levels that refuse the page (2 editing, 5 read
// only) offer none of them, and a click there leaves the page and opens no
// window; the others show the page and the window the entry names.
TEST_P(PageMenus, EveryWayIntoTheReportsPageFollowsTheLoginLevel)
{
    const QString popular = QDir(datastore::GetLabelTemplatesFolder()).filePath("Popular Reports");
    ASSERT_TRUE(QDir().mkpath(popular));
    {
        QFile f(QDir(popular).filePath("Stock Take"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Version 2\r");
    }
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    setPref("enablepass", true);
    setPref("startedg", false);
    setPref("openingscreen", -1);
    for (int level = 0; level < 6; ++level)
        init::setlevelpassword(level, QStringLiteral("pw%1").arg(level));
    OpenedWindows windows;
    // A click as the user gives it, or (pushed) the press the program's
    // own code gives a button, which reaches even a hidden one.
    using Click = std::function<void(bool pushed)>;
    auto layoutsMenu = [](uicommon::MenuChooser choose) -> Click {
        return [choose](bool pushed) {
            uicommon::ScopedMenuChooser chooser(choose);
            if (pushed)
                w().mainLayoutsBtn()->push();
            else
                QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        };
    };
    auto layoutsRow = [&](const char *row) { return layoutsMenu(uicommon::chooseText(QString::fromLatin1(row))); };
    auto buttonRow = [](ButtonBox *(*button)(), const char *row) -> Click {
        return [button, row](bool pushed) {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QString::fromLatin1(row)));
            if (pushed)
                button()->push();
            else
                press(button());
        };
    };
    auto layoutsButton = [] { return w().mainLayoutsBtn(); };
    auto reportsButton = [] { return w().Box3(3); };
    auto newButton = [] { return w().Box3(40); };
    auto popularButton = [] { return w().Box3(22); };
    auto importButton = [] { return w().Box2(6); };
    auto userReports = [] { return w().Box3(9); };
    auto adminReports = [] { return w().Box3(15); };
    struct Entry {
        const char *name;
        int page;                 // the page the entry is on
        ButtonBox *(*button)();   // the button the user clicks; none for a key
        Click click;
        const char *opens;        // the window over the page where it is allowed
        QList<int> refusedAt;
    };
    const QList<Entry> entries{
        {"layouts: Show Report/Label Screen", 0, layoutsButton, layoutsRow("Show Report/Label Screen"), "", {2, 5}},
        {"layouts: New Report/Label", 0, layoutsButton, layoutsRow("New Report/Label"), "wizard", {2, 5}},
        {"layouts: step by step", 0, layoutsButton, layoutsRow("New Report/Label Step by Step"), "creator", {2, 5}},
        {"layouts: Open Layouts", 0, layoutsButton, layoutsRow("Open Layouts"), "library", {2, 5}},
        {"layouts: Manage Layouts", 0, layoutsButton, layoutsRow("Manage Layouts"), "library", {2, 5}},
        {"layouts: Import/Export Layouts", 0, layoutsButton, layoutsRow("Import/Export Layouts"), "import/export", {2, 5}},
        {"layouts: a popular report", 0, layoutsButton, layoutsMenu(chooseInSubmenu("Popular Reports", "Stock Take")), "",
         {2, 5}},
        {"main menu: Show Label Screen", 0, reportsButton, buttonRow(reportsButton, "Show Label Screen"), "", {2, 5}},
        {"main menu: New Label", 0, reportsButton, buttonRow(reportsButton, "New Label"), "wizard", {2, 5}},
        {"main menu: Open Label Layouts", 0, reportsButton, buttonRow(reportsButton, "Open Label Layouts"), "library",
         {2, 5}},
        {"main menu: the layouts' New", 0, newButton, buttonRow(newButton, ""), "wizard", {2, 5}},
        {"main menu: Popular", 0, popularButton, buttonRow(popularButton, "Stock Take"), "", {2, 5}},
        {"toolbar Import: Import/Export Label Layouts", 0, importButton,
         buttonRow(importButton, "Import/Export Label Layouts"), "import/export", {2, 3, 5}},
        {"money box: User Reports", 8, userReports, buttonRow(userReports, ""), "", {2, 5}},
        {"money box: Admin Reports", 8, adminReports, buttonRow(adminReports, ""), "", {2, 5}},
        {"Ctrl+R", 0, nullptr,
         [](bool) {
             // The keys go to the main window in front.
             QApplication::setActiveWindow(&w());
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w(), 2000));
             QTest::keyClick(&w(), Qt::Key_R, Qt::ControlModifier);
         },
         "", {2, 5}},
    };
    w().show();
    for (int level : {0, 2, 3, 5, 1, 4}) {
        ASSERT_NO_FATAL_FAILURE(logInAt(level));
        ASSERT_EQ(shown(), 0);
        for (const Entry &e : entries) {
            SCOPED_TRACE(QStringLiteral("%1 at level %2").arg(QLatin1String(e.name)).arg(level).toStdString());
            const bool refused = e.refusedAt.contains(level);
            if (editorpage::pageEditor().editmode)
                mainwin::InEditMode(false);
            w().TabPanel1()->setValue(e.page);
            w().Toplabel()->setText("Start");
            rec.ui.clear();
            if (e.button) {
                ButtonBox *b = e.button();
                ASSERT_NE(b, nullptr);
                // What the user sees: a refused entry is not offered.
                EXPECT_EQ(b->isVisibleTo(&w()) && b->isEnabled(), !refused);
            }
            e.click(false);
            const QString opened = windows.take();
            if (refused) {
                EXPECT_EQ(shown(), e.page);
                EXPECT_EQ(title(), "Start");
                EXPECT_EQ(opened, "");
                // Nor does the program's own press of the button reach the page.
                e.click(true);
                EXPECT_EQ(shown(), e.page);
                EXPECT_EQ(title(), "Start");
                EXPECT_EQ(windows.take(), "");
            } else {
                EXPECT_EQ(shown(), 2);
                EXPECT_EQ(opened, QLatin1String(e.opens));
            }
        }
    }
    init::userlevel = 0;
    init::setuserlevel();
}

// The money-box page's Preferences and Import buttons follow the same levels
// as the toolbar's: a level that may not change the settings or import gets
// neither the button nor, pressed by the program's own code, what it opens.
TEST_P(PageMenus, TheMoneyBoxPagesPreferencesAndImportFollowTheLoginLevel)
{
    setPref("enablepass", true);
    setPref("startedg", false);
    setPref("openingscreen", -1);
    for (int level = 0; level < 6; ++level)
        init::setlevelpassword(level, QStringLiteral("pw%1").arg(level));
    QStringList opened;
    apptest::MenuRecorder menu;
    menu.on.dopreferences = [&](const QString &row) { opened << "preferences " + row; };
    struct Entry {
        const char *name;
        int index;            // the money-box page's button
        const char *opens;    // what it opens where it is allowed
        QList<int> refusedAt; // the toolbar's own button's levels
    };
    const QList<Entry> entries{
        {"Preferences", 8, "preferences General Preferences", {1, 2, 3, 4, 5}},
        {"Import", 14, "page 6 User Data Import Instructions", {2, 3, 5}},
    };
    w().show();
    for (int level = 0; level < 6; ++level) {
        ASSERT_NO_FATAL_FAILURE(logInAt(level));
        for (const Entry &e : entries) {
            SCOPED_TRACE(QStringLiteral("%1 at level %2").arg(QLatin1String(e.name)).arg(level).toStdString());
            const bool refused = e.refusedAt.contains(level);
            // The toolbar's own button for the same thing agrees.
            EXPECT_EQ(userlevels::controlAllowed(QStringLiteral("Box2"), e.index == 8 ? 5 : 6), !refused);
            for (bool pushed : {false, true}) {
                w().TabPanel1()->setValue(8);
                w().Toplabel()->setText("Start");
                opened.clear();
                ButtonBox *b = w().Box3(e.index);
                ASSERT_NE(b, nullptr);
                if (!pushed)
                    EXPECT_EQ(b->isVisibleTo(&w()) && b->isEnabled(), !refused);
                if (pushed)
                    b->push();
                else if (!refused)
                    press(b);
                else
                    continue;
                if (shown() != 8)
                    opened << QStringLiteral("page %1 %2").arg(shown()).arg(title());
                EXPECT_EQ(opened.join(','), refused ? QString() : QLatin1String(e.opens));
            }
        }
    }
    init::userlevel = 0;
    init::setuserlevel();
}


// At a read-only level, a command that would make the first user or
// location of an empty table says the database is read only and leaves the
// page as it was, under its own title: the back arrow then returns to the
// page before it, titled as it was.
TEST_P(PageMenus, ARefusedFirstRecordLeavesThePageShownUnderItsTitle)
{
    addItem("I1");
    setPref("enablepass", true);
    setPref("startedg", false);
    setPref("openingscreen", -1);
    for (int level = 0; level < 6; ++level)
        init::setlevelpassword(level, QStringLiteral("pw%1").arg(level));
    auto row = [](int toolbar, const char *text) {
        return [toolbar, text] {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QString::fromLatin1(text)));
            press(w().Box2(toolbar));
        };
    };
    auto key = [](Qt::Key k) {
        return [k] {
            QApplication::setActiveWindow(&w());
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w(), 2000));
            QTest::keyClick(&w(), k, Qt::ControlModifier);
        };
    };
    const QList<std::pair<const char *, std::function<void()>>> routes{
        {"Users: User List", row(1, "User List")},
        {"Control+U", key(Qt::Key_U)},
        {"Locations: Location List", row(10, "Location List")},
        {"Control+L", key(Qt::Key_L)},
        {"Book In/Out: Book Items In/Out to Users", row(0, "Book Items In/Out to Users")},
        {"Control+B", key(Qt::Key_B)},
        {"Control+2", key(Qt::Key_2)},
    };
    w().show();
    for (int level : {3, 5}) {
        ASSERT_NO_FATAL_FAILURE(logInAt(level));
        countRecords();
        for (const auto &[name, go] : routes) {
            SCOPED_TRACE(QStringLiteral("%1 at level %2").arg(QLatin1String(name)).arg(level).toStdString());
            // The item page, opened from the item list.
            {
                uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Item List")));
                press(w().Box2(2));
            }
            ASSERT_EQ(shown(), 3);
            ASSERT_NO_FATAL_FAILURE(show(4, "I1", "items"));
            w().Toplabel()->setText("Item Details");
            rec.ui.clear();
            go();
            EXPECT_EQ(messages(), QStringList{kReadOnly});
            EXPECT_EQ(shown(), 4);
            EXPECT_EQ(title(), "Item Details");
            EXPECT_EQ(w().Itemfield(0)->text(), "I1");
            w().Box2(8)->push();
            EXPECT_EQ(shown(), 3);
        }
    }
    EXPECT_EQ(counts(), "1 0 0 0");
    init::userlevel = 0;
    init::setuserlevel();
}


// A stock count changes the items' quantities and makes an item of every id
// not on file: at a read-only level the main menu's Book In/Out rows "Add
// Item Counts" and "Remove Item Counts" say so before a file is asked for and change
// nothing; at full access the scanned file is counted.
TEST_P(PageMenus, AStockCountAtAReadOnlyLevelChangesNoItem)
{
    addItem("I1");
    setPref("enablepass", true);
    setPref("startedg", false);
    setPref("openingscreen", -1);
    for (int level = 0; level < 6; ++level)
        init::setlevelpassword(level, QStringLiteral("pw%1").arg(level));
    const QString scans = support.file("scans.txt");
    {
        QFile f(scans);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("I1\nN9\n");
    }
    // The file of scanned ids chosen in the open dialog, when it comes.
    int asked = 0;
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto *d = w().findChild<QFileDialog *>("scanFileDialog");
        if (!d || !d->isVisible())
            return;
        ++asked;
        d->selectFile(scans);
        QMetaObject::invokeMethod(d, "accept");
    });
    chooser.start(20);
    const QString quantity = "SELECT itemfield29 FROM items WHERE itemfield0 = 'I1'";
    const QString before = cli(init::dbNames.itemsbase, quantity);
    w().show();
    for (int level : {5, 3}) {
        ASSERT_NO_FATAL_FAILURE(logInAt(level));
        for (const char *row : {"Add Item Counts", "Remove Item Counts"}) {
            SCOPED_TRACE(QStringLiteral("%1 at level %2").arg(QLatin1String(row)).arg(level).toStdString());
            w().TabPanel1()->setValue(0);
            w().Toplabel()->setText("Start");
            rec.ui.clear();
            {
                uicommon::ScopedMenuChooser choose(uicommon::chooseText(QLatin1String(row)));
                press(w().Box3(0));
            }
            EXPECT_EQ(messages(), QStringList{kReadOnly});
            EXPECT_EQ(asked, 0);
            EXPECT_EQ(shown(), 0);
            EXPECT_EQ(title(), "Start");
        }
    }
    EXPECT_EQ(counts(), "1 0 0 0");
    EXPECT_EQ(cli(init::dbNames.itemsbase, quantity), before);
    // At full access the count runs on the file chosen.
    ASSERT_NO_FATAL_FAILURE(logInAt(0));
    rec.ui.clear();
    {
        uicommon::ScopedMenuChooser choose(uicommon::chooseText(QStringLiteral("Add Item Counts")));
        press(w().Box3(0));
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(counts(), "2 0 0 0");
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = 'N9'"), "NEW");
    init::userlevel = 0;
    init::setuserlevel();
}


// The counts kept since start-up know only this station's own records: the
// first records of a kind that another station stored since are listed and
// booked from the main menu page, not taken for none, said to be missing and
// met with a new record.
TEST_P(PageCommands, TheMainMenuListsAndBooksRecordsAnotherStationAdded)
{
    countRecords();
    ASSERT_EQ(counts(), "0 0 0 0");
    // The other station's first item, user and location.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield1) VALUES ('I7', 'Drill')"));
    ASSERT_TRUE(exec(init::dbNames.userbase, "INSERT INTO users (userfield0, userfield2) VALUES ('U7', 'Bob')"));
    ASSERT_NO_FATAL_FAILURE(addLocation("L7", "Store"));
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates));
    for (const char *list : {"Item List", "User List", "Location List"})
        ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                    "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/" + list,
                                QDir(templates).filePath(QLatin1String(list))));
    const struct {
        const char *row;
        int button;
        int page;
    } cases[] = {
        {"Book Items In/Out to Users", 0, 1},
        {"Item List", 2, 3},
        {"User List", 1, 3},
        {"Location List", 10, 3},
    };
    w().show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        w().TabPanel1()->setValue(0);
        rec.ui.clear();
        {
            uicommon::ScopedMenuChooser choose(uicommon::chooseText(QLatin1String(c.row)));
            press(w().Box3(c.button));
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(shown(), c.page);
        EXPECT_EQ(w().newrec, 0);
        if (c.page == 3)
            EXPECT_EQ(w().ListBox1()->ListCount(), 1) << "the other station's record is listed";
    }
    w().TabPanel1()->setValue(0);
    EXPECT_EQ(counts(), "1 1 1 0") << "no record is made for a kind that has some";
}

// ---- Under an X server: real presses, the real pop-up --------------------------

class PageMenusX11 : public PageCommands {
protected:
    void SetUp() override
    {
        if (!apptest::onX11())
            HX_MISSING("an X server");
        PageCommands::SetUp();
    }
    // A popped menu's rows, with a picture of the screen showing it kept in
    // the support folder.
    QStringList rowsPictured(QMenu *menu, const QString &picture)
    {
        const QStringList rows = apptest::menuRows(menu);
        testutil::run("import", {"-window", "root", support.file(picture)});
        return rows;
    }
};

TEST_P(PageMenusX11, ARealPressOpensTheMenuAndTheChosenRowRuns)
{
    addItem("I1");
    addUser("U1");
    countRecords();
    mainwin::main &m = w();
    apptest::showActive(m);
    if (HasFatalFailure())
        return;
    const struct {
        ButtonBox *button;
        bool alt;
        QString pick;
        int page;
        QString title;
    } cases[] = {
        {m.Box2(2), false, "Item List", 3, ""},
        {m.Box2(2), true, "Item List", 3, ""},
        {m.Box3(1), true, "New User", 5, "User Details"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 alt %2").arg(c.pick).arg(c.alt).toStdString());
        m.TabPanel1()->setValue(0);
        w().newrec = 0;
        ASSERT_TRUE(testutil::waitForPaint(c.button));
        QStringList rows;
        // While the menu is open: its rows, a screenshot, then Return on the row.
        QTimer::singleShot(600, [&] {
            QMenu *menu = apptest::poppedMenu();
            if (!menu)
                return;
            rows = rowsPictured(menu, QStringLiteral("menu%1.png").arg(n));
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && uicommon::menuRowText(a) == c.pick)
                    menu->setActiveAction(a);
            QProcess::execute("xdotool", {"key", "Return"});
        });
        apptest::pressWithMouse(c.button, c.alt);
        ++n;
        ASSERT_FALSE(rows.isEmpty()) << "no menu opened";
        EXPECT_EQ(rows.contains(QStringLiteral("Empty ") + (c.button == m.Box3(1) ? "User" : "Item") + " database"), c.alt)
            << rows.join('|').toStdString();
        EXPECT_EQ(shown(), c.page);
        EXPECT_EQ(title(), c.title);
    }
    m.hide();
}

// The item page's "Print" and "iLookup" pop their menus up at the press:
// the group's layouts, the two look-up rows (dismissed, screenshots kept).
TEST_P(PageMenusX11, TheItemPagesPrintAndILookupPopTheirMenus)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(templates + "/CurrentItem"));
    for (const char *name : {"ItemLabel", "Shelf Tag"})
        if (!QFileInfo::exists(templates + "/CurrentItem/" + name))
            ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/CurrentItem/ItemLabel",
                                    templates + "/CurrentItem/" + name));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    mainwin::main &m = w();
    apptest::showActive(m);
    if (HasFatalFailure())
        return;
    m.TabPanel1()->setValue(4);
    m.Toplabel()->setText("Item Details");
    const struct {
        ButtonBox *button;
        QStringList rows;
    } cases[] = {
        {m.Box4(14), {"ItemLabel", "Shelf Tag"}},
        {m.Box4(15), {"Lookup this item on the internet", "Lookup all new items on the internet"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        ASSERT_NE(c.button, nullptr);
        QStringList rows;
        QTimer::singleShot(600, [&] {
            QMenu *menu = apptest::poppedMenu();
            if (!menu)
                return;
            rows = rowsPictured(menu, QStringLiteral("itemmenu%1.png").arg(n));
            QProcess::execute("xdotool", {"key", "Escape"});
        });
        apptest::pressWithMouse(c.button);
        ++n;
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(shown(), 4);
    }
    m.hide();
}

// A drop-down button is drawn as before once its menu has closed: the menu
// took the press's release, and the button is neither left pressed nor
// without its arrow (the toolbar's Import, the main page's Reports/Labels and
// Import; each menu dismissed with Escape, the pointer then moved away).
TEST_P(PageMenusX11, ADropDownButtonIsDrawnAsBeforeOnceItsMenuCloses)
{
    mainwin::main &m = w();
    apptest::showActive(m);
    if (HasFatalFailure())
        return;
    m.TabPanel1()->setValue(0);
    const QPoint away = m.mapToGlobal(QPoint(m.width() - 5, m.height() - 5));
    int n = 0;
    for (ButtonBox *button : {m.Box2(6), m.Box3(3), m.Box3(6)}) {
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->text().toStdString());
        ASSERT_TRUE(button->isVisible());
        apptest::xdotool({"mousemove", QString::number(away.x()), QString::number(away.y())});
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->state().look() == ButtonBoxState::Look::Normal; }, 5000));
        const QImage before = button->grab().toImage();
        // A click as a user makes it: the press pops the menu up and the
        // release comes while the menu is shown; then Escape.
        bool popped = false;
        QTimer::singleShot(600, [&] {
            if (apptest::poppedMenu()) {
                popped = true;
                QProcess::execute("xdotool", {"mouseup", "1"});
                QTest::qWait(200);
                testutil::run("import", {"-window", "root", support.file(QStringLiteral("dropdown%1.png").arg(n))});
                QProcess::execute("xdotool", {"key", "Escape"});
            }
        });
        const QPoint at = button->mapToGlobal(button->rect().center());
        apptest::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1"});
        ++n;
        ASSERT_TRUE(popped) << "no menu opened";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !apptest::poppedMenu(); }, 5000));
        // The pointer still on it: the hover look, not the pressed one.
        EXPECT_FALSE(button->state().mouseIsDown);
        EXPECT_NE(button->state().look(), ButtonBoxState::Look::Down);
        apptest::xdotool({"mousemove", QString::number(away.x()), QString::number(away.y())});
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->state().look() == ButtonBoxState::Look::Normal; }, 5000));
        EXPECT_EQ(button->grab().toImage(), before);
        EXPECT_EQ(shown(), 0);
    }
    m.hide();
}

// The menus' shortcuts typed while the user is in a text box of the page, as
// under X a user does: each key does what choosing its item does, and the
// box keeps what was typed, which the page's leaving stores. (A text box on
// X takes Control+U for itself and erases the line.)
TEST_P(PageMenusX11, AMenuShortcutTypedInATextBoxRunsItsItem)
{
    addItem("I1", "IN", "1", "", "Drill");
    addUser("U1", "Ann");
    addLocation("L1", "Store");
    countRecords();
    mainwin::main &m = w();
    apptest::showActive(m);
    if (HasFatalFailure())
        return;
    QLineEdit *description = m.Itemfield(1);
    ASSERT_NE(description, nullptr);
    int typedCount = 0;
    // The item shown, its description box focused and a word typed at its end.
    auto typeInTheItem = [&]() -> QString {
        show(4, "I1", "items");
        m.Toplabel()->setText("Item Details");
        description->setFocus();
        description->end(false);
        const QString word = QStringLiteral(" %1").arg(++typedCount);
        QTest::keyClicks(description, word);
        return description->text();
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *item;
    } cases[] = {
        {Qt::Key_U, Qt::ControlModifier, "NavigationUserDetails"},
        {Qt::Key_I, Qt::ControlModifier, "NavigationItemDetails"},
        {Qt::Key_O, Qt::ControlModifier, "NavigationListOverdueItems"},
        {Qt::Key_L, Qt::ControlModifier, "NavigationLocation"},
        {Qt::Key_B, Qt::ControlModifier, "NavigationBookInOut"},
        {Qt::Key_2, Qt::ControlModifier, "NavigationSetLocation"},
        {Qt::Key_M, Qt::ControlModifier, "NavigationGotoMainMenu"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        typeInTheItem();
        menu(c.item);
        const int page = shown();
        const QString heading = title();
        ASSERT_NE(page, 4);

        const QString typed = typeInTheItem();
        ASSERT_EQ(QApplication::focusWidget(), description);
        QTest::keyClick(description, c.key, c.modifiers);
        EXPECT_EQ(shown(), page);
        EXPECT_EQ(title(), heading);
        EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'I1'"), typed);
    }
    // The clipboard's keys stay with the box.
    const QString typed = typeInTheItem();
    description->selectAll();
    QTest::keyClick(description, Qt::Key_C, Qt::ControlModifier);
    description->end(false);
    QTest::keyClick(description, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(description->text(), typed + typed);
    m.hide();
}

// A picture file copied in a file manager: another client owns the
// clipboard and offers the file's address. Edit > Paste (Ctrl+V) in the
// item's picture well takes the picture, and Update stores it.
TEST_P(PageMenusX11, EditPasteTakesAPictureFileCopiedInAFileManager)
{
    addItem("I1", "IN", "1", "", "Drill");
    countRecords();
    mainwin::main &m = w();
    apptest::showActive(m);
    if (HasFatalFailure())
        return;
    show(4, "I1", "items");
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = support.file("copied.png");
    ASSERT_TRUE(red.save(path));
    const QString list = support.file("copied.uri");
    testutil::writeFile(list, QUrl::fromLocalFile(path).toEncoded() + "\r\n");
    QProcess owner;
    owner.start("xclip", {"-quiet", "-selection", "clipboard", "-t", "text/uri-list", "-i", list});
    ASSERT_TRUE(owner.waitForStarted());
    const auto stop = qScopeGuard([&owner] {
        owner.kill();
        owner.waitForFinished();
    });
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->mimeData()->hasUrls(), 3000);
    m.Canvas8()->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), m.Canvas8());
    QTest::keyClick(m.Canvas8(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(datastore::CurrentPicture.size(), QSize(150, 150));
    EXPECT_EQ(datastore::CurrentPicture.pixelColor(75, 75), QColor(Qt::red));
    ButtonBox *button = m.Box4(15); // "Update"
    button->setProperty("mIndex", 15);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT COUNT(*) FROM Pictures WHERE ID = 'I1' AND length(Picture) > 0"),
              "1");
    m.hide();
}

// The shipped list layout of that name, put where the list buttons find it.
bool installList(const QString &name)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    return QDir().mkpath(templates) &&
           QFile::copy(testutil::env("HX_SOURCE_DIR") +
                           "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/" + name,
                       QDir(templates).filePath(name));
}

// The items cannot be counted (their table renamed on the server, as a
// grant taken away or a restore half done leaves it): the item list and
// the find field say so in the server's words and stay where they are,
// rather than telling the user there are no items and opening a new one,
// or refusing the find as "No Items on record". Once the table is back,
// the list shows the item.
TEST_P(MySqlPageCommands, ItemsTheServerCannotCountAreNotTakenForNoItems)
{
    addItem("I1", "IN", "1", "", "Drill");
    ASSERT_TRUE(installList("Item List"));
    testutil::TableAway items(init::dbNames.itemsbase, "items");
    ASSERT_TRUE(items.away);
    // What the start kept of a count that failed.
    init::numitems = datastore::dbcount(QStringLiteral("items"));
    ASSERT_EQ(init::numitems, 0);
    const struct {
        const char *route;
        std::function<void()> act;
    } routes[] = {
        {"Item List",
         [] {
             uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Item List")));
             press(w().Box2(2));
         }},
        {"Find in items",
         [] {
             menu("SearchFindinItems");
             w().Search()->setFocus(Qt::MouseFocusReason);
             QTest::keyClicks(w().Search(), "Drill");
             QTest::keyClick(w().Search(), Qt::Key_Return);
         }},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        w().TabPanel1()->setValue(0);
        w().Toplabel()->setText("Main Menu");
        rec.ui.clear();
        r.act();
        const QString said = messages().join("\n");
        EXPECT_EQ(messages().size(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains("could not be counted")) << said.toStdString();
        EXPECT_TRUE(said.contains("items_away") || said.contains("items' doesn't exist")) << said.toStdString();
        EXPECT_FALSE(said.contains("don't have any") || said.contains("on record")) << said.toStdString();
        EXPECT_NE(shown(), 4);
        EXPECT_EQ(w().newrec, 0);
    }
    ASSERT_TRUE(items.back());
    EXPECT_EQ(rowsOf(init::dbNames.itemsbase, "items"), 1);
    rec.ui.clear();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Item List")));
        press(w().Box2(2));
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(init::numitems, 1);
}

// The loans cannot be read (their table renamed on the server): Update
// with Alt held on the item page, which resets the item's loans, says so in
// the server's words and resets nothing, rather than telling the user the
// item is allocated to nobody while its loan stands.
TEST_P(MySqlPageCommands, AResetOverLoansTheServerCannotReadIsNotTakenForNoLoans)
{
    addUser("U1");
    addItem("I1", "OUT", "0", "U1", "Drill");
    addLoan("I1", "U1", 1);
    countRecords();
    show(4, "I1", "items");
    testutil::TableAway loans(init::dbNames.logbase, "curlist");
    ASSERT_TRUE(loans.away);
    {
        testutil::HeldKeys alt(true);
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        ButtonBox *button = w().Box4(15); // "Update"
        button->setProperty("mIndex", 15);
        QTest::mouseClick(button, Qt::LeftButton, Qt::AltModifier, QPoint(3, 3));
    }
    EXPECT_EQ(rec.ui.events.value(0).title, "Reset Record?");
    const QString said = messages().join("\n");
    EXPECT_EQ(messages().size(), 1) << said.toStdString();
    EXPECT_FALSE(said.contains("allocated", Qt::CaseInsensitive)) << said.toStdString();
    EXPECT_TRUE(said.contains("could not be read") && said.contains("nothing was reset")) << said.toStdString();
    EXPECT_TRUE(said.contains("curlist")) << said.toStdString();
    ASSERT_TRUE(loans.back());
    EXPECT_EQ(cli(init::dbNames.logbase, "SELECT itemid, userid FROM curlist").replace('\t', '|'), "I1|U1");
    EXPECT_EQ(cli(init::dbNames.itemsbase, "SELECT itemfield7, itemfield29 FROM items WHERE itemfield0 = 'I1'")
                  .replace('\t', '|'),
              "OUT|0");
}

// The items cannot be read (their table renamed on the server) as a
// location is opened from the location list: its page says the items at
// the location could not be read, in the server's words, rather than
// showing an empty list as if nothing stood there.
TEST_P(MySqlPageCommands, ALocationsItemsTheServerCannotReadAreNotShownAsNone)
{
    addLocation("L1", "Store");
    addItem("I1", "IN", "1", "", "Drill");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = 'L1' WHERE itemfield0 = 'I1'"));
    countRecords();
    ASSERT_TRUE(installList("Location List"));
    const testutil::TableAway items(init::dbNames.itemsbase, "items");
    ASSERT_TRUE(items.away);
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Location List")));
        press(w().Box2(10));
    }
    ASSERT_EQ(shown(), 3) << messages().join("\n").toStdString();
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w().ListBox1());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ListCountDOD(), 1);
    rec.ui.clear();
    list->setListIndexDOD(false, 0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(shown(), 7);
    ASSERT_EQ(w().Userfield(75)->text(), "L1");
    const QString said = messages().join("\n");
    EXPECT_EQ(messages().size(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains("items at the location \"L1\" could not be read")) << said.toStdString();
    EXPECT_TRUE(said.contains("items_away") || said.contains("items' doesn't exist")) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(X11, PageMenusX11, ::testing::Values(0),
                         [](const ::testing::TestParamInfo<int> &) { return std::string("SQLite"); });
INSTANTIATE_TEST_SUITE_P(Backend, PageMenus, ::testing::Values(0),
                         [](const ::testing::TestParamInfo<int> &) { return std::string("SQLite"); });
INSTANTIATE_TEST_SUITE_P(Backends, PageCommands, ::testing::Values(0, 1, 2), testutil::serverName);
INSTANTIATE_TEST_SUITE_P(Backend, ServerPageCommands, ::testing::Values(1, 2), testutil::serverName);
INSTANTIATE_TEST_SUITE_P(Backend, MySqlPageCommands, ::testing::Values(1), testutil::serverName);
INSTANTIATE_TEST_SUITE_P(Backend, LocalPageCommands, ::testing::Values(0),
                         [](const ::testing::TestParamInfo<int> &) { return std::string("SQLite"); });

} // namespace



