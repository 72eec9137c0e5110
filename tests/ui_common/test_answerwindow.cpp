// The login prompt asked through the UI service, as the start-up password
// asks it: at the main window's top edge, the heading over the password row
// (the user-name row hidden unless asked for), OK handing the entries back,
// Cancel and Escape not.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "dialogtest.h"
#include "uicommon/AnswerWindow.h"
#include "ui/uiservice.h"

namespace {
class Answer : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
    void TearDown() override { commondialogs::uninstall(); }
};

TEST_F(Answer, TheStartupPasswordIsAskedOverTheMainWindowAndOnlyOkAnswers)
{
    QWidget main;
    main.setGeometry(100, 80, 900, 600);
    main.show();
    dialogtest::MainWindowAt host(&main);
    commondialogs::install();

    struct Case {
        const char *name;
        std::function<void(AnswerWindow *)> leave;
        int result;
    };
    const Case cases[] = {
        {"Return in the password",
         [](AnswerWindow *w) {
             w->password()->setText(QStringLiteral("s3cret"));
             dialogtest::key(w->password(), Qt::Key_Return, QStringLiteral("\r"));
         },
         1},
        {"OK with nothing typed", [](AnswerWindow *w) { dialogtest::clickButton(w, "PushButton1"); }, 1},
        {"Escape, then Cancel",
         [](AnswerWindow *w) {
             w->password()->setText(QStringLiteral("typed"));
             dialogtest::key(w->password(), Qt::Key_Escape);
             EXPECT_TRUE(w->isVisible()) << "Escape leaves the window up";
             dialogtest::clickButton(w, "PushButton2");
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList texts;
        bool userRow = true;
        QPoint at;
        dialogtest::answerLater<AnswerWindow>([] { return AnswerWindow::openWindow(); },
                                              [&](AnswerWindow *w) {
                                                  texts = QStringList{w->ask1(0)->text(), w->ask1(2)->text()};
                                                  userRow = w->Canvas1()->isVisible();
                                                  at = w->pos();
                                                  c.leave(w);
                                              });
        QString user = QStringLiteral("before"), password = QStringLiteral("before");
        const int result = ui::service().login(QStringLiteral("Type in your Password.\nTo login."),
                                               QStringLiteral("PassWord"), QString(), user, password);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(texts, (QStringList{"Type in your Password.\nTo login.", "Password"}));
        EXPECT_FALSE(userRow);
        EXPECT_EQ(at.y(), main.frameGeometry().top());
        EXPECT_EQ(at.x(), main.frameGeometry().left() + (main.frameGeometry().width() - 421) / 2);
        EXPECT_EQ(password, c.result == 1 ? QString(c.name[0] == 'R' ? "s3cret" : "") : QStringLiteral("before"));
        dialogtest::flush();
    }

    // With a user caption the user row shows; Return there moves on.
    QString user, password;
    dialogtest::answerLater<AnswerWindow>([] { return AnswerWindow::openWindow(); }, [](AnswerWindow *w) {
        EXPECT_TRUE(w->Canvas1()->isVisible());
        EXPECT_EQ(w->ask1(2)->text(), QStringLiteral("Server password"));
        w->user()->setText(QStringLiteral("ann"));
        w->user()->setFocus();
        dialogtest::key(w->user(), Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(w->focusWidget(), w->password());
        w->password()->setText(QStringLiteral("pw"));
        dialogtest::clickButton(w, "PushButton1");
    });
    EXPECT_EQ(ui::service().login(QStringLiteral("Log in"), QStringLiteral("User name"), QStringLiteral("Server password"),
                                  user, password),
              1);
    EXPECT_EQ(user, QStringLiteral("ann"));
    EXPECT_EQ(password, QStringLiteral("pw"));
    dialogtest::flush();
}

} // namespace
