// Record display by id and by position: the stored text form undone in the
// boxes, the "Created: " caption, the item page's odd boxes, the after-load
// steps by the preferences, pictures, and the walk over a table or the last
// find. On a SQLite file and on MariaDB.
#include "recordlayerfixture.h"

#include "mainwindow/kinds.h"
#include "uicommon/LimitedField.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>

#include "records/picturedecode.h"
#include "support/badpictures.h"

using namespace recordtest;

namespace {

// Runs every Display test against a database prepared by the base fixture, once per backend.
// Loading a record also asks for a detail panel or a history list, so the fixture puts a recorder
// in their place and the tests compare its calls as plain strings, in the order they were made.
class Display : public RecordLayerOnBackends {
protected:
    // The same object is installed for both interfaces, so panel and list requests land in one
    // sequence and their relative order can be checked.
    void setUpOnBackend() override
    {
        mainwin::instance().itemDetailPanels = &watch;
        datastore::historylists().install(&watch);
    }
    // Notes the detail panel and history lists the display asks for.
    struct Watch : datastore::ItemDetailPanels, datastore::HistoryLists {
        void doitemslayer(int code) override { calls << QStringLiteral("doitemslayer %1").arg(code); }
        void getuseritems(const QString &id) override { calls << "getuseritems " + id; }
        void getuseritemscurrent(const QString &id, kinds::Listbox *list) override
        {
            // The target list is part of the recorded text: a list other than ListBox4 gives " ?"
            // and fails the comparison, even when the id is right.
            calls << "getuseritemscurrent " + id + (list == mainwin::instance().ListBox4() ? " ListBox4" : " ?");
        }
        void getlocitems(const QString &id) override { calls << "getlocitems " + id; }
        QStringList calls;
    } watch;
    // An alias, so calls.clear() in a test empties the recorder's own list.
    QStringList &calls = watch.calls;
};

TEST_P(Display, StoredTextIsShownTrimmedAndUnquoted)
{
    // U+00C2 is what the first UTF-8 byte of characters such as the pound sign (C2 A3) becomes
    // when read as Latin-1. Followed by U+00A0 or U+00A3 it is such a leftover; followed by "m" or
    // "X" it is a real letter, which is why both kinds are stored below.
    const QString a = QString(QChar(0x00C2));
    putRow("items", {{"itemfield0", "I1"},
                     {"itemfield1", "  O''Neil  "},
                     {"itemfield2", "Caf" + a + "\u00A0" + a + "\u00A3" + "5"},
                     {"itemfield4", a + "mbito " + a + "X"},
                     {"itemfield3", "say \"\"hi\"\""},
                     {"itemfield8", "old notes"},
                     {"itemfield28", " 2024-01-02 | 10:00"},
                     {"itemfield29", a + "5"},
                     {"itemfield36", "long notes"},
                     {"itemfield33", a + "\u00B0rate"}});
    // The row gives no value for itemfield17, so this text shows whether loading leaves such a box
    // alone.
    w().Itemfield(17)->setText("kept");
    // The kind is matched without regard to case: "Items" here, "LOCATIONS" and "users" in the
    // next test. The 3 is the position, which ends up in currentitem.
    datastore::dbitemgoto("I1", "Items", 3);
    EXPECT_EQ(w().Itemfield(0)->text(), QStringLiteral("I1"));
    EXPECT_EQ(w().Itemfield(1)->text(), QStringLiteral("O'Neil"));
    // The stray Â of a Latin-1 reading of UTF-8 goes; the letter Â stays.
    EXPECT_EQ(w().Itemfield(2)->text(), "Caf\u00A0\u00A35");
    EXPECT_EQ(w().Itemfield(4)->text(), a + "mbito " + a + "X");
    EXPECT_EQ(w().Itemfield(3)->text(), QStringLiteral("say \"hi\""));
    EXPECT_EQ(w().Itemfield(29)->text(), a + "5");  // kept in the quantity
    EXPECT_EQ(w().Itemfield(33)->text(), "\u00B0rate");
    // Older records' notes in the hidden box 8 move to box 36.
    EXPECT_EQ(w().Itemfield(36)->text(), QStringLiteral("old notes"));
    // The move empties box 8, and the old notes win over the "long notes" the same row holds in
    // itemfield36.
    EXPECT_EQ(w().Itemfield(8)->text(), QString());
    EXPECT_EQ(w().Itemfield(17)->text(), QStringLiteral("kept"));
    // The caption takes the stamp as stored, up to its first "|".
    EXPECT_EQ(w().ScreenText(26)->text(), QStringLiteral("Created:  2024-01-02 "));
    EXPECT_EQ(w().currentitem, 3);
    EXPECT_EQ(datastore::currentitemdbindex, QStringLiteral("I1"));
    EXPECT_EQ(calls, QStringList{"doitemslayer 11"});  // "itemdefault" missing: 1
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

TEST_P(Display, UsersAndLocationsWithTheirListsAndCaptions)
{
    putRow("users", {{"userfield0", "U1"}, {"userfield1", "  O''Neil  "}, {"userfield10", "2024-05-06"}});
    putRow("locations", {{"locfield0", "L1"}, {"locfield17", "  shelf ''B''  "}, {"locfield18", "d|t"}});
    // The list caption is built from this title and the plural ending, with a capital first: "box"
    // and "es" give "Boxes".
    init::data1title = "box";
    w().ending = "es";
    init::prefsdictionary.setValue("userdefault", "0");
    datastore::dbitemgoto("U1", "users", 0);
    EXPECT_EQ(w().Userfield(1)->text(), QStringLiteral("O'Neil"));
    EXPECT_EQ(w().ScreenText(24)->text(), QStringLiteral("Created: 2024-05-06"));
    EXPECT_EQ(w().ScreenText(9)->text(), QStringLiteral("Boxes This User Has Had"));
    // The same user is loaded again under another preference: 0 asks for everything the user has
    // had, 2 for what is with the user now. The caption and the list request must change together.
    init::prefsdictionary.setValue("userdefault", "2");
    datastore::dbitemgoto("U1", "users", 0);
    EXPECT_EQ(w().ScreenText(9)->text(), QStringLiteral("Boxes Currently With This User"));
    EXPECT_EQ(datastore::currentuserdbindex, QStringLiteral("U1"));

    datastore::dbitemgoto("L1", "LOCATIONS", 2);
    // Locations share the Userfield boxes, offset by 75: locfield0 is shown in box 75 and
    // locfield17 in box 92. The creation stamp goes to the caption, cut at its "|", so "d|t" gives
    // "d".
    EXPECT_EQ(w().Userfield(75)->text(), QStringLiteral("L1"));
    EXPECT_EQ(w().Userfield(92)->text(), QStringLiteral("shelf 'B'"));
    EXPECT_EQ(w().ScreenText(25)->text(), QStringLiteral("Created: d"));
    EXPECT_EQ(w().currentlocation, 2);
    // The recorder is not cleared in this test, so this is the sequence of all three loads: the
    // user under preference 0, the user under preference 2, then the location.
    EXPECT_EQ(calls, QStringList({"getuseritems U1", "getuseritemscurrent U1 ListBox4", "getlocitems L1"}));
}

TEST_P(Display, DetailPanelByPreferenceAndTheCasesThatChangeLittle)
{
    putRow("items", {{"itemfield0", "I1"}, {"itemfield1", "one"}});
    // Preferences 1 and 3 both give panel code 11, 4 to 6 give 12 to 14, and 7 asks for no panel
    // at all.
    const struct {
        QString pref;
        QStringList calls;
    } cases[] = {{"0", {"doitemslayer 0"}},  {"1", {"doitemslayer 11"}}, {"2", {"doitemslayer 2"}},
                 {"3", {"doitemslayer 11"}}, {"4", {"doitemslayer 12"}}, {"5", {"doitemslayer 13"}},
                 {"6", {"doitemslayer 14"}}, {"7", {}}};
    for (const auto &c : cases) {
        calls.clear();
        init::prefsdictionary.setValue("itemdefault", c.pref);
        datastore::dbitemgoto("I1", "items", 0);
        EXPECT_EQ(calls, c.calls) << c.pref.toStdString();
    }

    // An id that is not stored: the page keeps its record, the current id
    // follows the page again.
    calls.clear();
    init::prefsdictionary.setValue("itemdefault", "1");
    // The position is taken over even though no record is found: currentitem becomes 5 while the
    // boxes still show I1, and the current id is read back from there.
    datastore::dbitemgoto("NOPE", "items", 5);
    EXPECT_EQ(w().Itemfield(1)->text(), QStringLiteral("one"));
    EXPECT_EQ(datastore::currentitemdbindex, QStringLiteral("I1"));
    EXPECT_EQ(w().currentitem, 5);

    // Position -1: loaded, but no after-load steps; the current id is the asked one.
    w().Itemfield(1)->setText("changed");
    calls.clear();
    // 9 is a marker: a load at position -1 must refresh the boxes without storing its position.
    w().currentitem = 9;
    datastore::dbitemgoto("I1", "items", -1);
    EXPECT_EQ(w().Itemfield(1)->text(), QStringLiteral("one"));
    EXPECT_EQ(w().currentitem, 9);
    EXPECT_TRUE(calls.isEmpty());

    // A word that is no kind changes nothing.
    datastore::currentitemdbindex = "X";
    // The singular is not accepted as a kind. Had it been, the marker "X" would have been replaced
    // by an id.
    datastore::dbitemgoto("I1", "item", 0);
    EXPECT_EQ(datastore::currentitemdbindex, QStringLiteral("X"));
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

TEST_P(Display, APictureOfAHundredBytesOrLessIsNone)
{
    putRow("items", {{"itemfield0", "I1"}});
    putRow("items", {{"itemfield0", "I2"}});
    const auto db = databaseutils::dbopen(init::dbNames.itemsbase);
    // Exactly 100 bytes is the largest size still counted as no picture. I2 gets no row in
    // Pictures at all, which must come out the same way.
    ASSERT_TRUE(databaseutils::datasqlexecute(db, "INSERT INTO Pictures (ID, Picture) VALUES (?, ?)",
                                              {QString("I1"), QByteArray(100, 'x')}));
    databaseutils::dbclose(db);
    // A picture is put in place first, so a null one afterwards proves that the load cleared it
    // rather than left it untouched.
    datastore::CurrentPicture = QImage(4, 4, QImage::Format_RGB32);
    datastore::dbitemgoto("I1", "items", 0);
    EXPECT_TRUE(datastore::CurrentPicture.isNull());
    // Read from the row's bytes: no picture file is written on the way.
    EXPECT_FALSE(QFileInfo::exists(support.file("Preferences/temp.jpg")));
    datastore::CurrentPicture = QImage(4, 4, QImage::Format_RGB32);
    datastore::dbitemgoto("I2", "items", 0);
    EXPECT_TRUE(datastore::CurrentPicture.isNull());
}

// A picture whose frame declares more bytes than it holds is refused before
// a decoder sees it: quickly, in little memory, named once in the log and
// not decoded again; a good picture beside it still shows.
TEST_P(Display, PicturesThatOverrunTheirBytesAreRefusedOnceCheaply)
{
    // Refusals are remembered, and a remembered one is not logged again. When both backends run in
    // one process, the second run would otherwise find the first run's verdicts and miss the two
    // log lines counted below.
    datastore::forgetPictureVerdicts();
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray good;
    QBuffer buffer(&good);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "PNG");
    good += QByteArray(120, '\0'); // past the 100 bytes that count as none; after the end chunk
    const struct {
        const char *id;
        QByteArray bytes;
    } pictures[] = {{"P1", badpictures::overrunPng()}, {"P2", badpictures::truncatedJpeg()}, {"P3", good}};
    // One byte over the 100 that count as no picture, so P1 gets as far as the frame check instead
    // of being dropped for its size.
    ASSERT_EQ(pictures[0].bytes.size(), 101);
    ASSERT_GT(pictures[1].bytes.size(), 100);
    const auto db = databaseutils::dbopen(init::dbNames.itemsbase);
    for (const auto &p : pictures) {
        putRow("items", {{"itemfield0", p.id}});
        ASSERT_TRUE(databaseutils::datasqlexecute(db, "INSERT INTO Pictures (ID, Picture) VALUES (?, ?)",
                                                  {QString::fromLatin1(p.id), p.bytes}));
    }
    databaseutils::dbclose(db);

    if (GetParam() == Backend::Local) {
        // Memory and time in a child that does nothing else.
        for (const char *id : {"P1", "P2"}) {
            // The child's exit code carries the result: 0 when the picture was refused, 1 when
            // something was decoded. The limits are one second and 50 MB of memory growth.
            const badpictures::Cost cost = badpictures::measureInChild([id] {
                datastore::dbitemgoto(QString::fromLatin1(id), "items", 0);
                return datastore::CurrentPicture.isNull() ? 0 : 1;
            });
            ASSERT_TRUE(cost.ran) << id;
            EXPECT_EQ(cost.exitCode, 0) << id;
            EXPECT_LT(cost.ms, 1000) << id;
            EXPECT_LT(cost.peakGrowthKB, 50 * 1024) << id;
        }
    }

    // Static because the handler below must convert to a plain function pointer and so cannot
    // capture a local. It also outlives the test, hence the clear() before use.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        if (m.contains(QLatin1String("picture")))
            logged << m;
    });
    // Three rounds over two refused pictures make six loads, yet two log lines are expected, one
    // for each picture. Loading P3 in between shows that a refusal does not affect the next good
    // picture.
    for (int round = 0; round < 3; ++round) {
        for (const char *id : {"P1", "P2"}) {
            QElapsedTimer t;
            t.start();
            datastore::CurrentPicture = QImage(4, 4, QImage::Format_RGB32);
            datastore::dbitemgoto(QString::fromLatin1(id), "items", 0);
            EXPECT_LT(t.elapsed(), 1000) << id;
            EXPECT_TRUE(datastore::CurrentPicture.isNull()) << id;
        }
        datastore::dbitemgoto("P3", "items", 0);
        EXPECT_EQ(datastore::CurrentPicture.pixel(3, 3), qRgb(0, 0, 255));
    }
    const int decodes = datastore::pictureDecodeCount();
    datastore::dbitemgoto("P3", "items", 0);
    EXPECT_EQ(datastore::pictureDecodeCount(), decodes); // kept, not decoded again
    // Put back before the ASSERT below, which returns from the test when it fails and would leave
    // this handler installed for later tests.
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 2) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[0].contains(QLatin1String("item \"P1\" is refused: its PNG chunk \"tEXt\" declares 2000000000 bytes")))
        << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains(QLatin1String("item \"P2\" is refused: the JPEG picture ends before its end marker")))
        << logged[1].toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

// Needs no database: it checks the frame reader on byte arrays. An empty reason means no problem
// was found, which also holds for data that is neither PNG nor JPEG.
TEST(PictureFrames, DeclaredLengthsAreCheckedAgainstTheBytesPresent)
{
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::red);
    const auto encoded = [&small](const char *format) {
        QByteArray out;
        QBuffer b(&out);
        b.open(QIODevice::WriteOnly);
        small.save(&b, format);
        return out;
    };
    const QByteArray png = encoded("PNG"), jpeg = encoded("JPEG");
    // An APP1 segment whose content holds an end marker and a false segment.
    QByteArray withApp = jpeg;
    // Inserted just after the two-byte start marker. The check has to step over the segment by its
    // declared length; searching its content for markers would stop at the false end.
    withApp.insert(2, QByteArray::fromHex("FFE1000AFFD9FFC4FFFF0000"));
    const qsizetype dqt = jpeg.indexOf(QByteArray::fromHex("FFDB"));
    // The cuts are chosen by structure. A PNG end chunk takes 12 bytes, so cutting 12 removes
    // exactly that chunk, and cutting 13 also takes the last byte of the IDAT chunk before it.
    // Cutting the JPEG 20 bytes from the table's marker leaves fewer than the 67 declared. A
    // declared length of 1 is too short because the length counts its own two bytes.
    const struct {
        const char *what;
        QByteArray bytes;
        const char *problem; // beginning of the reason; empty: none
    } cases[] = {
        {"PNG", png, ""},
        {"JPEG", jpeg, ""},
        {"JPEG with an application segment", withApp, ""},
        {"PNG with bytes after its end", png + "trailing", ""},
        {"JPEG with bytes after its end", jpeg + "trailing", ""},
        {"not a PNG or JPEG", QByteArray(200, 'x'), ""},
        {"101-byte PNG", badpictures::overrunPng(), "its PNG chunk \"tEXt\" declares 2000000000 bytes where 56 remain"},
        {"truncated JPEG", badpictures::truncatedJpeg(), "the JPEG picture ends before its end marker"},
        {"PNG without its end chunk", png.left(png.size() - 12), "the PNG picture ends before its end chunk"},
        {"PNG cut in a chunk", png.left(png.size() - 13), "its PNG chunk \"IDAT\" declares"},
        {"JPEG cut in a table", jpeg.left(dqt + 20), "its JPEG segment FFDB declares 67 bytes where"},
        {"JPEG segment shorter than its length", QByteArray::fromHex("FFD8FFDB0001FFD9"), "its JPEG segment FFDB declares 1 bytes"},
    };
    // indexOf gives -1 when the marker is absent, and the table case would then be cut in the
    // wrong place.
    ASSERT_GT(dqt, 0);
    for (const auto &c : cases) {
        const QString why = datastore::pictureFrameProblem(c.bytes);
        // Reasons are compared by their beginning, since the number of bytes remaining depends on
        // what the encoder wrote.
        if (*c.problem)
            EXPECT_TRUE(why.startsWith(QString::fromLatin1(c.problem))) << c.what << ": " << why.toStdString();
        else
            EXPECT_TRUE(why.isEmpty()) << c.what << ": " << why.toStdString();
    }
    EXPECT_FALSE(datastore::decodePicture(png, "a test").image.isNull());
    EXPECT_FALSE(datastore::decodePicture(withApp, "a test").image.isNull());
    // Qt keeps this limit, in megabytes, for the whole process; after the decodes above it must
    // equal the program's constant.
    EXPECT_EQ(QImageReader::allocationLimit(), datastore::kPictureAllocationMB);
}

TEST_P(Display, PositionsWalkTheTableSkippingALeadingNumberingRow)
{
    // The numbering row comes first and takes no position: 0 is B1 and 1 is B2.
    putRow("items", {{"itemfield0", "*****"}});
    putRow("items", {{"itemfield0", "B1"}, {"itemfield1", "first"}});
    putRow("items", {{"itemfield0", "B2"}, {"itemfield1", "second"}});
    datastore::dbgoto(0, "items", 0);
    EXPECT_EQ(w().Itemfield(0)->text(), QStringLiteral("B1"));
    datastore::dbgoto(1, "Items", 0);
    EXPECT_EQ(w().Itemfield(1)->text(), QStringLiteral("second"));
    EXPECT_EQ(datastore::currentitemdbindex, QStringLiteral("B2"));
    EXPECT_EQ(w().currentitem, 1);

    // One past the last: the page stays, the position is kept.
    calls.clear();
    datastore::dbgoto(2, "items", 0);
    EXPECT_EQ(w().Itemfield(0)->text(), QStringLiteral("B2"));
    EXPECT_EQ(w().currentitem, 2);
    EXPECT_TRUE(calls.isEmpty());

    // A negative position shows the first record, but currentitem keeps the number as given, here
    // -4. The unknown kind that follows must leave that value alone.
    datastore::dbgoto(-4, "items", 0);
    EXPECT_EQ(w().Itemfield(0)->text(), QStringLiteral("B1"));
    EXPECT_EQ(w().currentitem, -4);

    datastore::dbgoto(1, "things", 0);
    EXPECT_EQ(w().currentitem, -4);

    // An empty table loads nothing but follows the page.
    calls.clear();
    // Box 75 holds the location's id. With no row to load, the current id and the list request are
    // both taken from this text.
    w().Userfield(75)->setText("ON PAGE");
    datastore::dbgoto(0, "locations", 0);
    EXPECT_EQ(datastore::currentlocdbindex, QStringLiteral("ON PAGE"));
    EXPECT_EQ(calls, QStringList{"getlocitems ON PAGE"});
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

// Runs each TEST_P above on a SQLite file and on MariaDB, with backendName supplying the suffix of
// the test names. PictureFrames is a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, Display, ::testing::Values(Backend::Local, Backend::MariaDB), backendName);

} // namespace
