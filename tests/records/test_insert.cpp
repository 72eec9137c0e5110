// Record insertion: the record typed on a details page becomes a row in the
// stored text form with its stamps and picture; the proposed automatic id
// moves the numbering row and the preference, a typed id does not; taken and
// blank ids are refused with their messages; a row the database refuses
// changes neither the record count nor the current id. SQLite and MariaDB.
#include "recordlayerfixture.h"

#include "mainwindow/kinds.h"
#include "records/commit.h"
#include "records/numbering.h"
#include "uicommon/LimitedField.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QScopeGuard>

#include <stdexcept>

using namespace recordtest;

namespace {

// The wording for an id that the check before the insert finds taken. An id refused later, by the
// table's key, gives a different text, so the two paths can be told apart.
const QString kDupItem =
    QStringLiteral("Duplicated number for item. Could not update record.  Please check serial number settings.");

// Each test runs once per backend with the helpers below, so an expected value must hold for both
// databases.
class Insert : public RecordLayerOnBackends {
protected:
    // Reads the file on disk instead of the dictionary in memory, so a test can tell that a
    // changed preference was really saved.
    QString prefsFile() const { return QString::fromUtf8(testutil::readFile(support.file("Preferences/HXEPrefs.prf"))); }
    // Puts the same counter into the numbering row, whose id is "*****", and into the run's id
    // settings. The two must agree, and the number must be padded to the six digits set here:
    // "000042" makes the proposed id INV-000042/A.
    void numberingRow(const QString &number)
    {
        putRow("items", {{"itemfield0", "*****"},
                         {"itemfield1", "6"},
                         {"itemfield2", number},
                         {"itemfield3", "INV-"},
                         {"itemfield4", "/A"},
                         {"itemfield36", ""}});
        init::prefsdictionary.setValue("serialdigits", "6");
        idSettings("item", "INV-", number, "/A");
    }
};

TEST_P(Insert, ANewItemUnderTheProposedIdMovesTheNumberingRowAndThePreference)
{
    numberingRow("000042");
    // The table holds no item yet, so the 4 and later the 5 expected below can only come from
    // adding one to this figure, not from counting rows.
    init::numitems = 3;
    w().TabPanel1()->setValue(4);
    // The flag stays 1 while the record is only proposed and drops to 0 once the commit step has
    // stored it.
    w().newrec = 1;
    datastore::addnewrecord();
    ASSERT_EQ(w().Itemfield(0)->text(), QStringLiteral("INV-000042/A"));
    EXPECT_EQ(w().newrec, 1);
    // Proposing moves nothing.
    EXPECT_EQ(column("items", "itemfield2", "*****"), QStringLiteral("000042"));

    // Holds both kinds of quote: the stored form doubles the double quote and leaves the
    // apostrophe as typed.
    w().Itemfield(1)->setText("O'Brien \"big\" drill");
    w().Itemfield(29)->setText("3");
    datastore::updateornot();  // the page is left: the commit step stores it
    EXPECT_EQ(w().newrec, 0);
    EXPECT_TRUE(messages().isEmpty()) << messages();

    const QString id = QStringLiteral("INV-000042/A");
    EXPECT_EQ(column("items", "itemfield0", id), id);
    EXPECT_EQ(column("items", "itemfield1", id), QStringLiteral("O'Brien \"\"big\"\" drill"));
    EXPECT_EQ(column("items", "itemfield7", id), QStringLiteral("NEW"));
    EXPECT_EQ(column("items", "itemfield29", id), QStringLiteral("3"));
    EXPECT_EQ(column("items", "itemfield30", id), QStringLiteral("M"));
    EXPECT_EQ(column("items", "itemfield13", id), today());
    // Only the date and the bar are compared, as the rest of the stamp is not fixed by the test.
    EXPECT_TRUE(column("items", "itemfield28", id).startsWith(today() + "|"));
    EXPECT_EQ(init::numitems, 4);
    EXPECT_EQ(datastore::currentitemdbindex, id);

    // The numbering row, the run's id parts, the preference and its file.
    EXPECT_EQ(column("items", "itemfield2", "*****"), QStringLiteral("000043"));
    // The id as stored equals the proposed one, so the counter goes up by one and keeps its width:
    // 000042 becomes 000043 in the row, in memory and in the preference.
    EXPECT_EQ(datastore::nextIds.item.body, QStringLiteral("000043"));
    EXPECT_EQ(init::prefsdictionary.Text("itemserialstart"), QStringLiteral("000043"));
    EXPECT_TRUE(prefsFile().contains("itemserialstart!!!>000043")) << prefsFile().toStdString();

    // Shown again: the stored form is undone.
    w().Itemfield(1)->setText(QString());
    // The box was emptied just before, so the text found in it afterwards must have been read from
    // the database, with the doubled quotes made single again.
    datastore::dbitemgoto(id, "items", 0);
    EXPECT_EQ(w().Itemfield(1)->text(), QStringLiteral("O'Brien \"big\" drill"));
    EXPECT_EQ(w().ScreenText(26)->text(), QStringLiteral("Created: ") + today());

    // A typed id of the user's own leaves the numbering alone.
    w().TabPanel1()->setValue(4);
    w().newrec = 1;
    datastore::addnewrecord();
    EXPECT_EQ(w().Itemfield(0)->text(), QStringLiteral("INV-000043/A"));
    // Replaces the proposed INV-000043/A. Since the stored id is then not the proposed one, 000043
    // is not used up and stays the next number, while the record count still goes up.
    w().Itemfield(0)->setText("MY-1");
    datastore::dbaddrecord("items");
    EXPECT_EQ(column("items", "itemfield0", "MY-1"), QStringLiteral("MY-1"));
    EXPECT_EQ(column("items", "itemfield2", "*****"), QStringLiteral("000043"));
    EXPECT_EQ(init::prefsdictionary.Text("itemserialstart"), QStringLiteral("000043"));
    EXPECT_EQ(init::numitems, 5);
}

TEST_P(Insert, TakenIdsAreRefusedWithTheKindsMessage)
{
    putRow("items", {{"itemfield0", "D1"}});
    putRow("users", {{"userfield0", "D1"}});
    putRow("locations", {{"locfield0", "D1"}});
    // A box of -1 stands for the item's own id box. Users and locations share one array of boxes,
    // with the user id in box 0 and the location id in box 75.
    const struct {
        QString kind;
        int box;
        QString message;
    } cases[] = {
        {"items", -1, kDupItem},
        {"users", 0,
         "Duplicated number for user. Could not update record.  Please check serial number settings."},
        {"locations", 75,
         "Duplicated number for location. Could not update record.  Please check serial number settings."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        rec.ui.clear();
        // Removed before each case, so finding the file afterwards proves that the refused call
        // itself wrote it.
        QFile::remove(support.file("Preferences/HXEPrefs.prf"));
        w().TabPanel1()->setValue(4);
        if (c.box < 0)
            w().Itemfield(0)->setText("D1");
        else
            w().Userfield(c.box)->setText("D1");
        // With each count at 1 the sum is 3, so a count raised for the wrong kind would show as
        // well.
        init::numitems = init::numusers = init::numlocations = 1;
        datastore::dbaddrecord(c.kind);
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(w().TabPanel1()->value(), 4);  // the page stays, with what was typed
        EXPECT_EQ(rows(c.kind), 1);
        EXPECT_EQ(init::numitems + init::numusers + init::numlocations, 3);
        EXPECT_TRUE(QFileInfo::exists(support.file("Preferences/HXEPrefs.prf")));  // saved all the same
    }

    // During an import the duplicate is only noted.
    rec.ui.clear();
    // A value of 1 marks a running import. A duplicate then turns it into 2 in place of a message,
    // which is how the caller can learn of it.
    datastore::import = 1;
    w().Itemfield(0)->setText("D1");
    datastore::dbaddrecord("items");
    EXPECT_TRUE(messages().isEmpty()) << messages();
    EXPECT_EQ(datastore::import, 2);
}

TEST_P(Insert, AnIdOfOnlyBlanksIsRefusedWithAWord)
{
    w().TabPanel1()->setValue(4);
    // Three blanks are not an empty string, so this id is refused only if blanks are disregarded
    // in the test for emptiness.
    w().Itemfield(0)->setText("   ");
    w().Itemfield(1)->setText("typed text");
    datastore::dbaddrecord("items");
    EXPECT_EQ(messages(), QStringList{"You cannot enter empty id numbers"});
    EXPECT_EQ(w().TabPanel1()->value(), 4);
    EXPECT_EQ(rows("items"), 0);
    EXPECT_EQ(init::numitems, 0);
}

TEST_P(Insert, ARowTheDatabaseRefusesChangesNeitherCountNorCurrentIdNorNumbering)
{
    // Another workstation stored the id between the test and the insert:
    // the table's key catches it.
    numberingRow("000007");
    putRow("items", {{"itemfield0", "INV-000007/A"}, {"itemfield1", "theirs"}});
    // The check finds nothing: the other workstation stores after it.
    struct LateCheck : datastore::InsertSteps {
        // Always answers that the id is free, which lets the insert go ahead and run into the row
        // already stored under that id.
        bool recordalreadyexists(const QString &, const QString &, int) override { return false; }
        void serialinc(const QString &counter, const databaseutils::DbHandle &db) override
        {
            // Passes on to the real step, so the counter would truly move if the insert got this
            // far; an unchanged 000007 therefore means something. The namespace must be spelled
            // out, as the bare name would call this method again without end.
            datastore::serialinc(counter, db);
        }
    } lateCheck;
    // Declared after the steps object it points to, so it is destroyed first and the installed
    // pointer never outlives its target.
    const wiring::Installing<datastore::InsertSteps> installed(datastore::insertsteps(), &lateCheck);
    init::numitems = 2;
    // A marker no insert would produce, which shows whether the current id was touched.
    datastore::currentitemdbindex = "OLD";
    // Typed exactly as the proposed id, so that a successful insert would have to move the
    // numbering.
    w().Itemfield(0)->setText("INV-000007/A");
    w().Itemfield(1)->setText("mine");
    datastore::dbaddrecord("items");
    ASSERT_FALSE(messages().isEmpty());
    // Only the last message is compared, since others may come before it. The check above keeps
    // last() from being called on an empty list.
    EXPECT_EQ(messages().last(),
              QStringLiteral("Duplicated ID number. Could not add record. Please check serial number settings."));
    EXPECT_EQ(init::numitems, 2);
    EXPECT_EQ(datastore::currentitemdbindex, QStringLiteral("OLD"));
    EXPECT_EQ(column("items", "itemfield1", "INV-000007/A"), QStringLiteral("theirs"));
    EXPECT_EQ(column("items", "itemfield2", "*****"), QStringLiteral("000007"));
    EXPECT_EQ(datastore::nextIds.item.body, QStringLiteral("000007"));
}

// A step that fails after the row is stored: an ordinary error shows the
// message and is logged with its text, a programming error goes on to the
// crash log; either way the database is closed.
TEST_P(Insert, AFailingStepShowsTheMessageOrPassesAProgrammingErrorOnAndClosesTheDatabase)
{
    // Fails in the numbering step, which runs once the row is in the table, and keeps the database
    // handle so that its state can be looked at after the call.
    struct FailingCount : datastore::InsertSteps {
        bool logicError = false;
        databaseutils::DbHandle seen;
        bool recordalreadyexists(const QString &, const QString &, int) override { return false; }
        void serialinc(const QString &, const databaseutils::DbHandle &db) override
        {
            seen = db;
            // std::out_of_range derives from std::logic_error and std::runtime_error does not, so
            // the type alone decides whether the exception is passed on or turned into a message.
            if (logicError)
                throw std::out_of_range("no current row");
            throw std::runtime_error("counter row locked");
        }
    };
    // Static because the message handler is a plain function pointer: its lambda can capture
    // nothing. The list outlives one run of the test, hence the clearing that follows.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
    // Puts the former handler back on every way out, including the early return of a failed
    // ASSERT.
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });

    const struct {
        bool logicError;
        const char *id;
        bool passesOn;
        QStringList shown;
        QStringList log;
    } cases[] = {
        {false, "INV-000042/A", false, {"Error adding record"}, {"dbaddrecord: counter row locked"}},
        {true, "INV-000043/A", true, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        FailingCount failing;
        failing.logicError = c.logicError;
        const wiring::Installing<datastore::InsertSteps> installed(datastore::insertsteps(), &failing);
        rec.ui.clear();
        logged.clear();
        // The typed id is the proposed one, so the numbering step runs.
        const QString id = QString::fromLatin1(c.id);
        // Skips the four characters of "INV-" and takes the next six: "INV-000042/A" gives
        // "000042".
        idSettings("item", "INV-", id.mid(4, 6), "/A");
        w().Itemfield(0)->setText(id);
        bool passedOn = false;
        try {
            datastore::dbaddrecord("items");
        } catch (const std::logic_error &) {
            passedOn = true;
        }
        EXPECT_EQ(passedOn, c.passesOn);
        EXPECT_EQ(messages(), c.shown);
        EXPECT_EQ(logged, c.log);
        // Also proves that the numbering step was reached; without a handle the next line would
        // follow a null one.
        ASSERT_TRUE(failing.seen);
        EXPECT_FALSE(failing.seen->isOpen());
        // The row stays stored although the step after it failed, as the insert is not rolled
        // back.
        EXPECT_EQ(column("items", "itemfield0", id), id);
    }
}

TEST_P(Insert, QuantityAndMultiUnitMark)
{
    const struct {
        // The mark "M" goes with a number above 1: "3" and "2.5" get it, "1" does not. An empty
        // box is stored as "1", and "many" is kept as typed without a mark.
        QString typed, stored, mark;
    } cases[] = {{"", "1", ""}, {"3", "3", "M"}, {"1", "1", ""}, {"many", "many", ""}, {"2.5", "2.5", "M"}};
    int n = 0;
    for (const auto &c : cases) {
        // A fresh id for each case, Q1 to Q5, keeps the duplicate check out of the way.
        const QString id = QStringLiteral("Q%1").arg(++n);
        SCOPED_TRACE(c.typed.toStdString());
        w().Itemfield(0)->setText(id);
        w().Itemfield(7)->setText("OUT");  // a new item is always "NEW"
        w().Itemfield(29)->setText(c.typed);
        datastore::dbaddrecord("items");
        EXPECT_EQ(column("items", "itemfield29", id), c.stored);
        EXPECT_EQ(column("items", "itemfield30", id), c.mark);
        EXPECT_EQ(column("items", "itemfield7", id), QStringLiteral("NEW"));
    }
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

TEST_P(Insert, UsersAndLocationsTakeTheirBoxesAndStamps)
{
    w().Userfield(0)->setText("O'Neil");
    // Fills the stamped fields' boxes too, so the checks on fields 10, 21 and 23 show that the
    // stamps win over "u10", "u21" and "u23".
    for (int i = 1; i <= 26; ++i)
        w().Userfield(i)->setText(QStringLiteral("u%1").arg(i));
    w().Userfield(3)->setText("say \"x\"");
    datastore::dbaddrecord("users");
    EXPECT_EQ(column("users", "userfield0", "O'Neil"), QStringLiteral("O'Neil"));
    EXPECT_EQ(column("users", "userfield3", "O'Neil"), QStringLiteral("say \"\"x\"\""));
    EXPECT_EQ(column("users", "userfield9", "O'Neil"), QStringLiteral("u9"));
    EXPECT_TRUE(column("users", "userfield10", "O'Neil").startsWith(today() + "|"));
    EXPECT_EQ(column("users", "userfield21", "O'Neil"), today());
    // The bound falls in January 2018 when counted from 1904. Seconds counted from 1970 would be
    // far below it, and text that is no number converts to 0, so both would fail.
    EXPECT_GT(column("users", "userfield23", "O'Neil").toLongLong(), 3'600'000'000LL);  // seconds since 1904
    EXPECT_EQ(column("users", "userfield26", "O'Neil"), QStringLiteral("u26"));
    EXPECT_EQ(datastore::currentuserdbindex, QStringLiteral("O'Neil"));
    EXPECT_EQ(init::numusers, 1);

    // Boxes 75 to 92 map to location fields 0 to 17, so box 76 gives "l1" in locfield1. The id box
    // is overwritten with "L1" right after.
    for (int i = 75; i <= 92; ++i)
        w().Userfield(i)->setText(QStringLiteral("l%1").arg(i - 75));
    w().Userfield(75)->setText("L1");
    datastore::dbaddrecord("locations");
    EXPECT_EQ(column("locations", "locfield1", "L1"), QStringLiteral("l1"));
    EXPECT_EQ(column("locations", "locfield17", "L1"), QStringLiteral("l17"));
    EXPECT_TRUE(column("locations", "locfield18", "L1").startsWith(today() + "|"));
    EXPECT_EQ(column("locations", "locfield21", "L1"), today());
    EXPECT_EQ(datastore::currentlocdbindex, QStringLiteral("L1"));
    EXPECT_TRUE(messages().isEmpty()) << messages();

    // Any other kind writes nothing.
    datastore::dbaddrecord("things");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_P(Insert, PicturesAreStoredAndReadBackAndADroppedOneIsRemoved)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    {
        // The inner block ends the painter before the image is copied and stored.
        QPainter p(&picture);
        p.drawLine(0, 0, 63, 47);
    }
    const struct {
        QString kind;
        QString id;
        int box;
    } kinds[] = {{"items", "P1", -1}, {"users", "P1", 0}, {"locations", "P1", 75}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind.toStdString());
        if (k.box < 0)
            w().Itemfield(0)->setText(k.id);
        else
            w().Userfield(k.box)->setText(k.id);
        // A reference to the kind's own picture variable, so assigning to it sets what the insert
        // stores and what showing the record fills.
        QImage &slot = k.kind == "items" ? datastore::CurrentPicture
                       : k.kind == "users" ? datastore::currentpicture2
                                           : datastore::currentpicture3;
        slot = picture;
        datastore::dbaddrecord(k.kind);
        EXPECT_EQ(sqlOn(k.kind, "SELECT COUNT(*) FROM Pictures WHERE ID = 'P1'"), QStringLiteral("1"));
        // Emptied so that a picture found after the record is shown must have come from the
        // database.
        slot = QImage();
        datastore::dbitemgoto(k.id, k.kind, 0);
        ASSERT_FALSE(slot.isNull());
        EXPECT_EQ(slot.size(), picture.size());
    }
    // A record stored without a picture removes one left under its id.
    sqlOn("items", "INSERT INTO Pictures (ID, Picture) VALUES ('P2', 'x')");
    w().Itemfield(0)->setText("P2");
    datastore::CurrentPicture = QImage();
    datastore::dbaddrecord("items");
    EXPECT_EQ(sqlOn("items", "SELECT COUNT(*) FROM Pictures WHERE ID = 'P2'"), QStringLiteral("0"));
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

INSTANTIATE_TEST_SUITE_P(Backends, Insert, ::testing::Values(Backend::Local, Backend::MariaDB), backendName);

} // namespace
