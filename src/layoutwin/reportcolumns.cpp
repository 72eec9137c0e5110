#include "layoutwin/reportcolumns.h"

#include <algorithm>
#include <numeric>

namespace reportcolumns {

namespace {

// Shares diff among the given columns: each gets the share truncated
// toward zero, the last one also the remainder; every width stays within
// 0 and 100.
void share(QList<int> &widths, const QList<int> &columns, int diff)
{
    const int k = int(columns.size());
    if (k == 0)
        return;
    const int t = diff / k; // truncated toward zero
    const int r = diff - t * k;
    for (int i = 0; i < k; ++i) {
        int &w = widths[columns[i]];
        w = std::clamp(w + t + (i == k - 1 ? r : 0), 0, 100);
    }
}

} // namespace

QList<int> balance(QList<int> widths, int index, int value)
{
    if (index < 0 || index >= widths.size())
        return widths;
    widths[index] = std::clamp(value, 0, 100);
    if (widths.size() == 1)
        return widths;
    if (widths[index] == 100) {
        for (int i = 0; i < widths.size(); ++i)
            if (i != index)
                widths[i] = 0;
        return widths;
    }
    auto total = [&widths] { return std::accumulate(widths.cbegin(), widths.cend(), 0); };
    QList<int> others;
    for (int i = 0; i < widths.size(); ++i)
        if (i != index)
            others << i;
    share(widths, others, 100 - total());
    // Columns that met a limit could not take their whole share: the rest
    // goes to those that still can, until the total is 100 again.
    for (int round = 0; round < 100 && total() != 100; ++round) {
        const int diff = 100 - total();
        QList<int> movable;
        for (const int i : others)
            if ((diff < 0 && widths[i] > 0) || (diff > 0 && widths[i] < 100))
                movable << i;
        if (movable.isEmpty())
            break;
        share(widths, movable, diff);
    }
    return widths;
}

} // namespace reportcolumns
