#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <csignal>
#include <sys/resource.h>

#include "state/dictionary.h"
#include "dialogtest.h"
#include "support/testutil.h"
#include "uicommon/ChoiceWindow.h"
#include "uicommon/commondialogs.h"
#include "ui/uiservice.h"

namespace {

class ChoiceList : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    QString lists;

    void SetUp() override
    {
        lists = support.file("Personalities/Default/English/DataList");
        QDir().mkpath(lists);
    }
    QString list(int n) const { return QDir(lists).filePath(QStringLiteral("datalist%1").arg(n)); }

    // Opens the editor on list n of the folder as the item page does.
    ChoiceWindow *open(int n, const QString &folder)
    {
        ChoiceWindow *w = ChoiceWindow::instance();
        w->openList(n, folder, QPoint(40, 60), nullptr);
        return w;
    }
    ChoiceWindow *open(int n) { return open(n, lists); }
};

// Makes every write of more than `bytes` bytes fail for the rest of the
// scope, as on a full disk (this works for root too).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(ChoiceList, ShowsTheListFileAsItIs)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"line feeds", "Red\nGreen\n  Blue \n", "Red\nGreen\n  Blue \n"},
        {"carriage return and line feed", "Red\r\nGreen\r\n", "Red\nGreen\n"},
        {"carriage returns", "Red\rGreen", "Red\nGreen"},
        {"UTF-8", "Caf\xc3\xa9\n", QStringLiteral("Caf\u00e9\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::writeFile(list(4), c.bytes));
        ChoiceWindow *w = open(4);
        EXPECT_EQ(w->EditField1()->toPlainText(), c.shown);
        w->PushButton2_Action();
        dialogtest::flush();
        EXPECT_EQ(testutil::readFile(list(4)), c.bytes);
    }
    // No file: an empty text area.
    ChoiceWindow *w = open(9);
    EXPECT_TRUE(w->EditField1()->toPlainText().isEmpty());
    w->PushButton2_Action();
}

TEST_F(ChoiceList, SaveStoresTheTextExactlyAsTyped)
{
    ChoiceWindow *w = open(3);
    w->EditField1()->setPlainText(QStringLiteral("  Laptop\n\nProjector  \nCaf\u00e9"));
    ASSERT_TRUE(dialogtest::clickButton(w, "PushButton1"));
    EXPECT_EQ(ChoiceWindow::openWindow(), nullptr) << "Save closes the editor";
    EXPECT_EQ(testutil::readFile(list(3)), QByteArray("  Laptop\n\nProjector  \nCaf\xc3\xa9"));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST_F(ChoiceList, SavingKeepsTheFilesOwnLineEnds)
{
    ASSERT_TRUE(testutil::writeFile(list(2), "Red\r\nGreen\r\n"));
    ChoiceWindow *w = open(2);
    w->EditField1()->appendPlainText(QStringLiteral("Blue"));
    ASSERT_TRUE(w->PushButton1_Action());
    EXPECT_EQ(testutil::readFile(list(2)), QByteArray("Red\r\nGreen\r\n\r\nBlue"));
}

TEST_F(ChoiceList, ABlankTextDeletesTheListAndMakesNone)
{
    ASSERT_TRUE(testutil::writeFile(list(3), "Laptop\nProjector\n"));
    ChoiceWindow *w = open(3);
    w->EditField1()->setPlainText(QStringLiteral("   \n\n  \t\n"));
    ASSERT_TRUE(dialogtest::clickButton(w, "PushButton1"));
    EXPECT_FALSE(QFileInfo::exists(list(3))) << "datalist3 is deleted";
    dialogtest::flush();

    // Opened again: an empty text area; a blank save creates no file.
    w = open(3);
    EXPECT_TRUE(w->EditField1()->toPlainText().isEmpty());
    w->EditField1()->setPlainText(QStringLiteral("\n \n"));
    ASSERT_TRUE(w->PushButton1_Action());
    EXPECT_FALSE(QFileInfo::exists(list(3)));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST_F(ChoiceList, CancelLeavesTheFileByteForByte)
{
    const QByteArray before("Laptop\r\nProjector \n\n\xc3\xa9");
    ASSERT_TRUE(testutil::writeFile(list(5), before));
    const QDateTime modified = QFileInfo(list(5)).lastModified();
    ChoiceWindow *w = open(5);
    w->EditField1()->setPlainText(QStringLiteral("Something else entirely"));
    ASSERT_TRUE(dialogtest::clickButton(w, "PushButton2"));
    EXPECT_EQ(ChoiceWindow::openWindow(), nullptr);
    EXPECT_EQ(testutil::readFile(list(5)), before);
    EXPECT_EQ(QFileInfo(list(5)).lastModified(), modified);
}

TEST_F(ChoiceList, AFailedWriteIsShownTheWindowStaysAndTheOldFileStaysWhole)
{
    const QByteArray before("Laptop\nProjector\n");
    ASSERT_TRUE(testutil::writeFile(list(3), before));
    ChoiceWindow *w = open(3);
    const QString edited = QStringLiteral("Laptop\nProjector\n") + QString(200, QLatin1Char('x'));
    w->EditField1()->setPlainText(edited);
    bool saved = true;
    {
        FileSizeLimit limit(64);
        saved = w->PushButton1_Action();
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.lastMessage().startsWith(QStringLiteral("Could not save the list \"datalist3\"")))
        << rec.ui.lastMessage();
    EXPECT_EQ(ChoiceWindow::openWindow(), w) << "the editor stays open";
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->EditField1()->toPlainText(), edited) << "the user's edits are kept";
    EXPECT_EQ(testutil::readFile(list(3)), before) << "the old list is whole";
    EXPECT_EQ(QDir(lists).entryList(QDir::Files), QStringList{QStringLiteral("datalist3")}) << "no leftovers";

    // Once the write can go through, Save succeeds from the same window.
    EXPECT_TRUE(w->PushButton1_Action());
    EXPECT_EQ(testutil::readFile(list(3)), edited.toUtf8());
}

TEST_F(ChoiceList, FailuresToDeleteOrCreateAreShownAndKeepTheWindow)
{
    // The list's name is taken by a folder: there is no list to edit, and
    // the editor is not opened over it.
    QDir().mkpath(list(6) + QStringLiteral("/inside"));
    ChoiceWindow *w = open(6);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(rec.ui.lastMessage().startsWith(QStringLiteral("The list \"%1\" could not be read (a folder of that "
                                                               "name is in its place)")
                                                    .arg(QDir::toNativeSeparators(list(6)))))
        << rec.ui.lastMessage();
    ASSERT_TRUE(QDir(list(6)).removeRecursively());

    // A list that cannot be removed (immutable, which holds even for root).
    ASSERT_TRUE(testutil::writeFile(list(6), "Old"));
    ASSERT_EQ(testutil::run(QStringLiteral("chattr"), {QStringLiteral("+i"), list(6)}), 0);
    w = open(6);
    w->EditField1()->setPlainText(QStringLiteral("  "));
    EXPECT_FALSE(w->PushButton1_Action());
    testutil::run(QStringLiteral("chattr"), {QStringLiteral("-i"), list(6)});
    EXPECT_TRUE(rec.ui.lastMessage().startsWith(QStringLiteral("Could not delete the list \"datalist6\"")))
        << rec.ui.lastMessage();
    EXPECT_EQ(ChoiceWindow::openWindow(), w);
    EXPECT_EQ(testutil::readFile(list(6)), QByteArray("Old"));
    w->PushButton2_Action();
    dialogtest::flush();

    // The value-list folder cannot be made: a file stands where a folder
    // of its path should be.
    const QString blocked = support.file("blocked");
    ASSERT_TRUE(testutil::writeFile(blocked, "not a folder"));
    rec.ui.clear();
    w = open(1, blocked + "/English/DataList");
    w->EditField1()->setPlainText(QStringLiteral("Red"));
    EXPECT_FALSE(w->PushButton1_Action());
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.lastMessage().startsWith(QStringLiteral("Could not save the list \"datalist1\"")));
    EXPECT_EQ(ChoiceWindow::openWindow(), w);
    EXPECT_EQ(w->EditField1()->toPlainText(), QStringLiteral("Red"));
    w->PushButton2_Action();
}

} // namespace
