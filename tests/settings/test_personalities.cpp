// The settings window's personalities page: the menu of personalities,
// deleting and editing the current one, and the names it refuses.
#include "personality/personalityfixture.h"

#include "personality/newpers.h"
#include "settings/settingswindow.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/popmenu.h"
#include "uicommon/uicommon.h"
#include "uicommon/textEntry.h"
#include "personality/personalitylinks.h"

#include <QMenu>
#include "uitable/kinds.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>
#include <QTest>

using namespace perstest;
using settingsui::settings;

namespace {

class PersonalitiesPage : public PersonalityTest {
protected:
    void SetUp() override
    {
        init::firsttime = 0;
        makePersonality(QStringLiteral("Shop"),
                        {{QStringLiteral("datanames.fil"), cr("<User>\nmember\n<Item>\ntool\n<Location>\nroom\n<End>")}});
        // Captions the reset commands would rewrite.
        init::prefsmainwindow().setFieldLabel(9, QStringLiteral("old"));
    }
    void TearDown() override
    {
        if (newPers::isOpen())
            delete newPers::instance();
        for (bool label : {false, true})
            if (settings::isOpen(label))
                delete settings::instance(label);
        init::tagora = 0;
        PersonalityTest::TearDown();
    }
    settings *open(const QString &current)
    {
        init::prefsdictionary.setValue(QStringLiteral("personality"), current);
        settings *w = settings::showStep(2, nullptr);
        EXPECT_EQ(w->prefpanel()->value(), 4);
        EXPECT_EQ(w->mainprefs(2)->text(), current);
        return w;
    }
};

TEST_F(PersonalitiesPage, DeleteCurrentRemovesItAndSwitchesToDefault)
{
    init::data1title = QStringLiteral("item");
    init::data2title = QStringLiteral("user");
    init::data3title = QStringLiteral("location");
    settings *w = open(QStringLiteral("Shop"));
    rec.ui.answers.push_back(ui::Answer::Yes);
    w->Box2_MouseUp(14);
    EXPECT_EQ(rec.ui.questions(), QStringList{QStringLiteral("Are you sure you want to delete the Shop Personality?")});
    EXPECT_FALSE(QFileInfo::exists(P() + QStringLiteral("/Shop")));
    EXPECT_EQ(entries(P()), QStringList{QStringLiteral("Default")}) << "nothing left aside";
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("personality"), QString()).toString(),
              QStringLiteral("Default"));
    EXPECT_EQ(w->mainprefs(2)->text(), QStringLiteral("Default"));
    // The seven reset commands, in order, with the Default personality's words.
    EXPECT_EQ(personality::resetCommands(true), (QStringList{"Reset Default Item List", "Reset Default User List",
                                     "Reset Default Location List", "Reset Item Field Names",
                                     "Reset User Field Names", "Reset Location Field Names",
                                     "Reset Default Overdue List"}));
    // They ran, and the preferences were loaded again with the Default
    // personality applied last: the user captions are its own field names
    // (its "fieldnames.fil"), not the preferences' built-in captions.
    EXPECT_EQ(init::prefsmainwindow().fieldLabel(9), QStringLiteral("User ID"));
}

TEST_F(PersonalitiesPage, RefusedAndUnknownNamesChangeNothing)
{
    // A folder beside the personalities folder that "../x" would reach.
    QDir().mkpath(support.file(QStringLiteral("x")));
    const struct {
        const char *name;
        bool yes;
        QStringList messages;
    } cases[] = {
        {"Default", true, {"You cannot delete the Default Personality"}},
        {"default", true, {"You cannot delete the Default Personality"}},
        {"../x", true, {}},
        {"Missing", true, {}},
        {"Shop", false, {}}, // answered No
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        init::prefsmainwindow().setFieldLabel(9, QStringLiteral("old"));
        settings *w = open(QString::fromLatin1(c.name));
        rec.ui.answers.push_back(c.yes ? ui::Answer::Yes : ui::Answer::No);
        w->Box2_MouseUp(14);
        EXPECT_EQ(rec.ui.messages(), c.messages);
        EXPECT_TRUE(QFileInfo(support.file(QStringLiteral("x"))).isDir());
        EXPECT_TRUE(QFileInfo(P() + QStringLiteral("/Shop")).isDir());
        EXPECT_EQ(init::prefsmainwindow().fieldLabel(9), QStringLiteral("old")) << "no reset command ran";
        EXPECT_EQ(w->mainprefs(2)->text(), QString::fromLatin1(c.name));
        delete w;
    }
}

TEST_F(PersonalitiesPage, EditCurrent)
{
    settings *w = open(QStringLiteral("Default"));
    w->Box2_MouseUp(39);
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Editing the default personality is not allowed\n\n"
                                                            "Please create a new one or edit another.")});
    EXPECT_FALSE(newPers::isOpen());
    delete w;
    w = open(QStringLiteral("../x"));
    w->Box2_MouseUp(39);
    EXPECT_FALSE(newPers::isOpen());
    delete w;
    w = open(QStringLiteral("Shop"));
    w->Box2_MouseUp(39);
    ASSERT_TRUE(newPers::isOpen());
    EXPECT_EQ(newPers::instance()->nameFld()->text(), QStringLiteral("Shop"));
    EXPECT_EQ(newPers::instance()->parentWidget(), w);
}

// The editor that "Create New" opens, worked with Tab: from the name box
// through the record words and the kind menu to the field table, and on
// from the table back to the name box; Shift+Tab from the table goes back
// to the kind menu. The focus never stays in the table.
TEST_F(PersonalitiesPage, TabLeavesTheEditorsFieldTable)
{
    makePersonality(QStringLiteral("Kit"),
                    {{QStringLiteral("fieldnames.fil"),
                      cr("<User>\nMember\n<Item>\nCode\nTitle\nKind\n<Location>\nRoom\n<End>")},
                     {QStringLiteral("datanames.fil"), cr("<User>\nmember\n<Item>\ntool\n<Location>\nroom\n<End>")}});
    init::data1title = QStringLiteral("tool");
    init::data2title = QStringLiteral("member");
    init::data3title = QStringLiteral("room");
    settings *w = open(QStringLiteral("Kit"));
    QTest::mouseClick(w->Box2(38), Qt::LeftButton, {}, QPoint(5, 5)); // Create New
    ASSERT_TRUE(newPers::isOpen());
    newPers *e = newPers::instance();
    e->show();
    newPersTable *table = e->fldTbl();
    ASSERT_GT(table->rowCount(), 0);
    const struct {
        const char *press;
        Qt::Key key;
        QWidget *after;
    } cases[] = {{"Tab", Qt::Key_Tab, e->nameFld()}, {"Shift+Tab", Qt::Key_Backtab, e->DbChoose()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.press);
        e->nameFld()->setFocus(Qt::TabFocusReason);
        QStringList passed;
        for (int i = 0; i < 5; ++i) { // the three words and the menu: then the table
            QTest::keyClick(e->focusWidget(), Qt::Key_Tab);
            passed << (e->focusWidget() ? e->focusWidget()->objectName() : QStringLiteral("none"));
        }
        ASSERT_EQ(e->focusWidget(), table) << passed.join(' ').toStdString();
        QTest::keyClick(table, c.key);
        EXPECT_EQ(e->focusWidget(), c.after) << (e->focusWidget() ? e->focusWidget()->objectName().toStdString() : "none");
    }
}

// The editor that "Create New" opens keeps what was typed when Escape is
// pressed, once to give a field name back and once more: only its Cancel
// and Create close it. Cancel then closes it with nothing written.
TEST_F(PersonalitiesPage, EscapeLeavesTheEditorWithWhatWasTyped)
{
    settings *w = open(QStringLiteral("Shop"));
    QTest::mouseClick(w->Box2(38), Qt::LeftButton, {}, QPoint(5, 5)); // Create New
    ASSERT_TRUE(newPers::isOpen());
    newPers *e = newPers::instance();
    e->show();
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e));
    const QStringList before = entries(P());
    e->nameFld()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(e->nameFld(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e->nameFld(), QStringLiteral("Workshop"));
    for (QWidget *at : {static_cast<QWidget *>(e->nameFld()), static_cast<QWidget *>(e)}) {
        QTest::keyClick(at, Qt::Key_Escape);
        QCoreApplication::processEvents();
        ASSERT_TRUE(newPers::isOpen());
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(e->nameFld()->text(), QStringLiteral("Workshop"));
    }
    QTest::mouseClick(e->creCanBtn(1), Qt::LeftButton, {}, QPoint(5, 5)); // Cancel
    EXPECT_FALSE(newPers::isOpen());
    EXPECT_EQ(entries(P()), before);
}

// A value list an older program wrote in an 8-bit encoding, clicked in the
// editor's field table, shows its accents in the text sheet, and the new
// personality's copy is written as UTF-8 with them (they used to come back
// as replacement characters).
TEST_F(PersonalitiesPage, AValueListInAnOlderEncodingKeepsItsAccents)
{
    const QString defaultList = english(QStringLiteral("Default")) + QStringLiteral("/DataList/datalist2");
    const QByteArray kept = testutil::readFile(defaultList);
    const auto restore = qScopeGuard([&] { testutil::writeFile(defaultList, kept); });
    makePersonality(QStringLiteral("Kit"),
                    {{QStringLiteral("fieldnames.fil"),
                      cr("<User>\nMember\n<Item>\nCode\nTitle\nKind\n<Location>\nRoom\n<End>")},
                     {QStringLiteral("datanames.fil"), cr("<User>\nmember\n<Item>\ntool\n<Location>\nroom\n<End>")}});
    init::data1title = QStringLiteral("tool");
    init::data2title = QStringLiteral("member");
    init::data3title = QStringLiteral("room");
    // The real text sheet, not the fixture's script.
    personality::textentry().install(nullptr);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"Windows-1252", QByteArray("Caf\xe9\nD\xfcsseldorf")},
        {"Mac Roman", QByteArray("Caf\x8e\nD\x9fsseldorf")},
    };
    int made = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::writeFile(defaultList, c.bytes));
        settings *w = open(QStringLiteral("Kit"));
        QTest::mouseClick(w->Box2(38), Qt::LeftButton, {}, QPoint(5, 5)); // Create New
        ASSERT_TRUE(newPers::isOpen());
        newPers *e = newPers::instance();
        e->show();
        const QString name = QStringLiteral("Workshop%1").arg(++made);
        e->nameFld()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(e->nameFld(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e->nameFld(), name);
        // The sheet is modal: the user's part is played once it shows.
        QString shown;
        bool answered = false;
        // Looked for a second at most, and never once this case is over.
        auto live = std::make_shared<int>(100);
        const auto over = qScopeGuard([live] { *live = 0; });
        std::function<void()> answer = [&, live] {
            if (*live <= 0)
                return;
            textEntry *sheet = nullptr;
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *s = qobject_cast<textEntry *>(t); s && s->isVisible())
                    sheet = s;
            if (!sheet) {
                --*live;
                QTimer::singleShot(10, answer);
                return;
            }
            shown = sheet->mainTxt()->toPlainText();
            sheet->mainTxt()->setFocus();
            QTest::keyClick(sheet->mainTxt(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(sheet->mainTxt(), Qt::Key_Return);
            QTest::keyClicks(sheet->mainTxt(), "Lamp");
            QTest::mouseClick(sheet->findChild<ButtonBox *>(QStringLiteral("okBtn")), Qt::LeftButton, {},
                              QPoint(5, 5));
            answered = true;
        };
        newPersTable *table = e->fldTbl();
        ASSERT_GT(table->rowCount(), 2);
        QTimer::singleShot(0, answer);
        const QRect cell = table->visualRect(table->model()->index(2, 2));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(answered);
        EXPECT_EQ(shown, QStringLiteral("Caf\u00e9\nD\u00fcsseldorf"));
        QTest::mouseClick(e->creCanBtn(0), Qt::LeftButton, {}, QPoint(5, 5)); // Create
        EXPECT_FALSE(newPers::isOpen());
        EXPECT_EQ(testutil::readFile(english(name) + QStringLiteral("/DataList/datalist2")),
                  QByteArray("Caf\xc3\xa9\nD\xc3\xbcsseldorf\nLamp"));
        delete w;
    }
}

TEST_F(PersonalitiesPage, MenuListsThePersonalitiesAndSwitches)
{
    testutil::writeFile(P() + QStringLiteral("/a file"), "x");
    settings *w = open(QStringLiteral("Default"));
    // The press opens the menu; the user picks "Shop".
    QStringList offered;
    uicommon::ScopedMenuChooser chooser([&](QMenu *menu, const QPoint &) -> QAction * {
        QAction *pick = nullptr;
        for (QAction *a : menu->actions()) {
            offered << uicommon::menuRowText(a);
            if (uicommon::menuRowText(a) == QLatin1String("Shop"))
                pick = a;
        }
        return pick;
    });
    QTest::mousePress(w->Box2(12), Qt::LeftButton);
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"Default", "Shop"}));
    EXPECT_EQ(w->navlistchoice, 12);
    EXPECT_EQ(w->mainprefs(2)->text(), QStringLiteral("Shop"));
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("personality"), QString()).toString(), QStringLiteral("Shop"));
    // The name is chosen, never typed.
    rec.ui.clear();
    w->mainprefs(2)->setEnabled(true);
    QTest::keyClick(w->mainprefs(2), Qt::Key_A);
    EXPECT_EQ(rec.ui.messages(), QStringList{"You cannot type into this field select from the popup list"});
    EXPECT_EQ(w->mainprefs(2)->text(), QStringLiteral("Shop"));
}

TEST_F(PersonalitiesPage, LabelCloseBoxWhileAPersonalityIsPutInUse)
{
    // The label window's close box, pressed while a personality is being
    // put in use: the close waits for the event loop, the switch ends
    // whole, then the window goes. The close is there before the switch
    // and the switch's first yield comes due at once, so the close arrives
    // inside the switch, as one the window system sends while it runs.
    init::tagora = 1;
    makePersonality(QStringLiteral("Works"),
                    {{QStringLiteral("fieldnames.fil"),
                      cr("<User>\nName\nAddress\n<Item>\nTitle\nMaker\n<Location>\nRoom\n<End>")},
                     {QStringLiteral("LabelTemplates/Shelf Label"), QByteArray("layout")}});
    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Default"));
    settings *w = settings::showStep(3, nullptr);
    ASSERT_EQ(w->objectName(), QStringLiteral("settingsVendrix"));
    QPointer<settings> p = w;
    QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
    w->navlistchoice = 12;
    QTest::qSleep(20);
    w->NavMenu_Action(QStringLiteral("Works"));
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(w->mainprefs(2)->text(), QStringLiteral("Works"));
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("personality"), QString()).toString(), QStringLiteral("Works"));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
    EXPECT_FALSE(settings::isOpen(true));
}

} // namespace
