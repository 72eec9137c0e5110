#include <gtest/gtest.h>

#include "ui/uiservice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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

// The window a box stands over may close and delete itself while the box
// waits (the splash does, on its timer): the box goes with it, unanswered,
// and the program goes on.
TEST(UiService, ABoxWhoseWindowDeletesItselfGoesWithIt)
{
    for (bool asking : {false, true}) {
        SCOPED_TRACE(asking ? "question" : "message");
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QApplication::setActiveWindow(window);
        QPointer<QWidget> alive(window);
        // Once the box is up, its window closes.
        QTimer::singleShot(200, window, [window] { window->close(); });
        // Should the box not stand over it, the box is closed instead.
        QObject fallback;
        QTimer::singleShot(5000, &fallback, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        QElapsedTimer clock;
        clock.start();
        if (asking)
            EXPECT_EQ(ui::programwindows()->question(QStringLiteral("Go on?"), {}, true, window), ui::Answer::Cancel);
        else
            ui::defaultQtUi().message(QStringLiteral("The file cannot be found."), {});
        EXPECT_LT(clock.elapsed(), 10000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
}
