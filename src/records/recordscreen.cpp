#include "records/recordscreen.h"

#include <stdexcept>
#include <utility>

namespace datastore {

namespace {

ScreenState g_state;

// The record layer cannot build the window itself: a procedure that needs it
// before the window's side is installed is a start-up that forgot the join.
class NoRecordScreen : public RecordScreen {
    [[noreturn]] static void missing()
    {
        throw std::logic_error("datastore::RecordScreen: the main window's side is not installed");
    }

public:
    std::optional<QString> fieldText(int, int) override { missing(); }
    void setFieldText(int, int, const QString &, bool) override { missing(); }
    void focusField(int, int, bool) override { missing(); }
    void setPageLine(int, const QString &) override { missing(); }
    void pictureChanged(int) override { missing(); }
    void clearDetailsPage(int, bool) override { missing(); }
    kinds::Listbox *detailsList(int) override { missing(); }
    bool editingCaptions(int) override { missing(); }
    int shownPage() override { missing(); }
    void showPage(int) override { missing(); }
    void repaint() override { missing(); }
    QWidget *parentWindow() override { return nullptr; }
    QString findText() override { missing(); }
    void clearFindText() override { missing(); }
    void showFound(const QString &) override { missing(); }
    kinds::Listbox *recordList() override { missing(); }
    void setCountLine(const QString &) override { missing(); }
    void setRecordCount(int) override { missing(); }
    kinds::SMTPSocket *mailSocket() override { return nullptr; }
};

} // namespace

ScreenState &screenState() { return g_state; }

// Assigns over the same object, so references handed out by screenState() stay valid; the
// remembered records are emptied too.
void resetScreenState() { g_state = ScreenState{}; }

void rememberStored(int kind, const QString &id)
{
    ScreenState::ShownRecord &shown = g_state.loaded[kind];
    // Must be asked before the id is overwritten below; a page that held no record gives false,
    // and all stored columns are dropped.
    const bool same = shown.holds(id);
    const QHash<int, QString> before = std::exchange(shown.boxes, {});
    QHash<int, QString> stored = std::exchange(shown.stored, {});
    shown.id = id;
    // Every box a details page has is numbered below 37.
    for (int n = 0; n <= 36; ++n) {
        if (const std::optional<QString> text = recordscreen()->fieldText(kind, n)) {
            shown.boxes.insert(n, *text);
            // With the same record, a box that read "Red" before and now keeps its stored column;
            // if it now reads "Blue", the entry is dropped.
            if (same && before.value(n) == *text && stored.contains(n))
                shown.stored.insert(n, stored.value(n));
        }
    }
}

wiring::Slot<RecordScreen> &recordscreen()
{
    return wiring::slotOf<RecordScreen, NoRecordScreen, "datastore::RecordScreen">();
}

} // namespace datastore
