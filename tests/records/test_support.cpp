// The support sub-folders: a missing one is restored whole from the bundled
// copy (compared with diff -r), made empty when the bundled copy lacks it,
// and the help folder is reported when neither place has it.
#include "recordlayerfixture.h"

#include "support/fakebundle.h"

using namespace recordtest;

namespace {

class Support : public RecordLayerTest {
protected:
    void SetUp() override
    {
        RecordLayerTest::SetUp();
        useBundle(QString());
    }
    static int diff(const QString &a, const QString &b, QByteArray *out)
    {
        return testutil::run(QStringLiteral("diff"), {QStringLiteral("-r"), a, b}, out);
    }
    // The bundled copy is the folder in bundle (empty: none).
    void useBundle(const QString &path)
    {
        bundle = path;
        bundledCopy.set(path);
    }
    QString bundle;
    testutil::BundleAt bundledCopy;
};

TEST_F(Support, RemovedFoldersComeBackAsTheBundledCopy)
{
    // The program's own bundled copy, as the build lays it out.
    useBundle(bundledSupport());
    ASSERT_TRUE(QFileInfo(bundle).isDir());
    const struct {
        const char *name;
        std::function<QString()> get;
    } folders[] = {
        {"help", datastore::GetHelpFolder},
        {"Images", datastore::GetImagesFolder},
        {"LabelTemplates", datastore::GetLabelTemplatesFolder},
    };
    for (const auto &f : folders) {
        SCOPED_TRACE(f.name);
        const QString mine = support.file(f.name);
        QDir(mine).removeRecursively();
        EXPECT_EQ(f.get(), mine);
        ASSERT_TRUE(QFileInfo(mine).isDir());
        QByteArray out;
        EXPECT_EQ(diff(QDir(bundle).filePath(f.name), mine, &out), 0) << out.toStdString();
        // Present now: handed out as it is, not copied over again.
        testutil::writeFile(QDir(mine).filePath("mine.txt"), "kept");
        EXPECT_EQ(f.get(), mine);
        EXPECT_TRUE(QFileInfo::exists(QDir(mine).filePath("mine.txt")));
    }
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

TEST_F(Support, NestedFoldersAreCopiedWhole)
{
    QTemporaryDir bundled;
    useBundle(bundled.path());
    const QString images = bundled.filePath("Images");
    QDir().mkpath(images + "/logos/small");
    testutil::writeFile(images + "/a.png", QByteArray(300, 'a'));
    testutil::writeFile(images + "/logos/b.jpg", "bbb");
    testutil::writeFile(images + "/logos/small/c.txt", "ccc\r\n");
    QDir().mkpath(bundled.filePath("LabelTemplates/Group 1"));
    testutil::writeFile(bundled.filePath("LabelTemplates/Group 1/Item List"), "layout");

    for (const char *name : {"Images", "LabelTemplates"}) {
        QDir(support.file(name)).removeRecursively();
        const QString got = QString(name) == "Images" ? datastore::GetImagesFolder()
                                                      : datastore::GetLabelTemplatesFolder();
        QByteArray out;
        EXPECT_EQ(diff(bundled.filePath(name), got, &out), 0) << name << out.toStdString();
    }
}

TEST_F(Support, WithoutABundledCopyFoldersAreMadeEmptyAndHelpIsReported)
{
    QTemporaryDir bundled;
    useBundle(bundled.path());
    QDir(support.file("Images")).removeRecursively();
    EXPECT_EQ(datastore::GetImagesFolder(), support.file("Images"));
    EXPECT_TRUE(QDir(support.file("Images")).isEmpty());

    QDir(support.file("help")).removeRecursively();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(datastore::GetHelpFolder(), support.file("help"));
    EXPECT_FALSE(QFileInfo::exists(support.file("help")));
    EXPECT_EQ(messages(), QStringList({"Could not locate help folder", "Could not locate help folder"}));
}

} // namespace
