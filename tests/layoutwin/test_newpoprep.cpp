// The report column chooser: its tables build cleanly; width rows stack 40
// apart with the scroll range following them; moving a slider rebalances
// the others to a total of 100 (also when one meets a limit); a typed width
// changes only its own row; the moves without a selection are refused.
#include "layoutwin/newpoprep.h"
#include "support/testutil.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <QSlider>
#include <gtest/gtest.h>

TEST(ReportColumnChooser, WidthRowsAndTheirBalance)
{
    ui::ScopedRecordingUi rec;
    newPopRep w;
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues().join('\n').toStdString();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Create Popular Report"));

    // Without a selection the moves only answer.
    Q_EMIT w.findChild<ButtonBox *>(QStringLiteral("addToRepBtn"))->Action();
    Q_EMIT w.findChild<ButtonBox *>(QStringLiteral("remFromRepBtn"))->Action();
    EXPECT_EQ(rec.ui.messages(), QStringList({QStringLiteral("Please select a field name from the list to add."),
                                              QStringLiteral("Please select a field name from the list to remove.")}));

    for (const char *name : {"Code", "Name", "Serial"}) {
        w.repLst()->AddRow(QString::fromLatin1(name));
        w.addColWid(QString::fromLatin1(name));
    }
    ASSERT_EQ(w.widthContainers().size(), 3);
    EXPECT_EQ(w.widthContainers()[2]->y(), 80);
    EXPECT_EQ(w.colWidScroll()->maximum(), 80);
    EXPECT_TRUE(w.widthContainers()[0]->buildIssues().isEmpty());

    // 90, 5, 5, then the second moved to 50 by the user: 50, 50, 0.
    w.widthContainers()[0]->widSlider()->setValue(90); // 90, 5, 5
    EXPECT_EQ(w.widths(), QList<int>({90, 5, 5}));
    w.widthContainers()[1]->widSlider()->setValue(50);
    EXPECT_EQ(w.widths(), QList<int>({50, 50, 0}));
    EXPECT_EQ(w.testLbl()->text(), QStringLiteral("1: 50"));
    EXPECT_EQ(w.widthContainers()[2]->widLbl()->text(), QStringLiteral("0"));

    // A typed width changes only its own row.
    w.widthContainers()[2]->widLbl()->setText(QStringLiteral("250"));
    w.widthContainers()[2]->widLbl_Enter();
    EXPECT_EQ(w.widths(), QList<int>({50, 50, 100}));

    // The strip scrolls its rows; removing a field makes the rows anew.
    w.colWidScroll()->setValue(40);
    EXPECT_EQ(w.widthContainers()[1]->y(), 0);
    w.repLst()->setListIndex(0);
    Q_EMIT w.findChild<ButtonBox *>(QStringLiteral("remFromRepBtn"))->Action();
    ASSERT_EQ(w.widthContainers().size(), 2);
    EXPECT_EQ(w.colWidScroll()->maximum(), 40);
    EXPECT_EQ(w.colWidScroll()->value(), 0);
    EXPECT_EQ(w.widthContainers()[0]->titleLbl()->text(), QStringLiteral("Name"));
    EXPECT_EQ(w.availLst()->Cell(w.availLst()->ListCount() - 1, 0), QStringLiteral("Code"));
}
