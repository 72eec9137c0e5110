// The inspector's data source panel reading 1,000 data texts (each shown as
// the panel shows a selected element's: its source, page, captions and
// pop-up texts), against the translation of the same texts from their
// stored form to the display form the panel is given (one
// datatrans::Translator for all of them). The texts are those of text and
// barcode elements: record fields, CSV and worksheet columns, ODBC fields,
// serial numbers, print-time fields, calculations, literals and styled
// texts. Also timed: the translation and the load together, as selecting an
// element does both. The sides take turns; the median and range of the
// rounds' ratios are printed.
//
//     QT_QPA_PLATFORM=offscreen ./build/bench/bench_datapanel [rounds, default 15]
#include "layout/datatrans.h"
#include "layout/rtf.h"
#include "sidebar/datapanels.h"
#include "uicommon/ButtonBox.h"
#include "state/enginestate.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include "support/editorlayout.h"

namespace {

constexpr int kTexts = 1000;

datatrans::Context context()
{
    datatrans::Context c;
    c.itemTitle = QStringLiteral("Item");
    c.userTitle = QStringLiteral("User");
    c.locationTitle = QStringLiteral("Location");
    c.itemNames = {"Asset Number", "Description", "Category", "Manufacturer", "Model", "Serial Number", "Notes",
                   "Condition", "Supplier", "Purchase Order", "Warranty Expires", "Department", "Custom 1"};
    c.userNames = {"User ID", "Title", "Name", "Surname", "Job Title", "Address", "Town", "Department"};
    c.locationNames = {"Location ID", "Name", "Building", "Floor", "Room", "Notes"};
    c.captions = {"Location", "Cost", "Price", "Reorder Level", "Units In Stock"};
    c.source = QStringLiteral("halvxitems");
    c.printNames = {"Batch", "Shift", "Operator", "Line"};
    return c;
}

// Text n in its stored form: one of the kinds the panel tells apart.
QString storedText(int n)
{
    switch (n % 10) {
    case 0:
        return QStringLiteral("[itemfield%1]").arg(n % 7);
    case 1:
        return QStringLiteral("~CSV Column Item %1~").arg(1 + n % 40);
    case 2:
        return QStringLiteral("\u00a7LOT-.%1..9999.1.8\u00a7").arg(n);
    case 3:
        return QStringLiteral("\"Lot \"^[itemfield1]^\" / \"^%f2%^\" (\"^[userfield2]^\")\"");
    case 4:
        return QStringLiteral("%f%1%").arg(2 + n % 3);
    case 5:
        return QStringLiteral("\"Shelf %1, left & right\"").arg(n);
    case 6:
        return QStringLiteral("ExcelCell(%1)").arg(QChar(u'A' + n % 26));
    case 7:
        return QStringLiteral("DBField(Code%1)").arg(n % 9);
    case 8:
        return rtf::write(rtf::fromPlain(QStringLiteral("\"Asset \"^[itemfield0]^\" of \"^[itemfield1]")));
    default:
        return QStringLiteral("\"//DATE\"");
    }
}

qint64 timed(const std::function<void(int)> &op)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kTexts; ++i)
        op(i);
    return t.nsecsElapsed();
}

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
    const datatrans::Translator translator(context());
    QStringList stored, shown;
    for (int n = 0; n < kTexts; ++n) {
        stored << storedText(n);
        shown << translator.toDisplay(stored.last());
    }
    sidebar::DataSidebarContainer panel;
    panel.setEditor(testutil::editorLayout());
    panel.PrintTimeNames = context().printNames;

    volatile qsizetype sink = 0;
    std::vector<double> ratios, bothRatios, panelMs, transMs;
    for (int r = 0; r < rounds; ++r) {
        auto load = [&](int i) {
            panel.setData(shown[i]);
            sink = sink + panel.basePopBtn()->text().size();
        };
        auto translate = [&](int i) { sink = sink + translator.toDisplay(stored[i]).size(); };
        // What selecting an element costs the data side: its stored text
        // translated, then shown.
        auto both = [&](int i) {
            panel.setData(translator.toDisplay(stored[i]));
            sink = sink + panel.basePopBtn()->text().size();
        };
        qint64 a = 0, b = 0, c = 0;
        if (r % 2) {
            a = timed(load);
            b = timed(translate);
            c = timed(both);
        } else {
            c = timed(both);
            b = timed(translate);
            a = timed(load);
        }
        ratios.push_back(double(a) / double(b));
        bothRatios.push_back(double(c) / double(b));
        panelMs.push_back(a / 1e6);
        transMs.push_back(b / 1e6);
    }
    std::printf("%-26s %12s\n", "1,000 data texts", "ms (median)");
    std::printf("%-26s %12.2f\n", "data source panel load", median(panelMs));
    std::printf("%-26s %12.2f\n", "translation toDisplay", median(transMs));
    std::printf("panel load / toDisplay: %.2f (median), %.2f to %.2f\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    std::printf("toDisplay then panel load / toDisplay: %.2f (median), %.2f to %.2f\n", median(bothRatios),
                *std::min_element(bothRatios.begin(), bothRatios.end()),
                *std::max_element(bothRatios.begin(), bothRatios.end()));
    return 0;
}
