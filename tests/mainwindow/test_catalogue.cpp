// The control catalogue and the accessors: every name and index of the
// catalogue answers with a control of its declared class, nothing else does.
#include "mwtest.h"

#include <QMap>
#include <QSet>
#include <QWidget>

#include "mainwindow/catalogue.h"
#include "mainwindow/kinds.h"
#include "mainwindow/layoutrecord.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/CalBlock.h"
#include "uicommon/Canvas.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/LimitedField.h"
#include "uicommon/popmenu.h"
#include "uicommon/smallcontrols.h"

namespace cat = mainwin::catalogue;

// Compares the control catalogue with itself, with fixed totals and with the controls the main
// window really holds. The first tests need no window: they count names and controls by kind,
// group and class, and match the set classes with the catalogue. The Accessors tests then look up
// controls through the window by name, by name and index and through the typed accessors, and
// expect the same object each way. A name stands either for a single control or for a set whose
// members are told apart by index. A control added to the catalogue changes several of the totals,
// which have to be updated together.
TEST(Catalogue, CountsOfNamesAndControls)
{
    // The totals fit together: 245 singles and 34 sets make 279 names, and 245 singles with 471
    // set members make 716 controls.
    EXPECT_EQ(cat::names().size(), 279);
    EXPECT_EQ(cat::controlCount(), 716);
    int sets = 0, singles = 0, members = 0;
    for (const auto &n : cat::names()) {
        if (n.isSet) {
            ++sets;
            // A set counts once as a name, and its members are added up separately.
            members += int(n.members.size());
        } else {
            ++singles;
        }
    }
    EXPECT_EQ(singles, 245);
    EXPECT_EQ(sets, 34);
    EXPECT_EQ(members, 471);
}

TEST(Catalogue, NamesAndControlsPerGroup)
{
    // group: names, controls
    const QMap<QString, QPair<int, int>> want = {
        {"window", {10, 17}},  {"nonvisual", {10, 10}}, {"value0", {8, 27}},  {"value1", {29, 36}},
        {"value2", {15, 18}},  {"value3", {16, 25}},    {"value4", {26, 103}}, {"value5", {17, 79}},
        {"value6", {24, 45}},  {"value7", {15, 71}},    {"value8", {12, 24}}, {"value12", {18, 63}},
        {"parked", {112, 198}},
    };
    // Names are collected in a set, so a name with several entries in one group counts once there.
    // The same name may appear in more than one group: the name figures above add up to 312, more
    // than the 279 different names, while the control figures add up to exactly 716.
    QMap<QString, QSet<QString>> names;
    QMap<QString, int> controls;
    for (const auto &e : cat::entries()) {
        names[e.group].insert(e.name);
        // An entry of a set brings as many controls as it lists indexes, and a single brings one.
        controls[e.group] += e.isSet ? int(e.indexes.size()) : 1;
    }
    // The loop below visits the expected groups alone, so this size check is what catches an
    // additional group in the catalogue.
    EXPECT_EQ(cat::groups().size(), want.size());
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        EXPECT_EQ(names.value(it.key()).size(), it.value().first) << it.key();
        EXPECT_EQ(controls.value(it.key()), it.value().second) << it.key();
    }
}

TEST(Catalogue, NamesPerClass)
{
    // class: names, of them sets
    const QMap<QString, QPair<int, int>> want = {
        {"ButtonBox", {51, 6}},       {"Label", {45, 15}},         {"Canvas", {31, 2}},
        {"TextField", {28, 4}},       {"RectBox", {16, 0}},        {"Rectangle", {12, 0}},
        {"navInfoBar", {11, 0}},      {"PopupMenu", {11, 0}},      {"Listbox", {10, 0}},
        {"PagePanel", {9, 0}},        {"PopupArrow", {6, 3}},      {"CheckBox", {6, 0}},
        {"popmenu", {6, 0}},          {"RoundRectangle", {5, 0}},  {"Timer", {4, 0}},
        {"TextArea", {4, 0}},         {"ScrollBar", {4, 0}},       {"findbox", {2, 1}},
        {"ServerSocket", {2, 0}},     {"SegmentedControl", {2, 0}}, {"GridDisplayListbox", {2, 0}},
        {"CustomheiFld", {2, 0}},     {"LimitedField", {1, 1}},    {"CalBlock", {1, 1}},
        {"TCPSocket", {1, 1}},        {"labelcanvas", {1, 0}},     {"LB_DataOnDemand", {1, 0}},
        {"SidebarContainer", {1, 0}}, {"HTTPSocket", {1, 0}},      {"SMTPSocket", {1, 0}},
        {"Serial", {1, 0}},           {"Separator", {1, 0}},
    };
    // A class met for the first time starts at zero for both numbers, because the map creates its
    // pair with default values.
    QMap<QString, QPair<int, int>> got;
    for (const auto &n : cat::names()) {
        got[n.cls].first++;
        if (n.isSet)
            got[n.cls].second++;
    }
    // Comparing whole maps also reports a class that is present on one side and absent on the
    // other. The expected figures add up to 279 names, of which 34 are sets.
    EXPECT_EQ(got, want);
}

TEST(Catalogue, SetClassesHoldExactlyTheCatalogueMembers)
{
    ASSERT_EQ(cat::setClasses().size(), 34);
    for (const auto &s : cat::setClasses()) {
        const cat::Name *n = cat::find(s.name);
        // ASSERT stops the test here, because the next lines use the pointer.
        ASSERT_NE(n, nullptr) << s.name;
        EXPECT_TRUE(n->isSet) << s.name;
        EXPECT_EQ(n->cls, s.baseKind) << s.name;
        // Lists are compared element by element, so the members have to be in the same order as
        // well.
        EXPECT_EQ(n->members, s.members) << s.name;
        // The template index names one of the set's own members; an index outside the set would
        // refer to no control.
        EXPECT_TRUE(s.members.contains(s.templateIndex)) << s.name;
    }
    // And every set of the catalogue has a class.
    for (const auto &n : cat::names())
        if (n.isSet)
            EXPECT_NE(cat::findSet(n.name), nullptr) << n.name;
}

TEST(Catalogue, IndexListsParse)
{
    // Both ends of a range are included: "0-2" gives 0, 1 and 2, then comes the lone 4, and
    // "10-12" gives 10, 11 and 12.
    EXPECT_EQ(cat::parseIndexes("0-2,4,10-12"), (QList<int>{0, 1, 2, 4, 10, 11, 12}));
    EXPECT_EQ(cat::parseIndexes("100"), QList<int>{100});
    EXPECT_TRUE(cat::parseIndexes("").isEmpty());
}

// Adds nothing to the shared window fixture; it gives these tests a suite name of their own.
class Accessors : public MainWindowTest {};

// The declared class of each catalogue class, as a control of the window
// must inherit it.
static const char *qtClassFor(const QString &cls)
{
    // The values are passed to QObject::inherits, which compares full class names, so the
    // namespace has to be written out. Derived classes pass too, which lets labelcanvas be checked
    // as a Canvas and LB_DataOnDemand as a kinds::Listbox.
    static const QMap<QString, const char *> map = {
        {"ButtonBox", "ButtonBox"},           {"Label", "kinds::Label"},
        {"Canvas", "Canvas"},                 {"TextField", "kinds::TextField"},
        {"RectBox", "RectBox"},               {"Rectangle", "kinds::Rectangle"},
        {"navInfoBar", "navInfoBar"},         {"PopupMenu", "kinds::PopupMenu"},
        {"Listbox", "kinds::Listbox"},        {"PagePanel", "kinds::PagePanel"},
        {"PopupArrow", "kinds::PopupArrow"},  {"CheckBox", "kinds::CheckBox"},
        {"popmenu", "popmenu"},               {"RoundRectangle", "kinds::RoundRectangle"},
        {"Timer", "kinds::Timer"},            {"TextArea", "kinds::TextArea"},
        {"ScrollBar", "kinds::ScrollBar"},    {"findbox", "findbox"},
        {"ServerSocket", "kinds::ServerSocket"}, {"SegmentedControl", "kinds::SegmentedControl"},
        {"GridDisplayListbox", "GridDisplayListbox"}, {"CustomheiFld", "CustomheiFld"},
        {"LimitedField", "LimitedField"},     {"CalBlock", "CalBlock"},
        {"TCPSocket", "kinds::TCPSocket"},    {"labelcanvas", "Canvas"},
        {"LB_DataOnDemand", "kinds::Listbox"}, {"SidebarContainer", "kinds::ContainerControl"},
        {"HTTPSocket", "kinds::HTTPSocket"},  {"SMTPSocket", "kinds::SMTPSocket"},
        {"Serial", "kinds::Serial"},          {"Separator", "kinds::Separator"},
    };
    // A class missing from the map gives a name that no control inherits, so the check fails
    // visibly instead of passing a null pointer on.
    return map.value(cls, "none");
}

TEST_F(Accessors, TheWindowHoldsEveryCatalogueControlOnce)
{
    mainwin::main &w = mainwin::instance();
    EXPECT_EQ(w.controlCount(), 716);
    EXPECT_EQ(w.nameCount(), 279);
    // The problems noted while the window was built are printed with the failure.
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues();
    for (const auto &n : cat::names()) {
        if (n.isSet) {
            EXPECT_EQ(w.memberIndexes(n.name), n.members) << n.name;
            // The bare name of a set does not lead to one of its members; the index is required.
            EXPECT_EQ(w.ControlByName(n.name), nullptr) << n.name;
            for (int i : n.members) {
                QObject *c = w.ControlByNameIndex(n.name, i);
                // The control is used in the checks that follow, so a missing one has to end the
                // test here.
                ASSERT_NE(c, nullptr) << n.name << " " << i;
                EXPECT_TRUE(c->inherits(qtClassFor(n.cls))) << n.name << " " << i;
                EXPECT_EQ(mainwin::main::indexOf(c), i);
                EXPECT_EQ(mainwin::main::nameOf(c), n.name);
            }
        } else {
            QObject *c = w.ControlByName(n.name);
            ASSERT_NE(c, nullptr) << n.name;
            EXPECT_TRUE(c->inherits(qtClassFor(n.cls))) << n.name;
            // An index of -1 marks a single control and keeps it distinct from member 0 of a set.
            EXPECT_EQ(mainwin::main::indexOf(c), -1) << n.name;
        }
    }
}

TEST_F(Accessors, EveryAccessorAnswersForItsCatalogueEntries)
{
    mainwin::main &w = mainwin::instance();
    // Counts the accessors as the included list expands, so the total can be compared at the end.
    int names = 0;
// The list included below is a series of HX_SINGLE and HX_SET lines, and these macros turn each
// line into checks. For a single control the typed accessor must return the same object as the
// lookup by name.
#define HX_SINGLE(name, type)                                                                                          \
    ++names;                                                                                                           \
    EXPECT_NE(w.name(), nullptr) << #name;                                                                            \
    EXPECT_EQ(static_cast<QObject *>(w.name()), w.ControlByName(QStringLiteral(#name))) << #name;
// For a set, each catalogue index must give a control. Indexes far outside the set, -1 and 100000,
// must give a null pointer rather than a neighbour or a crash.
#define HX_SET(name, type)                                                                                             \
    ++names;                                                                                                           \
    for (int i : cat::find(QStringLiteral(#name))->members)                                                           \
        EXPECT_NE(w.name(i), nullptr) << #name << " " << i;                                                            \
    EXPECT_EQ(w.name(-1), nullptr) << #name;                                                                           \
    EXPECT_EQ(w.name(100000), nullptr) << #name;
#include "mainwindow/controlaccessors.inc"
#undef HX_SINGLE
#undef HX_SET
    // The checks run for the names in the list alone, so a name left out would go unnoticed
    // without this count.
    EXPECT_EQ(names, 279);
}

TEST_F(Accessors, IndexesWithoutMembersGiveNone)
{
    mainwin::main &w = mainwin::instance();
    struct Case {
        const char *set;
        int index;
        bool member;
    };
    // Sets have gaps, so an index between two members need not exist: Userfield has 26 and 75 but
    // not 27. The first index also varies, as itemcover has no 0 while serversock has.
    const Case cases[] = {
        {"Userfield", 27, false}, {"Userfield", 26, true},   {"Userfield", 75, true}, {"Userfield", 93, false},
        {"Fieldlabel1", 0, false}, {"Fieldlabel1", 24, true}, {"Box2", 100, true},     {"Box2", 11, false},
        {"Box2", 3, false},       {"Box2", 12, false},       {"itemcover", 3, true},  {"itemcover", 0, false},
        {"serversock", 0, true},  {"serversock", 1, false},  {"Label18", 7, true},    {"Label21", 12, true},
        {"Label1", 0, false},     {"Label1", 11, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(w.ControlByNameIndex(QString::fromLatin1(c.set), c.index) != nullptr, c.member)
            << c.set << " " << c.index;
    // The typed accessor must agree with the lookup by name in the table above, for a gap as well
    // as for a member.
    EXPECT_EQ(w.Userfield(27), nullptr);
    ASSERT_NE(w.Userfield(75), nullptr);
    EXPECT_TRUE(w.Userfield(75)->inherits("QLineEdit"));
    EXPECT_EQ(w.Box2(11), nullptr);
    EXPECT_EQ(w.ControlByName(QStringLiteral("NoSuchControl")), nullptr);
}

TEST_F(Accessors, TheClassFollowsTheCatalogueNotTheName)
{
    mainwin::main &w = mainwin::instance();
    EXPECT_NE(w.Canvas2(), nullptr); // a ButtonBox
    EXPECT_TRUE(w.Canvas2()->inherits("ButtonBox"));
    // Three names with the same beginning belong to three classes: number 17 is a navInfoBar,
    // number 1 a kinds::RoundRectangle and number 7 a RectBox. Code that derives the class from
    // the name would get two of them wrong.
    EXPECT_TRUE(w.RoundRectangle17()->inherits("navInfoBar"));
    EXPECT_TRUE(w.RoundRectangle1()->inherits("kinds::RoundRectangle"));
    EXPECT_TRUE(w.RoundRectangle7()->inherits("RectBox"));
    EXPECT_TRUE(w.OldRoundRectangle31()->inherits("Canvas"));
    EXPECT_TRUE(w.PushButton1()->inherits("ButtonBox"));
}

TEST_F(Accessors, ParkedAndHiddenControlsAreReturnedAndStayTheSame)
{
    mainwin::main &w = mainwin::instance();
    ButtonBox *hello = w.Box2(100);
    ASSERT_NE(hello, nullptr);
    // isVisibleTo asks whether the control would show if the content were shown, so the answer
    // does not depend on the window being open.
    EXPECT_FALSE(hello->isVisibleTo(w.content()));
    EXPECT_GE(hello->geometry().left(), 1023); // parked to the right
    EXPECT_EQ(hello->text(), QStringLiteral("Hello"));
    LimitedField *status = w.Itemfield(7);
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isVisibleTo(w.content()));
    // A repeated call returns the same object, so callers may rely on its identity and state.
    EXPECT_EQ(w.Itemfield(7), status);
    EXPECT_EQ(w.Box2(100), hello);
}

TEST_F(Accessors, EveryControlComesFromItsStepsTable)
{
    mainwin::main &w = mainwin::instance();
    // The label editor's steps 19 to 24 have their tables: none of their
    // controls is made bare from the catalogue.
    int built = 0;
    for (int step = 19; step <= 24; ++step)
        for (const tablewin::ControlRecord &r : mainwin::layout::step(step)) {
            // A negative index in a record marks a single control, which is looked up without an
            // index.
            QObject *c = r.index < 0 ? w.ControlByName(r.name) : w.ControlByNameIndex(r.name, r.index);
            ASSERT_NE(c, nullptr) << r.name.toStdString();
            EXPECT_FALSE(mainwin::main::isPlaceholder(c)) << r.name.toStdString() << "(" << r.index << ")";
            ++built;
        }
    // Five steps of 30 controls and one of 3 make 153. The count guards the loop above, which
    // would pass without a single check if the tables were empty.
    EXPECT_EQ(built, 30 + 30 + 30 + 30 + 30 + 3);
    // Nothing is bare any more: step 18 makes the parked holders too, and
    // they raise their events.
    QStringList bare;
    for (QObject *c : w.controlsInOrder())
        if (mainwin::main::isPlaceholder(c))
            bare << c->objectName();
    // The names are joined into one string, so a failure lists the bare controls themselves and
    // not just their number.
    EXPECT_EQ(bare.join(QLatin1Char(' ')), QString());
    // Each text joins a control and an event. It is split at the first underscore, so
    // "tablPop_Change" asks whether the control tablPop has the event Change.
    for (const char *holder : {"tablPop_Change", "TextField5_KeyDown", "ContextualMenu1_Action", "Textpop_Paint",
                               "BevelButton21_Action", "BevelButton211_Action", "ContextualMenu21_Action"})
        EXPECT_TRUE(w.catalogueHas(QString::fromLatin1(holder).section('_', 0, 0),
                                   QString::fromLatin1(holder).section('_', 1)))
            << holder;
    // The last steps' parked controls, hidden by their design, raise their set's events.
    ASSERT_NE(w.Box4(37), nullptr);
    EXPECT_FALSE(w.Box4(37)->isVisibleTo(w.content()));
    // Starts at a value that is no member index, so an event that does not arrive cannot be
    // mistaken for a press.
    int pressed = -1;
    // One handler serves the whole set, and the index in the event tells which member was pressed.
    // A push of Box4(37) must therefore arrive as 37.
    w.setHandler(QStringLiteral("Box4_MouseUp"), [&](mainwin::ControlEvent &e) { pressed = e.index; });
    w.Box4(37)->push();
    EXPECT_EQ(pressed, 37);
}
