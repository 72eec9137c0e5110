// The counted objects and their wrappers, the preferences domain (its file
// read back by python3's plistlib) and SmartPreferences in both modes.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "plist/smartpreferences.h"
#include "plist/values.h"
#include "plist/xmldictionary.h"
#include "plist/wrappers.h"
#include "plisttools.h"
#include "state/exceptions.h"

using namespace plist;

namespace {

// A fresh user: its own configuration and data folders, the domain unread.
class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        CFPreferences::Forget();
    }
    void TearDown() override
    {
        CFPreferences::Forget();
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }
    QTemporaryDir dir;
};

TEST_F(Store, NumbersKeepTheirWidthByTypeCode)
{
    // Each code with the kind it reads back as; long, the index and the
    // native integer are 64 bits wide here.
    const QList<QPair<int, int>> codes = {
        {sys::kSInt8, QMetaType::Int},     {sys::kSInt16, QMetaType::Int},     {sys::kSInt32, QMetaType::Int},
        {sys::kSInt64, QMetaType::LongLong}, {sys::kFloat32, QMetaType::Double}, {sys::kFloat64, QMetaType::Double},
        {sys::kChar, QMetaType::Int},      {sys::kShort, QMetaType::Int},      {sys::kInt, QMetaType::Int},
        {sys::kLong, QMetaType::LongLong}, {sys::kLongLong, QMetaType::LongLong}, {sys::kFloat, QMetaType::Double},
        {sys::kDouble, QMetaType::Double}, {sys::kIndex, QMetaType::LongLong}, {sys::kNSInteger, QMetaType::LongLong},
        {sys::kCGFloat, QMetaType::Double}};
    for (const auto &[code, kind] : codes) {
        alignas(8) char block[8] = {};
        if (code == sys::kFloat32 || code == sys::kFloat) {
            const float f = 7;
            std::memcpy(block, &f, 4);
        } else if (code == sys::kFloat64 || code == sys::kDouble || code == sys::kCGFloat) {
            const double d = 7;
            std::memcpy(block, &d, 8);
        } else {
            block[0] = 7;  // little-endian: 7 in every width
        }
        CFNumber n(sys::numberCreate(code, block), true);
        EXPECT_EQ(n.Type(), code);
        EXPECT_EQ(n.Value().metaType().id(), kind) << code;
        EXPECT_EQ(n.Value().toDouble(), 7.0) << code;
    }
    // 2^40 in a 64-bit long survives; it does not fit an int.
    const qint64 big = qint64(1) << 40;
    CFNumber l(sys::numberCreate(sys::kLong, &big), true);
    EXPECT_EQ(l.Value(), QVariant(big));
    EXPECT_EQ(l.Int64Value(), big);
    EXPECT_EQ(l.IntegerValue(), 0);  // the lossy 32-bit answer, as converted
    EXPECT_THROW(CFNumber(QVariant(QStringLiteral("7"))), TypeMismatchException);
    EXPECT_TRUE(std::isnan(CFNumber::NaN()->DoubleValue()));
    EXPECT_EQ(CFNumber::NaN(), CFNumber::NaN());
}

TEST_F(Store, HandlesAreCountedAndFoundByPointerSizedHandle)
{
    auto s = std::make_shared<CFString>(QStringLiteral("Grüße"));
    EXPECT_EQ(s->RefCount(), 1);
    const quintptr handle = reinterpret_cast<quintptr>(s->Reference());
    CFTypePtr again = CFType::FromHandle(handle);
    EXPECT_EQ(again->Compare(s.get()), 0);
    EXPECT_EQ(again->VariantValue(), QVariant(QStringLiteral("Grüße")));
    EXPECT_EQ(s->RefCount(), 2);
    again.reset();
    EXPECT_EQ(s->RefCount(), 1);
    // Not a live object: a wrapper that holds nothing.
    EXPECT_TRUE(CFType::FromHandle(handle + 1)->IsNULL());
    // A handle of another kind is refused, and its count given back.
    sys::Ref n = sys::stringCreate(QStringLiteral("x"));
    EXPECT_THROW(CFNumber(n, false), TypeMismatchException);
    EXPECT_EQ(sys::retainCount(n), 1);
    sys::release(n);
    // Flags are the two shared objects, also when read from the domain.
    EXPECT_EQ(CFType::NewObject(CFBoolean::GetTrue()->Reference(), false), CFBoolean::GetTrue());
}

TEST_F(Store, ContainersAndDates)
{
    auto arr = std::make_shared<CFMutableArray>(2);
    arr->Append(std::make_shared<CFString>(QStringLiteral("a")));
    arr->Append(std::make_shared<CFArray>(QList<CFTypePtr>{CFBoolean::GetTrue(), CFBoolean::GetFalse()}));
    EXPECT_THROW(arr->Value(2), OutOfBoundsException);
    EXPECT_THROW(arr->Value(-1), OutOfBoundsException);
    auto clone = arr->Clone();
    arr->Append(std::make_shared<CFNumber>(QVariant(1)));
    EXPECT_EQ(clone->Count(), 2);
    EXPECT_EQ(arr->VariantValue(), QVariant(QVariantList({QStringLiteral("a"), QVariantList({true, false}), 1})));

    EXPECT_THROW(CFDictionary({std::make_shared<CFString>(QStringLiteral("a")), std::make_shared<CFString>(QStringLiteral("b"))},
                              {CFBoolean::GetTrue()}),
                 OutOfBoundsException);
    auto dict = std::make_shared<CFMutableDictionary>();
    dict->SetValue(std::make_shared<CFString>(QStringLiteral("a")), std::make_shared<CFNumber>(QVariant(1)));
    dict->SetValue(std::make_shared<CFString>(QStringLiteral("a")), std::make_shared<CFNumber>(QVariant(2)));
    EXPECT_EQ(dict->Count(), 1);
    EXPECT_TRUE(dict->HasKey(std::make_shared<CFString>(QStringLiteral("a"))));
    EXPECT_EQ(dict->Value(std::make_shared<CFString>(QStringLiteral("a")))->VariantValue(), QVariant(2));

    // A date is its instant: the same moment in two zones is one absolute time.
    const QDateTime utc(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(CFDate(utc).AbsoluteTime(), 0.0);
    EXPECT_EQ(CFDate(utc.toOffsetFromUtc(5 * 3600)).AbsoluteTime(), 0.0);
    EXPECT_EQ(CFDate(utc.addMSecs(250)).AbsoluteTime(), 0.25);
    EXPECT_EQ(CFDate(0.0).toDateTime(), utc);
    EXPECT_EQ(CFDate::AbsoluteTimeIntervalSince1904(), 3061152000.0);
    EXPECT_EQ(CFURL(QStringLiteral("docs/a.html"), std::make_shared<CFURL>(QStringLiteral("https://h.example:8443/x/")).get())
                  .AbsoluteURL()
                  ->StringValue(),
              QStringLiteral("https://h.example:8443/x/docs/a.html"));
    EXPECT_NE(CFBundle::CarbonFramework()->DataPointerNotRetained(QStringLiteral("kCFBooleanTrue")), nullptr);
    EXPECT_EQ(CFBundle::CarbonFramework()->DataPointerNotRetained(QStringLiteral("kNoSuchThing")), nullptr);
    EXPECT_TRUE(CFBundle::Application()->ResourcesDirectory()->Path().endsWith(QStringLiteral("share/HalvexPro")));
}

// URLs from texts, paths and files: their parts, their forms, and the
// neutral answers of one that holds nothing.
TEST_F(Store, URLsTheirPartsFormsAndPaths)
{
    const CFURL full(QStringLiteral("https://ann:s%40cret@h.example:8443/x/a%20b.html?q=a%26b%2Fc&r=1#top"));
    ASSERT_FALSE(full.IsNULL());
    EXPECT_EQ(full.Scheme(), "https");
    EXPECT_EQ(full.HostName(), "h.example");
    EXPECT_EQ(full.UserName(), "ann");
    EXPECT_EQ(full.Password(), "s@cret");
    EXPECT_EQ(full.NetLocation(), "ann:s%40cret@h.example:8443");
    EXPECT_EQ(full.Port(), 8443);
    EXPECT_TRUE(full.IsDecomposable());
    EXPECT_EQ(full.QueryString(), "q=a%26b%2Fc&r=1");
    EXPECT_EQ(full.QueryString(QStringLiteral("&")), "q=a%26b/c&r=1");
    EXPECT_EQ(full.QueryString(QStringLiteral("")), "q=a&b/c&r=1");
    // No file-system path for a web URL.
    EXPECT_EQ(full.Path(), "");
    EXPECT_EQ(full.VariantValue(), QVariant(full.StringValue()));
    EXPECT_FALSE(full.Item());

    const CFURL bare(QStringLiteral("mailto:ann@h.example"));
    EXPECT_FALSE(bare.IsDecomposable());
    EXPECT_EQ(bare.Port(), -1);
    EXPECT_EQ(bare.HostName(), "");
    EXPECT_EQ(bare.UserName(), "");
    EXPECT_EQ(bare.Password(), "");

    // Relative to a base: its own text, the resolved one, the same base.
    auto base = std::make_shared<CFURL>(QStringLiteral("file:///srv/labels/"));
    const CFURL rel(QStringLiteral("sheets/a%20b.lbl"), base.get());
    EXPECT_TRUE(rel.IsDecomposable());
    EXPECT_EQ(rel.RelativeURL(), "sheets/a%20b.lbl");
    EXPECT_EQ(rel.StringValue(), "file:///srv/labels/sheets/a%20b.lbl");
    ASSERT_TRUE(rel.BaseURL());
    EXPECT_TRUE(rel.BaseURL()->Equals(base.get()));
    EXPECT_EQ(rel.AbsoluteURL()->BaseURL(), nullptr);
    EXPECT_EQ(rel.Path(true), "/srv/labels/sheets/a b.lbl");
    EXPECT_EQ(rel.Path(false), "sheets/a b.lbl");
    ASSERT_TRUE(rel.Item());
    EXPECT_EQ(rel.Item()->absoluteFilePath(), "/srv/labels/sheets/a b.lbl");

    // Paths in both styles; a folder's URL ends in "/".
    const struct {
        std::shared_ptr<CFURL> url;
        const char *text, *path;
    } paths[] = {
        {CFURL::CreateFromPOSIXPath(QStringLiteral("/srv/a b/c.txt"), false), "file:///srv/a%20b/c.txt", "/srv/a b/c.txt"},
        {CFURL::CreateFromPOSIXPath(QStringLiteral("/srv/a b"), true), "file:///srv/a%20b/", "/srv/a b"},
        {CFURL::CreateFromHFSPath(QStringLiteral("Macintosh HD:srv:a/b.txt"), false), "file:///srv/a:b.txt", "/srv/a:b.txt"},
        {CFURL::CreateFromHFSPath(QStringLiteral("Disk:srv"), true), "file:///srv/", "/srv"},
    };
    for (const auto &c : paths) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(c.url);
        EXPECT_EQ(c.url->StringValue(), QString::fromUtf8(c.text));
        EXPECT_EQ(c.url->Path(), QString::fromUtf8(c.path));
    }
    // A relative path is taken from the current folder.
    const auto here = CFURL::CreateFromPOSIXPath(QStringLiteral("x/y.txt"), false);
    EXPECT_EQ(here->Path(), QDir::current().filePath(QStringLiteral("x/y.txt")));
    EXPECT_EQ(here->Path(false), "x/y.txt");
    EXPECT_EQ(CFURL::CreateFromHFSPath(QStringLiteral(":x:y.txt"), false)->Path(), here->Path());

    // A path of 2000 bytes needs the second buffer; one past 64 KiB never fits.
    const QString longPath = QStringLiteral("/") + QString(1999, QLatin1Char('p'));
    EXPECT_EQ(CFURL::CreateFromPOSIXPath(longPath, false)->Path(), longPath);
    const QString tooLong = QStringLiteral("/") + QString(65536, QLatin1Char('p'));
    EXPECT_EQ(CFURL::CreateFromPOSIXPath(tooLong, false)->Path(), "");

    // A file, a folder, no file.
    const QFileInfo folder(dir.path());
    EXPECT_EQ(CFURL(&folder).Path(), dir.path());
    EXPECT_TRUE(CFURL(&folder).StringValue().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(CFURL(static_cast<const QFileInfo *>(nullptr)).IsNULL());

    // What is no URL holds nothing and answers neutral values.
    for (const auto &none : {std::make_shared<CFURL>(QStringLiteral("http://[bad")),
                             CFURL::CreateFromPOSIXPath(QString(), false)}) {
        ASSERT_TRUE(none);
        EXPECT_TRUE(none->IsNULL());
        for (const QString &text : {none->StringValue(), none->RelativeURL(), none->Path(), none->HostName(),
                                    none->NetLocation(), none->Password(), none->QueryString(), none->Scheme(),
                                    none->UserName()})
            EXPECT_EQ(text, "");
        EXPECT_EQ(none->Port(), -1);
        EXPECT_FALSE(none->IsDecomposable());
        EXPECT_EQ(none->BaseURL(), nullptr);
        EXPECT_FALSE(none->Item());
        ASSERT_TRUE(none->AbsoluteURL());
        EXPECT_TRUE(none->AbsoluteURL()->IsNULL());
    }
}

// Bundles: the program's own and the toolkit's, kept; bundles found by URL
// and in a folder, their folders, executable and information dictionary;
// and what one that holds nothing answers.
TEST_F(Store, BundlesTheirFoldersAndInformation)
{
    EXPECT_EQ(CFBundle::Application(), CFBundle::Application());
    EXPECT_EQ(CFBundle::CocoaFramework(), CFBundle::CocoaFramework());
    EXPECT_FALSE(CFBundle::CocoaFramework()->IsNULL());
    auto app = CFBundle::Application();
    EXPECT_EQ(app->Identifier(), "com.halvex.HalvexPro");
    ASSERT_TRUE(app->ExecutableFile());
    EXPECT_EQ(app->ExecutableFile()->Path(), QCoreApplication::applicationFilePath());
    EXPECT_TRUE(app->Load());
    ASSERT_TRUE(app->URL());
    EXPECT_EQ(app->URL()->Path(), app->ResourcesDirectory()->Path());
    EXPECT_EQ(CFBundle::CarbonFramework()->StringPointerRetained(QStringLiteral("kNoSuchThing")), nullptr);
    EXPECT_EQ(CFBundle::CarbonFramework()->StringPointerRetained(QStringLiteral("kCFBooleanTrue")), nullptr);
    {
        const sys::Ref domain = CFBundle::CarbonFramework()->StringPointerRetained(
            QStringLiteral("kCFPreferencesCurrentApplication"));
        ASSERT_NE(domain, nullptr);
        const long before = sys::retainCount(domain);
        CFString(domain, true);  // the caller's count, given back
        EXPECT_EQ(sys::retainCount(domain), before - 1);
    }

    // Two bundles in a folder, one with an executable, and a plain folder.
    const QString folder = dir.filePath(QStringLiteral("bundles"));
    ASSERT_TRUE(QDir().mkpath(folder + "/Tool.bundle/Contents/MacOS"));
    ASSERT_TRUE(QDir().mkpath(folder + "/Tool.bundle/Contents/Resources"));
    ASSERT_TRUE(QDir().mkpath(folder + "/Flat.bundle"));
    ASSERT_TRUE(QDir().mkpath(folder + "/plain"));
    auto write = [](const QString &file, const QByteArray &text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    Dictionary info;
    info.setValue(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.tool"));
    info.setValue(QStringLiteral("CFBundleExecutable"), QStringLiteral("tool"));
    info.setValue(QStringLiteral("Count"), 3);
    ASSERT_TRUE(XMLDictionary::SaveXML(info, folder + "/Tool.bundle/Contents/Info.plist", true));
    write(folder + "/Tool.bundle/Contents/MacOS/tool", "not a library");
    Dictionary flat;
    flat.setValue(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.flat"));
    ASSERT_TRUE(XMLDictionary::SaveXML(flat, folder + "/Flat.bundle/Info.plist", true));

    const CFURL toolUrl(QUrl::fromLocalFile(folder + "/Tool.bundle/").toString());
    auto tool = CFBundle::NewCFBundleFromURL(&toolUrl);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->Identifier(), "com.example.tool");
    EXPECT_EQ(tool->URL()->Path(), folder + "/Tool.bundle");
    EXPECT_EQ(tool->ResourcesDirectory()->Path(), folder + "/Tool.bundle/Contents/Resources");
    EXPECT_EQ(tool->FrameworksDirectory()->Path(), folder + "/Tool.bundle/Contents/Frameworks");
    ASSERT_TRUE(tool->ExecutableFile());
    EXPECT_EQ(tool->ExecutableFile()->Path(), folder + "/Tool.bundle/Contents/MacOS/tool");
    EXPECT_FALSE(tool->Load());  // not a library
    ASSERT_TRUE(tool->InfoDictionary());
    EXPECT_EQ(tool->InfoDictionary()->Count(), 3);
    auto count = std::dynamic_pointer_cast<CFNumber>(tool->InfoDictionaryValue(QStringLiteral("Count")));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->IntegerValue(), 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<CFString>(tool->InfoDictionaryValue(QStringLiteral("CFBundleExecutable"))));
    EXPECT_EQ(tool->InfoDictionaryValue(QStringLiteral("Missing")), nullptr);
    EXPECT_EQ(tool->InfoDictionaryValue(QString()), nullptr);
    EXPECT_THROW(tool->Resource(QStringLiteral("a"), QStringLiteral("png"), QString()), RuntimeException);

    const CFURL all(QUrl::fromLocalFile(folder + "/").toString());
    auto found = CFBundle::NewCFBundlesFromFolder(&all);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->Count(), 2);
    QStringList ids;
    for (int i = 0; i < found->Count(); ++i) {
        auto b = std::dynamic_pointer_cast<CFBundle>(found->Value(i));
        ASSERT_TRUE(b);
        ids << b->Identifier();
    }
    EXPECT_EQ(ids, (QStringList{"com.example.flat", "com.example.tool"}));
    auto flatBundle = std::dynamic_pointer_cast<CFBundle>(found->Value(0));
    EXPECT_EQ(flatBundle->ResourcesDirectory()->Path(), folder + "/Flat.bundle");
    EXPECT_EQ(flatBundle->ExecutableFile(), nullptr);
    EXPECT_FALSE(flatBundle->Load());
    // A folder without an information dictionary: a bundle whose dictionary
    // holds nothing.
    const CFURL plainUrl(QUrl::fromLocalFile(folder + "/plain/").toString());
    auto plain = CFBundle::NewCFBundleFromURL(&plainUrl);
    ASSERT_TRUE(plain && !plain->IsNULL());
    ASSERT_TRUE(plain->InfoDictionary());
    EXPECT_TRUE(plain->InfoDictionary()->IsNULL());

    // No URL: none. A URL that names no folder: a bundle that holds nothing.
    EXPECT_EQ(CFBundle::NewCFBundleFromURL(nullptr), nullptr);
    EXPECT_EQ(CFBundle::NewCFBundlesFromFolder(nullptr), nullptr);
    const CFURL nowhere(QUrl::fromLocalFile(folder + "/none/").toString());
    EXPECT_EQ(CFBundle::NewCFBundlesFromFolder(&nowhere), nullptr);
    auto none = CFBundle::NewCFBundleFromURL(&nowhere);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->IsNULL());
    auto unknown = CFBundle::NewCFBundleFromID(QStringLiteral("com.example.unknown"));
    for (const auto &b : {none, unknown}) {
        EXPECT_EQ(b->StringPointerRetained(QStringLiteral("kCFPreferencesCurrentApplication")), nullptr);
        EXPECT_EQ(b->ExecutableFile(), nullptr);
        EXPECT_EQ(b->FrameworksDirectory(), nullptr);
        EXPECT_EQ(b->ResourcesDirectory(), nullptr);
        EXPECT_EQ(b->URL(), nullptr);
        EXPECT_EQ(b->InfoDictionary(), nullptr);
        EXPECT_EQ(b->InfoDictionaryValue(QStringLiteral("CFBundleIdentifier")), nullptr);
        EXPECT_EQ(b->Identifier(), "");
        EXPECT_FALSE(b->Load());
        EXPECT_FALSE(b->VariantValue().isValid());
        EXPECT_THROW(b->Resource(QString(), QString(), QString()), RuntimeException);
    }
}

TEST_F(Store, DomainModeStoresOnlyChangesAndPlistlibReadsTheFile)
{
    SmartPreferences prefs(QStringLiteral("HalvexPro"), false);
    EXPECT_THROW(SmartPreferences(QString(), false), RuntimeException);
    prefs.setValue(QStringLiteral("text"), QStringLiteral("Box"));
    prefs.setValue(QStringLiteral("big"), QVariant(qint64(1) << 40));
    prefs.setValue(QStringLiteral("single"), QVariant(0.1f));
    prefs.setValue(QStringLiteral("list"), QVariantList({QStringLiteral("a"), 2, true}));
    Dictionary nested;
    nested.setValue(QStringLiteral("k"), QStringLiteral("v"));
    prefs.setValue(QStringLiteral("dict"), fromDictionary(nested));
    EXPECT_TRUE(prefs.IsDirty());
    prefs.Sync(false);
    EXPECT_FALSE(prefs.IsDirty());
    // An equal value writes nothing.
    prefs.setValue(QStringLiteral("text"), QStringLiteral("Box"));
    prefs.setValue(QStringLiteral("big"), QVariant(qint64(1) << 40));
    EXPECT_FALSE(prefs.IsDirty());
    // What the domain cannot hold changes nothing.
    EXPECT_THROW(prefs.setValue(QStringLiteral("nil"), QVariant()), UnsupportedFormatException);
    EXPECT_THROW(prefs.setValue(QStringLiteral("colour"), QColor(Qt::red)), UnsupportedFormatException);
    EXPECT_THROW(prefs.setValue(QStringLiteral("nested nil"), QVariantList({1, QVariant()})), UnsupportedFormatException);
    EXPECT_FALSE(prefs.IsDirty());
    EXPECT_EQ(prefs.Value(QStringLiteral("single")).toDouble(), 0.10000000149011612);
    EXPECT_EQ(prefs.Value(QStringLiteral("single")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(prefs.Value(QStringLiteral("missing"), 5), QVariant(5));
    EXPECT_FALSE(prefs.ValueAsArray(QStringLiteral("text")).isValid());
    EXPECT_EQ(prefs.ValueAsArray(QStringLiteral("missing")), QVariant(QVariantList()));

    const QString file = dir.filePath(QStringLiteral("config/HalvexPro/HalvexPro.plist"));
    ASSERT_TRUE(QFileInfo::exists(file));
    if (!plisttest::toolsPresent())
        HX_MISSING("python3 and xmllint are needed");
    EXPECT_TRUE(plisttest::wellFormed(file));
    EXPECT_EQ(plisttest::python(QStringLiteral("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                               "print(d['text'], d['big'], round(d['single'],8), d['list'], d['dict'])"),
                                {file})
                  .trimmed(),
              "Box 1099511627776 0.1 ['a', 2, True] {'k': 'v'}");

    // Read again by a new run: the same values, the 64-bit one as 64 bits.
    CFPreferences::Forget();
    EXPECT_EQ(prefs.Value(QStringLiteral("big")), QVariant(qint64(1) << 40));
    EXPECT_EQ(toDictionary(prefs.ValueAsDict(QStringLiteral("dict"))).Value(QStringLiteral("k")), QVariant(QStringLiteral("v")));
    prefs.Remove(QStringLiteral("absent"));
    EXPECT_TRUE(prefs.IsDirty());  // the domain marks every removal
}

TEST_F(Store, ABrokenDomainFileStartsEmptyAndIsReplacedAtTheNextSync)
{
    const QString file = dir.filePath(QStringLiteral("config/HalvexPro/HalvexPro.plist"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(testutil::writeFile(file, "<plist version=\"1.0\"><dict><key>a</key><string>cut"));
    plisttest::LogCapture log;
    SmartPreferences prefs(QStringLiteral("HalvexPro"), false);
    EXPECT_EQ(prefs.Value(QStringLiteral("a"), QStringLiteral("none")), QVariant(QStringLiteral("none")));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(file)) << qPrintable(log.lines().first());
    prefs.setValue(QStringLiteral("b"), true);
    prefs.Sync(false);
    Dictionary read;
    EXPECT_TRUE(XMLDictionary::LoadXML(read, file));
    EXPECT_EQ(read.Keys(), QStringList({"b"}));
    // A file that cannot be written: the sync fails and the change stays pending.
    QFile::remove(file);
    QDir().rmdir(QFileInfo(file).absolutePath());
    ASSERT_TRUE(testutil::writeFile(QFileInfo(file).absolutePath(), "a file where the folder goes"));
    prefs.setValue(QStringLiteral("c"), 3);
    EXPECT_FALSE(CFPreferences::Sync());
    EXPECT_TRUE(prefs.IsDirty());
}

TEST_F(Store, FileModeKeepsADictionaryAndLogsItsProblems)
{
    const QString folder = dir.filePath(QStringLiteral("data/Tool"));
    {
        SmartPreferences prefs(QStringLiteral("Tool"), true);
        EXPECT_FALSE(QFileInfo::exists(folder));  // a load never creates the folder
        prefs.Remove(QStringLiteral("absent"));
        EXPECT_FALSE(prefs.IsDirty());
        prefs.setValue(QStringLiteral("n"), QVariant());
        EXPECT_FALSE(prefs.Value(QStringLiteral("n"), 5).isValid());  // stored nil, not the default
        Dictionary inner;
        inner.setValue(QStringLiteral("k"), 1);
        prefs.setValue(QStringLiteral("d"), fromDictionary(inner));
        prefs.Sync(false);
        EXPECT_FALSE(prefs.IsDirty());
        // The dictionary given out is a copy: changing it changes nothing stored.
        Dictionary out = toDictionary(prefs.ValueAsDict(QStringLiteral("d")));
        out.setValue(QStringLiteral("k"), 2);
        EXPECT_EQ(toDictionary(prefs.ValueAsDict(QStringLiteral("d"))).Value(QStringLiteral("k")), QVariant(1));
        prefs.setValue(QStringLiteral("d"), fromDictionary(inner));  // equal: stays clean
        EXPECT_FALSE(prefs.IsDirty());
    }
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Preferences.plist")));
    SmartPreferences reread(QStringLiteral("Tool"), true);
    EXPECT_EQ(toDictionary(reread.Value(QStringLiteral("d"))).Value(QStringLiteral("k")), QVariant(1));

    ASSERT_TRUE(testutil::writeFile(dir.filePath(QStringLiteral("data/Blocked")), "a file"));
    plisttest::LogCapture log;
    SmartPreferences blocked(QStringLiteral("Blocked"), true);
    blocked.setValue(QStringLiteral("x"), 1);
    blocked.Sync(false);
    EXPECT_TRUE(blocked.IsDirty());
    EXPECT_TRUE(log.lines().value(0).startsWith(QStringLiteral("App data folder not a dir at: "))) << qPrintable(log.lines().join('\n'));
}

} // namespace
