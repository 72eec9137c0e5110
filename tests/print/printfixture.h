#pragma once
// A support folder, the recording UI, the engine at its start values and
// layouts written as files and opened as the program opens them.
#include "state/dictionary.h"
#include "state/enginestate.h"
#include "support/enginewindows.h"
#include "layout/loader.h"
#include "print/printrun.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QPrinter>

#include <gtest/gtest.h>
#include "support/editorlayout.h"

namespace printtest {

// Dialogs that answer as a user would: a file for an export, the print
// dialog accepted or cancelled. The tests hand them to the runs they start.
class Answers final : public printrun::Dialogs {
public:
    QString file;
    bool print = true;
    int printDialogs = 0;
    QString exportFile(int) override { return file; }
    bool printDialog(QPrinter &) override
    {
        ++printDialogs;
        return print;
    }
};

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The support folder's templates folder, which the engine finds.
        QDir().mkpath(support.file(QStringLiteral("LabelTemplates")));
        for (const char *k : {"itemprefix", "itemsuffix", "userprefix", "usersuffix", "labelprefix", "labelsuffix"})
            init::prefsdictionary.setValue(QString::fromLatin1(k), QString());
        init::prefsdictionary.setValue(QStringLiteral("serialdigits"), QStringLiteral("6"));
        init::prefsdictionary.setValue(QStringLiteral("labdigits"), QStringLiteral("10"));
        init::prefsdictionary.setValue(QStringLiteral("labserialstart"), QStringLiteral("0001"));
    }

    // A layout of one text element per data text, on a sheet of across ×
    // down labels of 60 × 30 mm from (10, 10) mm on A4, in the sections the
    // program's own layouts have.
    QString layout(const QString &name, const QString &source, const QString &query, const QStringList &dataTexts,
                   int across = 1, int down = 1)
    {
        QStringList lines;
        lines << QStringLiteral("<Label|T=10|L=10|A=%1|D=%2|W=60|H=30|%3|%4|PW=210|PH=297|False|>")
                     .arg(across)
                     .arg(down)
                     .arg(query, source);
        lines << QStringLiteral("<Vers=0>") << QStringLiteral("<Title=%1>").arg(name) << QStringLiteral("<Header=0>")
              << QStringLiteral("</Header>");
        int y = 2;
        for (const QString &d : dataTexts) {
            lines << QStringLiteral("<Text|X=2|Y=%1|W=56|H=6|Data=%2|Font=Arial|Size=10|Style=|Align=Left|>").arg(y).arg(d);
            y += 7;
        }
        lines << QStringLiteral("<Footer=0>") << QStringLiteral("</Footer>");
        const QString path = support.file(name);
        EXPECT_TRUE(testutil::writeFile(path, (lines.join(QLatin1Char('\r')) + QLatin1Char('\r')).toUtf8()));
        return path;
    }
    void open(const QString &path)
    {
        parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
        parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    }
    QString csv(const QString &name, const QByteArray &rows)
    {
        const QString path = support.file(name);
        EXPECT_TRUE(testutil::writeFile(path, rows));
        return path;
    }
    // One export run of the open layout into a file; its bytes.
    // The rows given are those chosen for the job, which the front hands
    // it (none: every row, as the page's export asks for its file).
    QByteArray exportRun(int mode = -2, const QList<int> &rows = {})
    {
        answers.file = support.file(mode == -4 ? QStringLiteral("out.tab") : QStringLiteral("out.csv"));
        QFile::remove(answers.file);
        if (rows.isEmpty()) {
            QString query;
            printrun::run(testutil::editorLayout(), testutil::editorLayout().run, nullptr, query, mode, 0, 0, nullptr,
                          answers);
        } else {
            label::PrintJob job = printrun::jobFromEntries(testutil::editorDocument(), parselabels::shownRecord(testutil::editorLayout().run));
            job.selection = rows;
            job.target.kind = mode == -4 ? label::PrintTarget::Kind::TabExport : label::PrintTarget::Kind::CommaExport;
            job.target.path = answers.file;
            printrun::showFaults(printrun::printJob(testutil::editorLayout(), job));
        }
        return testutil::readFile(answers.file);
    }

    testutil::SupportFolder support;
    testutil::EngineWindows windows;
    ui::ScopedRecordingUi rec;
    Answers answers;
};

} // namespace printtest
