// The load and the key/value file "HXEPrefs.prf", against real files.
#include "prefsfixture.h"

#include "app/App.h"
#include "prefs/prefsio.h"
#include "prefs/supportfolders.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <csignal>
#include <sys/resource.h>

using namespace prefstest;

namespace {
// A lone carriage return, the line break used inside the stored values that these tests compare.
QString cr() { return QString(QChar(13)); }

// Decodes the bytes as UTF-8 and splits them with the program's own parser. The result is a list
// of pairs and not a map, so order is kept and a key that occurs twice shows up twice, which the
// tests for duplicates depend on.
QList<QPair<QString, QString>> recordsOf(const QByteArray &data)
{
    return prefsio::parseRecords(QString::fromUtf8(data));
}

// Walks all records without stopping at the first match, so the last record of a repeated key
// decides, as it does in a load. A key without a record gives "<absent>", which keeps a missing
// record apart from one with an empty value.
QString recordValue(const QByteArray &data, const QString &key)
{
    QString v;
    bool found = false;
    for (const auto &r : recordsOf(data))
        if (r.first == key) {
            v = r.second;
            found = true;
        }
    return found ? v : QStringLiteral("<absent>");
}
} // namespace

class Store : public PrefsTest {};

TEST_F(Store, FirstLoadWritesEveryDefaultWithoutLineEnds)
{
    init::loadprefs();
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_FALSE(datastore::startingup);

    const QByteArray file = read(QStringLiteral("HXEPrefs.prf"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains('\n'));
    EXPECT_TRUE(file.startsWith("<!!!"));
    // A trailing "<" is the start of the next record's mark and pins the end of the value:
    // "<!!!timeout!!!>30<" would not match a stored 300, and "<!!!operators!!!><" matches only an
    // empty value. A record tested this way must not be the last one in the file.
    for (const char *r : {"<!!!serialdigits!!!>6", "<!!!vatrate!!!>20", "<!!!backuplocation!!!>Backups",
                          "<!!!emailNotifSubj!!!>Your Have <ItemCount> Overdue Loan Item", "<!!!fineperiod!!!>0<",
                          "<!!!emailreminder!!!>0<", "<!!!openingscreen!!!>-1<", "<!!!timeout!!!>30<",
                          "<!!!startedg!!!>True<", "<!!!refundreceipt!!!>True<", "<!!!skipdueback!!!>False<",
                          "<!!!choicesscreen!!!>true<", "<!!!personality!!!>Default<",
                          "<!!!mobilereader!!!>Pellory III<", "<!!!duedatequantity!!!>Do not evaluate<",
                          "<!!!posprinter!!!>Not Connected<", "<!!!labserialstart!!!>0001<",
                          "<!!!userserialstart!!!>1<", "<!!!enablepass!!!>False<", "<!!!operators!!!><"})
        EXPECT_TRUE(file.contains(r)) << r;

    // Every key once, the 21 organisation keys and no more.
    const auto records = recordsOf(file);
    QStringList keys;
    for (const auto &r : records)
        keys.append(r.first);
    // The set drops repeats, so equal sizes mean no key was written twice. The next check then
    // ties the number of records to the number of dictionary entries.
    EXPECT_EQ(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
    EXPECT_EQ(keys.size(), init::prefsdictionary.Count());
    for (int i = 0; i <= 20; ++i)
        EXPECT_TRUE(keys.contains(QStringLiteral("companyinfo(%1)").arg(i)));
    EXPECT_FALSE(keys.contains(QStringLiteral("companyinfo(21)")));
    // These keys must have a record whose value is empty. A missing record would come back as
    // "<absent>" and fail the comparison.
    for (const QString &k : init::secretkeys())
        EXPECT_EQ(recordValue(file, k), QString()) << k.toStdString();

    // Apart from the text itself, this covers carriage returns inside a value and, with the pound
    // sign, a character that takes more than one byte in UTF-8.
    const QString message = QStringLiteral("Dear <Title> <FirstName> <SurName>") + cr() + cr() +
                            QStringLiteral("The items below are now overdue.") + cr() + cr() +
                            QStringLiteral("<ItemList>") + cr() + cr() +
                            QStringLiteral("If you do not return the items you will incur a \u00A3<FineAmount> fine "
                                           "every <FineDays> for each item until they are returned.") +
                            cr() + cr() + QStringLiteral("Sincerely,") + cr() + QStringLiteral("Library");
    EXPECT_EQ(recordValue(file, QStringLiteral("emailNotifMessage")), message);
    EXPECT_EQ(recordValue(file, QStringLiteral("emailNotifIteFormat")),
              QStringLiteral("<ItemName>\t|\tDue Back: <ItemDueDate>"));
}

TEST_F(Store, DefaultsHaveTheirKinds)
{
    // The counts must be set before the load, because the next ids are derived from them as count
    // plus one: 41 users give 42 and 3 locations give 4. The item count is left alone and gives 1.
    init::numusers = 41;
    init::numlocations = 3;
    init::loadprefs();
    // Repeated keys end with the general step's text values.
    EXPECT_EQ(value("fineperiod").metaType().id(), QMetaType::QString);
    EXPECT_EQ(text("fineperiod"), QStringLiteral("0"));
    EXPECT_EQ(text("emailRemDays"), QStringLiteral("2"));
    EXPECT_EQ(text("emailOverNotice"), QStringLiteral("7"));
    EXPECT_EQ(value("emailreminder").metaType().id(), QMetaType::Int);
    EXPECT_EQ(value("openingscreen").toInt(), -1);
    EXPECT_EQ(value("startedg").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(value("choicesscreen").metaType().id(), QMetaType::QString);
    // The value is stored as the text "true", yet the Bool reader has to understand it as well as
    // a real boolean.
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("choicesscreen")));
    EXPECT_FALSE(init::prefsdictionary.Bool(QStringLiteral("savelabelprints")));
    // The time stamp is a double, the moment of loading in seconds since 1904.
    EXPECT_EQ(value("emailSendDate").metaType().id(), QMetaType::Double);
    // Today's local date and time are labelled as UTC, so the difference counts wall clock seconds
    // with no time zone or summer time shift. One full day after the start of 1904 would give
    // 86400. The tolerance of 5 below allows for the time between the load and this line.
    const double expected = QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC)
                                .secsTo(QDateTime(QDate::currentDate(), QTime::currentTime(), Qt::UTC));
    EXPECT_NEAR(value("emailSendDate").toDouble(), expected, 5);
    // Next ids follow the record counts.
    EXPECT_EQ(text("userserialstart"), QStringLiteral("42"));
    EXPECT_EQ(text("itemserialstart"), QStringLiteral("1"));
    EXPECT_EQ(text("locserialstart"), QStringLiteral("4"));
    EXPECT_EQ(datastore::nextIds.user.body, QStringLiteral("42"));
    // Captions and margins on the main window.
    const auto &mw = init::prefsmainwindowrecord();
    EXPECT_EQ(mw.fieldLabel(0), QStringLiteral("ID Number"));
    EXPECT_EQ(mw.fieldLabel(19), QStringLiteral("Post/Zip Code"));
    EXPECT_EQ(mw.fieldLabel(25), QStringLiteral("EMail"));
    EXPECT_FALSE(mw.labels.contains(26));
    EXPECT_EQ(mw.fieldLabel(119), QStringLiteral("Custom1"));
    EXPECT_EQ(mw.fieldLabel(125), QStringLiteral("Custom7"));
    EXPECT_EQ(mw.fieldLabel(92), QStringLiteral("Custom5"));
    EXPECT_EQ(mw.margin(0), QStringLiteral("0"));
    EXPECT_EQ(mw.margin(1), QStringLiteral("0"));
    EXPECT_EQ(mw.findctrl, 10);
}

TEST_F(Store, AnEmptyDictionaryGivesAnEmptyFile)
{
    // An old record is put in place first, so the test shows that saving replaces earlier content.
    // Only the folder is set up afterwards; there is no load, which would fill the dictionary with
    // defaults.
    write(QStringLiteral("HXEPrefs.prf"), "<!!!old!!!>x");
    init::preffolder();
    EXPECT_TRUE(init::writeprefs());
    // Existence is checked separately from content, so that a deleted file cannot pass for an
    // emptied one.
    EXPECT_TRUE(QFileInfo::exists(pref(QStringLiteral("HXEPrefs.prf"))));
    EXPECT_EQ(read(QStringLiteral("HXEPrefs.prf")), QByteArray());
}

TEST_F(Store, LoadingTwiceGivesTheSameFile)
{
    init::loadprefs();
    const QByteArray first = read(QStringLiteral("HXEPrefs.prf"));
    // Clearing forces the second load to take its values from the file. This matters for
    // emailSendDate, which defaults to the moment of loading: the stored stamp has to win over a
    // fresh one for the bytes to stay equal.
    init::prefsdictionary.Clear();
    init::loadprefs();
    EXPECT_EQ(read(QStringLiteral("HXEPrefs.prf")), first);
}

TEST_F(Store, EmptyOrMissingFileGivesTheDefaults)
{
    write(QStringLiteral("HXEPrefs.prf"), QByteArray());
    init::loadprefs();
    EXPECT_EQ(text("vatrate"), QStringLiteral("20"));
    EXPECT_TRUE(read(QStringLiteral("HXEPrefs.prf")).contains("<!!!serialdigits!!!>6"));
}

TEST_F(Store, FileValuesOverrideDefaultsAndUnknownKeysSurvive)
{
    // One input for four rules: a stored value beats the default, an unknown key is kept, the
    // later of two records wins (8 over 4), and the text "False" reads as a boolean. Saving then
    // leaves a single serialdigits record.
    write(QStringLiteral("HXEPrefs.prf"),
          "<!!!vatrate!!!>17.5<!!!myown!!!>kept<!!!serialdigits!!!>4<!!!serialdigits!!!>8<!!!startedg!!!>False");
    init::loadprefs();
    EXPECT_EQ(text("vatrate"), QStringLiteral("17.5"));
    EXPECT_EQ(text("serialdigits"), QStringLiteral("8"));
    EXPECT_FALSE(init::prefsdictionary.Bool(QStringLiteral("startedg")));
    EXPECT_EQ(text("backuplocation"), QStringLiteral("Backups"));
    const QByteArray file = read(QStringLiteral("HXEPrefs.prf"));
    EXPECT_TRUE(file.contains("<!!!myown!!!>kept"));
    EXPECT_EQ(file.count("<!!!serialdigits!!!>"), 1);
}

TEST_F(Store, TruncatedAndGarbageFilesLoadWhatTheyCan)
{
    // Cut inside the second record's key.
    write(QStringLiteral("HXEPrefs.prf"), "<!!!vatrate!!!>15<!!!serialdig");
    // The first value ends where the next opening mark begins, so 15 is read in full. The second
    // record has no closing mark and is dropped, which leaves serialdigits at its default of 6.
    init::loadprefs();
    EXPECT_EQ(text("vatrate"), QStringLiteral("15"));
    EXPECT_EQ(text("serialdigits"), QStringLiteral("6"));
    EXPECT_TRUE(rec.ui.messages().isEmpty());

    // Bytes of no format at all, including invalid UTF-8 and NULs.
    QByteArray junk(4096, Qt::Uninitialized);
    // The fixed seed makes the junk the same on every run, so a failure can be repeated.
    QRandomGenerator gen(1234);
    for (char &c : junk)
        c = char(gen.bounded(256));
    // Breaks any opening mark that chance may have produced. Otherwise the junk could hold a real
    // record and override one of the defaults expected below.
    junk.replace("<!!!", "<!?!");
    write(QStringLiteral("HXEPrefs.prf"), junk);
    init::prefsdictionary.Clear();
    init::loadprefs();
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_EQ(text("vatrate"), QStringLiteral("20"));
    EXPECT_EQ(text("processname"), QStringLiteral("Done"));
    // The rewritten file is readable again and keeps every default.
    init::prefsdictionary.Clear();
    init::loadprefs();
    EXPECT_EQ(text("serialdigits"), QStringLiteral("6"));
}

TEST_F(Store, EveryKeyKeepsItsValueThroughSaveAndLoad)
{
    // The first load supplies the full set of keys to overwrite.
    init::loadprefs();
    const QString esc(QChar(27));
    // Each text strains the file format in its own way: carriage returns, line feeds and both
    // together, characters of two to four UTF-8 bytes, the opening and closing record marks, a
    // mark between escape characters, an empty text and a leading space.
    const QString tricky[] = {
        QStringLiteral("plain"),
        QStringLiteral("Anna") + cr() + QStringLiteral("Ben"),
        QStringLiteral("line\nbreak\r\nmixed"),
        QStringLiteral("\u00A3 \u00E9t\u00E9 \u4E2D\u6587 \U0001F600"),
        QStringLiteral("<!!!"),
        QStringLiteral("x!!!>y"),
        esc + QStringLiteral("<!!!") + esc,
        QStringLiteral(""),
        QStringLiteral(" spaces "),
    };
    QHash<QString, QString> expected;
    const QStringList keys = init::prefsdictionary.Keys();
    int i = 0;
    for (const QString &k : keys) {
        if (init::issecretkey(k))
            continue;
        // The running number makes every value different, so values swapped between keys would be
        // noticed. With nine texts, number 0 gives "plain0" and number 9 gives "plain9"; the empty
        // text at 7 becomes "7".
        const QString v = tricky[i % std::size(tricky)] + QString::number(i);
        init::prefsdictionary.setValue(k, v);
        expected.insert(k, v);
        ++i;
    }
    // Replaces the text the loop stored with a real boolean, and timeout below with a number. Both
    // are expected back as text, "False" and "95", and must still convert through Bool and Int.
    init::prefsdictionary.setValue(QStringLiteral("startedg"), false);
    expected.insert(QStringLiteral("startedg"), QStringLiteral("False"));
    init::prefsdictionary.setValue(QStringLiteral("timeout"), 95);
    expected.insert(QStringLiteral("timeout"), QStringLiteral("95"));
    init::saveprefs();

    init::prefsdictionary.Clear();
    init::loadprefs();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(init::prefsdictionary.Text(it.key()), it.value()) << it.key().toStdString();
    EXPECT_FALSE(init::prefsdictionary.Bool(QStringLiteral("startedg")));
    EXPECT_EQ(init::prefsdictionary.Int(QStringLiteral("timeout")), 95);
}

TEST_F(Store, AValueHoldingRecordMarksStaysOneRecord)
{
    init::loadprefs();
    init::prefsdictionary.setValue(QStringLiteral("enablepass"), true);
    // A user's text that looks like a complete record for another key. Written as it stands, it
    // would be read back as a second enablepass record and turn the setting off.
    const QString typed = QStringLiteral("<!!!enablepass!!!>False");
    init::prefsdictionary.setValue(QStringLiteral("companyinfo(0)"), typed);
    init::saveprefs();

    const QByteArray file = read(QStringLiteral("HXEPrefs.prf"));
    EXPECT_EQ(file.count("<!!!enablepass!!!>"), 1);
    // One record per dictionary entry shows that the typed text did not split its own record in
    // two.
    EXPECT_EQ(recordsOf(file).size(), init::prefsdictionary.Count());

    init::prefsdictionary.Clear();
    init::loadprefs();
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("enablepass")));
    EXPECT_EQ(text("companyinfo(0)"), typed);
}

TEST_F(Store, APreferencesFolderThatCannotTakeFilesStillLoads)
{
    // The folder is replaced by a plain file of the same name, so the folder can't be made and no
    // path below it can be opened.
    QDir(init::prefolder).removeRecursively();
    ASSERT_TRUE(testutil::writeFile(support.file(QStringLiteral("Preferences")), "not a folder"));
    WarningLog log;
    init::loadprefs();
    EXPECT_EQ(text("vatrate"), QStringLiteral("20"));
    EXPECT_FALSE(init::prefsdictionary.Bool(QStringLiteral("enablepass")));
    EXPECT_TRUE(log.contains(QStringLiteral("Can't save prefs at: ") + support.file(QStringLiteral("Preferences")) +
                             QStringLiteral("/HXEPrefs.prf")));
    // A failed save goes to the log only; the user sees no message and the load runs to its end.
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_FALSE(datastore::startingup);
    EXPECT_EQ(testutil::readFile(support.file(QStringLiteral("Preferences"))), QByteArray("not a folder"));
}

TEST_F(Store, AnUnreadableFileIsLoggedAndNotReplaced)
{
    // A folder under the file's name exists but can't be read as a file, which separates this case
    // from a missing file.
    ASSERT_TRUE(QDir().mkpath(pref(QStringLiteral("HXEPrefs.prf"))));
    WarningLog log;
    init::loadprefs();
    EXPECT_TRUE(log.contains(QStringLiteral("Can't read prefs at: ") + pref(QStringLiteral("HXEPrefs.prf"))));
    EXPECT_EQ(text("serialdigits"), QStringLiteral("6"));
    // The folder is still there, so the load did not put a new file in its place.
    EXPECT_TRUE(QFileInfo(pref(QStringLiteral("HXEPrefs.prf"))).isDir());
    EXPECT_FALSE(datastore::startingup);
    EXPECT_EQ(init::prefsmainwindowrecord().findctrl, 10);
}

TEST_F(Store, AFailedWriteLeavesThePreviousFileWhole)
{
    init::loadprefs();
    const QByteArray before = read(QStringLiteral("HXEPrefs.prf"));
    // Larger than the limit below but small enough to be held back until
    // the file is committed: the write itself succeeds, putting it out
    // fails.
    ASSERT_GT(before.size(), 512);
    ASSERT_LT(before.size() + 100, 16000);
    // 20000 characters exceed the 16000 bound checked above, so output already reaches the disk
    // during the write. With 100 the content stays below it and the failure comes at the commit.
    // Both paths must keep the old file.
    for (const int length : {20000, 100}) {
        SCOPED_TRACE(length);
        init::prefsdictionary.setValue(QStringLiteral("companyinfo(14)"), QString(length, QLatin1Char('x')));

        // Let no file grow past a few bytes while saving.
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        // Passing the size limit raises SIGXFSZ, which by default ends the process. When it is
        // ignored, the write fails with an error that the save can report.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        tiny.rlim_cur = 512;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        WarningLog log;
        // The result is kept and checked only after the limit and the handler are restored, so the
        // test's own output is not cut off by the limit.
        const bool ok = init::writeprefs();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_FALSE(ok);
        EXPECT_TRUE(log.contains(QStringLiteral("Can't save prefs at: ")));
        EXPECT_EQ(read(QStringLiteral("HXEPrefs.prf")), before);
        // Hidden files are counted too: a temporary file left behind by the failed save would make
        // this more than one.
        EXPECT_EQ(QDir(init::prefolder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST_F(Store, AFailingStepShowsOneMessageAndEndsTheLoad)
{
    int personalityCalls = 0;
    // No bundled copy here: the support folder's templates folder is the
    // test's to make.
    const QDir templates(datastore::GetLabelTemplatesFolder());
    ASSERT_TRUE(templates.mkpath(QStringLiteral(".")));
    // The layout step is called only when this file exists, so without it the failing callback
    // would not run.
    ASSERT_TRUE(testutil::writeFile(templates.filePath(QStringLiteral("Default Layout")), "<Label=x>"));
    // A step that reads a key nobody stored.
    init::loadprefs({.openDefaultLayout = [](const QString &) {
                         (void)init::prefsdictionary.Text(QStringLiteral("no such key"));
                     },
                     .applyPersonality = [&] { ++personalityCalls; }});
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("loadprefs error")});
    EXPECT_FALSE(datastore::startingup);
    // The personality step comes after the layout step, so the failure must keep it from running.
    EXPECT_EQ(personalityCalls, 0);
    // Steps before the failure kept their effect: the file was written.
    EXPECT_TRUE(read(QStringLiteral("HXEPrefs.prf")).contains("<!!!vatrate!!!>20"));
}

TEST_F(Store, DefaultLayoutAndPersonalityComeLast)
{
    // The support folder's templates folder, as the program's loads find it
    // (made by the test: there is no bundled copy here).
    const QDir templates(datastore::GetLabelTemplatesFolder());
    ASSERT_TRUE(templates.mkpath(QStringLiteral(".")));
    QStringList calls;
    bool startingDuringPersonality = false;
    const auto layout = [&](const QString &p) { calls << QStringLiteral("layout:") + p; };
    const auto personality = [&] {
        calls << QStringLiteral("personality");
        // The flag is sampled inside the callback, because it is already cleared once loadprefs
        // returns.
        startingDuringPersonality = datastore::startingup;
    };
    init::loadprefs({.openDefaultLayout = layout, .applyPersonality = personality});
    // With no Default Layout file the layout step is skipped, while the personality step still
    // runs.
    EXPECT_EQ(calls, QStringList{QStringLiteral("personality")});
    EXPECT_TRUE(startingDuringPersonality);

    ASSERT_TRUE(testutil::writeFile(templates.filePath(QStringLiteral("Default Layout")), "<Label=x>"));
    calls.clear();
    init::loadprefs({.openDefaultLayout = layout, .applyPersonality = personality});
    EXPECT_EQ(calls, (QStringList{QStringLiteral("layout:") + templates.filePath(QStringLiteral("Default Layout")),
                                  QStringLiteral("personality")}));
}

TEST_F(Store, PreferencesFolderStartsFromTheBundledCopy)
{
    QDir(init::prefolder).removeRecursively();
    QTemporaryDir bundle;
    QDir().mkpath(bundle.filePath(QStringLiteral("Preferences/sub")));
    // The names in this file are expected as the value of the operators key, carriage return
    // included.
    testutil::writeFile(bundle.filePath(QStringLiteral("Preferences/HXOPPrefs.prf")), "Anna\rBen");
    testutil::writeFile(bundle.filePath(QStringLiteral("Preferences/sub/thermal.prf")), "x");
    testutil::BundleAt bundled(bundle.path());
    // With the path forgotten, the load has to work out the folder again and fill it from the
    // bundle, including the subfolder checked at the end.
    init::prefolder.clear();
    init::loadprefs();
    EXPECT_EQ(init::prefolder, support.file(QStringLiteral("Preferences")));
    EXPECT_EQ(text("operators"), QStringLiteral("Anna\rBen"));
    EXPECT_TRUE(QFileInfo::exists(pref(QStringLiteral("sub/thermal.prf"))));
}

TEST_F(Store, NoSupportFolderSaysSo)
{
    App::setSupportLoc(QString());
    // A recognisable path that must survive: when no folder can be made, the earlier setting is
    // left as it was.
    init::prefolder = QStringLiteral("/kept");
    init::preffolder();
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Cannot create Preferences folder")});
    EXPECT_EQ(init::prefolder, QStringLiteral("/kept"));
}

TEST_F(Store, LegacyPlacementCopiesTheFileBesideTheApplication)
{
    QTemporaryDir config;
    // Qt takes the user's configuration folder from this variable on Linux, so the copy lands in
    // the temporary folder and not in the real one. It has to be set before the first call.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Preferences"));
    QDir().mkpath(beside);
    testutil::writeFile(QDir(beside).filePath(QStringLiteral("HXPrefs.prf")), "stock");
    const QString mine = config.filePath(QStringLiteral("HXPrefs.prf"));

    init::checkandmoveprefs(); // switched off in this edition
    EXPECT_FALSE(QFileInfo::exists(mine));

    init::editionFlags.noshared = false;
    init::checkandmoveprefs();
    EXPECT_EQ(testutil::readFile(mine), QByteArray("stock"));
    // Different content shows that an existing user's copy is not overwritten by a normal start.
    testutil::writeFile(mine, "mine");
    init::checkandmoveprefs();
    EXPECT_EQ(testutil::readFile(mine), QByteArray("mine"));
    // Alt held down: the user's copy goes and the stock one comes back.
    Keys keys;
    keys.alt = true;
    init::keyboardandscreens().install(&keys);
    init::checkandmoveprefs();
    EXPECT_EQ(testutil::readFile(mine), QByteArray("stock"));

    // This folder lies beside the test program and not in a temporary folder, so it has to be
    // removed by hand or later runs would find it.
    QDir(beside).removeRecursively();
    qunsetenv("XDG_CONFIG_HOME");
}
