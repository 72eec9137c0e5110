#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include "state/dictionary.h"
#include "dialogtest.h"
#include "uicommon/Choose.h"
#include "uicommon/commondialogs.h"

namespace {
class OperatorChooser : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
    QStringList handed; // what reached the till
    // Opened as the till opens it: the till takes the name chosen.
    Choose *open(const QString &operators)
    {
        init::prefsdictionary.setValue(QStringLiteral("operators"), operators);
        Choose *w = Choose::instance();
        QObject::connect(w, &Choose::operatorChosen, w, [this](const QString &name) { handed << name; });
        w->showWithin(nullptr);
        return w;
    }
    static QStringList entries(const Choose *w)
    {
        QStringList out;
        for (int i = 0; i < w->PopupMenu1()->count(); ++i)
            out << w->PopupMenu1()->itemText(i);
        return out;
    }
};

TEST_F(OperatorChooser, OffersTheOperatorsAndDownThenOkTakesTheNext)
{
    Choose *w = open(QStringLiteral("Ada\rKen"));
    EXPECT_EQ(w->StaticText1()->text(), QStringLiteral("Choose An Operator Below"));
    EXPECT_EQ(entries(w), (QStringList{"Ada", "Ken"}));
    EXPECT_EQ(w->PopupMenu1()->currentText(), QStringLiteral("Ada"));
    dialogtest::key(w->PopupMenu1(), Qt::Key_Down);
    ASSERT_TRUE(dialogtest::clickButton(w, "BevelButton1"));
    EXPECT_EQ(handed, QStringList{QStringLiteral("Ken")});
    EXPECT_EQ(Choose::openWindow(), nullptr);
}

TEST_F(OperatorChooser, ArrowsStopAtTheEndsAndTypingChangesNothing)
{
    Choose *w = open(QStringLiteral("Ada\rKen\rLin"));
    QComboBox *list = w->PopupMenu1();
    const struct {
        int key;
        const char *text;
        int index;
    } steps[] = {
        {Qt::Key_Up, "", 0},   {Qt::Key_Down, "", 1}, {Qt::Key_Down, "", 2}, {Qt::Key_Down, "", 2},
        {Qt::Key_K, "k", 2},   {Qt::Key_A, "a", 2},   {Qt::Key_Up, "", 1},   {Qt::Key_Space, " ", 1},
    };
    for (const auto &s : steps) {
        dialogtest::key(list, s.key, s.text);
        EXPECT_EQ(list->currentIndex(), s.index) << s.key;
    }
    EXPECT_EQ(entries(w), (QStringList{"Ada", "Ken", "Lin"}));
    EXPECT_TRUE(handed.isEmpty());
    w->closeWindow();
}

TEST_F(OperatorChooser, EachWayOutTakesOrLeavesTheName)
{
    struct Case {
        const char *name;
        std::function<void(Choose *)> leave;
        QStringList handed;
    };
    const Case cases[] = {
        {"Return in the list", [](Choose *w) { dialogtest::key(w->PopupMenu1(), Qt::Key_Return, "\r"); }, {"Ada"}},
        {"Enter in the list", [](Choose *w) { dialogtest::key(w->PopupMenu1(), Qt::Key_Enter, "\x03"); }, {"Ada"}},
        {"Return in the window", [](Choose *w) { dialogtest::key(w, Qt::Key_Return, "\r"); }, {"Ada"}},
        {"Escape in the list", [](Choose *w) { dialogtest::key(w->PopupMenu1(), Qt::Key_Escape, "\x1b"); }, {}},
        {"Cancel", [](Choose *w) { dialogtest::clickButton(w, "BevelButton2"); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        handed.clear();
        Choose *w = open(QStringLiteral("Ada\rKen"));
        c.leave(w);
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(Choose::openWindow(), nullptr);
        dialogtest::flush();
    }
}

TEST_F(OperatorChooser, AnEmptyPreferenceGivesAnEmptyListAndAnEmptyName)
{
    Choose *w = open(QString());
    EXPECT_EQ(w->PopupMenu1()->count(), 0);
    w->BevelButton1_Action();
    EXPECT_EQ(handed, QStringList{QString()});
    dialogtest::flush();

    // Empty fields between carriage returns are entries too; line feeds are not separators.
    w = open(QStringLiteral("Ada\r\rKen\nLin"));
    EXPECT_EQ(entries(w), (QStringList{"Ada", "", "Ken\nLin"}));
    w->closeWindow();
}

} // namespace
