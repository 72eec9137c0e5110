// A print job asks nothing and shows nothing: its pages, what it had to
// say and whether a serial number moved on come back in its outcome.
#include "printfixture.h"

#include "layout/parselabel.h"
#include "label/printjob.h"

#include <QFile>
#include <QProcess>

namespace {

namespace pl = parselabels;

// Any question the job would ask fails the test.
class NoQuestions final : public printrun::Dialogs {
public:
    QString exportFile(int) override
    {
        ADD_FAILURE() << "a print job asked for an export file";
        return {};
    }
    bool printDialog(QPrinter &) override
    {
        ADD_FAILURE() << "a print job opened the print dialog";
        return false;
    }
    bool pageSetup(QPrinter &) override
    {
        ADD_FAILURE() << "a print job opened the page set-up";
        return false;
    }
};

class PrintJobTest : public printtest::PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        printrun::setDialogs(&none);
    }
    QString pdfText(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    NoQuestions none;
};

TEST_F(PrintJobTest, AJobReturnsItsPagesFaultsAndSerialWithoutABox)
{
    const QString data = csv(QStringLiteral("rows.csv"), "Alpha\r\nBravo\r\nCharlie\r\n");
    const QString path = layout(QStringLiteral("Counted"), data, QString(),
                                {QStringLiteral("~CSV Column Item 1~"), QStringLiteral("§N.5..99.1.4§")});
    open(path);
    label::PrintJob job;
    job.target.kind = label::PrintTarget::Kind::PdfFile;
    job.target.path = support.file(QStringLiteral("job.pdf"));
    const label::JobOutcome outcome = printrun::printJob(job);
    EXPECT_TRUE(outcome.faults.isEmpty()) << outcome.faults.join('\n').toStdString();
    EXPECT_EQ(outcome.pages, 3);
    EXPECT_TRUE(outcome.serialMovedOn);
    const QString text = pdfText(job.target.path);
    for (const char *name : {"Alpha", "Bravo", "Charlie", "N0005", "N0006", "N0007"})
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name << "\n" << text.toStdString();
    // The serial moved on is in the layout file for the next job.
    EXPECT_TRUE(QString::fromUtf8(testutil::readFile(path)).contains(QStringLiteral("N.8..99.1.4")))
        << testutil::readFile(path).toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();

    // Bad data is the outcome's fault, told by nobody; an export of it
    // writes no file.
    const QString missing = support.file(QStringLiteral("missing.csv"));
    const QString txt = csv(QStringLiteral("rows.txt"), "a,b\r\n");
    const struct {
        label::PrintTarget::Kind kind;
        QString source;
        QString fault;
    } cases[] = {
        {label::PrintTarget::Kind::PdfFile, missing,
         QStringLiteral("The data file \"missing.csv\" cannot be found; nothing was printed.")},
        {label::PrintTarget::Kind::CommaExport, missing,
         QStringLiteral("The data file \"missing.csv\" cannot be found; nothing was printed.")},
        {label::PrintTarget::Kind::TabExport, txt,
         QStringLiteral("The data file \"rows.txt\" is not a .csv file; nothing was printed.")},
    };
    for (const auto &c : cases) {
        open(layout(QStringLiteral("Bad"), c.source, QString(), {QStringLiteral("~CSV Column Item 1~")}));
        label::PrintJob bad;
        bad.target.kind = c.kind;
        bad.target.path = support.file(c.kind == label::PrintTarget::Kind::PdfFile ? QStringLiteral("bad.pdf")
                                                                                  : QStringLiteral("bad.csv"));
        const label::JobOutcome failed = printrun::printJob(bad);
        EXPECT_EQ(failed.faults, QStringList{c.fault}) << c.source.toStdString();
        EXPECT_FALSE(failed.serialMovedOn);
        if (c.kind != label::PrintTarget::Kind::PdfFile)
            EXPECT_FALSE(QFileInfo::exists(bad.target.path));
        EXPECT_EQ(pl::editor().indraw, 0);
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    EXPECT_FALSE(rec.ui.progressOpen);
}

} // namespace
