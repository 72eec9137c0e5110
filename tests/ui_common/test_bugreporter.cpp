#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <QUrlQuery>

#include "dialogtest.h"
#include "support/testutil.h"
#include "uicommon/BugReporter.h"
#include "uicommon/commondialogs.h"

namespace {

// A stand-in for the desktop's URL opener, first on PATH: it records the
// link it is given. One per test program, because the platform layer
// remembers where it found the opener.
class StubOpener {
public:
    static StubOpener &get()
    {
        static StubOpener s;
        return s;
    }
    QString recorded() const { return QString::fromUtf8(testutil::readFile(out())); }
    bool called() const { return QFileInfo::exists(out()); }
    void reset() { QFile::remove(out()); }
    bool waitForCall(int ms = 5000) const
    {
        return dialogtest::waitFor([this] { return called() && !recorded().isEmpty(); }, ms);
    }

private:
    StubOpener()
    {
        const QString script = dir.filePath("xdg-open");
        testutil::writeFile(script, QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                                        .arg(out())
                                        .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        qputenv("PATH", (dir.path() + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
    }
    QString out() const { return dir.filePath("opened.txt"); }
    QTemporaryDir dir;
};

struct Mail {
    QString scheme, to, subject, body;
};
Mail decode(const QString &link)
{
    const QUrl url(link);
    const QUrlQuery q(url);
    return {url.scheme(), url.path(QUrl::FullyDecoded), q.queryItemValue("subject", QUrl::FullyDecoded),
            q.queryItemValue("body", QUrl::FullyDecoded)};
}

class BugReport : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
    void SetUp() override { StubOpener::get().reset(); }
};

TEST(BugReporterText, EncodeURLKeepsOnlyLettersAndDigits)
{
    const struct {
        QString in, out;
    } cases[] = {
        {"Az09", "Az09"},
        {" ", "%20"},
        {"support@halvexpro.com", "support%40halvexpro%2Ecom"},
        {"\r", "%0D"},
        {"\t", "%09"},
        {QStringLiteral("\u00e9"), "%C3%A9"},
        {"-_~/?&=+%", "%2D%5F%7E%2F%3F%26%3D%2B%25"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BugReporter::encodeURL(c.in), c.out) << c.in.toStdString();
}

TEST(BugReporterText, TypeOfCPUNamesTheKnownCodes)
{
    const struct {
        int code;
        const char *name;
    } cases[] = {{0, "68000"},          {4, "68040"},          {257, "PowerPC 601"},   {262, "PowerPC 603e"},
                 {264, "G3"},           {266, "PowerPC 604ev"}, {268, "G4"},           {258, "unknown"},
                 {5, "unknown"},        {-1, "unknown"}};
    for (const auto &c : cases)
        EXPECT_EQ(BugReporter::typeOfCPU(c.code), QLatin1String(c.name)) << c.code;
}

TEST_F(BugReport, TheWindowAsksAboutTheLastRun)
{
    BugReporter w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Oops! There appears to be a problem"));
    EXPECT_EQ(w.size(), QSize(480, 288));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w.Label1()->text(), QStringLiteral("Halvex Pro appears to have encountered a problem the last time it "
                                                 "was run.\n\nPlease e-mail the developer with details of how and "
                                                 "where this problem occurred, so that it can be fixed in a future "
                                                 "release."));
    EXPECT_EQ(w.ok()->text(), QStringLiteral("Send Bug Report"));
    EXPECT_TRUE(w.ok()->isDefault());
    EXPECT_EQ(w.cancel()->text(), QStringLiteral("Don't Send"));
    EXPECT_FALSE(w.DeveloperEmailAddress()->isVisibleTo(&w));
    EXPECT_FALSE(w.devInfo()->isVisibleTo(&w));
    EXPECT_FALSE(w.okayToSend);
}

TEST_F(BugReport, SendHandsTheReportToTheMailProgram)
{
    BugReporter w;
    w.devInfo()->setText(QStringLiteral("Stack:\nmain.Search_TextChange\n"));
    w.begin(QStringLiteral("NilObjectException"), QStringLiteral("Unknown (caught at app level)"));
    ASSERT_TRUE(w.isVisible());
    w.ok()->click();
    EXPECT_TRUE(w.okayToSend);
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(StubOpener::get().waitForCall()) << "the mail program was not asked";

    const QString link = StubOpener::get().recorded();
    EXPECT_TRUE(link.startsWith(QStringLiteral("mailto:"))) << link.toStdString();
    const Mail m = decode(link);
    EXPECT_EQ(m.scheme, QStringLiteral("mailto"));
    EXPECT_EQ(m.to, QStringLiteral("support@halvexpro.com"));
    EXPECT_EQ(m.subject, QStringLiteral("HX/TG 5.2.1 bug report"));
    EXPECT_TRUE(m.body.startsWith(QStringLiteral("NilObjectExceptionLocation: Unknown (caught at app level)\r\r")))
        << m.body.toStdString();
    EXPECT_TRUE(m.body.contains(QStringLiteral("\rOS version: "))) << m.body.toStdString();
    EXPECT_TRUE(m.body.contains(QStringLiteral("\rCPU type: ")));
    EXPECT_TRUE(m.body.contains(QStringLiteral("\r\rNo user description\r\rCrash log for developer: \r")))
        << m.body.toStdString();
    EXPECT_TRUE(m.body.endsWith(QStringLiteral("Crash log for developer: \rStack:\nmain.Search_TextChange\n")));
    EXPECT_EQ(w.sentLink(), w.mailtoLink());
}

TEST_F(BugReport, TheUsersDescriptionIsSentAsTyped)
{
    const struct {
        QString typed;
        QString part;
    } cases[] = {
        {"  I was printing labels", "\rUser description: \r  I was printing labels\r\r"},
        {"two\nlines", "\rUser description: \rtwo\rlines\r\r"},
        {"   \n  ", "\rNo user description\r\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        BugReporter w;
        w.begin(QStringLiteral("E"), QStringLiteral("L"));
        w.userDescription()->setPlainText(c.typed);
        EXPECT_TRUE(w.body().contains(c.part)) << w.body().toStdString();
        w.cancel_Action();
    }
}

TEST_F(BugReport, DontSendAndEscapeOpenNothing)
{
    for (int how = 0; how < 2; ++how) {
        BugReporter w;
        w.begin(QStringLiteral("E"), QStringLiteral("L"));
        if (how == 0)
            w.cancel()->click();
        else
            dialogtest::key(&w, Qt::Key_Escape, "\x1b");
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.okayToSend);
        EXPECT_TRUE(w.sentLink().isEmpty());
    }
    // A send runs within the press; whatever it queued has run once the
    // posted events are through.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(StubOpener::get().called());
}

TEST_F(BugReport, TheCrashLogIsOfferedAndThenDeleted)
{
    testutil::SupportFolder support;
    const QString log = support.file("crashlog.txt");
    ASSERT_TRUE(testutil::writeFile(log, "OutOfBoundsException in parselabels.printlabel\nStack:\nline 1\nline 2\n"));
    dialogtest::answerLater<BugReporter>(
        [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<BugReporter *>(top); b && b->isVisible())
                    return b;
            return static_cast<BugReporter *>(nullptr);
        },
        [](BugReporter *b) {
            b->userDescription()->setPlainText(QStringLiteral("Printing"));
            b->ok()->click();
        });
    BugReporter::offerCrashLog(log);
    EXPECT_FALSE(QFileInfo::exists(log)) << "the log is deleted after the offer";
    ASSERT_TRUE(StubOpener::get().waitForCall());
    const Mail m = decode(StubOpener::get().recorded());
    EXPECT_TRUE(m.body.startsWith(
        QStringLiteral("OutOfBoundsException in parselabels.printlabelLocation: Unknown (caught at app level)\r\r")));
    EXPECT_TRUE(m.body.contains(QStringLiteral("User description: \rPrinting")));
    EXPECT_TRUE(m.body.endsWith(QStringLiteral("Crash log for developer: \rStack:\nline 1\nline 2\n")))
        << m.body.toStdString();

    // Without a log nothing is shown.
    StubOpener::get().reset();
    BugReporter::offerCrashLog(log);
    EXPECT_FALSE(StubOpener::get().called());
}

} // namespace
