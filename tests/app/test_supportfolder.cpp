// The support folder: found in the user's data folder, made and filled from
// the bundled copy, given the shared permissions, repaired, and the
// privileged helper that does the same with administrator rights.
#include "appfixture.h"

#include "app/fileutils.h"
#include "platform/privileged.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace apptest;

namespace {

// Gives an empty string when the machine has no such group. getgrnam() returns static storage that
// a later call may overwrite, so the name is copied into the QString at once.
QString usersGroup()
{
    const group *g = getgrnam("users");
    return g ? QString::fromLatin1(g->gr_name) : QString();
}

// What every item should read: folders 2770, files 660, the users' group.
// Links are left as they are.
void expectShared(const QString &folder)
{
    // ASSERT in a helper leaves only the helper, not the calling test, so without the group the
    // checks below are skipped and the test goes on, marked as failed.
    const QString group = usersGroup();
    ASSERT_FALSE(group.isEmpty());
    EXPECT_EQ(statOf(folder), QStringLiteral("2770 ") + group);
    for (const QString &item : treeOf(folder)) {
        const QString path = folder + QLatin1Char('/') + item;
        // This has to come before isDir(), which follows links: a link to a file would otherwise
        // be held to the file mode.
        if (QFileInfo(path).isSymLink())
            continue;
        // The leading 2 is the setgid bit, which makes new items inherit the folder's group.
        // Folders also need the execute bit to be entered; files get only read and write.
        const QString expected = QFileInfo(path).isDir() ? QStringLiteral("2770 ") : QStringLiteral("660 ");
        EXPECT_EQ(statOf(path), expected + group) << item.toStdString();
    }
}

} // namespace

class SupportFolder : public AppTest {
protected:
    // Installs the real locator and then reads the location, which sets off the search. Returns
    // the folder's path, or an empty string when no folder could be had; App::supportProblem()
    // then holds the reason.
    QString locate()
    {
        App::setSupportLocator(App::supportFolderLocator());
        return App::supportLoc();
    }
};

TEST_F(SupportFolder, FreshMachineGetsTheBundledCopyWithSharedPermissions)
{
    ASSERT_FALSE(QFileInfo::exists(dataHome())) << "not even the user's data folder exists yet";
    EXPECT_EQ(App::bundleresources(), bundleSupport());

    EXPECT_EQ(locate(), supportPath());

    const QStringList bundled = treeOf(bundleSupport());
    // Two empty listings would compare equal and the loop would check nothing, so the bundle must
    // hold something first.
    ASSERT_FALSE(bundled.isEmpty());
    EXPECT_EQ(treeOf(supportPath()), bundled);
    for (const QString &item : bundled) {
        const QString path = bundleSupport() + QLatin1Char('/') + item;
        // Folders have no content to compare; the listings above already cover them.
        if (QFileInfo(path).isFile())
            EXPECT_EQ(testutil::readFile(support(item)), testutil::readFile(path)) << item.toStdString();
    }
    expectShared(supportPath());
}

TEST_F(SupportFolder, EmptyFolderIsFilledAgain)
{
    QDir().mkpath(supportPath());
    EXPECT_EQ(locate(), supportPath());
    EXPECT_EQ(treeOf(supportPath()), treeOf(bundleSupport()));
}

TEST_F(SupportFolder, HalfFilledFolderGetsWhatItLacksAndKeepsWhatItHas)
{
    QDir().mkpath(support(QStringLiteral("Preferences")));
    ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("Preferences/HXEPrefs.prf")), "<!!!mine!!!>kept"));
    QDir().mkpath(support(QStringLiteral("help")));
    ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("help/index.html")), "my own page"));

    EXPECT_EQ(locate(), supportPath());

    EXPECT_EQ(testutil::readFile(support(QStringLiteral("Preferences/HXEPrefs.prf"))), QByteArray("<!!!mine!!!>kept"));
    EXPECT_EQ(testutil::readFile(support(QStringLiteral("help/index.html"))), QByteArray("my own page"));
    // None of these four existed beforehand, so they show that the gaps are filled even though the
    // support folder was already there.
    for (const char *sub : {"Personalities", "LabelTemplates", "Images", "Backups"})
        EXPECT_TRUE(QFileInfo(support(QString::fromLatin1(sub))).isDir()) << sub;
    // A file three folders down shows that the filling goes through the whole depth, not just the
    // top level.
    EXPECT_TRUE(QFileInfo::exists(support(QStringLiteral("Personalities/Default/English/datanames.fil"))));
    expectShared(supportPath());
}

TEST_F(SupportFolder, WrongPermissionsAreRepaired)
{
    // Starts from a folder that is already right, so the modes changed below are all there is to
    // repair.
    ASSERT_EQ(locate(), supportPath());
    // Someone opened the folder to everybody, and shut a file and a folder.
    ::chmod(QFile::encodeName(supportPath()).constData(), 0777);
    ::chmod(QFile::encodeName(support(QStringLiteral("help/index.html"))).constData(), 0);
    ::chmod(QFile::encodeName(support(QStringLiteral("Images"))).constData(), 0);
    // Empties the remembered location, so the path checked next has to come from a new search and
    // not from the first one.
    App::setSupportLoc(QString());

    EXPECT_EQ(locate(), supportPath());
    expectShared(supportPath());
}

TEST_F(SupportFolder, UnreadableFolderIsRepaired)
{
    ASSERT_EQ(locate(), supportPath());
    ::chmod(QFile::encodeName(supportPath()).constData(), 0);
    App::setSupportLoc(QString());
    EXPECT_EQ(locate(), supportPath());
    expectShared(supportPath());
}

TEST_F(SupportFolder, LinksInsideAreLeftAloneAndNotFollowed)
{
    ASSERT_EQ(locate(), supportPath());
    // The target lies outside the support folder, so a repair has no business changing it.
    const QString outside = home.filePath(QStringLiteral("outside.txt"));
    ASSERT_TRUE(testutil::writeFile(outside, "not ours"));
    ::chmod(QFile::encodeName(outside).constData(), 0644);
    ASSERT_TRUE(QFile::link(outside, support(QStringLiteral("link-out"))));
    ::chmod(QFile::encodeName(supportPath()).constData(), 0755);
    App::setSupportLoc(QString());

    EXPECT_EQ(locate(), supportPath());
    // The tests run as root, hence the owner and group. A repair that followed the link would have
    // left 660 and the users' group here.
    EXPECT_EQ(statOf(outside, QStringLiteral("%a %U %G")), QStringLiteral("644 root root"));
    // Shows that the repair did run, so the outside file was left alone during a real change from
    // 755 and not because nothing happened.
    EXPECT_EQ(statOf(supportPath(), QStringLiteral("%a")), QStringLiteral("2770"));
}

TEST_F(SupportFolder, AFileInItsPlaceIsReportedAndTheStartEnds)
{
    // Only the parent is made, which leaves the folder's own name free for a plain file.
    QDir().mkpath(dataHome());
    ASSERT_TRUE(testutil::writeFile(supportPath(), "a file, not a folder"));

    EXPECT_TRUE(locate().isEmpty());
    EXPECT_TRUE(App::supportProblem().contains(QStringLiteral("a file of the same name")));
    EXPECT_EQ(testutil::readFile(supportPath()), QByteArray("a file, not a folder")) << "the file is not touched";

    // Takes out the locator that locate() installed, so the open event does not start with it
    // already set.
    App::setSupportLocator(nullptr);
    runOpenEvent();
    // The start quits once with the support folder's own code, shows one message naming the path,
    // and gets no further than step 4.
    EXPECT_EQ(quitCodes, QList<int>{init::ExitSupportFolder});
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().contains(supportPath()));
    EXPECT_EQ(stepNumbers().last(), 4);
}

TEST_F(SupportFolder, MissingBundledCopyStillGivesAWorkingFolder)
{
    App::setBundleresources(home.filePath(QStringLiteral("no-such-bundle")));
    runOpenEvent();
    // A missing bundle does not end the start, unlike a file in the folder's place.
    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_EQ(App::supportLoc(), supportPath());
    // The parts that need a sub-folder make it.
    EXPECT_TRUE(QFileInfo(support(QStringLiteral("Preferences"))).isDir());
    EXPECT_TRUE(QFileInfo(support(QStringLiteral("LabelTemplates"))).isDir());
    EXPECT_EQ(statOf(supportPath(), QStringLiteral("%a")), QStringLiteral("2770"));
}

TEST_F(SupportFolder, VanishedFolderIsMadeAgainOnTheNextRead)
{
    ASSERT_EQ(locate(), supportPath());
    ASSERT_TRUE(QDir(supportPath()).removeRecursively());
    // The location was not emptied and locate() is not used here, so supportLoc() itself has to
    // notice that the folder has gone and fill a new one.
    EXPECT_EQ(App::supportLoc(), supportPath());
    EXPECT_EQ(treeOf(supportPath()), treeOf(bundleSupport()));
}

TEST_F(SupportFolder, EditionsHaveTheirOwnFolderAndBundledCopy)
{
    struct Case {
        const char *name;
        int tagora, tickets, schools;
        QString identifier, bundle;
    };
    // Folder and bundle vary independently: schools shares the HalvexPro folder with asset
    // tracking but has its own bundle, while ticketing has its own folder but shares the support
    // bundle.
    const QList<Case> cases = {
        {"asset tracking", 0, 0, 0, QStringLiteral("HalvexPro"), QStringLiteral("support")},
        {"schools", 0, 0, 1, QStringLiteral("HalvexPro"), QStringLiteral("supportSchools")},
        {"label", 1, 0, 0, QStringLiteral("Tagora"), QStringLiteral("supporttagora")},
        {"ticketing", 0, 1, 0, QStringLiteral("Stubwise"), QStringLiteral("support")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are global, so all three are written in every round; otherwise the label
        // edition's 1 would still be set when ticketing is checked.
        init::tagora = c.tagora;
        App::tickets = c.tickets;
        init::editionFlags.schools = c.schools;
        // An empty path makes bundleresources() work the folder out from the flags just set.
        App::setBundleresources(QString());
        EXPECT_EQ(App::supportIdentifier(), c.identifier);
        EXPECT_EQ(App::bundleresources(), bundleRoot() + QLatin1Char('/') + c.bundle);
    }
}

TEST_F(SupportFolder, LabelEditionTakesOverItsOlderFolder)
{
    init::tagora = 1;
    // With no bundle to copy from, what turns up in the new folder can only have come from the
    // older one.
    App::setBundleresources(home.filePath(QStringLiteral("no-bundle")));
    const QString older = dataHome() + QStringLiteral("/com.korvane.Tagora");
    QDir().mkpath(older + QStringLiteral("/LabelTemplates"));
    ASSERT_TRUE(testutil::writeFile(older + QStringLiteral("/LabelTemplates/Mine"), "<Label=1>"));

    EXPECT_EQ(locate(), dataHome() + QStringLiteral("/Tagora"));
    // The older folder is gone afterwards, so its content was moved and not merely copied.
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_EQ(testutil::readFile(dataHome() + QStringLiteral("/Tagora/LabelTemplates/Mine")), QByteArray("<Label=1>"));
}

TEST_F(SupportFolder, CheckPermissionsRepairsOrSaysSo)
{
    ASSERT_EQ(locate(), supportPath());
    ::chmod(QFile::encodeName(supportPath()).constData(), 0755);
    App::checkPermissions();
    EXPECT_EQ(statOf(supportPath(), QStringLiteral("%a")), QStringLiteral("2770"));
    EXPECT_TRUE(rec.ui.messages().isEmpty());

    // An item not even root may change: the repair fails and says so.
    ::chmod(QFile::encodeName(supportPath()).constData(), 0755);
    // Root is not held back by permission bits, but the immutable attribute stops even root. The
    // chmod above must come first, because it would fail once the folder is frozen.
    Immutable frozen(supportPath());
    if (!frozen.ok())
        HX_MISSING("chattr is not available here");
    App::checkPermissions();
    // The list was empty after the successful repair, so this single message belongs to the failed
    // one.
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Error setting support folder permissions.")});
}

// ---- Falling back to administrator rights ----

TEST_F(SupportFolder, WhatTheUserCannotChangeGoesToThePrivilegedHelper)
{
    ASSERT_EQ(locate(), supportPath());
    QList<QStringList> commands;
    // Records the command and reports success without running anything. It refers to the local
    // list, so it must be removed before the test ends, on the early way out as well.
    platform::privileged::setRunner([&](const QStringList &command) {
        commands << command;
        platform::privileged::Result r;
        r.started = true;
        r.exitCode = 0;
        return r;
    });
    const QString frozenFile = support(QStringLiteral("help/index.html"));
    ::chmod(QFile::encodeName(frozenFile).constData(), 0644);
    {
        Immutable frozen(frozenFile);
        if (!frozen.ok()) {
            platform::privileged::setRunner(nullptr);
            HX_MISSING("chattr is not available here");
        }
        // The file is at 644 and frozen, so the direct change to 660 fails and the helper is
        // called on. It is given the whole support folder, not the single file that failed.
        MainMod::ShellSetPerms(supportPath(), QStringLiteral("The permissions are incorrect."));
    }
    platform::privileged::setRunner(nullptr);

    // One fixed helper with an argument vector: no shell, no password. The
    // program runs as root here, so the helper is run without pkexec.
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.first(), (QStringList{platform::privileged::helperPath(), QStringLiteral("setperms"),
                                             supportPath()}));
    // Canonical paths are compared because the same program can be reached by different spellings
    // or through links.
    EXPECT_EQ(QFileInfo(commands.first().first()).canonicalFilePath(), QFileInfo(helperProgram()).canonicalFilePath());
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("The permissions are incorrect.")});
}

TEST_F(SupportFolder, ThePrivilegedCommandUsesPkexecWhenNotRoot)
{
    // As root the helper runs directly; the pkexec form is what any other
    // user gets. Either way the folder is one argument of its own.
    const QStringList cmd = platform::privileged::commandLine(QStringLiteral("mkdir"), QStringLiteral("/a b;c/HalvexPro"));
    ASSERT_FALSE(cmd.isEmpty());
    if (::geteuid() == 0) {
        EXPECT_EQ(cmd, (QStringList{platform::privileged::helperPath(), QStringLiteral("mkdir"),
                                    QStringLiteral("/a b;c/HalvexPro")}));
    } else {
        // Only the end is compared, since the directory that holds pkexec can differ between
        // systems. The rest of the vector is the same as for root.
        EXPECT_TRUE(cmd.first().endsWith(QLatin1String("/pkexec")));
        EXPECT_EQ(cmd.mid(1), (QStringList{platform::privileged::helperPath(), QStringLiteral("mkdir"),
                                           QStringLiteral("/a b;c/HalvexPro")}));
    }
}

// ---- The helper itself (run directly: the tests run as root) ----

class Helper : public AppTest {
protected:
    // Runs the real helper program and returns its exit code. Pass err to collect its error
    // output.
    int helper(const QStringList &args, QByteArray *err = nullptr)
    {
        return testutil::run(helperProgram(), args, nullptr, err);
    }
};

TEST_F(Helper, MakesTheFolderWithSharedPermissions)
{
    // The helper makes only the last folder of the path, so the parent has to be there.
    QDir().mkpath(dataHome());
    ASSERT_EQ(helper({QStringLiteral("mkdir"), supportPath()}), 0);
    EXPECT_EQ(statOf(supportPath()), QStringLiteral("2770 ") + usersGroup());
    // An existing folder is kept; its permissions are set again.
    ::chmod(QFile::encodeName(supportPath()).constData(), 0700);
    ASSERT_EQ(helper({QStringLiteral("mkdir"), supportPath()}), 0);
    EXPECT_EQ(statOf(supportPath()), QStringLiteral("2770 ") + usersGroup());
    // No intermediate folders.
    EXPECT_NE(helper({QStringLiteral("mkdir"), home.filePath(QStringLiteral("x/y/HalvexPro"))}), 0);
    // The refused call leaves nothing behind, not even the first missing folder.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("x"))));
}

TEST_F(Helper, SetsPermissionsOnTheWholeTree)
{
    // Nested folders and a file at 604 need changes in both directions: the group gains read and
    // write, others lose read.
    QDir().mkpath(support(QStringLiteral("a/b")));
    ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("a/b/file")), "x"));
    ::chmod(QFile::encodeName(support(QStringLiteral("a/b/file"))).constData(), 0604);
    ASSERT_EQ(helper({QStringLiteral("setperms"), supportPath()}), 0);
    expectShared(supportPath());
}

TEST_F(Helper, RefusesAnythingButASupportFolderPath)
{
    // This folder exists, so the helper refuses it for its path and not because it is missing.
    QDir().mkpath(home.filePath(QStringLiteral("Other")));
    struct Case {
        QStringList args;
        int code;
    };
    const QString real = supportPath();
    QDir().mkpath(real);
    // The helper answers 64 when the command has the wrong form: no arguments, no path, an unknown
    // verb or one argument too many. It answers 65 when the form is right but the path is not
    // accepted. The path must be absolute and plainly spelled: a double slash or a trailing slash
    // is refused even though it leads to the real folder.
    const QList<Case> cases = {
        {{}, 64},
        {{QStringLiteral("setperms")}, 64},
        {{QStringLiteral("chmod"), real}, 64},
        {{QStringLiteral("setperms"), real, QStringLiteral("extra")}, 64},
        {{QStringLiteral("setperms"), home.filePath(QStringLiteral("Other"))}, 65},
        {{QStringLiteral("setperms"), QStringLiteral("HalvexPro")}, 65},
        {{QStringLiteral("setperms"), dataHome() + QStringLiteral("/../data/HalvexPro")}, 65},
        {{QStringLiteral("setperms"), dataHome() + QStringLiteral("//HalvexPro")}, 65},
        {{QStringLiteral("setperms"), real + QLatin1Char('/')}, 65},
        {{QStringLiteral("setperms"), QStringLiteral("/etc")}, 65},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(helper(c.args), c.code);
    }
    // Still the mode it was created with; a change would have made it 2770.
    EXPECT_EQ(statOf(home.filePath(QStringLiteral("Other")), QStringLiteral("%a")), QStringLiteral("755"));
}

TEST_F(Helper, RefusesASupportFolderThatIsALink)
{
    const QString target = home.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(target);
    QDir().mkpath(dataHome());
    ASSERT_TRUE(QFile::link(target, supportPath()));
    QByteArray err;
    // The path itself is well formed, so the code is 1 and not 65: the refusal comes from what is
    // found on disk.
    EXPECT_EQ(helper({QStringLiteral("setperms"), supportPath()}, &err), 1);
    // The folder behind the link keeps its mode, so the link was not followed.
    EXPECT_EQ(statOf(target, QStringLiteral("%a")), QStringLiteral("755"));
}
