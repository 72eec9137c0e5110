// The templates index by group, its inserts and deletes, the group and
// layout lists, and the layout search below a group's folder.
#include "state/runstate.h"
#include "layout/templates.h"
#include "layoutfixture.h"

#include <QElapsedTimer>

using namespace parselabels;

namespace {

// Makes the parent folders first, so a test can name a file in a group that does not exist yet and
// get the group with it.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    testutil::writeFile(path, "<Label|>\r");
}

} // namespace

TEST_F(LayoutTest, IndexByGroup)
{
    QDir t(templates);
    touch(t.filePath(".x"));
    // The folder Templates exists on disk but is not expected as a group, while Assets, which
    // holds no layout, is.
    t.mkpath(QStringLiteral("Templates"));
    t.mkpath(QStringLiteral("Assets"));
    touch(t.filePath(QStringLiteral("Shelf")));
    t.mkpath(QStringLiteral("Bins"));
    touch(t.filePath(QStringLiteral("Bins/.hidden")));
    touch(t.filePath(QStringLiteral("Bins/B1")));
    touch(t.filePath(QStringLiteral("Bins/B2")));
    init::loadTemplatesArray(windows);
    EXPECT_EQ(groupNames(), (QStringList{"Main", "Assets", "Bins"}));
    // The group is found whatever the case of its name: "main" gives the row of Main.
    EXPECT_EQ(layoutNames(QStringLiteral("main")), QStringList{"Shelf"});
    // A row holds the group's name, one more slot, then its layouts, so the first layout stands at
    // index 2. Main is row 0, which puts Bins at row 2.
    EXPECT_EQ(init::labelTemplatesArray[2], (QStringList{"Bins", "", "B1", "B2"}));
    EXPECT_TRUE(layoutNames(QString()).isEmpty());

    int refreshed = 0;
    windows.listChanged = [&](bool) { ++refreshed; };
    init::insertingroupsarray(QStringLiteral("Racks"));
    EXPECT_EQ(groupNames(), (QStringList{"Main", "Assets", "Bins", "Racks"}));
    EXPECT_EQ(layoutNames(QStringLiteral("Bins")), (QStringList{"B1", "B2"}));
    labelfolder().clear();
    init::insertintemplatesarray(QStringLiteral("Alpha"), 0, windows);
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), (QStringList{"Alpha", "Shelf"}));
    init::deleteintemplatesarray(QStringLiteral("shelf"), 1, 0, windows);
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), QStringList{"Alpha"});
    // Three edits but two refreshes: insertingroupsarray is not handed windows, the other two
    // calls are.
    EXPECT_EQ(refreshed, 2);
}

TEST_F(LayoutTest, IndexStopsAtItsCapacity)
{
    QDir t(templates);
    // The padded numbers keep name order equal to number order, so G0000 comes first and gets row
    // 1, right after Main.
    for (int g = 0; g < 1005; ++g)
        t.mkdir(QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0')));
    for (int f = 0; f < 1005; ++f)
        touch(t.filePath(QStringLiteral("G0000/L%1").arg(f, 4, 10, QLatin1Char('0'))));
    QElapsedTimer timer;
    timer.start();
    init::loadTemplatesArray(windows);
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(init::labelTemplatesArray.size(), 1001);
    // The limit counts the whole row: less the name and the slot after it, 999 of the 1005 layouts
    // are kept.
    EXPECT_EQ(init::labelTemplatesArray[1].size(), 1001);
    // On a full index the insert is dropped and no row is pushed out.
    init::insertingroupsarray(QStringLiteral("One More"));
    EXPECT_EQ(init::labelTemplatesArray.size(), 1001);
}

TEST_F(LayoutTest, SearchBelowTheGroupFolder)
{
    QDir t(templates);
    touch(t.filePath(QStringLiteral("abc")));
    touch(t.filePath(QStringLiteral("Shelf/Tag Label")));
    touch(t.filePath(QStringLiteral("Templates/Labels.tmp")));
    touch(t.filePath(QStringLiteral(".hidden abc")));
    labelfolder() = QStringLiteral("Main");

    // Flattens hits to "name@folder". No result and an empty list both come out empty here, so the
    // checks that tell them apart use has_value.
    auto names = [](const std::optional<QList<QPair<QString, QString>>> &hits) {
        QStringList out;
        if (hits)
            for (const auto &h : *hits)
                out << h.first + QLatin1Char('@') + h.second;
        return out;
    };
    // The text is a pattern, its dot standing for the b. The hidden file matches too but is not
    // listed.
    EXPECT_EQ(names(findlabels(QStringLiteral("a.c"))), QStringList{"abc@LabelTemplates"});
    EXPECT_EQ(names(findlabels(QStringLiteral("TAG"))), QStringList{"Tag Label@Shelf"});
    // The match covers the path below the start folder, not just the name: Tag Label is hit
    // through its folder.
    EXPECT_EQ(names(findlabels(QStringLiteral("shelf"))), (QStringList{"Shelf@LabelTemplates", "Tag Label@Shelf"}));
    EXPECT_FALSE(findlabels(QStringLiteral("[")).has_value());
    EXPECT_FALSE(findlabels(QStringLiteral("nothing here")).has_value());
    // Only skipped names hit: the list empties.
    ASSERT_TRUE(findlabels(QStringLiteral("labels.tmp")).has_value());
    EXPECT_TRUE(findlabels(QStringLiteral("labels.tmp"))->isEmpty());
    // Shell characters are only matched.
    const QString marker = support.file(QStringLiteral("x"));
    // Were the text passed to a shell, one of the quoted forms would create the marker file.
    findlabels(QStringLiteral("$(touch ") + marker + QStringLiteral(")`touch ") + marker + QStringLiteral("`'\""));
    EXPECT_FALSE(QFile::exists(marker));

    // A folder's names come in QDir's name order (case and accents by code),
    // and a link to a folder is listed but not followed.
    for (const char *n : {"b", "B", "\xc3\x89t\xc3\xa9", "a"})
        touch(t.filePath(QStringLiteral("Order/") + QString::fromUtf8(n)));
    ASSERT_TRUE(QFile::link(t.filePath(QStringLiteral("Shelf")), t.filePath(QStringLiteral("Order/Link"))));
    const QString accented = QString::fromUtf8("\xc3\x89t\xc3\xa9@Order");
    // By code, capitals precede small letters and the accented capital comes last. The slash keeps
    // the folder Order itself out of the hits.
    EXPECT_EQ(names(findlabels(QStringLiteral("order/"))),
              (QStringList{"B@Order", "Link@Order", "a@Order", "b@Order", accented}));
    // Had the link been followed, Tag Label would appear a second time under Order/Link.
    EXPECT_EQ(names(findlabels(QStringLiteral("TAG"))), QStringList{"Tag Label@Shelf"});
    EXPECT_EQ(names(findlabels(QString::fromUtf8("\xc3\xa9t\xc3\xa9"))), QStringList{accented});

    labelfolder() = QStringLiteral("Shelf");
    // An empty pattern matches every name, so this shows that the search starts inside the chosen
    // group.
    EXPECT_EQ(names(findlabels(QString())), QStringList{"Tag Label@Shelf"});
    labelfolder() = QStringLiteral("Gone");
    EXPECT_FALSE(findlabels(QString()).has_value());
}
