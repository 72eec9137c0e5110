// "Paper Setup" on a layout of 10,000 lines: the form's load and save
// (labelsetup::loaddetails, then processdetails writing the same file
// back) against the engine's own load and save of the same file
// (parselabels::loadtemplate, then savetemplatenow). The sides take turns
// for the rounds; the median and range of the ratios are printed.
//
//     QT_QPA_PLATFORM=offscreen ./build/bench/bench_papersetup [rounds, default 15]
#include "layout/loader.h"
#include "layoutwin/classicwindows.h"
#include "state/enginestate.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include "support/editorlayout.h"

namespace pl = parselabels;

namespace {

constexpr int kLines = 10000;

QByteArray layoutBytes()
{
    // The bytes open with the UTF-8 byte order mark, and each line ends in a bare carriage return
    // with no line feed.
    QByteArray b("\xEF\xBB\xBF<Label=|T=2|L=3|A=2|D=4|W=50|H=30|SELECT * FROM items|halvxitems|PW=103|PH=140|Batch^^^7|>\r"
                 "<Title=Bench>\r<Colwidths|30%|20%|25%|25%|100%|>\r"
                 "<Relationship|Loc|SELECT * FROM locations|halvxloc|B|>\r"
                 "<Calculations|q|halvxitems|sum(itemfield20)|count(*)>\r<Total|sum(itemfield20)|halvxitems|>\r"
                 "<Header>\r<Headings=Name|Place|Qty|Value|||||||>\r</Header>\r#Layout descriptions start\r"
                 "#Layout items come after this line\r");
    // The 13 is the eleven lines above plus the two of the footer. Each pass adds two lines, an
    // item and its separator, so (10000 - 13) / 2 gives 4993 items.
    for (int i = 0; i < (kLines - 13) / 2; ++i)
        b += "<Text|X=" + QByteArray::number(i % 150) + "|Y=" + QByteArray::number(i % 250) +
             "|W=40|H=6|Data=[itemfield" + QByteArray::number(i % 30) +
             "]|Font=Helvetica|Size=10|Style=|Align=Left|>\r#Next Item\r";
    return b + "<Footer=25>\r</Footer>\r";
}

// Takes the values by copy, so sorting leaves the caller's round order alone. With an even count
// it gives the upper of the middle two: of four values, the third.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application object and any loading, so paths that Qt derives from this
    // variable on Linux fall inside the temporary folder.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    // Zero, negative or non-numeric text becomes one round, which keeps the vectors filled for the
    // min_element and max_element dereferences at the end.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    ui::ScopedRecordingUi yes; // every overwrite question answered Yes

    const QString path = QDir(home.path()).filePath(QStringLiteral("Bench"));
    const QByteArray bytes = layoutBytes();
    // A second argument, whatever its value, prints the start of the generated layout.
    if (argc > 2)
        std::printf("%s\n", bytes.left(400).constData());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return 1;
    // Closing flushes QFile's buffer, so the loads below find the whole layout on disk.
    out.close();
    testutil::editorDocument().file.labellayoutname = path;
    pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    labelsetup *form = labelsetup::instance(testutil::editorLayout(), layoutwin::inPlaceOpens());

    // The layout name is set again on each pass, so a run does not depend on what the other side
    // left in the shared document.
    auto formSide = [&] {
        testutil::editorDocument().file.labellayoutname = path;
        form->loaddetails(testutil::editorDocument());
        form->processdetails(testutil::editorDocument());
    };
    auto engineSide = [&] {
        testutil::editorDocument().file.labellayoutname = path;
        pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
        // The folder, with its closing slash, and the name Bench are given separately; joined,
        // they spell the same path the form side uses.
        testutil::editorDocument().file.filePath = QDir(home.path()).absolutePath() + QLatin1Char('/');
        pl::savetemplatenow(testutil::editorDocument(), 0, QStringLiteral("Bench"));
    };
    // The lambda is turned into a std::function at the call, before the timer starts, so that
    // conversion is not counted.
    auto timed = [](const std::function<void()> &op) {
        QElapsedTimer t;
        t.start();
        op();
        return t.nsecsElapsed();
    };
    formSide(); // warmed, and the file as the form writes it from here on
    std::vector<double> ratios, ms, engineMs;
    for (int r = 0; r < rounds; ++r) {
        qint64 a = 0, b = 0;
        if (r % 2) {
            a = timed(formSide);
            b = timed(engineSide);
        } else {
            b = timed(engineSide);
            a = timed(formSide);
        }
        // Form over engine within one round: 30 ms against 20 ms gives 1.5. The median printed
        // later is of these ratios, so it need not equal the quotient of the two median times.
        ratios.push_back(double(a) / double(b));
        ms.push_back(a / 1e6);
        engineMs.push_back(b / 1e6);
    }
    // Both sides write the same bytes.
    auto written = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    engineSide();
    // Read before the form runs again, because both sides write to the same path.
    const QByteArray byEngine = written();
    formSide();
    const bool same = written() == byEngine;
    std::printf("%d lines: form %.1f ms, engine %.1f ms, ratio %.2f (%.2f to %.2f)%s\n", kLines, median(ms),
                median(engineMs), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), same ? "" : "  (the two sides wrote different files!)");
    // Deleted by hand while the application object still exists; that object and then the
    // temporary folder go when main returns.
    delete form;
    return same ? 0 : 1;
}
