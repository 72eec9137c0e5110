// A print job asks nothing and shows nothing: its pages, what it had to
// say and whether a serial number moved on come back in its outcome.
#include "printfixture.h"

#include "layout/parselabel.h"
#include "layout/printtimerows.h"
#include "layout/recordsource.h"
#include "label/printjob.h"
#include "state/clock.h"

#include <QFile>
#include <algorithm>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include "support/editorlayout.h"

namespace {

namespace pl = parselabels;

class PrintJobTest : public printtest::PrintTest {
protected:
    QString pdfText(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The words of a PDF's first page by the label they stand in (column
    // and row from 1 on the fixture's sheet of 60 x 30 mm labels from
    // 10, 10 mm), in reading order: "2,1" -> "R2 0041 N0005".
    QMap<QString, QString> wordsByLabel(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                              QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0);
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        QMap<QString, QString> labels;
        for (auto m = word.globalMatch(html); m.hasNext();) {
            const auto w = m.next();
            const double xMm = w.captured(1).toDouble() / 72 * 25.4, yMm = w.captured(2).toDouble() / 72 * 25.4;
            const QString at = QStringLiteral("%1,%2").arg(int((xMm - 10) / 60) + 1).arg(int((yMm - 10) / 30) + 1);
            labels[at] += (labels[at].isEmpty() ? QString() : QStringLiteral(" ")) + w.captured(3);
        }
        return labels;
    }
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
    const label::JobOutcome outcome = printrun::printJob(testutil::editorLayout(), job);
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

    // Bad data is the outcome's fault, told by nobody; neither a PDF nor an
    // export of it writes a file.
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
        const label::JobOutcome failed = printrun::printJob(testutil::editorLayout(), bad);
        EXPECT_EQ(failed.faults, QStringList{c.fault}) << c.source.toStdString();
        EXPECT_FALSE(failed.serialMovedOn);
        EXPECT_FALSE(QFileInfo::exists(bad.target.path));
        EXPECT_EQ(pl::indraw(), 0);
    }
    // A PDF that cannot be written is the job's one fault, once: the job
    // opens with the first page, where the run stops.
    open(path);
    label::PrintJob nowhere = job;
    nowhere.target.path = support.file(QStringLiteral("no such folder/job.pdf"));
    const label::JobOutcome unopened = printrun::printJob(testutil::editorLayout(), nowhere);
    EXPECT_EQ(unopened.faults,
              QStringList{QStringLiteral("The output \"%1\" cannot be opened").arg(nowhere.target.path)});
    EXPECT_FALSE(QFileInfo::exists(nowhere.target.path));
    EXPECT_EQ(pl::indraw(), 0);
    // One that a full device cuts short is no PDF saved.
    label::PrintJob full = job;
    full.target.path = QStringLiteral("/dev/full");
    EXPECT_EQ(printrun::printJob(testutil::editorLayout(), full).faults,
              QStringList{QStringLiteral("The file \"/dev/full\" could not be written whole (is the disk full?)")});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    EXPECT_FALSE(rec.ui.progressOpen);
}

// A serial range runs from the job's first number to its last; a job that
// gives neither runs over the layout's own first two print-time values.
TEST_F(PrintJobTest, ASerialRangeEndsAtTheJobsLastNumber)
{
    open(layout(QStringLiteral("Range"), QString(), QStringLiteral("*"), {QStringLiteral("%*i%")}, 1, 8));
    testutil::editorDocument().printFields.customFldLst = {{QStringLiteral("First"), QStringLiteral("1")},
                                                {QStringLiteral("Last"), QStringLiteral("2")}};
    const struct {
        const char *start, *end;
        QByteArray written;
    } cases[] = {{"3", "5", "000003\r000004\r000005\r"},
                 {"", "", "000001\r000002\r"},
                 {"7", "", "000007\r"},
                 {"", "3", "000001\r000002\r000003\r"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.end);
        label::PrintJob job;
        job.serialStart = QString::fromLatin1(c.start);
        job.serialEnd = QString::fromLatin1(c.end);
        job.target.kind = label::PrintTarget::Kind::CommaExport;
        job.target.path = support.file(QStringLiteral("range.csv"));
        QFile::remove(job.target.path);
        const label::JobOutcome outcome = printrun::printJob(testutil::editorLayout(), job);
        EXPECT_TRUE(outcome.faults.isEmpty()) << outcome.faults.join('\n').toStdString();
        EXPECT_EQ(testutil::readFile(job.target.path), c.written);
    }
    // The layout's own numbers are as they were: the job read its own.
    EXPECT_EQ(testutil::editorDocument().printFields.customFldLst.value(1).value(1), QStringLiteral("2"));
}

// The job alone says which records, how many of each, where the first
// label goes and where a serial range starts: the page's entries, the
// record choice left behind and the layout's own first print-time value
// all say otherwise, and none of it is printed.
TEST_F(PrintJobTest, AJobPrintsItsOwnRecordsCopiesStartAndSerialStart)
{
    init::prefsdictionary.setValue(QStringLiteral("serialdigits"), QStringLiteral("4"));
    const QString data = csv(QStringLiteral("rows.csv"), "R0\r\nR1\r\nR2\r\nR3\r\nR4\r\n");
    // A serial range ("*") over the file's records, and a serial number
    // written in the layout that moves on with every label.
    const QString path = layout(QStringLiteral("Numbered"), data, QStringLiteral("*"),
                                {QStringLiteral("~CSV Column Item 1~"), QStringLiteral("%*i%"),
                                 QStringLiteral("§N.5..99.1.4§")},
                                3, 2);
    open(path);
    // What the shared places hold: the page's copies and start entries, the
    // layout's first number and end.
    pl::RecordSource page(0);
    page.set(QStringLiteral("copies"), QStringLiteral("5"));
    page.set(QStringLiteral("entry0"), QStringLiteral("3"));
    page.set(QStringLiteral("entry1"), QStringLiteral("2"));
    const QScopedValueRollback<const pl::RecordSource *> handed(testutil::editorLayout().run.record, &page);
    testutil::editorDocument().printFields.customFldLst = {{QStringLiteral("First"), QStringLiteral("7")},
                                                {QStringLiteral("Last"), QStringLiteral("9999")}};
    page.set(QStringLiteral("batch"), QStringLiteral("R9,3\r"));

    label::PrintJob job;
    job.selection = {2, 3};
    job.copies = 2;
    job.startAcross = 2;
    job.startDown = 1;
    job.serialStart = QStringLiteral("0041");
    job.target.kind = label::PrintTarget::Kind::PdfFile;
    job.target.path = support.file(QStringLiteral("job.pdf"));
    const label::JobOutcome outcome = printrun::printJob(testutil::editorLayout(), job);
    EXPECT_TRUE(outcome.faults.isEmpty()) << outcome.faults.join('\n').toStdString();
    EXPECT_EQ(outcome.pages, 1);
    EXPECT_TRUE(outcome.serialMovedOn);
    // Down each column from the second: each chosen record twice, the range
    // and the written serial moving on with the record (a copy carries its
    // label's number, as Preview shows it).
    const QMap<QString, QString> expected{{QStringLiteral("2,1"), QStringLiteral("R2 0041 N0005")},
                                          {QStringLiteral("2,2"), QStringLiteral("R2 0041 N0005")},
                                          {QStringLiteral("3,1"), QStringLiteral("R3 0042 N0006")},
                                          {QStringLiteral("3,2"), QStringLiteral("R3 0042 N0006")}};
    const QMap<QString, QString> printed = wordsByLabel(job.target.path);
    auto shown = [](const QMap<QString, QString> &labels) {
        QStringList lines;
        for (auto it = labels.begin(); it != labels.end(); ++it)
            lines << it.key() + QStringLiteral(": ") + it.value();
        return lines.join(QLatin1Char('\n')).toStdString();
    };
    EXPECT_EQ(shown(printed), shown(expected)) << pdfText(job.target.path).toStdString();
    EXPECT_TRUE(QString::fromUtf8(testutil::readFile(path)).contains(QStringLiteral("N.7..99.1.4")))
        << testutil::readFile(path).toStdString();
    // The shared answers are as they were: the job read none of them.
    EXPECT_EQ(testutil::editorDocument().printFields.customFldLst.value(0).value(1), QStringLiteral("7"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A quantity list prints one pass a line on pages of its own: the line's
// record in the first print-time value and the line's copies of every
// label, or the job's own copies for a line that gives none; the record
// picker's batch waiting on the page is not the job's.
TEST_F(PrintJobTest, AQuantityListPrintsEachLineWithItsCopies)
{
    const QString data = csv(QStringLiteral("rows.csv"), "R0\r\nR1\r\n");
    open(layout(QStringLiteral("Quantities"), data, QString(), {QStringLiteral("~CSV Column Item 1~"), QStringLiteral("{f2}")}, 1, 4));
    testutil::editorDocument().printFields.customFldLst = {{QStringLiteral("Key"), QStringLiteral("K0")}};
    pl::RecordSource page(0);
    page.set(QStringLiteral("batch"), QStringLiteral("Z9,5\r"));
    const QScopedValueRollback<const pl::RecordSource *> handed(testutil::editorLayout().run.record, &page);
    label::PrintJob job;
    job.copies = 3;
    job.quantities = {{QStringLiteral("K1"), 0}, {QStringLiteral("K2"), 2}};
    job.target.kind = label::PrintTarget::Kind::PdfFile;
    job.target.path = support.file(QStringLiteral("quantities.pdf"));
    const label::JobOutcome outcome = printrun::printJob(testutil::editorLayout(), job);
    EXPECT_TRUE(outcome.faults.isEmpty()) << outcome.faults.join('\n').toStdString();
    const QString text = pdfText(job.target.path);
    // Each label's record over its key.
    QStringList labels;
    static const QRegularExpression label(QStringLiteral("(R[0-9])\\s+(K[0-9])"));
    for (auto m = label.globalMatch(text); m.hasNext();) {
        const auto l = m.next();
        labels << l.captured(1) + QLatin1Char(' ') + l.captured(2);
    }
    EXPECT_EQ(labels.join(QLatin1Char('|')).toStdString(),
              "R0 K1|R0 K1|R0 K1|R1 K1|R1 K1|R1 K1|R0 K2|R0 K2|R1 K2|R1 K2");
    // The second line starts on a page of its own.
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    const int firstK2 = int(std::find_if(pages.begin(), pages.end(), [](const QString &p) {
                                return p.contains(QLatin1String("K2"));
                            }) - pages.begin());
    ASSERT_LT(firstK2, pages.size());
    EXPECT_FALSE(pages[firstK2].contains(QLatin1String("K1"))) << text.toStdString();
}

// An element line a label cannot be drawn from ends that label's walk; the
// job goes on with the next and tells it once in its outcome, not in a box
// a label, whatever the target (the line's own fault follows in the list
// of fields not filled in).
TEST_F(PrintJobTest, AnElementFaultIsToldOnceInTheOutcomeNotInABoxALabel)
{
    const QString data = csv(QStringLiteral("rows.csv"), "Alpha\r\nBravo\r\nCharlie\r\n");
    const QString path = layout(QStringLiteral("Short"), data, QString(), {QStringLiteral("~CSV Column Item 1~")});
    QByteArray text = testutil::readFile(path);
    text.replace("<Footer=0>", "<Rectangle|X=0|Y=0|W=20|H=10|WW=1|\r<Footer=0>");
    ASSERT_TRUE(testutil::writeFile(path, text));
    for (const auto kind : {label::PrintTarget::Kind::PdfFile, label::PrintTarget::Kind::PngFiles}) {
        const bool pdf = kind == label::PrintTarget::Kind::PdfFile;
        SCOPED_TRACE(pdf ? "PDF" : "PNG");
        open(path);
        rec.ui.clear();
        label::PrintJob job;
        job.target.kind = kind;
        job.target.path = support.file(pdf ? QStringLiteral("short.pdf") : QStringLiteral("short.png"));
        const label::JobOutcome outcome = printrun::printJob(testutil::editorLayout(), job);
        ASSERT_EQ(outcome.faults.size(), 2) << outcome.faults.join('\n').toStdString();
        EXPECT_EQ(outcome.faults.count(QStringLiteral("Exception in parselabel")), 1);
        EXPECT_EQ(outcome.faults.at(0), QStringLiteral("Exception in parselabel"));
        EXPECT_TRUE(outcome.faults.at(1).contains(QStringLiteral("a rectangle line needs 8 fields"))) << outcome.faults.at(1).toStdString();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(outcome.pages, 3);
        if (pdf) {
            const QString printed = pdfText(job.target.path);
            for (const char *name : {"Alpha", "Bravo", "Charlie"})
                EXPECT_TRUE(printed.contains(QLatin1String(name))) << name << "\n" << printed.toStdString();
        }
    }
}

// A job's date print-time field answered with no date is the job's one
// fault, the words a front's box would say; no box, and no file of any
// target is written. The tools' print says the same as its answer and
// fails.
TEST_F(PrintJobTest, ADateFieldAnsweredWithNoDateIsTheJobsFaultAndWritesNothing)
{
    const QString path = support.file(QStringLiteral("Due"));
    ASSERT_TRUE(testutil::writeFile(path, "<Label|T=10|L=10|A=1|D=1|W=60|H=30|||PW=210|PH=297|Due^^^next week|>\r"
                                          "<Title=Due>\r<Header=0>\r</Header>\r<Text|X=2|Y=2|W=56|H=6|"
                                          "Data=Due %df2%|Font=Arial|Size=10|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r"));
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QString example = QLocale().toString(QDate(label::now().date().year(), 12, 31), format);
    for (const auto kind : {label::PrintTarget::Kind::PdfFile, label::PrintTarget::Kind::PngFiles,
                            label::PrintTarget::Kind::CommaExport}) {
        SCOPED_TRACE(int(kind));
        open(path);
        // Its header read and its answers listed, as a report's print
        // reads them when it opens its layout.
        pl::parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, testutil::editorDocument().headerLine());
        pl::fillPrintTimeFields(testutil::editorDocument());
        rec.ui.clear();
        label::PrintJob job;
        job.target.kind = kind;
        job.target.path = support.file(kind == label::PrintTarget::Kind::PdfFile   ? QStringLiteral("due.pdf")
                                       : kind == label::PrintTarget::Kind::PngFiles ? QStringLiteral("due.png")
                                                                                    : QStringLiteral("due.csv"));
        const label::JobOutcome outcome = printrun::printJob(testutil::editorLayout(), job);
        EXPECT_EQ(outcome.faults, QStringList{"\"Due\" takes a date, such as " + example + ". \"next week\" is not a date."});
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(job.target.path)) << "written for no date";
        EXPECT_EQ(outcome.pages, 0);
    }
    const QString pdf = support.file(QStringLiteral("tool.pdf"));
    QString error;
    EXPECT_FALSE(printrun::printCurrentLayout(testutil::editorLayout(), pdf, QString(), 0, &error));
    EXPECT_EQ(error, "\"Due\" takes a date, such as " + example + ". \"next week\" is not a date.");
    EXPECT_FALSE(QFileInfo::exists(pdf)) << "written for no date";
}

} // namespace
