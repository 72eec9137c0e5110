/*
 * Tests the export field chooser: reading column headings out of a label layout, listing them as
 * ticked rows in the Options window and handing the ticks back through
 * parselabels::exportChoices(). setLoadType(0, layout) fills the rows and sets the shared column
 * flags to true. The boxes reach the shared choices only through OK; Cancel and the close box
 * leave them alone and set Cancelled. The choices outlive a window, so the fixture resets them
 * before and after a test.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>

#include "dialogtest.h"
#include "uicommon/Options.h"
#include "uicommon/commondialogs.h"
#include "uicommon/printchoices.h"

namespace {
// Lines of a layout end in a bare \r. The first entry after "Headings=" is the title, here "Stock
// List", and the three after it are the fields.
const QString kLayout = QStringLiteral(
    "<Label|T=10|L=10|A=1|D=1|W=200|H=100|select * from items|items|PW=595|PH=842||||>\r<Title=Stock>\r<Header>\r"
    "<Headings=Stock List|Item Id|Description|Location|>\r</Header>\r");

class ExportChooser : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
    void SetUp() override
    {
        parselabels::exportChoices().exportHeadings = true;
        parselabels::exportChoices().exportColumns.clear();
    }
    void TearDown() override
    {
        parselabels::exportChoices().exportColumns.clear();
        parselabels::exportChoices().exportHeadings = true;
    }
};

TEST(LayoutHeadings, TheTitleIsSkippedAndEmptyHeadingsDropped)
{
    // Only entries of length zero are dropped. In the last case the gap between A and B goes,
    // while the single blank and the blank before C are kept as typed.
    const struct {
        const char *name;
        QString text;
        QStringList headings;
    } cases[] = {
        {"three headings", kLayout, {"Item Id", "Description", "Location"}},
        {"wizard layout", "<Header>\r<Headings=||||||||||>\r</Header>", {}},
        {"no headings element", "<Label|T=1>\r<Header>\r</Header>", {}},
        {"gaps", "<Headings=Report|A||B| | C|>", {"A", "B", " ", " C"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commondialogs::headingsOfLayout(c.text), c.headings);
    }
}

TEST_F(ExportChooser, ListsTheHeadingsTickedAndOkHandsBackTheUnticked)
{
    Options w;
    w.setLoadType(0, kLayout);
    w.showWithin(nullptr);
    EXPECT_EQ(w.mainLbl()->text(), QStringLiteral("Select Fields to export."));
    QTableWidget *list = w.optsLst();
    // An assertion that stops the test, because item() returns null for a row that does not exist
    // and the loop below uses its result.
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("Export"));
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QStringLiteral("Field Name"));
    EXPECT_EQ(list->columnWidth(0), 50);
    QStringList names;
    for (int r = 0; r < 3; ++r) {
        names << list->item(r, 1)->text();
        EXPECT_EQ(list->item(r, 0)->checkState(), Qt::Checked);
    }
    EXPECT_EQ(names, (QStringList{"Item Id", "Description", "Location"}));
    // The flags are already there before OK, one for each row in row order.
    EXPECT_EQ(parselabels::exportChoices().exportColumns, (QList<bool>{true, true, true}));
    EXPECT_TRUE(w.headingsChk()->isChecked());

    list->item(1, 0)->setCheckState(Qt::Unchecked);
    w.headingsChk()->setChecked(false);
    ASSERT_TRUE(dialogtest::clickButton(&w, "OKBtn"));
    EXPECT_FALSE(w.Cancelled);
    EXPECT_FALSE(w.isVisible());
    // The flag of the unticked row turns false but keeps its place, so positions still match the
    // headings of the layout.
    EXPECT_EQ(parselabels::exportChoices().exportColumns, (QList<bool>{true, false, true}));
    EXPECT_FALSE(parselabels::exportChoices().exportHeadings);

    // The next export starts with every box ticked again.
    Options again;
    // The last window left a false flag for Description and exportHeadings off; loading must carry
    // over neither.
    again.setLoadType(0, kLayout);
    EXPECT_TRUE(again.headingsChk()->isChecked());
    EXPECT_EQ(parselabels::exportChoices().exportColumns, (QList<bool>{true, true, true}));
}

TEST_F(ExportChooser, CancelAndTheCloseBoxTellTheExportNotToRun)
{
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how == 0 ? "Cancel" : "close box");
        // Set again in each pass, so that the check at the end does not depend on the pass before.
        parselabels::exportChoices().exportHeadings = true;
        Options w;
        w.setLoadType(0, kLayout);
        w.showWithin(nullptr);
        w.optsLst()->item(0, 0)->setCheckState(Qt::Unchecked);
        w.headingsChk()->setChecked(false);
        if (how == 0)
            ASSERT_TRUE(dialogtest::clickButton(&w, "CancelBtn"));
        else
            w.close();
        EXPECT_TRUE(w.Cancelled);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(parselabels::exportChoices().exportColumns, (QList<bool>{true, true, true}));
        EXPECT_TRUE(parselabels::exportChoices().exportHeadings);
    }
}

TEST_F(ExportChooser, AnotherLoadTypeShowsNothingAndOkChangesNothing)
{
    // Values that differ from the defaults, so a reset by setLoadType or a write by OK would show.
    parselabels::exportChoices().exportColumns = {false, true};
    parselabels::exportChoices().exportHeadings = false;
    Options w;
    w.setLoadType(3);
    EXPECT_EQ(w.optsLst()->rowCount(), 0);
    EXPECT_EQ(w.mainLbl()->text(), QStringLiteral("Untitled"));
    w.OKBtn_Action();
    EXPECT_EQ(parselabels::exportChoices().exportColumns, (QList<bool>{false, true}));
    EXPECT_FALSE(parselabels::exportChoices().exportHeadings);
}

TEST_F(ExportChooser, RowsAlternateAndASelectedRowKeepsItsColour)
{
    Options w;
    w.setLoadType(0, kLayout);
    w.show();
    w.optsLst()->selectRow(0);
    // The sample points are 30 apart, one in each row, and x 400 is well clear of the 50 wide
    // column of boxes. Row 0 is selected but must have the same colour as row 2, so no highlight
    // is painted over it.
    const QImage img = w.optsLst()->viewport()->grab().toImage();
    EXPECT_EQ(uitest::rgb(img, 400, 15), QColor(245, 244, 245)) << "row 0, selected";
    EXPECT_EQ(uitest::rgb(img, 400, 45), QColor(255, 255, 255)) << "row 1";
    EXPECT_EQ(uitest::rgb(img, 400, 75), QColor(245, 244, 245)) << "row 2";
    w.closeWindow();
}

} // namespace
