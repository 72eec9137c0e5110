#include "layout/recordsource.h"

namespace parselabels {

namespace {

// No main window: page 0, nothing shown, nothing kept.
class NoRecordPage : public RecordPage {
public:
    RecordSource shownRecord() override { return {}; }
    bool criteriaCaptionShown(int) override { return false; }
    bool criteriaEntryShown(int) override { return false; }
    void fillCriteriaRow(int, const QString &, const QString &, bool) override {}
    void placeRecordList(int, int) override {}
    void showChooseDataFile(bool) override {}
    void showReportTitle(const QString &) override {}
    void keepCopies(const QString &) override {}
};

// The source handed in by the command under way, if any.
const RecordSource *gHanded = nullptr;

} // namespace

wiring::Slot<RecordPage> &recordpage()
{
    return wiring::slotOf<RecordPage, NoRecordPage, "parselabels::RecordPage">();
}

RecordSource shownRecord() { return gHanded ? *gHanded : recordpage()->shownRecord(); }

int shownPage() { return gHanded ? gHanded->page() : recordpage()->shownPage(); }

RecordScope::RecordScope(const RecordSource &source) : m_source(source), m_before(gHanded) { gHanded = &m_source; }

RecordScope::~RecordScope() { gHanded = m_before; }

} // namespace parselabels
