// The label editor's element changes on the open layout, without a window:
// which element a point hits (and which handle), the drag, nudges and
// centring, one field or measurement, deletion, the stacking order within a
// section, new elements and the element clipboard. What the window would
// show goes through the recorded EditorWindow.
#include "layout/editing.h"
#include "layout/inspector.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "layoutfixture.h"
#include "support/qtprint.h"
#include "records/openlayout.h"
#include "support/testutil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <functional>
#include "support/editorlayout.h"

using namespace parselabels;
using lengths::Millimetres;

namespace {

// The state of the case's editor, whose layout every change edits.
EditorState &ed() { return testutil::editorState(); }

// Top margin 20, left margin 10, page 120 by 100, a 15 mm footer from 85.
// Items: 0 H1, 1 sep, 2 </Header>, 3-4 comments, 5 L1, 6 sep, 7 L2, 8 sep,
// 9 L3, 10 sep, 11 <Footer=15>, 12 F1, 13 sep, 14 </Footer>.
const char *const kLayout =
    "<Label|T=20|L=10|A=1|D=1|W=100|H=50|||PW=120|PH=100|>\r<Title=Edit>\r<Header>\r"
    "<Text|X=5|Y=5|W=30|H=8|Data=Head|Font=Arial|Size=10|Style=|Align=Left|>\r#Next Item\r</Header>\r"
    "#Layout descriptions start\r#Layout items come after this line\r"
    "<Rectangle|X=10|Y=10|W=20|H=10|WW=1|Fill=|Cor=0||>\r#Next Item\r"
    "<Text=90|X=50|Y=5|W=30|H=10|Data=Turn|Font=Arial|Size=10|Style=|Align=Left|>\r#Next Item\r"
    "<Barcode|X=40|Y=30|W=100|H=10|Data=1234|Type=Code 128|Width=30|Align=Left|Item=100|Humans=1|>\r#Next Item\r"
    "<Footer=15>\r<Line|X=5|Y=2|W=40|H=0|WW=1||||>\r#Next Item\r</Footer>\r";

enum { H1 = 0, L1 = 5, L2 = 7, L3 = 9, F1 = 12 };

struct RecordedWindow : EditorWindow {
    QStringList events;
    QMap<Field, QString> fields;
    void beep() override { events << QStringLiteral("beep"); }
    void repaint(bool erase) override { events << (erase ? QStringLiteral("repaint erase") : QStringLiteral("repaint")); }
    void focusCanvas() override { events << QStringLiteral("focus canvas"); }
    void showPosition(const QString &x, const QString &y) override { events << QStringLiteral("position %1 %2").arg(x, y); }
    void showSize(const QString &w, const QString &h, bool) override { events << QStringLiteral("size %1 %2").arg(w, h); }
    QString fieldText(Field f) override { return fields.value(f); }
    int beeps() const { return int(events.count(QStringLiteral("beep"))); }
};

// The inspector's loads among the window's events ("load " and the line's
// start; nothing selected: "load ").
struct RecordedInspector : Inspector {
    explicit RecordedInspector(QStringList &e) : events(e) {}
    QStringList &events;
    void Deselect() override { events << QStringLiteral("load "); }
    void LoadItem(const QString &line) override { events << QStringLiteral("load ") + line.left(8); }
    void LoadPosition(const QString &, const QString &) override {}
    void LoadSize(const QString &, const QString &) override {}
    void LoadRotation(int) override {}
    void TemplateLoaded() override {}
    void CommitPending() override {}
    void setEditMode(bool) override {}
    bool editMode() const override { return false; }
};

class Editing : public LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        setEditorWindow(&window);
        inspector().install(&recordedInspector);
        open(kLayout);
    }
    void TearDown() override
    {
        setEditorWindow(nullptr);
        inspector().install(nullptr);
        LayoutTest::TearDown();
    }
    void open(const char *text)
    {
        const QString path = put(QStringLiteral("Edit"), QByteArray(text));
        SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
        loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    }
    static PagePoint at(double x, double y) { return {Millimetres(x), Millimetres(y)}; }
    static label::Document &doc() { return testutil::editorDocument(); }
    static QString item(int i) { return doc().item(i); }
    void select(int line) { ASSERT_TRUE(selectitem(ed(), doc(), line)) << line; }

    RecordedWindow window;
    RecordedInspector recordedInspector{window.events};
};

TEST_F(Editing, APointHitsTheElementOnTopInItsSectionOrAHandle)
{
    ASSERT_EQ(doc().headlen, 2);
    ASSERT_EQ(doc().footlen, 11);
    const double pt = 25.4 / 72; // one point in mm
    const struct {
        double x, y;
        int line, handle, section;
    } cases[] = {
        {20, 9, H1, -1, HeaderSection},             // inside the header text, page frame
        {30, 35, L1, -1, BodySection},              // inside the rectangle, label frame
        {40 + 2 * pt, 40 + 2 * pt, L1, 0, BodySection}, // just outside its bottom right corner
        {20, 35, L1, 6, BodySection},               // on its left edge's middle
        {30, 40, L1, 4, BodySection},               // on its bottom edge's middle
        {65, 45, L2, -1, BodySection},              // the turned text is 10 wide and 30 high
        {65, 52, L3, -1, BodySection},              // where the barcode, a later line, lies over it
        {75, 30, -1, -1, BodySection},              // where it would lie unturned
        {70, 57, L3, -1, BodySection},              // the barcode's printed width
        {45 + pt, 87, F1, 0, FooterSection},        // the footer line's right end
        {5, 87, F1, 2, FooterSection},              // its left end
        {100, 95, -1, -1, FooterSection},           // the empty footer
    };
    for (const auto &c : cases) {
        const Hit h = hitTest(doc(), at(c.x, c.y));
        EXPECT_EQ(h.line, c.line) << c.x << "," << c.y;
        EXPECT_EQ(h.handle, c.handle) << c.x << "," << c.y;
        EXPECT_EQ(h.section, c.section) << c.x << "," << c.y;
    }
}

TEST_F(Editing, ALowBoxsEdgesMeetAndTheMiddleOfItsSideWins)
{
    const double pt = 25.4 / 72;
    open(QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=100|H=50|||PW=100|PH=50|>\r<Header>\r</Header>\r"
                        "<Rectangle|X=10|Y=10|W=%1|H=%2|WW=1|||>\r<Rectangle|X=50|Y=10|W=20|H=%3|WW=1|||>\r")
             .arg(20 * pt)
             .arg(4 * pt)
             .arg(10 * pt)
             .toLatin1()
             .constData());
    // 20 by 4 points, on the left edge 1 point below the top: all three
    // groups match, the middle one's code stands.
    EXPECT_EQ(hitTest(doc(), at(10, 10 + pt)).handle, 6);
    // 10 points high, at the bottom left corner.
    EXPECT_EQ(hitTest(doc(), at(50, 10 + 10 * pt)).handle, 1);
}

TEST_F(Editing, ACanvasPointIsAPointOfThePage)
{
    // Zoom 2, the page drawn from (30, 40): 72 points are an inch.
    const PagePoint p = pagePointOf(30 + 144, 40 + 72, 30, 40, 2);
    EXPECT_DOUBLE_EQ(p.x.value, 25.4);
    EXPECT_DOUBLE_EQ(p.y.value, 12.7);
    EXPECT_EQ(pagePointOf(5, 5, 0, 0, 0).x.value, 0);
}

TEST_F(Editing, WithoutAFooterTheBodyRunsToTheEndAndItsElementsAreHit)
{
    open("<Label|T=0|L=0|A=1|D=1|W=100|H=50|||PW=100|PH=50|>\r<Header>\r</Header>\r"
         "<Rectangle|X=10|Y=10|W=20|H=10|WW=1|||>\r");
    ASSERT_EQ(doc().footlen, -1);
    EXPECT_EQ(hitTest(doc(), at(15, 15)).line, 1);
    EXPECT_EQ(getclickeditem(ed(), doc(), at(15, 15)).line, 1);
    EXPECT_EQ(selectedLine(ed(), doc()), 1);
}

TEST_F(Editing, ADragMovesTheElementWithinItsSectionAndChangesNothingElse)
{
    const QStringList before = doc().items();
    // Grabbed 5 mm inside its corner, dragged 30 mm right and 10 down.
    ASSERT_EQ(getclickeditem(ed(), doc(), at(25, 35)).line, L1);
    EXPECT_EQ(ed().inmove, 1);
    dragTo(ed(), doc(), at(55, 45));
    endDrag(ed());
    EXPECT_EQ(item(L1), "<Rectangle|X=40.|Y=20.|W=20|H=10|WW=1|Fill=|Cor=0||>");
    QStringList others = doc().items();
    others[L1] = before[L1];
    EXPECT_EQ(others, before);
    EXPECT_TRUE(doc().text().endsWith(doc().items().join(QLatin1Char('\r'))));
    EXPECT_TRUE(window.events.contains("position 40. 20."));

    // The body ends above the footer; the header above the body.
    ASSERT_EQ(getclickeditem(ed(), doc(), at(55, 45)).line, L1);
    dragTo(ed(), doc(), at(25, 500));
    EXPECT_TRUE(item(L1).contains("|Y=64.|")) << (item(L1)); // 100 - 15 - 20 - 1
    dragTo(ed(), doc(), at(-50, 0));
    EXPECT_TRUE(item(L1).contains("|X=0|Y=0|")) << (item(L1));
    getclickeditem(ed(), doc(), at(20, 9));
    dragTo(ed(), doc(), at(20, 90));
    EXPECT_TRUE(item(H1).contains("|Y=19.|")) << (item(H1));
}

TEST_F(Editing, AResizeKeepsTheSmallestWidthAndATurnedElementsOwnSize)
{
    ASSERT_EQ(getclickeditem(ed(), doc(), at(40, 35)).handle, 7);
    dragTo(ed(), doc(), at(21, 35));
    EXPECT_TRUE(item(L1).contains("|X=10.|Y=10.|W=4.|H=10.|")) << (item(L1));
    // The turned text's on-screen frame (10 wide, 30 high) made 20 high:
    // its line keeps W as the height drawn turned.
    select(L2);
    resizeSelection(ed(), doc(), 4, Millimetres(0), Millimetres(-10));
    EXPECT_TRUE(item(L2).contains("|W=20.|H=10.|")) << (item(L2));
    // A barcode's width is its scale: only the height handles act.
    select(L3);
    const QString barcode = item(L3);
    resizeSelection(ed(), doc(), 7, Millimetres(5), Millimetres(0));
    EXPECT_EQ(item(L3), barcode);
    resizeSelection(ed(), doc(), 4, Millimetres(0), Millimetres(5));
    EXPECT_TRUE(item(L3).contains("|W=100|H=15.|")) << (item(L3));
}

TEST_F(Editing, NudgesAndCentringWriteThePlace)
{
    open("<Label|T=0|L=0|A=1|D=1|W=100|H=50|||PW=100|PH=50|>\r<Header>\r</Header>\r"
         "<Rectangle|X=10|Y=10|W=20|H=10|WW=1|||>\r<Footer=0>\r</Footer>\r");
    select(1);
    for (int i = 0; i < 4; ++i)
        moveSelection(ed(), doc(), Millimetres(0.353), Millimetres(0));
    EXPECT_TRUE(item(1).startsWith("<Rectangle|X=11.412|Y=10.|")) << (item(1));
    EXPECT_EQ(window.events.filter("position").last(), "position 11.412 10.");

    window.fields = {{EditorWindow::LeftField, "11"}, {EditorWindow::TopField, "10"},
                     {EditorWindow::WidthField, "20.9"}, {EditorWindow::HeightField, "10"}};
    itemcentre(ed(), doc(), 0);
    EXPECT_TRUE(item(1).startsWith("<Rectangle|X=39.55|Y=10.|")) << (item(1));
    itemcentre(ed(), doc(), 1);
    EXPECT_TRUE(item(1).startsWith("<Rectangle|X=11.|Y=20.|")) << (item(1));
    window.fields[EditorWindow::WidthField] = "120";
    itemcentre(ed(), doc(), 0);
    EXPECT_TRUE(item(1).startsWith("<Rectangle|X=0|")) << (item(1));
    EXPECT_EQ(elementEdit().ggx.value, -10);
}

TEST_F(Editing, SelectingReadsTheLinesProperties)
{
    open("<Label|T=0|L=0|A=1|D=1|W=100|H=50|||PW=100|PH=50|>\r<Header>\r</Header>\r#a\r#b\r"
         "<Text=90|X=10|Y=8.5|W=50.05|H=8.46667|Data=%CompanyInfo0|Font=Helvetica|Size=14|Style=Bold|Align=Right>\r");
    select(3);
    const ElementEdit &e = elementEdit();
    EXPECT_EQ(ed().itype, 2);
    EXPECT_EQ(e.grot, 90);
    EXPECT_EQ(e.ggx.value, 10);
    EXPECT_EQ(e.ggy.value, 8.5);
    EXPECT_EQ(e.ggw.value, 50.05);
    EXPECT_TRUE(e.gdataformat.contains("%CompanyInfo0")); // in its styled form
    EXPECT_EQ(e.gfont, "Helvetica");
    EXPECT_EQ(e.gsize, 14);
    EXPECT_EQ(e.gspec, "Bold");
    EXPECT_EQ(e.galign, "Right>");
    EXPECT_EQ(ed().selecteditem, 3);
    EXPECT_EQ(ed().cfield, 3);
    EXPECT_EQ(ed().selection, 6);
    // A line that is no element selects nothing.
    EXPECT_FALSE(selectitem(ed(), doc(), 1));
}

TEST_F(Editing, OneFieldChangesAloneAndALineBreakingTextIsRefused)
{
    // The header's last element stands right before "</Header>": its cfield
    // is -1, and it is selected all the same.
    open("<Label|T=20|L=10|A=1|D=1|W=100|H=50|||PW=120|PH=100|>\r<Header>\r"
         "<Text|X=1|Y=2|W=3|H=4|Data=a|Font=Helvetica|Size=14|Style=|Align=Left>\r</Header>\r<Footer=0>\r</Footer>\r");
    select(0);
    ASSERT_EQ(ed().cfield, -1);
    const struct {
        int field;
        const char *text;
        bool taken;
    } cases[] = {
        {7, "Font=Arial", true},
        {6, "Data=%CompanyInfo0", true},
        {10, "Align=Centre", true},
        {6, "Data=a|b", false},
        {6, "Data=a\rb", false},
        {6, "Data=a\nb", false},
        {12, "Humans=1", false},
        {0, "X=9", false},
    };
    for (const auto &c : cases) {
        const QString before = item(0);
        const int beeps = window.beeps();
        setitem(ed(), doc(), testutil::editorLayout().run, c.field, QString::fromLatin1(c.text));
        EXPECT_EQ(item(0) != before || before.contains(c.text), c.taken) << c.text;
        EXPECT_EQ(window.beeps() - beeps, c.taken ? 0 : 1) << c.text;
    }
    EXPECT_EQ(item(0), "<Text|X=1|Y=2|W=3|H=4|Data=%CompanyInfo0|Font=Arial|Size=14|Style=|Align=Centre");
    EXPECT_EQ(elementEdit().gdataformat, "%CompanyInfo0");
    // Nothing selected: nothing, and no beep.
    resetxy(ed());
    setitem(ed(), doc(), testutil::editorLayout().run, 7, QStringLiteral("Font=Courier"));
    EXPECT_TRUE(item(0).contains("Font=Arial"));
    EXPECT_EQ(window.beeps(), 5);
}

TEST_F(Editing, AMeasurementIsWrittenInItsOwnForm)
{
    const struct {
        double mm;
        const char *text;
    } forms[] = {{0.5, ".5"}, {12, "12.0"}, {10.123456789, "10.12345679"}, {-0.25, "-.25"}};
    for (const auto &f : forms)
        EXPECT_EQ(measurementText(Millimetres(f.mm)), f.text);

    select(L1);
    EXPECT_TRUE(setmeasurement(ed(), doc(), "h", Millimetres(0.25)));
    EXPECT_EQ(item(L1), "<Rectangle|X=10|Y=10|W=20|H=.25|WW=1|Fill=|Cor=0||>");
    EXPECT_TRUE(setmeasurement(ed(), doc(), "W", Millimetres(30)));
    EXPECT_TRUE(item(L1).contains("|W=30.0|"));
    select(L3);
    const QString barcode = item(L3);
    EXPECT_FALSE(setmeasurement(ed(), doc(), "w", Millimetres(30)));
    EXPECT_EQ(item(L3), barcode);
    // A short line is no element to measure: a beep.
    doc().setItem(L1, QStringLiteral("<Rectangle|X=10>"));
    ed().selecteditem = L1;
    EXPECT_FALSE(setmeasurement(ed(), doc(), "h", Millimetres(1)));
    EXPECT_EQ(item(L1), "<Rectangle|X=10>");
    EXPECT_EQ(window.beeps(), 1);
}

TEST_F(Editing, DeletingTakesTheElementAndItsSeparatorAndKeepsTheSections)
{
    select(L1);
    deleteitem(ed(), doc());
    EXPECT_EQ(doc().footlen, 9);
    EXPECT_EQ(doc().headlen, 2);
    EXPECT_EQ(selectedLine(ed(), doc()), -1);
    EXPECT_TRUE(item(5).startsWith("<Text=90"));
    select(H1);
    deleteitem(ed(), doc());
    EXPECT_EQ(doc().headlen, 0);
    EXPECT_EQ(doc().footlen, 7);
    EXPECT_TRUE(item(7).startsWith("<Footer"));
    select(8); // the footer's line
    deleteitem(ed(), doc());
    EXPECT_EQ(doc().footlen, 7);
    EXPECT_EQ(doc().items().last(), "</Footer>");
    EXPECT_EQ(doc().itemCount(), 9);
}

TEST_F(Editing, RestackingKeepsAnElementInItsOwnSection)
{
    open("<Label|T=0|L=0|A=1|D=1|W=100|H=50|||PW=100|PH=50|>\r<Header>\r</Header>\r"
         "#Layout descriptions start\r#Layout items come after this line\r"
         "<Line|X=1|Y=1|W=1|H=0|WW=1||||>\r#Next Item\r<Line|X=2|Y=2|W=1|H=0|WW=1||||>\r#Next Item\r"
         "<Line|X=3|Y=3|W=1|H=0|WW=1||||>\r#Next Item\r<Footer=>\r</Footer>\r");
    const QString l1 = item(3), l2 = item(5), l3 = item(7), sep = QStringLiteral("#Next Item");
    // To the front: the body's last line, drawn over the others.
    select(3);
    movetofront(ed(), doc());
    EXPECT_EQ(doc().items(), (QStringList{"</Header>", "#Layout descriptions start", "#Layout items come after this line", l2,
                                          sep, l3, sep, l1, sep, "<Footer=>", "</Footer>"}));
    EXPECT_EQ(selectedLine(ed(), doc()), 7);
    // To the back: its first element line, drawn beneath them.
    select(5);
    movetoback(ed(), doc());
    EXPECT_EQ(doc().items(), (QStringList{"</Header>", "#Layout descriptions start", "#Layout items come after this line", l3,
                                          sep, l2, sep, l1, sep, "<Footer=>", "</Footer>"}));
    EXPECT_EQ(selectedLine(ed(), doc()), 3);
    EXPECT_EQ(doc().footlen, 9);

    // Header and footer elements stay in their sections, the boundaries
    // where they were.
    open(kLayout);
    select(F1);
    movetoback(ed(), doc());
    EXPECT_TRUE(item(12).startsWith("<Line")) << (item(12));
    EXPECT_EQ(item(13), sep);
    EXPECT_EQ(item(14), "</Footer>");
    movetofront(ed(), doc());
    EXPECT_EQ(selectedLine(ed(), doc()), 12);
    select(H1);
    movetofront(ed(), doc());
    EXPECT_EQ(item(2), "</Header>");
    EXPECT_EQ(selectedLine(ed(), doc()), 0);
    EXPECT_EQ(doc().headlen, 2);
    EXPECT_EQ(doc().footlen, 11);
    EXPECT_EQ(doc().itemCount(), 15);
}

TEST_F(Editing, TheClipboardCarriesTheLineAndPastesAtTheSectionsFront)
{
    const QString l3 = item(L3);
    select(L3);
    itemcopy(ed(), doc());
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(kElementMime));
    EXPECT_EQ(data->data(kElementMime), (l3 + QChar(0xFF) + "#Next Item").toUtf8());
    EXPECT_EQ(data->formats(), QStringList{kElementMime});

    // Pasted with the footer's line selected: the footer's front, the
    // selection on its element, the footer's opening line where it was. Its
    // place 30 mm down would lie below the 15 mm footer and off the page:
    // it stops 1 mm above the footer's bottom.
    select(F1);
    itempaste(ed(), doc());
    EXPECT_EQ(item(12), QString(l3).replace("|Y=30|", "|Y=14.|"));
    EXPECT_EQ(item(13), "#Next Item");
    EXPECT_EQ(doc().footlen, 11);
    EXPECT_EQ(selectedLine(ed(), doc()), 14);
    EXPECT_TRUE(item(14).startsWith("<Line"));

    // Pasted into the body: after the comment lines; the footer moves on.
    select(L1);
    itempaste(ed(), doc());
    EXPECT_EQ(item(5), l3);
    EXPECT_EQ(doc().footlen, 13);
    EXPECT_EQ(selectedLine(ed(), doc()), 7);

    // Cut of the footer's last element: what follows is no element, so
    // nothing is selected.
    select(16);
    ASSERT_TRUE(item(16).startsWith("<Line"));
    itemcut(ed(), doc());
    EXPECT_EQ(selectedLine(ed(), doc()), -1);
    EXPECT_EQ(doc().items().last(), "</Footer>");
    // Cut in the body selects the element that followed.
    select(5);
    itemcut(ed(), doc());
    EXPECT_EQ(selectedLine(ed(), doc()), 5);
    EXPECT_EQ(doc().footlen, 11);
}

TEST_F(Editing, ARecordThatHoldsNoElementLineIsRefused)
{
    const QString mime = QString::fromLatin1(kElementMime);
    const QByteArray element = "<Rectangle|X=1|Y=1|W=2|H=2|WW=1|||>";
    const struct {
        QByteArray record;
        bool pasted;
    } cases[] = {
        {element, true}, // no U+00FF: the line alone
        {"<Footer=5>\xC3\xBF#Next Item", false},
        {"#Next Item", false},
        {element + "\r<Footer=5>\xC3\xBF#Next Item", false},
        {element.left(20) + QByteArray(1024 * 1024, 'x') + "|>", false},
    };
    for (const auto &c : cases) {
        open(kLayout);
        select(L1);
        auto *data = new QMimeData;
        data->setData(mime, c.record);
        QGuiApplication::clipboard()->setMimeData(data);
        const int beeps = window.beeps();
        const QStringList before = doc().items();
        itempaste(ed(), doc());
        EXPECT_EQ(doc().itemCount(), before.size() + (c.pasted ? 2 : 0)) << c.record.left(30).constData();
        EXPECT_EQ(window.beeps() - beeps, c.pasted ? 0 : 1);
        if (!c.pasted)
            EXPECT_EQ(doc().items(), before);
    }
}

TEST_F(Editing, ANewElementGoesToItsSectionsFrontNearWhatTheCanvasShows)
{
    ASSERT_TRUE(addanitem(ed(), doc(), 3, BodySection, at(176.39, 0)));
    EXPECT_EQ(item(5), "<Picture|X=181|Y=5|W=10|H=10|Data=%CompanyInfo20%||||||>");
    EXPECT_EQ(item(6), "#Next Item");
    EXPECT_EQ(selectedLine(ed(), doc()), 5);
    EXPECT_EQ(doc().footlen, 13);
    ASSERT_TRUE(addanitem(ed(), doc(), 5, FooterSection, at(0, 0)));
    EXPECT_EQ(item(14), "<Line|X=5|Y=5|W=25|H=10|WW=1||||>");
    EXPECT_EQ(elementEdit().glwid, 1);
    ASSERT_TRUE(addanitem(ed(), doc(), 1, HeaderSection, at(0, 0)));
    EXPECT_EQ(item(0), "<Text|X=5|Y=5|W=40|H=10|Data=\"Text\"|Font=Arial|Size=12|Style=|Align=Left|>");
    EXPECT_EQ(doc().headlen, 4);

    open("<Label|T=0|L=0|A=1|D=1|W=100|H=50|||PW=100|PH=50|>\r<Header>\r</Header>\r<Footer=0>\r</Footer>\r");
    EXPECT_FALSE(addanitem(ed(), doc(), 0, HeaderSection, at(0, 0)));
    EXPECT_FALSE(addanitem(ed(), doc(), 0, FooterSection, at(0, 0)));
    EXPECT_EQ(messages(), (QStringList{"You do not have a header", "You do not have a footer"}));
    EXPECT_EQ(doc().itemCount(), 3);
}

TEST_F(Editing, ShortLinesAndLayoutsOfFewLinesAreEditedWithoutHarm)
{
    const char *layouts[] = {
        // One element and nothing else: no header line, no footer.
        "<Label|T=0|L=0|A=1|D=1|W=100|H=50|||PW=100|PH=50|>\r<Header>\r<Rectangle|X=1|Y=1|W=5|H=5|WW=1|||>\r",
        // Short element lines in a footer.
        "<Label|T=0|L=0|A=1|D=1|W=100|H=50|||PW=100|PH=50|>\r<Header>\r</Header>\r<Footer=10>\r<Text|X=1>\r<Line>\r",
    };
    for (const char *text : layouts) {
        open(text);
        const QStringList header = doc().header();
        const int last = doc().itemCount() - 1;
        auto again = [&] { return selectitem(ed(), doc(), last) || selectitem(ed(), doc(), last - 1); };
        ASSERT_TRUE(again()) << text;
        getclickeditem(ed(), doc(), at(2, 2));
        dragTo(ed(), doc(), at(10, 10));
        resizeSelection(ed(), doc(), 0, Millimetres(3), Millimetres(3));
        setmeasurement(ed(), doc(), "x", Millimetres(2));
        setitem(ed(), doc(), testutil::editorLayout().run, 2, QStringLiteral("X=3"));
        ASSERT_TRUE(again());
        movetofront(ed(), doc());
        movetoback(ed(), doc());
        itemcopy(ed(), doc());
        itemcut(ed(), doc());
        if (!again()) {
            doc().appendItem(QStringLiteral("<Line|X=1|Y=1|W=1|H=0|WW=1||||>"));
            ASSERT_TRUE(selectitem(ed(), doc(), doc().itemCount() - 1));
        }
        itempaste(ed(), doc());
        deleteitem(ed(), doc());
        EXPECT_EQ(doc().header(), header);
        EXPECT_TRUE(doc().text().endsWith(doc().items().join(QLatin1Char('\r'))));
        EXPECT_EQ(selectedLine(ed(), doc()), -1);
    }
}

} // namespace

// A rotation replaces the tag's angle of a text, barcode or picture; a
// quarter turn past 270 is 0 again; a rectangle keeps its tag.
TEST_F(Editing, ARotationIsWrittenIntoTheTag)
{
    ASSERT_TRUE(selectitem(ed(), doc(), L2)); // "<Text=90"
    rotateSelection(ed(), doc());
    EXPECT_TRUE(testutil::editorDocument().item(L2).startsWith("<Text=180|X=50|"));
    rotateSelection(ed(), doc());
    rotateSelection(ed(), doc());
    EXPECT_TRUE(testutil::editorDocument().item(L2).startsWith("<Text=0|X=50|"));
    EXPECT_TRUE(window.events.contains("repaint"));
    ASSERT_TRUE(selectitem(ed(), doc(), L3));
    elementEdit().grot = 300; // an odd angle starts again too
    rotateSelection(ed(), doc());
    EXPECT_TRUE(testutil::editorDocument().item(L3).startsWith("<Barcode=0|X=40|"));
    const QString rectangle = testutil::editorDocument().item(L1);
    ASSERT_TRUE(selectitem(ed(), doc(), L1));
    rotateSelection(ed(), doc());
    EXPECT_EQ(testutil::editorDocument().item(L1), rectangle);
    resetxy(ed());
    const QString text = testutil::editorDocument().text();
    rotateSelection(ed(), doc());
    EXPECT_EQ(testutil::editorDocument().text(), text);
}

// The font controls show a text's look at its caret: the caret's style, the
// first run's font, the first paragraph's alignment; over a selection the
// selection's. An empty text at the caret shows nothing.
TEST(FontPalette, TheCaretOrTheSelectionGivesTheLook)
{
    using A = TextLook::Align;
    struct Case {
        bool caret, runs;
        A selectionAlign, firstAlign;
        bool set;
        const char *font, *align;
    } cases[] = {
        {true, false, A::Right, A::Right, false, "", ""},
        {true, true, A::Centre, A::Right, true, "First", "Right"},
        {true, true, A::Left, A::Default, true, "First", "Left"},
        {false, true, A::Centre, A::Right, true, "Selected", "Centre"},
        {false, true, A::Other, A::Left, true, "Selected", ""},
    };
    for (const Case &c : cases) {
        elementEdit().galign = QStringLiteral("Before");
        TextLook look;
        look.caretAtStart = c.caret;
        look.hasRuns = c.runs;
        look.bold = true;
        look.underline = true;
        look.size = 10.5;
        look.selectionFont = QStringLiteral("Selected");
        look.firstRunFont = QStringLiteral("First");
        look.selectionAlign = c.selectionAlign;
        look.firstParagraphAlign = c.firstAlign;
        const FontPalette p = loadfontpallette(look);
        EXPECT_EQ(p.set, c.set);
        if (!c.set)
            continue;
        EXPECT_TRUE(p.bold && !p.italic && p.underline);
        EXPECT_EQ(p.size, "10.5");
        EXPECT_EQ(p.font, QLatin1String(c.font));
        EXPECT_EQ(p.align, QLatin1String(c.align));
        EXPECT_EQ(elementEdit().galign, *c.align ? QLatin1String(c.align) : QLatin1String("Before"));
    }
}

TEST_F(Editing, EachChangeActsOnTheEditorStateItIsHanded)
{
    // A second editor's state grabs the rectangle; the case's editor has
    // nothing selected. Handed the case's state a change leaves the layout
    // as it was; handed the other, it edits the rectangle, and the case's
    // state is still without a selection or a drag.
    RunState run;
    const struct {
        const char *name;
        std::function<void(EditorState &)> change;
    } changes[] = {
        {"delete", [](EditorState &s) { deleteitem(s, doc()); }},
        {"send to back", [](EditorState &s) { movetoback(s, doc()); }},
        {"cut", [](EditorState &s) { itemcut(s, doc()); }},
        {"nudge", [](EditorState &s) { moveSelection(s, doc(), Millimetres(1), Millimetres(0)); }},
        {"resize", [](EditorState &s) { resizeSelection(s, doc(), 0, Millimetres(5), Millimetres(5)); }},
        {"drag", [](EditorState &s) { dragTo(s, doc(), at(40, 45)); }},
        {"field", [&run](EditorState &s) { setitem(s, doc(), run, 6, QStringLiteral("WW=3")); }},
        {"measurement", [](EditorState &s) { setmeasurement(s, doc(), "x", Millimetres(3)); }},
    };
    for (const auto &c : changes) {
        open(kLayout);
        EditorState other;
        ASSERT_EQ(getclickeditem(other, doc(), at(25, 35)).line, L1) << c.name;
        ASSERT_EQ(selectedLine(ed(), doc()), -1) << c.name;
        const QString before = doc().text();
        c.change(ed());
        EXPECT_EQ(doc().text(), before) << c.name;
        c.change(other);
        EXPECT_NE(doc().text(), before) << c.name;
        EXPECT_EQ(ed().selecteditem, -1) << c.name;
        EXPECT_EQ(ed().cfield, -1) << c.name;
        EXPECT_EQ(ed().inmove, 0) << c.name;
    }
}

// The engine on a document of its own, parsed from a layout's text with no
// editor open: its sheet comes from its own header line, the hit test, a
// drag and the clipboard work on its lines, and the editor's layout stays
// empty.
class EditingAlone : public LayoutTest {
protected:
    static PagePoint at(double x, double y) { return {Millimetres(x), Millimetres(y)}; }
};

TEST_F(EditingAlone, HitTestDragAndClipboardWorkOnTheDocumentGiven)
{
    label::Document own;
    own.parse(QString::fromLatin1(kLayout));
    ASSERT_EQ(own.itemCount(), 15);
    ASSERT_EQ(own.pagewidth.mm.value, 0); // the sheet is read when a point is placed

    const struct {
        double x, y;
        const char *line; // the start of the element line hit, "" for none
        int section;
    } hits[] = {
        {20, 9, "<Text|X=5|Y=5|", HeaderSection},
        {30, 35, "<Rectangle|X=10|Y=10|", BodySection},
        {65, 45, "<Text=90|X=50|", BodySection},
        {70, 57, "<Barcode|X=40|", BodySection},
        {20, 87, "<Line|X=5|Y=2|", FooterSection},
        {75, 30, "", BodySection},
    };
    for (const auto &h : hits) {
        const Hit hit = hitTest(own, at(h.x, h.y));
        EXPECT_EQ(own.item(hit.line).left(qstrlen(h.line)), QLatin1String(h.line)) << h.x << "," << h.y;
        EXPECT_EQ(hit.section, h.section) << h.x << "," << h.y;
    }
    EXPECT_EQ(own.pagewidth.mm.value, 120);

    // Grabbed 5 mm inside its corner, dragged 30 mm right and 10 down.
    ASSERT_EQ(getclickeditem(ed(), own, at(25, 35)).line, L1);
    dragTo(ed(), own, at(55, 45));
    endDrag(ed());
    EXPECT_EQ(own.item(L1), "<Rectangle|X=40.|Y=20.|W=20|H=10|WW=1|Fill=|Cor=0||>");
    EXPECT_TRUE(own.text().endsWith(own.items().join(QLatin1Char('\r'))));

    // The barcode copied and pasted with the footer's line selected: the
    // footer's front (within the footer: 1 mm above its bottom, not 30 mm
    // down), the selection staying on the footer's line.
    const QString barcode = QString(own.item(L3)).replace("|Y=30|", "|Y=14.|");
    ASSERT_TRUE(selectitem(ed(), own, L3));
    itemcopy(ed(), own);
    ASSERT_TRUE(selectitem(ed(), own, F1));
    itempaste(ed(), own);
    EXPECT_EQ(own.item(12), barcode);
    EXPECT_EQ(own.item(13), "#Next Item");
    EXPECT_EQ(own.footlen, 11);
    EXPECT_EQ(selectedLine(ed(), own), 14);
    EXPECT_TRUE(own.item(14).startsWith("<Line|X=5|Y=2|"));
    EXPECT_TRUE(own.text().contains(barcode + "\r#Next Item\r<Line|X=5|Y=2|"));

    // The editor's layout was never touched: no lines, no text, no sheet.
    EXPECT_EQ(testutil::editorDocument().itemCount(), 0);
    EXPECT_TRUE(testutil::editorDocument().text().isEmpty());
    EXPECT_EQ(testutil::editorDocument().pagewidth.mm.value, 0);
    EXPECT_TRUE(messages().isEmpty());
}
