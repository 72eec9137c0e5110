// The layout library as a user drives it, in the main window the start-up
// opens: the "Reports/Labels" menu's rows open the library and the
// import/export window; rows are clicked, names typed into the prompts and
// the buttons clicked; what counts is what lands in the layouts folder and
// what the lists then show.
#include "appfixture.h"
#include "support/filechooser.h"

#include "app/App.h"
#include "app/menucommands.h"
#include "db/csvrecordset.h"
#include "state/enginestate.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "layoutwin/layoutprompts.h"
#include "layoutwin/librarywindows.h"
#include "layoutwin/newlayoutwizard.h"
#include "mainwindow/kinds.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/commondialogs.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"
#include "records/openlayout.h"
#include "pages/editor/editorpage.h"
#include "sidebar/printtimelist.h"
#include "sidebar/sidebarcontainer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <QTemporaryDir>
#include "layout/editing.h"
#include "uicommon/GridDisplayListbox.h"
#include "support/editorlayout.h"

using namespace apptest;
namespace pl = parselabels;

namespace {

const QByteArray kAssetTag = "<Label|T=0|L=0|A=1|D=1|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Title=Asset Tag>\r"
                             "<Header>\r</Header>\r<Text|X=1|Y=1|W=40|H=9|Data=\"Item\"|Font=Arial|Size=9|Style=|Align=>\r";
const QByteArray kVault = "<Label=Open Sesame|T=0|L=0|A=1|D=1|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Title=Vault>\r"
                          "<Header>\r</Header>\r";

QStringList rows(kinds::Listbox *list)
{
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        out << list->Cell(i, 0);
    return out;
}

// The text of the list's chosen row, empty with none chosen.
QString chosenRow(kinds::Listbox *list)
{
    const int row = list->listIndex();
    return row >= 0 ? list->Cell(row, 0) : QString();
}

// Every entry of a folder (files and folders), sorted.
QStringList entries(const QString &folder)
{
    QStringList out = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    out.sort();
    return out;
}

void click(QWidget *button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// A click on the list's row of that text.
void clickRow(kinds::Listbox *list, const QString &text)
{
    const int row = int(rows(list).indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString() << " in " << rows(list).join(", ").toStdString();
    list->scrollToItem(list->item(row, 0));
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Typed into the field, then Return; a letter beyond ASCII arrives as the
// text of its key, as a keyboard's layout sends it.
void typeAndReturn(QWidget *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    field->setFocus();
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(field, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QTest::keyClick(field, Qt::Key_Return);
}

// The window of that kind the user sees, none when none shows.
template <class W> W *shown()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<W *>(top); w && w->isVisible())
            return w;
    return nullptr;
}

bool enabled(QWidget *window, const char *button)
{
    auto *b = window->findChild<ButtonBox *>(QLatin1String(button));
    return b && b->isEnabled();
}

using testutil::ChooserAnswers;

// The layouts list's row dragged onto the groups list's row, as the mouse
// drops it there (no Alt: a move).
void dragOntoGroup(openLabel *library, int row, int groupRow)
{
    QMimeData *data = library->dragData(row);
    QWidget *viewport = library->groupsLst()->viewport();
    const QPoint at = library->groupsLst()->visualRect(library->groupsLst()->model()->index(groupRow, 0)).center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &dropped);
    delete data;
}

class Library : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        templates = support(QStringLiteral("LabelTemplates"));
        app::installMenuCommands();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        // The start-up's own layouts go: the lists hold this test's alone.
        ASSERT_TRUE(QDir(templates).removeRecursively());
        for (const char *group : {"Bins", "alpha", "Empty", "Popular Reports"})
            ASSERT_TRUE(QDir().mkpath(templates + QLatin1Char('/') + QLatin1String(group)));
        ASSERT_TRUE(testutil::writeFile(file("Asset Tag"), kAssetTag));
        ASSERT_TRUE(testutil::writeFile(file("Shelf"), kAssetTag));
        ASSERT_TRUE(testutil::writeFile(file("Vault"), kVault));
        ASSERT_TRUE(testutil::writeFile(file("Bins/Tray"), kAssetTag));
        ASSERT_TRUE(testutil::writeFile(file("Popular Reports/Stock Take"), kAssetTag));
        init::loadTemplatesArray(parselabels::libraryWindowLists());
        mainwin::instance().show();
        rec.ui.clear();
    }
    void TearDown() override
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<openLabel *>(top) || qobject_cast<impexpLabels *>(top) ||
                qobject_cast<LayoutPrompt *>(top))
                delete top;
        editorpage::pageEditor().editmode = false;
        wiring::uninstallAll();
        commondialogs::uninstall();
        AppTest::TearDown();
    }
    QString file(const char *name) const { return templates + QLatin1Char('/') + QLatin1String(name); }
    static mainwin::main &w() { return mainwin::instance(); }

    // A row of the toolbar's "Reports/Labels" menu.
    static void reportsLabels(const char *row)
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QLatin1String(row)));
        QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    // The report wizard from the label page's "Layout Options" ("Create or
    // Edit QuickReport/Label"), the first field added with ">>" and the
    // steps gone through to the title's page.
    static void reportWizardAtItsTitle()
    {
        reportsLabels("Show Report/Label Screen");
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Create or Edit QuickReport/Label")));
            click(w().Box4(0));
        }
        ASSERT_EQ(w().TabPanel1()->value(), 12);
        kinds::Listbox *fields = w().ListBox6();
        ASSERT_GT(fields->ListCount(), 1);
        clickRow(fields, fields->Cell(1, 0));
        click(w().Box4(28)); // ">>"
        for (int next : {10, 7, 4})
            click(w().BevelButton1(next));
        ASSERT_EQ(w().PagePanel1()->value(), 3);
    }
    static openLabel *openLibrary()
    {
        reportsLabels("Open Layouts");
        return shown<openLabel>();
    }
    static impexpLabels *openImportExport()
    {
        reportsLabels("Import/Export Layouts");
        return shown<impexpLabels>();
    }
    // Duplicate of the layout clicked in the library, the name typed into
    // the prompt and Return.
    static void duplicate(openLabel *library, const QString &layout, const QString &name)
    {
        clickRow(library->layoutLst(), layout);
        click(library->findChild<ButtonBox *>(QStringLiteral("dupeLayoutBtn")));
        nameDupe *prompt = shown<nameDupe>();
        ASSERT_NE(prompt, nullptr);
        typeAndReturn(prompt->nameTxt(), name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString templates;
};

const QString kOverwrite = QStringLiteral("A label or layout with this name already exists. Do you wish to overwrite the "
                                          "existing label/layout.");

// Yes to "Overwrite Existing Label/Layout?" leaves one file for the name and
// one row in the list, the name in the letter case just typed; the export
// to a folder holding the name in other letter case does the same there.
TEST_F(Library, AnOverwrittenNameIsOneFileAndOneRowInAnyLetterCase)
{
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "Shelf", "Vault"}));
    const struct {
        const char *typed;
        QStringList files;
    } cases[] = {
        {"Shelf", {"Asset Tag", "Shelf", "Vault"}},
        {"SHELF", {"Asset Tag", "SHELF", "Vault"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        duplicate(library, QStringLiteral("Asset Tag"), QLatin1String(c.typed));
        EXPECT_EQ(rec.ui.questions(), QStringList{kOverwrite});
        QStringList files = c.files;
        files << "Bins" << "Empty" << "Popular Reports" << "alpha";
        files.sort();
        EXPECT_EQ(entries(templates), files);
        EXPECT_EQ(testutil::readFile(templates + QLatin1Char('/') + QLatin1String(c.typed)),
                  QByteArray(kAssetTag).replace("<Title=Asset Tag>", "<Title=" + QByteArray(c.typed) + ">"));
        library = openLibrary();
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(rows(library->layoutLst()), c.files);
    }
    // The library as the user sees it after the second Duplicate and Yes.
    library->grab().save(testutil::env("HX_GTEST_RESULTS").isEmpty()
                             ? QDir::temp().filePath(QStringLiteral("library-after-duplicate.png"))
                             : testutil::env("HX_GTEST_RESULTS") + QStringLiteral("/library-after-duplicate.png"));
    library->closeWindow();
    settle();

    // The export: the chosen folder holds "asset tag.lbl"; Yes leaves the
    // exported "Asset Tag.lbl" alone there.
    QTemporaryDir outside;
    ASSERT_TRUE(testutil::writeFile(QDir(outside.path()).filePath(QStringLiteral("asset tag.lbl")), "older"));
    impexpLabels *porter = openImportExport();
    ASSERT_NE(porter, nullptr);
    clickRow(porter->layoutLst(), QStringLiteral("Asset Tag"));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    {
        ChooserAnswers chooser(outside.path());
        click(porter->findChild<ButtonBox *>(QStringLiteral("exportBtn")));
        EXPECT_EQ(chooser.titles, QStringList{"Export Label Layout"});
    }
    EXPECT_EQ(rec.ui.questions(), QStringList{kOverwrite});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    EXPECT_EQ(entries(outside.path()), QStringList{"Asset Tag.lbl"});
    EXPECT_EQ(testutil::readFile(QDir(outside.path()).filePath(QStringLiteral("Asset Tag.lbl"))), kAssetTag);
}

// A duplicate named as a group, in any letter case, is refused with a
// message that says why: nothing is asked, no file lands beside the
// group's folder, and the prompt stays for another name.
TEST_F(Library, ADuplicateNamedAsAGroupIsRefusedAndThePromptStays)
{
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    const QStringList before = entries(templates);
    for (const char *typed : {"Bins", "bins", "POPULAR REPORTS"}) {
        SCOPED_TRACE(typed);
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        if (!shown<nameDupe>()) {
            clickRow(library->layoutLst(), QStringLiteral("Asset Tag"));
            click(library->findChild<ButtonBox *>(QStringLiteral("dupeLayoutBtn")));
        }
        nameDupe *prompt = shown<nameDupe>();
        ASSERT_NE(prompt, nullptr);
        prompt->nameTxt()->selectAll();
        typeAndReturn(prompt->nameTxt(), QLatin1String(typed));
        settle();
        EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join(" | ").toStdString();
        ASSERT_EQ(rec.ui.messages().size(), 1);
        EXPECT_TRUE(rec.ui.messages().first().contains(QStringLiteral("group"))) << rec.ui.messages().first().toStdString();
        EXPECT_EQ(entries(templates), before);
        EXPECT_NE(shown<nameDupe>(), nullptr);
    }
    // Another name then makes the copy.
    shown<nameDupe>()->nameTxt()->selectAll();
    typeAndReturn(shown<nameDupe>()->nameTxt(), QStringLiteral("Bins copy"));
    settle();
    EXPECT_TRUE(QFileInfo(file("Bins copy")).isFile());
    EXPECT_TRUE(QFileInfo(file("Bins")).isDir());
}

// A duplicate's name stands in its title line as well: "|", "<" and ">"
// are refused there as the wizard and Paper Setup refuse them, with a
// message; no file is made and the prompt stays for another name.
TEST_F(Library, ADuplicateNameTheTitleLineCannotHoldIsRefused)
{
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    const QStringList before = entries(templates);
    clickRow(library->layoutLst(), QStringLiteral("Asset Tag"));
    click(library->findChild<ButtonBox *>(QStringLiteral("dupeLayoutBtn")));
    for (const char *typed : {"Tag|2", "Tag<2", "Tag>2"}) {
        SCOPED_TRACE(typed);
        nameDupe *prompt = shown<nameDupe>();
        ASSERT_NE(prompt, nullptr);
        rec.ui.clear();
        prompt->nameTxt()->selectAll();
        typeAndReturn(prompt->nameTxt(), QLatin1String(typed));
        settle();
        EXPECT_EQ(rec.ui.messages(), QStringList{"A layout name cannot hold \"|\", \"<\" or \">\". Please choose "
                                                 "another name for the duplicate."});
        EXPECT_EQ(entries(templates), before);
        EXPECT_NE(shown<nameDupe>(), nullptr);
    }
}

// Open, Duplicate, Delete and "Export Layout" are offered exactly while a
// layout row is chosen: not in an empty group, not after the last layout
// of a group is deleted, not after a search that chose nothing.
TEST_F(Library, TheLayoutCommandsAreOfferedOnlyWithALayoutChosen)
{
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    auto offered = [&] {
        return QList<bool>{enabled(library, "openBtn"), enabled(library, "dupeLayoutBtn"),
                           enabled(library, "delLayoutBtn")};
    };
    const QList<bool> all{true, true, true}, none{false, false, false};
    EXPECT_EQ(offered(), all);
    clickRow(library->groupsLst(), QStringLiteral("Empty"));
    EXPECT_TRUE(rows(library->layoutLst()).isEmpty());
    EXPECT_EQ(offered(), none);
    clickRow(library->groupsLst(), QStringLiteral("Bins"));
    EXPECT_EQ(offered(), all);
    clickRow(library->layoutLst(), QStringLiteral("Tray"));
    rec.ui.answers = {ui::Answer::Yes};
    click(library->findChild<ButtonBox *>(QStringLiteral("delLayoutBtn")));
    EXPECT_FALSE(QFileInfo::exists(file("Bins/Tray")));
    EXPECT_TRUE(rows(library->layoutLst()).isEmpty());
    EXPECT_EQ(offered(), none);

    clickRow(library->groupsLst(), QStringLiteral("Main"));
    EXPECT_EQ(offered(), all);
    typeAndReturn(library->labelsearch(), QStringLiteral("shel"));
    EXPECT_EQ(rows(library->layoutLst()), QStringList{"Shelf"});
    EXPECT_EQ(library->layoutLst()->listIndex(), -1);
    EXPECT_EQ(offered(), none);
    clickRow(library->layoutLst(), QStringLiteral("Shelf"));
    EXPECT_EQ(offered(), all);
    library->closeWindow();
    settle();

    impexpLabels *porter = openImportExport();
    ASSERT_NE(porter, nullptr);
    EXPECT_TRUE(enabled(porter, "exportBtn"));
    clickRow(porter->groupsLst(), QStringLiteral("Empty"));
    EXPECT_FALSE(enabled(porter, "exportBtn"));
    clickRow(porter->groupsLst(), QStringLiteral("Popular Reports"));
    EXPECT_TRUE(enabled(porter, "exportBtn"));
    clickRow(porter->groupsLst(), QStringLiteral("Bins"));
    EXPECT_FALSE(enabled(porter, "exportBtn"));
}

// A group may be named as the layouts folder itself ("LabelTemplates"), so
// a search hit's folder column reads the same for its layouts and Main's.
// Each hit still acts on its own file: Delete of the group's "Tag" takes
// that file and leaves Main's, and Open of Main's opens Main's.
TEST_F(Library, ASearchHitInAGroupNamedAsTheLayoutsFolderIsItsOwnFile)
{
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    click(library->findChild<ButtonBox *>(QStringLiteral("newGroupBtn")));
    typeAndReturn(library->groupNameTxt(), QStringLiteral("LabelTemplates"));
    ASSERT_TRUE(QFileInfo(file("LabelTemplates")).isDir()) << rec.ui.messages().join(", ").toStdString();
    const QByteArray mainTag = QByteArray(kAssetTag).replace("Asset Tag", "Tag");
    const QByteArray groupTag = QByteArray(mainTag).replace("W=40", "W=30");
    ASSERT_TRUE(testutil::writeFile(file("Tag"), mainTag));
    ASSERT_TRUE(testutil::writeFile(file("LabelTemplates/Tag"), groupTag));
    library->closeWindow();
    settle();
    init::loadTemplatesArray(parselabels::libraryWindowLists());

    library = openLibrary();
    ASSERT_NE(library, nullptr);
    clickRow(library->groupsLst(), QStringLiteral("Main"));
    typeAndReturn(library->labelsearch(), QStringLiteral("tag"));
    // In name order: the group's folder comes before Main's file "Tag".
    ASSERT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "Tag", "Tag"}));
    ASSERT_EQ(library->layoutLst()->Cell(1, 1), library->layoutLst()->Cell(2, 1));
    clickRow(library->layoutLst(), QStringLiteral("Tag"));
    ASSERT_EQ(library->layoutLst()->listIndex(), 1);
    rec.ui.answers = {ui::Answer::Yes};
    click(library->findChild<ButtonBox *>(QStringLiteral("delLayoutBtn")));
    EXPECT_FALSE(QFileInfo::exists(file("LabelTemplates/Tag"))) << rec.ui.messages().join(", ").toStdString();
    EXPECT_EQ(testutil::readFile(file("Tag")), mainTag);

    ASSERT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "Tag"}));
    clickRow(library->layoutLst(), QStringLiteral("Tag"));
    click(library->openBtn());
    settle();
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, QFileInfo(file("Tag")).absoluteFilePath());
}

// The library acts on the group it lists, whatever group the menus made
// current meanwhile: a protected layout deleted after a duplicate, then
// another deleted, each from the folder listed.
TEST_F(Library, EveryCommandActsOnTheGroupTheLibraryLists)
{
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    duplicate(library, QStringLiteral("Asset Tag"), QStringLiteral("Copy A"));
    ASSERT_TRUE(QFileInfo::exists(file("Copy A")));
    library = openLibrary(); // the menu made "Popular Reports" current
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "Copy A", "Shelf", "Vault"}));

    clickRow(library->layoutLst(), QStringLiteral("Vault"));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    click(library->findChild<ButtonBox *>(QStringLiteral("delLayoutBtn")));
    enterPassword *prompt = shown<enterPassword>();
    ASSERT_NE(prompt, nullptr);
    typeAndReturn(prompt->passTxt(), QStringLiteral("open sesame"));
    settle();
    EXPECT_FALSE(QFileInfo::exists(file("Vault")));
    EXPECT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "Copy A", "Shelf"}));

    clickRow(library->layoutLst(), QStringLiteral("Shelf"));
    rec.ui.answers = {ui::Answer::Yes};
    click(library->findChild<ButtonBox *>(QStringLiteral("delLayoutBtn")));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(file("Shelf")));
    EXPECT_TRUE(QFileInfo::exists(file("Popular Reports/Stock Take")));
    EXPECT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "Copy A"}));

    // A search runs in the group listed too.
    typeAndReturn(library->labelsearch(), QStringLiteral("copy"));
    EXPECT_EQ(rows(library->layoutLst()), QStringList{"Copy A"});
    clickRow(library->layoutLst(), QStringLiteral("Copy A"));
    click(library->openBtn());
    settle();
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, file("Copy A"));
}

// The groups keep one order, letter case aside, from the start-up on: a
// group added lands where a restart puts it. An import asks about a name
// the group holds in any letter case; Yes leaves the imported file alone.
TEST_F(Library, GroupsKeepOneOrderAndAnImportReplacesANameInAnyLetterCase)
{
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(rows(library->groupsLst()), (QStringList{"Main", "alpha", "Bins", "Empty", "Popular Reports"}));
    click(library->findChild<ButtonBox *>(QStringLiteral("newGroupBtn")));
    typeAndReturn(library->groupNameTxt(), QStringLiteral("Crates"));
    EXPECT_TRUE(QFileInfo(file("Crates")).isDir());
    const QStringList groups{"Main", "alpha", "Bins", "Crates", "Empty", "Popular Reports"};
    EXPECT_EQ(rows(library->groupsLst()), groups);
    library->closeWindow();
    settle();
    init::loadTemplatesArray(parselabels::libraryWindowLists()); // as the next start reads the folder
    EXPECT_EQ(pl::groupNames(), groups);

    QTemporaryDir outside;
    const QString imported = QDir(outside.path()).filePath(QStringLiteral("shelf.lbl"));
    ASSERT_TRUE(testutil::writeFile(imported, "<Label=|T=0|>\r"));
    impexpLabels *porter = openImportExport();
    ASSERT_NE(porter, nullptr);
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        SCOPED_TRACE(int(answer));
        rec.ui.clear();
        rec.ui.answers = {answer};
        {
            ChooserAnswers chooser(imported);
            click(porter->findChild<ButtonBox *>(QStringLiteral("importBtn")));
            EXPECT_EQ(chooser.titles, QStringList{"Select a Label file"});
        }
        EXPECT_EQ(rec.ui.questions(), QStringList{kOverwrite});
    }
    EXPECT_EQ(rec.ui.messages(), QStringList{"The label(s) have been imported into the software"});
    EXPECT_EQ(entries(templates), (QStringList{"Asset Tag", "Bins", "Crates", "Empty", "Popular Reports", "Vault",
                                               "alpha", "shelf"}));
    EXPECT_EQ(testutil::readFile(file("shelf")), QByteArray("<Label=|T=0|>\r"));
    EXPECT_EQ(rows(porter->layoutLst()), (QStringList{"Asset Tag", "shelf", "Vault"}));
}

// "Main" typed as a new group's name, in any letter case, is the layouts
// folder itself: no folder is made for it, so the next start lists no
// second "main" group showing Main's layouts; Main stays chosen.
TEST_F(Library, MainTypedAsANewGroupMakesNoSecondGroup)
{
    const QStringList groups{"Main", "alpha", "Bins", "Empty", "Popular Reports"};
    for (const char *typed : {"main", "MAIN"}) {
        SCOPED_TRACE(typed);
        openLabel *library = openLibrary();
        ASSERT_NE(library, nullptr);
        click(library->findChild<ButtonBox *>(QStringLiteral("newGroupBtn")));
        typeAndReturn(library->groupNameTxt(), QLatin1String(typed));
        EXPECT_EQ(rows(library->groupsLst()), groups);
        EXPECT_EQ(chosenRow(library->groupsLst()), QStringLiteral("Main"));
        library->closeWindow();
        settle();

        impexpLabels *porter = openImportExport();
        ASSERT_NE(porter, nullptr);
        clickRow(porter->groupsLst(), QStringLiteral("Bins"));
        typeAndReturn(porter->groupNameTxt(), QLatin1String(typed));
        EXPECT_EQ(rows(porter->groupsLst()), groups);
        EXPECT_EQ(chosenRow(porter->groupsLst()), QStringLiteral("Main"));
        EXPECT_EQ(rows(porter->layoutLst()), (QStringList{"Asset Tag", "Shelf", "Vault"}));
        porter->closeWindow();
        settle();
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    EXPECT_EQ(entries(templates), (QStringList{"Asset Tag", "Bins", "Empty", "Popular Reports", "Shelf", "Vault", "alpha"}));
    init::loadTemplatesArray(parselabels::libraryWindowLists()); // as the next start reads the folder
    EXPECT_EQ(pl::groupNames(), groups);
}

// An imported file named as a group, in any letter case, is not asked
// about and not imported: no file lands beside the group's folder, and
// the message names the file.
TEST_F(Library, AnImportedFileNamedAsAGroupIsNotImported)
{
    QTemporaryDir outside;
    const QString imported = QDir(outside.path()).filePath(QStringLiteral("bins.lbl"));
    ASSERT_TRUE(testutil::writeFile(imported, "<Label=|T=0|>\r"));
    const QStringList before = entries(templates);
    impexpLabels *porter = openImportExport();
    ASSERT_NE(porter, nullptr);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    {
        ChooserAnswers chooser(imported);
        click(porter->findChild<ButtonBox *>(QStringLiteral("importBtn")));
    }
    EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join(" | ").toStdString();
    EXPECT_EQ(rec.ui.messages(), QStringList{"These files could not be imported: bins.lbl"});
    EXPECT_EQ(entries(templates), before);
    EXPECT_EQ(rows(porter->layoutLst()), (QStringList{"Asset Tag", "Shelf", "Vault"}));
}

// A group whose folder went (removed outside the program while the window
// listed it) takes no import: the message says why, for a single file and
// for a folder alike, nothing lands anywhere, and the lists drop the group.
TEST_F(Library, AnImportIntoAGroupWhoseFolderWentSaysSo)
{
    QTemporaryDir outside;
    ASSERT_TRUE(testutil::writeFile(QDir(outside.path()).filePath(QStringLiteral("Crate.lbl")), kAssetTag));
    ASSERT_TRUE(testutil::writeFile(QDir(outside.path()).filePath(QStringLiteral("Pallet.lbl")), kVault));
    const struct {
        const char *button;
        QString chosen;
    } cases[] = {
        {"importBtn", QDir(outside.path()).filePath(QStringLiteral("Crate.lbl"))},
        {"importFolderBtn", outside.path()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(QDir().mkpath(file("Bins")));
        init::loadTemplatesArray(parselabels::libraryWindowLists());
        impexpLabels *porter = openImportExport();
        ASSERT_NE(porter, nullptr);
        clickRow(porter->groupsLst(), QStringLiteral("Bins"));
        ASSERT_TRUE(QDir(file("Bins")).removeRecursively());
        const QStringList before = entries(templates);
        rec.ui.clear();
        {
            ChooserAnswers chooser(c.chosen);
            click(porter->findChild<ButtonBox *>(QLatin1String(c.button)));
        }
        EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join(" | ").toStdString();
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{"The group \"Bins\" is no longer in the layouts folder: nothing was imported."});
        EXPECT_EQ(entries(templates), before);
        EXPECT_EQ(rows(porter->groupsLst()), (QStringList{"Main", "alpha", "Empty", "Popular Reports"}));
        EXPECT_EQ(chosenRow(porter->groupsLst()), QStringLiteral("Main"));
        porter->closeWindow();
        settle();
    }
}

// A group that cannot be written takes no file, and the message gives the
// system's reason beside the file's name, not the name alone.
TEST_F(Library, AnImportIntoAGroupThatCannotBeWrittenSaysWhy)
{
    QTemporaryDir outside;
    const QString imported = QDir(outside.path()).filePath(QStringLiteral("Crate.lbl"));
    ASSERT_TRUE(testutil::writeFile(imported, kAssetTag));
    impexpLabels *porter = openImportExport();
    ASSERT_NE(porter, nullptr);
    clickRow(porter->groupsLst(), QStringLiteral("Bins"));
    const QStringList before = entries(file("Bins"));
    rec.ui.clear();
    {
        Immutable locked(file("Bins"));
        ASSERT_TRUE(locked.ok());
        ChooserAnswers chooser(imported);
        click(porter->findChild<ButtonBox *>(QStringLiteral("importBtn")));
    }
    EXPECT_EQ(entries(file("Bins")), before);
    const QStringList said = rec.ui.messages();
    ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
    const QString head = QStringLiteral("These files could not be imported: Crate.lbl (");
    EXPECT_TRUE(said[0].startsWith(head) && said[0].endsWith(QLatin1Char(')')) && said[0].size() > head.size() + 3)
        << said[0].toStdString();
}

// Layouts exported are brought back by an import as they are: the export
// names the file with ".lbl", the one kind of file "Import Single Layout"
// offers (exported under its bare name it could not be chosen there), and
// the import takes the ".lbl" off again; a wizard layout's header is
// "<Label|", which the folder import once passed over while it said the
// layouts were imported. A folder with no layout in it says so.
TEST_F(Library, AFolderOfExportedLayoutsImportsBackAndAnEmptyOneSaysSo)
{
    QTemporaryDir outside;
    impexpLabels *porter = openImportExport();
    ASSERT_NE(porter, nullptr);
    clickRow(porter->layoutLst(), QStringLiteral("Asset Tag"));
    {
        ChooserAnswers chooser(outside.path());
        click(porter->findChild<ButtonBox *>(QStringLiteral("exportBtn")));
    }
    ASSERT_EQ(entries(outside.path()), QStringList{"Asset Tag.lbl"});

    // "Import Single Layout" offers the exported file and brings it back
    // under the layout's own name.
    clickRow(porter->groupsLst(), QStringLiteral("Bins"));
    rec.ui.clear();
    QStringList offered;
    {
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); d && offered.isEmpty())
                offered = d->nameFilters();
        });
        look.start(20);
        ChooserAnswers chooser(QDir(outside.path()).filePath(QStringLiteral("Asset Tag.lbl")));
        click(porter->findChild<ButtonBox *>(QStringLiteral("importBtn")));
    }
    ASSERT_EQ(offered, QStringList{"label (*.lbl)"});
    EXPECT_TRUE(QDir::match(QStringLiteral("*.lbl"), QStringLiteral("Asset Tag.lbl")));
    EXPECT_EQ(rec.ui.messages(), QStringList{"The label(s) have been imported into the software"});
    EXPECT_EQ(testutil::readFile(templates + QStringLiteral("/Bins/Asset Tag")), kAssetTag);
    ASSERT_TRUE(QFile::remove(templates + QStringLiteral("/Bins/Asset Tag")));

    clickRow(porter->groupsLst(), QStringLiteral("Bins"));
    rec.ui.clear();
    {
        ChooserAnswers chooser(outside.path());
        click(porter->findChild<ButtonBox *>(QStringLiteral("importFolderBtn")));
    }
    EXPECT_EQ(rec.ui.messages(), QStringList{"The label(s) have been imported into the software"});
    EXPECT_EQ(testutil::readFile(templates + QStringLiteral("/Bins/Asset Tag")), kAssetTag);

    QTemporaryDir empty;
    ASSERT_TRUE(testutil::writeFile(QDir(empty.path()).filePath(QStringLiteral("notes.txt")), "shopping list\r"));
    rec.ui.clear();
    {
        ChooserAnswers chooser(empty.path());
        click(porter->findChild<ButtonBox *>(QStringLiteral("importFolderBtn")));
    }
    EXPECT_EQ(rec.ui.messages(), QStringList{"No label layouts were found in the folder " + QDir(empty.path()).dirName()});
}

// A file that is no layout (empty, cut short, another kind of file) or a
// layout cut short is not imported, not even asked about over a layout of its name: the
// message names it, the group keeps what it had. A layout saved as UTF-16
// arrives as its text and opens with every character.
TEST_F(Library, AFileThatIsNoLayoutIsNotImportedAndAUtf16OneArrivesAsItsText)
{
    QTemporaryDir outside;
    const QString wideText = QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Title=Wide>\r"
                                            "<Header>\r</Header>\r<Text|X=1|Y=1|W=40|H=9|Data=\"\u00c9tiquette \u20ac\"|"
                                            "Font=Arial|Size=9|Style=|Align=>\r");
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : wideText)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    const struct {
        const char *file;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"Vault.lbl", QByteArray(), "These files could not be imported: Vault.lbl (not a label layout)"},
        {"Torn.lbl", "bel|T=0|L=0|A=1|D=1|W=50|H=", "These files could not be imported: Torn.lbl (not a label layout)"},
        // A layout cut short, named as one in the group.
        {"shelf.lbl", "<Label|T=0|L=0|A=1|D=1|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Title=Shelf>\r<Text|X=1|Y=",
         "These files could not be imported: shelf.lbl (incomplete or damaged)"},
        {"Wide.lbl", utf16, "The label(s) have been imported into the software"},
    };
    const QByteArray shelf = testutil::readFile(file("Shelf"));
    impexpLabels *porter = openImportExport();
    ASSERT_NE(porter, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString imported = QDir(outside.path()).filePath(QLatin1String(c.file));
        ASSERT_TRUE(testutil::writeFile(imported, c.bytes));
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        {
            ChooserAnswers chooser(imported);
            click(porter->findChild<ButtonBox *>(QStringLiteral("importBtn")));
        }
        EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join(" | ").toStdString();
        EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromUtf8(c.message)});
    }
    EXPECT_EQ(testutil::readFile(file("Vault")), kVault);
    EXPECT_FALSE(QFileInfo::exists(file("Torn")));
    EXPECT_EQ(testutil::readFile(file("Shelf")), shelf);
    EXPECT_EQ(testutil::readFile(file("Wide")), QByteArray("\xEF\xBB\xBF") + wideText.toUtf8());
    EXPECT_EQ(rows(porter->layoutLst()), (QStringList{"Asset Tag", "Shelf", "Vault", "Wide"}));
    porter->closeWindow();
    settle();

    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    clickRow(library->layoutLst(), QStringLiteral("Wide"));
    rec.ui.clear();
    click(library->openBtn());
    settle();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    const label::Document &doc = testutil::editorDocument();
    EXPECT_EQ(QFileInfo(doc.file.labellayoutname).fileName(), "Wide");
    EXPECT_TRUE(doc.items().join(QLatin1Char('\n')).contains(QStringLiteral("{\\u201}tiquette {\\u8364}"))) // "É", "€"
        << doc.items().join(QLatin1Char('\n')).toStdString();
}

// A file in the layouts folder that holds no layout header (an empty or
// cut file, a note left there) has no password to ask for: Yes deletes it,
// where the library once said it could not be read and kept it listed for
// good. A protected layout with blanks before its header, which the editor
// opens as protected, still asks for its own password.
TEST_F(Library, AFileWithoutAHeaderIsDeletedAndABlankBeforeAHeaderStillGuardsIt)
{
    ASSERT_TRUE(testutil::writeFile(file("Blank"), QByteArray()));
    ASSERT_TRUE(testutil::writeFile(file("Notes"), "shopping list\r"));
    ASSERT_TRUE(testutil::writeFile(file("Indented"), "\r\n  " + kVault));
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : QString::fromUtf8(kVault))
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    ASSERT_TRUE(testutil::writeFile(file("Wide"), utf16));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    for (const char *name : {"Blank", "Notes"}) {
        SCOPED_TRACE(name);
        clickRow(library->layoutLst(), QLatin1String(name));
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        click(library->findChild<ButtonBox *>(QStringLiteral("delLayoutBtn")));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
        EXPECT_EQ(shown<enterPassword>(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(file(name)));
        EXPECT_FALSE(rows(library->layoutLst()).contains(QLatin1String(name)));
    }

    clickRow(library->layoutLst(), QStringLiteral("Indented"));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    click(library->findChild<ButtonBox *>(QStringLiteral("delLayoutBtn")));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    enterPassword *prompt = shown<enterPassword>();
    ASSERT_NE(prompt, nullptr);
    typeAndReturn(prompt->passTxt(), QStringLiteral("guess"));
    EXPECT_TRUE(QFileInfo::exists(file("Indented")));
    EXPECT_EQ(prompt->passHelpLbl()->text(), QStringLiteral("Incorrect Password Please Try Again"));
    QTest::keyClick(prompt->passTxt(), Qt::Key_A, Qt::ControlModifier); // the wrong entry selected, typed over
    typeAndReturn(prompt->passTxt(), QStringLiteral("Open Sesame"));
    settle();
    EXPECT_FALSE(QFileInfo::exists(file("Indented")));
    EXPECT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "Shelf", "Vault", "Wide"}));

    // Saved as UTF-16, the header still holds the password: asked, and
    // Escape keeps the file.
    clickRow(library->layoutLst(), QStringLiteral("Wide"));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    click(library->findChild<ButtonBox *>(QStringLiteral("delLayoutBtn")));
    prompt = shown<enterPassword>();
    ASSERT_NE(prompt, nullptr);
    QTest::keyClick(prompt->passTxt(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(QFileInfo::exists(file("Wide")));
    EXPECT_TRUE(rows(library->layoutLst()).contains(QStringLiteral("Wide")));
}

// A protected layout goes only with its own password, which the library's
// Delete asks: a duplicate named as it, an import of its name and a layout
// dragged onto its group are refused with a message, nothing asked, the
// layout left as it was.
TEST_F(Library, AProtectedLayoutIsNotReplacedByADuplicateAnImportOrADrag)
{
    ASSERT_TRUE(testutil::writeFile(file("Bins/vault"), kAssetTag));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    const QString refused = QStringLiteral("The layout \"Vault\" is protected by a password and cannot be replaced. "
                                           "Delete it first, with its password, or choose another name.");
    QTemporaryDir outside;
    const QString imported = QDir(outside.path()).filePath(QStringLiteral("VAULT.lbl"));
    ASSERT_TRUE(testutil::writeFile(imported, kAssetTag));
    const struct {
        const char *route;
        std::function<void()> act;
        QString message;
    } cases[] = {
        {"duplicate",
         [&] {
             openLabel *library = openLibrary();
             ASSERT_NE(library, nullptr);
             clickRow(library->layoutLst(), QStringLiteral("Shelf"));
             click(library->findChild<ButtonBox *>(QStringLiteral("dupeLayoutBtn")));
             QPointer<nameDupe> prompt = shown<nameDupe>();
             ASSERT_NE(prompt, nullptr);
             typeAndReturn(prompt->nameTxt(), QStringLiteral("vault"));
             settle();
             EXPECT_EQ(shown<nameDupe>(), prompt.data()); // another name may be typed
             if (prompt)
                 QTest::keyClick(prompt->nameTxt(), Qt::Key_Escape);
             settle();
         },
         refused},
        {"import",
         [&] {
             impexpLabels *porter = openImportExport();
             ASSERT_NE(porter, nullptr);
             ChooserAnswers chooser(imported);
             click(porter->findChild<ButtonBox *>(QStringLiteral("importBtn")));
             porter->closeWindow();
             settle();
         },
         QStringLiteral("These files could not be imported: VAULT.lbl (the layout it would replace is protected by "
                        "a password)")},
        {"drag",
         [&] {
             openLabel *library = openLibrary();
             ASSERT_NE(library, nullptr);
             clickRow(library->groupsLst(), QStringLiteral("Bins"));
             const int row = int(rows(library->layoutLst()).indexOf(QStringLiteral("vault")));
             ASSERT_GE(row, 0);
             dragOntoGroup(library, row, 0);
             library->closeWindow();
             settle();
         },
         refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        rec.ui.clear();
        rec.ui.defaultAnswer = ui::Answer::Yes;
        c.act();
        EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join(" | ").toStdString();
        EXPECT_EQ(rec.ui.messages(), QStringList{c.message});
        EXPECT_EQ(testutil::readFile(file("Vault")), kVault);
        EXPECT_EQ(testutil::readFile(file("Bins/vault")), kAssetTag);
        EXPECT_EQ(entries(templates), (QStringList{"Asset Tag", "Bins", "Empty", "Popular Reports", "Shelf", "Vault",
                                                   "alpha"}));
    }
}

// No to a replace question stops a folder import: the layout copied
// before it is listed and named, the ones after it are not copied.
TEST_F(Library, AFolderImportStoppedByNoListsAndNamesWhatItCopied)
{
    QTemporaryDir outside;
    // "Shelf" is the layout asked about (the protected "Vault" is not
    // replaced at all, and not asked about).
    for (const char *name : {"Aisle.lbl", "Shelf.lbl", "Zone.lbl"})
        ASSERT_TRUE(testutil::writeFile(QDir(outside.path()).filePath(QLatin1String(name)), "<Label=|T=0|>\r"));
    impexpLabels *porter = openImportExport();
    ASSERT_NE(porter, nullptr);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    {
        ChooserAnswers chooser(outside.path());
        click(porter->findChild<ButtonBox *>(QStringLiteral("importFolderBtn")));
    }
    EXPECT_EQ(rec.ui.questions(), QStringList{kOverwrite});
    EXPECT_EQ(rec.ui.messages(), QStringList{"The import was stopped. These labels were imported before it: Aisle"});
    EXPECT_EQ(testutil::readFile(file("Aisle")), QByteArray("<Label=|T=0|>\r"));
    EXPECT_EQ(testutil::readFile(file("Shelf")), kAssetTag);
    EXPECT_FALSE(QFileInfo::exists(file("Zone")));
    EXPECT_EQ(rows(porter->layoutLst()), (QStringList{"Aisle", "Asset Tag", "Shelf", "Vault"}));
}

// A layout file from a Mac names "é" as "e" and a combining accent: it is
// the layout of that name all the same. The import asks before it
// replaces it; No leaves the one file as it was, Yes leaves one file, the
// imported one, and one row for the name.
TEST_F(Library, AnImportNamedWithDecomposedAccentsAsksBeforeItReplacesTheLayout)
{
    const QString composed = QStringLiteral("\u00c9tiquettes \u00e9t\u00e9");
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    ASSERT_NE(composed, decomposed);
    ASSERT_TRUE(testutil::writeFile(templates + QLatin1Char('/') + composed, kAssetTag));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    QTemporaryDir outside;
    const QString imported = QDir(outside.path()).filePath(decomposed + QStringLiteral(".lbl"));
    ASSERT_TRUE(testutil::writeFile(imported, kVault));
    impexpLabels *porter = openImportExport();
    ASSERT_NE(porter, nullptr);
    const struct {
        ui::Answer answer;
        QString left;
        QByteArray text;
    } cases[] = {
        {ui::Answer::No, composed, kAssetTag},
        {ui::Answer::Yes, decomposed, kVault},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        rec.ui.clear();
        rec.ui.answers = {c.answer};
        {
            ChooserAnswers chooser(imported);
            click(porter->findChild<ButtonBox *>(QStringLiteral("importBtn")));
        }
        EXPECT_EQ(rec.ui.questions(), QStringList{kOverwrite});
        QStringList accented;
        for (const QString &e : entries(templates))
            if (e.normalized(QString::NormalizationForm_C) == composed)
                accented << e;
        EXPECT_EQ(accented, QStringList{c.left});
        EXPECT_EQ(testutil::readFile(templates + QLatin1Char('/') + c.left), c.text);
    }
    int rowsOfTheName = 0;
    for (const QString &r : rows(porter->layoutLst()))
        rowsOfTheName += r.normalized(QString::NormalizationForm_C) == composed;
    EXPECT_EQ(rowsOfTheName, 1) << rows(porter->layoutLst()).join(", ").toStdString();
}

// The library kept hidden (after a Duplicate given up with Escape) shows
// a report the report wizard has just made when it is shown again, and its
// search, by Return or by the magnifier, finds it. Create leaves the wizard
// on its last step, as it was.
TEST_F(Library, AReportMadeInTheRunIsListedAtOnceAndFound)
{
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    clickRow(library->layoutLst(), QStringLiteral("Shelf"));
    click(library->findChild<ButtonBox *>(QStringLiteral("dupeLayoutBtn")));
    ASSERT_NE(shown<nameDupe>(), nullptr);
    QTest::keyClick(shown<nameDupe>()->nameTxt(), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(openLabel::isOpen());
    ASSERT_FALSE(library->isVisible());

    // The report wizard from the label page's "Layout Options".
    ASSERT_NO_FATAL_FAILURE(reportWizardAtItsTitle());
    ASSERT_EQ(w().ListBox7()->ListCount(), 1);
    w().reportedit(4)->setFocus();
    QTest::keyClicks(w().reportedit(4), QStringLiteral("Count Sheet"));
    rec.ui.clear();
    click(w().BevelButton1(2)); // "Create"
    EXPECT_TRUE(QFileInfo::exists(file("Count Sheet")));
    EXPECT_TRUE(rec.ui.events.isEmpty());
    EXPECT_EQ(w().PagePanel1()->value(), 3);
    EXPECT_EQ(w().reportedit(4)->text(), QStringLiteral("Count Sheet"));

    library = openLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "Count Sheet", "Shelf", "Vault"}));
    library->hide();

    // The same title in other letter case is the same report: asked about,
    // and Yes leaves one file and one row, as typed.
    w().reportedit(4)->selectAll();
    QTest::keyClicks(w().reportedit(4), QStringLiteral("COUNT SHEET"));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    click(w().BevelButton1(2));
    EXPECT_EQ(rec.ui.questions(), QStringList{"This report already exists\rAre you sure you wish to overwrite it"});
    EXPECT_TRUE(QFileInfo::exists(file("COUNT SHEET")));
    EXPECT_FALSE(QFileInfo::exists(file("Count Sheet")));
    library = openLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "COUNT SHEET", "Shelf", "Vault"}));
    typeAndReturn(library->labelsearch(), QStringLiteral("sheet"));
    EXPECT_EQ(rows(library->layoutLst()), QStringList{"COUNT SHEET"});
    library->labelsearch()->selectAll();
    QTest::keyClicks(library->labelsearch(), QStringLiteral("shelf"));
    EXPECT_EQ(rows(library->layoutLst()), QStringList{"COUNT SHEET"}); // typing alone does not search
    click(library->Canvas2());
    EXPECT_EQ(rows(library->layoutLst()), QStringList{"Shelf"});
}

// A report titled as a group, in any letter case, is refused with a
// message that names the group: nothing is asked, no file lands beside
// the group's folder and the library lists nothing new. A report titled as
// a layout protected by a password does not replace it either.
TEST_F(Library, AReportTitledAsAGroupIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(reportWizardAtItsTitle());
    const QStringList before = entries(templates);
    for (const char *title : {"Bins", "bins"}) {
        SCOPED_TRACE(title);
        w().reportedit(4)->setFocus();
        w().reportedit(4)->selectAll();
        QTest::keyClicks(w().reportedit(4), QLatin1String(title));
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        click(w().BevelButton1(2)); // "Create"
        EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join(" | ").toStdString();
        ASSERT_EQ(rec.ui.messages().size(), 1);
        EXPECT_TRUE(rec.ui.messages().first().contains(QStringLiteral("a group is named \"Bins\"")))
            << rec.ui.messages().first().toStdString();
        EXPECT_EQ(entries(templates), before);
        EXPECT_TRUE(QFileInfo(file("Bins")).isDir());
    }
    w().reportedit(4)->selectAll();
    QTest::keyClicks(w().reportedit(4), QStringLiteral("vault"));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    click(w().BevelButton1(2)); // "Create"
    EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join(" | ").toStdString();
    EXPECT_EQ(rec.ui.messages(), QStringList{"The layout \"Vault\" is protected by a password and cannot be replaced. "
                                             "Delete it first, with its password, or choose another name."});
    EXPECT_EQ(entries(templates), before);
    EXPECT_EQ(testutil::readFile(file("Vault")), kVault);
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "Shelf", "Vault"}));
}

// A search kept in the library's box lists its hits when the library's
// layouts are listed again (a layout added meanwhile, the window hidden and
// shown again).
TEST_F(Library, ASearchKeptInTheBoxStillFiltersWhenTheLibraryIsShownAgain)
{
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    typeAndReturn(library->labelsearch(), QStringLiteral("Tag"));
    ASSERT_EQ(rows(library->layoutLst()), QStringList{"Asset Tag"});
    duplicate(library, QStringLiteral("Asset Tag"), QStringLiteral("Tag Copy"));
    ASSERT_TRUE(QFileInfo::exists(file("Tag Copy")));
    library->hide();
    library = openLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->labelsearch()->text(), "Tag");
    EXPECT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "Tag Copy"}));
    // Emptied, the box lists the group's layouts again.
    library->labelsearch()->clear();
    EXPECT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "Shelf", "Tag Copy", "Vault"}));
}

// The import and export file windows open in the user's home folder,
// whatever folder the program runs in.
TEST_F(Library, TheImportAndExportWindowsOpenInTheHomeFolder)
{
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    impexpLabels *porter = openImportExport();
    ASSERT_NE(porter, nullptr);
    clickRow(porter->layoutLst(), QStringLiteral("Shelf"));
    for (const char *button : {"importBtn", "importFolderBtn", "exportBtn"}) {
        SCOPED_TRACE(button);
        QString shownIn;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                shownIn = d->directory().absolutePath();
                d->reject();
            }
        });
        answer.start(50);
        click(porter->findChild<ButtonBox *>(QLatin1String(button)));
        answer.stop();
        EXPECT_EQ(shownIn, QDir::homePath());
    }
    QDir::setCurrent(before);
}

// The open layout deleted from the library is no longer on screen as the
// open one: no name, no lines, no model; Print has nothing to print.
TEST_F(Library, TheOpenLayoutDeletedIsNoLongerTheOpenOne)
{
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    clickRow(library->layoutLst(), QStringLiteral("Shelf"));
    click(library->openBtn());
    settle();
    ASSERT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).fileName(), "Shelf");
    ASSERT_FALSE(w().StaticText22()->text().isEmpty());
    ASSERT_GT(testutil::editorDocument().itemCount(), 0);
    library = openLibrary();
    ASSERT_NE(library, nullptr);
    clickRow(library->layoutLst(), QStringLiteral("Shelf"));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    click(library->findChild<ButtonBox *>(QStringLiteral("delLayoutBtn")));
    EXPECT_FALSE(QFileInfo::exists(file("Shelf")));
    EXPECT_EQ(rows(library->layoutLst()), (QStringList{"Asset Tag", "Vault"}));
    EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty());
    EXPECT_EQ(testutil::editorDocument().itemCount(), 0);
    EXPECT_EQ(LabelManager::CurrentLabelLayout(testutil::editorDocument()), nullptr);
    EXPECT_TRUE(w().StaticText22()->text().isEmpty());
    EXPECT_FALSE(w().RoundRectangle13()->title.contains("Shelf"));
}

// The commands that let go of the open layout to offer others (Choose
// Layout, "Open Layouts", "New Report/Label") leave nothing of it on the
// label page once their window is closed or cancelled: the strip names no
// layout and the print-time fields list has none of its fields, as the page
// shows when it is entered with no layout open.
TEST_F(Library, ALayoutLetGoOfForTheLibraryOrTheWizardLeavesNothingOnThePage)
{
    ASSERT_TRUE(testutil::writeFile(file("Batch Tag"), QByteArray(kAssetTag).replace("PH=25|>", "PH=25|Batch^^^7|||>")));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    auto *sidebar = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
    ASSERT_NE(sidebar, nullptr);
    auto closeLibrary = [] {
        openLabel *library = shown<openLabel>();
        ASSERT_NE(library, nullptr);
        click(library->findChild<ButtonBox *>(QStringLiteral("closeBtn")));
        settle();
    };
    const struct {
        const char *route;
        std::function<void()> run;
    } routes[] = {
        {"Choose Layout",
         [&] {
             click(w().Box4(34));
             closeLibrary();
         }},
        {"Open Layouts",
         [&] {
             reportsLabels("Open Layouts");
             closeLibrary();
         }},
        {"New Report/Label",
         [&] {
             // The wizard waits for its user: its Cancel clicked as it shows.
             QTimer cancel;
             bool cancelled = false;
             QObject::connect(&cancel, &QTimer::timeout, [&] {
                 if (LabelCreateNew1 *wizard = LabelCreateNew1::current(); wizard && wizard->isVisible()) {
                     cancelled = true;
                     click(wizard->cancelBtn());
                 }
             });
             cancel.start(20);
             reportsLabels("New Report/Label");
             settle();
             EXPECT_TRUE(cancelled);
         }},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        openLabel *library = openLibrary();
        ASSERT_NE(library, nullptr);
        clickRow(library->layoutLst(), QStringLiteral("Batch Tag"));
        click(library->openBtn());
        settle();
        ASSERT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).fileName(), "Batch Tag");
        ASSERT_EQ(w().RoundRectangle13()->title, "Print Mode - Batch Tag");
        ASSERT_EQ(sidebar->customFldLst()->ListCount(), 1);
        ASSERT_EQ(sidebar->customFldLst()->Cell(0, 0), "Batch");
        rec.ui.clear();

        r.run();
        EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty());
        EXPECT_EQ(w().RoundRectangle13()->title, "Layout - Print");
        EXPECT_EQ(sidebar->customFldLst()->ListCount(), 0);
        EXPECT_TRUE(testutil::editorDocument().printFields.customFldLst.isEmpty());
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    }
}

// A layout the desktop hands over: the import and export window shows first,
// as a sheet over the main window, and the layout is imported into "Main",
// which it lists.
TEST_F(Library, ALayoutFromTheDesktopShowsTheImportWindowOverTheMainWindow)
{
    QTemporaryDir outside;
    const QString handed = outside.filePath(QStringLiteral("Handed Tag.lbl"));
    ASSERT_TRUE(testutil::writeFile(handed, kAssetTag));
    ASSERT_FALSE(impexpLabels::isOpen());
    App::Event_OpenDocument(handed);
    EXPECT_EQ(testutil::readFile(file("Handed Tag")), kAssetTag);
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("The label(s) have been imported into the software")});
    impexpLabels *porter = shown<impexpLabels>();
    ASSERT_NE(porter, nullptr);
    EXPECT_EQ(porter->parentWidget(), &w());
    EXPECT_TRUE(porter->isWindow());
    EXPECT_EQ(porter->windowModality(), Qt::WindowModal);
    EXPECT_EQ(rows(porter->groupsLst()).value(0), "Main");
    EXPECT_TRUE(rows(porter->layoutLst()).contains("Handed Tag")) << rows(porter->layoutLst()).join(", ").toStdString();

    // A second hand-over while it is open: the same window, still over the
    // main window.
    ASSERT_TRUE(testutil::writeFile(outside.filePath(QStringLiteral("Second.lbl")), kAssetTag));
    App::Event_OpenDocument(outside.filePath(QStringLiteral("Second.lbl")));
    EXPECT_EQ(impexpLabels::instance(), porter);
    EXPECT_EQ(porter->parentWidget(), &w());
    EXPECT_TRUE(rows(porter->layoutLst()).contains("Second"));
}

} // namespace

namespace {

// The open dialog of a CSV layout's data file, answered as a user does:
// Escape, or a path put into its name field and Open, in turn; the
// folder each showed is kept.
class CsvFileAnswers {
public:
    explicit CsvFileAnswers(QStringList answers) : m_answers(std::move(answers))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            folders << d->directory().absolutePath();
            const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (answer.isEmpty() || !name) {
                QTest::keyClick(d, Qt::Key_Escape);
                return;
            }
            name->setText(answer);
            QMetaObject::invokeMethod(d, "accept");
        });
        m_timer.start(50);
    }
    QStringList folders;

private:
    QStringList m_answers;
    QTimer m_timer;
};

const QByteArray kCsvLayout = "<Label|T=0|L=0|A=1|D=1|W=50|H=25||~|PW=50|PH=25|>\r<Vers=0>\r<Title=Parts>\r"
                              "<Headings=|>\r<Body=25>\r<Text|X=1|Y=1|W=40|H=9|Data=~CSV Column Item 1~|"
                              "Font=Arial|Size=9|Style=|Align=Left|>\r</Body>\r";

// A layout fed by a CSV file, opened from the label page's Choose Layout:
// its file is asked for once, whatever the answer. Cancelled, the layout
// is open without data; a file chosen is its data.
// A CSV layout opened with its file chosen, edited in Design (an element
// nudged) and left for Preview: saved or not, it goes on showing the rows of
// the file chosen, without asking for the file again; the edits given up
// are gone from the layout shown.
TEST_F(Library, LeavingAnEditedCsvLayoutKeepsItsFileWhetherSavedOrNot)
{
    const QByteArray layout = "<Label|T=0|L=0|A=1|D=1|W=50|H=25||~|PW=50|PH=25|>\r<Title=Parts>\r<Header>\r</Header>\r"
                              "#Layout descriptions start\r#Layout items come after this line\r"
                              "<Text|X=1|Y=1|W=40|H=9|Data=~CSV Column Item 1~|Font=Arial|Size=9|Style=|Align=Left|>\r"
                              "#Next Item\r<Footer=0>\r</Footer>\r";
    QTemporaryDir outside;
    const QString rows = QDir(outside.path()).filePath(QStringLiteral("parts.csv"));
    ASSERT_TRUE(testutil::writeFile(rows, "K1,C1,Missing\r\nK2,C2,Extra\r\n"));
    GridDisplayListbox *tabs = w().editPrevTabs();
    const auto clickTab = [tabs](int cell) {
        const QRect r = tabs->viewport()->rect();
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, QPoint(r.width() * (2 * cell + 1) / 4, r.height() / 2));
    };
    for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
        SCOPED_TRACE(answer == ui::Answer::Yes ? "saved" : "not saved");
        ASSERT_TRUE(testutil::writeFile(file("Parts"), layout));
        init::loadTemplatesArray(parselabels::libraryWindowLists());
        reportsLabels("Show Report/Label Screen");
        click(w().Box4(34)); // Choose Layout
        openLabel *library = shown<openLabel>();
        ASSERT_NE(library, nullptr);
        clickRow(library->layoutLst(), QStringLiteral("Parts"));
        {
            CsvFileAnswers answers({rows});
            click(library->openBtn());
            settle();
            ASSERT_EQ(answers.folders.size(), 1);
        }
        clickTab(0); // Design
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        ASSERT_EQ(pl::getclickeditem(editorpage::pageEditor(), testutil::editorDocument(),
                                     {lengths::Millimetres(10), lengths::Millimetres(5)})
                      .line,
                  3);
        w().canvas6()->setFocus();
        QTest::keyClick(w().canvas6(), Qt::Key_Right);
        ASSERT_FALSE(testutil::editorDocument().item(3).startsWith("<Text|X=1|"));

        // A file question shown now would be answered with Escape and counted.
        CsvFileAnswers again({});
        rec.ui.clear();
        rec.ui.answers = {answer};
        clickTab(1); // Preview
        settle();
        EXPECT_FALSE(editorpage::pageEditor().editmode);
        EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
        EXPECT_EQ(again.folders.size(), 0);
        const LabelManager::LayoutPtr model = LabelManager::CurrentLabelLayout(testutil::editorDocument());
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->dataSetCSV, nullptr);
        EXPECT_EQ(model->dataSetCSV->RecordCount(), 2);
        EXPECT_EQ(model->csvPath, QFileInfo(rows).absoluteFilePath());
        EXPECT_EQ(testutil::editorDocument().item(3).startsWith("<Text|X=1|"), answer == ui::Answer::No);
        EXPECT_EQ(testutil::readFile(file("Parts")).contains("<Text|X=1|"), answer == ui::Answer::No);
    }
}

TEST_F(Library, ACsvLayoutOpenedAsksForItsFileOnce)
{
    ASSERT_TRUE(testutil::writeFile(file("Parts"), kCsvLayout));
    ASSERT_TRUE(testutil::writeFile(file("MissingList"), kCsvLayout));
    QTemporaryDir outside;
    const QString rows = QDir(outside.path()).filePath(QStringLiteral("parts.csv"));
    ASSERT_TRUE(testutil::writeFile(rows, "K1,C1,Missing\r\nK2,C2,Extra\r\n"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    const struct {
        const char *layout;
        bool choose;
    } cases[] = {
        {"MissingList", false},
        {"Parts", false},
        {"Parts", true},
        {"MissingList", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + (c.choose ? " / chosen" : " / cancelled"));
        reportsLabels("Show Report/Label Screen");
        click(w().Box4(34)); // Choose Layout
        openLabel *library = shown<openLabel>();
        ASSERT_NE(library, nullptr);
        clickRow(library->layoutLst(), QLatin1String(c.layout));
        rec.ui.clear();
        // A dialog shown again would be answered with Escape and counted.
        CsvFileAnswers answers(c.choose ? QStringList{rows} : QStringList{});
        click(library->openBtn());
        settle();
        EXPECT_EQ(answers.folders.size(), 1);
        EXPECT_TRUE(rec.ui.messages().isEmpty());
        EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).fileName(), QLatin1String(c.layout));
        EXPECT_TRUE(w().RoundRectangle13()->title.endsWith(QLatin1String(c.layout)));
        const LabelManager::LayoutPtr model = LabelManager::CurrentLabelLayout(testutil::editorDocument());
        ASSERT_NE(model, nullptr);
        if (!c.choose) {
            EXPECT_EQ(model->dataSetCSV, nullptr);
            continue;
        }
        ASSERT_NE(model->dataSetCSV, nullptr);
        EXPECT_EQ(model->dataSetCSV->RecordCount(), 2);
        EXPECT_EQ(model->csvPath, QFileInfo(rows).absoluteFilePath());
    }
}

// The CSV layout opened again after its file was deleted asks for the file
// in the folder the deleted one lay in, not wherever the dialog would start.
TEST_F(Library, ACsvLayoutWhoseFileWentAsksWhereItWas)
{
    ASSERT_TRUE(testutil::writeFile(file("Parts"), kCsvLayout));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    QTemporaryDir outside;
    const QString rows = QDir(outside.path()).filePath(QStringLiteral("parts.csv"));
    ASSERT_TRUE(testutil::writeFile(rows, "K1,C1\r\n"));
    auto open = [this](const QStringList &answers) {
        reportsLabels("Show Report/Label Screen");
        click(w().Box4(34)); // Choose Layout
        openLabel *library = shown<openLabel>();
        EXPECT_NE(library, nullptr);
        if (!library)
            return QStringList();
        clickRow(library->layoutLst(), QStringLiteral("Parts"));
        CsvFileAnswers chooser(answers);
        click(library->openBtn());
        settle();
        return chooser.folders;
    };
    ASSERT_EQ(open({rows}).size(), 1);
    ASSERT_TRUE(QFile::remove(rows));
    rec.ui.clear();
    EXPECT_EQ(open({}), QStringList{QFileInfo(outside.path()).absoluteFilePath()});
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    const LabelManager::LayoutPtr model = LabelManager::CurrentLabelLayout(testutil::editorDocument());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->dataSetCSV, nullptr);
    // Its folder gone too, the dialog starts where it would.
    ASSERT_TRUE(outside.remove());
    const QStringList shown = open({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_NE(shown.first(), QFileInfo(outside.path()).absoluteFilePath());
}

// A CSV report of the "Popular Reports" group listed from the Items menu
// asks for its file once, and a cancel lists it without data.
TEST_F(Library, ACsvPopularReportListedAsksForItsFileOnce)
{
    ASSERT_TRUE(testutil::writeFile(file("Popular Reports/Parts"), kCsvLayout));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    const uicommon::MenuChooser inPopularReports = [](QMenu *menu, const QPoint &) -> QAction * {
        for (QAction *a : menu->actions())
            if (a->menu() && a->menu()->title() == QLatin1String("Popular Reports"))
                for (QAction *r : a->menu()->actions())
                    if (uicommon::menuRowText(r) == QLatin1String("Parts"))
                        return r;
        return nullptr;
    };
    CsvFileAnswers answers({});
    {
        uicommon::ScopedMenuChooser chooser(inPopularReports);
        click(w().Box2(2)); // Items
    }
    settle();
    EXPECT_EQ(answers.folders.size(), 1);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_EQ(w().TabPanel1()->value(), 3);
}

// The search finds a name whose accents are spelt as a letter and a
// combining mark (as a name copied from a Mac spells them), by the accented
// letter typed in either letter case; Open takes the file as it is spelt.
TEST_F(Library, TheSearchFindsANameWithItsAccentsInEitherForm)
{
    const QString decomposed = QStringLiteral("Cafe\u0301 Menu");
    ASSERT_TRUE(testutil::writeFile(templates + QLatin1Char('/') + decomposed, kAssetTag));
    ASSERT_TRUE(testutil::writeFile(templates + QStringLiteral("/Bins/Caf\u00e9 Stock"), kAssetTag));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    for (const char *typed : {"CAF\u00C9", "caf\u00E9 ", "e\u0301 m"}) {
        SCOPED_TRACE(typed);
        library->labelsearch()->selectAll();
        typeAndReturn(library->labelsearch(), QString::fromUtf8(typed));
        EXPECT_EQ(rows(library->layoutLst()), QString::fromUtf8(typed).startsWith(QLatin1Char('e'))
                                                  ? QStringList{decomposed}
                                                  : (QStringList{"Caf\u00e9 Stock", decomposed}));
    }
    clickRow(library->layoutLst(), decomposed);
    click(library->findChild<ButtonBox *>(QStringLiteral("openBtn")));
    EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).fileName(), decomposed);
}

// A layout handed over by the desktop in place of the one open on the label
// page: as from the menu, the page lets go of the open layout first (edits
// asked about before anything is replaced), so what the page holds is never
// the layout the import has just replaced, and no later save of it writes
// over the layout imported.
TEST_F(Library, ALayoutFromTheDesktopOverTheOpenOneLeavesNoStaleCopyOnThePage)
{
    QTemporaryDir outside;
    const QString handed = outside.filePath(QStringLiteral("Shelf.lbl"));
    const QByteArray changed = QByteArray(kAssetTag).replace("\"Item\"", "\"Changed\"");
    ASSERT_TRUE(testutil::writeFile(handed, changed));
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "edit mode, a change made" : "print mode");
        ASSERT_TRUE(testutil::writeFile(file("Shelf"), kAssetTag));
        openLabel *library = openLibrary();
        ASSERT_NE(library, nullptr);
        clickRow(library->layoutLst(), QStringLiteral("Shelf"));
        click(library->openBtn());
        settle();
        ASSERT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).fileName(), "Shelf");
        QStringList asked{kOverwrite};
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        if (editing) {
            GridDisplayListbox *tabs = w().editPrevTabs();
            const QRect r = tabs->viewport()->rect();
            QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, QPoint(r.width() / 4, r.height() / 2)); // Design
            ASSERT_TRUE(editorpage::pageEditor().editmode);
            ASSERT_EQ(pl::getclickeditem(editorpage::pageEditor(), testutil::editorDocument(),
                                         {lengths::Millimetres(10), lengths::Millimetres(5)})
                          .line,
                      1);
            w().canvas6()->setFocus();
            QTest::keyClick(w().canvas6(), Qt::Key_Right);
            asked.prepend(QStringLiteral("Save any changes to the layout?"));
            rec.ui.answers = {ui::Answer::No, ui::Answer::Yes};
        }
        App::Event_OpenDocument(handed);
        settle();
        EXPECT_EQ(rec.ui.questions(), asked);
        EXPECT_EQ(testutil::readFile(file("Shelf")), changed);
        EXPECT_FALSE(editorpage::pageEditor().editmode);
        const label::Document &doc = testutil::editorDocument();
        if (!doc.file.labellayoutname.isEmpty())
            EXPECT_TRUE(doc.items().join("\r").contains("Changed")) << doc.items().join("\r").toStdString();
        // Leaving the program now asks nothing and writes nothing.
        rec.ui.clear();
        reportsLabels("Show Report/Label Screen");
        settle();
        EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join(" | ").toStdString();
        EXPECT_EQ(testutil::readFile(file("Shelf")), changed);
        if (impexpLabels *porter = shown<impexpLabels>())
            porter->closeWindow();
        settle();
    }
}

// The lists put a name with an accented letter among the names of that
// letter, letter case aside, however the accent is spelt; a layout
// duplicated and a group added land where the next start lists them.
TEST_F(Library, AccentedNamesAreListedAmongTheirLetters)
{
    for (const QString &name : {QStringLiteral("Zebra"), QStringLiteral("\u00c9tiquette"), QStringLiteral("Eagle"),
                                QStringLiteral("E\u0301cole"), QStringLiteral("apple")})
        ASSERT_TRUE(testutil::writeFile(templates + QStringLiteral("/Bins/") + name, kAssetTag));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    clickRow(library->groupsLst(), QStringLiteral("Bins"));
    EXPECT_EQ(rows(library->layoutLst()), (QStringList{"apple", "Eagle", "E\u0301cole", "\u00c9tiquette", "Tray", "Zebra"}));
    duplicate(library, QStringLiteral("Tray"), QStringLiteral("\u00e9mail"));
    ASSERT_TRUE(QFileInfo::exists(templates + QStringLiteral("/Bins/\u00e9mail")));
    const QStringList layouts{"apple", "Eagle", "E\u0301cole", "\u00e9mail", "\u00c9tiquette", "Tray", "Zebra"};
    EXPECT_EQ(pl::layoutNames(QStringLiteral("Bins")), layouts);

    library = openLibrary();
    ASSERT_NE(library, nullptr);
    click(library->findChild<ButtonBox *>(QStringLiteral("newGroupBtn")));
    typeAndReturn(library->groupNameTxt(), QStringLiteral("\u00c9t\u00e9"));
    ASSERT_TRUE(QFileInfo(templates + QStringLiteral("/\u00c9t\u00e9")).isDir());
    const QStringList groups{"Main", "alpha", "Bins", "Empty", "\u00c9t\u00e9", "Popular Reports"};
    EXPECT_EQ(rows(library->groupsLst()), groups);
    init::loadTemplatesArray(parselabels::libraryWindowLists()); // as the next start reads the folder
    EXPECT_EQ(pl::groupNames(), groups);
    EXPECT_EQ(pl::layoutNames(QStringLiteral("Bins")), layouts);
}

// A layout handed over by a second start while a window of the program
// waits for its answer (here a dialog over the label page) waits for it: the
// page and its layout stay as they are under the dialog, and the layout is
// imported once the dialog has been answered.
TEST_F(Library, ALayoutHandedOverWhileADialogWaitsIsImportedAfterIt)
{
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    clickRow(library->layoutLst(), QStringLiteral("Shelf"));
    click(library->openBtn());
    settle();
    ASSERT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).fileName(), "Shelf");
    QTemporaryDir outside;
    const QString handed = outside.filePath(QStringLiteral("Shelf.lbl"));
    const QByteArray changed = QByteArray(kAssetTag).replace("\"Item\"", "\"Changed\"");
    ASSERT_TRUE(testutil::writeFile(handed, changed));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    QDialog dialog(&w());
    dialog.setWindowModality(Qt::ApplicationModal);
    QString openUnder;
    QByteArray fileUnder;
    QTimer::singleShot(0, &dialog, [&] { App::instance()->queueDocuments({handed}); });
    QTimer::singleShot(800, &dialog, [&] {
        openUnder = testutil::editorDocument().file.labellayoutname;
        fileUnder = testutil::readFile(file("Shelf"));
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(QFileInfo(openUnder).fileName(), "Shelf");
    EXPECT_EQ(fileUnder, kAssetTag);
    QElapsedTimer waited;
    waited.start();
    while (testutil::readFile(file("Shelf")) != changed && waited.elapsed() < 5000)
        QTest::qWait(50);
    EXPECT_EQ(testutil::readFile(file("Shelf")), changed);
    EXPECT_EQ(rec.ui.questions(), QStringList{kOverwrite});
    EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty());
}

// A layout made on a Mac spells its file name's accents as a letter and a
// combining mark, and its title as typed: its duplicate is titled with the
// new name all the same, and the rest of the text is the source's.
TEST_F(Library, ADuplicateOfALayoutNamedOnAMacTakesItsNewTitle)
{
    const QString decomposed = QStringLiteral("Cafe\u0301 Tag");
    const QByteArray source = QByteArray(kAssetTag).replace("<Title=Asset Tag>", "<Title=Caf\xc3\xa9 Tag>");
    ASSERT_TRUE(testutil::writeFile(templates + QLatin1Char('/') + decomposed, source));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    openLabel *library = openLibrary();
    ASSERT_NE(library, nullptr);
    duplicate(library, decomposed, QStringLiteral("Menu Tag"));
    EXPECT_EQ(testutil::readFile(file("Menu Tag")), QByteArray(source).replace("<Title=Caf\xc3\xa9 Tag>", "<Title=Menu Tag>"));
    EXPECT_EQ(testutil::readFile(templates + QLatin1Char('/') + decomposed), source);
}

} // namespace
