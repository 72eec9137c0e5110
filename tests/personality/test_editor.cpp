// The personality editor window: its steps, its field table and its Create
// and Cancel buttons.
#include "personalityfixture.h"

#include "personality/newpers.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace perstest;
using namespace personality;

namespace {

// Fixture for the editor: a personality "Shop" is made and put in use, and the tests drive the
// newPers window through its handlers or through key and mouse events. Files are compared under
// P(), messages and questions are read from rec.ui, and the texts of value lists pass through
// entry. newPers::instance() opens the window or returns the open one, so a test that wants a
// second window has to delete or close the first.
class EditorTest : public PersonalityTest {
protected:
    void SetUp() override
    {
        // Comes first so that the bundled "Default" is in place: tests below read its lists and
        // compare its folder with that of "Shop".
        personality::GetPersonalitiesFolder();
        makePersonality(QStringLiteral("Shop"),
                        {{QStringLiteral("fieldnames.fil"),
                          cr("<User>\nMember\nName\n<Item>\nCode\nTitle\nKind\nMaker\n<Location>\nRoom\n<End>")},
                         {QStringLiteral("fieldtypes.fil"), cr("<Item>\nAny\nAny\nDate\n<User>\nAny\n<Location>\nAny\n<End>")},
                         {QStringLiteral("datanames.fil"), cr("<User>\nmember\n<Item>\ntool\n<Location>\nroom\n<End>")},
                         {QStringLiteral("DataList/datalist2"), QByteArray("shop kinds")}});
        init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Shop"));
        // The words go item, user, location, the order of the chooser rows, while the names file
        // starts with the user section.
        init::data1title = QStringLiteral("tool");
        init::data2title = QStringLiteral("member");
        init::data3title = QStringLiteral("room");
    }
    void TearDown() override
    {
        // instance() would open a window if there were none, so isOpen() is asked first. An editor
        // left open would be handed to the next test with its old words and edits.
        if (newPers::isOpen())
            delete newPers::instance();
        QCoreApplication::processEvents();
        PersonalityTest::TearDown();
    }

    static QStringList chooserRows(newPers *w)
    {
        QStringList out;
        for (int i = 0; i < w->DbChoose()->count(); ++i)
            out << w->DbChoose()->itemText(i);
        return out;
    }
    // Column 1 holds the field names, column 2 the ellipsis that leads to a value list and column
    // 3 the type. The text is read through item(), which is null for a cell that was never filled,
    // so blank types need an item too.
    static QStringList tableColumn(newPers *w, int c)
    {
        QStringList out;
        for (int r = 0; r < w->fldTbl()->rowCount(); ++r)
            out << w->fldTbl()->item(r, c)->text();
        return out;
    }
    // Asks whether the widget itself was hidden. isVisible() would be false for every control here
    // while the window has not been shown, which is how most of these tests leave it.
    static bool shown(QWidget *w) { return !w->isHidden(); }

    // The editor as the settings window opens it, with the window's switch
    // to a personality recorded.
    newPers *openFromSettings()
    {
        // The callback writes to this fixture through the captured pointer, so the editor must be
        // gone before the fixture is; TearDown sees to that.
        return newPers::openNew(&settingsWindow, [this](const QString &name) { switched << name; });
    }
    // Names passed to the callback, in order. An empty list means that the editor asked for no
    // switch.
    QStringList switched;
    QWidget settingsWindow;
};

TEST_F(EditorTest, OpensWithTheWordsAndFieldsOfThePersonalityInUse)
{
    newPers *w = newPers::instance();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("New Personality"));
    EXPECT_EQ(w->nameFld()->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(w->DbField(0)->text(), QStringLiteral("tool"));
    EXPECT_EQ(w->DbField(1)->text(), QStringLiteral("member"));
    EXPECT_EQ(w->DbField(2)->text(), QStringLiteral("room"));
    // The height of a fresh window with three words. Once the name field's rule has run, the full
    // window is 549 high instead, so the two numbers are not interchangeable.
    EXPECT_EQ(w->Height(), 520);
    EXPECT_TRUE(shown(w->step2Canv()));
    EXPECT_TRUE(shown(w->step3Canv()));
    EXPECT_TRUE(w->creCanBtn(0)->isEnabled());
    // The label is worked out from both the text and the caption, as the text alone can be empty.
    EXPECT_EQ(ButtonBox::labelFor(w->creCanBtn(0)->text(), w->creCanBtn(0)->Caption()), QStringLiteral("Create"));
    EXPECT_EQ(chooserRows(w), QStringList({"tool", "member", "room"}));
    EXPECT_EQ(w->DbChoose()->currentIndex(), 0);
    EXPECT_EQ(tableColumn(w, 1), QStringList({"Code", "Title", "Kind", "Maker"}));
    EXPECT_EQ(tableColumn(w, 3), QStringList({"Any", "Any", "Date", ""})); // a short types list leaves a blank
    EXPECT_TRUE(w->fldTbl()->isColumnHidden(0));
    // All four item fields are loaded, while UserTypes keeps the one type of its file and is not
    // filled up to the two user names.
    EXPECT_EQ(w->Items.size(), 4);
    EXPECT_EQ(w->UserTypes, QStringList({"Any"}));
    // The same window while it is open; its arrays are not reloaded.
    w->Items[0].Right = QStringLiteral("changed");
    EXPECT_EQ(newPers::instance(), w);
    EXPECT_EQ(w->Items[0].Right, QStringLiteral("changed"));
    EXPECT_FALSE(shown(w->popupString1()));
    // While hidden, the bubble is parked beyond the left edge of the window.
    EXPECT_EQ(w->popupString1()->x(), -240);
}

// Only the empty location word holds back step 3 and Create; an empty user word changes neither.
// In both cases the chooser keeps three rows, with a blank one for the empty word, so a row number
// still stands for the same kind.
TEST_F(EditorTest, OpeningHeightsFollowTheLocationWord)
{
    struct Case {
        const char *item, *user, *location;
        int height;
        bool step3, create;
        QStringList rows;
    } cases[] = {
        {"tool", "member", "", 305, false, false, {"tool", "member", ""}},
        {"tool", "", "room", 520, true, true, {"tool", "", "room"}},
    };
    for (const Case &c : cases) {
        init::data1title = QString::fromLatin1(c.item);
        init::data2title = QString::fromLatin1(c.user);
        init::data3title = QString::fromLatin1(c.location);
        newPers *w = newPers::instance();
        EXPECT_EQ(w->Height(), c.height);
        EXPECT_EQ(shown(w->step3Canv()), c.step3);
        EXPECT_EQ(w->creCanBtn(0)->isEnabled(), c.create);
        EXPECT_EQ(chooserRows(w), c.rows);
        // Without this the next case would get the same window back from instance(), still showing
        // the words of the case before.
        delete w;
    }
}

// With tagora set, the user and location words and the chooser are hidden, and the controls below
// close up. Step 2 shrinks from 130 to 56 and step 3 starts right under it. The table moves up
// from 70 to the chooser's place at 35, and step 3 loses the same 35: 265 - 35 = 230.
TEST_F(EditorTest, LabelEditionEditsTheItemKindOnly)
{
    init::tagora = 1;
    newPers *w = newPers::instance();
    EXPECT_EQ(w->Height(), 482);
    for (QWidget *hidden : std::initializer_list<QWidget *>{w->Label2(), w->Label3(), w->DbField(1), w->DbField(2),
                                                            w->Label9(), w->DbChoose()})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_EQ(w->step2Canv()->height(), 56);
    EXPECT_EQ(w->step3Canv()->y(), w->step2Canv()->y() + 56);
    EXPECT_EQ(w->fldTbl()->y(), w->DbChoose()->y());
    EXPECT_EQ(w->step3Canv()->height(), 230);
}

// The buttons sit 41 above the bottom edge: 120 - 41 = 79 and 549 - 41 = 508. Across, Create ends
// 14 short of the right edge (364 + 124 = 488 of 502), and Cancel ends 12 before Create.
// Rectangle1 grows with the window, so the panel behind them has no gap.
TEST_F(EditorTest, ButtonsKeepToTheBottomEdge)
{
    newPers *w = newPers::instance();
    w->setHeight(120);
    EXPECT_EQ(w->creCanBtn(0)->y(), 79);
    EXPECT_EQ(w->creCanBtn(1)->y(), 79);
    EXPECT_EQ(w->Rectangle1()->height(), 120);
    w->setHeight(549);
    EXPECT_EQ(w->creCanBtn(0)->y(), 508);
    EXPECT_EQ(w->creCanBtn(0)->x(), 364);
    EXPECT_EQ(w->creCanBtn(1)->x(), 228);
    EXPECT_EQ(w->width(), 502);
}

TEST_F(EditorTest, NameFieldRevealsTheSteps)
{
    newPers *w = newPers::instance();
    // Spaces count as no name, so leaving the field folds the window back to step 1 and disables
    // Create.
    w->nameFld()->setText(QStringLiteral("   "));
    w->nameFld_LostFocus();
    EXPECT_EQ(w->Height(), 134);
    EXPECT_FALSE(shown(w->step2Canv()));
    EXPECT_FALSE(w->creCanBtn(0)->isEnabled());

    // The key handling sees the text before the key: the first character
    // leaves the window at step 1, the second brings the steps up.
    w->nameFld()->clear();
    // The field is empty when this key is handled, so the rule still sees a blank name although
    // "a" is in the field afterwards.
    QTest::keyClick(w->nameFld(), Qt::Key_A);
    EXPECT_EQ(w->nameFld()->text(), QStringLiteral("a"));
    EXPECT_EQ(w->Height(), 134);
    QTest::keyClick(w->nameFld(), Qt::Key_B);
    EXPECT_EQ(w->Height(), 549);
    EXPECT_TRUE(shown(w->step3Canv()));
    EXPECT_TRUE(w->creCanBtn(0)->isEnabled());

    // Emptying the location word hides step 3; typing it again enables
    // Create while step 3 stays hidden.
    w->DbField(2)->setText(QString());
    // Setting the text is enough to run the rule; no key or focus event is needed. The height is
    // 286 here and not the 305 of a window opened without a location word.
    EXPECT_EQ(w->Height(), 286);
    EXPECT_FALSE(shown(w->step3Canv()));
    EXPECT_FALSE(w->creCanBtn(0)->isEnabled());
    // The chooser row gets the trimmed word, while the field keeps the spaces as typed, so that
    // trimming does not disturb someone in the middle of typing.
    w->DbField(2)->setText(QStringLiteral(" place "));
    EXPECT_TRUE(w->creCanBtn(0)->isEnabled());
    EXPECT_FALSE(shown(w->step3Canv()));
    EXPECT_EQ(chooserRows(w), QStringList({"tool", "member", "place"}));
    EXPECT_EQ(w->DbField(2)->text(), QStringLiteral(" place "));
    // Leaving the name field runs the whole rule again, and with a name and a location word
    // present that brings step 3 back.
    w->nameFld_LostFocus();
    EXPECT_TRUE(shown(w->step3Canv()));
}

TEST_F(EditorTest, ChooserShowsEachKindsFieldsAndKeepsEdits)
{
    newPers *w = newPers::instance();
    w->DbChoose()->setCurrentIndex(1);
    // The handler that fills the table is called directly after the row is set, so the check does
    // not hang on which signal the chooser sends.
    w->DbChoose_Change();
    EXPECT_EQ(tableColumn(w, 1), QStringList({"Member", "Name"}));
    // The user section has one type for two names, so the second cell is blank.
    EXPECT_EQ(tableColumn(w, 3), QStringList({"Any", ""}));

    // Renaming in place stores a pair: the name as loaded and the new name.
    w->fldTbl()->item(1, 1)->setText(QStringLiteral("Full Name"));
    ASSERT_EQ(w->Users.size(), 2);
    EXPECT_EQ(w->Users[1].Left, QStringLiteral("Name"));
    EXPECT_EQ(w->Users[1].Right, QStringLiteral("Full Name"));
    // The item field on the same line is untouched: an edit goes to the kind shown in the table,
    // not to the item list by default.
    EXPECT_EQ(w->Items[1].Right, QStringLiteral("Title"));

    // Return in a word field goes back to the item fields; the edit stays.
    EXPECT_FALSE(w->DbField_KeyDown(1, QString(QChar(13))));
    EXPECT_EQ(w->DbChoose()->currentIndex(), 0);
    EXPECT_EQ(tableColumn(w, 1).first(), QStringLiteral("Code"));
    // The table is filled anew from the stored pairs, so "Full Name" coming back shows that the
    // edit lives in Users and not just in the cell.
    w->DbChoose()->setCurrentIndex(1);
    w->DbChoose_Change();
    EXPECT_EQ(tableColumn(w, 1), QStringList({"Member", "Full Name"}));
}

// The kind picked from the chooser's own list with the mouse and the keys
// holds: the list closing gives the focus back to the chooser, and that is no
// new visit to it.
TEST_F(EditorTest, KindPickedFromTheChooserListHolds)
{
    // Focus moves as it does for a user only between shown, active windows, so both windows are
    // brought up and waited for. If either does not become active within two seconds the test
    // stops, since the picks below would prove nothing.
    settingsWindow.resize(900, 700);
    settingsWindow.show();
    settingsWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settingsWindow, 2000));
    newPers *w = openFromSettings();
    w->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window(), 2000));
    QComboBox *chooser = w->DbChoose();
    ASSERT_TRUE(chooser->isVisible());
    // Each kind picked in turn from the list, with the mouse opening it and
    // the keys choosing the row.
    const struct {
        // Row to pick. The picks go 0 to 1, 1 to 2, 2 to 0 and 0 to 1, so moves both down and up
        // the list are covered, and the last one leaves the user fields in the table for the
        // rename below.
        int row;
        QStringList names;
    } picks[] = {
        {1, {"Member", "Name"}},
        {2, {"Room"}},
        {0, {"Code", "Title", "Kind", "Maker"}},
        {1, {"Member", "Name"}},
    };
    for (const auto &p : picks) {
        SCOPED_TRACE(p.row);
        QTest::mouseClick(chooser, Qt::LeftButton, {}, QPoint(20, chooser->height() / 2));
        QWidget *list = chooser->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 2000));
        // Home first makes the count of Down keys independent of the row highlighted on opening:
        // row 2 is Home, Down, Down.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < p.row; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, 2000));
        // Lets the focus return to the chooser before the checks; a reset to the item fields
        // caused by it would otherwise go unseen.
        QCoreApplication::processEvents();
        EXPECT_EQ(chooser->currentIndex(), p.row);
        EXPECT_EQ(chooser->currentText(), chooserRows(w).value(p.row));
        EXPECT_EQ(tableColumn(w, 1), p.names);
    }
    // Renaming a user field in the table goes into the user names.
    ASSERT_EQ(w->fldTbl()->rowCount(), 2);
    w->fldTbl()->item(1, 1)->setText(QStringLiteral("Reader"));
    ASSERT_EQ(w->Users.size(), 2);
    EXPECT_EQ(w->Users[1].Right, QStringLiteral("Reader"));
    EXPECT_EQ(w->Items[1].Right, QStringLiteral("Title"));
}

TEST_F(EditorTest, TypeMenuSetsTheCellAndTheTypes)
{
    newPers *w = newPers::instance();
    QStringList offered;
    {
        // Stands in for the user at the menu while it is in scope, and records the entries
        // offered. The block ends it before the next chooser is set up.
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Numeric"), &offered));
        EXPECT_TRUE(w->fldTbl_CellClick(2, 3, 0, 0));
    }
    // "Date" is not offered, although the clicked cell held it until now.
    EXPECT_EQ(offered, QStringList({"Any", "Numeric", "Popup Only"}));
    EXPECT_EQ(w->fldTbl()->item(2, 3)->text(), QStringLiteral("Numeric"));
    EXPECT_EQ(w->ItemTypes.at(2), QStringLiteral("Numeric"));
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Popup Only")));
        w->fldTbl_CellClick(3, 3, 0, 0); // past the end of the types list
    }
    // The list had three types, so the choice for row 3 lengthens it to four. Row 2 keeps the
    // "Numeric" chosen before.
    EXPECT_EQ(w->ItemTypes, QStringList({"Any", "Any", "Numeric", "Popup Only"}));
    {
        // No entry has this text, so the menu closes without a choice and both the cell and the
        // list keep "Any".
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("nothing")));
        w->fldTbl_CellClick(0, 3, 0, 0); // dismissed
    }
    EXPECT_EQ(w->fldTbl()->item(0, 3)->text(), QStringLiteral("Any"));
    EXPECT_EQ(w->ItemTypes.at(0), QStringLiteral("Any"));
}

TEST_F(EditorTest, ValueListsStayInTheEditorUntilCreate)
{
    newPers *w = openFromSettings();
    // References, so that texts recorded by later clicks are seen through them.
    const QStringList &shownTexts = entry.shown;
    const QString &label = entry.label;
    entry.answer = QStringLiteral("Bosch\nMakita");
    // Taken before the first click, so that a list written too early to either personality would
    // show up as a difference.
    const auto inUse = snapshot(english(QStringLiteral("Shop")));
    const auto defaults = snapshot(english(QStringLiteral("Default")));

    EXPECT_TRUE(w->fldTbl_CellClick(0, 2, 0, 0)); // the id field has no list
    EXPECT_TRUE(shownTexts.isEmpty());
    w->fldTbl_CellClick(2, 2, 0, 0);
    EXPECT_EQ(label, QStringLiteral("Enter Values Below On Seperate Lines"));
    // A new personality starts with the lists of "Default".
    EXPECT_EQ(shownTexts.value(0).toUtf8(), read(english(QStringLiteral("Default")) + QStringLiteral("/DataList/datalist2")));
    w->fldTbl_CellClick(2, 2, 0, 0);
    EXPECT_EQ(shownTexts.value(1), QStringLiteral("Bosch\nMakita")); // the edit is shown again
    // Kept under the file name of the list, which ends in the line number: a click on item row 2
    // gives datalist2.
    EXPECT_EQ(w->editedValueLists.value(QStringLiteral("datalist2")), QStringLiteral("Bosch\nMakita"));
    // Nothing on disk has changed.
    EXPECT_EQ(snapshot(english(QStringLiteral("Shop"))), inUse);
    EXPECT_EQ(snapshot(english(QStringLiteral("Default"))), defaults);

    // Cancel drops them.
    QPointer<newPers> closing(w);
    w->creCanBtn_Action(1);
    EXPECT_FALSE(newPers::isOpen());
    // The personalities folder holds just the files of "Shop" and "Default", so Cancel left no new
    // personality behind, not even a partly written one.
    EXPECT_EQ(snapshot(P()).size(), (snapshot(english(QStringLiteral("Shop"))).size() +
                                     snapshot(english(QStringLiteral("Default"))).size()));
    EXPECT_TRUE(switched.isEmpty());
    // Closing must clear the shared window at once, even if the old object is still waiting to be
    // deleted; otherwise instance() would return it along with its edits.
    newPers *fresh = newPers::instance();
    EXPECT_NE(fresh, closing.data());
    EXPECT_TRUE(fresh->editedValueLists.isEmpty());
}

TEST_F(EditorTest, EditingTheCurrentPersonalityShowsItsOwnLists)
{
    newPers *w = newPers::instance();
    // With the name of the personality in use, the click shows that personality's own datalist2.
    // Under another name it shows the one of "Default", as the test above does with "Untitled".
    w->nameFld()->setText(QStringLiteral("Shop"));
    w->fldTbl_CellClick(2, 2, 0, 0);
    EXPECT_EQ(entry.shown, QStringList{QStringLiteral("shop kinds")});
    EXPECT_TRUE(w->editedValueLists.isEmpty()); // cancelled: nothing kept
}

TEST_F(EditorTest, CreateWritesThePersonalityAndSwitchesToIt)
{
    newPers *w = openFromSettings();
    // Carriage returns here, line feeds in the test above: the entry may hand back either. The
    // file is checked to have CR.
    entry.answer = QStringLiteral("Bosch\rMakita");
    // The spaces must not reach the folder name or the callback, which are both checked as
    // "Garage".
    w->nameFld()->setText(QStringLiteral(" Garage "));
    w->fldTbl()->item(0, 1)->setText(QStringLiteral("Tool No"));
    w->fldTbl_CellClick(3, 2, 0, 0);
    QPointer<newPers> guard(w);
    w->creCanBtn_Action(0);
    EXPECT_EQ(switched, QStringList({"Garage"}));
    EXPECT_FALSE(newPers::isOpen());
    const QString e = english(QStringLiteral("Garage"));
    // The renamed line stands where the old name stood. Lines are matched by position across the
    // names, the types and the value lists, so a rename must not move one.
    EXPECT_EQ(read(e + QStringLiteral("/fieldnames.fil")),
              QByteArray("<User>\rMember\rName\r<Item>\rTool No\rTitle\rKind\rMaker\r<Location>\rRoom\r<End>"));
    // The gaps in the types are written as they were loaded: three item types for four names. The
    // item section comes first here, while the other two files begin with the user section.
    EXPECT_EQ(read(e + QStringLiteral("/fieldtypes.fil")),
              QByteArray("<Item>\rAny\rAny\rDate\r<User>\rAny\r<Location>\rAny\r<End>"));
    EXPECT_EQ(read(e + QStringLiteral("/datanames.fil")), QByteArray("<User>\rmember\r<Item>\rtool\r<Location>\rroom\r<End>"));
    EXPECT_EQ(read(e + QStringLiteral("/DataList/datalist3")), QByteArray("Bosch\rMakita"));
    // The personality in use keeps its own lists.
    EXPECT_FALSE(QFileInfo::exists(english(QStringLiteral("Shop")) + QStringLiteral("/DataList/datalist3")));
    // Deferred deletion is not carried out by simply returning from the handler; the event has to
    // be delivered before the guard can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// Create called directly with a blank name acts like leaving the blank name field: back to step 1
// at 134. It does so without a message or a question, and the window stays open.
TEST_F(EditorTest, CreateWithABlankNameWritesNothing)
{
    newPers *w = newPers::instance();
    w->nameFld()->setText(QStringLiteral("  "));
    const QStringList before = entries(P());
    w->creCanBtn_Action(0);
    EXPECT_EQ(w->Height(), 134);
    EXPECT_FALSE(shown(w->step2Canv()));
    EXPECT_FALSE(w->creCanBtn(0)->isEnabled());
    EXPECT_TRUE(newPers::isOpen());
    EXPECT_EQ(entries(P()), before);
    EXPECT_TRUE(rec.ui.events.isEmpty());
}

TEST_F(EditorTest, DecliningTheOverwriteKeepsTheEditorOpenAndSwitchesNothing)
{
    newPers *w = openFromSettings();
    w->nameFld()->setText(QStringLiteral("Shop"));
    const auto before = snapshot(P());
    // Queued before the click because the question is asked and answered inside creCanBtn_Action.
    rec.ui.answers.push_back(ui::Answer::No);
    w->creCanBtn_Action(0);
    EXPECT_EQ(rec.ui.questions().size(), 1);
    EXPECT_TRUE(newPers::isOpen());
    EXPECT_TRUE(switched.isEmpty());
    // The whole folder is compared, so a file replaced before the answer, or a working folder left
    // behind, would be noticed.
    EXPECT_EQ(snapshot(P()), before);
}

// A refused name gives one message and no question. The last check looks for the folder beside the
// personalities, in the support folder itself, where a name with ".." could lead.
TEST_F(EditorTest, RefusedNameKeepsTheEditorOpen)
{
    newPers *w = openFromSettings();
    w->nameFld()->setText(QStringLiteral("../Elsewhere"));
    w->creCanBtn_Action(0);
    EXPECT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(newPers::isOpen());
    EXPECT_TRUE(switched.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(support.file(QStringLiteral("Elsewhere"))));
}

TEST_F(EditorTest, HoverBubbleOverTheFieldNameColumn)
{
    newPers *w = newPers::instance();
    w->show();
    QCoreApplication::processEvents();
    // These sizes are read after the window is shown and its events are handled, when the table
    // has its final layout.
    const int header = w->fldTbl()->horizontalHeader()->height();
    const int x1 = w->fldTbl()->columnViewportPosition(1) + 5;
    const int x3 = w->fldTbl()->columnViewportPosition(3) + 5;
    w->fldTbl_MouseMove(x1, header + 10);
    EXPECT_TRUE(shown(w->popupString1()));
    EXPECT_EQ(w->popupString1()->x(), x1);
    // The handler takes table coordinates with the header included. The height is carried over to
    // the window and 12 added to put the bubble below the pointer: with the table top at 200 + 70
    // = 270, that is 270 + header + 10 + 12.
    EXPECT_EQ(w->popupString1()->y(), w->fldTbl()->mapTo(w, QPoint(0, 0)).y() + header + 10 + 12);
    w->fldTbl_MouseMove(x3, header + 10);
    EXPECT_FALSE(shown(w->popupString1()));
    // Brings the bubble up again, so that leaving the table has something to hide.
    w->fldTbl_MouseMove(x1, header + 10);
    w->fldTbl_MouseExit();
    EXPECT_FALSE(shown(w->popupString1()));
}

TEST_F(EditorTest, FieldTableRendersWithoutASelection)
{
    newPers *w = newPers::instance();
    w->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->fldTbl()->selectionMode(), QAbstractItemView::NoSelection);
    const QImage img = w->fldTbl()->grab().toImage();
    EXPECT_FALSE(img.isNull());
    // The ellipsis of row 1 in column 2 is drawn in its grey.
    const int x = w->fldTbl()->columnViewportPosition(2) + w->fldTbl()->columnWidth(2) / 2 + 2;
    const int y = w->fldTbl()->rowViewportPosition(1) + 15;
    const QPoint at = w->fldTbl()->viewport()->mapTo(w->fldTbl(), QPoint(x, y));
    // The picture covers the whole table, header and frame included, so the point is mapped out of
    // the viewport first. It is then scaled, because the picture has more pixels than the widget
    // on a high density screen.
    EXPECT_EQ(img.pixelColor(at * img.devicePixelRatio()), QColor(147, 147, 147));
}

} // namespace

namespace {

TEST_F(EditorTest, SettingsOpenersAndTheDefaultRefusal)
{
    // Parent of the windows opened below. Each one is deleted here before this goes out of scope,
    // so none is deleted twice.
    QWidget settings;
    // The name is compared ignoring letter case. A refusal returns null and opens no window, so a
    // caller has to check the result.
    EXPECT_EQ(newPers::openCurrent(&settings, QStringLiteral("dEfAuLt"), {}), nullptr);
    EXPECT_EQ(rec.ui.messages(), QStringList({"Editing the default personality is not allowed\n\n"
                                              "Please create a new one or edit another."}));
    EXPECT_FALSE(newPers::isOpen());

    newPers *w = newPers::openCurrent(&settings, QStringLiteral("Shop"), {});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->nameFld()->text(), QStringLiteral("Shop"));
    EXPECT_EQ(w->Height(), 520); // the name set after the opening changes no step
    EXPECT_EQ(w->parentWidget(), &settings);
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    // The button's own text is set only with tagora on, where it is "Save" for an existing
    // personality and "Create" for a new one.
    EXPECT_TRUE(w->creCanBtn(0)->text().isEmpty());
    delete w;

    init::tagora = 1;
    w = newPers::openCurrent(&settings, QStringLiteral("Shop"), {});
    EXPECT_EQ(w->creCanBtn(0)->text(), QStringLiteral("Save"));
    delete w;
    w = newPers::openNew(&settings, {});
    EXPECT_EQ(w->creCanBtn(0)->text(), QStringLiteral("Create"));
    EXPECT_EQ(w->nameFld()->text(), QStringLiteral("Untitled"));
    delete w;
}

} // namespace

namespace {

// Saves a picture of the window under the build folder (or HX_SCREENSHOT_DIR)
// to look at, and returns it.
QImage shoot(QWidget *w, const QString &name)
{
    QCoreApplication::processEvents();
    const QImage img = w->grab().toImage();
    // An HX_SCREENSHOT_DIR that is set wins, then HX_BINARY_DIR, then the temporary folder.
    QString dir = qEnvironmentVariable("HX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("HX_BINARY_DIR", QDir::tempPath());
    img.save(QDir(dir).filePath(name + QStringLiteral(".png")), "PNG");
    return img;
}

TEST_F(EditorTest, StepsLookAsLaidOut)
{
    newPers *w = newPers::instance();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    shoot(w, QStringLiteral("newpers-open"));
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(QLatin1Char('\n')).toStdString();
    // Every control at its place in its container.
    const struct {
        QWidget *control;
        // Relative to the control's container, so fldTbl at 70 inside step3Canv at 200 is 270 down
        // the window. The buttons at 479 follow from the opening height: 520 - 41.
        QRect place;
    } places[] = {
        {w->navInfoBar3(), {0, 0, 502, 30}},   {w->Label10(), {10, 5, 450, 20}},
        {w->nameFld(), {176, 40, 225, 22}},    {w->Label6(), {20, 40, 150, 22}},
        {w->step2Canv(), {0, 71, 502, 130}},   {w->DbField(0), {176, 30, 225, 22}},
        {w->DbField(1), {176, 64, 225, 22}},   {w->DbField(2), {176, 98, 225, 22}},
        {w->Label1(), {20, 30, 150, 22}},      {w->Label2(), {20, 60, 150, 32}},
        {w->Label3(), {20, 94, 150, 32}},      {w->navInfoBar2(), {0, 0, 502, 22}},
        {w->step3Canv(), {0, 200, 502, 265}},  {w->DbChoose(), {177, 35, 313, 20}},
        {w->fldTbl(), {10, 70, 482, 185}},     {w->Label9(), {20, 34, 150, 22}},
        {w->navInfoBar1(), {0, 1, 502, 22}},   {w->creCanBtn(0), {364, 479, 124, 28}},
        {w->creCanBtn(1), {228, 479, 124, 28}},
    };
    for (const auto &p : places)
        EXPECT_EQ(p.control->geometry(), p.place) << p.control->objectName().toStdString();
    EXPECT_EQ(w->Label2()->text(), QStringLiteral("Database 2"));
    EXPECT_EQ(w->Label6()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    w->nameFld()->clear();
    // clear() alone is not relied on to fold the window; the rule is run by hand and, with the
    // name empty, gives the height of step 1.
    w->stepDisplayRule(newPers::CreateHeights);
    const QImage blank = shoot(w, QStringLiteral("newpers-blank"));
    EXPECT_EQ(blank.height(), 134);
    // The buttons' white panel reaches the bottom edge.
    EXPECT_EQ(blank.pixelColor(5, 130), QColor(Qt::white));
}

} // namespace
