// The label editor's older property panel as start-up wires it: its
// choosers' menus and what a chosen row writes, the size box, the line
// width field, the property fields, the picture source buttons and the
// table chooser's field list. The panel is parked outside the window; the
// tests press its real controls. Every write is the element writer's, so a
// field is written only into the kinds it belongs to.
#include "appfixture.h"

#include "pages/editor/labelcanvas.h"
#include "app/menucommands.h"
#include "pages/editor/propertypanel.h"
#include "layout/editing.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "mainwindow/kinds.h"
#include "sidebar/datapanels.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "state/runstate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"
#include "pages/editor/editorpage.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <tuple>
#include "support/editorlayout.h"

using namespace apptest;
namespace pl = parselabels;

namespace {

const QByteArray kKinds =
    "<Label|T=0|L=0|A=1|D=1|W=100|H=80|||PW=100|PH=80|>\r<Header>\r</Header>\r"
    "<Barcode|X=5|Y=6|W=150%|H=12|Data=\"123\"|Type=Code 128|Width=40|Align=Right|Item=|Humans=0|>\r#Next Item\r"
    "<Text|X=50|Y=5|W=40|H=10|Data=\"Hello\"|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
    "<Rectangle|X=5|Y=50|W=25|H=10|WW=1|Fill=0,0,0|4||>\r#Next Item\r"
    "<Picture|X=70|Y=50|W=10|H=10|Data=%CompanyInfo20%||||||>\r";

class PicturePath : public sidebar::ImageFileChooser {
public:
    QString path;
    QString choosePicture(QWidget *) override { return path; }
};

class PropertyPanel : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        templates = support(QStringLiteral("LabelTemplates"));
        ASSERT_TRUE(QDir().mkpath(templates));
        ASSERT_TRUE(testutil::writeFile(templates + "/Kinds", kKinds));
        app::installMenuCommands();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        w().TabPanel1()->setValue(2);
        open("Kinds");
        app::menuparts()->doeditlayouts(30, QStringLiteral("Edit Layout"));
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        rec.ui.clear();
    }
    void TearDown() override
    {
        wiring::uninstallAll();
        AppTest::TearDown();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    void open(const QString &name)
    {
        pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, templates + '/' + name);
        pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, testutil::editorDocument().file.labellayoutname, false);
    }
    // The element line that starts so, selected and loaded as a click does.
    static int select(const char *start)
    {
        const QStringList &items = testutil::editorDocument().items();
        for (int i = 0; i < items.size(); ++i)
            if (items[i].startsWith(QLatin1String(start))) {
                EXPECT_TRUE(pl::selectitem(editorpage::pageEditor(), testutil::editorDocument(), i));
                app::loadproperties(1);
                return i;
            }
        ADD_FAILURE() << "no line " << start;
        return -1;
    }
    static QString line(int i) { return testutil::editorDocument().item(i); }
    static QString field(int i, int n) { return line(i).section('|', n - 1, n - 1); }
    // A press on a chooser and the row chosen from the menu it opens.
    static QStringList choose(int chooser, const QString &row)
    {
        QStringList offered;
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(row, &offered));
        QTest::mouseClick(w().popuphere(chooser), Qt::LeftButton);
        return offered;
    }
    static void key(QWidget *field, const QString &text, Qt::Key k = Qt::Key_Return)
    {
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            edit->setText(text);
        QTest::keyClick(field, k);
    }
    QString templates;
};

// Each chooser's row on each kind: the field of its own kind is written,
// the line of another kind stays as it was.
TEST_F(PropertyPanel, AChosenRowWritesOnlyItsKindsField)
{
    const struct {
        const char *element;
        int chooser;
        const char *row;
        int field;
        const char *written; // nullptr: the line unchanged
    } cases[] = {
        {"<Rectangle", 8, "3", 6, "WW=3"},
        {"<Text", 8, "3", 0, nullptr}, // a text's field 6 is its data
        {"<Barcode", 1, "150%", 4, "W=150%"},
        {"<Rectangle", 1, "10%", 0, nullptr},
        {"<Barcode", 2, "Show Text", 11, "Humans=1"},
        {"<Barcode", 4, "14", 0, nullptr}, // field 8 is its printed width
        {"<Barcode", 3, "DejaVu Sans", 0, nullptr}, // field 7 is its type
        {"<Text", 4, "14", 8, "Size=14"},
        {"<Barcode", 5, "Bold", 0, nullptr}, // field 9 is its text's alignment
        {"<Barcode", 6, "Right", 9, "Align=Right"},
        {"<Text", 6, "Centre", 10, "Align=Centre"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.row);
        const int at = select(c.element);
        const QString before = line(at);
        const QStringList offered = choose(c.chooser, QString::fromLatin1(c.row));
        ASSERT_TRUE(offered.contains(QString::fromLatin1(c.row))) << offered.join(',').toStdString();
        if (c.written)
            EXPECT_EQ(field(at, c.field), QLatin1String(c.written));
        else
            EXPECT_EQ(line(at), before);
        EXPECT_TRUE(rec.ui.messages().isEmpty());
    }
    // The line width shows in its fields and caption as well.
    EXPECT_EQ(w().TextField5()->text(), "3");
    EXPECT_EQ(w().TextField2()->text(), "3");
    EXPECT_EQ(w().rollovers(8)->text(), "3");
}

TEST_F(PropertyPanel, TheStyleIsTheSetOfItsWords)
{
    const int text = select("<Text");
    const struct {
        bool bold, italic, underline;
        const char *style;
    } cases[] = {{true, true, false, "Style=Bold^Italic"},
                 {true, true, true, "Style=Bold^Italic^Underline"},
                 {false, false, true, "Style=Underline"},
                 {false, false, false, "Style="}};
    // The style chooser reads the style boxes; the print-mode segments
    // their own segments; both keep every word.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        w().CheckBox1()->setChecked(c.bold);
        w().CheckBox12()->setChecked(c.italic);
        w().CheckBox13()->setChecked(c.underline);
        choose(5, QStringLiteral("Italic"));
        EXPECT_EQ(field(text, 9), QLatin1String(c.style));
        pl::setitem(editorpage::pageEditor(), testutil::editorDocument(), testutil::editorLayout().run, 9, QStringLiteral("Style=Plain"));
        kinds::SegmentedControl *segments = w().SegmentedControl2();
        segments->setSegmentSelected(0, c.bold);
        segments->setSegmentSelected(1, c.italic);
        segments->setSegmentSelected(2, !c.underline);
        // A click on the last segment turns it to its state and writes.
        const int width = segments->width() / 3;
        QTest::mouseClick(segments, Qt::LeftButton, {}, QPoint(width * 2 + width / 2, segments->height() / 2));
        EXPECT_EQ(segments->segmentSelected(2), c.underline);
        EXPECT_EQ(field(text, 9), QLatin1String(c.style));
    }
    // While the controls are filled a click writes nothing.
    editorpage::pageEditor().inproperties = 1;
    const QString filled = line(text);
    QTest::mouseClick(w().SegmentedControl2(), Qt::LeftButton, {}, QPoint(2, 2));
    editorpage::pageEditor().inproperties = 0;
    EXPECT_EQ(line(text), filled);
}

// Return in the line width field, the size box's OK and the corner radius
// write their fields into their own kinds alone.
TEST_F(PropertyPanel, TheSizeAndLineWidthFieldsWriteTheirOwnKinds)
{
    const int rect = select("<Rectangle");
    key(w().TextField5(), QStringLiteral("2.5"));
    EXPECT_EQ(field(rect, 6), "WW=2.5");
    key(w().TextField5(), QStringLiteral("4"), Qt::Key_Enter); // Enter is the field's own
    EXPECT_EQ(field(rect, 6), "WW=2.5");
    key(w().cornerRadFld(), QStringLiteral("6"));
    EXPECT_EQ(field(rect, 8), "Radius=6");
    // The size box: over the size field, 10 pixels above it, at left 11.
    w().pointsize()->setText(QStringLiteral("18"));
    QTest::mouseClick(w().pointsize(), Qt::LeftButton);
    Canvas *box = w().Textpop();
    ASSERT_FALSE(box->isHidden());
    const QPoint at = box->mapTo(w().content(), QPoint(0, 0));
    EXPECT_EQ(at, QPoint(11, w().pointsize()->mapTo(w().content(), QPoint(0, 0)).y() - box->height() - 10));
    EXPECT_EQ(w().TextField6()->text(), "18");
    const QString shape = line(rect);
    w().BevelButton211()->push();
    EXPECT_EQ(line(rect), shape) << "a rectangle's field 8 is its radius";
    EXPECT_TRUE(box->isHidden());

    const int text = select("<Text");
    const QString before = line(text);
    key(w().TextField5(), QStringLiteral("3"));
    EXPECT_EQ(line(text), before) << "a text's field 6 is its data";
    QTest::mouseClick(w().pointsize(), Qt::LeftButton);
    w().TextField6()->setText(QStringLiteral("20"));
    w().BevelButton21()->push();
    EXPECT_EQ(field(text, 8), "Size=20");
    EXPECT_EQ(w().pointsize()->text(), "20");
    EXPECT_EQ(w().rollovers(4)->text(), "20");
    // A "|" would split the line: refused and said.
    select("<Rectangle");
    key(w().cornerRadFld(), QStringLiteral("1|2"));
    EXPECT_EQ(field(rect, 8), "Radius=6");
    EXPECT_EQ(rec.ui.messages().size(), 1);
}

// A barcode's height field writes its height alone: the printed width the
// element had stays.
TEST_F(PropertyPanel, TheBarcodeHeightWritesItsHeightOnly)
{
    const int barcode = select("<Barcode");
    const QString width = field(barcode, 8);
    w().heiFld1()->selectAll();
    QTest::keyClicks(w().heiFld1(), QStringLiteral("25"));
    EXPECT_EQ(field(barcode, 5), "H=25.0");
    EXPECT_EQ(field(barcode, 8), width);
    EXPECT_EQ(w().heiFld()->text(), "25");
}

// The edited data area goes back in its stored form: a barcode's plain
// text, translated, never the display form or RTF.
TEST_F(PropertyPanel, TheDataAreaIsStoredTranslated)
{
    const int barcode = select("<Barcode");
    pl::setitem(editorpage::pageEditor(), testutil::editorDocument(), testutil::editorLayout().run, 6, QStringLiteral("Data=%companyInfo0%"));
    app::loadproperties(1);
    ASSERT_FALSE(w().lblFldDat2()->toPlainText().contains(QLatin1String("%companyInfo0%")))
        << "the area shows the display form";
    choose(6, QStringLiteral("Left"));
    EXPECT_EQ(field(barcode, 9), "Align=Left");
    EXPECT_TRUE(field(barcode, 6).contains(QLatin1String("%companyInfo0%"))) << field(barcode, 6).toStdString();
    EXPECT_FALSE(field(barcode, 6).contains(QLatin1String("rtf")));
}

TEST_F(PropertyPanel, TheSymbologyTreeStoresTheTypeAndItsDefaults)
{
    const int barcode = select("<Barcode");
    const struct {
        const char *path;
        const char *type, *humans;
        bool heightShown;
    } cases[] = {{"GS1 Codes/GS1 13", "Type=EAN 13", "Humans=1", true},
                 {"2D Codes/DataMatrix", "Type=Datamatrix", "Humans=24X24", false},
                 {"Retail Codes/ITF 14", "Type=ITF", "Humans=1", true},
                 {"2D Codes/Code One", "Type=Code One", "Humans=1", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        uicommon::ScopedMenuChooser pick(uicommon::choosePath(QString::fromLatin1(c.path)));
        QTest::mouseClick(w().popuphere(0), Qt::LeftButton);
        EXPECT_EQ(field(barcode, 7), QLatin1String(c.type));
        EXPECT_EQ(field(barcode, 11), QLatin1String(c.humans));
        EXPECT_EQ(!w().heiFld1()->isHidden(), c.heightShown);
    }
    // ITF below 15 mm high was raised to 15.
    EXPECT_EQ(field(barcode, 5), "H=15.0");
    // The type's defaults as the sidebar shows them: the name picked, left
    // aligned, its text shown, while the line keeps its own alignment.
    for (const auto &[path, picked, humans] :
         {std::tuple{"GS1 Codes/GS1 13", "GS1 13", "1"}, std::tuple{"2D Codes/QRCode", "QRCode", "24X24"}}) {
        uicommon::ScopedMenuChooser pick(uicommon::choosePath(QString::fromLatin1(path)));
        QTest::mouseClick(w().popuphere(0), Qt::LeftButton);
        EXPECT_EQ(w().rollovers(1)->text(), QLatin1String(picked)) << path;
        EXPECT_EQ(pl::elementEdit().gspec, QLatin1String(picked)) << path;
        EXPECT_EQ(pl::elementEdit().galign, "Left") << path;
        EXPECT_EQ(pl::elementEdit().ghum, QLatin1String(humans)) << path;
        EXPECT_EQ(field(barcode, 9), "Align=Right") << path;
    }
    EXPECT_EQ(w().heiFld()->text(), "15");
    // The next press on the size chooser of a Data Matrix offers its sizes.
    {
        uicommon::ScopedMenuChooser pick(uicommon::choosePath(QStringLiteral("2D Codes/DataMatrix")));
        QTest::mouseClick(w().popuphere(0), Qt::LeftButton);
    }
    const QStringList offered = choose(2, QStringLiteral("32X32"));
    EXPECT_EQ(offered, barcodes::codeDataSizes);
    EXPECT_EQ(field(barcode, 11), "Humans=32X32");
    // Dismissed: nothing written.
    const QString before = line(barcode);
    {
        uicommon::ScopedMenuChooser pick(uicommon::choosePath(QStringLiteral("GS1 Codes/None")));
        QTest::mouseClick(w().popuphere(0), Qt::LeftButton);
    }
    EXPECT_EQ(line(barcode), before);
}

// Each chooser's arrow, grabbed as the panel draws it: the grey triangle
// 17 to 5 from the right edge, 7 to 13 from the top, point down.
TEST_F(PropertyPanel, TheChoosersArrow)
{
    select("<Barcode");
    QWidget *chooser = w().popuphere(0);
    ASSERT_TRUE(chooser);
    const QImage shot = chooser->grab().toImage();
    const int W = chooser->width();
    EXPECT_EQ(shot.pixelColor(W - 11, 9), QColor(0x66, 0x66, 0x66));
    EXPECT_EQ(shot.pixelColor(W - 15, 8), QColor(0x66, 0x66, 0x66));
    // Below the point, and left of the arrow: the field's light face.
    for (const QPoint p : {QPoint(W - 11, 16), QPoint(W - 21, 9)})
        EXPECT_GT(qGray(shot.pixel(p)), 200) << p.x() << "," << p.y();
    // The pen is left grey for what is drawn after the arrow.
    QImage surface(40, 20, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter g(&surface);
    app::poprect(g, 40, 20);
    EXPECT_EQ(g.pen().color(), QColor(0x66, 0x66, 0x66));
}

// The picture buttons write a picture's source; a file's by its absolute
// path, unless it is wider than 2,000 pixels.
TEST_F(PropertyPanel, ThePictureButtonsWriteAPicturesSource)
{
    PicturePath chooser;
    sidebar::imagefilechooser().install(&chooser);
    const int picture = select("<Picture");
    w().BevelButton2()->push();
    EXPECT_EQ(field(picture, 6), "Data=");
    w().BevelButton3()->push();
    EXPECT_EQ(field(picture, 6), "Data=%CompanyInfo20%");
    QImage wide(2001, 4, QImage::Format_RGB32), fits(2000, 4, QImage::Format_RGB32);
    wide.fill(Qt::red);
    fits.fill(Qt::blue);
    const QString widePath = support(QStringLiteral("wide.png")), fitsPath = support(QStringLiteral("fits.png"));
    ASSERT_TRUE(wide.save(widePath));
    ASSERT_TRUE(fits.save(fitsPath));
    chooser.path = widePath;
    w().BevelButton4()->push();
    EXPECT_EQ(field(picture, 6), "Data=%CompanyInfo20%");
    EXPECT_EQ(rec.ui.messages(), QStringList{"This picture is too big for the label please resize"});
    chooser.path = fitsPath;
    w().BevelButton4()->push();
    EXPECT_EQ(field(picture, 6), "Data=" + QFileInfo(fitsPath).absoluteFilePath());
    // A text keeps its data.
    const int text = select("<Text");
    const QString before = line(text);
    w().BevelButton3()->push();
    EXPECT_EQ(line(text), before);
    sidebar::imagefilechooser().uninstall();
}

// The table chooser fills the field list the translations read: the item
// captions from the start, the print-time names for "On Screen Fields".
TEST_F(PropertyPanel, TheTableChooserFillsTheFieldList)
{
    testutil::editorDocument().printFields.customFldLst = {{"Batch", "", ""}, {"", "", ""}, {"Shift", "", ""}};
    kinds::PopupMenu *tables = w().tablPop();
    ASSERT_EQ(tables->ListCount(), 4);
    tables->setListIndex(0);
    EXPECT_EQ(app::selectedTable(), "items");
    EXPECT_GT(w().fieldLst()->ListCount(), 3);
    tables->setListIndex(3);
    ASSERT_EQ(w().fieldLst()->ListCount(), 3);
    QStringList names;
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(w().fieldLst()->Cell(r, 0), "");
        names << w().fieldLst()->Cell(r, 1);
    }
    EXPECT_EQ(names, QStringList({"Batch", "", "Shift"}));
    EXPECT_EQ(app::selectedTable(), "items");
    tables->setListIndex(1);
    EXPECT_EQ(app::selectedTable(), "users");
    testutil::editorDocument().printFields.customFldLst.clear();
    tables->setListIndex(3);
    EXPECT_EQ(w().fieldLst()->ListCount(), 0);
}

// The source chooser and the field chooser compose the data text; a CSV
// layout's columns are counted for its own file.
TEST_F(PropertyPanel, TheSourceChoosersComposeTheDataText)
{
    const QString three = support(QStringLiteral("three.csv")), five = support(QStringLiteral("five.csv"));
    ASSERT_TRUE(testutil::writeFile(three, "a,b,c\r1,2,3\r"));
    ASSERT_TRUE(testutil::writeFile(five, "a,b,c,d,e\r1,2,3,4,5\r"));
    select("<Text");
    // No source of its own, no print-time fields.
    EXPECT_EQ(choose(10, QStringLiteral("Text")), QStringList({"Text", "Serial Numbers", "Calculation"}));
    EXPECT_EQ(w().dataEntryPanel()->value(), 0);
    testutil::editorDocument().source.label_type[0] = 1;
    testutil::editorDocument().source.gdbstr = three;
    EXPECT_EQ(choose(10, QStringLiteral("CSV File")), QStringList({"Text", "CSV File", "Serial Numbers", "Calculation"}));
    EXPECT_EQ(w().lblFldDat()->toPlainText(), "~CSV Column Item 1~");
    EXPECT_EQ(w().Label1(11)->text(), "CSV Column");
    EXPECT_EQ(choose(11, QStringLiteral("C")), QStringList({"A", "B", "C"}));
    EXPECT_EQ(w().lblFldDat()->toPlainText(), "~CSV Column Item 3~");
    EXPECT_EQ(w().rollovers(11)->text(), "C");
    // Another layout's file has its own columns.
    testutil::editorDocument().source.gdbstr = five;
    EXPECT_EQ(choose(11, QStringLiteral("E")).size(), 5);
    EXPECT_EQ(w().lblFldDat()->toPlainText(), "~CSV Column Item 5~");
    // Print-time fields: the first name among the first six rows.
    testutil::editorDocument().printFields.customFldLst = {{"", "", ""}, {"Batch", "", ""}};
    EXPECT_TRUE(choose(10, QStringLiteral("Print Time Entry Field")).contains("Print Time Entry Field"));
    EXPECT_EQ(w().lblFldDat()->toPlainText(), "{Batch}");
    EXPECT_EQ(w().Label1(11)->text(), "Print Time Entry Field");
    // The element's line is not written by the choosers.
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

} // namespace

namespace {

// Each kind's page of the parked panel, grabbed as the panel draws it
// (Testing/propertypanel-*.png in the build tree): its format tab, then
// the data source and arrange tabs of the text.
TEST_F(PropertyPanel, EveryPageDrawsItsKind)
{
    const QString dir = qEnvironmentVariable("HX_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/Testing");
    QDir().mkpath(dir);
    const struct {
        const char *element, *name;
        int tab;
    } pages[] = {{"<Text", "text", 0},       {"<Barcode", "barcode", 0}, {"<Rectangle", "rectangle", 0},
                 {"<Picture", "picture", 0}, {"<Text", "datasource", 1}, {"<Text", "arrange", 2}};
    QWidget *panel = w().PagePanel3();
    ASSERT_NE(panel, nullptr);
    for (const auto &p : pages) {
        SCOPED_TRACE(p.name);
        select(p.element);
        if (QLatin1String(p.name) == QLatin1String("text"))
            EXPECT_EQ(w().rollovers(0)->text(), "Left") << "the text's own alignment";
        w().formatTabs()->setSelectedCell(p.tab);
        EXPECT_EQ(w().formatPanel()->value(), p.tab);
        const QImage shot = panel->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(dir + QStringLiteral("/propertypanel-%1.png").arg(QLatin1String(p.name))));
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 100;
        EXPECT_GT(dark, 200) << "captions and fields drawn";
    }
}

} // namespace
