// The details pages' "Previous" and "Next": the neighbouring row of the
// record list, its record shown on the page.
//
// The record list is read through RecordListSelection, the record list
// page's own list and rows unless a test installs another; the group delete
// reads it the same way.
#include "pages/details/detailpages.h"
#include "pages/details/steps.h"

#include "mainwindow/kinds.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/mainwindow.h"
#include "personality/fieldlists.h"
#include "prefs/prefslinks.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "records/recordrows.h"
#include "records/userlist.h"
#include "startpages/extendall.h"
#include "state/runstate.h"
#include "state/wiring.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"

#include <QRegularExpression>

#include <algorithm>

namespace details {

namespace {

// The record list page's own list and rows.
class ListPageSelection : public RecordListSelection {
public:
    int ListCountDOD() override
    {
        auto *l = list();
        return l ? l->ListCountDOD() : 0;
    }
    int SelCountDOD() override
    {
        auto *l = list();
        return l ? l->SelCountDOD() : 0;
    }
    bool Selected(int row) override
    {
        auto *l = list();
        return l && l->Selected(row);
    }
    QString recordId(int row) override
    {
        // The row as the list shows it, sorted or not.
        const auto rows = listrun::shownRows();
        return rows ? rows->id(row) : QString();
    }
    QString table() override
    {
        const auto rows = listrun::currentRows();
        if (!rows)
            return {};
        static const QRegularExpression from(QStringLiteral("\\bfrom\\s+[`\"\\[]?(items|users|locations)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        const auto m = from.match(rows->selection().sql);
        return m.hasMatch() ? m.captured(1).toLower() : QString();
    }

    int ListIndexDOD() override
    {
        auto *l = list();
        return l ? l->ListIndexDOD() : -1;
    }
    void moveSelection(int from, int to) override
    {
        auto *l = list();
        if (!l)
            return;
        // The new row is selected before the old one is cleared; a row
        // moved onto itself stays selected.
        l->setSelected(to, true);
        if (from != to)
            l->setSelected(from, false);
        l->setScrollPositionDataRow(to);
    }

private:
    static mainwin::LB_DataOnDemand *list()
    {
        return dynamic_cast<mainwin::LB_DataOnDemand *>(mainwin::instance().ListBox1());
    }
};

wiring::Slot<RecordListSelection> &selectionSlot()
{
    return wiring::slotOf<RecordListSelection, ListPageSelection, "details::RecordListSelection">();
}

} // namespace

RecordListSelection &recordListSelection() { return selectionSlot().get(); }

void setRecordListSelection(RecordListSelection *list) { selectionSlot().install(list); }

void browse(const QString &table, int step)
{
    mainwin::main &w = mainwin::instance();
    // The item's loans reset with the Alt key held, else the commit; then
    // the commit of whatever the page shows.
    // A record the database refused stays shown with its edits.
    if (table == QLatin1String("items")) {
        if (init::keyboardandscreens()->altDown())
            startpages::dbresetitemlog();
        else if (!datastore::updateorleave())
            return;
    }
    // A page that refused a box's value keeps its record and edits, unless
    // the user gives it up for the record the step shows.
    if (!datastore::updateorleave())
        return;
    RecordListSelection &list = recordListSelection();
    int from = list.ListIndexDOD();
    // The list may be one of another kind of record (the users listed,
    // then one of their items opened): its rows' ids name no record of
    // this page, and a step would show whatever record of this kind
    // happens to share the id. Such a list counts as no row selected.
    const QString listed = list.table();
    if (!listed.isEmpty() && listed.compare(table, Qt::CaseInsensitive) != 0)
        from = -1;
    if (from < 0 && table == QLatin1String("users") && step < 0) {
        // "Previous" on a user reached without the list (a new one, or one
        // found by id): every user is listed and the one before the last row
        // shown, so stepping back from a just-made user reaches the user made
        // before it; the page stays the user page.
        setText(w.layoutname(), QString());
        importstuff::currentstartrecord = 0;
        MainMod::getuserlist(QStringLiteral("SELECT * FROM users"));
        if (kinds::PagePanel *pages = w.TabPanel1())
            pages->setValue(5);
        from = list.ListCountDOD() - 1;
    }
    const int to = from + step;
    if (from < 0 || to < 0 || to >= list.ListCountDOD())
        return;
    list.moveSelection(from, to);
    const QString id = list.recordId(to);
    if (id.isEmpty())
        return;
    const QImage picture = datastore::CurrentPicture;
    if (table == QLatin1String("items"))
        datastore::CurrentPicture = QImage();
    if (!datastore::dbitemgoto(id, table, to)) {
        // The record could not be read (said): the page goes on showing
        // the one it showed, its picture and its row selected, so the
        // next step starts from there.
        datastore::CurrentPicture = picture;
        list.moveSelection(to, from);
        return;
    }
    if (table == QLatin1String("items") && w.Canvas8())
        w.Canvas8()->update();
}

int listedRowOf(const QString &table, const QString &id)
{
    RecordListSelection &list = recordListSelection();
    const int row = list.ListIndexDOD();
    if (row < 0 || id.isEmpty() || list.table() != table || list.recordId(row) != id)
        return -1;
    return row;
}

void showListedAfterDelete(const QString &table, const QString &id, int row)
{
    const int page = table == QLatin1String("items") ? 4 : table == QLatin1String("users") ? 5 : 7;
    kinds::PagePanel *pages = mainwin::instance().TabPanel1();
    if (row < 0 || !pages || pages->value() != page)
        return;
    // The delete has shown the record at the position before in the
    // table's own order, which in a sorted or found list is no neighbour of
    // the row; and the list's rows, read before the delete, still hold the
    // record, so a step from the page would land on it and show nothing.
    listrun::readListedRowsAgain();
    RecordListSelection &list = recordListSelection();
    const int count = list.ListCountDOD();
    if (count < 1 || (row < count && list.recordId(row) == id))
        return;
    // Read again, the selection has left the deleted record: the row
    // that takes its place is selected, also where that is its own row
    // (the first row deleted).
    const int to = std::min(std::max(0, row - 1), count - 1);
    list.moveSelection(row, to);
    const QString shown = list.recordId(to);
    if (shown.isEmpty())
        return;
    if (table == QLatin1String("items"))
        datastore::CurrentPicture = QImage();
    datastore::dbitemgoto(shown, table, to);
    if (table == QLatin1String("items") && mainwin::instance().Canvas8())
        mainwin::instance().Canvas8()->update();
}

void Page::connectSteps()
{
    const struct {
        ButtonBox *button;
        const char *table;
        int step;
    } steps[] = {{itemDetPrev, "items", -1}, {itemDetNext, "items", 1},         {userDetPrev, "users", -1},
                 {userDetNext, "users", 1},  {locDetPrev, "locations", -1}, {locDetNext, "locations", 1}};
    for (const auto &s : steps)
        if (s.button)
            connect(s.button, &ButtonBox::Action, this,
                    [table = QString::fromLatin1(s.table), step = s.step] { browse(table, step); });
}

} // namespace details
