// The label editor's element changes on a layout of 2,000 elements, each
// change ending with the rebuilt layout text, against the rebuild alone
// (joining the lines): 1,000 field changes, moves, pastes, deletions and
// bring-to-fronts per round, the sides taking turns, the median and range
// of the rounds' ratios printed.
//
//     QT_QPA_PLATFORM=offscreen ./build/bench/bench_editing [rounds, default 15] [one change's name]
#include "layout/editing.h"
#include "layout/render.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include "support/editorlayout.h"

namespace pl = parselabels;

namespace {

constexpr int kElements = 2000;
constexpr int kOps = 1000;

// The state of the editor whose layout the changes edit, handed to each.
pl::EditorState &ed() { return *testutil::editorLayout().editor; }

void openLayout()
{
    QStringList lines{QStringLiteral("<Label|T=10|L=5|A=1|D=1|W=190|H=277|||PW=210|PH=297|>"), QStringLiteral("<Title=Bench>"),
                      QStringLiteral("<Header>"), QStringLiteral("</Header>"), QStringLiteral("#Layout descriptions start"),
                      QStringLiteral("#Layout items come after this line")};
    for (int i = 0; i < kElements; ++i) {
        lines << QStringLiteral("<Text|X=%1|Y=%2|W=40|H=6|Data=[itemfield%3]|Font=Helvetica|Size=10|Style=|Align=Left|>")
                     .arg(i % 150)
                     .arg(i % 250)
                     .arg(i % 30)
              << QStringLiteral("#Next Item");
    }
    lines << QStringLiteral("<Footer=0>") << QStringLiteral("</Footer>");
    testutil::editorDocument().parse(lines.join(QLatin1Char('\r')));
    pl::rebuildText(testutil::editorDocument());
}

// The rebuild every change ends with, alone.
qint64 joinOnly()
{
    QElapsedTimer t;
    t.start();
    qsizetype size = 0;
    for (int i = 0; i < kOps; ++i) {
        QString all = testutil::editorDocument().header().join(QLatin1Char('\r'));
        all += QLatin1Char('\r');
        testutil::editorDocument().setText(all + testutil::editorDocument().items().join(QLatin1Char('\r')));
        size += testutil::editorDocument().text().size();
    }
    if (size == 0)
        std::puts("");
    return t.nsecsElapsed();
}

qint64 timed(const std::function<void(int)> &op)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kOps; ++i)
        op(i);
    return t.nsecsElapsed();
}

struct Side {
    const char *name;
    std::function<void(int)> op;
    std::function<void()> before;
    std::vector<double> ratios;
    std::vector<double> ms;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int middle = 5 + kElements; // an element in the body's middle
    auto mime = new QMimeData;
    mime->setData(QString::fromLatin1(pl::kElementMime),
                  pl::elementRecord(QStringLiteral("<Rectangle|X=1|Y=1|W=5|H=5|WW=1|||>")));
    QApplication::clipboard()->setMimeData(mime);

    std::vector<Side> sides = {
        {"setitem", [](int i) { pl::setitem(ed(), testutil::editorDocument(), testutil::editorLayout().run, 7, i % 2 ? QStringLiteral("Font=Arial") : QStringLiteral("Font=Helvetica")); },
         [&] { pl::selectitem(ed(), testutil::editorDocument(), middle); }, {}, {}},
        {"move commit", [](int i) { pl::moveSelection(ed(), testutil::editorDocument(), lengths::Millimetres(i % 2 ? 0.353 : -0.353), lengths::Millimetres(0)); },
         [&] { pl::selectitem(ed(), testutil::editorDocument(), middle); }, {}, {}},
        {"paste", [](int) { pl::itempaste(ed(), testutil::editorDocument()); }, [&] { pl::selectitem(ed(), testutil::editorDocument(), middle); }, {}, {}},
        // The pasted elements go again, from the front of the body (after
        // "</Header>" and the two comment lines).
        {"delete", [](int) {
             pl::selectitem(ed(), testutil::editorDocument(), 3);
             pl::deleteitem(ed(), testutil::editorDocument());
         },
         {}, {}, {}},
        {"bring to front", [](int) {
             // The body's last element, before its separator.
             pl::selectitem(ed(), testutil::editorDocument(), testutil::editorDocument().footlen - 2);
             pl::movetofront(ed(), testutil::editorDocument());
         },
         {}, {}, {}},
    };
    if (argc > 2)
        sides.erase(std::remove_if(sides.begin(), sides.end(), [&](const Side &s) { return qstrcmp(s.name, argv[2]) != 0; }),
                    sides.end());
    openLayout();
    for (int r = 0; r < rounds; ++r) {
        for (Side &s : sides) {
            if (s.before)
                s.before();
            // The side that goes first turns each round.
            qint64 base = 0, op = 0;
            if (r % 2) {
                op = timed(s.op);
                base = joinOnly();
            } else {
                base = joinOnly();
                op = timed(s.op);
            }
            s.ratios.push_back(double(op) / double(base));
            s.ms.push_back(op / 1e6);
        }
        if (sides.size() == 5 && testutil::editorDocument().itemCount() != 2 * kElements + 5)
            std::fprintf(stderr, "the layout did not come back to its size: %d lines\n", testutil::editorDocument().itemCount());
    }
    std::printf("%-15s %12s %14s %20s\n", "change", "ms per 1000", "ratio (median)", "ratio (range)");
    for (const Side &s : sides)
        std::printf("%-15s %12.1f %14.2f %9.2f to %.2f\n", s.name, median(s.ms), median(s.ratios),
                    *std::min_element(s.ratios.begin(), s.ratios.end()), *std::max_element(s.ratios.begin(), s.ratios.end()));
    return 0;
}
