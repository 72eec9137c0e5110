// The label editor clicked as a user clicks it, wired as start-up wires it:
// a press in Preview selects nothing but a quoted literal (which goes to the
// in-place text page), so the Edit menu changes nothing there, and it keeps
// the print-time field list in the inspector; edit mode entered by any menu
// shows the no-selection view; the Arrange tab's turn follows the element
// and a clicked turn is marked and written; a value typed into the
// print-time list reaches the list and the preview at each key; "Set List"
// makes the listed layout the kind's list layout; the font button and size
// box keep naming the text element's font while its text is edited; a new
// text takes none of the style of the text shown before it.
#include "appfixture.h"
#include "x11driver.h"

#include "pages/editor/labelcanvas.h"
#include "pages/editor/layoutcommands.h"
#include "app/menucommands.h"
#include "layout/editing.h"
#include "layout/loader.h"
#include "layout/rtf.h"
#include "layout/rtftextedit.h"
#include "layoutwin/newlayoutwizard.h"
#include "state/wordforms.h"
#include "mainwindow/kinds.h"
#include "sidebar/barcodepanel.h"
#include "sidebar/datapanels.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/panels.h"
#include "sidebar/printtimelist.h"
#include "sidebar/segments.h"
#include "sidebar/sidebarcontainer.h"
#include "support/celltyping.h"
#include "support/painted.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/uicommon.h"
#include "records/openlayout.h"
#include "pages/editor/editorpage.h"
#include "print/printrun.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include "support/editorlayout.h"

#include <csignal>
#include <sys/resource.h>

using namespace apptest;
namespace pl = parselabels;

namespace {

// A 100 by 50 label with a print-time field "Lot" (7 proposed): a blue
// block, a quoted literal, and an item field turned to 270 degrees.
const QByteArray kShelf = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|Lot^^^7|>\r<Title=Shelf>\r"
                          "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                          "<Rectangle|X=2|Y=2|W=20|H=10|WW=1|Fill=0,0,255||>\r#Next Item\r"
                          "<Text|X=30|Y=2|W=30|H=10|Data=\"Fragile\"|Font=Arial|Size=12|Style=Plain|Align=Left|>\r"
                          "#Next Item\r"
                          "<Text=270|X=70|Y=2|W=20|H=10|Data=[itemfield0]|Font=Arial|Size=12|Style=Plain|Align=Left|>\r"
                          "#Next Item\r<Footer=0>\r</Footer>\r";
constexpr double kPointsPerMm = 72.0 / 25.4;

class EditorClicks : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        templates = support(QStringLiteral("LabelTemplates"));
        ASSERT_TRUE(QDir().mkpath(templates));
        ASSERT_TRUE(testutil::writeFile(path("Shelf"), kShelf));
        app::installMenuCommands();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        // A repaint draws nothing until the window the start-up showed is
        // on the screen, and a loaded machine shows it late.
        if (w().isVisible())
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 5000));
        w().TabPanel1()->setValue(2);
        pl::lpath2() = templates + QLatin1Char('/');
        canvas = dynamic_cast<app::LabelCanvas *>(w().canvas6());
        ASSERT_NE(canvas, nullptr);
        canvas->resize(646, 496);
        ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Shelf")));
        ASSERT_FALSE(editorpage::pageEditor().editmode);
        rec.ui.clear();
    }
    void TearDown() override
    {
        if (editorpage::pageEditor().editmode) {
            rec.ui.answers = {ui::Answer::No};
            app::runLayoutOption(QStringLiteral("Save Layout"));
        }
        editorpage::pageEditor().editmode = false;
        wiring::uninstallAll();
        AppTest::TearDown();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    QString path(const char *name) const { return templates + QLatin1Char('/') + QLatin1String(name); }
    static sidebar::SidebarContainer *shell()
    {
        return qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
    }
    // The canvas pixel that shows a point of the label (mm from its corner).
    QPoint pixel(double x, double y) const
    {
        const double s = app::editorScale();
        return {int(x * kPointsPerMm * s) - canvas->offsetX(), int(y * kPointsPerMm * s) - canvas->offsetY()};
    }
    void click(double x, double y) { QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, pixel(x, y)); }
    // A layout written under name, chosen and opened in Design.
    // The block of the "Pending" layout (below) opened for editing and
    // clicked, and "3" typed into its line size, with no Return and the box
    // not left.
    void typeALineSizeUnfinished();
    void editLayout(const char *name, const QByteArray &text)
    {
        ASSERT_TRUE(testutil::writeFile(path(name), text));
        ASSERT_TRUE(app::runLayoutChoice(34, QLatin1String(name)));
        QApplication::setActiveWindow(&w());
        app::runLayoutOption(QStringLiteral("Edit Layout"));
        ASSERT_TRUE(editorpage::pageEditor().editmode);
    }
    // A line size typed into the inspector's Line Size box, then Return.
    static void typeLineSize(const char *pen)
    {
        kinds::TextField *size =
            shell()->EditModeSidebarContainer1()->ItemSpecificSidebarContainer1()->LineSizeSidebar1()->LineSizeFld();
        size->setFocus();
        size->selectAll();
        QTest::keyClicks(size, QLatin1String(pen));
        QTest::keyClick(size, Qt::Key_Return);
    }
    // The layout open in the editor printed to a picture at 203 dpi.
    static QImage printedAt203()
    {
        QTemporaryDir dir;
        QString error;
        if (!printrun::printCurrentLayout(testutil::editorLayout(), dir.filePath("page.png"), QString(), 203, &error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        return QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
    }
    static sidebar::TextSidebar *textSidebar()
    {
        return shell()->EditModeSidebarContainer1()->ItemSpecificSidebarContainer1()->TextSidebar1();
    }
    // A field ("Font=Arial") of the selected element's line, empty when it has none.
    static QString selectedField(const char *key)
    {
        const QString line = testutil::editorDocument().item(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()));
        for (const QString &f : line.split(QLatin1Char('|')))
            if (f.startsWith(QLatin1String(key) + QLatin1Char('=')))
                return f;
        return QString();
    }
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    QString templates;
    app::LabelCanvas *canvas = nullptr;
};

// Preview: the block pressed, then every element command of the Edit menu;
// the layout in memory and on disk stays as it was, and the inspector keeps
// the print-time fields. The literal pressed shows its text in place.
TEST_F(EditorClicks, PreviewSelectsNothingAndTheEditMenuChangesNothing)
{
    // An element on the clipboard, copied in edit mode, for Paste to offer.
    app::runLayoutOption(QStringLiteral("Edit Layout"));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    click(10, 6);
    ASSERT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 3);
    w().menuItem(QStringLiteral("EditCopy"))->trigger();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied && copied->hasFormat(pl::kElementMime));
    rec.ui.answers = {ui::Answer::No};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Shelf")));

    ASSERT_EQ(shell()->page(), sidebar::SidebarContainer::PrintTimePage);
    const QStringList before = testutil::editorDocument().items();
    click(10, 6);
    EXPECT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), -1);
    EXPECT_EQ(w().PagePanel3()->value(), 0);
    EXPECT_EQ(shell()->page(), sidebar::SidebarContainer::PrintTimePage);
    for (const char *command : {"EditCopy", "EditCut", "EditPaste", "bringtofront", "sendtoback"}) {
        canvas->setFocus();
        w().menuItem(QLatin1String(command))->trigger();
        EXPECT_EQ(testutil::editorDocument().items(), before) << command;
    }
    EXPECT_EQ(readAll(path("Shelf")), kShelf);

    // A press on empty label, and one on the item field: the same.
    click(50, 40);
    EXPECT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), -1);
    EXPECT_EQ(shell()->page(), sidebar::SidebarContainer::PrintTimePage);
    click(75, 8);
    EXPECT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), -1);
    EXPECT_EQ(w().PagePanel3()->value(), 0);

    // The literal: its text without the quotes on the in-place text page.
    click(40, 6);
    EXPECT_EQ(w().PagePanel3()->value(), 3);
    EXPECT_EQ(w().lblFldDat1()->toPlainText(), QStringLiteral("Fragile"));
    EXPECT_EQ(shell()->page(), sidebar::SidebarContainer::PrintTimePage);

    // The Edit menu's keys typed on the canvas with the literal pressed
    // leave it where it is: it is neither cut out of the label being
    // printed nor lost from the file by the next edit's save.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_X, Qt::ControlModifier},
                {Qt::Key_V, Qt::ControlModifier},
                {Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier},
                {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier}};
    for (const auto &k : keys) {
        SCOPED_TRACE(QKeySequence(int(k.key) | int(k.modifiers)).toString().toStdString());
        click(40, 6);
        ASSERT_TRUE(canvas->hasFocus());
        QTest::keyClick(canvas, k.key, k.modifiers);
        EXPECT_EQ(testutil::editorDocument().items(), before);
    }
    app::runLayoutOption(QStringLiteral("Edit Layout"));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    EXPECT_TRUE(readAll(path("Shelf")).contains("Data=\"Fragile\"")) << readAll(path("Shelf")).toStdString();
}

// Edit mode: the Edit menu's element commands act on the element last
// clicked on the canvas, in the page's layout: the literal brought to the
// front of the body (its end, drawn last) and sent to the back, cut, and pasted at the body's front
// with the block clicked, the block staying selected.
TEST_F(EditorClicks, InEditModeTheEditMenuActsOnTheClickedElement)
{
    app::runLayoutOption(QStringLiteral("Edit Layout"));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    // The body's elements by name, in their order; the selected one's name.
    auto name = [](const QString &line) {
        if (line.startsWith(QLatin1String("<Rectangle")))
            return QStringLiteral("block");
        if (line.startsWith(QLatin1String("<Text=270")))
            return QStringLiteral("turned");
        if (line.startsWith(QLatin1String("<Text")))
            return QStringLiteral("literal");
        return QString();
    };
    auto body = [&name] {
        QStringList names;
        for (const QString &line : editorpage::pageDocument().items())
            if (!name(line).isEmpty())
                names << name(line);
        return names;
    };
    auto selected = [&name] {
        const label::Document &doc = editorpage::pageDocument();
        const int line = pl::selectedLine(editorpage::pageEditor(), doc);
        return line < 0 ? QStringLiteral("none") : name(doc.item(line));
    };
    ASSERT_EQ(body(), (QStringList{"block", "literal", "turned"}));
    const struct {
        double x, y; // the point clicked first, none for x < 0
        const char *command;
        QStringList body;
        const char *selected;
    } steps[] = {
        {40, 6, "bringtofront", {"block", "turned", "literal"}, "literal"},
        {-1, 0, "sendtoback", {"literal", "block", "turned"}, "literal"},
        {-1, 0, "EditCut", {"block", "turned"}, "block"},
        {10, 6, "EditPaste", {"literal", "block", "turned"}, "block"},
    };
    for (const auto &s : steps) {
        if (s.x >= 0)
            click(s.x, s.y);
        canvas->setFocus();
        w().menuItem(QLatin1String(s.command))->trigger();
        EXPECT_EQ(body(), s.body) << s.command;
        EXPECT_EQ(selected(), QLatin1String(s.selected)) << s.command;
    }
}

// Edit mode: Shift+Delete on the canvas is Cut, as the platform binds it: the
// clicked literal goes to the clipboard and Control+V with the block clicked
// brings it back at the body's front. A plain Delete only deletes, leaving
// the clipboard as it was.
TEST_F(EditorClicks, ShiftDeleteOnTheCanvasCutsTheElementSoPasteBringsItBack)
{
    app::runLayoutOption(QStringLiteral("Edit Layout"));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const QStringList before = testutil::editorDocument().items();
    const QString literal = before.at(5);
    ASSERT_TRUE(literal.startsWith(QLatin1String("<Text|X=30"))) << literal.toStdString();
    QGuiApplication::clipboard()->setText(QStringLiteral("nothing cut yet"));

    click(40, 6);
    ASSERT_TRUE(canvas->hasFocus());
    QTest::keyClick(canvas, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_FALSE(testutil::editorDocument().items().contains(literal));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(pl::kElementMime));
    EXPECT_TRUE(QString::fromUtf8(data->data(pl::kElementMime)).startsWith(literal));

    click(10, 6);
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(testutil::editorDocument().item(3), literal);
    EXPECT_EQ(testutil::editorDocument().items().size(), before.size());

    // The plain key deletes and puts nothing on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    click(40, 6);
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_FALSE(testutil::editorDocument().items().contains(literal));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

// Edit mode entered by Edit > Edit Layout, by Layout Options > Edit Layout
// and by the new-layout wizard's Create: each time the inspector leaves the
// print-time fields for the no-selection view.
TEST_F(EditorClicks, EditModeByAnyMenuShowsTheNoSelectionView)
{
    const struct {
        const char *route;
        std::function<void()> enter;
    } routes[] = {
        {"Edit > Edit Layout", [] { w().menuItem(QStringLiteral("edititem"))->trigger(); }},
        {"Layout Options > Edit Layout", [] { app::runLayoutOption(QStringLiteral("Edit Layout")); }},
        {"the wizard's Create", [] { editorpage::pageOpens().openInEditMode(testutil::editorLayout(), QStringLiteral("Shelf")); }},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Shelf")));
        ASSERT_EQ(shell()->page(), sidebar::SidebarContainer::PrintTimePage);
        r.enter();
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        EXPECT_EQ(shell()->page(), sidebar::SidebarContainer::NoSelectionPage);
        EXPECT_EQ(w().PagePanel3()->value(), 2);
        EXPECT_EQ(w().editPrevTabs()->selectedCell(), 0);
        rec.ui.answers = {ui::Answer::No};
        app::runLayoutOption(QStringLiteral("Save Layout"));
        ASSERT_FALSE(editorpage::pageEditor().editmode);
    }
}

// Edit mode: the element turned to 270 pressed shows "270" on the Arrange
// tab; a click on "180" marks it and turns the element; the block pressed
// shows "0".
TEST_F(EditorClicks, TheArrangeTabsTurnFollowsTheElement)
{
    app::runLayoutOption(QStringLiteral("Edit Layout"));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    auto *panels = shell()->findChild<sidebar::EditModeSidebarContainer *>();
    ASSERT_NE(panels, nullptr);
    auto *transform = panels->findChild<sidebar::TransformSidebarContainer *>();
    ASSERT_NE(transform, nullptr);
    auto *turns = transform->findChild<sidebar::Segments *>(QStringLiteral("RotationSeg"));
    ASSERT_NE(turns, nullptr);
    auto marked = [turns] {
        QList<int> on;
        for (int i = 0; i < turns->count(); ++i)
            if (turns->isOn(i))
                on << i;
        return on;
    };
    auto clickTurn = [turns](int segment) {
        const int w = turns->width() / turns->count();
        QTest::mouseClick(turns, Qt::LeftButton, Qt::NoModifier, QPoint(segment * w + w / 2, turns->height() / 2));
    };
    const int turned = 7; // the 270 text's line

    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pixel(75, 8));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pixel(75, 8));
    ASSERT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), turned);
    EXPECT_EQ(shell()->page(), sidebar::SidebarContainer::ElementPage);
    EXPECT_EQ(marked(), QList<int>{3});
    EXPECT_EQ(transform->ItemRotation(), 3);

    clickTurn(2);
    EXPECT_TRUE(testutil::editorDocument().item(turned).startsWith(QLatin1String("<Text=180|"))) << testutil::editorDocument().item(turned).toStdString();
    EXPECT_EQ(marked(), QList<int>{2});
    clickTurn(2); // its own turn: nothing
    EXPECT_TRUE(testutil::editorDocument().item(turned).startsWith(QLatin1String("<Text=180|")));
    clickTurn(0);
    EXPECT_TRUE(testutil::editorDocument().item(turned).startsWith(QLatin1String("<Text=0|")));
    EXPECT_EQ(marked(), QList<int>{0});
    clickTurn(2);
    EXPECT_TRUE(testutil::editorDocument().item(turned).startsWith(QLatin1String("<Text=180|")));

    // The block, never turned: "0"; a box has no turn, so "90" leaves it
    // as it is and the mark goes back to "0".
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pixel(10, 6));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pixel(10, 6));
    ASSERT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 3);
    EXPECT_EQ(marked(), QList<int>{0});
    const QString block = testutil::editorDocument().item(3);
    clickTurn(1);
    EXPECT_EQ(testutil::editorDocument().item(3), block);
    EXPECT_EQ(marked(), QList<int>{0});
    EXPECT_EQ(transform->ItemRotation(), 0);
    // Back to the turned text: its 180 shows again.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pixel(75, 8));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pixel(75, 8));
    ASSERT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), turned);
    EXPECT_EQ(marked(), QList<int>{2});
}

// The Arrange tab's boxes, typed over and left with Return, Tab or Escape:
// while the user types, a box keeps the text as typed; once the edit is
// over it shows what the element took (a number with its unit as that
// many millimetres, what is no number as 0, a place
// below 0 as 0, a size below 1 as 1, a size past the page as the room up to
// its edge, a comma read as the point), never a value the element does not
// hold.
TEST_F(EditorClicks, TheArrangeTabShowsWhatTheElementTookOnceTheEditIsOver)
{
    app::runLayoutOption(QStringLiteral("Edit Layout"));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    QApplication::setActiveWindow(&w());
    click(10, 6); // the block
    const int block = 3;
    ASSERT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), block);
    auto *panels = shell()->findChild<sidebar::EditModeSidebarContainer *>();
    ASSERT_NE(panels, nullptr);
    GridDisplayListbox *tabs = panels->findChild<GridDisplayListbox *>(QStringLiteral("formatTabs"));
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tabs->viewport()->mapFrom(tabs, tabs->cellRect(0, 2).center()));
    sidebar::TransformSidebarContainer *transform = panels->TransformSidebarContainer1();
    ASSERT_TRUE(transform->isVisible());
    const auto field = [block](const char *key) {
        for (const QString &f : testutil::editorDocument().item(block).split(QLatin1Char('|')))
            if (f.startsWith(QLatin1String(key) + QLatin1Char('=')))
                return f;
        return QString();
    };
    const struct {
        QLineEdit *box;
        const char *typed;
        Qt::Key finish;
        const char *shown, *key, *stored;
    } cases[] = {
        {transform->posXFld(), "abc", Qt::Key_Return, "0", "X", "X=.0"},
        {transform->posYFld(), "-4", Qt::Key_Tab, "0", "Y", "Y=.0"},
        {transform->sizHFld(), "0", Qt::Key_Return, "1", "H", "H=1.0"},
        {transform->sizWFld(), "0.5", Qt::Key_Tab, "1", "W", "W=1.0"},
        {transform->sizWFld(), "60", Qt::Key_Return, "60", "W", "W=60.0"},
        {transform->posXFld(), "12,5", Qt::Key_Tab, "12.5", "X", "X=12.5"},
        {transform->sizHFld(), "7,25", Qt::Key_Return, "7.25", "H", "H=7.25"},
        // A size past the page stops at its edge (the page 100 by 50 mm,
        // the block at 12.5 and 0).
        {transform->sizWFld(), "100000", Qt::Key_Return, "87.5", "W", "W=87.5"},
        {transform->sizHFld(), "9e99", Qt::Key_Tab, "50", "H", "H=50.0"},
        // Escape ends the edit as Return does: the box shows the size taken.
        {transform->sizHFld(), "0", Qt::Key_Escape, "1", "H", "H=1.0"},
        {transform->sizWFld(), "4000", Qt::Key_Escape, "87.5", "W", "W=87.5"},
        // A number with its unit is the number.
        {transform->posXFld(), "14mm", Qt::Key_Return, "14", "X", "X=14.0"},
        {transform->sizHFld(), "8,5 mm", Qt::Key_Tab, "8.5", "H", "H=8.5"},
        // Inches, centimetres and points, as the rulers count, are taken
        // in millimetres.
        {transform->posXFld(), "1in", Qt::Key_Return, "25.4", "X", "X=25.4"},
        {transform->posYFld(), "0.5\"", Qt::Key_Tab, "12.7", "Y", "Y=12.7"},
        {transform->sizWFld(), "3 cm", Qt::Key_Tab, "30", "W", "W=30.0"},
        {transform->sizHFld(), "36pt", Qt::Key_Return, "12.7", "H", "H=12.7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        c.box->setFocus();
        ASSERT_TRUE(c.box->hasFocus());
        QTest::keyClick(c.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.box, QLatin1String(c.typed));
        EXPECT_EQ(c.box->text(), QLatin1String(c.typed));
        QTest::keyClick(c.box, c.finish);
        EXPECT_EQ(c.box->hasFocus(), c.finish != Qt::Key_Tab);
        EXPECT_EQ(field(c.key), QLatin1String(c.stored));
        EXPECT_EQ(c.box->text(), QLatin1String(c.shown));
    }
    // The text turned a quarter at 70 across and 2 down: its width runs
    // down the page, and stops 48 mm on, at the page's foot (not at the 30
    // mm left across).
    click(75, 8);
    const int turned = 7;
    ASSERT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), turned);
    transform->sizWFld()->setFocus();
    QTest::keyClick(transform->sizWFld(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(transform->sizWFld(), QStringLiteral("500"));
    QTest::keyClick(transform->sizWFld(), Qt::Key_Return);
    EXPECT_TRUE(testutil::editorDocument().item(turned).contains(QLatin1String("|W=48.0|H=10|")))
        << testutil::editorDocument().item(turned).toStdString();
    EXPECT_EQ(transform->sizWFld()->text(), QStringLiteral("48"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
}

// A line's width and height typed past the page stop its far end at the
// page's edge, as a box's do (the line from 40, 20 on a page 100 by 50).
TEST_F(EditorClicks, ALinesExtentTypedPastThePageStopsAtItsEdge)
{
    ASSERT_NO_FATAL_FAILURE(editLayout("Rule", "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r"
                                               "<Title=Rule>\r<Header>\r</Header>\r#Layout descriptions start\r"
                                               "#Layout items come after this line\r<Line|X=40|Y=20|W=20|H=10|WW=1||||>\r"
                                               "#Next Item\r<Footer=0>\r</Footer>\r"));
    click(50, 25);
    const int rule = pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument());
    ASSERT_GE(rule, 0);
    auto *panels = shell()->findChild<sidebar::EditModeSidebarContainer *>();
    ASSERT_NE(panels, nullptr);
    GridDisplayListbox *tabs = panels->findChild<GridDisplayListbox *>(QStringLiteral("formatTabs"));
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tabs->viewport()->mapFrom(tabs, tabs->cellRect(0, 2).center()));
    sidebar::TransformSidebarContainer *transform = panels->TransformSidebarContainer1();
    ASSERT_TRUE(transform->isVisible());
    const struct {
        QLineEdit *box;
        const char *typed, *shown, *stored;
    } cases[] = {{transform->sizWFld(), "500", "60", "|W=60.0|H=10|"}, {transform->sizHFld(), "1e6", "30", "|W=60.0|H=30.0|"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        c.box->setFocus();
        QTest::keyClick(c.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.box, QLatin1String(c.typed));
        QTest::keyClick(c.box, Qt::Key_Return);
        EXPECT_TRUE(testutil::editorDocument().item(rule).contains(QLatin1String(c.stored)))
            << testutil::editorDocument().item(rule).toStdString();
        EXPECT_EQ(c.box->text(), QLatin1String(c.shown));
    }
}

// Edit mode, while a print of the booking page's documents has bound its
// own layout (one with a barcode where the editor's block is): a press on the
// canvas's block and a drag move the editor's block, Edit > Copy and Paste
// copy it, and the saved layout holds both at the new place; the bound
// layout's text stays as it was read.
TEST_F(EditorClicks, ADragWhileAPrintBindsItsLayoutMovesTheEditorsElement)
{
    const QByteArray receipt = "<Label|T=0|L=0|A=1|D=1|W=100|H=50|||PW=100|PH=50|>\r<Title=Receipt>\r"
                               "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                               "<Barcode|X=2|Y=2|W=100|H=10|Data=\"R1\"|Type=Code 128|Width=20|Align=Left|Item=|Humans=0|>\r"
                               "#Next Item\r<Footer=0>\r</Footer>\r";
    ASSERT_TRUE(testutil::writeFile(path("Shipping Receipt"), receipt));
    app::runLayoutOption(QStringLiteral("Edit Layout"));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const int block = 3;
    ASSERT_TRUE(testutil::editorDocument().item(block).startsWith(QLatin1String("<Rectangle|X=2|Y=2|")));

    canvas->repaint(); // the editor's picture at the canvas's size

    QString boundText;
    QStringList boundItems;
    {
        // Bound as the booking page binds its transaction documents.
        pl::OpenLayout receiptLayout;
        const pl::LayoutScope printing(receiptLayout);
        pl::SetLabelLayoutName(receiptLayout.doc, nullptr, path("Shipping Receipt"));
        pl::loadtemplate(receiptLayout, receiptLayout.run, path("Shipping Receipt"), false);
        ASSERT_TRUE(receiptLayout.doc.item(block).startsWith(QLatin1String("<Barcode|X=2|Y=2|")));
        boundText = receiptLayout.doc.text();
        boundItems = receiptLayout.doc.items();

        // Grabbed at (10, 6), 8 mm right of and 4 below its corner, dropped
        // at (40, 26).
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pixel(10, 6));
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(canvas, pixel(10 + 6 * step, 6 + 4 * step));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pixel(40, 26));
        // A paint meanwhile (a box of the print is up) keeps the picture of
        // the editor's layout: nothing of the print's layout is drawn, and no
        // barcode of it is measured into the editor's selected line.
        const int draws = canvas->drawCount();
        const QImage picture = canvas->Buffer;
        canvas->repaint();
        EXPECT_EQ(canvas->drawCount(), draws);
        EXPECT_EQ(canvas->Buffer, picture);
        // Then Edit > Copy and Edit > Paste: a copy at the body's front.
        for (const char *command : {"EditCopy", "EditPaste"}) {
            canvas->setFocus();
            w().menuItem(QLatin1String(command))->trigger();
        }

        EXPECT_EQ(receiptLayout.doc.text(), boundText);
        EXPECT_EQ(receiptLayout.doc.items(), boundItems);
    }
    // Drawn again once the print let its layout go.
    const int draws = canvas->drawCount();
    canvas->repaint();
    EXPECT_EQ(canvas->drawCount(), draws + 1);
    // The pasted copy stands first; the selection stays on the block.
    ASSERT_EQ(testutil::editorDocument().itemCount(), 13);
    ASSERT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), block + 2);
    EXPECT_EQ(testutil::editorDocument().item(block), testutil::editorDocument().item(block + 2));
    EXPECT_EQ(testutil::editorDocument().item(block + 1), QStringLiteral("#Next Item"));
    const QStringList fields = testutil::editorDocument().item(block).split(QLatin1Char('|'));
    ASSERT_GE(fields.size(), 5);
    EXPECT_EQ(fields[0], QStringLiteral("<Rectangle"));
    EXPECT_NEAR(pl::cdblg(fields[1].mid(2)), 32, 0.5) << fields[1].toStdString();
    EXPECT_NEAR(pl::cdblg(fields[2].mid(2)), 22, 0.5) << fields[2].toStdString();
    EXPECT_EQ(fields.mid(3).join(QLatin1Char('|')), QStringLiteral("W=20|H=10|WW=1|Fill=0,0,255||>"));

    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    const QByteArray saved = readAll(path("Shelf"));
    const QByteArray moved = testutil::editorDocument().item(block).toUtf8();
    EXPECT_EQ(saved.count(moved), 2) << saved.toStdString();
    EXPECT_FALSE(saved.contains("<Rectangle|X=2|Y=2|")) << saved.toStdString();
    EXPECT_EQ(readAll(path("Shipping Receipt")), receipt);
}

// An element clicked while a print binds a layout of its own: the
// inspector's data panel names the source of the editor's layout (an ODBC
// field, the editor's layout not being fed from FileMaker), not that of the
// layout the print binds.
TEST_F(EditorClicks, AClickWhileAPrintBindsItsLayoutShowsTheEditorsSource)
{
    const QByteArray sources = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50||>\r<Title=Sources>\r"
                               "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                               "<Text|X=2|Y=2|W=20|H=10|Data=DBField(Name)|Font=Arial|Size=12|Style=Plain|Align=Left|>\r"
                               "#Next Item\r<Footer=0>\r</Footer>\r";
    const QByteArray receipt = "<Label|T=0|L=0|A=1|D=1|W=100|H=50|||PW=100|PH=50|>\r<Title=Receipt>\r"
                               "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                               "<Barcode|X=2|Y=2|W=100|H=10|Data=\"R1\"|Type=Code 128|Width=20|Align=Left|Item=|Humans=0|>\r"
                               "#Next Item\r<Footer=0>\r</Footer>\r";
    ASSERT_TRUE(testutil::writeFile(path("Sources"), sources));
    ASSERT_TRUE(testutil::writeFile(path("Shipping Receipt"), receipt));
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Sources")));
    app::runLayoutOption(QStringLiteral("Edit Layout"));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    ASSERT_NE(testutil::editorDocument().source.label_type.value(0), 4);
    canvas->repaint();
    sidebar::DataSidebarContainer *data =
        shell()->EditModeSidebarContainer1()->DataSidebar1()->DataSidebarContainer1();
    {
        pl::OpenLayout receiptLayout;
        const pl::LayoutScope printing(receiptLayout);
        pl::SetLabelLayoutName(receiptLayout.doc, nullptr, path("Shipping Receipt"));
        pl::loadtemplate(receiptLayout, receiptLayout.run, path("Shipping Receipt"), false);
        // The print's document is fed from FileMaker.
        receiptLayout.doc.source.label_type[0] = 4;
        click(10, 6);
        ASSERT_TRUE(testutil::editorDocument().item(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument())).startsWith(QLatin1String("<Text|X=2|")));
        EXPECT_TRUE(data->Data().contains(QLatin1String("DBField(Name)"))) << data->Data().toStdString();
        EXPECT_EQ(data->dataFrom()->text(), QStringLiteral("ODBC"));
        EXPECT_EQ(data->basePopBtn()->text(), QStringLiteral("Name"));
    }
    rec.ui.answers = {ui::Answer::No};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    EXPECT_EQ(readAll(path("Sources")), sources);
}

// A value typed into the print-time list is the list's value, and the
// preview is asked to redraw, at each key, before the editor closes.
TEST_F(EditorClicks, APrintTimeValueRedrawsThePreviewAtEachKey)
{
    auto *list = shell()->findChild<sidebar::PrintTimeList *>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Cell(0, 0), QStringLiteral("Lot"));
    ASSERT_EQ(list->Cell(0, 1), QStringLiteral("7"));
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++count;
            return false;
        }
    } paints;
    canvas->installEventFilter(&paints);
    testutil::clickCell(list, 0, 1);
    QLineEdit *editor = testutil::openCellEditor(list);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QString typed = QStringLiteral("7");
    for (const char key : {'A', 'B'}) {
        QCoreApplication::processEvents();
        paints.count = 0;
        QTest::keyClicks(editor, QString(QLatin1Char(key)));
        typed += QLatin1Char(key);
        EXPECT_EQ(testutil::editorDocument().printFields.customFldLst.value(0).value(1), typed);
        EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count >= 1; }, 3000)) << key;
        EXPECT_GE(paints.count, 1) << key;
    }
    // The caret stays where the typing is.
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClicks(editor, QStringLiteral("X"));
    EXPECT_EQ(editor->text(), QStringLiteral("X7AB"));
    EXPECT_EQ(testutil::editorDocument().printFields.customFldLst.value(0).value(1), QStringLiteral("X7AB"));
    canvas->removeEventFilter(&paints);
}

// The layout shown, "Set Default Item List", "Set List": the layout
// becomes the item list layout, byte for byte. A copy that cannot be
// written whole (a full disk) says so and leaves the list layout as it was.
TEST_F(EditorClicks, SetListMakesTheShownLayoutTheItemList)
{
    const QString word = wordforms::titleCase(init::data1title);
    app::menuparts()->dopreferences(QStringLiteral("Set Default ") + word + QStringLiteral(" List"));
    ButtonBox *set = w().Box4(7);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_TRUE(set->isVisibleTo(w().TabPanel1()));
    EXPECT_EQ(set->text(), QStringLiteral("Set ") + word + QStringLiteral(" List"));
    const QString list = path("Item List");
    const QByteArray old = readAll(list);
    ASSERT_NE(old, kShelf);

    // The process may write no file longer than 16 bytes for the copy.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testutil::clickButton(set);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_EQ(rec.ui.messages(), QStringList{"The file could not be created: " + list});
    EXPECT_EQ(readAll(list), old);

    rec.ui.clear();
    testutil::clickButton(set);
    EXPECT_EQ(readAll(list), kShelf);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

// ---- On screen ----------------------------------------------------------------------

// A layout with named sections, its body's corner clicked in Design and
// Delete pressed: the click finds no element there (the section's opening
// line is none), so nothing is deleted and the save keeps every section.
TEST_F(EditorClicks, TheBodysOpeningLineIsNoElementToClickOrDelete)
{
    const QByteArray sections = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|False|>\r<Vers=0>\r"
                                "<Title=Sections>\r<OSF|>\r<Headings=|>\r<Header=0>\r</Header>\r<Body=50>\r"
                                "<Rectangle|X=20|Y=20|W=20|H=10|WW=1|>\r</Body>\r<Footer=0>\r</Footer>\r";
    ASSERT_NO_FATAL_FAILURE(editLayout("Sections", sections));
    canvas->setFocus();
    click(0.3, 0.3);
    EXPECT_LT(editorpage::pageEditor().selecteditem, 0);
    QTest::keyClick(canvas, Qt::Key_Delete);
    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    const QString saved = QString::fromUtf8(readAll(path("Sections")));
    for (const char *line : {"\r<Body=50>\r<Rectangle|X=20|Y=20|", "\r</Body>\r<Footer=0>\r"})
        EXPECT_TRUE(saved.contains(QLatin1String(line))) << line << " in:\n" << saved.toStdString();
}

// In a layout with named sections, a text made with the text tool, and an
// element brought to the front or sent to the back, stay between the
// body's opening and closing lines, where the layout's reader finds them.
TEST_F(EditorClicks, ABodysElementsStayInsideItsSectionLines)
{
    const QByteArray sections = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|False|>\r<Vers=0>\r"
                                "<Title=Sections>\r<OSF|>\r<Headings=|>\r<Header=0>\r</Header>\r<Body=50>\r"
                                "<Rectangle|X=2|Y=2|W=20|H=10|WW=1|>\r"
                                "<Text|X=30|Y=2|W=30|H=10|Data=\"Fragile\"|Font=Arial|Size=12|Style=|Align=Left|>\r"
                                "</Body>\r<Footer=0>\r</Footer>\r";
    editorpage::Page *page = editorpage::Page::of(w());
    ASSERT_NE(page, nullptr);
    const auto press = [](ButtonBox *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5)); };
    const struct {
        const char *route;
        std::function<void()> act;
        int elements; // in the body afterwards
    } routes[] = {
        {"Text tool", [&] { press(page->textBtn); }, 3},
        {"To Front button", [&] { click(10, 6); press(page->frontBtn); }, 2},
        {"To Back button", [&] { click(10, 6); press(page->backBtn); }, 2},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        ASSERT_NO_FATAL_FAILURE(editLayout("Sections", sections));
        r.act();
        rec.ui.answers = {ui::Answer::Yes};
        app::runLayoutOption(QStringLiteral("Save Layout"));
        const QString saved = QString::fromUtf8(readAll(path("Sections")));
        const qsizetype open = saved.indexOf(QLatin1String("\r<Body=50>\r")), close = saved.indexOf(QLatin1String("\r</Body>\r"));
        ASSERT_TRUE(open > 0 && close > open) << saved.toStdString();
        EXPECT_EQ(saved.mid(open, close - open).count(QLatin1String("|X=")), r.elements) << saved.toStdString();
        EXPECT_EQ(saved.count(QLatin1String("|X=")), r.elements) << saved.toStdString();
    }
}

class EditorClicksX11 : public EditorClicks {};

// The Arrange tab after "180" was clicked for the element turned to 270.
TEST_F(EditorClicksX11, TheArrangeTabAfterATurn)
{
    ASSERT_TRUE(onX11()) << "this case runs under an X server";
    showActive(w());
    app::runLayoutOption(QStringLiteral("Edit Layout"));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pixel(75, 8));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pixel(75, 8));
    ASSERT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 7);
    auto *panels = shell()->findChild<sidebar::EditModeSidebarContainer *>();
    ASSERT_NE(panels, nullptr);
    GridDisplayListbox *tabs = panels->findChild<GridDisplayListbox *>(QStringLiteral("formatTabs"));
    ASSERT_NE(tabs, nullptr);
    // The "Arrange" tab, clicked.
    const QPoint arrange = tabs->viewport()->mapFrom(tabs, tabs->cellRect(0, 2).center());
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, Qt::NoModifier, arrange);
    auto *turns = panels->findChild<sidebar::Segments *>(QStringLiteral("RotationSeg"));
    ASSERT_NE(turns, nullptr);
    ASSERT_TRUE(turns->isVisible());
    const int sw = turns->width() / turns->count();
    QTest::mouseClick(turns, Qt::LeftButton, Qt::NoModifier, QPoint(2 * sw + sw / 2, turns->height() / 2));
    EXPECT_TRUE(testutil::editorDocument().item(7).startsWith(QLatin1String("<Text=180|")));
    ASSERT_TRUE(testutil::waitForPaint(shell()));
    ASSERT_TRUE(testutil::waitForPaint(&w()));
    QDir pages(QDir(testutil::env("HX_BINARY_DIR")).filePath(QStringLiteral("pages")));
    QDir().mkpath(pages.path());
    ASSERT_TRUE(shell()->grab().save(pages.filePath(QStringLiteral("inspector_arrange_after_turn.png"))));
    ASSERT_TRUE(w().grab().save(pages.filePath(QStringLiteral("editor_after_turn.png"))));
}

// Design and back to Preview by the strip's two cells: a click that only
// selects asks nothing and writes nothing; a drag asks "Save any changes to
// the layout?" and Yes writes the moved block; straight after that save,
// Design and Preview again ask nothing.
TEST_F(EditorClicks, PreviewAsksToSaveOnlyWhenTheLayoutChanged)
{
    GridDisplayListbox *tabs = w().editPrevTabs();
    ASSERT_NE(tabs, nullptr);
    const auto cell = [tabs](int c) {
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                          QPoint(tabs->viewport()->width() * (1 + 2 * c) / 4, tabs->viewport()->height() / 2));
    };
    const struct {
        const char *what;
        std::function<void()> edit;
        QStringList questions;
    } steps[] = {
        {"a click that selects", [this] { click(10, 6); }, {}},
        {"a drag",
         [this] {
             QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pixel(10, 6));
             for (int step = 1; step <= 3; ++step)
                 QTest::mouseMove(canvas, pixel(10 + 2 * step, 6 + step));
             QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pixel(16, 9));
         },
         {"Save any changes to the layout?"}},
        {"nothing after the save", [] {}, {}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        const QByteArray before = readAll(path("Shelf"));
        cell(0);
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        s.edit();
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        cell(1);
        EXPECT_FALSE(editorpage::pageEditor().editmode);
        EXPECT_EQ(rec.ui.questions(), s.questions);
        if (s.questions.isEmpty())
            EXPECT_EQ(readAll(path("Shelf")), before);
        else
            EXPECT_TRUE(readAll(path("Shelf")).contains("<Rectangle|X=8.")) << readAll(path("Shelf")).toStdString();
    }
}

// A drag in Design, then Preview answered No: the edit is thrown away, not
// only left unwritten. The file stays as it was, and what the editor prints
// and edits next is the layout as that file holds it.
TEST_F(EditorClicks, PreviewAnsweredNoThrowsTheEditsAway)
{
    GridDisplayListbox *tabs = w().editPrevTabs();
    ASSERT_NE(tabs, nullptr);
    const auto cell = [tabs](int c) {
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                          QPoint(tabs->viewport()->width() * (1 + 2 * c) / 4, tabs->viewport()->height() / 2));
    };
    const QByteArray before = readAll(path("Shelf"));
    cell(0);
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pixel(10, 6));
    for (int step = 1; step <= 3; ++step)
        QTest::mouseMove(canvas, pixel(10 + 2 * step, 6 + step));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pixel(16, 9));
    ASSERT_TRUE(testutil::editorDocument().items().join('\n').contains("<Rectangle|X=8."));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    cell(1);
    EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(readAll(path("Shelf")), before);
    // The block printed where the file puts it (2 to 22 by 2 to 12 mm, at
    // 8 dots a millimetre), not where the drag left it.
    const QImage printed = printedAt203();
    ASSERT_FALSE(printed.isNull());
    EXPECT_EQ(printed.pixelColor(4 * 8, 3 * 8), QColor(0, 0, 255));
    EXPECT_EQ(printed.pixelColor(26 * 8, 14 * 8), QColor(255, 255, 255));
    // Design again: no question on the way out, as nothing has changed.
    cell(0);
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_TRUE(testutil::editorDocument().items().join('\n').contains("<Rectangle|X=2|Y=2|"));
    rec.ui.clear();
    cell(1);
    EXPECT_TRUE(rec.ui.questions().isEmpty());
}

// The text's size box in Design: it shows the size of the element clicked,
// offers the small sizes, and applies a size typed once, on Return or on
// leaving the box. No key typed into it reaches the element's text.
TEST_F(EditorClicks, ASizeTypedIsAppliedOnceAndNeverReplacesTheText)
{
    const QByteArray sizes = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r<Title=Sizes>\r"
                             "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                             "<Text|X=2|Y=2|W=40|H=10|Data=\"Prêt à Émile\"|Font=Arial|Size=8|Style=Plain|Align=Left|>\r"
                             "#Next Item\r"
                             "<Text|X=50|Y=2|W=40|H=20|Data=\"Bin\"|Font=Arial|Size=30|Style=Plain|Align=Left|>\r"
                             "#Next Item\r<Footer=0>\r</Footer>\r";
    ASSERT_NO_FATAL_FAILURE(editLayout("Sizes", sizes));
    sidebar::TextSidebar *text = textSidebar();
    QComboBox *box = text->FontSidebarContainer1()->fontSizePop();
    ASSERT_TRUE(box->isEditable());
    for (const char *offered : {"6", "8", "9", "10", "12", "14", "50"})
        EXPECT_GE(box->findText(QLatin1String(offered)), 0) << offered;
    // Each element clicked shows its own size.
    for (const auto &[x, size] : {std::pair{10.0, "8"}, {60.0, "30"}, {10.0, "8"}}) {
        click(x, 6);
        EXPECT_EQ(box->currentText(), QLatin1String(size)) << x;
        EXPECT_EQ(selectedField("Size"), QStringLiteral("Size=") + QLatin1String(size)) << x;
    }
    ASSERT_EQ(text->dataField()->toPlainText(), QStringLiteral("\"Prêt à Émile\""));

    const struct {
        const char *keys;
        Qt::Key finish; // Return, or Tab to leave the box
        const char *size;
    } typed[] = {{"10", Qt::Key_Return, "Size=10"},
                 {"9", Qt::Key_Tab, "Size=9"},
                 // Past the largest size the styled text holds: that size.
                 {"99999", Qt::Key_Return, "Size=1638"},
                 {"8", Qt::Key_Return, "Size=8"}};
    for (const auto &t : typed) {
        SCOPED_TRACE(t.keys);
        const QString before = selectedField("Size");
        const QString data = selectedField("Data");
        const auto inBox = [box] { return box->hasFocus() || box->lineEdit()->hasFocus(); };
        box->setFocus();
        box->lineEdit()->selectAll();
        for (const char *k = t.keys; *k; ++k) {
            QTest::keyClick(QApplication::focusWidget(), *k);
            // A key is the box's alone: the size waits, the text stays.
            EXPECT_TRUE(inBox());
            EXPECT_EQ(selectedField("Size"), before);
            EXPECT_EQ(selectedField("Data"), data);
            EXPECT_EQ(text->dataField()->toPlainText(), QStringLiteral("\"Prêt à Émile\""));
        }
        QTest::keyClick(QApplication::focusWidget(), t.finish);
        EXPECT_EQ(selectedField("Size"), QLatin1String(t.size));
        EXPECT_EQ(text->dataField()->toPlainText(), QStringLiteral("\"Prêt à Émile\""));
        EXPECT_TRUE(selectedField("Data").contains(QStringLiteral("Pr{\\u234}t {\\u224} {\\u201}mile")) ||
                    selectedField("Data") == QStringLiteral("Data=\"Prêt à Émile\""))
            << selectedField("Data").toStdString();
        EXPECT_EQ(box->currentText(), QString::fromLatin1(t.size).mid(5));
        // The styled text is set in the size the element says.
        if (selectedField("Data").startsWith(QLatin1String("Data={\\rtf")))
            EXPECT_TRUE(selectedField("Data").contains(QStringLiteral("\\fs%1 ").arg(2 * QString::fromLatin1(t.size).mid(5).toInt())))
                << selectedField("Data").toStdString();
        EXPECT_EQ(inBox(), t.finish == Qt::Key_Return);
    }
    // Saved: the file has the last size and the text as it was.
    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    const QString saved = QString::fromUtf8(readAll(path("Sizes")));
    EXPECT_TRUE(saved.contains("Pr{\\u234}t {\\u224} {\\u201}mile\"}|Font=Arial|Size=8|")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\"Bin\"}|Font=Arial|Size=30|")) << saved.toStdString();
}

// A size typed into the size box with no Return, then another of the font
// panel's controls used (a style button, an alignment button, a font from
// the font menu): the element takes the typed size along with that edit,
// in memory and in the saved file, and the box never shows a size the
// element does not have.
TEST_F(EditorClicks, ASizeTypedThenAStyleOrFontChosenKeepsTheTypedSize)
{
    const QByteArray sized = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r<Title=Sized>\r"
                             "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                             "<Text|X=2|Y=2|W=40|H=20|Data=\"Bin\"|Font=Liberation Sans|Size=9|Style=Plain|Align=Left|>\r"
                             "#Next Item\r<Footer=0>\r</Footer>\r";
    const struct {
        const char *typed;
        std::function<void(sidebar::FontSidebarContainer *)> act;
        const char *field; // the field the act itself writes
    } cases[] = {
        {"30", [](sidebar::FontSidebarContainer *f) { QTest::mouseClick(f->fontStyle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 12)); },
         "Style=Bold"},
        {"25",
         [](sidebar::FontSidebarContainer *f) {
             QTest::mouseClick(f->fontAlign(), Qt::LeftButton, Qt::NoModifier, QPoint(f->fontAlign()->width() / 2, 12));
         },
         "Align=Centre"},
        {"40",
         [](sidebar::FontSidebarContainer *f) {
             uicommon::ScopedMenuChooser pick(uicommon::chooseText("Liberation Serif"));
             QTest::mouseClick(f->fontButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
         },
         "Font=Liberation Serif"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_NO_FATAL_FAILURE(editLayout("Sized", sized));
        QApplication::setActiveWindow(&w());
        click(10, 6);
        sidebar::FontSidebarContainer *font = textSidebar()->FontSidebarContainer1();
        QLineEdit *box = font->fontSizePop()->lineEdit();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(c.typed));
        c.act(font);
        const QString size = QStringLiteral("Size=") + QLatin1String(c.typed);
        EXPECT_EQ(selectedField("Size"), size);
        EXPECT_TRUE(selectedField("Data").contains(QStringLiteral("\\fs%1").arg(2 * QByteArray(c.typed).toInt())))
            << selectedField("Data").toStdString();
        EXPECT_EQ(selectedField(QByteArray(c.field).split('=').first().constData()), QLatin1String(c.field));
        EXPECT_EQ(font->fontSizePop()->currentText(), QLatin1String(c.typed));
        rec.ui.answers = {ui::Answer::Yes};
        app::runLayoutOption(QStringLiteral("Save Layout"));
        const QString saved = QString::fromUtf8(readAll(path("Sized")));
        EXPECT_TRUE(saved.contains(QStringLiteral("|%1|").arg(size))) << saved.toStdString();
        EXPECT_TRUE(saved.contains(QStringLiteral("|%1|").arg(QLatin1String(c.field)))) << saved.toStdString();
    }
}

// A barcode's height typed with no Return, then its text alignment, scale
// or symbology chosen: the barcode takes the height as typed with that
// edit (not the height of all but the last key, 2 mm for "25"), in memory
// and in the saved file.
TEST_F(EditorClicks, ABarcodeHeightTypedThenAnotherChoiceKeepsTheTypedHeight)
{
    const QByteArray coded = "<Label|T=0|L=0|A=1|D=1|W=100|H=60||halvxitems|PW=100|PH=60|>\r<Title=Coded>\r"
                             "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                             "<Barcode|X=5|Y=5|W=150%|H=12|Data=5012345678900|Type=EAN 13|Width=30|Align=Right|Item=100|"
                             "Humans=1|>\r#Next Item\r<Footer=0>\r</Footer>\r";
    const struct {
        const char *typed;
        std::function<void(sidebar::BarcodeSidebar *)> act;
        const char *field; // the field the choice itself writes
    } cases[] = {
        {"25",
         [](sidebar::BarcodeSidebar *b) {
             QTest::mouseClick(b->textAlign(), Qt::LeftButton, Qt::NoModifier, QPoint(b->textAlign()->width() / 2, 12));
         },
         "Align=Centre"},
        {"35",
         [](sidebar::BarcodeSidebar *b) {
             uicommon::ScopedMenuChooser pick(uicommon::chooseText("200%"));
             QTest::mouseClick(b->BarcodeScaleButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
         },
         "W=200%"},
        {"18",
         [](sidebar::BarcodeSidebar *b) {
             uicommon::ScopedMenuChooser pick(uicommon::choosePath("Industrial Codes/Code 128"));
             QTest::mouseClick(b->BarcodeButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
         },
         "Type=Code 128"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_NO_FATAL_FAILURE(editLayout("Coded", coded));
        QApplication::setActiveWindow(&w());
        click(10, 8);
        sidebar::BarcodeSidebar *barcode =
            shell()->EditModeSidebarContainer1()->ItemSpecificSidebarContainer1()->BarcodeSidebar1();
        kinds::TextField *height = barcode->BarcodeHeight();
        height->setFocus();
        height->selectAll();
        QTest::keyClicks(height, QLatin1String(c.typed));
        c.act(barcode);
        const QString stored = QStringLiteral("H=%1.0").arg(QLatin1String(c.typed));
        EXPECT_EQ(selectedField("H"), stored);
        EXPECT_EQ(selectedField(QByteArray(c.field).split('=').first().constData()), QLatin1String(c.field));
        EXPECT_EQ(height->text(), QLatin1String(c.typed));
        rec.ui.answers = {ui::Answer::Yes};
        app::runLayoutOption(QStringLiteral("Save Layout"));
        const QString saved = QString::fromUtf8(readAll(path("Coded")));
        EXPECT_TRUE(saved.contains(QStringLiteral("|%1|").arg(stored))) << saved.toStdString();
        EXPECT_TRUE(saved.contains(QStringLiteral("|%1|").arg(QLatin1String(c.field)))) << saved.toStdString();
    }
}

// The text's font button in Design: it names the element's font when the
// element is clicked, and goes on naming it while the user clicks into the
// text, moves through it and types over it, as long as the characters carry
// no font of their own (a quoted literal, or text written by this editor,
// which stores the font on the element). The size box likewise.
TEST_F(EditorClicks, TheFontButtonKeepsTheElementsFontWhileItsTextIsEdited)
{
    const QByteArray fonts = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r<Title=Fonts>\r"
                             "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                             "<Text|X=2|Y=2|W=40|H=10|Data=\"Fragile\"|Font=Arial|Size=12|Style=Plain|Align=Left|>\r"
                             "#Next Item\r"
                             "<Text|X=50|Y=2|W=40|H=20|Data={\\rtf1\\ansi\\ansicpg1252\\uc0\\deff0\\pard\\plain\\fs20 "
                             "\"Bin\"}|Font=Courier New|Size=10|Style=Plain|Align=Left|>\r"
                             "#Next Item\r<Footer=0>\r</Footer>\r";
    ASSERT_NO_FATAL_FAILURE(editLayout("Fonts", fonts));
    sidebar::TextSidebar *text = textSidebar();
    sidebar::FontSidebarContainer *font = text->FontSidebarContainer1();
    const struct {
        double x;
        const char *font;
        const char *size;
    } elements[] = {{10.0, "Arial", "12"}, {60.0, "Courier New", "10"}, {10.0, "Arial", "12"}};
    for (const auto &e : elements) {
        SCOPED_TRACE(e.font);
        const auto shows = [&](const char *step) {
            EXPECT_EQ(font->fontButton()->text(), QLatin1String(e.font)) << step;
            EXPECT_EQ(font->fontSizePop()->currentText(), QLatin1String(e.size)) << step;
        };
        click(e.x, 6);
        shows("element clicked");
        QWidget *area = text->dataField()->viewport();
        QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(12, 8));
        shows("text clicked");
        QTest::keyClick(text->dataField(), Qt::Key_End);
        QTest::keyClick(text->dataField(), Qt::Key_Left, Qt::ShiftModifier);
        shows("a character selected");
        QTest::keyClick(text->dataField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text->dataField(), QStringLiteral("\"Box\""));
        shows("text typed");
        EXPECT_EQ(selectedField("Font"), QStringLiteral("Font=") + QLatin1String(e.font));
        EXPECT_EQ(selectedField("Size"), QStringLiteral("Size=") + QLatin1String(e.size));
    }
}

// A new text after a styled one: with a bold 30-point Courier New text
// clicked, the text tool's new element shows its literal in the data field
// with none of that text's style, and each font edit made on it (a style
// clicked, a size typed) writes only that edit into its data: none of the
// other element's font, size or bold, in memory or in the saved file.
TEST_F(EditorClicks, AFontEditOnANewTextTakesNoStyleOfTheTextShownBefore)
{
    const QByteArray styles =
        "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r<Title=Styles>\r"
        "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
        "<Text|X=2|Y=2|W=40|H=20|Data={\\rtf1\\ansi\\ansicpg1252\\uc0\\deff0{\\fonttbl{\\f0\\fnil Courier New;}}"
        "\\pard\\plain\\f0\\fs60\\b \"Bin\"}|Font=Courier New|Size=30|Style=Bold|Align=Left|>\r"
        "#Next Item\r<Footer=0>\r</Footer>\r";
    sidebar::TextSidebar *text = nullptr;
    sidebar::FontSidebarContainer *font = nullptr;
    const auto clickStyle = [&](int segment) {
        sidebar::Segments *s = font->fontStyle();
        QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(s->width() * (2 * segment + 1) / 6, s->height() / 2));
    };
    const auto typeSize = [&](const char *size) {
        QComboBox *box = font->fontSizePop();
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QLatin1String(size));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    };
    // The runs of a styled text.
    const auto runsOf = [](const QString &data) {
        QList<rtf::Run> runs;
        for (const rtf::Paragraph &p : rtf::read(data).paragraphs)
            runs << p.runs;
        return runs;
    };
    const struct {
        const char *edit;
        std::function<void()> make;
        bool italic, underline;
        int halfPoints; // 0: no size of its own (the element's 12 points)
    } edits[] = {
        {"italic clicked", [&] { clickStyle(1); }, true, false, 0},
        {"underline clicked", [&] { clickStyle(2); }, false, true, 0},
        {"size 14 typed", [&] { typeSize("14"); }, false, false, 28},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.edit);
        ASSERT_NO_FATAL_FAILURE(editLayout("Styles", styles));
        text = textSidebar();
        font = text->FontSidebarContainer1();
        click(10, 6);
        ASSERT_EQ(text->dataField()->toPlainText(), QStringLiteral("\"Bin\""));
        ASSERT_TRUE(font->fontStyle()->isOn(0));
        QTest::mouseClick(w().textBtn(), Qt::LeftButton);
        ASSERT_EQ(text->dataField()->toPlainText(), QStringLiteral("\"Text\""));
        ASSERT_EQ(selectedField("Font"), QStringLiteral("Font=Arial"));
        // What the field shows is the literal, unstyled, as the panel says.
        for (const rtf::Run &r : runsOf(rtfedit::rtfOf(text->dataField()->document()))) {
            EXPECT_FALSE(r.bold) << "shown";
            EXPECT_NE(r.halfPoints, 60) << "shown";
            EXPECT_NE(r.font, QStringLiteral("Courier New")) << "shown";
        }
        EXPECT_FALSE(font->fontStyle()->isOn(0));
        EXPECT_EQ(font->fontSizePop()->currentText(), QStringLiteral("12"));
        e.make();
        const QString data = selectedField("Data").mid(5);
        ASSERT_TRUE(data.startsWith(QLatin1String("{\\rtf"))) << data.toStdString();
        const QList<rtf::Run> runs = runsOf(data);
        ASSERT_FALSE(runs.isEmpty());
        for (const rtf::Run &r : runs) {
            EXPECT_EQ(r.text, QStringLiteral("\"Text\""));
            EXPECT_FALSE(r.bold) << data.toStdString();
            EXPECT_NE(r.font, QStringLiteral("Courier New")) << data.toStdString();
            EXPECT_TRUE(r.halfPoints == e.halfPoints || (e.halfPoints == 0 && r.halfPoints == 24)) << data.toStdString();
            EXPECT_EQ(r.italic, e.italic) << data.toStdString();
            EXPECT_EQ(r.underline, e.underline) << data.toStdString();
        }
        // Saved: the file holds the new text as it is in memory, and the
        // bold text as it was.
        const QString line = selectedField("Data");
        rec.ui.answers = {ui::Answer::Yes};
        app::runLayoutOption(QStringLiteral("Save Layout"));
        const QString saved = QString::fromUtf8(readAll(path("Styles")));
        EXPECT_TRUE(saved.contains(line + QLatin1String("|Font=Arial|"))) << saved.toStdString();
        EXPECT_TRUE(saved.contains("\\fs60\\b \"Bin\"}|Font=Courier New|Size=30|Style=Bold|")) << saved.toStdString();
    }
}

// A text given its look in the inspector (bold and italic) whose data then
// becomes an item's field through Data Source > Database Field: the field
// is a plain data text now, its look kept in the element's style field, and
// the canvas draws it in that look at once, as it draws the saved layout
// opened again; never plain until the layout is saved.
TEST_F(EditorClicks, AFieldKeepsTheLookItsTextWasGivenBeforeTheSave)
{
    const QByteArray look = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r<Title=Look>\r"
                            "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                            "<Text|X=2|Y=2|W=70|H=12|Data=\"Look\"|Font=Arial|Size=16|Style=|Align=Left|>\r"
                            "#Next Item\r"
                            "<Text|X=2|Y=25|W=70|H=12|Data=[itemfield0]|Font=Arial|Size=16|Style=|Align=Left|>\r"
                            "#Next Item\r<Footer=0>\r</Footer>\r";
    ASSERT_NO_FATAL_FAILURE(editLayout("Look", look));
    click(10, 6);
    sidebar::FontSidebarContainer *font = textSidebar()->FontSidebarContainer1();
    sidebar::Segments *styles = font->fontStyle();
    for (const int segment : {0, 1}) // B, then I
        QTest::mouseClick(styles, Qt::LeftButton, Qt::NoModifier,
                          QPoint(styles->width() * (2 * segment + 1) / 6, styles->height() / 2));
    ASSERT_EQ(selectedField("Style"), QStringLiteral("Style=Bold^Italic"));
    sidebar::DataSidebarContainer *data =
        shell()->EditModeSidebarContainer1()->DataSidebar1()->DataSidebarContainer1();
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Database Field")));
        QTest::mouseClick(data->dataFrom(), Qt::LeftButton);
    }
    ASSERT_EQ(selectedField("Data"), QStringLiteral("Data=[itemfield0]"));
    ASSERT_EQ(selectedField("Style"), QStringLiteral("Style=Bold^Italic"));
    EXPECT_TRUE(font->fontStyle()->isOn(0) && font->fontStyle()->isOn(1));
    // A box as the canvas draws it, with nothing selected, and its ink.
    const auto drawn = [this](double top) {
        click(90, 48);
        EXPECT_LT(editorpage::pageEditor().selecteditem, 0);
        canvas->repaint();
        return canvas->Buffer.copy(QRect(pixel(2, top), pixel(72, top + 12)));
    };
    const auto ink = [](const QImage &img) {
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += qGray(img.pixel(x, y)) < 128;
        return dark;
    };
    const QImage styled = drawn(2);
    // The same placeholder in the plain look beside it: bold takes more ink.
    const int plainInk = ink(drawn(25));
    ASSERT_GT(plainInk, 50);
    EXPECT_GT(ink(styled), plainInk * 11 / 10) << ink(styled) << " against " << plainInk;

    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    const QByteArray saved = readAll(path("Look"));
    EXPECT_TRUE(saved.contains("|Data=[itemfield0]|Font=Arial|Size=16|Style=Bold^Italic|")) << saved.toStdString();
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Look")));
    app::runLayoutOption(QStringLiteral("Edit Layout"));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_EQ(drawn(2), styled);
}

// The data field's own undo (Control-Z) takes back a style clicked in the
// font panel: the text and the element's data are plain again, and the
// style buttons show the text as it now is, not the style undone. Redo
// (Control-Shift-Z) brings both back.
TEST_F(EditorClicks, TheStyleButtonsFollowTheDataFieldsUndo)
{
    const QByteArray undo = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r<Title=Undo>\r"
                            "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                            "<Text|X=2|Y=2|W=70|H=12|Data=\"Undo me\"|Font=Arial|Size=16|Style=|Align=Left|>\r"
                            "#Next Item\r<Footer=0>\r</Footer>\r";
    ASSERT_NO_FATAL_FAILURE(editLayout("Undo", undo));
    click(10, 6);
    sidebar::TextSidebar *text = textSidebar();
    sidebar::Segments *styles = text->FontSidebarContainer1()->fontStyle();
    const auto boldData = [] {
        const QString data = selectedField("Data").mid(5);
        bool bold = false;
        for (const rtf::Paragraph &p : rtf::read(data).paragraphs)
            for (const rtf::Run &r : p.runs)
                bold |= r.bold;
        return bold;
    };
    const struct {
        const char *step;
        std::function<void()> act;
        bool bold;
    } steps[] = {
        {"B clicked",
         [&] { QTest::mouseClick(styles, Qt::LeftButton, Qt::NoModifier, QPoint(styles->width() / 6, styles->height() / 2)); },
         true},
        {"undone", [&] { QTest::keyClick(text->dataField(), Qt::Key_Z, Qt::ControlModifier); }, false},
        {"redone", [&] { QTest::keyClick(text->dataField(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }, true},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_EQ(boldData(), s.bold) << selectedField("Data").toStdString();
        EXPECT_EQ(styles->isOn(0), s.bold);
    }
}

// A line size thicker than a small oval or rounded box is tall (the way to
// a solid dot, the inspector offering no fill) inks the shape and nothing
// around it: printed, no black lies outside the element's box, and the box's
// middle is black.
TEST_F(EditorClicks, AThickOutlineStaysInsideItsOvalOrRoundedBox)
{
    const QByteArray dots = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r<Title=Dots>\r"
                            "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                            "<Circle|X=20|Y=20|W=10|H=5|WW=1||||>\r#Next Item\r"
                            "<Rectangle|X=60|Y=20|W=10|H=5|WW=1||R=6||>\r#Next Item\r<Footer=0>\r</Footer>\r";
    ASSERT_NO_FATAL_FAILURE(editLayout("Dots", dots));
    const struct {
        double x, y; // the element's box, mm
        const char *pen;
    } cases[] = {{20, 20, "20"}, {60, 20, "20"}, {20, 20, "60"}, {60, 20, "60"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("at ") + std::to_string(int(c.x)) + " pen " + c.pen);
        click(c.x + 5, c.y + 2.5);
        ASSERT_EQ(selectedField("X"), QStringLiteral("X=%1").arg(int(c.x)));
        typeLineSize(c.pen);
        ASSERT_EQ(selectedField("WW"), QStringLiteral("WW=") + QLatin1String(c.pen));

        const QImage printed = printedAt203();
        ASSERT_FALSE(printed.isNull());
        const auto dot = [](double mm) { return int(mm / 25.4 * 203); };
        const auto black = [&printed](int x, int y) { return qGray(printed.pixel(x, y)) < 128; };
        // The element's box on the page, a dot of rounding around it.
        const QRect box(QPoint(dot(c.x) - 1, dot(c.y) - 1), QPoint(dot(c.x + 10) + 1, dot(c.y + 5) + 1));
        int outside = 0;
        for (int y = qMax(0, box.top() - 40); y < qMin(printed.height(), box.bottom() + 40); ++y)
            for (int x = qMax(0, box.left() - 40); x < qMin(printed.width(), box.right() + 40); ++x)
                if (black(x, y) && !box.contains(x, y))
                    ++outside;
        EXPECT_EQ(outside, 0);
        EXPECT_TRUE(black(dot(c.x + 5), dot(c.y + 2.5)));
    }
    rec.ui.answers = {ui::Answer::No};
    app::runLayoutOption(QStringLiteral("Save Layout"));
}

// A filled rounded box keeps its fill inside its outline at every line
// size: printed, the first ink met from the box's left edge on each of its
// rows, the corners' rows as well, is the outline's black, never the fill's
// red.
TEST_F(EditorClicks, ARoundedBoxsFillStaysInsideItsOutline)
{
    const QByteArray round = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r<Title=Round>\r"
                             "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                             "<Rectangle|X=20|Y=10|W=25|H=25|WW=1|Fill=255,0,0|R=30||>\r#Next Item\r"
                             "<Footer=0>\r</Footer>\r";
    ASSERT_NO_FATAL_FAILURE(editLayout("Round", round));
    for (const char *pen : {"3", "10", "20"}) {
        SCOPED_TRACE(std::string("pen ") + pen);
        click(30, 20);
        typeLineSize(pen);
        ASSERT_EQ(selectedField("WW"), QStringLiteral("WW=") + QLatin1String(pen));

        const QImage printed = printedAt203();
        ASSERT_FALSE(printed.isNull());
        const auto dot = [](double mm) { return int(mm / 25.4 * 203); };
        int reddish = 0, rows = 0;
        for (int y = dot(10); y <= dot(35); ++y) {
            for (int x = dot(20) - 2; x <= dot(45); ++x) {
                const QColor c = printed.pixelColor(x, y);
                if (qMin(c.red(), qMin(c.green(), c.blue())) > 200)
                    continue; // paper
                ++rows;
                // (an edge pixel, the fill's and the outline's share of it
                // alike, is at most a quarter redder than it is green)
                if (c.red() - c.green() > 90)
                    ++reddish;
                break;
            }
        }
        EXPECT_GT(rows, dot(25) - 4);
        EXPECT_EQ(reddish, 0);
        const QColor middle = printed.pixelColor(dot(32.5), dot(22.5));
        EXPECT_TRUE(middle.red() > 200 && middle.green() < 60) << middle.name().toStdString();
    }
    rec.ui.answers = {ui::Answer::No};
    app::runLayoutOption(QStringLiteral("Save Layout"));
}


// A block, a text and a barcode whose inspector boxes take their value when
// the box is left: the line size, the font size, the barcode's height.
const QByteArray kPending = "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r<Title=Pending>\r"
                            "<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                            "<Rectangle|X=2|Y=2|W=20|H=10|WW=1||||>\r#Next Item\r"
                            "<Text|X=30|Y=2|W=60|H=12|Data=\"Fragile\"|Font=Arial|Size=12|Style=Plain|Align=Left|>\r"
                            "#Next Item\r"
                            "<Barcode|X=2|Y=25|W=100%|H=15|Data=\"A1\"|Type=Code 128|Width=30|Align=Left|Item=|Humans=1|>\r"
                            "#Next Item\r<Footer=0>\r</Footer>\r";

void EditorClicks::typeALineSizeUnfinished()
{
    ASSERT_NO_FATAL_FAILURE(editLayout("Pending", kPending));
    QApplication::setActiveWindow(&w());
    click(10, 6);
    kinds::TextField *size =
        shell()->EditModeSidebarContainer1()->ItemSpecificSidebarContainer1()->LineSizeSidebar1()->LineSizeFld();
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, QLatin1String("3"));
}

// A barcode's Width box shows the width it prints at (its line's "Width"),
// also once an edit of its place is over: it used to turn to the scale
// ("W", here 100%) the moment Top or Left was left.
TEST_F(EditorClicks, ABarcodesWidthStaysWhenItsPlaceIsTyped)
{
    ASSERT_NO_FATAL_FAILURE(editLayout("Pending", kPending));
    QApplication::setActiveWindow(&w());
    click(10, 30);
    const int code = pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument());
    ASSERT_GE(code, 0);
    ASSERT_TRUE(testutil::editorDocument().item(code).startsWith(QLatin1String("<Barcode|")));
    auto *panels = shell()->EditModeSidebarContainer1();
    GridDisplayListbox *tabs = panels->findChild<GridDisplayListbox *>(QStringLiteral("formatTabs"));
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tabs->viewport()->mapFrom(tabs, tabs->cellRect(0, 2).center()));
    sidebar::TransformSidebarContainer *transform = panels->TransformSidebarContainer1();
    ASSERT_TRUE(transform->isVisible());
    const QString width = transform->sizWFld()->text();
    ASSERT_GT(width.toDouble(), 1.5) << width.toStdString();
    const struct {
        QLineEdit *box;
        const char *typed;
        Qt::Key finish;
        const char *stored;
    } cases[] = {
        {transform->posYFld(), "27", Qt::Key_Return, "|Y=27.0|"},
        {transform->posXFld(), "4", Qt::Key_Tab, "|X=4.0|"},
        {transform->posYFld(), "29", Qt::Key_Escape, "|Y=29.0|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        c.box->setFocus();
        QTest::keyClick(c.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.box, QLatin1String(c.typed));
        QTest::keyClick(c.box, c.finish);
        EXPECT_TRUE(testutil::editorDocument().item(code).contains(QLatin1String(c.stored)))
            << testutil::editorDocument().item(code).toStdString();
        EXPECT_TRUE(testutil::editorDocument().item(code).contains(QLatin1String("|W=100%|")));
        EXPECT_EQ(transform->sizWFld()->text(), width);
    }
}

// Typed into an inspector box and, without Return or leaving the box,
// Control-S pressed: the save asks and writes what the box shows.
TEST_F(EditorClicks, ControlSSavesTheValueStillBeingTypedInTheInspector)
{
    auto *panels = shell()->EditModeSidebarContainer1();
    const struct {
        const char *what;
        double x, y; // where the element is clicked
        std::function<QWidget *()> box;
        const char *typed, *saved;
    } cases[] = {
        {"line size", 10, 6, [panels] { return panels->ItemSpecificSidebarContainer1()->LineSizeSidebar1()->LineSizeFld(); },
         "3", "<Rectangle|X=2|Y=2|W=20|H=10|WW=3|"},
        {"font size", 40, 6, [] { return textSidebar()->FontSidebarContainer1()->fontSizePop()->lineEdit(); }, "14",
         "|Font=Arial|Size=14|"},
        {"barcode height", 10, 30,
         [panels] { return panels->ItemSpecificSidebarContainer1()->BarcodeSidebar1()->BarcodeHeight(); }, "22",
         "|Y=25|W=100%|H=22.0|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(editLayout("Pending", kPending));
        QApplication::setActiveWindow(&w());
        click(c.x, c.y);
        QWidget *box = c.box();
        ASSERT_TRUE(box->isVisible());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QLatin1String(c.typed));
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(editorpage::pageEditor().editmode);
        EXPECT_TRUE(rec.ui.answers.empty()) << "the save was not asked about";
        const QString saved = QString::fromUtf8(readAll(path("Pending")));
        EXPECT_TRUE(saved.contains(QLatin1String(c.saved))) << saved.toStdString();
    }
}

// A line size typed and, without Return, a tool or command that adds,
// copies, stacks or turns elements: the size goes into the block it was
// typed for (and so into its copy), never into the new element, and the
// saved layout holds it.
TEST_F(EditorClicks, ALineSizeBeingTypedGoesIntoItsBlockBeforeAToolActs)
{
    editorpage::Page *page = editorpage::Page::of(w());
    ASSERT_NE(page, nullptr);
    const auto press = [](ButtonBox *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5)); };
    const struct {
        const char *route;
        std::function<void()> act;
        int blocks; // blocks that hold the typed size
    } routes[] = {
        {"Text tool", [&] { press(page->textBtn); }, 1},
        {"Duplicate button", [&] { press(page->dupeBtn); }, 2},
        {"Edit > Duplicate", [] { App::menuCommand(QStringLiteral("EditDuplicate")); }, 2},
        {"To Front button", [&] { press(page->frontBtn); }, 1},
        {"To Back button", [&] { press(page->backBtn); }, 1},
        {"Turn button", [&] { press(page->rotBtn); }, 1},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        ASSERT_NO_FATAL_FAILURE(typeALineSizeUnfinished());
        r.act();
        rec.ui.answers = {ui::Answer::Yes};
        app::runLayoutOption(QStringLiteral("Save Layout"));
        ASSERT_FALSE(editorpage::pageEditor().editmode);
        const QString saved = QString::fromUtf8(readAll(path("Pending")));
        EXPECT_EQ(saved.count(QLatin1String("|WW=3|")), r.blocks) << saved.toStdString();
        EXPECT_EQ(saved.count(QLatin1String("|WW=1|")), 0) << saved.toStdString();
    }
}

// A line size typed and, without Return, the program quit by Control-Q:
// the quit asks about the layout, and Yes saves the size typed.
TEST_F(EditorClicks, QuittingAsksAboutAndSavesTheValueStillBeingTyped)
{
    const struct {
        const char *route;
        std::function<void()> quit;
    } routes[] = {
        {"Control-Q", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier); }},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        ASSERT_NO_FATAL_FAILURE(typeALineSizeUnfinished());
        rec.ui.clear();
        quitCodes.clear();
        rec.ui.answers = {ui::Answer::Yes};
        r.quit();
        EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
        EXPECT_EQ(quitCodes, QList<int>{0});
        const QString saved = QString::fromUtf8(readAll(path("Pending")));
        EXPECT_TRUE(saved.contains(QLatin1String("<Rectangle|X=2|Y=2|W=20|H=10|WW=3|"))) << saved.toStdString();
    }
}


// A size typed that is no size (letters, 0, a negative number) and Return:
// the element keeps its size, the box shows it again, a message says why
// and the saved layout holds it; a real size typed after it is taken. A
// size with a fraction or a unit after it is set in its whole points, and
// the box shows the size the element took, not the text typed. A size past
// the largest the text holds is set in that largest, and the message says
// so. Another window in front for a while ends no edit.
TEST_F(EditorClicks, ASizeBoxTypedWithNoSizeKeepsTheElementsSize)
{
    ASSERT_NO_FATAL_FAILURE(editLayout("Pending", kPending));
    QApplication::setActiveWindow(&w());
    click(40, 6);
    QComboBox *box = textSidebar()->FontSidebarContainer1()->fontSizePop();
    const QString notASize = QStringLiteral("\"%1\" is not a font size. Type a whole number of points above 0; the "
                                            "text keeps its size of %2.");
    const struct {
        const char *typed, *kept;
        QString said;
    } cases[] = {{"abc", "12", notASize.arg("abc", "12")},
                 {"0", "12", notASize.arg("0", "12")},
                 {"-5", "12", notASize.arg("-5", "12")},
                 {"", "12", "The font size box is empty. Type a whole number of points above 0; the text keeps its size of 12."},
                 {"7.5", "7", {}},
                 {"9pt", "9", {}},
                 {"2000", "1638", "The largest font size is 1638 points, so the text is set in 1638 points."},
                 {"16", "16", {}},
                 {"0", "16", notASize.arg("0", "16")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        rec.ui.clear();
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(c.typed));
        // Another program's window in front for a while ends no edit.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&w());
        EXPECT_TRUE(rec.ui.messages().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(selectedField("Size"), QStringLiteral("Size=") + QLatin1String(c.kept));
        EXPECT_EQ(box->currentText(), QLatin1String(c.kept));
        EXPECT_EQ(rec.ui.messages(), c.said.isEmpty() ? QStringList() : QStringList{c.said});
    }
    click(10, 6);
    click(40, 6);
    EXPECT_EQ(box->currentText(), QStringLiteral("16"));
    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    const QString saved = QString::fromUtf8(readAll(path("Pending")));
    EXPECT_TRUE(saved.contains(QLatin1String("|Font=Arial|Size=16|"))) << saved.toStdString();
}


// The barcode's height typed as no height (0, negative, letters, nothing)
// and the field left by Tab, Return or Escape: the barcode keeps 1 mm, both
// height fields show it once the edit is over, and it can be pressed on
// again. A height past the page's foot stops there (25 mm below the bars'
// top at 25 on a page 50 high).
TEST_F(EditorClicks, ABarcodeHeightTypedBelowOneMillimetreKeepsOne)
{
    ASSERT_NO_FATAL_FAILURE(editLayout("Pending", kPending));
    QApplication::setActiveWindow(&w());
    auto *panels = shell()->EditModeSidebarContainer1();
    QLineEdit *box = panels->ItemSpecificSidebarContainer1()->BarcodeSidebar1()->BarcodeHeight();
    const struct {
        const char *typed;
        Qt::Key finish;
        const char *stored, *shown;
    } cases[] = {{"0", Qt::Key_Tab, "H=1.0", "1"},     {"-5", Qt::Key_Return, "H=1.0", "1"},
                 {"abc", Qt::Key_Tab, "H=1.0", "1"},   {"", Qt::Key_Return, "H=1.0", "1"},
                 {"900", Qt::Key_Tab, "H=25.0", "25"}, {"0", Qt::Key_Escape, "H=1.0", "1"},
                 {"22", Qt::Key_Tab, "H=22.0", "22"}};
    double top = 25 + 15 / 2.0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        click(10, top);
        ASSERT_EQ(selectedField("Type"), QStringLiteral("Type=Code 128"));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(c.typed));
        QTest::keyClick(box, c.finish);
        EXPECT_EQ(selectedField("H"), QLatin1String(c.stored));
        EXPECT_EQ(box->text(), QLatin1String(c.shown));
        EXPECT_EQ(panels->TransformSidebarContainer1()->sizHFld()->text(), QLatin1String(c.shown));
        // Pressed on again at its middle, after another element.
        click(40, 6);
        top = 25 + QString::fromLatin1(c.shown).toDouble() / 2;
    }
    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    const QString saved = QString::fromUtf8(readAll(path("Pending")));
    EXPECT_TRUE(saved.contains(QLatin1String("|Y=25|W=100%|H=22.0|"))) << saved.toStdString();
}

// A text or barcode whose line names no alignment (older layouts leave the
// field empty) prints from the left: pressed after one aligned otherwise,
// its panel shows Left, not the alignment of the element shown before it.
// The presses change nothing in the file.
TEST_F(EditorClicks, AnElementWithoutAnAlignmentShowsLeftNotThePreviousElementsAlignment)
{
    const QByteArray aligned =
        "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r<Title=Aligned>\r<Header>\r</Header>\r"
        "#Layout descriptions start\r#Layout items come after this line\r"
        "<Text|X=2|Y=2|W=30|H=8|Data=\"Right\"|Font=Arial|Size=12|Style=|Align=Right|>\r#Next Item\r"
        "<Text|X=40|Y=2|W=30|H=8|Data=\"None\"|Font=Arial|Size=12|Style=|Align=|>\r#Next Item\r"
        "<Barcode|X=2|Y=20|W=100%|H=10|Data=\"HX1\"|Type=Code 128|Width=30|Align=Centre|Item=|Humans=1|>\r#Next Item\r"
        "<Barcode|X=50|Y=20|W=100%|H=10|Data=\"HX2\"|Type=Code 128|Width=30|Align=|Item=|Humans=1|>\r#Next Item\r"
        "<Footer=0>\r</Footer>\r";
    ASSERT_NO_FATAL_FAILURE(editLayout("Aligned", aligned));
    sidebar::Segments *font = textSidebar()->FontSidebarContainer1()->fontAlign();
    sidebar::Segments *bars = shell()->EditModeSidebarContainer1()->ItemSpecificSidebarContainer1()->BarcodeSidebar1()->textAlign();
    const auto marked = [](sidebar::Segments *s) {
        QList<int> on;
        for (int i = 0; i < s->count(); ++i)
            if (s->isOn(i))
                on << i;
        return on;
    };
    const struct {
        double x, y;
        sidebar::Segments *segments;
        QList<int> shown; // 0 Left, 1 Centre, 2 Right
    } presses[] = {
        {10, 5, font, {2}}, {50, 5, font, {0}}, {10, 25, bars, {1}}, {60, 25, bars, {0}}, {10, 5, font, {2}},
    };
    for (const auto &p : presses) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        click(p.x, p.y);
        ASSERT_GE(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 0);
        EXPECT_EQ(marked(p.segments), p.shown);
    }
    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join('|').toStdString();
    EXPECT_EQ(readAll(path("Aligned")), aligned);
}

// A barcode whose line leaves its text setting empty (older layouts) prints
// no text when it lies flat and its text when turned: pressed after one
// that shows its text, or one that hides it, its Show Text box says what it
// prints, not what the barcode before it printed.
TEST_F(EditorClicks, ABarcodesShowTextBoxSaysWhatItPrints)
{
    const QByteArray coded =
        "<Label|T=0|L=0|A=1|D=1|W=100|H=60||halvxitems|PW=100|PH=60|>\r<Title=Codes>\r<Header>\r</Header>\r"
        "#Layout descriptions start\r#Layout items come after this line\r"
        "<Barcode|X=2|Y=2|W=100%|H=10|Data=\"HX1\"|Type=Code 128|Width=30|Align=Left|Item=|Humans=1|>\r#Next Item\r"
        "<Barcode|X=50|Y=2|W=100%|H=10|Data=\"HX2\"|Type=Code 128|Width=30|Align=Left|Item=|Humans=|>\r#Next Item\r"
        "<Barcode=90|X=2|Y=20|W=100%|H=10|Data=\"HX3\"|Type=Code 128|Width=30|Align=Left|Item=|Humans=0|>\r#Next Item\r"
        "<Barcode=90|X=50|Y=20|W=100%|H=10|Data=\"HX4\"|Type=Code 128|Width=30|Align=Left|Item=|Humans=|>\r#Next Item\r"
        "<Footer=0>\r</Footer>\r";
    ASSERT_NO_FATAL_FAILURE(editLayout("Codes", coded));
    kinds::CheckBox *show =
        shell()->EditModeSidebarContainer1()->ItemSpecificSidebarContainer1()->BarcodeSidebar1()->BarcodeShowTextCheck();
    const struct {
        double x, y;
        bool shown;
    } presses[] = {{10, 5, true}, {60, 5, false}, {5, 25, false}, {55, 25, true}};
    for (const auto &p : presses) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        click(p.x, p.y);
        ASSERT_GE(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 0);
        EXPECT_EQ(show->isChecked(), p.shown);
    }
}

// A picture whose scaling the label does not know (a number past the menu's,
// a written-out word) prints fitted to its box: pressed after a stretched
// one, its panel shows "Aspect Fit", not the stretched picture's mode.
TEST_F(EditorClicks, APictureOfAnUnknownScalingShowsTheFitItPrintsWith)
{
    const QByteArray pictures =
        "<Label|T=0|L=0|A=1|D=1|W=100|H=50||halvxitems|PW=100|PH=50|>\r<Title=Pictures>\r<Header>\r</Header>\r"
        "#Layout descriptions start\r#Layout items come after this line\r"
        "<Picture|X=2|Y=2|W=20|H=20|Data=%CompanyInfo20%|Scaling=4|>\r#Next Item\r"
        "<Picture|X=30|Y=2|W=20|H=20|Data=%CompanyInfo20%|Scaling=9|>\r#Next Item\r"
        "<Picture|X=60|Y=2|W=20|H=20|Data=%CompanyInfo20%|Scaling=Tile|>\r#Next Item\r"
        "<Footer=0>\r</Footer>\r";
    ASSERT_NO_FATAL_FAILURE(editLayout("Pictures", pictures));
    ButtonBox *mode = shell()->EditModeSidebarContainer1()->ItemSpecificSidebarContainer1()->ImageSidebar1()
                          ->ImageScalingSidebarContainer1()->scaleButton();
    const struct {
        double x, y;
        const char *shown;
    } presses[] = {{10, 10, "Stretch"}, {40, 10, "Aspect Fit"}, {10, 10, "Stretch"}, {70, 10, "Aspect Fit"}};
    for (const auto &p : presses) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        click(p.x, p.y);
        ASSERT_GE(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 0);
        EXPECT_EQ(mode->text(), QLatin1String(p.shown));
    }
    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    EXPECT_EQ(readAll(path("Pictures")), pictures);
}

// The block's left or top edge, or its top left corner, dragged past the
// label's edge stops at it: the element starts at 0 there and its right and
// bottom edges stay where they were, in the canvas and in the saved file.
TEST_F(EditorClicks, AnEdgeDraggedPastTheLabelsEdgeStopsThereAndTheOppositeEdgeStays)
{
    const struct {
        const char *handle;
        double fromX, fromY, toX, toY;
        const char *frame; // X, Y, W and H afterwards
    } drags[] = {
        {"left edge", 2, 7, -6, 7, "X=0|Y=2.|W=22.|H=10."},
        {"top edge", 12, 2, 12, -6, "X=2.|Y=0|W=20.|H=12."},
        {"top left corner", 2, 2, -4, -5, "X=0|Y=0|W=22.|H=12."},
    };
    for (const auto &d : drags) {
        SCOPED_TRACE(d.handle);
        ASSERT_NO_FATAL_FAILURE(editLayout("Shelf", kShelf));
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pixel(d.fromX, d.fromY));
        ASSERT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 3);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(canvas, pixel(d.fromX + (d.toX - d.fromX) * step / 4, d.fromY + (d.toY - d.fromY) * step / 4));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pixel(d.toX, d.toY));
        rec.ui.answers = {ui::Answer::Yes};
        app::runLayoutOption(QStringLiteral("Save Layout"));
        const QByteArray saved = readAll(path("Shelf"));
        EXPECT_TRUE(saved.contains(QByteArray("<Rectangle|") + d.frame + "|WW=1|Fill=0,0,255||>")) << saved.toStdString();
        EXPECT_EQ(saved.count("<Rectangle|"), 1);
    }
}

// A place typed into the Arrange tab's X and Y past the 100 x 50 mm page
// stops 1 mm inside it, as a drag does, where a press finds the block again;
// one within the page is taken as typed.
TEST_F(EditorClicks, APlaceTypedPastThePageStopsWhereAPressFindsTheElement)
{
    sidebar::TransformSidebarContainer *arrange = shell()->EditModeSidebarContainer1()->TransformSidebarContainer1();
    const auto type = [](kinds::TextField *f, const char *v) {
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, QLatin1String(v));
        QTest::keyClick(f, Qt::Key_Return);
    };
    const struct {
        const char *x, *y;
        const char *place; // in the saved line
        double pressX, pressY;
    } typed[] = {
        {"1000", "500", "X=99.0|Y=49.0", 99.5, 49.5},
        {"12,5", "30", "X=12.5|Y=30.0", 13, 31},
    };
    for (const auto &t : typed) {
        SCOPED_TRACE(t.x);
        ASSERT_NO_FATAL_FAILURE(editLayout("Shelf", kShelf));
        click(10, 6);
        ASSERT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 3);
        type(arrange->posXFld(), t.x);
        type(arrange->posYFld(), t.y);
        click(50, 45);
        click(t.pressX, t.pressY);
        EXPECT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 3);
        rec.ui.answers = {ui::Answer::Yes};
        app::runLayoutOption(QStringLiteral("Save Layout"));
        const QByteArray saved = readAll(path("Shelf"));
        EXPECT_TRUE(saved.contains(QByteArray("<Rectangle|") + t.place + "|W=20|H=10|")) << saved.toStdString();
    }
}

// The tool strip's centring takes the block as the Arrange tab left it: a
// width typed there centres it by that width, fraction and all, and a place typed there is
// kept on the other axis, in the layout and in the saved file.
TEST_F(EditorClicks, CentringTakesWhatTheArrangeTabWasGiven)
{
    sidebar::TransformSidebarContainer *arrange = shell()->EditModeSidebarContainer1()->TransformSidebarContainer1();
    const auto type = [](kinds::TextField *f, const char *v) {
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, QLatin1String(v));
        QTest::keyClick(f, Qt::Key_Return);
    };
    const struct {
        const char *name;
        kinds::TextField *field;
        const char *typed;
        ButtonBox *button;
        const char *frame; // in the saved line
    } cases[] = {
        {"a width, then across", arrange->sizWFld(), "40", w().alignBtn(), "X=30.|Y=2.|W=40.0|H=10"},
        {"a left edge, then down", arrange->posXFld(), "12", w().alignVBtn(), "X=12.|Y=20.|W=20|H=10"},
        // A size with a fraction centres by all of it.
        {"a width with a fraction, then across", arrange->sizWFld(), "20.5", w().alignBtn(), "X=39.75|Y=2.|W=20.5|H=10"},
        {"a height with a fraction, then down", arrange->sizHFld(), "7.5", w().alignVBtn(), "X=2.|Y=21.25|W=20|H=7.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(editLayout("Shelf", kShelf));
        click(10, 6);
        ASSERT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), 3);
        type(c.field, c.typed);
        c.button->push();
        rec.ui.answers = {ui::Answer::Yes};
        app::runLayoutOption(QStringLiteral("Save Layout"));
        const QByteArray saved = readAll(path("Shelf"));
        EXPECT_TRUE(saved.contains(QByteArray("<Rectangle|") + c.frame + "|")) << saved.toStdString();
    }
}

// A scale from the barcode's Scale menu whose modules come to less than a
// pixel at the editor's scale (10% and 15% at the start scale): the bars
// show nothing there, and nothing drawn is no measure. The barcode keeps the
// width its line holds, so it can be pressed on again and given a larger
// scale, and its frame on paper is not lost at the save.
TEST_F(EditorClicks, ABarcodeScaledBelowAPixelCanBePressedOnAgain)
{
    ASSERT_NO_FATAL_FAILURE(editLayout("Pending", kPending));
    QApplication::setActiveWindow(&w());
    sidebar::BarcodeSidebar *bar = shell()->EditModeSidebarContainer1()->ItemSpecificSidebarContainer1()->BarcodeSidebar1();
    const auto chooseScale = [bar](const char *scale) {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QLatin1String(scale)));
        bar->BarcodeScaleButton_MouseDown();
    };
    click(10, 25 + 7.5);
    canvas->repaint();
    ASSERT_EQ(selectedField("Type"), QStringLiteral("Type=Code 128"));
    const QString width = selectedField("Width");
    ASSERT_NE(width, QStringLiteral("Width=."));
    for (const char *scale : {"10%", "15%"}) {
        SCOPED_TRACE(scale);
        chooseScale(scale);
        canvas->repaint();
        EXPECT_EQ(selectedField("W"), QStringLiteral("W=") + QLatin1String(scale));
        EXPECT_EQ(selectedField("Width"), width);
        click(40, 6);
        ASSERT_EQ(selectedField("Type"), QString());
        click(10, 25 + 7.5);
        canvas->repaint();
        ASSERT_EQ(selectedField("Type"), QStringLiteral("Type=Code 128"));
    }
    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    const QString saved = QString::fromUtf8(readAll(path("Pending")));
    EXPECT_TRUE(saved.contains(QStringLiteral("|W=15%|H=15|Data=\"A1\"|Type=Code 128|") + width + QLatin1Char('|')))
        << saved.toStdString();
}

// Layout Options > Set As Default Layout while the layout shown has edits
// not yet saved (the block nudged a point right with the arrow key, or a
// line size typed with no Return): the default that start-up opens is to
// be the layout the user sees, so the edits are asked about first. Yes
// writes them and the default holds them; No lets them go, and the default
// is the layout as its file holds it. With nothing changed nothing is
// asked and edit mode stays.
TEST_F(EditorClicks, SetAsDefaultLayoutAsksAboutTheEditsNotYetSaved)
{
    const auto layoutOption = [](const char *row) {
        w().navlistchoice = 0;
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QLatin1String(row)));
        QTest::mouseClick(w().Box4(0), Qt::LeftButton, {}, QPoint(5, 5));
    };
    const auto nudge = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right); };
    const auto typeLineSize = [] {
        kinds::TextField *size =
            shell()->EditModeSidebarContainer1()->ItemSpecificSidebarContainer1()->LineSizeSidebar1()->LineSizeFld();
        size->setFocus();
        size->selectAll();
        QTest::keyClicks(size, QStringLiteral("3"));
    };
    const struct {
        const char *name;
        std::function<void()> edit;
        const char *edited; // what the edit writes into the block's line
        ui::Answer answer;
        bool kept;          // the default and the file hold the edit
    } cases[] = {
        {"nudged, Yes", nudge, "<Rectangle|X=2.353|Y=2", ui::Answer::Yes, true},
        {"nudged, No", nudge, "<Rectangle|X=2.353|Y=2", ui::Answer::No, false},
        {"line size typed, Yes", typeLineSize, "|WW=3|", ui::Answer::Yes, true},
        {"nothing changed", nullptr, "|WW=3|", ui::Answer::Yes, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("Default Layout"));
        ASSERT_NO_FATAL_FAILURE(editLayout("Pending", kPending));
        QApplication::setActiveWindow(&w());
        click(10, 6);
        ASSERT_TRUE(canvas->hasFocus());
        if (c.edit)
            c.edit();
        rec.ui.clear();
        rec.ui.answers = {c.answer};
        layoutOption("Set As Default Layout");
        EXPECT_EQ(rec.ui.questions(), c.edit ? QStringList{"Save any changes to the layout?"} : QStringList{});
        const QByteArray copied = readAll(path("Default Layout"));
        EXPECT_TRUE(copied.contains("<Title=Pending>")) << copied.constData();
        EXPECT_EQ(copied.contains(c.edited), c.kept) << copied.constData();
        EXPECT_EQ(readAll(path("Pending")).contains(c.edited), c.kept);
        // Asked, the question ends edit mode as leaving it does.
        EXPECT_EQ(editorpage::pageEditor().editmode, !c.edit);
        if (editorpage::pageEditor().editmode) {
            rec.ui.answers = {ui::Answer::No};
            app::runLayoutOption(QStringLiteral("Save Layout"));
        }
    }
}

// A font, size, style or alignment given to the whole text and then taken
// back with Control-Z in its data field (and given again with
// Control-Shift-Z): the element's font, size, style and alignment fields
// follow the text the field shows, as the font panel does, so the layout
// saved (and a printer's own font commands, which read those fields) does
// not keep what was undone.
TEST_F(EditorClicks, TheDataFieldsUndoTakesBackTheLookItGaveTheWholeText)
{
    sidebar::FontSidebarContainer *font = textSidebar()->FontSidebarContainer1();
    const auto typeSize = [font] {
        QLineEdit *size = font->fontSizePop()->lineEdit();
        size->setFocus();
        QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(size, QStringLiteral("20"));
        QTest::keyClick(size, Qt::Key_Return);
    };
    const auto chooseFont = [font] {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("Liberation Serif"));
        QTest::mouseClick(font->fontButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    };
    const auto clickBold = [font] {
        QTest::mouseClick(font->fontStyle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    };
    const auto clickCentre = [font] {
        QTest::mouseClick(font->fontAlign(), Qt::LeftButton, Qt::NoModifier, QPoint(font->fontAlign()->width() / 2, 12));
    };
    const struct {
        const char *change;
        std::function<void()> act;
        const char *field, *before, *after, *undone;
    } cases[] = {
        {"size typed", typeSize, "Size", "Size=12", "Size=20", "Size=12"},
        {"font chosen", chooseFont, "Font", "Font=Arial", "Font=Liberation Serif", "Font=Arial"},
        // No style is written as no style word at all.
        {"bold clicked", clickBold, "Style", "Style=Plain", "Style=Bold", "Style="},
        {"centred", clickCentre, "Align", "Align=Left", "Align=Centre", "Align=Left"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_NO_FATAL_FAILURE(editLayout("Shelf", kShelf));
        QApplication::setActiveWindow(&w());
        click(40, 6);
        ASSERT_EQ(selectedField(c.field), QLatin1String(c.before));
        c.act();
        ASSERT_EQ(selectedField(c.field), QLatin1String(c.after));
        QWidget *data = textSidebar()->dataField();
        QTest::keyClick(data, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(selectedField(c.field), QLatin1String(c.undone)) << "undone";
        QTest::keyClick(data, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(selectedField(c.field), QLatin1String(c.after)) << "redone";
        QTest::keyClick(data, Qt::Key_Z, Qt::ControlModifier);
        rec.ui.answers = {ui::Answer::Yes};
        app::runLayoutOption(QStringLiteral("Save Layout"));
        const QByteArray saved = readAll(path("Shelf"));
        EXPECT_TRUE(saved.contains(QByteArray("|") + c.undone + "|")) << saved.constData();
    }
}


// The block's right or bottom edge, or its bottom right corner, dragged
// past the 100 x 50 mm label's edge stops at it, and so does the turned
// text's edge across its lines: the saved line holds a frame that ends at
// the label's edge, not one that runs on to where the pointer went.
TEST_F(EditorClicks, AFarEdgeDraggedPastTheLabelsEdgeStopsThere)
{
    const struct {
        const char *handle;
        int line;
        double fromX, fromY, toX, toY;
        const char *frame; // the line's start afterwards
    } drags[] = {
        {"right edge", 3, 22, 7, 160, 7, "<Rectangle|X=2.|Y=2.|W=98.|H=10.|"},
        {"bottom edge", 3, 12, 12, 12, 90, "<Rectangle|X=2.|Y=2.|W=20.|H=48.|"},
        {"bottom right corner", 3, 22, 12, 170, 95, "<Rectangle|X=2.|Y=2.|W=98.|H=48.|"},
        {"turned text's bottom edge", 7, 75, 22, 75, 90, "<Text=270|X=70.|Y=2.|W=48.|H=10.|"},
    };
    for (const auto &d : drags) {
        SCOPED_TRACE(d.handle);
        ASSERT_NO_FATAL_FAILURE(editLayout("Shelf", kShelf));
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pixel(d.fromX, d.fromY));
        ASSERT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), d.line);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(canvas, pixel(d.fromX + (d.toX - d.fromX) * step / 4, d.fromY + (d.toY - d.fromY) * step / 4));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pixel(d.toX, d.toY));
        rec.ui.answers = {ui::Answer::Yes};
        app::runLayoutOption(QStringLiteral("Save Layout"));
        const QByteArray saved = readAll(path("Shelf"));
        EXPECT_TRUE(saved.contains(d.frame)) << saved.toStdString();
    }
}

} // namespace
