// Each inspector change driven through its real control, written by the
// element writer, saved by the engine and read back: the field it names
// becomes what the table says, and every other line keeps its bytes.
#include "sidebarfixture.h"

#include "sidebar/barcodepanel.h"
#include "sidebar/datapanels.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/panels.h"
#include "sidebar/segments.h"
#include "state/runstate.h"
#include "ui/uiservice.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"

#include <QApplication>
#include <QLocale>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include "support/editorlayout.h"

namespace {

using namespace sidebar;

// Feeds the text to the external unrtf program and returns the HTML it prints, so RTF written by
// the program is judged by an independent reader. The temporary folder goes when the function
// returns, which is why the output is collected first. A non-zero exit is reported as a failure,
// but the function still returns whatever was printed.
QString unrtfHtml(const QString &rtfText)
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("t.rtf"));
    testutil::writeFile(f, rtfText.toUtf8());
    QByteArray out;
    EXPECT_EQ(testutil::run(QStringLiteral("unrtf"), {QStringLiteral("--html"), f}, &out), 0);
    return QString::fromUtf8(out);
}

// Returns the first field that starts with the key and an equals sign, key included, or an empty
// string if there is none. The equals sign is part of the match so that "W" on the rectangle's
// line finds "W=20" and not "WW=1".
QString fieldOf(const QString &line, const QString &key)
{
    for (const QString &f : line.split(QLatin1Char('|')))
        if (f.startsWith(key + QLatin1Char('=')))
            return f;
    return {};
}

// The accessors walk down from the shell on each call and keep no pointers, so a test may call
// them again after another element is selected.
class Changes : public SidebarTest {
public:
    EditModeSidebarContainer *panels() { return shell.EditModeSidebarContainer1(); }
    TransformSidebarContainer *transform() { return panels()->TransformSidebarContainer1(); }
    ItemSpecificSidebarContainer *item() { return panels()->ItemSpecificSidebarContainer1(); }
    FontSidebarContainer *font() { return item()->TextSidebar1()->FontSidebarContainer1(); }
    BarcodeSidebar *barcode() { return item()->BarcodeSidebar1(); }
};

// One row of the table: the element to select, the locale to do it under and the action on the
// control. The action takes the fixture as an argument because the table's lambdas capture
// nothing.
struct Case {
    const char *what;
    int line;
    const char *locale;
    std::function<void(Changes &)> act;
    const char *key;      // the field's key, or "" for the tag
    const char *expected; // the whole field (or the tag's start)
};

// Each case opens the layout anew, so no case builds on what an earlier one wrote.
TEST_F(Changes, EachNameThroughItsControlReachesTheSavedLine)
{
    // A default-constructed QLocale takes the current default, kept here to be put back after the
    // loop. Inside the loop the same name means the saved lines.
    const QLocale before;
    const Case cases[] = {
        {"Left 12.5", TextLine, "en_US", [](Changes &t) { t.transform()->posXFld()->setText("12.5"); }, "X", "X=12.5"},
        {"Left 12,5", TextLine, "de_DE", [](Changes &t) { t.transform()->posXFld()->setText("12,5"); }, "X", "X=12.5"},
        {"Height 0", TextLine, "en_US", [](Changes &t) { t.transform()->sizHFld()->setText("0"); }, "H", "H=1.0"},
        {"Rotation 90", TextLine, "en_US", [](Changes &t) { t.transform()->RotationSeg()->click(1); }, "", "<Text=90"},
        {"Font", TextLine, "en_US",
         [](Changes &t) {
             // The chooser has to exist before the button opens its menu, and it ends with the
             // lambda.
             uicommon::ScopedMenuChooser pick(uicommon::chooseText("Liberation Sans"));
             t.font()->fontButton_MouseDown();
         },
         "Font", "Font=Liberation Sans"},
        {"Size 18, Return", TextLine, "en_US",
         [](Changes &t) {
             // Selecting all first makes the keys replace the size 12 already there instead of
             // adding to it.
             QLineEdit *f = t.font()->fontSizePop()->lineEdit();
             f->selectAll();
             QTest::keyClicks(f, "18");
             QTest::keyClick(f, Qt::Key_Return);
         },
         "Size", "Size=18"},
        {"Bold and italic", TextLine, "en_US",
         [](Changes &t) {
             t.font()->fontStyle()->click(0);
             t.font()->fontStyle()->click(1);
         },
         "Style", "Style=Bold^Italic"},
        {"Bold and italic, bold off", TextLine, "en_US",
         [](Changes &t) {
             // The third click takes bold away again; the field must then hold Italic alone,
             // without a leading "^".
             t.font()->fontStyle()->click(0);
             t.font()->fontStyle()->click(1);
             t.font()->fontStyle()->click(0);
         },
         "Style", "Style=Italic"},
        {"Centre", TextLine, "en_US", [](Changes &t) { t.font()->fontAlign()->click(1); }, "Align", "Align=Centre"},
        {"Stretch", PictureLine, "en_US",
         [](Changes &t) {
             // The picture's line has no Scaling field to begin with, so this change has to add
             // one.
             uicommon::ScopedMenuChooser pick(uicommon::chooseText("Stretch"));
             t.item()->ImageSidebar1()->ImageScalingSidebarContainer1()->scaleButton_MouseDown();
         },
         "Scaling", "Scaling=4"},
        {"Company Logo", PictureLine, "en_US",
         [](Changes &t) { t.panels()->DataSidebar1()->ImageSidebarContainer1()->imgTypBtn(1)->click(); }, "Data",
         "Data=%CompanyInfo20%"},
        {"Line size 2.5, Return", RectangleLine, "en_US",
         [](Changes &t) {
             // Typed key by key over the old 1. Return is needed because this field commits one
             // key behind.
             kinds::TextField *f = t.item()->LineSizeSidebar1()->LineSizeFld();
             f->clear();
             QTest::keyClicks(f, "2.5");
             QTest::keyClick(f, Qt::Key_Return);
         },
         "WW", "WW=2.5"},
        {"GS1 13", BarcodeLine, "en_US",
         [](Changes &t) {
             // The menu's caption and the stored name differ: GS1 13 is expected in the file as
             // EAN 13.
             uicommon::ScopedMenuChooser pick(uicommon::choosePath("GS1 Codes/GS1 13"));
             t.barcode()->BarcodeButton_MouseDown();
         },
         "Type", "Type=EAN 13"},
        {"Show text off", BarcodeLine, "en_US", [](Changes &t) { t.barcode()->BarcodeShowTextCheck()->click(); },
         "Humans", "Humans=0"},
        {"Barcode text right", BarcodeLine, "en_US", [](Changes &t) { t.barcode()->textAlign()->click(2); }, "Align",
         "Align=Right"},
        {"Barcode scale 150%", BarcodeLine, "en_US",
         [](Changes &t) {
             uicommon::ScopedMenuChooser pick(uicommon::chooseText("150%"));
             t.barcode()->BarcodeScaleButton_MouseDown();
         },
         "W", "W=150%"},
        {"Barcode height 25", BarcodeLine, "en_US",
         [](Changes &t) {
             // The typed 25 is expected with one decimal, as "H=25.0".
             kinds::TextField *f = t.barcode()->BarcodeHeight();
             f->clear();
             QTest::keyClicks(f, "25");
             QTest::keyClick(f, Qt::Key_Return);
         },
         "H", "H=25.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the layout is opened and the control used. The two Left cases show why:
        // "12,5" typed under de_DE and "12.5" under en_US must both be saved as "X=12.5".
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        open(QByteArray(kSixKinds));
        // The reference is a save of the untouched layout, not the source bytes, so what saving
        // alone alters is not taken for an effect of the change.
        const QStringList before = saved(QStringLiteral("Before"));
        select(c.line);
        c.act(*this);
        const QStringList after = saved();
        // Must stop here on a mismatch, since the loop uses one index for both lists.
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            if (i == c.line + HeaderLines) {
                const QString got = *c.key ? fieldOf(after[i], QString::fromLatin1(c.key)) : after[i];
                // Compared as a beginning, because an empty key yields the whole line: "<Text=90"
                // has to match "<Text=90|X=10|...".
                EXPECT_TRUE(got.startsWith(QString::fromLatin1(c.expected))) << got.toStdString();
            } else {
                EXPECT_EQ(after[i], before[i]) << "line " << i;
            }
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    }
    // The default locale belongs to the whole process and would otherwise carry over into later
    // tests.
    QLocale::setDefault(before);
}

// A Data Matrix symbology brings the size page forward and hides the
// height; its size is written where a linear code keeps its text flag, and
// a linear code chosen after it shows the text options again.
TEST_F(Changes, DataMatrixTakesTheSizePageAndWritesItsSize)
{
    // The sizes start-up lists.
    barcodes::codeDataSizes = QStringList{"10X10", "22X22", "24X24", "8X18"};
    open(QByteArray(kSixKinds));
    select(BarcodeLine);
    {
        uicommon::ScopedMenuChooser pick(uicommon::choosePath("2D Codes/DataMatrix"));
        barcode()->BarcodeButton_MouseDown();
    }
    // Page 1 holds the sizes and page 0 the text options.
    EXPECT_EQ(barcode()->CodeOptionsPanel()->value(), 1);
    EXPECT_TRUE(barcode()->BarcodeHeight()->isHidden());
    EXPECT_TRUE(barcode()->heightLabel()->isHidden());
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("24X24"));
        barcode()->CodeSizeButton_MouseDown();
    }
    // value() gives an empty string for a missing line, so a short file fails the checks below
    // instead of reading past the list.
    const QString line = saved().value(BarcodeLine + HeaderLines);
    EXPECT_EQ(fieldOf(line, "Type"), QStringLiteral("Type=DataMatrix"));
    EXPECT_EQ(fieldOf(line, "Humans"), QStringLiteral("Humans=24X24"));
    // Still "15" and not "15.0", so the height was not written again.
    EXPECT_EQ(fieldOf(line, "H"), QStringLiteral("H=15"));
    {
        // QRCode comes from the same 2D menu, yet it must bring back page 0 and the height field.
        uicommon::ScopedMenuChooser pick(uicommon::choosePath("2D Codes/QRCode"));
        barcode()->BarcodeButton_MouseDown();
    }
    EXPECT_EQ(barcode()->CodeOptionsPanel()->value(), 0);
    EXPECT_FALSE(barcode()->BarcodeHeight()->isHidden());
    EXPECT_EQ(changes, (QStringList{"BarcodeType", "BarcodeSize", "BarcodeType"}));
}

// The text starts as plain "Hello". Centring it has to turn the data into RTF, so Data is reported
// first and FontAlign after it.
TEST_F(Changes, AFontChangeArrivesAsDataThenItselfAndCentresTheStyledText)
{
    open(QByteArray(kSixKinds));
    select(TextLine);
    font()->fontAlign()->click(1);
    EXPECT_EQ(changes, (QStringList{"Data", "FontAlign"}));
    const QString line = saved()[TextLine + HeaderLines];
    // Drops the five characters of "Data=".
    const QString data = fieldOf(line, QStringLiteral("Data")).mid(5);
    ASSERT_TRUE(data.startsWith(QLatin1String("{\\rtf"))) << line.toStdString();
    const QString html = unrtfHtml(data);
    EXPECT_TRUE(html.contains(QLatin1String("center"), Qt::CaseInsensitive)) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("Hello"))) << html.toStdString();
}

// Selecting an element fills the controls, and that filling must not be taken for an edit.
TEST_F(Changes, ShowingEveryElementWritesNothing)
{
    // A: loaded and saved. B: A loaded, every element selected (and a focus
    // pass through each transform field), saved. A = B.
    open(QByteArray(kSixKinds));
    const QStringList a = saved(QStringLiteral("A"));
    // Copied now because the next save overwrites savedBytes.
    const QByteArray aBytes = savedBytes;
    open(aBytes, QStringLiteral("A2"));
    for (int line : {TextLine, BarcodeLine, RectangleLine, PictureLine, LineLine, CircleLine}) {
        select(line);
        for (QWidget *f : {static_cast<QWidget *>(transform()->posXFld()), static_cast<QWidget *>(transform()->sizHFld())}) {
            // The events are sent directly, so the pass needs neither a shown window nor real
            // keyboard focus.
            QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
            QCoreApplication::sendEvent(f, &in);
            QCoreApplication::sendEvent(f, &out);
        }
    }
    saved(QStringLiteral("B"));
    EXPECT_EQ(QString::fromUtf8(savedBytes).toStdString(), QString::fromUtf8(aBytes).toStdString()) << changes.join(',').toStdString();
    // Six elements with two fields each allow at most twelve reports of an unchanged value. Data
    // may not be among them, as it would rewrite the text.
    EXPECT_TRUE(changes.size() <= 12) << changes.join(',').toStdString();
    EXPECT_FALSE(changes.contains(QStringLiteral("Data"))) << changes.join(',').toStdString();
}

// Both fields edit the barcode's H. Setting one fills the other, and that filling must not come
// back as a change under the other field's name.
TEST_F(Changes, TheHeightFieldsMirrorEachOtherWithoutASecondChange)
{
    open(QByteArray(kSixKinds));
    select(BarcodeLine);
    transform()->sizHFld()->setText(QStringLiteral("22"));
    EXPECT_EQ(changes, QStringList{"Height"});
    EXPECT_EQ(barcode()->BarcodeHeight()->text(), QStringLiteral("22"));
    changes.clear();
    barcode()->BarcodeHeight()->clear();
    QTest::keyClicks(barcode()->BarcodeHeight(), "30");
    QTest::keyClick(barcode()->BarcodeHeight(), Qt::Key_Tab);
    ASSERT_FALSE(changes.isEmpty());
    // Typing may report more than once, so the names are checked and not their number.
    EXPECT_TRUE(changes.count(QStringLiteral("BarcodeHeight")) == changes.size()) << changes.join(',').toStdString();
    EXPECT_EQ(transform()->sizHFld()->text(), QStringLiteral("30"));
    EXPECT_EQ(fieldOf(saved()[BarcodeLine + HeaderLines], QStringLiteral("H")), QStringLiteral("H=30.0"));
}

// Values 0 to 3 are taken as quarter turns and larger ones as degrees: 90 shows as 1 and 270 as 3,
// while 45 is no quarter turn and shows as 0. Loading reports no change.
TEST_F(Changes, RotationsComeBackAsQuarterTurns)
{
    open(QByteArray(kSixKinds));
    select(TextLine);
    const struct {
        int given, shown;
    } turns[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {90, 1}, {180, 2}, {270, 3}, {45, 0}};
    for (const auto &t : turns) {
        shell.LoadRotation(t.given);
        EXPECT_EQ(transform()->ItemRotation(), t.shown) << t.given;
    }
    EXPECT_TRUE(changes.isEmpty());
}

// A change carries a name and a value but no element, so it lands in whichever element is selected
// when it is applied. The pending edit therefore has to be committed before the click moves the
// selection.
TEST_F(Changes, AnEditPendingInAFieldLandsInItsOwnElement)
{
    open(QByteArray(kSixKinds));
    const QStringList before = saved(QStringLiteral("Before"));
    shell.show();
    // The field can take keyboard focus only in an active window.
    QApplication::setActiveWindow(&shell);
    select(RectangleLine);
    kinds::TextField *f = item()->LineSizeSidebar1()->LineSizeFld();
    f->setFocus();
    ASSERT_TRUE(f->hasFocus());
    f->clear();
    // The line size commits one key behind: "3" is still pending.
    QTest::keyClicks(f, "3");
    // A click on the text element: its line must not take "WW=3" over its
    // data, and the rectangle keeps it.
    parselabels::getclickeditem(testutil::editorState(), testutil::editorDocument(), {lengths::Millimetres(15), lengths::Millimetres(8)});
    // The click at 15, 8 mm lies inside the text element, which spans 10 to 50 across and 5 to 13
    // down, and well left of the rectangle at 60.
    parselabels::endDrag(testutil::editorState());
    ASSERT_EQ(parselabels::selectedLine(testutil::editorState(), testutil::editorDocument()), TextLine);
    const QStringList after = saved();
    EXPECT_EQ(fieldOf(after[RectangleLine + HeaderLines], QStringLiteral("WW")), QStringLiteral("WW=3"));
    EXPECT_EQ(after[TextLine + HeaderLines], before[TextLine + HeaderLines]);
}

} // namespace
