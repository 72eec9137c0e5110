#include <gtest/gtest.h>

#include "ui/uiservice.h"

TEST(UiService, RecordsMessagesAndAnswersFromTheScript)
{
    ui::ScopedRecordingUi rec;
    ui::msgbox(QStringLiteral("Error adding record"));
    rec.ui.answers = {ui::Answer::No, ui::Answer::Cancel};
    EXPECT_FALSE(ui::askYesNo(QStringLiteral("Delete?")));
    // Cancel on a question without a Cancel button reads as No.
    EXPECT_EQ(ui::service().question(QStringLiteral("Again?"), {}, false), ui::Answer::No);
    EXPECT_TRUE(ui::askYesNo(QStringLiteral("Default?")));
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Error adding record")});
    EXPECT_EQ(rec.ui.questions().size(), 3);

    ui::service().progressShow(QStringLiteral("Initialising"));
    ui::service().progressSetCaption(QStringLiteral("Exporting 50"));
    EXPECT_TRUE(ui::service().progressVisible());
    ui::service().progressClose();
    EXPECT_FALSE(ui::service().progressVisible());
    EXPECT_EQ(rec.ui.progressCaption, QStringLiteral("Exporting 50"));
}
