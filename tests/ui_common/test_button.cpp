#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>

#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "uitest.h"

using Input = ButtonBoxState::Input;
using Look = ButtonBoxState::Look;

namespace {

struct StepCase {
    const char *name;
    bool enabled;
    std::vector<Input> inputs;
    QStringList events;
    std::vector<Look> looks; // look after each input
};

// Records every event a button raises, in order.
QStringList *record(ButtonBox *b)
{
    auto *log = new QStringList;
    QObject::connect(b, &ButtonBox::Action, [log] { *log << "Action"; });
    QObject::connect(b, &ButtonBox::MouseDown, [log] { *log << "MouseDown"; });
    QObject::connect(b, &ButtonBox::MouseUp, [log] { *log << "MouseUp"; });
    QObject::connect(b, &ButtonBox::MouseEnter, [log] { *log << "MouseEnter"; });
    QObject::connect(b, &ButtonBox::MouseExit, [log] { *log << "MouseExit"; });
    QObject::connect(b, &QObject::destroyed, [log] { delete log; });
    return log;
}

class ButtonBoxTest : public ::testing::Test {
protected:
    void SetUp() override { uicommon::setAppActive(true); }
    void TearDown() override { uicommon::setAppActive(true); }
};

TEST(ButtonBoxState, TransitionsRaiseTheEventsInOrderAndSetTheLook)
{
    const std::vector<StepCase> cases = {
        {"click inside", true, {Input::Enter, Input::Press, Input::Release},
         {"MouseEnter", "MouseDown", "Action", "MouseUp"}, {Look::Over, Look::Down, Look::Normal}},
        {"release after leaving", true, {Input::Enter, Input::Press, Input::Exit, Input::Release},
         {"MouseEnter", "MouseDown", "MouseExit", "Action", "MouseUp"},
         {Look::Over, Look::Down, Look::Normal, Look::Normal}},
        {"leave and come back while held", true, {Input::Enter, Input::Press, Input::Exit, Input::Enter},
         {"MouseEnter", "MouseDown", "MouseExit", "MouseEnter"}, {Look::Over, Look::Down, Look::Normal, Look::Down}},
        {"disabled", false, {Input::Enter, Input::Press, Input::Release, Input::Exit}, {"MouseEnter", "MouseExit"},
         {Look::Over, Look::Over, Look::Over, Look::Normal}},
        {"drag leaves", true, {Input::Enter, Input::Press, Input::DragExit}, {"MouseEnter", "MouseDown"},
         {Look::Over, Look::Down, Look::Normal}},
        {"release without press", true, {Input::Enter, Input::Release}, {"MouseEnter"}, {Look::Over, Look::Over}},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        ButtonBoxState s;
        QStringList events;
        for (size_t i = 0; i < c.inputs.size(); ++i) {
            events << s.apply(c.inputs[i], c.enabled);
            EXPECT_EQ(s.look(), c.looks[i]) << "after input " << i;
        }
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(ButtonBoxTest, PointerEventsReachTheOwnerInOrder)
{
    ButtonBox b;
    b.resize(60, 32);
    QStringList *log = record(&b);

    // Released far outside: Action then MouseUp all the same, and the
    // button goes back to its normal look.
    uitest::enter(&b);
    uitest::press(&b, {10, 10});
    uitest::drag(&b, {200, 200});
    uitest::release(&b, {200, 200});
    uitest::leave(&b);
    EXPECT_EQ(*log, QStringList({"MouseEnter", "MouseDown", "MouseExit", "Action", "MouseUp"}));
    EXPECT_EQ(b.state().look(), Look::Normal);

    // Disabled: the pointer is still reported, the press is not.
    log->clear();
    b.setEnabled(false);
    uitest::enter(&b);
    uitest::press(&b, {10, 10});
    uitest::release(&b, {10, 10});
    uitest::leave(&b);
    EXPECT_EQ(*log, QStringList({"MouseEnter", "MouseExit"}));

    // push ignores Enabled and raises MouseUp first.
    log->clear();
    b.push();
    EXPECT_EQ(*log, QStringList({"MouseUp", "Action"}));
}

// A button whose Action closes the window holding it (a dialog's OK): the
// release's later events are not raised on a button that is gone, and
// nothing of it is touched.
TEST_F(ButtonBoxTest, AnActionThatDeletesItsWindowEndsTheRelease)
{
    auto *window = new QWidget;
    auto *b = new ButtonBox(window);
    b->resize(60, 32);
    window->show();
    QStringList heard;
    QObject::connect(b, &ButtonBox::Action, [&heard, window] {
        heard << "Action";
        delete window;
    });
    QObject::connect(b, &ButtonBox::MouseUp, [&heard] { heard << "MouseUp"; });
    QPointer<ButtonBox> alive(b);
    uitest::enter(b);
    uitest::press(b, {10, 10});
    uitest::release(b, {10, 10});
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(heard, QStringList({"Action"}));
}

TEST(ButtonBoxRules, LabelRule)
{
    struct Case {
        QString text, caption, expected;
    } cases[] = {
        {"", " Save ", "Save"},      {"Untitled", "Save", "Save"}, {"untitled", "Save", "Save"},
        {"OK", "Save", "OK"},        {"", "   ", ""},              {"Untitled", "", "Untitled"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ButtonBox::labelFor(c.text, c.caption), c.expected) << c.text << " / " << c.caption;

    // The rule persists through the setter at the next paint.
    ButtonBox b;
    b.resize(60, 24);
    b.setText("Untitled");
    b.setCaption(" Save ");
    uitest::render(&b);
    EXPECT_EQ(b.text(), QString("Save"));
}

TEST(ButtonBoxRules, ImageIsOnlyScaledDownAndCentred)
{
    struct Case {
        int W, H;
        QSize pic;
        QRect expected;
    } cases[] = {
        {40, 30, {64, 64}, {9, 4, 22, 22}},
        {40, 30, {16, 16}, {12, 7, 16, 16}},
        {100, 30, {40, 44}, {40, 4, 20, 22}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ButtonBox::imageRectFor(c.W, c.H, c.pic), c.expected);

    ButtonBox b;
    b.resize(40, 30);
    QPixmap red(64, 64);
    red.fill(QColor(255, 0, 0));
    b.hasImage = true;
    b.buttonImage = red;
    const QImage img = uitest::render(&b);
    EXPECT_EQ(b.imageRect(), QRect(9, 4, 22, 22));
    EXPECT_EQ(uitest::rgb(img, 9, 4), QColor(255, 0, 0));
    EXPECT_EQ(uitest::rgb(img, 30, 25), QColor(255, 0, 0));
    EXPECT_NE(uitest::rgb(img, 8, 15), QColor(255, 0, 0));
    EXPECT_NE(uitest::rgb(img, 31, 15), QColor(255, 0, 0));
}

} // namespace

namespace {
enum class Scheme { Plain, Default, Custom };
struct ColourCase {
    const char *name;
    Scheme scheme;
    Look look;
    QColor at8;    // background at (5, 8) of a 60 x 32 button
    QColor border; // (30, 0)
};

void applyScheme(ButtonBox &b, Scheme s)
{
    b.isDefault = s == Scheme::Default;
    b.UseDefaultColors = s != Scheme::Custom;
}

void putInLook(ButtonBox &b, Look look)
{
    if (look != Look::Normal)
        uitest::enter(&b);
    if (look == Look::Down)
        uitest::press(&b, {5, 5});
}

TEST_F(ButtonBoxTest, BackgroundAndBorderColoursOfEachLook)
{
    // Row 8 of 32 mixes 3/4 of the top colour with 1/4 of the bottom one.
    const std::vector<ColourCase> cases = {
        {"plain normal", Scheme::Plain, Look::Normal, {251, 251, 251}, {153, 153, 153}},
        {"plain hover", Scheme::Plain, Look::Over, {254, 254, 254}, {153, 153, 153}},
        {"plain pressed", Scheme::Plain, Look::Down, {245, 246, 245}, {153, 153, 153}},
        {"default normal", Scheme::Default, Look::Normal, {42, 142, 249}, {19, 117, 227}},
        {"default hover", Scheme::Default, Look::Over, {45, 148, 250}, {19, 117, 227}},
        {"default pressed", Scheme::Default, Look::Down, {38, 130, 249}, {19, 117, 227}},
        {"custom normal", Scheme::Custom, Look::Normal, {250, 250, 250}, {125, 125, 125}},
        {"custom hover", Scheme::Custom, Look::Over, {211, 210, 213}, {125, 125, 125}},
        {"custom pressed", Scheme::Custom, Look::Down, {142, 142, 149}, {125, 125, 125}},
    };
    for (const ColourCase &c : cases) {
        SCOPED_TRACE(c.name);
        ButtonBox b;
        b.resize(60, 32);
        applyScheme(b, c.scheme);
        putInLook(b, c.look);
        ASSERT_EQ(b.state().look(), c.look);
        const QImage img = uitest::render(&b);
        EXPECT_EQ(uitest::rgb(img, 5, 8), c.at8);
        EXPECT_EQ(uitest::rgb(img, 30, 0), c.border);
        EXPECT_EQ(uitest::rgb(img, 0, 16), c.border);
    }
}

TEST_F(ButtonBoxTest, HoverNeedsAnActiveApplicationAndAnEnabledButton)
{
    struct Case {
        const char *name;
        bool active, enabled, showsMouseOver;
        QColor at8;
    } cases[] = {
        {"active", true, true, true, {211, 210, 213}},
        {"inactive", false, true, true, {250, 250, 250}},
        {"disabled", true, false, true, {250, 250, 250}},
        {"hover switched off", true, true, false, {250, 250, 250}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uicommon::setAppActive(c.active);
        ButtonBox b;
        b.resize(60, 32);
        b.UseDefaultColors = false;
        b.showsMouseOver = c.showsMouseOver;
        b.setEnabled(c.enabled);
        uitest::enter(&b);
        EXPECT_EQ(uitest::rgb(uitest::render(&b), 5, 8), c.at8);
    }
}

TEST_F(ButtonBoxTest, FlatFillsAndTransparency)
{
    ButtonBox b;
    b.resize(60, 32);
    b.UseDefaultColors = false;
    b.hasGradient = false;
    b.fillColour = QColor(0, 0, 200);
    EXPECT_EQ(uitest::rgb(uitest::render(&b, Qt::white), 5, 8), QColor(0, 0, 200));

    // Half transparent over white; a button that only appears disabled is
    // drawn opaque.
    b.transparency = 50;
    const QColor half = uitest::rgb(uitest::render(&b, Qt::white), 5, 8);
    EXPECT_NEAR(half.red(), 127, 1);
    EXPECT_NEAR(half.blue(), 227, 1);
    b.appearsDisabled = true;
    EXPECT_EQ(uitest::rgb(uitest::render(&b, Qt::white), 5, 8), QColor(0, 0, 200));

    // Without a back colour the normal look leaves the backdrop.
    b.appearsDisabled = false;
    b.transparency = 0;
    b.hasBackColour = false;
    EXPECT_EQ(uitest::rgb(uitest::render(&b, QColor(10, 20, 30)), 5, 8), QColor(10, 20, 30));
}

TEST_F(ButtonBoxTest, TabLookOpensTheBottomEdgeOfTheSelectedMember)
{
    struct Case {
        const char *name;
        int index, selected, borderWidth;
        Look look;
        QColor bottom; // (30, 31)
    } cases[] = {
        {"selected", 2, 2, 1, Look::Normal, {242, 244, 242}},
        {"selected, hover", 2, 2, 1, Look::Over, {254, 254, 254}},
        {"selected, pressed", 2, 2, 1, Look::Down, {254, 254, 254}},
        {"not selected", 1, 2, 1, Look::Normal, {153, 153, 153}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ButtonBox b;
        b.resize(60, 32);
        b.isTab = true;
        b.setIndex(c.index);
        b.selected = c.selected;
        b.borderWidth = c.borderWidth;
        putInLook(b, c.look);
        const QImage img = uitest::render(&b);
        EXPECT_EQ(uitest::rgb(img, 30, 31), c.bottom);
        EXPECT_EQ(uitest::rgb(img, 30, 0), QColor(153, 153, 153)); // the rest of the border stays
    }

    // borderWidth 0: neither border nor tab line.
    ButtonBox b;
    b.resize(60, 32);
    b.isTab = true;
    b.setIndex(0);
    b.borderWidth = 0;
    const QImage img = uitest::render(&b);
    EXPECT_EQ(uitest::rgb(img, 30, 0), QColor(254, 254, 254));
    EXPECT_EQ(uitest::rgb(img, 0, 16), uicommon::gradientRowColour({254, 254, 254}, {242, 244, 242}, 16, 32));
}

TEST_F(ButtonBoxTest, PopupArrowColourFollowsTheLook)
{
    struct Case {
        const char *name;
        bool isDefault, popupFlag, popupMenuFlag;
        Look look;
        QColor arrow; // at (W - 8, H - 9)
    } cases[] = {
        {"plain normal", false, true, false, Look::Normal, {0, 0, 0}},
        {"default normal", true, true, false, Look::Normal, {255, 255, 255}},
        {"default hover", true, false, true, Look::Over, {0, 0, 0}},
        {"default pressed", true, true, false, Look::Down, {255, 255, 255}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ButtonBox b;
        b.resize(80, 24);
        b.isDefault = c.isDefault;
        b.Popup = c.popupFlag;
        b.popupMenu = c.popupMenuFlag;
        putInLook(b, c.look);
        const QImage img = uitest::render(&b);
        EXPECT_EQ(uitest::rgb(img, 72, 15), c.arrow);
        // The arrow's tip row and outside it: background.
        EXPECT_NE(uitest::rgb(img, 66, 15), c.arrow);
    }
    ButtonBox none;
    none.resize(80, 24);
    EXPECT_NE(uitest::rgb(uitest::render(&none), 72, 15), QColor(0, 0, 0));
}

TEST_F(ButtonBoxTest, LabelPositionsByAlignmentAndPlacement)
{
    ButtonBox b;
    b.resize(100, 30);
    b.setText("Print");
    b.UseDefaultFont = false;
    b.textFont = "Arial";
    b.borderWidth = 2;
    const QFontMetrics fm(uicommon::font("Arial", 12));
    const int sw = fm.horizontalAdvance("Print");

    b.textAlign = 0;
    b.textPlacement = 0;
    uitest::render(&b);
    EXPECT_EQ(b.stringPos(), QPoint(4, 4 + fm.height() - 1));

    b.textAlign = 2;
    b.textPlacement = 1;
    uitest::render(&b);
    EXPECT_EQ(b.stringPos(), QPoint(100 - sw - 2 - 2, fm.ascent() + (30 - fm.height()) / 2));

    // Values outside 0 to 2 keep the last position.
    b.textAlign = 7;
    b.textPlacement = -1;
    uitest::render(&b);
    EXPECT_EQ(b.stringPos(), QPoint(100 - sw - 2 - 2, fm.ascent() + (30 - fm.height()) / 2));

    // The label is drawn in the normal look's text colour.
    b.textAlign = 1;
    b.UseDefaultColors = false;
    b.textColour = QColor(200, 0, 0);
    b.textInset = false;
    const QImage img = uitest::render(&b);
    EXPECT_TRUE(uitest::anyPixel(img, QRect(0, 0, 100, 30), QColor(200, 0, 0), 40));
}

TEST_F(ButtonBoxTest, OpenIsRaisedOnceWhenShown)
{
    ButtonBox b;
    int opens = 0;
    QObject::connect(&b, &ButtonBox::Open, [&] { ++opens; });
    b.show();
    b.hide();
    b.show();
    EXPECT_EQ(opens, 1);
}

// A button keeps its background and border as a picture from one paint to
// the next: each look the pointer gives it and each change its owner makes
// shows at the next paint as on a button made afresh in that look.
TEST_F(ButtonBoxTest, OneButtonShowsEachChangeAsAButtonMadeAfresh)
{
    struct Values {
        Scheme scheme = Scheme::Plain;
        QSize size{60, 32};
        int borderWidth = 1;
        bool gradient = true;
        bool tabSelected = false;
        bool enabled = true;
        int transparency = 0;
    };
    const auto apply = [](ButtonBox &b, const Values &v) {
        applyScheme(b, v.scheme);
        b.resize(v.size);
        b.borderWidth = v.borderWidth;
        b.hasGradient = v.gradient;
        b.isTab = v.tabSelected;
        b.setIndex(v.tabSelected ? 1 : -1);
        b.selected = 1;
        b.setEnabled(v.enabled);
        b.transparency = v.transparency;
    };
    struct Step {
        const char *what;
        std::function<void(ButtonBox &)> pointer;  // on the reused button
        Look look;
        Values values;
    };
    const auto none = [](ButtonBox &) {};
    Values defaults;
    Values scheme = defaults;
    scheme.scheme = Scheme::Default;
    Values wider = scheme;
    wider.size = QSize(90, 40);
    Values thick = wider;
    thick.borderWidth = 2;
    Values flat = thick;
    flat.gradient = false;
    Values tab = flat;
    tab.tabSelected = true;
    Values seeThrough = tab;
    seeThrough.transparency = 40;
    Values disabled = tab;
    disabled.enabled = false;
    const std::vector<Step> steps = {
        {"plain", none, Look::Normal, defaults},
        {"the pointer over it", [](ButtonBox &b) { uitest::enter(&b); }, Look::Over, defaults},
        {"pressed", [](ButtonBox &b) { uitest::press(&b, {5, 5}); }, Look::Down, defaults},
        {"let go", [](ButtonBox &b) { uitest::release(&b, {5, 5}); }, Look::Normal, defaults},
        {"the pointer gone", [](ButtonBox &b) { uitest::leave(&b); }, Look::Normal, defaults},
        {"the pointer back", [](ButtonBox &b) { uitest::enter(&b); }, Look::Over, defaults},
        {"and gone again", [](ButtonBox &b) { uitest::leave(&b); }, Look::Normal, defaults},
        {"the default scheme", none, Look::Normal, scheme},
        {"wider", none, Look::Normal, wider},
        {"a thicker border", none, Look::Normal, thick},
        {"a flat fill", none, Look::Normal, flat},
        {"the selected tab", none, Look::Normal, tab},
        {"see-through", none, Look::Normal, seeThrough},
        {"disabled", none, Look::Normal, disabled},
        {"enabled again", none, Look::Normal, tab},
    };
    ButtonBox reused;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        apply(reused, step.values);
        step.pointer(reused);
        ASSERT_EQ(reused.state().look(), step.look);
        ButtonBox fresh;
        apply(fresh, step.values);
        putInLook(fresh, step.look);
        ASSERT_EQ(fresh.state().look(), step.look);
        const QImage kept = uitest::render(&reused);
        const QImage made = uitest::render(&fresh);
        ASSERT_EQ(kept.size(), made.size());
        int most = 0;
        for (int y = 0; y < kept.height(); ++y)
            for (int x = 0; x < kept.width(); ++x) {
                const QColor a = kept.pixelColor(x, y), b = made.pixelColor(x, y);
                most = std::max({most, qAbs(a.red() - b.red()), qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())});
            }
        EXPECT_EQ(most, 0);
    }
}

} // namespace
