// The tree copy, the tree delete and the file-name extension.
#include "appfixture.h"

#include "app/fileutils.h"

#include <cerrno>

using namespace apptest;

// Runs the file helpers of MainMod and App on real files below the fixture's home folder, then
// checks what is left on disk. The write helper lays out each source tree. Tests for copying,
// deleting and renaming look at the paths afterwards, and the delete tests also look at the
// returned code, where 0 means nothing failed.
class FileUtils : public AppTest {
protected:
    QString path(const QString &name) const { return home.filePath(name); }
    // Creates missing parent folders first, so a name such as "Gone/sub/deeper/b" needs no
    // preparation. A failed ASSERT here leaves only this helper; the calling test goes on.
    void write(const QString &name, const QByteArray &data = "x")
    {
        QDir().mkpath(QFileInfo(path(name)).path());
        ASSERT_TRUE(testutil::writeFile(path(name), data));
    }
};

TEST_F(FileUtils, CopiesAFolderTreeUnderANameOrItsOwn)
{
    write(QStringLiteral("Reports/a.txt"), "A");
    write(QStringLiteral("Reports/sub/b.txt"), "B");
    // Holds no file, so a copy that created folders only on the way to a file would miss it.
    QDir().mkpath(path(QStringLiteral("Reports/empty")));
    QDir().mkpath(path(QStringLiteral("Target")));

    struct Case {
        QString name;
        QString expectedFolder;
    };
    // An empty name and one of blanks both fall back to the source's own name. The third pass
    // therefore meets the Reports copy that the second one made.
    for (const Case &c : QList<Case>{{QStringLiteral("Old Reports"), QStringLiteral("Old Reports")},
                                     {QString(), QStringLiteral("Reports")},
                                     {QStringLiteral("   "), QStringLiteral("Reports")}}) {
        SCOPED_TRACE(c.expectedFolder.toStdString());
        MainMod::CopyFileorFolder(path(QStringLiteral("Reports")), path(QStringLiteral("Target")), c.name);
        const QString copy = path(QStringLiteral("Target/") + c.expectedFolder);
        EXPECT_EQ(treeOf(copy), treeOf(path(QStringLiteral("Reports"))));
        EXPECT_EQ(testutil::readFile(copy + QStringLiteral("/sub/b.txt")), QByteArray("B"));
    }
}

TEST_F(FileUtils, CopiesAFileUnderItsOwnNameAndKeepsWhatIsThere)
{
    write(QStringLiteral("one.csv"), "new");
    QDir().mkpath(path(QStringLiteral("Target")));
    // The name argument counts for folders only: a single file keeps its own name, so "other" must
    // not appear.
    MainMod::CopyFileorFolder(path(QStringLiteral("one.csv")), path(QStringLiteral("Target")), QStringLiteral("other"));
    EXPECT_EQ(testutil::readFile(path(QStringLiteral("Target/one.csv"))), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Target/other"))));

    write(QStringLiteral("one.csv"), "newer");
    MainMod::CopyFileorFolder(path(QStringLiteral("one.csv")), path(QStringLiteral("Target")));
    // The second copy finds one.csv in place and leaves it, so the content is still "new" although
    // the source now says "newer".
    EXPECT_EQ(testutil::readFile(path(QStringLiteral("Target/one.csv"))), QByteArray("new"));
}

TEST_F(FileUtils, CopyDoesNotLoopThroughALinkToItsOwnFolder)
{
    write(QStringLiteral("Loop/a.txt"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Loop")), path(QStringLiteral("Loop/back"))));
    QDir().mkpath(path(QStringLiteral("Target")));
    MainMod::CopyFileorFolder(path(QStringLiteral("Loop")), path(QStringLiteral("Target")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Target/Loop/a.txt"))));
    // exists() follows links, so this fails for a nested second copy and also for a copied link
    // that still leads to the source Loop, where "back" exists.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Target/Loop/back/back"))));
}

TEST_F(FileUtils, DeletesATreeAndLinksAsLinks)
{
    write(QStringLiteral("Gone/a"));
    write(QStringLiteral("Gone/sub/deeper/b"));
    write(QStringLiteral("kept/target.txt"), "keep me");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("kept")), path(QStringLiteral("Gone/link"))));
    EXPECT_EQ(MainMod::DeleteEntireFolder(path(QStringLiteral("Gone")), false), 0);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Gone"))));
    EXPECT_EQ(testutil::readFile(path(QStringLiteral("kept/target.txt"))), QByteArray("keep me"));
    // A missing item: nothing to do.
    EXPECT_EQ(MainMod::DeleteEntireFolder(path(QStringLiteral("never")), false), 0);
    EXPECT_EQ(App::RemoveFileorFolder(path(QStringLiteral("never")), true), 0);
}

TEST_F(FileUtils, DeleteStopsOrGoesOnAtAFileThatCannotBeDeleted)
{
    for (bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "go on" : "stop");
        // The locked file keeps the tree from the first pass in place, so it is cleared before the
        // second one.
        QDir(path(QStringLiteral("Tree"))).removeRecursively();
        write(QStringLiteral("Tree/a-first"));
        write(QStringLiteral("Tree/b-locked"));
        write(QStringLiteral("Tree/c-last"));
        write(QStringLiteral("Tree/sub/d"));
        int rc = 0;
        {
            // Lives only in this inner block, so the lock's object is gone before the checks and
            // before the next pass clears the tree.
            Immutable locked(path(QStringLiteral("Tree/b-locked")));
            if (!locked.ok())
                HX_MISSING("chattr is not available here");
            rc = App::RemoveFileorFolder(path(QStringLiteral("Tree")), goOn);
        }
        // Going on does not hide the failure: the error of the locked file is returned in both
        // modes.
        EXPECT_EQ(rc, EPERM);
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Tree"))));
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Tree/b-locked"))));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Tree/a-first"))));
        // Entries go in name order: a-first is deleted before the failure in either mode, while
        // c-last and sub/d survive only when the delete stops at b-locked.
        EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("Tree/c-last"))), !goOn);
        EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("Tree/sub/d"))), !goOn);
    }
}

TEST_F(FileUtils, Extension)
{
    struct Case {
        const char *name;
        const char *extension;
    };
    // Only the last dot of the last path part counts: "folder.d/plain" gives "plain", not
    // "d/plain". A name without a dot is returned whole, and a trailing dot gives an empty
    // extension.
    for (const Case &c : {Case{"report.csv", "csv"}, Case{"archive.tar.gz", "gz"}, Case{"README", "README"},
                          Case{"ends.", ""}, Case{"folder.d/plain", "plain"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainMod::extension(QString::fromLatin1(c.name)), QString::fromLatin1(c.extension));
    }
}

TEST_F(FileUtils, RenamesWithAnotherExtension)
{
    struct Case {
        const char *from;
        const char *extension;
        const char *to;
    };
    // Only the last extension is replaced. An empty one takes the dot away too, and a name without
    // any gets one appended. The sources differ in name because all cases share one folder.
    for (const Case &c : {Case{"archive.tar.gz", "zip", "archive.tar.zip"}, Case{"archive2.tar.gz", "", "archive2.tar"},
                          Case{"README", "txt", "README.txt"}}) {
        SCOPED_TRACE(c.from);
        write(QString::fromLatin1(c.from));
        // With a second argument, extension() renames the file on disk and reports success,
        // instead of returning text.
        EXPECT_TRUE(MainMod::extension(path(QString::fromLatin1(c.from)), QString::fromLatin1(c.extension)));
        EXPECT_TRUE(QFileInfo::exists(path(QString::fromLatin1(c.to))));
        EXPECT_FALSE(QFileInfo::exists(path(QString::fromLatin1(c.from))));
    }
}

TEST_F(FileUtils, MakingAFolderThatExistsStillSetsTheSharedPermissions)
{
    const QString folder = path(QStringLiteral("HalvexPro"));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    MainMod::ShellMakeFolder2(folder, QString());
    // The leading 2 is the set-group-ID bit, which makes new entries inherit the folder's group;
    // 770 gives owner and group full access and others none. The folder started at 0755, so this
    // mode can only come from the call.
    EXPECT_EQ(statOf(folder, QStringLiteral("%a")), QStringLiteral("2770"));
    EXPECT_TRUE(MainMod::hasSharedPermissions(folder));
}
