// The inspector's changes through the receiver's table and the element
// writer (name looked up, kind checked, value written) on a layout of 2,000
// elements, against the engine's field write of the same fields alone:
// 1,000 changes per round, the sides taking turns, the median and range of
// the rounds' ratios printed.
//
//     QT_QPA_PLATFORM=offscreen ./build/bench/bench_inspector [rounds, default 15]
#include "layout/editing.h"
#include "layout/render.h"
#include "sidebar/elementwriter.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include "support/editorlayout.h"

namespace pl = parselabels;

namespace {

// Must stay even. The body starts with three lines and then alternates element and separator, so
// elements sit at odd positions, and 5 + kElements in main is odd only for an even count.
constexpr int kElements = 2000;
constexpr int kOps = 1000;

void openLayout()
{
    QStringList lines{QStringLiteral("<Label|T=10|L=5|A=1|D=1|W=190|H=277|||PW=210|PH=297|>"), QStringLiteral("<Title=Bench>"),
                      QStringLiteral("<Header>"), QStringLiteral("</Header>"), QStringLiteral("#Layout descriptions start"),
                      QStringLiteral("#Layout items come after this line")};
    // Each element takes two lines, itself and its separator. Element 1001, the one main selects,
    // gets X=101, Y=1 and itemfield11.
    for (int i = 0; i < kElements; ++i)
        lines << QStringLiteral("<Text|X=%1|Y=%2|W=40|H=6|Data=[itemfield%3]|Font=Helvetica|Size=10|Style=|Align=Left|>")
                     .arg(i % 150)
                     .arg(i % 250)
                     .arg(i % 30)
              << QStringLiteral("#Next Item");
    lines << QStringLiteral("<Footer=0>") << QStringLiteral("</Footer>");
    testutil::editorDocument().parse(lines.join(QLatin1Char('\r')));
    pl::rebuildText(testutil::editorDocument());
}

// The operations switch between two values on the parity of i. A run ends on i = 999 and the next
// starts on 0, so apart from the very first call every write really changes the field.
qint64 timed(const std::function<void(int)> &op)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kOps; ++i)
        op(i);
    return t.nsecsElapsed();
}

// Takes a copy, so the rounds keep their order in the caller. With an even count it gives the
// upper of the two middle values: the third of four.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Two routes to the same change. ratios and ms gain one entry per round, and ms holds the
// receiver's time only.
struct Pair {
    const char *name;
    std::function<void(int)> receiver, setitem;
    std::vector<double> ratios, ms;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, so at least one round runs and the
    // minimum and maximum printed at the end have a value to point to.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    openLayout();
    // Selected once for the whole run: both routes write to the current selection, and no
    // operation below moves it.
    pl::selectitem(*testutil::editorLayout().editor, testutil::editorDocument(), 5 + kElements); // an element in the body's middle
    auto font = [](int i) { return i % 2 ? QStringLiteral("Arial") : QStringLiteral("Helvetica"); };
    // The field numbers given to setitem count from 1 with the element's name as the first, so
    // Font is 7, Size 8, Style 9 and Align 10. Each must match the property named on the
    // receiver's side, or the ratio would compare different writes.
    std::vector<Pair> pairs = {
        {"FontName", [&](int i) { sidebar::applyChange(testutil::editorLayout(), QStringLiteral("FontName"), font(i)); },
         [&](int i) { pl::setitem(*testutil::editorLayout().editor, testutil::editorDocument(), testutil::editorLayout().run, 7, QStringLiteral("Font=") + font(i)); }, {}, {}},
        {"FontSize", [](int i) { sidebar::applyChange(testutil::editorLayout(), QStringLiteral("FontSize"), 10 + i % 2); },
         [](int i) { pl::setitem(*testutil::editorLayout().editor, testutil::editorDocument(), testutil::editorLayout().run, 8, QStringLiteral("Size=") + QString::number(10 + i % 2)); }, {}, {}},
        {"FontBold", [](int i) { sidebar::applyChange(testutil::editorLayout(), QStringLiteral("FontBold"), bool(i % 2)); },
         [](int i) { pl::setitem(*testutil::editorLayout().editor, testutil::editorDocument(), testutil::editorLayout().run, 9, i % 2 ? QStringLiteral("Style=Bold") : QStringLiteral("Style=")); }, {}, {}},
        {"FontAlign", [](int i) { sidebar::applyChange(testutil::editorLayout(), QStringLiteral("FontAlign"), i % 2); },
         [](int i) { pl::setitem(*testutil::editorLayout().editor, testutil::editorDocument(), testutil::editorLayout().run, 10, i % 2 ? QStringLiteral("Align=Centre") : QStringLiteral("Align=Left")); }, {}, {}},
    };
    for (int r = 0; r < rounds; ++r)
        for (Pair &p : pairs) {
            qint64 a = 0, b = 0;
            // Even rounds time the field write first and odd rounds the receiver, so neither side
            // always gains from what the other left in the caches.
            if (r % 2) {
                a = timed(p.receiver);
                b = timed(p.setitem);
            } else {
                b = timed(p.setitem);
                a = timed(p.receiver);
            }
            // Above 1 means the receiver's route is slower: 1.25 is a quarter more time than the
            // bare field write.
            p.ratios.push_back(double(a) / double(b));
            // Nanoseconds to milliseconds for 1,000 changes, so 2,500,000 ns prints as 2.5, which
            // is also the microseconds per change.
            p.ms.push_back(a / 1e6);
        }
    std::printf("%-12s %12s %14s %20s\n", "change", "ms per 1000", "ratio (median)", "ratio (range)");
    for (const Pair &p : pairs)
        std::printf("%-12s %12.1f %14.2f %9.2f to %.2f\n", p.name, median(p.ms), median(p.ratios),
                    *std::min_element(p.ratios.begin(), p.ratios.end()),
                    *std::max_element(p.ratios.begin(), p.ratios.end()));
    return 0;
}
