// The one builder that turns layout tables into controls: containers and
// pages, window coordinates, locks, design properties, events.
#include "mwtest.h"

#include <QSignalSpy>
#include <QTest>

#include "mainwindow/controlfactory.h"
#include "mainwindow/kinds.h"
#include "mainwindow/layoutbuilder.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"
#include "uicommon/popmenu.h"
#include "uicommon/smallcontrols.h"

using mainwin::control;
using mainwin::LayoutBuilder;
using mainwin::rgb;

// Adds nothing to the shared fixture except a suite name. SetUp gives the window the page tables
// without the pages' handlers, so a handler set in a test here is not competing with a page's own.
class Builder : public MainWindowTest {};

TEST_F(Builder, ContainersPagesAndWindowCoordinates)
{
    mainwin::main &w = mainwin::instance();
    LayoutBuilder b(w);
    // Panel, then group, then label: a parent has to exist before a control names it with in(), as
    // an unknown parent name is refused with a throw.
    b.build(control("PagePanel", "TestPanel").at(0, 66, 1023, 534).lock(mainwin::LockAll).set("PanelCount", 3));
    // The page number given to in() counts from 1, while PagePanel::page() counts from 0, so page
    // 2 here is page(1) below. The position is given in window coordinates, not relative to the
    // panel.
    b.build(control("RectBox", "TestGroup")
                .in("TestPanel", 2)
                .at(32, 103, 968, 59)
                .lock(mainwin::LockLeft | mainwin::LockRight)
                .with({{"title", "Group"}, {"colour", rgb(0x009900)}, {"linesize", 3}}));
    // Also in window coordinates. The builder takes off the group's window position: 223 - 32 =
    // 191 and 130 - 103 = 27, the place expected inside the group below.
    b.build(control("Label", "TestText").in("TestGroup").at(223, 130, 550, 20).set("Text", "inside"));
    auto *panel = qobject_cast<kinds::PagePanel *>(w.ControlByName("TestPanel"));
    auto *group = qobject_cast<RectBox *>(w.ControlByName("TestGroup"));
    auto *text = qobject_cast<kinds::Label *>(w.ControlByName("TestText"));
    ASSERT_TRUE(panel && group && text);
    EXPECT_EQ(group->parentWidget(), panel->page(1));
    EXPECT_EQ(group->geometry(), QRect(32, 37, 968, 59)); // the page starts at 66
    EXPECT_EQ(text->parentWidget(), group);
    EXPECT_EQ(text->geometry(), QRect(191, 27, 550, 20));
    // Mapping back through group, page and panel must return the numbers the record gave, which
    // proves that each level's offset was taken off once.
    EXPECT_EQ(text->mapTo(w.content(), QPoint(0, 0)), QPoint(223, 130));
    EXPECT_EQ(group->title, QStringLiteral("Group"));
    EXPECT_EQ(group->colour, QColor(0, 0x99, 0));
    // Containers resize by their locks first, then their children follow.
    w.setContentSize(1500, 700);
    // Lets any posted resize and layout events run before the geometry is read.
    QCoreApplication::processEvents();
    // Locked on all sides, the panel takes the whole growth: 1500 - 1023 = 477 in width, and 634 -
    // 534 = 100 in height, with its top left corner unmoved.
    EXPECT_EQ(panel->geometry(), QRect(0, 66, 1500, 634));
    // Locked left and right, the group widens by the same 477 as the page that holds it.
    EXPECT_EQ(group->width(), 968 + 477);
    // The label was given no lock, so neither its place in the group nor its size changes when the
    // group widens.
    EXPECT_EQ(text->geometry(), QRect(191, 27, 550, 20));
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues();
}

TEST_F(Builder, FaultsAreRefusedOrReported)
{
    mainwin::main &w = mainwin::instance();
    LayoutBuilder b(w);
    EXPECT_THROW(b.build(control("Gadget", "X1")), std::logic_error);
    EXPECT_THROW(b.build(control("Label", "Toplabel")), std::logic_error);        // name taken
    EXPECT_THROW(b.build(control("ButtonBox", "Box2", 6)), std::logic_error);     // member exists
    EXPECT_THROW(b.build(control("Label", "Box2")), std::logic_error);            // a set needs an index
    EXPECT_THROW(b.build(control("Label", "NoParent").in("Nowhere")), std::logic_error);
    // A property the kind does not know is milder than the faults above: the build does not throw,
    // and the name is noted in the window's build issues.
    b.build(control("Label", "Odd").at(0, 0, 10, 10).set("Wobble", 3));
    // Exactly one entry also shows that the window itself was built without issues and that the
    // five refused records above left none behind.
    ASSERT_EQ(w.buildIssues().size(), 1);
    EXPECT_TRUE(w.buildIssues().first().contains(QStringLiteral("Wobble")));
}

TEST_F(Builder, EventsReachTheNamedHandlers)
{
    mainwin::main &w = mainwin::instance();
    QStringList seen;
    // One handler serves the whole set; the event's index tells which member raised it, here 6.
    w.setHandler("Box2_MouseUp", [&](mainwin::ControlEvent &e) { seen << QStringLiteral("up %1").arg(e.index); });
    w.setHandler("MenuButton_Action", [&](mainwin::ControlEvent &e) { seen << "menu " + e.name; });
    w.setHandler("NavMenu_Action", [&](mainwin::ControlEvent &e) { seen << "nav " + e.text; });
    w.setHandler("Canvas5_MouseDown", [&](mainwin::ControlEvent &e) {
        seen << QStringLiteral("canvas %1,%2").arg(e.x).arg(e.y);
        // The handler's result travels back through the signal's bool pointer. The test starts
        // that bool at false, so reading true afterwards can only come from this line.
        e.result = true;
    });
    w.setHandler("Search_KeyDown", [&](mainwin::ControlEvent &e) {
        seen << "key " + e.text;
        e.result = e.text == QLatin1String("x");
    });
    w.Box2(6)->push();
    w.MenuButton()->push();
    Q_EMIT w.NavMenu()->Action(QStringLiteral("Default"));
    bool accept = false;
    Q_EMIT w.Canvas5()->MouseDown(3, 4, &accept);
    EXPECT_TRUE(accept);
    bool handled = false;
    Q_EMIT w.Search()->KeyDown(QStringLiteral("x"), &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(seen, QStringList({"up 6", "menu MenuButton", "nav Default", "canvas 3,4", "key x"}));
    // The holders' focus and text events come from the field itself.
    int changes = 0;
    // Set on the set's name as a whole, so the index check inside also proves that the change is
    // reported for the field that was written to, number 12.
    w.setHandler("Itemfield_TextChange", [&](mainwin::ControlEvent &e) {
        EXPECT_EQ(e.index, 12);
        ++changes;
    });
    w.Itemfield(12)->setText(QStringLiteral("U0001"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues();
}

TEST_F(Builder, HandlersForNamesTheWindowLacksAreRefused)
{
    mainwin::main &w = mainwin::instance();
    const struct {
        const char *handler;
        bool taken;
    } cases[] = {
        {"Box2_MouseUp", true},          // a set's event
        {"Box2_KeyDown", false},         // not among the set's events
        {"Serch_KeyDown", false},        // no such control
        {"Search_KeyDown", true},        // the table's event of a single control
        {"Search_Wobble", false},        // no such event
        {"Timer4_Action", true},
        {"Timer4", false},               // no event at all
    };
    for (const auto &c : cases) {
        // Taken anew for each case because the issues pile up over the loop: a refused name must
        // add exactly one and an accepted name none.
        const int before = int(w.buildIssues().size());
        EXPECT_EQ(w.setHandler(QString::fromLatin1(c.handler), [](mainwin::ControlEvent &) {}), c.taken) << c.handler;
        // A refused handler must not be stored either, so asking for it afterwards gives the same
        // answer as setting it did.
        EXPECT_EQ(w.hasHandler(QString::fromLatin1(c.handler)), c.taken) << c.handler;
        EXPECT_EQ(int(w.buildIssues().size()), before + (c.taken ? 0 : 1)) << c.handler;
    }
}

TEST_F(Builder, ATimerRaisesItsActionHandler)
{
    mainwin::main &w = mainwin::instance();
    int fired = 0;
    w.setHandler("Timer4_Action", [&](mainwin::ControlEvent &) { ++fired; });
    // Mode 2 has to keep firing, which is why two calls are awaited: a timer that fired once and
    // stopped would fail the count below.
    w.Timer4()->setMode(2);
    (void)QTest::qWaitFor([&] { return fired >= 2; }, 2000);  // the count below says whether it came
    // The timer is stopped before the test returns. The handler holds the local counter by
    // reference, and the window with its timer lives on until TearDown.
    w.Timer4()->setMode(0);
    EXPECT_GE(fired, 2);
}

TEST_F(Builder, AnotherPartsClassTakesOverItsKind)
{
    // Registered before the first call of instance(), since the makers are used while the window
    // is being built; SetUp has already destroyed any earlier window.
    mainwin::registerKind("SidebarContainer", [](QWidget *c, QObject *) -> QObject * {
        auto *box = new kinds::ContainerControl(c);
        // The mark tells this box from one made by the kind's usual maker, which would not carry
        // the property.
        box->setProperty("fromOwner", true);
        return box;
    });
    mainwin::main &w = mainwin::instance();
    ASSERT_NE(w.LabelEditorSidebar(), nullptr);
    EXPECT_TRUE(w.LabelEditorSidebar()->property("fromOwner").toBool());
}

TEST(Kinds, TypedKeysAreOfferedToKeyDownFirst)
{
    kinds::TextField field;
    kinds::TextArea area;
    field.show();
    area.show();
    QStringList offered;
    // Setting handled to true swallows the key. Typing "axb" therefore offers three keys but
    // leaves "ab" in the control.
    auto keepX = [&offered](const QString &key, bool *handled) {
        offered << key;
        *handled = key == QLatin1String("x");
    };
    QObject::connect(&field, &kinds::TextField::KeyDown, keepX);
    QObject::connect(&area, &kinds::TextArea::KeyDown, keepX);
    QTest::keyClicks(&field, QStringLiteral("axb"));
    QTest::keyClicks(&area, QStringLiteral("axb"));
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    EXPECT_EQ(area.toPlainText(), QStringLiteral("ab"));
    // The editing shortcuts are menu commands, not typed keys: never offered.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&area, Qt::Key_A, Qt::ControlModifier);
    // Three keys from the field, then three from the area, and nothing from the two Ctrl+A
    // presses.
    EXPECT_EQ(offered, QStringList({"a", "x", "b", "a", "x", "b"}));
    // The shortcut was not merely withheld from KeyDown: it still did its work and selected the
    // text.
    EXPECT_EQ(field.selectedText(), QStringLiteral("ab"));
}

// Each page's controls are built from the table its own library hands the
// window (through the application, as start-up does); with no tables handed
// over the window is its frame, and the same names answer as bare stand-ins.
TEST_F(Builder, EachPagesControlsComeFromTheTableItsLibraryHandsOver)
{
    using T = mainwin::PageTable;
    const struct {
        T table;
        const char *page;
    } pages[] = {
        {T::MoneyBox, "money box"},
        {T::RecordList, "record list"},
        {T::LabelEditor, "label editor"},
        {T::ReportWizard, "report wizard"},
        {T::ImportWizard, "import wizard"},
        {T::ItemDetails, "item details"},
        {T::UserDetails, "user details"},
        {T::LocationDetails, "location details"},
        {T::Booking, "booking"},
        {T::RecordSelectionHolders, "record selection holders"},
        {T::EditorParkedHolders, "editor's parked holders"},
        {T::EditorToolStrip, "editor's tool strip"},
        {T::PropertyPanels21, "property panels (21)"},
        {T::PropertyPanels22, "property panels (22)"},
        {T::PropertyPanels23, "property panels (23)"},
        {T::PropertyPanels24, "property panels (24)"},
    };
    // A negative index marks a control that stands alone rather than in a set. The window is
    // fetched inside the lambda, so the first lookup after destroyInstance() builds a new one from
    // whatever tables are handed over at that moment.
    auto made = [](const tablewin::ControlRecord &r) {
        mainwin::main &w = mainwin::instance();
        return r.index < 0 ? w.ControlByName(r.name) : w.ControlByNameIndex(r.name, r.index);
    };
    for (const auto &p : pages) {
        const tablewin::LayoutTable table = mainwin::pagesTable(p.table);
        // Must hold before first() and last() are called, as neither may be used on an empty list.
        ASSERT_FALSE(table.isEmpty()) << p.page;
        for (const tablewin::ControlRecord &r : {table.first(), table.last()}) {
            QObject *c = made(r);
            ASSERT_NE(c, nullptr) << p.page << ": " << r.name.toStdString();
            EXPECT_FALSE(c->property("hxPlaceholder").toBool()) << p.page << ": " << r.name.toStdString();
        }
    }
    EXPECT_TRUE(mainwin::instance().buildIssues().isEmpty()) << mainwin::instance().buildIssues();

    // The window goes before the second half, otherwise the lookups would still find the controls
    // built from the tables.
    mainwin::destroyInstance();
    mainwin::removePages();
    for (const auto &p : pages) {
        app::linkPageTables();
        const tablewin::LayoutTable table = mainwin::pagesTable(p.table);
        mainwin::removePages();
        for (const tablewin::ControlRecord &r : {table.first(), table.last()}) {
            QObject *c = made(r);
            ASSERT_NE(c, nullptr) << p.page << ": " << r.name.toStdString();
            EXPECT_TRUE(c->property("hxPlaceholder").toBool()) << p.page << ": " << r.name.toStdString();
        }
    }
}

// A record's design properties by name, in the order first given: a group
// taken with with() and a name given again keep the first place and take
// the last value, and a record changing a group it took leaves the group
// and the other records that took it as they were.
TEST(ControlRecords, AGroupGivesEachNameOnceAndStaysTheGroupsOwn)
{
    using Props = QList<QPair<QString, QVariant>>;
    const Props group = {{"TextFont", "Arial"}, {"TextSize", 12}, {"Bold", false}};
    struct Case {
        const char *name;
        Props first, second;
        Props want;
    } cases[] = {
        {"one group", group, {}, group},
        {"a name repeated in the group", {{"A", 1}, {"B", 2}, {"A", 3}}, {}, {{"A", 3}, {"B", 2}}},
        {"a second group over the first", group, {{"Bold", true}, {"Italic", true}},
         {{"TextFont", "Arial"}, {"TextSize", 12}, {"Bold", true}, {"Italic", true}}},
    };
    for (const Case &c : cases) {
        // In the repeated-name case A arrives as 1, then B as 2, then A as 3: A keeps the first
        // place with the value 3, and B follows. An empty second group changes nothing.
        auto r = control("Label", "l").with(c.first).with(c.second);
        EXPECT_EQ(r.props, c.want) << c.name;
    }
    auto changed = control("Label", "a").with(group).set("TextSize", 18);
    // Taken from the group after the first record changed its own size to 18, so a change leaking
    // into the shared group would show up here as 18 instead of 12.
    const auto other = control("Label", "b").with(group);
    EXPECT_EQ(changed.prop("TextSize"), QVariant(18));
    EXPECT_EQ(other.prop("TextSize"), QVariant(12));
    EXPECT_EQ(group.at(1).second, QVariant(12));
}
