// The layout library's file work through its windows: groups added (names
// checked), layouts dragged onto groups (moved, or copied with Alt),
// duplicated, deleted (after their own password), exported; the password
// prompt and the set-password window over hashed header passwords, which
// python3's hashlib recomputes.
#include "state/enginestate.h"
#include "state/runstate.h"
#include "support/enginewindows.h"
#include "support/testutil.h"
#include "layout/layoutfiles.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "layoutwin/layoutprompts.h"
#include "layoutwin/librarywindows.h"
#include "layoutwin/newlayoutwizard.h"
#include "prefs/passwordhash.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/commondialogs.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sched.h>
#include <ctime>
#include <sys/mount.h>
#include "support/editorlayout.h"

using namespace parselabels;

namespace {

// A layout without a password: its header goes straight from "<Label" to "|", so the first "="
// belongs to a later field. The title appears twice, once in lower case inside the Data field,
// which lets the duplicate test check that both spellings are replaced. Lines end in a bare
// carriage return.
const QByteArray kItemList = "<Label|T=0|L=0|A=1|D=1|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Title=Item List>\r"
                             "<Header>\r</Header>\r<Text|X=1|Y=1|Data=<title=item list>|>\r";
// The same header shape with a password field, behind a three-byte UTF-8 mark. Tests that cut this
// text by position skip those 3 bytes first, then the 7 of "<Label=".
const QByteArray kSesame = "\xEF\xBB\xBF<Label=Open Sesame|T=0|L=0|A=1|D=1|W=50|H=25||halvxitems|PW=50|PH=25|>\r"
                           "<Title=Locked>\r<Header>\r</Header>\r";

// Copies column 0 from top to bottom, so a test can compare a whole list, order included, in one
// check. An empty list gives an empty result.
QStringList rows(kinds::Listbox *t)
{
    QStringList out;
    for (int i = 0; i < t->ListCount(); ++i)
        out << t->Cell(i, 0);
    return out;
}

// What the library asked of the main window; a new layout opens in place.
struct MainWindowSide : layoutwin::InPlaceOpens {
    QStringList calls;
    QString exportFolder;
    void openLayout(parselabels::OpenLayout &, const QString &name) override
    {
        // The name is logged before the document's path changes. The path is built from lpath2(),
        // which ends in a slash, so the group current at the moment of this call decides which
        // folder the document points into.
        calls << QStringLiteral("open ") + name;
        SetLabelLayoutName(testutil::editorDocument(), nullptr, lpath2() + name);
    }
    void showLayoutCaption(const QString &caption) override { calls << QStringLiteral("caption ") + caption; }
    void currentLayoutDeleted() override { calls << QStringLiteral("deleted"); }
    // Stands in for a folder dialog; the export test sets exportFolder before it presses the
    // button.
    QString chooseExportFolder() override { return exportFolder; }
};

// The label editor a library the layout list brings up acts for: the
// test's layout, with the opens the fixture hands its windows (the
// windows' own between tests).
struct TestEditor : parselabels::LibraryEditor {
    // Points at an object owned by someone else. The fixture swaps in its own mainSide for the
    // length of a test and puts the default back in TearDown, because the editor outlives each
    // fixture and would otherwise keep a pointer to a destroyed member.
    layoutwin::LayoutOpens *with = &layoutwin::inPlaceOpens();
    parselabels::OpenLayout &layout() override { return testutil::editorLayout(); }
    layoutwin::LayoutOpens &opens() override { return *with; }
};
// One editor for the whole run, built on first use. A static object keeps the reference given to
// linkLibraryWindows valid from one test to the next.
TestEditor &testEditor()
{
    static TestEditor editor;
    return editor;
}

class LayoutLibrary : public ::testing::Test {
protected:
    // Builds the folder tree first and loads the lists last, because loading is what makes the
    // files known to the windows. The result is Main with "Item List" and "Locked", Bins with
    // "Tray" and Shelf with "Bin Card".
    void SetUp() override
    {
        templates = support.file(QStringLiteral("LabelTemplates"));
        QDir t(templates);
        for (const char *g : {"Bins", "Shelf"})
            t.mkpath(QString::fromLatin1(g));
        // Files directly in the templates folder form the group "Main"; it has no folder of its
        // own, so its layouts are named without a prefix in file() and exists().
        testutil::writeFile(t.filePath(QStringLiteral("Item List")), kItemList);
        testutil::writeFile(t.filePath(QStringLiteral("Locked")), kSesame);
        testutil::writeFile(t.filePath(QStringLiteral("Shelf/Bin Card")), kItemList);
        testutil::writeFile(t.filePath(QStringLiteral("Bins/Tray")), kItemList);
        testEditor().with = &mainSide;
        linkLibraryWindows(testEditor());
        init::loadTemplatesArray(parselabels::libraryWindowLists());
    }
    // Runs before the fixture's members are destroyed, so windows a test left open go while
    // mainSide and the support folder still exist. Each isOpen() check comes first because
    // instance() also brings up a window when none is open, and the teardown would then build one
    // just to delete it.
    void TearDown() override
    {
        if (enterPassword::isOpen())
            delete enterPassword::instance(testutil::editorLayout(), mainSide);
        if (newPassword::isOpen())
            delete newPassword::instance(testutil::editorLayout());
        if (nameDupe::isOpen())
            delete nameDupe::instance(testutil::editorLayout(), mainSide);
        if (openLabel::isOpen())
            delete openLabel::instance(testutil::editorLayout(), mainSide);
        if (impexpLabels::isOpen())
            delete impexpLabels::instance();
        testEditor().with = &layoutwin::inPlaceOpens();
    }
    // Takes a name relative to the templates folder, such as "Shelf/Bin Card" for a group's layout
    // or "Item List" for one in Main.
    QString file(const QString &name) const { return QDir(templates).filePath(name); }
    bool exists(const QString &name) const { return QFileInfo::exists(file(name)); }
    // A drag of data entering the groups list, over the group row, and
    // dropped there, Alt held or not.
    void drop(openLabel *w, QMimeData *data, int groupRow, bool alt)
    {
        // Drag events of an item view arrive at its viewport, and visualRect() gives the row in
        // viewport coordinates, so both the target and the position are taken from there.
        QWidget *viewport = w->groupsLst()->viewport();
        const QPointF at = w->groupsLst()->visualRect(w->groupsLst()->model()->index(groupRow, 0)).center();
        // Enter, move and drop are sent in the order a real drag produces them, with the same
        // modifier on all three. The enter position is a fixed point near the corner; the move and
        // the drop carry the row's centre.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              alt ? Qt::AltModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                            alt ? Qt::AltModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                           alt ? Qt::AltModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropped);
        // sendEvent() returns after the handler has run, so the data can go now. The helper owns
        // what it is given: a caller must not use or delete the object afterwards, and needs a
        // fresh one for another drop.
        delete data;
    }
    // Windows closed meanwhile are gone.
    static void settle()
    {
        // processEvents() alone does not carry out deleteLater() requests made outside a running
        // event loop, so the deferred deletions are sent explicitly; the null receiver means those
        // of every object. Without this step a closed window could still exist when a test checks
        // isOpen().
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Compares the whole text with letter case, and gives -1 when no row has it.
    int rowOf(kinds::Listbox *list, const QString &text)
    {
        return int(rows(list).indexOf(text));
    }
    // Members are destroyed in reverse order, so the support folder, declared first, outlasts the
    // windows and the recorder that are declared after it.
    testutil::SupportFolder support;
    testutil::EngineWindows windows;
    ui::ScopedRecordingUi rec;
    MainWindowSide mainSide;
    QString templates;
};

TEST_F(LayoutLibrary, GroupsAreAddedByCheckedNamesAndTheDeleteQuestionNamesTheLayout)
{
    openLabel *w = openLabel::instance(testutil::editorLayout(), mainSide);
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(", ").toStdString();
    EXPECT_EQ(w->size(), QSize(600, 346));
    // Close stands out in orange beside the white Open.
    {
        const QImage close = w->single<ButtonBox>(QStringLiteral("closeBtn"))->grab().toImage();
        // One pixel is sampled and checked against ranges, so small differences in rendering pass:
        // red above 240, green from 141 to 179 and blue below 60 for Close, a lightness above 230
        // for Open.
        const QColor c = close.pixelColor(8, 6);
        EXPECT_TRUE(c.red() > 240 && c.green() > 140 && c.green() < 180 && c.blue() < 60) << c.name().toStdString();
        const QColor open = w->single<ButtonBox>(QStringLiteral("openBtn"))->grab().toImage().pixelColor(8, 6);
        EXPECT_GT(open.lightness(), 230) << open.name().toStdString();
    }
    EXPECT_EQ(rows(w->groupsLst()), (QStringList{"Main", "Bins", "Shelf"}));
    EXPECT_EQ(w->layoutLst()->listIndex(), 0);
    EXPECT_EQ(rows(w->layoutLst()), (QStringList{"Item List", "Locked"}));

    // Names refused, each with a message and nothing made; the row stays.
    w->newGroupBtn_Action();
    // The flag is global to MainMod, not held by the window. It stays set through every refused
    // name below and is cleared by a successful add or by closing the library, which the end of
    // this test checks.
    EXPECT_TRUE(MainMod::addingGroup);
    EXPECT_FALSE(w->addGroup()->isEnabled());
    // Hidden entries are part of the snapshot, since a folder made from the name ".x" would not
    // show in a plain listing.
    const QStringList before = QDir(templates).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The names cover a path separator, the parent folder, a leading dot, the "|" and "<" that
    // structure a layout's text, 300 characters where common file systems stop at 255 bytes, a
    // control character, the word "templates" and nothing but blanks.
    for (const QString &bad : {QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral(".x"), QStringLiteral("a|b"),
                               QStringLiteral("a<b"), QString(300, QLatin1Char('n')), QStringLiteral("a\x01z"),
                               QStringLiteral("templates"), QStringLiteral("   ")}) {
        // Cleared on each pass, so the count of one belongs to this name and not to an earlier
        // one.
        rec.ui.clear();
        w->groupNameTxt()->setText(bad);
        w->addGroup_Action();
        EXPECT_EQ(rec.ui.messages().size(), 1) << bad.toStdString();
    }
    EXPECT_EQ(QDir(templates).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_TRUE(MainMod::addingGroup);

    // A name with blanks is made as typed; the row goes, "Main" stays selected.
    w->groupNameTxt()->setText(QStringLiteral(" Shelf2 "));
    EXPECT_TRUE(w->addGroup()->isEnabled());
    w->addGroup_Action();
    // Blanks around a name are kept in the folder's name, although a name made of blanks alone was
    // refused above. In the list the leading blank sorts it ahead of "Bins", while "Main" keeps
    // the first row.
    EXPECT_TRUE(QFileInfo(file(QStringLiteral(" Shelf2 "))).isDir());
    EXPECT_FALSE(MainMod::addingGroup);
    EXPECT_FALSE(w->groupNameTxt()->isVisible());
    EXPECT_EQ(rows(w->groupsLst()), (QStringList{"Main", " Shelf2 ", "Bins", "Shelf"}));
    EXPECT_EQ(w->groupsLst()->listIndex(), 0);

    // An existing name in another case selects that group.
    w->newGroupBtn_Action();
    w->groupNameTxt()->setText(QStringLiteral("BINS"));
    w->addGroup_Action();
    // The current group takes the spelling of the existing folder, not the typed one. On a file
    // system that tells case apart, a second folder "BINS" would be possible, so the next two
    // checks make sure that neither a folder nor a fifth row appears.
    EXPECT_EQ(labelfolder(), QStringLiteral("Bins"));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("BINS"))));
    EXPECT_EQ(rows(w->groupsLst()).size(), 4);

    // A file where the group's folder would be is reported.
    testutil::writeFile(file(QStringLiteral("Loose")), "x");
    rec.ui.clear();
    w->newGroupBtn_Action();
    w->groupNameTxt()->setText(QStringLiteral("Loose"));
    w->addGroup_Action();
    EXPECT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("Loose"))).isFile());

    // Delete asks, naming the layout on its own line; No keeps it.
    w->groupsLst()->setListIndex(0);
    rec.ui.clear();
    rec.ui.defaultAnswer = ui::Answer::No;
    w->delLayoutBtn_Action();
    // Has to stop the test on failure, because events[0] is read next.
    ASSERT_EQ(rec.ui.events.size(), 1);
    EXPECT_EQ(rec.ui.events[0].text, QStringLiteral("Are you sure you wish to delete the layout \r\nItem List"));
    EXPECT_EQ(rec.ui.events[0].title, QStringLiteral("Delete Layout"));
    EXPECT_TRUE(exists(QStringLiteral("Item List")));

    // The new-layout button hides the library and opens the wizard (closed
    // here as soon as it shows).
    struct Wizard {
        int shown = 0;
        bool libraryVisible = true;
    } wizard;
    {
        // The checks after push() need the wizard to have come and gone, so it must run its event
        // loop inside that call. A timer started beforehand is what can act during it: every 10 ms
        // it looks for a visible wizard.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            LabelCreateNew1 *shown = LabelCreateNew1::current();
            if (!shown || !shown->isVisible())
                return;
            // Stopped before the wizard is closed, so that closing cannot let the timer fire again
            // and count the same wizard twice.
            watch.stop();
            ++wizard.shown;
            // Read while the wizard is still up, since the question is whether the library is
            // hidden during it.
            wizard.libraryVisible = openLabel::instance(testutil::editorLayout(), mainSide)->isVisible();
            shown->closeWindow();
        });
        watch.start(10);
        rec.ui.clear();
        w->single<ButtonBox>(QStringLiteral("newLayoutBtn"))->push();
        // Needed when no wizard appeared and the callback never stopped the timer itself.
        watch.stop();
    }
    EXPECT_EQ(wizard.shown, 1);
    EXPECT_FALSE(wizard.libraryVisible);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    w->show();

    // Closing the library ends a group being added.
    w->newGroupBtn_Action();
    w->closeWindow();
    settle();
    EXPECT_FALSE(MainMod::addingGroup);
}

TEST_F(LayoutLibrary, DraggedLayoutsMoveOrWithAltCopyAndOnlyTheListsOwnDragsCount)
{
    openLabel *w = openLabel::instance(testutil::editorLayout(), mainSide);
    const int shelf = rowOf(w->groupsLst(), QStringLiteral("Shelf"));
    w->groupsLst()->setListIndex(shelf);
    ASSERT_EQ(rows(w->layoutLst()), QStringList{"Bin Card"});

    // Onto its own group: nothing moves.
    drop(w, w->dragData(0), shelf, false);
    EXPECT_TRUE(exists(QStringLiteral("Shelf/Bin Card")));
    EXPECT_EQ(layoutNames(QStringLiteral("Shelf")), QStringList{"Bin Card"});

    // Foreign text is no layout.
    auto *foreign = new QMimeData;
    foreign->setText(QStringLiteral("Bin Card"));
    drop(w, foreign, 0, false);
    EXPECT_FALSE(exists(QStringLiteral("Bin Card")));
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), (QStringList{"Item List", "Locked"}));

    // With Alt: a copy, listed in both.
    w->groupsLst()->setListIndex(shelf);
    drop(w, w->dragData(0), 0, true);
    EXPECT_TRUE(exists(QStringLiteral("Shelf/Bin Card")));
    EXPECT_EQ(testutil::readFile(file(QStringLiteral("Bin Card"))), kItemList);
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), (QStringList{"Bin Card", "Item List", "Locked"}));
    EXPECT_EQ(layoutNames(QStringLiteral("Shelf")), QStringList{"Bin Card"});
    EXPECT_EQ(labelfolder(), QStringLiteral("Main"));

    // The name taken in the target: asked; No moves nothing.
    testutil::writeFile(file(QStringLiteral("Shelf/Bin Card")), "changed");
    w->groupsLst()->setListIndex(shelf);
    rec.ui.clear();
    rec.ui.defaultAnswer = ui::Answer::No;
    drop(w, w->dragData(0), 0, false);
    EXPECT_EQ(rec.ui.questions(), QStringList{"A label or layout with this name already exists. Do you wish to "
                                              "overwrite the existing label/layout."});
    EXPECT_EQ(testutil::readFile(file(QStringLiteral("Bin Card"))), kItemList);
    EXPECT_TRUE(exists(QStringLiteral("Shelf/Bin Card")));

    // Yes: moved over it, gone from its group.
    rec.ui.defaultAnswer = ui::Answer::Yes;
    w->groupsLst()->setListIndex(shelf);
    drop(w, w->dragData(0), 0, false);
    EXPECT_EQ(testutil::readFile(file(QStringLiteral("Bin Card"))), QByteArray("changed"));
    EXPECT_FALSE(exists(QStringLiteral("Shelf/Bin Card")));
    EXPECT_TRUE(layoutNames(QStringLiteral("Shelf")).isEmpty());
    EXPECT_EQ(rows(w->layoutLst()), (QStringList{"Bin Card", "Item List", "Locked"}));

    // A vanished file is reported and nothing is listed for it.
    w->groupsLst()->setListIndex(rowOf(w->groupsLst(), QStringLiteral("Bins")));
    // Removed after the lists were loaded, so the row is still there to drag although its file is
    // gone.
    QFile::remove(file(QStringLiteral("Bins/Tray")));
    rec.ui.clear();
    drop(w, w->dragData(0), shelf, false);
    EXPECT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(layoutNames(QStringLiteral("Shelf")).isEmpty());
}

TEST_F(LayoutLibrary, ADuplicateIsTheLayoutUnderItsNewTitleAndAskedBeforeReplacingOne)
{
    openLabel *w = openLabel::instance(testutil::editorLayout(), mainSide);
    w->layoutLst()->setListIndex(0);
    // Kept to show that opening the prompt leaves the document's path alone; it changes when the
    // finished copy is opened through mainSide.
    const QString before = testutil::editorDocument().file.labellayoutname;
    w->dupeLayoutBtn_Action();
    EXPECT_FALSE(w->isVisible());
    ASSERT_TRUE(nameDupe::isOpen());
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, before); // until the copy exists
    nameDupe *prompt = nameDupe::instance(testutil::editorLayout(), mainSide);
    // A title of blanks is not accepted and leaves the prompt open, so the same window takes the
    // next title.
    prompt->nameTxt()->setText(QStringLiteral("   "));
    prompt->confirm();
    EXPECT_TRUE(nameDupe::isOpen());
    prompt->nameTxt()->setText(QStringLiteral("Copy A"));
    prompt->confirm();
    settle();
    EXPECT_FALSE(nameDupe::isOpen());
    // Every "<Title=" old name ">", letter case aside, and nothing else.
    QByteArray expected = kItemList;
    // QByteArray::replace() respects letter case, hence two calls for the two spellings. Both
    // become "<Title=Copy A>", so the lower-case tag inside the Data field comes out with a
    // capital T.
    expected.replace("<Title=Item List>", "<Title=Copy A>").replace("<title=item list>", "<Title=Copy A>");
    EXPECT_EQ(testutil::readFile(file(QStringLiteral("Copy A"))), expected);
    EXPECT_EQ(mainSide.calls, (QStringList{"open Copy A", "caption Copy A"}));
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, file(QStringLiteral("Copy A")));
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), (QStringList{"Copy A", "Item List", "Locked"}));

    // Again: the question; No keeps the first copy.
    testutil::writeFile(file(QStringLiteral("Copy A")), "first");
    w = openLabel::instance(testutil::editorLayout(), mainSide);
    w->layoutLst()->setListIndex(rowOf(w->layoutLst(), QStringLiteral("Item List")));
    w->dupeLayoutBtn_Action();
    prompt = nameDupe::instance(testutil::editorLayout(), mainSide);
    // Differs from the existing "Copy A" in letter case alone, so a plain file lookup on a
    // case-sensitive file system would find no conflict. The question must still be asked.
    prompt->nameTxt()->setText(QStringLiteral("copy a"));
    rec.ui.defaultAnswer = ui::Answer::No;
    prompt->confirm();
    EXPECT_EQ(rec.ui.questions().size(), 1);
    EXPECT_EQ(testutil::readFile(file(QStringLiteral("Copy A"))), QByteArray("first"));
    prompt->closeWindow();
    settle();

    // From another group the caption names the group.
    mainSide.calls.clear();
    w = openLabel::instance(testutil::editorLayout(), mainSide);
    w->groupsLst()->setListIndex(rowOf(w->groupsLst(), QStringLiteral("Shelf")));
    w->dupeLayoutBtn_Action();
    nameDupe::instance(testutil::editorLayout(), mainSide)->nameTxt()->setText(QStringLiteral("Copy B"));
    nameDupe::instance(testutil::editorLayout(), mainSide)->confirm();
    EXPECT_TRUE(exists(QStringLiteral("Shelf/Copy B")));
    // The layout is opened before the caption is set. A layout in Main is captioned by its name
    // alone, one in another group as "Shelf > Copy B".
    EXPECT_EQ(mainSide.calls, (QStringList{"open Copy B", "caption Shelf > Copy B"}));
}

TEST_F(LayoutLibrary, ALayoutIsDeletedOnlyWithItsOwnPasswordAndFiveWrongEntriesCloseThePrompt)
{
    // The current layout has a password of its own, which deletes nothing.
    testutil::editorDocument().file.labellayoutname = file(QStringLiteral("Item List"));
    testutil::editorDocument().file.filePass = QStringLiteral("mine");
    testutil::editorDocument().file.passExists = true;
    openLabel *w = openLabel::instance(testutil::editorLayout(), mainSide);
    w->layoutLst()->setListIndex(rowOf(w->layoutLst(), QStringLiteral("Locked")));
    w->delLayoutBtn_Action();
    ASSERT_TRUE(enterPassword::isOpen());
    enterPassword *prompt = enterPassword::instance(testutil::editorLayout(), mainSide);
    // Mode 2 is the prompt opened for a deletion; a right entry then removes the file. With mode
    // 0, used further down, a right entry switches the editor to edit mode instead.
    EXPECT_EQ(prompt->passMode, 2);
    prompt->passTxt()->setText(QStringLiteral("mine"));
    // The entry matches the open document's password but not the one in the header of "Locked". It
    // is refused because the check goes by the layout to be deleted.
    prompt->check();
    EXPECT_EQ(prompt->passHelpLbl()->text(), QStringLiteral("Incorrect Password Please Try Again"));
    EXPECT_EQ(prompt->passHelpLbl()->textColor(), QColor(255, 0, 0));
    EXPECT_TRUE(exists(QStringLiteral("Locked")));
    // Trimmed, letter case aside.
    prompt->passTxt()->setText(QStringLiteral("open sesame "));
    prompt->check();
    settle();
    EXPECT_FALSE(enterPassword::isOpen());
    EXPECT_FALSE(exists(QStringLiteral("Locked")));
    EXPECT_EQ(rows(w->layoutLst()), QStringList{"Item List"});
    // Deleting another layout must leave the open document's password and path untouched.
    EXPECT_EQ(testutil::editorDocument().file.filePass, QStringLiteral("mine"));
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, file(QStringLiteral("Item List")));

    // Five wrong entries in a row close the prompt; the file stays, and the
    // count lasts for the run.
    testutil::writeFile(file(QStringLiteral("Locked")), kSesame);
    // The file is back on disk, but the lists still lack it. They are reloaded first and the
    // change handler is then run to fill the layout list from them; without both, rowOf() would
    // give -1.
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    w->groupsLst_Change();
    w->layoutLst()->setListIndex(rowOf(w->layoutLst(), QStringLiteral("Locked")));
    w->delLayoutBtn_Action();
    prompt = enterPassword::instance(testutil::editorLayout(), mainSide);
    rec.ui.clear();
    for (int i = 0; i < layoutprompts::kMaxWrongEntries; ++i) {
        // The prompt must still be open before each of the entries, so it may close on the last
        // one and no sooner. This also shows that the right entry above reset the count for this
        // path: had the earlier wrong one still counted, the fifth would be reached after the
        // fourth guess and this check would fail at i = 4.
        ASSERT_TRUE(enterPassword::isOpen()) << i;
        prompt->passTxt()->setText(QStringLiteral("guess %1").arg(i));
        prompt->check();
    }
    settle();
    EXPECT_FALSE(enterPassword::isOpen());
    EXPECT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(exists(QStringLiteral("Locked")));
    // The count is looked up by the file's path and can be read after the window is gone, so it is
    // not kept in the prompt itself.
    EXPECT_EQ(enterPassword::wrongEntries(file(QStringLiteral("Locked"))), layoutprompts::kMaxWrongEntries);

    // A file gone before the check: a message, nothing deleted.
    w->delLayoutBtn_Action();
    prompt = enterPassword::instance(testutil::editorLayout(), mainSide);
    const QString moved = file(QStringLiteral("Bins/Locked"));
    // Moved while the prompt is up, so the path it was opened for no longer leads to a file. The
    // moved layout shows whether anything was deleted.
    QFile::rename(file(QStringLiteral("Locked")), moved);
    rec.ui.clear();
    prompt->passTxt()->setText(QStringLiteral("Open Sesame"));
    prompt->check();
    EXPECT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(moved));
}

// A deletion the file system refuses (the templates folder mounted read
// only, in this test's own mount namespace) is reported by name and the
// layout stays, listed.
TEST_F(LayoutLibrary, ADeletionTheFileSystemRefusesIsReportedAndTheLayoutStaysListed)
{
    // Root is not held back by permission bits, so a read-only mount is used to make the deletion
    // fail. The new namespace keeps that mount away from the rest of the system.
    ASSERT_EQ(unshare(CLONE_NEWNS), 0) << "a mount namespace of the test's own (root is needed)";
    // A new namespace can still pass mounts on to the one it came from where they are shared.
    // Making the whole tree private first keeps the mounts below inside this process.
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    const QByteArray folder = QFile::encodeName(templates);
    // Binds the folder onto itself, because the read-only flag applies to a mount and the folder
    // is not a mount point of its own.
    ASSERT_EQ(mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr), 0);
    // Linux ignores the read-only flag on the first bind call, so it takes a second one that
    // remounts the bind.
    ASSERT_EQ(mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    // Undone by a destructor, so it also happens when an ASSERT leaves the test early. It runs
    // before the fixture's members are destroyed, when the folder must be writable again to be
    // removed; MNT_DETACH works even if something still has a file open there.
    struct Unmount {
        QByteArray at;
        ~Unmount() { umount2(at.constData(), MNT_DETACH); }
    } unmount{folder};

    openLabel *w = openLabel::instance(testutil::editorLayout(), mainSide);
    w->groupsLst()->setListIndex(0);
    w->layoutLst()->setListIndex(rowOf(w->layoutLst(), QStringLiteral("Item List")));
    rec.ui.clear();
    rec.ui.defaultAnswer = ui::Answer::Yes;
    w->delLayoutBtn_Action();
    settle();
    EXPECT_TRUE(exists(QStringLiteral("Item List")));
    EXPECT_TRUE(rows(w->layoutLst()).contains(QStringLiteral("Item List")));
    ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join(" | ").toStdString();
    EXPECT_TRUE(rec.ui.messages().first().contains(QStringLiteral("Item List"))) << rec.ui.messages().first().toStdString();
}

TEST_F(LayoutLibrary, SetPasswordWritesTheHashPythonAgreesWithAndNothingElse)
{
    const QString path = file(QStringLiteral("Item List"));
    testutil::editorDocument().file.labellayoutname = path;
    // The document's header gets the file's first line, up to the first carriage return, so the
    // document and the file agree before the password is set.
    testutil::editorDocument().setHeader(QStringList{QString::fromLatin1(kItemList).section(QLatin1Char('\r'), 0, 0)});

    newPassword *w = newPassword::instance(testutil::editorLayout());
    EXPECT_EQ(w->height(), 157);
    // isVisibleTo() asks whether the field would show if the window did, so the check holds
    // without the window being on screen. The field for the current password belongs to the taller
    // form, 180 instead of 157, used once a password exists.
    EXPECT_FALSE(w->curPassTxt()->isVisibleTo(w));
    // Entries that differ: red, open, nothing written.
    w->passTxt()->setText(QStringLiteral("New1"));
    w->confirmPassTxt()->setText(QStringLiteral("New2"));
    w->doneBtn1_Action();
    EXPECT_EQ(w->errorLbl()->text(), QStringLiteral("The passwords do not match"));
    EXPECT_TRUE(newPassword::isOpen());
    EXPECT_EQ(testutil::readFile(path), kItemList);

    // Differs from the first entry by a blank and letter case. The two count as equal because both
    // are trimmed and compared without regard to case.
    w->confirmPassTxt()->setText(QStringLiteral(" new1"));
    w->doneBtn1_Action();
    settle();
    EXPECT_FALSE(newPassword::isOpen());
    const QByteArray written = testutil::readFile(path);
    const QByteArray header = written.left(written.indexOf('|'));
    ASSERT_TRUE(header.startsWith("<Label=pbkdf2$60000$")) << header.toStdString();
    // Skips the 7 characters of "<Label=". What is left has four parts divided by "$": the scheme,
    // the rounds, the salt and the hash.
    const QByteArray stored = header.mid(7);
    // An "=" would end the password field when the header is read back, so the stored form has to
    // do without one.
    EXPECT_FALSE(stored.contains('='));
    QByteArray rest = written;
    // Taking the stored text out again must leave the original bytes with just the "=" added,
    // which proves that nothing else in the file changed.
    rest.replace(stored, "");
    EXPECT_EQ(rest, QByteArray(kItemList).replace("<Label|", "<Label=|"));
    EXPECT_EQ(testutil::editorDocument().file.filePass, QString::fromLatin1(stored));
    EXPECT_TRUE(testutil::editorDocument().file.passExists);
    EXPECT_TRUE(testutil::editorDocument().header().value(0).startsWith(QStringLiteral("<Label=") + QString::fromLatin1(stored)));

    // python3's own PBKDF2 gives the same hash from the salt.
    const QList<QByteArray> parts = stored.split('$');
    ASSERT_EQ(parts.size(), 4);
    QByteArray python;
    // Python gets the password in lower case and without blanks, although "New1" was typed. Equal
    // hashes therefore also show that the entry is normalised before hashing. The salt is passed
    // as hex, the rounds come from the stored text and the result is 32 bytes long.
    ASSERT_EQ(testutil::run("python3",
                            {"-c",
                             "import hashlib,sys; print(hashlib.pbkdf2_hmac('sha256', sys.argv[1].encode(), "
                             "bytes.fromhex(sys.argv[2]), int(sys.argv[3]), 32).hex())",
                             "new1", QString::fromLatin1(parts[2]), QString::fromLatin1(parts[1])},
                            &python),
              0);
    EXPECT_EQ(python.trimmed(), parts[3]);

    // The prompt takes the same password in other case; a wrong current
    // password on the set-password window changes no byte.
    EXPECT_TRUE(layoutfiles::passwordMatches(QString::fromLatin1(stored), QStringLiteral("NEW1")));
    w = newPassword::instance(testutil::editorLayout());
    EXPECT_EQ(w->height(), 180);
    w->curPassTxt()->setText(QStringLiteral("New2"));
    w->passTxt()->setText(QStringLiteral("x"));
    w->confirmPassTxt()->setText(QStringLiteral("x"));
    w->doneBtn1_Action();
    EXPECT_EQ(w->errorLbl()->text(), QStringLiteral("Incorrect Password Please Try Again"));
    EXPECT_EQ(testutil::readFile(path), written);

    // The right one and empty entries remove the password.
    w->curPassTxt()->setText(QStringLiteral("NEW1"));
    w->passTxt()->clear();
    w->confirmPassTxt()->clear();
    w->doneBtn1_Action();
    // Removing a password empties the field but leaves its "=", so the header reads "<Label=|" and
    // not the original "<Label|".
    EXPECT_EQ(testutil::readFile(path), QByteArray(kItemList).replace("<Label|", "<Label=|"));
    EXPECT_FALSE(testutil::editorDocument().file.passExists);
}

TEST_F(LayoutLibrary, APlainPasswordGivesWayToItsHashAfterARightEntry)
{
    const QString path = file(QStringLiteral("Locked"));
    testutil::editorDocument().file.labellayoutname = path;
    // The three-byte mark is cut off before decoding, so the document's header starts with
    // "<Label" as in a file without the mark.
    testutil::editorDocument().setHeader(QStringList{QString::fromUtf8(kSesame.mid(3)).section(QLatin1Char('\r'), 0, 0)});
    testutil::editorDocument().file.filePass = QStringLiteral("Open Sesame");
    testutil::editorDocument().file.passExists = true;
    enterPassword *prompt = enterPassword::instance(testutil::editorLayout(), mainSide);
    prompt->passMode = 0;
    prompt->passTxt()->setText(QStringLiteral("OPEN SESAME"));
    prompt->check();
    EXPECT_TRUE(testutil::editorState().editmode);
    const QByteArray written = testutil::readFile(path);
    // The first cut takes the header from behind the mark up to the first "|"; the second drops
    // "<Label=" and leaves the stored password.
    const QByteArray stored = written.mid(3, written.indexOf('|') - 3).mid(7);
    EXPECT_TRUE(passwordhash::isHexHash(QString::fromLatin1(stored))) << stored.toStdString();
    QByteArray rest = written;
    // Putting the plain password back in place of the hash must give the original file byte for
    // byte, the leading mark included.
    EXPECT_EQ(rest.replace(stored, "Open Sesame"), kSesame);
    // The document in memory has to follow the file; with the old plain text it would no longer
    // agree with the header on disk.
    EXPECT_EQ(testutil::editorDocument().file.filePass, QString::fromLatin1(stored));
    EXPECT_TRUE(layoutfiles::passwordMatches(testutil::editorDocument().file.filePass, QStringLiteral(" open sesame")));
}

TEST_F(LayoutLibrary, ExportAsksBeforeReplacingAFile)
{
    QTemporaryDir outside;
    testutil::writeFile(QDir(outside.path()).filePath(QStringLiteral("Item List.lbl")), "mine");
    impexpLabels *w = impexpLabels::instance();
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(", ").toStdString();
    ASSERT_EQ(rows(w->layoutLst()).value(0), QStringLiteral("Item List"));
    rec.ui.defaultAnswer = ui::Answer::No;
    mainSide.exportFolder = outside.path();
    w->exportBtn_Action();
    EXPECT_EQ(rec.ui.questions().size(), 1);
    EXPECT_EQ(testutil::readFile(QDir(outside.path()).filePath(QStringLiteral("Item List.lbl"))), QByteArray("mine"));
    rec.ui.defaultAnswer = ui::Answer::Yes;
    w->exportBtn_Action();
    EXPECT_EQ(testutil::readFile(QDir(outside.path()).filePath(QStringLiteral("Item List.lbl"))), kItemList);

    // A group added here: made, the name kept in its field.
    w->groupNameTxt()->setText(QStringLiteral("Racks"));
    w->addGroup_Action();
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("Racks"))).isDir());
    // The library clears its row away after adding a group, while this window leaves the name
    // standing in the field.
    EXPECT_EQ(w->groupNameTxt()->text(), QStringLiteral("Racks"));
    EXPECT_TRUE(rows(w->groupsLst()).contains(QStringLiteral("Racks")));
}

// The password check costs no more than python3's own PBKDF2 at the same
// rounds. Each side is timed in processor time of the hashing thread (the
// time other programs take from the core does not count), the best of
// several runs, taken in turns on one core, since the machine's load still
// moves both a little (cache, clock).
TEST(LayoutPasswordSpeed, TheCheckKeepsUpWithPythonsHashlib)
{
    const QString stored = layoutfiles::storedPassword(QStringLiteral("new1"));
    const QStringList parts = stored.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    const testutil::OneCore oneCore;
    auto threadSeconds = [] {
        timespec ts{};
        // Counts the calling thread alone, so the figure covers the check as long as the hashing
        // runs in this thread. Python's thread_time() measures its side the same way.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + ts.tv_nsec / 1e9;
    };
    double theirs = 1e9, ours = 1e9;
    // Five turns of seven runs on each side, alternating, so a slow spell of the machine is likely
    // to touch both. The smallest of the 35 times is kept for each.
    for (int round = 0; round < 5; ++round) {
        QByteArray python;
        ASSERT_EQ(testutil::run("python3",
                                {"-c",
                                 "import hashlib,sys,time\n"
                                 "best=1e9\n"
                                 "for i in range(7):\n"
                                 "  t=time.thread_time(); hashlib.pbkdf2_hmac('sha256', b'new1', "
                                 "bytes.fromhex(sys.argv[1]), int(sys.argv[2]), 32); "
                                 "best=min(best, time.thread_time()-t)\n"
                                 "print(best)",
                                 parts[2], parts[1]},
                                &python),
                  0);
        // Output that is not a number converts to 0, which would become the best time and set a
        // limit of 0. Stopping here gives a clearer failure.
        ASSERT_GT(python.trimmed().toDouble(), 0);
        theirs = std::min(theirs, python.trimmed().toDouble());
        for (int i = 0; i < 7; ++i) {
            const double start = threadSeconds();
            // The entry has other case and a trailing blank, so the time includes the normalising
            // as well as the hash.
            EXPECT_TRUE(layoutfiles::passwordMatches(stored, QStringLiteral("NEW1 ")));
            ours = std::min(ours, threadSeconds() - start);
        }
    }
    // The limit leaves half as much again for noise: if Python's best is 20 ms, up to 30 ms
    // passes.
    EXPECT_LE(ours, 1.5 * theirs) << "ours " << ours << " s, python's " << theirs << " s (processor time)";
}

// The library's search over 10,000 layouts in 100 groups takes at most
// twice what find's -ipath takes over the same folder (best of three).
TEST(LayoutSearchSpeed, TheSearchKeepsUpWithFind)
{
    testutil::SupportFolder support;
    testutil::EngineWindows windows;
    const QString templates = support.file(QStringLiteral("LabelTemplates"));
    for (int g = 0; g < 100; ++g) {
        const QString group = QStringLiteral("Group %1").arg(g);
        QDir(templates).mkpath(group);
        for (int l = 0; l < 100; ++l)
            testutil::writeFile(QDir(templates).filePath(group + QStringLiteral("/Layout %1-%2").arg(g).arg(l)), "x");
    }
    // The current group is global and may still hold what an earlier test chose, so it is set
    // here.
    labelfolder() = QStringLiteral("Main");
    const testutil::OneCore oneCore;
    double ours = 1e9, find = 1e9;
    int hits = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        // The result can be missing altogether, which counts as no hits below. This test measures
        // elapsed time, not processor time, and find's figure includes starting its process.
        const auto found = findlabels(QStringLiteral("layout 7-1"));
        ours = std::min(ours, t.nsecsElapsed() / 1e9);
        hits = found ? int(found->size()) : 0;
        QByteArray out;
        t.restart();
        ASSERT_EQ(testutil::run("find", {templates, "-ipath", "*layout 7-1*"}, &out), 0);
        find = std::min(find, t.nsecsElapsed() / 1e9);
        EXPECT_EQ(hits, out.count('\n'));
    }
    // "layout 7-1" matches Layout 7-1 and Layout 7-10 to 7-19, 1 + 10 = 11. "Layout 17-1" does not
    // contain it, because the text before the 7 differs. The comparison with find's line count
    // alone would also pass if both found nothing.
    EXPECT_EQ(hits, 11);
    EXPECT_LE(ours, 2 * find) << "ours " << ours << " s, find's " << find << " s";
}

TEST_F(LayoutLibrary, AfterASearchEachCommandTakesTheHitFromItsOwnFolder)
{
    openLabel *w = openLabel::instance(testutil::editorLayout(), mainSide);
    w->labelsearch()->setText(QStringLiteral("card"));
    w->runSearch();
    ASSERT_EQ(rows(w->layoutLst()), QStringList{"Bin Card"});
    w->layoutLst()->setListIndex(0);
    // The hit lies in Shelf while lpath2() still leads to Main. A command that joined lpath2() and
    // the name would look for "Bin Card" in the wrong folder, so each one has to use the hit's
    // own.
    EXPECT_EQ(lpath2(), QDir(templates).absolutePath() + QLatin1Char('/')); // the group listed is Main
    w->dupeLayoutBtn_Action();
    nameDupe::instance(testutil::editorLayout(), mainSide)->nameTxt()->setText(QStringLiteral("Card 2"));
    nameDupe::instance(testutil::editorLayout(), mainSide)->confirm();
    EXPECT_TRUE(exists(QStringLiteral("Shelf/Card 2")));
    EXPECT_EQ(layoutNames(QStringLiteral("Shelf")), (QStringList{"Bin Card", "Card 2"}));

    // The longer text is needed now: "card" would also find the new "Card 2", and row 0 might not
    // be the layout meant.
    w->labelsearch()->setText(QStringLiteral("bin card"));
    w->runSearch();
    w->layoutLst()->setListIndex(0);
    w->delLayoutBtn_Action();
    EXPECT_FALSE(exists(QStringLiteral("Shelf/Bin Card")));
    EXPECT_EQ(layoutNames(QStringLiteral("Shelf")), QStringList{"Card 2"});

    w->labelsearch()->setText(QStringLiteral("card 2"));
    w->runSearch();
    w->layoutLst()->setListIndex(0);
    w->layoutLst_DoubleClick();
    // mainSide builds this path from lpath2(), so Shelf must already be the current group when the
    // layout is opened.
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, file(QStringLiteral("Shelf/Card 2")));
    EXPECT_EQ(labelfolder(), QStringLiteral("Shelf"));
}

// The password field of a header: from its first "=" to the next "=" or
// "|"; none without "="; a line of a megabyte read to its field's end.
TEST(LayoutHeaderPassword, TheFieldIsReadFromTheFirstLineAlone)
{
    QTemporaryDir dir;
    // A "=" counts as a password field when it comes before the first "|": in the first case the
    // one in "T=0" comes later, so the field is empty. Blanks inside the field are kept. A first
    // line that does not begin with "<Label", or an empty file, is reported as unreadable, which
    // differs from readable without a password.
    const struct {
        QByteArray bytes;
        bool readable;
        QString field;
    } cases[] = {
        {"<Label|T=0|>\r", true, QString()},
        {"<Label=abc=def|T=0|>\r", true, QStringLiteral("abc")},
        {"\xEF\xBB\xBF<Label= x |T=0|>\r", true, QStringLiteral(" x ")},
        {"<Label=" + QByteArray(1 << 20, 'a') + "|T=0|>\r", true, QString(1 << 20, QLatin1Char('a'))},
        {"<Label|T=0|>\r<Text|Data=<Label=no|>\r", true, QString()},
        {"<Title=x>\r", false, QString()},
        {"", false, QString()},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::number(n++));
        testutil::writeFile(path, c.bytes);
        // Starts as the opposite of the expected value, so a call that leaves the flag alone fails
        // the check.
        bool readable = !c.readable;
        EXPECT_EQ(layoutfiles::passwordOfFile(path, &readable), c.field) << c.bytes.left(40).toStdString();
        EXPECT_EQ(readable, c.readable) << c.bytes.left(40).toStdString();
        // A rewrite changes that field alone.
        if (c.readable) {
            ASSERT_TRUE(layoutfiles::rewritePassword(path, QStringLiteral("h")).ok);
            QByteArray expected = c.bytes;
            // Searches for "=" from behind the mark, if there is one. The positions stay counted
            // from the start of the file, so they can be used for the insert and the replace as
            // they are.
            const int mark = expected.startsWith("\xEF\xBB\xBF") ? 3 : 0;
            const int end = int(expected.indexOf('|'));
            const int eq = int(expected.indexOf('=', mark));
            // Without a field, "=h" goes in before the first "|": "<Label|T=0|>" becomes
            // "<Label=h|T=0|>". Otherwise the old value alone gives way: "<Label=abc=def|" becomes
            // "<Label=h=def|", with the part from the second "=" on left in place. The length is
            // counted in UTF-8 bytes, as the file is.
            if (eq < 0 || eq > end)
                expected.insert(end, "=h");
            else
                expected.replace(eq + 1, c.field.toUtf8().size(), "h");
            EXPECT_EQ(testutil::readFile(path), expected);
        }
    }
    // Starts as true, so the call has to clear it for a file that does not exist. The empty
    // password alone could not tell that case from a layout without one.
    bool readable = true;
    EXPECT_TRUE(layoutfiles::passwordOfFile(dir.filePath(QStringLiteral("gone")), &readable).isEmpty());
    EXPECT_FALSE(readable);
}

} // namespace
