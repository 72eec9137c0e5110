// The older positional preferences file "HXPrefs.prf".
#include "prefsfixture.h"

using namespace prefstest;

namespace {

// n records "v1", "v2"..., with some entries replaced.
QList<QByteArray> entries(int n, const QHash<int, QByteArray> &set = {})
{
    QList<QByteArray> list;
    for (int i = 1; i <= n; ++i)
        list.append(set.contains(i) ? set.value(i) : "v" + QByteArray::number(i));
    return list;
}

// Indexes `first` to `last` of a list read entries `entry` onwards, each
// value followed by `end`.
struct Run {
    int first, last, entry;
    const char *end = "";
};
template <typename F>
void expectRuns(std::initializer_list<Run> runs, F valueAt)
{
    for (const Run &r : runs)
        for (int i = r.first; i <= r.last; ++i)
            EXPECT_EQ(valueAt(i), QStringLiteral("v%1").arg(r.entry + i - r.first) + QLatin1String(r.end)) << i;
}

const int kTrueEntries[] = {66, 77, 78, 80, 83, 84, 85, 116, 120, 121, 126, 133, 134, 139,
                            140, 142, 143, 145, 146, 147, 158, 160, 168, 171, 172, 189, 190};

} // namespace

class Legacy : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        init::editionFlags.proversion = 1;
        init::preffolder();
    }
    // The e-mail step, then the file, as a load does them.
    bool readFile(const QByteArray &bytes, FunctionRef<void()> openReaderPort = nullptr)
    {
        write(QStringLiteral("HXPrefs.prf"), bytes);
        init::setDefaultPrefs();
        return init::readlegacyprefs(openReaderPort);
    }
    bool has(const char *key) const { return init::prefsdictionary.HasKey(QString::fromLatin1(key)); }
    bool flag(const char *key) const { return init::prefsdictionary.Bool(QString::fromLatin1(key)); }
    int number(const char *key) const { return init::prefsdictionary.Int(QString::fromLatin1(key)); }
    const init::PrefsMainWindowRecord &mw() const { return init::prefsmainwindowrecord(); }
};

TEST_F(Legacy, NoFileReadsNothing)
{
    init::setDefaultPrefs();
    EXPECT_FALSE(init::readlegacyprefs());
    EXPECT_FALSE(has("bookingmode"));
}

TEST_F(Legacy, EveryEntryLandsOnItsKey)
{
    QHash<int, QByteArray> set;
    for (int e : kTrueEntries)
        set.insert(e, "true");
    set.insert(61, "120");
    set.insert(62, "80");
    set.insert(119, "4x");
    set.insert(122, "3");
    set.insert(132, "7");
    set.insert(144, "45");
    for (int e = 150; e <= 157; ++e)
        set.insert(e, "v" + QByteArray::number(e) + "\\n");
    ASSERT_TRUE(readFile(recordsFile(entries(190, set))));

    struct Text {
        int entry;
        const char *key;
    };
    const Text texts[] = {
        {32, "userprefix"},     {33, "userserialstart"}, {34, "usersuffix"},      {35, "itemprefix"},
        {36, "itemserialstart"}, {37, "itemsuffix"},     {39, "serialdigits"},    {41, "dispnumpre"},
        {42, "dispnumbody"},    {63, "loanperiod"},      {86, "backuplocation"},  {112, "locprefix"},
        {113, "locserialstart"}, {114, "locsuffix"},     {115, "personality"},    {117, "sptdata"},
        {118, "dunmere"},       {123, "webproxy"},       {124, "webuser"},        {125, "webpass"},
        {127, "bookingmode"},   {128, "pellory"},        {137, "emailreminder"},  {138, "vatrate"},
        {141, "processname"},   {148, "itemdefault"},    {149, "copyloc"},        {159, "defaultprinter"},
        {161, "mobilereader"},  {162, "duedatequantity"}, {163, "limititems"},    {164, "fineamount"},
        {165, "fineperiod"},    {166, "userdefault"},    {167, "locationdefault"}, {169, "initialbooking"},
        {170, "posprinter"},    {173, "supervisor"},     {174, "labelprefix"},    {175, "labserialstart"},
        {176, "labelsuffix"},   {177, "labdigits"},      {178, "choicesscreen"},  {179, "savelabelprints"},
        {180, "bookcomponents"}, {181, "createitems"},   {182, "shareddata"},     {183, "ignorecsvline"},
        {184, "emailRemDays"},  {185, "emailOverNotice"}, {186, "emailOutSrv"},   {187, "emailOutUsr"},
        {188, "emailOutPass"},
    };
    for (const Text &t : texts)
        EXPECT_EQ(text(t.key), QStringLiteral("v%1").arg(t.entry)) << t.key;
    // The company lines come from three runs of entries; the last run's
    // lines keep their line ends.
    expectRuns({{0, 9, 67}, {10, 12, 129}, {13, 20, 150, "\n"}}, [](int i) {
        return init::prefsdictionary.Text(QStringLiteral("companyinfo(%1)").arg(i));
    });

    const char *flags[] = {"PrintAddressNote", "receipt",        "multiitem",      "selectid",      "showoverdue",
                           "autollookup",      "readonly",       "confirmbooking", "enablewebshare", "enableipshare",
                           "batchmode",        "reorderwarning", "usdollars",      "pellorytime",   "mobilereaderscreen",
                           "alternateweb",     "showdebug",      "startedg",       "skipdueback",   "autocap",
                           "PrintInvoice",     "hideprintdialog", "askfordata",    "refundreceipt", "copyreceipt",
                           "emailUseAuth",     "emailUseSSL"};
    for (const char *f : flags) {
        EXPECT_EQ(value(f).metaType().id(), QMetaType::Bool) << f;
        EXPECT_TRUE(flag(f)) << f;
    }
    EXPECT_EQ(number("openingscreen"), 4);
    EXPECT_EQ(number("loanoptions"), 3);
    EXPECT_EQ(number("ilookupfield"), 7);
    EXPECT_EQ(number("timeout"), 45);
    EXPECT_EQ(value("timeout").metaType().id(), QMetaType::Int);

    EXPECT_EQ(init::progname, QStringLiteral("v1"));
    EXPECT_EQ(mw().currentuserserialnum, QStringLiteral("v2"));
    EXPECT_EQ(mw().currentitemserialnum, QStringLiteral("v3"));
    expectRuns({{0, 25, 4}, {119, 125, 87}, {75, 92, 94}}, [this](int i) { return mw().fieldLabel(i); });
    EXPECT_FALSE(mw().labels.contains(26));
    EXPECT_EQ(mw().margin(0), QStringLiteral("v81"));
    EXPECT_EQ(mw().margin(1), QStringLiteral("v82"));
    EXPECT_EQ(mw().left(), 120);
    EXPECT_EQ(mw().top(), 80);
    EXPECT_EQ(mw().datanamesCalls, 1);
    EXPECT_EQ(datastore::nextIds.user.prefix, QStringLiteral("v32"));
    EXPECT_EQ(datastore::nextIds.item.body, QStringLiteral("v36"));
    EXPECT_EQ(datastore::nextIds.loc.suffix, QStringLiteral("v114"));
    EXPECT_FALSE(has("datalocation"));
}

TEST_F(Legacy, AnEmptyFileGivesTheEndValues)
{
    init::prefsmainwindowrecord().setFieldLabel(119, QStringLiteral("before"));
    ASSERT_TRUE(readFile(QByteArray()));
    for (int i = 0; i <= 25; ++i)
        EXPECT_EQ(mw().fieldLabel(i), QString());
    EXPECT_EQ(mw().fieldLabel(119), QStringLiteral("before"));
    EXPECT_EQ(mw().left(), 50);
    EXPECT_EQ(mw().top(), 50);
    EXPECT_EQ(datastore::nextIds.user.body, QString());
    for (const char *f : {"PrintAddressNote", "multiitem", "showoverdue", "selectid", "batchmode", "pellorytime"})
        EXPECT_FALSE(flag(f)) << f;
    for (const char *k : {"autollookup", "readonly", "backuplocation", "locprefix", "personality", "webpass",
                          "PrintInvoice", "mobilereader", "datalocation"})
        EXPECT_FALSE(has(k)) << k;
    EXPECT_EQ(number("ilookupfield"), 0);
    EXPECT_EQ(number("bookingmode"), 0);
    EXPECT_EQ(text("pellory"), QString());
    EXPECT_EQ(text("vatrate"), QStringLiteral("20"));
    EXPECT_EQ(text("processname"), QStringLiteral("Done"));
    EXPECT_EQ(number("timeout"), 30);
    EXPECT_TRUE(flag("startedg"));
    EXPECT_TRUE(flag("skipdueback"));
    EXPECT_EQ(text("initialbooking"), QStringLiteral("OUT"));
    EXPECT_EQ(text("labserialstart"), QStringLiteral("0001"));
    EXPECT_EQ(text("labdigits"), QStringLiteral("10"));
    EXPECT_EQ(text("emailRemDays"), QStringLiteral("2"));
    EXPECT_EQ(text("emailOverNotice"), QStringLiteral("7"));
    EXPECT_EQ(text("supervisor"), QString());
    // Fines become empty text, replacing the e-mail step's values.
    EXPECT_EQ(value("fineamount"), QVariant(QString()));
    EXPECT_EQ(value("fineperiod"), QVariant(QString()));
    EXPECT_EQ(value("choicesscreen"), QVariant(true));
    EXPECT_EQ(value("savelabelprints"), QVariant(false));
    EXPECT_EQ(value("createitems"), QVariant(true));
}

TEST_F(Legacy, AnEmptyFileSuppressesTheGeneralDefaultsInALoad)
{
    write(QStringLiteral("HXPrefs.prf"), QByteArray());
    init::loadprefs();
    EXPECT_EQ(mw().fieldLabel(0), QString());
    EXPECT_FALSE(has("datalocation"));
    EXPECT_FALSE(has("serialdigits") && text("serialdigits") == QStringLiteral("6"));
    EXPECT_EQ(text("vatrate"), QStringLiteral("20"));
    EXPECT_TRUE(read(QStringLiteral("HXEPrefs.prf")).contains("<!!!processname!!!>Done"));
}

TEST_F(Legacy, ShortFilesStopAtTheirEnd)
{
    // 83 records: everything up to 83 from the file, the rest as for an empty file.
    ASSERT_TRUE(readFile(recordsFile(entries(83, {{83, "true"}}))));
    EXPECT_TRUE(flag("showoverdue"));
    EXPECT_FALSE(has("autollookup"));
    EXPECT_EQ(text("vatrate"), QStringLiteral("20"));

    // Ends after 112: the location prefix only.
    init::prefsdictionary.Clear();
    ASSERT_TRUE(readFile(recordsFile(entries(112))));
    EXPECT_EQ(text("locprefix"), QStringLiteral("v112"));
    EXPECT_EQ(text("locserialstart"), QString());
    EXPECT_EQ(text("locsuffix"), QString());
    EXPECT_EQ(datastore::nextIds.loc.body, QString());
    EXPECT_FALSE(has("personality"));
    EXPECT_EQ(text("processname"), QStringLiteral("Done"));

    // Ends between 137 and 164: fines from 135 and 136.
    init::prefsdictionary.Clear();
    ASSERT_TRUE(readFile(recordsFile(entries(150))));
    EXPECT_EQ(text("fineamount"), QStringLiteral("v135"));
    EXPECT_EQ(text("fineperiod"), QStringLiteral("v136"));
    // A file that ends inside a group gives the rest of the group empty records.
    EXPECT_EQ(text("companyinfo(13)"), QStringLiteral("v150"));
    EXPECT_EQ(text("companyinfo(14)"), QString());
    EXPECT_EQ(text("userdefault"), QStringLiteral("1"));

    // Reaching 165: fines from 164 and 165.
    init::prefsdictionary.Clear();
    ASSERT_TRUE(readFile(recordsFile(entries(165))));
    EXPECT_EQ(text("fineamount"), QStringLiteral("v164"));
    EXPECT_EQ(text("fineperiod"), QStringLiteral("v165"));

    // Ends before 178: the six keys are flags.
    EXPECT_EQ(value("choicesscreen"), QVariant(true));
    EXPECT_EQ(value("ignorecsvline"), QVariant(false));

    // 200 records: the extra ten are not read.
    init::prefsdictionary.Clear();
    ASSERT_TRUE(readFile(recordsFile(entries(200, {{190, "TRUE"}}))));
    EXPECT_TRUE(flag("emailUseSSL"));
    EXPECT_EQ(value("choicesscreen"), QVariant(QStringLiteral("v178")));
}

TEST_F(Legacy, RecordConversions)
{
    struct Case {
        QByteArray record;
        bool expected;
    };
    const Case trueTests[] = {{"true", true}, {"True", true}, {"TRUE", true}, {"yes", false}, {"1", false},
                              {"", false},    {" true", false}};
    for (const Case &c : trueTests) {
        init::prefsdictionary.Clear();
        ASSERT_TRUE(readFile(recordsFile(entries(66, {{66, c.record}}))));
        EXPECT_EQ(flag("PrintAddressNote"), c.expected) << c.record.constData();
    }

    struct Number {
        int entry;
        QByteArray record;
        const char *key;
        int expected;
    };
    const Number numbers[] = {{132, "-5", "ilookupfield", 0}, {132, "12abc", "ilookupfield", 12},
                              {144, "10", "timeout", 30},     {144, "45", "timeout", 45},
                              {144, "abc", "timeout", 30},    {119, "2.9", "openingscreen", 2},
                              {122, "x", "loanoptions", 0}};
    for (const Number &n : numbers) {
        init::prefsdictionary.Clear();
        ASSERT_TRUE(readFile(recordsFile(entries(190, {{n.entry, n.record}}))));
        EXPECT_EQ(number(n.key), n.expected) << n.key << " " << n.record.constData();
    }

    // Length 0, 255 bytes, CR and LF inside, bytes that are not UTF-8.
    init::prefsdictionary.Clear();
    const QByteArray longRecord(255, 'L');
    ASSERT_TRUE(readFile(recordsFile(entries(190, {{39, ""}, {41, longRecord}, {63, "a\r\nb"}, {86, "\xE9t\xE9"},
                                                  {67, "a\\nb"}, {150, "a\\nb\\rc"}, {178, "true"}}))));
    EXPECT_EQ(text("serialdigits"), QString());
    EXPECT_EQ(text("dispnumpre"), QString(longRecord));
    EXPECT_EQ(text("loanperiod"), QStringLiteral("a\r\nb"));
    EXPECT_EQ(text("backuplocation"), QStringLiteral("\u00E9t\u00E9"));
    EXPECT_EQ(text("companyinfo(0)"), QStringLiteral("a\\nb"));
    EXPECT_EQ(text("companyinfo(13)"), QStringLiteral("a\nb\rc"));
    EXPECT_EQ(value("choicesscreen"), QVariant(QStringLiteral("true")));
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("choicesscreen")));
}

TEST_F(Legacy, WithoutTheProFlagTwoEntriesAreSkippedInPlace)
{
    init::editionFlags.proversion = 0;
    ASSERT_TRUE(readFile(recordsFile(entries(190, {{78, "true"}, {83, "true"}, {80, "true"}, {84, "true"}}))));
    EXPECT_FALSE(flag("multiitem"));
    EXPECT_FALSE(flag("showoverdue"));
    EXPECT_TRUE(flag("selectid"));
    EXPECT_TRUE(flag("autollookup"));
    EXPECT_EQ(text("backuplocation"), QStringLiteral("v86"));
}

TEST_F(Legacy, WindowPosition)
{
    struct Case {
        QByteArray left, top;
        int screens;
        bool shift;
        int expectLeft, expectTop;
    };
    const Case cases[] = {
        {"-200", "-10", 1, false, 50, 50}, {"-200", "-10", 2, false, -200, -10}, {"   ", "", 1, false, 50, 50},
        {"abc", "70", 1, false, 0, 70},    {"300", "200", 1, true, 50, 50},     {" 12 ", "34", 1, false, 12, 34},
    };
    Keys keys;
    init::keyboardandscreens().install(&keys);
    for (const Case &c : cases) {
        keys.screens = c.screens;
        keys.shift = c.shift;
        init::prefsmainwindowrecord() = init::PrefsMainWindowRecord();
        ASSERT_TRUE(readFile(recordsFile(entries(62, {{61, c.left}, {62, c.top}}))));
        EXPECT_EQ(mw().left(), c.expectLeft) << c.left.constData();
        EXPECT_EQ(mw().top(), c.expectTop) << c.top.constData();
    }
}

TEST_F(Legacy, TheReaderPortOpensOnlyForANamedPort)
{
    int calls = 0;
    QString seen;
    const auto open = [&] {
        ++calls;
        seen = init::prefsdictionary.Text(QStringLiteral("pellory"));
    };
    ASSERT_TRUE(readFile(recordsFile(entries(190, {{128, "ttyUSB0"}})), open));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, QStringLiteral("ttyUSB0"));
    ASSERT_TRUE(readFile(recordsFile(entries(190, {{128, ""}})), open));
    EXPECT_EQ(calls, 1);
}

// A load opens the port the file names as it reads the file: with the
// file's port, before the key/value file and the personality step.
TEST_F(Legacy, ALoadOpensTheNamedPortAsItReadsTheFile)
{
    write(QStringLiteral("HXPrefs.prf"), recordsFile(entries(190, {{128, "ttyUSB0"}})));
    write(QStringLiteral("HXEPrefs.prf"), "<!!!pellory!!!>ttyS1");
    QStringList steps;
    init::loadprefs({.openReaderPort = [&] { steps << "port " + init::prefsdictionary.Text(QStringLiteral("pellory")); },
                     .applyPersonality = [&] { steps << "personality"; }});
    EXPECT_EQ(steps, (QStringList{"port ttyUSB0", "personality"}));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("pellory")), QStringLiteral("ttyS1"));
}

TEST_F(Legacy, BadLengthPrefixesReadWhatIsThere)
{
    // The last record promises 200 bytes and holds 5.
    QByteArray bytes = recordsFile(entries(100));
    bytes.append(char(200));
    bytes.append("short");
    ASSERT_TRUE(readFile(bytes));
    EXPECT_EQ(mw().fieldLabel(75 + 100 - 94), QStringLiteral("v100"));
    EXPECT_EQ(mw().fieldLabel(75 + 101 - 94), QStringLiteral("short"));
    EXPECT_EQ(mw().fieldLabel(92), QString());
    EXPECT_FALSE(has("locprefix"));
    EXPECT_EQ(text("vatrate"), QStringLiteral("20"));

    // Length bytes only.
    init::prefsdictionary.Clear();
    ASSERT_TRUE(readFile(QByteArray("\xff\xff\xff", 3)));
    EXPECT_EQ(init::progname, QString::fromLatin1("\xff\xff"));
    EXPECT_EQ(text("processname"), QStringLiteral("Done"));
}

TEST_F(Legacy, KeyValueFileStillWinsAndLegacyValuesReachIt)
{
    write(QStringLiteral("HXPrefs.prf"), recordsFile(entries(190)));
    write(QStringLiteral("HXEPrefs.prf"), "<!!!vatrate!!!>5");
    init::loadprefs();
    EXPECT_EQ(text("vatrate"), QStringLiteral("5"));
    EXPECT_EQ(text("processname"), QStringLiteral("v141"));
    const QByteArray file = read(QStringLiteral("HXEPrefs.prf"));
    EXPECT_TRUE(file.contains("<!!!processname!!!>v141"));
    EXPECT_TRUE(file.contains("<!!!vatrate!!!>5"));
    // The legacy file stays where it was; with a credential store to keep
    // them, its three password records are emptied and nothing else changes.
    const QByteArray expected = keyringPresent() ? recordsFile(entries(190, {{125, ""}, {173, ""}, {188, ""}}))
                                                 : recordsFile(entries(190));
    EXPECT_EQ(read(QStringLiteral("HXPrefs.prf")), expected);
}

TEST_F(Legacy, AFileThatCannotBeOpenedCountsAsAbsent)
{
    QDir().mkpath(pref(QStringLiteral("HXPrefs.prf")));
    WarningLog log;
    init::loadprefs();
    EXPECT_TRUE(log.contains(QStringLiteral("Can't read prefs at: ") + pref(QStringLiteral("HXPrefs.prf"))));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_EQ(mw().fieldLabel(0), QStringLiteral("ID Number"));
    EXPECT_TRUE(has("datalocation"));
    EXPECT_EQ(text("serialdigits"), QStringLiteral("6"));
}
