#pragma once
// A record list of the test's own in place of the record list page's list:
// its rows' ids, which of them are selected and the table the listing reads.
#include "pages/details/detailpages.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace detailstest {

class TenRows : public details::RecordListSelection {
public:
    QStringList ids;
    QList<int> selected;
    QString kind = "items";
    int ListCountDOD() override { return int(ids.size()); }
    int SelCountDOD() override { return int(selected.size()); }
    bool Selected(int row) override { return selected.contains(row); }
    QString recordId(int row) override { return ids.value(row); }
    QString table() override { return kind; }
    int ListIndexDOD() override { return selected.isEmpty() ? -1 : *std::min_element(selected.begin(), selected.end()); }
    void moveSelection(int from, int to) override
    {
        selected.removeAll(from);
        selected << to;
    }
};

} // namespace detailstest
