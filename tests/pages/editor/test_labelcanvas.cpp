// The label editor's view as start-up wires it: the canvas's picture and
// scroll ranges at the editor's scale, the zoom buttons, the wheel, the
// docked rulers and their unit, the floating ruler window, the status
// panel, the Design/Preview strip, the canvas's keys and menu, the canvas
// resized after a layout read, and the daily backup check's timer.
#include "appfixture.h"
#include "x11driver.h"

#include "state/enginestate.h"
#include "state/runstate.h"
#include "pages/editor/labelcanvas.h"
#include "app/menucommands.h"
#include "layout/editing.h"
#include "layout/inspector.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "layoutwin/layoutprompts.h"
#include "personality/personalitylinks.h"
#include "print/printrun.h"
#include "support/cupsjobs.h"
#include "support/painted.h"
#include "mainwindow/kinds.h"
#include "mainwindow/layoutrecord.h"
#include "mainwindow/printdialogs.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/commondialogs.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"
#include "records/openlayout.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/panels.h"
#include "sidebar/sidebarcontainer.h"
#include "pages/editor/editorpage.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWheelEvent>
#include "support/editorlayout.h"

using namespace apptest;
namespace pl = parselabels;

namespace {

const QByteArray kA4 = "<Label|T=0|L=0|A=1|D=1|W=210|H=297||halvxitems|PW=210|PH=297|>\r<Header>\r</Header>\r"
                       "<Rectangle|X=10|Y=10|W=30|H=20|WW=1|Fill=0,0,255||>\r";
const QByteArray kSmall = "<Label|T=0|L=0|A=1|D=1|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Header>\r</Header>\r";
// A blue block and a Code 128 on an 80 x 50 mm page.
const QByteArray kCoded = "<Label|T=0|L=0|A=1|D=1|W=80|H=50||halvxitems|PW=80|PH=50|>\r<Header>\r</Header>\r"
                          "<Rectangle|X=5|Y=5|W=20|H=10|WW=1|Fill=0,0,255||>\r"
                          "<Barcode|X=5|Y=20|W=100%|H=15|Data=\"HX1234\"|Type=Code 128|Width=40|Align=Left|Item=|"
                          "Humans=0|>\r";
// A 30 mm header and a 20 mm footer on a 100 x 150 mm page; the body's two
// comment lines come first.
const QByteArray kSections = "<Label|T=30|L=0|A=1|D=1|W=100|H=100|||PW=100|PH=150|>\r<Header>\r</Header>\r"
                             "#Layout descriptions start\r#Layout items come after this line\r<Footer=20>\r</Footer>\r";
const QByteArray kFooterOnly = "<Label|T=0|L=0|A=1|D=1|W=100|H=130|||PW=100|PH=150|>\r<Header>\r</Header>\r"
                               "<Footer=20>\r</Footer>\r";
const QByteArray kHuge = "<Label|T=0|L=0|A=1|D=1|W=100000|H=25||halvxitems|PW=5000|PH=5000|>\r<Header>\r</Header>\r";

class LabelCanvasView : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        templates = support(QStringLiteral("LabelTemplates"));
        ASSERT_TRUE(QDir().mkpath(templates));
        for (const auto &[name, text] : {std::pair{"A4", kA4}, {"Small", kSmall}, {"Huge", kHuge}, {"Coded", kCoded},
                                         {"Sections", kSections}, {"FooterOnly", kFooterOnly}})
            ASSERT_TRUE(testutil::writeFile(templates + '/' + name, text));
        app::installMenuCommands();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        // The window the start-up showed is on the screen before a test has
        // the canvas draw (a repaint draws nothing until then, and a loaded
        // machine shows it late).
        if (w().isVisible())
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 5000));
        w().TabPanel1()->setValue(2);
        canvas = dynamic_cast<app::LabelCanvas *>(w().canvas6());
        ASSERT_NE(canvas, nullptr);
        canvas->resize(646, 496);
        open("A4");
        rec.ui.clear();
    }
    void TearDown() override
    {
        if (QWidget *r = app::ruler::openRuler())
            r->close();
        testutil::editorLayout().run.scaler = 0;
        wiring::uninstallAll();
        commondialogs::uninstall();
        AppTest::TearDown();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    // The open layout as Print Current prints it to a 203 dpi picture in dir.
    static void printAt203(const QTemporaryDir &dir, QImage &printed)
    {
        QString error;
        ASSERT_TRUE(printrun::printCurrentLayout(testutil::editorLayout(), dir.filePath("page.png"), QString(), 203, &error))
            << error.toStdString();
        printed = QImage(dir.filePath("page.png"));
        ASSERT_FALSE(printed.isNull());
    }
    void open(const char *name)
    {
        pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, templates + '/' + name);
        pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, testutil::editorDocument().file.labellayoutname, false);
    }
    static QPoint inContent(QWidget *c) { return c->mapTo(w().content(), QPoint(0, 0)); }
    static void layoutCommand(const char *command) { app::menuparts()->doeditlayouts(30, QLatin1String(command)); }
    QString templates;
    app::LabelCanvas *canvas = nullptr;
};

TEST_F(LabelCanvasView, ALayoutReadSizesTheScrollRangesAtTheStartScale)
{
    // A4 at 203/72 in 646 x 496: the page plus 20 pixels, less the canvas.
    EXPECT_DOUBLE_EQ(testutil::editorLayout().run.scaler, 203.0 / 72.0);
    EXPECT_EQ(w().ScrollBar3()->maximum(), 1052);
    EXPECT_EQ(w().ScrollBar2()->maximum(), 1897);
    EXPECT_TRUE(w().edititem()->isEnabled());
    EXPECT_TRUE(w().saveitem()->isEnabled());
    // A page that fits: value and maximum 0.
    w().ScrollBar3()->setValue(40);
    open("Small");
    EXPECT_EQ(w().ScrollBar3()->maximum(), 0);
    EXPECT_EQ(w().ScrollBar3()->value(), 0);
    EXPECT_EQ(w().ScrollBar2()->maximum(), 0);
    // A page of 5 m: bounded, and drawn without trouble.
    open("Huge");
    EXPECT_EQ(w().ScrollBar3()->maximum(), int(5000 / 25.4 * 203) + 20 - 646);
    canvas->repaint();
}

TEST_F(LabelCanvasView, ZoomStepsByOneWithinItsBoundsAndRedrawsOnEveryPress)
{
    const double start = 203.0 / 72.0;
    const struct {
        int button;
        double scale;
    } presses[] = {{1, start + 1}, {1, start + 2}, {1, start + 3}, {1, start + 4}, {1, start + 5},
                   {1, start + 6}, {1, start + 6}, // the seventh changes nothing
                   {0, start + 5}, {0, start + 4}, {0, start + 3}, {0, start + 2}, {0, start + 1},
                   {0, start},     {0, start - 1}, {0, start - 1}};
    w().ScrollBar3()->setValue(300);
    for (const auto &p : presses) {
        const int draws = canvas->drawCount();
        w().scaleg(p.button)->push();
        EXPECT_DOUBLE_EQ(testutil::editorLayout().run.scaler, p.scale);
        EXPECT_GT(canvas->drawCount(), draws) << "a press redraws, also at a bound";
        const int page = int(210 / 25.4 * 72 * p.scale) + 20;
        EXPECT_EQ(w().ScrollBar3()->maximum(), page > 646 ? page - 646 : 0) << p.scale;
    }
    // The bar kept its value while the page was wider than the canvas.
    EXPECT_EQ(w().ScrollBar3()->value(), 300);
    for (int i = 0; i < 100; ++i)
        w().scaleg(1)->push();
    EXPECT_DOUBLE_EQ(testutil::editorLayout().run.scaler, start + 6);
}

TEST_F(LabelCanvasView, APagePrintBringsTheEditorBackToItsStartScale)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxraw"))
        HX_MISSING("the private cupsd with its raw queue hxraw");
    init::prefsdictionary.setValue(QStringLiteral("defaultprinter"), QStringLiteral("hxraw"));
    init::prefsdictionary.setValue(QStringLiteral("hideprintdialog"), true);
    open("Small");
    w().scaleg(1)->push();
    w().scaleg(1)->push();
    EXPECT_DOUBLE_EQ(testutil::editorLayout().run.scaler, 203.0 / 72.0 + 2);
    printrun::printerprintlabel(testutil::editorLayout(), testutil::editorLayout().run, mainwin::printDialogs());
    EXPECT_FALSE(queue.nextJob().isEmpty());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('|').toStdString();
    EXPECT_DOUBLE_EQ(testutil::editorLayout().run.scaler, 203.0 / 72.0);
}

TEST_F(LabelCanvasView, TheWheelMovesTheBarsAsTheyCount)
{
    w().ScrollBar2()->setValue(10);
    w().ScrollBar3()->setValue(7);
    EXPECT_FALSE(app::canvas6MouseWheel(0, 3));
    EXPECT_EQ(w().ScrollBar2()->value(), 13);
    EXPECT_EQ(w().ScrollBar3()->value(), 7);
    // A notch towards the user scrolls down by the desktop's lines.
    QWheelEvent down(QPointF(50, 50), canvas->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &down);
    EXPECT_EQ(w().ScrollBar2()->value(), 13 + QApplication::wheelScrollLines());
    // The bars hold their ranges.
    app::canvas6MouseWheel(-32767, 32767);
    EXPECT_EQ(w().ScrollBar2()->value(), 1897);
    EXPECT_EQ(w().ScrollBar3()->value(), 0);
    // The canvas drew at the bars' values.
    canvas->repaint();
    EXPECT_EQ(canvas->offsetY(), 1897);
}

TEST_F(LabelCanvasView, EditModeShowsTheRulersWhoseClicksCycleTheUnit)
{
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_TRUE(canvas->showRulers());
    EXPECT_FALSE(w().hRuler()->isHidden());
    EXPECT_FALSE(w().vRuler()->isHidden());
    EXPECT_EQ(inContent(canvas), QPoint(386, 141));
    // The tool strip above, its buttons on it.
    Canvas *strip = w().toolbarCanv();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(inContent(strip), QPoint(361, 88));
    EXPECT_EQ(strip->size(), QSize(662, 29));
    EXPECT_EQ(inContent(w().showRulers()), QPoint(937, 87));
    EXPECT_EQ(w().rotBtn()->toolTip(), QString::fromUtf8("Rotate 90\u00b0 CW"));
    EXPECT_FALSE(w().rotBtn()->buttonImage.isNull());
    EXPECT_EQ(w().Label24()->text(), "Tools:");
    EXPECT_EQ(strip->grab().toImage().pixelColor(250, 10), QColor(240, 240, 240)); // between the groups
    EXPECT_EQ(canvas->x() + canvas->width() - 2, w().ScrollBar2()->x());
    EXPECT_EQ(canvas->y() + canvas->height() - 2, w().ScrollBar3()->y());
    EXPECT_EQ(w().meastype, 0);
    int expected = 0;
    for (Canvas *r : {w().hRuler(), w().vRuler(), w().hRuler(), w().vRuler()}) {
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(30, 10));
        expected = (expected + 1) % 4;
        EXPECT_EQ(w().meastype, expected);
    }
    EXPECT_EQ(w().meastype, 0); // four clicks: inches again
    // The vertical ruler shows its unit in its corner.
    const QImage v = w().vRuler()->grab().toImage();
    int black = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            black += qGray(v.pixel(x, y)) < 60;
    EXPECT_GT(black, 5);

    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
    EXPECT_FALSE(canvas->showRulers());
    EXPECT_TRUE(w().hRuler()->isHidden());
    EXPECT_EQ(inContent(canvas), QPoint(361, 88));
}

// Whatever frame the canvas takes (edit mode's, below the tool strip and
// beside the rulers; the rulers hidden and shown again; print mode's), the
// scroll bars at their ends show the page's far corner and its margin of
// 20 pixels, no less and no more.
TEST_F(LabelCanvasView, EveryFrameOfTheCanvasScrollsToThePagesFarCorner)
{
    // A4 at 203/72: the page and its margin in pixels.
    const QString page = QStringLiteral("1698 x 2393");
    auto farCorner = [&] {
        w().ScrollBar3()->setValue(w().ScrollBar3()->maximum());
        w().ScrollBar2()->setValue(w().ScrollBar2()->maximum());
        canvas->repaint();
        return QStringLiteral("%1 x %2").arg(canvas->offsetX() + canvas->width()).arg(canvas->offsetY() + canvas->height());
    };
    EXPECT_EQ(farCorner(), page) << "as the test sized it";
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_EQ(farCorner(), page) << "edit mode";
    w().showRulers()->push();
    ASSERT_FALSE(canvas->showRulers());
    EXPECT_EQ(farCorner(), page) << "the rulers hidden";
    w().showRulers()->push();
    ASSERT_TRUE(canvas->showRulers());
    EXPECT_EQ(farCorner(), page) << "the rulers shown again";
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(farCorner(), page) << "print mode";
}

TEST_F(LabelCanvasView, TheFloatingRulerOpensTurnsCyclesAndCloses)
{
    w().showOverRuler()->push();
    QWidget *r = app::ruler::openRuler();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(w().overRuler);
    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(r->windowFlags() & Qt::Tool);
    EXPECT_EQ(r->windowTitle(), "Ruler - Move Me To Where You Need Me - Click To Change Units");
    EXPECT_EQ(r->size(), QSize(575, 38));
    EXPECT_EQ(r->geometry().topLeft(), canvas->mapToGlobal(QPoint(0, 0)) - QPoint(0, 18));
    // Sized by the user before it was ever turned, it keeps its thickness
    // and its length stays within 3800.
    r->resize(900, 200);
    EXPECT_EQ(r->size(), QSize(900, 38));
    r->resize(5000, 38);
    EXPECT_EQ(r->size(), QSize(3800, 38));
    r->resize(575, 38);
    // Units from a new window: mm, pt, in, cm, mm; the strip's top right of
    // the corner does nothing.
    QStringList seen;
    for (int i = 0; i < 5; ++i) {
        seen << QString::number(app::ruler::meastype(r));
        app::ruler::click(r, 100, 20);
    }
    EXPECT_EQ(seen.join(','), "2,3,0,1,2");
    app::ruler::click(r, 12, 10);
    EXPECT_EQ(app::ruler::orient(r), 0);
    app::ruler::click(r, 5, 5); // the corner turns it
    EXPECT_EQ(app::ruler::orient(r), 1);
    EXPECT_EQ(r->size(), QSize(38, 575));
    app::ruler::click(r, 5, 5);
    EXPECT_EQ(r->size(), QSize(575, 38));
    // Closed by its own box: the next press opens a new one.
    r->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w().overRuler);
    EXPECT_EQ(app::ruler::openRuler(), nullptr);
    w().showOverRuler()->push();
    ASSERT_NE(app::ruler::openRuler(), nullptr);
    EXPECT_EQ(app::ruler::meastype(app::ruler::openRuler()), 2);
    w().showOverRuler()->push();
    EXPECT_FALSE(w().overRuler);
}

TEST_F(LabelCanvasView, DesignAndPreviewFollowTheModeReached)
{
    GridDisplayListbox *tabs = w().editPrevTabs();
    QWidget *sidebar = w().LabelEditorSidebar();
    EXPECT_EQ(tabs->itemCount(), 2);
    EXPECT_EQ(tabs->selectedCell(), 1);
    EXPECT_FALSE(sidebar->property("EditMode").toBool());
    // Code selecting a cell changes nothing.
    tabs->setting = true;
    tabs->setSelectedCell(0);
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    tabs->setSelectedCell(1);

    // No layout: told so, and strip and inspector stay in print mode.
    const QString layout = testutil::editorDocument().file.labellayoutname;
    testutil::editorDocument().file.labellayoutname.clear();
    editorpage::pageEditor().selecteditem = 4;
    tabs->setSelectedCell(0);
    EXPECT_EQ(rec.ui.messages(), QStringList{"You need to select a layout to edit it"});
    EXPECT_EQ(editorpage::pageEditor().selecteditem, -1);
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(tabs->selectedCell(), 1);
    EXPECT_FALSE(sidebar->property("EditMode").toBool());
    // A protected layout whose password prompt is dismissed stays in print
    // mode too.
    testutil::editorDocument().file.labellayoutname = layout;
    testutil::editorDocument().file.passExists = true;
    bool prompted = false;
    QTimer::singleShot(0, [&] {
        prompted = enterPassword::isOpen();
        if (prompted)
            QTest::keyClick(enterPassword::instance(testutil::editorLayout(), editorpage::pageOpens())->passTxt(), Qt::Key_Escape);
    });
    tabs->setSelectedCell(0);
    EXPECT_TRUE(prompted);
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(tabs->selectedCell(), 1);
    EXPECT_FALSE(sidebar->property("EditMode").toBool());
    testutil::editorDocument().file.passExists = false;

    tabs->setSelectedCell(0);
    EXPECT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_TRUE(sidebar->property("EditMode").toBool());
    // The selected cell is drawn blue with its caption in white.
    const QImage strip = tabs->grab().toImage();
    EXPECT_GE(strip.pixelColor(20, 2).blue(), 248);
    EXPECT_LT(strip.pixelColor(20, 2).red(), 60);
    EXPECT_GT(strip.pixelColor(152 + 20, 2).red(), 240);
    rec.ui.answers = {ui::Answer::No};
    tabs->setSelectedCell(1);
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_FALSE(sidebar->property("EditMode").toBool());
    // Nothing was changed in Design: Preview asks nothing.
    EXPECT_EQ(rec.ui.questions(), QStringList{});
}

TEST_F(LabelCanvasView, KeysAndTheMenuCallTheEngineInEditModeOnly)
{
    QStringList calls;
    // Heard for this case only: the connections go with it.
    QObject heard;
    QObject::connect(canvas, &app::LabelCanvas::deleteRequested, &heard, [&] { calls << "delete"; });
    QObject::connect(canvas, &app::LabelCanvas::nudgeRequested, &heard,
                     [&](double dx, double dy) { calls << QStringLiteral("move %1 %2").arg(dx).arg(dy); });
    // Print mode: every key is taken, none acts.
    for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Left, Qt::Key_A})
        QTest::keyClick(canvas, k);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(canvas->Event_KeyDown('a'));

    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down,
                      Qt::Key_A})
        QTest::keyClick(canvas, k);
    EXPECT_EQ(calls, QStringList({"delete", "delete", "move -0.353 0", "move 0.353 0", "move 0 -0.353",
                                  "move 0 0.353"}));

    // The contextual click's one row deletes as the key does.
    calls.clear();
    QStringList offered;
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Delete"), &offered));
        QTest::mousePress(canvas, Qt::RightButton, {}, QPoint(40, 40));
        QTest::mouseRelease(canvas, Qt::RightButton, {}, QPoint(40, 40));
    }
    EXPECT_EQ(offered, QStringList{"Delete"});
    EXPECT_EQ(calls, QStringList{"delete"});
    // Dismissed: nothing.
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("\x01none")));
        QTest::mousePress(canvas, Qt::RightButton, {}, QPoint(40, 40));
        QTest::mouseRelease(canvas, Qt::RightButton, {}, QPoint(40, 40));
    }
    EXPECT_EQ(calls, QStringList{"delete"});
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
}

// The controls of layout steps 19 to 24 stay out of sight at the window's
// design size and at its largest; only edit mode brings the strip in.
TEST_F(LabelCanvasView, TheHoldersAndTheStripStayOutOfSightInPrintMode)
{
    QList<QWidget *> made;
    for (int step = 19; step <= 24; ++step)
        for (const auto &r : mainwin::layout::step(step)) {
            QObject *o = r.index >= 0 ? w().ControlByNameIndex(r.name, r.index) : w().ControlByName(r.name);
            ASSERT_NE(o, nullptr) << r.name.toStdString() << " " << r.index;
            EXPECT_FALSE(mainwin::main::isPlaceholder(o)) << r.name.toStdString();
            if (auto *c = qobject_cast<QWidget *>(o))
                made << c;
        }
    EXPECT_EQ(made.size(), 60 + 29 + 30 + 30 + 3); // step 21's daily timer is no widget
    for (const QSize size : {QSize(1023, 600), QSize(3000, 3000)}) {
        w().setContentSize(size.width(), size.height());
        QCoreApplication::processEvents();
        for (QWidget *c : made)
            EXPECT_FALSE(QRect(inContent(c), c->size()).intersects(QRect(QPoint(0, 0), size)))
                << c->objectName().toStdString() << " " << mainwin::main::indexOf(c) << " at " << size.width();
    }
    // Caption and value field pair by the row, not by the index.
    EXPECT_EQ(w().startlabel(13)->text(), "Custom5:");
    EXPECT_EQ(w().startlabel(13)->y(), w().labstart(9)->y());
    EXPECT_EQ(w().rollovers(9)->parentWidget(), w().popuphere(9));
    // The property panels: a value label lies in its own chooser, whose
    // number differs (the barcode type's is popuphere 0's), except the text
    // page's font label, which lies on the page beside its chooser.
    EXPECT_EQ(w().rollovers(1)->parentWidget(), w().popuphere(0));
    EXPECT_EQ(w().rollovers(6)->parentWidget(), w().popuphere(2));
    EXPECT_EQ(w().rollovers(0)->parentWidget(), w().popuphere(6));
    EXPECT_NE(w().rollovers(13)->parentWidget(), w().popuphere(13));
    EXPECT_EQ(w().rollovers(13)->parentWidget(), w().popuphere(13)->parentWidget());
    EXPECT_EQ(w().PagePanel3()->panelCount(), 4);
    EXPECT_EQ(w().PagePanel4()->panelCount(), 5);
    EXPECT_EQ(w().formatPanel()->panelCount(), 3);
    EXPECT_EQ(w().Margins(0)->text(), "0");
    EXPECT_EQ(w().labstart(0)->text(), "1");
    EXPECT_FALSE(w().lblFldDat()->isEnabled());
    EXPECT_FALSE(w().customFldLst()->isVisibleTo(w().PagePanel3()));
    EXPECT_EQ(w().Box4(2)->text(), "Print Options");
    EXPECT_EQ(w().toDBBtn()->Caption(), "Add To Database");
    EXPECT_FALSE(w().Userfield(21)->isEnabled());
}

TEST_F(LabelCanvasView, TheStyleBoxesWriteATextsStyleOnly)
{
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    testutil::editorDocument().appendItem(
        QStringLiteral("<Text|X=5|Y=5|W=30|H=8|Data=\"Hi\"|Font=Arial|Size=12|Style=|Align=Left|>"));
    testutil::editorDocument().appendItem(QStringLiteral(
        "<Barcode|X=5|Y=20|W=100%|H=15|Data=\"HX1\"|Type=Code 128|Width=40|Align=Left|Item=|Humans=0|>"));
    const int text = testutil::editorDocument().itemCount() - 2, barcode = text + 1;
    const struct {
        bool bold, italic, underline;
        const char *style;
    } cases[] = {{true, false, true, "Style=Bold^Underline"},
                 {false, true, false, "Style=Italic"},
                 {true, true, true, "Style=Bold^Italic^Underline"},
                 {false, false, false, "Style="}};
    ASSERT_TRUE(pl::selectitem(editorpage::pageEditor(), testutil::editorDocument(), text));
    for (const auto &c : cases) {
        w().CheckBox1()->setChecked(c.bold);
        w().CheckBox12()->setChecked(c.italic);
        w().CheckBox13()->setChecked(!c.underline); // each change writes its own word
        w().CheckBox13()->setChecked(c.underline);
        EXPECT_EQ(testutil::editorDocument().item(text).section('|', 8, 8), QLatin1String(c.style));
    }
    // A box adds its word to the styles the line already has, in any case.
    pl::setitem(editorpage::pageEditor(), testutil::editorDocument(), testutil::editorLayout().run, 9, QStringLiteral("Style=italic"));
    w().CheckBox1()->setChecked(true);
    EXPECT_EQ(testutil::editorDocument().item(text).section('|', 8, 8), "Style=Bold^Italic");
    // While the property controls are filled the boxes write nothing.
    {
        const QString filled = testutil::editorDocument().item(text);
        editorpage::pageEditor().inproperties = 1;
        w().CheckBox12()->setChecked(!w().CheckBox12()->isChecked());
        editorpage::pageEditor().inproperties = 0;
        EXPECT_EQ(testutil::editorDocument().item(text), filled);
    }
    const QString before = testutil::editorDocument().item(barcode);
    ASSERT_TRUE(pl::selectitem(editorpage::pageEditor(), testutil::editorDocument(), barcode));
    w().CheckBox1()->setChecked(!w().CheckBox1()->isChecked());
    EXPECT_EQ(testutil::editorDocument().item(barcode), before);
    EXPECT_EQ(w().repeatlabel()->text(), "1");
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
}

// Through the editing engine start-up puts behind the canvas: a press on the
// block selects it, a drag moves it, Backspace deletes it.
TEST_F(LabelCanvasView, APressSelectsADragMovesAndBackspaceDeletes)
{
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    auto blockLine = [] {
        const QStringList &items = testutil::editorDocument().items();
        for (int i = 0; i < items.size(); ++i)
            if (items[i].startsWith(QLatin1String("<Rectangle")))
                return i;
        return -1;
    };
    const int line = blockLine();
    ASSERT_GE(line, 0);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(editorpage::pageEditor().selecteditem, line);
    for (int x = 110; x <= 140; x += 10)
        QTest::mouseMove(canvas, QPoint(x, 100));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(140, 100));
    EXPECT_FALSE(testutil::editorDocument().item(line).contains(QLatin1String("|X=10|"))) << testutil::editorDocument().item(line).toStdString();
    QTest::keyClick(canvas, Qt::Key_Backspace);
    EXPECT_EQ(blockLine(), -1);
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
}

// The arrow keys move the selected block a point at a time in the layout
// the page edits, each key its own way; the other side stays.
TEST_F(LabelCanvasView, ArrowKeysNudgeTheSelectedBlockInThePagesLayout)
{
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    int line = -1;
    for (int i = 0; i < testutil::editorDocument().items().size() && line < 0; ++i)
        if (testutil::editorDocument().items()[i].startsWith(QLatin1String("<Rectangle")))
            line = i;
    ASSERT_GE(line, 0);
    auto at = [line](const char *key) {
        const QRegularExpression field(QStringLiteral("\\|%1=([-0-9.]+)\\|").arg(QLatin1String(key)));
        return field.match(testutil::editorDocument().item(line)).captured(1).toDouble();
    };
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_EQ(editorpage::pageEditor().selecteditem, line);
    const struct {
        Qt::Key key;
        double dx, dy;
    } cases[] = {{Qt::Key_Right, 0.353, 0}, {Qt::Key_Down, 0, 0.353}, {Qt::Key_Left, -0.353, 0}, {Qt::Key_Up, 0, -0.353}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.key));
        const double x = at("X"), y = at("Y");
        QTest::keyClick(canvas, c.key);
        EXPECT_NEAR(at("X"), x + c.dx, 1e-6) << testutil::editorDocument().item(line).toStdString();
        EXPECT_NEAR(at("Y"), y + c.dy, 1e-6) << testutil::editorDocument().item(line).toStdString();
    }
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
}

// A click on a barcode selects it, and the canvas's drawing of it measures
// it: its drawn width goes into the line's Width (a QR code's height into
// its H too), and the saved file keeps what was measured.
TEST_F(LabelCanvasView, AClickedBarcodeHasItsDrawnSizeWrittenIntoItsLine)
{
    const QByteArray coded = "<Label|T=0|L=0|A=1|D=1|W=100|H=80||halvxitems|PW=100|PH=80|>\r<Header>\r</Header>\r"
                             "<Barcode|X=5|Y=6|W=100%|H=12|Data=\"HX1234\"|Type=Code 128|Width=90|Align=Left|Item=|Humans=0|>\r"
                             "<Barcode|X=5|Y=40|W=-3|H=30|Data=\"HX1234\"|Type=QRCode|Width=30|Align=Left|Item=|Humans=0|>\r";
    ASSERT_TRUE(testutil::writeFile(templates + "/Measured", coded));
    open("Measured");
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const double perMm = 203 / 25.4;
    const struct {
        const char *start;
        double x, y; // mm on the page, on the symbol
        bool height; // its H follows its modules
    } cases[] = {{"<Barcode|X=5|Y=6|", 8, 10, false}, {"<Barcode|X=5|Y=40|", 7, 42, true}};
    QStringList measured;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        const QPoint at(int(c.x * perMm), int(c.y * perMm));
        QTest::mousePress(canvas, Qt::LeftButton, {}, at);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
        const int line = editorpage::pageEditor().selecteditem;
        ASSERT_GE(line, 0);
        const QString before = testutil::editorDocument().item(line);
        ASSERT_TRUE(before.startsWith(QLatin1String(c.start))) << before.toStdString();
        canvas->repaint();
        const QStringList fields = testutil::editorDocument().item(line).split('|');
        EXPECT_TRUE(fields.value(7).startsWith(QLatin1String("Width="))) << fields.value(7).toStdString();
        EXPECT_NE(fields.value(7), before.split('|').value(7));
        const double width = fields.value(7).mid(6).toDouble();
        EXPECT_GT(width, 2);
        EXPECT_LT(width, 60);
        if (c.height)
            EXPECT_NE(fields.value(4), before.split('|').value(4));
        else
            EXPECT_EQ(fields.value(4), before.split('|').value(4));
        // Drawn again, the same size: the line stays as it is.
        const QString written = testutil::editorDocument().item(line);
        canvas->repaint();
        EXPECT_EQ(testutil::editorDocument().item(line), written);
        measured << written;
    }
    rec.ui.answers = {ui::Answer::Yes};
    layoutCommand("Save Layout");
    const QByteArray saved = testutil::readFile(templates + "/Measured");
    for (const QString &line : measured)
        EXPECT_TRUE(saved.contains(line.toUtf8())) << saved.toStdString();
}

// A GS1 symbol shows in Design and is measured like any other, whether its
// data is an item's field (the editor's sample digits) or an element string
// typed in: the sample digits alone made no GS1 data, and the element stood
// empty with its old size.
TEST_F(LabelCanvasView, AGs1SymbolShowsInDesignAndIsMeasured)
{
    const QByteArray coded =
        "<Label|T=0|L=0|A=1|D=1|W=100|H=90||halvxitems|PW=100|PH=90|>\r<Header>\r</Header>\r"
        "<Barcode|X=5|Y=5|W=100%|H=12|Data=[itemfield0]|Type=EAN 128|Width=90|Align=Left|Item=|Humans=0|>\r"
        "<Barcode|X=5|Y=25|W=-3|H=30|Data=[itemfield0]|Type=GS1 Datamatrix|Width=60|Align=Left|Item=|Humans=|>\r"
        "<Barcode|X=50|Y=25|W=-3|H=30|Data=\"(01)12345678901231\"|Type=GS1 QRCode|Width=45|Align=Left|Item=|Humans=|>\r"
        "<Barcode|X=5|Y=65|W=100%|H=15|Data=\"(01)12345678901231\"|Type=Databar 14 Expanded|Width=90|Align=Left|Item=|"
        "Humans=0|>\r";
    ASSERT_TRUE(testutil::writeFile(templates + "/Gs1", coded));
    open("Gs1");
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const double perMm = 203 / 25.4;
    const struct {
        const char *start;
        double x, y; // mm on the page, on the symbol's first modules
    } cases[] = {{"<Barcode|X=5|Y=5|", 6, 7}, {"<Barcode|X=5|Y=25|", 6, 26}, {"<Barcode|X=50|Y=25|", 51, 26},
                 {"<Barcode|X=5|Y=65|", 6, 67}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        const QPoint at(int(c.x * perMm), int(c.y * perMm));
        QTest::mousePress(canvas, Qt::LeftButton, {}, at);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
        const int line = editorpage::pageEditor().selecteditem;
        ASSERT_GE(line, 0);
        const QString before = testutil::editorDocument().item(line);
        ASSERT_TRUE(before.startsWith(QLatin1String(c.start))) << before.toStdString();
        canvas->repaint();
        const QStringList fields = testutil::editorDocument().item(line).split('|');
        EXPECT_NE(fields.value(7), before.split('|').value(7)) << "not measured: nothing drawn";
        const double width = fields.value(7).mid(6).toDouble();
        EXPECT_GT(width, 5);
        EXPECT_LT(width, 60);
    }
}

// A plain click (press and release, no move) selects an element and leaves
// its place as its line gives it, to the digit and below zero; the saved
// file keeps the line's bytes. A drag after it still moves.
TEST_F(LabelCanvasView, APlainClickSelectsWithoutRewritingThePlace)
{
    const QByteArray placed = "<Label|T=0|L=0|A=1|D=1|W=210|H=297||halvxitems|PW=210|PH=297|>\r<Header>\r</Header>\r"
                              "<Rectangle|X=30.12345|Y=40.5|W=20|H=10|WW=1|Fill=0,0,255||>\r"
                              "<Rectangle|X=-5|Y=-2.25|W=20|H=10|WW=1|Fill=255,0,0||>\r";
    ASSERT_TRUE(testutil::writeFile(templates + "/Placed", placed));
    open("Placed");
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const double perMm = 203 / 25.4;
    const struct {
        const char *line;
        double x, y; // mm on the page, inside the element
    } cases[] = {{"<Rectangle|X=30.12345|Y=40.5|", 40, 45}, {"<Rectangle|X=-5|Y=-2.25|", 5, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QPoint at(int(c.x * perMm), int(c.y * perMm));
        QTest::mousePress(canvas, Qt::LeftButton, {}, at);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
        EXPECT_TRUE(testutil::editorDocument().item(editorpage::pageEditor().selecteditem).startsWith(QLatin1String(c.line)))
            << testutil::editorDocument().item(editorpage::pageEditor().selecteditem).toStdString();
    }
    rec.ui.answers = {ui::Answer::Yes};
    layoutCommand("Save Layout");
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    const QByteArray saved = testutil::readFile(templates + "/Placed");
    for (const auto &c : cases)
        EXPECT_TRUE(saved.contains(c.line)) << saved.toStdString();

    // A press, drag and release moves the element as before.
    layoutCommand("Edit Layout");
    const QPoint from(int(40 * perMm), int(45 * perMm));
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    for (int dx = 10; dx <= 80; dx += 10)
        QTest::mouseMove(canvas, from + QPoint(dx, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(80, 0));
    ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
    const QString moved = testutil::editorDocument().item(editorpage::pageEditor().selecteditem);
    EXPECT_TRUE(moved.startsWith(QLatin1String("<Rectangle|X=40."))) << moved.toStdString();
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
}

// A handle's drag follows the pointer from its first step, also after a
// plain click on an element's body (which holds back a body drag's first
// step) and after a press beside every element.
TEST_F(LabelCanvasView, AHandleDragFollowsFromItsFirstStep)
{
    const QByteArray placed = "<Label|T=0|L=0|A=1|D=1|W=210|H=297||halvxitems|PW=210|PH=297|>\r<Header>\r</Header>\r"
                              "<Rectangle|X=30|Y=40|W=20|H=10|WW=1|Fill=0,0,255||>\r";
    const double perMm = 203 / 25.4;
    auto at = [&](double x, double y) { return QPoint(int(x * perMm), int(y * perMm)); };
    const struct {
        const char *name;
        bool miss;  // a press beside every element after the plain click
    } cases[] = {{"after a plain click", false}, {"after a plain click and a miss", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::writeFile(templates + "/Handle", placed));
        open("Handle");
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        QTest::mousePress(canvas, Qt::LeftButton, {}, at(40, 45));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(40, 45));
        const int line = editorpage::pageEditor().selecteditem;
        ASSERT_GE(line, 0);
        if (c.miss) {
            QTest::mousePress(canvas, Qt::LeftButton, {}, at(150, 200));
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(150, 200));
            QTest::mousePress(canvas, Qt::LeftButton, {}, at(40, 45));
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(40, 45));
        }
        // The bottom right handle, one step to the right.
        QTest::mousePress(canvas, Qt::LeftButton, {}, at(50, 50));
        QTest::mouseMove(canvas, at(50, 50) + QPoint(40, 0));
        EXPECT_FALSE(testutil::editorDocument().item(line).contains(QLatin1String("|W=20|")))
            << testutil::editorDocument().item(line).toStdString();
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(50, 50) + QPoint(40, 0));
        rec.ui.answers = {ui::Answer::No};
        layoutCommand("Save Layout");
    }
}

// A press on a handle takes the edges it holds where they are, though it
// answers a few points away: a click there changes nothing, and a drag
// moves those edges by the pointer's movement, not to the point pressed.
TEST_F(LabelCanvasView, AHandleFollowsThePointersMovementNotThePointPressed)
{
    const QString rectangle = QStringLiteral("<Rectangle|X=30|Y=40|W=20|H=10|WW=1|Fill=0,0,255||>");
    const QByteArray placed = "<Label|T=0|L=0|A=1|D=1|W=210|H=297||halvxitems|PW=210|PH=297|>\r<Header>\r</Header>\r" +
                              rectangle.toUtf8() + "\r";
    const double perMm = 203 / 25.4;
    auto at = [&](double x, double y) { return QPoint(int(x * perMm + 0.5), int(y * perMm + 0.5)); };
    auto value = [](const QString &line, const char *key) {
        for (const QString &f : line.split(QLatin1Char('|')))
            if (f.startsWith(QLatin1String(key)))
                return f.mid(int(qstrlen(key))).toDouble();
        return -1.0;
    };
    // 16 and 8 pixels: 2 and 1 mm on the canvas.
    const QPoint by(16, 8);
    const double dx = by.x() / perMm, dy = by.y() / perMm;
    const struct {
        const char *handle;
        QPoint press;
        double x, y, w, h;  // after the drag
    } cases[] = {
        {"bottom right, pressed inside it", at(50, 50) - QPoint(2, 2), 30, 40, 20 + dx, 10 + dy},
        {"top left, pressed outside it", at(30, 40) - QPoint(2, 2), 30 + dx, 40 + dy, 20 - dx, 10 - dy},
        {"right edge, pressed beside it", at(50, 45) + QPoint(2, 0), 30, 40, 20 + dx, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.handle);
        ASSERT_TRUE(testutil::writeFile(templates + "/Handle", placed));
        open("Handle");
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        QTest::mousePress(canvas, Qt::LeftButton, {}, c.press);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, c.press);
        const int line = editorpage::pageEditor().selecteditem;
        ASSERT_GE(line, 0);
        EXPECT_EQ(testutil::editorDocument().item(line), rectangle);

        QTest::mousePress(canvas, Qt::LeftButton, {}, c.press);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(canvas, c.press + by * step / 4);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, c.press + by);
        const QString dragged = testutil::editorDocument().item(line);
        EXPECT_NEAR(value(dragged, "X="), c.x, 0.002) << dragged.toStdString();
        EXPECT_NEAR(value(dragged, "Y="), c.y, 0.002) << dragged.toStdString();
        EXPECT_NEAR(value(dragged, "W="), c.w, 0.002) << dragged.toStdString();
        EXPECT_NEAR(value(dragged, "H="), c.h, 0.002) << dragged.toStdString();
        rec.ui.answers = {ui::Answer::No};
        layoutCommand("Save Layout");
    }
}

// A line is drawn 1 mm short of its box's far corner, so one 1 mm wide
// stands upright. Its end pressed where it is drawn and dragged to straight
// below its start, it stands upright: the least width a drag leaves an
// element (4 mm) is not a line's; a rectangle keeps it.
TEST_F(LabelCanvasView, ALineDraggedByItsEndCanStandUpright)
{
    const double perMm = 203 / 25.4;
    auto at = [&](double x, double y) { return QPoint(int(x * perMm + 0.5), int(y * perMm + 0.5)); };
    // The drag, to a whole pixel: 24 mm to the left, about.
    const QPoint from = at(44, 29), to = at(20, 29);
    const double moved = (to.x() - from.x()) / perMm;
    const struct {
        const char *element;
        double width; // after the drag
    } cases[] = {
        {"<Line|X=20|Y=20|W=25|H=10|WW=1||||>", 25 + moved},
        {"<Rectangle|X=20|Y=20|W=25|H=10|WW=1||||>", 4},
    };
    ASSERT_NEAR(25 + moved, 1, 0.13);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(testutil::writeFile(templates + "/Upright",
                                        QByteArray("<Label|T=0|L=0|A=1|D=1|W=210|H=297||halvxitems|PW=210|PH=297|>\r<Header>\r</Header>\r") +
                                            c.element + "\r"));
        open("Upright");
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        // The line's drawn end, which answers as its box's bottom right handle.
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(canvas, from + (to - from) * step / 5);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        const int line = editorpage::pageEditor().selecteditem;
        ASSERT_GE(line, 0);
        const QString dragged = testutil::editorDocument().item(line);
        const QStringList f = dragged.split(QLatin1Char('|'));
        ASSERT_GE(f.size(), 5) << dragged.toStdString();
        EXPECT_EQ(f[1].mid(2).toDouble(), 20) << dragged.toStdString();
        EXPECT_NEAR(f[3].mid(2).toDouble(), c.width, 0.002) << dragged.toStdString();
        EXPECT_NEAR(f[4].mid(2).toDouble(), 10, 0.002) << dragged.toStdString();
        rec.ui.answers = {ui::Answer::No};
        layoutCommand("Save Layout");
    }
}

TEST_F(LabelCanvasView, ARunUnderWayLeavesThePictureAsItWas)
{
    canvas->repaint();
    const int draws = canvas->drawCount();
    const QImage before = canvas->Buffer;
    {
        pl::RunScope run(testutil::editorLayout().run);
        run.state().scaler = 1;
        canvas->repaint();
        EXPECT_EQ(canvas->drawCount(), draws);
    }
    testutil::editorLayout().run.thermalout = 1;
    canvas->repaint();
    EXPECT_EQ(canvas->drawCount(), draws);
    EXPECT_EQ(canvas->Buffer, before);
    testutil::editorLayout().run.thermalout = 0;
    canvas->repaint();
    EXPECT_EQ(canvas->drawCount(), draws + 1);
}

TEST_F(LabelCanvasView, TheStatusPanelAndTheDailyCheck)
{
    EXPECT_EQ(app::statusHintOrigin(628, 28, 400), QPoint(114, 18));
    Canvas *status = w().Canvas5();
    ASSERT_NE(status, nullptr);
    status->resize(628, 28);
    const QImage panel = status->grab().toImage();
    EXPECT_EQ(panel.pixelColor(100, 3), QColor(200, 200, 200));
    int white = 0;
    for (int x = 0; x < 628; ++x)
        white += panel.pixelColor(x, 14).lightness() > 250;
    EXPECT_GT(white, 20);

    kinds::Timer *daily = w().checkDailyTimer();
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->period(), 24 * 60 * 60 * 1000);
    EXPECT_EQ(daily->mode(), 2);
    EXPECT_TRUE(daily->isRunning());
}

// The top left pixel of the blue block and the left edge of the bars below
// it, in a picture of the page.
QPoint blueCorner(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 80 && c.green() < 80)
                return {x, y};
        }
    return {-1, -1};
}
int barsLeft(const QImage &img, int y)
{
    for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 80)
            return x;
    return -1;
}

TEST_F(LabelCanvasView, PreviewPlacesElementsWherePrintingDoes)
{
    open("Coded");
    canvas->repaint();
    const QImage preview = canvas->Buffer.convertToFormat(QImage::Format_RGB32);
    QTemporaryDir dir;
    QImage printed;
    ASSERT_NO_FATAL_FAILURE(printAt203(dir, printed));
    // At the start scale one canvas pixel is one dot at 203 dpi.
    const QPoint a = blueCorner(preview), b = blueCorner(printed);
    ASSERT_NE(a, QPoint(-1, -1));
    EXPECT_LE((a - b).manhattanLength(), 2) << a.x() << "," << a.y() << " against " << b.x() << "," << b.y();
    const int barsY = int(27 / 25.4 * 203); // 7 mm into the 15 mm symbol
    EXPECT_NEAR(barsLeft(preview, barsY), barsLeft(printed, barsY), 2);
    // zbarimg reads the symbol on the canvas's picture.
    const QString shot = dir.filePath("preview.png");
    ASSERT_TRUE(preview.copy(0, 0, 700, 496).save(shot));
    QByteArray out;
    testutil::run(QStringLiteral("zbarimg"), {"-q", "--raw", "-Sdisable", "-Scode128.enable", shot}, &out);
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), "HX1234");
}

// The first and last black pixel of a row (the bars across it; the blue
// selection frame is not black): -1, -1 in a row without one.
std::pair<int, int> blackAcross(const QImage &img, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.red() < 80 && c.green() < 80 && c.blue() < 80) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}
int barsWidth(const QImage &img, int y)
{
    const auto [first, last] = blackAcross(img, y);
    return first < 0 ? 0 : last - first + 1;
}

// A barcode is as wide in Preview and on paper as Design draws it: the
// width the editor measured into its line (at the start scale, or zoomed in
// and then back) is the frame it keeps within, and the symbol at its module
// size fits that frame, so neither loses a module to the frame's rounding.
// At the start scale a canvas pixel is a dot at 203 dpi.
TEST_F(LabelCanvasView, ABarcodeIsAsWideInPreviewAndOnPaperAsInDesign)
{
    const struct {
        const char *type, *data;
        int zoomIn; // presses of the zoom button before the symbol is measured
    } cases[] = {{"Code 128", "HX-41", 0}, {"Code 128", "HX-41", 1}, {"EAN 13", "4006381333931", 0}, {"Code 39", "HX41", 2}};
    GridDisplayListbox *tabs = w().editPrevTabs();
    auto tab = [tabs](int which) {
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                          QPoint(tabs->viewport()->width() * (1 + 2 * which) / 4, tabs->viewport()->height() / 2));
    };
    const int barsY = int(27 / 25.4 * 203); // 7 mm into the 15 mm symbol
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " zoomed in " + std::to_string(c.zoomIn));
        const QByteArray text = "<Label|T=0|L=0|A=1|D=1|W=80|H=50||halvxitems|PW=80|PH=50|>\r<Header>\r</Header>\r"
                                "<Barcode|X=5|Y=20|W=100%|H=15|Data=\"" + QByteArray(c.data) + "\"|Type=" + c.type +
                                "|Width=40|Align=Left|Item=|Humans=0|>\r";
        ASSERT_TRUE(testutil::writeFile(templates + "/Bar", text));
        open("Bar");
        tab(0);
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        for (int i = 0; i < c.zoomIn; ++i)
            w().scaleg(1)->push();
        const double perMm = 72 / 25.4 * testutil::editorLayout().run.scaler;
        const QPoint on(int(8 * perMm), int(27 * perMm)), off(int(70 * perMm), int(10 * perMm));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, on);
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
        canvas->repaint();
        const QString measured = testutil::editorDocument().item(editorpage::pageEditor().selecteditem).split('|').value(7);
        ASSERT_NE(measured, QStringLiteral("Width=40"));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, off);
        ASSERT_EQ(editorpage::pageEditor().selecteditem, -1);
        for (int i = 0; i < c.zoomIn; ++i)
            w().scaleg(0)->push();
        canvas->repaint();
        const int design = barsWidth(canvas->Buffer, barsY);
        ASSERT_GT(design, 100) << measured.toStdString();

        rec.ui.answers = {ui::Answer::No};
        tab(1);
        ASSERT_FALSE(editorpage::pageEditor().editmode);
        canvas->repaint();
        EXPECT_EQ(barsWidth(canvas->Buffer, barsY), design) << measured.toStdString();

        QTemporaryDir dir;
        QImage printed;
        ASSERT_NO_FATAL_FAILURE(printAt203(dir, printed));
        EXPECT_EQ(barsWidth(printed, barsY), design) << measured.toStdString();
        QByteArray out;
        testutil::run(QStringLiteral("zbarimg"), {"-q", "--raw", dir.filePath("page.png")}, &out);
        EXPECT_EQ(QString::fromUtf8(out).trimmed(), QString::fromLatin1(c.data));
    }
}

// Under X11, as a user sees it: Design puts the rulers beside the canvas,
// a selected element shows its blue frame on screen, and the floating ruler
// is a window of its own over the canvas, found by its title. Pictures go to
// HX_BINARY_DIR/pages/editor-*.png, to look at.
class LabelCanvasX11 : public LabelCanvasView {};

TEST_F(LabelCanvasX11, DesignTheSelectionAndTheFloatingRulerOnScreen)
{
    if (!apptest::onX11())
        HX_MISSING("the editor's screenshots need an X server");
    QDir pages;
    apptest::showActive(w());
    ASSERT_TRUE(apptest::showForPictures(w(), &pages));
    w().editPrevTabs()->setSelectedCell(0);
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const QStringList &items = testutil::editorDocument().items();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].startsWith(QLatin1String("<Rectangle")))
            editorpage::pageEditor().selecteditem = i;
    editorpage::pageEditor().itype = 4;
    canvas->repaint();
    ASSERT_TRUE(testutil::waitForPaint(&w()));
    auto screen = [] {
        QProcess p;
        p.start("import", {"-window", "root", "png:-"});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QImage::fromData(p.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    };
    QImage shot = screen();
    ASSERT_FALSE(shot.isNull());
    shot.save(pages.filePath(QStringLiteral("editor-design.png")));
    // The rectangle at 10 mm: 79 pixels into the canvas at 203/72.
    const QPoint c = canvas->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(shot.pixelColor(c + QPoint(79, 79 + 30)), QColor(54, 149, 250));
    EXPECT_EQ(shot.pixelColor(c + QPoint(79 - 3, 79 - 3)), QColor(54, 149, 250)); // its corner handle
    // The rulers beside it: the vertical one's corner holds its unit.
    EXPECT_FALSE(w().vRuler()->isHidden());

    w().showOverRuler()->push();
    QWidget *r = app::ruler::openRuler();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r));
    QProcess find;
    find.start("xdotool", {"search", "--name", "Ruler - Move Me To Where You Need Me"});
    ASSERT_TRUE(find.waitForFinished(10000));
    const QString id = QString::fromUtf8(find.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
    ASSERT_FALSE(id.isEmpty()) << "no window of the ruler's title";
    QProcess geometry;
    geometry.start("xdotool", {"getwindowgeometry", id});
    ASSERT_TRUE(geometry.waitForFinished(10000));
    EXPECT_TRUE(QString::fromUtf8(geometry.readAllStandardOutput()).contains("575x38"));
    ASSERT_TRUE(testutil::waitForPaint(r));
    shot = screen();
    shot.save(pages.filePath(QStringLiteral("editor-ruler.png")));
    const QPoint at = r->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(shot.pixelColor(at + QPoint(300, 30)), QColor(255, 255, 255));
    EXPECT_EQ(shot.pixelColor(at + QPoint(300, 10)), QColor(128, 128, 128)); // the strip's line
    rec.ui.answers = {ui::Answer::No};
    w().editPrevTabs()->setSelectedCell(1);
    EXPECT_EQ(app::ruler::openRuler(), nullptr);
    EXPECT_FALSE(w().overRuler);
}

// The editor's controls are made the first time its page is shown; a user
// who has widened the window before coming to it (on the main menu, which
// then goes back to 1023 x 600 as the page changes) sees them placed by
// their locks all the same: the tool strip across the canvas to the
// window's right edge, the field list parked beyond it. At each width the
// window is then dragged to, they keep those distances.
class EditorInAWidenedWindow : public AppTest {};

TEST_F(EditorInAWidenedWindow, TheToolStripAndTheParkedListKeepTheirDistancesToTheRightEdge)
{
    const QString templates = support(QStringLiteral("LabelTemplates"));
    ASSERT_TRUE(QDir().mkpath(templates));
    ASSERT_TRUE(testutil::writeFile(templates + "/A4", kA4));
    app::installMenuCommands();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    mainwin::main &w = mainwin::instance();
    if (w.isVisible())
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 5000));
    ASSERT_EQ(w.TabPanel1()->value(), 0);
    const int frame = w.width() - w.Width();
    auto dragTo = [&](int width) {
        w.resize(width + frame, w.height());
        QCoreApplication::processEvents();
        ASSERT_EQ(w.Width(), width);
    };
    ASSERT_NO_FATAL_FAILURE(dragTo(1270));
    w.menuItem(QStringLiteral("NavigationReports"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.TabPanel1()->value(), 2);
    ASSERT_EQ(w.Width(), 1023);
    pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, templates + "/A4");
    pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run,
                     testutil::editorDocument().file.labellayoutname, false);
    w.editPrevTabs()->setSelectedCell(0); // Design
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    QWidget *strip = w.toolbarCanv();
    QWidget *fields = w.fieldLst();
    ASSERT_TRUE(strip && fields);
    for (int width : {1023, 1500, 1023}) {
        SCOPED_TRACE(width);
        ASSERT_NO_FATAL_FAILURE(dragTo(width));
        const QPoint at = strip->mapTo(w.content(), QPoint(0, 0));
        EXPECT_EQ(at.x(), 361);
        EXPECT_EQ(at.x() + strip->width(), width);
        EXPECT_EQ(fields->mapTo(w.content(), QPoint(0, 0)).x(), width + 1076 - 1023);
    }
}

// The tool strip's element buttons: the section menu offers only the
// sections the layout has (the footer alone asks only outside the
// label-design editions), its choice makes the kind of the button pressed,
// and a layout with neither makes the element in the body at once.
TEST_F(LabelCanvasView, TheElementButtonsAskForASectionOnlyWhereThereIsOne)
{
    const struct {
        const char *layout;
        int tagora;
        const char *offered; // empty: no menu
    } cases[] = {
        {"Small", 0, ""},
        {"Sections", 0, "New Item In Header|New Item In Body|New Item In Footer"},
        {"FooterOnly", 0, "New Item In Body|New Item In Footer"},
        {"FooterOnly", 1, ""},
    };
    const int tagora = init::tagora;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        open(c.layout);
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        init::tagora = c.tagora;
        const int before = int(testutil::editorDocument().items().size());
        QStringList offered;
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText("New Item In Body", &offered));
            w().circBtn()->push();
        }
        EXPECT_EQ(offered.join('|'), QLatin1String(c.offered));
        // The circle and its separator, selected, in the body.
        ASSERT_EQ(testutil::editorDocument().items().size(), before + 2);
        const int line = pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument());
        ASSERT_GE(line, 0);
        EXPECT_TRUE(testutil::editorDocument().item(line).startsWith("<Circle|X=5|Y=5|W=25|H=10|WW=1|"))
            << testutil::editorDocument().item(line).toStdString();
        EXPECT_EQ(testutil::editorDocument().item(line + 1), "#Next Item");
        EXPECT_EQ(pl::sectionOf(testutil::editorDocument(), line), pl::BodySection);
        init::tagora = tagora;
        rec.ui.answers = {ui::Answer::No};
        layoutCommand("Save Layout");
    }

    // The menu's choice makes the kind of the last button pressed, in the
    // section chosen; a dismissed menu makes nothing.
    open("Sections");
    layoutCommand("Edit Layout");
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("New Item In Footer"));
        w().textBtn()->push();
    }
    int line = pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument());
    ASSERT_GE(line, 0);
    EXPECT_EQ(pl::sectionOf(testutil::editorDocument(), line), pl::FooterSection);
    EXPECT_TRUE(testutil::editorDocument().item(line).startsWith("<Text|X=5|Y=5|W=40|H=10|Data=\"Text\"|Font=Arial|"));
    EXPECT_EQ(testutil::editorDocument().items().last(), "</Footer>");
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("New Item In Header"));
        w().imgBtn()->push();
    }
    line = pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument());
    ASSERT_GE(line, 0);
    EXPECT_EQ(pl::sectionOf(testutil::editorDocument(), line), pl::HeaderSection);
    EXPECT_EQ(testutil::editorDocument().item(line), "<Picture|X=5|Y=5|W=10|H=10|Data=%CompanyInfo20%||||||>");
    const QStringList items = testutil::editorDocument().items();
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(""));
        w().barcBtn()->push();
    }
    EXPECT_EQ(testutil::editorDocument().items(), items);
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
}

// A new element goes near the top left of what the canvas shows: the scroll
// bars count canvas pixels, taken through the editor's scale into
// millimetres (at 203/72, 500 pixels across are 62.6 mm: X 67, not 505).
TEST_F(LabelCanvasView, ANewElementIsPlacedWhereTheCanvasIsScrolled)
{
    open("A4");
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    w().ScrollBar3()->setMaximum(3000);
    w().ScrollBar2()->setMaximum(3000);
    w().ScrollBar3()->setValue(500);
    w().ScrollBar2()->setValue(400); // 50.1 mm down: Y 55
    w().rectBtn()->push();
    const int line = pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument());
    ASSERT_GE(line, 0);
    EXPECT_TRUE(testutil::editorDocument().item(line).startsWith("<Rectangle|X=67|Y=55|W=25|H=10|WW=1|"))
        << testutil::editorDocument().item(line).toStdString();
    EXPECT_EQ(pl::elementEdit().glwid, 1);
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
}

// The arrangement buttons run the engine on the selected element: a quarter
// turn a press (back to 0 after 270; a rectangle keeps its tag), centring,
// stacking within the section, duplicate and delete.
TEST_F(LabelCanvasView, TheArrangementButtonsActOnTheSelectedElement)
{
    open("Coded");
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    auto lineOf = [](const char *start) {
        const QStringList &items = testutil::editorDocument().items();
        for (int i = 0; i < items.size(); ++i)
            if (items[i].startsWith(QLatin1String(start)))
                return i;
        return -1;
    };
    ASSERT_TRUE(pl::selectitem(editorpage::pageEditor(), testutil::editorDocument(), lineOf("<Barcode")));
    for (const char *tag : {"<Barcode=90", "<Barcode=180", "<Barcode=270", "<Barcode=0"}) {
        w().rotBtn()->push();
        EXPECT_EQ(testutil::editorDocument().item(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument())).section('|', 0, 0), QLatin1String(tag));
    }
    const QString block = testutil::editorDocument().item(lineOf("<Rectangle"));
    ASSERT_TRUE(pl::selectitem(editorpage::pageEditor(), testutil::editorDocument(), lineOf("<Rectangle")));
    w().rotBtn()->push();
    EXPECT_EQ(testutil::editorDocument().item(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument())), block);

    // Centred across the 80 mm label by the 20 mm width the fields show.
    w().leftFld()->setText("5");
    w().topFld()->setText("5");
    w().widFld()->setText("20");
    w().heiFld()->setText("10");
    w().alignBtn()->push();
    EXPECT_EQ(testutil::editorDocument().item(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument())).section('|', 1, 2), "X=30.|Y=5.");

    // The block to the front, the end of the body's lines (drawn last),
    // then to the back, their start.
    w().frontBtn()->push();
    EXPECT_GT(lineOf("<Rectangle"), lineOf("<Barcode"));
    w().backBtn()->push();
    EXPECT_LT(lineOf("<Rectangle"), lineOf("<Barcode"));

    const QString rectangle = testutil::editorDocument().item(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()));
    const int count = int(testutil::editorDocument().items().size());
    w().dupeBtn()->push();
    EXPECT_EQ(testutil::editorDocument().items().size(), count + 2);
    EXPECT_EQ(testutil::editorDocument().items().count(rectangle), 2);
    w().delBtn()->push();
    EXPECT_EQ(testutil::editorDocument().items().count(rectangle), 1);
    EXPECT_EQ(pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument()), -1);
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
}

// A caption's click edits the field of its row in the text entry window
// ("Custom5:" edits labstart 9, not a field of its own index; "Left Margin:"
// the left margin; "Times" nothing); Cancel keeps the text. A value field
// opens the window on the second of two quick presses only.
TEST_F(LabelCanvasView, CaptionClicksAndDoubleClicksEditTheirRowsValue)
{
    struct Entry : personality::TextEntry {
        std::optional<QString> editText(const QString &, const QString &text, QWidget *) override
        {
            shown << text;
            return answer;
        }
        std::optional<QString> answer;
        QStringList shown;
    } entry;
    personality::textentry().install(&entry);
    // As the caption raises a press and its release (most are disabled while
    // parked, out of the pointer's reach).
    auto click = [](kinds::Label *caption) {
        bool taken = false;
        Q_EMIT caption->MouseDown(1, 1, &taken);
        if (taken)
            Q_EMIT caption->MouseUp(1, 1);
    };
    const struct {
        int caption;
        QLineEdit *field;
    } cases[] = {
        {2, w().labstart(2)},   {9, w().labstart(8)},  {13, w().labstart(9)}, {14, w().labstart(10)},
        {0, w().labstart(0)},   {10, w().labstart(5)}, {7, w().Margins(1)},   {8, w().Margins(0)},
        {5, w().repeatlabel()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        ASSERT_NE(c.field, nullptr);
        ASSERT_NE(w().startlabel(c.caption), nullptr);
        // Digits: the copies field takes nothing else.
        c.field->setText("41");
        entry.answer = QString::number(100 + c.caption);
        click(w().startlabel(c.caption));
        ASSERT_EQ(entry.shown.size(), 1);
        EXPECT_EQ(entry.shown.takeLast(), "41");
        EXPECT_EQ(c.field->text(), *entry.answer);
        entry.answer.reset();
        click(w().startlabel(c.caption));
        EXPECT_EQ(entry.shown.size(), 1);
        entry.shown.clear();
        EXPECT_EQ(c.field->text(), QString::number(100 + c.caption));
    }
    entry.shown.clear();
    click(w().startlabel(15));
    EXPECT_TRUE(entry.shown.isEmpty());

    kinds::TextField *custom5 = w().labstart(9);
    custom5->setText("12");
    entry.answer = QStringLiteral("34");
    auto press = [custom5] {
        bool taken = false;
        Q_EMIT custom5->MouseDown(1, 1, &taken);
        return taken;
    };
    EXPECT_TRUE(press());
    EXPECT_TRUE(entry.shown.isEmpty());
    // Past the 20 ticks (a third of a second) within which a second press
    // counts as the double press: the next press is a first one again.
    QTest::qWait(400);
    EXPECT_TRUE(press());
    EXPECT_TRUE(entry.shown.isEmpty());
    EXPECT_TRUE(press());
    EXPECT_EQ(entry.shown, QStringList{"12"});
    EXPECT_EQ(custom5->text(), "34");
    personality::textentry().uninstall();
}

// A margin changed draws the label again and changes no layout value; the
// no-selection panel shows "No" and "Selection" under its picture.
TEST_F(LabelCanvasView, AMarginRedrawsTheLabelAndTheEmptySelectionSaysSo)
{
    canvas->show();
    QCoreApplication::processEvents();
    const QString layout = testutil::editorDocument().text();
    const int draws = canvas->drawCount();
    w().Margins(0)->setText("7");
    QCoreApplication::processEvents();
    EXPECT_GT(canvas->drawCount(), draws);
    EXPECT_EQ(testutil::editorDocument().text(), layout);

    QImage panel(281, 189, QImage::Format_ARGB32);
    panel.fill(QColor(128, 128, 128));
    {
        QPainter g(&panel);
        app::paintNoSelection(g, panel.width());
    }
    // The words, white then black at 30 %, darken the grey where they stand;
    // the picture lies above them.
    auto changed = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < panel.width(); ++x)
                n += panel.pixel(x, y) != QColor(128, 128, 128).rgb();
        return n;
    };
    EXPECT_GT(changed(151, 189), 100);
    EXPECT_GT(changed(10, 106), 100);
    EXPECT_EQ(changed(0, 10), 0);
}

// Selecting an element fills the classic property panels from it: the page
// of its kind and what that page shows, its place and size on the arrange
// page; nothing selected turns to the no-selection page.
TEST_F(LabelCanvasView, ASelectionFillsThePropertyPanelsOfItsKind)
{
    const QByteArray kinds =
        "<Label|T=0|L=0|A=1|D=1|W=100|H=80|||PW=100|PH=80|>\r<Header>\r</Header>\r"
        "<Barcode|X=5|Y=6|W=150|H=12|Data=\"123\"|Type=Code 128|Width=40|Align=Right|Item=|Humans=0|>\r#Next Item\r"
        "<Barcode|X=5|Y=30|W=-3|H=20|Data=\"123\"|Type=QRCode|Width=20|Align=Left|Item=|Humans=24X24|>\r#Next Item\r"
        "<Text|X=50|Y=5|W=40|H=10|Data=\"Hello\"|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
        "<Rectangle|X=5|Y=50|W=25|H=10|WW=3|Fill=0,0,0|4||>\r#Next Item\r"
        "<Line|X=40|Y=50|W=25|H=1|WW=2||||>\r#Next Item\r"
        "<Picture|X=70|Y=50|W=10|H=10|Data=%CompanyInfo20%||||||>\r";
    ASSERT_TRUE(testutil::writeFile(templates + "/Kinds", kinds));
    open("Kinds");
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const struct {
        const char *start;
        int page; // PagePanel4
        bool align, attributes, picture, radius;
        const char *values; // rollovers 1, 2, 6 for barcodes; TextField2 for shapes
        const char *place;  // leftFld topFld widFld heiFld
    } cases[] = {
        {"<Barcode|X=5|Y=6", 1, true, true, false, false, "Code 128|150%|Hide Text", "5 6 40 12"},
        {"<Barcode|X=5|Y=30", 1, false, true, false, false, "QRCode|3 dots|24X24", "5 30 20 20"},
        {"<Text", 0, true, true, false, false, "", "50 5 40 10"},
        {"<Rectangle", 2, false, false, false, true, "3", "5 50 25 10"},
        {"<Line", 2, false, false, false, false, "2", "40 50 25 1"},
        {"<Picture", 4, false, true, true, false, "", "70 50 10 10"},
    };
    const QStringList &items = testutil::editorDocument().items();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        int line = -1;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].startsWith(QLatin1String(c.start)))
                line = i;
        ASSERT_GE(line, 0);
        ASSERT_TRUE(pl::selectitem(editorpage::pageEditor(), testutil::editorDocument(), line));
        app::loadproperties(1);
        // The pages' own visibility aside, what each control is set to.
        EXPECT_EQ(w().PagePanel3()->value(), 1);
        EXPECT_EQ(w().PagePanel4()->value(), c.page);
        EXPECT_EQ(!w().aligncanv()->isHidden(), c.align);
        EXPECT_EQ(!w().fieldattributes()->isHidden(), c.attributes);
        EXPECT_EQ(!w().picoptions()->isHidden(), c.picture);
        if (c.page == 2) // the shapes' page alone shows or hides the radius
            EXPECT_EQ(!w().cornerRadFld()->isHidden(), c.radius);
        if (QLatin1String(c.start).startsWith(QLatin1String("<Barcode")))
            EXPECT_EQ(QStringList({w().rollovers(1)->text(), w().rollovers(2)->text(), w().rollovers(6)->text()})
                          .join('|'),
                      QLatin1String(c.values));
        else if (*c.values)
            EXPECT_EQ(w().TextField2()->text(), QLatin1String(c.values));
        EXPECT_EQ(QStringList({w().leftFld()->text(), w().topFld()->text(), w().widFld()->text(),
                               w().heiFld()->text()})
                      .join(' '),
                  QLatin1String(c.place));
        EXPECT_EQ(editorpage::pageEditor().inproperties, 0);
    }
    // The barcode's alignment, the picture's caption for it, the text's data
    // in display form.
    EXPECT_EQ(w().Label11(0)->text(), "Scaling Mode");
    EXPECT_TRUE(w().popuphere(10)->isHidden());
    pl::resetxy(editorpage::pageEditor());
    app::loadproperties(1);
    EXPECT_EQ(w().PagePanel3()->value(), 2);
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
}

// The data page shows the source each element's data text names: the
// chooser rows, the editor button's caption, the data text as shown and the
// current-data copy, whatever the element before left there.
TEST_F(LabelCanvasView, TheDataPageShowsTheSourceTheDataNames)
{
    const QByteArray sources =
        QByteArray("<Label|T=0|L=0|A=1|D=1|W=100|H=80||halvxitems|PW=100|PH=80|>\r<Vers=0>\r<Title=Sources>\r"
                   "<OSF|Batch@@@@B42|Shift@@@@|>\r<Header>\r</Header>\r"
                   "<Text|X=5|Y=5|W=40|H=8|Data=\"Hi\"^[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
                   "<Text|X=5|Y=15|W=40|H=8|Data=[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
                   "<Barcode|X=5|Y=25|W=100%|H=12|Data=%f3%|Type=Code 128|Width=40|Align=Left|Item=|Humans=0|>\r#Next Item\r"
                   "<Text|X=5|Y=40|W=40|H=8|Data=~CSV Column Item 27~|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
                   "<Text|X=5|Y=50|W=40|H=8|Data=\xC2\xA7INV-.1..500.1.8\xC2\xA7|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
                   "<Text|X=5|Y=60|W=40|H=8|Data=\"Plain\"|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
                   "<Text|X=50|Y=60|W=40|H=8|Data=|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
                   "<Rectangle|X=50|Y=5|W=25|H=10|WW=3|Fill=0,0,0|4||>\r")
            .replace("@", "\xC2\xB1");
    ASSERT_TRUE(testutil::writeFile(templates + "/Sources", sources));
    open("Sources");
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    ASSERT_EQ(testutil::editorDocument().printFields.customFldLst.size(), 2);
    const struct {
        const char *start;
        const char *source; // rollovers(10)
        int page;           // dataEntryPanel
        const char *row;    // Label1(11)|rollovers(11) on the choosers' page
        bool second;        // Label1(12) and popuphere(12) shown
        const char *editor; // Box4(37), "" unchanged
        const char *shown;  // lblFldDat, nullptr: not checked
        bool preview;       // Label13(6), lblFldDat2
    } cases[] = {
        {"<Text|X=5|Y=5|", "Calculation", 2, "", false, "Show Calculated Field Editor", nullptr, true},
        {"<Text|X=5|Y=15|", "Database Field", 1, "Database|", true, "", nullptr, false},
        {"<Barcode", "Print Time Entry Field", 1, "Print Time Entry Field|Shift", false, "", "{Shift}", false},
        {"<Text|X=5|Y=40|", "CSV File", 1, "CSV Column|AA", false, "", "~CSV Column Item 27~", false},
        {"<Text|X=5|Y=50|", "Serial Numbers", 2, "", false, "Show Serial Numbers Editor", "\u00a7INV-.1..500.1.8\u00a7", false},
        {"<Text|X=5|Y=60|", "Text", 0, "", false, "", "Plain", true},
        {"<Text|X=50|Y=60|", "Text", 0, "", false, "", "", true},
        {"<Rectangle", "Text", 0, "", false, "", nullptr, false},
    };
    const QStringList &items = testutil::editorDocument().items();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        int line = -1;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].startsWith(QLatin1String(c.start)))
                line = i;
        ASSERT_GE(line, 0);
        w().Box4(37)->setText(QStringLiteral("before"));
        ASSERT_TRUE(pl::selectitem(editorpage::pageEditor(), testutil::editorDocument(), line));
        app::loadproperties(1);
        EXPECT_EQ(w().rollovers(10)->text(), QLatin1String(c.source));
        EXPECT_EQ(w().dataEntryPanel()->value(), c.page);
        if (c.page == 1) {
            const QString row = w().Label1(11)->text() + '|' + w().rollovers(11)->text();
            EXPECT_TRUE(row.startsWith(QLatin1String(c.row))) << row.toStdString();
            EXPECT_EQ(!w().popuphere(12)->isHidden(), c.second);
            EXPECT_EQ(!w().Label1(12)->isHidden(), c.second);
        }
        EXPECT_EQ(w().Box4(37)->text(), *c.editor ? QLatin1String(c.editor) : QLatin1String("before"));
        if (c.shown)
            EXPECT_EQ(w().lblFldDat()->toPlainText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(!w().Label13(6)->isHidden(), c.preview);
        EXPECT_EQ(!w().lblFldDat2()->isHidden(), c.preview);
        // The current-data copy is the data text as shown.
        EXPECT_EQ(w().lblFldDat2()->toPlainText(), w().lblFldDat()->toPlainText());
        EXPECT_EQ(editorpage::pageEditor().inproperties, 0);
    }
    // The database field shows its record kind and field caption.
    ASSERT_TRUE(pl::selectitem(editorpage::pageEditor(), testutil::editorDocument(), items.indexOf(
        *std::find_if(items.begin(), items.end(), [](const QString &l) { return l.startsWith("<Text|X=5|Y=15|"); }))));
    app::loadproperties(1);
    const QString shown = w().lblFldDat()->toPlainText();
    ASSERT_TRUE(shown.startsWith('[') && shown.contains('.')) << shown.toStdString();
    EXPECT_EQ(w().rollovers(11)->text(), shown.mid(1, shown.indexOf('.') - 1));
    EXPECT_EQ(w().rollovers(12)->text(), shown.mid(shown.indexOf('.') + 1).chopped(1));
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
}

// A new element fills the arrange fields, so centring it right after uses
// its own width: a 40 mm text on the 80 mm label goes to X 20.
TEST_F(LabelCanvasView, ANewElementCentresByItsOwnSize)
{
    open("Coded");
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    w().textBtn()->push();
    const int line = pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument());
    ASSERT_GE(line, 0);
    EXPECT_EQ(w().widFld()->text(), "40");
    w().alignBtn()->push();
    EXPECT_EQ(testutil::editorDocument().item(line).section('|', 1, 2), "X=20.|Y=5.");
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");
}

// An element dragged (or its left and top edges pulled) far past the page,
// in any section, stops with its corner 1 mm inside the page's right edge
// and its section's bottom, where a press finds it again; the saved file
// holds that place.
TEST_F(LabelCanvasView, AnElementDraggedPastThePageStaysWhereAPressFindsIt)
{
    // A page of one body and no footer, the body from the page's top (no
    // header room); and a page of a 30 mm header, a body from 10 mm in and a
    // 20 mm footer.
    const QByteArray bare = "<Label|T=0|L=0|A=1|D=1|W=100|H=60||halvxitems|PW=100|PH=60|>\r<Header>\r</Header>\r"
                            "<Rectangle|X=10|Y=10|W=20|H=10|WW=1|Fill=0,0,255||>\r";
    const QByteArray sections =
        "<Label|T=30|L=10|A=1|D=1|W=80|H=100||halvxitems|PW=100|PH=150|>\r<Header>\r"
        "<Rectangle|X=5|Y=5|W=20|H=10|WW=1|Fill=255,0,0||>\r#Next Item\r</Header>\r"
        "#Layout descriptions start\r#Layout items come after this line\r"
        "<Rectangle|X=10|Y=10|W=20|H=10|WW=1|Fill=0,0,255||>\r#Next Item\r"
        "<Footer=20>\r<Rectangle|X=10|Y=5|W=20|H=10|WW=1|Fill=0,255,0||>\r#Next Item\r</Footer>\r";
    const double perMm = 203 / 25.4;
    const struct {
        const char *name;
        const QByteArray &layout;
        double pressX, pressY;   // mm on the page: the element's body, or its top left handle
        double originX, originY; // its section's corner on the page
        double x, y;             // its corner after the drag
    } cases[] = {
        {"a body element, no top margin", bare, 15, 15, 0, 0, 99, 59},
        {"a header element", sections, 10, 10, 0, 0, 99, 29},
        {"a body element", sections, 25, 45, 10, 30, 89, 99},
        {"a footer element", sections, 15, 135, 0, 130, 99, 19},
        {"a body element's top left handle", sections, 20, 40, 10, 30, 89, 99},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::writeFile(templates + "/Past", c.layout));
        open("Past");
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        // A point of the page (mm) where the canvas shows it, scrolled to
        // show it well inside.
        auto shown = [&](double x, double y) {
            w().ScrollBar3()->setValue(qMax(0, int(x * perMm) - 300));
            w().ScrollBar2()->setValue(qMax(0, int(y * perMm) - 200));
            canvas->repaint();
            const QPoint p(int(x * perMm + 0.5) - canvas->offsetX(), int(y * perMm + 0.5) - canvas->offsetY());
            EXPECT_TRUE(canvas->rect().contains(p)) << x << ", " << y;
            return p;
        };
        const QPoint from = shown(c.pressX, c.pressY);
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        const int line = editorpage::pageEditor().selecteditem;
        ASSERT_GE(line, 0);
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(canvas, from + QPoint(600, 600) * step);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(3000, 3000));
        const QString dragged = testutil::editorDocument().item(line);
        const QStringList f = dragged.split(QLatin1Char('|'));
        ASSERT_GE(f.size(), 5) << dragged.toStdString();
        EXPECT_NEAR(f[1].mid(2).toDouble(), c.x, 0.001) << dragged.toStdString();
        EXPECT_NEAR(f[2].mid(2).toDouble(), c.y, 0.001) << dragged.toStdString();

        // A press beside every element, then one just inside the dragged
        // element's corner, which selects it again.
        const QPoint beside = shown(60, 2);
        QTest::mousePress(canvas, Qt::LeftButton, {}, beside);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, beside);
        ASSERT_EQ(editorpage::pageEditor().selecteditem, -1);
        const QPoint again = shown(c.originX + c.x + 0.5, c.originY + c.y + 0.5);
        QTest::mousePress(canvas, Qt::LeftButton, {}, again);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, again);
        EXPECT_EQ(editorpage::pageEditor().selecteditem, line);

        rec.ui.answers = {ui::Answer::Yes};
        layoutCommand("Save Layout");
        EXPECT_TRUE(testutil::readFile(templates + "/Past").contains(dragged.toUtf8()));
    }
}

// Copy (Control-C) on a clicked element and Paste (Control-V) in another
// layout give the element with every field it had, whatever its data holds
// ("ÿ" among it), and the saved file holds the pasted line whole.
TEST_F(LabelCanvasView, APastedElementKeepsEveryField)
{
    const QByteArray source = "<Label|T=0|L=0|A=1|D=1|W=100|H=60||halvxitems|PW=100|PH=60|>\r<Header>\r</Header>\r"
                              "#Layout descriptions start\r#Layout items come after this line\r"
                              "<Barcode|X=5|Y=5|W=100%|H=15|Data=\"HX\xC3\xBF" "12\"|Type=Code 128|Width=40|Align=Left|Item=|"
                              "Humans=1|>\r#Next Item\r"
                              "<Picture|X=5|Y=30|W=20|H=20|Data=/srv/logos/Caf\xC3\xA9 \xC3\xBF.png|Scale=1|||||>\r#Next Item\r";
    const QByteArray target = "<Label|T=0|L=0|A=1|D=1|W=100|H=60||halvxitems|PW=100|PH=60|>\r<Header>\r</Header>\r"
                              "#Layout descriptions start\r#Layout items come after this line\r"
                              "<Rectangle|X=60|Y=40|W=20|H=10|WW=1|Fill=0,0,255||>\r#Next Item\r";
    const double perMm = 203 / 25.4;
    auto at = [&](double x, double y) { return QPoint(int(x * perMm + 0.5), int(y * perMm + 0.5)); };
    auto click = [&](QPoint p) {
        QTest::mousePress(canvas, Qt::LeftButton, {}, p);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, p);
    };
    const struct {
        const char *element;
        double x, y; // mm on the page, on it
    } cases[] = {{"a barcode", 10, 10}, {"a picture", 10, 40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(testutil::writeFile(templates + "/Source", source));
        ASSERT_TRUE(testutil::writeFile(templates + "/Target", target));
        open("Source");
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        click(at(c.x, c.y));
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
        const QString copied = testutil::editorDocument().item(editorpage::pageEditor().selecteditem);
        QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
        rec.ui.answers = {ui::Answer::No};
        layoutCommand("Save Layout");

        open("Target");
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        click(at(70, 45));
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
        QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(testutil::editorDocument().item(3), copied);
        EXPECT_EQ(testutil::editorDocument().item(4), "#Next Item");
        rec.ui.answers = {ui::Answer::Yes};
        layoutCommand("Save Layout");
        const QStringList saved = QString::fromUtf8(testutil::readFile(templates + "/Target")).split(QLatin1Char('\r'));
        EXPECT_TRUE(saved.contains(copied)) << saved.join(QLatin1Char('\n')).toStdString();
    }
}

// Cut (Control-X) and Paste (Control-V) straight after it put the element
// back in its section, also when it was the last one there (the only
// element of the layout, the body's last, the header's last), and the
// saved file holds it.
TEST_F(LabelCanvasView, PasteStraightAfterACutPutsTheElementBack)
{
    const QString blue = QStringLiteral("<Rectangle|X=10|Y=10|W=20|H=10|WW=1|Fill=0,0,255||>");
    const QString red = QStringLiteral("<Rectangle|X=40|Y=10|W=20|H=10|WW=1|Fill=255,0,0||>");
    const QString green = QStringLiteral("<Rectangle|X=5|Y=5|W=20|H=10|WW=1|Fill=0,255,0||>");
    const QString head = QStringLiteral("<Label|T=20|L=0|A=1|D=1|W=100|H=40||halvxitems|PW=100|PH=60|>\r<Header>\r");
    const QString body = QStringLiteral("</Header>\r#Layout descriptions start\r#Layout items come after this line\r");
    const double perMm = 203 / 25.4;
    const struct {
        const char *name;
        QString layout;
        double x, y; // mm on the page, on the element cut
        QString element;
        int line;       // where it is pasted back
        bool duplicate; // Duplicate asked for instead
    } cases[] = {
        {"the only element", head + body + blue + "\r#Next Item\r<Footer=0>\r</Footer>\r", 15, 35, blue, 3, false},
        {"the body's last", head + body + red + "\r#Next Item\r" + blue + "\r#Next Item\r<Footer=0>\r</Footer>\r", 15, 35,
         blue, 3, false},
        {"the header's last", head + green + "\r#Next Item\r" + body + blue + "\r#Next Item\r<Footer=0>\r</Footer>\r", 10, 10,
         green, 0, false},
        {"the only element, then Duplicate", head + body + blue + "\r#Next Item\r<Footer=0>\r</Footer>\r", 15, 35, blue, 3,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::writeFile(templates + "/Cut", c.layout.toUtf8()));
        open("Cut");
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        const QPoint at(int(c.x * perMm + 0.5), int(c.y * perMm + 0.5));
        QTest::mousePress(canvas, Qt::LeftButton, {}, at);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
        ASSERT_EQ(testutil::editorDocument().item(editorpage::pageEditor().selecteditem), c.element);
        QTest::keyClick(canvas, Qt::Key_X, Qt::ControlModifier);
        ASSERT_FALSE(testutil::editorDocument().items().contains(c.element));
        if (c.duplicate) {
            // Duplicate (Control-D) has nothing selected to copy: it pastes
            // nothing either.
            const QStringList cut = testutil::editorDocument().items();
            QTest::keyClick(canvas, Qt::Key_D, Qt::ControlModifier);
            EXPECT_EQ(testutil::editorDocument().items(), cut);
            rec.ui.answers = {ui::Answer::No};
            layoutCommand("Save Layout");
            continue;
        }
        QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(testutil::editorDocument().item(c.line), c.element);
        EXPECT_EQ(testutil::editorDocument().item(c.line + 1), "#Next Item");
        rec.ui.answers = {ui::Answer::Yes};
        layoutCommand("Save Layout");
        EXPECT_TRUE(QString::fromUtf8(testutil::readFile(templates + "/Cut")).split(QLatin1Char('\r')).contains(c.element));
    }
}

// The arrow keys, held down, move the selected element to its section's
// limits and no further (as a drag stops there): a header element stays
// above the body, a body element on the page, a footer element above the
// page's bottom; a press then finds it again.
TEST_F(LabelCanvasView, ArrowKeysHeldDownStopAtTheSectionsLimits)
{
    const QByteArray sections =
        "<Label|T=20|L=10|A=1|D=1|W=80|H=100||halvxitems|PW=100|PH=150|>\r<Header>\r"
        "<Rectangle|X=5|Y=15|W=20|H=4|WW=1|Fill=255,0,0||>\r#Next Item\r</Header>\r"
        "#Layout descriptions start\r#Layout items come after this line\r"
        "<Rectangle|X=85|Y=10|W=20|H=10|WW=1|Fill=0,0,255||>\r#Next Item\r"
        "<Footer=20>\r<Rectangle|X=10|Y=15|W=20|H=3|WW=1|Fill=0,255,0||>\r#Next Item\r</Footer>\r";
    const double perMm = 203 / 25.4;
    const struct {
        const char *name;
        double pressX, pressY; // mm on the page, on the element
        Qt::Key key;
        int field;               // 1 X, 2 Y
        double limit;            // where it stops
        double againX, againY;   // mm on the page, on it there
    } cases[] = {
        {"a header element", 10, 17, Qt::Key_Down, 2, 19, 10, 19.5},
        {"a body element", 100, 35, Qt::Key_Right, 1, 89, 99.5, 35},
        {"a footer element", 15, 146, Qt::Key_Down, 2, 19, 15, 149.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::writeFile(templates + "/Keys", sections));
        open("Keys");
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        auto shown = [&](double x, double y) {
            w().ScrollBar3()->setValue(qMax(0, int(x * perMm) - 300));
            w().ScrollBar2()->setValue(qMax(0, int(y * perMm) - 200));
            canvas->repaint();
            const QPoint p(int(x * perMm + 0.5) - canvas->offsetX(), int(y * perMm + 0.5) - canvas->offsetY());
            EXPECT_TRUE(canvas->rect().contains(p)) << x << ", " << y;
            return p;
        };
        auto click = [&](double x, double y) {
            const QPoint p = shown(x, y);
            QTest::mousePress(canvas, Qt::LeftButton, {}, p);
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, p);
        };
        click(c.pressX, c.pressY);
        const int line = editorpage::pageEditor().selecteditem;
        ASSERT_GE(line, 0);
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(canvas, c.key);
        const QString moved = testutil::editorDocument().item(line);
        EXPECT_NEAR(moved.split(QLatin1Char('|')).value(c.field).mid(2).toDouble(), c.limit, 0.001) << moved.toStdString();
        click(60, 2);
        ASSERT_EQ(editorpage::pageEditor().selecteditem, -1);
        click(c.againX, c.againY);
        EXPECT_EQ(editorpage::pageEditor().selecteditem, line);
        rec.ui.answers = {ui::Answer::No};
        layoutCommand("Save Layout");
    }
}

// A line lying flat or standing upright is moved by a drag from along its
// length, as a slanting one is, and only its ends resize it.
TEST_F(LabelCanvasView, AFlatOrUprightLineIsDraggedByItsLength)
{
    const double perMm = 203 / 25.4;
    auto at = [&](double x, double y) { return QPoint(int(x * perMm + 0.5), int(y * perMm + 0.5)); };
    // 16 and 8 pixels: 2 and 1 mm on the canvas.
    const QPoint by(16, 8);
    const struct {
        const char *line;
        double x, y; // mm on the page, along it
    } cases[] = {
        {"<Line|X=20|Y=20|W=40|H=0|WW=1||||>", 40, 20},
        {"<Line|X=20|Y=20|W=40|H=0|WW=1||||>", 30, 20.5},
        {"<Line|X=20|Y=30|W=0|H=20|WW=1||||>", 20, 40},
        {"<Line|X=20|Y=30|W=0|H=20|WW=1||||>", 19.5, 35},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        SCOPED_TRACE(c.x);
        ASSERT_TRUE(testutil::writeFile(templates + "/Flat",
                                        QByteArray("<Label|T=0|L=0|A=1|D=1|W=100|H=60||halvxitems|PW=100|PH=60|>\r<Header>\r"
                                                   "</Header>\r") +
                                            c.line + "\r"));
        open("Flat");
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        const QPoint from = at(c.x, c.y);
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        const int line = editorpage::pageEditor().selecteditem;
        ASSERT_GE(line, 0);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(canvas, from + by * step / 4);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + by);
        const QStringList before = QString::fromLatin1(c.line).split(QLatin1Char('|'));
        const QStringList after = testutil::editorDocument().item(line).split(QLatin1Char('|'));
        ASSERT_EQ(after.size(), before.size());
        EXPECT_NEAR(after[1].mid(2).toDouble(), before[1].mid(2).toDouble() + 2, 0.002);
        EXPECT_NEAR(after[2].mid(2).toDouble(), before[2].mid(2).toDouble() + 1, 0.002);
        EXPECT_EQ(after[3], before[3]);
        EXPECT_EQ(after[4], before[4]);
        rec.ui.answers = {ui::Answer::No};
        layoutCommand("Save Layout");
    }
}

// A barcode's bars grow and shrink by the handles drawn across them: the top
// and bottom ones, or the left and right ones once it is turned a quarter;
// its other edges follow its scale and stay.
TEST_F(LabelCanvasView, ABarcodesHandlesAcrossItsBarsSetItsHeight)
{
    const QString upright = QStringLiteral("<Barcode|X=20|Y=20|W=100%|H=15|Data=\"HX12\"|Type=Code 128|Width=40|Align=Left|"
                                           "Item=|Humans=0|>");
    const QString turned = QStringLiteral("<Barcode=90|X=20|Y=20|W=100%|H=15|Data=\"HX12\"|Type=Code 128|Width=40|"
                                          "Align=Left|Item=|Humans=0|>");
    const double perMm = 203 / 25.4;
    auto at = [&](double x, double y) { return QPoint(int(x * perMm + 0.5), int(y * perMm + 0.5)); };
    const struct {
        const char *handle;
        const QString &element;
        double x, y; // mm on the page: the handle
        QPoint by;   // the drag: 16 pixels are 2 mm
        double x0, y0, h; // X, Y and H after it
    } cases[] = {
        {"turned, right", turned, 35, 40, {16, 0}, 20, 20, 17},
        {"turned, left", turned, 20, 40, {-16, 0}, 18, 20, 17},
        {"turned, bottom", turned, 27.5, 60, {0, 16}, 20, 20, 15},
        {"upright, bottom", upright, 40, 35, {0, 16}, 20, 20, 17},
        {"upright, right", upright, 60, 27.5, {16, 0}, 20, 20, 15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.handle);
        ASSERT_TRUE(testutil::writeFile(templates + "/Bars",
                                        "<Label|T=0|L=0|A=1|D=1|W=100|H=80||halvxitems|PW=100|PH=80|>\r<Header>\r</Header>\r" +
                                            c.element.toUtf8() + "\r"));
        open("Bars");
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        const QPoint from = at(c.x, c.y);
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        const int line = editorpage::pageEditor().selecteditem;
        ASSERT_GE(line, 0);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(canvas, from + c.by * step / 4);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + c.by);
        const QStringList f = testutil::editorDocument().item(line).split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), 12) << f.join('|').toStdString();
        EXPECT_NEAR(f[1].mid(2).toDouble(), c.x0, 0.01) << f.join('|').toStdString();
        EXPECT_NEAR(f[2].mid(2).toDouble(), c.y0, 0.01) << f.join('|').toStdString();
        EXPECT_EQ(f[3], "W=100%");
        EXPECT_NEAR(f[4].mid(2).toDouble(), c.h, 0.01) << f.join('|').toStdString();
        rec.ui.answers = {ui::Answer::No};
        layoutCommand("Save Layout");
    }
}

// An element pasted into another section (the one of the element selected)
// keeps its place there when that lies within the section, else it stops
// at the section's limits as a drag would, where a press finds it again
// (pasted at the section's back, it is pressed where no element lies over
// it).
TEST_F(LabelCanvasView, AnElementPastedIntoAnotherSectionStaysWhereAPressFindsIt)
{
    const QByteArray sections =
        "<Label|T=20|L=10|A=1|D=1|W=80|H=100||halvxitems|PW=100|PH=150|>\r<Header>\r"
        "<Rectangle|X=60|Y=5|W=20|H=4|WW=1|Fill=255,0,0||>\r#Next Item\r</Header>\r"
        "#Layout descriptions start\r#Layout items come after this line\r"
        "<Rectangle|X=5|Y=50|W=20|H=10|WW=1|Fill=0,0,255||>\r#Next Item\r"
        "<Rectangle|X=60|Y=8|W=20|H=10|WW=1|Fill=0,255,255||>\r#Next Item\r"
        "<Footer=20>\r<Rectangle|X=60|Y=5|W=20|H=3|WW=1|Fill=0,255,0||>\r#Next Item\r</Footer>\r";
    const double perMm = 203 / 25.4;
    const struct {
        const char *name;
        double copyX, copyY;     // mm on the page, on the element copied
        double targetX, targetY; // on the element of the section pasted into
        double x, y;             // the pasted element's corner in its section
        double againX, againY;   // mm on the page, on it
    } cases[] = {
        {"the body's element into the header", 20, 75, 65, 7, 5, 19, 7, 19.5},
        {"the body's element into the footer", 20, 75, 65, 136, 5, 19, 7, 149.5},
        {"the header's element into the body", 65, 7, 75, 30, 60, 5, 75, 26},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::writeFile(templates + "/Sections", sections));
        open("Sections");
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        auto click = [&](double x, double y) {
            w().ScrollBar3()->setValue(qMax(0, int(x * perMm) - 300));
            w().ScrollBar2()->setValue(qMax(0, int(y * perMm) - 200));
            canvas->repaint();
            const QPoint p(int(x * perMm + 0.5) - canvas->offsetX(), int(y * perMm + 0.5) - canvas->offsetY());
            EXPECT_TRUE(canvas->rect().contains(p)) << x << ", " << y;
            QTest::mousePress(canvas, Qt::LeftButton, {}, p);
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, p);
            return editorpage::pageEditor().selecteditem;
        };
        ASSERT_GE(click(c.copyX, c.copyY), 0);
        QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
        const int target = click(c.targetX, c.targetY);
        ASSERT_GE(target, 0);
        const pl::Section section = pl::sectionOf(testutil::editorDocument(), target);
        QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
        const int pasted = pl::sectionFront(testutil::editorDocument(), section);
        const QStringList f = testutil::editorDocument().item(pasted).split(QLatin1Char('|'));
        ASSERT_GE(f.size(), 5);
        EXPECT_NEAR(f[1].mid(2).toDouble(), c.x, 0.001) << f.join('|').toStdString();
        EXPECT_NEAR(f[2].mid(2).toDouble(), c.y, 0.001) << f.join('|').toStdString();
        click(50, 2);
        EXPECT_EQ(click(c.againX, c.againY), pasted);
        rec.ui.answers = {ui::Answer::No};
        layoutCommand("Save Layout");
    }
}

// A text turned a quarter (40 x 10 mm as its line holds it, 10 mm wide and
// 40 mm high on the 100 x 60 mm label).
const QByteArray kTurned = "<Label|T=0|L=0|A=1|D=1|W=100|H=60||halvxitems|PW=100|PH=60|>\r<Header>\r</Header>\r"
                           "#Layout descriptions start\r#Layout items come after this line\r"
                           "<Text=90|X=10|Y=10|W=40|H=10|Data=\"Turned\"|Font=Arial|Size=12|Style=|Align=Left|>\r"
                           "#Next Item\r";

double fieldOf(const QString &line, const char *key)
{
    for (const QString &f : line.split(QLatin1Char('|')))
        if (f.startsWith(QLatin1String(key) + QLatin1Char('=')))
            return f.mid(int(qstrlen(key)) + 1).toDouble();
    return -1;
}

// The box (dots) of the dark pixels of a picture.
QRect inkOf(const QImage &img)
{
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() < 100 && c.green() < 100 && c.blue() < 100)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// The tool strip's centring buttons centre a turned text by the room it
// takes on the label (its line's height across, its width down), so it is
// printed in the label's middle and not past its bottom edge.
TEST_F(LabelCanvasView, ATurnedTextIsCentredByTheRoomItTakesOnTheLabel)
{
    ASSERT_TRUE(testutil::writeFile(templates + "/Turned", kTurned));
    open("Turned");
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const double perMm = 203 / 25.4;
    const QPoint on(int(15 * perMm), int(30 * perMm));
    QTest::mousePress(canvas, Qt::LeftButton, {}, on);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, on);
    const int line = editorpage::pageEditor().selecteditem;
    ASSERT_GE(line, 0);
    ASSERT_TRUE(testutil::editorDocument().item(line).startsWith("<Text=90")) << testutil::editorDocument().item(line).toStdString();
    w().alignBtn()->push();
    w().alignVBtn()->push();
    const QString centred = testutil::editorDocument().item(line);
    EXPECT_DOUBLE_EQ(fieldOf(centred, "X"), 45) << centred.toStdString();
    EXPECT_DOUBLE_EQ(fieldOf(centred, "Y"), 10) << centred.toStdString();
    EXPECT_DOUBLE_EQ(fieldOf(centred, "W"), 40) << centred.toStdString();
    EXPECT_DOUBLE_EQ(fieldOf(centred, "H"), 10) << centred.toStdString();
    rec.ui.answers = {ui::Answer::Yes};
    layoutCommand("Save Layout");
    EXPECT_TRUE(QString::fromUtf8(testutil::readFile(templates + "/Turned")).split(QLatin1Char('\r')).contains(centred));

    // On paper the words stand within the 10 mm across the label's middle
    // (45 to 55 mm) and within its 60 mm height.
    open("Turned");
    QTemporaryDir dir;
    QImage printed;
    ASSERT_NO_FATAL_FAILURE(printAt203(dir, printed));
    const QRect ink = inkOf(printed);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), int(45 * perMm)) << ink.left() / perMm << " mm";
    EXPECT_LE(ink.right(), int(55 * perMm) + 1) << ink.right() / perMm << " mm";
    EXPECT_GE(ink.top(), int(10 * perMm)) << ink.top() / perMm << " mm";
    EXPECT_LE(ink.bottom(), int(50 * perMm) + 1) << ink.bottom() / perMm << " mm";
}

// After a turned text is resized by a handle the size fields show what its
// line holds, as a press on it shows: Return in the width field then
// changes nothing, where the width shown on screen would have been taken
// for its line's width and squeezed the text.
TEST_F(LabelCanvasView, ATurnedTextResizedShowsTheSizeItsLineHolds)
{
    ASSERT_TRUE(testutil::writeFile(templates + "/Turned", kTurned));
    open("Turned");
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const double perMm = 203 / 25.4;
    // Its bottom right handle (20, 50 mm) 16 dots right and down.
    const QPoint handle(int(20 * perMm + 0.5), int(50 * perMm + 0.5));
    QTest::mousePress(canvas, Qt::LeftButton, {}, handle);
    const int line = editorpage::pageEditor().selecteditem;
    ASSERT_GE(line, 0);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(canvas, handle + QPoint(4, 4) * step);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, handle + QPoint(16, 16));
    const QString resized = testutil::editorDocument().item(line);
    const double wide = fieldOf(resized, "W"), high = fieldOf(resized, "H");
    EXPECT_NEAR(wide, 42, 0.01) << resized.toStdString();
    EXPECT_NEAR(high, 12, 0.01) << resized.toStdString();
    EXPECT_DOUBLE_EQ(w().widFld()->text().toDouble(), wide);
    EXPECT_DOUBLE_EQ(w().heiFld()->text().toDouble(), high);
    w().widFld()->setFocus();
    QTest::keyClick(w().widFld(), Qt::Key_Return);
    EXPECT_EQ(testutil::editorDocument().item(line), resized);
    rec.ui.answers = {ui::Answer::Yes};
    layoutCommand("Save Layout");
    EXPECT_TRUE(QString::fromUtf8(testutil::readFile(templates + "/Turned")).split(QLatin1Char('\r')).contains(resized));
}

// A barcode pressed on shows the width it is drawn at: its line's width is
// measured as it is drawn, and the size fields and the Arrange tab show
// that width, not the one the line held before; centred, its bars have as
// much label left of them as right on paper.
TEST_F(LabelCanvasView, ABarcodeShowsAndIsCentredByTheWidthItIsDrawnAt)
{
    open("Coded");
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const double perMm = 203 / 25.4;
    const QPoint on(int(10 * perMm), int(27 * perMm));
    QTest::mousePress(canvas, Qt::LeftButton, {}, on);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, on);
    const int line = editorpage::pageEditor().selecteditem;
    ASSERT_GE(line, 0);
    canvas->repaint();
    const double drawn = fieldOf(testutil::editorDocument().item(line), "Width");
    ASSERT_GT(drawn, 20);
    ASSERT_LT(drawn, 39) << "the symbol is drawn narrower than the 40 mm its line held";
    EXPECT_NEAR(w().widFld()->text().toDouble(), drawn, 0.001);
    auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
    ASSERT_NE(shell, nullptr);
    sidebar::TransformSidebarContainer *arrange = shell->EditModeSidebarContainer1()->TransformSidebarContainer1();
    EXPECT_NEAR(pl::numberFromForm(arrange->sizWFld()->text()), drawn, 0.001) << arrange->sizWFld()->text().toStdString();
    w().alignBtn()->push();
    const QString centred = testutil::editorDocument().item(line);
    EXPECT_NEAR(fieldOf(centred, "X"), (80 - drawn) / 2, 0.001) << centred.toStdString();
    rec.ui.answers = {ui::Answer::Yes};
    layoutCommand("Save Layout");

    // Opened again, its line holding the width it is drawn at: pressed on,
    // the Arrange tab shows that width still.
    open("Coded");
    layoutCommand("Edit Layout");
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const QPoint middle(int(40 * perMm), int(27 * perMm));
    QTest::mousePress(canvas, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, middle);
    ASSERT_EQ(editorpage::pageEditor().selecteditem, line);
    canvas->repaint();
    EXPECT_NEAR(fieldOf(testutil::editorDocument().item(line), "Width"), drawn, 0.001);
    EXPECT_NEAR(pl::numberFromForm(arrange->sizWFld()->text()), drawn, 0.001) << arrange->sizWFld()->text().toStdString();
    rec.ui.answers = {ui::Answer::No};
    layoutCommand("Save Layout");

    open("Coded");
    QTemporaryDir dir;
    QImage printed;
    ASSERT_NO_FATAL_FAILURE(printAt203(dir, printed));
    const auto [first, last] = blackAcross(printed, int(27 * perMm));
    ASSERT_GE(first, 0);
    const double left = first / perMm, right = 80 - (last + 1) / perMm;
    EXPECT_NEAR(left, right, 0.3) << "bars from " << left << " mm, " << right << " mm short of the right edge";
}

// Every kind of element pressed on, nudged a point right and back, and the
// layout saved and opened again, five times over: nothing creeps, the file
// each save writes is the one the save before wrote, and every element
// stands where it stood.
TEST_F(LabelCanvasView, SavedAndOpenedAgainFiveTimesNothingMoves)
{
    const QByteArray kinds =
        "<Label|T=0|L=0|A=1|D=1|W=100|H=60||halvxitems|PW=100|PH=60|>\r<Header>\r</Header>\r"
        "#Layout descriptions start\r#Layout items come after this line\r"
        "<Text|X=5|Y=5|W=30|H=8|Data=\"Hi\"|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
        "<Text|X=5.5|Y=15.25|W=40|H=8|Data=[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
        "<Barcode|X=5|Y=26|W=100%|H=10|Data=\"HX1234\"|Type=Code 128|Width=40|Align=Left|Item=|Humans=0|>\r#Next Item\r"
        "<Barcode|X=60|Y=5|W=-3|H=20|Data=\"HX1234\"|Type=QRCode|Width=20|Align=Left|Item=|Humans=0|>\r#Next Item\r"
        "<Line|X=50|Y=40|W=20|H=0|WW=1||||>\r#Next Item\r"
        "<Rectangle|X=5.3|Y=45.7|W=20.1|H=10.3|WW=1|Fill=0,0,255||>\r#Next Item\r"
        "<Picture|X=80|Y=40|W=10|H=10|Data=%CompanyInfo20%|Scaling=4|>\r#Next Item\r<Footer=0>\r</Footer>\r";
    // The point pressed on (mm) and the place the element's line gives.
    const struct {
        double pressX, pressY;
        const char *prefix;
    } elements[] = {{10, 8, "<Text|X=5.|Y=5.|"},           {10, 18, "<Text|X=5.5|Y=15.25|"},
                    {8, 30, "<Barcode|X=5.|Y=26.|"},       {64, 9, "<Barcode|X=60.|Y=5.|"},
                    {60, 40, "<Line|X=50.|Y=40.|"},        {12, 50, "<Rectangle|X=5.3|Y=45.7|W=20.1|H=10.3|"},
                    {85, 45, "<Picture|X=80.|Y=40.|W=10|H=10|"}};
    ASSERT_TRUE(testutil::writeFile(templates + "/Kinds", kinds));
    const double perMm = 203 / 25.4;
    QByteArray first;
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        open("Kinds");
        layoutCommand("Edit Layout");
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        for (const auto &e : elements) {
            SCOPED_TRACE(e.prefix);
            w().ScrollBar3()->setValue(qMax(0, int(e.pressX * perMm) - 300));
            w().ScrollBar2()->setValue(qMax(0, int(e.pressY * perMm) - 200));
            canvas->repaint();
            const QPoint p(int(e.pressX * perMm + 0.5) - canvas->offsetX(), int(e.pressY * perMm + 0.5) - canvas->offsetY());
            ASSERT_TRUE(canvas->rect().contains(p));
            QTest::mousePress(canvas, Qt::LeftButton, {}, p);
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, p);
            const int line = editorpage::pageEditor().selecteditem;
            ASSERT_GE(line, 0);
            QTest::keyClick(canvas, Qt::Key_Right);
            QTest::keyClick(canvas, Qt::Key_Left);
            EXPECT_TRUE(testutil::editorDocument().item(line).startsWith(QLatin1String(e.prefix)))
                << testutil::editorDocument().item(line).toStdString();
        }
        rec.ui.answers = {ui::Answer::Yes};
        layoutCommand("Save Layout");
        const QByteArray saved = testutil::readFile(templates + "/Kinds");
        for (const auto &e : elements)
            EXPECT_TRUE(saved.contains(e.prefix)) << saved.constData();
        if (round == 1)
            first = saved;
        else
            EXPECT_EQ(saved, first);
    }
}

// A QR code or a Code 128 of three dots a module pressed on, and the layout
// saved, while the canvas is zoomed in keeps the size its modules stand for:
// its line holds the width (and a QR code's height) a press at the start
// scale measures, and it prints as large as it did.
TEST_F(LabelCanvasView, ABarcodeOfDotsPressedOnZoomedInPrintsAtItsOwnSize)
{
    const char *const symbols[] = {"Type=QRCode|Width=30", "Type=Code 128|Width=40"};
    for (const char *symbol : symbols) {
        SCOPED_TRACE(symbol);
        const QByteArray qr = "<Label|T=0|L=0|A=1|D=1|W=80|H=60||halvxitems|PW=80|PH=60|>\r<Header>\r</Header>\r"
                              "<Barcode|X=5|Y=5|W=-3|H=30|Data=\"HX1234\"|" +
                              QByteArray(symbol) + "|Align=Left|Item=|Humans=0|>\r";
        QByteArray startLine;
        QRect startInk;
        for (int zooms : {0, 3, 6}) {
            SCOPED_TRACE(zooms);
            ASSERT_TRUE(testutil::writeFile(templates + "/Qr", qr));
            open("Qr");
            layoutCommand("Edit Layout");
            ASSERT_TRUE(editorpage::pageEditor().editmode);
            for (int i = 0; i < zooms; ++i)
                w().scaleg(1)->push();
            const double perMm = testutil::editorLayout().run.scaler * 72 / 25.4;
            w().ScrollBar3()->setValue(0);
            w().ScrollBar2()->setValue(0);
            canvas->repaint();
            const QPoint p(int(8 * perMm) - canvas->offsetX(), int(8 * perMm) - canvas->offsetY());
            QTest::mousePress(canvas, Qt::LeftButton, {}, p);
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, p);
            ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
            canvas->repaint();
            rec.ui.answers = {ui::Answer::Yes};
            layoutCommand("Save Layout");
            for (int i = 0; i < zooms; ++i)
                w().scaleg(0)->push();
            const QByteArray saved = testutil::readFile(templates + "/Qr");
            const QByteArray line = saved.mid(saved.indexOf("<Barcode"));
            QTemporaryDir dir;
            QImage printed;
            ASSERT_NO_FATAL_FAILURE(printAt203(dir, printed));
            QRect ink;
            for (int y = 0; y < printed.height(); ++y)
                for (int x = 0; x < printed.width(); ++x)
                    if (qGray(printed.pixel(x, y)) < 128)
                        ink |= QRect(x, y, 1, 1);
            ASSERT_FALSE(ink.isEmpty());
            if (zooms == 0) {
                startLine = line;
                startInk = ink;
                continue;
            }
            EXPECT_EQ(line.toStdString(), startLine.toStdString());
            EXPECT_EQ(ink, startInk);
        }
    }
}

} // namespace
