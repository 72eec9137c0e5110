/*
 * Picks the record source that answers a run: the run's own when it carries one, else what the
 * page in the recordpage() slot reports.
 */
#include "layout/recordsource.h"

namespace parselabels {

namespace {

// No main window: page 0, nothing shown, nothing kept.
class NoRecordPage : public RecordPage {
public:
    // The inherited shownPage() takes its 0 from this default source too.
    RecordSource shownRecord() override { return {}; }
    bool criteriaCaptionShown(int) override { return false; }
    bool criteriaEntryShown(int) override { return false; }
    void fillCriteriaRow(int, const QString &, const QString &, bool) override {}
    void placeRecordList(int, int) override {}
    void showChooseDataFile(bool) override {}
    void showReportTitle(const QString &) override {}
    void keepCopies(const QString &) override {}
};

} // namespace

wiring::Slot<RecordPage> &recordpage()
{
    return wiring::slotOf<RecordPage, NoRecordPage, "parselabels::RecordPage">();
}

// Returned by value: a code set later in *run.record does not reach a source already handed out.
RecordSource shownRecord(const RunState &run) { return run.record ? *run.record : recordpage()->shownRecord(); }

int shownPage(const RunState &run) { return run.record ? run.record->page() : recordpage()->shownPage(); }

} // namespace parselabels
