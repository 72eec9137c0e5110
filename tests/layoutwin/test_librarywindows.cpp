// The layout library and import/export windows filled from the templates
// index: groups, a group's layouts and its folder, the search and its way
// back, opening a hit, and an import that refreshes the groups.
#include "state/runstate.h"
#include "state/enginestate.h"
#include "support/enginewindows.h"
#include "support/filechooser.h"
#include "layout/templates.h"
#include "layoutwin/librarywindows.h"
#include "support/testutil.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/editorlayout.h"

using namespace parselabels;

namespace {

// Each row's name, and "@" and its folder when a search put one there.
QStringList rows(kinds::Listbox *t)
{
    QStringList out;
    for (int i = 0; i < t->ListCount(); ++i)
        out << t->Cell(i, 0) + (t->Cell(i, 1).isEmpty() ? QString() : QLatin1Char('@') + t->Cell(i, 1));
    return out;
}

class LibraryWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        templates = support.file(QStringLiteral("LabelTemplates"));
        QDir t(templates);
        t.mkpath(QStringLiteral("Assets"));
        t.mkpath(QStringLiteral("Bins"));
        for (const char *f : {"Shelf", "Assets/Asset Tag", "Assets/Asset List", "Bins/Bin Label"})
            testutil::writeFile(t.filePath(QString::fromLatin1(f)),
                                "<Label|T=0|L=0|A=1|D=1|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Header>\r</Header>\r");
        // A library the layout list brings up acts for the test's layout,
        // opening in place.
        static struct : parselabels::LibraryEditor {
            parselabels::OpenLayout &layout() override { return testutil::editorLayout(); }
            layoutwin::LayoutOpens &opens() override { return layoutwin::inPlaceOpens(); }
        } editor;
        linkLibraryWindows(editor);
        init::loadTemplatesArray(parselabels::libraryWindowLists());
    }
    void TearDown() override
    {
        if (openLabel::isOpen())
            delete openLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
        if (impexpLabels::isOpen())
            delete impexpLabels::instance();
    }
    testutil::SupportFolder support;
    testutil::EngineWindows windows;
    ui::ScopedRecordingUi rec;
    QString templates;
};

} // namespace

TEST_F(LibraryWindows, GroupsLayoutsSearchAndOpen)
{
    openLabel *w = openLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(", ").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Open Label"));
    EXPECT_EQ(rows(w->groupsLst()), (QStringList{"Main", "Assets", "Bins"}));
    EXPECT_EQ(rows(w->layoutLst()), QStringList{"Shelf"});
    EXPECT_EQ(lpath2(), QDir(templates).absolutePath() + QLatin1Char('/'));

    w->groupsLst()->setListIndex(1);
    EXPECT_EQ(labelfolder(), QStringLiteral("Assets"));
    EXPECT_EQ(init::layoutindex, 1);
    EXPECT_EQ(rows(w->layoutLst()), (QStringList{"Asset List", "Asset Tag"}));
    EXPECT_EQ(lpath2(), QDir(templates).absolutePath() + QStringLiteral("/Assets/"));

    // A search in Main reaches every group; emptying the field brings the
    // group's list back.
    w->groupsLst()->setListIndex(0);
    w->labelsearch()->setText(QStringLiteral("bin"));
    w->runSearch();
    EXPECT_TRUE(w->hasSearched);
    EXPECT_EQ(rows(w->layoutLst()), (QStringList{"Bins@LabelTemplates", "Bin Label@Bins"}));
    w->layoutLst()->setListIndex(1);
    w->openBtn_Action();
    EXPECT_EQ(labelfolder(), QStringLiteral("Bins"));
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, QDir(templates).filePath(QStringLiteral("Bins/Bin Label")));
    EXPECT_EQ(testutil::editorDocument().header().size(), 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(openLabel::isOpen());

    w = openLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    w->labelsearch()->setText(QStringLiteral("x"));
    w->runSearch();
    w->labelsearch()->clear();
    EXPECT_FALSE(w->hasSearched);
    EXPECT_EQ(rows(w->layoutLst()), QStringList{"Shelf"});
}

TEST_F(LibraryWindows, ImportRefreshesTheGroupsAndNewLayoutsAreListed)
{
    QTemporaryDir outside;
    const QString file = outside.filePath(QStringLiteral("New Tag.lbl"));
    testutil::writeFile(file, "<Label=|T=0|>\r");
    openLabel::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());
    impexpLabels *w = impexpLabels::instance();
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(", ").toStdString();
    EXPECT_EQ(rows(w->groupsLst()), (QStringList{"Main", "Assets", "Bins"}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(openLabel::isOpen()); // the import/export list closes the library
    {
        // The import's file chooser, answered with the file.
        testutil::ChooserAnswers chooser(file);
        w->import(0);
        EXPECT_EQ(chooser.titles, QStringList{QStringLiteral("Select a Label file")});
    }
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("The label(s) have been imported into the software")});
    EXPECT_EQ(rows(w->layoutLst()), (QStringList{"New Tag", "Shelf"}));

    // A layout recorded in the current group shows in the library's list.
    labelfolder() = QStringLiteral("Bins");
    init::insertintemplatesarray(QStringLiteral("Another"), 0, parselabels::libraryWindowLists());
    EXPECT_EQ(layoutNames(QStringLiteral("Bins")), (QStringList{"Another", "Bin Label"}));
    EXPECT_TRUE(openLabel::isOpen());
}
